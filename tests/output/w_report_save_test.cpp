// The batch save window "Save reports" on a compiled demo census, on both backends: its controls
// at open, the options and all-value boxes, the refusals of Save/View in their order, and a batch
// started from the window saving the same files as `tavo batch` with the same choices.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "output/rules.h"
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
        g.tpos = 0;
        windows.setModalDriver([](ui::Window&) {});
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
    EXPECT_EQ(w->cb_show->text(), "&View");  // "Save as" is not ticked: the button views
    EXPECT_EQ(w->size(), QSize(output::unitsToPixelsX(3260), output::unitsToPixelsY(2289)));
    // The tab order of the design: the lists in their order, the boxes and buttons outside it.
    EXPECT_EQ(w->ddlb_mgt->nextInFocusChain(), w->ddlb_year);
    EXPECT_EQ(w->ddlb_saveas->nextInFocusChain(), w->lb_dir);
    EXPECT_EQ(w->cbx_print->focusPolicy(), Qt::ClickFocus);
    for (const char* hidden : {"cbx_tch", "ddlb_tchcat", "rb_sch", "rb_cls", "dw_blk", "ddlb_lang", "mle_1", "p_1",
                               "gb_1", "cb_1", "cb_2"})
        EXPECT_TRUE(w->control(hidden)->isHidden()) << hidden;
    EXPECT_EQ(w->ddlb_phase->itemText(w->ddlb_phase->count() - 1), "All");

    // the format list records its position only while "Save as" is ticked
    format("TAVO@K report");
    EXPECT_EQ(w->cb_show->text(), "&Save");
    EXPECT_EQ(g.tpos, 9);
    EXPECT_EQ(w->tformat, "TAVO@K report");
    w->cbx_print->click();
    EXPECT_EQ(w->cb_show->text(), "&View");
    EXPECT_FALSE(w->ddlb_saveas->isEnabled());
    EXPECT_EQ(g.tpos, 9);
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
    g.tpos = 0;
    format("csv");
    g.tpos = 20;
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
        {w->cbx_mgt, "--all-mgt"}, {w->cbx_cat, "--all-stage"}, {w->cbx_rur, "--all-area"}};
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
    // the marks stay after the run: a box still ticked runs every value again
    if (w->cbx_mgt->isChecked()) {
        EXPECT_EQ(g.iimgt, 8);
        EXPECT_TRUE(w->batchOptions().mgt.all);
    }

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

// Records the widgets a window adds to itself as it is built, in that order (a layout later
// moves them into its group boxes).
struct CreationOrder : QObject {
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ChildAdded && qobject_cast<output::w_report_save*>(o)) {
            QObject* child = static_cast<QChildEvent*>(e)->child();
            if (child->isWidgetType() && std::find(made.begin(), made.end(), child) == made.end())
                made.push_back(static_cast<QWidget*>(child));
        }
        return false;
    }
    std::vector<QPointer<QWidget>> made;
};

TEST_P(ReportSaveWindow, CreatesItsFiftySixControlsInTheirOrder) {
    const std::vector<std::string> order = {
        "ddlb_saveas", "cbx_defname", "st_dest",    "st_path",     "lb_dir",       "cbx_print", "st_6",     "sle_pause",
        "cbx_pause",   "cbx_prev",    "cbx_tch",    "cbx_phase",   "cbx_rur",      "cbx_cat",   "cbx_mgt",  "st_phase",
        "ddlb_phase",  "st_tchcat2",  "st_tchcat1", "ddlb_tchcat", "rb_blk2",      "rb_dist2",  "rb_stat2", "st_rururb",
        "ddlb_rururb", "st_5",        "rb_sch",     "st_2",        "ddlb_lang",    "dw_blk",    "st_4",     "ddlb_mgt",
        "mle_1",       "ddlb_cat",    "st_3",       "st_1",        "ddlb_year",    "cb_2",      "cb_1",     "cb_show",
        "cb_close",    "p_1",         "gb_6",       "gb_1",        "gb_arguments", "rb_cls",    "ddlb_blk", "ddlb_dist",
        "gb_4",        "dw_report",   "tab_1",      "gb_3",        "mle_desc",     "gb_2",      "dw_1",     "gb_5"};
    ASSERT_EQ(order.size(), 56u);
    CreationOrder rec;
    QApplication::instance()->installEventFilter(&rec);
    std::vector<std::string> made;
    {
        output::w_report_save built(ctx);
        QApplication::instance()->removeEventFilter(&rec);
        for (const QPointer<QWidget>& c : rec.made)
            if (c) made.push_back(c->objectName().toStdString());
        for (const std::string& n : order) EXPECT_NE(built.control(QString::fromStdString(n)), nullptr) << n;
    }
    EXPECT_EQ(made, order);
}

