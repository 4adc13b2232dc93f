// The report output windows on a small demo census, offscreen, on both backends: the frame's menu
// opens each of them; the saved-report viewer opens the files the report viewer saved (and says
// what is wrong with a damaged one), as `tavo open` does headless; the print preview shares the
// viewer's rows and its zoom and page buttons work; the page printing dialog hands its page to the
// analytical window; the district chooser lists the districts; the SQL viewer saves where its
// edit says, asking before it overwrites. Pictures go to build/tests/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMdiArea>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <cstdlib>
#include <fstream>

#include "analytical/w_anareport.h"
#include "output/rules.h"
#include "output/w_preview.h"
#include "output/w_printall_report.h"
#include "output/w_psr_viewer.h"
#include "output/w_small_dialogs.h"
#include "output/w_viewlog.h"
#include "platform/layout/saveas.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_services.h"
#include "platform/ui/screenshot.h"
#include "predesigned/builders.h"
#include "predesigned/w_report.h"
#include "tests/output/window_steps.h"
#include "tests/support/demo_session.h"

using namespace tavo;

namespace {

// Stands in for the analytical report window: records what its print event was given.
class FakeAnaReport : public ui::Window {
    Q_OBJECT
public:
    explicit FakeAnaReport(rt::Context& c) : ui::Window(c, "w_anareport") {}
    Q_INVOKABLE void ue_print(QVariantList a) {
        args = a;
        ++prints;
    }
    QVariantList args;
    int prints = 0;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OutputWindows : public test::DemoSessionTest<> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startDemo(test::DemoCensus().of(40).withWindows()));
        ASSERT_NO_FATAL_FAILURE(test::compilePredesigned(ctx));
        ::setenv("TAVO_OUTPUT_DIR", out.path().c_str(), 1);
        ui.boxes.clear();
        windows.setModalDriver([](ui::Window&) {});  // a dialog stays open, as for a user
        ui::setAskOpenFile([this](const std::string& title, const std::string&) {
            asked.push_back(title);
            return answer;
        });
    }
    void TearDown() override {
        closeWindows();
        ui::setAskOpenFile({});
        analytical::w_anareport::setFileDialog({});
        ::unsetenv("TAVO_OUTPUT_DIR");
    }
    static void settle() { test::settle(); }
    // The pre-designed viewer on report 12 (schools by management) for the state in 2012-13.
    predesigned::w_report* openViewer() {
        ui::prepareScreenshot(ctx, "w_report", ui::Message::ofNumber(12));
        ui::openWindow(ctx, "w_report", ui::Message::ofNumber(12));
        settle();
        auto* v = ui::findWindow<predesigned::w_report>("w_report");
        EXPECT_NE(v, nullptr);
        if (v) {
            EXPECT_GT(v->dw_1->RowCount(), 0);
        }
        return v;
    }
    // Saves the viewer's report as a report file through its menu, as a user does.
    std::string saveFromViewer(predesigned::w_report& v, const std::string& name) {
        const std::string path = out.file(name);
        analytical::w_anareport::setFileDialog([path](const std::string&, const std::string&) { return path; });
        ui::menuItem(&v, "m_savereport")->trigger();
        settle();
        return path;
    }
    test::TempDir out;
    std::vector<std::string> asked;
    std::string answer;
};

TEST_P(OutputWindows, TheMenuOpensEveryWindow) {
    ui::Frame frame(ctx, "w_main_rep");
    ASSERT_TRUE(ui::buildMenu("m_stdist", frame.menuBar(), frame));
    ui.answerAll(1);
    const std::pair<const char*, const char*> items[] = {{"m_openreport", "w_psr_viewer"},
                                                         {"m_printpage", "w_printpage"},
                                                         {"m_district", "w_anarep_arglist"},
                                                         {"m_reportcards", "w_report_print"},
                                                         {"m_village", "w_village_repopt"},
                                                         {"m_printall", "w_printall_report"},
                                                         {"m_savereports", "w_report_save"},
                                                         {"m_saveall", "w_printall_report"}};
    for (auto [item, window] : items) {
        QAction* a = ui::menuItem(&frame, item);
        ASSERT_NE(a, nullptr) << item;
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
        settle();
        ui::Window* w = ui::findWindow(window);
        ASSERT_NE(w, nullptr) << window;
        EXPECT_TRUE(w->isVisible()) << window;
        w->grab().save(QString::fromLatin1(window) + ".png");
        w->close();
        settle();
    }
    // the saved-report viewer asked for its file at once
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Select Saved T A V O @ K Report File");
    // the preview without a report to show says so and closes
    ui.boxes.clear();
    ui::menuItem(&frame, "m_preview")->trigger();
    settle();
    EXPECT_EQ(ui::findWindow("w_preview"), nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Report Preview");
    // with the viewer open it shows the viewer's report
    ASSERT_NE(openViewer(), nullptr);
    ui::menuItem(&frame, "m_preview")->trigger();
    settle();
    auto* p = ui::findWindow<output::w_preview>("w_preview");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "Report Preview");
}

