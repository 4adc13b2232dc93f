// The enrolment dispatch events: the choice of codes 1-20 as a table of cases through the whole
// event (code, year, level, type, group, common schools, district, answers -> layout and
// arguments), the prologue's views and texts, the tail with and without rows, and the earlier-year
// helper.
#include <gtest/gtest.h>

#include <algorithm>

#include "analytical/anareport.h"
#include "analytical/enr_frame.h"
#include "platform/runtime/context.h"
#include "tests/analytical/fake_surface.h"
#include "tests/support/session.h"
#include "platform/db/text.h"

using namespace tavo;
namespace enrolment = analytical::enrolment;
namespace frame = analytical::frame;

namespace {

class EnrEvents : public ::testing::Test, protected test::HeadlessWindow {
protected:
    EnrEvents() {
        for (const char* f : {"f_create_views", "f_create_views2012", "f_create_views2012_pyear",
                              "f_create_views_repbyreason"})
            reg.addFunction(f, [this, f](rt::Context&, const rt::Args& a) {
                calls.push_back(std::string(f) + "(" + (a.empty() ? "" : a[0].isNull() ? "null" : a[0].toString()) + ")");
                return viewsResult;
            });
        g.iirep_cat = 2;
        g.isyear = "2012-13";
        g.isdistcd = "2301";
        g.isblk = "230101";
        g.iscls = "2301010001";
        g.iicat = 1;
        g.iimgt = 2;
        g.iimgt_array = {1, 3};
        g.iirur = 1;
        g.gicaste = 0;
        g.gsmgtlabel = "Govt and Aided";
        dw.objects = {"t_tableno", "t_mgt", "t_caste"};
        dw.rowsToReturn = 3;
    }
    // Opens the window with the code; its post-open routine posts the code's event.
    bool run(int code) {
        w.open(code);
        return w.runPosted();
    }
    bool noRowsShown() const {
        for (const auto& b : ui.boxes)
            if (b.title == analytical::kNoRowsTitle) return true;
        return false;
    }

