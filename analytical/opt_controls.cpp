/*
 * Keeps the items and the selection of a list control without a display. Callers see positions
 * from 1, while the vector counts from 0, and 0 as selection means none. Adding and deleting shift
 * the selection so that it stays on the same item, and changes raise the version by which a view
 * can notice them.
 */
#include "analytical/opt_controls.h"

#include <algorithm>
#include <cctype>

#include "platform/db/text.h"

namespace tavo::analytical {

namespace {

using text::lower;

}  // namespace

// ---------------------------------------------------------------------------------- lists

OptList::OptList(std::string n, bool s, std::vector<std::string> items, bool e) : name(std::move(n)), sorted(s), enabled(e) {
    // Going through addItem puts the initial items of a sorted list in order too.
    for (const auto& i : items) addItem(i);
}

std::string OptList::text() const { return selected_ >= 1 ? items_[selected_ - 1] : std::string(); }

int OptList::addItem(const std::string& item) {
    ++version_;
    if (!sorted) {
        items_.push_back(item);
        return count();
    }
    // After every item that sorts before it or equal to it.
    const std::string key = lower(item);
    auto at = std::upper_bound(items_.begin(), items_.end(), key,
                               [](const std::string& k, const std::string& i) { return k < lower(i); });
    const int pos = static_cast<int>(at - items_.begin()) + 1;
    items_.insert(at, item);
    // An item inserted at or before the selected one pushes it down. Adding "b" to A, B, C gives
    // position 3, and a selection on C moves from 3 to 4.
    if (selected_ >= pos) ++selected_;
    return pos;
}

int OptList::deleteItem(int pos) {
    if (pos < 1 || pos > count()) return -1;
    ++version_;
    items_.erase(items_.begin() + (pos - 1));
    if (selected_ == pos) selected_ = 0;
    else if (selected_ > pos) --selected_;
    return count();
}

void OptList::reset() {
    ++version_;
    items_.clear();
    selected_ = 0;
}

int OptList::findItem(const std::string& text, int after) const {
    const std::string key = lower(text);
    // The 1-based position `after` is also the 0-based index of the item following it, so after =
    // 2 starts at the third item. An empty text matches the first item reached.
    for (int i = std::max(after, 0); i < count(); ++i)
        if (lower(items_[i]).compare(0, key.size(), key) == 0) return i + 1;
    return -1;
}

int OptList::selectItem(int pos) {
    ++version_;
    // A position outside the list clears the selection, whereas a text that is not found leaves it
    // alone.
    if (pos < 1 || pos > count()) {
        selected_ = 0;
        return -1;
    }
    selected_ = pos;
    return pos;
}

int OptList::selectItem(const std::string& text, int after) {
    const int pos = findItem(text, after);
    if (pos < 0) return -1;
    return selectItem(pos);
}

}  // namespace tavo::analytical
