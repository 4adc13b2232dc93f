// The repeater layouts of the viewmaker library (caste against reason, and by reason) on a small
// census, on every backend.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "platform/layout/saveas.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/proof_fixtures.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

// Colours as one number with red in the lowest byte: 255 is full red alone, and 16777215 is 255 *
// 65536 + 255 * 256 + 255, all three parts full.
const long long kRed = 255, kWhite = 16777215, kBlack = 0;

// GoogleTest builds a new fixture for each test and backend, so each test gets its own TestDb
// object, transaction and registry, and SetUp fills the census anew. Changes a test makes through
// exec are therefore made after that fill, never before it.
class RepeaterLayouts : public ::testing::TestWithParam<test::Backend> {
protected:
    // The order matters: the transaction must be connected before the census can be written
    // through it. If the fill fails fatally, SetUp returns there and GoogleTest skips the test
    // body, so no test runs on a half-filled census.
    void SetUp() override {
        db_ = std::make_unique<test::TestDb>(GetParam());
        db_->connect(tr_);
        ASSERT_NO_FATAL_FAILURE(test::fillRepeaterCensus(tr_));
        // Each library name is registered twice, once for the layouts kept in the source tree and
        // once for the generated ones, so that a test can name a layout without knowing which
        // folder holds it.
        reg_.addLayoutFolder(TAVO_SOURCE_DIR "/layouts/viewmaker", "viewmaker");
        reg_.addLayoutFolder(TAVO_GENERATED_LAYOUTS "/viewmaker", "viewmaker");
        reg_.addLayoutFolder(TAVO_SOURCE_DIR "/layouts/host", "host");
        reg_.addLayoutFolder(TAVO_GENERATED_LAYOUTS "/host", "host");
    }
    // ASSERT_EQ returns only from this helper, not from the test that calls it: after a failed
    // statement the test is marked as failed but goes on.
    void exec(const std::string& sql, const db::Values& binds = {}) {
        ASSERT_EQ(tr_.execute(sql, binds), 0) << sql << ": " << tr_.SQLErrText;
    }

    // Retrieves a layout; wantRows < 0 only asks for a successful retrieval.
    std::unique_ptr<DataStore> retrieve(const std::string& layout, const ArgValues& args, long long wantRows = -1) {
        // The store is handed pointers to the fixture's registry and transaction, so it is meant
        // to be used within the test that retrieved it.
        auto s = std::make_unique<DataStore>(&reg_);
        EXPECT_TRUE(s->setDataObject(layout)) << s->lastError();
        s->setTransObject(&tr_);
        const long long n = s->retrieve(args);
        // A count below 0 fails in both branches. The expectations do not stop the test, so the
        // caller gets a store even after a failure; tests that go on to read rows without giving
        // wantRows check rowCount() first. The unbraced else belongs to this if, because
        // GoogleTest's macros are written to guard against a dangling else.
        if (wantRows >= 0) EXPECT_EQ(n, wantRows) << layout << ": " << s->lastError();
        else EXPECT_GE(n, 0) << layout << ": " << s->lastError();
        return s;
    }
    // The text of an object as shown for a row, with the group level passed on for objects in
    // group bands. An unknown object gives a text that names it, so the comparison fails readably
    // instead of following a null pointer.
    static std::string text(const DataStore& s, const std::string& object, long long row = 1, int level = 0) {
        const Object* o = s.layout()->findObject(object);
        return o ? s.objectText(*o, row, level) : "no object " + object;
    }
    // The row whose column holds the value.
    static long long rowOf(const DataStore& s, const std::string& column, const std::string& value) {
        // Rows count from 1, and the first match wins: for a district with several reason rows
        // this is the first of them. With no match the failure is recorded and row 1 returned, so
        // the caller still has a row number to go on with.
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (s.getItem(r, column).toString() == value) return r;
        ADD_FAILURE() << "no row with " << column << " = " << value;
        return 1;
    }

    // Members are destroyed in reverse order, so the registry and the transaction go before the
    // database the transaction is connected to. Keep db_ declared first.
    std::unique_ptr<test::TestDb> db_;
    db::Transaction tr_;
    rt::Registry reg_;
};

// Stands for "no filter" in the retrieval arguments, whose order is the place code (where the
// layout takes one), the year, the school category, the management and the area. In the group
// twins, whose names end in _g, the management is a list instead of a single code.
const Value null;

}  // namespace

