#include "app/save_store.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/progress.h"
#include "platform/ui/render.h"

namespace tavo::app {

std::optional<SaveTarget> saveTarget(const std::string& command, const std::string& file, const std::string& format) {
    SaveTarget t;
    t.file = file;
    t.pdf = format.empty() && file.size() >= 4 &&
            (file.substr(file.size() - 4) == ".pdf" || file.substr(file.size() - 4) == ".PDF");
    if (t.pdf) return t;
    std::optional<layout::SaveAsType> type;
    if (!format.empty()) {
        type = layout::saveAsByName(format);
        if (!type) {
            std::cerr << "tavo " << command << ": unknown save-as format \"" << format << "\"; the formats are:";
            for (const auto& n : layout::saveAsNames()) std::cerr << " \"" << n << "\"";
            std::cerr << "\n";
            return std::nullopt;
        }
    } else {
        type = layout::saveAsFromExtension(file);
        if (!type) {
            std::cerr << "tavo " << command << ": cannot tell the format from the name " << file
                      << "; give --format NAME\n";
            return std::nullopt;
        }
    }
    t.type = *type;
    return t;
}

int saveStore(const layout::DataStore& store, const SaveTarget& target, int zoom) {
    const std::string& file = target.file;
    const long long rows = store.rowCount();
    if (const std::string err = layout::saveTargetProblem(store, file); !err.empty()) {
        std::cerr << "tavo: " << err << "\n";
        return 1;
    }
    if (target.pdf) {
        // Fonts and charts need a Qt application; without a display it draws offscreen.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::unique_ptr<QApplication> app;
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "tavo";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QApplication>(argc, argv);
        }
        ui::RenderOptions opt;
        opt.zoom = zoom;
        opt.preview = false;
        try {
            const ui::ReportDocument doc(store, opt);
            Progress progress("Writing " + file, "pages");
            const int pages = doc.pageCount();
            const std::string err = ui::writePdf(doc, file, [&](int page) {
                progress.update(page, pages);
                return false;
            });
            progress.finish();
            if (!err.empty()) {
                std::cerr << "tavo: " << err << "\n";
                return 1;
            }
            std::cout << rows << " row(s) of " << store.layout()->name << " rendered to " << file << " ("
                      << doc.pageCount() << " page(s))\n";
            return 0;
        } catch (const std::exception& e) {  // an expression of the layout that cannot be evaluated
            std::cerr << "tavo: " << store.layout()->name << " cannot be rendered: " << e.what() << "\n";
            return 1;
        }
    }
    Progress progress("Writing " + file, "rows");
    const std::string err =
        layout::saveAs(store, file, target.type, [&](long long done, long long total) { progress.update(done, total); });
    progress.finish();
    if (!err.empty()) {
        std::cerr << "tavo: " << err << "\n";
        return 1;
    }
    std::cout << rows << " row(s) of " << store.layout()->name << " saved to " << file << " ("
              << layout::exporter(target.type).name << ")\n";
    return 0;
}

}  // namespace tavo::app
