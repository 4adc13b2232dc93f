// The enrolment builders: the engine's enrolment grid (management x area x school category up to
// the highest code below 98, sums of census columns), one table of expected cells per family, the
// register's names, and the statement-by-statement reference form.
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "builders/enrolment/members.h"
#include "census/tables.h"
#include "platform/db/text.h"
#include "tests/builders/fixture.h"

using namespace tavo;

namespace {

using Cell = std::optional<std::int64_t>;

// A value cell of block 090101: SeqId, management, category, area, column and value.
struct Expected {
    int seq, mgt, cat, rur;
    const char* column;
    Cell value;
};

struct Case {
    const char* builder;
    int rep;
    std::vector<int> seqs;  // the builder's SeqIds
    std::vector<Expected> cells;  // every value of the block that is not 0
};

// Block 090101 of the fixture (year 2012-13), codes as counted: S1 09010100101 (management 1,
// category 1, area 1, open), S2 ...102 (management null, category 2, area 2, closed), S3 ...201
// (9, 9, area null, status null), S4 ...202 (7, 7, 1, open), S5 ...203 (null, 9, 9, open), S6
// ...301 (1, 1, 1, open). Management codes 0, 1, 9, 99 and categories 1 to 9 and 99: the grid
// runs to 9 in both.
const std::vector<Case> kCases = {
    // Open schools only (a null status is not open); S1 and S6 in one row, a null of S6 adds
    // nothing; S5's class 3 is null in every school of its group.
    {"f_enr_pup", 1, {1},
     {{1, 1, 1, 1, "C1_B", 15}, {1, 1, 1, 1, "C1_G", 12}, {1, 1, 1, 1, "C5_B", 4}, {1, 1, 1, 1, "C6_B", 9},
      {1, 1, 1, 1, "C8_G", 3}, {1, 7, 7, 1, "C4_B", 6},
      {1, 9, 9, 9, "C2_B", 4}, {1, 9, 9, 9, "C3_B", std::nullopt}}},
    // Every school of the year, each age into its age class; a null management under 9.
    {"f_enr_enrbyage", 13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
     {{1, 1, 1, 1, "C1_B", 2}, {2, 1, 1, 1, "C1_B", 1}, {2, 1, 1, 1, "C2_B", 3}, {14, 1, 1, 1, "C3_G", 4},
      {3, 9, 9, 9, "C1_G", 5}, {13, 9, 2, 2, "C8_B", 1}}},
    // SC and ST by stage of the open schools; a school with a null among a figure's columns adds
    // nothing to that figure but adds to the others.
    {"f_enr_scst", 9, {0},
     {{0, 1, 1, 1, "C1_B", 5}, {0, 1, 1, 1, "C1_G", 4}, {0, 1, 1, 1, "C4_B", 2}, {0, 1, 1, 1, "C4_G", 1}}},
    // Schools with exactly one teacher, of any sex, nulls as 0.
    {"f_enr_singtch", 10, {0}, {{0, 1, 1, 1, "C1_B", 22}}},
    // Every school of the year with its results: appeared, passed, above 60 % of classes 5, 7.
    {"f_enr_exam", 11, {0},
     {{0, 1, 1, 1, "C1_B", 3}, {0, 1, 1, 1, "C1_G", 4}, {0, 1, 1, 1, "C3_B", 2}, {0, 1, 1, 1, "C3_G", 4},
      {0, 1, 1, 1, "C5_B", 1}, {0, 9, 2, 2, "C1_B", 7}, {0, 9, 2, 2, "C6_G", 2}}},
    // Building status 5 or 9; fewer than one blackboard (a null is not); closed schools count.
    {"f_enr_schwthotbld", 5, {0},
     {{0, 1, 1, 1, "C1_B", 10}, {0, 1, 1, 1, "C1_G", 12}, {0, 1, 1, 1, "C5_B", 4}, {0, 1, 1, 1, "C6_B", 9},
      {0, 1, 1, 1, "C8_G", 3}, {0, 9, 9, 9, "C1_B", 50}}},
    {"f_enr_schwthotbbrd", 6, {0}, {{0, 9, 2, 2, "C1_B", 100}, {0, 9, 2, 2, "C6_B", 3}}},
    // More than 60 pupils a teacher, in the year's rows; no teacher: left out.
    {"f_enr_scrmore60", 4, {0}, {{0, 1, 1, 1, "C1_B", 601}}},
    // The six kinds together (a null kind nulls its class for the school), and each kind apart.
    {"f_enr_disability", 2, {0}, {{0, 1, 1, 1, "C1_B", 3}, {0, 1, 1, 1, "C3_G", 1}, {0, 9, 9, 9, "C2_B", std::nullopt}}},
    {"f_enr_disability_nature", 15, {1, 2, 3, 4, 5, 6},
     {{1, 1, 1, 1, "C1_B", 1}, {3, 1, 1, 1, "C1_B", 2}, {6, 1, 1, 1, "C3_G", 1}, {2, 9, 9, 9, "C2_B", 3},
      {4, 9, 9, 9, "C2_B", std::nullopt}}},
    // Over and under the age band of the class, schools open or of unrecorded status.
    {"f_enr_overage", 7, {2}, {{2, 1, 1, 1, "C3_G", 4}}},
    {"f_enr_underage", 7, {1}, {{1, 1, 1, 1, "C1_B", 3}, {1, 1, 1, 1, "C2_B", 3}}},
    // Pre-primary pupils of every school of the year with a master row, closed ones too; a null
    // adds nothing.
    {"f_enr_ppstudent", 3, {0}, {{0, 1, 1, 1, "C1_B", 12}, {0, 9, 2, 2, "C1_B", 5}}},
    // The previous year's enrolment of the schools open then, under their codes of then (S2 was
    // 2/3/2, S4 was closed); the year's repeaters of every school, each reason summed apart (S1's
    // null failed boys of class 3 leave S6's counted; S2's only null nulls its group's figure).
    {"f_enr_repeaters", 12, {1, 2},
     {{1, 1, 1, 1, "C1_B", 8}, {1, 1, 1, 1, "C4_B", 11}, {1, 1, 1, 1, "C5_B", 9}, {1, 1, 1, 1, "C5_G", 7},
      {1, 2, 3, 2, "C4_G", 6}, {1, 2, 3, 2, "C5_B", 20}, {2, 1, 1, 1, "C3_B", 4}, {2, 1, 1, 1, "C6_B", 3},
      {2, 1, 1, 1, "C5_G", 1}, {2, 9, 2, 2, "C1_B", 5}, {2, 9, 2, 2, "C2_G", std::nullopt}}},
    // Under the fixture's cycle (primary to class 5): class 6 of every school of the year, a group
    // without repeater rows null in C2; then class 5 of the previous year's open schools in C3.
    {"f_enr_transition", 8, {0},
     {{0, 1, 1, 1, "C1_B", 9}, {0, 1, 1, 1, "C2_B", 3}, {0, 9, 2, 2, "C1_B", 3}, {0, 9, 9, 9, "C2_B", std::nullopt},
      {0, 9, 9, 9, "C2_G", std::nullopt}, {0, 7, 7, 1, "C2_B", std::nullopt}, {0, 7, 7, 1, "C2_G", std::nullopt}}},
    {"f_enr_transition2", 8, {0},
     {{0, 1, 1, 1, "C1_B", 9}, {0, 1, 1, 1, "C2_B", 3}, {0, 9, 2, 2, "C1_B", 3}, {0, 9, 9, 9, "C2_B", std::nullopt},
      {0, 9, 9, 9, "C2_G", std::nullopt}, {0, 7, 7, 1, "C2_B", std::nullopt}, {0, 7, 7, 1, "C2_G", std::nullopt},
      {0, 1, 1, 1, "C3_B", 9}, {0, 1, 1, 1, "C3_G", 7}, {0, 2, 3, 2, "C3_B", 20}}},
};

bool sameName(const std::string& a, const std::string& b) { return text::lower(a) == text::lower(b); }

std::string valueColumn(int i) { return "C" + std::to_string(i / 2 + 1) + (i % 2 ? "_G" : "_B"); }

class Enrolment : public test::BuilderDb {
protected:
    void SetUp() override {
        auto run = [&](const std::string& sql, const db::Values& binds = {}) {
            ASSERT_EQ(tran.execute(sql, binds), 0) << sql << ": " << tran.SQLErrText;
        };
        run("INSERT INTO KARVO_SchMgt (SchMgt_Id, SchMgt_Desc) VALUES (99, 'Unknown')");
        run("DELETE FROM KARVO_SchCat");
        for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 99})
            run("INSERT INTO KARVO_SchCat (SchCat_Id, SchCat_Desc) VALUES (?, 'c')", {c});
        // Class totals: school, class 1 boys and girls, class 2, 3, 4 boys, class 8 girls.
        const struct {
            const char* code;
            db::Value c1b, c1g, c2b, c3b, c4b, c8g;
        } totals[] = {
            {"09010100101", 10, 12, 0, 0, 0, 3}, {"09010100102", 100, 0, 0, 0, 0, 0},
            {"09010100201", 50, 0, 0, 0, 0, 0},  {"09010100202", 0, 0, 0, 0, 6, 0},
            {"09010100203", 0, 0, 4, nullptr, 0, 0}, {"09010100301", 5, nullptr, 0, 0, 0, 0},
            {"09020100101", 70, 70, 0, 0, 0, 0},
        };
        for (const auto& t : totals)
            run("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB, C1_TotG, C2_TotB, C3_TotB, C4_TotB, C8_TotG) "
                "VALUES (?, '2012-13', ?, ?, ?, ?, ?, ?)",
                {t.code, t.c1b, t.c1g, t.c2b, t.c3b, t.c4b, t.c8g});
        // Enrolment by age, every age 0 but those given.
        zeroRows("KARVO_EnrolAge", {"09010100101", "09020100101", "09010100201", "09010100102"});
        run("UPDATE KARVO_EnrolAge SET C1_L5B = 2, C1_5B = 1, C2_5B = 3, C3_M16G = 4 WHERE SchCd IN ('09010100101', "
            "'09020100101')");
        run("UPDATE KARVO_EnrolAge SET C1_6G = 5 WHERE SchCd = '09010100201'");
        run("UPDATE KARVO_EnrolAge SET C8_16B = 1 WHERE SchCd = '09010100102'");
        // Examination results.
        zeroRows("KARVO_ExamResult", {"09010100101", "09010100102"});
        run("UPDATE KARVO_ExamResult SET C5_AppearB = 3, C5_AppearG = 4, C5_PassB = 2, C5_PassG = 4, C5_M60B = 1 "
            "WHERE SchCd = '09010100101'");
        run("UPDATE KARVO_ExamResult SET C5_AppearB = 7, C7_M60G = 2 WHERE SchCd = '09010100102'");
        // Disabilities: S3 has a null among its class 2 boys.
        zeroRows("KARVO_Disability", {"09010100101", "09010100201"});
        run("UPDATE KARVO_Disability SET C1_BlindB = 1, C1_DumbB = 2, C3_OthG = 1 WHERE SchCd = '09010100101'");
        run("UPDATE KARVO_Disability SET C2_OrthoB = NULL, C2_DeafB = 3 WHERE SchCd = '09010100201'");
        // Pupils and teachers: 601 / 10 counts, 600 / 10 does not, no teacher, another year.
        run("INSERT INTO KARVO_R_EnrByMCR_Scr (SchCd, SchCat, SchMgt, RurUrb, Tot_Enr, Tot_Tch, Ac_Year) VALUES "
            "('09010100101', 1, 1, 1, 601, 10, '2012-13'), ('09010100301', 1, 1, 1, 600, 10, '2012-13'), "
            "('09010100203', 9, 9, 9, 100, 0, '2012-13'), ('09010100102', 2, 1, 2, 700, 1, '2011-12')");
        // SC and ST: every column 0, then a few figures; S6 has a null among its SC boys.
        zeroRows("KARVO_Enrolment", {"09010100101", "09010100102", "09010100301"});
        run("UPDATE KARVO_Enrolment SET C1_CB = 2, C1_CG = 3, C6_TG = 1, C7_TB = 1 WHERE SchCd = '09010100101'");
        run("UPDATE KARVO_Enrolment SET C1_CB = 50, C1_CG = 50 WHERE SchCd = '09010100102'");
        run("UPDATE KARVO_Enrolment SET C1_CB = 4, C2_CB = NULL, C1_CG = 1 WHERE SchCd = '09010100301'");
        // Base rows: one teacher (S1 male, S6 not recorded), two teachers, none.
        run("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Enr_B, Enr_G, Tch_M, Tch_F, "
            "Tch_NR) VALUES ('09010100101', '2012-13', 1, 1, 1, 10, 5, 1, 0, NULL), "
            "('09010100301', '2012-13', 1, 1, 1, NULL, 7, NULL, NULL, 1), "
            "('09010100203', '2012-13', 9, 9, 9, 30, 30, 1, 1, 0), "
            "('09010100202', '2012-13', 7, 7, 1, 40, 0, 0, 0, 0)");
        // The previous year: S2 under other codes, S4 closed then; the school of block 090102.
        run("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, SchCat, SchMgt, RurUrb, SchStatus) VALUES "
            "('09010100102', '2011-12', '0901', 3, 2, 2, 0), ('09010100202', '2011-12', '0901', 7, 7, 1, 1)");
        run("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB, C4_TotB, C4_TotG, C5_TotB, C5_TotG) VALUES "
            "('09010100101', '2011-12', 8, 11, 0, 9, 7), ('09010100102', '2011-12', 0, 0, 6, 20, 0), "
            "('09010100202', '2011-12', 30, 30, 30, 30, 30), ('09010200101', '2011-12', 0, 0, 0, 0, 0)");
        // Classes 5 and 6 of the year: S1 open, S2 closed.
        run("UPDATE KARVO_TotEnrolment SET C5_TotB = 4, C6_TotB = 9 WHERE SchCd = '09010100101' AND Ac_Year = '2012-13'");
        run("UPDATE KARVO_TotEnrolment SET C6_TotB = 3 WHERE SchCd = '09010100102' AND Ac_Year = '2012-13'");
        // Repeaters of the year: S1 and S6 (one group), S2 (closed).
        zeroRows("KARVO_Repeaters", {"09010100101", "09010100301", "09010100102"});
        run("UPDATE KARVO_Repeaters SET C3_FailB = NULL, C3_AbsB = 1, C6_FailB = 2, C6_ReadB = 1, C5_FailG = 1 "
            "WHERE SchCd = '09010100101'");
        run("UPDATE KARVO_Repeaters SET C3_FailB = 2, C3_AbsB = 1 WHERE SchCd = '09010100301'");
        run("UPDATE KARVO_Repeaters SET C1_FailB = 5, C2_FailG = NULL WHERE SchCd = '09010100102'");
        // Pre-primary pupils: S1, S2 (closed), S6 null, S1 of the previous year.
        run("UPDATE KARVO_Master SET PPStudent = 12 WHERE SchCd = '09010100101'");
        run("UPDATE KARVO_Master SET PPStudent = 99 WHERE SchCd = '09010100101' AND Ac_Year = '2011-12'");
        run("UPDATE KARVO_Master SET PPStudent = 5 WHERE SchCd = '09010100102'");
        ASSERT_EQ(tran.commit(), 0);
    }

    // A row of the year with every count 0 for each school code.
    void zeroRows(const std::string& table, std::initializer_list<const char*> codes) {
        for (const char* code : codes)
            ASSERT_EQ(tran.execute("INSERT INTO " + table + " (SchCd, Ac_Year) VALUES (?, '2012-13')", {code}), 0)
                << tran.SQLErrText;
        ASSERT_EQ(tran.execute("UPDATE " + table + " SET " + zerosOf(table), {}), 0) << tran.SQLErrText;
    }

    // "C1_B = 0, ..." for every count column of a census table (not the school code and year).
    std::string zerosOf(const std::string& table) {
        std::string s;
        if (const db::TableDef* t = census::table(table))
            for (const auto& c : t->columns)
                if (!sameName(c.name, "SchCd") && !sameName(c.name, "Ac_Year")) s += (s.empty() ? "" : ", ") + c.name + " = 0";
        EXPECT_FALSE(s.empty()) << table;
        return s;
    }

    std::map<std::string, Cell> cells(const Case& c, const std::string& blk) {
        db::ResultSet rs;
        EXPECT_EQ(tran.query("SELECT SeqId, MgtId, CatId, RurId, C1_B, C1_G, C2_B, C2_G, C3_B, C3_G, C4_B, C4_G, C5_B, "
                             "C5_G, C6_B, C6_G, C7_B, C7_G, C8_B, C8_G FROM KARVO_R_ERepByMCR WHERE RepId = ? AND "
                             "DistCd = ? AND Ac_Year = ? AND SeqId BETWEEN ? AND ?",
                             {c.rep, blk, test::kYear, c.seqs.front(), c.seqs.back()}, rs),
                  0)
            << tran.SQLErrText;
        std::map<std::string, Cell> out;
        for (const auto& row : rs.rows)
            for (int i = 0; i < 16; ++i) {
                const auto& v = row[4 + i];
                if (!v.isNull() && v.toInt() == 0) continue;
                out[row[0].toString() + "/" + row[1].toString() + "/" + row[2].toString() + "/" + row[3].toString() +
                    " " + valueColumn(i)] = v.isNull() ? Cell() : Cell(v.toInt());
            }
        return out;
    }

    // Every row of the table as text, in key order.
    std::vector<std::string> rows() {
        db::ResultSet rs;
        EXPECT_EQ(tran.query("SELECT * FROM KARVO_R_ERepByMCR ORDER BY RepId, DistCd, SeqId, MgtId, CatId, RurId", {},
                             rs),
                  0);
        std::vector<std::string> out;
        for (const auto& row : rs.rows) {
            std::string line;
            for (const auto& v : row) line += (v.isNull() ? std::string("null") : v.toString()) + " ";
            out.push_back(line);
        }
        return out;
    }
};

