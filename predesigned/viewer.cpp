/*
 * Runs one report without a window: a code comes in through open, waits in the queue as an event
 * name, and reaches ue_view_report by way of runPosted and trigger. The dispatcher reads the cycle
 * row, derives the ranges, looks up a decision row from them, loads its layout, retrieves, writes
 * the headings and hands over to tail, which shows the page or reports no rows and closes. The
 * batch functions reuse the same report control and overwrite the shared rows count with each
 * retrieval. Selection values come from ctx.g, which is read here and not changed.
 */
#include "predesigned/viewer.h"

#include <cmath>
#include <sstream>

#include "platform/db/text.h"
#include "platform/runtime/posted.h"

namespace tavo::predesigned {

const char* const kNoRowsTitle = " R e p o r t s";
const char* const kNoRowsText = analytical::kNoRowsText;
// Shown by the dispatcher before tail gives its own message, when a single-year code finds no
// decision row.
const char* const kNoRowsTextTwo =
    "No Rows Retrieved. Possible reasons are :\r\r1. Invalid Arguments [Year/Category/Management].\r\r"
    "2. Data not compiled for selected year.";

namespace {

// Null, empty and blank all become null and anything else is trimmed, so " 29 " gives "29". The
// fallbacks and the ":s IS NULL" tests in readCycle depend on blanks not passing as values.
std::optional<std::string> nonEmpty(const std::optional<std::string>& s) {
    if (!s || text::trim(*s).empty()) return std::nullopt;
    return text::trim(*s);
}

// 12 gives "12", 1.5 gives "1.5", null gives "".
std::string codeText(std::optional<double> code) {
    // The stream keeps six significant digits, which is enough for a status text but not for
    // turning the text back into a code.
    if (!code) return {};
    std::ostringstream o;
    o << *code;
    return o.str();
}

}  // namespace

CycleRow readCycle(db::Transaction& t, const rt::Globals& g, Family family) {
    CycleRow out;
    std::optional<std::string> state = nonEmpty(g.gstatcd);
    if (!state) {
        // A district code begins with its state code: "2901" gives "29". With fewer than two
        // characters the state stays null and the queries below do not filter by state.
        if (auto d = nonEmpty(g.isdistcd); d && d->size() >= 2) state = d->substr(0, 2);
    }
    std::optional<std::string> year = family == Family::TimeSeries ? std::nullopt : nonEmpty(g.isyear);
    if (!year) {
        // MAX gives one row even when nothing matches, with a null in it. A zero result therefore
        // does not prove that a year was found, and the year is tested again below.
        if (t.selectInto("SELECT MAX(Ac_Year) FROM KARVO_Cycle WHERE (:s IS NULL OR StatCd = :s)", {db::Value(state)},
                         {&year}) != 0)
            return out;
    }
    if (!year) return out;
    std::optional<std::int32_t> prlimit;
    std::optional<std::string> name, code;
    // More than one row (several states and none known) answers nothing: the values stay empty.
    if (t.selectInto("SELECT PrLimit, StatName, StatCd FROM KARVO_Cycle WHERE Ac_Year = :y AND "
                     "(:s IS NULL OR StatCd = :s)",
                     {db::Value(year), db::Value(state)}, {&prlimit, &name, &code}) == 0) {
        // Filled only when exactly one row came, so a caller sees either the whole row or the zero
        // and empty defaults.
        out.prlimit = prlimit;
        out.statname = text::trim(name.value_or(""));
        out.statcd = text::trim(code.value_or(""));
    }
    return out;
}

Viewer::Viewer(rt::Context& ctx, analytical::ReportSurface& dw, ViewerHost& host) : ctx_(ctx), dw_(dw), host_(host) {
    // Keys must be lower case, because trigger lowers the name before it looks it up. The lambdas
    // hold this, so a copied Viewer would still run the events of the one it was copied from.
    events_["ue_view_report"] = [this] { ue_view_report(); };
    events_["ue_sort"] = [this] { (void)host_.sortDialog(); };  // the engine's dialogs say what went wrong
    events_["ue_filter"] = [this] { (void)host_.filterDialog(); };
    events_["ue_saveas"] = [this] { (void)host_.saveAsDialog(); };
    events_["ue_print"] = [this] { (void)host_.print(); };
    events_["ue_preview"] = [this] { ue_preview(); };
    events_["ue_savereport"] = [this] { ue_savereport(); };
    events_["ue_showsql"] = [this] { ue_showsql(); };
    // Declared without work.
    for (const char* idle : {"ue_show_report", "ue_postopen", "ue_printall", "ue_save2xl"})
        events_[idle] = [] {};
}

void Viewer::open(std::optional<double> c) {
    // Stored before the event is posted, since ue_view_report reads the code from the member and
    // not from an argument.
    code = c;
    post("Ue_View_Report");
}

int Viewer::trigger(const std::string& name) {
    const auto it = events_.find(text::lower(name));
    if (it == events_.end()) return -1;
    // A copy of the handler, so the running function does not depend on its map entry.
    const auto ev = it->second;
    return rt::runEvent(ctx_, name, [&] { ev(); }) ? 1 : 0;
}

void Viewer::post(const std::string& name) {
    // Queued before the host is told, so that a host which runs the queue at once already finds
    // the name there.
    queue_.push_back(name);
    host_.eventPosted();
}

bool Viewer::runPosted() {
    // The closed state is passed as a function because an event can close the window while the
    // queue is being worked off, as tail does when no rows came.
    return rt::runPostedEvents(
        ctx_, queue_, [this](const std::string& name) { return trigger(name); }, [this] { return host_.closed; },
        "w_report");
}

void Viewer::setMicroHelp(const std::string& text) {
    microHelp_ = text;
    host_.microHelp(text);
}

// A layout without the object keeps going: the heading is skipped, not the report.
void Viewer::setText(const std::string& object, const std::string& text) {
    if (dw_.hasObject(object)) dw_.setObjectText(object, text);
}

// The widths are the old layout units: 0 leaves the object no room (hidden), any other width
// shows it at the width the layout gives it.
void Viewer::setWidth(const std::string& object, int width) {
    if (dw_.hasObject(object)) (void)dw_.modify(object + ".Visible = " + (width > 0 ? "1" : "0"));
}

void Viewer::writeHeading(const Heading& h) {
    const std::string text = headingText(h, ctx_.g);
    // The order of width and text comes from the decision row. A heading without a label changes
    // only the visibility and leaves the layout's own text.
    if (h.widthFirst) setWidth(h.object, h.width);
    if (h.label) setText(h.object, text);
    if (!h.widthFirst) setWidth(h.object, h.width);
}

void Viewer::ue_view_report() {
    auto& g = ctx_.g;
    ctx_.ui.setPointer(rt::Pointer::HourGlass);
    flagcomp = false;
    chosen = nullptr;
    const Family family = familyOf(code);
    // Must come before findRow, which takes the cycle's prlimit as part of the choice. The ranges
    // are likewise needed before the arguments are built.
    cycle = readCycle(ctx_.tran_orcl, g, family);
    setMicroHelp("Retrieving data for Report " + codeText(code));
    ranges = deriveRanges(g);
    // Drawing stays off while the layout, rows and headings change; tail turns it on again once
    // there are rows to show.
    dw_.setRedraw(false);

    if (family == Family::Village) host_.disablePrintAll();
    if (family != Family::None) chosen = findRow(code, Choice{g.flagstat, g.flagdist, cycle.prlimit});
    if (chosen) {
        dw_.setDataObject(chosen->layout);
        dw_.setTransObject(ctx_.tran_orcl);
        rows = dw_.retrieve(arguments(*chosen, g, ranges, cycle));
        // Headings follow the layout change because setText and setWidth look the objects up in
        // the layout that is loaded.
        for (const Heading& h : chosen->headings) writeHeading(h);
        flagcomp = chosen->status;
    } else if (family == Family::SingleYear) {
        ctx_.ui.messageBox(kNoRowsTitle, kNoRowsTextTwo);
    }
    tail(rows > 0);
}

void Viewer::tail(bool retrieved) {
    // Code 5 gets neither the state line nor the version text. A null code compares unequal and is
    // treated like the other codes.
    const bool code5 = code == 5.0;
    if (retrieved) {
        dw_.setRedraw(true);
        if (!flagcomp && !code5) {
            setWidth("stat_t", 900);
            setText("stat_t", "State : " + cycle.statname);
        } else {
            setWidth("stat_t", 0);  // no state is written: no bare "State :" caption either
        }
        if (!code5) {
            setWidth("ver_t", 420);
            setText("ver_t", "TAVO@K");
        }
        (void)dw_.modify("Layout.Print.Preview = Yes");
        (void)dw_.modify("Layout.Print.Preview.Zoom = 90");
        // Keeps the menu mark in step with the preview just switched on; ue_preview later reads
        // that mark to decide between Yes and No.
        host_.checkPrintPreview(true);
        setMicroHelp("Ready");
        ctx_.ui.setPointer(rt::Pointer::Arrow);
        return;
    }
    ctx_.ui.messageBox(kNoRowsTitle, kNoRowsText);
    setMicroHelp("Ready");
    ctx_.ui.setPointer(rt::Pointer::Arrow);
    host_.close();
}

void Viewer::ue_preview() {
    (void)dw_.modify(host_.printPreviewMark() ? "Layout.Print.Preview = Yes" : "Layout.Print.Preview = No");
}

void Viewer::ue_savereport() { analytical::saveReportFile(ctx_, host_, dw_.store()); }

void Viewer::ue_showsql() { ctx_.ui.messageBox("Reports", dw_.store().getSQLSelect()); }

// ---- batch window functions ----

bool Viewer::printIfRows() {
    // Covers negative results as well as zero. True means that a print was requested, not that it
    // succeeded.
    if (rows <= 0) return false;
    (void)host_.print();  // the control reports its own failures
    return true;
}

// The verification card of each school of the block (the schools whose code begins with the code
// given) that has a master row of the year, printed one after the other.
void Viewer::wf_schverfycrd_blk(const std::string& tblkcd, const std::string& tyear) {
    // The trimmed length goes into the SQL text and the code itself is bound: "290101" gives
    // SUBSTR(SchCode, 1, 6) = :b. Without the trim, padding would lengthen the prefix and no
    // longer match.
    const std::string code = text::trim(tblkcd);
    db::Cursor c = ctx_.tran_orcl.declare("SELECT DISTINCT SchCode FROM Tavo2k_Master WHERE SUBSTR(SchCode, 1, " +
                                          std::to_string(code.size()) + ") = :b AND Ac_Year = :y ORDER BY SchCode");
    if (c.open({db::Value(code), db::Value(tyear)}) != 0) {
        ctx_.ui.messageBox("Error in Opening School Cursor", ctx_.tran_orcl.SQLErrText);
        return;
    }
    // The codes are collected and the cursor closed before the first retrieval, so no cursor stays
    // open on the connection while cards are retrieved and printed.
    std::vector<std::string> schools;
    std::optional<std::string> tsch;
    while (c.fetch({&tsch}) == 0) schools.push_back(text::trim(tsch.value_or("")));
    (void)c.close();  // open, so the close cannot fail
    dw_.setDataObject("Dw_Rpt_SchVerifyCrd");
    dw_.setTransObject(ctx_.tran_orcl);
    for (const std::string& s : schools) {
        // Goes into the member because printIfRows tests it. A school without rows gets a message
        // and the loop carries on with the next one.
        rows = dw_.retrieve({db::Value(s), db::Value(tyear)});
        if (!printIfRows())
            ctx_.ui.messageBox("Error", "Error in printing school data verification card for :\"" + s + "\"");
    }
    ctx_.ui.messageBox("T A V O  -  Reports", "Printing of school data verification card over.");
}

// Prints the layout dw_1 holds once per block of the chosen district, once per school of the
// state of the chosen school, or once per management, as the report code asks. The selection's
// block and school stay as they were; a retrieval without rows prints nothing; the district
// heading is written before the page is printed.
long long Viewer::wf_mgt_loop() {
    auto& g = ctx_.g;
    // Converting an infinity or NaN to an integer is undefined, so such codes, like a null one,
    // leave here with the count unchanged. A fraction is cut off below: 31.9 counts as 31.
    if (!code || !std::isfinite(*code)) return rows;
    const long long parm = static_cast<long long>(std::trunc(*code));
    auto in = [parm](std::initializer_list<int> set) {
        for (int v : set)
            if (v == parm) return true;
        return false;
    };
    // Reads the whole list and closes its cursor before anything is printed. A failed open gives
    // an empty list, so the loop over it does nothing.
    auto codes = [this](const std::string& sql, const db::Values& binds) {
        std::vector<std::optional<std::string>> out;
        db::Cursor c = ctx_.tran_orcl.declare(sql);
        if (c.open(binds) != 0) return out;
        std::optional<std::string> v;
        while (c.fetch({&v}) == 0) out.push_back(v);
        (void)c.close();
        return out;
    };
    const std::string dname = "District: " + g.gdist.value_or("");
    // Sets only the connection. The layout must already be loaded, and it must take the arguments
    // its branch passes, since they differ in number and order between the branches.
    dw_.setTransObject(ctx_.tran_orcl);
    if (in({2, 3, 4, 5, 8, 12, 13, 15, 29, 30})) {
        // The district is a prefix: "2901" finds "290101" and "290102". Without a district the
        // pattern is "%" alone, which takes the blocks of all districts.
        for (const auto& blk : codes("SELECT BlkCd FROM Tavo2k_Block WHERE BlkCd LIKE COALESCE(:d, '') || '%' "
                                     "ORDER BY BlkCd",
                                     {db::Value(nonEmpty(g.isdistcd))})) {
            rows = dw_.retrieve({db::Value(blk), db::Value(g.isyear)});
            if (parm == 8 || parm == 29) setText("t_dname", dname);
            (void)printIfRows();
        }
    } else if (in({9, 11})) {
        // The first two characters of the school code, "29" from "29010100101". A shorter or null
        // code gives what there is, without an exception.
        const std::string state = g.issch.value_or("").substr(0, 2);
        for (const auto& sch : codes("SELECT SchCode FROM Tavo2k_School WHERE SUBSTR(SchCode, 1, 2) = :s "
                                     "ORDER BY SchCode",
                                     {db::Value(state)})) {
            rows = dw_.retrieve({db::Value(sch), db::Value(g.isyear)});
            (void)printIfRows();
        }
    } else if (in({14, 16, 17, 18, 19, 20, 21, 25, 26, 27, 28, 31, 32, 33, 34, 40, 41, 42, 43, 44, 45})) {
        // A subset of the codes above; 14, for example, prints without the district heading. Code
        // 45, and code 31 without a block, take branches that write no heading.
        const bool heading = in({16, 21, 25, 27, 28, 31, 32, 33, 34, 40, 41, 42, 43});
        const bool noBlock = !nonEmpty(g.isblk);
        for (const auto& m : codes("SELECT SchMgt_Id FROM KARVO_SchMgt ORDER BY SchMgt_Id", {})) {
            db::Value mgt;
            // The ids are fetched as text and bound as integers; a null id stays a null argument.
            if (m) mgt = db::Value(db::Value(*m).toInt());
            if (parm == 45) {
                rows = dw_.retrieve({db::Value(g.isblk), db::Value(g.isyear), mgt, db::Value(1), db::Value(2)});
            } else if (parm == 31 && noBlock) {
                rows = dw_.retrieve({db::Value(g.isyear), mgt});
            } else {
                // iprlvl is a public field that starts at 0, so a caller that wants another value
                // sets it before the loop.
                rows = dw_.retrieve({db::Value(g.isblk), db::Value(g.isyear), mgt, db::Value(iprlvl)});
                if (heading) setText("t_dname", dname);
            }
            (void)printIfRows();
        }
    }
    // The count of the last retrieval, not a sum over the loop. A code in none of the groups
    // returns the count from before.
    return rows;
}

}  // namespace tavo::predesigned
