// The enrolment layouts of the older census form written by enr_stage_totals.py (codes 1, 2, 6
// and 7 before 2012-13), enr_caste_shares.py (code 5), enr_underover.py (code 11 before 2012-13)
// and enr_repeaters_reason.py (code 20 up to 2009-10, and its block and cluster lists in every
// year), with enr_repeaters_class.py (code 20's state list after 2009-10), on a small census of
// two districts, on every backend: the result columns, the page texts and the summary lines are
// the families' own, and the figures follow from the census rows (closed schools and schools
// without a status left out, an empty cell read as 0, a ratio without a denominator shown as 0,
// a school without a repeaters row kept with its enrolment).
#include <gtest/gtest.h>

#include <algorithm>

#include "census/tables.h"
#include "catalogue/result_tables.h"
#include "platform/db/schema.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/layout/layout_cells.h"
#include "tests/support/proof_fixtures.h"
#include "tests/support/session.h"
#include "tavo_source_dir.h"
#include "views/views.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const Value null;
const char* kY = "2011-12";  // the year of most reports
const char* kO = "2009-10";  // the last year of the older repeaters table

// A row of a school table: the school, the year, then column=value pairs.
void school(db::Transaction& tr, const std::string& table, const char* sch, const char* year,
            std::vector<std::pair<std::string, Value>> figures) {
    figures.insert(figures.begin(), {{"SchCd", Value(sch)}, {"Ac_Year", Value(year)}});
    test::insert(tr, table, figures);
}

// District 2901 Alpha: block North (A open, X closed, N without a status), block South (B open,
// private, urban); district 2902 Beta: block East (C open, in the report year only; D open,
// without a repeaters row); district 2903 Gamma without schools.
const char* A = "29010100101";
const char* B = "29010200101";
const char* X = "29010100102";
const char* N = "29010100103";
const char* C = "29020100101";
const char* D = "29020100102";

