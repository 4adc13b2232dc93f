#include "host/builders.h"
#include "host/menus.h"
#include "platform/runtime/registry.h"

namespace tavo::host {

void registerPipes();

// Registers the host application's own global functions, menus and builders by name.
void registerHostServices(rt::Registry& reg) {
    registerMenus();
    registerBuilders(reg);
    registerPipes();
}

}  // namespace tavo::host
