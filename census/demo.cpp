/*
 * Fills the census tables with invented places, schools and yearly figures. generateDemo runs a
 * Generator, which creates the tables, lays out the places and then writes one year after another.
 * In a year, maker threads produce the schools' rows into Made buffers, the calling thread moves
 * them into one Batch per table and column count, and full batches go as jobs to the
 * StatementQueue, whose single thread executes them. A failed statement is recorded in rc_, which
 * the other steps test before they go on.
 */
#include "census/demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>

#include "census/demo_generator.h"
#include "census/tables.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"

namespace tavo::census {

// Oldest first; the position in this list is the year index used throughout. makeSchool counts on
// five entries starting in 2008, with its last index 4 and its 2008 + first, so a longer list
// needs changes there too.
const std::vector<std::string>& demoYears() {
    static const std::vector<std::string> years = {"2008-09", "2009-10", "2010-11", "2011-12", "2012-13"};
    return years;
}

namespace demo {

// FNV-1a over the bytes of the key. Unlike std::hash, whose values may differ between library
// implementations, it gives the same number everywhere, so the roundings in scaled can be
// repeated.
std::uint32_t stableHash(const std::string& key) {
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : key) h = (h ^ ch) * 16777619u;
    return h;
}

std::uint64_t codeHash(const std::string& code) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : code) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Takes a percentage and lets the key decide the rounding. With n = 7 and percent = 50 the sum is
// 350 plus 0 to 99, so the result is 3 or 4, and the same key gives the same one each time. An
// exact share is not altered: 300 plus 99 is still 3. The product is taken in long long so that it
// cannot overflow.
int scaled(int n, int percent, const std::string& key) {
    return static_cast<int>((static_cast<long long>(n) * percent + stableHash(key) % 100) / 100);
}

// Pads with zeros to at least the width: digits(7, 3) is "007". A larger number is not cut, so
// 1234 at width 3 takes four characters and would lengthen the code built from it.
std::string digits(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// Each step can be undone, so two different inputs never give the same result, while neighbouring
// inputs come out far apart.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Draws a value in proportion to its weight; the list must not be empty and the weights must add
// up to at least 1. With {1, 50}, {2, 35}, {3, 15} a draw of 60 passes the first entry, leaves 10,
// and 10 < 35 picks 2.
int Rng::pick(std::initializer_list<std::pair<int, int>> table) {
    int total = 0;
    for (auto& [v, w] : table) total += w;
    int r = range(0, total - 1);
    for (auto& [v, w] : table) {
        if (r < w) return v;
        r -= w;
    }
    return table.begin()->first;
}

// Spreads n evenly by the fraction f to both sides: n = 20 and f = 0.1 give 18 to 22 for unit()
// between 0 and 1. A negative result becomes 0.
int Rng::around(double n, double f) {
    return std::max(0, static_cast<int>(std::lround(n * (1.0 - f + 2.0 * f * unit()))));
}

Row::Row() {
    names.reserve(48);
    values.reserve(48);
}

// names and values run in parallel, so both have to grow together. A name added twice is kept
// twice.
Row& Row::add(const std::string& n, db::Value v) {
    names.push_back(n);
    values.push_back(std::move(v));
    return *this;
}

// The other row has to be a different object, since a vector may not insert a range of its own
// elements.
Row& Row::add(const Row& more) {
    names.insert(names.end(), more.names.begin(), more.names.end());
    values.insert(values.end(), more.values.begin(), more.values.end());
    return *this;
}

// Stores about one zero in twenty as null, as a form left blank. The random draw is made only when
// the count is 0, so a change that turns a zero into another number also shifts the later draws
// from the same stream.
Row& Row::count(const std::string& n, int v, Rng& r) {
    return add(n, v == 0 && r.chance(0.05) ? db::Value() : db::Value(v));
}

// Finds the first column of that name by a linear search. The name must already be in the row,
// since the result of the search is used as an index without a test.
db::Value& Row::at(const std::string& n) {
    return values[static_cast<size_t>(std::find(names.begin(), names.end(), n) - names.begin())];
}

const db::Value& Row::at(const std::string& n) const { return const_cast<Row&>(*this).at(n); }

namespace {

const char* kSyllables[] = {"ama", "bel", "chan", "dev", "gun", "har", "ira", "jal", "kan", "lok", "man", "nag",
                            "pal", "ram", "sar", "tal", "udi", "van", "yel", "kot", "pur", "gad", "hal", "mur"};

// Joins two or three syllables, so "dev" and "pur" give "Devpur". Names can repeat; places are
// told apart by their codes.
std::string placeName(Rng& r, const char* suffix = "") {
    std::string s;
    const int n = r.range(2, 3);
    for (int i = 0; i < n; ++i) s += kSyllables[r.range(0, static_cast<int>(std::size(kSyllables)) - 1)];
    s[0] = text::upper(s[0]);
    return s + suffix;
}

}  // namespace

// The thread starts here and uses the mutex, the condition variable and the job list at once, so
// thread_ has to be declared after them in the class.
StatementQueue::StatementQueue() : thread_([this] { work(); }) {}

// Jobs still waiting are finished before the thread ends, because work returns only on an empty
// list. The flag is set under the lock so that the worker cannot miss it between its test and its
// wait.
StatementQueue::~StatementQueue() {
    {
        const std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

// Blocks while kWaiting jobs wait, which limits the memory held by queued values. Finished jobs
// are collected here, so their values are freed by the caller and do not hold up the thread
// running the statements.
void StatementQueue::add(std::function<int()> job) {
    std::deque<std::function<int()>> done;  // destroyed here, after the lock is let go
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return jobs_.size() < kWaiting; });
    jobs_.push_back(std::move(job));
    done.swap(done_);
    cv_.notify_all();
}

int StatementQueue::drain() {
    std::unique_lock<std::mutex> lock(m_);
    // An empty list is not enough: a job leaves the list before it runs, and busy_ covers that
    // time.
    cv_.wait(lock, [&] { return jobs_.empty() && !busy_; });
    return failed();
}

void StatementQueue::work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopped, every job done
        std::function<int()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // The job runs without the lock, so the other side can queue more meanwhile. With a single
        // worker the jobs run strictly in the order they were added.
        lock.unlock();
        cv_.notify_all();
        // After a failure the remaining jobs are taken off without being run, commits among them.
        // Nothing is committed after a failed statement, and callers waiting for room or for the
        // end still wake up.
        if (failed() == 0)
            if (const int rc = job(); rc != 0) rc_.store(rc, std::memory_order_release);
        lock.lock();
        done_.push_back(std::move(job));
        busy_ = false;
        cv_.notify_all();
    }
}

