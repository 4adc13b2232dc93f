#pragma once
// Services of the host application that every library reaches: saving the report of a report
// control (f_saveas) and the data pipeline object (uo_pipe) with its definitions by name. They live
// in the window layer so that the system's libraries, which do not link the host, can call them.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/pipeline.h"
#include "platform/layout/store.h"
#include "platform/runtime/services.h"

namespace tavo::ui {

// ---- output paths ----
// The folder that old "C:\..." paths map to: $TAVO_OUTPUT_DIR, else Documents/TAVO.
std::string outputDir();
// A name safe as a file name: letters, digits, '.', '-', '_' and blanks kept, others become '_';
// no leading dot; "report" when nothing is left.
std::string safeFileName(const std::string& name);
// Where a path of the old program lands: a drive path ("C:\dir\name") or a bare name goes into
// outputDir() under its cleaned base name; "DIR\name" or "DIR/name" with an existing DIR goes there.
std::string mapOutputPath(const std::string& path);

// ---- f_saveas ----
// Saves the report of a report control as a report file. Mode 1: under the given path (mapped as
// above). Mode 2: asks for the file, starting from the given name; a cancelled question saves
// nothing. Returns 1 when saved, 0 when cancelled, -1 when it failed (the box "Save As" says why).
int f_saveas(rt::UiServices& ui, const std::string& file, const layout::DataStore& dw, int mode);
// How mode 2 asks for the file (tests answer it): gets the proposed path, returns the chosen one
// or "" for cancel. The default shows the save-file dialog.
using AskFileName = std::function<std::string(const std::string& proposed)>;
void setAskFileName(AskFileName ask);

// ---- uo_pipe ----
void registerPipeDefinition(db::PipeDefinition def);
const db::PipeDefinition* findPipeDefinition(const std::string& name);  // case-insensitive

class uo_pipe {
public:
    // The pipeline definition's name.
    std::string DataObject;
    // Copies the rows of the definition named by DataObject with the retrieval arguments. Returns 1
    // or a negative code ("Pipe open failed", -1, when no definition has that name). The rows in
    // error are put into `errorList` (when given).
    int Start(db::Transaction& source, db::Transaction& destination, std::vector<db::PipeRowError>* errorList,
              const db::Values& args);
    long long RowsRead() const { return read_; }
    long long RowsWritten() const { return written_; }
    long long RowsInError() const { return errors_; }

private:
    long long read_ = 0, written_ = 0, errors_ = 0;
};

}  // namespace tavo::ui
