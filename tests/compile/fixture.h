#pragma once
// A small census for the compilation runs: two districts of state 23 with schools in two years,
// a third district with schools only in an earlier year, and stand-in builders that record each
// call (name, arguments, district, what the progress window showed).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compile/driver.h"
#include "platform/runtime/context.h"
#include "tests/support/testdb.h"

namespace tavo::test {

struct BuilderCall {
    std::string name, args, district, st_repno, st_dist, st_state;
};

class CompileFixture : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;

    // Registers a stand-in that records its call; `fail` makes it report a database error for
    // that district as builders do (its own box, then return).
    void exec(const std::string& sql) { ASSERT_EQ(tran.executeImmediate(sql), 0) << sql << ": " << tran.SQLErrText; }
    void standIn(const std::string& name, const std::string& failFor = {});
    // Registers stand-ins for every builder of the sets.
    void standInAll();
    std::vector<std::string> calledNames() const;
    // Checkbit of every KeyVar row of a district and year, "1" / "0" per school.
    std::string checkbits(const std::string& dist, const std::string& year);

    std::unique_ptr<TestDb> dbx;
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    rt::ScriptedServices ui;
    std::unique_ptr<rt::Context> ctx;
    std::unique_ptr<compile::CompileDriver> drv;
    std::vector<BuilderCall> calls;
    std::int64_t now = 0;  // the driver's clock: +100 ms at each reading
};

}  // namespace tavo::test
