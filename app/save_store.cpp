/*
 * Works out what a save command is to write and in which format, then writes the rows of a data
 * store as a PDF or through an exporter. saveTarget turns the file name and format into a
 * SaveTarget, or prints why it cannot. saveStore passes that to saveToFile, by way of a temporary
 * folder when the file is "-". SaveAsRead is the other way in: it attaches a stream to the store
 * so that rows can be written as they are read, and falls back to saveStore. The saving functions
 * print their own messages and return 0 or 1.
 */
#include "app/save_store.h"

#include <QApplication>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/progress.h"
#include "platform/db/text.h"
#include "platform/ui/render.h"

namespace tavo::app {

std::optional<layout::SaveAsType> formatByName(const std::string& command, const std::string& format) {
    // An extension (xlsx, csv, .txt) names the format a file of that name gets, so one request
    // gives the same file wherever it goes; then the format's own name.
    std::optional<layout::SaveAsType> type =
        layout::saveAsFromExtension("file." + format.substr(format.starts_with('.') ? 1 : 0));
    // Reached when the text is not a known extension; "csv" and ".csv" were both looked up above
    // as "file.csv".
    if (!type) type = layout::saveAsByName(format);
    // These names serve the messages below and do not decide the type. "pdf" is put in by hand
    // because saveTarget handles it before it calls this function.
    std::vector<std::string> known = {"pdf"};
    const auto add = [&known](const std::string& n) {
        if (std::find(known.begin(), known.end(), n) == known.end()) known.push_back(n);
    };
    for (const layout::Exporter& e : layout::exporters()) {
        // An exporter without a write function is a format that is known but cannot be written, so
        // it is not offered.
        if (!e.write) continue;
        if (e.fromExtension)
            for (const std::string x : e.extensions) add(x.substr(x.starts_with('.') ? 1 : 0));
        add(e.name);
    }
    if (!type) {
        const std::string near = didYouMean(format, known);
        std::cerr << "tavo " << command << ": unknown format \"" << format << "\"" << near
                  << (near.empty() ? "; the formats are:" : " The formats are:");
        for (const std::string& n : known) std::cerr << " \"" << n << "\"";
        std::cerr << "\n";
        return std::nullopt;
    }
    // The name was recognised, but its exporter has no writer; without this test the save would
    // fail only later.
    if (!layout::exporter(*type).write) {
        std::cerr << "tavo " << command << ": the format \"" << format
                  << "\" is not written by this program; the formats it writes are:";
        for (const std::string& n : known) std::cerr << " \"" << n << "\"";
        std::cerr << "\n";
        return std::nullopt;
    }
    return type;
}

std::optional<SaveTarget> saveTarget(const std::string& command, const std::string& file, const std::string& format) {
    SaveTarget t;
    t.file = file;
    // "-" has no extension to tell the format from, so the format must be named.
    if (file == "-" && format.empty()) {
        std::cerr << "tavo " << command << ": --save - writes to standard output: give --format NAME (pdf, csv, ...)\n";
        return std::nullopt;
    }
    // A given format wins over the file's name: report.pdf with the format csv is saved as csv.
    // The size test comes first because for a name shorter than four characters size() - 4 would
    // wrap round and substr would throw.
    t.pdf = format.empty()
                ? file.size() >= 4 && (file.substr(file.size() - 4) == ".pdf" || file.substr(file.size() - 4) == ".PDF")
                : format == "pdf" || format == "PDF" || format == ".pdf";
    // The type is not set for a PDF, so code that takes a SaveTarget tests pdf before it reads
    // type.
    if (t.pdf) return t;
    std::optional<layout::SaveAsType> type;
    if (!format.empty()) {
        type = formatByName(command, format);
        if (!type) return std::nullopt;
    } else {
        type = layout::saveAsFromExtension(file);
        if (!type) {
            std::cerr << "tavo " << command << ": cannot tell the format from the name " << file
                      << "; give --format NAME\n";
            return std::nullopt;
        }
        // The spreadsheet is always a workbook of today's format, whatever the older name says.
        if (std::string ext = std::filesystem::path(file).extension().string(); text::lower(ext) == ".xls")
            std::cerr << "tavo " << command << ": " << file
                      << " is written as an Excel 2007+ workbook (.xlsx), which a .xls name does not say; name it "
                         ".xlsx\n";
    }
    t.type = *type;
    return t;
}

// The strings are bound by reference and filled when the command line is parsed, so they must
// outlive cmd.
void addSaveOptions(CLI::App& cmd, std::string& file, std::string& format, std::string& zoom) {
    cmd.add_option("--save", file, "The file: .pdf renders the pages, other names save the rows")
        ->required()
        ->type_name("FILE");
    cmd.add_option("--format", format, "The save-as format, when the file's name does not tell it")->type_name("NAME");
    cmd.add_option("--zoom", zoom, "The zoom of a PDF in percent (default 100)")
        ->check(wholeNumber(1, 1000))
        ->type_name("N");
}

namespace {

int saveToFile(const layout::DataStore& store, const SaveTarget& target, int zoom, const std::string& shown);

// The file goes to a private temporary folder first, then whole to standard output: every
// format is written as to a file (a spreadsheet needs to seek), and nothing reaches the pipe
// from a save that failed.
int saveToOutput(const layout::DataStore& store, const SaveTarget& target, int zoom) {
    // mkdtemp replaces the six X in place, so from then on this string holds the folder's real
    // name.
    std::string folder = (std::filesystem::temp_directory_path() / "tavo-save-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::cerr << "tavo: no temporary folder for the output: " << std::strerror(errno) << "\n";
        return 1;
    }
    SaveTarget inFolder = target;
    // The name needs no extension, since the format is already settled in the target.
    inFolder.file = folder + "/report";
    // The last argument makes the closing line name standard output and not the temporary path.
    int rc = saveToFile(store, inFolder, zoom, "standard output");
    if (rc == 0) {
        std::ifstream in(inFolder.file, std::ios::binary);
        std::cout << in.rdbuf();
        std::cout.flush();
        if (!in || !std::cout) {
            std::cerr << "tavo: standard output could not be written\n";
            rc = 1;
        }
    }
    std::error_code ignored;  // a folder left behind in the temporary folder is all a failure leaves
    std::filesystem::remove_all(folder, ignored);
    return rc;
}

}  // namespace

// Attaches a stream only for a format that can be written row by row to a real file. Otherwise
// streamed_ stays null and save takes the ordinary way. To have an effect, this object must exist
// before the rows are read.
SaveAsRead::SaveAsRead(layout::DataStore& store, const SaveTarget& target) : store_(store), target_(target) {
    if (target.pdf || target.file == "-" || !layout::StreamedSave::streams(target.type)) return;
    streamed_ = std::make_unique<layout::StreamedSave>(target.file, target.type);
    store_.streamRowsTo(streamed_.get());
}

// The store was given a raw pointer to the stream, so it is detached before the stream is
// destroyed, also when save was never called.
SaveAsRead::~SaveAsRead() {
    if (streamed_) store_.streamRowsTo(nullptr);
}

int SaveAsRead::save(int zoom) {
    // Detached first, so no row can reach the stream once it is being finished.
    store_.streamRowsTo(nullptr);
    // With no streamed row, because the format cannot stream or the result was empty, the ordinary
    // save writes the file from the store.
    if (!streamed_ || store_.streamedRows() == 0) return saveStore(store_, target_, zoom);
    const Status saved = streamed_->finish();
    if (!saved.ok()) {
        std::cerr << "tavo: " << saved.error() << "\n";
        return 1;
    }
    std::cerr << streamed_->rows() << " row(s) of " << store_.layout()->name << " saved to " << target_.file << " ("
              << layout::exporter(target_.type).name << ")\n";
    return 0;
}

int saveStore(const layout::DataStore& store, const SaveTarget& target, int zoom) {
    if (target.file == "-") return saveToOutput(store, target, zoom);
    return saveToFile(store, target, zoom, target.file);
}

namespace {

// Both ways of saving end here. `shown` is the name for the messages, which differs from the
// target's file when the output goes to standard output.
int saveToFile(const layout::DataStore& store, const SaveTarget& target, int zoom, const std::string& shown) {
    const std::string& file = target.file;
    const long long rows = store.rowCount();
    // Asked before anything is written, so a refused target is left as it was.
    if (const Status refused = layout::saveTargetProblem(store, file); !refused.ok()) {
        std::cerr << "tavo: " << refused.error() << "\n";
        return 1;
    }
    if (target.pdf) {
        // Fonts and charts need a Qt application; without a display it draws offscreen.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Declared ahead of the document so that it is destroyed after it. It stays empty when the
        // process already has a Qt application, as there may be only one.
        std::unique_ptr<QApplication> app;
        if (!QApplication::instance()) {
            // Static because QApplication keeps references to argc and argv for as long as it
            // lives.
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
            // If rendering throws, the destructor finishes the progress line before the handler
            // below prints its message.
            Progress progress("Writing " + shown, "pages");
            const int pages = doc.pageCount();
            const Status written = ui::writePdf(doc, file, [&](int page) {
                progress.update(page, pages);
                return false;
            });
            // Closes the progress line first, so the error or the result does not land on the bar.
            progress.finish();
            if (!written.ok()) {
                std::cerr << "tavo: " << written.error() << "\n";
                return 1;
            }
            std::cerr << rows << " row(s) of " << store.layout()->name << " rendered to " << shown << " ("
                      << doc.pageCount() << " page(s))\n";
            return 0;
        } catch (const std::exception& e) {  // an expression of the layout that cannot be evaluated
            std::cerr << "tavo: " << store.layout()->name << " cannot be rendered: " << e.what() << "\n";
            return 1;
        }
    }
    Progress progress("Writing " + file, "rows");
    const Status saved = layout::saveAs(store, file, target.type,
                                        [&](long long done, long long total) { progress.update(done, total); });
    progress.finish();
    if (!saved.ok()) {
        std::cerr << "tavo: " << saved.error() << "\n";
        return 1;
    }
    std::cerr << rows << " row(s) of " << store.layout()->name << " saved to " << shown << " ("
              << layout::exporter(target.type).name << ")\n";
    return 0;
}

}  // namespace

}  // namespace tavo::app
