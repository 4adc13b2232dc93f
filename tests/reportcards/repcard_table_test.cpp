#include <gtest/gtest.h>

#include "host/libraries.h"
#include "platform/db/schema.h"
#include "reportcards/repcard_table.h"
#include "tests/support/session.h"
#include "tavo_source_dir.h"

using namespace tavo;
using reportcards::repcardTable;

namespace {

class RepcardTable : public test::SessionTest {
protected:
    RepcardTable() { host::loadLibraries(registry, TAVO_SOURCE_DIR "/layouts"); }
    std::vector<std::string> columns() { return db::tableColumns(tran, "Drc_05061"); }
};

}  // namespace

// Positions of the families in both shapes (1-based), as the fillers and the card expect them.
TEST(RepcardDescriptor, FamiliesStandAtTheirPositions) {
    struct Case {
        int position;
        const char* column;
    } cases[] = {
        {1, "statecd"},        {4, "distcd"},          {6, "primarycycle"},   {8, "blocks"},
        {11, "totschools"},    {12, "totpopulation"},  {21, "female_lit"},    {22, "schgovt1"},
        {27, "schgovt9"},      {28, "schpvt1"},        {45, "sch_r_pvt9"},    {46, "enr_govt1"},
        {70, "tch_govt1"},     {75, "tch_govt9"},      {76, "cls1_school1"},  {81, "cls1_school"},
        {153, "e_scwbb"},      {154, "enr_py1_c1"},    {193, "enr_cy_c8"},    {194, "sc_enrp_py1"},
        {196, "sc_enrp_cy"},   {217, "nerup_cy"},      {218, "pc_girls1"},    {253, "sch_1995estd"},
        {254, "enr_g_c1"},     {277, "enr_dis_g_c8"},  {278, "tot_cls1"},     {301, "cls_other"},
        {302, "bld_p1"},       {337, "bld_none"},      {338, "tch_bs1"},      {385, "tch_eduqual_nr"},
        {386, "tch_bs_p"},     {393, "tch_eduqual_nr_p"}, {394, "tch_m1"},    {429, "tch_nr_p"},
        {430, "tch_sc_m1"},    {453, "tch_st_f"},      {454, "pass_b5"},      {461, "pass_60_g8"},
        {462, "trn_tch_m1"},   {473, "trn_tch_f"},     {474, "enr_med1_1"},   {478, "enr_med1_5"},
        {479, "grossness_p"},  {481, "sdg_1"},         {486, "sdg"},          {492, "tlm"},
        {493, "book_p_b"},     {508, "station_up_g"},  {509, "tch_pvt1"},     {514, "tch_pvt"},
        {515, "tch_pvt9"},     {516, "st_enrp_py1"},   {519, "stg_enrp_py1"}, {527, "stg_enrup_cy"},
        {528, "cls_major1"},   {533, "cls_major"},     {534, "enr_med2_1"},   {553, "enr_med5_5"},
        {554, "enr_med1"},     {558, "enr_med5"},      {559, "rep_c1"},       {566, "rep_c8"},
        {567, "pop_ger_p"},    {572, "enr_ner_up"},    {573, "obc_p"},        {580, "muslim_g_up"},
        {581, "KitShed1"},     {586, "Sch_Since_2003_1"}, {590, "Sch_Since_2003_5"},
    };
    const auto& block = repcardTable().columns;
    for (const auto& c : cases) {
        ASSERT_LE(c.position, static_cast<int>(block.size()));
        EXPECT_EQ(block[c.position - 1].name, c.column) << "position " << c.position;
    }
    ASSERT_EQ(block.size(), 592u);
    EXPECT_EQ(block[590].name, "Levels");
    EXPECT_EQ(block[591].name, "BlkName");
    int defaults = 0, notNulls = 0;
    for (const auto& c : block) {
        defaults += c.defaultValue.has_value();
        notNulls += c.notNull;
    }
    EXPECT_EQ(defaults, 10);
    EXPECT_EQ(notNulls, 3);
}

TEST_P(RepcardTable, BlockCreatorMakesTheBlockShapeOnceAndSilently) {
    registry.call(ctx, "f_create_karvo_repcard");
    auto cols = columns();
    ASSERT_EQ(cols.size(), 592u);
    EXPECT_EQ(cols[590], "levels");
    EXPECT_EQ(cols[591], "blkname");

    exec("INSERT INTO Drc_05061 (statecd, ac_year, distcd) VALUES ('09', '2012-13', '090101')");
    EXPECT_EQ(count("SELECT KitShed1 + KitShed5 + Sch_Since_2003_1 + Sch_Since_2003_5 FROM Drc_05061"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Drc_05061 WHERE clusters IS NULL AND schgovt1 IS NULL AND tch_pvt IS NULL"
                    " AND Levels IS NULL AND BlkName IS NULL"),
              1);
    EXPECT_NE(tran.execute("INSERT INTO Drc_05061 (statecd, ac_year, distcd) VALUES ('09', '2012-13', '090101')"), 0)
        << "the primary key lets a second row of the same block in";
    EXPECT_NE(tran.execute("INSERT INTO Drc_05061 (statecd, ac_year) VALUES ('09', '2011-12')"), 0)
        << "distcd may not be null";

    // A second call changes nothing and says nothing.
    registry.call(ctx, "F_Create_Karvo_Repcard");
    EXPECT_EQ(columns(), cols);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Drc_05061"), 1);
    EXPECT_TRUE(ui.boxes.empty());

    // The district creator finds the table it would make and says nothing.
    registry.call(ctx, "f_create_drc_05061");
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(columns(), cols);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Drc_05061"), 1);
}

TEST_P(RepcardTable, BothCreatorsMakeTheOneTable) {
    registry.call(ctx, "f_create_drc_05061");
    EXPECT_TRUE(ui.boxes.empty());
    const auto cols = columns();
    ASSERT_EQ(cols.size(), 592u);
    EXPECT_EQ(cols[590], "levels");
    registry.call(ctx, "f_create_karvo_repcard");
    EXPECT_EQ(columns(), cols);
    EXPECT_TRUE(ui.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, RepcardTable, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });
