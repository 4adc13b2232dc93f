// 100,000 single-row inserts through Transaction (one cached prepared statement) in one
// transaction, each statement atomic on its own and then all under one statement group, on SQLite
// and, when TAVO_TEST_PG names a server, on PostgreSQL. Prints the time and the rate of each; exits
// non-zero when an insert fails.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/db/transaction.h"

using tavo::db::StatementGroup;
using tavo::db::Transaction;

namespace {

constexpr int kRows = 100000;

// Returns 0, or 1 after a message on stderr. Table setup and its commit come before the clock
// starts, so the rate covers only the inserts and the final commit.
int run(const char* label, const std::string& connect, const std::string& table, bool grouped) {
    Transaction t;
    if (t.connect({connect, {}, {}}) != 0) {
        std::fprintf(stderr, "%s: %s\n", label, t.SQLErrText.c_str());
        return 1;
    }
    t.executeImmediate("DROP TABLE IF EXISTS " + table);
    if (t.executeImmediate("CREATE TABLE " + table +
                           " (SchCd VARCHAR(11) NOT NULL, Ac_Year VARCHAR(7) NOT NULL, Cls INTEGER, Boys INTEGER, "
                           "Girls INTEGER, PRIMARY KEY (SchCd, Ac_Year, Cls))") != 0 ||
        t.commit() != 0) {
        std::fprintf(stderr, "%s: %s\n", label, t.SQLErrText.c_str());
        return 1;
    }
    const std::string sql = "INSERT INTO " + table + " (SchCd, Ac_Year, Cls, Boys, Girls) VALUES (?, ?, ?, ?, ?)";
    // "2901" plus seven digits is 11 characters, the width of SchCd; with the terminator, 12 of
    // the 16 bytes are used.
    char code[16];
    const auto t0 = std::chrono::steady_clock::now();
    // Optional, so that one loop serves both modes and the group outlives the if. Declared after
    // t, it is also destroyed before t on the early returns.
    std::optional<StatementGroup> group;
    if (grouped) group.emplace(t);
    for (int i = 0; i < kRows; ++i) {
        // Twelve rows share a school code and differ in Cls, which keeps the primary key unique: i
        // = 25 gives 29010000002 with class 2.
        std::snprintf(code, sizeof code, "2901%07d", i / 12);
        if (t.execute(sql, {code, "2012-13", i % 12 + 1, i % 37, i % 41}) != 0) {
            std::fprintf(stderr, "%s: row %d: %s\n", label, i, t.SQLErrText.c_str());
            return 1;
        }
    }
    // Ends the group before the commit, still inside the timed span; without a group this does
    // nothing.
    group.reset();
    if (t.commit() != 0) {
        std::fprintf(stderr, "%s: commit: %s\n", label, t.SQLErrText.c_str());
        return 1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%-10s %d single-row inserts in one transaction%s: %.3f s (%.0f rows/s), %zu cached statement(s)\n",
                label, kRows, grouped ? ", one statement group" : ", each atomic", s, kRows / s,
                t.cachedStatements());
    t.executeImmediate("DROP TABLE " + table);
    t.commit();
    return 0;
}

}  // namespace

int main() {
    const auto dir = std::filesystem::temp_directory_path() / ("tavo-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    int rc = 0;
    // Both runs use the same file one after the other, and each drops the table left under its
    // name first. OR-ing the results lets the second run go ahead after a failure and keeps the
    // exit code non-zero.
    for (bool grouped : {false, true}) rc |= run("SQLite", "sqlite:" + (dir / "bench.db").string(), "bench_inserts", grouped);
    std::filesystem::remove_all(dir);
    // An empty value counts as not set.
    if (const char* pg = std::getenv("TAVO_TEST_PG"); pg && *pg)
        for (bool grouped : {false, true})
            rc |= run("PostgreSQL", pg, "bench_inserts_" + std::to_string(getpid()), grouped);
    else
        std::printf("PostgreSQL: not measured (TAVO_TEST_PG is not set)\n");
    return rc;
}
