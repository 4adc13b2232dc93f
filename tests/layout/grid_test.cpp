// The column grid: where each cell of a table stands, and what the loader refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/layout/grid.h"
#include "platform/layout/layout.h"
#include "tavo_source_dir.h"

using namespace tavo::layout;

namespace {

// A three-column table (a name, two figures) with the given header, summary and grid lines.
std::string table(const std::string& header, const std::string& summary, const std::string& grid = "grid: [a, b, c]\n",
                  const std::string& detail = "") {
    return "name: t\ncolumns:\n  - {name: a, type: string}\n  - b\n  - c\n" + grid +
           "bands:\n  header:\n    - {text: \"Title\", name: title, align: center}\n" + header +
           "  detail:\n    - {column: a}\n    - {column: b, align: right}\n    - {column: c, align: right}\n" + detail +
           "  summary:\n" + summary + "    - {text: \"note\", name: note, row: 5}\n";
}

// "name:first-last" of every named object, in band order (-1 on free lines).
std::string places(const Layout& l) {
    std::string out;
    for (const auto& b : l.bands)
        for (const auto& o : b.objects)
            if (!o.name.empty() && o.kind != ObjectKind::Column)
                out += o.name + ":" + std::to_string(o.gridFirst) + "-" + std::to_string(o.gridLast) + " ";
    return out;
}

struct Case {
    const char* what;
    std::string yaml;
    const char* expect;  // places, or (starting with '!') a part of the error
    int line = 0;        // the error's line, when it matters
};

}  // namespace

TEST(ColumnGrid, ResolvesNamesNumbersAndRanges) {
    const ColumnGrid g({"Name", "b", "c"});
    EXPECT_EQ(g.resolve({"NAME"}), (GridPlace{0, 0}));
    EXPECT_EQ(g.resolve({"3"}), (GridPlace{2, 2}));
    EXPECT_EQ(g.resolve({"b", "c"}), (GridPlace{1, 2}));
    EXPECT_EQ(g.resolve({"1", "c"}), (GridPlace{0, 2}));
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"0"}, {"4"}, {"x"}, {"c", "b"}, {}, {"a", "b", "c"}})
        EXPECT_THROW(g.resolve(bad), std::invalid_argument) << (bad.empty() ? "" : bad[0]);
}

