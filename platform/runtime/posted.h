#pragma once
// The events a headless window posts: kept in order, and run once the event that posted them has
// ended.
#include <deque>
#include <functional>
#include <string>

#include "platform/runtime/context.h"

namespace tavo::rt {

// Runs the posted events first to last, each through `trigger` (1 it ran, 0 it failed, -1 the
// window has no such event), while `closed` answers false; what is left when the window closes is
// dropped. An event the window does not have is a "Runtime Error" box naming `window`, unless
// `window` is empty (a window that passes over such names). True when every event ran.
bool runPostedEvents(Context& ctx, std::deque<std::string>& queue, const std::function<int(const std::string&)>& trigger,
                     const std::function<bool()>& closed, const std::string& window);

}  // namespace tavo::rt
