// Free-form layouts: one card per row. The objects without a section come first (as one
// full-width table), then the sections in the layout's order, a left section and the right one
// after it side by side; each is a part of the card, one slice of its own, and the parts of a
// card hold on to each other so a card stays on one page when it fits.
#include <algorithm>

#include "platform/ui/render_core.h"

namespace tavo::ui::detail {

using layout::BandKind;
using layout::Object;
using layout::ObjectKind;

namespace {

class CardRenderer final : public BandRenderer {
public:
    using BandRenderer::BandRenderer;

private:
    void placeCells() override;
    void addRow(std::vector<Pending>& order, long long row, layout::Slice slice) const override;
    void takeWidths(const SliceData& s) override;
    void fitToWidth() override;
    void finishSlices() override;

    std::deque<BandSpec> cardParts;  // the sections of a card, top to bottom
    // The widest text of each column of each card part (and of its sides), over every card.
    std::map<const BandSpec*, std::vector<double>> naturalW;
};

// A column of a card's table that holds only empty texts separates two tables standing side by
// side in one section: it is left blank, without boxes.
void unboxGapColumns(BandSpec& b) {
    std::map<int, bool> blank;  // column -> only empty texts so far
    auto isEmptyText = [](const Cell& c) {
        return c.obj->kind == ObjectKind::Text && c.obj->text.empty() && c.obj->background.empty() && c.obj->visible.empty();
    };
    for (const auto& l : b.lines)
        for (const auto& c : l.cells) {
            if (!c.boxed) continue;  // titles and headings across the section
            for (int k = c.col; k < c.col + c.span; ++k) {
                auto [it, added] = blank.emplace(k, true);
                it->second = it->second && c.span == 1 && isEmptyText(c);
            }
        }
    for (auto& l : b.lines)
        for (auto& c : l.cells)
            if (c.span == 1 && blank.count(c.col) && blank[c.col]) c.boxed = false;
}

void CardRenderer::placeCells() {
    cardParts.clear();
    naturalW.clear();
    const layout::Band* det = lay.band(BandKind::Detail);
    if (!det) return;
    struct Side {
        std::string title;
        std::vector<const Object*> objects;
        std::vector<int> rel;
    };
    auto sideOf = [&](const std::string& section) {
        Side s;
        for (const auto& o : det->objects)
            if (o.section == section) s.objects.push_back(&o);
        if (const layout::Section* sec = section.empty() ? nullptr : lay.findSection(section)) {
            s.title = sec->title;
            s.rel = sec->widths;
        }
        return s;
    };
    // A part: columns side by side (x and w as shares of the width), each a stack of sections.
    struct Column {
        std::vector<Side> sides;
        double x, w;
    };
    // Each column of a part is a band of its own lines, so the columns' lines keep their own
    // heights; a part of two columns paints both at its top.
    auto addPart = [&](const std::vector<Column>& columns) {
        std::vector<BandSpec> bands;
        bands.reserve(columns.size());  // cells point at the titles each band owns: no reallocation
        for (const Column& column : columns) {
            BandSpec b;
            b.band = det;
            b.kind = BandKind::Detail;
            int col = 0;
            size_t lineAt = 0;
            for (const Side& side : column.sides) {
                if (side.objects.empty() && side.title.empty()) continue;
                // A section's lines count from its first row, whether the layout numbers the rows
                // of each section from 0 or through the whole card.
                int top = side.objects.empty() ? 0 : side.objects.front()->line;
                for (const Object* o : side.objects) top = std::min(top, o->line);
                auto lineOf = [&](const Object* o) { return static_cast<size_t>(o->line - top); };
                int lines = 0, cols = static_cast<int>(side.rel.size());
                for (const Object* o : side.objects) lines = std::max(lines, o->line - top + 1);
                std::vector<int> used(static_cast<size_t>(lines), 0);
                for (const Object* o : side.objects) used[lineOf(o)] += o->span;
                for (int u : used) cols = std::max(cols, u);
                cols = std::max(cols, 1);
                const size_t first = lineAt + (side.title.empty() ? 0 : 1);
                if (b.lines.size() < first + static_cast<size_t>(lines)) b.lines.resize(first + static_cast<size_t>(lines));
                if (!side.title.empty()) {
                    Object t;
                    t.kind = ObjectKind::Text;
                    t.text = side.title;
                    b.owned.push_back(t);
                    Cell c;
                    c.obj = &b.owned.back();
                    c.col = col;
                    c.span = cols;
                    c.font = baseFont;
                    c.font.font.setBold(true);
                    b.lines[lineAt].cells.push_back(c);
                }
                std::vector<int> next(static_cast<size_t>(lines), col);
                for (const Object* o : side.objects) {
                    Cell c;
                    c.obj = o;
                    c.col = next[lineOf(o)];
                    c.span = o->span;
                    c.figure = isFigure(*o);
                    c.boxed = cols >= 2;
                    c.font = fontFor(*o, BandKind::Detail, false);
                    next[lineOf(o)] += o->span;
                    b.lines[first + lineOf(o)].cells.push_back(c);
                }
                // A bold text alone across the section heads a part of it, like the section's
                // own title: unboxed, so no frame runs past the narrower table under it.
                for (size_t li = first; li < first + static_cast<size_t>(lines); ++li) {
                    auto& cells = b.lines[li].cells;
                    if (cells.size() == 1 && cells[0].span >= cols && cells[0].obj->kind == ObjectKind::Text &&
                        cells[0].font.font.bold())
                        cells[0].boxed = false;
                }
                Segment seg;
                seg.firstCol = col;
                seg.cols = cols;
                seg.x = column.x;
                seg.w = column.w;
                seg.rel = side.rel;
                b.segments.push_back(seg);
                col += cols + 1;  // a gap column between two sections
                lineAt = first + static_cast<size_t>(lines);
            }
            if (b.segments.empty()) continue;
            for (auto& l : b.lines) l.grid = true;
            unboxGapColumns(b);
            bands.push_back(std::move(b));
        }
        if (bands.empty()) return;
        if (bands.size() == 1) {
            cardParts.push_back(std::move(bands.front()));
            return;
        }
        BandSpec part;
        part.band = det;
        part.kind = BandKind::Detail;
        part.subs = std::move(bands);
        cardParts.push_back(std::move(part));
    };
    constexpr double half = 0.49, rightX = 0.51;
    if (std::any_of(det->objects.begin(), det->objects.end(), [](const Object& o) { return o.section.empty(); }))
        addPart({{{sideOf("")}, 0.0, 1.0}});
    // A run of left and right sections between full-width ones makes two columns.
    const auto& secs = lay.sections;
    for (size_t i = 0; i < secs.size();) {
        if (secs[i].side == "full") {
            addPart({{{sideOf(secs[i].name)}, 0.0, 1.0}});
            ++i;
            continue;
        }
        Column left{{}, 0.0, half}, right{{}, rightX, half};
        for (; i < secs.size() && secs[i].side != "full"; ++i)
            (secs[i].side == "left" ? left : right).sides.push_back(sideOf(secs[i].name));
        addPart({left, right});
    }
}

// The texts of a card part (and of its sides): the natural width of each column.
void CardRenderer::takeWidths(const SliceData& s) {
    for (const auto& sub : s.subs) takeWidths(sub);
    const BandSpec& part = *s.band;
    std::vector<double>& widest = naturalW[&part];
    for (size_t li = 0; li < part.lines.size(); ++li)
        for (size_t ci = 0; ci < part.lines[li].cells.size(); ++ci) {
            const Cell& c = part.lines[li].cells[ci];
            if (c.span != 1 || c.col < 0) continue;
            const size_t k = static_cast<size_t>(c.col);
            if (widest.size() <= k) widest.resize(k + 1, 0.0);
            widest[k] = std::max(widest[k], std::min(takenWidth(s, li, ci), 2 * kMaxTextColumn) + 2 * kPadX);
        }
}

// Column widths of the card parts: the relative widths a section names, else the widest text of
// any card in each column, stretched or shrunk to the section's width.
void CardRenderer::fitToWidth() {
    std::vector<BandSpec*> bands;
    for (auto& part : cardParts) {
        if (part.subs.empty()) bands.push_back(&part);
        for (auto& sub : part.subs) bands.push_back(&sub);
    }
    for (BandSpec* bp : bands) {
        BandSpec& part = *bp;
        int cols = 0;
        for (const auto& seg : part.segments) cols = std::max(cols, seg.firstCol + seg.cols + 1);
        std::vector<double> natural = naturalW[&part];
        natural.resize(static_cast<size_t>(cols), 0.0);
        part.colX.assign(static_cast<size_t>(cols) + 1, 0.0);
        for (const auto& seg : part.segments) {
            std::vector<double> w(static_cast<size_t>(seg.cols), 1.0);
            for (int k = 0; k < seg.cols; ++k) {
                const size_t ks = static_cast<size_t>(k);
                w[ks] = ks < seg.rel.size() ? seg.rel[ks] : (seg.rel.empty() ? std::max(natural[static_cast<size_t>(seg.firstCol + k)], 10.0) : 1.0);
            }
            double sum = 0;
            for (double v : w) sum += v;
            double x = seg.x * contentW;
            for (int k = 0; k < seg.cols; ++k) {
                part.colX[static_cast<size_t>(seg.firstCol + k)] = x;
                x += w[static_cast<size_t>(k)] / sum * seg.w * contentW;
            }
            part.colX[static_cast<size_t>(seg.firstCol + seg.cols)] = x;
        }
    }
}

void CardRenderer::addRow(std::vector<Pending>& order, long long row, layout::Slice slice) const {
    slice.kind = layout::SliceKind::Section;
    for (size_t k = 0; k < cardParts.size(); ++k) {
        layout::Slice part = slice;
        part.newPage = slice.newPage && k == 0;
        part.keepWithNext = k + 1 < cardParts.size();
        order.push_back({&cardParts[k], row, 0, part});
    }
}

// Room between two cards.
void CardRenderer::finishSlices() {
    if (cardParts.empty()) return;
    for (auto& sl : slices)
        if (sl.band == &cardParts.back()) sl.height += 10;
}

}  // namespace

std::unique_ptr<StyleRenderer> makeCardRenderer(const layout::DataStore& store, RenderOptions options) {
    return built<CardRenderer>(store, options);
}

}  // namespace tavo::ui::detail
