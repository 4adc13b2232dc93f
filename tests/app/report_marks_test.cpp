// A report of a year whose districts are marked to compile (being compiled, or left so by a run
// that failed or stopped) names them: its figures of those districts are missing or old.
#include <gtest/gtest.h>

#include "tests/app/census_runs.h"
#include "tests/support/run_tavo.h"

using namespace tavo;

namespace {

class ReportMarks : public test::CensusRuns {};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_P(ReportMarks, AReportNamesTheDistrictsOfItsYearMarkedToCompile) {
    const test::TavoResult compiled = test::runTavo(compileArgs());
    ASSERT_EQ(compiled.code, 0) << compiled.output;
    test::TempDir dir;
    const auto report = [&](const std::vector<std::string>& args) {
        std::vector<std::string> a = {"report", "dw_rep_enravginsch_dst", "--db", dbx->connectString()};
        for (const auto& v : args) a.insert(a.end(), {"--arg", v});
        a.insert(a.end(), {"--save", dir.file("r.csv")});
        return test::runTavo(a);
    };
    const test::TavoResult all = report({year, "null", "null"});
    EXPECT_EQ(all.code, 0) << all.output;
    EXPECT_FALSE(has(all.output, "is not compiled")) << all.output;

    // What a failed or stopped run leaves: the district it was in stays marked to compile.
    ASSERT_EQ(tran.execute("UPDATE KARVO_KeyVar SET Checkbit = 0 WHERE Ac_Year = ? AND DistCd = ?", {year, districts[1]}),
              0);
    ASSERT_EQ(tran.commit(), 0);
    const test::TavoResult marked = report({year, "null", "null"});
    EXPECT_EQ(marked.code, 0) << marked.output;
    EXPECT_TRUE(has(marked.output, "tavo report: The data of " + year + " is not compiled for district " + districts[1]))
        << marked.output;
    EXPECT_FALSE(has(marked.output, districts[0] + " ")) << marked.output;
    EXPECT_TRUE(has(marked.output, "row(s) of dw_rep_enravginsch_dst saved")) << marked.output;
}

// Before the first compilation of the year has written a row, the report finds none: the
// districts under way are named, for they are why.
TEST_P(ReportMarks, NoRowsDuringAFirstCompilationNamesTheDistrictsUnderWay) {
    ASSERT_EQ(tran.execute("UPDATE KARVO_KeyVar SET Checkbit = 0 WHERE Ac_Year = ?", {year}), 0);
    ASSERT_EQ(tran.commit(), 0);
    test::TempDir dir;
    const test::TavoResult r = test::runTavo({"report", "dw_rep_enravginsch_dst", "--db", dbx->connectString(), "--arg",
                                              year, "--arg", "null", "--arg", "null", "--save", dir.file("r.csv")});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_TRUE(has(r.output, "No Rows Retrieved")) << r.output;
    EXPECT_TRUE(has(r.output, "tavo report: The data of " + year + " is not compiled for district")) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportMarks, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