TEST_P(Enrolment, CellsOfEachMember) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.builder);
        call(c.builder);
        std::map<std::string, Cell> expected;
        for (const auto& e : c.cells)
            expected[std::to_string(e.seq) + "/" + std::to_string(e.mgt) + "/" + std::to_string(e.cat) + "/" +
                     std::to_string(e.rur) + " " + e.column] = e.value;
        EXPECT_EQ(cells(c, "090101"), expected);
        // Managements 1 to 9, three areas, categories 1 to 9 for each visited block: 090101 and
        // 090102 (schools of another year only, only zero rows); codes 99 give none.
        for (const char* blk : {"090101", "090102"})
            EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_ERepByMCR WHERE RepId = ? AND DistCd = ? AND SeqId BETWEEN ? "
                            "AND ?",
                            {c.rep, blk, c.seqs.front(), c.seqs.back()}),
                      9 * 3 * 9 * static_cast<std::int64_t>(c.seqs.size()));
        EXPECT_TRUE(cells(c, "090102").empty());
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_ERepByMCR WHERE RepId = ? AND SUBSTR(DistCd, 1, 4) = '0902'",
                        {c.rep}),
                  0);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// A stop in the middle of a run. The age member keeps one transaction from its delete to its
// last block, so the stop leaves the district's old rows as they were; the class member commits
// its delete first, and its old rows are gone.
TEST_P(Enrolment, AStopKeepsTheOldRowsOnlyOfTheMemberWithOneTransaction) {
    const struct {
        const char* builder;
        int rep;
        const char* source;  // the census table whose loss stops it
        bool keeps;
    } cases[] = {{"f_enr_enrbyage", 13, "KARVO_EnrolAge", true}, {"f_enr_pup", 1, "KARVO_TotEnrolment", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.builder);
        call(c.builder);
        const auto before = count("SELECT COUNT(*) FROM KARVO_R_ERepByMCR WHERE RepId = ?", {c.rep});
        ASSERT_GT(before, 0);
        exec(std::string("ALTER TABLE ") + c.source + " RENAME TO Census_Aside");
        ASSERT_EQ(tran.commit(), 0);
        ui.answerAll(1);
        call(c.builder);
        EXPECT_FALSE(ui.boxes.empty());
        ASSERT_EQ(tran.commit(), 0);  // what the stop left pending, were it anything
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_ERepByMCR WHERE RepId = ?", {c.rep}), c.keeps ? before : 0);
        exec(std::string("ALTER TABLE Census_Aside RENAME TO ") + c.source);
        ASSERT_EQ(tran.commit(), 0);
        ui.boxes.clear();
    }
}

