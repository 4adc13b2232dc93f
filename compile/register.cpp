#include "compile/sync.h"
#include "compile/transfer.h"
#include "platform/runtime/registry.h"

namespace tavo::compile {

// Registers this folder's global functions and pipelines by name (its windows: registerWindows,
// w_register.cpp).
void registerAll(rt::Registry&) {
    registerSyncPipes();
    registerTransferPipes();
}

}  // namespace tavo::compile
