/*
 * Checks the census table declarations twice: first as plain data, found through census::table and
 * census::tables, and then as real tables that createCensusTables makes on a test database. The
 * declaration tests need no connection, while the parameterised ones open a TestDb for their
 * backend and connect a transaction before they create anything. The list from
 * columnsTheBuildersRead feeds both halves, so a column added there is looked up in the
 * declarations and also named in a query on the created table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "census/tables.h"
#include "platform/db/transaction.h"
#include "tests/support/testdb.h"
#include "platform/db/text.h"

using namespace tavo;

namespace {


// Carries nothing but the backend parameter. The tests build their own TestDb and transaction, so
// no rows or tables pass from one test to the next through this class.
class CensusTables : public ::testing::TestWithParam<test::Backend> {};

// The tables that the synchronisation of the census deletes orphan rows from, and the location and
// code masters: each must be declared, keyed on the school column and the year where it is per school.
TEST(CensusTableDecl, DeclaresTheSynchronisedTablesWithSchoolAndYear) {
    // The names stand here in capitals, while other tests ask for the same tables as KARVO_BldEqp
    // or KARVO_Master. Both spellings have to find the declaration, so the lookup must ignore
    // letter case.
    const char* synced[] = {
        "KARVO_ATTENDANCE09", "KARVO_BLDEQP", "KARVO_BLDEQP09", "KARVO_CWSNBYCASTE", "KARVO_CWSNFACILITY",
        "KARVO_DISABILITY", "KARVO_DISABILITY09", "KARVO_DISABILITY912", "KARVO_ENRAGEBYCASTE",
        "KARVO_ENRCASTEMEDIUM", "KARVO_ENROLAGE", "KARVO_ENROLAGE912", "KARVO_ENRMEDINSTR", "KARVO_ENRMEDINSTR912",
        "KARVO_ENROLMENT", "KARVO_ENROLMENT09", "KARVO_ENROLMENT912", "KARVO_EREPBYSTREAM", "KARVO_EXAMINATION09",
        "KARVO_EXAMRESULT", "KARVO_EXAMRESULT912", "KARVO_FACILITIES", "KARVO_FUNDS", "KARVO_INCENTIVES09",
        "KARVO_PINCENTIVES", "KARVO_PINCENTIVES912", "KARVO_UINCENTIVES", "KARVO_UINCENTIVES912", "KARVO_KEYVAR",
        "KARVO_MASTER", "KARVO_MASTER09", "KARVO_MDM", "KARVO_NEWADD", "KARVO_NEWADD912", "KARVO_NEWADMGRD1",
        "KARVO_NONTCH", "KARVO_REPEATERS", "KARVO_REPEATERS09", "KARVO_REPEATERS912", "KARVO_RTEINFO",
        "KARVO_SMDC", "KARVO_SUPPVARENTRY", "KARVO_TEACHER", "KARVO_TOTDISABILITY", "KARVO_TOTENROLMENT",
        "KARVO_TOTPINCENTIVES", "KARVO_TOTUINCENTIVES", "KARVO_TXTBKTLESPORTS"};
    // Guards the list itself: a name dropped by mistake while editing would otherwise just shrink
    // the loop and go unnoticed. Adding a table means raising this number.
    EXPECT_EQ(std::size(synced), 48u);
    for (const char* name : synced) {
        const db::TableDef* t = census::table(name);
        // ASSERT rather than EXPECT, because t is dereferenced in the lines that follow and a null
        // pointer would crash the whole test program.
        ASSERT_NE(t, nullptr) << name;
        // KARVO_ENRCASTEMEDIUM is the one table of this list whose school column is spelled
        // SchCode; the others use SchCd.
        const std::string school = std::string(name) == "KARVO_ENRCASTEMEDIUM" ? "SchCode" : "SchCd";
        ASSERT_NE(t->column(school), nullptr) << name;
        // School codes have eleven digits, as in 23010100101, so a narrower column could not hold
        // them.
        EXPECT_EQ(t->column(school)->type.precision, 11) << name;
        EXPECT_NE(t->column("Ac_Year"), nullptr) << name;
        // The size is asserted before key[0] is read, since indexing an empty key would be
        // undefined. Two is the least that a key on school and year can have.
        ASSERT_GE(t->key.size(), 2u) << name;
        // Both sides are lowered because the key may spell the column in another case than the
        // column's own declaration does.
        EXPECT_EQ(text::lower(t->key[0]), text::lower(school)) << name;
        EXPECT_FALSE(t->indexes.empty()) << name;
    }
    // insert() gives second == false when the name is already in the set. Names are lowered first,
    // so KARVO_Master and KARVO_MASTER would count as the same table declared twice.
    std::set<std::string> names;
    for (const auto& t : census::tables()) EXPECT_TRUE(names.insert(text::lower(t.name)).second) << "twice: " << t.name;
    for (const char* name : {"KARVO_District", "KARVO_Block", "KARVO_Cluster", "KARVO_Village", "KARVO_School",
                             "KARVO_Cycle", "KARVO_StatList", "KARVO_SchMgt", "KARVO_SchCat", "KARVO_Population_All"})
        EXPECT_NE(census::table(name), nullptr) << name;
    // An unknown name gives a null pointer and no exception; the null checks throughout these
    // tests rely on that.
    EXPECT_EQ(census::table("KARVO_NoSuchTable"), nullptr);
}

// Samples columns instead of listing whole tables, often from the ends of a numbered run: C1_TotB
// and C12_TotG are the first and last class of KARVO_TotEnrolment. The column counts at the end
// then catch a gap or an extra column between such samples.
TEST(CensusTableDecl, ColumnFamiliesAreComplete) {
    struct Case {
        const char* table;
        const char* column;
    } cases[] = {
        {"KARVO_TotEnrolment", "C12_TotG"}, {"KARVO_TotEnrolment", "C1_TotB"},  {"KARVO_Enrolment09", "C12_G"},
        {"KARVO_Enrolment09", "CPP_B"},     {"KARVO_Enrolment", "C8_OG"},       {"KARVO_Enrolment912", "C12OG"},
        {"KARVO_Enrolment912", "C1MB"},     {"KARVO_Repeaters", "C8_ReadG"},    {"KARVO_EnrolAge", "C1_L5B"},
        {"KARVO_EnrolAge", "C3_M16G"},      {"KARVO_EnrolAge", "C8_12B"},       {"KARVO_ExamResult", "C7_M60G"},
        {"KARVO_Examination09", "C8G_Min"}, {"KARVO_NewAdd", "C8_CurNewG"},     {"KARVO_BldEqp", "AnandClass"},
        {"KARVO_BldEqp", "TotCls12"},       {"KARVO_Master", "SchMgtHS"},       {"KARVO_KeyVar", "Checkbit"},
        {"KARVO_Teacher", "Stream"},        {"KARVO_Population_All", "MIN_1113G"}, {"KARVO_Disability", "C8_OthG"},
    };
    for (const auto& c : cases) {
        const db::TableDef* t = census::table(c.table);
        ASSERT_NE(t, nullptr) << c.table;
        EXPECT_NE(t->column(c.column), nullptr) << c.table << "." << c.column;
    }
    // The class totals carry default 0 except the last column, C12_TotG.
    const auto* tot = census::table("KARVO_TotEnrolment");
    // Twelve classes with a B and a G column make 24, and two more columns come before them, so 26
    // in all.
    EXPECT_EQ(tot->columns.size(), 2u + 24u);
    // The default is held as optional text, so the expected value is the string "0" and not a
    // number. A column without a default has an empty optional, which the next check relies on.
    EXPECT_EQ(tot->column("C11_TotB")->defaultValue, std::optional<std::string>("0"));
    EXPECT_FALSE(tot->column("C12_TotG")->defaultValue.has_value());
    EXPECT_EQ(census::table("KARVO_Population_All")->columns.size(), 3u + 24u);
}

// The census columns the builders read, under the names stored databases give them. Each family of
// builders adds the columns it reads; a column renamed or left out of the declarations fails here
// before any builder runs into it.
struct ReadColumns {
    const char* table;
    std::vector<const char*> columns;
};
// Built once on the first call and shared by reference afterwards. A table may stand in several
// entries, one for each group of builders that reads it, as KARVO_Master does. A column repeated
// across entries, such as VisitsCRC, is merely checked again, so a new group can list what it
// reads without comparing it with the others.
const std::vector<ReadColumns>& columnsTheBuildersRead() {
    static const std::vector<ReadColumns> read = {
        // school base tables, grading and teacher classes
        {"KARVO_Master", {"SchCd", "Ac_Year", "DistCd", "BlkCd", "VilCd", "CluCd", "SchCat", "SchMgt", "RurUrb",
                          "SchStatus", "SchMgtS", "SchMgtHS", "VisitsCRC", "VisitsBRC", "Tle_R", "Tle_E", "Tlm_R",
                          "Tlm_E", "SchMntcGrant_R", "SchMntcGrant_E", "WorkDays"}},
        {"KARVO_KeyVar", {"SchCd", "Ac_Year", "DistCd", "SchCat", "SchMgt", "RurUrb", "CluCd", "SchStatus",
                          "SchType", "Checkbit"}},
        {"KARVO_BldEqp", {"ClRooms", "TotCls9", "TotCls10", "TotCls11", "TotCls12", "ClMajor", "Toilet_C",
                          "PGround_YN", "BookBank_YN", "MedChk_YN", "FurnStu", "FurnTch", "Water"}},
        {"KARVO_Teacher", {"SlNo", "Sex", "Category", "Trn_CRC", "Trn_BRC", "Trn_DIET", "Trn_Other", "SupVar1"}},
        {"KARVO_Enrolment09", {"ItemIdGroup", "CasteId", "C1_B", "C12_G"}},
        {"KARVO_Enrolment912", {"C9GB", "C12OG"}},
        {"KARVO_District", {"DistCd", "DistName", "StatName", "InitYear"}},
        {"KARVO_Block", {"BlkCd", "BlkName"}},
        {"KARVO_Cycle", {"StatName"}},
        {"KARVO_SchMgt", {"SchMgt_Id"}},
        // school attribute counts and the older base table
        {"KARVO_Master", {"EstdYear", "SchShi_Yn", "SchRes_Yn", "NoInspect", "VisitsCRC", "Conti_R", "Tlm_R",
                          "PPSec_YN"}},
        {"KARVO_BldEqp", {"BldStatus", "ClRooms"}},
        {"KARVO_TotEnrolment", {"C1_TotB", "C1_TotG", "C5_TotB", "C8_TotB", "C8_TotG"}},
        // school lists by facility
        {"KARVO_BldEqp", {"Ramps_YN", "RampsNeeded_Yn"}},
        // school distributions and teacher profiles
        {"KARVO_Master", {"WorkDays", "DistCrc", "DistHQ"}},
        {"KARVO_BldEqp", {"Water", "BldPucca", "BldPPucca", "BldKuccha", "BldTent", "BldStatus"}},
        {"KARVO_District", {"DistCd", "DistName", "StatName", "Ac_Year"}},
        // enrolment builders
        {"KARVO_Master", {"PPStudent"}},
        {"KARVO_Repeaters", {"C1_FailB", "C5_AbsG", "C8_ReadG"}},
        {"KARVO_Cycle", {"StatCd", "PrLimit"}},
        {"KARVO_Teacher", {"SchCd", "Ac_Year", "SlNo", "Sex", "Category", "Qual_Prof", "Qual_Acad", "Math_Upto",
                           "Eng_Upto", "Dob"}},
    };
    return read;
}

TEST(CensusTableDecl, DeclaresEveryColumnTheBuildersRead) {
    for (const auto& r : columnsTheBuildersRead()) {
        const db::TableDef* t = census::table(r.table);
        ASSERT_NE(t, nullptr) << r.table;
        // EXPECT lets the loop go on, so one run reports every missing column of the table and not
        // just the first.
        for (const char* c : r.columns) EXPECT_NE(t->column(c), nullptr) << r.table << "." << c;
    }
    // The census purges delete by school and year from each of these tables.
    for (const char* name : {"KARVO_KeyVar", "KARVO_BldEqp", "KARVO_Disability", "KARVO_EnrMedInstr",
                             "KARVO_EnrolAge", "KARVO_Enrolment", "KARVO_ExamResult", "KARVO_Master", "KARVO_NewAdd",
                             "KARVO_PIncentives", "KARVO_Repeaters", "KARVO_Teacher", "KARVO_TotDisability",
                             "KARVO_TotEnrolment", "KARVO_TotPIncentives", "KARVO_TotUIncentives",
                             "KARVO_UIncentives"}) {
        const db::TableDef* t = census::table(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_NE(t->column("SchCd"), nullptr) << name;
        EXPECT_NE(t->column("Ac_Year"), nullptr) << name;
    }
}

// The created tables answer a query naming those columns on every backend.
TEST_P(CensusTables, CreatedTablesHaveEveryColumnTheBuildersRead) {
    test::TestDb dbx(GetParam());
    db::Transaction t;
    dbx.connect(t);
    ASSERT_EQ(census::createCensusTables(t), 0) << t.SQLErrText;
    // Joins the columns into one condition; for KARVO_Block it is "BlkCd IS NOT NULL OR BlkName IS
    // NOT NULL". The database must resolve each name to run the statement, so a missing column
    // makes it fail. The count itself is not compared, as the tables may be empty.
    for (const auto& r : columnsTheBuildersRead()) {
        std::string any;
        for (const char* c : r.columns) any += std::string(any.empty() ? "" : " OR ") + c + " IS NOT NULL";
        std::int64_t n = -1;
        EXPECT_EQ(t.selectInto("SELECT COUNT(*) FROM " + std::string(r.table) + " WHERE " + any, {}, {&n}), 0)
            << r.table << ": " << t.SQLErrText;
    }
}

TEST_P(CensusTables, CreatesEveryTableWithItsColumnsAndTheCodeRows) {
    test::TestDb dbx(GetParam());
    db::Transaction t;
    dbx.connect(t);
    ASSERT_EQ(census::createCensusTables(t), 0) << t.SQLErrText;
    ASSERT_EQ(t.commit(), 0);
    for (const auto& def : census::tables()) {
        std::vector<std::string> want;
        // The wanted names are lowered and kept in declared order. The comparison is of whole
        // lists, so a missing, extra or misplaced column fails it.
        for (const auto& c : def.columns) want.push_back(text::lower(c.name));
        EXPECT_EQ(db::tableColumns(t, def.name), want) << def.name;
    }
    // A second call finds everything in place and adds no duplicate code rows.
    ASSERT_EQ(census::createCensusTables(t), 0) << t.SQLErrText;
    std::int64_t n = 0;
    ASSERT_EQ(t.selectInto("SELECT COUNT(*) FROM KARVO_SchMgt", {}, {&n}), 0) << t.SQLErrText;
    // Counted after the second call: had that call inserted the codes again, the count would
    // exceed the size of managementCodes().
    EXPECT_EQ(n, static_cast<std::int64_t>(census::managementCodes().size()));
    std::string all;
    // Id 0 is the row that stands for all categories together, so its description is checked by
    // its text.
    ASSERT_EQ(t.selectInto("SELECT SchCat_Desc FROM KARVO_SchCat WHERE SchCat_Id = 0", {}, {&all}), 0);
    EXPECT_EQ(all, "All Categories");
    // The keys hold: the same school and year cannot be entered twice.
    ASSERT_EQ(t.execute("INSERT INTO KARVO_BldEqp (SchCd, Ac_Year) VALUES ('23010100101', '2012-13')"), 0);
    // The same statement succeeded just before, so the -1 can only come from the repeated key of
    // school and year.
    EXPECT_EQ(t.execute("INSERT INTO KARVO_BldEqp (SchCd, Ac_Year) VALUES ('23010100101', '2012-13')"), -1);
}

// Runs the TEST_P cases once for each backend that test::backends() returns and puts the backend's
// name in the test name. The plain TEST cases above run once, whatever the backends.
INSTANTIATE_TEST_SUITE_P(Backends, CensusTables, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
