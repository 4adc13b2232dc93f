#include "host/menus.h"
#include "platform/runtime/registry.h"

namespace tavo::host {

// Registers the host application's own global functions, menus and builders by name.
void registerHostServices(rt::Registry&) { registerMenus(); }

}  // namespace tavo::host
