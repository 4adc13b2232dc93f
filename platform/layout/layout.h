#pragma once
// The report layout model: what a layout file says, as values a renderer walks. A layout has
// typed retrieval arguments, the selection SQL, result columns, computed fields, bands of
// objects (texts, columns, computed fields, pictures, nested reports), groups, code tables,
// sort/filter rules and an optional update table. Tabular and grid layouts stand on a column
// grid: the layout names its columns once (detail cells, by name) and every cell of a line in the
// table says which column(s) it stands in; the loader resolves and checks those places
// (platform/layout/grid.h). Other positions are the renderer's business.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/layout/expr.h"

namespace tavo::rt { class Registry; }

namespace tavo::layout {

// The font sizes a layout may ask for, in points.
constexpr double kMinFontPoints = 1, kMaxFontPoints = 200;
// The largest row, span of rows or columns, width and section column width a layout may give: a
// page holds far fewer, and a slip (a span of 2000000000) would have the engine lay out that many.
constexpr int kMaxPlace = 2000;

enum class Style { Tabular, Freeform, Grid, Graph, Composite };
enum class ArgType { String, Number, NumberList };
enum class BandKind { Header, Detail, Summary, Footer, GroupHeader, GroupTrailer };
enum class ObjectKind { Text, Column, Compute, Picture, Report, Line };

struct Argument {
    std::string name;
    ArgType type = ArgType::String;
};

struct Column {
    std::string name;       // the layout's name, lower case
    std::string type = "number";  // number or string (informative; values keep their type)
    std::string format;     // display format
    std::string label;      // heading for exports with headers ("" = the name)
};

struct Computed {
    std::string name;  // lower case
    Expression expr;
    std::string format;
};

// A code table: shows a text for a code, from a fixed list or from a drop-down layout.
struct CodeTable {
    std::vector<std::pair<Value, std::string>> values;
    std::string layout;        // drop-down layout name (e.g. ddw_schmgt), retrieved by the renderer
    std::string dataColumn;    // its code column
    std::string displayColumn; // its text column
};

struct Object {
    ObjectKind kind = ObjectKind::Text;
    std::string name;        // lower case; may be empty for anonymous texts
    std::string text;        // text objects (as written; displayText() turns "&&" into "&")
    std::string denominator;  // a text set as a fraction: the text over a rule over this one
    std::string column;      // column objects: the column (lower case)
    Expression expr;         // compute objects
    std::string format;
    std::string file;        // pictures
    std::string report;      // nested report: the layout name
    std::vector<Expression> reportArgs;
    Expression visible;      // empty = always visible
    Expression color;        // text colour, RGB value
    Expression background;
    std::string font;
    std::string align;       // left, center, right
    int line = 0;            // line within the band
    int span = 1;            // free-form cards: cells of its section's line it spans
    std::vector<std::string> over;  // as written: a column (name or 1-based number), or first and last
    int gridFirst = -1;      // the grid columns it stands in (0-based, inclusive); -1 on a free line
    int gridLast = -1;
    int rows = 1;            // a column heading: the header lines it spans downwards from its own
    int width = 0;           // 0 = the renderer's choice
    std::string section;     // free-form layouts: the section of the card it stands in
};

// A free-form card is drawn as a column of sections, each a small table with an optional title:
// its lines are its objects' `row` numbers counted from the section's first row, its cells the
// objects of a line from left to right, each `span` cells wide. A run of left and right sections
// between full-width ones makes two columns: the left sections one under the other, the right
// ones beside them. Titles are texts like any other ("&&" prints as "&", "\r" breaks the line).
struct Section {
    std::string name;            // lower case
    std::string title;           // heading over the section ("" = none)
    std::string side = "full";   // full, left or right
    std::vector<int> widths;     // relative cell widths; empty = the renderer's choice
};

struct Band {
    BandKind kind = BandKind::Detail;
    int group = 0;  // 1-based group level for group bands
    std::vector<Object> objects;
};

struct Group {
    std::vector<std::string> by;  // lower-cased column or field names
    bool newPage = false;
};

struct UpdateTable {
    std::string table;
    std::vector<std::string> keys;     // lower-cased column names
    std::vector<std::string> columns;  // updatable columns ("" list = every column)
};

// The chart of a graph layout: one value per row, summed by category (and series).
enum class GraphType { Column, Bar, Pie };
struct Graph {
    GraphType type = GraphType::Column;
    std::string title;          // text over the chart
    Expression category;        // text of a row's category
    Expression value;           // the number a row adds to its category
    Expression series;          // empty = one series
    std::string categoryLabel;  // axis labels ("" = none)
    std::string valueLabel;
    std::string seriesLabel;    // legend title
};

struct Layout {
    std::string name;
    std::string file;     // where it was loaded from ("" when generated)
    std::string source;   // the YAML text, kept for report files
    Style style = Style::Tabular;
    std::vector<Argument> arguments;
    std::string sql;
    std::vector<Column> columns;
    std::vector<Computed> computed;
    std::vector<Band> bands;
    std::vector<Group> groups;
    std::vector<Section> sections;  // free-form cards, top to bottom
    // Tabular and grid layouts: the columns of the table, left to right, each named after the
    // detail cell that defines it (a table without `grid` has none, and so no detail cells).
    std::vector<std::string> grid;
    bool gridDeclared = false;      // the file says `grid:`
    std::map<std::string, CodeTable> codeTables;  // by column name
    std::string sort;     // "col A, col2 D"
    Expression filter;
    std::optional<UpdateTable> update;
    std::string orientation;  // portrait / landscape (renderer hint)
    std::string paper;        // a4 (default), a3, letter, legal
    std::string font;         // default font of the texts, e.g. "Arial 8" ("" = Arial 8)
    std::optional<Graph> graph;  // graph layouts

    int columnIndex(const std::string& name) const;     // case-insensitive, -1 when absent
    int argumentIndex(const std::string& name) const;
    const Computed* findComputed(const std::string& name) const;
    Object* findObject(const std::string& name);
    const Object* findObject(const std::string& name) const;
    const Band* band(BandKind kind, int group = 0) const;
    const Section* findSection(const std::string& name) const;  // case-insensitive
    bool tabular() const { return style == Style::Tabular || style == Style::Grid; }
};

using LayoutPtr = std::shared_ptr<const Layout>;

// A layout file that cannot be read: the file, the 1-based line and column, and the problem.
class LayoutError : public std::runtime_error {
public:
    LayoutError(std::string file, int line, int column, std::string problem);
    std::string file;
    int line, column;
    std::string problem;
};

// Loads a layout from YAML text (file names the source in errors). Throws LayoutError.
Layout parseLayout(const std::string& yaml, const std::string& file = "<text>");
Layout loadLayoutFile(const std::string& path);
// Finds a layout by name in the registry (exact name first, then without regard to case) and
// loads it; throws LayoutError when it is unknown or cannot be read.
Layout loadLayoutByName(const rt::Registry& reg, const std::string& name);

std::string styleName(Style s);

}  // namespace tavo::layout
