// The enrolment dispatcher of codes 41 to 49: its table of leaves through the whole event (code,
// level, type, entry level, group, answers -> layout and arguments), the preparation it calls,
// the questions, Cancel, the tail of a report and of an entry grid, and the no-rows path.
#include <gtest/gtest.h>

#include "analytical/anareport.h"
#include "analytical/enr41_dispatch.h"
#include "tests/analytical/fake_surface.h"

using namespace tavo;
namespace enr41 = analytical::enr41;

namespace {

class Enr41Dispatch : public ::testing::Test, protected test::HeadlessWindow {
protected:
    Enr41Dispatch() {
        for (const char* f : {"f_create_views", "f_create_views2012", "wf_view_ger", "f_insert_population_all",
                              "f_create_table_completionrate", "f_insert_pop4comprate"})
            reg.addFunction(f, [this, f](rt::Context&, const rt::Args& a) {
                std::string s = std::string(f) + "(";
                for (size_t i = 0; i < a.size(); ++i) s += (i ? "," : "") + (a[i].isNull() ? "null" : a[i].toString());
                calls.push_back(s + ")");
                return db::Value(0);
            });
        g.iirep_cat = 2;
        g.isyear = "2013-14";
        g.isdistcd = "2301";
        g.isblk = "230101";
        g.iicat = 1;
        g.iimgt = 2;
        g.iimgt_array = {1, 3};
        g.iirur = 1;
        g.gi_entrylevel = 1;
        g.gicaste = 2;
        g.gsmgtlabel = "Govt and Aided";
        ui.answerAll(1);
    }
    int run(int code) {
        w.open(code, "Ue_View_AnaRep_Enr41To50");
        return w.runPosted() ? 1 : 0;
    }
    std::vector<std::string> calls;
};

struct Case {
    int code, level, type, entry;
    bool group;
    std::vector<int> answers;  // the buttons pressed, in the order asked
    const char* layout;
    const char* args;
};

// Year 2013-14 (earlier years 2012-13, 2011-12, 2010-11, 2009-10), district 2301, block 230101,
// category 1, management 2, group [1,3], area 1.
const Case kCases[] = {
    {41, 0, 1, 1, false, {1}, "dw_awp_enr_GPI_Dst", "2013-14, 2012-13, 2011-12, 2010-11, 2009-10, 1, 2, 1, 2"},
    {41, 1, 1, 1, true, {2}, "dw_awp_enr_GPIUpr_Blk_G",
     "2301, 2013-14, 2012-13, 2011-12, 2010-11, 2009-10, 1, [1,3], 1, 2"},
    {42, 2, 1, 1, false, {}, "dw_rep_nerbg_dst", "2013-14, 2"},
    {43, 0, 1, 0, false, {}, "dw_population_all_dst", "2013-14, 0"},
    {43, 1, 1, 2, false, {}, "dw_population_all_vil", "2013-14, 2"},
    {44, 0, 1, 1, false, {2}, "dw_comprate_blk", "2013-14, 1"},
    {44, 0, 1, 1, true, {1, 1}, "dw_Rep_CompletionRate_Dst_G", "2013-14, [1,3], 1"},
    {44, 1, 1, 1, false, {1, 2}, "dw_Rep_CompletionRateUpr_Blk", "2301, 2013-14, 2, 1"},
    {45, 0, 4, 1, true, {}, "dw_rep_enrbyschmgt_State", "2013-14, 1, 1"},
    {45, 0, 1, 1, false, {}, "dw_rep_enrbyschmgt_dst", "2013-14, 1, 1"},
    {45, 2, 1, 1, false, {}, "dw_rep_enrbyschmgt_cls", "230101, 2013-14, 1, 1"},
    {46, 1, 1, 1, true, {}, "dw_rep_enrbyschcat_Blk", "2301, 2013-14, 2, 1"},
    {47, 0, 2, 1, false, {}, "dw_rep_enrbyschtype_dst", "2013-14, 1, 2, 1"},
    {47, 1, 1, 1, false, {}, "dw_rep_enrbyschtype_Blk", "2301, 2013-14, 1, 2, 1"},
    {48, 0, 1, 1, false, {2}, "dw_populationbyage_all_dst", "2013-14, 1"},
    {48, 1, 1, 1, true, {1, 1}, "dw_rep_completionrate_new_Blk_G", "2301, 2013-14, [1,3], 1"},
    {49, 0, 1, 0, false, {2}, "dw_populationbyage_all_dst", "2013-14, 0"},
    {49, 0, 1, 2, false, {2}, "dw_comprate_vil", "2013-14, 2"},
    {49, 0, 1, 1, false, {1, 2}, "dw_rep_Admissionrateupr_Dst", "2013-14, 2, 1"},
};

TEST_F(Enr41Dispatch, EachLeafRetrievesItsLayoutWithItsArguments) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " level " << c.level << " -> " << c.layout);
        dw = test::FakeSurface{};
        ui = rt::ScriptedServices{};
        host = analytical::AnaWindowHost{};
        g.iilevel = c.level;
        g.iirep_type = c.type;
        g.gi_entrylevel = c.entry;
        g.ggroupmgt = c.group;
        for (int a : c.answers) ui.expect("Reports", a);
        EXPECT_EQ(run(c.code), 1);
        ASSERT_EQ(dw.retrieved.size(), 1u);
        EXPECT_EQ(dw.retrieved[0], c.layout);
        EXPECT_EQ(dw.args[0], c.args);
        EXPECT_EQ(ui.pending(), 0u) << "a question was not asked";
        EXPECT_EQ(ui.boxes.size(), c.answers.size());
        EXPECT_FALSE(host.closed);
        // An entry grid stays editable with saving enabled; a report is previewed, saving off.
        const bool grid = enr41::isEntryCode(c.code) && (c.answers.empty() || c.answers[0] == 2);
        EXPECT_EQ(host.saveDataEnabled, grid);
        const bool previewed =
            std::find(dw.modifies.begin(), dw.modifies.end(), "Layout.Print.Preview = Yes") != dw.modifies.end();
        EXPECT_EQ(previewed, !grid);
        EXPECT_EQ(dw.texts.back(), "t_tableno=Table No.: Enr-" + std::to_string(c.code));
        EXPECT_TRUE(host.maximized);
    }
}

