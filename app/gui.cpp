// The desktop program: `tavo [--db CONN]` starts it; `tavo --screenshot NAME FILE [--db CONN]`
// opens one window by its name offscreen and writes a PNG of it.
#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/commands.h"
#include "host/startup.h"
#include "platform/layout/saveas.h"
#include "platform/ui/host_services.h"
#include "platform/ui/qt_services.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/window.h"

namespace tavo::app {

namespace {

// The Qt services without interaction: boxes go to standard error, questions are answered with
// their last button (No, Cancel), so nothing runs that nobody asked for.
class ScreenshotServices : public ui::QtServices {
public:
    int messageBox(const std::string& title, const std::string& text, rt::Icon, rt::Buttons buttons, int) override {
        std::cerr << "[" << title << "] " << rt::consoleText(text) << "\n";
        switch (buttons) {
            case rt::Buttons::OK: return 1;
            case rt::Buttons::YesNoCancel: case rt::Buttons::AbortRetryIgnore: return 3;
            default: return 2;
        }
    }
};

int screenshot(int argc, char** argv, const GuiOptions& o) {
    const std::string& conn = o.db;
    // The window's open parameter, for windows that show something by it (w_howto 1).
    ui::Message param;
    if (!o.number.empty()) param = ui::Message::ofNumber(std::strtod(o.number.c_str(), nullptr));
    if (!o.text.empty()) param = ui::Message::ofText(o.text);
    const std::vector<std::string>& args = o.screenshot;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    host::Application app(std::make_unique<ScreenshotServices>());
    host::startUp(app);
    app.dbOption = conn;
    if (!conn.empty()) {
        if (app.tran_orcl.connect(db::ConnectParams{conn, {}, {}}) != 0) {
            std::cerr << "tavo: cannot connect to the database: " << app.tran_orcl.SQLErrText << "\n";
            return 1;
        }
        app.g.cnt_string = conn;
    }
    // The picture is never written over the open database, as no save is.
    if (const Status refused = layout::overwritesDatabase(&app.tran_orcl, args[1]); !refused.ok()) {
        std::cerr << "tavo: " << refused.error() << "\n";
        return 1;
    }
    app.windows.setModalDriver([](ui::Window&) {});  // a dialog stays open to be drawn
    // Nobody answers a file dialog: a window that asks for a file is drawn without one.
    ui::setAskOpenFile([](const std::string&, const std::string&) { return std::string(); });
    ui::Window* w = nullptr;
    rt::runEvent(app.ctx, "screenshot", [&] {
        ui::prepareScreenshot(app.ctx, args[0], param);
        w = ui::openWindow(app.ctx, args[0], param);
    });
    if (!w) {
        std::cerr << "tavo: window '" << args[0] << "' did not open\n";
        return 1;
    }
    const QPointer<QWidget> alive(w);
    if (!ui::saveScreenshot(w, QString::fromStdString(args[1]))) {
        // A window that closes itself has said why (a report without rows, its box above).
        if (!alive || !alive->isVisible())
            std::cerr << "tavo: the window '" << args[0] << "' closed itself; no picture was taken\n";
        else
            std::cerr << "tavo: cannot write " << args[1] << "\n";
        return 1;
    }
    return 0;
}

// Whether Qt can open windows: a display on X11 or Wayland, or a platform chosen by name.
bool haveDisplay() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    auto set = [](const char* v) { return std::getenv(v) && *std::getenv(v); };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#endif
}

}  // namespace

int runGui(int argc, char** argv, const GuiOptions& o) {
    if (!o.screenshot.empty()) return screenshot(argc, argv, o);
    if (!haveDisplay()) {
        std::cerr << "tavo: the desktop program needs a display, and there is none (DISPLAY and WAYLAND_DISPLAY "
                     "are not set).\nWithout one, the headless commands do the work:\n";
        // The summaries in one column, as `tavo --help` lists the commands.
        std::size_t width = 0;
        for (const Command& c : commands()) width = std::max(width, std::strlen(c.name));
        for (const Command& c : commands())
            std::cerr << "  tavo " << c.name << std::string(width - std::strlen(c.name) + 2, ' ') << c.summary << "\n";
        std::cerr << "Run 'tavo COMMAND --help' for a command's options.\n";
        return kExitFailure;
    }
    QApplication qapp(argc, argv);
    host::Application app(std::make_unique<ui::QtServices>());
    app.dbOption = o.db;
    host::startUp(app);
    // The login offers the database given on the command line.
    if (!o.db.empty()) app.g.cnt_string = o.db;
    bool ok = rt::runEvent(app.ctx, "open", [&] { ui::openWindow(app.ctx, "w_splash"); });
    if (!ok) return 1;
    // The splash is modal: when it returns the login has opened the frame, or the user left.
    if (ui::openWindows().empty()) return 0;
    return QApplication::exec();
}

}  // namespace tavo::app
