#include "analytical/w_anareport.h"

#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo::analytical {

// dw_1 as the dispatchers use it, over the window's report control.
class w_anareport::ControlSurface : public ReportSurface {
public:
    explicit ControlSurface(ui::ReportControl& c) : c_(c) {}
    void setDataObject(const std::string& name) override {
        if (!c_.setDataObject(name))
            throw rt::RuntimeFailure("The report layout " + name + " cannot be used: " + c_.lastError());
    }
    std::string dataObject() const override { return c_.dataObject(); }
    void setTransObject(db::Transaction& t) override { c_.SetTransObject(t); }
    long long retrieve(const layout::ArgValues& args) override { return c_.Retrieve(args); }
    void reset() override { c_.setDataObject(""); }
    void setRedraw(bool on) override { c_.SetRedraw(on); }
    bool redraw() const override { return c_.redraw(); }
    std::string modify(const std::string& what) override { return c_.Modify(what); }
    bool hasObject(const std::string& object) const override {
        const layout::Layout* l = c_.store().layout();
        return l && l->findObject(rt::lowerName(object));
    }
    void setObjectText(const std::string& object, const std::string& text) override { c_.setObjectText(object, text); }
    std::string objectText(const std::string& object) const override {
        return hasObject(object) ? c_.Describe(object + ".Text") : std::string();
    }
    const layout::DataStore& store() const override { return c_.store(); }

private:
    ui::ReportControl& c_;
};

// What the core asks of the window.
class w_anareport::Host : public AnaWindowHost {
public:
    explicit Host(w_anareport& w) : w_(w) {}
    void setFocus() override { w_.setFocus(); }
    void maximize() override {
        AnaWindowHost::maximize();
        w_.showMaximized();
    }
    // The window closes once the running event has ended.
    void close() override {
        AnaWindowHost::close();
        QTimer::singleShot(0, &w_, [this] { w_.close(); });
    }
    void microHelp(const std::string& text) override { w_.status->showMessage(QString::fromStdString(text)); }
    // Posted events run from the event loop, after the event that posted them.
    void eventPosted() override {
        if (queued_) return;
        queued_ = true;
        QTimer::singleShot(0, &w_, [this] {
            queued_ = false;
            w_.core_->runPosted();
        });
    }

private:
    w_anareport& w_;
    bool queued_ = false;
};

w_anareport::w_anareport(rt::Context& ctx) : ui::Window(ctx, "w_anareport", ui::Kind::Main) {
    setWindowTitle(QStringLiteral("Analytical Reports"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    dw_1 = make<ui::ReportControl>("dw_1", ctx);
    box->addWidget(dw_1, 1);
    status = make<QStatusBar>("status");
    box->addWidget(status);
    surface_ = std::make_unique<ControlSurface>(*dw_1);
    host_ = std::make_unique<Host>(*this);
    core_ = std::make_unique<AnaReport>(ctx, *surface_, *host_);
    resize(900, 640);
}

w_anareport::~w_anareport() = default;

void w_anareport::onOpen() { core_->open(message().number); }

void w_anareport::ue_postopen() { core_->trigger("ue_postopen"); }
void w_anareport::ue_view_anarep_enr() { core_->trigger("ue_view_anarep_enr"); }

void registerWindows() {
    ui::registerWindow("w_anareport", [](rt::Context& c) { return new w_anareport(c); });
}

}  // namespace tavo::analytical