// The preparation: the views of the year's census generation (also for the rates, where the old
// dispatcher rebuilt the older views whatever the year), the seeding with year and entry level.
TEST_F(Enr41Dispatch, PreparationByCodeAndYear) {
    struct Prep {
        int code;
        const char* year;
        std::vector<std::string> calls;
        int level = 0;
        std::vector<int> answers = {};  // none: every question answered No
    };
    const Prep cases[] = {
        {43, "2013-14", {"f_create_views2012(2)", "f_insert_population_all(2013-14,1)"}},
        {44,
         "2013-14",
         {"f_create_views2012(2)", "f_create_table_completionrate()", "f_insert_pop4comprate(2013-14,1)",
          "f_create_views2012(2)"}},
        {48,
         "2011-12",
         {"f_create_views(2)", "f_create_table_completionrate()", "f_insert_pop4comprate(2011-12,1)",
          "f_create_views(2)"}},
        {42, "2011-12", {"f_create_views(2)", "wf_view_ger(2011-12)"}},
        {45, "2012-13", {"f_create_views2012(2)"}},
        // A rate asked for at the state or district level seeds the rows of that level as well
        // (entry level 1 here), before the views are built again; at the block level its own rows
        // already are the entry level's.
        {44,
         "2013-14",
         {"f_create_views2012(2)", "f_create_table_completionrate()", "f_insert_pop4comprate(2013-14,1)",
          "f_insert_pop4comprate(2013-14,0)", "f_create_views2012(2)"},
         0,
         {1, 1}},
        {49,
         "2011-12",
         {"f_create_views(2)", "f_create_table_completionrate()", "f_insert_pop4comprate(2011-12,1)",
          "f_create_views(2)"},
         1,
         {1, 2}},
        // Cancelled: the views are not built again for a report not shown.
        {48,
         "2011-12",
         {"f_create_views(2)", "f_create_table_completionrate()", "f_insert_pop4comprate(2011-12,1)"},
         0,
         {1, 3}},
    };
    for (const Prep& p : cases) {
        SCOPED_TRACE(p.code);
        calls.clear();
        g.isyear = p.year;
        g.iilevel = p.level;
        ui = rt::ScriptedServices{};
        for (int a : p.answers) ui.expect("Reports", a);
        ui.answerAll(2);
        run(p.code);
        EXPECT_EQ(calls, p.calls);
    }
}

