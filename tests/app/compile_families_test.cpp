// tavo compile --family: the pre-designed school reports, village data and re-compilation runs
// from the command line, with their records and marks, on every backend.
#include <gtest/gtest.h>

#include <string>

#include "census/tables.h"
#include "tests/support/demo_session.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

using test::runTavo;

class CompileFamilies : public ::testing::TestWithParam<test::Backend> {};

std::string rowsText(db::Transaction& t, const std::string& sql) {
    db::ResultSet rs;
    EXPECT_EQ(t.query(sql, {}, rs), 0) << sql << ": " << t.SQLErrText;
    std::string out;
    for (const auto& r : rs.rows) {
        if (!out.empty()) out += ";";
        for (size_t k = 0; k < r.size(); ++k) out += (k ? "," : "") + r[k].toString();
    }
    return out;
}

// The census tables with the given rows, then the result tables as `tavo setup` makes them.
void prepareCensus(test::TestDb& dbx, const std::vector<std::string>& rows) {
    db::Transaction t;
    dbx.connect(t);
    ASSERT_EQ(census::createCensusTables(t), 0) << t.SQLErrText;
    for (const auto& sql : rows) ASSERT_EQ(t.executeImmediate(sql), 0) << sql << ": " << t.SQLErrText;
    ASSERT_EQ(t.commit(), 0);
    ASSERT_EQ(runTavo({"setup", "--db", dbx.connectString()}).code, 0);  // KARVO_R_Process among them
}

// tavo with the arguments and those of a case; checks its exit code and that it says the text.
test::TavoResult runCase(std::vector<std::string> args, const std::vector<std::string>& more, int code,
                         const char* says) {
    args.insert(args.end(), more.begin(), more.end());
    test::TavoResult r = runTavo(args);
    EXPECT_EQ(r.code, code) << r.output;
    EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
    return r;
}

}  // namespace

TEST_P(CompileFamilies, SchoolVillageAndRecompileRuns) {
    test::TestDb dbx(GetParam());
    const std::string db = dbx.connectString();
    prepareCensus(dbx, {
        "INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2301', 'NORTH', 'Lakeland', '2000-01', 5, 8)",
        "INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2302', 'SOUTH', 'Lakeland', '2000-01', 5, 8)",
        "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, Checkbit) VALUES ('23010100101', '2012-13', '2301', 0)",
        "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, Checkbit) VALUES ('23020100101', '2012-13', '2302', 0)",
        "INSERT INTO KARVO_VilMaster (VilCd, Ac_Year, CheckBit) VALUES ('230101001', '2012-13', 0)",
    });
    if (HasFatalFailure()) return;
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
        const char* records;   // KARVO_R_Process afterwards: process, year, modified
        const char* checkbit;  // KARVO_KeyVar afterwards, by school
        const char* villages;  // KARVO_VilMaster's marks afterwards
    };
    const std::vector<Case> cases = {
        {{"--family", "school", "--district", "2301", "--district", "2302"}, 2, "the school run compiles the whole year", "", "0;0", "0"},
        {{"--family", "school"}, 1, "-> No (give --yes to confirm)", "", "0;0", "0"},
        // The builders count every district of the year: every district is marked compiled, not
        // only the drop-down's (the first by name, NORTH).
        {{"--family", "school", "--yes"}, 0, "Compilation for year '2012-13' over in Total Time Elapsed : ", "1,2012-13,0",
         "1;1", "0"},
        {{"--family", "village", "--yes"}, 0, "Report on summary / indicators part III", "1,2012-13,0;2,2012-13,0",
         "1;1", "1"},
        // Every district compiled and the run's record unchanged: refused, whatever the district.
        {{"--family", "school", "--district", "2302", "--yes"}, 1, "The data is already compiled for the year : '2012-13'!",
         "1,2012-13,0;2,2012-13,0", "1;1", "1"},
        {{"--family", "school", "--yes"}, 1, "The data is already compiled for the year : '2012-13'!",
         "1,2012-13,0;2,2012-13,0", "1;1", "1"},
        {{"--family", "recomp", "--yes"}, 2, "the recomp run needs --all or --district CODE", "1,2012-13,0;2,2012-13,0", "1;1", "1"},
        // Marks the year's records (the village records too) and NORTH's schools, then compiles
        // NORTH (the school base table).
        {{"--family", "recomp", "--district", "2301", "--yes"}, 0, "Marked for re-compilation: 2012-13",
         "1,2012-13,1;2,2012-13,1", "1;1", "0"},
    };
    for (const auto& c : cases) {
        const test::TavoResult r = runCase({"compile", "--db", db, "--year", "2012-13"}, c.args, c.code, c.says);
        db::Transaction t;
        dbx.connect(t);
        EXPECT_EQ(rowsText(t, "SELECT Process_Id, Ac_Year, Data_Modified FROM KARVO_R_Process ORDER BY Process_Id"),
                  c.records)
            << r.output;
        EXPECT_EQ(rowsText(t, "SELECT Checkbit FROM KARVO_KeyVar ORDER BY SchCd"), c.checkbit) << r.output;
        EXPECT_EQ(rowsText(t, "SELECT CheckBit FROM KARVO_VilMaster"), c.villages) << r.output;
    }
}

