// The enrolment layouts of codes 21 to 26 that print a grid per place, on a small census of the
// older forms, on every backend: the pupils with disabilities before 2012-13 (scripts/layouts/
// enr_disability.py), by class (enr_by_class.py), by caste and class (enr_caste_class.py), by age
// and class before 2012-13 (enr_age_class.py) and the results of grades X and XII
// (enr_exam_higher.py). Per family the result columns, texts and totals each carries, its places
// and their order, and figures counted by hand from the rows.
#include <gtest/gtest.h>

#include "census/tables.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/layout/layout_cells.h"
#include "tests/support/session.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const char* kRoot = TAVO_GENERATED_LAYOUTS;
const char* kY = "2011-12";

// District 2901 Kappa: block North (school A in cluster Cone; X, closed), block South (B, no
// cluster); district 2902 Alpha: block East (C); district 2903 Zeta has no school. By name the
// districts are Alpha, Kappa, Zeta; by code Kappa comes first.
const char* A = "29010100101";
const char* X = "29010100102";
const char* B = "29010200101";
const char* C = "29020100101";

class EnrGrids : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
        exec("INSERT INTO KARVO_StatList (StatCd, StatName) VALUES ('29', 'Lakeland')");
        exec(
            "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Kappa', 'Lakeland'), "
            "('2902', 'Alpha', 'Lakeland'), ('2903', 'Zeta', 'Lakeland')");
        exec(
            "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901'), "
            "('290102', 'South', '2901'), ('290201', 'East', '2902')");
        exec(
            "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2901010001', 'Cone', '290101', "
            "'2901'), ('2901010002', 'Ctwo', '290101', '2901')");
        struct Row {
            const char* sch;
            const char* cluster;  // nullptr: none
            int mgt, status;
        } schools[] = {{A, "2901010001", 1, 0}, {X, "2901010001", 1, 1}, {B, nullptr, 4, 0}, {C, nullptr, 1, 0}};
        for (const auto& s : schools)
            exec(
                "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, BlkCd, CluCd, SchMgt, SchCat, RurUrb, SchStatus) "
                "VALUES (?, ?, ?, ?, ?, ?, 1, 1, ?)",
                {s.sch, kY, std::string(s.sch, 4), std::string(s.sch, 6),
                 s.cluster ? db::Value(s.cluster) : db::Value(), s.mgt, s.status});
        // Class totals (code 22, and the enrolment of code 21).
        put("KARVO_TotEnrolment", A, "C1_TotB, C1_TotG, C9_TotB", {10, 8, 3});
        put("KARVO_TotEnrolment", B, "C1_TotB, C6_TotG, C8_TotG", {5, 4, 2});
        put("KARVO_TotEnrolment", X, "C1_TotB", {100});
        put("KARVO_TotEnrolment", C, "C1_TotB, C12_TotG", {7, 4});
        // By caste and class (code 23): B has no row of the second table.
        put("KARVO_Enrolment", A, "C1_GB, C1_CB, C1_TB, C1_OB, C1_GG", {4, 3, 2, 1, 5});
        put("KARVO_Enrolment912", A, "C9GB, C1MB, CPPGB", {2, 6, 9});
        put("KARVO_Enrolment", B, "C2_CG", {3});
        put("KARVO_Enrolment", X, "C1_GB", {50});
        put("KARVO_Enrolment", C, "C1_GB", {1});
        // Disabilities (code 21): C has no row, so Alpha has none to show.
        put("KARVO_Disability", A, "C1_BLINDB, C1_BLINDG, C3_DEAFB, C1_DUMBB", {2, 1, 1, 1});
        put("KARVO_Disability912", A, "C1MULTIB", {1});
        put("KARVO_Disability", B, "C6_ORTHOG", {2});
        put("KARVO_Disability", X, "C1_BLINDB", {40});
        // Ages (code 24): age 15 and over 16 of class III, 11 of class II, 12 of class VIII.
        put("KARVO_EnrolAge", A, "C1_L5B, C1_6B, C1_6G, C3_15B, C3_M16G, C2_11B, C8_12B", {1, 3, 2, 1, 1, 2, 4});
        put("KARVO_EnrolAge", B, "C5_10G", {2});
        put("KARVO_EnrolAge", X, "C1_6B", {50});
        put("KARVO_EnrolAge", C, "C1_7B", {5});
        // Grades X and XII (code 26): B has no row.
        put("KARVO_ExamResult912", A,
            "ENROL10B, APPEAR10B, TPASSED10B, PASSM6010B, ENROL10G, APPEAR10G, TPASSED10G, PASSM6010G",
            {10, 10, 8, 2, 5, 4, 4, 3});
        put("KARVO_ExamResult912", C, "APPEAR12G, TPASSED12G", {5, 0});
        ASSERT_EQ(tran.commit(), 0);
        for (const char* lib : {"host", "viewmaker"}) registry.addLayoutFolder(std::string(kRoot) + "/" + lib, lib);
    }
    void put(const char* table, const char* sch, const std::string& cols, const db::Values& v) {
        std::string marks;
        for (size_t i = 0; i < v.size(); ++i) marks += ", ?";
        db::Values binds = {sch, kY};
        binds.insert(binds.end(), v.begin(), v.end());
        exec(std::string("INSERT INTO ") + table + " (SchCd, Ac_Year, " + cols + ") VALUES (?, ?" + marks + ")", binds);
    }
    // The layout retrieved with the arguments its dispatcher passes: Kappa's code, North's code,
    // the year, no category, management or area (a management group: management 4).
    std::unique_ptr<DataStore> retrieve(const std::string& name) {
        return test::retrieved(registry, tran, name, [](const Argument& a) -> ArgValue {
            if (a.name == "TDistCd") return std::string("2901");
            if (a.name == "TBlkCd") return std::string("290101");
            if (a.type == ArgType::String) return std::string(kY);
            if (a.type == ArgType::NumberList) return std::vector<Value>{Value(4)};
            return Value();
        });
    }
    static std::string units(const DataStore& s, const std::string& column) {
        std::string out;
        for (long long r = 1; r <= s.rowCount(); ++r) out += (r > 1 ? "," : "") + s.getItem(r, column).toString();
        return out;
    }
};

