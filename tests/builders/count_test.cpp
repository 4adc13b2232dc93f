// The count engine on its member tables: facility and classroom-condition counts, schools by
// number of teachers, and the progress protocol.
#include <array>
#include <map>

#include "builders/run.h"
#include "builders/run_lists.h"
#include "builders/school/facilities.h"
#include "builders/school/year_base.h"
#include "tests/builders/fixture.h"

using namespace tavo;

namespace {

const char* const kYearText = "2012-13";

struct Cell {
    int mgt, rur;
    const char* column;
    std::int64_t value;
};

struct FacilityCase {
    const char* builder;
    int rep, seq;
    std::vector<Cell> cells;  // every count of block 090101 that is not 0
};

const std::vector<FacilityCase> kFacilityCases = {
    {"f_sch_withctoilet", 27, 0, {{1, 1, "Cat1", 1}, {9, 2, "Cat2", 1}, {9, 9, "Cat9", 1}}},
    {"f_sch_withgtoilet", 28, 0, {{9, 2, "Cat2", 1}, {9, 9, "Cat9", 1}}},
    {"f_sch_withbndrywall", 8, 0, {{9, 2, "Cat2", 1}, {9, 9, "Cat9", 1}}},
    {"f_sch_withoutbboard", 25, 0, {{1, 1, "Cat1", 1}, {9, 2, "Cat2", 1}}},
    {"f_sch_withoutbldg", 15, 0, {{1, 1, "Cat1", 1}}},
    {"f_sch_withwater", 26, 0, {{1, 1, "Cat1", 1}}},
    {"f_sch_byclscond_good", 35, 1, {{1, 1, "Cat1", 3}, {9, 9, "Cat9", 5}}},
    {"f_sch_byclscond_totcls", 35, 4, {{1, 1, "Cat1", 4}, {9, 2, "Cat2", 2}, {9, 9, "Cat9", 6}}},
};

class CountBuilders : public test::BuilderDb {
protected:
    std::int64_t cell(const std::string& blk, int rep, int seq, int mgt, int rur, const std::string& col) {
        return count("SELECT " + col + " FROM KARVO_R_SRepByMCR WHERE DistCd = ? AND Ac_Year = ? AND RepId = ? AND "
                     "SeqId = ? AND MgtId = ? AND RurUrb = ?",
                     {blk, test::kYear, rep, seq, mgt, rur});
    }
    // Every row of the table in key order, for comparing two runs.
    std::vector<db::Values> rows() {
        db::ResultSet rs;
        EXPECT_EQ(tran.query("SELECT * FROM KARVO_R_SRepByMCR ORDER BY DistCd, Ac_Year, RepId, SeqId, MgtId, RurUrb",
                             {}, rs),
                  0);
        return rs.rows;
    }
};

TEST_P(CountBuilders, FacilityCellsOfTheBlock) {
    for (const auto& c : kFacilityCases) {
        SCOPED_TRACE(c.builder);
        call(c.builder);
        const std::string sums = "SELECT SUM(Cat1 + Cat2 + Cat3 + Cat4 + Cat5 + Cat9) FROM KARVO_R_SRepByMCR WHERE "
                                 "Ac_Year = ? AND RepId = ? AND SeqId = ?";
        std::int64_t expected = 0;
        for (const auto& cell_ : c.cells) {
            EXPECT_EQ(cell("090101", c.rep, c.seq, cell_.mgt, cell_.rur, cell_.column), cell_.value)
                << cell_.mgt << "/" << cell_.rur << " " << cell_.column;
            expected += cell_.value;
        }
        EXPECT_EQ(count(sums, {test::kYear, c.rep, c.seq}), expected);
        // 21 rows for each visited block: 090101 and 090102 (schools of another year only), none for
        // 090103, which KARVO_Block lacks.
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = ? AND SeqId = ? AND DistCd = '090101'",
                        {c.rep, c.seq}),
                  21);
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = ? AND SeqId = ? AND DistCd = '090102'",
                        {c.rep, c.seq}),
                  21);
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = ? AND DistCd = '090103'", {c.rep}), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = ? AND Cat6 IS NOT NULL", {c.rep}), 0);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(CountBuilders, ProgressOfARun) {
    call("f_sch_withctoilet");
    const auto& w = progress();
    EXPECT_EQ(w.st_funname, " F_SchWithCToilet");
    EXPECT_EQ(w.st_fundescr, " Schools Having Common Toilet Facility");
    EXPECT_EQ(w.st_repid, " S-27");
    EXPECT_EQ(w.st_state, " 0901 - STATE NINE");
    // Two blocks have schools of the year; the two visited blocks give 1/2 and 2/2.
    EXPECT_EQ(w.st_district, " 090102 - South - 2/2");
    EXPECT_EQ(w.st_funprogress, "Function : 100%");
    EXPECT_EQ(w.r_bar, 2 * 738);
    EXPECT_EQ(w.st_status, "Closing Function");
}

