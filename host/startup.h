#pragma once
// The start-up object of the desktop program: creates the globals and the shared transaction
// tran_orcl, loads the libraries, sets modname and sdatemodified, and opens the splash window.
#include <memory>
#include <string>

#include "platform/runtime/context.h"
#include "platform/ui/window_registry.h"

namespace tavo::host {

struct Application {
    explicit Application(std::unique_ptr<rt::UiServices> services);
    rt::Registry registry;
    rt::Globals g;
    db::Transaction tran_orcl;
    std::unique_ptr<rt::UiServices> ui;
    ui::WindowRegistry windows;  // the windows by name and the modal driver, reached by ctx.windows
    rt::Context ctx;
    // The connect string given on the command line (--db); the login prefills it.
    std::string dbOption;
};

// The build date text shown by the windows ("sdatemodified").
std::string buildDateText();

// Loads the libraries and sets the module's globals (what the start-up object does before it
// opens the splash window).
void startUp(Application& app);

}  // namespace tavo::host
