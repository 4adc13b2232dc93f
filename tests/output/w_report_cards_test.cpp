// The report-card printing dialog "Print reports" on a report-card table of block rows only, on
// both backends: the years that have cards (oldest first), the kinds, the districts and blocks of
// the table, the block pattern of a block and of "000000 - All Blocks", the caption of Print/View,
// the refusals (no block chosen, no cards) and the printing of the loaded cards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <fstream>

#include "output/w_report_print.h"
#include "platform/db/schema.h"
#include "reportcards/repcard_table.h"
#include "platform/ui/report_control.h"
#include "tests/output/window_steps.h"
#include "tests/support/demo_session.h"

using namespace tavo;

namespace {

class ReportCardWindow : public test::DemoSessionTest<> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startDemo(test::DemoCensus().of(20).withWindows()));
        ASSERT_EQ(db::createTableIfMissing(tran, reportcards::repcardTable()), 0) << tran.SQLErrText;
        // Block rows (level 3) only, as the block report-card builders write them; the rows come
        // in no particular order.
        const char* rows[][4] = {{"2012-13", "230102", "Chanira", "Purtalsar"},
                                 {"2012-13", "090101", "Zeta", "Alpha"},
                                 {"2012-13", "230101", "Chanira", "Halkotudi"},
                                 {"2011-12", "230101", "Chanira", "Halkotudi"},
                                 {"2010-11", "230101", "Chanira", "Halkotudi"}};
        for (auto& r : rows)
            ASSERT_EQ(tran.execute("INSERT INTO Drc_05061 (StateCd, Ac_Year, Levels, DistCd, DistName, BlkName) "
                                   "VALUES ('23', :y, 3, :d, :n, :b)",
                                   {db::Value(r[0]), db::Value(r[1]), db::Value(r[2]), db::Value(r[3])}),
                      0)
                << tran.SQLErrText;
        ASSERT_EQ(tran.commit(), 0);
        windows.setModalDriver([](ui::Window&) {});
        ui::openWindow(ctx, "w_report_print");
        settle();
        w = ui::findWindow<output::w_report_print>("w_report_print");
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        closeWindows();
        ui::setPrinterSetup({});
    }
    static void settle() { test::settle(); }
    static QStringList items(QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    static void pick(QComboBox* c, const QString& start) { test::pick(c, start); }
    output::w_report_print* w = nullptr;
};

TEST_P(ReportCardWindow, ListsTheTablesYearsDistrictsAndBlocksAndLoadsTheCards) {
    EXPECT_EQ(w->windowTitle(), "Print reports");
    EXPECT_EQ(items(w->ddlb_year), QStringList({"2010-11", "2011-12", "2012-13"}));  // oldest first
    EXPECT_EQ(w->ddlb_repcard->currentText(), "0 - Select Level");
    EXPECT_FALSE(w->ddlb_dist->isEnabled());
    EXPECT_FALSE(w->ddlb_blk->isEnabled());
    EXPECT_EQ(w->cb_show->text(), "P&rint");
    EXPECT_EQ(g.isblk, "00");
    for (const char* hidden : {"rb_sch", "rb_cls", "dw_blk", "ddlb_lang", "cb_1", "cb_2", "p_1", "gb_1", "mle_1",
                               "ddlb_tchcat"})
        EXPECT_TRUE(w->control(hidden)->isHidden()) << hidden;

    pick(w->ddlb_year, "2012-13");
    EXPECT_EQ(g.isyear, "2012-13");
    // no district rows (level 1) in the table
    ui.expect("Report Cards", 1, "No Districts available in the Report Table");
    pick(w->ddlb_repcard, "1 - District");
    EXPECT_FALSE(w->ddlb_dist->isEnabled());
    pick(w->ddlb_repcard, "2 - Block");
    EXPECT_TRUE(w->ddlb_dist->isEnabled());
    EXPECT_EQ(items(w->ddlb_dist), QStringList({"0901 - ZETA", "2301 - CHANIRA"}));
    pick(w->ddlb_dist, "2301");
    EXPECT_TRUE(w->ddlb_blk->isEnabled());
    EXPECT_EQ(items(w->ddlb_blk),
              QStringList({"000000 - All Blocks", "230101 - HALKOTUDI", "230102 - PURTALSAR"}));

    // nothing chosen: refused, not every card of the year
    ui.expect("Report Cards", 1, "Please select a Block.");
    w->cb_show->click();
    EXPECT_EQ(w->dw_1->dataObject(), "");
    // one block
    pick(w->ddlb_blk, "230102");
    EXPECT_EQ(g.blkname, "PURTALSAR");
    w->cb_show->click();
    EXPECT_EQ(w->dw_1->dataObject(), "dw_rep_brc_july2011");
    EXPECT_EQ(w->dw_1->RowCount(), 1);
    EXPECT_TRUE(w->dw_1->redraw());
    // All Blocks: the district the block list was filled for, even after the district list
    // was refilled
    pick(w->ddlb_blk, "000000");
    EXPECT_EQ(g.blkname, "All Blocks");
    pick(w->ddlb_repcard, "2 - Block");
    w->cb_show->click();
    EXPECT_EQ(w->dw_1->RowCount(), 2);
    EXPECT_EQ(w->dw_1->store().getItemText(1, "distcd").substr(0, 4), "2301");
    // another year keeps the block; a year without its card says so
    pick(w->ddlb_year, "2010-11");
    EXPECT_EQ(w->ddlb_repcard->currentText(), "0 - Select Level");
    pick(w->ddlb_blk, "230102");
    ui.expect("Report Cards", 1, "There are no report cards of 2010-11 for block 230102 in the Report Table.");
    w->cb_show->click();
    EXPECT_EQ(w->dw_1->RowCount(), 0);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_P(ReportCardWindow, PrintsTheLoadedCardsWhenAskedAndPreviewsAtNinetyFive) {
    test::TempDir dir;
    const std::string pdf = dir.file("cards.pdf");
    ui::setPrinterSetup([pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
    });
    pick(w->ddlb_year, "2012-13");
    pick(w->ddlb_repcard, "2 - Block");
    pick(w->ddlb_dist, "2301");
    pick(w->ddlb_blk, "000000");
    // the caption follows the print box
    w->cbx_print->click();
    EXPECT_EQ(w->cb_show->text(), "&Print");
    w->cbx_print->click();
    EXPECT_EQ(w->cb_show->text(), "&View");
    w->cb_show->click();  // View: loads, prints nothing
    EXPECT_EQ(w->dw_1->RowCount(), 2);
    EXPECT_FALSE(std::ifstream(pdf).good());
    w->cbx_prev->click();
    EXPECT_TRUE(w->dw_1->isPreview());
    EXPECT_EQ(w->dw_1->zoom(), 95);
    w->cbx_print->click();
    w->cb_show->click();
    EXPECT_TRUE(w->dw_1->isPreview());  // the ticked box holds for the new load too
    ASSERT_TRUE(std::ifstream(pdf).good());
    EXPECT_EQ(w->dw_1->PageCount(), 2);  // one card a block
    w->grab().save("w_report_print.png");
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    w->control<QPushButton>("cb_close")->click();
    settle();
    EXPECT_EQ(ui::findWindow("w_report_print"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportCardWindow, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
