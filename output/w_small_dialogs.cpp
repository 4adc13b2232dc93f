/*
 * Builds two fixed-layout dialogs and wires their buttons to handlers. The first takes a one-digit
 * page number and passes it as an event to a report window found by name, so the two share no
 * pointer. The second opens empty and fills its district list from the database in a posted event.
 * Its Proceed handler relies on that fill leaving no row selected, so that an untouched list
 * counts as no choice.
 */
#include "output/w_small_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "output/rules.h"
#include "output/w_output_controls.h"
#include "platform/ui/controls.h"

namespace tavo::output {

namespace {
QFont arial8() { return QFont(QStringLiteral("Arial"), 8); }
}  // namespace

// ---- w_printpage ----

w_printpage::w_printpage(rt::Context& ctx) : ui::Window(ctx, "w_printpage", ui::Kind::Response) {
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(arial8());
    st_1 = make<QLabel>("st_1", QStringLiteral("Page number to print "));
    st_1->setEnabled(false);
    em_page = make<QSpinBox>("em_page");
    em_page->setRange(0, 9);  // mask "#": one digit
    em_page->setSingleStep(1);
    em_page->setValue(0);
    cb_1 = make<QPushButton>("cb_1", QStringLiteral("Print"));
    cb_cancel = make<QPushButton>("cb_cancel", QStringLiteral("Cancel"));
    for (QPushButton* b : {cb_1, cb_cancel}) b->setAutoDefault(false);  // Enter presses no button
    auto* grid = new QGridLayout(this);
    grid->addWidget(st_1, 0, 0);
    grid->addWidget(em_page, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cb_1);
    buttons->addWidget(cb_cancel);
    grid->addLayout(buttons, 1, 0, 1, 2);
    setTabOrder(em_page, cb_1);
    setTabOrder(cb_1, cb_cancel);
    em_page->setFocus();
    onClicked(cb_1, [this] { cb_1_clicked(); });
    onClicked(cb_cancel, [this] { close(); });
}

void w_printpage::cb_1_clicked() {
    // Looked up by name at each click, so the dialog keeps no pointer to the report window that
    // could go stale.
    ui::Window* report = ui::findWindow("w_anareport");
    if (!report) {
        ctx().ui.messageBox("Print", "No analytical report is open: open the report to print, then ask for its page.",
                            rt::Icon::Exclamation);
        close();
        return;
    }
    // The spin box range keeps this between 0 and 9; entering 3 sends the arguments (0, 3).
    const long long page = integerOf(em_page->text().toStdString());
    report->trigger("Ue_Print", {db::Value(std::int64_t{0}), db::Value(static_cast<std::int64_t>(page))});
    close();
}

// ---- w_anarep_arglist ----

w_anarep_arglist::w_anarep_arglist(rt::Context& ctx) : ui::Window(ctx, "w_anarep_arglist", ui::Kind::Response) {
    setWindowTitle(QStringLiteral("Select Item"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(arial8());
    st_1 = make<QLabel>("st_1", QStringLiteral("Select a District from the list"));
    st_1->setEnabled(false);
    ddlb_list = make<QComboBox>("ddlb_list");
    ddlb_list->setMinimumContentsLength(30);
    cb_proceed = make<QPushButton>("cb_proceed", QStringLiteral("Proceed"));
    // Enter proceeds here, whereas in the page dialog it presses no button.
    cb_proceed->setDefault(true);
    cb_cancel = make<QPushButton>("cb_cancel", QStringLiteral("&Cancel"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(st_1);
    box->addWidget(ddlb_list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cb_proceed);
    buttons->addWidget(cb_cancel);
    box->addLayout(buttons);
    setTabOrder(cb_proceed, ddlb_list);
    setTabOrder(ddlb_list, cb_cancel);
    onClicked(cb_proceed, [this] { cb_proceed_clicked(); });
    onClicked(cb_cancel, [this] { close(); });
}

void w_anarep_arglist::onOpen() {
    ui::f_center_screen(this);
    cb_proceed->setFocus();
    // Posted rather than called, so the district query is not run from within the open handler
    // itself.
    post("Ue_PostOpen");
}

void w_anarep_arglist::ue_postopen() { wf_populate_list(); }

void w_anarep_arglist::wf_populate_list() {
    // DISTINCT applies to the pair, so a code stored with two different names gives two items. The
    // column order matters: the loop reads the code as r[0] and the name as r[1].
    const auto rows = db::rowsOf(ctx().tran_orcl, "SELECT DISTINCT DistCd, DistName FROM KARVO_District");
    // Emptying the list first keeps a repeated call from doubling the districts.
    ddlb_list->clear();
    for (const db::Values& r : rows)
        addSorted(ddlb_list, QString::fromStdString(placeItem(r[0].toString(), r[1].toString())));
    // QComboBox makes the first item added to an empty list current by itself; the reset to -1
    // makes the user choose a district.
    ddlb_list->setCurrentIndex(-1);
    ddlb_list->setEnabled(true);
}

void w_anarep_arglist::cb_proceed_clicked() {
    const std::string text = listText(ddlb_list);
    // With nothing selected the dialog warns, returns the focus to the list and stays open for
    // another try.
    if (text.empty()) {
        ctx().ui.messageBox("Warning", "Please select a District.");
        ddlb_list->setFocus();
        return;
    }
    ctx().ui.messageBox("TDistCd", text.substr(0, 4));
}

}  // namespace tavo::output
