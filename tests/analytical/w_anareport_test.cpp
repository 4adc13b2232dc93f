// The analytical report window on a small demo census: opened with a report code, it routes by
// category and code; the older enrolment dispatcher fills its report control and shows the
// preview at zoom 95 with the table number, maximized; a run without rows says so and closes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "analytical/enr_dispatch.h"
#include "analytical/header_picture.h"
#include "analytical/w_anareport.h"
#include "analytical/w_header_picture.h"
#include "platform/layout/saveas.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_services.h"
#include "platform/ui/report_dialogs.h"
#include "platform/ui/screenshot.h"
#include "tests/analytical/save_as_driver.h"
#include "tests/support/demo_session.h"

using namespace tavo;

namespace {

class ReportWindow : public test::DemoSessionTest<> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startDemo(test::DemoCensus().withWindows()));
        ASSERT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
        ui.boxes.clear();
        g.iirep_cat = 2;
        g.isyear = "2011-12";
        g.iilevel = 0;
        g.iirep_type = 1;
    }
    void TearDown() override { closeWindows(); }
    analytical::w_anareport* open(double code) {
        auto* w = dynamic_cast<analytical::w_anareport*>(ui::openWindow(ctx, "w_anareport", ui::Message::ofNumber(code)));
        QApplication::processEvents();  // the posted post-open routine and what it posts
        QApplication::processEvents();
        return w;
    }
};

TEST_P(ReportWindow, ShowsTheReportOfItsCodeInPreview) {
    // The window routes code 25 to the event of codes 21-30 (its choices are tested on their
    // own, tests/analytical/enr_frame_test.cpp); here the older dispatcher runs, by name.
    ui.answerAll(1);
    analytical::w_anareport* w = open(25);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->core().irepcode, 25);
    ui.answerAll(0);
    ui.boxes.clear();
    // The older dispatcher, by name.
    EXPECT_EQ(w->trigger("Ue_View_AnaRep_Enr"), 1);
    QApplication::processEvents();
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(w->dw_1->dataObject(), "dw_rep_enrbycaste_dst");
    std::optional<std::int64_t> districts;
    ASSERT_EQ(tran.selectInto("SELECT COUNT(*) FROM KARVO_District", {}, {&districts}), 0);
    EXPECT_EQ(w->core().rows, districts.value_or(-1));  // one row per district of the demo state
    EXPECT_TRUE(w->dw_1->isPreview());
    EXPECT_EQ(w->dw_1->zoom(), 95);
    EXPECT_TRUE(w->dw_1->redraw());
    EXPECT_EQ(w->dw_1->Describe("t_tableno.Text"), "Table No.: Enr-25");
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->status->currentMessage(), "Ready");
    if (const char* dir = std::getenv("TAVO_SCREENSHOTS"))
        ui::saveScreenshot(w, QString::fromStdString(std::string(dir) + "/w_anareport.png"));

    // No layout at cluster level: the no-rows box, and the window closes.
    g.iilevel = 3;
    ui.expect("A n a l y t i c a l - R e p o r t s", 1);
    EXPECT_EQ(w->trigger("ue_view_anarep_enr"), 1);
    QApplication::processEvents();
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_FALSE(ui::isOpen("w_anareport"));
}

