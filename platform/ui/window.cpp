/*
 * Runs the life of the program's windows: a factory found by name makes one, its open event runs,
 * it is placed and shown, and closing it asks, saves its geometry, runs the close event and takes
 * it off the list of open windows. That list, the current frame, the last return message and the
 * event depth are shared by all windows here. Events go through runHandler, which hands only the
 * outermost one to rt::runEvent. Because an open event may close its own window, the opening
 * functions check for that before they show it.
 */
#include "platform/ui/window.h"

#include "platform/db/text.h"
#include "platform/ui/sheet.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#if defined(TAVO_HAVE_XCB) && QT_CONFIG(xcb)
// Set only when the build has xcb and Qt was built with it; otherwise windowManagerRunning has
// nobody to ask and answers true.
#define TAVO_ASK_X11 1
#include <xcb/xcb.h>

#include <cstdlib>
#endif
#include <algorithm>
#include <map>

#include "platform/ui/settings.h"

namespace tavo::ui {

namespace {

// Where and how large a window was when it last closed: the settings' "Geometry/<name>", Qt's
// saved geometry of a top-level window, or "x,y,width,height" of a sheet in the frame's client
// area. Only windows with a title bar are remembered (the user can move them); the splash is not.
bool remembered(const Window& w) {
    const Qt::WindowFlags f = w.windowFlags();
    return !f.testFlag(Qt::FramelessWindowHint) && !f.testFlag(Qt::SplashScreen);
}

// Lower case, so that the spelling used to open a window does not matter. Instances with the same
// name share one entry, and the last one closed decides it.
std::string geometryKey(const Window& w) { return "Geometry/" + text::lower(w.name()); }

void saveGeometryOf(const Window& w) {
    if (!remembered(w)) return;
    // A sheet's place is that of the subwindow around it, not its own, which is relative to that
    // subwindow.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w.parentWidget())) {
        const QRect r = sub->geometry();
        writeSetting(geometryKey(w), std::to_string(r.x()) + "," + std::to_string(r.y()) + "," +
                                         std::to_string(r.width()) + "," + std::to_string(r.height()));
    } else if (w.isWindow()) {
        writeSetting(geometryKey(w), w.saveGeometry().toBase64().toStdString());
    }
}

// Puts the window where it last was; false when nothing is remembered of it.
bool restoreGeometryOf(Window& w, QMdiSubWindow* sub) {
    if (!remembered(w)) return false;
    const std::string saved = readSetting(geometryKey(w));
    if (saved.empty()) return false;
    if (sub) {
        const QStringList p = QString::fromStdString(saved).split(QLatin1Char(','));
        // Base64 has no commas, so a value saved while the window was top-level fails here and is
        // ignored.
        if (p.size() != 4) return false;
        bool ok = true;
        int v[4];
        // Stops at the first part that is no number. The later elements of v are then unset, so ok
        // must be tested before them.
        for (int k = 0; k < 4 && ok; ++k) v[k] = p[k].toInt(&ok);
        if (!ok || v[2] <= 0 || v[3] <= 0) return false;
        sub->setGeometry(v[0], v[1], v[2], v[3]);
        return true;
    }
    return w.restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(saved)));
}

// Enter or Return that no control of the window took presses its enabled default button, as in a
// dialog (a window here is a widget, which Qt gives no default button).
class DefaultButtonOnEnter : public QObject {
public:
    using QObject::QObject;
    // Installed on the window itself, so it sees a key only when the window has the focus or a
    // control passed the key up.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        // The Enter key of the number pad carries KeypadModifier, so that one is let through; with
        // Shift, Ctrl or Alt the key is left alone.
        if (k->modifiers() != Qt::NoModifier && k->modifiers() != Qt::KeypadModifier) return false;
        auto* w = static_cast<QWidget*>(o);
        // findChildren goes down through all levels and also finds buttons of windows parented to
        // this one; the test of window() leaves those out.
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isDefault() && b->isVisible() && b->isEnabled() && b->window() == w) {
                // Returns right after the click, whose handler may close the window; the list of
                // buttons is not looked at again.
                b->click();
                return true;
            }
        return false;
    }
};

}  // namespace

