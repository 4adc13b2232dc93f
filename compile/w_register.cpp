/*
 * Gives the registry a name and a maker function for five windows, so that code such as
 * cb_update_clicked can open them by name; a maker returns a new window built on the context it is
 * handed.
 */
#include "compile/w_compile.h"
#include "compile/w_process_ar.h"
#include "compile/w_process_transfer.h"
#include "compile/w_recomp.h"
#include "platform/ui/window.h"

namespace tavo::compile {

// Registers this folder's windows by name.
void registerWindows(ui::WindowRegistry& windows) {
    windows.add("w_compile", [](rt::Context& c) { return new w_compile(c); });
    windows.add("w_recomp", [](rt::Context& c) { return new w_recomp(c); });
    windows.add("w_process", [](rt::Context& c) { return new w_process(c); });
    windows.add("w_process_ar", [](rt::Context& c) { return new w_process_ar(c); });
    windows.add("w_process_transfer", [](rt::Context& c) { return new w_process_transfer(c); });
}

}  // namespace tavo::compile
