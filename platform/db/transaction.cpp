#include "platform/db/transaction.h"

#include <algorithm>
#include <optional>

#include "platform/db/dialect.h"
#include "platform/db/sqltext.h"
#include "platform/db/text.h"

namespace tavo::db {

namespace {
bool returnsRows(std::string_view sql) {
    const std::string kw = leadingKeyword(sql);
    return kw == "SELECT" || kw == "WITH" || kw == "VALUES" || kw == "PRAGMA" || kw == "SHOW";
}
bool isTransactionControl(std::string_view sql) {
    const std::string kw = leadingKeyword(sql);
    return kw == "COMMIT" || kw == "ROLLBACK" || kw == "BEGIN" || kw == "SAVEPOINT" || kw == "RELEASE";
}

// The transaction whose streamed read is handing its rows over on this thread. On PostgreSQL its
// connection is busy with the rows until the last has come, so a statement that a reader of the
// rows runs on the same transaction is refused (on every backend alike) rather than sent into
// the middle of them.
thread_local const Transaction* tStreaming = nullptr;

// The savepoint of each part of the work under holdCommits().
constexpr const char* kHeldPart = "tavo_held_part";
constexpr const char* kHeldLost =
    "The database ended the transaction after an earlier error; the work held back in it since the "
    "first commit was rolled back with it";
struct StreamingScope {
    const Transaction* before = tStreaming;
    StreamingScope(const Transaction* t, bool on) {
        if (on) tStreaming = t;
    }
    ~StreamingScope() { tStreaming = before; }
    StreamingScope(const StreamingScope&) = delete;
    StreamingScope& operator=(const StreamingScope&) = delete;
};
}  // namespace

void assignTarget(const Target& target, const Value& v) {
    std::visit(
        [&](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, Value>) {
                *p = v;
            } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                *p = v.optString();
            } else if constexpr (std::is_same_v<T, std::optional<double>>) {
                *p = v.optDouble();
            } else if constexpr (std::is_same_v<T, std::optional<std::int16_t>> ||
                                 std::is_same_v<T, std::optional<std::int32_t>> ||
                                 std::is_same_v<T, std::optional<std::int64_t>>) {
                if (v.isNull())
                    *p = std::nullopt;
                else
                    *p = static_cast<typename T::value_type>(v.toInt());
            } else if constexpr (std::is_same_v<T, std::string>) {
                *p = v.toString();
            } else if constexpr (std::is_same_v<T, double>) {
                *p = v.toDouble();
            } else {
                *p = static_cast<T>(v.toInt());
            }
        },
        target);
}

Transaction::Transaction() = default;
Transaction::~Transaction() { disconnect(); }

const Dialect& Transaction::dialect() const {
    if (conn_) return conn_->dialect();
    return Dialect::forBackend(BackendKind::SQLite);
}

void Transaction::setBackendError() { setError(conn_->errorText(), conn_->errorCode(), conn_->errorClass()); }

void Transaction::setError(const std::string& text, int dbcode, ErrorClass cls) {
    if (cls == ErrorClass::ReadOnly && refusal_.empty()) refusal_ = text;
    errorClass_ = cls;
    SQLCode = -1;
    SQLErrText = text;
    SQLDBCode = dbcode;
    SQLNRows = 0;
}

void Transaction::setOk(long long rows) {
    errorClass_ = ErrorClass::None;
    SQLCode = 0;
    SQLErrText.clear();
    SQLDBCode = 0;
    SQLNRows = rows;
}

int Transaction::connect(const ConnectParams& params) {
    disconnect();
    std::string error;
    int code = 0;
    auto c = openConnection(params, error, code);
    if (!c) {
        setError(error, code);
        return SQLCode;
    }
    conn_ = std::move(c);
    params_ = params;
    kind_ = conn_->dialect().backend();
    inTransaction_ = false;
    setOk();
    return SQLCode;
}

std::string Transaction::databaseFile() const { return conn_ ? conn_->databaseFile() : std::string(); }

