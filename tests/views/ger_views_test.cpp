// The gross enrolment ratio views: population per place of the report level and enrolment per
// district, by caste selector; choices refused before any SQL is built; database failures shown
// without the statement.
#include <gtest/gtest.h>

#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/db/text.h"
#include "tests/views/fixture.h"
#include "views/views.h"

using namespace tavo;

namespace {

class GerViews : public test::ViewsTest {
protected:
    int build(std::optional<int> level, std::optional<int> caste, std::optional<int> entry,
              const std::string& year = "2009-10") {
        return views::wf_view_ger(ctx, year, views::GerChoice{level, caste, entry});
    }
    std::string columns(const std::string& view) {
        db::ResultSet rs;
        EXPECT_EQ(tran.query("SELECT * FROM " + view + " WHERE 1 = 0", {}, rs), 0) << tran.SQLErrText;
        std::string out;
        for (const std::string& c : rs.columns) out += (out.empty() ? "" : ",") + text::lower(c);
        return out;
    }
    static constexpr const char* kTotEnr =
        "SELECT DistCd, C1To5_TotEnr, C1To5_TotEnrB, C1To5_TotEnrG, C6To8_TotEnr, C6To8_TotEnrB, C6To8_TotEnrG, "
        "Enr1To5_Age, Enr1To5_AgeB, Enr1To5_AgeG, Enr6To8_Age, Enr6To8_AgeB, Enr6To8_AgeG FROM KARVO_V_TotEnr "
        "ORDER BY DistCd";
};

// District 0901: schools A and B alike count twice (closed and unrecorded schools not at all);
// only A has age rows (class 1 age 6, class 5 age 10, class 8 age 13). District 0902 has no
// school and reads zeros.
struct EnrCase {
    int caste;
    const char* row0901;
};
const EnrCase kEnrCases[] = {
    {0, "0901,220,20,200,18,8,10,3,1,2,3,3,0"},
    {2, "0901,44,4,40,0,0,0,3,1,2,3,3,0"},
    {3, "0901,66,6,60,8,8,0,3,1,2,3,3,0"},
    {5, "0901,55,5,50,0,0,0,3,1,2,3,3,0"},  // the Muslim columns, A only
};

TEST_P(GerViews, EnrolmentPerDistrictByCaste) {
    fill();
    for (const EnrCase& c : kEnrCases) {
        SCOPED_TRACE("caste " + std::to_string(c.caste));
        ASSERT_EQ(build(0, c.caste, 1), 0) << boxes();
        EXPECT_EQ(rows(kTotEnr), std::string(c.row0901) + ";0902,0,0,0,0,0,0,0,0,0,0,0,0");
    }
    EXPECT_TRUE(ui.boxes.empty()) << boxes();
}

TEST_P(GerViews, PopulationCutToTheReportLevel) {
    fill();
    // Block rows summed to the district; the district row (level 0) and 2012-13 are not read.
    ASSERT_EQ(build(0, 0, 1), 0) << boxes();
    EXPECT_EQ(rows("SELECT * FROM KARVO_V_Population"), "0901,2009-10,35,70,15,20,30,40");
    EXPECT_EQ(columns("KARVO_V_Population"),
              "distcd,ac_year,totpop_6to10,totpop_11to13,totpop_6to10b,totpop_6to10g,totpop_11to13b,totpop_11to13g");
    // One group lists each band with its sexes; per block, a block without figures reads zeros.
    ASSERT_EQ(build(1, 2, 1), 0) << boxes();
    EXPECT_EQ(rows("SELECT * FROM KARVO_V_Population ORDER BY DISTCD"), "090101,2009-10,3,1,2,7,3,4;090102,2009-10,0,0,0,0,0,0");
    EXPECT_EQ(columns("KARVO_V_Population"),
              "distcd,ac_year,totpop_6to10,totpop_6to10b,totpop_6to10g,totpop_11to13,totpop_11to13b,totpop_11to13g");
    // Entered at district level: only the district row.
    ASSERT_EQ(build(0, 0, 0), 0) << boxes();
    EXPECT_EQ(rows("SELECT DISTCD, TotPop_6To10B FROM KARVO_V_Population"), "0901,999");
    // The enrolment view stays per district at any level.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_V_TotEnr"), 2);
}

TEST_P(GerViews, RefusedChoicesAndFailures) {
    fill();
    ASSERT_EQ(build(0, 0, 1), 0) << boxes();
    ui.answerAll(1);
    struct Case {
        std::optional<int> level, caste, entry;
        std::string year;
        bool enrolmentBuilt;
    };
    const Case cases[] = {
        {0, 0, 1, "2009-10' OR '1' = '1", false},  // the year is checked for its form
        {0, 0, 1, "", false},
        {0, 6, 1, "2009-10", false},
        {0, std::nullopt, 1, "2009-10", false},
        {4, 0, 1, "2009-10", true},
        {std::nullopt, 0, 1, "2009-10", true},
        {0, 0, std::nullopt, "2009-10", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year + " level " + std::to_string(c.level.value_or(-1)) + " caste " +
                     std::to_string(c.caste.value_or(-1)));
        ui.boxes.clear();
        EXPECT_EQ(build(c.level, c.caste, c.entry, c.year), -1);
        ASSERT_EQ(ui.boxes.size(), 1u) << boxes();
        EXPECT_EQ(ui.boxes[0].title, "Error in Creating View KARVO_V_Population");
        // Nothing of an earlier choice is left under the names.
        EXPECT_FALSE(readable("KARVO_V_Population"));
        EXPECT_EQ(readable("KARVO_V_TotEnr"), c.enrolmentBuilt);
    }
    // A database failure shows the database's text, then " SQL : " and the statement it refused.
    exec("DROP TABLE KARVO_Population_All");
    ui.boxes.clear();
    EXPECT_EQ(build(0, 0, 1), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Error in Creating View KARVO_V_Population");
    const std::string& text = ui.boxes[0].text;
    const size_t sql = text.find(" SQL : CREATE TEMP VIEW Karvo_V_Population AS SELECT ");
    ASSERT_NE(sql, std::string::npos) << text;
    EXPECT_GT(sql, 0u) << "the database's text comes first";
    EXPECT_NE(text.find("KARVO_Population_All", sql), std::string::npos) << text;
    EXPECT_TRUE(readable("KARVO_V_TotEnr"));
}

// The 2012 form: KARVO_POPDROPNENR's population rows (TableId 1) of the level entry level + 1,
// the minority columns without an underscore; a failure of either view is said and returned.
TEST_P(GerViews, From2012TheLevelCountsFromOne) {
    fill();
    if (!census::table("KARVO_POPDROPNENR")) {
        db::TableDef t{"KARVO_POPDROPNENR", {db::vchr("DBVHCd", 11), db::chr("Ac_Year", 7), db::num("TableId", 1),
                                             db::num("LevelId", 1)}, {}};
        for (const char* gr : {"TOT", "GEN", "SC", "ST", "OBC", "MIN"})
            for (const char* b : {"610B", "610G", "1113B", "1113G"}) t.columns.push_back(db::num(std::string(gr) + b, 7));
        ASSERT_EQ(db::createTableIfMissing(tran, t), 0) << tran.SQLErrText;
    }
    // Blocks (level 2) of 0901, a district row (level 1), another table's row and another year's.
    exec("INSERT INTO KARVO_POPDROPNENR (DBVHCd, Ac_Year, TableId, LevelId, TOT610B, TOT610G, MIN610B, MIN1113G) "
         "VALUES ('090101', '2012-13', 1, 2, 10, 20, 1, 2), ('090102', '2012-13', 1, 2, 5, NULL, 3, 4), "
         "('0901', '2012-13', 1, 1, 900, 900, 9, 9), ('090101', '2012-13', 2, 2, 700, 700, 7, 7), "
         "('090101', '2011-12', 1, 2, 600, 600, 6, 6)");
    g.isyear = "2012-13";
    auto build2012 = [&](std::optional<int> level, int caste, int entry, const std::string& year = "2012-13") {
        return views::wf_view_ger2012(ctx, year, views::GerChoice{level, caste, entry});
    };
    ASSERT_EQ(build2012(0, 0, 1), 0) << boxes();
    EXPECT_EQ(rows("SELECT DISTCD, TotPop_6To10, TotPop_6To10B, TotPop_6To10G FROM KARVO_V_Population"), "0901,35,15,20");
    ASSERT_EQ(build2012(1, 5, 1), 0) << boxes();
    EXPECT_EQ(rows("SELECT DISTCD, TotPop_6To10B, TotPop_11To13G FROM KARVO_V_Population ORDER BY DISTCD"),
              "090101,1,2;090102,3,4");
    ASSERT_EQ(build2012(0, 0, 0), 0) << boxes();
    EXPECT_EQ(rows("SELECT DISTCD, TotPop_6To10B FROM KARVO_V_Population"), "0901,900");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_V_TotEnr"), 2);
    EXPECT_TRUE(ui.boxes.empty()) << boxes();
    // Refused and failed: the year's form, the level, and a missing enrolment table.
    ui.answerAll(1);
    EXPECT_EQ(build2012(0, 0, 1, "2012-13' OR '1' = '1"), -1);
    EXPECT_EQ(build2012(4, 0, 1), -1);
    exec("DROP VIEW IF EXISTS KARVO_V_TotEnr");
    exec("DROP TABLE KARVO_Enrolment");
    ui.boxes.clear();
    EXPECT_EQ(build2012(0, 0, 1), -1);
    ASSERT_EQ(ui.boxes.size(), 1u) << boxes();
    EXPECT_EQ(ui.boxes[0].title, "Error in Creating View Karvo_V_TotEnr");
    EXPECT_TRUE(readable("KARVO_V_Population"));
}

INSTANTIATE_TEST_SUITE_P(Backends, GerViews, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
