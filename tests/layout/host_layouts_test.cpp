// The generated enrolment layouts of the host and viewmaker libraries (scripts/layouts/host_layouts.py)
// on a small census, on every backend: the committed files are the generator's output, every
// layout loads with its text objects and retrieves with the arguments its dispatcher passes, and
// one layout of each family shows figures that follow from the census rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/proof_fixtures.h"
#include "tests/layout/layout_cells.h"
#include "tests/support/session.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"
#include "views/views.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const Value null;
const char* kRoot = TAVO_GENERATED_LAYOUTS;
const char* kY = "2011-12";  // the year of the reports
const char* kP = "2010-11";  // the year before

// One row: "Table (Col, ...)" and its values.
void put(db::Transaction& tr, const std::string& table, const std::vector<std::string>& cols, const db::Values& v) {
    std::string names, marks;
    for (const auto& c : cols) {
        names += (names.empty() ? "" : ", ") + c;
        marks += std::string(marks.empty() ? "" : ", ") + "?";
    }
    test::run(tr, "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", v);
}

// A row of a school table for the year: the school, then column=value pairs.
void school(db::Transaction& tr, const std::string& table, const char* sch, const char* year,
            std::vector<std::pair<std::string, Value>> figures) {
    std::vector<std::string> cols = {"SchCd", "Ac_Year"};
    db::Values v = {Value(sch), Value(year)};
    for (auto& [c, x] : figures) {
        cols.push_back(c);
        v.push_back(x);
    }
    put(tr, table, cols, v);
}

// District 2901 Alpha: block North (cluster Cone: school A and the closed X), block South
// (cluster Ctwo: school B, private aided, urban); district 2902 Beta: block East (school C, in
// the census of the report year only).
const char* A = "29010100101";
const char* B = "29010200101";
const char* C = "29020100101";
const char* X = "29010100102";

