#include "platform/runtime/registry.h"

namespace tavo::analytical {

// Registers this folder's global functions by name: none (its window, w_anareport, registers in
// registerWindows, w_anareport.cpp).
void registerAll(rt::Registry&) {}

}  // namespace tavo::analytical
