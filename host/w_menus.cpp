/*
 * Builds three menus and registers their builders by name. The frame menu comes from a static
 * table of windows: its items open a window by name and are enabled while that window is
 * registered. The result and SQL menus instead send named events through addEventItems, which asks
 * menuTarget at click time which window is to receive them. Both kinds of item do their work
 * inside runHandler, with the owning window as the connection's context.
 */
#include "host/menus.h"

#include <QKeySequence>
#include <QMenuBar>
#include <map>

#include "platform/ui/controls.h"

namespace tavo::host {

const std::vector<MenuItem>& stdistItems() {
    using M = ui::Message;
    // Filled at the first call and kept, so references and the row pointers stay valid. A row's
    // first field must name one of the drop-downs made in buildStdistMenu, and its item name must
    // be unique, because the refresh on opening finds the row by it.
    static const std::vector<MenuItem> items = {
        {"m_compile", "m_compiledata", "&Compile Data", "w_compile", {}},
        {"m_compile", "m_recompile", "&Recompile", "w_recomp", {}},
        {"m_compile", "m_cycle", "Education &Cycle", "w_cycle", {}},
        {"m_reports", "m_anareports", "&Analytical Reports", "w_report_opt_preview", {}},
        {"m_reports", "m_predesigned", "&Pre-Designed Reports", "w_report_opt_preview_karvo", {}},
        {"m_reports", "m_village", "&Village Reports", "w_village_repopt", {}},
        {"m_reports", "m_reportcards", "Report &Cards", "w_report_print", {}},
        {"m_reports", "m_district", "&District Chooser", "w_anarep_arglist", {}},
        {"m_reports", "m_olderreports", "Older Reports b&y Code...", "w_popup_choose", {}},
        {"m_reports", "m_savereports", "&Save Reports", "w_report_save", {}},
        {"m_reports", "m_printall", "Print &All Reports", "w_printall_report", M::ofText("P")},
        {"m_reports", "m_saveall", "Save All &Reports", "w_printall_report", M::ofText("S")},
        {"m_reports", "m_preview", "Print Pre&view", "w_preview", {}},
        {"m_reports", "m_openreport", "&Open Saved Report", "w_psr_viewer", {}},
        {"m_reports", "m_printpage", "Print P&age...", "w_printpage", {}},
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

void buildStdistMenu(QMenuBar* bar, ui::Window& frame) {
    bar->setObjectName("m_stdist");
    const std::pair<const char*, const char*> menus[] = {
        {"m_compile", "&Compile"}, {"m_reports", "&Reports"}, {"m_help", "&Help"}};
    std::map<std::string, QMenu*> byName;
    for (const auto& [name, caption] : menus) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(name);
        // Kept by object name so that the rows below can find their drop-down; a name missing here
        // would yield a null menu at the addAction call.
        byName[name] = m;
    }
    ui::Window* f = &frame;
    for (const MenuItem& it : stdistItems()) {
        QAction* a = byName[it.menu]->addAction(it.caption);
        a->setObjectName(it.item);
        const std::string window = it.window;
        const ui::Message param = it.param;
        // The help index has no help file on this system: the items stay disabled until the
        // help switch of the frame enables them.
        a->setEnabled(!window.empty() && ui::isRegistered(f->ctx(), window));
        // The lambda copies the window name and the parameter, since the loop's locals end before
        // a click. With the frame as context object, Qt removes the connection when the frame
        // goes.
        QObject::connect(a, &QAction::triggered, f, [f, window, param] {
            if (window.empty()) return;
            f->runHandler(window, [f, window, param] { ui::openWindow(f->ctx(), window, param); });
        });
    }
    // Windows registered after the menu was built become reachable when the menu opens again.
    for (auto& [name, m] : byName) {
        // The drop-down is the context here and the frame is captured for its context's window
        // registry. Items without a window are skipped, so a state set by the help switch survives
        // the reopening.
        QObject::connect(m, &QMenu::aboutToShow, m, [m, f] {
            for (QAction* a : m->actions()) {
                for (const MenuItem& it : stdistItems())
                    if (a->objectName() == it.item && *it.window) a->setEnabled(ui::isRegistered(f->ctx(), it.window));
            }
        });
    }
}

// For a frame the result is its active sheet, which changes as the user switches sheets and can be
// null when there is none; callers must test it and ask again for each click rather than keep the
// pointer.
ui::Window* menuTarget(ui::Window& owner) {
    if (auto* frame = dynamic_cast<ui::Frame*>(&owner)) return frame->activeSheet();
    return &owner;
}

namespace {

// One item of an event menu. A row that leaves out the key gets UnknownKey, which addEventItems
// takes as no shortcut.
struct EventItem {
    const char* item;
    const char* caption;
    const char* event;
    QKeySequence::StandardKey key = QKeySequence::UnknownKey;  // the desktop's key for it (Ctrl+S ...)
};

// Adds items that send their event to the menu's target; the check item toggles first.
void addEventItems(QMenu* menu, ui::Window& owner, const std::vector<EventItem>& items, const char* checkItem) {
    ui::Window* o = &owner;
    for (const EventItem& it : items) {
        QAction* a = menu->addAction(it.caption);
        a->setObjectName(it.item);
        // A standard key stands for the platform's whole list of bindings, so the item may answer
        // to more than one key combination.
        if (it.key != QKeySequence::UnknownKey) a->setShortcuts(it.key);
        // checkItem is null for a menu without a check item; testing it first keeps the null
        // pointer out of the string comparison.
        const bool check = checkItem && std::string(it.item) == checkItem;
        // Qt flips the mark of a checkable action before it emits triggered, so the event handler
        // already reads the new state.
        a->setCheckable(check);
        const std::string event = it.event;
        // A window (not a frame, whose sheets change) offers only the items whose event it has.
        if (!dynamic_cast<ui::Frame*>(o) && !o->hasEvent(event)) a->setVisible(false);
        // The owner is captured and the target looked up at the click, so an item in a frame's
        // menu reaches the sheet that is active then. With no sheet open the click does nothing.
        QObject::connect(a, &QAction::triggered, o, [o, event] {
            ui::Window* target = menuTarget(*o);
            if (!target) return;
            // An event the window lacks is a runtime failure of the item, reported like any other.
            o->runHandler(event, [target, event] {
                // A negative result is taken to mean that the target has no such event. This can
                // occur in a frame's menu, where items are not hidden by event because the sheet
                // is not known while building.
                if (target->trigger(event) < 0)
                    throw rt::RuntimeFailure("Window '" + target->name() + "' has no event " + event);
            });
        });
    }
}

// File > Close: Ctrl+W (the desktop's Close key) or Escape closes the window, as its close box does.
void addCloseItem(QMenu* menu, ui::Window& owner) {
    menu->addSeparator();
    QAction* a = menu->addAction("&Close");
    a->setObjectName("m_close");
    // The platform's list of Close keys may hold several bindings or none; Escape is appended to
    // it, so the item has at least that one.
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    keys.append(QKeySequence(Qt::Key_Escape));
    a->setShortcuts(keys);
    ui::Window* o = &owner;
    QObject::connect(a, &QAction::triggered, o, [o] {
        // From a frame's menu this closes the active sheet and leaves the frame open.
        if (ui::Window* target = menuTarget(*o)) target->close();
    });
}

}  // namespace

void buildResultMenu(QMenuBar* bar, ui::Window& owner) {
    bar->setObjectName("m_result");
    QMenu* file = bar->addMenu("&File");
    file->setObjectName("m_file");
    // The two drop-downs of this menu differ in their last argument: nothing here is checkable,
    // while in the output group m_printpreview is.
    addEventItems(file, owner,
                  {{"m_sort", "&Sort...", "ue_sort"},
                   {"m_filter", "&Filter...", "ue_filter"},
                   {"m_saveas", "Save &As...", "ue_saveas", QKeySequence::Save},
                   {"m_showsql", "Show S&QL", "ue_showsql"},
                   {"m_save2xl", "Save to &Excel", "ue_save2xl"},
                   {"m_savedata", "Save &Data", "ue_savedata"},
                   {"m_delrow", "De&lete Row", "ue_delrow"}},
                  nullptr);
    addCloseItem(file, owner);
    QMenu* out = bar->addMenu("&Output");
    out->setObjectName("m_output");
    addEventItems(out, owner,
                  {{"m_print", "&Print", "ue_print", QKeySequence::Print},
                   {"m_printpreview", "Print Pre&view", "ue_preview"},
                   {"m_savereport", "Save as &Report File", "ue_savereport"},
                   {"m_printall", "Print &All", "ue_printall"}},
                  "m_printpreview");
}

void buildSqlMenu(QMenuBar* bar, ui::Window& owner) {
    bar->setObjectName("m_sql");
    QMenu* out = bar->addMenu("&File");
    // The caption reads File but the object name is m_output, the same group name as in the result
    // menu, so m_printpreview is found under the same names in both.
    out->setObjectName("m_output");
    addEventItems(out, owner,
                  {{"m_print", "&Print", "ue_print"},
                   {"m_printpreview", "Print Pre&view", "ue_preview"},
                   {"m_save", "&Save", "ue_save"}},
                  "m_printpreview");
}

// The builders share one signature, menu bar and owning window, and the names given here equal the
// object names they set on the bar.
void registerMenus() {
    ui::registerMenu("m_stdist", buildStdistMenu);
    ui::registerMenu("m_result", buildResultMenu);
    ui::registerMenu("m_sql", buildSqlMenu);
}

}  // namespace tavo::host
