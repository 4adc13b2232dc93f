// The enrolment and gender parity tables over five years (scripts/layouts/ratio_layouts.py, code 41)
// on a small census that holds three of the five years, on every backend: a year the census does
// not hold has empty columns and a line saying so, a year it holds keeps its figures, its real 0s
// and the GPI of 0 where there are no boys. The net enrolment ratio (code 42) of one social
// category, whose pupils' ages the census does not hold, is left empty.
#include <gtest/gtest.h>

#include "census/tables.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/layout/layout_cells.h"
#include "tests/support/session.h"
#include "tavo_source_dir.h"
#include "views/views.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

// The report year and its four earlier ones: the census holds 2012-13 to 2010-11 only.
const char* kYears[] = {"2012-13", "2011-12", "2010-11", "2009-10", "2008-09"};
const char* kYearArgs[] = {"TYear", "Y1", "Y2", "Y3", "Y4"};

// District 2901 Alpha (school A, open in the three years), district 2902 Beta (school B, opened in
// 2012-13: its earlier years hold no school and count 0).
const char* A = "29010100101";
const char* B = "29020100101";

class GenderParity : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
        exec(
            "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Lakeland'), "
            "('2902', 'Beta', 'Lakeland')");
        exec(
            "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901'), "
            "('290201', 'East', '2902')");
        const char* keyvar =
            "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, BlkCd, DistCd, SchMgt, SchCat, RurUrb, SchStatus) "
            "VALUES (?, ?, ?, ?, 1, 1, 1, 0)";
        const char* tot =
            "INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB, C1_TotG, C6_TotB) VALUES (?, ?, ?, ?, ?)";
        struct Row {
            const char* sch;
            const char* year;
            int boys, girls, upper;
        } rows[] = {
            {A, kYears[0], 10, 8, 4}, {A, kYears[1], 12, 9, 0}, {A, kYears[2], 6, 6, 0}, {B, kYears[0], 5, 4, 0}};
        for (const Row& r : rows) {
            exec(keyvar, {r.sch, r.year, std::string(r.sch, 6), std::string(r.sch, 4)});
            exec(tot, {r.sch, r.year, r.boys, r.girls, r.upper});
        }
        // The scheduled castes (category 2): in 2012-13 in the 2012 form; in 2011-12 in the older
        // form's columns of the category; 2010-11's older form holds the general pupils only.
        exec(
            "INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B, C1_G) VALUES (?, ?, 1, 2, 4, "
            "3)",
            {A, kYears[0]});
        exec("INSERT INTO KARVO_Enrolment (SchCd, Ac_Year, C1_CB, C1_CG) VALUES (?, ?, 3, 2)", {A, kYears[1]});
        exec("INSERT INTO KARVO_Enrolment (SchCd, Ac_Year, C1_GB, C1_GG) VALUES (?, ?, 6, 6)", {A, kYears[2]});
        ASSERT_EQ(tran.commit(), 0);
        registry.addLayoutFolder(std::string(TAVO_GENERATED_LAYOUTS) + "/host", "host");
    }
    // The layout retrieved as code 41 passes it: district Alpha, the five years, the category of
    // schools `cat` (null: all), every management (the group: management 1), every area, the social
    // category `caste` (null: all).
    std::unique_ptr<DataStore> retrieve(const std::string& name, Value cat = Value(), Value caste = Value()) {
        return test::retrieved(registry, tran, name, [&](const Argument& a) -> ArgValue {
            if (a.name == "TDistCd") return std::string("2901");
            for (int i = 0; i < 5; ++i)
                if (a.name == kYearArgs[i]) return std::string(kYears[i]);
            if (a.name == "TCat") return cat;
            if (a.name == "TCasteId") return caste;
            if (a.type == ArgType::NumberList) return std::vector<Value>{Value(1)};
            return Value();
        });
    }
    // What the line under the table says, "" when it is not shown.
    static std::string note(const DataStore& s) {
        const Object* o = s.layout()->findObject("not_held_t");
        if (!o) return "<no line not_held_t>";
        return s.objectVisible(*o, 1) ? s.objectText(*o, 1) : "";
    }
};

// Each year's cells of a row (0: the total line): boys, girls and GPI, "|" between the years, an
// empty cell as "-".
std::string yearCells(const DataStore& s, long long row) {
    std::string out;
    for (int i = 0; i < 5; ++i) {
        if (i) out += " | ";
        for (const char* c : {"b", "g", "p"}) {
            const std::string text = test::cell(s, row, 0, "c" + std::to_string(i) + c);
            out += (c[0] == 'b' ? "" : " ") + (text.empty() ? "-" : text);
        }
    }
    return out;
}

const char* kNotHeld = "The census does not hold the enrolment of 2008-09, 2009-10: their columns are left empty.";