namespace {

// In order of opening. The pointers do not own their windows, so each window must be taken out by
// forget before it is gone.
std::vector<Window*>& openList() {
    static std::vector<Window*> v;
    return v;
}

// Number of event bodies now on the call stack; 0 means that the next one is the outermost.
int& runningDepth() {
    static int d = 0;
    return d;
}

// Set only by closeWithReturn. A window closed in another way leaves the earlier message in place.
Message& returned() {
    static Message m;
    return m;
}

Frame*& currentFrame() {
    static Frame* f = nullptr;
    return f;
}

// Does nothing for a window no longer listed, so both the close event and the destructor may call
// it.
void forget(Window* w) {
    auto& v = openList();
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// The event methods of a window: those its own classes declare (not QWidget's).
int findEventMethod(const QObject* obj, const std::string& event, size_t nargs) {
    const QMetaObject* mo = obj->metaObject();
    const std::string wanted = text::lower(event);
    // Method indexes run from the base class down, so starting at Window's own count skips what
    // Window and its bases declare.
    for (int i = Window::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot) continue;
        if (text::lower(m.name().toStdString()) != wanted) continue;
        // A method without parameters matches only a call without arguments, while one taking a
        // QVariantList matches any number. Other signatures are passed over, and the first match
        // wins.
        if (m.parameterCount() == 0 && nargs == 0) return i;
        if (m.parameterCount() == 1 && m.parameterType(0) == QMetaType::QVariantList) return i;
    }
    return -1;
}

QVariantList toVariants(const rt::Args& args) {
    QVariantList out;
    for (const auto& a : args) {
        // A null becomes an invalid QVariant, so a handler can tell it from an empty string.
        // Whatever is neither null, integer nor double travels as text.
        if (a.isNull()) out << QVariant();
        else if (a.isInt()) out << QVariant::fromValue<qlonglong>(a.toInt());
        else if (a.isDouble()) out << a.toDouble();
        else out << QString::fromStdString(a.toString());
    }
    return out;
}

// Counts in the destructor too, so the depth is right again when a body is left by an exception.
struct DepthGuard {
    DepthGuard() { ++runningDepth(); }
    ~DepthGuard() { --runningDepth(); }
};

}  // namespace

int eventDepth() { return runningDepth(); }

Window::Window(rt::Context& ctx, const std::string& name, Kind kind) : ctx_(ctx), name_(name), kind_(kind) {
    setObjectName(QString::fromStdString(name));
    if (kind == Kind::Main || kind == Kind::Popup) setWindowFlag(Qt::Window);
    if (kind == Kind::Response) {
        // Replaces the whole set of flags, which leaves a dialog with a title and a close button
        // but no minimise or maximise buttons.
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setWindowModality(Qt::ApplicationModal);
    }
    // The window is the filter's parent and deletes it.
    installEventFilter(new DefaultButtonOnEnter(this));
}

// Covers a window destroyed without a close event; its pointer would otherwise stay in the list.
Window::~Window() { forget(this); }

// Asked with no arguments, both accepted signatures match, so a handler that takes a list counts
// as well.
bool Window::hasEvent(const std::string& event) const { return findEventMethod(this, event, 0) >= 0; }

bool Window::runHandler(const std::string& event, const std::function<void()>& body) {
    // A nested body runs directly, so its exception passes through the outer bodies to the
    // outermost event. A nested call therefore returns true or does not return.
    if (runningDepth() > 0) {
        DepthGuard g;
        body();
        return true;
    }
    DepthGuard g;
    return rt::runEvent(ctx_, name_ + "::" + event, body);
}

// Answers -1 when no method fits the name and arguments, 1 when the event ran, and 0 when runEvent
// reported that it did not succeed.
int Window::trigger(const std::string& event, const rt::Args& args) {
    const int idx = findEventMethod(this, event, args.size());
    if (idx < 0) return -1;
    // Called through the window's own meta-call so that a runtime failure unwinds through our
    // frames only, up to the event that catches it.
    QVariantList list = toVariants(args);
    // The first slot is for a return value, which is not wanted; the second points to the argument
    // list, which a method without parameters does not read.
    void* argv[] = {nullptr, &list};
    const bool ok = runHandler(event, [&] { qt_metacall(QMetaObject::InvokeMetaMethod, idx, argv); });
    return ok ? 1 : 0;
}

void Window::post(const std::string& event, const rt::Args& args) {
    // Runs from the event loop, after the current code has returned. The event and arguments are
    // captured by copy, and Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, event, args] {
            if (!closed_) trigger(event, args);  // a window closed meanwhile runs no more events
        },
        Qt::QueuedConnection);
}

void Window::onClicked(QAbstractButton* b, std::function<void()> body) {
    // The name is taken when the handler is connected, so renaming the button later does not
    // change the event's name.
    const std::string ev = b->objectName().toStdString() + "::clicked";
    connect(b, &QAbstractButton::clicked, this, [this, ev, body = std::move(body)] { runHandler(ev, body); });
}

void Window::closeWithReturn(const Message& m) {
    // Stored before close(), because the close event and those waiting for closed() may already
    // read it.
    returned() = m;
    close();
}

void Window::openWith(const Message& m) {
    // Set before the event runs, so that onOpen can read it.
    message_ = m;
    runHandler("open", [this] { onOpen(); });
}

