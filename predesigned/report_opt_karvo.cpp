/*
 * Keeps the choices of a report options window in the shared globals and asks the host to open the
 * chosen report. Start-up fills the year and phase lists, gives the selectors their defaults and
 * loads the report list. A move in that list decodes the row's rep_arg mask, enables the matching
 * controls and runs the handler of the default level, which sets the level flags and may refill
 * the districts and blocks. The handlers refill only while a list is disabled, so the order of
 * disabling and calling matters. Showing a report checks the code, level, year and changed records
 * first.
 */
#include "predesigned/report_opt_karvo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/db/text.h"
#include "predesigned/launch.h"

namespace tavo::predesigned {

namespace {

using text::trim;

// From the 1-based position `from` to the end ("" when the text is shorter).
std::string from(const std::string& s, size_t pos) { return s.size() >= pos ? s.substr(pos - 1) : std::string(); }

// A null value is in no set, so a negated test is true for it: at the state level a missing report
// code leaves the phase list enabled.
bool oneOf(std::optional<std::int32_t> v, std::initializer_list<int> set) {
    return v && std::find(set.begin(), set.end(), *v) != set.end();
}

const char* const kReports = "R e p o r t s";
const char* const kWarning = "Warning...";

}  // namespace

// The mask is read as decimal text, one digit for each question. 61101 allows state, district and
// block with the state as default, and turns on year, management and area but not stage. A null
// mask leaves the effect as constructed.
MaskEffect decodeMask(std::optional<std::int64_t> repArg) {
    MaskEffect m;
    if (!repArg) return m;
    const std::string t = std::to_string(*repArg);
    // A position past the end, or a minus sign, counts as 0, so a short number simply leaves the
    // later options off.
    auto digit = [&t](size_t i) { return i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) ? t[i] - '0' : 0; };
    switch (digit(0)) {
        case 1: m.state = true; break;
        case 2: m.district = true; break;
        case 3: m.block = true; break;
        case 4: m.state = m.district = true; break;
        case 5: m.district = m.block = true; break;
        case 6: m.state = m.district = m.block = true; break;
        default: break;
    }
    // The widest level allowed is the default: a first digit of 5 allows district and block and
    // starts at district.
    m.level = m.state ? MaskEffect::Default::State
              : m.district ? MaskEffect::Default::District
              : m.block    ? MaskEffect::Default::Block
                           : MaskEffect::Default::None;
    m.year = digit(1) == 1;
    m.management = digit(2) == 1;
    m.stage = digit(3) == 1;
    // The area is the last digit whatever the length. In a four-digit mask that is also the stage
    // digit, so 1101 turns on both.
    m.area = digit(t.size() - 1) == 1;
    return m;
}

// Only one character is read: "7 - All" gives 7, but "10 - Punjabi" would give 1, so this suits
// only lists numbered up to 9. Text without a leading digit gives 0.
std::int32_t firstDigit(const std::string& entry) {
    return !entry.empty() && std::isdigit(static_cast<unsigned char>(entry[0])) ? entry[0] - '0' : 0;
}

// "Group - 2" gives "2", and "All" gives the empty string, the same value defaultSelectors stores
// for no phase. Text without the prefix comes back trimmed.
std::string phaseOf(const std::string& entry) {
    const std::string t = trim(entry);
    if (t == "All") return {};
    const std::string prefix = "Group - ";
    return t.compare(0, prefix.size(), prefix) == 0 ? trim(t.substr(prefix.size())) : t;
}

