#include "platform/runtime/registry.h"

namespace tavo::views {

// Registers this folder's global functions by name.
void registerAll(rt::Registry&) {}

}  // namespace tavo::views
