/*
 * Holds the table that ties each command word of the tavo executable to its description, its
 * define function and a sample command line. An entry stores the define function, not a call to
 * it, so building the table registers no options. The define functions shown here work in two
 * steps: given a CLI::App they add their options, then return a Run that does the work with the
 * parsed values.
 */
#include "app/commands.h"

namespace tavo::app {

// Entries are filled by position, so name, description, function and example must keep this order.
// The examples are plain text the compiler can't check: an option renamed in a define function
// must be changed here by hand. Their level numbers differ by command: --level 1 is a district for
// anarep but the state for predesigned and batch. Most examples that need a database use the path
// given in the demo-db example, so these paths change together.
const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"setup", "Create the missing result tables and refill the report catalogue", defineSetup,
         "tavo setup --db demo/tavo-demo.db"},
        {"demo-db", "Create a demo census database", defineDemoDb, "tavo demo-db demo/tavo-demo.db --schools 3000"},
        {"compile", "Compile a year's census into result tables (what the compilation window's Proceed runs)",
         defineCompile, "tavo compile --db demo/tavo-demo.db --year 2012-13 --all --update-keyvar --exclude-rte --yes"},
        {"call", "Call one global function (a builder) by name", defineCall,
         "tavo call --db demo/tavo-demo.db --district 2301 f_sch_withctoilet 2012-13"},
        {"layouts", "List the report layouts with their arguments and titles", defineLayouts,
         "tavo layouts \"by class\""},
        {"catalogue", "List the report catalogue: category, code, title and the layouts a code can reach",
         defineCatalogue, "tavo catalogue caste"},
        {"status", "List each year's districts with their compiled marks, and the compilation record", defineStatus,
         "tavo status --db demo/tavo-demo.db --year 2012-13"},
        {"report", "Save a report layout's rows (PDF, spreadsheet, CSV ...)", defineReport,
         "tavo report dw_rep_enrbyclass_dst --db demo/tavo-demo.db --arg 2012-13 --save enrolment.xlsx"},
        {"anarep", "Show an analytical report as the options dialog chooses it, through its dispatcher, and save it",
         defineAnarep,
         "tavo anarep --db demo/tavo-demo.db --cat 2 --code 14 --level 0 --year 2012-13 --save transition.pdf\n"
         "Levels are numbered from 0, the state (1 a district, 2 a block, 3 a cluster); tavo predesigned and batch "
         "number the state 1."},
        {"predesigned", "Show a pre-designed report as its options dialog chooses it, through the viewer, and save it",
         definePredesigned,
         "tavo predesigned --list\n  tavo predesigned --db demo/tavo-demo.db --code 12 --level 1 --year 2012-13 "
         "--save mgt.pdf\nLevels: 1 the state, 2 a district, 3 a block (tavo anarep numbers the state 0)."},
        {"batch",
         "Save a pre-designed report for every combination of its options, as the \"Save reports\" window does",
         defineBatch,
         "tavo batch --db demo/tavo-demo.db --code 13 --level 1 --year 2012-13 --all-mgt --format xlsx --folder out\n"
         "Levels: 1 the state, 2 a district, 3 a block (tavo anarep numbers the state 0)."},
        {"popup",
         "Show a report of the older report set through the legacy report window, save it, or print it "
         "for every block or school",
         definePopup,
         "tavo popup --db demo/tavo-demo.db --code 7 --year 2012-13 --save blocks.pdf\n"
         "--level is the time series' level: 1 a district, 2 a block."},
        {"open", "Open a saved report file (.PSR) without a database and render or save it", defineOpen,
         "tavo open demo/mgt.psr --save mgt.pdf"},
    };
    // The list is static, built on the first call, so the returned reference stays valid after the
    // function ends.
    return list;
}

}  // namespace tavo::app
