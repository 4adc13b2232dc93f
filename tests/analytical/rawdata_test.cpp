// The raw-data grids on a small census: which schools and rows each selection lists, its
// columns, the record count and title, the boxes of a refused code, a rejected statement and an
// empty grid, and the year and place as literals that no quote can break.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "analytical/anareport.h"
#include "analytical/rawdata.h"
#include "analytical/report_surface.h"
#include "catalogue/result_tables.h"
#include "census/demo.h"
#include "census/raw_columns.h"
#include "census/tables.h"
#include "platform/db/text.h"
#include "tests/support/run_tavo.h"
#include "tests/support/session.h"

namespace tavo::test {
namespace {

// District 2301 with blocks 230101 (cluster 2301010001, village 230101001) and 230102; district
// 2302. Open schools A (230101, three teachers, enrolment of castes 1 and 3 besides a caste-5 and
// a group-2 row) and C (230102, its cluster and village unknown, no teachers or enrolment);
// B of unrecorded status, D closed, E of a management without a code row.
const char* const kA = "23010100101";
const char* const kC = "23010200201";

class RawData : public SessionTest {
protected:
    void SetUp() override {
        ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
        (void)catalogue::createResultTables(tran);
        exec("INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2301', 'North', 'Eastland'), "
             "('2302', 'South', 'Eastland')");
        exec("INSERT INTO KARVO_Block (BlkCd, BlkName) VALUES ('230101', 'Alpha'), ('230102', 'Beta'), "
             "('230201', 'Gamma')");
        exec("INSERT INTO KARVO_Cluster (CluCd, CluName) VALUES ('2301010001', 'Hill')");
        exec("INSERT INTO KARVO_Village (VilCd, VilName) VALUES ('230101001', 'Ford')");
        struct School {
            const char* code;
            const char* cluster;
            const char* status;
            int mgt;
        };
        const School schools[] = {{kA, "2301010001", "0", 1},
                                  {"23010100102", "2301010001", "NULL", 1},
                                  {kC, "2301020001", "0", 1},
                                  {"23020100101", "2302010001", "1", 1},
                                  {"23010100103", "2301010001", "0", 77}};
        for (const School& s : schools)
            for (const char* year : {"2012-13", "2011-12"}) {
                exec("INSERT INTO KARVO_School (SchCd, SchName) SELECT ?, ? WHERE NOT EXISTS (SELECT 1 FROM "
                     "KARVO_School WHERE SchCd = ?)",
                     {s.code, std::string("School ") + s.code, s.code});
                for (const char* table : {"KARVO_Master", "KARVO_KeyVar"})
                    exec(std::string("INSERT INTO ") + table +
                             " (SchCd, Ac_Year, CluCd, SchMgt, SchCat, RurUrb, SchStatus) VALUES (?, ?, ?, ?, 1, 1, " +
                             s.status + ")",
                         {s.code, year, s.cluster, s.mgt});
                exec("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Enr_B, Tch_M, Tch_Nr) "
                     "VALUES (?, ?, 1, ?, 1, 5, 2, 1)",
                     {s.code, year, s.mgt});
            }
        // A's teachers: male primary regular, female upper-primary, one of no recorded sex.
        exec("INSERT INTO KARVO_Teacher (SchCd, Ac_Year, SlNo, TchName, Sex, Cls_Taught, Post_Status) VALUES "
             "(?, '2012-13', 2, 'Second', 2, 4, NULL), (?, '2012-13', 1, 'First', 1, 3, 1), "
             "(?, '2012-13', 3, 'Third', NULL, NULL, 2), (?, '2011-12', 1, 'Older', 1, 1, 1)",
             {kA, kA, kA, kA});
        exec("INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B, C12_G) VALUES "
             "(?, '2012-13', 1, 1, 10, NULL), (?, '2012-13', 1, 3, 5, 2), (?, '2012-13', 1, 5, 100, 100), "
             "(?, '2012-13', 2, 1, 1000, 1000)",
             {kA, kA, kA, kA});
        exec("INSERT INTO KARVO_EntityMaster (Table_Id, Entity_Id, Entity_Desc) VALUES (30, 1, 'Ramp'), "
             "(31, 1, 'Physics lab'), (32, 1, 'Globe'), (32, 2, 'Microscope')");
        // A's new admissions, and its pupils by age of the social groups 0 (all) and 2.
        exec("INSERT INTO KARVO_NewAdd (SchCd, Ac_Year, C1_CurNewB, C1_CurNewG) VALUES (?, '2012-13', 4, 6)", {kA});
        exec("INSERT INTO KARVO_EnrAgeByCaste (SchCd, Ac_Year, AgeId, CasteId, C1B, C2G) VALUES "
             "(?, '2012-13', 7, 0, 3, 1), (?, '2012-13', 6, 0, 7, NULL), (?, '2012-13', 6, 2, 1, 0)",
             {kA, kA, kA});
        exec("INSERT INTO KARVO_Facilities (SchCd, Ac_Year, ItemIdGroup, ItemId, ItemValue, ItemValue1) VALUES "
             "(?, '2012-13', 1, 1, 1, 2), (?, '2012-13', 1, 2, 7, 0)",
             {kA, kA});
        // Older census: A with building, meal and disability rows and two media.
        for (const char* table : {"KARVO_BldEqp", "KARVO_BldEqp09", "KARVO_MDM", "KARVO_Disability",
                                  "KARVO_Disability912", "KARVO_Master09"})
            exec(std::string("INSERT INTO ") + table + " (SchCd, Ac_Year) VALUES (?, '2011-12')", {kA});
        exec("INSERT INTO KARVO_EnrMedInstr (SchCd, Ac_Year, Medium, C1_B) VALUES (?, '2011-12', 4, 3), "
             "(?, '2011-12', 19, 1)",
             {kA, kA});
        exec("INSERT INTO KARVO_EnrMedInstr912 (SchCd, Ac_Year, Medium, C9_B) VALUES (?, '2011-12', 4, 6), "
             "(?, '2011-12', 19, 2)",
             {kA, kA});
        // Its older enrolment, by age and repeaters, and its repeaters by item: castes (groups 1
        // and 2) and reasons (group 3, item 9 of no name).
        exec("UPDATE KARVO_Master SET EstdYear = 1987 WHERE SchCd = ? AND Ac_Year = '2011-12'", {kA});
        exec("INSERT INTO KARVO_Enrolment (SchCd, Ac_Year, C1_GB, C8_OG) VALUES (?, '2011-12', 8, 9)", {kA});
        exec("INSERT INTO KARVO_Enrolment912 (SchCd, Ac_Year, C1MB, C12OG) VALUES (?, '2011-12', 2, 11)", {kA});
        exec("INSERT INTO KARVO_EnrolAge (SchCd, Ac_Year, C1_6B, C8_M16G) VALUES (?, '2011-12', 5, 1)", {kA});
        exec("INSERT INTO KARVO_EnrolAge912 (SchCd, Ac_Year, PPB_L5) VALUES (?, '2011-12', 12)", {kA});
        exec("INSERT INTO KARVO_Repeaters (SchCd, Ac_Year, C1_FAILB, C8_READG) VALUES (?, '2011-12', 2, 13)", {kA});
        exec("INSERT INTO KARVO_Repeaters912 (SchCd, Ac_Year, C9BFAIL) VALUES (?, '2011-12', 14)", {kA});
        exec("INSERT INTO KARVO_Repeaters09 (SchCd, Ac_Year, ItemIdGroup, ItemId, C1_B, C12_G) VALUES "
             "(?, '2011-12', 1, 2, 3, NULL), (?, '2011-12', 2, 5, NULL, 4), (?, '2011-12', 3, 1, 5, 0), "
             "(?, '2011-12', 3, 9, NULL, NULL)",
             {kA, kA, kA, kA});
        ASSERT_EQ(tran.commit(), 0);
    }

