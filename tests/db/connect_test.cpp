// Connect strings that cannot open a database give -1 and a readable reason, never a crash.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include "platform/db/transaction.h"
#include "platform/db/backend.h"
#include "tests/support/testdb.h"

using tavo::db::Transaction;

namespace {
std::string test_pg() {
    const char* pg = std::getenv("TAVO_TEST_PG");
    return pg ? pg : "";
}
}  // namespace

TEST(Connect, BadConnectStringsFailWithTheReason) {
    tavo::test::TempDir dir;
    struct Case {
        std::string connect;
        const char* reason;  // a part of SQLErrText
    } cases[] = {
        {"", "No connect string"},
        {"mysql://localhost/census", "Unknown database backend"},
        {dir.file("missing.db"), "Database file not found"},
        {"sqlite:" + dir.file("no/such/folder/x.db"), "unable to open"},
        // Nothing listens on port 1: libpq's own words.
        {"postgresql://127.0.0.1:1/census?connect_timeout=5", "127.0.0.1"},
        {"host=127.0.0.1 port=1 dbname=census connect_timeout=5", "failed"},
        {"host=127.0.0.1 dbname='unterminated", "unterminated quoted string"},
        {"postgresql://[broken", "IPv6 host address"},
    };
    for (const auto& c : cases) {
        Transaction t;
        EXPECT_EQ(t.connect({c.connect, {}, {}}), -1) << c.connect;
        EXPECT_EQ(t.SQLCode, -1);
        EXPECT_FALSE(t.isConnected());
        EXPECT_NE(t.SQLErrText.find(c.reason), std::string::npos) << c.connect << " -> " << t.SQLErrText;
        EXPECT_EQ(t.execute("SELECT 1"), -1) << "no connection, no statement";
    }
}

// No error shows a password, whichever part of the connect string carries it.
TEST(Connect, NoMessageShowsAPassword) {
    const char* cases[] = {
        "pwuser:S3cr3t@/sock/db",  // taken for a file path
        "postgresql://pwuser:S3cr3t@[broken/census",
        "host=127.0.0.1 port=1 user=pwuser password=S3cr3t dbname=census connect_timeout=5",
        "host=127.0.0.1 dbname='unterminated password=S3cr3t",
        // an unquoted blank: the database's message names the word after it
        "host=127.0.0.1 port=1 user=pwuser password=S3cr3t Pw99x dbname=census",
        "host=127.0.0.1 port=1 password=S3cr3t Pw99x",
    };
    for (const char* c : cases) {
        Transaction t;
        EXPECT_EQ(t.connect({c, {}, {}}), -1) << c;
        EXPECT_FALSE(t.SQLErrText.empty()) << c;
        EXPECT_EQ(t.SQLErrText.find("S3cr3t"), std::string::npos) << c << " -> " << t.SQLErrText;
        EXPECT_EQ(t.SQLErrText.find("Pw99x"), std::string::npos) << c << " -> " << t.SQLErrText;
    }
    Transaction t;
    EXPECT_EQ(t.connect({"pwuser:S3cr3t@/sock/db", {}, {}}), -1);
    EXPECT_EQ(t.SQLErrText, "Database file not found: pwuser:***@/sock/db");
}

// The password is found where a key stands, whatever other values hold: a user name with the word
// in it, a quoted value holding "password=", quotes with escapes, a URL's user part and parameter.
TEST(Connect, ThePasswordIsMaskedWhereverItStands) {
    struct Case {
        const char* connect;
        const char* message;  // what the database might say
        const char* shown;
    } cases[] = {
        {"host=h user=passwordmgr password=Secr3t Pw77 dbname=d",
         "missing \"=\" after \"Pw77\" in connection info string",
         "missing \"=\" after \"***\" in connection info string"},
        {"user=passwordmgr password='Secr3t Pw77' dbname=d", "role \"passwordmgr\": Secr3t Pw77",
         "role \"passwordmgr\": ***"},
        {"dbname='my password=x9' password=Real9pw", "Real9pw for my password=x9", "*** for my password=x9"},
        {"password = 'it\\'s S3cr3t\\\\z' user=u", "it's S3cr3t\\z", "***"},
        {"host=h dbname='unterminated password=S3cr3t", "S3cr3t", "***"},
        {"postgresql://u@h/d?sslmode=disable&password=S3cr%20t9", "S3cr t9 or S3cr%20t9", "*** or ***"},
        {"postgresql://u:p%40ss99@h/d", "p@ss99 p%40ss99", "*** ***"},
        {"host=h user=passwordmgr dbname=d", "role \"passwordmgr\" does not exist",
         "role \"passwordmgr\" does not exist"},
    };
    for (const Case& c : cases) EXPECT_EQ(tavo::db::hidePassword(c.connect, c.message), c.shown) << c.connect;
}

