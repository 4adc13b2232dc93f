// The school distribution and teacher profile builders: one table of expected cells per family,
// and the engine's shapes they use (passes per class, district passes, the texts members choose,
// the teacher table).
#include <algorithm>
#include <map>

#include "builders/run.h"
#include "builders/school/distribution.h"
#include "builders/teacher/frame.h"
#include "tests/builders/fixture.h"

using namespace tavo;

namespace {

struct Cell {
    int seq, mgt, rur;
    const char* column;
    std::int64_t value;
};

struct Case {
    const char* builder;
    int rep;
    std::vector<int> seqs;   // the builder's classes
    std::vector<Cell> cells;  // every count of its rows that is not 0
};

const char* kSchoolSum = "Cat1 + Cat2 + Cat3 + Cat4 + Cat5 + Cat9";
const char* kTeacherSum =
    "Cat1_M + Cat1_F + Cat2_M + Cat2_F + Cat3_M + Cat3_F + Cat4_M + Cat4_F + Cat5_M + Cat5_F + Cat9_M + Cat9_F + Sex9";

std::vector<int> upTo(int n) {
    std::vector<int> v;
    for (int s = 1; s <= n; ++s) v.push_back(s);
    return v;
}

// Base-table rows (block 090101): pupils and classrooms, teachers. B1 60.5 pupils a teacher and
// 40.33 a room; B2 120 pupils, one teacher, 60 a room; B3 exactly 40 a teacher, rooms not
// recorded; B4 nothing; B5 one teacher, 14 pupils; B6 category 6; B7 eleven teachers.
const struct {
    const char* code;
    int cat, mgt, rur;
    db::Value rooms, boys, girls, m, f, nr;
} kBase[] = {
    {"09010100101", 1, 1, 1, 3, 61, 60, 2, 0, 0},       {"09010100102", 2, 1, 1, 2, nullptr, 120, 0, 1, nullptr},
    {"09010100103", 1, 1, 1, nullptr, 40, 40, 1, 1, 0}, {"09010100104", 9, 9, 2, 0, nullptr, nullptr, 0, 0, 0},
    {"09010100105", 5, 9, 2, 16, 0, 14, 0, 0, 1},       {"09010100106", 6, 1, 1, 1, 250, 250, 1, 0, 0},
    {"09010100107", 1, 1, 1, 11, 150, 151, 10, 1, 0},
};

const std::vector<Case> kBaseCases = {
    {"f_sch_byptr40", 75, {0}, {{0, 1, 1, "Cat1", 1}, {0, 1, 1, "Cat2", 1}}},
    {"f_sch_byptr60", 75, {0}, {{0, 1, 1, "Cat1", 1}, {0, 1, 1, "Cat2", 1}}},
    {"f_sch_byptr100", 22, {0}, {{0, 1, 1, "Cat2", 1}}},
    {"f_sch_byscr60", 24, {0}, {{0, 1, 1, "Cat2", 1}}},
    {"f_sch_byscr40", 24, {0}, {{0, 1, 1, "Cat1", 1}, {0, 1, 1, "Cat2", 1}}},
    {"f_sch_by1tchenrmore15", 76, {0}, {{0, 1, 1, "Cat2", 1}}},
    {"f_sch_bycls", 10, upTo(8),
     {{4, 1, 1, "Cat1", 1}, {3, 1, 1, "Cat2", 1}, {1, 1, 1, "Cat1", 1}, {1, 9, 2, "Cat9", 1}, {8, 9, 2, "Cat5", 1},
      {7, 1, 1, "Cat1", 1}}},
    {"f_sch_byenr", 12, upTo(8),
     {{4, 1, 1, "Cat1", 1}, {4, 1, 1, "Cat2", 1}, {3, 1, 1, "Cat1", 1}, {8, 9, 2, "Cat9", 1}, {1, 9, 2, "Cat5", 1},
      {7, 1, 1, "Cat1", 1}}},
    {"f_sch_bytchrar", 14, upTo(12),
     {{3, 1, 1, "Cat1", 2}, {2, 1, 1, "Cat2", 1}, {1, 9, 2, "Cat9", 1}, {2, 9, 2, "Cat5", 1}, {12, 1, 1, "Cat1", 1}}},
};

// The census schools of block 090101 (fixture and fillDistribution): S1 (1, 1, category 1),
// S2 and S3 and S5 under management 9, S4 of management 7 (counted nowhere), S6 without a
// building row.
const std::vector<Case> kCensusCases = {
    {"f_sch_byinstrdays", 16, upTo(7),
     {{1, 1, 1, "Cat1", 1}, {2, 9, 2, "Cat2", 1}, {1, 9, 9, "Cat9", 1}, {6, 9, 9, "Cat9", 1}, {7, 1, 1, "Cat1", 1}}},
    {"f_sch_avginstrdays", 3, {1}, {{1, 1, 1, "Cat1", 490}, {1, 9, 2, "Cat2", 126}, {1, 9, 9, "Cat9", 250}}},
    {"f_sch_bywater", 52, upTo(6),
     {{1, 1, 1, "Cat1", 1}, {6, 9, 2, "Cat2", 1}, {5, 9, 9, "Cat9", 1}, {6, 9, 9, "Cat9", 1}, {6, 1, 1, "Cat1", 1}}},
    {"f_sch_byhqdistance", 5, upTo(3),
     {{1, 1, 1, "Cat1", 2}, {2, 9, 2, "Cat2", 1}, {2, 9, 9, "Cat9", 1}, {1, 9, 9, "Cat9", 1}}},
    {"f_sch_bybrcdistance", 4, upTo(3),
     {{2, 1, 1, "Cat1", 1}, {1, 1, 1, "Cat1", 1}, {2, 9, 2, "Cat2", 1}, {3, 9, 9, "Cat9", 1}, {1, 9, 9, "Cat9", 1}}},
    {"f_sch_bybuildingtype", 9, upTo(3), {{1, 1, 1, "Cat1", 1}}},
    {"f_sch_bybldgtent", 9, {4, 5, 6}, {{5, 9, 2, "Cat2", 1}, {6, 9, 9, "Cat9", 1}}},
    {"f_sch_bybuildingstatus", 11, upTo(6),
     {{5, 1, 1, "Cat1", 1}, {1, 9, 2, "Cat2", 1}, {6, 9, 9, "Cat9", 2}, {6, 1, 1, "Cat1", 1}}},
};

// The teachers of block 090101 (fillDistribution): five at S1 (management 1, area 1, category 1),
// one at S3 (area not recorded), one at S5 (management not recorded).
const std::vector<Case> kTeacherCases = {
    {"f_tch_byprofqual", 10, upTo(6),
     {{1, 1, 1, "Cat1_M", 1}, {6, 1, 1, "Cat1_M", 1}, {6, 1, 1, "Cat1_F", 1}, {2, 1, 1, "Cat1_F", 1},
      {5, 9, 9, "Cat9_F", 1}, {6, 9, 9, "Cat9_M", 1}}},
    {"f_tch_byeduqual", 9, upTo(8),
     {{8, 1, 1, "Cat1_M", 2}, {3, 1, 1, "Cat1_F", 1}, {2, 1, 1, "Cat1_F", 1}, {1, 9, 9, "Cat9_F", 1},
      {8, 9, 9, "Cat9_M", 1}}},
    {"f_tch_bytchcat", 7, upTo(9),
     {{1, 1, 1, "Cat1_M", 1}, {4, 1, 1, "Cat1_M", 1}, {9, 1, 1, "Cat1_F", 1}, {2, 1, 1, "Cat1_F", 1},
      {6, 9, 9, "Cat9_F", 1}, {8, 9, 9, "Cat9_M", 1}}},
    {"f_tch_byage", 5, upTo(7),
     {{2, 1, 1, "Cat1_M", 1}, {1, 1, 1, "Cat1_M", 1}, {7, 1, 1, "Cat1_F", 1}, {7, 1, 1, "Sex9", 1}}},
    {"f_tch_bycaste", 20, upTo(7),
     {{7, 1, 1, "Cat1_M", 1}, {3, 1, 1, "Cat1_F", 1}, {2, 1, 1, "Cat1_F", 1}, {1, 9, 9, "Cat9_F", 1},
      {7, 9, 9, "Cat9_M", 1}}},
    {"f_tch_bymaths", 21, upTo(8),
     {{5, 1, 1, "Cat1_M", 1}, {8, 1, 1, "Cat1_M", 1}, {8, 1, 1, "Cat1_F", 1}, {8, 1, 1, "Sex9", 1},
      {3, 1, 1, "Cat1_F", 1}, {1, 9, 9, "Cat9_F", 1}, {8, 9, 9, "Cat9_M", 1}}},
    {"f_tch_byenglish", 22, upTo(8),
     {{8, 1, 1, "Cat1_M", 1}, {8, 1, 1, "Cat1_F", 2}, {8, 1, 1, "Sex9", 1}, {8, 9, 9, "Cat9_F", 1},
      {8, 9, 9, "Cat9_M", 1}}},
    {"f_tch_byeduqual_para", 13, upTo(8), {{8, 1, 1, "Cat1_M", 1}, {1, 9, 9, "Cat9_F", 1}}},
    {"f_tch_byprofqual_para", 25, upTo(5), {{5, 1, 1, "Cat1_M", 1}, {5, 9, 9, "Cat9_F", 1}}},
    {"f_tch_byprofqual_regular", 11, upTo(5), {{1, 1, 1, "Cat1_M", 1}, {2, 1, 1, "Cat1_F", 1}}},
    {"f_tch_byeduqual_regular", 14, upTo(8),
     {{8, 1, 1, "Cat1_M", 1}, {2, 1, 1, "Cat1_F", 1}, {8, 9, 9, "Cat9_M", 1}}},
};

class Distribution : public test::BuilderDb {
protected:
    Distribution() { test::fillDistribution(tran); }

