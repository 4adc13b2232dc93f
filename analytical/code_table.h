#pragma once
// A dispatcher's table of report codes: the row of a code.
#include <vector>

namespace tavo::analytical {

// The first row whose `code` is `code`; nullptr when the table has none.
template <class Row>
const Row* rowOf(const std::vector<Row>& table, int code) {
    for (const Row& r : table)
        if (r.code == code) return &r;
    return nullptr;
}

}  // namespace tavo::analytical
