// The older enrolment dispatcher: its table of leaves through the whole event (code, level, type,
// group, common schools, answer -> layout and arguments), the prologue's writes, the questions,
// the closing part with and without rows, and what it does where the old one misbehaved.
#include <gtest/gtest.h>

#include "analytical/anareport.h"
#include "analytical/enr_dispatch.h"
#include "platform/runtime/context.h"
#include "tests/analytical/fake_surface.h"

using namespace tavo;
using analytical::AnaReport;

namespace {

// The base supplies the registry, globals, scripted services, fake surface and window (reg, g, ui,
// dw, host, w). A test sets g, runs a code and reads what dw, ui and host recorded. The records
// pile up over the runs of one test, so a loop clears the ones it compares before each run.
class EnrDispatch : public ::testing::Test, protected test::HeadlessWindow {
protected:
    EnrDispatch() {
        // The view builders are replaced by recorders, so no database is needed. Each logs its
        // name and first argument: 3 gives "f_create_views(3)", a null gives "(null)" and a call
        // without arguments gives "()".
        for (const char* f : {"f_create_views", "f_create_views_repbyreason", "wf_view_ger", "f_create_views2012_pyear"})
            reg.addFunction(f, [this, f](rt::Context&, const rt::Args& a) {
                calls.push_back(std::string(f) + "(" + (a.empty() ? "" : a[0].isNull() ? "null" : a[0].toString()) + ")");
                // Read when the builder is called, not when it is registered, so a test can still
                // set a failure code after the fixture is built.
                return viewsResult;
            });
        g.iirep_cat = 2;
        g.isyear = "2012-13";
        g.isdistcd = "2301";
        g.isblk = "230101";
        g.iscls = "2301010001";
        g.iicat = 1;
        g.iimgt = 2;
        // Differs from iimgt on purpose: a leaf that takes the group prints [1,3] in its arguments
        // and one that takes the single management prints 2, so a mix-up shows.
        g.iimgt_array = {1, 3};
        g.iirur = 1;
        g.gi_entrylevel = 1;
        g.gicaste = 0;
        g.gsmgtlabel = "Govt and Aided";
        ui.answerAll(1);  // the no-rows box; questions are expected by each test
    }
    // Opens the window with the code and runs the dispatcher as the command line's --event does.
    int run(int code) {
        // The event is named because the window's own routing for category 2 sends codes such as
        // 16 to Ue_View_AnaRep_Enr1To10, not to this dispatcher. Opening only posts the event;
        // runPosted carries it out.
        w.open(code, "ue_view_anarep_enr");
        return w.runPosted() ? 1 : 0;
    }
    // Searches by title instead of taking the first box, because a question may have been recorded
    // before the no-rows box.
    bool noRowsShown() const {
        for (const auto& b : ui.boxes)
            if (b.title == analytical::kNoRowsTitle) return true;
        return false;
    }

