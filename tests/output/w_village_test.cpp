// The village report options on a small demo census, on both backends: the report list of each
// family, the level digit of the mask, the cluster and school levels with their block list and
// place list, the selection state the viewer reads, the checks of Show and the viewer it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "output/rules.h"
#include "output/w_village_repopt.h"
#include "predesigned/builders.h"
#include "predesigned/w_report.h"
#include "tests/output/window_steps.h"
#include "tests/support/demo_session.h"

using namespace tavo;

namespace {

class VillageWindow : public test::DemoSessionTest<> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startDemo(test::DemoCensus().of(40).withWindows()));
        ASSERT_NO_FATAL_FAILURE(test::compilePredesigned(ctx));
        g.isyear = "";
        windows.setModalDriver([](ui::Window&) {});
        ui::openWindow(ctx, "w_village_repopt");
        settle();
        w = ui::findWindow<output::w_village_repopt>("w_village_repopt");
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override { closeWindows(); }
    static void settle() { test::settle(); }
    static void pick(QComboBox* c, const QString& start) { test::pick(c, start); }
    void report(int code) {
        for (long long r = 1; r <= w->dw_report->RowCount(); ++r)
            if (w->dw_report->store().getItem(r, "rep_code").toInt() == code) {
                w->dw_report->SetRow(r);
                settle();
                return;
            }
        ADD_FAILURE() << "no report " << code;
    }
    output::w_village_repopt* w = nullptr;
};

TEST_P(VillageWindow, ChoosesLevelsPlacesAndValuesAndOpensTheViewer) {
    EXPECT_EQ(w->windowTitle(), "Karvo- V i l l a g e   r e p o r t s");
    EXPECT_EQ(w->dw_report->RowCount(), 6);  // 81 to 86 (80 has no report)
    EXPECT_NE(w->mle_desc->toPlainText().indexOf("Village summary"), -1);
    EXPECT_TRUE(w->rb_dist->isChecked());
    EXPECT_FALSE(w->tab_1->isTabVisible(2));
    EXPECT_EQ(g.isblk, "00");
    // the years of the census, oldest first
    ASSERT_GE(w->ddlb_year->count(), 1);
    for (int i = 1; i < w->ddlb_year->count(); ++i)
        EXPECT_LT(w->ddlb_year->itemText(i - 1), w->ddlb_year->itemText(i));
    // a mask beginning with 6 leaves the level buttons alone
    EXPECT_TRUE(w->tpl.rb_cls->isEnabled());
    EXPECT_FALSE(w->ddlb_mgt->isEnabled());

    // cluster level: the blocks of the year, then the clusters of the block chosen (the older
    // school master, whose schools the school level lists, holds the demo census's first year)
    pick(w->ddlb_year, w->ddlb_year->itemText(0));
    EXPECT_EQ(g.isyear, w->ddlb_year->itemText(0).toStdString());
    w->tpl.rb_cls->click();
    settle();
    EXPECT_EQ(g.iilevel, 3);
    ASSERT_TRUE(w->ddlb_blk->isEnabled());
    ASSERT_GE(w->ddlb_blk->count(), 1);
    for (int i = 1; i < w->ddlb_blk->count(); ++i)
        EXPECT_LT(w->ddlb_blk->itemText(i - 1).toLower(), w->ddlb_blk->itemText(i).toLower());
    pick(w->ddlb_blk, w->ddlb_blk->itemText(0));
    EXPECT_EQ(w->tpl.dw_blk->dataObject(), "Dw_Rpt_ClusterList");
    ASSERT_GT(w->tpl.dw_blk->RowCount(), 0);
    EXPECT_EQ(g.iscls, w->tpl.dw_blk->store().getItem(1, 1).toString());
    EXPECT_EQ(g.isdistcd, g.iscls->substr(0, 4));
    EXPECT_EQ(g.blkname, w->ddlb_blk->itemText(0).toStdString());
    // school level: the schools of the block and year; a place list without rows names the year
    w->tpl.rb_sch->click();
    settle();
    EXPECT_EQ(g.iilevel, 4);
    EXPECT_EQ(w->tpl.dw_blk->dataObject(), "");
    pick(w->ddlb_blk, w->ddlb_blk->itemText(0));
    ASSERT_GT(w->tpl.dw_blk->RowCount(), 0);
    EXPECT_EQ(g.issch, w->tpl.dw_blk->store().getItem(1, 1).toString());
    g.isyear = "1999-00";
    ui.expect("Error", 1, output::noPlacesText("1999-00"));
    pick(w->ddlb_blk, w->ddlb_blk->itemText(0));
    // an empty block choice: both warnings
    w->ddlb_blk->setCurrentIndex(-1);
    ui.expect("Warning", 1, "Please select a block.");
    ui.expect("Warning...", 1, "Please select a Block.");
    w->ddlb_blk_selectionchanged();
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(ui.pending(), 0u);

    // a mask beginning with 2: block level, the other buttons disabled for good
    report(82);
    EXPECT_TRUE(w->rb_blk->isChecked());
    EXPECT_FALSE(w->rb_dist->isEnabled());
    EXPECT_FALSE(w->tpl.rb_cls->isEnabled());
    EXPECT_EQ(g.iilevel, 2);
    EXPECT_EQ(g.flagdist, 0);
    ASSERT_GT(w->tpl.dw_blk->RowCount(), 0);  // every district's blocks
    w->tpl.dw_blk->SetRow(w->tpl.dw_blk->RowCount());
    settle();
    const std::string blk = w->tpl.dw_blk->store().getItem(w->tpl.dw_blk->RowCount(), 1).toString();
    EXPECT_EQ(g.isblk, blk);
    EXPECT_EQ(g.isdistcd, blk.substr(0, 4));
    report(83);  // a mask beginning with 5: nothing changes
    EXPECT_TRUE(w->rb_blk->isChecked());
    EXPECT_FALSE(w->tpl.rb_cls->isEnabled());

    // management and category: the first digit, "0 - All" 0
    w->ddlb_mgt->setEnabled(true);
    pick(w->ddlb_mgt, "0 - All");
    EXPECT_EQ(g.iimgt, 0);
    w->ddlb_cat->setEnabled(true);
    pick(w->ddlb_cat, "4 - Upper");
    EXPECT_EQ(g.iicat, 4);

    // Show: the year is checked on the first tab
    g.isyear = " ";
    ui.expect("Warning...", 1, "Report Year not selected.");
    w->cb_show->click();
    EXPECT_EQ(ui::findWindow("w_report"), nullptr);
    g.isyear = "2012-13";  // the year the village tables are compiled for
    report(81);
    w->rb_dist->setEnabled(true);
    w->rb_dist->click();
    EXPECT_EQ(g.flagdist, 1);
    EXPECT_EQ(g.isblk, "00");
    w->cb_show->click();
    settle();
    auto* v = ui::findWindow<predesigned::w_report>("w_report");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->dw_1->dataObject(), "dw_d_vilsummary");
    EXPECT_GT(v->dw_1->RowCount(), 0);
    EXPECT_NE(ui::findWindow("w_village_repopt"), nullptr);  // the dialog stays open
    w->grab().save("w_village_repopt.png");

    // the second family: no reports in the catalogue here; Show says so
    w->tab_1->setCurrentIndex(1);
    settle();
    EXPECT_EQ(w->dw_report->RowCount(), 0);
    ASSERT_GT(w->tpl.dw_blk->RowCount(), 0);
    ui.expect("Warning...", 1, "Please choose a report.");
    w->cb_show->click();
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(ui.pending(), 0u);
}

