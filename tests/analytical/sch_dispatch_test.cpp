// The school dispatcher: its decision tables through the whole event (code, level, type, year,
// facility filter, group/time series, answers -> the boxes shown, the layout retrieved and its
// arguments), the questions' texts and buttons, the routing of the other categories, the
// compliance rebuild, the school count of the report cards and the no-rows path.
#include <gtest/gtest.h>

#include "analytical/anareport.h"
#include "analytical/sch_dispatch.h"
#include "tests/analytical/fake_surface.h"
#include "tests/support/session.h"

using namespace tavo;
namespace sch = analytical::sch;

namespace {

enum class Sel { Plain, Group, Ts, AllDistricts };

struct Box {
    const char* title;
    int answer;
};

const char* const kNoRows = "A n a l y t i c a l - R e p o r t s";

class SchDispatch : public ::testing::Test, protected test::HeadlessWindow {
protected:
    SchDispatch() {
        reg.addFunction("f_rte_compliance", [this](rt::Context&, const rt::Args& a) {
            calls.push_back("f_rte_compliance(" + a.at(0).toString() + "," + (a.at(1).isNull() ? "null" : a.at(1).toString()) + ")");
            return db::Value();
        });
        select(1, 1, "2012-13", 1, Sel::Plain);
    }
    void select(int level, int type, const char* year, std::optional<int> with, Sel sel) {
        g = rt::Globals{};
        g.iirep_cat = 1;
        g.iilevel = level;
        g.iirep_type = type;
        g.isyear = year;
        g.iiwith = with;
        g.isdistcd = sel == Sel::AllDistricts ? std::nullopt : std::optional<std::string>("2301");
        g.isblk = "230101";
        g.iscls = "2301010001";
        g.iicat = 1;
        g.iimgt = 2;
        g.iimgt_array = {1, 3};
        g.ggroupmgt = sel == Sel::Group || sel == Sel::Ts;
        g.gtimeseries = sel == Sel::Ts;
        g.gsmgtlabel = "Govt";
        g.iirur = 1;
        g.gitchsubject = 4;
        g.iionlylist = 0;
    }
    bool run(int code) {
        w.open(code);
        return w.runPosted();
    }

