// Save-as figures on the demo census: the repeater list (dw_rep_rptrbycaste_vs_reason_list, one
// row per school of the year, 40 figures a row) retrieved and saved as XLSX (with headers) and as
// CSV. Prints the rows, the times, the file sizes and the process's peak memory after each step.
// Target: the XLSX of the 50,000-school census under 150 MB peak.
//
//   build/bench/bench_saveas_xlsx [schools | DATABASE]
// A number (default 50000) makes a fresh demo census of that many schools first (in a child
// process, so that its memory is not counted); a path or connect string uses that database.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support.h"
#include "census/demo.h"
#include "platform/db/transaction.h"
#include "platform/layout/layout.h"
#include "platform/layout/saveas.h"
#include "platform/layout/store.h"
#include "tavo_source_dir.h"

using namespace tavo;
namespace fs = std::filesystem;

namespace {

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}


bool makeCensus(const std::string& path, int schools) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        census::DemoOptions opt;
        opt.schools = schools;
        census::DemoSummary sum;
        std::string message;
        const auto r = census::createDemoDatabase(path, opt, false, sum, message);
        if (r != census::DemoResult::Created) std::fprintf(stderr, "census: %s\n", message.c_str());
        ::_exit(r == census::DemoResult::Created ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string arg = argc > 1 ? argv[1] : "50000";
    const bool fresh = arg.find_first_not_of("0123456789") == std::string::npos;
    const fs::path dir = fs::temp_directory_path() / ("tavo-bench-saveas-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string conn = arg;
    if (fresh) {
        conn = (dir / "demo.db").string();
        const auto t0 = std::chrono::steady_clock::now();
        if (!makeCensus(conn, std::atoi(arg.c_str()))) return 1;
        std::printf("demo census of %s schools written in %.1f s (not measured below)\n", arg.c_str(), since(t0));
    }
    int code = 0;
    {
        db::Transaction tr;
        if (tr.connect({conn, {}, {}}) != 0) {
            std::fprintf(stderr, "connect: %s\n", tr.SQLErrText.c_str());
            return 1;
        }
        layout::DataStore store;
        store.setLayout(layout::loadLayoutFile(std::string(TAVO_GENERATED_LAYOUTS) +
                                               "/viewmaker/dw_rep_rptrbycaste_vs_reason_list.yaml"));
        store.setTransObject(&tr);
        const std::string year = census::demoYears().back();
        auto t0 = std::chrono::steady_clock::now();
        const long long rows = store.retrieve({db::Value(year), db::Value(), db::Value(), db::Value()});
        if (rows < 0) {
            std::fprintf(stderr, "retrieve: %s\n", store.lastError().c_str());
            return 1;
        }
        std::printf("repeater list %s: %lld rows x %d columns retrieved in %.2f s, peak %.0f MB\n", year.c_str(), rows,
                    store.columnCount(), since(t0), measure::peakMb());
        for (const auto type : {layout::SaveAsType::ExcelHeaders, layout::SaveAsType::CSVHeaders}) {
            const std::string file = (dir / ("list" + layout::saveAsExtension(type))).string();
            t0 = std::chrono::steady_clock::now();
            const std::string err = layout::saveAs(store, file, type).error();
            if (!err.empty()) {
                std::fprintf(stderr, "save: %s\n", err.c_str());
                code = 1;
                break;
            }
            std::printf("save as %-20s %6.2f s, %6.1f MB file, peak %.0f MB%s\n", layout::exporter(type).name, since(t0),
                        static_cast<double>(fs::file_size(file)) / 1e6, measure::peakMb(),
                        type == layout::SaveAsType::ExcelHeaders ? " (target < 150 MB)" : "");
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return code;
}
