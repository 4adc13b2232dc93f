// The host's builders that the compilation calls by name: the thirteen pre-designed school report
// builders and the three village builders, with the academic year. The pre-designed reports'
// library holds the real ones (predesigned/builders.cpp, registered first); a registry without it
// gets stand-ins that do nothing. The district report-card builders are the report cards' own
// (reportcards/district.cpp).
#include "host/builders.h"

#include "platform/runtime/context.h"
#include "platform/runtime/signature.h"

namespace tavo::host {

const std::vector<std::string>& schoolReportBuilders() {
    static const std::vector<std::string> v = {
        "f_update",         "f_ts_sch_enr",        "f_ts_state_aggr",   "f_ts_bed",         "f_ts_sch_cat",
        "f_ts_sch_wrk",     "f_ts_sch_mgt_rururb", "f_sy_sch_tch",      "f_sy_sch_clrooms", "f_ts_tchprof_byage",
        "f_ts_enrbymgt",    "f_sy_selindicator",   "f_ts_sch_enr_last"};
    return v;
}

const std::vector<std::string>& villageBuilders() {
    static const std::vector<std::string> v = {"f_vil_summary", "f_vil_summary1", "f_vil_summary2"};
    return v;
}

void registerBuilders(rt::Registry& reg) {
    // A library that holds a real builder of the same name keeps it.
    auto nothing = [](rt::Context&, const rt::Args&) { return rt::Value(); };
    for (const auto* list : {&schoolReportBuilders(), &villageBuilders()})
        for (const auto& name : *list)
            if (!reg.hasFunction(name)) {
                reg.addFunction(name, nothing, "host");
                rt::declareSignature(name, rt::Signature{{rt::ArgKind::Year}});
            }
}

}  // namespace tavo::host
