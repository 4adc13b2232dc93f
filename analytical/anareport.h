#pragma once
// The analytical report window's core, without a display: the report control dw_1, the report
// code irepcode, the row count rows, its events by name (posted or triggered), the drill-down
// list and Back, the graph toggle, the page range and the output commands of the result menu,
// and the window actions its dispatchers use (status text, focus, maximize, close, the
// print-preview check mark of the result menu). The Qt window w_anareport is a view on it; the
// command line and the tests drive it directly.
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analytical/report_surface.h"
#include "platform/runtime/context.h"

namespace tavo::analytical {

class AnaReport;
// A user event of the window; returns normally or ends by a runtime failure.
using AnaEvent = std::function<void(AnaReport&)>;
// A window function (wf_...): it acts on the window, its report control and rows.
using AnaFunction = std::function<rt::Value(AnaReport&, const rt::Args&)>;

// What the window does for its core besides the report control. The headless default records
// it; the Qt window acts on its widgets and the report control's own dialogs.
class AnaWindowHost {
public:
    virtual ~AnaWindowHost() = default;
    virtual void setFocus() {}
    virtual void maximize() { maximized = true; }
    virtual void close() { closed = true; }
    // The check mark of m_result.m_output.m_printpreview.
    virtual void checkPrintPreview(bool on) { printPreviewChecked = on; }
    // The Enabled property of the back button cb_back and the drill-down list ddlb_list.
    virtual void enableDrillDown(bool on) { drillDownEnabled = on; }
    virtual bool printPreviewMark() const { return printPreviewChecked; }
    // The window's title and the record count of st_totrec.
    virtual void setTitle(const std::string& text) { title = text; }
    virtual void setTotalRecords(const std::string& text) { totalRecords = text; }
    // The Enabled property of m_result.m_output.m_savedata.
    virtual void enableSaveData(bool on) { saveDataEnabled = on; }
    // The window's own status line (the frame's goes through the services).
    virtual void microHelp(const std::string&) {}
    // A posted event waits; the Qt window runs the queue from its event loop.
    virtual void eventPosted() {}
    // The drill-down list's items or selection changed.
    virtual void drillChanged() {}
    // The text of cb_graph changed.
    virtual void graphChanged() {}
    // The page fields were enabled or disabled by the check box.
    virtual void pageFieldsChanged() {}

    // The report control's own dialogs: 1 done, 0 cancelled, -1 failed or not available.
    virtual int sortDialog() { return -1; }
    virtual int filterDialog() { return -1; }
    virtual int saveAsDialog() { return -1; }
    // Prints every page of dw_1 that passes AnaReport::dw_1_printpage; 1 or -1.
    virtual int print() { return -1; }
    // The file-save dialog: the chosen path, "" when cancelled.
    virtual std::string askSaveFile(const std::string& /*title*/, const std::string& /*defaultExt*/,
                                    const std::string& /*filter*/) {
        return {};
    }
    // Where a path of the old program ("C:\...") lands on this system: the output folder with
    // the cleaned base name. "" when there is no output folder.
    virtual std::string outputPath(const std::string& /*oldPath*/) { return {}; }
    // Opens the SQL file viewer w_viewlog on a file.
    virtual void openViewer(const std::string& path) { viewerPath = path; }
    // The notice over the report that its year's districts are not all compiled ("" none).
    virtual void compileNotice(const std::string& text) { notice = text; }

    bool maximized = false, closed = false, printPreviewChecked = false, drillDownEnabled = true;
    bool saveDataEnabled = false;
    std::string viewerPath, title, totalRecords, notice;
};

class AnaReport {
public:
    AnaReport(rt::Context& ctx, ReportSurface& dw, AnaWindowHost& host);

    rt::Context& ctx() { return ctx_; }
    ReportSurface& dw_1() { return dw_; }
    AnaWindowHost& host() { return host_; }

    // The open event: irepcode from the numeric parameter (truncated toward zero; null gives a
    // null code), then Ue_PostOpen is posted (or another event, by name).
    void open(std::optional<double> numberParm, const std::string& firstEvent = "Ue_PostOpen");
    std::optional<std::int32_t> irepcode;
    long long rows = 0;
    // The numeric parameter the window was opened with (Message.NumberParm).
    std::optional<double> messageNumber;

    // Events by name, without regard to case.
    void addEvent(const std::string& name, AnaEvent ev);
    bool hasEvent(const std::string& name) const;
    // Runs the event now: 1 ran to its end, 0 a runtime failure ended it (reported), -1 no such
    // event.
    int trigger(const std::string& name);
    // Window functions by name, without regard to case. call() runs the window's own function, or
    // else the global function of that name; a name neither holds is a runtime failure.
    void addFunction(const std::string& name, AnaFunction fn);
    rt::Value call(const std::string& name, const rt::Args& args = {});

    // Queues the event to run after the current one.
    void post(const std::string& name);
    // Runs the queued events in order, also those they post; returns false when one was unknown
    // or ended by a runtime failure.
    bool runPosted();
    bool pending() const { return !queue_.empty(); }

    // When the report is shown: the notice over it that districts of its year are being compiled,
    // or stayed to compile after a run that failed or stopped, whose figures are missing or old
    // (a report of one district, levels 1 to 4, names that district alone); none when all are
    // compiled.
    void noteCompiledMarks();
    // The status text of the window.
    void setMicroHelp(const std::string& text);
    const std::string& microHelp() const { return microHelp_; }
    bool closed() const { return host_.closed; }

    // The dispatcher event that the post-open routing posts for a category and code; "" when none.
    static std::string routeFor(std::optional<std::int32_t> category, std::optional<std::int32_t> code);

    // ---- drill-down: ddlb_list and cb_back ----
    // The list's items in display order (sorted by text), the selected one (-1 none), and whether
    // the list and Back are enabled.
    const std::vector<std::string>& listItems() const { return list_; }
    int listIndex() const { return listIndex_; }
    std::string listText() const { return listIndex_ >= 0 ? list_[listIndex_] : std::string(); }
    bool drillEnabled() const { return host_.drillDownEnabled; }
    void wf_retrieve_districts();
    void wf_retrieve_blocks(const std::optional<std::string>& tdistcd);
    void wf_retrieve_clusters(const std::optional<std::string>& tblkcd);
    // The user chose an item of ddlb_list (its text).
    void ddlb_list_selectionchanged(const std::string& text);
    void cb_back_clicked();
    // Whether Back has a level to go up to (a district, block or cluster report).
    bool canGoBack() const;

    // ---- graph toggle and page range ----
    const std::string& graphText() const { return graphText_; }
    void cb_graph_clicked();
    bool printSelected() const { return printSelected_; }
    void cbx_printselected_clicked(bool ticked);
    // The texts of em_page2print and em_page2printupto (the Qt view writes them as they change).
    std::string page2printText = "1", page2printuptoText = "1";
    long ipage2print = 1, ipage2printupto = 1;
    // The answer before each printed page: 1 skips it, 0 prints it.
    int dw_1_printpage(int pagenumber);

    // Before the report on show is left (the window closes, a drill-down, Back, the graph
    // toggle): when dw_1 holds edits that are not saved, asks whether to save them. Yes saves
    // (and stays when the save fails), No drops them, Cancel stays. True when the window may go on.
    bool confirmLeave();

    // ---- output commands (the result menu sends them by name) ----
    // ue_print with the page the page-printing window asks for (0 or none: every page).
    void ue_print(std::optional<long> page = std::nullopt);
    // The clock of ue_showsql's fallback name.
    std::function<std::tm()> today;

private:
    void ue_postopen();
    void ue_preview();
    void ue_savereport();
    void ue_showsql();
    void ue_save2xl();
    void ue_savedata();
    void ue_delrow();
    void fillList(const std::string& sql, const db::Values& binds, const std::string& placeholder);
    void listChanged();

    rt::Context& ctx_;
    ReportSurface& dw_;
    AnaWindowHost& host_;
    std::map<std::string, AnaEvent> events_;  // key: lower-cased name
    std::map<std::string, AnaFunction> functions_;
    std::deque<std::string> queue_;
    std::string microHelp_;
    std::vector<std::string> list_;
    int listIndex_ = -1;
    std::string graphText_ = "&Graph";
    bool printSelected_ = false;
    std::optional<long> onlyPage_;  // the page ue_print was asked for
};

// The no-rows box of the analytical reports.
extern const char* const kNoRowsTitle;
extern const char* const kNoRowsText;
// The drill-down list's item meaning every district.
extern const char* const kAllDistricts;

// The drill-down list's placeholder for the places of a level ("" when none).
std::string placeholderFor(std::optional<std::int32_t> level);
// The drill step of a chosen item at a level: the new level and the code it sets.
struct DrillStep {
    std::int32_t level;                // the new iilevel
    enum Field { District, Block, Cluster } field;
    std::optional<std::string> code;   // null for every district
};
// Null when the item does not drill (a placeholder, an empty text, or a level without a drill).
std::optional<DrillStep> drillStep(std::optional<std::int32_t> level, const std::string& itemText);

// The old path of the SQL text file of ue_showsql: "C:\" + title + level text + "_" + year's
// first four characters + ".Sql" ("_TimeSeries" for a time series), or, without a catalogue
// title, "C:\MySql" + category + code + date ("ddmmmyy") + ".Sql".
std::string sqlFileOldPath(const std::optional<std::string>& title, std::optional<std::int32_t> level,
                           bool timeSeries, const std::string& year, std::optional<std::int32_t> category,
                           std::optional<std::int32_t> code, const std::tm& today);
// "14Dec26": two-digit day, English three-letter month, two-digit year.
std::string ddmmmyy(const std::tm& t);
// The level text the SQL file's title carries (" District Level"), "" for other levels.
std::string levelText(std::optional<std::int32_t> level);
// The old path of ue_save2xl's spreadsheet file: "C:\U-Tavo\" + prefix + code + "_" + year + ".XLS".
std::string spreadsheetOldPath(std::optional<std::int32_t> category, std::optional<std::int32_t> code,
                               const std::string& year);

// The report file of a report window: asks for its name ("R e p o r t s - Saving report ", ".PSR"
// added to a bare name) and writes the layout with its rows; a failed write is said.
void saveReportFile(rt::Context& ctx, AnaWindowHost& host, const layout::DataStore& store);

// Registers the window's dispatcher events and window functions (analytical/dispatchers.cpp).
void addDispatchers(AnaReport& w);

}  // namespace tavo::analytical
