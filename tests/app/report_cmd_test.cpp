// tavo report from the command line: a layout rendered to PDF (its pages checked with pdftotext),
// other extensions saved as before, and the options checked, on every backend.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>

#include "census/tables.h"
#include "platform/db/schema.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

using test::commandOutput;
using test::pdfText;

class ReportCommand : public ::testing::TestWithParam<test::Backend> {};

// The tables of the caste report, with two districts.
void fillCasteCensus(const test::TestDb& dbx) {
    {
        db::Transaction t;
        dbx.connect(t);
        for (const char* name : {"KARVO_District", "KARVO_SchCat", "KARVO_SchMgt", "KARVO_KeyVar", "KARVO_Enrolment",
                                 "KARVO_Enrolment912", "KARVO_Master"}) {
            db::TableDef def = *census::table(name);
            def.keyName.clear();
            ASSERT_EQ(db::createTableIfMissing(t, def), 0) << name << ": " << t.SQLErrText;
        }
        for (const char* sql : {
                 "INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2301', "
                 "'NORTH', 'Lakeland', '2000-01', 5, 8)",
                 "INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2302', "
                 "'SOUTH', 'Lakeland', '2000-01', 5, 8)",
                 "INSERT INTO KARVO_SchCat (SchCat_Id, SchCat_Desc) VALUES (0, 'All Categories')",
                 "INSERT INTO KARVO_SchMgt (SchMgt_Id, SchMgt_Desc) VALUES (0, 'All Managements')",
                 "INSERT INTO KARVO_Master (SchCd, Ac_Year) VALUES ('23010100101', '2012-13')",
                 // the census of the year in the older form (a year it lacks is refused)
                 "INSERT INTO KARVO_Enrolment (SchCd, Ac_Year) VALUES ('23010100101', '2012-13')",
             })
            ASSERT_EQ(t.executeImmediate(sql), 0) << sql << ": " << t.SQLErrText;
        ASSERT_EQ(t.commit(), 0);
    }
}