    std::vector<std::string> calls;
};

struct Case {
    int code, level, type;
    const char* year;
    std::optional<int> with;
    Sel sel;
    std::vector<Box> boxes;  // every box, in order, with the button pressed
    const char* layout;      // "" when nothing is retrieved
    const char* args;
};

// District 2301, block 230101, cluster 2301010001, category 1, management 2, group [1,3], area 1,
// subject 4; iionlylist 0.
const Case kCases[] = {
    // Code 2, three year bands; Q2 also for the list type without the facility.
    {2, 1, 5, "2008-09", 1, Sel::Plain, {}, "dw_rep_facilities", "2301, 2008-09, 1, 2, 1"},
    {2, 1, 5, "2010-11", 1, Sel::Plain, {}, "dw_rep_schoollist_fac", "2301, 2010-11, 1, 2, 1"},
    {2, 1, 1, "2010-11", 2, Sel::Plain, {}, "dw_rep_withoutfacilities09_Blk", "2301, 2010-11, 1, 2, 1"},
    {2, 1, 5, "2012-13", 2, Sel::Plain, {{"Reports", 2}}, "dw_rep_withoutfacilities2012a", "2301, 2012-13, 1, 2, 1"},
    {2, 2, 1, "2012-13", 1, Sel::Plain, {{"Reports", 1}}, "dw_rep_facilities2012_Cls", "230101, 2012-13, 1, 2, 1"},
    {2, 1, 5, "2012-13", 1, Sel::Plain, {}, "dw_rep_schoollist2012_fac", "2301, 2012-13, 1, 2, 1"},
    // The list rule; codes 3, 10, 12, 14 share code 1's list from 2012-13; code 3 is "_State".
    {3, 0, 5, "2012-13", 1, Sel::Plain, {}, "dw_rep_enrtch_summary2012_List_State", "2012-13, 1, 2, 1"},
    {3, 0, 1, "2011-12", 1, Sel::Plain, {}, "dw_rep_schbyage_State", "2011-12, 1, 2, 1"},
    {10, 1, 5, "2012-13", 1, Sel::Plain, {}, "dw_rep_enrtch_summary2012_List", "2301, 2012-13, 1, 2, 1"},
    {14, 1, 5, "2011-12", 1, Sel::Plain, {}, "dw_rep_schoollist_withtch", "2301, 2011-12, 1, 2, 1"},
    {10, 1, 1, "2012-13", 1, Sel::Group, {}, "Dw_Rep_SchByCls_Blk_G", "2301, 2012-13, 1, [1,3], 1"},
    // Code 1: type 6 asks Q1; type 4 has no layout; all districts at level 1. All blocks at the
    // state level take the district level's list without a district.
    {1, 0, 6, "2012-13", 1, Sel::Plain, {{"Reports", 2}}, "dw_rep_enrtch_summary_ClsAll_Blk_All", "null, 2012-13, 1, 2, 1"},
    {1, 0, 6, "2012-13", 1, Sel::Plain, {{"Reports", 1}}, "dw_rep_enrtch_summary_Blk_All", "null, 2012-13, 1, 2, 1"},
    {23, 0, 6, "2012-13", 1, Sel::Group, {}, "Dw_Rep_SchWithEnrLess50_Blk_All_G", "null, 2012-13, 1, [1,3], 1, 50"},
    {1, 0, 4, "2012-13", 1, Sel::Plain, {{kNoRows, 1}}, "", ""},
    {1, 1, 1, "2012-13", 1, Sel::AllDistricts, {}, "dw_rep_enrtch_summary_Blk_All", "null, 2012-13, 1, 2, 1"},
    {1, 0, 5, "2011-12", 1, Sel::Plain, {}, "dw_rep_enrtch_summary_Sch_Sch", "2011-12, 1, 2, 1"},
    // Codes 6, 8, 9 at level 0; M9 always for code 9.
    {6, 0, 4, "2012-13", 1, Sel::Plain, {}, "Dw_Rep_SchByWater_State_Dst", "2012-13, 1, 2, 1"},
    {6, 0, 2, "2012-13", 1, Sel::Plain, {{kNoRows, 1}}, "", ""},
    {8, 2, 5, "2012-13", 1, Sel::Plain, {}, "dw_rep_schbybndrywall2012_list", "230101, 2012-13, 1, 2, 1"},
    {9, 0, 5, "2012-13", 1, Sel::Plain, {{"iiRep_Type", 1}, {kNoRows, 1}}, "", ""},
    {9, 2, 5, "2011-12", 1, Sel::Plain, {{"iiRep_Type", 1}}, "Dw_Rep_SchByBldStatus_list", "230101, 2011-12, 1, 2, 1"},
    // Discontinued items: M1 / M2 end the run; up to 2011-12 the with/without layouts.
    {25, 1, 1, "2012-13", 1, Sel::Plain, {{"Reports", 1}}, "", ""},
    {31, 1, 1, "2012-13", 1, Sel::Plain, {{"Reports", 1}}, "", ""},
    {25, 1, 1, "2011-12", 2, Sel::Plain, {}, "Dw_Rep_SchWithoutBBoard_Blk", "2301, 2011-12, 1, 2, 1"},
    {31, 2, 5, "2011-12", 2, Sel::Plain, {}, "dw_rep_schoollist_wo_bbank_dst", "230101, 2011-12, 1, 2, 1"},
    // With / without; a null filter is "without"; the list test only for "without".
    {28, 2, 5, "2012-13", 2, Sel::Plain, {}, "dw_rep_schoollist_wo_toiletg_dst", "230101, 2012-13, 1, 2, 1"},
    {28, 2, 5, "2012-13", 1, Sel::Plain, {}, "Dw_Rep_SchWithToiletG", "230101, 2012-13, 1, 2, 1"},
    {49, 1, 1, "2012-13", std::nullopt, Sel::Plain, {}, "Dw_Rep_SchWithoutHM_Blk", "2301, 2012-13, 1, 2, 1"},
    {62, 0, 5, "2012-13", 2, Sel::Plain, {}, "dw_rep_schoollist_wo_hmroom_dst_Sch", "2012-13, 1, 2, 1"},
    // Code 16: its own level's suffix and argument lists.
    {16, 0, 2, "2012-13", 1, Sel::Plain, {}, "dw_rep_aggr_State", "2012-13, 23"},
    {16, 0, 2, "2012-13", 1, Sel::Group, {}, "dw_rep_aggr_State_G", "2012-13, 1, [1,3], 1"},
    {16, 1, 3, "2012-13", 1, Sel::Plain, {}, "dw_rep_aggr_Dst", "2012-13, 2301"},
    {16, 2, 1, "2012-13", 1, Sel::Group, {}, "dw_rep_aggr_Blk_G", "230101, 2012-13, 1, [1,3], 1"},
    {16, 3, 1, "2012-13", 1, Sel::Group, {}, "dw_rep_aggr_Cls_G", "2012-13, 2301010001"},
    // Thresholds as numbers; the time series passes no year and no group; level 7 no threshold.
    {23, 0, 1, "2012-13", 1, Sel::Ts, {}, "Dw_Rep_SchWithEnrLess50_Dst_Ts", "1, 2, 1, 50"},
    {23, 7, 1, "2012-13", 1, Sel::Group, {}, "Dw_Rep_SchWithEnrLess50_Pan", "2301, 2012-13, 1, 2, 1"},
    {42, 1, 1, "2012-13", 1, Sel::Plain, {}, "dw_rep_schwith0femtch_Blk", "2301, 2012-13, 1, 2, 1, 2"},
    {47, 2, 1, "2012-13", 1, Sel::Group, {}, "dw_rep_schwith0femtch_Cls_G", "230101, 2012-13, 1, [1,3], 1, 0"},
    {23, 0, 1, "2012-13", 1, Sel::Plain, {}, "Dw_Rep_SchWithEnrLess50_Dst", "2012-13, 1, 2, 1, 50"},
    // Code 50: the question only for a list from 2012-13; Cancel goes on to classes 1 to 12.
    {50, 1, 5, "2011-12", 1, Sel::Plain, {}, "Dw_Rep_SchWithEnrLess50", "2301, 2011-12, 1, 2, 1, 0"},
    {50, 1, 5, "2012-13", 1, Sel::Plain, {{"Reports", 3}}, "dw_rep_schwithoutenr1to12_list", "2301, 2012-13, 1, 2, 1, 0"},
    {50, 1, 1, "2012-13", 1, Sel::Plain, {}, "Dw_Rep_SchWithEnrLess50_Blk", "2301, 2012-13, 1, 2, 1, 0"},
    // Subject codes; code 67 has no management at level 1.
    {66, 0, 1, "2012-13", 1, Sel::Group, {}, "Dw_Rep_SchWithoutTchMathSci_Dst_G", "2012-13, [1,3], 1, 4"},
    {67, 1, 1, "2012-13", 1, Sel::Plain, {}, "Dw_Rep_SchWithoutSubTch_Blk", "2301, 2012-13, 1, 4"},
    {67, 2, 1, "2012-13", 1, Sel::Plain, {}, "Dw_Rep_SchWithoutSubTch_Cls", "230101, 2012-13, 2, 1, 4"},
    {67, 1, 3, "2012-13", 1, Sel::Group, {}, "Dw_Rep_SchWithoutSubTch_G", "2301, 2012-13, [1,3], 1, 4"},
    // Codes 129, 139, 140 at level 0 with a group: no category.
    {129, 0, 4, "2012-13", 1, Sel::Group, {}, "dw_awp_schbyptrAll_Dst_G", "2012-13, [1,3], 1"},
    {139, 0, 1, "2012-13", 2, Sel::Plain, {}, "dw_rep_schwithoutMDM_Dst", "2012-13, 1, 2, 1"},
    // Level 3: the standard list passes the district part of the cluster code.
    {3, 3, 1, "2012-13", 1, Sel::Plain, {}, "dw_rep_schbyage_List", "2301, 2012-13, 1, 2, 1"},
    {42, 3, 2, "2012-13", 1, Sel::Plain, {}, "dw_rep_schwith0femtch_List_P", "2301010001, 2012-13, 1, 2, 1, 2"},
    // Questions of codes 45, 70/127, 81/82.
    {45, 1, 1, "2012-13", 1, Sel::Plain, {{"Reports", 2}}, "dw_rep_schavginstrdaysupr_Blk", "2301, 2012-13, 1, 2, 1"},
    {70, 1, 1, "2012-13", 1, Sel::Plain, {{"Report", 1}}, "dw_awp_enrtch_rteRegu_Blk", "2301, 2012-13, 1, 2, 1"},
    {127, 1, 1, "2012-13", 1, Sel::Plain, {{"Report", 2}, {"Report", 1}}, "dw_awp_enrtch_rte_Blk", "2301, 2012-13, 1, 2, 1"},
    {70, 1, 1, "2012-13", 1, Sel::Plain, {{"Report", 2}, {"Report", 2}}, "dw_awp_enrtch_rteUpr_Blk", "2301, 2012-13, 1, 2, 1"},
    {70, 1, 1, "2012-13", 1, Sel::Plain, {{"Report", 2}, {"Report", 3}}, "", ""},
    {81, 1, 5, "2012-13", 1, Sel::Plain, {{"Reports", 2}}, "dw_rep_schoollist_byinstrdays_UPr", "2301, 2012-13, 1, 2, 1"},
    {82, 2, 1, "2012-13", 1, Sel::Plain, {{"Reports", 1}}, "dw_rep_schbywrkdays_Sec_Cls", "230101, 2012-13, 1, 2, 1"},
    {81, 1, 1, "2012-13", 1, Sel::Plain, {{"Reports", 3}}, "", ""},
    // A type-2 name still takes the type-2 suffix; the report card layout of the block level.
    {79, 1, 2, "2012-13", 1, Sel::Plain, {}, "dw_rep_othroomsbycondition_P_Blk_P", "2301, 2012-13, 1, 2, 1"},
    {79, 1, 3, "2012-13", 1, Sel::Plain, {{kNoRows, 1}}, "", ""},
    {99, 1, 1, "2012-13", 1, Sel::Plain, {}, "Dw_Rep_Drc_Blk", "2301, 2012-13, 1, 2, 1"},
    {65, 1, 1, "2011-12", 1, Sel::Plain, {}, "Dw_Rep_ToiletInfo_Blk", "2301, 2011-12, 1, 2, 1"},
    {48, 1, 5, "2011-12", 1, Sel::Plain, {{kNoRows, 1}}, "", ""},
    // A level the retrieval does not serve, and a code without a case: the no-rows box.
    {5, 4, 1, "2012-13", 1, Sel::Plain, {{kNoRows, 1}}, "", ""},
    {120, 1, 1, "2012-13", 1, Sel::Plain, {{kNoRows, 1}}, "", ""},
};

TEST_F(SchDispatch, DecisionTablesThroughTheEvent) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " level " << c.level << " type " << c.type << " "
                                          << c.year << " with " << c.with.value_or(-1));
        select(c.level, c.type, c.year, c.with, c.sel);
        dw = test::FakeSurface{};
        dw.current = "dw_rep_previous_Blk";
        ui = rt::ScriptedServices{};
        for (const Box& b : c.boxes) ui.expect(b.title, b.answer);
        EXPECT_TRUE(run(c.code));
        EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
        EXPECT_EQ(ui.pending(), 0u);
        if (*c.layout) {
            ASSERT_EQ(dw.retrieved.size(), 1u);
            EXPECT_EQ(dw.retrieved[0], c.layout);
            EXPECT_EQ(dw.args[0], c.args);
            EXPECT_EQ(dw.texts.back(), "t_tableno=" + std::string(c.type == 3 ? "Graph" : "Table") + " No.: Sch-1-" +
                                           std::to_string(c.code));
            EXPECT_EQ(w.microHelp(), "Ready");
        } else {
            EXPECT_TRUE(dw.retrieved.empty());
            EXPECT_TRUE(dw.texts.empty());
        }
        // The suffix rule never works on a name left by an earlier run.
        for (const std::string& n : dw.names) EXPECT_EQ(n.find("previous"), std::string::npos) << n;
        EXPECT_TRUE(dw.redraw());
    }
}

