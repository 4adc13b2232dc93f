/*
 * Decides where output files land and asks the user for file names. f_saveas maps the requested
 * path, in mode 2 lets the user change it, creates the folder and writes the report. Both file
 * questions go first to a replaceable hook and fall back to a Qt dialog when the hook is empty.
 */
#include "platform/ui/host_services.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QStandardPaths>
#include <cctype>
#include <map>

#include "platform/layout/saveas.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/services.h"

namespace tavo::ui {

std::string outputDir() {
    QString d = qEnvironmentVariable("TAVO_OUTPUT_DIR");
    if (d.isEmpty()) d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/TAVO";
    return d.toStdString();
}

std::string safeFileName(const std::string& name) {
    std::string out;
    // Works byte by byte; the unsigned type keeps isalnum defined for bytes above 127.
    for (unsigned char c : name) out += (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ' ') ? char(c) : '_';
    while (!out.empty() && (out[0] == '.' || out[0] == ' ')) out.erase(0, 1);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? "report" : out;
}

// "C:\dir\a.psr" loses its folder and becomes a.psr in the output folder. "C:a.psr" has no
// separator, so the whole of it is cleaned, to "C_a.psr".
std::string mapOutputPath(const std::string& path) {
    const auto sep = path.find_last_of("\\/");
    const std::string base = safeFileName(sep == std::string::npos ? path : path.substr(sep + 1));
    const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    const std::string out = outputDir();
    if (sep != std::string::npos && !drive) {
        QString dir = QString::fromStdString(path.substr(0, sep));
        if (!dir.isEmpty()) {
            dir.replace('\\', '/');
            if (QDir::isAbsolutePath(dir)) {
                // An absolute folder is used only if it already exists; otherwise control drops to
                // the last line and the name goes into the output folder.
                if (QDir(dir).exists()) return QDir(dir).filePath(QString::fromStdString(base)).toStdString();
            } else {
                // A relative folder is taken inside the output folder, never from wherever the
                // program was started, and only while it stays inside: "../../etc/x" is "x" there.
                const QString root = QFileInfo(QString::fromStdString(out)).canonicalFilePath();
                // The canonical path has links and ".." resolved and is empty for a missing
                // folder, so the comparison below works on real locations.
                const QString real = QFileInfo(QString::fromStdString(out) + "/" + dir).canonicalFilePath();
                // The added slash matters: without it a sibling such as "/out2" would pass as
                // lying inside "/out".
                if (!root.isEmpty() && !real.isEmpty() && QFileInfo(real).isDir() && real.startsWith(root + "/"))
                    return out + "/" + QDir(root).relativeFilePath(real).toStdString() + "/" + base;
            }
        }
    }
    return out + "/" + base;
}

namespace {
AskFileName& askHook() {
    static AskFileName a;
    return a;
}
}  // namespace

// Setting an empty function brings the dialog back.
void setAskFileName(AskFileName ask) { askHook() = std::move(ask); }

namespace {
AskOpenFile& openHook() {
    static AskOpenFile a;
    return a;
}
}  // namespace

void setAskOpenFile(AskOpenFile ask) { openHook() = std::move(ask); }

std::string qtFilter(const std::string& oldFilter) {
    const QStringList parts = QString::fromStdString(oldFilter).split(',');
    QStringList out;
    // Takes the parts in pairs, so a description left without a pattern is ignored. "SQL Files
    // (*.SQL), *.SQL" becomes "SQL Files (*.SQL *.sql)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        // The description often names the pattern already: "Report (*.PSR)".
        if (const int open = desc.indexOf('('); open > 0) desc = desc.left(open).trimmed();
        // The old dialogs matched without regard to case.
        out << desc + " (" + pattern + " " + pattern.toLower() + ")";
    }
    out << "All files (*)";
    return out.join(";;").toStdString();
}

std::string askOpenFile(const std::string& title, const std::string& filter, const std::string& folder) {
    // The hook is not told the folder, and its answer is returned unchanged.
    if (openHook()) return openHook()(title, filter);
    return QFileDialog::getOpenFileName(nullptr, QString::fromStdString(title),
                                        QString::fromStdString(folder.empty() ? outputDir() : folder),
                                        QString::fromStdString(qtFilter(filter)))
        .toStdString();
}

int f_saveas(rt::UiServices& ui, const std::string& file, const layout::DataStore& dw, int mode) {
    std::string path = mapOutputPath(file);
    // Other modes save under the mapped path without asking. A path chosen here is used as it
    // comes back and is not mapped again.
    if (mode == 2) {
        if (askHook()) {
            path = askHook()(path);
        } else {
            path = QFileDialog::getSaveFileName(nullptr, "Save As", QString::fromStdString(path),
                                                "Report files (*.psr);;All files (*)")
                       .toStdString();
        }
        // Leaves before any folder is created, so cancelling has no effect on disk.
        if (path.empty()) return 0;
    }
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    if (const Status saved = layout::writeReportFile(dw, path); !saved.ok()) {
        ui.messageBox("Save As", saved.error(), rt::Icon::StopSign);
        return -1;
    }
    return 1;
}

}  // namespace tavo::ui