// The Cancel of the batch's progress: after the report in progress, or at once in the pause; the
// files saved stay whole, none half-written beside them, and the box says what was not run.
TEST_P(ReportSaveWindow, TheProgressCancelStopsTheBatch) {
    struct Case {
        const char* what;
        const char* pause;  // "" no pause
        int cancelAt;       // the progress's value that the Cancel waits for
        int delayMs;        // and then this long
        int passes;
    };
    const Case cases[] = {{"after the second report", "", 2, 0, 2}, {"in the pause of the first", "30", 1, 300, 1}};
    report(13);
    w->rb_stat2->click();
    test::pick(w->ddlb_year, "2012-13");
    ASSERT_TRUE(w->cbx_mgt->isEnabled());
    w->cbx_mgt->click();  // seven reports, one a management
    format("csv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = out.file(c.what);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        w->dirs().list(QString::fromStdString(folder), false);
        ASSERT_EQ(w->dirs().folder().toStdString(), folder);
        if (w->cbx_pause->isChecked() != (*c.pause != '\0')) w->cbx_pause->click();
        w->sle_pause->setText(c.pause);
        if (*c.pause) w->sle_pause_losefocus();
        // The user's Cancel, once the progress shows its value.
        QElapsedTimer since;
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* d = w->findChild<QProgressDialog*>(QStringLiteral("batch_progress"));
            if (!d || d->value() < c.cancelAt) return;
            if (!since.isValid()) since.start();
            if (since.elapsed() >= c.delayMs) d->cancel();
        });
        user.start();
        ui.expect("Save reports", 1);
        QElapsedTimer run;
        run.start();
        w->cb_show->click();
        user.stop();
        EXPECT_LT(run.elapsed(), 10000);
        EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
        EXPECT_TRUE(w->lastRun.cancelled);
        EXPECT_EQ(w->lastRun.passes, c.passes);
        EXPECT_EQ(w->lastRun.notRun.size(), 7u - c.passes);
        ASSERT_FALSE(w->lastRun.files.empty());
        std::vector<std::string> inFolder;
        for (const auto& e : std::filesystem::directory_iterator(folder)) inFolder.push_back(e.path().string());
        std::sort(inFolder.begin(), inFolder.end());
        EXPECT_EQ(inFolder, w->lastRun.files);  // nothing else, no temporary file
        for (const std::string& f : inFolder) {
            const std::string text = slurp(f);
            EXPECT_TRUE(!text.empty() && text.back() == '\n') << f;  // whole: the last row ends it
        }
        const std::string said = ui.boxes.back().text;
        EXPECT_NE(said.find("Cancelled after " + std::to_string(c.passes) + " of 7 reports."), std::string::npos)
            << said;
        EXPECT_NE(said.find("Not run: " + w->lastRun.notRun.front() + ", "), std::string::npos) << said;
        EXPECT_EQ(w->findChild<QProgressDialog*>(QStringLiteral("batch_progress")), nullptr);  // gone with the batch
    }
}

