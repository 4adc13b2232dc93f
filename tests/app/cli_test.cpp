// The command line as a new user meets it: --help and --version on every command, the wrong
// value named with exit 2, a year or district the database does not hold named with exit 1, a
// call that does not fit its function refused before it runs, the layouts listed, the desktop
// program without a display, and the progress line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/progress.h"
#include "app/wildcard.h"
#include "census/tables.h"
#include "platform/db/schema.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;
using test::runTavo;

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CommandLine, HelpAndVersionOnEveryCommand) {
    for (const char* cmd : {"setup", "demo-db", "compile", "call", "layouts", "report"}) {
        const test::TavoResult help = runTavo({cmd, "--help"});
        EXPECT_EQ(help.code, 0) << cmd << help.output;
        EXPECT_TRUE(has(help.output, std::string("Usage: tavo ") + cmd)) << help.output;
        const test::TavoResult version = runTavo({cmd, "--version"});
        EXPECT_EQ(version.code, 0) << cmd;
        EXPECT_EQ(version.output, "tavo " TAVO_VERSION "\n") << cmd;
    }
    EXPECT_FALSE(std::filesystem::exists("--help"));  // demo-db --help writes no database
    // The program's help lists the commands, each with its line; a command's help has its options.
    const test::TavoResult all = runTavo({"--help"});
    EXPECT_EQ(all.code, 0);
    for (const char* cmd : {"setup", "demo-db", "compile", "report", "anarep", "layouts", "status", "open"})
        EXPECT_TRUE(has(all.output, std::string("  ") + cmd + " ")) << cmd << " in\n" << all.output;
    EXPECT_TRUE(has(all.output, "tavo COMMAND --help")) << all.output;
    EXPECT_FALSE(has(all.output, "--schools")) << all.output;
    EXPECT_LT(std::count(all.output.begin(), all.output.end(), '\n'), 40) << all.output;
    EXPECT_TRUE(has(runTavo({"demo-db", "--help"}).output, "--schools"));
    EXPECT_EQ(runTavo({"--version"}).output, "tavo " TAVO_VERSION "\n");
}

// Every command's help ends with an example of itself; those with levels say how they number them.
TEST(CommandLine, EveryHelpEndsWithAnExampleAndStatesItsLevels) {
    const std::pair<const char*, const char*> cases[] = {{"setup", ""},
                                                         {"demo-db", ""},
                                                         {"compile", ""},
                                                         {"call", ""},
                                                         {"layouts", ""},
                                                         {"catalogue", ""},
                                                         {"status", ""},
                                                         {"report", ""},
                                                         {"open", ""},
                                                         {"anarep", "numbered from 0, the state"},
                                                         {"predesigned", "1 the state, 2 a district, 3 a block"},
                                                         {"batch", "1 the state, 2 a district, 3 a block"},
                                                         {"popup", "1 a district, 2 a block"}};
    for (const auto& [cmd, levels] : cases) {
        const test::TavoResult help = runTavo({cmd, "--help"});
        EXPECT_EQ(help.code, 0) << cmd;
        const size_t example = help.output.rfind("\nExample:\n  tavo " + std::string(cmd) + " ");
        EXPECT_NE(example, std::string::npos) << cmd << "\n" << help.output;
        EXPECT_TRUE(has(help.output.substr(example == std::string::npos ? 0 : example), levels)) << cmd << help.output;
    }
}
// The pre-designed commands' help names the school stage --stage and says that --cat is its older
// name; anarep's --cat stays the report category.
TEST(CommandLine, TheSchoolStageIsNamedApartFromTheReportCategory) {
    for (const char* cmd : {"predesigned", "batch"}) {
        const std::string help = runTavo({cmd, "--help"}).output;
        EXPECT_TRUE(has(help, "--stage,--cat N") && has(help, "School stage (iicat)") &&
                    has(help, "--cat is its older name"))
            << cmd << help;
    }
    EXPECT_TRUE(has(runTavo({"batch", "--help"}).output, "--all-stage,--all-cat "));
    const std::string anarep = runTavo({"anarep", "--help"}).output;
    EXPECT_TRUE(has(anarep, "--cat N REQUIRED            Report category (iirep_cat)")) << anarep;
    EXPECT_FALSE(has(anarep, "--stage")) << anarep;
}