// Returns 0, or a non-zero code after a rollback; the summary is filled only on success.
int Generator::run(DemoSummary& sum) {
    if (createCensusTables(tr_) != 0) return fail();
    for (const auto& t : completionRateTables())
        if (db::createTableIfMissing(tr_, t) != 0) return fail();
    if (db::createTableIfMissing(tr_, enrByMcrScrTable()) != 0) return fail();
    int rc = 0;
    {
        // The queue lives only in this block. Its thread has ended before analyse or fail uses the
        // same transaction from this thread.
        StatementQueue queue;
        queue_ = &queue;
        rc = runRows();
        // runRows sees only the failures known when it returned; the statements still waiting then
        // are covered by drain.
        if (queue.drain() != 0) rc = queue.failed();
        queue_ = nullptr;
    }
    if (rc != 0 || rc_ != 0) return fail();
    if (analyse() != 0 || (o_.oneTransaction && tr_.commit() != 0)) return fail();
    sum.districts = static_cast<int>(districts_.size());
    sum.blocks = static_cast<int>(blocks_.size());
    sum.clusters = clusters_;
    sum.villages = villages_;
    sum.schools = static_cast<int>(schools_.size());
    sum.years = demoYears();
    sum.rows = rows_;
    return 0;
}

// The places, then each year's rows, committed at the end of each (unless the run is one
// transaction).
int Generator::runRows() {
    const auto commit = [this] {
        // The commit is queued like a statement, so it runs after the rows queued before it.
        if (!o_.oneTransaction) queue_->add([this] { return tr_.commit() != 0 ? tr_.SQLCode : 0; });
    };
    buildPlaces();
    addVillagesWithoutSchool();
    // Partly filled batches have to be flushed before the commit is queued, or the last places
    // would only be committed with the first year.
    if (writePlaces() != 0 || flushAll() != 0) return rc_;
    commit();
    const auto& years = demoYears();
    for (size_t y = 0; y < years.size(); ++y) {
        // The pupils' sums belong to one year. writeSchoolsOfYear adds to them, so without this
        // reset each year would carry the pupils of the earlier ones.
        for (auto& b : blocks_) b.pupils = {};
        villagePupils_.assign(villageRows_.size(), {});
        if (writeSchoolsOfYear(static_cast<int>(y)) == 0) writeYearTables(static_cast<int>(y));
        flushAll();
        if (rc_ != 0) return rc_;
        commit();
    }
    return 0;
}

