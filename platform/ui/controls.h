#pragma once
// Small helpers the windows share: centring, pictures, named menus, fixed looks.
#include <QColor>
#include <QLabel>
#include <functional>
#include <string>

class QAbstractButton;
class QAction;
class QMenuBar;
class QVBoxLayout;

namespace tavo::ui {

class Window;

// Centres a window on the screen (the host's f_center_screen); the result is never read.
int f_center_screen(QWidget* w);

// Shows the picture of an old design path from the picture folder; a missing file leaves the
// picture empty. Returns whether a picture was loaded.
bool setPicture(QLabel* picture, const std::string& designPath, QSize size = {});

// Sets the text and background colour of a widget.
void setColours(QWidget* w, QColor text, QColor background = QColor());

// The host's menus by name (m_stdist, m_result, m_sql): the host registers a builder, a window asks
// for its menu by name. `owner` is the window whose menu bar it is.
using MenuBuilder = std::function<void(QMenuBar*, Window& owner)>;
void registerMenu(const std::string& name, MenuBuilder builder);
// Builds the named menu into the menu bar; false when no builder is registered.
bool buildMenu(const std::string& name, QMenuBar* bar, Window& owner);
// A menu item of a window's menu by its name (nullptr when there is none).
QAction* menuItem(QWidget* window, const std::string& name);

// The column a main window lays its controls out in under its menu bar: a vertical layout on the
// window with the side margins and the spacing given, and a menu bar of the window's own (not the
// desktop's) at its top holding the named menu, which `bar` receives.
QVBoxLayout* menuColumn(Window& w, const std::string& menuName, QMenuBar*& bar, int sideMargin = 0, int spacing = 0);

// Escape and the desktop's Close key (Ctrl+W) close the window (the report windows have them on
// File > Close). With its Close or Exit button given, the keys press it, and do nothing while it is
// disabled (a compilation running).
void closeOnKeys(Window& w, QAbstractButton* closeButton = nullptr);

}  // namespace tavo::ui