int Transaction::disconnect() {
    if (!conn_) {
        setOk();
        return 0;
    }
    // Leaving without COMMIT drops the open work, as a disconnect after an error should. Held
    // commits are made when they may be; else every held part goes with the open one.
    bool dropOpen = inTransaction_;
    if (hold_) {
        if (!hold_->lost && hold_->released()) (void)endHeldPart(false);
        dropOpen = hold_ != nullptr;
        hold_.reset();
        partOfHold_ = false;
    }
    if (dropOpen) conn_->rollback();
    if (unflushed_) conn_->flushCommits();  // what was committed reaches the disk before we go
    unflushed_ = false;
    lostWork_ = false;
    conn_->closing();
    cache_.clear();
    lru_.clear();
    oneShot_ = {};
    deferred_.clear();
    conn_.reset();
    params_ = {};
    kind_ = BackendKind::None;
    inTransaction_ = false;
    setOk();
    return 0;
}

bool Transaction::ensureConnected() {
    if (conn_) return true;
    setError("Transaction not connected", 0, ErrorClass::Connection);
    return false;
}

bool Transaction::ensureTransaction() {
    if (inTransaction_) return true;
    if (hold_) {
        if (hold_->lost) {
            setError(kHeldLost, 0);
            return false;
        }
        // The first part opens the one transaction; each part is a savepoint in it.
        if ((!conn_->inTransaction() && !conn_->begin()) || !conn_->exec(std::string("SAVEPOINT ") + kHeldPart)) {
            setBackendError();
            return false;
        }
        partOfHold_ = true;
    } else if (!conn_->begin()) {
        setBackendError();
        return false;
    }
    inTransaction_ = true;
    ++transactionNo_;
    groupDepth_ = 0;  // groups of an ended transaction are over
    savepointHeld_ = false;
    return true;
}

int Transaction::commit() { return commit(true); }

int Transaction::commitUnflushed() { return commit(false); }

int Transaction::commit(bool flushed) {
    if (!ensureConnected()) return SQLCode;
    if (hold_ && (partOfHold_ || !inTransaction_)) return endHeldPart(true);
    if (lostWork_) {
        if (inTransaction_) conn_->rollback();
        inTransaction_ = false;
        lostWork_ = false;
        setError("The database ended the transaction after an earlier error; its work was rolled back", 0);
        return SQLCode;
    }
    if (deferDurability_ > 0) flushed = false;
    if (inTransaction_) {
        // A durable commit after unflushed ones makes them durable too, even when it wrote nothing.
        const bool ok = !flushed ? conn_->commitUnflushed() : unflushed_ ? conn_->commitDurable() : conn_->commit();
        if (!ok) {
            setBackendError();
            conn_->rollback();
            inTransaction_ = false;
            return SQLCode;
        }
        unflushed_ = !flushed;
    } else if (flushed && unflushed_) {
        if (!conn_->flushCommits()) {
            setBackendError();
            return SQLCode;
        }
        unflushed_ = false;
    }
    inTransaction_ = false;
    setOk();
    return 0;
}

void Transaction::holdCommits(std::function<bool()> released, std::function<void()> onReleased) {
    hold_ = std::make_unique<Hold>(Hold{std::move(released), std::move(onReleased)});
    partOfHold_ = false;  // a transaction open now ends as it began
}

bool Transaction::endHeldCommits() {
    if (!hold_) return true;
    if (!conn_ || inTransaction_ || hold_->lost || !hold_->released()) return false;
    return commitHeld();
}

bool Transaction::commitHeld() {
    if (conn_->inTransaction() && !(unflushed_ ? conn_->commitDurable() : conn_->commit())) {
        setBackendError();
        conn_->rollback();
        hold_->lost = true;
        return false;
    }
    unflushed_ = false;
    const std::unique_ptr<Hold> hold = std::move(hold_);
    if (hold->onReleased) hold->onReleased();
    return true;
}

int Transaction::endHeldPart(bool keep) {
    lostWork_ = false;
    if (hold_->lost) {
        inTransaction_ = partOfHold_ = false;
        setError(kHeldLost, 0);
        return SQLCode;
    }
    if (inTransaction_) {
        inTransaction_ = partOfHold_ = false;
        const std::string sp = kHeldPart;
        if (!keep) ++undoNo_;
        if (!conn_->exec(keep ? "RELEASE SAVEPOINT " + sp
                              : "ROLLBACK TO SAVEPOINT " + sp + "; RELEASE SAVEPOINT " + sp)) {
            // The part is in doubt, and the held ones with it.
            setBackendError();
            conn_->rollback();
            hold_->lost = true;
            return SQLCode;
        }
    }
    if (hold_->released() && !commitHeld()) return SQLCode;
    setOk();
    return 0;
}

DurableAtEnd::DurableAtEnd(Transaction& tr) : tr_(tr) { ++tr_.deferDurability_; }

