#pragma once
// Rows sorted without holding them all: a save that no window shows, of a layout that sorts by
// its columns. Rows are taken in runs of bounded size; each run is sorted and, once a second run
// begins, written to one anonymous temporary file; the rows then come back merged from the runs.
// The order is the data store's sort, ties in the order the rows were added (runs are
// consecutive pieces of the input, each sorted stably, and equal rows are taken from the earlier
// run first), so the rows come as DataStore::sort() leaves them. That holds while the order is a
// true order: a key column holding both texts and numbers (SQLite's columns take either), or a
// NaN, compares texts as texts and a text against a number as numbers, which is not transitive;
// then the rows are read back whole and sorted as the store sorts them, as many as there are.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/value.h"

namespace tavo::layout {

// The data store's order of two values of a sort key: null first, two texts by their bytes,
// anything else as numbers; -1, 0 or 1.
int compareSortValues(const db::Value& a, const db::Value& b);

class SortedRuns {
public:
    struct Key {
        size_t column;  // 0-based
        bool descending;
    };
    // Each run holds about budgetBytes of rows (at least one row).
    SortedRuns(std::vector<Key> keys, size_t budgetBytes);
    ~SortedRuns();
    SortedRuns(const SortedRuns&) = delete;
    SortedRuns& operator=(const SortedRuns&) = delete;

    // False when a run could not be written (problem() says why).
    bool add(db::Values row);
    // Hands every row to out in order; stops when out answers false. False when the runs could
    // not be read back (problem()) or out stopped.
    bool drain(const std::function<bool(db::Values&)>& out);
    const std::string& problem() const { return problem_; }
    // The runs written to the temporary file so far.
    size_t spilled() const { return runs_.size(); }

private:
    struct Run {
        long long offset, bytes;
    };
    using Numbered = std::pair<long long, db::Values>;  // the row's place in the input, the row
    bool less(const db::Values& a, const db::Values& b) const;
    void sortRun();
    bool spill();
    bool drainWhole(const std::function<bool(db::Values&)>& out);

    std::vector<Key> keys_;
    size_t budget_;
    size_t held_ = 0;  // bytes of the rows of the current run, roughly
    long long added_ = 0;
    std::vector<Numbered> current_;
    // Per key: a text seen, a number seen (a blob counts as one), a NaN seen.
    std::vector<char> texts_, numbers_;
    bool nan_ = false;
    std::vector<Run> runs_;
    std::FILE* file_ = nullptr;
    long long end_ = 0;
    std::string problem_;
};

}  // namespace tavo::layout
