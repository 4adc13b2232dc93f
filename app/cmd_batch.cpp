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
    PredesignedChoices choices;
    std::string conn, folder, format = "csv";
    bool allMgt = false, allStage = false, allArea = false, allTch = false, allPhase = false;
    bool yes = false, no = false;
};

int batchRun(const BatchOptions& o);

}  // namespace

Run defineBatch(CLI::App& cmd) {
    auto o = std::make_shared<BatchOptions>();
    cmd.add_option("--db", o->conn, "The database")->required()->type_name("CONN");
    addPredesignedChoices(cmd, o->choices, true);
    cmd.add_flag("--all-mgt", o->allMgt, "Save all: one report per management (1 to 7)");
    cmd.add_flag("--all-stage,--all-cat", o->allStage,
                 "Save all: one report per school stage (1 to 4); --all-cat is its older name");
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
    const bool timeSeries = b::timeSeries(static_cast<int>(o.choices.code));
    if (!timeSeries && o.choices.year.empty()) return usageError("batch", "this report takes a year: give --year");
    std::error_code ec;
    std::filesystem::create_directories(o.folder, ec);
    if (!std::filesystem::is_directory(o.folder)) {
        std::cerr << "tavo batch: the folder " << o.folder << " cannot be made: " << ec.message() << "\n";
        return kExitFailure;
    }

    CliSession s(false);
    if (!s.open(o.conn, true) || !s.prepareIfNew("KARVO_R_PreRepInfo")) return kExitFailure;
    if (!o.choices.year.empty() && !s.knownYear(o.choices.year)) return kExitFailure;
    predesigned::setInstallationState(s.ctx);
    using Answer = rt::ConsoleServices::Answer;
    s.ui.answerWith(o.yes ? Answer::Yes : o.no ? Answer::No : Answer::Default);

    predesigned::DialogChoices c = dialogChoices(o.choices);
    if (const std::string refusal = predesigned::choicesRefusal(s.tran, c); !refusal.empty())
        return usageError("batch", refusal);
    c.phase.reset();  // the batch passes its group to each pass itself
    if (const std::string problem = predesigned::launchSelection(s.ctx, c); !problem.empty()) {
        std::cerr << "tavo batch: " << problem << "\n";
        return kExitFailure;
    }
    // The window's Save refuses a year changed since its compilation; a time series runs over
    // every year, so every year's changes count.
    if (const std::string refusal = timeSeries               ? predesigned::seriesRefusal(s.tran)
                                    : o.choices.year.empty() ? std::string()
                                                             : predesigned::yearRefusal(s.tran, o.choices.year, false);
        !refusal.empty()) {
        std::cerr << "tavo batch: " << rt::consoleText(refusal) << "\n";
        return kExitFailure;
    }

    b::Options opt;
    opt.code = static_cast<int>(o.choices.code);
    opt.level = c.level;
    opt.mgt = b::Selector{c.mgt, o.allMgt};
    opt.cat = b::Selector{c.cat, o.allStage};
    opt.area = b::Selector{c.area, o.allArea};
    opt.tchcat = b::Selector{c.tchcat, o.allTch};
    opt.phases = b::readPhases(s.tran);
    opt.phase = o.choices.phase.empty() || o.choices.phase == "All" ? std::string() : o.choices.phase;
    opt.allPhases = o.allPhase;
    opt.save = true;
    opt.defaultNames = true;
    opt.format = type.value_or(layout::SaveAsType::CSV);
    opt.folder = o.folder;
    // A "Save all" of an option the report is not split by gives one report, not one a value.
    const b::Split split = b::splitOf(opt.code, opt.level);
    for (const auto& [asked, splits, flag] :
         {std::tuple{o.allMgt, split.mgt, "--all-mgt"}, std::tuple{o.allStage, split.cat, "--all-stage"},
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
