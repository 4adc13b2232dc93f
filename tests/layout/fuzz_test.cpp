// Randomized inputs for the expression parser, the layout loader and the report-file reader:
// each must answer with an error, never crash. A fixed seed keeps runs repeatable.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "platform/layout/expr.h"
#include "platform/layout/layout.h"
#include "platform/layout/saveas.h"
#include "platform/layout/store.h"
#include "tests/support/testdb.h"

using namespace tavo::layout;

namespace {

const char* kValidLayout = R"YAML(name: d_fuzz
arguments:
  - {name: TYear, type: string}
sql: "SELECT a, b FROM t WHERE y = :TYear"
columns: [a, {name: b, type: string}]
computed:
  - {name: c, expression: "If(IsNull(a / 2), 0, Sum(a for all))"}
grid: [a, c_next]
bands:
  header:
    - {text: "A && B", name: t_title}
  detail:
    - {column: a, format: "0.00"}
    - {expression: "c + 1", name: c_next, visible: "a > 0"}
)YAML";

// Mutates a text: flips, inserts, deletes and duplicates characters from an alphabet that
// reaches the syntax of each input.
std::string mutate(std::string s, std::mt19937& rng, const std::string& alphabet) {
    std::uniform_int_distribution<int> op(0, 3);
    const int n = std::uniform_int_distribution<int>(1, 8)(rng);
    for (int k = 0; k < n; ++k) {
        const size_t pos = s.empty() ? 0 : std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng);
        const char c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
        switch (op(rng)) {
            case 0: if (!s.empty()) s[pos] = c; break;
            case 1: s.insert(s.begin() + static_cast<long>(std::min(pos, s.size())), c); break;
            case 2: if (!s.empty()) s.erase(pos, 1); break;
            default: if (!s.empty()) s.insert(pos, s.substr(pos, 5)); break;
        }
    }
    return s;
}

}  // namespace

TEST(Fuzz, ExpressionParserNeverCrashes) {
    std::mt19937 rng(20261215);
    const std::string seeds[] = {"If(IsNull(a / b), 0, (a / b) * 100)", "Sum(x for group 2) + 'Page ' + Page()",
                                 "Not (a >= 1 And b <> 'x''y') Or RGB(1,2,3) = -2 ^ 3", "String(Today(), 'dd-mmm-yyyy')"};
    int parsed = 0, refused = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = mutate(seeds[i % 4], rng, "()+-*/^=<>,'\" aAzZ019.forgupl");
        try {
            Expression::parse(text);
            ++parsed;
        } catch (const ExprError& e) {
            EXPECT_LE(e.pos, text.size()) << text;
            ++refused;
        }
    }
    EXPECT_GT(parsed, 0);
    EXPECT_GT(refused, 0);
    // Deep nesting is refused, not a stack overflow.
    EXPECT_THROW(Expression::parse(std::string(100000, '(') + "1"), ExprError);
    EXPECT_THROW(Expression::parse(std::string(100000, '-') + "1"), ExprError);
}

TEST(Fuzz, LayoutLoaderReportsErrors) {
    std::mt19937 rng(7);
    int loaded = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = mutate(kValidLayout, rng, ":-{}[],\"' \n\tabc0&*!|>#%@");
        try {
            parseLayout(text, "fuzz.yaml");
            ++loaded;
        } catch (const LayoutError& e) {
            EXPECT_EQ(e.file, "fuzz.yaml");
            EXPECT_FALSE(e.problem.empty());
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0);
}

TEST(Fuzz, ReportFileReaderReportsErrors) {
    DataStore saved;
    saved.loadSaved(parseLayout(kValidLayout, "d_fuzz.yaml"), {ArgValue("2010-11")},
                    {{tavo::db::Value(1), tavo::db::Value("x")}, {tavo::db::Value(2.5), tavo::db::Value()}});
    tavo::test::TempDir dir;
    ASSERT_EQ(writeReportFile(saved, dir.file("r.psr")).error(), "");
    DataStore back;
    ASSERT_EQ(readReportFile(dir.file("r.psr"), back).error(), "");
    std::ifstream in(dir.file("r.psr"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::mt19937 rng(99);
    int refused = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::string text = mutate(good, rng, "NIDTL;:0123456789\n -abc");
        DataStore s;
        const std::string err = readReportText(text, s, "fuzz.psr").error();
        if (!err.empty()) ++refused;
        else EXPECT_EQ(s.columnCount(), 2);
    }
    EXPECT_GT(refused, 0);
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        DataStore s;
        EXPECT_NE(readReportText(good.substr(0, cut), s, "cut.psr").error(), "") << cut;
    }
}
