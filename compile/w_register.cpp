#include "compile/w_compile.h"
#include "compile/w_process_transfer.h"
#include "compile/w_recomp.h"
#include "platform/ui/window.h"

namespace tavo::compile {

// Registers this folder's windows by name.
void registerWindows() {
    ui::registerWindow("w_compile", [](rt::Context& c) { return new w_compile(c); });
    ui::registerWindow("w_recomp", [](rt::Context& c) { return new w_recomp(c); });
    ui::registerWindow("w_process", [](rt::Context& c) { return new w_process(c); });
    ui::registerWindow("w_process_transfer", [](rt::Context& c) { return new w_process_transfer(c); });
}

}  // namespace tavo::compile
