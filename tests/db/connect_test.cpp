// Connect strings that cannot open a database give -1 and a readable reason, never a crash.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/db/transaction.h"
#include "tests/support/testdb.h"

using tavo::db::Transaction;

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

TEST(Connect, UserAndPasswordArePassedAsParameters) {
    const char* pg = std::getenv("TAVO_TEST_PG");
    if (!pg || !*pg) GTEST_SKIP() << "TAVO_TEST_PG is not set";
    // Were the user spliced into the connect string, the quote and the blank would end it and
    // "dbname=x" would be read as a parameter of its own.
    const std::string user = "no_such_role' dbname=x";
    const std::string password = "s3cret pass'word";
    Transaction t;
    EXPECT_EQ(t.connect({pg, user, password}), -1);
    EXPECT_NE(t.SQLErrText.find(user), std::string::npos) << t.SQLErrText;
    EXPECT_EQ(t.SQLErrText.find(password), std::string::npos) << "the password is never shown";
}
