#pragma once
// The batch save (wf_printall of the "Save reports" window): one pre-designed report retrieved and
// saved for every combination of the options it is split by (management, school category, area,
// teacher category, phase group), each under its file code followed by the combination's labels
// ("SY01D" + "7", "4", "3", "9", "2" gives SY01D74392). The window and `tavo batch` both run this.
//
// What the caller sets before run(): the selection globals the selectors write (isyear,
// isdistcd, distname, isblk, blkname, gstatcd) in ctx.g, and the loop choices in Options. The
// globals are left as they were: the loop works on a copy.
//
// The batch never stops silently: a report that cannot be retrieved or saved is listed with its
// reason and the loop goes on; the result counts the reports saved, empty and failed. Files of an
// earlier batch under the same names are replaced when the user says Yes to "Replace them?". A
// file is replaced only whole (written beside it, then renamed), so a cancelled batch leaves every
// file saved so far complete. A batch that shows nothing (no preview, no pause) and saves under the
// default names in a format written in the rows' order (layout::StreamedSave) writes each file as
// its rows are read: the store then holds none of them, and the file is the same byte for byte.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/layout/saveas.h"
#include "platform/layout/store.h"
#include "platform/runtime/context.h"

namespace tavo::predesigned::batch {

// One selector of the loop: the value chosen (nullopt: nothing chosen) and its "Save all" box.
// Management 1-7, category 1-4, area 1-3, teacher category 1-9; the last value of each is the
// selector's "All" entry (every management ...), one report; the box gives one report per value,
// that one included.
struct Selector {
    std::optional<int> value;
    bool all = false;
};

// The phase groups the window lists (ue_postopen): the groups of KARVO_DistPhase in ascending
// order without group 0, and totalphase, the number of groups read plus one, which labels the
// report of every group (the next number when a group is called so).
struct PhaseList {
    std::vector<std::string> groups;
    int totalphase = 1;
};
PhaseList readPhases(db::Transaction& t);

struct Options {
    int code = 0;   // the report code (repcode)
    int level = 1;  // 1 state, 2 district, 3 block (iilevel)
    Selector mgt, cat, area, tchcat;
    // The phase group chosen: a group of `phases`, "" for the "All" item, nullopt for nothing;
    // allPhases is the phase box: every group, then the report of all of them.
    std::optional<std::string> phase;
    bool allPhases = false;
    PhaseList phases;
    bool preview = false;       // cbx_prev: each report is shown (Hooks::preview)
    bool save = true;           // cbx_print: each report with rows is saved
    bool defaultNames = true;   // cbx_defname: saved as folder/<name>.<ext>; else Hooks::askFile
    layout::SaveAsType format = layout::SaveAsType::CSV;  // the format list's choice (tpos)
    std::string extension;      // of the saved files; "" the format's own (".csv")
    std::string folder;         // the directory chosen (st_path)
    // cbx_pause with sle_pause: the wait after each report with rows (0: to the clock's next
    // second); nullopt no pause.
    std::optional<int> pauseSeconds;
};

// Which options split the report, as its report list row (rep_arg) and the level decide them:
// management, category and area from the catalogue's mask, the teacher category for code 45,
// the phase group where the report takes one at the state or district level.
struct Split {
    bool mgt = false, cat = false, area = false, tch = false, phase = false;
};
Split splitOf(int code, int level);

// One combination of the loop: the selector values (the labels of its name) and the phase group.
struct Pass {
    int mgt = 1, cat = 1, area = 1, tchcat = 1;
    std::string phaseLabel = "1";
    std::string gphase;  // "" every group
};
// Every pass of the options, outer loop first; "" or what must be chosen first.
std::string passes(const Options& o, std::vector<Pass>& out);

// The saved report's name: the file code and the labels (a time series leaves the teacher
// category out).
std::string reportName(const char* fileCode, int code, const Pass& p);

struct Failure {
    std::string report;  // the report's name
    std::string reason;
};

struct Result {
    int passes = 0;  // combinations run
    int saved = 0, empty = 0, failed = 0;
    bool saving = true;  // the run saved what it showed; else it only showed (viewed) them
    int shown = 0;       // a run that does not save: the reports with rows it showed
    int kept = 0;        // reports with rows whose earlier file the user chose to keep
    std::vector<Failure> failures;
    std::vector<std::string> files;  // saved, in order
    bool cancelled = false;
    std::vector<std::string> notRun;  // cancelled: the names of the reports not run, in order
    std::string problem;  // why nothing ran ("" when the loop ran)
};

struct Progress {
    int done = 0, total = 0;  // passes
    std::string report;       // the name of the pass just run
    enum class Outcome { Saved, Shown, Empty, Failed } outcome = Outcome::Empty;
};

struct Hooks {
    // After each pass; false cancels the batch (the files saved stay complete).
    std::function<bool(const Progress&)> progress;
    // cbx_prev: the report with rows, headed, in print preview at zoom 90.
    std::function<void(const layout::DataStore&)> preview;
    // Waits the given milliseconds without blocking the window (a timer); false cancels.
    std::function<bool(int ms)> wait;
    // Seconds of a steady clock; the pause lasts pauseSeconds by it.
    std::function<double()> clock;
    // A pause begins (true: the report is shown over the window) and ends (false: put back).
    std::function<void(bool)> pausing;
    // Without default names: the file chosen for the proposed path, "" to skip the report.
    std::function<std::string(const std::string& proposed)> askFile;
    // Writes the report to the path instead of the save-as format (a PDF); a failure says why.
    std::function<Status(const layout::DataStore&, const std::string& path)> write;
};

// The pause after a report with rows: waits the seconds by Hooks::clock in slices of Hooks::wait
// (a steady clock and a sleep without them), 0 to the clock's next whole second; false when a
// wait was cancelled.
bool pauseFor(const Hooks& h, int seconds);

// wf_printall: runs the batch on dw_1 (a store bound to ctx's registry).
Result wf_printall(rt::Context& ctx, layout::DataStore& dw_1, const Options& o, const Hooks& hooks = {});

// "Saved 12, empty 3, failed 1." and a line per failure; a cancelled batch also names the files
// saved and the reports not run.
std::string summary(const Result& r);

}  // namespace tavo::predesigned::batch
