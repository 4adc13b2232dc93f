// The teacher, master-list, report-card, consistency and support dispatchers and wf_edi, run
// through the report window's core on a recording report control: for each case of their
// decision tables the layout retrieved and its arguments, the questions and boxes with their
// branches, the texts of the tail, and the runs that retrieve nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "analytical/edi_dispatch.h"
#include "analytical/relka_dispatch.h"
#include "analytical/tch_dispatch.h"
#include "tests/analytical/fake_surface.h"
#include "tests/support/testdb.h"

using namespace tavo;
namespace tch = analytical::tch;
namespace relka = analytical::relka;
namespace edi = analytical::edi;

namespace {

// Each test fills the shared globals `g`, calls run() with a report code, and then reads what the
// fake report control, the scripted message boxes and the window host recorded. A fresh window is
// built for each run, while the globals, the host and the control live as long as the fixture, so
// a setting made for one run still holds in the next unless the test changes it. The constructor
// gives each place level its own code (2301, 230101, 2301010001), so an expected argument list
// shows which level was passed. Category, management and area start as null and print as "null".
struct SideTest : ::testing::Test {
    SideTest() {
        ui.answerAll(1);
        g.isyear = "2012-13";
        g.isdistcd = "2301";
        g.isblk = "230101";
        g.iscls = "2301010001";
        g.iicat.reset();
        g.iimgt.reset();
        g.iirur.reset();
        g.iimgt_array = {1, 2};
        g.gsmgtlabel = "Govt";
    }
    // Opens the window with the code and runs what its post-open routine posts (or `event`).
    void run(int code, const std::string& event = "Ue_PostOpen") {
        // Only the recordings that the checks read back are emptied. `dw.current`,
        // `dw.rowsToReturn`, the host flags and the micro help survive, which lets a test preset
        // them before the call and look at them afterwards.
        dw.names.clear();
        dw.retrieved.clear();
        dw.args.clear();
        dw.texts.clear();
        ui.boxes.clear();
        analytical::AnaReport w(ctx, dw, host);
        w.open(code, event);
        // A fatal assertion in a helper leaves only the helper: the calling test goes on, and
        // `rows` keeps the value of the run before.
        ASSERT_TRUE(w.runPosted());
        // The window is local to this call, so its row count has to be copied out before it is
        // destroyed.
        rows = w.rows;
    }
    // "name: arguments" of the one retrieval, or "" when nothing was retrieved.
    std::string retrieval() const {
        // `retrieved` and `args` are read as parallel lists. A layout retrieved without arguments
        // gives its name, a colon and a trailing space, which is why some expected strings end in
        // ": ". A second retrieval in the same run fails the check here, yet the first one is
        // still returned for comparison.
        if (dw.retrieved.empty()) return "";
        EXPECT_EQ(dw.retrieved.size(), 1u);
        return dw.retrieved[0] + ": " + dw.args[0];
    }
    // Looks through all the boxes of the run, because a question or another message may come
    // before this one.
    bool noRowsBox() const {
        for (const auto& b : ui.boxes)
            if (b.title == analytical::kNoRowsTitle) return true;
        return false;
    }
    // Members are initialized in the order of declaration, so `ctx` has to stay below the four
    // objects it is built from. Tests change `g` after that and the window sees the change, so
    // `ctx` must go on referring to this same object.
    rt::Registry reg;
    rt::Globals g;
    db::Transaction tran;
    rt::ScriptedServices ui;
    rt::Context ctx{reg, g, tran, ui};
    test::FakeSurface dw;
    analytical::AnaWindowHost host;
    long long rows = 0;
};

TEST_F(SideTest, TeacherNamesAndArguments) {
    // A null `tchType` expects the same plain name as 1, while 2 adds "_Regu" and 3 adds "_Para".
    struct Case {
        int code;
        std::optional<int> tchType;
        int level, type;
        bool ts, group;
        const char* year;
        const char* retrieval;
    };
    // The first row shows how a name is put together: code 4 gives "Dw_Rep_TchByAge", teacher type
    // 2 adds "_Regu", level 1 adds "_Blk" and the group adds "_G". Level 1 also puts the district
    // 2301 in front of the year, and the group passes [1,2] in the place of the single management.
    // Level 2 passes the block and level 3 the cluster; level 0 passes no place, except for code
    // 8, whose school list takes the district.
    const Case cases[] = {
        {4, 2, 1, 1, false, true, "2012-13", "Dw_Rep_TchByAge_Regu_Blk_G: 2301, 2012-13, null, [1,2], null"},
        {1, 1, 0, 1, false, false, "2012-13", "Dw_Rep_TchBySchCat_Dst: 2012-13, null, null, null"},
        {1, std::nullopt, 0, 2, false, false, "2012-13", "Dw_Rep_TchBySchCat_Dst_P: 2012-13, null, null, null"},
        {5, 3, 0, 3, false, true, "2012-13", "Dw_Rep_TchByCaste_Para_Dst_Grp_G: 2012-13, null, [1,2], null"},
        {6, 1, 0, 4, false, false, "2012-13", "Dw_Rep_TchByTchCat_State: 2012-13, null, null, null"},
        // the time series: no year, the single management even with a group, no "_G"
        {7, 2, 0, 1, true, true, "2012-13", "Dw_Rep_TchByEduQual_Regu_Dst_Ts: null, null, null"},
        // no level suffix at the state level: the list of every district's schools
        {8, 1, 0, 5, false, false, "2012-13", "Dw_Rep_TchByProfQual: 2301, 2012-13, null, null, null"},
        {8, 1, 0, 6, false, true, "2012-13", "Dw_Rep_TchByProfQual_G: 2301, 2012-13, null, [1,2], null"},
        {9, 1, 1, 4, true, false, "2012-13", "Dw_Rep_TchByPTR_AllDist: 2301, 2012-13, null, null, null"},
        {9, 1, 1, 3, false, false, "2012-13", "Dw_Rep_TchByPTR: 2301, 2012-13, null, null, null"},
        {10, 1, 2, 1, false, false, "2012-13", "Dw_Rep_TchAvgDaysNonTchAss_Cls: 230101, 2012-13, null, null, null"},
        {10, 3, 2, 2, false, false, "2012-13", "Dw_Rep_TchAvgDaysNonTchAss_Para_Cls_P: 230101, 2012-13, null, null, null"},
        {12, 1, 2, 4, false, true, "2012-13", "Dw_Rep_TchByEngUpto_AllBlk_G: 230101, 2012-13, null, [1,2], null"},
        // the cluster level: types 1 and 4 show the teacher list, other types keep the name
        {13, 2, 3, 1, false, false, "2012-13", "Dw_Rep_Tch_List: 2301010001, 2012-13, null, null, null"},
        {13, 3, 3, 4, false, true, "2012-13", "Dw_Rep_Tch_List_G: 2301010001, 2012-13, null, [1,2], null"},
        {13, 3, 3, 2, false, false, "2012-13", "Dw_Rep_TchByMathUpto_Para: 2301010001, 2012-13, null, null, null"},
        // code 11 by year; code 23 takes the threshold 50 last
        {11, 1, 0, 1, false, false, "2011-12", "dw_rep_tchbysanpos_Dst: 2011-12, null, null, null"},
        {11, 1, 0, 1, false, false, "2013-14", "dw_rep_tchbysanpos2012_Dst: 2013-14, null, null, null"},
        {23, 1, 1, 1, false, false, "2012-13", "Dw_Rep_TchByAppointment_Blk: 2301, 2012-13, null, null, null, 50"},
        {23, 1, 0, 1, true, false, "2012-13", "Dw_Rep_TchByAppointment_Dst_Ts: null, null, null, 50"},
    };
    // No event is given to run(), so category 3 must first route to the teacher dispatcher; a
    // routing error would fail these rows too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retrieval);
        g.iirep_cat = 3;
        g.gitchtype = c.tchType;
        g.iilevel = c.level;
        g.iirep_type = c.type;
        g.gtimeseries = c.ts;
        g.ggroupmgt = c.group;
        g.isyear = c.year;
        run(c.code);
        EXPECT_EQ(retrieval(), c.retrieval);
        // the tail: the management text for every group report, the table number
        const std::string mgt = c.group ? "t_mgt=Govt|" : "";
        // The texts are joined with a bar after each, so a missing, extra or misplaced one fails
        // the comparison. For the first row the result is "t_mgt=Govt|t_tableno=Table No.:
        // Sch-3-4|".
        std::string texts;
        for (const auto& t : dw.texts) texts += t + "|";
        EXPECT_EQ(texts, mgt + "t_tableno=" + (c.type == 3 ? "Graph" : "Table") + " No.: Sch-3-" + std::to_string(c.code) + "|");
    }
    // Without a year, code 11 must not take the 2012 layout that the row for 2013-14 expects.
    EXPECT_FALSE(tch::baseName(11, std::nullopt)->ends_with("2012"));
}

