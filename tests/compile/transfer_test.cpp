// The enrolment transfer: the 2009 item table's class totals copied into the enrolment totals over
// a second connection (insert, update-else-insert, commit every 100 rows, stop at the 100th row in
// error, the error list and the boxes); and the transfer progress window's model.
#include <gtest/gtest.h>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "compile/transfer.h"
#include "platform/db/schema.h"
#include "platform/runtime/pipes.h"
#include "platform/runtime/progress_transfer.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

constexpr const char* kPipe = "p_enrolment09_to_totenrolment2012";

// Source and destination are the same test database, but the transfer reaches it over a connection
// of its own, opened from g.cnt_string. Whatever a test prepares through tran therefore has to be
// committed before the transfer is called.
class EnrolmentTransfer : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        compile::registerTransferPipes();
        dbx = std::make_unique<test::TestDb>(GetParam());
        dbx->connect(tran);
        // A copy, so that clearing the key name does not change the shared table definition.
        db::TableDef src = *census::table("KARVO_Enrolment09");
        src.keyName.clear();
        ASSERT_EQ(db::createTableIfMissing(tran, src), 0) << tran.SQLErrText;
        g.cnt_string = dbx->connectString();
        ctx = std::make_unique<rt::Context>(rt::Context{registry, g, tran, ui});
    }
    // ASSERT_EQ leaves only this helper when the statement fails. The test is marked as failed,
    // but its next line still runs.
    void exec(const std::string& sql) { ASSERT_EQ(tran.executeImmediate(sql), 0) << sql << ": " << tran.SQLErrText; }
    // An empty check creates the table from the catalogue's definition. Any other text becomes a
    // CHECK constraint, which lets a test choose the rows that the database itself will refuse.
    void createTotals(const std::string& check) {
        if (check.empty()) {
            db::TableDef dst = *catalogue::resultTable("KARVO_TotEnrolment");
            dst.keyName.clear();
            ASSERT_EQ(db::createTableIfMissing(tran, dst), 0) << tran.SQLErrText;
        } else {
            // The same columns, with a check that refuses some rows.
            std::string sql = "CREATE TABLE KARVO_TotEnrolment (SchCd VARCHAR(11) NOT NULL, Ac_Year VARCHAR(7) NOT NULL";
            // Adds the 24 class columns from C1_TotB and C1_TotG to C12_TotB and C12_TotG.
            for (int k = 1; k <= 12; ++k)
                for (const char* s : {"B", "G"}) sql += ", C" + std::to_string(k) + "_Tot" + s + " INTEGER";
            sql += ", PRIMARY KEY (SchCd, Ac_Year), CHECK (" + check + "))";
            exec(sql);
        }
        ASSERT_EQ(tran.commit(), 0);
    }
    // One item row of a school.
    void item(const std::string& school, const std::string& year, int group, int caste, int c1b, int c12g) {
        // Only the first class's boys and the twelfth class's girls are given; the other classes
        // are left out of the insert, and their totals are expected to come out as 0.
        exec("INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B, C12_G) VALUES ('" + school +
             "', '" + year + "', " + std::to_string(group) + ", " + std::to_string(caste) + ", " + std::to_string(c1b) +
             ", " + std::to_string(c12g) + ")");
    }
    // Gives the table as one string, with commas between columns and semicolons between rows,
    // sorted so that the order does not depend on the backend. C2_TotB stands for the classes
    // without any item data.
    std::string totals() {
        db::ResultSet rs;
        EXPECT_EQ(tran.query("SELECT SchCd, Ac_Year, C1_TotB, C2_TotB, C12_TotG FROM KARVO_TotEnrolment ORDER BY SchCd, "
                             "Ac_Year",
                             {}, rs),
                  0)
            << tran.SQLErrText;
        std::string out;
        for (const auto& r : rs.rows) {
            if (!out.empty()) out += ";";
            for (size_t k = 0; k < r.size(); ++k) out += (k ? "," : "") + r[k].toString();
        }
        return out;
    }
    std::int64_t rows() {
        // Starts at -1 so that a failed query cannot be mistaken for an empty table.
        std::int64_t n = -1;
        tran.selectInto("SELECT COUNT(*) FROM KARVO_TotEnrolment", {}, {&n});
        return n;
    }

    // Members are destroyed in reverse order: the context goes first, then the objects it was
    // built from, and the test database last, after the transaction connected to it.
    std::unique_ptr<test::TestDb> dbx;
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    rt::ScriptedServices ui;
    std::unique_ptr<rt::Context> ctx;
};

