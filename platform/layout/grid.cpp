/*
 * Places the cells of a tabular layout into numbered grid columns, refuses arrangements that would
 * collide or run off the page, and gives the layout's columns readable labels. placeCells writes
 * gridFirst and gridLast into every cell of such a layout, with -1 for a cell on a free line, and
 * throws a GridError at the first rule broken. labelColumns reads these positions to find the
 * headings above a figure, so it has to run after placement. Both change the layout in place and
 * hold pointers into its bands, whose object lists must not grow or move meanwhile.
 */
#include "platform/layout/grid.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/db/text.h"
#include "platform/layout/format.h"
#include "platform/runtime/registry.h"

namespace tavo::layout {

// The base class is built first and copies p, so moving p into problem afterwards is in order.
// object is the cell's index over all bands, or -1 when the fault lies in the grid itself.
GridError::GridError(long o, std::string p) : std::runtime_error(p), object(o), problem(std::move(p)) {}

// Names are lowered once here, so that column has only the reference left to lower.
ColumnGrid::ColumnGrid(std::vector<std::string> names) : names_(std::move(names)) {
    for (auto& n : names_) n = text::lower(n);
}

int ColumnGrid::column(const std::string& ref) const {
    // Digits alone are a position counted from 1, so "3" gives index 2. The empty test is needed
    // because all_of is true for an empty text, which std::stoi would then throw on.
    if (!ref.empty() && std::all_of(ref.begin(), ref.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
        // Keeps std::stoi within the range of int; a longer number counts as no column.
        if (ref.size() > 6) return -1;
        const int k = std::stoi(ref);
        return k >= 1 && k <= size() ? k - 1 : -1;
    }
    // Unnamed columns are skipped, so an empty reference finds nothing. The first match wins.
    const std::string l = text::lower(ref);
    for (int k = 0; k < size(); ++k)
        if (!names_[static_cast<size_t>(k)].empty() && names_[static_cast<size_t>(k)] == l) return k;
    return -1;
}

// Turns one or two references into an inclusive range of 0-based columns. It knows nothing of the
// cell concerned, so it throws invalid_argument and placeCells adds the cell's index.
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
    // A single reference is a range of one column. Order is judged by place in the grid, so with
    // columns a, b, c the pair [c, a] is refused.
    p.last = over.size() == 2 ? at[1] : at[0];
    if (p.last < p.first)
        throw std::invalid_argument("over: the first column '" + over[0] + "' stands right of the last '" + over[1] + "'");
    return p;
}

bool isFigure(const Layout& l, const Object& o) {
    // An alignment that is set decides alone. Only a cell without one is judged by its column:
    // numeric, and not shown through a code table.
    if (o.align == "right") return true;
    if (!o.align.empty()) return false;
    if (o.kind == ObjectKind::Column) {
        const int ci = l.columnIndex(o.column);
        return ci >= 0 && l.columns[static_cast<size_t>(ci)].type == "number" && !l.codeTables.count(o.column);
    }
    return false;
}

// Groups the cells by line, in band order within each. A line number without cells gives an empty
// entry, so callers must allow for that. Line numbers are used as indexes and must not be
// negative; the pointers hold only while b.objects is unchanged.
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
    // Names are optional, so the text or expression helps to find an unnamed cell.
    if (!o.name.empty()) return "'" + o.name + "'";
    if (o.kind == ObjectKind::Text) return "the text \"" + o.text + "\"";
    if (o.kind == ObjectKind::Compute) return "the expression \"" + o.expr.text() + "\"";
    return "this cell";
}

// Index of every object among the objects of all bands, in band order.
struct Indexer {
    // Keyed by address, so it serves the very layout it was built from and no copy of it; at()
    // throws for an object it does not know.
    std::map<const Object*, long> at;
    explicit Indexer(const Layout& l) {
        long k = 0;
        for (const auto& b : l.bands)
            for (const auto& o : b.objects) at[&o] = k++;
    }
    long operator()(const Object* o) const { return at.at(o); }
};

// On a free line a right-aligned cell stands at the right margin, so a cell after it would run
// off the page.
void checkFreeLines(Layout& l, const Indexer& index) {
    for (auto& b : l.bands)
        for (const auto& line : bandLines(b)) {
            // The first cell can speak for the whole line because placeCells has already made sure
            // that a line stands in the grid entirely or not at all. Running this check earlier
            // would break that assumption.
            if (line.empty() || line.front()->gridFirst >= 0) continue;
            for (size_t i = 0; i + 1 < line.size(); ++i)
                if (line[i]->align == "right")
                    throw GridError(index(line[i + 1]),
                                    describe(*line[i + 1]) + " follows the right-aligned " + describe(*line[i]) +
                                        " on a free line and would stand off the page: put the right-aligned cell last");
        }
}

}  // namespace