    std::vector<std::string> calls;
    db::Value viewsResult;
};

struct Case {
    int code;
    const char* year;
    int level;
    int type;
    bool group, common;
    const char* district;
    std::vector<std::pair<const char*, int>> questions;  // title and the button pressed, in order
    const char* layout;  // nullptr: nothing retrieved
    const char* args;
};

// District 2301, block 230101, cluster 2301010001, category 1, management 2, group [1,3], area 1.
const Case kCases[] = {
    {1, "2012-13", 0, 4, false, false, "2301", {}, "dw_rep_enrsummarybystage_state", "2012-13, 1, 2, 1"},
    {1, "2013-14", 0, 1, true, false, "2301", {}, "dw_rep_enrsummarybystage_dst_G", "2013-14, 1, [1,3], 1"},
    {1, "2012-13", 3, 1, true, false, "2301", {}, "dw_rep_enrsummarybystage_sch_G", "2301010001, 2012-13, 1, [1,3], 1"},
    {1, "2011-12", 1, 4, false, false, "2301", {}, "Dw_Rep_EnrPup2010_Blk", "2301, 2011-12, 1, 2, 1"},
    {1, "2011-12", 2, 1, false, false, "2301", {}, nullptr, ""},
    {2, "2012-13", 1, 1, true, false, "2301", {}, "Dw_Rep_EnrPup2010_Blk_P_G", "2301, 2012-13, 1, [1,3], 1"},
    {2, "2012-13", 2, 1, false, false, "2301", {}, nullptr, ""},
    {3, "2012-13", 0, 4, false, false, "2301", {{"Reports", 1}}, "dw_rep_enrsummaryele_state", "2012-13, 1, 2, 1"},
    {3, "2012-13", 0, 4, false, false, "2301", {{"Reports", 2}}, "dw_rep_enrsummarysec_state", "2012-13, 1, 2, 1"},
    {3, "2012-13", 0, 4, true, false, "2301", {{"Reports", 3}}, "dw_rep_enrsummary_state_g", "2012-13, 1, [1,3], 1"},
    {3, "2012-13", 0, 2, false, false, "2301", {}, "dw_rep_enrsummary_dst", "2012-13, 1, 2, 1"},
    {3, "2012-13", 1, 4, false, false, "2301", {}, "dw_rep_enrsummary_blk", "2301, 2012-13, 1, 2, 1"},
    {3, "2012-13", 2, 1, true, false, "2301", {}, "dw_rep_enrsummary_cls_G", "230101, 2012-13, 1, [1,3], 1"},
    {4, "2012-13", 0, 4, true, false, "2301", {}, "dw_rep_secsummary_state_G", "2012-13, 1, [1,3], 1"},
    {4, "2012-13", 3, 1, false, false, "2301", {}, "dw_rep_secsummary_sch", "2301010001, 2012-13, 1, 2, 1"},
    {5, "2012-13", 0, 2, true, false, "2301", {}, "dw_rep_enrbycaste_1To8_dst_p_g", "2012-13, 1, [1,3], 1"},
    {5, "2012-13", 1, 1, false, false, "2301", {}, "dw_rep_enrpercentscst_Blk", "2301, 2012-13, 2, 1"},
    {5, "2012-13", 2, 1, false, false, "2301", {}, nullptr, ""},
    {6, "2012-13", 1, 1, false, false, "2301", {}, "dw_rep_enr1tchsch2012_Blk", "2301, 2012-13, 1, 2, 1"},
    {6, "2011-12", 0, 4, true, false, "2301", {}, "dw_rep_enr1tchsch2010_dst_G", "2011-12, 1, [1,3], 1"},
    {7, "2012-13", 0, 1, false, false, "2301", {}, "dw_rep_enrinschscr602010_dst", "2012-13, 1, 2, 1"},
    {7, "2012-13", 3, 1, false, false, "2301", {}, nullptr, ""},
    // Flow rates: the stage question, then the cycle question where the upper primary cycle may end early.
    {8, "2012-13", 0, 4, true, true, "2301", {{"Flow Rates", 1}}, "dw_rpt_reprate2010_Com_dst_G",
     "2012-13, 2011-12, [1,3], 1, 1"},
    {8, "2012-13", 1, 1, false, false, "2301", {{"Flow Rates", 2}}, "dw_rpt_reprate2010Upr_blk",
     "2301, 2012-13, 2011-12, 2, 1, 1"},
    {8, "2012-13", 2, 1, false, false, "2301", {}, nullptr, ""},  // no question where no layout follows
    {9, "2010-11", 0, 1, false, true, "2301", {{"Flow Rates", 2}}, "dw_rpt_PromRate2010Upr_Com_AllBlk",
     "2010-11, 2009-10, 2, 1, 1"},
    {10, "2012-13", 0, 1, false, false, "2301", {{"Flow Rates", 1}}, "dw_rpt_DropRate2010_AllBlk",
     "2012-13, 2011-12, 2, 1, 1"},
    {10, "2012-13", 0, 4, false, true, "2301", {{"Flow Rates", 2}, {"Flow rates", 2}}, "dw_rpt_DropRate2010UprVyk_Com_dst",
     "2012-13, 2011-12, 2, 1, 1"},
    {16, "2012-13", 0, 4, false, true, "2301", {{"Flow Rates", 2}, {"Flow rates", 1}}, "dw_rpt_DropRate2010Upr_Com_dst",
     "2012-13, 2011-12, 2, 1, 1"},
    {10, "2012-13", 0, 4, false, false, "2301", {{"Flow Rates", 2}}, "dw_rpt_DropRate2010Upr_dst",
     "2012-13, 2011-12, 2, 1, 1"},
    {10, "2012-13", 0, 1, false, true, "2301", {{"Flow Rates", 2}, {"Flow rates", 1}}, "dw_rpt_DropRate2010Upr_Com_AllBlk",
     "2012-13, 2011-12, 2, 1, 1"},
    {10, "2012-13", 0, 1, false, false, "2301", {{"Flow Rates", 2}, {"Flow rates", 2}}, "dw_rpt_DropRate2010UprVyk_dst",
     "2012-13, 2011-12, 2, 1, 1"},
    // with a management group no cycle question and no state rule
    {16, "2012-13", 0, 1, true, false, "2301", {{"Flow Rates", 2}}, "dw_rpt_DropRate2010Upr_AllBlk_G",
     "2012-13, 2011-12, [1,3], 1, 1"},
    {10, "2012-13", 1, 1, true, true, "2401", {{"Flow Rates", 2}}, "dw_rpt_DropRate2010Upr_Com_blk_G",
     "2401, 2012-13, 2011-12, [1,3], 1, 1"},
    {10, "2012-13", 1, 1, false, true, "2401", {{"Flow Rates", 2}}, "dw_rpt_DropRate2010UprVyk_Com_blk",
     "2401, 2012-13, 2011-12, 2, 1, 1"},
    {10, "2012-13", 1, 1, false, true, "2301", {{"Flow Rates", 2}}, "dw_rpt_DropRate2010Upr_Com_blk",
     "2301, 2012-13, 2011-12, 2, 1, 1"},
    {10, "2012-13", 1, 1, true, false, "2401", {{"Flow Rates", 2}}, "dw_rpt_DropRate2010Upr_blk_G",
     "2401, 2012-13, 2011-12, [1,3], 1, 1"},
    {11, "2012-13", 2, 2, true, false, "2301", {}, "dw_rep_enrundover2012_cls_G", "230101, 2012-13, [1,3], 1, 1"},
    {11, "2011-12", 0, 2, false, false, "2301", {}, "dw_rep_enrundover_Dst_P", "2011-12, 2, 1, 1"},
    {11, "2011-12", 1, 2, true, false, "2301", {}, "dw_rep_enrundover_AllBlk_G_P", "2301, 2011-12, [1,3], 1, 1"},
    {11, "2011-12", 1, 1, false, false, "2301", {}, "dw_rep_enrundover_AllBlk", "2301, 2011-12, 2, 1, 1"},
    {11, "2011-12", 2, 1, false, false, "2301", {}, nullptr, ""},
    {12, "2012-13", 0, 1, false, false, "2301", {{"Analytical Reports", 1}}, "dw_rep_enrrptrbycls", "2012-13, 2, 1, 1"},
    {12, "2012-13", 0, 1, false, false, "2301", {{"Analytical Reports", 2}}, nullptr, ""},
    {12, "2012-13", 2, 1, true, false, "2301", {{"Analytical Reports", 1}}, "dw_rep_enrrptrbycls_national_G",
     "2012-13, [1,3], 1, 1"},
    {12, "2012-13", 1, 1, false, false, "2301", {}, nullptr, ""},
    {13, "2013-14", 0, 1, false, true, "2301", {}, "dw_rpt_transitionrate_Com_Dst", "2013-14, 2012-13, 2, 1, 1"},
    {13, "2012-13", 1, 1, false, false, "2301", {}, "dw_rpt_transitionrate_blk", "2301, 2012-13, 2011-12, 2, 1, 1"},
    {14, "2012-13", 1, 1, true, true, "2301", {}, "dw_rpt_transitionrate8to9_Com_Blk_G",
     "2301, 2012-13, 2011-12, [1,3], 1, 1"},
    {14, "2012-13", 3, 1, false, false, "2301", {}, nullptr, ""},
    {15, "2008-09", 0, 4, false, false, "2301", {}, "dw_rep_examresult_state", "2008-09, 1, 2, 1"},
    {15, "2009-10", 0, 4, false, false, "2301", {}, "dw_rep_examresult2010_state", "2009-10, 1, 2, 1"},
    {15, "2009-10", 0, 1, true, false, "2301", {}, "dw_rep_examresult2010_dst_G", "2009-10, 1, [1,3], 1"},
    {15, "2008-09", 1, 1, false, false, "2301", {}, "dw_rep_examresult_blk", "2301, 2008-09, 1, 2, 1"},
    {15, "2012-13", 2, 1, true, false, "2301", {}, "dw_rep_examresult_cls_G", "230101, 2012-13, 1, [1,3], 1"},
    {15, "2012-13", 3, 1, false, false, "2301", {}, nullptr, ""},
    {17, "2012-13", 0, 4, true, false, "2301", {}, "dw_rep_surviverate_State_G", "2012-13, [1,3], 1, 1"},
    {17, "2012-13", 1, 1, false, false, "2301", {}, "dw_rep_surviverate_blk", "2301, 2012-13, 2, 1, 1"},
    {18, "2012-13", 0, 1, true, false, "2301", {}, "dw_rep_enrpercentscstgovtpvt_dst", "2012-13, 1, 1"},
    {18, "2012-13", 1, 1, false, false, "2301", {}, "dw_rep_enrpercentscstgovtpvt_blk", "2301, 2012-13, 1, 1"},
    {19, "2012-13", 1, 1, true, false, "2301", {}, "dw_rep_enravginsch_blk_G", "2301, 2012-13, [1,3], 1"},
    {19, "2012-13", 0, 1, false, false, "2301", {}, "dw_rep_enravginsch_dst", "2012-13, 2, 1"},
    {20, "2009-10", 0, 4, true, false, "2301", {}, "dw_rep_EnrRepeaters_state_G", "2009-10, 1, [1,3], 1"},
    {20, "2008-09", 1, 1, true, false, "2301", {}, "dw_rep_EnrRepeaters_Blk_G", "2301, 2008-09, 1, [1,3], 1"},
    {20, "2010-11", 0, 4, false, false, "2301", {}, "dw_rep_RptrByClass_dst", "2010-11, 1, 2, 1"},
    {20, "2010-11", 2, 1, false, false, "2301", {}, "dw_rep_EnrRepeaters_cls", "230101, 2010-11, 1, 2, 1"},
    {20, "2010-11", 3, 1, false, false, "2301", {}, nullptr, ""},
};

TEST_F(EnrEvents, EachCodeChoosesItsLayoutAndArguments) {
    for (const Case& c : kCases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " " + c.year + " level " + std::to_string(c.level) + " type " +
                     std::to_string(c.type) + (c.group ? " group" : "") + (c.common ? " common" : "") + " " + c.district);
        ui = rt::ScriptedServices();
        dw.names.clear();
        dw.retrieved.clear();
        dw.args.clear();
        g.isyear = c.year;
        g.iilevel = c.level;
        g.iirep_type = c.type;
        g.ggroupmgt = c.group;
        g.gcommon = c.common;
        g.isdistcd = c.district;
        for (const auto& [title, answer] : c.questions) ui.expect(title, answer);
        if (!c.layout) ui.expect(analytical::kNoRowsTitle, 1);
        ASSERT_TRUE(run(c.code));
        EXPECT_TRUE(ui.unexpected.empty()) << (ui.unexpected.empty() ? "" : ui.unexpected[0]);
        EXPECT_EQ(ui.pending(), 0u);
        if (c.layout) {
            ASSERT_EQ(dw.retrieved.size(), 1u);
            EXPECT_EQ(dw.retrieved[0], c.layout);
            EXPECT_EQ(dw.args[0], c.args);
            EXPECT_FALSE(noRowsShown());
        } else {
            EXPECT_TRUE(dw.retrieved.empty());
            EXPECT_EQ(w.rows, 0);
        }
    }
}

