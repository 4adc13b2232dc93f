// The enrolment layouts of codes 1 to 20 on a small census of two districts over two years, on
// every backend: the figures follow from the census rows (closed schools and schools without a
// status left out, an empty cell read as 0), totals are the sums of their rows, a rate over an
// empty class is 0, and a school without a repeaters row keeps its enrolment.
#include <gtest/gtest.h>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/proof_fixtures.h"
#include "tests/layout/layout_cells.h"
#include "tests/support/session.h"
#include "tavo_source_dir.h"
#include "views/views.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const Value null;
const char* kY = "2012-13";  // the year of the reports
const char* kP = "2011-12";  // the year before

void put(db::Transaction& tr, const std::string& table, std::vector<std::pair<std::string, Value>> cells) {
    test::insert(tr, table, std::move(cells));
}

// District 2901 Alpha (block North): A open, B open (private, urban), X closed, N without a
// status; district 2902 Beta (block East): C open, in the census of the report year only, and D
// open, without a repeaters row of the report year.
const char* A = "29010100101";
const char* B = "29010100102";
const char* X = "29010100103";
const char* N = "29010100104";
const char* C = "29020100101";
const char* D = "29020100102";

void enr09(db::Transaction& tr, const char* sch, const char* year, int group, int caste,
           std::vector<std::pair<std::string, Value>> figures) {
    figures.insert(figures.begin(), {{"SchCd", Value(sch)}, {"Ac_Year", Value(year)}, {"ItemIdGroup", group}, {"CasteId", caste}});
    put(tr, "KARVO_Enrolment09", figures);
}

