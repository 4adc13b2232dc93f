// The school attribute counts, enrolment by stage, the no-response and block-summary rows, the
// older base table and the census purges on the fixture census.
#include <algorithm>

#include "builders/run.h"
#include "builders/school/attributes.h"
#include "tests/builders/fixture.h"

using namespace tavo;

namespace {

struct Cell {
    int mgt, rur;
    const char* column;
    std::int64_t value;
};

struct Case {
    const char* builder;
    int rep;
    std::vector<Cell> cells;  // every count of block 090101 that is not 0
    int rowsABlock = 21;
};

const std::vector<Case> kCases = {
    {"f_sch_estd1994", 7, {{1, 1, "Cat1", 2}, {9, 9, "Cat9", 1}}},
    {"f_sch_shiftsch", 18, {{1, 1, "Cat1", 1}, {9, 9, "Cat9", 1}}},
    {"f_sch_byresi", 19, {{9, 2, "Cat2", 1}, {9, 9, "Cat9", 1}}},
    {"f_sch_inspected", 40, {{1, 1, "Cat1", 2}}},
    {"f_sch_crcvisited", 41, {{1, 1, "Cat1", 2}, {9, 2, "Cat2", 1}, {9, 9, "Cat9", 2}}},
    {"f_sch_bynoftch", 42, {{1, 1, "Cat1", 1}}},
    {"f_sch_bynoftch_tchmorethan0", 50, {{1, 1, "Cat1", 1}, {9, 9, "Cat9", 1}}},
    {"f_sch_bycat", 1, {{1, 1, "Cat1", 2}, {9, 2, "Cat2", 1}, {9, 9, "Cat9", 2}}},
    {"f_sch_withppf", 17, {{1, 1, "Cat1", 1}, {9, 9, "Cat9", 1}}},
    {"f_sch_withsdevgrant", 37, {{9, 9, "Cat9", 1}}},
    {"f_sch_withtlmgrant", 38, {{9, 2, "Cat2", 1}, {9, 9, "Cat9", 1}}},
    {"f_sch_estd1994_withbldg", 47, {{9, 9, "Cat9", 1}}},
    {"f_sch_withhm", 49, {{1, 1, "Cat1", 1}}},
    {"f_sch_withenr", 84, {{1, 1, "Cat1", 15}, {1, 1, "Cat3", 2}, {1, 1, "Cat5", 10}, {1, 1, "Cat9", 2}}},
    {"f_sch_byvalue9", 98, {{0, 0, "Cat1", 2}, {0, 0, "Cat2", 1}, {0, 0, "Cat3", 1}, {0, 0, "Cat4", 3}}, 1},
    {"f_sch_statesum", 97,
     {{0, 0, "Cat1", 1}, {0, 0, "Cat2", 1}, {0, 0, "Cat3", 3}, {0, 0, "Cat4", 4}, {0, 0, "Cat5", 34},
      {0, 0, "Cat9", 9}},
     1},
};

class SchoolAttributes : public test::BuilderDb {
protected:
    SchoolAttributes() {
        exec("INSERT INTO KARVO_District (DistCd, DistName, StatName, Ac_Year) VALUES ('0901', 'First', 'STATE NINE', "
             "?), ('0902', 'Second', 'STATE NINE', ?)",
             {test::kYear, test::kYear});
        // Base rows as the base table builders leave them: codes, enrolment, teachers.
        const struct {
            const char* code;
            int cat, mgt, rur;
            db::Value enrB, enrG, m, f, nr;
        } base[] = {{"09010100101", 1, 1, 1, 10, 12, 2, 1, 0},
                    {"09010100203", 9, 9, 9, nullptr, 5, 1, 0, nullptr},
                    {"09010100301", 1, 1, 1, 3, 4, 2, 0, 1},
                    {"09010100202", 7, 7, 1, 0, 0, 2, 0, 0}};
        for (const auto& b : base)
            exec("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Enr_B, Enr_G, Tch_M, Tch_F, "
                 "Tch_Nr) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {b.code, test::kYear, b.cat, b.mgt, b.rur, b.enrB, b.enrG, b.m, b.f, b.nr});
        // Enrolment counts of report 1 by block, management, category and area; one class empty;
        // a row of another report and one of management 7, which count nowhere.
        const struct {
            const char* blk;
            int mgt, cat, rep;
            std::vector<std::pair<const char*, db::Value>> classes;
        } enrolment[] = {{"090101", 1, 1, 1, {{"C1_B", 10}}},
                         {"090101", 1, 2, 1, {{"C2_B", 5}, {"C1_G", 4}, {"C3_G", db::Value()}, {"C6_B", 2}}},
                         {"090101", 1, 1, 2, {{"C1_B", 100}}},
                         {"090101", 7, 1, 1, {{"C1_B", 50}}},
                         {"090201", 1, 1, 1, {{"C1_B", 7}}}};
        for (const auto& e : enrolment) {
            std::string cols, marks;
            db::Values v{e.blk, test::kYear, e.mgt, e.cat, e.rep};
            for (int c = 1; c <= 8; ++c)
                for (const char* s : {"_B", "_G"}) {
                    const std::string col = "C" + std::to_string(c) + s;
                    db::Value x = 0;
                    for (const auto& [name, value] : e.classes)
                        if (col == name) x = value;
                    cols += ", " + col;
                    marks += ", ?";
                    v.push_back(x);
                }
            exec("INSERT INTO KARVO_R_ERepByMCR (DistCd, Ac_Year, MgtId, CatId, RepId, RurId, SeqId" + cols +
                     ") VALUES (?, ?, ?, ?, ?, 1, 0" + marks + ")",
                 v);
        }
        EXPECT_EQ(tran.commit(), 0);
    }
    std::optional<std::int64_t> cell(const std::string& blk, int rep, int mgt, int rur, const std::string& col) {
        return value("SELECT " + col + " FROM KARVO_R_SRepByMCR WHERE DistCd = ? AND Ac_Year = ? AND RepId = ? AND "
                     "SeqId = 0 AND MgtId = ? AND RurUrb = ?",
                     {blk, test::kYear, rep, mgt, rur});
    }
    // The rows of a query as text, null as "-".
    std::vector<std::string> rows(const std::string& sql) {
        db::ResultSet rs;
        EXPECT_EQ(tran.query(sql, {}, rs), 0) << tran.SQLErrText;
        std::vector<std::string> out;
        for (const auto& r : rs.rows) {
            std::string line;
            for (const auto& v : r) line += (v.isNull() ? std::string("-") : v.toString()) + " ";
            out.push_back(line);
        }
        return out;
    }
};

TEST_P(SchoolAttributes, CellsOfTheBlock) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.builder);
        call(c.builder);
        std::int64_t expected = 0;
        for (const auto& x : c.cells) {
            EXPECT_EQ(cell("090101", c.rep, x.mgt, x.rur, x.column), x.value) << x.mgt << "/" << x.rur << " " << x.column;
            expected += x.value;
        }
        EXPECT_EQ(count("SELECT SUM(Cat1 + Cat2 + Cat3 + Cat4 + Cat5 + Cat9) FROM KARVO_R_SRepByMCR WHERE DistCd = "
                        "'090101' AND RepId = ?",
                        {c.rep}),
                  expected);
        // Blocks 090101 and 090102 (schools of another year only) are visited; 090103, which
        // KARVO_Block lacks, and the other district are not.
        for (const char* blk : {"090101", "090102"})
            EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = ? AND DistCd = ?", {c.rep, blk}),
                      c.rowsABlock)
                << blk;
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = ? AND DistCd NOT IN ('090101', "
                        "'090102')",
                        {c.rep}),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = ? AND Cat6 IS NOT NULL", {c.rep}), 0);
    }
    // A block without base rows of the year: no place, no school, and empty sums.
    EXPECT_EQ(cell("090102", 97, 0, 0, "Cat4"), 0);
    EXPECT_EQ(cell("090102", 97, 0, 0, "Cat5"), std::nullopt);
    EXPECT_EQ(cell("090102", 97, 0, 0, "Cat9"), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE DistCd = '090102' AND RepId = 97 AND Cat5 IS NULL"),
              1);
    EXPECT_TRUE(ui.boxes.empty());
}

