/*
 * Turns the text of a layout expression into a tree of nodes and works out its value against an
 * EvalScope. Expression::parse runs a Parser, which pulls one token at a time from a Lexer and
 * builds the tree by operator precedence, binding each call to its entry in kFunctions.
 * evaluateNode then walks the tree, while the scope supplies names, rows and page figures; the
 * function evaluators call back into it for their arguments. Bad syntax, unknown functions and
 * wrong argument counts throw ExprError while parsing, but an unknown name is found on evaluation,
 * as a RuntimeFailure. The remaining Expression methods walk the tree without evaluating it.
 */
#include "platform/layout/expr.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "platform/db/text.h"
#include "platform/layout/format.h"
#include "platform/runtime/registry.h"

namespace tavo::layout {

// Unary plus has no entry because the parser returns its operand unchanged; true and false become
// Lit nodes holding 1 and 0.
enum class Op { Lit, Name, Neg, Not, Add, Sub, Mul, Div, Pow, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Call };

// A function of the language: its name (lower case), how many arguments it takes, whether it is
// an aggregate (which may take "for all" or "for group N"), and its evaluation. A call finds its
// function when it is parsed.
struct Function {
    const char* name;
    // Both bounds are inclusive and checked by parseCall, so an evaluator may index its first
    // minArgs arguments unchecked but must test args.size() before it touches an optional one.
    int minArgs, maxArgs;
    bool aggregate;
    // Receives the unevaluated call, not values: this lets fnIf evaluate one branch alone and lets
    // an aggregate hand its argument to the scope to be evaluated row by row.
    Value (*eval)(const Node& call, const EvalScope& scope);
};

// The op decides which fields count: lit for Lit, name for Name and Call, and range, group and fn
// for Call.
struct Node {
    Op op = Op::Lit;
    Value lit;
    std::string name;  // lower-cased name or function name
    // Operands from left to right; evaluateNode indexes them by op without checking the count, so
    // the parser must fill them fully.
    std::vector<NodePtr> args;
    AggRange range = AggRange::Default;
    // 1 to 999 when range is Group, otherwise left at 0.
    int group = 0;
    // Points into the static table kFunctions, so the node owns nothing here.
    const Function* fn = nullptr;  // of a call
    int depth = 1;                 // of the tree below and with this node
};

namespace {

enum class Tok { End, Num, Str, Ident, Sym };

struct Token {
    Tok kind = Tok::End;
    // For Str, the content with quotes removed and escapes resolved; for Ident, the spelling as
    // written, which the parser lowers itself; empty for End.
    std::string text;
    // Byte offset of the token's start in the source text, passed on to ExprError.
    size_t pos = 0;
};

// Keeps exactly one token of lookahead in cur_, which is all the grammar needs to choose its next
// step.
class Lexer {
public:
    // Reads the first token at once, so a text that starts badly throws from the constructor.
    explicit Lexer(const std::string& s) : s_(s) { advance(); }
    const Token& peek() const { return cur_; }
    // Copies the current token before advance() overwrites it. The following token is read here as
    // well, so an error in that one is thrown by this call.
    Token take() {
        Token t = cur_;
        advance();
        return t;
    }

private:
    // Each branch must move i_ past what it read, or the same token would come back forever.
    void advance() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
        // The fresh token is an End, so at the end of the text the early return leaves End in
        // place with pos at the last position, however often it is asked for.
        cur_ = Token{};
        cur_.pos = i_;
        if (i_ >= s_.size()) return;
        const char c = s_[i_];
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
            size_t j = i_;
            bool point = false;
            while (j < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[j])) || (s_[j] == '.' && !point))) {
                point = point || s_[j] == '.';
                ++j;
            }
            // An exponent is taken only when a digit follows, after an optional sign: "2e+3" is
            // one number, while "2e" leaves j on the letter and is refused below.
            if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
                size_t k = j + 1;
                if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
                if (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) {
                    j = k;
                    while (j < s_.size() && std::isdigit(static_cast<unsigned char>(s_[j]))) ++j;
                }
            }
            // A number runs into no letter, digit or second point: "1.2.3" and "12abc" are errors.
            if (j < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[j])) || s_[j] == '.' || s_[j] == '_')) {
                // Runs to the end of the whole faulty word so that the message quotes "1.2.3" and
                // not just "1.2".
                size_t k = j;
                while (k < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[k])) || s_[k] == '.' || s_[k] == '_')) ++k;
                throw ExprError("malformed number '" + s_.substr(i_, k - i_) + "'", i_);
            }
            cur_.kind = Tok::Num;
            cur_.text = s_.substr(i_, j - i_);
            i_ = j;
            return;
        }
        // Either quote opens a text and the same one must close it; the other kind is an ordinary
        // character inside.
        if (c == '\'' || c == '"') {
            std::string out;
            size_t j = i_ + 1;
            for (;;) {
                if (j >= s_.size()) throw ExprError("unterminated text", i_);
                if (s_[j] == '~' && j + 1 < s_.size()) {  // escape: ~' ~" ~~ ~r ~n ~t
                    const char e = s_[j + 1];
                    // Apart from r, n and t, the escaped character stands for itself, which covers
                    // both quotes and the tilde.
                    out += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    j += 2;
                    continue;
                }
                if (s_[j] == c) {
                    // 'it''s' gives it's: the pair adds one quote and the text goes on. This has
                    // to be tested before a single quote is taken as the end.
                    if (j + 1 < s_.size() && s_[j + 1] == c) {  // doubled quote
                        out += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                out += s_[j++];
            }
            cur_.kind = Tok::Str;
            cur_.text = out;
            i_ = j + 1;
            return;
        }
        // '#' and '$' may occur within a name but not begin it.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i_;
            while (j < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[j])) || s_[j] == '_' ||
                                     s_[j] == '#' || s_[j] == '$'))
                ++j;
            cur_.kind = Tok::Ident;
            cur_.text = s_.substr(i_, j - i_);
            i_ = j;
            return;
        }
        // Tried before the single characters, otherwise "<=" would be read as "<" followed by "=".
        static const char* two[] = {"<>", "<=", ">=", "!="};
        for (const char* t : two) {
            // At the last character compare() sees one byte only, so a final "<" matches none of
            // the pairs and falls through to the single symbols.
            if (s_.compare(i_, 2, t) == 0) {
                cur_.kind = Tok::Sym;
                cur_.text = t;
                i_ += 2;
                return;
            }
        }
        if (std::string("+-*/^=<>(),").find(c) != std::string::npos) {
            cur_.kind = Tok::Sym;
            cur_.text = std::string(1, c);
            ++i_;
            return;
        }
        throw ExprError(std::string("unexpected character '") + c + "'", i_);
    }

    // A reference, so the text must outlive the lexer and the parser that contains it.
    const std::string& s_;
    // First byte not yet read; it is already past cur_.
    size_t i_ = 0;
    Token cur_;
};

// Words such as "and" or "for" are plain identifiers matched here without regard to case. They are
// not reserved: where an operand is due, parsePrimary takes "and" as a name.
bool isWord(const Token& t, const char* w) { return t.kind == Tok::Ident && text::lower(t.text) == w; }
bool isSym(const Token& t, const char* s) { return t.kind == Tok::Sym && t.text == s; }

// The function of that (lower-case) name; null when the language has none.
const Function* findFunction(const std::string& name);

// Recursive descent with one method per precedence level, loosest first: or, and, not,
// comparisons, + and -, * and /, sign, ^, then primaries. Each level calls the next tighter one
// for its operands.
class Parser {
public:
    explicit Parser(const std::string& s) : lex_(s) {}
    // The whole text must be used up: "1 2" parses the 1 and then fails on the 2.
    NodePtr parseAll() {
        auto n = parseOr();
        if (lex_.peek().kind != Tok::End) throw ExprError("unexpected '" + lex_.peek().text + "'", lex_.peek().pos);
        return n;
    }

private:
    // The checks, the evaluation and the release of a tree go down it one call per level, so a
    // tree is bounded in depth: a chain "1+1+...+1" is as deep as it has operators, though no
    // parenthesis nests in it.
    static constexpr int kMaxTreeDepth = kMaxEvaluationDepth;
    // Works out a new node's depth from its children, whose depths are already final, so it must
    // run after args is filled. In "1+1+1" the literals have depth 1, the first sum 2 and the
    // second 3.
    NodePtr bounded(std::shared_ptr<Node> n) const {
        for (const auto& a : n->args) n->depth = std::max(n->depth, a->depth + 1);
        if (n->depth > kMaxTreeDepth)
            throw ExprError(
                "expression too long (more than " + std::to_string(kMaxTreeDepth) + " operations within one another)",
                lex_.peek().pos);
        return n;
    }
    // The callers loop and pass the tree so far as the left side, which makes these operators
    // group from the left: "10-4-3" is (10-4)-3, that is 3.
    NodePtr binary(Op op, NodePtr a, NodePtr b) const {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->args = {std::move(a), std::move(b)};
        return bounded(std::move(n));
    }
    // Limits the parser's own recursion, which runs deep before bounded() sees a node. A
    // parenthesis costs two levels, its own and that of the inner parseOr, so 99 nested ones reach
    // 199 and pass, while 100 reach 201 and throw. Every enter() needs its --depth_ on the normal
    // way out; after a throw the parser is discarded.
    void enter() {
        if (++depth_ > 200) throw ExprError("expression nested too deeply", lex_.peek().pos);
    }
    NodePtr parseOr() {
        enter();
        auto l = parseAnd();
        while (isWord(lex_.peek(), "or")) {
            lex_.take();
            l = binary(Op::Or, l, parseAnd());
        }
        --depth_;
        return l;
    }
    NodePtr parseAnd() {
        auto l = parseNot();
        while (isWord(lex_.peek(), "and")) {
            lex_.take();
            l = binary(Op::And, l, parseNot());
        }
        return l;
    }
    // Binds looser than comparisons, so "not a = b" negates the whole comparison. As the word is
    // recognised at this level alone, it needs parentheses on the right of a comparison or an
    // arithmetic operator: "a = (not b)".
    NodePtr parseNot() {
        if (isWord(lex_.peek(), "not")) {
            lex_.take();
            enter();
            auto n = std::make_shared<Node>();
            n->op = Op::Not;
            n->args = {parseNot()};
            --depth_;
            return bounded(std::move(n));
        }
        return parseCompare();
    }
    // Comparisons chain from the left on their 1 or 0 results: "3 > 2 > 1" becomes 1 > 1 and gives
    // 0.
    NodePtr parseCompare() {
        auto l = parseAdd();
        for (;;) {
            const Token& t = lex_.peek();
            Op op;
            if (isSym(t, "=")) op = Op::Eq;
            else if (isSym(t, "<>") || isSym(t, "!=")) op = Op::Ne;
            else if (isSym(t, "<")) op = Op::Lt;
            else if (isSym(t, ">")) op = Op::Gt;
            else if (isSym(t, "<=")) op = Op::Le;
            else if (isSym(t, ">=")) op = Op::Ge;
            else return l;
            // The operator is settled before this call because t refers to the lexer's current
            // token, which take() replaces.
            lex_.take();
            l = binary(op, l, parseAdd());
        }
    }
    NodePtr parseAdd() {
        auto l = parseMul();
        for (;;) {
            if (isSym(lex_.peek(), "+")) {
                lex_.take();
                l = binary(Op::Add, l, parseMul());
            } else if (isSym(lex_.peek(), "-")) {
                lex_.take();
                l = binary(Op::Sub, l, parseMul());
            } else {
                return l;
            }
        }
    }
    // * and / share one level and group from the left: "8/4*2" is (8/4)*2, that is 4.
    NodePtr parseMul() {
        auto l = parseUnary();
        for (;;) {
            if (isSym(lex_.peek(), "*")) {
                lex_.take();
                l = binary(Op::Mul, l, parseUnary());
            } else if (isSym(lex_.peek(), "/")) {
                lex_.take();
                l = binary(Op::Div, l, parseUnary());
            } else {
                return l;
            }
        }
    }
    // A sign binds looser than ^, so "-2^2" is -(2^2), or -4. The exponent is parsed by this same
    // method, which allows "2^-1" and groups powers from the right: "2^3^2" is 2^9, or 512.
    NodePtr parseUnary() {
        if (isSym(lex_.peek(), "-") || isSym(lex_.peek(), "+")) {
            const bool neg = lex_.take().text == "-";
            enter();
            auto inner = parseUnary();
            --depth_;
            // A plus leaves no node and does not convert its operand: a text stays a text.
            if (!neg) return inner;
            auto n = std::make_shared<Node>();
            n->op = Op::Neg;
            n->args = {inner};
            return bounded(std::move(n));
        }
        auto base = parsePrimary();
        if (isSym(lex_.peek(), "^")) {
            lex_.take();
            enter();
            auto e = parseUnary();
            --depth_;
            return binary(Op::Pow, base, e);
        }
        return base;
    }
    // Takes its token before looking at it; an End leaves the switch and becomes the error at the
    // bottom.
    NodePtr parsePrimary() {
        Token t = lex_.take();
        auto n = std::make_shared<Node>();
        switch (t.kind) {
            case Tok::Num: {
                n->op = Op::Lit;
                // At most 17 digits fit a long long, so stoll cannot overflow here. Longer
                // numbers, and those with a point or an exponent, become doubles: "1e3" is the
                // double 1000.
                if (t.text.find_first_of(".eE") == std::string::npos && t.text.size() < 18)
                    n->lit = Value(static_cast<long long>(std::stoll(t.text)));
                else
                    n->lit = Value(std::strtod(t.text.c_str(), nullptr));
                return n;
            }
            case Tok::Str:
                n->op = Op::Lit;
                n->lit = Value(t.text);
                return n;
            case Tok::Ident: {
                const std::string lower = text::lower(t.text);
                // Tested before the true and false words, so any identifier followed by "(" is
                // looked up as a function.
                if (isSym(lex_.peek(), "(")) {
                    lex_.take();
                    return parseCall(n, lower, t.pos);
                }
                if (lower == "true" || lower == "false") {
                    n->op = Op::Lit;
                    n->lit = Value(lower == "true" ? 1 : 0);
                    return n;
                }
                n->op = Op::Name;
                // Stored in lower case, so the scope's lookup is asked for "amount" whether the
                // text says Amount or AMOUNT.
                n->name = lower;
                return n;
            }
            case Tok::Sym:
                if (t.text == "(") {
                    enter();
                    auto inner = parseOr();
                    --depth_;
                    expect(")");
                    // Parentheses leave no node of their own; they shape the tree only through the
                    // order of parsing.
                    return inner;
                }
                throw ExprError("unexpected '" + t.text + "'", t.pos);
            case Tok::End:
                break;
        }
        throw ExprError("unexpected end of expression", t.pos);
    }
    // Entered with the opening parenthesis already taken. pos is where the function's name starts,
    // used for errors about the call as a whole.
    NodePtr parseCall(const std::shared_ptr<Node>& n, const std::string& fn, size_t pos) {
        const Function* sig = findFunction(fn);
        if (!sig) throw ExprError("unknown function " + fn, pos);
        n->op = Op::Call;
        n->name = fn;
        n->fn = sig;
        if (!isSym(lex_.peek(), ")")) {
            for (;;) {
                enter();
                n->args.push_back(parseOr());
                --depth_;
                // For a function that is not an aggregate the word is left unread, and the call
                // then fails at the expected ")".
                if (sig->aggregate && isWord(lex_.peek(), "for")) {
                    lex_.take();
                    if (isWord(lex_.peek(), "all")) {
                        lex_.take();
                        n->range = AggRange::All;
                    } else if (isWord(lex_.peek(), "group")) {
                        lex_.take();
                        Token g = lex_.take();
                        // The lexer also yields "1.5" and "1e2" as numbers, so only plain digits
                        // are let through; three of them at most keeps stoi in range.
                        if (g.kind != Tok::Num || g.text.size() > 3 || g.text.find_first_not_of("0123456789") != std::string::npos)
                            throw ExprError("group number expected", g.pos);
                        n->range = AggRange::Group;
                        n->group = std::stoi(g.text);
                        // Groups count from 1. Whether the layout has that many is left to
                        // Expression::problem, as the parser does not know the layout.
                        if (n->group < 1) throw ExprError("group number expected", g.pos);
                    } else {
                        throw ExprError("'all' or 'group N' expected after 'for'", lex_.peek().pos);
                    }
                }
                if (!isSym(lex_.peek(), ",")) break;
                lex_.take();
            }
        }
        expect(")");
        // Counted after the closing parenthesis: "round(1)" has one argument where two are
        // required and is refused here, so fnRound never sees it.
        const int k = static_cast<int>(n->args.size());
        if (k < sig->minArgs || k > sig->maxArgs)
            throw ExprError("wrong number of arguments to " + fn, pos);
        return bounded(n);
    }
    void expect(const char* s) {
        if (!isSym(lex_.peek(), s)) throw ExprError(std::string("'") + s + "' expected", lex_.peek().pos);
        lex_.take();
    }

    Lexer lex_;
    // Levels of parser recursion now open, which is a different measure from Node::depth.
    int depth_ = 0;
};

// The number a value holds: a number, or a text that is wholly a number ("12", " 3.5 ").
std::optional<double> numberOf(const Value& v) {
    if (v.isNumber()) return v.toDouble();
    if (v.isText()) return numberIn(v.toString());
    return std::nullopt;
}

// How two non-null values compare. Numbers compare as numbers, texts as texts (byte order, which
// is code point order in UTF-8). A text against a number compares as a number when the text is
// wholly one; any other text is unordered against a number: unequal, neither less nor greater.
enum class Order { Less, Equal, Greater, Unordered };

Order order(const Value& a, const Value& b) {
    auto of = [](auto x, auto y) { return x < y ? Order::Less : x > y ? Order::Greater : Order::Equal; };
    if (a.isText() && b.isText()) {
        const int c = a.toString().compare(b.toString());
        return of(c, 0);
    }
    // Whole numbers are compared as such because doubles lose units above 2^53: 9007199254740993
    // and 9007199254740992 would come out equal.
    if (a.isInt() && b.isInt()) return of(a.toInt(), b.toInt());
    const auto x = numberOf(a), y = numberOf(b);
    if (!x || !y) return Order::Unordered;
    return of(*x, *y);
}

// Max and Min need a total order: numbers (and numeric texts) before other texts.
bool before(const Value& a, const Value& b) {
    const Order o = order(a, b);
    if (o != Order::Unordered) return o == Order::Less;
    // One side is a text without a number, so the side that has one goes first: 5 is before 'abc',
    // and 'abc' is not before 5.
    return numberOf(a).has_value();
}

// A null operand makes the result null, and so does every calculation that has no finite answer.
Value arith(Op op, const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return {};
    // A text on either side turns + into joining, even when both look like numbers: '1' + '2' is
    // '12', whereas '1' * '2' is 2.
    if (op == Op::Add && (a.isText() || b.isText())) return Value(a.toString() + b.toString());
    // Division and powers skip the integer path, so 7/2 is 3.5 and not 3.
    if (a.isInt() && b.isInt() && op != Op::Div && op != Op::Pow) {
        const long long x = a.toInt(), y = b.toInt();
        long long r = 0;
        bool overflow = false;
        switch (op) {
            case Op::Add: overflow = __builtin_add_overflow(x, y, &r); break;
            case Op::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
            case Op::Mul: overflow = __builtin_mul_overflow(x, y, &r); break;
            default: break;
        }
        // On overflow the wrapped result is dropped and the same operation is done again in
        // doubles below, trading exactness for the right magnitude.
        if (!overflow) return Value(r);
    }
    // A text that is not wholly a number has no number to compute with.
    const auto na = numberOf(a), nb = numberOf(b);
    if (!na || !nb) return {};
    const double x = *na, y = *nb;
    double r = 0;
    switch (op) {
        case Op::Add: r = x + y; break;
        case Op::Sub: r = x - y; break;
        case Op::Mul: r = x * y; break;
        case Op::Div:
            if (y == 0) return {};
            r = x / y;
            break;
        case Op::Pow: r = std::pow(x, y); break;
        default: break;
    }
    // Catches what is too large or undefined, such as 10^400 or (-8)^0.5, so that no infinity or
    // NaN gets into a value.
    if (!std::isfinite(r)) return {};
    return Value(r);
}

// Where each character of a UTF-8 text starts, and the text's size last. A byte that cannot
// continue a character (bad UTF-8) counts as a character of its own.
std::vector<size_t> charStarts(const std::string& t) {
    std::vector<size_t> at;
    at.reserve(t.size() + 1);
    for (size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        const bool continuation = (c & 0xC0) == 0x80;
        // A continuation byte belongs to the character before it when that one is a lead byte
        // whose sequence it falls in.
        bool inside = false;
        if (continuation && !at.empty()) {
            const auto lead = static_cast<unsigned char>(t[at.back()]);
            // Length of the sequence in bytes as its lead byte announces it. It is 1 for ASCII and
            // for a stray continuation byte, so neither draws in the bytes after it.
            const size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            inside = i - at.back() < want;
        }
        if (!inside) at.push_back(i);
    }
    // The closing entry lets callers take the character count as size() - 1 and find the end of
    // the last character without a special case. 'éa' gives 0, 2, 3: two characters in three
    // bytes.
    at.push_back(t.size());
    return at;
}


// The values of a call's arguments; false when one is null.
bool argumentValues(const Node& n, const EvalScope& s, std::vector<Value>& out) {
    // Appends, so out must come in empty. All arguments are evaluated even after a null one.
    for (const auto& arg : n.args) out.push_back(evaluateNode(*arg, s));
    return std::none_of(out.begin(), out.end(), [](const Value& v) { return v.isNull(); });
}

// Only the chosen branch is evaluated, so a name unknown to the scope in the other one does not
// throw. A null condition picks the third argument.
Value fnIf(const Node& n, const EvalScope& s) {
    return truthy(evaluateNode(*n.args[0], s)) ? evaluateNode(*n.args[1], s) : evaluateNode(*n.args[2], s);
}

Value fnIsNull(const Node& n, const EvalScope& s) { return Value(evaluateNode(*n.args[0], s).isNull() ? 1 : 0); }

Value fnString(const Node& n, const EvalScope& s) {
    const Value v = evaluateNode(*n.args[0], s);
    // Null stays null rather than becoming a text, and the format argument is then not evaluated.
    if (v.isNull()) return {};
    if (n.args.size() == 1) return Value(v.toString());
    return Value(formatValue(v, evaluateNode(*n.args[1], s).toString()));
}

// Texts are counted in characters, not bytes, and positions from 1.

Value fnLen(const Node& n, const EvalScope& s) {
    std::vector<Value> a;
    if (!argumentValues(n, s, a)) return {};
    // One less than the number of entries, because charStarts ends with the text's size.
    return Value(static_cast<long long>(charStarts(a[0].toString()).size()) - 1);
}

// Pos(t, part[, start]): where part begins in t, from start on; 0 when not found.
Value fnPos(const Node& n, const EvalScope& s) {
    std::vector<Value> a;
    if (!argumentValues(n, s, a)) return {};
    const std::string t = a[0].toString();
    const std::vector<size_t> at = charStarts(t);  // and t.size() last
    const long long len = static_cast<long long>(at.size()) - 1;
    const std::string part = a[1].toString();
    const long long start = a.size() > 2 ? a[2].toInt() : 1;
    // Also keeps the index start - 1 below within the characters; an empty part counts as not
    // found.
    if (part.empty() || start < 1 || start > len) return Value(0);
    // The search runs on bytes, so the character position is turned into a byte offset first.
    const size_t hit = t.find(part, at[static_cast<size_t>(start - 1)]);
    if (hit == std::string::npos) return Value(0);
    // Turns the byte offset back into a position by binary search: for Pos('éa', 'a') the starts
    // are 0, 2, 3, the hit is at byte 2, its index is 1 and the result is 2.
    return Value(static_cast<long long>(std::lower_bound(at.begin(), at.end(), hit) - at.begin()) + 1);
}

// The characters of a text from `from` (0-based) on, `count` of them at the most; the range of
// Left, Right and Mid, which give their own bounds. "" when none.
enum class Slice { Left, Right, Mid };
// All three share the cutting at the end and differ only in how from and count are set, chosen at
// compile time.
template <Slice K>
Value fnSlice(const Node& n, const EvalScope& s) {
    std::vector<Value> a;
    if (!argumentValues(n, s, a)) return {};
    const std::string t = a[0].toString();
    const std::vector<size_t> at = charStarts(t);  // and t.size() last
    const long long len = static_cast<long long>(at.size()) - 1;
    long long from = 0, count = 0;
    if constexpr (K == Slice::Left) {
        count = a[1].toInt();
    } else if constexpr (K == Slice::Right) {
        // Limited to 0..len before from is derived, so from cannot be negative: Right('abc', 5)
        // gives count 3, from 0 and the whole text.
        count = std::min<long long>(std::max<long long>(a[1].toInt(), 0), len);
        from = len - count;
    } else {
        // Positions are 1-based outside and 0-based here: Mid('abcde', 2, 3) has from 1 and to 4
        // and gives 'bcd'. Without a third argument count is len, which the min below cuts to what
        // is left.
        from = a[1].toInt() - 1;
        count = a.size() > 2 ? a[2].toInt() : len;
    }
    // An empty text ends here too, since from >= len holds when len is 0.
    if (from < 0 || from >= len || count <= 0) return Value(std::string());
    const long long to = std::min(len, from + count);
    const size_t b = at[static_cast<size_t>(from)], e = at[static_cast<size_t>(to)];
    return Value(t.substr(b, e - b));
}

// A whole number from a number (truncated) or from the digits of a text; null otherwise.
Value fnLong(const Node& n, const EvalScope& s) {
    const Value v = evaluateNode(*n.args[0], s);
    if (v.isNull()) return {};
    if (v.isInt()) return v;
    if (!v.isText()) return Value(static_cast<long long>(v.toDouble()));
    const std::string t = v.toString();
    char* end = nullptr;
    const long long x = std::strtoll(t.c_str(), &end, 10);
    // strtoll stops at the first character it cannot use, so anything left over means null: '12.5'
    // and '12 ' are refused, while ' 12' gives 12 because leading blanks are skipped.
    if (t.empty() || *end != '\0') return {};
    return Value(x);
}

// Round(x, n): half away from zero to n decimals. Null, or a text that is no number, gives null.
Value fnRound(const Node& n, const EvalScope& s) {
    const auto x = numberOf(evaluateNode(*n.args[0], s));
    if (!x) return {};
    const Value d = evaluateNode(*n.args[1], s);
    if (d.isNull()) return {};
    // Decimals are limited to 0..15 before the cast to int, so -1 acts as 0 and 20 as 15.
    return Value(roundHalfAway(*x, static_cast<int>(std::clamp<long long>(d.toInt(), 0, 15))));
}

// Ceiling(x): the least whole number not below x.
Value fnCeiling(const Node& n, const EvalScope& s) {
    const auto x = numberOf(evaluateNode(*n.args[0], s));
    if (!x) return {};
    // Rounds towards positive infinity, so -1.5 gives -1; the result is an integer value.
    return Value(static_cast<long long>(std::ceil(*x)));
}

Value fnNow(const Node&, const EvalScope& s) { return Value(s.now()); }
Value fnPage(const Node&, const EvalScope& s) { return Value(s.page()); }
Value fnPageCount(const Node&, const EvalScope& s) { return Value(s.pageCount()); }
Value fnGetRow(const Node&, const EvalScope& s) { return Value(s.currentRow()); }
Value fnRowCount(const Node&, const EvalScope& s) { return Value(s.rowCount()); }

Value fnRgb(const Node& n, const EvalScope& s) {
    long long c[3];
    for (int i = 0; i < 3; ++i) {
        const Value v = evaluateNode(*n.args[i], s);
        if (v.isNull()) return {};
        c[i] = std::clamp<long long>(v.toInt(), 0, 255);
    }
    // The first argument sits in the lowest byte: rgb(255, 128, 0) is 255 + 32768 = 33023. The
    // clamp above keeps each part from spilling into the next.
    return Value(c[0] + 256 * c[1] + 65536 * c[2]);
}

// Aggregates: nulls are skipped; Count counts the non-null values; Sum and Avg leave out texts
// that are no number.
enum class Agg { Sum, Avg, Count, Max, Min };
template <Agg K>
Value fnAggregate(const Node& n, const EvalScope& s) {
    // The row loop is wrapped in a closure and handed to the scope's aggregate(), which decides
    // about running it; the version in this file simply runs it.
    const auto compute = [&]() -> Value {
        double sum = 0;
        long long count = 0, numbers = 0;
        bool allInt = true;
        long long isum = 0;
        Value best;
        s.forEachRow(n.range, n.group, n.args[0], [&](const Value& v) {
            if (v.isNull()) return;
            ++count;
            if constexpr (K == Agg::Max || K == Agg::Min) {
                // best is null until the first non-null value arrives. The comparison is strict,
                // so among equal values the earliest is kept.
                if (best.isNull() || (K == Agg::Max ? before(best, v) : before(v, best))) best = v;
                return;
            }
            if (v.isInt()) {
                // The exact integer sum is kept while it fits. Once it overflows, allInt goes
                // false for good, isum is no longer touched, and the double sum, carried along
                // from the first row, becomes the result.
                if (allInt && __builtin_add_overflow(isum, v.toInt(), &isum)) allInt = false;
                sum += static_cast<double>(v.toInt());
                ++numbers;
                return;
            }
            const auto d = numberOf(v);
            if (!d) return;
            // One value that is not an integer makes the whole Sum a double.
            allInt = false;
            sum += *d;
            ++numbers;
        });
        if constexpr (K == Agg::Count) return Value(count);
        if constexpr (K == Agg::Max || K == Agg::Min) return best;
        // Without a single number Sum and Avg give null, not 0; Count has already returned its 0
        // above.
        if (numbers == 0) return {};
        if constexpr (K == Agg::Sum) return allInt ? Value(isum) : Value(sum);
        // Divides by the numbers, not by the non-null values: 10, 'abc' and 20 average to 15,
        // though Count gives 3.
        return Value(sum / static_cast<double>(numbers));  // avg
    };
    return s.aggregate(n, n.range, n.group, compute);
}

// Names must be in lower case, because parseCall looks them up lowered. The two counts are what
// the evaluators rely on when they index their arguments, so change an entry and its evaluator
// together.
const Function kFunctions[] = {
    {"if", 3, 3, false, fnIf},
    {"isnull", 1, 1, false, fnIsNull},
    {"string", 1, 2, false, fnString},
    {"today", 0, 0, false, fnNow},
    {"now", 0, 0, false, fnNow},
    {"page", 0, 0, false, fnPage},
    {"pagecount", 0, 0, false, fnPageCount},
    {"rgb", 3, 3, false, fnRgb},
    {"getrow", 0, 0, false, fnGetRow},
    {"rowcount", 0, 0, false, fnRowCount},
    {"sum", 1, 1, true, fnAggregate<Agg::Sum>},
    {"avg", 1, 1, true, fnAggregate<Agg::Avg>},
    {"count", 1, 1, true, fnAggregate<Agg::Count>},
    {"max", 1, 1, true, fnAggregate<Agg::Max>},
    {"min", 1, 1, true, fnAggregate<Agg::Min>},
    {"left", 2, 2, false, fnSlice<Slice::Left>},
    {"right", 2, 2, false, fnSlice<Slice::Right>},
    {"mid", 2, 3, false, fnSlice<Slice::Mid>},
    {"long", 1, 1, false, fnLong},
    {"len", 1, 1, false, fnLen},
    {"pos", 2, 3, false, fnPos},
    {"round", 2, 2, false, fnRound},
    {"ceiling", 1, 1, false, fnCeiling},
};

// Returns a pointer into the static table, which stays valid for every node that stores it. The
// linear search runs once per call parsed, not per evaluation.
const Function* findFunction(const std::string& name) {
    for (const auto& f : kFunctions)
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace

// The one test of truth behind if, not, and, or. Null is false; a text is true when it is "yes" or
// "true" in any case, or a number other than 0, so '2' is true and 'no' is false.
bool truthy(const Value& v) {
    if (v.isNull()) return false;
    if (v.isText()) {
        const std::string s = text::lower(v.toString());
        if (s == "yes" || s == "true") return true;
        const auto d = numberIn(s);
        return d && *d != 0;
    }
    return v.toDouble() != 0;
}

// Computes anew at each call, ignoring the node, range and group.
Value EvalScope::aggregate(const Node&, AggRange, int, const std::function<Value()>& compute) const { return compute(); }

// Local time, not UTC, as a text of 19 characters for a four-digit year. localtime_r fills the
// caller's tm, so threads do not share a buffer.
std::string EvalScope::now() const {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Recurses one call per level, which the parser's limit on tree depth keeps bounded. Truth values
// come out as the integers 1 and 0.
Value evaluateNode(const Node& n, const EvalScope& s) {
    switch (n.op) {
        case Op::Lit: return n.lit;
        case Op::Name: {
            Value v;
            // A false return means the name is unknown; a known name may well hold null, which is
            // passed on as a value.
            if (!s.lookup(n.name, v)) throw rt::RuntimeFailure("unknown name in expression: " + n.name);
            return v;
        }
        case Op::Neg: {
            const Value v = evaluateNode(*n.args[0], s);
            if (v.isNull()) return {};
            // The smallest long long has no positive counterpart, so it is negated as a double
            // below.
            if (v.isInt() && v.toInt() != INT64_MIN) return Value(static_cast<long long>(-v.toInt()));
            // A numeric text is negated as a number, and any other text gives null.
            const auto d = numberOf(v);
            return d ? Value(-*d) : Value();
        }
        // There is no third state: null is not truthy, so not null is 1.
        case Op::Not: return Value(truthy(evaluateNode(*n.args[0], s)) ? 0 : 1);
        // The right side is evaluated only when the left one is truthy; Or likewise skips it when
        // the left side already decides.
        case Op::And: return Value(truthy(evaluateNode(*n.args[0], s)) && truthy(evaluateNode(*n.args[1], s)) ? 1 : 0);
        case Op::Or: return Value(truthy(evaluateNode(*n.args[0], s)) || truthy(evaluateNode(*n.args[1], s)) ? 1 : 0);
        case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Pow:
            return arith(n.op, evaluateNode(*n.args[0], s), evaluateNode(*n.args[1], s));
        case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge: {
            const Value a = evaluateNode(*n.args[0], s), b = evaluateNode(*n.args[1], s);
            // Every comparison with null gives 0, <> included, so null = null is 0 as well;
            // isnull() is the way to test for it.
            if (a.isNull() || b.isNull()) return Value(0);
            const Order c = order(a, b);
            bool r = false;
            switch (n.op) {
                case Op::Eq: r = c == Order::Equal; break;
                // Unordered counts as unequal: 'abc' <> 5 is 1, while the other five comparisons
                // of that pair give 0.
                case Op::Ne: r = c != Order::Equal; break;
                case Op::Lt: r = c == Order::Less; break;
                case Op::Gt: r = c == Order::Greater; break;
                // Spelled out rather than written as "not Greater", which would let an unordered
                // pair through.
                case Op::Le: r = c == Order::Less || c == Order::Equal; break;
                default: r = c == Order::Greater || c == Order::Equal; break;
            }
            return Value(r ? 1 : 0);
        }
        case Op::Call: break;
    }
    // parseCall sets fn on every Call node before it hands the node out, so it is not null here.
    return n.fn->eval(n, s);
}

Expression Expression::parse(const std::string& text) {
    Expression e;
    e.text_ = text;
    // The parser refers to the caller's text, which lives through this call. If parsing throws, no
    // Expression is returned.
    Parser p(text);
    e.root_ = p.parseAll();
    return e;
}

Value Expression::evaluate(const EvalScope& scope) const {
    // An Expression without a tree evaluates to null.
    if (!root_) return {};
    return evaluateNode(*root_, scope);
}

// Returns the first problem met, parent before children and left to right, or an empty text.
// groups is how many groups the layout has: with 2, "sum(x for group 3)" is reported.
std::string Expression::problem(size_t groups) const {
    std::string out;
    std::function<void(const Node&)> walk = [&](const Node& n) {
        // Ends the walk early once a problem is found, so a later one cannot overwrite it.
        if (!out.empty()) return;
        if (n.op == Op::Call && n.range == AggRange::Group && static_cast<size_t>(n.group) > groups) {
            out = n.name + "(... for group " + std::to_string(n.group) + ") names a group the layout does not have (it has " +
                  std::to_string(groups) + ")";
            return;
        }
        // A format can be checked ahead of evaluation only when it is a literal; a computed one is
        // not looked at.
        if (n.op == Op::Call && n.name == "string" && n.args.size() == 2 && n.args[1]->op == Op::Lit) {
            out = formatProblem(n.args[1]->lit.toString());
            if (!out.empty()) return;
        }
        for (const auto& a : n.args) walk(*a);
    };
    if (root_) walk(*root_);
    return out;
}

// Names in lower case in reading order, repeated as often as they occur, from both branches of an
// if as well.
std::vector<std::string> Expression::names() const {
    std::vector<std::string> out;
    std::function<void(const Node&)> walk = [&](const Node& n) {
        if (n.op == Op::Name) out.push_back(n.name);
        for (const auto& a : n.args) walk(*a);
    };
    if (root_) walk(*root_);
    return out;
}

// Each name once, in order of first appearance, with the deepest level it occurs at; the root is
// level 1. For "a + b*a" the first a is at level 2, b and the second a at level 3, so the result
// is a 3, b 3.
std::vector<std::pair<std::string, int>> Expression::nameDepths() const {
    std::vector<std::pair<std::string, int>> out;
    std::unordered_map<std::string, size_t> at;  // a name's place in out
    std::function<void(const Node&, int)> walk = [&](const Node& n, int level) {
        if (n.op == Op::Name) {
            // try_emplace leaves an existing entry alone, so the name's first place in out is kept
            // and just its level can rise.
            const auto [it, added] = at.try_emplace(n.name, out.size());
            if (added)
                out.emplace_back(n.name, level);
            else
                out[it->second].second = std::max(out[it->second].second, level);
        }
        for (const auto& a : n.args) walk(*a, level + 1);
    };
    if (root_) walk(*root_, 1);
    return out;
}

// Needs no walk, since bounded() set the depth during parsing; 0 when there is no tree.
int Expression::depth() const { return root_ ? root_->depth : 0; }

// 0 when no aggregate names a group. Arguments are searched too, so an aggregate nested in another
// call counts.
int Expression::highestGroup() const {
    int out = 0;
    std::function<void(const Node&)> walk = [&](const Node& n) {
        if (n.op == Op::Call && n.range == AggRange::Group) out = std::max(out, n.group);
        for (const auto& a : n.args) walk(*a);
    };
    if (root_) walk(*root_);
    return out;
}

}  // namespace tavo::layout
