#pragma once
// The column grid of a tabular or grid layout (no display code).
//
// A layout names its table's columns once, left to right, by the names of the detail cells that
// define them:
//     grid: [sl_no, district_code, karvo_district_district_name, cls, gb, gg, ...]
// Every other cell of a table line says where it stands with `over`: one column, by name or by
// its 1-based number (`over: gb`, `over: 5`), or the first and last of the columns it spans
// (`over: [gb, gg]`). A line of the header, a group band, the summary or the footer whose cells
// carry no `over` is a free line, its cells one after the other.
//
//   ColumnGrid g(layout.grid);     g.resolve({"gb", "gg"})  ->  columns 4 to 5
//   placeCells(layout);   // resolves every `over` into gridFirst/gridLast and checks the places
//
// A table without `grid` has no columns: a detail cell of it stands in no column and is refused.
// placeCells throws GridError naming the object (its index among the bands' objects, in the layout's
// band order) and the problem; the loader turns it into file:line: problem.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/layout/layout.h"

namespace tavo::layout {

struct GridPlace {
    int first = -1, last = -1;  // 0-based, inclusive; -1 = no column (a free line)
    bool operator==(const GridPlace&) const = default;
};

class GridError : public std::runtime_error {
public:
    GridError(long object, std::string problem);
    long object;  // index among the objects of the layout's bands in order; -1 = the grid itself
    std::string problem;
};

class ColumnGrid {
public:
    explicit ColumnGrid(std::vector<std::string> names);
    int size() const { return static_cast<int>(names_.size()); }
    const std::string& name(int k) const { return names_[static_cast<size_t>(k)]; }
    // One reference: a column's name (any case) or its 1-based number; -1 when it names none.
    int column(const std::string& ref) const;
    // `over` as written (one reference, or the first and last) to the columns it covers; throws
    // std::invalid_argument with the problem when it does not fit the grid.
    GridPlace resolve(const std::vector<std::string>& over) const;

private:
    std::vector<std::string> names_;
};

// A figure: right-aligned, or a number column (without a code table) that says no alignment.
bool isFigure(const Layout& l, const Object& o);

void placeCells(Layout& l);

// A column of a table that declares its grid and that a detail cell shows under column headings
// takes those headings, top to bottom, as its label when it has none (spreadsheet and text saves
// head it so). A heading that shows a retrieval argument (a year over a column) stands in the
// label as {Name}, which a save fills in with the argument's value. In a detail of several table
// lines a column under which other lines show other figures has its line's caption first ("Class
// 9-12"); an expression that is a column
// alone labels that column as a cell of it does. A chart's category, value and series take the
// chart's names for them, and a column shown on a free line of the header or a group header
// after a caption ("District :") takes the caption.
void labelColumns(Layout& l);

// The objects of a band line by line (line number -> the band's objects on it, in order).
std::vector<std::vector<Object*>> bandLines(Band& b);

}  // namespace tavo::layout
