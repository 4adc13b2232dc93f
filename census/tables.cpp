#include "census/tables.h"

#include <strings.h>

namespace tavo::census {

const std::vector<db::TableDef>& tables() {
    static const std::vector<db::TableDef> all;
    return all;
}

const db::TableDef* table(std::string_view name) {
    for (const auto& t : tables())
        if (t.name.size() == name.size() && strncasecmp(t.name.c_str(), name.data(), name.size()) == 0) return &t;
    return nullptr;
}

int createCensusTables(db::Transaction& tr) {
    for (const auto& t : tables())
        if (int rc = db::createTableIfMissing(tr, t); rc != 0) return rc;
    return 0;
}

}  // namespace tavo::census