TEST(ColumnGrid, PlacesAndRefusesCells) {
    const std::vector<Case> cases = {
        {"a heading over two figures, one over the name",
         table("    - {text: \"Name\", name: h1, row: 1, over: a}\n    - {text: \"Both\", name: h2, row: 1, over: [b, c]}\n",
               "    - {text: \"All\", name: s1, over: a}\n    - {expression: \"Sum(b)\", name: s2, over: 2}\n"),
         "title:-1--1 h1:0-0 h2:1-2 s1:0-0 s2:1-1 note:-1--1 "},
        {"a line without over is free", table("    - {text: \"Loose\", name: h1, row: 1}\n", ""), "title:-1--1 h1:-1--1 note:-1--1 "},
        {"a second detail line stands in the grid by over",
         table("", "", "grid: [a, b, c]\n", "    - {text: \"again\", name: d2, row: 1, over: a}\n    - {expression: \"c\", name: d3, row: 1, over: c}\n"),
         "title:-1--1 d2:0-0 d3:2-2 note:-1--1 "},
        {"an unknown column", table("    - {text: \"X\", row: 1, over: zz}\n", ""), "!'zz' is not a column of the grid", 10},
        {"a column number off the grid", table("    - {text: \"X\", row: 1, over: 4}\n", ""), "!'4' is not a column"},
        {"first after last", table("    - {text: \"X\", row: 1, over: [c, b]}\n", ""), "!stands right of the last"},
        {"two cells in one column",
         table("    - {text: \"X\", row: 1, over: [a, b]}\n    - {text: \"Y\", row: 1, over: b}\n", ""),
         "!both stand in column 'b'", 11},
        {"a cell of a table line without a column",
         table("    - {text: \"X\", row: 1, over: a}\n    - {text: \"Y\", row: 1}\n", ""), "!give every cell of a table line its column", 11},
        {"span in a grid layout", table("    - {text: \"X\", row: 1, span: 2, over: b}\n", ""), "!span: in a table a cell spans columns with over"},
        {"a detail cell outside the grid", table("", "", "grid: [a, b]\n"), "!in the detail band stands in no column"},
        {"a grid name that is no detail cell", table("", "", "grid: [a, b, c, d]\n"), "!'d' names no cell of the detail band", 6},
        {"a grid column named twice", table("", "", "grid: [a, b, b, c]\n"), "!'b' is named twice"},
        {"a defining cell that also says over", table("", "", "grid: [a, b, c]\n", "    - {column: a, row: 1, over: b}\n"),
         "!defines column 1 of the grid"},
        {"a cell after a right-aligned one on a free line",
         table("    - {text: \"Page\", name: p, row: 1, align: right}\n    - {text: \"lost\", name: q, row: 1}\n", ""),
         "!'q' follows the right-aligned 'p' on a free line", 11},
        {"a heading spanning two rows beside a heading over two columns and their sub-headings",
         table("    - {text: \"Name\", name: h1, row: 1, rows: 2, over: a}\n    - {text: \"Both\", name: h2, row: 1, over: [b, c]}\n"
               "    - {text: \"B\", name: h3, row: 2, over: b}\n    - {text: \"C\", name: h4, row: 2, over: c}\n",
               ""),
         "title:-1--1 h1:0-0 h2:1-2 h3:1-1 h4:2-2 note:-1--1 "},
        {"a cell in a column a heading above spans down into",
         table("    - {text: \"Name\", row: 1, rows: 2, over: a}\n    - {text: \"X\", row: 2, over: [a, b]}\n", ""),
         "!both stand in column 'a' on line 2", 11},
        {"a heading spanning past the header's last row", table("    - {text: \"Name\", row: 1, rows: 3, over: a}\n", ""),
         "!spans rows 1 to 3, but the header's last row is 1", 10},
        {"a free line under a heading spanning rows",
         table("    - {text: \"Name\", row: 1, rows: 2, over: a}\n    - {text: \"loose\", row: 2}\n", ""),
         "!is on a free line that the text \"Name\" spans", 11},
        {"rows on a cell without a column", table("    - {text: \"Name\", row: 1, rows: 2}\n    - {text: \"x\", row: 2}\n", ""),
         "!only a column heading of the header", 10},
        {"rows outside the header", table("", "    - {text: \"All\", over: a, rows: 2}\n"), "!only a column heading of the header"},
        {"rows of none", table("    - {text: \"Name\", row: 1, rows: 0, over: a}\n", ""), "!rows: a heading spans one line or more"},
        {"over outside a table",
         "name: f\nstyle: freeform\ncolumns: [a]\nbands:\n  detail:\n    - {column: a, over: a}\n", "!only the cells of tabular and grid layouts"},
        {"a table without grid: its detail cells stand in no column", table("", "", ""),
         "!'a' in the detail band stands in no column", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.expect[0] != '!') {
            Layout l;
            ASSERT_NO_THROW(l = parseLayout(c.yaml, "t.yaml"));
            EXPECT_EQ(places(l), c.expect);
            continue;
        }
        try {
            parseLayout(c.yaml, "t.yaml");
            ADD_FAILURE() << "loaded";
        } catch (const LayoutError& e) {
            EXPECT_NE(e.problem.find(c.expect + 1), std::string::npos) << e.what();
            EXPECT_EQ(e.file, "t.yaml");
            if (c.line) {
                EXPECT_EQ(e.line, c.line) << e.what();
            }
        }
    }
}

TEST(ColumnGrid, DeclaredGridNamesItsColumns) {
    const Layout l = parseLayout(table("", ""), "t.yaml");
    EXPECT_TRUE(l.gridDeclared);
    EXPECT_EQ(l.grid, (std::vector<std::string>{"a", "b", "c"}));
    // A table of no detail cells needs no grid: its lines are free lines.
    const Layout titles = parseLayout("name: t\ncolumns: [a]\nbands:\n  header:\n    - {text: \"Title\", name: title}\n", "t.yaml");
    EXPECT_FALSE(titles.gridDeclared);
    EXPECT_EQ(places(titles), "title:-1--1 ");
}

