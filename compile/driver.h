#pragma once
// The compilation window's working side without a display: the progress functions, the
// analytical run over districts and the per-district compilation. The Qt window w_compile
// copies its controls into `c` before a run and shows what the driver writes (lb_process, the
// percentage bar) through the callbacks; the command line and the tests use it directly.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "builders/stage.h"
#include "compile/builder_sets.h"
#include "compile/census_counts.h"
#include "compile/runs.h"
#include "compile/sync.h"
#include "platform/runtime/context.h"

namespace tavo::compile {

class CountGuard;

// The window's controls as the runs read them.
struct CompileControls {
    std::string lb_year;                  // the selected year
    std::string ddlb_stat;                // text of the district drop-down ("NAME - CODE")
    std::vector<std::string> lb_distsel;  // the hand-picked districts
    std::string ddlb_enrfun = "00 - All Functions";
    bool cbx_alldist = false, cbx_seldist = false, cbx_updatekeyvar = false, cbx_schgrading = false,
         cbx_anasch = true, cbx_anatch = false, cbx_anaenr = false, cbx_popxam = false, cbx_poprptr = false,
         cbx_recomp = false, cbx_truncate = false, cbx_harmonize = false, cbx_xcludertetch = false;
    // radio groups: what to compile, and the report type
    bool rb_sch = true, rb_village = false;
    bool rb_anarep = true, rb_edi = false, rb_traditional = false, rb_brc = false, rb_drc = false;
};

// Code and name of a district entry "NAME - CODE": the code is the last four characters of the
// trimmed entry, the name what stands before " - CODE".
std::string entryCode(const std::string& entry);
std::string entryName(const std::string& entry);

// "##0.0" of a millisecond difference in seconds (rounded, halves away from zero).
std::string formatSeconds(std::int64_t ms);

// A builder that failed during a run: the district and the builder's name.
struct BuilderFailure {
    std::string district, builder;
};

class CompileDriver {
public:
    explicit CompileDriver(rt::Context& ctx);
    ~CompileDriver();
    CompileDriver(const CompileDriver&) = delete;
    CompileDriver& operator=(const CompileDriver&) = delete;

    CompileControls c;

    // ---- what the window shows ----
    std::vector<std::string> lb_process;  // the log
    std::string st_percent = "0%";        // the window's own percentage bar
    int r_percent_done = 0;
    int lb_distsel_selected = -1;          // selected entry of lb_distsel during a run
    std::function<void(const std::string&)> onLog;  // a line was added to lb_process
    std::function<void()> onChanged;                // anything else shown changed
    std::function<void(bool)> onShowWindow;         // the progress window hides / shows w_compile
    std::function<void(bool)> onProcessPopup;       // the popup w_process opens / closes
    // A run is over and its closing message follows (the analytical run: its progress has been
    // shown to its end and the progress window closed).
    std::function<void()> onRunEnd;
    // "Proceed" and "&Close" while a pre-designed or village run works; r_1's background.
    bool cb_proceed_enabled = true, cb_close_enabled = true;
    unsigned r_1_colour = 0xFFFFFF;

    // ---- instance variables ----
    std::int32_t i = 0;
    std::int32_t tot_functions = 0;
    std::int64_t bar_increment = 0, i_ltotal = 0, i_lcurrent = 0, all_percent = 0, start_time = 0,
                 end_time = 0;

    // Window functions and events that belong to other parts of the window; a run that needs one
    // that is not provided meets the runtime failure of an unresolved name.
    // The census synchronisation (compile/sync.h) by default; false when it failed.
    std::function<bool(const std::string& year, const std::string& district)> wf_update_keyvar;
    SyncView sync;  // what the synchronisation shows
    std::function<void()> wf_recomp, wf_truncate_anareptables, ue_compile_school, ue_compile_village,
        ue_compile_brc, ue_compile_drc;

    // ---- progress functions ----
    void wf_settotal(std::int64_t a);
    void wf_updatedisplay(std::int64_t a_lincrement);
    void wf_setrepno(int trepcat, int trepno);
    void wf_set_repno(int trepcat, int trepno);
    // Logs the label of fun_no with the time since wf_setrepno and advances the overall bar; the
    // percentage counts run_no (the running number of the builder, fun_no when not given) against
    // tot_fun.
    void wf_set_fbar(int fun_no, int tot_fun, int run_no = -1);

    // ---- runs ----
    // The Proceed handler.
    void cb_proceed_clicked();
    // The pre-designed school reports run, the village data run and the two report-card runs
    // (the default ue_compile_school, ue_compile_village, ue_compile_brc, ue_compile_drc).
    void compileSchoolReports();
    void compileVillageData();
    int compileBlockCards();
    int compileDistrictCards();
    // The recompile marks of the year (the default wf_recomp); false when they failed.
    bool recompileMarks();
    // Empties the analytical result tables of the ticked families after asking (the default
    // wf_truncate_anareptables); false when the user declined or a table failed.
    bool truncateTables();
    // The class-enrolment view of the year's schools still to compile.
    void w_create_view(const std::string& tac_year);
    int wf_update_keys(const std::string&) { return 1; }
    // Records a finished run of process 1 (school reports) or 2 (village data) for the year;
    // false when the record could not be written (the box has been shown).
    bool writeProcessRecord(int processId, const std::string& tyear, const std::string& errorTitle,
                            const std::string& errorPrefix);
    // The date and time a run is recorded with ("YYYY-MM-DD HH:MM:SS", the database's local time
    // by default; tests may replace it).
    std::function<std::string()> processDate;
    // The analytical or development-index run over the chosen districts.
    void ue_compile_anarep();
    // The compilation of the district in isstatcd.
    void wf_compile_anarep(const std::string& tyear);
    // The district drop-down's selection-changed handler: default education-cycle rows.
    void ddlb_stat_selectionchanged();
    // The log's lines at opening: per year, the districts compiled already (the compiled marks).
    void listCompiled();