TEST(CommandLine, UsageErrorsNameTheWrongValue) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"compile", "--db", "x.db", "--year", "2012-13", "--all", "--family", "annual"}, "--family: annual not in"},
        {{"compile", "--db", "x.db", "--year", "2012-13", "--all", "--tick", "school,toilets"}, "toilets not in"},
        {{"compile", "--db", "x.db", "--year", "13-14", "--all"}, "the year '13-14' does not read like 2012-13"},
        {{"demo-db", "x.db", "--schools", "1e3"}, "--schools: '1e3' is not a whole number from 1 to 2000000"},
        {{"demo-db", "x.db", "--schools", "0x10"}, "'0x10' is not a whole number"},
        {{"demo-db", "x.db", "--colour"}, "--colour"},
        {{"setup"}, "--db is required"},
        // a level without its place would report every school of the state
        {{"anarep", "--db", "x.db", "--cat", "2", "--code", "21", "--year", "2012-13", "--level", "3", "--save",
          "x.csv"},
         "--level 3 needs --cluster"},
        {{"anarep", "--db", "x.db", "--cat", "2", "--code", "22", "--year", "2012-13", "--level", "1", "--save",
          "x.csv"},
         "--level 1 needs --district"},
        {{"frobnicate"}, "frobnicate"},
        // The school stage of the pre-designed commands is --stage, --cat its older name; anarep's
        // --cat is the report category and takes no --stage.
        {{"predesigned", "--db", "x.db", "--code", "3", "--year", "2012-13", "--stage", "9", "--save", "x.csv"},
         "--stage: '9' is not a whole number from 1 to 4"},
        {{"batch", "--db", "x.db", "--code", "3", "--year", "2012-13", "--cat", "5", "--folder", "x"},
         "--stage: '5' is not a whole number from 1 to 4"},
        {{"anarep", "--db", "x.db", "--cat", "10", "--code", "14", "--year", "2012-13", "--save", "x.csv"},
         "--cat: '10' is not a whole number from 0 to 9"},
        {{"anarep", "--db", "x.db", "--cat", "2", "--stage", "1", "--code", "14", "--year", "2012-13", "--save",
          "x.csv"},
         "unknown option --stage"},
    };
    for (const Case& c : cases) {
        const test::TavoResult r = runTavo(c.args);
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_TRUE(has(r.output, c.says)) << c.says << " in\n" << r.output;
        // Every usage error closes with the help line of its own command, whichever part found it.
        const std::string command = c.args.front() == "frobnicate" ? "tavo" : "tavo " + c.args.front();
        EXPECT_TRUE(has(r.output, "\nRun '" + command + " --help' for more information.\n")) << r.output;
        EXPECT_FALSE(has(r.output, "Run with --help")) << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists("x.db"));
}

