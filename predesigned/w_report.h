#pragma once
// The pre-designed report viewer "View reports": a view on its core (Viewer). Its report control
// dw_1 fills the window under the result menu m_result, which sends the output events by name;
// the status line shows the micro-help. Opened with the report code as its numeric parameter.
#include <memory>
#include <optional>

#include "platform/ui/report_control.h"
#include "platform/ui/window.h"
#include "predesigned/viewer.h"

class QMenuBar;
class QStatusBar;

namespace tavo::analytical {
class ControlSurface;
}

namespace tavo::predesigned {

class w_report : public ui::Window {
    Q_OBJECT
public:
    explicit w_report(rt::Context& ctx);
    ~w_report() override;

    Viewer& core() { return *core_; }
    QMenuBar* menu = nullptr;
    ui::ReportControl* dw_1 = nullptr;
    QStatusBar* status = nullptr;

    Q_INVOKABLE void ue_view_report();
    Q_INVOKABLE void ue_show_report();
    Q_INVOKABLE void ue_postopen();
    Q_INVOKABLE void ue_sort();
    Q_INVOKABLE void ue_filter();
    Q_INVOKABLE void ue_saveas();
    Q_INVOKABLE void ue_print();
    Q_INVOKABLE void ue_preview();
    Q_INVOKABLE void ue_savereport();
    Q_INVOKABLE void ue_printall();
    Q_INVOKABLE void ue_showsql();
    Q_INVOKABLE void ue_save2xl();

protected:
    void onOpen() override;

private:
    class Host;
    void forward(const char* event);
    std::unique_ptr<analytical::ControlSurface> surface_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<Viewer> core_;
};

// Opens the viewer for a report code, as Show does: a viewer that is open closes first, so the
// viewer always shows the report just chosen.
ui::Window* openReport(rt::Context& ctx, std::optional<double> code);

void registerWindows();

}  // namespace tavo::predesigned