    // Runs a grid as the school dispatcher calls it.
    void generate(int code, const std::string& year, const std::optional<std::string>& place) {
        w.irepcode = code;
        g.isyear = year;
        ui = rt::ScriptedServices{};
        if (year >= "2012-13")
            analytical::raw::wf_generate_rawdata2012(w, year, place);
        else
            analytical::raw::wf_generate_rawdata(w);
    }
    const layout::DataStore& store() { return dw.store(); }
    std::string column(long long row, int col) { return store().getItem(row, col).toString(); }

    analytical::StoreSurface dw{ctx};
    analytical::AnaWindowHost host;
    analytical::AnaReport w{ctx, dw, host};
};

// Each selection's columns and rows on the census: (code, place) -> column count and the schools
// of the rows in order.
TEST_P(RawData, SelectionsFrom2012) {
    struct Case {
        int code;
        std::optional<std::string> place;
        int columns;
        std::vector<std::string> schools;
        std::string where = "    All Districts";  // the place the heading over every page names
    };
    const std::vector<std::string> both = {kA, kC};
    // The selections that list a whole census table: its columns after the 30 of the school.
    auto whole = [](const char* table) { return 30 + static_cast<int>(census::table(table)->columns.size()); };
    const Case cases[] = {
        {1, "", 172, both},
        {1, "23", 172, both},
        {1, "230101", 172, {kA}, "    District : North    Block : Alpha"},
        {1,
         "2301010001",
         172,
         {kA},
         "    District : North    Block : Alpha    Cluster : Hill"},  // a cluster: the schools of its own code
        {1, "2302", 172, {}},
        {2, std::nullopt, 160, both},
        {3, "", whole("KARVO_Teacher"), {kA, kA, kA}},  // one row per teacher of the year, by serial number
        {4, "", 178, both},
        {5, "", 107, both},
        {6, "", 71, {kA, kA, kC}},  // A's castes 1 and 3; C once, without enrolment
        {7, "", 56, both},
        {8, "", 69, both},
        {9, "", whole("KARVO_NewAdd"), {kA}},
        {9, "230102", whole("KARVO_NewAdd"), {}},          // C admitted nobody
        {10, "", whole("KARVO_EnrAgeByCaste"), {kA, kA}},  // the two ages of group 0
        {10, "2302", whole("KARVO_EnrAgeByCaste"), {}},
        {11, "", 33, {kA}},  // item 2 has no entry in list 30
        {12, "", 33, {kA}},
        {13, "", 33, {kA, kA}},
        {13, "230102", 33, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " place " + c.place.value_or("(null)"));
        host = analytical::AnaWindowHost{};
        generate(c.code, "2012-13", c.place);
        if (c.schools.empty()) {
            EXPECT_TRUE(host.closed);
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].title, "Message");
            EXPECT_EQ(ui.boxes[0].text, "No records availabe for this Condition");
            continue;
        }
        ASSERT_TRUE(ui.boxes.empty()) << ui.boxes[0].title << ": " << ui.boxes[0].text;
        EXPECT_EQ(store().columnCount(), c.columns);
        std::vector<std::string> got;
        for (long long r = 1; r <= store().rowCount(); ++r) got.push_back(store().getItem(r, "SchCd").toString());
        EXPECT_EQ(got, c.schools);
        EXPECT_EQ(host.totalRecords, "Total Records : " + std::to_string(c.schools.size()));
        EXPECT_EQ(host.title, analytical::raw::title2012(c.code));
        // a page read alone says what it is: the report, the year and the place
        const layout::Object* heading = store().layout()->findObject("grid_heading");
        ASSERT_NE(heading, nullptr);
        if (c.place && c.place->size() >= 6) {
            EXPECT_EQ(heading->text, analytical::raw::title2012(c.code) + "    Year : 2012-13" + c.where);
        }
        EXPECT_TRUE(host.maximized);
        EXPECT_FALSE(host.closed);
        EXPECT_EQ(w.microHelp(), "Ready");
        EXPECT_TRUE(dw.redraw());
        std::string sql = store().getSQLSelect();  // the grid's SQL text is the chosen statement
        while (!sql.empty() && sql.back() == '\n') sql.pop_back();
        EXPECT_TRUE(g.gdwselstatmt && sql == *g.gdwselstatmt);
    }
}

