// The school base table in both formats, the enrolment totals, grading and the closed-school
// purge on the census fixture.
#include <algorithm>

#include "builders/school/year_grade.h"
#include "platform/db/text.h"
#include "tests/builders/fixture.h"

using namespace tavo;

namespace {

// gtest makes a new fixture object for every test, so the census is filled again by the BuilderDb
// constructor before each body runs.
class YearBuilders : public test::BuilderDb {
protected:
    // The column name is joined into the SQL because an identifier cannot be a bound parameter,
    // while the school and the year are bound. An empty optional is what the tests expect for a
    // null column.
    std::optional<std::int64_t> base(const std::string& sch, const std::string& col) {
        return value("SELECT " + col + " FROM KARVO_R_AnaRepByMCR WHERE SchCd = ? AND Ac_Year = ?", {sch, test::kYear});
    }
};

TEST_P(YearBuilders, BaseTable2012) {
    std::vector<std::string> statuses;
    // The callback holds a reference to the local vector, so statuses has to outlive every builder
    // call that reports progress, the second run at the end included.
    g.progressAr().changed = [&](const rt::ProgressAr& p) {
        // A change of another progress field can report the same status again; only a status that
        // differs from the last one kept is added.
        if (statuses.empty() || statuses.back() != p.st_status) statuses.push_back(p.st_status);
    };
    call("f_sch_anarepbymcr_2012");
    EXPECT_TRUE(ui.boxes.empty());
    // The block's progress names the last school written in it (0901 01 003 01).
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Data Processing for 09010100301 is in Progress..."),
              statuses.end())
        << ::testing::PrintToString(statuses);
    // Open schools of the year in listed blocks: 101, 202, 203, 301 (102 closed, 201 unrecorded).
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepByMCR"), 4);
    // For 09010100101 the rooms are 4 plus 1 for class 9, so 5. ENR_B adds 10 and 1 from C1_B and
    // 5 from C6_B to make 16; the 3 boys of class 9 go to ENR9_B, and the rows of category 5 and
    // group 2 add nothing. 09010100301 shows the difference between missing sources: without a
    // building row or teachers it gets 0, without enrolment it gets null.
    const struct {
        const char* school;
        const char* column;
        std::optional<std::int64_t> value;
    } cells[] = {
        {"09010100101", "TOT_CLS", 5},  {"09010100101", "CLS9", 1},      {"09010100101", "CLS1to8", 4},
        {"09010100101", "TCH_M", 2},    {"09010100101", "TCH_F", 1},     {"09010100101", "TCH_NR", 1},
        {"09010100101", "ENR_B", 16},   {"09010100101", "ENR_G", 12},    {"09010100101", "ENRPRI_B", 11},
        {"09010100101", "ENRUPR_B", 5}, {"09010100101", "ENR9_B", 3},    {"09010100101", "ENR9_G", 2},
        {"09010100101", "SchMgtS", 3},  {"09010100101", "SchMgtHs", {}}, {"09010100203", "SCHMGT", 9},
        {"09010100203", "TCH_M", 1},    {"09010100202", "SCHCAT", 7},    {"09010100301", "TOT_CLS", 0},
        {"09010100301", "ENR_B", {}},   {"09010100301", "TCH_F", 0},
    };
    for (const auto& c : cells) EXPECT_EQ(base(c.school, c.column), c.value) << c.school << " " << c.column;
    // A cluster code of 10 characters stays, one of 8 becomes null.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepByMCR WHERE CluCd IS NULL"), 2);
    // Totals rebuilt for every school with enrolment items, the closed one included.
    EXPECT_EQ(count("SELECT C1_TOTB FROM KARVO_TotEnrolment WHERE SchCd = '09010100101'"), 11);
    // One counted row has null in C11_G and the other has 2, and the total is 2: a null item does
    // not make the sum null.
    EXPECT_EQ(count("SELECT C11_TOTG FROM KARVO_TotEnrolment WHERE SchCd = '09010100101'"), 2);
    EXPECT_EQ(count("SELECT C1_TOTG FROM KARVO_TotEnrolment WHERE SchCd = '09010100102'"), 8);
    // Only 090101 has schools of the year and a name: 1 of the 3 blocks of any year.
    EXPECT_EQ(progress().st_state, " 09 - STATE NINE");
    // The three blocks are 090101, 090102 and 090103. 090102 has schools in 2011-12 only and
    // 090103 has no name, so the count stops at 1 of 3, shown as 33%.
    EXPECT_EQ(progress().st_district, " 090101 - North - 1/3");
    EXPECT_EQ(progress().st_funprogress, "Function : 33%");
    EXPECT_EQ(progress().r_bar, 492);
    EXPECT_EQ(progress().st_status, "Closing Function");
    // Running again leaves the same rows.
    db::ResultSet first, second;
    // Whole rows are compared, sorted by school code because a query without ORDER BY promises no
    // order. A run that added rows instead of replacing them would show up here.
    ASSERT_EQ(tran.query("SELECT * FROM KARVO_R_AnaRepByMCR ORDER BY SchCd", {}, first), 0);
    call("f_sch_anarepbymcr_2012");
    ASSERT_EQ(tran.query("SELECT * FROM KARVO_R_AnaRepByMCR ORDER BY SchCd", {}, second), 0);
    EXPECT_EQ(first.rows, second.rows);
}

