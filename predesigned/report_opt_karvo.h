#pragma once
// The pre-designed options dialog w_report_opt_preview_karvo ("Reports") without a display: its
// controls as the handlers see them, its start-up, the family tabs, the report list's row change
// with the argument mask, the level radios and place lists, the option selectors with the year's
// compile count, Show and Exit. Every handler is a plain function that the Qt window (or a test)
// calls for a user's action; a handler that runs another calls it explicitly, so a change made
// by a handler never fires a handler of its own. The handlers write the selection state (ctx.g).
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "analytical/opt_controls.h"
#include "platform/runtime/context.h"

namespace tavo::predesigned {

using analytical::OptCheck;
using analytical::OptEdit;
using analytical::OptGrid;
using analytical::OptList;

// The argument mask Rep_Arg of a report, decoded: the levels it is offered at (the widest is the
// default) and the options it takes.
struct MaskEffect {
    bool state = false, district = false, block = false;
    enum class Default { None, State, District, Block } level = Default::None;
    bool year = false, management = false, stage = false, area = false;
};
// The first digit (1 S, 2 D, 3 B, 4 S+D, 5 D+B, 6 all), digits 2 to 4 and the last character of
// the mask's decimal text; a character that is no digit counts as 0, a null mask as no digit.
MaskEffect decodeMask(std::optional<std::int64_t> repArg);

// The integer of an entry's first character (0 when it is no digit).
std::int32_t firstDigit(const std::string& entry);
// The phase group of a ddlb_phase entry: the text after "Group - ", "" for "All".
std::string phaseOf(const std::string& entry);

// What the dialog does beyond its controls. The headless default records it; the Qt window acts.
class OptKarvoHost {
public:
    virtual ~OptKarvoHost() = default;
    virtual void centre() {}
    // Opens the viewer w_report with the report code; the dialog stays open.
    virtual void openReport(double code) { opened.push_back(code); }
    virtual void close() { closed = true; }
    // A posted event waits until the running one ends; the Qt window runs it from its event loop.
    virtual bool post(const std::string&) { return false; }
    std::vector<double> opened;
    bool closed = false;
};

class ReportOptKarvo {
public:
    ReportOptKarvo(rt::Context& ctx, OptKarvoHost& host);
    rt::Context& ctx() { return ctx_; }

    // ---- controls ----
    OptList ddlb_phase, ddlb_tchcat, ddlb_rururb, ddlb_lang, ddlb_mgt, ddlb_cat, ddlb_year, ddlb_blk, ddlb_dist;
    OptCheck rb_stat2, rb_dist2, rb_blk2, rb_cls, rb_sch;
    OptEdit mle_desc, mle_1;
    OptGrid dw_report, dw_blk;
    bool tchcatVisible = false;  // ddlb_tchcat with st_tchcat1 and st_tchcat2
    int gb_arguments_height = 617;
    int selectedTab = 1;         // tab_1's page, 1 to 4 (page 4 hidden)
    long long tchkbit = 0;       // changed records of the chosen year (the last count)
    std::string focus;           // the control the last handler gave the focus
    std::vector<std::string> eventLog;  // every handler in the order it ran
    std::optional<double> parameter;    // the number the window was opened with (its message's)

    OptList* list(const std::string& name);

    // ---- window events ----
    void open();  // centres, posts ue_postopen
    void ue_postopen();
    void runPosted();
    void ue_callreport();
    int wf_checkbit(const std::string& tyear);
    void ue_checkbit();

    // ---- handlers ----
    void tab_1_clicked(int index);
    void dw_report_rowfocuschanged(std::optional<long long> currentrow);
    void rb_stat2_clicked();
    void rb_dist2_clicked();
    void rb_blk2_clicked();
    void rb_cls_clicked() { placeLevelClicked(3, "rb_cls::clicked"); }
    void rb_sch_clicked() { placeLevelClicked(4, "rb_sch::clicked"); }
    void ddlb_dist_selectionchanged();
    void ddlb_dist_getfocus();
    void ddlb_blk_selectionchanged();
    void ddlb_blk_modified();
    void dw_blk_rowfocuschanged(long long currentrow);
    void dw_blk_clicked(long long row);
    // The selector's handler by the list's name (year, management, school stage, area, teacher
    // category, phase group, language, district, block).
    void selectionChanged(const std::string& listName);
    void cb_show_clicked();
    void cb_close_clicked();

    // The user moved to another report of the list.
    void userMovedReport(long long row);

private:
    void log(const std::string& e) { eventLog.push_back(e); }
    void box(const std::string& title, const std::string& text);
    std::optional<double> currentCode() const;
    void retrieveReports(long long lo, long long hi);
    void fillDistricts();
    void fillBlocks(const std::string& tdistcd);
    void takeFirstBlock();
    void yearChosen();
    void placeLevelClicked(int level, const char* event);
    void defaultSelectors();

    rt::Context& ctx_;
    OptKarvoHost& host_;
    std::deque<std::string> posted_;
};

}  // namespace tavo::predesigned
