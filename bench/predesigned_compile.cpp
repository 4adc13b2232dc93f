// The compilation's pre-designed runs on the demo census: `tavo compile --family school` and
// `--family village` for 2012-13, each a process as a user runs it, then every pre-designed
// builder on its own, on SQLite and, when TAVO_TEST_PG is set, on PostgreSQL; the PostgreSQL
// figures beside SQLite's. A census written by the benchmark is compiled at once, with the
// planner statistics the writing left (the case of a census loaded just before a compilation);
// a kept one (TAVO_BENCH_SQLITE, TAVO_BENCH_PG_SCHEMA) as it is.
//
//   build/bench/bench_predesigned_compile [schools, 50000]
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "bench/census_session.h"
#include "bench/support.h"
#include "catalogue/setup.h"
#include "predesigned/builders.h"
#include "tests/support/run_tavo.h"

using namespace tavo;

namespace {

const char* const kYear = "2012-13";

struct Figures {
    double school = -1, village = -1;
    std::vector<std::pair<std::string, double>> builders;  // in the run's order
};

Figures run(const std::string& conn, bool reuse, int schools) {
    Figures f;
    measure::CensusSession session;
    if (!session.open(conn, reuse, schools)) return f;
    db::Transaction& tran = session.tran;
    rt::Context& ctx = session.ctx;
    catalogue::runSetup(ctx);
    tran.commitOrRollback();  // the compilations below are other processes: nothing stays locked
    auto compile = [&](const char* family) {
        return measure::seconds([&] {
            const test::TavoResult r =
                test::runTavo({"compile", "--db", conn, "--year", kYear, "--family", family, "--yes"});
            if (r.code != 0) std::fprintf(stderr, "tavo compile --family %s: exit %d\n%s\n", family, r.code, r.output.c_str());
        });
    };
    f.school = compile("school");
    f.village = compile("village");
    for (const predesigned::BuilderDef& b : predesigned::builders())
        f.builders.emplace_back(b.name, measure::seconds([&] {
            if (predesigned::runBuilder(ctx, b, kYear) != 0) std::fprintf(stderr, "%s failed\n", b.name);
        }));
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int schools = argc > 1 ? std::atoi(argv[1]) : 50000;
    Figures lite, pg;
    measure::withSqliteCensus([&](const std::string& path, bool reuse) { lite = run(path, reuse, schools); });
    measure::withPgSchema([&](const std::string& conn, bool reuse) { pg = run(conn, reuse, schools); });
    auto line = [](const std::string& what, double a, double b) {
        std::printf("%-28s %10.2f", what.c_str(), a);
        if (b >= 0) std::printf(" %12.2f %8.2f", b, b / a);
        std::printf("\n");
    };
    std::printf("%d schools, %s; seconds\n%-28s %10s %12s %8s\n", schools, kYear, "", "SQLite", "PostgreSQL",
                "PG/SQLite");
    line("tavo compile --family school", lite.school, pg.school);
    line("tavo compile --family village", lite.village, pg.village);
    for (size_t i = 0; i < lite.builders.size(); ++i)
        line(lite.builders[i].first, lite.builders[i].second, i < pg.builders.size() ? pg.builders[i].second : -1);
    return 0;
}
