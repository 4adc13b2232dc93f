/*
 * Shows the two cycle lengths stored for the state and saves a new choice. The constructor builds
 * the controls and connects the buttons, onOpen selects the items that match the stored lengths,
 * and Ok turns the chosen texts back into numbers and saves them once the user confirms. onOpen
 * relies on the order of the items and Ok on their wording, so the lists cannot be changed alone.
 */
#include "catalogue/w_cycle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "catalogue/cycle.h"

namespace tavo::catalogue {

w_cycle::w_cycle(rt::Context& c) : ui::Window(c, "w_cycle", ui::Kind::Response) {
    setWindowTitle("State Education Cycle");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);

    cb_cancel = make<QPushButton>("cb_cancel", "Cancel");
    cb_ok = make<QPushButton>("cb_ok", "&Ok");
    cb_ok->setDefault(true);
    st_2 = make<QLabel>("st_2", "Elementary Education cycle");
    st_1 = make<QLabel>("st_1", "Primary Education cycle");
    st_2->setEnabled(false);
    st_1->setEnabled(false);
    ddlb_upr = make<QComboBox>("ddlb_upr");
    ddlb_upr->addItems({"Seven Year", "Eight Year"});
    ddlb_pr = make<QComboBox>("ddlb_pr");
    ddlb_pr->addItems({"Four Year", "Five Year"});
    gb_1 = make<QGroupBox>("gb_1", "Select Education Cycle");
    gb_1->setStyleSheet("QGroupBox::title { color: blue; } QLabel:disabled { color: #606060; }");

    auto* grid = new QGridLayout(gb_1);
    grid->addWidget(st_1, 0, 0);
    grid->addWidget(st_2, 0, 1);
    grid->addWidget(ddlb_pr, 1, 0);
    grid->addWidget(ddlb_upr, 1, 1);
    grid->setHorizontalSpacing(24);
    grid->setContentsMargins(16, 20, 16, 16);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cb_ok);
    buttons->addStretch();
    buttons->addWidget(cb_cancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(gb_1);
    top->addLayout(buttons);
    setMinimumWidth(420);

    setTabOrder(ddlb_pr, ddlb_upr);
    setTabOrder(ddlb_upr, cb_ok);
    setTabOrder(cb_ok, cb_cancel);

    onClicked(cb_ok, [this] { cb_ok_clicked(); });
    onClicked(cb_cancel, [this] { cb_cancel_clicked(); });
}

// A state code that is not set is passed on as an empty string.
std::string w_cycle::stateCode() const { return ctx().g.gstatcd.value_or(""); }

void w_cycle::onOpen() {
    // Start on the cycle the state has; the first items when nothing valid is stored.
    const StoredCycle s = storedCycle(ctx().tran_orcl, stateCode());
    // Only a stored 5 selects the second item; 4, another number or no value selects the first.
    // The elementary list does the same with 8.
    ddlb_pr->setCurrentIndex(s.prLimit.value_or(4) == 5 ? 1 : 0);
    ddlb_upr->setCurrentIndex(s.uprLimit.value_or(7) == 8 ? 1 : 0);
}

void w_cycle::cb_ok_clicked() {
    const int answer = ctx().ui.messageBox(ctx().g.modname + " - State Education cycle",
                                           "Are you to update the Education Cycle of the state ?",
                                           rt::Icon::Question, rt::Buttons::YesNo, 1);
    if (answer != 1) return;
    Cycle c;
    // Any text but "Four Year" counts as five years, so rewording that item without this line
    // would make 4 impossible to save.
    c.prLimit = ddlb_pr->currentText().trimmed() == "Four Year" ? 4 : 5;
    c.uprLimit = ddlb_upr->currentText().trimmed() == "Seven Year" ? 7 : 8;
    if (!saveCycle(ctx().tran_orcl, stateCode(), c)) {
        // The window stays open, so that the choice can be saved again.
        ctx().ui.messageBox(ctx().g.modname + " - State Education cycle",
                            "The Education Cycle could not be updated.\r\n" + ctx().tran_orcl.SQLErrText,
                            rt::Icon::StopSign);
        return;
    }
    close();
}

void w_cycle::cb_cancel_clicked() {
    // Cancel also closes the compile window if it is open, before this one; Ok leaves it open.
    if (auto* w = ui::findWindow("w_compile")) w->close();
    close();
}

void registerWindows(ui::WindowRegistry& windows) {
    windows.add("w_cycle", [](rt::Context& c) { return new w_cycle(c); });
}

}  // namespace tavo::catalogue
