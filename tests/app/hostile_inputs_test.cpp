// What a user may hand the program by mistake or on purpose: a report file that is no file or
// holds a layout no page can hold, a census on a read-only file system, a database that holds no
// census, a damaged census. Each is answered with a message and an exit code, within seconds, and
// nothing is written where it does not belong.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/db/schema.h"
#include "platform/layout/layout.h"
#include "platform/layout/saveas.h"
#include "platform/layout/store.h"
#include "tests/app/census_runs.h"
#include "tests/support/run_tavo.h"

using namespace tavo;

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A report file of a small table whose layout text change turns into another.
std::string reportFile(const test::TempDir& dir, const std::string& name, const std::string& extra) {
    const std::string yaml =
        "name: d_small\ncolumns: [a]\ngrid: [a]\nbands:\n  header:\n    - {text: \"A\", name: t_a" + extra +
        "}\n  detail:\n    - {column: a}\n";
    layout::DataStore saved;
    saved.loadSaved(
        layout::parseLayout("name: d_small\ncolumns: [a]\ngrid: [a]\nbands:\n  detail:\n    - {column: a}\n", "s.yaml"),
        {}, {{db::Value(1)}, {db::Value(2)}});
    const std::string path = dir.file(name);
    EXPECT_EQ(layout::writeReportFile(saved, path).error(), "");
    // The layout as the test wants it, with its length: the loader is what reads it.
    std::string psr = test::readFile(path);
    const size_t at = psr.find("\nlayout T") + 9, colon = psr.find(':', at);
    const size_t len = std::stoul(psr.substr(at, colon - at));
    psr = psr.substr(0, at) + std::to_string(yaml.size()) + ":" + yaml + psr.substr(colon + 1 + len);
    std::ofstream(path, std::ios::binary) << psr;
    return path;
}

// A shell command's exit code and output (standard output and error together).
test::TavoResult shell(const std::string& cmd) {
    test::TavoResult r{-1, {}};
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int st = pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Runs SQL on the file through SQLite itself (a schema can be made to lie there); false, with
// SQLite's words, when it fails.
::testing::AssertionResult onFile(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    const std::string why = db ? sqlite3_errmsg(db) : "no connection";
    sqlite3_close(db);
    return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << why;
}

// An index zz_i of table zz (a, b) made to say it holds the other column: its entries no longer
// match the rows. Only a check of the file sees it.
const char* const kIndexOfTheOtherColumn =
    "PRAGMA writable_schema = ON;"
    "UPDATE sqlite_master SET sql = 'CREATE INDEX zz_i ON zz (b)' WHERE name = 'zz_i';";

}  // namespace

// Each refused quickly with what is wrong, exit 1: a pipe (no writer: reading it would wait for
// ever), a folder, the zero device (it never ends), a file too large to be a report, a layout
// with a chain of 25,000 terms (the walks over it would run out of stack), and one with a span
// of two thousand million columns.
TEST(OpenHostileFiles, AreRefusedWithinSeconds) {
    test::TempDir dir;
    const std::string fifo = dir.file("pipe.psr");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string big = dir.file("big.psr");
    {
        std::ofstream(big) << "TAVO@K report\n";
        std::filesystem::resize_file(big, layout::kMaxReportFileBytes + 1);  // sparse: no disk taken
    }
    std::string chain = "1";
    for (int k = 1; k < 25000; ++k) chain += "+1";
    struct Case {
        std::string file;
        const char* says;
    } cases[] = {
        {fifo, "not a report file: it is a device or a pipe, not a file"},
        {dir.path(), "not a report file: it is a folder"},
        {"/dev/zero", "not a report file: it is a device or a pipe, not a file"},
        {big, "not a report file: it is larger than 256 MB"},
        {reportFile(dir, "chain.psr", ", expression: \"" + chain + "\""), ":6:"},
        {reportFile(dir, "span.psr", ", span: 2000000000"), "span: 2000000000 is outside 1 to 2000"},
        {reportFile(dir, "rows.psr", ", over: a, rows: 2147483647"), "rows: 2147483647 is outside 1 to 2000"},
    };
    for (const Case& c : cases) {
        const std::string out = dir.file("out.pdf");
        const test::TavoResult r = test::runTavo({"open", c.file, "--save", out}, "timeout 30");
        EXPECT_EQ(r.code, 1) << c.file << ": " << r.output.substr(0, 400);
        EXPECT_TRUE(has(r.output, c.says)) << c.says << " in\n" << r.output.substr(0, 400);
        EXPECT_FALSE(std::filesystem::exists(out)) << c.file;
    }
    // The chain is refused as too long, at its line in the layout, with a little of it quoted.
    const test::TavoResult r =
        test::runTavo({"open", dir.file("chain.psr"), "--save", dir.file("o.csv")}, "timeout 30");
    EXPECT_TRUE(has(r.output, "expression too long")) << r.output.substr(0, 400);
    EXPECT_LT(r.output.size(), 600u);
    // The same files the right way round are opened.
    const test::TavoResult fine =
        test::runTavo({"open", reportFile(dir, "fine.psr", ", span: 1"), "--save", dir.file("fine.pdf")});
    EXPECT_EQ(fine.code, 0) << fine.output;
}