TEST_P(CompileFamilies, TickedBoxesChooseTheBuilders) {
    test::TestDb dbx(GetParam());
    const std::string db = dbx.connectString();
    std::vector<std::string> rows;
    for (const std::string d : {"2301", "2302"}) {
        const std::string sch = d + "0100101";
        rows.push_back("INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('" +
                       d + "', 'D" + d + "', 'Lakeland', '2000-01', 5, 8)");
        rows.push_back("INSERT INTO KARVO_Block (BlkCd, BlkName) VALUES ('" + d + "01', 'B" + d + "')");
        rows.push_back("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, SchCat, SchMgt, RurUrb, SchStatus, Checkbit) "
                       "VALUES ('" + sch + "', '2012-13', '" + d + "', 1, 1, 1, 0, 0)");
        rows.push_back("INSERT INTO KARVO_Master (SchCd, Ac_Year, DistCd, SchCat, SchMgt, RurUrb, SchStatus) VALUES ('" +
                       sch + "', '2012-13', '" + d + "', 1, 1, 1, 0)");
    }
    prepareCensus(dbx, rows);
    if (HasFatalFailure()) return;
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
        const char* based;   // the districts of KARVO_R_AnaRepByMCR afterwards
        const char* graded;  // and of KARVO_R_SchGrade
    };
    const std::vector<Case> cases = {
        {{"--tick", "school,marks"}, 2, "--tick: marks not in {school,grading,enrolment,teacher}", "", ""},
        {{"--tick", "school", "--family", "village"}, 2, "--tick goes with the analytical and edi runs, not village", "", ""},
        {{"--tick", "school"}, 0, "has successfully been compiled", "2301;2302", ""},
        {{"--tick", "school,grading"}, 0, "has successfully been compiled", "2301;2302", "2301;2302"},
        // The default boxes: the school, grading and enrolment builders of every district.
        {{}, 0, "F_Enr_ppstudent", "2301;2302", "2301;2302"},
    };
    for (const auto& c : cases) {
        const test::TavoResult r =
            runCase({"compile", "--db", db, "--year", "2012-13", "--all", "--yes"}, c.args, c.code, c.says);
        db::Transaction t;
        dbx.connect(t);
        EXPECT_EQ(rowsText(t, "SELECT DISTINCT SUBSTR(SchCd, 1, 4) FROM KARVO_R_AnaRepByMCR ORDER BY 1"), c.based)
            << r.output;
        EXPECT_EQ(rowsText(t, "SELECT DISTINCT SUBSTR(SchCd, 1, 4) FROM KARVO_R_SchGrade ORDER BY 1"), c.graded)
            << r.output;
    }
}

