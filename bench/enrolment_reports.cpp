// The district-level report of each enrolment code from 1 to 40 on a compiled demo census, on
// SQLite and PostgreSQL: the report window's dispatch, the retrieval and the page-breaking of the
// report up to its first page painted, as `tavo anarep --cat 2 --code N` runs it, beside one
// grouped scan of the rows its layout reads (the largest table or view its statement names, the
// year's rows grouped by its first column).
// Targets: under 100 ms where the layout reads the compiled count tables (KARVO_R_...), under 1 s
// where it reads the census rows, and each within 3 times its scan. On PostgreSQL a report's
// statement is stopped after a minute. A count of 0 schools leaves that backend out.
//
//   build/bench/bench_enrolment_reports [schools on SQLite, 50000] [schools on PostgreSQL, 50000]
//
// The census is written and both years compiled with `tavo compile --all` first. PostgreSQL when
// TAVO_TEST_PG holds a libpq connect string; TAVO_BENCH_SQLITE=FILE and TAVO_BENCH_PG_SCHEMA=NAME
// keep the censuses between runs (written when missing, reused when present).
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analytical/anareport.h"
#include "analytical/enr_frame.h"
#include "analytical/report_surface.h"
#include "bench/support.h"
#include "catalogue/setup.h"
#include "census/demo.h"
#include "host/libraries.h"
#include "platform/db/schema.h"
#include "platform/db/statistics.h"
#include "platform/ui/render.h"
#include "tests/support/leaf_answers.h"
#include "tests/support/run_tavo.h"

using namespace tavo;
namespace enrolment = analytical::enrolment;
using measure::seconds;

namespace {

const std::vector<std::string> kYears = {"2012-13", "2011-12"};
// PostgreSQL stops a statement of a report after this many seconds.
const int kCapSeconds = 60;

// Of the tables (and views) a layout's statement reads, the one with the most rows: the rows the
// report mostly reads.
std::string largestTable(db::Transaction& tr, const std::vector<std::string>& tables) {
    std::string best;
    std::int64_t most = -1;
    for (const auto& t : tables) {
        std::optional<std::int64_t> n;
        if (tr.selectInto("SELECT COUNT(*) FROM " + t, {}, {&n}) == 0 && n.value_or(0) > most) {
            most = *n;
            best = t;
        }
    }
    (void)tr.commit();
    return best;
}

// One grouped scan of the year's rows of a table: its seconds (best of three).
double scanOf(db::Transaction& tr, const std::string& table, const std::string& year) {
    const std::vector<std::string> cols = db::tableColumns(tr, table);
    if (cols.empty()) return -1;
    bool hasYear = false;
    for (const auto& c : cols) hasYear = hasYear || rt::lowerName(c) == "ac_year";
    const std::string sql = "SELECT " + cols.front() + ", COUNT(*) FROM " + table + (hasYear ? " WHERE Ac_Year = ?" : "") +
                            " GROUP BY " + cols.front();
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        db::ResultSet rs;
        best = std::min(best, seconds([&] { tr.query(sql, hasYear ? db::Values{year} : db::Values{}, rs); }));
    }
    (void)tr.commit();
    return best;
}

struct Result {
    int reports = 0, missed = 0;
};