TEST_P(EnrGrids, TheLayoutsCarryTheirColumnsAndTexts) {
    struct Case {
        const char* layout;
        std::vector<const char*> columns;  // result and computed columns it must have
        std::vector<const char*> texts;    // texts of its header, detail, summary or group header
    } cases[] = {
        {"dw_rep_enrbydisb_dst",
         {"StatName", "DistCd", "DistName", "SchCat_Desc", "SchMgt_Desc", "cc1totb", "cc8totg", "c1blindb", "c8othg",
          "cc1dumbb", "cc8multig", "c1b", "c8g", "c15blindb", "c17multig", "c15gb", "c17gg", "c15tb", "c17tg"},
         {"S t u d e n t s   w i t h    D i s a b i l i t i e s", "( D i s t r i c t    L e v e l )", "State  : ",
          "Category :", "Management :", "Year:", "Rural/Urban :", "E n r o l m e n t", "C l a s s e s", "VIII",
          "Total", "I - V ", "VI - VIII  ", "Boys", "Girls", "In Seeing", "In Hearing", "In Moving",
          "Mentally retarded", "Others", "In Speech", "Multiple Type", "Total students \rwith disabilties",
          "Total enrolment", "Percentage of disabled students to total students with disabilities", "% In Seeing",
          "% Multiple Type", "Percentage of disabled students to total enrolment", "% Over all", "District :"}},
        {"dw_rep_enrbydisb_state",
         {"StatName", "cc1totb"},
         {"( S t a t e    L e v e l )", "Percentage of disability to total students with disabilities"}},
        {"dw_rep_enrbyclass_dst",
         {"District_Code", "Statname", "District_Name", "SchCat_Desc", "SchMgt_Desc", "Class1_Boys", "Class8_Girls",
          "C9_Boys", "C12_Girls", "c1_tot", "c12_tot", "totb_1to8", "totg_1to8", "tot_1to8", "totb_9to12",
          "totg_9to12", "tot_9to12"},
         {"E n r o l m e n t      b y      C l a s s", "State :", "Category :", "Management :", "Year  :",
          "Rural / Urban :", "Sl. #", "District Name", "Sex", "Class I", "Class VIII", "Total (1 - 8)", "Class IX",
          "Class XII", "(9 - 12)", "B", "G", "All", "State Total"}},
        {"dw_rep_enrbyclass_state", {"Statname", "Class1_Boys"}, {"State Level", "Boys", "Girls", "All"}},
        {"dw_rep_enrbycasteandclass_dst",
         {"StatName", "DistName", "SchCat_Desc", "SchMgt_Desc", "C1GB", "C8OG", "C9GB", "C12OG", "C1MB", "C12MG",
          "CPPGB", "CPPMG", "C1To8GB_Tot", "C1To8MB_Tot", "C1To8MG_Tot", "C9To12GB_Tot", "C9To12MG_Tot", "c1b",
          "c12g", "cppb", "c1to8b_tot", "c1to8g_tot", "c9to12b_tot", "c9to12g_tot"},
         {"E n r o l m e n t      b y      C l a s s     &&     C a s t e", "State Level", "State :", "Year  :",
          "Class", "General", "SC", "ST", "OBC", "Minority", "Total Enrolment by Caste", "Total (Boys + Girls)",
          "Pre-Pri.", "I", "XII", "1 - 8", "9-12", "District :",
          "Total Enrol. by Caste* : Total enrolment by caste is the total of General, SC, ST and OBC",
          "Enrolment of Pre-Primary classes are not added in Total Enrolment."}},
        {"dw_rep_enrbyage1to8_dst",
         {"StatName", "DistName", "c1bl5", "c1b5", "c1b12", "c2b13", "c3bm14", "c3b16", "c3bm16", "c8g12", "bl5",
          "b5", "bm14", "bm16", "totb", "totg", "totl5", "totm16", "c_c1b", "c_c8g", "c1_b", "c6_g", "tot610_b",
          "a1_b", "a8_g", "t_b", "t_g"},
         {"D i s t r i b u t i o n   o f   e n r o l m e n t   b y     a g e   a n d   c l a s s  ", "State Level",
          "State  :", "Year:", "Rural/Urban :", "Age in\rcompleted\ryears", "Enrolment by Age", "Class I",
          "Class VIII", "Total", "< 5", "5", "16", "> 16", "Total (6 - 10)", "Total (11-14)", "District :"}},
        {"dw_rep_enrbyage1to8_allblk",
         {"DistName", "BlkName", "c1bl5"},
         {"E n r o l m e n t   b y     a g e   a n d   c l a s s  ", "District :", "Block :"}},
        {"dw_rep_examresult912_dst",
         {"DistCd", "DistName", "StatName", "SchCat_Desc", "SchMgt_Desc", "cenr10b", "cenr10g", "totenr10", "capr10b",
          "totapr10", "cpass10b", "totpass10", "cpm6010b", "totpm6010", "cenr12b", "totpm6012", "pct_pass10b",
          "pct_pass10", "pct_pm6012g", "pct_pm6012"},
         {"E x a m i n a t i o n   r e s u l t  ", "State Level", "State  :", "Management  :", "Category  :",
          "Year  :", "Rural / Urban  :", "Item", "Grade  X", "Grade  XII", "Boys", "Girls", "Total",
          "Enrolment at the end of the previous academic session", "Number appeared", "Number Passed",
          "Passed with more than 60%", "% Passed ", "%Passed with more  than 60%", "District"}},
        {"dw_rep_examresult912_state",
         {"DistCd", "StatName", "cenr10b", "pct_pass12g"},
         {"( S t a t e   l e v e l  )", "Enrolment at the end of the\rprevious academic session",
          "%Passed with more\r than 60%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout);
        ASSERT_NE(s->layout(), nullptr);
        const Layout& l = *s->layout();
        for (const char* col : c.columns) EXPECT_TRUE(l.columnIndex(col) >= 0 || l.findComputed(col)) << col;
        // Each listed text is a whole text of the layout, not the end of a longer one.
        std::string all = "\n";
        for (BandKind k : {BandKind::Header, BandKind::Detail, BandKind::Summary, BandKind::GroupHeader})
            all += test::texts(l, k);
        for (const char* t : c.texts) EXPECT_NE(all.find("\n" + std::string(t) + "\n"), std::string::npos) << t;
        EXPECT_NE(l.findObject("t_tableno"), nullptr);
    }
    // The state's grid of grade X and XII results has no totals of both sexes, the state's grid
    // of ages the ages 6 to 10, the blocks' none; code 26 lists no grade V or VII.
    EXPECT_LT(retrieve("dw_rep_examresult912_state")->layout()->columnIndex("totenr10"), 0);
    EXPECT_LT(retrieve("dw_rep_examresult912_dst")->layout()->columnIndex("cenr5b"), 0);
    EXPECT_NE(retrieve("dw_rep_enrbyage1to8_state")->layout()->findComputed("tot610_b"), nullptr);
    EXPECT_EQ(retrieve("dw_rep_enrbyage1to8_allblk")->layout()->findComputed("tot610_b"), nullptr);
    EXPECT_EQ(retrieve("dw_rep_enrbyage1to8_blk")->layout()->findComputed("a1_b"), nullptr);
}

TEST_P(EnrGrids, PlacesAndTheirOrder) {
    struct Case {
        const char* layout;
        const char* column;
        const char* units;  // the rows' places, in the order printed
    } cases[] = {
        // every district listed, by name, Zeta without a school
        {"dw_rep_enrbyclass_dst", "district_name", "Alpha,Kappa,Zeta"},
        {"dw_rep_enrbyclass_dst_g", "district_name", "Alpha,Kappa,Zeta"},
        {"dw_rep_enrbycasteandclass_dst", "distname", "Alpha,Kappa,Zeta"},
        {"dw_rep_enrbycasteandclass_dst_g", "distname", "Alpha,Kappa,Zeta"},
        {"dw_rep_enrbyclass_state", "statname", "Lakeland"},
        // every block of the district, every cluster of the block (Ctwo has no school)
        {"dw_rep_enrbyclass_blk", "blkname", "North,South"},
        {"dw_rep_enrbyclass_cls", "cluname", "Cone,Ctwo"},
        {"dw_rep_enrbycasteandclass_cls_g", "cluname", "Cone,Ctwo"},
        // the places whose schools have the rows read: no disability row in Alpha
        {"dw_rep_enrbydisb_dst", "distname", "Kappa"},
        {"dw_rep_enrbydisb_blk", "blkname", "North,South"},
        {"dw_rep_enrbydisb_state_g", "statname", "Lakeland"},
        {"dw_rep_enrbyage1to8_dst", "distname", "Alpha,Kappa"},
        {"dw_rep_enrbyage1to8_allblk", "blkname", "East,North,South"},
        {"dw_rep_enrbyage1to8_allblk_g", "blkname", "South"},
        {"dw_rep_enrbyage1to8_cls", "cluname", "Cone"},
        {"dw_rep_examresult912_dst", "distname", "Alpha,Kappa"},
        {"dw_rep_examresult912_blk", "blkname", "North,South"},
        {"dw_rep_examresult912_state", "statname", "Lakeland"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout);
        ASSERT_NE(s->layout(), nullptr);
        EXPECT_EQ(units(*s, c.column), c.units);
    }
}

TEST_P(EnrGrids, FiguresFollowTheCensus) {
    struct Case {
        const char* layout;
        const char* column;  // the column naming the row's place
        const char* unit;    // "" the summary line
        int line;            // the detail line of the place
        const char* cell;
        const char* text;
    } cases[] = {
        // Code 22: Kappa's open schools A and B (X is closed); the state's total sums the "All" lines
        {"dw_rep_enrbyclass_dst", "district_name", "Kappa", 0, "c1", "15"},
        {"dw_rep_enrbyclass_dst", "district_name", "Kappa", 1, "c1", "8"},
        {"dw_rep_enrbyclass_dst", "district_name", "Kappa", 2, "c1", "23"},
        {"dw_rep_enrbyclass_dst", "district_name", "Kappa", 1, "t1to8", "14"},  // 8 + 4 + 2
        {"dw_rep_enrbyclass_dst", "district_name", "Kappa", 2, "t1to8", "29"},
        {"dw_rep_enrbyclass_dst", "district_name", "Kappa", 0, "c9", "3"},
        {"dw_rep_enrbyclass_dst", "district_name", "Alpha", 2, "t9to12", "4"},
        {"dw_rep_enrbyclass_dst", "district_name", "Zeta", 2, "t1to8", "0"},
        {"dw_rep_enrbyclass_dst", "district_name", "", 2, "c1", "30"},
        {"dw_rep_enrbyclass_dst", "district_name", "", 2, "t1to8", "36"},
        {"dw_rep_enrbyclass_dst", "district_name", "", 2, "t9to12", "7"},
        {"dw_rep_enrbyclass_dst_g", "district_name", "Kappa", 0, "c1", "5"},  // B alone: management 4
        {"dw_rep_enrbyclass_dst_g", "district_name", "Alpha", 2, "t1to8", "0"},
        {"dw_rep_enrbyclass_state", "statname", "Lakeland", 0, "c1", "22"},
        {"dw_rep_enrbyclass_cls", "cluname", "Cone", 0, "c1", "10"},
        {"dw_rep_enrbyclass_cls", "cluname", "Ctwo", 2, "c1", "0"},
        // Code 23: the four castes add up, the minority and pre-primary stay out of the totals
        {"dw_rep_enrbycasteandclass_dst", "distname", "Kappa", 1, "gb", "4"},
        {"dw_rep_enrbycasteandclass_dst", "distname", "Kappa", 1, "totb", "10"},
        {"dw_rep_enrbycasteandclass_dst", "distname", "Kappa", 1, "mb", "6"},
        {"dw_rep_enrbycasteandclass_dst", "distname", "Kappa", 1, "tot", "15"},
        {"dw_rep_enrbycasteandclass_dst", "distname", "Kappa", 0, "gb", "9"},  // pre-primary
        {"dw_rep_enrbycasteandclass_dst", "distname", "Kappa", 2, "cg", "3"},  // B without its 912 row
        {"dw_rep_enrbycasteandclass_dst", "distname", "Kappa", 13, "gb", "4"},   // 1 - 8
        {"dw_rep_enrbycasteandclass_dst", "distname", "Kappa", 13, "mb", "6"},
        {"dw_rep_enrbycasteandclass_dst", "distname", "Kappa", 13, "totg", "8"},
        {"dw_rep_enrbycasteandclass_dst", "distname", "Kappa", 13, "tot", "18"},
        {"dw_rep_enrbycasteandclass_dst", "distname", "Kappa", 14, "tot", "2"},  // 9-12
        {"dw_rep_enrbycasteandclass_dst", "distname", "Zeta", 13, "tot", "0"},
        // Code 21: Kappa's class I holds 4 boys (2 blind, 1 speech, 1 multiple) and a girl among 23 pupils
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 0, "c_1b", "2"},
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 6, "c_1b", "1"},
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 7, "c_1b", "4"},
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 8, "c_1b", "15"},
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 7, "c_15b", "5"},  // and the deaf boy of class III
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 7, "c_17g", "2"},
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 8, "c_17g", "6"},
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 10, "c_1b", "60.00"},  // 3 blind of 5
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 10, "c_2b", "0.00"},   // none to share among
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 12, "c_17b", "100.00"},
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 18, "c_1b", "13.04"},  // 3 blind of 23 pupils
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 25, "c_1b", "21.74"},  // 5 of 23
        {"dw_rep_enrbydisb_dst", "distname", "Kappa", 25, "c_17b", "33.33"},  // 2 of 6
        {"dw_rep_enrbydisb_blk", "blkname", "South", 2, "c_6g", "2"},
        // Code 24: Kappa's ages (X is closed); 15 and over 16 in no age group's total
        {"dw_rep_enrbyage1to8_dst", "distname", "Kappa", 0, "e1b", "1"},
        {"dw_rep_enrbyage1to8_dst", "distname", "Kappa", 0, "e2b", ""},
        {"dw_rep_enrbyage1to8_dst", "distname", "Kappa", 2, "et_t", "5"},
        {"dw_rep_enrbyage1to8_dst", "distname", "Kappa", 11, "e3b", "1"},    // age 15
        {"dw_rep_enrbyage1to8_dst", "distname", "Kappa", 13, "et_g", "1"},   // over 16
        {"dw_rep_enrbyage1to8_dst", "distname", "Kappa", 14, "e1b", "4"},    // class I
        {"dw_rep_enrbyage1to8_dst", "distname", "Kappa", 14, "et_t", "16"},
        {"dw_rep_enrbyage1to8_dst", "distname", "Kappa", 15, "et_b", "3"},   // 6 - 10
        {"dw_rep_enrbyage1to8_dst", "distname", "Kappa", 15, "et_t", "7"},
        {"dw_rep_enrbyage1to8_dst", "distname", "Kappa", 16, "e8b", "4"},    // 11-14
        {"dw_rep_enrbyage1to8_dst", "distname", "Kappa", 16, "et_t", "6"},
        {"dw_rep_enrbyage1to8_allblk", "blkname", "East", 3, "e1b", "5"},
        // Code 26: pass shares per sex and of both, a share of no pupils empty
        {"dw_rep_examresult912_dst", "distname", "Kappa", 2, "g10t", "12"},
        {"dw_rep_examresult912_dst", "distname", "Kappa", 4, "g10b", "80.00"},
        {"dw_rep_examresult912_dst", "distname", "Kappa", 4, "g10g", "100.00"},
        {"dw_rep_examresult912_dst", "distname", "Kappa", 4, "g10t", "85.71"},
        {"dw_rep_examresult912_dst", "distname", "Kappa", 5, "g10t", "41.67"},
        {"dw_rep_examresult912_dst", "distname", "Kappa", 4, "g12b", ""},
        {"dw_rep_examresult912_dst", "distname", "Alpha", 4, "g12g", "0.00"},
        {"dw_rep_examresult912_dst", "distname", "Alpha", 5, "g12g", ""},
        {"dw_rep_examresult912_state", "statname", "Lakeland", 1, "g12g", "5"},
        {"dw_rep_examresult912_state", "statname", "Lakeland", 4, "g10b", "80.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.unit + " " + std::to_string(c.line) + " " + c.cell);
        auto s = retrieve(c.layout);
        ASSERT_NE(s->layout(), nullptr);
        long long row = 0;
        for (long long r = 1; *c.unit && r <= s->rowCount(); ++r)
            if (s->getItem(r, c.column).toString() == c.unit) row = r;
        if (*c.unit) {
            ASSERT_GT(row, 0) << "no row " << c.unit;
        }
        EXPECT_EQ(test::cell(*s, row, c.line, c.cell), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrGrids, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