TEST_P(OutputWindows, TheSavedReportViewerOpensWhatTheViewerSavedWithoutADatabase) {
    predesigned::w_report* v = openViewer();
    ASSERT_NE(v, nullptr);
    const std::string path = saveFromViewer(*v, "mgt.PSR");
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    const long long rows = v->dw_1->RowCount();
    v->close();
    settle();
    (void)tran.disconnect();  // the viewer needs no database

    answer = path;
    ui::openWindow(ctx, "w_psr_viewer");
    settle();
    auto* w = ui::findWindow<output::w_psr_viewer>("w_psr_viewer");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Report Viewer");
    EXPECT_EQ(w->dw_1->dataObject(), "dw_s_sch_mgt");
    EXPECT_EQ(w->dw_1->RowCount(), rows);
    EXPECT_TRUE(w->dw_1->isPreview());
    EXPECT_EQ(w->st_file->text().toStdString(), QDir::toNativeSeparators(QString::fromStdString(path)).toStdString());
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    // fitted: never below the designed size, the buttons 125 units above the bottom edge
    const QRect dw = w->unitGeometry(w->dw_1);
    EXPECT_GE(dw.width(), w->ii_minwidth - 4);
    EXPECT_GE(dw.height(), w->ii_minheight - 4);
    const int bottom = output::pixelsToUnitsY(w->height());
    EXPECT_NEAR(w->unitGeometry(w->cb_close).bottom() + 1, bottom - 125, 8);
    EXPECT_EQ(w->unitGeometry(w->cb_close).y(), w->unitGeometry(w->cb_help).y());
    w->grab().save("w_psr_viewer.png");

    // a damaged file: its name and what is wrong, nothing shown, the window still usable
    const std::string bad = out.file("cut.psr");
    {
        const std::string whole = readFile(path);
        std::ofstream(bad, std::ios::binary) << whole.substr(0, whole.size() / 2);
    }
    answer = bad;
    w->cb_select->click();
    settle();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Report Viewer");
    EXPECT_NE(ui.boxes[0].text.find(bad), std::string::npos) << ui.boxes[0].text;
    EXPECT_NE(ui.boxes[0].text.find("damaged"), std::string::npos) << ui.boxes[0].text;
    EXPECT_EQ(w->dw_1->dataObject(), "");
    EXPECT_TRUE(w->st_file->text().isEmpty());
    // a cancelled question changes nothing; the good file loads again
    answer.clear();
    w->cb_select->click();
    answer = path;
    w->cb_select->click();
    settle();
    EXPECT_EQ(w->dw_1->RowCount(), rows);
    EXPECT_EQ(ui.boxes.size(), 1u);

    // headless: the same file renders and re-saves; the damaged one is named with its fault
    const auto pdf = test::runTavo({"open", path, "--save", out.file("mgt.pdf")});
    EXPECT_EQ(pdf.code, 0) << pdf.output;
    EXPECT_EQ(readFile(out.file("mgt.pdf")).rfind("%PDF", 0), 0u);
    const auto csv = test::runTavo({"open", path, "--save", out.file("mgt.csv")});
    EXPECT_EQ(csv.code, 0) << csv.output;
    EXPECT_NE(readFile(out.file("mgt.csv")).find("Department of Education"), std::string::npos);
    const auto again = test::runTavo({"open", path, "--save", out.file("again.psr")});
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(readFile(out.file("again.psr")), readFile(path));
    const auto damaged = test::runTavo({"open", bad, "--save", out.file("bad.pdf")});
    EXPECT_EQ(damaged.code, 1);
    EXPECT_NE(damaged.output.find(bad + ": damaged report file"), std::string::npos) << damaged.output;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out.file("bad.pdf"))));
    const auto old = test::runTavo({"open", path, "--save", out.file("mgt.wk1")});
    EXPECT_EQ(old.code, 1);
    EXPECT_NE(old.output.find("not supported"), std::string::npos) << old.output;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out.file("mgt.wk1"))));
}

