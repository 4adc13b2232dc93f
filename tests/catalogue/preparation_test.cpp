/*
 * Checks the steps that prepare data for the reports: seeding population rows, removing empty
 * medium rows and counting schools by enrolment band. Each test builds just the tables its
 * function touches, calls the function by its registered name with a year and often a level or
 * district, and then counts rows. The level decides whose codes are seeded: 0 for districts, 1 for
 * blocks, 2 for villages. Running a step again must neither double its rows nor overwrite figures
 * already there, and a seeding step that fails must leave one box and none of its own rows.
 */
#include <gtest/gtest.h>

#include "catalogue/preparation.h"
#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "platform/db/text.h"
#include "tests/catalogue/fixture.h"

using namespace tavo;
using test::CatalogueDb;

namespace {

class Preparation : public CatalogueDb {
protected:
    // Creates the tables from the census declarations, so the tests use the real column lists. The
    // assertion ends only this helper on a failure; the calling test goes on and fails at its next
    // statement that needs the table.
    void census(std::initializer_list<const char*> names) {
        for (auto* n : names) ASSERT_EQ(db::createTableIfMissing(tran, *census::table(n)), 0) << n << tran.SQLErrText;
    }
    void districts() {
        // Two districts and one block, and no village: the counts expected below, such as two rows
        // for level 0 and one for level 1, rest on these numbers.
        census({"KARVO_District", "KARVO_Block", "KARVO_Village"});
        exec("INSERT INTO KARVO_District (DistCd, DistName, StatName, PrLimit, UprLimit) VALUES "
             "('2301', 'A', 'Hill State', 5, 8), ('2302', 'B', 'Hill State', 5, 8)");
        exec("INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('230101', 'A1', '2301')");
    }
    // refusedAge: an age the age-wise table refuses (its check "age_refused"), 0 for none.
    void populationTables(int refusedAge = 0) {
        // Five prefixes times four suffixes give 20 columns, TOT610B to GEN1113G. The four MIN
        // columns are written out because their names carry an underscore.
        std::string counts;
        for (const char* g : {"TOT", "SC", "ST", "OBC", "GEN"})
            for (const char* a : {"610B", "610G", "1113B", "1113G"}) counts += std::string(", ") + g + a + " INTEGER";
        counts += ", MIN_610B INTEGER, MIN_610G INTEGER, MIN_1113B INTEGER, MIN_1113G INTEGER";
        exec("CREATE TABLE KARVO_Pop4CompRate (BVHCODE VARCHAR(9) NOT NULL, AC_YEAR VARCHAR(7) NOT NULL, CODEID INTEGER "
             "NOT NULL" + counts + ", PRIMARY KEY (BVHCODE, AC_YEAR, CODEID))");
        // Eight prefixes, each with a B and a G column, give 16 figures for one age: GENB, GENG
        // and so on to V3G.
        std::string age;
        for (const char* c : {"GEN", "SC", "ST", "OBC", "MIN", "V1", "V2", "V3"})
            age += std::string(", ") + c + "B INTEGER, " + c + "G INTEGER";
        // The constraint has a name so that the database's error text contains "age_refused",
        // which the failure test looks for. The key includes AGEID, so one place can hold one row
        // for each age.
        exec("CREATE TABLE KARVO_PopDropByAge (BVHCODE VARCHAR(9), AC_YEAR VARCHAR(7), CODEID INTEGER, ENTITYID "
             "INTEGER, AGEID INTEGER" + age + ", PRIMARY KEY (BVHCODE, AC_YEAR, CODEID, ENTITYID, AGEID)" +
             (refusedAge ? ", CONSTRAINT age_refused CHECK (AGEID <> " + std::to_string(refusedAge) + ")" : "") + ")");
    }
};

TEST_P(Preparation, PopulationRowsAreSeededOnceAndTypedFiguresStay) {
    districts();
    census({"KARVO_Population_All"});
    call("f_insert_population_all", {"2012-13", 0});
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Population_All WHERE CodeId = 0 AND Ac_Year = '2012-13' AND "
                    "TOT610B = 0 AND MIN_1113G = 0"),
              2);
    exec("UPDATE KARVO_Population_All SET TOT610B = 44 WHERE BVHCode = '2301'");
    // The third district arrives after the first seeding, so the next call at level 0 must add its
    // row alone. That makes 3 rows with the typed 44 untouched, and the call at level 1 adds one
    // for the block.
    exec("INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2303', 'C', 'Hill State')");
    call("f_insert_population_all", {"2012-13", 0});
    call("f_insert_population_all", {"2012-13", 1});
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Population_All WHERE CodeId = 0"), 3);
    EXPECT_EQ(count("SELECT TOT610B FROM KARVO_Population_All WHERE BVHCode = '2301'"), 44);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Population_All WHERE CodeId = 1 AND BVHCode = '230101'"), 1);
    EXPECT_TRUE(ui.boxes.empty());

    // The expected box is scripted before the call. Level 3 must write nothing, so the total stays
    // at 3 district rows and 1 block row.
    ui.expect("Reports", 1, "Population data can be entered only for District / Block / Village Level from this Module.");
    call("f_insert_population_all", {"2012-13", 3});
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Population_All"), 4);
    EXPECT_TRUE(ui.unexpected.empty());
}

