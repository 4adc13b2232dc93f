/*
 * Runs the report selection dialog: the lists, grids and buttons write the user's choice into the
 * shared globals ctx_.g, and the launch hands a report code to the host. open() queues
 * ue_postopen, which fills the lists and calls their handlers through fire(). Choosing a category
 * loads dw_report, whose row focus decodes the report's mask and enables the matching lists.
 * Choosing a level, district or block loads dw_blk, whose row focus stores the location code. A
 * launch checks the year, resets selectors, commits the management group and then opens the
 * report, in that order.
 */
#include "analytical/report_opt.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "analytical/launch.h"
#include "census/tables.h"
#include "platform/db/text.h"

namespace tavo::analytical {

namespace {

using text::trim;
using text::lower;

// The last n characters of a text (the whole text when it is shorter).
std::string right(const std::string& s, size_t n) { return s.size() <= n ? s : s.substr(s.size() - n); }

// A number column as text without leading zeros ("" for null).
std::string idText(const db::Value& v) {
    if (v.isNull()) return {};
    return std::to_string(v.toInt());
}

const char* const kWarning = "Warning...";
const char* const kSelectBlock = "Please select a Block.";

}  // namespace

// ---------------------------------------------------------------------------------- helpers

std::int32_t itemCode(const std::string& item) {
    // The code is read from the first two characters with spaces removed: "9 - No Response" gives
    // 9 and "10 - City" gives 10. Codes in list items must therefore have at most two digits.
    std::string two = item.substr(0, std::min<size_t>(2, item.size()));
    two.erase(std::remove(two.begin(), two.end(), ' '), two.end());
    std::int32_t v = 0;
    const char* end = two.data() + two.size();
    auto [p, ec] = std::from_chars(two.data(), end, v);
    // What is left must be a number to its last character. Empty text, or letters as in "Time
    // Series", gives 0, which callers cannot tell from a real code 0.
    if (ec != std::errc() || p != end || two.empty()) return 0;
    return v;
}

// Reads the mask by decimal position from the left: level, year, management, and the last digit
// for the category. For 1101 the level is District, year is on, management is off and category is
// on, because the last digit is 1.
MaskEffect decodeMask(std::optional<std::int64_t> repArg) {
    MaskEffect m;
    if (!repArg) return m;  // null digits: no rule's value matches, every list is disabled
    // Converting the number drops leading zeros, so the first digit is 0 only when the whole value
    // is 0, and then the level stays None.
    const std::string t = std::to_string(*repArg);
    auto digit = [&](size_t i) -> int {
        // A position past the end reads as 0, so a short mask leaves the later lists disabled. A
        // minus sign also reads as 0.
        if (i >= t.size()) return 0;
        return std::isdigit(static_cast<unsigned char>(t[i])) ? t[i] - '0' : 0;
    };
    switch (digit(0)) {
        case 1: m.level = MaskEffect::Level::District; break;
        case 2: m.level = MaskEffect::Level::Block; break;
        case 3: m.level = MaskEffect::Level::Cluster; break;
        case 4: m.level = MaskEffect::Level::School; break;
        case 5: m.level = MaskEffect::Level::EnableDistrict; break;
        case 6: m.level = MaskEffect::Level::TypeOnly; break;
        case 9: m.level = MaskEffect::Level::DisableAll; break;
        default: break;
    }
    m.year = digit(1) == 1;
    m.management = digit(2) == 1;
    // The last digit is found by length, not at a fixed place, so in a short mask it can serve
    // twice: 111 uses its third digit for both management and category, and 1 alone means District
    // with category on.
    const int last = digit(t.size() - 1);
    m.category = last == 1 || last == 2;
    return m;
}

std::string ReportOpt::locationErrorText(const std::string& year) {
    return "Possible reasons :\r1. No schools are initialized before/upto \"" + year +
           "\".\r2. No Villages/Schools are initialized in this block." +
           "\r\rPossible solutions :\r1. Change the Academic Year.";
}

// ---------------------------------------------------------------------------------- the dialog

ReportOpt::ReportOpt(rt::Context& ctx, OptWindowHost& host)
    : ddlb_report("ddlb_report", false,
                  {"0 - Comparative Reports", "1 - School related Reports", "2 - Enrolment related Reports",
                   "3 - Teacher related Reports", "4 - Education Development Index (EDI)", "5 - Raw Data",
                   "6 - Report Cards", "7 - Consistency Checks", "8 - RELKA Support System Reports",
                   "9 - Master Lists"}),
      ddlb_year("ddlb_year", false, {"Time Series"}),
      ddlb_level("ddlb_level", true,
                 {"00 - State", "01 - District", "02 - Block", "03 - Cluster", "04 - School", "05 - Village",
                  "06 - Habitation", "07 - Panchayat", "08 - Assembly", "09 - Municipality", "10 - City"}),
      ddlb_rur("ddlb_rur", true, {"0 - All", "1 - Rural", "2 - Urban", "9 - No Response"}),
      ddlb_type("ddlb_type", true,
                {"1 - Absolute", "2 - Percentage", "3 - Graph", "4 - Absolute State", "5 - List", "6 - All Blocks"}),
      ddlb_system("ddlb_system", true, {"0 - U-TAVO", "1 - TAVO", "2 - RELKA"}),
      ddlb_lang("ddlb_lang", false,
                {"1 - English", "2 - Hindi", "3 - Punjabi", "4 - Telgu", "5 - Oriya", "6 - Marathi", "7 - Bengali",
                 "8 - Kannada", "9 - Gujarati", "10 - Malayalam", "11 - Tamil"}),
      ddlb_mgt("ddlb_mgt", false),
      ddlb_mgts("ddlb_mgts", false),
      ddlb_mgths("ddlb_mgths", false),
      ddlb_without("ddlb_without", true, {"1 - Available", "2 - Not Available"}),
      ddlb_entities("ddlb_entities", false),
      ddlb_cat("ddlb_cat", false),
      ddlb_class("ddlb_class", true, {"1 - 1 To 8", "2 - 1 To 12"}),
      ddlb_tchsub("ddlb_tchsub", false),
      ddlb_tchtype("ddlb_tchtype", true,
                   {"1 - All Teachers ( Including Para )", "2 - Regular Teachers ( Excluding Para )",
                    "3 - Only Para Teachers"},
                   false),
      ddlb_entrylevel("ddlb_entrylevel", true, {"0 - District", "1 - Block", "2 - Village", "3 - Habitation"}),
      ddlb_caste("ddlb_caste", true, {"0 - All Caste", "1 - General", "2 - SC", "3 - ST", "4 - OBC", "5 - Muslim"}),
      ddlb_dist("ddlb_dist", true, {}, false),
      ddlb_blk("ddlb_blk", true),
      lb_mgtgroup("lb_mgtgroup", true),
      lb_catgroup("lb_catgroup", true),
      cbx_mgtgroup{"cbx_mgtgroup", false, true},
      cbx_catgroup{"cbx_catgroup", false, false},
      cbx_common{"cbx_common", true, true},
      sle_mgtgroup{"sle_mgtgroup", "", false},
      sle_mgtlbl{"sle_mgtlbl", "", false},
      sle_catgroup{"sle_catgroup", "", false},
      mle_desc{"mle_desc", "", true},
      dw_report("dw_report", &ctx.registry),
      dw_blk("dw_blk", &ctx.registry),
      ctx_(ctx),
      host_(host) {
    // These two boxes hold the member codes that addMember collects; the joined text for the user
    // is in sle_mgtgroup and sle_catgroup.
    lb_mgtgroup.visible = false;
    lb_catgroup.visible = false;
    // The design-time placeholder of the catalogue list; the category selection replaces it.
    (void)dw_report.store.setDataObject("dw_rep_opt");  // a missing placeholder leaves the list empty
}

// Finds a list by name without regard to case in the argument, and returns null for an unknown
// name. A new list must be added here too, because selectionChanged dereferences the result for
// the names in its table.
OptList* ReportOpt::list(const std::string& name) {
    for (OptList* l : {&ddlb_report, &ddlb_year, &ddlb_level, &ddlb_rur, &ddlb_type, &ddlb_system, &ddlb_lang,
                       &ddlb_mgt, &ddlb_mgts, &ddlb_mgths, &ddlb_without, &ddlb_entities, &ddlb_cat, &ddlb_class,
                       &ddlb_tchsub, &ddlb_tchtype, &ddlb_entrylevel, &ddlb_caste, &ddlb_dist, &ddlb_blk,
                       &lb_mgtgroup, &lb_catgroup})
        if (l->name == lower(name)) return l;
    return nullptr;
}

void ReportOpt::box(const std::string& title, const std::string& text) {
    ctx_.ui.messageBox(title, text, rt::Icon::Information, rt::Buttons::OK, 1);
}

// ---- the set-up ----

void ReportOpt::open() {
    log("open");
    host_.centre();
    st_date = "Build " + ctx_.g.sdatemodified;
    // When the host does not accept the post, the event waits in posted_ until runPosted is
    // called; until ue_postopen has run, the lists filled from the database are empty.
    if (!host_.post("ue_postopen")) posted_.push_back("ue_postopen");
}

void ReportOpt::runPosted() {
    while (!posted_.empty()) {
        // The event is copied and removed before it runs, so an event queued by a handler is kept
        // and handled by a later pass of this loop.
        const std::string ev = posted_.front();
        posted_.pop_front();
        if (ev == "ue_postopen") ue_postopen();
    }
}

// Adds one item for each fetched row, with the text built by the callback. The list is not cleared
// first, so callers that refill a list reset it themselves, while ddlb_year keeps its fixed first
// item.
void ReportOpt::fillList(OptList& l, const std::string& sql, const db::Values& binds,
                         const std::function<std::string(const db::Values&)>& item) {
    db::Transaction& tr = ctx_.tran_orcl;
    db::Cursor c = tr.declare(sql);
    if (c.open(binds) != 0) return;  // a cursor that cannot open adds nothing
    db::Values row;
    while (c.fetch(row) == 0) l.addItem(item(row));
    (void)c.close();  // open, so the close cannot fail; a fetch failure keeps what was listed
}

// Prepares the dialog after it has opened. The steps depend on their order: a list is filled
// before an item is selected, and fire() follows the selection so that the global takes the chosen
// value. The starting level is set after the catalogue is loaded, because the first report's mask
// may itself have changed the level.
void ReportOpt::ue_postopen() {
    log("ue_postopen");
    rt::Globals& g = ctx_.g;
    db::Transaction& tr = ctx_.tran_orcl;
    ctx_.ui.setPointer(rt::Pointer::HourGlass);

    // Two categories are not offered here.
    for (const char* item : {"4 - Education Development Index (EDI)", "6 - Report Cards"})
        ddlb_report.deleteItem(ddlb_report.findItem(item));
    // The category and report last launched from the dialog, when there is one; else the first
    // category with its first report.
    const std::optional<OptWindowHost::LastReport> last = host_.lastReport();
    // The position is searched by category code because the two deletions above shift the items:
    // category 7 now stands at position 6. Without a match the first item is used.
    int category = 1;
    if (last)
        for (int i = 1; i <= ddlb_report.count(); ++i)
            if (itemCode(ddlb_report.items()[static_cast<size_t>(i - 1)]) == last->category) category = i;
    ddlb_report.selectItem(category);
    fire(ddlb_report);
    // A remembered category that is not in the list leaves another one selected; the report code
    // is then not looked up, since codes belong to a category's own catalogue.
    if (last && itemCode(ddlb_report.text()) == last->category) {
        const layout::DataStore& s = dw_report.store;
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (!s.getItem(r, "rep_code").isNull() &&
                static_cast<long long>(s.getItem(r, "rep_code").toDouble()) == last->code) {
                // Goes through the same path as a user's move, so the row's mask and category are
                // applied. If the report is already on the current row nothing runs again, as the
                // retrieval has handled row 1.
                userMovedGrid(dw_report, r);
                break;
            }
    }

    // The result tables and the catalogue, as at every start of the program.
    for (const char* fn : {"f_create_report_2k6", "f_insert_anarepinfo_enr", "f_insert_anarepinfo_sch",
                           "f_insert_anarepinfo_tch", "f_insert_anarepinfo_mst"})
        ctx_.call(fn);

    auto idItem = [](const db::Values& r) { return idText(r[0]) + " - " + trim(r[1].toString()); };
    fillList(ddlb_entities,
             "SELECT DISTINCT Table_Id, Table_Desc FROM KARVO_EntityTableMaster ORDER BY Table_Id", {}, idItem);
    fillList(ddlb_year, "SELECT DISTINCT Ac_Year FROM KARVO_KeyVar ORDER BY Ac_Year DESC", {},
             [](const db::Values& r) { return r[0].toString(); });
    fillList(ddlb_tchsub,
             "SELECT DISTINCT TchSubTaught_Id, TchSubTaught_Desc FROM KARVO_TchSubTaught ORDER BY TchSubTaught_Id",
             {}, idItem);

    // Gives isblk its state-wide value whatever the starting level turns out to be; the level
    // handler sets it only for level 0.
    g.isblk = std::string("00");

    // Selecting the first item and firing its handler stores the starting values, for example
    // iirep_type 1 and gitchtype 1. ddlb_lang has no global to set.
    for (OptList* l : {&ddlb_type, &ddlb_tchtype, &ddlb_tchsub, &ddlb_lang, &ddlb_class, &ddlb_without}) {
        l->selectItem(1);
        fire(*l);
    }

    // The starting level: the state when the newest year's schools lie in two or more districts,
    // the district when in one.
    std::optional<std::string> newest;
    // The first four characters of a school code are its district code. If either query fails, or
    // no school is found, the level stays as the catalogue row left it.
    if (tr.selectInto("SELECT MAX(Ac_Year) FROM KARVO_Master", {}, {&newest}) == 0 && newest) {
        std::optional<std::int64_t> districts;
        if (tr.selectInto("SELECT COUNT(DISTINCT SUBSTR(SchCd, 1, 4)) FROM KARVO_Master WHERE Ac_Year = ?",
                          {*newest}, {&districts}) == 0 &&
            districts) {
            if (*districts >= 2) ddlb_level.selectItem("00 - State");
            else if (*districts == 1) ddlb_level.selectItem("01 - District");
        }
    }
    fire(ddlb_level);

    // Position 2 is "1 - Block", so gi_entrylevel becomes 1; position and code differ by one in
    // this list, as they do in ddlb_caste, where position 1 is code 0.
    ddlb_entrylevel.selectItem(2);
    fire(ddlb_entrylevel);
    ddlb_caste.selectItem(1);
    fire(ddlb_caste);
    ddlb_system.selectItem(1);

    // Position 1 is the fixed "Time Series" item and the years were added in descending order, so
    // position 2 is the newest year.
    ddlb_year.selectItem(2);
    fire(ddlb_year);
    focus = "ddlb_year";

    wf_populate_mgtcat();

    // Common schools only, except in the state whose code is 23. Districts of several states
    // give no single code: the box stays ticked.
    std::optional<std::string> state;
    (void)tr.selectInto(census::kStateCodes, {}, {&state});
    // commitGroup copies this box into gcommon at launch. A state code that cannot be read counts
    // as another state and leaves it ticked.
    cbx_common.checked = state.value_or("") != "23";

    ctx_.ui.setPointer(rt::Pointer::Arrow);
}

void ReportOpt::wf_populate_mgtcat() {
    log("wf_populate_mgtcat");
    ddlb_mgt.reset();
    fillList(ddlb_mgt, "SELECT DISTINCT SchMgt_Id, SchMgt_Desc FROM KARVO_SchMgt ORDER BY SchMgt_Id", {},
             [this](const db::Values& r) {
                 // One query fills three lists: the callback adds the item to ddlb_mgts and
                 // ddlb_mgths and returns it for ddlb_mgt. A null or 0 id reads "0 - Not
                 // Applicable" in the first two, while ddlb_mgt keeps the table's description.
                 const std::string item = idText(r[0]) + " - " + r[1].toString();
                 const bool none = r[0].isNull() || r[0].toInt() == 0;
                 ddlb_mgts.addItem(none ? "0 - Not Applicable" : item);
                 ddlb_mgths.addItem(none ? "0 - Not Applicable" : item);
                 return item;
             });
    ddlb_mgt.selectItem(1);
    ddlb_mgts.selectItem(1);
    ddlb_mgths.selectItem(1);
    fire(ddlb_mgt);
    ddlb_cat.reset();
    fillList(ddlb_cat, "SELECT DISTINCT SchCat_Id, SchCat_Desc FROM KARVO_SchCat ORDER BY SchCat_Id", {},
             [](const db::Values& r) { return idText(r[0]) + " - " + r[1].toString(); });
    for (OptList* l : {&ddlb_cat, &ddlb_rur, &ddlb_type}) {
        l->selectItem(1);
        fire(*l);
    }
}

// Fills a district or block list from a query whose first column is the code and whose second is
// the name. Returns the number of items listed, 0 when the query could not be opened.
int ReportOpt::fillPlaces(OptList& l, const std::string& sql, const db::Values& binds) {
    // The first row is fetched before the grid and the list are emptied.
    db::Cursor c = ctx_.tran_orcl.declare(sql);
    db::Values row;
    int rc = c.open(binds) == 0 ? c.fetch(row) : -1;
    // Emptying the grid's layout keeps rows of an earlier place or level from standing beside the
    // new list.
    setGridLayout(dw_blk, "");
    l.reset();
    while (rc == 0) {
        // The code must come last: the handlers cut it off the end of the item. "Alpha - 0102"
        // gives the district 0102 through its last four characters, and a block item gives its
        // last six.
        l.addItem(trim(row[1].toString()) + " - " + row[0].toString());  // name first, the code untrimmed
        rc = c.fetch(row);
    }
    // The places fetched so far stand, whether the open, a fetch or the close failed.
    if (c.isOpen()) (void)c.close();
    return l.count();
}

void ReportOpt::wf_retrieve_district() {
    log("wf_retrieve_district");
    if (fillPlaces(ddlb_dist, "SELECT DistCd, DistName FROM KARVO_District", {}) == 0) {
        // With no district there is nothing to choose, so the list is disabled and the focus stays
        // where it was.
        ddlb_dist.enabled = false;
    } else {
        ddlb_dist.enabled = true;
        focus = "ddlb_dist";
    }
}

int ReportOpt::wf_retrieve_blocks(const std::string& tdistcd) {
    log("wf_retrieve_blocks");
    // The 2 is a found flag, not a count; ddlb_dist_selectionchanged tests the result only for
    // being above 0.
    return fillPlaces(ddlb_blk, "SELECT BlkCd, BlkName FROM KARVO_Block WHERE SUBSTR(BlkCd, 1, 4) = ?", {tdistcd}) > 0
               ? 2
               : 0;
}

// ---- members nothing invokes ----

int ReportOpt::wf_checkbit(const std::string& tyear) {
    log("wf_checkbit");
    std::optional<std::int64_t> n;
    (void)ctx_.tran_orcl.selectInto("SELECT COUNT(*) FROM Tavo2k_Master WHERE Ac_Year = ? AND ChkBit = 0", {tyear},
                                    {&n});  // a missing table counts as no school
    return n.value_or(0) > 0 ? 1 : 0;
}

void ReportOpt::ue_checkbit() {
    log("ue_checkbit");
    (void)wf_checkbit(ctx_.g.isyear.value_or(""));  // the count is not used
}

void ReportOpt::ue_callreport() {
    log("ue_callreport");
    const std::optional<long long> code = currentReportCode();
    box("Report Code", code ? std::to_string(*code) : std::string());
    ctx_.ui.setPointer(rt::Pointer::HourGlass);
    // The numeric parameter of the last opening: the report code this dialog last opened with.
    ctx_.ui.setMicroHelp("Retrieving data for Report " + std::to_string(lastOpened_.value_or(0)));
}

void ReportOpt::wf_populate_mgtcat_old() {
    log("wf_populate_mgtcat_old");
    ddlb_mgt.reset();
    for (const char* i : {"0 - All Managements", "1 - Department of Education", "2 - Tribal Welfare Department",
                          "3 - Local Body", "4 - Private Aided", "5 - Private Unaided", "6 - Others"})
        ddlb_mgt.addItem(i);
    ddlb_cat.reset();
    for (const char* i : {"0 - All Categories", "1 - Primary Only", "2 - Primary with Upper Primary",
                          "3 - Primary with Up. Pri. & Sec./H.Sec.", "4 - Upper Primary Only",
                          "5 - Upper Primary with Sec./H.Sec."})
        ddlb_cat.addItem(i);
}

// ---- grids: the engine's part ----

void ReportOpt::setGridLayout(OptGrid& g, const std::string& name) {
    // The version rises with a layout change, a retrieval and a new highlight, so comparing it
    // with an earlier value shows that the grid has changed.
    ++g.version;
    // An unknown layout name stops with an exception, because the calls that follow would read
    // rows and columns of a layout that is not there.
    if (!g.store.setDataObject(name))
        throw rt::RuntimeFailure("Layout '" + name + "' is not known to the program (" + g.name + ")");
    // The connection is set after the layout and before a retrieval; each change of layout passes
    // through here, so retrieveGrid can rely on it.
    g.store.setTransObject(&ctx_.tran_orcl);
}

// Returns the row count, or a negative number after showing the database error. Callers that go on
// test for at least one row, which covers the empty and the failed case together.
long long ReportOpt::retrieveGrid(OptGrid& g, const layout::ArgValues& args) {
    const long long n = g.store.retrieve(args);
    ++g.version;
    if (n < 0) {
        ctx_.ui.messageBox("Database Error", g.store.lastError(), rt::Icon::StopSign);
        return n;
    }
    if (n > 0) {
        // The focus handler is called directly, since userMovedGrid returns early when the row is
        // already current and the globals would keep the values of the earlier rows.
        g.store.setRow(1);
        gridRowFocus(g, 1);
    }
    return n;
}

void ReportOpt::gridRowFocus(OptGrid& g, long long row) {
    if (&g == &dw_report) dw_report_rowfocuschanged(row);
    else dw_blk_rowfocuschanged(row);
}

void ReportOpt::highlightOnly(OptGrid& g, long long row) {
    // Row 0 stands for every row, so this clears the old highlight before the one row is marked.
    g.store.selectRow(0, false);
    g.store.selectRow(row, true);
    ++g.version;
}

void ReportOpt::userMovedGrid(OptGrid& g, long long row) {
    // Rows outside the grid and the row that is already current are ignored, so the focus handler
    // runs once for each real move.
    if (row < 1 || row > g.store.rowCount() || row == g.store.getRow()) return;
    g.store.setRow(row);
    gridRowFocus(g, row);
}

void ReportOpt::userClickedGrid(OptGrid& g, long long row) {
    // The move comes first, so the focus handler sees the new row before the click does. On the
    // current row the move does nothing, and the click handler alone stores the code again.
    userMovedGrid(g, row);
    if (&g == &dw_blk) dw_blk_clicked(row);
}

void ReportOpt::userDoubleClickedGrid(OptGrid& g, long long row) {
    // The clicked row must become current before the launch, because currentReportCode reads the
    // current row.
    userMovedGrid(g, row);
    if (&g == &dw_report) dw_report_doubleclicked();  // the location grid has no double-click handling
}

// ---- the selection handlers ----

void ReportOpt::fire(OptList& l) { selectionChanged(l.name); }

void ReportOpt::selectionChanged(const std::string& listName) {
    using G = std::optional<std::int32_t> rt::ReportSelection::*;
    // The lists that merely store a code map to the global they set and share templateHandler.
    // Those with further effects, such as loading a grid, have their own handlers below; an
    // unknown name does nothing.
    static const std::map<std::string, G> globals = {
        {"ddlb_mgt", &rt::ReportSelection::iimgt},          {"ddlb_mgts", &rt::ReportSelection::iimgts},
        {"ddlb_mgths", &rt::ReportSelection::iimgths},      {"ddlb_cat", &rt::ReportSelection::iicat},
        {"ddlb_rur", &rt::ReportSelection::iirur},          {"ddlb_type", &rt::ReportSelection::iirep_type},
        {"ddlb_without", &rt::ReportSelection::iiwith},     {"ddlb_class", &rt::ReportSelection::iirep_class},
        {"ddlb_tchtype", &rt::ReportSelection::gitchtype},  {"ddlb_tchsub", &rt::ReportSelection::gitchsubject},
        {"ddlb_caste", &rt::ReportSelection::gicaste},      {"ddlb_entrylevel", &rt::ReportSelection::gi_entrylevel},
        {"ddlb_entities", &rt::ReportSelection::iientityid}, {"ddlb_system", &rt::ReportSelection::giinfosystem},
    };
    const std::string n = lower(listName);
    if (auto it = globals.find(n); it != globals.end()) return templateHandler(*list(n), it->second);
    if (n == "ddlb_report") return ddlb_report_selectionchanged();
    if (n == "ddlb_level") return ddlb_level_selectionchanged();
    if (n == "ddlb_dist") return ddlb_dist_selectionchanged();
    if (n == "ddlb_blk") return ddlb_blk_selectionchanged();
    if (n == "ddlb_year") return ddlb_year_selectionchanged();
    if (n == "ddlb_lang") return ddlb_lang_selectionchanged();
}

void ReportOpt::templateHandler(OptList& l, std::optional<std::int32_t> rt::ReportSelection::*global) {
    log(l.name + "::selectionchanged");
    const std::string t = l.text();
    // A blank list keeps the previous value of its global and asks for the focus. Otherwise the
    // item's code is stored: "2 - SC" sets gicaste to 2.
    if (trim(t).empty()) {
        focus = l.name;
        return;
    }
    ctx_.g.*global = itemCode(t);
}

void ReportOpt::ddlb_year_selectionchanged() {
    log("ddlb_year::selectionchanged");
    const std::string t = trim(ddlb_year.text());
    if (t.empty()) {
        focus = "ddlb_year";
        return;
    }
    if (t == "Time Series") {
        // Only the flag changes here: isyear keeps the year chosen before, and choosing a year
        // clears the flag again.
        ctx_.g.gtimeseries = true;
        return;
    }
    ctx_.g.gtimeseries = false;
    ctx_.g.isyear = t;
}

void ReportOpt::ddlb_lang_selectionchanged() {
    log("ddlb_lang::selectionchanged");
    if (trim(ddlb_lang.text()).empty()) focus = "ddlb_lang";
    // No part of the selection depends on the language.
}

// ---- the catalogue ----

void ReportOpt::ddlb_report_selectionchanged() {
    log("ddlb_report::selectionchanged");
    const std::string t = trim(ddlb_report.text());
    if (t.empty()) {
        focus = "ddlb_report";
        return;
    }
    // The category is the first digit of the item, so category codes are limited to 0 to 9.
    const int category = std::isdigit(static_cast<unsigned char>(t[0])) ? t[0] - '0' : 0;
    setGridLayout(dw_report, "Dw_Rep_OptAnaRep");
    // The retrieval also moves to row 1, so dw_report_rowfocuschanged has already set iirep_cat
    // and the mask's lists when this returns.
    const long long n = retrieveGrid(dw_report, {category});
    // A failed retrieval returns a negative number, which is shown as 0 reports.
    st_totrep = "# of Reports : " + std::to_string(std::max(n, 0LL));
    ddlb_without.enabled = category == 1 || category == 8;
    ddlb_entrylevel.enabled = ddlb_caste.enabled = category == 2 || category == 5;
}

// Describes the report on the row and fits the dialog to it: category, class and teacher lists,
// description, then the mask. A null row means the first one, which is also made current.
void ReportOpt::dw_report_rowfocuschanged(std::optional<long long> currentrow) {
    log("dw_report::rowfocuschanged");
    layout::DataStore& s = dw_report.store;
    if (!currentrow) {
        if (s.rowCount() == 0) return;
        currentrow = 1;
        s.setRow(1);
    }
    const long long row = *currentrow;
    if (row < 1 || row > s.rowCount()) return;  // a list without rows has no row to describe
    highlightOnly(dw_report, row);
    rt::Globals& g = ctx_.g;
    const db::Value cat = s.getItem(row, "rep_cat");
    // The category is taken from the row, not from ddlb_report. A null category leaves the global
    // null and falls into the last branch below through -1.
    g.iirep_cat = cat.isNull() ? std::nullopt : std::optional<std::int32_t>(static_cast<std::int32_t>(cat.toDouble()));

    const std::int32_t c = g.iirep_cat.value_or(-1);
    if (c == 2) {
        ddlb_class.enabled = true;
        ddlb_class.selectItem(1);
        fire(ddlb_class);
        ddlb_tchtype.enabled = false;
    } else if (c == 3) {
        ddlb_class.enabled = false;
        // The item is added only when it is missing, so moving between teacher reports adds no
        // duplicates and keeps the type the user chose.
        if (ddlb_type.findItem("4 - Absolute State") < 0) {
            ddlb_type.addItem("4 - Absolute State");
            ddlb_type.selectItem(1);
        }
        ddlb_tchtype.enabled = true;
        ddlb_tchtype.selectItem(1);
    } else {
        ddlb_class.enabled = false;
        ddlb_tchtype.enabled = false;
        ddlb_type.selectItem(1);
    }

    mle_desc.text = s.getItem(row, "rep_desc").toString();

    const MaskEffect m = decodeMask(s.getItem(row, "rep_arg").optInt());
    using L = MaskEffect::Level;
    switch (m.level) {
        // Both cases choose the district level; this one also lets the user change it afterwards.
        case L::EnableDistrict:
            ddlb_level.enabled = true;
            [[fallthrough]];
        case L::District:
            ddlb_level.selectItem("01 - District");
            // Firing the handler sets iilevel to 1 and loads the district grid, whose first row
            // sets the district code.
            fire(ddlb_level);
            ddlb_type.enabled = true;
            break;
        case L::Block: case L::Cluster: case L::School: {
            const char* item = m.level == L::Block ? "02 - Block" : m.level == L::Cluster ? "03 - Cluster" : "04 - School";
            // The handler is not fired here, so iilevel and the location grid stay as they were;
            // cb_show_clicked reads the level from the list's text at launch.
            ddlb_level.selectItem(item);
            ddlb_type.enabled = true;
            break;
        }
        case L::TypeOnly: ddlb_type.enabled = true; break;
        case L::DisableAll:
            for (OptList* l : {&ddlb_level, &ddlb_year, &ddlb_mgt, &ddlb_mgts, &ddlb_mgths, &ddlb_cat, &ddlb_rur,
                               &ddlb_type})
                l->enabled = false;
            break;
        case L::None: break;
    }
    // These flags are applied after the switch and so decide for their lists whatever the level
    // digit was: with 9100 the year list is disabled by DisableAll and enabled again here.
    ddlb_year.enabled = m.year;
    ddlb_mgt.enabled = ddlb_mgts.enabled = ddlb_mgths.enabled = m.management;
    ddlb_cat.enabled = m.category;

    // The master list of the entities held in the database takes an entity.
    const db::Value code = s.getItem(s.getRow() > 0 ? s.getRow() : row, "rep_code");
    if (c == 9 && !code.isNull() && code.toInt() == 19) {
        ddlb_entities.selectItem(1);
        fire(ddlb_entities);
        ddlb_entities.enabled = true;
    } else {
        ddlb_entities.enabled = false;
    }
}

// Opens the report as a school list, whatever the level and type lists show. It sets the globals
// and calls cb_showlist_clicked, which does not read those two lists; cb_show_clicked would
// overwrite the values.
void ReportOpt::dw_report_doubleclicked() {
    log("dw_report::doubleclicked");
    rt::Globals& g = ctx_.g;
    g.iilevel = 3;
    g.iirep_type = 5;
    g.iionlylist = 0;
    cb_showlist_clicked();
}

void ReportOpt::cb_close_clicked() {
    log("cb_close::clicked");
    host_.close();
}

void ReportOpt::cb_2_clicked() { log("cb_2::clicked"); }

// ---- the location ----

void ReportOpt::ddlb_level_selectionchanged() {
    log("ddlb_level::selectionchanged");
    rt::Globals& g = ctx_.g;
    const std::string t = trim(ddlb_level.text());
    // The level must be stored before a grid is loaded, since the row focus uses it to choose the
    // global and column. Blank text keeps the earlier level, and the handler goes on with it.
    if (t.empty()) focus = "ddlb_level";
    else g.iilevel = itemCode(t);
    if (!g.iilevel) return;
    switch (*g.iilevel) {
        case 0:
            setGridLayout(dw_blk, "");
            g.isblk = std::string("00");
            ddlb_blk.enabled = ddlb_dist.enabled = false;
            gridInFront = false;
            break;
        case 1:
            setGridLayout(dw_blk, "Dw_Rpt_DistList");
            (void)retrieveGrid(dw_blk, {});  // an empty district grid shows no rows and sets nothing
            gridInFront = true;
            focus = "dw_blk";
            ddlb_blk.enabled = ddlb_dist.enabled = false;
            break;
        // Below the district level the user first chooses a district; the grid is filled later by
        // the district or block handler. Levels 5 and above leave the location controls unchanged.
        case 2: case 3: case 4: wf_retrieve_district(); break;
        default: break;
    }
}

void ReportOpt::ddlb_dist_selectionchanged() {
    log("ddlb_dist::selectionchanged");
    const std::string t = trim(ddlb_dist.text());
    if (t.empty()) {
        box(kWarning, kSelectBlock);
        return;
    }
    const std::int32_t level = ctx_.g.iilevel.value_or(-1);
    // The item ends with its four-character code, so a name that itself contains " - " does no
    // harm.
    const std::string dist = right(t, 4);
    long long rows = 0;
    if (level == 2) {
        setGridLayout(dw_blk, "Dw_Rpt_BlkList");
        rows = retrieveGrid(dw_blk, {dist});
        gridInFront = true;
    } else if (level == 3 || level == 4) {
        // Clusters and schools need a block first, so this step fills the block list, and the grid
        // follows when a block is chosen.
        rows = wf_retrieve_blocks(dist);
        if (rows > 0) {
            ddlb_blk.enabled = true;
            gridInFront = true;
            focus = "ddlb_blk";
        } else {
            ddlb_blk.enabled = false;
            box("Reports", "No blocks exist for the selected district.");
        }
    }
    if (rows >= 1) {
        // At levels 3 and 4 rows only says that blocks were listed; fillPlaces has emptied the
        // grid, so its own row count is checked before a row is used.
        if (dw_blk.store.rowCount() >= 1) {
            userMovedGrid(dw_blk, 1);
            highlightOnly(dw_blk, 1);
        }
        gridInFront = true;
        focus = "dw_blk";
    } else {
        box("Error", locationErrorText(ctx_.g.gyear.value_or("")));
    }
}

void ReportOpt::ddlb_blk_selectionchanged() {
    log("ddlb_blk::selectionchanged");
    rt::Globals& g = ctx_.g;
    const std::string t = trim(ddlb_blk.text());
    if (t.empty()) {
        box(kWarning, kSelectBlock);
        return;
    }
    const std::int32_t level = g.iilevel.value_or(-1);
    const std::string block = right(t, 6);
    long long rows = 0;
    if (level == 2) {
        // The blocks of the chosen block's district (the block list was filled at level 3 or 4).
        setGridLayout(dw_blk, "Dw_Rpt_BlkList");
        // A block code begins with its district code: block 010203 asks for the blocks of district
        // 0102.
        rows = retrieveGrid(dw_blk, {block.substr(0, 4)});
        gridInFront = true;
    } else if (level == 3) {
        setGridLayout(dw_blk, "Dw_Rpt_ClusterList");
        rows = retrieveGrid(dw_blk, {block});
        gridInFront = true;
    } else if (level == 4) {
        setGridLayout(dw_blk, "Dw_Rpt_SchoolList");
        // The school list depends on the year as well as the block. A null year is passed as an
        // empty text, so the layout still receives both arguments.
        rows = retrieveGrid(dw_blk, {block, g.isyear.value_or("")});
        gridInFront = true;
    }
    // An empty place, a failed retrieval and a level outside 2 to 4 end in the same error box;
    // after a failure the database message has been shown first.
    if (rows >= 1) {
        userMovedGrid(dw_blk, 1);
        highlightOnly(dw_blk, 1);
        focus = "dw_blk";
    } else {
        box("Error", locationErrorText(g.gyear.value_or("")));
    }
}

namespace {
// The location global a grid row sets at a level, and the column it is read from.
struct LevelColumn {
    std::optional<std::string> rt::ReportSelection::*global;
    const char* column;
};
// One table serves both the row focus and the click, so they store the same column in the same
// global: at level 3 both read CluCd into iscls. Levels outside 1 to 4 store nothing.
std::optional<LevelColumn> levelColumn(std::int32_t level) {
    switch (level) {
        case 1: return LevelColumn{&rt::ReportSelection::isdistcd, "DistCd"};
        case 2: return LevelColumn{&rt::ReportSelection::isblk, "BlkCd"};
        case 3: return LevelColumn{&rt::ReportSelection::iscls, "CluCd"};
        case 4: return LevelColumn{&rt::ReportSelection::issch, "SchCd"};
        default: return std::nullopt;
    }
}
}  // namespace

void ReportOpt::dw_blk_rowfocuschanged(long long currentrow) {
    log("dw_blk::rowfocuschanged");
    layout::DataStore& s = dw_blk.store;
    if (currentrow < 1 || currentrow > s.rowCount()) return;
    // The grid must show the layout that belongs to the current level, because the column is
    // looked up by the level alone.
    if (auto lc = levelColumn(ctx_.g.iilevel.value_or(-1))) ctx_.g.*(lc->global) = s.getItem(currentrow, lc->column).optString();
    highlightOnly(dw_blk, currentrow);
}

void ReportOpt::dw_blk_clicked(long long row) {
    log("dw_blk::clicked");
    layout::DataStore& s = dw_blk.store;
    if (row < 1 || row > s.rowCount()) return;  // a click outside the rows changes nothing
    const std::int32_t level = ctx_.g.iilevel.value_or(-1);
    if (level < 2) return;  // at the district level the row focus sets the district
    if (auto lc = levelColumn(level)) ctx_.g.*(lc->global) = s.getItem(row, lc->column).optString();
}

// ---- the launch ----

std::optional<long long> ReportOpt::currentReportCode() const {
    const layout::DataStore& s = dw_report.store;
    const long long r = s.getRow();
    // There is no report without a layout or a current row, as after an empty retrieval. The
    // buttons treat the missing code as nothing to launch.
    if (!s.layout() || r < 1 || r > s.rowCount()) return std::nullopt;
    const db::Value v = s.getItem(r, "rep_code");
    if (v.isNull()) return std::nullopt;
    return static_cast<long long>(v.toDouble());
}

bool ReportOpt::yearCheck(long long code) {
    const std::optional<std::string>& y = ctx_.g.isyear;
    // Only a year that is set but blank is refused. A null year passes, and codes from 900 up are
    // not checked at all.
    if (code < 900 && y && trim(*y).empty()) {
        box(kWarning, "Report Year not selected.");
        focus = "ddlb_year";
        return false;
    }
    return true;
}

void ReportOpt::commitGroup() {
    rt::Globals& g = ctx_.g;
    g.gcommon = cbx_common.checked;
    std::vector<std::int32_t> members;
    for (const std::string& item : lb_mgtgroup.items()) {
        const std::string t = trim(item);
        std::int32_t v = 0;
        // Text that is not a number leaves v at 0; the items come from addMember, which writes
        // plain numbers.
        std::from_chars(t.data(), t.data() + t.size(), v);
        members.push_back(v);
    }
    // The visible text only tells whether a group was entered; the member codes come from the
    // list, so the two must be filled and cleared together.
    commitManagementGroup(g, cbx_mgtgroup.checked, !trim(sle_mgtgroup.text).empty(), trim(sle_mgtlbl.text), members);
}

void ReportOpt::cb_show_clicked() {
    log("cb_show::clicked");
    rt::Globals& g = ctx_.g;
    const std::optional<long long> code = currentReportCode();
    if (!code) return;  // a category without reports: there is no report to show
    const std::string level = trim(ddlb_level.text());
    // Level and type are read again from the lists, because row focus can select an item without
    // firing its handler. Blank lists fall back to level 0 and type 1.
    g.iilevel = level.empty() ? 0 : itemCode(level);
    const std::string type = trim(ddlb_type.text());
    g.iirep_type = type.empty() ? 1 : itemCode(type.substr(0, 1));
    // Selectors are reset and the group committed only after this check, so a refused launch skips
    // both.
    if (!yearCheck(*code)) return;
    nullAllSelectors(g);
    dropBlockAtDistrict(g, *code);
    commitGroup();
    // The category 8 codes below 46 have list layouts only, and their dispatcher returns no name
    // for a type other than 5. Level, type and list flag are therefore forced; codes 46 to 48 keep
    // the user's choices.
    if (g.iirep_cat == 8 && *code < 46) {
        g.iilevel = 3;
        g.iirep_type = 5;
        g.iionlylist = 0;
        cb_showlist_clicked();
        return;
    }
    openReport(*code);
}

void ReportOpt::openReport(long long code) {
    lastOpened_ = code;
    // The choice is recorded before the window opens, so ue_postopen can restore it next time
    // however the opening ends.
    host_.rememberReport({itemCode(trim(ddlb_report.text())), code});
    host_.openReport(code);  // the opening is not tested: the report window handles its own failures
}

void ReportOpt::cb_showlist_clicked() {
    log("cb_showlist::clicked");
    const std::optional<long long> code = currentReportCode();
    // Level and type are used as the globals hold them, so a caller wanting a particular list sets
    // them before calling this.
    if (!code) return;
    if (!yearCheck(*code)) return;
    nullAllSelectors(ctx_.g);
    dropBlockAtDistrict(ctx_.g, *code);
    commitGroup();
    openReport(*code);
}

// ---- the management and category groups ----

void ReportOpt::cbx_mgtgroup_clicked() {
    log("cbx_mgtgroup::clicked");
    // Ticking the box enables the fields; clearing it also empties the text and the members, so
    // commitGroup cannot pass on members of a group that was switched off.
    if (cbx_mgtgroup.checked) {
        sle_mgtgroup.enabled = true;
        sle_mgtlbl.enabled = true;
        cb_mgtgroup_enabled = true;
        ctx_.g.ggroupmgt = true;
    } else {
        ctx_.g.ggroupmgt = false;
        cb_mgtgroup_enabled = false;
        sle_mgtgroup.enabled = false;
        sle_mgtgroup.text.clear();
        sle_mgtlbl.enabled = false;  // the caption stays for the next group
        lb_mgtgroup.reset();
    }
}

namespace {
void addMember(std::optional<std::int32_t> code, OptEdit& shown, OptList& members) {
    // Code 0 stands for the whole list rather than one entry, so neither it nor a null selection
    // becomes a member.
    if (!code || *code == 0) return;
    const std::string c = std::to_string(*code);
    // The separator is left out for the first member: adding 3 and then 5 shows "3" and then "3,
    // 5", while the list holds the two codes as separate items.
    shown.text += (trim(shown.text).empty() ? "" : ", ") + c;
    members.addItem(c);
}
}  // namespace

void ReportOpt::cb_mgtgroup_clicked() {
    log("cb_mgtgroup::clicked");
    // Adds the management last stored by the ddlb_mgt handler, so the user picks an entry and
    // presses the button once per member.
    addMember(ctx_.g.iimgt, sle_mgtgroup, lb_mgtgroup);
}

void ReportOpt::cbx_catgroup_clicked() {
    log("cbx_catgroup::clicked");
    // Works like the management group, but the text field's enabled state is not touched; clearing
    // the box empties text and members together.
    if (cbx_catgroup.checked) {
        cb_catgroup_enabled = true;
        ctx_.g.ggroupcat = true;
    } else {
        ctx_.g.ggroupcat = false;
        cb_catgroup_enabled = false;
        sle_catgroup.text.clear();
        lb_catgroup.reset();
    }
}

void ReportOpt::cb_catgroup_clicked() {
    log("cb_catgroup::clicked");
    addMember(ctx_.g.iicat, sle_catgroup, lb_catgroup);
}

}  // namespace tavo::analytical
