/*
 * Wires up the application's shared objects, then loads the libraries and sets the module name and
 * build date.
 */
#include "host/startup.h"

#include "host/libraries.h"

#include <string>

namespace tavo::host {

// The context is built from the other members, so they must be declared before it; `services` must
// not be null, as it is dereferenced here.
Application::Application(std::unique_ptr<rt::UiServices> services)
    : ui(std::move(services)), ctx{registry, g, tran_orcl, *ui} {}

std::string buildDateText() {
    // __DATE__ is "Mmm dd yyyy"; shown as dd.mm.yyyy.
    static const char* months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const std::string d = __DATE__;
    // The position in the name string divided by 3 gives the month: \"Mar\" is found at 6, so 6 /
    // 3 + 1 = 3.
    const int month = static_cast<int>(std::string(months).find(d.substr(0, 3)) / 3) + 1;
    std::string day = d.substr(4, 2);
    // __DATE__ pads a one-digit day with a space, so \"Mar  5\" becomes 05.03.
    if (day[0] == ' ') day[0] = '0';
    return day + "." + (month < 10 ? "0" : "") + std::to_string(month) + "." + d.substr(7, 4);
}

void startUp(Application& app) {
    loadLibraries(app.registry, defaultLayoutRoot());
    app.g.modname = "TAVO";
    app.g.sdatemodified = buildDateText();
}

}  // namespace tavo::host
