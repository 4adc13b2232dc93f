/*
 * Copies the rows of a source SELECT into a destination table, inserting them or updating by key.
 * start() clears the results of the previous copy and calls run(), which checks the definition
 * against the destination, reads the source rows, then writes them one at a time with bound
 * values. Rows that fail are collected in errors_ and the copy goes on, until the error limit is
 * reached or the destination is lost or read-only. The counters and errors stay readable after
 * start() returns.
 */
#include "platform/db/pipeline.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/sqltext.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"

namespace tavo::db {

namespace {

using text::lower;

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The suffix follows each name: a and b with " AND " and " = ?" give "a = ? AND b = ?".
std::string join(const std::vector<std::string>& names, const char* sep, const char* suffix = "") {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += sep;
        out += names[i] + suffix;
    }
    return out;
}

}  // namespace

std::string pipeErrorText(int code) {
    switch (code) {
        case -1: return "Pipe open failed";
        case -2: return "Too many columns";
        case -3: return "Table already exists";
        case -4: return "Table does not exist";
        case -5: return "Missing connection";
        case -6: return "Wrong arguments";
        case -7: return "Column mismatch";
        case -8: return "Fatal SQL error in source";
        case -9: return "Fatal SQL error in destination";
        case -10: return "Maximum number of errors exceeded";
        case -12: return "Bad table syntax";
        case -13: return "Key required but not supplied";
        case -15: return "Pipe already in progress";
        case -16: return "Error in source database";
        case -17: return "Error in destination database";
        case -18: return "Destination database is read-only";
        default: return {};
    }
}

int Pipeline::start(Transaction& source, Transaction& destination, const Values& args) {
    // Tested before the resets below, so a refused call leaves the counters and errors of the
    // running copy alone.
    if (running_) return kPipeInProgress;
    running_ = true;
    read_ = 0;
    written_ = 0;
    errors_.clear();
    lastError_.clear();
    const int rc = run(source, destination, args);
    running_ = false;
    return rc;
}

