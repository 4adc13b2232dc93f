// The base, grading and count builders on the demo census: each builder's time over all districts beside the
// floor, one grouped scan of the same census rows for the whole year, and beside one written row
// and commit per district; for the count builders also the block-by-block form (and with
// TAVO_BENCH_STATEMENTS set, the statement-by-statement form). Every figure is the best of three
// runs. SQLite always; PostgreSQL when TAVO_TEST_PG holds a libpq connect string (a scratch
// schema is created and dropped).
//
//   build/bench/bench_builders_compile [schools on SQLite, 50000] [schools on PostgreSQL, 10000]
//
// TAVO_BENCH_SQLITE=FILE keeps the SQLite census in FILE (written when missing, reused when
// present), TAVO_BENCH_PG_SCHEMA=NAME the PostgreSQL census in that schema; TAVO_BENCH_ONLY=TEXT measures only the builders whose name contains TEXT.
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
#include "builders/school/attributes.h"
#include "builders/school/distribution.h"
#include "builders/school/facilities.h"
#include "builders/school/year_base.h"
#include "builders/teacher/frame.h"
#include "catalogue/result_tables.h"
#include "census/demo.h"
#include "host/libraries.h"
#include "bench/support.h"

using namespace tavo;

namespace {

const std::string kYear = "2012-13", kYear2k6 = "2011-12";

using tavo::measure::seconds;

// The best of three runs: the machine may be busy with other work during any one of them.
double best(const std::function<void()>& f) {
    double t = seconds(f);
    for (int i = 1; i < 3; ++i) t = std::min(t, seconds(f));
    return t;
}

// The demo census of the given size, the result tables, and planner statistics as a maintained
// database has them. Returns the districts that have schools.
std::vector<std::string> generate(db::Transaction& tr, int schools) {
    census::DemoOptions opt;
    opt.schools = schools;
    if (census::generateDemo(tr, opt) != 0) {
        std::fprintf(stderr, "demo census: %s\n", tr.SQLErrText.c_str());
        std::exit(1);
    }
    catalogue::createResultTables(tr);
    tr.commit();
    for (const char* t : {"KARVO_KeyVar", "KARVO_Master", "KARVO_BldEqp", "KARVO_Teacher", "KARVO_Enrolment09",
                          "KARVO_Enrolment912", "KARVO_TotEnrolment", "KARVO_NewAdd", "KARVO_Repeaters",
                          "KARVO_ExamResult", "KARVO_Block", "KARVO_SchMgt", "KARVO_Cycle"})
        tr.executeImmediate(std::string("ANALYZE ") + t);
    tr.commit();
    db::ResultSet rs;
    tr.query("SELECT DISTINCT SUBSTR(SchCd, 1, 4) FROM KARVO_KeyVar ORDER BY 1", {}, rs);
    std::vector<std::string> out;
    for (const auto& r : rs.rows) out.push_back(r[0].toString());
    return out;
}

// One grouped scan over the year's census rows that a count member reads (a member of several
// passes: its rows of any pass, each in its pass's class).
std::string countFloor(const builders::CountBuilder& b) {
    std::string cls = b.reads.classExpr, cond = b.reads.condition;
    if (!b.reads.passes.empty()) {
        std::string any;
        cls = "CASE";
        for (const auto& p : b.reads.passes) {
            cls += " WHEN " + p.condition + " THEN " + std::to_string(p.seqId);
            any += (any.empty() ? "(" : " OR (") + p.condition + ")";
        }
        cls += " END";
        cond = cond.empty() ? any : "(" + cond + ") AND (" + any + ")";
    }
    // The groups: the block, and its management and area unless the member counts a block as one.
    std::string groups = "SUBSTR(" + b.reads.codeColumn + ", 1, 6)";
    if (b.grid.grouped)
        groups += ", COALESCE(k." + b.reads.mgtColumn + ", 9), COALESCE(k." + b.reads.rurColumn + ", 9)";
    std::string s = "SELECT " + groups;
    if (!cls.empty()) s += ", " + cls;
    for (const auto& c : b.writes.columns)
        s += ", " +
             (!c.measure.empty()
                  ? c.measure
                  : "SUM(CASE WHEN " + (c.test.empty() ? "k.SchCat " + c.categoryTest : c.test) + " THEN " +
                        (b.reads.sumColumn.empty() ? std::string("1") : "COALESCE(" + b.reads.sumColumn + ", 0)") +
                        " ELSE 0 END)");
    s += " FROM " + b.reads.from + " WHERE k.Ac_Year = ?";
    if (!cond.empty()) s += " AND (" + cond + ")";
    s += " GROUP BY " + groups;
    if (!cls.empty()) s += ", " + cls;
    return s;
}

// The enrolment items of castes 1 to 4 summed per school, class by class: what both base tables
// read and add up for the totals they rebuild (:yr bound once).
std::string itemTotals() {
    std::string s = "SELECT SchCd";
    for (int c = 1; c <= 12; ++c)
        for (const char* sex : {"B", "G"})
            s += ", SUM(COALESCE(C" + std::to_string(c) + "_" + sex + ", 0)) AS c" + std::to_string(c) + sex;
    return s +
           " FROM KARVO_Enrolment09 WHERE Ac_Year = ? AND ItemIdGroup = 1 AND CasteId IN (1, 2, 3, 4) GROUP BY SchCd";
}

const std::string kBaseFloor =
    "SELECT m.SchCd, COALESCE(m.SchCat, 9), COALESCE(b.ClRooms, 0), e.*, t.m, t.f FROM KARVO_Master m "
    "LEFT JOIN KARVO_BldEqp b ON b.SchCd = m.SchCd AND b.Ac_Year = m.Ac_Year LEFT JOIN (" +
    itemTotals() +
    ") e ON e.SchCd = m.SchCd "
    "LEFT JOIN (SELECT SchCd, SUM(CASE WHEN Sex = 1 THEN 1 ELSE 0 END) AS m, SUM(CASE WHEN Sex = 2 THEN 1 ELSE 0 END) "
    "AS f FROM KARVO_Teacher WHERE Ac_Year = ? GROUP BY SchCd) t ON t.SchCd = m.SchCd "
    "WHERE m.Ac_Year = ? AND COALESCE(m.SchStatus, 1) = 0";

// Grading reads the school's rows of seven census tables.
const char* kGradeFloor =
    "SELECT k.SchCd, t.n, b.c, m.v, e.e, a.a, r.r, x.x FROM KARVO_KeyVar k "
    "LEFT JOIN (SELECT SchCd, COUNT(SlNo) AS n FROM KARVO_Teacher WHERE Ac_Year = ? GROUP BY SchCd) t ON t.SchCd = "
    "k.SchCd LEFT JOIN (SELECT SchCd, SUM(ClRooms) AS c FROM KARVO_BldEqp WHERE Ac_Year = ? GROUP BY SchCd) b ON "
    "b.SchCd = k.SchCd LEFT JOIN (SELECT SchCd, SUM(VisitsCRC) AS v FROM KARVO_Master WHERE Ac_Year = ? GROUP BY "
    "SchCd) m ON m.SchCd = k.SchCd LEFT JOIN (SELECT SchCd, SUM(C1_TotB) AS e FROM KARVO_TotEnrolment WHERE Ac_Year = "
    "? GROUP BY SchCd) e ON e.SchCd = k.SchCd LEFT JOIN (SELECT SchCd, SUM(C1_CURNEWB) AS a FROM KARVO_NewAdd WHERE "
    "Ac_Year = ? GROUP BY SchCd) a ON a.SchCd = k.SchCd LEFT JOIN (SELECT SchCd, SUM(C1_FailB) AS r FROM "
    "KARVO_Repeaters WHERE Ac_Year = ? GROUP BY SchCd) r ON r.SchCd = k.SchCd LEFT JOIN (SELECT SchCd, SUM(C5_PASSB) "
    "AS x FROM KARVO_ExamResult WHERE Ac_Year = ? GROUP BY SchCd) x ON x.SchCd = k.SchCd "
    "WHERE k.Ac_Year = ? AND COALESCE(k.SchStatus, 1) = 0";

const std::string kBase2k6Floor =
    "SELECT k.SchCd, COALESCE(k.SchCat, 9), COALESCE(b.ClRooms, 0), t.C1_TOTB, t.C8_TOTG, e.C9GB, e.C12OG, tc.m, i.* "
    "FROM KARVO_KeyVar k LEFT JOIN KARVO_BldEqp b ON b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year "
    "LEFT JOIN KARVO_TotEnrolment t ON t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year "
    "LEFT JOIN KARVO_Enrolment912 e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year "
    "LEFT JOIN (SELECT SchCd, SUM(CASE WHEN Sex = 1 THEN 1 ELSE 0 END) AS m FROM KARVO_Teacher WHERE Ac_Year = ? "
    "GROUP BY SchCd) tc ON tc.SchCd = k.SchCd LEFT JOIN (" +
    itemTotals() +
    ") i ON i.SchCd = k.SchCd "
    "WHERE k.Ac_Year = ? AND COALESCE(k.SchStatus, 1) = 0";

// The older base table reads the school's row with its building, totals and teachers; its teacher
// recount reads the year's base rows, their schools' codes and teachers.
const std::string kTeachersBySchool =
    "SELECT SchCd, SUM(CASE WHEN Sex = 1 THEN 1 ELSE 0 END) AS m, SUM(CASE WHEN Sex = 2 THEN 1 ELSE 0 END) AS f, "
    "SUM(CASE WHEN COALESCE(Sex, 9) = 9 THEN 1 ELSE 0 END) AS nr FROM KARVO_Teacher WHERE Ac_Year = ? GROUP BY SchCd";
const std::string kOlderBaseFloor =
    "SELECT k.SchCd, COALESCE(k.SchCat, 9), COALESCE(b.ClRooms, 0), t.C1_TOTB, t.C8_TOTG, tc.m, tc.f, tc.nr "
    "FROM KARVO_KeyVar k LEFT JOIN KARVO_BldEqp b ON b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year "
    "LEFT JOIN KARVO_TotEnrolment t ON t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year LEFT JOIN (" +
    kTeachersBySchool + ") tc ON tc.SchCd = k.SchCd WHERE k.Ac_Year = ? AND COALESCE(k.SchStatus, 0) = 0";
const std::string kRecountFloor =
    "SELECT a.SchCd, tc.m, tc.f, tc.nr FROM KARVO_R_AnaRepByMCR a JOIN KARVO_KeyVar k ON k.SchCd = a.SchCd AND "
    "k.Ac_Year = a.Ac_Year AND COALESCE(k.SchMgt, 9) = a.SchMgt LEFT JOIN (" +
    kTeachersBySchool + ") tc ON tc.SchCd = a.SchCd WHERE a.Ac_Year = ?";

// The floor in one process, as the builders work: PostgreSQL would read the year with parallel
// workers, which no data-changing statement of a builder can have.
double floorScan(db::Transaction& tr, const std::string& sql, int years, const std::string& year = kYear) {
    db::ResultSet rs;
    db::Values binds(years, db::Value(year));
    const bool server = tr.backend() == db::BackendKind::PostgreSQL;
    if (server) tr.executeImmediate("SET max_parallel_workers_per_gather = 0");
    const double t = best([&] {
        if (tr.query(sql, binds, rs) != 0) std::fprintf(stderr, "floor: %s\n", tr.SQLErrText.c_str());
    });
    if (server) tr.executeImmediate("RESET max_parallel_workers_per_gather");
    tr.commit();
    return t;
}

// One row written and committed per district: what the commit after a district's rows costs on
// the backend (a builder commits once or twice per district), beside the floor.
double commitCost(db::Transaction& tr, size_t districts) {
    tr.executeImmediate("CREATE TABLE tavo_bench_commits (n INTEGER)");
    tr.commit();
    const double t = seconds([&] {
        for (size_t i = 0; i < districts; ++i) {
            tr.execute("INSERT INTO tavo_bench_commits (n) VALUES (?)", {static_cast<std::int64_t>(i)});
            tr.commit();
        }
    });
    tr.executeImmediate("DROP TABLE tavo_bench_commits");
    tr.commit();
    return t;
}

struct Line {
    std::string name;
    double builder = 0, floor = 0, block = -1, statements = -1;
};

// The districts of a census written by an earlier run.
std::vector<std::string> existingDistricts(db::Transaction& tr) {
    return db::columnOf(tr, "SELECT DISTINCT SUBSTR(SchCd, 1, 4) FROM KARVO_KeyVar ORDER BY 1");
}

// Whether a builder is measured: all, or those whose name contains TAVO_BENCH_ONLY.
bool chosen(const std::string& name) {
    const char* only = std::getenv("TAVO_BENCH_ONLY");
    return !only || !*only || name.find(only) != std::string::npos;
}

void bench(const std::string& label, const std::string& conn, int schools, bool statements, bool reuse = false) {
    db::Transaction tr;
    if (tr.connect(db::ConnectParams{conn, {}, {}}) != 0) {
        std::fprintf(stderr, "%s: cannot connect: %s\n", label.c_str(), tr.SQLErrText.c_str());
        return;
    }
    rt::Registry reg;
    rt::Globals g;
    rt::ConsoleServices ui(true);
    rt::Context ctx{reg, g, tr, ui};
    host::loadLibraries(reg, host::defaultLayoutRoot());
    std::vector<std::string> districts;
    const double gen = seconds([&] { districts = reuse ? existingDistricts(tr) : generate(tr, schools); });
    std::optional<std::int64_t> blocks;
    tr.selectInto("SELECT COUNT(*) FROM KARVO_Block", {}, {&blocks});
    std::printf("\n%s: demo census of %d schools, %zu districts, %lld blocks (written in %.1f s)\n", label.c_str(),
                schools, districts.size(), static_cast<long long>(blocks.value_or(0)), gen);
    // The districts one after the other with the run's commits durable at its end, as the
    // compilation driver makes a district's commits durable at the end of its builders.
    auto overDistricts = [&](const std::function<void()>& f) {
        return best([&] {
            db::DurableAtEnd durable(tr);
            for (const auto& d : districts) {
                g.isstatcd = d;
                f();
            }
        });
    };
    std::vector<Line> lines;
    if (chosen("f_sch_anarepbymcr_2k6"))
        lines.push_back({"f_sch_anarepbymcr_2k6 (" + kYear2k6 + ")",
                         overDistricts([&] { ctx.call("f_sch_anarepbymcr_2k6", {kYear2k6}); }),
                         floorScan(tr, kBase2k6Floor, 3, kYear2k6)});
    if (chosen("f_sch_anarepbymcr_2012"))
        lines.push_back({"f_sch_anarepbymcr_2012", overDistricts([&] { ctx.call("f_sch_anarepbymcr_2012", {kYear}); }),
                         floorScan(tr, kBaseFloor, 3)});
    if (chosen("f_sch_schgrade_2k6"))
        lines.push_back({"f_sch_schgrade_2k6", overDistricts([&] { ctx.call("f_sch_schgrade_2k6", {kYear}); }),
                         floorScan(tr, kGradeFloor, 8)});
    // The tables just written get their planner statistics, as the server's own maintenance gives
    // them soon after a table changes: schools by teachers reads the base table.
    for (const char* t : {"KARVO_R_AnaRepByMCR", "KARVO_TotEnrolment", "KARVO_R_SchGrade"})
        tr.executeImmediate(std::string("ANALYZE ") + t);
    tr.commit();
    std::vector<const builders::CountBuilder*> members = {&school_year::schoolsByTeachers()};
    for (const auto& b : school::facilityBuilders()) members.push_back(&b);
    for (const auto* family :
         {&school::distributionBuilders(), &teacher::profileBuilders(), &school::attributeBuilders()})
        for (const auto& b : *family) members.push_back(&b);
    for (const auto* b : members) {
        if (!chosen(b->name)) continue;
        Line l{b->name};
        l.builder = overDistricts([&] { builders::runCount(ctx, *b, kYear); });
        l.floor = floorScan(tr, countFloor(*b), 1);
        l.block = overDistricts([&] { builders::runCount(ctx, *b, kYear, builders::Mode::Block); });
        if (statements)
            l.statements = overDistricts([&] { builders::runCount(ctx, *b, kYear, builders::Mode::Statements); });
        lines.push_back(l);
    }
    // The older base table of each district, then its teacher recount over every state at once (the
    // purges are left out: they delete the census the next run reads).
    if (chosen("f_sch_anarepbymcr"))
        lines.push_back({"f_sch_anarepbymcr", overDistricts([&] { ctx.call("f_sch_anarepbymcr", {kYear}); }),
                         floorScan(tr, kOlderBaseFloor, 2)});
    if (chosen("f_sch_anarepbymcr_tch"))
        lines.push_back({"f_sch_anarepbymcr_tch", best([&] {
                             db::DurableAtEnd durable(tr);
                             ctx.call("f_sch_anarepbymcr_tch", {kYear});
                         }),
                         floorScan(tr, kRecountFloor, 2)});
    const double commits = commitCost(tr, districts.size());
    std::printf("one write and commit per district: %.3f s in all\n", commits);
    double tb = 0, tf = 0, worst = 0;
    std::printf("%-32s %10s %10s %7s %13s %10s %12s\n", "builder", "builder s", "floor s", "ratio",
                "ratio+commits", "blocks s", "statements s");
    for (const auto& l : lines) {
        tb += l.builder;
        tf += l.floor;
        worst = std::max(worst, l.builder / l.floor);
        std::printf("%-32s %10.3f %10.3f %7.1f %13.1f", l.name.c_str(), l.builder, l.floor, l.builder / l.floor,
                    l.builder / (l.floor + commits));
        if (l.block >= 0) std::printf(" %10.3f", l.block);
        if (l.statements >= 0) std::printf(" %12.3f", l.statements);
        std::printf("\n");
    }
    std::printf("%-32s %10.3f %10.3f %7.1f   (highest ratio %.1f; target 3)\n", "all", tb, tf, tb / tf, worst);
}

}  // namespace

int main(int argc, char** argv) {
    const int schools = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int pgSchools = argc > 2 ? std::atoi(argv[2]) : 10000;
    const bool statements = std::getenv("TAVO_BENCH_STATEMENTS") != nullptr;
    measure::withSqliteCensus([&](const std::string& path, bool reuse) {
        bench("SQLite", "sqlite:" + path, schools, statements, reuse);
    });
    if (pgSchools > 0)
        measure::withPgSchema([&](const std::string& conn, bool reuse) {
            bench("PostgreSQL", conn, pgSchools, statements, reuse);
        });
    return 0;
}
