// tavo demo-db CONN [--schools N] [--seed S] [--force]: writes a demo census database.
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "app/commands.h"
#include "census/demo.h"

namespace tavo::app {

namespace {
bool parseNumber(const std::string& text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) return false;
    out = v;
    return true;
}
}  // namespace

int cmdDemoDb(const ArgList& in) {
    ArgList args = in;
    const std::string schools = takeOption(args, "--schools", "3000");
    const std::string seed = takeOption(args, "--seed", "1");
    const bool force = takeFlag(args, "--force");
    census::DemoOptions opt;
    long long n = 0, s = 0;
    if (args.size() != 1 || !parseNumber(schools, 1, 2000000, n) || !parseNumber(seed, 0, 9223372036854775807LL, s)) {
        std::cerr << "usage: tavo demo-db CONN [--schools N] [--seed S] [--force]\n";
        return 2;
    }
    opt.schools = static_cast<int>(n);
    opt.seed = static_cast<std::uint64_t>(s);
    census::DemoSummary sum;
    std::string message;
    const auto t0 = std::chrono::steady_clock::now();
    const auto result = census::createDemoDatabase(args[0], opt, force, sum, message);
    if (result != census::DemoResult::Created) {
        std::cerr << "tavo demo-db: " << message << "\n";
        return 1;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << "Demo census written: " << sum.districts << " districts, " << sum.blocks << " blocks, "
              << sum.clusters << " clusters, " << sum.villages << " villages, " << sum.schools << " schools\n"
              << "Academic years " << sum.years.front() << " to " << sum.years.back() << ", " << sum.rows
              << " rows in " << static_cast<int>(secs * 10) / 10.0 << " s\n";
    return 0;
}

}  // namespace tavo::app