// In the management, category, area and teacher lists the "All" entry has to stay last:
// defaultSelectors takes the last entry when the global matches none, and stores its leading
// digit.
ReportOptKarvo::ReportOptKarvo(rt::Context& ctx, OptKarvoHost& host)
    : ddlb_phase("ddlb_phase", false, {}, false),
      ddlb_tchcat("ddlb_tchcat", false,
                  {"1 - Head teacher", "2 - Acting head teacher", "3 - Teacher", "4 - Para teacher",
                   "5 - Part time teacher", "6 - Community teacher", "7 - Language teacher", "8 - Others", "9 - All"},
                  false),
      ddlb_rururb("ddlb_rururb", false, {"1 - Rural", "2 - Urban", "3 - All"}),
      ddlb_lang("ddlb_lang", false,
                {"1 - English", "2 - Hindi", "3 - Assamese", "4 - Bengali", "5 - Gujarati", "6 - Kannada",
                 "7 - Malayalam", "8 - Marathi", "9 - Oriya", "10 - Punjabi", "11 - Tamil"},
                false),
      ddlb_mgt("ddlb_mgt", false,
               {"1 - Department of Education", "2 - Tribal Welfare Department", "3 - Local Body", "4 - Private Aided",
                "5 - Private Unaided", "6 - Others", "7 - All"}),
      ddlb_cat("ddlb_cat", false, {"1 - Primary", "2 - Upper Primary", "3 - Total Elementary", "4 - All"}),
      ddlb_year("ddlb_year", true),
      ddlb_blk("ddlb_blk", true, {}, false),
      ddlb_dist("ddlb_dist", true, {}, false),
      rb_stat2{"rb_stat2", true, false},
      rb_dist2{"rb_dist2", false, false},
      rb_blk2{"rb_blk2", false, false},
      rb_cls{"rb_cls", false, true, false},
      rb_sch{"rb_sch", false, true, false},
      mle_desc{"mle_desc", ""},
      mle_1{"mle_1", ""},
      dw_report("dw_report", &ctx.registry),
      dw_blk("dw_blk", &ctx.registry),
      ctx_(ctx),
      host_(host) {
    ddlb_lang.visible = false;
    ddlb_tchcat.visible = false;
    (void)dw_report.store.setDataObject("dw_rep_opt");  // the design layout; a missing one leaves the list empty
}

// The pointer refers to a member of this window, and selectionChanged compares it by address to
// tell the lists apart. An unknown name gives null.
OptList* ReportOptKarvo::list(const std::string& name) {
    for (OptList* l : {&ddlb_phase, &ddlb_tchcat, &ddlb_rururb, &ddlb_lang, &ddlb_mgt, &ddlb_cat, &ddlb_year,
                       &ddlb_blk, &ddlb_dist})
        if (l->name == text::lower(name)) return l;
    return nullptr;
}

void ReportOptKarvo::box(const std::string& title, const std::string& text) {
    ctx_.ui.messageBox(title, text, rt::Icon::Exclamation);
}

// ---- start-up and families ----

void ReportOptKarvo::open() {
    log("open");
    host_.centre();
    // The event goes into the window's own queue only if the host did not take it, so that it is
    // not run twice.
    if (!host_.post("Ue_PostOpen")) posted_.push_back("ue_postopen");
}

void ReportOptKarvo::runPosted() {
    while (!posted_.empty()) {
        const std::string e = posted_.front();
        // The name leaves the queue before its handler runs, so a handler that throws is not
        // repeated by the next call.
        posted_.pop_front();
        if (e == "ue_postopen") ue_postopen();
    }
}