    void clearReports() {
        exec("DELETE FROM KARVO_R_SRepByMCR");
        exec("DELETE FROM KARVO_R_TRepByMCR");
        ASSERT_EQ(tran.commit(), 0);
    }

    void fillBase() {
        for (const auto& b : kBase)
            exec("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Tot_Cls, Enr_B, Enr_G, Tch_M, "
                 "Tch_F, Tch_Nr) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {b.code, test::kYear, b.cat, b.mgt, b.rur, b.rooms, b.boys, b.girls, b.m, b.f, b.nr});
        ASSERT_EQ(tran.commit(), 0);
    }

    // Runs each case's builder alone and checks its cells at `at`, that its other counts are 0 and
    // that each visited block (or the district code) holds its 21 x K rows.
    void check(const std::vector<Case>& cases, const char* table, const char* sum, const std::string& at = "090101",
               std::vector<std::string> visited = {"090101", "090102"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.builder);
            clearReports();
            call(c.builder);
            std::int64_t total = 0;
            for (const auto& x : c.cells) {
                EXPECT_EQ(count(std::string("SELECT ") + x.column + " FROM " + table +
                                    " WHERE DistCd = ? AND Ac_Year = ? AND RepId = ? AND SeqId = ? AND MgtId = ? AND "
                                    "RurUrb = ?",
                                {at, test::kYear, c.rep, x.seq, x.mgt, x.rur}),
                          x.value)
                    << x.seq << " " << x.mgt << "/" << x.rur << " " << x.column;
                total += x.value;
            }
            EXPECT_EQ(count(std::string("SELECT SUM(") + sum + ") FROM " + table + " WHERE RepId = ?", {c.rep}), total);
            for (const auto& blk : visited)
                EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE DistCd = ? AND RepId = ?",
                                {blk, c.rep}),
                          static_cast<std::int64_t>(21 * c.seqs.size()))
                    << blk;
            EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE RepId = ?", {c.rep}),
                      static_cast<std::int64_t>(21 * c.seqs.size() * visited.size()));
        }
        EXPECT_TRUE(ui.boxes.empty());
    }

    // The status texts of a run as they change, without repeats.
    std::vector<std::string> statuses(const std::string& builder) {
        std::vector<std::string> shown;
        builders::openProgress(ctx).changed = [&](const rt::ProgressAr& p) {
            if (shown.empty() || shown.back() != p.st_status) shown.push_back(p.st_status);
        };
        call(builder);
        progress().changed = nullptr;
        // From the run's first own text on (before it the window shows the last run's).
        shown.erase(shown.begin(), std::find(shown.begin(), shown.end(), "Deleting"));
        return shown;
    }
};

