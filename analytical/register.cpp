#include "platform/runtime/registry.h"

namespace tavo::analytical {

// Registers this folder's global functions by name.
void registerAll(rt::Registry&) {}

}  // namespace tavo::analytical
