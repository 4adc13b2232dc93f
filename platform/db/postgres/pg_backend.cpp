// PostgreSQL backend through libpq.
//
// Statements are prepared on the server under a per-connection name and kept as long as the
// Transaction's statement cache keeps them. Parameter types are chosen from the bound values
// (integers as int4 or int8, doubles as float8, text and null left for the server to infer), so one
// statement text can be bound with ints one time and nulls the next; each type signature gets its
// own server-side statement. When the server cannot work with the chosen types it is asked again
// with looser ones (see PgStatement::prepareFor).
#include <libpq-fe.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/db/backend.h"
#include "platform/db/dialect.h"
#include "platform/db/lock_wait.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"

namespace tavo::db {

namespace {

// Type OIDs of the built-in types we decode (fixed in every server's catalogue).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kChar = 18,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestamptz = 1184,
    kNumeric = 1700,
};

// The bytes of bytea's text form (hex "\\x..." as servers since 9.0 send it, else the escape form).
std::string byteaBytes(const char* s, size_t n) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string out;
    if (n >= 2 && s[0] == '\\' && s[1] == 'x') {
        out.reserve((n - 2) / 2);
        for (size_t k = 2; k + 1 < n; k += 2) out += static_cast<char>(nibble(s[k]) << 4 | nibble(s[k + 1]));
        return out;
    }
    size_t len = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &len);
    if (raw) out.assign(reinterpret_cast<const char*>(raw), len);
    PQfreemem(raw);
    return out;
}

// The server's SQLSTATE packed into an int, six bits per character (as the server does itself).
int packSqlState(const char* state) {
    if (!state || std::strlen(state) != 5) return -1;
    int code = 0;
    for (int i = 0; i < 5; ++i) code |= ((state[i] - '0') & 0x3F) << (6 * i);
    return code;
}

std::string sqlState(const PGresult* r) {
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? s : "";
}

// The server's own message: the primary text, then its detail and hint when given.
std::string resultError(const PGresult* r, PGconn* conn) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (!primary) {
        std::string t = r ? text::trimSpaceRight(PQresultErrorMessage(r)) : "";
        if (t.empty()) t = text::trimSpaceRight(PQerrorMessage(conn));
        return t.empty() ? std::string("unknown database error") : t;
    }
    std::string out = "ERROR:  ";
    out += primary;
    if (const char* d = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL)) out += std::string("\nDETAIL:  ") + d;
    if (const char* h = PQresultErrorField(r, PG_DIAG_MESSAGE_HINT)) out += std::string("\nHINT:  ") + h;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (state && std::strcmp(state, "55P03") == 0)  // lock_not_available: the bounded wait ended
        out += "\n(another program held a lock on the data for " + std::to_string(LockWait::seconds()) + " s)";
    return out;
}

void ignoreNotice(void*, const char*) {}

// "2012-09-30 10:11:12.345+05:30" -> "2012-09-30 10:11:12"; a date gets midnight.
std::string timestampText(const char* s, Oid type) {
    std::string t(s);
    if (type == kDate) return t.size() == 10 ? t + " 00:00:00" : t;
    if (t.size() > 19) t.resize(19);
    return t;
}

Value numericValue(const char* s) {
    const char* dot = std::strchr(s, '.');
    bool whole = true;
    if (dot)
        for (const char* p = dot + 1; *p; ++p)
            if (*p != '0') whole = false;
    if (whole && std::strpbrk(s, "NnIiEe") == nullptr) {
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(s, &end, 10);
        if (errno == 0 && end != s && (*end == '\0' || *end == '.')) return Value(v);
    }
    return Value(std::strtod(s, nullptr));
}

class PgConnection;

class PgStatement final : public Statement {
public:
    PgStatement(PgConnection* c, std::string sql, bool reuse) : conn_(c), sql_(std::move(sql)), reuse_(reuse) {}
    ~PgStatement() override;