TEST_P(YearBuilders, BaseTable2012GoesOnWithoutTeachers) {
    exec("DROP TABLE KARVO_Teacher");
    // Ends the setup's transaction, so that a rollback inside the builder could not bring the
    // dropped table back.
    ASSERT_EQ(tran.commit(), 0);
    // Every box is answered with button 1, which lets the builder carry on with the next school
    // after each error.
    ui.answerAll(1);
    call("f_sch_anarepbymcr_2012");
    // One box per school of the block; the rows are written with no teachers.
    ASSERT_EQ(ui.boxes.size(), 4u);
    EXPECT_EQ(ui.boxes[0].title, "Error in Selecting Teachers");
    // rfind with position 0 can match only at the very start, so this tests that the text begins
    // with the first school's code.
    EXPECT_EQ(ui.boxes[0].text.rfind("School Code : 09010100101\r", 0), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepByMCR WHERE TCH_M = 0"), 4);
    // The failed teacher query costs only the teacher counts; enrolment is still added up to the
    // same 16 as in the full run.
    EXPECT_EQ(base("09010100101", "ENR_B"), 16);
    EXPECT_EQ(progress().st_status, "Closing Function");
}

// This format takes enrolment from KARVO_TotEnrolment. The one totals row is put in by hand for a
// school without enrolment items, and all items are then deleted so that the builder has nothing
// to rebuild the totals from.
TEST_P(YearBuilders, BaseTable2k6) {
    exec("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TOTB, C6_TOTG) VALUES ('09010100301', ?, 4, 6)",
         {test::kYear});
    exec("DELETE FROM KARVO_Enrolment09");
    ASSERT_EQ(tran.commit(), 0);
    call("f_sch_anarepbymcr_2k6");
    EXPECT_TRUE(ui.boxes.empty());
    // C1_TOTB 4 comes back as the boys' enrolment and C6_TOTG 6 as the girls of the upper classes,
    // which shows that the values were read from the row inserted above.
    EXPECT_EQ(base("09010100301", "ENR_B"), 4);
    EXPECT_EQ(base("09010100301", "ENRUPR_G"), 6);
    // A school without a totals row gets 0 here, where the 2012 format leaves null for a school
    // without enrolment.
    EXPECT_EQ(base("09010100101", "ENR_B"), 0);
    // The class 9 room is left out in this format: the same building row that gives 5 and 1 in the
    // 2012 format gives 4 and 0.
    EXPECT_EQ(base("09010100101", "TOT_CLS"), 4);
    EXPECT_EQ(base("09010100101", "CLS9"), 0);
    // Without enrolment items of the year the totals are kept.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_TotEnrolment"), 1);
    // Both blocks of KARVO_KeyVar with a name are visited, whatever their year.
    EXPECT_EQ(progress().st_district, " 090102 - South - 2/3");
}

TEST_P(YearBuilders, NullCodesReadAsNotRecorded) {
    // 09010100203 has no management; 09010100202 loses its category and area too.
    exec("UPDATE KARVO_KeyVar SET SchCat = NULL, RurUrb = NULL WHERE SchCd = '09010100202'");
    ASSERT_EQ(tran.commit(), 0);
    // The expected 9 is the code for not recorded. The last row is a control, a school whose
    // recorded management 1 has to come through unchanged, and TCH_M 1 shows that the teacher of a
    // school with a null code is still counted.
    const struct {
        const char* table;
        const char* school;
        const char* column;
        std::int64_t value;
    } cells[] = {
        {"KARVO_R_AnaRepByMCR", "09010100203", "SCHMGT", 9}, {"KARVO_R_AnaRepByMCR", "09010100202", "SCHCAT", 9},
        {"KARVO_R_AnaRepByMCR", "09010100202", "RURURB", 9}, {"KARVO_R_AnaRepByMCR", "09010100203", "TCH_M", 1},
        {"KARVO_R_SchGrade", "09010100203", "SCHMGT", 9},    {"KARVO_R_SchGrade", "09010100202", "SCHCAT", 9},
        {"KARVO_R_SchGrade", "09010100202", "RURURB", 9},    {"KARVO_R_SchGrade", "09010100101", "SCHMGT", 1},
    };
    call("f_sch_anarepbymcr_2k6");
    call("f_sch_schgrade_2k6");
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().title << ": " << ui.boxes.front().text;
    ASSERT_EQ(tran.commit(), 0);
    // Four rows in each table mean that no school was dropped for its null codes, as a comparison
    // with null in a condition would do.
    for (const char* t : {"KARVO_R_AnaRepByMCR", "KARVO_R_SchGrade"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t), 4) << t;
    for (const auto& c : cells)
        EXPECT_EQ(value(std::string("SELECT ") + c.column + " FROM " + c.table + " WHERE SchCd = ? AND Ac_Year = ?",
                        {c.school, test::kYear}),
                  c.value)
            << c.table << " " << c.school << " " << c.column;
}

TEST_P(YearBuilders, DistrictAndBlockStatementsGiveTheSameRows) {
    // Gathers the rows of both tables into one list, in a fixed order of table and school code, so
    // that two runs can be compared with a single equality. The LIKE leaves out the stray school,
    // whose code begins with 0902.
    auto rowsOf0901 = [&] {
        std::vector<db::Values> out;
        for (const char* t : {"KARVO_R_AnaRepByMCR", "KARVO_TotEnrolment"}) {
            db::ResultSet rs;
            EXPECT_EQ(tran.query(std::string("SELECT * FROM ") + t + " WHERE SchCd LIKE '0901%' ORDER BY SchCd", {},
                                 rs),
                      0);
            out.insert(out.end(), rs.rows.begin(), rs.rows.end());
        }
        return out;
    };
    // The values follow the column list of the inserts below: school, year, district 0901,
    // category 2, management 1, area 1 and status 0, so the school is open and belongs to the run.
    const char* stray = "'09020100102', '2012-13', '0901', 2, 1, 1, 0";
    for (const char* builder : {"f_sch_anarepbymcr_2012", "f_sch_anarepbymcr_2k6"}) {
        SCOPED_TRACE(builder);
        // A school of district 0901 by its district code in a block of 0902: the run visits
        // 090201 and goes block by block.
        for (const char* t : {"KARVO_KeyVar", "KARVO_Master"})
            exec(std::string("INSERT INTO ") + t + " (SchCd, Ac_Year, DistCd, SchCat, SchMgt, RurUrb, SchStatus) " +
                 "VALUES (" + stray + ")");
        ASSERT_EQ(tran.commit(), 0);
        // Twice: the older format reads the totals the first call rebuilt. A run deletes only its
        // district's codes, so the rows of 090201 go in between.
        for (int i = 0; i < 2; ++i) {
            call(builder);
            // Proves that the stray school was really written, and so that this run did take the
            // way through block 090201.
            EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepByMCR WHERE SchCd = '09020100102'"), 1);
            exec("DELETE FROM KARVO_R_AnaRepByMCR WHERE SchCd LIKE '090201%'");
            ASSERT_EQ(tran.commit(), 0);
        }
        // Kept as the reference from the run by blocks. The stray school is then removed from both
        // tables, and the next call builds the same district without it.
        const auto byBlocks = rowsOf0901();
        for (const char* t : {"KARVO_KeyVar", "KARVO_Master"})
            exec(std::string("DELETE FROM ") + t + " WHERE SchCd = '09020100102'");
        ASSERT_EQ(tran.commit(), 0);
        call(builder);
        EXPECT_EQ(rowsOf0901(), byBlocks);
        // Guards against two empty lists passing as equal. Four base rows and the totals of
        // 09010100101 and 09010100102 make six.
        EXPECT_GT(byBlocks.size(), 4u);
        EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().title << ": " << ui.boxes.front().text;
    }
}

TEST_P(YearBuilders, GradingRows) {
    call("f_sch_schgrade_2k6");
    EXPECT_TRUE(ui.boxes.empty()) << (ui.boxes.empty() ? "" : ui.boxes[0].title + ui.boxes[0].text);
    // The same four open schools in listed blocks as in the base table; the closed school and the
    // one of unrecorded status get no grade.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SchGrade"), 4);
    // 09010100301: no building row, no teachers, no totals: V15 and V20 give 2 each, and its 25
    // visits V9 another 2.
    EXPECT_EQ(count("SELECT TOTMARKS FROM KARVO_R_SchGrade WHERE SchCd = '09010100301'"), 6);
    db::ResultSet rs;
    ASSERT_EQ(tran.query("SELECT GRADE, V6_TCHTRAINING, V14_TOILETC, V9_NOOFVISITS FROM KARVO_R_SchGrade "
                         "WHERE SchCd = '09010100101'",
                         {}, rs),
              0);
    // An ASSERT, because the lines after it index the first row. Two of the marks they check lie
    // right at a band's edge: training 20 earns 4 where 19 earns 1, and 25 visits earn 2 where 24
    // earn 1.
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toString(), "E");
    EXPECT_EQ(rs.rows[0][1].toInt(), 4);  // trainings 10 + 5 + 5
    EXPECT_EQ(rs.rows[0][2].toInt(), 2);
    EXPECT_EQ(rs.rows[0][3].toInt(), 2);  // 25 visits
    EXPECT_EQ(progress().st_funname, " F_Sch_SchGrade");
}

