// tavo demo-db: an existing census is left as it is and the command succeeds; a disk that fills up
// is named, and leaves neither the file nor its log behind; a run stopped half-way leaves no half
// census; the reports that read the figures it once left out show figures on it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/schema.h"
#include "tests/app/census_runs.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;
namespace fs = std::filesystem;

TEST(DemoDbCommand, AnExistingCensusIsLeftAsItIs) {
    test::TempDir dir;
    const std::string db = dir.file("demo.db");
    ASSERT_EQ(test::runTavo({"demo-db", db, "--schools", "20"}).code, 0);
    const auto size = fs::file_size(db);
    const test::TavoResult again = test::runTavo({"demo-db", db, "--schools", "40"});
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_NE(again.output.find("exists already and is left as it is (--force replaces it)"), std::string::npos)
        << again.output;
    EXPECT_EQ(fs::file_size(db), size);
}

TEST(DemoDbCommand, AFullDiskIsNamedAndLeavesNothingBehind) {
    test::TempDir dir;
    const std::string small = dir.file("small");
    fs::create_directory(small);
    if (::mount("tavo-test", small.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string db = small + "/demo.db";
    const test::TavoResult r = test::runTavo({"demo-db", db, "--schools", "3000"});
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(small)) left.push_back(e.path().filename().string());
    ::umount(small.c_str());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("writing the demo census failed: the disk is full (no space left beside " + db + ")"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(left.empty()) << left.front();
}

namespace {

class DemoDbStopped : public ::testing::TestWithParam<test::Backend> {};

// What the census holds: its schools and years, or "none" without the tables.
std::string censusOf(const test::TestDb& dbx) {
    const std::string& conn = dbx.connectString();
    // A look does not make the file it looks for.
    if (dbx.backend() == test::Backend::SQLite && !fs::exists(conn.substr(7))) return "none";
    db::Transaction t;
    dbx.connect(t);
    if (!db::tableExists(t, "KARVO_KeyVar")) return "none";
    std::string text;
    std::int64_t rows = 0;
    std::string first, last;
    EXPECT_EQ(t.selectInto("SELECT COUNT(*), MIN(Ac_Year), MAX(Ac_Year) FROM KARVO_KeyVar", {}, {&rows, &first, &last}),
              0)
        << t.SQLErrText;
    return std::to_string(rows) + " " + first + " " + last;
}

}  // namespace

// A run stopped half-way by Ctrl-C or a kill leaves no half census: on SQLite no file or the old
// one (the new census is written under a temporary name and moved into place when whole), on
// PostgreSQL the tables as they were (one transaction); and the next run is not refused.
TEST_P(DemoDbStopped, AStoppedRunLeavesTheOldCensusOrNone) {
    test::TestDb dbx(GetParam());
    const std::string& db = dbx.connectString();
    const bool sqlite = GetParam() == test::Backend::SQLite;
    const std::string file = sqlite ? db.substr(7) : std::string();
    if (sqlite) {
        fs::remove(file);
    }
    std::string whole;  // the census of 20 schools
    for (const bool old : {false, true}) {
        if (old) {
            ASSERT_EQ(test::runTavo({"demo-db", db, "--schools", "20", "--force"}).code, 0);
        }
        const std::string before = censusOf(dbx);
        if (old) whole = before;
        ASSERT_EQ(before == "none", !old);
        for (const int sig : {SIGINT, SIGKILL}) {
            SCOPED_TRACE(std::string(old ? "over a census" : "no census before") + ", signal " + std::to_string(sig));
            const pid_t pid = test::spawnTavo({"demo-db", db, "--schools", "3000", "--seed", "9", "--force"});
            ASSERT_GT(pid, 0);
            // Well inside the writing (3,000 schools take several seconds).
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            if (sqlite) {
                while (std::chrono::steady_clock::now() < until &&
                       (!fs::exists(file + ".partial") || fs::file_size(file + ".partial") < 1000000))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            }
            ::kill(pid, sig);
            EXPECT_EQ(test::waitTavo(pid), 128 + sig) << "the run ended before the signal";
            EXPECT_EQ(censusOf(dbx), before);
            if (sqlite) {
                EXPECT_EQ(fs::exists(file), old);
                if (sig == SIGINT) {
                    EXPECT_FALSE(fs::exists(file + ".partial")) << "Ctrl-C removes the temporary file";
                }
            }
        }
    }
    // What a killed run left under the temporary name goes with the next run.
    const test::TavoResult again = test::runTavo({"demo-db", db, "--schools", "20", "--force"});
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(censusOf(dbx), whole);
    if (sqlite) {
        EXPECT_FALSE(fs::exists(file + ".partial"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DemoDbStopped, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

namespace {

class DemoDbReports : public ::testing::TestWithParam<test::Backend> {};

// The rows of a saved CSV, each a map from its column's heading to its cell.
std::vector<std::map<std::string, std::string>> csvRows(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                cells.emplace_back();
            else
                cells.back() += c;
        }
        lines.push_back(cells);
    }
    std::vector<std::map<std::string, std::string>> out;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::map<std::string, std::string> row;
        for (size_t j = 0; j < lines[0].size() && j < lines[i].size(); ++j) row[lines[0][j]] = lines[i][j];
        out.push_back(row);
    }
    return out;
}

}  // namespace

// The reports that read the figures the demo census once left out show figures on it: the
// sections summary (code 4) and the Muslim pupils' gender parity before 2012-13 (code 41 with the
// fifth social group). Neither needs a compilation.
TEST_P(DemoDbReports, TheSectionsAndTheMinorityBefore2012ShowFigures) {
    test::TestDb dbx(GetParam());
    const std::string& db = dbx.connectString();
    test::TempDir dir;
    ASSERT_EQ(test::runTavo({"demo-db", db, "--schools", "150", "--force"}).code, 0);
    ASSERT_EQ(test::runTavo({"setup", "--db", db}).code, 0);
    const std::string sections = dir.file("sections.csv"), parity = dir.file("parity.csv");
    const test::TavoResult c4 =
        test::runTavo({"anarep", "--db", db, "--cat", "2", "--code", "4", "--year", "2012-13", "--save", sections});
    ASSERT_EQ(c4.code, 0) << c4.output;
    const auto rows = csvRows(sections);
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) {
        EXPECT_GT(std::stoi(r.at("Class I Boys")), 0) << r.at("District");
        EXPECT_GT(std::stoi(r.at("Pre-Primary Boys")), 0) << r.at("District");
    }
    const test::TavoResult c41 = test::runTavo({"anarep", "--db", db, "--cat", "2", "--code", "41", "--caste", "5",
                                                "--year", "2011-12", "--yes", "--save", parity});
    ASSERT_EQ(c41.code, 0) << c41.output;
    const auto muslim = csvRows(parity);
    ASSERT_FALSE(muslim.empty());
    for (const auto& r : muslim)
        for (const char* year : {"2011-12", "2008-09"})
            EXPECT_GT(std::stoi(r.at(std::string(year) + " Girls")), 0) << year;
}

INSTANTIATE_TEST_SUITE_P(Backends, DemoDbReports, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
