// The pre-designed options dialog and viewer on a small demo census, driven offscreen through
// their controls: the frame's menu opens the dialog with its controls, the user picks a report, a
// level, a year and presses Show; the viewer opens beside the dialog, shows the report and
// answers its menu while the dialog stays open. Pictures of both go to build/tests/ (and the
// viewer's to TAVO_SCREENSHOTS, when it names a folder).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTableWidget>
#include <cstdlib>
#include <set>

#include "host/menus.h"
#include "host/startup.h"
#include "platform/ui/controls.h"
#include "platform/ui/screenshot.h"
#include "predesigned/builders.h"
#include "predesigned/launch.h"
#include "predesigned/w_report.h"
#include "predesigned/w_report_opt_preview_karvo.h"
#include "tests/support/demo_session.h"

using namespace tavo;

namespace {

class PredesignedWindows : public test::DemoSessionTest<> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startDemo(test::DemoCensus().of(40).withWindows()));
        for (const predesigned::BuilderDef& b : predesigned::builders())
            ASSERT_EQ(ctx.call(b.name, {"2012-13"}).toInt(), 0) << b.name;
        ASSERT_EQ(tran.execute("UPDATE KARVO_KeyVar SET Checkbit = 1"), 0);  // as the compilation leaves it
        ASSERT_EQ(tran.commit(), 0);
        ui.boxes.clear();
        windows.setModalDriver([](ui::Window&) {});  // the dialog stays open, as for a user
    }
    void TearDown() override { closeWindows(); }
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    static void pick(ui::Window& w, const char* list, const QString& start) {
        auto* box = w.control<QComboBox>(list);
        ASSERT_NE(box, nullptr) << list;
        ASSERT_TRUE(box->isEnabled()) << list;
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(start)) {
                box->setCurrentIndex(i);
                emit box->activated(i);
                return;
            }
        FAIL() << list << ": " << start.toStdString();
    }
};

