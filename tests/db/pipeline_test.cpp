// The data pipeline between two connections, on every backend.
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/pipeline.h"
#include "platform/db/transaction.h"
#include "tests/support/testdb.h"

using namespace tavo;
using db::PipeDefinition;
using db::Pipeline;
using db::Transaction;
using test::Backend;

namespace {

// Both connections reach the same TestDb database, which holds the source and the destination
// table. Nothing commits by itself, so what src writes reaches dst only after src.commit(), and
// what the copy writes on dst counts for a test only once a further connection can see it.
class PipelineTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        dbx_ = std::make_unique<test::TestDb>(GetParam());
        dbx_->connect(src);
        dbx_->connect(dst);
        ASSERT_EQ(src.execute("CREATE TABLE SRC (Code VARCHAR(11), Yr VARCHAR(7), N INTEGER, Name VARCHAR(20))"), 0)
            << src.SQLErrText;
        // The source lets Name be null and the destination does not. A source row without a name
        // is therefore read well and fails only when it is written, which is how the tests make
        // single rows fail. The primary key does the same for a row copied twice.
        ASSERT_EQ(src.execute("CREATE TABLE DST (Code VARCHAR(11) NOT NULL, Yr VARCHAR(7) NOT NULL, N INTEGER, "
                              "Name VARCHAR(20) NOT NULL, PRIMARY KEY (Code, Yr))"),
                  0)
            << src.SQLErrText;
        ASSERT_EQ(src.commit(), 0);
    }
    // A failed ASSERT leaves only this helper: the loop in fillSource goes on, with the failure
    // recorded.
    void addSource(const std::string& code, const std::string& yr, db::Value n, db::Value name) {
        ASSERT_EQ(src.execute("INSERT INTO SRC VALUES (?, ?, ?, ?)", {code, yr, n, name}), 0) << src.SQLErrText;
    }
    // Source rows 1..count of district 2901 for 2012-13, N = 10 * i; rows listed in bad have no name.
    void fillSource(int count, std::vector<int> bad = {}) {
        for (int i = 1; i <= count; ++i) {
            const bool isBad = std::find(bad.begin(), bad.end(), i) != bad.end();
            // Adding 10000 keeps five digits, so i = 3 gives "29010010003", which fills the 11
            // characters of Code. The codes then sort as text in the order of i, and the tests
            // rely on this when they say at which row a copy stopped.
            addSource("290100" + std::to_string(10000 + i), "2012-13", 10 * i,
                      isBad ? db::Value() : db::Value("school " + std::to_string(i)));
        }
        // Each of these two rows meets only one of the two conditions in the SELECT: this one has
        // the right year, the next the right district. A copy that ignored either condition would
        // read one row too many.
        addSource("30010010001", "2012-13", 1, "other district");
        addSource("29010010001", "2011-12", 1, "other year");
        ASSERT_EQ(src.commit(), 0);
    }
    // Leaves type, commitEvery and maxErrors at their defaults. Tests change their own copy, as it
    // is returned by value.
    static PipeDefinition definition() {
        PipeDefinition d;
        d.name = "p_test";
        // The arguments appear in the SELECT in the other order than start() takes them.
        d.sourceSql = "SELECT Code, Yr, N, Name FROM SRC WHERE Code LIKE :TDistCd || '%' AND Yr = :TYear ORDER BY Code";
        // The values given to start() pair with this list by position: "2012-13" goes to TYear and
        // "2901" to TDistCd. Paired by their place in the SELECT they would look for codes that
        // begin with "2012-13" and find none.
        d.arguments = {"TYear", "TDistCd"};
        d.destinationTable = "DST";
        d.destinationColumns = {"Code", "Yr", "N", "Name"};
        d.keyColumns = {"Code", "Yr"};
        return d;
    }
    // Rows of DST as a third connection sees them (committed rows only).
    std::int64_t committedRows(const std::string& where = "1 = 1") {
        Transaction other;
        dbx_->connect(other);
        // Stays -1 when the query fails, a number that no expected count equals.
        std::int64_t n = -1;
        EXPECT_EQ(other.selectInto("SELECT COUNT(*) FROM DST WHERE " + where, {}, {&n}), 0) << other.SQLErrText;
        return n;
    }

    std::unique_ptr<test::TestDb> dbx_;
    Transaction src, dst;
    const db::Values args{"2012-13", "2901"};
};

