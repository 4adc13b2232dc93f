#include "platform/layout/paginate.h"

#include <algorithm>
#include <utility>

namespace tavo::layout {

Paginator::Paginator(double pageHeight, double headerHeight, double footerHeight)
    : body_(std::max(0.0, pageHeight - headerHeight - footerHeight)) {}

std::vector<Page> Paginator::paginate(const std::vector<Slice>& slices) const {
    std::vector<Page> pages(1);
    double y = 0;
    // Small rounding differences of measured heights must not push a slice that fits exactly.
    const double eps = 1e-6;
    // The header of each group open at this point: its level (1 the outermost) and its slice.
    std::vector<std::pair<int, size_t>> open;
    const auto closeFrom = [&](int level) { std::erase_if(open, [&](const auto& o) { return o.first >= level; }); };
    const auto opened = [&](const Slice& s) { return s.kind == SliceKind::GroupHeader && s.group > 0; };
    // A new page; a group that goes on over it repeats its header (and those of the groups around
    // it) at the top, so its rows, or its total, never stand without its name. A slice that opens
    // a group repeats only the headers around its own.
    auto newPage = [&](const Slice& next) {
        pages.emplace_back();
        y = 0;
        for (const auto& [level, at] : open) {
            if (opened(next) && level >= next.group) continue;
            pages.back().slices.push_back({at, y, true});
            y += slices[at].height;
        }
    };
    for (size_t i = 0; i < slices.size(); ++i) {
        const Slice& s = slices[i];
        const bool empty = pages.back().slices.empty();
        if (s.newPage && !empty) {
            newPage(s);
        } else if (s.keepWithNext && !empty) {
            double chain = 0;
            size_t k = i;
            for (; k < slices.size(); ++k) {
                chain += slices[k].height;
                if (!slices[k].keepWithNext) break;
            }
            if (y + chain > body_ + eps && chain <= body_ + eps)
                newPage(s);
            else if (y + s.height > body_ + eps)
                newPage(s);
        } else if (!empty && y + s.height > body_ + eps) {
            newPage(s);
        }
        Page& p = pages.back();
        p.slices.push_back({i, y});
        y += s.height;
        if (s.row > 0) {
            if (p.firstRow == 0 || s.row < p.firstRow) p.firstRow = s.row;
            p.lastRow = std::max(p.lastRow, s.row);
        }
        if (opened(s)) {
            closeFrom(s.group);
            open.emplace_back(s.group, i);
        } else if (s.kind == SliceKind::GroupTrailer && s.group > 0) {
            closeFrom(s.group);
        } else if (s.kind == SliceKind::Summary) {
            open.clear();
        }
    }
    return pages;
}

}  // namespace tavo::layout