// The set-based forms write what the statements write, also for the members counted without
// groups, with measures of their own and from a result table; so does the progress shown.
TEST_P(SchoolAttributes, StatementByStatementGivesTheSameRows) {
    std::vector<std::string> shown;
    g.progressAr().changed = [&](const rt::ProgressAr& p) {
        shown.push_back(p.st_status + "|" + p.st_district + "|" + p.st_funprogress + "|" + std::to_string(p.r_bar));
    };
    g.isstatcd = "0901";
    auto runAll = [&](builders::Mode mode) {
        exec("DELETE FROM KARVO_R_SRepByMCR");
        EXPECT_EQ(tran.commit(), 0);
        shown.clear();
        for (const auto& b : school::attributeBuilders()) builders::runCount(ctx, b, test::kYear, mode);
        return rows("SELECT * FROM KARVO_R_SRepByMCR ORDER BY DistCd, Ac_Year, RepId, SeqId, MgtId, RurUrb");
    };
    runAll(builders::Mode::District);  // the window opens
    const auto district = runAll(builders::Mode::District);
    const auto districtShown = shown;
    EXPECT_EQ(runAll(builders::Mode::Block), district);
    // While the district's one statement runs, the process line names the builder and the blocks;
    // then each block's texts follow as the block loop shows them.
    auto whole = [](const std::string& s) {
        return s.rfind(" Processing F_", 0) == 0 && s.find(" blocks of 0901|") != std::string::npos;
    };
    EXPECT_TRUE(std::any_of(districtShown.begin(), districtShown.end(), whole));
    std::vector<std::string> blockTexts = districtShown;
    blockTexts.erase(std::remove_if(blockTexts.begin(), blockTexts.end(), whole), blockTexts.end());
    EXPECT_EQ(shown, blockTexts);
    EXPECT_EQ(runAll(builders::Mode::Statements), district);
    EXPECT_GT(district.size(), 14u * 42u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(SchoolAttributes, EnrolmentByStageOfTheState) {
    call("f_sch_withenr");
    const auto blockRows = rows("SELECT * FROM KARVO_R_SRepByMCR WHERE RepId = 84 ORDER BY DistCd, MgtId, RurUrb");
    call("f_sch_withenr_state", "09");
    // Every block of the state summed into the state's rows; the block rows stay.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = 84 AND DistCd = '09'"), 21);
    EXPECT_EQ(cell("09", 84, 1, 1, "Cat1"), 22);
    EXPECT_EQ(cell("09", 84, 1, 1, "Cat5"), 17);
    EXPECT_EQ(cell("09", 84, 1, 1, "Cat9"), 2);
    EXPECT_EQ(count("SELECT SUM(Cat1 + Cat2 + Cat3 + Cat4 + Cat5 + Cat9) FROM KARVO_R_SRepByMCR WHERE RepId = 84 AND "
                    "DistCd = '09'"),
              22 + 2 + 17 + 2);
    EXPECT_EQ(rows("SELECT * FROM KARVO_R_SRepByMCR WHERE RepId = 84 AND DistCd <> '09' ORDER BY DistCd, MgtId, "
                   "RurUrb"),
              blockRows);
    EXPECT_EQ(progress().st_state, " 09 - STATE NINE");
    EXPECT_EQ(progress().st_district, " 09 - STATE NINE - 1/1");
    EXPECT_EQ(progress().st_funprogress, "Function : 100%");
    EXPECT_EQ(progress().st_repid, " S-84");
    // A state code that names no district: nothing to divide by, nothing touched.
    call("f_sch_withenr_state", "0901");
    EXPECT_EQ(progress().st_status, "Closing Function");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = 84 AND DistCd = '09'"), 21);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(SchoolAttributes, LabelsAndBoxesOfTheMembers) {
    // The shift schools' description differs when the builder opened the window itself.
    call("f_sch_shiftsch");
    EXPECT_EQ(progress().st_fundescr, " Schools Using Building As Shift Schools");
    call("f_sch_shiftsch");
    EXPECT_EQ(progress().st_fundescr, " Schools using Building As Shift Schools");
    EXPECT_EQ(progress().st_repid, " S-18");
    // The blocks of the year count for the school record's attributes, of every year for the
    // others: block 090103 (missing from KARVO_Block) is counted, not visited.
    EXPECT_EQ(progress().st_district, " 090102 - South - 2/2");
    call("f_sch_bycat");
    EXPECT_EQ(progress().st_district, " 090102 - South - 2/3");
    EXPECT_EQ(progress().st_funprogress, "Function : 67%");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(SchoolAttributes, OlderBaseTableAndItsTeachers) {
    exec("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB, C8_TotB, C1_TotG, C12_TotG) VALUES "
         "('09010100101', ?, 10, 2, 5, 0)",
         {test::kYear});
    exec("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Tch_M) VALUES "
         "('09020100101', ?, 1, 1, 1, 4)",
         {test::kYear});
    ASSERT_EQ(tran.commit(), 0);
    const std::string base =
        "SELECT SchCd, SchCat, SchMgt, RurUrb, Tot_Cls, Enr_B, Enr_G, Tch_M, Tch_F, Tch_NR FROM KARVO_R_AnaRepByMCR "
        "WHERE Ac_Year = '2012-13' ORDER BY SchCd";
    call("f_sch_anarepbymcr");
    // Open schools and those of unrecorded status, empty codes as 9; no building row, no totals
    // row: 0. The other district's row stays.
    const std::vector<std::string> built = {
        "09010100101 1 1 1 4 12 5 2 1 1 ", "09010100201 9 9 9 5 0 0 0 0 0 ", "09010100202 7 7 1 3 0 0 0 0 0 ",
        "09010100203 9 9 9 1 0 0 1 0 0 ", "09010100301 1 1 1 0 0 0 0 0 0 ", "09020100101 1 1 1 0 0 0 4 0 0 "};
    EXPECT_EQ(rows(base), built);
    EXPECT_EQ(progress().st_state, " 09 - STATE NINE");
    EXPECT_EQ(progress().st_district, " 090102 - South - 2/3");
    EXPECT_EQ(progress().st_repid, " S-99");
    call("f_sch_anarepbymcr");
    EXPECT_EQ(rows(base), built);
    // The recount over every state: a base row whose school has other codes now, or no school
    // row, keeps 0 teachers and stops nothing.
    exec("UPDATE KARVO_KeyVar SET SchMgt = 1 WHERE SchCd = '09010100202'");
    exec("INSERT INTO KARVO_Teacher (SchCd, Ac_Year, SlNo, Sex) VALUES ('09010100202', ?, 1, 1)", {test::kYear});
    exec("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Tch_M) VALUES "
         "('09010100999', ?, 1, 1, 1, 5)",
         {test::kYear});
    ASSERT_EQ(tran.commit(), 0);
    call("f_sch_anarepbymcr_tch", "");
    auto recounted = built;
    recounted.insert(recounted.begin() + 5, "09010100999 1 1 1 0 0 0 0 0 0 ");
    recounted.back() = "09020100101 1 1 1 0 0 0 0 0 0 ";
    EXPECT_EQ(rows(base), recounted);
    EXPECT_EQ(progress().st_funname, " F_Sch_AnaRepByMCR_Tch");
    EXPECT_EQ(progress().st_district, " 0902 - Second - 2/2");
    EXPECT_EQ(progress().st_funprogress, "Function : 100%");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(SchoolAttributes, PurgesAskThenDeleteOverEveryDistrict) {
    const std::string left = "SELECT COUNT(*) FROM KARVO_KeyVar WHERE Ac_Year = '2012-13'";
    ui.expect("Delete Census Rows", 2);
    call("f_sch_byschstatus1");
    EXPECT_EQ(count(left), 8);
    // Closed and unrecorded status: 09010100102 and 09010100201, from every purged table, of the
    // year only.
    ui.expect("Delete Census Rows", 1);
    call("f_sch_byschstatus1", "0902");
    EXPECT_TRUE(ui.unexpected.empty());
    EXPECT_EQ(count(left), 6);
    for (const char* t : {"KARVO_KeyVar", "KARVO_Master", "KARVO_BldEqp", "KARVO_Teacher", "KARVO_R_AnaRepByMCR"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t +
                        " WHERE SchCd IN ('09010100102', '09010100201') AND Ac_Year = '2012-13'"),
                  0)
            << t;
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Teacher WHERE SchCd = '09010100201' AND Ac_Year = '2011-12'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Enrolment09 WHERE SchCd = '09010100102'"), 1);  // not purged
    EXPECT_EQ(g.isstatcd, std::optional<std::string>("0902"));  // left as the caller set it
    EXPECT_EQ(progress().st_repid, " S-94");
    EXPECT_EQ(progress().st_district, " 0902 - Second - 2/2");
    // Again: nothing more; then category 7.
    ui.answerAll(1);
    call("f_sch_byschstatus1");
    EXPECT_EQ(count(left), 6);
    call("f_sch_bycat67");
    EXPECT_EQ(count(left), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Master WHERE SchCd = '09010100202'"), 0);
}

TEST_P(SchoolAttributes, FailedDeletionTakesBackThePurge) {
    exec("DROP TABLE KARVO_UIncentives");
    ASSERT_EQ(tran.commit(), 0);
    ui.expect("Delete Census Rows", 1);
    ui.expect("Error in Deleting School 09010100102");
    call("f_sch_byschstatus1");
    EXPECT_TRUE(ui.unexpected.empty());
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_KeyVar WHERE Ac_Year = '2012-13'"), 8);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepByMCR WHERE Ac_Year = '2012-13'"), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, SchoolAttributes, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
