// The road of an analytical report as a user takes it, on a compiled demo census, on every
// backend: the frame's menu opens the options dialog, a school report is chosen and shown in
// print preview, drilled down to a block, saved as an XLSX workbook and printed to a PDF file.
// With TAVO_SCREENSHOTS set (SQLite) it leaves pictures of each step there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <cstdlib>
#include <fstream>

#include "analytical/w_anareport.h"
#include "analytical/w_report_opt_preview.h"
#include "platform/layout/saveas.h"
#include "platform/ui/controls.h"
#include "platform/ui/report_dialogs.h"
#include "platform/ui/screenshot.h"
#include "tests/analytical/save_as_driver.h"
#include "tests/support/demo_session.h"

using namespace tavo;

namespace {

constexpr long long kCode = 1;  // a school report of the catalogue's category 1

class ReportRoad : public test::DemoSessionTest<> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            startDemo(test::DemoCensus().of(300).compiled({"2012-13"}, "school").withWindows().withoutCatalogue()));
        ::setenv("TAVO_OUTPUT_DIR", out.path().c_str(), 1);
        windows.setModalDriver([](ui::Window&) {});  // the dialog stays open, as for a user
        // Stays empty on the other backends, which turns shot() into a no-op there, so the
        // instances of this test do not write over each other's pictures.
        if (const char* d = std::getenv("TAVO_SCREENSHOTS"); d && GetParam() == test::Backend::SQLite) shots = d;
    }
    // The printer set-up and the dialog driver are set through free functions and not held by the
    // fixture, so they would outlast the test. The printer set-up also refers to a local string of
    // the test body, which no longer exists by now, so it must be cleared before anything else
    // prints.
    void TearDown() override {
        closeWindows();
        ui::setPrinterSetup({});
        ui::setReportDialogDriver({});
        ::unsetenv("TAVO_OUTPUT_DIR");
    }
    // Handling one posted event can post another, as when a window's open event leaves its
    // post-open routine waiting, so the queue is run several times over.
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Takes the first item that starts with the text. Qt sends activated only for a user's choice,
    // not for setCurrentIndex, so it is emitted by hand to run the dialog's handler. A failed
    // assertion here returns from pick only; the calling test runs on.
    static void pick(QComboBox* box, const QString& start) {
        ASSERT_NE(box, nullptr);
        int at = -1;
        for (int i = 0; i < box->count() && at < 0; ++i)
            if (box->itemText(i).startsWith(start)) at = i;
        ASSERT_GE(at, 0) << start.toStdString();
        box->setCurrentIndex(at);
        emit box->activated(at);
        settle();
    }
    void shot(QWidget* w, const char* name) {
        if (!shots.empty()) ui::saveScreenshot(w, QString::fromStdString(shots + "/" + name));
    }

    test::TempDir out;
    std::string shots;
};

TEST_P(ReportRoad, MenuDialogPreviewDrillXlsxAndPdf) {
    ui::Frame frame(ctx, "w_main_rep");
    ASSERT_TRUE(ui::buildMenu("m_stdist", frame.menuBar(), frame));
    QAction* item = ui::menuItem(&frame, "m_anareports");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    settle();
    auto* dlg = ui::findWindow<analytical::w_report_opt_preview>("w_report_opt_preview");
    ASSERT_NE(dlg, nullptr);
    pick(dlg->control<QComboBox>("ddlb_report"), "1 - School");
    auto* reports = dlg->control<QTableWidget>("dw_report");
    int row = -1;
    // Table rows count from 0 and the store's rows from 1: table row 2 is store row 3.
    for (int r = 0; r < reports->rowCount() && row < 0; ++r)
        if (dlg->model().dw_report.store.getItem(r + 1, "rep_code").toInt() == kCode) row = r;
    ASSERT_GE(row, 0);
    emit reports->cellClicked(row, 1);
    pick(dlg->control<QComboBox>("ddlb_level"), "00 - State");
    shot(dlg, "road_1_dialog.png");
    dlg->control<QPushButton>("cb_show")->click();
    settle();

    auto* w = ui::findWindow<analytical::w_anareport>("w_anareport");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(w->core().irepcode, kCode);
    EXPECT_TRUE(w->dw_1->isPreview());
    EXPECT_GT(w->core().rows, 0);
    shot(w, "road_2_state.png");

    // Down to the first district, then to its first block.
    for (const char* placeholder : {" Select District", " Select Block"}) {
        // The placeholder shows which level the list now offers: choosing a district must have
        // refilled it with blocks before the second round.
        ASSERT_EQ(w->ddlb_list->currentText().toStdString(), placeholder);
        ASSERT_GE(w->ddlb_list->count(), 2);
        // Item 0 is the placeholder. Where item 1 is the entry for all places, the first single
        // place is item 2, otherwise item 1.
        const int at = w->ddlb_list->itemText(1).startsWith("A l l") ? 2 : 1;
        w->ddlb_list->setCurrentIndex(at);
        emit w->ddlb_list->activated(at);
        settle();
        ASSERT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    }
    EXPECT_EQ(g.iilevel, 2);
    ASSERT_TRUE(g.isblk.has_value());
    // A block's code begins with the four characters of its district: under district 2301 it must
    // start with 2301.
    EXPECT_EQ(g.isblk->substr(0, 4), *g.isdistcd);
    EXPECT_GT(w->core().rows, 0);
    EXPECT_TRUE(w->dw_1->isPreview());
    // Kept to check at the end that saving and printing leave the same report on show.
    const std::string blockReport = w->dw_1->dataObject();
    shot(w, "road_3_block.png");

    const std::string xlsx = out.file("block.xlsx");
    test::answerSaveAs(xlsx, layout::SaveAsType::ExcelHeaders);
    ui::menuItem(w, "m_saveas")->trigger();
    std::ifstream x(xlsx, std::ios::binary);
    // An XLSX workbook is a ZIP archive, which begins with PK. The zeroed buffer makes a missing
    // or empty file fail the comparison instead of reading garbage.
    char pk[2] = {};
    x.read(pk, 2);
    EXPECT_EQ(std::string(pk, 2), "PK");

    const std::string pdf = out.file("block.pdf");
    ui::setPrinterSetup([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
    });
    ui::menuItem(w, "m_print")->trigger();
    // pdftotext ends each page with a form feed, so three pages give a count of 3. Without the
    // tool or the file there is no output, and the count of 0 fails the first check below.
    int pages = 0;
    if (FILE* p = ::popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
        for (int c; (c = std::fgetc(p)) != EOF;) pages += c == '\f';
        ::pclose(p);
    }
    EXPECT_GT(pages, 0);
    EXPECT_EQ(pages, w->dw_1->PageCount());
    if (!shots.empty()) {
        EXPECT_EQ(std::system(("pdftoppm -png -r 60 -f 1 -l 1 '" + pdf + "' '" + shots + "/road_4_printed'").c_str()), 0);
    }
    EXPECT_EQ(w->dw_1->dataObject(), blockReport);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportRoad, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
