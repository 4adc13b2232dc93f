#pragma once
// One QApplication for the tests of a folder (offscreen platform, see tests/CMakeLists.txt), and a
// fixture with a context on scripted services that closes the windows a test left open.
//
// The settings a window reads and writes (the folder saved to, the windows' places, the login's
// values) go to a folder of the test process's own, made before the QApplication and removed at
// its end: ctest runs each test in a process of its own, so no test sees what another left, and
// none touches the user's settings.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

#include "platform/runtime/context.h"
#include "platform/ui/window.h"

namespace tavo::test {

inline const std::string& settingsHome() {
    struct Home {
        std::string dir;
        Home() {
            char tmpl[] = "/tmp/tavo-settings-XXXXXX";
            const char* d = ::mkdtemp(tmpl);
            dir = d ? d : "/tmp";
            ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        }
        ~Home() {
            std::error_code ec;
            if (dir != "/tmp") std::filesystem::remove_all(dir, ec);
        }
    };
    static const Home home;
    return home.dir;
}

inline QApplication& qtApp() {
    settingsHome();
    static int argc = 1;
    static char name[] = "tavo-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    return *static_cast<QApplication*>(QApplication::instance());
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { qtApp(); }
    void TearDown() override {
        for (ui::Window* w : ui::openWindows()) w->close();
        QApplication::processEvents();
        windows.setModalDriver({});
    }
    rt::Registry reg;
    ui::WindowRegistry windows;
    rt::Globals g;
    db::Transaction tran;
    rt::ScriptedServices svc;
    rt::Context ctx{reg, g, tran, svc, &windows};
};

}  // namespace tavo::test
