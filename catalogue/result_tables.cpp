#include "catalogue/result_tables.h"

#include <strings.h>

namespace tavo::catalogue {

const std::vector<db::TableDef>& resultTables() {
    static const std::vector<db::TableDef> all;
    return all;
}

const db::TableDef* resultTable(std::string_view name) {
    for (const auto& t : resultTables())
        if (t.name.size() == name.size() && strncasecmp(t.name.c_str(), name.data(), name.size()) == 0) return &t;
    return nullptr;
}

}  // namespace tavo::catalogue
