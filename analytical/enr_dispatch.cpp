/*
 * Picks and runs one enrolment report for codes 1 to 37. A table of rules maps the code, the
 * report level and type, the management group and common flags and an optional answer to a layout
 * and its ordered arguments, and the first rule that fits is used. The event body first normalises
 * the shared selection in the globals and rebuilds the caste views, then asks the code's question
 * if it has one, sets the layout and checks that the census tables hold the year. Only after that
 * does it retrieve. The views must be rebuilt before the retrieval, because layouts may read their
 * figures through them, and a run without rows ends in the no-rows path with the reason, if one
 * was found.
 */
#include "analytical/enr_dispatch.h"
#include "analytical/dispatch_frame.h"
#include "platform/db/academic_year.h"
#include "platform/db/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavo::analytical::enr {

namespace {

// The level has no wildcard: a rule names one level or Not0, so a report offered at several levels
// needs a row for each. Code 12, for example, has rows for 0 and 2 and finds nothing at 1 or 3.
constexpr Level L0 = Level::L0, L1 = Level::L1, L2 = Level::L2, L3 = Level::L3, Not0 = Level::Not0;
// The Is and Not values are used in pairs so that the rows of one level leave no report type out.
// Code 37 at level 0 splits three ways, into 4, 5 and neither, and a new type taken out of the
// last group needs both its own row and a narrower "neither".
constexpr Type TAny = Type::Any, T2 = Type::Is2, TNot2 = Type::Not2, T4 = Type::Is4, TNot4 = Type::Not4,
               T5 = Type::Is5, TNot45 = Type::Not45;
// The columns of a rule are code, level, type, group, common, answer, layout, suffix and
// arguments. A row with Yes for the group passes MgtList where its plain twin passes Mgt, so the
// two columns have to be changed together. The search stops at the first row that fits, so a broad
// row put ahead of a narrower one of the same code would hide it.
constexpr Tri Any = Tri::Any, Yes = Tri::Yes, No = Tri::No;
// The argument order in a rule belongs to its layout and differs between codes: code 1 passes the
// category before the management, code 8 the management before the category. Both are plain ids,
// so a swap would not fail to compile but would filter by the wrong thing.
constexpr Arg Year = Arg::Year, PrevYear = Arg::PrevYear, EarlierYear = Arg::EarlierYear, Dist = Arg::Dist,
              Blk = Arg::Blk, Cls = Arg::Cls, Cat = Arg::Cat, Mgt = Arg::Mgt, MgtList = Arg::MgtList,
              Rur = Arg::Rur, EntryLevel = Arg::EntryLevel;

// Codes 1-7: enrolment by stage, its percentages, rural and girls' shares, caste, single-teacher
// schools, SCR 60 or more. 8-11, 16: flow rates (question: primary or upper primary) and under-
// and over-age children. 12-20: direct report, transition, examination, survival, SC/ST shares,
// average enrolment, repeaters. 21-29: disabled, class, caste and class, age, caste, higher
// examinations, dropouts, never enrolled, medium. 30-37: population, retention, GER, incentives,
// repeaters by class and caste, by reason, by caste against reason.
//
// Where the tables depart from the old dispatcher's branches: code 29 at state level takes the
// district layout for every report type but 4 (it used to retrieve whatever layout was bound for
// types other than 1 and 4); code 31 does not pass the category, which its layouts do not
// declare (it used to land in the area's place); levels without a leaf retrieve nothing.
const std::vector<Rule> kRules = {
    {1, L0, TAny, Yes, Any, Any, "Dw_Rep_EnrPup2010_Dst_G", "", {Year, Cat, MgtList, Rur}},
    {1, L0, TAny, No, Any, Any, "Dw_Rep_EnrPup2010_Dst", "", {Year, Cat, Mgt, Rur}},
    {1, Not0, TAny, Yes, Any, Any, "Dw_Rep_EnrPup2010_Blk_G", "", {Dist, Year, Cat, MgtList, Rur}},
    {1, Not0, TAny, No, Any, Any, "Dw_Rep_EnrPup2010_Blk", "", {Dist, Year, Cat, Mgt, Rur}},

    {2, L0, TAny, Yes, Any, Any, "Dw_Rep_EnrPup2010_Dst_P_G", "", {Year, Cat, MgtList, Rur}},
    {2, L0, TAny, No, Any, Any, "Dw_Rep_EnrPup2010_Dst_P", "", {Year, Cat, Mgt, Rur}},
    {2, L1, TAny, Yes, Any, Any, "Dw_Rep_EnrPup2010_blk_P_G", "", {Dist, Year, Cat, MgtList, Rur}},
    {2, L1, TAny, No, Any, Any, "Dw_Rep_EnrPup2010_Blk_P", "", {Dist, Year, Cat, Mgt, Rur}},

    {3, L0, TAny, Yes, Any, Any, "dw_rep_enrpercentrur2totenr_dst_g", "", {Year, MgtList, Cat}},
    {3, L0, TAny, No, Any, Any, "dw_rep_enrpercentrur2totenr_dst", "", {Year, Mgt, Cat}},
    {3, L1, TAny, Yes, Any, Any, "dw_rep_enrpercentrur2totenr_blk_G", "", {Dist, Year, MgtList, Cat}},
    {3, L1, TAny, No, Any, Any, "dw_rep_enrpercentrur2totenr_blk", "", {Dist, Year, Mgt, Cat}},

    {4, L0, TAny, Yes, Any, Any, "dw_rep_enrpercentgirls2totenr_dst_g", "", {Year, MgtList, Rur}},
    {4, L0, TAny, No, Any, Any, "dw_rep_enrpercentgirls2totenr_dst", "", {Year, Mgt, Rur}},
    {4, L1, TAny, Yes, Any, Any, "dw_rep_enrpercentgirls2totenr_blk_G", "", {Dist, Year, MgtList, Rur}},
    {4, L1, TAny, No, Any, Any, "dw_rep_enrpercentgirls2totenr_blk", "", {Dist, Year, Mgt, Rur}},

    {5, L0, TAny, Yes, Any, Any, "dw_rep_enrbycaste_1To8_dst_p_g", "", {Year, Cat, MgtList, Rur}},
    {5, L0, TAny, No, Any, Any, "dw_rep_enrbycaste_1To8_dst_p", "", {Year, Cat, Mgt, Rur}},
    {5, L1, TAny, Yes, Any, Any, "dw_rep_enrpercentscst_Blk_G", "", {Dist, Year, MgtList, Rur}},
    {5, L1, TAny, No, Any, Any, "dw_rep_enrpercentscst_Blk", "", {Dist, Year, Mgt, Rur}},

    {6, L0, TAny, Yes, Any, Any, "dw_rep_enr1tchsch2010_dst_G", "", {Year, Cat, MgtList, Rur}},
    {6, L0, TAny, No, Any, Any, "dw_rep_enr1tchsch2010_dst", "", {Year, Cat, Mgt, Rur}},
    {6, L1, TAny, Yes, Any, Any, "dw_rep_enr1tchsch2010_Blk_G", "", {Dist, Year, Cat, MgtList, Rur}},
    {6, L1, TAny, No, Any, Any, "dw_rep_enr1tchsch2010_Blk", "", {Dist, Year, Cat, Mgt, Rur}},

    {7, L0, TAny, Yes, Any, Any, "dw_rep_enrinschscr602010_dst_g", "", {Year, Cat, MgtList, Rur}},
    {7, L0, TAny, No, Any, Any, "dw_rep_enrinschscr602010_dst", "", {Year, Cat, Mgt, Rur}},
    {7, L1, TAny, Yes, Any, Any, "dw_rep_enrinschscr602010_Blk_G", "", {Dist, Year, Cat, MgtList, Rur}},
    {7, L1, TAny, No, Any, Any, "dw_rep_enrinschscr602010_Blk", "", {Dist, Year, Cat, Mgt, Rur}},

    {8, L0, T4, Yes, Yes, Yes, "dw_rpt_reprate2010_com_dst_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {8, L0, T4, Yes, No, Yes, "dw_rpt_reprate2010_dst_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {8, L0, TNot4, Yes, Yes, Yes, "dw_rpt_reprate2010_Com_AllBlk_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {8, L0, TNot4, Yes, No, Yes, "dw_rpt_reprate2010_AllBlk_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {8, L0, T4, No, Yes, Yes, "dw_rpt_reprate2010_Com_dst", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {8, L0, T4, No, No, Yes, "dw_rpt_reprate2010_dst", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {8, L0, TNot4, No, Yes, Yes, "dw_rpt_reprate2010_Com_AllBlk", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {8, L0, TNot4, No, No, Yes, "dw_rpt_reprate2010_AllBlk", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {8, L1, TAny, Yes, Yes, Yes, "dw_rpt_reprate2010_Com_blk_G", "", {Dist, Year, PrevYear, MgtList, Cat, Rur}},
    {8, L1, TAny, Yes, No, Yes, "dw_rpt_reprate2010_blk_G", "", {Dist, Year, PrevYear, MgtList, Cat, Rur}},
    {8, L1, TAny, No, Yes, Yes, "dw_rpt_reprate2010_Com_blk", "", {Dist, Year, PrevYear, Mgt, Cat, Rur}},
    {8, L1, TAny, No, No, Yes, "dw_rpt_reprate2010_blk", "", {Dist, Year, PrevYear, Mgt, Cat, Rur}},
    {8, L0, T4, Yes, Yes, No, "dw_rpt_reprate2010Upr_Com_dst_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {8, L0, T4, Yes, No, No, "dw_rpt_reprate2010Upr_dst_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {8, L0, TNot4, Yes, Yes, No, "dw_rpt_reprate2010Upr_Com_AllBlk_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {8, L0, TNot4, Yes, No, No, "dw_rpt_reprate2010Upr_AllBlk_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {8, L0, T4, No, Yes, No, "dw_rpt_reprate2010Upr_Com_dst", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {8, L0, T4, No, No, No, "dw_rpt_reprate2010Upr_dst", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {8, L0, TNot4, No, Yes, No, "dw_rpt_reprate2010Upr_Com_AllBlk", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {8, L0, TNot4, No, No, No, "dw_rpt_reprate2010Upr_AllBlk", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {8, L1, TAny, Yes, Yes, No, "dw_rpt_reprate2010Upr_Com_blk_G", "", {Dist, Year, PrevYear, MgtList, Cat, Rur}},
    {8, L1, TAny, Yes, No, No, "dw_rpt_reprate2010Upr_blk_G", "", {Dist, Year, PrevYear, MgtList, Cat, Rur}},
    {8, L1, TAny, No, Yes, No, "dw_rpt_reprate2010Upr_Com_blk", "", {Dist, Year, PrevYear, Mgt, Cat, Rur}},
    {8, L1, TAny, No, No, No, "dw_rpt_reprate2010Upr_blk", "", {Dist, Year, PrevYear, Mgt, Cat, Rur}},

    {9, L0, T4, Yes, Any, Yes, "dw_rpt_PromRate2010_dst_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {9, L0, TNot4, Yes, Any, Yes, "dw_rpt_PromRate2010_AllBlk_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {9, L0, T4, No, Any, Yes, "dw_rpt_PromRate2010_dst", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {9, L0, TNot4, No, Any, Yes, "dw_rpt_PromRate2010_AllBlk", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {9, L1, TAny, Yes, Any, Yes, "dw_rpt_PromRate2010_blk_G", "", {Dist, Year, PrevYear, MgtList, Cat, Rur}},
    {9, L1, TAny, No, Any, Yes, "dw_rpt_PromRate2010_blk", "", {Dist, Year, PrevYear, Mgt, Cat, Rur}},
    {9, L0, T4, Yes, Any, No, "dw_rpt_PromRate2010Upr_dst_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {9, L0, TNot4, Yes, Any, No, "dw_rpt_PromRate2010Upr_AllBlk_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {9, L0, T4, No, Any, No, "dw_rpt_PromRate2010Upr_dst", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {9, L0, TNot4, No, Any, No, "dw_rpt_PromRate2010Upr_AllBlk", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {9, L1, TAny, Yes, Any, No, "dw_rpt_PromRate2010Upr_blk_G", "", {Dist, Year, PrevYear, MgtList, Cat, Rur}},
    {9, L1, TAny, No, Any, No, "dw_rpt_PromRate2010Upr_blk", "", {Dist, Year, PrevYear, Mgt, Cat, Rur}},

    {10, L0, T4, Yes, Any, Yes, "dw_rpt_DropRate2010_dst_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {10, L0, TNot4, Yes, Any, Yes, "dw_rpt_DropRate2010_AllBlk_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {10, L0, T4, No, Any, Yes, "dw_rpt_DropRate2010_dst", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {10, L0, TNot4, No, Any, Yes, "dw_rpt_DropRate2010_AllBlk", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {10, L1, TAny, Yes, Any, Yes, "dw_rpt_DropRate2010_blk_G", "", {Dist, Year, PrevYear, MgtList, Cat, Rur}},
    {10, L1, TAny, No, Any, Yes, "dw_rpt_DropRate2010_blk", "", {Dist, Year, PrevYear, Mgt, Cat, Rur}},
    {10, L0, T4, Yes, Any, No, "dw_rpt_DropRate2010Upr_dst_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {10, L0, TNot4, Yes, Any, No, "dw_rpt_DropRate2010Upr_AllBlk_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {10, L0, T4, No, Any, No, "dw_rpt_DropRate2010Upr_dst", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {10, L0, TNot4, No, Any, No, "dw_rpt_DropRate2010Upr_AllBlk", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {10, L1, TAny, Yes, Any, No, "dw_rpt_DropRate2010Upr_blk_G", "", {Dist, Year, PrevYear, MgtList, Cat, Rur}},
    {10, L1, TAny, No, Any, No, "dw_rpt_DropRate2010Upr_blk", "", {Dist, Year, PrevYear, Mgt, Cat, Rur}},

    {16, L0, T4, Yes, Any, Yes, "dw_rpt_DropRate2010_dst_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {16, L0, TNot4, Yes, Any, Yes, "dw_rpt_DropRate2010_AllBlk_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {16, L0, T4, No, Any, Yes, "dw_rpt_DropRate2010_dst", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {16, L0, TNot4, No, Any, Yes, "dw_rpt_DropRate2010_AllBlk", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {16, L1, TAny, Yes, Any, Yes, "dw_rpt_DropRate2010_blk_G", "", {Dist, Year, PrevYear, MgtList, Cat, Rur}},
    {16, L1, TAny, No, Any, Yes, "dw_rpt_DropRate2010_blk", "", {Dist, Year, PrevYear, Mgt, Cat, Rur}},
    {16, L0, T4, Yes, Any, No, "dw_rpt_DropRate2010Upr_dst_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {16, L0, TNot4, Yes, Any, No, "dw_rpt_DropRate2010Upr_AllBlk_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {16, L0, T4, No, Any, No, "dw_rpt_DropRate2010Upr_dst", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {16, L0, TNot4, No, Any, No, "dw_rpt_DropRate2010Upr_AllBlk", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {16, L1, TAny, Yes, Any, No, "dw_rpt_DropRate2010Upr_blk_G", "", {Dist, Year, PrevYear, MgtList, Cat, Rur}},
    {16, L1, TAny, No, Any, No, "dw_rpt_DropRate2010Upr_blk", "", {Dist, Year, PrevYear, Mgt, Cat, Rur}},

    {11, L0, T2, Yes, Any, Any, "dw_rep_enrundover_Dst_G", "_P", {Year, MgtList, Cat, Rur}},
    {11, L0, TNot2, Yes, Any, Any, "dw_rep_enrundover_Dst_G", "", {Year, MgtList, Cat, Rur}},
    {11, L0, T2, No, Any, Any, "dw_rep_enrundover_Dst", "_P", {Year, Mgt, Cat, Rur}},
    {11, L0, TNot2, No, Any, Any, "dw_rep_enrundover_Dst", "", {Year, Mgt, Cat, Rur}},
    {11, L1, T2, Yes, Any, Any, "dw_rep_enrundover_AllBlk_G", "_P", {Dist, Year, MgtList, Cat, Rur}},
    {11, L1, TNot2, Yes, Any, Any, "dw_rep_enrundover_AllBlk_G", "", {Dist, Year, MgtList, Cat, Rur}},
    {11, L1, T2, No, Any, Any, "dw_rep_enrundover_AllBlk", "_P", {Dist, Year, Mgt, Cat, Rur}},
    {11, L1, TNot2, No, Any, Any, "dw_rep_enrundover_AllBlk", "", {Dist, Year, Mgt, Cat, Rur}},

    {12, L0, TAny, Any, Any, Yes, "dw_rep_enrrptrbycls", "", {Year, Mgt, Cat, Rur}},
    {12, L2, TAny, Any, Any, Yes, "dw_rep_enrrptrbycls_national", "", {Year, Mgt, Cat, Rur}},

    {13, L0, TAny, Yes, Any, Any, "dw_rpt_transitionrate_Dst_G", "", {Year, PrevYear, MgtList, Cat, Rur}},
    {13, L0, TAny, No, Any, Any, "dw_rpt_transitionrate_Dst", "", {Year, PrevYear, Mgt, Cat, Rur}},
    {13, L1, TAny, Yes, Any, Any, "dw_rpt_transitionrate_Blk_G", "", {Dist, Year, PrevYear, MgtList, Cat, Rur}},
    {13, L1, TAny, No, Any, Any, "dw_rpt_transitionrate_blk", "", {Dist, Year, PrevYear, Mgt, Cat, Rur}},

    {14, L0, TAny, Yes, Any, Any, "dw_rep_enrtransition_worepeater_dst_G", "", {Year, MgtList, Cat, Rur}},
    {14, L0, TAny, No, Any, Any, "dw_rep_enrtransition_worepeater_dst", "", {Year, Mgt, Cat, Rur}},
    {14, L1, TAny, Yes, Any, Any, "dw_rep_enrtransition_worepeater_blk_G", "", {Dist, Year, MgtList, Cat, Rur}},
    {14, L1, TAny, No, Any, Any, "dw_rep_enrtransition_worepeater_blk", "", {Dist, Year, Mgt, Cat, Rur}},

    {15, L0, T4, Yes, Any, Any, "dw_rep_examresult_state_G", "", {Year, Cat, MgtList, Rur}},
    {15, L0, TNot4, Yes, Any, Any, "dw_rep_examresult_dst_G", "", {Year, Cat, MgtList, Rur}},
    {15, L0, T4, No, Any, Any, "dw_rep_examresult_state", "", {Year, Cat, Mgt, Rur}},
    {15, L0, TNot4, No, Any, Any, "dw_rep_examresult_dst", "", {Year, Cat, Mgt, Rur}},
    {15, L1, TAny, Yes, Any, Any, "dw_rep_examresult_blk_G", "", {Dist, Year, Cat, MgtList, Rur}},
    {15, L1, TAny, No, Any, Any, "dw_rep_examresult_blk", "", {Dist, Year, Cat, Mgt, Rur}},
    {15, L2, TAny, Yes, Any, Any, "dw_rep_examresult_cls_G", "", {Blk, Year, Cat, MgtList, Rur}},
    {15, L2, TAny, No, Any, Any, "dw_rep_examresult_cls", "", {Blk, Year, Cat, Mgt, Rur}},

    {17, L0, T4, Yes, Any, Any, "dw_rep_surviverate_State_G", "", {Year, MgtList, Cat, Rur}},
    {17, L0, TNot4, Yes, Any, Any, "dw_rep_surviverate_dst_G", "", {Year, MgtList, Cat, Rur}},
    {17, L0, T4, No, Any, Any, "dw_rep_surviverate_State", "", {Year, Mgt, Cat, Rur}},
    {17, L0, TNot4, No, Any, Any, "dw_rep_surviverate_dst", "", {Year, Mgt, Cat, Rur}},
    {17, L1, TAny, Yes, Any, Any, "dw_rep_surviverate_blk_G", "", {Dist, Year, MgtList, Cat, Rur}},
    {17, L1, TAny, No, Any, Any, "dw_rep_surviverate_blk", "", {Dist, Year, Mgt, Cat, Rur}},

    {18, L0, TAny, Any, Any, Any, "dw_rep_enrpercentscstgovtpvt_dst", "", {Year, Cat, Rur}},
    {18, L1, TAny, Any, Any, Any, "dw_rep_enrpercentscstgovtpvt_blk", "", {Dist, Year, Cat, Rur}},

    {19, L0, TAny, Yes, Any, Any, "dw_rep_enravginsch_dst_G", "", {Year, MgtList, Rur}},
    {19, L0, TAny, No, Any, Any, "dw_rep_enravginsch_dst", "", {Year, Mgt, Rur}},
    {19, L1, TAny, Yes, Any, Any, "dw_rep_enravginsch_blk_G", "", {Dist, Year, MgtList, Rur}},
    {19, L1, TAny, No, Any, Any, "dw_rep_enravginsch_blk", "", {Dist, Year, Mgt, Rur}},

    {20, L0, T4, Any, Any, Any, "dw_rep_EnrRepeaters_state", "", {Year, Cat, Mgt, Rur}},
    {20, L0, TNot4, Any, Any, Any, "dw_rep_EnrRepeaters_dst", "", {Year, Cat, Mgt, Rur}},
    {20, L1, TAny, Any, Any, Any, "dw_rep_EnrRepeaters_Blk", "", {Dist, Year, Cat, Mgt, Rur}},
    {20, L2, TAny, Any, Any, Any, "dw_rep_EnrRepeaters_cls", "", {Blk, Year, Cat, Mgt, Rur}},

    {21, L0, T4, Yes, Any, Any, "dw_rep_EnrByDisb_state_G", "", {Year, Cat, MgtList, Rur}},
    {21, L0, TNot4, Yes, Any, Any, "dw_rep_EnrByDisb_dst_G", "", {Year, Cat, MgtList, Rur}},
    {21, L0, T4, No, Any, Any, "dw_rep_EnrByDisb_state", "", {Year, Cat, Mgt, Rur}},
    {21, L0, TNot4, No, Any, Any, "dw_rep_EnrByDisb_dst", "", {Year, Cat, Mgt, Rur}},
    {21, L1, TAny, Yes, Any, Any, "dw_rep_EnrByDisb_Blk_G", "", {Dist, Year, Cat, MgtList, Rur}},
    {21, L1, TAny, No, Any, Any, "dw_rep_EnrByDisb_Blk", "", {Dist, Year, Cat, Mgt, Rur}},
    {21, L2, TAny, Any, Any, Any, "dw_rep_EnrByDisb_cls", "", {Blk, Year, Cat, Mgt, Rur}},

    {22, L0, T4, Yes, Any, Any, "dw_rep_enrbyclass_State_G", "", {Year, Cat, MgtList, Rur}},
    {22, L0, TNot4, Yes, Any, Any, "dw_rep_enrbyclass_dst_G", "", {Year, Cat, MgtList, Rur}},
    {22, L0, T4, No, Any, Any, "dw_rep_enrbyclass_State", "", {Year, Cat, Mgt, Rur}},
    {22, L0, TNot4, No, Any, Any, "dw_rep_enrbyclass_dst", "", {Year, Cat, Mgt, Rur}},
    {22, L1, TAny, Yes, Any, Any, "dw_rep_enrbyclass_Blk_G", "", {Dist, Year, Cat, MgtList, Rur}},
    {22, L1, TAny, No, Any, Any, "dw_rep_enrbyclass_Blk", "", {Dist, Year, Cat, Mgt, Rur}},
    {22, L2, TAny, Yes, Any, Any, "dw_rep_enrbyclass_cls_G", "", {Blk, Year, Cat, MgtList, Rur}},
    {22, L2, TAny, No, Any, Any, "dw_rep_enrbyclass_cls", "", {Blk, Year, Cat, Mgt, Rur}},

    {23, L0, T4, Yes, Any, Any, "dw_rep_enrbycasteandclass_state", "_G", {Year, Cat, MgtList, Rur}},
    {23, L0, TNot4, Yes, Any, Any, "dw_rep_enrbycasteandclass_dst", "_G", {Year, Cat, MgtList, Rur}},
    {23, L0, T4, No, Any, Any, "dw_rep_enrbycasteandclass_state", "", {Year, Cat, Mgt, Rur}},
    {23, L0, TNot4, No, Any, Any, "dw_rep_enrbycasteandclass_dst", "", {Year, Cat, Mgt, Rur}},
    {23, L1, TAny, Yes, Any, Any, "dw_rep_enrbycasteandclass_blk", "_G", {Dist, Year, Cat, MgtList, Rur}},
    {23, L1, TAny, No, Any, Any, "dw_rep_enrbycasteandclass_blk", "", {Dist, Year, Cat, Mgt, Rur}},
    {23, L2, TAny, Yes, Any, Any, "dw_rep_enrbycasteandclass_cls", "_G", {Blk, Year, Cat, MgtList, Rur}},
    {23, L2, TAny, No, Any, Any, "dw_rep_enrbycasteandclass_cls", "", {Blk, Year, Cat, Mgt, Rur}},

    {24, L0, T4, Yes, Any, Any, "dw_rep_enrbyage1to8_State_G", "", {Year, Cat, MgtList, Rur}},
    {24, L0, TNot4, Yes, Any, Any, "dw_rep_enrbyage1to8_dst_G", "", {Year, Cat, MgtList, Rur}},
    {24, L0, T4, No, Any, Any, "dw_rep_enrbyage1to8_State", "", {Year, Cat, Mgt, Rur}},
    {24, L0, TNot4, No, Any, Any, "dw_rep_enrbyage1to8_dst", "", {Year, Cat, Mgt, Rur}},
    {24, L1, TAny, Yes, Any, Any, "dw_rep_enrbyage1to8_Blk_G", "", {Dist, Year, Cat, MgtList, Rur}},
    {24, L1, TAny, No, Any, Any, "dw_rep_enrbyage1to8_Blk", "", {Dist, Year, Cat, Mgt, Rur}},
    {24, L2, TAny, Yes, Any, Any, "dw_rep_enrbyage1to8_cls_G", "", {Blk, Year, Cat, MgtList, Rur}},
    {24, L2, TAny, No, Any, Any, "dw_rep_enrbyage1to8_cls", "", {Blk, Year, Cat, Mgt, Rur}},

    {25, L0, T4, Yes, Any, Any, "dw_rep_enrbycaste_State_G", "", {Year, Cat, MgtList, Rur}},
    {25, L0, TNot4, Yes, Any, Any, "dw_rep_enrbycaste_dst_G", "", {Year, Cat, MgtList, Rur}},
    {25, L0, T4, No, Any, Any, "dw_rep_enrbycaste_State", "", {Year, Cat, Mgt, Rur}},
    {25, L0, TNot4, No, Any, Any, "dw_rep_enrbycaste_dst", "", {Year, Cat, Mgt, Rur}},
    {25, L1, TAny, Yes, Any, Any, "dw_rep_enrbycaste_Blk_G", "", {Dist, Year, Cat, MgtList, Rur}},
    {25, L1, TAny, No, Any, Any, "dw_rep_enrbycaste_Blk", "", {Dist, Year, Cat, Mgt, Rur}},
    {25, L2, TAny, Yes, Any, Any, "dw_rep_enrbycaste_cls_G", "", {Blk, Year, Cat, MgtList, Rur}},
    {25, L2, TAny, No, Any, Any, "dw_rep_enrbycaste_cls", "", {Blk, Year, Cat, Mgt, Rur}},

    {26, L0, T4, Any, Any, Any, "dw_rep_examresult912_state", "", {Year, Cat, Mgt, Rur}},
    {26, L0, TNot4, Any, Any, Any, "dw_rep_examresult912_dst", "", {Year, Cat, Mgt, Rur}},
    {26, L1, TAny, Any, Any, Any, "dw_rep_examresult912_Blk", "", {Dist, Year, Cat, Mgt, Rur}},
    {26, L2, TAny, Any, Any, Any, "dw_rep_examresult912_cls", "", {Blk, Year, Cat, Mgt, Rur}},

    {27, L0, TAny, Any, Any, Any, "dw_rep_dropout_dst", "", {Year, EntryLevel}},
    {27, L1, TAny, Any, Any, Any, "dw_rep_dropout_blk", "", {Dist, Year, EntryLevel}},
    {27, L2, TAny, Any, Any, Any, "dw_rep_dropout_cls", "", {Blk, Year, EntryLevel}},

    {28, L0, TAny, Any, Any, Any, "dw_rep_NvrEnrolled_dst", "", {Year, EntryLevel}},
    {28, L1, TAny, Any, Any, Any, "dw_rep_NvrEnrolled_blk", "", {Dist, Year, EntryLevel}},
    {28, L2, TAny, Any, Any, Any, "dw_rep_NvrEnrolled_cls", "", {Blk, Year, EntryLevel}},

    {29, L0, T4, Yes, Any, Any, "dw_rep_enrbymed_state_g", "", {Year, MgtList, Cat, Rur}},
    {29, L0, TNot4, Yes, Any, Any, "dw_rep_enrbymed_dst_g", "", {Year, MgtList, Cat, Rur}},
    {29, L0, T4, No, Any, Any, "dw_rep_enrbymed_state", "", {Year, Mgt, Cat, Rur}},
    {29, L0, TNot4, No, Any, Any, "dw_rep_enrbymed_dst", "", {Year, Mgt, Cat, Rur}},
    {29, L1, TAny, Yes, Any, Any, "dw_rep_enrbymed_blk_g", "", {Dist, Year, MgtList, Cat, Rur}},
    {29, L1, TAny, No, Any, Any, "dw_rep_enrbymed_blk", "", {Dist, Year, Mgt, Cat, Rur}},

    {30, L0, TAny, Any, Any, Yes, "dw_rep_population_dst", "", {Year, EntryLevel}},
    {30, L0, TAny, Any, Any, No, "dw_rep_population_all_dst", "", {Year, EntryLevel}},
    {30, L1, TAny, Any, Any, Any, "dw_rep_population_all_blk", "", {Dist, Year, EntryLevel}},
    {30, L2, TAny, Any, Any, Any, "dw_rep_population_all_cls", "", {Blk, Year, EntryLevel}},

    {31, L0, TAny, Yes, Any, Yes, "dw_rep_retentionrateCom_dst_G", "", {EarlierYear, Year, MgtList, Rur}},
    {31, L0, TAny, No, Any, Yes, "dw_rep_retentionrateCom_dst", "", {EarlierYear, Year, Mgt, Rur}},
    {31, L1, TAny, Yes, Any, Yes, "dw_rep_retentionrateCom_blk_G", "", {Dist, EarlierYear, Year, MgtList, Rur}},
    {31, L1, TAny, No, Any, Yes, "dw_rep_retentionrateCom_blk", "", {Dist, EarlierYear, Year, Mgt, Rur}},
    {31, L0, TAny, Yes, Any, No, "dw_rep_retentionrate_dst_G", "", {EarlierYear, Year, MgtList, Rur}},
    {31, L0, TAny, No, Any, No, "dw_rep_retentionrate_dst", "", {EarlierYear, Year, Mgt, Rur}},
    {31, L1, TAny, Yes, Any, No, "dw_rep_retentionrate_blk_G", "", {Dist, EarlierYear, Year, MgtList, Rur}},
    {31, L1, TAny, No, Any, No, "dw_rep_retentionrate_blk", "", {Dist, EarlierYear, Year, Mgt, Rur}},

    {32, L0, TAny, Any, Any, Any, "dw_rep_ger_dst", "", {Year}},
    {32, L1, TAny, Any, Any, Any, "dw_rep_ger_blk", "", {Dist, Year}},

    {33, L0, T4, Yes, Any, Any, "dw_rep_pincentives_state", "_G", {Year, Cat, MgtList, Rur}},
    {33, L0, TNot4, Yes, Any, Any, "dw_rep_pincentives_dst", "_G", {Year, Cat, MgtList, Rur}},
    {33, L0, T4, No, Any, Any, "dw_rep_pincentives_state", "", {Year, Cat, Mgt, Rur}},
    {33, L0, TNot4, No, Any, Any, "dw_rep_pincentives_dst", "", {Year, Cat, Mgt, Rur}},

    {34, L0, T4, Yes, Any, Any, "dw_rep_uincentives_state", "_G", {Year, Cat, MgtList, Rur}},
    {34, L0, TNot4, Yes, Any, Any, "dw_rep_uincentives_dst", "_G", {Year, Cat, MgtList, Rur}},
    {34, L0, T4, No, Any, Any, "dw_rep_uincentives_state", "", {Year, Cat, Mgt, Rur}},
    {34, L0, TNot4, No, Any, Any, "dw_rep_uincentives_dst", "", {Year, Cat, Mgt, Rur}},

    {35, L0, T4, Any, Any, Any, "dw_rep_rptrbyclassandcaste_state", "", {Year, Cat, Mgt, Rur}},
    {35, L0, TNot4, Any, Any, Any, "dw_rep_rptrbyclassandcaste_dst", "", {Year, Cat, Mgt, Rur}},
    {35, L1, TAny, Any, Any, Any, "dw_rep_rptrbyclassandcaste_Blk", "", {Dist, Year, Cat, Mgt, Rur}},
    {35, L2, TAny, Any, Any, Any, "dw_rep_rptrbyclassandcaste_cls", "", {Blk, Year, Cat, Mgt, Rur}},

    {36, L0, T4, Any, Any, Any, "dw_rep_rptrbyreason_state", "", {Year, Cat, Mgt, Rur}},
    {36, L0, TNot4, Any, Any, Any, "dw_rep_rptrbyreason_dst", "", {Year, Cat, Mgt, Rur}},
    {36, L1, TAny, Any, Any, Any, "dw_rep_rptrbyreason_Blk", "", {Dist, Year, Cat, Mgt, Rur}},
    {36, L2, TAny, Any, Any, Any, "dw_rep_rptrbyreason_cls", "", {Blk, Year, Cat, Mgt, Rur}},

    {37, L0, T4, No, Any, Any, "dw_rep_rptrbycaste_vs_reason_state", "", {Year, Cat, Mgt, Rur}},
    {37, L0, T4, Yes, Any, Any, "dw_rep_rptrbycaste_vs_reason_state_g", "", {Year, Cat, MgtList, Rur}},
    {37, L0, T5, No, Any, Any, "dw_rep_rptrbycaste_vs_reason_list", "", {Year, Cat, Mgt, Rur}},
    {37, L0, T5, Yes, Any, Any, "dw_rep_rptrbycaste_vs_reason_list_g", "", {Year, Cat, MgtList, Rur}},
    {37, L0, TNot45, No, Any, Any, "dw_rep_rptrbycaste_vs_reason_dst", "", {Year, Cat, Mgt, Rur}},
    {37, L0, TNot45, Yes, Any, Any, "dw_rep_rptrbycaste_vs_reason_dst_g", "", {Year, Cat, MgtList, Rur}},
    {37, L1, TAny, No, Any, Any, "dw_rep_rptrbycaste_vs_reason_blk", "", {Dist, Year, Cat, Mgt, Rur}},
    {37, L1, TAny, Yes, Any, Any, "dw_rep_rptrbycaste_vs_reason_blk_g", "", {Dist, Year, Cat, MgtList, Rur}},
    {37, L2, TAny, No, Any, Any, "dw_rep_rptrbycaste_vs_reason_cls", "", {Blk, Year, Cat, Mgt, Rur}},
    {37, L2, TAny, Yes, Any, Any, "dw_rep_rptrbycaste_vs_reason_cls_g", "", {Blk, Year, Cat, MgtList, Rur}},
    {37, L3, TAny, No, Any, Any, "dw_rep_rptrbycaste_vs_reason_sch", "", {Cls, Year, Cat, Mgt, Rur}},
    {37, L3, TAny, Yes, Any, Any, "dw_rep_rptrbycaste_vs_reason_sch_g", "", {Cls, Year, Cat, MgtList, Rur}},
};

// The columns are code, title, text, default button, whether the question is asked at state level
// only, and whether it comes after the layout is set. Codes 12 and 31 start on the second button,
// No. Code 30 asks at level 0 alone, since its rows for levels 1 and 2 accept any answer. A code
// whose rules need an answer must have an entry here, or those rules can never be chosen.
const std::vector<Question> kQuestions = {
    {8, "Flow Rates", "Clilck \"YES\" for Primary Grades and \"NO\" for Upper Primary Grades.", 1, false, false},
    {9, "Flow Rates", "Clilck \"YES\" for Primary Grades and \"NO\" for Upper Primary Grades.", 1, false, false},
    {10, "Flow Rates", "Clilck \"YES\" for Primary Grades and \"NO\" for Upper Primary Grades.", 1, false, false},
    {16, "Flow Rates", "Clilck \"YES\" for Primary Grades and \"NO\" for Upper Primary Grades.", 1, false, false},
    {12, "Analytical Reports",
     "This report is generated directly/without compilation\rso it may take a few minutes in retrieving.\r"
     "Are you sure to retrieve the report?",
     2, false, true},
    {30, "R e p o r t s", "Do you want to retrieve this report from District Aggregated table?", 1, true, false},
    {31, "R e p o r t s", "Do you want to generate Retention Rate report on Common Schools ?", 2, false, false},
};

// Tests a rule's level against the selected one. The overloads of holds share a name so that the
// rule search reads the same for each column.
bool holds(Level want, const std::optional<std::int32_t>& level) {
    // Without a level no rule can match, not even one for Not0, so the run retrieves nothing. This
    // differs from the type, where a missing value still satisfies the Not conditions.
    if (!level) return false;
    switch (want) {
        case Level::L0: return *level == 0;
        case Level::L1: return *level == 1;
        case Level::L2: return *level == 2;
        case Level::L3: return *level == 3;
        case Level::Not0: return *level != 0;
    }
    // Reached only for a value outside the enumerators. The switch has no default so that a
    // compiler can warn when a new level is added without a case.
    return false;
}

// A null type fails every equality, so it counts as "any other type".
bool holds(Type want, const std::optional<std::int32_t>& type) {
    // With no type, is() is false for any number, so Is4 fails while Not4 and Not45 hold. Code 22
    // at level 0 without a type therefore takes the dst layout, not the State one.
    const auto is = [&](int v) { return type && *type == v; };
    switch (want) {
        case Type::Any: return true;
        case Type::Is2: return is(2);
        case Type::Not2: return !is(2);
        case Type::Is4: return is(4);
        case Type::Not4: return !is(4);
        case Type::Is5: return is(5);
        // Both numbers have to be excluded here, as code 37 has separate rows for 4 and for 5.
        // Type 5 must not fall through to the dst layout, while type 2 or a missing type does.
        case Type::Not45: return !is(4) && !is(5);
    }
    return false;
}

// A null flag counts as false.
bool holds(Tri want, bool value) { return want == Tri::Any || (want == Tri::Yes) == value; }

// The codes that write the social category into t_caste once they have rows.
bool writesCaste(int code) {
    return code == 8 || code == 9 || code == 10 || code == 16 || code == 13 || code == 17 || code == 31;
}

// Writes a number for the status line without a needless fraction: 31.0 gives "31" and 2.5 gives
// "2.5".
std::string decimal(double d) {
    // The bound of 1e15 keeps the cast to long long within range. Larger whole numbers and
    // infinity go to the format below, and so does a NaN, which is not equal to its own floor.
    if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    char buf[32];
    // The %g format keeps six significant digits at most, so the text always fits the 32
    // characters, and 1e15 comes out as "1e+15".
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

// The older census forms a report may read for its year, directly or through the report-time
// views built over them (the caste's enrolment, the repeaters up to 2008-09, the GER's
// enrolment). From 2012-13 the census fills the newer forms only. Before 2012-13, the tables of
// the 2012 form that have no older twin.
std::vector<std::string> olderSources(const std::string& sql, const std::optional<std::string>& year,
                                      std::optional<std::int32_t> caste, bool olderViews) {
    // The order of this list matters: yearNotHeld names its first table to the user when none of
    // them holds the year. Tables read directly therefore come before those reached through a
    // view.
    std::vector<std::string> out;
    // The statement and the names looked for are both lowered, so the case used in a layout's SQL
    // makes no difference.
    const std::string statement = text::lower(sql);
    const auto reads = [&](const char* name) { return text::hasWord(statement, text::lower(name)); };
    // Keeps a table from being listed twice, as when a report reads KARVO_Enrolment directly and
    // also through KARVO_V_TotEnr. Each entry may cost a query later.
    const auto add = [&](const std::string& t) {
        if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    };
    // A report that reads the newer form of the same figures as well (the 2009 form's table of the
    // same name, KARVO_Enrolment09 or KARVO_Repeaters09, or classes IX to XII of
    // KARVO_TotEnrolment, C9_TotB) takes them from the form of its year.
    const bool newerEnrolment = reads("KARVO_Enrolment09"), newer912 = newerEnrolment || reads("C9_TotB");
    // The year plays no part in this loop: it gathers the older tables the statement depends on,
    // and yearNotHeld then tests them for rows of the year. A statement with KARVO_Repeaters alone
    // lists it, while one that also has KARVO_Repeaters09 does not, because its figures can come
    // from the newer table.
    for (const char* t : {"KARVO_Enrolment", "KARVO_Enrolment912", "KARVO_Repeaters", "KARVO_EnrolAge",
                          "KARVO_Disability", "KARVO_Disability912"}) {
        // A std::string is needed for the comparison by content and for joining "09" to the name,
        // neither of which works on the bare character pointers.
        const std::string name = t;
        if (name == "KARVO_Enrolment912" && newer912) continue;
        if (reads((name + "09").c_str())) continue;
        if (reads(t)) add(t);
    }
    // The view is built for the selected caste, so the table behind it depends on the caste: 5
    // stands on KARVO_Enrolment912, and any other value or none on KARVO_Enrolment. The olderViews
    // flag lets a caller say that its views are not built over the older forms, and then this view
    // adds nothing.
    if (olderViews && reads("KARVO_V_TotEnrolment"))
        add(caste.value_or(0) == 5 ? "KARVO_Enrolment912" : "KARVO_Enrolment");
    // Unlike the two views beside it, this one counts whatever olderViews says.
    if (reads("KARVO_V_TotEnr")) add("KARVO_Enrolment");
    // After 2008-09 this view no longer stands on KARVO_Repeaters, so an empty older table must
    // not block the report. A missing year does not get this far, since yearNotHeld returns before
    // calling.
    if (olderViews && reads("KARVO_V_TotRepeaters") && year::atMost(year, "2008-09")) add("KARVO_Repeaters");
    // The pupils by caste and medium are held in the 2012 form alone, which has no older twin:
    // a year before it holds none of them.
    if (year::earlier(year, "2012-13") && reads("KARVO_EnrByCasteMedium")) add("KARVO_EnrByCasteMedium");
    return out;
}

}  // namespace

// Returns the text that explains why a report cannot show its year, or an empty string when it may
// be retrieved. The older tables are judged first, and the 2009 form is looked at only when the
// statement depends on none of them. Either way one table with rows of the year is enough to let
// the report through. The result is judged from the tables named in the SQL, so a table missing
// from the lists is never checked.
std::string yearNotHeld(db::Transaction& t, const std::string& sql, const std::optional<std::string>& year,
                        std::optional<std::int32_t> caste, bool olderViews) {
    // With no year there is nothing to test against, so the report is not held back.
    if (!year) return {};
    // The older form of the year is missing when none of its tables the report reads holds a row
    // of the year (a report reading the older enrolment beside an empty Muslim table still shows).
    const std::vector<std::string> tables = olderSources(sql, year, caste, olderViews);
    // Stops at the first table that has the year, so the usual case costs a single query.
    for (const std::string& table : tables)
        if (!frame::holdsNoRowOf(t, table, *year)) return {};
    // Getting here with a list means that none of its tables has the year, and the 2009 form below
    // is not consulted. With an empty list the loop above did nothing and the check goes on.
    if (!tables.empty()) return frame::notHeldText(tables.front(), *year);
    // Likewise the 2009 form, held from 2009-10: a report of an earlier year that reads its tables
    // and none of the older tables of the same returns that holds the year would show blanks or
    // zeros (one that reads the older form too shows its figures from there).
    static const std::vector<std::pair<const char*, std::vector<const char*>>> kForm09 = {
        {"KARVO_Attendance09", {}},
        {"KARVO_BldEqp09", {"KARVO_BldEqp"}},
        {"KARVO_Disability09", {"KARVO_Disability", "KARVO_Disability912"}},
        {"KARVO_Enrolment09", {"KARVO_Enrolment", "KARVO_Enrolment912"}},
        {"KARVO_Examination09", {"KARVO_ExamResult", "KARVO_ExamResult912"}},
        {"KARVO_Incentives09",
         {"KARVO_PIncentives", "KARVO_UIncentives", "KARVO_PIncentives912", "KARVO_UIncentives912"}},
        {"KARVO_Master09", {"KARVO_Master"}},
        {"KARVO_Repeaters09", {"KARVO_Repeaters", "KARVO_Repeaters912"}},
    };
    // The search is set up again because the lambda in olderSources is local to that function. The
    // names are compared in lower case here too.
    const std::string statement = text::lower(sql);
    const auto reads = [&](const std::string& name) { return text::hasWord(statement, text::lower(name)); };
    // Collects the 2009 tables the statement reads, in the order of kForm09, so that the message
    // can name the first.
    std::vector<std::string> form;
    for (const auto& [name, older] : kForm09) {
        // A table the statement does not read is skipped together with its older twins, so no
        // query is spent on it.
        if (!reads(name)) continue;
        form.push_back(name);
        // An older twin counts only if the report reads it as well, and one with rows of the year
        // clears the whole report, not just this table. Take a statement with KARVO_Enrolment09
        // and KARVO_Enrolment: olderSources left the older one out because of its newer twin, so
        // this is where its rows are looked for. KARVO_Attendance09 has no twin and is judged by
        // its own rows below.
        for (const char* o : older)
            if (reads(o) && !frame::holdsNoRowOf(t, o, *year)) return {};
    }
    // This second pass runs after all the older twins have been tried. One 2009 table with rows of
    // the year is enough, so a report that joins a filled table with an empty one is still shown.
    for (const std::string& table : form)
        if (!frame::holdsNoRowOf(t, table, *year)) return {};
    // An empty list means the statement reads none of the tables checked here, so there is no
    // ground for refusing it.
    return form.empty() ? std::string() : frame::notHeldText(form.front(), *year);
}

const std::vector<Rule>& rules() { return kRules; }

// Lists the rules as text, one leaf for each, with the conditions spelt out. No "_G" twin has to
// be added as in the dispatcher of codes 41 to 50, because here the group layouts have rows of
// their own. The first row of code 8 gives level "0", "group" and the selection "type=4 common=yes
// answer=yes".
std::vector<leaf::Leaf> leaves() {
    const auto levelText = [](Level l) -> std::string {
        switch (l) {
            case Level::L0: return "0";
            case Level::L1: return "1";
            case Level::L2: return "2";
            case Level::L3: return "3";
            case Level::Not0: return "not 0";
        }
        // Only a value outside the enumerators ends here. A level added to the enum needs a case
        // above, or its leaves are listed as "?".
        return "?";
    };
    const auto typeText = [](Type t) -> std::string {
        switch (t) {
            case Type::Any: return "any";
            case Type::Is2: return "2";
            case Type::Not2: return "not 2";
            case Type::Is4: return "4";
            case Type::Not4: return "not 4";
            case Type::Is5: return "5";
            case Type::Not45: return "not 4,5";
        }
        return "?";
    };
    // The same wording serves the common flag and the answer. The group column is worded apart
    // below, as "group", "plain" or "any".
    const auto tri = [](Tri t) -> std::string { return t == Tri::Any ? "any" : t == Tri::Yes ? "yes" : "no"; };
    std::vector<leaf::Leaf> out;
    for (const Rule& r : kRules)
        out.push_back({r.code, levelText(r.level), r.group == Tri::Yes ? "group" : r.group == Tri::No ? "plain" : "any",
                       r.layout, r.name(), r.args,
                       "type=" + typeText(r.type) + " common=" + tri(r.common) + " answer=" + tri(r.answer)});
    return out;
}
const std::vector<Question>& questions() { return kQuestions; }

// Finds the question to put for a code, or nullptr when there is none to ask. A code has at most
// one entry in the table, and the first match is returned.
const Question* questionFor(int code, std::optional<std::int32_t> level) {
    // For a question limited to the state level, a missing level counts as not being there. Code
    // 30 at level 1 therefore gets no box and goes straight to its block layout.
    for (const Question& q : kQuestions)
        if (q.code == code && (!q.stateLevelOnly || (level && *level == 0))) return &q;
    return nullptr;
}

// Returns the first rule of the code whose conditions all hold, or nullptr when the selection has
// no report. The pointer goes into the constant table, so it stays valid and must not be freed.
// For code 8 with level 0, type 4, no group, no common flag and answer 1 the result is
// dw_rpt_reprate2010_dst, and with answer 2 it is dw_rpt_reprate2010Upr_dst.
const Rule* findRule(int code, const Choice& c) {
    // The flags are settled once before the loop. An unset group thus picks the plain rows and an
    // unset common flag the rows that take all schools.
    const bool group = c.group.value_or(false), common = c.common.value_or(false);
    for (const Rule& l : kRules) {
        if (l.code != code || !holds(l.level, c.level) || !holds(l.type, c.type) || !holds(l.group, group) ||
            !holds(l.common, common))
            continue;
        // Answer 1 is Yes and anything else counts as No. A rule that needs an answer is passed
        // over while none has been given, so the question must be asked before this search, or an
        // answer assumed as for code 12. A rule with Any ignores the answer altogether.
        if (l.answer != Tri::Any && (!c.answer || (l.answer == Tri::Yes) != (*c.answer == 1))) continue;
        return &l;
    }
    // Not an error: some codes have no report at some levels, such as code 33 at level 1, and the
    // caller then retrieves nothing.
    return nullptr;
}

// The text for the caste line, shared with the dispatcher of codes 41 to 50, so a change of
// wording shows in both.
std::string casteText(std::optional<std::int32_t> caste) {
    // A missing caste is turned into -1, which has no case, so it reads "All Caste" like any
    // number outside 1 to 5.
    switch (caste.value_or(-1)) {
        case 1: return "General";
        case 2: return "SC";
        case 3: return "ST";
        case 4: return "OBC";
        case 5: return "Muslim";
        default: return "All Caste";
    }
}

// Builds the retrieval values in the order the rule lists them. Each kind adds exactly one value,
// so the positions match the rule's list. The globals must already be normalised and v filled:
// prevYear for the rules with PrevYear, earlierYear for code 31. For code 8 at level 1 with a
// group the values are district, year, previous year, the list, category and area.
layout::ArgValues ruleArguments(const Rule& leaf, const rt::Globals& g, const RunValues& v) {
    layout::ArgValues out;
    for (Arg a : leaf.args) {
        switch (a.kind) {
            case Arg::Year: out.emplace_back(db::Value(g.isyear)); break;
            case Arg::PrevYear: out.emplace_back(db::Value(v.prevYear)); break;
            case Arg::EarlierYear: out.emplace_back(db::Value(v.earlierYear)); break;
            case Arg::Dist: out.emplace_back(db::Value(g.isdistcd)); break;
            case Arg::Blk: out.emplace_back(db::Value(g.isblk)); break;
            case Arg::Cls: out.emplace_back(db::Value(g.iscls)); break;
            case Arg::Cat: out.emplace_back(db::Value(g.iicat)); break;
            case Arg::Mgt: out.emplace_back(db::Value(g.iimgt)); break;
            // The group goes in as one argument holding a list, not as one argument for each
            // management, so the arguments after it keep their places. An empty array gives an
            // empty list.
            case Arg::MgtList: {
                std::vector<db::Value> list(g.iimgt_array.begin(), g.iimgt_array.end());
                out.emplace_back(std::move(list));
                break;
            }
            case Arg::Rur: out.emplace_back(db::Value(g.iirur)); break;
            case Arg::EntryLevel: out.emplace_back(db::Value(g.gi_entrylevel)); break;
            // A kind known to the other dispatcher but not filled here ends up in this branch,
            // named with the range of codes so that the faulty rule can be found. A new kind in
            // the table needs a case above.
            default:
                leaf::unserved(a, "the enrolment reports of codes 1 to 40");
        }
    }
    return out;
}

// The event body for one run. It may change iicat and iirur in the shared globals, and these
// changes outlast the run. The steps depend on their order: normalise the selection, rebuild the
// views, reset the surface, ask, set the layout, check the year, retrieve, write the caste, show.
// Each way of retrieving nothing leaves the row count at 0 and meets in the same closing branch.
void ue_view_anarep_enr(AnaReport& w) {
    rt::Context& ctx = w.ctx();
    rt::Globals& g = ctx.g;
    ReportSurface& dw = w.dw_1();

    // Prologue.
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    RunValues v;
    // Filled for every run, although only the rules that list PrevYear use it.
    v.prevYear = year::before(g.isyear);
    // The number comes from the window's message, not from irepcode, and is left out of the text
    // when there is none.
    w.setMicroHelp("Retrieving data for Report Id : " + (w.messageNumber ? decimal(*w.messageNumber) : std::string()));
    // Redraw stays off while the layout and the texts are changed, so the half-built page is not
    // painted.
    dw.setRedraw(false);
    // A category of 0 is turned into no value before the arguments are built, so the layouts are
    // never handed a 0 to compare with. The area is treated alike further down, where 3 is the
    // number that is cleared.
    if (g.iicat && *g.iicat == 0) g.iicat.reset();
    std::string mgtText;
    // A label that is present but empty asks for the names to be looked up from the ids. A missing
    // label does not: it takes the other branch and gives an empty text.
    if (g.gsmgtlabel && g.gsmgtlabel->empty()) {
        for (std::int32_t id : g.iimgt_array) {
            // Declared inside the loop so that each id starts without a name. The text is built as
            // "A, B, ", with the separator after the last name too.
            std::optional<std::string> name;
            (void)ctx.tran_orcl.selectInto("Select SchMgt_Desc From Karvo_SchMgt Where SchMgt_Id = ?", {id}, {&name});
            // A management without a row adds nothing (not the name read before).
            if (ctx.tran_orcl.SQLCode == 0 && name) mgtText += *name + ", ";
        }
    } else {
        // A label that already has a text is used as it stands, without any query.
        mgtText = g.gsmgtlabel.value_or("");
    }
    if (g.iirur && *g.iirur == 3) g.iirur.reset();
    // The code may be missing. The checks below then retrieve nothing, and the table number would
    // be taken for code 0.
    const std::optional<std::int32_t> code = w.irepcode;
    // Rebuilt on every run, since the caste may have changed since the last one and the views
    // carry it. The result is kept because a negative number means failure and blocks the
    // retrieval.
    const db::Value built = ctx.call("f_create_views", {db::Value(g.gicaste)});
    const std::string caste = casteText(g.gicaste);

    // Each run starts with no rows and no layout: a run that retrieves nothing says so, instead
    // of showing the previous report under the new table number.
    w.rows = 0;
    dw.reset();

    // A view rebuild that failed leaves views of another caste behind: no report is shown over
    // them (the builder has said what failed).
    const bool viewsFailed = built.isNumber() && built.toInt() < 0;
    // Stays empty unless the year check finds a reason. It is declared out here because the
    // closing part needs it after the block has ended.
    std::string notHeld;
    // Outside category 2 or codes 1 to 37 the whole block is skipped, and the run ends as one
    // without rows.
    if (!viewsFailed && g.iirep_cat && *g.iirep_cat == 2 && code && *code >= 1 && *code <= 37) {
        const int c = *code;
        // The retention rate compares a class with the one it started as, so code 31 needs the
        // year four back: 2009-10 for 2013-14. This value must be set before the arguments are
        // built, and other codes leave it empty.
        if (c == 31) {
            v.earlierYear = year::back(g.isyear, 4);
            // The cohort's year is read from the previous-year views (the older census form).
            ctx.call("f_create_views2012_pyear", {db::Value(g.gicaste)});
        }
        // Codes 20 and 32 read views of their own, which have to be in place before the retrieval
        // below.
        if (c == 20) ctx.call("f_create_views_repbyreason");
        if (c == 32) ctx.call("wf_view_ger", {db::Value(g.isyear)});
        // The answer starts out empty, which keeps rules that need one from matching until the box
        // has been answered.
        Choice choice{g.iilevel, g.iirep_type, g.ggroupmgt, g.gcommon, std::nullopt};
        const Question* q = questionFor(c, g.iilevel);
        // Stores the answer in choice and must be called only when q is not null, as it reads the
        // title and text through it.
        const auto ask = [&] {
            choice.answer = ctx.ui.messageBox(q->title, q->text, rt::Icon::Question, rt::Buttons::YesNo, q->defaultButton);
        };
        // For most codes with a question the answer decides the layout, so the box comes before
        // the search. The search below uses the answer stored here.
        if (q && !q->afterLayout) ask();
        // A leaf that needs the answer is found once the question has been asked.
        const Rule* leaf = findRule(c, q && q->afterLayout ? Choice{choice.level, choice.type, choice.group, choice.common, 1}
                                                           : choice);
        // With no rule the surface keeps the empty state given by the reset, and nothing is
        // retrieved.
        if (leaf) {
            // The layout is set under its base name first, and a suffix is then added to the name
            // read back. Code 11 with type 2 and no group ends on dw_rep_enrundover_Dst_P. Most
            // rules have an empty suffix and stop at the first step.
            dw.setDataObject(leaf->layout);
            if (*leaf->suffix) dw.setDataObject(dw.dataObject() + leaf->suffix);
        }
        // For code 12 the rule was searched with a Yes assumed, because its rows need that answer.
        // The box is now a plain confirmation and no longer changes the layout.
        if (q && q->afterLayout) ask();
        // Anything but Yes to a question asked after the layout stops the retrieval here. For the
        // other questions a No has already led to another rule, so it must not stop the run.
        if (leaf && (!q || !q->afterLayout || choice.answer == 1)) {
            // The transaction is attached after the final layout name is set, as the suffix step
            // may have replaced the layout.
            dw.setTransObject(ctx.tran_orcl);
            // A rate made from a table without the year's rows would print zeros and negative
            // rates: the report is not retrieved and the box says why.
            const auto& l = dw.store().layout();
            // The SQL of the layout now on the surface is tested, so this has to follow the suffix
            // step. When there is no layout to read, no reason is given and the retrieval goes
            // ahead.
            notHeld = l ? yearNotHeld(ctx.tran_orcl, l->sql, g.isyear, g.gicaste) : std::string();
            // If a reason was found, the row count keeps the 0 set before, which sends the run to
            // the no-rows branch with that reason.
            if (notHeld.empty()) w.rows = dw.retrieve(ruleArguments(*leaf, g, v));
        }
        // Written only after a retrieval with rows, and only where the layout has such a text
        // object, because the layouts differ between codes.
        if (writesCaste(c) && w.rows > 0 && dw.hasObject("t_caste"))
            dw.setObjectText("t_caste", "Social Category/Caste : " + caste);
    }

    // Closing part. Layouts without a management text (codes 20, 30, 32, 35, 36) show no group line.
    // Without rows the window closes as the run left it (its redraw off).
    if (w.rows < 1) return frame::noRows(w, notHeld, {.clearReport = false, .close = true});
    // Settings not assigned here keep their defaults. The dispatcher of codes 41 to 50 also sets
    // the save item, the entry grid and the preview, none of which this one touches.
    frame::ShowSteps shown;
    shown.mgt = g.ggroupmgt.value_or(false);
    // A missing code becomes 0, though a run that gets this far has rows and therefore a code
    // between 1 and 37.
    shown.tableNo = frame::enrolmentTableNumber(code.value_or(0));
    // The management text gathered at the start is handed over here, together with the flag that
    // says whether a group was chosen.
    frame::show(w, mgtText, shown);
}

}  // namespace tavo::analytical::enr