// A builder that cannot write shows its boxes with the database's own words and its district's
// rows are rolled back: the base table without KARVO_Enrolment912; grading into a table that lacks
// its columns, where the district's load fails and then its block's (the window shows the block).
TEST_P(YearBuilders, BuildersStopOnAFailedInsertAndRollBack) {
    struct Case {
        const char* builder;
        // Run in order before the builder. The effects add up over the cases, so grading also runs
        // without KARVO_Enrolment912.
        std::vector<std::string> setup;
        const char* table;
        const char* error;  // in the first box, in lower case
        const char* block;  // the window's block line at the stop, when checked
    };
    const Case cases[] = {
        {"f_sch_anarepbymcr_2k6", {"DROP TABLE KARVO_Enrolment912"}, "KARVO_R_AnaRepByMCR", "enrolment912", nullptr},
        {"f_sch_schgrade_2k6",
         {"DROP TABLE KARVO_R_SchGrade", "CREATE TABLE KARVO_R_SchGrade (SCHCD VARCHAR(11), AC_YEAR VARCHAR(7))"},
         "KARVO_R_SchGrade", "schcat", " 090101 - North - 1/3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.builder);
        for (const auto& sql : c.setup) exec(sql);
        // Makes the broken schema permanent before the call; otherwise the builder's rollback
        // could undo the setup as well.
        ASSERT_EQ(tran.commit(), 0);
        // The boxes of the case before would spoil the count of two below.
        ui.boxes.clear();
        ui.expect("Error in Insert");
        ui.expect("Error in Declaring School Cursor");
        call(c.builder);
        EXPECT_TRUE(ui.unexpected.empty());
        ASSERT_EQ(ui.boxes.size(), 2u);
        // Lower case on both sides, since the backends word their errors and write identifiers in
        // their own way; only the name of the missing table or column is looked for.
        const std::string said = text::lower(ui.boxes[0].text);
        EXPECT_NE(said.find(c.error), std::string::npos) << said;
        if (c.block) {
            EXPECT_EQ(progress().st_district, c.block);
        }
        // Committing before the count is what tests the rollback: rows the builder had left
        // pending would become permanent here and be counted.
        ASSERT_EQ(tran.commit(), 0);
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + c.table), 0);
    }
}