// On PostgreSQL, the planner's statistics of every table written. The server's own background
// analysis comes round some time after each year's commit; until it has seen the last year it
// takes that year for a handful of rows, and a statement of the year joining school to school
// then scans the whole year once for each school (the widest raw grid of 50,000 schools had not
// ended after 12 minutes). Every table is analysed, so the statistics are there when the census
// is. SQLite's planner reads no statistics here (none were ever taken), so nothing is done there.
int Generator::analyse() {
    if (tr_.backend() != db::BackendKind::PostgreSQL) return 0;
    for (const auto* list : {&tables(), &completionRateTables()})
        for (const auto& t : *list)
            if (tr_.executeImmediate("ANALYZE " + t.name) != 0) return tr_.SQLCode;
    if (tr_.executeImmediate("ANALYZE " + enrByMcrScrTable().name) != 0) return tr_.SQLCode;
    // With one transaction the commit is left to run, which makes it once this has returned 0.
    return o_.oneTransaction ? 0 : tr_.commit();
}

int Generator::fail() {
    // The code and text are saved first and put back after the rollback, which may overwrite them.
    // The final -1 makes sure that a failure never comes back as 0.
    const int code = rc_ ? rc_.load() : tr_.SQLCode ? tr_.SQLCode : -1;
    const std::string text = tr_.SQLErrText;
    tr_.rollback();
    tr_.SQLCode = code;
    tr_.SQLErrText = text;
    return code;
}

Generator::Generator(const Generator& main, Maker)
    : tr_(main.tr_), o_(main.o_), blocks_(main.blocks_), schools_(main.schools_) {
    // A maker's sums start at zero, as they are added to the main generator's at the end of the
    // year; a copied amount would be counted twice.
    for (auto& b : blocks_) b.pupils = {};
    villagePupils_.assign(main.villageRows_.size(), {});
}

void Generator::Made::add(const std::string& table, const Row& r) {
    // A new pair of table and column count gets the next number in keys, and a known one keeps its
    // number. Rows of one table with equally many columns therefore have to name the same columns
    // in the same order.
    const auto [at, added] = index.try_emplace(table + '#' + std::to_string(r.names.size()), keys.size());
    if (added) keys.push_back({table, r.names});
    rows.emplace_back(at->second, r.values.size());
    values.insert(values.end(), r.values.begin(), r.values.end());
}

// Clearing keeps the vectors' capacity, so the next run in this slot seldom has to allocate.
void Generator::Made::clear() {
    keys.clear();
    index.clear();
    rows.clear();
    values.clear();
}

void Generator::insert(const std::string& table, const Row& r) {
    // A maker only collects rows; batches and queue are used by the main generator alone, which is
    // why they need no lock here.
    if (made_) return made_->add(table, r);
    if (rc_ != 0) return;
    Batch& b = batchFor(table, r.names);
    b.values.insert(b.values.end(), r.values.begin(), r.values.end());
    added(b);
}

// The statement's head is built from the first row's names and later rows add only values. Their
// columns have to come in that same order, or values land in the wrong columns.
Generator::Batch& Generator::batchFor(const std::string& table, const std::vector<std::string>& names) {
    Batch& b = batches_[table + '#' + std::to_string(names.size())];
    if (b.head.empty()) {
        b.table = table;
        b.columns = names.size();
        b.head = "INSERT INTO " + table + " (";
        for (size_t i = 0; i < names.size(); ++i) b.head += (i ? ", " : "") + names[i];
        b.head += ") VALUES ";
    }
    return b;
}

void Generator::added(Batch& b) {
    // Flushes at the first row that reaches the limit, so a batch exceeds it by less than one row.
    // Were the limit 1000, a table of 30 columns would be flushed at 34 rows, 1020 values.
    if (++b.rows * b.columns >= kBatchValues) flush(b);
}

namespace {

// The threads making the schools' rows beside the one handing them to the batches and the one
// writing them.
size_t makerThreads() {
    // The core count is 0 when it is unknown, which gives one thread, as do one to three cores;
    // four cores give two threads and five or more give three.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<size_t>(cores > 3 ? cores - 2 : 1, 1, 3);
}

}  // namespace