// A layout too long for the walks over it, in a folder of layouts, is left out as a layout that
// cannot be read: the listing goes on instead of running out of stack.
TEST(OpenHostileFiles, AChainInALayoutsFolderIsLeftOut) {
    test::TempDir dir;
    std::string chain = "1";
    for (int k = 1; k < 25000; ++k) chain += "+1";
    std::ofstream(dir.file("zz_chain.yaml"))
        << "name: zz_chain\ncolumns: [a]\nsql: \"SELECT 1 AS a\"\ngrid: [zz]\nbands:\n"
           "  detail:\n    - {expression: \"" +
               chain + "\", name: zz}\n";
    const test::TavoResult r = test::runTavo({"layouts", "zz_chain"}, "TAVO_LAYOUTS='" + dir.path() + "' timeout 120");
    EXPECT_EQ(r.code, 1) << r.output.substr(0, 400);
    EXPECT_TRUE(has(r.output, "no layout name matches zz_chain")) << r.output.substr(0, 400);
}

class CensusFiles : public test::CensusRuns {};

// A compiled census (which compiling leaves in WAL mode) on a read-only file system: a read-only
// tmpfs mount in a namespace of its own, as a disc or a read-only share is. Every command that
// only reads serves it; one never prepared for reports says what it would have to write.
TEST_P(CensusFiles, ACensusOnAReadOnlyFileSystemIsReportedFrom) {
    if (GetParam() != test::Backend::SQLite) GTEST_SKIP() << "a file of SQLite";
    if (shell("unshare -rm true").code != 0) GTEST_SKIP() << "no mount namespace here";
    const std::string fresh = dbx->connectString().substr(dbx->connectString().rfind(':') + 1) + ".fresh";
    std::filesystem::copy_file(dbx->connectString().substr(dbx->connectString().rfind(':') + 1), fresh);
    for (const auto& args :
         {compileArgs(), {"compile", "--db", dbx->connectString(), "--year", year, "--family", "school", "--yes"}}) {
        const test::TavoResult compiled = test::runTavo(args);
        ASSERT_EQ(compiled.code, 0) << compiled.output;
    }
    tran.disconnect();
    const std::string db = dbx->connectString().substr(dbx->connectString().rfind(':') + 1);
    ASSERT_TRUE(std::filesystem::exists(db)) << db;
    test::TempDir dir;
    const std::string mnt = dir.file("ro");
    std::filesystem::create_directory(mnt);
    const std::string inside = mnt + "/census.db";
    const std::string tavo = test::tavoPath();
    const std::string script =
        "set -e; mount -t tmpfs tmpfs '" + mnt + "'; cp '" + db + "' '" + inside + "'; mount -o remount,ro '" + mnt +
        "'; test \"$(stat -f -c %T '" + mnt + "')\" = tmpfs; '" + tavo + "' status --db '" + inside + "'; '" + tavo +
        "' report dw_rep_enravginsch_dst --db '" + inside + "' --arg " + year + " --arg null --arg null --save '" +
        dir.file("read.csv") + "'; '" + tavo + "' anarep --db '" + inside + "' --cat 2 --code 14 --level 0 --year " +
        year + " --save '" + dir.file("ana.csv") + "'; '" + tavo + "' predesigned --db '" + inside +
        "' --code 12 --level 1 --year " + year + " --save '" + dir.file("pre.csv") + "'";
    std::ofstream(dir.file("run.sh")) << script << "\n";
    const test::TavoResult r = shell("unshare -rm sh '" + dir.file("run.sh") + "'");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(has(r.output, "compiled")) << r.output;
    for (const char* saved : {"read.csv", "ana.csv", "pre.csv"})
        EXPECT_TRUE(has(r.output, " saved to " + dir.file(saved))) << saved << " in\n" << r.output;
    // A census that was never set up: the catalogue it would write first is named.
    std::ofstream(dir.file("fresh.sh")) << "set -e; mount -t tmpfs tmpfs '" + mnt + "'; cp '" + fresh + "' '" + inside +
                                               "'; mount -o remount,ro '" + mnt + "'; '" + tavo +
                                               "' predesigned --db '" + inside + "' --code 12 --level 1 --year " +
                                               year + " --save '" + dir.file("p2.csv") + "'\n";
    const test::TavoResult never = shell("unshare -rm sh '" + dir.file("fresh.sh") + "'");
    EXPECT_EQ(never.code, 1) << never.output;
    EXPECT_TRUE(has(never.output, "never prepared for reports (it has no KARVO_R_PreRepInfo)")) << never.output;
    EXPECT_TRUE(has(never.output, "by tavo setup where the database can be written")) << never.output;
}

