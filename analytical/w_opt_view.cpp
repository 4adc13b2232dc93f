/*
 * Ties combo boxes and tables to their OptList and OptGrid models. addList and addGrid create a
 * widget, remember its model and pass user actions on with 1-based numbers; sync() carries the
 * models back into the widgets. Contents are rebuilt only when a model's version differs from the
 * one last shown, while enabled state, visibility and row highlight are refreshed on each pass.
 * The syncing_ flag spans sync(), so signals caused by the refresh reach no handler.
 */
#include "analytical/w_opt_view.h"

#include <QHeaderView>

namespace tavo::analytical {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Keeps the address of l in the map and in the connection, so the list must outlive their use.
QComboBox* OptView::addList(OptList& l, std::function<void(OptList&)> onPick) {
    auto* box = w_.make<QComboBox>(l.name.c_str());
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    lists_[box] = &l;
    OptList* list = &l;
    // A pick by the user selects the item and runs the list's handler.
    QObject::connect(box, &QComboBox::activated, &w_, [this, list, onPick](int index) {
        if (syncing_) return;
        // Qt counts items from 0 and the list from 1: the first entry, index 0, is item 1.
        list->selectItem(index + 1);
        onPick(*list);
    });
    return box;
}

QTableWidget* OptView::addGrid(OptGrid& g, RowHandler moved, RowHandler clicked, RowHandler doubleClicked) {
    auto* t = w_.make<QTableWidget>(g.name.c_str());
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::NoSelection);  // the handlers highlight the rows
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grids_[t] = &g;
    OptGrid* grid = &g;
    QObject::connect(t, &QTableWidget::currentCellChanged, &w_, [this, grid, moved](int row, int, int, int) {
        // Qt reports row -1 when there is no current cell, as after the table is emptied. An empty
        // moved handler is allowed too.
        if (syncing_ || row < 0 || !moved) return;
        moved(*grid, row + 1);
    });
    QObject::connect(t, &QTableWidget::cellClicked, &w_, [this, grid, clicked](int row, int) {
        if (syncing_ || !clicked) return;
        clicked(*grid, row + 1);
    });
    QObject::connect(t, &QTableWidget::cellDoubleClicked, &w_, [this, grid, doubleClicked](int row, int) {
        if (syncing_ || !doubleClicked) return;
        doubleClicked(*grid, row + 1);
    });
    return t;
}

void OptView::syncGrid(QTableWidget* t, OptGrid& g) {
    const layout::DataStore& s = g.store;
    // count() is asked first because operator[] would add a 0 entry, which could match a grid
    // whose version is 0 and leave it unfilled.
    if (gridVersions_.count(t) == 0 || gridVersions_[t] != g.version) {
        gridVersions_[t] = g.version;
        t->clear();
        const layout::Layout* l = s.layout();
        QStringList heads;
        std::vector<std::string> cols;
        if (l) {
            for (const std::string& c : l->grid) {
                cols.push_back(c);
                // The heading falls back to the column name when the layout has no label for it.
                std::string label = c;
                for (const auto& col : l->columns)
                    if (col.name == c && !col.label.empty()) label = col.label;
                heads << q(label);
            }
        }
        t->setColumnCount(static_cast<int>(cols.size()));
        t->setHorizontalHeaderLabels(heads);
        t->setRowCount(static_cast<int>(s.rowCount()));
        for (long long r = 1; r <= s.rowCount(); ++r)
            for (size_t c = 0; c < cols.size(); ++c)
                t->setItem(static_cast<int>(r - 1), static_cast<int>(c), new QTableWidgetItem(q(s.getItemText(r, cols[c]))));
        t->resizeColumnsToContents();
        if (!cols.empty()) t->horizontalHeader()->setSectionResizeMode(static_cast<int>(cols.size()) - 1, QHeaderView::Stretch);
    }
    // The highlighted rows and the current row, as the handlers left them.
    const QColor on = w_.palette().color(QPalette::Highlight), onText = w_.palette().color(QPalette::HighlightedText);
    for (int r = 0; r < t->rowCount(); ++r) {
        const bool sel = s.isSelected(r + 1);
        for (int c = 0; c < t->columnCount(); ++c) {
            if (QTableWidgetItem* it = t->item(r, c)) {
                // An empty brush returns the cell to the table's own colours.
                it->setBackground(sel ? on : QBrush());
                it->setForeground(sel ? onText : QBrush());
            }
        }
    }
    // Store row 3 is table row 2. A store row outside 1 to rowCount, such as 0, leaves the current
    // cell alone, and so does one already current.
    if (s.getRow() >= 1 && s.getRow() <= t->rowCount() && t->currentRow() != s.getRow() - 1) {
        t->setCurrentCell(static_cast<int>(s.getRow() - 1), 0);
        t->scrollToItem(t->item(static_cast<int>(s.getRow() - 1), 0));
    }
}

void OptView::sync() {
    syncing_ = true;
    for (auto& [box, l] : lists_) {
        if (listVersions_.count(box) == 0 || listVersions_[box] != l->version()) {
            listVersions_[box] = l->version();
            box->clear();
            for (const std::string& i : l->items()) box->addItem(q(i));
            // A selection of 0 becomes -1, which Qt shows as no entry picked.
            box->setCurrentIndex(l->selected() - 1);
        }
        box->setEnabled(l->enabled);
        // isHidden() is the box's own flag; isVisible() would also be false while the window
        // itself is not shown yet.
        if (box->isHidden() == l->visible) box->setVisible(l->visible);
    }
    for (auto& [t, g] : grids_) syncGrid(t, *g);
    syncing_ = false;
}

}  // namespace tavo::analytical
