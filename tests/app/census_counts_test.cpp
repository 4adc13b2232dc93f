// Census counts that no form can hold (below 0, above 99,999) are named by the compilation, per
// district, in its log and its closing message, and left out of every sum alike on both backends:
// the compiled tables are those of the census with the fields blank.
#include <gtest/gtest.h>

#include <map>

#include "compile/builder_sets.h"
#include "compile/census_counts.h"
#include "tests/app/census_runs.h"
#include "tests/support/run_tavo.h"

using namespace tavo;

namespace {

class ImpossibleCounts : public test::CensusRuns {
protected:
    void set(const std::string& column, const db::Value& v, const std::string& at) {
        ASSERT_EQ(tran.execute("UPDATE KARVO_Enrolment09 SET " + column +
                                   " = ? WHERE SchCd = ? AND Ac_Year = ? AND ItemIdGroup = 1 AND CasteId = 1",
                               {v, at, year}),
                  0)
            << tran.SQLErrText;
        ASSERT_EQ(tran.SQLNRows, 1);
    }
    void set(const std::string& column, const db::Value& v) { set(column, v, school); }
    // The first school of the district with the row the test changes.
    void pickSchool(std::string& out, const std::string& district) {
        ASSERT_EQ(tran.selectInto("SELECT MIN(SchCd) FROM KARVO_Enrolment09 WHERE Ac_Year = ? AND SUBSTR(SchCd, 1, 4) = ? "
                                  "AND ItemIdGroup = 1 AND CasteId = 1",
                                  {year, district}, {&out}),
                  0)
            << tran.SQLErrText;
        tran.rollback();
        ASSERT_FALSE(out.empty());
    }
    void pickSchool() { pickSchool(school, districts[0]); }
    std::string school;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_P(ImpossibleCounts, AreNamedAndLeftOutOfTheSums) {
    ASSERT_NO_FATAL_FAILURE(pickSchool());
    // The last district's too: a run over every district keeps its views from one district to
    // the next.
    std::string last;
    ASSERT_NO_FATAL_FAILURE(pickSchool(last, districts.back()));
    ASSERT_NE(last, school);
    const bool sqlite = GetParam() == test::Backend::SQLite;
    // Each value as a blank field: the figures the compilation must publish.
    const std::vector<std::pair<std::string, db::Value>> values = [&] {
        std::vector<std::pair<std::string, db::Value>> v = {{"C1_B", db::Value(-7)},
                                                             {"C2_G", db::Value(2147483000LL)}};
        // SQLite holds any integer in a count column, and turns a larger one into a floating value.
        if (sqlite) v.push_back({"C3_B", db::Value(9223372036854775807LL)});
        if (sqlite) v.push_back({"C4_G", db::Value(1e19)});
        // and a text as it was written, which is no count either
        if (sqlite) v.push_back({"C5_B", db::Value(std::string("abc"))});
        if (sqlite) v.push_back({"C6_G", db::Value(std::string())});
        return v;
    }();
    for (const auto& [column, value] : values) {
        set(column, db::Value());
        set(column, db::Value(), last);
    }
    ASSERT_EQ(tran.commit(), 0);
    const test::TavoResult blank = test::runTavo(compileArgs());
    ASSERT_EQ(blank.code, 0) << blank.output;
    std::map<std::string, std::vector<std::string>> reference;
    for (const auto& d : districts) reference[d] = rowsOf(d);
    tran.rollback();

    for (const auto& [column, value] : values) {
        set(column, value);
        set(column, value, last);
    }
    ASSERT_EQ(tran.commit(), 0);
    const test::TavoResult r = test::runTavo(compileArgs());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Counts left out of the sums (below 0 or above 99,999): " + std::to_string(values.size())))
        << r.output;
    for (const auto& [column, value] : values)
        EXPECT_TRUE(has(r.output, "  " + school + " KARVO_Enrolment09." + column + " = ")) << column << " in\n" << r.output;
    EXPECT_TRUE(has(r.output, school + " KARVO_Enrolment09.C1_B = -7")) << r.output;
    if (sqlite) {
        EXPECT_TRUE(has(r.output, school + " KARVO_Enrolment09.C5_B = 'abc'")) << r.output;
        EXPECT_TRUE(has(r.output, school + " KARVO_Enrolment09.C6_G = ''")) << r.output;
    }
    EXPECT_TRUE(has(r.output, "has successfully been compiled.")) << r.output;
    EXPECT_TRUE(has(r.output, "were left out of the sums (no census form can hold them)")) << r.output;
    EXPECT_TRUE(has(r.output, districts[0] + " : " + school)) << r.output;
    EXPECT_TRUE(has(r.output, districts.back() + " : " + last)) << r.output;
    EXPECT_TRUE(has(r.output, "  " + last + " KARVO_Enrolment09.C1_B = -7")) << r.output;
    for (const auto& d : districts) {
        EXPECT_EQ(rowsOf(d), reference[d]) << d;
        EXPECT_EQ(mark(d), "compiled") << d;
    }
    // The census keeps what it holds.
    std::int64_t kept = 0;
    ASSERT_EQ(tran.selectInto("SELECT C1_B FROM KARVO_Enrolment09 WHERE SchCd = ? AND Ac_Year = ? AND ItemIdGroup = 1 "
                              "AND CasteId = 1",
                              {school, year}, {&kept}),
              0);
    EXPECT_EQ(kept, -7);
    tran.rollback();
}

// One builder called by name leaves them out as the compilation does; so do the pre-designed
// school reports and the village data, over the school totals an older run left too.
TEST_P(ImpossibleCounts, CallsAndTheOtherRunsLeaveThemOutToo) {
    ASSERT_NO_FATAL_FAILURE(pickSchool());
    const std::string base = compile::baseTableBuilder(year);
    const std::vector<std::string> call = {"call", base, year, "--db", dbx->connectString(), "--district", districts[0]};
    // tavo call: the base table and the school totals it rebuilds, as of a blank field
    set("C1_B", db::Value());
    ASSERT_EQ(tran.commit(), 0);
    const test::TavoResult blank = test::runTavo(call);
    ASSERT_EQ(blank.code, 0) << blank.output;
    EXPECT_FALSE(has(blank.output, "Counts left out")) << blank.output;
    const std::vector<std::string> reference = rowsOf(districts[0]);
    set("C1_B", db::Value(-7));
    ASSERT_EQ(tran.commit(), 0);
    const test::TavoResult r = test::runTavo(call);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Counts left out of the sums (below 0 or above 99,999): 1")) << r.output;
    EXPECT_TRUE(has(r.output, "  " + school + " KARVO_Enrolment09.C1_B = -7")) << r.output;
    EXPECT_EQ(rowsOf(districts[0]), reference);

    // The pre-designed school reports and the village data over the school totals of an older
    // run: a total no form can hold is named and read as a blank one.
    const auto totals = [&](const db::Value& v) {
        ASSERT_EQ(tran.execute("UPDATE KARVO_TotEnrolment SET C1_TotB = ? WHERE SchCd = ? AND Ac_Year = ?", {v, school, year}),
                  0)
            << tran.SQLErrText;
        ASSERT_EQ(tran.SQLNRows, 1);
        ASSERT_EQ(tran.execute("UPDATE KARVO_KeyVar SET Checkbit = 0 WHERE Ac_Year = ?", {year}), 0);
        ASSERT_EQ(tran.commit(), 0);
    };
    const auto boys = [&] {
        std::optional<std::int64_t> n;
        EXPECT_EQ(tran.selectInto("SELECT EnrB FROM KARVO_P_School WHERE SchCd = ? AND Ac_Year = ?", {school, year}, {&n}),
                  0)
            << tran.SQLErrText;
        tran.rollback();
        return n;
    };
    const std::vector<std::string> schoolRun = {"compile", "--db", dbx->connectString(), "--year", year,
                                                "--family", "school", "--yes"};
    ASSERT_NO_FATAL_FAILURE(totals(db::Value()));
    const test::TavoResult blankRun = test::runTavo(schoolRun);
    ASSERT_EQ(blankRun.code, 0) << blankRun.output;
    const std::optional<std::int64_t> blankBoys = boys();
    ASSERT_TRUE(blankBoys.has_value());
    ASSERT_NO_FATAL_FAILURE(totals(db::Value(-5)));
    const test::TavoResult run = test::runTavo(schoolRun);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "KARVO_TotEnrolment.C1_TotB = -5")) << run.output;
    EXPECT_TRUE(has(run.output, "were left out of the sums (no census form can hold them)")) << run.output;
    EXPECT_EQ(boys(), blankBoys);
    const test::TavoResult village =
        test::runTavo({"compile", "--db", dbx->connectString(), "--year", year, "--family", "village", "--yes"});
    ASSERT_EQ(village.code, 0) << village.output;
    EXPECT_TRUE(has(village.output, "KARVO_TotEnrolment.C1_TotB = -5")) << village.output;
    EXPECT_TRUE(has(village.output, "Compilation over in")) << village.output;
}

