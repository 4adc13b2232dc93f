// The batch save window "Save reports" on a compiled demo census, on both backends: its controls
// at open, the options and all-value boxes, the refusals of Save/View in their order, and a batch
// started from the window saving the same files as `tavo batch` with the same choices.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <fstream>

#include "output/w_report_save.h"
#include "predesigned/builders.h"
#include "predesigned/report_opt_karvo.h"
#include "tests/output/window_steps.h"
#include "tests/support/demo_session.h"

using namespace tavo;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReportSaveWindow : public test::DemoSessionTest<> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startDemo(test::DemoCensus().of(40).withWindows()));
        ASSERT_NO_FATAL_FAILURE(test::compilePredesigned(ctx));
        ::setenv("TAVO_OUTPUT_DIR", out.path().c_str(), 1);
        output::w_report_save::tpos = 0;
        ui::setModalDriver([](ui::Window&) {});
        ui::openWindow(ctx, "w_report_save");
        test::settle();
        w = ui::findWindow<output::w_report_save>("w_report_save");
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        closeWindows();
        ::unsetenv("TAVO_OUTPUT_DIR");
    }
    void report(int code) {
        for (long long r = 1; r <= w->dw_report->RowCount(); ++r)
            if (w->dw_report->store().getItem(r, "rep_code").toInt() == code) {
                w->dw_report->SetRow(r);
                test::settle();
                return;
            }
        ADD_FAILURE() << "no report " << code;
    }
    void format(const QString& name) {
        if (!w->cbx_print->isChecked()) w->cbx_print->click();
        test::pick(w->ddlb_saveas, name);
    }
    test::TempDir out;
    output::w_report_save* w = nullptr;
};

