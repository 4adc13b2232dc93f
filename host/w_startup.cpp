/*
 * Prepares the application in two steps: the constructor ties the shared state into one context,
 * then startUp fills the library and window registries and sets the program name and build date in
 * the globals.
 */
#include "host/startup.h"

#include "host/libraries.h"
#include "host/menus.h"

#include <string>

namespace tavo {
namespace shell { void registerWindows(ui::WindowRegistry& windows); }
namespace catalogue { void registerWindows(ui::WindowRegistry& windows); }
namespace compile { void registerWindows(ui::WindowRegistry& windows); }
namespace analytical { void registerWindows(ui::WindowRegistry& windows); }
namespace predesigned { void registerWindows(ui::WindowRegistry& windows); }
namespace output { void registerWindows(ui::WindowRegistry& windows); }
}  // namespace tavo

namespace tavo::host {

void registerWindows(ui::WindowRegistry& windows) {
    shell::registerWindows(windows);
    catalogue::registerWindows(windows);
    compile::registerWindows(windows);
    analytical::registerWindows(windows);
    predesigned::registerWindows(windows);
    output::registerWindows(windows);
    registerMenus();
}

// ctx takes *ui, so services must not be null and ui must be declared before ctx: members are
// initialised in declaration order, not in the order of this list.
Application::Application(std::unique_ptr<rt::UiServices> services)
    : ui(std::move(services)), ctx{registry, g, tran_orcl, *ui, &windows} {}

std::string buildDateText() {
    // __DATE__ is "Mmm dd yyyy"; shown as dd.mm.yyyy.
    static const char* months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const std::string d = __DATE__;
    // Each name is three letters long, so "Mar" is found at 6 and 6 / 3 + 1 gives 3.
    const int month = static_cast<int>(std::string(months).find(d.substr(0, 3)) / 3) + 1;
    std::string day = d.substr(4, 2);
    // __DATE__ pads a one-digit day with a blank: " 5" becomes "05".
    if (day[0] == ' ') day[0] = '0';
    return day + "." + (month < 10 ? "0" : "") + std::to_string(month) + "." + d.substr(7, 4);
}

void startUp(Application& app) {
    loadLibraries(app.registry, defaultLayoutRoot());
    registerWindows(app.windows);
    app.g.modname = "TAVO";
    app.g.sdatemodified = buildDateText();
}

}  // namespace tavo::host
