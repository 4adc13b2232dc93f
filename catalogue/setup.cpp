#include "catalogue/setup.h"

namespace tavo::catalogue {

const std::vector<std::string>& setupFunctions() {
    static const std::vector<std::string> names = {"f_create_report_2k6", "f_insert_anarepinfo_enr",
                                                   "f_insert_anarepinfo_sch", "f_insert_anarepinfo_tch",
                                                   "f_insert_anarepinfo_mst", "f_create_predesigned_tables"};
    return names;
}

void runSetup(rt::Context& ctx) {
    for (const auto& name : setupFunctions()) ctx.call(name);
}

}  // namespace tavo::catalogue
