/*
 * Runs a report window whose events are found by name, posted to a queue and run by runPosted.
 * open queues the start-up read before the view, because ue_postopen sets the district count and
 * iprlvl that the headings and argument values use. A run copies the selection globals into sel_,
 * looks up a case by the report code, adjusts the copy, retrieves the layout into dw_ and leaves
 * the outcome in rows. tail then turns rows into a preview, or into a box and a closed window.
 * Printing can repeat the retrieval over blocks, schools or passes, counted in printed and
 * leftOut.
 */
#include "predesigned/popup.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/db/text.h"
#include "platform/layout/saveas.h"
#include "platform/runtime/posted.h"

namespace tavo::predesigned::legacy {

const char* const kTitle = "T A V O 2 0 0 1 - R e p o r t s";
const char* const kNoRowsView =
    "No Rows Retrieved. Possible reasons are :\r\r1. Invalid Arguments [Year/Category/Management].\r\r"
    "2. Data not compiled for selected year.\r\r3. This report is not available for \"All\" options.";
const char* const kNoRowsPrinted =
    "No Rows Retrieved. Possible reasons are :\r\r1. Invalid Arguments [Year/Category/Phase].\r\r"
    "2. Data not compiled for selected year.\r\r3. This report is not available for All Phases.";

namespace {

// Default stream formatting drops a zero fraction, so 12.0 reads "12" and 12.5 reads "12.5". A
// null code gives an empty string.
std::string codeText(std::optional<double> code) {
    if (!code) return {};
    std::ostringstream o;
    o << *code;
    return o.str();
}

}  // namespace

// The keys must be lower case, since trigger lowers the name before it looks it up. Each handler
// captures this, so the object has to stay where it was built: handlers in a copied table would
// still act on the first window.
Popup::Popup(rt::Context& ctx, analytical::ReportSurface& dw, PopupHost& host) : ctx_(ctx), dw_(dw), host_(host) {
    events_["ue_postopen"] = [this] { ue_postopen(); };
    events_["ue_view_report"] = [this] { ue_view_report(); };
    events_["ue_show_report"] = [this] { ue_show_report(); };
    events_["ue_printall"] = [this] { ue_printall(); };
    events_["ue_sort"] = [this] { (void)host_.sortDialog(); };
    events_["ue_filter"] = [this] { (void)host_.filterDialog(); };
    events_["ue_saveas"] = [this] { (void)host_.saveAsDialog(); };
    events_["ue_print"] = [this] { (void)host_.print(); };
    events_["ue_preview"] = [this] { ue_preview(); };
    events_["ue_savereport"] = [this] { ue_savereport(); };
}

// Nothing is retrieved yet: both events wait until runPosted. The code is stored first because the
// queued view reads it.
void Popup::open(std::optional<double> c) {
    code = c;
    post("Ue_PostOpen");
    post("Ue_View_Report");
}

// An unknown name returns -1 before anything runs. The handler is copied out of the table, so the
// call holds its own function object.
int Popup::trigger(const std::string& name) {
    const auto it = events_.find(text::lower(name));
    if (it == events_.end()) return -1;
    const auto ev = it->second;
    return rt::runEvent(ctx_, name, [&] { ev(); }) ? 1 : 0;
}

void Popup::post(const std::string& name) {
    // The name is in the queue before the host hears of it, so a host that reacts at once finds
    // the event there.
    queue_.push_back(name);
    host_.eventPosted();
}

// A posted name the window does not declare fails quietly here.
bool Popup::runPosted() {
    // The closed flag is passed as a function, so it is read when asked and not fixed at the
    // start: an event that closes the window is seen by a later check.
    return rt::runPostedEvents(
        ctx_, queue_, [this](const std::string& name) { return trigger(name); }, [this] { return host_.closed; }, "");
}

void Popup::setMicroHelp(const std::string& text) {
    microHelp_ = text;
    host_.microHelp(text);
    ctx_.ui.setMicroHelp(text);
}

// The district of the selection (the one district of the database when none is chosen) and the
// last primary class of its state's cycle of the chosen year.
void Popup::ue_postopen() {
    auto& g = ctx_.g;
    const std::string dist = text::trim(g.isdistcd.value_or(""));
    std::optional<std::string> name;
    // gdist is written only when the select returns 0 and the name is not null; otherwise the
    // earlier name stays. A blank district code drops the WHERE clause together with its argument.
    if (ctx_.tran_orcl.selectInto(dist.empty() ? "SELECT DistName FROM Tavo2k_District"
                                               : "SELECT DistName FROM Tavo2k_District WHERE DistCd = ?",
                                  dist.empty() ? db::Values{} : db::Values{dist}, {&name}) == 0 &&
        name)
        g.gdist = text::trim(*name);
    // A failed count becomes 0, which districtText treats like a single district because it tests
    // for at most 1.
    if (ctx_.tran_orcl.selectInto("SELECT COUNT(*) FROM Tavo2k_District", {}, {&districts_}) != 0) districts_ = 0;
    iprlvl = readCycle(ctx_.tran_orcl, g, Family::SingleYear).prlimit.value_or(0);
    ctx_.tran_orcl.commitOrRollback();
}

void Popup::prologue() {
    ctx_.ui.setPointer(rt::Pointer::HourGlass);
    setMicroHelp("Retrieving data for Report " + codeText(code));
    dw_.setRedraw(false);
    // The run works on this copy, so case adjustments do not reach the globals. Redraw is now off,
    // and each path that keeps the window open has to switch it on again.
    sel_ = ctx_.g;
}

void Popup::ready() {
    setMicroHelp("Ready");
    ctx_.ui.setPointer(rt::Pointer::Arrow);
}

// The failure ends here as a box and false, so callers get a result to test instead of an
// exception. The transaction is bound only after the layout was accepted.
bool Popup::setLayout(const char* layout) {
    try {
        dw_.setDataObject(layout);
    } catch (const rt::RuntimeFailure& e) {
        ctx_.ui.messageBox("Database Error", e.what(), rt::Icon::StopSign);
        return false;
    }
    dw_.setTransObject(ctx_.tran_orcl);
    return true;
}

long long Popup::retrieve(const char* layout, const layout::ArgValues& args) {
    if (!layout || !setLayout(layout)) return -1;  // no layout: the retrieval fails
    return dw_.retrieve(args);
}

// A layout without the object keeps going: the heading is skipped, not the report.
void Popup::setText(const std::string& object, const std::string& text) {
    if (dw_.hasObject(object)) dw_.setObjectText(object, text);
}

std::string Popup::districtText(const std::vector<Arg>& args, const rt::Globals& g) const {
    // A block narrows the heading only if the retrieval really passes it. With three districts and
    // isblk "230101", a list holding Arg::Blk gives "District: " and the name, while a list
    // without it gives "All districts", as does the block "00".
    const bool oneBlock = std::find(args.begin(), args.end(), Arg::Blk) != args.end() && g.isblk && *g.isblk != "00";
    if (oneBlock || districts_ <= 1) return "District: " + g.gdist.value_or("");
    return "All districts";
}

// The header kind of the case decides which text object takes the line. TDnameDistrict writes only
// for the first layout variant, and DistrictLine uses one object at level 1, another at level 2
// and none at other levels.
void Popup::heading(Header h, bool firstVariant, const rt::Globals& g, const std::vector<Arg>& args) {
    const std::string text = districtText(args, g);
    switch (h) {
        case Header::None: break;
        case Header::TDname: setText("t_dname", text); break;
        case Header::Rep1: setText("rep_1.t_distname", text); break;
        case Header::TDnameDistrict:
            if (firstVariant) setText("t_dname", text);
            break;
        case Header::DistrictLine:
            if (g.iilevel == 1) setText("t_dname", text);
            if (g.iilevel == 2) setText("t_dname1", text);
            break;
    }
}

void Popup::ue_view_report() {
    prologue();
    const bool village = code && *code >= 80 && *code <= 100;
    if (village) host_.disablePrintAll();
    // Whole codes up to 999 are in range, but a code between two ranges, such as 79.5 or 100.5,
    // gets no case.
    const bool inRange = code && (*code < 51 || (*code >= 51 && *code <= 79) || village || (*code >= 101 && *code <= 999));
    const Case* c = inRange ? findCase(viewCases(), code) : nullptr;
    // Printing over blocks or schools is for the district and block reports.
    if (code && *code > 50) host_.disablePrintAll();
    // The cards give their own messages, so this path skips tail and the window stays open
    // whatever rows holds; redraw has to be restored here.
    if (c && c->action == Action::Cards) {
        wf_schverfycrd_blk(sel_.isblk.value_or(""), sel_.isyear.value_or(""));
        dw_.setRedraw(true);
        ready();
        return;
    }
    if (c && c->action == Action::Show) {
        // The adjustment comes before choose and values, since both read sel_.
        adjust(c->adjust, sel_);
        const Chosen ch = choose(c->variant, c->first, c->second, c->args, c->argsSecond, sel_);
        rows = retrieve(ch.layout, values(ch.args, sel_, iprlvl));
        if (ch.layout) heading(c->header, ch.first, sel_, ch.args);
    }
    tail(true, kTitle, kNoRowsView);
}

// A failed retrieval (-1) and an empty one (0) end alike: the box is shown first, then the window
// closes with redraw still off.
void Popup::tail(bool hideList, const char* title, const char* text) {
    if (rows > 0) {
        dw_.setRedraw(true);
        (void)dw_.modify("Layout.Print.Preview = Yes");
        (void)dw_.modify("Layout.Print.Preview.Zoom = 90");
        host_.checkPrintPreview(true);
        if (hideList) host_.hideList();
        ready();
        return;
    }
    ctx_.ui.messageBox(title, text);
    ready();
    host_.close();
}

// This dispatcher looks in olderCases and writes no district heading. From code 51 on, neither
// adjust nor choose is applied: a case gives its first layout, and without a case an empty dw_
// counts as a failed retrieval.
void Popup::ue_show_report() {
    prologue();
    const Case* c = findCase(olderCases(), code);
    if (c && c->action == Action::Cards) {
        wf_schverfycrd_blk(sel_.isblk.value_or(""), sel_.isyear.value_or(""));
        dw_.setRedraw(true);
        ready();
        return;
    }
    if (code && *code < 51) {
        if (c) {
            adjust(c->adjust, sel_);
            const Chosen ch = choose(c->variant, c->first, c->second, c->args, c->argsSecond, sel_);
            rows = retrieve(ch.layout, values(ch.args, sel_, iprlvl));
        }
    } else if (code) {
        // Every code above 50 retrieves its layout (or the one dw_1 holds) without arguments.
        if (c) rows = retrieve(c->first, {});
        else rows = dw_.dataObject().empty() ? -1 : (dw_.setTransObject(ctx_.tran_orcl), dw_.retrieve({}));
    }
    tail(false, "T A V O - R e p o r t s", kNoRowsPrinted);  // st_list stays as it is
}

void Popup::ue_preview() {
    (void)dw_.modify(host_.printPreviewMark() ? "Layout.Print.Preview = Yes" : "Layout.Print.Preview = No");
}

void Popup::ue_savereport() {
    const std::string path = host_.askSaveFile("Save Report in TAVO2001 format...", "PSR", "TAVO Report (*.PSR),*.PSR");
    // An empty path ends the event without a box; after that only a failed write is reported.
    if (path.empty()) return;
    if (const Status saved = layout::writeReportFile(dw_.store(), path); !saved.ok())
        ctx_.ui.messageBox("Save As", saved.error(), rt::Icon::StopSign);
}

// The comparison keeps case, unlike the lookup in wf_mgt_loop. An unknown layout gives an empty
// list, which districtText reads as no block passed.
std::vector<Arg> Popup::viewArgs(const std::string& layout) const {
    for (const leaf::Leaf& l : leaves())
        if (l.layout == layout) return l.args;
    return {};
}

void Popup::ue_printall() {
    prologue();
    printed = leftOut = 0;
    if (code && *code < 51) {
        const PrintCase* k = findPrintCase(code);
        if (k && k->action == Action::Cards) {
            wf_schverfycrd_blk(sel_.isblk.value_or(""), sel_.isyear.value_or(""));
            dw_.setRedraw(true);
            ready();
            return;
        }
        if (k && k->action == Action::Show) {
            adjust(k->before, sel_);
            const Chosen ch = choose(k->variant, k->first, k->second, k->args, {}, sel_);
            // The two layout variants of a case can print differently, so the group follows the
            // variant that choose took.
            const Group group = ch.first ? k->thenFirst : k->thenSecond;
            if (ch.layout) {
                // The layout has to be set before wf_mgt_loop, which reads its name back from dw_.
                if (!setLayout(ch.layout)) rows = -1;
                else if (group == Group::Retrieve) rows = dw_.retrieve(values(k->args, sel_, iprlvl));
                else if (group != Group::None) rows = wf_mgt_loop();
            }
            if (k->header)
                setText("t_dname", districtText(group == Group::Retrieve ? k->args : viewArgs(ch.layout), sel_));
        }
        // With 3 printed and 2 left out this says "3 report(s) printed. 2 without rows were not
        // printed." A single retrieval leaves both counts at 0 and shows no box.
        if (printed + leftOut > 0)
            ctx_.ui.messageBox(kTitle, std::to_string(printed) + " report(s) printed." +
                                           (leftOut ? " " + std::to_string(leftOut) + " without rows were not printed." : ""));
    } else if (code) {
        // Above 50 nothing is printed: the layout is retrieved again with the view's arguments.
        const Case* c = findCase(printLaterCases(), code);
        const Case* v = findCase(viewCases(), code);
        if (c) {
            const Chosen ch = choose(c->variant, c->first, c->second, {}, {}, sel_);
            // choose gets empty lists here, so the arguments come from the layout's own list, and
            // only if the view has a case for the code.
            const std::vector<Arg> args = v && ch.layout ? viewArgs(ch.layout) : std::vector<Arg>{};
            if (ch.layout) rows = retrieve(ch.layout, values(args, sel_, iprlvl));
        }
    }
    // rows holds only the last pass. Blocks with 5, 8 and 0 rows give printed 2 and rows 0;
    // without this branch tail would say that nothing came and close the window.
    if (printed > 0 && rows <= 0) {  // the last block had no rows: what was printed stands
        dw_.setRedraw(true);
        ready();
        return;
    }
    tail(false, kTitle, kNoRowsPrinted);
}

// The blocks of the chosen district, the schools of the block of the chosen school, or five
// passes with the pass number where the view passes the management (or the category); only a
// retrieval with rows is printed.
long long Popup::wf_mgt_loop() {
    const std::string layout = dw_.dataObject();
    std::vector<Arg> args;
    for (const leaf::Leaf& l : leaves())
        if (text::lower(l.layout) == text::lower(layout)) {
            args = l.args;
            break;
        }
    const PrintCase* k = findPrintCase(code);
    // The group is worked out again from the layout's name: a match with the case's first layout,
    // in any case of letters, takes thenFirst, otherwise thenSecond.
    const Group group = k ? (text::lower(k->first ? k->first : "") == text::lower(layout) ? k->thenFirst : k->thenSecond)
                          : Group::None;
    rt::Globals g = sel_;
    // The lambda holds g and args by reference, so the block, school or slot changed by a loop
    // below is used by its next call. A printout that does not return 1 counts as left out, like a
    // pass without rows.
    auto once = [&](const std::string& name, int pass) {
        rows = dw_.retrieve(values(args, g, iprlvl, pass));
        if (k && k->header) setText("t_dname", districtText(args, g));
        if (rows > 0 && host_.printNamed(name) == 1) ++printed;
        else ++leftOut;
    };
    dw_.setTransObject(ctx_.tran_orcl);
    if (group == Group::Blocks) {
        const std::string dist = text::trim(g.isdistcd.value_or(""));
        for (std::string blk : db::columnOf(
                 ctx_.tran_orcl, "SELECT BlkCd FROM Tavo2k_Block WHERE BlkCd LIKE ? || '%' ORDER BY BlkCd", {dist})) {
            blk = text::trim(blk);
            g.isblk = blk;
            once(layout + " " + blk, 0);
        }
    } else if (group == Group::Schools) {
        // The first six characters of a school code are its block: "23010100101" gives "230101".
        const std::string blk = text::trim(g.issch.value_or("")).substr(0, 6);
        for (std::string sch : db::columnOf(ctx_.tran_orcl,
                                            "SELECT SchCode FROM Tavo2k_School WHERE SUBSTR(SchCode, 1, 6) = ? "
                                            "ORDER BY SchCode",
                                            {blk})) {
            sch = text::trim(sch);
            g.issch = sch;
            once(layout + " " + sch, 0);
        }
    } else if (group == Group::FivePasses) {
        // The slot of the management, or else of the category, becomes Arg::Pass in this local
        // list, so the third pass sends 3 there and its printout name ends in " 3".
        auto it = std::find(args.begin(), args.end(), Arg::Mgt);
        if (it == args.end()) it = std::find(args.begin(), args.end(), Arg::Cat);
        if (it != args.end()) *it = Arg::Pass;
        for (int pass = 1; pass <= 5; ++pass) once(layout + " " + std::to_string(pass), pass);
    }
    ctx_.tran_orcl.commitOrRollback();
    return rows;
}

std::string noSchoolsText(const std::string& block, const std::string& year) {
    return "No school of the block " + block + " has a record of the year " + year +
           ": there is no verification card to print.";
}

// The verification card of each school of the block that has a master record of the year, after
// the user said Yes; the schools whose card has no rows are said once at the end.
void Popup::wf_schverfycrd_blk(const std::string& tblkcd, const std::string& tyear) {
    const std::string blk = text::trim(tblkcd);
    db::Cursor c = ctx_.tran_orcl.declare(
        "SELECT DISTINCT SchCode FROM Tavo2k_Master WHERE SchCode LIKE ? || '%' AND Ac_Year = ? ORDER BY SchCode");
    // If the cursor cannot be opened, cardsRun and the counters keep their values.
    if (c.open({db::Value(blk), db::Value(tyear)}) != 0) {
        ctx_.ui.messageBox("Error in Opening School Cursor", ctx_.tran_orcl.SQLErrText);
        return;
    }
    // The codes are read to the end and the cursor is closed before the first card is retrieved
    // over the same transaction.
    std::vector<std::string> schools;
    std::optional<std::string> tsch;
    while (c.fetch({&tsch}) == 0) schools.push_back(text::trim(tsch.value_or("")));
    (void)c.close();
    ctx_.tran_orcl.commitOrRollback();
    // Set before any box, so it also holds when there is no school or the user declines.
    cardsRun = true;
    printed = leftOut = 0;
    // Without a school there is no card to ask about: said, instead of a printing that is "over".
    if (schools.empty()) {
        ctx_.ui.messageBox("T A V O  -  Reports", noSchoolsText(blk, tyear), rt::Icon::Exclamation);
        return;
    }
    // Any answer but 1 leaves before the first retrieval, with both counters at 0.
    if (ctx_.ui.messageBox("T A V O  -  Reports", "Are you sure to print school data verification card.",
                           rt::Icon::Question, rt::Buttons::YesNo, 2) != 1)
        return;
    std::string failed;
    for (const std::string& s : schools) {
        rows = retrieve("Dw_Rpt_SchVerifyCrd", {db::Value(s), db::Value(tyear)});
        if (rows > 0 && host_.printNamed("Dw_Rpt_SchVerifyCrd " + s) == 1) {
            ++printed;
        } else {
            ++leftOut;
            // The inner parentheses make the right side a std::string; a separator and a quote as
            // plain literals could not be added.
            failed += (failed.empty() ? "" : ", ") + ("\"" + s + "\"");
        }
    }
    if (!failed.empty()) ctx_.ui.messageBox("Error", "Error in printing school data verification card for :" + failed);
    ctx_.ui.messageBox("T A V O  -  Reports", "Printing of school data verification card over.");
}

}  // namespace tavo::predesigned::legacy