TEST_P(YearBuilders, PurgeOfClosedSchools) {
    // Not confirmed: nothing is touched.
    ui.expect("Delete Census Rows", 2);
    call("f_sch_byclosedstatus_2k6");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_KeyVar"), 10);
    // The confirmed run asks for its values in boxes. The answers are set up beforehand, and a box
    // nobody expected would land in ui.unexpected.
    ui.expect("Delete Census Rows", 1);
    ui.expect("ISSTATCD", 1, "0901");
    ui.expect("TotDist", 1, "3");
    call("f_sch_byclosedstatus_2k6");
    EXPECT_TRUE(ui.unexpected.empty());
    // The closed school loses its rows for the year in the first three tables but keeps its
    // enrolment row, hence the 1 for KARVO_Enrolment09. The comparison goes through std::string to
    // compare characters and not pointers.
    for (const char* t : {"KARVO_KeyVar", "KARVO_Master", "KARVO_BldEqp", "KARVO_Enrolment09"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t + " WHERE SchCd = '09010100102' AND Ac_Year = ?",
                        {test::kYear}),
                  t == std::string("KARVO_Enrolment09") ? 1 : 0)
            << t;
    // The purge also changes a school it keeps: the null status of 09010100201 has become 0. Only
    // one of the ten rows goes, which leaves nine.
    EXPECT_EQ(count("SELECT SchStatus FROM KARVO_KeyVar WHERE SchCd = '09010100201'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_KeyVar"), 9);
    EXPECT_EQ(progress().st_repid, " S-95");
}