    bool bind(const Values& values) override;
    StepResult step() override;
    int columnCount() const override { return result_ ? PQnfields(result_) : 0; }
    std::string columnName(int i) const override {
        const char* n = result_ ? PQfname(result_, i) : nullptr;
        return n ? n : "";
    }
    Value column(int i) const override;
    long long changes() const override { return changes_; }
    void reset() override {
        if (result_) PQclear(result_);
        result_ = nullptr;
        row_ = -1;
        endStream();
    }
    void streamRows(bool on) override { stream_ = on; }

private:
    // The server-side statement for the current types, prepared when first needed.
    // False with the connection's error set when the server refuses the statement.
    bool prepareFor(const std::vector<Oid>& types, std::string& name);
    bool tryPrepare(const std::string& name, const std::vector<Oid>& types, std::string& state);
    StepResult fail(PGresult* r);
    // The streamed run: the query sent in single-row mode, then each row as it comes.
    StepResult startStream(const char* name, int n);
    StepResult nextStreamed();
    // Reads what is left of a streamed run (the rows a caller did not take, the end of the result),
    // so that the connection can take the next command.
    void endStream();

    PgConnection* conn_;
    std::string sql_;
    bool reuse_;
    std::map<std::vector<Oid>, std::string> prepared_;  // type signature -> statement name
    // The server keeps every prepared variant until it is released: a statement keeps a few.
    static constexpr size_t kMaxVariants = 8;
    // The type each parameter last had with a value: a null there is sent with it, so rows that
    // differ only in their nulls share one variant.
    std::vector<Oid> seenTypes_;
    std::vector<std::string> texts_;
    std::vector<const char*> values_;
    std::vector<Oid> types_;
    PGresult* result_ = nullptr;
    int row_ = -1;
    bool ran_ = false;
    long long changes_ = 0;
    bool stream_ = false;     // runs in single-row mode
    bool streaming_ = false;  // a streamed run's results are still coming
};

class PgConnection final : public Connection {
public:
    explicit PgConnection(PGconn* c) : c_(c) { PQsetNoticeProcessor(c_, ignoreNotice, nullptr); }
    ~PgConnection() override {
        closing_ = true;
        PQfinish(c_);
    }
    // The server frees a session's prepared statements when it ends: none is deallocated, one
    // round trip each, on the way out.
    void closing() override { closing_ = true; }

