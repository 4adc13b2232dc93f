#pragma once
// The host's menus: the frame menu m_stdist.
#include <QAction>
#include <QMenu>
#include <string>

#include "platform/ui/window.h"

namespace tavo::host {

// Builds m_stdist into the frame's menu bar. Items open their windows by name; an item whose
// window is not registered is disabled (shown, so the user sees what the program holds).
void buildStdistMenu(ui::Frame& frame);

// The windows the frame menu opens: item object name, caption, window, parameter.
struct MenuItem {
    const char* menu;     // object name of the drop-down
    const char* item;     // object name of the item
    const char* caption;
    const char* window;   // "" for items that open nothing (the help index)
    ui::Message param;
};
const std::vector<MenuItem>& stdistItems();

void registerMenus();

}  // namespace tavo::host
