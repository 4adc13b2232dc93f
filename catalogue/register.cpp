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
}

}  // namespace tavo::catalogue
