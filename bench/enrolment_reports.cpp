// The district-level report of each enrolment code from 1 to 40 on a compiled demo census, on
// SQLite and PostgreSQL: the report window's dispatch, the retrieval and the page-breaking of the
// report up to its first page painted, as `tavo anarep --cat 2 --code N` runs it, beside one
// grouped scan of the rows its statement reads: every table it names, each view replaced by the
// tables under it, read for the years the retrieval passes it (the year and, for the rate,
// transition and retention families, the earlier years they compare with; every row of a table
// without a year) over the whole state, each grouped by its first column; each the best of three.
// Targets: under 100 ms where the layout reads only the compiled count tables (KARVO_R_...) and
// tables without a year, under 1 s where it reads the census rows, and each within 3 times its
// scan. The first report of the process is run once untimed before the measured ones, so that
// none pays for the layout library's first load or the connection's first statements. On
// PostgreSQL a report's statement is stopped after a minute. A count of 0 schools leaves that
// backend out.
//
//   build/bench/bench_enrolment_reports [schools on SQLite, 50000] [schools on PostgreSQL, 50000]
//
// The census is written and both years compiled with `tavo compile --all` first. PostgreSQL when
// TAVO_TEST_PG holds a libpq connect string; TAVO_BENCH_SQLITE=FILE and TAVO_BENCH_PG_SCHEMA=NAME
// keep the censuses between runs (written when missing, reused when present). TAVO_BENCH_PHASES=1
// also prints, after each report, its views rebuilt, its retrieval and its first page on their
// own (each run again over the report's own views).
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cctype>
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
#include "platform/db/text.h"
#include "platform/db/academic_year.h"

using namespace tavo;
namespace enrolment = analytical::enrolment;
using measure::seconds;

