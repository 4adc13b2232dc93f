// Writes the demo census of 50,000 schools (five years) into a new SQLite file and prints the time,
// then (with the sqlite3 shell on the PATH) the shell's copy of the same rows into an empty file
// of the same tables and indexes, and the ratio of the two. Targets: under 60 s, within 3 times
// the copy.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "census/demo.h"

namespace {

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The shell's copy of every table of db into a new file: its schema first, then one
// INSERT INTO t SELECT * FROM src.t a table in one transaction, which SQLite runs by copying the
// records as they are. Its seconds, or a negative number when it could not be run.
double shellCopy(const std::filesystem::path& dir, const std::string& db) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) return -1;
    const std::string copy = (dir / "copy.db").string(), script = (dir / "copy.sql").string();
    const std::string prepare = "sqlite3 '" + db + "' .schema | sqlite3 '" + copy + "' && { echo \"ATTACH '" + db +
                                "' AS src; BEGIN;\"; for t in $(sqlite3 '" + db +
                                "' \"SELECT name FROM sqlite_master WHERE type = 'table'\"); do echo \"INSERT INTO "
                                "main.$t SELECT * FROM src.$t;\"; done; echo 'COMMIT;'; } > '" +
                                script + "'";
    if (std::system(prepare.c_str()) != 0) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(("sqlite3 '" + copy + "' < '" + script + "'").c_str()) != 0) return -1;
    return since(t0);
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const int schools = argc > 1 ? std::atoi(argv[1]) : 50000;
    const fs::path dir = fs::temp_directory_path() / ("tavo-bench-census-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "demo.db").string();
    tavo::census::DemoOptions opt;
    opt.schools = schools;
    tavo::census::DemoSummary sum;
    std::string message;
    const auto t0 = std::chrono::steady_clock::now();
    const auto result = tavo::census::createDemoDatabase(path, opt, false, sum, message);
    const double secs = since(t0);
    const double copy = result == tavo::census::DemoResult::Created ? shellCopy(dir, path) : -1;
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (result != tavo::census::DemoResult::Created) {
        std::fprintf(stderr, "census_demo: %s\n", message.c_str());
        return 1;
    }
    std::printf("demo census, SQLite: %d schools, %lld rows in %.1f s (%.0f rows/s; target < 60 s)\n", sum.schools,
                sum.rows, secs, sum.rows / secs);
    if (copy > 0)
        std::printf("sqlite3 shell's copy of the same rows: %.1f s; the demo writer %.2f times it (target within 3)\n",
                    copy, secs / copy);
    else
        std::printf("sqlite3 shell's copy not measured (no sqlite3 on the PATH, or it failed)\n");
    return 0;
}
