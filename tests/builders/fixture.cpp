/*
 * Builds the small census database that the builder tests run on, and calls builders against it.
 * Constructing BuilderDb loads the libraries into the registry and then runs fillCensus, which
 * creates the tables, inserts schools, buildings, teachers and enrolment items, and commits.
 * fillDistribution is a second layer for tests that need more: it updates rows fillCensus has
 * already written, so it has to come after it. The inserts, updates and deletes go through run,
 * which turns a database error into a test failure showing the SQL. BuilderDb::call hands the
 * district over in shared session state and the year as an argument.
 */
#include "tests/builders/fixture.h"

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "host/libraries.h"
#include "platform/db/schema.h"

namespace tavo::test {

namespace {

using db::chr;
using db::num;

// Keeps the head columns first and appends one numeric column for each name in cols, so a head of
// SchCd and Ac_Year with cols {"Sex"} declares SchCd, Ac_Year, Sex. Columns of another type are
// pushed on by the caller afterwards.
db::TableDef numbers(std::string name, std::vector<std::string> cols, std::vector<db::ColumnDef> head) {
    db::TableDef t{std::move(name), std::move(head), {}};
    for (auto& c : cols) t.columns.push_back(num(c, 10));
    return t;
}

// Both ends of the range are included, and names run class by class in the order of the suffixes:
// 1 to 12 with _B and _G gives C1_B, C1_G, C2_B and so on to C12_G, 24 names. A from greater than
// to gives an empty list.
std::vector<std::string> classColumns(int from, int to, std::initializer_list<const char*> suffixes,
                                      const char* stem = "C") {
    std::vector<std::string> v;
    for (int c = from; c <= to; ++c)
        for (const char* s : suffixes) v.push_back(stem + std::to_string(c) + s);
    return v;
}

// The census columns the builders read, for a database where the census tables are not declared.
std::vector<db::TableDef> censusSubset() {
    // Makes a new vector for each table, since numbers takes its head by value and moves it into
    // the definition.
    auto schoolYear = [] { return std::vector<db::ColumnDef>{chr("SchCd", 11), chr("Ac_Year", 7)}; };
    std::vector<db::TableDef> t;
    auto keyvar = numbers("KARVO_KeyVar", {"SchCat", "SchMgt", "RurUrb", "SchStatus"}, schoolYear());
    // Codes are added as character columns because a numeric one would lose the leading zero of
    // values such as 0901.
    keyvar.columns.push_back(chr("DistCd", 4));
    keyvar.columns.push_back(chr("CluCd", 10));
    t.push_back(keyvar);
    auto master = numbers("KARVO_Master",
                          {"SchCat", "SchMgt", "RurUrb", "SchStatus", "SchMgtS", "SchMgtHs", "VisitsCRC", "VisitsBRC",
                           "TLE_R", "TLM_R", "SchMntcGrant_R", "TLE_E", "TLM_E", "SchMntcGrant_E", "WorkDays"},
                          schoolYear());
    master.columns.push_back(chr("DistCd", 4));
    master.columns.push_back(chr("CluCd", 10));
    // The block code is a column of its own here, while KARVO_KeyVar above has none; the inserts
    // in fillCensus fill it from the first six characters of the school code.
    master.columns.push_back(chr("BlkCd", 6));
    t.push_back(master);
    t.push_back(db::TableDef{"KARVO_Block", {chr("BlkCd", 6), db::vchr("BlkName", 50)}, {}});
    t.push_back(db::TableDef{"KARVO_Cycle",
                             {chr("StatCd", 2), chr("Ac_Year", 7), db::vchr("StatName", 50), num("PrLimit", 1),
                              num("UprLimit", 1)},
                             {}});
    t.push_back(db::TableDef{"KARVO_SchMgt", {num("SchMgt_Id", 2), db::vchr("SchMgt_Desc", 50)}, {}});
    t.push_back(db::TableDef{"KARVO_Cluster", {chr("CluCd", 10), db::vchr("CluName", 50)}, {}});
    t.push_back(numbers("KARVO_BldEqp",
                        {"ClRooms", "TotCls9", "TotCls10", "TotCls11", "TotCls12", "ClGood", "ClMinor", "ClMajor",
                         "Toilet_C", "Toilet_G", "Electric_YN", "BookBank_YN", "PGround_YN", "MedChk_YN", "Ramps_YN",
                         "BndryWall", "BldStatus", "Water", "Blackboard", "Computer", "AnandClass", "FurnStu",
                         "FurnTch"},
                        schoolYear()));
    t.push_back(numbers("KARVO_Teacher", {"SlNo", "Sex", "Trn_Crc", "Trn_Brc", "Trn_Diet", "Trn_Other", "SupVar1"},
                        schoolYear()));
    auto e09 = classColumns(1, 12, {"_B", "_G"});
    // A school has several enrolment rows in one year, told apart by ItemIdGroup and CasteId, so
    // both are columns next to the class counts.
    for (const char* c : {"ItemIdGroup", "CasteId", "CPP_B", "CPP_G"}) e09.push_back(c);
    t.push_back(numbers("KARVO_Enrolment09", e09, schoolYear()));
    std::vector<std::string> e912;
    // The names run C9GB, C9GG, C9CB and so on to C12OG: 4 classes times 4 letters times 2
    // suffixes makes 32 columns.
    for (int c = 9; c <= 12; ++c)
        for (const char* g : {"G", "C", "T", "O"})
            for (const char* s : {"B", "G"}) e912.push_back("C" + std::to_string(c) + g + s);
    t.push_back(numbers("KARVO_Enrolment912", e912, schoolYear()));
    t.push_back(numbers("KARVO_NewAdd", classColumns(1, 8, {"_CURNEWB", "_CURNEWG"}), schoolYear()));
    t.push_back(numbers("KARVO_Repeaters", classColumns(1, 8, {"_FailB", "_FailG"}), schoolYear()));
    t.push_back(numbers("KARVO_ExamResult",
                        {"C5_PASSB", "C5_PASSG", "C7_PASSB", "C7_PASSG", "C5_AppearB", "C5_AppearG", "C7_AppearB",
                         "C7_AppearG"},
                        schoolYear()));
    return t;
}

// ASSERT_EQ returns from this function only, so after a failed statement the caller goes on to its
// next one; the fatal failure is recorded with the SQL and the database's error text.
void run(db::Transaction& tr, const std::string& sql, const db::Values& binds = {}) {
    ASSERT_EQ(tr.execute(sql, binds), 0) << sql << ": " << tr.SQLErrText;
}

}  // namespace

// The order of the steps matters: the census tables come first, then whatever the subset still has
// to add, then the result tables, and only then the rows.
void fillCensus(db::Transaction& tr) {
    census::createCensusTables(tr);
    for (const auto& t : censusSubset())
        if (!db::tableExists(tr, t.name)) {
            // A table that already exists keeps its own definition and is not compared with the
            // subset. Unlike a failure inside run, a failed create here leaves fillCensus at once,
            // before any row is written.
            ASSERT_EQ(db::createTableIfMissing(tr, t), 0) << t.name << tr.SQLErrText;
        }
    catalogue::createResultTables(tr);

    run(tr, "INSERT INTO KARVO_Block (BlkCd, BlkName) VALUES ('090101', 'North'), ('090102', 'South'), "
            "('090201', 'Other')");
    run(tr, "INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES ('09', '2012-13', "
            "'STATE NINE', 5, 8), ('10', '2012-13', 'STATE TEN', 5, 8)");
    // Emptied first, so that the table holds exactly the three rows below whatever table creation
    // left in it.
    run(tr, "DELETE FROM KARVO_SchMgt");
    run(tr, "INSERT INTO KARVO_SchMgt (SchMgt_Id, SchMgt_Desc) VALUES (0, 'none'), (1, 'Government'), "
            "(9, 'Not recorded')");
    // School, year, category, management, area, status, cluster.
    struct School {
        const char* code;
        const char* year;
        // These are db::Value and not int so that a code can be given as nullptr, which stands for
        // a code that was not recorded.
        db::Value cat, mgt, rur, status;
        const char* cluster;
    };
    const School schools[] = {
        {"09010100101", "2012-13", 1, 1, 1, 0, "0901010001"},
        {"09010100102", "2012-13", 2, nullptr, 2, 1, "0901010001"},   // closed, management not recorded
        {"09010100201", "2012-13", 9, 9, nullptr, nullptr, "0901010002"},  // status not recorded
        {"09010100202", "2012-13", 7, 7, 1, 0, "09010100"},          // codes out of range, old cluster
        {"09010100203", "2012-13", 9, nullptr, 9, 0, nullptr},
        {"09010100301", "2012-13", 1, 1, 1, 0, "0901010003"},         // no building row
        {"09010100101", "2011-12", 1, 1, 1, 0, "0901010001"},
        {"09010200101", "2011-12", 1, 1, 1, 0, "0901020001"},         // block with schools of another year only
        {"09010300101", "2012-13", 1, 1, 1, 0, "0901030001"},         // block missing from KARVO_Block
        {"09020100101", "2012-13", 1, 1, 1, 0, "0902010001"},         // another district
    };
    for (const auto& s : schools) {
        // Held as a std::string for substr: 09010100101 gives district 0901 from its first four
        // characters and block 090101 from its first six.
        const std::string code = s.code;
        run(tr, "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, SchCat, SchMgt, RurUrb, SchStatus, CluCd) VALUES "
                "(?, ?, ?, ?, ?, ?, ?, ?)",
            {code, s.year, code.substr(0, 4), s.cat, s.mgt, s.rur, s.status, s.cluster});
        // The literals are the same for all ten rows: SchMgtS 3, SchMgtHs null, 200 working days,
        // and 20 and 5 visits, which make the 25 visits the grading test counts on.
        run(tr, "INSERT INTO KARVO_Master (SchCd, Ac_Year, DistCd, BlkCd, SchCat, SchMgt, RurUrb, SchStatus, CluCd, "
                "SchMgtS, SchMgtHs, VisitsCRC, VisitsBRC, WorkDays) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 3, NULL, 20, 5, "
                "200)",
            {code, s.year, code.substr(0, 4), code.substr(0, 6), s.cat, s.mgt, s.rur, s.status, s.cluster});
    }
    // The school record's attributes of the year: established, shift, residential, inspections,
    // pre-primary section, grants (the TLM grant only of schools that are not graded); the school
    // type in KARVO_KeyVar.
    const struct {
        const char* code;
        db::Value estd, shift, resi, inspect, ppsec, conti, tlm, type;
    } attributes[] = {
        {"09010100101", 1994, 1, nullptr, 2, 1, nullptr, nullptr, 3},
        {"09010100102", 1993, nullptr, 1, nullptr, 2, 0, 50, 9},
        {"09010100201", 2000, 1, 2, 0, nullptr, 500, 100, 9},
        {"09010100202", 1999, 1, 1, 1, 1, 500, nullptr, 1},
        {"09010100203", nullptr, 2, 1, nullptr, 1, nullptr, nullptr, 9},
        {"09010100301", 1995, nullptr, nullptr, 1, 2, 0, nullptr, 2},
    };
    // Both updates name the year, so the 2011-12 row of 09010100101 keeps its values unchanged.
    // Schools not listed, such as 09010300101, get none of these attributes either.
    for (const auto& a : attributes) {
        run(tr, "UPDATE KARVO_Master SET EstdYear = ?, SchShi_Yn = ?, SchRes_Yn = ?, NoInspect = ?, PPSec_YN = ?, "
                "Conti_R = ?, Tlm_R = ? WHERE SchCd = ? AND Ac_Year = '2012-13'",
            {a.estd, a.shift, a.resi, a.inspect, a.ppsec, a.conti, a.tlm, a.code});
        run(tr, "UPDATE KARVO_KeyVar SET SchType = ? WHERE SchCd = ? AND Ac_Year = '2012-13'", {a.type, a.code});
    }
    // Building rows: every school of the year but 09010100301.
    run(tr, "INSERT INTO KARVO_BldEqp (SchCd, Ac_Year, ClRooms, TotCls9, ClGood, ClMinor, ClMajor, Toilet_C, Toilet_G, "
            "Electric_YN, BndryWall, BldStatus, Water, Blackboard, Computer) VALUES "
            "('09010100101', '2012-13', 4, 1, 3, 1, 0, 1, 2, 1, 5, 5, 1, NULL, 2), "
            "('09010100102', '2012-13', 2, NULL, NULL, 2, 0, 1, 1, 2, 9, 1, 9, 0, 0), "
            "('09010100201', '2012-13', 5, NULL, 4, 1, 0, 3, 1, 1, NULL, 9, 5, 2, 0), "
            "('09010100202', '2012-13', 3, NULL, 3, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1), "
            "('09010100203', '2012-13', 1, NULL, 1, 0, 0, 1, NULL, 9, 2, NULL, NULL, 1, NULL), "
            "('09010200101', '2011-12', 6, NULL, 6, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1), "
            "('09010300101', '2012-13', 2, NULL, 2, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1), "
            "('09020100101', '2012-13', 7, NULL, 7, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1)");
    // Teachers of 09010100101: two men, a woman, one of unrecorded sex; one man at 09010100203.
    run(tr, "INSERT INTO KARVO_Teacher (SchCd, Ac_Year, SlNo, Sex, Trn_Crc, SupVar1) VALUES "
            "('09010100101', '2012-13', 1, 1, 10, 100), ('09010100101', '2012-13', 2, 1, 5, 50), "
            "('09010100101', '2012-13', 3, 2, 5, 40), ('09010100101', '2012-13', 4, NULL, NULL, NULL), "
            "('09010100203', '2012-13', 1, 1, NULL, NULL), ('09010100101', '2011-12', 1, 2, NULL, NULL)");
    // Head masters (category 1): two rows at 09010100101, one at 09010100201 in another year.
    run(tr, "UPDATE KARVO_Teacher SET Category = CASE WHEN SchCd = '09010100101' AND SlNo IN (1, 2) THEN 1 ELSE 2 "
            "END");
    // Inserted after the update above, which would otherwise have set this row to category 2. That
    // update has no condition on the year, so it also gives category 1 to the 2011-12 teacher of
    // 09010100101 with serial number 1.
    run(tr, "INSERT INTO KARVO_Teacher (SchCd, Ac_Year, SlNo, Sex, Category) VALUES ('09010100201', '2011-12', 1, 1, "
            "1)");
    // Enrolment items: social categories 1 to 4 of item group 1 count, category 5 and group 2 do not.
    run(tr, "INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B, C1_G, C6_B, C9_B, C11_G) "
            "VALUES ('09010100101', '2012-13', 1, 1, 10, 12, 5, 3, NULL), "
            "('09010100101', '2012-13', 1, 4, 1, NULL, NULL, NULL, 2), "
            "('09010100101', '2012-13', 1, 5, 100, 100, 100, 100, 100), "
            "('09010100101', '2012-13', 2, 1, 100, 100, 100, 100, 100), "
            "('09010100102', '2012-13', 1, 2, 7, 8, NULL, NULL, NULL)");
    // Committed so that a rollback made later by a builder under test takes back the builder's own
    // rows and leaves the census in place.
    ASSERT_EQ(tr.commit(), 0);
}

// Works on the rows of fillCensus: the school and building data are updates by school code and
// year, which would find nothing to change in an empty census.
void fillDistribution(db::Transaction& tr) {
    run(tr, "INSERT INTO KARVO_District (DistCd, DistName, StatName, Ac_Year) VALUES ('0901', 'NINE NORTH', "
            "'STATE NINE', '2012-13'), ('0902', 'NINE SOUTH', 'STATE NINE', '2012-13')");
    // School, days, headquarters and cluster-centre distances, building kinds (pucca, partly
    // pucca, kuccha, tent).
    const struct {
        const char* code;
        // A nullptr means not recorded and differs from 0, which says that the school has no
        // building of that kind or lies at no distance.
        db::Value days, hq, crc, pucca, ppucca, kuccha, tent;
    } masters[] = {
        {"09010100101", 125, 4, 0, 3, 0, 0, 0},                       // pucca only
        {"09010100102", 126, 5, 1, 3, 0, 1, 2},                       // several kinds, a tent
        {"09010100201", nullptr, 10, 5, 0, 0, 0, 0},                  // none
        {"09010100202", 251, 11, 6, 0, 0, 0, 1},                      // tent only, management 7
        {"09010100203", 250, nullptr, nullptr, 1, 0, 0, 1},           // a tent and one other kind
        {"09010100301", 365, -1, 20, nullptr, nullptr, nullptr, nullptr},  // no building row
        {"09010300101", 140, 7, 3, 1, 0, 0, 0},
        {"09020100101", 140, 7, 3, 1, 0, 0, 0},
    };
    for (const auto& m : masters) {
        run(tr, "UPDATE KARVO_Master SET WorkDays = ?, DistHQ = ?, DistCRC = ? WHERE SchCd = ? AND Ac_Year = '2012-13'",
            {m.days, m.hq, m.crc, m.code});
        // For 09010100301 this matches nothing, because the school has no building row; its four
        // nullptr values above are placeholders that are never stored.
        run(tr, "UPDATE KARVO_BldEqp SET BldPucca = ?, BldPPucca = ?, BldKuccha = ?, BldTent = ? WHERE SchCd = ? AND "
                "Ac_Year = '2012-13'",
            {m.pucca, m.ppucca, m.kuccha, m.tent, m.code});
    }
    // Teachers: school, serial number, sex, category, professional and academic qualification,
    // mathematics and English levels, date of birth (reference 1 September 2012).
    const struct {
        const char* code;
        int slno;
        // The birth dates sit on both sides of half a year. From March 1995 to September 2012 is
        // 210 months or 17.5 years, which counts as 18, while 209 months count as 17; 6 months
        // after the reference is -0.5 and counts as -1.
        db::Value sex, category, prof, acad, maths, english, dob;
    } teachers[] = {
        {"09010100101", 1, 1, 1, 1, 8, 5, 0, "1995-03-10"},            // 17 years 6 months: 18
        {"09010100101", 2, 1, 4, 9, nullptr, 9, 9, "1995-04-01"},      // 17 years 5 months: 17
        {"09010100101", 3, 2, nullptr, nullptr, 3, nullptr, 9, nullptr},  // no date of birth: 0
        {"09010100101", 4, nullptr, 0, 7, 10, 8, 9, "2012-12-01"},     // 3 months after: 0
        {"09010100101", 5, 2, 2, 2, 2, 3, 9, "2013-03-01"},            // 6 months after: -1
        {"09010100201", 1, 2, 6, 5, 1, 1, 9, "1980-09-01"},            // area not recorded
        {"09010100203", 1, 1, 8, 6, 9, 8, 9, "1956-03-01"},            // 56, management not recorded
        {"09010300101", 1, 1, 1, 1, 1, 1, 1, "1980-01-01"},
        {"09020100101", 1, 1, 1, 1, 1, 1, 1, "1980-01-01"},
    };
    // Takes away the teachers fillCensus wrote for the year, whose serial numbers would otherwise
    // appear twice at 09010100101 and 09010100203. The rows of 2011-12 stay.
    run(tr, "DELETE FROM KARVO_Teacher WHERE Ac_Year = '2012-13'");
    for (const auto& t : teachers)
        run(tr, "INSERT INTO KARVO_Teacher (SchCd, Ac_Year, SlNo, Sex, Category, Qual_Prof, Qual_Acad, Math_Upto, "
                "Eng_Upto, DOB) VALUES (?, '2012-13', ?, ?, ?, ?, ?, ?, ?, ?)",
            {t.code, t.slno, t.sex, t.category, t.prof, t.acad, t.maths, t.english, t.dob});
    ASSERT_EQ(tr.commit(), 0);
}

// The libraries are loaded before any test can ask for a builder by name. A fatal failure recorded
// in fillCensus while this constructor runs keeps gtest from starting the test body.
BuilderDb::BuilderDb() {
    host::loadLibraries(registry, host::defaultLayoutRoot());
    fillCensus(tran);
}

rt::Value BuilderDb::call(const std::string& name, const std::string& district, const std::string& year) {
    // The builder gets its district from this shared field and not from an argument. The value
    // stays set after the call, until the next call replaces it.
    g.isstatcd = district;
    return ctx.call(name, {year});
}

}  // namespace tavo::test
