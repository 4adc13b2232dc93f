// What tavo compile prints: --quiet keeps it to its errors and its closing message; on a terminal
// the closing message stands on a line of its own under the finished bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tests/app/census_runs.h"
#include "tests/support/run_tavo.h"

using namespace tavo;

namespace {

class CompileOutput : public test::CensusRuns {};

}  // namespace

TEST_P(CompileOutput, QuietKeepsToErrorsAndTheClosingMessage) {
    std::vector<std::string> args = compileArgs();
    args.push_back("--quiet");
    const test::TavoResult r = test::runTavo(args);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output, "[Compile Data] Data for year \"" + year + "\" has successfully been compiled.\n");
    // A failure is said as it comes, and the run's last line with it; the log is not.
    ASSERT_EQ(tran.executeImmediate("DROP TABLE KARVO_ExamResult"), 0) << tran.SQLErrText;
    ASSERT_EQ(tran.commit(), 0);
    const test::TavoResult failed = test::runTavo(args);
    EXPECT_EQ(failed.code, 1) << failed.output;
    EXPECT_NE(failed.output.find("[Error in Opening School Cursor]"), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("has not been compiled completely"), std::string::npos) << failed.output;
    EXPECT_EQ(failed.output.find("District : "), std::string::npos) << failed.output;
}

TEST_P(CompileOutput, OnATerminalTheClosingMessageStandsUnderTheFinishedBar) {
    // script gives the program a terminal of its own.
    std::string command = "'" + test::tavoPath() + "'";
    for (const auto& a : compileArgs()) command += " '" + a + "'";
    std::string output;
    FILE* p = popen(("script -qec \"" + command + "\" /dev/null").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << output;
    EXPECT_TRUE(std::regex_search(
        output, std::regex(R"(\] 2/2 districts \(100%\)[^\r\n]*\r?\n\[Compile Data\] Data for year)")))
        << output;
}

INSTANTIATE_TEST_SUITE_P(Backends, CompileOutput, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
