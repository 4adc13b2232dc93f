/*
 * Builds the frame menu from a static table in which a row gives the drop-down, the item, its
 * caption, the window to open and the parameter to pass. The drop-downs are made first, then the
 * rows are added to them as actions that open their window by name. Whether a window is registered
 * decides if its item is enabled, tested once while building and again each time a drop-down is
 * about to show.
 */
#include "host/menus.h"

#include <QMenuBar>
#include <map>

#include "platform/ui/controls.h"

namespace tavo::host {

const std::vector<MenuItem>& stdistItems() {
    using M = ui::Message;
    // Built at the first call and kept for the program's life, so the returned reference stays
    // valid. The order of the rows is the order of the items within a drop-down. Two rows may open
    // the same window and differ only in the parameter, as m_printall (\"P\") and m_saveall
    // (\"S\") do.
    static const std::vector<MenuItem> items = {
        {"m_compile", "m_compiledata", "&Compile Data", "w_compile", {}},
        {"m_compile", "m_recompile", "&Recompile", "w_recomp", {}},
        {"m_compile", "m_cycle", "Education &Cycle", "w_cycle", {}},
        {"m_reports", "m_anareports", "&Analytical Reports", "w_anareport", {}},
        {"m_reports", "m_predesigned", "&Pre-Designed Reports", "w_report_opt_preview", {}},
        {"m_reports", "m_predesigned_karvo", "Pre-Designed Reports (&Older)", "w_report_opt_preview_karvo", {}},
        {"m_reports", "m_village", "&Village Reports", "w_village_repopt", {}},
        {"m_reports", "m_reportcards", "Report &Cards", "w_report_print", {}},
        {"m_reports", "m_district", "&District Chooser", "w_anarep_arglist", {}},
        {"m_reports", "m_savereports", "&Save Reports", "w_report_save", {}},
        {"m_reports", "m_printall", "Print &All Reports", "w_printall_report", M::ofText("P")},
        {"m_reports", "m_saveall", "Save All &Reports", "w_printall_report", M::ofText("S")},
        {"m_reports", "m_preview", "Print Pre&view", "w_preview", {}},
        {"m_reports", "m_openreport", "&Open Saved Report", "w_psr_viewer", {}},
        {"m_help", "m_index", "&Index", "", {}},
        {"m_help", "m_searchhelpon", "&Search Help On...", "", {}},
        {"m_help", "m_howto_compile", "How to &Compile", "w_howto", M::ofNumber(1)},
        {"m_help", "m_howto_reports", "How to &View Reports", "w_howto", M::ofNumber(2)},
        {"m_help", "m_about", "&About", "w_about", {}},
        {"m_help", "m_freemem", "&Memory", "w_freemem", {}},
        {"m_help", "m_devteam", "&Development Team", "w_devteam", {}},
        {"m_help", "m_devteam_old", "Development Team (&Older)", "w_devteam_old", {}},
    };
    return items;
}

void buildStdistMenu(ui::Frame& frame) {
    QMenuBar* bar = frame.menuBar();
    bar->setObjectName("m_stdist");
    const std::pair<const char*, const char*> menus[] = {
        {"m_compile", "&Compile"}, {"m_reports", "&Reports"}, {"m_help", "&Help"}};
    std::map<std::string, QMenu*> byName;
    for (const auto& [name, caption] : menus) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(name);
        // The rows find their drop-down by this object name, so the first field of a row must be
        // one of the three names above: operator[] would give a null menu for another one.
        byName[name] = m;
    }
    ui::Frame* f = &frame;
    for (const MenuItem& it : stdistItems()) {
        QAction* a = byName[it.menu]->addAction(it.caption);
        a->setObjectName(it.item);
        const std::string window = it.window;
        const ui::Message param = it.param;
        // The help index has no help file on this system: the items stay disabled until the
        // help switch of the frame enables them.
        a->setEnabled(!window.empty() && ui::isRegistered(window));
        // The frame is the connection's context object, so Qt drops the connection when the frame
        // is destroyed and the captured pointer is not used after that. Window name and parameter
        // are captured by value because the loop's locals are gone by the time the item is
        // clicked.
        QObject::connect(a, &QAction::triggered, f, [f, window, param] {
            if (window.empty()) return;
            f->runHandler(window, [f, window, param] { ui::openWindow(f->ctx(), window, param); });
        });
    }
    // Windows registered after the menu was built become reachable when the menu opens again.
    for (auto& [name, m] : byName) {
        QObject::connect(m, &QMenu::aboutToShow, m, [m] {
            for (QAction* a : m->actions()) {
                // An action carries just its object name, so its row is found again by that name;
                // item names must therefore be unique across the table. Rows with an empty window
                // are passed over, which leaves the help items in whatever state the help switch
                // gave them.
                for (const MenuItem& it : stdistItems())
                    if (a->objectName() == it.item && *it.window) a->setEnabled(ui::isRegistered(it.window));
            }
        });
    }
}

void registerMenus() { ui::registerMenu("m_stdist", buildStdistMenu); }

}  // namespace tavo::host
