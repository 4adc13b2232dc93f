#include <gtest/gtest.h>

#include "platform/layout/expr.h"
#include "platform/layout/format.h"
#include "platform/layout/layout.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/testdb.h"

#include <fstream>

using namespace tavo;
using namespace tavo::layout;

namespace {

// A scope of named values and a few rows for aggregates.
class MapScope : public EvalScope {
public:
    std::map<std::string, Value> vars;
    std::vector<Value> column;  // values of "x" per row, for aggregates
    long long row = 0;
    bool lookup(const std::string& n, Value& out) const override {
        if (n == "x" && row >= 1) {
            out = column[row - 1];
            return true;
        }
        auto it = vars.find(n);
        if (it == vars.end()) return false;
        out = it->second;
        return true;
    }
    long long currentRow() const override { return row; }
    long long rowCount() const override { return static_cast<long long>(column.size()); }
    void forEachRow(AggRange, int, const NodePtr& e, const std::function<void(const Value&)>& sink) const override {
        MapScope inner = *this;
        for (size_t r = 1; r <= column.size(); ++r) {
            inner.row = static_cast<long long>(r);
            sink(evaluateNode(*e, inner));
        }
    }
    std::string now() const override { return "2026-03-05 14:07:09"; }
};

std::string show(const Value& v) { return v.isNull() ? "null" : v.toString(); }

}  // namespace

TEST(Expression, EvaluatesTheLanguage) {
    MapScope s;
    s.vars = {{"a", Value(6)}, {"b", Value(4)}, {"z", Value(0)}, {"n", Value()}, {"t", Value("ab")}};
    s.column = {Value(1), Value(), Value(5), Value(2.5)};
    s.row = 3;
    struct Case {
        const char* expr;
        const char* want;
    } cases[] = {
        {"a + b * 2", "14"},
        {"(a + b) * 2", "20"},
        {"a / b", "1.5"},
        {"a / z", "null"},
        {"a / n", "null"},
        {"n + 1", "null"},
        {"-a ^ 2", "-36"},
        {"2 ^ 3 ^ 2", "512"},
        {"a > b And Not (b > a)", "1"},
        {"n = n Or n <> 1", "0"},
        {"If(n > 1, 'yes', 'no')", "no"},
        {"If(IsNull(a / z), 0, a / z)", "0"},
        {"'Page ' + 5 + ' of ' + 9", "Page 5 of 9"},
        {"t + n", "null"},
        {"String(1234.5, '#,##0.00')", "1,234.50"},
        {"RGB(255, 0, 0)", "255"},
        {"RGB(255,255,255)", "16777215"},
        {"Sum(x)", "8.5"},
        {"Sum(x for all)", "8.5"},
        {"Count(x)", "3"},
        {"Max(x)", "5"},
        {"Min(x for group 1)", "1"},
        {"String(Avg(x), '0.0000')", "2.8333"},
        {"GetRow()", "3"},
        {"RowCount()", "4"},
        {"String(Today(), 'dd-mmm-yyyy hh:mm:ss')", "05-Mar-2026 14:07:09"},
        {"'it''s'", "it's"},
        {"A + B", "10"},
        {"Left('2010-11', 4)", "2010"},
        {"Right('2010-11', 2)", "11"},
        {"Right('ab', 5)", "ab"},
        {"Mid('2010-11', 3, 2)", "10"},
        {"Mid('2010-11', 6)", "11"},
        {"Mid('ab', 4)", ""},
        {"Mid(n, 1)", "null"},
        {"Long('2010') - 4", "2006"},
        {"Long('20x')", "null"},
        {"Long(7.9)", "7"},
        {"String(Long(Left('1999-00', 4)) + 1) + '-' + Right(String(Long(Left('1999-00', 4)) + 2), 2)", "2000-01"},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            got = show(Expression::parse(c.expr).evaluate(s));
        } catch (const std::exception& e) {
            got = std::string("error: ") + e.what();
        }
        EXPECT_EQ(got, c.want) << c.expr;
    }
}

TEST(Expression, ReportsParseErrorsWithPosition) {
    struct Case {
        const char* expr;
        size_t pos;
    } cases[] = {
        {"a +", 3}, {"(a", 2}, {"If(a, b)", 0}, {"Foo(1)", 0}, {"a $ b", 2}, {"'open", 0},
        {"Sum(x for group)", 15}, {"a b", 2}, {"Sum(x for all", 13},
    };
    for (const auto& c : cases) {
        try {
            Expression::parse(c.expr);
            ADD_FAILURE() << "parsed: " << c.expr;
        } catch (const ExprError& e) {
            EXPECT_EQ(e.pos, c.pos) << c.expr << ": " << e.what();
        }
    }
}

