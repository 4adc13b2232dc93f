// The summaries by class of the 2012 census form (codes 3 and 4) on a small census of one
// district with two blocks, on every backend: the result columns and page texts of each family,
// the rows by place, item group and social category, the sections of item group 0, the totals of
// each group, and the schools left out (closed, without a status, of another year, of another
// item group).
#include <gtest/gtest.h>

#include <algorithm>

#include "census/tables.h"
#include "platform/db/text.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/layout/layout_cells.h"
#include "tests/support/proof_fixtures.h"
#include "tests/support/session.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const Value none;
const char* kYear = "2012-13";

// District 3101 Hill: block Upper (P open in cluster Oak, Q open without a cluster, Z closed, U
// without a status) and block Lower (R open in cluster Elm); district 3102 Vale has no school.
const char* P = "31010100001";
const char* Q = "31010100002";
const char* Z = "31010100003";
const char* U = "31010100004";
const char* R = "31010200001";

void item(db::Transaction& tr, const char* school, int group, int caste, std::vector<std::pair<std::string, Value>> cells,
          const char* year = kYear) {
    cells.insert(cells.begin(),
                 {{"SchCd", Value(school)}, {"Ac_Year", Value(year)}, {"ItemIdGroup", group}, {"CasteId", caste}});
    test::insert(tr, "KARVO_Enrolment09", std::move(cells));
}

void census(db::Transaction& tr) {
    ASSERT_EQ(census::createCensusTables(tr), 0) << tr.SQLErrText;
    for (const char* sql : {"INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('3101', 'Hill', 'Riverland')",
                            "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('3102', 'Vale', 'Riverland')",
                            "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('310101', 'Upper', '3101')",
                            "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('310102', 'Lower', '3101')",
                            "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('3101010001', 'Oak', '310101', '3101')",
                            "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('3101020001', 'Elm', '310102', '3101')"})
        test::run(tr, sql);
    struct School {
        const char* code;
        const char* name;
        Value cluster, status;
        int mgt;
    } schools[] = {{P, "Pine", Value("3101010001"), Value(0), 1},
                   {Q, "Quince", none, Value(0), 4},
                   {Z, "Zinnia", Value("3101010001"), Value(1), 1},
                   {U, "Umber", Value("3101010001"), none, 1},
                   {R, "Rowan", Value("3101020001"), Value(0), 1}};
    for (const auto& s : schools) {
        test::insert(tr, "KARVO_Master", {{"SchCd", Value(s.code)}, {"Ac_Year", Value(kYear)}, {"CluCd", s.cluster},
                                          {"SchMgt", s.mgt}, {"SchCat", 1}, {"RurUrb", 1}, {"SchStatus", s.status}});
        test::insert(tr, "KARVO_School", {{"SchCd", Value(s.code)}, {"SchName", Value(s.name)}});
    }
    // sections (group 0, boys' columns), social categories (group 1), Muslim pupils (group 2)
    item(tr, P, 0, 0, {{"CPP_B", 1}, {"C1_B", 2}, {"C6_B", 1}, {"C9_B", 1}});
    item(tr, P, 1, 1, {{"C1_B", 10}, {"C1_G", 9}, {"C8_G", 4}});
    item(tr, P, 1, 2, {{"C1_B", 3}});
    item(tr, P, 2, 5, {{"C1_B", 2}});
    item(tr, P, 4, 1, {{"C1_B", 50}});            // an item group neither family reads
    item(tr, P, 1, 1, {{"C1_B", 77}}, "2011-12");  // the year before
    item(tr, Q, 0, 0, {{"C1_B", 1}, {"C12_B", 2}});
    item(tr, Q, 1, 1, {{"C1_B", 5}, {"C1_G", none}, {"C12_G", 6}});
    item(tr, Z, 0, 0, {{"C1_B", 9}});
    item(tr, Z, 1, 1, {{"C1_B", 100}});
    item(tr, U, 1, 1, {{"C1_B", 200}});
    item(tr, R, 0, 0, {{"C5_B", 1}});
    item(tr, R, 1, 3, {{"C5_B", 7}});
    ASSERT_EQ(tr.commit(), 0) << tr.SQLErrText;
}