void fillCensus(db::Transaction& tr) {
    ASSERT_EQ(census::createCensusTables(tr), 0) << tr.SQLErrText;
    ASSERT_EQ(tr.executeImmediate(db::createTableSql(*catalogue::resultTable("KARVO_R_AnaRepByMCR"), tr.dialect())), 0)
        << tr.SQLErrText;
    for (const char* sql : {
             "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Lakeland')",
             "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2902', 'Beta', 'Lakeland')",
             "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901')",
             "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290201', 'East', '2902')",
             "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2901010001', 'Cone', '290101', '2901')",
             "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2902010001', 'Cthree', '290201', '2902')",
         })
        test::run(tr, sql);
    struct S {
        const char* code;
        int mgt, cat, rur;
        Value status;
        bool before;  // also in the census of the year before
    } schools[] = {{A, 1, 1, 1, Value(0), true}, {B, 4, 2, 2, Value(0), true}, {X, 1, 1, 1, Value(1), true},
                   {N, 1, 1, 1, null, true},     {C, 1, 1, 1, Value(0), false}, {D, 1, 1, 1, Value(0), true}};
    for (const auto& s : schools)
        for (const char* y : {kY, kP}) {
            if (y == kP && !s.before) continue;
            const std::string blk(s.code, 6), clu = blk + "0001";
            for (const char* t : {"KARVO_KeyVar", "KARVO_Master"})
                put(tr, t, {{"SchCd", Value(s.code)}, {"Ac_Year", Value(y)}, {"DistCd", Value(std::string(s.code, 4))},
                            {"BlkCd", Value(blk)}, {"CluCd", Value(clu)}, {"SchMgt", s.mgt}, {"SchCat", s.cat},
                            {"RurUrb", s.rur}, {"SchStatus", s.status}});
        }
    // Enrolment by social category (group 1), Muslims (group 2) and sections (group 0).
    enr09(tr, A, kY, 1, 1, {{"C1_B", 10}, {"C1_G", 8}, {"C6_B", 4}, {"C9_B", 3}});
    enr09(tr, A, kY, 1, 2, {{"C1_B", 2}});
    enr09(tr, A, kY, 2, 5, {{"C1_B", 1}});
    enr09(tr, A, kY, 0, 0, {{"C1_B", 2}, {"C6_B", 1}});
    enr09(tr, B, kY, 1, 1, {{"C1_B", 5}, {"C1_G", null}, {"C5_B", 6}});  // an empty cell
    enr09(tr, B, kY, 1, 3, {{"C11_G", 2}});
    enr09(tr, X, kY, 1, 1, {{"C1_B", 500}});
    enr09(tr, N, kY, 1, 1, {{"C1_B", 300}});
    enr09(tr, C, kY, 1, 1, {{"C1_B", 7}});
    enr09(tr, D, kY, 1, 1, {{"C1_B", 4}, {"C2_B", 3}});
    enr09(tr, A, kP, 1, 1, {{"C1_B", 12}, {"C8_B", 5}});
    enr09(tr, B, kP, 1, 1, {{"C1_B", 6}});
    enr09(tr, D, kP, 1, 1, {{"C1_B", 5}});
    // Repeaters of the report year: none recorded for D.
    for (const auto& [sch, n] : {std::pair{A, 3}, std::pair{B, 1}, std::pair{C, 0}})
        put(tr, "KARVO_Repeaters09", {{"SchCd", Value(sch)}, {"Ac_Year", Value(kY)}, {"ItemIdGroup", 1}, {"ItemId", 1}, {"C1_B", n}});
    put(tr, "KARVO_Repeaters09", {{"SchCd", Value(X)}, {"Ac_Year", Value(kY)}, {"ItemIdGroup", 1}, {"ItemId", 1}, {"C1_B", 40}});
    // Pupils by single age: the all-categories rows (CasteId 0) count, a caste's row does not.
    for (const auto& [age, caste, col, n] : {std::tuple{5, 0, "C1B", 2}, std::tuple{11, 0, "C1B", 1},
                                             std::tuple{16, 0, "C7G", 1}, std::tuple{5, 1, "C1B", 50}})
        put(tr, "KARVO_EnrAgeByCaste",
            {{"SchCd", Value(A)}, {"Ac_Year", Value(kY)}, {"AgeId", age}, {"CasteId", caste}, {col, n}});
    put(tr, "KARVO_Examination09", {{"SchCd", Value(A)}, {"Ac_Year", Value(kY)}, {"ItemId", 2}, {"C5B_Gen", 9}});
    put(tr, "KARVO_Examination09", {{"SchCd", Value(A)}, {"Ac_Year", Value(kY)}, {"ItemId", 3}, {"C5B_Gen", 7}});
    // Teachers: A has one of unrecorded sex, B two, C one; D has no compiled row.
    for (const auto& [sch, m, nr] : {std::tuple{A, 0, 1}, std::tuple{B, 2, 0}, std::tuple{C, 1, 0}})
        put(tr, "KARVO_R_AnaRepByMCR", {{"SchCd", Value(sch)}, {"Ac_Year", Value(kY)}, {"SchCat", 1}, {"SchMgt", 1}, {"RurUrb", 1},
                                        {"Tch_M", m}, {"Tch_F", 0}, {"Tch_Nr", nr}});
    ASSERT_EQ(tr.commit(), 0) << tr.SQLErrText;
}

class EnrLayouts : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(fillCensus(tran));
        g.isyear = kY;
        ASSERT_EQ(views::f_create_views2012(ctx, 0), 0);
        for (const char* lib : {"host", "viewmaker"})
            registry.addLayoutFolder(std::string(TAVO_GENERATED_LAYOUTS) + "/" + lib, lib);
    }
    // Every filter null (all), the report year and the year before.
    std::unique_ptr<DataStore> retrieve(const std::string& name) {
        auto s = std::make_unique<DataStore>(&registry);
        EXPECT_TRUE(s->setDataObject(name)) << name << ": " << s->lastError();
        if (!s->layout()) return s;
        ArgValues a;
        for (const auto& d : s->layout()->arguments)
            a.emplace_back(d.name == "TYear" ? Value(kY) : d.name == "PYear" ? Value(kP) : null);
        s->setTransObject(&tran);
        EXPECT_GE(s->retrieve(a), 0) << name << ": " << s->lastError();
        return s;
    }
    static std::string cell(const DataStore& s, long long row, int line, const std::string& column) {
        return test::cell(s, row, line, column);
    }
    static long long rowOf(const DataStore& s, const std::string& unit) { return test::rowOf(s, unit); }
};

TEST_P(EnrLayouts, FiguresTotalsAndZeroDivisors) {
    struct Case {
        const char* layout;
        const char* unit;  // "" for the totals line
        int line;
        const char* column;
        const char* text;
    };
    const Case cases[] = {
        // summary by stage: open schools only, the empty girls' cell as 0; the social categories'
        // lines, their total, the Muslims counted inside it
        {"dw_rep_enrsummarybystage_dst", "Alpha", 0, "c_1to5_b", "21"},
        {"dw_rep_enrsummarybystage_dst", "Alpha", 0, "c_1to5_g", "8"},
        {"dw_rep_enrsummarybystage_dst", "Alpha", 0, "c_1to8_t", "33"},
        {"dw_rep_enrsummarybystage_dst", "Alpha", 0, "c_schools", "2"},
        {"dw_rep_enrsummarybystage_dst", "Alpha", 2, "c_11to12_g", "2"},
        {"dw_rep_enrsummarybystage_dst", "Alpha", 4, "c_1to5_b", "23"},
        {"dw_rep_enrsummarybystage_dst", "Alpha", 5, "c_1to5_b", "1"},
        {"dw_rep_enrsummarybystage_dst", "Beta", 0, "c_1to5_b", "14"},
        {"dw_rep_enrsummarybystage_dst", "", 0, "c_1to5_b", "35"},
        {"dw_rep_enrsummarybystage_dst", "", 0, "c_schools", "4"},
        // sections (item group 0), and the stage total of them
        {"dw_rep_secsummary_dst", "Alpha", 0, "c_1", "2"},
        {"dw_rep_secsummary_dst", "Alpha", 0, "c_1to5", "2"},
        {"dw_rep_secsummary_dst", "Beta", 0, "c_6", "0"},
        // single-teacher schools: a teacher of unrecorded sex counts
        {"dw_rep_enr1tchsch2012_dst", "Alpha", 0, "c_1to5_b", "10"},
        {"dw_rep_enr1tchsch2012_dst", "Alpha", 0, "c_schools", "1"},
        {"dw_rep_enr1tchsch2012_dst", "", 0, "c_schools", "2"},
        // flow rates: D has no repeaters row and keeps its enrolment; a class without girls the
        // year before has no dropout
        {"dw_rpt_reprate2010_allblk", "Beta", 0, "c_1_b", "11"},
        {"dw_rpt_reprate2010_allblk", "Beta", 1, "c_1_b", "5"},
        {"dw_rpt_reprate2010_allblk", "Alpha", 3, "c_1_b", "22.22"},
        {"dw_rpt_droprate2010_dst", "Lakeland", 4, "c_1_b", "13.04"},
        {"dw_rpt_droprate2010_dst", "Lakeland", 5, "c_1_b", "69.57"},
        {"dw_rpt_droprate2010_dst", "Lakeland", 5, "c_1_g", "0.00"},
        // transition VIII to IX: Beta had no class VIII the year before, so its rate shows 0.00
        {"dw_rpt_transitionrate8to9_dst", "Alpha", 0, "c_with_b", "60.00"},
        {"dw_rpt_transitionrate8to9_dst", "Beta", 0, "c_with_b", "0.00"},
        {"dw_rpt_transitionrate8to9_dst", "", 0, "c_wo_b", "60.00"},
        // under- and over-age children from the all-categories rows
        {"dw_rep_enrundover2012_dst", "Alpha", 0, "c_p_under_b", "2"},
        {"dw_rep_enrundover2012_dst", "Alpha", 0, "c_p_over_b", "1"},
        {"dw_rep_enrundover2012_dst", "Alpha", 0, "c_up_over_t", "1"},
        // examinations by item, repeaters by class (the closed school's left out)
        {"dw_rep_examresult2010_dst", "Alpha", 1, "c_gen5_b", "9"},
        {"dw_rep_examresult2010_dst", "Alpha", 2, "c_gen5_b", "7"},
        {"dw_rep_rptrbyclass_dst", "Alpha", 0, "c_1_b", "4"},
        {"dw_rep_rptrbyclass_dst", "", 0, "c_1_b", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.unit + " line " + std::to_string(c.line) + " " + c.column);
        auto s = retrieve(c.layout);
        ASSERT_NE(s->layout(), nullptr);
        const long long row = *c.unit ? rowOf(*s, c.unit) : 0;
        if (*c.unit) {
            ASSERT_GT(row, 0) << "no row " << c.unit;
        }
        EXPECT_EQ(cell(*s, row, c.line, c.column), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrLayouts, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