DurableAtEnd::~DurableAtEnd() {
    if (--tr_.deferDurability_ > 0 || !tr_.unflushed_ || !tr_.conn_ || tr_.inTransaction_) return;
    // A failure here means the server is gone; it writes what was committed to disk by itself
    // within a moment in any case.
    if (tr_.conn_->flushCommits()) tr_.unflushed_ = false;
}

int Transaction::rollback() {
    if (!ensureConnected()) return SQLCode;
    if (hold_ && (partOfHold_ || !inTransaction_)) return endHeldPart(false);
    lostWork_ = false;
    if (inTransaction_) {
        inTransaction_ = false;
        if (!conn_->rollback()) {
            setBackendError();
            return SQLCode;
        }
    }
    setOk();
    return 0;
}

void Transaction::makeWhenNamed(const std::string& name, std::function<void()> make) {
    const std::string low = text::lower(name);
    for (auto& d : deferred_)
        if (d.name == low) {
            d = Deferred{low, std::move(make)};
            return;
        }
    deferred_.push_back(Deferred{low, std::move(make)});
}

void Transaction::makeNamed(std::string_view sql) {
    if (deferred_.empty() || making_ || !conn_) return;
    const std::string statement = text::lower(sql);
    for (size_t i = 0; i < deferred_.size(); ++i) {
        Deferred& d = deferred_[i];
        if (inTransaction_ && d.madeIn == transactionNo_ && d.madeAtUndo == undoNo_) continue;
        if (!text::hasWord(statement, d.name)) continue;
        // The maker's own statements name the object: they run as they are.
        making_ = true;
        const std::function<void()> make = d.make;  // a copy: the maker may defer again
        try {
            make();
        } catch (...) {
            making_ = false;
            throw;
        }
        making_ = false;
        if (i < deferred_.size() && inTransaction_) {
            deferred_[i].madeIn = transactionNo_;
            deferred_[i].madeAtUndo = undoNo_;
        }
    }
}

Transaction::Prepared* Transaction::acquire(std::string_view sql, bool cache) {
    if (cache) {
        auto it = cache_.find(sql);
        if (it != cache_.end()) {
            lru_.splice(lru_.begin(), lru_, it->second.lru);
            it->second.stmt->reset();
            return &it->second;
        }
    }
    ParsedSql parsed = rewritePlaceholders(sql, [this](int n) { return conn_->placeholder(n); },
                                           [this](int n) { return conn_->firstPlaceholder(n); });
    auto stmt = conn_->prepare(parsed.text, cache);
    if (!stmt) {
        setBackendError();
        return nullptr;
    }
    Prepared p{std::move(stmt), parsed.names.size(), {}};
    if (!cache) {
        // Run once and dropped at the next built statement; not part of the cache.
        oneShot_ = std::move(p);
        return &oneShot_;
    }
    std::string key(sql);
    if (cache_.size() >= kCacheLimit && !lru_.empty()) {
        cache_.erase(lru_.back());
        lru_.pop_back();
    }
    lru_.push_front(key);
    p.lru = lru_.begin();
    auto [it, _] = cache_.insert_or_assign(key, std::move(p));
    return &it->second;
}

bool Transaction::setSavepoint(const std::string& name) {
    // The savepoint of the statement before is released only now. Both commands wait for the next
    // command sent to the server and go with it, in one round trip.
    bool ok = true;
    if (savepointHeld_) {
        savepointHeld_ = false;
        ok = conn_->execDeferred(std::string("RELEASE SAVEPOINT ") + Connection::kStatementSavepoint);
    }
    return ok && conn_->execDeferred("SAVEPOINT " + name);
}

bool Transaction::openStatement(bool& guarded) {
    guarded = conn_->needsStatementSavepoints() && groupDepth_ == 0;
    if (guarded && !setSavepoint(Connection::kStatementSavepoint)) {
        setBackendError();
        return false;
    }
    return true;
}

int Transaction::failStatement(bool guarded, const std::string& text, int code, ErrorClass cls) {
    const std::string sp = Connection::kStatementSavepoint;
    if (guarded) conn_->exec("ROLLBACK TO SAVEPOINT " + sp + "; RELEASE SAVEPOINT " + sp);
    setError(text, code, cls);
    // A failure that ended the whole transaction: the next statement opens a new one, and the
    // next COMMIT reports that the earlier work is lost.
    if (inTransaction_ && !conn_->inTransaction()) {
        inTransaction_ = false;
        lostWork_ = true;
        if (hold_ && partOfHold_) hold_->lost = true;  // every held part went with it
        partOfHold_ = false;
    }
    return SQLCode;
}

