#include "platform/runtime/registry.h"
#include "predesigned/builders.h"
#include "predesigned/catalogue.h"
#include "predesigned/layouts.h"

namespace tavo::predesigned {

// Registers this folder's global functions (the set-up of its tables and the pre-designed
// builders) and its generated layouts by name.
void registerAll(rt::Registry& reg) {
    registerFunctions(reg);
    registerBuilders(reg);
    registerLayouts(reg);
}

}  // namespace tavo::predesigned