// What the columns hold: identification, the caste sums without caste 5 or group 2, the teacher
// counts, an empty cluster and area text, the decoded items.
TEST_P(RawData, Figures) {
    generate(1, "2012-13", "");
    ASSERT_EQ(store().rowCount(), 2);
    EXPECT_EQ(column(1, 1), "2012-13");
    EXPECT_EQ(column(1, 2), "Eastland");
    EXPECT_EQ(column(1, 7) + "/" + column(1, 8) + "/" + column(1, 10), "2301010001/Hill/Ford");
    EXPECT_TRUE(store().getItem(2, 7).isNull());  // C's cluster has no row
    EXPECT_EQ(column(1, 23) + "/" + column(1, 25), "1/Rural");
    // CPP_B, CPP_G, C1_B, C1_G ... : C1_B is column 136, C12_G column 159.
    EXPECT_EQ(column(1, 136), "15");
    EXPECT_EQ(column(1, 159), "2");
    EXPECT_TRUE(store().getItem(2, 136).isNull());  // no enrolment rows: empty, not 0
    // Tch_M, Tch_F, Tch_T, TchPri, TchUPr, ..., TchRegu, TchCont, TchPart from column 160.
    std::string tch;
    for (int k = 160; k <= 172; ++k) tch += column(1, k) + (k < 172 ? "," : "");
    EXPECT_EQ(tch, "1,1,3,1,1,0,0,0,0,0,1,1,0");
    EXPECT_TRUE(store().getItem(2, 162).isNull());

    generate(6, "2012-13", "230101");
    ASSERT_EQ(store().rowCount(), 2);
    EXPECT_EQ(column(1, 31) + " " + column(1, 32) + " " + column(1, 35), "1 General 10");
    EXPECT_EQ(column(2, 31) + " " + column(2, 32) + " " + column(2, 35), "3 ST 5");
    EXPECT_EQ(column(2, 61), "3");  // the school's teachers on each of its rows

    generate(3, "2012-13", "");
    ASSERT_EQ(store().rowCount(), 3);
    EXPECT_EQ(store().getItem(1, "TCHNAME").toString() + "," + store().getItem(3, "TCHNAME").toString(), "First,Third");

    generate(9, "2012-13", "");
    EXPECT_EQ(store().getItem(1, "C1_CURNEWB").toString() + "/" + store().getItem(1, "C1_CURNEWG").toString(), "4/6");
    EXPECT_TRUE(store().getItem(1, "C8_CURNEWG").isNull());
    // The ages of the selected social group only, youngest first; 0 is a group of its own.
    for (const auto& [caste, ages] : {std::pair{0, "6:7:;7:3:1;"}, std::pair{2, "6:1:0;"}}) {
        g.gicaste = caste;
        generate(10, "2012-13", "");
        std::string got;
        for (long long r = 1; r <= store().rowCount(); ++r)
            got += store().getItem(r, "AGEID").toString() + ":" + store().getItem(r, "C1B").toString() + ":" +
                   store().getItem(r, "C2G").toString() + ";";
        EXPECT_EQ(got, ages) << "caste " << caste;
        EXPECT_EQ(store().getItem(1, "CASTEID").toString(), std::to_string(caste));
    }
    g.gicaste = 0;

    generate(12, "2012-13", "");
    EXPECT_EQ(column(1, 32) + ": " + column(1, 33), "Physics lab: No");  // ItemValue1 under ItemValue
    generate(13, "2012-13", "");
    EXPECT_EQ(column(1, 31) + " " + column(1, 32) + ": " + column(1, 33), "1 Globe: Yes");
    EXPECT_EQ(column(2, 31) + " " + column(2, 32), "2 Microscope");
    EXPECT_TRUE(store().getItem(2, 33).isNull());  // 7 is no answer's code
    generate(11, "2012-13", "");
    EXPECT_EQ(column(1, 32) + ": " + column(1, 33), "Ramp: Yes");
}

