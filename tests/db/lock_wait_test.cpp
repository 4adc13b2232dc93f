// A write that meets another connection's lock waits a bounded time, says once that it waits
// (SQLite), and then fails with a text that says what happened; the same write goes through once
// the other connection commits within the wait.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/db/lock_wait.h"
#include "platform/db/transaction.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

class LockWaitTest : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        db::LockWait::setSeconds(1);
        db::LockWait::setNotice([this](const std::string& line) { notices.push_back(line); });
        dbx = std::make_unique<test::TestDb>(GetParam());
        dbx->connect(holder);
        dbx->connect(waiter);
        ASSERT_EQ(holder.executeImmediate("CREATE TABLE w (k INTEGER PRIMARY KEY, n INTEGER)"), 0);
        ASSERT_EQ(holder.executeImmediate("INSERT INTO w (k, n) VALUES (1, 0)"), 0);
        ASSERT_EQ(holder.commit(), 0);
        // The holder's write stays open: a lock on the row, and on SQLite on the database.
        ASSERT_EQ(holder.execute("UPDATE w SET n = 1 WHERE k = 1"), 0);
    }
    void TearDown() override {
        holder.rollback();
        waiter.rollback();
        db::LockWait::setSeconds(db::LockWait::kDefaultSeconds);
        db::LockWait::setNotice(nullptr);
    }
    std::unique_ptr<test::TestDb> dbx;
    db::Transaction holder, waiter;
    std::vector<std::string> notices;
};

}  // namespace

TEST_P(LockWaitTest, AWriteWaitsItsTimeAndSaysWhy) {
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(waiter.execute("UPDATE w SET n = 2 WHERE k = 1"), -1);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 20.0);
    if (GetParam() == test::Backend::SQLite) {
        EXPECT_NE(waiter.SQLErrText.find("another program kept it locked for 1 s"), std::string::npos)
            << waiter.SQLErrText;
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], "Waiting up to 1 s for another program's work on the database to end ...");
    } else {
        EXPECT_NE(waiter.SQLErrText.find("another program held a lock on the data for 1 s"), std::string::npos)
            << waiter.SQLErrText;
    }
}

TEST_P(LockWaitTest, AWriteGoesThroughWhenTheOtherEndsInTime) {
    db::LockWait::setSeconds(20);
    db::Transaction late;  // on PostgreSQL the bound is the session's from its start
    dbx->connect(late);
    auto ends = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return holder.commit();
    });
    EXPECT_EQ(late.execute("UPDATE w SET n = 2 WHERE k = 1"), 0) << late.SQLErrText;
    EXPECT_EQ(ends.get(), 0);
    EXPECT_EQ(late.commit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, LockWaitTest, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
