/*
 * Helpers that act on widgets handed in by the windows: placing, colouring, pictures, closing keys
 * and menus. Menus go through a table of builders keyed by lower-cased name, so a builder has to
 * be registered before a window asks for its menu.
 */
#include "platform/ui/controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <map>

#include "platform/db/text.h"
#include "platform/ui/settings.h"
#include "platform/ui/window.h"

namespace tavo::ui {

int f_center_screen(QWidget* w) {
    if (!w) return -1;
    // Settles the size first; centring with the old size would leave the window off centre.
    w->adjustSize();
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return -1;
    // The frame rectangle includes the title bar, and move() places that frame's corner. A 400x300
    // frame on a free area of 1000x800 at the origin lands at (300, 250).
    QRect r = w->frameGeometry();
    r.moveCenter(s->availableGeometry().center());
    w->move(r.topLeft());
    return 1;
}

bool setPicture(QLabel* picture, const std::string& designPath, QSize size) {
    const std::string path = picturePath(designPath);
    QPixmap pm;
    if (path.empty() || !pm.load(QString::fromStdString(path))) {
        picture->clear();
        return false;
    }
    // The default size is invalid and keeps the picture as loaded. Otherwise it is fitted inside:
    // 400x200 into 100x100 gives 100x50.
    if (size.isValid()) pm = pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture->setPixmap(pm);
    return true;
}

void setColours(QWidget* w, QColor text, QColor background) {
    QPalette p = w->palette();
    if (text.isValid()) {
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Text, text);
    }
    if (background.isValid()) {
        p.setColor(QPalette::Window, background);
        // Without this a child widget would not paint its own Window colour.
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

void closeOnKeys(Window& w, QAbstractButton* closeButton) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    keys.append(QKeySequence(Qt::Key_Escape));
    for (const QKeySequence& k : keys) {
        auto* s = new QShortcut(k, &w);
        s->setContext(Qt::WindowShortcut);
        Window* target = &w;
        QPointer<QAbstractButton> button(closeButton);
        // Remembers that a button was given, because the guarded pointer turns null once the
        // button is destroyed. The keys then do nothing, instead of closing the window directly.
        const bool viaButton = closeButton != nullptr;
        QObject::connect(s, &QShortcut::activated, target, [target, button, viaButton] {
            if (!viaButton)
                target->close();
            else if (button && button->isEnabled())
                button->click();
        });
    }
}

namespace {
std::map<std::string, MenuBuilder>& menus() {
    static std::map<std::string, MenuBuilder> m;
    return m;
}
}  // namespace

void registerMenu(const std::string& name, MenuBuilder builder) { menus()[text::lower(name)] = std::move(builder); }

bool buildMenu(const std::string& name, QMenuBar* bar, Window& owner) {
    auto it = menus().find(text::lower(name));
    if (it == menus().end()) return false;
    it->second(bar, owner);
    return true;
}

QAction* menuItem(QWidget* window, const std::string& name) {
    return window ? window->findChild<QAction*>(QString::fromStdString(name)) : nullptr;
}

QVBoxLayout* menuColumn(Window& w, const std::string& menuName, QMenuBar*& bar, int sideMargin, int spacing) {
    auto* box = new QVBoxLayout(&w);
    box->setContentsMargins(sideMargin, 0, sideMargin, 0);
    box->setSpacing(spacing);
    bar = new QMenuBar(&w);
    bar->setNativeMenuBar(false);
    box->setMenuBar(bar);
    // The result is not checked: an unregistered name leaves an empty menu bar.
    buildMenu(menuName, bar, w);
    return box;
}

}  // namespace tavo::ui
