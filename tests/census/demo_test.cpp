/*
 * Generates small made-up censuses on each backend and questions them in SQL. Most tests call
 * generate(), which fills a new database through t_ from a given number of schools and a seed, and
 * then run lists of counting queries: a contradiction must be found 0 times, an odd case at least
 * once. scalar() runs such a query and dump() fetches whole tables for comparison. The checks for
 * odd cases depend on the size and seed, since a rare case may not turn up in a smaller census.
 * The last test uses createDemoDatabase() instead, to check refusal and forced replacement.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "census/demo.h"
#include "census/tables.h"
#include "platform/db/transaction.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

// A NULL result, which SUM and MIN give over no rows, becomes -1 and so fails a check for 0 as
// well as a check for more than 0. A query that cannot run is reported with its text and the
// error, and the test carries on with the next one.
std::int64_t scalar(db::Transaction& t, const std::string& sql) {
    std::optional<std::int64_t> v;
    EXPECT_EQ(t.selectInto(sql, {}, {&v}), 0) << sql << ": " << t.SQLErrText;
    return v.value_or(-1);
}

// The order must name columns that together identify a row, such as SchCd, Ac_Year and SlNo for
// teachers. SQL leaves the order of ties open, so with a shorter list two equal tables could
// compare as different.
std::vector<db::Values> dump(db::Transaction& t, const std::string& table, const std::string& order) {
    db::ResultSet rs;
    EXPECT_EQ(t.query("SELECT * FROM " + table + " ORDER BY " + order, {}, rs), 0) << t.SQLErrText;
    return rs.rows;
}

class DemoCensus : public ::testing::TestWithParam<test::Backend> {
protected:
    // One modest census shared by the invariant checks of a backend.
    void generate(int schools, std::uint64_t seed) {
        // The database comes first, then the connection, then the rows. Only the number of schools
        // and the seed are set; the other options keep their defaults. ASSERT_EQ leaves just this
        // helper, so after a failed generation the calling test still goes on.
        db_ = std::make_unique<test::TestDb>(GetParam());
        db_->connect(t_);
        census::DemoOptions o;
        o.schools = schools;
        o.seed = seed;
        ASSERT_EQ(census::generateDemo(t_, o, &sum_), 0) << t_.SQLErrText;
    }
    // Declared before t_ so that it is destroyed after it: members are destroyed in reverse order,
    // and the connection should be gone before the database it uses.
    std::unique_ptr<test::TestDb> db_;
    db::Transaction t_;
    // Filled by generateDemo(); the test of the codes compares its counts with the rows found in
    // the tables.
    census::DemoSummary sum_;
};

TEST_P(DemoCensus, SameSeedSameRowsOtherSeedOtherRows) {
    // Every call builds its own database, so the two runs with seed 7 have nothing in common but
    // their options. The local database is declared before the transaction for the same reason as
    // in the fixture.
    auto rowsOf = [&](std::uint64_t seed) {
        test::TestDb d(GetParam());
        db::Transaction t;
        d.connect(t);
        census::DemoOptions o;
        o.schools = 80;
        o.seed = seed;
        EXPECT_EQ(census::generateDemo(t, o), 0) << t.SQLErrText;
        std::vector<std::vector<db::Values>> all;
        all.push_back(dump(t, "KARVO_School", "SchCd"));
        all.push_back(dump(t, "KARVO_Master", "SchCd, Ac_Year"));
        all.push_back(dump(t, "KARVO_BldEqp", "SchCd, Ac_Year"));
        all.push_back(dump(t, "KARVO_Teacher", "SchCd, Ac_Year, SlNo"));
        all.push_back(dump(t, "KARVO_Enrolment09", "SchCd, Ac_Year, ItemIdGroup, CasteId"));
        return all;
    };
    const auto a = rowsOf(7), b = rowsOf(7), c = rowsOf(8);
    // Index 1 is KARVO_Master. Two censuses without rows would also be equal, so the comparison
    // means something only once there are rows.
    ASSERT_FALSE(a[1].empty());
    EXPECT_EQ(a, b);
    // One differing value in one of the five tables is enough here. A generator that ignored its
    // seed would pass the line above and fail this one.
    EXPECT_NE(a, c);
}

// On PostgreSQL the census comes with the planner's statistics of every table written, its
// newest year among the values the planner knows: the server's background analysis, due some
// time after the last commit, is not waited for.
TEST_P(DemoCensus, EveryTableWrittenIsAnalysed) {
    if (GetParam() != test::Backend::PostgreSQL) GTEST_SKIP() << "SQLite's planner reads no statistics here";
    generate(120, 4);
    // PostgreSQL notes an explicit ANALYZE in last_analyze and the background one in
    // last_autoanalyze. A NULL here therefore marks a table the generator itself did not analyse,
    // even if the server has done so meanwhile.
    EXPECT_EQ(scalar(t_,
                     "SELECT COUNT(*) FROM pg_stat_user_tables WHERE schemaname = current_schema() AND "
                     "last_analyze IS NULL"),
              0);
    // PostgreSQL folds unquoted names to lower case, and its catalogue views list them that way.
    // most_common_vals has the type anyarray, which ANY cannot search for a text, hence the casts
    // to text and then to text[]. A column has one row in pg_stats, so the count is 1 if the
    // newest year is among its common values and 0 if not.
    for (const char* table : {"karvo_master", "karvo_enrolment09", "karvo_teacher"})
        EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM pg_stats WHERE schemaname = current_schema() AND tablename = '" +
                                 std::string(table) + "' AND attname = 'ac_year' AND '" + census::demoYears().back() +
                                 "' = ANY (most_common_vals::text::text[])"),
                  1)
            << table;
}

// Place codes contain the codes of the places above them. In 23010100001 the first 2 digits are
// the state, 4 the district (2301), 6 the block (230101), 9 the village (230101000) and all 11 the
// school. The cluster code stands beside this chain: it has 10 digits and shares only the 6 of the
// block, so a school has to carry it in a column of its own.
TEST_P(DemoCensus, CodesNestAndEveryPlaceIsListed) {
    generate(500, 3);
    EXPECT_EQ(sum_.schools, 500);
    EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM KARVO_School"), 500);
    // The whole census lies in one state, whatever the number of schools.
    EXPECT_EQ(scalar(t_, "SELECT COUNT(DISTINCT SUBSTR(SchCd, 1, 2)) FROM KARVO_School"), 1);
    // Each query counts the rows that break one rule. The two count checks are differences
    // instead, and may come out negative: districts listed less districts that have a school, and
    // villages listed less the number the generator reported. They too must be 0, so a place too
    // many is caught like one too few.
    struct Case {
        const char* what;
        std::string sql;
    } broken[] = {
        {"school code length", "SELECT COUNT(*) FROM KARVO_School WHERE LENGTH(SchCd) <> 11"},
        {"district of school", "SELECT COUNT(*) FROM KARVO_School s WHERE NOT EXISTS (SELECT 1 FROM KARVO_District d "
                               "WHERE d.DistCd = SUBSTR(s.SchCd, 1, 4))"},
        {"block of school", "SELECT COUNT(*) FROM KARVO_School s WHERE NOT EXISTS (SELECT 1 FROM KARVO_Block b "
                            "WHERE b.BlkCd = SUBSTR(s.SchCd, 1, 6) AND b.DistCd = SUBSTR(s.SchCd, 1, 4))"},
        {"village of school", "SELECT COUNT(*) FROM KARVO_School s WHERE NOT EXISTS (SELECT 1 FROM KARVO_Village v "
                              "WHERE v.VilCd = SUBSTR(s.SchCd, 1, 9) AND v.CluCd = s.CluCd)"},
        {"cluster of school", "SELECT COUNT(*) FROM KARVO_School s WHERE LENGTH(s.CluCd) <> 10 OR "
                              "SUBSTR(s.CluCd, 1, 6) <> SUBSTR(s.SchCd, 1, 6) OR NOT EXISTS "
                              "(SELECT 1 FROM KARVO_Cluster c WHERE c.CluCd = s.CluCd)"},
        {"key variables", "SELECT COUNT(*) FROM KARVO_KeyVar WHERE DistCd <> SUBSTR(SchCd, 1, 4) OR "
                          "BlkCd <> SUBSTR(SchCd, 1, 6) OR VilCd <> SUBSTR(SchCd, 1, 9) OR LENGTH(CluCd) <> 10"},
        {"master without key row", "SELECT COUNT(*) FROM KARVO_Master m WHERE NOT EXISTS (SELECT 1 FROM "
                                   "KARVO_KeyVar k WHERE k.SchCd = m.SchCd AND k.Ac_Year = m.Ac_Year)"},
        {"unlisted school", "SELECT COUNT(*) FROM KARVO_Master m WHERE NOT EXISTS (SELECT 1 FROM KARVO_School s "
                            "WHERE s.SchCd = m.SchCd)"},
        {"district count", "SELECT COUNT(*) - (SELECT COUNT(DISTINCT SUBSTR(SchCd, 1, 4)) FROM KARVO_School) "
                           "FROM KARVO_District"},
        {"cluster of village", "SELECT COUNT(*) FROM KARVO_Village v WHERE SUBSTR(v.VilCd, 1, 6) <> v.BlkCd OR NOT EXISTS "
                               "(SELECT 1 FROM KARVO_Cluster c WHERE c.CluCd = v.CluCd AND c.BlkCd = v.BlkCd)"},
        {"panchayat of village", "SELECT COUNT(*) FROM KARVO_Village v WHERE NOT EXISTS (SELECT 1 FROM KARVO_Panchayat p "
                                 "WHERE p.PanCd = v.PanCd AND p.BlkCd = v.BlkCd)"},
        {"village records", "SELECT COUNT(*) FROM KARVO_Village v WHERE NOT EXISTS (SELECT 1 FROM KARVO_VilMaster m "
                            "WHERE m.VilCd = v.VilCd AND m.Ac_Year = '2012-13')"},
        // Every block has a village without a school, numbered after its villages with one (whose
        // numbers, and so their draws, stay as they were).
        {"block without a village lacking a school",
         "SELECT COUNT(*) FROM KARVO_Block b WHERE NOT EXISTS (SELECT 1 FROM KARVO_Village v WHERE v.BlkCd = b.BlkCd "
         "AND NOT EXISTS (SELECT 1 FROM KARVO_School s WHERE SUBSTR(s.SchCd, 1, 9) = v.VilCd))"},
        {"village without a school before one with",
         "SELECT COUNT(*) FROM KARVO_Village v WHERE NOT EXISTS (SELECT 1 FROM KARVO_School s WHERE SUBSTR(s.SchCd, 1, 9) "
         "= v.VilCd) AND v.VilCd < (SELECT MAX(SUBSTR(s.SchCd, 1, 9)) FROM KARVO_School s WHERE SUBSTR(s.SchCd, 1, 6) = "
         "v.BlkCd)"},
        {"village count", "SELECT COUNT(*) - " + std::to_string(sum_.villages) + " FROM KARVO_Village"},
    };
    // The label is printed with a failure, since the number alone would not tell which rule was
    // broken.
    for (const auto& c : broken) EXPECT_EQ(scalar(t_, c.sql), 0) << c.what;
}

TEST_P(DemoCensus, EachYearInTheTablesOfItsGeneration) {
    generate(300, 5);
    // Rows per year: + must have rows, - must have none.
    struct Case {
        // Forms overlap: KARVO_Enrolment has rows up to 2011-12 and KARVO_Enrolment09 from 2009-10
        // on, so the three years between them are in both. A new table needs a line here with its
        // own five signs.
        const char* table;
        const char* years;  // one sign per year 2008-09 .. 2012-13
    } cases[] = {
        {"KARVO_Master", "+++++"},       {"KARVO_KeyVar", "+++++"},       {"KARVO_BldEqp", "+++++"},
        {"KARVO_Teacher", "+++++"},      {"KARVO_TotEnrolment", "+++++"}, {"KARVO_EnrMedInstr", "+++++"},
        {"KARVO_Enrolment", "++++-"},    {"KARVO_Repeaters", "++++-"},    {"KARVO_ExamResult", "+++++"},
        {"KARVO_Enrolment09", "-++++"},  {"KARVO_Repeaters09", "-++++"},  {"KARVO_Examination09", "-++++"},
        {"KARVO_BldEqp09", "-++++"},     {"KARVO_Master09", "-++++"},     {"KARVO_Enrolment912", "++++-"},
        {"KARVO_EnrAgeByCaste", "----+"}, {"KARVO_Population_All", "+++++"}, {"KARVO_Cycle", "+++++"},
        {"KARVO_Population", "+++++"},   {"KARVO_Dropout", "+++++"},      {"KARVO_NvrEnrolled", "+++++"},
        {"KARVO_PIncentives", "+++++"},  {"KARVO_UIncentives", "+++++"},  {"KARVO_TotPIncentives", "+++++"},
        {"KARVO_TotUIncentives", "+++++"}, {"KARVO_MDM", "+++++"},         {"KARVO_RTEInfo", "+++++"},
        {"KARVO_EnrolAge", "++++-"},     {"KARVO_EnrolAge912", "-+++-"},  {"KARVO_Disability", "+++++"},
        {"KARVO_Disability912", "+++++"}, {"KARVO_Disability09", "-++++"}, {"KARVO_ExamResult912", "+++++"},
        {"KARVO_Repeaters912", "++++-"}, {"KARVO_Attendance09", "-++++"}, {"KARVO_Incentives09", "-++++"},
        {"KARVO_EnrMedInstr912", "-+++-"}, {"KARVO_EnrByCasteMedium", "----+"}, {"KARVO_Facilities", "----+"},
        {"KARVO_POPDROPNENR", "----+"},  {"KARVO_VilMaster", "+++++"},    {"Tavo2k_Master", "+----"},
        {"KARVO_SMDC", "----+"},
    };
    const auto& years = census::demoYears();
    // The sign strings are indexed with the position of the year, so a sixth year would compare
    // with the end of each string. The test stops here instead until the table is extended.
    ASSERT_EQ(years.size(), 5u);
    for (const auto& c : cases)
        for (size_t y = 0; y < years.size(); ++y) {
            // Declared inside the loop, so that each table and year starts without a value and no
            // count is carried over from the one before.
            std::optional<std::int64_t> n;
            ASSERT_EQ(t_.selectInto(std::string("SELECT COUNT(*) FROM ") + c.table + " WHERE Ac_Year = ?", {years[y]},
                                    {&n}),
                      0)
                << t_.SQLErrText;
            // COUNT(*) gives a row even for an empty table, so after the successful select n holds
            // a number. Both directions are checked: rows in a year marked - fail just like no
            // rows in a year marked +.
            EXPECT_EQ(*n > 0, c.years[y] == '+') << c.table << " " << years[y];
        }
    // Classes 9 to 12 of the medium table only from the item generation on.
    EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM KARVO_EnrMedInstr WHERE Ac_Year = '2008-09' AND C9_B IS NOT NULL"), 0);
    // The secondary management codes belong to the 2012 layout.
    EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM KARVO_Master WHERE Ac_Year < '2012-13' AND SchMgtS IS NOT NULL"), 0);
    // Without this line the check above would also pass if the column were never filled in any
    // year.
    EXPECT_GT(scalar(t_, "SELECT COUNT(*) FROM KARVO_Master WHERE Ac_Year = '2012-13' AND SchMgtS IS NOT NULL"), 0);
}

TEST_P(DemoCensus, OddCasesAppearAndFiguresAgree) {
    generate(500, 11);
    // The quotes are part of the text, because it is pasted into the SQL and not bound as a
    // parameter.
    const char* year = "'2012-13'";
    // Cases that reports have to cope with and that a too tidy census would lack. In the crowded
    // schools the pupils of classes 1 to 5 are set against 60 per teacher: with 2 teachers it
    // takes 121 pupils. The inner join leaves out schools without teachers, so these cannot count
    // as crowded.
    struct Case {
        const char* what;
        std::string sql;
    } present[] = {
        {"closed schools", "SELECT COUNT(*) FROM KARVO_KeyVar WHERE SchStatus = 1"},
        {"status not recorded", "SELECT COUNT(*) FROM KARVO_KeyVar WHERE SchStatus IS NULL"},
        {"category 6", "SELECT COUNT(*) FROM KARVO_KeyVar WHERE SchCat = 6"},
        {"category 7", "SELECT COUNT(*) FROM KARVO_KeyVar WHERE SchCat = 7"},
        {"category 9", "SELECT COUNT(*) FROM KARVO_KeyVar WHERE SchCat = 9"},
        {"managements 7 and 8", "SELECT COUNT(*) FROM KARVO_KeyVar WHERE SchMgt IN (7, 8)"},
        {"management 9", "SELECT COUNT(*) FROM KARVO_KeyVar WHERE SchMgt = 9"},
        {"area not recorded", "SELECT COUNT(*) FROM KARVO_KeyVar WHERE RurUrb IS NULL OR RurUrb = 9"},
        {"no building row", "SELECT COUNT(*) FROM KARVO_KeyVar k WHERE NOT EXISTS (SELECT 1 FROM KARVO_BldEqp b "
                            "WHERE b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year)"},
        {"no building", "SELECT COUNT(*) FROM KARVO_BldEqp WHERE BldStatus = 5"},
        {"no-response water", "SELECT COUNT(*) FROM KARVO_BldEqp WHERE Water = 9"},
        {"null counts", "SELECT COUNT(*) FROM KARVO_Enrolment09 WHERE C1_B IS NULL"},
        {"medium 0 rows", "SELECT COUNT(*) FROM KARVO_EnrMedInstr WHERE Medium = 0"},
        {"single-teacher schools",
         std::string("SELECT COUNT(*) FROM (SELECT SchCd FROM KARVO_Teacher WHERE Ac_Year = ") + year +
             " GROUP BY SchCd HAVING COUNT(*) = 1) x"},
        {"crowded schools",
         std::string("SELECT COUNT(*) FROM KARVO_TotEnrolment e JOIN (SELECT SchCd, COUNT(*) n FROM KARVO_Teacher "
                     "WHERE Ac_Year = ") + year + " GROUP BY SchCd) t ON t.SchCd = e.SchCd WHERE e.Ac_Year = " + year +
             " AND e.C1_TotB + e.C1_TotG + e.C2_TotB + e.C2_TotG + e.C3_TotB + e.C3_TotG + e.C4_TotB + e.C4_TotG + "
             "e.C5_TotB + e.C5_TotG > 60 * t.n"},
    };
    // One occurrence satisfies a case. If the generator's proportions change and a rare case
    // disappears at this size, a larger census or another seed may bring it back.
    for (const auto& c : present) EXPECT_GT(scalar(t_, c.sql), 0) << c.what;

    // Pupils per teacher over the state: around thirty.
    const auto pupils = scalar(t_, std::string("SELECT SUM(C1_TotB + C1_TotG + C2_TotB + C2_TotG + C3_TotB + C3_TotG + "
                                               "C4_TotB + C4_TotG + C5_TotB + C5_TotG + C6_TotB + C6_TotG + C7_TotB + "
                                               "C7_TotG + C8_TotB + C8_TotG + C9_TotB + C9_TotG + C10_TotB + C10_TotG + "
                                               "C11_TotB + C11_TotG + C12_TotB + C12_TotG) FROM KARVO_TotEnrolment "
                                               "WHERE Ac_Year = ") + year);
    const auto teachers = scalar(t_, std::string("SELECT COUNT(*) FROM KARVO_Teacher WHERE Ac_Year = ") + year);
    // With no teachers both limits below would be 0 and their failures would say little, so the
    // test stops here.
    ASSERT_GT(teachers, 0);
    // Multiplying avoids a rounded quotient. For 1000 teachers the pupils must lie between 22001
    // and 39999; the limits are wide because the ratio is one of the whole state, not of each
    // school.
    EXPECT_GT(pupils, 22 * teachers);
    EXPECT_LT(pupils, 40 * teachers);
    // Closed schools have no pupils and no teachers.
    EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM KARVO_KeyVar k WHERE SchStatus = 1 AND (EXISTS (SELECT 1 FROM "
                         "KARVO_Teacher t WHERE t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year) OR EXISTS (SELECT 1 FROM "
                         "KARVO_TotEnrolment e WHERE e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year))"),
              0);
    // The class totals equal the four social groups of the item rows (nulls counted as 0).
    EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM KARVO_TotEnrolment e JOIN (SELECT SchCd, Ac_Year, "
                         "SUM(COALESCE(C3_B, 0)) b, SUM(COALESCE(C3_G, 0)) g FROM KARVO_Enrolment09 WHERE ItemIdGroup = 1 "
                         "AND CasteId IN (1, 2, 3, 4) GROUP BY SchCd, Ac_Year) i ON i.SchCd = e.SchCd AND "
                         "i.Ac_Year = e.Ac_Year WHERE e.C3_TotB <> i.b OR e.C3_TotG <> i.g"),
              0);
    // Classrooms stay near the number of teachers.
    EXPECT_EQ(scalar(t_, std::string("SELECT COUNT(*) FROM KARVO_BldEqp b JOIN (SELECT SchCd, COUNT(*) n FROM "
                                     "KARVO_Teacher WHERE Ac_Year = ") + year + " GROUP BY SchCd) t ON t.SchCd = b.SchCd "
                                     "WHERE b.Ac_Year = " + year + " AND b.ClRooms > t.n + 1"),
              0);
}

// Children out of school are entered by village, block and district, each level the sum of the
// one below; the population by village too. Incentives go to pupils of government and aided
// schools only, never to more pupils than the stage has, the one-row form equal to the totals.
TEST_P(DemoCensus, OutOfSchoolChildrenAndIncentivesAgree) {
    generate(500, 5);
    // Both tables have the same columns and are put through the same checks; the three levels are
    // numbered in CodeId.
    const std::string levels[] = {"KARVO_Dropout", "KARVO_NvrEnrolled"};
    for (const auto& table : levels) {
        SCOPED_TRACE(table);
        // CodeId 0 is a district, 1 a block and 2 a village. Each level must have some children,
        // or the comparison of sums further down could pass on zeros.
        for (int level : {0, 1, 2}) {
            EXPECT_GT(scalar(t_, "SELECT COUNT(*) FROM " + table + " WHERE CodeId = " + std::to_string(level) +
                                     " AND Ac_Year = '2011-12' AND TOT610B > 0"),
                      0)
                << "level " << level;
        }
        // Each block and district row against the sum of the rows one level below it.
        for (const auto& [level, length] : {std::pair{1, 6}, std::pair{0, 4}}) {
            // The length of the code at the upper level: 6 digits for a block, 4 for a district.
            // Cutting the lower level's codes to this length gives the code of the place they
            // belong to.
            const std::string l = std::to_string(length);
            // The inner query adds up the rows of level + 1 by the shortened code, and the join
            // sets each sum beside the row of the upper level. For level 1 the villages whose
            // codes begin with 230101 are added and compared with the block row 230101 of the same
            // year. Three columns stand for the rest, one each from the TOT, OBC and MIN groups.
            // Only codes found on both levels are compared.
            EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM " + table + " p JOIN (SELECT SUBSTR(BVHCode, 1, " + l +
                                     ") code, Ac_Year, SUM(TOT610B) b, SUM(OBC1113G) g, SUM(MIN610G) m FROM " + table +
                                     " WHERE CodeId = " + std::to_string(level + 1) + " GROUP BY SUBSTR(BVHCode, 1, " +
                                     l + "), Ac_Year) s ON s.code = p.BVHCode AND s.Ac_Year = p.Ac_Year WHERE p.CodeId = " +
                                     std::to_string(level) + " AND (p.TOT610B <> s.b OR p.OBC1113G <> s.g OR "
                                                             "p.MIN610G <> s.m)"),
                      0)
                << "level " << level;
        }
        // A group never above the total.
        EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM " + table + " WHERE SC610B > TOT610B OR GEN1113G > TOT1113G"), 0);
    }
    // Every village must have its own population row in the newest year, including those without a
    // school.
    EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM KARVO_Village v WHERE NOT EXISTS (SELECT 1 FROM KARVO_Population_All p "
                         "WHERE p.BVHCode = v.VilCd AND p.CodeId = 2 AND p.Ac_Year = '2012-13')"),
              0);
    // Both sums use the village level alone. Adding the levels together would count each child
    // three times, as blocks and districts repeat the figures of their villages.
    EXPECT_GT(scalar(t_, "SELECT SUM(TOT610B) FROM KARVO_Population_All WHERE CodeId = 2 AND Ac_Year = '2012-13'"),
              scalar(t_, "SELECT SUM(TOT610B) FROM KARVO_Dropout WHERE CodeId = 2 AND Ac_Year = '2012-13'"));
    // KARVO_Population has one row for each district and year. With three districts and five years
    // there are 15 rows, and 3 - 15 / 5 is 0. The 5 has to follow the number of years generated.
    EXPECT_EQ(scalar(t_, "SELECT COUNT(DISTINCT DistCd) - COUNT(*) / 5 FROM KARVO_Population"), 0);

    // Incentives: the stage's pupils bound every figure; private schools have none.
    const std::pair<const char*, const char*> stages[] = {
        {"KARVO_TotPIncentives", "C1_TotG + C2_TotG + C3_TotG + C4_TotG + C5_TotG"},
        {"KARVO_TotUIncentives", "C6_TotG + C7_TotG + C8_TotG"}};
    // The second member is a piece of SQL, the number of girls in the stage: classes 1 to 5 for
    // one table, 6 to 8 for the other. It is pasted into the comparisons below, where + binds
    // tighter than >, so it needs no brackets.
    for (const auto& [table, girls] : stages) {
        SCOPED_TRACE(table);
        // Shows that incentives were given at all; the limits below would hold just as well for a
        // table of zeros.
        EXPECT_GT(scalar(t_, std::string("SELECT COUNT(*) FROM ") + table + " WHERE Text_G > 0 AND Uniform_B > 0"), 0);
        // The class columns in the pasted sum carry no table alias. They belong to e, which works
        // as long as the incentive table has no columns of the same names.
        EXPECT_EQ(scalar(t_, std::string("SELECT COUNT(*) FROM ") + table + " x JOIN KARVO_TotEnrolment e ON e.SchCd = "
                             "x.SchCd AND e.Ac_Year = x.Ac_Year WHERE x.Text_G > " + girls + " OR x.Uniform_G > " + girls +
                             " OR x.Attend_G > " + girls),
                  0);
        // Managements 1 to 4 are the government and aided schools here, so one above 4 may have no
        // row, not even one of zeros. The management is taken from the key row of the same year.
        EXPECT_EQ(scalar(t_, std::string("SELECT COUNT(*) FROM ") + table + " x JOIN KARVO_KeyVar k ON k.SchCd = x.SchCd "
                             "AND k.Ac_Year = x.Ac_Year WHERE k.SchMgt > 4"),
                  0);
    }
    // The rows are compared whole, so the two tables must also agree in the number and order of
    // their columns, not only in their figures.
    for (const auto& [form, totals] : {std::pair{"KARVO_PIncentives", "KARVO_TotPIncentives"},
                                       std::pair{"KARVO_UIncentives", "KARVO_TotUIncentives"}})
        EXPECT_EQ(dump(t_, form, "SchCd, Ac_Year"), dump(t_, totals, "SchCd, Ac_Year")) << form;
}

// The posts, pin codes, stages, meals and working days follow the school's other records; a
// teacher keeps the subject of appointment from year to year.
TEST_P(DemoCensus, PostsMealsAndWorkingDaysFollowTheSchool) {
    // Size and seed have to bring out every case marked true below, such as schools without meals,
    // as well as enough rows for the rules to apply to.
    generate(500, 3);
    // Rows that must not occur (present false) and odd cases that must (present true).
    const struct {
        const char* what;
        // Many rules have the form (x IS NULL) <> (condition), which is true when the two sides
        // disagree. A school with Mdm_Status 1 but no MealsDays gives TRUE <> FALSE and is
        // counted; one with status 2 and no days gives TRUE <> TRUE and is not. A comparison with
        // a NULL value is neither true nor false, so WHERE drops the row: NOT BETWEEN tests
        // recorded values only.
        const char* sql;
        // A case without a third value is a contradiction that must not occur. In the queries
        // categories 3, 5, 6 and 7 have secondary classes, 3 and 5 higher secondary ones too, and
        // 4, 5 and 7 no primary ones.
        bool present = false;
    } cases[] = {
        {"posts in position other than the teachers",
         "SELECT COUNT(*) FROM KARVO_Master m WHERE m.TchPos <> (SELECT COUNT(*) FROM KARVO_Teacher t WHERE t.SchCd = "
         "m.SchCd AND t.Ac_Year = m.Ac_Year)"},
        {"more in position than sanctioned", "SELECT COUNT(*) FROM KARVO_Master WHERE TchPos > TchSan OR ParaPos > ParaSanct_Ele"},
        {"a village with more than two pin codes in a year",
         "SELECT COUNT(*) FROM (SELECT VilCd, Ac_Year FROM KARVO_Master GROUP BY VilCd, Ac_Year HAVING COUNT(DISTINCT "
         "PinCd) > 2) x"},
        {"upgrading to a stage the school lacks",
         "SELECT COUNT(*) FROM KARVO_Master WHERE (YearUpgrdS IS NULL) <> (SchCat NOT IN (3, 5)) OR (YearUpgrdH IS NULL) "
         "<> (SchCat <> 3) OR YearRecog < EstdYear OR YearUpgrdS < YearRecog"},
        {"meal days without meals", "SELECT COUNT(*) FROM KARVO_MDM WHERE (MealsDays IS NULL) <> (Mdm_Status <> 1) OR "
                                    "MealsDays NOT BETWEEN 150 AND 240"},
        {"primary working days without primary classes",
         "SELECT COUNT(*) FROM KARVO_RTEInfo r JOIN KARVO_KeyVar k ON k.SchCd = r.SchCd AND k.Ac_Year = r.Ac_Year WHERE "
         "(r.WorkDays_Pr IS NULL) <> (k.SchCat IN (4, 5, 7)) OR r.WorkDays_Pr NOT BETWEEN 100 AND 260"},
        {"para teachers in regular posts", "SELECT COUNT(*) FROM KARVO_Teacher WHERE Category >= 4 AND Post_Status <> 2"},
        {"a teacher appointed for another subject the next year",
         "SELECT COUNT(*) FROM (SELECT SchCd, SlNo FROM KARVO_Teacher GROUP BY SchCd, SlNo HAVING COUNT(DISTINCT "
         "AppointSub) > 1) x"},
        {"a village's school with a pin code of its own",
         "SELECT COUNT(*) FROM (SELECT VilCd, Ac_Year FROM KARVO_Master GROUP BY VilCd, Ac_Year HAVING COUNT(DISTINCT "
         "PinCd) = 2) x", true},
        {"schools without meals", "SELECT COUNT(*) FROM KARVO_MDM WHERE Mdm_Status = 2", true},
        {"working days of 125 or fewer", "SELECT COUNT(*) FROM KARVO_RTEInfo WHERE WorkDays_Pr <= 125", true},
        {"working days above 250", "SELECT COUNT(*) FROM KARVO_RTEInfo WHERE WorkDays_Upr > 250", true},
        {"teachers with a disability", "SELECT COUNT(*) FROM KARVO_Teacher WHERE Disability_Type IS NOT NULL", true},
        // The secondary classes' committee: a row for every open school with those classes and
        // none for another, its members adding up to their totals, one head and one chairperson,
        // yes and no as 1 and 2, and nothing of a committee or account the school lacks.
        {"a committee of a school without secondary classes",
         "SELECT COUNT(*) FROM KARVO_SMDC c JOIN KARVO_Master m ON m.SchCd = c.SchCd AND m.Ac_Year = c.Ac_Year WHERE "
         "m.SchCat NOT IN (3, 5, 6, 7)"},
        {"an open secondary school without its committee row",
         "SELECT COUNT(*) FROM KARVO_Master m WHERE m.Ac_Year = '2012-13' AND m.SchStatus = 0 AND m.SchCat IN (3, 5, "
         "6, 7) AND NOT EXISTS (SELECT 1 FROM KARVO_SMDC c WHERE c.SchCd = m.SchCd AND c.Ac_Year = m.Ac_Year)"},
        {"committee members other than their totals",
         "SELECT COUNT(*) FROM KARVO_SMDC WHERE TOT_M <> PARENTS_M + LOCAL_M + EBMC_M + SCST_M + DEO_M + AAD_M + "
         "SUBEXP_M + TCH_M + AHM_M + HM_M + CP_M OR TOT_F <> PARENTS_F + LOCAL_F + EBMC_F + SCST_F + DEO_F + AAD_F + "
         "SUBEXP_F + TCH_F + AHM_F + HM_F + CP_F OR WOMEN_M <> TOT_F OR (SMDC_YN = 1) <> (TOT_M IS NOT NULL)"},
        {"a committee without one head and one chairperson",
         "SELECT COUNT(*) FROM KARVO_SMDC WHERE SMDC_YN = 1 AND (HM_M + HM_F <> 1 OR CP_M + CP_F <> 1)"},
        {"a committee's answer other than yes or no",
         "SELECT COUNT(*) FROM KARVO_SMDC WHERE SMDC_YN NOT IN (1, 2) OR PTA_YN NOT IN (1, 2) OR CCESEC_YN NOT IN (1, "
         "2) OR COALESCE(SIP_YN, 1) NOT IN (1, 2) OR COALESCE(BANKAC_YN, 1) NOT IN (1, 2) OR COALESCE(SBC_YN, 1) NOT "
         "IN (1, 2) OR COALESCE(AC_YN, 1) NOT IN (1, 2) OR COALESCE(SMCSMDC1_YN, 1) NOT IN (1, 2) OR "
         "COALESCE(CCEHSEC_YN, 1) NOT IN (1, 2)"},
        {"meetings, a plan or an account without a committee",
         "SELECT COUNT(*) FROM KARVO_SMDC WHERE SMDC_YN = 2 AND (SMDCMEETING IS NOT NULL OR Meetings IS NOT NULL OR "
         "SIP_YN IS NOT NULL OR BANKAC_YN IS NOT NULL)"},
        {"bank details without an account",
         "SELECT COUNT(*) FROM KARVO_SMDC WHERE (BANKNAME IS NULL) <> (COALESCE(BANKAC_YN, 2) <> 1) OR (IFSC IS NULL) "
         "<> (BANKNAME IS NULL) OR (PTAMEETING IS NULL) <> (PTA_YN <> 1)"},
        {"higher secondary working days without those classes",
         "SELECT COUNT(*) FROM KARVO_SMDC c JOIN KARVO_Master m ON m.SchCd = c.SchCd AND m.Ac_Year = c.Ac_Year WHERE "
         "(c.WORKDAYS_HSEC IS NULL) <> (m.SchCat NOT IN (3, 5)) OR c.WORKDAYS_SEC IS NULL"},
        {"secondary schools without a committee", "SELECT COUNT(*) FROM KARVO_SMDC WHERE SMDC_YN = 2", true},
        {"committees with a bank account", "SELECT COUNT(*) FROM KARVO_SMDC WHERE BANKAC_YN = 1", true},
    };
    // The count is reduced to found or not found and compared with the expectation, so one loop
    // serves both kinds of case.
    for (const auto& c : cases) EXPECT_EQ(scalar(t_, c.sql) > 0, c.present) << c.what;
    // A fixed list of subjects that does not depend on the number of schools.
    EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM KARVO_TchSubTaught"), 12);
    // Each code list named in KARVO_EntityTableMaster must have at least one entry in
    // KARVO_EntityMaster.
    EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM KARVO_EntityTableMaster t WHERE NOT EXISTS (SELECT 1 FROM "
                         "KARVO_EntityMaster e WHERE e.Table_Id = t.Table_Id)"),
              0);
}

// Each grant: spent at most what was received, nothing where nothing was received; most schools
// spend most of it, some all, some part, some nothing.
TEST_P(DemoCensus, GrantsAreSpentUpToWhatWasReceived) {
    generate(300, 5);
    // The grants differ only in the first part of their column names, so the same checks are built
    // for each: Conti gives Conti_R for the receipt and Conti_E for the expenditure.
    for (const char* grant : {"Conti", "Tlm", "Tle", "SchMntcGrant"}) {
        const std::string r = std::string(grant) + "_R", e = std::string(grant) + "_E";
        // The first three conditions must match no row and the last three at least one. NULLs are
        // ruled out first, because a comparison with NULL would let such a row slip through the
        // other two rules.
        const struct {
            const char* what;
            std::string where;
            bool present;
        } cases[] = {
            {"receipt or expenditure not recorded", r + " IS NULL OR " + e + " IS NULL", false},
            {"more spent than received", e + " > " + r, false},
            {"spent without a receipt", r + " = 0 AND " + e + " <> 0", false},
            {"all of it spent", r + " > 0 AND " + e + " = " + r, true},
            {"part of it spent", e + " > 0 AND " + e + " < " + r, true},
            {"nothing of it spent", r + " > 0 AND " + e + " = 0", true},
        };
        // The condition is an OR in the first case, so it must stay the whole WHERE clause; adding
        // another condition with AND would need brackets round it.
        for (const auto& c : cases)
            EXPECT_EQ(scalar(t_, "SELECT COUNT(*) FROM KARVO_Master WHERE " + c.where) > 0, c.present) << grant << ": " << c.what;
        // Schools without a receipt are left out of the share, as they have nothing to spend. The
        // rows of all years are counted together.
        const auto received = scalar(t_, "SELECT COUNT(*) FROM KARVO_Master WHERE " + r + " > 0");
        // Half or more, written without a division: a receipt of 5000 with 2500 spent counts, as 2
        // * 2500 >= 5000, and one with 2499 spent does not.
        const auto most = scalar(t_, "SELECT COUNT(*) FROM KARVO_Master WHERE " + r + " > 0 AND 2 * " + e + " >= " + r);
        EXPECT_GT(received, 0) << grant;
        // More than eight in ten, in whole numbers. Of 200 receipts 160 are not enough, since 1600
        // > 1600 is false, but 161 are.
        EXPECT_GT(most * 10, received * 8) << grant << ": " << most << " of " << received << " spent half or more";
    }
}

// The tables the reports read beside the enrolment agree with it: the ages and the medium rows
// add up to the class totals, the older forms' kinds of disability to the item form's, the
// examinations, attendance and incentives stay within the pupils, the facility items are those
// of their lists, and every code the schools carry is in its code table.
TEST_P(DemoCensus, TheTablesBesideTheEnrolmentAgreeWithIt) {
    generate(400, 9);
    // Writes one SQL term for each class and joins them with plus signs, putting the class number
    // in place of every #. For "C#_B + C#_G" from 1 to 12 the text begins "C1_B + C1_G + C2_B +
    // C2_G". If from is greater than to, the result is empty, which is no valid SQL expression.
    auto sum = [](const std::string& fmt, int from, int to) {
        std::string s;
        for (int c = from; c <= to; ++c) {
            std::string term = fmt;
            // Looks for # from the start again after each replacement and ends when none is left.
            // That is certain to happen, since the digits put in never contain a #.
            for (size_t p; (p = term.find('#')) != std::string::npos;) term.replace(p, 1, std::to_string(c));
            s += (s.empty() ? "" : " + ") + term;
        }
        return s;
    };
    // Every class-3 age column of the older form, boys.
    std::string ages3 = "COALESCE(a.C3_M16B, 0)";
    // Adds the ten columns C3_7B to C3_16B to C3_M16B. Each term has its own COALESCE, because a
    // single NULL age would make the whole sum NULL, and a NULL comparison would not count the row
    // as wrong.
    for (int age = 7; age <= 16; ++age) ages3 += " + COALESCE(a.C3_" + std::to_string(age) + "B, 0)";
    // Some joins rest on how rows are numbered. In KARVO_Attendance09 the rows with CasteId 1 and
    // 6 hold the attendance, and the row one higher, 2 or 7, the enrolment it is measured against.
    // Item groups 1 to 3 of KARVO_Facilities take their items from lists 30 to 32, hence 29 +
    // ItemIdGroup. In KARVO_POPDROPNENR TableId 1 holds the population and 2 the dropouts, with
    // levels one higher than CodeId: a village is 2 there and 3 here.
    const struct {
        const char* what;
        // A std::string and not a plain pointer, since several queries are put together at run
        // time from sum() and ages3.
        std::string sql;
    } none[] = {
        {"a management or category without its code",
         "SELECT COUNT(*) FROM KARVO_KeyVar k WHERE NOT EXISTS (SELECT 1 FROM KARVO_SchMgt m WHERE m.SchMgt_Id = "
         "k.SchMgt) OR NOT EXISTS (SELECT 1 FROM KARVO_SchCat c WHERE c.SchCat_Id = k.SchCat)"},
        {"ages of class 3 other than its pupils",
         "SELECT COUNT(*) FROM KARVO_EnrolAge a JOIN KARVO_TotEnrolment e ON e.SchCd = a.SchCd AND e.Ac_Year = "
         "a.Ac_Year WHERE " + ages3 + " <> e.C3_TotB"},
        {"ages of class 10 other than its pupils",
         "SELECT COUNT(*) FROM KARVO_EnrolAge912 a JOIN KARVO_TotEnrolment e ON e.SchCd = a.SchCd AND e.Ac_Year = "
         "a.Ac_Year WHERE a.C10_14G + a.C10_15G + a.C10_16G + a.C10_17G <> e.C10_TotG"},
        {"medium rows of class 11 other than its pupils",
         "SELECT COUNT(*) FROM KARVO_TotEnrolment e JOIN (SELECT SchCd, Ac_Year, SUM(C11_B) b FROM KARVO_EnrMedInstr912 "
         "GROUP BY SchCd, Ac_Year) m ON m.SchCd = e.SchCd AND m.Ac_Year = e.Ac_Year WHERE m.b <> e.C11_TotB"},
        {"medium and caste rows other than the social groups",
         "SELECT COUNT(*) FROM KARVO_Enrolment09 g JOIN (SELECT SchCd, Ac_Year, CasteId, SUM(C4_G) n FROM "
         "KARVO_EnrByCasteMedium GROUP BY SchCd, Ac_Year, CasteId) m ON m.SchCd = g.SchCd AND m.Ac_Year = g.Ac_Year "
         "AND m.CasteId = g.CasteId WHERE COALESCE(g.C4_G, 0) <> m.n AND g.ItemIdGroup = 1"},
        {"older kinds of disability other than the item form's",
         "SELECT COUNT(*) FROM KARVO_Disability d JOIN (SELECT SchCd, Ac_Year, SUM(CASE WHEN Disability_Type IN (1, 2) "
         "THEN C2_B ELSE 0 END) blind, SUM(CASE WHEN Disability_Type = 5 THEN C6_G ELSE 0 END) ortho FROM "
         "KARVO_Disability09 GROUP BY SchCd, Ac_Year) i ON i.SchCd = d.SchCd AND i.Ac_Year = d.Ac_Year WHERE "
         "d.C2_BlindB <> i.blind OR d.C6_OrthoG <> i.ortho"},
        {"more children with a disability than pupils",
         "SELECT COUNT(*) FROM KARVO_TotEnrolment e JOIN (SELECT SchCd, Ac_Year, SUM(" + sum("C#_B + C#_G", 1, 12) +
             ") n FROM KARVO_Disability09 GROUP BY SchCd, Ac_Year) d ON d.SchCd = e.SchCd AND d.Ac_Year = e.Ac_Year "
             "WHERE d.n > " + sum("e.C#_TotB + e.C#_TotG", 1, 12)},
        {"more passed than appeared, or appeared than enrolled",
         "SELECT COUNT(*) FROM KARVO_ExamResult912 WHERE TPassedSC5B > AppearSC5B OR AppearST7G > EnrolST7G OR "
         "PassM6010B > TPassed10B OR TPassed12G > Appear12G"},
        {"an examination of classes the school lacks",
         "SELECT COUNT(*) FROM KARVO_ExamResult x JOIN KARVO_TotEnrolment e ON e.SchCd = x.SchCd AND e.Ac_Year = "
         "x.Ac_Year WHERE x.C5_EnrolB <> e.C5_TotB OR x.C7_EnrolG <> e.C7_TotG"},
        {"attendance above the enrolment, or an enrolment row other than the pupils",
         "SELECT COUNT(*) FROM KARVO_Attendance09 a JOIN KARVO_Attendance09 t ON t.SchCd = a.SchCd AND t.Ac_Year = "
         "a.Ac_Year AND t.ItemIdGroup = a.ItemIdGroup AND t.CasteId = a.CasteId + 1 JOIN KARVO_TotEnrolment e ON "
         "e.SchCd = a.SchCd AND e.Ac_Year = a.Ac_Year WHERE a.CasteId IN (1, 6) AND (a.C2_G > t.C2_G OR a.C7_B > "
         "t.C7_B OR t.C2_G <> e.C2_TotG OR t.C7_B <> e.C7_TotB)"},
        {"incentives above the pupils, or in a private school",
         "SELECT COUNT(*) FROM KARVO_Incentives09 i JOIN KARVO_TotEnrolment e ON e.SchCd = i.SchCd AND e.Ac_Year = "
         "i.Ac_Year JOIN KARVO_KeyVar k ON k.SchCd = i.SchCd AND k.Ac_Year = i.Ac_Year WHERE i.C3_G > e.C3_TotG OR "
         "i.C8_B > e.C8_TotB OR k.SchMgt > 4"},
        {"a facility item outside its list, or a value outside the codes",
         "SELECT COUNT(*) FROM KARVO_Facilities f WHERE NOT EXISTS (SELECT 1 FROM KARVO_EntityMaster m WHERE "
         "m.Table_Id = 29 + f.ItemIdGroup AND m.Entity_Id = f.ItemId) OR f.ItemValue NOT IN (0, 1, 2) OR "
         "(f.ItemValue1 <> 0) <> (f.ItemValue = 1)"},
        {"a school of the year without its facility rows",
         "SELECT COUNT(*) FROM KARVO_TotEnrolment e WHERE e.Ac_Year = '2012-13' AND (SELECT COUNT(*) FROM "
         "KARVO_Facilities f WHERE f.SchCd = e.SchCd AND f.Ac_Year = e.Ac_Year) <> (SELECT COUNT(*) FROM "
         "KARVO_EntityMaster m WHERE m.Table_Id IN (30, 31, 32))"},
        {"the population of the one table other than the population's",
         "SELECT COUNT(*) FROM KARVO_POPDROPNENR n JOIN KARVO_Population_All p ON p.BVHCode = n.DBVHCd AND p.Ac_Year "
         "= n.Ac_Year AND p.CodeId + 1 = n.LevelId WHERE n.TableId = 1 AND (n.TOT610B <> p.TOT610B OR n.MIN1113G <> "
         "p.MIN_1113G)"},
        {"the dropouts of the one table other than the dropouts'",
         "SELECT COUNT(*) FROM KARVO_POPDROPNENR n JOIN KARVO_Dropout p ON p.BVHCode = n.DBVHCd AND p.Ac_Year = "
         "n.Ac_Year AND p.CodeId + 1 = n.LevelId WHERE n.TableId = 2 AND n.SC1113G <> p.SC1113G"},
        {"a habitation outside the school's village, or an educational block outside its district",
         "SELECT COUNT(*) FROM KARVO_Master WHERE SUBSTR(HabitCd, 1, 9) <> VilCd OR LENGTH(HabitCd) <> 11 OR "
         "SUBSTR(EduBlkCd, 1, 4) <> SUBSTR(SchCd, 1, 4) OR AConstCd IS NULL"},
        {"a municipality or town of a school that is not urban",
         "SELECT COUNT(*) FROM KARVO_Master WHERE (MunicipalCd IS NOT NULL OR City IS NOT NULL) <> (RurUrb = 2)"},
    };
    // Most queries test a few classes and columns as a sample, for example C3_G and C8_B for the
    // incentives. A mistake confined to another column would not show up here.
    for (const auto& c : none) EXPECT_EQ(scalar(t_, c.sql), 0) << c.what;
    // The counterpart to the rules above: values which those rules allow and which must really
    // occur. Without them a table filled with one constant answer could pass.
    const struct {
        const char* what;
        // The query on the kinds of disability subtracts 9, so more than 0 means that at least ten
        // different kinds occur. The one on ages needs a single school with both girls of 5 in
        // class 1 and boys of 12 in class 5.
        const char* sql;
    } some[] = {
        {"pupils under and over the age of their class", "SELECT COUNT(*) FROM KARVO_EnrolAge WHERE C1_5G > 0 AND C5_12B > 0"},
        {"each kind of disability", "SELECT COUNT(DISTINCT Disability_Type) - 9 FROM KARVO_Disability09"},
        {"a kind of disability hidden from the lists",
         "SELECT COUNT(*) FROM KARVO_EntityMaster WHERE Table_Id = 15 AND Visible_YN = 1"},
        {"schools without an item", "SELECT COUNT(*) FROM KARVO_Facilities WHERE ItemValue = 2"},
        {"laboratories not applicable", "SELECT COUNT(*) FROM KARVO_Facilities WHERE ItemIdGroup = 2 AND ItemValue = 0"},
        {"items out of use", "SELECT COUNT(*) FROM KARVO_Facilities WHERE ItemValue1 = 2"},
        {"pupils absent through the year", "SELECT COUNT(*) FROM KARVO_Attendance09 a JOIN KARVO_TotEnrolment e ON "
                                           "e.SchCd = a.SchCd AND e.Ac_Year = a.Ac_Year WHERE a.CasteId = 1 AND a.C1_B < e.C1_TotB"},
        {"schools taught in an educational block of another block",
         "SELECT COUNT(*) FROM KARVO_Master WHERE EduBlkCd <> BlkCd"},
        {"urban schools with their town", "SELECT COUNT(*) FROM KARVO_Master WHERE City IS NOT NULL"},
    };
    // As the check is for more than 0, a query that returns NULL fails too, because scalar() makes
    // it -1.
    for (const auto& c : some) EXPECT_GT(scalar(t_, c.sql), 0) << c.what;
}

// The figures the reports read beside the enrolment are there and hold together: the sections
// of each class (item group 0) follow its pupils; every school of the older years has the older
// form's second table, its minority within each class and its pre-primary pupils those of its
// master row, as the 2009 form's; repeaters are away for long and re-admitted in every form, and
// the reasons add up to the repeaters (all but one school in forty of the 2009 form, as real
// returns); the 2012 form's hostels, urinals, hand-rails and committee bank accounts, the water
// that works and the library's books answer both ways and follow the items they belong to; the
// pupils, teachers and classrooms of every open school are supplied for the report of crowded
// schools; the secondary classes get incentives; minority, scheduled caste and tribe and backward
// class children are among those out of school, their groups adding up to the total; and teachers
// teach the secondary and higher secondary classes where a school has them.
TEST_P(DemoCensus, TheFiguresTheReportsReadAreThere) {
    generate(300, 4);
    // In item group 0 the boys' columns hold the number of sections and the girls' columns stay 0.
    // A class 2 of 45 pupils with C2_B = 2 is right; with 0 or 46 sections it would be counted.
    // The reasons of the older form are held against C4_TotG / 30 in whole numbers: 65 girls make
    // 2 repeaters, 29 make none.
    const struct {
        const char* what;
        // Where a row may be absent the query uses LEFT JOIN. For the crowded schools r.SchCd IS
        // NULL then reports the absent row itself. For the library COALESCE(n.Library_YN, 2) reads
        // an absent answer as no, and 2008-09 is left out because KARVO_BldEqp09 has no rows for
        // that year.
        const char* sql;
    } none[] = {
        {"a school's enrolment rows without its sections row",
         "SELECT COUNT(*) FROM KARVO_Enrolment09 e WHERE e.ItemIdGroup = 1 AND e.CasteId = 1 AND NOT EXISTS (SELECT 1 "
         "FROM KARVO_Enrolment09 s WHERE s.SchCd = e.SchCd AND s.Ac_Year = e.Ac_Year AND s.ItemIdGroup = 0)"},
        {"a class with pupils and no section, sections without pupils, or more sections than pupils",
         "SELECT COUNT(*) FROM KARVO_Enrolment09 s JOIN KARVO_TotEnrolment e ON e.SchCd = s.SchCd AND e.Ac_Year = "
         "s.Ac_Year WHERE s.ItemIdGroup = 0 AND ((e.C2_TotB + e.C2_TotG > 0) <> (s.C2_B > 0) OR (e.C10_TotB + "
         "e.C10_TotG > 0) <> (s.C10_B > 0) OR s.C2_B > e.C2_TotB + e.C2_TotG OR s.C2_G <> 0)"},
        {"pre-primary sections other than the master's pre-primary pupils",
         "SELECT COUNT(*) FROM KARVO_Enrolment09 s JOIN KARVO_Master m ON m.SchCd = s.SchCd AND m.Ac_Year = s.Ac_Year "
         "WHERE s.ItemIdGroup = 0 AND (s.CPP_B > 0) <> (m.PPStudent > 0)"},
        {"a school of the older years without the older form's second table",
         "SELECT COUNT(*) FROM KARVO_TotEnrolment e WHERE e.Ac_Year < '2012-13' AND NOT EXISTS (SELECT 1 FROM "
         "KARVO_Enrolment912 m WHERE m.SchCd = e.SchCd AND m.Ac_Year = e.Ac_Year)"},
        {"more minority pupils than the class has",
         "SELECT COUNT(*) FROM KARVO_Enrolment912 m JOIN KARVO_TotEnrolment e ON e.SchCd = m.SchCd AND e.Ac_Year = "
         "m.Ac_Year WHERE m.C1MB > e.C1_TotB OR m.C7MG > e.C7_TotG OR m.C11MB > e.C11_TotB"},
        {"pre-primary pupils by group other than the master's",
         "SELECT COUNT(*) FROM KARVO_Enrolment912 e JOIN KARVO_Master m ON m.SchCd = e.SchCd AND m.Ac_Year = "
         "e.Ac_Year WHERE e.CPPGB + e.CPPCB + e.CPPTB + e.CPPOB + e.CPPGG + e.CPPCG + e.CPPTG + e.CPPOG <> "
         "m.PPStudent OR e.CPPMB > e.CPPGB + e.CPPCB + e.CPPTB + e.CPPOB"},
        {"the 2009 form's pre-primary pupils other than the older form's",
         "SELECT COUNT(*) FROM KARVO_Enrolment912 e JOIN (SELECT SchCd, Ac_Year, SUM(CPP_B) b, SUM(CPP_G) g FROM "
         "KARVO_Enrolment09 WHERE ItemIdGroup = 1 GROUP BY SchCd, Ac_Year) n ON n.SchCd = e.SchCd AND n.Ac_Year = "
         "e.Ac_Year WHERE n.b <> e.CPPGB + e.CPPCB + e.CPPTB + e.CPPOB OR n.g <> e.CPPGG + e.CPPCG + e.CPPTG + "
         "e.CPPOG"},
        {"reasons of the older form other than its repeaters",
         "SELECT COUNT(*) FROM KARVO_Repeaters r JOIN KARVO_TotEnrolment e ON e.SchCd = r.SchCd AND e.Ac_Year = "
         "r.Ac_Year WHERE r.C4_FailG + r.C4_AbsG + r.C4_ReadG <> e.C4_TotG / 30"},
        {"working water without a source, books without a library, urinals without toilets or hand-rails without "
         "ramps",
         "SELECT COUNT(*) FROM KARVO_BldEqp b LEFT JOIN KARVO_BldEqp09 n ON n.SchCd = b.SchCd AND n.Ac_Year = "
         "b.Ac_Year WHERE (b.Water_Func_YN = 1 AND b.Water IN (5, 9)) OR (b.BookInLib > 0 AND b.Ac_Year > '2008-09' "
         "AND COALESCE(n.Library_YN, 2) <> 1) OR (b.Urinals_G > 0 AND b.Toilet_G = 0) OR (b.HandRails IS NOT NULL "
         "AND COALESCE(b.Ramps_YN, 2) <> 1)"},
        {"a committee's bank account where the school has no committee",
         "SELECT COUNT(*) FROM KARVO_RTEInfo r JOIN KARVO_Master09 m ON m.SchCd = r.SchCd AND m.Ac_Year = r.Ac_Year "
         "WHERE r.SMCBANKAC_YN IS NOT NULL AND m.Smc_YN <> 1"},
        {"a school and year without its pupils and teachers for the crowded schools, or other figures than its own",
         "SELECT COUNT(*) FROM KARVO_TotEnrolment e LEFT JOIN KARVO_R_EnrByMCR_Scr r ON r.SchCd = e.SchCd AND "
         "r.Ac_Year = e.Ac_Year WHERE r.SchCd IS NULL OR r.Enr_B + r.Enr_G <> r.Tot_Enr OR r.Tch_M + r.Tch_F > "
         "r.Tot_Tch OR r.Enr_G <> e.C1_TotG + e.C2_TotG + e.C3_TotG + e.C4_TotG + e.C5_TotG + e.C6_TotG + e.C7_TotG + "
         "e.C8_TotG + e.C9_TotG + e.C10_TotG + e.C11_TotG + e.C12_TotG OR r.Tot_Tch <> (SELECT COUNT(*) FROM "
         "KARVO_Teacher t WHERE t.SchCd = e.SchCd AND t.Ac_Year = e.Ac_Year)"},
        {"more minority children out of school than children",
         "SELECT COUNT(*) FROM KARVO_NvrEnrolled WHERE MIN610G > TOT610G OR MIN1113B > TOT1113B"},
        {"a teacher of the secondary or higher secondary classes in a school without their pupils",
         "SELECT COUNT(*) FROM KARVO_Teacher t JOIN KARVO_TotEnrolment e ON e.SchCd = t.SchCd AND e.Ac_Year = "
         "t.Ac_Year WHERE (t.Cls_Taught = 5 AND e.C9_TotB + e.C9_TotG + e.C10_TotB + e.C10_TotG = 0) OR "
         "(t.Cls_Taught = 6 AND e.C11_TotB + e.C11_TotG + e.C12_TotB + e.C12_TotG = 0)"},
        {"children out of school whose social groups are not their total",
         "SELECT COUNT(*) FROM KARVO_Dropout WHERE TOT610B <> GEN610B + SC610B + ST610B + OBC610B OR TOT1113G <> "
         "GEN1113G + SC1113G + ST1113G + OBC1113G OR GEN610G < 0 OR GEN1113B < 0"},
        {"the 2012 form's items before 2012-13",
         "SELECT COUNT(*) FROM KARVO_BldEqp WHERE Ac_Year < '2012-13' AND (HostelB_YN IS NOT NULL OR Urinals_B IS "
         "NOT NULL OR HandRails IS NOT NULL)"},
    };
    // Minority children are not a fifth social group: they are compared with the total by
    // themselves, while GEN, SC, ST and OBC alone must add up to it.
    for (const auto& c : none) EXPECT_EQ(scalar(t_, c.sql), 0) << c.what;
    // The 2009 form's reasons against its repeaters by social group, class by class.
    std::string differ;
    // Covers boys and girls of all twelve classes, 24 columns, so that a difference in any one of
    // them is found.
    for (int c = 1; c <= 12; ++c)
        for (const char* x : {"_B", "_G"}) {
            const std::string col = "C" + std::to_string(c) + x;
            // Within a school and year the repeaters by social group are in item group 1 and the
            // reasons in group 3. The CASE lets each sum take only its own rows and counts the
            // others as 0. If group 1 gives 5 for C4_B and group 3 gives 4, the condition is true.
            differ += std::string(differ.empty() ? "" : " OR ") + "SUM(CASE WHEN ItemIdGroup = 1 THEN " + col +
                      " ELSE 0 END) <> SUM(CASE WHEN ItemIdGroup = 3 THEN " + col + " ELSE 0 END)";
        }
    // One count for each school and year, not for each school, to match the grouping of the next
    // query.
    const auto schools = scalar(t_, "SELECT COUNT(*) FROM (SELECT DISTINCT SchCd, Ac_Year FROM KARVO_Repeaters09) r");
    // The 24 comparisons stand in HAVING because they compare sums over a group. They are joined
    // with OR, so a school and year counts once, however many of its classes differ.
    const auto odd = scalar(t_,
                            "SELECT COUNT(*) FROM (SELECT SchCd FROM KARVO_Repeaters09 GROUP BY SchCd, Ac_Year "
                            "HAVING " +
                                differ + ") r");
    // Fewer than one in twenty may differ, which leaves room around the one in forty that is
    // expected. Of 1000 groups 49 pass, as 980 < 1000, and 50 do not.
    EXPECT_LT(odd * 20, schools) << odd << " of " << schools;
    // Where every block must have a case, the query takes the MIN over the blocks, so a single
    // block with 0 fails it. The minority pupils subtract 3 from the number of years, so all four
    // years of the older form are needed to get above 0.
    const struct {
        const char* what;
        const char* sql;
    } some[] = {
        {"a class of two sections", "SELECT COUNT(*) FROM KARVO_Enrolment09 WHERE ItemIdGroup = 0 AND C3_B >= 2"},
        {"pre-primary sections", "SELECT COUNT(*) FROM KARVO_Enrolment09 WHERE ItemIdGroup = 0 AND CPP_B > 0"},
        {"minority pupils in every older year",
         "SELECT COUNT(DISTINCT Ac_Year) - 3 FROM KARVO_Enrolment912 WHERE C2MG > 0"},
        {"pre-primary pupils of a social group", "SELECT COUNT(*) FROM KARVO_Enrolment912 WHERE CPPTG > 0"},
        {"repeaters away for long in the 2009 form",
         "SELECT COUNT(*) FROM KARVO_Repeaters09 WHERE ItemIdGroup = 3 AND ItemId = 2 AND C1_B + C6_G > 0"},
        {"repeaters away for long in the older form",
         "SELECT COUNT(*) FROM KARVO_Repeaters WHERE C1_AbsB + C2_AbsG + C3_AbsB + C4_AbsG + C5_AbsB > 0"},
        {"boys' hostels and girls' hostels, and schools without",
         "SELECT MIN(n) FROM (SELECT COUNT(*) n FROM KARVO_BldEqp WHERE Ac_Year = '2012-13' GROUP BY HostelB_YN, "
         "HostelG_YN) h"},
        {"urinals", "SELECT COUNT(*) FROM KARVO_BldEqp WHERE Ac_Year = '2012-13' AND Urinals_B > 0"},
        {"water that does not work, from a source",
         "SELECT COUNT(*) FROM KARVO_BldEqp WHERE Water_Func_YN = 2 AND Water IN (1, 2, 3, 4)"},
        {"ramps without hand-rails", "SELECT COUNT(*) FROM KARVO_BldEqp WHERE HandRails = 2"},
        {"a library without books",
         "SELECT COUNT(*) FROM KARVO_BldEqp b JOIN KARVO_BldEqp09 n ON n.SchCd = b.SchCd "
         "AND n.Ac_Year = b.Ac_Year WHERE n.Library_YN = 1 AND b.BookInLib = 0"},
        {"committees without a bank account", "SELECT COUNT(*) FROM KARVO_RTEInfo WHERE SMCBANKAC_YN = 2"},
        {"incentives of the secondary classes", "SELECT COUNT(*) FROM KARVO_Incentives09 WHERE C9_G + C11_B > 0"},
        {"minority dropouts of every block",
         "SELECT MIN(MIN610B + MIN1113G) FROM KARVO_Dropout WHERE CodeId = 1 AND Ac_Year = '2012-13'"},
        {"scheduled tribe dropouts of every block",
         "SELECT MIN(ST610B + ST1113G) FROM KARVO_Dropout WHERE CodeId = 1 AND Ac_Year = '2012-13'"},
        {"scheduled tribe children never enrolled",
         "SELECT SUM(ST610G + ST1113B) FROM KARVO_NvrEnrolled WHERE CodeId = 0"},
        {"teachers of the secondary classes", "SELECT COUNT(*) FROM KARVO_Teacher WHERE Cls_Taught = 5"},
        {"teachers of classes XI and XII", "SELECT COUNT(*) FROM KARVO_Teacher WHERE Cls_Taught = 6"},
        {"schools above sixty pupils a teacher",
         "SELECT COUNT(*) FROM KARVO_R_EnrByMCR_Scr WHERE Tot_Enr > 60 * Tot_Tch"},
        {"repeaters re-admitted in the older form",
         "SELECT COUNT(*) FROM KARVO_Repeaters WHERE C1_ReadB + C2_ReadG + C3_ReadB + C4_ReadG + C5_ReadB > 0"},
    };
    // A SUM or MIN over no rows is NULL and arrives as -1, so an empty table fails these cases as
    // well.
    for (const auto& c : some) EXPECT_GT(scalar(t_, c.sql), 0) << c.what;
}

// The SQLite branch works with files and the other with a database on a server, but both take the
// same steps: create, be refused, then replace by force. The number of schools tells afterwards
// which census is in place.
TEST_P(DemoCensus, RefusesAnExistingDatabaseUnlessForced) {
    census::DemoOptions o;
    o.schools = 30;
    census::DemoSummary sum;
    std::string msg;
    if (GetParam() == test::Backend::SQLite) {
        test::TempDir dir;
        const std::string path = dir.file("census.db");
        ASSERT_EQ(census::createDemoDatabase(path, o, false, sum, msg), census::DemoResult::Created) << msg;
        // Kept to show that the refused call below leaves the file as it was; a rebuilt or emptied
        // database would most likely differ in size.
        const auto size = std::filesystem::file_size(path);
        EXPECT_EQ(census::createDemoDatabase(path, o, false, sum, msg), census::DemoResult::Refused);
        EXPECT_NE(msg.find("exists already and is left as it is"), std::string::npos) << msg;
        EXPECT_EQ(std::filesystem::file_size(path), size);
        { std::ofstream(path + "-wal") << "a stale log"; }  // of the database being replaced
        // A different number of schools from the first run, so that the count read afterwards can
        // only come from the new census.
        o.schools = 40;
        // The target may also be written with the prefix sqlite:. SQLite treats a file named after
        // the database with -wal as its log, so the stale one written above must not get in the
        // way of opening the new database.
        EXPECT_EQ(census::createDemoDatabase("sqlite:" + path, o, true, sum, msg), census::DemoResult::Created) << msg;
        {
            // The braces end the connection before the test goes on to other files in the folder.
            db::Transaction t;
            ASSERT_EQ(t.connect({path, {}, {}}), 0) << t.SQLErrText;
            EXPECT_EQ(scalar(t, "SELECT COUNT(*) FROM KARVO_School"), 40);
        }
        // Back to the first size, which the count at the end of this branch expects.
        o.schools = 30;
        // --force replaces a database file only: another file or a folder stays as it is.
        const std::string notes = dir.file("notes.txt"), folder = dir.file("folder");
        { std::ofstream(notes) << "not a database"; }
        std::filesystem::create_directory(folder);
        for (const std::string& other : {notes, folder}) {
            // The outcome is Failed and not Refused, even though force is true: these targets are
            // not databases, so force does not apply to them.
            EXPECT_EQ(census::createDemoDatabase(other, o, true, sum, msg), census::DemoResult::Failed) << other;
            EXPECT_NE(msg.find("it is left alone (--force replaces a database file only)"), std::string::npos) << msg;
        }
        // 14 is the length of "not a database", the text written above, so the file was neither
        // emptied nor overwritten.
        EXPECT_EQ(std::filesystem::file_size(notes), 14u);
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        // Nothing exists at this path, so creation goes through without force. The failed attempts
        // before it must not have affected later calls.
        const std::string fresh = dir.file("new.db");
        EXPECT_EQ(census::createDemoDatabase(fresh, o, false, sum, msg), census::DemoResult::Created) << msg;
        db::Transaction t;
        ASSERT_EQ(t.connect({fresh, {}, {}}), 0) << t.SQLErrText;
        EXPECT_EQ(scalar(t, "SELECT COUNT(*) FROM KARVO_School"), 30);
    } else {
        test::TestDb d(GetParam());
        // The server database itself exists already, yet the first call goes through without
        // force. It is the census made by this call that causes the refusal of the next one.
        EXPECT_EQ(census::createDemoDatabase(d.connectString(), o, false, sum, msg), census::DemoResult::Created) << msg;
        EXPECT_EQ(census::createDemoDatabase(d.connectString(), o, false, sum, msg), census::DemoResult::Refused);
        o.schools = 40;
        // The same target again with force: the census is replaced inside the database named by
        // the connect string.
        EXPECT_EQ(census::createDemoDatabase(d.connectString(), o, true, sum, msg), census::DemoResult::Created) << msg;
        db::Transaction t;
        d.connect(t);
        // 40 and not 70: the first 30 schools are gone, so force replaces the rows and does not
        // add to them.
        EXPECT_EQ(scalar(t, "SELECT COUNT(*) FROM KARVO_School"), 40);
    }
}

// Runs every DemoCensus test once for each backend that backends() returns, with the backend's
// name in the name of the test.
INSTANTIATE_TEST_SUITE_P(Backends, DemoCensus, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
