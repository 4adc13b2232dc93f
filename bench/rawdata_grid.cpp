// The widest raw-data grid (2012 code 1: 172 columns, one row per open school of the state) on
// the demo census, on SQLite and (with TAVO_TEST_PG) PostgreSQL: the grid generated and filled
// through the report window's function, then saved as XLSX and as CSV, against the same rows read
// by one plain SELECT and written by the same library (libxlsxwriter, plain text). Each side runs
// in a child process of its own, so each reports its own peak memory. Targets: within 2 times the
// plain read and write, under 500 MB.
//
//   build/bench/bench_rawdata_grid [schools]      (default 50000)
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

// Ours: the report window's function, then the report control's saves.
int ours(const std::string& conn, const fs::path& dir, const std::string& out) {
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
    Figures f;
    // The rows read so far, told as `tavo anarep` tells them to its progress line.
    long long told = 0;
    dw.store().setRowProgress([&told](long long rows) { told = rows; });
    f.read = measure::seconds([&] { analytical::raw::wf_generate_rawdata2012(w, g.isyear, std::string()); });
    if (told != dw.store().rowCount()) return 1;
    f.rows = dw.store().rowCount();
    if (f.rows <= 0) return 1;
    f.xlsx = measure::seconds([&] {
        if (!layout::saveAs(dw.store(), (dir / "ours.xlsx").string(), layout::SaveAsType::ExcelHeaders).ok())
            std::exit(1);
    });
    f.csv = measure::seconds([&] {
        if (!layout::saveAs(dw.store(), (dir / "ours.csv").string(), layout::SaveAsType::CSVHeaders).ok())
            std::exit(1);
    });
    f.peak = measure::peakMb();
    return store(out, f) ? 0 : 1;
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
        for (size_t c = 0; c < rs.columns.size(); ++c) worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), rs.columns[c].c_str(), nullptr);
        lxw_row_t r = 1;
        for (const auto& row : rs.rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                if (row[c].isNull()) continue;
                if (row[c].isNumber()) worksheet_write_number(ws, r, static_cast<lxw_col_t>(c), row[c].toDouble(), nullptr);
                else worksheet_write_string(ws, r, static_cast<lxw_col_t>(c), row[c].toString().c_str(), nullptr);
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

int compare(const char* backend, const std::string& conn, const fs::path& dir) {
    const std::string a = (dir / "ours.txt").string(), b = (dir / "plain.txt").string();
    if (inChild([&] { return ours(conn, dir, a); }) != 0 || inChild([&] { return plain(conn, dir, b); }) != 0) {
        std::fprintf(stderr, "%s: a run failed\n", backend);
        return 1;
    }
    const Figures o = load(a), p = load(b);
    const double ot = o.read + o.xlsx + o.csv, pt = p.read + p.xlsx + p.csv;
    std::printf("%-10s %lld rows x 172 columns\n", backend, o.rows);
    std::printf("  %-22s read %6.2f s  xlsx %6.2f s  csv %6.2f s  total %6.2f s  peak %5.0f MB\n", "raw-data grid", o.read,
                o.xlsx, o.csv, ot, o.peak);
    std::printf("  %-22s read %6.2f s  xlsx %6.2f s  csv %6.2f s  total %6.2f s  peak %5.0f MB\n", "plain SELECT + write",
                p.read, p.xlsx, p.csv, pt, p.peak);
    std::printf("  ratio %.2f (target <= 2), peak %s 500 MB\n", pt > 0 ? ot / pt : 0.0, o.peak < 500 ? "under" : "OVER");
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