// Each run of kRunSchools consecutive schools is made by whichever maker thread takes it, on a
// generator of its own; its rows go into the batches in the order of the runs, so every table
// gets its rows (and its statements) in the order one thread gives them. Each school's figures
// come from streams of the school and year, so the thread that makes them changes none; the
// pupils' sums of the makers are added up at the end. At most a few runs wait.
int Generator::writeSchoolsOfYear(int y) {
    const size_t n = schools_.size();
    const size_t runs = (n + kRunSchools - 1) / kRunSchools;
    // Never more threads than runs, but at least one, since a window of 0 could not be used as a
    // divisor.
    const size_t threads = std::max<size_t>(1, std::min(runs, makerThreads()));
    const size_t window = 2 * threads;
    std::vector<std::unique_ptr<Generator>> makers;
    for (size_t t = 0; t < threads; ++t) makers.emplace_back(new Generator(*this, Maker{}));
    std::vector<Made> slots(window);
    std::vector<char> ready(window, 0);
    std::mutex m;
    std::condition_variable cv;
    // next is the next run to be taken and handed the number of runs already moved into the
    // batches; both, like ready and stop, are touched only under m.
    size_t next = 0, handed = 0;
    bool stop = false;
    std::exception_ptr error;
    const auto make = [&](Generator& g) {
        for (;;) {
            size_t c = 0;
            {
                std::unique_lock<std::mutex> lock(m);
                // Run c uses slot c % window, so a maker may not start a run while the one before
                // it in that slot still waits. With 3 threads the window is 6, and run 6 needs
                // slot 0, so it waits until run 0 is handed over.
                cv.wait(lock, [&] { return stop || next >= runs || next < handed + window; });
                if (stop || next >= runs) return;
                c = next++;
            }
            try {
                g.made_ = &slots[c % window];
                for (size_t i = c * kRunSchools; i < std::min(n, (c + 1) * kRunSchools); ++i) g.writeSchoolYear(i, y);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(m);
                if (!error) error = std::current_exception();
                // stop is set before the slot is marked ready below, so the handing thread meets
                // stop first and never takes a half-made run.
                stop = true;
            }
            {
                const std::lock_guard<std::mutex> lock(m);
                ready[c % window] = 1;
            }
            cv.notify_all();
        }
    };
    std::vector<std::thread> pool;
    const auto join = [&] {
        {
            const std::lock_guard<std::mutex> lock(m);
            stop = true;
        }
        cv.notify_all();
        // Makers waiting for a slot wake up on stop and return, so the join cannot hang on them.
        for (auto& t : pool) t.join();
        pool.clear();
    };
    for (auto& g : makers) pool.emplace_back(make, std::ref(*g));
    try {
        const auto& years = demoYears();
        for (size_t c = 0; c < runs && rc_ == 0; ++c) {
            {
                std::unique_lock<std::mutex> lock(m);
                // Waits for this very run, even when later ones are ready, which keeps the rows in
                // the order of the schools.
                cv.wait(lock, [&] { return stop || ready[c % window]; });
                if (stop) break;
            }
            Made& made = slots[c % window];
            // No lock is needed for the slot here: its maker has finished with it, and no other
            // may take it until handed moves on.
            takeRows(made);
            made.clear();
            {
                const std::lock_guard<std::mutex> lock(m);
                ready[c % window] = 0;
                handed = c + 1;
            }
            cv.notify_all();
            // Counts the schools before this run over all years: with 1000 schools, the first run
            // of the second year reports 1000 of 5000.
            if (o_.progress)
                o_.progress(
                    static_cast<long long>(y) * static_cast<long long>(n) + static_cast<long long>(c * kRunSchools),
                    static_cast<long long>(years.size()) * static_cast<long long>(n));
        }
    } catch (...) {
        // The threads use this function's local variables, and destroying a thread that was not
        // joined ends the program, so they are joined before the exception goes on.
        join();
        throw;
    }
    join();
    if (error) std::rethrow_exception(error);
    for (const auto& g : makers) {
        for (size_t b = 0; b < blocks_.size(); ++b)
            for (size_t k = 0; k < 4; ++k) blocks_[b].pupils[k] += g->blocks_[b].pupils[k];
        for (size_t v = 0; v < villagePupils_.size(); ++v)
            for (size_t k = 0; k < 4; ++k) villagePupils_[v][k] += g->villagePupils_[v][k];
    }
    return rc_;
}

// The rows of a run, moved into the batches in the order made.
void Generator::takeRows(Made& made) {
    std::vector<Batch*> batch(made.keys.size());
    // The batch of each key is looked up once per run and not once per row. The pointers stay
    // valid because a map does not move its elements when others are added.
    for (size_t k = 0; k < made.keys.size(); ++k) batch[k] = &batchFor(made.keys[k].table, made.keys[k].names);
    // The values of a run lie end to end; each row takes the next count of them, so the rows have
    // to be walked in the order they were made.
    auto value = made.values.begin();
    for (const auto& [key, count] : made.rows) {
        if (rc_ != 0) return;
        Batch& b = *batch[key];
        const auto end = value + static_cast<std::ptrdiff_t>(count);
        b.values.insert(b.values.end(), std::make_move_iterator(value), std::make_move_iterator(end));
        value = end;
        added(b);
    }
}