TEST_P(PredesignedWindows, TheMenuOpensTheDialogAndShowOpensTheViewerBesideIt) {
    ui::Frame frame(ctx, "w_main_rep");
    ASSERT_TRUE(ui::buildMenu("m_stdist", frame.menuBar(), frame));
    QAction* item = ui::menuItem(&frame, "m_predesigned");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    settle();
    auto* d = ui::findWindow<predesigned::w_report_opt_preview_karvo>("w_report_opt_preview_karvo");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Reports");
    // the controls of the window, hidden as designed
    for (const char* name : {"st_phase", "ddlb_phase", "st_tchcat2", "st_tchcat1", "ddlb_tchcat", "rb_blk2", "rb_dist2",
                             "rb_stat2", "st_rururb", "ddlb_rururb", "dw_report", "st_5", "rb_sch", "st_2", "ddlb_lang",
                             "dw_blk", "st_4", "ddlb_mgt", "mle_1", "ddlb_cat", "st_3", "st_1", "ddlb_year", "cb_1",
                             "mle_desc", "cb_show", "cb_close", "p_1", "gb_6", "gb_2", "gb_1", "gb_arguments", "rb_cls",
                             "ddlb_blk", "ddlb_dist", "gb_4", "tab_1", "gb_3"})
        EXPECT_NE(d->control(name), nullptr) << name;
    for (const char* hidden : {"ddlb_tchcat", "st_tchcat1", "rb_sch", "rb_cls", "ddlb_lang", "dw_blk", "mle_1", "cb_1", "p_1", "gb_1"})
        EXPECT_TRUE(d->control(hidden)->isHidden()) << hidden;
    auto* tabs = d->control<QTabBar>("tab_1");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_FALSE(tabs->isTabVisible(3));
    EXPECT_EQ(tabs->tabText(2), "     Village         ");
    EXPECT_EQ(d->control<QComboBox>("ddlb_mgt")->currentText(), "7 - All");

    // report 12, the state level, the newest year; then Show
    auto* list = d->control<QTableWidget>("dw_report");
    int row = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0)->text() == "12") row = r;
    ASSERT_GE(row, 0);
    emit list->cellClicked(row, 0);
    settle();
    EXPECT_TRUE(d->control<QRadioButton>("rb_stat2")->isChecked());
    EXPECT_TRUE(d->control<QRadioButton>("rb_dist2")->isEnabled());
    EXPECT_FALSE(d->control<QRadioButton>("rb_blk2")->isEnabled());
    ASSERT_NO_FATAL_FAILURE(pick(*d, "ddlb_year", "2012-13"));
    // the lists' accelerators: Alt and the letter gives the list the focus when it can take it;
    // no button or label the user can reach has the same letter
    std::set<QChar> taken;
    auto mnemonic = [&taken](const QString& text) {
        if (const qsizetype i = text.indexOf('&'); i >= 0 && i + 1 < text.size()) taken.insert(text[i + 1].toLower());
    };
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled()) mnemonic(b->text());
    for (QLabel* l : d->findChildren<QLabel*>())
        if (l->isVisible() && l->isEnabled() && l->buddy()) mnemonic(l->text());
    const std::pair<const char*, const char*> accelerators[] = {
        {"Alt+A", "ddlb_year"}, {"Alt+M", "ddlb_mgt"}, {"Alt+C", "ddlb_cat"}, {"Alt+I", "ddlb_blk"}, {"Alt+L", "ddlb_lang"}};
    for (const auto& [key, name] : accelerators) {
        SCOPED_TRACE(key);
        QShortcut* shortcut = nullptr;
        for (QShortcut* s : d->findChildren<QShortcut*>())
            if (s->key() == QKeySequence(QString::fromLatin1(key))) {
                EXPECT_EQ(shortcut, nullptr) << "two shortcuts";
                shortcut = s;
            }
        ASSERT_NE(shortcut, nullptr);
        EXPECT_EQ(taken.count(QChar::fromLatin1(key[4]).toLower()), 0u);
        QWidget* list = d->control(name);
        d->control("dw_report")->setFocus();
        emit shortcut->activated();
        EXPECT_EQ(d->focusWidget() == list, list->isEnabled() && list->isVisible()) << name;
    }
    EXPECT_EQ(d->focusWidget(), d->control("dw_report"));  // the last, ddlb_lang, is hidden
    d->control("dw_report")->setFocus();
    for (QShortcut* s : d->findChildren<QShortcut*>())
        if (s->key() == QKeySequence("Alt+A")) emit s->activated();
    EXPECT_EQ(d->focusWidget(), d->control("ddlb_year"));
    d->grab().save("predesigned_dialog.png");
    d->control<QPushButton>("cb_show")->click();
    settle();
    auto* v = ui::findWindow<predesigned::w_report>("w_report");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->dw_1->dataObject(), "dw_s_sch_mgt");
    EXPECT_GT(v->core().rows, 0);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    EXPECT_TRUE(ui::menuItem(v, "m_printpreview")->isChecked());
    EXPECT_TRUE(v->dw_1->store().printPreview());
    // the viewer takes the screen to show its page, as the analytical report window does
    EXPECT_TRUE(v->isMaximized());
    EXPECT_EQ(v->frameGeometry().size(), v->screen()->availableGeometry().size());
    EXPECT_GE(v->dw_1->width(), 600);
    EXPECT_GE(v->dw_1->height(), 400);
    v->grab().save("predesigned_viewer.png");
    if (const char* dir = std::getenv("TAVO_SCREENSHOTS"); dir && GetParam() == test::Backend::SQLite)
        ui::saveScreenshot(v, QString::fromStdString(std::string(dir) + "/w_report.png"));
    // the viewer answers its menu while the dialog stays open
    ASSERT_NE(ui::findWindow("w_report_opt_preview_karvo"), nullptr);
    ui::menuItem(v, "m_printpreview")->trigger();
    settle();
    EXPECT_FALSE(v->dw_1->store().printPreview());
    // another report from the dialog takes the viewer's place
    row = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0)->text() == "4") row = r;
    emit list->cellClicked(row, 0);
    settle();
    d->control<QRadioButton>("rb_blk2")->click();
    settle();
    EXPECT_TRUE(d->control<QComboBox>("ddlb_dist")->isEnabled());
    d->control<QPushButton>("cb_show")->click();
    settle();
    v = ui::findWindow<predesigned::w_report>("w_report");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->dw_1->dataObject(), "dw_b_ptr");
    EXPECT_EQ(v->dw_1->Describe("dist_t.Text").rfind("District:", 0), 0u);
    d->control<QPushButton>("cb_close")->click();
    settle();
    EXPECT_EQ(ui::findWindow("w_report_opt_preview_karvo"), nullptr);
}

