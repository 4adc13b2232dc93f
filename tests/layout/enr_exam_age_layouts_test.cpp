// The examination results of grades V and VIII from 2009-10, the under- and over-age children
// from 2012-13 and the transition rate without repeaters, on a small census of two districts, on
// every backend: the result columns and page texts of each family's members, and figures counted
// by hand (closed schools and schools without a status left out, an empty cell read as 0, the
// age rows of one social category not added, the edges of the age bands).
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/layout/layout_cells.h"
#include "tests/support/proof_fixtures.h"
#include "tests/support/session.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const Value null;
const char* kY = "2012-13";

// District 2901 Alpha (block North, cluster Cone): A open (management 1), B open (management 4,
// urban), X closed, N without a status; district 2902 Beta (block East, cluster Cthree): C open.
const char* A = "29010100101";
const char* B = "29010100102";
const char* X = "29010100103";
const char* N = "29010100104";
const char* C = "29020100101";

void age(db::Transaction& tr, const char* sch, int ageId, int caste, std::vector<std::pair<std::string, Value>> cells) {
    cells.insert(cells.begin(), {{"SchCd", Value(sch)}, {"Ac_Year", Value(kY)}, {"AgeId", ageId}, {"CasteId", caste}});
    test::insert(tr, "KARVO_EnrAgeByCaste", std::move(cells));
}

void exam(db::Transaction& tr, const char* sch, int item, std::vector<std::pair<std::string, Value>> cells) {
    cells.insert(cells.begin(), {{"SchCd", Value(sch)}, {"Ac_Year", Value(kY)}, {"ItemId", item}});
    test::insert(tr, "KARVO_Examination09", std::move(cells));
}

void fillCensus(db::Transaction& tr) {
    ASSERT_EQ(census::createCensusTables(tr), 0) << tr.SQLErrText;
    ASSERT_EQ(tr.executeImmediate(db::createTableSql(*catalogue::resultTable("KARVO_R_ERepByMCR"), tr.dialect())), 0)
        << tr.SQLErrText;
    test::alphaBetaPlaces(tr);
    struct S {
        const char* code;
        int mgt, rur;
        Value status;
    } schools[] = {{A, 1, 1, Value(0)}, {B, 4, 2, Value(0)}, {X, 1, 1, Value(1)}, {N, 1, 1, null}, {C, 1, 1, Value(0)}};
    for (const auto& s : schools) {
        const std::string blk(s.code, 6), clu = blk + "0001";
        for (const char* t : {"KARVO_KeyVar", "KARVO_Master"})
            test::insert(tr, t, {{"SchCd", Value(s.code)}, {"Ac_Year", Value(kY)}, {"DistCd", Value(std::string(s.code, 4))},
                        {"BlkCd", Value(blk)}, {"CluCd", Value(clu)}, {"SchMgt", s.mgt}, {"SchCat", 1},
                        {"RurUrb", s.rur}, {"SchStatus", s.status}});
    }
    for (const auto& [sch, name] : {std::pair{A, "Ash"}, std::pair{B, "Birch"}})
        test::insert(tr, "KARVO_School", {{"SchCd", Value(sch)}, {"SchName", Value(name)}});
    // Pupils by single age, the all-categories rows (CasteId 0): under six or over ten in classes
    // 1-5, under eleven or over fourteen in classes 6-8; ages 6, 10 (classes 1-5), 11 and 14
    // (classes 6-8) are within their stage's ages.
    age(tr, A, 5, 0, {{"C1B", 2}, {"C1G", 1}});
    age(tr, A, 6, 0, {{"C1B", 9}});
    age(tr, A, 10, 0, {{"C5B", 8}, {"C6G", 3}});
    age(tr, A, 11, 0, {{"C1B", 1}, {"C5B", 2}, {"C6B", 4}});
    age(tr, A, 14, 0, {{"C8B", 5}});
    age(tr, A, 15, 0, {{"C7B", 2}, {"C8G", null}});
    age(tr, A, 5, 1, {{"C1B", 50}});  // a category's row, inside the all-categories rows
    age(tr, B, 4, 0, {{"C2G", 6}});
    age(tr, B, 16, 0, {{"C6G", 1}});
    age(tr, X, 5, 0, {{"C1B", 100}});
    age(tr, N, 5, 0, {{"C1B", 200}});
    age(tr, C, 12, 0, {{"C3G", 2}});
    // Examination items: 1 enrolled at the end of the previous session, 2 appeared, 3 passed.
    exam(tr, A, 1, {{"C5B_Gen", 10}, {"C8G_SC", 4}, {"C5B_Min", 2}});
    exam(tr, A, 2, {{"C5B_Gen", 9}});
    exam(tr, A, 3, {{"C5B_Gen", 7}, {"C5G_OBC", null}});
    exam(tr, B, 2, {{"C5B_Gen", 3}, {"C8B_ST", 1}});
    exam(tr, X, 2, {{"C5B_Gen", 100}});
    exam(tr, N, 2, {{"C5B_Gen", 200}});
    exam(tr, C, 3, {{"C5B_Gen", 5}});
    // Report 8 by block: the first upper-primary class of the year (C1), the last primary class
    // the year before (C3); the repeaters (C2) are not read.
    for (const auto& [blk, c1b, c2b, c3b, rep] : {std::tuple{"290101", 100, 40, 200, 8}, std::tuple{"290201", 50, 0, 50, 8},
                                                  std::tuple{"290101", 900, 0, 1, 1}})
        test::insert(tr, "KARVO_R_ERepByMCR", {{"DistCd", Value(blk)}, {"Ac_Year", Value(kY)}, {"MgtId", 1}, {"CatId", 1},
                                      {"RurId", 1}, {"RepId", rep}, {"SeqId", 0}, {"C1_B", c1b}, {"C2_B", c2b},
                                      {"C3_B", c3b}});
    ASSERT_EQ(tr.commit(), 0) << tr.SQLErrText;
}

