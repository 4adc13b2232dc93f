// The viewer's decision tables: for each case (code, level flags, last primary class) the layout
// chosen, its arguments in order and the headings written; the families by the code as a number;
// the ranges of the selectors.
#include <gtest/gtest.h>


#include "predesigned/catalogue.h"
#include "predesigned/dispatch.h"
#include "tests/predesigned/args_text.h"

using namespace tavo;
using namespace tavo::predesigned;

namespace {

using test::selection;

// Inputs come first, expectations after. Rows, arguments and headings are all compared as plain
// text, so one table can cover layouts with different argument counts and types. Empty args or
// headings still assert something: that the row passes no argument or writes no heading.
struct Case {
    double code;
    // The flags stand for the level in the cases below: 1, 0 is the state, 0, 1 the district and
    // 0, 0 the block. A null prlimit is a case of its own: code 24 then takes dw_d_sch_incon7, the
    // same layout as for 4, and not the one for 5.
    std::optional<int> flagstat, flagdist, prlimit;
    const char* layout;  // "" when the code has no row
    const char* args;
    const char* headings;  // object=text@width, in the order written
};

// Flattens a row's headings into one string, keeping their order, so a swapped pair fails as
// surely as a wrong text. Code 37 at the district level gives "dist_t=District:Amberly@1000;
// blk_t=Block:Fenwick@0".
std::string headingsText(const Row& r, const rt::Globals& g) {
    std::string out;
    for (const Heading& h : r.headings) {
        if (!out.empty()) out += "; ";
        // A heading without a label must stay distinct from one whose text comes out empty: code
        // 33 at the state level expects "dist_t=(no text)@0", while code 45 at the district level
        // expects "blk_t=@0". The label is tested first, so headingText is called only for
        // headings that have one.
        out += std::string(h.object) + "=" + (h.label ? headingText(h, g) : "(no text)") + "@" + std::to_string(h.width);
    }
    return out;
}

TEST(PredesignedDispatch, EachCaseTakesItsLayoutArgumentsAndHeadings) {
    // Where a code is passed as a prefix, three arguments go together: a 1, the number of digits,
    // then the code itself. For code 37 that is "1, 2, 23" for the state, "1, 4, 2301" for the
    // district and "1, 6, 230104" for the block. A new row in the dispatch tables needs a case
    // here for each flag and prlimit combination that changes its layout, arguments or headings.
    const Case cases[] = {
        // flagdist alone tells the district level from the rest: the state level takes the block row
        {1, 1, 0, 5, "dw_b_st_agg", "2012-13", ""},
        {1, 0, 1, 5, "dw_d_st_agg", "2012-13, 2", ""},
        {2, 0, 0, 5, "dw_b_stsummary", "2012-13", ""},
        {3, 0, 0, 5, "dw_d_selind", "1, 9, 1, 9, 1, 2, 9, 2012-13, 2", ""},
        {4, 0, 1, 4, "dw_d_ptr", "1, 9, 2012-13, 2", ""},
        {4, 0, 0, 5, "dw_b_ptr", "1, 9, 2301, 2012-13", "dist_t=District:Amberly@1000"},
        {5, 1, 0, 5, "dw_distlist_havingdata", "2012-13", ""},
        {11, 0, 1, 5, "dw_d_schlist", "2301, 2012-13, 5", ""},
        {11, 0, 0, 4, "dw_b_schlist", "230104, 2012-13, 4", ""},
        // flagstat alone tells the state from the rest: the block level takes the district row
        {12, 1, 0, 5, "dw_s_sch_mgt", "2012-13, 2", ""},
        {12, 0, 0, 5, "dw_d_sch_mgt", "2012-13, 2", ""},
        {15, 0, 0, 5, "dw_b_schbyenr", "1, 9, 1, 9, 1, 2, 9, 2012-13", ""},
        {23, 1, 0, 5, "dw_s_sch_type", "1, 9, 2012-13, 2", ""},
        // code 24 at the state level passes the empty district code (every district)
        {24, 1, 0, 5, "dw_d_sch_incon", "'', 2012-13", ""},
        {24, 0, 1, 5, "dw_d_sch_incon", "2301, 2012-13", ""},
        {24, 1, 0, 4, "dw_d_sch_incon7", "'', 2012-13", ""},
        {24, 0, 0, std::nullopt, "dw_d_sch_incon7", "2301, 2012-13", ""},
        {30, 1, 0, 4, "dw_s_rptrbycls7", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {30, 0, 0, 5, "dw_d_rptrbycls", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {33, 1, 0, 5, "dw_d_enr_age", "1, 9, 1, 2, 9, 1, 2, 23, 2012-13, 2", "dist_t=(no text)@0"},
        {34, 0, 0, 4, "dw_d_per_enr_age7", "1, 9, 1, 2, 9, 1, 4, 2301, 2012-13, 2", "dist_t=District:Amberly@1000"},
        {35, 0, 1, 4, "dw_d_examresult", "2012-13, 4, 2", ""},
        {37, 1, 0, 5, "dw_d_enr_disb", "1, 9, 1, 2, 9, 1, 2, 23, 2012-13, 2",
         "dist_t=District:Amberly@0; blk_t=Block:Fenwick@0"},
        {37, 0, 1, 4, "dw_d_enr_disb7", "1, 9, 1, 2, 9, 1, 4, 2301, 2012-13, 2",
         "dist_t=District:Amberly@1000; blk_t=Block:Fenwick@0"},
        {37, 0, 0, 5, "dw_d_enr_disb", "1, 9, 1, 2, 9, 1, 6, 230104, 2012-13, 2",
         "dist_t=District:Amberly@1000; blk_t=Block:Fenwick@1000"},
        // both flags set: the state row, tested first
        {38, 1, 1, 4, "dw_s_newadm7", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {38, 0, 0, 5, "dw_b_newadm", "1, 9, 1, 2, 9, 2301, 2012-13", "dist_t=District:Amberly@1000"},
        {41, 0, 0, 5, "dw_d_tch_trn", "1, 9, 1, 2, 9, 1, 6, 230104, 2012-13, 2",
         "dist_t=District:Amberly@1000; blk_t=Block:Fenwick@1000"},
        {43, 1, 0, 5, "dw_d_tch_profqual", "1, 9, 1, 9, 1, 2, 9, 2012-13, 2", ""},
        {45, 0, 1, 5, "dw_d_tchlist", "1, 9, 1, 9, 1, 2, 9, 2301, 1, 4, 2012-13",
         "dist_t=District : Amberly@1000; blk_t=@0"},
        {45, 1, 0, 5, "dw_d_tchlist", "1, 9, 1, 9, 1, 2, 9, 230104, 1, 6, 2012-13",
         "dist_t=District : Amberly@1000; blk_t=Block : Fenwick@1000"},
        {46, 0, 0, 5, "dw_b_tchprofile_cat", "1, 9, 1, 2, 9, 2301, 2012-13", "dist_t=District : Amberly@1000"},
        // time series: ranges only, whatever the level
        {50, 0, 1, 5, "Dw5_st_agg", "", ""},
        {52, 1, 0, 5, "Dw5_ptr", "1, 9", ""},
        {61, 1, 0, 4, "Dw5_enr_caste7", "1, 9, 1, 9, 1, 2, 9", ""},
        {62, 1, 0, 5, "Dw5_enr_class", "1, 9, 1, 2, 9", ""},
        {66, 0, 0, 4, "Dw5_rptrbycls7", "1, 9, 1, 2, 9", ""},
        // village, status, compilation
        {81, 1, 0, 5, "dw_d_vilsummary", "1, 2, 23, 2012-13", "dist_t=District:Amberly@0; blk_t=Block:Fenwick@0"},
        {81, 0, 1, 5, "dw_d_vilsummary", "1, 4, 2301, 2012-13", "dist_t=District:Amberly@1000; blk_t=Block:Fenwick@0"},
        {84, 0, 1, 5, "dw_d_ppf", "2012-13", ""},
        {86, 0, 0, 5, "dw_b_neverenrol", "2301, 2012-13", "dist_t=District:Amberly@1000"},
        {101, 1, 0, 5, "dw_rep_status_main", "50, 80", ""},
        {105, 1, 0, 5, "dw_main_compilation", "", ""},
        // the other rows of the single-year school reports, one case a row
        {2, 0, 1, 5, "dw_d_stsummary", "2012-13, 2", ""},
        {10, 0, 1, 5, "dw_d_sch_cat", "1, 9, 2012-13, 2", ""},
        {10, 0, 0, 5, "dw_b_sch_cat", "1, 9, 2012-13", ""},
        {13, 1, 0, 5, "dw_s_sch_clrooms", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {13, 0, 0, 5, "dw_d_sch_clrooms", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {14, 1, 0, 5, "dw_s_per_sch_clrooms", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {14, 0, 1, 5, "dw_d_per_sch_clrooms", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {15, 0, 1, 5, "dw_d_schbyenr", "1, 9, 1, 9, 1, 2, 9, 2012-13, 2", ""},
        {16, 0, 1, 5, "dw_d_sch_wrkdays", "1, 9, 1, 9, 1, 2, 9, 2012-13, 2", ""},
        {16, 0, 0, 5, "dw_b_sch_wrkdays", "1, 9, 1, 9, 1, 2, 9, 2012-13", ""},
        {17, 1, 0, 5, "dw_s_sch_tch", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {17, 0, 0, 5, "dw_d_sch_tch", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {18, 1, 0, 5, "dw_s_sch_bld", "1, 9, 1, 9, 1, 2, 9, 2012-13, 2", ""},
        {18, 0, 1, 5, "dw_d_sch_bld", "1, 9, 1, 9, 1, 2, 9, 2012-13, 2", ""},
        {19, 1, 0, 5, "dw_s_sch_fac_only", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {19, 0, 0, 5, "dw_d_sch_fac_only", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {20, 1, 0, 5, "dw_s_sch_fac", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {20, 0, 0, 5, "dw_d_sch_fac", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {21, 1, 0, 5, "dw_d_cndclass", "1, 9, 1, 9, 1, 2, 9, 2012-13, 2", ""},
        {22, 0, 0, 5, "dw_d_cndother", "1, 9, 1, 9, 1, 2, 9, 2012-13, 2", ""},
        {23, 0, 1, 5, "dw_d_sch_type", "1, 9, 2012-13, 2", ""},
        // enrolment: both cycles at both levels
        {30, 0, 0, 4, "dw_d_rptrbycls7", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {30, 1, 0, 5, "dw_s_rptrbycls", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {32, 1, 0, 4, "dw_s_enr_med_cls7", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {32, 0, 0, 4, "dw_d_enr_med_cls7", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {32, 1, 0, 5, "dw_s_enr_med_cls", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {32, 0, 1, 5, "dw_d_enr_med_cls", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {33, 1, 0, 4, "dw_d_enr_age7", "1, 9, 1, 2, 9, 1, 2, 23, 2012-13, 2", "dist_t=(no text)@0"},
        {33, 0, 1, 4, "dw_d_enr_age7", "1, 9, 1, 2, 9, 1, 4, 2301, 2012-13, 2", "dist_t=District:Amberly@1000"},
        {33, 0, 0, 5, "dw_d_enr_age", "1, 9, 1, 2, 9, 1, 4, 2301, 2012-13, 2", "dist_t=District:Amberly@1000"},
        {34, 1, 0, 4, "dw_d_per_enr_age7", "1, 9, 1, 2, 9, 1, 2, 23, 2012-13, 2", "dist_t=(no text)@0"},
        {34, 1, 0, 5, "dw_d_per_enr_age", "1, 9, 1, 2, 9, 1, 2, 23, 2012-13, 2", "dist_t=(no text)@0"},
        {34, 0, 1, 5, "dw_d_per_enr_age", "1, 9, 1, 2, 9, 1, 4, 2301, 2012-13, 2", "dist_t=District:Amberly@1000"},
        {35, 1, 0, 5, "dw_s_examresult", "2012-13, 5, 2", ""},
        {36, 1, 0, 4, "dw_s_enrsummary_caste7", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {36, 0, 0, 4, "dw_d_enrsummary_caste7", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {36, 1, 0, 5, "dw_s_enrsummary_caste", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {36, 0, 1, 5, "dw_d_enrsummary_caste", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {37, 1, 0, 4, "dw_d_enr_disb7", "1, 9, 1, 2, 9, 1, 2, 23, 2012-13, 2",
         "dist_t=District:Amberly@0; blk_t=Block:Fenwick@0"},
        {37, 0, 0, 4, "dw_d_enr_disb7", "1, 9, 1, 2, 9, 1, 6, 230104, 2012-13, 2",
         "dist_t=District:Amberly@1000; blk_t=Block:Fenwick@1000"},
        {37, 0, 1, 5, "dw_d_enr_disb", "1, 9, 1, 2, 9, 1, 4, 2301, 2012-13, 2",
         "dist_t=District:Amberly@1000; blk_t=Block:Fenwick@0"},
        // admissions and teachers
        {38, 0, 1, 4, "dw_d_newadm7", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {38, 0, 0, 4, "dw_b_newadm7", "1, 9, 1, 2, 9, 2301, 2012-13", "dist_t=District:Amberly@1000"},
        {38, 1, 0, 5, "dw_s_newadm", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {38, 0, 1, 5, "dw_d_newadm", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {41, 1, 0, 5, "dw_d_tch_trn", "1, 9, 1, 2, 9, 1, 2, 23, 2012-13, 2",
         "dist_t=District:Amberly@0; blk_t=Block:Fenwick@0"},
        {41, 0, 1, 5, "dw_d_tch_trn", "1, 9, 1, 2, 9, 1, 4, 2301, 2012-13, 2",
         "dist_t=District:Amberly@1000; blk_t=Block:Fenwick@0"},
        {44, 1, 0, 5, "dw_s_tchprofile_byage", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {44, 0, 1, 5, "dw_d_tchprofile_byage", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {46, 1, 0, 5, "dw_s_tchprofile_cat", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {46, 0, 1, 5, "dw_d_tchprofile_cat", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        // the other time series
        {51, 0, 0, 5, "Dw5_Bed", "", ""},
        {53, 0, 0, 5, "Dw5_cndclass", "1, 9, 1, 9, 1, 2, 9", ""},
        {54, 0, 0, 5, "Dw5_cndother", "1, 9, 1, 9, 1, 2, 9", ""},
        {55, 0, 0, 5, "dw5_selind", "1, 9, 1, 9, 1, 2, 9", ""},
        {56, 0, 0, 5, "dw5_sch_bld", "1, 9, 1, 9, 1, 2, 9", ""},
        {57, 0, 0, 5, "Dw5_SchByenr", "1, 9, 1, 9, 1, 2, 9", ""},
        {58, 0, 0, 5, "Dw5_Sch_WrkDays", "1, 9, 1, 9, 1, 2, 9", ""},
        {59, 0, 0, 5, "Dw5_SchNotInspected", "1, 9, 1, 2, 9", ""},
        {60, 0, 0, 5, "Dw5_Sch_cat", "1, 9", ""},
        {61, 0, 0, 5, "Dw5_enr_caste", "1, 9, 1, 9, 1, 2, 9", ""},
        {62, 0, 0, 4, "Dw5_enr_class7", "1, 9, 1, 2, 9", ""},
        {65, 0, 0, 5, "Dw5_Enr_mgt", "", ""},
        {66, 0, 0, 5, "Dw5_rptrbycls", "1, 9, 1, 2, 9", ""},
        {70, 0, 0, 5, "dw5_tch_profqual", "1, 9, 1, 9, 1, 2, 9", ""},
        {72, 0, 0, 5, "dw5_PER_tch_profqual", "1, 9, 1, 9, 1, 2, 9", ""},
        {73, 0, 0, 5, "Dw5_tchprofile_byage", "1, 9, 1, 2, 9", ""},
        // the other village and status rows
        {81, 0, 0, 5, "dw_d_vilsummary", "1, 6, 230104, 2012-13",
         "dist_t=District:Amberly@1000; blk_t=Block:Fenwick@1000"},
        {82, 1, 0, 5, "dw_d_pop", "2012-13", ""},
        {83, 0, 1, 5, "dw_d_hab", "2012-13", ""},
        {83, 0, 0, 5, "dw_b_hab", "2301, 2012-13", "dist_t=District:Amberly@1000"},
        {84, 0, 0, 5, "dw_b_ppf", "2301, 2012-13", "dist_t=District:Amberly@1000"},
        {85, 0, 1, 5, "dw_d_nfe", "2012-13", ""},
        {85, 0, 0, 5, "dw_b_nfe", "2301, 2012-13", "dist_t=District:Amberly@1000"},
        {86, 0, 1, 5, "dw_d_neverenrol", "2012-13", ""},
        {100, 1, 0, 5, "dw_rep_status_main", "1, 49", ""},
        {102, 0, 0, 5, "dw_rep_status_main", "81, 100", ""},
        // codes without a row: in a family, between them, with a fraction
        {6, 1, 0, 5, "", "", ""},
        {31, 1, 0, 5, "", "", ""},
        {38.5, 1, 0, 5, "", "", ""},
        {63, 1, 0, 5, "", "", ""},
        {80, 1, 0, 5, "", "", ""},
        {103, 1, 0, 5, "", "", ""},
    };
    // The selection is the same for all cases, so differences between them come only from the
    // code, the flags and prlimit. The ranges therefore need deriving just once, and they are the
    // widest ones: "1, 9" for category and management, and "1, 2, 9" for the three-part range.
    const rt::Globals g = selection();
    const Ranges ranges = deriveRanges(g);
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        // prlimit is used twice: in the Choice it helps pick the row, and in the cycle row it can
        // be passed on as an argument. Code 11 shows the second use, with arguments ending in 5 at
        // the district level and in 4 for the block case. The two must be given the same value, or
        // a layout for one cycle would be checked against the arguments of another.
        CycleRow cycle;
        cycle.prlimit = c.prlimit;
        // The state-level cases that pass a prefix, such as 33 and 81, expect this same 23 after
        // "1, 2", so changing it means changing them too.
        cycle.statcd = "23";
        // The Choice is filled by position: state flag, district flag, prlimit. Swapping the first
        // two would still compile, since both are optional ints, but would exchange the state and
        // district rows.
        const Row* r = findRow(c.code, Choice{c.flagstat, c.flagdist, c.prlimit});
        // An empty layout means that findRow must return null. The loop has to move on here,
        // because the checks further down read through the pointer.
        if (!*c.layout) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        // This is an ASSERT because the next lines dereference r. It leaves the whole test, so
        // cases after a missing row are not run until that row is back.
        ASSERT_NE(r, nullptr);
        // The layout is a C string, so its characters are compared and not its address. Case
        // counts: "Dw5_SchByenr" and "dw5_selind" must be spelled exactly as the tables have them.
        EXPECT_STREQ(r->layout, c.layout);
        // The text fixes the order and number of the arguments as well as their values. An empty
        // string shows as '' and so cannot be mistaken for a missing argument, as in the state
        // case of code 24.
        EXPECT_EQ(test::argsText(arguments(*r, g, ranges, cycle)), c.args);
        EXPECT_EQ(headingsText(*r, g), c.headings);
    }
}

// The cases sit on both sides of each boundary. Fractions below 50 still belong to the single-year
// family (49.5), but 79.5 is already outside the time series, and the villages begin above 80, not
// at it. A family does not promise a row: 38.5 lies between two single-year codes, yet the first
// test expects no row for it.
TEST(PredesignedDispatch, FamiliesGoByTheCodeAsANumber) {
    const std::pair<std::optional<double>, Family> cases[] = {
        {1, Family::SingleYear},    {49.5, Family::SingleYear}, {50, Family::TimeSeries}, {79, Family::TimeSeries},
        {79.5, Family::None},       {80, Family::None},         {80.5, Family::Village},  {105, Family::Village},
        {std::nullopt, Family::None},
    };
    // The -1 only labels the failure message for the null code; familyOf itself receives the empty
    // optional.
    for (const auto& [code, family] : cases) EXPECT_EQ(familyOf(code), family) << code.value_or(-1);
}

// The category is translated, while the other selectors are mostly repeated as both ends of their
// range. Category 2 becomes 4 to 5 and category 3 becomes 2 to 3, but management 4 stays 4 to 4.
// Management 7, iirur 3 and teacher category 9 stand for everything and open up to 1 to 9, "1, 2,
// 9" and 1 to 9.
TEST(PredesignedDispatch, SelectorsGiveTheirRanges) {
    struct RangeCase {
        std::optional<int> cat, mgt, rur, tch;
        const char* ranges;  // tcat1..2, tmgt1..2, trur1..3, ttchcat1..2
    };
    // Null is not treated alike: a null category gives 0 and 0, the same as the category 5 case,
    // whereas a null in one of the other selectors leaves its whole range null.
    const RangeCase cases[] = {
        {1, 1, 1, 1, "1, 1, 1, 1, 1, 1, 1, 1, 1"},
        {2, 7, 3, 9, "4, 5, 1, 9, 1, 2, 9, 1, 9"},
        {3, 4, 2, 5, "2, 3, 4, 4, 2, 2, 2, 5, 5"},
        {4, std::nullopt, std::nullopt, std::nullopt, "1, 9, null, null, null, null, null, null, null"},
        {5, 6, 9, 8, "0, 0, 6, 6, 9, 9, 9, 8, 8"},
        {std::nullopt, 7, 3, 9, "0, 0, 1, 9, 1, 2, 9, 1, 9"},
    };
    for (const RangeCase& c : cases) {
        // A fresh set of globals for each case keeps a selector from one case out of the next; the
        // nulls in the fourth and last cases depend on it.
        rt::Globals g;
        g.iicat = c.cat;
        g.iimgt = c.mgt;
        g.iirur = c.rur;
        g.iitchcat = c.tch;
        const Ranges r = deriveRanges(g);
        // The nine values are wrapped so that the argument formatter can print them, nulls
        // included. Their order must match the one noted on the ranges field, since only the
        // position tells which range a number belongs to.
        EXPECT_EQ(test::argsText({db::Value(r.tcat1), db::Value(r.tcat2), db::Value(r.tmgt1),
                                           db::Value(r.tmgt2), db::Value(r.trur1), db::Value(r.trur2),
                                           db::Value(r.trur3), db::Value(r.ttchcat1), db::Value(r.ttchcat2)}),
                  c.ranges);
    }
}

// The report list offers a level only where the dispatch serves that level its own rows: a code
// that tells only the district level from the rest is not offered at the state level, one that
// tells only the state from the rest not at the block level.
TEST(PredesignedDispatch, MasksOfferOnlyTheLevelsTheTablesServe) {
    // This ties two separate tables together: the catalogue says which levels are offered, the
    // dispatch which rows exist. Changing a mask or merging two rows can break it from either
    // side. Only prlimit 5 is tried, so rows for the other cycle play no part here.
    for (const Report& rep : reports()) {
        SCOPED_TRACE(rep.code);
        // Integer division keeps only what stands above the last four digits, so a mask of 60000
        // or 61111 gives 6. The value is a code and not a set of bits: 1, 2 and 3 are state,
        // district and block alone, 4 is state and district, 5 is district and block, and 6 is all
        // three.
        const int levels = rep.mask / 10000;
        const bool state = levels == 1 || levels == 4 || levels == 6;
        const bool district = levels == 2 || levels == 4 || levels == 5 || levels == 6;
        const bool block = levels == 3 || levels == 5 || levels == 6;
        // With no row at all, the three lookups below would all be null and compare equal, and the
        // code would pass for one with a single shared row.
        ASSERT_NE(findRow(rep.code, {1, 0, 5}), nullptr) << "a catalogue code without a row";
        // One row for every level: one level is offered.
        const bool oneRow = findRow(rep.code, {1, 0, 5}) == findRow(rep.code, {0, 1, 5}) &&
                            findRow(rep.code, {0, 1, 5}) == findRow(rep.code, {0, 0, 5});
        // Time series are held to one level by their family, without relying on how their rows are
        // stored.
        const bool timeSeries = familyOf(rep.code) == Family::TimeSeries;
        if (oneRow || timeSeries) {
            // The sum must be exactly 1, so a mask that offers no level fails just like one that
            // offers two.
            EXPECT_EQ(int(state) + int(district) + int(block), 1) << "one row, one level";
            continue;
        }
        // Two levels offered are served by rows of their own.
        const Row* s = findRow(rep.code, {1, 0, 5});
        // Rows are compared by address: two levels count as served separately only if findRow
        // returns different entries, even where both entries name the same layout.
        const Row* d = findRow(rep.code, {0, 1, 5});
        const Row* b = findRow(rep.code, {0, 0, 5});
        if (state && district) {
            EXPECT_NE(s, d);
        }
        // Code 12 is an example: its block level takes the district row, so d equals b, and a mask
        // with 5 or 6 in front would fail here.
        if (district && block) {
            EXPECT_NE(d, b);
        }
        // Only the value 6 offers both state and block. It would fail here for code 1, where the
        // state level takes the block row.
        if (state && block) {
            EXPECT_NE(s, b);
        }
    }
}

}  // namespace
