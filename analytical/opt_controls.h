#pragma once
// The controls of the option dialogs as their scripts see them, without a display: drop-down
// lists and list boxes (sorted or unsorted, with their selection), check boxes, edits and the
// list layout controls over a data store. The analytical and the pre-designed options dialogs
// keep their controls in these; their Qt windows show them.
#include <string>
#include <vector>

#include "platform/layout/store.h"
#include "platform/runtime/registry.h"

namespace tavo::analytical {

// A drop-down list or list box. Positions are 1-based and refer to the displayed order; a sorted
// list keeps its items in ascending order of their text (without regard to case), an unsorted
// one in the order they were added. Selecting an item changes only what the list shows: its
// handler runs only when the dialog fires it.
class OptList {
public:
    OptList(std::string name, bool sorted, std::vector<std::string> items = {}, bool enabled = true);
    std::string name;
    bool sorted;
    bool enabled = true;
    bool visible = true;

    const std::vector<std::string>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }
    int selected() const { return selected_; }  // 0: nothing selected
    std::string text() const;                   // the selected item, "" when none
    int addItem(const std::string& item);       // its position
    int deleteItem(int pos);                    // the items left, -1 when there is no such item
    void reset();
    // The first item after `after` whose text begins with `text` (case-insensitive); -1 when none.
    int findItem(const std::string& text, int after = 0) const;
    // Selects the item at pos; a position outside the list selects nothing. Returns pos or -1.
    int selectItem(int pos);
    // Selects the first item after `after` beginning with `text`; its position or -1 (the
    // selection then stays as it was).
    int selectItem(const std::string& text, int after = 0);
    // Bumped by every change of the items or the selection (for the view).
    unsigned version() const { return version_; }

private:
    std::vector<std::string> items_;
    int selected_ = 0;
    unsigned version_ = 0;
};

struct OptCheck {  // a check box or radio button
    std::string name;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
};

struct OptEdit {
    std::string name;
    std::string text;
    bool enabled = true;
};

// A list layout control (the catalogue dw_report, the location grid dw_blk): a data store with
// its current row and the highlighted rows. After a retrieval that brings rows the engine makes
// row 1 current and runs the control's row-focus handling for it.
struct OptGrid {
    OptGrid(std::string n, const rt::Registry* reg) : name(std::move(n)), store(reg) {}
    std::string name;
    layout::DataStore store;
    unsigned version = 0;  // bumped when the layout or the rows change
};

}  // namespace tavo::analytical
