#pragma once
// The windows a program can open by name and how its modal windows run: one object, owned by
// the host beside the runtime registry (host::Application, a test's fixture) and reached through
// the context every window gets (rt::Context::windows). A context without one (the command line,
// a headless test) opens no window: a name is then not known to the program.
//
//   ui::WindowRegistry windows;
//   rt::Context ctx{registry, g, tran_orcl, services, &windows};
//   windows.add("w_compile", [](rt::Context& c) { return new w_compile(c); });
//   ui::openWindow(ctx, "w_compile");
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavo::rt { struct Context; }

namespace tavo::ui {

class Window;

using WindowFactory = std::function<Window*(rt::Context&)>;
// How modal windows run. By default openWindow runs a local event loop until the window closes.
// Tests and screenshots install a driver instead: it is called with the window once it is shown
// and openWindow returns when the driver does (closing the window is up to the driver).
using ModalDriver = std::function<void(Window&)>;

class WindowRegistry {
public:
    // Registers a window under its name (case-insensitive); a later registration replaces it.
    void add(const std::string& name, WindowFactory factory);
    bool has(const std::string& name) const;
    // The factory of a window (case-insensitive), null when none is registered.
    const WindowFactory* find(const std::string& name) const;
    // The names as registered, in order of their lower-cased names.
    std::vector<std::string> names() const;

    // An empty driver gives the modal windows back to their own event loop.
    void setModalDriver(ModalDriver driver) { modalDriver_ = std::move(driver); }
    const ModalDriver& modalDriver() const { return modalDriver_; }

private:
    struct Registered {
        std::string name;
        WindowFactory factory;
    };
    std::map<std::string, Registered> factories_;  // key: lower-cased name
    ModalDriver modalDriver_;
};

}  // namespace tavo::ui
