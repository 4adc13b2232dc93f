#include "builders/stage.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "platform/db/dialect.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"

namespace tavo::builders {

namespace {

// The open stages by transaction (one a transaction: the compilation lock keeps one run a
// database, and a run has one year).
std::map<const db::Transaction*, YearStage*>& openStages() {
    static std::map<const db::Transaction*, YearStage*> stages;
    return stages;
}

// The reports that registered members only update, by table (lower case).
std::map<std::string, std::set<int>>& updateOnlyReports() {
    static std::map<std::string, std::set<int>> reports;
    return reports;
}

bool overlap(const std::vector<int>& a, const std::vector<int>& b) {
    if (a.empty() || b.empty()) return true;
    return std::any_of(a.begin(), a.end(), [&](int s) { return std::find(b.begin(), b.end(), s) != b.end(); });
}

}  // namespace

// The writers of a stage. Each has its own connection, used by its thread alone, and a queue of
// a few districts' statements; the run's thread hands statements over and, at the end, waits for
// them. A writer's statement that fails is rolled back and kept as a failure of its step in its
// district (the first of them, as the step stops at its first failure); the writer goes on.
class StageWriters {
public:
    // `lookupIndex`: the statement that makes the lookup index of a report's rows.
    // `made`: the reports whose lookup index the stage has already.
    StageWriters(std::vector<std::unique_ptr<db::Transaction>> connections, std::function<std::string(int)> lookupIndex,
                 const std::vector<int>& made)
        : lookupIndex_(std::move(lookupIndex)), lookups_(made.begin(), made.end()) {
        for (auto& c : connections) writers_.push_back(std::make_unique<Writer>(std::move(c)));
        for (auto& w : writers_) w->thread = std::thread([this, p = w.get()] { work(*p); });
    }
    // Stops at once: what is queued is not written (the stage goes in any case).
    ~StageWriters() { stop(true); }
    StageWriters(const StageWriters&) = delete;
    StageWriters& operator=(const StageWriters&) = delete;

    void beforeStep(const std::string& step, const SessionViews& views) {
        step_ = step;
        if (!views_ || *views_ != views) views_ = std::make_shared<const SessionViews>(views);
    }

    void hand(const std::string& district, int repId, const std::string& sql, const db::Values& binds, bool once,
              int lookupFor, const std::string& title) {
        Writer& w = writerOf(district, repId);
        std::unique_lock<std::mutex> lock(w.mutex);
        w.changed.wait(lock, [&] { return w.queue.size() < kQueued; });
        w.queue.push_back({district, step_, title, sql, binds, once, lookupFor, views_, handed_++});
        ++w.pending[district];
        w.changed.notify_all();
    }

    void settle(const std::string& district) {
        for (auto& w : writers_) {
            std::unique_lock<std::mutex> lock(w->mutex);
            w->changed.wait(lock, [&] {
                const auto it = w->pending.find(district);
                return it == w->pending.end() || it->second == 0;
            });
        }
    }

    std::vector<StageFailure> finish(std::vector<int>& lookups) {
        stop(false);
        // In the order the statements were handed over, whichever writer wrote them.
        std::sort(failures_.begin(), failures_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<StageFailure> out;
        for (const auto& district : districts_) {
            for (auto& [order, f] : failures_)
                if (f.district == district && std::none_of(out.begin(), out.end(), [&](const StageFailure& o) {
                        return o.district == f.district && o.step == f.step;
                    }))
                    out.push_back(f);
        }
        lookups.assign(lookups_.begin(), lookups_.end());
        return out;
    }

private:
    // Statements a writer holds before the run's thread waits for it: a few districts' worth,
    // so that the run goes on to the next districts (of the other writers) while it writes.
    static constexpr size_t kQueued = 64;

    struct Job {
        std::string district, step, title, sql;
        db::Values binds;
        bool once = false;
        int lookupFor = 0;
        std::shared_ptr<const SessionViews> views;
        unsigned long long order = 0;  // in the order handed over
    };
    struct Writer {
        explicit Writer(std::unique_ptr<db::Transaction> c) : tr(std::move(c)) {}
        std::unique_ptr<db::Transaction> tr;
        std::thread thread;
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Job> queue;
        std::map<std::string, int> pending;  // by district: statements queued or being written
        bool closing = false, dropping = false;
        SessionViews views;  // the views made on this connection
    };

    // The writer of a report's rows of a district: one writer has all of them, in the order they
    // are handed over (an update after the insert of the rows it updates); a report not seen
    // before goes to the writer with the fewest statements waiting. So a district's reports are
    // written side by side where writers are free: the last district of the run is not left to
    // one writer while the others have nothing to do.
    Writer& writerOf(const std::string& district, int repId) {
        districts_.insert(district);
        const auto key = std::make_pair(district, repId);
        const auto it = byReport_.find(key);
        if (it != byReport_.end()) return *writers_[it->second];
        size_t best = 0, least = std::numeric_limits<size_t>::max();
        for (size_t i = 0; i < writers_.size(); ++i) {
            const size_t n = (next_ + i) % writers_.size();
            std::lock_guard<std::mutex> lock(writers_[n]->mutex);
            size_t waiting = 0;
            for (const auto& [d, count] : writers_[n]->pending) waiting += static_cast<size_t>(count);
            if (waiting < least) {
                least = waiting;
                best = n;
            }
        }
        next_ = (best + 1) % writers_.size();
        byReport_.emplace(key, best);
        return *writers_[best];
    }

    void stop(bool drop) {
        for (auto& w : writers_) {
            std::lock_guard<std::mutex> lock(w->mutex);
            w->closing = true;
            if (drop) w->dropping = true;
            w->changed.notify_all();
        }
        for (auto& w : writers_)
            if (w->thread.joinable()) w->thread.join();
    }

    void work(Writer& w) {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(w.mutex);
                w.changed.wait(lock, [&] { return !w.queue.empty() || w.closing; });
                if (w.dropping) w.queue.clear();
                if (w.queue.empty()) break;
                job = std::move(w.queue.front());
                w.queue.pop_front();
            }
            w.changed.notify_all();
            std::string error;
            if (!run(w, job, error)) {
                std::lock_guard<std::mutex> lock(failuresMutex_);
                failures_.push_back({job.order, {job.district, job.step, job.title, error}});
            }
            {
                std::lock_guard<std::mutex> lock(w.mutex);
                --w.pending[job.district];
            }
            w.changed.notify_all();
        }
        w.tr->rollback();
        w.tr->disconnect();
    }

    bool run(Writer& w, const Job& job, std::string& error) {
        db::Transaction& tr = *w.tr;
        const auto failed = [&] {
            error = tr.SQLErrText;
            tr.rollback();
            return false;
        };
        if (job.views && w.views != *job.views) {
            // The views the run's connection has now: those it no longer has go, the others are
            // made (again where their statement changed).
            for (const auto& [name, sql] : w.views)
                if (std::none_of(job.views->begin(), job.views->end(), [&](const auto& v) { return v.first == name; }) &&
                    tr.executeImmediate(tr.dialect().dropViewIfExists(name)) != 0)
                    return failed();
            for (const auto& v : *job.views)
                if (std::find(w.views.begin(), w.views.end(), v) == w.views.end() && tr.executeImmediate(v.second) != 0)
                    return failed();
            if (tr.commit() != 0) return failed();
            w.views = *job.views;
        }
        if (job.lookupFor > 0 && !lookup(tr, job.lookupFor)) return failed();
        if ((job.once ? tr.executeOnce(job.sql, job.binds) : tr.execute(job.sql, job.binds)) != 0) return failed();
        // Made durable by the commit that puts the stage in place, which comes after it.
        if (tr.commitUnflushed() != 0) return failed();
        return true;
    }

    // The lookup index of an update-only member's report rows, made once by the first writer
    // that needs it where the stage was made without it (the others wait for it here, not on
    // the table).
    bool lookup(db::Transaction& tr, int repId) {
        std::lock_guard<std::mutex> lock(lookupsMutex_);
        if (lookups_.count(repId)) return true;
        if (tr.executeImmediate(lookupIndex_(repId)) != 0 || tr.commit() != 0) return false;
        lookups_.insert(repId);
        return true;
    }