// Each question with its title, text, buttons and default button.
TEST_F(SchDispatch, QuestionsAsTheyAreShown) {
    struct Q {
        int code, level, type;
        const char* year;
        const char* title;
        const char* text;
        rt::Buttons buttons;
        int defaultButton;
    };
    const Q cases[] = {
        {1, 0, 6, "2012-13", "Reports",
         "Click \"YES\" for State Summary (District wise)\r\rClick \"NO\" for Block Summary (Cluster wise)",
         rt::Buttons::YesNo, 2},
        {2, 1, 1, "2012-13", "Reports", "Click \"YES\" for Part 1\r\rClick \"NO\" for Part 2", rt::Buttons::YesNo, 1},
        {45, 1, 1, "2012-13", "Reports", "Click 'YES' for Primary and 'NO' for Upper Primary.", rt::Buttons::YesNo, 1},
        {50, 1, 5, "2012-13", "Reports",
         "Click \"Yes\" to view the report for Elementary (Classes 1 to 8) or\r\rClick \"No\" to view the report for "
         "Sec./Hr.Sec. (Classes 9 to 12) or\r\rClick \"Cancel\" to view the report for Classes 1 to 12",
         rt::Buttons::YesNoCancel, 3},
        {70, 1, 1, "2012-13", "Report", "Do you want to generate this report for Regular Teachers only?",
         rt::Buttons::YesNo, 2},
        {81, 1, 1, "2012-13", "Reports",
         "Select and option\rClick \"Yes\" for Primary Level \rclick \"NO\" for Upper Primary Level.",
         rt::Buttons::YesNoCancel, 1},
        {82, 1, 1, "2012-13", "Reports",
         "Select and option\rClick \"Yes\" for Secondary Level \rclick \"NO\" for Higher Secondary Level.",
         rt::Buttons::YesNoCancel, 1},
    };
    for (const Q& q : cases) {
        select(q.level, q.type, q.year, 1, Sel::Plain);
        ui = rt::ScriptedServices{};
        ui.answerAll(1);
        run(q.code);
        ASSERT_FALSE(ui.boxes.empty()) << q.code;
        const auto& b = ui.boxes[0];
        EXPECT_EQ(b.title, q.title) << q.code;
        EXPECT_EQ(b.text, q.text) << q.code;
        EXPECT_EQ(b.icon, rt::Icon::Question) << q.code;
        EXPECT_EQ(b.buttons, q.buttons) << q.code;
        EXPECT_EQ(b.defaultButton, q.defaultButton) << q.code;
    }
    // The second question of code 70, and the messages.
    select(1, 1, "2012-13", 1, Sel::Plain);
    ui = rt::ScriptedServices{};
    ui.expect("Report", 2);
    ui.expect("Report", 3, "Click \"YES\" for Primary\r\rClick \"NO\" for Upper Primary\r\rClilck \"CANCEL\" to abort");
    run(70);
    EXPECT_TRUE(ui.unexpected.empty());
    EXPECT_EQ(ui.boxes.at(1).defaultButton, 2);
    for (const auto& [code, text] : {std::pair{25, "This variable is discontinued from 2012-13."},
                                     std::pair{31, "This variable is discontinued from 2012-13"}}) {
        ui = rt::ScriptedServices{};
        ui.expect("Reports", 1, text);
        run(code);
        EXPECT_TRUE(ui.unexpected.empty()) << code;
    }
    select(2, 5, "2012-13", 1, Sel::Plain);
    ui = rt::ScriptedServices{};
    ui.expect("iiRep_Type", 1, "5");
    run(9);
    EXPECT_TRUE(ui.unexpected.empty());
}

