#pragma once
// The tavo executable's commands (each in its own cmd_*.cpp) and the desktop program.
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"

namespace tavo::app {

Run defineCompile(CLI::App& cmd);
Run defineCall(CLI::App& cmd);
Run defineSetup(CLI::App& cmd);
Run defineReport(CLI::App& cmd);
Run defineAnarep(CLI::App& cmd);
Run definePredesigned(CLI::App& cmd);
Run definePopup(CLI::App& cmd);
Run defineBatch(CLI::App& cmd);
Run defineLayouts(CLI::App& cmd);
Run defineCatalogue(CLI::App& cmd);
Run defineStatus(CLI::App& cmd);
Run defineDemoDb(CLI::App& cmd);
Run defineOpen(CLI::App& cmd);

// The options --code (a whole number) and --level (default the widest level the report offers)
// of the pre-designed report commands, tavo predesigned and tavo batch.
void addReportCodeAndLevel(CLI::App& cmd, double& code, std::optional<long long>& level, bool required = true);

struct GuiOptions {
    std::string db;
    std::vector<std::string> screenshot;  // NAME FILE
    std::string number, text;
};

int runGui(int argc, char** argv, const GuiOptions& options);

}  // namespace tavo::app
