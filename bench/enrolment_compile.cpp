// The whole analytical compilation of the demo census: `tavo compile --year 2012-13 --all --yes` on
// SQLite and PostgreSQL, its wall and CPU time and peak memory (a re-compile when the year's count
// rows are there already, a fresh compile otherwise), beside the sum of the floors of the builders it
// runs (each floor one grouped scan of the census rows the builder reads, for the whole year);
// then each enrolment builder alone over every district beside its floor, the
// statement-by-statement reference form of the enrolment builders on a sample district, and the
// time the zero grid of the year takes to write on its own (rows the floors do not write); on SQLite
// the census file's check alone, which the run makes beside its work.
//
//   build/bench/bench_enrolment_compile [schools on SQLite, 50000] [schools on PostgreSQL, 50000]
//
// PostgreSQL when TAVO_TEST_PG holds a libpq connect string (a scratch schema, dropped at the end).
// TAVO_BENCH_SQLITE=FILE keeps the SQLite census in FILE and TAVO_BENCH_PG_SCHEMA=NAME the
// PostgreSQL census in that schema (written when missing, reused when present).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builders/count.h"
#include "builders/enrolment/members.h"
#include "catalogue/result_tables.h"
#include "census/demo.h"
#include "host/libraries.h"
#include "bench/support.h"

using namespace tavo;