void ReportOptKarvo::ue_postopen() {
    log("ue_postopen");
    auto& g = ctx_.g;
    db::Transaction& t = ctx_.tran_orcl;
    ctx_.ui.setPointer(rt::Pointer::HourGlass);
    {
        db::Cursor c = t.declare("SELECT DISTINCT Ac_Year FROM KARVO_KeyVar");
        std::optional<std::string> y;
        // A cursor that cannot be opened leaves the list without years and shows no box; start-up
        // goes on.
        if (c.open() == 0) {
            while (c.fetch({&y}) == 0) ddlb_year.addItem(y.value_or(""));
            (void)c.close();  // open, so the close cannot fail
        }
    }
    {
        db::Cursor c = t.declare("SELECT DISTINCT Phase FROM KARVO_DistPhase ORDER BY Phase");
        db::Values row;
        if (c.open() == 0) {
            while (c.fetch(row) == 0) ddlb_phase.addItem("Group - " + (row.empty() ? std::string() : row[0].toString()));
            (void)c.close();
        }
    }
    t.commitOrRollback();  // the reads leave nothing open
    // Positions count from 1, so a result above 0 means the entry was found.
    if (const int zero = ddlb_phase.findItem("Group - 0", 0); zero > 0) ddlb_phase.deleteItem(zero);
    // Added after the groups because defaultSelectors picks the last entry as the one for all
    // phases.
    ddlb_phase.addItem("All");
    g.isblk = std::string("00");
    // The family flags stand before the first report's level handler reads them, and the
    // selectors show their values ("All" where none was chosen before).
    g.flagvil = 0;
    g.flagsingle = 1;
    defaultSelectors();
    (void)dw_report.store.setDataObject("Dw_Rep_Opt");  // a missing layout leaves the list empty
    dw_report.store.setTransObject(&t);
    retrieveReports(1, 49);
    focus = "ddlb_year";
    ctx_.ui.setPointer(rt::Pointer::Arrow);
    // This comes last because retrieveReports runs a level handler that can set the flag, as
    // rb_stat2_clicked sets it to 1; an earlier assignment would be lost.
    g.flagphase = 0;
}

// Each selector shows the value its global holds, or "All" (and the global takes it) where the
// global holds none of its entries; a year chosen before is chosen again, and counted.
void ReportOptKarvo::defaultSelectors() {
    auto& g = ctx_.g;
    const std::pair<OptList*, std::optional<std::int32_t>*> numeric[] = {
        {&ddlb_mgt, &g.iimgt}, {&ddlb_cat, &g.iicat}, {&ddlb_rururb, &g.iirur}, {&ddlb_tchcat, &g.iitchcat}};
    for (auto [l, global] : numeric) {
        int pos = -1;
        for (int i = 1; i <= l->count() && global->has_value(); ++i)
            if (firstDigit(l->items()[i - 1]) == **global) pos = i;
        // A global of 4 selects the management entry "4 - Private Aided". A null or 0 matches
        // nothing, so position 7 is selected and the global becomes 7.
        if (pos < 0) {
            pos = l->count();  // the "All" entry is the last
            *global = firstDigit(l->items().back());
        }
        l->selectItem(pos);
    }
    // The phase group starts at "All", as the start-up empties it.
    const int phase = ddlb_phase.count();
    g.gphase = std::string();
    ddlb_phase.selectItem(phase);
    if (g.isyear && !trim(*g.isyear).empty()) {
        for (int i = 1; i <= ddlb_year.count(); ++i)
            if (trim(ddlb_year.items()[i - 1]) == trim(*g.isyear)) {
                // The entry is selected before yearChosen, which reads the year back from the list
                // and can show its warning already at start-up. A year missing from the list
                // selects nothing, and the global keeps it.
                ddlb_year.selectItem(i);
                yearChosen();
            }
    }
}

void ReportOptKarvo::retrieveReports(long long lo, long long hi) {
    dw_report.store.selectRow(0, false);
    const long long n = dw_report.store.retrieve({db::Value(lo), db::Value(hi)});
    ctx_.tran_orcl.commitOrRollback();
    ++dw_report.version;
    // The row handler is called by hand for the first row. Without rows it does not run, and the
    // controls stay as the caller left them.
    if (n > 0) {
        (void)dw_report.store.setRow(1);
        dw_report_rowfocuschanged(1);
    }
}

void ReportOptKarvo::tab_1_clicked(int index) {
    log("tab_1::clicked");
    auto& g = ctx_.g;
    if (index < 1 || index > 3) return;
    selectedTab = index;
    // The family's defaults come first; the report's own mask then decides.
    ddlb_year.enabled = index != 2;
    // The district list has to be off before the reports load, since the level handlers refill it
    // only while it is disabled.
    for (OptList* l : {&ddlb_phase, &ddlb_dist, &ddlb_blk, &ddlb_cat, &ddlb_mgt, &ddlb_rururb}) l->enabled = false;
    // Both flags are set before retrieveReports, because the level handlers it reaches branch on
    // them: on the third tab flagvil is 1 and the district handler takes its second half.
    g.flagsingle = index == 1 ? 1 : 0;
    g.flagvil = index == 3 ? 1 : 0;
    if (index == 1) retrieveReports(1, 49);
    else if (index == 2) retrieveReports(50, 80);
    else retrieveReports(80, 88);
}