// A run that chooses nothing retrieves nothing and says so, whatever the window showed before.
TEST_F(SideTest, RunsThatRetrieveNothingShowTheNoRowsBox) {
    struct Case {
        const char* event;
        std::optional<int> cat;
        int code, level;
    };
    // The event is named in each row, which bypasses the routing and lets a dispatcher run under a
    // category that is not its own. The rows cover a code outside the dispatcher's table, a
    // foreign or null category, and a level of 4.
    const Case cases[] = {
        {"Ue_View_AnaRep_Tch", 3, 25, 1},   {"Ue_View_AnaRep_Tch", 2, 4, 1},     {"Ue_View_AnaRep_Tch", 3, 4, 4},
        {"Ue_View_AnaRep_Tch", std::nullopt, 4, 1}, {"Ue_View_AnaRep_Master", 9, 20, 0}, {"Ue_View_AnaRep_Master", 3, 1, 0},
        {"Ue_View_AnaRep_RepCards", 6, 3, 1}, {"Ue_View_AnaRep_consistency", 7, 26, 0},
        {"Ue_View_AnaRep_relka", 8, 49, 1},  {"Ue_View_AnaRep_relka", 8, 5, 4},   {"Ue_View_AnaRep_relka", 3, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " code " + std::to_string(c.code));
        g.iirep_cat = c.cat;
        g.iilevel = c.level;
        // Type 5 is the list type that support code 5 needs, so in its row with level 4 it is the
        // level that stops the run, not the type.
        g.iirep_type = 5;
        // Simulates a layout left over from an earlier report. run() does not clear it, so a
        // dispatcher that retrieved the current layout without choosing one would be caught by the
        // check on retrieval().
        dw.current = "dw_earlier_report";
        run(c.code, c.event);
        EXPECT_EQ(retrieval(), "");
        EXPECT_EQ(rows, 0);
        EXPECT_TRUE(noRowsBox());
        EXPECT_TRUE(dw.texts.empty());
    }
}