// A "Save all" box keeps its list's value and puts its mark into the global, which the run reads as
// every value; unticked, the value is back.
TEST_P(ReportSaveWindow, SaveAllBoxesPutTheirMarksIntoTheGlobals) {
    namespace b = predesigned::batch;
    struct Case {
        QCheckBox* box;
        QComboBox* list;
        const char* item;
        std::optional<std::int32_t>* global;
        std::optional<std::int32_t>* old;
        std::int32_t value, mark;
        b::Selector b::Options::*selector;
    };
    const Case cases[] = {
        {w->cbx_mgt, w->ddlb_mgt, "3 - Local Body", &g.iimgt, &w->oldmgt, 3, 8, &b::Options::mgt},
        {w->cbx_cat, w->ddlb_cat, "2 - Upper Primary", &g.iicat, &w->oldcat, 2, 5, &b::Options::cat},
        {w->cbx_rur, w->ddlb_rururb, "1 - Rural", &g.iirur, &w->oldrur, 1, 4, &b::Options::area},
        {w->cbx_tch, w->ddlb_tchcat, "4 - Para teacher", &g.iitchcat, &w->oldtchcat, 4, 10, &b::Options::tchcat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        c.list->setEnabled(true);
        c.box->setEnabled(true);
        test::pick(c.list, c.item);
        EXPECT_EQ(*c.global, c.value);
        EXPECT_EQ(*c.old, c.value);
        const auto others = [&] {
            std::vector<std::optional<std::int32_t>> v;
            for (const Case& o : cases)
                if (o.global != c.global) v.push_back(*o.global);
            return v;
        };
        const auto before = others();
        c.box->click();
        EXPECT_EQ(*c.global, c.mark);
        EXPECT_EQ(*c.old, c.value);
        EXPECT_FALSE(c.list->isEnabled());
        EXPECT_EQ(others(), before);
        const b::Selector all = w->batchOptions().*c.selector;
        EXPECT_TRUE(all.all);
        c.box->click();
        EXPECT_EQ(*c.global, c.value);
        EXPECT_TRUE(c.list->isEnabled());
        const b::Selector one = w->batchOptions().*c.selector;
        EXPECT_FALSE(one.all);
        EXPECT_EQ(one.value, c.value);
        // the run reads the global: the mark set elsewhere is every value too
        *c.global = c.mark;
        EXPECT_TRUE((w->batchOptions().*c.selector).all);
        *c.global = c.value;
    }

    // The phase list: the number of the item's last two characters, "All" the value 10.
    struct Phase {
        const char* item;
        const char* gphase;
        std::int32_t selectedphase;
        const char* runs;  // the group the run takes ("" every group together)
    };
    // the groups of the census: the first one listed, and a second one of two digits added
    ASSERT_GE(w->phases.groups.size(), 1u);
    const std::string group = w->phases.groups.front();
    const std::string item = "Group - " + group;
    const std::string last2 = item.substr(item.size() - 2);
    w->ddlb_phase->insertItem(w->ddlb_phase->count() - 1, QStringLiteral("Group - 12"));
    w->phases.groups.push_back("12");
    const Phase phases[] = {{"Group - 12", "12", 12, "12"},
                            {"All", "", 10, ""},
                            {item.c_str(), last2.c_str(), std::stoi(group), group.c_str()}};
    w->ddlb_phase->setEnabled(true);
    w->cbx_phase->setEnabled(true);
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.item);
        g.iiphase = 2;
        test::pick(w->ddlb_phase, p.item);
        EXPECT_EQ(g.iiphase, 1);
        EXPECT_EQ(g.gphase, p.gphase);
        EXPECT_EQ(g.selectedphase, p.selectedphase);
        EXPECT_EQ(w->oldphase, p.selectedphase);
        const b::Options o = w->batchOptions();
        EXPECT_FALSE(o.allPhases);
        EXPECT_EQ(o.phase, std::optional<std::string>(p.runs));
    }
    w->cbx_phase->click();
    EXPECT_EQ(g.iiphase, 2);
    EXPECT_EQ(w->oldphase, std::stoi(group));
    EXPECT_FALSE(w->ddlb_phase->isEnabled());
    EXPECT_TRUE(w->batchOptions().allPhases);
    g.selectedphase = 7;
    w->cbx_phase->click();
    EXPECT_EQ(g.iiphase, 1);
    EXPECT_EQ(g.selectedphase, std::stoi(group));
    EXPECT_TRUE(w->ddlb_phase->isEnabled());
    EXPECT_FALSE(w->batchOptions().allPhases);
    EXPECT_EQ(g.totalphase, w->phases.totalphase);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST(PhaseItem, IsTheNumberOfItsLastTwoCharacters) {
    const std::tuple<const char*, const char*, std::optional<std::int32_t>> cases[] = {
        {"Group - 3", " 3", 3}, {"All", "", 10}, {"  All ", "", 10}, {"Group - 12", "12", 12},
        {"Group - 123", "23", 23}, {"7", "7", 7}, {"Group - x", " x", std::nullopt}};
    for (const auto& [text, gphase, number] : cases) {
        SCOPED_TRACE(text);
        const output::PhaseItem p = output::phaseItem(text);
        EXPECT_EQ(p.gphase, gphase);
        EXPECT_EQ(p.selectedphase, number);
    }
}

// The district level fills the district list only for the reports whose run takes a district.
TEST_P(ReportSaveWindow, DistrictLevelFillsThePlacesOfItsCodesOnly) {
    const std::pair<int, bool> cases[] = {{24, true}, {11, true}, {45, true}, {41, true}, {33, true},
                                          {34, true}, {37, true}, {12, false}, {1, false}, {38, false}};
    for (const auto& [code, listed] : cases) {
        SCOPED_TRACE(code);
        report(code);
        w->rb_stat2_clicked();
        EXPECT_FALSE(w->ddlb_dist->isEnabled());
        w->ddlb_dist->clear();
        w->ddlb_blk->clear();
        g.isdistcd = std::string("none");
        w->rb_dist2_clicked();
        EXPECT_EQ(*g.isblk, "00");
        EXPECT_EQ(w->ddlb_dist->isEnabled(), listed);
        EXPECT_FALSE(w->ddlb_blk->isEnabled());
        if (!listed) {
            EXPECT_EQ(w->ddlb_dist->count(), 0);
            EXPECT_EQ(*g.isdistcd, "none");
            continue;
        }
        std::int64_t districts = 0;
        ASSERT_EQ(tran.selectInto("SELECT COUNT(DISTINCT DistCd) FROM KARVO_District", {}, {&districts}), 0);
        ASSERT_EQ(w->ddlb_dist->count(), districts);
        for (int i = 1; i < w->ddlb_dist->count(); ++i)
            EXPECT_LT(w->ddlb_dist->itemText(i - 1), w->ddlb_dist->itemText(i));
        const std::string first = w->ddlb_dist->itemText(0).toStdString();
        EXPECT_EQ(w->ddlb_dist->currentIndex(), 0);
        EXPECT_EQ(*g.isdistcd, first.substr(0, 4));
        EXPECT_EQ(first.substr(4, 3), " - ");
        EXPECT_EQ(*g.distname, first.substr(7));
        ASSERT_GT(w->ddlb_blk->count(), 0);
        for (int i = 0; i < w->ddlb_blk->count(); ++i)
            EXPECT_TRUE(w->ddlb_blk->itemText(i).startsWith(QString::fromStdString(*g.isdistcd)));
        // a second click finds the list filled and keeps the district chosen
        w->ddlb_dist->setCurrentIndex(w->ddlb_dist->count() - 1);
        w->rb_dist2_clicked();
        EXPECT_EQ(w->ddlb_dist->currentIndex(), w->ddlb_dist->count() - 1);
    }
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// At block level a district chosen refills the block list and takes its first block, but for
// code 4 (the list stays closed, the block kept) and codes 38 and 46 (no refill).
TEST_P(ReportSaveWindow, BlockLevelTakesTheBlocksOfTheDistrictChosen) {
    struct Case {
        int code;
        bool listed, refilled, taken;
    };
    // a second district of two blocks beside the demo census's
    ASSERT_EQ(tran.execute("INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2399', 'OTHER', 'S')"), 0);
    ASSERT_EQ(tran.execute("INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('239902', 'B2', '2399'), "
                           "('239901', 'B1', '2399')"),
              0);
    ASSERT_EQ(tran.commit(), 0);
    const Case cases[] = {{11, true, true, true},   {24, true, true, true},   {45, true, true, true},
                          {4, true, true, false},   {38, true, false, false}, {46, true, false, false},
                          {12, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        report(c.code);
        w->rb_stat2_clicked();
        w->ddlb_dist->clear();
        w->ddlb_blk->clear();
        g.isblk = std::string("kept");
        w->rb_blk2_clicked();
        EXPECT_EQ(*g.iilevel, 3);
        EXPECT_EQ(w->ddlb_dist->isEnabled(), c.listed);
        EXPECT_FALSE(w->ddlb_blk->isEnabled());
        if (!c.listed) {
            EXPECT_EQ(w->ddlb_dist->count(), 0);
            EXPECT_EQ(*g.isblk, "kept");
            continue;
        }
        ASSERT_GT(w->ddlb_dist->count(), 1) << "the demo census needs two districts";
        ASSERT_GT(w->ddlb_blk->count(), 0);
        const QString firstDistrict = w->ddlb_dist->itemText(0).left(4);
        EXPECT_EQ(*g.isblk, w->ddlb_blk->itemText(0).left(6).toStdString());
        EXPECT_EQ(*g.blkname, w->ddlb_blk->itemText(0).mid(9).toStdString());
        const std::string blockBefore = *g.isblk;
        test::pick(w->ddlb_dist, w->ddlb_dist->itemText(1));
        const QString chosen = w->ddlb_dist->itemText(1).left(4);
        EXPECT_EQ(*g.isdistcd, chosen.toStdString());
        ASSERT_GT(w->ddlb_blk->count(), 0);
        for (int i = 0; i < w->ddlb_blk->count(); ++i)
            EXPECT_TRUE(w->ddlb_blk->itemText(i).startsWith(c.refilled ? chosen : firstDistrict));
        EXPECT_EQ(w->ddlb_blk->isEnabled(), c.taken);
        EXPECT_EQ(*g.isblk, c.taken ? w->ddlb_blk->itemText(0).left(6).toStdString() : blockBefore);
        // the focus on the district list leaves the block list as it is at block level only
        w->blockListGuard();
        EXPECT_EQ(w->ddlb_blk->isEnabled(), c.taken);
    }
    w->rb_dist2_clicked();
    w->ddlb_blk->setEnabled(true);
    w->blockListGuard();
    EXPECT_FALSE(w->ddlb_blk->isEnabled());
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// The template's events, which nothing in the program triggers: the report code in a box and
// the status line; the count of schools changed since their compilation.
TEST_P(ReportSaveWindow, TemplateEventsShowTheCodeAndCountTheChangedSchools) {
    report(12);
    ui.expect("Report Code", 1, "12");
    EXPECT_EQ(w->trigger("ue_callreport"), 1);
    EXPECT_EQ(ui.pending(), 0u);
    ASSERT_FALSE(ui.microHelp.empty());
    EXPECT_EQ(ui.microHelp.back(), "Retrieving data for Report ");
    EXPECT_EQ(w->trigger("ue_checkbit"), 1);
    // a year of the older school master, all compiled, then one school changed
    std::optional<std::string> older;
    ASSERT_EQ(tran.selectInto("SELECT MIN(Ac_Year) FROM Tavo2k_Master", {}, {&older}), 0);
    ASSERT_TRUE(older.has_value());
    ASSERT_EQ(tran.execute("UPDATE Tavo2k_Master SET ChkBit = 1"), 0);
    EXPECT_EQ(w->wf_checkbit(*older), 0);
    ASSERT_EQ(tran.execute("UPDATE Tavo2k_Master SET ChkBit = 0 WHERE Ac_Year = ? AND SchCode IN "
                           "(SELECT MIN(SchCode) FROM Tavo2k_Master WHERE Ac_Year = ?)",
                           {*older, *older}),
              0);
    EXPECT_EQ(tran.SQLNRows, 1);
    EXPECT_EQ(w->wf_checkbit(*older), 1);
    EXPECT_EQ(w->wf_checkbit("1999-00"), 0);
    (void)tran.rollback();
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportSaveWindow, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
