// The enrolment layouts of the SC/ST shares by kind of management (scripts/layouts/scst_govtpvt.py),
// the retention rates (retention.py), the survival rates (survival.py) and the average enrolment per
// school (avg_in_school.py) on a small census, on every backend: the result columns, texts and
// totals lines each family carries, and figures counted by hand from the rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "analytical/enr_dispatch.h"
#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/layout/layout_cells.h"
#include "tests/support/session.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"
#include "views/views.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const char* kRoot = TAVO_GENERATED_LAYOUTS;
const char* kY = "2012-13";   // the report year
const char* kC5 = "2008-09";  // the cohort of the primary retention
const char* kC3 = "2010-11";  // the cohort of the upper primary retention

// District 2901 Alpha: block North (schools A, E, F), block South (school D); district 2902 Beta
// (school C). A is open in every year; E has no register row in the primary cohort's year; F
// closed after the upper primary cohort's year; D opened after both; C's cohort is empty.
const char* A = "29010100101";
const char* E = "29010100102";
const char* F = "29010100103";
const char* D = "29010200101";
const char* C = "29020100101";

class EnrFamilies : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
        for (const char* t : {"KARVO_R_AnaRepByMCR", "KARVO_R_ERepByMCR"})
            ASSERT_EQ(tran.executeImmediate(db::createTableSql(*catalogue::resultTable(t), tran.dialect())), 0)
                << tran.SQLErrText;
        exec(
            "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Lakeland'), "
            "('2902', 'Beta', 'Lakeland')");
        exec(
            "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901'), "
            "('290102', 'South', '2901'), ('290201', 'East', '2902')");
        struct Row {
            const char* sch;
            const char* year;
            int status;
        } registers[] = {{A, kY, 0}, {A, kC5, 0}, {A, kC3, 0}, {E, kY, 0},  {F, kC3, 0},
                         {F, kY, 1}, {D, kY, 0},  {C, kY, 0},  {C, kC5, 0}, {C, kC3, 0}};
        for (const auto& r : registers)
            for (const char* t : {"KARVO_Master", "KARVO_KeyVar"})
                exec(std::string("INSERT INTO ") + t +
                         " (SchCd, Ac_Year, BlkCd, DistCd, SchMgt, SchCat, RurUrb, SchStatus) VALUES (?, ?, ?, ?, 1, "
                         "1, 1, ?)",
                     {r.sch, r.year, std::string(r.sch, 6), std::string(r.sch, 4), r.status});
        // The cohorts in the older census form.
        enrolment(A, kC5, "C1_GB, C1_GG", {20, 10});
        enrolment(E, kC5, "C1_GB", {10});
        enrolment(C, kC5, "C1_GB", {0});
        enrolment(A, kC3, "C6_GB", {12});
        enrolment(F, kC3, "C6_GB", {8});
        enrolment(C, kC3, "C6_GB", {0});
        enrolment(C, kY, "C1_GB", {0});  // the older form of the report year, which report 9 is compiled from
        // The report year in the 2012 form: general pupils (caste 1), class V and VIII repeaters.
        enrolment09(A, "C1_B, C1_G, C5_B, C5_G, C8_B", {20, 10, 18, 9, 11});
        enrolment09(E, "C5_B", {6});
        enrolment09(D, "C5_B, C8_B", {50, 4});
        enrolment09(C, "C5_B", {5});
        exec(
            "INSERT INTO KARVO_Repeaters09 (SchCd, Ac_Year, ItemIdGroup, ItemId, C5_B, C8_B) VALUES (?, ?, 1, 1, 2, 1)",
            {A, kY});
        // E's repeaters of class I: 3 SC, 1 of them Muslim (out of the total), 7 by a reason
        const char* rep =
            "INSERT INTO KARVO_Repeaters09 (SchCd, Ac_Year, ItemIdGroup, ItemId, C1_B) VALUES (?, ?, ?, ?, ?)";
        exec(rep, {E, kY, 1, 2, 3});
        exec(rep, {E, kY, 2, 5, 1});
        exec(rep, {E, kY, 3, 1, 7});
        // Report 9 of the compiled counts: C1_B SC and C2_B ST of classes 1-5, C3_B SC and C4_B ST
        // of classes 6-8, by block and management; report 1 rows are other figures.
        const char* mcr =
            "INSERT INTO KARVO_R_ERepByMCR (DistCd, Ac_Year, MgtId, CatId, RurId, RepId, SeqId, C1_B, C2_B, "
            "C3_B, C4_B) VALUES (?, ?, ?, 1, 1, ?, 0, ?, ?, ?, ?)";
        exec(mcr, {"290101", kY, 1, 9, 30, 10, 12, 4});
        exec(mcr, {"290101", kY, 6, 9, 6, 0, 0, 0});
        exec(mcr, {"290102", kY, 4, 9, 24, 10, 0, 0});
        exec(mcr, {"290102", kY, 5, 9, 0, 0, 8, 0});
        exec(mcr, {"290101", kY, 1, 1, 999, 999, 999, 999});
        exec(mcr, {"290201", kY, 2, 9, 5, 0, 0, 0});
        // The school summary rows of the year, whatever the school's status: categories 1, 2, 6 and 9.
        const char* ana =
            "INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Enr_B, Enr_G) "
            "VALUES (?, ?, ?, 1, 1, ?, ?)";
        exec(ana, {A, kY, 1, 30, 11});
        exec(ana, {E, kY, 1, 10, 9});
        exec(ana, {D, kY, 2, 100, 100});
        exec(ana, {F, kY, 6, 4, 0});
        exec(ana, {C, kY, 9, 3, 2});
        ASSERT_EQ(tran.commit(), 0);
        for (const char* lib : {"host", "viewmaker"}) registry.addLayoutFolder(std::string(kRoot) + "/" + lib, lib);
        g.isyear = kY;
        ASSERT_EQ(views::f_create_views2012(ctx, 0), 0);
        ASSERT_EQ(views::f_create_views2012_pyear(ctx, 0), 0);
    }
    void enrolment(const char* sch, const char* year, const std::string& cols, const db::Values& v) {
        std::string marks;
        for (size_t i = 0; i < v.size(); ++i) marks += ", ?";
        db::Values binds = {sch, year};
        binds.insert(binds.end(), v.begin(), v.end());
        exec("INSERT INTO KARVO_Enrolment (SchCd, Ac_Year, " + cols + ") VALUES (?, ?" + marks + ")", binds);
    }
    void enrolment09(const char* sch, const std::string& cols, const db::Values& v) {
        std::string marks;
        for (size_t i = 0; i < v.size(); ++i) marks += ", ?";
        db::Values binds = {sch, kY};
        binds.insert(binds.end(), v.begin(), v.end());
        exec("INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, " + cols + ") VALUES (?, ?, 1, 1" +
                 marks + ")",
             binds);
    }
    // The layout retrieved with the arguments its dispatcher passes: Alpha's code, the cohort year
    // (of the stage the name says), the report year, no category, management or area (the group
    // member: management 1).
    std::unique_ptr<DataStore> retrieve(const std::string& name) {
        return test::retrieved(registry, tran, name, [&](const Argument& a) -> ArgValue {
            if (a.name == "TDistCd") return std::string("2901");
            if (a.name == "Prev_Year") return std::string(name.find("upr") != std::string::npos ? kC3 : kC5);
            if (a.type == ArgType::String) return std::string(kY);
            if (a.type == ArgType::NumberList) return std::vector<Value>{Value(1)};
            return Value();
        });
    }
    static long long rowOf(const DataStore& s, const std::string& column, const std::string& unit) {
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (s.getItem(r, column).toString() == unit) return r;
        return 0;
    }
    // Every text of a band (header, summary, footer ...), one a line.
    static std::string texts(const Layout& l, BandKind kind) { return test::texts(l, kind); }
};