void Generator::flush(Batch& b) {
    if (rc_ != 0 || b.rows == 0) return;
    const auto statement = [&b] {
        // Builds one INSERT for the whole batch: two columns and three rows give the head followed
        // by (?, ?), (?, ?), (?, ?).
        std::string tuple = "(";
        for (size_t i = 0; i < b.columns; ++i) tuple += i ? ", ?" : "?";
        tuple += ")";
        std::string sql = b.head;
        for (size_t i = 0; i < b.rows; ++i) sql += (i ? ", " : "") + tuple;
        return sql;
    };
    // A full batch's statement is kept for the next (its text in sql_ for the whole run); a
    // shorter one (a table's last rows of the year) is run once and dropped.
    const bool full = b.rows * b.columns >= kBatchValues;
    const std::string* kept = nullptr;
    std::string once;
    if (full) {
        // One text can serve every full batch of a table and column count, because added flushes
        // them all at the same number of rows.
        std::string& sql = sql_[b.table + '#' + std::to_string(b.columns)];
        if (sql.empty()) sql = statement();
        kept = &sql;
    } else {
        once = statement();
    }
    // The job owns its values and copies the table name and row count, because the batch is
    // emptied and refilled before the queue's thread gets to it.
    queue_->add([this, kept, once = std::move(once), table = b.table, rows = b.rows, values = std::move(b.values)] {
        if ((kept ? tr_.execute(*kept, values) : tr_.executeOnce(once, values)) != 0) {
            rc_ = tr_.SQLCode ? tr_.SQLCode : -1;
            tr_.SQLErrText = table + ": " + tr_.SQLErrText;
            return rc_.load();
        }
        rows_ += static_cast<long long>(rows);
        return 0;
    });
    b.rows = 0;
    b.values = {};
    // The values were moved out, so the batch starts with a new vector, with room for the limit
    // and the one row that may cross it.
    b.values.reserve(kBatchValues + b.columns);
}

// The statements are only queued at this point, so a 0 does not say that they succeeded; a failure
// shows at a later test of rc_ or in drain.
int Generator::flushAll() {
    for (auto& [key, b] : batches_) flush(b);
    return rc_;
}

void Generator::buildPlaces() {
    const int n = std::max(1, o_.schools);
    // About 150 schools make a block and six blocks a district: 1000 schools give 7 blocks and 2
    // districts. The districts stop at 99 because their number has two digits.
    const int nBlocks = std::max(1, (n + 149) / 150);
    const int nDistricts = std::clamp((nBlocks + 5) / 6, 1, 99);
    Rng r(o_.seed, 1);
    // Other methods cut the district from the first four characters of a code and the block from
    // the first six, so the state code has to be two characters long.
    for (int d = 0; d < nDistricts; ++d) districts_.push_back({o_.stateCode + digits(d + 1, 2), placeName(r)});
    for (int b = 0; b < nBlocks; ++b) {
        const int d = static_cast<int>(static_cast<long>(b) * nDistricts / nBlocks);
        // The subtracted term is the district's first block, rounded up. With 7 blocks in 2
        // districts the second district starts at block 4, so that block gets number 01 in it.
        const int within = b - static_cast<int>((static_cast<long>(d) * nBlocks + nDistricts - 1) / nDistricts);
        blocks_.push_back({districts_[d].first + digits(within + 1, 2), placeName(r), d, {}});
    }
    int next = 0;
    for (int b = 0; b < nBlocks; ++b) {
        // The first blocks take the remainder: 1000 schools in 7 blocks give six blocks of 143 and
        // one of 142.
        const int count = n / nBlocks + (b < n % nBlocks ? 1 : 0);
        int made = 0, village = 0, cluster = 0;
        std::string vname, ccode;
        while (made < count) {
            // A new cluster begins with every eighth village, so the first village of a block
            // always finds one.
            if (village % 8 == 0) {
                ccode = blocks_[b].code + digits(++cluster, 4);
                clusterRows_.push_back({ccode, placeName(r, " Cluster"), b});
            }
            ++village;
            vname = placeName(r);
            const std::string vcode = blocks_[b].code + digits(village, 3);
            villageRows_.push_back({vcode, vname, ccode, b});
            // A village gets one to three schools, but no more than the block still lacks.
            const int here = std::min(count - made, r.pick({{1, 50}, {2, 35}, {3, 15}}));
            for (int s = 1; s <= here; ++s, ++made, ++next) {
                ownSchools_.push_back(makeSchool(next, vcode + digits(s, 2), vname, ccode, b));
                ownSchools_.back().villageIndex = static_cast<int>(villageRows_.size()) - 1;
            }
        }
    }
    clusters_ = static_cast<int>(clusterRows_.size());
    villages_ = static_cast<int>(villageRows_.size());
}