// The texts a member writes, and a rerun leaves the same rows.
TEST_P(Enrolment, TextsAndRerun) {
    g.isstatcd = "0901";
    ctx.call("f_enr_pup", {test::kYear});
    EXPECT_EQ(progress().st_funname, " F_Enr_pup");
    EXPECT_EQ(progress().st_repid, " 1");
    EXPECT_EQ(progress().st_state, " 0901 - ");
    EXPECT_EQ(progress().st_district, " 090102 - South - 2/3");
    EXPECT_EQ(progress().st_status, "Closing Function");
    const auto first = rows();
    ctx.call("f_enr_pup", {test::kYear});
    EXPECT_EQ(rows(), first);
}

// Statement by statement, and block by block, the members write what the district statement
// writes.
TEST_P(Enrolment, StatementByStatementGivesTheSameRows) {
    g.isstatcd = "0901";
    auto all = [&](builders::Mode mode) {
        ASSERT_EQ(tran.execute("DELETE FROM KARVO_R_ERepByMCR", {}), 0);
        for (const auto& b : enrolment::enrolmentBuilders()) builders::runCount(ctx, b, test::kYear, mode);
    };
    // The rows one form writes and the other does not.
    auto differences = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        std::string s;
        for (const auto& [from, to, sign] : {std::tuple{&a, &b, "+ "}, std::tuple{&b, &a, "- "}})
            for (const auto& line : *from)
                if (!std::binary_search(to->begin(), to->end(), line)) s += sign + line + "\n";
        return s;
    };
    auto sorted = [&] {
        auto v = rows();
        std::sort(v.begin(), v.end());
        return v;
    };
    all(builders::Mode::District);
    const auto district = sorted();
    all(builders::Mode::Block);
    EXPECT_EQ(differences(sorted(), district), "");
    all(builders::Mode::Statements);
    EXPECT_EQ(differences(sorted(), district), "");
    EXPECT_GT(district.size(), 2000u);
    EXPECT_TRUE(ui.boxes.empty());
}

