#include "compile/sync.h"
#include "compile/w_compile.h"
#include "platform/runtime/registry.h"
#include "platform/ui/window.h"

namespace tavo::compile {

// Registers this folder's global functions and windows by name.
void registerAll(rt::Registry&) {
    registerSyncPipes();
    ui::registerWindow("w_compile", [](rt::Context& c) { return new w_compile(c); });
}

}  // namespace tavo::compile
