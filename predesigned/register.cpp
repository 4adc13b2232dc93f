#include "platform/runtime/registry.h"
#include "predesigned/builders.h"
#include "predesigned/catalogue.h"

namespace tavo::predesigned {

// Registers this folder's global functions (the set-up of its tables and the pre-designed
// builders) by name. The viewer's layouts are files the build writes (scripts/layouts/
// predesigned_layouts.py), registered with the library's other layouts.
void registerAll(rt::Registry& reg) {
    registerFunctions(reg);
    registerBuilders(reg);
}

}  // namespace tavo::predesigned
