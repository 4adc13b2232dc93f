// Population entry through the report window on a small census: the rows seeded once per place,
// the entry grid of the level, a save that commits, a save that fails and is undone with its
// reason, a save refused where the layout is a report; and codes 45 to 47 and the rates over
// the same census.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "analytical/anareport.h"
#include "analytical/report_surface.h"
#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "host/libraries.h"
#include "platform/db/schema.h"
#include "platform/db/text.h"
#include "tests/support/run_tavo.h"
#include "tests/support/session.h"

namespace tavo::test {
namespace {

class Enr41Entry : public SessionTest {
protected:
    // The text a computed field of the detail (by name) or of the summary (by the column it
    // stands over) shows.
    std::string shown(layout::BandKind band, const std::string& field, long long row) {
        const layout::DataStore& s = dw.store();
        for (const auto& b : s.layout()->bands)
            if (b.kind == band)
                for (const auto& o : b.objects)
                    if (o.kind == layout::ObjectKind::Compute &&
                        (band == layout::BandKind::Detail ? o.name == field : o.over.size() == 1 && o.over[0] == field))
                        return s.objectText(o, row);
        return "(no " + field + ")";
    }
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
            exec("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB, C1_TotG, C9_TotB) "
                 "VALUES (?, '2012-13', 10, 20, 5)",
                 {s.code});
            // The older form of classes IX to XII, which the reports of 2012-13 on do not read.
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
    EXPECT_EQ(text::lower(dw.dataObject()), "dw_population_all_dst");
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
    EXPECT_NE(text::lower(ui.boxes[0].text).find("karvo_population_all"), std::string::npos) << ui.boxes[0].text;
    ASSERT_TRUE(run(43));
    EXPECT_EQ(others("SELECT BVHCode, TOT610B FROM KARVO_Population_All ORDER BY BVHCode"), "2301,120;2302,0");