// The questions carry their texts, buttons and default buttons as the reports' users know them.
TEST_F(EnrEvents, QuestionsAsked) {
    struct Q {
        int code;
        int level, type;
        const char* text;
        rt::Buttons buttons;
        int defaultButton;
    };
    const Q qs[] = {
        {3, 0, 4, "click \"Yes\" for Classes 1 to 8\rClick \"No\" for Classes 9 to 12\rClick \"Cancel\" for Classes 1 to 12.",
         rt::Buttons::YesNoCancel, 1},
        {9, 0, 1, "Clilck \"YES\" for Primary Grades and \"NO\" for Upper Primary Grades.", rt::Buttons::YesNo, 1},
        {12, 0, 1,
         "This report is generated directly/without compilation\rso it may take a few minutes in retrieving.\r"
         "Are you sure to retrieve the report?",
         rt::Buttons::YesNo, 2},
    };
    for (const Q& q : qs) {
        ui = rt::ScriptedServices();
        ui.answerAll(1);
        g.iilevel = q.level;
        g.iirep_type = q.type;
        ASSERT_TRUE(run(q.code));
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_EQ(ui.boxes[0].text, q.text);
        EXPECT_EQ(ui.boxes[0].buttons, q.buttons);
        EXPECT_EQ(ui.boxes[0].defaultButton, q.defaultButton);
        EXPECT_EQ(ui.boxes[0].icon, rt::Icon::Question);
    }
    // The cycle question follows the stage question's No.
    ui = rt::ScriptedServices();
    ui.answerAll(2);
    g.gcommon = true;
    ASSERT_TRUE(run(10));
    ASSERT_GE(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].title, "Flow rates");
    EXPECT_EQ(ui.boxes[1].text,
              "Click \"Yes\" if Elementary education cycle is 1 to 8\rClick \"No\" if Elementary education cycle is 1 to 7.");
}