    const std::function<std::string(int)> lookupIndex_;
    std::mutex lookupsMutex_;
    std::set<int> lookups_;
    std::vector<std::unique_ptr<Writer>> writers_;
    // The run's thread alone: the writer of each report of each district, the next writer in
    // turn, the districts handed over.
    std::map<std::pair<std::string, int>, size_t> byReport_;
    size_t next_ = 0;
    std::set<std::string> districts_;
    std::string step_;
    std::shared_ptr<const SessionViews> views_;
    unsigned long long handed_ = 0;  // the run's thread alone
    std::mutex failuresMutex_;
    std::vector<std::pair<unsigned long long, StageFailure>> failures_;  // each with its job's order
};

// Keeps the server's autovacuum off the year's old partition while the run writes its new
// one: the swap locks the old part, and a vacuum of it (due once the district road has
// rewritten its rows) holds the swap up until the server stops the vacuum, about a second (its
// deadlock_timeout). From the start of the run a connection of its own holds the lock a vacuum
// takes (one under way is stopped the same way, while the run goes on), so that no vacuum begins
// there; readers and writers of the rows share it. It is let go once the swap waits for the part:
// a vacuum can then no more take it before the swap than it could before.
class OldPartGuard {
public:
    OldPartGuard(const db::ConnectParams& params, std::string part)
        : part_(std::move(part)), thread_([this, params] { work(params); }) {}
    ~OldPartGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    OldPartGuard(const OldPartGuard&) = delete;
    OldPartGuard& operator=(const OldPartGuard&) = delete;

    // The swap is about to lock the part: the lock goes once it waits for it.
    void handOver() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handOver_ = true;
        }
        changed_.notify_all();
    }

private:
    void work(const db::ConnectParams& params) {
        db::Transaction tr;
        // A lock that cannot be had within a few seconds (another program's work on the part) is
        // left alone.
        const bool held = tr.connect(params) == 0 && tr.executeImmediate("SET LOCAL lock_timeout = '5s'") == 0 &&
                          tr.executeImmediate("LOCK TABLE " + part_ + " IN SHARE UPDATE EXCLUSIVE MODE") == 0;
        bool handOver = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return release_ || handOver_; });
            handOver = handOver_ && !release_;
        }
        // Until the swap waits (a tenth of a second at most).
        for (int i = 0; held && handOver && i < 50; ++i) {
            std::optional<std::int64_t> waiting;
            if (tr.selectInto(
                    "SELECT COUNT(*) FROM pg_catalog.pg_locks WHERE relation = to_regclass(?) AND NOT granted", {part_},
                    {&waiting}) != 0 ||
                waiting.value_or(1) > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        tr.rollback();
        tr.disconnect();
    }

    const std::string part_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool release_ = false, handOver_ = false;
    std::thread thread_;
};

YearStage::YearStage(db::Transaction& tr, const std::string& table, const std::string& year)
    : tr_(tr), parts_(tr, table, year), table_(text::lower(table)), year_(year) {}

std::unique_ptr<YearStage> YearStage::open(db::Transaction& tr, const std::string& table, const std::string& year) {
    if (tr.backend() != db::BackendKind::PostgreSQL || openStages().count(&tr)) return nullptr;
    std::unique_ptr<YearStage> s(new YearStage(tr, table, year));
    std::string error;
    if (!s->parts_.prepare(error) || !s->parts_.createStage(error)) {
        s->placed_ = true;  // nothing of it to drop
        return nullptr;
    }
    // The lookup indexes of the update-only members, made on the empty stage: made once it holds
    // rows, each would hold back every writer's inserts while it is built (its lock on the table).
    // The rows of those reports then keep them up to date as they are written.
    const auto reports = updateOnlyReports().find(s->table_);
    if (reports != updateOnlyReports().end()) {
        for (int rep : reports->second)
            if (tr.executeImmediate(s->lookupIndex(rep)) == 0) s->indexed_.push_back(rep);
        if (tr.commit() != 0) {
            tr.rollback();
            s->indexed_.clear();  // the writers make them as they are needed
        }
    }
    openStages()[&tr] = s.get();
    if (s->parts_.hasPartition()) s->guard_ = std::make_unique<OldPartGuard>(tr.connectParams(), s->parts_.partition());
    s->startWriters();
    return s;
}