TEST_P(ReportSaveWindow, OpensWithItsControlsAndRefusesInOrder) {
    EXPECT_EQ(w->windowTitle(), "Save reports");
    EXPECT_EQ(w->ddlb_saveas->count(), 19);
    EXPECT_EQ(w->ddlb_saveas->itemText(8), "TAVO@K report");
    EXPECT_EQ(w->dw_report->store().getItem(w->dw_report->RowCount(), "rep_code").toInt() <= 49, true);
    EXPECT_FALSE(w->tab_1->isTabVisible(2));
    EXPECT_FALSE(w->tab_1->isTabVisible(3));
    EXPECT_EQ(w->gb_2->title(), "Description");
    EXPECT_TRUE(w->lb_dir->isEnabled());
    EXPECT_EQ(w->cb_show->text(), "&Save");
    for (const char* hidden : {"cbx_tch", "ddlb_tchcat", "rb_sch", "rb_cls", "dw_blk", "ddlb_lang", "mle_1", "p_1",
                               "gb_1", "cb_1", "cb_2"})
        EXPECT_TRUE(w->control(hidden)->isHidden()) << hidden;
    EXPECT_EQ(w->ddlb_phase->itemText(w->ddlb_phase->count() - 1), "All");

    // the format list records its position only while "Save as" is ticked
    format("TAVO@K report");
    EXPECT_EQ(output::w_report_save::tpos, 9);
    EXPECT_EQ(w->tformat, "TAVO@K report");
    w->cbx_print->click();
    EXPECT_EQ(w->cb_show->text(), "&View");
    EXPECT_FALSE(w->ddlb_saveas->isEnabled());
    EXPECT_EQ(output::w_report_save::tpos, 9);
    // preview brings the report area forward
    w->cbx_prev->click();
    EXPECT_EQ(w->gb_2->title(), "Print preview");
    w->cbx_prev->click();
    EXPECT_EQ(w->gb_2->title(), "Description");
    // the pause: 0 to 30 accepted, others said
    w->cbx_pause->click();
    EXPECT_TRUE(w->sle_pause->isEnabled());
    for (int i = 0; i < 3; ++i) ui.expect(g.modname, 1, " Enter the delay(in secs) as a whole number between 0 and 30");
    for (const char* text : {"30", "31", "-1", ""}) {
        w->sle_pause->setText(text);
        w->sle_pause_losefocus();
    }
    EXPECT_EQ(w->pausetime, 30);
    w->sle_pause->setText("5");  // a later loss of the focus checks the text again
    w->sle_pause_losefocus();
    EXPECT_EQ(w->pausetime, 5);
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].text, " Enter the delay(in secs) as a whole number between 0 and 30");
    EXPECT_EQ(ui.boxes[0].title, g.modname);
    ui.boxes.clear();

    // Save/View: the year first, then the format (only when saving)
    report(12);
    ui.expect("Warning...", 1, "Report Year not selected.");
    w->cb_show->click();
    test::pick(w->ddlb_year, "2012-13");
    output::w_report_save::tpos = 0;
    format("csv");
    output::w_report_save::tpos = 20;
    ui.expect(g.modname, 1, "Please select an appropriate format");
    w->cb_show->click();
    format("WK1");
    ui.expect(g.modname, 1);
    w->cb_show->click();
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(QDir(QString::fromStdString(out.path())).entryList(QDir::Files).isEmpty());
    // a year changed since its compilation is refused
    ASSERT_EQ(tran.execute("UPDATE KARVO_KeyVar SET Checkbit = 0 WHERE Ac_Year = '2012-13' AND SchCd IN "
                           "(SELECT MIN(SchCd) FROM KARVO_KeyVar WHERE Ac_Year = '2012-13')"),
              0);
    ASSERT_EQ(tran.commit(), 0);
    ui.expect("R e p o r t s", 1);  // the warning at the year's choice
    test::pick(w->ddlb_year, "2012-13");
    ui.expect("R e p o r t s", 1,
              "Data has been modified for the year 2012-13 after the last compilation.\rData must be re-compiled "
              "before previewing the reports !");
    w->cb_show->click();
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_P(ReportSaveWindow, SavesTheSameFilesAsTavoBatch) {
    // the first report of the list that the state level offers and that is split by management
    int code = 0;
    for (long long r = 1; r <= w->dw_report->RowCount() && !code; ++r) {
        const int c = static_cast<int>(w->dw_report->store().getItem(r, "rep_code").toInt());
        const auto m = predesigned::decodeMask(w->dw_report->store().getItem(r, "rep_arg").toInt());
        if (m.state && predesigned::batch::splitOf(c, 1).mgt) code = c;
    }
    ASSERT_NE(code, 0);
    report(code);
    w->rb_stat2->click();
    test::pick(w->ddlb_year, "2012-13");
    std::vector<std::string> flags;
    // every dimension the report is split by: all its values
    const std::pair<QCheckBox*, const char*> boxes[] = {
        {w->cbx_mgt, "--all-mgt"}, {w->cbx_cat, "--all-cat"}, {w->cbx_rur, "--all-area"}};
    for (auto [box, flag] : boxes)
        if (box->isEnabled()) {
            box->click();
            flags.push_back(flag);
        }
    ASSERT_FALSE(flags.empty());
    EXPECT_FALSE(w->ddlb_mgt->isEnabled() && w->cbx_mgt->isChecked());
    format("csv with headers");
    const std::string windowDir = out.file("window");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(windowDir)));
    // into the folder "window" of the output folder, by the directory list
    w->dirs().list(QString::fromStdString(out.path()), false);
    const auto entry = w->lb_dir->findItems("[window]", Qt::MatchExactly);
    ASSERT_EQ(entry.size(), 1);
    emit w->lb_dir->itemDoubleClicked(entry[0]);
    ui.expect("Save reports", 1);
    w->cb_show->click();
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    ASSERT_GT(w->lastRun.saved, 1) << (ui.boxes.empty() ? std::string() : ui.boxes.back().text);
    EXPECT_EQ(w->lastRun.failed, 0);

    const std::string cliDir = out.file("cli");
    std::vector<std::string> args = {"batch", "--db", dbx->connectString(), "--code", std::to_string(code), "--level", "1", "--year",
                                     "2012-13", "--format", "csv with headers", "--folder", cliDir};
    args.insert(args.end(), flags.begin(), flags.end());
    const auto r = test::runTavo(args);
    ASSERT_EQ(r.code, 0) << r.output;
    const QStringList a = QDir(QString::fromStdString(windowDir)).entryList(QDir::Files, QDir::Name);
    const QStringList b = QDir(QString::fromStdString(cliDir)).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), w->lastRun.saved);
    for (const QString& f : a)
        EXPECT_EQ(slurp(windowDir + "/" + f.toStdString()), slurp(cliDir + "/" + f.toStdString())) << f.toStdString();
    w->grab().save("w_report_save.png");
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportSaveWindow, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
