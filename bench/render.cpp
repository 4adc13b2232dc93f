// Report rendering figures: a 2,000-row tabular report (two lines of 12 figures per row, groups
// with trailers, a summary) and 200 free-form report cards (sections side by side, 60 figures a
// card), each measured and page-broken (ReportDocument), then written to PDF. Layouts and rows
// are made here; no database.
//
//   build/bench/bench_render [rows] [cards] [census [year]]     (62000 rows: about 3,000 pages)
// With a census database (made by `tavo demo-db`), also a district report retrieved from it and
// paginated: dw_rep_enrbycaste_dst for the year (2012-13 unless given).
// Prints each report's times (wall clock and CPU) beside the peak memory of the process so far
// (before the report, after its pagination, after its PDF), and, at the end, the peak of the run.
#include <QApplication>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/db/transaction.h"
#include "platform/layout/layout.h"
#include "platform/runtime/registry.h"
#include "platform/layout/store.h"
#include "platform/ui/render.h"
#include "tavo_source_dir.h"

using namespace tavo;

namespace {

// Seconds on the steady clock, which changes to the system time don't disturb.
double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Builds the layout as YAML text, with loops for the repeated cells. A row prints as two lines:
// Boys with c1 to c12, and Girls with c13 to c24 under the same twelve grid columns. Indentation
// inside the strings is part of the YAML and must stay in step between the pieces.
std::string tabularLayout() {
    std::string y = R"(name: b_tabular
orientation: landscape
arguments: [{name: TYear, type: string}]
columns:
  - {name: dist, type: string}
  - {name: school, type: string}
)";
    for (int c = 1; c <= 24; ++c) y += "  - {name: c" + std::to_string(c) + ", type: number}\n";
    y += R"(groups:
  - by: [dist]
    header: [{text: "District :"}, {column: dist}]
    trailer:
      - {text: "District Total", over: [school, line]}
)";
    // The trailer totals c1 to c12, the figures of the first line, over the rows of one district;
    // the summary further down uses the same sums without "for group 1".
    for (int c = 1; c <= 12; ++c)
        y += "      - {expression: \"Sum(c" + std::to_string(c) + " for group 1)\", align: right, over: c" +
             std::to_string(c) + "}\n";
    // The grid names the 14 columns that cells elsewhere refer to with "over". All but line are
    // data columns; line is the name given to the "Boys" text in the detail band.
    y += "grid: [school, line";
    for (int c = 1; c <= 12; ++c) y += ", c" + std::to_string(c);
    y += R"(]
bands:
  header:
    - {text: "E n r o l m e n t   b y   C l a s s", align: center}
    - {text: "Year  :", row: 1}
    - {expression: "TYear", row: 1}
    - {text: "School", row: 2, over: school}
    - {text: "Line", row: 2, over: line}
)";
    for (int c = 1; c <= 12; ++c)
        y += "    - {text: \"Class " + std::to_string(c) + "\", row: 2, over: c" + std::to_string(c) + "}\n";
    y += "  detail:\n    - {column: school}\n    - {text: \"Boys\", name: line}\n";
    for (int c = 1; c <= 12; ++c) y += "    - {column: c" + std::to_string(c) + ", format: \"#,##0\", align: right}\n";
    y += "    - {text: \"Girls\", row: 1, over: line}\n";
    // Taking 12 off the number sets each figure of the second line below its partner: c13 goes
    // over c1, c24 over c12.
    for (int c = 13; c <= 24; ++c)
        y += "    - {column: c" + std::to_string(c) + ", format: \"#,##0\", align: right, row: 1, over: c" +
             std::to_string(c - 12) + "}\n";
    y += "  summary:\n    - {text: \"All Districts\", over: [school, line]}\n";
    for (int c = 1; c <= 12; ++c)
        y +=
            "    - {expression: \"Sum(c" + std::to_string(c) + ")\", align: right, over: c" + std::to_string(c) + "}\n";
    // The total page count is known only once all rows have been broken into pages, so this footer
    // depends on the finished pagination.
    y += "  footer:\n    - {expression: \"Today()\", format: \"dd, mmmm yyyy hh:mm AM/PM\"}\n"
         "    - {expression: \"'Page ' + Page() + ' of ' + PageCount()\", align: right}\n";
    return y;
}