// A re-run over the rows of an earlier census writes what a first run over no rows writes: the
// rows of a block and of a management the census no longer has go, and the counts follow the
// schools that moved between areas.
TEST_P(Enrolment, ARerunOverAnEarlierCensusWritesWhatAFirstRunWrites) {
    g.isstatcd = "0901";
    auto sortedRun = [&] {
        for (const auto& b : enrolment::enrolmentBuilders()) builders::runCount(ctx, b, test::kYear);
        auto v = rows();
        std::sort(v.begin(), v.end());
        return v;
    };
    const auto first = sortedRun();
    exec("DELETE FROM KARVO_KeyVar WHERE SUBSTR(SchCd, 1, 6) = '090103'");
    exec("DELETE FROM KARVO_SchMgt WHERE SchMgt_Id = 9");
    exec("UPDATE KARVO_KeyVar SET RurUrb = 3 - RurUrb WHERE SUBSTR(SchCd, 1, 6) = '090101' AND RurUrb IN (1, 2)");
    ASSERT_EQ(tran.commit(), 0);
    const auto rerun = sortedRun();
    exec("DELETE FROM KARVO_R_ERepByMCR");
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(rerun, sortedRun());
    EXPECT_LT(rerun.size(), first.size());
    EXPECT_TRUE(ui.boxes.empty());
}

