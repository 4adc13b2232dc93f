#include "analytical/consistency_dispatch.h"

#include "analytical/code_table.h"

namespace tavo::analytical::consistency {

namespace {

using A = frame::Arg;
// Codes 3 to 25 take management, category and area after the two years.
const frame::ArgList kMgtCatRur = {A::Year, A::PrevYear, A::Mgt, A::Cat, A::Rur};

const std::vector<Entry> kEntries = {
    {1, "dw_rpt_compare_schcat_list", {A::Year, A::PrevYear, A::Mgt, A::Rur}},
    {2, "dw_rpt_compare_schmgt_list", {A::Year, A::PrevYear, A::Cat, A::Rur}},
    {3, "dw_rpt_compare_schtype_list", kMgtCatRur},
    {4, "dw_rpt_compare_rururb_list", kMgtCatRur},
    {5, "dw_rpt_compare_cluster_list", kMgtCatRur},
    {6, "dw_rpt_compare_habitation_list", kMgtCatRur},
    {7, "dw_rpt_compare_ramps_list", kMgtCatRur},
    {8, "dw_rpt_compare_bldstatus_list", kMgtCatRur},
    {9, "dw_rpt_compare_hmroom_list", kMgtCatRur},
    {10, "dw_rpt_compare_yearestd_list", kMgtCatRur},
    {11, "dw_rpt_compare_computer_list", kMgtCatRur},
    {12, "dw_rpt_compare_toiletb_list", kMgtCatRur},
    {13, "dw_rpt_compare_toiletg_list", kMgtCatRur},
    {14, "dw_rpt_compare_electricity_list", kMgtCatRur},
    {15, "dw_rpt_compare_kitshed_list", kMgtCatRur},
    {16, "dw_rpt_compare_pground_list", kMgtCatRur},
    {17, "dw_rpt_compare_pincode_list", kMgtCatRur},
    {18, "dw_rpt_compare_library_list", kMgtCatRur},
    {19, "dw_rpt_compare_water_list", kMgtCatRur},
    {20, "dw_rpt_compare_clrooms_list", kMgtCatRur},
    {21, "dw_rpt_compare_enrcasteage_list", kMgtCatRur},
    {22, "dw_rpt_compare_yearrecog_list", kMgtCatRur},
    {23, "dw_rpt_compare_yearupgsec_list", kMgtCatRur},
    {24, "dw_rpt_compare_enr_list", kMgtCatRur},
    {25, "dw_rpt_compare_yearupghsec_list", kMgtCatRur},
};

}  // namespace

const std::vector<Entry>& entries() { return kEntries; }

const Entry* entryFor(int code) { return rowOf(kEntries, code); }

void ue_view_anarep_consistency(AnaReport& w) {
    const frame::Run run = frame::prologue(w);
    const rt::Globals& g = w.ctx().g;
    if (const Entry* e = entryFor(run.repCode)) frame::retrieve(w, e->layout, frame::argValues(e->args, g, run));
    frame::tail(w, run);
}

}  // namespace tavo::analytical::consistency