// Retrieves the layouts with the arguments each one takes and checks the exact row count. The
// counts also check each other: the school list has 4 rows unfiltered, 3 for management 1 in its
// group twin and 1 for management 2.
TEST_P(RepeaterLayouts, EveryMemberRetrievesWithItsDispatcherArguments) {
    // An empty list is not the same as null: null leaves a filter off, while the empty list
    // matches no management, which is why the case using it expects 0 rows.
    const std::vector<Value> mgt1 = {Value(1)}, both = {Value(1), Value(2)}, none = {};
    struct Case {
        const char* layout;
        ArgValues args;
        long long rows;
    } cases[] = {
        {"dw_rep_rptrbycaste_vs_reason_state", {"2012-13", null, null, null}, 1},
        {"dw_rep_rptrbycaste_vs_reason_dst", {"2012-13", null, null, null}, 2},
        {"dw_rep_rptrbycaste_vs_reason_list", {"2012-13", null, null, null}, 4},
        {"dw_rep_rptrbycaste_vs_reason_blk", {"2901", "2012-13", null, null, null}, 2},
        {"dw_rep_rptrbycaste_vs_reason_cls", {"290101", "2012-13", null, null, null}, 2},
        {"dw_rep_rptrbycaste_vs_reason_sch", {"2901010001", "2012-13", null, null, null}, 1},
        {"dw_rep_rptrbycaste_vs_reason_state_g", {"2012-13", null, both, null}, 1},
        {"dw_rep_rptrbycaste_vs_reason_dst_g", {"2012-13", null, mgt1, null}, 2},
        {"dw_rep_rptrbycaste_vs_reason_list_g", {"2012-13", null, mgt1, null}, 3},
        {"dw_rep_rptrbycaste_vs_reason_blk_g", {"2901", "2012-13", null, mgt1, null}, 2},
        {"dw_rep_rptrbycaste_vs_reason_cls_g", {"290101", "2012-13", null, mgt1, null}, 1},
        {"dw_rep_rptrbycaste_vs_reason_sch_g", {"2901010002", "2012-13", null, none, null}, 0},
        {"dw_rep_rptrbyreason_state", {"2012-13", null, null, null}, 4},
        {"dw_rep_rptrbyreason_dst", {"2012-13", null, null, null}, 4},
        {"dw_rep_rptrbyreason_state_g", {"2012-13", null, std::vector<Value>{Value(2)}, null}, 2},
        // a single code matches exactly that code
        {"dw_rep_rptrbycaste_vs_reason_list", {"2012-13", 2, null, null}, 1},
        {"dw_rep_rptrbycaste_vs_reason_list", {"2012-13", null, 2, null}, 1},
        {"dw_rep_rptrbycaste_vs_reason_list", {"2012-13", null, null, 2}, 1},
        {"dw_rep_rptrbycaste_vs_reason_dst", {"2011-12", null, null, null}, 1},
        {"dw_rep_rptrbycaste_vs_reason_dst", {"2010-11", null, null, null}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout, c.args, c.rows);
        const Layout& l = *s->layout();
        // Management text in the plain members, the run-time text t_mgt in the group twins.
        const bool g = std::string(c.layout).ends_with("_g");
        // columnIndex is below 0 for a column the layout lacks, so both sides are true for a group
        // twin and both false for a plain member. These checks and the table number text below
        // also run for the cases with 0 rows, so they must not depend on retrieved data.
        EXPECT_EQ(l.columnIndex("karvo_schmgt_schmgt_desc") < 0, g);
        EXPECT_EQ(l.findObject("t_mgt") != nullptr, g);
        EXPECT_EQ(text(*s, "t_tableno"), "Table No. :");
        EXPECT_EQ(l.findObject("t_caste"), nullptr);
        EXPECT_NE(l.findObject("ver_t"), nullptr);
        EXPECT_EQ(l.columnIndex("c12_g") >= 0, true);
    }
}