TEST_P(Preparation, CompletionRatePopulationGetsTenAgesPerDistrictAndBlock) {
    districts();
    populationTables();
    // One age row is already there before the seeding. Two districts with ten ages each make 20
    // rows, this one included, and its GENB of 9 must not be reset to 0.
    exec("INSERT INTO KARVO_PopDropByAge (BVHCODE, AC_YEAR, CODEID, ENTITYID, AGEID, GENB) "
         "VALUES ('2301', '2012-13', 0, 1, 6, 9)");
    call("f_insert_pop4comprate", {"2012-13", 0});
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Pop4CompRate WHERE CodeId = 0"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_PopDropByAge"), 20);
    // Packs both ends of the age range into one number: 6 * 100 + 15 = 615.
    EXPECT_EQ(count("SELECT MIN(AGEID) * 100 + MAX(AGEID) FROM KARVO_PopDropByAge"), 615);
    EXPECT_EQ(count("SELECT GENB FROM KARVO_PopDropByAge WHERE BVHCODE = '2301' AND AGEID = 6"), 9);
    // the block level: its row, and its ten ages, once
    for (int twice = 0; twice < 2; ++twice) call("f_insert_pop4comprate", {"2012-13", 1});
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Pop4CompRate WHERE CodeId = 1"), 1);
    // The 20 district rows and ten for the single block make 30. The second pass of the loop must
    // not add to them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_PopDropByAge"), 30);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_PopDropByAge WHERE BVHCODE = '230101' AND CODEID = 1 AND ENTITYID = 1 "
                    "AND AGEID BETWEEN 6 AND 15 AND GENB = 0 AND V3G = 0"),
              10);
    // the villages have no age-wise figures
    call("f_insert_pop4comprate", {"2012-13", 2});
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_PopDropByAge"), 30);
    ui.expect("Reports", 1,
              "Population data of Age 10 for Completion Rate data can be entered only for District / Block / Village "
              "Level from this Module.");
    call("f_insert_pop4comprate", {"2012-13", 7});
    EXPECT_TRUE(ui.unexpected.empty());
}

// A seeding step that fails says so in the "Reports" box with the database's reason and keeps
// none of its rows; the step before it, committed, stays.
TEST_P(Preparation, FailedSeedingIsReportedAndUndone) {
    // One failing call and what must be left after it. A table is dropped to make the step fail,
    // or, where missing is null, the age check does it.
    struct Case {
        const char* function;
        int level;
        const char* missing;   // a table that is not there, or null
        const char* reason;    // what the box names, lower case
        long long comp, ages;  // rows left in KARVO_Pop4CompRate and KARVO_PopDropByAge (-1: no table)
    };
    const Case cases[] = {
        {"f_insert_population_all", 0, "KARVO_Population_All", "karvo_population_all", 0, 0},
        // The age rows refuse age 12: the ages 6 to 11 written before it go with it; the
        // districts' rows of KARVO_Pop4CompRate were committed before the ages began.
        {"f_insert_pop4comprate", 0, nullptr, "age_refused", 2, 0},
        // Without KARVO_Pop4CompRate the block level writes no age rows either.
        {"f_insert_pop4comprate", 1, "KARVO_Pop4CompRate", "karvo_pop4comprate", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.reason);
        // Every case starts from tables built anew, so rows left by the case before cannot enter
        // its counts.
        for (const char* t : {"KARVO_Pop4CompRate", "KARVO_PopDropByAge", "KARVO_Population_All", "KARVO_District",
                              "KARVO_Block", "KARVO_Village"})
            exec(std::string("DROP TABLE IF EXISTS ") + t);
        districts();
        census({"KARVO_Population_All"});
        populationTables(12);
        if (c.missing) exec(std::string("DROP TABLE ") + c.missing);
        // Committed so that the rollback of the failing step takes back only the step's own rows,
        // not the districts and tables prepared here.
        ASSERT_EQ(tran.commit(), 0);
        // Clears the boxes of the previous case; the single box asserted below is then the one
        // from this call.
        ui = rt::ScriptedServices{};
        call(c.function, {"2012-13", c.level});
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, "Reports");
        EXPECT_EQ(ui.boxes[0].text.rfind("The population rows could not be written.", 0), 0u) << ui.boxes[0].text;
        // The reason is compared in lower case because databases differ in how they write a
        // table's name in their messages.
        EXPECT_NE(text::lower(ui.boxes[0].text).find(c.reason), std::string::npos) << ui.boxes[0].text;
        // Answers -1 for the dropped table without querying it, which matches the -1 in the case
        // list. The null test comes first, since comparing a string with a null pointer is
        // undefined.
        auto left = [&](const std::string& table) {
            return c.missing && table == c.missing ? -1 : count("SELECT COUNT(*) FROM " + table);
        };
        EXPECT_EQ(left("KARVO_Pop4CompRate"), c.comp);
        EXPECT_EQ(left("KARVO_PopDropByAge"), c.ages);
        if (!c.missing) {
            EXPECT_EQ(left("KARVO_Population_All"), 0);
        }
    }
}