// The statement has done its work; its savepoint goes with the next command that sets one, or
// with the transaction's end.
void Transaction::closeStatement(bool guarded) {
    if (guarded) savepointHeld_ = true;
}

int Transaction::run(std::string_view sql, const Values& binds, ResultSet* out, bool cache, const RowProgress* progress,
                     const RowStream* each) {
    if (!ensureConnected()) return SQLCode;
    if (tStreaming == this) {
        setError("a statement cannot run on this transaction while its streamed read hands over its rows", -1);
        return SQLCode;
    }
    if (isTransactionControl(sql)) {
        const std::string kw = leadingKeyword(sql);
        if (kw == "COMMIT") return commit();
        if (kw == "ROLLBACK") return rollback();
    }
    if (Dialect::isOracleOnly(sql)) {
        setOk();
        return 0;
    }
    makeNamed(sql);
    if (!ensureTransaction()) return SQLCode;

    bool guarded = false;
    if (!openStatement(guarded)) return SQLCode;
    auto fail = [&](const std::string& text, int code, ErrorClass cls) {
        return failStatement(guarded, text, code, cls);
    };

    Prepared* p = acquire(sql, cache);
    if (!p) return fail(SQLErrText, SQLDBCode, errorClass_);
    // The binds as given when there is one for each placeholder (a multi-row INSERT's thousands
    // of values are not copied once more), else padded with nulls or cut to the placeholders.
    Values args;
    if (binds.size() != p->params) {
        args.resize(p->params);
        for (size_t i = 0; i < p->params && i < binds.size(); ++i) args[i] = binds[i];
    }
    if (!p->stmt->bind(binds.size() == p->params ? binds : args))
        return fail(conn_->errorText(), conn_->errorCode(), conn_->errorClass());
    p->stmt->streamRows(each != nullptr);

    if (out) {
        out->columns.clear();
        out->rows.clear();
    }
    long long rows = 0;
    bool first = true, stopped = false;
    const StreamingScope streaming(this, each != nullptr);
    // A reader of the rows that throws ends the read as one that stops: the rest of the rows are
    // dropped and the statement undone, so the transaction can go on.
    try {
        for (;;) {
            StepResult r = p->stmt->step();
            if (r == StepResult::Error) {
                std::string text = conn_->errorText();
                int code = conn_->errorCode();
                ErrorClass cls = conn_->errorClass();
                p->stmt->reset();
                return fail(text, code, cls);
            }
            if ((out || each) && first) {
                const int nc = p->stmt->columnCount();
                std::vector<std::string> names;
                for (int c = 0; c < nc; ++c) names.push_back(p->stmt->columnName(c));
                first = false;
                if (out)
                    out->columns = std::move(names);
                else if (each->columns && !each->columns(names))
                    stopped = true;
            }
            if (r == StepResult::Done || stopped) break;
            if (out || each) {
                const int nc = p->stmt->columnCount();
                Values row;
                row.reserve(nc);
                for (int c = 0; c < nc; ++c) row.push_back(p->stmt->column(c));
                if (out)
                    out->rows.push_back(std::move(row));
                else if (!each->row(row))
                    stopped = true;
            }
            ++rows;
            if (progress && rows % kProgressRows == 0) (*progress)(rows);
            if (stopped) break;
        }
    } catch (...) {
        p->stmt->reset();
        (void)fail("the reader of the rows stopped with an exception", -1, ErrorClass::Statement);
        throw;
    }
    if (progress) (*progress)(rows);
    const long long changes = out ? static_cast<long long>(out->rows.size()) : each ? rows : p->stmt->changes();
    p->stmt->reset();
    closeStatement(guarded);
    setOk(changes);
    return 0;
}

int Transaction::execute(std::string_view sql, const Values& binds) {
    if (returnsRows(sql)) {
        ResultSet rs;
        return run(sql, binds, &rs, true);
    }
    return run(sql, binds, nullptr, true);
}

int Transaction::executeImmediate(std::string_view sql) { return executeOnce(sql, {}); }

int Transaction::executeOnce(std::string_view sql, const Values& binds) {
    if (returnsRows(sql)) {
        ResultSet rs;
        return run(sql, binds, &rs, false);
    }
    return run(sql, binds, nullptr, false);
}

