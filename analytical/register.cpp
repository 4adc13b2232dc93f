#include "analytical/compare_dispatch.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"
#include "views/views.h"

namespace tavo::analytical {

// Registers this folder's functions by name (its window, w_anareport, registers in
// registerWindows, w_anareport.cpp). wf_view_ger is the report window's function for the gross
// enrolment ratio views: it reads only the selection state, so the view builder does its work.
// wf_view_ger2012 builds the same views with the population of the 2012 census form.
void registerAll(rt::Registry& reg) {
    for (const bool form2012 : {false, true}) {
        rt::declareSignature(form2012 ? "wf_view_ger2012" : "wf_view_ger", {{rt::ArgKind::Year}});
        reg.addFunction(
            form2012 ? "wf_view_ger2012" : "wf_view_ger",
            [form2012](rt::Context& c, const rt::Args& a) {
                const std::string year = a.empty() ? c.g.isyear.value_or("") : a[0].toString();
                return rt::Value(views::wf_view_ger(c, year, {c.g.iilevel, c.g.gicaste, c.g.gi_entrylevel}, form2012));
            },
            "viewdesk");
    }
    // The host's f_schbycatmgt, which the certificate reports of the comparison dispatcher read.
    compare::registerAll(reg);
}

}  // namespace tavo::analytical
