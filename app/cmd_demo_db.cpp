// tavo demo-db CONN [--schools N] [--seed S] [--force]: writes a demo census database.
#include <chrono>
#include <iostream>
#include <memory>

#include "app/commands.h"
#include "app/interrupt.h"
#include "app/progress.h"
#include "census/demo.h"

namespace tavo::app {

// Declares the options of the command and returns the closure that carries it out once they are
// parsed. The closure turns the option texts into numbers, hooks progress and interrupt handling
// into the generator through callbacks, and creates the database. The result then decides the exit
// code: 0 when the census was created or refused, kExitFailure otherwise.
Run defineDemoDb(CLI::App& cmd) {
    struct Options {
        std::string conn, schools = "3000", seed = "1";
        bool force = false;
    };
    // Shared, because the options are bound to these fields by reference and the returned closure
    // reads them after this function has ended.
    auto o = std::make_shared<Options>();
    cmd.add_option("CONN", o->conn, "The new database: a file path, sqlite:PATH or a PostgreSQL connect string")
        ->required();
    cmd.add_option("--schools", o->schools, "Number of schools (default 3000)")
        ->check(wholeNumber(1, 2000000))
        ->type_name("N");
    cmd.add_option("--seed", o->seed, "Seed of the made-up census (default 1): the same seed, the same rows")
        ->check(wholeNumber(0, 9223372036854775807LL))
        ->type_name("S");
    cmd.add_flag("--force", o->force, "Replace an existing file or the census tables of a PostgreSQL database");
    return [o] {
        census::DemoOptions opt;
        long long n = 0, seed = 0;
        // The bounds here and on the next line repeat those of the option checks above; change
        // them together.
        parseWhole(o->schools, 1, 2000000, n);
        parseWhole(o->seed, 0, 9223372036854775807LL, seed);
        opt.schools = static_cast<int>(n);
        opt.seed = static_cast<std::uint64_t>(seed);
        Progress progress("Writing the demo census", "school years");
        long long planned = 0;
        // Keeps the last total reported, which the closing update below needs; it stays 0 if no
        // progress was ever reported.
        opt.progress = [&](long long done, long long total) {
            planned = total;
            progress.update(done, total);
        };
        // Ctrl-C removes the half-written file (the old census, if any, stays as it was).
        InterruptNotice interrupt;
        interrupt.set("Interrupted: no demo census was written; an existing one is as it was.");
        opt.partialFile = [&interrupt](const std::string& path) {
            // SQLite can keep side files next to the database, so for demo.db names such as
            // demo.db-wal are registered too.
            for (const char* suffix : {"", "-journal", "-wal", "-shm"}) interrupt.removeOnInterrupt(path + suffix);
        };
        census::DemoSummary sum;
        std::string message;
        const auto t0 = std::chrono::steady_clock::now();
        const auto result = census::createDemoDatabase(o->conn, opt, o->force, sum, message);
        if (result == census::DemoResult::Created && planned > 0) progress.update(planned, planned);  // all written
        progress.finish();
        if (result == census::DemoResult::Refused) {  // an existing census: what was asked for is there
            std::cerr << "tavo demo-db: " << message << "\n";
            return 0;
        }
        if (result != census::DemoResult::Created) {
            std::cerr << "tavo demo-db: " << message << "\n";
            return kExitFailure;
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The time is cut, not rounded, to one decimal: 12.37 s gives 123, printed as 12.3.
        std::cout << "Demo census written: " << sum.districts << " districts, " << sum.blocks << " blocks, "
                  << sum.clusters << " clusters, " << sum.villages << " villages, " << sum.schools << " schools\n"
                  << "Academic years " << sum.years.front() << " to " << sum.years.back() << ", " << sum.rows
                  << " rows in " << static_cast<int>(secs * 10) / 10.0 << " s\n";
        return 0;
    };
}

}  // namespace tavo::app
