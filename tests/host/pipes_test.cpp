/*
 * Runs the teacher pipe from one connection to another on the same test database and counts the
 * rows that arrive. The second run goes over the target the first one filled, so it meets a row
 * already there.
 */
#include <gtest/gtest.h>

#include "platform/ui/host_services.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace tavo::host { void registerPipes(); }

namespace {

class TeacherPipe : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        src.connect(s);
        src.connect(d);
        s.execute("CREATE TABLE KARVO_Teacher (SchCd CHAR(11), Ac_Year CHAR(7), SlNo INTEGER, Category INTEGER)");
        // For 2012-13 and 0901 only the first row passes: the second has category 1, the third
        // another district, the fourth another year.
        s.execute("INSERT INTO KARVO_Teacher VALUES ('09010000101', '2012-13', 1, 5), ('09010000102', '2012-13', 1, 1), "
                  "('09020000201', '2012-13', 2, 5), ('09010000101', '2011-12', 1, 5)");
        // The key tells a teacher already copied from a new one.
        s.execute("CREATE TABLE KARVO_Teacher_RTE (SCHCD CHAR(11) NOT NULL, AC_YEAR CHAR(7) NOT NULL, "
                  "SLNO INTEGER NOT NULL, CATEGORY INTEGER, PRIMARY KEY (SCHCD, AC_YEAR, SLNO))");
        ASSERT_EQ(s.commit(), 0);
        host::registerPipes();
    }
    void TearDown() override {
        s.disconnect();
        d.disconnect();
    }
    // Counts the target's rows over the source connection; -1 stays if the query fails, so a
    // failure cannot pass for an empty table.
    std::int64_t copied() {
        std::int64_t n = -1;
        s.commit();  // ends the source's read, so it sees what the destination committed
        s.selectInto("SELECT COUNT(*) FROM KARVO_Teacher_RTE", {}, {&n});
        s.commit();
        return n;
    }
    test::TestDb src{GetParam()};
    db::Transaction s, d;
};

TEST_P(TeacherPipe, CopiesThePartTimeInstructorsOfTheYearAndDistrict) {
    ui::uo_pipe p;
    p.DataObject = "P_KARVO_TEACHER_RTE";
    std::vector<db::PipeRowError> errs;
    ASSERT_EQ(p.Start(s, d, &errs, {db::Value("2012-13"), db::Value("0901")}), 1);
    EXPECT_EQ(p.RowsWritten(), 1);
    EXPECT_EQ(copied(), 1);
    // Every district: the teacher copied before is updated, not copied twice.
    ASSERT_EQ(p.Start(s, d, &errs, {db::Value("2012-13"), db::Value("")}), 1);
    // The count is of this run alone: both category 5 rows of the year are read, and the target
    // holds 2 rows, not 3.
    EXPECT_EQ(p.RowsRead(), 2);
    EXPECT_EQ(copied(), 2);
    EXPECT_TRUE(errs.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, TeacherPipe, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