TEST_P(OutputWindows, ThePreviewSharesTheViewersRowsAndZoomsAndPages) {
    predesigned::w_report* v = openViewer();
    ASSERT_NE(v, nullptr);
    ui::openWindow(ctx, "w_preview");
    settle();
    auto* p = ui::findWindow<output::w_preview>("w_preview");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->dw_1->RowCount(), v->dw_1->RowCount());
    EXPECT_TRUE(p->dw_1->isPreview());
    EXPECT_EQ(p->em_1->text(), "100");
    // the page buttons work from the start
    EXPECT_EQ(p->em_page->text(), "1");
    EXPECT_EQ(p->ii_pagecount, p->dw_1->PageCount());
    EXPECT_GE(p->ii_pagecount, 1);
    // zoom out nine times to 10; a tenth click does nothing
    for (int i = 0; i < 10; ++i) p->cb_1->click();
    EXPECT_EQ(p->em_1->text(), "10");
    EXPECT_EQ(p->dw_1->zoom(), 10);
    // typed 15, then out to 5, then nothing
    p->em_1->setText("15");
    p->em_1_modified();
    EXPECT_EQ(p->dw_1->zoom(), 15);
    p->cb_1->click();
    p->cb_1->click();
    EXPECT_EQ(p->em_1->text(), "5");
    EXPECT_EQ(p->dw_1->zoom(), 5);
    // an emptied edit applies nothing
    p->em_1->setText("");
    p->em_1_modified();
    EXPECT_EQ(p->dw_1->zoom(), 5);
    // zoom in to 500: more pages, and the page count follows the zoom
    p->em_1->setText("490");
    p->cb_2->click();
    EXPECT_EQ(p->em_1->text(), "500");
    EXPECT_EQ(p->dw_1->zoom(), 500);
    const int pages = p->dw_1->PageCount();
    ASSERT_GT(pages, 1);
    EXPECT_EQ(p->ii_pagecount, pages);
    for (int i = 0; i < pages + 2; ++i) p->cb_next->click();
    EXPECT_EQ(p->em_page->text(), QString::number(pages));
    EXPECT_EQ(p->dw_1->CurrentPage(), pages);
    for (int i = 0; i < pages + 2; ++i) p->cb_last->click();
    EXPECT_EQ(p->em_page->text(), "1");
    EXPECT_EQ(p->dw_1->CurrentPage(), 1);
    // the viewer keeps its rows and its own zoom
    EXPECT_EQ(v->dw_1->zoom(), 90);
    p->resize(output::unitsToPixelsX(3000), output::unitsToPixelsY(2500));
    settle();
    EXPECT_EQ(p->dw_1->width(), output::unitsToPixelsX(2900));
    EXPECT_NEAR(p->dw_1->height(), output::unitsToPixelsY(2100), 1);
    p->em_1->setText("90");
    p->em_1_modified();
    p->grab().save("w_preview.png");
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    p->cb_close->click();
    settle();
    EXPECT_EQ(ui::findWindow("w_preview"), nullptr);
    EXPECT_NE(ui::findWindow("w_report"), nullptr);
}

