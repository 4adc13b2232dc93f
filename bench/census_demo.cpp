// Writes the demo census of 50,000 schools (five years) into a new SQLite file and prints the time.
// Target: under 60 s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "census/demo.h"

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
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (result != tavo::census::DemoResult::Created) {
        std::fprintf(stderr, "census_demo: %s\n", message.c_str());
        return 1;
    }
    std::printf("demo census, SQLite: %d schools, %lld rows in %.1f s (%.0f rows/s; target < 60 s)\n", sum.schools,
                sum.rows, secs, sum.rows / secs);
    return 0;
}