namespace {

const std::vector<std::string> kYears = {"2012-13", "2011-12"};
// PostgreSQL stops a statement of a report after this many seconds.
const int kCapSeconds = 60;

// A view's definition as the database keeps it: the connection's own (temporary) view first, then
// one of the schema's; "" for a table or a name the database does not know.
std::string viewDefinition(db::Transaction& tr, const std::string& name) {
    const bool server = tr.backend() == db::BackendKind::PostgreSQL;
    const std::string sql =
        server ? "SELECT definition FROM pg_views WHERE LOWER(viewname) = LOWER(?) AND (schemaname = current_schema() "
                 "OR schemaname = (SELECT nspname FROM pg_namespace WHERE oid = pg_my_temp_schema())) "
                 "ORDER BY CASE WHEN schemaname = current_schema() THEN 1 ELSE 0 END"
               : "SELECT sql, 0 FROM sqlite_temp_master WHERE type = 'view' AND LOWER(name) = LOWER(?) UNION ALL "
                 "SELECT sql, 1 FROM sqlite_master WHERE type = 'view' AND LOWER(name) = LOWER(?) ORDER BY 2";
    db::ResultSet rs;
    if (tr.query(sql, server ? db::Values{name} : db::Values{name, name}, rs) != 0 || rs.rows.empty()) return "";
    return rs.rows.front().front().isNull() ? "" : rs.rows.front().front().toString();
}

// The tables a statement reads: those it names, with each view replaced by the tables under it.
void baseTables(db::Transaction& tr, const std::string& sql, std::vector<std::string>& out, int depth = 0) {
    for (const auto& t : db::tablesRead(sql)) {
        const std::string def = depth < 4 ? viewDefinition(tr, t) : "";
        if (!def.empty()) {
            baseTables(tr, def, out, depth + 1);
            continue;
        }
        const std::string name = text::lower(t);
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
}

// The years a retrieval reads: its year-shaped arguments (NNNN-NN) that its statement names.
std::vector<std::string> yearsRead(const layout::DataStore& store) {
    std::vector<std::string> out;
    const layout::Layout& l = *store.layout();
    const std::string sql = text::lower(l.sql);
    for (size_t i = 0; i < l.arguments.size() && i < store.arguments().size(); ++i) {
        const db::Value& v = store.arguments()[i].value;
        if (v.isNull() || store.arguments()[i].isList()) continue;
        const std::string y = v.toString();
        const bool yearShaped = y.size() == 7 && y[4] == '-' &&
                                std::all_of(y.begin(), y.end(), [](char c) { return c == '-' || std::isdigit(c); });
        const std::string ref = ":" + text::lower(l.arguments[i].name);
        bool named = false;
        for (size_t at = sql.find(ref); at != std::string::npos && !named; at = sql.find(ref, at + 1)) {
            const size_t end = at + ref.size();
            named = end == sql.size() || !(std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_');
        }
        if (yearShaped && named && std::find(out.begin(), out.end(), y) == out.end()) out.push_back(y);
    }
    return out;
}

bool hasYearColumn(db::Transaction& tr, const std::string& table) {
    const std::vector<std::string> cols = db::tableColumns(tr, table);
    return std::any_of(cols.begin(), cols.end(), [](const std::string& c) { return text::lower(c) == "ac_year"; });
}

// One grouped scan of the rows a report reads: for each of its tables, the rows of its years
// (all of a table's rows where it has no year), grouped by the table's first column; the
// seconds of all of them together, best of three.
double scanOf(db::Transaction& tr, const std::vector<std::string>& tables, const std::vector<std::string>& years) {
    std::vector<std::string> statements;
    for (const auto& table : tables) {
        const std::vector<std::string> cols = db::tableColumns(tr, table);
        if (cols.empty()) continue;
        const bool hasYear = hasYearColumn(tr, table);
        std::string in;
        for (const auto& y : years) in += std::string(in.empty() ? "" : ", ") + "'" + y + "'";
        statements.push_back("SELECT " + cols.front() + ", COUNT(*) FROM " + table +
                             (hasYear && !in.empty() ? " WHERE Ac_Year IN (" + in + ")" : "") + " GROUP BY " +
                             cols.front());
    }
    if (statements.empty()) return -1;
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        db::ResultSet rs;
        best = std::min(best, seconds([&] {
                            for (const auto& sql : statements) tr.query(sql, {}, rs);
                        }));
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

    // The district-level report of a leaf as `tavo anarep` runs it, up to its first page painted:
    // its seconds, its rows, and the tables and years its statement reads (views resolved while
    // the run's own views are still in place).
    struct Run {
        double seconds = 0;
        long long rows = 0;
        std::vector<std::string> tables, years;
    };
    const bool phases = std::getenv("TAVO_BENCH_PHASES") != nullptr;
    const auto run = [&](const leaf::Leaf& l) {
        g = rt::Globals{};
        g.iirep_cat = 2;
        g.isdistcd = district;
        g.isblk = block;
        g.iscls = cluster;
        g.iilevel = l.reach.iilevel;
        g.iirep_type = l.reach.iirep_type;
        g.iimgt.reset();  // no management, category or area chosen
        g.iicat.reset();
        g.iirur.reset();
        g.iimgt_array = {1, 2};
        g.gsmgtlabel = "";
        g.giinfosystem = l.reach.giinfosystem;
        g.gi_entrylevel = 1;
        g.isyear = enrolment::yearReaching(l, kYears);
        Run r;
        ui.answers.assign(l.answers.begin(), l.answers.end());
        analytical::StoreSurface dw(ctx);
        analytical::AnaWindowHost host;
        analytical::AnaReport w(ctx, dw, host);
        const auto firstPage = [&] {
            const ui::ReportDocument doc(dw.store(), ui::RenderOptions{95, false});
            QImage page(595, 842, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter p(&page);
            doc.paintPage(p, 1, QRectF(0, 0, 595, 842));
        };
        r.seconds = seconds([&] {
            w.open(l.code);
            w.runPosted();
            for (const auto& box : ui.others) std::fprintf(stderr, "  box %s\n", box.c_str());
            ui.others.clear();
            r.rows = w.rows;
            if (r.rows > 0 && dw.store().layout()) firstPage();
        });
        if (r.rows > 0 && dw.store().layout() && r.seconds < kCapSeconds) {
            baseTables(tr, dw.store().layout()->sql, r.tables);
            r.years = yearsRead(dw.store());
            if (phases) {
                // The retrieval and the first page again, over the run's own views.
                const layout::ArgValues args = dw.store().arguments();
                long long again = 0;
                const double retrieval = seconds([&] { again = dw.store().retrieve(args); });
                if (again != r.rows) std::fprintf(stderr, "  %d: retrieved again: %lld rows\n", l.code, again);
                const bool from2012 = year::atLeast(g.isyear, "2012-13");
                const double views = seconds([&] {
                    (void)ctx.call(from2012 ? "f_create_views2012" : "f_create_views",
                                   {db::Value(g.gicaste), db::Value(enrolment::viewSchools(g, l.code))});
                });
                std::fprintf(stderr, "  %d: views %.1f ms, retrieval %.1f ms, first page %.1f ms\n", l.code,
                             views * 1000, retrieval * 1000, seconds(firstPage) * 1000);
            }
        }
        (void)tr.rollback();
        return r;
    };
    const auto measured = [](const leaf::Leaf& l) {
        return l.reach.iilevel == 1 && !*l.reach.ggroupmgt && !*l.reach.gcommon && l.reach.isdistcd == "2301";
    };

    // The first report of a process also pays for what the process does once (the layout
    // library's first load, the first statements on the connection): one run untimed first.
    for (const leaf::Leaf& l : enrolment::leaves())
        if (measured(l)) {
            (void)run(l);
            break;
        }

    std::printf("%-5s %-36s %7s %9s %9s %6s %s\n", "code", "layout (district level)", "rows", "report ms", "scan ms",
                "ratio", "rows read: years, tables");
    Result out;
    std::set<int> done;
    for (const leaf::Leaf& l : enrolment::leaves()) {
        // One report a code: its first district-level leaf of the whole selection.
        if (!measured(l) || done.count(l.code)) continue;
        Run r = run(l);
        // Best of three, as the scan is: one run alone reads what the census file or the server
        // has not cached yet, which the scan's three runs have.
        for (int again = 1; again < 3 && r.rows > 0 && r.seconds < kCapSeconds; ++again)
            r.seconds = std::min(r.seconds, run(l).seconds);
        if (r.seconds >= kCapSeconds) {
            std::printf("%-5d %-36s %7s stopped after %d s\n", l.code, l.layout.c_str(), "-", kCapSeconds);
            done.insert(l.code);
            ++out.reports;
            continue;
        }
        if (r.rows <= 0) {
            std::printf("%-5d %-36s %7s (no rows in the demo census)\n", l.code, l.layout.c_str(), "-");
            ++out.missed;
            continue;
        }
        done.insert(l.code);
        const double scan = scanOf(tr, r.tables, r.years);
        // Over the compiled count tables where every table of a year it reads is one of them.
        const bool compiled = std::all_of(r.tables.begin(), r.tables.end(), [&](const std::string& t) {
            return t.starts_with("karvo_r_") || !hasYearColumn(tr, t);
        });
        std::string read;
        for (const auto& y : r.years) read += (read.empty() ? "" : " ") + y;
        for (const auto& t : r.tables) read += (read.empty() ? "" : " ") + t;
        const double target = compiled ? 0.1 : 1.0;
        std::printf("%-5d %-36s %7lld %9.1f %9.1f %6.1f %s%s\n", l.code, l.layout.c_str(), r.rows, r.seconds * 1000,
                    scan * 1000, scan > 0 ? r.seconds / scan : 0.0, read.c_str(),
                    r.seconds > target ? (compiled ? "  over 100 ms" : "  over 1 s") : "");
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