// Before 2012-13: the key-variable frame, a row per medium pair and per teacher.
TEST_P(RawData, OlderSelections) {
    struct Case {
        int code, columns;
        long long rows;
        std::string figures = {};  // "" none; else the named columns of each row, "a,b;" per row
        std::vector<const char*> names = {};
    };
    const Case cases[] = {
        {1, 23 + 93, 1},
        {2, 23 + 71, 1, "1987;", {"ESTDYEAR"}},
        {3, 23 + 168, 1},
        {4, 23 + 142, 1, "8,9,2,11;", {"C1_GB", "C8_OG", "C1MB", "C12OG"}},
        {5, 23 + 184, 1, "5,1,12;", {"C1_6B", "C8_M16G", "PPB_L5"}},
        {6, 23 + 28, 2},
        {7, 23 + 120, 1, "2,13,14;", {"C1_FAILB", "C8_READG", "C9BFAIL"}},
        // One row per item; an empty count shows 0.
        {8, 23 + 1 + 24, 2, "SC,3,0;Muslims - Out of Total,0,4;", {"Caste", "C1_B", "C12_G"}},
        {9, 23 + 1 + 24, 2, "Failure,5,0;,0,0;", {"Reason", "C1_B", "C12_G"}},
        {10, 23 + 66 + 36, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        host = analytical::AnaWindowHost{};
        g.iilevel = 1;
        g.isdistcd = "2301";
        generate(c.code, "2011-12", std::nullopt);
        ASSERT_TRUE(ui.boxes.empty()) << ui.boxes[0].title << ": " << ui.boxes[0].text;
        EXPECT_EQ(store().columnCount(), c.columns);
        EXPECT_EQ(store().rowCount(), c.rows);
        EXPECT_EQ(host.title, "");  // the older grids keep the window's title
        EXPECT_EQ(store().getItem(1, "SchCd").toString(), kA);
        if (c.figures.empty()) continue;
        std::string got;
        for (long long r = 1; r <= store().rowCount(); ++r) {
            for (size_t k = 0; k < c.names.size(); ++k)
                got += (k ? "," : "") + store().getItem(r, c.names[k]).toString();
            got += ";";
        }
        EXPECT_EQ(got, c.figures);
    }
    EXPECT_EQ(column(1, 20), "3");  // Teachers_Male counts those of unrecorded sex
    generate(6, "2011-12", std::nullopt);
    EXPECT_EQ(store().getItem(2, "MEDIUM").toString() + " " + store().getItem(2, "C9_B").toString(), "19 2");
    g.isdistcd = "2302";
    generate(1, "2011-12", std::nullopt);
    EXPECT_TRUE(host.closed);  // the district's place applies to the older grids too
}

// Codes outside the tables, a statement the database rejects, and literals that a quote cannot
// end early.
TEST_P(RawData, RefusalsAndQuoting) {
    struct Case {
        int code;
        std::string year;
        std::optional<std::string> place;
        std::string title;  // of the one box; "" none
        bool closed;
    };
    const Case cases[] = {
        {14, "2012-13", "", "Message", false},
        {0, "2012-13", "", "Message", false},
        {11, "2011-12", std::nullopt, "Message", false},
        {1, "2012-13' OR '1' = '1", "", "Query select Statement Creation Error", false},
        {1, "2012-13", "23' OR '1' = '1", "Message", true},  // no school has that prefix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.year + " " + c.place.value_or(""));
        host = analytical::AnaWindowHost{};
        generate(c.code, c.year, c.place);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, c.title) << ui.boxes[0].text;
        EXPECT_EQ(host.closed, c.closed);
        EXPECT_EQ(store().rowCount(), 0);
        EXPECT_EQ(w.microHelp(), "Ready");
    }
    // The quoted prefix stands whole in the statement.
    EXPECT_NE(g.gdwselstatmt.value_or("").find("'23'' OR ''1'' = ''1'"), std::string::npos);

    exec("DROP TABLE KARVO_RTEInfo");
    host = analytical::AnaWindowHost{};
    generate(2, "2012-13", "");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Query select Statement Creation Error");
    EXPECT_NE(text::lower(ui.boxes[0].text).find("karvo_rteinfo"), std::string::npos) << ui.boxes[0].text;
    EXPECT_FALSE(host.closed);
    EXPECT_FALSE(store().layout());
}