TEST_P(ReportCommand, RendersALayoutToPdf) {
    test::TestDb dbx(GetParam());
    fillCasteCensus(dbx);
    if (HasFatalFailure()) return;
    test::TempDir dir;
    const std::string pdf = dir.file("caste.pdf"), csv = dir.file("caste.csv");
    const std::vector<std::string> report = {"report", "dw_rep_enrbycaste_dst",
                                             "--db",   dbx.connectString(),
                                             "--arg",  "2012-13",
                                             "--arg",  "null",
                                             "--arg",  "null",
                                             "--arg",  "null"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = report;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const test::TavoResult r = test::runTavo(with({"--save", pdf}));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("2 row(s) of dw_rep_enrbycaste_dst rendered to " + pdf + " (1 page(s))"), std::string::npos)
        << r.output;
    const std::string raw = pdfText(pdf, "-raw"), text = pdfText(pdf, "-layout");
    EXPECT_NE(raw.find("E n r o l m e n t b y C a s t e"), std::string::npos) << raw;
    for (const char* want : {"Lakeland", "NORTH", "SOUTH", "State Total", "All Managements", "Page 1 of 1", "2012-13"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;

    const test::TavoResult saved = test::runTavo(with({"--save", csv}));
    ASSERT_EQ(saved.code, 0) << saved.output;
    EXPECT_NE(saved.output.find("saved to " + csv), std::string::npos);
    EXPECT_TRUE(std::ifstream(csv).good());

    // A save that fails says so and exits 1; the file that stood there stays.
    std::ofstream(dir.file("old.csv")) << "old contents";
    std::filesystem::create_symlink("/dev/full", dir.file("full.pdf"));
    std::string dbFile;
    {
        db::Transaction t;
        dbx.connect(t);
        dbFile = t.databaseFile();
    }
    struct Failure {
        std::vector<std::string> save;
        std::string says;
    } failures[] = {
        {{"--save", "/dev/full", "--format", "csv"}, "cannot write /dev/full"},
        {{"--save", dir.file("full.pdf")}, "cannot write " + dir.file("full.pdf")},
        {{"--save", dir.file("old.csv") + "/r.csv"}, "cannot write " + dir.file("old.csv") + "/r.csv"},
    };
    for (const auto& f : failures) {
        const test::TavoResult bad = test::runTavo(with(f.save));
        EXPECT_EQ(bad.code, 1) << bad.output;
        EXPECT_NE(bad.output.find("tavo: " + f.says), std::string::npos) << bad.output;
        EXPECT_EQ(bad.output.find("saved"), std::string::npos) << bad.output;
    }
    if (!dbFile.empty()) {  // a file database: never saved over
        for (const std::vector<std::string>& save :
             {std::vector<std::string>{"--save", dbFile, "--format", "csv"}, {"--save", dir.file("db.pdf")}}) {
            if (save[1] != dbFile) std::filesystem::create_symlink(dbFile, save[1]);
            const test::TavoResult bad = test::runTavo(with(save));
            EXPECT_EQ(bad.code, 1) << bad.output;
            EXPECT_NE(bad.output.find("cannot save over the open database file"), std::string::npos) << bad.output;
        }
        EXPECT_EQ(test::runTavo(with({"--save", csv})).code, 0);  // the database is whole
    }
    std::ifstream old(dir.file("old.csv"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old contents");

    for (const char* zoom : {"0", "abc", "5000"}) {
        const test::TavoResult bad = test::runTavo(with({"--save", pdf, "--zoom", zoom}));
        EXPECT_EQ(bad.code, 2) << zoom;
        EXPECT_NE(bad.output.find("--zoom: '" + std::string(zoom) + "' is not a whole number from 1 to 1000"),
                  std::string::npos)
            << bad.output;
    }
    // Zoomed in, the same rows take more pages.
    const test::TavoResult large = test::runTavo(with({"--save", pdf, "--zoom", "1000"}));
    ASSERT_EQ(large.code, 0) << large.output;
    EXPECT_NE(large.output.find("rendered to"), std::string::npos) << large.output;
    EXPECT_EQ(large.output.find("(1 page(s))"), std::string::npos) << large.output;

    // A year the census does not hold is named; so is an argument the layout does not take.
    std::vector<std::string> other = report;
    other[5] = "1999-00";
    other.insert(other.end(), {"--save", csv});
    const test::TavoResult year = test::runTavo(other);
    EXPECT_EQ(year.code, 1) << year.output;
    EXPECT_NE(year.output.find("the year 1999-00 is not in the database"), std::string::npos) << year.output;
    const test::TavoResult extra = test::runTavo(with({"--arg", "1", "--save", csv}));
    EXPECT_EQ(extra.code, 2) << extra.output;
    EXPECT_NE(extra.output.find("dw_rep_enrbycaste_dst takes 4 argument(s), 5 given"), std::string::npos)
        << extra.output;
}

// What the report cannot do right is refused: a missing argument by its name, a management or
// category code its code table lacks by its value, a report without rows; nothing is saved.
TEST_P(ReportCommand, RefusesWhatWouldGiveAWrongReport) {
    test::TestDb dbx(GetParam());
    fillCasteCensus(dbx);
    if (HasFatalFailure()) return;
    test::TempDir dir;
    const std::string csv = dir.file("out.csv");
    const std::string db = dbx.connectString();
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"dw_rep_enrbycaste_dst", "--arg", "2012-13"},
         2,
         "dw_rep_enrbycaste_dst takes 4 argument(s), 1 given: give --arg for TCat, TMgt, TRur (null for all)"},
        {{"dw_rep_enrbycaste_dst", "--arg", "2012-13", "--arg", "null", "--arg", "7", "--arg", "null"},
         1,
         "the management code 7 of TMgt is not in KARVO_SchMgt (its codes: 0)"},
        {{"dw_rep_enrbycaste_dst", "--arg", "2012-13", "--arg", "5", "--arg", "null", "--arg", "null"},
         1,
         "the category code 5 of TCat is not in KARVO_SchCat (its codes: 0)"},
        {{"dw_rep_enravginsch_dst_g", "--arg", "2012-13", "--arg", "0,3", "--arg", "null"},
         1,
         "the management code 3 of TMgt is not in KARVO_SchMgt"},
        {{"dw_main_compilation"}, 1, "tavo report: No Rows Retrieved: dw_main_compilation found nothing"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"report"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--db", db, "--save", csv});
        const test::TavoResult r = test::runTavo(args);
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.says << " in\n" << r.output;
        EXPECT_FALSE(std::filesystem::exists(csv)) << c.says;
    }
    // The codes the tables hold are taken.
    const test::TavoResult ok = test::runTavo({"report", "dw_rep_enrbycaste_dst", "--db", db, "--arg", "2012-13",
                                               "--arg", "0", "--arg", "0", "--arg", "null", "--save", csv});
    EXPECT_EQ(ok.code, 0) << ok.output;
}

// --save - writes the file to standard output and every message to standard error, so that a
// save can be piped.
TEST_P(ReportCommand, SavesToStandardOutput) {
    test::TestDb dbx(GetParam());
    fillCasteCensus(dbx);
    if (HasFatalFailure()) return;
    test::TempDir dir;
    const std::string errors = dir.file("errors.txt");
    // The report to a file, or with "-" to standard output (the errors to their file).
    auto run = [&](std::vector<std::string> save, const std::string& to = "-") {
        std::vector<std::string> a = {"report", "dw_rep_enrbycaste_dst",
                                      "--db",   dbx.connectString(),
                                      "--arg",  "2012-13",
                                      "--arg",  "null",
                                      "--arg",  "null",
                                      "--arg",  "null",
                                      "--save", to};
        a.insert(a.end(), save.begin(), save.end());
        return to == "-" ? test::runTavo(a, {}, errors) : test::runTavo(a);
    };
    auto said = [&] {
        std::ifstream in(errors);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const test::TavoResult csv = run({"--format", "csv"});
    ASSERT_EQ(csv.code, 0) << said();
    EXPECT_NE(csv.output.find("\nLakeland,2301,NORTH,"), std::string::npos) << csv.output;
    EXPECT_NE(csv.output.find("\nLakeland,2302,SOUTH,"), std::string::npos) << csv.output;
    // The format named by an extension is what a file of that name gets: its header row too.
    ASSERT_EQ(run({}, dir.file("x.csv")).code, 0);
    EXPECT_EQ(csv.output, test::readFile(dir.file("x.csv")));
    for (const char* xlsx : {"xlsx", ".XLSX", "Excel with headers"}) {
        const test::TavoResult sheet = run({"--format", xlsx});
        EXPECT_EQ(sheet.code, 0) << xlsx << ": " << said();
        EXPECT_EQ(sheet.output.rfind("PK", 0), 0u) << xlsx;  // a zip file
    }
    EXPECT_EQ(csv.output.find("row(s)"), std::string::npos) << csv.output;
    EXPECT_NE(said().find("2 row(s) of dw_rep_enrbycaste_dst saved to standard output"), std::string::npos) << said();

    const test::TavoResult pdf = run({"--format", "pdf"});
    ASSERT_EQ(pdf.code, 0) << said();
    EXPECT_EQ(pdf.output.rfind("%PDF-", 0), 0u);
    EXPECT_NE(said().find("rendered to standard output (1 page(s))"), std::string::npos) << said();

    const test::TavoResult none = run({});
    EXPECT_EQ(none.code, 2);
    EXPECT_TRUE(none.output.empty()) << none.output;
    EXPECT_NE(said().find("--save - writes to standard output: give --format NAME"), std::string::npos) << said();
}

// A census file in a folder the user cannot write, itself read-only: a report only reads it.
TEST(ReportCommandReadOnly, ReadsACensusInAFolderOneCannotWrite) {
    test::TempDir home;
    const std::string folder = home.file("census"), out = home.file("out");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(out.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0777), 0);
    std::string db = folder + "/census.db";
    {
        test::TestDb made(test::Backend::SQLite);
        fillCasteCensus(made);
        if (HasFatalFailure()) return;
        ASSERT_EQ(std::rename(made.connectString().substr(7).c_str(), db.c_str()), 0);
    }
    // A census the office has set up, handed out read-only.
    ASSERT_EQ(test::runTavo({"setup", "--db", db}).code, 0);
    ASSERT_EQ(::chmod(db.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // Root writes anywhere: the report then runs as an ordinary user.
    const std::string as = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string csv = out + "/caste.csv";
    const std::string cmd = as + "'" + test::tavoPath() + "' report dw_rep_enrbycaste_dst --db '" + db +
                            "' --arg 2012-13 --arg null --arg null --arg null --save '" + csv + "' 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
    const int st = pclose(p);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0) << output;
    EXPECT_NE(output.find("saved to " + csv), std::string::npos) << output;
    std::ifstream in(csv);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("SOUTH"), std::string::npos) << text;
}

// A setup on a file that is no database says so and fails.
TEST(SetupCommand, UnreadableDatabaseFailsWithAMessage) {
    test::TempDir dir;
    const std::string bad = dir.file("bad.db");
    {
        std::ofstream f(bad, std::ios::binary);
        f << std::string(8192, 'x');
    }
    for (const std::string& db : {bad, dir.path()}) {
        const test::TavoResult r = test::runTavo({"setup", "--db", db});
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_EQ(r.output.find("Ready:"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("cannot connect to the database"), std::string::npos) << r.output;
    }
}

// A set-up needs a census: on an empty file or a throw-away database it makes no table.
TEST(SetupCommand, ADatabaseWithoutACensusIsLeftWithoutTables) {
    test::TempDir dir;
    const std::string empty = dir.file("empty.db");
    { std::ofstream f(empty); }
    for (const std::string& db : {empty, std::string("sqlite:")}) {
        const test::TavoResult r = test::runTavo({"setup", "--db", db});
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_EQ(r.output.find("Ready:"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("tavo setup: the database holds no census (no KARVO_Master and KARVO_District tables)"),
                  std::string::npos)
            << r.output;
    }
    db::Transaction t;
    ASSERT_EQ(t.connect({empty, {}, {}}), 0) << t.SQLErrText;
    std::optional<std::int64_t> tables;
    ASSERT_EQ(t.selectInto("SELECT COUNT(*) FROM sqlite_master", {}, {&tables}), 0) << t.SQLErrText;
    EXPECT_EQ(tables, 0);
}

// A district named in scripts that no installed font covers (the program runs here with the
// DejaVu fonts only) still prints: its name in the stand-in's boxes, the rest of the page as it is.
TEST_P(ReportCommand, ANameThatNoInstalledFontCoversStillPrints) {
    test::TestDb dbx(GetParam());
    fillCasteCensus(dbx);
    if (HasFatalFailure()) return;
    {
        db::Transaction t;
        dbx.connect(t);
        ASSERT_EQ(t.executeImmediate("UPDATE KARVO_District SET DistName = 'हिंदी বাংলা தமிழ் తెలుగు ਪੰਜਾਬ ગુજ' "
                                     "WHERE DistCd = '2301'"),
                  0)
            << t.SQLErrText;
        ASSERT_EQ(t.commit(), 0);
    }
    test::TempDir dir;
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    if (!std::filesystem::is_directory(dejavu)) GTEST_SKIP() << "no " << dejavu;
    {
        std::ofstream conf(dir.file("fonts.conf"));
        conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>" << dejavu
             << "</dir><cachedir>" << dir.file("fc-cache") << "</cachedir></fontconfig>\n";
    }
    const std::string pdf = dir.file("caste.pdf");
    const test::TavoResult r =
        test::runTavo({"report", "dw_rep_enrbycaste_dst", "--db", dbx.connectString(), "--arg", "2012-13", "--arg",
                       "null", "--arg", "null", "--arg", "null", "--save", pdf},
                      "FONTCONFIG_FILE='" + dir.file("fonts.conf") + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string text = pdfText(pdf, "-layout");
    for (const char* want : {"SOUTH", "2301", "State Total", "Page 1 of 1"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
}

// Names in the country's scripts print in fonts of their scripts, shaped, with nothing but the
// result said on standard error, and read back from the PDF as they were written, in the order of the page and
// in the order of the file: a district in Gurmukhi, one in Urdu (right to left, two words), and a
// state whose name mixes three scripts in one text.
TEST_P(ReportCommand, NamesInTheCountrysScriptsPrintQuietlyAndReadBack) {
    test::TestDb dbx(GetParam());
    fillCasteCensus(dbx);
    if (HasFatalFailure()) return;
    const std::string gurmukhi = "ਲੁਧਿਆਣਾ ਜ਼ਿਲ੍ਹਾ", urdu = "ضلع لاہور", state = "தமிழ் ଓଡ଼ିଆ ಕನ್ನಡ";
    {
        db::Transaction t;
        dbx.connect(t);
        for (const std::string& sql : {"UPDATE KARVO_District SET DistName = '" + gurmukhi + "' WHERE DistCd = '2301'",
                                       "UPDATE KARVO_District SET DistName = '" + urdu + "' WHERE DistCd = '2302'",
                                       "UPDATE KARVO_District SET StatName = '" + state + "'"})
            ASSERT_EQ(t.executeImmediate(sql), 0) << sql << ": " << t.SQLErrText;
        ASSERT_EQ(t.commit(), 0);
    }
    test::TempDir dir;
    const std::string pdf = dir.file("caste.pdf"), errors = dir.file("errors.txt");
    const test::TavoResult r =
        test::runTavo({"report", "dw_rep_enrbycaste_dst", "--db", dbx.connectString(), "--arg", "2012-13", "--arg",
                       "null", "--arg", "null", "--arg", "null", "--save", pdf},
                      {}, errors);
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "2 row(s) of dw_rep_enrbycaste_dst rendered to " + pdf + " (1 page(s))\n");
    for (const char* mode : {"-layout", "-raw"}) {
        const std::string text = pdfText(pdf, mode);
        for (const std::string& want : {gurmukhi, urdu, state, std::string("State Total")})
            EXPECT_NE(text.find(want), std::string::npos) << mode << ": " << want << " in\n" << text;
    }
    const std::string fonts = commandOutput("pdffonts '" + pdf + "'");
    for (const char* family : {"NotoSansGurmukhi", "NotoSansTamil", "NotoSansOriya", "NotoSansKannada"})
        EXPECT_NE(fonts.find(family), std::string::npos) << family << " in\n" << fonts;
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportCommand, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