// A report of a year whose districts are marked to compile (being compiled, or left so by a run
// that failed or stopped) names them over the report; a year all compiled shows no notice.
TEST_P(ReportWindow, NamesTheDistrictsOfItsYearMarkedToCompile) {
    // A second district of the year's marks: one school's key row moved to a code of its own.
    ASSERT_EQ(tran.execute("UPDATE KARVO_KeyVar SET DistCd = '9999' WHERE Ac_Year = '2011-12' AND SchCd = "
                           "(SELECT MIN(SchCd) FROM KARVO_KeyVar WHERE Ac_Year = '2011-12')"),
              0);
    ASSERT_EQ(tran.commit(), 0);
    std::optional<std::string> first, last;
    ASSERT_EQ(tran.selectInto("SELECT MIN(DistCd), MAX(DistCd) FROM KARVO_KeyVar WHERE Ac_Year = '2011-12'", {},
                              {&first, &last}),
              0);
    ASSERT_TRUE(first && last && *first != *last);
    ui.answerAll(1);
    analytical::w_anareport* w = open(25);
    ASSERT_NE(w, nullptr);
    ui.answerAll(0);
    struct Case {
        std::vector<std::string> marked;  // the districts of the year marked to compile
        std::string notice;               // how the notice begins ("" none)
    };
    const Case cases[] = {
        {{*first, *last}, "The data of 2011-12 is not compiled for districts " + *first},
        {{}, ""},
        {{*first}, "The data of 2011-12 is not compiled for district " + *first + " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        ASSERT_EQ(tran.execute("UPDATE KARVO_KeyVar SET Checkbit = 1 WHERE Ac_Year = '2011-12'"), 0);
        for (const std::string& d : c.marked)
            ASSERT_EQ(tran.execute("UPDATE KARVO_KeyVar SET Checkbit = 0 WHERE Ac_Year = '2011-12' AND DistCd = ?", {d}),
                      0);
        ASSERT_EQ(tran.commit(), 0);
        ui.boxes.clear();
        EXPECT_EQ(w->trigger("Ue_View_AnaRep_Enr"), 1);
        QApplication::processEvents();
        EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
        ASSERT_GT(w->core().rows, 0);
        const std::string shown = w->st_notice->text().toStdString();
        EXPECT_EQ(w->core().host().notice, shown);
        EXPECT_EQ(shown.rfind(c.notice, 0), 0u) << shown;
        EXPECT_EQ(shown.empty(), c.notice.empty()) << shown;
        EXPECT_EQ(w->st_notice->isVisible(), !c.notice.empty());
        if (c.marked.size() == 1) {
            EXPECT_EQ(shown.find(*last), std::string::npos) << shown;
        }
    }
    if (const char* dir = std::getenv("TAVO_SCREENSHOTS"))
        ui::saveScreenshot(w, QString::fromStdString(std::string(dir) + "/w_anareport_notice.png"));
}

// The window as the user drives it: a report of code 25 (enrolment by caste) shown by the older
// enrolment dispatcher under the name the routing posts for codes 21 to 30.
class DrivenWindow : public ReportWindow {
protected:
    void SetUp() override {
        ReportWindow::SetUp();
        ::setenv("TAVO_OUTPUT_DIR", out.path().c_str(), 1);
        g.iilevel = 0;
        g.iicat.reset();
        g.iimgt.reset();
        g.iirur.reset();
        w = dynamic_cast<analytical::w_anareport*>(analytical::openAnaReport(ctx, 25));
        ASSERT_NE(w, nullptr);
        w->core().addEvent("Ue_View_AnaRep_Enr21To30", [](analytical::AnaReport& r) { analytical::enr::ue_view_anarep_enr(r); });
        settle();
    }
    void TearDown() override {
        ui::setPrinterSetup({});
        ui::setReportDialogDriver({});
        analytical::w_anareport::setFileDialog({});
        ::unsetenv("TAVO_OUTPUT_DIR");
        ReportWindow::TearDown();
    }
    void settle() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
    // The user picks an item of the drill-down list.
    void choose(const std::string& text) {
        const int i = w->ddlb_list->findText(QString::fromStdString(text));
        ASSERT_GE(i, 0) << text;
        w->ddlb_list->setCurrentIndex(i);
        emit w->ddlb_list->activated(i);
        settle();
    }
    std::vector<std::string> items() const {
        std::vector<std::string> v;
        for (int i = 0; i < w->ddlb_list->count(); ++i) v.push_back(w->ddlb_list->itemText(i).toStdString());
        return v;
    }
    long long count(const std::string& sql, const db::Values& binds = {}) {
        std::optional<std::int64_t> n;
        EXPECT_EQ(tran.selectInto(sql, binds, {&n}), 0) << tran.SQLErrText;
        return n.value_or(-1);
    }
    void menu(const char* item) {
        QAction* a = ui::menuItem(w, item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        settle();
    }
    // The text of each page of a PDF file.
    static std::vector<std::string> pdfPages(const std::string& pdf) {
        const std::string cmd = "pdftotext -layout '" + pdf + "' -";
        std::vector<std::string> pages(1);
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            for (int c; (c = std::fgetc(p)) != EOF;) {
                if (c == '\f') pages.emplace_back();
                else pages.back().push_back(char(c));
            }
            ::pclose(p);
        }
        pages.pop_back();  // after the last page's form feed
        return pages;
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    test::TempDir out;
    analytical::w_anareport* w = nullptr;
};

TEST_P(DrivenWindow, DrillsDownGoesBackAndTogglesTheGraph) {
    EXPECT_EQ(w->windowTitle(), "View reports");
    EXPECT_EQ(w->dw_1->dataObject(), "dw_rep_enrbycaste_dst");
    EXPECT_TRUE(ui::menuItem(w, "m_printpreview")->isChecked());
    const long long districts = count("SELECT COUNT(*) FROM KARVO_District");
    ASSERT_EQ(static_cast<long long>(items().size()), districts + 1);
    EXPECT_EQ(w->ddlb_list->currentText(), " Select District");
    EXPECT_FALSE(w->cb_back->isEnabled());  // nothing above the state
    EXPECT_TRUE(w->cb_graph->isHidden());
    EXPECT_FALSE(w->em_page2print->isEnabled());

    // Down to a district: its blocks in the list, the block layout of that district shown.
    const std::string district = items()[1];
    const std::string dcode = district.substr(district.size() - 4);
    choose(district);
    EXPECT_EQ(g.iilevel, 1);
    EXPECT_TRUE(w->cb_back->isEnabled());
    EXPECT_EQ(g.isdistcd, dcode);
    EXPECT_EQ(w->dw_1->dataObject(), "dw_rep_enrbycaste_Blk");
    const long long blocks = count("SELECT COUNT(*) FROM KARVO_Block WHERE SUBSTR(BlkCd, 1, 4) = :d", {dcode});
    ASSERT_GT(blocks, 0);
    EXPECT_EQ(static_cast<long long>(items().size()), blocks + 1);
    EXPECT_EQ(w->core().rows, blocks);
    for (const std::string& it : items()) {
        if (it != " Select Block") {
            EXPECT_EQ(it.substr(it.size() - 6, 4), dcode) << it;
        }
    }

    // Down to a block: the cluster layout of that block.
    const std::string block = items()[1];
    choose(block);
    EXPECT_EQ(g.iilevel, 2);
    EXPECT_EQ(g.isblk, block.substr(block.size() - 6));
    EXPECT_EQ(w->dw_1->dataObject(), "dw_rep_enrbycaste_cls");
    EXPECT_GT(w->core().rows, 0);
    if (const char* dir = std::getenv("TAVO_SCREENSHOTS"))
        ui::saveScreenshot(w, QString::fromStdString(std::string(dir) + "/w_anareport_block.png"));

    // The placeholder does not drill.
    ui.expect("Warning...", 1, "Please select a Level.");
    choose(" Select Cluster");
    EXPECT_EQ(g.iilevel, 2);

    // Graph and back: the type turns to 3 and the report is shown again; then 1.
    g.iirep_type = 2;
    w->cb_graph->setEnabled(true);
    w->cb_graph->click();
    settle();
    EXPECT_EQ(g.iirep_type, 3);
    EXPECT_EQ(w->cb_graph->text(), "&Table");
    w->cb_graph->click();
    settle();
    EXPECT_EQ(g.iirep_type, 1);
    EXPECT_EQ(w->cb_graph->text(), "&Graph");

    // Back to the district: its blocks again, the block layout again.
    w->cb_back->click();
    settle();
    EXPECT_EQ(g.iilevel, 1);
    EXPECT_EQ(w->dw_1->dataObject(), "dw_rep_enrbycaste_Blk");
    EXPECT_EQ(static_cast<long long>(items().size()), blocks + 1);
    w->cb_back->click();
    settle();
    EXPECT_EQ(g.iilevel, 0);
    EXPECT_FALSE(w->cb_back->isEnabled());
    EXPECT_EQ(w->dw_1->dataObject(), "dw_rep_enrbycaste_dst");
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST_P(DrivenWindow, SavesAsSpreadsheetAndPrintsToPdf) {
    ASSERT_GT(w->core().rows, 0);
    // Save As through the engine's dialog, as an XLSX workbook.
    const std::string xlsx = out.file("caste.xlsx");
    test::answerSaveAs(xlsx, layout::SaveAsType::ExcelHeaders);
    menu("m_saveas");
    EXPECT_EQ(slurp(xlsx).substr(0, 2), "PK");  // a zip: the workbook
    // Said on the report window's own status line, where the user is.
    EXPECT_EQ(w->status->currentMessage().toStdString(),
              "Saved to " + QFileInfo(QString::fromStdString(xlsx)).absoluteFilePath().toStdString());
    if (const char* dir = std::getenv("TAVO_SCREENSHOTS"); dir && GetParam() == test::Backend::SQLite)
        ui::saveScreenshot(w, QString::fromStdString(std::string(dir) + "/w_anareport_saved.png"));

    // Print: every page; with the range 2..2 ticked only the second.
    const std::string pdf = out.file("caste.pdf");
    ui::setPrinterSetup([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
    });
    w->dw_1->Modify("Layout.Print.Preview.Zoom = 400");  // more pages than one
    settle();
    const int pages = w->dw_1->PageCount();
    ASSERT_GE(pages, 2);
    menu("m_print");
    const auto all = pdfPages(pdf);
    ASSERT_EQ(static_cast<int>(all.size()), pages);
    w->cbx_printselected->setChecked(true);
    EXPECT_TRUE(w->em_page2print->isEnabled());
    w->em_page2print->setValue(2);
    w->em_page2printupto->setValue(2);
    menu("m_print");
    const auto second = pdfPages(pdf);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], all[1]);
    // A reversed range is said once and prints nothing (the last file stays).
    w->em_page2print->setValue(3);
    ui.expect("Print Selected Page", 1);
    menu("m_print");
    EXPECT_EQ(pdfPages(pdf).size(), 1u);
    // The page-printing window's page: that page alone, whatever the range.
    w->cbx_printselected->setChecked(false);
    EXPECT_EQ(w->trigger("Ue_Print", {db::Value(0), db::Value(1)}), 1);
    const auto first = pdfPages(pdf);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], all[0]);
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST_P(DrivenWindow, SqlFileSpreadsheetFileReportFileAndPreview) {
    // Save to Excel: the HTML table under its fixed name in the output folder.
    const std::string xls = out.file("EnrReport_Id25_2011-12.XLS");
    ui.expect("Save to Excel", 1, "Report successfully saved as " + xls);
    menu("m_save2xl");
    EXPECT_NE(slurp(xls).find("<table"), std::string::npos);

    // Show SQL, twice: the title and the SELECT appended each time, lines ending in CR LF; the
    // SQL viewer shows the file.
    std::optional<std::string> title;
    ASSERT_EQ(tran.selectInto("SELECT REP_TITLE FROM KARVO_R_AnaRepInfo WHERE REP_CAT = 2 AND REP_CODE = 25", {}, {&title}), 0);
    const std::string sqlFile = out.file(ui::safeFileName(*title + " State Level_2011.Sql"));
    for (int run = 0; run < 2; ++run) {
        menu("m_showsql");
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        ui::Window* viewer = ui::findWindow("w_viewlog");
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->windowTitle().toStdString(), "View SQL File " + sqlFile);
        if (run == 0) viewer->close();
    }
    const std::string sql = slurp(sqlFile);
    const std::string select = w->dw_1->GetSQLSelect();
    std::string select2;
    for (char c : select) select2 += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string run = "/* " + *title + " State Level */  \r\n" + select2 + "\r\n";
    EXPECT_EQ(sql, run + run);

    // The report file: the name chosen in the dialog gets its extension; it reads back.
    std::string asked;
    analytical::w_anareport::setFileDialog([&](const std::string& t, const std::string&) {
        asked = t;
        return out.file("saved");
    });
    menu("m_savereport");
    EXPECT_EQ(asked, "R e p o r t s - Saving report ");
    layout::DataStore back;
    ASSERT_EQ(layout::readReportFile(out.file("saved.PSR"), back).error(), "");
    EXPECT_EQ(back.rowCount(), w->core().rows);
    analytical::w_anareport::setFileDialog([](const std::string&, const std::string&) { return std::string(); });
    menu("m_savereport");  // cancelled: nothing written, nothing said

    // Preview follows the menu's mark, which the item turns over.
    menu("m_printpreview");
    EXPECT_FALSE(w->dw_1->isPreview());
    menu("m_printpreview");
    EXPECT_TRUE(w->dw_1->isPreview());
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// The option windows' Insert Picture: the chosen bitmap shown in p_1 and stored.
TEST_P(DrivenWindow, InsertPictureShowsAndStoresTheBitmap) {
    const char* type = GetParam() == test::Backend::PostgreSQL ? "BYTEA" : "BLOB";
    ASSERT_EQ(tran.execute(std::string("CREATE TABLE B_Report_Preview (Win_Name VARCHAR(30), screen ") + type + ")"), 0);
    ASSERT_EQ(tran.execute("INSERT INTO B_Report_Preview (Win_Name) VALUES ('DistList')"), 0);
    ASSERT_EQ(tran.commit(), 0);
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    const std::string bmp = out.file("logo.Bmp");
    ASSERT_TRUE(img.save(QString::fromStdString(bmp), "BMP"));
    auto* p_1 = new QLabel(w);
    p_1->hide();
    analytical::setPictureFileDialog([&] { return bmp; });
    EXPECT_EQ(analytical::insertHeaderPicture(*w, p_1), 1);
    EXPECT_FALSE(p_1->isHidden());
    EXPECT_EQ(p_1->pixmap().size(), QSize(8, 6));
    db::Value v;
    ASSERT_EQ(tran.selectInto("SELECT screen FROM B_Report_Preview", {}, {&v}), 0);
    EXPECT_EQ(v.toString(), slurp(bmp));
    analytical::setPictureFileDialog([] { return std::string(); });
    EXPECT_EQ(analytical::insertHeaderPicture(*w, p_1), 0);  // cancelled
    analytical::setPictureFileDialog({});
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

INSTANTIATE_TEST_SUITE_P(Backends, DrivenWindow, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

INSTANTIATE_TEST_SUITE_P(Backends, ReportWindow, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
