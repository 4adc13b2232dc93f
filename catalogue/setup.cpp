#include "catalogue/setup.h"

#include "platform/db/statistics.h"

namespace tavo::catalogue {

const std::vector<std::string>& setupFunctions() {
    static const std::vector<std::string> names = {"f_create_report_2k6", "f_insert_anarepinfo_enr",
                                                   "f_insert_anarepinfo_sch", "f_insert_anarepinfo_tch",
                                                   "f_insert_anarepinfo_mst", "f_create_predesigned_tables"};
    return names;
}

void runSetup(rt::Context& ctx) {
    for (const auto& name : setupFunctions()) ctx.call(name);
    // The reports keep the school base tables to a district or block by the school code's first
    // characters and to the schools in operation.
    for (const char* t : {"KARVO_KeyVar", "KARVO_Master"})
        db::addExpressionStatistics(ctx.tran_orcl, t, rt::lowerName(t) + "_place",
                                    {"SUBSTR(SchCd, 1, 4)", "SUBSTR(SchCd, 1, 6)", "COALESCE(SchStatus, 1)"});
}

}  // namespace tavo::catalogue