// Builds an 11-character code in district 2301, for example 23010000001 for 1. The number may have
// at most seven digits, because the padding length is an unsigned subtraction from 7.
std::string school(int n) {
    std::string s = std::to_string(n);
    return "2301" + std::string(7 - s.size(), '0') + s;
}

}  // namespace

TEST_P(EnrolmentTransfer, SumsCasteGroupsInsertsAndUpdates) {
    createTotals("");
    item(school(1), "2012-13", 1, 1, 10, 1);
    item(school(1), "2012-13", 1, 4, 5, 2);
    item(school(1), "2012-13", 1, 5, 100, 100);  // caste 5 is not summed
    item(school(1), "2012-13", 2, 1, 100, 100);  // nor another item group
    item(school(2), "2012-13", 1, 2, 7, 0);
    item(school(3), "2012-13", 1, 5, 9, 9);      // no caste group 1 to 4: no row
    item(school(4), "2011-12", 1, 1, 8, 8);      // another year
    // A school already in the totals is updated, its other classes set from the item table.
    exec("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB, C2_TotB, C12_TotG) VALUES ('" + school(2) +
         "', '2012-13', 99, 99, 99)");
    ASSERT_EQ(tran.commit(), 0);
    std::vector<db::PipeRowError> errors;
    // School 1 gets 10 + 5 = 15 boys and 1 + 2 = 3 girls from castes 1 and 4. School 2 has its
    // three 99s replaced by 7, 0 and 0, so an update overwrites and does not add.
    EXPECT_EQ(compile::transferEnrolmentTotals(*ctx, "2012-13", errors), 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(totals(), school(1) + ",2012-13,15,0,3;" + school(2) + ",2012-13,7,0,0");
    EXPECT_EQ(g.gyear.value_or(""), "2012-13");
}

TEST_P(EnrolmentTransfer, CommitsEveryHundredAndStopsAtTheHundredthError) {
    // 130 schools that fit, then 101 that the destination refuses.
    createTotals("C1_TotB < 1000");
    // The first 130 rows pass the check with 1, and the rest fail it with 5000. The commit after
    // row 100 leaves 30 good rows open, and the 100th refusal comes at school 230, so school 231
    // is never tried. Of the 130 accepted rows only 100 remain.
    for (int k = 1; k <= 231; ++k) item(school(k), "2012-13", 1, 1, k <= 130 ? 1 : 5000, 0);
    ASSERT_EQ(tran.commit(), 0);
    ui.expect(std::string("Error in Pipe Object : ") + kPipe, 1, "Maximum number of errors exceeded");
    std::vector<db::PipeRowError> errors;
    EXPECT_EQ(compile::transferEnrolmentTotals(*ctx, "2012-13", errors), db::kPipeTooManyErrors);
    EXPECT_EQ(errors.size(), 100u);
    // The rows after the last commit are rolled back with the stop.
    EXPECT_EQ(rows(), 100);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST_P(EnrolmentTransfer, RowsInErrorBelowTheLimitAreSaid) {
    createTotals("C1_TotB < 1000");
    item(school(1), "2012-13", 1, 1, 1, 0);
    item(school(2), "2012-13", 1, 1, 5000, 0);
    ASSERT_EQ(tran.commit(), 0);
    ui.expect(std::string("Error in Pipe Object : ") + kPipe, 1);
    std::vector<db::PipeRowError> errors;
    // Refused rows below the limit do not make the transfer fail: it returns 1 as for a clean
    // copy, so a caller has to look at the error list to learn of them.
    EXPECT_EQ(compile::transferEnrolmentTotals(*ctx, "2012-13", errors), 1);
    ASSERT_EQ(errors.size(), 1u);
    // The error entry keeps the refused row's values, with the school code first.
    EXPECT_EQ(errors[0].row.at(0).toString(), school(2));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // Only the start of the text is compared, as the rest gives the detail of the error.
    EXPECT_EQ(ui.boxes[0].text.rfind("1 row(s) in error : ", 0), 0u) << ui.boxes[0].text;
    // The accepted row is kept although the other one was refused.
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST_P(EnrolmentTransfer, FailedConnectionAndMissingTable) {
    createTotals("");
    const std::string good = g.cnt_string;
    g.cnt_string = "/nonexistent-folder/none/census.db";
    ui.expect("Error in connection to Tran_SOrcl", 1);
    std::vector<db::PipeRowError> errors;
    // A failed connection gives 0, which differs both from the 1 of a finished transfer and from
    // the negative codes of the pipeline.
    EXPECT_EQ(compile::transferEnrolmentTotals(*ctx, "2012-13", errors), 0);
    // The destination table missing: the pipeline's code and text under the pipe's title.
    g.cnt_string = good;
    exec("DROP TABLE KARVO_TotEnrolment");
    item(school(1), "2012-13", 1, 1, 1, 0);
    // Makes the dropped table and the new item row visible to the transfer's own connection.
    ASSERT_EQ(tran.commit(), 0);
    ui.expect(std::string("Error in Pipe Object : ") + kPipe, 1);
    const int rc = compile::transferEnrolmentTotals(*ctx, "2012-13", errors);
    EXPECT_LT(rc, 0);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, db::pipeErrorText(rc));
    // Guards the comparison above, which would also hold if both texts were empty.
    EXPECT_FALSE(ui.boxes[1].text.empty());
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrolmentTransfer, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

// ---- the transfer progress window ----

namespace {

// Drives the window's model without a window or real time. The clock reads the member now, in
// milliseconds, so a test moves time on by assigning to it.
struct TransferModel : ::testing::Test {
    rt::ProgressTransfer m;
    std::int64_t now = 1000;
    void SetUp() override {
        m.clock = [this] { return now; };
        m.timeOfDay = [] { return std::string("15:40:07"); };
    }
    void ticks(int n) {
        for (int k = 0; k < n; ++k) m.timerTick();
    }
};

}  // namespace

// The first opening clears what an earlier transfer left behind and takes the start time from the
// clock. While the window is open, a further call changes nothing shown.
TEST_F(TransferModel, OpeningGivesAFreshWindow) {
    m.st_mess = "old";
    m.lb_1 = {"old line"};
    m.ensureOpen();
    EXPECT_TRUE(m.open);
    EXPECT_EQ(m.st_starttime, "Start Time : 15:40:07");
    EXPECT_EQ(m.st_1, "Time elapsed :");
    EXPECT_EQ(m.st_mess, "");
    EXPECT_TRUE(m.lb_1.empty());
    EXPECT_EQ(m.i, 1);
    EXPECT_EQ(m.start_time, 1000);
    // Opening again keeps what is shown.
    m.st_mess = "Connecting to source database...";
    m.ensureOpen();
    EXPECT_EQ(m.st_mess, "Connecting to source database...");
}

TEST_F(TransferModel, AnimationAndElapsedTime) {
    m.ensureOpen();
    // The expected values follow from starting points of 193 for the document and 65 for the bar.
    // After 86 ticks the document is at 193 + 86 * 15 = 1483, past 1475, so tick 87 starts it
    // again at 208. The bar reaches 65 + 93 * 15 = 1460 and goes back to 65 on tick 94. On tick
    // 101 the counter returns to 1 and the document stays at 403 while the bar still grows.
    struct Case {
        int ticks;  // from opening
        int docX, bar, i;
    };
    // The document moves 15 a tick and starts again past 1475; the bar grows 15 and starts again
    // past 1450; every 101st tick the document rests.
    const std::vector<Case> cases = {
        {1, 208, 80, 2}, {86, 1483, 1355, 87}, {87, 208, 1370, 88}, {93, 298, 1460, 94},
        {94, 313, 65, 95}, {100, 403, 155, 101}, {101, 403, 170, 1}, {102, 418, 185, 2},
    };
    // The cases count ticks from opening, so each step gives only the ticks still missing, and the
    // cases must stay in rising order.
    int done = 0;
    for (const Case& c : cases) {
        ticks(c.ticks - done);
        done = c.ticks;
        EXPECT_EQ(m.p_doc_x, c.docX) << c.ticks;
        EXPECT_EQ(m.r_bar, c.bar) << c.ticks;
        EXPECT_EQ(m.i, c.i) << c.ticks;
    }
    // Time is rounded to the nearest second, 2400 ms to 2 and 2600 ms to 3, and is not split into
    // minutes: 61499 ms shows as 61.
    const std::vector<std::pair<int, std::string>> elapsed = {
        {0, "Time elapsed : 0 Sec."}, {2400, "Time elapsed : 2 Sec."}, {2600, "Time elapsed : 3 Sec."},
        {61499, "Time elapsed : 61 Sec."}};
    for (const auto& [ms, text] : elapsed) {
        now = 1000 + ms;
        // The text is renewed by a tick, not by the clock alone.
        m.timerTick();
        EXPECT_EQ(m.st_1, text) << ms;
    }
}
