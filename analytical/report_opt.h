#pragma once
// The analytical options dialog w_report_opt_preview without a display: its controls as its
// scripts see them (lists, check boxes, edits, the catalogue and location grids), its set-up and
// every handler of its controls. The handlers write the report selection state (ctx.g) as they
// run; Show and Show List open the report window w_anareport with nothing but the report code.
// The Qt window (w_report_opt_preview.cpp) shows these controls and hands the user's actions to
// the handlers; the tests drive the handlers directly.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analytical/opt_controls.h"
#include "platform/layout/store.h"
#include "platform/runtime/context.h"

namespace tavo::analytical {

// The report-code argument mask REP_ARG, decoded: what a catalogue row does to the selectors.
struct MaskEffect {
    enum class Level {
        None,           // the level list is left alone (and ddlb_type too)
        District,       // "01 - District" selected and its handler run; ddlb_type enabled
        Block,          // "02 - Block" selected without its handler; ddlb_type enabled
        Cluster,        // "03 - Cluster", likewise
        School,         // "04 - School", likewise
        EnableDistrict, // ddlb_level enabled, then as District
        TypeOnly,       // ddlb_type enabled, the level list keeps its selection
        DisableAll      // ddlb_level, year, the three management lists, category, area, type disabled
    };
    Level level = Level::None;
    bool year = false;        // ddlb_year enabled (else disabled)
    bool management = false;  // ddlb_mgt, ddlb_mgts, ddlb_mgths enabled (else disabled)
    bool category = false;    // ddlb_cat enabled (else disabled)
};
// Digits 1, 2, 3 and the last character of the mask's decimal text; a character that is no digit
// counts as 0, a null mask as no digit at all.
MaskEffect decodeMask(std::optional<std::int64_t> repArg);

// The integer value of a list item's first two characters, blanks ignored; 0 when they are no
// number ("1 - Rural" 1, "12 - ..." 12, "101 - ..." 10).
std::int32_t itemCode(const std::string& item);

// What the dialog does beyond its controls. The headless default records it; the Qt window acts.
class OptWindowHost {
public:
    virtual ~OptWindowHost() = default;
    virtual void centre() {}
    // Opens w_anareport with the report code as its numeric parameter.
    virtual void openReport(long long code) { opened.push_back(code); }
    virtual void close() { closed = true; }
    // A posted event waits until the running one ends; the Qt window runs it from its event loop.
    virtual bool post(const std::string&) { return false; }
    // The report last launched from the dialog, which the next opening starts on: kept here for
    // the host's life, by the Qt window in the program's settings (so also from one run to the next).
    struct LastReport {
        std::int32_t category = 0;
        long long code = 0;
    };
    virtual std::optional<LastReport> lastReport() { return last; }
    virtual void rememberReport(const LastReport& r) { last = r; }
    std::vector<long long> opened;
    bool closed = false;
    std::optional<LastReport> last;
};

class ReportOpt {
public:
    ReportOpt(rt::Context& ctx, OptWindowHost& host);

    rt::Context& ctx() { return ctx_; }

    // ---- the controls the scripts touch ----
    OptList ddlb_report, ddlb_year, ddlb_level, ddlb_rur, ddlb_type, ddlb_system, ddlb_lang, ddlb_mgt, ddlb_mgts,
        ddlb_mgths, ddlb_without, ddlb_entities, ddlb_cat, ddlb_class, ddlb_tchsub, ddlb_tchtype, ddlb_entrylevel,
        ddlb_caste, ddlb_dist, ddlb_blk, lb_mgtgroup, lb_catgroup;
    OptCheck cbx_mgtgroup, cbx_catgroup, cbx_common;
    OptEdit sle_mgtgroup, sle_mgtlbl, sle_catgroup, mle_desc;
    bool cb_mgtgroup_enabled = false, cb_catgroup_enabled = false;
    std::string st_totrep = "# of Reports : ";
    std::string st_date = "Build 26.01.2013";
    OptGrid dw_report, dw_blk;
    bool gridInFront = false;  // dw_blk over mle_desc (they share one place)
    std::string focus;         // the control the last handler gave the keyboard focus
    // Every handler and event in the order it ran ("ddlb_year::selectionchanged").
    std::vector<std::string> eventLog;

    // A list by its control name (nullptr when there is none).
    OptList* list(const std::string& name);

    // ---- window events ----
    void open();  // centres, writes st_date, posts ue_postopen
    void ue_postopen();
    // Runs the posted events (headless: the host did not take them).
    void runPosted();
    void wf_populate_mgtcat();
    void wf_retrieve_district();
    int wf_retrieve_blocks(const std::string& tdistcd);
    // Members that nothing in the dialog invokes.
    int wf_checkbit(const std::string& tyear);
    void ue_checkbit();
    void ue_callreport();
    void wf_populate_mgtcat_old();

    // ---- control handlers ----
    // The selection handler of a list, by the list's name (the option selectors, the category,
    // the level, district and block lists); lists without a handler do nothing.
    void selectionChanged(const std::string& listName);
    void ddlb_report_selectionchanged();
    void ddlb_level_selectionchanged();
    void ddlb_dist_selectionchanged();
    void ddlb_blk_selectionchanged();
    void ddlb_year_selectionchanged();
    void ddlb_lang_selectionchanged();
    void dw_report_rowfocuschanged(std::optional<long long> currentrow);
    void dw_report_doubleclicked();
    void dw_blk_rowfocuschanged(long long currentrow);
    void dw_blk_clicked(long long row);
    void cb_show_clicked();
    void cb_showlist_clicked();
    void cb_close_clicked();
    void cb_2_clicked();
    void cbx_mgtgroup_clicked();  // the box has already changed its state
    void cb_mgtgroup_clicked();
    void cbx_catgroup_clicked();
    void cb_catgroup_clicked();

    // ---- what the user does in a grid (the engine's part, then the handlers) ----
    // A click: the row becomes current (row focus handling) before the click is handled.
    void userClickedGrid(OptGrid& g, long long row);
    void userDoubleClickedGrid(OptGrid& g, long long row);
    // The current row moved (keys, scrolling).
    void userMovedGrid(OptGrid& g, long long row);

    // Texts of the messages.
    static std::string locationErrorText(const std::string& year);

private:
    void templateHandler(OptList& l, std::optional<std::int32_t> rt::ReportSelection::*global);
    void fire(OptList& l);
    void log(const std::string& event) { eventLog.push_back(event); }
    // Sets the grid's layout by name ("" = none), binds it to tran_orcl.
    void setGridLayout(OptGrid& g, const std::string& name);
    // Retrieves and, when rows came, makes row 1 current and runs its row focus handling.
    long long retrieveGrid(OptGrid& g, const layout::ArgValues& args);
    void gridRowFocus(OptGrid& g, long long row);
    void highlightOnly(OptGrid& g, long long row);
    // Adds the rows of a cursor to a list: each row's item from `item`.
    void fillList(OptList& l, const std::string& sql, const db::Values& binds,
                  const std::function<std::string(const db::Values&)>& item);
    // Refills a place list from a cursor of (code, name) rows, emptying the grid; its item count.
    int fillPlaces(OptList& l, const std::string& sql, const db::Values& binds);
    std::optional<long long> currentReportCode() const;
    bool yearCheck(long long code);
    void commitGroup();
    void box(const std::string& title, const std::string& text);
    void openReport(long long code);

    rt::Context& ctx_;
    OptWindowHost& host_;
    std::deque<std::string> posted_;
    std::optional<long long> lastOpened_;
};

}  // namespace tavo::analytical