// A few villages of each block have no school (their children walk to the next village's): one
// or two a block, numbered after the block's last village, in one of its clusters. They draw on a
// stream of their own and come after every other place, so no other row changes.
void Generator::addVillagesWithoutSchool() {
    // Holds each block's highest village number, read from the characters after the six of the
    // block code, so that the new villages continue the count.
    std::vector<int> last(blocks_.size(), 0);
    for (const VillageRow& v : villageRows_)
        last[static_cast<size_t>(v.block)] = std::max(last[static_cast<size_t>(v.block)], std::stoi(v.code.substr(6)));
    std::vector<std::vector<std::string>> clusters(blocks_.size());
    for (const Place& c : clusterRows_) clusters[static_cast<size_t>(c.block)].push_back(c.code);
    Rng r(o_.seed, 0x27);
    for (size_t b = 0; b < blocks_.size(); ++b) {
        // A block already at village 999 is left out, as a three-digit number cannot go further;
        // the next line but one's limit keeps a second new village from passing it.
        if (clusters[b].empty() || last[b] >= 999) continue;
        const int n = std::min(r.pick({{1, 60}, {2, 40}}), 999 - last[b]);
        for (int i = 1; i <= n; ++i) {
            const std::string& cluster = clusters[b][static_cast<size_t>(r.range(0, static_cast<int>(clusters[b].size()) - 1))];
            unschooled_.push_back({blocks_[b].code + digits(last[b] + i, 3), placeName(r), cluster, static_cast<int>(b)});
        }
    }
    villages_ += static_cast<int>(unschooled_.size());
}

School Generator::makeSchool(int index, const std::string& code, const std::string& village, const std::string& cluster, int block) {
    // Each school draws from a stream of its own index, so its properties do not depend on the
    // other schools. The order of the draws below matters: one put in between changes what follows
    // for every school.
    Rng r(o_.seed, 2, static_cast<std::uint64_t>(index));
    School s;
    s.code = code;
    s.village = village;
    s.cluster = cluster;
    s.block = block;
    s.district = districts_[blocks_[block].district].second;
    s.cat = r.pick({{1, 44}, {2, 25}, {3, 8}, {4, 10}, {5, 6}, {6, 3}, {7, 2}, {9, 2}});
    s.mgt = r.pick({{1, 52}, {2, 5}, {3, 8}, {4, 10}, {5, 18}, {6, 3}, {9, 2}, {7, 1}, {8, 1}});
    s.rur = r.pick({{1, 80}, {2, 17}, {9, 2}, {-1, 1}});
    s.first = r.chance(0.08) ? r.range(1, 4) : 0;
    // first and closedFrom are year indexes. A school with first = 2 can close from index 3 or 4,
    // one with first = 4 cannot close, and 99 lies beyond every year.
    s.closedFrom = r.chance(0.03) && s.first < 4 ? r.range(s.first + 1, 4) : 99;
    s.kind = r.pick({{0, 93}, {1, 4}, {2, 3}});
    s.noBuildingRow = r.chance(0.03);
    s.size = s.kind == 1 ? r.range(3, 8) : s.kind == 2 ? r.range(55, 90) : r.range(12, 40);
    // Both ranges are drawn before pick chooses between them, in the order written, so the stream
    // moves on by the same steps whichever year is taken.
    s.estd = s.first > 0 ? 2008 + s.first : r.pick({{r.range(1950, 1993), 75}, {r.range(1994, 2007), 25}});
    s.medium = r.pick({{5, 85}, {19, 12}, {17, 3}});
    // Indexed by the category; positions 0 and 8 are empty because the draw above never gives
    // them.
    static const char* kKinds[] = {"", "Lower Primary School", "Higher Primary School", "High School",
                                   "Upper Primary School", "Composite High School", "Higher Primary School",
                                   "Upper Primary School", "", "Primary School"};
    const char* owner = s.mgt <= 3 ? "Govt " : s.mgt == 4 ? "Aided " : "";
    s.name = owner + std::string(kKinds[s.cat]) + " " + village;
    return s;
}