// A report without rows from the dialog's Show: its box, and the viewer closes itself with
// nothing used after; the dialog stays. A viewer with rows offers only the menu items it can do,
// and its sheet functions close the frame's active sheet and open a new dialog as a sheet.
TEST_P(PredesignedWindows, AViewerWithoutRowsClosesItselfAndOneWithRowsOffersWhatItCan) {
    ui::Frame frame(ctx, "w_main_rep");
    ASSERT_TRUE(ui::buildMenu("m_stdist", frame.menuBar(), frame));
    ui::openWindow(ctx, "w_report_opt_preview_karvo");
    settle();
    ASSERT_NE(ui::findWindow("w_report_opt_preview_karvo"), nullptr);
    ui.boxes.clear();
    QPointer<ui::Window> empty = predesigned::openReport(ctx, 80);
    settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(empty.isNull() || !empty->isVisible());
    EXPECT_EQ(ui::findWindow("w_report"), nullptr);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_NE(ui.boxes.back().text.find("No Rows Retrieved"), std::string::npos) << ui.boxes.back().text;
    EXPECT_NE(ui::findWindow("w_report_opt_preview_karvo"), nullptr);
    ui.unexpected.clear();  // the no-rows box, seen above

    predesigned::DialogChoices c;
    c.code = 12;
    c.year = "2012-13";
    ASSERT_EQ(predesigned::launchSelection(ctx, c), "");
    ui.boxes.clear();
    auto* v = dynamic_cast<predesigned::w_report*>(predesigned::openReport(ctx, 12));
    settle();
    ASSERT_NE(v, nullptr);
    EXPECT_GT(v->dw_1->RowCount(), 0);
    for (const char* item : {"m_sort", "m_saveas", "m_showsql", "m_printall"})
        EXPECT_TRUE(ui::menuItem(v, item)->isVisible()) << item;
    for (const char* item : {"m_savedata", "m_delrow"}) EXPECT_FALSE(ui::menuItem(v, item)->isVisible()) << item;

    auto* sheet = new ui::Window(ctx, "w_sheet_probe", ui::Kind::Sheet);
    frame.mdi()->addSubWindow(sheet);
    sheet->show();
    QPointer<ui::Window> probe = sheet;
    v->core().wf_closesheet();
    settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(probe.isNull() || !probe->isVisible());

    // wf_newsheet: another instance of the dialog, opened and filled, in the frame's client area
    // (the one open beside the viewer stays), its title listed under the frame's third menu
    auto sheets = [&frame] {
        std::vector<predesigned::w_report_opt_preview_karvo*> out;
        for (QMdiSubWindow* sub : frame.mdi()->subWindowList())
            if (auto* d = qobject_cast<predesigned::w_report_opt_preview_karvo*>(sub->widget())) out.push_back(d);
        return out;
    };
    QMenu* third = frame.menuBar()->actions().at(2)->menu();
    ASSERT_NE(third, nullptr);
    const qsizetype entries = third->actions().size();
    ui::Window* beside = ui::findWindow("w_report_opt_preview_karvo");
    v->core().wf_newsheet();
    settle();
    ASSERT_EQ(sheets().size(), 1u);
    QPointer<predesigned::w_report_opt_preview_karvo> opened = sheets().front();
    EXPECT_NE(opened.data(), beside);
    EXPECT_FALSE(opened->isWindow());
    EXPECT_GT(opened->control<QTableWidget>("dw_report")->rowCount(), 0);
    ASSERT_EQ(third->actions().size(), entries + 1);
    EXPECT_EQ(third->actions().back()->text(), "Reports");
    EXPECT_EQ(frame.activeSheet(), opened.data());
    // wf_closesheet closes it, and its entry goes with it
    v->core().wf_closesheet();
    settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(opened.isNull());
    EXPECT_TRUE(sheets().empty());
    EXPECT_EQ(third->actions().size(), entries);
    EXPECT_EQ(ui::findWindow("w_report_opt_preview_karvo"), beside);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

INSTANTIATE_TEST_SUITE_P(Backends, PredesignedWindows, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
