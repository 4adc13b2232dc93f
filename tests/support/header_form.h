#pragma once
// The column headings of a tabular layout as the renderer boxes them: every heading says
// something, and on each heading line every column of the table stands under exactly one heading,
// its line's own or one spanning down from a line above (`rows`), so no box is left empty.
#include <map>
#include <string>
#include <vector>

#include "platform/layout/layout.h"

namespace tavo::test {

// The faults of the header's column headings, one text each ("" when there is none).
inline std::string headingFaults(const layout::Layout& l) {
    const layout::Band* head = l.band(layout::BandKind::Header);
    if (!head || l.grid.empty()) return "";
    std::map<int, std::vector<int>> under;   // heading line -> how many headings stand over each column
    for (const auto& o : head->objects)
        if (o.gridFirst >= 0) under[o.line].assign(l.grid.size(), 0);
    std::string faults;
    for (const auto& o : head->objects) {
        if (o.gridFirst < 0) continue;
        if (o.kind == layout::ObjectKind::Text && o.text.find_first_not_of(" \t") == std::string::npos)
            faults += "an empty heading on line " + std::to_string(o.line) + " over " + l.grid[o.gridFirst] + "; ";
        for (int line = o.line; line < o.line + o.rows; ++line)
            if (auto it = under.find(line); it != under.end())
                for (int c = o.gridFirst; c <= o.gridLast; ++c) ++it->second[c];
    }
    for (const auto& [line, counts] : under)
        for (std::size_t c = 0; c < counts.size(); ++c)
            if (counts[c] != 1)
                faults += std::to_string(counts[c]) + " headings over " + l.grid[c] + " on line " + std::to_string(line) + "; ";
    return faults;
}

}  // namespace tavo::test