// A database that holds no census: an empty file, an unrelated SQLite file, an empty schema.
// Every command that would prepare the result tables is refused before it writes a byte.
TEST_P(CensusFiles, NothingIsWrittenIntoADatabaseThatHoldsNoCensus) {
    test::TempDir dir;
    std::vector<std::string> dbs;
    if (GetParam() == test::Backend::SQLite) {
        std::ofstream(dir.file("empty.db")).flush();
        dbs.push_back(dir.file("empty.db"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("mine.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE mydata(a); INSERT INTO mydata VALUES('precious')", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        dbs.push_back(dir.file("mine.db"));
    } else {
        // The census's own schema emptied of every table.
        db::ResultSet rs;
        ASSERT_EQ(tran.query("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()", {}, rs), 0);
        for (const auto& row : rs.rows)
            ASSERT_EQ(tran.executeImmediate("DROP TABLE " + row[0].toString() + " CASCADE"), 0);
        ASSERT_EQ(tran.commit(), 0);
        dbs.push_back(dbx->connectString());
    }
    for (const std::string& conn : dbs) {
        const std::string before = GetParam() == test::Backend::SQLite ? test::readFile(conn) : std::string();
        const std::vector<std::vector<std::string>> runs = {
            {"report", "dw_rep_enravginsch_dst", "--db", conn, "--arg", year, "--arg", "null", "--arg", "null",
             "--save", dir.file("o.csv")},
            {"anarep", "--db", conn, "--cat", "2", "--event", "ue_view_anarep_enr", "--code", "14", "--level", "0",
             "--year", year, "--save", dir.file("a.csv")},
            {"compile", "--db", conn, "--year", year, "--all", "--yes"},
            {"setup", "--db", conn},
        };
        for (const auto& args : runs) {
            const test::TavoResult r = test::runTavo(args);
            EXPECT_EQ(r.code, 1) << args[0] << " " << conn << ": " << r.output;
            EXPECT_TRUE(has(r.output, "the database holds no census (no KARVO_Master and KARVO_District tables)"))
                << args[0] << ": " << r.output;
        }
        if (GetParam() == test::Backend::SQLite) {
            EXPECT_EQ(test::readFile(conn), before) << conn << " was written";
        } else {
            std::int64_t n = -1;
            ASSERT_EQ(tran.selectInto("SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema()", {}, {&n}),
                      0);
            tran.rollback();
            EXPECT_EQ(n, 0) << "tables were made in the empty schema";
        }
    }
}

// A census file with a page of the school base table damaged (its page header overwritten) is
// refused before anything is written, naming the check, every district's mark left as it was.
TEST_P(CensusFiles, ADamagedCensusIsNotCompiled) {
    if (GetParam() != test::Backend::SQLite) GTEST_SKIP() << "a file of SQLite";
    std::int64_t root = 0, pageSize = 0;
    ASSERT_EQ(tran.selectInto("SELECT rootpage FROM sqlite_master WHERE name = 'KARVO_KeyVar'", {}, {&root}), 0);
    ASSERT_EQ(tran.selectInto("PRAGMA page_size", {}, {&pageSize}), 0);
    tran.rollback();
    ASSERT_EQ(tran.executeImmediate("PRAGMA wal_checkpoint(TRUNCATE)"), 0) << tran.SQLErrText;
    tran.disconnect();
    const std::string file = dbx->connectString().substr(dbx->connectString().rfind(':') + 1);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((root - 1) * pageSize);
        f.write(std::string(8, '\x7f').data(), 8);
    }
    const test::TavoResult r = test::runTavo(compileArgs());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_TRUE(has(r.output, "the census file is damaged (SQLite's integrity check); nothing was compiled")) << r.output;
    EXPECT_FALSE(has(r.output, "successfully")) << r.output;
    dbx->connect(tran);
    EXPECT_FALSE(db::tableExists(tran, "KARVO_R_PreRepInfo")) << "the set-up wrote into the damaged file";
}

// Damage that a compilation reads past (an index of a table it does not read, whose entries no
// longer match its rows), in a file large enough for the check to run beside the compilation: the
// run goes to its end, and then nothing of it is kept: the figures and marks of the compilation
// before, not those of the census changed since; the refusal is all the program says.
TEST_P(CensusFiles, DamageFoundBesideTheRunLeavesNothingCompiled) {
    if (GetParam() != test::Backend::SQLite) GTEST_SKIP() << "a file of SQLite";
    ASSERT_EQ(test::runTavo(compileArgs()).code, 0);
    const std::vector<std::string> before = rowsOfEveryDistrict();
    ASSERT_EQ(tran.execute("UPDATE KARVO_Enrolment09 SET C1_B = C1_B + 7 WHERE Ac_Year = ?", {year}), 0)
        << tran.SQLErrText;
    ASSERT_EQ(tran.commit(), 0);
    tran.disconnect();
    const std::string file = dbx->connectString().substr(dbx->connectString().rfind(':') + 1);
    ASSERT_TRUE(
        onFile(file, std::string("CREATE TABLE zz (a INTEGER, b INTEGER, pad BLOB); CREATE INDEX zz_i ON zz (a);"
                                 "INSERT INTO zz VALUES (1, 20, zeroblob(50000000)), (3, 40, NULL);") +
                         kIndexOfTheOtherColumn));
    ASSERT_GT(std::filesystem::file_size(file), 64u << 20) << "too small for the check beside the run";
    const test::TavoResult r = test::runTavo(compileArgs());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_TRUE(has(r.output, "the census file is damaged (SQLite's integrity check); nothing was compiled"))
        << r.output;
    EXPECT_TRUE(has(r.output, "missing from index zz_i")) << r.output;
    EXPECT_FALSE(has(r.output, "District : ")) << "the run's own output is not shown: " << r.output;
    dbx->connect(tran);
    EXPECT_EQ(rowsOfEveryDistrict(), before);
    for (const auto& d : districts) EXPECT_EQ(mark(d), "compiled") << d;
}

// A census the user may read but not write (an SQLite file opened read-only, a PostgreSQL role
// granted SELECT only): the commands that write fail with the database's own words.
TEST_P(CensusFiles, ARefusedWriteNamesItsCause) {
    std::string conn = dbx->connectString(), says;
    std::string role;
    if (GetParam() == test::Backend::SQLite) {
        tran.disconnect();
        conn = "sqlite:file:" + conn.substr(conn.find(':') + 1) + "?mode=ro";
        says = "the result tables could not be prepared: attempt to write a readonly database";
    } else {
        role = "tavo_ro_" + std::to_string(::getpid());
        std::string schema;
        ASSERT_EQ(tran.selectInto("SELECT current_schema()", {}, {&schema}), 0) << tran.SQLErrText;
        for (const std::string& sql :
             {"CREATE ROLE " + role + " NOLOGIN", "GRANT USAGE ON SCHEMA " + schema + " TO " + role,
              "GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " + role})
            ASSERT_EQ(tran.executeImmediate(sql), 0) << sql << ": " << tran.SQLErrText;
        ASSERT_EQ(tran.commit(), 0);
        // The role for the whole session, beside the test's search path.
        if (const size_t quoted = conn.find("options='-c"); quoted != std::string::npos) {
            conn.insert(quoted + 11, "role=" + role + " -c");
        } else {
            const size_t uri = conn.find("options=-c");
            ASSERT_NE(uri, std::string::npos) << conn;
            conn.insert(uri + 10, "role%3D" + role + "%20-c");
        }
        says = "the result tables could not be prepared: permission denied for table karvo_r_anarepinfo";
    }
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"setup", "--db", conn}, {"compile", "--db", conn, "--year", year, "--all", "--yes"}}) {
        const test::TavoResult r = test::runTavo(args);
        EXPECT_EQ(r.code, 1) << args[0] << ": " << r.output;
        EXPECT_TRUE(has(r.output, says)) << args[0] << ": " << r.output;
    }
    if (!role.empty()) {
        ASSERT_EQ(tran.executeImmediate("DROP OWNED BY " + role), 0) << tran.SQLErrText;
        ASSERT_EQ(tran.executeImmediate("DROP ROLE " + role), 0) << tran.SQLErrText;
        ASSERT_EQ(tran.commit(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CensusFiles, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

// Damage only a check of the file sees (an index that lost its rows) is named by status --check;
// a whole file reads "File check: ok".
TEST(StatusCheck, NamesTheDamageOfACensusFile) {
    test::TempDir dir;
    const std::string file = dir.file("census.db");
    ASSERT_TRUE(onFile(file,
                       "CREATE TABLE KARVO_KeyVar (SchCd TEXT, Ac_Year TEXT, DistCd TEXT, Checkbit INTEGER);"
                       "CREATE TABLE KARVO_District (DistCd TEXT, DistName TEXT);"
                       "CREATE TABLE zz (a INTEGER, b INTEGER); CREATE INDEX zz_i ON zz (a);"
                       "INSERT INTO zz VALUES (1, 20), (3, 40);"));
    const test::TavoResult whole = test::runTavo({"status", "--check", "--db", file});
    EXPECT_EQ(whole.code, 0) << whole.output;
    EXPECT_TRUE(has(whole.output, "File check: ok")) << whole.output;
    ASSERT_TRUE(onFile(file, kIndexOfTheOtherColumn));
    const test::TavoResult plain = test::runTavo({"status", "--db", file});
    EXPECT_EQ(plain.code, 0) << "the damage is not in what status reads: " << plain.output;
    const test::TavoResult damaged = test::runTavo({"status", "--check", "--db", file});
    EXPECT_EQ(damaged.code, 1) << damaged.output;
    EXPECT_TRUE(has(damaged.output, "the census file is damaged")) << damaged.output;
    EXPECT_TRUE(has(damaged.output, "missing from index zz_i")) << damaged.output;
}
