// The enrolment builders: the engine's enrolment grid (management x area x school category up to
// the highest code below 98, sums of census columns), one table of expected cells per family, the
// register's names, and the statement-by-statement reference form.
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "builders/enrolment/members.h"
#include "census/tables.h"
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
     {{1, 1, 1, 1, "C1_B", 15}, {1, 1, 1, 1, "C1_G", 12}, {1, 1, 1, 1, "C8_G", 3}, {1, 7, 7, 1, "C4_B", 6},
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
    {"f_enr_schwthotbld", 5, {0}, {{0, 1, 1, 1, "C1_B", 10}, {0, 1, 1, 1, "C1_G", 12}, {0, 1, 1, 1, "C8_G", 3},
                                   {0, 9, 9, 9, "C1_B", 50}}},
    {"f_enr_schwthotbbrd", 6, {0}, {{0, 9, 2, 2, "C1_B", 100}}},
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
};

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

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
        // Enrolment by age.
        // Enrolment by age, every age 0 but those given.
        for (const char* code : {"09010100101", "09020100101", "09010100201", "09010100102"})
            run("INSERT INTO KARVO_EnrolAge (SchCd, Ac_Year) VALUES (?, '2012-13')", {code});
        run("UPDATE KARVO_EnrolAge SET " + zerosOf("KARVO_EnrolAge"));
        run("UPDATE KARVO_EnrolAge SET C1_L5B = 2, C1_5B = 1, C2_5B = 3, C3_M16G = 4 WHERE SchCd IN ('09010100101', "
            "'09020100101')");
        run("UPDATE KARVO_EnrolAge SET C1_6G = 5 WHERE SchCd = '09010100201'");
        run("UPDATE KARVO_EnrolAge SET C8_16B = 1 WHERE SchCd = '09010100102'");
        // Examination results.
        for (const char* code : {"09010100101", "09010100102"})
            run("INSERT INTO KARVO_ExamResult (SchCd, Ac_Year) VALUES (?, '2012-13')", {code});
        run("UPDATE KARVO_ExamResult SET " + zerosOf("KARVO_ExamResult"));
        run("UPDATE KARVO_ExamResult SET C5_AppearB = 3, C5_AppearG = 4, C5_PassB = 2, C5_PassG = 4, C5_M60B = 1 "
            "WHERE SchCd = '09010100101'");
        run("UPDATE KARVO_ExamResult SET C5_AppearB = 7, C7_M60G = 2 WHERE SchCd = '09010100102'");
        // Disabilities: S3 has a null among its class 2 boys.
        for (const char* code : {"09010100101", "09010100201"})
            run("INSERT INTO KARVO_Disability (SchCd, Ac_Year) VALUES (?, '2012-13')", {code});
        run("UPDATE KARVO_Disability SET " + zerosOf("KARVO_Disability"));
        run("UPDATE KARVO_Disability SET C1_BlindB = 1, C1_DumbB = 2, C3_OthG = 1 WHERE SchCd = '09010100101'");
        run("UPDATE KARVO_Disability SET C2_OrthoB = NULL, C2_DeafB = 3 WHERE SchCd = '09010100201'");
        // Pupils and teachers: 601 / 10 counts, 600 / 10 does not, no teacher, another year.
        run("INSERT INTO KARVO_R_EnrByMCR_Scr (SchCd, SchCat, SchMgt, RurUrb, Tot_Enr, Tot_Tch, Ac_Year) VALUES "
            "('09010100101', 1, 1, 1, 601, 10, '2012-13'), ('09010100301', 1, 1, 1, 600, 10, '2012-13'), "
            "('09010100203', 9, 9, 9, 100, 0, '2012-13'), ('09010100102', 2, 1, 2, 700, 1, '2011-12')");
        // SC and ST: every column 0, then a few figures; S6 has a null among its SC boys.
        for (const char* code : {"09010100101", "09010100102", "09010100301"})
            run("INSERT INTO KARVO_Enrolment (SchCd, Ac_Year) VALUES (?, '2012-13')", {code});
        run("UPDATE KARVO_Enrolment SET " + zerosOf("KARVO_Enrolment"));
        run("UPDATE KARVO_Enrolment SET C1_CB = 2, C1_CG = 3, C6_TG = 1, C7_TB = 1 WHERE SchCd = '09010100101'");
        run("UPDATE KARVO_Enrolment SET C1_CB = 50, C1_CG = 50 WHERE SchCd = '09010100102'");
        run("UPDATE KARVO_Enrolment SET C1_CB = 4, C2_CB = NULL, C1_CG = 1 WHERE SchCd = '09010100301'");
        // Base rows: one teacher (S1 male, S6 not recorded), two teachers, none.
        run("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Enr_B, Enr_G, Tch_M, Tch_F, "
            "Tch_NR) VALUES ('09010100101', '2012-13', 1, 1, 1, 10, 5, 1, 0, NULL), "
            "('09010100301', '2012-13', 1, 1, 1, NULL, 7, NULL, NULL, 1), "
            "('09010100203', '2012-13', 9, 9, 9, 30, 30, 1, 1, 0), "
            "('09010100202', '2012-13', 7, 7, 1, 40, 0, 0, 0, 0)");
        ASSERT_EQ(tran.commit(), 0);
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

    std::vector<db::Values> rows() {
        db::ResultSet rs;
        EXPECT_EQ(tran.query("SELECT * FROM KARVO_R_ERepByMCR ORDER BY RepId, DistCd, SeqId, MgtId, CatId, RurId", {},
                             rs),
                  0);
        return rs.rows;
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
// writes; a name of the register that is not built fails as an unresolved name.
TEST_P(Enrolment, StatementByStatementGivesTheSameRows) {
    g.isstatcd = "0901";
    auto all = [&](builders::Mode mode) {
        ASSERT_EQ(tran.execute("DELETE FROM KARVO_R_ERepByMCR", {}), 0);
        for (const auto& b : enrolment::enrolmentBuilders()) builders::runCount(ctx, b, test::kYear, mode);
    };
    all(builders::Mode::District);
    const auto district = rows();
    all(builders::Mode::Block);
    EXPECT_EQ(rows(), district);
    all(builders::Mode::Statements);
    EXPECT_EQ(rows(), district);
    EXPECT_GT(district.size(), 2000u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(Enrolment, EveryRegisteredNameIsBuiltOrUnresolved) {
    EXPECT_EQ(enrolment::builderRegister().size(), 19u);
    for (const auto& e : enrolment::builderRegister()) {
        const bool built = std::any_of(enrolment::enrolmentBuilders().begin(), enrolment::enrolmentBuilders().end(),
                                       [&](const auto& b) { return b.name == e.name; });
        SCOPED_TRACE(e.name);
        if (built) {
            EXPECT_NO_THROW(call(e.name));
        } else {
            EXPECT_THROW(call(e.name), rt::RuntimeFailure);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Enrolment, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
