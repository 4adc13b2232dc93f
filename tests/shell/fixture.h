#pragma once
// The start-up windows' tests: the private settings folder of the test process (tests/ui/qt_app.h)
// with the login's values emptied, the QApplication, and a context on scripted services.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "platform/runtime/context.h"
#include "platform/ui/settings.h"
#include "platform/ui/window.h"
#include "tests/ui/qt_app.h"

namespace tavo::test {

class ShellTest : public UiTest {
protected:
    void SetUp() override {
        settingsHome();
        UiTest::SetUp();
        for (const char* v : {"State", "DName", "Connect", "User", "UsrPass", "Help"}) ui::writeSetting(v, "");
    }
};

}  // namespace tavo::test
