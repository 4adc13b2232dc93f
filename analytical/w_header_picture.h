#pragma once
// The "Insert Picture" button of the report option windows: asks for a picture file ("Select
// File"), shows it in the window's picture control p_1 and stores it as the preview picture
// (analytical/header_picture.h).
#include <QLabel>
#include <functional>
#include <string>

#include "platform/ui/window.h"

namespace tavo::analytical {

// The cb_1 clicked handler. Returns 1 when the picture was shown and stored, 0 when no file was
// chosen, -1 when it was refused (the box said why).
int insertHeaderPicture(ui::Window& w, QLabel* p_1);

// How the file-open dialog runs (tests answer it): the chosen path, "" for cancel.
void setPictureFileDialog(std::function<std::string()> ask);

}  // namespace tavo::analytical