void fillCensus(db::Transaction& tr) {
    ASSERT_EQ(census::createCensusTables(tr), 0) << tr.SQLErrText;
    for (const char* t : {"KARVO_R_AnaRepByMCR", "KARVO_R_ERepByMCR"})
        ASSERT_EQ(tr.executeImmediate(db::createTableSql(*catalogue::resultTable(t), tr.dialect())), 0) << tr.SQLErrText;
    for (const char* sql : {
             "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Lakeland')",
             "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2902', 'Beta', 'Lakeland')",
             "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901')",
             "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290102', 'South', '2901')",
             "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290201', 'East', '2902')",
             "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2901010001', 'Cone', '290101', '2901')",
             "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2901020001', 'Ctwo', '290102', '2901')",
             "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2902010001', 'Cthree', '290201', '2902')",
             "INSERT INTO KARVO_Village (VilCd, VilName, BlkCd, CluCd) VALUES ('290101001', 'Vone', '290101', '2901010001')",
         })
        test::run(tr, sql);
    struct S {
        const char *code, *blk, *clu;
        int mgt, cat, rur, status;
        bool before;  // also in the census of the year before
    } schools[] = {{A, "290101", "2901010001", 1, 1, 1, 0, true},
                   {B, "290102", "2901020001", 4, 2, 2, 0, true},
                   {C, "290201", "2902010001", 1, 1, 1, 0, false},
                   {X, "290101", "2901010001", 1, 1, 1, 1, true}};
    for (const auto& s : schools)
        for (const char* y : {kY, kP}) {
            if (y == kP && !s.before) continue;
            for (const char* t : {"KARVO_KeyVar", "KARVO_Master"})
                school(tr, t, s.code, y,
                       {{"BlkCd", Value(s.blk)}, {"CluCd", Value(s.clu)}, {"DistCd", Value(std::string(s.code, 4))},
                        {"SchMgt", Value(s.mgt)}, {"SchCat", Value(s.cat)}, {"RurUrb", Value(s.rur)},
                        {"SchStatus", Value(s.status)}});
        }
    // enrolment by caste: the caste views of the test read it
    school(tr, "KARVO_Enrolment", A, kY, {{"C1_GB", 6}, {"C1_CB", 4}, {"C1_GG", 5}, {"C2_GB", 9}, {"C5_GB", 8}, {"C6_GB", 3}});
    school(tr, "KARVO_Enrolment", B, kY, {{"C1_TB", 20}, {"C6_OG", 4}});
    school(tr, "KARVO_Enrolment", C, kY, {{"C1_GB", 7}});
    school(tr, "KARVO_Enrolment", X, kY, {{"C1_GB", 500}});
    school(tr, "KARVO_Enrolment", A, kP, {{"C1_GB", 12}, {"C5_GB", 10}});
    school(tr, "KARVO_Enrolment", B, kP, {{"C1_TB", 25}, {"C5_OB", 2}});
    school(tr, "KARVO_Enrolment912", A, kY, {{"C1MB", 2}, {"C9GB", 5}});
    school(tr, "KARVO_Enrolment912", B, kY, {{"CPPGB", 3}});
    // the school totals
    school(tr, "KARVO_TotEnrolment", A, kY, {{"C1_TotB", 10}, {"C1_TotG", 5}});
    school(tr, "KARVO_TotEnrolment", B, kY, {{"C1_TotB", 20}, {"C6_TotG", 4}});
    school(tr, "KARVO_TotEnrolment", C, kY, {{"C1_TotB", 7}});
    school(tr, "KARVO_TotEnrolment", X, kY, {{"C1_TotB", 100}});
    // repeaters by item: caste items (group 1), Muslim (group 2), reasons (group 3)
    auto rep = [&](const char* sch, int grp, int item, const char* col, int n) {
        school(tr, "KARVO_Repeaters09", sch, kY, {{"ItemIdGroup", grp}, {"ItemId", item}, {col, n}});
    };
    rep(A, 1, 1, "C1_B", 3);
    rep(A, 1, 2, "C6_B", 1);
    rep(B, 1, 3, "C1_B", 5);
    rep(B, 2, 5, "C1_B", 2);
    rep(B, 3, 1, "C1_B", 8);
    rep(C, 1, 4, "C3_B", 1);  // Beta's flow rates need a repeaters row of the year
    school(tr, "KARVO_Repeaters", A, kY, {{"C1_FailB", 2}, {"C1_AbsG", 1}});
    school(tr, "KARVO_EnrolAge", A, kY, {{"C1_6B", 4}, {"C1_L5B", 1}, {"C1_12B", 2}, {"C6_11G", 3}, {"C6_15G", 1}});
    put(tr, "KARVO_R_AnaRepByMCR", {"SchCd", "Ac_Year", "SchCat", "SchMgt", "RurUrb", "Enr_B", "Enr_G", "Tch_M", "Tch_F", "Tot_Cls"},
        {Value(A), Value(kY), 1, 1, 1, 30, 11, 1, 0, 1});
    put(tr, "KARVO_R_AnaRepByMCR", {"SchCd", "Ac_Year", "SchCat", "SchMgt", "RurUrb", "Enr_B", "Enr_G", "Tch_M", "Tch_F", "Tot_Cls"},
        {Value(B), Value(kY), 2, 4, 2, 100, 100, 1, 1, 2});
    put(tr, "KARVO_R_AnaRepByMCR", {"SchCd", "Ac_Year", "SchCat", "SchMgt", "RurUrb", "Enr_B", "Enr_G", "Tch_M", "Tch_F", "Tot_Cls"},
        {Value(C), Value(kY), 1, 1, 1, 3, 2, 1, 0, 0});
    put(tr, "KARVO_R_AnaRepByMCR", {"SchCd", "Ac_Year", "SchCat", "SchMgt", "RurUrb", "Enr_B", "Enr_G", "Tch_M", "Tch_F", "Tot_Cls"},
        {Value(X), Value(kY), 1, 1, 1, 900, 0, 1, 0, 1});
    const std::vector<std::string> mcr = {"DistCd", "Ac_Year", "MgtId", "CatId", "RurId", "RepId", "SeqId", "C1_B", "C1_G", "C3_B"};
    put(tr, "KARVO_R_ERepByMCR", mcr, {Value("290101"), Value(kY), 1, 1, 1, 1, 1, 10, 5, 0});
    put(tr, "KARVO_R_ERepByMCR", mcr, {Value("290102"), Value(kY), 4, 2, 2, 1, 1, 20, 20, 0});
    put(tr, "KARVO_R_ERepByMCR", mcr, {Value("290101"), Value(kY), 1, 1, 1, 8, 1, 6, 0, 12});
    put(tr, "KARVO_R_ERepByMCR", mcr, {Value("290102"), Value(kY), 4, 2, 2, 8, 1, 3, 0, 3});
    school(tr, "KARVO_ExamResult", A, kY, {{"C5_EnrolB", 10}, {"C5_AppearB", 9}, {"C5_PassB", 6}, {"C5_M60B", 2}});
    school(tr, "KARVO_ExamResult", C, kY, {{"C7_AppearG", 4}, {"C7_PassG", 4}});
    school(tr, "KARVO_ExamResult912", A, kY, {{"Enrol10B", 5}, {"Appear10B", 5}, {"TPassed10B", 4}});
    school(tr, "KARVO_Disability", A, kY, {{"C1_BlindB", 1}, {"C2_OrthoG", 2}});
    school(tr, "KARVO_Disability912", A, kY, {{"C1MultiB", 1}});
    school(tr, "KARVO_EnrMedInstr", A, kY, {{"Medium", 5}, {"C1_B", 10}});
    school(tr, "KARVO_EnrMedInstr", A, kY, {{"Medium", 19}, {"C1_G", 5}});
    school(tr, "KARVO_EnrMedInstr", B, kY, {{"Medium", 5}, {"C1_B", 20}});
    school(tr, "KARVO_TotPIncentives", A, kY, {{"Text_B", 4}, {"Uniform_G", 3}});
    school(tr, "KARVO_TotPIncentives", B, kY, {{"Text_B", 1}});
    // figures by place: district rows entered at level 0, a village row at level 2, a block at 1
    const std::vector<std::string> place = {"BVHCode", "Ac_Year", "CodeId", "TOT610B", "SC610B", "TOT610G"};
    put(tr, "KARVO_Dropout", place, {Value("2901"), Value(kY), 0, 5, 2, 1});
    put(tr, "KARVO_Dropout", place, {Value("290101001"), Value(kY), 2, 9, 0, 0});
    put(tr, "KARVO_Population_All", place, {Value("2901"), Value(kY), 0, 100, 10, 90});
    put(tr, "KARVO_Population_All", place, {Value("2902"), Value(kY), 0, 10, 0, 10});
    put(tr, "KARVO_Population_All", place, {Value("290101"), Value(kY), 1, 60, 0, 50});
    put(tr, "KARVO_Population", {"DistCd", "Ac_Year", "TOT_610B"}, {Value("2901"), Value(kY), 80});
    ASSERT_EQ(tr.commit(), 0) << tr.SQLErrText;
}

