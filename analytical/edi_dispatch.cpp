/*
 * Chooses one data sheet by report code, selected level and page, then retrieves it into the
 * report window. wf_edi drives the run: it fetches the state code, asks the page question where
 * the code has one, and lets layoutFor turn the three choices into a layout name. The argument
 * list from arguments is filled from the globals, with the state code put in afterwards. leaves
 * walks the same sheet table without a window, so a changed table entry alters both what is shown
 * and what is listed.
 */
#include "analytical/edi_dispatch.h"

#include <array>
#include <tuple>

#include "analytical/dispatch_frame.h"
#include "census/tables.h"

namespace tavo::analytical::edi {

namespace {

const std::array<Question, 2> kQuestions = {{
    {0, "EDI - School Data Sheet",
     "Click \"YES\" to print EDI - School Data Sheet Page 1\r\rClick \"NO \" to print EDI - School Data Sheet Page 2"},
    {2, "EDI - Enrolment Data Sheet",
     "Click \"YES\" to print EDI - Enrolment Data Sheet Page 1\r\rClick \"NO \" to print EDI - Enrolment Data Sheet "
     "Page 2"},
}};

// Codes 0 to 3 down; the state selected (page 1, page 2), a district selected (page 1, page 2),
// any other level.
struct Sheet {
    const char* state1;
    const char* state2;
    const char* district1;
    const char* district2;
    const char* other;
};
// The row index is the report code. Codes 1 and 3 have no page question, so both page columns
// repeat one name and either page value finds it.
const std::array<Sheet, 4> kSheets = {{
    {"dw_rep_edi_dist_tot_page1", "dw_rep_edi_dist_tot_page2", "dw_rep_edi_blk_tot_page1", "dw_rep_edi_blk_tot_page2",
     "dw_rep_edi_state_tot"},
    {"dw_rep_edi_tch_dist_tot", "dw_rep_edi_tch_dist_tot", "dw_rep_edi_tch_blk_tot", "dw_rep_edi_tch_blk_tot",
     "dw_rep_edi_tch_state_tot"},
    {"dw_rep_edi_e_disttot_page1", "dw_rep_edi_e_disttot_page2", "dw_rep_edi_e_blktot_page1",
     "dw_rep_edi_e_blktot_page2", "dw_rep_edi_e_statetot"},
    {"dw_rep_edi_e_dist_dropout", "dw_rep_edi_e_dist_dropout", "dw_rep_edi_e_blk_dropout", "dw_rep_edi_e_blk_dropout",
     "dw_rep_edi_e_state_dropout"},
}};

}  // namespace

const Question* questionFor(int code) {
    for (const Question& q : kQuestions)
        if (q.code == code) return &q;
    return nullptr;
}

std::optional<std::string> layoutFor(int code, std::optional<std::int32_t> level, bool page1) {
    // Guards the array index; wf_edi passes -1 when the window has no code, and that ends here.
    if (code < 0 || code > 3) return std::nullopt;
    const Sheet& s = kSheets[code];
    // An empty level equals neither 0 nor 1 and falls through to the last column. Code 2, level 1,
    // page1 false gives "dw_rep_edi_e_blktot_page2".
    if (level == 0) return page1 ? s.state1 : s.state2;
    if (level == 1) return page1 ? s.district1 : s.district2;
    return s.other;
}

frame::ArgList arguments(bool group) {
    using A = frame::Arg;
    return {A::Year, group ? A::MgtList : A::Mgt, A::Rur, A::StateCode};
}

std::vector<leaf::Leaf> leaves() {
    // Repeats are expected: code 1 offers 12 combinations but has three distinct names, so 6
    // entries remain, plain and group.
    leaf::Unique out;
    for (std::size_t code = 0; code < kSheets.size(); ++code) {
        const Sheet& s = kSheets[code];
        const std::tuple<int, bool, const char*> sheets[] = {{0, true, s.state1},    {0, false, s.state2},
                                                             {1, true, s.district1}, {1, false, s.district2},
                                                             {2, true, s.other},     {2, false, s.other}};
        for (const auto& [level, page1, name] : sheets)
            for (bool group : {false, true})
                out.add({static_cast<int>(code), std::to_string(level), group ? "group" : "plain", name,
                         std::string(name) + (group ? "_G" : ""), arguments(group),
                         std::string("page=") + (page1 ? "1" : "2")});
    }
    return out.take();
}

std::optional<std::string> stateCode(rt::Context& ctx) {
    db::Transaction& t = ctx.tran_orcl;
    db::ResultSet rs;
    if (t.query(census::kStateCodes, {}, rs) != 0) {
        frame::databaseError(ctx, t.SQLErrText);
        return std::nullopt;
    }
    // No row and several rows give the same null as a failed query, but only the failure shows an
    // error; wf_edi carries on in each case.
    if (rs.rows.size() != 1) return std::nullopt;
    const db::Value& v = rs.rows[0][0];
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

void wf_edi(AnaReport& w) {
    rt::Context& ctx = w.ctx();
    rt::Globals& g = ctx.g;
    ReportSurface& dw = w.dw_1();
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    w.setMicroHelp("Retrieving data for Report " + (w.irepcode ? std::to_string(*w.irepcode) : std::string()));
    dw.setRedraw(false);
    // Must precede argValues, which takes the globals; the reset outlasts this call.
    if (g.iirur == 3) g.iirur.reset();
    // The state code goes to the sheets as an argument of its own; isstatcd keeps the district
    // that a compilation run is working on.
    const std::optional<std::string> state = stateCode(ctx);
    const int code = w.irepcode.value_or(-1);
    bool page1 = false;
    if (const Question* q = questionFor(code))
        page1 = ctx.ui.messageBox(q->title, q->text, rt::Icon::Exclamation, rt::Buttons::YesNo, 2) == 1;
    const auto name = layoutFor(code, g.iilevel, page1);
    // Cleared before the early return, so a code without a sheet doesn't keep the previous
    // report's count.
    w.rows = 0;
    if (!name) return;  // no sheet: nothing is retrieved
    const bool group = g.ggroupmgt.value_or(false);
    const frame::ArgList list = arguments(group);
    layout::ArgValues args = frame::argValues(list, g, frame::Run{});
    // args runs parallel to list, so the slot is found by kind and not by a fixed position.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].kind == frame::Arg::StateCode) args[i] = db::Value(state);
    // The suffix and the management list hang on the same flag and must change together.
    dw.setDataObject(*name + (group ? "_G" : ""));
    dw.setTransObject(ctx.tran_orcl);
    w.rows = dw.retrieve(args);
}

}  // namespace tavo::analytical::edi