// No current row, a row past the end and a null rep_code all give an empty result, so callers have
// one test to make.
std::optional<double> ReportOptKarvo::currentCode() const {
    const long long r = dw_report.store.getRow();
    if (r < 1 || r > dw_report.store.rowCount()) return std::nullopt;
    return dw_report.store.getItem(r, "rep_code").optDouble();
}

void ReportOptKarvo::userMovedReport(long long row) {
    // Choosing the current row again does nothing, which keeps the options already set for it.
    if (row < 1 || row > dw_report.store.rowCount() || row == dw_report.store.getRow()) return;
    (void)dw_report.store.setRow(row);
    // The row is set before this call because the handler gets the report code from the store's
    // current row.
    dw_report_rowfocuschanged(row);
}

// ---- report list row ----

void ReportOptKarvo::dw_report_rowfocuschanged(std::optional<long long> currentrow) {
    log("dw_report::rowfocuschanged");
    auto& g = ctx_.g;
    layout::DataStore& s = dw_report.store;
    if (s.rowCount() == 0) return;
    const std::optional<double> code = currentCode();
    if (!currentrow) {
        currentrow = 1;
        (void)s.setRow(1);
    }
    s.selectRow(0, false);
    s.selectRow(*currentrow, true);
    ++dw_report.version;
    ddlb_tchcat.visible = false;
    // Switching both lists off first makes the level handler below load them afresh; left enabled
    // from the report before, they would keep their entries and selection.
    ddlb_dist.enabled = false;
    ddlb_blk.enabled = false;
    tchcatVisible = false;
    gb_arguments_height = 617;
    // A null code compares unequal, so the teacher list stays hidden and the frame keeps its
    // smaller height.
    if (code == 45.0) {
        ddlb_tchcat.visible = ddlb_tchcat.enabled = tchcatVisible = true;
        gb_arguments_height = 729;
    }
    mle_desc.text = s.getItem(*currentrow, "rep_desc").optString().value_or("");
    const MaskEffect m = decodeMask(s.getItem(*currentrow, "rep_arg").optInt());
    // A mask without a level leaves the radio buttons and the level globals as the previous report
    // set them.
    if (m.level != MaskEffect::Default::None) {
        rb_stat2.enabled = m.state;
        rb_dist2.enabled = m.district;
        rb_blk2.enabled = m.block;
        switch (m.level) {
            case MaskEffect::Default::State: rb_stat2.checked = true; rb_stat2_clicked(); break;
            case MaskEffect::Default::District: rb_dist2.checked = true; rb_dist2_clicked(); break;
            case MaskEffect::Default::Block: rb_blk2.checked = true; rb_blk2_clicked(); break;
            case MaskEffect::Default::None: break;
        }
    }
    // The mask has the last word on these selectors, after the tab's defaults and the level
    // handler. The three flags mirror the enabled state.
    ddlb_year.enabled = m.year;
    ddlb_mgt.enabled = m.management;
    g.flagmgt = m.management ? 1 : 0;
    ddlb_cat.enabled = m.stage;
    g.flagcat = m.stage ? 1 : 0;
    ddlb_rururb.enabled = m.area;
    g.flagrur = m.area ? 1 : 0;
}

// ---- levels and places ----

void ReportOptKarvo::fillDistricts() {
    ddlb_dist.reset();
    db::Cursor c = ctx_.tran_orcl.declare("SELECT DISTINCT DistName, DistCd FROM KARVO_District");
    std::optional<std::string> name, code;
    if (c.open() == 0) {
        while (c.fetch({&name, &code}) == 0) ddlb_dist.addItem(code.value_or("") + " - " + name.value_or(""));
        (void)c.close();
    }
    ctx_.tran_orcl.commitOrRollback();
    ddlb_dist.selectItem(1);
    // Entries read "2301 - North": four characters of code, three of separator, and the name from
    // position 8. Refilling selects the first district again, so an earlier choice in both globals
    // is replaced.
    const std::string first = trim(ddlb_dist.text());
    ctx_.g.isdistcd = first.substr(0, std::min<size_t>(4, first.size()));
    // The name goes with the code, also for a district without blocks.
    ctx_.g.distname = trim(from(first, 8));
}

