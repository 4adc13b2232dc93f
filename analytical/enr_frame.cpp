/*
 * Runs an enrolment report from a posted event to a preview or a no-rows box. addEvents binds each
 * event to dispatch, whose body rebuilds the caste views, lets decide walk the joined rule table,
 * retrieves the chosen layout and hands over to tail. The Run object carries the prologue's
 * values, the caste text, the answers and the grid flag between these stages, and w.rows tells the
 * tail whether there is something to show. The views must be rebuilt before the choice and
 * retrieval. The same decide also serves leaves and yearReaching, which replace the message box
 * with scripted answers, so the listed layouts follow the rules a real run uses.
 */
#include "analytical/enr_frame.h"

#include "analytical/enr_dispatch.h"
#include "platform/db/text.h"
#include "platform/db/academic_year.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <tuple>

namespace tavo::analytical::enrolment {

namespace {

bool is(const std::optional<std::int32_t>& v, std::int32_t want) { return v && *v == want; }

// Picks one bit and tests it: a value inside low..high uses its own bit, null or anything outside
// uses otherBit. With the level bounds 0, 6, 7, level 2 tests bit 2, while null and 9 both test
// bit 7. The range check also keeps a stray value out of the shift.
bool holdsMask(unsigned mask, const std::optional<std::int32_t>& v, int low, int high, int otherBit) {
    const int bit = v && *v >= low && *v <= high ? *v : otherBit;
    return (mask & (1u << bit)) != 0;
}

// A null flag reads as false, so it satisfies No as well as Any, and fails Yes.
bool holds(Tri t, const std::optional<bool>& v) { return t == Tri::Any || (t == Tri::Yes) == v.value_or(false); }

// A string shorter than the prefix compares unequal, so "2" does not match the prefix "23"; null
// never matches.
bool startsWith(const std::optional<std::string>& s, const char* prefix) {
    return s && s->compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A view builder's result: -1 (or below) when a view could not be built.
bool failed(const db::Value& v) { return v.isNumber() && v.toInt() < 0; }

// Arguments with "mgt" resolved.
ArgList resolved(const ArgList& args, const rt::Globals& g) {
    // Works on a copy because the rule's own list is shared by later runs, which may have a
    // different management setting.
    ArgList out = args;
    for (Arg& a : out)
        if (a.kind == Arg::Mgts) a = g.ggroupmgt.value_or(false) ? Arg(Arg::MgtList) : Arg(Arg::Mgt);
    return out;
}

const std::vector<Event> kEvents = {
    {"Ue_View_AnaRep_Enr1To10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16}, false, false},
    {"Ue_View_AnaRep_Enr11To20", {11, 12, 13, 14, 15, 17, 18, 19, 20}, false, false},
    {"Ue_View_AnaRep_Enr21To30", {21, 22, 23, 24, 25, 26, 27, 28, 29, 30}, false, true},
    {"Ue_View_AnaRep_Enr31To40", {31, 32, 33, 34, 35, 36, 37, 38, 39, 40}, true, false},
};

// For a code outside the event's list, body skips the choice and goes straight to the tail.
bool serves(const Event& e, int code) {
    for (int c : e.codes)
        if (c == code) return true;
    return false;
}

// The run ends without the tail: drawing and the pointer come back, the status line says Ready.
void endQuietly(AnaReport& w) {
    w.dw_1().setRedraw(true);
    w.setMicroHelp("Ready");
    w.ctx().ui.setPointer(rt::Pointer::Arrow);
}

// refuseYearNotHeld sits in the if's initialiser, so it runs before w.rows is tested and a count
// it changes is the one that decides.
void tail(AnaReport& w, const Event& e, const Run& run) {
    const rt::Globals& g = w.ctx().g;
    // Without rows no report of an earlier run stays on show, and the control draws again.
    if (const std::string why = frame::refuseYearNotHeld(w); w.rows < 1)
        return frame::noRows(w, why, {.saveItem = e.saveDataItem});
    // Layouts without a management text (those without a group member) show none; the table
    // number is written where the layout has one.
    frame::ShowSteps shown;
    shown.mgt = g.ggroupmgt.value_or(false);
    if (w.dw_1().hasObject("t_tableno")) shown.tableNo = frame::enrolmentTableNumber(run.base.repCode);
    shown.saveItem = e.saveDataItem;
    shown.entryGrid = run.entryGrid;
    shown.preview = !run.entryGrid;
    shown.tickOnlyInPreview = true;
    frame::show(w, run.base.mgtText, shown);
}

// The arguments are positional: argValues gets them in the order the rule lists them, so
// reordering a rule's list changes what the layout receives. The layout and its transaction must
// both be set before the retrieval.
void retrieve(AnaReport& w, const Decision& d, const Run& run) {
    ReportSurface& dw = w.dw_1();
    dw.setDataObject(d.name);
    dw.setTransObject(w.ctx().tran_orcl);
    w.rows = dw.retrieve(frame::argValues(d.args, w.ctx().g, run.base));
}

void body(AnaReport& w, const Event& e) {
    rt::Context& ctx = w.ctx();
    rt::Globals& g = ctx.g;
    Run run;
    run.base = frame::prologue(w);
    // The names of the group's managements, each followed by ", " (the last too).

    // The caste-dependent views, rebuilt on every run with the caste choice (and the place).
    const bool from2012 = year::atLeast(g.isyear, "2012-13");
    // The same school filter goes to both builders below, so the current and previous-year views
    // cover the same schools.
    const db::Value schools(viewSchools(g, run.base.repCode));
    bool viewsFailed =
        failed(ctx.call(from2012 ? "f_create_views2012" : "f_create_views", {db::Value(g.gicaste), schools}));
    // The flag is only ever raised here, so a failure of the first builder is kept even when this
    // one succeeds.
    if (e.pyearViews && from2012) {
        if (failed(ctx.call("f_create_views2012_pyear", {db::Value(g.gicaste), schools}))) viewsFailed = true;
    }
    run.casteText = casteText(g.gicaste);
    // A failed rebuild leaves views of another caste or year behind: no report is shown over them
    // (the builder has said what failed).
    if (viewsFailed) return endQuietly(w);

    const int code = run.base.repCode;
    if (is(g.iirep_cat, 2) && serves(e, code)) {
        const CodeSteps* st = steps(code);
        // Runs after the views exist and before any question is put, so returning false ends the
        // run without a box from the rules.
        if (st && st->before && !st->before(w, run)) return endQuietly(w);
        // decide keeps its own answers for the length of the call; copying them into run.answers
        // is what lets the after step read them.
        const Decision d = decide(code, g, [&](const Question& q) {
            const int a = ctx.ui.messageBox(q.title, q.text, rt::Icon::Question, q.buttons, q.defaultButton);
            run.answers[q.id] = a;
            return a;
        });
        switch (d.act) {
            case Act::End: return endQuietly(w);
            case Act::Message:
                ctx.ui.messageBox(d.rule->messageTitle, d.rule->messageText, rt::Icon::Information, rt::Buttons::OK, 1);
                return endQuietly(w);
            // Leaves the switch instead of returning, so the after step and the tail still run
            // although nothing was retrieved.
            case Act::NoName: break;
            case Act::Name:
                retrieve(w, d, run);
                if (st && st->writesCaste && w.rows > 0 && w.dw_1().hasObject("t_caste"))
                    w.dw_1().setObjectText("t_caste", "Social Category/Caste : " + run.casteText);
                break;
        }
        if (st && st->after) st->after(w, run);
    }
    tail(w, e, run);
}

}  // namespace

// Years compare as text, which follows time order because the four-digit start year comes first:
// "2009-10" sorts before "2012-13".
bool YearTest::holds(const std::optional<std::string>& y) const {
    if (op == Any) return true;
    if (!y) return false;
    switch (op) {
        case Ge: return *y >= year;
        case Gt: return *y > year;
        case Le: return *y <= year;
        case Lt: return *y < year;
        case Eq: return *y == year;
        case Any: break;
    }
    return true;
}

// more is applied after the group test is set and to both rules alike, so a level or year
// condition is written once for the pair. A null ggroupmgt takes the second rule.
std::vector<Rule> byGroup(int code, const std::string& groupName, const std::string& name, const ArgList& args,
                          const std::function<Rule(const Rule&)>& more) {
    Rule g = N(code, groupName, args).group(true), s = N(code, name, args).group(false);
    if (more) {
        g = more(g);
        s = more(s);
    }
    return {g, s};
}

// Built once, on the first call, and not changed afterwards; the Rule, Question and CodeSteps
// pointers handed out elsewhere point into it and rely on that. Appending whole parts keeps the
// order of rules within a code, which decides the match.
const CodeTable& allCodes() {
    static const CodeTable all = [] {
        CodeTable t;
        for (const CodeTable* part : {&codes1to20(), &codes21to40()}) {
            t.rules.insert(t.rules.end(), part->rules.begin(), part->rules.end());
            t.questions.insert(t.questions.end(), part->questions.begin(), part->questions.end());
            t.steps.insert(t.steps.end(), part->steps.begin(), part->steps.end());
        }
        return t;
    }();
    return all;
}

const Question* question(const std::string& id) {
    for (const Question& q : allCodes().questions)
        if (id == q.id) return &q;
    return nullptr;
}

const CodeSteps* steps(int code) {
    for (const CodeSteps& s : allCodes().steps)
        if (s.code == code) return &s;
    return nullptr;
}

// The selection tests come before the questions, so a box appears only for a rule that otherwise
// holds. Suppose two rules test the same question, the first with kYes and the second with kNo:
// pressing button 2 fails the first (bit 2 is not in its mask), and the second then holds from the
// stored answer without a second box. If q1's answer fails, q2 is not asked for that rule.
Decision decide(int code, const rt::Globals& g, const Ask& ask) {
    std::map<std::string, int> answers;
    const auto answered = [&](const char* id, unsigned mask) {
        if (!id) return true;
        auto it = answers.find(id);
        if (it == answers.end()) {
            const Question* q = question(id);
            // A rule naming a question no table holds is a slip in the tables: it never holds.
            if (!q) return false;
            it = answers.emplace(id, ask(*q)).first;
        }
        // An answer outside 1 to 3 matches no mask, not even one that accepts all three buttons.
        return it->second >= 1 && it->second <= 3 && (mask & (1u << it->second)) != 0;
    };
    for (const Rule& r : allCodes().rules) {
        // Null or out-of-range values can still pass a "not" mask: kNot4 is 0x6F, which keeps bit
        // 0, so a null report type satisfies it.
        if (r.code != code || !holdsMask(r.levels, g.iilevel, 0, 6, 7) || !holdsMask(r.types, g.iirep_type, 1, 6, 0) ||
            !r.yr.holds(g.isyear) || !holds(r.grp, g.ggroupmgt) || !holds(r.com, g.gcommon) ||
            (r.stateCode && !startsWith(g.isdistcd, r.stateCode)) || !holdsMask(r.infos, g.giinfosystem, 0, 2, 3))
            continue;
        if (!answered(r.q1, r.a1) || !answered(r.q2, r.a2)) continue;
        Decision d;
        d.act = r.act;
        d.rule = &r;
        if (r.act == Act::Name) {
            d.name = r.name;
            d.args = resolved(r.args, g);
        }
        return d;
    }
    // The default Decision is NoName with a null rule; only a matched rule sets the pointer, which
    // the Message case in body dereferences.
    return {};
}

const std::vector<Event>& events() { return kEvents; }

std::string casteText(std::optional<std::int32_t> caste) { return enr::casteText(caste); }

// A null district at level 1 also gives "", so the views then cover every school.
std::string viewSchools(const rt::Globals& g, std::int32_t code) {
    // Repetition, promotion and dropout rates (8, 9, 10, 16), transition (13, 14), survival (17),
    // retention (31, 38) and the annual work plan (40): their district-level layouts all filter
    // by SUBSTR(SchCd, 1, 4) = the district (a test checks it).
    static const std::int32_t kCodes[] = {8, 9, 10, 13, 14, 16, 17, 31, 38, 40};
    if (!is(g.iilevel, 1) || !g.isdistcd || std::find(std::begin(kCodes), std::end(kCodes), code) == std::end(kCodes))
        return "";
    return *g.isdistcd;
}

void dispatch(AnaReport& w, const Event& e) {
    try {
        body(w, e);
    } catch (const rt::RuntimeFailure&) {
        // A layout or function that cannot be found ends the event (the window reports it);
        // the control draws again first.
        endQuietly(w);
        throw;
    }
}

// The handler keeps a reference to the element of kEvents, which works because that table lives as
// long as the program.
void addEvents(AnaReport& w) {
    for (const Event& e : kEvents) w.addEvent(e.name, [&e](AnaReport& r) { dispatch(r, e); });
}

// ---- the leaf list ----

std::vector<leaf::Leaf> leaves() {
    // Brute force over the selections: 4 levels, 6 types, 5 years and the two flags make 480,
    // times 9 answer pairs, so 4,320 trial choices per code before extra districts or information
    // systems multiply them. The nesting order settles which selection a leaf records, since the
    // first to reach it wins.
    std::vector<leaf::Leaf> out;
    std::set<std::tuple<int, std::string, std::string>> seen;
    const std::vector<std::string> years = {"2008-09", "2009-10", "2010-11", "2011-12", "2012-13"};
    for (const Event& e : kEvents)
        for (int code : e.codes) {
            bool stateTest = false;
            for (const Rule& r : allCodes().rules)
                if (r.code == code && r.stateCode) stateTest = true;
            bool infoTest = false;
            for (const Rule& r : allCodes().rules)
                if (r.code == code && r.infos != kAnyInfo) infoTest = true;
            // Codes that never test giinfosystem try one value only, as the others could not
            // change the choice.
            const std::vector<int> infos = infoTest ? std::vector<int>{0, 1, 2} : std::vector<int>{0};
            // "2301" stays in the list beside the tested states, so rules behind a state test are
            // reached too. A state listed twice adds only repeats, which seen drops.
            std::vector<std::string> districts = {"2301"};
            if (stateTest)
                for (const Rule& r : allCodes().rules)
                    if (r.code == code && r.stateCode) districts.push_back(std::string(r.stateCode) + "01");
            for (int level = 0; level <= 3; ++level)
                for (int type = 1; type <= 6; ++type)
                    for (const std::string& year : years)
                        for (bool group : {false, true})
                            for (bool common : {false, true})
                                for (const std::string& district : districts)
                                  for (int info : infos)
                                    for (int a1 = 1; a1 <= 3; ++a1)
                                        for (int a2 = 1; a2 <= 3; ++a2) {
                                            rt::Globals g;
                                            g.iirep_cat = 2;
                                            g.iilevel = level;
                                            g.iirep_type = type;
                                            g.isyear = year;
                                            g.ggroupmgt = group;
                                            g.gcommon = common;
                                            g.isdistcd = district;
                                            g.giinfosystem = info;
                                            std::vector<int> asked;
                                            bool valid = true;
                                            const Decision d = decide(code, g, [&](const Question& q) {
                                                // The first question gets a1 and any later one a2.
                                                // With one question, the pairs 2/1, 2/2 and 2/3
                                                // would give the same result, so only the one with
                                                // a2 at 1 is kept.
                                                const int a = asked.empty() ? a1 : a2;
                                                // Cancel cannot be pressed in a box without that
                                                // button, so the whole trial is discarded.
                                                if (a == 3 && q.buttons != rt::Buttons::YesNoCancel) valid = false;
                                                asked.push_back(a);
                                                return a;
                                            });
                                            // Only the first sequence of each set of asked answers.
                                            if (!valid || (asked.size() < 2 && a2 != 1) || (asked.empty() && a1 != 1) ||
                                                d.act != Act::Name)
                                                continue;
                                            const auto key = std::make_tuple(code, text::lower(d.name), frame::argNames(d.args));
                                            if (!seen.insert(key).second) continue;
                                            std::string answers;
                                            for (int a : asked) answers += (answers.empty() ? "" : "/") + std::to_string(a);
                                            // The selection and the answers are stored with the
                                            // leaf so that yearReaching can replay the choice.
                                            out.push_back({code, std::to_string(level), group ? "group" : "plain", d.name,
                                                           d.name, d.args,
                                                           std::string("event=") + e.name + " type=" + std::to_string(type) +
                                                               " year=" + year + " common=" + (common ? "1" : "0") +
                                                               " district=" + district + " info=" + std::to_string(info) +
                                                               " answers=" + (answers.empty() ? "-" : answers),
                                                           g, asked, e.name});
                                        }
        }
    return out;
}

// Only the layout name is compared, not the arguments, and the order of years is the caller's, so
// "first" means first in that list.
std::string yearReaching(const leaf::Leaf& l, const std::vector<std::string>& years) {
    rt::Globals g = l.reach;
    for (const std::string& y : years) {
        g.isyear = y;
        size_t next = 0;
        // Another year may lead to more questions than the leaf recorded; the extra ones are
        // answered 1. The counter restarts for each year so that the replay begins with the first
        // answer.
        const Decision d = decide(l.code, g, [&](const Question&) { return next < l.answers.size() ? l.answers[next++] : 1; });
        if (d.act == Act::Name && text::lower(d.name) == text::lower(l.layout)) return y;
    }
    return l.reach.isyear.value_or("");
}

}  // namespace tavo::analytical::enrolment
