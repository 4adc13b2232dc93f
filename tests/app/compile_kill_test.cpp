// A re-compilation killed at random moments: every district ends either marked compiled with
// exactly the rows a full compilation gives it, or marked to compile. The kill also shows that
// the compilation lock goes with the process: the next run takes it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/census_runs.h"
#include "tests/support/run_tavo.h"

using namespace tavo;

namespace {

class CompileKill : public test::CensusRuns {};

using test::spawnTavo;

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
