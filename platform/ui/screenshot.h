#pragma once
// Writes a PNG of a window as it is drawn now (works on the offscreen platform too).
#include <QString>

class QWidget;

namespace tavo::ui {

// Lets posted events and layouts settle, then renders the widget's window into a PNG file, under
// a caption strip with the window's title.
constexpr int kCaptionHeight = 26;
bool saveScreenshot(QWidget* w, const QString& path);

}  // namespace tavo::ui
