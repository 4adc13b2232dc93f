#include "platform/layout/paginate.h"

#include <algorithm>

namespace tavo::layout {

Paginator::Paginator(double pageHeight, double headerHeight, double footerHeight)
    : body_(std::max(0.0, pageHeight - headerHeight - footerHeight)) {}

std::vector<Page> Paginator::paginate(const std::vector<Slice>& slices) const {
    std::vector<Page> pages(1);
    double y = 0;
    // Small rounding differences of measured heights must not push a slice that fits exactly.
    const double eps = 1e-6;
    auto newPage = [&] {
        pages.emplace_back();
        y = 0;
    };
    for (size_t i = 0; i < slices.size(); ++i) {
        const Slice& s = slices[i];
        const bool empty = pages.back().slices.empty();
        if (s.newPage && !empty) {
            newPage();
        } else if (s.keepWithNext && !empty) {
            double chain = 0;
            size_t k = i;
            for (; k < slices.size(); ++k) {
                chain += slices[k].height;
                if (!slices[k].keepWithNext) break;
            }
            if (y + chain > body_ + eps && chain <= body_ + eps) newPage();
            else if (y + s.height > body_ + eps) newPage();
        } else if (!empty && y + s.height > body_ + eps) {
            newPage();
        }
        Page& p = pages.back();
        p.slices.push_back({i, y});
        y += s.height;
        if (s.row > 0) {
            if (p.firstRow == 0 || s.row < p.firstRow) p.firstRow = s.row;
            p.lastRow = std::max(p.lastRow, s.row);
        }
    }
    return pages;
}

}  // namespace tavo::layout
