// The widest raw-data grid (2012 code 1: 172 columns, one row per open school of the state) on
// the demo census, on SQLite and (with TAVO_TEST_PG) PostgreSQL, each side in a child process of
// its own with its time and its peak memory:
//  - the window's road: the grid generated and filled through the report window's function (its
//    rows held), then saved as XLSX and as CSV; beside it the same rows read by one plain SELECT
//    and written by the same library (libxlsxwriter, plain text). Target: within 2 times the
//    plain read and write, under 500 MB.
//  - the command line's road: the same function with the save written as the rows are read
//    (layout::StreamedSave), as CSV and as XLSX; beside it the database shell's own CSV export of
//    the same SELECT (`sqlite3 -csv`, psql's `\copy ... TO ... CSV`), run in the same run. Target:
//    the CSV within 1.3 times the shell's export, under 100 MB.
//
//   build/bench/bench_rawdata_grid [schools]      (default 50000)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "analytical/anareport.h"
#include "analytical/rawdata.h"
#include "analytical/report_surface.h"
#include "bench/support.h"
#include "census/demo.h"
#include "platform/db/dialect.h"
#include "platform/layout/saveas.h"
#include "platform/runtime/context.h"

using namespace tavo;
namespace fs = std::filesystem;

namespace {

// Runs f in a child process; its exit code.
int inChild(const std::function<int()>& f) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) {
        const int rc = f();
        std::fflush(stdout);
        ::_exit(rc);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Seconds of the three steps and the peak, written by the child to a file the parent reads.
struct Figures {
    double read = 0, xlsx = 0, csv = 0, peak = 0;
    long long rows = 0;
};

bool store(const std::string& file, const Figures& f) {
    std::ofstream out(file);
    out << f.read << " " << f.xlsx << " " << f.csv << " " << f.peak << " " << f.rows << "\n";
    return bool(out);
}
Figures load(const std::string& file) {
    Figures f;
    std::ifstream in(file);
    in >> f.read >> f.xlsx >> f.csv >> f.peak >> f.rows;
    return f;
}

std::string statement() {
    analytical::raw::Input in;
    in.quotedYear = *db::Dialect::quoteYear(census::demoYears().back());
    return *analytical::raw::select2012(1, in);
}

// Runs the report window's function for the grid on a connection of its own (as `tavo anarep --cat
// 5 --code 1` does), with `before` called on the store first; the function's own exit code, or 1.
int withRawGrid(const std::string& conn, const std::function<void(layout::DataStore&)>& before,
                const std::function<int(layout::DataStore&, const std::function<void()>& generate)>& run) {
    rt::Registry reg;
    rt::Globals g;
    db::Transaction tran;
    rt::ScriptedServices ui;
    rt::Context ctx{reg, g, tran, ui};
    if (tran.connect({conn, {}, {}}) != 0) return 1;
    analytical::StoreSurface dw(ctx);
    analytical::AnaWindowHost host;
    analytical::AnaReport w(ctx, dw, host);
    w.irepcode = 1;
    g.isyear = census::demoYears().back();
    before(dw.store());
    return run(dw.store(), [&] { analytical::raw::wf_generate_rawdata2012(w, g.isyear, std::string()); });
}

// The command line's road: the report window's function with the save written as it reads.
int streamed(const std::string& conn, const std::string& file, layout::SaveAsType type, const std::string& out) {
    layout::StreamedSave save(file, type);
    return withRawGrid(
        conn, [&](layout::DataStore& s) { s.streamRowsTo(&save); },
        [&](layout::DataStore& s, const std::function<void()>& generate) {
            Figures f;
            f.read = measure::seconds([&] {
                generate();
                if (!save.finish().ok()) std::exit(1);
            });
            f.rows = s.streamedRows();
            if (f.rows <= 0 || s.rowCount() != 0) return 1;
            f.peak = measure::peakMb();
            return store(out, f) ? 0 : 1;
        });
}

// The database shell's CSV export of the same SELECT: its wall time and peak memory.
Figures shellExport(bool pg, const std::string& conn, const fs::path& file) {
    std::string sql = statement();
    for (char& c : sql)
        if (c == '\n') c = ' ';
    std::fflush(stdout);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (pg) {
            const std::string copy = "\\copy (" + sql + ") TO '" + file.string() + "' CSV HEADER";
            ::execlp("psql", "psql", "-q", "-X", "-v", "ON_ERROR_STOP=1", conn.c_str(), "-c", copy.c_str(), nullptr);
        } else {
            std::FILE* out = std::freopen(file.c_str(), "w", stdout);
            if (out) ::execlp("sqlite3", "sqlite3", "-readonly", "-csv", "-header", conn.c_str(), sql.c_str(), nullptr);
        }
        ::_exit(127);
    }
    int status = 0;
    rusage use{};
    ::wait4(child, &status, 0, &use);
    Figures f;
    f.read = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.peak = static_cast<double>(use.ru_maxrss) / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) f.rows = -1;
    return f;
}

