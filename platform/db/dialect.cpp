/*
 * Builds the SQL text that differs between SQLite and PostgreSQL, and checks or quotes the names
 * and values that go straight into a statement. forBackend() hands out one of two shared objects
 * without state, and their methods return text for the caller to run. The static helpers need no
 * object: those that validate answer nullopt for a value they refuse, while quoteLiteral() accepts
 * whatever it is given.
 */
#include "platform/db/dialect.h"

#include <cctype>
#include <vector>

#include "platform/db/text.h"
#include "platform/db/transaction.h"

namespace tavo::db {

namespace {

// The PostgreSQL limits are the most digits each type holds in full: SMALLINT ends at 32767, so
// 9999 fits and 99999 does not, and precision 5 becomes INTEGER. In the same way 9 digits fit
// INTEGER and 18 fit BIGINT. A precision of zero or less means none was given.
std::string integerType(int precision, bool pg) {
    if (precision <= 0) return pg ? "NUMERIC" : "NUMERIC";
    if (pg) {
        if (precision <= 4) return "SMALLINT";
        if (precision <= 9) return "INTEGER";
        if (precision <= 18) return "BIGINT";
        return "NUMERIC(" + std::to_string(precision) + ")";
    }
    return "INTEGER";
}

class SqliteDialect final : public Dialect {
public:
    BackendKind backend() const override { return BackendKind::SQLite; }
    std::string name() const override { return "SQLite"; }
    std::string typeName(const ColumnType& t) const override {
        switch (t.type) {
            case ColType::Number:
                // SQLite has no exact decimal storage, so a scaled number such as (5,2) becomes
                // floating point here and NUMERIC(5,2) on PostgreSQL.
                if (t.scale > 0) return "REAL";
                return integerType(t.precision, false);
            case ColType::Char:
            case ColType::Varchar:
                return "VARCHAR(" + std::to_string(t.precision) + ")";
            case ColType::Date:
                return "TIMESTAMP";
        }
        // Reached only by a value outside the enumerators, as each case above returns.
        return "TEXT";
    }
    // SQLite has no OR REPLACE for views, so this statement fails while a view of that name
    // exists; run dropViewIfExists() before it.
    std::string createOrReplaceView(std::string_view name, std::string_view select, bool temp) const override {
        return std::string("CREATE ") + (temp ? "TEMP " : "") + "VIEW " + std::string(name) + " AS " +
               std::string(select);
    }
    std::string dropViewIfExists(std::string_view name) const override {
        return "DROP VIEW IF EXISTS " + std::string(name);
    }
    // SQLite has no TRUNCATE; a DELETE without WHERE empties the table.
    std::string truncate(std::string_view table) const override { return "DELETE FROM " + std::string(table); }
    std::string currentTimestamp() const override { return "datetime('now','localtime')"; }
};

class PostgresDialect final : public Dialect {
public:
    BackendKind backend() const override { return BackendKind::PostgreSQL; }
    std::string name() const override { return "PostgreSQL"; }
    std::string typeName(const ColumnType& t) const override {
        switch (t.type) {
            case ColType::Number:
                if (t.scale > 0)
                    return "NUMERIC(" + std::to_string(t.precision) + "," + std::to_string(t.scale) + ")";
                return integerType(t.precision, true);
            case ColType::Char:
            case ColType::Varchar:
                return "VARCHAR(" + std::to_string(t.precision) + ")";
            case ColType::Date:
                return "TIMESTAMP";
        }
        return "TEXT";
    }
    std::string createOrReplaceView(std::string_view name, std::string_view select, bool temp) const override {
        return std::string("CREATE OR REPLACE ") + (temp ? "TEMP " : "") + "VIEW " + std::string(name) + " AS " +
               std::string(select);
    }
    std::string dropViewIfExists(std::string_view name) const override {
        return "DROP VIEW IF EXISTS " + std::string(name);
    }
    std::string truncate(std::string_view table) const override { return "TRUNCATE TABLE " + std::string(table); }
    // PostgreSQL keeps this value fixed at the start of the transaction, so rows stamped within
    // one transaction share the same time.
    std::string currentTimestamp() const override { return "LOCALTIMESTAMP"; }
};

}  // namespace

// A kind other than PostgreSQL gets the SQLite dialect. Both objects are built on the first call
// and live until the program ends, so callers may keep the reference.
const Dialect& Dialect::forBackend(BackendKind kind) {
    static const SqliteDialect sqlite;
    static const PostgresDialect pg;
    return kind == BackendKind::PostgreSQL ? static_cast<const Dialect&>(pg) : sqlite;
}

std::string Dialect::quoteLiteral(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        // O'Neil becomes 'O''Neil'.
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::optional<std::string> Dialect::quoteYear(std::string_view y) {
    if (y.size() != 7 || y[4] != '-') return std::nullopt;
    for (size_t i = 0; i < 7; ++i)
        if (i != 4 && !std::isdigit(static_cast<unsigned char>(y[i]))) return std::nullopt;
    return quoteLiteral(y);
}

std::optional<std::string> Dialect::quoteCode(std::string_view code) {
    // An empty code has no character to refuse and comes back as ''.
    for (char c : code)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return quoteLiteral(code);
}

bool Dialect::isOracleOnly(std::string_view sql) {
    // The first words, upper-cased.
    std::vector<std::string> w;
    size_t i = 0;
    // Six words are enough: the tests below look no further than the fifth, as in CREATE OR
    // REPLACE PUBLIC SYNONYM.
    while (w.size() < 6) {
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        if (i >= sql.size()) break;
        std::string word;
        while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) word += text::upper(sql[i++]);
        // A character that is neither a blank nor a letter ends the list: "CREATE TABLE t1" gives
        // CREATE, TABLE, T.
        if (word.empty()) break;
        w.push_back(std::move(word));
    }
    // False past the end of the list, so short statements need no length check.
    auto at = [&](size_t k, const char* s) { return k < w.size() && w[k] == s; };
    // k is where PUBLIC would stand: 1 after CREATE or DROP, 3 after CREATE OR REPLACE.
    size_t k = 1;
    if (at(0, "CREATE") && at(1, "OR") && at(2, "REPLACE")) k = 3;
    if ((at(0, "CREATE") || at(0, "DROP")) && at(k, "PUBLIC") && at(k + 1, "SYNONYM")) return true;
    if (at(0, "CREATE") || at(0, "ALTER") || at(0, "DROP")) {
        const size_t r = at(1, "PUBLIC") ? 2 : 1;
        if (at(r, "ROLLBACK") && at(r + 1, "SEGMENT")) return true;
    }
    return at(0, "SET") && at(1, "TRANSACTION") && at(2, "USE") && at(3, "ROLLBACK") && at(4, "SEGMENT");
}

// The name comes back with its case unchanged. A dot is refused, so schema.table does not pass,
// and reserved words are not looked for.
std::optional<std::string> Dialect::checkIdentifier(std::string_view id) {
    if (id.empty() || !std::isalpha(static_cast<unsigned char>(id[0]))) return std::nullopt;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return std::nullopt;
    return std::string(id);
}

}  // namespace tavo::db