// This only appends, so callers reset the list first or the old district's blocks would remain. A
// block belongs to a district by the first four characters of its code.
void ReportOptKarvo::fillBlocks(const std::string& tdistcd) {
    db::Cursor c =
        ctx_.tran_orcl.declare("SELECT DISTINCT BlkName, BlkCd FROM KARVO_Block WHERE SUBSTR(BlkCd, 1, 4) = :d");
    std::optional<std::string> name, code;
    if (c.open({db::Value(tdistcd)}) == 0) {
        while (c.fetch({&name, &code}) == 0) ddlb_blk.addItem(code.value_or("") + " - " + name.value_or(""));
        (void)c.close();
    }
    ctx_.tran_orcl.commitOrRollback();
}

// After a block fill at the block level: the first block is the selection's.
void ReportOptKarvo::takeFirstBlock() {
    ddlb_blk.selectItem(1);
    // In "230101 - East" the code takes six characters and the name starts at position 10. The
    // list is left disabled; ddlb_dist_selectionchanged enables it where the report allows a
    // choice.
    const std::string first = trim(ddlb_blk.text());
    ctx_.g.isblk = first.substr(0, std::min<size_t>(6, first.size()));
    ddlb_blk.enabled = false;
    ctx_.g.blkname = trim(from(first, 10));
}

void ReportOptKarvo::rb_stat2_clicked() {
    log("rb_stat2::clicked");
    auto& g = ctx_.g;
    g.iilevel = 1;
    rb_stat2.checked = true;
    rb_dist2.checked = rb_blk2.checked = false;
    g.gdist = std::string();
    g.flagstat = 1, g.flagdist = 0, g.flagblk = 0;
    g.isblk = std::string("00");
    ddlb_blk.enabled = ddlb_dist.enabled = false;
    const auto code = currentCode();
    // The cast cuts off a fraction, so 12.5 is compared as 12 in the code sets.
    g.repcode = code ? std::optional<std::int32_t>(static_cast<std::int32_t>(*code)) : std::nullopt;
    g.flagphase = 1;
    // Outside the first tab the phase list keeps the state it already has.
    if (g.flagsingle == 1) ddlb_phase.enabled = !oneOf(g.repcode, {11, 24, 45});
}

void ReportOptKarvo::rb_dist2_clicked() {
    log("rb_dist2::clicked");
    auto& g = ctx_.g;
    g.iilevel = 2;
    g.flagstat = 0, g.flagdist = 1, g.flagblk = 0;
    rb_dist2.checked = true;
    rb_stat2.checked = rb_blk2.checked = false;
    g.isblk = std::string("00");
    ddlb_blk.enabled = false;
    const auto code = currentCode();
    g.repcode = code ? std::optional<std::int32_t>(static_cast<std::int32_t>(*code)) : std::nullopt;
    if (g.flagvil == 0) {
        // These reports take a district instead of a phase, so the phase list goes off and the
        // places are loaded.
        if (oneOf(g.repcode, {11, 24, 33, 34, 37, 41, 45})) {
            ddlb_phase.enabled = false;
            g.flagphase = 0;
            // The list is enabled afterwards, so another click on this level skips the refill and
            // keeps the chosen district.
            if (!ddlb_dist.enabled) {
                fillDistricts();
                ddlb_blk.reset();
                const std::string tdistcd = g.isdistcd.value_or("");
                if (!tdistcd.empty()) {
                    fillBlocks(tdistcd);
                    ddlb_blk.selectItem(1);
                    ddlb_blk.enabled = false;  // isblk stays "00"
                }
            }
            ddlb_dist.enabled = true;
        } else if (g.repcode && g.flagsingle == 1) {
            ddlb_phase.enabled = true;
            g.flagphase = 1;
        } else {
            ddlb_phase.enabled = false;
        }
        return;
    }
    g.flagphase = 0;
    ddlb_phase.enabled = false;
    // With flagvil set, only report 81 offers the district here, and its blocks are not loaded at
    // this level.
    if (g.repcode == 81) {
        if (!ddlb_dist.enabled) fillDistricts();
        ddlb_dist.enabled = true;
    } else {
        ddlb_dist.enabled = false;
    }
}

