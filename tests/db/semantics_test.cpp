// The rules of the embedded-SQL object, one case each, run on every backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <tuple>

#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "tests/support/testdb.h"

using namespace tavo;
using db::Transaction;
using db::Value;
using test::Backend;

namespace {

// Holds references only, so the database and the connection of the running test must outlive it. A
// case gets everything it works on through this object.
struct Env {
    test::TestDb& db;
    Transaction& t;
    bool pg() const { return db.backend() == Backend::PostgreSQL; }
    // A second, independent connection to the same database.
    void second(Transaction& other) const { db.connect(other); }
    std::int64_t count(Transaction& on, const std::string& sql, const db::Values& binds = {}) const {
        // A failed query and a null result both come back as -1, so neither can pass for a real
        // count of zero. The read runs in a transaction of the given connection, which is why
        // cases often commit a second connection after counting on it.
        std::optional<std::int64_t> n;
        EXPECT_EQ(on.selectInto(sql, binds, {&n}), 0) << sql << ": " << on.SQLErrText;
        return n.value_or(-1);
    }
};

// T(k, s, n): the table most cases work on.
void makeT(Env& e) {
    // The rows are (1, 's1', 10), (2, 's2', 20) and (3, 's3', 30), so N adds up to 60; the counts
    // in the cases rest on these. The table is left uncommitted: a case that rolls back or reads
    // through a second connection must commit first.
    ASSERT_EQ(e.t.execute("CREATE TABLE T (K INTEGER PRIMARY KEY, S VARCHAR(20), N INTEGER)"), 0) << e.t.SQLErrText;
    for (int k = 1; k <= 3; ++k)
        ASSERT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (:k, :s, :n)", {k, "s" + std::to_string(k), k * 10}), 0)
            << e.t.SQLErrText;
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores, as GoogleTest demands.
struct Case {
    const char* name;
    std::function<void(Env&)> run;
};

// The position in this array is the test parameter, so a new entry becomes a test on every backend
// without further registration. Each entry runs on a database of its own and may leave its tables
// behind.
const Case kCases[] = {
    {"CodesAndBackendErrorText",
     [](Env& e) {
         makeT(e);
         EXPECT_EQ(e.t.execute("UPDATE T SET N = N + 1 WHERE K = 1"), 0);
         EXPECT_TRUE(e.t.SQLErrText.empty());
         std::int64_t n = 0;
         // A singleton select that finds no row gives 100, which is neither success nor an error.
         EXPECT_EQ(e.t.selectInto("SELECT N FROM T WHERE K = 99", {}, {&n}), 100);
         EXPECT_EQ(e.t.execute("SELECT * FROM no_such_table"), -1);
         // The backend's own words reach the error text.
         EXPECT_NE(e.t.SQLErrText.find(e.pg() ? "does not exist" : "no such table"), std::string::npos)
             << e.t.SQLErrText;
         // Beside the general -1, the backend's own error number is kept.
         EXPECT_NE(e.t.SQLDBCode, 0);
         EXPECT_EQ(e.t.execute("INSERT INTO T (K) VALUES (1)"), -1);
         EXPECT_NE(e.t.SQLErrText.find(e.pg() ? "duplicate key" : "UNIQUE"), std::string::npos) << e.t.SQLErrText;
         // Runs in the same transaction as the two failures before it. PostgreSQL by itself
         // refuses further statements once one has failed, so this passes only if a failed
         // statement is undone alone.
         EXPECT_EQ(e.t.execute("UPDATE T SET N = 0 WHERE K = 2"), 0);
         EXPECT_TRUE(e.t.SQLErrText.empty()) << "a success clears the previous error";
     }},
    {"ZeroRowUpdateAndDeleteSucceed",
     [](Env& e) {
         makeT(e);
         // Unlike a select without a row, an update or delete that meets none gives 0, not 100. A
         // caller that needs to know must look at SQLNRows.
         EXPECT_EQ(e.t.execute("UPDATE T SET N = 0 WHERE K > 100"), 0);
         EXPECT_EQ(e.t.SQLNRows, 0);
         EXPECT_EQ(e.t.execute("DELETE FROM T WHERE S = :s", {"none"}), 0);
         EXPECT_EQ(e.t.SQLNRows, 0);
         EXPECT_EQ(e.t.execute("UPDATE T SET N = 0 WHERE K >= 2"), 0);
         EXPECT_EQ(e.t.SQLNRows, 2);
         EXPECT_EQ(e.t.execute("DELETE FROM T WHERE K = 1"), 0);
         EXPECT_EQ(e.t.SQLNRows, 1);
     }},
    {"SingletonSelectInto",
     [](Env& e) {
         makeT(e);
         // The targets start with values that no row holds, so the checks after the first select
         // show that a result of 100 leaves them alone.
         std::optional<std::int32_t> n = 7;
         std::string s = "keep";
         EXPECT_EQ(e.t.selectInto("SELECT N, S FROM T WHERE K = :k", {42}, {&n, &s}), 100);
         EXPECT_EQ(n, 7);
         EXPECT_EQ(s, "keep");
         // Rows 2 and 3 both match. More than one row is an error for a singleton select, not a
         // silent choice of the first.
         EXPECT_EQ(e.t.selectInto("SELECT N, S FROM T WHERE K > :k", {1}, {&n, &s}), -1);
         EXPECT_FALSE(e.t.SQLErrText.empty());
         EXPECT_EQ(e.t.selectInto("SELECT N, S FROM T WHERE K = :k", {2}, {&n, &s}), 0);
         EXPECT_EQ(n, 20);
         EXPECT_EQ(s, "s2");
         EXPECT_EQ(e.t.SQLNRows, 1);
     }},
    {"CursorDeclareOpenFetchClose",
     [](Env& e) {
         makeT(e);
         auto c = e.t.declare("SELECT K, S FROM T WHERE N >= :lo ORDER BY K");
         ASSERT_EQ(c.open({20}), 0) << e.t.SQLErrText;
         std::int64_t k = 0;
         std::optional<std::string> s;
         std::vector<std::int64_t> seen;
         while (c.fetch({&k, &s}) == 0) seen.push_back(k);
         // The loop ends on any code but 0, so the code must be looked at afterwards: 100 is the
         // end of the rows, -1 would be a failure.
         EXPECT_EQ(e.t.SQLCode, 100);
         EXPECT_EQ(seen, (std::vector<std::int64_t>{2, 3}));
         EXPECT_EQ(s, "s3");
         EXPECT_EQ(c.fetch({&k, &s}), 100) << "past the end stays 100";
         // Statements run between fetches do not disturb the cursor.
         ASSERT_EQ(c.open({10}), 0);
         ASSERT_EQ(c.fetch({&k, &s}), 0);
         EXPECT_EQ(e.t.execute("UPDATE T SET N = 0 WHERE K = 3"), 0);
         ASSERT_EQ(c.fetch({&k, &s}), 0);
         // The update ran on the same connection between two fetches, and the cursor still goes on
         // from row 1 to row 2.
         EXPECT_EQ(k, 2);
         EXPECT_EQ(c.close(), 0);
         EXPECT_EQ(c.fetch({&k, &s}), -1) << "fetch from a closed cursor";
         EXPECT_EQ(c.close(), -1) << "a cursor closed twice";
         EXPECT_EQ(e.t.SQLCode, -1);
         // The faulty statement shows at open(), not at declare(), so a caller has to check
         // open().
         auto bad = e.t.declare("SELECT nothing FROM nowhere");
         EXPECT_EQ(bad.open(), -1);
         EXPECT_FALSE(bad.isOpen());
         EXPECT_EQ(bad.close(), -1) << "a cursor that did not open";
         // The refused close() replaces the text of the failed open(). Whoever wants the backend's
         // reason must read it before closing.
         EXPECT_EQ(e.t.SQLErrText, "Cursor is not open");
     }},
    {"RowsAndColumnOfAQuery",
     [](Env& e) {
         makeT(e);
         // Adds a row whose S is null. With N >= 30 the query then gives row 3 with a text and row
         // 4 without one.
         ASSERT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (4, NULL, 40)"), 0) << e.t.SQLErrText;
         const std::vector<db::Values> rows = db::rowsOf(e.t, "SELECT K, S FROM T WHERE N >= ? ORDER BY K", {30});
         ASSERT_EQ(rows.size(), 2u);
         EXPECT_EQ(rows[0][0].toInt(), 3);
         EXPECT_EQ(rows[0][1].toString(), "s3");
         EXPECT_TRUE(rows[1][1].isNull());
         // The first column as text, null as "".
         EXPECT_EQ(db::columnOf(e.t, "SELECT S FROM T ORDER BY K"), (std::vector<std::string>{"s1", "s2", "s3", ""}));
         // Only the first column is returned, whatever else the query selects, and numbers are
         // turned into text.
         EXPECT_EQ(db::columnOf(e.t, "SELECT N, S FROM T WHERE K < ? ORDER BY K", {3}),
                   (std::vector<std::string>{"10", "20"}));
         // A query that fails gives none, and the codes say why.
         EXPECT_TRUE(db::rowsOf(e.t, "SELECT nothing FROM nowhere").empty());
         EXPECT_EQ(e.t.SQLCode, -1);
         EXPECT_FALSE(e.t.SQLErrText.empty());
         EXPECT_TRUE(db::columnOf(e.t, "SELECT nothing FROM nowhere").empty());
         EXPECT_EQ(db::columnOf(e.t, "SELECT K FROM T WHERE K = 1"), (std::vector<std::string>{"1"}));
         EXPECT_EQ(e.t.SQLCode, 0);
     }},
    {"ExecuteImmediateOfBuiltStatement",
     [](Env& e) {
         makeT(e);
         // Taken after makeT, so the statements it left in the cache are not counted as new ones
         // at the end.
         const size_t cached = e.t.cachedStatements();
         const std::string table = "T_" + std::string("2012");
         EXPECT_EQ(e.t.executeImmediate("CREATE TABLE " + table + " (A INTEGER)"), 0) << e.t.SQLErrText;
         // Fills column A with the keys 1, 2 and 3.
         EXPECT_EQ(e.t.executeImmediate("INSERT INTO " + table + " SELECT K FROM T"), 0) << e.t.SQLErrText;
         EXPECT_EQ(e.t.SQLNRows, 3);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM " + table), 3);
         EXPECT_EQ(e.t.executeImmediate("DROP TABLE nowhere_at_all"), -1);
         // One with binds, run once: the values bound as in a cached statement.
         EXPECT_EQ(e.t.executeOnce("DELETE FROM " + table + " WHERE A >= :lo AND A < :hi", {2, 4}), 0) << e.t.SQLErrText;
         // The bounds 2 and 4 take out rows 2 and 3, which leaves only the row with A = 1.
         EXPECT_EQ(e.t.SQLNRows, 2);
         EXPECT_EQ(e.t.executeOnce("UPDATE " + table + " SET A = :a WHERE A = :b", {7, 99}), 0) << e.t.SQLErrText;
         EXPECT_EQ(e.t.SQLNRows, 0);
         EXPECT_EQ(e.t.executeOnce("UPDATE nowhere_at_all SET A = :a", {1}), -1);
         // Built statements are not kept; only the counting selects were added to the cache.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM " + table), 1);
         // The same counting text ran twice and takes one place in the cache. The statements run
         // through executeImmediate and executeOnce took none.
         EXPECT_EQ(e.t.cachedStatements(), cached + 1);
     }},
    {"CommitRollbackConnectDisconnect",
     [](Env& e) {
         makeT(e);
         // Makes the table and its rows permanent, so the rollback below takes back the delete
         // alone.
         EXPECT_EQ(e.t.commit(), 0);
         EXPECT_EQ(e.t.execute("DELETE FROM T"), 0);
         EXPECT_EQ(e.t.rollback(), 0);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 3);
         EXPECT_EQ(e.t.execute("DELETE FROM T WHERE K = 1"), 0);
         // Ends the transaction just as commit() does. That the delete lasted shows in the count
         // of 2 after connecting again.
         EXPECT_EQ(e.t.execute("COMMIT"), 0) << "COMMIT as a statement";
         EXPECT_EQ(e.t.disconnect(), 0);
         EXPECT_FALSE(e.t.isConnected());
         // Without a connection a statement fails with the object's own text, as there is no
         // backend to supply one.
         EXPECT_EQ(e.t.execute("DELETE FROM T"), -1);
         EXPECT_EQ(e.t.SQLErrText, "Transaction not connected");
         EXPECT_EQ(e.t.commit(), -1);
         e.db.connect(e.t);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 2);
         // Work left uncommitted at disconnect is rolled back.
         EXPECT_EQ(e.t.execute("DELETE FROM T"), 0);
         EXPECT_EQ(e.t.disconnect(), 0);
         e.db.connect(e.t);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 2);
     }},
    {"NullableBindsAndTargets",
     [](Env& e) {
         ASSERT_EQ(e.t.execute("CREATE TABLE V (ID INTEGER, A SMALLINT, B INTEGER, C BIGINT, D DOUBLE PRECISION, "
                               "E VARCHAR(10))"),
                   0)
             << e.t.SQLErrText;
         // Each number needs the width of its column: 70000 does not fit in 16 bits, nor
         // 5000000000 in 32. A bind or a target that went through a narrower type would change the
         // value. The text holds a quote, which must arrive as data.
         const std::optional<std::int16_t> a = -12;
         const std::optional<std::int32_t> b = 70000;
         const std::optional<std::int64_t> c = 5000000000LL;
         const std::optional<double> d = 2.5;
         const std::optional<std::string> s = "x'y";
         ASSERT_EQ(e.t.execute("INSERT INTO V VALUES (1, ?, ?, ?, ?, ?)", {a, b, c, d, s}), 0) << e.t.SQLErrText;
         // One empty optional<int> serves for the SMALLINT, INTEGER, BIGINT and DOUBLE PRECISION
         // columns: a null bind need not have the column's type. A plain nullptr is a null too.
         const std::optional<int> none;
         ASSERT_EQ(e.t.execute("INSERT INTO V VALUES (2, ?, ?, ?, ?, ?)", {none, none, none, none, nullptr}), 0)
             << e.t.SQLErrText;
         std::optional<std::int16_t> ra;
         std::optional<std::int32_t> rb;
         std::optional<std::int64_t> rc;
         std::optional<double> rd;
         std::optional<std::string> re;
         ASSERT_EQ(e.t.selectInto("SELECT A, B, C, D, E FROM V WHERE ID = 1", {}, {&ra, &rb, &rc, &rd, &re}), 0);
         EXPECT_EQ(ra, a);
         EXPECT_EQ(rb, b);
         EXPECT_EQ(rc, c);
         EXPECT_EQ(rd, d);
         EXPECT_EQ(re, s);
         ASSERT_EQ(e.t.selectInto("SELECT A, B, C, D, E FROM V WHERE ID = 2", {}, {&ra, &rb, &rc, &rd, &re}), 0);
         EXPECT_FALSE(ra || rb || rc || rd || re) << "nulls arrive as empty optionals";
         // Plain targets cannot hold a null, so they get 0 or an empty text. They start with other
         // values to show that a null is written to them, whereas a missing row leaves targets
         // unchanged. A caller that must tell null from zero needs an optional or a Value.
         std::int16_t pa = 1;
         std::int32_t pb = 1;
         std::int64_t pc = 1;
         double pd = 1;
         std::string pe = "x";
         Value v = 1;
         ASSERT_EQ(e.t.selectInto("SELECT A, B, C, D, E, E FROM V WHERE ID = 2", {}, {&pa, &pb, &pc, &pd, &pe, &v}),
                   0);
         EXPECT_EQ(pa + pb + pc, 0);
         EXPECT_EQ(pd, 0.0);
         EXPECT_EQ(pe, "");
         EXPECT_TRUE(v.isNull());
         // A null bind compares as unknown: no row.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM V WHERE B = ?", {nullptr}), 0);
     }},
    {"NoAutocommit",
     [](Env& e) {
         makeT(e);
         // The second connection could not see the table itself before this commit.
         ASSERT_EQ(e.t.commit(), 0);
         Transaction other;
         e.second(other);
         EXPECT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (4, 'new', 40)"), 0);
         EXPECT_EQ(e.count(other, "SELECT COUNT(*) FROM T"), 3) << "uncommitted work is invisible elsewhere";
         // Ends the transaction that the count began, so the next count on this connection starts
         // in a new one.
         EXPECT_EQ(other.commit(), 0);
         EXPECT_EQ(e.t.commit(), 0);
         EXPECT_EQ(e.count(other, "SELECT COUNT(*) FROM T"), 4);
         EXPECT_EQ(other.commit(), 0);
         EXPECT_EQ(e.t.execute("DELETE FROM T WHERE K = 4"), 0);
         EXPECT_EQ(e.t.rollback(), 0);
         // Both connections still count the row that was deleted and rolled back, the deleting one
         // included.
         EXPECT_EQ(e.count(other, "SELECT COUNT(*) FROM T"), 4);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 4);
         // A commit that does not wait for the disk is a commit all the same, and the next
         // transaction's commit waits again.
         EXPECT_EQ(other.commit(), 0);
         EXPECT_EQ(e.t.execute("DELETE FROM T WHERE K = 4"), 0);
         EXPECT_EQ(e.t.commitUnflushed(), 0) << e.t.SQLErrText;
         EXPECT_EQ(e.count(other, "SELECT COUNT(*) FROM T"), 3);
         // Only PostgreSQL has this setting. It reads "on" again after the unflushed commit, so
         // the relaxed mode ended with that one transaction.
         if (e.pg()) {
             std::string mode;
             EXPECT_EQ(e.t.selectInto("SELECT current_setting('synchronous_commit')", {}, {&mode}), 0);
             EXPECT_EQ(mode, "on");
         }
         EXPECT_EQ(e.t.commitUnflushed(), 0) << "nothing to commit";
     }},
    {"DurableAtEndKeepsTheCommitPoints",
     [](Env& e) {
         makeT(e);
         ASSERT_EQ(e.t.commit(), 0);
         // Reads the server's positions as well as the rows, so the questions put to the server do
         // not open or end a transaction on the connection under test.
         Transaction other;
         e.second(other);
         // The server's write position after a commit, and whether the disk has reached it.
         auto position = [&] {
             std::string lsn;
             EXPECT_EQ(other.selectInto("SELECT CAST(pg_current_wal_insert_lsn() AS TEXT)", {}, {&lsn}), 0);
             EXPECT_EQ(other.commit(), 0);
             return lsn;
         };
         // Gives 1 when the log has been flushed up to the given position or beyond, and 0
         // otherwise. The comparison is made by the server on values of type pg_lsn, as the
         // positions travel as text here.
         auto onDisk = [&](const std::string& lsn) {
             return e.count(other, "SELECT COUNT(*) WHERE pg_current_wal_flush_lsn() >= CAST(? AS pg_lsn)", {lsn});
         };
         std::string lsn;
         {
             // The run lasts as long as this object: the closing brace of the block ends it, so
             // the braces are part of the test.
             db::DurableAtEnd run(e.t);
             EXPECT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (4, 'a', 40)"), 0);
             EXPECT_EQ(e.t.commit(), 0);
             EXPECT_EQ(e.count(other, "SELECT COUNT(*) FROM T"), 4) << "a commit inside the run is a commit";
             EXPECT_EQ(other.commit(), 0);
             // Taken inside the run, right after a commit that need not have waited for the disk.
             // This is the position that must have been flushed once the run is durable.
             if (e.pg()) lsn = position();
             // Left uncommitted on purpose, so the run ends while work is open.
             EXPECT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (5, 'b', 50)"), 0);
         }
         // The end of the run leaves the open work open; its commit makes the run durable.
         EXPECT_EQ(e.count(other, "SELECT COUNT(*) FROM T"), 4);
         EXPECT_EQ(other.commit(), 0);
         EXPECT_EQ(e.t.commit(), 0);
         if (e.pg()) {
             // The position belongs to the commit of row 4. The ordinary commit of row 5 came
             // later in the log, and flushing that one flushes all that lies before it.
             EXPECT_EQ(onDisk(lsn), 1);
         }
         EXPECT_EQ(e.count(other, "SELECT COUNT(*) FROM T"), 5);
         EXPECT_EQ(other.commit(), 0);
         {
             db::DurableAtEnd run(e.t);
             EXPECT_EQ(e.t.execute("DELETE FROM T WHERE K = 5"), 0);
             // Here the last commit comes before the end of the block, so no later commit of this
             // connection can carry it to the disk.
             EXPECT_EQ(e.t.commit(), 0);
             if (e.pg()) lsn = position();
         }
         // With nothing open, the end of the run waits for the disk itself.
         if (e.pg()) {
             EXPECT_EQ(onDisk(lsn), 1);
         }
         EXPECT_EQ(e.t.execute("DELETE FROM T WHERE K = 4"), 0);
         // After both runs a rollback works as usual: row 4 returns and the count is 4.
         EXPECT_EQ(e.t.rollback(), 0);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 4);
     }},
    {"HeldCommitsWaitForTheirRelease",
     [](Env& e) {
         makeT(e);
         ASSERT_EQ(e.t.commit(), 0);
         Transaction other;
         e.second(other);
         // Counts, then commits the same connection. For a second connection this only ends the
         // read, but when it is given the connection under test it is one more commit made under
         // the hold.
         auto seen = [&](Transaction& on) {
             const std::int64_t n = e.count(on, "SELECT COUNT(*) FROM T");
             EXPECT_EQ(on.commit(), 0);
             return n;
         };
         bool released = false;
         int told = 0;
         // The first function is asked whether the held commits may be released, the second is
         // called when they have been made. Both refer to local variables, so the hold must be
         // over before these go out of scope.
         e.t.holdCommits([&] { return released; }, [&] { ++told; });
         ASSERT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (4, 'a', 40)"), 0) << e.t.SQLErrText;
         // A held commit reports success although no other session can see its work yet.
         ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;
         EXPECT_EQ(seen(other), 3) << "a held commit is seen by no other session";
         // A rollback undoes what came since the last commit, not the held work before it.
         ASSERT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (5, 'b', 50)"), 0);
         ASSERT_EQ(e.t.rollback(), 0) << e.t.SQLErrText;
         // Three rows and the held row 4: the rollback took away row 5 only.
         EXPECT_EQ(seen(e.t), 4);
         // Released with work pending: that work's commit makes every held part.
         released = true;
         ASSERT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (6, 'c', 60)"), 0);
         // The first function already says yes, but ending now would publish row 6 without its own
         // commit. The call therefore refuses, and the two checks after it show that nothing was
         // published and nobody was told.
         EXPECT_FALSE(e.t.endHeldCommits()) << "work is pending";
         EXPECT_EQ(seen(other), 3);
         EXPECT_EQ(told, 0);
         ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;
         EXPECT_FALSE(e.t.commitsHeld());
         EXPECT_EQ(told, 1);
         // Rows 1 to 4 and row 6 appear together, with a single call of the second function.
         EXPECT_EQ(seen(other), 5);
         // Released with nothing pending: ended at once.
         released = false;
         // The second function may be left out.
         e.t.holdCommits([&] { return released; });
         ASSERT_EQ(e.t.execute("DELETE FROM T WHERE K = 6"), 0);
         ASSERT_EQ(e.t.commit(), 0);
         // Nothing is pending this time; the call refuses because the hold has not been released.
         EXPECT_FALSE(e.t.endHeldCommits());
         released = true;
         EXPECT_TRUE(e.t.endHeldCommits());
         // Five rows less row 6. No further commit was needed, the call itself made the held work
         // visible.
         EXPECT_EQ(seen(other), 4);
         // Work after the hold commits as before.
         ASSERT_EQ(e.t.execute("DELETE FROM T WHERE K = 4"), 0);
         ASSERT_EQ(e.t.commit(), 0);
         EXPECT_EQ(seen(other), 3);
     }},
    {"HeldCommitsAtADisconnect",
     [](Env& e) {
         makeT(e);
         ASSERT_EQ(e.t.commit(), 0);
         // Not released: every held part goes, as in a crash. Released: the held parts are
         // committed and the work pending since the last commit goes, as without the hold.
         for (const bool release : {false, true}) {
             bool released = false;
             e.t.holdCommits([&] { return released; });
             ASSERT_EQ(e.t.execute("UPDATE T SET N = N + 1 WHERE K = 1"), 0) << e.t.SQLErrText;
             ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;
             ASSERT_EQ(e.t.execute("DELETE FROM T WHERE K = 2"), 0) << e.t.SQLErrText;
             // Set just before the disconnect, with no commit in between, so it is the disconnect
             // itself that has to ask and act on the answer.
             released = release;
             e.t.disconnect();
             e.db.connect(e.t);
             // The held update adds 1 to a sum of 60 and must survive only when released. The
             // delete of row 2 would take off 20 and must be lost both times, as it was never
             // committed.
             EXPECT_EQ(e.count(e.t, "SELECT SUM(N) FROM T"), release ? 61 : 60) << release;
             ASSERT_EQ(e.t.commit(), 0);
             // Puts row 1 back to 10, so the next round starts from a sum of 60 again.
             ASSERT_EQ(e.t.execute("UPDATE T SET N = 10 WHERE K = 1"), 0);
             ASSERT_EQ(e.t.commit(), 0);
         }
     }},
    {"FailingStatementUndoesOnlyItself",
     [](Env& e) {
         makeT(e);
         ASSERT_EQ(e.t.commit(), 0);
         // Row 10 is pending work in the same transaction. It must survive the failure below, and
         // it also feeds that statement.
         EXPECT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (10, 'a', 1)"), 0);
         // Key 11 goes in first, then key 1 collides: the whole statement is undone.
         EXPECT_EQ(e.t.execute("INSERT INTO T (K, S, N) SELECT K + 10, S, N FROM T WHERE K IN (1, 10) "
                               "UNION ALL SELECT 1, 'dup', 0"),
                   -1);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE K >= 11"), 0);
         // The transaction goes on and keeps what came before.
         EXPECT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (20, 'b', 2)"), 0) << e.t.SQLErrText;
         EXPECT_EQ(e.t.commit(), 0);
         Transaction other;
         e.second(other);
         EXPECT_EQ(e.count(other, "SELECT COUNT(*) FROM T WHERE K IN (10, 20)"), 2);
     }},
    {"PreparedStatementsAreReused",
     [](Env& e) {
         makeT(e);
         // The insert from makeT is already in this number. The loop below uses exactly the same
         // text, so ten more runs add nothing.
         const size_t before = e.t.cachedStatements();
         for (int k = 100; k < 110; ++k)
             ASSERT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (:k, :s, :n)", {k, "x", k}), 0);
         EXPECT_EQ(e.t.cachedStatements(), before) << "the insert made by makeT is reused";
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 13);
         if (e.pg()) {
             // One server-side statement for the insert, not one per run.
             EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE 'INSERT INTO T %'"),
                       1);
         }
         // The cache is bounded: the least recently used statements go (and leave the server).
         for (int i = 0; i < 400; ++i) {
             std::int64_t v = 0;
             ASSERT_EQ(e.t.selectInto("SELECT K + " + std::to_string(i) + " FROM T WHERE K = 1", {}, {&v}), 0);
             ASSERT_EQ(v, 1 + i);
         }
         EXPECT_LE(e.t.cachedStatements(), 256u);
         // The lower bound shows that a full cache gives up single statements and does not empty
         // itself: 400 texts passed through and at least 200 are still there.
         EXPECT_GE(e.t.cachedStatements(), 200u);
         if (e.pg()) {
             // The server's list must shrink along with the cache, otherwise it would hold all
             // 400. The bound is one above the cache's 256.
             EXPECT_LE(e.count(e.t, "SELECT COUNT(*) FROM pg_prepared_statements"), 257);
         }
         // Some 400 newer statements have pushed this text out, so it must be prepared again
         // without the caller noticing.
         EXPECT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (:k, :s, :n)", {500, "y", 1}), 0) << "evicted, prepared anew";
     }},
    {"NullsDoNotMultiplyServerStatements",
     [](Env& e) {
         ASSERT_EQ(e.t.execute("CREATE TABLE U (K INTEGER PRIMARY KEY, A INTEGER, B INTEGER, C INTEGER, D INTEGER, "
                               "E INTEGER)"),
                   0);
         // Thirty-two rows with every pattern of nulls in five number columns: the server keeps
         // one variant of the insert for each column first given a value (six), not one per
         // pattern, and every row keeps its own nulls.
         for (int k = 0; k < 32; ++k) {
             // Starts with all five columns null; the bits of k then choose which of them get a
             // value. For k = 5, binary 00101, A and C become 5 and the other three stay null.
             std::vector<Value> row{k, Value(), Value(), Value(), Value(), Value()};
             for (int c = 0; c < 5; ++c)
                 if (k & (1 << c)) row[1 + c] = Value(k);
             ASSERT_EQ(e.t.execute("INSERT INTO U (K, A, B, C, D, E) VALUES (:k, :a, :b, :c, :d, :e)", row), 0)
                 << e.t.SQLErrText;
         }
         // A follows the lowest bit, which is clear in half of the 32 rows.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM U WHERE A IS NULL"), 16);
         // E follows the fifth bit, which is set in rows 16 to 31.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM U WHERE E = K"), 16);
         // Row 31 has all five bits set, and 5 * 31 is 155.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM U WHERE K = 31 AND A + B + C + D + E = 155"), 1);
         if (e.pg()) {
             // One variant for each pattern of nulls would come to 32 here and would double with
             // every further column.
             EXPECT_LE(e.count(e.t, "SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE 'INSERT INTO U %'"),
                       6);
         }
     }},
    {"InsertRowsAsOneStatement",
     [](Env& e) {
         makeT(e);
         // Texts that would end a field or a row in a bulk load, nulls, and more rows than one
         // batch holds.
         std::vector<std::vector<Value>> rows;
         // Thirteen characters that have a meaning in a bulk load: tab and line breaks separate
         // fields and rows, the backslash escapes, and \N at the end is PostgreSQL's usual mark
         // for a null. All must come back as plain text.
         const std::string odd = "t\tb\nl\\b\r'q'\\N";  // S holds 20 characters
         // Keys 100 to 549 make 450 rows. S is null where the key is a multiple of 7, from 105 to
         // 546, which makes 64 rows.
         for (int k = 100; k < 550; ++k) rows.push_back({k, k % 7 ? Value("s" + std::to_string(k)) : Value(), -k});
         // This is key 103, no multiple of 7, so the odd text replaces another text and the number
         // of nulls stays at 64.
         rows[3][1] = Value(odd);
         ASSERT_EQ(e.t.insertRows("T", {"K", "S", "N"}, rows), 0) << e.t.SQLErrText;
         EXPECT_EQ(e.t.SQLNRows, 450);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE K >= 100 AND S IS NULL"), 64);
         // Minus the sum of 100 to 549: 649 * 225 = 146025.
         EXPECT_EQ(e.count(e.t, "SELECT SUM(N) FROM T WHERE K >= 100"), -146025);
         std::string back;
         ASSERT_EQ(e.t.selectInto("SELECT S FROM T WHERE K = 103", {}, {&back}), 0);
         EXPECT_EQ(back, odd);
         // A duplicate key in the last rows: none of them goes in, and the transaction goes on.
         std::vector<std::vector<Value>> clash;
         // The clash comes after 300 good rows, so rows that were sent before it was found have to
         // be undone as well.
         for (int k = 600; k < 900; ++k) clash.push_back({k, Value("c"), 0});
         clash.push_back({1, Value("dup"), 0});
         EXPECT_EQ(e.t.insertRows("T", {"K", "S", "N"}, clash), -1);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE K >= 600"), 0);
         EXPECT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (950, 'x', 1)"), 0) << e.t.SQLErrText;
         EXPECT_EQ(e.t.commit(), 0);
         // Three rows from makeT, 450 from the bulk insert and row 950.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 454);
         // Names that are not plain identifiers are refused before anything runs.
         EXPECT_EQ(e.t.insertRows("T; DROP TABLE T", {"K"}, {{1}}), -1);
         // One value for two columns: each row must be as long as the list of columns.
         EXPECT_EQ(e.t.insertRows("T", {"K", "S"}, {{1}}), -1);
     }},
    {"IntegerDivisionTruncates",
     [](Env& e) {
         makeT(e);
         std::int64_t q = 0;
         double r = 0;
         // With N = 10 the first quotient is cut to 1. The second needs the cast, without which it
         // would be cut to 2 instead of 2.5.
         ASSERT_EQ(e.t.selectInto("SELECT N / 7, CAST(N AS DOUBLE PRECISION) / 4 FROM T WHERE K = 1", {}, {&q, &r}),
                   0);
         EXPECT_EQ(q, 1);
         EXPECT_DOUBLE_EQ(r, 2.5);
         // Ratios compared by multiplication give the exact answer on every backend.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE N * 4 > 70"), 2);
     }},
    {"DialectTableDefSameColumns",
     [](Env& e) {
         // Brings together the column kinds, two NOT NULL columns, a default, a key of two columns
         // with a name, and an index. Each property is checked below by what the database then
         // accepts, refuses or returns.
         const db::TableDef def{"KARVO_R_Probe",
                                {db::notNull(db::chr("SchCd", 11)), db::notNull(db::chr("Ac_Year", 7)),
                                 db::num("SchMgt", 2), db::num("Ratio", 5, 2), db::num("Big", 12),
                                 db::vchr("SchName", 100), db::date("Opened"),
                                 db::withDefault(db::num("Cnt", 9), "0")},
                                {"SchCd", "Ac_Year"},
                                "PK_KARVO_R_Probe",
                                {{"Ac_Year"}}};
         ASSERT_EQ(db::createTableIfMissing(e.t, def), 0) << e.t.SQLErrText;
         // The same call may therefore be repeated at every start of a program; its result does
         // not tell whether the table was made or found.
         EXPECT_EQ(db::createTableIfMissing(e.t, def), 0) << "an existing table is success";
         EXPECT_TRUE(db::tableExists(e.t, "karvo_r_probe"));
         // Names are found whatever their case, and the columns come back in lower case in the
         // order of the definition. Code that compares them with mixed-case names has to fold
         // these first.
         EXPECT_EQ(db::tableColumns(e.t, "KARVO_R_PROBE"),
                   (std::vector<std::string>{"schcd", "ac_year", "schmgt", "ratio", "big", "schname", "opened", "cnt"}));
         // Leaves out Cnt so that its default applies. Big gets a number that does not fit in 32
         // bits.
         ASSERT_EQ(e.t.execute("INSERT INTO KARVO_R_Probe (SchCd, Ac_Year, SchMgt, Ratio, Big, SchName, Opened) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)",
                               {"29010100101", "2012-13", 4, 12.25, 123456789012LL, "A school", "2012-09-30 10:11:12"}),
                   0)
             << e.t.SQLErrText;
         db::ResultSet rs;
         ASSERT_EQ(e.t.query("SELECT SchMgt, Ratio, Big, SchName, Opened, Cnt FROM KARVO_R_Probe", {}, rs), 0);
         ASSERT_EQ(rs.rows.size(), 1u);
         const auto& row = rs.rows[0];
         EXPECT_TRUE(row[0].isInt());
         EXPECT_EQ(row[0].toInt(), 4);
         // A number column with decimals comes back as a double, one without as an integer, on
         // each backend alike. Callers may rely on the kind of the value, not only on its amount.
         EXPECT_TRUE(row[1].isDouble());
         EXPECT_DOUBLE_EQ(row[1].toDouble(), 12.25);
         EXPECT_EQ(row[2].toInt(), 123456789012LL);
         EXPECT_EQ(row[3].toString(), "A school");
         EXPECT_EQ(row[4].toString(), "2012-09-30 10:11:12");
         EXPECT_TRUE(row[5].isInt());
         EXPECT_EQ(row[5].toInt(), 0) << "the default applies";
         // Repeats the key of the row above, school and year together.
         EXPECT_EQ(e.t.execute("INSERT INTO KARVO_R_Probe (SchCd, Ac_Year) VALUES ('29010100101', '2012-13')"), -1)
             << "the key is declared";
         // The code is new, so the key is not what refuses it; the missing Ac_Year is.
         EXPECT_EQ(e.t.execute("INSERT INTO KARVO_R_Probe (SchCd) VALUES ('29010100102')"), -1) << "not null";
         // A key constraint named like its table.
         const db::TableDef same{"karvo_keyprobe", {db::notNull(db::chr("SchCd", 11))}, {"SchCd"}, "KARVO_KEYPROBE"};
         ASSERT_EQ(db::createTableIfMissing(e.t, same), 0) << e.t.SQLErrText;
         EXPECT_EQ(e.t.execute("INSERT INTO karvo_keyprobe VALUES ('1'), ('1')"), -1) << "the key holds";
     }},
    {"TableProbesTellTablesViewsAndTemporaryOnesApart",
     [](Env& e) {
         makeT(e);
         ASSERT_EQ(e.t.execute("CREATE VIEW V_T AS SELECT K FROM T"), 0) << e.t.SQLErrText;
         ASSERT_EQ(e.t.execute("CREATE TEMPORARY TABLE Tmp_T (K INTEGER)"), 0) << e.t.SQLErrText;
         ASSERT_EQ(e.t.execute("CREATE INDEX Ix_T ON T (N)"), 0) << e.t.SQLErrText;
         // The two answers differ for a view: it exists as something to select from, but it is no
         // base table. An index is neither, although PostgreSQL lists it among its relations.
         struct Probe {
             const char* name;
             bool exists, base;
         };
         for (const Probe& p :
              {Probe{"t", true, true}, Probe{"T", true, true}, Probe{"v_t", true, false}, Probe{"V_T", true, false},
               Probe{"ix_t", false, false}, Probe{"no_such", false, false}}) {
             EXPECT_EQ(db::tableExists(e.t, p.name), p.exists) << p.name;
             EXPECT_EQ(db::isBaseTable(e.t, p.name), p.base) << p.name;
         }
         // SQLite keeps temporary tables apart from the database's own; the server finds them in
         // the connection's schemas, but as no base table.
         EXPECT_EQ(db::tableExists(e.t, "TMP_T"), e.pg());
         EXPECT_FALSE(db::isBaseTable(e.t, "TMP_T"));
         // The remaining part needs schemas made by CREATE SCHEMA, which SQLite does not have.
         if (!e.pg()) return;
         // A table of a schema outside the search path is not there.
         std::string here;
         ASSERT_EQ(e.t.selectInto("SELECT current_schema()", {}, {&here}), 0) << e.t.SQLErrText;
         // Built from the connection's own schema, so the name goes with the schema this test runs
         // in.
         const std::string far = here + "_far";
         ASSERT_EQ(e.t.executeImmediate("CREATE SCHEMA " + far), 0) << e.t.SQLErrText;
         ASSERT_EQ(e.t.executeImmediate("CREATE TABLE " + far + ".far_t (K INTEGER)"), 0) << e.t.SQLErrText;
         // The table is there and can be reached with its schema in front, but a statement that
         // named it alone would fail, and the probe answers for such a statement.
         EXPECT_FALSE(db::tableExists(e.t, "far_t"));
         EXPECT_FALSE(db::isBaseTable(e.t, "FAR_T"));
         // CASCADE is needed because the schema still holds far_t.
         EXPECT_EQ(e.t.executeImmediate("DROP SCHEMA " + far + " CASCADE"), 0) << e.t.SQLErrText;
     }},
    {"TempViewsBelongToTheSession",
     [](Env& e) {
         makeT(e);
         ASSERT_EQ(e.t.commit(), 0);
         const auto& d = e.t.dialect();
         // Gives an optional: empty when the text is no year. It must be checked before it is
         // built into a statement, as the assertion does here.
         const auto year = db::Dialect::quoteYear("2012-13");
         ASSERT_TRUE(year);
         // No such view exists yet; dropping it is a success nevertheless, so the same two steps
         // serve for the first build and for a rebuild.
         EXPECT_EQ(e.t.executeImmediate(d.dropViewIfExists("v_choice")), 0) << e.t.SQLErrText;
         // The year stands in the view's text as a quoted literal, because a view cannot take
         // bound parameters. The last argument makes the view the session's own.
         ASSERT_EQ(e.t.executeImmediate(d.createOrReplaceView("v_choice", "SELECT K, " + *year + " AS Y FROM T", true)),
                   0)
             << e.t.SQLErrText;
         std::string y;
         EXPECT_EQ(e.t.selectInto("SELECT MAX(Y) FROM v_choice", {}, {&y}), 0);
         EXPECT_EQ(y, "2012-13");
         // The view must outlast the transaction that made it: the second build below drops it
         // after this commit.
         EXPECT_EQ(e.t.commit(), 0);
         Transaction other;
         e.second(other);
         EXPECT_FALSE(db::tableExists(other, "v_choice")) << "another session does not see the view";
         EXPECT_EQ(other.execute("SELECT * FROM v_choice"), -1);
         // Rebuilt with another choice.
         EXPECT_EQ(e.t.executeImmediate(d.dropViewIfExists("v_choice")), 0);
         ASSERT_EQ(e.t.executeImmediate(d.createOrReplaceView("v_choice", "SELECT K, 'x' AS Y FROM T", true)), 0)
             << e.t.SQLErrText;
         EXPECT_EQ(e.t.selectInto("SELECT MAX(Y) FROM v_choice", {}, {&y}), 0);
         EXPECT_EQ(y, "x");
     }},
    {"Truncate",
     [](Env& e) {
         makeT(e);
         ASSERT_EQ(e.t.commit(), 0);
         // The statement comes from the dialect because SQLite has no TRUNCATE.
         EXPECT_EQ(e.t.executeImmediate(e.t.dialect().truncate("T")), 0) << e.t.SQLErrText;
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 0);
         EXPECT_EQ(e.t.commit(), 0);
         // Counted again after the commit, as the emptied table has to stay empty.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 0);
     }},
    {"OracleOnlyStatementsAreNoOps",
     [](Env& e) {
         makeT(e);
         // Neither backend knows these statements. They are recognised in any case and with extra
         // spaces between the words, and reported as done without effect.
         for (const char* s : {"CREATE PUBLIC SYNONYM T FOR T", "Create Or Replace Public Synonym T For T",
                               "DROP PUBLIC SYNONYM T",
                               "Create Public Rollback Segment NXR01  Storage ( Initial  51200K  Next 51200K )",
                               "ALTER  Rollback Segment NXR01 ONLINE ", "DROP Public Rollback Segment NXR01 ",
                               "SET TRANSACTION USE ROLLBACK SEGMENT NXR01"}) {
             EXPECT_EQ(e.t.executeImmediate(s), 0) << s << ": " << e.t.SQLErrText;
         }
         // Without PUBLIC the statement goes to the backend, which rejects it. Skipping must stay
         // this narrow, or real errors would pass as success.
         EXPECT_EQ(e.t.executeImmediate("CREATE SYNONYM T2 FOR T"), -1) << "only the Oracle-only forms are skipped";
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 3);
     }},
    {"QuotedValidatedLiterals",
     [](Env& e) {
         makeT(e);
         EXPECT_EQ(db::Dialect::quoteYear("2012-13"), "'2012-13'");
         // Each text misses the form of four digits, a hyphen and two digits: something follows
         // it, a digit is lacking, the separator is another, or letters stand for digits. Even one
         // space at the end is refused, not trimmed.
         for (const char* bad : {"2012-13' OR 1=1", "2012-1", "2012_13", "", "abcd-ef", "2012-13 "})
             EXPECT_FALSE(db::Dialect::quoteYear(bad)) << bad;
         EXPECT_EQ(db::Dialect::quoteCode("2901"), "'2901'");
         EXPECT_FALSE(db::Dialect::quoteCode("29' --"));
         EXPECT_FALSE(db::Dialect::checkIdentifier("T; DROP TABLE T"));
         std::string back;
         // A free text cannot be checked against a form, so its quotes have to be escaped. The
         // database must read the whole as one value and return it unchanged.
         ASSERT_EQ(e.t.selectInto("SELECT " + db::Dialect::quoteLiteral("it's ' OR '1'='1") + " FROM T WHERE K = 1", {},
                                  {&back}),
                   0)
             << e.t.SQLErrText;
         EXPECT_EQ(back, "it's ' OR '1'='1");
     }},
    {"ParameterTypesInferredFromUse",
     [](Env& e) {
         makeT(e);
         // One statement bound with a null first, then an integer, then a null again.
         const char* anyN = "SELECT COUNT(*) FROM T WHERE (:n IS NULL OR N = :n)";
         EXPECT_EQ(e.count(e.t, anyN, {nullptr}), 3);
         EXPECT_EQ(e.count(e.t, anyN, {20}), 1);
         EXPECT_EQ(e.count(e.t, anyN, {nullptr}), 3);
         const char* anyS = "SELECT COUNT(*) FROM T WHERE (:s IS NULL OR S = :s) AND (:lo IS NULL OR N >= :lo)";
         // Each null switches its own filter off: with both null all three rows count, with "s1"
         // one, and with a lower bound of 20 the rows 2 and 3.
         EXPECT_EQ(e.count(e.t, anyS, {nullptr, nullptr}), 3);
         EXPECT_EQ(e.count(e.t, anyS, {"s1", nullptr}), 1);
         EXPECT_EQ(e.count(e.t, anyS, {nullptr, 20}), 2);
         std::string s;
         ASSERT_EQ(e.t.selectInto("SELECT SUBSTR(S || 'abc', 1, :len) FROM T WHERE K = 1", {3}, {&s}), 0)
             << e.t.SQLErrText;
         // The text is "s1abc", and its first three characters are "s1a".
         EXPECT_EQ(s, "s1a");
         const char* prefix = "SELECT COUNT(*) FROM T WHERE S LIKE :p || '%'";
         EXPECT_EQ(e.count(e.t, prefix, {"s"}), 3);
         EXPECT_EQ(e.count(e.t, prefix, {"s3"}), 1);
         // Without COALESCE a null prefix would make the whole pattern null and match nothing;
         // with it the pattern is '%' and matches all.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE S LIKE COALESCE(:p, '') || '%'", {nullptr}), 3);
         // A number bound where the column holds text, and text where it holds a number.
         ASSERT_EQ(e.t.execute("UPDATE T SET S = '2' WHERE K = 2"), 0);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE S = :d", {2}), 1);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE N = :n", {"10"}), 1);
         std::int64_t sum = 0;
         // Neither operand is a column, so nothing but the bound values tells the type of the sum.
         ASSERT_EQ(e.t.selectInto("SELECT :a + :b FROM T WHERE K = 1", {2, 3}, {&sum}), 0) << e.t.SQLErrText;
         EXPECT_EQ(sum, 5);
         // N is a 32-bit column, and the bound number is larger than that. A parameter typed after
         // the column alone would overflow.
         ASSERT_EQ(e.t.selectInto("SELECT N + :big FROM T WHERE K = 1", {5000000000LL}, {&sum}), 0) << e.t.SQLErrText;
         EXPECT_EQ(sum, 5000000010LL);
         std::optional<std::string> only;
         ASSERT_EQ(e.t.selectInto("SELECT COALESCE(:x, 'none') FROM T WHERE K = 1", {nullptr}, {&only}), 0)
             << e.t.SQLErrText;
         EXPECT_EQ(only, "none");
         // The two nulls go to a text and to a number column in one statement.
         ASSERT_EQ(e.t.execute("UPDATE T SET S = :s, N = :n WHERE K = :k", {nullptr, nullptr, 3}), 0) << e.t.SQLErrText;
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE S IS NULL AND N IS NULL"), 1);
         // A type retry inside a transaction leaves earlier work in place.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 3);
     }},
    {"NumericDecoding",
     [](Env& e) {
         makeT(e);
         db::ResultSet rs;
         // The first two have the same declared type and differ only in value: 12 comes back as an
         // integer and 12.5 as a double. A reader of such a column must therefore be ready for
         // both kinds.
         ASSERT_EQ(e.t.query("SELECT CAST(12 AS NUMERIC(5,2)), CAST(12.5 AS NUMERIC(5,2)), "
                             "(SELECT SUM(N) FROM T WHERE K = 1), CAST(NULL AS INTEGER), CAST(N AS SMALLINT) "
                             "FROM T WHERE K = 1",
                             {}, rs),
                   0)
             << e.t.SQLErrText;
         const auto& r = rs.rows.at(0);
         EXPECT_TRUE(r[0].isInt());
         EXPECT_EQ(r[0].toInt(), 12);
         EXPECT_TRUE(r[1].isDouble());
         EXPECT_DOUBLE_EQ(r[1].toDouble(), 12.5);
         EXPECT_TRUE(r[2].isInt());
         EXPECT_EQ(r[2].toInt(), 10);
         EXPECT_TRUE(r[3].isNull());
         EXPECT_TRUE(r[4].isInt());
         // An unknown column gives -1, which must not be used as an index.
         EXPECT_EQ(rs.columnIndex("nope"), -1);
     }},
    {"StatementGroupUndoKeepsEarlierWork",
     [](Env& e) {
         makeT(e);
         // Work done before the group begins; the undo below has to leave it alone.
         ASSERT_EQ(e.t.execute("UPDATE T SET N = 11 WHERE K = 1"), 0);
         {
             db::StatementGroup g(e.t);
             EXPECT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (4, 's4', 40)"), 0) << e.t.SQLErrText;
             // Fails on the existing key 1. The group is not undone by this alone, the caller
             // decides by calling undo().
             EXPECT_EQ(e.t.execute("INSERT INTO T (K) VALUES (1)"), -1);
             EXPECT_EQ(g.undo(), 0) << e.t.SQLErrText;
             // Back at the group's start: its own insert is gone, the work before it stays.
             EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE K = 4"), 0);
             EXPECT_EQ(e.count(e.t, "SELECT N FROM T WHERE K = 1"), 11);
             // After undo statements are atomic one by one again.
             EXPECT_EQ(e.t.execute("INSERT INTO T (K) VALUES (2)"), -1);
             // Comes after another failed insert, which shows that this failure neither blocked
             // the transaction nor brought the undone group back.
             EXPECT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (5, 's5', 50)"), 0) << e.t.SQLErrText;
         }
         ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;
         // Rows 1, 2, 3 and 5. Row 4 went with the undo; row 5, inserted after it, is kept
         // although the group object was still alive.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 4);
         EXPECT_EQ(e.count(e.t, "SELECT SUM(N) FROM T"), 11 + 20 + 30 + 50);
     }},
    {"QueryTellsTheRowsReadSoFar",
     [](Env& e) {
         // 1,234 rows of a count that needs no table.
         const char* sql =
             "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) SELECT i FROM n";
         db::ResultSet rs;
         std::vector<long long> told;
         // Looks at rs while query() is still filling it, so both must be the same object in the
         // call below.
         const db::RowProgress progress = [&](long long rows) {
             told.push_back(rows);
             // the rows already taken in, not a count ahead of them
             EXPECT_EQ(static_cast<long long>(rs.rows.size()), rows);
         };
         ASSERT_EQ(e.t.query(sql, {}, rs, progress), 0) << e.t.SQLErrText;
         ASSERT_EQ(rs.rows.size(), 1234u);
         ASSERT_GE(told.size(), 2u) << "told while the rows are read, not only at the end";
         // Searches for two neighbours of which the first is greater than or equal to the second;
         // finding none means that the counts strictly increase.
         EXPECT_EQ(std::adjacent_find(told.begin(), told.end(), std::greater_equal<>()), told.end())
             << "counts that do not increase";
         EXPECT_EQ(told.back(), 1234);
         // A result without rows is told once, with none.
         told.clear();
         // Uses the same rs as before. The check inside progress holds here only if the 1234 old
         // rows are gone before the first report.
         ASSERT_EQ(e.t.query("SELECT 1 AS one FROM (SELECT 1 AS x) t WHERE 1 = 0", {}, rs, progress), 0)
             << e.t.SQLErrText;
         EXPECT_EQ(told, std::vector<long long>{0});
     }},
    {"StatementGroupWorkKeptWhenItEnds",
     [](Env& e) {
         makeT(e);
         ASSERT_EQ(e.t.commit(), 0);
         for (int round = 0; round < 2; ++round) {
             db::StatementGroup g(e.t);
             // Round 0 inserts keys 10 to 14 and round 1 keys 20 to 24. No settle or undo follows:
             // the end of the block ends the group and keeps its work.
             for (int k = 10 + round * 10; k < 15 + round * 10; ++k)
                 ASSERT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (?, 'g', 1)", {k}), 0) << e.t.SQLErrText;
             // In round 1 this also meets the rows of round 0. Those go from 1 to 2 to 3, the
             // later ones only from 1 to 2.
             ASSERT_EQ(e.t.execute("UPDATE T SET N = N + 1 WHERE S = 'g'"), 0);
         }
         // A group that a COMMIT ended leaves later statements atomic in the next transaction.
         {
             db::StatementGroup g(e.t);
             ASSERT_EQ(e.t.execute("DELETE FROM T WHERE K = 3"), 0);
             // Ends the transaction in which the group began, while the group object lives on.
             ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;
             EXPECT_EQ(e.t.execute("INSERT INTO T (K) VALUES (1)"), -1);
             // Runs after a failure in the new transaction and must succeed.
             EXPECT_EQ(e.t.execute("UPDATE T SET N = 0 WHERE K = 2"), 0) << e.t.SQLErrText;
             EXPECT_EQ(g.undo(), -1) << "the group's transaction is over";
         }
         ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;
         Transaction other;
         e.second(other);
         EXPECT_EQ(e.count(other, "SELECT COUNT(*) FROM T WHERE S = 'g'"), 10);
         // Five rows with 3 and five with 2, which makes 25.
         EXPECT_EQ(e.count(other, "SELECT SUM(N) FROM T WHERE S = 'g'"), 5 * 3 + 5 * 2);
         EXPECT_EQ(e.count(other, "SELECT COUNT(*) FROM T WHERE K = 3"), 0);
         EXPECT_EQ(e.count(other, "SELECT N FROM T WHERE K = 2"), 0);
     }},
    {"StatementGroupSettleKeepsTheFailure",
     [](Env& e) {
         makeT(e);
         db::StatementGroup g(e.t);
         ASSERT_EQ(e.t.execute("INSERT INTO T (K, S, N) VALUES (4, 's4', 40)"), 0) << e.t.SQLErrText;
         ASSERT_EQ(e.t.execute("INSERT INTO T (K) VALUES (1)"), -1);
         // Copied before settle(), which runs statements of its own to undo the group. The checks
         // below compare with what the object reports afterwards.
         const std::string failure = e.t.SQLErrText;
         const int dbcode = e.t.SQLDBCode;
         EXPECT_EQ(g.settle(false), db::GroupOutcome::Undone);
         // The failure that stopped the group is still the transaction's, not the undo's success.
         EXPECT_EQ(e.t.SQLCode, -1);
         EXPECT_EQ(e.t.SQLErrText, failure);
         EXPECT_EQ(e.t.SQLDBCode, dbcode);
         // The class of the error is kept as well, so a caller can still decide by it after the
         // undo.
         EXPECT_EQ(e.t.errorClass(), db::ErrorClass::Statement);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE K = 4"), 0);
     }},
    {"StatementGroupSettleOfWorkDoneUndoesNothing",
     [](Env& e) {
         makeT(e);
         db::StatementGroup g(e.t);
         ASSERT_EQ(e.t.execute("UPDATE T SET N = 0 WHERE K < 3"), 0) << e.t.SQLErrText;
         EXPECT_EQ(g.settle(true), db::GroupOutcome::Done);
         // Still the two rows of the update, so settling finished work does not overwrite the
         // result of the last statement.
         EXPECT_EQ(e.t.SQLNRows, 2);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE N = 0"), 2);
     }},
    {"StatementGroupUndoAfterAReadKeepsItsRows",
     [](Env& e) {
         makeT(e);
         db::StatementGroup g(e.t);
         db::ResultSet rs;
         ASSERT_EQ(e.t.query("SELECT K FROM T WHERE K > 1", {}, rs), 0) << e.t.SQLErrText;
         // Undoes the group and then leaves code, row count and error text as the read had set
         // them, so a caller can treat the read as if no group had been around it.
         EXPECT_TRUE(g.undoKeepingResult()) << e.t.SQLErrText;
         EXPECT_EQ(e.t.SQLCode, 0);
         EXPECT_EQ(e.t.SQLNRows, 2);
         EXPECT_TRUE(e.t.SQLErrText.empty()) << e.t.SQLErrText;
     }},
    {"StatementGroupNotUndoneNamesBothFailures",
     [](Env& e) {
         makeT(e);
         db::StatementGroup g(e.t);
         ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;  // ends the group's transaction
         // Runs in a new transaction, which the group does not cover.
         ASSERT_EQ(e.t.execute("INSERT INTO T (K) VALUES (1)"), -1);
         const std::string failure = e.t.SQLErrText;
         const int dbcode = e.t.SQLDBCode;
         // The failed insert itself was undone as any failed statement is. The outcome tells only
         // that the work of the group could not be taken back.
         EXPECT_EQ(g.settle(false), db::GroupOutcome::NotUndone);
         EXPECT_EQ(e.t.SQLCode, -1);
         // The statement's own error first, then why the group could not be undone.
         EXPECT_EQ(e.t.SQLErrText.rfind(failure, 0), 0u) << e.t.SQLErrText;
         EXPECT_NE(e.t.SQLErrText.find("could not be undone"), std::string::npos) << e.t.SQLErrText;
         EXPECT_NE(e.t.SQLErrText.find("transaction has ended"), std::string::npos) << e.t.SQLErrText;
         EXPECT_EQ(e.t.SQLDBCode, dbcode);
         // After a read, a group that cannot be undone is a failure with the undo's text alone.
         db::StatementGroup read(e.t);
         ASSERT_EQ(e.t.rollback(), 0) << e.t.SQLErrText;
         // Succeeds and so sets the code to 0, which means that the -1 below comes from
         // undoKeepingResult(). The rows are there because makeT was committed above.
         ASSERT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 3);
         EXPECT_FALSE(read.undoKeepingResult());
         EXPECT_EQ(e.t.SQLCode, -1);
         EXPECT_EQ(e.t.SQLErrText.rfind("The statement group's transaction has ended", 0), 0u) << e.t.SQLErrText;
     }},
    {"StreamedRowsStopOrFailAndTheTransactionGoesOn",
     [](Env& e) {
         makeT(e);
         ASSERT_EQ(e.t.execute("UPDATE T SET N = 99 WHERE K = 3"), 0) << e.t.SQLErrText;  // not yet committed
         std::vector<std::int64_t> seen;
         std::vector<std::string> names;
         // The first function gets the column names, the second each row. Returning false from the
         // second ends the read.
         const db::RowStream firstOnly{[&](const std::vector<std::string>& c) { names = c; return true; },
                                       [&](db::Values& r) { seen.push_back(r[0].toInt()); return false; }};
         // A bound parameter, and a reader that stops after the first row: the rest are dropped.
         ASSERT_EQ(e.t.queryEach("SELECT K, N FROM T WHERE K >= :k ORDER BY K", {1}, firstOnly), 0) << e.t.SQLErrText;
         EXPECT_EQ(seen, std::vector<std::int64_t>{1});
         EXPECT_EQ(names.size(), 2u);
         // Dropping the remaining rows must not roll back the transaction: the uncommitted 99 is
         // still there, and the connection takes new statements.
         EXPECT_EQ(e.count(e.t, "SELECT N FROM T WHERE K = 3"), 99);
         // A query that fails at its second row, after the first was handed over (without an order
         // the rows come as the table holds them, each worked out as it is sent).
         seen.clear();
         // The function for the column names may be empty.
         const db::RowStream all{{}, [&](db::Values& r) { seen.push_back(r[0].toInt()); return true; }};
         // Each backend needs its own way to fail, since SQLite gives null for a division by zero.
         // There abs() of the smallest 64-bit integer overflows. Both texts name K, so neither is
         // a constant that could be worked out before the first row.
         const std::string failing = e.pg() ? "1 / (K - 2)" : "abs(-9223372036854775807 - 1 + (K - 2) * 0)";
         EXPECT_EQ(e.t.queryEach("SELECT CASE WHEN K = 2 THEN " + failing + " ELSE K END FROM T", {}, all), -1);
         // The reader has already taken row 1 when the error comes. A caller has to drop what it
         // built from a stream that ends in -1.
         EXPECT_EQ(seen, std::vector<std::int64_t>{1});
         EXPECT_NE(e.t.SQLErrText.find(e.pg() ? "division by zero" : "overflow"), std::string::npos) << e.t.SQLErrText;
         // The work before it stays, and the transaction commits.
         EXPECT_EQ(e.count(e.t, "SELECT N FROM T WHERE K = 3"), 99);
         ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;
         Transaction other;
         e.second(other);
         EXPECT_EQ(e.count(other, "SELECT N FROM T WHERE K = 3"), 99);
     }},
    {"AStreamedReadRefusesItsReadersStatementsAndSurvivesOneThatThrows",
     [](Env& e) {
         makeT(e);
         ASSERT_EQ(e.t.execute("UPDATE T SET N = 77 WHERE K = 1"), 0) << e.t.SQLErrText;
         // A statement run from inside the read is refused; the read goes on to its last row.
         std::vector<std::int64_t> seen;
         int nested = 0;
         std::string why;
         const db::RowStream asking{{}, [&](db::Values& r) {
                                        seen.push_back(r[0].toInt());
                                        db::ResultSet rs;
                                        // Code and text are copied at once, because the outer read
                                        // goes on and sets them anew.
                                        nested = e.t.query("SELECT COUNT(*) FROM T", {}, rs);
                                        why = e.t.SQLErrText;
                                        return true;
                                    }};
         // The refused statement does not spoil the outer read, which still ends with 0.
         ASSERT_EQ(e.t.queryEach("SELECT K FROM T ORDER BY K", {}, asking), 0) << e.t.SQLErrText;
         EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
         EXPECT_EQ(nested, -1);
         EXPECT_NE(why.find("streamed read"), std::string::npos) << why;
         // A reader that throws: the exception goes on to the caller, the read is ended and undone.
         const db::RowStream throwing{{}, [](db::Values&) -> bool { throw std::runtime_error("reader failed"); }};
         // The call never returns normally here, so its result is cast away.
         EXPECT_THROW((void)e.t.queryEach("SELECT K FROM T ORDER BY K", {}, throwing), std::runtime_error);
         EXPECT_EQ(e.t.SQLCode, -1);
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T"), 3);
         // The connection takes statements again after the exception, and the update made before
         // the read is still pending, to be committed below.
         EXPECT_EQ(e.count(e.t, "SELECT N FROM T WHERE K = 1"), 77);
         ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;
         Transaction other;
         e.second(other);
         EXPECT_EQ(e.count(other, "SELECT N FROM T WHERE K = 1"), 77);
     }},
    {"AnObjectMadeWhenNamedIsMadeBeforeTheFirstStatementThatNamesIt",
     [](Env& e) {
         makeT(e);
         ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;
         int made = 0;
         const auto makeView = [&](int n) {
             // Keeps n by value, since the parameter is gone when the maker runs. The counter is
             // taken by reference and tells how often the maker ran.
             return [&e, &made, n] {
                 ++made;
                 // These statements name V_Low themselves and must not call the maker again. The
                 // drop is needed because an earlier view may still be there, for instance after
                 // an undone group.
                 ASSERT_EQ(e.t.execute("DROP VIEW IF EXISTS V_Low"), 0) << e.t.SQLErrText;
                 ASSERT_EQ(e.t.execute("CREATE VIEW V_Low AS SELECT K FROM T WHERE N <= " + std::to_string(n)), 0)
                     << e.t.SQLErrText;
             };
         };
         // Only registers the maker; the view does not exist yet.
         e.t.makeWhenNamed("v_low", makeView(10));
         // Nothing is made for a statement that names another object, or one whose name only
         // begins with it.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM T WHERE S <> 'V_Low_2'"), 3);
         EXPECT_EQ(made, 0);
         // The first statement that names it, in any case, finds it made; the next ones of the
         // transaction use it as made.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM v_LOW"), 1);
         EXPECT_EQ(e.count(e.t, "SELECT MAX(K) FROM T JOIN V_Low v USING (K)"), 1);
         EXPECT_EQ(made, 1);
         // A group undone could have taken it back: the next statement makes it again.
         {
             db::StatementGroup group(e.t);
             // Does not name the view, so nothing is made inside the group.
             ASSERT_EQ(e.t.execute("DELETE FROM T WHERE K = 3"), 0) << e.t.SQLErrText;
             ASSERT_EQ(group.undo(), 0) << e.t.SQLErrText;
         }
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM V_Low"), 1);
         // The view was made before the group and the undo did not remove it, but the maker runs
         // again all the same: after an undo nothing made earlier in the transaction is taken for
         // granted.
         EXPECT_EQ(made, 2);
         // Rolled back with its transaction, it is made again in the next one.
         ASSERT_EQ(e.t.rollback(), 0) << e.t.SQLErrText;
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM V_Low"), 1);
         EXPECT_EQ(made, 3);
         // A later maker of the name replaces the earlier one; a look-up by name makes it too.
         e.t.makeWhenNamed("V_LOW", makeView(20));
         EXPECT_EQ(db::tableColumns(e.t, "V_Low"), std::vector<std::string>{"k"});
         EXPECT_EQ(made, 4);
         // Two rows, with N <= 20: the second maker is in force, although it was registered in
         // another case of the name.
         EXPECT_EQ(e.count(e.t, "SELECT COUNT(*) FROM V_Low"), 2);
         EXPECT_EQ(made, 4);
         // A disconnect drops the makers.
         ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;
         ASSERT_EQ(e.t.execute("DROP VIEW V_Low"), 0) << e.t.SQLErrText;
         ASSERT_EQ(e.t.commit(), 0) << e.t.SQLErrText;
         e.t.disconnect();
         e.db.connect(e.t);
         db::ResultSet rs;
         // The view was dropped and committed, and no maker is left on the new connection to bring
         // it back, so the query fails and the counter stays at 5.
         EXPECT_NE(e.t.query("SELECT COUNT(*) FROM V_Low", {}, rs), 0);
         EXPECT_EQ(made, 5) << "the drop above named it and made it first";
     }},
};

// The parameter is a backend together with a position in kCases.
class Semantics : public ::testing::TestWithParam<std::tuple<Backend, size_t>> {};

TEST_P(Semantics, Rule) {
    const auto [backend, index] = GetParam();
    // A new database for each pair keeps the cases apart. It is declared before the connection, so
    // the connection is destroyed first and the database last.
    test::TestDb dbx(backend);
    Transaction t;
    dbx.connect(t);
    Env env{dbx, t};
    // A failed ASSERT inside a case returns from that function only. Nothing follows the call, so
    // the test ends there as well.
    kCases[index].run(env);
}

// Every backend is combined with every position in kCases. The function below joins both into
// names such as the backend's name, an underscore and "Truncate", by which a single case can be
// run.
INSTANTIATE_TEST_SUITE_P(AllBackends, Semantics,
                         ::testing::Combine(::testing::ValuesIn(test::backends()),
                                            ::testing::Range<size_t>(0, std::size(kCases))),
                         [](const auto& info) {
                             return test::backendName(std::get<0>(info.param)) + "_" +
                                    kCases[std::get<1>(info.param)].name;
                         });

}  // namespace
