/*
 * Runs one transaction on SQLite through creating, filling, updating and reading a table, checking
 * the status each call returns: 0 for done, 100 for no row, -1 for an error.
 */
#include <gtest/gtest.h>

#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "tests/support/testdb.h"

using namespace tavo;

TEST(SqliteSmoke, SingletonCursorAndZeroRowUpdate) {
    test::TestDb dbx(test::Backend::SQLite);
    db::Transaction t;
    dbx.connect(t);
    db::TableDef def{"T1", {db::notNull(db::chr("SchCd", 11)), db::num("N", 4)}, {"SchCd"}};
    ASSERT_EQ(db::createTableIfMissing(t, def), 0) << t.SQLErrText;
    ASSERT_EQ(t.execute("INSERT INTO T1 VALUES (:a, :b)", {"0101", 5}), 0) << t.SQLErrText;
    // Preset so that the select finding no row can be seen to leave its target alone.
    std::optional<int> n = 42;
    EXPECT_EQ(t.selectInto("SELECT N FROM T1 WHERE SchCd = ?", {"zz"}, {&n}), 100);
    EXPECT_EQ(n, 42);
    // Matching no row still returns 0; SQLNRows alone shows that nothing changed.
    EXPECT_EQ(t.execute("UPDATE T1 SET N = 1 WHERE SchCd = 'none'"), 0);
    EXPECT_EQ(t.SQLNRows, 0);
    auto c = t.declare("SELECT SchCd, N FROM T1");
    ASSERT_EQ(c.open(), 0);
    std::string code;
    EXPECT_EQ(c.fetch({&code, &n}), 0);
    EXPECT_EQ(code, "0101");
    EXPECT_EQ(c.fetch({&code, &n}), 100);
    EXPECT_EQ(t.execute("INSERT INTO T1 VALUES ('0101', 1)"), -1);
    EXPECT_FALSE(t.SQLErrText.empty());
    EXPECT_EQ(t.commit(), 0);
}