// Works in stages that build on each other: the grid's names, the columns of each cell, collisions
// line by line, and last the free lines. A throw may leave cells already placed, so the layout is
// not to be used after an error.
void placeCells(Layout& l) {
    const Indexer index(l);
    // Other layouts have no grid, so settings that need one are refused rather than silently
    // ignored.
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
        // The names are already in lower case here, so "Qty" and "qty" count as the same name.
        if (!seen.insert(n).second) throw GridError(-1, "grid: '" + n + "' is named twice");
        // A name of digits could not be reached, since ColumnGrid::column reads digits as a
        // position.
        if (std::all_of(n.begin(), n.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
            throw GridError(-1, "grid: '" + n + "' is a number; columns are named after their detail cells");
        // The cell's name is compared as it stands with the lower-cased grid name.
        const bool inDetail = detail && std::any_of(detail->objects.begin(), detail->objects.end(),
                                                    [&](const Object& o) { return o.name == n; });
        if (!inDetail) throw GridError(-1, "grid: '" + n + "' names no cell of the detail band");
    }
    for (auto& b : l.bands)
        for (auto& o : b.objects) {
            if (o.span != 1)
                throw GridError(index(&o), "span: in a table a cell spans columns with over: [first, last]");
            // A detail cell that carries a grid name defines that column, and its place follows
            // from the name. In other bands a name has no such effect and only over places a cell.
            const int own = b.kind == BandKind::Detail && !o.name.empty() ? grid.column(o.name) : -1;
            if (own >= 0 && !o.over.empty())
                throw GridError(index(&o), describe(o) + " defines column " + std::to_string(own + 1) +
                                               " of the grid; it takes no over");
            if (own >= 0) {
                o.gridFirst = o.gridLast = own;
                continue;
            }
            // Outside the detail band a cell without over stands on a free line, marked by -1; the
            // detail band has no free lines.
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
                // Adds the index of the cell to the message, so that the error can be traced to
                // it.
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
            // The heading's own line is left out, because the cell is entered there with its
            // neighbours further down; marking it here would make it collide with itself.
            for (size_t li = static_cast<size_t>(o.line) + 1; li <= last; ++li)
                for (int k = o.gridFirst; k <= o.gridLast; ++k) below[li][static_cast<size_t>(k)] = &o;
        }
        for (size_t li = 0; li < lines.size(); ++li) {
            const auto& line = lines[li];
            const Object* placed = nullptr;
            // Any cell in a column makes this a table line; the last one found serves as the
            // example in the error.
            for (const Object* o : line)
                if (o->gridFirst >= 0) placed = o;
            if (!placed) {
                // A spanned line may be empty, and then this loop does nothing, but it may not
                // hold free cells, which would print across the heading.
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
                // Each column of the range is claimed in turn, so cells over columns 1 to 2 and 2
                // to 3 collide in column 2. A heading reaching down from above has claimed its
                // columns beforehand.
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
    // Comes last because it relies on every line being wholly in the grid or wholly free.
    checkFreeLines(l, index);
}

namespace {

// A heading's text as the page shows it, one blank between words.
std::string shownText(const std::string& t) {
    std::string out;
    for (char c : displayText(t)) {
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        // A blank is kept only after a character that is not one, which drops leading blanks and
        // shortens runs; at most one is left at the end for the loop below. "  Net\n total "
        // becomes "Net total".
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The columns a table's cells show, labelled with the headings over them.
void labelTableColumns(Layout& l) {
    const Band* header = l.band(BandKind::Header);
    const Band* detail = l.band(BandKind::Detail);
    // Without a declared grid, a header and a detail band there are no headings to match with
    // figures.
    if (!l.gridDeclared || !header || !detail) return;
    const auto shown = shownText;
    struct Heading {
        int line, first, last;
        std::string text;
    };
    std::vector<Heading> heads;
    for (const auto& o : header->objects) {
        if (o.gridFirst < 0) continue;
        std::string text;
        if (o.kind == ObjectKind::Text) {
            text = shown(o.text);
        } else if (o.kind == ObjectKind::Compute) {
            const std::string e = text::trim(o.expr.text());
            // A heading that is nothing but an argument has no fixed text, so the label holds the
            // argument's name in braces, as in "{year}".
            for (const auto& a : l.arguments)
                if (text::lower(a.name) == text::lower(e)) text = "{" + a.name + "}";
        }
        if (!text.empty()) heads.push_back({o.line, o.gridFirst, o.gridLast, text});
    }
    // Upper headings come first in a label. The sort is stable, so headings of one line keep the
    // order they have in the band.
    std::stable_sort(heads.begin(), heads.end(), [](const Heading& a, const Heading& b) { return a.line < b.line; });
    // A heading counts when it covers all columns of the cell. With "Sales" over columns 1 to 3
    // and "Net" below it over column 2, a cell in column 2 gets both words; a text already present
    // is not added again.
    const auto headingsOver = [&heads](const Object& cell, std::vector<std::string>& words) {
        for (const auto& h : heads)
            if (h.first <= cell.gridFirst && cell.gridLast <= h.last &&
                std::find(words.begin(), words.end(), h.text) == words.end())
                words.push_back(h.text);
    };
    // A detail of several table lines (the classes 1 - 8 on one, 9 - 12 on the next) shows other
    // figures of the same kind under the same headings on each: the captions of a line, under
    // their own headings, say which figures a column holds.
    std::set<int> tableLines;
    for (const auto& o : detail->objects)
        if (o.gridFirst >= 0) tableLines.insert(o.line);
    const bool severalLines = tableLines.size() > 1;
    // The detail cell that shows a column: the column's own, else an expression that is the
    // column alone (a figure of a later line).
    const auto cellOf = [&](const std::string& name) -> const Object* {
        const Object* computed = nullptr;
        // The column's own cell ends the search wherever it stands; an expression is only
        // remembered, the first one found, in case no such cell turns up.
        for (const auto& o : detail->objects) {
            if (o.gridFirst < 0) continue;
            if (o.kind == ObjectKind::Column && o.column == name) return &o;
            if (!computed && o.kind == ObjectKind::Compute && text::lower(text::trim(o.expr.text())) == name)
                computed = &o;
        }
        return computed;
    };
    for (auto& c : l.columns) {
        // A label that is already set is kept.
        if (!c.label.empty()) continue;
        const Object* cell = cellOf(c.name);
        if (!cell) continue;
        std::vector<std::string> words;
        // the figures of a grid column that other lines show too
        const bool shared = severalLines && std::any_of(detail->objects.begin(), detail->objects.end(), [&](const Object& o) {
            // Two ranges overlap when each starts no later than the other ends; only cells on
            // other lines count.
            return o.line != cell->line && o.gridFirst >= 0 && o.gridFirst <= cell->gridLast && cell->gridFirst <= o.gridLast;
        });
        if (shared)
            for (const auto& o : detail->objects)
                if (o.kind == ObjectKind::Text && o.line == cell->line && o.gridFirst >= 0 && !shown(o.text).empty()) {
                    // Each caption follows its own headings, and the figure's headings come last.
                    // With "Group" over the caption "Girls" and "Total" over the figure, the label
                    // is "Group Girls Total".
                    headingsOver(o, words);
                    words.push_back(shown(o.text));
                }
        headingsOver(*cell, words);
        for (const auto& w : words) c.label += (c.label.empty() ? "" : " ") + w;
    }
}

}  // namespace

// Sources are tried in order of preference: the label already given, the table's headings, the
// chart's names, then a caption on a free line. Each step fills only labels that are still empty,
// so changing their order changes the result.
void labelColumns(Layout& l) {
    for (auto& c : l.columns) c.label = shownText(c.label);  // a label is one line, one blank between words
    labelTableColumns(l);
    const auto shown = shownText;
    // A chart's category, value and series, each a column alone, take the chart's names for them.
    if (l.graph)
        for (const auto& [e, label] : {std::pair{&l.graph->category, &l.graph->categoryLabel},
                                       std::pair{&l.graph->value, &l.graph->valueLabel},
                                       std::pair{&l.graph->series, &l.graph->seriesLabel}})
            for (auto& c : l.columns)
                if (c.label.empty() && text::lower(text::trim(e->text())) == c.name) c.label = shown(*label);
    // A column shown on a free line of the header or a group header after a caption ("District :")
    // takes the caption.
    for (auto& c : l.columns) {
        if (!c.label.empty()) continue;
        for (const auto& b : l.bands) {
            if (b.kind != BandKind::Header && b.kind != BandKind::GroupHeader) continue;
            // The nearest earlier cell of this band that is not in the grid; starting at null for
            // each band keeps a caption from reaching into the next one.
            const Object* before = nullptr;
            for (const auto& o : b.objects) {
                if (o.kind == ObjectKind::Column && o.column == c.name && o.gridFirst < 0 && before &&
                    before->line == o.line && before->kind == ObjectKind::Text) {
                    std::string t = shown(before->text);
                    // Only a text ending in a colon counts as a caption: "District :" gives
                    // "District". A text that is just ":" gives an empty label, and the search
                    // goes on.
                    if (!t.empty() && t.back() == ':') {
                        t.pop_back();
                        while (!t.empty() && t.back() == ' ') t.pop_back();
                        c.label = t;
                    }
                }
                // Set after the test, so that a cell is not taken as its own caption. Grid cells
                // are passed over and do not part a caption from its value.
                if (o.gridFirst < 0) before = &o;
            }
            // The first band that yields a caption wins; within one band a later match replaces an
            // earlier one.
            if (!c.label.empty()) break;
        }
    }
}

}  // namespace tavo::layout
