// A year's rows replaced at once: the table partitioned by year with its rows, rights and key,
// the stage written without an index and swapped in, a second swap in place of the first.
#include <gtest/gtest.h>

#include <optional>

#include "platform/db/transaction.h"
#include "platform/db/year_parts.h"
#include "tests/support/testdb.h"

using namespace tavo;
using test::Backend;

namespace {

class YearPartsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        dbx_ = std::make_unique<test::TestDb>(GetParam());
        dbx_->connect(tr);
        dbx_->connect(reader);
        ASSERT_EQ(tr.execute("CREATE TABLE YP_T (Ac_Year VARCHAR(7) NOT NULL, DistCd VARCHAR(6) NOT NULL, N INTEGER DEFAULT "
                             "5, CONSTRAINT PK_YP_T PRIMARY KEY (DistCd, Ac_Year))"),
                  0)
            << tr.SQLErrText;
        for (const auto& [y, d, n] : {std::tuple{"2011-12", "230101", 1}, {"2012-13", "230101", 2}, {"2012-13", "230102", 3}})
            ASSERT_EQ(tr.execute("INSERT INTO YP_T (Ac_Year, DistCd, N) VALUES (?, ?, ?)", {y, d, n}), 0);
        if (GetParam() == Backend::PostgreSQL) {
            ASSERT_EQ(tr.executeImmediate("GRANT SELECT ON YP_T TO PUBLIC"), 0);
        }
        ASSERT_EQ(tr.commit(), 0);
    }
    // "year:dist=n ..." of the table as a reader sees it.
    std::string rows() {
        db::ResultSet rs;
        EXPECT_EQ(reader.query("SELECT Ac_Year, DistCd, N FROM YP_T ORDER BY 1, 2", {}, rs), 0) << reader.SQLErrText;
        reader.rollback();
        std::string s;
        for (const auto& r : rs.rows) s += r[0].toString() + ":" + r[1].toString() + "=" + r[2].toString() + " ";
        return s;
    }
    // Writes the year's new rows into a stage and swaps it in, the reader looking on.
    void replaceYear(const std::vector<std::pair<std::string, int>>& rowsOfYear) {
        db::YearParts parts(tr, "YP_T", "2012-13");
        std::string error;
        ASSERT_TRUE(parts.prepare(error)) << error;
        const std::string old = rows();
        ASSERT_TRUE(parts.createStage(error)) << error;
        for (const auto& [d, n] : rowsOfYear)
            ASSERT_EQ(tr.execute("INSERT INTO " + parts.stage() + " (Ac_Year, DistCd, N) VALUES ('2012-13', ?, ?)", {d, n}), 0)
                << tr.SQLErrText;
        ASSERT_EQ(tr.commit(), 0);
        ASSERT_TRUE(parts.buildKey(error)) << error;
        EXPECT_EQ(rows(), old);
        // (A reader waits for the swap's transaction, which holds the table's lock to its end.)
        ASSERT_TRUE(parts.swapIn(error)) << error;
        ASSERT_EQ(tr.commit(), 0);
    }
    std::unique_ptr<test::TestDb> dbx_;
    db::Transaction tr, reader;
};

TEST_P(YearPartsTest, TheYearsRowsAreSwappedInAtOnce) {
    db::YearParts parts(tr, "YP_T", "2012-13");
    std::string error;
    if (GetParam() == Backend::SQLite) {
        EXPECT_FALSE(parts.prepare(error));  // no partitions: the caller writes the table as before
        EXPECT_EQ(rows(), "2011-12:230101=1 2012-13:230101=2 2012-13:230102=3 ");
        return;
    }
    replaceYear({{"230101", 20}, {"230103", 30}});
    EXPECT_EQ(rows(), "2011-12:230101=1 2012-13:230101=20 2012-13:230103=30 ");
    // Again, in place of the year's partition; the other year stays in the default one.
    replaceYear({{"230102", 7}});
    EXPECT_EQ(rows(), "2011-12:230101=1 2012-13:230102=7 ");

    // Its key, default, rights and name as before: a duplicate refused, a missing value defaulted,
    // rows of a year without a partition of its own written and read through the name.
    EXPECT_NE(tr.execute("INSERT INTO YP_T (Ac_Year, DistCd, N) VALUES ('2012-13', '230102', 1)"), 0);
    ASSERT_EQ(tr.execute("INSERT INTO YP_T (Ac_Year, DistCd) VALUES ('2013-14', '230101')"), 0) << tr.SQLErrText;
    ASSERT_EQ(tr.commit(), 0);
    EXPECT_EQ(rows(), "2011-12:230101=1 2012-13:230102=7 2013-14:230101=5 ");
    std::optional<std::int64_t> publicRead;
    ASSERT_EQ(tr.selectInto("SELECT COUNT(*) FROM information_schema.role_table_grants WHERE LOWER(table_name) = 'yp_t' "
                            "AND table_schema = current_schema() AND grantee = 'PUBLIC' AND privilege_type = 'SELECT'",
                            {}, {&publicRead}),
              0);
    EXPECT_EQ(publicRead.value_or(0), 1);
    std::optional<std::string> key;
    ASSERT_EQ(tr.selectInto("SELECT conname FROM pg_constraint WHERE conrelid = to_regclass('yp_t') AND contype = 'p'", {},
                            {&key}),
              0);
    EXPECT_EQ(key.value_or(""), "pk_yp_t");
    tr.rollback();
}

TEST_P(YearPartsTest, AStageLeftByAStoppedRunIsDroppedAndTheOldRowsStay) {
    if (GetParam() == Backend::SQLite) GTEST_SKIP() << "no partitions on SQLite";
    {
        db::YearParts parts(tr, "YP_T", "2012-13");
        std::string error;
        ASSERT_TRUE(parts.prepare(error)) << error;
        ASSERT_TRUE(parts.createStage(error)) << error;
        ASSERT_EQ(tr.execute("INSERT INTO " + parts.stage() + " (Ac_Year, DistCd, N) VALUES ('2012-13', '230109', 9)"), 0);
        ASSERT_EQ(tr.commit(), 0);
        // A row of another year does not enter the year's stage.
        EXPECT_NE(tr.execute("INSERT INTO " + parts.stage() + " (Ac_Year, DistCd, N) VALUES ('2011-12', '230109', 9)"), 0);
        tr.rollback();
    }
    EXPECT_EQ(rows(), "2011-12:230101=1 2012-13:230101=2 2012-13:230102=3 ");
    replaceYear({{"230104", 4}});
    EXPECT_EQ(rows(), "2011-12:230101=1 2012-13:230104=4 ");
}

INSTANTIATE_TEST_SUITE_P(Backends, YearPartsTest, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
