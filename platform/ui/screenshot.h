#pragma once
// Writes a PNG of a window as it is drawn now (works on the offscreen platform too).
#include <QString>
#include <functional>
#include <string>

#include "platform/ui/window.h"

class QWidget;

namespace tavo::ui {

// What a window needs before it opens for its screenshot (a report window: the selection whose
// report it shows). Registered by the window's library, run by `tavo --screenshot`.
using ScreenshotSetup = std::function<void(rt::Context&, const Message&)>;
void registerScreenshotSetup(const std::string& window, ScreenshotSetup setup);
// Runs the setup registered for the window, if any (case-insensitive name).
void prepareScreenshot(rt::Context& ctx, const std::string& window, const Message& param);

// Lets posted events and layouts settle, then renders the widget's window into a PNG file, under
// a caption strip with the window's title. False when the file cannot be written, or when the
// window closed itself meanwhile (then nothing is drawn).
constexpr int kCaptionHeight = 26;
bool saveScreenshot(QWidget* w, const QString& path);

}  // namespace tavo::ui
