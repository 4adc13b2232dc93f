#include "analytical/compare_dispatch.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"
#include "views/views.h"

namespace tavo::analytical {

// Registers this folder's functions by name (its window, w_anareport, registers in
// registerWindows, w_anareport.cpp). wf_view_ger and wf_view_ger2012 are the report window's
// functions for the gross enrolment ratio views of the older and the 2012 population tables: they
// read only the selection state, so the view builders do their work.
void registerAll(rt::Registry& reg) {
    using Builder = int (*)(rt::Context&, const std::string&, const views::GerChoice&);
    for (const auto& [name, build] : {std::pair<const char*, Builder>{"wf_view_ger", &views::wf_view_ger},
                                      std::pair<const char*, Builder>{"wf_view_ger2012", &views::wf_view_ger2012}}) {
        rt::declareSignature(name, {{rt::ArgKind::Year}});
        reg.addFunction(
            name,
            [build](rt::Context& c, const rt::Args& a) {
                const std::string year = a.empty() ? c.g.isyear.value_or("") : a[0].toString();
                return rt::Value(build(c, year, {c.g.iilevel, c.g.gicaste, c.g.gi_entrylevel}));
            },
            "viewdesk");
    }
    // The host's f_schbycatmgt, which the certificate reports of the comparison dispatcher read.
    compare::registerAll(reg);
}

}  // namespace tavo::analytical