// Grading reads the totals that the base table rebuilds from the census: after a correction of
// the census enrolment, the one run grades on the corrected totals, not on the stale ones.
TEST_P(CompileFamilies, GradingReadsTheTotalsRebuiltInTheSameRun) {
    test::TestDb dbx(GetParam());
    const std::string db = dbx.connectString();
    const std::string sch = "23010100101";
    prepareCensus(
        dbx,
        {
            "INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2301', "
            "'NORTH', 'Lakeland', '2000-01', 5, 8)",
            "INSERT INTO KARVO_Block (BlkCd, BlkName) VALUES ('230101', 'B1')",
            "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, SchCat, SchMgt, RurUrb, SchStatus, Checkbit) VALUES ('" +
                sch + "', '2012-13', '2301', 1, 1, 1, 0, 0)",
            "INSERT INTO KARVO_Master (SchCd, Ac_Year, DistCd, SchCat, SchMgt, RurUrb, SchStatus) VALUES ('" + sch +
                "', '2012-13', '2301', 1, 1, 1, 0)",
            // The census says 120 pupils; the totals of an earlier compilation still say 10.
            "INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B) VALUES ('" + sch +
                "', '2012-13', 1, 1, 120)",
            "INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB) VALUES ('" + sch + "', '2012-13', 10)",
        });
    if (HasFatalFailure()) return;
    runCase({"compile", "--db", db, "--year", "2012-13", "--district", "2301", "--yes", "--tick", "school,grading"}, {},
            0, "has successfully been compiled");
    db::Transaction t;
    dbx.connect(t);
    // 100 pupils and more give the enrolment mark 4; 10 would give 0.
    EXPECT_EQ(rowsText(t, "SELECT SchCd, V1_ENROLLMENT FROM KARVO_R_SchGrade"), sch + ",4");
}


// The compilation window's synchronisation boxes on the command line: --update-keyvar with
// --exclude-rte synchronises each district before it is compiled and removes its category-5
// teachers; without them the teachers stay; the two refuse the runs they do not belong to.
TEST_P(CompileFamilies, TheWindowsSynchronisationBoxesHaveTheirOptions) {
    test::TestDb dbx(GetParam());
    const std::string db = dbx.connectString();
    ASSERT_NO_FATAL_FAILURE(test::writeDemo(dbx, test::DemoCensus().of(40)));
    ASSERT_EQ(runTavo({"setup", "--db", db}).code, 0);
    std::string school;
    {
        db::Transaction t;
        dbx.connect(t);
        ASSERT_EQ(t.selectInto("SELECT MIN(SchCd) FROM KARVO_KeyVar WHERE Ac_Year = '2012-13'", {}, {&school}), 0);
        ASSERT_EQ(t.executeImmediate("INSERT INTO KARVO_Teacher (SchCd, Ac_Year, SlNo, Category) VALUES ('" + school +
                                     "', '2012-13', 9901, 5)"),
                  0)
            << t.SQLErrText;
        ASSERT_EQ(t.commit(), 0);
    }
    const std::string district = school.substr(0, 4);
    auto rteTeachers = [&] {
        db::Transaction t;
        dbx.connect(t);
        return rowsText(t, "SELECT COUNT(*) FROM KARVO_Teacher WHERE Ac_Year = '2012-13' AND Category = 5 AND SchCd = '" +
                               school + "'");
    };
    const std::vector<std::string> run = {"compile", "--db", db, "--year", "2012-13", "--district", district, "--tick",
                                          "school", "--yes"};
    struct Case {
        std::vector<std::string> more;
        int code;
        const char* says;
        const char* teachers;  // category-5 teachers of the school afterwards
    } cases[] = {
        {{"--exclude-rte"}, 2, "give --update-keyvar too", "1"},
        {{}, 0, "successfully", "1"},
        {{"--update-keyvar", "--exclude-rte"}, 0, "successfully", "0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.more.empty() ? std::string("no option") : k.more.back());
        runCase(run, k.more, k.code, k.says);
        EXPECT_EQ(rteTeachers(), k.teachers);
    }
    runCase({"compile", "--db", db, "--year", "2012-13", "--family", "village"}, {"--update-keyvar"}, 2,
            "--update-keyvar goes with the analytical, edi and recomp runs, not village");
}
INSTANTIATE_TEST_SUITE_P(Backends, CompileFamilies, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