TEST_P(PipelineTest, InsertsTheSelectedRowsAndCommits) {
    fillSource(5);
    Pipeline p(definition());
    EXPECT_EQ(p.start(src, dst, args), 1) << p.lastErrorText();
    EXPECT_EQ(p.rowsRead(), 5);
    EXPECT_EQ(p.rowsWritten(), 5);
    EXPECT_EQ(p.rowsInError(), 0);
    EXPECT_EQ(committedRows(), 5);
    EXPECT_EQ(committedRows("N = 30 AND Name = 'school 3'"), 1);
    // Plain insert again: every row collides with its key and is listed.
    EXPECT_EQ(p.start(src, dst, args), 1);
    EXPECT_EQ(p.rowsWritten(), 0);
    EXPECT_EQ(p.rowsInError(), 5);
}

TEST_P(PipelineTest, UpdateElseInsert) {
    fillSource(4);
    // Of the two rows put in beforehand, this one has the key of source row 2 and must be
    // overwritten. The next has a key that the four source rows lack and must stay as it is.
    ASSERT_EQ(dst.execute("INSERT INTO DST VALUES ('29010010002', '2012-13', 0, 'stale')"), 0);
    ASSERT_EQ(dst.execute("INSERT INTO DST VALUES ('29010010009', '2012-13', 7, 'untouched')"), 0);
    ASSERT_EQ(dst.commit(), 0);
    auto d = definition();
    d.type = db::PipeType::Update;
    Pipeline p(d);
    EXPECT_EQ(p.start(src, dst, args), 1) << p.lastErrorText();
    // One update and three inserts count alike as written. DST then holds the four source rows and
    // the untouched one, five in all.
    EXPECT_EQ(p.rowsWritten(), 4);
    EXPECT_EQ(committedRows(), 5);
    EXPECT_EQ(committedRows("Code = '29010010002' AND N = 20 AND Name = 'school 2'"), 1);
    EXPECT_EQ(committedRows("Code = '29010010009' AND N = 7"), 1);
    // Only key columns: existing rows are left, missing ones inserted.
    d.destinationColumns = {"Code", "Yr"};
    d.sourceSql = "SELECT Code, Yr FROM SRC WHERE Yr = :TYear AND Code LIKE :TDistCd || '%'";
    // Gives DST a column that the definition does not name.
    ASSERT_EQ(dst.execute("ALTER TABLE DST ADD Extra INTEGER"), 0);
    ASSERT_EQ(dst.commit(), 0);
    p.setDefinition(d);
    EXPECT_EQ(p.start(src, dst, args), 1);
    // All four keys are in DST from the first run and no column is left to set, yet the rows count
    // as written. The total stays at five.
    EXPECT_EQ(p.rowsWritten(), 4);
    EXPECT_EQ(committedRows(), 5);
}

TEST_P(PipelineTest, CommitsEveryNRowsAndStopsAfterNErrors) {
    fillSource(6, {3, 5});
    auto d = definition();
    d.commitEvery = 2;
    // The copy stops when the number of errors reaches the limit, not when it passes it: rows 3
    // and 5 are the two errors, and row 6 is not read.
    d.maxErrors = 2;
    Pipeline p(d);
    EXPECT_EQ(p.start(src, dst, args), -10);
    EXPECT_EQ(db::pipeErrorText(-10), "Maximum number of errors exceeded");
    // Rows 1 and 2 were committed; row 4 was pending when the second error (row 5) stopped the copy.
    EXPECT_EQ(p.rowsRead(), 5) << "the copy stopped at row 5";
    // Counts committed rows only: row 4 had been inserted without an error but was lost with the
    // stop, so the result is 2 and not 3.
    EXPECT_EQ(p.rowsWritten(), 2);
    EXPECT_EQ(committedRows(), 2);
    ASSERT_EQ(p.rowsInError(), 2);
    const auto& e = p.errors()[0];
    // An error keeps the source row in the order of the selected columns, so index 0 is Code and
    // index 3 the missing Name.
    EXPECT_EQ(e.row.at(0).toString(), "29010010003");
    EXPECT_TRUE(e.row.at(3).isNull());
    EXPECT_NE(e.text.find(GetParam() == Backend::PostgreSQL ? "not-null" : "NOT NULL"), std::string::npos) << e.text;

    // Under the limit the copy ends with 1 and lists the failed rows.
    d.maxErrors = 3;
    // Rows 1 and 2 of the stopped copy are still in DST. Left there, they would collide with their
    // keys, and row 3 would then be the third error and stop this run too.
    ASSERT_EQ(dst.execute("DELETE FROM DST"), 0);
    ASSERT_EQ(dst.commit(), 0);
    p.setDefinition(d);
    EXPECT_EQ(p.start(src, dst, args), 1);
    // Rows 1, 2, 4 and 6.
    EXPECT_EQ(p.rowsWritten(), 4);
    EXPECT_EQ(p.rowsInError(), 2);
    EXPECT_EQ(committedRows(), 4);
}