TEST_P(OutputWindows, ThePagePrintingDialogHandsItsPageToTheAnalyticalWindow) {
    // without the analytical window: said, nothing printed, closed
    ui::openWindow(ctx, "w_printpage");
    auto* d = ui::findWindow<output::w_printpage>("w_printpage");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Untitled");
    d->em_page->stepDown();
    EXPECT_EQ(d->em_page->value(), 0);  // spinning down from 0 stays at 0
    d->cb_1->click();
    settle();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Print");
    EXPECT_EQ(ui::findWindow("w_printpage"), nullptr);
    // with it: Ue_Print (0, page) before the dialog closes
    windows.add("w_anareport", [](rt::Context& c) { return new FakeAnaReport(c); });
    ui::openWindow(ctx, "w_anareport");
    auto* a = ui::findWindow<FakeAnaReport>("w_anareport");
    ASSERT_NE(a, nullptr);
    for (int page : {0, 7}) {
        ui::openWindow(ctx, "w_printpage");
        d = ui::findWindow<output::w_printpage>("w_printpage");
        ASSERT_NE(d, nullptr);
        d->em_page->setValue(page);
        d->cb_1->click();
        settle();
        ASSERT_EQ(a->args.size(), 2);
        EXPECT_EQ(a->args[0].toInt(), 0);
        EXPECT_EQ(a->args[1].toInt(), page);
        EXPECT_EQ(ui::findWindow("w_printpage"), nullptr);
    }
    EXPECT_EQ(a->prints, 2);
    // Cancel prints nothing
    ui::openWindow(ctx, "w_printpage");
    ui::findWindow<output::w_printpage>("w_printpage")->cb_cancel->click();
    settle();
    EXPECT_EQ(a->prints, 2);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_P(OutputWindows, TheDistrictChooserListsTheDistrictsAndShowsTheCode) {
    ASSERT_EQ(tran.execute("INSERT INTO KARVO_District (DistCd, DistName) VALUES ('0901', 'ZETA')"), 0) << tran.SQLErrText;
    ASSERT_EQ(tran.commit(), 0);
    ui::openWindow(ctx, "w_anarep_arglist");
    settle();
    auto* d = ui::findWindow<output::w_anarep_arglist>("w_anarep_arglist");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Select Item");
    ASSERT_GE(d->ddlb_list->count(), 2);
    for (int i = 1; i < d->ddlb_list->count(); ++i)
        EXPECT_LT(d->ddlb_list->itemText(i - 1), d->ddlb_list->itemText(i));  // by code, whatever the database's order
    EXPECT_EQ(d->ddlb_list->itemText(0), "0901 - ZETA");
    EXPECT_TRUE(d->cb_proceed->isDefault());
    ui.expect("Warning", 1, "Please select a District.");
    d->cb_proceed->click();
    d->ddlb_list->setCurrentIndex(0);
    ui.expect("TDistCd", 1, "0901");
    d->cb_proceed->click();
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_NE(ui::findWindow("w_anarep_arglist"), nullptr);  // it stays open
}

TEST_P(OutputWindows, TheSqlViewerSavesWhereItsEditSaysAndAsksBeforeOverwriting) {
    const std::string shown = out.file("report_2012.Sql");
    std::ofstream(shown) << "/* Schools */  \r\nSELECT 1 FROM KARVO_KeyVar\r\n";
    ui::openWindow(ctx, "w_viewlog", ui::Message::ofText("  " + shown + " "));
    settle();
    auto* w = ui::findWindow<output::w_viewlog>("w_viewlog");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "View SQL File " + shown);
    EXPECT_NE(w->rte_1->toPlainText().indexOf("SELECT 1 FROM KARVO_KeyVar"), -1);
    EXPECT_EQ(w->sle_filename->text(), "C:\\Type New File Name Here.Sql");
    EXPECT_TRUE(asked.empty());

    // the default name lands in the output folder under its base name
    ASSERT_NE(ui::menuItem(w, "m_save"), nullptr);
    ui::menuItem(w, "m_save")->trigger();
    const std::string typed = out.file("Type New File Name Here.Sql");
    EXPECT_EQ(readFile(typed), w->rte_1->toPlainText().toStdString());
    // an emptied edit saves MySql.Txt; again, the overwrite question: No keeps the file
    w->sle_filename->setText("  ");
    w->rte_1->setPlainText("first");
    ui::menuItem(w, "m_save")->trigger();
    const std::string empty = out.file("MySql.Txt");
    EXPECT_EQ(readFile(empty), "first");
    w->rte_1->setPlainText("second");
    ui.expect("Save File", 2, "The specified file already exists. Do you want to overwrite it?");
    ui::menuItem(w, "m_save")->trigger();
    EXPECT_EQ(readFile(empty), "first");
    ui.expect("Save File", 1);
    ui::menuItem(w, "m_save")->trigger();
    EXPECT_EQ(readFile(empty), "second");
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].defaultButton, 2);  // No is the default
    // the window names the file it saved
    EXPECT_EQ(w->windowTitle().toStdString(), "View SQL File " + empty);
    // print: the question names the file, No prints nothing
    ui.expect("Print SQL", 2, "Are you sure to print " + empty);
    ui::menuItem(w, "m_print")->trigger();
    // the preview follows the menu's mark
    ui::menuItem(w, "m_printpreview")->trigger();
    EXPECT_TRUE(w->previewShown());
    ui::menuItem(w, "m_printpreview")->trigger();
    EXPECT_FALSE(w->previewShown());
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    w->grab().save("w_viewlog.png");
    w->close();
    settle();

    // without a parameter it asks; a cancelled question leaves it empty, titled alone
    ui::openWindow(ctx, "w_viewlog", ui::Message::ofText("   "));
    settle();
    w = ui::findWindow<output::w_viewlog>("w_viewlog");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Select SQL File");
    EXPECT_EQ(w->windowTitle(), "View SQL File ");
    EXPECT_TRUE(w->rte_1->toPlainText().isEmpty());
    w->close();
    settle();
    // a file that cannot be read is said
    ui.boxes.clear();
    ui::openWindow(ctx, "w_viewlog", ui::Message::ofText(out.file("missing.Sql")));
    settle();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "View SQL File");
    // a client area 1000 by 800 units gives the text 940 by 595
    w = ui::findWindow<output::w_viewlog>("w_viewlog");
    auto* mdi = w->findChild<QMdiArea*>("mdi_1");
    ASSERT_NE(mdi, nullptr);
    QWidget* client = mdi->parentWidget();
    client->resize(output::unitsToPixelsX(1000), output::unitsToPixelsY(800));
    EXPECT_EQ(mdi->size(), client->size());  // the client area fills the frame, nothing opened in it
    EXPECT_TRUE(mdi->subWindowList().isEmpty());
    QWidget* text = w->rte_1->parentWidget();
    EXPECT_EQ(text->width(), output::unitsToPixelsX(940));
    EXPECT_NEAR(text->height(), output::unitsToPixelsY(595), 1);
}

