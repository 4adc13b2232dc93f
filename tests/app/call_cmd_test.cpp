// tavo call: one global function called by name; what it leaves pending is committed when it
// went to its end, on every backend.
#include <gtest/gtest.h>

#include "census/tables.h"
#include "platform/db/schema.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

class CallCommand : public ::testing::TestWithParam<test::Backend> {};

// The two tables that make a database a census (a command that writes refuses any other), and
// nothing else of it.
void censusTables(const test::TestDb& dbx) {
    db::Transaction t;
    dbx.connect(t);
    for (const char* name : {"KARVO_Master", "KARVO_District"})
        ASSERT_EQ(db::createTableIfMissing(t, *census::table(name)), 0);
    ASSERT_EQ(t.commit(), 0);
}

TEST_P(CallCommand, KeepsTheTablesACreatorLeftPending) {
    test::TestDb dbx(GetParam());
    ASSERT_NO_FATAL_FAILURE(censusTables(dbx));
    const test::TavoResult r = test::runTavo({"call", "f_create_karvo_repcard", "--db", dbx.connectString()});
    ASSERT_EQ(r.code, 0) << r.output;
    db::Transaction t;
    dbx.connect(t);
    EXPECT_TRUE(db::tableExists(t, "DRC_05061"));
}

TEST_P(CallCommand, UnknownFunctionIsAUsageError) {
    test::TestDb dbx(GetParam());
    ASSERT_NO_FATAL_FAILURE(censusTables(dbx));
    const test::TavoResult r = test::runTavo({"call", "f_no_such_builder", "--db", dbx.connectString()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("no global function named f_no_such_builder"), std::string::npos) << r.output;
}

// A function that fails without a stop icon fails the call all the same: the view builder over a
// census without its examination tables shows its box and returns -1.
TEST_P(CallCommand, AFailureWithoutAStopIconExitsWithOne) {
    test::TestDb dbx(GetParam());
    ASSERT_NO_FATAL_FAILURE(censusTables(dbx));
    const test::TavoResult r = test::runTavo({"call", "f_create_views_examresult", "--db", dbx.connectString()});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("Error in creating View"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Backends, CallCommand, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