TEST_P(CountBuilders, StatementByStatementGivesTheSameRows) {
    std::vector<const builders::CountBuilder*> members;
    for (const auto& b : school::facilityBuilders()) members.push_back(&b);
    members.push_back(&school_year::schoolsByTeachers());
    call("f_sch_anarepbymcr_2012");
    // A recorded management 9 beside a null one (09010100203): both count in the same row.
    exec("UPDATE KARVO_KeyVar SET SchCat = 9, SchMgt = 9, RurUrb = 9 WHERE SchCd = '09010100202'");
    // A school of district 0901 by its district code in a block of 0902: the run visits 090201.
    exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, SchCat, SchMgt, RurUrb, SchStatus) VALUES "
         "('09020100102', ?, '0901', 2, 1, 1, 0)",
         {test::kYear});
    ASSERT_EQ(tran.commit(), 0);
    g.isstatcd = "0901";
    // What the progress window shows at each change, run by run.
    std::vector<std::string> shown;
    progress().changed = [&](const rt::ProgressAr& p) {
        shown.push_back(p.st_status + "|" + p.st_district + "|" + p.st_funprogress + "|" + std::to_string(p.r_bar));
    };
    // Each form from an empty table: a run deletes only its district's codes, not 090201.
    auto runAll = [&](builders::Mode mode) {
        exec("DELETE FROM KARVO_R_SRepByMCR");
        ASSERT_EQ(tran.commit(), 0);
        progress().st_district = progress().st_funprogress = "";
        shown.clear();
        for (auto* b : members) builders::runCount(ctx, *b, test::kYear, mode);
    };
    runAll(builders::Mode::District);
    const auto district = rows();
    const auto districtShown = shown;
    runAll(builders::Mode::Block);
    EXPECT_EQ(rows(), district);
    EXPECT_EQ(shown, districtShown);
    runAll(builders::Mode::Statements);
    EXPECT_EQ(rows(), district);
    EXPECT_GT(district.size(), 17u * 42u);
    EXPECT_GT(districtShown.size(), 18u * 10u);
    EXPECT_EQ(cell("090101", 27, 0, 9, 9, "Cat9"), 2);
    EXPECT_EQ(cell("090201", 27, 0, 1, 1, "Cat1"), 1);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(CountBuilders, RerunReplacesOnlyItsOwnRows) {
    call("f_sch_withctoilet", "0902");
    call("f_sch_byclscond_totcls");
    call("f_sch_withctoilet");
    const auto once = rows();
    call("f_sch_withctoilet");
    call("f_sch_byclscond_good");
    call("f_sch_byclscond_good");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE DistCd = '090201' AND RepId = 27"), 21);
    EXPECT_EQ(cell("090101", 35, 4, 9, 9, "Cat9"), 6);
    auto after = rows();
    std::erase_if(after, [](const db::Values& r) { return r[4].toInt() == 35 && r[5].toInt() == 1; });
    EXPECT_EQ(after, once);
}

