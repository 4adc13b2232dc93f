#pragma once
// The school dispatcher ue_view_anarep_sch of the report window. After the shared prologue it
// routes the comparison (0), development-index (4) and raw-data (5) categories to their window
// functions; for a school report (1) it chooses a base layout name from the report code and the
// selection state, asking the code's questions on the way, appends the level/type suffix and the
// "_Ts"/"_G" tag, retrieves with the code's argument list and shows the result in the tail.
//
// The choice is data: a table of rules tested from the top, each a code with its conditions on
// the level, report type, year band, facility filter and the answers to the code's questions, and
// what follows (a base name, no name, the end of the run, a message). A question is asked when
// the first rule that tests its answer is reached, once per run.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analytical/dispatch_frame.h"

namespace tavo::analytical::sch {

enum class Q { None, Q0, Q1, Q2, Q45, Q50, Q70a, Q70b, Q81, Q82 };

struct Question {
    Q id;
    const char* title;
    const char* text;  // Q0: built from the school count (questionText)
    rt::Buttons buttons;
    int defaultButton;  // 1 Yes, 2 No, 3 Cancel
};
const std::vector<Question>& questions();
const Question& question(Q id);
// The text shown: Q0's is built from the school count, the others are fixed.
std::string questionText(Q id, long long schools = 0);

// Messages of the code table (an OK box with the information icon).
extern const char* const kReportsTitle;  // "Reports"
extern const char* const kM1;            // "This variable is discontinued from 2012-13."
extern const char* const kM2;            // the same without the full stop

// What a code's choice leads to.
enum class Act {
    Name,    // the base name
    NoName,  // nothing this selection can show: the no-rows box
    End,     // the run ends without the tail (a declined question, Cancel)
    M1,      // message M1, then the run ends
    M2,      // message M2, then the run ends
};

struct Decision {
    Act act = Act::NoName;
    std::string base;
};

// Asks a question and gives the button pressed.
using Ask = std::function<int(Q)>;
// The choice of codes 0-141 from the selection state; a code without a rule chooses nothing.
Decision decide(int code, const rt::Globals& g, const Ask& ask);

// The retrieval arguments for the code at the selection's level and variant (with iionlylist for
// the standard list at level 3).
frame::ArgList arguments(int code, const rt::Globals& g, frame::Variant v);
// Whether the code takes the standard list at level 3 (the list that switches drill-down).
bool standardAtCluster(int code);

// The final layout name: base, level/type suffix, variant tag.
std::string finalName(const std::string& base, int code, const rt::Globals& g, frame::Variant v);

// Every leaf, found by running the choice over every level, type, year band, filter, variant
// and answer; one per code, level, layout name and argument list, with the first selection that
// reaches it and the answers it gives. The selection text names the conditions that reach the
// leaf: "type=1,4 year=any with=any answers=yes district=one".
std::vector<leaf::Leaf> leaves();
// The first of `years` whose choice, with the leaf's selection and answers, comes to the leaf's
// layout; the leaf's own year when none does.
std::string yearReaching(const leaf::Leaf& l, const std::vector<std::string>& years);

// The event body.
void ue_view_anarep_sch(AnaReport& w);

}  // namespace tavo::analytical::sch
