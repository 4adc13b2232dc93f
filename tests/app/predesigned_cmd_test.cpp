// tavo predesigned from the command line, on every backend: a demo census whose school and village
// data are compiled gives a pre-designed report as CSV and as PDF; a report without its year, a
// year the census lacks and a year changed since its compilation are refused. After the documented
// set-up and compiles every code the options window offers shows rows.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/transaction.h"
#include "predesigned/catalogue.h"
#include "tests/support/report_levels.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

class PredesignedCommand : public ::testing::TestWithParam<test::Backend> {};

TEST_P(PredesignedCommand, SavesAReportOfTheCompiledYearAndRefusesWhatItCannotShow) {
    test::TestDb dbx(GetParam());
    const std::string db = dbx.connectString();
    ASSERT_EQ(test::runTavo({"demo-db", db, "--schools", "60", "--force"}).code, 0);
    for (const char* family : {"school", "village"}) {
        const test::TavoResult r = test::runTavo({"compile", "--db", db, "--year", "2012-13", "--family", family, "--yes"});
        ASSERT_EQ(r.code, 0) << family << ": " << r.output;
    }
    test::TempDir dir;
    const std::string csv = dir.file("mgt.csv"), pdf = dir.file("mgt.pdf");
    // schools by management and category at the state level
    const std::vector<std::string> report = {"predesigned", "--db", db, "--code", "12", "--level", "1", "--year", "2012-13"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = report;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    test::TavoResult r = test::runTavo(with({"--save", csv}));
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string text = test::readFile(csv);
    EXPECT_NE(text.find("Department of Education"), std::string::npos) << text;
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 3) << text;
    r = test::runTavo(with({"--save", pdf}));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(test::pdfText(pdf).find("State : DEMO PRADESH"), std::string::npos) << test::pdfText(pdf);
    // The school stage (iicat) by its name, --stage, and by its older name, --cat: the selected
    // indicators of the primary stage, not those of every stage.
    std::vector<std::string> indicators;
    for (const std::vector<std::string>& stage :
         {std::vector<std::string>{"--stage", "1"}, {"--cat", "1"}, {"--stage", "4"}}) {
        const std::string file = dir.file("stage" + std::to_string(indicators.size()) + ".csv");
        std::vector<std::string> a = {"predesigned", "--db", db, "--code", "3", "--year", "2012-13", "--save", file};
        a.insert(a.end(), stage.begin(), stage.end());
        r = test::runTavo(a);
        ASSERT_EQ(r.code, 0) << stage.front() << r.output;
        indicators.push_back(test::readFile(file));
    }
    EXPECT_EQ(indicators[0], indicators[1]);
    EXPECT_NE(indicators[0], indicators[2]);
    // The districts having data (code 5) and the legacy window's time series are shown without a
    // state written for them: no bare "State :" caption either.
    struct Page {
        std::vector<std::string> args;
        const char* holds;
    };
    const Page pages[] = {{{"predesigned", "--code", "5", "--year", "2012-13"}, "2301"},
                          {{"popup", "--code", "55", "--level", "1"}, "2012-13"}};
    for (const Page& p : pages) {
        SCOPED_TRACE(p.args.front());
        const std::string file = dir.file(p.args.front() + ".pdf");
        std::vector<std::string> a = p.args;
        a.insert(a.begin() + 1, {"--db", db});
        a.insert(a.end(), {"--save", file});
        r = test::runTavo(a);
        ASSERT_EQ(r.code, 0) << r.output;
        const std::string page = test::pdfText(file);
        EXPECT_NE(page.find(p.holds), std::string::npos) << page;
        EXPECT_EQ(page.find("State"), std::string::npos) << page;
    }

    struct Refusal {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // What the options window cannot ask is refused, naming the option (and what it may be).
    const std::string folder = dir.file("batch");
    const std::vector<std::string> year = {"--year", "2012-13"};
    auto run = [&](std::vector<std::string> a, std::vector<std::string> more) {
        a.insert(a.begin() + 1, {"--db", db});
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const std::vector<std::string> save = {"--save", csv}, into = {"--folder", folder};
    const Refusal refusals[] = {
        {{"predesigned", "--db", db, "--code", "12", "--save", csv}, 2, "this report takes a year"},
        {{"predesigned", "--db", db, "--code", "12", "--year", "1999-00", "--save", csv}, 1, "1999-00"},
        {run({"predesigned", "--code", "12", "--level", "3", "--block", "230101", "--year", "2012-13"}, save), 2,
         "--level 3: report 12 is offered at the level 1 (state) or 2 (district) only"},
        {run({"predesigned", "--code", "1", "--level", "1", "--year", "2012-13"}, save), 2,
         "--level 1: report 1 is offered at the level 2 (district) or 3 (block) only"},
        {run({"predesigned", "--code", "nan", "--year", "2012-13"}, save), 2, "--code"},
        {run({"predesigned", "--code", "1.5", "--year", "2012-13"}, save), 2, "--code"},
        {run({"predesigned", "--code", "12", "--level", "1", "--district", "2301", "--year", "2012-13"}, save), 2,
         "--district: a state-level report"},
        {run({"predesigned", "--code", "37", "--level", "2", "--block", "230101", "--year", "2012-13"}, save), 2,
         "--block: only a block-level report"},
        {run({"predesigned", "--code", "12", "--level", "1", "--phase", "7", "--year", "2012-13"}, save), 2,
         "--phase 7: the census has no such phase group (its groups: "},
        {run({"batch", "--code", "12", "--level", "3", "--year", "2012-13"}, into), 2,
         "--level 3: report 12 is offered at the level 1 (state) or 2 (district) only"},
        {run({"batch", "--code", "45", "--level", "1", "--year", "2012-13"}, into), 2, "--level 1: report 45"},
        {run({"batch", "--code", "13", "--phase", "7", "--year", "2012-13"}, into), 2, "--phase 7"},
        {run({"batch", "--code", "1.5", "--year", "2012-13"}, into), 2, "--code"},
        {run({"popup", "--code", "55", "--print-all"}, into), 1,
         "--print-all: report 55 is not printed over blocks, schools or passes"},
    };
    for (const Refusal& f : refusals) {
        SCOPED_TRACE(f.says);
        r = test::runTavo(f.args);
        EXPECT_EQ(r.code, f.code) << r.output;
        EXPECT_NE(r.output.find(f.says), std::string::npos) << r.output;
    }
    // A report window without rows says so and closes itself: its screenshot takes no picture of
    // the window gone, and exits 1 with the message.
    for (const std::vector<std::string>& shot : std::vector<std::vector<std::string>>{
             {"w_report", "--number", "80"}, {"w_popup", "--number", "10"}, {"w_preview", "--number", "80"}}) {
        SCOPED_TRACE(shot.front());
        const std::string png = dir.file(shot.front() + ".png");
        std::vector<std::string> a = {"--screenshot", shot.front(), png, "--db", db};
        a.insert(a.end(), shot.begin() + 1, shot.end());
        r = test::runTavo(a);
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find("closed itself; no picture was taken"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("No Rows Retrieved"), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(png));
    }
    // A "Save all" of an option the report is not split by saves one report, and says so.
    r = test::runTavo(run({"batch", "--code", "1", "--level", "2", "--year", "2012-13", "--all-mgt"}, into));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("--all-mgt: report 1 is not split by this option"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Saved 1, empty 0, failed 0."), std::string::npos) << r.output;

    // A record entered again after the compilation (its mark back at 0) refuses its family's
    // reports of the year, and only those: a changed school leaves the village reports alone.
    struct Change {
        const char* mark;   // the statement that marks one record changed
        const char* code;   // a report of the family it refuses
        const char* other;  // a report of the other family, still shown
    };
    const Change changes[] = {
        {"UPDATE KARVO_KeyVar SET Checkbit = 0 WHERE SchCd = (SELECT MIN(SchCd) FROM KARVO_KeyVar)", "12", "83"},
        {"UPDATE KARVO_VilMaster SET CheckBit = 0 WHERE VilCd = (SELECT MIN(VilCd) FROM KARVO_VilMaster)", "83", ""},
    };
    db::Transaction t;
    dbx.connect(t);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.mark);
        ASSERT_EQ(t.execute(std::string(c.mark) + " AND Ac_Year = '2012-13'"), 0) << t.SQLErrText;
        ASSERT_EQ(t.commit(), 0);
        auto show = [&](const char* code) {
            return test::runTavo(
                {"predesigned", "--db", db, "--code", code, "--level", "2", "--year", "2012-13", "--save", csv});
        };
        r = show(c.code);
        EXPECT_EQ(r.code, 1) << r.output;
        // Its two sentences on two lines: no bare carriage return for a terminal to overwrite.
        EXPECT_NE(r.output.find("Data has been modified for the year 2012-13 after the last compilation.\nData must"),
                  std::string::npos)
            << r.output;
        if (*c.other) {
            r = show(c.other);
            EXPECT_EQ(r.code, 0) << r.output;
        }
    }
}

// The road the docs give: the demo census, the set-up, the whole analytical compilation, then the
// school and the village runs. Every code of the options window is then shown, each at one of the
// levels its mask offers (in turn, so that every level is met): none is refused as changed since
// its compilation and none finds no rows.
TEST_P(PredesignedCommand, EveryOfferedCodeShowsRowsAfterTheDocumentedCompiles) {
    test::TestDb dbx(GetParam());
    const std::string db = dbx.connectString();
    ASSERT_EQ(test::runTavo({"demo-db", db, "--schools", "60", "--force"}).code, 0);
    ASSERT_EQ(test::runTavo({"setup", "--db", db}).code, 0);
    test::TempDir dir;
    const std::vector<std::vector<std::string>> compiles = {
        {"--all"}, {"--family", "school"}, {"--family", "village"}};
    for (const auto& family : compiles) {
        std::vector<std::string> a = {"compile", "--db", db, "--year", "2012-13", "--yes", "--quiet"};
        a.insert(a.end(), family.begin(), family.end());
        const test::TavoResult r = test::runTavo(a);
        ASSERT_EQ(r.code, 0) << family.back() << ": " << r.output;
        if (family.front() != "--all") continue;
        // Before the school run the pre-designed tables are there, empty: no rows, no SQL error.
        const test::TavoResult early =
            test::runTavo({"predesigned", "--db", db, "--code", "12", "--level", "1", "--year", "2012-13", "--save",
                           dir.file("early.csv")});
        EXPECT_EQ(early.code, 1) << early.output;
        EXPECT_NE(early.output.find("No Rows Retrieved"), std::string::npos) << early.output;
        for (const char* sqlError : {"no such table", "does not exist"})
            EXPECT_EQ(early.output.find(sqlError), std::string::npos) << early.output;
    }
    size_t turn = 0;
    for (const predesigned::Report& rep : predesigned::reports()) {
        const std::vector<int> levels = test::levelsOf(rep);
        ASSERT_FALSE(levels.empty()) << rep.code;
        const std::string level = std::to_string(levels[turn++ % levels.size()]);
        SCOPED_TRACE("code " + std::to_string(rep.code) + " level " + level);
        std::vector<std::string> a = {"predesigned", "--db", db, "--code", std::to_string(rep.code), "--level", level,
                                      "--save", dir.file("report.csv")};
        if (std::to_string(rep.mask)[1] == '1') a.insert(a.end(), {"--year", "2012-13"});
        const test::TavoResult r = test::runTavo(a);
        EXPECT_EQ(r.output.find("after the last compilation"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("No Rows Retrieved"), std::string::npos) << r.output;
        EXPECT_EQ(r.code, 0) << r.output;
    }
}

// The report commands' roads from the command line, each with what its message must say: the
// pre-designed codes listed and an unknown one refused; the legacy report's year and block checked
// as the batch checks them; the batch's format checked (extension names, nearest names, formats
// nothing writes) before any report is read; the report window's Show SQL and Save to Excel
// written into the output folder; the secondary-system lists' launch said.
TEST_P(PredesignedCommand, EachRoadSaysWhatItDidOrWhatToDo) {
    test::TestDb dbx(GetParam());
    const std::string db = dbx.connectString();
    ASSERT_EQ(test::runTavo({"demo-db", db, "--schools", "60", "--force"}).code, 0);
    for (const std::vector<std::string>& run :
         {std::vector<std::string>{"--family", "school"}, std::vector<std::string>{"--all", "--tick", "school"}}) {
        std::vector<std::string> a = {"compile", "--db", db, "--year", "2012-13", "--yes"};
        a.insert(a.end(), run.begin(), run.end());
        const test::TavoResult r = test::runTavo(a);
        ASSERT_EQ(r.code, 0) << r.output;
    }
    test::TempDir dir;
    const std::string out = dir.file("out");
    struct Case {
        std::vector<std::string> args;  // after "--db DB" where the command takes it
        int code;
        std::vector<std::string> says;
    };
    const std::vector<std::string> batch = {"batch",  "--code",  "13",       "--level",    "1",
                                            "--year", "2012-13", "--folder", dir.file("b")};
    auto plus = [](std::vector<std::string> a, std::vector<std::string> more) {
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const Case cases[] = {
        {{"predesigned", "--code", "999", "--year", "2012-13", "--save", dir.file("x.csv")},
         2,
         {"there is no pre-designed report 999", "tavo predesigned --list"}},
        {{"predesigned", "--code", "12", "--level", "1", "--year", "2012-13", "--save", dir.file("x.xls")},
         0,
         {"x.xls is written as an Excel 2007+ workbook (.xlsx), which a .xls name does not say"}},
        {{"popup", "--code", "7", "--save", dir.file("x.csv")}, 2, {"this report takes a year: give --year"}},
        {{"popup", "--code", "2", "--year", "2012-13", "--district", "2301", "--block", "239901", "--save",
          dir.file("x.csv")},
         2,
         {"the block 239901 is not a block of the district 2301"}},
        {plus(batch, {"--format", "WKS"}), 2, {"\"WKS\" is not written by this program", "\"xlsx\""}},
        {plus(batch, {"--format", "xlsxx"}),
         2,
         {"unknown format \"xlsxx\"; did you mean \"xlsx\"? The formats are: \"pdf\""}},
        {plus(batch, {"--format", "xlsx"}), 0, {"Saved 1, empty 0, failed 0."}},
        {{"anarep", "--cat", "2", "--code", "14", "--year", "2012-13", "--event", "ue_showsql", "--save",
          dir.file("x.csv")},
         0,
         {"written to " + out + "/", ".Sql"}},
        {{"anarep", "--cat", "2", "--code", "14", "--year", "2012-13", "--event", "ue_save2xl", "--save",
          dir.file("x.csv")},
         0,
         {"Report successfully saved as " + out + "/EnrReport_Id14_2012-13.XLS"}},
        {{"anarep", "--cat", "8", "--code", "3", "--year", "2012-13", "--save", dir.file("x.csv")},
         0,
         {"at level 3 type 5; the --level 0 and --type 1 given are replaced"}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> a = k.args;
        a.insert(a.begin() + 1, {"--db", db});
        SCOPED_TRACE(a.front() + " " + a[3] + " " + a.back());
        const test::TavoResult r = test::runTavo(a, "TAVO_OUTPUT_DIR='" + out + "'");
        EXPECT_EQ(r.code, k.code) << r.output;
        for (const std::string& words : k.says)
            EXPECT_NE(r.output.find(words), std::string::npos) << words << "\n" << r.output;
    }
    // The list needs no database: every code of the options dialog's list with its levels and title.
    const test::TavoResult list = test::runTavo({"predesigned", "--list"});
    EXPECT_EQ(list.code, 0) << list.output;
    for (const predesigned::Report& r : predesigned::reports())
        EXPECT_NE(list.output.find(r.title), std::string::npos) << r.title;
    EXPECT_NE(list.output.find("  12  levels 1,2     Schools by management"), std::string::npos) << list.output;
}

INSTANTIATE_TEST_SUITE_P(Backends, PredesignedCommand, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
