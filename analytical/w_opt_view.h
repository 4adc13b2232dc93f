#pragma once
// The Qt side of the option dialogs' controls (opt_controls.h): a combo box per list and a table
// per list layout control, and the showing of the model's state in them. A user's pick or click
// goes to the handler the dialog gives; a change the model makes is shown by sync() and never
// reaches a handler (the view is silent while it shows).
#include <QComboBox>
#include <QTableWidget>
#include <functional>
#include <map>
#include <string>

#include "analytical/opt_controls.h"
#include "platform/ui/window.h"

namespace tavo::analytical {

class OptView {
public:
    explicit OptView(ui::Window& w) : w_(w) {}

    // A combo box for the list: a pick selects the item, then runs onPick.
    QComboBox* addList(OptList& l, std::function<void(OptList&)> onPick);
    // A table for the grid: the row (1-based) the user moved to, clicked or double-clicked.
    using RowHandler = std::function<void(OptGrid&, long long)>;
    QTableWidget* addGrid(OptGrid& g, RowHandler moved, RowHandler clicked, RowHandler doubleClicked = {});

    // Shows the lists (items, selection, enabled, visible) and the grids (rows, highlight, current row).
    void sync();
    bool syncing() const { return syncing_; }

private:
    void syncGrid(QTableWidget* t, OptGrid& g);
    ui::Window& w_;
    std::map<QComboBox*, OptList*> lists_;
    std::map<QComboBox*, unsigned> listVersions_;
    std::map<QTableWidget*, OptGrid*> grids_;
    std::map<QTableWidget*, unsigned> gridVersions_;
    bool syncing_ = false;
};

}  // namespace tavo::analytical
