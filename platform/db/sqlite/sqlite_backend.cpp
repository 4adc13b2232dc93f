// SQLite backend: a file database, the embedded default.
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/db/backend.h"
#include "platform/db/dialect.h"
#include "platform/db/lock_wait.h"
#include "platform/db/transaction.h"

namespace tavo::db {

namespace {

class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
    ~SqliteStatement() override { sqlite3_finalize(s_); }

    // The values are bound without a copy (SQLITE_STATIC): the one caller, Transaction::run,
    // holds them until the statement has stepped through and been reset, and binds every
    // placeholder afresh before the statement steps again.
    bool bind(const Values& values) override {
        const int n = sqlite3_bind_parameter_count(s_);
        // Each placeholder is bound below when there is a value for each; the others are null.
        if (static_cast<int>(values.size()) < n) sqlite3_clear_bindings(s_);
        for (int i = 0; i < n && i < static_cast<int>(values.size()); ++i) {
            const Value& v = values[i];
            int rc = SQLITE_OK;
            if (v.isNull())
                rc = sqlite3_bind_null(s_, i + 1);
            else if (v.isInt())
                rc = sqlite3_bind_int64(s_, i + 1, v.toInt());
            else if (v.isDouble())
                rc = sqlite3_bind_double(s_, i + 1, v.toDouble());
            else if (v.isBlob()) {
                const std::string& b = std::get<Blob>(v.storage()).bytes;
                rc = sqlite3_bind_blob64(s_, i + 1, b.data(), b.size(), SQLITE_STATIC);
            } else {
                const std::string& t = std::get<std::string>(v.storage());
                rc = sqlite3_bind_text(s_, i + 1, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
            }
            if (rc != SQLITE_OK) return false;
        }
        return true;
    }
    StepResult step() override {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return StepResult::Row;
        if (rc == SQLITE_DONE) {
            changes_ = sqlite3_changes64(db_);
            return StepResult::Done;
        }
        return StepResult::Error;
    }
    int columnCount() const override { return sqlite3_column_count(s_); }
    std::string columnName(int i) const override {
        const char* n = sqlite3_column_name(s_, i);
        return n ? n : "";
    }
    Value column(int i) const override {
        switch (sqlite3_column_type(s_, i)) {
            case SQLITE_INTEGER:
                return Value(static_cast<long long>(sqlite3_column_int64(s_, i)));
            case SQLITE_FLOAT:
                return Value(sqlite3_column_double(s_, i));
            case SQLITE_NULL:
                return Value();
            case SQLITE_BLOB: {
                const auto* b = static_cast<const char*>(sqlite3_column_blob(s_, i));
                return Value::blob(std::string(b ? b : "", static_cast<size_t>(sqlite3_column_bytes(s_, i))));
            }
            default: {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
                return Value(std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s_, i))));
            }
        }
    }
    long long changes() const override { return sqlite3_stmt_readonly(s_) ? 0 : changes_; }
    void reset() override { sqlite3_reset(s_); }

private:
    sqlite3* db_;
    sqlite3_stmt* s_;
    long long changes_ = 0;
};

// A statement that meets another connection's lock waits, a bounded time, telling once that it
// waits; one that waited to the end says so in its error.
struct BusyWait {
    std::chrono::steady_clock::time_point start;
    bool told = false;
    bool gaveUp = false;
};

extern "C" int waitWhileBusy(void* p, int count) {
    auto* w = static_cast<BusyWait*>(p);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) *w = BusyWait{now, false, false};
    const double waited = std::chrono::duration<double>(now - w->start).count();
    const int bound = LockWait::seconds();
    if (waited >= bound) {
        w->gaveUp = true;
        return 0;
    }
    if (!w->told && waited >= std::min(1.0, bound / 2.0)) {
        w->told = true;
        LockWait::notify("Waiting up to " + std::to_string(bound) +
                         " s for another program's work on the database to end ...");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100, 5 * (count + 1))));
    return 1;
}

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) { sqlite3_busy_handler(db_, waitWhileBusy, &wait_); }
    ~SqliteConnection() override { sqlite3_close_v2(db_); }

    const Dialect& dialect() const override { return Dialect::forBackend(BackendKind::SQLite); }
    std::unique_ptr<Statement> prepare(const std::string& sql, bool) override {
        sqlite3_stmt* s = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &s, &tail) != SQLITE_OK) return nullptr;
        if (!s) {
            // Empty statement text: prepare a no-op so callers see success.
            sqlite3_prepare_v2(db_, "SELECT 1 WHERE 0", -1, &s, nullptr);
        }
        return std::make_unique<SqliteStatement>(db_, s);
    }
    bool exec(const std::string& sql) override {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    std::string errorText() const override {
        std::string text = sqlite3_errmsg(db_);
        if ((sqlite3_extended_errcode(db_) & 0xff) != SQLITE_BUSY) return text;
        // A write that waited its time, or one that could not wait: its transaction read the
        // database before another program's write, which it would otherwise overwrite.
        return text + (wait_.gaveUp
                           ? ": another program kept it locked for " + std::to_string(LockWait::seconds()) + " s"
                           : ": another program wrote to it while this work was reading it");
    }
    int errorCode() const override { return sqlite3_extended_errcode(db_); }
    ErrorClass errorClass() const override {
        switch (sqlite3_errcode(db_)) {
            case SQLITE_READONLY:
                return ErrorClass::ReadOnly;
            case SQLITE_IOERR:
            case SQLITE_CORRUPT:
            case SQLITE_CANTOPEN:
            case SQLITE_NOTADB:
            case SQLITE_FULL:
                return ErrorClass::Connection;
            default:
                return ErrorClass::Statement;
        }
    }
    bool begin() override { return exec("BEGIN"); }
    bool commit() override { return exec("COMMIT"); }
    bool rollback() override { return exec("ROLLBACK"); }
    // SQLite undoes a failing statement by itself and keeps the transaction.
    bool needsStatementSavepoints() const override { return false; }
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    std::string placeholder(int n) const override { return "?" + std::to_string(n); }
    std::string databaseFile() const override {
        const char* f = sqlite3_db_filename(db_, "main");
        return f ? f : "";
    }
    // A bare ? takes the next index. SQLite looks up a numbered ?N among the numbers seen so far,
    // one by one: a statement of thousands of numbered placeholders (a long IN list) would take
    // time growing with their square.
    std::string firstPlaceholder(int) const override { return "?"; }

private:
    sqlite3* db_;
    BusyWait wait_;
};

}  // namespace

