// The comparison layouts of the blockcard and viewmaker libraries on a census of two years, on
// every backend: a school that opens and one that closes between the years, two blocks of one
// district that share a name, a Muslim row inside the social groups, and a school without a valid
// cluster. Checked: the two years side by side, the decline and cohort highlights, the counts by
// category and management, the ratios and the villages without a school.
#include <gtest/gtest.h>

#include "catalogue/result_tables.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/proof_fixtures.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;
using test::run;

namespace {

const long long kGrey = 192 + 192 * 256 + 192 * 65536, kWhite = 16777215;
const Value null;
const char* const kCur = "2012-13";
const char* const kPrev = "2011-12";

struct School {
    const char* code;
    const char* cluster;
    int cat, mgt, rur;
    const char* year;
    std::optional<int> status;
    int boys, girls, rooms, male, female, noSex;
};
// A open in both years (enrolment 100 -> 90); B open in 2011-12 and closed in 2012-13; C new in
// 2012-13 in the other "North" block, its cluster code one character short; D in Beta.
const School kSchools[] = {
    {"29010100101", "2901010001", 1, 1, 1, "2011-12", 0, 60, 40, 4, 2, 1, 0},
    {"29010100101", "2901010001", 1, 1, 1, "2012-13", 0, 50, 40, 4, 2, 2, 0},
    {"29010100102", "2901010001", 2, 2, 1, "2011-12", 0, 30, 20, 2, 1, 1, 0},
    {"29010100102", "2901010001", 2, 2, 1, "2012-13", 1, 30, 20, 2, 1, 1, 0},
    {"29010200101", "290102000", 1, 1, 2, "2012-13", 0, 20, 25, 2, 1, 1, 1},
    {"29020100101", "2902010001", 1, 1, 1, "2011-12", 0, 10, 10, 1, 1, 0, 0},
    {"29020100101", "2902010001", 1, 1, 1, "2012-13", 0, 12, 10, 1, 1, 0, 0},
};
// Class figures (boys only) of item group 1 by school, year and social group.
struct Classes {
    const char* table;
    const char* school;
    const char* year;
    int group;
    std::vector<std::pair<int, int>> classes;
};
const Classes kClasses[] = {
    {"KARVO_Enrolment09", "29010100101", "2011-12", 1, {{1, 20}, {2, 15}, {9, 7}}},
    {"KARVO_Enrolment09", "29010100101", "2012-13", 1, {{1, 18}, {2, 25}, {3, 15}, {9, 8}}},
    {"KARVO_Enrolment09", "29010100101", "2012-13", 5, {{1, 1000}}},  // Muslims, already inside the groups
    {"KARVO_Enrolment09", "29010100102", "2011-12", 2, {{3, 4}}},
    {"KARVO_Enrolment09", "29010100102", "2012-13", 2, {{1, 99}}},  // closed
    {"KARVO_Enrolment09", "29010200101", "2012-13", 3, {{1, 5}}},
    {"KARVO_Enrolment09", "29020100101", "2012-13", 1, {{1, 11}}},
    {"KARVO_Repeaters09", "29010100101", "2011-12", 1, {{2, 5}, {3, 5}}},
    {"KARVO_Repeaters09", "29010100101", "2012-13", 1, {{3, 8}, {4, 5}}},
};

class CompareLayouts : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        db_ = std::make_unique<test::TestDb>(GetParam());
        db_->connect(tr_);
        for (const char* t :
             {"KARVO_District", "KARVO_Block", "KARVO_Cluster", "KARVO_Village", "KARVO_KeyVar", "KARVO_Master",
              "KARVO_SchMgt", "KARVO_SchCat", "KARVO_Enrolment09", "KARVO_Repeaters09", "KARVO_Repeaters"})
            ASSERT_EQ(db::createTableIfMissing(tr_, *census::table(t)), 0) << tr_.SQLErrText;
        ASSERT_EQ(db::createTableIfMissing(tr_, *catalogue::resultTable("KARVO_R_AnaRepByMCR")), 0) << tr_.SQLErrText;
        run(tr_, "INSERT INTO KARVO_SchMgt (SchMgt_Id, SchMgt_Desc) VALUES (0, 'All Managements'), (1, 'Department'),"
                 " (2, 'Private Aided')");
        run(tr_, "INSERT INTO KARVO_SchCat (SchCat_Id, SchCat_Desc) VALUES (0, 'All Categories'), (1, 'Primary'),"
                 " (2, 'Primary with Upper Primary')");
        run(tr_, "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Karnataka'),"
                 " ('2902', 'Beta', 'Karnataka')");
        run(tr_, "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901'),"
                 " ('290102', 'North', '2901'), ('290201', 'East', '2902')");
        run(tr_, "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2901010001', 'One', '290101', '2901'),"
                 " ('2902010001', 'Four', '290201', '2902')");
        run(tr_, "INSERT INTO KARVO_Village (VilCd, VilName, BlkCd) VALUES ('290101001', 'Hill', '290101'),"
                 " ('290101009', 'Lake', '290101'), ('290102001', 'Ford', '290102'), ('290201002', 'Dale', '290201')");
        for (const School& s : kSchools) {
            const std::string sc = s.code;
            const Value status = s.status ? Value(*s.status) : Value();
            for (const char* t : {"KARVO_KeyVar", "KARVO_Master"})
                run(tr_, std::string("INSERT INTO ") + t +
                             " (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, CluCd, BlkCd, DistCd, SchStatus)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {sc, s.year, s.cat, s.mgt, s.rur, s.cluster, sc.substr(0, 6), sc.substr(0, 4), status});
            run(tr_, "INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Enr_B, Enr_G, Tot_Cls,"
                     " Tch_M, Tch_F, Tch_NR) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {sc, s.year, s.cat, s.mgt, s.rur, s.boys, s.girls, s.rooms, s.male, s.female, s.noSex});
        }
        for (const Classes& c : kClasses) {
            const bool enr = std::string(c.table) == "KARVO_Enrolment09";
            std::string cols = std::string("SchCd, Ac_Year, ItemIdGroup, ") + (enr ? "CasteId" : "ItemId");
            std::string marks = "?, ?, 1, ?";
            db::Values binds = {c.school, c.year, c.group};
            for (const auto& [cls, n] : c.classes) {
                cols += ", C" + std::to_string(cls) + "_B";
                marks += ", ?";
                binds.emplace_back(n);
            }
            run(tr_, std::string("INSERT INTO ") + c.table + " (" + cols + ") VALUES (" + marks + ")", binds);
        }
        reg_.addLayoutFolder(TAVO_SOURCE_DIR "/layouts/blockcard", "blockcard");
        reg_.addLayoutFolder(TAVO_SOURCE_DIR "/layouts/viewmaker", "viewmaker");
    }

    std::unique_ptr<DataStore> retrieve(const std::string& layout, const ArgValues& args) {
        auto s = std::make_unique<DataStore>(&reg_);
        EXPECT_TRUE(s->setDataObject(layout)) << s->lastError();
        s->setTransObject(&tr_);
        EXPECT_GE(s->retrieve(args), 0) << layout << ": " << s->lastError();
        return s;
    }
    static std::string text(const DataStore& s, const std::string& object, long long row) {
        const Object* o = s.layout()->findObject(object);
        return o ? s.objectText(*o, row) : "no object " + object;
    }
    // The rows' values of a column, in the layout's order.
    static std::vector<std::string> column(const DataStore& s, const std::string& col) {
        std::vector<std::string> out;
        for (long long r = 1; r <= s.rowCount(); ++r) out.push_back(s.getItem(r, col).toString());
        return out;
    }
    static long long rowOf(const DataStore& s, const std::string& col, const std::string& value) {
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (s.getItem(r, col).toString() == value) return r;
        ADD_FAILURE() << "no row with " << col << " = " << value;
        return 1;
    }

    std::unique_ptr<test::TestDb> db_;
    db::Transaction tr_;
    rt::Registry reg_;
};

const std::vector<Value> kMgt2 = {Value(2)};

TEST_P(CompareLayouts, TwoYearsSideBySideWithTheirHighlights) {
    struct Case {
        const char* layout;
        ArgValues args;
        const char* keyColumn;
        const char* key;
        std::vector<std::pair<std::string, std::string>> figures;  // object: text
        std::set<std::string> grey;  // objects with a background rule that are shaded
    } cases[] = {
        // B closes: two schools the year before, one now; the enrolment fell, the new block's rose
        {"dw_rep_enr_compare_blk", {"2901", kCur, kPrev, null, null, null}, "blkcd", "290101",
         {{"schools_prevyear", "2"}, {"schools", "1"}, {"total_enrolment_prevyear", "150"}, {"total_enrolment", "90"},
          {"total_boys", "50"}, {"total_classrooms_prevyear", "6"}, {"total_classrooms", "4"}},
         {"schools", "total_boys", "total_girls", "total_enrolment", "total_classrooms"}},
        {"dw_rep_enr_compare_blk", {"2901", kCur, kPrev, null, null, null}, "blkcd", "290102",
         {{"schools_prevyear", "0"}, {"schools", "1"}, {"total_enrolment", "45"}}, {}},
        {"dw_rep_enr_compare_blk_g", {"2901", kCur, kPrev, null, kMgt2, null}, "blkcd", "290101",
         {{"schools_prevyear", "1"}, {"schools", "0"}, {"total_enrolment_prevyear", "50"}},
         {"schools", "total_boys", "total_girls", "total_enrolment", "total_classrooms"}},
        {"dw_rep_tch_compare_blk", {"2901", kCur, kPrev, null, null, null}, "blkcd", "290101",
         {{"total_boys_prevyear", "3"}, {"total_boys", "2"}, {"total_girls", "2"}, {"total_enrolment_prevyear", "5"},
          {"total_enrolment", "4"}},
         {"schools", "total_boys", "total_enrolment"}},
        // class 2 now (25) above class 1 the year before (20) is shaded; class 3 (15) against 15 is not;
        // the Muslim row and the closed school add nothing
        {"dw_rep_enrbyclass_compare2012_blk", {"2901", kCur, kPrev, null, null, null}, "blkcd", "290101",
         {{"sch_prevyear", "2"}, {"sch_currentyear", "1"}, {"c1_enr_prevyear", "20"}, {"c1_totenr_currentyear", "18"},
          {"c2_totenr_currentyear", "25"}, {"c3_enr_prevyear", "4"}, {"c3_totenr_currentyear", "15"}},
         {"c2_totenr_currentyear"}},
        {"dw_rep_enrbyclass_compare2012_dst", {kCur, kPrev, null, null, null}, "district_code", "2901",
         {{"sch_prevyear", "2"}, {"sch_currentyear", "2"}, {"c1_totenr_currentyear", "23"}},
         {"c2_totenr_currentyear"}},
        {"dw_rep_enrbyclass_compare2012_cls", {"290101", kCur, kPrev, null, null, null}, "clucd", "2901010001",
         {{"sch_prevyear", "2"}, {"c1_totenr_currentyear", "18"}}, {"c2_totenr_currentyear"}},
        {"dw_rep_enrbyclass912_compare2012_blk", {"2901", kCur, kPrev, null, null, null}, "blkcd", "290101",
         {{"c5_enr_prevyear", "39"}, {"c5_totenr_currentyear", "58"}, {"enr_p_1to8", "39"}, {"enr_c_1to8", "58"},
          {"c9_p", "7"}, {"c9_c", "8"}, {"enr_9to12_c", "8"}},
         {}},
        // repeaters of class 3 now (8) above class 2 the year before (5); class 4 (5) against 5 is not
        {"dw_rep_repbyclass_compare2012_blk", {"2901", kCur, kPrev, null, null, null}, "blkcd", "290101",
         {{"sch_prevyear", "1"}, {"c2_enr_prevyear", "5"}, {"c3_totenr_currentyear", "8"}, {"c4_totenr_currentyear", "5"}},
         {"c3_totenr_currentyear"}},
        {"dw_rep_repbyclass_compare2012_dst_g", {kCur, kPrev, null, std::vector<Value>{Value(1)}, null}, "district_code",
         "2901", {{"sch_currentyear", "1"}, {"c3_totenr_currentyear", "8"}}, {"c3_totenr_currentyear"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.key);
        auto s = retrieve(c.layout, c.args);
        ASSERT_GT(s->rowCount(), 0);
        const long long row = rowOf(*s, c.keyColumn, c.key);
        for (const auto& [object, want] : c.figures) EXPECT_EQ(text(*s, object, row), want) << object;
        int rules = 0;
        for (const Object& o : s->layout()->band(BandKind::Detail)->objects) {
            if (o.background.empty()) continue;
            ++rules;
            EXPECT_EQ(s->evaluate(o.background, row).toInt(), c.grey.count(o.name) ? kGrey : kWhite) << o.name;
        }
        // the class-wise totals by stage are never shaded; the others shade current-year figures
        if (std::string(c.layout).starts_with("dw_rep_enrbyclass912"))
            EXPECT_EQ(rules, 0);
        else
            EXPECT_GT(rules, 0);
    }
}

// The district comparison of repeaters by class takes a school's repeaters from the 2009 form where
// it has a row of the year and from the older form otherwise (the year before 2009-10 is held only
// there): school B of 2011-12 has only the older form's row, school A both, of which the 2009 form
// counts.
TEST_P(CompareLayouts, RepeatersOfASchoolWithoutTheItemFormComeFromTheOlderForm) {
    run(tr_,
        "INSERT INTO KARVO_Repeaters (SchCd, Ac_Year, C3_FailB, C3_AbsG, C5_ReadB) VALUES ('29010100102', ?, 2, 1, 4),"
        " ('29010100101', ?, 0, 0, 50)",
        {kPrev, kPrev});
    reg_.addLayoutFolder(TAVO_GENERATED_LAYOUTS "/host", "host");
    for (const char* layout : {"dw_rep_Rptr_Compare_dst", "dw_rep_Rptr_Compare_dst_G"}) {
        SCOPED_TRACE(layout);
        const bool group = std::string(layout).ends_with("_G");
        auto s = retrieve(layout, group ? ArgValues{kCur, kPrev, null, std::vector<Value>{Value(1), Value(2)}, null}
                                        : ArgValues{kCur, kPrev, null, null, null});
        const long long row = rowOf(*s, "place_code", "2901");
        EXPECT_EQ(s->getItem(row, "c2_p").toInt(), 5);
        EXPECT_EQ(s->getItem(row, "c3_p").toInt(), 5 + 3);
        EXPECT_EQ(s->getItem(row, "c5_p").toInt(), 4);
        EXPECT_EQ(s->getItem(row, "c3").toInt(), 8);
        EXPECT_EQ(s->getItem(row, "c4").toInt(), 5);
    }
}

TEST_P(CompareLayouts, ADistrictReportListsItsOwnBlocksByCodeAndTheTotalsAddUp) {
    for (const char* layout : {"dw_rep_enr_compare_blk", "dw_rep_enrbyclass_compare2012_blk",
                               "dw_rep_repbyclass_compare2012_blk", "dw_rep_schwithoutcluster_blk"}) {
        SCOPED_TRACE(layout);
        const bool oneYear = std::string(layout) == "dw_rep_schwithoutcluster_blk";
        auto s = oneYear ? retrieve(layout, {"2901", kCur, null, null, null})
                         : retrieve(layout, {"2901", kCur, kPrev, null, null, null});
        // the two "North" blocks stay apart, and Beta's block is not listed
        EXPECT_EQ(column(*s, "blkcd"), (std::vector<std::string>{"290101", "290102"}));
    }
    auto s = retrieve("dw_rep_enr_compare_blk", {"2901", kCur, kPrev, null, null, null});
    const Object* total = s->layout()->findObject("s_total_enrolment");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(s->evaluate(total->expr, 1).toInt(), 135);
}

TEST_P(CompareLayouts, SchoolCountsCountOpenSchoolsOnly) {
    struct Case {
        const char* layout;
        ArgValues args;
        const char* keyColumn;
        const char* key;
        std::vector<std::pair<std::string, std::string>> figures;
        long long rows;
    } cases[] = {
        // only A is open in both years in Alpha (B closed, C new)
        {"dw_rep_commonschbymgt_blk", {"2901", kCur, kPrev}, "blkcd", "290101", {{"cat1", "1"}, {"tot_cat", "1"}}, 1},
        {"dw_rep_schbycat_blk", {"2901", kCur, null, null}, "blkcd", "290101", {{"cat1", "1"}, {"cat2", "0"}, {"tot_cat", "1"}}, 2},
        {"dw_rep_schbycat_blk", {"2901", kPrev, null, null}, "blkcd", "290101", {{"cat1", "1"}, {"cat2", "1"}, {"tot_cat", "2"}}, 1},
        {"dw_rep_schbyschtype_blk", {"2901", kCur, null, 1}, "blkcd", "290101", {{"schtype", "No-Response"}, {"tot_cat", "1"}}, 1},
        {"dw_rep_schbycat2012_blk", {"2901", kPrev, null, null}, "schmgt", "2", {{"cat2", "1"}, {"tot_cat", "1"}}, 2},
        // the management chosen changes nothing: every management keeps its row
        {"dw_rep_schbycat2012_blk", {"2901", kPrev, 2, null}, "schmgt", "2", {{"cat2", "1"}, {"tot_cat", "1"}}, 2},
        {"dw_rep_schbymgt_blk", {"2901", kCur, null}, "blkcd", "290102", {{"cat1", "1"}, {"tot_cat", "1"}}, 2},
        // the closed school is not drawn in the graph
        {"dw_rep_schbymgt_blk_grp", {"2901", kCur, null}, "schmgt", "1", {{"schbymgt", "2"}}, 1},
        {"dw_rep_enrbycat2012_dst", {kCur, null, null}, "distcd", "2901", {{"cat1", "135"}, {"tot_cat", "135"}}, 2},
        {"dw_rep_tchbycat2012_blk", {"2901", kCur, null, null}, "blkcd", "290102", {{"cat1", "3"}, {"tot_cat", "3"}}, 2},
        {"dw_rep_enrbycat2012_dst", {kCur, 2, null}, "distcd", "2901", {{"cat1", "135"}, {"tot_cat", "135"}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.key);
        auto s = retrieve(c.layout, c.args);
        ASSERT_EQ(s->rowCount(), c.rows);
        if (c.rows == 0) continue;
        const long long row = rowOf(*s, c.keyColumn, c.key);
        // a graph has no cells: its figures are the rows' values
        const bool graph = s->layout()->style == Style::Graph;
        for (const auto& [object, want] : c.figures)
            EXPECT_EQ(graph ? s->getItem(row, object).toString() : text(*s, object, row), want) << object;
    }
}

TEST_P(CompareLayouts, RatiosWithoutTeachersAreBlankAndVillagesWithoutASchoolAreListed) {
    auto s = retrieve("dw_rep_schwithoutcluster_blk", {"2901", kCur, null, null, null});
    // C's cluster code is one character short: it is the one school listed, in its block
    const long long c = rowOf(*s, "blkcd", "290102"), a = rowOf(*s, "blkcd", "290101");
    EXPECT_EQ(text(*s, "schools", c), "1");
    EXPECT_EQ(text(*s, "ptr", c), "15.00");
    EXPECT_EQ(text(*s, "scr", c), "22.50");
    EXPECT_EQ(text(*s, "schools", a), "0");
    EXPECT_EQ(text(*s, "ptr", a), "");
    EXPECT_EQ(text(*s, "scr", a), "");

    auto v = retrieve("dw_rep_vilwithoutsch_dst", {kCur});
    EXPECT_EQ(column(*v, "vilcd"), (std::vector<std::string>{"290101009", "290201002"}));
    auto b = retrieve("dw_rep_vilwithoutsch_blk", {"2901", kCur});
    EXPECT_EQ(column(*b, "vilcd"), std::vector<std::string>{"290101009"});
    // the year before, C's village had no school yet
    auto p = retrieve("dw_rep_vilwithoutsch_blk", {"2901", kPrev});
    EXPECT_EQ(column(*p, "vilcd"), (std::vector<std::string>{"290101009", "290102001"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, CompareLayouts, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
