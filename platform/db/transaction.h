#pragma once
// The embedded-SQL object. Every statement sets SQLCode (0 success, 100 not found, -1 error),
// SQLErrText and SQLNRows, on every backend alike:
//  - an UPDATE or DELETE that touches no row is success with 0 rows;
//  - a singleton SELECT INTO with no row gives 100 and leaves the targets unchanged; more than
//    one row gives -1;
//  - a cursor fetch past the end gives 100;
//  - no autocommit: the first statement after connect, COMMIT or ROLLBACK opens a transaction;
//  - a failing statement undoes only itself and the transaction goes on;
//  - prepared statements are cached per connection.
// Values are always bound, never pasted into SQL text.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/db/backend.h"
#include "platform/db/value.h"

namespace tavo::db {

class Dialect;
class Transaction;
class StatementGroup;

// Where a fetched column goes. Optional targets receive null as nullopt; plain targets receive
// 0 or "" for null.
using Target = std::variant<std::optional<std::int16_t>*, std::optional<std::int32_t>*,
                            std::optional<std::int64_t>*, std::optional<double>*,
                            std::optional<std::string>*, std::int16_t*, std::int32_t*, std::int64_t*,
                            double*, std::string*, Value*>;
using Targets = std::vector<Target>;

enum class BackendKind { None, SQLite, PostgreSQL };

// Told how many rows of a result have been read so far, while a query reads them: every few
// hundred rows and once when the last is read (a progress line of a long retrieval). On
// PostgreSQL the server sends the whole result at once; the count then goes up as the rows are
// taken in from it.
using RowProgress = std::function<void(long long rowsRead)>;

// A result handed over row by row as it is read, for a reader that keeps none of it (a save
// written to its file as the rows come). `columns` is told the result's column names once,
// before the first row; either returning false stops the reading there (the query then ends as a
// success: the reader knows why it stopped).
struct RowStream {
    std::function<bool(const std::vector<std::string>& columns)> columns;
    std::function<bool(Values& row)> row;
};

// A declared cursor: declare (Transaction::declare), open with binds, fetch into targets, close.
class Cursor {
public:
    Cursor() = default;
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;
    ~Cursor();
    [[nodiscard]] int open(const Values& binds = {});
    [[nodiscard]] int fetch(const Targets& targets);  // 0 row delivered, 100 past the end, -1 error
    [[nodiscard]] int fetch(Values& row);             // the whole row
    // 0, or -1 with SQLErrText when the cursor is not open (never opened, or closed already).
    [[nodiscard]] int close();
    bool isOpen() const { return open_; }

private:
    friend class Transaction;
    Cursor(Transaction* t, std::string sql) : tran_(t), sql_(std::move(sql)) {}
    // The next row (the codes set as for a row delivered), or null with rc -1 (not open) or 100
    // (past the end).
    const Values* step(int& rc);
    Transaction* tran_ = nullptr;
    std::string sql_;
    bool open_ = false;
    // Rows are read into memory on open: the connection stays free for the statements that a
    // fetch loop runs between fetches, on every backend.
    ResultSet rows_;
    size_t next_ = 0;
};

class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Results of the last statement.
    int SQLCode = 0;
    long long SQLNRows = 0;
    int SQLDBCode = 0;
    std::string SQLErrText;

    int connect(const ConnectParams& params);
    int disconnect();
    // What the connection was opened with, for another connection to the same database.
    const ConnectParams& connectParams() const { return params_; }
    bool isConnected() const { return conn_ != nullptr; }
    BackendKind backend() const { return kind_; }
    // The file of a connected file database (SQLite), "" otherwise.
    std::string databaseFile() const;
    const Dialect& dialect() const;

    [[nodiscard]] int commit();
    // A commit whose work the next commit makes durable: visible to every session at once, as
    // any commit, but the server does not wait for it to reach the disk (on PostgreSQL). A crash
    // before the next commit can lose it, never work committed before it. For the commit in the
    // middle of a job that ends with its own commit. Under a DurableAtEnd every commit is one.
    [[nodiscard]] int commitUnflushed();
    int rollback();
    // Ends a step whose failure nothing looks at (a refill rewritten at every start, say): commits
    // it, or rolls it back when the commit fails, so that nothing stays pending on the connection.
    void commitOrRollback() {
        if (commit() != 0) rollback();
    }

