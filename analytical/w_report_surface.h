#pragma once
// What the report windows share between their headless core and their Qt view: the report
// control dw_1 as the dispatchers use it (ControlSurface), and the window side of the core's host
// (ControlHost): closing once the running event has ended, the print-preview check mark of the
// result menu, the status line, posted events run from the event loop, and the report control's
// own sort, filter, save-as, print and file-save dialogs.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <functional>
#include <string>

#include "analytical/anareport.h"
#include "analytical/report_surface.h"
#include "platform/db/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_services.h"
#include "platform/ui/report_control.h"
#include "platform/ui/window.h"

namespace tavo::analytical {

class ControlSurface : public ReportSurface {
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
    Status modify(const std::string& what) override {
        const std::string problem = c_.Modify(what);
        return problem.empty() ? Status::success() : Status::failure(problem);
    }
    bool hasObject(const std::string& object) const override {
        const layout::Layout* l = c_.store().layout();
        return l && l->findObject(text::lower(object));
    }
    void setObjectText(const std::string& object, const std::string& text) override { c_.setObjectText(object, text); }
    std::string objectText(const std::string& object) const override {
        return hasObject(object) ? c_.Describe(object + ".Text") : std::string();
    }
    const layout::DataStore& store() const override { return c_.store(); }
    int update() override { return c_.Update(); }
    int deleteRow(long long row) override { return c_.DeleteRow(row); }
    Status createGrid(const std::string& sql, const std::string& heading = "") override {
        return c_.createGrid(sql, "grid", heading);
    }

private:
    ui::ReportControl& c_;
};

// How the file-save dialog of a report window runs (tests answer it): title and Qt filter in, the
// chosen path out ("" for cancel). Unset: the platform's dialog.
using FileDialog = std::function<std::string(const std::string& title, const std::string& filter)>;
FileDialog& reportFileDialog();

template <class Base>
class ControlHost : public Base {
public:
    // runPosted runs the core's queue of posted events.
    ControlHost(ui::Window& w, ui::ReportControl& dw, QStatusBar& status, std::function<void()> runPosted)
        : w_(w), dw_(dw), status_(status), runPosted_(std::move(runPosted)) {}
    // The window closes once the running event has ended.
    void close() override {
        Base::close();
        QTimer::singleShot(0, &w_, [this] { w_.close(); });
    }
    void checkPrintPreview(bool on) override {
        Base::checkPrintPreview(on);
        if (QAction* a = ui::menuItem(&w_, "m_printpreview")) a->setChecked(on);
    }
    bool printPreviewMark() const override {
        const QAction* a = ui::menuItem(&w_, "m_printpreview");
        return a ? a->isChecked() : this->printPreviewChecked;
    }
    void microHelp(const std::string& text) override { status_.showMessage(QString::fromStdString(text)); }
    // Posted events run from the event loop, after the event that posted them.
    void eventPosted() override {
        if (queued_) return;
        queued_ = true;
        QTimer::singleShot(0, &w_, [this] {
            queued_ = false;
            runPosted_();
        });
    }
    int sortDialog() override { return dw_.SetSort(std::nullopt) == 1 ? dw_.Sort() : -1; }
    int filterDialog() override { return dw_.SetFilter(std::nullopt) == 1 ? dw_.Filter() : -1; }
    int saveAsDialog() override { return dw_.SaveAs(); }
    int print() override { return dw_.Print(true, false); }
    std::string askSaveFile(const std::string& title, const std::string& defaultExt, const std::string&) override {
        // The filter names both cases: the old upper-case pattern alone misses ".psr" here.
        const std::string filter =
            "Report (*." + defaultExt + " *." + QString::fromStdString(defaultExt).toLower().toStdString() + ")";
        if (reportFileDialog()) return reportFileDialog()(title, filter);
        QDir().mkpath(QString::fromStdString(ui::outputDir()));
        return QFileDialog::getSaveFileName(&w_, QString::fromStdString(title), QString::fromStdString(ui::outputDir()),
                                            QString::fromStdString(filter))
            .toStdString();
    }

protected:
    ui::Window& w_;
    ui::ReportControl& dw_;
    QStatusBar& status_;

private:
    std::function<void()> runPosted_;
    bool queued_ = false;
};

// Opens a report window by name with the report code, as Show does: one that is open closes
// first, so the window always shows the report just chosen.
inline ui::Window* reopenReportWindow(rt::Context& ctx, const std::string& name, std::optional<double> code) {
    if (QPointer<ui::Window> old = ui::findWindow(name)) {
        old->close();
        // A window that refuses to close is still found by name: opening would only raise it.
        if (old && ui::findWindow(name) == old.data()) return old.data();
    }
    ui::Message m;
    m.number = code;
    return ui::openWindow(ctx, name, m);
}

}  // namespace tavo::analytical
