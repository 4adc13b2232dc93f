#pragma once
// Reading a retrieved tabular layout as it prints: the text of a table cell and the row of a unit.
#include <string>

#include "platform/layout/store.h"

namespace tavo::test {

// The text of a table cell: the detail cell of a grid column on a detail line of a row, or the
// summary's cell (row 0).
inline std::string cell(const layout::DataStore& s, long long row, int line, const std::string& column) {
    const layout::BandKind kind = row == 0 ? layout::BandKind::Summary : layout::BandKind::Detail;
    for (const auto& b : s.layout()->bands) {
        if (b.kind != kind) continue;
        for (const auto& o : b.objects)
            if (o.line == line && (o.name == column || (!o.over.empty() && o.over[0] == column)))
                return s.objectText(o, row == 0 ? 1 : row);
    }
    return "<no cell " + column + ">";
}

// The row whose unit (district, block, cluster, village or state) has this name, 0 if none.
inline long long rowOf(const layout::DataStore& s, const std::string& unit) {
    const std::string col = s.layout()->columnIndex("unitname") >= 0 ? "unitname" : "statname";
    for (long long r = 1; r <= s.rowCount(); ++r)
        if (s.getItem(r, col).toString() == unit) return r;
    return 0;
}

}  // namespace tavo::test