    // Builder calls in the order they were made, over all runs of the test.
    std::vector<std::string> calls;
    // Left default, it lets the report go on; -1 stands for a failed rebuild.
    db::Value viewsResult;
};

// One row of the table: the selection put into the globals and the layout and argument list it
// must lead to.
struct Leaf {
    int code, level;
    // Empty means a null report type. For code 8 at level 0 such a row must end at the AllBlk
    // layout.
    std::optional<int> type;
    // A group does not change every leaf: code 20 at level 0 with type 4 and a group still expects
    // management 2 and a layout without _G.
    bool group, common;
    int answer;  // the button pressed on the code's question; 0: the code asks none
    const char* layout;
    // The arguments as the fake surface prints them: in order, joined by ", ", with an array in
    // brackets.
    const char* args;
};

// With isyear 2012-13 (previous year 2011-12, cohort start 2008-09), district 2301, block 230101,
// cluster 2301010001, category 1, management 2, group [1,3], area 1, population level 1.
const Leaf kLeaves[] = {
    {1, 0, 1, true, false, 0, "Dw_Rep_EnrPup2010_Dst_G", "2012-13, 1, [1,3], 1"},
    {1, 2, 1, false, false, 0, "Dw_Rep_EnrPup2010_Blk", "2301, 2012-13, 1, 2, 1"},
    {2, 1, 1, true, false, 0, "Dw_Rep_EnrPup2010_blk_P_G", "2301, 2012-13, 1, [1,3], 1"},
    {3, 0, 1, false, false, 0, "dw_rep_enrpercentrur2totenr_dst", "2012-13, 2, 1"},
    {4, 1, 1, true, false, 0, "dw_rep_enrpercentgirls2totenr_blk_G", "2301, 2012-13, [1,3], 1"},
    {5, 0, 1, true, false, 0, "dw_rep_enrbycaste_1To8_dst_p_g", "2012-13, 1, [1,3], 1"},
    {5, 1, 1, false, false, 0, "dw_rep_enrpercentscst_Blk", "2301, 2012-13, 2, 1"},
    {6, 0, 1, true, false, 0, "dw_rep_enr1tchsch2010_dst_G", "2012-13, 1, [1,3], 1"},
    {7, 1, 1, false, false, 0, "dw_rep_enrinschscr602010_Blk", "2301, 2012-13, 1, 2, 1"},
    {8, 0, 4, false, true, 1, "dw_rpt_reprate2010_Com_dst", "2012-13, 2011-12, 2, 1, 1"},
    {8, 0, 4, true, true, 1, "dw_rpt_reprate2010_com_dst_G", "2012-13, 2011-12, [1,3], 1, 1"},
    {8, 0, 1, true, false, 2, "dw_rpt_reprate2010Upr_AllBlk_G", "2012-13, 2011-12, [1,3], 1, 1"},
    {8, 0, std::nullopt, false, false, 1, "dw_rpt_reprate2010_AllBlk", "2012-13, 2011-12, 2, 1, 1"},
    {8, 1, 4, false, true, 2, "dw_rpt_reprate2010Upr_Com_blk", "2301, 2012-13, 2011-12, 2, 1, 1"},
    {9, 0, 1, false, true, 1, "dw_rpt_PromRate2010_AllBlk", "2012-13, 2011-12, 2, 1, 1"},
    {9, 1, 4, true, false, 2, "dw_rpt_PromRate2010Upr_blk_G", "2301, 2012-13, 2011-12, [1,3], 1, 1"},
    {10, 1, 1, true, false, 2, "dw_rpt_DropRate2010Upr_blk_G", "2301, 2012-13, 2011-12, [1,3], 1, 1"},
    {16, 0, 4, false, false, 1, "dw_rpt_DropRate2010_dst", "2012-13, 2011-12, 2, 1, 1"},
    {11, 1, 2, true, false, 0, "dw_rep_enrundover_AllBlk_G_P", "2301, 2012-13, [1,3], 1, 1"},
    {11, 0, 4, false, false, 0, "dw_rep_enrundover_Dst", "2012-13, 2, 1, 1"},
    {12, 0, 1, true, false, 1, "dw_rep_enrrptrbycls", "2012-13, 2, 1, 1"},
    {12, 2, 1, false, false, 1, "dw_rep_enrrptrbycls_national", "2012-13, 2, 1, 1"},
    {13, 1, 1, true, false, 0, "dw_rpt_transitionrate_Blk_G", "2301, 2012-13, 2011-12, [1,3], 1, 1"},
    {13, 0, 4, false, false, 0, "dw_rpt_transitionrate_Dst", "2012-13, 2011-12, 2, 1, 1"},
    {14, 0, 1, false, false, 0, "dw_rep_enrtransition_worepeater_dst", "2012-13, 2, 1, 1"},
    {15, 0, 4, false, false, 0, "dw_rep_examresult_state", "2012-13, 1, 2, 1"},
    {15, 2, 1, true, false, 0, "dw_rep_examresult_cls_G", "230101, 2012-13, 1, [1,3], 1"},
    {17, 0, 4, true, false, 0, "dw_rep_surviverate_State_G", "2012-13, [1,3], 1, 1"},
    {17, 1, 4, false, false, 0, "dw_rep_surviverate_blk", "2301, 2012-13, 2, 1, 1"},
    {18, 1, 1, true, false, 0, "dw_rep_enrpercentscstgovtpvt_blk", "2301, 2012-13, 1, 1"},
    {19, 0, 1, false, false, 0, "dw_rep_enravginsch_dst", "2012-13, 2, 1"},
    {20, 0, 4, true, false, 0, "dw_rep_EnrRepeaters_state", "2012-13, 1, 2, 1"},
    {20, 2, 1, true, false, 0, "dw_rep_EnrRepeaters_cls", "230101, 2012-13, 1, 2, 1"},
    {21, 2, 1, true, false, 0, "dw_rep_EnrByDisb_cls", "230101, 2012-13, 1, 2, 1"},
    {21, 0, 4, true, false, 0, "dw_rep_EnrByDisb_state_G", "2012-13, 1, [1,3], 1"},
    {22, 0, 4, true, false, 0, "dw_rep_enrbyclass_State_G", "2012-13, 1, [1,3], 1"},
    {23, 1, 1, true, false, 0, "dw_rep_enrbycasteandclass_blk_G", "2301, 2012-13, 1, [1,3], 1"},
    {23, 0, 1, false, false, 0, "dw_rep_enrbycasteandclass_dst", "2012-13, 1, 2, 1"},
    {24, 2, 1, false, false, 0, "dw_rep_enrbyage1to8_cls", "230101, 2012-13, 1, 2, 1"},
    {25, 0, 4, true, false, 0, "dw_rep_enrbycaste_State_G", "2012-13, 1, [1,3], 1"},
    {25, 0, 2, false, false, 0, "dw_rep_enrbycaste_dst", "2012-13, 1, 2, 1"},
    {26, 1, 1, true, false, 0, "dw_rep_examresult912_Blk", "2301, 2012-13, 1, 2, 1"},
    {27, 1, 1, true, false, 0, "dw_rep_dropout_blk", "2301, 2012-13, 1"},
    {28, 2, 1, false, false, 0, "dw_rep_NvrEnrolled_cls", "230101, 2012-13, 1"},
    {29, 1, 1, false, false, 0, "dw_rep_enrbymed_blk", "2301, 2012-13, 2, 1, 1"},
    {29, 0, 4, true, false, 0, "dw_rep_enrbymed_state_g", "2012-13, [1,3], 1, 1"},
    {29, 0, 2, false, false, 0, "dw_rep_enrbymed_dst", "2012-13, 2, 1, 1"},
    {30, 0, 1, false, false, 1, "dw_rep_population_dst", "2012-13, 1"},
    {30, 0, 1, true, false, 2, "dw_rep_population_all_dst", "2012-13, 1"},
    {30, 2, 1, false, false, 0, "dw_rep_population_all_cls", "230101, 2012-13, 1"},
    {31, 1, 1, true, false, 1, "dw_rep_retentionrateCom_blk_G", "2301, 2008-09, 2012-13, [1,3], 1"},
    {31, 0, 1, false, false, 2, "dw_rep_retentionrate_dst", "2008-09, 2012-13, 2, 1"},
    {32, 1, 1, true, false, 0, "dw_rep_ger_blk", "2301, 2012-13"},
    {33, 0, 4, true, false, 0, "dw_rep_pincentives_state_G", "2012-13, 1, [1,3], 1"},
    {34, 0, 1, false, false, 0, "dw_rep_uincentives_dst", "2012-13, 1, 2, 1"},
    {35, 1, 1, true, false, 0, "dw_rep_rptrbyclassandcaste_Blk", "2301, 2012-13, 1, 2, 1"},
    {36, 0, 4, true, false, 0, "dw_rep_rptrbyreason_state", "2012-13, 1, 2, 1"},
    {37, 0, 5, false, false, 0, "dw_rep_rptrbycaste_vs_reason_list", "2012-13, 1, 2, 1"},
    {37, 1, 5, false, false, 0, "dw_rep_rptrbycaste_vs_reason_blk", "2301, 2012-13, 1, 2, 1"},
    {37, 2, 1, true, false, 0, "dw_rep_rptrbycaste_vs_reason_cls_g", "230101, 2012-13, 1, [1,3], 1"},
    {37, 3, 1, false, false, 0, "dw_rep_rptrbycaste_vs_reason_sch", "2301010001, 2012-13, 1, 2, 1"},
};

TEST_F(EnrDispatch, EachLeafRetrievesItsLayoutWithItsArguments) {
    for (const Leaf& c : kLeaves) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " level " << c.level << " -> " << c.layout);
        // The records and the closed flag are reset for each row, so the counts and indexes below
        // speak of this row alone.
        dw.retrieved.clear();
        dw.args.clear();
        ui.boxes.clear();
        host.closed = false;
        g.iilevel = c.level;
        g.iirep_type = c.type;
        g.ggroupmgt = c.group;
        g.gcommon = c.common;
        // The scripted answer is tied to the title of the expected question: code 12 has its own,
        // 30 and 31 share one, and the flow rate codes 8, 9, 10 and 16 share another. For {8, 0,
        // 1, true, false, 2} the "Flow Rates" box is answered with button 2, No, which leads to
        // the Upr layout.
        if (c.answer) ui.expect(c.code == 12 ? "Analytical Reports" : c.code >= 30 ? "R e p o r t s" : "Flow Rates", c.answer);
        EXPECT_EQ(run(c.code), 1);
        // Must be fatal, since the next lines read element 0. A failure here also ends the loop,
        // so later rows are not tried.
        ASSERT_EQ(dw.retrieved.size(), 1u);
        EXPECT_EQ(dw.retrieved[0], c.layout);
        EXPECT_EQ(dw.args[0], c.args);
        EXPECT_EQ(ui.pending(), 0u) << "the question was not asked";
        // The question is the only box allowed. A row without one expects none, which also rules
        // out the no-rows box.
        EXPECT_EQ(ui.boxes.size(), c.answer ? 1u : 0u);
        EXPECT_FALSE(host.closed);
    }
}

