/*
 * Joins grouped queries in memory by school code: the head query fixes the schools and their
 * order, and each part then overwrites its own run of defaults.
 */
#include "builders/school_rows.h"

#include <unordered_map>

namespace tavo::builders {

bool schoolRows(db::Transaction& tr, const std::string& head, const std::vector<SchoolPart>& parts,
                const db::Values& binds, std::vector<db::Values>& out) {
    db::ResultSet schools;
    if (tr.query(head, binds, schools) != 0) return false;
    out.clear();
    out.reserve(schools.rows.size());
    // Where the current part's values begin: after a head of 3 columns, parts of 2 and 4 defaults
    // start at 3 and 5.
    size_t at = schools.rows.empty() ? 0 : schools.rows.front().size();
    std::unordered_map<std::string, size_t> index;
    for (auto& row : schools.rows) {
        // If a code comes twice, the first row keeps the index and the later one its defaults.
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
            // Extra columns are dropped, or they would spill into the next part's values.
            for (size_t i = 1; i < row.size() && i <= p.defaults.size(); ++i) r[at + i - 1] = std::move(row[i]);
        }
        at += p.defaults.size();
    }
    return true;
}

}  // namespace tavo::builders
