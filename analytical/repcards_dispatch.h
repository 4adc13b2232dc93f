#pragma once
// The report-card dispatcher ue_view_anarep_repcards: the district (code 1) or block (code 2)
// report card of the year, for the districts or blocks that the location pattern matches.
#include <optional>
#include <string>

#include "analytical/dispatch_frame.h"

namespace tavo::analytical::repcards {

// The card's layout; null for another code.
const char* layoutFor(int code);
// The arguments of both cards, in the order passed: the year and the location pattern.
frame::ArgList arguments();
// The location pattern: isdistcd + "%" at the state and district levels (null when isdistcd is
// null), else "" (every district or block).
std::optional<std::string> locationPattern(const rt::Globals& g);

void ue_view_anarep_repcards(AnaReport& w);

}  // namespace tavo::analytical::repcards
