#pragma once
// The development-index data sheets (category 4), the report window's function wf_edi: the
// school (code 0), teacher (1) and enrolment (2) sheets and the dropout sheet (3) of the year,
// by district when the state is selected, by block when a district is, else for the state, with
// a page question for the school and enrolment sheets. The school dispatcher calls it and runs
// its tail afterwards.
#include <optional>
#include <string>
#include <vector>

#include "analytical/anareport.h"
#include "analytical/dispatch_frame.h"

namespace tavo::analytical::edi {

struct Question {
    int code;
    const char* title;
    const char* text;
};
// The page question of a code (0 and 2); nullptr for the others.
const Question* questionFor(int code);

// The sheet's layout by code, level (0 state, 1 district, any other the state sheet) and the
// page (true: page 1); null for a code outside 0 to 3.
std::optional<std::string> layoutFor(int code, std::optional<std::int32_t> level, bool page1);

// The arguments of every sheet, in the order passed: the year, the management (the group's list
// with a management group), the area and the state code of the census's districts.
frame::ArgList arguments(bool group);

// Every sheet, from the sheet table: each code's sheets of the state (level 0), a district
// (level 1) and any other level (2), page 1 before page 2, each plain and with the management
// group's "_G"; one per layout name and argument list.
std::vector<leaf::Leaf> leaves();

// The state code of the census's districts (the first two characters of their codes); null when
// there is none or the districts belong to more than one state.
std::optional<std::string> stateCode(rt::Context& ctx);

void wf_edi(AnaReport& w);

}  // namespace tavo::analytical::edi