// Runs every TEST_P above once for each backend and puts the backend's name into the test name.
// The GradeMarks tests below need no database and run once.
INSTANTIATE_TEST_SUITE_P(Backends, YearBuilders, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

// Marks of one school at the edges of their bands.
TEST(GradeMarks, Bands) {
    using school_year::Indicators;
    // Starts from default Indicators and lets the case set only the fields its mark depends on, so
    // one lambda shows the whole input of a case.
    auto with = [](auto set) {
        Indicators x;
        set(x);
        return x;
    };
    const struct {
        const char* what;
        Indicators x;
        // Edges are mostly shares: 7 of 10 passed is 70% and earns 2, 6 of 10 earns 1; attendance
        // 159 of 200 is 79.5% and earns 0; 1 major repair in 20 rooms is 5% and still earns 1,
        // while 1 in 19 is above 5% and earns 0.
        int mark;
        // Counts from 0, one less than the number in the column name: training is V6 and has index
        // 5, visits are V9 and have index 8.
        int index;
    } cases[] = {
        {"100 pupils", with([](Indicators& x) { x.totenrolment = 100; }), 4, 0},
        {"99 pupils", with([](Indicators& x) { x.totenrolment = 99; }), 3, 0},
        {"30 pupils", with([](Indicators& x) { x.totenrolment = 30; }), 2, 0},
        {"29 pupils", with([](Indicators& x) { x.totenrolment = 29; }), 0, 0},
        {"no repeaters", with([](Indicators& x) { x.totenrolment = 10; x.totrepeaters = 0; }), 4, 1},
        {"2 of 100 repeat", with([](Indicators& x) { x.totenrolment = 100; x.totrepeaters = 2; }), 0, 1},
        {"7 of 10 passed", with([](Indicators& x) { x.pass = 7; x.appear = 10; }), 2, 3},
        {"6 of 10 passed", with([](Indicators& x) { x.pass = 6; x.appear = 10; }), 1, 3},
        {"none appeared", with([](Indicators& x) { x.pass = 0; x.appear = 0; }), 0, 3},
        {"attendance 180/200", with([](Indicators& x) { x.tchattendance = 180; x.workdays = 200; }), 2, 4},
        {"attendance 159/200", with([](Indicators& x) { x.tchattendance = 159; x.workdays = 200; }), 0, 4},
        {"training 19", with([](Indicators& x) { x.tchtraining = 19; }), 1, 5},
        {"1 admission of 20", with([](Indicators& x) { x.totenrolment = 20; x.newadmission = 1; }), 2, 6},
        {"1 admission of 51", with([](Indicators& x) { x.totenrolment = 51; x.newadmission = 1; }), 0, 6},
        {"24 visits", with([](Indicators& x) { x.visits = 24; }), 1, 8},
        {"1 of 20 rooms major", with([](Indicators& x) { x.totclassrooms = 20; x.totclassmajor = 1; }), 1, 9},
        {"1 of 19 rooms major", with([](Indicators& x) { x.totclassrooms = 19; x.totclassmajor = 1; }), 0, 9},
        {"ptr 40", with([](Indicators& x) { x.totenrolment = 400; x.totteachers = 10; }), 2, 11},
        {"ptr 41", with([](Indicators& x) { x.totenrolment = 410; x.totteachers = 10; }), 1, 11},
        {"ptr 51", with([](Indicators& x) { x.totenrolment = 510; x.totteachers = 10; }), 0, 11},
        {"teachers, no totals", with([](Indicators& x) { x.totteachers = 10; }), 0, 11},
        {"scr 50", with([](Indicators& x) { x.totenrolment = 500; x.totclassrooms = 10; }), 1, 12},
        {"two building rows", with([](Indicators& x) { x.tottoiletc = 2; }), 0, 13},
        {"water 5 or 9", with([](Indicators& x) { x.totwater = 1; }), 0, 14},
        {"grants spent", with([](Indicators& x) { x.fundsr = 5; x.fundse = 5; }), 2, 19},
        {"grants unspent", with([](Indicators& x) { x.fundsr = 5; x.fundse = 4; }), 0, 19},
    };
    for (const auto& c : cases) EXPECT_EQ(school_year::marksOf(c.x).v[c.index], c.mark) << c.what;
}

TEST(GradeMarks, TotalsAndGrades) {
    school_year::Indicators best;
    best.totenrolment = 100;
    // Set to 0 explicitly, as in the case without repeaters above, so that the figure counts as
    // known.
    best.totrepeaters = 0;
    best.pass = best.appear = 10;
    best.tchattendance = best.workdays = 200;
    best.tchtraining = 20;
    best.newadmission = 10;
    best.visits = 50;
    best.totclassrooms = 10;
    // With 100 pupils this gives 10 to a teacher, and the ten rooms give 10 to a room, both far
    // below the limits tested above.
    best.totteachers = 10;
    // One is the value that earns the mark and not a minimum: the bands above give 0 for
    // tottoiletc 2. totwater is left at its default, because 1 there loses the water mark.
    best.totmedchk = best.tottoiletc = best.totpground = best.totbbank = best.totfurnstu = best.totfurntch = 1;
    // Equal sums received and spent earn the grants mark, and 0 equals 0. Left null they would
    // earn nothing, as the default Indicators show in the last expectation.
    best.fundsr = best.fundse = 0;
    const auto m = school_year::marksOf(best);
    EXPECT_EQ(m.total, 52);
    EXPECT_EQ(m.grade, "A");
    EXPECT_EQ(school_year::marksOf(school_year::Indicators{}).total, 2);  // water only: grants are null
}

}  // namespace