TEST_P(Distribution, RatioAndSizeClassCells) {
    fillBase();
    check(kBaseCases, "KARVO_R_SRepByMCR", kSchoolSum);
}

TEST_P(Distribution, CensusClassCells) { check(kCensusCases, "KARVO_R_SRepByMCR", kSchoolSum); }

TEST_P(Distribution, TeacherProfileCells) {
    check(kTeacherCases, "KARVO_R_TRepByMCR", kTeacherSum);
    // The other counts of the teacher table stay empty.
    call("f_tch_byprofqual");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_TRepByMCR WHERE Cat6_M IS NOT NULL OR Cat15_F IS NOT NULL"), 0);
}

// One pass per district code, its rows keyed by the district code and counting all its schools of
// the year (block 090103, missing from KARVO_Block, too).
TEST_P(Distribution, DistrictPasses) {
    check({{"f_sch_bycrcdistance", 4, upTo(3),
            {{1, 1, 1, "Cat1", 1}, {3, 1, 1, "Cat1", 1}, {2, 1, 1, "Cat1", 1}, {2, 9, 2, "Cat2", 1},
             {2, 9, 9, "Cat9", 1}, {1, 9, 9, "Cat9", 1}}}},
          "KARVO_R_SRepByMCR", kSchoolSum, "0901", {"0901"});
    EXPECT_EQ(progress().st_state, " 0901 - STATE NINE");
    EXPECT_EQ(progress().st_district, " 0901 - NINE NORTH - 1/1");
    EXPECT_EQ(progress().st_funprogress, "Function : 100%");
    // Its delete takes the block rows the headquarters builder writes into the same report.
    call("f_sch_bybrcdistance");
    call("f_sch_bycrcdistance");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = 4"), 63);
    // Without a district row of the year the distance total is 0, and the district row is counted
    // all the same. The teacher passes count the district rows of every year.
    exec("UPDATE KARVO_District SET Ac_Year = '2011-12'");
    ASSERT_EQ(tran.commit(), 0);
    call("f_sch_bycrcdistance");
    EXPECT_EQ(progress().st_status, "Closing Function");
    EXPECT_EQ(progress().st_district, " 0901 - NINE NORTH - 1/0");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = 4"), 63);
    EXPECT_EQ(count("SELECT SUM(Cat1 + Cat2 + Cat9) FROM KARVO_R_SRepByMCR WHERE RepId = 4"), 6);
    for (const char* builder : {"f_tch_avgtchpersch", "f_tch_avgparatchpersch"}) {
        SCOPED_TRACE(builder);
        clearReports();
        EXPECT_EQ(call(builder).toInt(), 1);
        EXPECT_EQ(progress().st_district, " 0901 - NINE NORTH - 1/1");
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = 2 AND DistCd = '0901'"), 21 * 12);
        EXPECT_EQ(count(std::string("SELECT SUM(") + kSchoolSum + ") FROM KARVO_R_SRepByMCR WHERE RepId = 2"), 6);
    }
}