// Levels with no leaf (and code 12 answered No) retrieve nothing: the no-rows box, and the
// window closes. The questions are still asked where the code asks them first.
TEST_F(EnrDispatch, LevelsWithoutALeafRetrieveNothing) {
    // Only code, level and answer vary; type, group and common schools keep the fixture's values.
    // Code 8 at level 2 has an answer because its question comes before the missing leaf is
    // noticed. Code 12 appears twice: at level 0 it has a leaf but is answered No, at level 1 it
    // is answered Yes but has no leaf.
    const struct {
        int code, level, answer;
    } cases[] = {{2, 2, 0}, {13, 2, 0}, {29, 2, 0}, {21, 3, 0}, {30, 3, 0}, {33, 1, 0}, {11, 2, 0},
                 {8, 2, 1}, {31, 2, 1}, {12, 0, 2}, {12, 1, 1}, {32, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " level " << c.level);
        dw.retrieved.clear();
        ui.boxes.clear();
        host.closed = false;
        g.iilevel = c.level;
        if (c.answer) ui.expect(c.code == 12 ? "Analytical Reports" : c.code >= 30 ? "R e p o r t s" : "Flow Rates", c.answer);
        EXPECT_EQ(run(c.code), 1);
        EXPECT_TRUE(dw.retrieved.empty());
        EXPECT_EQ(ui.pending(), 0u);
        // Looked up by title, not by count, because the rows with an answer also leave their
        // question in the list.
        EXPECT_TRUE(noRowsShown());
        EXPECT_TRUE(host.closed);
    }
}

