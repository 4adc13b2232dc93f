// The comparison dispatcher wf_compare_reports, run through the school dispatcher on a recording
// report control: for each case of its decision table the layout retrieved and its arguments (the
// year before worked out from the year), the year box of code 13, and the selections that name
// nothing and end in the no-rows box.
#include <gtest/gtest.h>

#include <algorithm>

#include "analytical/compare_dispatch.h"
#include "tests/analytical/fake_surface.h"

using namespace tavo;
namespace compare = analytical::compare;

namespace {

struct Sel {
    int code, level;
    const char* year;
    int type = 1;
    bool group = false;
    bool ts = false;
    const char* state = "23";
    int with = 1;
};

struct CompareTest : ::testing::Test, test::HeadlessWindow {
    CompareTest() {
        compare::registerAll(reg);
        ui.answerAll(1);
        g.iirep_cat = 0;
        g.isdistcd = "2301";
        g.isblk = "230101";
        g.iscls = "2301010001";
        g.iimgt_array = {1, 2};
        g.gsmgtlabel = "Govt";
    }
    // Runs the school dispatcher for the selection; the retrieval as "name: arguments", "" when none.
    std::string run(const Sel& s) {
        g.iilevel = s.level;
        g.isyear = s.year ? std::optional<std::string>(s.year) : std::nullopt;
        g.iirep_type = s.type;
        g.ggroupmgt = s.group;
        g.gtimeseries = s.ts;
        g.gstatcd = s.state ? std::optional<std::string>(s.state) : std::nullopt;
        g.iiwith = s.with;
        g.iicat.reset();
        g.iimgt = 3;
        g.iirur = 1;
        dw.retrieved.clear();
        dw.args.clear();
        ui.boxes.clear();
        analytical::AnaReport win(ctx, dw, host);
        win.open(s.code);
        EXPECT_TRUE(win.runPosted());
        rows = win.rows;
        if (dw.retrieved.empty()) return "";
        EXPECT_EQ(dw.retrieved.size(), 1u);
        return dw.retrieved[0] + ": " + dw.args[0];
    }
    std::vector<std::string> boxTitles() const {
        std::vector<std::string> out;
        for (const auto& b : ui.boxes) out.push_back(b.title);
        return out;
    }
    long long rows = 0;
};

TEST_F(CompareTest, TheDecisionTableChoosesTheLayoutAndItsArguments) {
    struct Case {
        Sel sel;
        const char* retrieval;
    };
    const Case cases[] = {
        // year before: the "-0" form up to 2009-10
        {{1, 0, "2009-10"}, "dw_rep_KeyVar_Compare_dst: 2009-10, 2008-09"},
        {{1, 2, "2010-11"}, "dw_rep_KeyVar_Compare_cls: 230101, 2010-11, 2009-10"},
        {{0, 0, "2012-13", 5}, "dw_rep_initialised_compare_sch: 2012-13"},
        {{0, 0, "2012-13", 1}, "dw_rep_initialised_compare_dst: 2012-13"},
        {{0, 1, "2012-13"}, "dw_rep_initialised_compare_allblk: "},
        {{2, 1, "2012-13", 1, true}, "dw_rep_Enr_Compare_blk_g: 2301, 2012-13, 2011-12, null, [1,2], 1"},
        {{2, 3, "2012-13"}, "dw_rep_Enr_Compare_sch: 2301010001, 2012-13, 2011-12, null, 3, 1"},
        {{3, 0, "2011-12", 1, true}, "dw_rep_Tch_Compare_dst_G: 2011-12, 2010-11, null, [1,2], 1"},
        // code 4: the state code before the 2012 member, the 2012 member only at two levels
        {{4, 0, "2013-14", 1, false, false, "33"}, "dw_rep_SchByCat_dst_qz: 2013-14, 3, 1"},
        {{4, 0, "2013-14"}, "dw_rep_SchByCat2012_dst: 2013-14, 3, 1"},
        {{4, 0, "2013-14", 4}, "dw_rep_SchByCat2012_state: 2013-14, 3, 1"},
        {{4, 0, "2011-12", 4}, "dw_rep_SchByCat_dst: 2011-12, 3, 1"},
        {{4, 1, "2012-13", 1, true, false, "33"}, "dw_rep_SchByCat_blk_qz_G: 2301, 2012-13, [1,2], 1"},
        {{4, 1, "2012-13", 1, false, false, nullptr}, "dw_rep_SchByCat2012_blk: 2301, 2012-13, 3, 1"},
        {{4, 2, "2012-13"}, "dw_rep_SchByCat_cls: 230101, 2012-13, 3, 1"},
        // code 5: no category or management, also with a group; the table for other types
        {{5, 0, "2012-13", 4, true}, "dw_rep_SchByMgt_State: 2012-13, 1"},
        {{5, 0, "2012-13", 2}, "dw_rep_SchByMgt_Dst: 2012-13, 1"},
        {{5, 1, "2012-13", 3}, "dw_rep_SchByMgt_blk_Grp: 2301, 2012-13, 1"},
        {{5, 1, "2012-13", 5}, "dw_rep_SchByMgt_blk: 2301, 2012-13, 1"},
        {{5, 3, "2012-13"}, "dw_rep_SchByMgt_QZ_list: 2301010001, 2012-13, 1"},
        // code 6: a group takes the older member from 2012-13 too
        {{6, 0, "2012-13", 4, true}, "dw_rep_SchBySchType_state_G: 2012-13, [1,2], 1"},
        {{6, 0, "2012-13", 1, true}, "dw_rep_SchBySchType_dst_G: 2012-13, [1,2], 1"},
        {{6, 1, "2012-13"}, "dw_rep_SchByType2012_blk: 2301, 2012-13, 3, 1"},
        {{6, 1, "2011-12"}, "dw_rep_SchBySchType_blk: 2301, 2011-12, 3, 1"},
        {{7, 1, "2012-13", 1, true}, "dw_rep_CommonSchByMgt_blk: 2301, 2012-13, 2011-12"},
        {{8, 2, "2012-13", 1, true}, "dw_rep_schwithoutcluster_cls_G: 230101, 2012-13, null, [1,2], 1"},
        // code 9: time series without a year, three generations, the district's list
        {{9, 0, "2012-13", 1, true, true}, "dw_rep_schwithnoresponse_dst_TS_G: null, [1,2], 1"},
        {{9, 0, "2012-13", 1, false, true}, "dw_rep_schwithnoresponse_dst_Ts: null, 3, 1"},
        {{9, 0, "2008-09"}, "dw_rep_schwithnoresponse_dst: 2008-09, null, 3, 1"},
        {{9, 0, "2011-12"}, "dw_rep_schwithnoresponse2010_dst: 2011-12, null, 3, 1"},
        {{9, 0, "2012-13", 5}, "dw_rep_schwithnoresponse2012a_sch: null, 2012-13, null, 3, 1"},
        {{9, 0, "2011-12", 1, true}, "dw_rep_schwithnoresponse_dst_G: 2011-12, null, [1,2], 1"},
        {{9, 0, "2012-13", 1, true}, "dw_rep_schwithnoresponse2012a_dst_G: 2012-13, null, [1,2], 1"},
        {{9, 1, "2011-12", 1, true}, "dw_rep_schwithnoresponse2010_blk: 2301, 2011-12, null, 3, 1"},
        {{9, 1, "2012-13", 1, true}, "dw_rep_schwithnoresponse2012a_blk_G: 2301, 2012-13, null, [1,2], 1"},
        {{9, 2, "2012-13", 5, true}, "dw_rep_schwithnoresponse_cls: 230101, 2012-13, null, null, null"},
        {{9, 3, "2008-09", 5}, "dw_rep_schwithnoresponse2012a_sch: 2301, 2008-09, null, 3, 1"},
        {{9, 3, "2012-13"}, "dw_rep_schwithnoresponse_list: 2301010001, 2012-13, null, null, null"},
        // codes 10 and 13: the class-wise families by year, "_dst_G" at the state
        {{10, 2, "2011-12"}, "dw_rep_enrbyclass_compare_cls: 230101, 2011-12, 2010-11, null, 3, 1"},
        {{10, 2, "2012-13"}, "dw_rep_enrbyclass_compare2012_cls: 230101, 2012-13, 2011-12, null, 3, 1"},
        {{10, 0, nullptr, 1, true}, "dw_rep_enrbyclass_compare_dst_G: null, null, null, [1,2], 1"},
        {{13, 0, "2012-13", 1, true}, "dw_rep_enrbyclass912_compare2012_dst_G: 2012-13, 2011-12, null, [1,2], 1"},
        // codes 11 and 12: the district's list of type 5 at every level, a location at the state
        {{11, 3, "2012-13", 5}, "dw_rep_enrcompare_casteage2012Ele_sch: 2301, 2012-13, null, 3, 1"},
        {{11, 3, "2012-13"}, "dw_rep_enrcompare_casteage2012Ele_sch: 2301010001, 2012-13, null, 3, 1"},
        {{11, 0, "2012-13", 1, true}, "dw_rep_enrcompare_casteage2012Ele_dst_G: 2301, 2012-13, null, [1,2], 1"},
        {{11, 1, "2011-12", 5}, "dw_rep_enr_compare_casteagemed_blk: 2301, 2011-12, null, 3, 1"},
        {{12, 2, "2012-13", 1, true}, "dw_rep_enrcompare_casteage2012Sec_cls_g: 230101, 2012-13, null, [1,2], 1"},
        // codes 14-18
        {{14, 0, "2012-13", 4, true}, "dw_rep_EnrByCat_dst_G: 2012-13, [1,2], 1"},
        {{14, 0, "2012-13", 4}, "dw_rep_EnrByCat2012_state: 2012-13, 3, 1"},
        {{14, 0, "2011-12", 4}, "dw_rep_EnrByCat_dst: 2011-12, 3, 1"},
        {{15, 1, "2012-13"}, "dw_rep_TchByCat2012_blk: 2301, 2012-13, 3, 1"},
        {{16, 1, "2012-13", 1, true}, "dw_rep_SchByCatMgt_blk: 2301, 2012-13, 1"},
        {{17, 1, "2012-13"}, "dw_rep_vilwithoutsch_blk: 2301, 2012-13"},
        {{18, 0, "2012-13", 1, true}, "dw_rep_repbyclass_compare2012_dst_G: 2012-13, 2011-12, null, [1,2], 1"},
        {{18, 3, "2012-13"}, "dw_rep_repbyclass_compare2012_sch: 2301010001, 2012-13, 2011-12, null, 3, 1"},
        {{18, 0, "2011-12"}, "dw_rep_Rptr_Compare_dst: 2011-12, 2010-11, null, 3, 1"},
        // code 19: the district's certificate takes its district
        {{19, 1, "2012-13"}, "dw_rep_certificate_dst: 2301, 2012-13, 2011-12, null, 3, 1"},
        {{19, 0, "2012-13", 1, true}, "dw_rep_certificate_state_G: 2012-13, 2011-12, null, [1,2], 1"},
        // codes 20 and 21
        {{20, 0, "2009-10"}, "dw_rep_schwithnoresponse2010_dst: 2009-10, null, 3, 1"},
        {{20, 1, "2012-13", 1, true, true}, "dw_rep_schwithnoresponse2012b_blk: 2301, 2012-13"},
        {{21, 0, "2012-13"}, "dw_rep_schwithnoresponse2012c_dst: 2012-13, null, 3, 1"},
        {{21, 3, "2011-12", 5}, "dw_rep_schwithnoresponse2012c_sch: 2301, 2011-12"},
        // codes 22 and 23: the year before is their only year
        {{22, 0, "2013-14", 5, false, false, "23", 2}, "dw_rep_withoutfacilities2012_Dst: 2012-13, null, 3, 1"},
        {{22, 0, "2013-14", 5}, "dw_rep_schoollist2012_fac_Dst: 2012-13, null, 3, 1"},
        {{22, 1, "2012-13", 1, true}, "dw_rep_comparefacilities2012_Blk_G: 2301, 2011-12, null, [1,2], 1"},
        {{23, 1, "2012-13", 1, true, false, "23", 2},
         "dw_rep_withoutfacilities2012a_Blk_G: 2301, 2011-12, null, [1,2], 1"},
        {{23, 0, "2012-13"}, "dw_rep_Comparefacilities2012a_Dst: 2011-12, null, 3, 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.sel.code << " level " << c.sel.level << " year "
                                          << (c.sel.year ? c.sel.year : "null") << " type " << c.sel.type);
        EXPECT_EQ(run(c.sel), c.retrieval);
        EXPECT_TRUE(dw.bound);
        EXPECT_EQ(rows, 3);
    }
}

TEST_F(CompareTest, SelectionsWithoutALayoutRetrieveNothingAndSaySo) {
    const Sel cases[] = {
        {0, 2, "2012-13"},                    // code 0 below the district
        {1, 3, "2012-13"},                    // key variables at the cluster
        {7, 3, "2012-13"},                    // common schools at the cluster
        {12, 1, "2011-12"},                   // code 12 before 2012-13
        {18, 1, "2011-12"},                   // repeaters before 2012-13 below the state
        {19, 2, "2012-13"},                   // the certificate below the district
        {20, 0, nullptr},                     // no year: no generation
        {22, 2, "2012-13"},                   // facilities below the district
        {2, 4, "2012-13"},                    // a level no code offers
        {24, 0, "2012-13"},                   // a code outside the table
    };
    for (const Sel& s : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << s.code << " level " << s.level << " year "
                                          << (s.year ? s.year : "null"));
        // a report shown before is not shown again as this one's
        rows = 7;
        EXPECT_EQ(run(s), "");
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(boxTitles(), std::vector<std::string>{analytical::kNoRowsTitle});
    }
}

