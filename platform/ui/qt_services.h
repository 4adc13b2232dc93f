#pragma once
// The Qt implementation of the user-interface services: message boxes, the pointer, the frame's
// status line and title, and pumping events during long work on the one thread.
#include <QMessageBox>
#include <memory>

#include "platform/runtime/services.h"

namespace tavo::ui {

// A CR, LF or CR LF in a text is a line break.
QString boxText(const std::string& text);
// Builds the box (not shown): title, text, icon, buttons and the default button (1 = first).
std::unique_ptr<QMessageBox> makeMessageBox(const std::string& title, const std::string& text, rt::Icon icon,
                                            rt::Buttons buttons, int defaultButton, QWidget* parent = nullptr);
// The answer number (1, 2, 3) of the button pressed; 0 when the box was closed otherwise.
int boxAnswer(rt::Buttons buttons, QMessageBox::StandardButton pressed);

class QtServices : public rt::UiServices {
public:
    int messageBox(const std::string& title, const std::string& text, rt::Icon icon = rt::Icon::Information,
                   rt::Buttons buttons = rt::Buttons::OK, int defaultButton = 1) override;
    void setPointer(rt::Pointer p) override;
    void setMicroHelp(const std::string& t) override;
    void pumpEvents() override;
    void setFrameTitle(const std::string& t) override;

private:
    bool hourglass_ = false;
};

}  // namespace tavo::ui