// tavo anarep of a grid tells on standard error how many rows it has read, ending at the grid's
// rows, before the save's lines: at every step when TAVO_PROGRESS_INTERVAL is 0; a retrieval
// this short leaves no line in a log otherwise.
TEST_P(RawData, CommandTellsTheRowsItReads) {
    TempDir dir;
    const std::string csv = dir.file("grid.csv"), errors = dir.file("errors.txt");
    const std::vector<std::string> args = {"anarep", "--db",   dbx.connectString(), "--cat",  "5",  "--code", "1",
                                           "--level", "0",    "--year",            "2012-13", "--save", csv};
    const TavoResult r = runTavo(args, "TAVO_PROGRESS_INTERVAL=0", errors);
    const std::string said = readFile(errors);
    ASSERT_EQ(r.code, 0) << r.output << said;
    static const std::regex line("Retrieving the report: ([0-9]+) rows");
    std::vector<long long> counts;
    for (auto it = std::sregex_iterator(said.begin(), said.end(), line); it != std::sregex_iterator(); ++it)
        counts.push_back(std::stoll((*it)[1].str()));
    ASSERT_FALSE(counts.empty()) << said;
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << said;
    // Each state once: the end is not written again when the work finishes.
    EXPECT_EQ(std::adjacent_find(counts.begin(), counts.end()), counts.end()) << said;
    EXPECT_EQ(counts.back(), 2) << said;  // A and C
    EXPECT_LT(said.find("Retrieving the report"), said.find("saved to")) << said;
    const std::string rows = readFile(csv);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3) << rows;  // the headings and the two rows

    const TavoResult quiet = runTavo(args, "env -u TAVO_PROGRESS_INTERVAL", errors);
    ASSERT_EQ(quiet.code, 0) << quiet.output << readFile(errors);
    EXPECT_EQ(readFile(errors).find("Retrieving the report"), std::string::npos) << readFile(errors);
}