TEST_F(CompareTest, Code13BeforeItsFirstYearShowsItsBoxOnceAndNoTail) {
    EXPECT_EQ(run({13, 1, "2011-12"}), "");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Reports");
    EXPECT_EQ(ui.boxes[0].text, "This report is applicable from Year 2012-13 onwards.");
    EXPECT_TRUE(dw.texts.empty());
}

TEST_F(CompareTest, TheTailNumbersTheTableAndWritesTheGroupExceptForCodes1And7) {
    (void)run({2, 1, "2012-13", 1, true});
    EXPECT_EQ(dw.texts, (std::vector<std::string>{"t_mgt=Govt", "t_tableno=Table No.: Sch-0-2"}));
    dw.texts.clear();
    (void)run({7, 1, "2012-13", 1, true});
    EXPECT_EQ(dw.texts, std::vector<std::string>{"t_tableno=Table No.: Sch-0-7"});
}

TEST(CompareLeaves, EveryLeafIsReachedByItsSelectionAndTwoYearCodesPassTheYearBefore) {
    const auto leaves = compare::leaves();
    ASSERT_FALSE(leaves.empty());
    for (const auto& l : leaves) {
        const compare::Choice c = compare::choose(l.code, l.reach);
        EXPECT_EQ(c.layout, l.layout);
        const bool prev = std::find(l.args.begin(), l.args.end(), analytical::frame::Arg(analytical::frame::Arg::PrevYear)) !=
                          l.args.end();
        const bool year = std::find(l.args.begin(), l.args.end(), analytical::frame::Arg(analytical::frame::Arg::Year)) !=
                          l.args.end();
        // the two-year codes pass both years, the facilities codes only the year before
        if (compare::twoYears(l.code)) {
            EXPECT_TRUE(prev && year) << l.layout;
        }
        if (l.code == 22 || l.code == 23) {
            EXPECT_TRUE(prev && !year) << l.layout;
        }
    }
}

}  // namespace