    // INSERT, UPDATE, DELETE, DDL with binds. SQLNRows holds the rows touched.
    [[nodiscard]] int execute(std::string_view sql, const Values& binds = {});
    // EXECUTE IMMEDIATE of a built statement: no binds, not kept in the statement cache.
    [[nodiscard]] int executeImmediate(std::string_view sql);
    // A built statement with binds run once: not kept in the statement cache, so that the server
    // plans it for these values (a cached statement run again and again may come to be planned
    // once for any values).
    [[nodiscard]] int executeOnce(std::string_view sql, const Values& binds);
    // Singleton SELECT INTO.
    [[nodiscard]] int selectInto(std::string_view sql, const Values& binds, const Targets& targets);
    // A whole result into memory (reports, pipelines).
    [[nodiscard]] int query(std::string_view sql, const Values& binds, ResultSet& out);
    // The same, telling `progress` how many rows are read (it may be empty).
    [[nodiscard]] int query(std::string_view sql, const Values& binds, ResultSet& out, const RowProgress& progress);
    // The same, each row handed to `each` as it is read and then dropped: memory does not grow
    // with the rows. On PostgreSQL the query runs in libpq's single-row mode: one round trip, each
    // row taken as the server sends it. When `each` stops early the rest of the rows are read and
    // dropped, so that the connection can take the next command.
    [[nodiscard]] int queryEach(std::string_view sql, const Values& binds, const RowStream& each,
                                const RowProgress& progress = {});
    // Inserts the rows (each a value per column) as one statement: all or none. Table and column
    // names must be plain identifiers. PostgreSQL loads them with COPY, SQLite by multi-row INSERTs.
    [[nodiscard]] int insertRows(const std::string& table, const std::vector<std::string>& columns,
                                 const std::vector<Values>& rows);
    // DECLARE cursor CURSOR FOR sql.
    Cursor declare(std::string_view sql) { return Cursor(this, std::string(sql)); }

    // What kind of failure the last error was (None after a success).
    ErrorClass errorClass() const { return errorClass_; }
    // The database's own words for the first statement it refused to write (ErrorClass::ReadOnly)
    // since the last call, "" when none; a caller that lets statements fail on their way (a
    // set-up whose steps go on) names the cause with it. Forgets it.
    std::string takeRefusal() { return std::exchange(refusal_, {}); }

    // Number of prepared statements currently cached (for tests and diagnostics).
    size_t cachedStatements() const { return cache_.size(); }

    // Objects made on first use (a report's views, most of which its layout does not read):
    // `make` runs before a statement whose text names `name` (a whole word, in any case), and
    // again in a later transaction or after an undo that could have taken back what it made (it
    // keeps what it finds still made). A later call for the same name replaces the maker; a
    // disconnect drops them all.
    void makeWhenNamed(const std::string& name, std::function<void()> make);
    // Runs now the makers of the objects `sql` names: before a stretch in which they could not
    // be made (a read-only retrieval), or a look-up of an object by its name.
    void makeNamed(std::string_view sql);

    // Holds back the commits of the work that follows until `released` says they may be made (a
    // check of the database running beside the work): from the next transaction on, the work
    // goes on in one transaction of the database that no other session sees. A commit ends its
    // part (a savepoint of the one transaction, released), a rollback undoes only what came
    // since the last commit, as without the hold. The hold ends at the first commit or rollback
    // after `released` answers true, which commits every part at once (then `onReleased` is
    // told), or at endHeldCommits(). A disconnect before then, or a `released` that never
    // answers true, loses every held part, as a crash does: nothing of the work was committed.
    // Should the database itself end the one transaction (a full disc), the held parts are lost
    // together and every later statement and commit fails, so that no later commit keeps half of
    // the work. `released` is called on this connection's thread, at each commit and rollback.
    void holdCommits(std::function<bool()> released, std::function<void()> onReleased = {});
    // Whether commits are held back.
    bool commitsHeld() const { return hold_ != nullptr; }
    // Ends the hold now when `released` answers true and no work is pending since the last
    // commit: the held parts are committed. True when no hold is left.
    bool endHeldCommits();

private:
    friend class Cursor;
    friend class StatementGroup;
    struct Prepared {
        std::unique_ptr<Statement> stmt;
        size_t params = 0;
        std::list<std::string>::iterator lru;  // its place in lru_ (cached statements only)
    };
    bool ensureConnected();
    bool ensureTransaction();
    void setError(const std::string& text, int dbcode, ErrorClass cls = ErrorClass::Statement);
    void setBackendError();
    void setOk(long long rows = 0);
    Prepared* acquire(std::string_view sql, bool cache);
    // Runs a statement with statement-level atomicity; fills out when non-null.
    int run(std::string_view sql, const Values& binds, ResultSet* out, bool cache,
            const RowProgress* progress = nullptr, const RowStream* each = nullptr);
    // A statement's atomicity: its savepoint when it needs one (guarded), the undo of a failure
    // (which reports the error and returns SQLCode), and the end of a statement that succeeded.
    bool openStatement(bool& guarded);
    int failStatement(bool guarded, const std::string& text, int code, ErrorClass cls);
    void closeStatement(bool guarded);

