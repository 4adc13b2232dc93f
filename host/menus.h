#pragma once
// The host's menus: the frame menu m_stdist, the result menu m_result of the report windows and the
// menu m_sql of the SQL viewer.
#include <QAction>
#include <QMenu>
#include <string>

#include "platform/ui/window.h"

namespace tavo::host {

// Builds m_stdist into the frame's menu bar. Items open their windows by name; an item whose
// window is not registered is disabled (shown, so the user sees what the program holds).
void buildStdistMenu(QMenuBar* bar, ui::Window& frame);

// m_result: its items send their events by name to the report window they serve: the window that
// owns the menu, or, for the frame's menu, the active sheet. m_printpreview (in the group
// m_output) is checkable: the item toggles its mark, then sends ue_preview, which reads it.
// m_printall and m_savedata are enabled by the report window (ui::menuItem(window, name)).
void buildResultMenu(QMenuBar* bar, ui::Window& owner);
// m_sql: "ue_print", "ue_preview" (after toggling m_printpreview of m_output) and "ue_save".
void buildSqlMenu(QMenuBar* bar, ui::Window& owner);

// The window an item of `owner`'s menu sends its event to.
ui::Window* menuTarget(ui::Window& owner);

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