// Printing shows the cancel box page by page; Cancel stops before the next page and leaves no
// print behind. Without a printer the pages go to a PDF file in the output folder.
TEST_P(OutputWindows, TheSqlViewerPrintCanBeCancelledFromItsBox) {
    const std::string shown = out.file("long.Sql");
    {
        std::ofstream f(shown);
        for (int i = 1; i <= 400; ++i) f << "SELECT " << i << " FROM KARVO_KeyVar;\n";
    }
    ui::openWindow(ctx, "w_viewlog", ui::Message::ofText(shown));
    settle();
    auto* w = ui::findWindow<output::w_viewlog>("w_viewlog");
    ASSERT_NE(w, nullptr);
    std::vector<int> pages;
    QString label;
    w->pagePrinting = [&](int page) {
        pages.push_back(page);
        ASSERT_NE(w->printCancel, nullptr);
        label = w->printCancel->labelText();
        if (page == 2) w->printCancel->cancel();
    };
    ui.expect("Print SQL", 1, "Are you sure to print " + shown);
    ui::menuItem(w, "m_print")->trigger();
    EXPECT_EQ(pages, (std::vector<int>{1, 2}));  // Cancel pressed before page 2: it is not printed
    EXPECT_TRUE(label.contains(" of ")) << label.toStdString();
    EXPECT_EQ(w->printCancel, nullptr);
    EXPECT_EQ(w->status->currentMessage(), "Printing cancelled");
    const std::string pdf = out.file("long.pdf");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(pdf)));
    // a print that runs to its end: every page, then where it went
    pages.clear();
    w->pagePrinting = [&](int page) { pages.push_back(page); };
    ui.expect("Print SQL", 1);
    ui.expect("Print SQL", 1, "No printer is installed: the text was printed to " + pdf + ".");
    ui::menuItem(w, "m_print")->trigger();
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages.back(), static_cast<int>(pages.size()));
    EXPECT_GT(QFileInfo(QString::fromStdString(pdf)).size(), 0);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_P(OutputWindows, TheOlderBatchWindowTakesItsModeAndSavesUnderTheDefaultName) {
    // print mode, save mode and a mode that is neither
    const std::tuple<const char*, const char*, bool> modes[] = {{"P", "Print Reports...", false},
                                                               {"S", "Save Reports...", true},
                                                               {"X", "KARVO- R e p o r t s", false}};
    for (auto [mode, title, save] : modes) {
        ui::openWindow(ctx, "w_printall_report", ui::Message::ofText(mode));
        settle();
        auto* w = ui::findWindow<output::w_printall_report>("w_printall_report");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), title) << mode;
        EXPECT_EQ(w->lb_dir->isEnabled(), save) << mode;
        EXPECT_EQ(w->st_path->isHidden(), std::string(mode) == "P") << mode;
        EXPECT_EQ(w->gb_2->title(), save ? "Save &Which Reports..." : "Print &Which Reports...") << mode;
        EXPECT_GE(w->ddlb_year->count(), 1) << mode;  // the years are read in every mode
        w->close();
        settle();
    }
    ui::openWindow(ctx, "w_printall_report", ui::Message::ofText("S"));
    settle();
    auto* w = ui::findWindow<output::w_printall_report>("w_printall_report");
    ASSERT_NE(w, nullptr);
    // the folders of the output folder, the path shown; a subfolder is entered by a double click
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out.file("REPORTS"))));
    w->dirs().list(QString::fromStdString(out.path()), false);
    EXPECT_EQ(w->st_path->text().toStdString(), QDir::toNativeSeparators(QString::fromStdString(out.path())).toStdString());
    const auto found = w->lb_dir->findItems("[REPORTS]", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    emit w->lb_dir->itemDoubleClicked(found[0]);
    EXPECT_EQ(w->dirs().folder().toStdString(), out.file("REPORTS"));
    // Start waits for a report group chosen from the list
    EXPECT_FALSE(w->cb_start->isEnabled());
    w->ddlb_pwhat->setCurrentIndex(2);
    emit w->ddlb_pwhat->activated(2);
    EXPECT_TRUE(w->cb_start->isEnabled());
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(w->ddlb_year, &focus);
    EXPECT_EQ(w->st_mess->text(), "Select Year...");
    // wf_save_defname: report 3 as DistSumm.Psr in the folder shown; a number without a name saves nothing
    w->dw_1->setDataObject("Dw_Rep_Opt");
    w->dw_1->SetTransObject(tran);
    ASSERT_GT(w->dw_1->Retrieve({db::Value(std::int64_t{1}), db::Value(std::int64_t{49})}), 0);
    EXPECT_EQ(w->wf_save_defname(3), 1);
    EXPECT_EQ(w->st_mess->text(), "Ready");
    layout::DataStore back;
    ASSERT_EQ(layout::readReportFile(out.file("REPORTS/DistSumm.Psr"), back).error(), "");
    EXPECT_EQ(back.rowCount(), w->dw_1->RowCount());
    EXPECT_EQ(w->wf_save_defname(7), -1);
    EXPECT_NE(w->st_mess->text().indexOf("no default name"), -1);
    EXPECT_EQ(QDir(QString::fromStdString(out.file("REPORTS"))).entryList(QDir::Files).size(), 1);
    w->grab().save("w_printall_report.png");
    w->cb_close->click();
    settle();
    EXPECT_EQ(ui::findWindow("w_printall_report"), nullptr);
}