TEST_P(Preparation, EmptyMediumRowsAreRemovedForTheYearAndDistrict) {
    census({"KARVO_EnrMedInstr"});
    // One medium row with its expected fate under both kinds of call. No district is loaded with
    // it, so '2301' can be matched only through the school code, whose first four digits are 2301
    // or 2302.
    struct Row {
        const char* schcd;
        const char* year;
        int medium;
        const char* counts;  // SQL for C1_B and C12_G; the other classes stay empty
        bool staysForDistrict, staysForAll;
    };
    const Row rows[] = {
        {"23010100101", "2012-13", 1, "NULL, NULL", false, false},  // every class empty
        {"23010100101", "2012-13", 2, "0, 0", false, false},        // zeros
        {"23010100102", "2012-13", 1, "0, 1", true, true},          // one pupil in class 12
        {"23010100103", "2011-12", 1, "0, 0", true, true},          // other year
        {"23020100101", "2012-13", 1, "0, 0", true, false},         // other district
    };
    auto load = [&] {
        // The function deletes rows, so each district value needs the full set of five loaded
        // again.
        exec("DELETE FROM KARVO_EnrMedInstr");
        for (const auto& r : rows)
            exec(std::string("INSERT INTO KARVO_EnrMedInstr (SchCd, Ac_Year, Medium, C1_B, C12_G) VALUES ('") + r.schcd +
                 "', '" + r.year + "', " + std::to_string(r.medium) + ", " + r.counts + ")");
    };
    auto stays = [&](const Row& r) {
        // School, year and medium together pick one row: the first two rows differ only in medium.
        return count("SELECT COUNT(*) FROM KARVO_EnrMedInstr WHERE SchCd = ? AND Ac_Year = ? AND Medium = ?",
                     {r.schcd, r.year, r.medium}) == 1;
    };
    // A null district and an empty one both mean every district.
    for (const db::Value& district : {db::Value("2301"), db::Value(), db::Value("")}) {
        load();
        call("f_process_enrmedinstr", {"2012-13", district});
        // With '2301' the row of school 23020100101 stays; with a null or empty district it goes
        // too. The row of 2011-12 stays either way, because the year is always given.
        const bool all = district.isNull() || district.toString().empty();
        for (const auto& r : rows)
            EXPECT_EQ(stays(r), all ? r.staysForAll : r.staysForDistrict)
                << r.schcd << " " << r.medium << " district '" << district.toString() << "'";
    }
}

TEST_P(Preparation, EnrolmentBands) {
    // The values sit on the edges: 20, 60, 140, 220 and 300 still belong to the lower band, and
    // 21, 61, 141 and 301 to a higher one. Zero, a negative number and no number at all share band
    // 8.
    const std::pair<std::optional<std::int64_t>, int> cases[] = {
        {1, 1}, {20, 1}, {21, 2}, {60, 2}, {61, 3}, {140, 4}, {141, 5}, {220, 5}, {300, 6}, {301, 7},
        {0, 8}, {-3, 8}, {std::nullopt, 8}};
    for (auto [e, band] : cases) EXPECT_EQ(catalogue::enrolmentBand(e), band) << e.value_or(-999);
}