int Pipeline::run(Transaction& src, Transaction& dst, const Values& args) {
    if (!src.isConnected() || !dst.isConnected()) return kPipeMissingConnection;
    if (def_.sourceSql.empty() || def_.destinationTable.empty() || def_.destinationColumns.empty())
        return kPipeOpenFailed;
    if (args.size() != def_.arguments.size()) return kPipeWrongArguments;

    // Every name that goes into the destination statements must be a plain identifier.
    if (!Dialect::checkIdentifier(def_.destinationTable)) return kPipeBadTableSyntax;
    for (const auto& c : def_.destinationColumns)
        if (!Dialect::checkIdentifier(c)) return kPipeBadTableSyntax;
    for (const auto& k : def_.keyColumns)
        if (!Dialect::checkIdentifier(k)) return kPipeBadTableSyntax;
    for (const auto& d : def_.insertDefaults)
        if (!Dialect::checkIdentifier(d.first)) return kPipeBadTableSyntax;

    // The retrieval arguments bind by name, whatever order the SELECT mentions them in.
    const ParsedSql parsed = rewritePlaceholders(def_.sourceSql, [](int) { return std::string("?"); });
    Values binds;
    for (const auto& name : parsed.names) {
        auto it = std::find_if(def_.arguments.begin(), def_.arguments.end(),
                               [&](const std::string& a) { return sameName(a, name); });
        if (it == def_.arguments.end()) return kPipeWrongArguments;
        // With arguments (year, district) and a SELECT that names district first, the district
        // value is bound first.
        binds.push_back(args[static_cast<size_t>(it - def_.arguments.begin())]);
    }

    // The destination table and its columns.
    if (!tableExists(dst, def_.destinationTable)) {
        // A false answer can also mean that the lookup itself failed; SQLCode -1 tells that from a
        // missing table.
        if (dst.SQLCode == -1) {
            lastError_ = dst.SQLErrText;
            return dst.errorClass() == ErrorClass::Connection ? kPipeDestinationDatabaseError
                                                              : kPipeDestinationSqlError;
        }
        return kPipeTableMissing;
    }
    const std::vector<std::string> existing = tableColumns(dst, def_.destinationTable);
    // The column is lowered before the search, so this relies on tableColumns() giving lower-case
    // names.
    for (const auto& c : def_.destinationColumns)
        if (std::find(existing.begin(), existing.end(), lower(c)) == existing.end()) return kPipeColumnMismatch;
    for (const auto& d : def_.insertDefaults)
        if (std::find(existing.begin(), existing.end(), lower(d.first)) == existing.end()) return kPipeColumnMismatch;
    // Positions of the keys among the destination columns, which are also their positions in a
    // source row. A key that only insertDefaults would fill is therefore refused.
    std::vector<size_t> keyIndex;
    for (const auto& k : def_.keyColumns) {
        auto it = std::find_if(def_.destinationColumns.begin(), def_.destinationColumns.end(),
                               [&](const std::string& c) { return sameName(c, k); });
        if (it == def_.destinationColumns.end()) return kPipeKeyRequired;
        keyIndex.push_back(static_cast<size_t>(it - def_.destinationColumns.begin()));
    }
    if (def_.type == PipeType::Update && keyIndex.empty()) return kPipeKeyRequired;

    // The source rows.
    ResultSet rs;
    // The whole result is read into memory before the first row is written.
    if (src.query(def_.sourceSql, binds, rs) != 0) {
        lastError_ = src.SQLErrText;
        return src.errorClass() == ErrorClass::Connection ? kPipeSourceDatabaseError : kPipeSourceSqlError;
    }
    const size_t ncols = def_.destinationColumns.size();
    if (rs.columns.size() > ncols) return kPipeTooManyColumns;
    if (rs.columns.size() < ncols) return kPipeColumnMismatch;

    // The destination statements.
    const std::string& table = def_.destinationTable;
    // The defaults come after the copied columns; the binding in the loop must keep that order.
    std::vector<std::string> insertCols = def_.destinationColumns;
    for (const auto& d : def_.insertDefaults) insertCols.push_back(d.first);
    const std::string insertSql = "INSERT INTO " + table + " (" + join(insertCols, ", ") + ") VALUES (" +
                                  join(std::vector<std::string>(insertCols.size(), "?"), ", ") + ")";
    // With columns id and name and key id, setIndex is {1}, keyIndex is {0} and the statement is
    // "UPDATE t SET name = ? WHERE id = ?".
    std::vector<std::string> setCols, keyCols;
    std::vector<size_t> setIndex;
    for (size_t i = 0; i < ncols; ++i) {
        if (std::find(keyIndex.begin(), keyIndex.end(), i) != keyIndex.end()) continue;
        setCols.push_back(def_.destinationColumns[i]);
        setIndex.push_back(i);
    }
    for (size_t i : keyIndex) keyCols.push_back(def_.destinationColumns[i]);
    const std::string where = " WHERE " + join(keyCols, " AND ", " = ?");
    // When every column is a key there is nothing to set, so a count tells whether the row is
    // already there.
    const std::string updateSql =
        setCols.empty() ? "SELECT COUNT(*) FROM " + table + where
                        : "UPDATE " + table + " SET " + join(setCols, ", ", " = ?") + where;

    // Rows written since the last commit. With commitEvery 100, a stop after 250 written rows
    // rolls back 50 and leaves written_ at 200.
    long long pending = 0;
    // Stops early: the rows since the last commit go, and are no longer counted as written.
    auto stop = [&](int code) {
        dst.rollback();
        written_ -= pending;
        return code;
    };
    // Returns 0, or the code to leave run() with after a failed commit has been rolled back.
    auto commit = [&]() {
        if (dst.commit() != 0) {
            lastError_ = dst.SQLErrText;
            const int code = dst.errorClass() == ErrorClass::Connection ? kPipeDestinationDatabaseError
                                                                        : kPipeDestinationSqlError;
            return stop(code);
        }
        pending = 0;
        return 0;
    };

    for (const Values& row : rs.rows) {
        ++read_;
        int rc = 0;
        bool done = false;
        if (def_.type == PipeType::Update) {
            Values b;
            for (size_t i : setIndex) b.push_back(row[i]);
            // The key values go last because WHERE follows SET. A null key matches no row, since
            // "= NULL" is not true in SQL, so such a row goes on to the insert.
            for (size_t i : keyIndex) b.push_back(row[i]);
            if (setCols.empty()) {
                std::int64_t n = 0;
                rc = dst.selectInto(updateSql, b, {&n});
                done = rc == 0 && n > 0;
            } else {
                rc = dst.execute(updateSql, b);
                done = rc == 0 && dst.SQLNRows > 0;
            }
        }
        // Insert pipes always come here; Update pipes only when no row had the key. A failed
        // update is not tried again as an insert.
        if (rc == 0 && !done) {
            if (def_.insertDefaults.empty()) {
                rc = dst.execute(insertSql, row);
            } else {
                Values b = row;
                for (const auto& d : def_.insertDefaults) b.push_back(d.second);
                rc = dst.execute(insertSql, b);
            }
        }
        if (rc != 0) {
            // A lost connection or a read-only database would fail for the following rows too, so
            // these stop the copy at once and are not listed as row errors.
            const ErrorClass cls = dst.errorClass();
            if (cls == ErrorClass::Connection) {
                lastError_ = dst.SQLErrText;
                return stop(kPipeDestinationDatabaseError);
            }
            if (cls == ErrorClass::ReadOnly) {
                lastError_ = dst.SQLErrText;
                return stop(kPipeDestinationReadOnly);
            }
            errors_.push_back({row, dst.SQLErrText});
            // With maxErrors 100 the hundredth failed row stops the copy.
            if (def_.maxErrors > 0 && static_cast<long long>(errors_.size()) >= def_.maxErrors) {
                lastError_ = dst.SQLErrText;
                return stop(kPipeTooManyErrors);
            }
            continue;
        }
        // Counts source rows, not table rows: an update that changes three rows with the same key
        // adds one.
        ++written_;
        ++pending;
        if (def_.commitEvery > 0 && pending >= def_.commitEvery)
            if (int c = commit(); c != 0) return c;
    }
    // Commits the rows left after the last full batch, or all of them when commitEvery is 0.
    if (int c = commit(); c != 0) return c;
    return kPipeOk;
}

}  // namespace tavo::db
