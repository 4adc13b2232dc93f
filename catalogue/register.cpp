#include "catalogue/report_catalogue.h"
#include "catalogue/result_tables.h"
#include "platform/runtime/context.h"
#include "platform/runtime/registry.h"

namespace tavo::catalogue {

// Registers this folder's global functions by name.
void registerAll(rt::Registry& r) {
    const std::string lib = "viewdesk";
    r.addFunction(
        "f_create_report_2k6",
        [](rt::Context& ctx, const rt::Args&) {
            createResultTables(ctx.tran_orcl);
            return rt::Value{};
        },
        lib);
    using Refill = void (*)(db::Transaction&);
    const std::pair<const char*, Refill> refills[] = {
        {"f_insert_anarepinfo_enr", refillEnrolment},
        {"f_insert_anarepinfo_sch", refillSchool},
        {"f_insert_anarepinfo_tch", refillTeacher},
        {"f_insert_anarepinfo_mst", refillMaster},
    };
    for (const auto& [name, fn] : refills)
        r.addFunction(
            name,
            [fn = fn](rt::Context& ctx, const rt::Args&) {
                fn(ctx.tran_orcl);
                return rt::Value{};
            },
            lib);
}

}  // namespace tavo::catalogue
