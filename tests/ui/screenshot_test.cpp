/*
 * Shows a window holding one red label, saves it with saveScreenshot, then loads the PNG back and
 * compares its size and one pixel with the live widgets.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/screenshot.h"
#include "tests/support/testdb.h"
#include "tests/ui/qt_app.h"

TEST(Screenshot, WritesThePngOfTheWindowAsDrawn) {
    tavo::test::qtApp();
    tavo::test::TempDir dir;
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* label = new QLabel("Splash");
    label->setStyleSheet("background: rgb(255, 0, 0)");
    lay->addWidget(label);
    w.resize(240, 120);
    w.show();
    const QString path = QString::fromStdString(dir.path() + "/w.png");
    ASSERT_TRUE(tavo::ui::saveScreenshot(&w, path));
    QImage img(path);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), w.width());
    EXPECT_EQ(img.height(), w.height() + tavo::ui::kCaptionHeight);
    // Label geometry is relative to the window, but the image starts with a caption strip, so the
    // sampled point moves down by kCaptionHeight.
    const QPoint mid = label->geometry().center() + QPoint(0, tavo::ui::kCaptionHeight);
    EXPECT_EQ(img.pixelColor(mid), QColor(255, 0, 0));
    EXPECT_FALSE(tavo::ui::saveScreenshot(nullptr, path));
}
