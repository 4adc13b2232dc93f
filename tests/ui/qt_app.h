#pragma once
// One QApplication for the tests of a folder (offscreen platform, see tests/CMakeLists.txt).
#include <QApplication>

namespace tavo::test {
inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "tavo-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    return *static_cast<QApplication*>(QApplication::instance());
}
}  // namespace tavo::test
