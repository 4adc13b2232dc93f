#include "platform/runtime/registry.h"

namespace tavo::school_year {

// Registers the school base table builders and grading by name.
void registerAll(rt::Registry&) {}

}  // namespace tavo::school_year
