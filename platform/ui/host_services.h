#pragma once
// Services of the host application that every library reaches: saving the report of a report
// control (f_saveas) and the output paths. They live in the window layer so that the system's
// windows, which do not link the host, can call them.
#include <functional>
#include <string>
#include <vector>

#include "platform/layout/store.h"
#include "platform/runtime/pipes.h"
#include "platform/runtime/services.h"

namespace tavo::ui {

// ---- output paths ----
// The folder that old "C:\..." paths map to: $TAVO_OUTPUT_DIR, else Documents/TAVO.
std::string outputDir();
// A name safe as a file name: letters, digits, '.', '-', '_' and blanks kept, others become '_';
// no leading dot; "report" when nothing is left.
std::string safeFileName(const std::string& name);
// Where a path of the old program lands: a drive path ("C:\dir\name") or a bare name goes into
// outputDir() under its cleaned base name; "DIR\name" or "DIR/name" with an existing absolute DIR
// goes there; a relative DIR is a folder of outputDir() and is kept only when it exists there and
// stays inside it (else the name goes into outputDir() itself).
std::string mapOutputPath(const std::string& path);

// ---- f_saveas ----
// Saves the report of a report control as a report file. Mode 1: under the given path (mapped as
// above). Mode 2: asks for the file, starting from the given name; a cancelled question saves
// nothing. Returns 1 when saved, 0 when cancelled, -1 when it failed (the box "Save As" says why).
[[nodiscard]] int f_saveas(rt::UiServices& ui, const std::string& file, const layout::DataStore& dw, int mode);
// How mode 2 asks for the file (tests answer it): gets the proposed path, returns the chosen one
// or "" for cancel. The default shows the save-file dialog.
using AskFileName = std::function<std::string(const std::string& proposed)>;
void setAskFileName(AskFileName ask);

// ---- the file-open dialog ----
// Asks for an existing file: the dialog's title and its filter in the old form ("SQL Files
// (*.SQL), *.SQL, Text Files (*.TXT),*.TXT": description and pattern in turn). Returns the chosen
// path, or "" when the user cancelled. Tests and screenshots answer it through setAskOpenFile.
std::string askOpenFile(const std::string& title, const std::string& filter, const std::string& folder = {});
using AskOpenFile = std::function<std::string(const std::string& title, const std::string& filter)>;
void setAskOpenFile(AskOpenFile ask);
// The old filter as a Qt name filter ("SQL Files (*.SQL *.sql);;Text Files (*.TXT *.txt)").
std::string qtFilter(const std::string& oldFilter);

// ---- uo_pipe ----
// The pipeline object is headless (platform/runtime/pipes.h); these names keep the window layer's
// callers as they are.
using rt::findPipeDefinition;
using rt::registerPipeDefinition;
using rt::uo_pipe;

}  // namespace tavo::ui