TEST_P(Preparation, SchoolsByEnrolmentCountsEachBlockManagementCategoryAndArea) {
    census({"KARVO_Cycle", "KARVO_Block", "KARVO_KeyVar"});
    exec("CREATE TABLE KARVO_R_SCH_ENR_WRK (AC_YEAR VARCHAR(7), BLKCD VARCHAR(6), BLKNAME VARCHAR(35), DISTNAME "
         "VARCHAR(35), REPID INTEGER, DAY1 INTEGER, DAY2 INTEGER, DAY3 INTEGER, DAY4 INTEGER, DAY5 INTEGER, DAY6 "
         "INTEGER, DAY7 INTEGER, DAY8 INTEGER, RUR INTEGER, MGT INTEGER, CAT INTEGER, CHECKBIT INTEGER)");
    // The two totals are set by hand, so a school can fall into a different band depending on
    // which of them the function reads.
    exec("CREATE TABLE karv_vclsenr (SchCd VARCHAR(11), Ac_Year VARCHAR(7), c17tot INTEGER, c18tot INTEGER)");
    exec("INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('230101', 'A1', '2301'), ('230102', 'A2', '2301')");
    exec("INSERT INTO KARVO_Cycle (StatCd, Ac_Year, PrLimit, UprLimit) VALUES ('23', '2012-13', 4, 7)");
    struct School {
        const char* schcd;
        int mgt, cat, rur;
        std::optional<int> c17, c18;
    };
    // The first two schools share block, management, category and area and so make one result row;
    // each of the others makes its own. The last has no totals and gets no row in karv_vclsenr,
    // yet it must still be counted, in band 8.
    const School schools[] = {
        {"23010100101", 1, 1, 1, 20, 400}, {"23010100102", 1, 1, 1, 21, 21}, {"23010100103", 1, 2, 1, 301, 301},
        {"23010100104", 2, 1, 1, 0, 0},    {"23010200101", 1, 1, 2, {}, {}},
    };
    for (const auto& s : schools) {
        exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchMgt, SchCat, RurUrb) VALUES (?, '2012-13', ?, ?, ?)",
             {s.schcd, s.mgt, s.cat, s.rur});
        if (s.c17) exec("INSERT INTO karv_vclsenr VALUES (?, '2012-13', ?, ?)", {s.schcd, *s.c17, *s.c18});
    }
    exec("INSERT INTO KARVO_R_SCH_ENR_WRK (AC_YEAR, BLKCD, REPID, CHECKBIT) VALUES ('2011-12', '230101', 1, 0)");
    call("f_sch_byenr_vuq", {"2012-13"});
    // Joins DAY1 to DAY8 of every matching row into one string. A missing group gives an empty
    // string and a duplicated one 16 digits, so either fails the comparison with eight digits.
    auto days = [&](const char* blk, int mgt, int cat, int rur) {
        db::ResultSet rs;
        tran.query("SELECT DAY1, DAY2, DAY3, DAY4, DAY5, DAY6, DAY7, DAY8 FROM KARVO_R_SCH_ENR_WRK WHERE BLKCD = ? AND "
                   "AC_YEAR = '2012-13' AND MGT = ? AND CAT = ? AND RUR = ?",
                   {blk, mgt, cat, rur}, rs);
        std::string s;
        for (const auto& r : rs.rows)
            for (const auto& v : r) s += v.toString();
        return s;
    };
    // Primary stage ending with class 4: classes 1 to 7 decide the band.
    EXPECT_EQ(days("230101", 1, 1, 1), "11000000");
    EXPECT_EQ(days("230101", 1, 2, 1), "00000010");
    EXPECT_EQ(days("230101", 2, 1, 1), "00000001");
    EXPECT_EQ(days("230102", 1, 1, 2), "00000001");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SCH_ENR_WRK WHERE CHECKBIT <> 1"), 0);
    EXPECT_TRUE(ui.boxes.empty());

    // With PrLimit 5 the same two schools are judged by c18tot: 400 falls into band 7 and 21 into
    // band 2, which gives 01000010.
    exec("UPDATE KARVO_Cycle SET PrLimit = 5");
    call("f_sch_byenr_vuq", {"2012-13"});
    EXPECT_EQ(days("230101", 1, 1, 1), "01000010");
    // Still four groups, three in block 230101 and one in 230102: the second call replaces the
    // year's rows instead of adding to them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SCH_ENR_WRK WHERE AC_YEAR = '2012-13'"), 4);
}

INSTANTIATE_TEST_SUITE_P(All, Preparation, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