// Cancel to either question: nothing is retrieved, no "Ready", the window stays open.
TEST_F(Enr41Dispatch, CancelEndsTheRunWithTheWindowOpen) {
    const struct {
        int code;
        std::vector<int> answers;
    } cases[] = {{41, {3}}, {44, {3}}, {44, {1, 3}}, {49, {1, 3}}};
    g.iilevel = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        dw = test::FakeSurface{};
        ui = rt::ScriptedServices{};
        host = analytical::AnaWindowHost{};
        for (int a : c.answers) ui.expect("Reports", a);
        EXPECT_EQ(run(c.code), 1);
        EXPECT_TRUE(dw.retrieved.empty());
        EXPECT_EQ(ui.boxes.size(), c.answers.size());
        EXPECT_NE(w.microHelp(), "Ready");
        EXPECT_FALSE(host.closed);
        EXPECT_TRUE(dw.redraw());
    }
    EXPECT_EQ(ui.boxes[0].text, enr41::question(enr41::Q::Entry48).text);
    EXPECT_EQ(ui.boxes[1].text, enr41::question(enr41::Q::Level).text);
    EXPECT_EQ(ui.boxes[1].buttons, rt::Buttons::YesNoCancel);
    EXPECT_EQ(ui.boxes[1].defaultButton, 1);
}

// No leaf (code 50, an entry level of 3, a rate at the block... cluster level) or no rows: the
// no-rows box and the window closes; the previous run's rows never stand for this one.
TEST_F(Enr41Dispatch, NoLeafOrNoRowsShowsTheBoxAndCloses) {
    const struct {
        int code, level, entry, rows;
        std::vector<int> answers;
    } cases[] = {{50, 0, 1, 3, {}}, {43, 0, 3, 3, {}}, {44, 2, 1, 3, {1, 1}}, {41, 2, 1, 3, {1}}, {45, 0, 1, 0, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        dw = test::FakeSurface{};
        dw.rowsToReturn = c.rows;
        ui = rt::ScriptedServices{};
        host = analytical::AnaWindowHost{};
        w.rows = 7;  // a previous report's count
        g.iilevel = c.level;
        g.gi_entrylevel = c.entry;
        for (int a : c.answers) ui.expect("Reports", a);
        ui.expect(analytical::kNoRowsTitle, 1);
        EXPECT_EQ(run(c.code), 1);
        EXPECT_EQ(ui.pending(), 0u);
        EXPECT_TRUE(host.closed);
        EXPECT_EQ(w.microHelp(), "Ready");
    }
}

TEST(Enr41Years, EarlierYearsFollowTheirThresholds) {
    using V = std::vector<std::string>;
    EXPECT_EQ(enr41::earlierYears(std::string("2013-14")), (V{"2012-13", "2011-12", "2010-11", "2009-10"}));
    EXPECT_EQ(enr41::earlierYears(std::string("2011-12")), (V{"2010-11", "2009-10", "2008-09", "2007-08"}));
    EXPECT_EQ(enr41::earlierYears(std::string("2010-11")), (V{"2009-10", "2008-09", "2007-08", "2006-07"}));
    EXPECT_TRUE(enr41::earlierYears(std::nullopt).empty());
}

}  // namespace