// A name that does not exist, a value that does not fit and a question left to its default No:
// each says what is wrong in the program's own words. Exit 2 begins with "tavo", names the
// command and, for a name, the nearest ones; no parser position ("name:0:0:") shows.
TEST(CommandLine, EachRefusalSaysWhatIsWrong) {
    test::TempDir dir;
    const std::string db = dir.file("census.db"), pdf = dir.file("x.pdf");
    ASSERT_EQ(runTavo({"demo-db", db, "--schools", "20"}).code, 0);
    const std::vector<std::string> anarep = {"anarep", "--db", db, "--cat", "2", "--year", "2012-13", "--save", pdf};
    auto with = [](std::vector<std::string> a, std::vector<std::string> more) {
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    struct Case {
        std::vector<std::string> args;
        int code;
        std::vector<std::string> says;
        std::string env = {};
        std::vector<std::string> saysNot = {};
    };
    const Case cases[] = {
        {{"reprot", "dw_rep_enrbycaste_dst"}, 2, {"tavo: unknown command \"reprot\"; did you mean \"report\"?"}},
        {{"status", "--db", db, "--yaer", "2012-13"},
         2,
         {"tavo status: unknown option --yaer; did you mean \"--year\"?"}},
        {{"status", "--db", db, "2012-13"}, 2, {"tavo status: unexpected argument \"2012-13\""}},
        // The desktop program's --db is not a suggestion for a command without it.
        {{"catalogue", "--db", db}, 2, {"tavo catalogue: unknown option --db: tavo catalogue has no such option"}},
        {with(anarep, {"--code", "14", "--level", "1"}),
         2,
         {"--level 1 needs --district\nRun 'tavo anarep --help' for more information."}},
        {{"report", "dw_rep_enrbyclass_dst", "--db", db, "--save", "-", "--format", "xlxs"},
         2,
         {"unknown format \"xlxs\"; did you mean \"xls\"?", "\"xlsx\"", "\"pdf\""}},
        {{"setup"}, 2, {"tavo setup: --db is required", "Run 'tavo setup --help'"}},
        {{"status", "--db", dir.path()},
         1,
         {"tavo: cannot connect to the database: ", " is a folder, not a census file"}},
        {{"compile", "--db", "sqlite:" + dir.path(), "--year", "2012-13", "--all", "--yes"},
         1,
         {" is a folder, not a census file"}},
        {{"report", "dw_rep_enrbycast_dst", "--db", db, "--save", pdf},
         2,
         {"tavo report: no report layout named dw_rep_enrbycast_dst; did you mean", "\"dw_rep_enrbycaste_dst\""}},
        {{"call", "f_sch_withctoilt", "2012-13", "--db", db, "--district", "2301"},
         2,
         {"tavo call: no global function named f_sch_withctoilt; did you mean \"f_sch_withctoilet\"?"}},
        {with(anarep, {"--code", "999"}),
         2,
         {"tavo anarep: category 2 has no report code 999 (tavo catalogue lists the reports)"}},
        {with(anarep, {"--code", "1.5"}), 2, {"tavo anarep: --code: '1.5' is not a whole number"}},
        {with(anarep, {"--code", "3", "--level", "1"}), 2, {"tavo anarep: --level 1 needs --district"}},
        // A chart asked of a report shown as a table: the table is saved, and the notice says so.
        {{"anarep", "--db", db, "--cat", "2", "--year", "2012-13", "--save", dir.file("table.pdf"), "--code", "3",
          "--type", "3", "--yes"},
         0,
         {"tavo anarep: category 2 code 3 has no chart (--type 3); its table is saved", "rendered to"}},
        {with(anarep, {"--code", "12"}),
         1,
         {"-> No (the default)", "tavo anarep: answered No (the default); give --yes to retrieve it"},
         {},
         {"No Rows Retrieved"}},
        {{"status", "--db", db},
         2,
         {"tavo: TAVO_PROGRESS_INTERVAL=abc is not a number of seconds"},
         "TAVO_PROGRESS_INTERVAL=abc"},
        // A run over the whole year counts no districts: its progress line says where it is, and
        // its last one stands just above the closing message.
        {{"compile", "--db", db, "--year", "2012-13", "--family", "school", "--yes"},
         0,
         {"Compiling 2012-13: the school run, last logged: Time Series State level aggregates, 0:",
          " so far\n[R e p o r t s - School reports compilation] Compilation for year '2012-13' over in"},
         "TAVO_PROGRESS_INTERVAL=0",
         {" districts, ", "Compiling 2012-13: 0"}},
        {{"compile", "--db", db, "--year", "2012-13", "--family", "brc", "--yes"},
         0,
         {"Compiling 2012-13: the brc run, last logged: f_b_repeaters, 0:", "Compiling 2012-13: the brc run ended, 0:",
          " so far\n[Report Cards] Compilation of Report Cards 2012-13 is Completed"},
         "TAVO_PROGRESS_INTERVAL=0",
         {" districts, ", "Compiling 2012-13: 0"}},
    };
    for (const Case& c : cases) {
        const test::TavoResult r = runTavo(c.args, c.env.empty() ? "" : "env " + c.env);
        EXPECT_EQ(r.code, c.code) << r.output;
        for (const std::string& part : c.says) EXPECT_TRUE(has(r.output, part)) << part << " in\n" << r.output;
        for (const std::string& part : c.saysNot) EXPECT_FALSE(has(r.output, part)) << part << " in\n" << r.output;
        if (c.code == 2) {
            EXPECT_EQ(r.output.rfind("tavo", 0), 0u) << r.output;
            EXPECT_FALSE(has(r.output, "No Rows Retrieved")) << r.output;
        }
        EXPECT_FALSE(has(r.output, ":0:0:")) << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // A report that has a chart says nothing of the kind.
    const test::TavoResult chart = runTavo({"anarep", "--db", db, "--cat", "3", "--year", "2012-13", "--save",
                                            dir.file("chart.pdf"), "--code", "1", "--type", "3", "--yes"});
    EXPECT_EQ(chart.code, 0) << chart.output;
    EXPECT_TRUE(has(chart.output, "Dw_Rep_TchBySchCat_Dst_Grp rendered to")) << chart.output;
    EXPECT_FALSE(has(chart.output, "has no chart")) << chart.output;
    // A demo census asked for again is left as it is, which is said on standard error only.
    const test::TavoResult again = runTavo({"demo-db", db}, {}, dir.file("errors.txt"));
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.output, "");
    EXPECT_TRUE(has(test::readFile(dir.file("errors.txt")), "exists already"))
        << test::readFile(dir.file("errors.txt"));
}

// A census of one district ("2301") and one school: its year and status as SQL values.
class CommandLineOnCensus : public ::testing::TestWithParam<test::Backend> {
protected:
    void seed(test::TestDb& dbx, const std::string& school) {
        db::Transaction t;
        dbx.connect(t);
        ASSERT_EQ(census::createCensusTables(t), 0) << t.SQLErrText;
        for (const std::string& sql : {
                 std::string("INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) "
                             "VALUES ('2301', 'NORTH', 'Lakeland', '2000-01', 5, 8)"),
                 "INSERT INTO KARVO_Master (SchCd, Ac_Year, SchStatus) VALUES ('23010100101', " + school + ")",
             })
            ASSERT_EQ(t.executeImmediate(sql), 0) << sql << ": " << t.SQLErrText;
        ASSERT_EQ(t.commit(), 0);
    }
};

TEST_P(CommandLineOnCensus, CallsAreCheckedBeforeTheyRun) {
    test::TestDb dbx(GetParam());
    seed(dbx, "'2012-13', NULL");
    if (HasFatalFailure()) return;
    const std::string db = dbx.connectString();
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"f_sch_withctoilet", "--district", "2301"}, 2, "f_sch_withctoilet takes 1 argument(s), 0 given"},
        {{"f_sch_withctoilet", "2012-13"}, 2, "f_sch_withctoilet works on one district: give --district CODE"},
        {{"f_sch_withctoilet", "2012", "--district", "2301"}, 2, "the year '2012' does not read like 2012-13"},
        {{"f_sch_withctoilet", "2012-13", "2301", "--district", "2301"}, 2, "takes 1 argument(s), 2 given"},
        {{"f_sch_withctoilet", "1999-00", "--district", "2301"}, 1, "the year 1999-00 is not in the database"},
        {{"f_sch_withctoilet", "2012-13", "--district", "9999"}, 1, "the district 9999 is not in the database"},
        {{"f_insert_population_all", "2012-13", "two"}, 2, "argument 2 of f_insert_population_all is a whole number"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"call"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--db", db});
        const test::TavoResult r = runTavo(args);
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_TRUE(has(r.output, c.says)) << c.says << " in\n" << r.output;
        EXPECT_FALSE(has(r.output, "Closing Function")) << r.output;  // the builder did not start
    }
    // The same call, fitting, runs.
    const test::TavoResult ok = runTavo({"call", "f_sch_withctoilet", "2012-13", "--district", "2301", "--db", db});
    EXPECT_EQ(ok.code, 0) << ok.output;
    EXPECT_TRUE(has(ok.output, "Closing Function")) << ok.output;  // no block of this census to count
}