// Codes 135-138 rebuild the compliance table for the location code first.
TEST_F(SchDispatch, ComplianceRebuiltForTheLocation) {
    ui.answerAll(1);
    const std::tuple<int, int, const char*> cases[] = {{135, 2, "f_rte_compliance(2012-13,230101)"},
                                                       {138, 0, "f_rte_compliance(2012-13,23)"},
                                                       {137, 7, "f_rte_compliance(2012-13,)"}};
    for (const auto& [code, level, call] : cases) {
        select(level, 1, "2012-13", 1, Sel::Plain);
        calls.clear();
        dw = test::FakeSurface{};
        run(code);
        EXPECT_EQ(calls, std::vector<std::string>{call});
        EXPECT_EQ(dw.retrieved.size(), 1u);
    }
    select(0, 1, "2012-13", 1, Sel::AllDistricts);
    calls.clear();
    run(136);
    EXPECT_EQ(calls, std::vector<std::string>{"f_rte_compliance(2012-13,null)"});
}

// Level 3: the standard list switches drill-down off (iionlylist 0) or on; a special list leaves
// it as it was.
TEST_F(SchDispatch, ClusterListsSwitchDrillDown) {
    ui.answerAll(1);
    const std::tuple<int, std::optional<int>, bool, const char*> cases[] = {
        {5, 0, false, "2301"}, {5, 1, true, "2301010001"}, {5, std::nullopt, true, "2301010001"}, {23, 0, true, "2301010001"}};
    for (const auto& [code, onlyList, enabled, first] : cases) {
        select(3, 1, "2012-13", 1, Sel::Plain);
        g.iionlylist = onlyList;
        host.drillDownEnabled = true;
        dw = test::FakeSurface{};
        run(code);
        EXPECT_EQ(host.drillDownEnabled, enabled) << code;
        EXPECT_EQ(dw.args.at(0).substr(0, dw.args[0].find(',')), first) << code;
    }
}

