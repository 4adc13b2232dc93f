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
// Adds one group to an existing table as described above; failures are passed over.
void addColumnGroup(db::Transaction& tr, const ColumnGroup& g);

// Creates the missing result tables and completes older copies. Existing tables keep their rows;
// every failure is passed over silently. Returns the number of tables created.
int createResultTables(db::Transaction& tr);

}  // namespace tavo::catalogue

namespace tavo::rt {
struct Context;
}

namespace tavo::catalogue {

// The earlier table-creation sets, kept for the windows that hold them.
// Five result tables in their earlier column sets; every failed statement is shown under
// "Create Analytical Report Tables" and passed over.
void createEarlierResultTables(rt::Context& ctx);
// The catalogue and six result tables as the current set creates them (without the class-room
// columns and the per-school total tables); the older catalogue rows go into a catalogue table
// only when it has just been created. Nothing is shown.
void createCatalogueWithOlderRows(rt::Context& ctx);

}  // namespace tavo::catalogue