    const Dialect& dialect() const override { return Dialect::forBackend(BackendKind::PostgreSQL); }
    std::unique_ptr<Statement> prepare(const std::string& sql, bool reuse) override {
        return std::make_unique<PgStatement>(this, sql, reuse);
    }
    bool exec(const std::string& sql) override {
        PGresult* r = execText(sql);
        const ExecStatusType st = PQresultStatus(r);
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        if (!ok) setError(r);
        PQclear(r);
        return ok;
    }
    bool execDeferred(const std::string& sql) override {
        deferred_.push_back(sql);
        return true;
    }
    // Text of one or more commands by the simple protocol, after the deferred commands in the same
    // round trip. The result of the last command, or of the first that failed.
    PGresult* execText(const std::string& sql) {
        if (deferred_.empty()) return PQexec(c_, sql.c_str());
        std::string text;
        for (const auto& d : deferred_) text += d + "; ";
        text += sql;
        takeDeferred();
        return PQexec(c_, text.c_str());
    }
    // A statement with parameters: prepared under `name`, or when it is null the text `sql` itself.
    // Deferred commands go before it in one pipeline: one round trip for all.
    PGresult* execStatement(const char* name, const std::string& sql, int n, const char* const* values);
    // Leaves libpq's pipeline mode after a pipelined statement; false when it could not.
    bool leavePipeline();
    // Sends a statement (as execStatement) whose rows are then read one by one with PQgetResult.
    // The deferred commands go first, in a round trip of their own (one more for the whole read);
    // null on success, else the failed result (or an empty failed one when nothing could be sent).
    PGresult* sendSingleRows(const char* name, const std::string& sql, int n, const char* const* values) {
        if (!deferred_.empty()) {
            std::string text;
            for (const auto& d : deferred_) text += (text.empty() ? "" : "; ") + d;
            takeDeferred();
            PGresult* r = PQexec(c_, text.c_str());
            if (PQresultStatus(r) != PGRES_COMMAND_OK) return r;
            PQclear(r);
        }
        const int sent = name ? PQsendQueryPrepared(c_, name, n, values, nullptr, nullptr, 0)
                              : PQsendQueryParams(c_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (sent != 1 || PQsetSingleRowMode(c_) != 1) {
            if (sent == 1)
                while (PGresult* r = PQgetResult(c_)) PQclear(r);
            return PQmakeEmptyPGresult(c_, PGRES_FATAL_ERROR);
        }
        return nullptr;
    }
    std::string errorText() const override { return error_; }
    int errorCode() const override { return code_; }
    ErrorClass errorClass() const override {
        if (PQstatus(c_) == CONNECTION_BAD || state_.rfind("08", 0) == 0 || state_.rfind("57P", 0) == 0)
            return ErrorClass::Connection;
        // A read-only transaction, or a privilege the role lacks.
        if (state_ == "25006" || state_ == "42501") return ErrorClass::ReadOnly;
        return ErrorClass::Statement;
    }
    // BEGIN goes with the transaction's first command.
    bool begin() override {
        deferred_.push_back("BEGIN");
        beginPending_ = true;
        return true;
    }
    bool commit() override {
        if (beginPending_) {
            // Nothing was sent since BEGIN: there is nothing to commit.
            takeDeferred();
            flushDeallocations();
            return true;
        }
        // COMMIT of a transaction the server has aborted answers ROLLBACK; that is a failure.
        PGresult* r = execText("COMMIT");
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) {
            setError(r);
        } else if (std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0) {
            error_ = "ERROR:  the transaction was aborted and has been rolled back";
            code_ = packSqlState("40000");
            state_ = "40000";
            ok = false;
        }
        PQclear(r);
        flushDeallocations();
        return ok;
    }
    bool commitUnflushed() override {
        // For this transaction only; it goes in the same round trip as the COMMIT.
        if (!beginPending_) deferred_.push_back("SET LOCAL synchronous_commit TO OFF");
        return commit();
    }
    // The server waits for the disk only at the commit of a transaction that wrote to its log; a
    // transactional message in the log (which any role may write, and which readers of the log
    // skip unless they ask for messages) makes every transaction one. The log is written in
    // order, so waiting for this commit waits for every commit before it.
    bool commitDurable() override {
        deferred_.push_back(kLogMark);
        beginPending_ = false;
        return commit();
    }
    bool flushCommits() override { return exec(std::string("BEGIN; ") + kLogMark + "; COMMIT"); }
    static constexpr const char* kLogMark = "SELECT pg_catalog.pg_logical_emit_message(true, 'tavo', '')";
    bool rollback() override {
        // Savepoint commands not yet sent are of no use to a rollback.
        const bool sent = !beginPending_;
        takeDeferred();
        const bool ok = !sent || exec("ROLLBACK");
        flushDeallocations();
        return ok;
    }
    bool needsStatementSavepoints() const override { return true; }
    bool canCopy() const override { return true; }
    bool copyRows(const std::string& table, const std::vector<std::string>& columns,
                  const std::vector<Values>& rows) override;
    std::string placeholder(int n) const override { return "$" + std::to_string(n); }

