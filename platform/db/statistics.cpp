#include "platform/db/statistics.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <strings.h>

#include "platform/db/transaction.h"

namespace tavo::db {

void refreshStatistics(Transaction& tr, const std::vector<std::string>& tables) {
    if (tr.backend() != BackendKind::PostgreSQL) return;
    std::vector<std::string> stale;
    for (const std::string& t : tables) {
        std::optional<std::int64_t> old;
        if (tr.selectInto("SELECT CASE WHEN COALESCE(last_analyze, last_autoanalyze) IS NULL OR "
                          "n_mod_since_analyze * 20 > n_live_tup THEN 1 ELSE 0 END FROM pg_stat_user_tables "
                          "WHERE relid = to_regclass(?)",
                          {t}, {&old}) == 0 &&
            old.value_or(0) != 0)
            stale.push_back(t);
    }
    if (stale.empty()) return;
    // The server counts a table as analysed when ANALYZE ends, whether or not its transaction
    // commits: an analysis undone with the caller's work would leave the table without
    // statistics, and neither this check nor the server's background analysis would take them
    // again. Each table is analysed on a connection of its own and committed at once. A lock the
    // caller holds on a table is waited for a moment only, then the table is passed over.
    Transaction own;
    if (own.connect(tr.connectParams()) != 0) return;
    if (own.executeImmediate("SET lock_timeout = '2s'") != 0 || own.commit() != 0) return;
    for (const std::string& t : stale)
        if (own.executeImmediate("ANALYZE " + t) != 0 || own.commit() != 0) (void)own.rollback();
    (void)own.disconnect();
}

bool addExpressionStatistics(Transaction& tr, const std::string& table, const std::string& name,
                             const std::vector<std::string>& expressions, bool analyse) {
    if (tr.backend() != BackendKind::PostgreSQL) return false;
    std::optional<std::int64_t> known;
    if (tr.selectInto("SELECT COUNT(*) FROM pg_class WHERE oid = to_regclass(?)", {table}, {&known}) != 0 ||
        known.value_or(0) == 0)
        return false;
    bool added = false;
    for (size_t i = 0; i < expressions.size(); ++i) {
        const std::string object = name + "_" + std::to_string(i + 1);
        std::optional<std::int64_t> present;
        if (tr.selectInto("SELECT COUNT(*) FROM pg_statistic_ext WHERE stxname = lower(?) AND stxnamespace = "
                          "(SELECT relnamespace FROM pg_class WHERE oid = to_regclass(?))",
                          {object, table}, {&present}) != 0 ||
            present.value_or(1) > 0)
            continue;
        added = tr.executeImmediate("CREATE STATISTICS " + object + " ON (" + expressions[i] + ") FROM " + table) == 0 ||
                added;
    }
    if (added && analyse) (void)tr.executeImmediate("ANALYZE " + table);
    return added;
}

std::vector<std::string> tablesRead(const std::string& sql) {
    std::vector<std::string> out;
    auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t i = 0; i < sql.size(); ++i) {
        if (i > 0 && isName(sql[i - 1])) continue;
        size_t len = 0;
        if (strncasecmp(sql.c_str() + i, "FROM ", 5) == 0) len = 5;
        else if (strncasecmp(sql.c_str() + i, "JOIN ", 5) == 0) len = 5;
        if (!len) continue;
        size_t b = i + len;
        while (b < sql.size() && sql[b] == ' ') ++b;
        size_t e = b;
        while (e < sql.size() && isName(sql[e])) ++e;
        if (e == b) continue;  // a derived table: its own FROM follows
        std::string name = sql.substr(b, e - b);
        const bool seen = std::any_of(out.begin(), out.end(),
                                      [&](const std::string& s) { return strcasecmp(s.c_str(), name.c_str()) == 0; });
        if (!seen) out.push_back(std::move(name));
    }
    return out;
}

}  // namespace tavo::db
