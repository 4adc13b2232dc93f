// Retrieves 100,000 rows into a data store, evaluates three computed fields per row, and saves
// the rows as XLSX and as a report file. Prints the time of each step.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/db/transaction.h"
#include "platform/layout/saveas.h"
#include "platform/layout/store.h"

using namespace tavo;
using Clock = std::chrono::steady_clock;

// Fractional milliseconds from a to b, so a must be the earlier point; swapped arguments give a
// negative figure.
static double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    // The process id in the name keeps two runs at the same time from sharing a database file.
    const std::string dir = std::filesystem::temp_directory_path() / ("tavo_bench_layout_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    db::Transaction tr;
    if (tr.connect({"sqlite:" + dir + "/bench.db", {}, {}}) != 0) {
        std::fprintf(stderr, "connect: %s\n", tr.SQLErrText.c_str());
        return 1;
    }
    tr.execute("CREATE TABLE enr (distcd CHAR(4), name VARCHAR(30), boys INTEGER, girls INTEGER, rural INTEGER)");
    // The figures follow from i alone, so runs of equal size hold equal data. Row i = 100 gets
    // district 1000, 3 boys, 11 girls and rural 18; each third row, from i = 0, has a null rural.
    for (int i = 0; i < rows; ++i)
        tr.execute("INSERT INTO enr VALUES (?, ?, ?, ?, ?)",
                   {std::to_string(1000 + i % 50), "District " + std::to_string(i % 50), i % 97, i % 89,
                    i % 3 == 0 ? db::Value() : db::Value(i % 41)});
    tr.commit();

    layout::DataStore store;
    // Both percentages build on total, itself a computed field. Boys and girls are both 0 at i = 0
    // and again each 8,633 rows (97 * 89), so the divisor is 0 there.
    store.setLayout(layout::parseLayout(R"YAML(name: bench
arguments: [{name: TMin, type: number}]
sql: "SELECT distcd, name, boys, girls, rural FROM enr WHERE boys >= :TMin"
columns: [distcd, name, boys, girls, rural]
computed:
  - {name: total, expression: "boys + girls"}
  - {name: girls_pct, expression: "If(IsNull(girls / total), 0, girls / total * 100)"}
  - {name: rural_share, expression: "rural / total * 100"}
)YAML", "bench.yaml"));
    store.setTransObject(&tr);

    const auto t0 = Clock::now();
    // Boys is never below 0, so TMin = 0 lets each inserted row through.
    const long long n = store.retrieve({0});
    const auto t1 = Clock::now();
    double check = 0;
    // Store rows count from 1 to n inclusive. Summing the values puts each result to use, and the
    // printed sum can be compared between runs of the same size.
    for (long long r = 1; r <= n; ++r)
        for (const char* f : {"total", "girls_pct", "rural_share"}) check += store.getItem(r, f).toDouble();
    const auto t2 = Clock::now();
    // The error texts are only kept here and tested after t5, so no checking falls inside a timed
    // step.
    const std::string xerr = layout::saveAs(store, dir + "/bench.xlsx", layout::SaveAsType::ExcelHeaders).error();
    const auto t3 = Clock::now();
    const std::string perr = layout::writeReportFile(store, dir + "/bench.psr").error();
    const auto t4 = Clock::now();
    // A second store with no layout or transaction set: whatever it holds afterwards came from the
    // report file, which makes its row count a check of the round trip.
    layout::DataStore back;
    const std::string rerr = layout::readReportFile(dir + "/bench.psr", back).error();
    const auto t5 = Clock::now();
    if (!xerr.empty() || !perr.empty() || !rerr.empty() || back.rowCount() != n) {
        std::fprintf(stderr, "failed: %s %s %s\n", xerr.c_str(), perr.c_str(), rerr.c_str());
        return 1;
    }
    std::printf("rows                          %lld\n", n);
    std::printf("retrieve                      %8.1f ms\n", ms(t0, t1));
    std::printf("3 computed fields per row     %8.1f ms  (checksum %.0f)\n", ms(t1, t2), check);
    std::printf("save as XLSX                  %8.1f ms  (%ju bytes)\n", ms(t2, t3),
                static_cast<std::uintmax_t>(std::filesystem::file_size(dir + "/bench.xlsx")));
    std::printf("save as report file (.PSR)    %8.1f ms  (%ju bytes)\n", ms(t3, t4),
                static_cast<std::uintmax_t>(std::filesystem::file_size(dir + "/bench.psr")));
    std::printf("read the report file back     %8.1f ms\n", ms(t4, t5));

    // A number list binds one parameter per element (SQLite takes at most 32,766).
    layout::DataStore listed;
    listed.setLayout(layout::parseLayout(R"YAML(name: bench_list
arguments: [{name: TIds, type: number list}]
sql: "SELECT distcd, boys FROM enr WHERE boys IN (:TIds)"
columns: [distcd, boys]
)YAML", "bench_list.yaml"));
    listed.setTransObject(&tr);
    // Boys runs from 0 to 96, so both lists match the same rows and the two times differ by the
    // length of the list, not by the result. Both sizes stay under the parameter limit.
    for (int k : {10000, 30000}) {
        std::vector<db::Value> ids;
        for (int i = 0; i < k; ++i) ids.push_back(db::Value(i));
        const auto a = Clock::now();
        const long long got = listed.retrieve({layout::ArgValue(std::move(ids))});
        const auto b = Clock::now();
        // A negative count means the retrieve failed; 0 would be a valid, empty result.
        if (got < 0) {
            std::fprintf(stderr, "list retrieve: %s\n", listed.lastError().c_str());
            return 1;
        }
        std::printf("retrieve, list of %5d        %8.1f ms\n", k, ms(a, b));
    }
    std::filesystem::remove_all(dir);
    return 0;
}