    PGconn* raw() const { return c_; }
    std::string nextName() { return "tavo_s" + std::to_string(++seq_); }
    void setError(const PGresult* r) {
        error_ = resultError(r, c_);
        state_ = sqlState(r);
        code_ = r ? packSqlState(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : -1;
        if (PQstatus(c_) != CONNECTION_BAD) return;
        if (code_ == -1) code_ = packSqlState("08006");
        // Every command after the loss of the connection fails for it: each names the first
        // cause, not what libpq says of the state the loss left it in (a pipeline it could not
        // leave, no connection).
        if (lost_.empty())
            lost_ = error_;
        else
            error_ = lost_;
    }
    void setError(std::string text, int code) {
        state_.clear();
        error_ = std::move(text);
        code_ = code;
    }
    bool inTransaction() const override {
        if (beginPending_) return true;
        const PGTransactionStatusType st = PQtransactionStatus(c_);
        // A broken connection counts as still in its transaction: the commit that follows must fail.
        return st != PQTRANS_IDLE;
    }
    bool aborted() const { return PQtransactionStatus(c_) == PQTRANS_INERROR; }
    // A server-side statement that is no longer needed. DEALLOCATE cannot run inside an aborted
    // transaction, so it waits for the transaction's end there.
    void release(const std::string& name) {
        if (closing_ || PQstatus(c_) != CONNECTION_OK) return;
        if (aborted()) {
            pending_.push_back(name);
            return;
        }
        PGresult* r = PQexec(c_, ("DEALLOCATE " + name).c_str());
        PQclear(r);
    }

private:
    void takeDeferred() {
        deferred_.clear();
        beginPending_ = false;
    }
    void flushDeallocations() {
        std::vector<std::string> names;
        names.swap(pending_);
        for (const auto& n : names) release(n);
    }

    PGconn* c_;
    std::string error_;
    std::string state_;  // SQLSTATE of the last error
    std::string lost_;   // the error that came with the loss of the connection
    int code_ = 0;
    unsigned long seq_ = 0;
    bool closing_ = false;
    std::vector<std::string> pending_;
    // Commands without results waiting to go with the next command sent.
    std::vector<std::string> deferred_;
    bool beginPending_ = false;  // BEGIN is among them: the server has not opened the transaction yet
};

PGresult* PgConnection::execStatement(const char* name, const std::string& sql, int n, const char* const* values) {
    auto send = [&] {
        return name ? PQsendQueryPrepared(c_, name, n, values, nullptr, nullptr, 0)
                    : PQsendQueryParams(c_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    };
    if (deferred_.empty() || !PQenterPipelineMode(c_)) {
        if (!deferred_.empty()) {
            PGresult* r = execText("SELECT 1");
            if (PQresultStatus(r) != PGRES_TUPLES_OK) return r;
            PQclear(r);
        }
        return name ? PQexecPrepared(c_, name, n, values, nullptr, nullptr, 0)
                    : PQexecParams(c_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    }
    bool sent = true;
    for (const auto& d : deferred_)
        sent = sent && PQsendQueryParams(c_, d.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    const size_t commands = deferred_.size() + 1;
    takeDeferred();
    sent = sent && send() == 1 && PQpipelineSync(c_) == 1;
    if (!sent) {
        // Only a broken connection refuses to take a command. Its words are taken before leaving
        // the pipeline, which may add its own.
        PGresult* r = PQmakeEmptyPGresult(c_, PGRES_FATAL_ERROR);
        if (!leavePipeline() && PQstatus(c_) == CONNECTION_BAD && lost_.empty()) lost_ = resultError(r, c_);
        return r;
    }
    // Each command's result, a null after it, then the sync. A command after a failed one is not
    // run (PGRES_PIPELINE_ABORTED): the first failure is the answer.
    PGresult* failed = nullptr;
    PGresult* last = nullptr;
    size_t index = 0;
    int nulls = 0;
    for (;;) {
        PGresult* r = PQgetResult(c_);
        if (!r) {
            if (++nulls > 1 || PQstatus(c_) == CONNECTION_BAD) break;
            ++index;
            continue;
        }
        nulls = 0;
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (st == PGRES_FATAL_ERROR && !failed) {
            failed = r;
        } else if (index + 1 == commands && !last && st != PGRES_PIPELINE_ABORTED) {
            last = r;
        } else {
            PQclear(r);
        }
    }
    if (!failed && !last) failed = PQmakeEmptyPGresult(c_, PGRES_FATAL_ERROR);  // before leavePipeline's words
    if (!leavePipeline() && failed && PQstatus(c_) == CONNECTION_BAD && lost_.empty()) lost_ = resultError(failed, c_);
    if (failed) {
        PQclear(last);
        return failed;
    }
    return last;
}

bool PgConnection::leavePipeline() {
    if (PQexitPipelineMode(c_) == 1) return true;
    // Results the loop above did not take (a connection lost before the sync): taken and dropped,
    // then left once more. A lost connection may stay in the pipeline; setError then names the
    // loss for every later command.
    while (PQisBusy(c_) == 0 && PQstatus(c_) == CONNECTION_OK)
        if (PGresult* r = PQgetResult(c_))
            PQclear(r);
        else if (PQexitPipelineMode(c_) == 1)
            return true;
        else
            break;
    return PQexitPipelineMode(c_) == 1;
}

namespace {

// A double as the server reads it back exactly.
std::string doubleText(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

// A value in COPY's text format: \N for null, numbers as text, and in texts the backslash and the
// characters that would end a field or a row escaped.
void appendCopyValue(std::string& out, const Value& v) {
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    if (v.isInt()) {
        out += std::to_string(v.toInt());
        return;
    }
    if (v.isDouble()) {
        out += doubleText(v.toDouble());
        return;
    }
    for (char c : v.toString()) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

}  // namespace

bool PgConnection::copyRows(const std::string& table, const std::vector<std::string>& columns,
                            const std::vector<Values>& rows) {
    std::string sql = "COPY " + table + " (";
    for (size_t c = 0; c < columns.size(); ++c) sql += (c ? ", " : "") + columns[c];
    sql += ") FROM STDIN";
    PGresult* r = execText(sql);
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        setError(r);
        PQclear(r);
        return false;
    }
    PQclear(r);
    // The rows go in pieces of about 64 kB; the server answers once, at the end.
    std::string buf;
    bool sent = true;
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) buf += '\t';
            appendCopyValue(buf, row[c]);
        }
        buf += '\n';
        if (buf.size() >= 65536) {
            sent = PQputCopyData(c_, buf.data(), static_cast<int>(buf.size())) == 1;
            buf.clear();
            if (!sent) break;
        }
    }
    if (sent && !buf.empty()) sent = PQputCopyData(c_, buf.data(), static_cast<int>(buf.size())) == 1;
    const bool ended = PQputCopyEnd(c_, sent ? nullptr : "the rows could not be sent") == 1;
    bool ok = sent && ended;
    if (!ended) setError("Error sending rows to " + table + ": " + std::string(PQerrorMessage(c_)), -1);
    while ((r = PQgetResult(c_)) != nullptr) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            if (ok || ended) setError(r);
            ok = false;
        }
        PQclear(r);
    }
    return ok;
}

