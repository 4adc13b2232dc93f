#include "platform/runtime/registry.h"

namespace tavo::shell {

// Registers this folder's global functions by name.
void registerAll(rt::Registry&) {}

}  // namespace tavo::shell
