#pragma once
// Writes a PNG of a window as it is drawn now (works on the offscreen platform too).
#include <QString>

class QWidget;

namespace tavo::ui {

// Lets posted events and layouts settle, then renders the widget into a PNG file.
bool saveScreenshot(QWidget* w, const QString& path);

}  // namespace tavo::ui