class EnrSummaryClass : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(census(tran));
        for (const char* lib : {"host", "viewmaker"})
            registry.addLayoutFolder(std::string(TAVO_GENERATED_LAYOUTS) + "/" + lib, lib);
    }
    // Every selector null (all), the place passed first, a management group of management 4.
    std::unique_ptr<DataStore> retrieve(const std::string& name, const char* place = "") {
        return test::retrieved(registry, tran, name, [&](const Argument& a) -> ArgValue {
            if (a.type == ArgType::NumberList) return std::vector<Value>{Value(4)};
            return a.name == "TYear" ? Value(kYear) : a.name == "TDistCd" ? Value(place) : none;
        });
    }
};

// The row whose columns print these values, 0 if none.
long long rowWith(const DataStore& s, const std::vector<std::pair<std::string, std::string>>& keys) {
    for (long long r = 1; r <= s.rowCount(); ++r)
        if (std::all_of(keys.begin(), keys.end(), [&](const auto& k) { return s.getItem(r, k.first).toString() == k.second; }))
            return r;
    return 0;
}

// The text of the object over grid column `over` (or named so) in a group trailer of `level` at
// `row`, or in the summary band (level 0).
std::string totalCell(const DataStore& s, int level, long long row, const std::string& over) {
    const BandKind kind = level == 0 ? BandKind::Summary : BandKind::GroupTrailer;
    for (const auto& b : s.layout()->bands) {
        if (b.kind != kind || (level && b.group != level)) continue;
        for (const auto& o : b.objects)
            if (o.name == over || (!o.over.empty() && o.over[0] == over)) return s.objectText(o, row, level);
    }
    return "<no cell " + over + ">";
}

std::vector<std::string> columnNames(const Layout& l) {
    std::vector<std::string> out;
    for (const auto& c : l.columns) out.push_back(c.name);
    return out;
}

std::vector<std::string> lower(std::vector<std::string> names) {
    for (auto& n : names) n = text::lower(n);
    return names;
}

std::vector<std::string> classColumns(bool girls) {
    std::vector<std::string> out = {"CPP_B"};
    if (girls) out.push_back("CPP_G");
    for (int n = 1; n <= 12; ++n) {
        out.push_back("C" + std::to_string(n) + "_B");
        if (girls) out.push_back("C" + std::to_string(n) + "_G");
    }
    return out;
}

