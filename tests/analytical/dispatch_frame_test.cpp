// The dispatchers' shared frame: the suffix rule and the retrieval variant as tables of cases,
// the prologue's writes to the selection state, the management text, the argument values and
// both paths of the tail.
#include <gtest/gtest.h>

#include "analytical/dispatch_frame.h"
#include "tests/analytical/fake_surface.h"
#include "tests/support/session.h"

using namespace tavo;
namespace frame = analytical::frame;

namespace {

// Message boxes get the prepared answer 1, so a tail that ends in the no-rows box can run without
// a user.
struct FrameTest : ::testing::Test, test::HeadlessWindow {
    FrameTest() { ui.answerAll(1); }
};

// Level is looked at first, then the code and the type. Code 16 names the next wider area whatever
// the type: level 1 gives "_Dst" where code 5 gives "_Blk". Code 3 does so at level 0 but not at
// level 1.
TEST(LevelSuffix, ByLevelTypeCodeAndDistrict) {
    struct Case {
        std::optional<int> level, type;
        int code;
        bool district;
        const char* suffix;
    };
    // A combination outside the rule gives an empty suffix, not an error: level 1 with type 3,
    // level 4, or a null level. Level 7 gives "_Pan" even with a null type.
    const Case cases[] = {
        {0, 2, 16, true, "_State"},    {0, 5, 3, true, "_State"},     {0, 1, 5, true, "_Dst"},
        {0, 4, 5, true, "_Dst"},       {0, 2, 5, true, "_Dst_P"},     {0, 3, 5, true, "_Dst_Grp"},
        {0, 5, 5, true, "_Sch"},       {0, 6, 5, true, "_Blk_All"},   {0, std::nullopt, 5, true, ""},
        {1, 1, 16, true, "_Dst"},      {1, 1, 5, false, "_Blk_All"},  {1, 4, 5, true, "_Blk"},
        {1, 2, 5, true, "_Blk_P"},     {1, 3, 5, true, ""},           {1, 5, 5, true, ""},
        {1, 1, 3, true, "_Blk"},       {2, 1, 16, true, "_Blk"},      {2, 4, 5, true, "_Cls"},
        {2, 2, 5, true, "_Cls_P"},     {2, 6, 5, true, ""},           {3, 5, 16, true, "_Cls"},
        {3, 1, 5, true, "_List"},      {3, 2, 5, true, "_List_P"},    {3, 5, 5, true, ""},
        {7, 3, 16, true, "_Pan"},      {7, std::nullopt, 5, true, "_Pan"}, {4, 1, 5, true, ""},
        {std::nullopt, 1, 5, true, ""},
    };
    for (const Case& c : cases) {
        rt::Globals g;
        g.iilevel = c.level;
        g.iirep_type = c.type;
        // Whether a district is set changes the result at level 1 with type 1: "_Blk" becomes
        // "_Blk_All" without one.
        g.isdistcd = c.district ? std::optional<std::string>("2301") : std::nullopt;
        EXPECT_EQ(frame::levelSuffix(g, c.code), c.suffix)
            << "level " << c.level.value_or(-1) << " type " << c.type.value_or(-1) << " code " << c.code;
    }
}

// Time series wins over the group, but just at level 0 and where the caller allows it; otherwise
// the group decides.
TEST(Variant, ByLevelTimeSeriesAndGroup) {
    using V = frame::Variant;
    struct Case {
        std::optional<int> level;
        std::optional<bool> ts, group;
        bool tsAllowed;
        V v;
    };
    // Level 1 with the time series flag set and no group is Plain, and level 7 ignores both flags.
    // Plain and None differ: a null flag counts as false and still gives Plain, while level 4 or a
    // null level gives None.
    const Case cases[] = {
        {0, true, true, true, V::TimeSeries}, {0, true, true, false, V::Group}, {0, false, true, true, V::Group},
        {0, std::nullopt, std::nullopt, true, V::Plain}, {1, true, false, true, V::Plain},
        {2, false, true, true, V::Group}, {3, true, true, true, V::Group}, {7, true, true, true, V::Plain},
        {4, false, false, true, V::None}, {std::nullopt, false, false, true, V::None},
    };
    for (const Case& c : cases) {
        rt::Globals g;
        g.iilevel = c.level;
        g.gtimeseries = c.ts;
        g.ggroupmgt = c.group;
        EXPECT_EQ(frame::variant(g, c.tsAllowed), c.v) << c.level.value_or(-1);
    }
    EXPECT_STREQ(frame::variantTag(V::TimeSeries), "_Ts");
    EXPECT_STREQ(frame::variantTag(V::Group), "_G");
    EXPECT_STREQ(frame::variantTag(V::Plain), "");
}

// Level 0 has no selector of its own: its "23" is the first two characters of the district "2301".
// Level 7 yields an empty string.
TEST(LocationCode, ByLevel) {
    rt::Globals g;
    g.isdistcd = "2301";
    g.isblk = "230101";
    g.iscls = "2301010001";
    const std::pair<int, const char*> cases[] = {{0, "23"}, {1, "2301"}, {2, "230101"}, {3, "2301010001"}, {7, ""}};
    for (const auto& [level, code] : cases) {
        g.iilevel = level;
        EXPECT_EQ(frame::locationCode(g), std::optional<std::string>(code)) << level;
    }
    // With a null district, level 0 gives null and not an empty string, so callers must tell the
    // two apart.
    g.iilevel = 0;
    g.isdistcd.reset();
    EXPECT_FALSE(frame::locationCode(g).has_value());
}

// The null district makes State null, while ClsDist still gives "2301" because it is cut from
// iscls. PrevYear comes from the run, not from isyear, so the run has to be filled first.
TEST(Arguments, ValuesAndNames) {
    rt::Globals g;
    g.isyear = "2012-13";
    g.isdistcd.reset();
    g.iscls = "2301010001";
    g.iicat.reset();
    g.iimgt_array = {1, 3};
    g.gitchsubject = 4;
    frame::Run run;
    run.prevYear = "2011-12";
    using A = frame::Arg;
    // A constant appears as its number both among the values and among the names.
    const frame::ArgList args = {A::Year, A::PrevYear, A::State, A::ClsDist, A::Cat, A::MgtList, A::Subject,
                                 A::constant(50)};
    EXPECT_EQ(test::FakeSurface::text(frame::argValues(args, g, run)), "2012-13, 2011-12, null, 2301, null, [1,3], 4, 50");
    EXPECT_EQ(frame::argNames(args), "isyear,prevyear,left(isdistcd,2),left(iscls,4),iicat,iimgt_array,gitchsubject,50");
}

// The prologue turns category 0 and area 3 into null for good, leaves other values alone, and
// starts the run without rows.
TEST_F(FrameTest, PrologueCleansSelectorsAndResetsRows) {
    struct Case {
        std::optional<int> cat, rur, catAfter, rurAfter;
    };
    const Case cases[] = {{0, 3, std::nullopt, std::nullopt}, {2, 1, 2, 1}, {std::nullopt, 9, std::nullopt, 9}};
    for (const Case& c : cases) {
        g.iicat = c.cat;
        g.iirur = c.rur;
        g.isyear = "2009-10";
        g.gsmgtlabel = "Govt";
        // Rows left by an earlier report must not survive into this run, or the tail would take
        // them for its own.
        w.rows = 17;
        w.open(12);
        const frame::Run run = frame::prologue(w);
        EXPECT_EQ(g.iicat, c.catAfter);
        EXPECT_EQ(g.iirur, c.rurAfter);
        EXPECT_EQ(w.rows, 0);
        EXPECT_EQ(run.repCode, 12);
        EXPECT_EQ(run.prevYear, "2008-09");
        EXPECT_EQ(run.mgtText, "Govt");
        // Redraw stays off from here until the tail turns it on again, on either of its paths.
        EXPECT_FALSE(dw.redraw());
        EXPECT_EQ(w.microHelp(), "Retrieving data for Report Id : 12");
        EXPECT_EQ(ui.pointer, rt::Pointer::HourGlass);
    }
    // With the three steps switched off, category 0 stays 0, and the year and the caption still
    // set by the loop above are not carried into the run.
    frame::PrologueSteps none;
    none.cleanSelectors = none.previousYear = none.managementText = false;
    g.iicat = 0;
    const frame::Run run = frame::prologue(w, none);
    EXPECT_EQ(g.iicat, 0);
    EXPECT_FALSE(run.prevYear.has_value());
    EXPECT_FALSE(run.mgtText.has_value());
}

TEST_F(FrameTest, TailWithRowsShowsThePreview) {
    g.iirep_cat = 1;
    g.iirep_type = 3;
    g.ggroupmgt = true;
    w.open(5);
    frame::Run run = frame::prologue(w);
    // Both values are set after the prologue because it resets the rows to 0 and fills the run's
    // management text itself. The trailing comma is expected unchanged in t_mgt.
    run.mgtText = "Govt, Aided, ";
    w.rows = 4;
    frame::tail(w, run);
    // Type 3 is numbered as a graph, where type 1 in the next test is a table; the number itself
    // is category, then code.
    EXPECT_EQ(dw.texts, (std::vector<std::string>{"t_mgt=Govt, Aided, ", "t_tableno=Graph No.: Sch-1-5"}));
    EXPECT_EQ(dw.modifies, (std::vector<std::string>{"Layout.Print.Preview = Yes", "Layout.Print.Preview.Zoom = 95"}));
    EXPECT_TRUE(dw.redraw());
    EXPECT_TRUE(host.printPreviewChecked);
    EXPECT_TRUE(host.maximized);
    EXPECT_EQ(w.microHelp(), "Ready");
    EXPECT_EQ(ui.pointer, rt::Pointer::Arrow);
    EXPECT_TRUE(ui.boxes.empty());
}

// The management text goes into t_mgt with a group, except for comparison codes 1 and 7; the
// other dispatchers write it always or never.
TEST_F(FrameTest, TailManagementTextRule) {
    using M = frame::TailSteps::Mgt;
    struct Case {
        int cat, code;
        bool group;
        M mgt;
        bool written;
    };
    // Code 7 is left out in category 0 but written in category 1, so the exception depends on both
    // numbers. Always and Never override it: 3-1 is written and 9-1 is not, though both have a
    // group.
    const Case cases[] = {{0, 7, true, M::School, false}, {0, 1, true, M::School, false}, {0, 8, true, M::School, true},
                          {1, 7, true, M::School, true},  {1, 7, false, M::School, false}, {3, 1, true, M::Always, true},
                          {9, 1, true, M::Never, false}};
    for (const Case& c : cases) {
        dw.texts.clear();
        g.iirep_cat = c.cat;
        g.iirep_type = 1;
        g.ggroupmgt = c.group;
        frame::Run run;
        run.repCode = c.code;
        run.mgtText = "M";
        w.rows = 1;
        frame::TailSteps steps;
        steps.mgt = c.mgt;
        frame::tail(w, run, steps);
        // When t_mgt is written it comes before the table number, hence the look at the first text
        // here and at the last one below.
        const bool written = !dw.texts.empty() && dw.texts[0] == "t_mgt=M";
        EXPECT_EQ(written, c.written) << c.cat << "-" << c.code;
        EXPECT_EQ(dw.texts.back(), "t_tableno=Table No.: Sch-" + std::to_string(c.cat) + "-" + std::to_string(c.code));
    }
}

// Without rows: the box, no report left on show, redraw on again, no table number; categories 5
// and null end before the tail.
TEST_F(FrameTest, TailWithoutRows) {
    // A negative row count must end the same way as zero.
    for (long long rows : {0LL, -1LL}) {
        ui.boxes.clear();
        g.iirep_cat = 1;
        frame::Run run;
        // Redraw off and an old layout give the tail something to undo; otherwise the checks below
        // could pass without it doing anything.
        dw.setRedraw(false);
        dw.current = "dw_rep_old_Blk";
        w.rows = rows;
        frame::tail(w, run);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, "A n a l y t i c a l - R e p o r t s");
        EXPECT_EQ(ui.boxes[0].text, analytical::kNoRowsText);
        EXPECT_EQ(dw.current, "");
        EXPECT_TRUE(dw.redraw());
        EXPECT_TRUE(dw.texts.empty());
        EXPECT_FALSE(host.printPreviewChecked);
        EXPECT_EQ(w.microHelp(), "Ready");
    }
    // The box of the loop above is cleared first, so an empty list shows that these categories
    // raise none of their own.
    for (std::optional<int> cat : {std::optional<int>(5), std::optional<int>()}) {
        ui.boxes.clear();
        g.iirep_cat = cat;
        w.rows = 0;
        frame::tail(w, frame::Run{});
        EXPECT_TRUE(ui.boxes.empty());
    }
}

