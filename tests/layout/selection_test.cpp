// A retrieval's arguments as its layout declares them, and its selection with the placeholders
// bound: tables of cases, no database.
#include <gtest/gtest.h>

#include "platform/layout/selection.h"

using namespace tavo;
using layout::ArgType;
using layout::ArgValue;
using layout::ArgValues;
using layout::Value;

namespace {

// Builds a layout in memory with just a name, a selection and declared arguments, which is all
// these tests give the functions they call. The fixed name d_test matters: the refusal test below
// expects it in the problem text.
layout::Layout layoutOf(const std::string& sql, std::vector<layout::Argument> arguments) {
    layout::Layout l;
    l.name = "d_test";
    l.sql = sql;
    l.arguments = std::move(arguments);
    return l;
}

// The order is part of the data: argument values are matched to these declarations by position, so
// every case lists its values as Yr, Mgt, TMgt. One entry of each type lets a single set cover
// text, number and list handling.
const std::vector<layout::Argument> kArgs = {
    {"Yr", ArgType::String}, {"Mgt", ArgType::Number}, {"TMgt", ArgType::NumberList}};

TEST(BindSelection, EachPlaceholderBecomesItsParameters) {
    struct Case {
        const char* sql;
        ArgValues args;  // Yr, Mgt, TMgt
        const char* expected;
        // The values to bind, in the order their parameters first appear in the expected text. A
        // name used twice adds one value here, and a list that turned into NULL adds none.
        db::Values binds;
    };
    // Parameters are numbered by the first use of each argument in the selection, not by its place
    // in kArgs: where :mgt comes before :Yr, Mgt is a1x and Yr a2x. A single value gives :a1x, a
    // list :a1_0, :a1_1 and so on. A null list still uses up its number, so the Yr after it is a2x
    // although nothing is bound for a1.
    const Case cases[] = {
        {"SELECT a FROM T WHERE y = :Yr AND m = :Mgt", {"2012-13", 5, ArgValue()},
         "SELECT a FROM T WHERE y = :a1x AND m = :a2x", {"2012-13", 5}},
        // A name used again binds the one parameter, whatever its case.
        {"SELECT a FROM T WHERE (:mgt IS NULL OR m = :MGT) AND y = :Yr", {"2012-13", 3, ArgValue()},
         "SELECT a FROM T WHERE (:a1x IS NULL OR m = :a1x) AND y = :a2x", {3, "2012-13"}},
        // A list: one parameter per element; empty or null, NULL.
        {"SELECT a FROM T WHERE m IN (:TMgt)", {ArgValue(), ArgValue(), std::vector<Value>{1, 2, 3}},
         "SELECT a FROM T WHERE m IN (:a1_0, :a1_1, :a1_2)", {1, 2, 3}},
        {"SELECT a FROM T WHERE m IN (:TMgt)", {ArgValue(), ArgValue(), std::vector<Value>{}},
         "SELECT a FROM T WHERE m IN (NULL)", {}},
        {"SELECT a FROM T WHERE m IN (:TMgt) AND y = :Yr", {"2011-12", ArgValue(), ArgValue()},
         "SELECT a FROM T WHERE m IN (NULL) AND y = :a2x", {"2011-12"}},
        // Text in quotes and a cast's colons are not placeholders.
        {"SELECT ':Yr' || a::TEXT FROM T WHERE y = :Yr", {"2012-13", ArgValue(), ArgValue()},
         "SELECT ':Yr' || a::TEXT FROM T WHERE y = :a1x", {"2012-13"}},
        {"SELECT a FROM T", {ArgValue(), ArgValue(), ArgValue()}, "SELECT a FROM T", {}},
        // The selection's own characters are never read as a placeholder or a parameter.
        {"SELECT a FROM T WHERE b = '\x01' AND y = :Yr", {"2012-13", ArgValue(), ArgValue()},
         "SELECT a FROM T WHERE b = '\x01' AND y = :a1x", {"2012-13"}},
        {"SELECT a FROM T WHERE \x01" "40\x01 IS NULL AND m = :Mgt", {ArgValue(), 4, ArgValue()},
         "SELECT a FROM T WHERE \x01" "40\x01 IS NULL AND m = :a1x", {4}},
        {"SELECT ':a1x' AS k FROM T WHERE y = :Yr", {"2012-13", ArgValue(), ArgValue()},
         "SELECT ':a1x' AS k FROM T WHERE y = :a1x", {"2012-13"}},
    };
    for (const Case& c : cases) {
        layout::BoundSelection out;
        std::string problem;
        // An assertion rather than an expectation, because the text and binds compared next mean
        // nothing after a refusal.
        ASSERT_TRUE(layout::bindSelection(layoutOf(c.sql, kArgs), c.args, out, problem)) << c.sql << ": " << problem;
        EXPECT_EQ(out.sql, c.expected) << c.sql;
        EXPECT_EQ(out.binds, c.binds) << c.sql;
    }
}

// The argument values fit their declarations, so the refusal comes from the selection: once for a
// name that is not declared, once for a bare question mark, which has no name to look up.
TEST(BindSelection, APlaceholderThatNamesNoArgumentIsRefused) {
    for (const char* sql : {"SELECT a FROM T WHERE y = :Year", "SELECT a FROM T WHERE y = ?"}) {
        layout::BoundSelection out;
        std::string problem;
        EXPECT_FALSE(layout::bindSelection(layoutOf(sql, kArgs), {"2012-13", 1, ArgValue()}, out, problem)) << sql;
        EXPECT_NE(problem.find("which is not an argument of d_test"), std::string::npos) << problem;
    }
}

TEST(CoerceArguments, AsTheLayoutDeclaresThem) {
    struct Case {
        // May be shorter or longer than the three declared arguments; a successful result has
        // exactly three.
        ArgValues given;
        bool ok;
        ArgValues expected;  // Yr, Mgt, TMgt when ok
        const char* problem;
    };
    const Case cases[] = {
        // Extra arguments dropped, missing ones null.
        {{"2012-13", 4, std::vector<Value>{1}, "extra"}, true, {"2012-13", 4, std::vector<Value>{1}}, ""},
        {{"2012-13"}, true, {"2012-13", ArgValue(), ArgValue()}, ""},
        // Numbers written as text become numbers; a single value for a list a list of one.
        {{"2012-13", "7", "2"}, true, {"2012-13", 7, std::vector<Value>{2}}, ""},
        {{"2012-13", ArgValue(), std::vector<Value>{"1", 2.0}}, true, {"2012-13", ArgValue(), std::vector<Value>{1, 2.0}}, ""},
        {{"2012-13", "abc"}, false, {}, "argument Mgt is not a number: abc"},
        {{"2012-13", "nan"}, false, {}, "argument Mgt is not a number: nan"},
        {{"2012-13", ArgValue(), std::vector<Value>{1, "x"}}, false, {}, "argument TMgt is not a number: 1,x"},
        {{std::vector<Value>{"a", "b"}}, false, {}, "argument Yr takes one value, not a list"},
    };
    // The selection has no placeholders, so the outcome depends on the declared arguments alone.
    const layout::Layout l = layoutOf("SELECT 1", kArgs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ArgValues out;
        std::string problem;
        EXPECT_EQ(layout::coerceArguments(l, c.given, out, problem), c.ok) << "case " << i << ": " << problem;
        if (!c.ok) {
            EXPECT_EQ(problem, c.problem) << "case " << i;
            continue;
        }
        // Stops the test on a size mismatch, since the loop below indexes both lists by the same
        // k.
        ASSERT_EQ(out.size(), c.expected.size()) << "case " << i;
        for (size_t k = 0; k < out.size(); ++k) {
            // The text alone would not do: a list holding only 2 and a single 2 both read as "2",
            // so the shape is compared as well.
            EXPECT_EQ(out[k].isList(), c.expected[k].isList()) << "case " << i << ", argument " << k;
            EXPECT_EQ(out[k].toString(), c.expected[k].toString()) << "case " << i << ", argument " << k;
            EXPECT_EQ(out[k].value.isNull(), c.expected[k].value.isNull()) << "case " << i << ", argument " << k;
            // Tells the number 7 from the text "7", which print alike: for Mgt given as "7" this
            // shows that it was really converted.
            if (!out[k].isList()) {
                EXPECT_EQ(out[k].value.isText(), c.expected[k].value.isText()) << "case " << i;
            }
        }
    }
}

}  // namespace
