// The choice of enrolment codes 21 to 40 as a table of cases: the selection (code, year, level,
// report type, management group, common schools, information system) and the answers to the
// code's question give the layout and its arguments, or no layout, the end of the run or a
// message. No database: the choice alone.
#include <gtest/gtest.h>

#include "analytical/enr_frame.h"

using namespace tavo;
namespace en = analytical::enrolment;

namespace {

struct Case {
    int code;
    const char* year;  // nullptr: no year chosen
    int level, type;
    bool group, common;
    int info;
    std::vector<int> answers;  // to the questions, in the order asked
    const char* want;          // "layout: args", "no layout", "end", "message: text"
};

std::string outcome(const Case& c, std::vector<std::string>* asked) {
    rt::Globals g;
    g.iirep_cat = 2;
    if (c.year) g.isyear = c.year;
    else g.isyear.reset();
    g.iilevel = c.level;
    g.iirep_type = c.type;
    g.ggroupmgt = c.group;
    g.gcommon = c.common;
    g.giinfosystem = c.info;
    size_t next = 0;
    const en::Decision d = en::decide(c.code, g, [&](const en::Question& q) {
        asked->push_back(q.title);
        return next < c.answers.size() ? c.answers[next++] : 1;
    });
    switch (d.act) {
        case en::Act::Name: return d.name + ": " + analytical::frame::argNames(d.args);
        case en::Act::NoName: return "no layout";
        case en::Act::End: return "end";
        case en::Act::Message: return std::string("message: ") + d.rule->messageText;
    }
    return "?";
}

const Case kCases[] = {
    // 21: special needs; the older grid before 2012-13 (and for no year), its clusters with the
    // single management even under a group, no school level.
    {21, "2012-13", 0, 4, true, false, 0, {}, "dw_rep_cwsnsummary_state_G: isyear,iicat,iimgt_array,iirur"},
    {21, "2013-14", 0, 1, false, false, 0, {}, "dw_rep_cwsnsummary_dst: isyear,iicat,iimgt,iirur"},
    {21, "2012-13", 3, 1, true, false, 0, {}, "dw_rep_cwsnsummary_sch_G: iscls,isyear,iicat,iimgt_array,iirur"},
    {21, "2011-12", 1, 4, false, false, 0, {}, "dw_rep_EnrByDisb_Blk: isdistcd,isyear,iicat,iimgt,iirur"},
    {21, nullptr, 0, 4, false, false, 0, {}, "dw_rep_EnrByDisb_state: isyear,iicat,iimgt,iirur"},
    {21, "2011-12", 2, 1, true, false, 0, {}, "dw_rep_EnrByDisb_cls: isblk,isyear,iicat,iimgt,iirur"},
    {21, "2011-12", 3, 1, false, false, 0, {}, "no layout"},
    // 22 and 23: every year, levels 0 to 2.
    {22, "2012-13", 0, 4, true, false, 0, {}, "dw_rep_enrbyclass_State_G: isyear,iicat,iimgt_array,iirur"},
    {22, "2010-11", 2, 1, false, false, 0, {}, "dw_rep_enrbyclass_cls: isblk,isyear,iicat,iimgt,iirur"},
    {23, "2012-13", 1, 2, true, false, 0, {}, "dw_rep_enrbycasteandclass_blk_G: isdistcd,isyear,iicat,iimgt_array,iirur"},
    {23, "2012-13", 3, 1, false, false, 0, {}, "no layout"},
    // 24: the caste chosen is the last argument from 2012-13, where type 4 still lists the
    // districts; before, type 4 the state, type 6 the blocks of every district, the others the
    // districts.
    {24, "2012-13", 0, 4, false, false, 0, {}, "dw_rep_enragebycaste_dst: isyear,iicat,iimgt,iirur,gicaste"},
    {24, "2012-13", 3, 1, true, false, 0, {}, "dw_rep_enragebycaste_sch_G: iscls,isyear,iicat,iimgt_array,iirur,gicaste"},
    {24, "2011-12", 0, 4, true, false, 0, {}, "dw_rep_enrbyage1to8_State_G: isyear,iicat,iimgt_array,iirur"},
    {24, "2011-12", 0, 6, false, false, 0, {}, "dw_rep_enrbyage1to8_AllBlk: isyear,iicat,iimgt,iirur"},
    {24, "2011-12", 0, 6, true, false, 0, {}, "dw_rep_enrbyage1to8_AllBlk_G: isyear,iicat,iimgt_array,iirur"},
    {24, "2011-12", 0, 2, false, false, 0, {}, "dw_rep_enrbyage1to8_dst: isyear,iicat,iimgt,iirur"},
    {24, "2011-12", 3, 1, false, false, 0, {}, "no layout"},
    // 25: every year; the information system at the state without a group; the schools of the
    // cluster at level 3.
    {25, "2010-11", 0, 4, false, false, 1, {}, "dw_rep_enrbymedbycaste2012Ele_state: isyear,iicat,iimgt,iirur"},
    {25, "2012-13", 0, 1, false, false, 2, {}, "dw_rep_enrbymedbycaste2012Sec_dst: isyear,iicat,iimgt,iirur"},
    {25, "2012-13", 0, 1, true, false, 2, {}, "dw_rep_enrbymedbycaste2012_dst_g: isyear,iicat,iimgt_array,iirur"},
    {25, "2012-13", 0, 3, false, false, 0, {}, "dw_rep_enrbymedbycaste2012_dst: isyear,iicat,iimgt,iirur"},
    {25, "2012-13", 3, 1, false, false, 0, {}, "dw_rep_enrbymedbycaste2012_sch: iscls,isyear,iicat,iimgt,iirur"},
    // 26: no management-group member.
    {26, "2012-13", 0, 4, true, false, 0, {}, "dw_rep_examresult912_state: isyear,iicat,iimgt,iirur"},
    {26, "2012-13", 1, 1, false, false, 0, {}, "dw_rep_examresult912_Blk: isdistcd,isyear,iicat,iimgt,iirur"},
    // 27, 28, 30: the entry level last.
    {27, "2012-13", 0, 1, true, false, 0, {}, "dw_rep_dropout_dst: isyear,gi_entrylevel"},
    {28, "2011-12", 2, 1, false, false, 0, {}, "dw_rep_NvrEnrolled_cls: isblk,isyear,gi_entrylevel"},
    {30, "2012-13", 1, 4, false, false, 0, {}, "dw_rep_population_all_blk: isdistcd,isyear,gi_entrylevel"},
    {30, "2012-13", 3, 1, false, false, 0, {}, "no layout"},
    // 29: Cancel ends the run, No opens the grid, Yes the report (management before category
    // before 2012-13; the schools of the cluster at level 3).
    {29, "2012-13", 0, 1, false, false, 0, {3}, "end"},
    {29, "2011-12", 2, 1, true, false, 0, {2}, "dw_master_enrmedinstr: isyear"},
    {29, "2012-13", 0, 4, false, false, 1, {1}, "dw_rep_enrbymed2012Ele_state: isyear,iicat,iimgt,iirur"},
    {29, "2012-13", 0, 4, true, false, 1, {1}, "dw_rep_enrbymed2012_state_g: isyear,iicat,iimgt_array,iirur"},
    {29, "2012-13", 3, 1, true, false, 0, {1}, "dw_rep_enrbymed2012_sch_g: iscls,isyear,iicat,iimgt_array,iirur"},
    {29, "2011-12", 0, 4, false, false, 0, {1}, "dw_rep_enrbymed_state1: isyear,iimgt,iicat,iirur"},
    {29, nullptr, 1, 1, true, false, 0, {1}, "dw_rep_enrbymed_blk_g: isdistcd,isyear,iimgt_array,iicat,iirur"},
    {29, "2011-12", 2, 1, false, false, 0, {1}, "no layout"},
    // 31 and 38: the cohort year four and two years back, no category.
    {31, "2012-13", 0, 1, true, true, 0, {}, "dw_rep_retentionrateCom_dst_G: isyear-4,isyear,iimgt_array,iirur"},
    {31, "2012-13", 1, 1, false, false, 0, {}, "dw_rep_retentionrate_blk: isdistcd,isyear-4,isyear,iimgt,iirur"},
    {38, "2012-13", 0, 4, false, true, 0, {}, "dw_rep_retentionrateComUpr_dst: isyear-2,isyear,iimgt,iirur"},
    {38, "2012-13", 1, 1, true, false, 0, {}, "dw_rep_retentionrateUpr_blk_G: isdistcd,isyear-2,isyear,iimgt_array,iirur"},
    {38, "2012-13", 2, 1, false, false, 0, {}, "no layout"},
    // 32: by the year's census form, at every level.
    {32, "2012-13", 1, 1, true, false, 0, {}, "dw_rep_gerbg2012_dst: isyear,gicaste"},
    {32, "2011-12", 0, 1, false, false, 0, {}, "dw_rep_gerbg_dst: isyear,gicaste"},
    // 33, 34, 36, 37: incentives; before 2012-13 only the districts of 33 and 34, a message for
    // 36 and 37 (also without a year).
    {34, "2013-14", 0, 4, true, false, 0, {}, "dw_rep_uincentives2012_state_G: isyear,iicat,iimgt_array,iirur"},
    {33, "2012-13", 2, 1, false, false, 0, {}, "dw_rep_pincentives2012_cls: isblk,isyear,iicat,iimgt,iirur"},
    {33, "2011-12", 0, 1, true, false, 0, {}, "dw_rep_pincentives_dst_G: isyear,iicat,iimgt_array,iirur"},
    {33, "2011-12", 1, 1, false, false, 0, {}, "no layout"},
    {36, "2011-12", 0, 1, false, false, 0, {}, "message: This variable is integrated into TAVO from Academic Year 2012-13."},
    {37, nullptr, 1, 1, false, false, 0, {}, "message: This variable is integrated into TAVO from Academic Year 2012-13."},
    {37, "2012-13", 3, 1, false, false, 0, {}, "no layout"},
    // 35: three year bands; up to 2010-11 the blocks and clusters take the single management.
    {35, "2009-10", 0, 4, true, false, 0, {}, "dw_rep_EnrRepeaters_state_G: isyear,iicat,iimgt_array,iirur"},
    {35, "2008-09", 1, 1, true, false, 0, {}, "dw_rep_EnrRepeaters_Blk: isdistcd,isyear,iicat,iimgt,iirur"},
    {35, "2010-11", 0, 4, true, false, 0, {}, "dw_rep_RptrByClass_dst_G: isyear,iicat,iimgt_array,iirur"},
    {35, "2010-11", 2, 1, true, false, 0, {}, "dw_rep_EnrRepeaters_cls: isblk,isyear,iicat,iimgt,iirur"},
    {35, "2011-12", 2, 1, true, false, 0, {}, "dw_rep_rptrbyclassandcaste_cls_G: isblk,isyear,iicat,iimgt_array,iirur"},
    {35, nullptr, 0, 1, false, false, 0, {}, "no layout"},
    // 39: attendance at every year.
    {39, "2008-09", 0, 4, false, false, 0, {}, "dw_rep_attendance_state: isyear,iicat,iimgt,iirur"},
    {39, "2012-13", 1, 1, true, false, 0, {}, "dw_rep_attendance_blk_G: isdistcd,isyear,iicat,iimgt_array,iirur"},
    {39, "2012-13", 3, 1, false, false, 0, {}, "no layout"},
    // 40: the question, then the five years; the district's blocks get the four earlier years only.
    {40, "2012-13", 0, 4, true, false, 0, {2},
     "dw_awp_enr_compareUpr_Dst_G: isyear,isyear-1,isyear-2,isyear-3,isyear-4,iicat,iimgt_array,iirur"},
    {40, "2012-13", 1, 1, false, false, 0, {1},
     "dw_awp_enr_compare_Blk: isdistcd,isyear-1,isyear-2,isyear-3,isyear-4,iicat,iimgt,iirur"},
    {40, "2012-13", 1, 1, false, false, 0, {3}, "end"},
    {40, "2012-13", 2, 1, false, false, 0, {1}, "no layout"},
};

TEST(Enr21To40, EachSelectionGivesItsLayoutAndArguments) {
    for (const Case& c : kCases) {
        std::vector<std::string> asked;
        EXPECT_EQ(outcome(c, &asked), c.want) << "code " << c.code << " year " << (c.year ? c.year : "null") << " level "
                                              << c.level << " type " << c.type << " group " << c.group;
        // A code with a question asks it once, before anything else; the others ask nothing.
        EXPECT_EQ(asked.size(), c.answers.size()) << "code " << c.code;
    }
}

TEST(Enr21To40, TheQuestionsOfCodes29And40) {
    rt::Globals g;
    g.iirep_cat = 2;
    g.isyear = "2012-13";
    g.iilevel = 0;
    g.iirep_type = 1;
    for (int code : {29, 40}) {
        std::vector<const en::Question*> seen;
        (void)en::decide(code, g, [&](const en::Question& q) {
            seen.push_back(&q);
            return 1;
        });
        ASSERT_EQ(seen.size(), 1u) << code;
        EXPECT_EQ(seen[0]->title, std::string("Reports"));
        EXPECT_EQ(seen[0]->buttons, rt::Buttons::YesNoCancel);
        EXPECT_EQ(seen[0]->defaultButton, 1);
    }
    EXPECT_EQ(std::string(en::question("medium")->text),
              "Click \"YES\" to Generate Report\r\rClick \"NO\" to Verify Enrolment by Medium of Instruction data\r\r"
              "Click \"CANCEL\" to abort");
}

}  // namespace
