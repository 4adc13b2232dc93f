#pragma once
// The pre-designed report viewer w_report without a display: opened with a report code, its
// dispatcher ue_view_report reads the education cycle of the state and the chosen year, derives
// the selection's ranges, picks the layout and arguments from the decision tables (dispatch.h),
// retrieves dw_1, writes the headings and shows the report in print preview, or says that no rows
// came and closes. The output events of the result menu and the batch window functions act on
// dw_1. The Qt window (w_report.cpp) and `tavo predesigned` run this same core.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "analytical/anareport.h"
#include "analytical/report_surface.h"
#include "platform/runtime/context.h"
#include "predesigned/dispatch.h"

namespace tavo::predesigned {

// What the viewer asks of its window beyond the report control's dialogs (analytical's host has
// those: sort, filter, save as, print, the file-save dialog, the preview mark, close).
class ViewerHost : public analytical::AnaWindowHost {
public:
    // Disables m_printall under m_output.
    virtual void disablePrintAll() { printAllEnabled = false; }
    // wf_newsheet: opens a new options dialog as a sheet of the frame.
    virtual void openOptions() { optionsOpened = true; }
    // wf_closesheet: closes the active sheet of the frame, when there is one.
    virtual void closeActiveSheet() { sheetClosed = true; }
    bool printAllEnabled = true, optionsOpened = false, sheetClosed = false;
};

extern const char* const kNoRowsTitle;     // " R e p o r t s"
extern const char* const kNoRowsText;      // the three reasons
extern const char* const kNoRowsTextTwo;   // the first two reasons (a single-year code without a row)

// The cycle row of the state and year the report is for: the state is the program's (gstatcd),
// else the chosen district's; the year is the chosen one, or the latest of the state for a time
// series (or when none is chosen). Zero and empty values when no single row answers.
CycleRow readCycle(db::Transaction& t, const rt::Globals& g, Family family);

class Viewer {
public:
    Viewer(rt::Context& ctx, analytical::ReportSurface& dw, ViewerHost& host);

    rt::Context& ctx() { return ctx_; }
    analytical::ReportSurface& dw_1() { return dw_; }
    ViewerHost& host() { return host_; }

    // The open event: the code is the numeric parameter; Ue_View_Report is posted.
    void open(std::optional<double> code);
    std::optional<double> code;  // Message.DoubleParm
    long long rows = 0;
    std::int32_t iprlvl = 0;

    // Events by name, without regard to case: 1 ran, 0 ended by a runtime failure (reported), -1
    // no such event.
    int trigger(const std::string& name);
    void post(const std::string& name);
    bool runPosted();

    // The dispatcher.
    void ue_view_report();
    // What the last run chose (for the window's title and the command line).
    const Row* chosen = nullptr;
    CycleRow cycle;
    Ranges ranges;
    bool flagcomp = false;

    // Output events.
    void ue_preview();
    void ue_savereport();
    void ue_showsql();

    // Batch window functions.
    void wf_closesheet() { host_.closeActiveSheet(); }
    void wf_newsheet() { host_.openOptions(); }
    void wf_schverfycrd_blk(const std::string& tblkcd, const std::string& tyear);
    long long wf_mgt_loop();

    void setMicroHelp(const std::string& text);
    const std::string& microHelp() const { return microHelp_; }

private:
    void tail(bool retrieved);
    void writeHeading(const Heading& h);
    void setText(const std::string& object, const std::string& text);
    void setWidth(const std::string& object, int width);
    bool printIfRows();

    rt::Context& ctx_;
    analytical::ReportSurface& dw_;
    ViewerHost& host_;
    std::map<std::string, std::function<void()>> events_;
    std::deque<std::string> queue_;
    std::string microHelp_;
};

}  // namespace tavo::predesigned
