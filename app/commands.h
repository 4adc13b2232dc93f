#pragma once
// The tavo executable's commands (each in its own cmd_*.cpp) and the desktop program.
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"

namespace tavo::predesigned {
struct DialogChoices;
}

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

// The selection of the pre-designed report commands, tavo predesigned and tavo batch, as the
// options dialog leaves it for Show: the report code, the level (default the widest level the
// report offers), the place, the year, the phase group and the selectors ("All" by default).
struct PredesignedChoices {
    double code = 0;  // a whole number
    std::optional<long long> level;
    std::string district, block, year, phase;
    long long mgt = 7, stage = 4, area = 3, tchcat = 9;
};

// Their options, one definition for both commands: --code, --level, --district, --block, --year,
// --phase, --mgt, --stage (the school stage; --cat, its older name, is still read), --area and
// --tch-cat.
void addPredesignedChoices(CLI::App& cmd, PredesignedChoices& o, bool codeRequired);
// The dialog's choices they make; the phase group "All" (every group) is as none given.
predesigned::DialogChoices dialogChoices(const PredesignedChoices& o);

struct GuiOptions {
    std::string db;
    std::vector<std::string> screenshot;  // NAME FILE
    std::string number, text;
};

int runGui(int argc, char** argv, const GuiOptions& options);

}  // namespace tavo::app
