// Population entry through the report window on a small census: the rows seeded once per place,
// the entry grid of the level, a save that commits, a save that fails and is undone with its
// reason, a save refused where the layout is a report; and codes 45 to 47 and the rates over
// the same census.
#include <gtest/gtest.h>

#include "analytical/anareport.h"
#include "analytical/report_surface.h"
#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "host/libraries.h"
#include "tests/support/session.h"

namespace tavo::test {
namespace {

class Enr41Entry : public SessionTest {
protected:
    void SetUp() override {
        host::loadLibraries(registry, host::defaultLayoutRoot());
        ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
        (void)catalogue::createResultTables(tran);
        exec("INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2301', 'North', 'Eastland'), "
             "('2302', 'South', 'Eastland')");
        exec("INSERT INTO KARVO_Block (BlkCd, BlkName) VALUES ('230101', 'Alpha'), ('230102', 'Beta')");
        // Two open schools of management 1 and 4 in 2301 and a closed one: classes 1 and 9.
        struct School {
            const char *code, *block;
            int mgt, status;
        };
        for (const School& s : {School{"23010100101", "230101", 1, 0}, School{"23010200101", "230102", 4, 0},
                                School{"23010100102", "230101", 1, 1}}) {
            exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, BlkCd, SchMgt, SchCat, SchType, RurUrb, SchStatus) "
                 "VALUES (?, '2012-13', '2301', ?, ?, 1, 3, 1, ?)",
                 {s.code, s.block, s.mgt, s.status});
            exec("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB, C1_TotG) VALUES (?, '2012-13', 10, 20)",
                 {s.code});
            exec("INSERT INTO KARVO_Enrolment912 (SchCd, Ac_Year, C9GB, C9CB) VALUES (?, '2012-13', 1, 2)", {s.code});
        }
        ASSERT_EQ(tran.commit(), 0);
        g.iirep_cat = 2;
        g.isyear = "2012-13";
        g.iilevel = 0;
        g.iirep_type = 1;
        g.iicat.reset();  // every category, management and area, as the options dialog passes "all"
        g.iimgt.reset();
        g.iirur.reset();
        g.gicaste = 0;
        g.gsmgtlabel = "";
        ui.answerAll(1);
    }
    bool run(int code) {
        host = analytical::AnaWindowHost{};
        ui.boxes.clear();
        w.open(code);
        return w.runPosted();
    }
    std::string others(const std::string& sql) {
        db::Transaction other;
        dbx.connect(other);
        return rowsText(other, sql);
    }
    analytical::StoreSurface dw{ctx};
    analytical::AnaWindowHost host;
    analytical::AnaReport w{ctx, dw, host};
};

TEST_P(Enr41Entry, SeedsOnceShowsTheGridAndSavesIt) {
    g.gi_entrylevel = 0;
    ASSERT_TRUE(run(43));
    EXPECT_EQ(rt::lowerName(dw.dataObject()), "dw_population_all_dst");
    EXPECT_EQ(w.rows, 2);
    EXPECT_TRUE(host.saveDataEnabled);
    EXPECT_FALSE(dw.store().printPreview());
    ASSERT_TRUE(run(43));  // a second run seeds nothing more
    EXPECT_EQ(others("SELECT COUNT(*) FROM KARVO_Population_All"), "2");

    // A save commits: another connection reads the figure.
    ASSERT_EQ(dw.store().setItem(1, "tot610b", 120), 1);
    ASSERT_EQ(w.trigger("ue_savedata"), 1);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    EXPECT_EQ(others("SELECT TOT610B FROM KARVO_Population_All WHERE BVHCode = '2301'"), "120");

    // A save that fails is undone and says why; the next seeding commits nothing of it.
    ASSERT_EQ(dw.store().setItem(1, "tot610b", 555), 1);
    exec("DROP TABLE KARVO_Population_All");
    ASSERT_EQ(w.trigger("ue_savedata"), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Database Error");
    EXPECT_NE(rt::lowerName(ui.boxes[0].text).find("karvo_population_all"), std::string::npos) << ui.boxes[0].text;
    ASSERT_TRUE(run(43));
    EXPECT_EQ(others("SELECT BVHCode, TOT610B FROM KARVO_Population_All ORDER BY BVHCode"), "2301,120;2302,0");

    // A report's layout has nothing to save: refused, nothing written.
    ASSERT_TRUE(run(45));
    EXPECT_FALSE(host.saveDataEnabled);
    ASSERT_EQ(w.trigger("ue_savedata"), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("no update table"), std::string::npos) << ui.boxes[0].text;
}

// The rates' preparation: the tables made and seeded (districts with the ten ages), the grid of
// the age-wise population.
TEST_P(Enr41Entry, RatePreparationSeedsTheAgeRows) {
    g.gi_entrylevel = 0;
    ui.expect("Reports", 2);
    ASSERT_TRUE(run(48));
    EXPECT_EQ(rt::lowerName(dw.dataObject()), "dw_populationbyage_all_dst");
    EXPECT_EQ(w.rows, 20);
    EXPECT_EQ(others("SELECT COUNT(*) FROM KARVO_Pop4CompRate"), "2");
    EXPECT_EQ(others("SELECT COUNT(*) FROM KARVO_PopDropByAge WHERE CodeId = 0 AND EntityId = 1"), "20");
    // Entered figures: the completion rate of the district (class 5 none here: 0).
    ASSERT_EQ(dw.store().setItem(1, "genb", 40), 1);
    ASSERT_EQ(w.trigger("ue_savedata"), 1);
    ui.expect("Reports", 1);
    ui.expect("Reports", 1);
    ASSERT_TRUE(run(48));
    EXPECT_EQ(rt::lowerName(dw.dataObject()), "dw_rep_completionrate_new_dst");
    EXPECT_TRUE(dw.store().printPreview());
}

// Classwise enrolment: each management of the district with its classes; the closed school and
// the district without schools.
TEST_P(Enr41Entry, ClasswiseByManagement) {
    ASSERT_TRUE(run(45));
    ASSERT_EQ(rt::lowerName(dw.dataObject()), "dw_rep_enrbyschmgt_dst");
    const layout::DataStore& s = dw.store();
    std::string got;
    for (long long r = 1; r <= s.rowCount(); ++r)
        got += s.getItem(r, "unitcd").toString() + ":" + s.getItem(r, "attr").toString() + ":" +
               s.getItem(r, "c1b").toString() + "/" + s.getItem(r, "c9b").toString() + ";";
    EXPECT_EQ(got, "2301:1:10/3;2301:4:10/3;2302::0/0;");
    g.iilevel = 1;
    g.isdistcd = "2301";
    ASSERT_TRUE(run(45));
    EXPECT_EQ(rt::lowerName(dw.dataObject()), "dw_rep_enrbyschmgt_blk");
    EXPECT_EQ(w.rows, 2);  // the district's two blocks, no other district's
}

INSTANTIATE_TEST_SUITE_P(Backends, Enr41Entry, ::testing::ValuesIn(backends()),
                         [](const auto& i) { return backendName(i.param); });

}  // namespace
}  // namespace tavo::test
