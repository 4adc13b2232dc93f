// The planner statistics refreshed before a heavy statement, on every backend.
#include <gtest/gtest.h>

#include <optional>

#include "platform/db/statistics.h"
#include "platform/db/transaction.h"
#include "tests/support/testdb.h"

using namespace tavo;
using test::Backend;

namespace {

TEST(TablesRead, NamesAfterFromAndJoin) {
    struct Case {
        const char* sql;
        std::vector<std::string> tables;
    };
    const Case cases[] = {
        {"SELECT a FROM T1 t LEFT JOIN T2 u ON u.x = t.x JOIN t1 v ON 1 = 1", {"T1", "T2"}},
        {"SELECT k.a FROM K k JOIN (SELECT x FROM Inner_1 WHERE y = :y GROUP BY x) s ON s.x = k.x", {"K", "Inner_1"}},
        {"select a from  T3 where b in (select c from T4) union all select d from T3", {"T3", "T4"}},
        {"SELECT FromDate, JoinDate FROM T5", {"T5"}},
        {"SELECT 1", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(db::tablesRead(c.sql), c.tables) << c.sql;
}

class Statistics : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        dbx_ = std::make_unique<test::TestDb>(GetParam());
        dbx_->connect(tr);
        ASSERT_EQ(tr.execute("CREATE TABLE STAT_T (Yr VARCHAR(7), N INTEGER)"), 0) << tr.SQLErrText;
        ASSERT_EQ(tr.execute("CREATE VIEW STAT_V AS SELECT Yr FROM STAT_T"), 0) << tr.SQLErrText;
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(tr.execute("INSERT INTO STAT_T VALUES (?, ?)", {i < 150 ? "2011-12" : "2012-13", i}), 0);
        ASSERT_EQ(tr.commit(), 0);
    }
    std::int64_t number(const std::string& sql) {
        std::optional<std::int64_t> n;
        EXPECT_EQ(tr.selectInto(sql, {}, {&n}), 0) << sql << ": " << tr.SQLErrText;
        return n.value_or(-1);
    }
    std::unique_ptr<test::TestDb> dbx_;
    db::Transaction tr;
};

TEST_P(Statistics, ATableNeverAnalysedKeepsItsStatisticsWhateverTheCallerDoesAndOtherNamesArePassedOver) {
    const bool pg = GetParam() == Backend::PostgreSQL;
    const std::string columnsWithStatistics =
        "SELECT COUNT(*) FROM pg_stats WHERE schemaname = current_schema() AND tablename = 'stat_t'";
    if (pg) {
        ASSERT_EQ(number(columnsWithStatistics), 0);
    }
    db::refreshStatistics(tr, {"STAT_V", "NO_SUCH_TABLE", "STAT_T"});
    // the transaction goes on: nothing failed in it
    EXPECT_EQ(number("SELECT COUNT(*) FROM STAT_T WHERE Yr = '2012-13'"), 50);
    // The caller's work undone leaves the statistics: the server would count the table as
    // analysed all the same, and take them again neither here nor in the background.
    ASSERT_EQ(tr.rollback(), 0);
    if (pg) {
        EXPECT_EQ(number(columnsWithStatistics), 2);
    } else {  // SQLite is left as it is: its planner is not led astray by a new year
        EXPECT_EQ(number("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(AllBackends, Statistics, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
