#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

namespace tavo::ui {

bool saveScreenshot(QWidget* w, const QString& path) {
    if (!w) return false;
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QWidget* top = w->window();
    return top->grab().save(path, "PNG");
}

}  // namespace tavo::ui
