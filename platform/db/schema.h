#pragma once
// Tables declared once as data (name, columns in creation order, types, nullability, defaults,
// key); their DDL is generated per dialect.
#include <optional>
#include <string>
#include <vector>

#include "platform/db/dialect.h"

namespace tavo::db {

class Transaction;

struct ColumnDef {
    std::string name;
    ColumnType type;
    bool notNull = false;
    std::optional<std::string> defaultValue;  // SQL literal text, e.g. "0" or "' '"
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<std::string> key;  // primary key columns, empty for none
    std::string keyName = {};      // constraint name, optional
    std::vector<std::vector<std::string>> indexes = {};  // extra indexes (column lists)
    // SQLite: the rows are kept in the key's own b-tree (WITHOUT ROWID), not in a table beside an
    // index of the key; a server ignores it.
    bool rowsInKey = false;

    const ColumnDef* column(const std::string& name) const;  // case-insensitive
};

// Shorthands for declaring columns.
ColumnDef num(std::string name, int precision, int scale = 0);
ColumnDef chr(std::string name, int length);
ColumnDef vchr(std::string name, int length);
ColumnDef date(std::string name);
ColumnDef notNull(ColumnDef c);
ColumnDef withDefault(ColumnDef c, std::string literal);

std::string createTableSql(const TableDef& t, const Dialect& d);
std::vector<std::string> createIndexSql(const TableDef& t);
// ALTER TABLE t ADD column, for bringing older copies up to date.
std::string addColumnSql(const std::string& table, const ColumnDef& c, const Dialect& d);

// Creates the table and its indexes when missing. Returns 0 on success or when it exists.
int createTableIfMissing(Transaction& tr, const TableDef& t);
bool tableExists(Transaction& tr, const std::string& name);
// A name the database holds as a table, not a view.
bool isBaseTable(Transaction& tr, const std::string& name);
// The columns of an existing table in creation order, lower-cased.
std::vector<std::string> tableColumns(Transaction& tr, const std::string& name);

}  // namespace tavo::db
