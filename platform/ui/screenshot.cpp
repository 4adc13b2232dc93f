#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <map>

#include "platform/db/text.h"

namespace tavo::ui {

namespace {
std::map<std::string, ScreenshotSetup>& setups() {
    static std::map<std::string, ScreenshotSetup> m;
    return m;
}
}  // namespace

void registerScreenshotSetup(const std::string& window, ScreenshotSetup setup) {
    setups()[text::lower(window)] = std::move(setup);
}

void prepareScreenshot(rt::Context& ctx, const std::string& window, const Message& param) {
    if (auto it = setups().find(text::lower(window)); it != setups().end()) it->second(ctx, param);
}

bool saveScreenshot(QWidget* w, const QString& path) {
    if (!w) return false;
    // The window may close itself while its posted events run (a report without rows does):
    // nothing is drawn of a window that is gone.
    const QPointer<QWidget> alive(w);
    const bool shown = w->window()->isVisible();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (!alive || (shown && !alive->window()->isVisible())) return false;
    QWidget* top = alive->window();
    const QPixmap body = top->grab();
    // The offscreen platform draws no window decoration: a caption strip carries the title.
    const int strip = kCaptionHeight;
    QImage img(body.width(), body.height() + strip, QImage::Format_RGB32);
    img.fill(QColor(60, 80, 120));
    QPainter p(&img);
    p.setPen(Qt::white);
    QFont f = top->font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(8, 0, img.width() - 16, strip), Qt::AlignVCenter | Qt::AlignLeft, top->windowTitle());
    p.drawPixmap(0, strip, body);
    p.end();
    return img.save(path, "PNG");
}

}  // namespace tavo::ui