// The other categories go to their window functions: comparison and development index end in the
// tail, raw data finishes itself; a window without the test's stand-ins runs its own raw-data grid.
TEST_F(SchDispatch, RoutingByCategory) {
    std::vector<std::string> called;
    for (const char* f : {"wf_compare_reports", "wf_edi", "wf_generate_rawdata", "wf_generate_rawdata2012"})
        w.addFunction(f, [&called, f](analytical::AnaReport& win, const rt::Args& a) {
            std::string s = f;
            for (const auto& v : a) s += " " + v.toString();
            called.push_back(s);
            win.rows = 2;
            return db::Value();
        });
    struct Case {
        int cat, level;
        const char* year;
        const char* call;
        bool tail;
    };
    const Case cases[] = {{0, 0, "2012-13", "wf_compare_reports 7", true},
                          {4, 1, "2012-13", "wf_edi", true},
                          {5, 2, "2012-13", "wf_generate_rawdata2012 2012-13 230101", false},
                          {5, 0, "2012-13", "wf_generate_rawdata2012 2012-13 23", false},
                          {5, 1, "2011-12", "wf_generate_rawdata", false}};
    for (const Case& c : cases) {
        select(c.level, 1, c.year, 1, Sel::Plain);
        g.iirep_cat = c.cat;
        called.clear();
        dw = test::FakeSurface{};
        ui = rt::ScriptedServices{};
        EXPECT_TRUE(run(7));
        EXPECT_EQ(called, std::vector<std::string>{c.call});
        EXPECT_EQ(!dw.texts.empty(), c.tail) << c.call;
        if (c.tail) {
            EXPECT_EQ(dw.texts.back(), "t_tableno=Table No.: Sch-" + std::to_string(c.cat) + "-7");
        }
    }
    analytical::AnaReport bare(ctx, dw, host);
    g.iirep_cat = 5;
    g.isyear = "2011-12";
    ui = rt::ScriptedServices{};
    ui.answerAll(1);
    bare.open(3);
    // This database holds no census tables, so the grid's statement fails with the database's reason.
    EXPECT_TRUE(bare.runPosted());
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes[0].title, "Query select Statement Creation Error");
}