void YearStage::startWriters() {
    // Half the machine's cores write, at most four: the run's own connection and the server's
    // processes for it take the others. A district office's census has a handful of districts,
    // each written by one writer: with fewer writers than districts the last district waits for
    // a writer still at an earlier one, and the end of the run waits for it.
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned count = std::clamp(cores / 2, 1u, 4u);
    // Opened side by side (each a new server process, some milliseconds apiece).
    std::vector<std::unique_ptr<db::Transaction>> connections(count);
    std::vector<int> results(count, -1);
    {
        std::vector<std::thread> opening;
        for (unsigned i = 0; i < count; ++i)
            opening.emplace_back([&, i] {
                connections[i] = std::make_unique<db::Transaction>();
                results[i] = connections[i]->connect(tr_.connectParams());
            });
        for (auto& t : opening) t.join();
    }
    // Any that could not be opened: the run writes the stage itself.
    if (std::any_of(results.begin(), results.end(), [](int rc) { return rc != 0; })) return;
    writers_ = std::make_unique<StageWriters>(
        std::move(connections), [this](int repId) { return lookupIndex(repId); }, indexed_);
}

YearStage::~YearStage() {
    guard_.reset();
    writers_.reset();  // before the stage goes: a writer may still hold it
    openStages().erase(&tr_);
    if (!placed_) parts_.dropStage();
}

void YearStage::beforeStep(const std::string& step, const SessionViews& views) {
    if (writers_) writers_->beforeStep(step, views);
}

void YearStage::hand(const std::string& district, int repId, const std::string& sql, const db::Values& binds, bool once,
                     int lookupFor, const std::string& title) {
    writers_->hand(district, repId, sql, binds, once, lookupFor, title);
}

void YearStage::settle(const std::string& district) {
    if (writers_) writers_->settle(district);
}

std::vector<StageFailure> YearStage::finishWriters() {
    if (!writers_) return {};
    // Every delete of the run is recorded by now: the rows the run keeps are copied on the run's
    // connection while the writers write their last statements (neither reads the other's rows).
    copied_ = copyKeptRows(copyError_) ? Copy::Done : Copy::Failed;
    std::vector<int> lookups;
    std::vector<StageFailure> failures = writers_->finish(lookups);
    writers_.reset();
    for (int rep : lookups)
        if (std::find(indexed_.begin(), indexed_.end(), rep) == indexed_.end()) indexed_.push_back(rep);
    return failures;
}

bool YearStage::holds(const std::string& district, int repId, const std::vector<int>& seqIds) const {
    return std::any_of(deleted_.begin(), deleted_.end(), [&](const Deleted& d) {
        return d.district == district && d.repId == repId && overlap(d.seqIds, seqIds);
    });
}

void YearStage::deleted(const std::string& district, int repId, const std::vector<int>& seqIds) {
    deleted_.push_back({district, repId, seqIds});
}

bool YearStage::updatesStage(const std::string& district, int repId) {
    if (!holds(district, repId, {})) return false;
    if (writers_) return true;  // the writer makes the lookup index before the first update
    if (std::find(indexed_.begin(), indexed_.end(), repId) == indexed_.end() &&
        tr_.executeImmediate(lookupIndex(repId)) == 0)
        indexed_.push_back(repId);
    return true;
}

std::string YearStage::lookupIndex(int repId) const {
    // Made while the stage holds a district or so: the later rows of the report keep it up to
    // date at little cost. Without it each update would read the whole stage. It holds the key's
    // columns but the report and the year, so that each group of counts finds its one row (by the
    // block code alone, each group read every row of its block).
    const std::string rep = std::to_string(repId);
    std::string cols;
    for (const auto& c : parts_.key())
        if (c != "repid" && c != "ac_year") cols += (cols.empty() ? "" : ", ") + c;
    return "CREATE INDEX IF NOT EXISTS " + stage() + "_r" + rep + " ON " + stage() + " (" + cols + ") WHERE repid = " + rep;
}

