/*
 * Runs f_create_report_2k6 on each backend and reads back what it leaves in the database.
 * ResultTables starts without the result tables and checks their columns, the defaults of omitted
 * counts and a second run that must change nothing. OlderCopies starts from hand-written partial
 * tables and checks which columns the call appends. Both fixtures add nothing to CatalogueDb,
 * whose transaction, message-box record and helpers the tests use. Column names are compared in
 * lower case, whatever case the SQL used.
 */
#include <gtest/gtest.h>

#include "catalogue/result_tables.h"
#include "tests/catalogue/fixture.h"

using namespace tavo;
using test::CatalogueDb;

namespace {

// The result is a vector and not a set, so comparing with it checks the order and number of the
// columns as well as their names.
std::vector<std::string> cols(std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (auto* n : names) out.push_back(n);
    return out;
}

// The end is clamped to the size of v but the start is not, so from must not exceed v.size(). With
// 37 names, from 16 and n 5 give the names at 16 to 20; from 35 would give only two.
std::vector<std::string> slice(const std::vector<std::string>& v, size_t from, size_t n) {
    return {v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(std::min(v.size(), from + n))};
}

class ResultTables : public CatalogueDb {};

TEST_P(ResultTables, FreshSchemaGetsEveryTableInColumnOrder) {
    call("f_create_report_2k6");
    for (const auto& t : catalogue::resultTables()) EXPECT_TRUE(db::tableExists(tran, t.name)) << t.name;

    EXPECT_EQ(db::tableColumns(tran, "KARVO_R_AnaRepByMCR"),
              cols({"schcd", "ac_year", "schcat", "schmgt", "rururb", "tot_cls", "enr_b", "enr_g", "tch_m", "tch_f",
                    "tch_nr", "enr9_b", "enr9_g", "clucd", "cls9", "cls10", "cls11", "cls12", "cls1to8"}));
    EXPECT_EQ(db::tableColumns(tran, "KARVO_R_AnaRepInfo"),
              cols({"rep_cat", "rep_code", "rep_category", "rep_title", "rep_desc", "rep_arg"}));
    EXPECT_EQ(slice(db::tableColumns(tran, "KARVO_R_SRepByMCR"), 6, 15),
              cols({"cat1", "cat2", "cat3", "cat4", "cat5", "cat9", "cat6", "cat7", "cat8", "cat10", "cat11", "cat12",
                    "cat13", "cat14", "cat15"}));
    const auto t = db::tableColumns(tran, "KARVO_R_TRepByMCR");
    // A wrong size stops the test before the slice relies on its offset. Six leading columns and
    // five _m/_f pairs put cat9_m at 6 + 2 * 5 = 16.
    ASSERT_EQ(t.size(), 6u + 31u);
    EXPECT_EQ(slice(t, 16, 5), cols({"cat9_m", "cat9_f", "sex9", "cat6_m", "cat6_f"}));
    const auto e = db::tableColumns(tran, "KARVO_R_ERepByMCR");
    ASSERT_EQ(e.size(), 7u + 16u);
    EXPECT_EQ(slice(e, 4, 5), cols({"rurid", "repid", "seqid", "c1_b", "c1_g"}));
    EXPECT_EQ(db::tableColumns(tran, "KARVO_R_ERepByMCRByAge").size(), 2u + 138u);
    EXPECT_EQ(db::tableColumns(tran, "KARVO_TotEnrolment").size(), 2u + 24u);
    EXPECT_EQ(db::tableColumns(tran, "KARVO_R_SchGrade").size(), 6u + 20u + 2u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(ResultTables, OmittedCountsDefaultToZeroExceptGirlsOfClassTwelve) {
    call("f_create_report_2k6");
    exec("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year) VALUES ('01010100101', '2012-13')");
    // Optionals keep NULL apart from 0, which is the whole difference between C12_TOTG and the
    // other two.
    std::optional<std::int64_t> c1, c12b, c12g;
    ASSERT_EQ(tran.selectInto("SELECT C1_TOTB, C12_TOTB, C12_TOTG FROM KARVO_TotEnrolment", {}, {&c1, &c12b, &c12g}),
              0);
    EXPECT_EQ(c1, 0);
    EXPECT_EQ(c12b, 0);
    EXPECT_FALSE(c12g.has_value());
    // The refused row at the end repeats this school and year but changes the other three values,
    // so the key cannot include those three.
    exec("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb) VALUES ('1', '2012-13', 1, 1, 1)");
    // SQL addition gives NULL if one operand is NULL, so a single sum checks the default of three
    // columns.
    EXPECT_EQ(count("SELECT CLS1to8 + TOT_CLS + ENR9_G FROM KARVO_R_AnaRepByMCR"), 0);
    // The key refuses a second row.
    EXPECT_EQ(tran.execute("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb) "
                           "VALUES ('1', '2012-13', 2, 2, 2)"),
              -1);
}

TEST_P(ResultTables, SecondRunChangesNothingAndKeepsRows) {
    call("f_create_report_2k6");
    tran.commit();
    // The 7 marks a row that would be lost if the second run dropped and re-created the table.
    exec("INSERT INTO KARVO_R_SRepByMCR (DistCd, Ac_Year, MgtId, RurUrb, RepId, SeqId, Cat1) "
         "VALUES ('010101', '2012-13', 1, 1, 1, 1, 7)");
    tran.commit();
    const auto before = db::tableColumns(tran, "KARVO_R_AnaRepByMCR");
    call("f_create_report_2k6");
    tran.commit();
    EXPECT_EQ(db::tableColumns(tran, "KARVO_R_AnaRepByMCR"), before);
    EXPECT_EQ(count("SELECT Cat1 FROM KARVO_R_SRepByMCR"), 7);
    EXPECT_TRUE(ui.boxes.empty());
}

struct OlderCopy {
    const char* name;
    const char* createSql;
    // The table that createSql creates; it is dropped before the case and read after the call.
    const char* table;
    std::vector<std::string> expected;
};

class OlderCopies : public CatalogueDb {};

TEST_P(OlderCopies, AreCompletedByTheAddedColumnGroups) {
    // Columns already there keep their place and added ones follow them. The first case gains
    // clucd and the class counts but not schcat, which a new table has; the last case has no added
    // group and keeps its three columns.
    const OlderCopy cases[] = {
        {"no cluster code",
         "CREATE TABLE KARVO_R_AnaRepByMCR (SCHCD VARCHAR(11) NOT NULL, AC_YEAR VARCHAR(7) NOT NULL, TOT_CLS INTEGER)",
         "KARVO_R_AnaRepByMCR",
         cols({"schcd", "ac_year", "tot_cls", "clucd", "cls9", "cls10", "cls11", "cls12", "cls1to8"})},
        {"has CLS9 to CLS12",
         "CREATE TABLE KARVO_R_AnaRepByMCR (SCHCD VARCHAR(11), CluCd VARCHAR(10), CLS9 INTEGER, CLS10 INTEGER, "
         "CLS11 INTEGER, CLS12 INTEGER)",
         "KARVO_R_AnaRepByMCR", cols({"schcd", "clucd", "cls9", "cls10", "cls11", "cls12", "cls1to8"})},
        {"classes 1 to 8 only", "CREATE TABLE KARVO_TotEnrolment (SCHCD VARCHAR(11), AC_YEAR VARCHAR(7), C8_TOTG INTEGER)",
         "KARVO_TotEnrolment",
         cols({"schcd", "ac_year", "c8_totg", "c9_totb", "c9_totg", "c10_totb", "c10_totg", "c11_totb", "c11_totg",
               "c12_totb", "c12_totg"})},
        {"older count table", "CREATE TABLE KARVO_R_SRepByMCR (DISTCD VARCHAR(6), CAT1 INTEGER, CAT9 INTEGER)",
         "KARVO_R_SRepByMCR", cols({"distcd", "cat1", "cat9"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is not checked, because nothing in this test has created the table before the
        // first case. Later cases drop what the previous call completed or created.
        tran.execute(std::string("DROP TABLE ") + c.table);
        exec(c.createSql);
        call("f_create_report_2k6");
        EXPECT_EQ(db::tableColumns(tran, c.table), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(All, ResultTables, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });
INSTANTIATE_TEST_SUITE_P(All, OlderCopies, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
