#pragma once
// The legacy report window w_popup without a display: opened with a report code, it reads the
// district's name and last primary class (ue_postopen), then its dispatcher ue_view_report picks
// the case of the older report set's view table (legacy_tables.h), retrieves dw_1, writes the
// district heading and shows the report in print preview, or says that no rows came and closes.
// The result menu's output events act on dw_1; ue_printall prints the report for every block of
// the district, every school of the block or in five passes; ue_show_report is the older
// numbering's dispatcher. The selection globals are read, never changed: a case's adjustment
// (a null block taken as "00", a management of 0 as null) and the loops' blocks and schools
// stay inside the run.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "analytical/report_surface.h"
#include "platform/runtime/context.h"
#include "predesigned/legacy_tables.h"
#include "predesigned/viewer.h"

namespace tavo::predesigned::legacy {

class PopupHost : public ViewerHost {
public:
    // Prints what dw_1 holds as one printout, named after it ("Dw_Rpt_BlkAggr 230101"): 1 or -1.
    // The window sends it to the printer; the command line writes a PDF of that name.
    virtual int printNamed(const std::string& /*name*/) { return print(); }
    // Hides the static text st_list.
    virtual void hideList() { listVisible = false; }
    bool listVisible = true;
};

extern const char* const kTitle;          // "T A V O 2 0 0 1 - R e p o r t s"
extern const char* const kNoRowsView;     // the view's four pieces
extern const char* const kNoRowsPrinted;  // the printing's and the older dispatch's

// The verification cards' box for a block and year without a school in the master records.
std::string noSchoolsText(const std::string& block, const std::string& year);

class Popup {
public:
    Popup(rt::Context& ctx, analytical::ReportSurface& dw, PopupHost& host);

    // The open event: Ue_PostOpen, then Ue_View_Report, are posted.
    void open(std::optional<double> code);
    std::optional<double> code;  // the numeric open parameter
    long long rows = 0;
    std::int32_t iprlvl = 0;

    // Events by name, without regard to case: 1 ran, 0 ended by a runtime failure, -1 no such event.
    int trigger(const std::string& name);
    void post(const std::string& name);
    bool runPosted();

    void ue_postopen();
    void ue_view_report();
    void ue_show_report();
    void ue_printall();
    void ue_preview();
    void ue_savereport();
    // Prints the layout dw_1 holds for the code's group; returns rows.
    long long wf_mgt_loop();
    void wf_schverfycrd_blk(const std::string& tblkcd, const std::string& tyear);

    // What the last printing did; cardsRun: the verification cards were asked for (or said to
    // have no school), so a printing over them would ask again.
    int printed = 0, leftOut = 0;
    bool cardsRun = false;
    const std::string& microHelp() const { return microHelp_; }

private:
    void prologue();
    void ready();
    // With rows the preview (st_list hidden when asked), else the no-rows box and the window closes.
    void tail(bool hideList, const char* title, const char* text);
    // Sets and binds the layout; false (said in a box) when it cannot be used.
    bool setLayout(const char* layout);
    // Sets the layout and retrieves it; a layout that cannot be used gives -1.
    long long retrieve(const char* layout, const layout::ArgValues& args);
    void setText(const std::string& object, const std::string& text);
    void heading(Header h, bool firstVariant, const rt::Globals& g, const std::vector<Arg>& args);
    // The district line over rows retrieved with these arguments: "District: " and the district's
    // name over one block's rows or in a database of one district; the layouts take no district,
    // so over every block they cover every district: "All districts".
    std::string districtText(const std::vector<Arg>& args, const rt::Globals& g) const;
    std::int64_t districts_ = 0;  // the districts of the database, read when the window opens
    // The view's argument list for the layout (the layout's own list).
    std::vector<Arg> viewArgs(const std::string& layout) const;
    void setMicroHelp(const std::string& text);

    rt::Context& ctx_;
    analytical::ReportSurface& dw_;
    PopupHost& host_;
    std::map<std::string, std::function<void()>> events_;
    std::deque<std::string> queue_;
    std::string microHelp_;
    rt::Globals sel_;  // the selection of the run, after its case's adjustment
};

}  // namespace tavo::predesigned::legacy
