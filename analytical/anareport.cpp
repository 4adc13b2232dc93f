#include "analytical/anareport.h"

#include <cmath>

namespace tavo::analytical {

const char* const kNoRowsTitle = "A n a l y t i c a l - R e p o r t s";
const char* const kNoRowsText =
    "No Rows Retrieved. Possible reasons are :\r\r1. Invalid Arguments [Year/Category/Management].\r\r"
    "2. Data not compiled for selected year.\r\r3. This report is not available for \"All\" options.";

AnaReport::AnaReport(rt::Context& ctx, ReportSurface& dw, AnaWindowHost& host) : ctx_(ctx), dw_(dw), host_(host) {
    addEvent("ue_postopen", [](AnaReport& w) { w.ue_postopen(); });
    addDispatchers(*this);
}

void AnaReport::open(std::optional<double> numberParm, const std::string& firstEvent) {
    messageNumber = numberParm;
    if (numberParm && std::isfinite(*numberParm) && std::fabs(*numberParm) < 32768)
        irepcode = static_cast<std::int32_t>(std::trunc(*numberParm));
    else
        irepcode.reset();
    post(firstEvent);
}

void AnaReport::addEvent(const std::string& name, AnaEvent ev) { events_[rt::lowerName(name)] = std::move(ev); }

bool AnaReport::hasEvent(const std::string& name) const { return events_.count(rt::lowerName(name)) > 0; }

int AnaReport::trigger(const std::string& name) {
    const auto it = events_.find(rt::lowerName(name));
    if (it == events_.end()) return -1;
    const AnaEvent ev = it->second;  // the event may add events while it runs
    return rt::runEvent(ctx_, name, [&] { ev(*this); }) ? 1 : 0;
}

void AnaReport::post(const std::string& name) {
    queue_.push_back(name);
    host_.eventPosted();
}

bool AnaReport::runPosted() {
    bool ok = true;
    while (!queue_.empty() && !host_.closed) {
        const std::string name = queue_.front();
        queue_.pop_front();
        const int rc = trigger(name);
        if (rc == -1) {
            // A posted name that the window does not declare cannot be resolved.
            ctx_.ui.setPointer(rt::Pointer::Arrow);
            ctx_.ui.messageBox("Runtime Error", "The window w_anareport has no event " + name, rt::Icon::StopSign);
        }
        ok = ok && rc == 1;
    }
    queue_.clear();  // a closed window runs nothing more
    return ok;
}

void AnaReport::setMicroHelp(const std::string& text) {
    microHelp_ = text;
    host_.microHelp(text);
    ctx_.ui.setMicroHelp(text);
}

std::string AnaReport::routeFor(std::optional<std::int32_t> category, std::optional<std::int32_t> code) {
    if (!category) return {};
    switch (*category) {
        case 0:
        case 1:
        case 4:
        case 5:
            return "Ue_View_AnaRep_Sch";
        case 2:
            if (!code) return {};
            if ((*code >= 1 && *code <= 10) || *code == 16) return "Ue_View_AnaRep_Enr1To10";
            if (*code >= 11 && *code <= 20) return "Ue_View_AnaRep_Enr11To20";
            if (*code >= 21 && *code <= 30) return "Ue_View_AnaRep_Enr21To30";
            if (*code >= 31 && *code <= 40) return "Ue_View_AnaRep_Enr31To40";
            if (*code >= 41 && *code <= 50) return "Ue_View_AnaRep_Enr41To50";
            return {};
        case 3:
            return "Ue_View_AnaRep_Tch";
        case 6:
            return "Ue_View_AnaRep_RepCards";
        case 7:
            return "Ue_View_AnaRep_consistency";
        case 8:
            return "Ue_View_AnaRep_relka";
        case 9:
            return "Ue_View_AnaRep_Master";
        default:
            return {};
    }
}

// The post-open routine: posts the dispatcher of the report's category and code. (The drill-down
// controls of the full window are not part of this core.)
void AnaReport::ue_postopen() {
    const std::string ev = routeFor(ctx_.g.iirep_cat, irepcode);
    if (!ev.empty()) post(ev);
}

}  // namespace tavo::analytical