    // Builders that failed in the last run, in the order they ran.
    const std::vector<BuilderFailure>& failures() const { return failures_; }
    // Builder names that could not be resolved in the last run (the run stopped at the first).
    bool aborted() const { return aborted_; }
    // Whether the last run went to its end (not declined at a question, not aborted).
    bool completed() const { return completed_; }
    // Whether a database step of the last run failed (shown), or the compilation lock was refused.
    bool databaseFailed() const { return dbError_; }
    // Whether the running run writes the year's enrolment rows beside the live ones, to put them
    // in place at its end (builders/stage.h): until then its districts stay marked to compile.
    bool yearStaged() const { return staged_; }

    // The rows a district's run executes with the current options, in order.
    std::vector<BuilderRow> plannedRows(const std::string& tyear) const;
    // The milliseconds clock (monotonic; tests may replace it).
    std::function<std::int64_t()> clock;

private:
    void log(const std::string& line);
    void changed();
    // Calls a builder by name; true when it reported no error.
    bool runBuilder(const std::string& name, const rt::Args& args);
    // Calls a function by name; true when it showed no error box and returned no negative number.
    bool callWatched(const std::string& name, const rt::Args& args);
    void beginRun();
    // The window's own percentage bar, r_1 and the log back to their start.
    void resetDisplay();
    // The question of the pre-designed and village runs; true on Yes.
    bool confirmYear(const std::string& tyear);
    void runCardSteps(const std::vector<CardStep>& steps, const std::string& tyear, const std::string& tstatcd);
    // After a report-card run: the builders whose groups the check (a registered function) finds
    // missing are logged and counted as failed.
    void checkCardGroups(const char* check, const rt::Args& args);
    // " a, b, c": the builders that failed in this run.
    std::string failedNames() const;
    std::string districtName(const std::string& code);
    // The width of the overall bar after `done` of the run's builders that report progress.
    std::int64_t overallWidth(std::int64_t done) const;
    void openProgressHooks();
    // The progress window's district line, the district being compiled.
    std::string districtLine();
    // The end of the analytical run: the progress window closes (showing the compilation window
    // again) and onRunEnd is told, before the closing message.
    void endRun();
    // The end of a run over the whole year: onRunEnd is told, before the closing message.
    void runOver() {
        if (onRunEnd) onRunEnd();
    }
    // Shows a failed database step (what, then why: the reason given, else the database's error
    // text), rolls back and stops the run; returns false.
    bool dbFailed(const std::string& what, const std::string& why = {});
    // Finds the counts no census form can hold among the district's schools of the year (""
    // every district), logs them and keeps them for the closing message; false (shown) when they
    // cannot be read.
    bool listImpossibleCounts(const std::string& tyear, const std::string& district);
    // Over every district: the district's counts read ahead (from the first district on), logged
    // and kept; false when they are not (the run's connection then finds the year's at once).
    bool takeCountsAhead(const std::string& tyear, const std::string& district);
    // Logs the counts found and keeps them, by district, for the closing message.
    void noteImpossibleCounts(const std::string& district, const std::vector<ImpossibleCount>& odd);
    // The guard in place for the builder (off for one that runs without it); false (shown) when
    // it cannot be.
    bool guardFor(CountGuard& guard, const std::string& builder);
    // "\r\n" and the closing words on the counts left out, "" when there are none.
    std::string impossibleCountsNote() const;
    // Sets the district's compiled mark for the year (Checkbit 1, or 0: to compile) and commits;
    // false (shown) when either fails.
    bool markDistrict(const std::string& tyear, const std::string& tstatcd, bool compiled);

    rt::Context& ctx_;
    std::vector<BuilderFailure> failures_;
    // Per district of the run, the counts no census form can hold, which the sums leave out
    // (compile/census_counts.h), as the log writes them.
    std::vector<std::pair<std::string, std::vector<std::string>>> impossible_;
    bool aborted_ = false;
    bool completed_ = false;
    bool dbError_ = false;  // a database step of the run failed (shown); the run stopped
    // The year's enrolment rows are written beside the live ones: the districts compiled are
    // marked compiled when they are put in place, at the end of the run.
    bool staged_ = false;
    std::vector<std::string> awaitingMark_;
    // Over every district: the impossible counts of the year, found once, by district.
    std::optional<std::map<std::string, std::vector<ImpossibleCount>>> yearOdd_;
    // Over every district: the run's districts in their order, and their counts read ahead.
    std::vector<std::string> runDistricts_;
    // The districts of the analytical run, and how many of them are done.
    int runTotal_ = 1;
    int runDone_ = 0;
    // Inside the analytical run over its districts: the progress window stays on the screen from
    // the first district to the end of the run.
    bool inRun_ = false;
    std::unique_ptr<CountsAhead> countsAhead_;
    bool countsAheadTried_ = false;
    // The location codes of the school master were written in this run.
    bool locationsWritten_ = false;
    // Over every district: the guard of the census counts, kept from one district to the next
    // (a builder that writes a census table takes away its view alone, as within a district).
    std::unique_ptr<CountGuard> runGuard_;
    // Whether a run over every district of the year writes its enrolment rows beside the live
    // ones: on a server, when the run's builders write them.
    bool stagesEnrolment(const std::string& tyear) const;
    // Puts the staged rows in place with the marks of the districts compiled; false (shown)
    // when it cannot.
    bool putStageInPlace(builders::YearStage& stage, const std::string& tyear);
};

}  // namespace tavo::compile
