#pragma once
// The compiled demo census the dispatcher inventories run on: 300 schools, the analytical
// compilation of the given years as a user runs it (the given ticks), and the first cluster of block 230101.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "census/demo.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

namespace tavo::test {

inline void compileDemo(const TestDb& dbx, std::initializer_list<const char*> years,
                        const char* ticks = "school,grading,enrolment") {
    {
        db::Transaction t;
        dbx.connect(t);
        census::DemoOptions opt;
        opt.schools = 300;
        ASSERT_EQ(census::generateDemo(t, opt), 0) << t.SQLErrText;
    }
    // The compilation stops at the first builder that is not part of the program yet; the tables
    // it has filled stay.
    for (const char* year : years) {
        const auto r = runTavo({"compile", "--db", dbx.connectString(), "--year", year, "--all", "--tick",
                                ticks, "--yes"});
        ASSERT_NE(r.output.find("Compile"), std::string::npos) << r.output;
    }
}

inline void firstCluster(db::Transaction& tran, std::string& cluster) {
    std::optional<std::string> cls;
    ASSERT_EQ(tran.selectInto("SELECT MIN(CluCd) FROM KARVO_Cluster WHERE SUBSTR(CluCd, 1, 6) = '230101'", {}, {&cls}),
              0)
        << tran.SQLErrText;
    cluster = cls.value_or("");
    ASSERT_FALSE(cluster.empty());
}

}  // namespace tavo::test
