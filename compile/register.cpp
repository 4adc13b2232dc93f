#include "platform/runtime/registry.h"

namespace tavo::compile {

// Registers this folder's global functions by name.
void registerAll(rt::Registry&) {}

}  // namespace tavo::compile
