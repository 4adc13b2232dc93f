#pragma once
// The start-up windows' tests: a private settings folder per test process (set before the first
// use of the settings), the QApplication, and a context on scripted services.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "platform/runtime/context.h"
#include "platform/ui/settings.h"
#include "platform/ui/window.h"
#include "tests/ui/qt_app.h"

namespace tavo::test {

inline const std::string& settingsHome() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/tavo-settings-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        std::string s = d ? d : "/tmp";
        ::setenv("XDG_CONFIG_HOME", s.c_str(), 1);
        return s;
    }();
    return dir;
}

class ShellTest : public UiTest {
protected:
    void SetUp() override {
        settingsHome();
        UiTest::SetUp();
        for (const char* v : {"State", "DName", "Connect", "User", "UsrPass", "Help"}) ui::writeSetting(v, "");
    }
};

}  // namespace tavo::test
