#include "platform/runtime/registry.h"

namespace tavo::school {

// Registers the school count builders by name.
void registerAll(rt::Registry&) {}

}  // namespace tavo::school