// The prologue: category 0 and area 3 reach the layouts as null; the views are rebuilt with the
// caste choice by the builders of the year's census format; the status line names the code.
TEST_F(EnrEvents, PrologueViewsAndSelectors) {
    g.iicat = 0;
    g.iirur = 3;
    g.gicaste = 2;
    g.iilevel = 0;
    g.iirep_type = 1;
    ASSERT_TRUE(run(19));
    EXPECT_EQ(dw.args.at(0), "2012-13, 2, null");
    EXPECT_FALSE(g.iicat.has_value());
    EXPECT_EQ(calls, (std::vector<std::string>{"f_create_views2012(2)"}));
    ASSERT_FALSE(ui.microHelp.empty());
    EXPECT_EQ(ui.microHelp.front(), "Retrieving data for Report Id : 19");

    calls.clear();
    g.isyear = "2011-12";
    ASSERT_TRUE(run(31));  // retention rebuilds the previous-year twins for every year
    EXPECT_EQ(calls, (std::vector<std::string>{"f_create_views(2)", "f_create_views2012_pyear(2)"}));
    calls.clear();
    g.isyear = "2012-13";
    ASSERT_TRUE(run(31));
    EXPECT_EQ(calls, (std::vector<std::string>{"f_create_views2012(2)", "f_create_views2012_pyear(2)"}));

    calls.clear();
    g.isyear = "2009-10";
    ASSERT_TRUE(run(20));
    EXPECT_EQ(calls, (std::vector<std::string>{"f_create_views(2)", "f_create_views_repbyreason()"}));
}

