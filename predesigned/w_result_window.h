#pragma once
// What the two pre-designed report windows share: the result menu m_result, which sends the output
// events by name, the report control dw_1 and the status line of the micro-help. Each event goes
// to the window's headless core by name; the core reports what fails.
#include <string>

#include "platform/ui/report_control.h"
#include "platform/ui/window.h"

class QMenuBar;
class QStatusBar;

namespace tavo::predesigned {

class ResultWindow : public ui::Window {
    Q_OBJECT
public:
    QMenuBar* menu = nullptr;
    ui::ReportControl* dw_1 = nullptr;
    QStatusBar* status = nullptr;

    Q_INVOKABLE void ue_postopen();
    Q_INVOKABLE void ue_view_report();
    Q_INVOKABLE void ue_show_report();
    Q_INVOKABLE void ue_sort();
    Q_INVOKABLE void ue_filter();
    Q_INVOKABLE void ue_saveas();
    Q_INVOKABLE void ue_print();
    Q_INVOKABLE void ue_preview();
    Q_INVOKABLE void ue_savereport();
    Q_INVOKABLE void ue_printall();

protected:
    ResultWindow(rt::Context& ctx, const std::string& name) : ui::Window(ctx, name, ui::Kind::Main) {}
    // Runs the event of that name on the window's core.
    virtual void forward(const char* event) = 0;
};

}  // namespace tavo::predesigned
