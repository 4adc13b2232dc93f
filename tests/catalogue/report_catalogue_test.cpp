/*
 * Checks the catalogue of analytical reports and the setup that creates and fills it. The first
 * fixture creates the tables, runs the four insert functions and compares the stored rows with
 * fixed texts, fixed counts and the list in the code. The second runs the whole setup, with or
 * without the census tables, and looks at what it leaves in the database: tables, views, storage
 * and planner statistics. Tables must exist before the inserts, which pass over a missing one
 * without a word. Nearly everything is run twice, because a repeated start must end in the same
 * state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/report_catalogue.h"
#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "predesigned/catalogue.h"
#include "tests/catalogue/fixture.h"

using namespace tavo;
using test::CatalogueDb;

namespace {

class Catalogue : public CatalogueDb {
protected:
    // The creating call comes first: without the table the four inserts would do nothing and show
    // no box, and a test would see only missing rows.
    void start() {
        call("f_create_report_2k6");
        for (const char* f : {"f_insert_anarepinfo_enr", "f_insert_anarepinfo_sch", "f_insert_anarepinfo_tch",
                              "f_insert_anarepinfo_mst"})
            call(f);
    }
    // The defaults are what a caller gets when no row was found. An argument of -1 can also mean a
    // null column, so only found tells whether the row exists.
    struct Stored {
        std::string category, title, desc;
        std::int64_t arg = -1;
        bool found = false;
    };
    Stored row(int cat, int code) {
        Stored s;
        // Read into optionals so that a null column can be told from a text, then flattened to an
        // empty string or -1 for easy comparison.
        std::optional<std::string> c, t, d;
        std::optional<std::int64_t> a;
        s.found = tran.selectInto("SELECT REP_CATEGORY, REP_TITLE, REP_DESC, REP_ARG FROM KARVO_R_AnaRepInfo "
                                  "WHERE REP_CAT = ? AND REP_CODE = ?",
                                  {cat, code}, {&c, &t, &d, &a}) == 0;
        s.category = c.value_or("");
        s.title = t.value_or("");
        s.desc = d.value_or("");
        s.arg = a.value_or(-1);
        return s;
    }
};

TEST_P(Catalogue, EachCategoryHoldsItsRowsAndASecondStartChangesNothing) {
    // Pairs of category and row count. They add up to the 301 rows asserted for the whole table,
    // so a row in any other category would break the total.
    const std::pair<int, int> perCategory[] = {{0, 24}, {1, 106}, {2, 41}, {3, 24}, {4, 3},
                                               {5, 13}, {6, 2},   {7, 25}, {8, 48}, {9, 15}};
    // The second run meets a full table. Without clearing or skipping what is there, it would add
    // rows or fail on them.
    for (int run = 0; run < 2; ++run) {
        start();
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo"), 301);
        for (auto [cat, n] : perCategory)
            EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo WHERE REP_CAT = ?", {cat}), n) << cat;
    }
    // The other 15 rows carry different arguments, such as 61221 for 0/1 or 61112 for 2/3.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo WHERE REP_ARG = 61121"), 286);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo WHERE REP_CATEGORY = 'School '"), 35);
    // There are 106 rows in category 1 but codes go up to 141, so the codes have gaps and a row
    // count cannot serve as the next code.
    EXPECT_EQ(count("SELECT MAX(REP_CODE) FROM KARVO_R_AnaRepInfo WHERE REP_CAT = 1"), 141);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(Catalogue, RowsKeepTheirTextsBlanksAndMasks) {
    start();
    struct Case {
        int cat, code;
        const char *category, *title, *desc;
        std::int64_t arg;
    };
    // Compared character for character. Code 7 of category 1 has "School " with a trailing blank
    // while code 11 has none, and the description of code 129 holds two blanks in a row. Tidying
    // such a text or its spelling in the listed rows fails here.
    const Case cases[] = {
        {0, 1, "Compare", "Compare Key Variables", "Compare State Key Variables", 61221},
        {1, 7, "School ", "Schools Established Since 1994", "Number of Schools established Since 1994", 61121},
        {1, 11, "School", "Schools by Pupil Teacher Ratio", "Schools by Pupil Teacher Ratio", 61121},
        {1, 9, "School ", "Schools by Type of Building Status", "Number of Schools by Type of Building Status", 61121},
        {1, 129, "School", "Schools by PTR (RTE-AWP)", "Schools by PTR  (RTE-AWP)", 61121},
        {1, 125, "School ", "Schools with PTR > 40 (AWP)", "Number of Schools with PTR above 40 (AWP)", 61121},
        {2, 3, "Enrolment", "Enrolment Summary - by class", "Enrolment Summary - by class", 61112},
        {2, 21, "Enrolment", "Enrolment of Disabled by Nature of DisabilityEnrolment",
         "Enrolment of Disabled by Nature of DisabilityEnrolment", 61121},
        {2, 24, "Enrolment", "Enrolment by Age and Class", "Enrolment by Age and Class", 61111},
        {3, 16, "Teacher", "Avg. working days spent (Involved Tch.) on non-teaching work",
         "Avg. working days spent (Involved Tch) on non-tch work", 61121},
        {4, 2, "Education Development Index", "Enrolment Data sheet (need Compilation)",
         "Education Development Index - Enrolment Data sheet", 61121},
        {5, 13, "R A W     D A T A", "Equipments - DCF Question 20", "Equipments - DCF Question 20", 61121},
        {7, 1, "Consistency Checks", "Compare School Category", "Compare School Category", 61121},
        {7, 2, "Compare", "Compare School Management", "Compare School Management", 61121},
        {8, 16, "RELKA Support System", "Schools without VCR/CD/DVD  Player", "Schools without VCR/CD/DVD  Player",
         61121},
        {8, 33, "RELKA Support System", "Schools without Cheimstry Lab", "Schools without Cheimstry Lab", 61121},
        {9, 7, "Master Items", "Source of Drinking Water", "Source of Drinking Water", 61221},
        {9, 19, "Master Items", "Master Entities", "Master Entities", 61121},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cat) + "/" + std::to_string(c.code));
        const auto s = row(c.cat, c.code);
        // Stops here when the row is absent, instead of reporting four mismatches against the
        // defaults.
        ASSERT_TRUE(s.found);
        EXPECT_EQ(s.category, c.category);
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.desc, c.desc);
        EXPECT_EQ(s.arg, c.arg);
    }
    // These codes lie in the gaps of the numbering and must stay unused.
    for (auto [cat, code] : {std::pair{1, 54}, {1, 138}, {2, 5}, {2, 39}, {9, 14}, {9, 17}})
        EXPECT_FALSE(row(cat, code).found) << cat << "/" << code;
}

// Two ways of refilling are told apart here. Categories 2 and 3 come back exactly as listed, so an
// added row disappears and a changed title is restored; category 9 only gets the rows it lacks.
TEST_P(Catalogue, HandEditsSurviveOnlyInTheMasterCategory) {
    start();
    // No columns are named, so the values depend on the table's column order: category number,
    // code, category text, title, description, argument.
    exec("INSERT INTO KARVO_R_AnaRepInfo VALUES (2, 99, 'Enrolment', 'Mine', 'Mine', 61121)");
    exec("UPDATE KARVO_R_AnaRepInfo SET REP_TITLE = 'Changed' WHERE REP_CAT IN (3, 9) AND REP_CODE = 2");
    exec("DELETE FROM KARVO_R_AnaRepInfo WHERE REP_CAT = 9 AND REP_CODE = 5");
    exec("INSERT INTO KARVO_R_AnaRepInfo VALUES (9, 40, 'Master Items', 'Mine', 'Mine', 61121)");
    tran.commit();
    start();
    EXPECT_FALSE(row(2, 99).found);
    EXPECT_EQ(row(3, 2).title, "Average Number of Teacher Per School");
    EXPECT_EQ(row(9, 2).title, "Changed");
    EXPECT_EQ(row(9, 5).title, "Building Status");
    EXPECT_TRUE(row(9, 40).found);
    // The 301 listed rows and the added 9/40. The added 2/99 is gone and the deleted 9/5 is back,
    // so neither changes the sum.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo"), 302);
}

// The whole table, row by row, against the listed rows: on the table as declared, and on one that
// refuses the rows of one code (as an older table may refuse a value), which keeps out those rows
// alone.
TEST_P(Catalogue, TheTableHoldsTheListedRowsAndARefusedRowKeepsOnlyItselfOut) {
    for (const bool refusing : {false, true}) {
        SCOPED_TRACE(refusing ? "refusing code 7" : "as declared");
        // The table is made here, before start(), which then finds it in place and leaves the
        // extra check in force.
        exec("DROP TABLE IF EXISTS KARVO_R_AnaRepInfo");
        std::string create = db::createTableSql(*catalogue::resultTable("KARVO_R_AnaRepInfo"), tran.dialect());
        // Puts the check just before the last character, which must be the closing parenthesis of
        // the column list. A clause after that parenthesis, or a final semicolon, would make this
        // statement invalid.
        if (refusing) create.insert(create.size() - 1, ", CHECK (REP_CODE <> 7)");
        exec(create);
        tran.commit();
        for (int run = 0; run < 2; ++run) start();
        std::vector<std::string> want, have;
        // Turns a row into one string holding all six values, for example "2/3|Enrolment|Enrolment
        // Summary - by class|Enrolment Summary - by class|61112". A difference in any column then
        // shows up in the comparison.
        auto line = [](std::int64_t cat, std::int64_t code, const std::string& category, const std::string& title,
                       const std::string& desc, std::int64_t arg) {
            return std::to_string(cat) + "/" + std::to_string(code) + "|" + category + "|" + title + "|" + desc + "|" +
                   std::to_string(arg);
        };
        for (const auto& r : catalogue::catalogueRows())
            if (!refusing || r.code != 7) want.push_back(line(r.cat, r.code, r.category, r.title, r.desc, r.arg));
        db::ResultSet rs;
        ASSERT_EQ(tran.query("SELECT REP_CAT, REP_CODE, REP_CATEGORY, REP_TITLE, REP_DESC, REP_ARG FROM "
                             "KARVO_R_AnaRepInfo",
                             {}, rs),
                  0)
            << tran.SQLErrText;
        for (const auto& r : rs.rows)
            have.push_back(
                line(r[0].toInt(), r[1].toInt(), r[2].toString(), r[3].toString(), r[4].toString(), r[5].toInt()));
        // The query names no order, so both sides are sorted. They sort as text, with 1/10 before
        // 1/2, which does no harm as long as both follow the same rule.
        std::sort(want.begin(), want.end());
        std::sort(have.begin(), have.end());
        // Makes sure the check had something to refuse. If no listed row had code 7, both passes
        // would test the same thing.
        if (refusing) {
            ASSERT_LT(want.size(), catalogue::catalogueRows().size()) << "the listed rows hold code 7";
        }
        EXPECT_EQ(have, want);
    }
}

TEST_P(Catalogue, MissingTableIsPassedOverSilently) {
    // Called without start(), so nothing has created the table. The inserts must neither complain
    // nor create it themselves.
    for (const char* f : {"f_insert_anarepinfo_enr", "f_insert_anarepinfo_sch", "f_insert_anarepinfo_tch",
                          "f_insert_anarepinfo_mst"})
        call(f);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(db::tableExists(tran, "KARVO_R_AnaRepInfo"));
}

TEST_P(Catalogue, OlderSetFillsANewTable) {
    ASSERT_EQ(db::createTableIfMissing(tran, *catalogue::resultTable("KARVO_R_AnaRepInfo")), 0);
    catalogue::insertOlderSchool(tran);
    catalogue::insertOlderEnrolment(tran);
    catalogue::insertOlderTeacher(tran);
    catalogue::insertOlderMaster(tran);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo"), 137);
    // The older set has rows in five categories only: 6 + 55 + 29 + 34 + 13 = 137.
    const std::pair<int, int> perCategory[] = {{0, 6}, {1, 55}, {2, 29}, {3, 34}, {9, 13}};
    for (auto [cat, n] : perCategory)
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo WHERE REP_CAT = ?", {cat}), n) << cat;
    EXPECT_EQ(row(1, 98).title, "Schools by Value No Response");
    EXPECT_EQ(row(1, 16).desc, "Number of Schools by Number of Instructional Days");
    EXPECT_EQ(row(1, 22).desc, "Number of Schools with PTR above 100");
    EXPECT_EQ(row(1, 52).category, "School ");
    EXPECT_EQ(row(2, 4).arg, 61221);
    // The same key means another report in the newer rows, where 2/3 is "Enrolment Summary - by
    // class". The two sets therefore cannot be mixed in one table.
    EXPECT_EQ(row(2, 3).desc, "Enrolment in Primary and Upper Primary Classes in Rural Area to Total Enrolment");
    EXPECT_EQ(row(3, 8).title, "Teachers Profile by Teacher Category(Including Para Tecaher)");
    EXPECT_EQ(row(3, 13).desc, "Teachers (Excluding Para Teachers) profile by Professional qualification");
}

INSTANTIATE_TEST_SUITE_P(All, Catalogue, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace

#include "catalogue/setup.h"

namespace {

// Setup also refills the pre-designed reports' catalogue, whose function lives with those reports.
class Setup : public CatalogueDb {
protected:
    Setup() { predesigned::registerFunctions(registry); }
};

// A fresh installation: the census loaded, no report tables yet.
TEST_P(Setup, CreatesTablesBeforeRefillingSoAFreshDatabaseGetsTheCatalogue) {
    ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
    catalogue::runSetup(ctx);
    ASSERT_EQ(tran.rollback(), 0);  // a command that only reads: the setup's work is kept all the same
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo"), 301);
    EXPECT_TRUE(db::tableExists(tran, "KARVO_R_ERepByMCRByAge"));
    EXPECT_GT(count("SELECT COUNT(*) FROM KARVO_R_PreRepInfo"), 0);
    // The second setup runs over a filled database and must end with the same 301 rows and no box.
    catalogue::runSetup(ctx);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo"), 301);
    EXPECT_TRUE(ui.boxes.empty()) << (ui.boxes.empty() ? "" : ui.boxes.front().text);
}

// Before the census is loaded the pre-designed views over it wait (PostgreSQL refuses a view over
// a missing table); the setup after the census creates them.
TEST_P(Setup, AViewOverTheCensusWaitsForTheCensusTables) {
    // No census table exists yet. The setup must still fill the pre-designed catalogue and show no
    // box, although it has to leave the view out.
    catalogue::runSetup(ctx);
    EXPECT_TRUE(ui.boxes.empty()) << (ui.boxes.empty() ? "" : ui.boxes.front().text);
    EXPECT_GT(count("SELECT COUNT(*) FROM KARVO_R_PreRepInfo"), 0);
    EXPECT_FALSE(db::tableExists(tran, "Tavo2k_Block"));
    ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
    catalogue::runSetup(ctx);
    EXPECT_TRUE(ui.boxes.empty()) << (ui.boxes.empty() ? "" : ui.boxes.front().text);
    // The view can now be queried; it is empty because the census tables were created without
    // rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tavo2k_Block"), 0);
}

// On a server the school base table is rewritten once with room on its pages for its rows' marks:
// its rows as they were, and a later setup leaves it as it is.
TEST_P(Setup, TheSchoolBaseTableGetsRoomForItsMarksOnceAndKeepsItsRows) {
    if (GetParam() != test::Backend::PostgreSQL) GTEST_SKIP() << "the storage of a server's table";
    ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
    // The rows mix two years and all three states of the mark: i = 0 leaves it null, i = 1 sets 1
    // and i = 2 sets 0. A rewrite that lost or defaulted a mark would show in the comparison.
    for (int i = 0; i < 40; ++i)
        exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchName, DistCd, Checkbit) VALUES (?, ?, ?, '2301', ?)",
             {"2301010" + std::to_string(1000 + i), i % 2 ? "2012-13" : "2011-12", "School " + std::to_string(i),
              i % 3 ? db::Value(std::int64_t{i % 2}) : db::Value()});
    ASSERT_EQ(tran.commit(), 0);
    // Joins the whole table into one string. The order is fixed because a rewrite may move rows,
    // and a null mark is spelled out because joining a null makes the row's text null, which
    // string_agg leaves out unnoticed.
    const auto rows = [&] {
        std::optional<std::string> all;
        EXPECT_EQ(
            tran.selectInto("SELECT string_agg(SchCd || '|' || Ac_Year || '|' || SchName || '|' || DistCd || '|' || "
                            "COALESCE(CAST(Checkbit AS TEXT), 'null'), ',' ORDER BY SchCd, Ac_Year) FROM KARVO_KeyVar",
                            {}, {&all}),
            0)
            << tran.SQLErrText;
        return all.value_or("");
    };
    // PostgreSQL gives a table a new file number when it rewrites it, so comparing two readings
    // tells whether a rewrite took place.
    const auto file = [&] { return count("SELECT relfilenode FROM pg_class WHERE oid = to_regclass('karvo_keyvar')"); };
    const std::string before = rows();
    const std::int64_t first = file();
    catalogue::runSetup(ctx);
    EXPECT_TRUE(ui.boxes.empty()) << (ui.boxes.empty() ? "" : ui.boxes.front().text);
    // A fill factor of 70 leaves 30 percent of each page free for new versions of its rows.
    // Setting the option alone affects only pages written later, hence the check below that the
    // file has changed as well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pg_class WHERE oid = to_regclass('karvo_keyvar') AND reloptions = "
                    "ARRAY['fillfactor=70']"),
              1);
    const std::int64_t rewritten = file();
    EXPECT_NE(rewritten, first);
    EXPECT_EQ(rows(), before);
    catalogue::runSetup(ctx);
    // The same file number shows that the second setup did not rewrite the table again.
    EXPECT_EQ(file(), rewritten);
    EXPECT_EQ(rows(), before);
}

// On a new census the school base table takes a place index, a rewrite and statistics objects:
// it is analysed once, after all three, and the planner has the statistics of each expression.
TEST_P(Setup, OnANewCensusEachChangedTableIsAnalysedOnceAfterItsChanges) {
    if (GetParam() != test::Backend::PostgreSQL) GTEST_SKIP() << "the server's statistics";
    ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
    // Odd numbers go to district 2301 and even ones to 2302, 20 schools each, so the analysis has
    // rows and differing values to describe.
    for (int i = 0; i < 40; ++i)
        exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchName, DistCd) VALUES (?, '2012-13', 'A school', ?)",
             {std::string(i % 2 ? "2301" : "2302") + "010" + std::to_string(1000 + i), i % 2 ? "2301" : "2302"});
    ASSERT_EQ(tran.commit(), 0);
    catalogue::runSetup(ctx);
    // A command that only reads rolls back after the setup: what the setup made stays.
    ASSERT_EQ(tran.rollback(), 0);
    // to_regclass gives null for a name that does not exist, so a missing index is counted as 0
    // instead of raising an error.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pg_class WHERE oid = to_regclass('ix_karvo_master_place')"), 1);
    // Statistics read earlier in a transaction may be kept for the rest of it; clearing them makes
    // the counts below current.
    ASSERT_EQ(tran.executeImmediate("SELECT pg_stat_clear_snapshot()"), 0) << tran.SQLErrText;
    // analyze_count holds explicit ANALYZE commands only. Runs of the autovacuum daemon are
    // counted in another column and cannot disturb the expected 1.
    for (const char* t : {"karvo_keyvar", "karvo_master", "karvo_enrolment"})
        EXPECT_EQ(count("SELECT analyze_count FROM pg_stat_user_tables WHERE relid = to_regclass(?)", {t}), 1) << t;
    // Rows appear here only if the table was analysed after the statistics object was made. With
    // the analysis placed first, the count of one would still hold but this view would be empty.
    EXPECT_GT(count("SELECT COUNT(*) FROM pg_stats_ext_exprs WHERE statistics_name = 'karvo_keyvar_place_1' AND "
                    "schemaname = current_schema()"),
              0);
    // The same holds for the index: pg_stats lists an index under its own name only for its
    // expressions, and only once an analysis has run with the index in place.
    EXPECT_GT(count("SELECT COUNT(*) FROM pg_stats WHERE tablename = 'ix_karvo_keyvar_place' AND schemaname = "
                    "current_schema()"),
              0);
}

INSTANTIATE_TEST_SUITE_P(All, Setup, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
