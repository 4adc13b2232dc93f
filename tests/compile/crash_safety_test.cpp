// A re-compilation marks each district to compile, committed, before its first builder and
// compiled only after its last; one compilation runs per database at a time.
#include <gtest/gtest.h>

#include <unistd.h>

#include "compile/compile_lock.h"
#include "tests/compile/fixture.h"

using namespace tavo;
using test::CompileFixture;

TEST_P(CompileFixture, RecompilationClearsTheMarkFirstAndSetsItOnlyAfterEveryBuilder) {
    standInAll();
    exec("UPDATE KARVO_KeyVar SET Checkbit = 1");
    ASSERT_EQ(tran.commit(), 0);
    // What another session sees of the district's mark while its base-table builder runs; the
    // builder fails for 2302.
    db::Transaction other;
    dbx->connect(other);
    std::map<std::string, std::int64_t> seen;
    registry.addFunction("f_sch_anarepbymcr_2012", [&](rt::Context& c, const rt::Args&) {
        const std::string d = c.g.isstatcd.value_or("");
        std::int64_t mx = -1;
        EXPECT_EQ(other.selectInto("SELECT MAX(Checkbit) FROM KARVO_KeyVar WHERE Ac_Year = '2012-13' AND DistCd = ?",
                                   {d}, {&mx}),
                  0);
        other.rollback();
        seen[d] = mx;
        if (d == "2302") c.ui.messageBox("Error in Inserting", "ORA-00001: unique constraint violated");
        return rt::Value(1);
    });
    drv->c.lb_year = "2012-13";
    drv->c.cbx_alldist = true;
    ui.expect("Compile Data for All Districts", 1);
    ui.expect("Error in Inserting", 1);
    ui.expect("Compile Data", 1);
    drv->cb_proceed_clicked();
    EXPECT_EQ(seen, (std::map<std::string, std::int64_t>{{"2301", 0}, {"2302", 0}}));
    EXPECT_EQ(checkbits("2301", "2012-13"), "11");
    EXPECT_EQ(checkbits("2302", "2012-13"), "0");  // not compiled completely: to compile
    EXPECT_EQ(checkbits("2301", "2011-12"), "11");  // another year is left alone
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST_P(CompileFixture, ASecondCompilationOfTheDatabaseIsRefused) {
    standInAll();
    db::Transaction other;
    dbx->connect(other);
    std::string why;
    compile::CompileLock running;
    ASSERT_EQ(running.take(other, why), compile::CompileLock::Result::Taken) << why;

    drv->c.lb_year = "2012-13";
    drv->c.cbx_alldist = true;
    ui.expect("Compile Data", 1);
    drv->cb_proceed_clicked();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(drv->databaseFailed());
    ASSERT_EQ(ui.boxes.size(), 1u);
    const std::string& text = ui.boxes[0].text;
    EXPECT_EQ(text.rfind("a compilation is already running on this database (started ", 0), 0u) << text;
    EXPECT_NE(text.find(" by "), std::string::npos) << text;
    EXPECT_NE(text.find(", process " + std::to_string(getpid()) + ")"), std::string::npos) << text;
    EXPECT_EQ(ui.boxes[0].icon, rt::Icon::StopSign);
    EXPECT_EQ(checkbits("2301", "2012-13"), "00");

    // Once the first has ended the next runs, and gives the lock back when it ends.
    running.release();
    ui.expect("Compile Data for All Districts", 1);
    ui.expect("Compile Data", 1, "Data for year \"2012-13\" has successfully been compiled.");
    drv->cb_proceed_clicked();
    EXPECT_FALSE(calls.empty());
    EXPECT_FALSE(drv->databaseFailed());
    EXPECT_EQ(checkbits("2301", "2012-13"), "11");
    EXPECT_EQ(running.take(other, why), compile::CompileLock::Result::Taken) << why;
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}
