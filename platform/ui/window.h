#pragma once
// The window base of the desktop program.
//
// A window is a Qt widget named after its class name ("w_compile"). Its controls are child widgets
// whose object names are the control names ("cb_proceed"); its user events are Q_INVOKABLE methods
// whose names are the event names ("ue_postopen"), found by name without regard to case. An event
// method takes no argument, or one QVariantList that receives the arguments of the call.
//
//  - trigger(name) runs the event at once; post(name) queues it to run after the current event.
//  - An event started by the user (a click, a menu item, a posted event) runs inside rt::runEvent:
//    a RuntimeFailure ends it and its callers up to that event, and is reported. Nested triggers
//    pass the failure on to the outermost event.
//  - openWindow(ctx, name, message) creates the window by its registered name, hands it the
//    message object (an optional number or string), runs its open event and shows it. While it
//    is open it is reachable by name (findWindow, isOpen), the global window reference.
//  - Kinds: Main (a top-level window), Response (a modal dialog: openWindow returns when it is
//    closed), Popup (a top-level window over its parent) and Sheet (an MDI sheet in the frame).
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/context.h"
#include "platform/ui/window_registry.h"

class QAbstractButton;
class QMdiArea;
class QMenuBar;
class QStatusBar;
class QVBoxLayout;

namespace tavo::ui {

// The message object: what a window is opened with and what a response window returns.
struct Message {
    std::optional<double> number;       // the numeric parameter
    std::optional<std::string> text;    // the string parameter
    static Message ofNumber(double n) { return {n, std::nullopt}; }
    static Message ofText(std::string s) { return {std::nullopt, std::move(s)}; }
};

enum class Kind { Main, Response, Popup, Sheet };

class Window : public QWidget {
    Q_OBJECT
public:
    Window(rt::Context& ctx, const std::string& name, Kind kind = Kind::Main);
    ~Window() override;

    const std::string& name() const { return name_; }
    Kind kind() const { return kind_; }
    rt::Context& ctx() const { return ctx_; }
    // The parameter the window was opened with.
    const Message& message() const { return message_; }

    // Runs the user event now. Returns 1 when it ran, -1 when the window has no such event
    // (the caller decides whether that matters), 0 when a runtime failure ended it.
    int trigger(const std::string& event, const rt::Args& args = {});
    // Queues the user event to run once the current event has ended.
    void post(const std::string& event, const rt::Args& args = {});
    bool hasEvent(const std::string& event) const;

    // Runs `body` as the event `event` (a control's handler): at the outermost level a runtime
    // failure ends it and is reported; nested it passes on to the outer event.
    bool runHandler(const std::string& event, const std::function<void()>& body);
    // Connects a button's click to a handler run as the event "<button>::clicked".
    void onClicked(QAbstractButton* b, std::function<void()> body);

    // A response window ends with a value for its opener (see lastReturn()).
    void closeWithReturn(const Message& m);

    // A child control by its object name (nullptr when there is none).
    template <typename T = QWidget>
    T* control(const QString& name) const {
        return findChild<T*>(name);
    }

    // Creates a child control with the given object name.
    template <typename T, typename... A>
    T* make(const char* objectName, A&&... a) {
        T* w = new T(std::forward<A>(a)..., this);
        w->setObjectName(QString::fromLatin1(objectName));
        return w;
    }

    // Called by openWindow; the window's open event.
    void openWith(const Message& m);

protected:
    // The open event: runs once the window is built, before it is shown.
    virtual void onOpen() {}
    // The closequery event: runs before the window closes; false keeps it open.
    virtual bool onCloseQuery() { return true; }
    // The close event: runs when the window closes.
    virtual void onClose() {}
    void closeEvent(QCloseEvent* e) override;

signals:
    // Emitted once when the window has closed.
    void closed();

private:
    rt::Context& ctx_;
    std::string name_;
    Kind kind_;
    Message message_;
    bool closed_ = false;
    friend Window* openWindow(rt::Context&, const std::string&, const Message&, QWidget*);
};

// The main frame: an MDI client area, a menu bar and the status (micro-help) line. The services'
// setFrameTitle and setMicroHelp go to the frame that is open.
class Frame : public Window {
    Q_OBJECT
public:
    Frame(rt::Context& ctx, const std::string& name);
    ~Frame() override;
    QMdiArea* mdi() const { return mdi_; }
    QMenuBar* menuBar() const { return menuBar_; }
    QStatusBar* statusBar() const { return status_; }
    // The sheet that is active in the client area (nullptr when none).
    Window* activeSheet() const;
    // The frame that is open (nullptr when none).
    static Frame* current();

private:
    QMdiArea* mdi_;
    QMenuBar* menuBar_;
    QStatusBar* status_;
};

// ---- windows open by name (the context's WindowRegistry, window_registry.h) ----
// Whether the context's registry holds the window (false for a context without windows).
bool isRegistered(const rt::Context& ctx, const std::string& name);

// Opens the window by name: creates it, runs its open event and shows it. A window of that name
// already open is brought to the front and returned. A name that is not registered in the
// context's WindowRegistry (or a context without one) is a RuntimeFailure. A response window
// returns once it is closed (then the result may be closed already: use lastReturn()), or, when
// the registry has a modal driver, once the driver returns. `parent` is the window it opens over
// (none: the frame, if open).
Window* openWindow(rt::Context& ctx, const std::string& name, const Message& message = {},
                   QWidget* parent = nullptr);
// The value the last response window closed with.
const Message& lastReturn();

// Shows a window maximized. Maximizing is the window manager's work: on an X display without one
// (a bare X server) a top-level window would keep its own size, so there it takes the available
// geometry of its screen itself.
void showMaximized(QWidget* w);
// Whether a window manager runs on the display (always true off X11).
bool windowManagerRunning();

// The global window reference: the open window of that name (nullptr when it is not open).
Window* findWindow(const std::string& name);
template <typename T>
T* findWindow(const std::string& name) {
    return dynamic_cast<T*>(findWindow(name));
}
bool isOpen(const std::string& name);
// Every open window (in order of opening).
std::vector<Window*> openWindows();

// Depth of running events (0 when none runs); used to decide where a failure is reported.
int eventDepth();

}  // namespace tavo::ui
