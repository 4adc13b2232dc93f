#pragma once
// The analytical result tables that the compilation fills and the reports read, declared once as
// data in their creation order.
#include <string_view>
#include <vector>

#include "platform/db/schema.h"

namespace tavo::catalogue {

const std::vector<db::TableDef>& resultTables();
const db::TableDef* resultTable(std::string_view name);  // case-insensitive, nullptr when unknown

}  // namespace tavo::catalogue