// A purge asks before it deletes; answered No (without --yes) it deletes nothing and
// says so, and the command fails: the work asked for was not done.
TEST_P(CommandLineOnCensus, APurgeAnsweredNoSaysItDeletedNothing) {
    test::TestDb dbx(GetParam());
    seed(dbx, "'2011-12', 1");
    if (HasFatalFailure()) return;
    const std::string db = dbx.connectString();
    const test::TavoResult no =
        runTavo({"call", "f_sch_byclosedstatus_2k6", "2011-12", "--district", "2301", "--db", db});
    EXPECT_EQ(no.code, 1) << no.output;
    EXPECT_TRUE(has(no.output, "[Delete Census Rows]")) << no.output;
    EXPECT_TRUE(has(no.output, "tavo: f_sch_byclosedstatus_2k6 deleted nothing: its question was answered No"))
        << no.output;
}

INSTANTIATE_TEST_SUITE_P(Backends, CommandLineOnCensus, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

TEST(CommandLine, LayoutsAreListedWithTheirArguments) {
    const test::TavoResult r = runTavo({"layouts", "enrbycaste"});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(has(r.output, "dw_rep_enrbycaste_dst  (tabular)  TYear text, TCat number, TMgt number, TRur number"))
        << r.output;
    const test::TavoResult none = runTavo({"layouts", "no_such_layout*"});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(has(none.output, "no layout name matches no_such_layout*")) << none.output;
}

TEST(CommandLine, DesktopProgramWithoutADisplayNamesTheCommands) {
    const test::TavoResult r = runTavo({}, "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_TRUE(has(r.output, "the desktop program needs a display")) << r.output;
    // Each command with its summary, the summaries in one column, and where the options are.
    for (const char* line :
         {"\n  tavo setup        Create the missing result tables",
          "\n  tavo demo-db      Create a demo census database", "\n  tavo predesigned  Show a pre-designed report",
          "\n  tavo open         Open a saved report"})
        EXPECT_TRUE(has(r.output, line)) << line << " in\n" << r.output;
    EXPECT_TRUE(has(r.output, "\nRun 'tavo COMMAND --help' for a command's options.\n")) << r.output;
}

// A picture of a window is never written over the open database, as no save is.
TEST(CommandLine, AScreenshotIsNotWrittenOverTheDatabase) {
    test::TempDir dir;
    const std::string db = dir.file("census.db");
    ASSERT_EQ(runTavo({"demo-db", db, "--schools", "20"}).code, 0);
    const auto size = std::filesystem::file_size(db);
    std::filesystem::create_symlink(db, dir.file("link.png"));
    for (const std::string& file : {db, dir.file("link.png")}) {
        const test::TavoResult r = runTavo({"--screenshot", "w_about", file, "--db", db});
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_TRUE(has(r.output, "cannot save over the open database file")) << r.output;
    }
    EXPECT_EQ(std::filesystem::file_size(db), size);
    const test::TavoResult ok = runTavo({"--screenshot", "w_about", dir.file("about.png"), "--db", db});
    EXPECT_EQ(ok.code, 0) << ok.output;
    EXPECT_TRUE(std::filesystem::exists(dir.file("about.png")));
}

// The builders' progress window opens by name, as the builders open it: its picture is drawn.
TEST(CommandLine, TheProgressWindowIsKnownByName) {
    test::TempDir dir;
    const std::string db = dir.file("census.db");
    ASSERT_EQ(runTavo({"demo-db", db, "--schools", "20"}).code, 0);
    const std::string png = dir.file("w_process_ar.png");
    const test::TavoResult r = runTavo({"--screenshot", "w_process_ar", png, "--db", db});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(has(r.output, "not known")) << r.output;
    EXPECT_TRUE(std::filesystem::exists(png));
}

// A wildcard over the whole name, without regard to case; a run of stars over a long name that
// does not match answers at once (the pieces are found left to right, no backtracking).
TEST(Wildcard, MatchesTheWholeNameWithoutBacktracking) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"dw_rep_*_dst", "DW_REP_ENRBYCASTE_DST", true},
        {"dw_rep_*_dst", "dw_rep_enrbycaste_blk", false},
        {"*caste*", "dw_rep_enrbycaste_dst", true},
        {"d?_rep*", "dw_rep", true},
        {"d?_rep*", "d_rep", false},
        {"*", "", true},
        {"*a", "ba", true},
        {"a*", "b", false},
        {"*ab*ab", "abab", true},
        {"*ab*ab", "aba", false},
        {"a*b*c", "abbbc", true},
        {"a*c*c", "acbc", true},
        {"abc", "abc", true},
        {"abc", "abcd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(app::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    const std::string longName(100000, 'a');
    EXPECT_FALSE(app::wildcardMatch(std::string(50, '*') + "*b", longName));
    EXPECT_TRUE(app::wildcardMatch("*******a", longName));
}

TEST(Progress, LineCountsAndTimeLeft) {
    using app::Progress;
    EXPECT_EQ(Progress::text("Writing", "schools", 250, 1000, 10.0, 0),
              "Writing: 250/1000 schools (25%), 0:30 left, 0:10 so far");
    EXPECT_EQ(Progress::text("Writing", "pages", 5, 10, 65.0, 10),
              "Writing: [#####     ] 5/10 pages (50%), 1:05 left, 1:05 so far");
    // Nothing done yet, or no total: no time left is guessed.
    EXPECT_EQ(Progress::text("Writing", "", 0, 10, 3.0, 0), "Writing: 0/10 (0%), 0:03 so far");
    EXPECT_EQ(Progress::text("Compiling", "blocks", 7, 0, 3.0, 10), "Compiling: 7 blocks, 0:03 so far");
    // Work that counts nothing says what it is doing, not a count of none.
    EXPECT_EQ(Progress::text("Compiling 2012-13", "", 0, 0, 5.0, 10, "F_Sch  230101 - Block - 1/3"),
              "Compiling 2012-13: F_Sch  230101 - Block - 1/3, 0:05 so far");
    EXPECT_EQ(Progress::text("Writing", "", 10, 10, 3700.0, 0), "Writing: 10/10 (100%), 1:01:40 so far");
}

}  // namespace
