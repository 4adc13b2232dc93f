/*
 * Carries a report run from its opening to its outcome: prologue sets up the window and fills a
 * Run, argValues turns argument kinds into positional values from the globals and that Run,
 * retrieve stores the row count in the window, and tail ends in show or noRows. The count in
 * w.rows joins the steps: prologue zeroes it, retrieve sets it, and refuseYearNotHeld can zero it
 * again. prologue turns redraw off, and show or, by default, noRows turns it on again.
 */
#include "analytical/dispatch_frame.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "analytical/enr_dispatch.h"
#include "platform/db/academic_year.h"
#include "platform/db/text.h"

namespace tavo::analytical::frame {

namespace {

// A number as the old String() writes it: whole numbers without a fraction.
std::string numberText(double d) {
    // 12.0 gives "12" and 12.5 gives "12.5". The bound of 1e15 keeps the cast within long long;
    // larger or fractional numbers are written by %g with six significant digits.
    if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

// Null stays null, and a text shorter than n comes back whole, since substr stops at the end.
std::optional<std::string> leftOf(const std::optional<std::string>& s, size_t n) {
    if (!s) return std::nullopt;
    return s->substr(0, n);
}

bool is(const std::optional<std::int32_t>& v, std::int32_t want) { return v && *v == want; }

}  // namespace

std::optional<std::string> locationCode(const rt::Globals& g) {
    if (!g.iilevel) return std::string();
    switch (*g.iilevel) {
        case 0: return leftOf(g.isdistcd, 2);
        case 1: return g.isdistcd;
        case 2: return g.isblk;
        case 3: return g.iscls;
        default: return std::string();
    }
}

std::optional<std::string> managementText(rt::Context& ctx) {
    const rt::Globals& g = ctx.g;
    // Only an empty label leads to the lookup; a null one is returned as null, which show writes
    // as an empty text.
    if (!g.gsmgtlabel || !g.gsmgtlabel->empty()) return g.gsmgtlabel;
    std::string text;
    for (std::int32_t id : g.iimgt_array) {
        std::optional<std::string> name;
        const int rc =
            ctx.tran_orcl.selectInto("Select SchMgt_Desc From KARVO_SchMgt Where SchMgt_Id = ?", {id}, {&name});
        // A failed lookup is reported and the loop goes on, so the text can still hold the names
        // of the other managements.
        if (rc < 0) databaseError(ctx, ctx.tran_orcl.SQLErrText);
        // A management without a row adds nothing (not the name read before).
        if (rc == 0 && name) text += text::trim(*name) + ", ";
    }
    return text;
}

std::string retrievingText(const AnaReport& w) {
    return "Retrieving data for Report Id : " + (w.messageNumber ? numberText(*w.messageNumber) : std::string());
}

Run prologue(AnaReport& w, const PrologueSteps& steps) {
    rt::Context& ctx = w.ctx();
    rt::Globals& g = ctx.g;
    Run run;
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    if (steps.previousYear) run.prevYear = year::before(g.isyear);
    w.setMicroHelp(retrievingText(w));
    w.dw_1().setRedraw(false);
    // The cleared selectors stay cleared in the shared globals, and argValue then passes null for
    // them, so prologue has to run before the arguments are built.
    if (steps.cleanSelectors && is(g.iicat, 0)) g.iicat.reset();
    if (steps.managementText) run.mgtText = managementText(ctx);
    if (steps.cleanSelectors && is(g.iirur, 3)) g.iirur.reset();
    run.repCode = w.irepcode.value_or(0);
    w.rows = 0;
    w.host().compileNotice({});
    return run;
}

std::string levelSuffix(const rt::Globals& g, std::int32_t code) {
    const auto& t = g.iirep_type;
    const bool abs = is(t, 1) || is(t, 4);
    if (!g.iilevel) return {};
    switch (*g.iilevel) {
        case 0:
            // The code rules come before the type rules, so code 16 at level 0 gives "_State"
            // whatever the type, while code 12 with type 4 gives "_Dst".
            if (code == 3 || code == 16) return "_State";
            if (abs) return "_Dst";
            if (is(t, 2)) return "_Dst_P";
            if (is(t, 3)) return "_Dst_Grp";
            if (is(t, 5)) return "_Sch";
            if (is(t, 6)) return "_Blk_All";
            return {};
        case 1:
            if (code == 16) return "_Dst";
            if (abs) return g.isdistcd ? "_Blk" : "_Blk_All";
            if (is(t, 2)) return "_Blk_P";
            return {};
        case 2:
            if (code == 16) return "_Blk";
            if (abs) return "_Cls";
            if (is(t, 2)) return "_Cls_P";
            return {};
        case 3:
            if (code == 16) return "_Cls";
            if (abs) return "_List";
            if (is(t, 2)) return "_List_P";
            return {};
        case 7: return "_Pan";
        default: return {};
    }
}

Variant variant(const rt::Globals& g, bool timeSeriesAllowed) {
    const bool group = g.ggroupmgt.value_or(false);
    if (!g.iilevel) return Variant::None;
    switch (*g.iilevel) {
        case 0:
            // At level 0 the time series wins over the management group when both flags are set; a
            // null flag counts as false.
            if (timeSeriesAllowed && g.gtimeseries.value_or(false)) return Variant::TimeSeries;
            return group ? Variant::Group : Variant::Plain;
        case 1:
        case 2:
        case 3: return group ? Variant::Group : Variant::Plain;
        case 7: return Variant::Plain;
        default: return Variant::None;
    }
}

const char* variantTag(Variant v) {
    switch (v) {
        case Variant::TimeSeries: return "_Ts";
        case Variant::Group: return "_G";
        default: return "";
    }
}

const char* variantName(Variant v) {
    switch (v) {
        case Variant::TimeSeries: return "time series";
        case Variant::Group: return "group";
        default: return "plain";
    }
}

std::string argName(const Arg& a) { return leaf::value(a); }

std::string argNames(const ArgList& args) {
    std::string out;
    // The comma goes before every name but the first, so Year, PrevYear and Mgt give
    // "isyear,prevyear,iimgt".
    for (const Arg& a : args) out += (out.empty() ? "" : ",") + argName(a);
    return out;
}

namespace {

layout::ArgValue argValue(const Arg& a, const rt::Globals& g, const Run& run) {
    switch (a.kind) {
        case Arg::Year: return db::Value(g.isyear);
        case Arg::PrevYear: return db::Value(run.prevYear);
        case Arg::Dist: return db::Value(g.isdistcd);
        case Arg::State: return db::Value(leftOf(g.isdistcd, 2));
        case Arg::Blk: return db::Value(g.isblk);
        case Arg::Cls: return db::Value(g.iscls);
        case Arg::ClsDist: return db::Value(leftOf(g.iscls, 4));
        case Arg::Cat: return db::Value(g.iicat);
        case Arg::Mgt: return db::Value(g.iimgt);
        case Arg::MgtList: return std::vector<db::Value>(g.iimgt_array.begin(), g.iimgt_array.end());
        case Arg::Rur: return db::Value(g.iirur);
        case Arg::Subject: return db::Value(g.gitchsubject);
        case Arg::Entity: return db::Value(g.iientityid);
        case Arg::Number: return db::Value(a.number);
        case Arg::Null: return db::Value();
        // This kind yields a list or a single number depending on ggroupmgt, so the layout it is
        // passed to must take the form in force.
        case Arg::Mgts:
            if (g.ggroupmgt.value_or(false))
                return std::vector<db::Value>(g.iimgt_array.begin(), g.iimgt_array.end());
            return db::Value(g.iimgt);
        case Arg::YearsBack:
            return db::Value(year::back(g.isyear, static_cast<int>(a.number)));
        case Arg::Caste: return db::Value(g.gicaste);
        case Arg::EntryLevel: return db::Value(g.gi_entrylevel);
        case Arg::StateCode:
        case Arg::LocationPattern:
            return db::Value();  // put in place by the development-index and report-card dispatchers
        default:
            leaf::unserved(a, "the report window");  // the pre-designed and legacy windows' values
    }
}

}  // namespace

layout::ArgValues argValues(const ArgList& args, const rt::Globals& g, const Run& run) {
    layout::ArgValues out;
    out.reserve(args.size());
    for (const Arg& a : args) out.push_back(argValue(a, g, run));
    return out;
}

void retrieve(AnaReport& w, const std::string& name, const layout::ArgValues& args) {
    ReportSurface& dw = w.dw_1();
    dw.setDataObject(name);
    // Comes after setDataObject because the text reads the layout name back from the control.
    w.setMicroHelp(retrievingText(w) + ", DataObject : " + dw.dataObject());
    dw.setTransObject(w.ctx().tran_orcl);
    w.rows = dw.retrieve(args);
}

// A null category leaves its place empty, so code 12 without one gives "Table No.: Sch--12".
std::string tableNumber(const rt::Globals& g, std::int32_t code) {
    return std::string(is(g.iirep_type, 3) ? "Graph No.: Sch-" : "Table No.: Sch-") +
           (g.iirep_cat ? std::to_string(*g.iirep_cat) : std::string()) + "-" + std::to_string(code);
}

std::string enrolmentTableNumber(std::int32_t code) { return "Table No.: Enr-" + std::to_string(code); }

// True only when the query succeeds, returns a row and its count is 0. The table name is joined
// into the text because SQL takes no placeholder for it, while the year is bound.
bool holdsNoRowOf(db::Transaction& t, const std::string& table, const std::string& year) {
    db::ResultSet rs;
    // A count over the year's index: a read that stops at the first row is planned as a scan of
    // the table, which meets the year's rows only where they lie, often at its end.
    return t.query("SELECT COUNT(*) FROM " + table + " WHERE Ac_Year = ?", {year}, rs) == 0 && !rs.rows.empty() &&
           !rs.rows[0].empty() && rs.rows[0][0].toInt() == 0;
}

std::string notHeldText(const std::string& table, const std::string& year) {
    return "The table " + table + ", which this report reads, holds no rows for " + year + ".";
}

std::string refuseYearNotHeld(AnaReport& w) {
    const rt::Globals& g = w.ctx().g;
    const layout::Layout* l = w.dw_1().store().layout();
    // Without a layout or a year there is nothing to check, so the rows stand as retrieved.
    if (!l || !g.isyear) return {};
    // A year such as 2011-12 is below the bound and makes this true; 2012-13 itself makes it
    // false.
    const bool olderViews = !year::atLeast(g.isyear, "2012-13");
    std::string why = enr::yearNotHeld(w.ctx().tran_orcl, l->sql, g.isyear, g.gicaste, olderViews);
    // Zeroing rows is what makes tail choose noRows even though the retrieval found some.
    if (!why.empty()) w.rows = 0;
    return why;
}

std::string noRowsText(const std::string& why) {
    return why.empty() ? std::string(kNoRowsText) : std::string(kNoRowsText) + "\r\r" + why;
}

void noRows(AnaReport& w, const std::string& why, const NoRowsSteps& steps) {
    if (steps.clearReport) w.host().compileNotice({});
    w.ctx().ui.messageBox(kNoRowsTitle, noRowsText(why), rt::Icon::Information, rt::Buttons::OK, 1);
    // No report of an earlier run stays on show, and the control repaints again.
    if (steps.clearReport) {
        w.dw_1().reset();
        w.dw_1().setRedraw(true);
    }
    if (steps.saveItem) w.host().enableSaveData(false);
    w.setMicroHelp("Ready");
    w.ctx().ui.setPointer(rt::Pointer::Arrow);
    // The close comes last, as the steps above still use the window and its controls.
    if (steps.close) w.host().close();
}

void show(AnaReport& w, const std::optional<std::string>& mgtText, const ShowSteps& steps) {
    ReportSurface& dw = w.dw_1();
    // A layout without t_mgt is left alone; a null management text empties the object.
    if (steps.mgt && dw.hasObject("t_mgt")) dw.setObjectText("t_mgt", mgtText.value_or(""));
    dw.setRedraw(true);
    if (steps.entryGrid) w.host().setFocus();
    // Save is enabled only for an entry grid that is not previewed; without saveItem its state is
    // not touched here.
    if (steps.saveItem) w.host().enableSaveData(steps.entryGrid && !steps.preview);
    if (steps.preview) {
        (void)dw.modify("Layout.Print.Preview = Yes");
        (void)dw.modify("Layout.Print.Preview.Zoom = 95");
    }
    // A report without preview is still ticked when tickOnlyInPreview is false, and is left
    // unticked when it is true.
    w.host().checkPrintPreview(steps.preview || !steps.tickOnlyInPreview);
    w.host().setFocus();
    if (steps.tableNo) dw.setObjectText("t_tableno", *steps.tableNo);
    w.noteCompiledMarks();
    w.host().maximize();
    w.setMicroHelp("Ready");
    w.ctx().ui.setPointer(rt::Pointer::Arrow);
}

void tail(AnaReport& w, const Run& run, const TailSteps& steps) {
    rt::Context& ctx = w.ctx();
    const rt::Globals& g = ctx.g;
    if (steps.skipCat5AndNull && (!g.iirep_cat || *g.iirep_cat == 5)) return;
    // The check runs before rows is tested, because it can set rows to 0; its reason is then
    // handed to the box. A failed retrieval leaves a negative count and takes the same path.
    if (const std::string why = refuseYearNotHeld(w); w.rows < 1) return noRows(w, why);
    bool mgt = false;
    if (g.ggroupmgt.value_or(false)) {
        switch (steps.mgt) {
            case TailSteps::Mgt::School: {
                const std::int32_t cat = g.iirep_cat.value_or(0);
                // Category 2 gives true for any code; category 0 gives true for code 12 and false
                // for codes 1 and 7. A null category, reached only when skipCat5AndNull is off,
                // counts as 0.
                mgt = cat > 0 || (cat == 0 && run.repCode != 1 && run.repCode != 7);
                break;
            }
            case TailSteps::Mgt::Always: mgt = true; break;
            case TailSteps::Mgt::Never: break;
        }
    }
    // Layouts without a management text (the panchayat lists, which take no group) show none.
    ShowSteps shown;
    shown.mgt = mgt;
    if (steps.tableNo) shown.tableNo = tableNumber(g, run.repCode);
    show(w, run.mgtText, shown);
}

void databaseError(rt::Context& ctx, const std::string& text) {
    ctx.ui.messageBox("Database Error", text, rt::Icon::StopSign);
}

}  // namespace tavo::analytical::frame