TEST_F(SideTest, MasterListsRetrieveTheirArgumentsOnly) {
    // Codes 14 to 17 share one layout and differ only in the two bounds they pass. Code 19 passes
    // the entity id set below, and the other rows pass nothing.
    const std::pair<int, const char*> cases[] = {
        {1, "dw_rpt_schcat: "},           {13, "dw_rpt_tchsubtaught: "},    {14, "dw_rep_status: 1, 50"},
        {15, "dw_rep_status: 50, 80"},    {16, "dw_rep_status: 80, 100"},   {17, "dw_rep_status: 100, 200"},
        {18, "dw_rpt_optanarep: "},       {19, "dw_rpt_EntityMaster: 7"},
    };
    g.iirep_cat = 9;
    g.ggroupmgt = true;  // a group, a type and a level change nothing
    g.iirep_type = 2;
    g.iilevel = 2;
    g.iientityid = 7;
    for (const auto& [code, retrieved] : cases) {
        // Set again before each run, because the host outlives the window and a false left by the
        // previous code would hide a run that does not switch it off.
        host.drillDownEnabled = true;
        run(code);
        EXPECT_EQ(retrieval(), retrieved);
        EXPECT_TRUE(dw.texts.empty()) << "no table number, no management text";
        EXPECT_FALSE(host.drillDownEnabled);
        EXPECT_TRUE(host.printPreviewChecked);
    }
    rows = 5;
    // The control now reports zero rows, so a layout is retrieved but comes back empty. Drill-down
    // must be off in that case as well, and the no-rows box must appear.
    dw.rowsToReturn = 0;
    host.drillDownEnabled = true;
    run(2);
    EXPECT_FALSE(host.drillDownEnabled) << "also without rows";
    EXPECT_TRUE(noRowsBox());
}

