#pragma once
// Small helpers the windows share: centring, pictures, named menus, fixed looks.
#include <QColor>
#include <QLabel>
#include <functional>
#include <string>

namespace tavo::ui {

class Frame;

// Centres a window on the screen (the host's f_center_screen); the result is never read.
int f_center_screen(QWidget* w);

// Shows the picture of an old design path from the picture folder; a missing file leaves the
// picture empty. Returns whether a picture was loaded.
bool setPicture(QLabel* picture, const std::string& designPath, QSize size = {});

// Sets the text and background colour of a widget.
void setColours(QWidget* w, QColor text, QColor background = QColor());

// The frame menus by name: the host registers a builder, a frame asks for its menu by name.
using MenuBuilder = std::function<void(Frame&)>;
void registerMenu(const std::string& name, MenuBuilder builder);
// Builds the named menu into the frame's menu bar; false when no builder is registered.
bool buildMenu(const std::string& name, Frame& frame);

}  // namespace tavo::ui