// Report 9 is split by class: the first builder deletes every class, the second its own.
TEST_P(Distribution, SplitReportByRunOrder) {
    const char* rows = "SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = 9 AND DistCd = '090101'";
    call("f_sch_bybuildingtype");
    call("f_sch_bybldgtent");
    EXPECT_EQ(count(rows), 126);
    call("f_sch_bybldgtent");
    EXPECT_EQ(count(rows), 126);
    call("f_sch_bybuildingtype");
    EXPECT_EQ(count(rows), 63);
}

// The texts members choose: after the delete ("Commiting", "Deleting" again or none), while the
// zero rows are written, per counting pass; the bar that one member leaves alone; the older form's
// result and pointer.
TEST_P(Distribution, TextsOfTheMembers) {
    using V = std::vector<std::string>;
    const V threshold = statuses("f_sch_byptr40");
    EXPECT_EQ(V(threshold.begin(), threshold.begin() + 5),
              (V{"Deleting", "Commiting", "Initializing Districts", " Processing F_SchByPTR40, 2 blocks of 0901",
                 " Processing"}));
    const V cls = statuses("f_sch_bycls");
    EXPECT_EQ(V(cls.begin(), cls.begin() + 4), (V{"Deleting", " Processing F_SchByCls, 2 blocks of 0901", " Processing",
                                                  "Data Processing is in progress.."}));
    const V days = statuses("f_sch_byinstrdays");
    EXPECT_EQ(V(days.begin(), days.begin() + 4), (V{"Deleting", " Processing F_SchByInstrDays, 2 blocks of 0901",
                                                    " Processing", "Data Processing is in progress.."}));
    progress().r_bar = 77;
    const V kinds = statuses("f_sch_bybuildingtype");
    EXPECT_EQ(V(kinds.begin(), kinds.begin() + 6),
              (V{"Deleting", " Processing F_SchByBuildingType, 2 blocks of 0901", " Processing",
                 "Data (Pucca Building Type) Processing is in progress..",
                 "Data (Partially Pucca Building Type) Processing is in progress..",
                 "Data (Kuccha Building Type) Processing is in progress.."}));
    EXPECT_EQ(progress().r_bar, 77);
    EXPECT_EQ(progress().st_funprogress, "Function : 100%");
    const V teachers = statuses("f_tch_byprofqual");
    EXPECT_EQ(V(teachers.begin(), teachers.begin() + 6),
              (V{"Deleting", "Commiting", "Initializing Districts", " Processing F_Tch_ByProfQual, 2 blocks of 0901",
                 " Processing", "Preparing database"}));
    EXPECT_EQ(progress().r_bar, 2 * 738);
    EXPECT_EQ(call("f_sch_bytchrar").toInt(), 1);
    EXPECT_EQ(ui.pointer, rt::Pointer::Arrow);
    call("f_sch_avginstrdays");
    EXPECT_EQ(progress().st_state, " 09 - STATE NINE");
    call("f_sch_bywater");
    EXPECT_EQ(progress().st_state, " 0901 - ");
    EXPECT_TRUE(ui.boxes.empty());
}

