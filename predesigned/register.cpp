#include "platform/runtime/registry.h"

namespace tavo::predesigned {

// Registers this folder's global functions by name.
void registerAll(rt::Registry&) {}

}  // namespace tavo::predesigned