// Without rows: the no-rows box, no report left on show, redraw on, no table number; a null
// category ends at once.
TEST_F(SchDispatch, NoRowsPath) {
    dw.rowsToReturn = 0;
    dw.current = "Dw_Rep_SchByCls_Blk";
    ui.expect(kNoRows, 1);
    EXPECT_TRUE(run(10));
    EXPECT_TRUE(ui.unexpected.empty());
    EXPECT_EQ(dw.retrieved, std::vector<std::string>{"Dw_Rep_SchByCls_Blk"});
    EXPECT_EQ(dw.current, "");
    EXPECT_TRUE(dw.redraw());
    EXPECT_TRUE(dw.texts.empty());
    EXPECT_EQ(w.rows, 0);
    g.iirep_cat.reset();
    ui = rt::ScriptedServices{};
    EXPECT_TRUE(run(10));
    EXPECT_TRUE(ui.boxes.empty());
}

// Every leaf's name is built from its selection, and no leaf has a name that a later suffix
// would double.
TEST(SchLeaves, EachLeafIsReachedByItsSelection) {
    const auto leaves = sch::leaves();
    ASSERT_FALSE(leaves.empty());
    std::set<int> codes;
    for (const auto& l : leaves) {
        codes.insert(l.code);
        const rt::Globals& g = l.reach;
        const auto v = analytical::frame::variant(g);
        size_t i = 0;
        const auto d = sch::decide(l.code, g, [&](sch::Q) { return l.answers.at(i++); });
        ASSERT_EQ(d.act, sch::Act::Name) << l.layout;
        EXPECT_EQ(i, l.answers.size()) << l.layout;
        EXPECT_EQ(d.base, l.base) << l.layout;
        EXPECT_EQ(sch::finalName(d.base, l.code, g, v), l.layout);
        EXPECT_EQ(sch::arguments(l.code, g, v), l.args) << l.layout;
    }
    // Every catalogue code of the school category and the four without a row have leaves.
    for (int c = 0; c <= 141; ++c) {
        const bool mapped = c <= 91 || c == 99 || c >= 125;
        EXPECT_EQ(codes.count(c) == 1, mapped) << c;
    }
}