bool YearStage::copyKeptRows(std::string& error) {
    // The recorded deletes as two lists: those of every SeqId of a report, and those of some.
    std::vector<std::pair<std::string, int>> whole;
    std::vector<std::tuple<std::string, int, int>> some;
    for (const auto& d : deleted_) {
        if (d.seqIds.empty()) {
            const std::pair<std::string, int> k{d.district, d.repId};
            if (std::find(whole.begin(), whole.end(), k) == whole.end()) whole.push_back(k);
        } else {
            for (int s : d.seqIds) some.emplace_back(d.district, d.repId, s);
        }
    }
    std::string sql = "INSERT INTO " + stage() + " SELECT l.* FROM " + table_ + " l WHERE l.ac_year = ?";
    db::Values binds{db::Value(year_)};
    if (!whole.empty()) {
        sql += " AND NOT EXISTS (SELECT 1 FROM (VALUES ";
        for (size_t i = 0; i < whole.size(); ++i) {
            sql += std::string(i ? ", " : "") + "(CAST(? AS VARCHAR), CAST(? AS INTEGER))";
            binds.emplace_back(whole[i].first);
            binds.emplace_back(static_cast<std::int64_t>(whole[i].second));
        }
        sql += ") d (dist, rep) WHERE d.dist = SUBSTR(l.distcd, 1, 4) AND d.rep = l.repid)";
    }
    if (!some.empty()) {
        sql += " AND NOT EXISTS (SELECT 1 FROM (VALUES ";
        for (size_t i = 0; i < some.size(); ++i) {
            sql += std::string(i ? ", " : "") + "(CAST(? AS VARCHAR), CAST(? AS INTEGER), CAST(? AS INTEGER))";
            binds.emplace_back(std::get<0>(some[i]));
            binds.emplace_back(static_cast<std::int64_t>(std::get<1>(some[i])));
            binds.emplace_back(static_cast<std::int64_t>(std::get<2>(some[i])));
        }
        sql += ") e (dist, rep, seq) WHERE e.dist = SUBSTR(l.distcd, 1, 4) AND e.rep = l.repid AND e.seq = l.seqid)";
    }
    if (tr_.execute(sql, binds) != 0 || tr_.commit() != 0) {
        error = "The rows the run kept could not be copied: " + tr_.SQLErrText;
        tr_.rollback();
        return false;
    }
    return true;
}

bool YearStage::putInPlace(const std::function<bool()>& alsoThen, std::string& error) {
    // The lookup indexes served the updates only.
    for (int rep : indexed_)
        if (tr_.executeImmediate("DROP INDEX IF EXISTS " + stage() + "_r" + std::to_string(rep)) != 0) {
            error = "The stage could not be finished: " + tr_.SQLErrText;
            tr_.rollback();
            return false;
        }
    indexed_.clear();
    if (copied_ == Copy::Failed) {
        error = copyError_;
        return false;
    }
    if ((copied_ == Copy::NotYet && !copyKeptRows(error)) || !parts_.buildKey(error)) return false;
    if (guard_) guard_->handOver();
    if (!parts_.swapIn(error)) return false;
    if (!alsoThen()) {
        error = "The run's marks could not be written: " + tr_.SQLErrText;
        tr_.rollback();
        return false;
    }
    if (tr_.commit() != 0) {
        error = "The year's new rows could not be put in place: " + tr_.SQLErrText;
        tr_.rollback();
        return false;
    }
    placed_ = true;
    return true;
}

void noteUpdateOnlyReport(const std::string& table, int repId) {
    updateOnlyReports()[text::lower(table)].insert(repId);
}

bool updatedOnlyLater(const std::string& table, int repId) {
    const auto it = updateOnlyReports().find(text::lower(table));
    return it != updateOnlyReports().end() && it->second.count(repId) > 0;
}

YearStage* stageFor(db::Transaction& tr, const std::string& table, const std::string& year) {
    const auto it = openStages().find(&tr);
    if (it == openStages().end()) return nullptr;
    YearStage* s = it->second;
    return text::lower(table) == s->table() && year == s->year() ? s : nullptr;
}

}  // namespace tavo::builders