// A year without schools: the blocks of the other years get their zero rows and nothing else, and
// the rows of the other years stay.
TEST_P(CountBuilders, YearWithoutSchoolsCountsNothing) {
    call("f_sch_withgtoilet");
    call("f_sch_withctoilet", "0901", "2030-31");
    EXPECT_EQ(progress().st_status, "Closing Function");
    EXPECT_EQ(progress().st_funname, " F_SchWithCToilet");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE Ac_Year = '2030-31'"), 2 * 21);
    EXPECT_EQ(count("SELECT SUM(Cat1 + Cat2 + Cat3 + Cat4 + Cat5 + Cat9) FROM KARVO_R_SRepByMCR WHERE Ac_Year = "
                    "'2030-31'"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = 28"), 2 * 21);
}

// A district whose schools are all gone has no block to count: each engine deletes its old rows
// of the year all the same and ends normally, and the other district keeps its rows.
TEST_P(CountBuilders, ADistrictWithoutBlocksLosesItsOldRows) {
    const struct {
        const char* builder;
        const char* rows;  // the builder's rows of a district: ? is the district code
    } cases[] = {
        {"f_sch_withctoilet", "SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = 27 AND SUBSTR(DistCd, 1, 4) = ?"},
        {"f_tch_bymaths", "SELECT COUNT(*) FROM KARVO_R_TRepByMCR WHERE RepId = 21 AND SUBSTR(DistCd, 1, 4) = ?"},
        {"f_enr_pup", "SELECT COUNT(*) FROM KARVO_R_ERepByMCR WHERE RepId = 1 AND SUBSTR(DistCd, 1, 4) = ?"},
        {"f_enr_enrbyage_insert", "SELECT COUNT(*) FROM KARVO_R_ERepByMCRByAge WHERE SUBSTR(DistCd, 1, 4) = ?"},
        {"f_sch_schgrade_2k6", "SELECT COUNT(*) FROM KARVO_R_SchGrade WHERE SUBSTR(SchCd, 1, 4) = ?"},
        {"f_sch_anarepbymcr_2k6", "SELECT COUNT(*) FROM KARVO_R_AnaRepByMCR WHERE SUBSTR(SchCd, 1, 4) = ?"},
    };
    std::map<std::string, std::int64_t> other;
    for (const auto& c : cases) {
        call(c.builder, "0902");
        call(c.builder);
        other[c.builder] = count(c.rows, {"0902"});
        EXPECT_GT(count(c.rows, {"0901"}), 0) << c.builder;
        EXPECT_GT(other[c.builder], 0) << c.builder;
    }
    exec("DELETE FROM KARVO_KeyVar WHERE SUBSTR(SchCd, 1, 4) = '0901'");
    exec("DELETE FROM KARVO_Master WHERE SUBSTR(SchCd, 1, 4) = '0901'");
    ASSERT_EQ(tran.commit(), 0);
    ui.boxes.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.builder);
        call(c.builder);
        EXPECT_EQ(progress().st_status, "Closing Function");
        EXPECT_EQ(count(c.rows, {"0901"}), 0);
        EXPECT_EQ(count(c.rows, {"0902"}), other[c.builder]);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(CountBuilders, FailedCountStopsAndRollsBack) {
    call("f_sch_withctoilet");
    exec("DROP TABLE KARVO_BldEqp");
    ASSERT_EQ(tran.commit(), 0);
    ui.expect("Error in Opening SchCToilet Cursor");
    call("f_sch_withctoilet");
    EXPECT_TRUE(ui.unexpected.empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The old rows were deleted and committed; the first block's zero rows, written before the
    // stop, do not become permanent with a later commit.
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = 27"), 0);
    EXPECT_EQ(progress().st_district, " 090101 - North - 1/2");
}

TEST_P(CountBuilders, SchoolsByNumberOfTeachers) {
    // Base rows as the base table holds them: category, management, area, teachers.
    const struct {
        const char* code;
        int cat, mgt, rur, m, f, nr;
    } base[] = {{"09010100101", 14, 1, 1, 0, 0, 0}, {"09010100102", 16, 1, 1, 5, 6, 0},
                {"09010100103", 15, 1, 1, 20, 5, 0}, {"09010100104", 1, 9, 2, 4, 4, 2},
                {"09010100105", 1, 9, 2, 10, 0, 1}, {"09010100106", 2, 0, 1, 1, 0, 0}};
    for (const auto& b : base)
        exec("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Tch_M, Tch_F, Tch_Nr) VALUES "
             "(?, ?, ?, ?, ?, ?, ?, ?)",
             {b.code, test::kYear, b.cat, b.mgt, b.rur, b.m, b.f, b.nr});
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(call("f_sch_bytchrar_2k6").toInt(), 1);
    const struct {
        int seq, mgt, rur;
        const char* column;
        std::int64_t value;
    } cells[] = {{1, 1, 1, "Cat14", 1}, {12, 1, 1, "Cat15", 1}, {12, 1, 1, "Cat1", 0},
                 {11, 9, 2, "Cat1", 1}, {12, 9, 2, "Cat1", 1}};
    for (const auto& c : cells) EXPECT_EQ(cell("090101", 14, c.seq, c.mgt, c.rur, c.column), c.value) << c.seq;
    // Managements of KARVO_SchMgt other than 0 (1 and 9), three areas, twelve classes, per block:
    // blocks 090101 and 090102 (schools of any year count and are visited).
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = 14"), 2 * 2 * 3 * 12);
    EXPECT_EQ(count("SELECT SUM(Cat1 + Cat2 + Cat14 + Cat15) FROM KARVO_R_SRepByMCR WHERE RepId = 14"), 4);
    EXPECT_EQ(progress().st_funname, " F_Sch_ByTchr");
    // Blocks of every year count: 090101, 090102, 090103; two are visited.
    EXPECT_EQ(progress().st_district, " 090102 - South - 2/3");
    EXPECT_EQ(progress().st_funprogress, "Function : 67%");
}

// The block count that steps along the school-code index counts what a grouped count of the
// district's codes counts: codes shorter than a block, a block whose next code after counting its
// last digit up would skip the block that follows it ("09059:" after "090599"), the last ASCII
// character, a letter beyond ASCII, a space, codes of another year and of other districts ("090:1"
// lies between "0909" and the code after it, "0910").
TEST_P(CountBuilders, BlockCountAsTheGroupedCount) {
    const std::vector<std::pair<const char*, const char*>> codes = {
        {"0905", kYearText},        {"09050", kYearText},       {"09050100001", kYearText},
        {"09050100002", kYearText}, {"09059900001", kYearText}, {"09059:1", kYearText},
        {"0905~~1", kYearText},     {"0905\xc3\xa9" "12", kYearText}, {"0905\xc3\xa9" "13", kYearText},
        {"0905 1x", kYearText},     {"09050300001", "2011-12"},  {"09061", kYearText},
        {"0904999", kYearText},     {"090:1", kYearText}};
    for (const auto& [code, year] : codes) exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year) VALUES (?, ?)", {code, year});
    struct Case {
        const char* district;
        std::string year;
        std::int64_t blocks;
    };
    for (const Case& c : std::vector<Case>{{"0905", test::kYear, 8}, {"0905", "", 9}, {"0906", test::kYear, 1},
                                           {"0907", "", 0}, {"090", "", 0}, {"0909", "", 0},
                                           {"0901", "", 3}}) {
        const auto n = builders::countBlocks(tran, "KARVO_KeyVar", c.district, c.year);
        ASSERT_TRUE(n) << tran.SQLErrText;
        EXPECT_EQ(*n, c.blocks) << c.district << " " << c.year;
        std::string sql = "SELECT COUNT(DISTINCT SUBSTR(SchCd, 1, 6)) FROM KARVO_KeyVar WHERE SUBSTR(SchCd, 1, 4) = ?";
        db::Values binds{c.district};
        if (!c.year.empty()) {
            sql += " AND Ac_Year = ?";
            binds.emplace_back(c.year);
        }
        EXPECT_EQ(*n, count(sql, binds)) << c.district << " " << c.year;
    }
    exec("DROP TABLE KARVO_KeyVar");
    EXPECT_FALSE(builders::countBlocks(tran, "KARVO_KeyVar", "0905", ""));
}

// The block cursor stepped along the indexes gives the rows of the grouped cursor: blocks of the
// schools whose district code is the district's, whatever their school code says, of the year or
// of every year, with their names, without the codes KARVO_Block does not know.
TEST_P(CountBuilders, BlockCursorAsTheGroupedCursor) {
    const std::vector<std::array<const char*, 3>> schools = {
        {"09050100001", kYearText, "0905"}, {"09050100002", "2011-12", "0905"}, {"09050200001", "2011-12", "0905"},
        {"09060100001", kYearText, "0905"}, {"09050300001", kYearText, "0906"}, {"09050500001", kYearText, nullptr},
        {"0905", kYearText, "0905"},        {"09059:1", kYearText, "0905"}};
    for (const auto& [code, year, dist] : schools)
        exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd) VALUES (?, ?, ?)",
             {code, year, dist ? db::Value(dist) : db::Value()});
    exec("INSERT INTO KARVO_Block (BlkCd, BlkName) VALUES ('090501', 'A'), ('090502', 'B'), ('090601', 'C'), "
         "('090503', 'D'), ('090505', 'F'), ('09059:', 'G')");
    ASSERT_EQ(tran.commit(), 0);
    struct Case {
        const char* district;
        std::string year;
        std::vector<std::string> blocks;  // code and name
    };
    for (const Case& c : std::vector<Case>{{"0905", test::kYear, {"090501 A", "09059: G", "090601 C"}},
                                           {"0905", "", {"090501 A", "090502 B", "09059: G", "090601 C"}},
                                           {"0906", test::kYear, {"090503 D"}},
                                           {"0907", "", {}},
                                           {"090", "", {}},
                                           {"0901", test::kYear, {"090101 North"}}}) {
        const auto blocks = builders::districtBlocks(tran, "KARVO_KeyVar", c.district, c.year);
        ASSERT_TRUE(blocks) << tran.SQLErrText;
        std::vector<std::string> got;
        for (const auto& b : *blocks) got.push_back(b.code + " " + b.name);
        EXPECT_EQ(got, c.blocks) << c.district << " " << c.year;
        db::ResultSet rs;
        db::Values binds{c.district, builders::nextCode(c.district)};
        if (!c.year.empty()) binds.emplace_back(c.year);
        ASSERT_EQ(tran.query(builders::districtBlocksSql("KARVO_KeyVar", !c.year.empty()), binds, rs), 0);
        std::vector<std::string> cursor;
        for (const auto& r : rs.rows) cursor.push_back(r[0].toString() + " " + r[1].toString());
        EXPECT_EQ(got, cursor) << c.district << " " << c.year;
    }
}

