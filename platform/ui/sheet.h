#pragma once
// Sheets of the main frame opened by name (the frame's OpenSheet): a new instance of a window in
// the frame's client area, listed under one of the frame's menus. Defined beside openWindow
// (window.cpp), whose list of open windows it shares.
#include <string>

#include "platform/ui/window.h"

namespace tavo::ui {

// Opens a new instance of the window by name as a sheet of the open frame, whatever kind it was
// made as (another of that name may be open): it goes into the frame's client area, without
// window flags or modality of its own, and its title is listed under the frame's menu bar item
// `windowMenu` (counted from 1), where choosing it activates the sheet; the entry goes with the
// sheet. Without an open frame the window opens as openWindow opens it. nullptr when its open
// event closed it.
Window* openSheet(rt::Context& ctx, const std::string& name, const Message& message, int windowMenu);

}  // namespace tavo::ui
