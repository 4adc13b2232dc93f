// tavo compile from the command line: argument checks, confirmations and exit codes, on every
// backend. The builders of the run are the program's own, so a run that reaches a builder not
// yet available stops with the runtime failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "census/tables.h"
#include "platform/db/schema.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

using test::runTavo;

class CompileCommand : public ::testing::TestWithParam<test::Backend> {};

}  // namespace

TEST_P(CompileCommand, ConfirmsAndReportsFailures) {
    test::TestDb dbx(GetParam());
    {
        db::Transaction t;
        dbx.connect(t);
        for (const char* name : {"KARVO_District", "KARVO_Master", "KARVO_KeyVar", "KARVO_Cycle", "KARVO_SchMgt"}) {
            db::TableDef def = *census::table(name);
            def.keyName.clear();  // the database names the key (a key named like its table clashes on PostgreSQL)
            ASSERT_EQ(db::createTableIfMissing(t, def), 0) << name << ": " << t.SQLErrText;
        }
        for (const char* sql : {
                 "INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2301', 'NORTH', 'Lakeland', '2000-01', 5, 8)",
                 "INSERT INTO KARVO_Master (SchCd, Ac_Year) VALUES ('23010100101', '2012-13')",
                 "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, Checkbit) VALUES ('23010100101', '2012-13', '2301', 0)",
             })
            ASSERT_EQ(t.executeImmediate(sql), 0) << sql << ": " << t.SQLErrText;
        ASSERT_EQ(t.commit(), 0);
    }
    const std::string db = dbx.connectString();
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"compile", "--db", db, "--year", "2012-13"}, 2, "the analytical run needs --all or --district CODE"},
        {{"compile", "--db", db, "--year", "2012-13", "--all", "--district", "2301"}, 2, "give --all or --district, not both"},
        {{"compile", "--db", db, "--year", "2012'13", "--all"}, 2, "the year '2012'13' does not read like 2012-13"},
        {{"compile", "--db", db, "--year", "2012-13", "--district", "23;1"}, 2, "the district code '23;1' is not four"},
        {{"compile", "--db", db, "--year", "2012-13", "--family", "old", "--all"}, 2, "--family: old not in {analytical,"},
        // A year or district the database does not hold is named, before anything runs.
        {{"compile", "--db", db, "--year", "1999-00", "--district", "2301", "--yes"}, 1, "the year 1999-00 is not in the database (its years: 2012-13)"},
        {{"compile", "--db", db, "--year", "2012-13", "--district", "9999", "--tick", "school,grading", "--yes"}, 1, "the district 9999 is not in the database (its districts: 2301)"},
        // Without --yes the confirmation is answered No: nothing is compiled.
        {{"compile", "--db", db, "--year", "2012-13", "--district", "2301"}, 1, "-> No (give --yes to confirm)"},
        {{"compile", "--db", db, "--year", "2012-13", "--all"}, 1, "Data is available for 1 districts."},
    };
    for (const auto& c : cases) {
        const test::TavoResult r = runTavo(c.args);
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("District : "), std::string::npos) << r.output;
    }
    db::Transaction t;
    dbx.connect(t);
    std::int64_t checked = -1;
    ASSERT_EQ(t.selectInto("SELECT SUM(Checkbit) FROM KARVO_KeyVar", {}, {&checked}), 0);
    EXPECT_EQ(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, CompileCommand, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