// A failed view rebuild shows no report over views of another caste.
TEST_F(EnrEvents, FailedViewsShowNoReport) {
    viewsResult = db::Value(-1);
    ui.answerAll(1);
    g.iilevel = 0;
    ASSERT_TRUE(run(19));
    EXPECT_TRUE(dw.retrieved.empty());
    EXPECT_FALSE(noRowsShown());
    EXPECT_TRUE(dw.redraw());
}

// Code 32 from 2012-13 stops when its ratio views could not be built (their builder has said
// why): nothing is retrieved over the views of an earlier choice. Before 2012-13 the run goes on.
TEST_F(EnrEvents, Code32StopsWhenItsRatioViewsFail) {
    db::Value gerResult;
    for (const char* f : {"wf_view_ger2012", "wf_view_ger"})
        reg.addFunction(f, [&, f](rt::Context&, const rt::Args&) {
            calls.push_back(f);
            return gerResult;
        });
    g.iirep_type = 1;
    struct Case {
        const char* year;
        int level, result;
        const char* builder;
        bool retrieved;
    };
    const Case cases[] = {{"2012-13", 1, -1, "wf_view_ger2012", false},
                          {"2012-13", 1, 0, "wf_view_ger2012", true},
                          {"2011-12", 0, -1, "wf_view_ger", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + " " + std::to_string(c.result));
        calls.clear();
        dw.retrieved.clear();
        ui.boxes.clear();
        g.isyear = c.year;
        g.iilevel = c.level;
        gerResult = db::Value(c.result);
        ASSERT_TRUE(run(32));
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.builder), calls.end());
        EXPECT_EQ(!dw.retrieved.empty(), c.retrieved);
        EXPECT_FALSE(noRowsShown());
    }
}