class ExamAgeLayouts : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(fillCensus(tran));
        registry.addLayoutFolder(std::string(TAVO_GENERATED_LAYOUTS) + "/viewmaker", "viewmaker");
    }
    // Every selector null (all), the report year, `place` for the place passed first and the
    // private management 4 as a management group.
    std::unique_ptr<DataStore> retrieve(const std::string& name, const char* place = "") {
        return test::retrieved(registry, tran, name, [&](const Argument& a) -> ArgValue {
            if (a.type == ArgType::NumberList) return std::vector<Value>{Value(4)};
            if (a.name == "TYear") return Value(kY);
            if (a.name == "TDistCd" || a.name == "TBlkCd" || a.name == "TCluCd") return Value(place);
            return null;
        });
    }
};

// The row whose columns print these values, 0 if none.
long long rowWith(const DataStore& s, const std::vector<std::pair<std::string, std::string>>& values) {
    for (long long r = 1; r <= s.rowCount(); ++r)
        if (std::all_of(values.begin(), values.end(), [&](const auto& v) { return s.getItem(r, v.first).toString() == v.second; }))
            return r;
    return 0;
}

bool hasCellOver(const Layout& l, BandKind kind, const std::string& over) {
    for (const auto& b : l.bands)
        if (b.kind == kind)
            for (const auto& o : b.objects)
                if (o.name == over || (!o.over.empty() && o.over[0] == over)) return true;
    return false;
}

