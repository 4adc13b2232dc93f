// Tabular and grid layouts: the table's columns are the layout's grid (declared, or fixed by the
// loader, platform/layout/grid.h); each cell stands in the columns the loader resolved. Column
// widths come from the widest text of each column, a table wider than the page is scaled down to
// it, and a narrow one gives its spare room to its name columns.
#include <algorithm>

#include "platform/layout/grid.h"
#include "platform/ui/render_core.h"

namespace tavo::ui::detail {

using layout::BandKind;
using layout::ObjectKind;

namespace {

class TabularRenderer final : public BandRenderer {
public:
    using BandRenderer::BandRenderer;

private:
    void placeCells() override;
    void takeWidths(const SliceData& s) override;
    void measureWidths() override;
    // How wide a text of a column wants its column; spanned cells are measured afterwards.
    // `measured`: the text's width when known already (-1: measured here).
    void consider(const Cell& c, const QString& text, bool heading, double measured = -1);
    double tableWidth() const override { return tableW; }
    void fitToWidth() override;

    std::vector<double> colW;    // the table's column widths
    std::vector<bool> colFixed;  // columns whose width an object fixes
    double tableW = 0;
    // What the texts seen so far ask of each column: the widest, and a width an object fixes.
    std::vector<double> want, fixed;
};

// A line of a band with a cell in the grid is a table line; the header's table lines are the
// column headings.
void TabularRenderer::placeCells() {
    boxAll = lay.style == layout::Style::Grid;
    const int total = static_cast<int>(lay.grid.size());
    std::vector<bool> figureColumn(static_cast<size_t>(total), false);
    for (const auto& l : detailBand().lines)
        for (const auto& c : l.cells)
            if (c.figure && c.obj->gridFirst >= 0 && c.obj->gridFirst == c.obj->gridLast)
                figureColumn[static_cast<size_t>(c.obj->gridFirst)] = true;
    auto place = [&](BandSpec& b, bool headings) {
        for (auto& l : b.lines) {
            for (auto& c : l.cells) {
                if (c.obj->gridFirst < 0) continue;
                c.col = c.obj->gridFirst;
                c.span = c.obj->gridLast - c.obj->gridFirst + 1;
                c.rows = c.obj->rows;
                l.grid = true;
                // A total without an alignment under a column of figures is a figure too.
                if (!headings && c.obj->align.empty() && c.obj->kind != ObjectKind::Text && c.span == 1 &&
                    figureColumn[static_cast<size_t>(c.col)])
                    c.figure = true;
            }
            l.heading = headings && l.grid;
            // A centred column heading is no title.
            if (l.heading)
                for (auto& c : l.cells) c.font = fontFor(*c.obj, BandKind::Header, false);
        }
    };
    place(header, true);
    place(footer, false);
    for (auto& b : bodyBands) place(b, false);
    colW.assign(static_cast<size_t>(std::max(total, 0)), 0.0);
    want.assign(colW.size(), 0.0);
    fixed.assign(colW.size(), 0.0);
}

// Figures and leading texts: the widest value of any row; headings: their longest word at
// least, the whole text when it is short.
void TabularRenderer::consider(const Cell& c, const QString& text, bool heading, double measured) {
    const size_t n = want.size();
    if (c.col < 0 || c.span != 1 || static_cast<size_t>(c.col) >= n) return;
    if (c.obj->width > 0) {
        fixed[static_cast<size_t>(c.col)] = std::max(fixed[static_cast<size_t>(c.col)], static_cast<double>(c.obj->width));
        return;
    }
    const Metrics& fm = metricsOf(c);
    double w = measured >= 0 ? measured : textWidth(text, fm);
    if (heading) w = std::min(w, std::max(longestWord(text, fm), 60.0));
    else if (!c.figure) w = std::min(w, kMaxTextColumn);
    else w += 4;  // figures of neighbouring columns must not run together
    want[static_cast<size_t>(c.col)] = std::max(want[static_cast<size_t>(c.col)], w + 2 * kPadX);
}

void TabularRenderer::takeWidths(const SliceData& s) {
    for (size_t li = 0; li < s.band->lines.size(); ++li) {
        const Line& l = s.band->lines[li];
        if (!l.grid) continue;
        for (size_t ci = 0; ci < l.cells.size(); ++ci) {
            const Cell& c = l.cells[ci];
            const bool measured =
                c.col >= 0 && static_cast<size_t>(c.col) < want.size() && c.span == 1 && c.obj->width <= 0;
            consider(c, s.texts[li][ci], false, measured ? takenWidth(s, li, ci) : -1);
        }
    }
}

void TabularRenderer::measureWidths() {
    if (colW.empty()) return;
    const size_t n = colW.size();
    for (const auto& l : header.lines)
        if (l.grid)
            for (const auto& c : l.cells) consider(c, objectText(*c.obj, 1, 0, 1), true);
    for (size_t k = 0; k < n; ++k) want[k] = fixed[k] > 0 ? fixed[k] : std::max(want[k], 14.0);
    colFixed.assign(n, false);
    for (size_t k = 0; k < n; ++k) colFixed[k] = fixed[k] > 0;
    // Spanned cells widen the columns under them evenly when they need more room.
    auto spanned = [&](const Cell& c, const QString& text, bool heading) {
        if (c.col < 0 || c.span < 2) return;
        const Metrics& fm = metricsOf(c);
        double need = textWidth(text, fm) + 2 * kPadX;
        if (heading) need = std::min(need, std::max(longestWord(text, fm) + 2 * kPadX, 60.0));
        double have = 0;
        const size_t last = std::min(n, static_cast<size_t>(c.col + c.span));
        for (size_t k = static_cast<size_t>(c.col); k < last; ++k) have += want[k];
        if (need > have && last > static_cast<size_t>(c.col)) {
            const double add = (need - have) / static_cast<double>(last - static_cast<size_t>(c.col));
            for (size_t k = static_cast<size_t>(c.col); k < last; ++k) want[k] += add;
        }
    };
    for (const auto& l : header.lines)
        if (l.grid)
            for (const auto& c : l.cells) spanned(c, objectText(*c.obj, 1, 0, 1), true);
    for (const auto& b : bodyBands)
        for (const auto& l : b.lines)
            for (const auto& c : l.cells)
                if (c.span > 1 && c.obj->kind == ObjectKind::Text) spanned(c, objectText(*c.obj, 0, 0, 1), false);
    colW = want;
    colX.assign(n + 1, 0.0);
    for (size_t k = 0; k < n; ++k) colX[k + 1] = colX[k] + colW[k];
    tableW = colX[n];
}

void TabularRenderer::fitToWidth() {
    if (tableW <= 0 || tableW >= contentW) return;
    // The text columns of names (wider than 40 points; else the widest text column) share up
    // to as much again of the spare room, in proportion to their widths, so a narrow table
    // reads wider while serial numbers, codes and figures stay tight.
    std::vector<bool> figure(colW.size(), false);
    for (const auto& l : detailBand().lines)
        for (const auto& c : l.cells)
            if (c.figure && c.col >= 0 && static_cast<size_t>(c.col) < figure.size()) figure[static_cast<size_t>(c.col)] = true;
    std::vector<size_t> names;
    size_t widest = colW.size();
    for (size_t k = 0; k < colW.size(); ++k) {
        if (figure[k] || colFixed[k]) continue;
        if (colW[k] > 40) names.push_back(k);
        if (widest == colW.size() || colW[k] > colW[widest]) widest = k;
    }
    if (names.empty() && widest < colW.size()) names.push_back(widest);
    double namesW = 0;
    for (size_t k : names) namesW += colW[k];
    const double spare = std::min(contentW - tableW, namesW);
    for (size_t k : names) colW[k] += spare * colW[k] / namesW;
    for (size_t k = 0; k < colW.size(); ++k) colX[k + 1] = colX[k] + colW[k];
    tableW = colX.back();
}

}  // namespace

std::unique_ptr<StyleRenderer> makeTabularRenderer(const layout::DataStore& store, RenderOptions options) {
    return built<TabularRenderer>(store, options);
}

}  // namespace tavo::ui::detail
