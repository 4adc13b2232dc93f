// A re-compilation killed at random moments: every district ends either marked compiled with
// exactly the rows a full compilation gives it, or marked to compile. The kill also shows that
// the compilation lock goes with the process: the next run takes it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/result_tables.h"
#include "census/demo.h"
#include "platform/runtime/registry.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

class CompileKill : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        dbx = std::make_unique<test::TestDb>(GetParam());
        dbx->connect(tran);
        census::DemoOptions opt;
        opt.schools = 901;  // two districts
        opt.seed = 18;
        ASSERT_EQ(census::generateDemo(tran, opt), 0) << tran.SQLErrText;
        catalogue::createResultTables(tran);
        ASSERT_EQ(tran.commit(), 0);
        year = census::demoYears().back();
        db::ResultSet rs;
        ASSERT_EQ(tran.query("SELECT DISTINCT DistCd FROM KARVO_KeyVar WHERE Ac_Year = ? ORDER BY 1", {year}, rs), 0);
        for (const auto& r : rs.rows) districts.push_back(r[0].toString());
        tran.rollback();  // no snapshot held while tavo writes
        ASSERT_GE(districts.size(), 2u);
    }
    void TearDown() override { tran.disconnect(); }

    // The grading and the base table of every district (the builders the program has today).
    std::vector<std::string> compileArgs(bool yes = true) const {
        std::vector<std::string> a = {"compile", "--db", dbx->connectString(), "--year", year, "--all",
                                      "--tick", "school,grading"};
        if (yes) a.push_back("--yes");
        return a;
    }

    // The district's rows in every result table that holds districts, as sorted text.
    std::vector<std::string> rowsOf(const std::string& dist) {
        std::vector<std::string> out;
        for (const auto& t : catalogue::resultTables()) {
            auto has = [&](const char* c) {
                return std::any_of(t.columns.begin(), t.columns.end(), [&](const db::ColumnDef& d) {
                    return rt::lowerName(d.name) == rt::lowerName(c);
                });
            };
            if (!has("AC_YEAR")) continue;
            const char* where = has("DISTCD") ? "DISTCD = ?" : has("SCHCD") ? "SUBSTR(SCHCD, 1, 4) = ?" : nullptr;
            if (!where) continue;
            db::ResultSet rs;
            EXPECT_EQ(tran.query("SELECT * FROM " + t.name + " WHERE AC_YEAR = ? AND " + where, {year, dist}, rs), 0)
                << t.name << ": " << tran.SQLErrText;
            for (const auto& r : rs.rows) {
                std::string line = t.name;
                for (const auto& v : r) line += "|" + (v.isNull() ? std::string("null") : v.toString());
                out.push_back(line);
            }
        }
        tran.rollback();
        std::sort(out.begin(), out.end());
        return out;
    }
    // "compiled", "to compile" or "mixed" for the district's schools of the year.
    std::string mark(const std::string& dist) {
        std::int64_t lo = -1, hi = -1;
        EXPECT_EQ(tran.selectInto("SELECT MIN(Checkbit), MAX(Checkbit) FROM KARVO_KeyVar WHERE Ac_Year = ? AND DistCd = ?",
                                  {year, dist}, {&lo, &hi}),
                  0);
        tran.rollback();
        return lo == 1 && hi == 1 ? "compiled" : hi == 0 ? "to compile" : "mixed";
    }

    std::unique_ptr<test::TestDb> dbx;
    db::Transaction tran;
    std::string year;
    std::vector<std::string> districts;
};

// Starts tavo with the arguments, output discarded; its process id.
pid_t spawnTavo(const std::vector<std::string>& args) {
    const std::string path = test::tavoPath();
    std::vector<std::string> all = {path};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

}  // namespace

TEST_P(CompileKill, KilledRecompilationLeavesEveryDistrictCompiledOrMarked) {
    // How long a run takes to its first builder (answered No there), and to its end.
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    ASSERT_EQ(test::runTavo(compileArgs(false)).code, 1);
    const auto t1 = Clock::now();
    const test::TavoResult first = test::runTavo(compileArgs());
    const auto t2 = Clock::now();
    ASSERT_EQ(first.code, 0) << first.output;
    const double start = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double full = std::chrono::duration<double, std::milli>(t2 - t1).count();
    std::map<std::string, std::vector<std::string>> reference;
    for (const auto& d : districts) {
        ASSERT_EQ(mark(d), "compiled") << d;
        reference[d] = rowsOf(d);
        ASSERT_FALSE(reference[d].empty()) << d;
    }

    std::mt19937 rng(18);
    std::uniform_real_distribution<double> when(start, std::max(start, full) + 1);
    int marked = 0;
    for (int trial = 0; trial < 5; ++trial) {
        const auto delay = std::chrono::milliseconds(static_cast<long>(when(rng)));
        const pid_t pid = spawnTavo(compileArgs());
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (const auto& d : districts) {
            const std::string m = mark(d);
            SCOPED_TRACE("trial " + std::to_string(trial) + " after " + std::to_string(delay.count()) +
                         " ms, district " + d + " " + m);
            if (m == "compiled")
                EXPECT_EQ(rowsOf(d), reference[d]);
            else
                EXPECT_EQ(m, "to compile");
            marked += m == "to compile";
        }
    }
    // On a busy machine the timed kills may all miss the districts' compilations. One more run,
    // from every district compiled, is killed the moment a district reads "to compile".
    const test::TavoResult again = test::runTavo(compileArgs());
    ASSERT_EQ(again.code, 0) << again.output;
    for (int attempt = 0; attempt < 3 && marked == 0; ++attempt) {
        const pid_t pid = spawnTavo(compileArgs());
        ASSERT_GT(pid, 0);
        bool inside = false;
        int status = 0;
        while (!inside && ::waitpid(pid, &status, WNOHANG) == 0)
            for (const auto& d : districts) inside = inside || mark(d) == "to compile";
        if (inside) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        for (const auto& d : districts) {
            const std::string m = mark(d);
            SCOPED_TRACE("observed kill, attempt " + std::to_string(attempt) + ", district " + d + " " + m);
            if (m == "compiled")
                EXPECT_EQ(rowsOf(d), reference[d]);
            else
                EXPECT_EQ(m, "to compile");
            marked += m == "to compile";
        }
    }
    EXPECT_GT(marked, 0) << "no kill landed inside a district's compilation";

    // A run after the kills takes the lock and completes every district.
    const test::TavoResult last = test::runTavo(compileArgs());
    ASSERT_EQ(last.code, 0) << last.output;
    for (const auto& d : districts) {
        EXPECT_EQ(mark(d), "compiled") << d;
        EXPECT_EQ(rowsOf(d), reference[d]) << d;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CompileKill, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
