#include "predesigned/w_popup.h"

#include <QLabel>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "analytical/w_report_surface.h"
#include "platform/ui/controls.h"
#include "platform/ui/screenshot.h"

namespace tavo::predesigned {

class w_popup::Host : public analytical::ControlHost<legacy::PopupHost> {
public:
    explicit Host(w_popup& w)
        : analytical::ControlHost<legacy::PopupHost>(w, *w.dw_1, *w.status, [&w] { w.core_->runPosted(); }), p_(w) {}
    void disablePrintAll() override {
        legacy::PopupHost::disablePrintAll();
        if (QAction* a = ui::menuItem(&p_, "m_printall")) a->setEnabled(false);
    }
    void hideList() override {
        legacy::PopupHost::hideList();
        p_.st_list->hide();
    }

private:
    w_popup& p_;
};

w_popup::w_popup(rt::Context& ctx) : ResultWindow(ctx, "w_popup") {
    setWindowTitle(QString::fromUtf8(legacy::kTitle));
    auto* box = ui::menuColumn(*this, "m_result", menu);
    // The client area holds the static text and the report control, placed by the resize rule.
    mdi_1 = make<QWidget>("mdi_1");
    box->addWidget(mdi_1, 1);
    st_list = new QLabel(QStringLiteral("Double click on the report to see the list."), mdi_1);
    st_list->setObjectName("st_list");
    st_list->setFont(QFont(QStringLiteral("Arial"), 9));
    st_list->move(8, 4);
    st_list->adjustSize();
    dw_1 = new ui::ReportControl(ctx, mdi_1);
    dw_1->setObjectName("dw_1");
    dw_1->move(4, 24);
    status = make<QStatusBar>("status");
    box->addWidget(status);
    surface_ = std::make_unique<analytical::ControlSurface>(*dw_1);
    host_ = std::make_unique<Host>(*this);
    core_ = std::make_unique<legacy::Popup>(ctx, *surface_, *host_);
    resize(1000, 720);
}

w_popup::~w_popup() = default;

// 75 window units across and 200 down: a window unit is a quarter of a pixel across and 7/26 of
// one down.
QSize w_popup::reportSize(const QSize& window) {
    return {std::max(window.width() - 75 / 4, 0), std::max(window.height() - 200 * 7 / 26, 0)};
}

void w_popup::resizeEvent(QResizeEvent* e) {
    ui::Window::resizeEvent(e);
    dw_1->resize(reportSize(e->size()));
}

void w_popup::onOpen() { core_->open(message().number); }

void w_popup::forward(const char* event) { (void)core_->trigger(event); }  // failures are reported


// The screenshot shows the district summary of blocks (code 7) of the newest compiled year of the
// first district.
static void screenshotSelection(rt::Context& ctx, const ui::Message&) {
    std::optional<std::string> year, dist;
    if (ctx.tran_orcl.selectInto("SELECT MAX(Ac_Year) FROM KARVO_P_School", {}, {&year}) != 0 || !year)
        throw rt::RuntimeFailure("the database holds no compiled year to show a report of");
    if (ctx.tran_orcl.selectInto("SELECT MIN(DistCd) FROM KARVO_District", {}, {&dist}) != 0 || !dist)
        throw rt::RuntimeFailure("the database holds no district");
    ctx.g.isyear = *year;
    ctx.g.isdistcd = *dist;
    ctx.g.isblk = std::string("00");
    ctx.g.iilevel = 1;
    ctx.tran_orcl.commitOrRollback();
}

void registerPopupWindow(ui::WindowRegistry& windows) {
    windows.add("w_popup", [](rt::Context& c) { return new w_popup(c); });
    ui::registerScreenshotSetup("w_popup", screenshotSelection);
}

}  // namespace tavo::predesigned
