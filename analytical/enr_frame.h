#pragma once
// The enrolment dispatch events of the report window: Ue_View_AnaRep_Enr1To10 (codes 1-10 and
// 16), Enr11To20 (11-15, 17-20), Enr21To30 and Enr31To40. One frame runs them all: the prologue
// (hourglass, previous year, status text, redraw off, category 0 and area 3 to null, the
// management text, the caste views rebuilt with the caste choice, the caste text), the choice of
// the code's layout from its decision table, the retrieval, and the tail (the preview with its
// texts, or the no-rows box).
//
// A code's choice is data: a table of rules tested from the top, each a code with its conditions
// on the level, report type, year, management group, common schools, the state and the answers
// to the code's questions, and what follows (a layout name with its arguments, no layout, the end
// of the run, a message). A question is asked when the first rule that tests its answer is
// reached, once per run. A code that needs more than a table (views of its own, a grid to edit)
// adds steps that run before the choice and after the retrieval.
//
// The rules come in tables of their own, one per range of codes (analytical/enr1to20.cpp,
// analytical/enr21to40.cpp); the frame joins them.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analytical/dispatch_frame.h"

namespace tavo::analytical::enrolment {

using frame::Arg;
using frame::ArgList;

// ---- the conditions of a rule ----

// Levels as a mask: bit n for iilevel n (0-6), bit 7 for null or any other value.
constexpr unsigned Lv(int n) { return 1u << n; }
constexpr unsigned kAnyLevel = 0xFF;
// Report types as a mask: bit n for iirep_type n (1-6), bit 0 for null or any other value.
constexpr unsigned Ty(int n) { return 1u << n; }
constexpr unsigned kAnyType = 0x7F;
constexpr unsigned kNot4 = kAnyType & ~Ty(4);
constexpr unsigned kNot2 = kAnyType & ~Ty(2);
// Information systems (giinfosystem) as a mask: bit n for n (0-2), bit 3 for null or any other.
constexpr unsigned Info(int n) { return 1u << n; }
constexpr unsigned kAnyInfo = 0xF;

enum class Tri { Any, Yes, No };

// A test of isyear against a year, as text. Every test but Any fails on a null year, so a rule
// without a year test placed after it takes the null year.
struct YearTest {
    enum Op { Any, Ge, Gt, Le, Lt, Eq } op = Any;
    const char* year = "";
    bool holds(const std::optional<std::string>& y) const;
};
constexpr YearTest from(const char* y) { return {YearTest::Ge, y}; }
constexpr YearTest after(const char* y) { return {YearTest::Gt, y}; }
constexpr YearTest upTo(const char* y) { return {YearTest::Le, y}; }
constexpr YearTest before(const char* y) { return {YearTest::Lt, y}; }
constexpr YearTest in(const char* y) { return {YearTest::Eq, y}; }

// Answers as a mask: bit 1 Yes, 2 No, 3 Cancel.
constexpr unsigned kYes = 1u << 1, kNo = 1u << 2, kCancel = 1u << 3, kNotYes = kNo | kCancel;

// A code's question: a box with the question icon.
struct Question {
    const char* id;  // the name the rules use
    const char* title;
    const char* text;
    rt::Buttons buttons;
    int defaultButton;  // 1 Yes, 2 No, 3 Cancel
};

// What a rule leads to.
enum class Act {
    Name,     // the layout and its arguments
    NoName,   // nothing this selection can show: the no-rows box
    End,      // the run ends without the tail (a question answered Cancel)
    Message,  // an OK box with the rule's message, then the run ends without the tail
};

// "mgt" in an argument list: iimgt_array with a management group, else iimgt.
inline constexpr Arg Mgts{Arg::Mgts};

struct Rule {
    int code = 0;
    Act act = Act::NoName;
    std::string name;  // the layout, as the dispatcher spells it (looked up without regard to case)
    ArgList args;           // in the order passed; Mgts stands for the management of the choice
    unsigned levels = kAnyLevel;
    unsigned types = kAnyType;
    YearTest yr;
    Tri grp = Tri::Any;  // ggroupmgt (null counts as false)
    Tri com = Tri::Any;  // gcommon (null counts as false)
    const char* stateCode = nullptr;  // isdistcd begins with it
    unsigned infos = kAnyInfo;        // giinfosystem
    const char* q1 = nullptr;
    unsigned a1 = 0;
    const char* q2 = nullptr;
    unsigned a2 = 0;
    const char* messageTitle = "";
    const char* messageText = "";

