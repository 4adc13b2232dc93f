#include "predesigned/batch_tables.h"

namespace tavo::predesigned::batch {

namespace {

using namespace terms;

Args join(Args a, const Args& rest) {
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}
// The seven ranges: category, management, the three areas; the five: management and areas.
Args seven(const Args& rest = {}) { return join({Cat1, Cat2, Mgt1, Mgt2, Rur1, Rur2, Rur3}, rest); }
Args five(const Args& rest = {}) { return join({Mgt1, Mgt2, Rur1, Rur2, Rur3}, rest); }
Args mgt(const Args& rest = {}) { return join({Mgt1, Mgt2}, rest); }

// The batch's headings: its labels have two blanks before the colon ("District  :"), those of
// the teacher list and profile one on each side; 900 shows the object, 0 hides it.
const Heading kDist{"dist_t", "District  :", N::District, 900};
const Heading kDistHidden{"dist_t", "District  :", N::District, 0};
const Heading kDistWidthOnlyHidden{"dist_t", nullptr, N::None, 0};
const Heading kBlk{"blk_t", "Block  :", N::Block, 900};
const Heading kBlkHidden{"blk_t", "Block  :", N::Block, 0};
const Heading kDistSpaced{"dist_t", "District : ", N::District, 900};
const Heading kBlkSpaced{"blk_t", "Block : ", N::Block, 900};
const Heading kBlkEmptyHidden{"blk_t", "", N::None, 0};

Row r(double code, Cycle cy, Level lv, const char* file, const char* layout, Args args,
      std::vector<Heading> headings = {}) {
    return Row{predesigned::Row{code, cy, lv, layout, std::move(args), std::move(headings)}, file};
}

std::vector<Row> build() {
    return {
        // ---- single year: summaries and school items ----
        r(1, CA, D, "SY01D", "dw_d_st_agg", {Year, Phase}),
        r(1, CA, O, "SY01B", "dw_b_st_agg", {Year}),
        r(2, CA, D, "SY02D", "dw_d_stsummary", {Year, Phase}),
        r(2, CA, O, "SY02B", "dw_b_stsummary", {Year}),
        r(3, CA, O, "SY03D", "dw_d_selind", seven({Year, Phase})),
        r(4, CA, D, "SY04D", "dw_d_ptr", mgt({Year, Phase})),
        r(4, CA, O, "SY04B", "dw_b_ptr", mgt({Dist, Year}), {kDist}),
        r(10, CA, D, "SY05D", "dw_d_sch_cat", mgt({Year, Phase})),
        r(10, CA, O, "SY05B", "dw_b_sch_cat", mgt({Year})),
        r(11, CA, D, "SY06D", "dw_d_schlist", {Dist, Year, PrLimit}),
        r(11, CA, O, "SY06B", "dw_b_schlist", {Blk, Year, PrLimit}),
        r(12, CA, S, "SY07S", "dw_s_sch_mgt", {Year, Phase}),
        r(12, CA, O, "SY07D", "dw_d_sch_mgt", {Year, Phase}),
        r(13, CA, S, "SY08S", "dw_s_sch_clrooms", five({Year, Phase})),
        r(13, CA, O, "SY08D", "dw_d_sch_clrooms", five({Year, Phase})),
        r(14, CA, S, "SY09S", "dw_s_per_sch_clrooms", five({Year, Phase})),
        r(14, CA, O, "SY09D", "dw_d_per_sch_clrooms", five({Year, Phase})),
        r(15, CA, D, "SY10D", "dw_d_schbyenr", seven({Year, Phase})),
        r(15, CA, O, "SY10B", "dw_b_schbyenr", seven({Year})),
        r(16, CA, D, "SY11D", "dw_d_sch_wrkdays", seven({Year, Phase})),
        r(16, CA, O, "SY11B", "dw_b_sch_wrkdays", seven({Year})),
        r(17, CA, S, "SY12S", "dw_s_sch_tch", five({Year, Phase})),
        r(17, CA, O, "SY12D", "dw_d_sch_tch", five({Year, Phase})),
        r(18, CA, S, "SY13S", "dw_s_sch_bld", seven({Year, Phase})),
        r(18, CA, O, "SY13D", "dw_d_sch_bld", seven({Year, Phase})),
        r(19, CA, S, "SY14S", "dw_s_sch_fac_only", five({Year, Phase})),
        r(19, CA, O, "SY14D", "dw_d_sch_fac_only", five({Year, Phase})),
        r(20, CA, S, "SY15S", "dw_s_sch_fac", five({Year, Phase})),
        r(20, CA, O, "SY15D", "dw_d_sch_fac", five({Year, Phase})),
        r(21, CA, O, "SY17D", "dw_d_cndclass", seven({Year, Phase})),
        r(22, CA, O, "SY18D", "dw_d_cndother", seven({Year, Phase})),
        r(23, CA, S, "SY16S", "dw_s_sch_type", mgt({Year, Phase})),
        r(23, CA, O, "SY16d", "dw_d_sch_type", mgt({Year, Phase})),
        // Code 24 takes its plain layout when the primary stage ends at class 5. At the state
        // level the empty district code means every district; the selection's district stays.
        r(24, C5, S, "SY19S", "dw_d_sch_incon", {AllDist, Year}),
        r(24, C5, O, "SY19D", "dw_d_sch_incon", {Dist, Year}),
        r(24, CA, S, "SY19S", "dw_d_sch_incon7", {AllDist, Year}),
        r(24, CA, O, "SY19D", "dw_d_sch_incon7", {Dist, Year}),

        // ---- single year: enrolment and teacher items ----
        r(30, C4, S, "SY20S", "dw_s_rptrbycls7", five({Year, Phase})),
        r(30, C4, O, "SY20D", "dw_d_rptrcls7", five({Year, Phase})),
        r(30, CA, S, "SY20S", "dw_s_rptrbycls", five({Year, Phase})),
        r(30, CA, O, "SY20D", "dw_d_rptrbycls", five({Year, Phase})),
        r(32, C4, S, "SY21S", "dw_s_enr_med_cls7", five({Year, Phase})),
        r(32, C4, O, "SY21D", "dw_d_enr_med_cls7", five({Year, Phase})),
        r(32, CA, S, "SY21S", "dw_s_enr_med_cls", five({Year, Phase})),
        r(32, CA, O, "SY21D", "dw_d_enr_med_cls", five({Year, Phase})),
        r(35, CA, S, "SY24S", "dw_s_examresult", {Year, PrLimit, Phase}),
        r(35, CA, O, "SY24D", "dw_d_examresult", {Year, PrLimit, Phase}),
        r(36, C4, S, "SY25S", "dw_s_enrsummary_caste7", five({Year, Phase})),
        r(36, C4, O, "SY25D", "dw_d_enrsummary_caste7", five({Year, Phase})),
        r(36, CA, S, "SY25S", "dw_s_enrsummary_caste", five({Year, Phase})),
        r(36, CA, O, "SY25D", "dw_d_enrsummary_caste", five({Year, Phase})),
        r(41, CA, S, "SY28S", "dw_d_tch_trn", five({L1, L2, StatCd, Year, Phase}), {kDistHidden, kBlkHidden}),
        r(41, CA, D, "SY28D", "dw_d_tch_trn", five({L1, L4, Dist, Year, Phase}), {kDist, kBlkHidden}),
        r(41, CA, O, "SY28B", "dw_d_tch_trn", five({L1, L6, Blk, Year, Phase}), {kDist, kBlk}),
        r(43, CA, O, "SY29S", "dw_d_tch_profqual", seven({Year, Phase})),
        r(44, CA, S, "SY30S", "dw_s_tchprofile_byage", five({Year, Phase})),
        r(44, CA, O, "SY30D", "dw_d_tchprofile_byage", five({Year, Phase})),
        r(45, CA, D, "SY31D", "dw_d_tchlist", join({Tch1, Tch2}, five({Dist, L1, L4, Year})),
          {kDistSpaced, kBlkEmptyHidden}),
        r(45, CA, O, "SY31B", "dw_d_tchlist", join({Tch1, Tch2}, five({Blk, L1, L6, Year})), {kDistSpaced, kBlkSpaced}),
        r(46, CA, S, "SY32S", "dw_s_tchprofile_cat", five({Year, Phase})),
        r(46, CA, D, "SY32D", "dw_d_tchprofile_cat", five({Year, Phase})),
        r(46, CA, O, "SY32B", "dw_b_tchprofile_cat", five({Dist, Year}), {kDistSpaced}),

        // ---- single year: admission, disability and age ----
        r(33, C4, S, "SY22S", "dw_d_enr_age7", five({L1, L2, StatCd, Year, Phase}), {kDistWidthOnlyHidden}),
        r(33, C4, O, "SY22D", "dw_d_enr_age7", five({L1, L4, Dist, Year, Phase}), {kDist}),
        r(33, CA, S, "SY22S", "dw_d_enr_age", five({L1, L2, StatCd, Year, Phase}), {kDistWidthOnlyHidden}),
        r(33, CA, O, "SY22D", "dw_d_enr_age", five({L1, L4, Dist, Year, Phase}), {kDist}),
        r(34, C4, S, "SY23S", "dw_d_per_enr_age7", five({L1, L2, StatCd, Year, Phase}), {kDistWidthOnlyHidden}),
        r(34, C4, O, "SY23D", "dw_d_per_enr_age7", five({L1, L4, Dist, Year, Phase}), {kDist}),
        r(34, CA, S, "SY23S", "dw_d_per_enr_age", five({L1, L2, StatCd, Year, Phase}), {kDistWidthOnlyHidden}),
        r(34, CA, O, "SY23D", "dw_d_per_enr_age", five({L1, L4, Dist, Year, Phase}), {kDist}),
        r(37, C4, S, "SY26S", "dw_d_enr_disb7", five({L1, L2, StatCd, Year, Phase}), {kDistHidden, kBlkHidden}),
        r(37, C4, D, "SY26D", "dw_d_enr_disb7", five({L1, L4, Dist, Year, Phase}), {kDist, kBlkHidden}),
        r(37, C4, O, "SY26B", "dw_d_enr_disb7", five({L1, L6, Blk, Year, Phase}), {kDist, kBlk}),
        r(37, CA, S, "SY26S", "dw_d_enr_disb", five({L1, L2, StatCd, Year, Phase}), {kDistHidden, kBlkHidden}),
        r(37, CA, D, "SY26D", "dw_d_enr_disb", five({L1, L4, Dist, Year, Phase}), {kDist, kBlkHidden}),
        r(37, CA, O, "SY26B", "dw_d_enr_disb", five({L1, L6, Blk, Year, Phase}), {kDist, kBlk}),
        r(38, C4, S, "SY27S", "dw_s_newadm7", five({Year, Phase})),
        r(38, C4, D, "SY27D", "dw_d_newadm7", five({Year, Phase})),
        r(38, C4, O, "SY27B", "dw_b_newadm7", five({Dist, Year}), {kDist}),
        r(38, CA, S, "SY27S", "dw_s_newadm", five({Year, Phase})),
        r(38, CA, D, "SY27D", "dw_d_newadm", five({Year, Phase})),
        r(38, CA, O, "SY27B", "dw_b_newadm", five({Dist, Year}), {kDist}),

        // ---- time series: ranges only ----
        r(50, CA, O, "TS01D", "Dw5_st_agg", {}),
        r(51, CA, O, "TS02D", "Dw5_Bed", {}),
        r(52, CA, O, "TS03D", "Dw5_ptr", mgt()),
        r(53, CA, O, "TS04D", "Dw5_cndclass", seven()),
        r(54, CA, O, "TS05D", "Dw5_cndother", seven()),
        r(55, CA, O, "TS06D", "dw5_selind", seven()),
        r(56, CA, O, "TS07D", "dw5_sch_bld", seven()),
        r(57, CA, O, "TS08D", "Dw5_SchByenr", seven()),
        r(58, CA, O, "TS09D", "Dw5_Sch_WrkDays", seven()),
        r(59, CA, O, "TS10D", "Dw5_SchNotInspected", five()),
        r(60, CA, O, "TS11D", "Dw5_Sch_cat", mgt()),
        r(61, C4, O, "TS12D", "Dw5_enr_caste7", seven()),
        r(61, CA, O, "TS12D", "Dw5_enr_caste", seven()),
        r(62, C4, O, "TS13D", "Dw5_enr_class7", five()),
        r(62, CA, O, "TS13D", "Dw5_enr_class", five()),
        r(65, CA, O, "TS14D", "Dw5_Enr_mgt", {}),
        r(66, C4, O, "TS15D", "Dw5_rptrbycls7", five()),
        r(66, CA, O, "TS15D", "Dw5_rptrbycls", five()),
        r(70, CA, O, "TS16D", "dw5_tch_profqual", seven()),
        r(72, CA, O, "TS17D", "dw5_PER_tch_profqual", seven()),
        r(73, CA, O, "TS18D", "Dw5_tchprofile_byage", five()),
    };
}

}  // namespace

const std::vector<Row>& rows() {
    static const std::vector<Row> all = build();
    return all;
}

const Row* findRow(int code, const Choice& c) {
    for (const Row& r : rows())
        if (r.row.code == code && predesigned::holds(r.row, c)) return &r;
    return nullptr;
}

bool hasCode(int code) {
    for (const Row& r : rows())
        if (r.row.code == code) return true;
    return false;
}

bool timeSeries(int code) { return code >= 50 && code <= 79; }

}  // namespace tavo::predesigned::batch