void ReportOptKarvo::rb_blk2_clicked() {
    log("rb_blk2::clicked");
    auto& g = ctx_.g;
    g.iilevel = 3;
    g.flagstat = 0, g.flagdist = 0, g.flagblk = 1;
    rb_blk2.checked = true;
    rb_stat2.checked = rb_dist2.checked = false;
    ddlb_phase.enabled = false;
    const auto code = currentCode();
    g.repcode = code ? std::optional<std::int32_t>(static_cast<std::int32_t>(*code)) : std::nullopt;
    if (g.flagvil == 0 && oneOf(g.repcode, {4, 11, 24, 37, 38, 41, 45, 46})) {
        if (!ddlb_dist.enabled) {
            fillDistricts();
            if (!ddlb_blk.enabled) {
                ddlb_blk.reset();
                const std::string tdistcd = g.isdistcd.value_or("");
                if (!tdistcd.empty()) {
                    fillBlocks(tdistcd);
                    takeFirstBlock();
                }
            }
        }
        ddlb_dist.enabled = true;
        // Run by hand to take the district now shown. It refills the blocks for most codes of this
        // set and enables them; for 38 and 46 the list stays as takeFirstBlock left it, and for 4
        // it is refilled but stays disabled.
        ddlb_dist_selectionchanged();
        return;
    }
    if (g.flagvil != 0 && oneOf(g.repcode, {81, 82, 83, 84, 85, 86})) {
        if (!ddlb_dist.enabled) {
            fillDistricts();
            if (!ddlb_blk.enabled) {
                ddlb_blk.reset();
                const std::string tdistcd = g.isdistcd.value_or("");
                // Only report 81 gets blocks here; for 82 to 86 the list is just emptied and isblk
                // keeps its value.
                if (g.repcode == 81 && !tdistcd.empty()) {
                    fillBlocks(tdistcd);
                    takeFirstBlock();
                }
            }
        }
        ddlb_dist.enabled = true;
    }
}

void ReportOptKarvo::ddlb_dist_selectionchanged() {
    log("ddlb_dist::selectionchanged");
    auto& g = ctx_.g;
    const std::string text = trim(ddlb_dist.text());
    const std::string tdistcd = text.substr(0, std::min<size_t>(4, text.size()));
    g.distname = trim(from(text, 8));
    // The globals are stored before the checks, so an empty entry clears both the name and the
    // code, and the return below then keeps the blocks from being refilled.
    g.isdistcd = tdistcd;
    if (text.empty()) {
        box(g.modname + "Warning", "Please select a district.");
        focus = "ddlb_dist";
    }
    if (tdistcd.empty()) {
        box(g.modname + "Warning...", "Please select a District.");
        return;
    }
    // Blocks follow the district only at the block level, and not for the codes listed here.
    // Report 4 gets the new entries without a selection, so isblk does not change for it.
    if (g.flagblk == 1 && !oneOf(g.repcode, {38, 46, 82, 83, 84, 85, 86})) {
        ddlb_blk.reset();
        fillBlocks(tdistcd);
        if (g.repcode != 4) {
            ddlb_blk.enabled = true;
            ddlb_blk.selectItem(1);
            const std::string shown = ddlb_blk.text();
            g.isblk = shown.substr(0, std::min<size_t>(6, shown.size()));
            g.blkname = trim(from(shown, 10));
        }
    }
}