// The result columns in order, the page texts, the groups and the totals of the told layouts and
// of one member of each kind.
TEST_P(EnrSummaryClass, ColumnsTextsAndGroups) {
    struct Case {
        const char* layout;
        std::vector<std::string> places;  // the result columns between StatName and the captions
        bool items;                       // a row per item group and category
        std::vector<std::string> texts, absent, groups;
        const char* total;  // the last line's text ("" none)
    };
    const std::string enr = "E n r o l m e n t       S u m m a r y",
                      sec = "T o t a l       N u m b e r     o f    S e c t i o n s";
    const std::vector<std::string> classes = {"Pre-Primary", "Class I", "Class V", "Class VIII", "Class XII"};
    const Case cases[] = {
        {"dw_rep_enrsummary_dst", {"DistName", "DistCd"}, true, {enr, "District", "Social Category", "Boys", "Girls"},
         {}, {"distcd", "itemidgroup"}, ""},
        {"dw_rep_enrsummary_state_g", {}, true, {enr}, {"District"}, {"itemidgroup"}, ""},
        {"dw_rep_enrsummary_blk", {"DistName", "DistCd", "BlkName"}, true, {"District :", "Block :"}, {},
         {"distcd", "blkname", "itemidgroup"}, ""},
        {"dw_rep_enrsummary_cls_g", {"DistName", "DistCd", "BlkName", "CluName"}, true, {"Block :", "Cluster :"}, {},
         {"cluname", "itemidgroup"}, ""},
        {"dw_rep_enrsummary_sch", {"DistName", "DistCd", "BlkName", "CluName", "SchCd", "SchName"}, true,
         {"Block :", "Cluster :", "School :"}, {}, {"schcd", "itemidgroup"}, ""},
        {"dw_rep_secsummary_dst", {"DistName", "DistCd"}, false,
         {sec, "Classwise number of sections - >", "Tot 1-5", "Tot 6-8", "Tot 9-12", "District"}, {"Social Category"}, {},
         "All districts total"},
        {"dw_rep_secsummary_blk_g", {"DistName", "BlkName", "DistCd"}, false, {sec, "District :", "All blocks total"}, {},
         {"distname"}, ""},
        {"dw_rep_secsummary_cls", {"DistName", "BlkName", "CluName", "DistCd"}, false, {"Block :", "Block total"}, {},
         {"blkname"}, ""},
        {"dw_rep_secsummary_sch_g", {"DistName", "BlkName", "CluName", "SchCd", "SchName", "DistCd"}, false,
         {"Block :", "Block total", "Cluster :", "Cluster total"}, {}, {"blkname", "cluname"}, ""},
        {"dw_rep_secsummary_state", {}, false, {sec}, {"All districts total"}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout, "3101");
        ASSERT_NE(s->layout(), nullptr);
        const Layout& l = *s->layout();
        const bool group = std::string(c.layout).ends_with("_g");
        std::vector<std::string> want = {"StatName"};
        want.insert(want.end(), c.places.begin(), c.places.end());
        want.push_back("SchCat_Desc");
        if (!group) want.push_back("SchMgt_Desc");
        if (c.items) want.insert(want.end(), {"ItemIdGroup", "CasteId"});
        const auto counts = classColumns(c.items);
        want.insert(want.end(), counts.begin(), counts.end());
        EXPECT_EQ(columnNames(l), lower(want));
        for (const char* f : {"sect_1to5", "sect_6to8", "sect_9to12"}) EXPECT_EQ(test::hasColumn(l, f), !c.items) << f;
        auto texts = c.texts;
        texts.insert(texts.end(), classes.begin(), classes.end());
        texts.insert(texts.end(), {"State :", "Category :", "Management :", "Year  :", "Rural / Urban :", "Table No. :"});
        for (const auto& t : texts) EXPECT_TRUE(test::hasText(l, t)) << t;
        for (const auto& t : c.absent) EXPECT_FALSE(test::hasText(l, t)) << t;
        EXPECT_EQ(l.findObject("t_mgt") != nullptr, group);
        // the banner heads the page
        const Object* banner = l.findObject("header_p");
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->kind, ObjectKind::Picture);
        EXPECT_EQ(banner->line, 0);
        std::vector<std::string> by;
        for (const auto& g : l.groups) by.push_back(g.by.at(0));
        EXPECT_EQ(by, c.groups);
        const std::string summary = test::texts(l, BandKind::Summary);
        EXPECT_EQ(summary, *c.total ? std::string(c.total) + "\n" : "");
    }
    // the elementary list shows pre-primary to class VIII, the secondary classes V to XII; both
    // select every class
    for (const auto& [name, shown, hidden] : {std::tuple{"dw_rep_enrsummaryele_state", "Class VIII", "Class IX"},
                                              std::tuple{"dw_rep_enrsummarysec_state_g", "Class V", "Class IV"}}) {
        SCOPED_TRACE(name);
        auto s = retrieve(name);
        ASSERT_NE(s->layout(), nullptr);
        EXPECT_TRUE(test::hasText(*s->layout(), shown));
        EXPECT_FALSE(test::hasText(*s->layout(), hidden));
        EXPECT_TRUE(test::hasColumn(*s->layout(), "C12_G"));
        EXPECT_TRUE(test::hasColumn(*s->layout(), "CPP_B"));
    }
}

