// The analytical options dialog on a small demo census, driven offscreen through its controls:
// the frame's menu opens it, the user picks a category, a report, a level and a district and
// presses Show; the selection state and the report window opened with the code are checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <cstdlib>

#include "analytical/w_anareport.h"
#include "analytical/w_header_picture.h"
#include "analytical/w_report_opt_preview.h"
#include "host/menus.h"
#include "host/startup.h"
#include "platform/ui/controls.h"
#include "platform/ui/screenshot.h"
#include "tests/support/demo_session.h"

using namespace tavo;

namespace {

class OptWindow : public test::DemoSessionTest<> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startDemo(test::DemoCensus().withWindows()));
        ui.boxes.clear();
        g.sdatemodified = "26.01.2013";
        windows.setModalDriver([](ui::Window&) {});  // the dialog stays open for the test
    }
    void TearDown() override { closeWindows(); }
    // Picks a list item as the user does.
    static void pick(ui::Window& w, const char* list, const QString& itemStart) {
        auto* box = w.control<QComboBox>(list);
        ASSERT_NE(box, nullptr) << list;
        ASSERT_TRUE(box->isEnabled()) << list;
        int at = -1;
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(itemStart)) at = i;
        ASSERT_GE(at, 0) << list << ": " << itemStart.toStdString();
        box->setCurrentIndex(at);
        emit box->activated(at);
    }
};

TEST_P(OptWindow, MenuOpensTheDialogAndShowOpensTheReportOfTheChosenRow) {
    ui::Frame frame(ctx, "w_main_rep");
    ASSERT_TRUE(ui::buildMenu("m_stdist", frame.menuBar(), frame));
    QAction* item = ui::menuItem(&frame, "m_anareports");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    auto* w = ui::findWindow<analytical::w_report_opt_preview>("w_report_opt_preview");
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();  // the posted set-up
    ASSERT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(w->windowTitle(), "T A V O @ K - R e p o r t s");
    EXPECT_EQ(w->control<QComboBox>("ddlb_year")->currentText(), "2012-13");
    EXPECT_EQ(w->control<QComboBox>("ddlb_report")->count(), 8);

    pick(*w, "ddlb_report", "1 - School related Reports");
    auto* reports = w->control<QTableWidget>("dw_report");
    ASSERT_GE(reports->rowCount(), 3);
    emit reports->cellClicked(2, 1);
    const long long code = w->model().dw_report.store.getItem(3, "rep_code").toInt();
    EXPECT_EQ(g.iirep_cat, 1);
    pick(*w, "ddlb_level", "02 - Block");
    pick(*w, "ddlb_dist", "");  // the first district by name
    auto* places = w->control<QTableWidget>("dw_blk");
    ASSERT_GE(places->rowCount(), 1);
    EXPECT_TRUE(places->isVisible());
    const std::string firstBlock = places->item(0, 0)->text().toStdString();
    EXPECT_EQ(g.isblk, firstBlock);
    pick(*w, "ddlb_rur", "1 - Rural");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();

    // What the report window then asks or says is its dispatcher's business: answered here.
    ui.answerAll(1);
    w->control<QPushButton>("cb_show")->click();
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().title;  // the launch itself says nothing
    // Opened with the code: its open event has run, its post-open routine waits.
    auto* report = ui::findWindow<analytical::w_anareport>("w_anareport");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->core().irepcode, code);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(g.iilevel, 2);
    EXPECT_EQ(g.iirep_type, 1);
    EXPECT_EQ(g.iirur, 1);
    EXPECT_FALSE(g.iimgt.has_value());
    EXPECT_EQ(g.isblk, firstBlock);
    EXPECT_EQ(g.isyear, "2012-13");
    EXPECT_EQ(w->model().eventLog.back(), "cb_show::clicked");
    EXPECT_TRUE(ui::isOpen("w_report_opt_preview"));  // a launch leaves the dialog open

    // Another row launched: the report window shows that report.
    emit reports->cellClicked(4, 1);
    const long long other = w->model().dw_report.store.getItem(5, "rep_code").toInt();
    w->control<QPushButton>("cb_showlist")->click();
    report = ui::findWindow<analytical::w_anareport>("w_anareport");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->core().irepcode, other);
    QApplication::processEvents();

    if (const char* dir = std::getenv("TAVO_SCREENSHOTS"); dir && GetParam() == test::Backend::SQLite)
        ui::saveScreenshot(w, QString(dir) + "/w_report_opt_preview_block.png");
    w->control<QPushButton>("cb_close")->click();
    EXPECT_FALSE(ui::isOpen("w_report_opt_preview"));
}