PgStatement::~PgStatement() {
    reset();
    for (const auto& [types, name] : prepared_) conn_->release(name);
}

bool PgStatement::tryPrepare(const std::string& name, const std::vector<Oid>& types, std::string& state) {
    PGconn* c = conn_->raw();
    // Inside a transaction a failed prepare would abort it; guard each attempt so a retry with
    // other types can follow and the transaction goes on.
    const bool guard = conn_->inTransaction() && !conn_->aborted();
    if (guard) {
        // The commands waiting to be sent go with this one; a failure of any is the prepare's.
        PGresult* sp = conn_->execText("SAVEPOINT tavo_prepare");
        const bool set = PQresultStatus(sp) == PGRES_COMMAND_OK;
        if (!set) {
            state = sqlState(sp);
            conn_->setError(sp);
        }
        PQclear(sp);
        if (!set) return false;
    }
    PGresult* r = PQprepare(c, name.c_str(), sql_.c_str(), static_cast<int>(types.size()),
                            types.empty() ? nullptr : types.data());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) {
        state = sqlState(r);
        conn_->setError(r);
    }
    PQclear(r);
    if (guard) {
        if (!ok) PQclear(PQexec(c, "ROLLBACK TO SAVEPOINT tavo_prepare"));
        conn_->execDeferred("RELEASE SAVEPOINT tavo_prepare");
    }
    return ok;
}

bool PgStatement::prepareFor(const std::vector<Oid>& types, std::string& name) {
    if (auto it = prepared_.find(types); it != prepared_.end()) {
        name = it->second;
        return true;
    }
    if (prepared_.size() >= kMaxVariants) {
        for (const auto& [sig, old] : prepared_) conn_->release(old);
        prepared_.clear();
    }
    // First the types of the values. When the server finds no operator or function for a number
    // parameter (a number compared with a text column) or refuses its type for a column, the
    // numbers are sent as unknown, so the server infers them from the statement. When it cannot
    // infer a parameter's type at all (":n IS NULL OR col = :n" bound with null), that parameter
    // tries the candidate types in turn until the statement is accepted.
    static constexpr Oid kCandidates[] = {kText, kInt8, kNumeric, kFloat8, kTimestamp};
    std::vector<Oid> cur = types;
    std::vector<std::pair<size_t, size_t>> guessed;  // parameter index, candidate in use
    bool loosened = false;
    name = conn_->nextName();
    std::string state;
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (tryPrepare(name, cur, state)) {
            prepared_[types] = name;
            return true;
        }
        if (conn_->aborted()) return false;
        if (state == "42P18" || state == "42P08") {
            // "could not determine data type of parameter $k" (indeterminate or ambiguous)
            const std::string text = conn_->errorText();
            const size_t dollar = text.rfind('$');
            const size_t k = dollar == std::string::npos ? 0 : std::strtoul(text.c_str() + dollar + 1, nullptr, 10);
            if (k == 0 || k > cur.size() || cur[k - 1] != 0) return false;
            guessed.emplace_back(k - 1, 0);
            cur[k - 1] = kCandidates[0];
            continue;
        }
        const bool typeProblem = state == "42883" || state == "42804" || state == "42725";
        if (!typeProblem) return false;
        if (!loosened) {
            loosened = true;
            bool changed = false;
            for (size_t i = 0; i < cur.size(); ++i)
                if (types[i] != 0 && cur[i] == types[i]) {
                    cur[i] = 0;
                    changed = true;
                }
            if (changed) continue;
        }
        // The latest guess was wrong: its next candidate, or the one before it is wrong too.
        while (!guessed.empty() && guessed.back().second + 1 >= std::size(kCandidates)) {
            cur[guessed.back().first] = 0;
            guessed.pop_back();
        }
        if (guessed.empty()) return false;
        cur[guessed.back().first] = kCandidates[++guessed.back().second];
    }
    return false;
}