// The caste text goes to t_caste in the codes whose layouts show it, once rows came.
TEST_F(EnrEvents, CasteText) {
    const std::pair<std::optional<int>, const char*> castes[] = {
        {0, "All Caste"}, {1, "General"}, {2, "SC"}, {3, "ST"}, {4, "OBC"}, {5, "Muslim"}, {7, "All Caste"},
        {std::nullopt, "All Caste"}};
    g.iilevel = 1;
    for (const auto& [caste, text] : castes) {
        dw.texts.clear();
        g.gicaste = caste;
        ASSERT_TRUE(run(13));
        EXPECT_EQ(dw.texts.at(0), std::string("t_caste=Social Category/Caste : ") + text);
    }
    // A code whose layouts have no caste line leaves it alone.
    dw.texts.clear();
    ASSERT_TRUE(run(19));
    for (const std::string& t : dw.texts) EXPECT_EQ(t.find("t_caste"), std::string::npos) << t;
    // No rows: the caste text stays as the layout has it.
    dw.texts.clear();
    dw.rowsToReturn = 0;
    ui.answerAll(1);
    ASSERT_TRUE(run(13));
    EXPECT_TRUE(dw.texts.empty());
}

// The tail with rows: the group's names, the preview at 95, the ticked preview item and the table
// number; without rows (none, or a failed retrieval): the no-rows box and nothing left on show.
TEST_F(EnrEvents, Tail) {
    g.iilevel = 0;
    g.ggroupmgt = true;
    g.gsmgtlabel = "Aided group";
    ASSERT_TRUE(run(11));
    EXPECT_EQ(dw.texts, (std::vector<std::string>{"t_mgt=Aided group", "t_tableno=Table No.: Enr-11"}));
    EXPECT_EQ(dw.modifies, (std::vector<std::string>{"Layout.Print.Preview = Yes", "Layout.Print.Preview.Zoom = 95"}));
    EXPECT_TRUE(host.printPreviewChecked);
    EXPECT_TRUE(host.maximized);
    EXPECT_TRUE(dw.redraw());
    EXPECT_EQ(ui.microHelp.back(), "Ready");
    EXPECT_EQ(ui.pointer, rt::Pointer::Arrow);

    for (long long n : {0LL, -1LL}) {
        ui = rt::ScriptedServices();
        ui.expect(analytical::kNoRowsTitle, 1, analytical::kNoRowsText);
        dw.texts.clear();
        dw.rowsToReturn = n;
        const int resets = dw.resets;
        ASSERT_TRUE(run(11));
        EXPECT_TRUE(ui.unexpected.empty());
        EXPECT_EQ(ui.pending(), 0u);
        EXPECT_TRUE(dw.texts.empty());
        EXPECT_GT(dw.resets, resets);
        EXPECT_TRUE(dw.redraw());
        EXPECT_EQ(ui.pointer, rt::Pointer::Arrow);
    }
}

