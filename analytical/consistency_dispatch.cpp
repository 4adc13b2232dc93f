/*
 * Turns a consistency report code into a comparison list: the code picks a table row, the row's
 * layout is retrieved with its arguments, and the result is shown or refused. The shared frame
 * prepares the run first, since it works out the previous year and clears selectors that the
 * arguments then read. A list with rows is still refused when a joined census table holds none of
 * the year its join names.
 */
#include "analytical/consistency_dispatch.h"

#include <regex>

#include "analytical/code_table.h"

namespace tavo::analytical::consistency {

namespace {

using A = frame::Arg;
// Codes 3 to 25 take management, category and area after the two years.
const frame::ArgList kMgtCatRur = {A::Year, A::PrevYear, A::Mgt, A::Cat, A::Rur};

// kMgtCatRur is copied into these rows, so it has to be defined above them. Code 1 passes no
// category and code 2 no management, so these two spell out their own lists. Arguments reach the
// retrieval by position, so their order matters.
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

std::string comparedYearNotHeld(db::Transaction& t, const std::string& sql, const std::optional<std::string>& year,
                                const std::optional<std::string>& prevYear) {
    // Each joined census table up to the next join or the WHERE; the school rows (the FROM table)
    // are the year's own, and a year without them lists nothing anyway.
    static const std::regex join(R"(\bJOIN\s+(KARVO_\w+)\s+\w+\s+ON\b)", std::regex::icase);
    static const std::regex end(R"(\bJOIN\b|\bWHERE\b)", std::regex::icase);
    static const std::regex prev(R"(:TPrevYear\b)", std::regex::icase), ofYear(R"(\bAc_Year\b)", std::regex::icase);
    for (auto it = std::sregex_iterator(sql.begin(), sql.end(), join); it != std::sregex_iterator(); ++it) {
        // The match position counts from the start of sql, so adding the match length lands just
        // after ON, where the join's condition begins.
        const auto from = sql.begin() + (it->position() + it->length());
        std::smatch stop;
        const std::string on(from, std::regex_search(from, sql.end(), stop, end) ? stop[0].first : sql.end());
        // The previous year is tested first because a condition such as p.Ac_Year = :TPrevYear
        // matches both patterns. A join that names neither yields no year, and a null year looks
        // the same, so the next line passes over both.
        const std::optional<std::string>& y = std::regex_search(on, prev)     ? prevYear
                                              : std::regex_search(on, ofYear) ? year
                                                                              : std::optional<std::string>();
        if (!y) continue;
        const std::string table = (*it)[1];
        if (frame::holdsNoRowOf(t, table, *y)) return frame::notHeldText(table, *y);
    }
    return {};
}

void ue_view_anarep_consistency(AnaReport& w) {
    const frame::Run run = frame::prologue(w);
    const rt::Globals& g = w.ctx().g;
    // An unknown code retrieves nothing and keeps the 0 rows set by prologue, so the check below
    // is skipped and tail takes over.
    if (const Entry* e = entryFor(run.repCode)) frame::retrieve(w, e->layout, frame::argValues(e->args, g, run));
    // A list whose table lacks the year or the year before compares nothing: the box names it.
    if (const layout::Layout* l = w.dw_1().store().layout(); w.rows > 0 && l)
        if (std::string why = comparedYearNotHeld(w.ctx().tran_orcl, l->sql, g.isyear, run.prevYear); !why.empty()) {
            w.rows = 0;
            return frame::noRows(w, why);
        }
    frame::tail(w, run);
}

}  // namespace tavo::analytical::consistency
