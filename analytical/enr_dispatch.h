#pragma once
// The older enrolment dispatcher ue_view_anarep_enr of the analytical report window: for an
// enrolment report code from 1 to 37 it rebuilds the caste-dependent views, picks one layout and
// its positional arguments from the code and the report selection state, retrieves it into dw_1
// and shows it in print preview (or says that no rows came).
//
// The choice is data: a table of rules, each a code with its conditions on the level, report
// type, management group, common-schools flag and the answer to the code's question, the layout
// name (and a suffix the code appends after setting it) and the arguments in the order passed.
#include <optional>
#include <string>
#include <vector>

#include "analytical/anareport.h"
#include "analytical/dispatch_leaf.h"
#include "platform/layout/store.h"

namespace tavo::analytical::enr {

enum class Level { L0, L1, L2, L3, Not0 };
enum class Type { Any, Is2, Not2, Is4, Not4, Is5, Not45 };
enum class Tri { Any, Yes, No };
// A retrieval argument (analytical/dispatch_leaf.h): the previous year and the cohort's earlier
// year are worked out per run; Mgt is iimgt, MgtList the management group iimgt_array.
using Arg = leaf::Arg;

struct Rule {
    int code;
    Level level;
    Type type;
    Tri group;   // ggroupmgt
    Tri common;  // gcommon
    Tri answer;  // the answer to the code's question (Yes = button 1)
    const char* layout;
    const char* suffix;  // appended to the layout name once it is set ("_P", "_G")
    std::vector<Arg> args;
    std::string name() const { return std::string(layout) + suffix; }
};

// A code's question: a Yes/No box with the question icon.
struct Question {
    int code;
    const char* title;
    const char* text;
    int defaultButton;    // 1 Yes, 2 No
    bool stateLevelOnly;  // asked only at iilevel 0
    bool afterLayout;     // asked once the layout name is set, before the retrieval
};

const std::vector<Rule>& rules();
// Every rule as a leaf: its level ("not 0" and the like where the rule tests more than one), its
// management group ("any" where it does not test it), the name before and after the suffix, and
// the rest of its conditions as the selection ("type=not 2 common=any answer=yes").
std::vector<leaf::Leaf> leaves();
const std::vector<Question>& questions();
const Question* questionFor(int code, std::optional<std::int32_t> level);

// The selection that chooses a rule; null values fail every test.
struct Choice {
    std::optional<std::int32_t> level, type;
    std::optional<bool> group, common;
    std::optional<int> answer;
};
// The first rule of the code whose conditions hold; nullptr when none does.
const Rule* findRule(int code, const Choice& c);

// "All Caste", "General", "SC", "ST", "OBC", "Muslim".
std::string casteText(std::optional<std::int32_t> caste);

struct RunValues {
    std::optional<std::string> prevYear, earlierYear;
};
// The rule's arguments from the selection state, in order.
layout::ArgValues ruleArguments(const Rule& leaf, const rt::Globals& g, const RunValues& v);

// Why a report over `sql` (a layout's selection) is not retrieved for `year`: "" when it may be,
// else, when no older census table it reads (directly or through the report-time views of the
// caste) holds a row of the year, the first of them, named in the no-rows box. `olderViews`:
// the caste views on the connection are those of the older forms (f_create_views), not those of
// 2012-13 (f_create_views2012, over the newer forms).
std::string yearNotHeld(db::Transaction& t, const std::string& sql, const std::optional<std::string>& year,
                        std::optional<std::int32_t> caste, bool olderViews = true);

// The event body.
void ue_view_anarep_enr(AnaReport& w);

}  // namespace tavo::analytical::enr