// Code 29's correction grid (the question answered No) stays a grid to edit: out of the preview,
// the print-preview item unticked, Save Data enabled. Its report (Yes) is previewed with Save Data
// disabled, and a run of the event without rows disables Save Data too.
TEST_F(EnrEvents, TheCorrectionGridStaysEditable) {
    g.iilevel = 0;
    g.iirep_type = 4;
    g.isyear = "2011-12";
    g.ggroupmgt = false;
    ui.answerAll(2);
    ASSERT_TRUE(run(29));
    ASSERT_EQ(dw.dataObject(), "dw_master_enrmedinstr");
    EXPECT_TRUE(dw.modifies.empty());
    EXPECT_FALSE(host.printPreviewChecked);
    EXPECT_TRUE(host.saveDataEnabled);
    EXPECT_EQ(ui.microHelp.back(), "Ready");

    ui.answerAll(1);
    ASSERT_TRUE(run(29));
    ASSERT_EQ(dw.dataObject(), "dw_rep_enrbymed_state1");
    EXPECT_EQ(dw.modifies, (std::vector<std::string>{"Layout.Print.Preview = Yes", "Layout.Print.Preview.Zoom = 95"}));
    EXPECT_TRUE(host.printPreviewChecked);
    EXPECT_FALSE(host.saveDataEnabled);

    ui.answerAll(2);
    ASSERT_TRUE(run(29));
    ASSERT_TRUE(host.saveDataEnabled);
    dw.rowsToReturn = 0;
    ASSERT_TRUE(run(29));
    EXPECT_TRUE(noRowsShown());
    EXPECT_FALSE(host.saveDataEnabled);
}

// An event serves its own codes only: another code run through it shows the no-rows box.
TEST_F(EnrEvents, AnEventServesItsOwnCodes) {
    ui.expect(analytical::kNoRowsTitle, 1);
    g.iilevel = 0;
    w.open(12, "Ue_View_AnaRep_Enr1To10");
    ASSERT_TRUE(w.runPosted());
    EXPECT_TRUE(dw.retrieved.empty());
    EXPECT_EQ(ui.pending(), 0u);
    // Category 2 routes code 16 to the first event, 17 to the second.
    EXPECT_EQ(analytical::AnaReport::routeFor(2, 16), "Ue_View_AnaRep_Enr1To10");
    EXPECT_EQ(analytical::AnaReport::routeFor(2, 17), "Ue_View_AnaRep_Enr11To20");
}

// Every leaf is reached by its own selection, and no two leaves of a code share a name with other
// arguments (one layout, one argument list).
TEST(EnrLeaves, OneArgumentListPerName) {
    std::map<std::string, std::string> argsOf;
    for (const leaf::Leaf& l : enrolment::leaves()) {
        const std::string key = text::lower(l.layout);
        const std::string args = frame::argNames(l.args);
        const auto [it, fresh] = argsOf.emplace(key, args);
        EXPECT_TRUE(fresh || it->second == args) << l.layout << ": " << it->second << " and " << args;
    }
    EXPECT_GT(argsOf.count("dw_rpt_droprate2010uprvyk_com_blk"), 0u);
}

class EnrGroupNames : public test::SessionTest {};

// Without a label the group's header line is built from the names of its managements in
// KARVO_SchMgt, each followed by ", " (the last too); a code without a row adds nothing.
TEST_P(EnrGroupNames, JoinedFromTheManagementTable) {
    exec("CREATE TABLE KARVO_SchMgt (SchMgt_Id NUMERIC(2) NOT NULL PRIMARY KEY, SchMgt_Desc VARCHAR(100))");
    exec("INSERT INTO KARVO_SchMgt VALUES (1, 'Department of Education ')");
    exec("INSERT INTO KARVO_SchMgt VALUES (3, 'Private Aided')");
    for (const char* f : {"f_create_views", "f_create_views2012"})
        registry.addFunction(f, [](rt::Context&, const rt::Args&) { return db::Value(); });
    test::FakeSurface dw;
    analytical::AnaWindowHost host;
    analytical::AnaReport w(ctx, dw, host);
    g.iirep_cat = 2;
    g.iilevel = 0;
    g.isyear = "2012-13";
    g.ggroupmgt = true;
    g.gsmgtlabel = "";
    g.iimgt_array = {3, 7, 1};
    w.open(19);
    ASSERT_TRUE(w.runPosted());
    EXPECT_EQ(dw.texts.at(0), "t_mgt=Private Aided, Department of Education, ");
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrGroupNames, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
