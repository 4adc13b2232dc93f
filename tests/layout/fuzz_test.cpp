// Randomized inputs for the expression parser, the layout loader and the report-file reader:
// each must answer with an error, never crash. A fixed seed keeps runs repeatable.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "platform/layout/expr.h"
#include "platform/layout/layout.h"
#include "platform/layout/saveas.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/run_tavo.h"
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

// Computed fields of the shapes that once stopped or crashed the program, put into a layout's
// text: each field reading the one before twice (2^N evaluations if none were kept), a field that
// reads itself, a ring of fields, fields each deep and deeper with the ones before, totals of the
// one before, and a group by a field that takes a total over the group. The last field is read by
// the layout's first band expression, which is evaluated for every row.
std::string withComputedFields(std::string y, std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto q = [](int k) { return "zq" + std::to_string(k); };
    std::vector<std::pair<std::string, std::string>> fields;  // name, expression
    std::string groups;
    switch (pick(0, 5)) {
        case 0: {
            const int n = pick(20, 64);
            fields.emplace_back(q(0), "a");
            for (int k = 1; k <= n; ++k) fields.emplace_back(q(k), q(k - 1) + " + " + q(k - 1));
            break;
        }
        case 1:
            fields.emplace_back(q(0), q(0) + " + 1");
            break;
        case 2: {
            const int n = pick(2, 6);
            for (int k = 0; k < n; ++k) fields.emplace_back(q(k), q((k + n - 1) % n) + " * 2");
            break;
        }
        case 3: {
            const int n = pick(2, 8), terms = pick(100, 999);
            std::string ones;
            for (int t = 0; t < terms; ++t) ones += "+1";
            fields.emplace_back(q(0), "a");
            for (int k = 1; k <= n; ++k) fields.emplace_back(q(k), q(k - 1) + ones);
            break;
        }
        case 4: {
            const int n = pick(2, 30);
            fields.emplace_back(q(0), "a");
            for (int k = 1; k <= n; ++k) fields.emplace_back(q(k), "Sum(" + q(k - 1) + " for all) + " + q(k - 1));
            break;
        }
        default:
            fields.emplace_back(q(0), "Sum(a for group 1)");
            fields.emplace_back(q(1), q(0) + " * 2");
            groups = "groups:\n  - {by: [" + q(1) + "]}\n";
    }
    std::string list;
    for (const auto& [name, e] : fields) list += "  - {name: " + name + ", expression: \"" + e + "\"}\n";
    if (const size_t at = y.find("\ncomputed:\n"); at != std::string::npos)
        y.insert(at + 11, list);
    else if (const size_t b = y.find("\nbands:"); b != std::string::npos)
        y.insert(b + 1, "computed:\n" + list);
    if (const size_t b = y.find("\nbands:"); b != std::string::npos && y.find("\ngroups:") == std::string::npos)
        y.insert(b + 1, groups);
    if (const size_t e = y.find("{expression: \""); e != std::string::npos)
        y.insert(e + 14, fields.back().first + " + ");
    return y;
}

// What a renderer asks of a loaded layout: the text of every band object for every row, at the
// band's group level. An expression may fail (a runtime failure); nothing may crash or hang.
void renderTexts(const Layout& l) {
    DataStore s;
    s.loadSaved(l, {ArgValue("2010-11")},
                {{tavo::db::Value(1), tavo::db::Value("x")},
                 {tavo::db::Value(2.5), tavo::db::Value()},
                 {tavo::db::Value(1), tavo::db::Value("y")}});
    for (const Band& b : s.layout()->bands)
        for (const Object& o : b.objects)
            for (long long r = 1; r <= s.rowCount(); ++r) {
                try {
                    (void)s.objectText(o, r, b.group);
                    (void)s.objectVisible(o, r);
                } catch (const tavo::rt::RuntimeFailure&) {}
            }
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
        // One layout in six gets computed fields of a hostile shape, one in twelve mutated too.
        std::string text = i % 6 ? kValidLayout : withComputedFields(kValidLayout, rng);
        if (i % 12) text = mutate(text, rng, ":-{}[],\"' \n\tabc0&*!|>#%@");
        try {
            renderTexts(parseLayout(text, "fuzz.yaml"));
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

namespace {

// A run of the tavo program with a time limit: how it ended, how long it took and the most memory
// it held.
struct Bounded {
    bool timedOut = false;
    int signal = 0;  // what ended it, or 0
    int code = -1;   // its exit code
    long maxRssKb = 0;
    double seconds = 0;
};

Bounded runBounded(const std::vector<std::string>& args, int limitSeconds, const std::string& errors) {
    Bounded b;
    // Everything the child needs is made before the fork: other threads may hold the allocator.
    std::vector<std::string> all{tavo::test::tavoPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A sanitizer's finding must not pass for the program's own refusal (exit 1).
    std::vector<std::string> env{"ASAN_OPTIONS=exitcode=66:detect_leaks=0:hard_rss_limit_mb=1500",
                                 "UBSAN_OPTIONS=exitcode=66:print_stacktrace=1"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0 && std::strncmp(*e, "UBSAN_OPTIONS=", 14) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage use {};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &use);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limitSeconds)) {
            b.timedOut = true;
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &use);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    b.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    b.maxRssKb = use.ru_maxrss;
    if (WIFSIGNALED(status)) b.signal = WTERMSIG(status);
    if (WIFEXITED(status)) b.code = WEXITSTATUS(status);
    return b;
}

// The layout of a report file replaced by what change makes of it, its length prefix mended, so
// that a change reaches the loader and the renderer instead of the file's framing.
std::string withLayout(const std::string& psr, const std::function<std::string(std::string)>& change) {
    const std::string head = "\nlayout T";
    const size_t at = psr.find(head);
    if (at == std::string::npos) return psr;
    const size_t colon = psr.find(':', at);
    const size_t len = std::stoul(psr.substr(at + head.size(), colon - at - head.size()));
    const std::string yaml = change(psr.substr(colon + 1, len));
    return psr.substr(0, at + head.size()) + std::to_string(yaml.size()) + ":" + yaml + psr.substr(colon + 1 + len);
}

// A card of two sections side by side and a table: the two renderers a report file reaches.
const char* kCardLayout = R"YAML(name: d_card
style: freeform
arguments:
  - {name: TYear, type: string}
sql: "SELECT a, b FROM t WHERE y = :TYear"
columns: [a, {name: b, type: string}]
sections:
  - {name: top, title: " Basic Data"}
  - {name: l, side: left, widths: [4, 1]}
  - {name: r, side: right, widths: [2, 2]}
bands:
  detail:
    - {text: "Schools", section: top, span: 2}
    - {text: "Enrolment", section: l, row: 0}
    - {column: a, section: l, row: 0, format: "#,##0"}
    - {expression: "a * 2 + 1", section: r, row: 1, name: twice}
    - {column: b, section: r, row: 1}
)YAML";

// One change of a layout's text: a bound that a slip could break, a long chain, or a few letters.
std::string mutateLayout(std::string y, std::mt19937& rng) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    static const char* numbers[] = {"2000000000", "2147483647", "2001", "1999", "-1", "0", "99999999999", "65536"};
    static const char* keys[] = {"span", "row", "rows", "width"};
    switch (pick(6)) {
        case 0: {  // a number replaced
            std::vector<size_t> at;
            for (size_t i = 0; i < y.size(); ++i)
                if (std::isdigit(static_cast<unsigned char>(y[i])) &&
                    (i == 0 || !std::isdigit(static_cast<unsigned char>(y[i - 1]))))
                    at.push_back(i);
            if (at.empty()) break;
            const size_t i = at[pick(at.size())];
            size_t j = i;
            while (j < y.size() && std::isdigit(static_cast<unsigned char>(y[j]))) ++j;
            y.replace(i, j - i, numbers[pick(std::size(numbers))]);
            break;
        }
        case 1: {  // a place given to an object
            std::vector<size_t> at;
            for (size_t i = y.find("- {"); i != std::string::npos; i = y.find("- {", i + 1)) at.push_back(i + 3);
            if (at.empty()) break;
            y.insert(at[pick(at.size())],
                     std::string(keys[pick(std::size(keys))]) + ": " + numbers[pick(std::size(numbers))] + ", ");
            break;
        }
        case 2: {  // an expression that is a long chain
            const size_t e = y.find("a * 2 + 1");
            if (e == std::string::npos) break;
            static const char* ops[] = {"+", "*", " and ", " or ", "-"};
            const int terms = std::uniform_int_distribution<int>(2, 40000)(rng);
            const std::string op = ops[pick(std::size(ops))];
            std::string chain = "a";
            for (int k = 1; k < terms; ++k) chain += op + "1";
            y.replace(e, 9, chain);
            break;
        }
        case 3: {  // a line doubled
            const size_t n = std::count(y.begin(), y.end(), '\n');
            size_t from = 0;
            for (size_t k = pick(n); k > 0; --k) from = y.find('\n', from) + 1;
            const size_t to = y.find('\n', from);
            y.insert(from, y.substr(from, to - from + 1));
            break;
        }
        case 4:  // computed fields of a hostile shape
            y = withComputedFields(std::move(y), rng);
            break;
        default:
            y = mutate(y, rng, ":-{}[],\"' \n0123456789abc()+*");
    }
    return y;
}

}  // namespace

// Mutated report files through the report viewer's road to a PDF: whatever a file holds, the
// program answers within seconds, in a few hundred megabytes, and never dies of a signal or a
// sanitizer's finding. TAVO_FUZZ_CASES gives the number of files (seeded: the same files each run).
TEST(Fuzz, ReportFilesOpenWithinBounds) {
    const char* n = std::getenv("TAVO_FUZZ_CASES");
    const int cases = n && *n ? std::atoi(n) : 240;
    tavo::test::TempDir dir;
    std::vector<std::string> bases;
    for (const char* yaml : {kValidLayout, kCardLayout}) {
        DataStore saved;
        saved.loadSaved(parseLayout(yaml, "fuzz.yaml"), {ArgValue("2010-11")},
                        {{tavo::db::Value(1), tavo::db::Value("ਲੁਧਿਆਣਾ")}, {tavo::db::Value(2.5), tavo::db::Value()}});
        ASSERT_EQ(writeReportFile(saved, dir.file("base.psr")).error(), "");
        std::ifstream in(dir.file("base.psr"), std::ios::binary);
        bases.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::mt19937 rng(20261217);
    int opened = 0, refused = 0;
    constexpr int kParallel = 4;
    for (int first = 0; first < cases; first += kParallel) {
        std::vector<std::thread> runs;
        std::vector<Bounded> ends(kParallel);
        std::vector<std::string> files(kParallel);
        for (int k = 0; k < kParallel && first + k < cases; ++k) {
            std::string psr = bases[static_cast<size_t>(first + k) % bases.size()];
            const int changes = std::uniform_int_distribution<int>(1, 3)(rng);
            for (int c = 0; c < changes; ++c)
                psr = withLayout(psr, [&](std::string y) { return mutateLayout(std::move(y), rng); });
            files[static_cast<size_t>(k)] = dir.file("m" + std::to_string(first + k) + ".psr");
            std::ofstream(files[static_cast<size_t>(k)], std::ios::binary) << psr;
            runs.emplace_back([&, k] {
                const std::string f = files[static_cast<size_t>(k)];
                ends[static_cast<size_t>(k)] = runBounded({"open", f, "--save", f + ".pdf"}, 60, f + ".err");
            });
        }
        for (auto& t : runs) t.join();
        for (size_t k = 0; k < runs.size(); ++k) {
            const Bounded& b = ends[k];
            std::ifstream err(files[k] + ".err");
            const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
            const std::string where = files[k] + ": " + said.substr(0, 600);
            EXPECT_FALSE(b.timedOut) << where;
            EXPECT_EQ(b.signal, 0) << where;
            EXPECT_TRUE(b.code == 0 || b.code == 1) << "exit " << b.code << " " << where;
            EXPECT_LT(b.maxRssKb, 600 * 1024) << where;
            (b.code == 0 ? opened : refused) += 1;
            if (!HasFailure()) {
                std::remove(files[k].c_str());
                std::remove((files[k] + ".pdf").c_str());
            }
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}
