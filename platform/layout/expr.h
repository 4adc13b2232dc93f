#pragma once
// The layout expression language: computed fields, visibility, colour, sort and filter rules.
// An expression is parsed once into a tree and evaluated per row against an EvalScope.
//
//   literals      12  3.5  'text'  "text"  true  false
//   names         columns, computed fields and retrieval arguments, without regard to case
//   operators     + - * / ^  = <> < > <= >=  And Or Not   (+ joins when either side is text)
//   functions     If IsNull String Today Now Page PageCount RGB GetRow RowCount Left Right Mid Len
//                 Pos Long (texts counted in characters, not bytes)
//   aggregates    Sum Avg Count Max Min, each with an optional range: (x for all), (x for group N)
//
// Null semantics: arithmetic with a null gives null; a comparison with a null is false; a null
// condition counts as false; division by zero or by null gives null.
// Mixed kinds: a text that is wholly a number ("12", " 3.5") counts as that number in arithmetic
// and against a number. Any other text has no number: arithmetic with it gives null, it is never
// equal to a number ('abc' = 0 is false, 'abc' <> 0 true) and neither less nor greater than one.
// Two texts compare as texts ('10' < '9').
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/value.h"

namespace tavo::layout {

using db::Value;

// A parse error: the message and the 0-based character position in the expression text.
class ExprError : public std::runtime_error {
public:
    ExprError(const std::string& msg, size_t pos) : std::runtime_error(msg), pos(pos) {}
    size_t pos;
};

// How many operations an evaluation may go down within one another: the checks, the evaluation
// and the release of a tree go down it one call per level. One expression is bounded by it when it
// is parsed, and a layout by it with the computed fields each expression reads, through and through.
constexpr int kMaxEvaluationDepth = 1000;

// Where an aggregate takes its rows from.
enum class AggRange { Default, All, Group };

struct Node;
using NodePtr = std::shared_ptr<const Node>;

// What an expression can see while it is evaluated. The data store implements it for a row; a
// renderer adds the page numbers.
class EvalScope {
public:
    virtual ~EvalScope() = default;
    // A column, computed field or argument by name; false when the name is unknown.
    virtual bool lookup(const std::string& lowerName, Value& out) const = 0;
    virtual long long currentRow() const = 0;  // 1-based, 0 when none
    virtual long long rowCount() const = 0;
    // Evaluates e over each row of the range and hands the values to sink.
    virtual void forEachRow(AggRange range, int group, const NodePtr& e,
                            const std::function<void(const Value&)>& sink) const = 0;
    // An aggregate is the same for every row of its range, so a scope may keep it (this one
    // computes it each time): compute gives the value of node n over its range.
    virtual Value aggregate(const Node& n, AggRange range, int group, const std::function<Value()>& compute) const;
    virtual long long page() const { return 1; }
    virtual long long pageCount() const { return 1; }
    // Today/Now, as "YYYY-MM-DD HH:MM:SS"; tests fix the clock.
    virtual std::string now() const;
};

class Expression {
public:
    Expression() = default;
    // Parses text; throws ExprError.
    static Expression parse(const std::string& text);
    Value evaluate(const EvalScope& scope) const;
    bool empty() const { return !root_; }
    const std::string& text() const { return text_; }
    // Why the expression cannot stand in a layout of the given number of groups ("Sum(x for
    // group 2)" in a layout of one group, String(x, 'a format that is none')), or "".
    std::string problem(size_t groups) const;
    // The lower-cased names the expression reads (columns, fields, arguments).
    std::vector<std::string> names() const;
    // Each name the expression reads with the deepest level it stands at (the root's is 1).
    std::vector<std::pair<std::string, int>> nameDepths() const;
    // How many operations the tree has within one another (0 for none).
    int depth() const;
    // The highest N of its aggregates `for group N` (0 for none).
    int highestGroup() const;
    const NodePtr& root() const { return root_; }

private:
    NodePtr root_;
    std::string text_;
};

// Evaluates a node (used by scopes to evaluate an aggregate's argument per row).
Value evaluateNode(const Node& n, const EvalScope& scope);

// Truth of a value: non-null and non-zero (text: "yes"/"true" or a non-zero number).
bool truthy(const Value& v);

}  // namespace tavo::layout