// A run over every district reads them ahead on a connection of its own: each district's list
// as the run's connection finds it, from the census as it stood when the reading began.
TEST_P(ImpossibleCounts, AreReadAheadFromTheCensusAsItStoodWhenTheReadingBegan) {
    ASSERT_NO_FATAL_FAILURE(pickSchool());
    std::string last;
    ASSERT_NO_FATAL_FAILURE(pickSchool(last, districts.back()));
    set("C1_B", db::Value(-7));
    set("C2_G", db::Value(100000));
    set("C1_B", db::Value(-3), last);
    ASSERT_EQ(tran.commit(), 0);
    const auto described = [](const std::vector<compile::ImpossibleCount>& counts) {
        std::vector<std::string> out;
        for (const auto& c : counts) out.push_back(compile::describe(c));
        return out;
    };
    std::map<std::string, std::vector<std::string>> expected;
    for (const auto& d : districts) {
        std::vector<compile::ImpossibleCount> odd;
        ASSERT_TRUE(compile::findImpossibleCounts(tran, year, d, odd).ok()) << tran.SQLErrText;
        expected[d] = described(odd);
    }
    ASSERT_EQ(expected[districts[0]].size(), 2u);
    ASSERT_EQ(expected[districts[0]][0], school + " KARVO_Enrolment09.C1_B = -7");

    const std::unique_ptr<compile::CountsAhead> ahead = compile::CountsAhead::start(tran, year, districts);
    ASSERT_NE(ahead, nullptr);
    // Written by the run after the reading began: not in its lists.
    set("C3_B", db::Value(-9), last);
    ASSERT_EQ(tran.commit(), 0);
    for (const auto& d : districts) {
        std::vector<compile::ImpossibleCount> odd;
        ASSERT_TRUE(ahead->take(d, odd).ok()) << d;
        EXPECT_EQ(described(odd), expected[d]) << d;
    }
    std::vector<compile::ImpossibleCount> again;
    EXPECT_FALSE(ahead->take(districts[0], again).ok());
    EXPECT_FALSE(ahead->take("9999", again).ok());
}

INSTANTIATE_TEST_SUITE_P(Backends, ImpossibleCounts, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
