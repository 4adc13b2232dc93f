/*
 * Maps a category 8 report code and the current selection to a layout name and an argument list,
 * then retrieves it. ue_view_anarep_relka runs the chain: baseName takes a base name from
 * listLayout or detailLayout and checks type and year, choose adds the level and variant parts and
 * builds the arguments, and frame::retrieve shows the result. leaves() walks the same tables
 * through choose(), so the enumerated names follow the dispatcher's own rules.
 */
#include "analytical/relka_dispatch.h"
#include "platform/db/academic_year.h"

#include <array>

namespace tavo::analytical::relka {

const char* const kYearTitle = "Reports";
const char* const kYearText = "This report is available only from Academic Year \"2012-13\".";

namespace {

// Codes 1 to 45: one list layout each (1-13 rooms, 14-31 equipment, 32-40 laboratories share
// their family's layout).
const char* listLayout(int code) {
    if (code >= 1 && code <= 13) return "dw_rep_s3_schwithoutfac_list";
    if (code >= 14 && code <= 31) return "dw_rep_s3_schwithouteqp_list";
    if (code >= 32 && code <= 40) return "dw_rep_s3_schwithoutlab_list";
    // Indexed by code - 41, so the order of the names is the order of the codes: code 44 reads
    // index 3, the enrolment decrease list.
    static constexpr std::array<const char*, 5> k41to45 = {"dw_rep_s3_schwith0tch_list", "dw_rep_s3_schwith0cls_list",
                                                           "dw_rep_s3_schwith0enr_list",
                                                           "dw_rep_s3_schwithenrdecrease_list",
                                                           "dw_rep_s3_tchinposcheck_list"};
    if (code >= 41 && code <= 45) return k41to45[code - 41];
    return nullptr;
}

// Codes 46 to 48, by iiwith (1: the schools with the items; anything else: without).
const char* detailLayout(int code, std::optional<std::int32_t> with) {
    // A null iiwith is not equal to 1 and so selects the layouts without the items. Code 47 has
    // one layout for both cases.
    const bool w = with == 1;
    if (code == 46) return w ? "dw_rep_facilities2012zabo" : "dw_rep_facilities2012zabowithout";
    if (code == 47) return "dw_rep_facilities2012Lab";
    if (code == 48) return w ? "dw_rep_facilities2012equip" : "dw_rep_facilities2012equipwithout";
    return nullptr;
}

}  // namespace

// The group numbers do not follow the code order: equipment (3) comes before the laboratories (2).
// Code 20 gives {3, 7} and code 35 gives {2, 4}.
Item itemOf(int code) {
    if (code >= 1 && code <= 13) return {1, code};
    if (code >= 14 && code <= 31) return {3, code - 13};
    if (code >= 32 && code <= 40) return {2, code - 31};
    return {};
}

Base baseName(int code, const rt::Globals& g) {
    const char* name = listLayout(code);
    if (name) {
        // The type is tested before the year, so a list code with another type returns neither a
        // name nor the year message.
        if (g.iirep_type != 5) return {};  // the lists are shown as lists only
    } else {
        name = detailLayout(code, g.iiwith);
        if (!name) return {};
    }
    if (!year::atLeast(g.isyear, "2012-13")) return {std::nullopt, true};
    return {std::string(name), false};
}

std::optional<Choice> choose(int code, const std::string& base, const rt::Globals& g) {
    using A = frame::Arg;
    if (!g.iilevel) return std::nullopt;
    const int level = *g.iilevel;
    // Levels 0 to 3 and 7 have a retrieval; another number gives no choice and the caller
    // retrieves nothing.
    if (level < 0 || (level > 3 && level != 7)) return std::nullopt;
    Choice c;
    const frame::Variant v = frame::variant(g, false);
    c.name = base + frame::levelSuffix(g, code) + frame::variantTag(v);
    const A mgt = v == frame::Variant::Group ? A::MgtList : A::Mgt;
    // One list of arguments at every level: the unit, the filters, the item and the previous
    // year, so that a layout reached from two levels reads its arguments alike and each list
    // knows its item.
    A loc = A::Dist;
    if (level == 2) loc = A::Blk;
    if (level == 3) {
        // A null iionlylist counts as not 0: it takes Cls and turns the drill-down on, while 0
        // takes ClsDist and turns it off.
        const bool onlyList = g.iionlylist == 0;
        loc = onlyList ? A::ClsDist : A::Cls;
        // For code 44 in the group variant drillDown stays unset, so the dispatcher does not call
        // enableDrillDown.
        if (!(v == frame::Variant::Group && code == 44)) c.drillDown = !onlyList;
    }
    const Item it = itemOf(code);
    c.args = {loc, A::Year, A::Cat, mgt, A::Rur, A::constant(it.group), A::constant(it.item), A::PrevYear};
    return c;
}

std::vector<leaf::Leaf> leaves() {
    leaf::Unique out;
    // Stops at the first code with neither layout, which is 49; a gap in the ranges would cut off
    // the codes after it.
    for (int code = 1; listLayout(code) || detailLayout(code, 1); ++code) {
        const bool list = listLayout(code) != nullptr;
        for (int type = 1; type <= 6; ++type) {
            if (list && type != 5) continue;
            for (int level : {0, 1, 2, 3, 7})
                for (bool group : {false, true})
                    for (int with : {1, 2}) {
                        if (list && with != 1) continue;  // one list whatever the filter
                        rt::Globals g;
                        g.iirep_cat = 8;
                        g.iirep_type = type;
                        g.iilevel = level;
                        g.ggroupmgt = group;
                        g.iiwith = with;
                        g.isyear = "2012-13";
                        g.iionlylist = 0;
                        const std::string base = list ? listLayout(code) : detailLayout(code, with);
                        const auto c = choose(code, base, g);
                        if (!c) continue;
                        out.add({code, std::to_string(level), frame::variantName(frame::variant(g)), base, c->name, c->args,
                                 "type=" + std::to_string(type) + " with=" + std::to_string(with), g});
                    }
        }
    }
    return out.take();
}

void ue_view_anarep_relka(AnaReport& w) {
    const frame::Run run = frame::prologue(w);
    rt::Context& ctx = w.ctx();
    const rt::Globals& g = ctx.g;
    if (g.iirep_cat == 8) {
        const Base b = baseName(run.repCode, g);
        if (b.yearMessage) {
            // The box says why there is no report; the run ends with it.
            ctx.ui.messageBox(kYearTitle, kYearText, rt::Icon::Information, rt::Buttons::OK, 1);
            // This path returns before frame::tail, so redraw, status text and pointer are set
            // here.
            w.dw_1().setRedraw(true);
            w.setMicroHelp("Ready");
            ctx.ui.setPointer(rt::Pointer::Arrow);
            return;
        }
        if (b.name) {
            if (const auto c = choose(run.repCode, *b.name, g)) {
                frame::retrieve(w, c->name, frame::argValues(c->args, g, run));
                if (c->drillDown) w.host().enableDrillDown(*c->drillDown);
            }
        }
    }
    // Also reached when no name or choice was found, so a run without a retrieval still gets its
    // closing steps.
    frame::tail(w, run);
}

}  // namespace tavo::analytical::relka