class SchReportCards : public test::SessionTest {};

// Code 0 counts the open schools of the year under the location code (a null status counts as
// closed) and shows the count twice in Q0; No ends the run; a failed count ends it with the error.
TEST_P(SchReportCards, CountAndQuestion) {
    exec("CREATE TABLE KARVO_Master (SchCd VARCHAR(11), Ac_Year VARCHAR(7), SchStatus NUMERIC(1))");
    for (const auto& [cd, year, status] : {std::tuple{"23010100101", "2012-13", 0}, {"23010100102", "2012-13", 0},
                                           {"23020100101", "2012-13", 0}, {"23010100103", "2012-13", 1},
                                           {"23010100104", "2011-12", 0}})
        exec("INSERT INTO KARVO_Master VALUES (?, ?, ?)", {cd, year, status});
    exec("INSERT INTO KARVO_Master VALUES ('23010100105', '2012-13', NULL)");
    registry.addFunction("f_create_views", [](rt::Context&, const rt::Args&) { return db::Value(); });
    test::FakeSurface dw;
    analytical::AnaWindowHost host;
    analytical::AnaReport w(ctx, dw, host);
    const std::tuple<int, std::optional<std::string>, int, int> cases[] = {
        {1, "2301", 1, 2}, {0, "2301", 1, 3}, {0, std::nullopt, 1, 3}, {7, "2301", 1, 3}, {1, "2301", 2, 2}};
    for (const auto& [level, district, answer, n] : cases) {
        g = rt::Globals{};
        g.iirep_cat = 1;
        g.iilevel = level;
        g.iirep_type = 1;
        g.isyear = "2012-13";
        g.isdistcd = district;
        g.isblk = "230101";
        dw = test::FakeSurface{};
        ui = rt::ScriptedServices{};
        const std::string c = std::to_string(n);
        ui.expect("Print/Save School Report Cards", answer,
                  "Total " + c + " schools are selected.Are you sure to Print/Save " + c + " School Report Cards ?");
        w.open(0);
        EXPECT_TRUE(w.runPosted());
        EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
        EXPECT_EQ(ui.pending(), 0u);
        EXPECT_EQ(dw.retrieved.size(), answer == 1 ? 1u : 0u);
    }
    EXPECT_EQ(dw.retrieved.size(), 0u);
    exec("DROP TABLE KARVO_Master");
    ui = rt::ScriptedServices{};
    ui.expect("Database Error", 1);
    w.open(0);
    EXPECT_TRUE(w.runPosted());
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(ui.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, SchReportCards, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