void fillCensus(db::Transaction& tr) {
    ASSERT_EQ(census::createCensusTables(tr), 0) << tr.SQLErrText;
    ASSERT_EQ(tr.executeImmediate(db::createTableSql(*catalogue::resultTable("KARVO_R_AnaRepByMCR"), tr.dialect())), 0)
        << tr.SQLErrText;
    for (
        const char* sql : {
            "INSERT INTO KARVO_StatList (StatCd, StatName) VALUES ('29', 'Lakeland')",
            "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Lakeland')",
            "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2902', 'Beta', 'Lakeland')",
            "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2903', 'Gamma', 'Lakeland')",
            "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901')",
            "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290102', 'South', '2901')",
            "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290201', 'East', '2902')",
            "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2901010001', 'Cone', '290101', '2901')",
            "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2901020001', 'Ctwo', '290102', '2901')",
            "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2902010001', 'Cthree', '290201', "
            "'2902')",
        })
        test::run(tr, sql);
    struct S {
        const char* code;
        int mgt, cat, rur;
        Value status;
        bool older;  // also in the census of 2009-10
    } schools[] = {{A, 1, 1, 1, Value(0), true}, {B, 4, 2, 2, Value(0), true},  {X, 1, 1, 1, Value(1), true},
                   {N, 1, 1, 1, null, true},     {C, 1, 1, 1, Value(0), false}, {D, 1, 1, 1, Value(0), true}};
    for (const auto& s : schools)
        for (const char* y : {kY, kO}) {
            if (y == kO && !s.older) continue;
            const std::string blk(s.code, 6);
            school(tr, "KARVO_KeyVar", s.code, y,
                   {{"DistCd", Value(std::string(s.code, 4))},
                    {"BlkCd", Value(blk)},
                    {"CluCd", Value(blk + "0001")},
                    {"SchMgt", s.mgt},
                    {"SchCat", s.cat},
                    {"RurUrb", s.rur},
                    {"SchStatus", s.status}});
        }
    // The school totals of the report year: A's class VI girls an empty cell, Beta without boys
    // in classes VI-VIII.
    school(tr, "KARVO_TotEnrolment", A, kY,
           {{"C1_TotB", 10}, {"C1_TotG", 5}, {"C6_TotB", 4}, {"C6_TotG", null}, {"C8_TotG", 2}});
    school(tr, "KARVO_TotEnrolment", B, kY, {{"C1_TotB", 20}, {"C2_TotG", 6}, {"C7_TotB", 3}});
    school(tr, "KARVO_TotEnrolment", X, kY, {{"C1_TotB", 100}});
    school(tr, "KARVO_TotEnrolment", N, kY, {{"C1_TotB", 300}});
    school(tr, "KARVO_TotEnrolment", C, kY, {{"C1_TotB", 7}, {"C6_TotG", 1}});
    school(tr, "KARVO_TotEnrolment", D, kY, {{"C3_TotG", 4}});
    // The school summary rows: A one teacher of unrecorded sex; B 200 pupils in two rooms; C one
    // teacher and no room; D exactly 60 pupils a room; the closed and unrecorded schools qualify.
    const auto mcr = [&](const char* sch, int m, int nr, int b, int g, int rooms) {
        school(tr, "KARVO_R_AnaRepByMCR", sch, kY,
               {{"SchCat", 1},
                {"SchMgt", 1},
                {"RurUrb", 1},
                {"Tch_M", m},
                {"Tch_F", 0},
                {"Tch_Nr", nr},
                {"Enr_B", b},
                {"Enr_G", g},
                {"Tot_Cls", rooms}});
    };
    mcr(A, 0, 1, 30, 11, 1);
    mcr(B, 2, 0, 100, 100, 2);
    mcr(C, 1, 0, 3, 2, 0);
    mcr(D, 3, 0, 60, 60, 2);
    mcr(X, 1, 0, 900, 0, 1);
    mcr(N, 0, 1, 900, 0, 1);
    // Enrolment by social category (the caste view's source): A 6 general and 4 SC boys in class I.
    school(tr, "KARVO_Enrolment", A, kY,
           {{"C1_GB", 6}, {"C1_CB", 4}, {"C1_GG", 5}, {"C6_GB", 3}, {"C7_TB", 1}, {"C8_GG", 2}});
    school(tr, "KARVO_Enrolment", B, kY, {{"C1_TB", 20}, {"C2_GG", 6}, {"C7_OB", 3}});
    school(tr, "KARVO_Enrolment", C, kY, {{"C1_GB", 7}});
    school(tr, "KARVO_Enrolment", X, kY, {{"C7_GB", 90}});
    school(tr, "KARVO_Enrolment912", A, kY, {{"C1MB", 2}, {"C9GB", 5}});
    // Pupils by class and age.
    school(tr, "KARVO_EnrolAge", A, kY,
           {{"C1_L5B", 1},
            {"C1_5B", 2},
            {"C2_5B", 1},
            {"C1_6B", 5},
            {"C1_11B", 1},
            {"C3_M16B", 1},
            {"C6_10G", 2},
            {"C6_14B", 5},
            {"C6_15B", 1},
            {"C7_14B", 3},
            {"C8_14G", 1}});
    school(tr, "KARVO_EnrolAge", B, kY, {{"C2_13G", 1}, {"C8_M16B", 2}});
    school(tr, "KARVO_EnrolAge", C, kY, {{"C1_L5G", 1}});
    school(tr, "KARVO_EnrolAge", X, kY, {{"C7_14B", 50}});
    school(tr, "KARVO_EnrolAge", N, kY, {{"C7_14B", 70}});
    // Repeaters of the report year by reason (item group 3) beside the social categories' (group
    // 1); the older table's row of the year is not read after 2009-10. D has none.
    const auto reason = [&](const char* sch, int group, int item, const char* col, int n) {
        school(tr, "KARVO_Repeaters09", sch, kY, {{"ItemIdGroup", group}, {"ItemId", item}, {col, n}});
    };
    reason(A, 3, 1, "C1_B", 2);
    reason(A, 3, 2, "C1_G", 1);
    reason(A, 3, 3, "C2_B", 1);
    reason(A, 1, 1, "C1_B", 99);
    reason(B, 3, 1, "C1_B", 3);
    reason(X, 3, 1, "C1_B", 40);
    // by social category (group 1, items 1 to 4): the closed and unrecorded schools' not read, nor
    // the minority's row out of the total (group 2) or C's empty class XII boys' cell
    reason(B, 1, 2, "C1_B", 5);
    reason(X, 1, 1, "C1_B", 40);
    reason(N, 1, 1, "C1_B", 50);
    reason(A, 2, 5, "C1_B", 8);
    school(tr, "KARVO_Repeaters09", C, kY, {{"ItemIdGroup", 1}, {"ItemId", 4}, {"C12_B", null}, {"C12_G", 3}});
    school(tr, "KARVO_Repeaters", A, kY, {{"C1_FailB", 13}});
    // Examinations of grades V and VIII (the older tables number grade VIII 7): C has no row of
    // the scheduled castes and tribes.
    school(tr, "KARVO_ExamResult", A, kY,
           {{"C5_EnrolB", 10}, {"C5_AppearB", 8}, {"C5_PassB", 6}, {"C5_M60B", 3}, {"C7_AppearG", 4}, {"C7_PassG", 4}});
    school(tr, "KARVO_ExamResult912", A, kY, {{"EnrolSC5B", 2}, {"AppearSC5B", 2}, {"TPassedSC5B", 1}});
    school(tr, "KARVO_ExamResult", C, kY, {{"C5_AppearB", 5}, {"C5_PassB", 5}});
    school(tr, "KARVO_ExamResult", X, kY, {{"C5_AppearB", 100}});
    // 2009-10: the older table of repeaters by reason, and the class totals.
    school(tr, "KARVO_Repeaters", A, kO, {{"C1_FailB", 2}, {"C1_AbsG", 1}, {"C8_ReadG", 2}});
    school(tr, "KARVO_Repeaters", X, kO, {{"C1_FailB", 50}});
    school(tr, "KARVO_TotEnrolment", A, kO, {{"C1_TotB", 12}});
    school(tr, "KARVO_TotEnrolment", D, kO, {{"C2_TotB", 5}});
    school(tr, "KARVO_TotEnrolment", X, kO, {{"C1_TotB", 100}});
    ASSERT_EQ(tr.commit(), 0) << tr.SQLErrText;
}

