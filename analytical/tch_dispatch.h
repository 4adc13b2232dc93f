#pragma once
// The teacher report dispatcher ue_view_anarep_tch: a teacher report code (1 to 24), the teacher
// type, the level and the report type make the layout name (base name, "_Regu"/"_Para", the
// level/type suffix, then "_Ts" or "_G"); the level gives the arguments.
#include <optional>
#include <string>
#include <vector>

#include "analytical/dispatch_frame.h"

namespace tavo::analytical::tch {

// The code's base name; code 11 has its own layout from 2012-13. Null outside 1 to 24.
std::optional<std::string> baseName(int code, const std::optional<std::string>& year);

// "_Regu" for regular teachers (2), "_Para" for para teachers (3), else "".
std::string teacherTypeSuffix(std::optional<std::int32_t> tchType);

// The level and type suffix: at levels 0-2 one of the table's suffixes (or none), at level 3
// for types 1 and 4 the teacher list replaces the whole name.
struct LevelSuffix {
    std::string suffix;
    bool teacherList = false;
};
LevelSuffix levelSuffix(std::optional<std::int32_t> level, std::optional<std::int32_t> type);

// What one run retrieves: the full name and its arguments.
struct Choice {
    std::string name;
    frame::ArgList args;
};
// Null when the run retrieves nothing: a code outside 1 to 24, or a level outside 0 to 3.
std::optional<Choice> choose(int code, const rt::Globals& g);

// Every leaf, from the tables: each code's base names by year band, the teacher types, the levels,
// the suffix table's report types and the variants, one per layout name (without regard to case)
// and argument list, with the first selection that reaches it.
std::vector<leaf::Leaf> leaves();

void ue_view_anarep_tch(AnaReport& w);

}  // namespace tavo::analytical::tch