// The figures, counted by hand from the census above.
TEST_P(EnrSummaryClass, Figures) {
    struct Case {
        const char* layout;
        const char* place;
        std::vector<std::pair<std::string, std::string>> row;
        int total;  // 0: the row's own cell; N: the trailer of group N; -1: the summary line
        const char* column;
        const char* text;
    };
    const std::pair<std::string, std::string> hill{"distname", "Hill"}, sections{"itemidgroup", "0"},
        general{"casteid", "1"}, byCaste{"itemidgroup", "1"};
    const Case cases[] = {
        // Hill: P and Q open (Z closed and U without a status left out); the sections of both
        {"dw_rep_enrsummary_dst", "", {hill, sections}, 0, "c1_b", "3"},
        {"dw_rep_enrsummary_dst", "", {hill, sections}, 0, "c12_b", "2"},
        {"dw_rep_enrsummary_dst", "", {hill, sections}, 0, "cpp_b", "1"},
        {"dw_rep_enrsummary_dst", "", {hill, byCaste, general}, 0, "c1_b", "15"},
        {"dw_rep_enrsummary_dst", "", {hill, byCaste, general}, 0, "c1_g", "9"},  // Q's empty cell
        {"dw_rep_enrsummary_dst", "", {hill, byCaste, general}, 0, "c12_g", "6"},
        {"dw_rep_enrsummary_dst", "", {hill, byCaste, {"casteid", "3"}}, 0, "c5_b", "7"},
        {"dw_rep_enrsummary_dst", "", {hill, {"itemidgroup", "2"}, {"casteid", "5"}}, 0, "c1_b", "2"},
        // the item group's "Total": general 15, SC 3, ST 0
        {"dw_rep_enrsummary_dst", "", {hill, byCaste, general}, 2, "c1_b", "18"},
        {"dw_rep_enrsummary_dst", "", {hill, byCaste, general}, 2, "c5_b", "7"},
        {"dw_rep_enrsummary_dst", "", {hill, byCaste, general}, 2, "item", "Total"},
        {"dw_rep_enrsummary_state", "", {byCaste, general}, 1, "c1_b", "18"},
        // the management group (4): Q alone
        {"dw_rep_enrsummary_state_g", "", {byCaste, general}, 0, "c1_b", "5"},
        {"dw_rep_enrsummary_state_g", "", {sections}, 0, "c12_b", "2"},
        {"dw_rep_enrsummary_blk", "3101", {{"blkname", "Upper"}, sections}, 0, "c1_b", "3"},
        {"dw_rep_enrsummary_blk", "3101", {{"blkname", "Lower"}, byCaste, {"casteid", "3"}}, 0, "c5_b", "7"},
        {"dw_rep_enrsummary_blk", "3101", {{"blkname", "Upper"}, byCaste, general}, 3, "c1_b", "18"},
        // the clusters of Upper: Q, without a cluster, under an empty name
        {"dw_rep_enrsummary_cls", "310101", {{"cluname", "Oak"}, byCaste, general}, 0, "c1_b", "10"},
        {"dw_rep_enrsummary_cls", "310101", {{"cluname", ""}, byCaste, general}, 0, "c1_b", "5"},
        {"dw_rep_enrsummary_cls", "310101", {{"cluname", "Oak"}, byCaste, general}, 0, "blkname", "Upper"},
        {"dw_rep_enrsummary_sch", "3101010001", {{"schname", "Pine"}, sections}, 0, "c1_b", "2"},
        {"dw_rep_enrsummary_sch", "3101010001", {{"schname", "Pine"}, byCaste, {"casteid", "2"}}, 0, "c1_b", "3"},
        {"dw_rep_enrsummary_sch", "3101010001", {{"schname", "Pine"}, sections}, 0, "cluname", "Oak"},
        // sections: P and Q; the stages' totals leave pre-primary out
        {"dw_rep_secsummary_dst", "", {hill}, 0, "c1_b", "3"},
        {"dw_rep_secsummary_dst", "", {hill}, 0, "sect_1to5", "4"},
        {"dw_rep_secsummary_dst", "", {hill}, 0, "sect_6to8", "1"},
        {"dw_rep_secsummary_dst", "", {hill}, 0, "sect_9to12", "3"},
        {"dw_rep_secsummary_dst", "", {hill}, -1, "sect_1to5", "4"},
        {"dw_rep_secsummary_dst", "", {hill}, -1, "cpp_b", "1"},
        {"dw_rep_secsummary_state_g", "", {}, 0, "sect_9to12", "2"},
        {"dw_rep_secsummary_blk", "3101", {{"blkname", "Upper"}}, 0, "sect_9to12", "3"},
        {"dw_rep_secsummary_blk", "3101", {{"blkname", "Lower"}}, 0, "c5_b", "1"},
        {"dw_rep_secsummary_blk", "3101", {{"blkname", "Lower"}}, 1, "sect_1to5", "4"},
        {"dw_rep_secsummary_cls", "310101", {{"cluname", "Oak"}}, 0, "c1_b", "2"},
        {"dw_rep_secsummary_cls", "310101", {{"cluname", ""}}, 0, "c12_b", "2"},
        {"dw_rep_secsummary_cls", "310101", {{"cluname", "Oak"}}, 1, "c1_b", "3"},
        {"dw_rep_secsummary_sch", "3101010001", {{"schname", "Pine"}}, 2, "sect_6to8", "1"},
        {"dw_rep_secsummary_sch", "3101010001", {{"schname", "Pine"}}, 1, "unit_schcd", "Block total"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.column + " total " + std::to_string(c.total));
        auto s = retrieve(c.layout, c.place);
        ASSERT_NE(s->layout(), nullptr);
        const long long row = c.row.empty() ? (s->rowCount() == 1 ? 1 : 0) : rowWith(*s, c.row);
        ASSERT_GT(row, 0) << "no such row";
        if (c.total)
            EXPECT_EQ(totalCell(*s, std::max(c.total, 0), row, c.column), c.text);
        else
            EXPECT_EQ(s->getItemText(row, c.column), c.text);
    }
}