// Ours: the report window's function, then the report control's saves.
int ours(const std::string& conn, const fs::path& dir, const std::string& out) {
    // The rows read so far, told as `tavo anarep` tells them to its progress line.
    long long told = 0;
    return withRawGrid(
        conn, [&](layout::DataStore& s) { s.setRowProgress([&told](long long rows) { told = rows; }); },
        [&](layout::DataStore& s, const std::function<void()>& generate) {
            Figures f;
            f.read = measure::seconds(generate);
            if (told != s.rowCount()) return 1;
            f.rows = s.rowCount();
            if (f.rows <= 0) return 1;
            f.xlsx = measure::seconds([&] {
                if (!layout::saveAs(s, (dir / "ours.xlsx").string(), layout::SaveAsType::ExcelHeaders).ok())
                    std::exit(1);
            });
            f.csv = measure::seconds([&] {
                if (!layout::saveAs(s, (dir / "ours.csv").string(), layout::SaveAsType::CSVHeaders).ok()) std::exit(1);
            });
            f.peak = measure::peakMb();
            return store(out, f) ? 0 : 1;
        });
}

// The plain read and write: one SELECT into memory, the rows written straight with the library.
int plain(const std::string& conn, const fs::path& dir, const std::string& out) {
    db::Transaction tran;
    if (tran.connect({conn, {}, {}}) != 0) return 1;
    db::ResultSet rs;
    Figures f;
    f.read = measure::seconds([&] {
        if (tran.query(statement(), {}, rs) != 0) std::exit(1);
    });
    f.rows = static_cast<long long>(rs.rows.size());
    f.xlsx = measure::seconds([&] {
        lxw_workbook_options opt{};
        opt.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt((dir / "plain.xlsx").c_str(), &opt);
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        for (size_t c = 0; c < rs.columns.size(); ++c)
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), rs.columns[c].c_str(), nullptr);
        lxw_row_t r = 1;
        for (const auto& row : rs.rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                if (row[c].isNull()) continue;
                if (row[c].isNumber())
                    worksheet_write_number(ws, r, static_cast<lxw_col_t>(c), row[c].toDouble(), nullptr);
                else
                    worksheet_write_string(ws, r, static_cast<lxw_col_t>(c), row[c].toString().c_str(), nullptr);
            }
            ++r;
        }
        workbook_close(wb);
    });
    f.csv = measure::seconds([&] {
        std::ofstream csv(dir / "plain.csv", std::ios::binary);
        for (size_t c = 0; c < rs.columns.size(); ++c) csv << (c ? "," : "") << rs.columns[c];
        csv << "\r\n";
        for (const auto& row : rs.rows) {
            for (size_t c = 0; c < row.size(); ++c) csv << (c ? "," : "") << (row[c].isNull() ? "" : row[c].toString());
            csv << "\r\n";
        }
    });
    f.peak = measure::peakMb();
    return store(out, f) ? 0 : 1;
}

