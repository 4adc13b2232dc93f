#pragma once
// The secondary-system support dispatcher ue_view_anarep_relka (category 8): 48 school lists and
// detail reports, from the academic year 2012-13. Codes 1 to 40 list the schools without one
// room, laboratory or equipment item; 41 to 45 the schools without teachers, classrooms or
// enrolment and those whose enrolment or teachers changed; 46 to 48 the facilities, laboratory
// and equipment details. The name takes the school families' level/type suffix and "_G".
#include <optional>
#include <string>
#include <vector>

#include "analytical/dispatch_frame.h"

namespace tavo::analytical::relka {

// The item of codes 1 to 40: group 1 rooms, 2 laboratories, 3 equipment, and its number in the
// group from 1; 0/0 for every other code.
struct Item {
    int group = 0, item = 0;
    bool operator==(const Item&) const = default;
};
Item itemOf(int code);

// The code's base name, or why there is none.
struct Base {
    std::optional<std::string> name;
    bool yearMessage = false;  // the year is before 2012-13: the "Reports" box is shown
};
Base baseName(int code, const rt::Globals& g);

extern const char* const kYearTitle;
extern const char* const kYearText;

struct Choice {
    std::string name;
    frame::ArgList args;
    // the back button and the drill-down list after the retrieval (level 3), when set
    std::optional<bool> drillDown;
};
// What the run retrieves once the base name is known; null at a level without a retrieval.
std::optional<Choice> choose(int code, const std::string& base, const rt::Globals& g);

// Every leaf, from the tables: each code's list layout (shown as a list only, type 5) or its
// detail layouts by iiwith (1 with the items, 2 without), through choose() at every level and
// variant; one per layout name (without regard to case) and argument list, with the first
// selection that reaches it.
std::vector<leaf::Leaf> leaves();

void ue_view_anarep_relka(AnaReport& w);

}  // namespace tavo::analytical::relka