TEST_F(EnrDispatch, QuestionsCarryTheirTextsButtonsAndDefaults) {
    // Kept in a string that outlives the table below, which holds only pointers to its characters.
    const std::string flow = "Clilck \"YES\" for Primary Grades and \"NO\" for Upper Primary Grades.";
    const struct {
        int code;
        const char *title, *text;
        int defaultButton;
    } cases[] = {
        {8, "Flow Rates", flow.c_str(), 1},
        {16, "Flow Rates", flow.c_str(), 1},
        {12, "Analytical Reports",
         "This report is generated directly/without compilation\rso it may take a few minutes in retrieving.\r"
         "Are you sure to retrieve the report?",
         2},
        {30, "R e p o r t s", "Do you want to retrieve this report from District Aggregated table?", 1},
        {31, "R e p o r t s", "Do you want to generate Retention Rate report on Common Schools ?", 2},
    };
    // All the codes of the table ask at this level, code 30 included.
    g.iilevel = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ui.boxes.clear();
        host.closed = false;
        // No answer is scripted here, so the fixture's answerAll(1) presses the first button.
        run(c.code);
        // At least one, because other boxes may follow; the question is the first.
        ASSERT_GE(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, c.title);
        EXPECT_EQ(ui.boxes[0].text, c.text);
        EXPECT_EQ(ui.boxes[0].icon, rt::Icon::Question);
        EXPECT_EQ(ui.boxes[0].buttons, rt::Buttons::YesNo);
        EXPECT_EQ(ui.boxes[0].defaultButton, c.defaultButton);
    }
    // Code 30 asks only at state level.
    g.iilevel = 1;
    ui.boxes.clear();
    run(30);
    // No box at all also means that a report came up, as a run without rows would have left its
    // own box.
    ASSERT_EQ(ui.boxes.size(), 0u);
}

// Category 0 and area 3 mean "all" and are turned into nulls in the globals themselves, not just
// in the arguments. The caste choice goes to the view builder unchanged.
TEST_F(EnrDispatch, PrologueNullsAllCategoryAndBothAreasAndRebuildsTheViews) {
    g.iicat = 0;
    g.iirur = 3;
    g.gicaste = 3;
    g.iilevel = 0;
    g.ggroupmgt = false;
    run(1);
    EXPECT_FALSE(g.iicat.has_value());
    EXPECT_FALSE(g.iirur.has_value());
    EXPECT_EQ(calls, (std::vector<std::string>{"f_create_views(3)"}));
    // Year, category, management and area: the two nulled selectors arrive as null, while
    // management keeps its 2.
    EXPECT_EQ(dw.args.at(0), "2012-13, null, 2, null");
    EXPECT_EQ(w.microHelp(), "Ready");
    // Other values stay.
    g.iicat = 4;
    // Both selectors are set anew because the first run left them null.
    g.iirur = 2;
    run(1);
    EXPECT_EQ(g.iicat, 4);
    EXPECT_EQ(g.iirur, 2);
}

// The log spans both runs. In each, the common views are rebuilt first with the caste, then the
// code's own builder runs: without arguments for 20, with the year for 32. Code 32 has no leaf at
// level 2, so its builder runs even when no layout follows.
TEST_F(EnrDispatch, ViewBuildersOfCodes20And32RunBeforeTheLeaf) {
    g.iilevel = 2;
    run(20);
    run(32);
    EXPECT_EQ(calls, (std::vector<std::string>{"f_create_views(0)", "f_create_views_repbyreason()",
                                               "f_create_views(0)", "wf_view_ger(2012-13)"}));
}

TEST_F(EnrDispatch, ClosingWithRowsShowsThePreviewWithTableNumberAndManagementText) {
    g.iilevel = 0;
    g.ggroupmgt = true;
    g.iirep_type = 1;
    ui.expect("Flow Rates", 1);
    g.gicaste = 2;
    run(16);
    // The order counts as well: caste, management, table number. Caste 2 gives "SC", and the
    // number is the code that was run.
    EXPECT_EQ(dw.texts, (std::vector<std::string>{"t_caste=Social Category/Caste : SC", "t_mgt=Govt and Aided",
                                                  "t_tableno=Table No.: Enr-16"}));
    // Preview is switched on before its zoom is set.
    EXPECT_EQ(dw.modifies,
              (std::vector<std::string>{"Layout.Print.Preview = Yes", "Layout.Print.Preview.Zoom = 95"}));
    EXPECT_TRUE(dw.redraw());
    EXPECT_TRUE(host.maximized);
    EXPECT_TRUE(host.printPreviewChecked);
    EXPECT_FALSE(host.closed);
    EXPECT_EQ(ui.microHelp.front(), "Retrieving data for Report Id : 16");
    EXPECT_EQ(ui.microHelp.back(), "Ready");
    EXPECT_EQ(ui.pointer, rt::Pointer::Arrow);
}

TEST_F(EnrDispatch, NoRowsOrAFailedRetrievalShowTheBoxAndCloseTheWindow) {
    g.iilevel = 0;
    // Zero rows and the error result -1 must end the same way.
    for (long long n : {0LL, -1LL}) {
        ui.boxes.clear();
        host.closed = false;
        dw.rowsToReturn = n;
        run(25);
        // Code 25 asks no question, so the single box is the no-rows box.
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, "A n a l y t i c a l - R e p o r t s");
        EXPECT_EQ(ui.boxes[0].text,
                  "No Rows Retrieved. Possible reasons are :\r\r1. Invalid Arguments [Year/Category/Management]."
                  "\r\r2. Data not compiled for selected year.\r\r3. This report is not available for \"All\" options.");
        EXPECT_EQ(ui.boxes[0].icon, rt::Icon::Information);
        EXPECT_EQ(ui.boxes[0].buttons, rt::Buttons::OK);
        EXPECT_TRUE(host.closed);
        EXPECT_TRUE(dw.texts.empty());
        // Redrawing stays off, unlike after a run with rows, since the window is closing.
        EXPECT_FALSE(dw.redraw());
        EXPECT_EQ(ui.microHelp.back(), "Ready");
    }
}

// A run that chooses nothing does not show the previous report again under its own number.
TEST_F(EnrDispatch, ARunWithoutALeafDoesNotShowThePreviousReport) {
    g.iilevel = 0;
    run(25);
    // Establishes that a report with 3 rows is on show; without it the zero checked below would
    // prove nothing.
    ASSERT_EQ(w.rows, 3);
    // Neither code has a leaf, so the row count and the current layout left by code 25 have to be
    // cleared by the run itself.
    for (int code : {0, 38}) {
        ui.boxes.clear();
        host.closed = false;
        dw.texts.clear();
        run(code);
        EXPECT_EQ(w.rows, 0);
        EXPECT_TRUE(dw.current.empty());
        EXPECT_TRUE(noRowsShown()) << code;
        EXPECT_TRUE(dw.texts.empty());
    }
    // Code 25 has a leaf in category 2, but under another category this event must refuse it and
    // close the window.
    g.iirep_cat = 3;
    host.closed = false;
    run(25);
    EXPECT_TRUE(host.closed);
}

