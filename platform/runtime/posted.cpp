#include "platform/runtime/posted.h"

namespace tavo::rt {

bool runPostedEvents(Context& ctx, std::deque<std::string>& queue, const std::function<int(const std::string&)>& trigger,
                     const std::function<bool()>& closed, const std::string& window) {
    bool ok = true;
    while (!queue.empty() && !closed()) {
        const std::string name = queue.front();
        queue.pop_front();
        const int rc = trigger(name);
        if (rc == -1 && !window.empty()) {
            // A posted name that the window does not declare cannot be resolved.
            ctx.ui.setPointer(Pointer::Arrow);
            ctx.ui.messageBox("Runtime Error", "The window " + window + " has no event " + name, Icon::StopSign);
        }
        ok = ok && rc == 1;
    }
    queue.clear();  // a closed window runs nothing more
    return ok;
}

}  // namespace tavo::rt
