#include "platform/runtime/registry.h"

namespace tavo::catalogue {

// Registers this folder's global functions by name.
void registerAll(rt::Registry&) {}

}  // namespace tavo::catalogue
