#pragma once
// The frame that the report window's dispatchers share: the prologue (pointer, previous year,
// status text, redraw, selector clean-up, the management text of the header), the level/type
// suffix rule, the retrieval with its "_Ts"/"_G" tag and positional arguments, and the tail
// (the no-rows box, or the preview with t_mgt, t_tableno and the ticked print-preview item).
// Each dispatcher runs the steps in its own order and says with the Steps structs where its copy
// differs from the school dispatcher's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analytical/anareport.h"
#include "analytical/dispatch_leaf.h"
#include "platform/layout/store.h"

namespace tavo::analytical::frame {

// The location code of the selected unit: the state code (the first two characters of isdistcd)
// at level 0, isdistcd at 1, isblk at 2, iscls at 3, "" at any other level (null where the code
// is null).
std::optional<std::string> locationCode(const rt::Globals& g);

// The management text of a group: gsmgtlabel, or, when it is empty, each description of
// iimgt_array in KARVO_SchMgt followed by ", ". A management without a row adds nothing; a
// failed lookup is reported in a "Database Error" box.
std::optional<std::string> managementText(rt::Context& ctx);

// "Retrieving data for Report Id : " + the number the window was opened with.
std::string retrievingText(const AnaReport& w);

struct PrologueSteps {
    bool previousYear = true;    // work out prev_year
    bool cleanSelectors = true;  // iicat 0 and iirur 3 become null (and stay so)
    bool managementText = true;  // build mgttext
};

// The values of one run.
struct Run {
    std::int32_t repCode = 0;  // irepcode; 0 when the window has no code
    std::optional<std::string> prevYear;
    std::optional<std::string> mgtText;
};

// The hourglass, prev_year, the status text, redraw off, the selector clean-up, the management
// text and the report code. `rows` starts at 0 for each run, so a run that retrieves nothing
// never shows the previous report as its own.
Run prologue(AnaReport& w, const PrologueSteps& steps = {});

// The level/type suffix of the school families ("" when no row of the rule applies): level 0:
// codes 3 and 16 "_State", types 1/4 "_Dst", 2 "_Dst_P", 3 "_Dst_Grp", 5 "_Sch", 6 "_Blk_All";
// level 1: code 16 "_Dst", types 1/4 "_Blk_All" (all districts) or "_Blk", 2 "_Blk_P"; level 2:
// code 16 "_Blk", 1/4 "_Cls", 2 "_Cls_P"; level 3: code 16 "_Cls", 1/4 "_List", 2 "_List_P";
// level 7 "_Pan".
std::string levelSuffix(const rt::Globals& g, std::int32_t repCode);

// Which retrieval a level gets: level 0 the time series ("_Ts", when allowed and gtimeseries)
// or the management group ("_G", ggroupmgt) or plain; levels 1-3 group or plain; level 7 plain
// (never a group); any other level, or null, none (nothing is retrieved).
enum class Variant { None, Plain, TimeSeries, Group };
Variant variant(const rt::Globals& g, bool timeSeriesAllowed = true);
const char* variantTag(Variant v);  // "", "_Ts", "_G"
const char* variantName(Variant v);  // as the leaf lists print it: "plain", "time series", "group"

// A retrieval argument, by the selection value it passes: the one vocabulary of the dispatchers
// (analytical/dispatch_leaf.h).
using Arg = leaf::Arg;
using ArgList = leaf::ArgList;

// The name of an argument in leaf lists (leaf::value): "isyear", "prevyear", "isdistcd",
// "left(isdistcd,2)", "iimgt_array", the constant, "mgt", "isyear-K", ...
std::string argName(const Arg& a);
std::string argNames(const ArgList& args);  // comma-separated
layout::ArgValues argValues(const ArgList& args, const rt::Globals& g, const Run& run);

// Sets dw_1 to `name`, shows "Retrieving data for Report Id : N, DataObject : name", binds
// tran_orcl and stores the retrieval's row count (negative on failure) in rows.
void retrieve(AnaReport& w, const std::string& name, const layout::ArgValues& args);

struct TailSteps {
    // When t_mgt gets the management text (always only with ggroupmgt): School: category above
    // 0, or category 0 with a code other than 1 and 7; Always; Never.
    enum class Mgt { School, Always, Never } mgt = Mgt::School;
    bool tableNo = true;          // write t_tableno
    bool skipCat5AndNull = true;  // categories 5 and null end the event before the tail
};

// The tail, after refuseYearNotHeld. With rows: show, with t_mgt as the steps say and t_tableno
// ("Table No.: Sch-" or, for type 3, "Graph No.: Sch-", then the category, "-" and the code).
// Without: noRows; the window stays open.
void tail(AnaReport& w, const Run& run, const TailSteps& steps = {});

// How a report with rows is shown, where the dispatchers differ.
struct ShowSteps {
    bool mgt = false;                    // t_mgt gets the management text (where the layout has one)
    std::optional<std::string> tableNo;  // the text of t_tableno; none: t_tableno is left as it is
    bool saveItem = false;               // the dispatcher drives the save item (m_savedata)
    // An entry grid stays editable: it takes the focus first, and, when it is not previewed, the
    // save item is enabled.
    bool entryGrid = false;
    bool preview = true;  // the print preview at zoom 95
    // The print-preview item is ticked; with this, only when the report is previewed (the
    // correction grid of enrolment code 29 leaves it unticked).
    bool tickOnlyInPreview = false;
};

// The rows shown: t_mgt, redraw on, the entry grid's focus and the save item, the preview, the
// print-preview item ticked, focus, t_tableno, the compiled marks noted, maximized, "Ready", the
// arrow.
void show(AnaReport& w, const std::optional<std::string>& mgtText, const ShowSteps& steps);

// The no-rows rule of every tail: a report on dw_1 that reads a table of the older census forms
// holding no row of the selected year (a census of 2012-13 fills the newer forms only) would show
// zeros, so rows becomes 0 and the reason is returned ("The table KARVO_Enrolment, which this
// report reads, holds no rows for 2012-13."); "" when the report may show its rows. The caste views
// are taken to be of the year's generation (f_create_views2012 from 2012-13).
std::string refuseYearNotHeld(AnaReport& w);

// Whether the census table holds no row of the academic year (false when it cannot be counted:
// the report then shows what its retrieval finds), and the line of the no-rows box that says so:
// "The table X, which this report reads, holds no rows for Y."
bool holdsNoRowOf(db::Transaction& t, const std::string& table, const std::string& year);
std::string notHeldText(const std::string& table, const std::string& year);

// The no-rows box's text, with the reason after it when there is one.
std::string noRowsText(const std::string& why = {});

// Where a dispatcher's no-rows path differs.
struct NoRowsSteps {
    bool clearReport = true;  // the compile notice cleared, no report left in dw_1, redraw on again
    bool close = false;       // the window closes after (the enrolment dispatchers)
    bool saveItem = false;    // the dispatcher drives the save item (m_savedata): disabled
};

// The no-rows box (with the reason, when there is one), no report left in dw_1, redraw on again,
// the save item disabled where the dispatcher drives it, "Ready", the arrow; then the window
// closes when the steps say so.
void noRows(AnaReport& w, const std::string& why = {}, const NoRowsSteps& steps = {});

// "Table No.: Sch-1-12" / "Graph No.: Sch-1-5".
std::string tableNumber(const rt::Globals& g, std::int32_t repCode);
// "Table No.: Enr-32": the enrolment reports' number, by code alone.
std::string enrolmentTableNumber(std::int32_t repCode);

// A database error the event goes on after, in the box the report control uses for its own.
void databaseError(rt::Context& ctx, const std::string& text);

}  // namespace tavo::analytical::frame