// Builds the card layout as YAML text. One counter, v, runs on through the three blocks of
// figures: v1 to v20 go to the left section, v21 to v40 to the right one and v41 to v60 to the
// rooms.
std::string cardLayout() {
    std::string y = R"(name: b_cards
style: freeform
arguments: [{name: TYear, type: string}]
columns:
  - {name: blkname, type: string}
)";
    for (int c = 1; c <= 60; ++c) y += "  - {name: v" + std::to_string(c) + ", type: number}\n";
    // The six widths of the left section answer to the label and five figures that each of its
    // rows gets below.
    y += R"(sections:
  - {name: ident, title: "Identification"}
  - {name: left, title: "Indicators", side: left, widths: [4, 1, 1, 1, 1, 1]}
  - {name: right, title: "Enrolment", side: right}
  - {name: rooms, title: "Classrooms"}
bands:
  header:
    - {expression: "'BLOCK REPORT CARD : ' + TYear", align: center}
  detail:
    - {text: "Block", section: ident}
    - {column: blkname, section: ident}
)";
    int v = 1;
    for (int r = 0; r < 4; ++r) {
        y += "    - {text: \"Indicator " + std::to_string(r + 1) + "\", section: left, row: " + std::to_string(r) +
             "}\n";
        for (int k = 0; k < 5; ++k, ++v)
            y += "    - {column: v" + std::to_string(v) +
                 ", format: \"0.0\", section: left, row: " + std::to_string(r) + "}\n";
    }
    for (int r = 0; r < 4; ++r) {
        y += "    - {text: \"Grade " + std::to_string(r + 1) + "\", section: right, row: " + std::to_string(r) + "}\n";
        for (int k = 0; k < 5; ++k, ++v)
            y += "    - {column: v" + std::to_string(v) + ", section: right, row: " + std::to_string(r) + "}\n";
    }
    for (int r = 0; r < 2; ++r) {
        y += "    - {text: \"Category " + std::to_string(r + 1) + "\", section: rooms, row: " + std::to_string(r) +
             "}\n";
        // The test on v stops the loop from naming a column that isn't declared above, should the
        // row or figure counts be raised. With 2 rows of 10 it ends exactly at v60.
        for (int k = 0; k < 10 && v <= 60; ++k, ++v)
            y += "    - {column: v" + std::to_string(v) + ", section: rooms, row: " + std::to_string(r) + "}\n";
    }
    y += "  footer:\n    - {expression: \"'Page ' + Page() + ' of ' + PageCount()\", align: right}\n";
    return y;
}

