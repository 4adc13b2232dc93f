#pragma once
// The enrolment dispatcher of codes 41 to 50, ue_view_anarep_enr41to50: the gender parity index
// over five years (41), the net enrolment ratio (42), the population entry grids (43, and 44, 48,
// 49 answered No), the completion and admission rates (44, 48, 49 answered Yes) and classwise
// enrolment by management, category and type (45-47).
//
// The choice is data: a table of rules, each a code with its conditions on the report level,
// report type, population entry level and the answers to the code's questions, a layout name,
// whether "_G" follows it for a management group, and the arguments in the order passed.
#include <optional>
#include <string>
#include <vector>

#include "analytical/dispatch_frame.h"

namespace tavo::analytical::enr41 {

enum class Q { None, Gpi, Entry44, Entry48, Level };
struct Question {
    Q id;
    const char* text;  // every question is titled "Reports", Yes/No/Cancel, Yes first
};
const Question& question(Q id);

// The question a code asks first, and whether Yes leads to the level question.
Q firstQuestion(int code);
bool asksLevel(int code);  // 44, 48, 49

// The four academic years before `year` (year::back: "2013-14" -> 2012-13, 2011-12, 2010-11,
// 2009-10). Empty for a null or malformed year.
std::vector<std::string> earlierYears(const std::optional<std::string>& year);

// A retrieval argument (analytical/dispatch_leaf.h): the earlier years are isyear-1 .. isyear-4,
// Mgts the group (a list) when ggroupmgt is set, else iimgt.
using A = frame::Arg;

enum class Lv { Any, L0, L1, L2 };
enum class Ans { Any, Yes, No };
enum class Entry { Any, E0, E1, E2, E01 };
enum class Ty { Any, Is4, Not4 };

struct Rule {
    int code;
    Lv level;
    Ans answer, level2;  // the first answer and the level question's answer
    Entry entry;
    Ty type;
    const char* layout;
    bool group;  // "_G" is appended when ggroupmgt is set
    std::vector<A> args;
};
const std::vector<Rule>& rules();

struct Choice {
    int code = 0;
    std::optional<std::int32_t> level, type, entry;
    int answer = 0, level2 = 0;  // 0 not asked
};
// The first rule whose conditions hold; nullptr when none does.
const Rule* findRule(const Choice& c);
// The final layout name and the argument names ("isyear,y1,...").
std::string layoutName(const Rule& l, bool groupMgt);
std::string argNames(const Rule& l);

// The rule's arguments from the selection state, in order; `earlier` the earlier years
// (earlierYears).
layout::ArgValues arguments(const Rule& l, const rt::Globals& g, const std::vector<std::string>& earlier);

// Every leaf: each rule, and its "_G" twin where a management group appends it, with the
// arguments as passed (the group's list where "_G" is appended), the rule's level ("0", "any")
// and the rest of its conditions as the selection ("answer=yes level-answer=any entry=1 type=any").
std::vector<leaf::Leaf> leaves();

// Whether the code is a data-entry code (43, 44, 48, 49).
bool isEntryCode(int code);

// The event body.
void ue_view_anarep_enr41to50(AnaReport& w);

}  // namespace tavo::analytical::enr41