// The first Show after opening serves the level shown chosen; a block chosen at the Cluster level
// after an earlier choice is the block reported; the years of the village records are offered.
TEST_P(VillageWindow, ShowsThePlaceChosenAtEveryLevelFromTheFirstShowOn) {
    pick(w->ddlb_year, "2012-13");  // compiled village data of a year the school master lacks
    report(81);
    EXPECT_EQ(g.flagdist, 1);
    w->cb_show->click();
    settle();
    QPointer<predesigned::w_report> v = ui::findWindow<predesigned::w_report>("w_report");
    ASSERT_FALSE(v.isNull());
    EXPECT_EQ(v->dw_1->dataObject(), "dw_d_vilsummary");
    EXPECT_GT(v->dw_1->RowCount(), 0);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();

    g.isblk = "999999";  // the block of an earlier choice
    w->tpl.rb_cls->click();
    settle();
    EXPECT_EQ(g.isblk, "00");
    ASSERT_GE(w->ddlb_blk->count(), 1);
    pick(w->ddlb_blk, w->ddlb_blk->itemText(0));
    const std::string blk = w->ddlb_blk->currentData().toString().toStdString();
    EXPECT_EQ(g.isblk, blk);
    w->cb_show->click();
    settle();
    v = ui::findWindow<predesigned::w_report>("w_report");
    ASSERT_FALSE(v.isNull());
    ASSERT_GT(v->dw_1->RowCount(), 0);
    for (long long r = 1; r <= v->dw_1->RowCount(); ++r)
        EXPECT_EQ(v->dw_1->store().getItem(r, "place_cd").toString(), blk);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

INSTANTIATE_TEST_SUITE_P(Backends, VillageWindow, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