// While a run's lists are open, each block list is read once under its own table, district and
// year and gives what its read gave; the lists of a district go at the next district, every list
// when the run says it wrote them, and a failed read is read again. Closed, every read is fresh.
TEST_P(CountBuilders, RunListsGiveWhatEachReadGave) {
    for (const auto& [code, year, dist] : std::vector<std::array<const char*, 3>>{{"09050100001", kYearText, "0905"},
                                                                                 {"09050200001", "2011-12", "0905"},
                                                                                 {"09060100001", kYearText, "0905"}})
        exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd) VALUES (?, ?, ?)", {code, year, dist});
    exec("INSERT INTO KARVO_Master (SchCd, Ac_Year, DistCd) VALUES ('09050300001', ?, '0905')", {kYearText});
    exec("INSERT INTO KARVO_Block (BlkCd, BlkName) VALUES ('090501', 'A'), ('090502', 'B'), ('090503', 'C'), "
         "('090601', 'D')");
    ASSERT_EQ(tran.commit(), 0);
    struct Case {
        const char* table;
        const char* district;
        std::string year;
    };
    const std::vector<Case> cases = {{"KARVO_KeyVar", "0905", test::kYear}, {"KARVO_KeyVar", "0905", ""},
                                     {"KARVO_KeyVar", "0906", test::kYear}, {"KARVO_Master", "0905", test::kYear},
                                     {"KARVO_KeyVar", "0907", ""}};
    // Each case's count, codes and cursor, one line a case.
    auto answers = [&] {
        std::vector<std::string> out;
        for (const Case& c : cases) {
            const auto n = builders::countBlocks(tran, c.table, c.district, c.year);
            const auto codes = builders::blocksOfDistrict(tran, c.table, c.district, c.year);
            const auto cursor = builders::districtBlocks(tran, c.table, c.district, c.year);
            std::string line = std::string(c.table) + " " + c.district + " " + c.year + ":";
            line += n ? " " + std::to_string(*n) : " failed";
            for (const auto& code : codes.value_or(std::vector<std::string>{"failed"})) line += " " + code;
            for (const auto& b : cursor.value_or(std::vector<builders::Block>{{"failed", ""}}))
                line += " " + b.code + "=" + b.name;
            out.push_back(line);
        }
        return out;
    };
    const auto before = answers();
    EXPECT_EQ(before[0], "KARVO_KeyVar 0905 2012-13: 1 090501 090501=A 090601=D");
    EXPECT_EQ(before[3], "KARVO_Master 0905 2012-13: 1 090503 090503=C");
    EXPECT_EQ(before[2], "KARVO_KeyVar 0906 2012-13: 1 090601");
    EXPECT_EQ(before[4], "KARVO_KeyVar 0907 : 0");
    auto change = [&](const std::string& name) {
        exec("UPDATE KARVO_Block SET BlkName = ? WHERE BlkCd = '090501'", {name});
        exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd) VALUES (?, ?, '0905')",
             {"0905040000" + std::to_string(name.size()), kYearText});
        ASSERT_EQ(tran.commit(), 0);
    };
    std::vector<std::string> forgotten;
    {
        builders::RunLists lists(tran);
        EXPECT_EQ(answers(), before);
        change("AA");
        EXPECT_EQ(answers(), before);  // held for the district
        lists.nextDistrict();
        const auto next = answers();
        EXPECT_NE(next, before);
        change("AAA");
        lists.forget();
        forgotten = answers();
        EXPECT_NE(forgotten, next);
        EXPECT_EQ(answers(), forgotten);

        // A read that fails is not held: once the table is there, it is read.
        EXPECT_FALSE(builders::districtBlocks(tran, "KARVO_Later", "0905", ""));
        tran.rollback();
        exec("CREATE TABLE KARVO_Later (SchCd VARCHAR(11), Ac_Year VARCHAR(7), DistCd VARCHAR(4))");
        exec("INSERT INTO KARVO_Later (SchCd, Ac_Year, DistCd) VALUES ('09050100001', '2012-13', '0905')");
        ASSERT_EQ(tran.commit(), 0);
        const auto later = builders::districtBlocks(tran, "KARVO_Later", "0905", "");
        ASSERT_TRUE(later) << tran.SQLErrText;
        ASSERT_EQ(later->size(), 1u);
        EXPECT_EQ((*later)[0].name, "AAA");
        change("AAAA");
        EXPECT_EQ(answers(), forgotten);
    }
    EXPECT_EQ(builders::runListsFor(tran), nullptr);
    const auto after = answers();
    EXPECT_NE(after, forgotten);
    EXPECT_NE(after[0].find("090501=AAAA"), std::string::npos) << after[0];
}

INSTANTIATE_TEST_SUITE_P(Backends, CountBuilders, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