// CPU time of the process so far (user and system): steadier than the wall clock on a shared machine.
double cpu() {
    // Whole seconds and microseconds are summed apart and joined at the end, so a microsecond sum
    // above one million needs no carry: 1.7 s user and 0.6 s system give 1 + 1.3 = 2.3.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The peak resident memory of the process so far (VmHWM), in MB.
double peakMb() {
    // Linux reports ru_maxrss in kilobytes, so 204800 becomes 200 MB. The value never falls during
    // the life of the process.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Times one loaded store through pagination and PDF writing, and prints one line. As the peak only
// grows, the "before" figure of a later report includes what earlier ones used, so the order of
// the calls matters when reading it.
void run(const char* what, layout::DataStore& store, const std::string& pdf) {
    const double before = peakMb();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu();
    // The constructor does the measuring and page-breaking, so this one line is the whole
    // paginating step.
    const ui::ReportDocument doc(store, {100, false});
    const double paginate = since(t0), paginateCpu = cpu() - c0;
    const double paginated = peakMb();
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = cpu();
    const std::string err = ui::writePdf(doc, pdf).error();
    const double write = since(t1), writeCpu = cpu() - c1;
    // Tested after both clocks are read. A failed write ends the whole process, so no later report
    // is run.
    if (!err.empty()) {
        std::fprintf(stderr, "%s: %s\n", what, err.c_str());
        std::exit(1);
    }
    std::printf(
        "%-28s %6lld rows %5d pages   measure+paginate %6.3f s (CPU %6.3f s)   PDF %6.3f s (CPU %6.3f s)   %7.1f kB"
        "   peak %.0f MB (%.0f before, %.0f after paginating)\n",
        what, store.rowCount(), doc.pageCount(), paginate, paginateCpu, write, writeCpu,
        static_cast<double>(std::filesystem::file_size(pdf)) / 1024.0, peakMb(), before, paginated);
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display or a chosen platform, Qt is told to draw offscreen. This must come before
    // the QApplication, which picks its platform plugin when constructed.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to these, so they must live as long as app. The benchmark's
    // own arguments are not passed on to Qt.
    int qargc = 1;
    char name[] = "bench_render";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 2000;
    const long long cards = argc > 2 ? std::atoll(argv[2]) : 200;
    const std::string dir = std::filesystem::temp_directory_path().string();

    layout::DataStore tab;
    std::vector<db::Values> data;
    // A negative count cast to size_t would become a huge number and make reserve throw; max turns
    // it into 0, and the loop below then adds no rows.
    data.reserve(static_cast<size_t>(std::max(0LL, rows)));
    for (long long r = 1; r <= rows; ++r) {
        // Rows come in district order, 100 to a district: rows 1 to 100 are District 1, row 101
        // starts District 2. The default 2,000 rows so make 20 groups.
        db::Values v = {db::Value("District " + std::to_string((r - 1) / 100 + 1)),
                        db::Value("School " + std::to_string(r))};
        // Two names and 24 figures, in the order in which the layout declares its columns.
        v.reserve(26);
        // Repeatable figures from 0 to 4999; row 1, column 1 gives 37 + 11 = 48.
        for (int c = 1; c <= 24; ++c) v.emplace_back(static_cast<long long>((r * 37 + c * 11) % 5000));
        data.push_back(std::move(v));
    }
    tab.loadSaved(layout::parseLayout(tabularLayout(), "b_tabular.yaml"), {layout::ArgValue("2012-13")},
                  std::move(data));
    run("tabular report", tab, dir + "/bench_render_tabular.pdf");

    layout::DataStore card;
    std::vector<db::Values> cardRows;
    for (long long r = 1; r <= cards; ++r) {
        db::Values v = {db::Value("Block " + std::to_string(r))};
        // Figures from 0.0 to 99.9 in tenths: card 1, v1 gives (13 + 7) / 10 = 2.0.
        for (int c = 1; c <= 60; ++c) v.emplace_back(static_cast<double>((r * 13 + c * 7) % 1000) / 10.0);
        cardRows.push_back(std::move(v));
    }
    card.loadSaved(layout::parseLayout(cardLayout(), "b_cards.yaml"), {layout::ArgValue("2010-11")},
                   std::move(cardRows));
    run("report cards", card, dir + "/bench_render_cards.pdf");
    if (argc > 3) {
        db::Transaction tr;
        if (tr.connect({std::string("sqlite:") + argv[3], {}, {}}) != 0) {
            std::fprintf(stderr, "connect: %s\n", tr.SQLErrText.c_str());
            return 1;
        }
        rt::Registry reg;
        // Both folders are registered before setDataObject looks the layout up by name in this
        // registry.
        reg.addLayoutFolder(TAVO_SOURCE_DIR "/layouts/viewmaker", "viewmaker");
        reg.addLayoutFolder(TAVO_GENERATED_LAYOUTS "/viewmaker", "viewmaker");
        layout::DataStore dst(&reg);
        if (!dst.setDataObject("dw_rep_enrbycaste_dst")) return 1;
        dst.setTransObject(&tr);
        const auto t0 = std::chrono::steady_clock::now();
        const std::string year = argc > 4 ? argv[4] : "2012-13";
        // Only the year is given; the other three arguments are passed as null.
        const long long n = dst.retrieve({layout::ArgValue(year), layout::ArgValue(db::Value()),
                                          layout::ArgValue(db::Value()), layout::ArgValue(db::Value())});
        const double retrieved = since(t0);
        // t0 is not restarted, so the last figure printed covers both steps: 0.4 s retrieve and
        // 1.0 s in all would mean 0.6 s of paginating.
        const ui::ReportDocument doc(dst, {100, false});
        std::printf(
            "district report (enrolment by caste, %s) %lld rows %d pages   retrieve %.3f s   retrieve+paginate %.3f "
            "s\n",
            year.c_str(), n, doc.pageCount(), retrieved, since(t0));
    }
    // Read last, so the figure covers every report that was run.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak memory %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    return 0;
}
