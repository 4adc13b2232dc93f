#pragma once
// The analytical report window's core, without a display: the report control dw_1, the report
// code irepcode, the row count rows, its events by name (posted or triggered) and the window
// actions its dispatchers use (status text, focus, maximize, close, the print-preview check mark
// of the result menu). The Qt window w_anareport is a view on it; the command line and the tests
// drive it directly.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "analytical/report_surface.h"
#include "platform/runtime/context.h"

namespace tavo::analytical {

class AnaReport;
// A user event of the window; returns normally or ends by a runtime failure.
using AnaEvent = std::function<void(AnaReport&)>;

// What the window does for its dispatchers besides the report control. The headless default
// records it; the Qt window acts on its widgets.
class AnaWindowHost {
public:
    virtual ~AnaWindowHost() = default;
    virtual void setFocus() {}
    virtual void maximize() { maximized = true; }
    virtual void close() { closed = true; }
    // The check mark of m_result.m_output.m_printpreview.
    virtual void checkPrintPreview(bool on) { printPreviewChecked = on; }
    // The Enabled property of the back button cb_back and the drill-down list ddlb_list.
    virtual void enableDrillDown(bool on) { drillDownEnabled = on; }
    // The window's own status line (the frame's goes through the services).
    virtual void microHelp(const std::string&) {}
    // A posted event waits; the Qt window runs the queue from its event loop.
    virtual void eventPosted() {}
    bool maximized = false, closed = false, printPreviewChecked = false, drillDownEnabled = true;
};

class AnaReport {
public:
    AnaReport(rt::Context& ctx, ReportSurface& dw, AnaWindowHost& host);

    rt::Context& ctx() { return ctx_; }
    ReportSurface& dw_1() { return dw_; }
    AnaWindowHost& host() { return host_; }

    // The open event: irepcode from the numeric parameter (truncated toward zero; null gives a
    // null code), then Ue_PostOpen is posted (or another event, by name).
    void open(std::optional<double> numberParm, const std::string& firstEvent = "Ue_PostOpen");
    std::optional<std::int32_t> irepcode;
    long long rows = 0;
    // The numeric parameter the window was opened with (Message.NumberParm).
    std::optional<double> messageNumber;

    // Events by name, without regard to case.
    void addEvent(const std::string& name, AnaEvent ev);
    bool hasEvent(const std::string& name) const;
    // Runs the event now: 1 ran to its end, 0 a runtime failure ended it (reported), -1 no such
    // event.
    int trigger(const std::string& name);
    // Queues the event to run after the current one.
    void post(const std::string& name);
    // Runs the queued events in order, also those they post; returns false when one was unknown
    // or ended by a runtime failure.
    bool runPosted();
    bool pending() const { return !queue_.empty(); }

    // The status text of the window.
    void setMicroHelp(const std::string& text);
    const std::string& microHelp() const { return microHelp_; }
    bool closed() const { return host_.closed; }

    // The dispatcher event that the post-open routing posts for a category and code; "" when none.
    static std::string routeFor(std::optional<std::int32_t> category, std::optional<std::int32_t> code);

private:
    void ue_postopen();
    rt::Context& ctx_;
    ReportSurface& dw_;
    AnaWindowHost& host_;
    std::map<std::string, AnaEvent> events_;  // key: lower-cased name
    std::deque<std::string> queue_;
    std::string microHelp_;
    bool unresolved_ = false;
};

// The no-rows box of the analytical reports.
extern const char* const kNoRowsTitle;
extern const char* const kNoRowsText;

// Registers the window's dispatcher events with a window core (the older enrolment dispatcher).
void addDispatchers(AnaReport& w);

}  // namespace tavo::analytical
