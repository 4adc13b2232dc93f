// tavo batch on a small compiled demo census: the options give the window's loop (the "Save all"
// boxes, the selectors, the format by name, the folder), the run ends with its counts, a format
// it does not know and a year changed since its compilation are refused.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "tests/app/census_runs.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

// A small demo census compiled for the pre-designed reports.
class BatchCommand : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        ASSERT_EQ(test::runTavo({"demo-db", db, "--schools", "40", "--force"}).code, 0);
        ASSERT_EQ(test::runTavo({"compile", "--db", db, "--year", "2012-13", "--family", "school", "--yes"}).code, 0);
    }
    test::TestDb dbx{GetParam()};
    const std::string db = dbx.connectString();
    test::TempDir out;
};

std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

TEST_P(BatchCommand, SavesEveryCombinationAndEndsWithItsCounts) {
    const std::vector<std::string> base = {"batch", "--db", db, "--year", "2012-13", "--folder"};
    auto run = [&](const std::string& folder, std::vector<std::string> more) {
        std::vector<std::string> a = base;
        a.push_back(folder);
        a.insert(a.end(), more.begin(), more.end());
        return test::runTavo(a);
    };
    // Code 13 at the state level: every management, every area; the phase groups all in one.
    auto r = run(out.file("a"), {"--code", "13", "--all-mgt", "--all-area"});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Saved 17, empty 4, failed 0."), std::string::npos) << r.output;
    const auto a = filesIn(out.file("a"));
    EXPECT_EQ(a.size(), 17u);  // 21 combinations, 4 of them without schools
    EXPECT_TRUE(a.count("SY08S11112.csv")) << r.output;  // management 1, area 1, the phase label of all groups
    // A teacher list at the district level: one management, every teacher category, as PDF.
    r = run(out.file("b"), {"--code", "45", "--level", "2", "--mgt", "2", "--area", "1", "--all-tch-cat", "--format", "pdf"});
    EXPECT_EQ(r.code, 0) << r.output;
    for (const auto& f : filesIn(out.file("b"))) EXPECT_EQ(f.substr(0, 8), "SY31D211") << f;
    // A time series keeps the teacher category out of the name.
    r = run(out.file("c"), {"--code", "53", "--all-cat", "--format", "csv with headers"});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(filesIn(out.file("c")),
              (std::set<std::string>{"TS04D7131.csv", "TS04D7231.csv", "TS04D7331.csv", "TS04D7431.csv"}));
    // The school stage by its name, --stage, and by its older name, --cat (the file's second digit).
    const std::pair<std::vector<std::string>, std::set<std::string>> stages[] = {
        {{"--all-stage"}, {"TS04D7131.csv", "TS04D7231.csv", "TS04D7331.csv", "TS04D7431.csv"}},
        {{"--stage", "2"}, {"TS04D7231.csv"}},
        {{"--cat", "3"}, {"TS04D7331.csv"}},
    };
    for (size_t k = 0; k < std::size(stages); ++k) {
        const std::string folder = out.file("stage" + std::to_string(k));
        std::vector<std::string> more = {"--code", "53"};
        more.insert(more.end(), stages[k].first.begin(), stages[k].first.end());
        r = run(folder, more);
        EXPECT_EQ(r.code, 0) << stages[k].first.front() << r.output;
        EXPECT_EQ(filesIn(folder), stages[k].second) << stages[k].first.front();
    }

    r = run(out.file("d"), {"--code", "13", "--format", "lotus"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("unknown format \"lotus\"; the formats are: \"pdf\" \"csv\""), std::string::npos) << r.output;
    r = run(out.file("d"), {"--code", "31"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("No Rows Retrieved. Possible reasons are :"), std::string::npos) << r.output;

    {
        db::Transaction t;
        dbx.connect(t);
        ASSERT_EQ(t.execute("UPDATE KARVO_KeyVar SET Checkbit = 0 WHERE SchCd = (SELECT MIN(SchCd) FROM KARVO_KeyVar)"), 0);
        ASSERT_EQ(t.commit(), 0);
    }
    r = run(out.file("e"), {"--code", "13"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("Data has been modified for the year 2012-13 after the last compilation."), std::string::npos)
        << r.output;
    EXPECT_TRUE(filesIn(out.file("e")).empty());
}

// Ctrl-C or SIGTERM in the middle of a batch: it stops after the report in progress, says what it
// saved and what it did not run, leaves every file whole and no temporary file, and ends with 128 +
// the signal.
TEST_P(BatchCommand, ASignalStopsTheBatchAfterTheReportInProgress) {
    const std::pair<int, int> cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& [sig, code] : cases) {
        SCOPED_TRACE(sig);
        const std::string folder = out.file("run" + std::to_string(sig));
        std::filesystem::create_directories(folder);
        // Teachers of every management, area and category as PDFs: 189 reports, long enough to stop.
        const pid_t pid =
            test::spawnTavo({"batch", "--db", db, "--year", "2012-13", "--code", "45", "--level", "2", "--all-mgt",
                             "--all-area", "--all-tch-cat", "--format", "pdf", "--folder", folder},
                            out.file("said" + std::to_string(sig)));
        ASSERT_GT(pid, 0);
        auto saved = [&] {
            std::set<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(folder))
                names.insert(e.path().filename().string());
            return names;
        };
        auto aReportSaved = [&] {
            const std::set<std::string> names = saved();
            return std::any_of(names.begin(), names.end(), [](const std::string& n) { return n[0] != '.'; });
        };
        // The signal once the first report is saved.
        const auto start = std::chrono::steady_clock::now();
        while (!aReportSaved() && std::chrono::steady_clock::now() - start < std::chrono::seconds(120))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(::kill(pid, sig), 0);
        EXPECT_EQ(test::waitTavo(pid), code);
        std::ifstream in(out.file("said" + std::to_string(sig)));
        const std::string said((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(said.find("tavo batch: interrupted; the batch stopped after the report in progress."),
                  std::string::npos)
            << said;
        const std::set<std::string> files = saved();
        ASSERT_FALSE(files.empty());
        ASSERT_LT(files.size(), 189u) << said;
        EXPECT_NE(said.find("Saved " + std::to_string(files.size()) + ", "), std::string::npos) << said;
        for (const std::string& f : files) {
            EXPECT_NE(f[0], '.') << f;  // no temporary file left beside them
            std::ifstream pdf(folder + "/" + f, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(pdf)), {});
            EXPECT_NE(bytes.find("%%EOF", bytes.size() > 16 ? bytes.size() - 16 : 0), std::string::npos) << f;
            EXPECT_NE(said.find(f), std::string::npos) << f << " not named in\n" << said;
        }
        EXPECT_NE(said.find("\nNot run: SY31D"), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BatchCommand, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