TEST_F(SideTest, ReportCardsPassTheYearAndThePattern) {
    struct Case {
        int code;
        std::optional<int> level;
        std::optional<std::string> district;
        const char* retrieval;
    };
    // The code alone picks the layout; level and district shape only the pattern. Levels 0 and 1
    // give the district followed by "%", so 2301 becomes "2301%", and a null district makes the
    // whole pattern null. Any other level tried here, null included, leaves an empty string, which
    // shows as nothing after the comma and is not the same as null.
    const Case cases[] = {
        {1, 0, "2301", "dw_rep_drc_july2011: 2012-13, 2301%"},
        {2, 1, "2301", "dw_rep_brc_july2011: 2012-13, 2301%"},
        {2, 0, std::nullopt, "dw_rep_brc_july2011: 2012-13, null"},
        {2, 2, "2301", "dw_rep_brc_july2011: 2012-13, "},
        {1, std::nullopt, "2301", "dw_rep_drc_july2011: 2012-13, "},
    };
    g.iirep_cat = 6;
    g.ggroupmgt = true;
    for (const Case& c : cases) {
        g.iilevel = c.level;
        g.isdistcd = c.district;
        run(c.code);
        EXPECT_EQ(retrieval(), c.retrieval);
        EXPECT_TRUE(dw.texts.empty());
        EXPECT_TRUE(host.printPreviewChecked);
    }
}

TEST_F(SideTest, ConsistencyListsTakeBothYearsAndTheirFilters) {
    struct Case {
        int code;
        const char* year;
        const char* retrieval;
    };
    // The second argument is the year before: "2010-11" gives "2009-10", and "2000-01" gives
    // "1999-00", where the start crosses the century and the end keeps two digits. Code 1 leaves
    // out the category filter and code 2 the management filter, while 12 and 25 pass management,
    // category and area in that order.
    const Case cases[] = {
        {1, "2012-13", "dw_rpt_compare_schcat_list: 2012-13, 2011-12, 4, 1"},
        {2, "2010-11", "dw_rpt_compare_schmgt_list: 2010-11, 2009-10, null, 1"},
        {12, "2009-10", "dw_rpt_compare_toiletb_list: 2009-10, 2008-09, 4, null, 1"},
        {25, "2000-01", "dw_rpt_compare_yearupghsec_list: 2000-01, 1999-00, 4, null, 1"},
    };
    g.iirep_cat = 7;
    g.iimgt = 4;
    g.iicat = 0;  // all categories: passed as null
    g.iirur = 1;
    g.ggroupmgt = true;  // only the management text shows the group
    g.iilevel = 3;
    for (const Case& c : cases) {
        g.isyear = c.year;
        // One row runs as type 3 to show that the type changes the word in the table number to
        // "Graph" but adds nothing to the layout name.
        g.iirep_type = c.code == 12 ? 3 : 1;
        run(c.code);
        EXPECT_EQ(retrieval(), c.retrieval);
        ASSERT_EQ(dw.texts.size(), 2u);
        EXPECT_EQ(dw.texts[0], "t_mgt=Govt");
        EXPECT_EQ(dw.texts[1], std::string("t_tableno=") + (c.code == 12 ? "Graph" : "Table") + " No.: Sch-7-" + std::to_string(c.code));
    }
}

TEST(SupportItems, ByCode) {
    using relka::Item;
    // The rows sit at the edges of the code ranges. Codes up to 13 keep their number in group 1,
    // 14 to 31 become group 3 with 13 subtracted (30 gives 17), and 32 to 40 become group 2 with
    // 31 subtracted (40 gives 9). From 41 on there is no item, and both numbers are 0.
    const std::pair<int, Item> cases[] = {{1, {1, 1}},  {13, {1, 13}}, {14, {3, 1}}, {30, {3, 17}}, {31, {3, 18}},
                                          {32, {2, 1}}, {40, {2, 9}},  {41, {0, 0}}, {48, {0, 0}}};
    for (const auto& [code, item] : cases) EXPECT_EQ(relka::itemOf(code), item) << code;
}

