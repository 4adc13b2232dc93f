#pragma once
// What the report commands do with the rows they retrieved: a file ending in .pdf (without
// --format) gets the rendered pages, any other the rows in a save-as format.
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

// The options --save FILE (required), --format NAME and --zoom N of the commands that save a report.
void addSaveOptions(CLI::App& cmd, std::string& file, std::string& format, std::string& zoom);

// Renders or saves the store; prints what was written. 0, or 1 with the problem printed.
int saveStore(const layout::DataStore& store, const SaveTarget& target, int zoom);

}  // namespace tavo::app
