#include "platform/runtime/registry.h"

namespace tavo::host {

// Registers the host application's own global functions and builders by name.
void registerHostServices(rt::Registry&) {}

}  // namespace tavo::host