TEST_F(SideTest, SupportNamesArgumentsAndDrillDown) {
    struct Case {
        int code, type, level;
        bool group;
        std::optional<int> onlyList, with;
        const char* retrieval;
        std::optional<bool> drillDown;  // after the run; null: left as it was
    };
    // The last three arguments are the two item numbers and the previous year, so code 16 passes
    // 3, 3, 2011-12. At level 3 the place is the cluster only when `onlyList` is 1, which also
    // turns drill-down on; with 0 the district is passed, and drill-down goes off unless a group
    // is selected. Level 7 ignores the group: no "_G" and a null management. For codes 46 and 48 a
    // `with` of 2 or null selects the "without" layout, while code 47 keeps one name for both.
    const Case cases[] = {
        {5, 5, 0, false, 0, 1, "dw_rep_s3_schwithoutfac_list_Sch: 2301, 2012-13, null, null, null, 1, 5, 2011-12", {}},
        {3, 5, 0, false, 0, 1, "dw_rep_s3_schwithoutfac_list_State: 2301, 2012-13, null, null, null, 1, 3, 2011-12", {}},
        {16, 5, 0, true, 0, 1, "dw_rep_s3_schwithouteqp_list_State_G: 2301, 2012-13, null, [1,2], null, 3, 3, 2011-12", {}},
        {16, 5, 1, false, 0, 1, "dw_rep_s3_schwithouteqp_list_Dst: 2301, 2012-13, null, null, null, 3, 3, 2011-12", {}},
        {16, 5, 2, false, 0, 1, "dw_rep_s3_schwithouteqp_list_Blk: 230101, 2012-13, null, null, null, 3, 3, 2011-12", {}},
        {23, 5, 2, false, 0, 1, "dw_rep_s3_schwithouteqp_list: 230101, 2012-13, null, null, null, 3, 10, 2011-12", {}},
        {30, 5, 3, false, 0, 1, "dw_rep_s3_schwithouteqp_list: 2301, 2012-13, null, null, null, 3, 17, 2011-12", false},
        {40, 5, 3, true, 1, 1, "dw_rep_s3_schwithoutlab_list_G: 2301010001, 2012-13, null, [1,2], null, 2, 9, 2011-12", true},
        {44, 5, 3, true, 0, 1, "dw_rep_s3_schwithenrdecrease_list_G: 2301, 2012-13, null, [1,2], null, 0, 0, 2011-12", {}},
        {44, 5, 3, false, 0, 1, "dw_rep_s3_schwithenrdecrease_list: 2301, 2012-13, null, null, null, 0, 0, 2011-12", false},
        {42, 5, 7, true, 0, 1, "dw_rep_s3_schwith0cls_list_Pan: 2301, 2012-13, null, null, null, 0, 0, 2011-12", {}},
        {46, 1, 1, false, 0, 1, "dw_rep_facilities2012zabo_Blk: 2301, 2012-13, null, null, null, 0, 0, 2011-12", {}},
        {46, 2, 0, false, 0, 2, "dw_rep_facilities2012zabowithout_Dst_P: 2301, 2012-13, null, null, null, 0, 0, 2011-12", {}},
        {48, 3, 0, true, 0, std::nullopt, "dw_rep_facilities2012equipwithout_Dst_Grp_G: 2301, 2012-13, null, [1,2], null, 0, 0, 2011-12", {}},
        {47, 2, 1, false, 0, 2, "dw_rep_facilities2012Lab_Blk_P: 2301, 2012-13, null, null, null, 0, 0, 2011-12", {}},
        {47, 1, 3, false, 0, 1, "dw_rep_facilities2012Lab_List: 2301, 2012-13, null, null, null, 0, 0, 2011-12", false},
        {47, 4, 2, false, 0, 1, "dw_rep_facilities2012Lab_Cls: 230101, 2012-13, null, null, null, 0, 0, 2011-12", {}},
    };
    g.iirep_cat = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retrieval);
        g.iirep_type = c.type;
        g.iilevel = c.level;
        g.ggroupmgt = c.group;
        g.iionlylist = c.onlyList;
        g.iiwith = c.with;
        // The flag starts as the opposite of the expected value. Rows that expect no change start
        // at true, so a run that wrongly switched drill-down off would be seen.
        host.drillDownEnabled = !c.drillDown.value_or(false);  // so that a change shows
        const bool before = host.drillDownEnabled;
        run(c.code);
        EXPECT_EQ(retrieval(), c.retrieval);
        EXPECT_EQ(host.drillDownEnabled, c.drillDown.value_or(before));
        EXPECT_EQ(dw.texts.back(), std::string("t_tableno=") + (c.type == 3 ? "Graph" : "Table") + " No.: Sch-8-" + std::to_string(c.code));
    }
    // the district level with all districts: the absolute report of every block
    g.isdistcd.reset();
    g.iilevel = 1;
    g.iirep_type = 1;
    g.ggroupmgt = false;
    run(47);
    // at() throws when nothing was retrieved, which fails the test cleanly where an index into an
    // empty vector would be undefined.
    EXPECT_EQ(dw.retrieved.at(0), "dw_rep_facilities2012Lab_Blk_All");
}