TEST_F(EnrDispatch, TextsGoOnlyWhereTheLayoutHasThem) {
    // A group with a layout without t_mgt (code 30): the report is shown without a group line.
    g.iilevel = 1;
    g.ggroupmgt = true;
    // The fake reports only these objects as present in the layout, so the group's text has
    // nowhere to go and must be skipped without failing the run.
    dw.objects = {"t_tableno"};
    EXPECT_EQ(run(30), 1);
    EXPECT_EQ(dw.texts, (std::vector<std::string>{"t_tableno=Table No.: Enr-30"}));
    // The caste line needs rows.
    dw.objects = {"t_tableno", "t_caste", "t_mgt"};
    dw.texts.clear();
    // All three objects exist now, so the missing texts come from the row count alone.
    dw.rowsToReturn = 0;
    g.iilevel = 0;
    run(17);
    EXPECT_TRUE(dw.texts.empty());
}

// A builder result of -1 stops the run before the retrieval, so no report is shown over views that
// were not rebuilt for this selection. The user gets the same box as for no rows.
TEST_F(EnrDispatch, FailedViewsRefuseTheReport) {
    viewsResult = db::Value(-1);
    g.iilevel = 0;
    run(25);
    EXPECT_TRUE(dw.retrieved.empty());
    EXPECT_TRUE(noRowsShown());
}

// Uses a second window whose registry has no functions at all, while the surface, globals and
// services stay those of the fixture. Unlike a builder that returns -1, a call that cannot be made
// ends the event with a runtime error, and runPosted reports false.
TEST_F(EnrDispatch, AViewBuilderThatCannotBeCalledEndsTheEvent) {
    rt::Registry empty;
    rt::Context c2{empty, g, tran, ui};
    analytical::AnaWindowHost h2;
    AnaReport w2{c2, dw, h2};
    w2.open(25, "ue_view_anarep_enr");
    EXPECT_FALSE(w2.runPosted());
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().title, "Runtime Error");
    EXPECT_TRUE(dw.retrieved.empty());
    // The pointer must be restored even when the event is broken off.
    EXPECT_EQ(ui.pointer, rt::Pointer::Arrow);
}

TEST(EnrCaste, TextsBySelector) {
    using analytical::enr::casteText;
    EXPECT_EQ(casteText(0), "All Caste");
    EXPECT_EQ(casteText(1), "General");
    EXPECT_EQ(casteText(2), "SC");
    EXPECT_EQ(casteText(3), "ST");
    EXPECT_EQ(casteText(4), "OBC");
    EXPECT_EQ(casteText(5), "Muslim");
    // A selector outside the known ones falls back to the text for all castes, and so does a null.
    EXPECT_EQ(casteText(7), "All Caste");
    EXPECT_EQ(casteText(std::nullopt), "All Caste");
}

// Every leaf of the table is reachable: the first leaf its own conditions select is itself.
TEST(EnrTable, EveryLeafIsTheOneItsConditionsChoose) {
    using namespace analytical::enr;
    // Taken by reference, because the check below compares addresses; a copy would never be equal.
    for (const auto& l : rules()) {
        Choice c;
        // Builds a selection that just meets the rule's own conditions. Where a condition is open,
        // a plain value is used: type 1, no group, no common schools.
        c.level = l.level == Level::L0 ? 0 : l.level == Level::L1 ? 1 : l.level == Level::L2 ? 2 : 3;
        c.type = l.type == Type::Is2 ? 2 : l.type == Type::Is4 ? 4 : l.type == Type::Is5 ? 5 : 1;
        c.group = l.group == Tri::Yes;
        c.common = l.common == Tri::Yes;
        // An open answer is left unset, as for a code that asks nothing; otherwise Yes is button 1
        // and No is button 2.
        if (l.answer != Tri::Any) c.answer = l.answer == Tri::Yes ? 1 : 2;
        // The search returns the first match, so a broader rule placed ahead of a narrower one of
        // the same code would be found instead and fail here. Keep the narrower rule first when
        // adding leaves.
        EXPECT_EQ(findRule(l.code, c), &l) << l.code << " " << l.name();
    }
}

}  // namespace