TEST_P(PipelineTest, ReturnCodes) {
    fillSource(2);
    struct Case {
        const char* what;
        int code;
        std::function<void(PipeDefinition&, db::Values&)> change;
    } cases[] = {
        {"destination table missing", -4, [](auto& d, auto&) { d.destinationTable = "NO_SUCH_TABLE"; }},
        {"source SQL error", -8, [](auto& d, auto&) { d.sourceSql = "SELECT Code, Yr, N, Nope FROM SRC"; }},
        {"too few arguments", -6, [](auto&, auto& a) { a.pop_back(); }},
        {"argument the definition lacks", -6,
         [](auto& d, auto&) { d.sourceSql = "SELECT Code, Yr, N, Name FROM SRC WHERE Yr = :Other"; }},
        {"more source than destination columns", -2,
         [](auto& d, auto&) { d.sourceSql = "SELECT Code, Yr, N, Name, N FROM SRC"; }},
        {"fewer source columns", -7, [](auto& d, auto&) { d.sourceSql = "SELECT Code, Yr, N FROM SRC"; }},
        {"destination column missing", -7, [](auto& d, auto&) { d.destinationColumns[2] = "Nope"; }},
        {"key outside the columns", -13, [](auto& d, auto&) { d.keyColumns = {"Code", "Other"}; }},
        {"update without key", -13,
         [](auto& d, auto&) {
             d.type = db::PipeType::Update;
             d.keyColumns.clear();
         }},
        {"table name that is no identifier", -12, [](auto& d, auto&) { d.destinationTable = "DST; DROP TABLE SRC"; }},
        {"no source statement", -1, [](auto& d, auto&) { d.sourceSql.clear(); }},
    };
    for (const auto& c : cases) {
        // Each case changes a fresh definition and a fresh copy of the arguments, so no change
        // carries over into the next.
        auto d = definition();
        db::Values a = args;
        c.change(d, a);
        Pipeline p(d);
        EXPECT_EQ(p.start(src, dst, a), c.code) << c.what;
        EXPECT_EQ(p.rowsWritten(), 0) << c.what;
    }
    EXPECT_EQ(committedRows(), 0);
    Pipeline p(definition());
    // Never connected. A missing connection gives the same code on either side.
    Transaction unconnected;
    EXPECT_EQ(p.start(unconnected, dst, args), -5);
    EXPECT_EQ(p.start(src, unconnected, args), -5);
    EXPECT_EQ(db::pipeErrorText(-5), "Missing connection");
}

TEST_P(PipelineTest, ReadOnlyDestination) {
    fillSource(2);
    Transaction ro;
    if (GetParam() == Backend::SQLite) {
        // Cuts the "sqlite:" prefix off to get the bare path, and opens the same file again with
        // mode=ro. Only this connection is read-only; the tables and rows were written through the
        // others.
        const std::string path = dbx_->connectString().substr(std::string("sqlite:").size());
        ASSERT_EQ(ro.connect({"sqlite:file:" + path + "?mode=ro", {}, {}}), 0) << ro.SQLErrText;
    } else {
        dbx_->connect(ro);
        ASSERT_EQ(ro.executeImmediate("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"), 0) << ro.SQLErrText;
        // The session setting applies to later transactions, not to the one that runs it. The
        // commit ends that one, so the copy starts in a read-only transaction.
        ASSERT_EQ(ro.commit(), 0);
    }
    Pipeline p(definition());
    EXPECT_EQ(p.start(src, ro, args), -18);
    EXPECT_FALSE(p.lastErrorText().empty());
    EXPECT_EQ(committedRows(), 0);
}

// Needs no database. Codes without a text of their own, the success code 1 among them, give an
// empty string.
TEST(PipeErrorText, EveryCode) {
    const std::pair<int, const char*> texts[] = {
        {-1, "Pipe open failed"},
        {-2, "Too many columns"},
        {-3, "Table already exists"},
        {-4, "Table does not exist"},
        {-5, "Missing connection"},
        {-6, "Wrong arguments"},
        {-7, "Column mismatch"},
        {-8, "Fatal SQL error in source"},
        {-9, "Fatal SQL error in destination"},
        {-10, "Maximum number of errors exceeded"},
        {-11, ""},
        {-12, "Bad table syntax"},
        {-13, "Key required but not supplied"},
        {-14, ""},
        {-15, "Pipe already in progress"},
        {-16, "Error in source database"},
        {-17, "Error in destination database"},
        {-18, "Destination database is read-only"},
        {-19, ""},
        {1, ""},
    };
    for (const auto& [code, text] : texts) EXPECT_EQ(db::pipeErrorText(code), text) << code;
}

INSTANTIATE_TEST_SUITE_P(AllBackends, PipelineTest, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
