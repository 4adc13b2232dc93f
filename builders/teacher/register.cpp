#include "platform/runtime/registry.h"

namespace tavo::teacher {

// Registers this folder's global functions by name.
void registerAll(rt::Registry&) {}

}  // namespace tavo::teacher
