#include "app/commands.h"

namespace tavo::app {

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"setup", "Create the missing result tables and refill the report catalogue", defineSetup},
        {"demo-db", "Create a demo census database", defineDemoDb},
        {"compile", "Compile a year's census into result tables (what the compilation window's Proceed runs)",
         defineCompile},
        {"call", "Call one global function (a builder) by name", defineCall},
        {"layouts", "List the report layouts with their arguments and titles", defineLayouts},
        {"catalogue", "List the report catalogue: category, code, title and the layouts a code can reach",
         defineCatalogue},
        {"status", "List each year's districts with their compiled marks, and the compilation record", defineStatus},
        {"report", "Save a report layout's rows (PDF, spreadsheet, CSV ...)", defineReport},
        {"anarep", "Show an analytical report as the options dialog chooses it, through its dispatcher, and save it",
         defineAnarep},
        {"predesigned", "Show a pre-designed report as its options dialog chooses it, through the viewer, and save it",
         definePredesigned},
        {"batch", "Save a pre-designed report for every combination of its options, as the \"Save reports\" window does",
         defineBatch},
        {"popup", "Show a report of the older report set through the legacy report window, save it, or print it "
                  "for every block or school",
         definePopup},
        {"open", "Open a saved report file (.PSR) without a database and render or save it", defineOpen},
    };
    return list;
}

}  // namespace tavo::app