// Before 2012-13 the support reports say they are not available and end there; the lists need
// the list type, without which nothing is retrieved and no year box is shown.
TEST_F(SideTest, SupportYearBoxAndListType) {
    struct Case {
        int code, type;
        std::optional<std::string> year;
        bool yearBox;
    };
    // The order of the two conditions shows in code 5 with 2011-12: type 5 gets the year box, but
    // type 1 gets the no-rows box, so the type is checked before the year. A null year counts as
    // too early, as the row for code 48 shows.
    const Case cases[] = {{46, 1, "2011-12", true}, {48, 3, std::nullopt, true}, {5, 5, "2011-12", true},
                          {5, 1, "2011-12", false}, {5, 2, "2012-13", false}, {41, 6, std::nullopt, false}};
    g.iirep_cat = 8;
    g.iilevel = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        g.iirep_type = c.type;
        g.isyear = c.year;
        run(c.code);
        EXPECT_EQ(retrieval(), "");
        // Exactly one box is allowed: a run that ends at the year box must not add the no-rows box
        // after it.
        ASSERT_EQ(ui.boxes.size(), 1u);
        if (c.yearBox) {
            EXPECT_EQ(ui.boxes[0].title, "Reports");
            EXPECT_EQ(ui.boxes[0].text, "This report is available only from Academic Year \"2012-13\".");
            EXPECT_EQ(ui.boxes[0].buttons, rt::Buttons::OK);
        } else {
            EXPECT_EQ(ui.boxes[0].title, analytical::kNoRowsTitle);
        }
    }
}

TEST(EdiSheets, ByCodeLevelAndPage) {
    struct Case {
        int code;
        std::optional<int> level;
        bool page1;
        const char* name;
    };
    // Level 0 gives the district sheet and level 1 the block sheet; the other levels tried, null
    // included, fall through to the state sheet. The page matters only for codes 0 and 2 below the
    // state level, since the remaining sheets have a single layout.
    const Case cases[] = {
        {0, 0, true, "dw_rep_edi_dist_tot_page1"},     {0, 0, false, "dw_rep_edi_dist_tot_page2"},
        {0, 1, true, "dw_rep_edi_blk_tot_page1"},      {0, 3, true, "dw_rep_edi_state_tot"},
        {0, std::nullopt, false, "dw_rep_edi_state_tot"}, {1, 0, true, "dw_rep_edi_tch_dist_tot"},
        {1, 1, false, "dw_rep_edi_tch_blk_tot"},       {1, 2, true, "dw_rep_edi_tch_state_tot"},
        {2, 0, false, "dw_rep_edi_e_disttot_page2"},   {2, 1, true, "dw_rep_edi_e_blktot_page1"},
        {2, 7, true, "dw_rep_edi_e_statetot"},         {3, 1, false, "dw_rep_edi_e_blk_dropout"},
    };
    for (const Case& c : cases) EXPECT_EQ(edi::layoutFor(c.code, c.level, c.page1), c.name) << c.code;
    EXPECT_FALSE(edi::layoutFor(4, 0, true).has_value());
    // Codes 1 and 3 have no second page, so there is nothing to ask and the caller gets a null
    // pointer.
    EXPECT_EQ(edi::questionFor(1), nullptr);
    EXPECT_EQ(edi::questionFor(3), nullptr);
}

