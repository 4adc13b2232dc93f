#pragma once
// What running code reaches: the registry of names, the globals, the shared transaction
// tran_orcl and the user-interface services. One Context per running program (or test).
#include "platform/db/transaction.h"
#include "platform/runtime/globals.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/services.h"

namespace tavo::ui { class WindowRegistry; }

namespace tavo::rt {

struct Context {
    Registry& registry;
    Globals& g;
    db::Transaction& tran_orcl;
    UiServices& ui;
    // The windows the program opens by name and how its modal ones run (platform/ui/
    // window_registry.h), owned beside the registry by the desktop program and the window tests;
    // none on the command line and in the headless tests.
    ui::WindowRegistry* windows = nullptr;

    // Calls a registered global function by name (RuntimeFailure when unresolved).
    Value call(const std::string& name, const Args& args = {}) { return registry.call(*this, name, args); }
};

// Runs an event's body; a RuntimeFailure ends it and is reported through the services with the
// title "Runtime Error". Returns false when the event was aborted.
template <typename F>
bool runEvent(Context& ctx, const std::string& eventName, F&& body) {
    try {
        body();
        return true;
    } catch (const RuntimeFailure& e) {
        ctx.ui.setPointer(Pointer::Arrow);
        ctx.ui.messageBox("Runtime Error", std::string(e.what()) + "\nin event " + eventName, Icon::StopSign);
        return false;
    }
}

}  // namespace tavo::rt
