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

class QComboBox;
class QLabel;
class QPushButton;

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

    // The sheet functions of the window as a frame: a new report chosen by code, and the active
    // sheet of the frame closed.
    Q_INVOKABLE void wf_newsheet();
    Q_INVOKABLE void wf_closesheet();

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

// "Older Reports", the menu's road to w_popup: the year, district and block of the selection and
// a code of the view table; Show sets the selection and opens w_popup with the code. It reopens
// on the code shown last.
class w_popup_choose : public ui::Window {
    Q_OBJECT
public:
    explicit w_popup_choose(rt::Context& ctx);
    QComboBox* ddlb_year = nullptr;
    QComboBox* ddlb_dist = nullptr;
    QComboBox* ddlb_blk = nullptr;
    QComboBox* ddlb_code = nullptr;
    QPushButton* cb_show = nullptr;
    QPushButton* cb_close = nullptr;
    void cb_show_clicked();

protected:
    void onOpen() override;

private:
    void fillBlocks();
    static std::optional<double> lastCode_;
};
void registerPopupWindow(ui::WindowRegistry& windows);

}  // namespace tavo::predesigned