// A census written just before the grid has no planner statistics yet (the fixture's tables were
// never analysed): on PostgreSQL the grid takes those of the tables it reads first, kept when the
// caller's transaction is rolled back afterwards (the tavo command ends without a commit), and
// no lock of the analysis held while the grid is shown. Work the caller has open stays the
// caller's to commit or roll back, on either backend.
TEST_P(RawData, TakesMissingStatisticsBeforeTheRead) {
    exec("INSERT INTO KARVO_Block (BlkCd, BlkName) VALUES ('230202', 'Delta')");
    generate(1, "2012-13", "");
    ASSERT_EQ(store().rowCount(), 2);
    if (GetParam() == Backend::PostgreSQL) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM pg_locks WHERE pid = pg_backend_pid() AND mode = "
                        "'ShareUpdateExclusiveLock'"),
                  0);
    }
    ASSERT_EQ(tran.rollback(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Block WHERE BlkCd = '230202'"), 0);
    if (GetParam() == Backend::PostgreSQL) {
        EXPECT_EQ(count("SELECT COUNT(DISTINCT tablename) FROM pg_stats WHERE schemaname = current_schema() AND "
                        "tablename IN ('karvo_master', 'karvo_school', 'karvo_enrolment09', 'karvo_teacher') AND "
                        "attname = 'schcd'"),
                  4);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RawData, ::testing::ValuesIn(backends()),
                         [](const auto& i) { return backendName(i.param); });

// Grid 2 on the demo census: the committee columns of the schools with secondary classes hold
// their committee, with its members adding up to the totals; those of the other schools are
// empty.
class RawDataOnDemo : public SessionTest {};

TEST_P(RawDataOnDemo, CommitteesOfTheSecondarySchools) {
    census::DemoOptions opt;
    opt.schools = 150;
    ASSERT_EQ(census::generateDemo(tran, opt), 0) << tran.SQLErrText;
    analytical::StoreSurface dw{ctx};
    analytical::AnaWindowHost host;
    analytical::AnaReport w{ctx, dw, host};
    w.irepcode = 2;
    analytical::raw::wf_generate_rawdata2012(w, census::demoYears().back(), std::string());
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes[0].title << ": " << ui.boxes[0].text;
    const layout::DataStore& grid = dw.store();
    ASSERT_GT(grid.rowCount(), 0);
    const std::vector<std::string>& committee = census::raw::smdc().columns;
    // The 43 columns after the 30 of the school and the 48 of the RTE row.
    ASSERT_EQ(text::lower(grid.layout()->columns[78].label), text::lower(committee.front()));
    int committees = 0, without = 0, primary = 0;
    for (long long r = 1; r <= grid.rowCount(); ++r) {
        const int cat = static_cast<int>(grid.getItem(r, "SchCat").toInt());
        int filled = 0;
        for (size_t k = 0; k < committee.size(); ++k) filled += grid.getItem(r, static_cast<int>(79 + k)).isNull() ? 0 : 1;
        SCOPED_TRACE(grid.getItem(r, "SchCd").toString() + " of category " + std::to_string(cat));
        if (cat != 3 && cat != 5 && cat != 6 && cat != 7) {
            ++primary;
            EXPECT_EQ(filled, 0);
            continue;
        }
        const std::int64_t has = grid.getItem(r, 79).toInt();
        ASSERT_TRUE(has == 1 || has == 2);
        if (has == 2) {
            ++without;
            continue;
        }
        ++committees;
        std::int64_t men = 0, women = 0;
        for (const char* g : {"PARENTS", "LOCAL", "EBMC", "SCST", "DEO", "AAD", "SUBEXP", "AHM", "HM", "CP"}) {
            men += grid.getItem(r, std::string(g) + "_M").toInt();
            women += grid.getItem(r, std::string(g) + "_F").toInt();
        }
        // TCH_M and TCH_F come twice (the committee's teachers, then the school's): columns 95, 96.
        men += grid.getItem(r, 95).toInt();
        women += grid.getItem(r, 96).toInt();
        EXPECT_EQ(grid.getItem(r, "TOT_M").toInt(), men);
        EXPECT_EQ(grid.getItem(r, "TOT_F").toInt(), women);
        EXPECT_GT(grid.getItem(r, "SMDCMEETING").toInt(), 0);
    }
    EXPECT_GT(committees, 0);
    EXPECT_GT(without, 0);
    EXPECT_GT(primary, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, RawDataOnDemo, ::testing::ValuesIn(backends()),
                         [](const auto& i) { return backendName(i.param); });

}  // namespace
}  // namespace tavo::test
