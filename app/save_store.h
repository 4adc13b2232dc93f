#pragma once
// What the report commands do with the rows they retrieved: a file ending in .pdf (without
// --format) gets the rendered pages, any other the rows in a save-as format.
#include <memory>
#include <optional>
#include <string>

#include "app/cli.h"
#include "platform/layout/saveas.h"
#include "platform/layout/store.h"

namespace tavo::app {

struct SaveTarget {
    std::string file;
    bool pdf = false;
    layout::SaveAsType type{};
};

// The target of --save FILE [--format NAME]; nullopt (with the message printed) when the format
// is unknown or cannot be told from the name.
std::optional<SaveTarget> saveTarget(const std::string& command, const std::string& file, const std::string& format);

// The save-as format --format names: a file extension (xlsx, .csv) or a format's own name, without
// regard to case; nullopt (said, with the nearest names and the list) when it names none, or one
// that nothing in this program writes.
std::optional<layout::SaveAsType> formatByName(const std::string& command, const std::string& format);

// The options --save FILE (required), --format NAME and --zoom N of the commands that save a report.
void addSaveOptions(CLI::App& cmd, std::string& file, std::string& format, std::string& zoom);

// Renders or saves the store; prints what was written. 0, or 1 with the problem printed.
int saveStore(const layout::DataStore& store, const SaveTarget& target, int zoom);

// The save of a command that shows no window: made before the report retrieves, it has the
// store's rows written to the file as they are read where the format and the layout allow it
// (layout::StreamedSave: the store then holds none), so memory does not grow with the rows. A PDF,
// standard output, a format that needs every row first and a layout with a filter or a sort keep
// the rows, and save() writes them as saveStore does. A save not finished leaves no file.
class SaveAsRead {
public:
    SaveAsRead(layout::DataStore& store, const SaveTarget& target);
    ~SaveAsRead();
    SaveAsRead(const SaveAsRead&) = delete;
    SaveAsRead& operator=(const SaveAsRead&) = delete;
    // After the retrieval: the file finished or written; what saveStore answers.
    int save(int zoom);

private:
    layout::DataStore& store_;
    SaveTarget target_;
    std::unique_ptr<layout::StreamedSave> streamed_;
};

}  // namespace tavo::app