namespace {

const std::string kYear = "2012-13", kPrevious = "2011-12";

using tavo::measure::seconds;

// One source of a member's rows: its FROM clause, condition, values and year.
struct Source {
    std::string from, condition;
    std::vector<std::string> values;
    std::string year;
    std::string cls;  // the class expression, if any
};

std::vector<Source> sources(const builders::CountBuilder& b) {
    std::vector<std::string> values;
    for (const auto& c : b.writes.columns) values.push_back(c.measure.empty() ? "COUNT(*)" : c.measure);
    const std::string year = b.reads.previousYear ? kPrevious : kYear;
    if (b.reads.passes.empty()) return {{b.reads.from, b.reads.condition, values, year, b.reads.classExpr}};
    std::vector<Source> out;
    for (const auto& p : b.reads.passes) {
        std::string cond = b.reads.condition;
        if (!p.condition.empty()) cond = cond.empty() ? p.condition : "(" + cond + ") AND (" + p.condition + ")";
        out.push_back({p.from.empty() ? b.reads.from : p.from, cond, p.measures.empty() ? values : p.measures,
                       p.previousYear ? kPrevious : kYear, ""});
    }
    return out;
}

// The floor of a count member: its rows of the year grouped by block, management, area and
// category (and class) in one scan per source, in one process (no parallel workers, which no
// data-changing statement of a builder can have).
double memberFloor(db::Transaction& tr, const builders::CountBuilder& b) {
    double t = 0;
    for (const auto& s : sources(b)) {
        std::string groups = "SUBSTR(k.SchCd, 1, 6), COALESCE(k.SchMgt, 9), COALESCE(k.RurUrb, 9), COALESCE(k.SchCat, 9)";
        if (!s.cls.empty()) groups += ", " + s.cls;
        std::string sql = "SELECT " + groups;
        for (const auto& v : s.values) sql += ", " + v;
        sql += " FROM " + s.from + " WHERE k.Ac_Year = ?" + (s.condition.empty() ? "" : " AND (" + s.condition + ")") +
               " GROUP BY " + groups;
        db::ResultSet rs;
        t += seconds([&] {
            if (tr.query(sql, {s.year}, rs) != 0) std::fprintf(stderr, "floor of %s: %s\n", b.name.c_str(), tr.SQLErrText.c_str());
        });
    }
    return t;
}

// The floors of the school builders of the run: grading and the school base table each read the
// year's school rows with their teachers, buildings and enrolment items in one scan.
double schoolFloors(db::Transaction& tr) {
    const char* scans[] = {
        "SELECT k.SchCd, k.SchCat, b.ClRooms, t.n, e.e FROM KARVO_KeyVar k LEFT JOIN KARVO_BldEqp b ON b.SchCd = "
        "k.SchCd AND b.Ac_Year = k.Ac_Year LEFT JOIN (SELECT SchCd, COUNT(*) AS n FROM KARVO_Teacher WHERE Ac_Year = ? "
        "GROUP BY SchCd) t ON t.SchCd = k.SchCd LEFT JOIN (SELECT SchCd, SUM(C1_B + C1_G) AS e FROM KARVO_Enrolment09 "
        "WHERE Ac_Year = ? GROUP BY SchCd) e ON e.SchCd = k.SchCd WHERE k.Ac_Year = ?",
        "SELECT m.SchCd, m.SchMgt, m.SchCat, b.ClRooms, e.e FROM KARVO_Master m LEFT JOIN KARVO_BldEqp b ON b.SchCd = "
        "m.SchCd AND b.Ac_Year = m.Ac_Year LEFT JOIN (SELECT SchCd, SUM(C1_B) AS e, SUM(C8_G) AS g FROM "
        "KARVO_Enrolment09 WHERE Ac_Year = ? GROUP BY SchCd) e ON e.SchCd = m.SchCd WHERE m.Ac_Year = ? AND "
        "COALESCE(m.SchStatus, 1) = 0",
    };
    double t = 0;
    for (const char* sql : scans) {
        db::ResultSet rs;
        const size_t binds = static_cast<size_t>(std::count(sql, sql + std::char_traits<char>::length(sql), '?'));
        t += seconds([&] { tr.query(sql, db::Values(binds, db::Value(kYear)), rs); });
    }
    return t;
}

// A list of numbers as a derived table of one column n.
std::string numbersOf(const std::vector<int>& values) {
    std::string s;
    for (int v : values) s += (s.empty() ? "(SELECT " + std::to_string(v) + " AS n" : " UNION ALL SELECT " + std::to_string(v));
    return s + ")";
}

std::vector<int> upTo(std::int64_t top) {
    std::vector<int> v;
    for (int n = 1; n <= top; ++n) v.push_back(n);
    return v;
}

// What the floors leave out: the rows the builders must write. The zero grid of every enrolment
// builder that writes rows, for every block of the year (managements and categories to the
// highest code below 98, areas 1, 2, 9, the builder's SeqIds; one row a block where it has one),
// written with one INSERT ... SELECT per builder into a scratch table of the count table's shape
// and key, in key order, one commit at the end. Its time is the least any builder set can take
// to write those rows; `rows` gets their number. Without the key (`keyed` false) the table has no
// index at all: the least a run that builds its index afterwards can take.
double gridWrites(db::Transaction& tr, long long& rows, bool keyed) {
    db::TableDef t = *catalogue::resultTable("KARVO_R_ERepByMCR");
    t.name = "TAVO_BENCH_GRID";
    t.keyName = "PK_TAVO_BENCH_GRID";
    if (!keyed) t.key.clear();
    (void)tr.executeImmediate("DROP TABLE IF EXISTS TAVO_BENCH_GRID");
    if (db::createTableIfMissing(tr, t) != 0 || tr.commit() != 0) {
        std::fprintf(stderr, "grid table: %s\n", tr.SQLErrText.c_str());
        return 0;
    }
    std::optional<std::int64_t> mgt, cat;
    (void)tr.selectInto("SELECT MAX(SchMgt_Id) FROM KARVO_SchMgt WHERE SchMgt_Id < 98", {}, {&mgt});
    (void)tr.selectInto("SELECT MAX(SchCat_Id) FROM KARVO_SchCat WHERE SchCat_Id < 98", {}, {&cat});
    const std::string blocks =
        "(SELECT DISTINCT SUBSTR(k.SchCd, 1, 6) AS Blk FROM KARVO_KeyVar k JOIN KARVO_Block b ON b.BlkCd = "
        "SUBSTR(k.SchCd, 1, 6))";
    std::string values;
    for (int cls = 1; cls <= 8; ++cls) values += ", C" + std::to_string(cls) + "_B, C" + std::to_string(cls) + "_G";
    rows = 0;
    const double t0 = seconds([&] {
        for (const auto& b : enrolment::enrolmentBuilders()) {
            if (b.writes.updateOnly) continue;
            const bool grid = b.grid.grouped;
            std::string sql = "INSERT INTO TAVO_BENCH_GRID (DistCd, Ac_Year, MgtId, CatId, RurId, RepId, SeqId" + values +
                              ") SELECT bl.Blk, ?, m.n, ct.n, r.n, " + std::to_string(b.repId) + ", s.n";
            for (int i = 0; i < 16; ++i) sql += ", 0";
            sql += " FROM " + blocks + " bl CROSS JOIN " +
                   numbersOf(grid ? upTo(mgt.value_or(9)) : std::vector<int>{1}) + " m CROSS JOIN " +
                   numbersOf(grid ? upTo(cat.value_or(9)) : std::vector<int>{1}) + " ct CROSS JOIN " +
                   numbersOf(grid ? std::vector<int>{1, 2, 9} : std::vector<int>{1}) + " r CROSS JOIN " +
                   numbersOf(b.grid.seqIds) + " s";
            if (tr.execute(sql, {kYear}) != 0) std::fprintf(stderr, "grid of %s: %s\n", b.name.c_str(), tr.SQLErrText.c_str());
            rows += tr.SQLNRows;
        }
        if (tr.commit() != 0) std::fprintf(stderr, "grid commit: %s\n", tr.SQLErrText.c_str());
    });
    (void)tr.executeImmediate("DROP TABLE TAVO_BENCH_GRID");
    (void)tr.commit();
    return t0;
}

// tavo compile of the whole year: its wall time, the process's CPU time (user + system; a server's
// processes not included) and its peak resident memory (MiB).
struct WholeRun {
    double seconds = 0, cpu = 0, mib = 0;
    int exitCode = -1;
};

WholeRun tavoRun(const std::vector<std::string>& args) {
    const std::string tavo =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app/tavo").string();
    std::fflush(stdout);  // the child must not write this process's buffered lines again
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
        std::vector<char*> argv = {const_cast<char*>(tavo.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(tavo.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
            cpu(usage.ru_utime) + cpu(usage.ru_stime), usage.ru_maxrss / 1024.0,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

WholeRun wholeRun(const std::string& conn) {
    return tavoRun({"compile", "--db", conn, "--year", kYear, "--all", "--yes"});
}

std::vector<std::string> districtsOf(db::Transaction& tr) {
    return db::columnOf(tr, "SELECT DISTINCT DistCd FROM KARVO_KeyVar WHERE Ac_Year = ? ORDER BY 1", {kYear});
}

struct Totals {
    double whole = 0, floors = 0;
};

Totals bench(const std::string& label, const std::string& conn, int schools, bool reuse) {
    Totals out;
    if (!reuse) {
        census::DemoOptions opt;
        opt.schools = schools;
        census::DemoSummary summary;
        std::string message;
        const double gen = seconds([&] {
            if (census::createDemoDatabase(conn, opt, true, summary, message) != census::DemoResult::Created) {
                std::fprintf(stderr, "%s: %s\n", label.c_str(), message.c_str());
                std::exit(1);
            }
        });
        std::printf("\n%s: demo census of %d schools written in %.0f s\n", label.c_str(), schools, gen);
    }
    db::Transaction tr;
    if (tr.connect(db::ConnectParams{conn, {}, {}}) != 0) {
        std::fprintf(stderr, "%s: cannot connect: %s\n", label.c_str(), tr.SQLErrText.c_str());
        std::exit(1);
    }
    catalogue::createResultTables(tr);
    for (const char* t : {"KARVO_KeyVar", "KARVO_Master", "KARVO_BldEqp", "KARVO_Teacher", "KARVO_Enrolment09",
                          "KARVO_TotEnrolment", "KARVO_Repeaters", "KARVO_ExamResult", "KARVO_Enrolment",
                          "KARVO_EnrolAge", "KARVO_Disability", "KARVO_Block", "KARVO_Cycle"})
        tr.executeImmediate(std::string("ANALYZE ") + t);
    tr.commit();
    const std::vector<std::string> districts = districtsOf(tr);
    std::optional<std::int64_t> blocks;
    tr.selectInto("SELECT COUNT(DISTINCT SUBSTR(SchCd, 1, 6)) FROM KARVO_KeyVar WHERE Ac_Year = ?", {kYear}, {&blocks});
    std::printf("%s: %zu districts, %lld blocks of the year\n", label.c_str(), districts.size(),
                static_cast<long long>(blocks.value_or(0)));

    // A re-compile when the year's count rows are there already (a kept census), fresh otherwise.
    std::optional<std::int64_t> compiled;
    tr.selectInto("SELECT COUNT(*) FROM (SELECT 1 FROM KARVO_R_ERepByMCR WHERE Ac_Year = ? LIMIT 1) c", {kYear},
                  {&compiled});
    tr.commit();  // no snapshot of this connection outlives the run of the other process
    const WholeRun run = wholeRun(conn);
    const double whole = run.seconds;
    out.whole = whole;
    // The census file's check on its own, which the run makes beside its work (SQLite).
    const bool file = tr.backend() == db::BackendKind::SQLite;
    const WholeRun check = file ? tavoRun({"status", "--check", "--db", conn}) : WholeRun{};

    rt::Registry reg;
    rt::Globals g;
    rt::ConsoleServices ui(true);
    rt::Context ctx{reg, g, tr, ui};
    host::loadLibraries(reg, host::defaultLayoutRoot());
    const bool server = tr.backend() == db::BackendKind::PostgreSQL;
    if (server) tr.executeImmediate("SET max_parallel_workers_per_gather = 0");
    const double school = schoolFloors(tr);
    std::printf("%-26s %10s %10s %7s %14s %14s\n", "enrolment builder", "builder s", "floor s", "ratio",
                "sample dist. s", "statements s");
    double builderSum = 0, floorSum = 0;
    for (const auto& b : enrolment::enrolmentBuilders()) {
        const double floor = memberFloor(tr, b);
        const double t = seconds([&] {
            db::DurableAtEnd durable(tr);
            for (const auto& d : districts) {
                g.isstatcd = d;
                builders::runCount(ctx, b, kYear);
            }
        });
        // The sample district: the set-based form and the statement-by-statement reference.
        g.isstatcd = districts.front();
        const double sample = seconds([&] { builders::runCount(ctx, b, kYear); });
        const double statements = seconds([&] { builders::runCount(ctx, b, kYear, builders::Mode::Statements); });
        builderSum += t;
        floorSum += floor;
        std::printf("%-26s %10.3f %10.3f %7.1f %14.3f %14.3f\n", b.name.c_str(), t, floor, t / floor, sample, statements);
    }
    if (server) tr.executeImmediate("RESET max_parallel_workers_per_gather");
    tr.commit();
    out.floors = floorSum + school;
    long long gridRows = 0;
    const double writes = gridWrites(tr, gridRows, true);
    const double bare = gridWrites(tr, gridRows, false);
    std::printf("%-26s %10.3f %10.3f %7.1f\n", "all enrolment builders", builderSum, floorSum, builderSum / floorSum);
    std::printf("%s whole run (tavo compile --all --yes, %s): %.1f s, CPU %.1f s, exit %d, peak memory %.0f MiB; "
                "floors %.1f s (school builders %.1f s); ratio %.1f (target 3)\n",
                label.c_str(), compiled.value_or(0) > 0 ? "re-compile" : "fresh", whole, run.cpu, run.exitCode, run.mib, out.floors,
                school, whole / out.floors);
    std::printf("%s zero grid of the year, %lld rows in one statement a builder: %.1f s; whole run / (floors + "
                "grid) %.1f\n",
                label.c_str(), gridRows, writes, whole / (out.floors + writes));
    std::printf("%s zero grid without an index: %.1f s; whole run / (floors + grid without an index) %.2f (target 1.3)\n",
                label.c_str(), bare, whole / (out.floors + bare));
    if (file)
        std::printf("%s the census file's check alone (tavo status --check): %.1f s, CPU %.1f s, exit %d\n",
                    label.c_str(), check.seconds, check.cpu, check.exitCode);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int schools = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int pgSchools = argc > 2 ? std::atoi(argv[2]) : 50000;
    Totals lite;
    measure::withSqliteCensus([&](const std::string& path, bool reuse) { lite = bench("SQLite", path, schools, reuse); });
    std::printf("SQLite whole run %.1f s (target under 60 s)\n", lite.whole);
    if (pgSchools > 0)
        measure::withPgSchema([&](const std::string& conn, bool reuse) {
            const Totals server = bench("PostgreSQL", conn, pgSchools, reuse);
            std::printf("PostgreSQL whole run %.1f s, %.2f times SQLite's (target 1.5)\n", server.whole,
                        server.whole / lite.whole);
        });
    return 0;
}