Result bench(const std::string& label, const std::string& conn, int schools, bool reuse) {
    if (!reuse) {
        census::DemoOptions opt;
        opt.schools = schools;
        census::DemoSummary summary;
        std::string message;
        if (census::createDemoDatabase(conn, opt, true, summary, message) != census::DemoResult::Created) {
            std::fprintf(stderr, "%s: %s\n", label.c_str(), message.c_str());
            std::exit(1);
        }
        for (const auto& y : kYears)
            if (const int rc = test::runTavo({"compile", "--db", conn, "--year", y, "--all", "--yes"}).code; rc != 0) {
                std::fprintf(stderr, "%s: tavo compile --year %s exited %d\n", label.c_str(), y.c_str(), rc);
                std::exit(1);
            }
        std::printf("\n%s: demo census of %d schools written and both years compiled\n", label.c_str(), schools);
    }
    db::Transaction tr;
    if (tr.connect(db::ConnectParams{conn, {}, {}}) != 0) {
        std::fprintf(stderr, "%s: cannot connect: %s\n", label.c_str(), tr.SQLErrText.c_str());
        std::exit(1);
    }
    // A report that runs longer than this is stopped and listed as such.
    const bool server = tr.backend() == db::BackendKind::PostgreSQL;
    if (server) (void)tr.executeImmediate("SET statement_timeout = " + std::to_string(kCapSeconds * 1000));
    rt::Registry reg;
    rt::Globals g;
    test::LeafAnswers ui;
    rt::Context ctx{reg, g, tr, ui};
    host::loadLibraries(reg, host::defaultLayoutRoot());
    catalogue::runSetup(ctx);
    (void)tr.commit();
    std::optional<std::string> district, block, cluster;
    tr.selectInto("SELECT MIN(DistCd), MIN(SUBSTR(SchCd, 1, 6)), MIN(CluCd) FROM KARVO_KeyVar WHERE Ac_Year = ?",
                  {kYears.front()}, {&district, &block, &cluster});

    std::printf("%-5s %-36s %7s %9s %9s %6s %s\n", "code", "layout (district level)", "rows", "report ms", "scan ms",
                "ratio", "largest table read");
    Result out;
    std::set<int> done;
    for (const enrolment::Leaf& l : enrolment::leaves()) {
        // One report a code: its first district-level leaf of the whole selection.
        if (l.level != 1 || l.group || l.common || l.district != "2301" || done.count(l.code)) continue;
        g = rt::Globals{};
        g.iirep_cat = 2;
        g.isdistcd = district;
        g.isblk = block;
        g.iscls = cluster;
        g.iilevel = l.level;
        g.iirep_type = l.type;
        g.iimgt.reset();  // no management, category or area chosen
        g.iicat.reset();
        g.iirur.reset();
        g.iimgt_array = {1, 2};
        g.gsmgtlabel = "";
        g.giinfosystem = l.info;
        g.gi_entrylevel = 1;
        g.isyear = enrolment::yearReaching(l, kYears);
        long long rows = 0;
        std::vector<std::string> tables;
        const double report = seconds([&] {
            ui.answers.assign(l.answers.begin(), l.answers.end());
            analytical::StoreSurface dw(ctx);
            analytical::AnaWindowHost host;
            analytical::AnaReport w(ctx, dw, host);
            w.open(l.code);
            w.runPosted();
            for (const auto& box : ui.others) std::fprintf(stderr, "  box %s\n", box.c_str());
            ui.others.clear();
            rows = w.rows;
            if (rows <= 0 || !dw.store().layout()) return;
            tables = db::tablesRead(dw.store().layout()->sql);
            const ui::ReportDocument doc(dw.store(), ui::RenderOptions{95, false});
            QImage page(595, 842, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter p(&page);
            doc.paintPage(p, 1, QRectF(0, 0, 595, 842));
        });
        (void)tr.rollback();
        if (report >= kCapSeconds) {
            std::printf("%-5d %-36s %7s stopped after %d s\n", l.code, l.name.c_str(), "-", kCapSeconds);
            done.insert(l.code);
            ++out.reports;
            continue;
        }
        if (rows <= 0) {
            std::printf("%-5d %-36s %7s (no rows in the demo census)\n", l.code, l.name.c_str(), "-");
            ++out.missed;
            continue;
        }
        done.insert(l.code);
        const std::string table = largestTable(tr, tables);
        const double scan = table.empty() ? -1 : scanOf(tr, table, *g.isyear);
        const bool compiled = rt::lowerName(table).starts_with("karvo_r_");
        const double target = compiled ? 0.1 : 1.0;
        std::printf("%-5d %-36s %7lld %9.1f %9.1f %6.1f %s%s\n", l.code, l.name.c_str(), rows, report * 1000,
                    scan * 1000, scan > 0 ? report / scan : 0.0, table.c_str(),
                    report > target ? (compiled ? "  over 100 ms" : "  over 1 s") : "");
        ++out.reports;
    }
    std::printf("%s: %d reports measured, %d district leaves without rows\n", label.c_str(), out.reports, out.missed);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it is measured
    const int schools = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int pgSchools = argc > 2 ? std::atoi(argv[2]) : 50000;
    if (schools > 0)
        measure::withSqliteCensus([&](const std::string& path, bool reuse) { bench("SQLite", path, schools, reuse); });
    if (pgSchools > 0)
        measure::withPgSchema([&](const std::string& conn, bool reuse) { bench("PostgreSQL", conn, pgSchools, reuse); });
    return 0;
}
