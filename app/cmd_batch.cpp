// tavo batch: the "Save reports" window's batch from the command line. The options set the
// selection as the window's level radios, place lists, selectors and "Save all" boxes leave it;
// the year is refused while its records changed since the last compilation, as the window's Save
// refuses it; then the batch loop (predesigned/batch.h) saves one file per combination into the
// folder, with a progress bar, and ends with the number saved, empty and failed.
#include <filesystem>
#include <iostream>
#include <memory>
#include <tuple>

#include <QApplication>

#include "app/cli_session.h"
#include "app/commands.h"
#include "app/save_store.h"
#include "app/interrupt.h"
#include "app/progress.h"
#include "platform/db/schema.h"
#include "platform/ui/render.h"
#include "predesigned/batch.h"
#include "predesigned/batch_tables.h"
#include "predesigned/dispatch.h"
#include "predesigned/launch.h"

namespace tavo::app {

namespace {

struct BatchOptions {
    std::string conn, folder, format = "csv", district, block, year, phase;
    double code = 0;  // a whole number
    std::optional<long long> level;
    std::optional<long long> mgt, cat, area, tchcat;
    bool allMgt = false, allCat = false, allArea = false, allTch = false, allPhase = false;
    bool yes = false, no = false;
};

int batchRun(const BatchOptions& o);

}  // namespace

Run defineBatch(CLI::App& cmd) {
    auto o = std::make_shared<BatchOptions>();
    cmd.add_option("--db", o->conn, "The database")->required()->type_name("CONN");
    addReportCodeAndLevel(cmd, o->code, o->level);
    cmd.add_option("--district", o->district, "District code (isdistcd); default the first district of the list")
        ->check(districtForm())
        ->type_name("D");
    cmd.add_option("--block", o->block, "Block code (isblk); default the district's first block")->type_name("B");
    cmd.add_option("--year", o->year, "Academic year (isyear), such as 2012-13")->check(yearForm())->type_name("Y");
    cmd.add_option("--mgt", o->mgt, "Management: 1 to 6, 7 all managements in one report")
        ->check(wholeNumber(1, 7))
        ->type_name("N");
    cmd.add_option("--cat", o->cat, "School category: 1 primary, 2 upper primary, 3 elementary, 4 all")
        ->check(wholeNumber(1, 4))
        ->type_name("N");
    cmd.add_option("--area", o->area, "Area: 1 rural, 2 urban, 3 all")->check(wholeNumber(1, 3))->type_name("N");
    cmd.add_option("--tch-cat", o->tchcat, "Teacher category: 1 to 8, 9 all")->check(wholeNumber(1, 9))->type_name("N");
    cmd.add_option("--phase", o->phase, "Phase group (the text after \"Group - \"); \"All\" every group in one report")
        ->type_name("P");
    cmd.add_flag("--all-mgt", o->allMgt, "Save all: one report per management (1 to 7)");
    cmd.add_flag("--all-cat", o->allCat, "Save all: one report per school category (1 to 4)");
    cmd.add_flag("--all-area", o->allArea, "Save all: one report per area (1 to 3)");
    cmd.add_flag("--all-tch-cat", o->allTch, "Save all: one report per teacher category (1 to 9)");
    cmd.add_flag("--all-phase", o->allPhase, "Save all: one report per phase group, then one of every group");
    cmd.add_option("--format", o->format, "The save format by name: pdf or one of the window's formats (csv ...)")
        ->type_name("NAME");
    cmd.add_option("--folder", o->folder, "The folder the reports are saved in (made when missing)")
        ->required()
        ->type_name("DIR");
    auto* yes = cmd.add_flag("--yes", o->yes, "Answer Yes to the batch's questions (replace existing files)");
    auto* no = cmd.add_flag("--no", o->no, "Answer No to the batch's questions (keep existing files)");
    yes->excludes(no);
    return [o] { return batchRun(*o); };
}

namespace {

Status writePdf(const layout::DataStore& store, const std::string& path) {
    if (!QApplication::instance()) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "tavo";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
    try {
        ui::RenderOptions opt;
        opt.zoom = 100;
        opt.preview = false;
        const ui::ReportDocument doc(store, opt);
        return ui::writePdf(doc, path, [](int) { return false; });
    } catch (const std::exception& e) {
        return Status::failure(e.what());
    }
}

int batchRun(const BatchOptions& o) {
    namespace b = predesigned::batch;
    // Ctrl-C or SIGTERM stops the batch after the report in progress.
    const StopRequest stop;
    const auto interrupted = [&stop](const std::string& what) {
        std::cerr << "tavo batch: interrupted; " << what << "\n";
        return 128 + stop.stopSignal();
    };
    const bool pdf = o.format == "pdf" || o.format == "PDF";
    // The format first: a run that retrieves every report and then writes none is not started.
    const std::optional<layout::SaveAsType> type = pdf ? std::nullopt : formatByName("batch", o.format);
    if (!pdf && !type) return kExitUsage;
    const bool timeSeries = b::timeSeries(static_cast<int>(o.code));
    if (!timeSeries && o.year.empty()) return usageError("batch", "this report takes a year: give --year");
    std::error_code ec;
    std::filesystem::create_directories(o.folder, ec);
    if (!std::filesystem::is_directory(o.folder)) {
        std::cerr << "tavo batch: the folder " << o.folder << " cannot be made: " << ec.message() << "\n";
        return kExitFailure;
    }

    CliSession s(false);
    if (!s.open(o.conn, true) || !s.prepareIfNew("KARVO_R_PreRepInfo")) return kExitFailure;
    if (!o.year.empty() && !s.knownYear(o.year)) return kExitFailure;
    predesigned::setInstallationState(s.ctx);
    using Answer = rt::ConsoleServices::Answer;
    s.ui.answerWith(o.yes ? Answer::Yes : o.no ? Answer::No : Answer::Default);

    predesigned::DialogChoices c;
    c.code = o.code;
    c.level = predesigned::chosenLevel(o.code, o.level);
    if (!o.district.empty()) c.district = o.district;
    if (!o.block.empty()) c.block = o.block;
    if (!o.year.empty()) c.year = o.year;
    if (!o.phase.empty()) c.phase = o.phase;
    if (const std::string refusal = predesigned::choicesRefusal(s.tran, c); !refusal.empty())
        return usageError("batch", refusal);
    c.phase.reset();  // the batch passes its group to each pass itself
    if (const std::string problem = predesigned::launchSelection(s.ctx, c); !problem.empty()) {
        std::cerr << "tavo batch: " << problem << "\n";
        return kExitFailure;
    }
    // The window's Save refuses a year changed since its compilation; a time series runs over
    // every year, so every year's changes count.
    if (const std::string refusal = timeSeries       ? predesigned::seriesRefusal(s.tran)
                                    : o.year.empty() ? std::string()
                                                     : predesigned::yearRefusal(s.tran, o.year, false);
        !refusal.empty()) {
        std::cerr << "tavo batch: " << rt::consoleText(refusal) << "\n";
        return kExitFailure;
    }

    b::Options opt;
    opt.code = static_cast<int>(o.code);
    opt.level = c.level;
    auto sel = [](const std::optional<long long>& v, int allEntry, bool all) {
        return b::Selector{v ? std::optional<int>(static_cast<int>(*v)) : std::optional<int>(allEntry), all};
    };
    opt.mgt = sel(o.mgt, 7, o.allMgt);
    opt.cat = sel(o.cat, 4, o.allCat);
    opt.area = sel(o.area, 3, o.allArea);
    opt.tchcat = sel(o.tchcat, 9, o.allTch);
    opt.phases = b::readPhases(s.tran);
    opt.phase = o.phase.empty() || o.phase == "All" ? std::string() : o.phase;
    opt.allPhases = o.allPhase;
    opt.save = true;
    opt.defaultNames = true;
    opt.format = type.value_or(layout::SaveAsType::CSV);
    opt.folder = o.folder;
    // A "Save all" of an option the report is not split by gives one report, not one a value.
    const b::Split split = b::splitOf(opt.code, opt.level);
    for (const auto& [asked, splits, flag] :
         {std::tuple{o.allMgt, split.mgt, "--all-mgt"}, std::tuple{o.allCat, split.cat, "--all-cat"},
          std::tuple{o.allArea, split.area, "--all-area"}, std::tuple{o.allTch, split.tch, "--all-tch-cat"},
          std::tuple{o.allPhase, split.phase, "--all-phase"}})
        if (asked && !splits)
            std::cerr << "tavo batch: " << flag << ": report " << opt.code
                      << " is not split by this option at this level: one report covers every value\n";

    Progress bar("Saving report " + std::to_string(opt.code), "reports");
    s.ui.beforeOutput = [&bar] { bar.makeRoom(); };
    b::Hooks hooks;
    hooks.progress = [&bar, &stop](const b::Progress& p) {
        bar.update(p.done, p.total);
        return stop.stopSignal() == 0;
    };
    if (pdf) {
        hooks.write = writePdf;
        opt.extension = ".pdf";
    }
    layout::DataStore dw(&s.registry);
    if (stop.stopSignal()) return interrupted("nothing was saved.");
    const b::Result r = b::wf_printall(s.ctx, dw, opt, hooks);
    s.tran.commitOrRollback();
    bar.finish();
    if (stop.stopSignal()) {
        const int code =
            interrupted(r.cancelled ? "the batch stopped after the report in progress." : "the batch had ended.");
        std::cout << b::summary(r) << "\n";
        return code;
    }
    if (!r.problem.empty()) return kExitFailure;
    std::cout << b::summary(r) << "\n";
    return r.failed > 0 || r.cancelled ? kExitFailure : 0;
}

}  // namespace

}  // namespace tavo::app
