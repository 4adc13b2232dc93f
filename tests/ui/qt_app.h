#pragma once
// One QApplication for the tests of a folder (offscreen platform, see tests/CMakeLists.txt), and a
// fixture with a context on scripted services that closes the windows a test left open.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/runtime/context.h"
#include "platform/ui/window.h"

namespace tavo::test {

inline QApplication& qtApp() {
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
