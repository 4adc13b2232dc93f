#include "platform/runtime/registry.h"
#include "shell/startup_windows.h"

namespace tavo::shell {

// Registers this folder's windows and global functions by name.
void registerAll(rt::Registry&) { registerWindows(); }

}  // namespace tavo::shell
