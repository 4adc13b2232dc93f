#include "platform/runtime/registry.h"

namespace tavo::shell {

// Registers this folder's global functions by name (its windows: registerWindows, w_info.cpp).
void registerAll(rt::Registry&) {}

}  // namespace tavo::shell
