// The caste-dependent views: their figures per caste selector over the older and the 2012
// tables and the previous-year twins, the repeater shape by year, failures, and the views of
// one connection kept apart from another's.
#include <gtest/gtest.h>

#include "tests/views/fixture.h"
#include "views/views.h"

using namespace tavo;
using tavo::test::kSchoolA;
using tavo::test::kSchoolB;

namespace {

class CasteViews : public test::ViewsTest {};

// One row per selector: the cells of school A (and district 0901) that the selector picks.
struct Cells {
    int caste;
    const char* older;    // KARVO_V_TotEnrolment over KARVO_Enrolment: C1_TotB, C1_TotG, C8_TotG
    const char* y2012;    // over KARVO_Enrolment09: C1_TotB, C12_TotG
    const char* rep;      // KARVO_V_TotRepeaters for 2009-10: ItemIdGroup, C1_Rep_B, C12_Rep_G
    const char* pop;      // KARVO_V_Pop4CompRate: Tot610B
    const char* byAge;    // KARVO_V_PopByAge4CompRate, age 6: Tot610B
};

const Cells kCells[] = {
    {0, "10,100,5", "50,90", "1,10,100", "100", "60"},
    {1, "1,10,0", "11,21", "1,1,10", "10", "6"},
    {2, "2,20,0", "12,22", "1,2,20", "20", "7"},
    {3, "3,30,0", "13,23", "1,3,30", "30", "8"},
    {4, "4,40,5", "14,24", "1,4,40", "40", "9"},
    {5, "5,50,0", "15,25", "2,5,0", "5", "1"},
    {7, "10,100,5", "50,90", "1,10,100", "100", "60"},  // out of range: all groups
};

const std::string kA = "'" + kSchoolA + "'";

TEST_P(CasteViews, FiguresPerSelector) {
    fill();
    g.isyear = "2009-10";
    for (const Cells& c : kCells) {
        SCOPED_TRACE("caste " + std::to_string(c.caste));
        ASSERT_EQ(views::f_create_views(ctx, c.caste), 0) << boxes();
        EXPECT_EQ(rows("SELECT C1_TotB, C1_TotG, C8_TotG FROM KARVO_V_TotEnrolment WHERE SchCd = " + kA), c.older);
        EXPECT_EQ(rows("SELECT ItemIdGroup, C1_Rep_B, C12_Rep_G FROM KARVO_V_TotRepeaters WHERE SchCd = " + kA), c.rep);
        EXPECT_EQ(rows("SELECT Tot610B FROM KARVO_V_Pop4CompRate WHERE DistCd = '0901'"), c.pop);
        // the district's row and the block level's (1000 in every group), not entity 2's; district
        // 0902, without rows of the year, reads 0
        EXPECT_EQ(rows("SELECT DistCd, CodeId, Tot610B FROM KARVO_V_PopByAge4CompRate WHERE AgeId = 6 ORDER BY CodeId, "
                       "DistCd"),
                  std::string("0901,0,") + c.byAge + ";0902,0,0;0901,1,1000");
        // Independent of the selector: item 0 apart; every group side by side, null where absent.
        EXPECT_EQ(rows("SELECT C1_Rep_B FROM KARVO_V_RepByCaste WHERE SchCd = " + kA), "100");
        EXPECT_EQ(rows("SELECT C1_RepB_Gen, C1_RepB_SC, C1_RepB_OBC, C1_RepB_Min, C12_RepG_ST FROM KARVO_V_Repeaters "
                       "ORDER BY SchCd"),
                  "1,2,4,5,30;9,-,-,-,-");
        ASSERT_EQ(views::f_create_views2012(ctx, c.caste), 0) << boxes();
        EXPECT_EQ(rows("SELECT C1_TotB, C12_TotG FROM KARVO_V_TotEnrolment WHERE SchCd = " + kA), c.y2012);
    }
    EXPECT_TRUE(ui.boxes.empty()) << boxes();
}

TEST_P(CasteViews, ShapesOfTheTwoSchemas) {
    fill();
    g.isyear = "2012-13";
    ASSERT_EQ(views::f_create_views2012(ctx, 2), 0) << boxes();
    // School B has no SC rows in 2012: no row, not a row of zeros; classes 1 to 12.
    EXPECT_EQ(rows("SELECT SchCd, Ac_Year FROM KARVO_V_TotEnrolment"), kSchoolA + ",2012-13");
    EXPECT_EQ(columnCount("KARVO_V_TotEnrolment"), 26u);
    // The same selector from the older tables for the twins, classes 1 to 8; the base views stay.
    ASSERT_EQ(views::f_create_views2012_pyear(ctx, 2), 0) << boxes();
    EXPECT_EQ(rows("SELECT Ac_Year, C1_TotB, C1_TotG FROM KARVO_V_TotEnrolment_Pyear WHERE SchCd = " + kA),
              "2009-10,2,20");
    EXPECT_EQ(columnCount("KARVO_V_TotEnrolment_Pyear"), 18u);
    EXPECT_EQ(rows("SELECT Ac_Year, C1_TotB FROM KARVO_V_TotEnrolment WHERE SchCd = " + kA), "2012-13,12");
    EXPECT_EQ(rows("SELECT C1_Rep_B FROM KARVO_V_TotRepeaters_Pyear WHERE SchCd = " + kA), "2");
    for (const char* twin : {"KARVO_V_RepByCaste_Pyear", "KARVO_V_Repeaters_Pyear", "KARVO_V_Pop4CompRate_Pyear",
                             "KARVO_V_PopByAge4CompRate_Pyear"})
        EXPECT_TRUE(readable(twin)) << twin;

    // Up to 2008-09 the repeater totals are the older table's, every group and reason, classes
    // 1 to 8 and no item group; with no year the item table's shape.
    g.isyear = "2008-09";
    ASSERT_EQ(views::f_create_views(ctx, 3), 0) << boxes();
    EXPECT_EQ(rows("SELECT SchCd, Ac_Year, C1_Rep_B FROM KARVO_V_TotRepeaters"), kSchoolA + ",2008-09,6");
    EXPECT_EQ(columnCount("KARVO_V_TotRepeaters"), 18u);
    g.isyear.reset();
    ASSERT_EQ(views::f_create_views(ctx, 3), 0) << boxes();
    EXPECT_EQ(columnCount("KARVO_V_TotRepeaters"), 27u);
    // Every year of the tables: the older enrolment view holds 2009-10 only, the item view 2012-13.
    EXPECT_EQ(rows("SELECT DISTINCT Ac_Year FROM KARVO_V_TotEnrolment"), "2009-10");
}

TEST_P(CasteViews, FailedViewIsReportedAndNotLeftWithAnEarlierChoice) {
    fill(false);
    g.isyear = "2009-10";
    // The population tables do not exist yet: those two views fail without a box.
    EXPECT_EQ(views::f_create_views(ctx, 1), 0);
    EXPECT_TRUE(ui.boxes.empty()) << boxes();
    EXPECT_FALSE(readable("KARVO_V_Pop4CompRate"));
    EXPECT_EQ(rows("SELECT C1_TotB FROM KARVO_V_TotEnrolment WHERE SchCd = " + kA), "1");
    ASSERT_TRUE(readable("KARVO_V_TotRepeaters"));

    // Without the older repeater table the 2008-09 repeater totals fail: the box names the view
    // with the database's text, the other views are built, and the general-caste definition of
    // the earlier call is gone.
    exec("DROP TABLE KARVO_Repeaters");
    g.isyear = "2008-09";
    ui.answerAll(1);
    EXPECT_EQ(views::f_create_views(ctx, 2), -1);
    ASSERT_EQ(ui.boxes.size(), 1u) << boxes();
    EXPECT_EQ(ui.boxes[0].title, "Reports");
    EXPECT_EQ(ui.boxes[0].text.rfind("Error in Creating View : Karvo_V_TotRepeaters\r", 0), 0u) << boxes();
    EXPECT_GT(ui.boxes[0].text.size(), std::string("Error in Creating View : Karvo_V_TotRepeaters\r").size());
    EXPECT_FALSE(readable("KARVO_V_TotRepeaters"));
    EXPECT_EQ(rows("SELECT C1_TotB FROM KARVO_V_TotEnrolment WHERE SchCd = " + kA), "2");
    EXPECT_TRUE(readable("KARVO_V_Repeaters"));

    // The twins report with the base view's text.
    ui.boxes.clear();
    EXPECT_EQ(views::f_create_views2012_pyear(ctx, 2), -1);
    ASSERT_EQ(ui.boxes.size(), 1u) << boxes();
    EXPECT_EQ(ui.boxes[0].text.rfind("Error in Creating View : Karvo_V_TotRepeaters\r", 0), 0u);
    EXPECT_FALSE(readable("KARVO_V_TotRepeaters_Pyear"));
}

// A layout reads one or two of the views, many none: each is made when a statement first reads
// it, and one of an earlier choice is never read in its place.
TEST_P(CasteViews, AViewIsMadeWhenFirstRead) {
    fill();
    g.isyear = "2012-13";
    // The connection's own views, found without naming them in the statement.
    const auto made = [&] {
        const bool server = tran.backend() == db::BackendKind::PostgreSQL;
        std::string names;
        for (const char* v : {"karvo_v_totenrolment", "karvo_v_totrepeaters", "karvo_v_repbycaste", "karvo_v_repeaters",
                              "karvo_v_pop4comprate", "karvo_v_popbyage4comprate"}) {
            db::ResultSet rs;
            EXPECT_EQ(tran.query(server ? "SELECT COUNT(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema() "
                                          "AND relname = ?"
                                        : "SELECT COUNT(*) FROM sqlite_temp_master WHERE lower(name) = ?",
                                 {std::string(v)}, rs),
                      0)
                << tran.SQLErrText;
            if (rs.rows.at(0).at(0).toInt() > 0) names += std::string(names.empty() ? "" : " ") + v;
        }
        return names;
    };
    ASSERT_EQ(views::f_create_views2012(ctx, 1), 0) << boxes();
    EXPECT_EQ(made(), "");
    EXPECT_EQ(rows("SELECT C1_TotB, C12_TotG FROM KARVO_V_TotEnrolment WHERE SchCd = " + kA), "11,21");
    EXPECT_EQ(made(), "karvo_v_totenrolment");
    ASSERT_EQ(tran.commit(), 0) << tran.SQLErrText;
    // Another choice: the committed view of the first is replaced before it is read again.
    ASSERT_EQ(views::f_create_views2012(ctx, 2), 0) << boxes();
    EXPECT_EQ(rows("SELECT C1_TotB, C12_TotG FROM KARVO_V_TotEnrolment WHERE SchCd = " + kA), "12,22");
    EXPECT_EQ(made(), "karvo_v_totenrolment");
    EXPECT_TRUE(ui.boxes.empty()) << boxes();
}

// A report rebuilds its views on every run: a view already of the same choice is kept, one of
// another choice is replaced, and one made in a transaction rolled back since is built again.
TEST_P(CasteViews, TheSameChoiceKeepsItsViewsAnotherOrARollbackBuildsThemAgain) {
    fill();
    g.isyear = "2009-10";
    struct Step {
        int caste;
        bool rollback;    // the run's transaction is rolled back afterwards, else committed
        const char* c1;   // C1_TotB of school A
    };
    const Step steps[] = {{1, true, "1"}, {1, false, "1"}, {1, false, "1"}, {2, true, "2"},
                          {2, false, "2"}, {2, false, "2"}, {1, false, "1"}, {0, false, "10"}};
    for (const Step& st : steps) {
        SCOPED_TRACE("caste " + std::to_string(st.caste));
        ASSERT_EQ(views::f_create_views(ctx, st.caste), 0) << boxes();
        EXPECT_EQ(rows("SELECT C1_TotB FROM KARVO_V_TotEnrolment WHERE SchCd = " + kA), st.c1);
        EXPECT_EQ(rows("SELECT C1_Rep_B FROM KARVO_V_TotRepeaters WHERE SchCd = " + kA),
                  st.caste == 0 ? "10" : std::to_string(st.caste));
        ASSERT_EQ(st.rollback ? tran.rollback() : tran.commit(), 0) << tran.SQLErrText;
    }
    EXPECT_TRUE(ui.boxes.empty()) << boxes();
}

// Two users of one database with different caste choices, at the same time: each connection
// reads the figures of its own choice, and a third sees only what the schema holds.
TEST_P(CasteViews, EachConnectionReadsItsOwnChoice) {
    fill();
    // A view of the same name shared by every session, from an earlier installation.
    exec("CREATE VIEW KARVO_V_TotEnrolment AS SELECT 'shared' AS SchCd FROM KARVO_District");
    ASSERT_EQ(tran.commit(), 0);
    db::Transaction other;
    dbx.connect(other);
    rt::Globals g2;
    rt::ScriptedServices ui2;
    rt::Context ctx2{registry, g2, other, ui2};
    g.isyear = g2.isyear = "2009-10";

    ASSERT_EQ(ctx.call("f_create_views", {1}).toInt(), 0) << boxes();
    ASSERT_EQ(ctx2.call("f_create_views", {3}).toInt(), 0);
    const std::string sql = "SELECT C1_TotB, C1_TotG FROM KARVO_V_TotEnrolment WHERE SchCd = " + kA;
    EXPECT_EQ(rows(tran, sql), "1,10");
    EXPECT_EQ(rows(other, sql), "3,30");
    // Each rebuilds in turn; the other's figures stay.
    ASSERT_EQ(ctx.call("f_create_views2012", {5}).toInt(), 0);
    EXPECT_EQ(rows(tran, sql), "15,0");
    EXPECT_EQ(rows(other, sql), "3,30");
    EXPECT_EQ(rows(other, "SELECT C1_Rep_B FROM KARVO_V_TotRepeaters WHERE SchCd = " + kA), "3");
    EXPECT_EQ(rows(tran, "SELECT C1_Rep_B FROM KARVO_V_TotRepeaters WHERE SchCd = " + kA), "5");
    // Committing keeps a connection's views its own.
    ASSERT_EQ(other.commit(), 0);
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(rows(other, sql), "3,30");
    db::Transaction third;
    dbx.connect(third);
    EXPECT_FALSE(readable(third, "KARVO_V_TotRepeaters"));
    EXPECT_EQ(rows(third, "SELECT DISTINCT SchCd FROM KARVO_V_TotEnrolment"), "shared") << "never dropped or replaced";
}

TEST_P(CasteViews, CompletionRateTables) {
    ASSERT_EQ(views::f_create_table_completionrate(ctx), 0);
    exec("INSERT INTO KARVO_Pop4CompRate (BVHCODE, AC_YEAR, CODEID, MIN_1113G) VALUES ('0901', '2009-10', 0, NULL)");
    EXPECT_EQ(rows("SELECT TOT610B, GEN1113G, MIN_1113G FROM KARVO_Pop4CompRate"), "0,0,-");
    EXPECT_EQ(tran.execute("INSERT INTO KARVO_Pop4CompRate (BVHCODE, AC_YEAR, CODEID) VALUES ('0901', '2009-10', 0)"),
              -1)
        << "the key holds";
    EXPECT_EQ(columnCount("KARVO_Pop4CompRate"), 27u);
    EXPECT_EQ(columnCount("KARVO_PopDropByAge"), 21u);
    ASSERT_EQ(tran.commit(), 0);
    // Again, with one table missing: the other keeps its rows.
    exec("DROP TABLE KARVO_PopDropByAge");
    EXPECT_EQ(ctx.call("f_create_table_completionrate").toInt(), 0);
    EXPECT_TRUE(readable("KARVO_PopDropByAge"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Pop4CompRate"), 1);
    EXPECT_TRUE(ui.boxes.empty()) << boxes();
}

INSTANTIATE_TEST_SUITE_P(Backends, CasteViews, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
