#pragma once
// The census and master tables of the data-entry application, declared once as data. This system
// reads them; the demo generator and the tests create them.
#include <string_view>
#include <vector>

#include "platform/db/schema.h"

namespace tavo::census {

const std::vector<db::TableDef>& tables();
const db::TableDef* table(std::string_view name);  // case-insensitive, nullptr when unknown
// Creates every census table (and its indexes) that is missing.
int createCensusTables(db::Transaction& tr);

}  // namespace tavo::census
