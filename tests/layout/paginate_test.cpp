#include <gtest/gtest.h>

#include <sstream>

#include "platform/layout/paginate.h"

using namespace tavo::layout;

namespace {

// A compact way to write a report's band instances: one letter per slice, its height after it.
//   d10  a detail row of height 10          h10  a group header (keeps with the next slice)
//   t10  a group trailer                    s10  the summary
//   i10, u10  the header and trailer of a group inside the group of h and t
//   n    the next slice starts a new page   k    the next slice keeps with the one after it
std::vector<Slice> slices(const std::string& text) {
    std::vector<Slice> out;
    std::istringstream in(text);
    std::string w;
    bool newPage = false, keep = false;
    long long row = 0;
    while (in >> w) {
        if (w == "n") { newPage = true; continue; }
        if (w == "k") { keep = true; continue; }
        Slice s;
        s.height = std::stod(w.substr(1));
        switch (w[0]) {
            case 'd': s.kind = SliceKind::Detail; s.row = ++row; break;
            case 'h':
            case 'i':
                s.kind = SliceKind::GroupHeader;
                s.group = w[0] == 'h' ? 1 : 2;
                s.keepWithNext = true;
                s.row = row + 1;
                break;
            case 't':
            case 'u':
                s.kind = SliceKind::GroupTrailer;
                s.group = w[0] == 't' ? 1 : 2;
                s.row = row;
                break;
            case 's': s.kind = SliceKind::Summary; break;
            default: ADD_FAILURE() << "bad slice " << w;
        }
        s.newPage = newPage;
        s.keepWithNext = s.keepWithNext || keep;
        newPage = keep = false;
        out.push_back(s);
    }
    return out;
}

// Pages as "0 1 | 2 3": the slice indices of each page.
std::string layoutOf(const std::vector<Page>& pages) {
    std::string out;
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p) out += " |";
        for (const auto& s : pages[p].slices) out += " " + std::to_string(s.index);
    }
    return out.empty() ? out : out.substr(out[0] == ' ' ? 1 : 0);
}

struct Case {
    const char* name;
    double page, header, footer;
    const char* bands;
    const char* pages;
};

const Case kCases[] = {
    {"no slices still give one page", 100, 20, 10, "", ""},
    {"rows that fit stay on one page", 100, 20, 10, "d10 d10 d10 d10 d10 d10 d10", "0 1 2 3 4 5 6"},
    {"the header and footer shrink the body", 100, 20, 10, "d10 d10 d10 d10 d10 d10 d10 d10", "0 1 2 3 4 5 6 | 7"},
    {"a row exactly filling the body stays", 100, 0, 0, "d50 d50 d50", "0 1 | 2"},
    {"rows of different heights", 100, 0, 0, "d30 d30 d30 d20 d10", "0 1 2 | 3 4"},
    {"summary flows after the last row", 100, 0, 0, "d40 d40 s25", "0 1 | 2"},
    {"summary that fits stays on the last page", 100, 0, 0, "d40 d40 s20", "0 1 2"},
    {"a group header never ends a page alone", 100, 0, 0, "d40 d40 h10 d20", "0 1 | 2 3"},
    {"nested group headers move together", 100, 0, 0, "d40 d30 h10 h10 d20", "0 1 | 2 3 4"},
    {"a trailer may end a page", 100, 0, 0, "h10 d40 d40 t10 h10 d10", "0 1 2 3 | 4 5"},
    {"group on a new page", 100, 0, 0, "h10 d10 t10 n h10 d10 t10", "0 1 2 | 3 4 5"},
    {"a new page at the top of a page is not doubled", 100, 0, 0, "d50 d50 n d10", "0 1 | 2"},
    {"a group going on over a page repeats its header", 100, 0, 0, "h10 d40 d40 d40 t10", "0 1 2 | 0 3 4"},
    {"a trailer at the top of a page stands under its header", 100, 0, 0, "h10 d40 d40 t20", "0 1 2 | 0 3"},
    {"an inner group opening a page repeats the outer header only", 100, 0, 0, "h10 i10 d70 i10 d10", "0 1 2 | 0 3 4"},
    {"inner and outer headers repeat in their order", 100, 0, 0, "h10 i10 d40 d40 d20 u10 t10", "0 1 2 3 | 0 1 4 5 6"},
    {"a group that has ended is not repeated", 100, 0, 0, "h10 d80 t10 s20", "0 1 2 | 3"},
    {"a slice taller than a page stands alone", 100, 0, 0, "d10 d150 d10", "0 | 1 | 2"},
    {"a chain taller than a page flows", 100, 0, 0, "d10 k d60 k d60 d10", "0 1 | 2 3"},
    {"cards kept together move to the next page", 100, 0, 0, "k d30 k d30 d30 k d30 k d30 d30", "0 1 2 | 3 4 5"},
};

class PaginateCases : public ::testing::TestWithParam<Case> {};

TEST_P(PaginateCases, Pages) {
    const Case& c = GetParam();
    const Paginator p(c.page, c.header, c.footer);
    const auto in = slices(c.bands);
    const auto pages = p.paginate(in);
    EXPECT_EQ(layoutOf(pages), c.pages);
    // No page overfills its body unless it holds one slice only.
    for (const auto& pg : pages) {
        ASSERT_FALSE(pg.slices.empty() && !in.empty());
        if (pg.slices.size() < 2) continue;
        const auto& last = pg.slices.back();
        EXPECT_LE(last.y + in[last.index].height, p.bodyHeight() + 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, PaginateCases, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(Paginate, PositionsAndRowsOfEachPage) {
    const Paginator p(100, 20, 10);  // body 70
    const auto pages = p.paginate(slices("h10 d20 d20 d20 t10 s5"));
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].slices.size(), 4u);
    EXPECT_DOUBLE_EQ(pages[0].slices[3].y, 50);
    EXPECT_EQ(pages[0].firstRow, 1);
    EXPECT_EQ(pages[0].lastRow, 3);
    EXPECT_DOUBLE_EQ(pages[1].slices[0].y, 0);
    EXPECT_EQ(pages[1].firstRow, 3);  // the trailer of the group that ended with row 3
    EXPECT_EQ(pages[1].lastRow, 3);
}

TEST(Paginate, PageHeightBelowHeaderAndFooterStillPaginates) {
    const Paginator p(20, 15, 15);
    EXPECT_DOUBLE_EQ(p.bodyHeight(), 0);
    EXPECT_EQ(layoutOf(p.paginate(slices("d10 d10"))), "0 | 1");
}

}  // namespace