// A spreadsheet or text save heads the columns of the places and the reasons as the page calls
// them, and shows each reason's text, not its code.
TEST_P(RepeaterLayouts, SavesHeadThePlacesAndReasonsAsThePageDoes) {
    // This layout has both a place column and coded reason columns, so one file shows whether
    // headings and code texts are both translated.
    auto s = retrieve("dw_rep_rptrbyreason_dst", {"2012-13", null, null, null}, 4);
    test::TempDir dir;
    const std::string csv = dir.file("reasons.csv");
    ASSERT_EQ(saveAs(*s, csv, SaveAsType::CSVHeaders).error(), "");
    std::ifstream in(csv);
    // The empty braces make the end-of-stream iterator, so all receives the whole file, headings
    // and rows.
    std::string head, all((std::istreambuf_iterator<char>(in)), {});
    head = all.substr(0, all.find('\n'));
    // rfind with position 0 can only match at the start, so this is a "starts with" test. The
    // comma that ends the expected text makes sure Management is a complete heading with more
    // columns after it.
    EXPECT_EQ(head.rfind("District Code,District,Item Group,Reason,Category,Management,", 0), 0u) << head;
    // The prefix of the database column names must not show up in any heading, including those
    // after the ones compared above.
    EXPECT_EQ(head.find("karvo_"), std::string::npos) << head;
    EXPECT_NE(all.find("Failed in the annual examination"), std::string::npos) << all;
}