// The report-time views the layouts read, built by the program's view builders for every social
// category; the ratio views for the report level (0 districts, 1 blocks) at the same level of
// population figures.
void makeViews(rt::Context& ctx, int level) {
    ctx.g.isyear = kY;
    ASSERT_EQ(views::f_create_views(ctx, 0), 0);
    ASSERT_EQ(views::f_create_views2012_pyear(ctx, 0), 0);  // the retention's cohort year
    ASSERT_EQ(views::wf_view_ger(ctx, kY, {level, 0, level}), 0);
}

// The layouts the generator writes, by library and name.
std::vector<std::pair<std::string, std::string>> generatedLayouts() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* lib : {"host", "viewmaker"})
        for (const auto& e : std::filesystem::directory_iterator(std::string(kRoot) + "/" + lib)) {
            std::ifstream f(e.path());
            std::string first;
            std::getline(f, first);
            if (first.find("scripts/layouts/host_layouts.py") != std::string::npos)
                out.emplace_back(lib, e.path().stem().string());
        }
    std::sort(out.begin(), out.end());
    return out;
}

class HostLayouts : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(fillCensus(tran));
        ASSERT_NO_FATAL_FAILURE(makeViews(ctx, 0));
        for (const char* lib : {"host", "viewmaker"}) registry.addLayoutFolder(std::string(kRoot) + "/" + lib, lib);
    }
    // The arguments a dispatcher passes, by the names the layout declares.
    static ArgValues argsFor(const Layout& l, const Value& entry = Value(0)) {
        ArgValues a;
        for (const auto& d : l.arguments) {
            const std::string& n = d.name;
            if (n == "TYear" || n == "tac_year" || n == "Current_Year") a.emplace_back(kY);
            else if (n == "PYear" || n == "Prev_Year") a.emplace_back(kP);
            else if (n == "TDistCd") a.emplace_back("2901");
            else if (n == "TBlkCd") a.emplace_back("290101");
            else if (n == "EntryLevel") a.emplace_back(entry);
            else if (d.type == ArgType::NumberList) a.emplace_back(std::vector<Value>{Value(1), Value(4)});
            else a.emplace_back(null);
        }
        return a;
    }
    std::unique_ptr<DataStore> retrieve(const std::string& name, const Value& entry = Value(0)) {
        auto s = std::make_unique<DataStore>(&registry);
        EXPECT_TRUE(s->setDataObject(name)) << name << ": " << s->lastError();
        if (!s->layout()) return s;
        s->setTransObject(&tran);
        EXPECT_GE(s->retrieve(argsFor(*s->layout(), entry)), 0) << name << ": " << s->lastError();
        return s;
    }
    static std::string cell(const DataStore& s, long long row, int line, const std::string& column) {
        return test::cell(s, row, line, column);
    }
    static long long rowOf(const DataStore& s, const std::string& unit) { return test::placeRow(s, unit); }

};