// The set-based forms write what the statements write, on both tables.
TEST_P(Distribution, StatementByStatementGivesTheSameRows) {
    fillBase();
    std::vector<const builders::CountBuilder*> members;
    for (const auto& b : school::distributionBuilders()) members.push_back(&b);
    for (const auto& b : teacher::profileBuilders()) members.push_back(&b);
    g.isstatcd = "0901";
    auto all = [&](builders::Mode mode) {
        clearReports();
        for (auto* b : members) builders::runCount(ctx, *b, test::kYear, mode);
        std::vector<db::Values> out;
        for (const char* t : {"KARVO_R_SRepByMCR", "KARVO_R_TRepByMCR"}) {
            db::ResultSet rs;
            EXPECT_EQ(tran.query(std::string("SELECT * FROM ") + t + " ORDER BY RepId, DistCd, SeqId, MgtId, RurUrb", {},
                                 rs),
                      0);
            out.insert(out.end(), rs.rows.begin(), rs.rows.end());
        }
        return out;
    };
    const auto district = all(builders::Mode::District);
    EXPECT_EQ(all(builders::Mode::Block), district);
    EXPECT_EQ(all(builders::Mode::Statements), district);
    EXPECT_GT(district.size(), 4000u);
    EXPECT_TRUE(ui.boxes.empty());
}

