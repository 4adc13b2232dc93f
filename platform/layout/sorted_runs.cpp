/*
 * Sorts more rows than need fit in memory by writing sorted runs to a temporary file and merging
 * them. Rows come in one by one through add(), which sorts and spills the held rows whenever they
 * reach the budget; drain() then hands them out in order. The result is that of one stable sort
 * over the whole input: equal rows keep the order they were added in. When the key values seen do
 * not allow a merge, drain() gives up the memory bound and sorts everything at once. After a file
 * error problem_ stays set, and both add() and drain() refuse to go on.
 */
#include "platform/layout/sorted_runs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <queue>

namespace tavo::layout {

int compareSortValues(const db::Value& a, const db::Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
    if (a.isText() && b.isText()) {
        const int c = std::get<std::string>(a.storage()).compare(std::get<std::string>(b.storage()));
        return c < 0 ? -1 : c > 0;
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

namespace {

// A run's bytes: per row its place in the input (8 bytes) and its number of values, then per
// value a kind letter and its content (8 bytes for a number, a length of 8 bytes and the bytes
// for a text or a blob).
void putRaw(std::string& o, const void* p, size_t n) { o.append(static_cast<const char*>(p), n); }

// Fields are packed without padding in the machine's own byte order, which RunReader::next() must
// mirror exactly. A row of the integer 7, the text "ab" and a null takes 33 bytes: 12 for place
// and count, 9, 11 and 1.
void putRow(std::string& o, long long place, const db::Values& row) {
    const std::int64_t at = place;
    putRaw(o, &at, sizeof at);
    const std::uint32_t n = static_cast<std::uint32_t>(row.size());
    putRaw(o, &n, sizeof n);
    for (const db::Value& v : row) {
        const auto& s = v.storage();
        if (v.isNull()) {
            o += 'N';
        } else if (v.isInt()) {
            o += 'I';
            const std::int64_t x = std::get<std::int64_t>(s);
            putRaw(o, &x, sizeof x);
        } else if (v.isDouble()) {
            o += 'D';
            const double x = std::get<double>(s);
            putRaw(o, &x, sizeof x);
        } else {
            const std::string& t = v.isText() ? std::get<std::string>(s) : std::get<db::Blob>(s).bytes;
            o += v.isText() ? 'T' : 'B';
            const std::uint64_t len = t.size();
            putRaw(o, &len, sizeof len);
            o += t;
        }
    }
}

// Counts capacity rather than size, since reserved room occupies memory too.
size_t rowBytes(const db::Values& row) {
    size_t n = sizeof(db::Values) + row.capacity() * sizeof(db::Value);
    for (const db::Value& v : row)
        if (v.isText()) n += std::get<std::string>(v.storage()).capacity();
    return n;
}

// Reads one run back through a buffer of its own.
class RunReader {
public:
    RunReader(std::FILE* f, long long offset, long long bytes) : file_(f), at_(offset), left_(bytes) {}

    // The next row into row and its place in the input; false at the run's end or on a read
    // error (failed()).
    bool next(db::Values& row, long long& place) {
        // Running out of bytes here, between two rows, is the normal end; running out inside a row
        // makes take() set failed_.
        if (left_ == 0 && pos_ == buf_.size()) return false;
        std::int64_t at = 0;
        std::uint32_t n = 0;
        if (!take(&at, sizeof at) || !take(&n, sizeof n)) return false;
        place = at;
        // Resets every value to null, so a kind of 'N' needs no further work and a row whose
        // contents the caller moved away can be used again.
        row.assign(n, db::Value());
        for (db::Value& v : row) {
            char kind = 0;
            if (!take(&kind, 1)) return false;
            if (kind == 'I') {
                std::int64_t x = 0;
                if (!take(&x, sizeof x)) return false;
                v = db::Value(static_cast<long long>(x));
            } else if (kind == 'D') {
                double x = 0;
                if (!take(&x, sizeof x)) return false;
                v = db::Value(x);
            } else if (kind == 'T' || kind == 'B') {
                std::uint64_t len = 0;
                if (!take(&len, sizeof len)) return false;
                std::string t(len, '\0');
                if (len > 0 && !take(t.data(), len)) return false;
                v = kind == 'T' ? db::Value(std::move(t)) : db::Value::blob(std::move(t));
            } else if (kind != 'N') {
                failed_ = true;
                return false;
            }
        }
        return true;
    }
    bool failed() const { return failed_; }

private:
    // A value may straddle two buffer loads, so the copy goes piece by piece, refilling whenever
    // the buffer is used up.
    bool take(void* out, size_t n) {
        char* o = static_cast<char*>(out);
        while (n > 0) {
            if (pos_ == buf_.size() && !fill()) {
                failed_ = true;
                return false;
            }
            const size_t k = std::min(n, buf_.size() - pos_);
            std::memcpy(o, buf_.data() + pos_, k);
            pos_ += k, o += k, n -= k;
        }
        return true;
    }
    bool fill() {
        if (left_ == 0) return false;
        // Each reader holds at most 64 KiB, so merging 16 runs needs about 1 MiB of buffers. The
        // limit of left_ keeps a reader from running into the next run's bytes.
        const size_t want = static_cast<size_t>(std::min<long long>(left_, 64 * 1024));
        buf_.resize(want);
        // All readers share one file handle, and another may have moved its position since the
        // last load, hence a seek before every read.
        if (std::fseek(file_, static_cast<long>(at_), SEEK_SET) != 0 || std::fread(buf_.data(), 1, want, file_) != want)
            return false;
        at_ += static_cast<long long>(want), left_ -= static_cast<long long>(want), pos_ = 0;
        return true;
    }

    std::FILE* file_;
    // The file offset of the next load, and how many of the run's bytes are still to be loaded.
    long long at_, left_;
    std::string buf_;
    size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace

SortedRuns::SortedRuns(std::vector<Key> keys, size_t budgetBytes)
    : keys_(std::move(keys)), budget_(budgetBytes), texts_(keys_.size()), numbers_(keys_.size()) {}

SortedRuns::~SortedRuns() {
    if (file_) std::fclose(file_);
}

// The first key that differs decides. A key column beyond a row's end counts as null, and
// descending reverses nulls too, putting them last.
bool SortedRuns::less(const db::Values& a, const db::Values& b) const {
    for (const Key& k : keys_) {
        const db::Value none;
        const db::Value& x = k.column < a.size() ? a[k.column] : none;
        const db::Value& y = k.column < b.size() ? b[k.column] : none;
        const int c = compareSortValues(x, y);
        if (c != 0) return k.descending ? c > 0 : c < 0;
    }
    return false;
}

bool SortedRuns::add(db::Values row) {
    if (!problem_.empty()) return false;
    for (size_t k = 0; k < keys_.size(); ++k) {
        if (keys_[k].column >= row.size()) continue;
        const db::Value& v = row[keys_[k].column];
        if (v.isText())
            texts_[k] = 1;
        else if (!v.isNull())
            numbers_[k] = 1;
        // One NaN makes the order inconsistent: 1 equals NaN and NaN equals 2, yet 1 is less than
        // 2. Runs sorted that way cannot be merged reliably, so drain() must know.
        if (v.isDouble() && std::isnan(std::get<double>(v.storage()))) nan_ = true;
    }
    held_ += rowBytes(row);
    current_.emplace_back(added_++, std::move(row));
    // The budget is checked after the row is in, so a run holds at least one row, however large
    // that row is.
    return held_ < budget_ || spill();
}

void SortedRuns::sortRun() {
    // Rows stand here in the order they were added, so a stable sort keeps that order among equal
    // keys.
    std::stable_sort(current_.begin(), current_.end(),
                     [&](const Numbered& a, const Numbered& b) { return less(a.second, b.second); });
}

bool SortedRuns::spill() {
    sortRun();
    if (!file_ && !(file_ = std::tmpfile())) {
        problem_ = std::string("cannot open a temporary file to sort the rows in: ") + std::strerror(errno);
        return false;
    }
    std::string bytes;
    for (const Numbered& r : current_) putRow(bytes, r.first, r.second);
    if (std::fseek(file_, static_cast<long>(end_), SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
        problem_ = std::string("cannot write the rows to sort to a temporary file: ") + std::strerror(errno);
        return false;
    }
    // Recorded once the write and flush have succeeded, so runs_ lists complete runs only.
    runs_.push_back({end_, static_cast<long long>(bytes.size())});
    end_ += static_cast<long long>(bytes.size());
    current_.clear();
    // clear() alone would keep the vector's memory, which the budget no longer counts once held_
    // is 0.
    current_.shrink_to_fit();
    held_ = 0;
    return true;
}

// Returns false both when out stops the output and on a file error; problem_ is set only for the
// latter.
bool SortedRuns::drain(const std::function<bool(db::Values&)>& out) {
    if (!problem_.empty()) return false;
    // Texts compare by bytes among themselves but as numbers against numbers, so a key holding
    // both kinds may have no consistent order either.
    bool mixed = nan_;
    for (size_t k = 0; k < keys_.size(); ++k) mixed = mixed || (texts_[k] && numbers_[k]);
    if (mixed) return drainWhole(out);
    if (runs_.empty()) {
        // One run: sorted where it is.
        sortRun();
        for (Numbered& r : current_)
            if (!out(r.second)) return false;
        current_.clear();
        return true;
    }
    // The rows left over become the last run, so the merge has a single kind of source.
    if (!current_.empty() && !spill()) return false;
    std::vector<RunReader> readers;
    readers.reserve(runs_.size());
    for (const Run& r : runs_) readers.emplace_back(file_, r.offset, r.bytes);
    std::vector<db::Values> heads(runs_.size());
    // The heap's top is the least row, the earlier run's among equal ones.
    const auto after = [&](size_t a, size_t b) {
        // priority_queue puts its greatest element on top, so this says whether a belongs after b.
        // On a tie the lower run number wins: its rows were added earlier.
        return less(heads[b], heads[a]) || (!less(heads[a], heads[b]) && a > b);
    };
    std::priority_queue<size_t, std::vector<size_t>, decltype(after)> next(after);
    const auto advance = [&](size_t i) {
        long long place = 0;
        if (readers[i].next(heads[i], place)) {
            next.push(i);
            return true;
        }
        // A run that ended normally is not pushed again and so drops out of the merge.
        if (!readers[i].failed()) return true;
        problem_ = "cannot read back the rows sorted in a temporary file";
        return false;
    };
    for (size_t i = 0; i < readers.size(); ++i)
        if (!advance(i)) return false;
    while (!next.empty()) {
        const size_t i = next.top();
        // The heap compares through heads, so the index must leave it before out may move the row
        // away and advance() overwrites it.
        next.pop();
        if (!out(heads[i])) return false;
        if (!advance(i)) return false;
    }
    return true;
}

bool SortedRuns::drainWhole(const std::function<bool(db::Values&)>& out) {
    // Every row back in the order it was added, then sorted as the store sorts its rows.
    std::vector<db::Values> all(static_cast<size_t>(added_));
    for (const Run& r : runs_) {
        RunReader reader(file_, r.offset, r.bytes);
        db::Values row;
        long long place = 0;
        while (reader.next(row, place))
            if (place >= 0 && place < added_) all[static_cast<size_t>(place)] = std::move(row);
        if (reader.failed()) {
            problem_ = "cannot read back the rows sorted in a temporary file";
            return false;
        }
    }
    for (Numbered& r : current_) all[static_cast<size_t>(r.first)] = std::move(r.second);
    current_.clear();
    // Starting from input order, this one sort gives the same result whatever the budget was and
    // wherever the runs were cut.
    std::stable_sort(all.begin(), all.end(), [&](const db::Values& a, const db::Values& b) { return less(a, b); });
    for (db::Values& r : all)
        if (!out(r)) return false;
    return true;
}

}  // namespace tavo::layout