TEST(Connect, UserAndPasswordArePassedAsParameters) {
    const std::string pg = test_pg();
    if (pg.empty()) GTEST_SKIP() << "TAVO_TEST_PG is not set";
    // Were the user spliced into the connect string, the quote and the blank would end it and
    // "dbname=x" would be read as a parameter of its own.
    const std::string user = "no_such_role' dbname=x";
    const std::string password = "s3cret pass'word";
    Transaction t;
    EXPECT_EQ(t.connect({pg, user, password}), -1);
    EXPECT_NE(t.SQLErrText.find(user), std::string::npos) << t.SQLErrText;
    EXPECT_EQ(t.SQLErrText.find(password), std::string::npos) << "the password is never shown";
}

namespace {
// A PostgreSQL test database with a table L, a connection t to lose and one to end its server
// process from; pid is t's server process.
struct TwoConnections {
    tavo::test::TestDb dbx{tavo::test::Backend::PostgreSQL};
    Transaction t, admin;
    std::int64_t pid = 0;
    void open() {
        dbx.connect(t);
        dbx.connect(admin);
        ASSERT_EQ(t.execute("CREATE TABLE L (A INTEGER)"), 0);
        ASSERT_EQ(t.commit(), 0);
        ASSERT_EQ(t.selectInto("SELECT pg_backend_pid()", {}, {&pid}), 0);
    }
};
}  // namespace

TEST(Connect, LostServerConnectionIsAnErrorNotACommit) {
    if (test_pg().empty()) GTEST_SKIP() << "TAVO_TEST_PG is not set";
    TwoConnections c;
    c.open();
    if (HasFatalFailure()) return;
    auto& [dbx, t, admin, pid] = c;
    ASSERT_EQ(t.execute("INSERT INTO L VALUES (1)"), 0);
    tavo::db::Value done;
    ASSERT_EQ(admin.selectInto("SELECT pg_terminate_backend(CAST(? AS INTEGER))", {pid}, {&done}), 0)
        << admin.SQLErrText;
    EXPECT_EQ(t.execute("INSERT INTO L VALUES (2)"), -1);
    EXPECT_EQ(t.errorClass(), tavo::db::ErrorClass::Connection) << t.SQLErrText;
    EXPECT_FALSE(t.SQLErrText.empty());
    EXPECT_EQ(t.commit(), -1) << "the inserted row is gone: the commit must not report success";
    std::int64_t rows = -1;
    ASSERT_EQ(admin.selectInto("SELECT COUNT(*) FROM L", {}, {&rows}), 0);
    EXPECT_EQ(rows, 0);
}

// A server connection lost while a transaction's first statement goes out in a pipeline (its
// BEGIN and savepoint before it): that statement and every one after it name the lost connection,
// not the state libpq was left in.
TEST(Connect, AConnectionLostInAPipelineIsNamedByEveryLaterStatement) {
    if (test_pg().empty()) GTEST_SKIP() << "TAVO_TEST_PG is not set";
    TwoConnections c;
    c.open();
    if (HasFatalFailure()) return;
    auto& [dbx, t, admin, pid] = c;
    ASSERT_EQ(t.commit(), 0);
    // The server process ended while it runs the pipeline's statement.
    std::thread stop([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        tavo::db::Value done;
        EXPECT_EQ(admin.selectInto("SELECT pg_terminate_backend(CAST(? AS INTEGER), 5000)", {pid}, {&done}), 0)
            << admin.SQLErrText;
    });
    std::int64_t n = 0;
    tavo::db::ResultSet rs;
    const std::pair<const char*, std::function<int()>> steps[] = {
        {"slow insert", [&] { return t.execute("INSERT INTO L SELECT 1 FROM pg_sleep(10)"); }},
        {"insert", [&] { return t.execute("INSERT INTO L VALUES (?)", {tavo::db::Value(1)}); }},
        {"select", [&] { return t.selectInto("SELECT COUNT(*) FROM L", {}, {&n}); }},
        {"query", [&] { return t.query("SELECT A FROM L", {}, rs); }},
        {"built statement", [&] { return t.executeImmediate("DELETE FROM L"); }},
        {"commit", [&] { return t.commit(); }},
    };
    for (const auto& [what, step] : steps) {
        EXPECT_EQ(step(), -1) << what;
        if (stop.joinable()) stop.join();
        EXPECT_EQ(t.errorClass(), tavo::db::ErrorClass::Connection) << what << ": " << t.SQLErrText;
        EXPECT_EQ(t.SQLErrText.find("pipeline"), std::string::npos) << what << ": " << t.SQLErrText;
        EXPECT_TRUE(t.SQLErrText.find("terminating connection") != std::string::npos ||
                    t.SQLErrText.find("server closed the connection") != std::string::npos)
            << what << ": " << t.SQLErrText;
    }
}