// Escape and Ctrl+W close every window that has a Close or Exit, as its button does; the
// compilation window's keys do nothing while its Close is disabled (a compilation running).
TEST_P(OutputWindows, EscapeAndCtrlWCloseTheWindowsThatHaveAClose) {
    struct Case {
        const char* window;
        ui::Message param;
    } cases[] = {
        {"w_popup_choose", {}}, {"w_compile", {}}, {"w_howto", ui::Message::ofNumber(1)}, {"w_psr_viewer", {}}};
    for (const Case& k : cases) {
        for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
            SCOPED_TRACE(std::string(k.window) + " " + key.toString().toStdString());
            QPointer<ui::Window> w = ui::openWindow(ctx, k.window, k.param);
            settle();
            ASSERT_FALSE(w.isNull()) << (ui.unexpected.empty() ? std::string() : ui.unexpected.front());
            QShortcut* shortcut = nullptr;
            for (QShortcut* s : w->findChildren<QShortcut*>())
                if (s->key() == key) shortcut = s;
            ASSERT_NE(shortcut, nullptr);
            if (auto* close = w->control<QPushButton>("cb_close")) {
                close->setEnabled(false);
                emit shortcut->activated();
                settle();
                ASSERT_FALSE(w.isNull());
                EXPECT_TRUE(ui::isOpen(k.window));
                close->setEnabled(true);
            }
            emit shortcut->activated();
            settle();
            EXPECT_FALSE(ui::isOpen(k.window));
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Backends, OutputWindows, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace

#include "w_output_test.moc"