TEST_P(GenderParity, YearsTheCensusDoesNotHoldAreLeftEmpty) {
    struct Case {
        const char* layout;
        Value cat, caste;
        const char* place;  // the row's place ("": the total line)
        const char* cells;  // 2012-13 | 2011-12 | 2010-11 | 2009-10 | 2008-09
        const char* note;
    } cases[] = {
        {"dw_awp_enr_gpi_dst", {}, {}, "Alpha", "10 8 0.80 | 12 9 0.75 | 6 6 1.00 | - - - | - - -", kNotHeld},
        // a district without schools in a year the census holds counts 0, its GPI 0 (no boys)
        {"dw_awp_enr_gpi_dst", {}, {}, "Beta", "5 4 0.80 | 0 0 0.00 | 0 0 0.00 | - - - | - - -", kNotHeld},
        {"dw_awp_enr_gpi_dst", {}, {}, "", "15 12 0.80 | 12 9 0.75 | 6 6 1.00 | - - - | - - -", kNotHeld},
        // a filter that no school passes gives 0s in the years held
        {"dw_awp_enr_gpi_dst", 7, {}, "Alpha", "0 0 0.00 | 0 0 0.00 | 0 0 0.00 | - - - | - - -", kNotHeld},
        {"dw_awp_enr_gpi_blk", {}, {}, "North", "10 8 0.80 | 12 9 0.75 | 6 6 1.00 | - - - | - - -", kNotHeld},
        {"dw_awp_enr_gpi_blk_g", {}, {}, "", "10 8 0.80 | 12 9 0.75 | 6 6 1.00 | - - - | - - -", kNotHeld},
        {"dw_awp_enr_gpiupr_dst_g", {}, {}, "Alpha", "4 0 0.00 | 0 0 0.00 | 0 0 0.00 | - - - | - - -", kNotHeld},
        // the scheduled castes of 2010-11 are not in the census: that year is left empty too
        {"dw_awp_enr_gpi_dst",
         {},
         2,
         "Alpha",
         "4 3 0.75 | 3 2 0.67 | - - - | - - - | - - -",
         "The census does not hold the enrolment of 2008-09, 2009-10, 2010-11: their columns are left empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + (*c.place ? c.place : "total") + " caste " + c.caste.toString());
        auto s = retrieve(c.layout, c.cat, c.caste);
        ASSERT_GE(s->rowCount(), 1);
        const long long row = *c.place ? test::rowOf(*s, c.place) : 0;
        ASSERT_TRUE(row > 0 || !*c.place) << c.place;
        EXPECT_EQ(yearCells(*s, row), c.cells);
        EXPECT_EQ(note(*s), c.note);
    }
}

// Where the census holds all five years, every column is filled and no line is shown; a year
// seen once only in one district still is a year of the census (the other districts count 0).
TEST_P(GenderParity, FiveYearsHeldShowNoLine) {
    for (int i = 3; i < 5; ++i) {
        exec(
            "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, BlkCd, DistCd, SchMgt, SchCat, RurUrb, SchStatus) "
            "VALUES (?, ?, '290101', '2901', 1, 1, 1, 0)",
            {A, kYears[i]});
        exec("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB, C1_TotG) VALUES (?, ?, 2, 1)", {A, kYears[i]});
    }
    ASSERT_EQ(tran.commit(), 0);
    auto s = retrieve("dw_awp_enr_gpi_dst");
    EXPECT_EQ(yearCells(*s, test::rowOf(*s, "Alpha")), "10 8 0.80 | 12 9 0.75 | 6 6 1.00 | 2 1 0.50 | 2 1 0.50");
    EXPECT_EQ(yearCells(*s, test::rowOf(*s, "Beta")), "5 4 0.80 | 0 0 0.00 | 0 0 0.00 | 0 0 0.00 | 0 0 0.00");
    EXPECT_EQ(note(*s), "");
}

// The enrolment view counts the pupils of the stage's ages for all categories together: Alpha's 6
// boys aged 6 in class I against its 12 boys of ages 6-10 (2 of them SC) give a NER of 50 for all
// categories; for the SC it would be 300, and is left empty with the pupils of the ages.
TEST_P(GenderParity, NetEnrolmentRatioOfACategoryIsLeftEmpty) {
    exec("INSERT INTO KARVO_EnrolAge (SchCd, Ac_Year, C1_6B) VALUES (?, ?, 6)", {A, kYears[1]});
    exec("INSERT INTO KARVO_Population_All (BVHCode, Ac_Year, CodeId, TOT610B, SC610B) VALUES ('290101', ?, 1, 12, 2)",
         {kYears[1]});
    ASSERT_EQ(tran.commit(), 0);
    struct Case {
        int caste;
        const char* ages;  // Alpha's boys of the ages, population, NER; then the state's NER
        const char* population;
        const char* ner;
        const char* stateNer;
        bool why;
    } cases[] = {{0, "6", "12", "50.00", "50.00", false}, {2, "", "2", "", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("caste " + std::to_string(c.caste));
        ASSERT_EQ(views::wf_view_ger(ctx, kYears[1], {1, c.caste, 1}), 0);
        auto s = test::retrieved(registry, tran, "dw_rep_nerbg_dst", [&](const Argument& a) -> ArgValue {
            return a.name == "TCasteId" ? Value(c.caste) : Value(std::string(kYears[1]));
        });
        const long long alpha = test::rowOf(*s, "Alpha");
        ASSERT_GT(alpha, 0);
        EXPECT_EQ(test::cell(*s, alpha, 0, "ce_p_b"), c.ages);
        EXPECT_EQ(test::cell(*s, alpha, 0, "cp_p_b"), c.population);
        EXPECT_EQ(test::cell(*s, alpha, 0, "cr_p_b"), c.ner);
        EXPECT_EQ(test::cell(*s, 0, 0, "cr_p_b"), c.stateNer);
        const Object* why = s->layout()->findObject("ner_t");
        ASSERT_NE(why, nullptr);
        EXPECT_EQ(s->objectVisible(*why, 1), c.why);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, GenderParity, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