int Transaction::query(std::string_view sql, const Values& binds, ResultSet& out) {
    return run(sql, binds, &out, true);
}

int Transaction::query(std::string_view sql, const Values& binds, ResultSet& out, const RowProgress& progress) {
    return run(sql, binds, &out, true, progress ? &progress : nullptr);
}

int Transaction::queryEach(std::string_view sql, const Values& binds, const RowStream& each,
                           const RowProgress& progress) {
    // On PostgreSQL the statement is not cached: a streamed run is planned for its own values, and
    // no plan kept from before a table was made again can fail it after its first rows.
    const bool cache = kind_ != BackendKind::PostgreSQL;
    return run(sql, binds, nullptr, cache, progress ? &progress : nullptr, &each);
}

int Transaction::insertRows(const std::string& table, const std::vector<std::string>& columns,
                            const std::vector<Values>& rows) {
    if (!ensureConnected()) return SQLCode;
    bool plain = Dialect::checkIdentifier(table) && !columns.empty();
    for (const auto& c : columns) plain = plain && Dialect::checkIdentifier(c);
    for (const auto& r : rows) plain = plain && r.size() == columns.size();
    if (!plain) {
        setError("Rows for " + table + ": the table, its columns or a row's values are not as named", 0);
        return SQLCode;
    }
    if (rows.empty()) {
        setOk(0);
        return 0;
    }
    if (conn_->canCopy()) {
        // The load is one statement, atomic as any other.
        bool guarded = false;
        if (!ensureTransaction() || !openStatement(guarded)) return SQLCode;
        if (!conn_->copyRows(table, columns, rows))
            return failStatement(guarded, conn_->errorText(), conn_->errorCode(), conn_->errorClass());
        closeStatement(guarded);
        setOk(static_cast<long long>(rows.size()));
        return 0;
    }
    // Multi-row INSERTs of a few hundred rows; more than one of them under a group, so that a
    // failing one takes the others back with it.
    constexpr size_t kBatch = 200;
    std::string head = "INSERT INTO " + table + " (", tuple = "(";
    for (size_t c = 0; c < columns.size(); ++c) {
        head += (c ? ", " : "") + columns[c];
        tuple += c ? ", ?" : "?";
    }
    head += ") VALUES ";
    tuple += ")";
    std::optional<StatementGroup> group;
    if (rows.size() > kBatch) group.emplace(*this);
    for (size_t at = 0; at < rows.size(); at += kBatch) {
        const size_t n = std::min(kBatch, rows.size() - at);
        std::string sql = head;
        Values binds;
        binds.reserve(n * columns.size());
        for (size_t i = 0; i < n; ++i) {
            sql += (i ? ", " : "") + tuple;
            binds.insert(binds.end(), rows[at + i].begin(), rows[at + i].end());
        }
        if (execute(sql, binds) != 0) {
            if (!group) return SQLCode;
            // The batches before it go back with it. When they cannot, SQLErrText names that
            // failure after the statement's own.
            return group->undoKeepingResult() ? SQLCode : -1;
        }
    }
    setOk(static_cast<long long>(rows.size()));
    return 0;
}

int Transaction::selectInto(std::string_view sql, const Values& binds, const Targets& targets) {
    ResultSet rs;
    if (run(sql, binds, &rs, true) != 0) return SQLCode;
    if (rs.rows.empty()) {
        SQLCode = 100;
        SQLNRows = 0;
        return SQLCode;
    }
    if (rs.rows.size() > 1) {
        setError("Select returned more than one row", 0);
        return SQLCode;
    }
    const Values& row = rs.rows.front();
    for (size_t i = 0; i < targets.size() && i < row.size(); ++i) assignTarget(targets[i], row[i]);
    setOk(1);
    return 0;
}

std::vector<Values> rowsOf(Transaction& tr, std::string_view sql, const Values& binds) {
    ResultSet rs;
    if (tr.query(sql, binds, rs) != 0) return {};
    return std::move(rs.rows);
}

std::vector<std::string> columnOf(Transaction& tr, std::string_view sql, const Values& binds) {
    std::vector<std::string> out;
    for (const Values& row : rowsOf(tr, sql, binds)) out.push_back(row.empty() ? std::string() : row[0].toString());
    return out;
}

// ---- Cursor ----

Cursor::Cursor(Cursor&& o) noexcept
    : tran_(o.tran_), sql_(std::move(o.sql_)), open_(o.open_), rows_(std::move(o.rows_)), next_(o.next_) {
    o.tran_ = nullptr;
    o.open_ = false;
}

