#pragma once
// The analytical result tables that the compilation fills and the reports read, declared once as
// data in their creation order.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/schema.h"

namespace tavo::db {
class Transaction;
}

namespace tavo::catalogue {

// Every result table in its current shape (a fresh table is created with all these columns).
const std::vector<db::TableDef>& resultTables();
const db::TableDef* resultTable(std::string_view name);  // case-insensitive, nullptr when unknown

// Columns that later releases added to a table, one group per ALTER TABLE ... ADD statement. A
// group is added whole to a copy that has none of its columns and not at all to a copy that has
// any of them, so an older copy is completed and a current one is left alone.
struct ColumnGroup {
    std::string table;
    std::vector<db::ColumnDef> columns;
};
const std::vector<ColumnGroup>& laterColumns();

// Creates the missing result tables and completes older copies. Existing tables keep their rows;
// every failure is passed over silently. Returns the number of tables created.
int createResultTables(db::Transaction& tr);

}  // namespace tavo::catalogue
