// tavo open FILE.psr --save OUT [--format NAME] [--zoom N]: the saved-report viewer's road without
// a display: opens a report file (its saved layout and rows, no database) and renders its pages
// to a PDF file (OUT ends in .pdf) or saves its rows in a save-as format, a report file again
// included. A file that is not a readable report is named with what is wrong; exit 1.
#include <iostream>
#include <memory>

#include "app/commands.h"
#include "app/save_store.h"
#include "platform/layout/saveas.h"
#include "platform/layout/store.h"

namespace tavo::app {

namespace {

struct OpenOptions {
    std::string file, save, format, zoom;
};

int openRun(const OpenOptions& o) {
    long long zoom = 100;
    parseWhole(o.zoom, 1, 1000, zoom);
    const auto target = saveTarget("open", o.save, o.format);
    if (!target) return kExitUsage;
    layout::DataStore store;
    if (const Status read = layout::readReportFile(o.file, store); !read.ok()) {
        std::cerr << "tavo open: " << read.error() << "\n";
        return kExitFailure;
    }
    return saveStore(store, *target, static_cast<int>(zoom));
}

}  // namespace

Run defineOpen(CLI::App& cmd) {
    auto o = std::make_shared<OpenOptions>();
    cmd.add_option("FILE", o->file, "The report file (.PSR) a report window saved")->required();
    addSaveOptions(cmd, o->save, o->format, o->zoom);
    return [o] { return openRun(*o); };
}

}  // namespace tavo::app