TEST_P(HostLayouts, EveryLayoutLoadsAndRetrievesWithItsTexts) {
    const auto layouts = generatedLayouts();
    // The families the generic scheme still writes (the others have generators of their own).
    EXPECT_GE(layouts.size(), 24u);
    for (const auto& [lib, name] : layouts) {
        SCOPED_TRACE(name);
        auto s = retrieve(name);
        ASSERT_NE(s->layout(), nullptr);
        const Layout& l = *s->layout();
        EXPECT_NE(l.findObject("t_tableno"), nullptr);
        // a group member takes the managements as a list and names them in t_mgt
        const bool group = name.ends_with("_g") || name.ends_with("_g_p");
        if (group) {
            EXPECT_NE(l.findObject("t_mgt"), nullptr);
        }
        for (const auto& a : l.arguments) {
            if (a.name == "TMgt") {
                EXPECT_EQ(a.type == ArgType::NumberList, group);
            }
        }
        // the host's layouts all carry t_mgt, as the dispatchers write it into any layout
        if (lib == "host") {
            EXPECT_NE(l.findObject("t_mgt"), nullptr);
        }
        // none of these families reads a caste choice, so none names one on its page
        EXPECT_EQ(l.findObject("t_caste"), nullptr);
    }
}

TEST_P(HostLayouts, OneLayoutOfEachFamilyShowsTheCensusFigures) {
    struct Case {
        const char* layout;
        const char* unit;  // the row's district, block, cluster or village; "" the summary
        int line;
        const char* column;
        const char* text;
        int entry = 0;
    } cases[] = {
        // compiled counts of report 1 by block: rural share and girls' share
        {"dw_rep_enrpercentrur2totenr_blk", "North", 0, "c_p_b", "100.00"},
        {"dw_rep_enrpercentrur2totenr_blk", "South", 0, "c_p_b", "0.00"},
        {"dw_rep_enrpercentrur2totenr_blk", "", 0, "c_p_b", "33.33"},
        {"dw_rep_enrpercentgirls2totenr_blk", "South", 0, "c_p_g", "50.00"},
        {"dw_rep_enrpercentgirls2totenr_blk", "", 0, "c_p_g", "45.45"},
        // SC and ST shares of the caste enrolment
        {"dw_rep_enrpercentscst_blk", "North", 0, "p_p_sc_b", "14.81"},
        {"dw_rep_enrpercentscst_blk", "South", 0, "p_p_st_b", "100.00"},
        // flow rates: 8 repeaters of class I of 37 enrolled the year before, 9 promoted
        {"dw_rpt_reprate2010_allblk", "ALPHA", 1, "c_1_b", "37"},
        {"dw_rpt_reprate2010_allblk", "ALPHA", 2, "c_1_b", "8"},
        {"dw_rpt_reprate2010_allblk", "ALPHA", 3, "c_1_b", "21.62"},
        {"dw_rpt_reprate2010_allblk", "ALPHA", 3, "c_1_g", "0.00"},  // no girls the year before
        {"dw_rpt_droprate2010_dst", "LAKELAND", 4, "c_1_b", "24.32"},
        {"dw_rpt_droprate2010_dst", "LAKELAND", 5, "c_1_b", "54.05"},
        {"dw_rpt_droprate2010_dst", "LAKELAND", 5, "c_1_g", "0.00"},  // no girls the year before: none dropped out
        {"dw_rpt_droprate2010upr_dst", "LAKELAND", 3, "c_6_t", "0.00"},
        {"dw_rpt_transitionrate_dst", "Alpha", 0, "c_with_b", "16.67"},
        {"dw_rpt_transitionrate_dst", "Alpha", 0, "c_wo_t", "58.33"},
        // repeaters
        {"dw_rep_enrrptrbycls", "Alpha", 0, "c_1_b", "8"},
        {"dw_rep_rptrbyreason_blk", "South", 0, "c_1_b", "8"},
        // caste, medium
        {"dw_rep_enrbycaste_blk", "North", 0, "c_gen_el_b", "26"},
        {"dw_rep_enrbycaste_blk", "North", 0, "c_gen_sec_b", "5"},
        // ratios of enrolment to population: 47 of 100 boys, 4 of them of the stage's ages
        {"dw_rep_ger_dst", "Alpha", 0, "c_p_ger_b", "47.00"},
        {"dw_rep_ger_dst", "Alpha", 0, "c_p_ner_b", "4.00"},
        {"dw_rep_pincentives_dst", "Alpha", 0, "c_text_b", "5"},
        {"dw_rep_pincentives_state", "Lakeland", 0, "c_uniform_g", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.unit + " " + c.column);
        auto s = retrieve(c.layout, Value(c.entry));
        ASSERT_NE(s->layout(), nullptr);
        const long long row = *c.unit ? rowOf(*s, c.unit) : 0;
        if (*c.unit) ASSERT_GT(row, 0) << "no row " << c.unit;
        else ASSERT_GT(s->rowCount(), 0);
        EXPECT_EQ(cell(*s, row, c.line, c.column), c.text);
    }
}