bool makeCensus(const std::string& conn, int schools) {
    return inChild([&] {
               census::DemoOptions opt;
               opt.schools = schools;
               census::DemoSummary sum;
               std::string message;
               const auto r = census::createDemoDatabase(conn, opt, true, sum, message);
               if (r != census::DemoResult::Created) std::fprintf(stderr, "census: %s\n", message.c_str());
               return r == census::DemoResult::Created ? 0 : 1;
           }) == 0;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

int compare(const char* backend, const std::string& conn, const fs::path& dir) {
    const bool pg = std::string(backend) == "PostgreSQL";
    std::printf("%-10s load %s\n", backend, loadAverage().c_str());
    // The command line's road and the shell's export first, in turns, so that both see the
    // same machine: each twice, the better of the two kept.
    Figures csv, xlsx, shell;
    for (int turn = 0; turn < 2; ++turn) {
        const std::string c = (dir / "streamed.txt").string(), x = (dir / "streamedx.txt").string();
        if (inChild([&] { return streamed(conn, (dir / "s.csv").string(), layout::SaveAsType::CSVHeaders, c); }) != 0 ||
            inChild([&] { return streamed(conn, (dir / "s.xlsx").string(), layout::SaveAsType::ExcelHeaders, x); }) !=
                0) {
            std::fprintf(stderr, "%s: a streamed save failed\n", backend);
            return 1;
        }
        const Figures sh = shellExport(pg, conn, dir / "shell.csv");
        if (sh.rows < 0) {
            std::fprintf(stderr, "%s: the shell's export failed\n", backend);
            return 1;
        }
        const Figures fc = load(c), fx = load(x);
        if (turn == 0 || fc.read < csv.read) csv = fc;
        if (turn == 0 || fx.read < xlsx.read) xlsx = fx;
        if (turn == 0 || sh.read < shell.read) shell = sh;
    }
    std::printf("  %-34s %6.2f s  peak %5.0f MB\n", "streamed CSV save (command line)", csv.read, csv.peak);
    std::printf("  %-34s %6.2f s  peak %5.0f MB\n", "streamed XLSX save (command line)", xlsx.read, xlsx.peak);
    std::printf("  %-34s %6.2f s  peak %5.0f MB\n", pg ? "psql \\copy ... CSV" : "sqlite3 -csv", shell.read,
                shell.peak);
    std::printf("  CSV / shell %.2f (target <= 1.3), peak %s 100 MB\n", shell.read > 0 ? csv.read / shell.read : 0.0,
                csv.peak < 100 && xlsx.peak < 100 ? "under" : "OVER");
    const std::string a = (dir / "ours.txt").string(), b = (dir / "plain.txt").string();
    if (inChild([&] { return ours(conn, dir, a); }) != 0 || inChild([&] { return plain(conn, dir, b); }) != 0) {
        std::fprintf(stderr, "%s: a run failed\n", backend);
        return 1;
    }
    const Figures o = load(a), p = load(b);
    const double ot = o.read + o.xlsx + o.csv, pt = p.read + p.xlsx + p.csv;
    std::printf("  %lld rows x 172 columns, the window's road (rows held):\n", o.rows);
    std::printf("  %-22s read %6.2f s  xlsx %6.2f s  csv %6.2f s  total %6.2f s  peak %5.0f MB\n", "raw-data grid",
                o.read, o.xlsx, o.csv, ot, o.peak);
    std::printf("  %-22s read %6.2f s  xlsx %6.2f s  csv %6.2f s  total %6.2f s  peak %5.0f MB\n",
                "plain SELECT + write", p.read, p.xlsx, p.csv, pt, p.peak);
    std::printf("  ratio %.2f (target <= 2), peak %s 500 MB\n", pt > 0 ? ot / pt : 0.0,
                o.peak < 500 ? "under" : "OVER");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int schools = argc > 1 ? std::atoi(argv[1]) : 50000;
    const fs::path dir = fs::temp_directory_path() / ("tavo-bench-rawdata-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int code = 0;
    measure::withSqliteCensus([&](const std::string& path, bool reuse) {
        if (!reuse && !makeCensus(path, schools)) code = 1;
        if (code == 0) code |= compare("SQLite", path, dir);
    });
    measure::withPgSchema([&](const std::string& conn, bool reuse) {
        if (!reuse && !makeCensus(conn, schools)) code = 1;
        if (code == 0) code |= compare("PostgreSQL", conn, dir);
    });
    std::error_code ec;
    fs::remove_all(dir, ec);
    return code;
}