// SQLite rewrites a year compiled already in place: a re-run writes only the rows whose values
// changed, none over an unchanged census, and leaves what a first run writes.
TEST_P(Enrolment, ARerunWritesOnlyTheRowsThatChanged) {
    if (tran.backend() != db::BackendKind::SQLite) GTEST_SKIP() << "the rows are rewritten in place on SQLite only";
    const struct {
        const char* builder;
        int rep;
        const char* change;  // the census before the re-run (empty: as it was)
        std::int64_t written;
    } cases[] = {
        {"f_enr_pup", 1, "", 0},
        {"f_enr_enrbyage", 13, "", 0},
        // S1 and S6 share their group's row.
        {"f_enr_pup", 1,
         "UPDATE KARVO_TotEnrolment SET C1_TotB = C1_TotB + 1 WHERE SchCd = '09010100101' AND Ac_Year = '2012-13'", 1},
        // S1's ages 5 and 6 of class 1 are two age classes.
        {"f_enr_enrbyage", 13,
         "UPDATE KARVO_EnrolAge SET C1_5B = COALESCE(C1_5B, 0) + 1, C1_6B = COALESCE(C1_6B, 0) + 1 "
         "WHERE SchCd = '09010100101' AND Ac_Year = '2012-13'",
         2},
        // A year without age rows: the counted cells go back to 0, then the grid of zeros is kept;
        // a cell not 0 and a row outside the grid are set right even so.
        {"f_enr_enrbyage", 13, "DELETE FROM KARVO_EnrolAge WHERE Ac_Year = '2012-13'", 6},
        {"f_enr_enrbyage", 13, "", 0},
        {"f_enr_enrbyage", 13,
         "UPDATE KARVO_R_ERepByMCR SET C3_G = 4 WHERE RepId = 13 AND DistCd = '090101' AND "
         "MgtId = 1 AND CatId = 1 AND RurId = 1 AND SeqId = 5",
         1},
        {"f_enr_enrbyage", 13,
         "INSERT INTO KARVO_R_ERepByMCR (DistCd, Ac_Year, MgtId, CatId, RurId, RepId, SeqId) "
         "VALUES ('090101', '2012-13', 97, 1, 1, 13, 1)",
         1},
        // A member that counts: its counted cells are written over their rows, the other rows read
        // once; a counted cell, a cell without counts, a missing row and a row outside the grid
        // changed by hand are each set right.
        {"f_enr_pup", 1,
         "UPDATE KARVO_R_ERepByMCR SET C1_B = 77 WHERE RepId = 1 AND DistCd = '090101' AND MgtId = 1 AND "
         "CatId = 1 AND RurId = 1 AND SeqId = 1",
         1},
        {"f_enr_pup", 1,
         "UPDATE KARVO_R_ERepByMCR SET C3_G = 4 WHERE RepId = 1 AND DistCd = '090101' AND MgtId = 2 AND "
         "CatId = 1 AND RurId = 1 AND SeqId = 1",
         1},
        {"f_enr_pup", 1,
         "DELETE FROM KARVO_R_ERepByMCR WHERE RepId = 1 AND DistCd = '090102' AND MgtId = 9 AND CatId = 9 AND "
         "RurId = 9 AND SeqId = 1",
         1},
        {"f_enr_pup", 1,
         "INSERT INTO KARVO_R_ERepByMCR (DistCd, Ac_Year, MgtId, CatId, RurId, RepId, SeqId) "
         "VALUES ('090101', '2012-13', 97, 1, 1, 1, 1)",
         1},
        {"f_enr_pup", 1, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.builder) + " " + c.change);
        call(c.builder);
        if (*c.change) exec(c.change);
        ASSERT_EQ(tran.commit(), 0);
        const auto before = count("SELECT total_changes()");
        call(c.builder);
        EXPECT_EQ(count("SELECT total_changes()") - before, c.written);
        const auto rerun = rows();
        exec("DELETE FROM KARVO_R_ERepByMCR WHERE RepId = ?", {c.rep});
        ASSERT_EQ(tran.commit(), 0);
        call(c.builder);
        EXPECT_EQ(rows(), rerun);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// The transition inputs follow the state's cycle of the year: a primary stage to class 4 counts
// classes 5 (open schools) and 4 (previous year, schools with an enrolment row); 5, a null,
// another number or no cycle row count classes 6 (every school) and 5. The block totals have
// one row a block, the categories other than 1 and 4 beside, null over no schools.
TEST_P(Enrolment, TransitionInputsFollowTheCycle) {
    struct Limit {
        const char* set;  // the cycle row of state 09, 2012-13
        std::vector<Expected> groups;  // report 8 of block 090101, every value not 0
        std::vector<std::pair<const char*, Cell>> block;  // report 16 of block 090101, every value not 0
    };
    const std::vector<Expected> classes6and5 = {
        {0, 1, 1, 1, "C1_B", 9}, {0, 1, 1, 1, "C2_B", 3}, {0, 9, 2, 2, "C1_B", 3}, {0, 9, 9, 9, "C2_B", std::nullopt},
        {0, 9, 9, 9, "C2_G", std::nullopt}, {0, 7, 7, 1, "C2_B", std::nullopt}, {0, 7, 7, 1, "C2_G", std::nullopt},
        {0, 1, 1, 1, "C3_B", 9}, {0, 1, 1, 1, "C3_G", 7}, {0, 2, 3, 2, "C3_B", 20}};
    const std::vector<std::pair<const char*, Cell>> block6and5 = {
        {"C1_B", 9}, {"C2_B", 3}, {"C3_B", 29}, {"C3_G", 7}, {"C5_B", std::nullopt}, {"C5_G", std::nullopt}, {"C6_B", 20}};
    const Limit limits[] = {
        {"UPDATE KARVO_Cycle SET PrLimit = 4 WHERE StatCd = '09'",
         {{0, 1, 1, 1, "C1_B", 4}, {0, 1, 1, 1, "C2_G", 1}, {0, 9, 9, 9, "C2_B", std::nullopt},
          {0, 9, 9, 9, "C2_G", std::nullopt}, {0, 7, 7, 1, "C2_B", std::nullopt}, {0, 7, 7, 1, "C2_G", std::nullopt},
          {0, 1, 1, 1, "C3_B", 11}, {0, 2, 3, 2, "C3_G", 6}},
         {{"C1_B", 4}, {"C2_G", 1}, {"C3_B", 11}, {"C3_G", 6}, {"C5_B", std::nullopt}, {"C5_G", std::nullopt},
          {"C6_G", 6}}},
        {"UPDATE KARVO_Cycle SET PrLimit = 5 WHERE StatCd = '09'", classes6and5, block6and5},
        {"UPDATE KARVO_Cycle SET PrLimit = NULL WHERE StatCd = '09'", classes6and5, block6and5},
        {"UPDATE KARVO_Cycle SET PrLimit = 3 WHERE StatCd = '09'", classes6and5, block6and5},
        {"DELETE FROM KARVO_Cycle WHERE StatCd = '09'", classes6and5, block6and5},
    };
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.set);
        ASSERT_EQ(tran.execute(limit.set, {}), 0) << tran.SQLErrText;
        ASSERT_EQ(tran.commit(), 0);
        for (const char* name : {"f_enr_transition", "f_enr_transition2", "f_enr_transition_spl", "f_enr_transition2_spl"})
            call(name);
        std::map<std::string, Cell> expected;
        for (const auto& e : limit.groups)
            expected[std::to_string(e.seq) + "/" + std::to_string(e.mgt) + "/" + std::to_string(e.cat) + "/" +
                     std::to_string(e.rur) + " " + e.column] = e.value;
        EXPECT_EQ(cells({"f_enr_transition", 8, {0}, {}}, "090101"), expected);
        expected.clear();
        for (const auto& [column, value] : limit.block) expected[std::string("0/1/1/1 ") + column] = value;
        EXPECT_EQ(cells({"f_enr_transition_spl", 16, {0}, {}}, "090101"), expected);
        // One row a block of the block cursor (090103 lacks a name); 090102 has no school in the
        // year (nulls) and one with zeros in the previous year, none outside categories 1 and 4.
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_ERepByMCR WHERE RepId = 16"), 2);
        std::map<std::string, Cell> none;
        for (const char* column : {"C1_B", "C1_G", "C2_B", "C2_G", "C4_B", "C4_G", "C5_B", "C5_G", "C6_B", "C6_G"})
            none[std::string("0/1/1/1 ") + column] = std::nullopt;
        EXPECT_EQ(cells({"f_enr_transition_spl", 16, {0}, {}}, "090102"), none);
    }
    // The second passes alone add no row.
    ASSERT_EQ(tran.execute("DELETE FROM KARVO_R_ERepByMCR", {}), 0);
    call("f_enr_transition2");
    call("f_enr_transition2_spl");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_ERepByMCR"), 0);
    EXPECT_TRUE(ui.boxes.empty());
}