// Each family's result and computed columns, page texts and what its members have not, on the
// told layout and one member of each kind; every group member takes the managements as a list
// and names them in t_mgt, and none has the management's caption column.
TEST_P(ExamAgeLayouts, ColumnsAndTexts) {
    struct Case {
        const char* layout;
        const char* place;
        std::vector<std::string> columns, texts, absent;
        bool picture, totals;
    };
    const std::vector<std::string> figures = {"C5B_GEN", "C5G_GEN", "C8B_GEN", "C8G_GEN", "C5B_SC",  "C5G_SC",  "C8B_SC",
                                              "C8G_SC",  "C5B_ST",  "C5G_ST",  "C8B_ST",  "C8G_ST",  "C5B_OBC", "C5G_OBC",
                                              "C8B_OBC", "C8G_OBC", "C5B_Min", "C5G_Min", "C8B_Min", "C8G_Min"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::string exam = "E x a m i n a t i o n   r e s u l t  ",
                      ages = "N u m b e r    o f    U n d e r - a g e    a n d    O v e r - a g e    C h i l d r e n";
    const std::vector<std::string> examTexts = {exam, "(State Level)", "State  :", "Category  :", "Management  :",
                                                "Rural / Urban  :", "Year  :", "Table No. :", "Item", "General",
                                                "SC", "ST", "OBC", "Grade  V", "Grade  VIII", "Boys", "Girls"};
    const std::vector<std::string> ageColumns = {"StatName",    "DistName",    "DistCd",      "SchCat_Desc", "UnAge_Pr_B",
                                                 "UnAge_Pr_G",  "OvAge_Pr_B",  "OvAge_Pr_G",  "UnAge_UPr_B", "UnAge_UPr_G",
                                                 "OvAge_UPr_B", "OvAge_UPr_G", "uagetot_pr",  "oagetot_pr",  "uagetot_upr",
                                                 "oagetot_upr"};
    const std::vector<std::string> ageTexts = {ages,        "State :",     "Category :", "Management :", "Rural / Urban :",
                                               "Year  :",     "Table No. :", "Primary Level", "Upper Primary Level",
                                               "Under-age",   "Over-age",    "Boys",       "Girls",        "Total"};
    const std::vector<std::string> transition = {
        "T r a n s i t i o n   R a t e", "( W i t h o u t   R e p e a t e r s )",
        "f r o m   P r i m a r y   ( G r a d e   I V / V )   t o   U p p e r   P r i m a r y   L e v e l   ( G r a d e   "
        "V / V I )",
        "Table No. :", "State :", "Year  :", "Management :", "Category :", "Rural / Urban :", "State Level", "Districts",
        "G e n d e r   D i s t r i b u t i o n", "Boys", "Girls", "Total", "All Districts",
        "Note: Primary means Class IV/V and Upper Primary means Class V/VI",
        "Formula for calculating Transition Rate from Primary to Upper Primary", "Enrolment in class V in previous year",
        "* 100"};
    const Case cases[] = {
        {"dw_rep_examresult2010_dst", "", with({"DistCd", "ItemId", "DistName", "StatName", "SchCat_Desc", "SchMgt_Desc"}, figures),
         with(examTexts, {"District"}), {"BlkName", "% Passed ", "State  Level", "All Districts"}, false, false},
        {"dw_rep_examresult2010_state_g", "", with({"ItemId", "StatName", "SchCat_Desc"}, figures),
         with(examTexts, {"State"}), {"DistCd", "DistName"}, false, false},
        {"dw_rep_enrundover2012_blk", "2901", with(ageColumns, {"BlkName", "SchMgt_Desc"}),
         with(ageTexts, {"District:", "Districts", "All Districts"}), {"Blocks", "All Blocks", "District :"}, true, true},
        {"dw_rep_enrundover2012_dst", "", with(ageColumns, {"SchMgt_Desc"}), with(ageTexts, {"Districts", "All Districts"}),
         {"BlkName", "District:"}, true, true},
        {"dw_rep_enrundover2012_cls_g", "290101", {"StatName", "DistName", "BlkName", "CluName", "UnAge_Pr_B", "oagetot_upr"},
         with(ageTexts, {"District :", "Block :", "Clusters", "All Clusters"}), {"Districts"}, true, true},
        {"dw_rep_enrundover2012_sch", "2901010001", {"BlkName", "CluName", "SchCd", "SchName", "OvAge_UPr_G", "uagetot_pr"},
         with(ageTexts, {"Cluster :", "Schools", "All Schools"}), {}, true, true},
        {"dw_rep_enrtransition_worepeater_dst", "",
         {"karvo_district_statname", "karvo_district_distname", "karvo_schmgt_schmgt_desc", "karvo_schcat_schcat_desc",
          "ccy_5totb", "ccy_5totg", "cly_4totb", "cly_4totg"},
         transition, {"t_caste", "C2_B", "c2_b"}, false, true},
        {"dw_rep_enrtransition_worepeater_dst_g", "",
         {"karvo_district_statname", "karvo_district_distname", "karvo_schcat_schcat_desc", "ccy_5totb", "cly_4totg"},
         transition, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout, c.place);
        ASSERT_NE(s->layout(), nullptr);
        const Layout& l = *s->layout();
        for (const auto& col : c.columns) EXPECT_TRUE(test::hasColumn(l, col)) << col;
        for (const auto& t : c.texts) EXPECT_TRUE(test::hasText(l, t)) << t;
        for (const auto& x : c.absent) EXPECT_FALSE(test::hasColumn(l, x) || test::hasText(l, x) || l.findObject(x)) << x;
        const bool group = std::string(c.layout).ends_with("_g");
        EXPECT_EQ(l.findObject("t_mgt") != nullptr, group);
        EXPECT_EQ(test::hasColumn(l, "SchMgt_Desc") || test::hasColumn(l, "karvo_schmgt_schmgt_desc"), !group);
        for (const auto& a : l.arguments) {
            if (a.name == "TMgt") {
                EXPECT_EQ(a.type == ArgType::NumberList, group);
            }
        }
        EXPECT_EQ(l.findObject("header_p") != nullptr, c.picture);
        const Band* summary = l.band(BandKind::Summary);
        EXPECT_EQ(summary != nullptr && !summary->objects.empty(), c.totals);
    }
    // the Muslim pupils' examination columns are retrieved, not printed
    auto s = retrieve("dw_rep_examresult2010_dst");
    for (const char* min : {"c_c5b_min", "c_c8g_min"}) EXPECT_FALSE(hasCellOver(*s->layout(), BandKind::Detail, min));
    EXPECT_TRUE(hasCellOver(*s->layout(), BandKind::Detail, "c_c8g_obc"));
    // the boys' heading of the transition rate is the text object cat1_t
    auto t = retrieve("dw_rep_enrtransition_worepeater_dst");
    ASSERT_NE(t->layout()->findObject("cat1_t"), nullptr);
    EXPECT_EQ(t->layout()->findObject("cat1_t")->text, "Boys");
}

// The examination results: a line per district and item of the open schools' rows, the item by
// its text; the state's lines add the districts'; a management group's only its schools'.
TEST_P(ExamAgeLayouts, ExaminationFigures) {
    struct Case {
        const char* layout;
        std::vector<std::pair<std::string, std::string>> row;
        const char* column;
        const char* text;
    };
    const Case cases[] = {
        {"dw_rep_examresult2010_dst", {{"distname", "Alpha"}, {"itemid", "1"}}, "c5b_gen", "10"},
        {"dw_rep_examresult2010_dst", {{"distname", "Alpha"}, {"itemid", "1"}}, "c8g_sc", "4"},
        {"dw_rep_examresult2010_dst", {{"distname", "Alpha"}, {"itemid", "1"}}, "c5b_min", "2"},
        // appeared: A 9 and B 3 (X closed, N without a status left out)
        {"dw_rep_examresult2010_dst", {{"distname", "Alpha"}, {"itemid", "2"}}, "c5b_gen", "12"},
        {"dw_rep_examresult2010_dst", {{"distname", "Alpha"}, {"itemid", "2"}}, "c8b_st", "1"},
        {"dw_rep_examresult2010_dst", {{"distname", "Alpha"}, {"itemid", "3"}}, "c5g_obc", "0"},
        {"dw_rep_examresult2010_dst", {{"distname", "Beta"}, {"itemid", "3"}}, "c5b_gen", "5"},
        {"dw_rep_examresult2010_state", {{"itemid", "3"}}, "c5b_gen", "12"},
        {"dw_rep_examresult2010_state", {{"itemid", "2"}}, "c5b_gen", "12"},
        {"dw_rep_examresult2010_state_g", {{"itemid", "2"}}, "c5b_gen", "3"},
        {"dw_rep_examresult2010_dst_g", {{"distname", "Alpha"}, {"itemid", "2"}}, "c8b_st", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.column);
        auto s = retrieve(c.layout);
        const long long row = rowWith(*s, c.row);
        ASSERT_GT(row, 0) << "no such row";
        EXPECT_EQ(s->getItemText(row, c.column), c.text);
    }
    // Alpha's three items, then Beta's one; the items printed through their texts
    auto s = retrieve("dw_rep_examresult2010_dst");
    ASSERT_EQ(s->rowCount(), 4);
    std::vector<std::string> lines;
    for (long long r = 1; r <= 4; ++r) lines.push_back(test::cell(*s, r, 0, "unit") + " / " + test::cell(*s, r, 0, "line"));
    EXPECT_EQ(lines, (std::vector<std::string>{"Alpha / Enr. at end of prev. acad. session", "Alpha / Number Appeared",
                                               "Alpha / Number Passed", "Beta / Number Passed"}));
    EXPECT_EQ(retrieve("dw_rep_examresult2010_state_g")->rowCount(), 1);
}

// The under- and over-age children: the all-categories rows of the open schools, the ages at
// the edges of the bands not counted; the totals line the sums of its rows.
TEST_P(ExamAgeLayouts, UnderAndOverAgeFigures) {
    struct Case {
        const char* layout;
        const char* place;
        const char* unit;  // "" for the totals line
        const char* cell;
        const char* text;
    };
    const Case cases[] = {
        // Alpha: A's ages 5 (2 boys, 1 girl) and B's 4 (6 girls) under age; A's 11 over age in
        // classes 1-5 (1 + 2 boys); A's 10 in class 6 (3 girls) under age, 15 in class 7 (2 boys)
        // and B's 16 (1 girl) over age; ages 6, 10 (classes 1-5), 11 and 14 (6-8) not counted
        {"dw_rep_enrundover2012_dst", "", "Alpha", "c_unage_pr_b", "2"},
        {"dw_rep_enrundover2012_dst", "", "Alpha", "c_unage_pr_g", "7"},
        {"dw_rep_enrundover2012_dst", "", "Alpha", "c_unage_pr_t", "9"},
        {"dw_rep_enrundover2012_dst", "", "Alpha", "c_ovage_pr_b", "3"},
        {"dw_rep_enrundover2012_dst", "", "Alpha", "c_unage_upr_b", "0"},
        {"dw_rep_enrundover2012_dst", "", "Alpha", "c_unage_upr_g", "3"},
        {"dw_rep_enrundover2012_dst", "", "Alpha", "c_ovage_upr_b", "2"},
        {"dw_rep_enrundover2012_dst", "", "Alpha", "c_ovage_upr_t", "3"},
        {"dw_rep_enrundover2012_dst", "", "Beta", "c_ovage_pr_g", "2"},
        {"dw_rep_enrundover2012_dst", "", "", "c_unage_pr_b", "2"},
        {"dw_rep_enrundover2012_dst", "", "", "c_ovage_pr_t", "5"},
        {"dw_rep_enrundover2012_dst_g", "", "Alpha", "c_unage_pr_g", "6"},
        {"dw_rep_enrundover2012_dst_g", "", "", "c_ovage_upr_t", "1"},
        {"dw_rep_enrundover2012_blk", "2901", "North", "c_unage_pr_t", "9"},
        {"dw_rep_enrundover2012_blk", "2901", "", "c_ovage_upr_g", "1"},
        {"dw_rep_enrundover2012_cls", "290101", "Cone", "c_ovage_pr_b", "3"},
        {"dw_rep_enrundover2012_sch", "2901010001", "Ash", "c_unage_pr_g", "1"},
        {"dw_rep_enrundover2012_sch", "2901010001", "Birch", "c_unage_pr_g", "6"},
        {"dw_rep_enrundover2012_sch", "2901010001", "", "c_unage_pr_g", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.unit + " " + c.cell);
        auto s = retrieve(c.layout, c.place);
        long long row = 0;
        if (*c.unit) {
            for (long long r = 1; r <= s->rowCount() && !row; ++r)
                if (test::cell(*s, r, 0, "unit") == c.unit) row = r;
            ASSERT_GT(row, 0) << "no row " << c.unit;
        }
        EXPECT_EQ(test::cell(*s, row, 0, c.cell), c.text);
    }
    // Beta's block is not among Alpha's; the cluster list names its district and block
    auto blk = retrieve("dw_rep_enrundover2012_blk", "2901");
    EXPECT_EQ(blk->rowCount(), 1);
    auto cls = retrieve("dw_rep_enrundover2012_cls", "290101");
    ASSERT_EQ(cls->rowCount(), 1);
    EXPECT_EQ(cls->getItemText(1, "distname") + " / " + cls->getItemText(1, "blkname"), "Alpha / North");
}

INSTANTIATE_TEST_SUITE_P(Backends, ExamAgeLayouts, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