void Window::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        // Stays true if the query ends without an answer, so the window can still be closed.
        bool go = true;
        runHandler("closequery", [&] { go = onCloseQuery(); });
        if (!go) {
            e->ignore();
            return;
        }
        // Set before onClose, so that another close event is simply accepted and events still
        // queued by post are dropped.
        closed_ = true;
        saveGeometryOf(*this);
        runHandler("close", [this] { onClose(); });
        // Off the list before closed() is emitted, so those who react to the signal no longer find
        // the window open.
        forget(this);
        if (currentFrame() == this) currentFrame() = nullptr;  // a closed frame holds no more windows
        emit closed();
    }
    e->accept();
}

// ---- frame ----

Frame::Frame(rt::Context& ctx, const std::string& name) : Window(ctx, name, Kind::Main) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    // Keeps the menu bar inside the frame on platforms that would move it to a system-wide bar.
    menuBar_->setNativeMenuBar(false);
    lay->setMenuBar(menuBar_);
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("mdi_1");
    lay->addWidget(mdi_, 1);
    status_ = new QStatusBar(this);
    lay->addWidget(status_);
    // The newest frame becomes the current one.
    currentFrame() = this;
}

Frame::~Frame() {
    // Compared first, so that an old frame going away does not clear a newer one.
    if (currentFrame() == this) currentFrame() = nullptr;
}

Frame* Frame::current() { return currentFrame(); }

Window* Frame::activeSheet() const {
    QMdiSubWindow* sub = mdi_->activeSubWindow();
    // Qt may report no active subwindow, for instance while another window has the focus. The end
    // of the activation history is then the sheet used last.
    if (!sub) {
        const auto list = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
        if (list.isEmpty()) return nullptr;
        sub = list.last();
    }
    return qobject_cast<Window*>(sub->widget());
}

// ---- registry of windows ----

void WindowRegistry::add(const std::string& name, WindowFactory factory) {
    // The key is in lower case and the record keeps the spelling for names(). Adding the same name
    // again, in any case, replaces the earlier factory.
    factories_[text::lower(name)] = {name, std::move(factory)};
}

bool WindowRegistry::has(const std::string& name) const { return factories_.count(text::lower(name)) > 0; }

// The pointer leads into the registry, so a caller that runs the factory copies it first, as
// openWindow does.
const WindowFactory* WindowRegistry::find(const std::string& name) const {
    const auto it = factories_.find(text::lower(name));
    return it == factories_.end() ? nullptr : &it->second.factory;
}

std::vector<std::string> WindowRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [k, r] : factories_) out.push_back(r.name);
    return out;
}

bool isRegistered(const rt::Context& ctx, const std::string& name) { return ctx.windows && ctx.windows->has(name); }

const Message& lastReturn() { return returned(); }

Window* findWindow(const std::string& name) {
    const std::string key = text::lower(name);
    // With several sheets of one name this gives the one opened first.
    for (Window* w : openList())
        if (text::lower(w->name()) == key) return w;
    return nullptr;
}

bool isOpen(const std::string& name) { return findWindow(name) != nullptr; }

// A copy, so windows may open and close while a caller walks it; a pointer in it can still outlive
// its window.
std::vector<Window*> openWindows() { return openList(); }

Window* openWindow(rt::Context& ctx, const std::string& name, const Message& message, QWidget* parent) {
    // A window already open is only brought to the front: its open event does not run again and
    // the new message is not passed on.
    if (Window* w = findWindow(name)) {
        w->raise();
        w->activateWindow();
        return w;
    }
    const WindowFactory* factory = ctx.windows ? ctx.windows->find(name) : nullptr;
    if (!factory) throw rt::RuntimeFailure("Window '" + name + "' is not known to the program");
    const WindowFactory make = *factory;  // a window that registers windows while it is made
    Window* w = make(ctx);
    if (!w) throw rt::RuntimeFailure("Window '" + name + "' could not be created");
    if (w->kind() != Kind::Main && w->kind() != Kind::Sheet) {
        QWidget* over = parent ? parent : Frame::current();
        if (over) {
            // setParent resets the window flags and would turn the window into a plain child, so
            // they are kept and set again.
            const Qt::WindowFlags f = w->windowFlags();
            w->setParent(over->window());
            w->setWindowFlags(f);
        }
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Listed before the open event, so code run by that event finds the window by name instead of
    // making a second one.
    openList().push_back(w);
    QPointer<Window> guard(w);
    w->openWith(message);
    // Closing deletes the window later, from the event loop, so it may still exist though closed;
    // both conditions are tested.
    if (!guard || w->closed_) return nullptr;  // the open event closed it

    if (w->kind() == Kind::Sheet && Frame::current() && Frame::current() != w) {
        QMdiSubWindow* sub = Frame::current()->mdi()->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Without this an empty subwindow would remain when the window inside it is destroyed.
        QObject::connect(w, &QObject::destroyed, sub, &QObject::deleteLater);
        sub->show();
        // Applied after show(), so that the remembered place is the last one set.
        restoreGeometryOf(*w, sub);
    } else {
        // Where the user last left it, else where its open event put it.
        restoreGeometryOf(*w, nullptr);
        w->show();
    }
    if (w->kind() == Kind::Response) {
        if (ctx.windows && ctx.windows->modalDriver()) {
            // A copy: the driver may install another one while it runs.
            const ModalDriver driver = ctx.windows->modalDriver();
            driver(*w);
        } else {
            QEventLoop loop;
            QObject::connect(w, &Window::closed, &loop, &QEventLoop::quit);
            // Ends the loop also for a window that is destroyed without being closed, which would
            // otherwise wait forever.
            QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::DialogExec);
        }
        // Null when the window has been deleted by now, so the caller does not get a dangling
        // pointer.
        return guard.data();
    }
    return w;
}