// A block that the block table names twice (a database whose block table has no key) is visited
// once, under its first name.
TEST_P(Distribution, BlockNamedTwiceIsCountedOnce) {
    exec("DROP TABLE KARVO_Block");
    exec("CREATE TABLE KARVO_Block (BlkCd VARCHAR(6), BlkName VARCHAR(35))");
    exec("INSERT INTO KARVO_Block (BlkCd, BlkName) VALUES ('090101', 'North'), ('090101', 'North again'), "
         "('090102', 'South')");
    ASSERT_EQ(tran.commit(), 0);
    check({kTeacherCases.front()}, "KARVO_R_TRepByMCR", kTeacherSum);
    check({kCensusCases.front()}, "KARVO_R_SRepByMCR", kSchoolSum);
    EXPECT_EQ(progress().st_district, " 090102 - South - 2/2");
}

// Statement by statement, a failed update of a teacher count stops the run with its column's box
// and rolls back what the run wrote since the commit after its delete.
TEST_P(Distribution, FailedTeacherUpdateStopsWithItsColumn) {
    const bool server = tran.backend() == db::BackendKind::PostgreSQL;
    const std::vector<std::string> ddl =
        server ? std::vector<std::string>{"CREATE FUNCTION no_sex9() RETURNS trigger AS $$ BEGIN IF NEW.Sex9 <> OLD.Sex9 "
                                          "THEN RAISE EXCEPTION 'no sex 9'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
                                          "CREATE TRIGGER no_sex9 BEFORE UPDATE ON KARVO_R_TRepByMCR FOR EACH ROW EXECUTE "
                                          "FUNCTION no_sex9()"}
               : std::vector<std::string>{"CREATE TRIGGER no_sex9 BEFORE UPDATE ON KARVO_R_TRepByMCR WHEN NEW.Sex9 <> "
                                          "OLD.Sex9 BEGIN SELECT RAISE(ABORT, 'no sex 9'); END"};
    for (const auto& sql : ddl) ASSERT_EQ(tran.executeImmediate(sql), 0) << tran.SQLErrText;
    ASSERT_EQ(tran.commit(), 0);
    const auto* maths = &*std::find_if(teacher::profileBuilders().begin(), teacher::profileBuilders().end(),
                                       [](const auto& b) { return b.name == "f_tch_bymaths"; });
    g.isstatcd = "0901";
    ui.expect("Error in Update Sex 9");
    EXPECT_EQ(builders::runCount(ctx, *maths, test::kYear, builders::Mode::Statements), 0);
    EXPECT_TRUE(ui.unexpected.empty());
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_TRepByMCR WHERE RepId = 21"), 0);
}