bool PgStatement::bind(const Values& values) {
    reset();
    ran_ = false;
    texts_.assign(values.size(), std::string());
    values_.assign(values.size(), nullptr);
    types_.assign(values.size(), 0);
    seenTypes_.resize(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        if (v.isNull()) {
            types_[i] = seenTypes_[i];
            continue;
        }
        if (v.isInt()) {
            const std::int64_t n = v.toInt();
            types_[i] = (n >= INT32_MIN && n <= INT32_MAX) ? kInt4 : kInt8;
            texts_[i] = std::to_string(n);
        } else if (v.isDouble()) {
            types_[i] = kFloat8;
            texts_[i] = doubleText(v.toDouble());
        } else if (v.isBlob()) {
            // The text form of bytea: \x and two hex digits per byte.
            static const char hex[] = "0123456789abcdef";
            const std::string& b = std::get<Blob>(v.storage()).bytes;
            std::string& t = texts_[i];
            t.reserve(2 + 2 * b.size());
            t = "\\x";
            for (unsigned char c : b) {
                t += hex[c >> 4];
                t += hex[c & 15];
            }
            types_[i] = kBytea;
        } else {
            texts_[i] = v.toString();
        }
        seenTypes_[i] = types_[i];
    }
    for (size_t i = 0; i < values.size(); ++i)
        if (!values[i].isNull()) values_[i] = texts_[i].c_str();
    return true;
}

StepResult PgStatement::fail(PGresult* r) {
    conn_->setError(r);
    PQclear(r);
    return StepResult::Error;
}

StepResult PgStatement::step() {
    if (!ran_) {
        ran_ = true;
        changes_ = 0;
        PGconn* c = conn_->raw();
        const int n = static_cast<int>(values_.size());
        PGresult* r = nullptr;
        if (!reuse_ && n == 0) {
            // A built statement run once: the unnamed statement, nothing left on the server.
            if (stream_) return startStream(nullptr, 0);
            r = conn_->execStatement(nullptr, sql_, 0, nullptr);
        } else {
            std::string name;
            if (!prepareFor(types_, name)) return StepResult::Error;
            if (stream_) return startStream(name.c_str(), n);
            r = conn_->execStatement(name.c_str(), sql_, n, values_.data());
            // A cached plan whose result columns changed (a table was dropped and created again):
            // undo the failure back to the statement's savepoint, prepare once more and run again.
            if (PQresultStatus(r) == PGRES_FATAL_ERROR && sqlState(r) == "0A000") {
                bool recovered = true;
                if (conn_->aborted()) {
                    PGresult* back =
                        PQexec(c, (std::string("ROLLBACK TO SAVEPOINT ") + Connection::kStatementSavepoint).c_str());
                    recovered = PQresultStatus(back) == PGRES_COMMAND_OK;
                    PQclear(back);
                }
                if (recovered) {
                    PQclear(r);
                    conn_->release(name);
                    prepared_.erase(types_);
                    if (!prepareFor(types_, name)) return StepResult::Error;
                    r = PQexecPrepared(c, name.c_str(), n, values_.data(), nullptr, nullptr, 0);
                }
            }
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_TUPLES_OK) {
            result_ = r;
            row_ = -1;
        } else if (st == PGRES_COMMAND_OK || st == PGRES_EMPTY_QUERY) {
            const char* t = PQcmdTuples(r);
            changes_ = (t && *t) ? std::atoll(t) : 0;
            PQclear(r);
            return StepResult::Done;
        } else {
            return fail(r);
        }
    }
    if (streaming_) return nextStreamed();
    if (!result_) return StepResult::Done;
    if (++row_ < PQntuples(result_)) return StepResult::Row;
    return StepResult::Done;
}

