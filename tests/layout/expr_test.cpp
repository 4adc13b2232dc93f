/*
 * Checks the expression language, the display formats, the rounding and the YAML layout loader
 * against tables of inputs and expected results. An expression is parsed, then evaluated against a
 * scope that supplies names, the current row and the rows of an aggregate; show turns the result
 * into text, so one table can hold numbers, texts and nulls. Refusals are tested through the
 * exceptions: ExprError carries a position in the expression, LayoutError a file, a line and a
 * problem. The tables share no state between tests, and a failed expectation names its input, so
 * the loop can go on to the next case.
 */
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
    // Found by exact spelling. The case "A + B" therefore works only if the parser hands names
    // over in lower case, because the keys here are "a" and "b".
    std::map<std::string, Value> vars;
    // Row r is at index r - 1, since rows count from 1.
    std::vector<Value> column;  // values of "x" per row, for aggregates
    // 0 means no current row: "x" is then looked up in vars like any other name. Otherwise it must
    // lie in 1 to column.size(), as lookup indexes column with it unchecked.
    long long row = 0;
    bool lookup(const std::string& n, Value& out) const override {
        // The column hides a variable named "x" while a row is set. Without the test for row >= 1,
        // row 0 would index column with -1.
        if (n == "x" && row >= 1) {
            out = column[row - 1];
            return true;
        }
        auto it = vars.find(n);
        // False means an unknown name, which is not the same as a known name whose value is null,
        // such as "n" in the first test.
        if (it == vars.end()) return false;
        out = it->second;
        return true;
    }
    long long currentRow() const override { return row; }
    long long rowCount() const override { return static_cast<long long>(column.size()); }
    // Evaluates the aggregate's operand once per row and passes the result on, nulls included;
    // leaving nulls out is the aggregate's work. The range and the group number are ignored, so
    // "Sum(x)", "Sum(x for all)" and "Min(x for group 1)" go over the same rows here.
    void forEachRow(AggRange, int, const NodePtr& e, const std::function<void(const Value&)>& sink) const override {
        // A copy, because the method is const and the row of the outer scope must stay as it was
        // for the rest of the expression.
        MapScope inner = *this;
        for (size_t r = 1; r <= column.size(); ++r) {
            // Set before the operand is evaluated: lookup finds "x" through this row.
            inner.row = static_cast<long long>(r);
            sink(evaluateNode(*e, inner));
        }
    }
    // Fixed, so that the expected text of Today() holds on any day.
    std::string now() const override { return "2026-03-05 14:07:09"; }
};

// Keeps null apart from empty text: "Mid('ab', 4)" must give "" but "Mid(n, 1)" must give null.
std::string show(const Value& v) { return v.isNull() ? "null" : v.toString(); }

}  // namespace

// Precedence, null handling, aggregates and the built-in functions. "-a ^ 2" is -36 because the
// power binds before the sign, and "2 ^ 3 ^ 2" is 2 ^ 9 = 512 because powers group from the right.
TEST(Expression, EvaluatesTheLanguage) {
    MapScope s;
    // "z" is there for division by zero, which must give null, and "n" for null operands, which
    // make arithmetic null but a comparison 0.
    s.vars = {{"a", Value(6)}, {"b", Value(4)}, {"z", Value(0)}, {"n", Value()}, {"t", Value("ab")}};
    // The null in row 2 counts for nothing: the sum is 1 + 5 + 2.5 = 8.5, the count 3 and the
    // average 8.5 / 3 = 2.8333, while RowCount() still gives 4.
    s.column = {Value(1), Value(), Value(5), Value(2.5)};
    s.row = 3;
    // The rounding inside Ceiling decides the result: 401 / 40 - 10 is 0.025, which rounds to 0.0
    // and stays 0, whereas 405 / 40 - 10 is 0.125, which rounds to 0.1 and goes up to 1. RGB puts
    // red in the lowest byte, so pure red is 255.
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
        // a requirement: the shortfall rounded to one decimal, then up to a whole number
        {"Ceiling(Round(401 / 40 - 10, 1))", "0"},
        {"Ceiling(Round(405 / 40 - 10, 1))", "1"},
        {"Round(2.675, 2)", "2.68"},
        {"Round(-0.25, 1)", "-0.3"},
        {"Ceiling(-1.5)", "-1"},
        {"Ceiling(n)", "null"},
        {"Round(a, n)", "null"},
        {"String(Long(Left('1999-00', 4)) + 1) + '-' + Right(String(Long(Left('1999-00', 4)) + 2), 2)", "2000-01"},
    };
    for (const auto& c : cases) {
        std::string got;
        // An exception becomes the result's text, so a case that throws fails with its message and
        // the cases after it still run.
        try {
            got = show(Expression::parse(c.expr).evaluate(s));
        } catch (const std::exception& e) {
            got = std::string("error: ") + e.what();
        }
        EXPECT_EQ(got, c.want) << c.expr;
    }
}

// The position counts characters from 0 and points at the start of the offending token, or at the
// end of the text when something is missing: "(a" gives 2, its length. A call with the wrong
// number of arguments is reported at the function's name, and an open quote at the quote.
TEST(Expression, ReportsParseErrorsWithPosition) {
    struct Case {
        const char* expr;
        // In "Sum(x for group)" the number is missing where the ')' stands, at 15.
        size_t pos;
    } cases[] = {
        {"a +", 3}, {"(a", 2}, {"If(a, b)", 0}, {"Foo(1)", 0}, {"a $ b", 2}, {"'open", 0},
        {"Sum(x for group)", 15}, {"a b", 2}, {"Sum(x for all", 13}, {"1.2.3", 0}, {"a + 12abc", 4},
        {"1..2", 0}, {"2 * 3.5e2x", 4},
    };
    for (const auto& c : cases) {
        try {
            Expression::parse(c.expr);
            // Reached only when parse returned without throwing.
            ADD_FAILURE() << "parsed: " << c.expr;
        } catch (const ExprError& e) {
            EXPECT_EQ(e.pos, c.pos) << c.expr << ": " << e.what();
        }
    }
}

// A text takes part as a number only if the whole of it is one, with blanks around it allowed. For
// any other text "=", "<", ">" and ">=" against a number are all 0 and "<>" is 1.
TEST(Expression, TextAgainstNumbers) {
    MapScope s;
    // "0915" equals 915 as a number, yet "code + 1" joins to "09151" because + prefers text; "code
    // - 1" has no text meaning and gives 914.
    s.vars = {{"code", Value("0915")}, {"name", Value("abc")}, {"zero", Value(0)}, {"pad", Value(" 12 ")}};
    // The text "7" adds up as a number and "x" does not: the sum is 3 + 10 + 7 = 20 and the
    // average 20 / 3 = 6.67. Count gives 4, since "x" is not null.
    s.column = {Value(3), Value("x"), Value(10), Value("7")};
    struct Case {
        const char* expr;
        const char* want;
    } cases[] = {
        {"'abc' = 0", "0"},
        {"name = zero", "0"},
        {"'abc' <> 0", "1"},
        {"'abc' < 1", "0"},
        {"'abc' > 1", "0"},
        {"'abc' >= 0", "0"},
        {"code = 915", "1"},
        {"pad = 12", "1"},
        {"'12abc' = 12", "0"},
        {"'0x10' = 16", "0"},
        {"'10' < '9'", "1"},  // two texts compare as texts
        {"10 < '9'", "0"},
        {"'abc' * 2", "null"},
        {"-name", "null"},
        {"code + 1", "09151"},  // + joins when a side is text
        {"code - 1", "914"},
        {"If(name, 'y', 'n')", "n"},
        {"If('12abc', 'y', 'n')", "n"},
        {"If('yes', 'y', 'n')", "y"},
        {"Max(x)", "x"},  // other texts after every number
        {"Min(x)", "3"},
        {"Sum(x)", "20"},  // texts that are no number are left out
        {"String(Avg(x), '0.00')", "6.67"},
        {"Count(x)", "4"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(Expression::parse(c.expr).evaluate(s)), c.want) << c.expr;
}

// Positions and lengths are in code points, neither bytes nor the signs a reader sees: "Right(hi,
// 3)" starts with a combining sign, U+094D.
TEST(Expression, TextFunctionsCountCharacters) {
    MapScope s;
    // "नई दिल्ली" (New Delhi): 9 characters in 25 bytes; "Ağrı": 4 characters in 6 bytes.
    s.vars = {{"hi", Value("\u0928\u0908 \u0926\u093F\u0932\u094D\u0932\u0940")}, {"tr", Value("A\u011Fr\u0131")}};
    // Positions count from 1 and Pos gives 0 for not found. In "hi" U+0932 is the 6th and the 8th
    // character, so a search from 7 must give 8, still counted from the start of the text.
    struct Case {
        const char* expr;
        const char* want;
    } cases[] = {
        {"Len(hi)", "9"},
        {"Left(hi, 2)", "\u0928\u0908"},
        {"Right(hi, 3)", "\u094D\u0932\u0940"},
        {"Mid(hi, 4, 2)", "\u0926\u093F"},
        {"Mid(hi, 4)", "\u0926\u093F\u0932\u094D\u0932\u0940"},
        {"Pos(hi, ' ')", "3"},
        {"Pos(hi, '\u0932')", "6"},
        {"Pos(hi, '\u0932', 7)", "8"},
        {"Pos(hi, 'x')", "0"},
        {"Len(tr)", "4"},
        {"Right(tr, 2)", "r\u0131"},
        {"Left(tr, 2) + '|' + Mid(tr, 3)", "A\u011F|r\u0131"},
        {"Len('')", "0"},
        {"Pos('', 'a')", "0"},
        {"Len(IsNull(1))", "1"},
        {"Left('ab', -1)", ""},
        {"Mid('ab', 0, 1)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(show(Expression::parse(c.expr).evaluate(s)), c.want) << c.expr;
    // A stray byte that is no UTF-8 counts as a character, a cut-off sequence as one; nothing
    // reads past the text.
    s.vars["bad"] = Value(std::string("a\x80\xE0\xA4"));
    // Four bytes make three characters: "a", the stray 0x80, and 0xE0 0xA4 together as the cut-off
    // one.
    EXPECT_EQ(show(Expression::parse("Len(bad)").evaluate(s)), "3");
    EXPECT_EQ(show(Expression::parse("Right(bad, 1)").evaluate(s)), "\xE0\xA4");
}

// The section is chosen by the value as rounded, not as given: 0.04 under "0.0" shows as 0.0 and
// so takes the zero section, "nil". In dates "m" means minutes beside hours or seconds, as in
// "h:mm" and "mm:ss", and the month elsewhere.
TEST(Format, DisplayFormats) {
    struct Case {
        // A Value and not a double, because null has a section of its own and texts follow rules
        // of their own: "-7.25" is read as a number and takes the negative section, giving
        // "(7.3)".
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
        // literals: plain in a number section, quoted or escaped anywhere
        {Value(1234), "$#,##0", "$1,234"},
        {Value(-1234), "$#,##0", "-$1,234"},
        {Value(12.345), "0.0 pct", "12.3 pct"},
        {Value(12.345), "0.0 \"%\"", "12.3 %"},
        {Value(0.5), "0\\%", "1%"},
        {Value(7), "\"No. \"0", "No. 7"},
        {Value(7), "\\#0", "#7"},
        {Value(1234.5), "Rs #,##0.00 only", "Rs 1,234.50 only"},
        // sections: positive;negative;zero;null
        {Value(-1234), "#,##0;(#,##0)", "(1,234)"},
        {Value(1234), "#,##0;(#,##0)", "1,234"},
        {Value(0), "#,##0;(#,##0)", "0"},
        {Value(-0.2), "#,##0;(#,##0)", "0"},  // shows as zero: no sign, no brackets
        {Value(0), "0.0;-0.0;\"nil\"", "nil"},
        {Value(0.04), "0.0;-0.0;\"nil\"", "nil"},
        {Value(-3), "0.0;-0.0;\"nil\"", "-3.0"},
        {Value(), "0.0;-0.0;\"nil\";\"n/a\"", "n/a"},
        {Value(), "0.0;-0.0;nil;n/a", "n/a"},
        {Value(0), "0;-0;", ""},
        {Value(-5), "0;;0", ""},
        // digit placeholders
        {Value(5), "000", "005"},
        {Value(0.5), "#.00", ".50"},
        {Value(2.5), "0.0#", "2.5"},
        {Value(2.125), "0.0#", "2.13"},
        {Value(-2.5), "0.00%", "-250.00%"},
        {Value(1e15), "#,##0", "1,000,000,000,000,000"},
        {Value(0.000001), "0.000000", "0.000001"},
        {Value(-0.0001), "0.00", "0.00"},
        // texts under a number format: a whole number is formatted, any other text shows as it is
        {Value("12abc"), "0.00", "12abc"},
        {Value(" 12 "), "0.00", "12.00"},
        {Value("-7.25"), "#,##0.0;(#,##0.0)", "(7.3)"},
        {Value("0x10"), "0", "0x10"},
        {Value("Total"), "#,##0", "Total"},
        // dates and times
        {Value("2026-03-05 14:07:09"), "mm:ss", "07:09"},
        {Value("2026-03-05 14:07:09"), "h:mm", "14:07"},
        {Value("2026-03-05 14:07:09"), "m/d/yyyy", "3/5/2026"},
        {Value("14:07:09"), "hh:mm:ss AM/PM", "02:07:09 PM"},
        {Value("14:07"), "mm:ss", "07:00"},
        {Value("2026-03-05"), "dddd, d mmmm yyyy", "Thursday, 5 March 2026"},
        {Value("2026-03-08"), "ddd dd-mm-yy", "Sun 08-03-26"},
        {Value("2026-03-05"), "dd \"of\" mmmm", "05 of March"},
        {Value("2026-03-05"), "dd-mmm-'yy", "05-Mar-'26"},
        {Value("2026-03-05T14:07:09.250"), "hh:mm:ss", "14:07:09"},
        {Value("14:07"), "dd-mm-yyyy", "14:07"},  // a time has no day: shown as it is
        {Value("not a date"), "dd-mm-yyyy", "not a date"},
        {Value("2026-13-05"), "dd-mm-yyyy", "2026-13-05"},
        {Value(20260305), "dd-mm-yyyy", "20260305"},
        {Value(2.5), "[General]", "2.5"},
        {Value(2.5), "", "2.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatValue(c.v, c.fmt), c.want) << c.fmt << " " << c.v.toString();
    // Only the doubled ampersand shrinks to one; the runs of blanks must stay.
    EXPECT_EQ(displayText("P r i m a r y   &&   U p p e r"), "P r i m a r y   &   U p p e r");
}

// The message depends on how the text was read: "bold" holds the date letter d and is refused for
// its "b", while "abc" is refused as a number format without a digit. After a digit placeholder
// letters are plain text, so "0.0 days" passes.
TEST(Format, RefusesWhatIsNoFormat) {
    struct Case {
        const char* fmt;
        const char* problem;  // part of the message; "" for a format
    } cases[] = {
        {"#,##0", ""}, {"0.00%", ""}, {"dd, mmmm yyyy hh:mm AM/PM", ""}, {"[general]", ""}, {"", ""},
        {"#,##0;(#,##0);-;n/a", ""}, {"0.0 \"days\"", ""}, {"0.0 days", ""},
        {"currency", "'c' is no date code"},
        {"abc", "no digit placeholder"},
        {"bold", "'b' is no date code"},
        {"dd mmm yyyy at hh:mm", "'a' is no date code"},
        {"0.0.0", "two decimal points"},
        {"0 - 0", "must stand together"},
        {"0.0,0", "after the decimal point"},
        {"\"open", "quote is not closed"},
        {"0\\", "ends in a '\\'"},
        {"[red]0", "[red] is not known"},
        {"[general];0", "[General] is a format of its own"},
        {"0;0;0;0;0", "more than four sections"},
        {"0;dd-mm", "mix numbers and dates"}, {"0;0;bold", "section 3: 'b' is no date code"},
        {";0", "no digit placeholder"},
        {"0.0000000000000000", "more than 15 decimals"},
    };
    for (const auto& c : cases) {
        const std::string p = formatProblem(c.fmt);
        // An accepted format needs a branch of its own: searching for "" finds a match in any
        // message, so the check below would pass for a refused format too.
        if (!*c.problem) EXPECT_EQ(p, "") << c.fmt;
        else EXPECT_NE(p.find(c.problem), std::string::npos) << c.fmt << " -> " << p;
    }
    // A text that is no format leaves the value as it is.
    EXPECT_EQ(formatValue(Value(5), "currency"), "5");  // never reached through a layout, which refuses it
}

// 2.675 and 1.005 are stored slightly below their written values, so plain scaling and rounding
// could lose the half; they must still go up to 2.68 and 1.01. At 1e17 a double has no decimals
// left and must come back unchanged.
TEST(Format, RoundsHalfAwayFromZero) {
    struct Case {
        double v;
        int decimals;
        double want;
    } cases[] = {
        {2.5, 0, 3}, {-2.5, 0, -3}, {0.125, 2, 0.13}, {-0.125, 2, -0.13}, {2.675, 2, 2.68}, {1.005, 2, 1.01},
        {1234.5678, 3, 1234.568}, {1e17, 2, 1e17}, {0.49999999, 0, 0}, {5e-324, 5, 0},
    };
    // EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place, so a result
    // such as 1234.568 need not match bit for bit.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(roundHalfAway(c.v, c.decimals), c.want) << c.v << " " << c.decimals;
}

namespace {

// Gives n more operators to append to an expression, each one making its tree a level deeper.
std::string plusOnes(int n) {
    std::string t;
    for (int k = 0; k < n; ++k) t += "+1";
    return t;
}

}  // namespace

// The depth of a field includes the fields it reads. For r that is 600 operators, the reference to
// q, its 600, the reference to p and the x in it: 600 + 1 + 600 + 1 + 1 = 1203. The band
// expression over p comes to 600 + 1 + 600 + 1 = 1202.
TEST(LayoutLoader, ErrorsNameFileLineAndProblem) {
    struct Case {
        // A std::string and not a pointer, because two cases are put together with plusOnes and a
        // pointer into the temporary would dangle.
        std::string yaml;
        int line;
        // Part of the message. "" matches any message, so the case of broken YAML checks the file
        // and the line alone.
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
        {"name: a\nsections:\n  - {name: s}\nbands:\n  detail:\n    - {text: x, section: t}\n", 6,
         "unknown section 't'"},
        {"name: a\ncolumns: [x]\ngroups:\n  - by: [x]\n    trailer:\n      - {expression: \"Sum(x for group 2)\"}\n", 6,
         "group 2) names a group the layout does not have (it has 1)"},
        {"name: a\ncolumns: [x]\nbands:\n  summary:\n    - {expression: \"Sum(x for group 1)\"}\n", 5, "(it has 0)"},
        {"name: a\ncolumns:\n  - {name: x, format: \"0.0.0\"}\n", 3, "format: \"0.0.0\" is not a display format"},
        {"name: a\ncolumns: [x]\ncomputed:\n  - {name: y, expression: \"x\", format: \"currency\"}\n", 4, "format"},
        {"name: a\ncolumns: [x]\nbands:\n  detail:\n    - {column: x, format: \"[red]0\"}\n", 5, "[red]"},
        {"name: a\ncolumns: [x]\nbands:\n  detail:\n    - {expression: \"String(x, 'abc')\"}\n", 5, "\"abc\" is not"},
        // Places no page holds: the engine would lay out that many lines or columns.
        {"name: a\ncolumns: [x]\nbands:\n  detail:\n    - {column: x, span: 2000000000}\n", 5,
         "span: 2000000000 is outside 1 to 2000"},
        {"name: a\ncolumns: [x]\nbands:\n  detail:\n    - {column: x, row: 2000000000}\n", 5,
         "row: 2000000000 is outside 0 to 2000"},
        {"name: a\ncolumns: [x]\nbands:\n  header:\n    - {text: h, over: x, rows: 2147483647}\n", 5,
         "rows: 2147483647 is outside 1 to 2000"},
        {"name: a\ncolumns: [x]\nbands:\n  detail:\n    - {column: x, width: 2001}\n", 5,
         "width: 2001 is outside 0 to 2000"},
        {"name: a\nsections:\n  - {name: s, widths: [3, 2147483647]}\n", 3, "widths: 2147483647 is outside 1 to 2000"},
        // Computed fields that read themselves round can never be worked out.
        {"name: a\ncolumns: [x]\ncomputed:\n  - {name: y, expression: \"x + y\"}\n", 4,
         "computed field y reads itself"},
        {"name: a\ncolumns: [x]\ncomputed:\n  - {name: p, expression: \"x\"}\n  - {name: q, expression: \"r * 2\"}\n"
         "  - {name: r, expression: \"If(x > 0, s, p)\"}\n  - {name: s, expression: \"q + p\"}\n",
         5, "computed fields read one another round: q > r > s > q"},
        // Each field under the bound, but not with the fields it reads.
        {"name: a\ncolumns: [x]\ncomputed:\n  - {name: p, expression: \"x\"}\n  - {name: q, expression: \"p" +
             plusOnes(600) + "\"}\n  - {name: r, expression: \"q" + plusOnes(600) + "\"}\n",
         6, "computed field r is too deep with the fields it reads (1203 operations"},
        {"name: a\ncolumns: [x]\ncomputed:\n  - {name: p, expression: \"x" + plusOnes(600) +
             "\"}\nbands:\n  detail:\n    - {expression: \"p" + plusOnes(600) + "\"}\n",
         7, "expression too deep with the computed fields it reads (1202 operations"},
        // A group by a field that needs the group's own rows.
        {"name: a\ncolumns: [x]\ncomputed:\n  - {name: t, expression: \"Sum(x for group 1)\"}\n"
         "  - {name: k, expression: \"t * 2\"}\ngroups:\n  - {by: [k]}\n",
         7, "group 1 is by the computed field k, which takes a total over group 1"},
        // A control character is no SQL.
        {"name: a\nsql: \"SELECT x FROM t WHERE \\x0140\\x01 IS NULL\"\ncolumns: [x]\n", 2,
         "sql: a control character (0x01) at character 23"},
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

// Section names are folded to lower case, both where they are declared and where an object refers
// to them, so "Top" and "top" or "l" and "L" meet. Titles keep their spelling and their leading
// blank.
TEST(LayoutLoader, ReadsFreeFormSections) {
    const Layout l = parseLayout(
        "name: card\nstyle: freeform\ncolumns: [x]\n"
        "sections:\n  - {name: Top, title: \" Basic Data\"}\n  - {name: l, side: left, widths: [4, 1]}\n"
        "  - {name: r, side: right}\n"
        "bands:\n  detail:\n    - {text: a, section: top}\n    - {column: x, section: L, row: 2}\n");
    // Asserted, since the checks below index up to sections[2].
    ASSERT_EQ(l.sections.size(), 3u);
    EXPECT_EQ(l.sections[0].name, "top");
    EXPECT_EQ(l.sections[0].title, " Basic Data");
    // The first section gives no side, so this is the default.
    EXPECT_EQ(l.sections[0].side, "full");
    EXPECT_EQ(l.sections[1].side, "left");
    EXPECT_EQ(l.sections[1].widths, (std::vector<int>{4, 1}));
    EXPECT_EQ(l.sections[2].side, "right");
    const Band* d = l.band(BandKind::Detail);
    // The band comes back as a pointer, which must be checked before the lines below read through
    // it.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objects[0].section, "top");
    EXPECT_EQ(d->objects[1].section, "l");
    // The object's row in the section, from "row: 2", and not its line in the YAML text, which is
    // 11.
    EXPECT_EQ(d->objects[1].line, 2);
    // Compares addresses: the result points into l.sections itself, so it is valid only as long as
    // the layout is.
    EXPECT_EQ(l.findSection("R"), &l.sections[2]);
    EXPECT_EQ(l.findSection("none"), nullptr);
}

// Two files whose names differ only in the case of one letter must each be found by their exact
// name. The test needs a file system that tells case apart; elsewhere the second file would
// replace the first.
TEST(LayoutLoader, FindsLayoutsByExactNameThenWithoutCase) {
    test::TempDir dir;
    for (const char* n : {"Dw5_CndClass", "Dw5_cndclass"}) {
        // n[4] is the letter that differs, "C" or "c", so the argument is named AC or Ac and shows
        // which file was loaded. The stream is a temporary and closes at the end of the statement,
        // before the registry looks at the folder.
        std::ofstream(dir.file(std::string(n) + ".yaml")) << "name: " << n << "\narguments:\n  - {name: A"
                                                           << n[4] << ", type: string}\n";
    }
    rt::Registry reg;
    reg.addLayoutFolder(dir.path(), "host");
    EXPECT_EQ(loadLayoutByName(reg, "Dw5_CndClass").arguments[0].name, "AC");
    EXPECT_EQ(loadLayoutByName(reg, "Dw5_cndclass").arguments[0].name, "Ac");
    // This spelling fits both files equally, so only the part they share is checked.
    EXPECT_EQ(loadLayoutByName(reg, "DW5_CNDCLASS").name.substr(0, 3), "Dw5");
    EXPECT_THROW(loadLayoutByName(reg, "dw_none"), LayoutError);
}

// A chain of operators is as deep a tree as it has operators, though no parenthesis nests in it:
// the checks, the evaluation and the release of the tree go down it one call per level. A long
// chain is refused at the operator past the bound, and a layout holding one names its line.
TEST(Expression, ALongChainOfOperatorsIsRefused) {
    // Joins that many ones, so there is one operator fewer: chain(3, "+") is "1+1+1".
    auto chain = [](int terms, const std::string& op) {
        std::string t = "1";
        for (int k = 1; k < terms; ++k) t += op + "1";
        return t;
    };
    // The chains hold only the number 1, so no name or row is ever needed from this scope.
    struct Evaluated : EvalScope {
        bool lookup(const std::string&, Value&) const override { return false; }
        long long currentRow() const override { return 0; }
        long long rowCount() const override { return 0; }
        void forEachRow(AggRange, int, const NodePtr&, const std::function<void(const Value&)>&) const override {}
    } scope;
    // The longest chain tried that must pass: 999 operators, evaluated to the end to show that the
    // depth is bearable as well as parsed.
    EXPECT_EQ(Expression::parse(chain(1000, "+")).evaluate(scope).toInt(), 1000);
    for (const std::string op : {"+", "*", " and ", " or ", " = ", " - "}) {
        const std::string text = chain(25000, op);
        try {
            Expression::parse(text);
            ADD_FAILURE() << "parsed a chain of " << op;
        } catch (const ExprError& e) {
            EXPECT_NE(std::string(e.what()).find("expression too long"), std::string::npos) << e.what();
            // The refusal must come at an operator inside the text, not after the whole chain was
            // read.
            EXPECT_LT(e.pos, text.size());
        }
    }
    EXPECT_THROW(Expression::parse(chain(25000, "^")), ExprError);  // right-deep: nested
    // The same chain of 1000 terms passes on its own above; the If around it adds the level that
    // goes past the bound.
    EXPECT_THROW(Expression::parse("If(1, " + chain(1000, "+") + ", 0)"), ExprError);
    const std::string yaml =
        "name: a\ncolumns: [x]\nbands:\n  header:\n    - {expression: \"" + chain(25000, "+") + "\", name: zz}\n";
    try {
        parseLayout(yaml, "chain.yaml");
        ADD_FAILURE() << "loaded the chain";
    } catch (const LayoutError& e) {
        EXPECT_EQ(e.file, "chain.yaml");
        EXPECT_EQ(e.line, 5);
        // The place within the line must be set too, since the whole chain stands on one line.
        EXPECT_GT(e.column, 0);
        EXPECT_NE(e.problem.find("expression too long"), std::string::npos) << e.problem.substr(0, 300);
        // The chain is 25000 ones and 24999 signs, 49999 characters, so a message that quoted it
        // whole would fail here.
        EXPECT_LT(e.problem.size(), 400u) << "the chain is quoted around the problem only";
    }
}