// A column shown under headings takes them as its label, top to bottom, each once; a heading
// showing an argument stands as {Name}; a label of its own stays, on one line; a column no
// detail cell shows gets none.
TEST(ColumnGrid, ColumnsTakeTheHeadingsOverThemAsLabels) {
    const std::string header =
        "    - {text: \"Place\", row: 1, rows: 2, over: a}\n"
        "    - {text: \"Pupils &&\\rTeachers\", row: 1, over: [b, c]}\n"
        "    - {expression: \" TYear \", row: 2, over: b}\n"
        "    - {text: \"Girls\", row: 2, over: c}\n"
        "    - {text: \"Pupils &&\\rTeachers\", row: 3, over: c}\n";
    const std::string args = "arguments:\n  - {name: TYear, type: string}\n";
    std::string own = table(header, "");
    own.replace(own.find("- b\n"), 4, "- {name: b, label: \"Own\\r  label\"}\n");
    const struct {
        std::string yaml;
        const char* labels;  // a;b;c
    } cases[] = {
        {args + table(header, ""), "Place;Pupils & Teachers {TYear};Pupils & Teachers Girls"},
        {args + own, "Place;Own label;Pupils & Teachers Girls"},
    };
    for (const auto& c : cases) {
        const Layout l = parseLayout(c.yaml, "t.yaml");
        std::string got;
        for (const auto& col : l.columns) got += (got.empty() && col.name == "a" ? "" : ";") + col.label;
        EXPECT_EQ(got, c.labels) << c.yaml;
    }
    // a column that no detail cell shows
    const Layout hidden = parseLayout(
        "name: t\ncolumns: [a, b]\ngrid: [a]\nbands:\n  header:\n    - {text: \"A\", row: 1, over: a}\n  detail:\n    - {column: a}\n",
        "t.yaml");
    EXPECT_EQ(hidden.columns[0].label, "A");
    EXPECT_EQ(hidden.columns[1].label, "");
    // a column after a caption on a free line of the header
    const Layout captioned = parseLayout(
        "name: t\ncolumns: [a, b, c]\ngrid: [a]\nbands:\n  header:\n    - {text: \"District :\", row: 0}\n"
        "    - {column: b, row: 0}\n    - {text: \"Year\", row: 1}\n    - {column: c, row: 1}\n  detail:\n    - {column: a}\n",
        "t.yaml");
    EXPECT_EQ(captioned.columns[1].label, "District");
    EXPECT_EQ(captioned.columns[2].label, "") << "a text without a colon is no caption";
}

// A detail of several table lines shows other figures under the same headings on each: a
// column's label says its line by the line's caption and the heading over the caption, whether
// the line shows the column itself or an expression that is the column alone; the captions of a
// single line add nothing.
TEST(ColumnGrid, ColumnsOfSeveralDetailLinesSayTheirLine) {
    const std::string head =
        "name: t\ncolumns: [b1, g1, b2, g2]\ngrid: [line, b, g]\nbands:\n  header:\n"
        "    - {text: \"Class\", row: 0, over: line}\n    - {text: \"Pupils\", row: 0, over: [b, g]}\n"
        "    - {text: \"\", row: 1, over: line}\n    - {text: \"Boys\", row: 1, over: b}\n"
        "    - {text: \"Girls\", row: 1, over: g}\n  detail:\n"
        "    - {text: \"1 - 8\", name: line, row: 0}\n    - {column: b1, name: b, row: 0}\n"
        "    - {column: g1, name: g, row: 0}\n";
    const struct {
        std::string yaml;
        const char* labels;  // b1;g1;b2;g2
    } cases[] = {
        {head + "    - {text: \"9 - 12\", row: 1, over: line}\n    - {column: b2, row: 1, over: b}\n"
                "    - {expression: \" g2 \", row: 1, over: g}\n",
         "Class 1 - 8 Pupils Boys;Class 1 - 8 Pupils Girls;Class 9 - 12 Pupils Boys;Class 9 - 12 Pupils Girls"},
        // one line: its caption is the table's, and b2 and g2 no cell shows
        {head, "Pupils Boys;Pupils Girls;;"},
        // an expression of more than the column is no cell of it
        {head + "    - {text: \"9 - 12\", row: 1, over: line}\n    - {expression: \"b2 + g2\", row: 1, over: [b, g]}\n",
         "Class 1 - 8 Pupils Boys;Class 1 - 8 Pupils Girls;;"},
    };
    for (const auto& c : cases) {
        const Layout l = parseLayout(c.yaml, "t.yaml");
        std::string got;
        for (size_t k = 0; k < l.columns.size(); ++k) got += (k ? ";" : "") + l.columns[k].label;
        EXPECT_EQ(got, c.labels) << c.yaml;
    }
}

// Every table of the shipped layouts declares its grid, so no cell of them is placed by counting.
TEST(ColumnGrid, EveryShippedTableDeclaresItsGrid) {
    int tables = 0;
    for (const char* root : {TAVO_SOURCE_DIR "/layouts", TAVO_GENERATED_LAYOUTS})
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (e.path().extension() != ".yaml") continue;
            const Layout l = loadLayoutFile(e.path().string());
            if (!l.tabular()) continue;
            ++tables;
            EXPECT_TRUE(l.gridDeclared) << e.path();
        }
    EXPECT_GT(tables, 20);
}
