// The report output windows, registered by name for the host's menus.
#include "output/w_preview.h"
#include "output/w_printall_report.h"
#include "output/w_psr_viewer.h"
#include "output/w_report_print.h"
#include "output/w_report_save.h"
#include "output/w_small_dialogs.h"
#include "output/w_viewlog.h"
#include "output/w_village_repopt.h"

#include <QApplication>

#include "platform/ui/screenshot.h"

namespace tavo::output {

namespace {

// The preview shows the viewer's report: its screenshot first opens the viewer on the report of
// the code given (12 without one), as the viewer's own screenshot chooses it.
void previewScreenshot(rt::Context& ctx, const ui::Message& m) {
    const ui::Message code = ui::Message::ofNumber(m.number.value_or(12));
    ui::prepareScreenshot(ctx, "w_report", code);
    ui::openWindow(ctx, "w_report", code);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

void registerWindows(ui::WindowRegistry& windows) {
    windows.add("w_psr_viewer", [](rt::Context& c) { return new w_psr_viewer(c); });
    windows.add("w_preview", [](rt::Context& c) { return new w_preview(c); });
    ui::registerScreenshotSetup("w_preview", previewScreenshot);
    windows.add("w_viewlog", [](rt::Context& c) { return new w_viewlog(c); });
    windows.add("w_printpage", [](rt::Context& c) { return new w_printpage(c); });
    windows.add("w_report_print", [](rt::Context& c) { return new w_report_print(c); });
    windows.add("w_village_repopt", [](rt::Context& c) { return new w_village_repopt(c); });
    windows.add("w_printall_report", [](rt::Context& c) { return new w_printall_report(c); });
    windows.add("w_report_save", [](rt::Context& c) { return new w_report_save(c); });
    windows.add("w_anarep_arglist", [](rt::Context& c) { return new w_anarep_arglist(c); });
}

}  // namespace tavo::output
