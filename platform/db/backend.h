#pragma once
// The interface a database backend implements. Transaction is written against it; nothing
// outside platform/db uses it directly.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/value.h"

namespace tavo::db {

class Dialect;

enum class StepResult { Row, Done, Error };

// What kind of failure an error is: a statement the database refused, a connection that is gone
// or broken, or a write to a database that is read-only.
// ReadOnly: the database refused to write (a read-only file or transaction, a privilege the user
// lacks for the table).
enum class ErrorClass { None, Statement, Connection, ReadOnly };

// A prepared statement. SQL handed to prepare() has its placeholders already rewritten into the
// backend's own form (see sqltext.h); bind() receives one value per placeholder index.
class Statement {
public:
    virtual ~Statement() = default;
    // A backend may read the values where they are, without a copy: they stay as they are until
    // the run's last step() and reset(), and every placeholder is bound again before the next run.
    virtual bool bind(const Values& values) = 0;
    virtual StepResult step() = 0;         // next row, or done
    virtual int columnCount() const = 0;
    virtual std::string columnName(int i) const = 0;
    virtual Value column(int i) const = 0;
    virtual long long changes() const = 0;  // rows touched by the last DML run
    virtual void reset() = 0;               // ready to bind and run again
    // The runs that follow hand their rows to step() as the server sends them, instead of reading
    // the whole result first (a backend whose rows always come one by one ignores it). A run left
    // before its last row is ended by reset(), which leaves the connection ready for the next one.
    virtual void streamRows(bool /*on*/) {}
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual const Dialect& dialect() const = 0;
    // Prepared statement, or nullptr with errorText() set. reuse is false for a statement that runs
    // once (EXECUTE IMMEDIATE): the backend need not keep anything for it.
    virtual std::unique_ptr<Statement> prepare(const std::string& sql, bool reuse) = 0;
    // Runs text without results (transaction control, DDL). False with errorText() on failure.
    virtual bool exec(const std::string& sql) = 0;
    // Runs one command without results (a savepoint, its release) before the next command the
    // backend sends, in the same round trip where the backend can: a failure then shows as the
    // failure of that next command. By default at once.
    virtual bool execDeferred(const std::string& sql) { return exec(sql); }
    virtual std::string errorText() const = 0;
    virtual int errorCode() const = 0;  // the backend's own code, 0 if none
    virtual ErrorClass errorClass() const = 0;  // of the last error
    // Transaction control. begin() opens a transaction (a backend may send it with the first
    // command of the transaction); savepoints give statement atomicity.
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    // A commit that need not wait for the disk.
    virtual bool commitUnflushed() { return commit(); }
    // A commit that waits for the disk, for this transaction's work and for every commit before
    // it, whether or not this transaction wrote anything.
    virtual bool commitDurable() { return commit(); }
    // Outside a transaction: waits until every commit so far is on the disk.
    virtual bool flushCommits() { return true; }
    // The connection is about to close: its statements go with it, none need be freed on its own.
    virtual void closing() {}
    virtual bool rollback() = 0;
    // True when a failing statement inside a transaction must be guarded by a savepoint so that
    // it undoes only itself (PostgreSQL aborts the whole transaction otherwise).
    virtual bool needsStatementSavepoints() const = 0;
    // True while a transaction is open on the server. Some failures (a full disk, a lost
    // connection) end the transaction by themselves; Transaction then starts a new one.
    virtual bool inTransaction() const = 0;
    // The savepoint that guards each statement when needsStatementSavepoints() is true. A backend
    // may roll back to it itself to run a statement again after a recoverable failure.
    static constexpr const char* kStatementSavepoint = "tavo_stmt";
    // The file the database lives in ("" for a server or a database in memory).
    virtual std::string databaseFile() const { return {}; }
    // Placeholder text for the 1-based parameter index n ("?1" for SQLite, "$1" for PostgreSQL).
    virtual std::string placeholder(int n) const = 0;
    // The placeholder of index n where it is used for the first time, the indices coming in
    // increasing order.
    virtual std::string firstPlaceholder(int n) const { return placeholder(n); }
    // Sends rows into a table by the server's bulk load (PostgreSQL's COPY), with the effect of
    // inserting them. False with errorText() set on failure; a backend without one says so with
    // canCopy() false and is never asked.
    virtual bool canCopy() const { return false; }
    virtual bool copyRows(const std::string& /*table*/, const std::vector<std::string>& /*columns*/,
                          const std::vector<Values>& /*rows*/) {
        return false;
    }
};

// Opens a backend for a connect string. Returns nullptr and sets error when the string names no
// backend or the connection fails.
struct ConnectParams {
    std::string connect;   // path, sqlite:PATH, postgresql://..., or key=value libpq string
    std::string user;      // optional; passed as a parameter, never spliced into text
    std::string password;  // optional; never logged
    bool readOnly = false; // SQLite: the file is opened for reading only (a folder one cannot write)
    // SQLite: a new file that this one writer fills before anything reads it (a census written
    // under a temporary name and moved into place when whole). No rollback journal, no wait for
    // the disk, a large page cache, the file locked for this connection until it closes. A
    // failure or a crash part-way leaves a file only to be thrown away; a failing statement is
    // not undone on its own.
    bool bulkLoad = false;
};

std::unique_ptr<Connection> openConnection(const ConnectParams& params, std::string& error, int& code);

// The text with every password of the connect string (and the given one) replaced by ***.
std::string hidePassword(const std::string& connect, std::string text, const std::string& password = {});

// The connect string with a relative SQLite file path (plain or after sqlite:) made absolute from
// the current folder, so that it names the same file when the program starts from another one.
// Server connect strings, an empty path, ":memory:" and file: addresses come back as given.
std::string absoluteConnect(const std::string& connect);

// Backend factories (each in its own folder).
std::unique_ptr<Connection> openSqlite(const std::string& path, std::string& error, int& code, bool readOnly = false,
                                       bool bulkLoad = false);
std::unique_ptr<Connection> openPostgres(const ConnectParams& params, std::string& error, int& code);

}  // namespace tavo::db
