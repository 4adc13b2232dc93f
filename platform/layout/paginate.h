#pragma once
// Page-breaking of a report: band instances with their heights in, pages out. No display code:
// the renderer measures each instance (a detail row, a group header or trailer, the summary, a
// section of a free-form card) and hands the list over in report order; the paginator decides
// where each one stands. The page header (with the column headings) stands at the top of every
// page and the footer at the bottom of every page, so they are not part of the list: their
// heights only shrink the body.
//
// Rules, in this order:
//   - a slice marked newPage starts a new page unless the current page is still empty;
//   - a slice marked keepWithNext goes to a new page when it and the slices it holds on to
//     (the chain up to and including the first slice without the mark) do not fit on the rest
//     of the page but would fit on an empty one (a group header never ends a page alone; a
//     free-form card stays on one page when it can);
//   - a slice that does not fit on the rest of the page goes to the next page;
//   - a group that goes on over a page break repeats its header (and the headers of the groups
//     around it) at the top of the new page, before its next rows or its trailer;
//   - a slice taller than an empty page stands alone at the top of its page (the renderer
//     clips it).
// A report without any slice still has one page (header and footer only).
#include <cstddef>
#include <vector>

namespace tavo::layout {

enum class SliceKind { Detail, GroupHeader, GroupTrailer, Summary, Section };

struct Slice {
    SliceKind kind = SliceKind::Detail;
    int group = 0;          // group level of group headers and trailers
    long long row = 0;      // the 1-based data row the slice shows, 0 for none
    double height = 0;
    bool newPage = false;
    bool keepWithNext = false;
};

struct PlacedSlice {
    size_t index = 0;  // into the slices handed to paginate()
    double y = 0;      // from the top of the body
    bool repeated = false;  // a group's header again, at the top of a page the group goes on over
};

struct Page {
    std::vector<PlacedSlice> slices;
    long long firstRow = 0, lastRow = 0;  // data rows on the page, 0 when none
};

class Paginator {
public:
    // Heights in any unit the caller uses throughout (the renderer uses points).
    Paginator(double pageHeight, double headerHeight, double footerHeight);
    double bodyHeight() const { return body_; }
    std::vector<Page> paginate(const std::vector<Slice>& slices) const;

private:
    double body_;
};

}  // namespace tavo::layout