TEST(Format, DisplayFormats) {
    struct Case {
        Value v;
        const char* fmt;
        const char* want;
    } cases[] = {
        {Value(2.5), "0", "3"},
        {Value(-2.5), "0", "-3"},
        {Value(2.675), "0.00", "2.68"},
        {Value(1.05), "0.0", "1.1"},
        {Value(0.1234), "0.000", "0.123"},
        {Value(1234567), "#,##0", "1,234,567"},
        {Value(0), "#,###", ""},
        {Value(12.34), "##0.0", "12.3"},
        {Value(0.5), "###0", "1"},
        {Value(0.1234), "0.00%", "12.34%"},
        {Value(7), "0.00", "7.00"},
        {Value(), "0.00", ""},
        {Value("2010-11"), "[general]", "2010-11"},
        {Value("2026-03-05 14:07:09"), "dd, mmmm yyyy hh:mm AM/PM", "05, March 2026 02:07 PM"},
        {Value("2026-12-25 00:30:00"), "dd, mmmm yyyy hh:mm AM/PM", "25, December 2026 12:30 AM"},
        {Value("2026-03-05 14:07:09"), "dd-mmm-yyyy hh:mm:ss", "05-Mar-2026 14:07:09"},
        {Value("2026-08-01"), "ddmmmyy", "01Aug26"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatValue(c.v, c.fmt), c.want) << c.fmt << " " << c.v.toString();
    EXPECT_EQ(displayText("P r i m a r y   &&   U p p e r"), "P r i m a r y   &   U p p e r");
}

TEST(LayoutLoader, ErrorsNameFileLineAndProblem) {
    struct Case {
        const char* yaml;
        int line;
        const char* problem;
    } cases[] = {
        {"name: a\nstyle: spiral\n", 2, "style"},
        {"name: a\ncolumns: [x]\ncomputed:\n  - name: y\n    expression: \"x +\"\n", 5, "expression"},
        {"name: a\ncolumns: [x]\nbands:\n  detail:\n    - column: nope\n", 5, "unknown column 'nope'"},
        {"name: a\narguments:\n  - {name: T, type: date}\n", 3, "argument type"},
        {"name: a\ncolumns: [x, X]\n", 2, "duplicate name"},
        {"name: a\n  bad: [\n", 2, ""},
        {"- just\n- a list\n", 1, "a layout file holds a map"},
        {"name: a\nwhatever: 1\n", 2, "unknown key 'whatever'"},
        {"name: a\ncolumns: [x]\ncomputed:\n  - name: c\n    expression: \"y * 2\"\n", 5, "unknown name 'y'"},
        {"name: a\nsections:\n  - {name: s}\n  - {name: S}\n", 4, "duplicate section"},
        {"name: a\nsections:\n  - {name: s, side: middle}\n", 3, "side"},
        {"name: a\nsections:\n  - {name: s, widths: [3, 0]}\n", 3, "widths"},
        {"name: a\nsections:\n  - {name: s}\nbands:\n  detail:\n    - {text: x, section: t}\n", 6, "unknown section 't'"},
    };
    for (const auto& c : cases) {
        try {
            parseLayout(c.yaml, "bad.yaml");
            ADD_FAILURE() << "loaded: " << c.yaml;
        } catch (const LayoutError& e) {
            EXPECT_EQ(e.file, "bad.yaml");
            EXPECT_EQ(e.line, c.line) << c.yaml << " -> " << e.what();
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.what();
        }
    }
}

TEST(LayoutLoader, ReadsFreeFormSections) {
    const Layout l = parseLayout(
        "name: card\nstyle: freeform\ncolumns: [x]\n"
        "sections:\n  - {name: Top, title: \" Basic Data\"}\n  - {name: l, side: left, widths: [4, 1]}\n"
        "  - {name: r, side: right}\n"
        "bands:\n  detail:\n    - {text: a, section: top}\n    - {column: x, section: L, row: 2}\n");
    ASSERT_EQ(l.sections.size(), 3u);
    EXPECT_EQ(l.sections[0].name, "top");
    EXPECT_EQ(l.sections[0].title, " Basic Data");
    EXPECT_EQ(l.sections[0].side, "full");
    EXPECT_EQ(l.sections[1].side, "left");
    EXPECT_EQ(l.sections[1].widths, (std::vector<int>{4, 1}));
    EXPECT_EQ(l.sections[2].side, "right");
    const Band* d = l.band(BandKind::Detail);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objects[0].section, "top");
    EXPECT_EQ(d->objects[1].section, "l");
    EXPECT_EQ(d->objects[1].line, 2);
    EXPECT_EQ(l.findSection("R"), &l.sections[2]);
    EXPECT_EQ(l.findSection("none"), nullptr);
}

TEST(LayoutLoader, FindsLayoutsByExactNameThenWithoutCase) {
    test::TempDir dir;
    for (const char* n : {"Dw5_CndClass", "Dw5_cndclass"}) {
        std::ofstream(dir.file(std::string(n) + ".yaml")) << "name: " << n << "\narguments:\n  - {name: A"
                                                           << n[4] << ", type: string}\n";
    }
    rt::Registry reg;
    reg.addLayoutFolder(dir.path(), "host");
    EXPECT_EQ(loadLayoutByName(reg, "Dw5_CndClass").arguments[0].name, "AC");
    EXPECT_EQ(loadLayoutByName(reg, "Dw5_cndclass").arguments[0].name, "Ac");
    EXPECT_EQ(loadLayoutByName(reg, "DW5_CNDCLASS").name.substr(0, 3), "Dw5");
    EXPECT_THROW(loadLayoutByName(reg, "dw_none"), LayoutError);
}
