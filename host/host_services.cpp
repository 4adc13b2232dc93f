#include "host/builders.h"
#include "platform/runtime/registry.h"

namespace tavo::host {

void registerPipes();

// Registers the host application's own global functions, builders and pipelines by name (its
// menus: registerWindows).
void registerHostServices(rt::Registry& reg) {
    registerBuilders(reg);
    registerPipes();
}

}  // namespace tavo::host