TEST_F(SideTest, EdiAsksForThePageAndPassesTheStateCode) {
    // This test needs a real database, because the last argument is worked out from the district
    // table: 2301 and 2302 share their first two digits, which gives 23.
    test::TestDb db(test::Backend::SQLite);
    db.connect(tran);
    ASSERT_EQ(tran.execute("CREATE TABLE KARVO_District (DistCd CHAR(4))"), 0);
    ASSERT_EQ(tran.execute("INSERT INTO KARVO_District VALUES ('2301')"), 0);
    ASSERT_EQ(tran.execute("INSERT INTO KARVO_District VALUES ('2302')"), 0);
    struct Case {
        int code, answer;
        bool group;
        std::optional<int> rur;
        const char* question;  // "" none
        const char* retrieval;
    };
    // Answer 1 picks page 1 and answer 2 page 2. An area of 3 is passed as null, while other
    // values go through unchanged, even 9. A group adds "_G" and passes [1,2] as the management.
    const Case cases[] = {
        {0, 1, false, 3, "EDI - School Data Sheet", "dw_rep_edi_dist_tot_page1: 2012-13, null, null, 23"},
        {0, 2, true, 1, "EDI - School Data Sheet", "dw_rep_edi_dist_tot_page2_G: 2012-13, [1,2], 1, 23"},
        {2, 2, false, 9, "EDI - Enrolment Data Sheet", "dw_rep_edi_e_disttot_page2: 2012-13, null, 9, 23"},
        {1, 1, true, std::nullopt, "", "dw_rep_edi_tch_dist_tot_G: 2012-13, [1,2], null, 23"},
        {3, 1, false, 2, "", "dw_rep_edi_e_dist_dropout: 2012-13, null, 2, 23"},
    };
    g.iirep_cat = 4;
    g.iilevel = 0;
    // The preset value must neither be used as the state argument nor be overwritten, which the
    // loop checks after each run.
    g.isstatcd = "2302";  // the district a compilation run was working on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retrieval);
        ui.answerAll(c.answer);
        g.ggroupmgt = c.group;
        g.iirur = c.rur;
        run(c.code);  // the school dispatcher calls wf_edi, then runs its tail
        EXPECT_EQ(retrieval(), c.retrieval);
        if (*c.question) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].title, c.question);
            EXPECT_EQ(ui.boxes[0].buttons, rt::Buttons::YesNo);
            EXPECT_EQ(ui.boxes[0].defaultButton, 2);
            EXPECT_NE(ui.boxes[0].icon, rt::Icon::Question);
        } else {
            EXPECT_TRUE(ui.boxes.empty());
        }
        EXPECT_EQ(g.isstatcd, "2302");
        EXPECT_EQ(dw.texts.back(), "t_tableno=Table No.: Sch-4-" + std::to_string(c.code));
    }
    // run() does not clear the micro help, so messages of the earlier rows may come first and the
    // whole list is searched.
    EXPECT_NE(std::find(ui.microHelp.begin(), ui.microHelp.end(), "Retrieving data for Report 3"), ui.microHelp.end());
    EXPECT_EQ(edi::questionFor(2)->text,
              std::string("Click \"YES\" to print EDI - Enrolment Data Sheet Page 1\r\rClick \"NO \" to print EDI - "
                          "Enrolment Data Sheet Page 2"));
    // districts of two states: no single state, every district's figures
    ASSERT_EQ(tran.execute("INSERT INTO KARVO_District VALUES ('2401')"), 0);
    EXPECT_FALSE(edi::stateCode(ctx).has_value());
}

}  // namespace