StepResult PgStatement::startStream(const char* name, int n) {
    if (PGresult* r = conn_->sendSingleRows(name, sql_, n, values_.data())) return fail(r);
    streaming_ = true;
    return nextStreamed();
}

// In single-row mode each row is a result of its own (PGRES_SINGLE_TUPLE); the end is a result
// without rows (PGRES_TUPLES_OK, which still names the columns) or the failure that stopped the
// query, rows before it having come already; a null result follows either.
StepResult PgStatement::nextStreamed() {
    PGresult* r = PQgetResult(conn_->raw());
    if (!r) {  // the result ended without its closing status: the connection broke
        streaming_ = false;
        return fail(PQmakeEmptyPGresult(conn_->raw(), PGRES_FATAL_ERROR));
    }
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_SINGLE_TUPLE) {
        if (result_) PQclear(result_);
        result_ = r;
        row_ = 0;
        return StepResult::Row;
    }
    if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK || st == PGRES_EMPTY_QUERY) {
        if (st == PGRES_COMMAND_OK) {
            const char* t = PQcmdTuples(r);
            changes_ = (t && *t) ? std::atoll(t) : 0;
        }
        if (result_) PQclear(result_);
        result_ = r;
        row_ = PQntuples(r);
        endStream();
        return StepResult::Done;
    }
    endStream();
    return fail(r);
}

void PgStatement::endStream() {
    if (!streaming_) return;
    streaming_ = false;
    while (PGresult* r = PQgetResult(conn_->raw())) PQclear(r);
}

Value PgStatement::column(int i) const {
    if (!result_ || row_ < 0 || row_ >= PQntuples(result_)) return Value();
    if (PQgetisnull(result_, row_, i)) return Value();
    const char* s = PQgetvalue(result_, row_, i);
    switch (PQftype(result_, i)) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return Value(static_cast<long long>(std::strtoll(s, nullptr, 10)));
        case kNumeric:
            return numericValue(s);
        case kFloat4:
        case kFloat8:
            return Value(std::strtod(s, nullptr));
        case kBool:
            return Value(s[0] == 't' ? 1 : 0);
        case kDate:
        case kTimestamp:
        case kTimestamptz:
            return Value(timestampText(s, PQftype(result_, i)));
        case kBytea:
            return Value::blob(byteaBytes(s, static_cast<size_t>(PQgetlength(result_, row_, i))));
        case kChar:
        case kName:
        case kText:
        case kBpchar:
        case kVarchar:
        default:
            return Value(std::string(s, static_cast<size_t>(PQgetlength(result_, row_, i))));
    }
}

}  // namespace

std::unique_ptr<Connection> openPostgres(const ConnectParams& params, std::string& error, int& code) {
    // The connect string is handed to libpq as the expandable dbname; user and password are
    // separate parameters, so neither is ever part of a text we build.
    std::vector<const char*> keys{"dbname"};
    std::vector<const char*> vals{params.connect.c_str()};
    if (!params.user.empty()) {
        keys.push_back("user");
        vals.push_back(params.user.c_str());
    }
    if (!params.password.empty()) {
        keys.push_back("password");
        vals.push_back(params.password.c_str());
    }
    keys.push_back("fallback_application_name");
    vals.push_back("tavo");
    keys.push_back(nullptr);
    vals.push_back(nullptr);
    PGconn* c = PQconnectdbParams(keys.data(), vals.data(), 1);
    if (!c) {
        error = "out of memory while connecting to PostgreSQL";
        code = -1;
        return nullptr;
    }
    if (PQstatus(c) != CONNECTION_OK) {
        error = text::trimSpaceRight(PQerrorMessage(c));
        if (error.empty()) error = "could not connect to the PostgreSQL server";
        code = packSqlState("08001");
        PQfinish(c);
        return nullptr;
    }
    PQsetNoticeProcessor(c, ignoreNotice, nullptr);
    // A statement that meets another session's lock waits a bounded time, then fails.
    const std::string settings =
        "SET client_encoding TO 'UTF8'; SET DateStyle TO 'ISO, YMD'; "
        "SET client_min_messages TO warning; SET lock_timeout TO " +
        std::to_string(LockWait::seconds() * 1000);
    PGresult* r = PQexec(c, settings.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) {
        error = resultError(r, c);
        code = packSqlState(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    }
    PQclear(r);
    if (!ok) {
        PQfinish(c);
        return nullptr;
    }
    return std::make_unique<PgConnection>(c);
}

}  // namespace tavo::db