// A relative database path is made absolute from the current folder (the login remembers it so);
// what names no file path comes back as given.
TEST(Connect, RelativeSqlitePathsBecomeAbsolute) {
    tavo::test::TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::current_path(dir.file("sub"));
    const std::string here = std::filesystem::current_path().string();
    const std::string up = std::filesystem::path(here).parent_path().string();
    const struct {
        std::string given, expected;
    } cases[] = {
        {"census.db", here + "/census.db"},
        {"./data/census.db", here + "/data/census.db"},
        {"../census.db", up + "/census.db"},
        {"sqlite:census.db", "sqlite:" + here + "/census.db"},
        {"sqlite:x/../census.db", "sqlite:" + here + "/census.db"},
        {"/srv/census.db", "/srv/census.db"},
        {"sqlite:/srv/census.db", "sqlite:/srv/census.db"},
        {"sqlite:", "sqlite:"},
        {"sqlite::memory:", "sqlite::memory:"},
        {"sqlite:file:census.db?mode=ro", "sqlite:file:census.db?mode=ro"},
        {"postgresql://u@db1/census", "postgresql://u@db1/census"},
        {"host=db1 dbname=census", "host=db1 dbname=census"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tavo::db::absoluteConnect(c.given), c.expected) << c.given;
    std::filesystem::current_path(before);
}

// Opening a second connection to a file must not drop the locks the first one holds: were the
// file opened and closed outside SQLite (to see that it exists), every lock of the process on it
// would go, and another program could write under a reader.
TEST(Connect, ASecondConnectionKeepsTheLocksOfTheFirst) {
    tavo::test::TempDir dir;
    const std::string path = dir.file("census.db");
    {  // in the rollback journal's mode, where a reader's lock is what keeps a writer out
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (a INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    Transaction reader;
    ASSERT_EQ(reader.connect({path, {}, {}, true}), 0) << reader.SQLErrText;
    std::int64_t n = -1;
    ASSERT_EQ(reader.selectInto("SELECT COUNT(*) FROM t", {}, {&n}), 0);  // holds a read, and its lock
    Transaction second;
    ASSERT_EQ(second.connect({path, {}, {}, true}), 0) << second.SQLErrText;
    second.disconnect();
    // Another program cannot commit a write while the read is open.
    const pid_t writer = ::fork();
    if (writer == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) ::_exit(2);
        ::_exit(sqlite3_exec(db, "INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a write went in under an open read";
    reader.rollback();
}

// A bulk load's connection writes a new file without a journal or syncs, set before its first
// transaction (SQLite refuses to change them inside one); the rows it commits are in the file
// for the next connection, which opens it as any census.
TEST(Connect, ABulkLoadWritesWithoutAJournalAndLeavesAnOrdinaryFile) {
    tavo::test::TempDir dir;
    const std::string path = dir.file("new.db");
    {
        tavo::db::ConnectParams params{"sqlite:" + path, {}, {}};
        params.bulkLoad = true;
        Transaction t;
        ASSERT_EQ(t.connect(params), 0) << t.SQLErrText;
        std::string journal;
        std::int64_t sync = -1;
        ASSERT_EQ(t.selectInto("PRAGMA journal_mode", {}, {&journal}), 0) << t.SQLErrText;
        ASSERT_EQ(t.selectInto("PRAGMA synchronous", {}, {&sync}), 0) << t.SQLErrText;
        EXPECT_EQ(journal, "off");
        EXPECT_EQ(sync, 0);
        ASSERT_EQ(t.execute("CREATE TABLE t (a INTEGER, b VARCHAR(5))"), 0) << t.SQLErrText;
        ASSERT_EQ(t.execute("INSERT INTO t VALUES (?, ?), (?, ?)", {1, "one", 2, {}}), 0) << t.SQLErrText;
        ASSERT_EQ(t.commit(), 0) << t.SQLErrText;
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    }
    Transaction t;
    ASSERT_EQ(t.connect({path, {}, {}}), 0) << t.SQLErrText;
    std::string journal;
    ASSERT_EQ(t.selectInto("PRAGMA journal_mode", {}, {&journal}), 0) << t.SQLErrText;
    EXPECT_EQ(journal, "wal");  // an ordinary connection's own mode
    std::int64_t n = -1, nulls = -1;
    ASSERT_EQ(t.selectInto("SELECT COUNT(*), SUM(b IS NULL) FROM t", {}, {&n, &nulls}), 0) << t.SQLErrText;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(nulls, 1);
}
