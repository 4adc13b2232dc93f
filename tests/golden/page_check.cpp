/*
 * Checks printed report pages three ways: words in the PDF against the cells the document placed,
 * printed figures against the store's data, and page texts against golden files. The PDF side runs
 * pdftotext and parses its output, while the figure checks read the text of the placed cells.
 * Expected values come from Arith, a small evaluator that throws Unsupported for what it cannot
 * work out, and such expressions are listed as unchecked rather than failed. The check functions
 * record gtest failures themselves and, apart from checkGoldenPages, return counts, so a caller
 * can see whether anything was really compared.
 */
#include "tests/golden/page_check.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "platform/db/text.h"
#include "platform/runtime/registry.h"

namespace tavo::test {

using layout::BandKind;
using layout::DataStore;
using layout::Object;
using layout::ObjectKind;

namespace {

// Gives an empty string when the program cannot start, takes over 60 seconds or crashes. A
// non-zero exit code is not looked at, so callers notice such a failure by the missing pages or
// lines.
std::string run(const QStringList& args) {
    QProcess p;
    p.start("pdftotext", args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {};
    return p.readAllStandardOutput().toStdString();
}

// Compares left and right edges only; the vertical position plays no part. The tolerance lets a
// word stick out by up to 0.6 units on either side.
bool within(const QRectF& inner, const QRectF& outer, double tol = 0.6) {
    return inner.left() >= outer.left() - tol && inner.right() <= outer.right() + tol;
}

// ---- A small evaluator of the layouts' arithmetic, kept apart from the report's own ----

struct Unsupported : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Num = std::optional<double>;  // nullopt: null

// Both ends are 1-based and inclusive, and the default 1 to 0 is an empty range, over which a loop
// runs no times.
struct Rows {
    long long first = 1, last = 0;  // the rows an aggregate runs over
};

// A recursive descent parser that computes while it reads: comparison, then sums, products, unary
// minus and primaries, each level calling the next tighter one. Null travels as nullopt through
// the arithmetic, while anything not understood leaves by exception, so the two are never
// confused.
class Arith {
public:
    // Row 0 means outside any row, as in a summary. The store and the computed map are kept by
    // reference and must outlive the evaluator.
    Arith(const DataStore& s, const std::map<std::string, std::string>& computed, long long row, Rows agg)
        : s_(s), computed_(computed), row_(row), agg_(agg) {}

    // Parses in a copy of itself, so the cursor of the expression that asked for this one stays
    // where it was.
    Num eval(const std::string& text, int depth = 0) {
        // Computed fields can refer to each other, and a circle among them would recurse without
        // end; the depth limit turns that into an unchecked expression.
        if (depth > 64) throw Unsupported("nested too deep");
        Arith sub(*this);
        sub.src_ = text;
        sub.pos_ = 0;
        sub.depth_ = depth;
        const Num v = sub.parseCompare();
        sub.skipBlanks();
        // An operator the grammar lacks, such as "and", stops the parse early. Without this check
        // the part before it would pass for the value of the whole.
        if (sub.pos_ != sub.src_.size()) throw Unsupported("trailing text");
        return v;
    }

private:
    void skipBlanks() {
        while (pos_ < src_.size() && std::isspace(static_cast<unsigned char>(src_[pos_]))) ++pos_;
    }
    // Moves the cursor past the symbol only on a match, though blanks before it are skipped either
    // way. Callers can therefore try one symbol after another.
    bool eat(const std::string& sym) {
        skipBlanks();
        if (src_.compare(pos_, sym.size(), sym) != 0) return false;
        pos_ += sym.size();
        return true;
    }
    // Lower-cases what it reads, so function names match in any case, and the names that value()
    // looks up have to be stored in lower case.
    std::string word() {
        skipBlanks();
        size_t b = pos_;
        while (pos_ < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '_'))
            ++pos_;
        return text::lower(src_.substr(b, pos_ - b));
    }
    // Takes one comparison at most and gives 1 or 0. In "a < b < c" the second operator is left
    // over, which eval() or the closing parenthesis test then rejects.
    Num parseCompare() {
        Num l = parseAdd();
        // The two-character operators come first: tried earlier, "<" would match the start of "<="
        // and leave "=" where an operand is expected.
        for (const char* op : {"<>", ">=", "<=", "=", "<", ">"}) {
            if (!eat(op)) continue;
            const Num r = parseAdd();
            // A comparison with null is itself null, not false; if() later treats both alike and
            // takes its last argument.
            if (!l || !r) return std::nullopt;
            const std::string o = op;
            const bool t = o == "="    ? *l == *r
                           : o == "<>" ? *l != *r
                           : o == ">=" ? *l >= *r
                           : o == "<=" ? *l <= *r
                           : o == "<"  ? *l < *r
                                       : *l > *r;
            return t ? 1.0 : 0.0;
        }
        return l;
    }
    // Works from left to right, so 10 - 3 - 2 gives 5. The right operand is parsed even when the
    // left is already null, since the cursor has to pass it.
    Num parseAdd() {
        Num l = parseMul();
        for (;;) {
            if (eat("+")) {
                const Num r = parseMul();
                l = l && r ? Num(*l + *r) : std::nullopt;
            } else if (eat("-")) {
                const Num r = parseMul();
                l = l && r ? Num(*l - *r) : std::nullopt;
            } else {
                return l;
            }
        }
    }
    Num parseMul() {
        Num l = parseUnary();
        for (;;) {
            if (eat("*")) {
                const Num r = parseUnary();
                l = l && r ? Num(*l * *r) : std::nullopt;
            } else if (eat("/")) {
                const Num r = parseUnary();
                // Division by zero gives null instead of infinity, and checkFigures() then expects
                // a blank or a zero in print.
                l = l && r && *r != 0 ? Num(*l / *r) : std::nullopt;
            } else {
                return l;
            }
        }
    }
    // Binds tighter than the product, so -2 * 3 is read as (-2) * 3, and it calls itself to accept
    // a doubled minus.
    Num parseUnary() {
        if (eat("-")) {
            const Num v = parseUnary();
            return v ? Num(-*v) : std::nullopt;
        }
        return parsePrimary();
    }
    // The text of one argument up to the next comma or closing parenthesis at its own depth.
    std::string argumentText() {
        skipBlanks();
        size_t b = pos_;
        int nest = 0;
        bool quoted = false;
        for (; pos_ < src_.size(); ++pos_) {
            const char c = src_[pos_];
            // Commas and parentheses between single quotes are part of the text and must neither
            // end the argument nor change the nesting.
            if (c == '\'') quoted = !quoted;
            if (quoted) continue;
            if (c == '(') ++nest;
            // Tested before the nesting is lowered: at depth 0 a closing parenthesis belongs to
            // the call itself and stays unread for arguments() to consume.
            if ((c == ',' || c == ')') && nest == 0) break;
            if (c == ')') --nest;
        }
        return src_.substr(b, pos_ - b);
    }
    // Expects the opening parenthesis to be consumed already. The arguments come back as
    // unevaluated text, because an aggregate computes its argument once per row and if() computes
    // just one of its branches.
    std::vector<std::string> arguments() {
        std::vector<std::string> out;
        if (eat(")")) return out;
        do out.push_back(argumentText());
        while (eat(","));
        if (!eat(")")) throw Unsupported("unclosed call");
        return out;
    }
    // Evaluates text for a given row with a fresh evaluator one level deeper. The aggregate range
    // is handed on, so a Sum inside a computed field runs over the range of the place where the
    // field is used.
    Num sub(const std::string& text, long long row) {
        Arith a(s_, computed_, row, agg_);
        return a.eval(text, depth_ + 1);
    }
    // Evaluates the argument for each row of the range and leaves nulls out of both total and
    // count. Values 4, null and 6 give sum 10, count 2 and avg 5.
    Num aggregate(const std::string& fn, std::string arg) {
        // Without a range of its own in the text, the aggregate runs over the rows the caller
        // chose for the band.
        Rows r = agg_;
        static const std::regex forAll(R"(^(.*)\s+for\s+all\s*$)", std::regex::icase);
        static const std::regex forGroup(R"(^(.*)\s+for\s+group\s+(\d+)\s*$)", std::regex::icase);
        std::smatch m;
        if (std::regex_match(arg, m, forAll)) {
            arg = m[1];
            r = {1, s_.rowCount()};
        } else if (std::regex_match(arg, m, forGroup)) {
            arg = m[1];
            // outside a row: the group of the trailer or header it stands in
            if (row_ >= 1) {
                const auto* g = s_.groupOf(std::stoi(m[2]), row_);
                if (!g) throw Unsupported("no group");
                r = {g->first, g->second};
            }
        }
        double total = 0;
        long long n = 0;
        for (long long i = r.first; i <= r.last; ++i)
            if (const Num v = sub(arg, i)) {
                total += *v;
                ++n;
            }
        if (fn == "sum") return n ? Num(total) : std::nullopt;  // as the report's: no number sums to null
        // Over no rows, or nulls alone, the count is 0 where sum and avg are null.
        if (fn == "count") return static_cast<double>(n);
        return n ? Num(total / static_cast<double>(n)) : std::nullopt;  // avg
    }
    Num parsePrimary() {
        skipBlanks();
        if (pos_ >= src_.size()) throw Unsupported("missing operand");
        if (eat("(")) {
            const Num v = parseCompare();
            if (!eat(")")) throw Unsupported("unclosed parenthesis");
            return v;
        }
        const char c = src_[pos_];
        // stod reads the longest number at the cursor and reports its length. A lone "." makes it
        // throw a standard exception instead of Unsupported, which is one reason checkFigures()
        // catches both.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            size_t used = 0;
            const double v = std::stod(src_.substr(pos_), &used);
            pos_ += used;
            return v;
        }
        // Quoted text has no numeric value here, so an expression that evaluates a string is given
        // up as a whole.
        if (c == '\'' || c == '"') throw Unsupported("text");
        const std::string name = word();
        if (name.empty()) throw Unsupported("unexpected character");
        // An opening parenthesis after the name is what tells a function call from a column or
        // computed field.
        if (eat("(")) {
            const auto args = arguments();
            if (name == "sum" || name == "count" || name == "avg") {
                if (args.size() != 1) throw Unsupported(name);
                return aggregate(name, args[0]);
            }
            if (name == "if" && args.size() == 3) {
                // A null condition counts as false. The branch not taken is never evaluated, so
                // unsupported text in it does no harm in this row.
                const Num t = sub(args[0], row_);
                return sub(t && *t != 0 ? args[1] : args[2], row_);
            }
            if (name == "isnull" && args.size() == 1) return sub(args[0], row_) ? 0.0 : 1.0;
            // Outside a row this yields 0 and does not throw, unlike a column name.
            if (name == "getrow" && args.empty()) return static_cast<double>(row_);
            if (name == "rowcount" && args.empty()) return static_cast<double>(s_.rowCount());
            if (name == "round" && args.size() == 2) {
                const Num v = sub(args[0], row_), d = sub(args[1], row_);
                if (!v || !d) return std::nullopt;
                // half away from nought on the decimal value: 2.05 - 2 rounds to 0.1, not to the
                // binary fraction's 0.0
                const double f = std::pow(10.0, *d);
                // For 2.05 - 2 the scaled value is just under 0.5; the added 1e-9 lifts it over,
                // round() gives 1 and the result is 0.1. copysign pushes a negative value
                // downwards in the same way, so -0.05 becomes -0.1.
                return std::round(*v * f + std::copysign(1e-9, *v)) / f;
            }
            if (name == "ceiling" && args.size() == 1) {
                const Num v = sub(args[0], row_);
                return v ? Num(std::ceil(*v)) : std::nullopt;
            }
            throw Unsupported(name + "()");
        }
        return value(name);
    }
    Num value(const std::string& name) {
        // Applies to computed fields as well as columns: in a summary or header, names can be used
        // only inside an aggregate, which supplies a row for them.
        if (row_ < 1) throw Unsupported("a column outside a row");
        // A computed field hides a column of the same name. Its expression is evaluated afresh for
        // the current row.
        if (const auto it = computed_.find(name); it != computed_.end()) return sub(it->second, row_);
        const layout::Layout* l = s_.layout();
        for (const auto& col : l->columns)
            if (col.name == name) {
                // A text column is refused even if its content looks like a number, since the
                // report's own rules for such a conversion are not modelled here.
                if (col.type != "number") throw Unsupported("text column " + name);
                const db::Value v = s_.getItem(row_, name);
                if (v.isNull()) return std::nullopt;
                if (!v.isNumber()) throw Unsupported("text in " + name);
                return v.toDouble();
            }
        throw Unsupported("unknown name " + name);
    }

    const DataStore& s_;
    const std::map<std::string, std::string>& computed_;
    long long row_;
    Rows agg_;
    std::string src_;
    size_t pos_ = 0;
    int depth_ = 0;
};

// Whether an expression is one Sum( ... ) as a whole (not "Sum( a ) + Sum( b )").
bool wholeSum(const std::string& text) {
    static const std::regex start(R"(^\s*sum\s*\()", std::regex::icase);
    std::smatch m;
    // The match has consumed the opening parenthesis, so the scan starts behind it at nesting 1.
    if (!std::regex_search(text, m, start)) return false;
    int nest = 1;
    size_t i = static_cast<size_t>(m.length(0));
    for (; i < text.size() && nest > 0; ++i) nest += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // In "Sum( a ) + Sum( b )" the nesting reaches 0 at the first closing parenthesis while "+" is
    // still to come, so the answer is false.
    return nest == 0 && i == text.size();
}

// A printed figure: "1,234", "-5", "12.50", "7.5%"; the number and its decimals.
std::optional<std::pair<double, int>> printedNumber(const QString& text) {
    // A percent sign is accepted but does not scale the number: "7.5%" gives 7.5 with one decimal.
    // Blank text does not match, so callers must tell an empty cell from a figure by themselves.
    static const QRegularExpression re(R"(^\s*(-?[\d,]*\.?\d+)\s*%?\s*$)");
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    QString n = m.captured(1);
    n.remove(',');
    const int dot = static_cast<int>(n.indexOf('.'));
    // For "12.50" the length is 5 and the point stands at 2, which leaves 5 - 2 - 1 = 2 decimals.
    // Trailing zeros count, because they show the precision of the print.
    return std::pair(n.toDouble(), dot < 0 ? 0 : static_cast<int>(n.size()) - dot - 1);
}

// Printed with d decimals, v must read as p (half a unit of the last place either way, and a
// little room for the binary fraction).
bool sameFigure(double printed, int d, double v) {
    // With two decimals the margin is 0.005: a printed 12.50 agrees with 12.504 but not with
    // 12.506.
    return std::fabs(printed - v) <= 0.5 * std::pow(10.0, -d) + 1e-9 * std::max(1.0, std::fabs(v));
}

}  // namespace

// Reads pages 1 to last and returns them in page order. If pdftotext fails the result is empty,
// which checkGrid() reports through its page count.
std::vector<PdfPage> pdfWords(const std::string& pdf, int last) {
    const QString out = QString::fromStdString(
        run({"-bbox", "-f", "1", "-l", QString::number(last), QString::fromStdString(pdf), "-"}));
    std::vector<PdfPage> pages;
    // The custom delimiter is needed because the pattern contains a parenthesis followed by a
    // quote, which would end a plain raw string.
    static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression word(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
    for (const QString& line : out.split('\n')) {
        if (auto m = page.match(line); m.hasMatch())
            pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        // Words belong to the latest page line seen, so the order of the output lines matters; a
        // word before the first page is dropped.
        if (auto m = word.match(line); m.hasMatch() && !pages.empty())
            pages.back().words.push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                                          m.captured(5)});
    }
    return pages;
}

// Texts that differ only in their spacing become equal, which allows comparison where line breaks
// or gaps are not significant.
std::string squeezed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (!text::isSpace(c)) out += c;
    return out;
}

// Returns the lines of a single page with each run of blanks reduced to one and empty lines left
// out, so column gaps do not affect a comparison.
std::vector<std::string> pdfLines(const std::string& pdf, int page) {
    const QString n = QString::number(page);
    const std::string text = run({"-layout", "-f", n, "-l", n, QString::fromStdString(pdf), "-"});
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        std::string line;
        for (char c : cur) {
            const bool blank = std::isspace(static_cast<unsigned char>(c));
            // Skips a blank at the start of the line or after another blank; one blank can still
            // remain at the end and is removed after the loop.
            if (blank && (line.empty() || line.back() == ' ')) continue;
            line += blank ? ' ' : c;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) out.push_back(line);
        cur.clear();
    };
    for (char c : text) {
        // pdftotext ends a page with a form feed, so that closes a line just as a newline does.
        if (c == '\n' || c == '\f')
            flush();
        else
            cur += c;
    }
    // Saves a last line that has no newline; after a proper line end the buffer is empty and
    // nothing is added.
    flush();
    return out;
}

// Returns the number of pairs of heading and cell that were compared. A cell below two stacked
// headings counts twice, and a result of 0 means that no cell was tested against a heading.
int checkGrid(const ui::ReportDocument& doc, const std::string& pdf, int pages) {
    int checked = 0;
    const auto pdfPages = pdfWords(pdf, pages);
    EXPECT_EQ(static_cast<int>(pdfPages.size()), pages) << pdf;
    // A wrong page count is recorded without stopping the test, so the loop must stay within the
    // pages that were really read.
    for (int p = 1; p <= std::min<int>(pages, static_cast<int>(pdfPages.size())); ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const PdfPage& pg = pdfPages[static_cast<size_t>(p - 1)];
        EXPECT_FALSE(pg.words.empty());
        const QRectF paper(QPointF(0, 0), pg.size);
        for (const auto& w : pg.words)
            EXPECT_TRUE(paper.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box))
                << "off the page: " << w.text.toStdString();
        const auto cells = doc.placedCells(p);
        auto wordsIn = [&](const QRectF& box) {
            std::vector<const PdfWord*> out;
            // A word belongs to the box that holds its centre. One that sticks out at the side is
            // thereby still found, and within() can report it.
            for (const auto& w : pg.words)
                if (box.contains(w.box.center())) out.push_back(&w);
            return out;
        };
        for (const auto& h : cells) {
            // Cells with a negative first column are not on the grid and have no heading relation
            // to test.
            if (!h.heading || h.first < 0) continue;
            for (const PdfWord* w : wordsIn(h.box))
                EXPECT_TRUE(within(w->box, h.box)) << "heading " << h.text.toStdString() << " runs out of its box";
            for (const auto& c : cells) {
                // The cell's grid columns must lie wholly within the heading's: a heading over 2
                // to 5 takes a cell at 3 but not one over 5 to 6. Blank cells print no word to
                // look for.
                if (c.heading || c.first < 0 || c.first < h.first || c.last > h.last || c.text.trimmed().isEmpty())
                    continue;
                const auto words = wordsIn(c.box);
                EXPECT_FALSE(words.empty()) << "no word of " << c.text.toStdString() << " where it is placed";
                for (const PdfWord* w : words)
                    EXPECT_TRUE(within(w->box, h.box))
                        << w->text.toStdString() << " is not under its heading " << h.text.toStdString();
                ++checked;
            }
        }
    }
    return checked;
}

// Works in two passes over the placed cells. The first compares each figure with the value
// computed from the store, the second adds up printed detail figures and compares them with the
// printed totals, so it also notices totals that disagree with rounded rows.
FigureCount checkFigures(const ui::ReportDocument& doc, const DataStore& store) {
    FigureCount n;
    const layout::Layout* l = store.layout();
    if (!l) {
        ADD_FAILURE() << "no layout";
        return n;
    }
    // The objects of the store's own layout (a nested report's cells are not its figures), the
    // group of each band, the computed fields by name.
    std::map<const Object*, int> groupOf;
    std::map<std::string, std::string> computed;  // name -> expression
    for (const auto& c : l->computed) computed[c.name] = c.expr.text();
    for (const auto& b : l->bands)
        for (const auto& o : b.objects) {
            // Serves as the list of the layout's own objects too: a placed cell whose object
            // pointer is not a key here is ignored.
            groupOf[&o] = b.group;
            // emplace keeps an existing entry, so a computed field defined by the layout wins over
            // an object of the same name.
            if (o.kind == ObjectKind::Compute && !o.name.empty()) computed.emplace(o.name, o.expr.text());
        }
    const long long rows = store.rowCount();
    struct Printed {
        QString text;
        BandKind band;
    };
    std::map<const Object*, std::vector<Printed>> byObject;  // in page order
    for (int p = 1; p <= doc.pageCount(); ++p)
        for (const auto& c : doc.placedCells(p))
            if (c.object && groupOf.count(c.object) && !c.heading &&
                (c.object->kind == ObjectKind::Column || c.object->kind == ObjectKind::Compute))
                if (!c.repeated) byObject[c.object].push_back({c.text, c.band});  // a repeated header: a copy
    for (const auto& [o, printed] : byObject) {
        if (!o->visible.empty()) continue;  // not printed in every row: the rows cannot be told apart
        const std::string what = o->kind == ObjectKind::Column ? o->column : o->expr.text();
        const BandKind band = printed.front().band;
        SCOPED_TRACE("object " + (o->name.empty() ? what : o->name));
        std::vector<Rows> ranges;  // the rows behind each printed instance
        if (band == BandKind::Detail) {
            // Pairs the nth printed instance with row n, which holds only if the object appears
            // once in each row and in row order. A wrong count is reported, and the instances that
            // do pair up are still compared.
            EXPECT_EQ(static_cast<long long>(printed.size()), rows) << what << ": printed once a row";
            for (long long r = 1; r <= static_cast<long long>(printed.size()); ++r) ranges.push_back({r, r});
        } else if (band == BandKind::Summary || band == BandKind::Header || band == BandKind::Footer) {
            // These bands stand for the whole report, so each printed instance is measured against
            // all rows.
            ranges.assign(printed.size(), Rows{1, rows});
        } else if (band == BandKind::GroupTrailer || band == BandKind::GroupHeader) {
            for (const auto& [first, last] : store.groupRanges(groupOf[o])) ranges.push_back({first, last});
            EXPECT_EQ(printed.size(), ranges.size()) << what << ": printed once a group";
        }
        // Outside the detail band nothing tells which row a plain column was taken from.
        if (o->kind == ObjectKind::Column && band != BandKind::Detail) continue;
        // A column with a code table prints the display text instead of the stored value, so it is
        // compared as text.
        const bool codes = o->kind == ObjectKind::Column && l->codeTables.count(o->column);
        std::string textColumn;
        for (const auto& col : l->columns)
            if (o->kind == ObjectKind::Column && col.name == o->column && col.type != "number") textColumn = col.name;
        for (size_t i = 0; i < std::min(printed.size(), ranges.size()); ++i) {
            const Rows r = ranges[i];
            // Row 0 makes Arith refuse bare column names, which have no single value in a total or
            // header.
            const long long row = band == BandKind::Detail ? r.first : 0;
            if (codes || !textColumn.empty()) {
                if (row > 0) {
                    EXPECT_EQ(printed[i].text.trimmed().toStdString(),
                              QString::fromStdString(store.getItemText(row, o->column)).trimmed().toStdString())
                        << what << " in row " << row;
                }
                ++n.stored;
                continue;
            }
            const auto fig = printedNumber(printed[i].text);
            Num expect;
            try {
                // In a detail row an aggregate without its own range covers the whole report,
                // while in other bands it covers the rows of that instance.
                const Rows agg = band == BandKind::Detail ? Rows{1, rows} : r;
                expect =
                    Arith(store, computed, row, agg).eval(o->kind == ObjectKind::Column ? o->column : o->expr.text());
            } catch (const Unsupported& e) {
                n.unchecked.push_back(what + " (" + e.what() + ")");
                // The same expression would most likely fail for the other instances too, so it is
                // listed once and the rest are skipped.
                break;
            } catch (const std::exception& e) {
                n.unchecked.push_back(what + " (" + e.what() + ")");
                break;
            }
            if (!expect) {
                // null (or a division by nought) prints nothing
                EXPECT_TRUE(printed[i].text.trimmed().isEmpty() || (fig && fig->first == 0))
                    << what << " is null but prints " << printed[i].text.toStdString();
                continue;
            }
            if (!fig) {
                ADD_FAILURE() << what << " prints \"" << printed[i].text.toStdString() << "\" for " << *expect
                              << " (rows " << r.first << "-" << r.last << ")";
                continue;
            }
            EXPECT_TRUE(sameFigure(fig->first, fig->second, *expect))
                << what << " prints " << printed[i].text.toStdString() << ", its rows " << r.first << "-" << r.last
                << " give " << *expect;
            (o->kind == ObjectKind::Column ? n.stored : n.computed)++;
        }
    }
    // A total that is one Sum( ... ): the figures printed in its columns above it add up to it,
    // over every row (the summary) or over its group's rows (a group's trailer). In a table of
    // several detail lines a total adds up the figures of its own line.
    int detailLines = 1;
    for (const auto& band : store.layout()->bands)
        if (band.kind == BandKind::Detail)
            for (const auto& obj : band.objects) detailLines = std::max(detailLines, obj.line + 1);
    for (const auto& [o, printed] : byObject) {
        const BandKind band = printed.front().band;
        if (o->kind != ObjectKind::Compute || o->gridFirst < 0 || !wholeSum(o->expr.text()) ||
            (band != BandKind::Summary && band != BandKind::GroupTrailer))
            continue;
        std::vector<Rows> ranges;
        if (band == BandKind::Summary)
            ranges.assign(printed.size(), Rows{1, rows});
        else
            for (const auto& [first, last] : store.groupRanges(groupOf[o])) ranges.push_back({first, last});
        for (const auto& [d, cells] : byObject) {
            // Picks a detail object in exactly the total's grid columns. It must have been printed
            // for every row, since the sum below finds its cells by row number.
            if (cells.front().band != BandKind::Detail || !d->visible.empty() || d->gridFirst != o->gridFirst ||
                d->gridLast != o->gridLast || (detailLines > 1 && d->line != o->line) ||
                static_cast<long long>(cells.size()) != rows)
                continue;
            for (size_t i = 0; i < std::min(printed.size(), ranges.size()); ++i) {
                double sum = 0;
                bool whole = true;
                for (long long r = ranges[i].first; r <= ranges[i].last; ++r) {
                    // Rows count from 1 and the vector from 0.
                    const QString& t = cells[static_cast<size_t>(r - 1)].text;
                    const auto f = printedNumber(t);
                    // Whole numbers alone are added up: they are exact in a double at these sizes,
                    // so the sum can be compared for equality. A blank cell adds nothing, and any
                    // other text or a decimal drops the comparison.
                    if (f && f->second == 0)
                        sum += f->first;
                    else if (!t.trimmed().isEmpty())
                        whole = false;
                }
                const auto total = printedNumber(printed[i].text);
                if (!whole || !total || total->second != 0) continue;
                EXPECT_EQ(total->first, sum) << "the figures printed over " << o->expr.text() << " (rows "
                                             << ranges[i].first << "-" << ranges[i].last << ") add up to " << sum
                                             << ", not to the printed " << printed[i].text.toStdString();
                ++n.addsUp;
            }
            // One matching detail object per total is enough; a second would count the same total
            // again.
            break;
        }
    }
    return n;
}

namespace {

// A column heading of a table: its text (blanks for line breaks), header line, lines it spans
// downwards, and grid columns.
struct Heading {
    std::string text;
    int line = 0, rows = 1, first = 0, last = 0;
    // Filled in by isTotal() once the text and the width are known.
    bool total = false;
};

// Turns a doubled ampersand into a single one, so "R&&D" reads "R&D". A CR LF pair gives two
// blanks, which matters where headings are compared by their exact text.
std::string headingText(const std::string& raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' || raw[i] == '\n')
            out += ' ';
        else if (raw.compare(i, 2, "&&") == 0)
            out += '&', ++i;
        else
            out += raw[i];
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A class number written in Roman or Arabic figures ("VIII", "8"), else 0.
int classNumber(const std::string& word) {
    static const std::map<std::string, int> roman = {{"i", 1},  {"ii", 2}, {"iii", 3}, {"iv", 4},
                                                     {"v", 5},  {"vi", 6}, {"vii", 7}, {"viii", 8},
                                                     {"ix", 9}, {"x", 10}, {"xi", 11}, {"xii", 12}};
    const std::string w = text::lower(word);
    if (const auto it = roman.find(w); it != roman.end()) return it->second;
    // The limit of two digits keeps stoi in range: "12" gives 12, "123" gives 0.
    return !w.empty() && w.size() <= 2 && std::all_of(w.begin(), w.end(), ::isdigit) ? std::stoi(w) : 0;
}

// The classes a total of a range names ("Total I - V", "Total 6 to 8"), else nullopt.
std::optional<std::pair<int, int>> classRange(const std::string& text) {
    static const std::regex re(R"(^total\s+(\w+)\s*(?:-|to)\s*(\w+)$)", std::regex::icase);
    std::smatch m;
    if (!std::regex_match(text, m, re)) return std::nullopt;
    const int a = classNumber(m[1]), b = classNumber(m[2]);
    // Both ends must read as class numbers, so "Total A - B" is treated as an ordinary total and
    // not as a range.
    if (!a || !b) return std::nullopt;
    return std::pair(a, b);
}

// "All schools" counts as a total only for a heading over several columns; a single column of that
// name is taken as an ordinary one.
bool isTotal(const std::string& text, int width) {
    std::string t = text::lower(text);
    return t.starts_with("total") || (width > 1 && t == "all schools");
}

}  // namespace

// Works out from the header texts which grid columns each total should add up, then tests those
// sums on the printed lines of each page. The store supplies only the layout; its data is not
// read.
TotalCount checkRowTotals(const ui::ReportDocument& doc, const DataStore& store) {
    TotalCount n;
    const layout::Layout* l = store.layout();
    if (!l) return n;
    std::vector<Heading> heads;
    for (const auto& b : l->bands)
        if (b.kind == BandKind::Header)
            for (const auto& o : b.objects)
                if (o.kind == ObjectKind::Text && o.gridFirst >= 0) {
                    Heading h{headingText(o.text), o.line, o.rows, o.gridFirst, o.gridLast};
                    h.total = isTotal(h.text, h.last - h.first + 1);
                    heads.push_back(h);
                }
    // the heading a heading stands under (nearest above, wider or as wide)
    auto parentOf = [&](const Heading& h) -> const Heading* {
        const Heading* best = nullptr;
        // A candidate must end above the heading and cover all its columns; of these the lowest
        // one wins. The result points into heads and is compared by address, so heads must not
        // change from here on.
        for (const auto& p : heads)
            if (p.line + p.rows - 1 < h.line && p.first <= h.first && p.last >= h.last &&
                (!best || p.line > best->line))
                best = &p;
        return best;
    };
    // the cells a total reads: figures (number columns and computed cells, not the row number)
    auto figure = [&](const Object* o) {
        if (!o) return false;
        // A computed cell that uses getrow is taken for a row number, which must not enter a sum.
        if (o->kind == ObjectKind::Compute) return text::lower(o->expr.text()).find("getrow") == std::string::npos;
        if (o->kind != ObjectKind::Column || l->codeTables.count(o->column)) return false;
        for (const auto& c : l->columns)
            if (c.name == o->column) return c.type == "number";
        return false;
    };
    // the grid columns of figures: every detail cell in them one
    std::map<int, bool> figureColumn;
    for (const auto& b : l->bands)
        if (b.kind == BandKind::Detail)
            for (const auto& o : b.objects)
                if (o.gridFirst >= 0 && o.gridFirst == o.gridLast) {
                    const auto it = figureColumn.emplace(o.gridFirst, true).first;
                    // One cell that is no figure rules out the column for good, even if other
                    // detail lines have numbers in it.
                    it->second = it->second && figure(&o);
                }
    auto isFigure = [&](int col) { return figureColumn.count(col) && figureColumn[col]; };
    // the single columns a total adds up: pairs (total's column, its parts' columns)
    std::vector<std::pair<int, std::vector<int>>> sums;
    std::vector<std::string> what;
    for (const auto& h : heads) {
        if (!h.total) continue;
        const Heading* parent = parentOf(h);
        const int width = h.last - h.first + 1;
        std::vector<const Heading*> parts;
        for (const auto& s : heads) {
            // Parts are siblings: same header line and same parent heading.
            if (&s == &h || s.line != h.line || parentOf(s) != parent) continue;
            // An ordinary total adds up what stands to its left; a total naming a range of classes
            // may have its parts on either side.
            if (s.last >= h.first && !classRange(h.text)) continue;
            // Other totals are left out, as their figures would be counted twice. The equal width
            // makes the columns of a part correspond to those of the total.
            if (!s.total && s.last - s.first + 1 == width && (width > 1 || isFigure(s.first))) parts.push_back(&s);
        }
        if (const auto range = classRange(h.text)) {
            // a total of a range of classes adds up the classes it names
            std::erase_if(parts, [&](const Heading* s) {
                const auto sp = s->text.rfind(' ');
                // Takes the last word, so "Class VIII" gives 8. A heading without a class number
                // gives 0, lies below any range and is removed.
                const int c = classNumber(sp == std::string::npos ? s->text : s->text.substr(sp + 1));
                return c < range->first || c > range->second;
            });
        } else {
            // the parts of a total to the left are its own
            int fence = parent ? parent->first - 1 : -1;
            for (const auto& s : heads)
                if (&s != &h && s.total && s.line == h.line && s.last < h.first && parentOf(s) == parent)
                    fence = std::max(fence, s.last);
            std::erase_if(parts, [&](const Heading* s) { return s->first <= fence; });
        }
        if (parts.empty()) {
            // Returned to the caller instead of failing here, since a total may have no parts in
            // the same table.
            n.partless.push_back(h.text);
            continue;
        }
        if (width == 1) {
            std::vector<int> cols;
            for (const Heading* s : parts) cols.push_back(s->first);
            sums.push_back({h.first, cols});
            what.push_back(h.text);
            continue;
        }
        // a group: each of its sub-headings adds up the columns of that sub-heading in the others
        auto under = [&](const Heading& g, const std::string& text) -> const Heading* {
            // Looks for a single-column heading directly below the group with exactly the given
            // text.
            for (const auto& s : heads)
                if (s.line == g.line + g.rows && s.first == s.last && s.first >= g.first && s.last <= g.last &&
                    s.text == text)
                    return &s;
            return nullptr;
        };
        // Say a total over columns 8 and 9 has the parts 2 to 3 and 4 to 5, each split into boys
        // and girls. Then column 8 must equal 2 plus 4, and column 9 must equal 3 plus 5.
        for (const auto& sub : heads) {
            if (sub.line != h.line + h.rows || sub.first != sub.last || sub.first < h.first || sub.last > h.last)
                continue;
            std::vector<int> cols;
            for (const Heading* s : parts)
                if (const Heading* u = under(*s, sub.text); u && isFigure(u->first)) cols.push_back(u->first);
            // If a part lacks the sub-heading or its column holds no figures, the sum would be
            // incomplete, so no check is made for this column.
            if (cols.size() == parts.size()) {
                sums.push_back({sub.first, cols});
                what.push_back(h.text + " " + sub.text);
            }
        }
    }
    if (sums.empty()) return n;
    for (int p = 1; p <= doc.pageCount(); ++p) {
        // the table's lines: the single-column cells of a band at one height
        std::map<std::pair<int, long long>, std::map<int, const ui::PlacedCell*>> lines;
        // The lines map stores pointers to these cells, so the vector has to stay alive and
        // unchanged while the lines are read.
        const auto cells = doc.placedCells(p);
        for (const auto& c : cells) {
            if (c.heading || c.first < 0 || c.first != c.last) continue;
            if (c.band != BandKind::Detail && c.band != BandKind::Summary && c.band != BandKind::GroupTrailer) continue;
            // Rounds the top edge to tenths so that tiny differences do not split a line: 100.02
            // and 100.04 both give 1000. The band is part of the key, so cells of different bands
            // never share a line.
            lines[{static_cast<int>(c.band), std::llround(c.box.top() * 10)}][c.first] = &c;
        }
        for (const auto& [at, line] : lines)
            for (size_t k = 0; k < sums.size(); ++k) {
                const auto& [tcol, pcols] = sums[k];
                const auto it = line.find(tcol);
                if (it == line.end() || !figure(it->second->object)) continue;
                const auto total = printedNumber(it->second->text);
                // Limited to whole numbers, because the decimals shown may be rounded and need not
                // add up exactly.
                if (!total || total->second != 0) continue;
                double sum = 0;
                bool whole = true;
                for (int c : pcols) {
                    const auto pc = line.find(c);
                    // A part missing from this line makes the sum incomplete, so the line is
                    // passed over and not reported as wrong.
                    if (pc == line.end() || !figure(pc->second->object)) {
                        whole = false;
                        break;
                    }
                    if (pc->second->text.trimmed().isEmpty()) continue;  // null: nothing
                    const auto f = printedNumber(pc->second->text);
                    if (!f || f->second != 0) {
                        whole = false;
                        break;
                    }
                    sum += f->first;
                }
                if (!whole) continue;
                EXPECT_EQ(total->first, sum) << "page " << p << ": the figures beside \"" << what[k] << "\" add up to "
                                             << sum << ", not to its printed " << it->second->text.toStdString();
                ++n.checked;
            }
    }
    return n;
}

namespace {

// A line starting with "### " opens a block and the rest of it is the key. Lines before the first
// key, such as the file's header, are dropped, and a missing file gives an empty map.
std::map<std::string, std::string> readGoldenBlocks(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line, key;
    while (std::getline(in, line)) {
        if (line.starts_with("### "))
            key = line.substr(4);
        else if (!key.empty())
            out[key] += line + "\n";
    }
    return out;
}

// Names the first line that differs, or shows "(end)" for the text that stops early. It compares
// line by line, so texts differing only in the last newline give an empty result.
std::string firstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
        if (ea && eb) return "";
        if (ea || eb || la != lb)
            return "line " + std::to_string(n) + ":\n  golden: " + (ea ? "(end)" : la) +
                   "\n  page:   " + (eb ? "(end)" : lb);
    }
}

}  // namespace

void checkGoldenPages(const std::string& path, const std::map<std::string, std::string>& pages,
                      const std::string& header) {
    // With a single owner for the whole file, a write replaces all blocks and every block without
    // a page is reported.
    checkGoldenPages(
        path, pages, [](const std::string&) { return true; }, header);
}

// The owns predicate lets several tests share one golden file: each rewrites and reports as stale
// only the blocks whose keys it accepts.
void checkGoldenPages(const std::string& path, const std::map<std::string, std::string>& pages,
                      const std::function<bool(const std::string&)>& owns, const std::string& header) {
    auto golden = readGoldenBlocks(path);
    // The variable just has to be set, whatever its value. In this mode the file is rewritten and
    // nothing is compared.
    if (std::getenv("TAVO_GOLDEN_WRITE")) {
        // Removing the owned blocks first makes pages that no longer exist disappear from the
        // file, while the blocks of other owners are written back as they were read.
        std::erase_if(golden, [&](const auto& block) { return owns(block.first); });
        for (const auto& [key, text] : pages) golden[key] = text;
        std::ofstream out(path);
        out << header;
        // The map writes blocks in key order, so the file does not depend on the order in which
        // pages were produced.
        for (const auto& [key, text] : golden) out << "### " << key << "\n" << text;
        std::cout << "wrote " << path << "\n";
        return;
    }
    for (const auto& [key, text] : pages) {
        const auto it = golden.find(key);
        if (it == golden.end()) {
            ADD_FAILURE() << key << ": no golden page (a new one: write the golden text again)";
            continue;
        }
        EXPECT_EQ(it->second, text) << key << " differs from its golden page at " << firstDifference(it->second, text);
    }
    // The reverse direction: a golden block whose page is no longer produced would otherwise go
    // unnoticed.
    for (const auto& [key, text] : golden)
        if (owns(key)) {
            EXPECT_TRUE(pages.count(key)) << key << ": has a golden page but nothing reaches it any more";
        }
}

}  // namespace tavo::test