class EnrOlderLayouts : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(fillCensus(tran));
        caste(0);
        for (const char* lib : {"host", "viewmaker"})
            registry.addLayoutFolder(std::string(TAVO_GENERATED_LAYOUTS) + "/" + lib, lib);
    }
    void caste(int c) {
        g.isyear = kY;
        ASSERT_EQ(views::f_create_views(ctx, c), 0);
    }
    // The report year (or `year`), the place `place` as the first argument, every filter null
    // (all) and a management group of `group`.
    std::unique_ptr<DataStore> retrieve(const std::string& name, const char* place = "", const char* year = kY,
                                        std::vector<Value> group = {Value(1), Value(4)}) {
        auto s = std::make_unique<DataStore>(&registry);
        EXPECT_TRUE(s->setDataObject(name)) << name << ": " << s->lastError();
        if (!s->layout()) return s;
        ArgValues a;
        for (const auto& d : s->layout()->arguments) {
            if (d.name == "TYear")
                a.emplace_back(year);
            else if (d.name == "TDistCd" || d.name == "TBlkCd")
                a.emplace_back(place);
            else if (d.type == ArgType::NumberList)
                a.emplace_back(group);
            else
                a.emplace_back(null);
        }
        s->setTransObject(&tran);
        EXPECT_GE(s->retrieve(a), 0) << name << ": " << s->lastError();
        return s;
    }
    // The row whose column `col` holds `value`, 0 if none.
    static long long rowWhere(const DataStore& s, const std::string& col, const std::string& value) {
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (s.getItem(r, col).toString() == value) return r;
        return 0;
    }
};

// The told layout and one member of each kind: the result and computed columns by name, the page texts, the
// summary line and the group header.
TEST_P(EnrOlderLayouts, ColumnsTextsAndSummaryLines) {
    struct Case {
        const char* layout;
        std::vector<std::string> columns;
        std::vector<std::string> texts;
    };
    const std::string gpi = "* GPI : Gender Parity Index";
    const Case cases[] = {
        {"dw_rep_enrpup2010_dst",
         {"DistCd", "StatName", "DistName", "SchCat_Desc", "SchMgt_Desc", "Tot_C1To5B", "Tot_C1To5G", "Tot_C1To5",
          "Tot_C6To8B", "Tot_C6To8G", "Tot_C6To8", "Tot_1To8B", "Tot_1To8G", "Tot_1To8", "gpi_c1to5", "gpi_c6to8",
          "gpi_1to8"},
         {"E n r o l m e n t   i n   P r i m a r y  &&  U p p e r   P r i m a r y   C l a s s e s",
          "State Name :", "(State Level)", "District Name", "Classes I - V", "Classes VI - VIII", "Classes I - VIII",
          "GPI*", "All Districts", gpi}},
        {"dw_rep_enrpup2010_blk_p_g",
         {"BlkName", "Tot_C1To5", "pct_c1to5b", "pct_c1to5g", "gpi_1to8"},
         {"P e r c e n t a g e   o f   B o y s   &&   G i r l s   E n r o l m e n t   i n   P r i m a r y   &&   U p p "
          "e r   P r i m a r y   C l a s s e s",
          "(District Level)", "District :", "Block Name", "All Blocks", "Total", "GPI*", gpi}},
        {"dw_rep_enr1tchsch2010_dst",
         {"DistCd", "statname", "DistName", "Tot_C1To5B", "Tot_1To8"},
         {"E n r o l m e n t     i n     S i n g l e     T e a c h e r     S c h o o l s",
          "State Name :", "(State Level)", "District Name", "GPI*", "All Districts", gpi}},
        {"dw_rep_enrinschscr602010_blk_g",
         {"BlkName", "Tot_C6To8G", "gpi_c6to8"},
         {"E n r o l m e n t    i n    S c h o o l s    h a v i n g    S t u d e n t    C l a s s r o o m    R a t i o "
          "   > =    6 0",
          "(District Level)", "Block Name", "All Blocks", gpi}},
        {"dw_rep_enrundover_dst",
         {"StatName", "DistName", "UnAge_Pr_B", "UnAge_Pr_G", "UnAge_Pr_T", "OvAge_Pr_B", "OvAge_Pr_T", "UnAge_UPr_B",
          "UnAge_UPr_T", "OvAge_UprB", "OvAge_Upr_G", "OvAge_Upr_T", "Enr_Pr_B", "Enr_Pr_T", "Enr_UPr_B", "Enr_UPr_T"},
         {"N u m b e r    o f    U n d e r - a g e    a n d    O v e r - a g e    C h i l d r e n", "(State Level)",
          "Districts", "Primary Level", "Upper Primary Level", "Under-age", "Over-age", "E n r o l m e n t",
          "All Districts"}},
        {"dw_rep_enrundover_allblk_g_p",
         {"BlkName", "Enr_UPr_G", "pct_ovage_uprb", "pct_unage_pr_t"},
         {"P e r c e n t a g e     o f    U n d e r - a g e    a n d    O v e r - a g e    C h i l d r e n",
          "(District Level)", "District :", "Blocks", "All Districts"}},
        {"dw_rep_enrrepeaters_dst",
         {"DistName", "C1_FAILB", "C1_ABSG", "C8_READG", "C1_EnrB", "C8_EnrG", "c1_totrepb", "c8_totrep", "tot_failb",
          "tot_totrep", "tot_enrg"},
         {"R e p e a t e r s   b y  C l a s s e s ", "( S t a t e   L e v e l  )", "[AREP-ENRRPTRBYCLS]",
          "Rural/Urban :", "Districts\r&& Class", "Failures", "Long Absentees", "Re-Admissions", "Total Repeaters",
          "Total Enrolment", "District :", "Class I", "Class VIII", "Total"}},
        {"dw_rep_enrrepeaters_state_g", {"StatName", "C4_FAILG"}, {"Classes", "Class V"}},
        {"dw_rep_enrbycaste_1to8_dst_p",
         {"statname", "District_Code", "District_Name", "SchCat_Desc", "SchMgt_Desc", "C1To8GB_Tot", "C1To8OB_Tot",
          "C9To12TB_Tot", "C1To8CG_Tot", "C9To12OG_Tot", "C1To8MB_Tot", "C1To8MG_Tot", "C9To12MB_Tot", "C9To12MG_Tot",
          "c1to8b_tot", "c1to8g_tot", "p_gb", "p_ct", "p_mg"},
         {"P e r c e n t a g e    o f     E n r o l m e n t      b y      C a s t e     t o     T o t a l     E n r o "
          "l m e n t ",
          "(Classes 1 to 8)", "State Level", "State :", "Sl. #", "District Name", "General", "SC", "ST", "OBC",
          "Minority", "Total Enrol. by Caste*", "State Total",
          "Total Enrol. by Caste* : Total enrolment by caste is the total of General, SC, ST and OBC"}},
        {"dw_rep_enrbycaste_1to8_dst_p_g", {"District_Name", "p_tt"}, {"Minority"}},
        {"dw_rep_examresult_dst",
         {"DistCd", "DistName", "StatName", "C5_ENROLB", "C7_APPEARG", "C5_PASSB", "C7_M60G", "ENROLSC5B", "APPEARST7G",
          "TPASSEDSC5B", "PASSM60ST7G", "pctpass_all5b", "pctm60_st7g"},
         {"E x a m i n a t i o n   r e s u l t  ",
          "State  :", "Category  :", "Management  :", "Rural / Urban  :", "District", "Item", "All", "SC", "ST",
          "Grade  V", "Grade  VIII", "Enrolment at the end of previous academic session", "Number appeared",
          "Number Passed", "Passed with more than 60%", "% Passed ", "%Passed with more than 60%"}},
        {"dw_rep_examresult_state_g", {"StatName", "pctpass_sc7g"}, {"State  Level", "State"}},
        {"dw_rep_enrrepeaters_cls", {"CluName", "C2_READB"}, {"Cluster :", "Block :", "( B l o c k   L e v e l  )"}},
        {"dw_rep_rptrbyclass_dst",
         {"StatName", "DistCd", "DistName", "SchCat_Desc", "SchMgt_Desc", "C1_B", "C1_G", "C9_B", "C12_B", "C12_G"},
         {"R e p e a t e r s      b y      C l a s s", "State :", "Category :", "Management :", "Rural / Urban :",
          "Year  :", "District", "Class I", "Class IX", "Class XII", "Boys", "Girls", "Total"}},
        {"dw_rep_rptrbyclass_dst_g", {"DistName", "C12_G"}, {"Class XII", "Total"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout);
        ASSERT_NE(s->layout(), nullptr);
        const Layout& l = *s->layout();
        for (const auto& col : c.columns) EXPECT_TRUE(test::hasColumn(l, col)) << col;
        for (const auto& t : c.texts) EXPECT_TRUE(test::hasText(l, t)) << t;
        const bool group = std::string(c.layout).find("_g") != std::string::npos;
        EXPECT_NE(l.findObject("t_tableno"), nullptr);
        EXPECT_EQ(l.findObject("t_mgt") != nullptr, group);
        EXPECT_EQ(l.columnIndex("schmgt_desc") >= 0, !group);
    }
    // no total over the districts in the repeaters by reason; one over the districts elsewhere
    auto rep = retrieve("dw_rep_enrrepeaters_dst", "", kO);
    EXPECT_FALSE(test::hasText(*rep->layout(), "All Districts"));
    // repeaters by class: no total column beside the twelve classes, no "All Districts"
    auto byClass = retrieve("dw_rep_rptrbyclass_dst");
    EXPECT_FALSE(test::hasText(*byClass->layout(), "All Districts"));
    EXPECT_FALSE(test::hasText(*byClass->layout(), "Class XIII"));
    EXPECT_EQ(byClass->layout()->columnIndex("c_tot_b"), -1);
}

// The formulas printed under the flow rates (each family its own and those before it) and the
// definition of the transition rates.
TEST_P(EnrOlderLayouts, FlowAndTransitionNotes) {
    const std::string rep = "Formula for calculating Repetition Rate for Class N",
                      prom = "Formula for calculating Promotion Rate for Class N",
                      drop = "Formula for calculating Dropout Rate for Class N", note = "NOTE :",
                      noteText =
                          "Negative dropout rate is rounded to Zero and Promotion rate above 100 is rounded to 100.";
    struct Case {
        const char* layout;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"dw_rpt_reprate2010_dst",
         {rep, "for Class N = ", "Number of Repeaters in class N in current year",
          "Enrolment in class N in previous year", "* 100"},
         {prom, drop, note}},
        {"dw_rpt_promrate2010upr_com_allblk", {rep, prom}, {drop, note}},
        {"dw_rpt_droprate2010_blk_g",
         {rep, prom, drop, "100 - ( Promotion Rate of class N + Repetition Rate of class N )", note, noteText},
         {}},
        {"dw_rpt_transitionrate_dst",
         {"Definition", "Method of calculation",
          "Formula for calculating Transition Rate from Primary to Upper Primary",
          "Transition Rate [ Primary to Upper Primary ] =",
          "( Enrolment in class VI in current year - Number of Repeaters in class VI in current year )",
          "Enrolment in class V in previous year"},
         {rep}},
        {"dw_rpt_transitionrate8to9_com_blk",
         {"Transition Rate [ Elementary to Secondary ] =",
          "( Enrolment in class IX in current year - Number of Repeaters in class IX in current year )",
          "Enrolment in class VIII in previous year"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = std::make_unique<DataStore>(&registry);
        ASSERT_TRUE(s->setDataObject(c.layout)) << s->lastError();
        for (const auto& t : c.present) EXPECT_TRUE(test::hasText(*s->layout(), t)) << t;
        for (const auto& t : c.absent) EXPECT_FALSE(test::hasText(*s->layout(), t)) << t;
    }
}

TEST_P(EnrOlderLayouts, FiguresFromTheCensus) {
    struct Case {
        const char* layout;
        const char* place;  // the first argument
        const char* unitColumn;
        const char* unit;  // "" for the summary line
        int line;
        const char* column;
        const char* text;
        const char* year = kY;
    };
    const Case cases[] = {
        // stage totals of the functioning schools; A's empty girls' cell counts 0
        {"dw_rep_enrpup2010_dst", "", "DistName", "Alpha", 0, "c_tot_c1to5b", "30"},
        {"dw_rep_enrpup2010_dst", "", "DistName", "Alpha", 0, "c_tot_c1to5g", "11"},
        {"dw_rep_enrpup2010_dst", "", "DistName", "Alpha", 0, "c_tot_c6to8", "9"},
        {"dw_rep_enrpup2010_dst", "", "DistName", "Alpha", 0, "c_gpi_c1to5", "0.37"},
        {"dw_rep_enrpup2010_dst", "", "DistName", "Beta", 0, "c_gpi_c6to8", "0.00"},  // no boys
        {"dw_rep_enrpup2010_dst", "", "DistName", "", 0, "c_tot_1to8b", "44"},
        {"dw_rep_enrpup2010_dst", "", "DistName", "", 0, "c_gpi_c1to5", "0.41"},  // 15 of 37: of the sums
        {"dw_rep_enrpup2010_dst_p", "", "DistName", "Alpha", 0, "c_tot_c1to5", "41"},
        {"dw_rep_enrpup2010_dst_p", "", "DistName", "Alpha", 0, "c_pct_c1to5b", "73.17"},
        {"dw_rep_enrpup2010_dst_p", "", "DistName", "Beta", 0, "c_pct_c6to8b", "0.00"},
        {"dw_rep_enrpup2010_dst_p", "", "DistName", "", 0, "c_pct_c1to5b", "71.15"},
        {"dw_rep_enrpup2010_dst_p", "", "DistName", "", 0, "c_gpi_1to8", "0.41"},  // 18 of 44
        {"dw_rep_enrpup2010_blk", "2901", "BlkName", "South", 0, "c_tot_c1to5b", "20"},
        {"dw_rep_enrpup2010_blk", "2901", "BlkName", "", 0, "c_tot_c1to5b", "30"},
        // single-teacher schools (a teacher of unrecorded sex counts): A in Alpha, C in Beta
        {"dw_rep_enr1tchsch2010_dst", "", "DistName", "Alpha", 0, "c_tot_c1to5", "15"},
        {"dw_rep_enr1tchsch2010_dst", "", "DistName", "Alpha", 0, "c_tot_c6to8b", "4"},
        {"dw_rep_enr1tchsch2010_dst", "", "DistName", "Beta", 0, "c_gpi_c1to5", "0.00"},
        {"dw_rep_enr1tchsch2010_dst", "", "DistName", "", 0, "c_tot_1to8", "29"},
        // crowded schools: B (100 a room) and D (exactly 60); C has no room
        {"dw_rep_enrinschscr602010_dst", "", "DistName", "Alpha", 0, "c_tot_c1to5b", "20"},
        {"dw_rep_enrinschscr602010_dst", "", "DistName", "Beta", 0, "c_tot_c1to5g", "4"},
        {"dw_rep_enrinschscr602010_dst", "", "DistName", "Beta", 0, "c_gpi_c1to5", "0.00"},
        {"dw_rep_enrinschscr602010_dst", "", "DistName", "", 0, "c_gpi_c1to5", "0.50"},
        // shares of the social categories in classes 1 to 8: the four make the total, the
        // minority beside them; every district listed, one without schools at 0.00
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "Alpha", 0, "sl_no", "1"},
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "Alpha", 0, "c_p_gb", "24.32"},
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "Alpha", 0, "c_p_tb", "56.76"},
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "Alpha", 0, "c_p_gt", "44.00"},
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "Alpha", 0, "c_p_mb", "5.41"},
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "Alpha", 0, "c_p_cg", "0.00"},
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "Alpha", 0, "c_totb", "37"},
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "Beta", 0, "c_p_gg", "0.00"},
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "Gamma", 0, "c_p_gb", "0.00"},
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "Gamma", 0, "c_totg", "0"},
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "", 0, "c_p_gb", "36.36"},  // 16 of 44
        {"dw_rep_enrbycaste_1to8_dst_p", "", "District_Name", "", 0, "c_totb", "44"},
        // examinations: the shares passed of those who appeared, above 60% of those passed; a
        // school without the scheduled castes' and tribes' row counts in the all-pupils figures
        {"dw_rep_examresult_dst", "", "DistName", "Alpha", 1, "c_all5b", "8"},
        {"dw_rep_examresult_dst", "", "DistName", "Alpha", 4, "c_all5b", "75.00"},
        {"dw_rep_examresult_dst", "", "DistName", "Alpha", 5, "c_all5b", "50.00"},
        {"dw_rep_examresult_dst", "", "DistName", "Alpha", 4, "c_sc5b", "50.00"},
        {"dw_rep_examresult_dst", "", "DistName", "Alpha", 4, "c_all7g", "100.00"},
        {"dw_rep_examresult_dst", "", "DistName", "Alpha", 4, "c_all5g", "0.00"},  // none appeared
        {"dw_rep_examresult_dst", "", "DistName", "Beta", 2, "c_all5b", "5"},
        {"dw_rep_examresult_state", "", "StatName", "Lakeland", 1, "c_all5b", "13"},
        // under-age and over-age: classes 7 and 8 over-age from 14, class 6 from 15
        {"dw_rep_enrundover_dst", "", "DistName", "Alpha", 0, "c_unage_pr_b", "4"},
        {"dw_rep_enrundover_dst", "", "DistName", "Alpha", 0, "c_ovage_pr_b", "2"},
        {"dw_rep_enrundover_dst", "", "DistName", "Alpha", 0, "c_ovage_pr_t", "3"},
        {"dw_rep_enrundover_dst", "", "DistName", "Alpha", 0, "c_unage_upr_g", "2"},
        {"dw_rep_enrundover_dst", "", "DistName", "Alpha", 0, "c_ovage_uprb", "6"},
        {"dw_rep_enrundover_dst", "", "DistName", "Alpha", 0, "c_ovage_upr_g", "1"},
        {"dw_rep_enrundover_dst", "", "DistName", "Alpha", 0, "c_enr_pr_b", "30"},
        {"dw_rep_enrundover_dst", "", "DistName", "Alpha", 0, "c_enr_upr_t", "9"},
        {"dw_rep_enrundover_dst", "", "DistName", "", 0, "c_unage_pr_t", "5"},
        {"dw_rep_enrundover_dst_p", "", "DistName", "Alpha", 0, "c_pct_ovage_uprb", "85.71"},
        {"dw_rep_enrundover_dst_p", "", "DistName", "Alpha", 0, "c_pct_unage_pr_b", "13.33"},
        {"dw_rep_enrundover_dst_p", "", "DistName", "Beta", 0, "c_pct_unage_pr_g", "0.00"},  // no girls enrolled
        {"dw_rep_enrundover_dst_p", "", "DistName", "", 0, "c_pct_unage_pr_b", "10.81"},     // 4 of 37
        {"dw_rep_enrundover_allblk", "2901", "BlkName", "North", 0, "c_ovage_uprb", "4"},
        {"dw_rep_enrundover_allblk", "2901", "BlkName", "South", 0, "c_ovage_uprb", "2"},
        // repeaters by reason after 2009-10: the 2009 form's reasons, D kept with its enrolment
        {"dw_rep_enrrepeaters_blk", "2901", "BlkName", "North", 0, "fail_b", "2"},
        {"dw_rep_enrrepeaters_blk", "2901", "BlkName", "North", 0, "abs_g", "1"},
        {"dw_rep_enrrepeaters_blk", "2901", "BlkName", "North", 1, "read_b", "1"},
        {"dw_rep_enrrepeaters_blk", "2901", "BlkName", "North", 0, "enr_b", "10"},
        {"dw_rep_enrrepeaters_blk", "2901", "BlkName", "North", 8, "rep_t", "4"},
        {"dw_rep_enrrepeaters_blk", "2901", "BlkName", "South", 8, "rep_b", "3"},
        {"dw_rep_enrrepeaters_cls", "290201", "CluName", "Cthree", 2, "enr_g", "4"},
        {"dw_rep_enrrepeaters_cls", "290201", "CluName", "Cthree", 8, "rep_t", "0"},
        // up to 2009-10 the older table; the closed school left out
        {"dw_rep_enrrepeaters_blk", "2901", "BlkName", "North", 0, "fail_b", "2", kO},
        {"dw_rep_enrrepeaters_dst", "", "DistName", "Alpha", 0, "fail_b", "2", kO},
        {"dw_rep_enrrepeaters_dst", "", "DistName", "Alpha", 7, "read_g", "2", kO},
        {"dw_rep_enrrepeaters_dst", "", "DistName", "Alpha", 8, "rep_t", "5", kO},
        {"dw_rep_enrrepeaters_dst", "", "DistName", "Alpha", 8, "enr_b", "12", kO},
        {"dw_rep_enrrepeaters_dst", "", "DistName", "Beta", 1, "enr_b", "5", kO},
        // repeaters by class after 2009-10: the four social categories of the functioning schools
        {"dw_rep_rptrbyclass_dst", "", "DistName", "Alpha", 0, "c_c1_b", "104"},
        {"dw_rep_rptrbyclass_dst", "", "DistName", "Alpha", 0, "c_c12_g", "0"},
        {"dw_rep_rptrbyclass_dst", "", "DistName", "Beta", 0, "c_c12_g", "3"},
        {"dw_rep_rptrbyclass_dst", "", "DistName", "Beta", 0, "c_c12_b", "0"},
        {"dw_rep_rptrbyclass_dst", "", "DistName", "Beta", 0, "c_c1_b", "0"},
        {"dw_rep_rptrbyclass_dst", "", "DistName", "", 0, "c_c1_b", "104"},
        {"dw_rep_rptrbyclass_dst", "", "DistName", "", 0, "c_c12_g", "3"},
        {"dw_rep_rptrbyclass_dst_g", "", "DistName", "Alpha", 0, "c_c1_b", "104"},
        // the state counts the schools with both rows: D's enrolment is left out
        {"dw_rep_enrrepeaters_state", "", "StatName", "Lakeland", 8, "enr_b", "12", kO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.unit + " line " + std::to_string(c.line) + " " + c.column);
        auto s = retrieve(c.layout, c.place, c.year);
        ASSERT_NE(s->layout(), nullptr);
        const long long row = *c.unit ? rowWhere(*s, c.unitColumn, c.unit) : 0;
        if (*c.unit) {
            ASSERT_GT(row, 0) << "no row " << c.unit;
        }
        EXPECT_EQ(test::cell(*s, row, c.line, c.column), c.text);
    }
}