std::unique_ptr<Connection> openSqlite(const std::string& path, std::string& error, int& code, bool readOnly,
                                       bool bulkLoad) {
    sqlite3* db = nullptr;
    // A bulk load's connection is used by one thread only: SQLite need not lock it for each call.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_URI |
                      (bulkLoad ? SQLITE_OPEN_NOMUTEX : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    auto failed = [&] {
        error = db ? sqlite3_errmsg(db) : "cannot open database";
        code = rc;
        sqlite3_close_v2(db);
        return nullptr;
    };
    if (rc != SQLITE_OK) return failed();
    // A busy database is waited for before a statement fails (the connection's own handler then
    // takes over).
    sqlite3_busy_timeout(db, LockWait::seconds() * 1000);
    // SQLite opens the file lazily: read its first page now, so that a file that is no database,
    // is damaged or cannot be read fails the connection instead of the first statement.
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(probe) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
    sqlite3_finalize(probe);
    std::error_code ec;
    if (rc != SQLITE_OK && readOnly && ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) &&
        path.rfind("file:", 0) != 0 && std::filesystem::is_regular_file(path, ec) &&
        !std::filesystem::exists(path + "-wal", ec)) {
        // A database in WAL mode, read-only, in a folder one cannot write or on a read-only file
        // system (a disc, a read-only share): SQLite cannot make the shared-memory file it reads
        // the log with. With no log beside it every row is in the file itself, which is then
        // read as it stands.
        sqlite3_close_v2(db);
        db = nullptr;
        std::string uri = "file:";
        for (unsigned char ch : path) {
            static const char hex[] = "0123456789ABCDEF";
            if (std::isalnum(ch) || ch == '/' || ch == '.' || ch == '_' || ch == '-' || ch == '~')
                uri += static_cast<char>(ch);
            else
                uri += std::string("%") + hex[ch >> 4] + hex[ch & 15];
        }
        uri += "?mode=ro&immutable=1";
        rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) return failed();
    if (readOnly) {
        sqlite3_exec(db, "PRAGMA case_sensitive_like = ON;", nullptr, nullptr, nullptr);
        return std::make_unique<SqliteConnection>(db);
    }
    if (bulkLoad) {
        // Set before any transaction: SQLite refuses to change the journal inside one. Every
        // page is written once, straight into the file, and never synced; 64 MB of cache keeps
        // most of the index pages that the rows go into.
        sqlite3_exec(db,
                     "PRAGMA foreign_keys = OFF; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                     "PRAGMA locking_mode = EXCLUSIVE; PRAGMA cache_size = -65536; PRAGMA temp_store = MEMORY; "
                     "PRAGMA case_sensitive_like = ON;",
                     nullptr, nullptr, nullptr);
        return std::make_unique<SqliteConnection>(db);
    }
    // WAL with NORMAL synchronisation: a commit appends to the log without waiting for the disk.
    // The log is copied back (and synced) every 10,000 pages rather than SQLite's 1,000: a
    // compilation commits a few dozen pages several times per district, and the larger log copies
    // a page that many commits touched once instead of once per copy.
    sqlite3_exec(db,
                 "PRAGMA foreign_keys = OFF; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                 "PRAGMA wal_autocheckpoint = 10000;",
                 nullptr, nullptr, nullptr);
    // Oracle compares LIKE case-sensitively, and so do the other backends.
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON;", nullptr, nullptr, nullptr);
    return std::make_unique<SqliteConnection>(db);
}

}  // namespace tavo::db
