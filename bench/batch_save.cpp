// The batch save of one district's single-year reports over every combination of their options
// (every "Save all" box that applies, every phase group) on the 50,000-school demo census, in one
// process with the layouts loaded once, beside the same reports retrieved and saved one by one with
// `tavo report` (a process each, a sample of them evenly spread). Reports a second for both, on
// SQLite and, when TAVO_TEST_PG is set, on PostgreSQL. A census kept between runs
// (TAVO_BENCH_SQLITE, TAVO_BENCH_PG_SCHEMA) is used as it is: compile it with
// `tavo compile --family school` first.
//
//   build/bench/bench_batch_save [SAMPLE]     SAMPLE: reports saved one by one (default 40)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/census_session.h"
#include "bench/support.h"
#include "catalogue/setup.h"
#include "predesigned/batch.h"
#include "predesigned/batch_tables.h"
#include "predesigned/catalogue.h"
#include "predesigned/launch.h"
#include "predesigned/viewer.h"
#include "tests/support/run_tavo.h"

using namespace tavo;
namespace b = tavo::predesigned::batch;

namespace {

constexpr int kSchools = 50000;
const char* const kYear = "2012-13";

struct Figures {
    int reports = 0, passes = 0, codes = 0;
    double seconds = 0;
    int sample = 0;
    double sampleSeconds = 0;
};

// Every single-year code whose report list row offers the district level.
std::vector<int> districtCodes() {
    std::vector<int> out;
    for (int code = 1; code < 50; ++code) {
        const predesigned::Report* r = predesigned::report(code);
        if (!b::hasCode(code) || !r) continue;
        const char levels = std::to_string(r->mask)[0];
        if (levels == '2' || levels == '4' || levels == '5' || levels == '6') out.push_back(code);
    }
    return out;
}

b::Options everything(int code, db::Transaction& t, const std::string& folder) {
    b::Options o;
    o.code = code;
    o.level = 2;
    o.mgt = {7, true};
    o.cat = {4, true};
    o.area = {3, true};
    o.tchcat = {9, true};
    o.allPhases = true;
    o.phases = b::readPhases(t);
    o.folder = folder;
    return o;
}

std::string argText(const db::Value& v) { return v.isNull() ? "null" : v.toString(); }

Figures run(const std::string& conn, bool reuse, int sample) {
    Figures f;
    measure::CensusSession session;
    if (!session.open(conn, reuse, kSchools)) return f;
    db::Transaction& tran = session.tran;
    rt::Globals& g = session.g;
    rt::Registry& registry = session.registry;
    rt::Context& ctx = session.ctx;
    tran.commitOrRollback();  // the compilation below is another program: nothing stays locked
    if (!reuse) {
        // Compiled as a user compiles it (the school run of the compilation window).
        std::cerr << "compiling the pre-designed tables ...\n";
        if (test::runTavo({"compile", "--db", conn, "--year", kYear, "--family", "school", "--yes"}).code != 0) return f;
    }
    catalogue::runSetup(ctx);
    tran.commitOrRollback();
    predesigned::DialogChoices c;
    c.level = 2;
    c.year = kYear;
    if (!predesigned::launchSelection(ctx, c).empty()) return f;

    const std::string folder = std::filesystem::temp_directory_path() / ("tavo_bench_batch_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The batch: one process, the layouts loaded once.
    struct OneByOne {
        std::string layout;
        std::vector<std::string> args;
    };
    std::vector<OneByOne> all;
    f.seconds = measure::seconds([&] {
        for (int code : districtCodes()) {
            layout::DataStore dw(&registry);
            const b::Result r = b::wf_printall(ctx, dw, everything(code, tran, folder));
            tran.commitOrRollback();
            f.passes += r.passes;
            f.reports += r.saved + r.empty;
            ++f.codes;
        }
    });
    // The same reports, one process each: their layouts and arguments as the batch gives them.
    for (int code : districtCodes()) {
        const b::Options o = everything(code, tran, folder);
        std::vector<b::Pass> ps;
        if (!b::passes(o, ps).empty()) continue;
        const predesigned::CycleRow cycle = predesigned::readCycle(tran, g, predesigned::Family::SingleYear);
        const b::Row* row = b::findRow(code, predesigned::Choice{0, 1, cycle.prlimit});
        if (!row) continue;
        for (const b::Pass& p : ps) {
            rt::Globals pg = g;
            pg.iimgt = p.mgt, pg.iicat = p.cat, pg.iirur = p.area, pg.iitchcat = p.tchcat, pg.gphase = p.gphase;
            OneByOne one{row->row.layout, {}};
            for (const auto& a : predesigned::arguments(row->row, pg, predesigned::deriveRanges(pg), cycle))
                one.args.push_back(argText(a.value));
            all.push_back(std::move(one));
        }
    }
    tran.commitOrRollback();
    const size_t step = std::max<size_t>(1, all.size() / static_cast<size_t>(std::max(1, sample)));
    f.sampleSeconds = measure::seconds([&] {
        for (size_t i = 0; i < all.size(); i += step) {
            std::vector<std::string> argv = {"report", all[i].layout, "--db", conn};
            for (const auto& a : all[i].args) argv.insert(argv.end(), {"--arg", a});
            argv.insert(argv.end(), {"--save", folder + "/one.csv"});
            if (test::runTavo(argv).code > 1) std::cerr << "tavo report " << all[i].layout << " failed\n";
            ++f.sample;
        }
    });
    std::filesystem::remove_all(folder);
    return f;
}

void print(const char* backend, const Figures& f) {
    const double batchRate = f.reports / f.seconds, oneRate = f.sample / f.sampleSeconds;
    std::printf("%-10s %5d codes %6d reports in %7.1f s: %7.1f reports/s; one by one %3d reports in %6.1f s: "
                "%5.2f reports/s; %5.1f times faster\n",
                backend, f.codes, f.reports, f.seconds, batchRate, f.sample, f.sampleSeconds, oneRate,
                batchRate / oneRate);
}

}  // namespace

int main(int argc, char** argv) {
    const int sample = argc > 1 ? std::atoi(argv[1]) : 40;
    measure::withSqliteCensus([&](const std::string& path, bool reuse) { print("SQLite", run(path, reuse, sample)); });
    measure::withPgSchema([&](const std::string& conn, bool reuse) { print("PostgreSQL", run(conn, reuse, sample)); });
    return 0;
}