    std::unique_ptr<Connection> conn_;
    ConnectParams params_;
    BackendKind kind_ = BackendKind::None;
    bool inTransaction_ = false;
    std::map<std::string, Prepared, std::less<>> cache_;
    std::list<std::string> lru_;
    Prepared oneShot_;
    ErrorClass errorClass_ = ErrorClass::None;
    std::string refusal_;                   // takeRefusal()
    unsigned long long transactionNo_ = 0;  // counts the transactions opened on this connection
    int groupDepth_ = 0;                    // open statement groups
    // The last statement's savepoint is still set: the next savepoint command releases it first.
    bool savepointHeld_ = false;
    // Sets the savepoint `name`, after releasing a held one; false when the database refuses.
    bool setSavepoint(const std::string& name);
    int commit(bool flushed);
    // The hold of holdCommits(): its test and what became of it.
    struct Hold {
        std::function<bool()> released;
        std::function<void()> onReleased;
        bool lost = false;  // the database ended the one transaction: the held parts are gone
    };
    // The makers of makeWhenNamed(), with the transaction and undo count they last ran in.
    struct Deferred {
        std::string name;  // lower case
        std::function<void()> make;
        unsigned long long madeIn = 0, madeAtUndo = 0;
    };
    std::vector<Deferred> deferred_;
    bool making_ = false;
    unsigned long long undoNo_ = 0;  // counts the undos of groups and held parts
    std::unique_ptr<Hold> hold_;
    bool partOfHold_ = false;  // the open transaction is a part of the held one (its savepoint)
    // Commits the held parts (the one transaction) and ends the hold; false with the error set.
    bool commitHeld();
    // A commit or rollback of a held part; SQLCode.
    int endHeldPart(bool keep);
    friend class DurableAtEnd;
    int deferDurability_ = 0;  // open DurableAtEnd scopes
    bool unflushed_ = false;   // a commit since the last durable one did not wait for the disk
    bool lostWork_ = false;  // the database ended a transaction with uncommitted work
    static constexpr size_t kCacheLimit = 256;
    static constexpr long long kProgressRows = 500;  // rows between two progress calls
};

// The rows of a query, read whole, for a list filled from the database (a window's drop-down
// list, the years or districts a message names): none when the query fails, SQLCode and
// SQLErrText saying why.
std::vector<Values> rowsOf(Transaction& tr, std::string_view sql, const Values& binds = {});
// The first column of those rows, each value as text (null as "").
std::vector<std::string> columnOf(Transaction& tr, std::string_view sql, const Values& binds = {});

// What became of work tried under a statement group.
enum class GroupOutcome {
    Done,       // it succeeded: its work stays when the group ends
    Undone,     // it failed and the database is back where the group began: the caller may do the
                // work another way; the failure's results are the transaction's
    NotUndone,  // it failed and the group could not be undone: the caller stops, and SQLErrText
                // names both failures
};

// A run of statements that need no atomicity of their own: under the group no statement takes its
// own savepoint (two more commands a statement on PostgreSQL, and each fills the server's
// subtransaction cache). The group takes one savepoint at its start instead. After a failure
// inside it the group's work is in doubt (PostgreSQL refuses every further statement), so the
// caller calls undo(): the database is back where the group began and the transaction goes on,
// statements again atomic one by one until the group ends. Work of a group that ends without
// undo() is kept. COMMIT or ROLLBACK inside a group ends it.
class StatementGroup {
public:
    explicit StatementGroup(Transaction& tr);
    ~StatementGroup();
    StatementGroup(const StatementGroup&) = delete;
    StatementGroup& operator=(const StatementGroup&) = delete;

    // Rolls back to the group's start; 0 on success, -1 (SQLCode/SQLErrText of the transaction
    // set) when the group has no savepoint any more.
    [[nodiscard]] int undo();
    // The undo after the statement that stopped the group (or after the last one of a group that
    // only reads): that statement's results stay the transaction's (SQLCode, SQLNRows, SQLDBCode,
    // SQLErrText, error class), so the caller reports what stopped the group. True when undone.
    // False when the group cannot be undone: SQLCode is -1 and SQLErrText the statement's error,
    // when it failed, with the undo's after it, neither hiding the other. The group's work is then
    // not taken back, so the caller stops rather than go on as if it were.
    [[nodiscard]] bool undoKeepingResult();
    // The outcome of work tried under the group: Done when `done`, else its failure undone by
    // undoKeepingResult().
    [[nodiscard]] GroupOutcome settle(bool done);

private:
    bool live() const;
    void close();
    Transaction& tr_;
    std::string savepoint_;
    unsigned long long transactionNo_ = 0;
    bool grouping_ = false;  // statements run without their own savepoint
};

// A run of many commits (a compilation: each builder commits per district) that need reach the
// disk only when the run ends. Inside the scope every commit is commitUnflushed(): the commit
// points, what other sessions see and what a rollback goes back to are unchanged; a crash of
// the server can lose the last commits of the run, never work from before it. At the end of the
// scope the run's commits are made durable: at once when no transaction is open, else by the
// commit of the open one (whose work the scope leaves as it is).
class DurableAtEnd {
public:
    explicit DurableAtEnd(Transaction& tr);
    ~DurableAtEnd();
    DurableAtEnd(const DurableAtEnd&) = delete;
    DurableAtEnd& operator=(const DurableAtEnd&) = delete;

private:
    Transaction& tr_;
};

// Assigns a fetched value to a target.
void assignTarget(const Target& target, const Value& v);

}  // namespace tavo::db