void ReportOptKarvo::ddlb_dist_getfocus() {
    // A null flagblk changes nothing; any value other than 1 locks the block list.
    if (ctx_.g.flagblk && *ctx_.g.flagblk != 1) ddlb_blk.enabled = false;
}

void ReportOptKarvo::ddlb_blk_selectionchanged() {
    log("ddlb_blk::selectionchanged");
    auto& g = ctx_.g;
    const std::string text = trim(ddlb_blk.text());
    const std::string code = text.substr(0, std::min<size_t>(6, text.size()));
    g.blkname = trim(from(text, 10));
    // Stored before the checks, so an empty entry also empties the block code and name.
    g.isblk = code;
    if (text.empty()) {
        box("Warning", "Please select a block.");
        focus = "ddlb_blk";
    }
    if (code.empty()) box(kWarning, "Please select a Block.");
}

void ReportOptKarvo::ddlb_blk_modified() {
    if (ctx_.g.flagblk && *ctx_.g.flagblk != 1) ddlb_blk.enabled = false;
}

// The cluster and school levels list the blocks of the year with their codes, so that a block
// chosen there gives its code as the district and block levels' entries do.
void ReportOptKarvo::placeLevelClicked(int level, const char* event) {
    log(event);
    auto& g = ctx_.g;
    g.iilevel = level;
    (void)dw_blk.store.setDataObject("");
    ++dw_blk.version;
    ddlb_blk.reset();
    // The code is selected before the name here, the reverse of fillBlocks, and the fetch targets
    // below have to keep that order. Only blocks whose InitYear is not after the chosen year are
    // listed.
    db::Cursor c = ctx_.tran_orcl.declare(
        "SELECT BlkCd, BlkName FROM Tavo2k_Block WHERE InitYear <= :y ORDER BY BlkCd");
    std::optional<std::string> code, name;
    if (c.open({db::Value(g.isyear)}) == 0) {
        while (c.fetch({&code, &name}) == 0) ddlb_blk.addItem(code.value_or("") + " - " + name.value_or(""));
        (void)c.close();
    }
    ctx_.tran_orcl.commitOrRollback();
    focus = "ddlb_blk";
    ddlb_blk.enabled = true;
}

void ReportOptKarvo::dw_blk_rowfocuschanged(long long currentrow) {
    // The row's code is stored before the highlight moves; dw_blk_clicked ignores a row outside
    // the store.
    dw_blk_clicked(currentrow);
    dw_blk.store.selectRow(0, false);
    dw_blk.store.selectRow(currentrow, true);
    ++dw_blk.version;
}

void ReportOptKarvo::dw_blk_clicked(long long row) {
    auto& g = ctx_.g;
    const layout::DataStore& s = dw_blk.store;
    if (row < 1 || row > s.rowCount()) return;
    // The level decides which column is read and which global takes it; at any other level a click
    // changes nothing.
    if (g.iilevel == 2) g.isblk = s.getItem(row, "BlkCd").optString();
    else if (g.iilevel == 3) g.iscls = s.getItem(row, "Cl_Code").optString();
    else if (g.iilevel == 4) g.issch = s.getItem(row, "SchCode").optString();
}

// ---- option selectors ----

void ReportOptKarvo::selectionChanged(const std::string& listName) {
    OptList* l = list(listName);
    if (!l) return;
    log(l->name + "::selectionchanged");
    // Districts and blocks go to their own handlers before the empty test, since those show a box
    // for an empty entry.
    if (l == &ddlb_dist) return ddlb_dist_selectionchanged();
    if (l == &ddlb_blk) return ddlb_blk_selectionchanged();
    auto& g = ctx_.g;
    const std::string text = trim(l->text());
    // For the other lists an empty entry moves the focus and leaves the global with its last
    // value.
    if (text.empty()) {
        focus = l->name;
        return;
    }
    if (l == &ddlb_mgt) g.iimgt = firstDigit(text);
    else if (l == &ddlb_cat) g.iicat = firstDigit(text);
    else if (l == &ddlb_rururb) g.iirur = firstDigit(text);
    else if (l == &ddlb_tchcat) g.iitchcat = firstDigit(text);
    else if (l == &ddlb_phase) g.gphase = phaseOf(text);
    else if (l == &ddlb_year) yearChosen();
}

// The year's count of records changed since the last compilation; a positive count warns.
void ReportOptKarvo::yearChosen() {
    auto& g = ctx_.g;
    // The year is stored before the count, so it stays chosen even if the count fails; tchkbit
    // then keeps its earlier number. A positive count only warns here, while cb_show_clicked
    // refuses the report.
    g.isyear = trim(ddlb_year.text());
    const auto n = changedRecords(ctx_.tran_orcl, *g.isyear, g.flagvil != 0);
    ctx_.tran_orcl.commitOrRollback();
    if (!n) {
        box(kReports, "Unable to capture check bit information.");
        return;
    }
    tchkbit = *n;
    if (tchkbit > 0) box(kReports, modifiedWarning(*g.isyear));
}

int ReportOptKarvo::wf_checkbit(const std::string& tyear) {
    std::optional<std::int64_t> n;
    const int rc = ctx_.tran_orcl.selectInto(
        "SELECT COUNT(SchCode) FROM Tavo2k_Master WHERE Ac_Year = ? AND ChkBit = 0", {tyear}, {&n});
    ctx_.tran_orcl.commitOrRollback();
    // A failed query and a count of 0 both return 0; 1 means that at least one record of the year
    // has ChkBit 0.
    return rc == 0 && n.value_or(0) > 0 ? 1 : 0;
}

void ReportOptKarvo::ue_checkbit() { (void)wf_checkbit(ctx_.g.isyear.value_or("")); }

void ReportOptKarvo::ue_callreport() {
    const auto code = currentCode();
    // Thrown before the box, the hourglass and the help text, so none of them appears without a
    // current row.
    if (!code) throw rt::RuntimeFailure("The report list has no current row");
    box("Report Code", std::to_string(static_cast<long long>(*code)));
    ctx_.ui.setPointer(rt::Pointer::HourGlass);
    std::string number;
    if (parameter) {
        char buf[64];
        // Up to 15 significant digits without trailing zeros: 12.0 prints "12" and 12.5 prints
        // "12.5". Without a parameter the number stays empty.
        std::snprintf(buf, sizeof buf, "%.15g", *parameter);
        number = buf;
    }
    ctx_.ui.setMicroHelp("Retrieving data for Report " + number);
}

// ---- buttons ----

void ReportOptKarvo::cb_show_clicked() {
    log("cb_show::clicked");
    auto& g = ctx_.g;
    const auto code = currentCode();
    if (!code) {
        box(kWarning, "Please choose a report.");
        return;
    }
    // Null and 0 both mean that no level handler has set a level yet.
    if (!g.iilevel || *g.iilevel == 0) {
        box(kWarning, "Report Level not selected.");
        return;
    }
    if (selectedTab == 1) {
        if (trim(g.isyear.value_or("")).empty()) {
            box(kWarning, "Report Year not selected.");
            focus = "ddlb_year";
            return;
        }
        // A category of 0 is passed on as null; a null one compares unequal to 0 and is left
        // alone.
        if (g.iicat == 0) g.iicat.reset();
    }
    // The reports of a year whose records changed since the last compilation are not shown.
    if (selectedTab != 2 && !trim(g.isyear.value_or("")).empty()) {
        // The count is taken again at this moment and not read from tchkbit, so records changed
        // after the year was chosen are noticed. Only a count above 0 refuses the report.
        const auto n = changedRecords(ctx_.tran_orcl, trim(*g.isyear), g.flagvil != 0);
        ctx_.tran_orcl.commitOrRollback();
        if (!n) {
            box(kReports, "Unable to capture check bit information.");
        } else {
            tchkbit = *n;
            if (tchkbit > 0) {
                box(kReports, modifiedRefusal(trim(*g.isyear)));
                return;
            }
        }
    }
    host_.openReport(*code);
}

void ReportOptKarvo::cb_close_clicked() {
    log("cb_close::clicked");
    host_.close();
}

}  // namespace tavo::predesigned