// The dialog reopens on the category and report last launched from it, in this run and (through
// the settings) in the next.
TEST_P(OptWindow, ReopensOnTheReportLastLaunched) {
    ui::openWindow(ctx, "w_report_opt_preview");
    auto* w = ui::findWindow<analytical::w_report_opt_preview>("w_report_opt_preview");
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(w->control<QComboBox>("ddlb_report")->currentText(), "0 - Comparative Reports");  // nothing launched yet
    pick(*w, "ddlb_report", "3 - Teacher related Reports");
    auto* reports = w->control<QTableWidget>("dw_report");
    ASSERT_GE(reports->rowCount(), 3);
    emit reports->cellClicked(2, 1);
    const long long code = w->model().dw_report.store.getItem(3, "rep_code").toInt();
    ui.answerAll(1);
    w->control<QPushButton>("cb_showlist")->click();
    QApplication::processEvents();
    w->control<QPushButton>("cb_close")->click();
    for (ui::Window* open : ui::openWindows()) open->close();  // the report window
    QApplication::processEvents();

    ui::openWindow(ctx, "w_report_opt_preview");
    w = ui::findWindow<analytical::w_report_opt_preview>("w_report_opt_preview");
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(w->control<QComboBox>("ddlb_report")->currentText(), "3 - Teacher related Reports");
    reports = w->control<QTableWidget>("dw_report");
    EXPECT_EQ(reports->currentRow(), 2);
    EXPECT_EQ(w->model().dw_report.store.getItem(w->model().dw_report.store.getRow(), "rep_code").toInt(), code);
    EXPECT_EQ(g.iirep_cat, 3);
    // Written to the settings file, where the next run reads it.
    QSettings file(QSettings::NativeFormat, QSettings::UserScope, "Tavo2001", "TavoAsst");
    EXPECT_EQ(file.value("LastReport").toString().toStdString(), "3 " + std::to_string(code));
    if (const char* dir = std::getenv("TAVO_SCREENSHOTS"); dir && GetParam() == test::Backend::SQLite)
        ui::saveScreenshot(w, QString(dir) + "/w_report_opt_preview_reopened.png");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// The hidden Insert Picture button runs the picture handler: the chosen bitmap shown in p_1 and
// stored as the preview picture.
TEST_P(OptWindow, InsertPictureButtonShowsAndStoresTheChosenBitmap) {
    const char* type = GetParam() == test::Backend::PostgreSQL ? "BYTEA" : "BLOB";
    ASSERT_EQ(tran.execute(std::string("CREATE TABLE B_Report_Preview (Win_Name VARCHAR(30), screen ") + type + ")"), 0);
    ASSERT_EQ(tran.execute("INSERT INTO B_Report_Preview (Win_Name) VALUES ('DistList')"), 0);
    ASSERT_EQ(tran.commit(), 0);
    test::TempDir dir;
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const std::string bmp = dir.file("logo.bmp");
    ASSERT_TRUE(img.save(QString::fromStdString(bmp), "BMP"));

    ui::openWindow(ctx, "w_report_opt_preview");
    auto* w = ui::findWindow<analytical::w_report_opt_preview>("w_report_opt_preview");
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    auto* cb_1 = w->control<QPushButton>("cb_1");
    auto* p_1 = w->control<QLabel>("p_1");
    ASSERT_NE(cb_1, nullptr);
    ASSERT_NE(p_1, nullptr);
    EXPECT_TRUE(cb_1->isHidden());
    EXPECT_TRUE(p_1->pixmap().isNull());
    cb_1->setEnabled(true);  // no script of the dialog enables it; a click reaches its handler all the same
    analytical::setPictureFileDialog([&] { return bmp; });
    cb_1->click();
    analytical::setPictureFileDialog({});
    EXPECT_FALSE(p_1->isHidden());
    EXPECT_EQ(p_1->pixmap().size(), QSize(8, 6));
    db::Value stored;
    ASSERT_EQ(tran.selectInto("SELECT screen FROM B_Report_Preview", {}, {&stored}), 0);
    EXPECT_EQ(stored.toString().substr(0, 2), "BM");
    EXPECT_EQ(stored.toString().size(), static_cast<size_t>(QFileInfo(QString::fromStdString(bmp)).size()));
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

INSTANTIATE_TEST_SUITE_P(Backends, OptWindow, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