// The counts by school category: T-1 from the base table's teacher totals by sex, T-75 and T-76
// its pupils and classrooms in the male columns (SeqId 0), T-4 and T-26 the trained teachers of
// the census (T-26 without para teachers or teachers of no category), the para teachers (report 2)
// and their school aggregate (school report 51), the schools of each district row by their number
// of teachers (school report 2).
TEST_P(Distribution, SchoolCategoryCells) {
    fillBase();
    // Trained: S1's first four teachers and S5's; S3's training figures cancel out.
    exec("UPDATE KARVO_Teacher SET Trn_Crc = 1 WHERE SchCd = '09010100101' AND SlNo < 5");
    exec("UPDATE KARVO_Teacher SET Trn_Diet = 1 WHERE SchCd = '09010100203'");
    exec("UPDATE KARVO_Teacher SET Trn_Other = 2, Trn_Brc = -2 WHERE SchCd = '09010100201'");
    ASSERT_EQ(tran.commit(), 0);
    const char* male = "Cat1_M + Cat2_M + Cat3_M + Cat4_M + Cat5_M + Cat9_M";
    const char* bySex = "Cat1_M + Cat1_F + Cat2_M + Cat2_F + Cat3_M + Cat3_F + Cat4_M + Cat4_F + Cat5_M + Cat5_F + "
                        "Cat9_M + Cat9_F";
    check({{"f_tch_byschcat", 1, {1},
            {{1, 1, 1, "Cat1_M", 13}, {1, 1, 1, "Cat1_F", 2}, {1, 1, 1, "Cat2_F", 1}, {1, 9, 2, "Sex9", 1}}},
           {"f_tch_paratchbyschcat", 2, {1}, {{1, 1, 1, "Cat1_M", 1}, {1, 9, 9, "Cat9_F", 1}}}},
          "KARVO_R_TRepByMCR", kTeacherSum);
    // The aggregate of the para-teacher run just checked.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_SRepByMCR WHERE RepId = 51 AND SeqId = 1"), 42);
    EXPECT_EQ(count("SELECT Cat1 FROM KARVO_R_SRepByMCR WHERE RepId = 51 AND DistCd = '090101' AND MgtId = 1 AND "
                    "RurUrb = 1"),
              1);
    EXPECT_EQ(count("SELECT Cat9 FROM KARVO_R_SRepByMCR WHERE RepId = 51 AND DistCd = '090101' AND MgtId = 9 AND "
                    "RurUrb = 9"),
              1);
    EXPECT_EQ(count("SELECT SUM(Cat1 + Cat2 + Cat3 + Cat4 + Cat5 + Cat9) FROM KARVO_R_SRepByMCR WHERE RepId = 51"), 2);
    check({{"f_tch_ptrbyschcat", 75, {0}, {{0, 1, 1, "Cat1_M", 502}, {0, 1, 1, "Cat2_M", 120}, {0, 9, 2, "Cat5_M", 14}}},
           {"f_tch_clsbyschcat", 76, {0}, {{0, 1, 1, "Cat1_M", 14}, {0, 1, 1, "Cat2_M", 2}, {0, 9, 2, "Cat5_M", 16}}}},
          "KARVO_R_TRepByMCR", male);
    check({{"f_tch_bytrained", 4, {1}, {{1, 1, 1, "Cat1_M", 2}, {1, 1, 1, "Cat1_F", 1}, {1, 9, 9, "Cat9_M", 1}}},
           {"f_tch_bytrained_xcludingpara", 26, {1}, {{1, 1, 1, "Cat1_M", 1}, {1, 9, 9, "Cat9_M", 1}}}},
          "KARVO_R_TRepByMCR", bySex);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_TRepByMCR WHERE Sex9 IS NOT NULL OR Cat1_F IS NULL"), 0);
    const std::vector<Cell> byTeachers = {
        {6, 1, 1, "Cat1", 1}, {1, 1, 1, "Cat1", 1}, {2, 1, 1, "Cat1", 1}, {1, 9, 2, "Cat2", 1}, {2, 9, 9, "Cat9", 2}};
    check({{"f_tch_avgtchpersch", 2, upTo(12), byTeachers}, {"f_tch_avgparatchpersch", 2, upTo(12), byTeachers}},
          "KARVO_R_SRepByMCR", kSchoolSum, "0901", {"0901"});
}

INSTANTIATE_TEST_SUITE_P(Backends, Distribution, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