    Rule level(unsigned l) const { return with([&](Rule& r) { r.levels = l; }); }
    Rule type(unsigned t) const { return with([&](Rule& r) { r.types = t; }); }
    Rule year(YearTest y) const { return with([&](Rule& r) { r.yr = y; }); }
    Rule group(bool g) const { return with([&](Rule& r) { r.grp = g ? Tri::Yes : Tri::No; }); }
    Rule common(bool c) const { return with([&](Rule& r) { r.com = c ? Tri::Yes : Tri::No; }); }
    Rule state(const char* code) const { return with([&](Rule& r) { r.stateCode = code; }); }
    Rule info(unsigned i) const { return with([&](Rule& r) { r.infos = i; }); }
    Rule ask(const char* question, unsigned answers) const {
        return with([&](Rule& r) {
            if (!r.q1) {
                r.q1 = question;
                r.a1 = answers;
            } else {
                r.q2 = question;
                r.a2 = answers;
            }
        });
    }

private:
    template <typename F>
    Rule with(F f) const {
        Rule r = *this;
        f(r);
        return r;
    }
};

inline Rule ruleOf(int code, Act act) {
    Rule r;
    r.code = code;
    r.act = act;
    return r;
}
inline Rule N(int code, std::string name, ArgList args) {
    Rule r = ruleOf(code, Act::Name);
    r.name = std::move(name);
    r.args = std::move(args);
    return r;
}
inline Rule NoName(int code) { return ruleOf(code, Act::NoName); }
inline Rule End(int code) { return ruleOf(code, Act::End); }
inline Rule Message(int code, const char* title, const char* text) {
    Rule r = ruleOf(code, Act::Message);
    r.messageTitle = title;
    r.messageText = text;
    return r;
}

// `first` followed by `rest`.
inline ArgList prefixed(Arg first, const ArgList& rest) {
    ArgList out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}
inline void add(std::vector<Rule>& out, const std::vector<Rule>& rules) { out.insert(out.end(), rules.begin(), rules.end()); }

// The two rules of a layout with and without a management group: `groupName` with the group's
// list, `name` with the single management, in that order.
std::vector<Rule> byGroup(int code, const std::string& groupName, const std::string& name, const ArgList& args,
                          const std::function<Rule(const Rule&)>& more = {});

// ---- one run ----

// The values of one run of an event.
struct Run {
    frame::Run base;                  // the report code, prev_year, the management text
    std::string casteText;            // tcastetxt
    std::map<std::string, int> answers;  // the questions asked, by id
    // A grid to edit (code 29's correction grid): the tail leaves it out of the preview, its
    // print-preview item unticked, with m_savedata enabled in the event that drives it.
    bool entryGrid = false;
};

// A code that needs more than its table.
struct CodeSteps {
    int code;
    bool writesCaste = false;  // t_caste after a retrieval with rows
    // Before the choice (views of its own, further years); false ends the run without the tail.
    std::function<bool(AnaReport&, Run&)> before;
    // After the retrieval, before the tail (the grid's own settings).
    std::function<void(AnaReport&, Run&)> after;
};

// A range of codes: its rules, questions and steps.
struct CodeTable {
    std::vector<Rule> rules;
    std::vector<Question> questions;
    std::vector<CodeSteps> steps;
};
const CodeTable& codes1to20();   // analytical/enr1to20.cpp
const CodeTable& codes21to40();  // analytical/enr21to40.cpp

// Every rule, question and step of the four events.
const CodeTable& allCodes();
const Question* question(const std::string& id);
const CodeSteps* steps(int code);

// ---- the choice ----

struct Decision {
    Act act = Act::NoName;
    std::string name;
    ArgList args;  // Mgts resolved to iimgt or iimgt_array
    const Rule* rule = nullptr;
};

// Asks a question and gives the button pressed.
using Ask = std::function<int(const Question&)>;
// The first rule of the code whose conditions hold, asking its questions on the way; a code
// without a rule that holds gives NoName.
Decision decide(int code, const rt::Globals& g, const Ask& ask);

// ---- the events ----

struct Event {
    const char* name;   // as the post-open routine posts it
    std::vector<int> codes;  // the codes it serves
    bool pyearViews;    // also rebuilds the previous-year twins of the views
    bool saveDataItem;  // drives m_savedata in the tail
};
const std::vector<Event>& events();

// "All Caste", "General", "SC", "ST", "OBC", "Muslim".
std::string casteText(std::optional<std::int32_t> caste);

// The codes whose district-level reports read the school views for the chosen district's
// schools only (each layout keeps the school base table to the district's code): at that level
// the views are built over those schools alone, the district's code; "" (every school) for any
// other code or level.
std::string viewSchools(const rt::Globals& g, std::int32_t code);

// The event body of one of the four events.
void dispatch(AnaReport& w, const Event& e);

// Registers the four events on the window.
void addEvents(AnaReport& w);

// Every leaf, found by running the choice over every level, type, year band, group, common-schools
// flag, state and answer; one per code, layout name (without regard to case) and argument list,
// with its event, the first selection that reaches it and the answers it gives (in the order asked).
std::vector<leaf::Leaf> leaves();
// The first of `years` whose choice, with the leaf's selection and answers, comes to the leaf's
// layout (the leaf holds the earliest year that does); the leaf's year when none does.
std::string yearReaching(const leaf::Leaf& leaf, const std::vector<std::string>& years);

}  // namespace tavo::analytical::enrolment
