/*
 * Runs the older table creators on a test database: one reports a failed create in a box, the
 * other builds the tables and fills the catalogue only when it has just created it. Both tests
 * judge the outcome by column lists, row counts and the boxes the scripted services recorded.
 */
#include <gtest/gtest.h>

#include "catalogue/result_tables.h"
#include "tests/catalogue/fixture.h"

using namespace tavo;
using test::CatalogueDb;

namespace {

class EarlierSets : public CatalogueDb {};

TEST_P(EarlierSets, EarlierTablesReportEveryFailedCreateAndAreCompletedLater) {
    catalogue::createEarlierResultTables(ctx);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(db::tableColumns(tran, "KARVO_R_SRepByMCR").size(), 12u);
    EXPECT_EQ(db::tableColumns(tran, "KARVO_R_TRepByMCR").size(), 19u);

    // The tables of the first call are still there, so each of the five creates now fails and
    // opens a box. The answer must be set before the call.
    ui.answerAll(1);
    catalogue::createEarlierResultTables(ctx);
    ASSERT_EQ(ui.boxes.size(), 5u);
    const char* names[] = {"Karvo_R_AnaRepByMcr ", "Karvo_R_ERepByMcr ", "Karvo_R_SRepByMcr ", "Karvo_R_TRepByMcr ",
                           "Karvo_R_EnrByMcr_Scr "};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ui.boxes[i].title, "Create Analytical Report Tables");
        const std::string prefix = std::string("Error in creating Table ") + names[i];
        EXPECT_EQ(ui.boxes[i].text.substr(0, prefix.size()), prefix);
        EXPECT_GT(ui.boxes[i].text.size(), prefix.size());  // followed by the database's text
    }

    call("f_create_report_2k6");
    const auto base = db::tableColumns(tran, "KARVO_R_AnaRepByMCR");
    // The first eleven columns are skipped; the six behind them must be exactly these, in this
    // order, which makes 17 in all.
    EXPECT_EQ(std::vector<std::string>(base.begin() + 11, base.end()),
              (std::vector<std::string>{"clucd", "cls9", "cls10", "cls11", "cls12", "cls1to8"}));
    EXPECT_EQ(db::tableColumns(tran, "KARVO_R_SRepByMCR").size(), 12u);
}

TEST_P(EarlierSets, OlderCatalogueGoesOnlyIntoANewTable) {
    catalogue::createCatalogueWithOlderRows(ctx);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo"), 137);
    EXPECT_EQ(db::tableColumns(tran, "KARVO_R_AnaRepByMCR").size(), 14u);
    for (const char* t : {"KARVO_R_SRepByMCR", "KARVO_R_TRepByMCR", "KARVO_R_EnrByMCR_Scr", "KARVO_R_ERepByMCR",
                          "KARVO_R_SchGrade"})
        EXPECT_TRUE(db::tableExists(tran, t)) << t;
    EXPECT_FALSE(db::tableExists(tran, "KARVO_TotEnrolment"));
    exec("DELETE FROM KARVO_R_AnaRepInfo WHERE REP_CAT = 3");
    tran.commit();
    catalogue::createCatalogueWithOlderRows(ctx);
    // The second call finds the table and adds nothing, so the 34 deleted rows of category 3 stay
    // away: 137 - 34 = 103.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo"), 137 - 34);
    EXPECT_TRUE(ui.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(All, EarlierSets, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