TEST_P(EnrOlderLayouts, RowsFollowTheSchoolsSelected) {
    // a block without a single-teacher school has no row
    EXPECT_EQ(retrieve("dw_rep_enr1tchsch2010_blk", "2901")->rowCount(), 1);
    // a management group counts its managements only
    auto g = retrieve("dw_rep_enrpup2010_dst_g", "", kY, {Value(4)});
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->getItem(1, "tot_c1to5b").toDouble(), 20);
    // repeaters by class: a district without a repeaters row of a functioning school has no line
    // (Gamma); the private school's five alone in its management
    EXPECT_EQ(retrieve("dw_rep_rptrbyclass_dst")->rowCount(), 2);
    auto rg = retrieve("dw_rep_rptrbyclass_dst_g", "", kY, {Value(4)});
    ASSERT_EQ(rg->rowCount(), 1);
    EXPECT_EQ(rg->getItem(1, "c1_b").toDouble(), 5);
    // the enrolment of the under-age and over-age report follows the social category chosen
    // (SC: A's four boys of class I), the ages are of every pupil
    ASSERT_NO_FATAL_FAILURE(caste(2));
    auto sc = retrieve("dw_rep_enrundover_dst");
    const long long alpha = rowWhere(*sc, "DistName", "Alpha");
    ASSERT_GT(alpha, 0);
    EXPECT_EQ(sc->getItem(alpha, "enr_pr_b").toDouble(), 4);
    EXPECT_EQ(sc->getItem(alpha, "unage_pr_b").toDouble(), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrOlderLayouts, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