    // A report's layout has nothing to save: refused, nothing written.
    ASSERT_TRUE(run(45));
    EXPECT_FALSE(host.saveDataEnabled);
    ASSERT_EQ(w.trigger("ue_savedata"), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("no update table"), std::string::npos) << ui.boxes[0].text;
}

// A save commits the grid's edits and nothing else waits in the transaction: an edit not yet
// saved is not committed by the next seeding, whose commit takes its own rows only.
TEST_P(Enr41Entry, SeedingCommitsNoUnsavedEdit) {
    g.gi_entrylevel = 0;
    ASSERT_TRUE(run(43));
    ASSERT_EQ(w.rows, 2);
    ASSERT_EQ(dw.store().getItem(2, "bvhcode").toString(), "2302");
    ASSERT_EQ(dw.store().setItem(1, "tot610b", 120), 1);
    ASSERT_EQ(dw.store().setItem(2, "tot610g", 77), 1);
    ASSERT_EQ(w.trigger("ue_savedata"), 1);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    const char* figures = "SELECT BVHCode, TOT610B, TOT610G FROM KARVO_Population_All ORDER BY BVHCode";
    EXPECT_EQ(others(figures), "2301,120,0;2302,0,77");

    ASSERT_EQ(dw.store().setItem(1, "tot610b", 5), 1);  // on show, not saved
    exec("INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2303', 'East', 'Eastland')");
    ASSERT_EQ(tran.commit(), 0);
    (void)ctx.call("f_insert_population_all", {db::Value("2012-13"), db::Value(0)});
    (void)ctx.call("f_create_table_completionrate");
    (void)ctx.call("f_insert_pop4comprate", {db::Value("2012-13"), db::Value(0)});
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    EXPECT_EQ(others(figures), "2301,120,0;2302,0,77;2303,0,0");
    EXPECT_TRUE(dw.store().hasChanges());
}

// The rates' preparation: the tables made and seeded (districts with the ten ages), the grid of
// the age-wise population.
TEST_P(Enr41Entry, RatePreparationSeedsTheAgeRows) {
    g.gi_entrylevel = 0;
    ui.expect("Reports", 2);
    ASSERT_TRUE(run(48));
    EXPECT_EQ(text::lower(dw.dataObject()), "dw_populationbyage_all_dst");
    EXPECT_EQ(w.rows, 20);
    EXPECT_EQ(others("SELECT COUNT(*) FROM KARVO_Pop4CompRate"), "2");
    EXPECT_EQ(others("SELECT COUNT(*) FROM KARVO_PopDropByAge WHERE CodeId = 0 AND EntityId = 1"), "20");
    // Entered figures: the completion rate of the district (class 5 none here: 0).
    ASSERT_EQ(dw.store().setItem(1, "genb", 40), 1);
    ASSERT_EQ(w.trigger("ue_savedata"), 1);
    ui.expect("Reports", 1);
    ui.expect("Reports", 1);
    ASSERT_TRUE(run(48));
    EXPECT_EQ(text::lower(dw.dataObject()), "dw_rep_completionrate_new_dst");
    EXPECT_TRUE(dw.store().printPreview());
}

// The admission rate over entered figures: per district (class 1 enrolment - class 1 repeaters) /
// population of age 6 * 100, boys, girls and both, and the state total from the sums, each worked
// out here from the rows below.
TEST_P(Enr41Entry, AdmissionRateFollowsItsFormula) {
    // Class 1 by social group (item group 1, groups 1 to 4 count; group 2 holds the minority);
    // the closed school's pupils stay out.
    struct Enr {
        const char* school;
        int group, caste, boys, girls;
    };
    const Enr enrolment[] = {{"23010100101", 1, 1, 30, 28},
                             {"23010100101", 1, 2, 5, 4},
                             {"23010200101", 1, 4, 12, 15},
                             {"23010200101", 2, 5, 70, 70},
                             {"23010100102", 1, 1, 100, 100}};
    for (const Enr& e : enrolment)
        exec(
            "INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B, C1_G) VALUES (?, '2012-13', ?, "
            "?, ?, ?)",
            {e.school, e.group, e.caste, e.boys, e.girls});
    // Repeaters by social group (items 1 to 4); item 0 is the all-groups line, not added again.
    exec(
        "INSERT INTO KARVO_Repeaters09 (SchCd, Ac_Year, ItemIdGroup, ItemId, C1_B, C1_G) VALUES "
        "('23010100101', '2012-13', 1, 1, 3, 1), ('23010200101', '2012-13', 1, 3, 2, NULL), "
        "('23010100101', '2012-13', 1, 0, 50, 50)");
    ASSERT_EQ(tran.commit(), 0);
    g.gi_entrylevel = 0;
    ui.expect("Reports", 2);  // the age-wise grid first: the rows are seeded
    ASSERT_TRUE(run(49));
    // The population of age 6, entered for both districts (V1, the total of the groups).
    exec("UPDATE KARVO_PopDropByAge SET V1B = 50, V1G = 40 WHERE BVHCode = '2301' AND AgeId = 6");
    exec("UPDATE KARVO_PopDropByAge SET V1B = 30, V1G = 20 WHERE BVHCode = '2302' AND AgeId = 6");
    exec("UPDATE KARVO_PopDropByAge SET V1B = 999, V1G = 999 WHERE AgeId = 7");
    ASSERT_EQ(tran.commit(), 0);

    ui.expect("Reports", 1);
    ui.expect("Reports", 1);
    ASSERT_TRUE(run(49));
    ASSERT_EQ(text::lower(dw.dataObject()), "dw_rep_admissionrate_dst");
    const layout::DataStore& s = dw.store();
    ASSERT_EQ(s.rowCount(), 2);
    const long enrB = 30 + 5 + 12, enrG = 28 + 4 + 15, repB = 3 + 2, repG = 1;
    auto rate = [](long enr, long rep, long pop) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", pop == 0 ? 0.0 : (enr - rep) * 100.0 / static_cast<double>(pop));
        return std::string(buf);
    };
    const auto detail = layout::BandKind::Detail;
    std::string got;
    for (long long r = 1; r <= s.rowCount(); ++r)
        got += s.getItem(r, "distname").toString() + ":" + shown(detail, "rate_b", r) + "," +
               shown(detail, "rate_g", r) + "," + shown(detail, "rate_t", r) + ";";
    EXPECT_EQ(got, "North:" + rate(enrB, repB, 50) + "," + rate(enrG, repG, 40) + "," +
                       rate(enrB + enrG, repB + repG, 90) + ";South:0.00,0.00,0.00;");
    EXPECT_EQ(rate(enrB, repB, 50), "84.00") << "the formula of the layout, worked by hand";
    // The state total divides the sums: the district without pupils adds its population.
    std::string total;
    for (const char* field : {"rate_b", "rate_g", "rate_t"}) total += shown(layout::BandKind::Summary, field, 1) + ";";
    EXPECT_EQ(total,
              rate(enrB, repB, 80) + ";" + rate(enrG, repG, 60) + ";" + rate(enrB + enrG, repB + repG, 140) + ";");
}

// A rate asked for by district at the state level on a census whose figures are entered by
// block: the districts' rows are seeded too, so the districts are listed (with no population yet,
// a rate of 0) instead of no rows at all.
TEST_P(Enr41Entry, StateRatesWhereFiguresAreEnteredByBlock) {
    g.gi_entrylevel = 1;
    const struct {
        int code;
        int level2;
        const char* layout;
    } cases[] = {{44, 1, "dw_rep_completionrate_dst"},
                 {48, 2, "dw_rep_completionrateupr_new_dst"},
                 {49, 1, "dw_rep_admissionrate_dst"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        ui.expect("Reports", 1);
        ui.expect("Reports", c.level2);
        ASSERT_TRUE(run(c.code));
        EXPECT_FALSE(host.closed) << (ui.boxes.empty() ? "" : ui.boxes.back().text);
        EXPECT_EQ(text::lower(dw.dataObject()), c.layout);
        EXPECT_EQ(w.rows, 2);
        EXPECT_EQ(shown(layout::BandKind::Detail, "rate_t", 1), "0.00");
    }
    // Both levels' rows, each seeded once.
    EXPECT_EQ(others("SELECT CodeId, COUNT(*) FROM KARVO_Pop4CompRate GROUP BY CodeId ORDER BY CodeId"), "0,2;1,2");
    EXPECT_EQ(others("SELECT CodeId, COUNT(*) FROM KARVO_PopDropByAge GROUP BY CodeId ORDER BY CodeId"), "0,20;1,20");
}

// The rates from the command line, which opens an SQLite census for reading only: the same rows
// as on PostgreSQL, whose census the run seeds. District South has no population rows of the
// year: it is listed with a population of 0 on both. The SQLite file is left as it was.
TEST_P(Enr41Entry, TheCommandLineShowsTheRatesOfACensusItOnlyReads) {
    for (const db::TableDef& t : census::completionRateTables()) ASSERT_EQ(db::createTableIfMissing(tran, t), 0);
    exec("INSERT INTO KARVO_Master (SchCd, Ac_Year) VALUES ('23010100101', '2012-13')");
    exec(
        "INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B, C1_G, C5_B, C5_G) VALUES "
        "('23010100101', '2012-13', 1, 1, 20, 18, 7, 9)");
    exec(
        "INSERT INTO KARVO_Pop4CompRate (BVHCODE, AC_YEAR, CODEID, TOT610B, TOT610G) VALUES ('2301', '2012-13', 0, "
        "40, 30)");
    exec(
        "INSERT INTO KARVO_PopDropByAge (BVHCODE, AC_YEAR, CODEID, ENTITYID, AGEID, V1B, V1G) VALUES "
        "('2301', '2012-13', 0, 1, 6, 25, 24), ('2301', '2012-13', 0, 1, 11, 21, 22)");
    ASSERT_EQ(tran.commit(), 0);
    tran.disconnect();
    ASSERT_EQ(runTavo({"setup", "--db", dbx.connectString()}).code, 0);
    const bool sqlite = dbx.backend() == Backend::SQLite;
    const std::string census = sqlite ? readFile(dbx.connectString()) : "";
    TempDir dir;
    const struct {
        int code;
        const char* layout;
        const char* rows;  // district, enrolment and repeaters of the class (boys, girls), population
    } cases[] = {
        {44, "dw_rep_completionrate_dst", "North,7,9,0,0,40,30;South,0,0,0,0,0,0"},
        {48, "dw_rep_completionrate_new_dst", "North,7,9,0,0,21,22;South,0,0,0,0,0,0"},
        {49, "dw_rep_admissionrate_dst", "North,20,18,0,0,25,24;South,0,0,0,0,0,0"},
    };
    // Figures entered by district, and by block (the default), which also seeds the districts' rows.
    for (const char* entry : {"0", "1"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.layout) + " entry level " + entry);
            const std::string csv = dir.file(std::string(c.layout) + entry + ".csv");
            const auto r =
                runTavo({"anarep", "--db", dbx.connectString(), "--cat", "2", "--code", std::to_string(c.code),
                         "--year", "2012-13", "--entry-level", entry, "--answers", "yes,yes", "--save", csv});
            ASSERT_EQ(r.code, 0) << r.output;
            EXPECT_NE(r.output.find("2 row(s) of " + std::string(c.layout) + " saved"), std::string::npos) << r.output;
            // The rows without the header, the state's name and the management.
            std::string rows, line;
            std::istringstream in(readFile(csv));
            std::getline(in, line);
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const size_t name = line.find(',') + 1, mgt = line.find(',', name);
                rows +=
                    (rows.empty() ? "" : ";") + line.substr(name, mgt - name) + line.substr(line.find(',', mgt + 1));
            }
            EXPECT_EQ(rows, c.rows);
        }
    }
    if (sqlite) {
        EXPECT_TRUE(readFile(dbx.connectString()) == census) << "the census file changed";
    }
}