// Runs against a real database, since the names are looked up in KARVO_SchMgt.
class FrameManagement : public test::SessionTest {};

// A group without a caption: the trimmed names in the group's order, each followed by ", ",
// a code without a row adding nothing; a caption is used as it is; an empty group gives "".
TEST_P(FrameManagement, TextFromTheGroup) {
    exec("CREATE TABLE KARVO_SchMgt (SchMgt_Id NUMERIC(2) NOT NULL PRIMARY KEY, SchMgt_Desc VARCHAR(100))");
    exec("INSERT INTO KARVO_SchMgt VALUES (1, ' Department of Education ')");
    exec("INSERT INTO KARVO_SchMgt VALUES (2, 'Private Aided')");
    g.gsmgtlabel = "";
    // Code 2 adds "Private Aided, ", code 9 has no row and adds nothing, and code 1 adds its name
    // without the outer blanks, so the group's order decides and not the key's.
    g.iimgt_array = {2, 9, 1};
    EXPECT_EQ(frame::managementText(ctx), "Private Aided, Department of Education, ");
    g.iimgt_array.clear();
    EXPECT_EQ(frame::managementText(ctx), "");
    g.gsmgtlabel = "Govt";
    g.iimgt_array = {1};
    EXPECT_EQ(frame::managementText(ctx), "Govt");
    // A null caption differs from an empty one: the result is null even though the group still
    // holds code 1, which has a row.
    g.gsmgtlabel.reset();
    EXPECT_FALSE(frame::managementText(ctx).has_value());
    EXPECT_TRUE(ui.boxes.empty());
}

// The parameterised test runs once for each entry of test::backends(), with the backend's name in
// the test name.
INSTANTIATE_TEST_SUITE_P(Backends, FrameManagement, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
