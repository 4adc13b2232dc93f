/*
 * Fills a handful of small source tables with invented schools, runs the compliance compilation
 * and reads the flags it writes to RTE_Complaint. The fixture creates the tables, add() writes one
 * school into all of them for one year, and flags() turns the school's result row into a string to
 * compare. Each run replaces the results of the one before, which the later steps of the first
 * test rely on. The second test calls rteCompliance() directly to see its return value on refused
 * input.
 */
#include <gtest/gtest.h>

#include "catalogue/preparation.h"
#include "catalogue/result_tables.h"
#include "tests/catalogue/fixture.h"

using namespace tavo;
using test::CatalogueDb;

namespace {

class Compliance : public CatalogueDb {
protected:
    void SetUp() override {
        // This table comes from the catalogue's own definition, because add() names only C1_TotB
        // and needs the other class counts to default to 0. The tables below are cut down to a few
        // columns.
        ASSERT_EQ(db::createTableIfMissing(tran, *catalogue::resultTable("KARVO_TotEnrolment")), 0);
        exec("CREATE TABLE KARVO_KeyVar (SchCd VARCHAR(11), Ac_Year VARCHAR(7), SchCat INTEGER, SchMgt INTEGER)");
        exec("CREATE TABLE KARVO_BldEqp (SchCd VARCHAR(11), Ac_Year VARCHAR(7), Toilet_C INTEGER, Toilet_G INTEGER, "
             "ToiletB INTEGER, Water INTEGER, Ramps_YN INTEGER, BndryWall INTEGER, PGround_YN INTEGER, BookBank_YN "
             "INTEGER, ClRooms INTEGER, ClsUnderConst INTEGER)");
        exec("CREATE TABLE KARVO_BldEqp09 (SchCd VARCHAR(11), Ac_Year VARCHAR(7))");
        exec("CREATE TABLE KARVO_Master (SchCd VARCHAR(11), Ac_Year VARCHAR(7))");
        exec("CREATE TABLE KARVO_Teacher (SchCd VARCHAR(11), Ac_Year VARCHAR(7), SlNo INTEGER)");
    }
    struct School {
        const char* schcd;
        int cat;
        int enrolment;  // all in class 1 boys; -1 leaves class 8 girls empty
        int teachers, rooms;
        int toiletC, toiletB, water, wall;
    };
    // The VALUES lists are positional, so they must follow the column order in SetUp(). Toilet_G,
    // PGround_YN and ClsUnderConst are 0 and ramps and book bank 1 for every school; the rest
    // comes from s.
    void add(const School& s, const char* year = "2012-13") {
        exec("INSERT INTO KARVO_KeyVar VALUES (?, ?, ?, 1)", {s.schcd, year, s.cat});
        exec("INSERT INTO KARVO_BldEqp VALUES (?, ?, ?, 0, ?, ?, 1, ?, 0, 1, ?, 0)",
             {s.schcd, year, s.toiletC, s.toiletB, s.water, s.wall, s.rooms});
        exec("INSERT INTO KARVO_Master VALUES (?, ?)", {s.schcd, year});
        exec("INSERT INTO KARVO_BldEqp09 VALUES (?, ?)", {s.schcd, year});
        // The row starts with at least 300 pupils. For an enrolment of -1 the 300 stays and only
        // class 8 girls become NULL, so with 10 teachers the ratio would be 30 and the NULL alone
        // makes it fail. The updates below match the school code without the year.
        exec("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB) VALUES (?, ?, ?)",
             {s.schcd, year, std::max(s.enrolment, 300)});
        if (s.enrolment < 0)
            exec("UPDATE KARVO_TotEnrolment SET C8_TotG = NULL WHERE SchCd = ?", {s.schcd});
        else
            exec("UPDATE KARVO_TotEnrolment SET C1_TotB = ? WHERE SchCd = ?", {s.enrolment, s.schcd});
        // With 0 teachers no row is written at all, which is the case where the school gets no
        // result row.
        for (int t = 0; t < s.teachers; ++t) exec("INSERT INTO KARVO_Teacher VALUES (?, ?, ?)", {s.schcd, year, t});
    }
    // Each value is followed by a space. No row gives an empty string, and a duplicate row would
    // give twelve numbers, so both differ from a normal result.
    std::string flags(const char* schcd) {
        db::ResultSet rs;
        tran.query("SELECT Count_Toilet_b, Count_Water, Count_bundrywall, Count_PTR, Count_SCR, Tot_Count "
                   "FROM RTE_Complaint WHERE Schcd = ?",
                   {schcd}, rs);
        std::string s;
        for (const auto& r : rs.rows)
            for (const auto& v : r) s += v.toString() + " ";
        return s;
    }
};

// The total counts the five flags shown plus ramps and book bank: in the first case 5 + 2 = 7, in
// the second 3 + 2 = 5. In the third, 305 pupils fail with 10 teachers (30.5) but pass with 11
// rooms (27.7).
TEST_P(Compliance, NormsAreMetByExactRatiosAndRecordedFacilities) {
    const struct {
        School school;
        const char* flags;  // toilet_b water wall PTR SCR total (ramps, bookbank always met here)
    } cases[] = {
        {{"23010100001", 1, 300, 10, 10, 0, 1, 1, 1}, "1 1 1 1 1 7 "},   // ratio exactly 30
        {{"23010100002", 1, 300, 9, 0, 0, 1, 1, 1}, "1 1 1 0 0 5 "},    // 33.3 pupils a teacher; no classrooms
        {{"23010100003", 1, 305, 10, 11, 0, 1, 1, 1}, "1 1 1 0 1 6 "},  // 30.5 must not truncate to 30
        {{"23010100004", 2, 350, 10, 10, 0, 1, 9, 5}, "1 0 0 1 1 5 "},  // upper primary at 35; water 9, wall 5
        {{"23010100005", 2, 10, 1, 1, 2, 0, 5, 9}, "1 0 0 1 1 5 "},     // common toilets only
        {{"23010100006", 1, 0, 1, 1, 0, 0, 1, 1}, "0 1 1 1 1 6 "},
        {{"23010100007", 1, -1, 10, 10, 0, 1, 1, 1}, "1 1 1 0 0 5 "},  // an empty class: no ratio
        {{"23010100008", 1, 100, 0, 10, 0, 1, 1, 1}, ""},              // no teacher rows: no row
    };
    for (const auto& c : cases) add(c.school);
    // This school lies in another district and the next one in another year, so neither may add to
    // the count of 7: eight cases less the one without teachers.
    add({"23020100001", 1, 300, 10, 10, 0, 1, 1, 1});
    add({"23010100009", 1, 300, 10, 10, 0, 1, 1, 1}, "2011-12");
    call("f_rte_compliance", {"2012-13", "2301"});
    for (const auto& c : cases) EXPECT_EQ(flags(c.school.schcd), c.flags) << c.school.schcd;
    EXPECT_EQ(count("SELECT COUNT(*) FROM RTE_Complaint"), 7);
    EXPECT_EQ(count("SELECT Tot_Tchs FROM RTE_Complaint WHERE Schcd = '23010100001'"), 10);

    // An earlier year joins the second equipment table: a school missing there has no row.
    exec("DELETE FROM KARVO_BldEqp09 WHERE SchCd = '23010100009'");
    call("f_rte_compliance", {"2011-12", "2301"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM RTE_Complaint"), 0);
    // An empty code lifts the restriction to a district, yet the school still has no row in the
    // second equipment table.
    call("f_rte_compliance", {"2011-12", ""});
    EXPECT_EQ(count("SELECT COUNT(*) FROM RTE_Complaint"), 0);
    exec("INSERT INTO KARVO_BldEqp09 VALUES ('23010100009', '2011-12')");
    call("f_rte_compliance", {"2011-12", ""});
    EXPECT_EQ(count("SELECT COUNT(*) FROM RTE_Complaint"), 1);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(Compliance, TypedTextThatIsNotAYearOrACodeBuildsNothing) {
    add({"23010100001", 1, 300, 10, 10, 0, 1, 1, 1});
    const std::pair<std::optional<std::string>, std::string> inputs[] = {
        {"2012-13' OR '1'='1", "23"}, {"2012-13", "23' OR '1'='1"}, {"12-13", "23"}, {std::nullopt, "23"}};
    for (const auto& [year, code] : inputs) {
        // A valid run comes first in each round so that the table exists; the refused call must
        // then return false and also remove that earlier result.
        ASSERT_TRUE(catalogue::rteCompliance(tran, "2012-13", "23"));
        EXPECT_FALSE(catalogue::rteCompliance(tran, year, code)) << code;
        EXPECT_FALSE(db::tableExists(tran, "RTE_Complaint"));
    }
}

INSTANTIATE_TEST_SUITE_P(All, Compliance, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
