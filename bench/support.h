#pragma once
// What the builder benchmarks share: a wall-clock measure, and the census kept in a file or a
// PostgreSQL schema between runs.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/db/transaction.h"

namespace tavo::measure {

// The process's peak resident memory so far (VmHWM), in MB; -1 where it cannot be read.
inline double peakMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

inline double seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Calls run with the SQLite census file and whether it holds a census already: the file
// TAVO_BENCH_SQLITE names (kept), or one in a fresh folder removed afterwards.
inline void withSqliteCensus(const std::function<void(const std::string& path, bool reuse)>& run) {
    if (const char* keep = std::getenv("TAVO_BENCH_SQLITE"); keep && *keep) {
        run(keep, std::filesystem::exists(keep));
        return;
    }
    const std::string dir = std::filesystem::temp_directory_path() / ("tavo_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    run(dir + "/census.db", false);
    std::filesystem::remove_all(dir);
}

// Calls run with a connect string of a PostgreSQL schema on the server of TAVO_TEST_PG and whether
// the schema holds a census already: the schema TAVO_BENCH_PG_SCHEMA names (kept), or a scratch
// schema dropped afterwards. Nothing when TAVO_TEST_PG is not set or the server cannot be reached.
inline void withPgSchema(const std::function<void(const std::string& conn, bool reuse)>& run) {
    const char* pg = std::getenv("TAVO_TEST_PG");
    if (!pg || !*pg) return;
    const char* kept = std::getenv("TAVO_BENCH_PG_SCHEMA");
    const bool keep = kept && *kept;
    const std::string schema = keep ? kept : "tavo_bench_" + std::to_string(getpid());
    db::Transaction admin;
    if (admin.connect(db::ConnectParams{pg, {}, {}}) != 0) return;
    std::optional<std::int64_t> present;
    admin.selectInto("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = ? AND "
                     "LOWER(table_name) = 'karvo_keyvar'",
                     {schema}, {&present});
    const bool reuse = keep && present.value_or(0) > 0;
    if (!reuse) admin.executeImmediate("CREATE SCHEMA IF NOT EXISTS " + schema);
    admin.commit();
    run(std::string(pg) + " options='-csearch_path=" + schema + "'", reuse);
    if (!keep) admin.executeImmediate("DROP SCHEMA " + schema + " CASCADE");
    admin.commit();
}

}  // namespace tavo::measure
