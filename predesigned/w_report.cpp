#include "predesigned/w_report.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "analytical/w_report_surface.h"
#include "platform/ui/controls.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/sheet.h"
#include "predesigned/catalogue.h"
#include "predesigned/launch.h"
#include "predesigned/w_popup.h"
#include "predesigned/w_report_opt_preview_karvo.h"

namespace tavo::predesigned {

class w_report::Host : public analytical::ControlHost<ViewerHost> {
public:
    explicit Host(w_report& w)
        : analytical::ControlHost<ViewerHost>(w, *w.dw_1, *w.status, [&w] { w.core_->runPosted(); }), r_(w) {}
    void disablePrintAll() override {
        ViewerHost::disablePrintAll();
        if (QAction* a = ui::menuItem(&r_, "m_printall")) a->setEnabled(false);
    }
    void openOptions() override {
        ViewerHost::openOptions();
        // A new options dialog as a sheet of the frame, listed under its third menu.
        ui::openSheet(r_.ctx(), "w_report_opt_preview_karvo", {}, 3);
    }
    void closeActiveSheet() override {
        ViewerHost::closeActiveSheet();
        if (ui::Frame* frame = ui::Frame::current())
            if (ui::Window* sheet = frame->activeSheet()) sheet->close();
    }

private:
    w_report& r_;
};

w_report::w_report(rt::Context& ctx) : ResultWindow(ctx, "w_report") {
    setWindowTitle(QStringLiteral("View reports"));
    auto* box = ui::menuColumn(*this, "m_result", menu, 4, 4);
    dw_1 = make<ui::ReportControl>("dw_1", ctx);
    box->addWidget(dw_1, 1);
    status = make<QStatusBar>("status");
    box->addWidget(status);
    surface_ = std::make_unique<analytical::ControlSurface>(*dw_1);
    host_ = std::make_unique<Host>(*this);
    core_ = std::make_unique<Viewer>(ctx, *surface_, *host_);
    resize(1000, 700);
}

w_report::~w_report() = default;

// Centred as the old window was, then given the screen: centring fits the window to its
// controls' least size, far too small to read a report page in. The analytical report window
// shows its reports maximised the same way.
void w_report::onOpen() {
    ui::f_center_screen(this);
    ui::showMaximized(this);
    core_->open(message().number);
}

void w_report::forward(const char* event) { (void)core_->trigger(event); }  // failures are reported

void w_report::ue_showsql() { forward("ue_showsql"); }
void w_report::ue_save2xl() { forward("ue_save2xl"); }

ui::Window* openReport(rt::Context& ctx, std::optional<double> code) {
    return analytical::reopenReportWindow(ctx, "w_report", code);
}

// The screenshot of the viewer shows the report of the code at the widest level its mask offers,
// for the newest year, with every option "All", as the options dialog chooses it by default.
static void screenshotSelection(rt::Context& ctx, const ui::Message& m) {
    std::optional<std::string> year;
    if (ctx.tran_orcl.selectInto("SELECT MAX(Ac_Year) FROM KARVO_KeyVar", {}, {&year}) != 0 || !year)
        throw rt::RuntimeFailure("the database holds no census year to show a report of");
    DialogChoices c;
    c.code = m.number.value_or(1);
    c.level = chosenLevel(c.code, std::nullopt);
    c.year = *year;
    if (const std::string problem = launchSelection(ctx, c); !problem.empty()) throw rt::RuntimeFailure(problem);
}

void registerWindows(ui::WindowRegistry& windows) {
    windows.add("w_report", [](rt::Context& c) { return new w_report(c); });
    ui::registerScreenshotSetup("w_report", screenshotSelection);
    registerOptionsWindow(windows);
    registerPopupWindow(windows);
}

}  // namespace tavo::predesigned
