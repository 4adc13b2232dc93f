/*
 * Makes this folder's table creation, catalogue refills and data preparation callable by name
 * through the runtime registry. One local helper wraps each C++ function to return an empty value
 * and declares its argument kinds under the same name. Arguments arrive as a positional list, and
 * two small readers turn a missing or null one into a fallback before the call.
 */
#include "catalogue/cycle.h"
#include "catalogue/preparation.h"
#include "catalogue/report_catalogue.h"
#include "catalogue/result_tables.h"
#include "platform/layout/saveas.h"
#include "platform/runtime/context.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"

namespace tavo::catalogue {

namespace {

std::optional<std::string> text(const rt::Args& a, size_t i) {
    return i < a.size() && !a[i].isNull() ? std::optional(a[i].toString()) : std::nullopt;
}
// The fallback -1 lies outside the levels 0 to 2, so a call without a level makes the population
// functions show their message and write no rows.
std::int64_t number(const rt::Args& a, size_t i) { return i < a.size() && !a[i].isNull() ? a[i].toInt() : -1; }

}  // namespace

// Registers this folder's global functions by name (its windows: registerWindows, w_cycle.cpp).
void registerAll(rt::Registry& r) {
    const std::string lib = "viewdesk";
    // Report files read from disk write back only into the result tables.
    std::vector<std::string> own;
    for (const auto& t : resultTables()) own.push_back(t.name);
    layout::setReportFileTables(own);
    using K = rt::ArgKind;
    auto add = [&](const char* name, std::function<void(rt::Context&, const rt::Args&)> fn,
                   std::vector<K> args = {}) {
        r.addFunction(
            name,
            [fn = std::move(fn)](rt::Context& ctx, const rt::Args& a) {
                // A result of the wrapped function is dropped here: the caller gets the same empty
                // value whether rteCompliance returned true or false.
                fn(ctx, a);
                return rt::Value{};
            },
            lib);
        rt::declareSignature(name, rt::Signature{std::move(args)});
    };
    add("f_create_report_2k6", [](rt::Context& c, const rt::Args&) { createResultTables(c.tran_orcl); });
    add("f_insert_anarepinfo_enr", [](rt::Context& c, const rt::Args&) { refillEnrolment(c.tran_orcl); });
    add("f_insert_anarepinfo_sch", [](rt::Context& c, const rt::Args&) { refillSchool(c.tran_orcl); });
    add("f_insert_anarepinfo_tch", [](rt::Context& c, const rt::Args&) { refillTeacher(c.tran_orcl); });
    add("f_insert_anarepinfo_mst", [](rt::Context& c, const rt::Args&) { refillMaster(c.tran_orcl); });
    add("f_insert_population_all",
        [](rt::Context& c, const rt::Args& a) { insertPopulationAll(c, text(a, 0).value_or(""), number(a, 1)); },
        {K::Year, K::Number});
    add("f_insert_pop4comprate",
        [](rt::Context& c, const rt::Args& a) { insertPop4CompRate(c, text(a, 0).value_or(""), number(a, 1)); },
        {K::Year, K::Number});
    // The district stays optional: null binds as null, which the cursor's COALESCE turns into the
    // pattern '%', so every district of the year is cleaned.
    add("f_process_enrmedinstr",
        [](rt::Context& c, const rt::Args& a) { processEnrMedInstr(c.tran_orcl, text(a, 0).value_or(""), text(a, 1)); },
        {K::Year, K::Text});
    // A null year is passed on as null, and rteCompliance then drops the old work table and builds
    // none; a null code becomes "", which selects all schools of the year.
    add("f_rte_compliance",
        [](rt::Context& c, const rt::Args& a) { rteCompliance(c.tran_orcl, text(a, 0), text(a, 1).value_or("")); },
        {K::Year, K::Text});
    // A new year's education-cycle rows, with the limits the state's districts hold.
    add("f_insert_cycle_rows", [](rt::Context& c, const rt::Args& a) { insertCycleRows(c.tran_orcl, text(a, 0).value_or("")); },
        {K::Year});
    add("f_sch_byenr_vuq", [](rt::Context& c, const rt::Args& a) { schoolsByEnrolment(c, text(a, 0).value_or("")); },
        {K::Year});
}

}  // namespace tavo::catalogue