TEST_P(HostLayouts, RowsFollowTheLevelAndTheSchoolsCompared) {
    // the flow rates' "_dst" is one state row, "_allblk" a row per district
    EXPECT_EQ(retrieve("dw_rpt_reprate2010_dst")->rowCount(), 1);
    EXPECT_EQ(retrieve("dw_rpt_reprate2010_allblk")->rowCount(), 2);
    // common schools: C has no census row the year before
    EXPECT_EQ(retrieve("dw_rpt_reprate2010_com_allblk")->rowCount(), 1);
    // figures entered at another level than the one asked for are not counted
    EXPECT_EQ(retrieve("dw_rep_dropout_dst", Value(1))->rowCount(), 0);
}

TEST_P(HostLayouts, BlockRatiosReadThePopulationOfTheBlocks) {
    ASSERT_NO_FATAL_FAILURE(makeViews(ctx, 1));
    auto s = retrieve("dw_rep_ger_blk");
    const long long north = rowOf(*s, "North");
    ASSERT_GT(north, 0);
    EXPECT_EQ(cell(*s, north, 0, "c_p_ger_b"), "45.00");  // 27 of 60
    EXPECT_EQ(cell(*s, north, 0, "c_p_ner_b"), "6.67");   // 4 of them aged 6-10
}

INSTANTIATE_TEST_SUITE_P(Backends, HostLayouts, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
