#include "platform/layout/grid.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/runtime/registry.h"

namespace tavo::layout {

GridError::GridError(long o, std::string p) : std::runtime_error(p), object(o), problem(std::move(p)) {}

ColumnGrid::ColumnGrid(std::vector<std::string> names) : names_(std::move(names)) {
    for (auto& n : names_) n = rt::lowerName(n);
}

int ColumnGrid::column(const std::string& ref) const {
    if (!ref.empty() && std::all_of(ref.begin(), ref.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
        if (ref.size() > 6) return -1;
        const int k = std::stoi(ref);
        return k >= 1 && k <= size() ? k - 1 : -1;
    }
    const std::string l = rt::lowerName(ref);
    for (int k = 0; k < size(); ++k)
        if (!names_[static_cast<size_t>(k)].empty() && names_[static_cast<size_t>(k)] == l) return k;
    return -1;
}

GridPlace ColumnGrid::resolve(const std::vector<std::string>& over) const {
    if (over.empty() || over.size() > 2)
        throw std::invalid_argument("over: a column, or [first, last], is expected");
    GridPlace p;
    int at[2] = {-1, -1};
    for (size_t i = 0; i < over.size(); ++i) {
        at[i] = column(over[i]);
        if (at[i] < 0)
            throw std::invalid_argument("over: '" + over[i] + "' is not a column of the grid (" +
                                        std::to_string(size()) + " columns)");
    }
    p.first = at[0];
    p.last = over.size() == 2 ? at[1] : at[0];
    if (p.last < p.first)
        throw std::invalid_argument("over: the first column '" + over[0] + "' stands right of the last '" + over[1] + "'");
    return p;
}

bool isFigure(const Layout& l, const Object& o) {
    if (o.align == "right") return true;
    if (!o.align.empty()) return false;
    if (o.kind == ObjectKind::Column) {
        const int ci = l.columnIndex(o.column);
        return ci >= 0 && l.columns[static_cast<size_t>(ci)].type == "number" && !l.codeTables.count(o.column);
    }
    return false;
}

std::vector<std::vector<Object*>> bandLines(Band& b) {
    int n = 0;
    for (const auto& o : b.objects) n = std::max(n, o.line + 1);
    std::vector<std::vector<Object*>> lines(static_cast<size_t>(n));
    for (auto& o : b.objects) lines[static_cast<size_t>(o.line)].push_back(&o);
    return lines;
}

namespace {

// How an error names a cell: by its name, else by what it shows.
std::string describe(const Object& o) {
    if (!o.name.empty()) return "'" + o.name + "'";
    if (o.kind == ObjectKind::Text) return "the text \"" + o.text + "\"";
    if (o.kind == ObjectKind::Compute) return "the expression \"" + o.expr.text() + "\"";
    return "this cell";
}

// Index of every object among the objects of all bands, in band order.
struct Indexer {
    std::map<const Object*, long> at;
    explicit Indexer(const Layout& l) {
        long k = 0;
        for (const auto& b : l.bands)
            for (const auto& o : b.objects) at[&o] = k++;
    }
    long operator()(const Object* o) const { return at.at(o); }
};

// Checks that hold with declared and inferred places alike: on a free line a right-aligned cell
// stands at the right margin, so a cell after it would run off the page.
void checkFreeLines(Layout& l, const Indexer& index) {
    for (auto& b : l.bands)
        for (const auto& line : bandLines(b)) {
            if (line.empty() || line.front()->gridFirst >= 0) continue;
            for (size_t i = 0; i + 1 < line.size(); ++i)
                if (line[i]->align == "right")
                    throw GridError(index(line[i + 1]),
                                    describe(*line[i + 1]) + " follows the right-aligned " + describe(*line[i]) +
                                        " on a free line and would stand off the page: put the right-aligned cell last");
        }
}

}  // namespace

void placeCells(Layout& l) {
    const Indexer index(l);
    if (!l.tabular()) {
        for (const auto& b : l.bands)
            for (const auto& o : b.objects)
                if (!o.over.empty() || o.rows != 1)
                    throw GridError(index(&o), std::string(o.over.empty() ? "rows" : "over") +
                                                   ": only the cells of tabular and grid layouts stand in columns");
        if (!l.grid.empty()) throw GridError(-1, "grid: only tabular and grid layouts have a column grid");
        return;
    }
    const ColumnGrid grid(l.grid);
    const Band* detail = l.band(BandKind::Detail);
    std::set<std::string> seen;
    for (int k = 0; k < grid.size(); ++k) {
        const std::string& n = grid.name(k);
        if (n.empty()) throw GridError(-1, "grid: column " + std::to_string(k + 1) + " has no name");
        if (!seen.insert(n).second) throw GridError(-1, "grid: '" + n + "' is named twice");
        if (std::all_of(n.begin(), n.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
            throw GridError(-1, "grid: '" + n + "' is a number; columns are named after their detail cells");
        const bool inDetail = detail && std::any_of(detail->objects.begin(), detail->objects.end(),
                                                    [&](const Object& o) { return o.name == n; });
        if (!inDetail) throw GridError(-1, "grid: '" + n + "' names no cell of the detail band");
    }
    for (auto& b : l.bands)
        for (auto& o : b.objects) {
            if (o.span != 1)
                throw GridError(index(&o), "span: in a table a cell spans columns with over: [first, last]");
            const int own = b.kind == BandKind::Detail && !o.name.empty() ? grid.column(o.name) : -1;
            if (own >= 0 && !o.over.empty())
                throw GridError(index(&o), describe(o) + " defines column " + std::to_string(own + 1) +
                                               " of the grid; it takes no over");
            if (own >= 0) {
                o.gridFirst = o.gridLast = own;
                continue;
            }
            if (o.over.empty()) {
                if (b.kind == BandKind::Detail)
                    throw GridError(index(&o), describe(o) + " in the detail band stands in no column: name it in grid, or give it over");
                o.gridFirst = o.gridLast = -1;
                continue;
            }
            try {
                const GridPlace p = grid.resolve(o.over);
                o.gridFirst = p.first;
                o.gridLast = p.last;
            } catch (const std::invalid_argument& e) {
                throw GridError(index(&o), e.what());
            }
        }
    for (auto& b : l.bands) {
        const auto lines = bandLines(b);
        // The columns a heading spanning rows takes on the lines below its own.
        std::vector<std::vector<const Object*>> below(lines.size(), std::vector<const Object*>(static_cast<size_t>(grid.size()), nullptr));
        for (const Object& o : b.objects) {
            if (o.rows == 1) continue;
            if (b.kind != BandKind::Header || o.gridFirst < 0)
                throw GridError(index(&o), "rows: only a column heading of the header (a cell with over) spans rows");
            const size_t last = static_cast<size_t>(o.line + o.rows - 1);
            if (last >= lines.size())
                throw GridError(index(&o), describe(o) + " spans rows " + std::to_string(o.line) + " to " + std::to_string(last) +
                                               ", but the header's last row is " + std::to_string(lines.size() - 1));
            for (size_t li = static_cast<size_t>(o.line) + 1; li <= last; ++li)
                for (int k = o.gridFirst; k <= o.gridLast; ++k) below[li][static_cast<size_t>(k)] = &o;
        }
        for (size_t li = 0; li < lines.size(); ++li) {
            const auto& line = lines[li];
            const Object* placed = nullptr;
            for (const Object* o : line)
                if (o->gridFirst >= 0) placed = o;
            if (!placed) {
                for (const Object* o : line)
                    for (const Object* t : below[li])
                        if (t)
                            throw GridError(index(o), describe(*o) + " is on a free line that " + describe(*t) +
                                                          " spans: the lines a heading spans are table lines");
                continue;
            }
            // A table line: every cell in a column, no column taken twice (nor one a heading above
            // spans down into).
            std::vector<const Object*> taken = below[li];
            for (const Object* o : line) {
                if (o->gridFirst < 0)
                    throw GridError(index(o), describe(*o) + " has no over, but " + describe(*placed) +
                                                  " on the same line stands in the grid: give every cell of a table line its column");
                for (int k = o->gridFirst; k <= o->gridLast; ++k) {
                    const Object*& t = taken[static_cast<size_t>(k)];
                    if (t)
                        throw GridError(index(o), describe(*o) + " and " + describe(*t) + " both stand in column '" +
                                                      grid.name(k) + "' on line " + std::to_string(o->line));
                    t = o;
                }
            }
        }
    }
    checkFreeLines(l, index);
}

// The counting rules of layouts that declare no grid: the table's columns come from the detail
// band, its figures (right-aligned and number cells) at the right, its leading texts at the left;
// header lines with a spanned heading or as many cells as figures are headings, their cells
// counted from the right over the figures; lines of the other bands that hold figures put them
// under the detail's figures, their first label taking the leading columns.
void inferCells(Layout& l) {
    const Indexer index(l);
    for (auto& b : l.bands)
        for (auto& o : b.objects) {
            o.gridFirst = o.gridLast = -1;
            if (o.rows != 1) throw GridError(index(&o), "rows: a heading spans rows only in a table that declares its grid");
        }
    l.grid.clear();
    if (!l.tabular()) return;
    struct Cell {
        Object* obj;
        int col = -1, span = 1;
        bool figure = false;
    };
    struct Line {
        bool grid = false;
        std::vector<Cell> cells;
    };
    auto linesOf = [&](Band* b) {
        std::vector<Line> out;
        if (!b) return out;
        for (const auto& objs : bandLines(*b)) {
            Line ln;
            for (Object* o : objs) ln.cells.push_back({o, -1, o->span, isFigure(l, *o)});
            out.push_back(std::move(ln));
        }
        return out;
    };
    Band* detailBand = nullptr;
    Band* headerBand = nullptr;
    std::vector<std::pair<Band*, std::vector<Line>>> body;  // detail first, then the others
    for (auto& b : l.bands) {
        if (b.kind == BandKind::Detail) detailBand = &b;
        if (b.kind == BandKind::Header) headerBand = &b;
    }
    std::vector<Line> header = linesOf(headerBand);
    body.emplace_back(detailBand, linesOf(detailBand));
    for (auto& b : l.bands)
        if (b.kind == BandKind::Summary || b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupTrailer)
            body.emplace_back(&b, linesOf(&b));
    std::vector<Line>& detail = body.front().second;

    int figures = 0, leading = 0;
    auto split = [](const Line& ln) {
        size_t k = 0;
        while (k < ln.cells.size() && !ln.cells[k].figure) ++k;
        return k;
    };
    for (const auto& ln : detail) {
        const size_t k = split(ln);
        int f = 0, lead = 0;
        for (size_t i = k; i < ln.cells.size(); ++i) f += ln.cells[i].span;
        for (size_t i = 0; i < k; ++i) lead += ln.cells[i].span;
        figures = std::max(figures, f);
        leading = std::max(leading, lead);
    }
    int detailCells = 0;
    for (const auto& ln : detail) {
        int n = 0;
        for (const auto& c : ln.cells) n += c.span;
        detailCells = std::max(detailCells, n);
    }
    bool inHeadings = false;
    for (auto& ln : header) {
        int n = 0;
        bool spanned = false;
        for (const auto& c : ln.cells) n += c.span, spanned = spanned || c.span > 1;
        const bool looks = !ln.cells.empty() &&
                           (spanned || (figures > 0 && n >= figures) || (figures == 0 && n >= 2 && n == detailCells));
        inHeadings = inHeadings || looks;
        ln.grid = inHeadings && !ln.cells.empty();
    }
    auto headingSplit = [&](const Line& ln, size_t& k) {
        int acc = 0;
        k = ln.cells.size();
        while (k > 0 && acc + ln.cells[k - 1].span <= figures) acc += ln.cells[--k].span;
        return acc;
    };
    for (const auto& ln : header) {
        if (!ln.grid) continue;
        size_t k;
        headingSplit(ln, k);
        leading = std::max(leading, static_cast<int>(k));
    }
    const int total = leading + figures;
    for (auto& ln : header) {
        if (!ln.grid) continue;
        size_t k;
        const int tail = headingSplit(ln, k);
        int col = total - tail;
        for (size_t i = k; i < ln.cells.size(); ++i) ln.cells[i].col = col, col += ln.cells[i].span;
        const int spare = leading - static_cast<int>(k);
        size_t widest = 0;
        for (size_t i = 0; i < k; ++i)
            if (ln.cells[i].obj->text.size() > ln.cells[widest].obj->text.size()) widest = i;
        col = 0;
        for (size_t i = 0; i < k; ++i) {
            ln.cells[i].span = 1 + (i == widest ? spare : 0);
            ln.cells[i].col = col;
            col += ln.cells[i].span;
        }
    }
    for (auto& [band, lines] : body) {
        if (!band) continue;
        for (auto& ln : lines) {
            const size_t k = split(ln);
            const bool hasFigures = k < ln.cells.size();
            if (band->kind != BandKind::Detail && !hasFigures) continue;
            ln.grid = true;
            int tail = 0;
            for (size_t i = k; i < ln.cells.size(); ++i) tail += ln.cells[i].span;
            int col = std::max(0, total - std::min(tail, figures) - (tail > figures ? tail - figures : 0));
            for (size_t i = k; i < ln.cells.size(); ++i) ln.cells[i].col = col, col += ln.cells[i].span;
            const int start = total - std::min(tail, total);
            if (band->kind == BandKind::Detail) {
                int c = std::max(0, start - static_cast<int>(k));
                for (size_t i = 0; i < k; ++i) ln.cells[i].col = c++;
            } else {
                const int spare = std::max(0, start - static_cast<int>(k));
                int c = 0;
                for (size_t i = 0; i < k; ++i) {
                    ln.cells[i].span = 1 + (i == 0 ? spare : 0);
                    ln.cells[i].col = c;
                    c += ln.cells[i].span;
                }
            }
        }
    }
    // Fixed into the objects: from here on the places are as explicit as declared ones.
    l.grid.assign(static_cast<size_t>(std::max(total, 0)), std::string());
    auto fix = [&](std::vector<Line>& lines) {
        for (auto& ln : lines) {
            if (!ln.grid || total <= 0) continue;
            for (auto& c : ln.cells) {
                const int first = std::clamp(c.col, 0, total - 1);
                c.obj->gridFirst = first;
                c.obj->gridLast = std::clamp(c.col + c.span - 1, first, total - 1);
            }
        }
    };
    fix(header);
    for (auto& [band, lines] : body) fix(lines);
    if (!detail.empty())
        for (const auto& c : detail.front().cells)
            if (c.obj->gridFirst >= 0 && c.obj->gridFirst == c.obj->gridLast && l.grid[static_cast<size_t>(c.obj->gridFirst)].empty())
                l.grid[static_cast<size_t>(c.obj->gridFirst)] = c.obj->name;
    checkFreeLines(l, index);
}

}  // namespace tavo::layout