// The block table by age: one row a block the cursor lists, each column the sum of the census
// column of its name over the block's age rows of the year (closed schools too), 0 without rows;
// other years' rows stay.
TEST_P(Enrolment, BlockTableByAge) {
    ASSERT_EQ(tran.execute("INSERT INTO KARVO_R_ERepByMCRByAge (DistCd, Ac_Year, C1_L5B) VALUES ('090101', '2011-12', "
                           "77)",
                           {}),
              0)
        << tran.SQLErrText;
    std::string total;
    for (const auto& c : enrolment::ageCountColumns()) total += (total.empty() ? "" : " + ") + c;
    EXPECT_EQ(enrolment::ageCountColumns().size(), 138u);
    for (int run = 0; run < 2; ++run) {
        call("f_enr_enrbyage_insert");
        EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_ERepByMCRByAge WHERE Ac_Year = '2012-13'"), 2);
        EXPECT_EQ(count("SELECT C1_L5B FROM KARVO_R_ERepByMCRByAge WHERE DistCd = '090101' AND Ac_Year = '2012-13'"), 2);
        EXPECT_EQ(count("SELECT C1_6G FROM KARVO_R_ERepByMCRByAge WHERE DistCd = '090101' AND Ac_Year = '2012-13'"), 5);
        EXPECT_EQ(count("SELECT C8_16B FROM KARVO_R_ERepByMCRByAge WHERE DistCd = '090101' AND Ac_Year = '2012-13'"), 1);
        EXPECT_EQ(count("SELECT " + total + " FROM KARVO_R_ERepByMCRByAge WHERE DistCd = '090101' AND Ac_Year = '2012-13'"),
                  2 + 1 + 3 + 4 + 5 + 1);
        EXPECT_EQ(count("SELECT " + total + " FROM KARVO_R_ERepByMCRByAge WHERE DistCd = '090102'"), 0);
        EXPECT_EQ(count("SELECT C1_L5B FROM KARVO_R_ERepByMCRByAge WHERE Ac_Year = '2011-12'"), 77);
    }
    EXPECT_EQ(progress().st_funname, " F_EnrByAge");
    EXPECT_EQ(progress().st_status, "Closing Function");
    EXPECT_TRUE(ui.boxes.empty());
}

// Every name of the register is a builder the runtime resolves.
TEST_P(Enrolment, EveryRegisteredNameIsBuilt) {
    EXPECT_EQ(enrolment::builderRegister().size(), 19u);
    for (const auto& e : enrolment::builderRegister()) {
        SCOPED_TRACE(e.name);
        EXPECT_NO_THROW(call(e.name));
    }
    EXPECT_TRUE(ui.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, Enrolment, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
