#pragma once
// The analytical report window: a view on its core (AnaReport), whose report control dw_1 is the
// window's report control. Opened with the report code as its numeric parameter; its post-open
// routine posts the dispatcher of the report's category and code.
#include <memory>

#include "analytical/anareport.h"
#include "platform/ui/report_control.h"
#include "platform/ui/window.h"

class QStatusBar;

namespace tavo::analytical {

class w_anareport : public ui::Window {
    Q_OBJECT
public:
    explicit w_anareport(rt::Context& ctx);
    ~w_anareport() override;

    AnaReport& core() { return *core_; }
    ui::ReportControl* dw_1 = nullptr;
    QStatusBar* status = nullptr;

    // The dispatcher events, by name.
    Q_INVOKABLE void ue_postopen();
    Q_INVOKABLE void ue_view_anarep_enr();

protected:
    void onOpen() override;

private:
    class ControlSurface;
    class Host;
    std::unique_ptr<ControlSurface> surface_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<AnaReport> core_;
};

void registerWindows();

}  // namespace tavo::analytical