// Classwise enrolment: each management of the district with its classes; the closed school and
// the district without schools.
TEST_P(Enr41Entry, ClasswiseByManagement) {
    ASSERT_TRUE(run(45));
    ASSERT_EQ(text::lower(dw.dataObject()), "dw_rep_enrbyschmgt_dst");
    const layout::DataStore& s = dw.store();
    std::string got;
    for (long long r = 1; r <= s.rowCount(); ++r)
        got += s.getItem(r, "unitcd").toString() + ":" + s.getItem(r, "attr").toString() + ":" +
               s.getItem(r, "c1b").toString() + "/" + s.getItem(r, "c9b").toString() + ";";
    EXPECT_EQ(got, "2301:1:10/5;2301:4:10/5;2302::0/0;");  // class IX of 2012-13 from KARVO_TotEnrolment
    g.iilevel = 1;
    g.isdistcd = "2301";
    ASSERT_TRUE(run(45));
    EXPECT_EQ(text::lower(dw.dataObject()), "dw_rep_enrbyschmgt_blk");
    EXPECT_EQ(w.rows, 2);  // the district's two blocks, no other district's
}

INSTANTIATE_TEST_SUITE_P(Backends, Enr41Entry, ::testing::ValuesIn(backends()),
                         [](const auto& i) { return backendName(i.param); });

}  // namespace
}  // namespace tavo::test