// ---------------------------------------------------------------- places and code lists

int Generator::writePlaces() {
    // A failure does not break off this sequence: insert ignores rows once rc_ is set, and the
    // caller gets the code at the end.
    writeStatList();
    writeDistricts();
    writeBlocks();
    writeClusters();
    writeVillages();
    writePanchayats();
    writeSubjectsTaught();
    writeEntityTables();
    writeEntities();
    writeSchools();
    writeDistPhases();
    writeOlderBlocks();
    writeOlderSchools();
    return rc_;
}

void Generator::writeStatList() {
    insert("KARVO_StatList", Row().add("StatCd", o_.stateCode).add("StatName", o_.stateName));
}

void Generator::writeDistricts() {
    for (auto& [code, name] : districts_)
        insert("KARVO_District", Row()
                                     .add("DistCd", code)
                                     .add("DistName", name)
                                     .add("StatName", o_.stateName)
                                     .add("InitYear", demoYears().front())
                                     .add("PrLimit", 5)
                                     .add("UprLimit", 8)
                                     .add("Ac_Year", demoYears().back()));
}

void Generator::writeBlocks() {
    for (auto& b : blocks_)
        insert("KARVO_Block", Row().add("BlkCd", b.code).add("BlkName", b.name).add("DistCd", districts_[b.district].first));
}

void Generator::writeClusters() {
    for (auto& c : clusterRows_)
        insert("KARVO_Cluster", Row()
                                    .add("CluCd", c.code)
                                    .add("CluName", c.name)
                                    .add("BlkCd", blocks_[c.block].code)
                                    .add("DistCd", blocks_[c.block].code.substr(0, 4)));
}

void Generator::writeVillages() {
    auto write = [this](const VillageRow& v, const std::string& panchayat) {
        insert("KARVO_Village", Row()
                                    .add("VilCd", v.code)
                                    .add("VilName", v.name)
                                    .add("BlkCd", blocks_[v.block].code)
                                    .add("CluCd", v.cluster)
                                    .add("PanCd", panchayat));
    };
    // A village with schools is its own panchayat, so the code is given twice and matches the row
    // writePanchayats adds.
    for (auto& v : villageRows_) write(v, v.code);
    // A village without a school belongs to the panchayat of its block's first village, so the
    // panchayats stay as they were.
    for (auto& v : unschooled_) write(v, blocks_[v.block].code + "001");
}

// One panchayat for each village, named after it (no draws: the other rows keep theirs).
void Generator::writePanchayats() {
    for (auto& v : villageRows_)
        insert("KARVO_Panchayat", Row()
                                      .add("PanCd", v.code)
                                      .add("PanName", v.name)
                                      .add("BlkCd", blocks_[v.block].code)
                                      .add("DistCd", blocks_[v.block].code.substr(0, 4)));
}

// The subjects teachers teach, with texts of our own.
void Generator::writeSubjectsTaught() {
    const char* subjects[] = {"Mathematics", "Science",          "English",          "Regional Language",
                              "Hindi",       "Social Studies",   "Environmental Studies", "Sanskrit",
                              "Urdu",        "Physical Education", "Art and Craft",  "Computer Science"};
    // The id is the position in the list plus one, so a subject put in the middle would renumber
    // those after it.
    for (int i = 0; i < 12; ++i)
        insert("KARVO_TchSubTaught", Row().add("TchSubTaught_Id", i + 1).add("TchSubTaught_Desc", subjects[i]));
}

namespace {

// The lists of the census items: social category, medium, incentive (texts of our own), the
// kinds of disability (list 15) and the facility, laboratory and equipment items of the 2012
// form (lists 30, 31 and 32, whose item numbers the facility rows carry).
struct EntityList {
    int id;
    const char* name;
    // Left empty for the lists from 30 on, whose items come from facilityItems.
    std::vector<const char*> items;
};

const std::vector<EntityList>& entityLists() {
    static const std::vector<EntityList> lists = {
        {1, "Social Category", {"General", "Scheduled Caste", "Scheduled Tribe", "Other Backward Class"}},
        {2, "Medium of Instruction", {"Kannada", "English", "Urdu", "Hindi", "Marathi", "Tamil"}},
        {3, "Type of Incentive", {"Free Textbooks", "Stationery", "Uniform", "Attendance Scholarship", "Others"}},
        {15,
         "Type of Disability",
         {"Visual Impairment (Blindness)", "Visual Impairment (Low-vision)", "Hearing impairment", "speech impairment",
          "Loco motor impairment", "Mental Retardation", "Learning disability", "Cerebral Palsy", "Autism",
          "Multiple disability"}},
        {30, "Facilities", {}},
        {31, "Laboratories", {}},
        {32, "Equipment", {}},
    };
    return lists;
}

}  // namespace