TEST_P(EnrFamilies, TheLayoutsCarryTheirColumnsAndTexts) {
    struct Case {
        const char* layout;
        std::vector<const char*> columns;  // result columns it must have
        std::vector<const char*> header;   // texts of its header
        std::vector<const char*> summary;  // texts of its totals line and notes ("" none)
        const char* filter;
    } cases[] = {
        {"dw_rep_enrpercentscstgovtpvt_dst",
         {"Tot_SC_P1", "Tot_SC_P9", "Tot_SC_uP6", "Tot_ST_P4", "Tot_ST_uP5"},
         {"P e r c e n t a g e   o f   S C   &&   S T   E n r o l m e n t",
          "i n   S c h o o l s   M a n a g e d   b y\rG o v e r n m e n t   a n d   P r i v a t e   M a n a g e m e n "
          "t s",
          "State Level", "Districts", "SC Enrolment ", "ST Enrolment ", "Total (SC And ST)", "Primary Classes",
          "Upper Primary Classes", "Government", "Private"},
         {"All Districts"},
         ""},
        {"dw_rep_retentionrate_dst",
         {"StatName", "DistName", "SchMgt_Desc", "C1_TotEnrB_5YearBack", "C1_TotEnrG_5YearBack", "C1_TotEnr_5YearBack",
          "C5_TotEnrB_CurYear", "C5_TotEnr_CurYear", "RepeatersB_CurrentYear", "Repeaters_CurrentYear"},
         {"R e t e n t i o n    R a t e", "(State Level)", "( based on All Schools )",
          "State Name: ", "Year  :", "District Name", "Enrolment in Class 1", "Enrolment in Class 5",
          "Repeaters in Class 5", "Retention Rate", "Social Category/Caste : "},
         {"State Total", "Definition", "Formula for calculating Retention Rate",
          "( Enrolment in grade V in current year - Number of Repeaters in grade V in current year )",
          "Enrolment in grade 1 in ( current year - 4 )"},
         " c1_totenr_5yearback > 0"},
        {"dw_rep_retentionratecom_dst_g",
         {"TotSch", "C1_TotEnr_5YearBack"},
         {"( based on Common Schools )", "Common\rSchools"},
         {"State Total"},
         " c1_totenr_5yearback > 0"},
        {"dw_rep_retentionrateupr_blk",
         {"BlkName", "C1_TotEnr_5YearBack"},
         {"(District Level)", "( Upper Primary )", "District :", "Block", "Enrolment in Class 6",
          "Enrolment in Class 8", "Repeaters in Class 8"},
         {"District Total", "Enrolment in grade 6 in ( current year - 2 )"},
         " c1_totenr_5yearback > 0"},
        {"dw_rep_retentionratecomupr_blk",
         {"BlkName"},
         {"( based on Common Schools )"},
         {"All Block Total"},
         " c1_totenr_5yearback > 0"},
        {"dw_rep_surviverate_blk",
         {"Enr_1B", "Enr_1G", "Enr_1T", "Enr_8T", "SchMgt_Desc", "SchCat_Desc"},
         {"A p p a r e n t   S u r v i v a l   R a t e",
          "E n r o l m e n t   I n   C l a s s e s   I   t o   V I I I   A s   P e r c e n t a g e   o f   E n r o l m "
          "e n t   "
          "I n   G r a d e   I",
          "(District Level)", "District :", "[AREP-SURVIVERATE]", "KARVO 2010", "Blocks", "Primary Grades",
          "Upper Primary Grades", "Class I", "Class VIII", "Social Category/Caste : "},
         {"Formula for calculating Apparent Survival Rate for Class N", "for Class N = ",
          "Enrolment in class N in current year", "Enrolment in class 1 in current year", "* 100", "for Class 1 = "},
         ""},
        {"dw_rep_surviverate_dst_g", {"Enr_5G"}, {"(State Level)", "Districts"}, {}, ""},
        {"dw_rep_rptrbyclassandcaste_dst",
         {"statname", "DistCd", "DistName", "ItemIdGroup", "ItemId", "SchCat_Desc", "SchMgt_Desc", "C1_B", "C12_G"},
         {"R e p e a t e r s      b y      C l a s s    a n d     C a s t e", "State :", "Year  :", "Category :",
          "Management :", "Rural / Urban :", "Class I", "Class XII", "Boys", "Girls"},
         {},
         ""},
        {"dw_rep_enravginsch_dst",
         {"ETotC1", "ETotC9", "SchC1", "SchC9", "EnrTot", "EnrTotB", "EnrTotG", "SchTot"},
         {"A v e r a g e   E n r o l m e n t   i n   S c h o o l s", "Districts", "School Category", "Primary\rOnly",
          "Primary with\rUpper Primary", "Primary with\rUpper Primary\r&& Sec./H.Sec", "Upper Primary\rOnly",
          "Upper Primary\rwith Sec./H.Sec", "No Response", "All Schools", "Enrolment (Class 1 - 8)", "Boys", "Girls",
          "Total", "Total\rSchools"},
         {"All Districts"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout);
        ASSERT_NE(s->layout(), nullptr);
        const Layout& l = *s->layout();
        for (const char* col : c.columns) EXPECT_GE(l.columnIndex(col), 0) << col;
        const std::string head = texts(l, BandKind::Header);
        for (const char* t : c.header) EXPECT_NE(head.find(std::string(t) + "\n"), std::string::npos) << t;
        const std::string sum = texts(l, BandKind::Summary);
        for (const char* t : c.summary) EXPECT_NE(sum.find(std::string(t) + "\n"), std::string::npos) << t;
        EXPECT_EQ(l.filter.text(), c.filter);
        EXPECT_NE(l.findObject("t_tableno"), nullptr);
    }
    // The blocks of a district's primary retention are totalled under their district.
    auto blk = retrieve("dw_rep_retentionratecom_blk");
    ASSERT_EQ(blk->layout()->groups.size(), 1u);
    EXPECT_NE(texts(*blk->layout(), BandKind::GroupTrailer).find("All Block Total\n"), std::string::npos);
}

// Headings, captions and formulas as the pages print them: the texts a layout must have and those
// it must not, the columns its rows show them with, and the fractions of its formula notes.
TEST_P(EnrFamilies, PagesPrintTheirHeadingsCaptionsAndFormulas) {
    const struct {
        const char* layout;
        std::vector<const char*> columns;            // result columns it must have
        std::vector<const char*> header;             // texts of its header and group headers
        std::vector<const char*> absent;             // texts its header must not print
        std::vector<const char*> groupColumns = {};  // columns its group headers show
    } cases[] = {
        {"dw_rep_enravginsch_dst", {"SchTot"}, {"Districts"}, {"State Level"}},
        {"dw_rep_enravginsch_blk", {"SchTot"}, {"District :", "Blocks"}, {"District Level"}},
        {"dw_rep_enrbymedbycaste2012_dst",
         {"casteid"},
         {"Medium of Instruction", "Medium of instruction :"},
         {"( District Level )", "Caste"}},
        {"dw_rep_enrbymed2012_dst", {"medium"}, {}, {"( District Level )"}},
        {"dw_rep_enrbyschmgt_dst", {"slno", "attr_text"}, {"Sl. #", "District Name", "Sex"}, {}},
        {"dw_rep_enrbyschcat_blk", {"slno"}, {"Sl. #", "Block Name"}, {}},
        {"dw_rep_enrbyschtype_state", {"attr_text"}, {"All Districts  /  School Type"}, {"Sl. #"}},
        {"dw_rep_enrsummarybystage_sch",
         {"SchCd", "SchName", "BlkName", "PlaceName"},
         {"School :", "Block :", "Cluster :"},
         {},
         {"schcd", "schname"}},
        {"dw_rep_attendance_dst", {"C1_B", "C8_G", "C9_B", "C12_G"}, {"Class VIII"}, {"Class IX"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        DataStore s(&registry);
        ASSERT_TRUE(s.setDataObject(c.layout)) << s.lastError();
        const Layout& l = *s.layout();
        for (const char* col : c.columns) EXPECT_GE(l.columnIndex(col), 0) << col;
        const std::string head = texts(l, BandKind::Header) + texts(l, BandKind::GroupHeader);
        for (const char* t : c.header) EXPECT_NE(head.find(std::string(t) + "\n"), std::string::npos) << t;
        for (const char* t : c.absent)
            EXPECT_EQ(texts(l, BandKind::Header).find(std::string(t) + "\n"), std::string::npos) << t;
        std::vector<std::string> shown;
        for (const auto& b : l.bands)
            if (b.kind == BandKind::GroupHeader)
                for (const auto& o : b.objects)
                    if (o.kind == ObjectKind::Column) shown.push_back(o.column);
        for (const char* col : c.groupColumns)
            EXPECT_NE(std::find(shown.begin(), shown.end(), col), shown.end()) << col;
    }
    // Each formula's fraction: its numerator's text over its denominator.
    const struct {
        const char* layout;
        const char* numerator;
        const char* denominator;
    } fractions[] = {
        {"dw_rep_retentionrate_dst",
         "( Enrolment in grade V in current year - Number of Repeaters in grade V in current year )",
         "Enrolment in grade 1 in ( current year - 4 )"},
        {"dw_rpt_reprate2010upr_com_blk", "Number of Repeaters in class N in current year",
         "Enrolment in class N in previous year"},
        {"dw_rpt_transitionrate_dst",
         "( Enrolment in class VI in current year - Number of Repeaters in class VI in current year )",
         "Enrolment in class V in previous year"},
        {"dw_rep_completionrate_dst",
         "( Enrolment in grade V in current year - Number of Repeaters in grade V in current year )", nullptr},
    };
    for (const auto& f : fractions) {
        SCOPED_TRACE(f.layout);
        DataStore s(&registry);
        ASSERT_TRUE(s.setDataObject(f.layout)) << s.lastError();
        const Object* num = nullptr;
        for (const auto& b : s.layout()->bands)
            for (const auto& o : b.objects)
                if (o.text == f.numerator) num = &o;
        ASSERT_NE(num, nullptr);
        if (f.denominator) {
            EXPECT_EQ(num->denominator, f.denominator);
        } else {
            EXPECT_FALSE(num->denominator.empty());
        }
    }
}

TEST_P(EnrFamilies, FiguresFollowTheCensus) {
    struct Case {
        const char* layout;
        const char* unit;  // the row's district or block; "" the totals line
        const char* column;
        const char* text;
    } cases[] = {
        // Alpha's SC of classes 1-5: 30 + 6 of 60 in managements 1 and 6 (report 1's rows count nowhere)
        {"dw_rep_enrpercentscstgovtpvt_dst", "Alpha", "p_gov_p_sc", "60.00"},
        {"dw_rep_enrpercentscstgovtpvt_dst", "Alpha", "p_pvt_p_sc", "40.00"},
        {"dw_rep_enrpercentscstgovtpvt_dst", "Alpha", "p_gov_up_sc", "60.00"},   // 12 of 20
        {"dw_rep_enrpercentscstgovtpvt_dst", "Alpha", "p_gov_p_st", "50.00"},    // 10 of 20
        {"dw_rep_enrpercentscstgovtpvt_dst", "Alpha", "p_pvt_up_st", "0.00"},    // 4 of 4 in government
        {"dw_rep_enrpercentscstgovtpvt_dst", "Alpha", "p_gov_p_scst", "57.50"},  // 46 of 80
        {"dw_rep_enrpercentscstgovtpvt_dst", "Beta", "p_gov_p_sc", "100.00"},
        {"dw_rep_enrpercentscstgovtpvt_dst", "Beta", "p_gov_p_st", "0.00"},  // no ST pupils
        {"dw_rep_enrpercentscstgovtpvt_dst", "", "p_gov_p_sc", "63.08"},     // 41 of 65: the ratio of the sums
        {"dw_rep_enrpercentscstgovtpvt_blk", "South", "p_pvt_p_sc", "100.00"},
        // Primary retention: A and E (D has no cohort row, C's cohort is 0 and is not shown)
        {"dw_rep_retentionrate_dst", "Alpha", "c1_totenr_5yearback", "40"},
        {"dw_rep_retentionrate_dst", "Alpha", "c5_totenrb_curyear", "24"},
        {"dw_rep_retentionrate_dst", "Alpha", "rateb", "73.33"},  // (24 - 2) / 30
        {"dw_rep_retentionrate_dst", "Alpha", "rateg", "90.00"},
        {"dw_rep_retentionrate_dst", "Alpha", "ratet", "77.50"},  // (33 - 2) / 40
        {"dw_rep_retentionrate_dst", "", "ratet", "77.50"},
        // common schools: A alone (E has no register row of the cohort's year)
        {"dw_rep_retentionratecom_dst", "Alpha", "totsch", "1"},
        {"dw_rep_retentionratecom_dst", "Alpha", "rateb", "80.00"},
        {"dw_rep_retentionratecom_dst", "Alpha", "ratet", "83.33"},
        {"dw_rep_retentionratecom_dst_g", "Alpha", "ratet", "83.33"},
        // Upper primary: the cohort of A and the since closed F, class VIII of A and the new D
        {"dw_rep_retentionrateupr_dst", "Alpha", "c1_totenrb_5yearback", "20"},
        {"dw_rep_retentionrateupr_dst", "Alpha", "c5_totenrb_curyear", "15"},
        {"dw_rep_retentionrateupr_dst", "Alpha", "rateb", "70.00"},     // (15 - 1) / 20
        {"dw_rep_retentionratecomupr_dst", "Alpha", "rateb", "83.33"},  // A alone: (11 - 1) / 12
        // by block: North's class VIII is A's alone; South (D) has no cohort and adds nothing to the total
        {"dw_rep_retentionrateupr_blk", "North", "rateb", "50.00"},  // (11 - 1) / 20
        {"dw_rep_retentionrateupr_blk", "", "rateb", "50.00"},
        // Average enrolment: Alpha's category 1 is A's 41 and E's 19 pupils, category 6 only in all schools
        {"dw_rep_enravginsch_dst", "Alpha", "avg_c1", "30"},
        {"dw_rep_enravginsch_dst", "Alpha", "avg_c2", "200"},
        {"dw_rep_enravginsch_dst", "Alpha", "avg_c9", "0"},    // no school of the category
        {"dw_rep_enravginsch_dst", "Alpha", "avg_all", "66"},  // 264 of 4 schools
        {"dw_rep_enravginsch_dst", "Alpha", "c_enr_b", "144"},
        {"dw_rep_enravginsch_dst", "Alpha", "c_sch", "4"},
        {"dw_rep_enravginsch_dst", "Beta", "avg_c9", "5"},
        {"dw_rep_enravginsch_dst", "", "avg_all", "54"},  // 269 of 5: the average of the sums
        {"dw_rep_enravginsch_dst", "", "c_enr_t", "269"},
        {"dw_rep_enravginsch_blk_g", "South", "avg_c2", "200"},
        // Survival: Alpha's class V of A, E and D per 100 of A's class I, the same year and sex
        {"dw_rep_surviverate_dst", "Alpha", "c1b", "100.00"},
        {"dw_rep_surviverate_dst", "Alpha", "c5b", "370.00"},
        {"dw_rep_surviverate_dst", "Alpha", "c5g", "90.00"},
        {"dw_rep_surviverate_dst", "Alpha", "c5t", "276.67"},  // (74 + 9) / 30
        {"dw_rep_surviverate_dst", "Alpha", "c8b", "75.00"},
        {"dw_rep_surviverate_dst", "Alpha", "c8g", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.unit + " " + c.column);
        auto s = retrieve(c.layout);
        ASSERT_NE(s->layout(), nullptr);
        const std::string unitColumn = std::string(c.layout).find("_blk") != std::string::npos ? "blkname" : "distname";
        const long long row = *c.unit ? rowOf(*s, unitColumn, c.unit) : 0;
        if (*c.unit)
            ASSERT_GT(row, 0) << "no row " << c.unit;
        else
            ASSERT_GT(s->rowCount(), 0);
        EXPECT_EQ(test::cell(*s, row, 0, c.column), c.text);
    }
}

TEST_P(EnrFamilies, PlacesWithoutACohortAreLeftOut) {
    // Beta's cohort is 0: not shown, and the state's total is Alpha's alone.
    for (const char* name : {"dw_rep_retentionrate_dst", "dw_rep_retentionrateupr_dst"}) {
        SCOPED_TRACE(name);
        auto s = retrieve(name);
        ASSERT_EQ(s->rowCount(), 1);
        EXPECT_EQ(s->getItem(1, "distname").toString(), "Alpha");
    }
    // South's only school D opened after the cohort's year: no primary row, and no upper primary
    // row either (its class VIII has no cohort).
    EXPECT_EQ(retrieve("dw_rep_retentionrate_blk")->rowCount(), 1);
    EXPECT_EQ(retrieve("dw_rep_retentionrateupr_blk")->rowCount(), 1);
    // A year whose cohort the census does not hold gives no rows at all.
    auto none = std::make_unique<DataStore>(&registry);
    ASSERT_TRUE(none->setDataObject("dw_rep_retentionrate_dst"));
    none->setTransObject(&tran);
    EXPECT_EQ(none->retrieve({"2007-08", "2011-12", Value(), Value()}), 0);
}

TEST_P(EnrFamilies, UpperPrimaryCohortInThe2012FormIsReadFromItsView) {
    // 2014-15's cohort is class VI of 2012-13, which the census holds in the 2012 form only: A's
    // 10 boys, 9 of them in class VIII two years on.
    const char* later = "2014-15";
    exec(
        "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, BlkCd, DistCd, SchMgt, SchCat, RurUrb, SchStatus) VALUES (?, ?, "
        "'290101', '2901', 1, 1, 1, 0)",
        {A, later});
    exec("UPDATE KARVO_Enrolment09 SET C6_B = 10 WHERE SchCd = ? AND Ac_Year = ?", {A, kY});
    exec("INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C8_B) VALUES (?, ?, 1, 1, 9)",
         {A, later});
    ASSERT_EQ(tran.commit(), 0);
    for (const char* name : {"dw_rep_retentionrateupr_dst", "dw_rep_retentionratecomupr_dst"}) {
        SCOPED_TRACE(name);
        auto s = std::make_unique<DataStore>(&registry);
        ASSERT_TRUE(s->setDataObject(name));
        s->setTransObject(&tran);
        ASSERT_EQ(s->retrieve({kY, later, Value(), Value()}), 1) << s->lastError();
        EXPECT_EQ(s->getItem(1, "c1_totenrb_5yearback").toString(), "10");
        EXPECT_EQ(s->objectText(*s->layout()->findObject("rateb"), 1), "90.00");
    }
}

TEST_P(EnrFamilies, ScStSharesOfAYearWithoutTheOlderFormGiveNoRows) {
    // Report 9 of a year the census holds in the 2012 form only: its zeros are no shares.
    exec("DELETE FROM KARVO_Enrolment WHERE Ac_Year = ?", {kY});
    ASSERT_EQ(tran.commit(), 0);
    for (const char* name : {"dw_rep_enrpercentscstgovtpvt_dst", "dw_rep_enrpercentscstgovtpvt_blk"}) {
        SCOPED_TRACE(name);
        auto s = retrieve(name);
        EXPECT_EQ(s->rowCount(), 0);
        EXPECT_EQ(analytical::enr::yearNotHeld(tran, s->layout()->sql, kY, 0, false),
                  "The table KARVO_Enrolment, which this report reads, holds no rows for 2012-13.");
    }
}

TEST_P(EnrFamilies, RepeatersByCasteCloseEachItemGroupWithItsTotal) {
    auto s = retrieve("dw_rep_rptrbyclassandcaste_dst");
    const Layout& l = *s->layout();
    // Alpha: the general (A) and SC (E) rows of group 1, the Muslim row of group 2; no reasons
    ASSERT_EQ(s->rowCount(), 3);
    EXPECT_EQ(s->getItem(1, "itemidgroup").toDouble(), 1);
    EXPECT_EQ(s->getItem(3, "itemidgroup").toDouble(), 2);
    EXPECT_EQ(s->getItem(2, "c1_b").toDouble(), 3);
    ASSERT_EQ(l.groups.size(), 2u);  // the district, then the item group
    const Band* total = l.band(BandKind::GroupTrailer, 2);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->objects.front().text, "Total");
    const auto c1b = std::find(l.grid.begin(), l.grid.end(), "c1_b") - l.grid.begin();
    const auto cell =
        std::find_if(total->objects.begin(), total->objects.end(), [&](const Object& o) { return o.gridFirst == c1b; });
    ASSERT_NE(cell, total->objects.end());
    EXPECT_EQ(s->objectText(*cell, 1), "3");                // group 1: 0 + 3
    EXPECT_EQ(s->objectText(*cell, 3), "1");                // group 2: the Muslim pupil alone
    EXPECT_EQ(l.band(BandKind::GroupTrailer, 1), nullptr);  // the groups are not added together
}

TEST_P(EnrFamilies, SurvivalRatesShowOnlyWhereTheyHaveAMeaning) {
    auto s = retrieve("dw_rep_surviverate_dst");
    const long long alpha = rowOf(*s, "distname", "Alpha"), beta = rowOf(*s, "distname", "Beta");
    ASSERT_GT(alpha, 0);
    ASSERT_GT(beta, 0);
    const Layout& l = *s->layout();
    const auto shown = [&](long long row, const char* cell) { return s->objectVisible(*l.findObject(cell), row); };
    // Alpha has boys in class I: its rates of classes I to VII show; class VIII where it is 1 or more
    EXPECT_TRUE(shown(alpha, "c1b"));
    EXPECT_TRUE(shown(alpha, "c7g"));
    EXPECT_TRUE(shown(alpha, "c8b"));
    EXPECT_FALSE(shown(alpha, "c8g"));  // no girls in class VIII: 0.00
    // Beta has no boys in class I: none of its rates of classes I to VII, nor of class VIII
    EXPECT_FALSE(shown(beta, "c1b"));
    EXPECT_FALSE(shown(beta, "c5t"));
    EXPECT_FALSE(shown(beta, "c8t"));
    // The state's one line: class V of every school (79 boys) per 100 of class I (20)
    auto state = retrieve("dw_rep_surviverate_state");
    ASSERT_EQ(state->rowCount(), 1);
    EXPECT_EQ(test::cell(*state, 1, 0, "c5b"), "395.00");
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrFamilies, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