Cursor& Cursor::operator=(Cursor&& o) noexcept {
    if (this != &o) {
        tran_ = o.tran_;
        sql_ = std::move(o.sql_);
        open_ = o.open_;
        rows_ = std::move(o.rows_);
        next_ = o.next_;
        o.tran_ = nullptr;
        o.open_ = false;
    }
    return *this;
}

Cursor::~Cursor() = default;

int Cursor::open(const Values& binds) {
    if (!tran_) return -1;
    next_ = 0;
    open_ = false;
    if (tran_->query(sql_, binds, rows_) != 0) return tran_->SQLCode;
    open_ = true;
    tran_->SQLNRows = 0;
    return 0;
}

const Values* Cursor::step(int& rc) {
    rc = -1;
    if (!tran_) return nullptr;
    if (!open_) {
        tran_->setError("Cursor is not open", 0);
        return nullptr;
    }
    if (next_ >= rows_.rows.size()) {
        tran_->SQLCode = rc = 100;
        tran_->SQLErrText.clear();
        tran_->SQLNRows = 0;
        return nullptr;
    }
    rc = 0;
    tran_->setOk(1);
    return &rows_.rows[next_++];
}

int Cursor::fetch(const Targets& targets) {
    int rc = 0;
    if (const Values* row = step(rc))
        for (size_t i = 0; i < targets.size() && i < row->size(); ++i) assignTarget(targets[i], (*row)[i]);
    return rc;
}

int Cursor::fetch(Values& row) {
    int rc = 0;
    if (const Values* r = step(rc)) row = *r;
    return rc;
}

int Cursor::close() {
    if (!tran_) return -1;
    if (!open_) {
        tran_->setError("Cursor is not open", 0);
        return -1;
    }
    open_ = false;
    rows_ = {};
    next_ = 0;
    tran_->setOk();
    return 0;
}

StatementGroup::StatementGroup(Transaction& tr) : tr_(tr) {
    if (!tr_.ensureConnected() || !tr_.ensureTransaction()) return;
    const std::string name = "tavo_group" + std::to_string(tr_.groupDepth_);
    if (!tr_.setSavepoint(name)) {
        tr_.setBackendError();
        return;
    }
    savepoint_ = name;
    transactionNo_ = tr_.transactionNo_;
    grouping_ = true;
    ++tr_.groupDepth_;
}

StatementGroup::~StatementGroup() {
    if (live()) tr_.conn_->execDeferred("RELEASE SAVEPOINT " + savepoint_);
    close();
}

bool StatementGroup::live() const {
    return !savepoint_.empty() && tr_.conn_ && tr_.inTransaction_ && tr_.transactionNo_ == transactionNo_;
}

void StatementGroup::close() {
    if (grouping_ && tr_.transactionNo_ == transactionNo_ && tr_.groupDepth_ > 0) --tr_.groupDepth_;
    grouping_ = false;
}

int StatementGroup::undo() {
    if (!live()) {
        close();
        tr_.setError("The statement group's transaction has ended; nothing to undo", 0);
        return -1;
    }
    ++tr_.undoNo_;
    if (!tr_.conn_->exec("ROLLBACK TO SAVEPOINT " + savepoint_)) {
        tr_.setBackendError();
        return -1;
    }
    // The rest of the group runs statement by statement, each atomic again.
    close();
    return 0;
}

bool StatementGroup::undoKeepingResult() {
    const int code = tr_.SQLCode;
    const long long rows = tr_.SQLNRows;
    const int dbcode = tr_.SQLDBCode;
    const std::string text = tr_.SQLErrText;
    const ErrorClass cls = tr_.errorClass_;
    if (undo() == 0) {
        tr_.SQLCode = code;
        tr_.SQLNRows = rows;
        tr_.SQLDBCode = dbcode;
        tr_.SQLErrText = text;
        tr_.errorClass_ = cls;
        return true;
    }
    // The failure that stopped the group comes first; the undo's own failure follows it.
    if (code == -1) tr_.setError(text + "\nThe statement group could not be undone: " + tr_.SQLErrText, dbcode, cls);
    return false;
}

GroupOutcome StatementGroup::settle(bool done) {
    if (done) return GroupOutcome::Done;
    return undoKeepingResult() ? GroupOutcome::Undone : GroupOutcome::NotUndone;
}

}  // namespace tavo::db
