// Subsystems 4 and 8 on a 50,000-school census: each builder's time over all districts beside
// the floor, one grouped scan of the same census rows for the whole year, and for the count
// builders the statement-by-statement form. SQLite always; PostgreSQL when TAVO_TEST_PG holds a
// libpq connect string (a scratch schema is created and dropped).
//
//   build/bench/bench_builders_compile [schools]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "builders/count.h"
#include "builders/school/facilities.h"
#include "builders/school/year_base.h"
#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "host/libraries.h"

using namespace tavo;

namespace {

const std::string kYear = "2012-13";
constexpr int kDistricts = 10, kBlocksPerDistrict = 10;

double seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Rows in multi-row INSERTs of up to 200 rows.
class Inserter {
public:
    Inserter(db::Transaction& tr, std::string head, int columns) : tr_(tr), head_(std::move(head)), cols_(columns) {}
    ~Inserter() { flush(); }
    void add(db::Values row) {
        for (auto& v : row) values_.push_back(std::move(v));
        if (++rows_ == 200) flush();
    }
    void flush() {
        if (!rows_) return;
        std::string sql = head_ + " VALUES ";
        for (int r = 0; r < rows_; ++r) {
            sql += r ? ", (" : "(";
            for (int c = 0; c < cols_; ++c) sql += c ? ", ?" : "?";
            sql += ")";
        }
        if (tr_.execute(sql, values_) != 0) std::fprintf(stderr, "insert: %s\n", tr_.SQLErrText.c_str());
        values_.clear();
        rows_ = 0;
    }

private:
    db::Transaction& tr_;
    std::string head_;
    int cols_;
    db::Values values_;
    int rows_ = 0;
};

void generate(db::Transaction& tr, int schools) {
    census::createCensusTables(tr);
    catalogue::createResultTables(tr);
    tr.execute("INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES ('09', ?, 'DEMO', 5, 8)",
               {kYear});
    {
        Inserter blocks(tr, "INSERT INTO KARVO_Block (BlkCd, BlkName)", 2);
        for (int d = 1; d <= kDistricts; ++d)
            for (int b = 1; b <= kBlocksPerDistrict; ++b) {
                char code[8];
                std::snprintf(code, sizeof code, "09%02d%02d", d, b);
                blocks.add({std::string(code), "Block " + std::string(code)});
            }
    }
    Inserter key(tr, "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, SchCat, SchMgt, RurUrb, SchStatus, CluCd)", 8);
    Inserter master(tr,
                    "INSERT INTO KARVO_Master (SchCd, Ac_Year, DistCd, SchCat, SchMgt, RurUrb, SchStatus, CluCd, "
                    "VisitsCRC, VisitsBRC, WorkDays)",
                    11);
    Inserter bld(tr,
                 "INSERT INTO KARVO_BldEqp (SchCd, Ac_Year, ClRooms, ClGood, ClMinor, ClMajor, Toilet_C, Toilet_G, "
                 "Electric_YN, BndryWall, BldStatus, Water, Blackboard, Computer, Ramps_YN, BookBank_YN, PGround_YN, "
                 "MedChk_YN, AnandClass)",
                 19);
    Inserter tch(tr, "INSERT INTO KARVO_Teacher (SchCd, Ac_Year, SlNo, Sex)", 4);
    Inserter enr(tr, "INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B, C1_G, C6_B, C9_G)",
                 8);
    const int perBlock = schools / (kDistricts * kBlocksPerDistrict);
    for (int i = 0; i < kDistricts * kBlocksPerDistrict * perBlock; ++i) {
        const int d = i / (kBlocksPerDistrict * perBlock) + 1, b = i / perBlock % kBlocksPerDistrict + 1,
                  s = i % perBlock;
        char code[32], clu[32];
        std::snprintf(code, sizeof code, "09%02d%02d%03d%02d", d, b, s / 5 + 1, s % 5 + 1);
        std::snprintf(clu, sizeof clu, "09%02d%02d%04d", d, b, s / 50);
        const std::string sch = code, dist = sch.substr(0, 4);
        const int cat = i % 7 == 6 ? 9 : i % 5 + 1, mgt = i % 11 == 10 ? 9 : i % 6 + 1, rur = i % 9 == 8 ? 9 : i % 2 + 1;
        key.add({sch, kYear, dist, cat, mgt, rur, i % 50 == 0 ? 1 : 0, std::string(clu)});
        master.add({sch, kYear, dist, cat, mgt, rur, i % 50 == 0 ? 1 : 0, std::string(clu), i % 7, i % 3, 200});
        bld.add({sch, kYear, i % 9, i % 5, i % 3, i % 2, i % 3 == 0 ? 1 : 2, i % 4 == 0 ? 1 : 2, i % 2 + 1, i % 6,
                 i % 5 + 1, i % 6, i % 4, i % 3, i % 2 + 1, i % 3 == 0 ? 1 : 2, i % 2 + 1, i % 2 + 1, i % 4});
        for (int t = 1; t <= i % 4 + 1; ++t) tch.add({sch, kYear, t, t % 3 == 0 ? 9 : t % 2 + 1});
        for (int c = 1; c <= 4; ++c) enr.add({sch, kYear, 1, c, i % 40, i % 30, i % 20, i % 10});
    }
    key.flush();
    master.flush();
    bld.flush();
    tch.flush();
    enr.flush();
    tr.commit();
    // Statistics for the planner, as a maintained database has them.
    for (const char* t : {"KARVO_KeyVar", "KARVO_Master", "KARVO_BldEqp", "KARVO_Teacher", "KARVO_Enrolment09",
                          "KARVO_Block"})
        tr.executeImmediate(std::string("ANALYZE ") + t);
    tr.commit();
}

// One grouped scan over the year's census rows that a count member reads.
std::string countFloor(const builders::CountBuilder& b) {
    std::string s = "SELECT SUBSTR(k.SchCd, 1, 6), COALESCE(k.SchMgt, 9), COALESCE(k.RurUrb, 9)";
    if (!b.classExpr.empty()) s += ", " + b.classExpr;
    for (const auto& c : b.columns)
        s += ", SUM(CASE WHEN k.SchCat " + c.categoryTest + " THEN " +
             (b.sumColumn.empty() ? std::string("1") : "COALESCE(" + b.sumColumn + ", 0)") + " ELSE 0 END)";
    s += " FROM " + b.from + " WHERE k.Ac_Year = ?";
    if (!b.condition.empty()) s += " AND (" + b.condition + ")";
    s += " GROUP BY SUBSTR(k.SchCd, 1, 6), k.SchMgt, k.RurUrb";
    if (!b.classExpr.empty()) s += ", " + b.classExpr;
    return s;
}

const char* kBaseFloor =
    "SELECT m.SchCd, COALESCE(m.SchCat, 9), COALESCE(b.ClRooms, 0), e.n, t.m, t.f FROM KARVO_Master m "
    "LEFT JOIN KARVO_BldEqp b ON b.SchCd = m.SchCd AND b.Ac_Year = m.Ac_Year "
    "LEFT JOIN (SELECT SchCd, SUM(COALESCE(C1_B, 0) + COALESCE(C1_G, 0) + COALESCE(C6_B, 0)) AS n FROM "
    "KARVO_Enrolment09 WHERE Ac_Year = ? AND ItemIdGroup = 1 GROUP BY SchCd) e ON e.SchCd = m.SchCd "
    "LEFT JOIN (SELECT SchCd, SUM(CASE WHEN Sex = 1 THEN 1 ELSE 0 END) AS m, SUM(CASE WHEN Sex = 2 THEN 1 ELSE 0 END) "
    "AS f FROM KARVO_Teacher WHERE Ac_Year = ? GROUP BY SchCd) t ON t.SchCd = m.SchCd "
    "WHERE m.Ac_Year = ? AND COALESCE(m.SchStatus, 1) = 0";

const char* kGradeFloor =
    "SELECT k.SchCd, t.n, b.c, m.v FROM KARVO_KeyVar k "
    "LEFT JOIN (SELECT SchCd, COUNT(SlNo) AS n FROM KARVO_Teacher WHERE Ac_Year = ? GROUP BY SchCd) t ON t.SchCd = "
    "k.SchCd LEFT JOIN (SELECT SchCd, SUM(ClRooms) AS c FROM KARVO_BldEqp WHERE Ac_Year = ? GROUP BY SchCd) b ON "
    "b.SchCd = k.SchCd LEFT JOIN (SELECT SchCd, SUM(VisitsCRC) AS v FROM KARVO_Master WHERE Ac_Year = ? GROUP BY "
    "SchCd) m ON m.SchCd = k.SchCd LEFT JOIN (SELECT SchCd, SUM(C1_TotB) AS e FROM KARVO_TotEnrolment WHERE Ac_Year = "
    "? GROUP BY SchCd) e ON e.SchCd = k.SchCd WHERE k.Ac_Year = ? AND COALESCE(k.SchStatus, 1) = 0";

double floorScan(db::Transaction& tr, const std::string& sql, int years) {
    db::ResultSet rs;
    db::Values binds(years, db::Value(kYear));
    return seconds([&] { tr.query(sql, binds, rs); });
}

struct Line {
    std::string name;
    double builder = 0, floor = 0, statements = -1;
};

void bench(const std::string& label, const std::string& conn, int schools) {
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
    const double gen = seconds([&] { generate(tr, schools); });
    std::printf("\n%s: %d schools in %d districts of %d blocks (census written in %.1f s)\n", label.c_str(), schools,
                kDistricts, kBlocksPerDistrict, gen);
    auto overDistricts = [&](const std::function<void()>& f) {
        return seconds([&] {
            for (int d = 1; d <= kDistricts; ++d) {
                char code[8];
                std::snprintf(code, sizeof code, "09%02d", d);
                g.isstatcd = code;
                f();
            }
        });
    };
    std::vector<Line> lines;
    lines.push_back({"f_sch_anarepbymcr_2012",
                     overDistricts([&] { ctx.call("f_sch_anarepbymcr_2012", {kYear}); }), floorScan(tr, kBaseFloor, 3)});
    lines.push_back({"f_sch_schgrade_2k6", overDistricts([&] { ctx.call("f_sch_schgrade_2k6", {kYear}); }),
                     floorScan(tr, kGradeFloor, 5)});
    std::vector<const builders::CountBuilder*> members = {&school_year::schoolsByTeachers()};
    for (const auto& b : school::facilityBuilders()) members.push_back(&b);
    for (const auto* b : members) {
        Line l{b->name};
        l.builder = overDistricts([&] { builders::runCount(ctx, *b, kYear); });
        l.floor = floorScan(tr, countFloor(*b), 1);
        l.statements = overDistricts([&] { builders::runCount(ctx, *b, kYear, builders::Mode::Statements); });
        lines.push_back(l);
    }
    double tb = 0, tf = 0;
    std::printf("%-26s %10s %10s %7s %12s\n", "builder", "builder s", "floor s", "ratio", "statements s");
    for (const auto& l : lines) {
        tb += l.builder;
        tf += l.floor;
        std::printf("%-26s %10.3f %10.3f %7.1f", l.name.c_str(), l.builder, l.floor, l.builder / l.floor);
        if (l.statements >= 0) std::printf(" %12.3f", l.statements);
        std::printf("\n");
    }
    std::printf("%-26s %10.3f %10.3f %7.1f\n", "all", tb, tf, tb / tf);
}

}  // namespace

int main(int argc, char** argv) {
    const int schools = argc > 1 ? std::atoi(argv[1]) : 50000;
    const std::string dir = std::filesystem::temp_directory_path() / ("tavo_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    bench("SQLite", "sqlite:" + dir + "/census.db", schools);
    std::filesystem::remove_all(dir);
    if (const char* pg = std::getenv("TAVO_TEST_PG"); pg && *pg) {
        const std::string schema = "tavo_bench_" + std::to_string(getpid());
        db::Transaction admin;
        if (admin.connect(db::ConnectParams{pg, {}, {}}) == 0) {
            admin.executeImmediate("CREATE SCHEMA " + schema);
            admin.commit();
            bench("PostgreSQL", std::string(pg) + " options='-csearch_path=" + schema + "'", schools);
            admin.executeImmediate("DROP SCHEMA " + schema + " CASCADE");
            admin.commit();
        }
    }
    return 0;
}