const std::vector<const char*>& facilityItems(int group) {
    static const std::vector<const char*> rooms = {
        "HM Room", "Auditorium", "Seperate common room for girls", "Staffroom for teachers", "ICT Lab", "Computer Room",
        "Room for indoor games", "Activity Room", "Guide Room", "Medical Room", "Straff Quarters",
        "Integrated Science Lab", "Library Room"};
    static const std::vector<const char*> labs = {"Physics Lab",     "Cheimstry Lab",   "Biology Lab",
                                                  "Computer Lab",    "Mathematics Lab", "Language Lab",
                                                  "Geography Lab",   "Home Science Lab", "Psychology Lab"};
    static const std::vector<const char*> equipment = {"Television",
                                                       "Audio/Visual/Public Address System",
                                                       "VCR/CD/DVD  Player",
                                                       "Tape Recorder",
                                                       "LCD Projector",
                                                       "Overhead Projector",
                                                       "Radio",
                                                       "Cable TV",
                                                       "Musical Instruments",
                                                       "School Band Set",
                                                       "K-YN Equipment",
                                                       "Type writer",
                                                       "Xerox machine/Photocopier/Cyclostyle machine",
                                                       "Fire Extinguisher",
                                                       "Cooler and Water Filter",
                                                       "Internet connection",
                                                       "Building is used As Learning Aid (BALA)",
                                                       "Is Rain Water Harvesting Implemented"};
    // Groups 1 and 2 are rooms and laboratories; any other number gives the equipment.
    return group == 1 ? rooms : group == 2 ? labs : equipment;
}

void Generator::writeEntityTables() {
    for (const auto& l : entityLists())
        insert("KARVO_EntityTableMaster", Row().add("Table_Id", l.id).add("Table_Desc", l.name));
}

// The lists' items; one kind of disability is hidden from the drop-downs (Visible_YN 1), the
// other kinds shown (0).
void Generator::writeEntities() {
    for (const auto& l : entityLists()) {
        // Lists 30, 31 and 32 become groups 1, 2 and 3.
        const auto& items = l.id >= 30 ? facilityItems(l.id - 29) : l.items;
        for (size_t e = 0; e < items.size(); ++e) {
            Row row;
            row.add("Table_Id", l.id).add("Entity_Id", static_cast<int>(e) + 1).add("Entity_Desc", items[e]);
            // Only the disability list carries the flag; the other lists get null. Index 7 is the
            // item with Entity_Id 8.
            row.add("Visible_YN", l.id != 15 ? db::Value() : db::Value(e == 7 ? 1 : 0));
            insert("KARVO_EntityMaster", row);
        }
    }
}

void Generator::writeSchools() {
    // District, block and village are the first 4, 6 and 9 characters of the school code:
    // 12010200301 lies in village 120102003 of block 120102. The cluster is not part of the code
    // and comes from the school itself.
    for (auto& s : schools_)
        insert("KARVO_School", Row()
                                   .add("SchCd", s.code)
                                   .add("SchName", s.name)
                                   .add("DistCd", s.code.substr(0, 4))
                                   .add("BlkCd", s.code.substr(0, 6))
                                   .add("CluCd", s.cluster)
                                   .add("VilCd", s.code.substr(0, 9)));
}

// Every district in phase group 3, the group its schools carry: data entry gives every school it
// copies into KARVO_KeyVar phase 3, so a group the schools lack would list reports without rows.
void Generator::writeDistPhases() {
    for (const auto& d : districts_) insert("KARVO_DistPhase", Row().add("DistCd", d.first).add("Phase", kSchoolPhase));
}

void Generator::writeOlderBlocks() {
    for (auto& b : blocks_)
        insert("Tavo2k_Block", Row().add("BlkCd", b.code).add("BlkName", b.name).add("InitYear", demoYears().front()));
}

void Generator::writeOlderSchools() {
    for (auto& s : schools_) insert("Tavo2k_School", Row().add("SchCode", s.code).add("SchName", s.name));
}

}  // namespace demo

// The summary may be null; the figures then go into a local one and are dropped. On failure the
// years already committed stay, unless the run is one transaction.
int generateDemo(db::Transaction& tr, const DemoOptions& opt, DemoSummary* summary) {
    DemoSummary local;
    demo::Generator g(tr, opt);
    return g.run(summary ? *summary : local);
}

}  // namespace tavo::census