Window* openSheet(rt::Context& ctx, const std::string& name, const Message& message, int windowMenu) {
    Frame* frame = Frame::current();
    // Without a frame there is no menu to list the window in, and windowMenu is not used.
    if (!frame) return openWindow(ctx, name, message);
    const WindowFactory* factory = ctx.windows ? ctx.windows->find(name) : nullptr;
    if (!factory) throw rt::RuntimeFailure("Window '" + name + "' is not known to the program");
    const WindowFactory make = *factory;
    Window* w = make(ctx);
    if (!w) throw rt::RuntimeFailure("Window '" + name + "' could not be created");
    // A sheet is a child of the client area: no modality of its own (the client area's
    // subwindow takes the flags).
    w->setWindowModality(Qt::NonModal);
    w->setAttribute(Qt::WA_DeleteOnClose);
    openList().push_back(w);
    QPointer<Window> guard(w);
    bool closedAtOpen = false;
    // Writes to a local variable, so the connection must be cut before this function goes on to
    // return the open window.
    const QMetaObject::Connection watch = QObject::connect(w, &Window::closed, [&closedAtOpen] { closedAtOpen = true; });
    w->openWith(message);
    if (!guard || closedAtOpen) return nullptr;
    QObject::disconnect(watch);
    QMdiSubWindow* sub = frame->mdi()->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(w, &QObject::destroyed, sub, &QObject::deleteLater);
    const QList<QAction*> items = frame->menuBar()->actions();
    // Counted from 1: windowMenu 1 is items[0]. With a number out of range or an item without a
    // menu the sheet opens unlisted.
    if (windowMenu >= 1 && windowMenu <= items.size())
        if (QMenu* menu = items[windowMenu - 1]->menu()) {
            QAction* entry = menu->addAction(w->windowTitle());
            QMdiArea* mdi = frame->mdi();
            QObject::connect(entry, &QAction::triggered, sub, [mdi, sub] { mdi->setActiveSubWindow(sub); });
            QObject::connect(w, &QWidget::windowTitleChanged, entry, &QAction::setText);
            // The entry is the receiver, so if the menu deletes it first the connection goes with
            // it and it is not deleted twice.
            QObject::connect(w, &QObject::destroyed, entry, [entry] { delete entry; });
        }
    sub->show();
    frame->mdi()->setActiveSubWindow(sub);
    return w;
}

bool windowManagerRunning() {
#ifdef TAVO_ASK_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Not running on X11, so the question does not arise and the usual behaviour is assumed.
    if (!x11 || !x11->connection()) return true;
    // A window manager that follows the desktop conventions names its check window on the root
    // window (_NET_SUPPORTING_WM_CHECK); without one the atom is unknown or the property unset.
    xcb_connection_t* c = x11->connection();
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 asks only for an existing atom instead of creating one; the length leaves out the
    // terminating zero.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    const xcb_atom_t check = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(atom);
    if (check == XCB_ATOM_NONE) return false;
    bool running = false;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem && !running; xcb_screen_next(&it)) {
        xcb_get_property_reply_t* p =
            xcb_get_property_reply(c, xcb_get_property(c, 0, it.data->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        // The length is in bytes and one window id takes 4. A failed request gives a null reply,
        // which counts as not set.
        running = p && xcb_get_property_value_length(p) >= 4;
        std::free(p);
    }
    return running;
#else
    return true;
#endif
}

void showMaximized(QWidget* w) {
    if (!w) return;
    // Maximizing a top-level window is a request to the window manager. With none running nobody
    // would resize it, so it is given the screen's free area here and the state is set by hand.
    if (w->isWindow() && !windowManagerRunning()) {
        QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            w->setGeometry(screen->availableGeometry());
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
            w->show();
            return;
        }
    }
    w->showMaximized();
}

}  // namespace tavo::ui
