#pragma once
// The set-up the main frame runs right after it opens: the result tables, then the catalogue
// refills, each called by name.
#include <string>
#include <vector>

#include "platform/runtime/context.h"

namespace tavo::catalogue {

// The global functions of the set-up, in the order they run.
const std::vector<std::string>& setupFunctions();
// Runs them in that order (a name that cannot be resolved is a runtime failure).
void runSetup(rt::Context& ctx);

}  // namespace tavo::catalogue
