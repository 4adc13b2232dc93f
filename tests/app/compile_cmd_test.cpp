// tavo compile from the command line: argument checks, confirmations and exit codes, on every
// backend. The builders of the run are the program's own, so a run that reaches a builder not
// yet available stops with the runtime failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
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
        // Whichever part finds the mistake, the message closes with the command's own help line.
        {{"compile", "--db", db, "--year", "2012-13", "--family", "old", "--all"}, 2,
         "\nRun 'tavo compile --help' for more information.\n"},
        {{"compile", "--db", db, "--year", "2012-13"}, 2,
         "the analytical run needs --all or --district CODE\nRun 'tavo compile --help' for more information.\n"},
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

// Databases a compilation cannot read: it says so and fails, it never reports success.
TEST(CompileCommandDamaged, UnreadableDatabasesFailWithAMessage) {
    test::TempDir dir;
    auto write = [&](const std::string& name, const std::string& bytes) {
        FILE* f = std::fopen(dir.file(name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return dir.file(name);
    };
    // A census cut off half-way through its file.
    std::string whole;
    {
        test::TestDb full(test::Backend::SQLite);
        db::Transaction t;
        full.connect(t);
        for (const char* name : {"KARVO_District", "KARVO_Master", "KARVO_KeyVar"})
            ASSERT_EQ(db::createTableIfMissing(t, *census::table(name)), 0) << t.SQLErrText;
        for (int s = 0; s < 3000; ++s)
            ASSERT_EQ(t.execute("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, Checkbit) VALUES (?, '2012-13', ?, 1)",
                                {std::to_string(23010100000LL + s), s % 2 ? "2301" : "2302"}),
                      0);
        ASSERT_EQ(t.commit(), 0);
        ASSERT_EQ(t.executeImmediate("PRAGMA wal_checkpoint(TRUNCATE)"), 0);
        t.disconnect();
        FILE* f = std::fopen(full.connectString().substr(7).c_str(), "rb");
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) whole.append(buf, n);
        std::fclose(f);
    }
    ASSERT_GT(whole.size(), 8192u);
    std::vector<std::pair<std::string, std::string>> dbs = {
        {"empty file", write("empty.db", "")},
        {"not a database", write("text.db", std::string(4096, 'x'))},
        {"truncated", write("cut.db", whole.substr(0, whole.size() / 2))},
        {"a folder", dir.path()},
    };
    std::unique_ptr<test::TestDb> pg;
    if (test::backends().size() > 1) {
        pg = std::make_unique<test::TestDb>(test::Backend::PostgreSQL);
        dbs.push_back({"empty PostgreSQL database", pg->connectString()});
    }
    for (const auto& [what, conn] : dbs) {
        for (const char* district : {"--all", "2301"}) {
            std::vector<std::string> args = {"compile", "--db", conn, "--year", "2012-13", "--yes"};
            if (std::string(district) == "--all") args.push_back("--all");
            else args.insert(args.end(), {"--district", district});
            const test::TavoResult r = runTavo(args);
            SCOPED_TRACE(what + " " + district);
            EXPECT_EQ(r.code, 1) << r.output;
            EXPECT_EQ(r.output.find("successfully"), std::string::npos) << r.output;
            EXPECT_TRUE(r.output.find("could not be") != std::string::npos ||
                        r.output.find("is not in the database") != std::string::npos ||
                        r.output.find("the database holds no census") != std::string::npos ||
                        r.output.find("cannot connect to the database") != std::string::npos)
                << r.output;
        }
    }
}

// The log's block lines: a builder's first line names its own first block, never the last block
// of the builder before it (which the window still shows when the next builder names itself).
TEST(CompileCommandLog, EachBuilderBeginsAtItsFirstBlock) {
    test::TempDir dir;
    const std::string db = dir.file("census.db");
    ASSERT_EQ(runTavo({"demo-db", db, "--schools", "200"}).code, 0);
    const test::TavoResult r =
        runTavo({"compile", "--db", db, "--year", "2012-13", "--all", "--tick", "school,grading", "--yes"});
    ASSERT_EQ(r.code, 0) << r.output;
    std::istringstream lines(r.output);
    std::string line, builder;
    int builders = 0;
    while (std::getline(lines, line)) {
        // "  F_Name  230105 - Block - 2/5"
        if (line.rfind("  F_", 0) != 0) continue;
        const std::string name = line.substr(2, line.find("  ", 2) - 2);
        if (name == builder) continue;
        builder = name;
        ++builders;
        EXPECT_NE(line.find(" - 1/"), std::string::npos) << line << " in\n" << r.output;
    }
    EXPECT_GE(builders, 2) << r.output;
}
