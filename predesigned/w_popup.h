#pragma once
// The legacy report window "T A V O 2 0 0 1 - R e p o r t s": a view on its core (popup.h). A
// frame of its own under the result menu m_result, which sends the output events by name, with the
// static text st_list ("Double click on the report to see the list.", hidden once a report with
// rows is shown), the report control dw_1 and the status line of the micro-help. Opened with the
// report code as its numeric parameter; on every resize dw_1 takes the window's width less 75 and
// its height less 200 window units.
#include <memory>
#include <optional>

#include "predesigned/popup.h"
#include "predesigned/w_result_window.h"

class QLabel;

namespace tavo::analytical {
class ControlSurface;
}

namespace tavo::predesigned {

class w_popup : public ResultWindow {
    Q_OBJECT
public:
    explicit w_popup(rt::Context& ctx);
    ~w_popup() override;

    legacy::Popup& core() { return *core_; }
    QWidget* mdi_1 = nullptr;
    QLabel* st_list = nullptr;

    // The size dw_1 takes in a window of the size given, in pixels.
    static QSize reportSize(const QSize& window);

protected:
    void onOpen() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class Host;
    void forward(const char* event) override;
    std::unique_ptr<analytical::ControlSurface> surface_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<legacy::Popup> core_;
};

void registerPopupWindow(ui::WindowRegistry& windows);

}  // namespace tavo::predesigned
