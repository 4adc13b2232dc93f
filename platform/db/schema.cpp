#include "platform/db/schema.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "platform/db/text.h"
#include "platform/db/transaction.h"

namespace tavo::db {

namespace {
using text::lower;
std::string join(const std::vector<std::string>& v, const char* sep) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += sep;
        out += v[i];
    }
    return out;
}
}  // namespace

const ColumnDef* TableDef::column(const std::string& n) const {
    for (const auto& c : columns)
        if (strcasecmp(c.name.c_str(), n.c_str()) == 0) return &c;
    return nullptr;
}

ColumnDef num(std::string name, int precision, int scale) {
    ColumnDef c;
    c.name = std::move(name);
    c.type = ColumnType{ColType::Number, precision, scale};
    return c;
}
ColumnDef chr(std::string name, int length) {
    ColumnDef c;
    c.name = std::move(name);
    c.type = ColumnType{ColType::Char, length, 0};
    return c;
}
ColumnDef vchr(std::string name, int length) {
    ColumnDef c;
    c.name = std::move(name);
    c.type = ColumnType{ColType::Varchar, length, 0};
    return c;
}
ColumnDef date(std::string name) {
    ColumnDef c;
    c.name = std::move(name);
    c.type = ColumnType{ColType::Date, 0, 0};
    return c;
}
ColumnDef notNull(ColumnDef c) {
    c.notNull = true;
    return c;
}
ColumnDef withDefault(ColumnDef c, std::string literal) {
    c.defaultValue = std::move(literal);
    return c;
}

static std::string columnSql(const ColumnDef& c, const Dialect& d) {
    std::string s = c.name + " " + d.typeName(c.type);
    if (c.defaultValue) s += " DEFAULT " + *c.defaultValue;
    if (c.notNull) s += " NOT NULL";
    return s;
}

std::string createTableSql(const TableDef& t, const Dialect& d) {
    std::string s = "CREATE TABLE " + t.name + " (";
    for (size_t i = 0; i < t.columns.size(); ++i) {
        if (i) s += ", ";
        s += columnSql(t.columns[i], d);
    }
    if (!t.key.empty()) {
        s += ", ";
        // A key named like its table (Oracle keeps constraint names apart from table names) would
        // collide with the table on PostgreSQL, where the key's index takes the name: the server
        // names it then.
        if (!t.keyName.empty() && strcasecmp(t.keyName.c_str(), t.name.c_str()) != 0)
            s += "CONSTRAINT " + t.keyName + " ";
        s += "PRIMARY KEY (" + join(t.key, ", ") + ")";
    }
    s += ")";
    if (t.rowsInKey && !t.key.empty() && d.backend() == BackendKind::SQLite) s += " WITHOUT ROWID";
    return s;
}

std::vector<std::string> createIndexSql(const TableDef& t) {
    std::vector<std::string> out;
    int n = 0;
    for (const auto& cols : t.indexes) {
        std::string name = "ix_" + lower(t.name) + "_" + std::to_string(++n);
        out.push_back("CREATE INDEX " + name + " ON " + t.name + " (" + join(cols, ", ") + ")");
    }
    return out;
}

std::string addColumnSql(const std::string& table, const ColumnDef& c, const Dialect& d) {
    return "ALTER TABLE " + table + " ADD " + columnSql(c, d);
}

namespace {
// Whether the database holds `name` among the relations of the connection's schemas (its search
// path, pg_temp when it exists): any table or view, or (baseOnly) a table that is neither a view
// nor temporary. On PostgreSQL the catalogue itself, found by the name's index: the names are
// unquoted identifiers, which the server keeps in lower case (as tableColumns reads them).
// information_schema's view of the same answer reads every relation of the database and costs
// milliseconds a call, which a compile's many probes add up.
bool relationExists(Transaction& tr, const std::string& name, bool baseOnly) {
    tr.makeNamed(name);  // an object made on first use is looked for as made
    std::optional<std::int64_t> n;
    int rc;
    if (tr.backend() == BackendKind::PostgreSQL)
        rc = tr.selectInto(std::string("SELECT COUNT(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace s ON "
                                       "s.oid = c.relnamespace WHERE c.relname = lower(?) AND "
                                       "s.nspname = ANY(current_schemas(true)) AND ") +
                               (baseOnly ? "c.relkind IN ('r', 'p') AND c.relpersistence <> 't'"
                                         : "c.relkind IN ('r', 'p', 'v', 'f')"),
                           {name}, {&n});
    else
        rc = tr.selectInto(std::string("SELECT COUNT(*) FROM sqlite_master WHERE ") +
                               (baseOnly ? "type = 'table'" : "type IN ('table','view')") +
                               " AND lower(name) = lower(?)",
                           {name}, {&n});
    return rc == 0 && n && *n > 0;
}
}  // namespace

bool tableExists(Transaction& tr, const std::string& name) { return relationExists(tr, name, false); }

bool isBaseTable(Transaction& tr, const std::string& name) { return relationExists(tr, name, true); }

std::vector<std::string> tableColumns(Transaction& tr, const std::string& name) {
    std::vector<std::string> out;
    ResultSet rs;
    tr.makeNamed(name);
    if (tr.backend() == BackendKind::PostgreSQL) {
        // The catalogue itself: information_schema's view of it costs a millisecond a call. The
        // names are unquoted identifiers, which the server keeps in lower case: the name's index
        // finds them (a test of lower(relname) would read every relation of the database).
        // A failed read leaves the list empty: the table is then taken as missing.
        if (tr.query("SELECT a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                     "WHERE c.relname = lower(?) AND pg_catalog.pg_table_is_visible(c.oid) AND "
                     "c.relkind IN ('r', 'p', 'v', 'm', 'f') AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.oid, "
                     "a.attnum",
                     {name}, rs) != 0)
            return out;
        for (auto& r : rs.rows) out.push_back(lower(r[0].toString()));
    } else {
        if (!Dialect::checkIdentifier(name)) return out;
        if (tr.query("PRAGMA table_info(" + name + ")", {}, rs) != 0) return out;
        int idx = rs.columnIndex("name");
        if (idx >= 0)
            for (auto& r : rs.rows) out.push_back(lower(r[idx].toString()));
    }
    return out;
}

int createTableIfMissing(Transaction& tr, const TableDef& t) {
    if (tableExists(tr, t.name)) return 0;
    if (tr.execute(createTableSql(t, tr.dialect())) != 0) return tr.SQLCode;
    for (const auto& s : createIndexSql(t))
        if (tr.execute(s) != 0) return tr.SQLCode;
    return 0;
}

}  // namespace tavo::db
