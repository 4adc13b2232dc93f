#include "host/startup.h"

#include "host/libraries.h"

namespace tavo::host {

Application::Application(std::unique_ptr<rt::UiServices> services)
    : ui(std::move(services)), ctx{registry, g, tran_orcl, *ui} {}

std::string buildDateText() { return std::string("Build ") + __DATE__; }

void startUp(Application& app) {
    loadLibraries(app.registry, defaultLayoutRoot());
    app.g.modname = "TAVO";
    app.g.sdatemodified = buildDateText();
}

}  // namespace tavo::host
