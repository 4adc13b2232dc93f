/*
 * Maps a report code and the current selection to a layout name and its positional arguments. Each
 * table is built once, on first use. A row is found by its code, adjust() rewrites the selection
 * in place, choose() picks the layout from it, and values() reads the selection again to fill the
 * arguments. adjust() therefore has to run before values(), or a management of 0 reaches the
 * layout where the row wants a null. leaves() walks the same rows to list the layouts, so a
 * changed row changes that list too.
 */
#include "predesigned/legacy_tables.h"

#include <algorithm>

#include "platform/runtime/registry.h"

namespace tavo::predesigned::legacy {

namespace {

// Short names keep one case to a row in the tables below. Order inside a row's braces is the order
// of the layout's arguments, so {B, Y} and {Y, B} are different calls.
constexpr Arg Y = Arg::Year, B = Arg::Blk, Sc = Arg::Sch, C = Arg::Cat, M = Arg::Mgt, R = Arg::Rur, P = Arg::PrLvl;
// B already stands for the block argument, so the TestB variant is TB here. A and TB differ only
// for a block of "00": A takes the first layout, TB the second.
constexpr Variant One = Variant::One, A = Variant::TestA, TB = Variant::TestB, D00 = Variant::Dist00,
                  W = Variant::With, L = Variant::ByLevel;
// Cat0 and CatNull work in opposite directions: Cat0 turns a null category into 0, CatNull turns a
// 0 into null. Exchanging them in a row changes what the layout receives for an unset category.
constexpr Adjust NoAdj = Adjust::None, Blk00 = Adjust::BlkNullTo00, Cat0 = Adjust::CatNullTo0,
                 CatNull = Adjust::CatZeroToNull, MgtNull = Adjust::MgtZeroToNull;
constexpr Header NoH = Header::None, TD = Header::TDname, Rep = Header::Rep1, Line = Header::DistrictLine;
using Args = std::vector<Arg>;

// The optional second_ list matters only to BlkNull and Blk00, the variants that give the second
// layout its own arguments. The other variants reuse args or put the block in front of it, and
// ignore second_.
Case show(double code, Variant v, const char* first, const char* second, Args args, Adjust a = NoAdj, Header h = NoH,
          Args second_ = {}) {
    // Filled by position, in the member order of Case, which differs from this function's
    // parameter order: argsSecond comes before adjust and header. A member added to Case has to be
    // added here and in none() at the same place.
    return Case{code, Action::Show, v, first, second, std::move(args), std::move(second_), a, h};
}
Case one(double code, const char* layout, Args args, Adjust a = NoAdj, Header h = NoH) {
    return show(code, One, layout, nullptr, std::move(args), a, h);
}
// A series with one layout is a One case, so it is taken whatever iilevel holds. The overload with
// two layouts is a ByLevel case and gives no layout outside levels 1 and 2.
Case series(double code, const char* layout) { return one(code, layout, {}, NoAdj, Line); }
Case series(double code, const char* district, const char* block) {
    return show(code, L, district, block, {}, NoAdj, Line);
}
// The args leave the block out: choose() adds it in front when it takes the block layout. Code 103
// with block "03" passes block, year, management, area; with "00" it passes year, management,
// area.
Case list(double code, const char* district, const char* block, Args args) { return show(code, D00, district, block, std::move(args)); }
// Both layouts get the same arguments; only iiwith decides between them, and the block has no part
// in it.
Case with(double code, const char* with_, const char* without, Args args) { return show(code, W, with_, without, std::move(args)); }
// Such a row has null layouts but is still found by findCase(), unlike a code with no row, which
// gives nullptr. A caller has to look at the action before it uses the layout name.
Case none(double code, Action a) { return Case{code, a, One, nullptr, nullptr, {}, {}, NoAdj, NoH}; }

// One rows that list B pass isblk as the selection holds it, null included. Only codes 15, 16 and
// 21 carry Blk00, which makes a null block "00" first: with no block chosen, code 15 retrieves
// with "00" and code 17 with null.
std::vector<Case> buildView() {
    // Category stands last in ymrc but second in the rows written out as {Y, C, M, R} (101, 142,
    // 143, 151). The two orders are not interchangeable: using the wrong one puts the category
    // where the layout expects the management.
    const Args ymr = {Y, M, R}, ymrc = {Y, M, R, C};
    return {
        // ---- district and block reports, codes below 51 ----
        one(1, "Dw_Rpt_Distaggr", {Y}, NoAdj, Rep),
        one(2, "Dw_Rpt_BlkAggr", {B, Y}),
        one(3, "Dw_Rpt_ClstrAggr_byCat", {B, Y}),
        one(4, "Dw_Rpt_ClstrAggr_byMgt", {B, Y}),
        one(5, "Dw_Rpt_ClstrAggr_byrururb", {B, Y}),
        one(6, "Dw_Rpt_SelInd", {Y, C}, Cat0, TD),
        one(7, "Dw_Rpt_BlkSum", {Y}, NoAdj, TD),
        one(8, "Dw_Rpt_SchList", {B, Y}, NoAdj, TD),
        one(9, "Dw_Rpt_SchRepCrd", {Sc, Y}),
        none(10, Action::Nothing),
        one(11, "Dw_Rpt_SchVerifyCrd", {Sc, Y}),
        none(12, Action::Cards),
        show(13, A, "Dw_Rpt_Population_Dist", "Dw_Rpt_Population", {Y}, NoAdj, Header::TDnameDistrict),
        one(15, "Dw_Rpt_SchByMgt_M", {B, Y}, Blk00, Rep),
        one(16, "Dw_Rpt_SchBySize", {B, Y, M}, Blk00, TD),
        one(17, "Dw_Rpt_SchByEquip", {B, Y, M}),
        one(18, "Dw_Rpt_SchByWDays_M", {B, Y, M}, NoAdj, Rep),
        one(19, "Dw_Rpt_SchByClRooms_M", {B, Y, M}, NoAdj, Rep),
        one(20, "Dw_Rpt_SchByBuilding_M", {B, Y, M}, NoAdj, Rep),
        one(21, "Dw_Rpt_SchByCndClRooms", {B, Y, M}, Blk00, TD),
        show(25, A, "Dw_Rpt_EnrSummary_Dist", "Dw_Rpt_EnrSummary", {Y, C, P}, NoAdj, TD),
        show(26, A, "Dw_Rpt_EnrSummary_Mgt_Dist", "Dw_Rpt_EnrSummary_Mgt", {Y, M, P}, MgtNull, TD),
        show(27, TB, "Dw_Rpt_EnrMedByMgt_Dist", "Dw_Rpt_EnrMedByMgt", {Y, M, P}, MgtNull, TD),
        show(28, TB, "Dw_Rpt_EnrMedByCat_Dist", "Dw_Rpt_EnrMedByCat", {Y, C, P}, CatNull, TD),
        one(29, "Dw_Rpt_EnrAge", {B, Y}, NoAdj, TD),
        show(30, A, "Dw_Rpt_RptrByCls_DistMgt", "Dw_Rpt_RptrByCls_Mgt", {Y, M}, MgtNull, TD),
        show(31, A, "Dw_Rpt_RptrByCls_DistCat", "Dw_Rpt_RptrByCls_Cat", {Y, C}, CatNull, TD),
        show(32, TB, "Dw_Rpt_EnrIncentByMgt1", "Dw_Rpt_EnrIncentByMgt", {Y, M}, MgtNull, TD),
        show(33, A, "Dw_Rpt_EnrDisblByMgt_Dist", "Dw_Rpt_EnrDisblByMgt", {Y, M, P}, MgtNull, TD),
        show(34, A, "Dw_Rpt_EnrDisblByCat_Dist", "Dw_Rpt_EnrDisblByCat", {Y, C, P}, CatNull, TD),
        one(35, "Dw_Rpt_EnrSummary_Cls", {B, Y, C}),
        show(40, TB, "Dw_Rpt_TchProfile_Dist", "Dw_Rpt_TchProfile", {Y, M}, NoAdj, TD),
        show(41, TB, "Dw_Rpt_TchProfile_ClsQual_Dist", "Dw_Rpt_TchProfile_ClsQual", {Y, M}, NoAdj, TD),
        show(42, TB, "Dw_Rpt_TchProfile_ProfQual_Dist", "Dw_Rpt_TchProfile_ProfQual", {Y, M}, NoAdj, TD),
        show(43, A, "Dw_Rpt_TchProfile_ByAge_Dist", "Dw_Rpt_TchProfile_ByAge", {Y, M}, NoAdj, TD),
        one(44, "Dw_Rpt_SchbyTchrs_M", {B, Y, M}),
        one(45, "Dw_Rpt_TchList", {B, Y, M, Arg::constant(1), Arg::constant(2)}),

        // ---- time series, codes 51 to 79: no year; the district line by level ----
        series(51, "Dw5_Bed"),
        series(55, "Dw5_CndClass", "Dw5_CndClass_Blk"),
        series(57, "Dw5_SchByCat"),
        series(58, "Dw5_SchByWDays"),
        series(59, "Dw5_SchNotInspect"),
        series(61, "Dw5_EnrProfile", "Dw5_EnrProfile_Blk"),
        show(62, One, "Dw5_EnrByClass", nullptr, {P}, NoAdj, Line),
        series(65, "Dw5_EnrByCat", "Dw5_EnrByCat_Blk"),
        series(66, "Dw5_EnrProfile2"),
        series(69, "dw5_SchByEnr"),
        series(71, "Dw5_FTB", "Dw5_FTB_Blk"),
        show(74, Variant::BlkNull, "Dw5_Rpt_Population_Dist", "Dw5_Rpt_Population", {Arg::constant(1)}, NoAdj,
             Header::TDnameDistrict, {B}),

        // ---- village reports, codes 80 to 100 ----
        one(81, "dw_r_distsummary", {Arg::GDist, Y}),
        one(82, "dw_r_pop", {Y}),
        one(83, "dw_r_hab", {Y}),
        one(84, "dw_r_ppf", {Y}),
        one(85, "dw_r_nfe", {Y}),
        one(86, "dw_r_neverenrol", {Y}),
        one(87, "dw_r_blksummary", {B, Y}),
        one(88, "dw_r_popbyblk", {B, Y}),
        one(89, "dw_r_habbyblk", {B, Y}),
        one(90, "dw_r_ppfbyblk", {B, Y}),
        one(91, "dw_r_nfebyblk", {B, Y}),
        one(92, "dw_r_neverenrolbyblk", {B, Y}),

        // ---- school lists of the 2006 format, codes 101 to 155 ----
        one(101, "dw_rpt_blksum_dist_2k6_List", {Y, C, M, R}),
        one(102, "dw_rpt_schbyageofsch_dist_2k6_List", {Y, M, R, C}),
        list(103, "dw_rpt_schbybldstatus_dist_2k6_List", "dw_rpt_schbybldstatus_blk_2k6_List", ymr),
        list(104, "dw_rpt_schbybndrywall_dist_2k6_List", "dw_rpt_schbybndrywall_blk_2k6_List", ymr),
        list(105, "dw_rpt_schbybuilding_dist_2k6_List", "dw_rpt_schbybuilding_blk_2k6_List", ymr),
        list(106, "dw_rpt_schbycat_dist_2k6_List", "dw_rpt_schbycat_blk_2k6_List", {Y, R}),
        list(107, "dw_rpt_schbyclrooms_dist_2k6_List", "dw_rpt_schbyclrooms_blk_2k6_List", ymr),
        list(108, "dw_rpt_schbycndclrooms_dist_2k6_List", "dw_rpt_schbycndclrooms_blk_2k6_List", ymr),
        one(109, "dw_rpt_schbydistbrc_blk_2k6_new", ymrc),
        one(110, "dw_rpt_schbydistcrc_blk_2k6_new", ymrc),
        list(111, "dw_rpt_schbyenr_dist_2k6_List", "dw_rpt_schbyenr_blk_2k6_List", ymr),
        list(112, "dw_rpt_schbysize_dist_2k6_List", "dw_rpt_schbysize_blk_2k6_List", ymr),
        list(113, "dw_rpt_schbymgt_dist_2k6_List", "dw_rpt_schbymgt_blk_2k6_List", {Y, R}),
        one(114, "dw_rpt_schbytchrs_dist_2k6_List", ymrc),
        list(115, "dw_rpt_schbytypeofwaterfacility_dist_2k6_List", "dw_rpt_schbytypeofwaterfacility_blk_2k6_List", ymr),
        one(116, "dw_rpt_schbywdays_dist_2k6_new", ymrc),
        one(117, "dw_rpt_schestd1994_dist_2k6_List", ymr),
        one(118, "dw_rpt_schnotinspected_dist_2k6_List", ymr),
        one(119, "dw_rpt_schrepcrd_2k6_List", {Sc, Y}),
        one(120, "dw_rpt_schvisitedcrc_dist_2k6_List", ymr),
        with(121, "dw_rpt_schwithbbank_dist_2k6_List", "dw_rpt_schwithOutbbank_dist_2k6_List", ymr),
        with(122, "dw_rpt_schwithbboard_dist_2k6_List", "dw_rpt_schwithoutbboard_dist_2k6_List", ymr),
        with(123, "dw_rpt_schwithbboardatglevel_dist_2k6_List", "dw_r_schwithoutbboardatglevel_dist_2k6_l", ymr),
        one(124, "dw_rpt_schwithclroom1_dist_2k6_List", ymr),
        with(125, "dw_rpt_schwithelect_dist_2k6_List", "dw_rpt_schwithoutelect_dist_2k6_List", ymr),
        one(126, "dw_rpt_schwithenr0_dist_2k6_List", ymr),
        one(127, "dw_rpt_schwithenrless50_dist_2k6_List", ymr),
        with(128, "dw_rpt_schwithheadtch_dist_2k6_List", "dw_rpt_schwithoutheadtch_dist_2k6_List", ymr),
        with(129, "dw_rpt_schwithmedcheck_dist_2k6_List", "dw_rpt_schwithoutmedcheck_dist_2k6_List", ymr),
        one(130, "dw_rpt_schwithnobldg_dist_2k6_List", ymr),
        one(131, "dw_rpt_schwithnoftch_tchabove0_dist_2k6_List", {Y, M, R, Arg::constant(0)}),
        with(132, "dw_rpt_schwithpground_dist_2k6_List", "dw_rpt_schwithoutpground_dist_2k6_List", ymr),
        with(133, "dw_rpt_schwithppf_dist_2k6_List", "dw_rpt_schwithoutppf_dist_2k6_List", ymr),
        with(134, "dw_rpt_schwithramps_dist_2k6_List", "dw_rpt_schwithoutramps_dist_2k6_List", ymr),
        with(135, "dw_rpt_schwithresidence_dist_2k6_List", "dw_rpt_schwithoutresidence_dist_2k6_List", ymr),
        with(136, "dw_rpt_schwithshiftsch_dist_2k6_List", "dw_rpt_schwithoutshiftsch_dist_2k6_List", ymr),
        one(137, "dw_rpt_schwithtch1_dist_2k6_List", ymr),
        with(138, "dw_rpt_schwithtoiletc_dist_2k6_List", "dw_rpt_schwithouttoiletc_dist_2k6_List", ymr),
        with(139, "dw_rpt_schwithtoiletg_dist_2k6_List", "dw_rpt_schwithouttoiletg_dist_2k6_List", ymr),
        with(140, "dw_rpt_schwithwater_dist_2k6_List", "dw_rpt_schwithoutwater_dist_2k6_List", ymr),
        with(141, "dw_rpt_schwithcomp_dist_2k6_List", "dw_rpt_schwithoutcomp_dist_2k6_List", ymr),
        one(142, "dw_rpt_scr_dist_2k6_List", {Y, C, M, R}),
        one(143, "dw_rpt_ptrmore100_dist_2k6_List", {Y, C, M, R}),
        one(144, "dw_rpt_schwithnoftch_tchabove0_dist_2k6_List", {Y, M, R, Arg::constant(1)}),
        list(151, "dw_rpt_enrsummary_dist_2k6", "dw_rpt_enrsummary_blk_2k6", {Y, C, M, R, Arg::constant(5)}),
        list(152, "dw_rpt_enrage_dist_2k6", "dw_rpt_enrage_blk_2k6", ymrc),
        list(155, "dw_rpt_rptrbycls_cat_dist_2k6", "dw_rpt_rptrbycls_cat_blk_2k6", ymrc),
        // ---- status and compilation ----
        one(995, "dw_rep_status", {Arg::constant(100), Arg::constant(200)}),
        one(996, "dw_rpt_compilation", {}),
        one(997, "dw_rep_status", {Arg::constant(80), Arg::constant(100)}),
        one(998, "dw_rep_status", {Arg::constant(50), Arg::constant(80)}),
        one(999, "dw_rep_status", {Arg::constant(1), Arg::constant(50)}),
    };
}

// Codes mean different layouts here than in the view: 3 is Dw_Rpt_SelInd here and
// Dw_Rpt_ClstrAggr_byCat there, 61 is Dw5_EnrByCat here and Dw5_EnrProfile there. A code has to be
// looked up in the table of the numbering it came from.
std::vector<Case> buildOlder() {
    // Gives a row no arguments, no adjustment and no heading, so that only its layout name counts.
    auto later = [](double code, const char* layout) { return one(code, layout, {}); };
    return {
        one(1, "Dw_Rpt_Distaggr", {}),
        one(2, "Dw_Rpt_BlkAggr", {B, Y}),
        one(3, "Dw_Rpt_SelInd", {Y, C}),
        one(4, "Dw_Rpt_BlkSum", {Y}),
        one(5, "Dw_Rpt_ClstrAggr_byCat", {B, Y}),
        one(6, "Dw_Rpt_ClstrAggr_byMgt", {B, Y}),
        one(7, "Dw_Rpt_ClstrAggr_byrururb", {B, Y}),
        one(8, "Dw_Rpt_SchList", {B, Y}),
        one(9, "Dw_Rpt_SchRepCrd", {Sc, Y}),
        one(10, "Dw_Rpt_SchRepCrdHindi", {Sc, Y}),
        one(11, "Dw_Rpt_SchVerifyCrd", {Sc, Y}),
        none(12, Action::Cards),
        one(15, "Dw_Rpt_SchByMgt_M", {B, Y}, Blk00),
        one(16, "Dw_Rpt_SchBySize", {B, Y, M}, Blk00),
        one(17, "Dw_Rpt_SchByEquip", {B, Y, M}),
        one(18, "Dw_Rpt_SchByWDays_M", {B, Y, M}),
        one(19, "Dw_Rpt_SchByClRooms_M", {B, Y, M}),
        one(20, "Dw_Rpt_SchByBuilding_M", {B, Y, M}),
        one(21, "Dw_Rpt_SchByCndClRooms", {B, Y, M}),
        one(25, "Dw_Rpt_EnrAge", {B, Y}),
        one(26, "Dw_Rpt_EnrSummary", {B, Y, C}),
        one(27, "Dw_Rpt_EnrMedByMgt", {B, Y, M}, MgtNull),
        one(28, "Dw_Rpt_EnrMedByCat", {B, Y, C}, CatNull),
        show(29, Variant::Blk00, "Dw_Rpt_RptrByCls_Dist", "Dw_Rpt_RptrByCls", {Y}, NoAdj, NoH, {B, Y}),
        one(30, "Dw_Rpt_EnrIncentByMgt", {B, Y, M}, MgtNull),
        one(31, "Dw_Rpt_EnrDisblByMgt", {B, Y, M}, MgtNull),
        one(32, "Dw_Rpt_EnrDisblByCat", {B, Y, C}, CatNull),
        one(40, "Dw_Rpt_TchProfile", {B, Y, M}),
        one(41, "Dw_Rpt_TchProfile_ClsQual", {B, Y, M}),
        one(42, "Dw_Rpt_TchProfile_ByAge", {B, Y, M}),
        one(43, "Dw_Rpt_SchbyTchrs_M", {B, Y, M}),
        show(45, Variant::BlkNull, "Dw_Rpt_TchProfile_ProfQual_Dist", "Dw_Rpt_TchProfile_ProfQual", {Y, M}, NoAdj, NoH,
             {B, Y, M}),
        one(49, "Dw_Rpt_EnrSummary_Cls", {B, Y, C}),
        later(51, "Dw5_Bed"),
        later(55, "Dw5_CndClass"),
        later(57, "Dw5_SchByCat"),
        later(58, "Dw5_SchByWDays"),
        later(59, "Dw5_SchNotInspect"),
        later(61, "Dw5_EnrByCat"),
        later(62, "Dw5_EnrProfile"),
        later(65, "Dw5_EnrProfile2"),
        later(66, "Dw5_EnrByClass"),
        later(69, "dw5_SchByEnr"),
        later(71, "Dw5_FTB"),
        later(74, "Dw5_Popul"),
    };
}

// The full form, for rows with a variant. g1 goes with the first layout and g2 with the second;
// choose() tells which was taken through Chosen::first.
PrintCase print(double code, Adjust before, Variant v, const char* first, const char* second, Group g1, Group g2,
                bool header, Args args = {}) {
    return PrintCase{code, Action::Show, before, v, first, second, g1, g2, std::move(args), header};
}
// The short form, for rows with a single layout. The type of the second parameter, a name or an
// Adjust, selects between the two overloads. The group is stored for both layouts, so the row
// reads the same whichever one is asked for.
PrintCase print(double code, const char* layout, Group g, bool header = false, Adjust before = NoAdj, Args args = {}) {
    return print(code, before, One, layout, nullptr, g, g, header, std::move(args));
}

// Only the rows that can retrieve once (1, 7 and 30) carry arguments. Code 30 is the one row whose
// two groups differ: without a block, or with "00", it retrieves Dw_Rpt_RptrByCls_DistMgt with
// year and management; with block "03" it takes Dw_Rpt_RptrByCls_Mgt and goes block by block.
std::vector<PrintCase> buildPrint() {
    constexpr Group Rt = Group::Retrieve, Bl = Group::Blocks, Sch = Group::Schools, Five = Group::FivePasses,
                    No = Group::None;
    return {
        print(1, "Dw_Rpt_Distaggr", Rt, false, NoAdj, {Y}),
        print(2, "Dw_Rpt_BlkAggr", Bl),
        print(3, "Dw_Rpt_ClstrAggr_byCat", Bl),
        print(4, "Dw_Rpt_ClstrAggr_byMgt", Bl),
        print(5, "Dw_Rpt_ClstrAggr_byrururb", Bl),
        print(6, "Dw_Rpt_SelInd", No, true),
        print(7, "Dw_Rpt_BlkSum", Rt, true, NoAdj, {Y}),
        print(8, "Dw_Rpt_SchList", Bl, true),
        print(9, "Dw_Rpt_SchRepCrd", Sch),
        PrintCase{10, Action::Nothing, NoAdj, One, nullptr, nullptr, No, No, {}, false},
        print(11, "Dw_Rpt_SchVerifyCrd", Sch),
        PrintCase{12, Action::Cards, NoAdj, One, nullptr, nullptr, No, No, {}, false},
        print(13, NoAdj, Variant::BlkGiven, "Dw_Rpt_Population", nullptr, Bl, Bl, false),
        print(15, "Dw_Rpt_SchByMgt_M", Bl, false, Blk00),
        print(16, "Dw_Rpt_SchBySize", Five, true, Blk00),
        print(17, "Dw_Rpt_SchByEquip", Five),
        print(18, "Dw_Rpt_SchByWDays_M", Five),
        print(19, "Dw_Rpt_SchByClRooms_M", Five),
        print(20, "Dw_Rpt_SchByBuilding_M", Five),
        print(21, "Dw_Rpt_SchByCndClRooms", Five, true, Blk00),
        print(25, NoAdj, A, "Dw_Rpt_EnrSummary_Dist", "Dw_Rpt_EnrSummary", Five, Five, true),
        // The view nulls a management of 0 for code 26, and so does its printing.
        print(26, MgtNull, A, "Dw_Rpt_EnrSummary_Mgt_Dist", "Dw_Rpt_EnrSummary_Mgt", Five, Five, true),
        print(27, "Dw_Rpt_EnrMedByMgt", Five, true, MgtNull),
        print(28, "Dw_Rpt_EnrMedByCat", Five, true, CatNull),
        print(29, "Dw_Rpt_EnrAge", Bl, true),
        print(30, NoAdj, A, "Dw_Rpt_RptrByCls_DistMgt", "Dw_Rpt_RptrByCls_Mgt", Rt, Bl, true, {Y, M}),
        print(31, CatNull, A, "Dw_Rpt_RptrByCls_DistCat", "Dw_Rpt_RptrByCls_Cat", Five, Five, true),
        print(32, MgtNull, Variant::BlkNull, "Dw_Rpt_EnrIncentByMgt1", "Dw_Rpt_EnrIncentByMgt", Five, Five, true),
        print(33, MgtNull, A, "Dw_Rpt_EnrDisblByMgt_Dist", "Dw_Rpt_EnrDisblByMgt", Five, Five, true),
        print(34, CatNull, A, "Dw_Rpt_EnrDisblByCat_Dist", "Dw_Rpt_EnrDisblByCat", Five, Five, true),
        print(35, "Dw_Rpt_EnrSummary_Cls", No),
        print(40, "Dw_Rpt_TchProfile", Five, true),
        print(41, "Dw_Rpt_TchProfile_ClsQual", Five, true),
        print(42, "Dw_Rpt_TchProfile_ProfQual", Five, true),
        print(43, "Dw_Rpt_TchProfile_ByAge", Five, true),
        print(44, "Dw_Rpt_SchbyTchrs_M", Five),
        print(45, "Dw_Rpt_TchList", Five),
    };
}

// Follows the view's numbering, not the older one: 61 is Dw5_EnrProfile and 66 is Dw5_EnrProfile2,
// as in buildView(). Code 74 departs from the view and names Dw5_Popul. The level still decides
// for 55, 61, 65 and 71, so these give no layout at a level other than 1 or 2.
std::vector<Case> buildPrintLater() {
    auto later = [](double code, const char* layout) { return one(code, layout, {}); };
    return {
        later(51, "Dw5_Bed"),
        show(55, L, "Dw5_CndClass", "Dw5_CndClass_Blk", {}),
        later(57, "Dw5_SchByCat"),
        later(58, "Dw5_SchByWDays"),
        later(59, "Dw5_SchNotInspect"),
        show(61, L, "Dw5_EnrProfile", "Dw5_EnrProfile_Blk", {}),
        later(62, "Dw5_EnrByClass"),
        show(65, L, "Dw5_EnrByCat", "Dw5_EnrByCat_Blk", {}),
        later(66, "Dw5_EnrProfile2"),
        later(69, "dw5_SchByEnr"),
        show(71, L, "Dw5_FTB", "Dw5_FTB_Blk", {}),
        later(74, "Dw5_Popul"),
    };
}

// The null test comes first because reading an empty optional is undefined. A block of "0" or an
// empty string counts as a real block.
bool isNullOr00(const std::optional<std::string>& s) { return !s || *s == "00"; }

}  // namespace

const std::vector<Case>& viewCases() {
    // Built on the first call and kept until the program ends, so pointers into the table handed
    // out by findCase() stay valid. The language makes this first initialisation happen once even
    // with several threads.
    static const std::vector<Case> t = buildView();
    return t;
}
const std::vector<Case>& olderCases() {
    static const std::vector<Case> t = buildOlder();
    return t;
}
const std::vector<PrintCase>& printCases() {
    static const std::vector<PrintCase> t = buildPrint();
    return t;
}
const std::vector<Case>& printLaterCases() {
    static const std::vector<Case> t = buildPrintLater();
    return t;
}

// Returns a pointer into the table passed in, so that table must outlive the result; a temporary
// vector would leave it dangling. If two rows had the same code, the first would win and the
// second would never be reached.
const Case* findCase(const std::vector<Case>& table, std::optional<double> code) {
    if (!code) return nullptr;
    // Comparing doubles with == is exact here because the tables hold whole numbers. A code of
    // 26.5 matches no row.
    for (const Case& c : table)
        if (c.code == *code) return &c;
    return nullptr;
}

// Separate from findCase() because PrintCase is a type of its own. It searches only printCases(),
// so a code above 50 gives nullptr and belongs to printLaterCases().
const PrintCase* findPrintCase(std::optional<double> code) {
    if (!code) return nullptr;
    for (const PrintCase& c : printCases())
        if (c.code == *code) return &c;
    return nullptr;
}

// Reads the selection without changing it. The flag in the result tells whether the first layout
// was taken, which the groups of a printing case and a heading for the district variant depend on.
// The name may be null and has to be checked before use.
Chosen choose(Variant v, const char* first, const char* second, const std::vector<Arg>& args,
              const std::vector<Arg>& argsSecond, const rt::Globals& g) {
    // Puts the block in front of the shared list. A row whose variant uses this must not list B
    // itself, or the block would be passed twice and the later arguments would move by one place.
    auto blockFirst = [&] {
        std::vector<Arg> a = {Arg::Blk};
        a.insert(a.end(), args.begin(), args.end());
        return a;
    };
    switch (v) {
        case Variant::One: return {first, args, true};
        // View code 25 with no block, or "00", gives Dw_Rpt_EnrSummary_Dist with year, category
        // and last primary class. With block "03" it gives Dw_Rpt_EnrSummary with "03" in front of
        // those three.
        case Variant::TestA: return isNullOr00(g.isblk) ? Chosen{first, args, true} : Chosen{second, blockFirst(), false};
        // Tests for null alone, so "00" goes to the second layout as an ordinary block: view code
        // 27 with "00" takes Dw_Rpt_EnrMedByMgt with "00" as its first argument.
        case Variant::TestB: return !g.isblk ? Chosen{first, args, true} : Chosen{second, blockFirst(), false};
        // An empty optional is not equal to "00", so a null block takes the second layout and the
        // null is put first in its arguments.
        case Variant::Dist00: return g.isblk == "00" ? Chosen{first, args, true} : Chosen{second, blockFirst(), false};
        case Variant::With: return g.iiwith == 1 ? Chosen{first, args, true} : Chosen{second, args, false};
        case Variant::ByLevel:
            if (g.iilevel == 1) return {first, args, true};
            // Level 2 with no second layout falls back to the first, and the flag then stays true
            // because the first was taken. View code 55 at level 2 gives Dw5_CndClass_Blk with the
            // flag false.
            if (g.iilevel == 2) return {second ? second : first, args, !second};
            return {nullptr, {}, true};
        // The two lists are independent. View code 74 without a block passes the constant 1 to
        // Dw5_Rpt_Population_Dist; with block "03" it passes only "03" to Dw5_Rpt_Population.
        case Variant::BlkNull: return !g.isblk ? Chosen{first, args, true} : Chosen{second, argsSecond, false};
        // A null block takes the second layout here, the reverse of BlkNull. Older code 29 with
        // "00" passes the year to Dw_Rpt_RptrByCls_Dist; otherwise it passes block and year to
        // Dw_Rpt_RptrByCls.
        case Variant::Blk00: return g.isblk == "00" ? Chosen{first, args, true} : Chosen{second, argsSecond, false};
        case Variant::BlkGiven:
            // The row's own args are ignored: the list is fixed to block and year. Without a block
            // the result has a null layout and no arguments.
            return g.isblk ? Chosen{first, {Arg::Blk, Arg::Year}, true} : Chosen{};
    }
    return {};
}

// Changes the caller's selection itself, not a copy, so the new value remains after the retrieval
// unless the caller keeps the old one and puts it back.
void adjust(Adjust a, rt::Globals& g) {
    switch (a) {
        case Adjust::None: break;
        case Adjust::BlkNullTo00:
            if (!g.isblk) g.isblk = std::string("00");
            break;
        case Adjust::CatNullTo0:
            if (!g.iicat) g.iicat = 0;
            break;
        case Adjust::CatZeroToNull:
            // A null category is not equal to 0, so it stays null, and any category other than 0
            // passes through unchanged.
            if (g.iicat == 0) g.iicat.reset();
            break;
        case Adjust::MgtZeroToNull:
            if (g.iimgt == 0) g.iimgt.reset();
            break;
    }
}

// Adds one value per argument in list order, because the layout matches them by position. iprlvl
// and pass are parameters since they do not come from the selection in g.
layout::ArgValues values(const std::vector<Arg>& args, const rt::Globals& g, std::int32_t iprlvl, int pass) {
    layout::ArgValues out;
    for (Arg a : args) {
        db::Value v;
        switch (a.kind) {
            case Arg::Year:
                v = g.isyear;
                break;
            case Arg::Blk:
                v = g.isblk;
                break;
            case Arg::Sch:
                v = g.issch;
                break;
            case Arg::Cat:
                v = g.iicat;
                break;
            case Arg::Mgt:
                v = g.iimgt;
                break;
            case Arg::Rur:
                v = g.iirur;
                break;
            case Arg::PrLvl:
                v = iprlvl;
                break;
            case Arg::GDist:
                v = g.gdist;
                break;
            case Arg::Pass:
                v = pass;
                break;
            case Arg::Number:
                // A constant comes from the row, not from the selection: view codes 131 and 144
                // open the same layout and differ only in passing 0 or 1 here.
                v = static_cast<int>(a.number);
                break;
            default:
                leaf::unserved(a, "the legacy report window");
        }
        out.emplace_back(v);
    }
    return out;
}

std::string argName(Arg a) {
    const std::string type = leaf::type(a);
    // The string test comes first, so only arguments of another type are divided into long for a
    // constant and integer for a selection value.
    return leaf::value(a) + ":" + (type == "string" ? "string" : a.kind == Arg::Number ? "long" : "integer");
}

// Lists each layout name once, with the arguments of the first row that names it. printCases() is
// not walked, since the layouts it names are all in the view's table; a layout added only there
// would be absent from this list.
std::vector<leaf::Leaf> leaves() {
    std::vector<leaf::Leaf> out;
    auto add = [&out](const char* layout, const std::vector<Arg>& args, double code, const char* table,
                      const char* role) {
        if (!layout) return;
        // The first row wins, so table and row order matter. dw_rep_status is named by codes 995,
        // 997, 998 and 999 but is listed once, under 995 with 100 and 200. Dw_Rpt_EnrSummary keeps
        // view code 25's four arguments, not older code 26's three.
        for (const leaf::Leaf& l : out)
            if (l.layout == layout) return;  // Dw5_CndClass and Dw5_cndclass are two layouts
        const std::string name = layout;
        const bool series = name.rfind("Dw5_", 0) == 0 || name.rfind("dw5_", 0) == 0;
        // Only the role "block" gives the block level; "one", "with" and "without" are listed as
        // district, even where the arguments start with a block.
        out.push_back({static_cast<int>(code), std::string(role) == "block" ? "block" : "district",
                       series ? "time series" : "plain", name, name, args,
                       std::string("table=") + table + " role=" + role});
    };
    auto blockFirst = [](std::vector<Arg> a) {
        a.insert(a.begin(), Arg::Blk);
        return a;
    };
    // The view's lists are the layouts' own; the older tables add the layouts only they name.
    const std::pair<const std::vector<Case>*, const char*> tables[] = {
        {&viewCases(), "view"}, {&olderCases(), "older"}, {&printLaterCases(), "print"}};
    for (const auto& [t, table] : tables)
        for (const Case& c : *t) {
            // These flags repeat the argument rules of choose() for the second layout: its own
            // list, the same list, or the block put first. A new variant has to be added in both
            // places, or the list would show arguments that choose() does not pass.
            const bool own = c.variant == Variant::BlkNull || c.variant == Variant::Blk00;
            const bool sameArgs = c.variant == Variant::With || c.variant == Variant::ByLevel;
            const bool twoPlaces = c.variant == Variant::TestA || c.variant == Variant::TestB ||
                                   c.variant == Variant::Dist00 || c.variant == Variant::ByLevel || own;
            const char* first = c.variant == Variant::One ? "one"
                                : c.variant == Variant::With ? "with"
                                : twoPlaces ? "district"
                                            : "first";
            const char* second = c.variant == Variant::With ? "without" : twoPlaces ? "block" : "second";
            add(c.first, c.args, c.code, table, first);
            // Rows with one layout or none reach this too; add() drops their null name.
            add(c.second, own ? c.argsSecond : sameArgs ? c.args : blockFirst(c.args), c.code, table, second);
        }
    return out;
}

}  // namespace tavo::predesigned::legacy