// What is left out and what is shown: a district without a school has no row, the cluster list
// has no sections, the sections' line names no category while the others name theirs.
TEST_P(EnrSummaryClass, RowsLeftOutAndCategoryNames) {
    auto dst = retrieve("dw_rep_enrsummary_dst");
    ASSERT_NE(dst->layout(), nullptr);
    EXPECT_EQ(rowWith(*dst, {{"distname", "Vale"}}), 0);
    // 5 rows: sections, general, SC, ST, Muslim
    EXPECT_EQ(dst->rowCount(), 5);
    double boys = 0;
    for (long long r = 1; r <= dst->rowCount(); ++r) boys += dst->getItem(r, "c1_b").toDouble();
    EXPECT_EQ(boys, 3 + 10 + 5 + 3 + 2);  // no closed, unrecorded, earlier or group-4 row
    const Object* caste = dst->layout()->findObject("item");
    ASSERT_NE(caste, nullptr);
    const long long sec = rowWith(*dst, {{"itemidgroup", "0"}}), sc = rowWith(*dst, {{"casteid", "2"}});
    ASSERT_GT(sec, 0);
    ASSERT_GT(sc, 0);
    EXPECT_FALSE(dst->objectVisible(*caste, sec));
    EXPECT_TRUE(dst->objectVisible(*caste, sc));
    EXPECT_EQ(test::cell(*dst, sc, 0, "item"), "SC");

    auto cls = retrieve("dw_rep_enrsummary_cls", "310101");
    ASSERT_NE(cls->layout(), nullptr);
    EXPECT_GT(cls->rowCount(), 0);
    EXPECT_EQ(rowWith(*cls, {{"itemidgroup", "0"}}), 0);

    auto sec4 = retrieve("dw_rep_secsummary_dst");
    ASSERT_NE(sec4->layout(), nullptr);
    EXPECT_EQ(sec4->rowCount(), 1);  // Hill alone
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrSummaryClass, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