// Compares the repeaters counted by caste with those counted by reason and checks that a
// difference is marked. A reason figure of 0 differs from a caste figure of 7 and is red, as for
// Alpha's c6_g; an empty reason figure is no mismatch, as for block South, where the same 7 stands
// against nothing and stays white.
TEST_P(RepeaterLayouts, ComparisonFiguresTotalsAndRedMismatches) {
    struct Case {
        const char* layout;
        ArgValues args;
        const char* keyColumn;  // "" for the one state row
        const char* key;
        // Keyed by the caste column; the reason figure is read from the column of the same name
        // with _rsn added. Only a sample of the columns needs to be listed here.
        std::map<std::string, std::pair<std::string, std::string>> figures;  // column: caste, reason
        // This set must be complete, unlike the figures: the loop below checks all 24 reason
        // columns and expects each one not named here to be black on white.
        std::set<std::string> red;  // reason columns drawn red
    } cases[] = {
        {"dw_rep_rptrbycaste_vs_reason_state", {"2012-13", null, null, null}, "", "",
         {{"c1_b", {"4", "4"}}, {"c1_g", {"2", "2"}}, {"c2_b", {"5", "4"}}, {"c6_g", {"7", "0"}}, {"c12_g", {"1", "1"}}},
         {"c2_b_rsn", "c6_g_rsn"}},
        {"dw_rep_rptrbycaste_vs_reason_dst", {"2012-13", null, null, null}, "karvo_keyvar_distname", "Alpha",
         {{"c2_b", {"5", "4"}}, {"c6_g", {"7", "0"}}, {"c5_b", {"0", "0"}}}, {"c2_b_rsn", "c6_g_rsn"}},
        {"dw_rep_rptrbycaste_vs_reason_dst", {"2012-13", null, null, null}, "karvo_keyvar_distname", "Beta",
         {{"c5_b", {"2", "2"}}}, {}},
        // Cedar alone in South: no reason rows at all, so the reason figures are empty, not red.
        {"dw_rep_rptrbycaste_vs_reason_blk", {"2901", "2012-13", null, null, null}, "karvo_block_blkname", "South",
         {{"c6_g", {"7", ""}}}, {}},
        {"dw_rep_rptrbycaste_vs_reason_list", {"2012-13", null, null, null}, "karvo_keyvar_schname", "Cedar",
         {{"c6_g", {"7", ""}}, {"c1_b", {"0", ""}}}, {}},
        {"dw_rep_rptrbycaste_vs_reason_cls", {"290101", "2012-13", null, null, null}, "karvo_cluster_cluname", "Two",
         {{"c2_b", {"5", "4"}}}, {"c2_b_rsn"}},
        {"dw_rep_rptrbycaste_vs_reason_sch", {"2901010001", "2012-13", null, null, null}, "karvo_keyvar_schname",
         "Amber", {{"c1_b", {"4", "4"}}}, {}},
        {"dw_rep_rptrbycaste_vs_reason_dst_g", {"2012-13", null, std::vector<Value>{Value(1)}, null},
         "karvo_keyvar_distname", "Alpha", {{"c2_b", {"0", "0"}}, {"c6_g", {"7", "0"}}}, {"c6_g_rsn"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.key);
        auto s = retrieve(c.layout, c.args);
        ASSERT_GT(s->rowCount(), 0);
        // An empty keyColumn means the layout has a single row, so there is nothing to search for.
        const long long row = *c.keyColumn ? rowOf(*s, c.keyColumn, c.key) : 1;
        for (const auto& [col, want] : c.figures) {
            EXPECT_EQ(text(*s, col, row), want.first) << col;
            EXPECT_EQ(text(*s, col + "_rsn", row), want.second) << col << "_rsn";
        }
        // Every one of the 24 reason figures: red on white text exactly where it differs.
        int checked = 0;
        for (int n = 1; n <= 12; ++n)
            for (const char* sx : {"_b", "_g"}) {
                // Builds the pair of names for a class and sex, from c1_b and c1_b_rsn to c12_g
                // and c12_g_rsn.
                const std::string caste = "c" + std::to_string(n) + sx, reason = caste + "_rsn";
                const Object* o = s->layout()->findObject(reason);
                ASSERT_NE(o, nullptr) << reason;
                const bool red = c.red.count(reason) > 0;
                // The colours are expressions evaluated for the row, so one layout gives red for
                // Alpha's c2_b_rsn and white for Beta's.
                EXPECT_EQ(s->evaluate(o->background, row).toInt(), red ? kRed : kWhite) << reason;
                EXPECT_EQ(s->evaluate(o->color, row).toInt(), red ? kWhite : kBlack) << reason;
                const Object* plain = s->layout()->findObject(caste);
                ASSERT_NE(plain, nullptr);
                EXPECT_TRUE(plain->background.empty() && plain->color.empty()) << caste << " is never coloured";
                ++checked;
            }
        EXPECT_EQ(checked, 24);
    }
}

// Checks the structure of the layouts (group levels, their header labels, the summary band) and
// the row order it goes with, then the summary figures, their colours and the row ranges of the
// groups.
TEST_P(RepeaterLayouts, GroupsSortOrderAndSummaries) {
    const ArgValues all = {"2012-13", null, null, null};
    struct Case {
        const char* layout;
        ArgValues args;
        std::vector<std::string> groupBy;    // level 1 first
        // Runs parallel to groupBy and must have the same length, as both are read with one index.
        // The empty text means the header does not begin with a text object, as in the school
        // layout.
        std::vector<std::string> headerTexts;  // the label of each level's header ("" = none)
        const char* summary;                  // "" = no summary band
        const char* sortColumn;
        // The values expected in sortColumn from row 1 on; left empty, no order is checked.
        std::vector<std::string> order;
    } cases[] = {
        {"dw_rep_rptrbycaste_vs_reason_state", all, {}, {}, "", "", {}},
        {"dw_rep_rptrbycaste_vs_reason_state_g", {"2012-13", null, std::vector<Value>{Value(1)}, null}, {}, {}, "", "", {}},
        {"dw_rep_rptrbycaste_vs_reason_dst", all, {"distcd"}, {"District :"}, "All Districts", "karvo_keyvar_distname",
         {"Alpha", "Beta"}},
        {"dw_rep_rptrbycaste_vs_reason_blk", {"2901", "2012-13", null, null, null}, {"karvo_block_blkname"},
         {"Block :"}, "All Blocks", "karvo_block_blkname", {"North", "South"}},
        {"dw_rep_rptrbycaste_vs_reason_cls", {"290101", "2012-13", null, null, null}, {"karvo_cluster_cluname"},
         {"Cluster :"}, "All Clusters", "karvo_cluster_cluname", {"One", "Two"}},
        {"dw_rep_rptrbycaste_vs_reason_sch_g", {"2901010001", "2012-13", null, std::vector<Value>{Value(1)}, null},
         {"karvo_keyvar_schname"}, {""}, "All Schools", "karvo_keyvar_schname", {"Amber"}},
        {"dw_rep_rptrbycaste_vs_reason_list", all,
         {"karvo_keyvar_distname", "karvo_block_blkname", "karvo_cluster_cluname", "karvo_keyvar_schname"},
         {"District :", "Block :", "Cluster :", "School :"}, "All Schools", "karvo_keyvar_schname",
         {"Amber", "Birch", "Cedar", "Delta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout, c.args);
        const Layout& l = *s->layout();
        // Must stop the test on a mismatch, since the loop below indexes l.groups by the size of
        // the expected list.
        ASSERT_EQ(l.groups.size(), c.groupBy.size());
        for (size_t i = 0; i < c.groupBy.size(); ++i) {
            EXPECT_EQ(l.groups[i].by, std::vector<std::string>{c.groupBy[i]});
            // Group levels count from 1, the vector from 0: l.groups[0] belongs to the header band
            // of level 1.
            const Band* h = l.band(BandKind::GroupHeader, static_cast<int>(i + 1));
            ASSERT_NE(h, nullptr);
            const std::string first = h->objects[0].kind == ObjectKind::Text ? h->objects[0].text : "";
            EXPECT_EQ(first, c.headerTexts[i]);
        }
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(s->getItem(static_cast<long long>(i + 1), c.sortColumn).toString(), c.order[i]);
        const Band* sum = l.band(BandKind::Summary);
        if (!*c.summary) {
            EXPECT_EQ(sum, nullptr);
            continue;
        }
        ASSERT_NE(sum, nullptr);
        EXPECT_EQ(sum->objects[0].text, c.summary);
        // Each of the 48 figures is summed under its column; the caste totals are never coloured,
        // the reason totals are marked where they differ (below).
        int totals = 0;
        // 48 is 12 classes times 2 sexes times 2 counts, by caste and by reason. Only computed
        // objects are counted, so the label in objects[0] is left out.
        for (const auto& o : sum->objects) {
            if (o.kind != ObjectKind::Compute) continue;
            ++totals;
            // The length test comes first because size() - 4 is unsigned: for a shorter name it
            // would wrap round to a huge position and compare would throw.
            const bool reason = o.name.size() > 4 && o.name.compare(o.name.size() - 4, 4, "_rsn") == 0;
            EXPECT_EQ(o.background.empty() && o.color.empty(), !reason) << o.name;
        }
        EXPECT_EQ(totals, 48);
    }
    // The district totals over both districts.
    auto dst = retrieve("dw_rep_rptrbycaste_vs_reason_dst", all, 2);
    // The summary adds up the district rows: s_c5_b is Alpha's 0 plus Beta's 2, and s_c2_b_rsn
    // stays at 4 against the caste total of 5, which makes it one of the red totals below.
    struct Total {
        const char* object;
        const char* want;
    } totals[] = {{"s_c1_b", "4"}, {"s_c1_b_rsn", "4"}, {"s_c2_b", "5"}, {"s_c2_b_rsn", "4"},
                  {"s_c5_b", "2"}, {"s_c6_g", "7"},     {"s_c6_g_rsn", "0"}, {"s_c12_g", "1"}};
    for (const auto& t : totals) EXPECT_EQ(text(*dst, t.object, 1), t.want) << t.object;
    // A reason total that differs from its caste total is red on white text, as a row's figure is.
    for (const auto& [object, red] : std::vector<std::pair<std::string, bool>>{
             {"s_c1_b_rsn", false}, {"s_c2_b_rsn", true}, {"s_c6_g_rsn", true}, {"s_c12_g_rsn", false}}) {
        const Object* o = dst->layout()->findObject(object);
        ASSERT_NE(o, nullptr) << object;
        EXPECT_EQ(dst->evaluate(o->background, 1).toInt(), red ? kRed : kWhite) << object;
        EXPECT_EQ(dst->evaluate(o->color, 1).toInt(), red ? kWhite : kBlack) << object;
    }
    // The list: a group per district, block, cluster and school.
    auto list = retrieve("dw_rep_rptrbycaste_vs_reason_list", all, 4);
    using Ranges = std::vector<std::pair<long long, long long>>;
    // Ranges are first and last row, both included. The first district holds rows 1 to 3, split by
    // block into 1 to 2 and Cedar's row 3; Delta's row 4 is a district and a block of its own. The
    // extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(list->groupRanges(1), (Ranges{{1, 3}, {4, 4}}));
    EXPECT_EQ(list->groupRanges(2), (Ranges{{1, 2}, {3, 3}, {4, 4}}));
    EXPECT_EQ(list->groupRanges(4).size(), 4u);
}

// Checks the fixed texts of the page header and the texts shown for the filters. Codes 1, 2, 2 for
// category, management and area must read Primary, Private Aided and Urban Areas, and null must
// read as the "All" text of each.
TEST_P(RepeaterLayouts, PageHeaderTexts) {
    struct Case {
        const char* layout;
        ArgValues args;
        const char* title;
        bool karvo2010;
        const char* area;
        const char* category;
        const char* management;  // "" where the group twin's t_mgt stands
    } cases[] = {
        {"dw_rep_rptrbycaste_vs_reason_dst", {"2012-13", null, null, null},
         "C o m p a r e    R e p e a t e r s      b y      C a s t e    a n d    R e p e a t e r s    b y      R e a s o n s",
         true, "All Areas", "All Categories", "All Managements"},
        {"dw_rep_rptrbycaste_vs_reason_list", {"2012-13", 1, 2, 2},
         "C o m p a r e    R e p e a t e r s      b y      C a s t e    a n d    R e p e a t e r s    b y      R e a s o n s",
         true, "Urban Areas", "Primary", "Private Aided"},
        {"dw_rep_rptrbycaste_vs_reason_blk_g", {"2901", "2012-13", null, std::vector<Value>{Value(1)}, 1},
         "C o m p a r e    R e p e a t e r s      b y      C a s t e    a n d    R e p e a t e r s    b y      R e a s o n s",
         true, "Rural Areas", "All Categories", ""},
        {"dw_rep_rptrbyreason_state", {"2012-13", null, null, null},
         "R e p e a t e r s      b y      R e a s o n    o f    R e p e a t i t i o n", false, "All Areas",
         "All Categories", "All Managements"},
        {"dw_rep_rptrbyreason_state_g", {"2012-13", 1, std::vector<Value>{Value(1)}, null},
         "R e p e a t e r s      b y      R e a s o n    o f    R e p e a t i t i o n", false, "All Areas",
         "Primary", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout, c.args);
        // The filter texts are read from row 1, so a retrieval without rows could not be checked.
        ASSERT_GT(s->rowCount(), 0);
        const Band* h = s->layout()->band(BandKind::Header);
        ASSERT_NE(h, nullptr);
        std::vector<std::string> texts;
        for (const auto& o : h->objects)
            if (o.kind == ObjectKind::Text) texts.push_back(o.text);
        // Compares whole texts, so the spaces inside the spread-out titles count too.
        auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
        EXPECT_TRUE(has(c.title));
        EXPECT_EQ(has("KARVO 2010"), c.karvo2010);
        for (const char* label : {"State :", "Category :", "Management :", "Rural / Urban :", "Year  :"})
            EXPECT_TRUE(has(label)) << label;
        for (const char* cls : {"Class I", "Class IV", "Class VIII", "Class XII"}) EXPECT_TRUE(has(cls)) << cls;
        // Each class heading stands over the boys and girls of its class.
        const std::vector<std::string> roman = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
        const auto& grid = s->layout()->grid;
        for (const auto& o : h->objects) {
            if (o.kind != ObjectKind::Text || !o.text.starts_with("Class ")) continue;
            // Turns the numeral into the class number: "Class IV" leaves "IV", found at index 3,
            // so n is 4 and the heading must reach from c4_b to c4_g. A numeral not in the list
            // gives 13, so the comparison would look for c13_b and fail.
            const auto n = std::to_string(std::find(roman.begin(), roman.end(), o.text.substr(6)) - roman.begin() + 1);
            // A negative gridFirst would become a huge index in the cast below, so the test stops
            // here.
            ASSERT_GE(o.gridFirst, 0) << o.text;
            EXPECT_EQ(grid[static_cast<size_t>(o.gridFirst)], "c" + n + "_b") << o.text;
            EXPECT_EQ(grid[static_cast<size_t>(o.gridLast)], "c" + n + "_g") << o.text;
        }
        EXPECT_EQ(text(*s, "ac_year_t"), "Year  :");
        EXPECT_EQ(text(*s, "year_c"), "2012-13");
        EXPECT_EQ(text(*s, "rururb_c"), c.area);
        // getItemText gives the text shown for the value, where getItem gives the value itself.
        EXPECT_EQ(s->getItemText(1, "karvo_schcat_schcat_desc"), c.category);
        // In a group twin t_mgt is filled at run time by the caller. This test sets nothing, so it
        // must come out empty.
        if (*c.management) EXPECT_EQ(s->getItemText(1, "karvo_schmgt_schmgt_desc"), c.management);
        else EXPECT_EQ(text(*s, "t_mgt"), "");
    }
}

// Each row is one reason, ordered by its code, so for the state the row number equals the reason
// code.
TEST_P(RepeaterLayouts, ReasonFamilyItemsAndGroupTotals) {
    auto st = retrieve("dw_rep_rptrbyreason_state", {"2012-13", null, null, null}, 4);
    const char* reasons[] = {"Failed in the annual examination", "Long absence", "Re-admitted after dropping out",
                             "Other reasons"};
    for (long long r = 1; r <= 4; ++r) {
        EXPECT_EQ(st->getItem(r, "karvo_repeaters09_itemid").toInt(), r);
        EXPECT_EQ(st->getItemText(r, "karvo_repeaters09_itemid"), reasons[r - 1]);
        EXPECT_EQ(st->getItemText(r, "karvo_repeaters09_itemidgroup"),
                  "Repeaters by Reasons of Repeatition ( out of Total )");
    }
    EXPECT_EQ(text(*st, "c2_b", 2), "3");
    EXPECT_EQ(text(*st, "c2_b", 4), "1");
    // The group total adds the reasons together: for class II boys, 3 under reason 2 and 1 under
    // reason 4 give 4.
    EXPECT_EQ(text(*st, "t_c2_b", 1, 1), "4");
    EXPECT_EQ(text(*st, "t_c1_b", 1, 1), "4");
    EXPECT_EQ(text(*st, "t_c5_b", 1, 1), "2");
    const Band* trailer = st->layout()->band(BandKind::GroupTrailer, 1);
    ASSERT_NE(trailer, nullptr);
    EXPECT_EQ(trailer->objects[0].text, "Total");
    EXPECT_EQ(st->layout()->findObject("t_c2_b")->expr.text(), "sum(c2_b for group 1)");

    // By district: district first, then the item group; totals per district.
    auto dst = retrieve("dw_rep_rptrbyreason_dst", {"2012-13", null, null, null}, 4);
    EXPECT_EQ(dst->getItem(1, "karvo_keyvar_distname").toString(), "Alpha");
    EXPECT_EQ(dst->getItem(4, "karvo_keyvar_distname").toString(), "Beta");
    const long long beta = rowOf(*dst, "karvo_keyvar_distname", "Beta");
    // The row picks the group whose total is computed. Row 1 lies in Alpha and Beta's row in Beta,
    // so the state's 2 boys of class V split into 0 and 2. The level is 2 here, not 1, because the
    // district takes the outer level.
    EXPECT_EQ(text(*dst, "t_c2_b", 1, 2), "4");
    EXPECT_EQ(text(*dst, "t_c5_b", 1, 2), "0");
    EXPECT_EQ(text(*dst, "t_c5_b", beta, 2), "2");
    EXPECT_EQ(dst->layout()->findObject("t_c2_b")->expr.text(), "sum(c2_b for group 2)");

    auto g = retrieve("dw_rep_rptrbyreason_state_g", {"2012-13", null, std::vector<Value>{Value(2)}, null}, 2);
    // With management 2 alone, the two reasons left move up to rows 1 and 2 but keep the figures
    // they had at rows 2 and 4 for the state.
    EXPECT_EQ(text(*g, "c2_b", 1), "3");
    EXPECT_EQ(text(*g, "c2_b", 2), "1");
}

// A null category finds its rows through the category of code 0, the one shown as "All
// Categories". Without that row the unfiltered retrievals give nothing, while asking for category
// 1 still finds both districts. The counts are checked inside retrieve, so its result is not
// needed.
TEST_P(RepeaterLayouts, NoRowWithoutTheCodeZeroRows) {
    exec("DELETE FROM KARVO_SchCat WHERE SchCat_Id = 0");
    retrieve("dw_rep_rptrbycaste_vs_reason_dst", {"2012-13", null, null, null}, 0);
    retrieve("dw_rep_rptrbyreason_state", {"2012-13", null, null, null}, 0);
    retrieve("dw_rep_rptrbycaste_vs_reason_dst", {"2012-13", 1, null, null}, 2);
}

// Runs every test above once for each backend. GoogleTest needs the generated names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, RepeaterLayouts, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });
