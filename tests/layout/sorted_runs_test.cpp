// Rows sorted in runs spilled to a temporary file: every kind of value comes back as it went in,
// in the data store's order (nulls first, texts by their bytes, numbers by value, a text against
// a number as numbers), ties in the order they were added, whatever the size of the runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/layout/sorted_runs.h"

using namespace tavo;
using tavo::layout::SortedRuns;

namespace {

TEST(SortedRuns, GiveBackEveryValueInTheStoresOrderWhateverTheRunSize) {
    // The key columns of the cases: texts (bytes, not letters: "B" before "a"), numbers, both
    // mixed as SQLite's columns may hold them (not a true order: sorted as the store sorts).
    const std::vector<std::vector<db::Value>> cases = {
        {db::Value("b"), db::Value(), db::Value("a"), db::Value("\xc3\xa9"), db::Value(""), db::Value("B"), db::Value(),
         db::Value("10"), db::Value("a"), db::Value("9"), db::Value("a\nb"), db::Value("b")},
        {db::Value(3), db::Value(2.5), db::Value(), db::Value(-7LL), db::Value(3), db::Value(1e300),
         db::Value(std::numeric_limits<long long>::min()), db::Value::blob("x"), db::Value(2.5), db::Value(0.0)},
        {db::Value("b"), db::Value(), db::Value(3), db::Value(2.5), db::Value("a"), db::Value(""), db::Value(-7LL),
         db::Value("B"), db::Value(3), db::Value("10"), db::Value("a"), db::Value(1e300), db::Value("9")},
    };
    for (const auto& keys : cases) {
        // Column 0 the key, column 1 the order the row was added in, column 2 a value carried along.
        std::vector<db::Values> rows;
        for (size_t i = 0; i < keys.size(); ++i)
            rows.push_back({keys[i], db::Value(static_cast<long long>(i)),
                            i % 3 == 0 ? db::Value::blob(std::string("z\0y", 3)) : db::Value(std::string(i, 'q'))});
        for (bool descending : {false, true}) {
            std::vector<db::Values> want = rows;
            std::stable_sort(want.begin(), want.end(), [&](const db::Values& a, const db::Values& b) {
                const int c = layout::compareSortValues(a[0], b[0]);
                return descending ? c > 0 : c < 0;
            });
            for (size_t budget : {size_t{1}, size_t{300}, size_t{1} << 20}) {
                SCOPED_TRACE(std::to_string(&keys - cases.data()) + ": " + std::to_string(budget) +
                             (descending ? " descending" : " ascending"));
                SortedRuns runs({{0, descending}}, budget);
                for (const auto& r : rows) ASSERT_TRUE(runs.add(r)) << runs.problem();
                EXPECT_EQ(runs.spilled() > 0, budget < 1000);
                std::vector<db::Values> got;
                ASSERT_TRUE(runs.drain([&](db::Values& r) {
                    got.push_back(r);
                    return true;
                })) << runs.problem();
                EXPECT_TRUE(got == want);
            }
        }
    }
    // The order itself: null, then numbers and texts read as numbers, texts by their bytes.
    EXPECT_LT(layout::compareSortValues(db::Value(), db::Value(-1)), 0);
    EXPECT_LT(layout::compareSortValues(db::Value("B"), db::Value("a")), 0);
    EXPECT_LT(layout::compareSortValues(db::Value("a"), db::Value("\xc3\xa9")), 0);
    EXPECT_LT(layout::compareSortValues(db::Value("10"), db::Value("9")), 0);
    EXPECT_GT(layout::compareSortValues(db::Value("10"), db::Value(9)), 0);
}

// A consumer that stops ends the merge there.
TEST(SortedRuns, StopWhenTheConsumerStops) {
    SortedRuns runs({{0, false}}, 1);
    for (int i = 5; i > 0; --i) ASSERT_TRUE(runs.add({db::Value(i)}));
    std::vector<long long> got;
    EXPECT_FALSE(runs.drain([&](db::Values& r) {
        got.push_back(r[0].toInt());
        return got.size() < 2;
    }));
    EXPECT_EQ(got, (std::vector<long long>{1, 2}));
    EXPECT_EQ(runs.problem(), "");
}

}  // namespace
