#include "builders/school_rows.h"

#include <algorithm>
#include <unordered_map>

#include "platform/db/dialect.h"

namespace tavo::builders {

bool schoolRows(db::Transaction& tr, const std::string& head, const std::vector<SchoolPart>& parts,
                const db::Values& binds, std::vector<db::Values>& out) {
    db::ResultSet schools;
    if (tr.query(head, binds, schools) != 0) return false;
    out.clear();
    out.reserve(schools.rows.size());
    size_t at = schools.rows.empty() ? 0 : schools.rows.front().size();
    std::unordered_map<std::string, size_t> index;
    for (auto& row : schools.rows) {
        index.emplace(row[0].toString(), out.size());
        for (const auto& p : parts) row.insert(row.end(), p.defaults.begin(), p.defaults.end());
        out.push_back(std::move(row));
    }
    for (const auto& p : parts) {
        db::ResultSet rs;
        if (tr.query(p.sql, binds, rs) != 0) return false;
        for (auto& row : rs.rows) {
            auto it = index.find(row[0].toString());
            if (it == index.end()) continue;  // a school the head query leaves out
            auto& r = out[it->second];
            for (size_t i = 1; i < row.size() && i <= p.defaults.size(); ++i) r[at + i - 1] = std::move(row[i]);
        }
        at += p.defaults.size();
    }
    return true;
}

bool insertRows(db::Transaction& tr, const std::string& table, const std::vector<std::string>& columns,
                const std::vector<db::Values>& rows) {
    constexpr size_t kBatch = 200;
    std::string head = "INSERT INTO " + table + " (";
    std::string tuple = "(";
    for (size_t c = 0; c < columns.size(); ++c) {
        head += (c ? ", " : "") + columns[c];
        tuple += c ? ", ?" : "?";
    }
    head += ") VALUES ";
    tuple += ")";
    // The server prepares a statement once for each pattern of parameter types, and a null has no
    // type: typed numbers beside nulls would make almost every batch a statement of its own,
    // planned again. Numbers sent as untyped text take the column's type, as texts do, so
    // batches of one size share one statement whatever is null.
    const bool untyped = tr.dialect().backend() == db::BackendKind::PostgreSQL;
    for (size_t at = 0; at < rows.size(); at += kBatch) {
        const size_t n = std::min(kBatch, rows.size() - at);
        std::string sql = head;
        db::Values binds;
        binds.reserve(n * columns.size());
        for (size_t i = 0; i < n; ++i) {
            sql += (i ? ", " : "") + tuple;
            const auto& r = rows[at + i];
            for (size_t c = 0; c < columns.size(); ++c)
                binds.push_back(untyped && r[c].isInt() ? db::Value(r[c].toString()) : r[c]);
        }
        if (tr.execute(sql, binds) != 0) return false;
    }
    return true;
}

}  // namespace tavo::builders
