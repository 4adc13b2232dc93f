/*
 * Decides which layout a pre-designed report opens and with what arguments and headings. findRow()
 * goes through a fixed table for the first row whose code, cycle and level fit the user's choice.
 * deriveRanges() turns the options of the dialog into bounds, and arguments() then replaces each
 * symbolic argument of the row by a value from those bounds, the globals or the cycle, in the
 * row's own order. headingText() gives the text of a row's headings. The code shown here reads no
 * database; apart from the table, built once, it keeps no state between calls.
 */
#include "predesigned/dispatch.h"

#include <cmath>

namespace tavo::predesigned {

namespace {

using namespace terms;

// The argument lists the rows share.
Args cat(Args rest) {
    // The bounds go in front and rest keeps its order, so the helpers nest: cat(ranges({Year,
    // Phase})) gives Cat1, Cat2, Mgt1, Mgt2, Rur1, Rur2, Rur3, Year, Phase, nine arguments.
    // arguments() writes the values in exactly this order, so a change here shifts the arguments
    // of each row that uses the helper.
    Args a = {Cat1, Cat2};
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}
Args ranges(Args rest) {  // management, then the three areas
    // Management is a pair of bounds, while the area takes three separate values, which
    // deriveRanges() sets to 1, 2 and 9 or to one value three times.
    Args a = {Mgt1, Mgt2, Rur1, Rur2, Rur3};
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}
// For layouts that take the management but no area. With an empty rest, as in code 52, the two
// bounds are the whole list.
Args mgt(Args rest) {
    Args a = {Mgt1, Mgt2};
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}

// Headings.
const Heading kDistrict{"dist_t", "District:", N::District, 1000};
// Differs from kDistrict only in the last number, 0 instead of 1000; headingText() still returns
// the label and district name for it.
const Heading kDistrictHidden{"dist_t", "District:", N::District, 0};
const Heading kBlock{"blk_t", "Block:", N::Block, 1000};
const Heading kBlockHidden{"blk_t", "Block:", N::Block, 0};
// Has neither label nor name, so headingText() returns an empty string; the null label is why that
// function tests the pointer before using it.
const Heading kDistrictWidthOnlyHidden{"dist_t", nullptr, N::None, 0};
// The spaces belong to the label, as headingText() adds none: a district named North reads
// "District : North" here and "District:North" with kDistrict.
const Heading kDistrictSpaced{"dist_t", "District : ", N::District, 1000};
const Heading kDistrictSpacedWidthFirst{"dist_t", "District : ", N::District, 1000, true};
const Heading kBlockSpacedWidthFirst{"blk_t", "Block : ", N::Block, 1000, true};
// Also gives an empty text, but through an empty label rather than a null one.
const Heading kBlockEmptyHidden{"blk_t", "", N::None, 0};

// The order of rows within a code matters, because findRow() takes the first one that holds: a row
// with a narrower cycle or level must stand before the general row, which would otherwise hide it.
// The order of the codes among themselves is free, as 23 standing before 21 shows.
std::vector<Row> build() {
    // Rows that share a layout must pass the same number of arguments in the same places. The
    // three rows of code 37 for dw_d_enr_disb put StatCd, Dist or Blk in one and the same
    // position, with Year and Phase after it, and differ otherwise in the argument before it and
    // in the headings.
    std::vector<Row> r = {
        // ---- single-year school reports, codes 1 to 24 ----
        {1, CA, D, "dw_d_st_agg", {Year, Phase}, {}},
        {1, CA, O, "dw_b_st_agg", {Year}, {}},
        {2, CA, D, "dw_d_stsummary", {Year, Phase}, {}},
        {2, CA, O, "dw_b_stsummary", {Year}, {}},
        {3, CA, O, "dw_d_selind", cat(ranges({Year, Phase})), {}},
        {4, CA, D, "dw_d_ptr", mgt({Year, Phase}), {}},
        {4, CA, O, "dw_b_ptr", mgt({Dist, Year}), {kDistrict}},
        {5, CA, O, "dw_distlist_havingdata", {Year}, {}},
        {10, CA, D, "dw_d_sch_cat", mgt({Year, Phase}), {}},
        {10, CA, O, "dw_b_sch_cat", mgt({Year}), {}},
        {11, CA, D, "dw_d_schlist", {Dist, Year, PrLimit}, {}},
        {11, CA, O, "dw_b_schlist", {Blk, Year, PrLimit}, {}},
        {12, CA, S, "dw_s_sch_mgt", {Year, Phase}, {}},
        {12, CA, O, "dw_d_sch_mgt", {Year, Phase}, {}},
        {13, CA, S, "dw_s_sch_clrooms", ranges({Year, Phase}), {}},
        {13, CA, O, "dw_d_sch_clrooms", ranges({Year, Phase}), {}},
        {14, CA, S, "dw_s_per_sch_clrooms", ranges({Year, Phase}), {}},
        {14, CA, O, "dw_d_per_sch_clrooms", ranges({Year, Phase}), {}},
        {15, CA, D, "dw_d_schbyenr", cat(ranges({Year, Phase})), {}},
        {15, CA, O, "dw_b_schbyenr", cat(ranges({Year})), {}},
        {16, CA, D, "dw_d_sch_wrkdays", cat(ranges({Year, Phase})), {}},
        {16, CA, O, "dw_b_sch_wrkdays", cat(ranges({Year})), {}},
        {17, CA, S, "dw_s_sch_tch", ranges({Year, Phase}), {}},
        {17, CA, O, "dw_d_sch_tch", ranges({Year, Phase}), {}},
        {18, CA, S, "dw_s_sch_bld", cat(ranges({Year, Phase})), {}},
        {18, CA, O, "dw_d_sch_bld", cat(ranges({Year, Phase})), {}},
        {19, CA, S, "dw_s_sch_fac_only", ranges({Year, Phase}), {}},
        {19, CA, O, "dw_d_sch_fac_only", ranges({Year, Phase}), {}},
        {20, CA, S, "dw_s_sch_fac", ranges({Year, Phase}), {}},
        {20, CA, O, "dw_d_sch_fac", ranges({Year, Phase}), {}},
        {23, CA, S, "dw_s_sch_type", mgt({Year, Phase}), {}},
        {23, CA, O, "dw_d_sch_type", mgt({Year, Phase}), {}},
        {21, CA, O, "dw_d_cndclass", cat(ranges({Year, Phase})), {}},
        {22, CA, O, "dw_d_cndother", cat(ranges({Year, Phase})), {}},
        // At the state level the empty district code means every district; the selection's
        // district stays as it is.
        {24, C5, S, "dw_d_sch_incon", {AllDist, Year}, {}},
        {24, C5, O, "dw_d_sch_incon", {Dist, Year}, {}},
        {24, CA, S, "dw_d_sch_incon7", {AllDist, Year}, {}},
        {24, CA, O, "dw_d_sch_incon7", {Dist, Year}, {}},

        // ---- single-year enrolment reports, codes 30 to 37 ----
        {30, C4, S, "dw_s_rptrbycls7", ranges({Year, Phase}), {}},
        {30, C4, O, "dw_d_rptrbycls7", ranges({Year, Phase}), {}},
        {30, CA, S, "dw_s_rptrbycls", ranges({Year, Phase}), {}},
        {30, CA, O, "dw_d_rptrbycls", ranges({Year, Phase}), {}},
        {32, C4, S, "dw_s_enr_med_cls7", ranges({Year, Phase}), {}},
        {32, C4, O, "dw_d_enr_med_cls7", ranges({Year, Phase}), {}},
        {32, CA, S, "dw_s_enr_med_cls", ranges({Year, Phase}), {}},
        {32, CA, O, "dw_d_enr_med_cls", ranges({Year, Phase}), {}},
        {33, C4, S, "dw_d_enr_age7", ranges({L1, L2, StatCd, Year, Phase}), {kDistrictWidthOnlyHidden}},
        {33, C4, O, "dw_d_enr_age7", ranges({L1, L4, Dist, Year, Phase}), {kDistrict}},
        {33, CA, S, "dw_d_enr_age", ranges({L1, L2, StatCd, Year, Phase}), {kDistrictWidthOnlyHidden}},
        {33, CA, O, "dw_d_enr_age", ranges({L1, L4, Dist, Year, Phase}), {kDistrict}},
        {34, C4, S, "dw_d_per_enr_age7", ranges({L1, L2, StatCd, Year, Phase}), {kDistrictWidthOnlyHidden}},
        {34, C4, O, "dw_d_per_enr_age7", ranges({L1, L4, Dist, Year, Phase}), {kDistrict}},
        {34, CA, S, "dw_d_per_enr_age", ranges({L1, L2, StatCd, Year, Phase}), {kDistrictWidthOnlyHidden}},
        {34, CA, O, "dw_d_per_enr_age", ranges({L1, L4, Dist, Year, Phase}), {kDistrict}},
        {36, C4, S, "dw_s_enrsummary_caste7", ranges({Year, Phase}), {}},
        {36, C4, O, "dw_d_enrsummary_caste7", ranges({Year, Phase}), {}},
        {36, CA, S, "dw_s_enrsummary_caste", ranges({Year, Phase}), {}},
        {36, CA, O, "dw_d_enrsummary_caste", ranges({Year, Phase}), {}},
        {35, CA, S, "dw_s_examresult", {Year, PrLimit, Phase}, {}},
        {35, CA, O, "dw_d_examresult", {Year, PrLimit, Phase}, {}},
        {37, C4, S, "dw_d_enr_disb7", ranges({L1, L2, StatCd, Year, Phase}), {kDistrictHidden, kBlockHidden}},
        {37, C4, D, "dw_d_enr_disb7", ranges({L1, L4, Dist, Year, Phase}), {kDistrict, kBlockHidden}},
        {37, C4, O, "dw_d_enr_disb7", ranges({L1, L6, Blk, Year, Phase}), {kDistrict, kBlock}},
        {37, CA, S, "dw_d_enr_disb", ranges({L1, L2, StatCd, Year, Phase}), {kDistrictHidden, kBlockHidden}},
        {37, CA, D, "dw_d_enr_disb", ranges({L1, L4, Dist, Year, Phase}), {kDistrict, kBlockHidden}},
        {37, CA, O, "dw_d_enr_disb", ranges({L1, L6, Blk, Year, Phase}), {kDistrict, kBlock}},

        // ---- single-year admission and teacher reports, codes 38 to 46 ----
        {38, C4, S, "dw_s_newadm7", ranges({Year, Phase}), {}},
        {38, C4, D, "dw_d_newadm7", ranges({Year, Phase}), {}},
        {38, C4, O, "dw_b_newadm7", ranges({Dist, Year}), {kDistrict}},
        {38, CA, S, "dw_s_newadm", ranges({Year, Phase}), {}},
        {38, CA, D, "dw_d_newadm", ranges({Year, Phase}), {}},
        {38, CA, O, "dw_b_newadm", ranges({Dist, Year}), {kDistrict}},
        {41, CA, S, "dw_d_tch_trn", ranges({L1, L2, StatCd, Year, Phase}), {kDistrictHidden, kBlockHidden}},
        {41, CA, D, "dw_d_tch_trn", ranges({L1, L4, Dist, Year, Phase}), {kDistrict, kBlockHidden}},
        {41, CA, O, "dw_d_tch_trn", ranges({L1, L6, Blk, Year, Phase}), {kDistrict, kBlock}},
        {43, CA, O, "dw_d_tch_profqual", cat(ranges({Year, Phase})), {}},
        {44, CA, S, "dw_s_tchprofile_byage", ranges({Year, Phase}), {}},
        {44, CA, O, "dw_d_tchprofile_byage", ranges({Year, Phase}), {}},
        {45, CA, D, "dw_d_tchlist", {Tch1, Tch2, Mgt1, Mgt2, Rur1, Rur2, Rur3, Dist, L1, L4, Year},
         {kDistrictSpaced, kBlockEmptyHidden}},
        {45, CA, O, "dw_d_tchlist", {Tch1, Tch2, Mgt1, Mgt2, Rur1, Rur2, Rur3, Blk, L1, L6, Year},
         {kDistrictSpacedWidthFirst, kBlockSpacedWidthFirst}},
        {46, CA, S, "dw_s_tchprofile_cat", ranges({Year, Phase}), {}},
        {46, CA, D, "dw_d_tchprofile_cat", ranges({Year, Phase}), {}},
        {46, CA, O, "dw_b_tchprofile_cat", ranges({Dist, Year}), {kDistrictSpacedWidthFirst}},

        // ---- time series, codes 50 to 73: ranges only ----
        {50, CA, O, "Dw5_st_agg", {}, {}},
        {51, CA, O, "Dw5_Bed", {}, {}},
        {52, CA, O, "Dw5_ptr", mgt({}), {}},
        {53, CA, O, "Dw5_cndclass", cat(ranges({})), {}},
        {54, CA, O, "Dw5_cndother", cat(ranges({})), {}},
        {55, CA, O, "dw5_selind", cat(ranges({})), {}},
        {56, CA, O, "dw5_sch_bld", cat(ranges({})), {}},
        {57, CA, O, "Dw5_SchByenr", cat(ranges({})), {}},
        {58, CA, O, "Dw5_Sch_WrkDays", cat(ranges({})), {}},
        {59, CA, O, "Dw5_SchNotInspected", ranges({}), {}},
        {60, CA, O, "Dw5_Sch_cat", mgt({}), {}},
        {61, C4, O, "Dw5_enr_caste7", cat(ranges({})), {}},
        {61, CA, O, "Dw5_enr_caste", cat(ranges({})), {}},
        {62, C4, O, "Dw5_enr_class7", ranges({}), {}},
        {62, CA, O, "Dw5_enr_class", ranges({}), {}},
        {65, CA, O, "Dw5_Enr_mgt", {}, {}},
        {66, C4, O, "Dw5_rptrbycls7", ranges({}), {}},
        {66, CA, O, "Dw5_rptrbycls", ranges({}), {}},
        {70, CA, O, "dw5_tch_profqual", cat(ranges({})), {}},
        {72, CA, O, "dw5_PER_tch_profqual", cat(ranges({})), {}},
        {73, CA, O, "Dw5_tchprofile_byage", ranges({}), {}},

        // ---- village, status and compilation reports, codes 81 to 105 ----
        {81, CA, S, "dw_d_vilsummary", {L1, L2, StatCd, Year}, {kDistrictHidden, kBlockHidden}},
        {81, CA, D, "dw_d_vilsummary", {L1, L4, Dist, Year}, {kDistrict, kBlockHidden}},
        {81, CA, O, "dw_d_vilsummary", {L1, L6, Blk, Year}, {kDistrict, kBlock}},
        {82, CA, O, "dw_d_pop", {Year}, {}},
        {83, CA, D, "dw_d_hab", {Year}, {}},
        {83, CA, O, "dw_b_hab", {Dist, Year}, {kDistrict}},
        {84, CA, D, "dw_d_ppf", {Year}, {}},
        {84, CA, O, "dw_b_ppf", {Dist, Year}, {kDistrict}},
        {85, CA, D, "dw_d_nfe", {Year}, {}},
        {85, CA, O, "dw_b_nfe", {Dist, Year}, {kDistrict}},
        {86, CA, D, "dw_d_neverenrol", {Year}, {}},
        {86, CA, O, "dw_b_neverenrol", {Dist, Year}, {kDistrict}},
        {100, CA, O, "dw_rep_status_main", {L1, Arg::constant(49)}, {}, true},
        {101, CA, O, "dw_rep_status_main", {Arg::constant(50), Arg::constant(80)}, {}, true},
        {102, CA, O, "dw_rep_status_main", {Arg::constant(81), Arg::constant(100)}, {}, true},
        {105, CA, O, "dw_main_compilation", {}, {}, true},
    };
    return r;
}

// Each level looks at its own flag only, and only the value 1 counts. With neither flag at 1, just
// the rows open to any level remain, so a code needs such a row to be found then.
bool levelHolds(Level l, const Choice& c) {
    switch (l) {
        case Level::Any: return true;
        case Level::Stat: return c.flagstat == 1;
        case Level::Dist: return c.flagdist == 1;
    }
    return false;
}

// A prlimit other than 4 or 5 fits only the rows open to any cycle. Those rows also hold for 4 and
// 5, which is why the special ones have to come earlier in the table.
bool cycleHolds(Cycle cy, const Choice& c) {
    switch (cy) {
        case Cycle::Any: return true;
        case Cycle::Is4: return c.prlimit == 4;
        case Cycle::Is5: return c.prlimit == 5;
    }
    return false;
}

}  // namespace

// Splits by range alone and does not check that a report exists: 25 is SingleYear although no row
// has that code. A missing code or NaN gives None. The bounds leave a gap above 79 up to and
// including 80, so 79 is TimeSeries, 80 is None and 81 is Village, as are the status codes from
// 100 on.
Family familyOf(std::optional<double> code) {
    if (!code || std::isnan(*code)) return Family::None;
    if (*code < 50) return Family::SingleYear;
    if (*code <= 79) return Family::TimeSeries;
    if (*code > 80) return Family::Village;
    return Family::None;
}

// Built at the first call and constant from then on, so the pointers findRow() returns into it
// stay valid.
const std::vector<Row>& rows() {
    static const std::vector<Row> all = build();
    return all;
}

// Tests the cycle and level but not the code, which findRow() compares itself; on its own, true
// does not mean that the row belongs to the chosen report.
bool holds(const Row& row, const Choice& c) { return cycleHolds(row.cycle, c) && levelHolds(row.level, c); }

// Returns nullptr for a missing code and for one that no row fits, so the result must be tested
// before its arguments are read. The comparison is exact: 30.5 matches nothing, it is not rounded
// to 30.
const Row* findRow(std::optional<double> code, const Choice& c) {
    if (!code) return nullptr;
    for (const Row& r : rows())
        if (r.code == *code && holds(r, c)) return &r;
    return nullptr;
}

// Turns each single choice into bounds, so that a layout can use the same condition for one value
// and for all of them.
Ranges deriveRanges(const rt::Globals& g) {
    Ranges r;
    // The comma keeps both assignments under one if. Choice 2 becomes 4 to 5, choice 3 becomes 2
    // to 3, and choice 4 spans 1 to 9. Another value sets neither bound, which then keep what a
    // new Ranges holds.
    if (g.iicat == 1) r.tcat1 = 1, r.tcat2 = 1;
    else if (g.iicat == 2) r.tcat1 = 4, r.tcat2 = 5;
    else if (g.iicat == 3) r.tcat1 = 2, r.tcat2 = 3;
    else if (g.iicat == 4) r.tcat1 = 1, r.tcat2 = 9;
    // 7 stands for the whole span 1 to 9; another value becomes both bounds, so 3 gives 3 to 3 and
    // selects that management alone.
    if (g.iimgt == 7) r.tmgt1 = 1, r.tmgt2 = 9;
    else r.tmgt1 = r.tmgt2 = g.iimgt;
    // 3 gives the values 1, 2 and 9. Another choice fills all three places with itself, so 1 gives
    // 1, 1, 1 and the number of arguments stays the same.
    if (g.iirur == 3) r.trur1 = 1, r.trur2 = 2, r.trur3 = 9;
    else r.trur1 = r.trur2 = r.trur3 = g.iirur;
    // Here 9 is the choice that opens the span to 1 to 9, unlike the management, where it is 7.
    if (g.iitchcat == 9) r.ttchcat1 = 1, r.ttchcat2 = 9;
    else r.ttchcat1 = r.ttchcat2 = g.iitchcat;
    return r;
}

// Gives one value for each entry of row.args, in the same order, and an empty list for a row
// without arguments. The ranges should come from deriveRanges() on the same globals, or the bounds
// and the year, district and block would belong to different choices.
layout::ArgValues arguments(const Row& row, const rt::Globals& g, const Ranges& r, const CycleRow& cycle) {
    layout::ArgValues out;
    for (Arg a : row.args) {
        db::Value v;
        switch (a.kind) {
            case Arg::Cat1: v = r.tcat1; break;
            case Arg::Cat2: v = r.tcat2; break;
            case Arg::Mgt1: v = r.tmgt1; break;
            case Arg::Mgt2: v = r.tmgt2; break;
            case Arg::Rur1: v = r.trur1; break;
            case Arg::Rur2: v = r.trur2; break;
            case Arg::Rur3: v = r.trur3; break;
            case Arg::Tch1: v = r.ttchcat1; break;
            case Arg::Tch2: v = r.ttchcat2; break;
            case Arg::Year: v = g.isyear; break;
            case Arg::Phase: v = g.gphase; break;
            case Arg::Dist: v = g.isdistcd; break;
            case Arg::Blk: v = g.isblk; break;
            // The state code and the limit come from the cycle row, not from the globals, so the
            // caller must pass the cycle that goes with the chosen year.
            case Arg::StatCd: v = cycle.statcd; break;
            case Arg::AllDist: v = std::string(); break;
            case Arg::PrLimit: v = cycle.prlimit; break;
            // A constant written into the table itself, such as the 50 and 80 of code 101; it
            // depends on nothing the user chose.
            case Arg::Number: v = static_cast<int>(a.number); break;
            // An argument kind without a case above is reported through leaf::unserved, so a new
            // kind used in the table also needs a case here.
            default:
                leaf::unserved(a, "the pre-designed reports");
        }
        out.emplace_back(v);
    }
    return out;
}

// Joins the label and the name without a separator. A null label or a missing name counts as
// empty, so a district heading without a name still shows its "District:".
std::string headingText(const Heading& h, const rt::Globals& g) {
    std::string t = h.label ? h.label : "";
    if (h.name == Heading::Name::District) t += g.distname.value_or("");
    if (h.name == Heading::Name::Block) t += g.blkname.value_or("");
    return t;
}

// Writes an argument as its leaf value, a colon and a type word. A type of "string" is kept; of
// the rest, a Number becomes "long" and the others "integer".
std::string argName(Arg a) {
    const std::string type = leaf::type(a);
    return leaf::value(a) + ":" + (type == "string" ? "string" : a.kind == Arg::Number ? "long" : "integer");
}

}  // namespace tavo::predesigned
