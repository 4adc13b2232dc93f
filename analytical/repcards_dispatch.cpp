/*
 * Retrieves a district or block report card: the report code gives the layout, the level decides
 * the location pattern, and the pattern is put into the argument values before frame::retrieve
 * runs.
 */
#include "analytical/repcards_dispatch.h"

namespace tavo::analytical::repcards {

const char* layoutFor(int code) {
    if (code == 1) return "dw_rep_drc_july2011";
    if (code == 2) return "dw_rep_brc_july2011";
    return nullptr;
}

frame::ArgList arguments() { return {frame::Arg::Year, frame::Arg::LocationPattern}; }

std::optional<std::string> locationPattern(const rt::Globals& g) {
    // A null level equals neither number and so takes the empty pattern, as the deeper levels do.
    if (g.iilevel == 0 || g.iilevel == 1) {
        if (!g.isdistcd) return std::nullopt;
        return *g.isdistcd + "%";
    }
    return std::string();
}

void ue_view_anarep_repcards(AnaReport& w) {
    frame::PrologueSteps ps;
    ps.previousYear = false;
    ps.cleanSelectors = false;
    ps.managementText = false;
    const frame::Run run = frame::prologue(w, ps);
    const rt::Globals& g = w.ctx().g;
    const std::optional<std::string> tcd = locationPattern(g);
    if (g.iirep_cat == 6) {
        // Another code has no card: nothing is retrieved (not the card shown before).
        if (const char* name = layoutFor(run.repCode)) {
            const frame::ArgList list = arguments();
            layout::ArgValues args = frame::argValues(list, g, run);
            // The values stand in the order of the list, so the index of the LocationPattern entry
            // is also the position to overwrite.
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].kind == frame::Arg::LocationPattern) args[i] = db::Value(tcd);
            frame::retrieve(w, name, args);
        }
    }
    frame::TailSteps ts;
    ts.mgt = frame::TailSteps::Mgt::Never;
    ts.tableNo = false;
    frame::tail(w, run, ts);
}

}  // namespace tavo::analytical::repcards
