#pragma once
// The pre-designed report viewer "View reports": a view on its core (Viewer). Its report control
// dw_1 fills the window under the result menu m_result, which sends the output events by name;
// the status line shows the micro-help. Opened with the report code as its numeric parameter.
#include <memory>
#include <optional>

#include "predesigned/viewer.h"
#include "predesigned/w_result_window.h"

namespace tavo::analytical {
class ControlSurface;
}

namespace tavo::predesigned {

class w_report : public ResultWindow {
    Q_OBJECT
public:
    explicit w_report(rt::Context& ctx);
    ~w_report() override;

    Viewer& core() { return *core_; }

    Q_INVOKABLE void ue_showsql();
    Q_INVOKABLE void ue_save2xl();

protected:
    void onOpen() override;

private:
    class Host;
    void forward(const char* event) override;
    std::unique_ptr<analytical::ControlSurface> surface_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<Viewer> core_;
};

// Opens the viewer for a report code, as Show does: a viewer that is open closes first, so the
// viewer always shows the report just chosen.
ui::Window* openReport(rt::Context& ctx, std::optional<double> code);

void registerWindows(ui::WindowRegistry& windows);

}  // namespace tavo::predesigned
