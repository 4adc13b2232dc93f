#include "host/startup.h"

#include "host/libraries.h"
#include "host/menus.h"

#include <string>

namespace tavo {
namespace shell { void registerWindows(); }
namespace catalogue { void registerWindows(); }
namespace compile { void registerWindows(); }
namespace analytical { void registerWindows(); }
namespace predesigned { void registerWindows(); }
namespace output { void registerWindows(); }
}  // namespace tavo

namespace tavo::host {

void registerWindows() {
    shell::registerWindows();
    catalogue::registerWindows();
    compile::registerWindows();
    analytical::registerWindows();
    predesigned::registerWindows();
    output::registerWindows();
    registerMenus();
}

Application::Application(std::unique_ptr<rt::UiServices> services)
    : ui(std::move(services)), ctx{registry, g, tran_orcl, *ui} {}

std::string buildDateText() {
    // __DATE__ is "Mmm dd yyyy"; shown as dd.mm.yyyy.
    static const char* months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const std::string d = __DATE__;
    const int month = static_cast<int>(std::string(months).find(d.substr(0, 3)) / 3) + 1;
    std::string day = d.substr(4, 2);
    if (day[0] == ' ') day[0] = '0';
    return day + "." + (month < 10 ? "0" : "") + std::to_string(month) + "." + d.substr(7, 4);
}

void startUp(Application& app) {
    loadLibraries(app.registry, defaultLayoutRoot());
    registerWindows();
    app.g.modname = "TAVO";
    app.g.sdatemodified = buildDateText();
}

}  // namespace tavo::host
