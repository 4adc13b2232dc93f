// The report window's drill-down list and Back on a small fixture of districts, blocks and
// clusters: the items and their order, the placeholder, the all-districts item, the drill steps
// and what Back leaves; the graph toggle and the page check as tables of cases.
#include <gtest/gtest.h>

#include "analytical/anareport.h"
#include "tests/analytical/fake_surface.h"
#include "tests/support/session.h"

using namespace tavo;
using analytical::AnaReport;

namespace {

// Runs once per database backend, on a window already opened at state level. The window is built
// from ctx, dw and host, so dw and host must stay declared above w: members are constructed in
// declaration order.
class Drill : public test::SessionTest {
protected:
    void SetUp() override {
        exec("CREATE TABLE KARVO_District (DistCd CHAR(4), DistName VARCHAR(35), StatName VARCHAR(35))");
        exec("CREATE TABLE KARVO_Block (BlkCd CHAR(6), BlkName VARCHAR(35))");
        exec("CREATE TABLE KARVO_Cluster (CluCd VARCHAR(10), CluName VARCHAR(35))");
        // Stored out of order and with blanks around the names, so the expected lists show that
        // the window trims the names and sorts the items itself.
        exec("INSERT INTO KARVO_District VALUES ('0902', ' WESTFIELD ', 'northmere '), ('0901', 'EASTFIELD', 'northmere ')");
        exec("INSERT INTO KARVO_Block VALUES ('090101', 'Alder'), ('090102', 'Birch'), ('090201', 'Cedar')");
        // '09010102' begins with block 090101 just as Dune's code does; only its length of 8
        // instead of 10 keeps it out of that block's list.
        exec("INSERT INTO KARVO_Cluster VALUES ('0901010001', 'Dune'), ('09010102', 'Short'), ('0902010001', 'Elm')");
        ASSERT_EQ(tran.commit(), 0);
        // Report category 1 leads the window to the event counted below.
        g.iirep_cat = 1;
        g.iilevel = 0;
        g.isblk = std::string("00");
        // The counter is attached before open, because the first report is posted by open and run
        // by runPosted; each test therefore starts with dispatched at 1.
        w.addEvent("Ue_View_AnaRep_Sch", [this](AnaReport&) { ++dispatched; });
        w.open(7);
        ASSERT_TRUE(w.runPosted());
    }
    int dispatched = 0;
    test::FakeSurface dw;
    analytical::AnaWindowHost host;
    AnaReport w{ctx, dw, host};
};

// Walks down three levels and back up. The list is refilled during the call itself, while the
// report is only posted, so dispatched moves at the next runPosted and not at the selection.
TEST_P(Drill, StateDistrictBlockClusterAndBackAgain) {
    using V = std::vector<std::string>;
    // The state's name (any case, blanks around it) brings the all-districts item.
    EXPECT_EQ(w.listItems(), (V{" Select District", "A l l   D i s t r i c t s", "EASTFIELD - 0901", "WESTFIELD - 0902"}));
    EXPECT_EQ(w.listText(), " Select District");
    EXPECT_EQ(dispatched, 1);

    w.ddlb_list_selectionchanged("EASTFIELD - 0901");
    EXPECT_EQ(g.iilevel, 1);
    // The code is the part of the item after the dash; the name is dropped.
    EXPECT_EQ(g.isdistcd, "0901");
    EXPECT_EQ(w.listItems(), (V{" Select Block", "Alder - 090101", "Birch - 090102"}));
    EXPECT_EQ(w.listText(), " Select Block");
    EXPECT_TRUE(w.runPosted());
    EXPECT_EQ(dispatched, 2);  // the report of the new level, after the list was refilled

    w.ddlb_list_selectionchanged("Alder - 090101");
    EXPECT_EQ(g.iilevel, 2);
    EXPECT_EQ(g.isblk, "090101");
    EXPECT_EQ(w.listItems(), (V{" Select Cluster", "Dune - 0901010001"}));  // the 8-character code is not listed

    w.ddlb_list_selectionchanged("Dune - 0901010001");
    EXPECT_EQ(g.iilevel, 3);
    EXPECT_EQ(g.iscls, "0901010001");
    EXPECT_EQ(w.listItems(), (V{" Select Cluster", "Dune - 0901010001"}));  // not refilled at level 3
    w.ddlb_list_selectionchanged("Dune - 0901010001");                      // does nothing at level 3
    EXPECT_EQ(g.iilevel, 3);

    w.cb_back_clicked();
    EXPECT_EQ(g.iilevel, 2);
    EXPECT_EQ(g.iscls, "0901010001");  // the code of the level left stays as it was
    // Back refills the list from the codes still held: isblk 090101 gives this block's clusters
    // here, and isdistcd 0901 gives that district's two blocks one step further up. Clearing a
    // code on the way up would change these lists.
    EXPECT_EQ(w.listItems(), (V{" Select Cluster", "Dune - 0901010001"}));
    w.cb_back_clicked();
    EXPECT_EQ(g.iilevel, 1);
    EXPECT_EQ(g.isblk, "090101");
    EXPECT_EQ(w.listItems(), (V{" Select Block", "Alder - 090101", "Birch - 090102"}));
    w.cb_back_clicked();
    EXPECT_EQ(g.iilevel, 0);
    // The placeholder, the all-districts item and the two districts.
    EXPECT_EQ(w.listItems().size(), 4u);
    w.cb_back_clicked();  // nothing above the state
    EXPECT_EQ(g.iilevel, 0);
    EXPECT_TRUE(w.runPosted());
    // Two runs were counted before; the block and cluster steps and three Backs add five. The
    // selection at level 3 and the Back at level 0 post nothing.
    EXPECT_EQ(dispatched, 7);  // one run per step that changed the level
    EXPECT_TRUE(ui.unexpected.empty());
}

// The all-districts item drills with a null district code, which lifts the restriction on the
// block list, so blocks of both 0901 and 0902 appear.
TEST_P(Drill, AllDistrictsListsEveryBlockAndAPlaceholderWarns) {
    w.ddlb_list_selectionchanged("A l l   D i s t r i c t s");
    EXPECT_EQ(g.iilevel, 1);
    EXPECT_EQ(g.isdistcd, std::nullopt);
    EXPECT_EQ(w.listItems().size(), 4u);  // three blocks and the placeholder

    // A known value, so that a rejected item that still wrote a block code would show.
    g.isblk = std::string("00");
    for (const char* text : {" Select Block", "", "   "}) {
        // Each rejected text needs its own expected message. The empty pending count at the end
        // proves that all three were shown, and the empty unexpected list that no other was.
        ui.expect("Warning...", 1, "Please select a Level.");
        w.ddlb_list_selectionchanged(text);
        EXPECT_EQ(g.iilevel, 1);
        EXPECT_EQ(g.isdistcd, std::nullopt);
        EXPECT_EQ(g.isblk, "00");
    }
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(ui.unexpected.empty());
}

TEST_P(Drill, ACodeWithAWildcardIsOnlyACharacter) {
    g.iilevel = 1;
    // Read as a LIKE pattern, the underscore would match any character and 09_1 would bring the
    // two blocks of 0901. Taken literally it matches no block, and then even the placeholder is
    // left out.
    g.isdistcd = std::string("09_1");
    ASSERT_EQ(w.trigger("ue_postopen"), 1);
    EXPECT_TRUE(w.listItems().empty());
}

TEST_P(Drill, WithoutTheStateNameNoAllItemAndAnEmptyTableGivesAnEmptyList) {
    exec("UPDATE KARVO_District SET StatName = 'SOUTHMERE'");
    w.wf_retrieve_districts();
    // The placeholder and two districts; the all-districts item depends on the state's name stored
    // in the rows.
    EXPECT_EQ(w.listItems().size(), 3u);
    exec("DELETE FROM KARVO_District");
    w.wf_retrieve_districts();
    EXPECT_TRUE(w.listItems().empty());
    EXPECT_EQ(w.listIndex(), -1);
}

TEST_P(Drill, ATimeSeriesCannotBeDrilled) {
    // A null flag counts as no time series, so drilling stays enabled.
    for (const auto& [series, enabled] : std::vector<std::pair<std::optional<bool>, bool>>{
             {true, false}, {false, true}, {std::nullopt, true}}) {
        g.gtimeseries = series;
        ASSERT_EQ(w.trigger("ue_postopen"), 1);
        EXPECT_EQ(w.drillEnabled(), enabled);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Drill, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

// Tests the decision alone, without window or database: a level and an item text give the next
// level, the field to set and its code, or no step.
TEST(DrillStep, ByLevelAndItem) {
    using F = analytical::DrillStep::Field;
    // Where drills is false, newLevel, field and code are fillers that are not compared. A null
    // code in a drilling row means all districts.
    const struct {
        std::optional<std::int32_t> level;
        const char* item;
        bool drills;
        std::int32_t newLevel;
        F field;
        std::optional<std::string> code;
    } cases[] = {
        {0, "EASTFIELD - 0901", true, 1, F::District, "0901"},
        {0, "A l l   D i s t r i c t s", true, 1, F::District, std::nullopt},
        {1, "  Alder - 090101  ", true, 2, F::Block, "090101"},
        {2, "Dune - 0901010001", true, 3, F::Cluster, "0901010001"},
        {3, "Dune - 0901010001", false, 0, F::District, std::nullopt},
        {std::nullopt, "EASTFIELD - 0901", false, 0, F::District, std::nullopt},
        {0, " Select District", false, 0, F::District, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto s = analytical::drillStep(c.level, c.item);
        ASSERT_EQ(s.has_value(), c.drills) << c.item;
        // Reached without a step only when none was expected, since the assertion above ends the
        // test on a mismatch; reading s would then be undefined.
        if (!s) continue;
        EXPECT_EQ(s->level, c.newLevel) << c.item;
        EXPECT_EQ(s->field, c.field) << c.item;
        EXPECT_EQ(s->code, c.code) << c.item;
    }
}

// Protected inheritance is enough here, as each TEST_F body is a member of a class derived from
// this one.
class Headless : public ::testing::Test, protected test::HeadlessWindow {};

// The Graph/Table button: 3 from any other type, 1 from 3 or none; the report is shown again.
TEST_F(Headless, GraphToggle) {
    int runs = 0;
    w.addEvent("ue_postopen", [&](AnaReport&) { ++runs; });
    // A null type behaves like 1 and 2 and becomes 3. The button's text names the view the next
    // click brings, not the one shown.
    const struct {
        std::optional<std::int32_t> before, after;
        const char* text;
    } cases[] = {{2, 3, "&Table"}, {3, 1, "&Graph"}, {1, 3, "&Table"}, {std::nullopt, 3, "&Table"}};
    for (const auto& c : cases) {
        g.iirep_type = c.before;
        w.cb_graph_clicked();
        EXPECT_EQ(g.iirep_type, c.after);
        EXPECT_EQ(w.graphText(), c.text);
    }
    // One run per click, with no runPosted needed: the button triggers the event directly.
    EXPECT_EQ(runs, 4);
}

// The page check of every printed page: 0 prints it, 1 skips it.
TEST_F(Headless, PageRange) {
    // With the box ticked, page p prints when first <= p <= last. Empty texts count as 0, giving
    // 0..0 and no page; unticked, even the reversed 5..2 is ignored and all five print.
    const struct {
        bool ticked;
        const char *first, *last;
        std::vector<int> printed;  // of pages 1 to 5
    } cases[] = {
        {true, "1", "1", {1}},           {true, "3", "3", {3}},        {true, "2", "999", {2, 3, 4, 5}},
        {false, "5", "2", {1, 2, 3, 4, 5}}, {true, "", "", {}},        {true, "7", "9", {}},
        {true, "x", "2", {1, 2}},  // a text that is not a number counts as 0
    };
    for (const auto& c : cases) {
        w.cbx_printselected_clicked(c.ticked);
        w.page2printText = c.first;
        w.page2printuptoText = c.last;
        std::vector<int> printed;
        for (int p = 1; p <= 5; ++p)
            if (w.dw_1_printpage(p) == 0) printed.push_back(p);
        EXPECT_EQ(printed, c.printed) << c.first << ".." << c.last;
    }
}

// A reversed or empty range is said once, before printing, and nothing goes to the printer.
TEST_F(Headless, AnInvalidRangeIsSaidOnceAndNothingPrints) {
    // Counts the print calls that reach the host and answers each with 1.
    struct Printer : analytical::AnaWindowHost {
        int prints = 0;
        int print() override { return ++prints, 1; }
    } printer;
    AnaReport pw(ctx, dw, printer);
    pw.cbx_printselected_clicked(true);
    for (const auto& [first, last] : std::vector<std::pair<const char*, const char*>>{{"5", "2"}, {"", ""}}) {
        pw.page2printText = first;
        pw.page2printuptoText = last;
        ui.expect("Print Selected Page", 1);
        // The event returns 1 for a refused range as well as for a printed one, so only the host's
        // counter tells them apart.
        EXPECT_EQ(pw.trigger("ue_print"), 1);
    }
    EXPECT_EQ(printer.prints, 0);
    EXPECT_EQ(ui.pending(), 0u);
    pw.page2printText = "2";
    pw.page2printuptoText = "4";
    EXPECT_EQ(pw.trigger("ue_print"), 1);
    // Pages 2 to 4 make one print job, not three.
    EXPECT_EQ(printer.prints, 1);
    EXPECT_TRUE(ui.unexpected.empty());
}

TEST(OutputNames, SqlAndSpreadsheetFiles) {
    // tm counts months from 0 and years from 1900, so these values are 14 December 2026.
    std::tm d{};
    d.tm_mday = 14;
    d.tm_mon = 11;
    d.tm_year = 126;
    // Levels 0 and 1 add a level name and level 4 adds none; a series puts TimeSeries in place of
    // the year's first four digits. Without a title the name is made of the two numbers passed and
    // the date: MySql, 1, 5, 14Dec26.
    const struct {
        std::optional<std::string> title;
        std::optional<std::int32_t> level;
        bool series;
        const char* path;
    } sql[] = {
        {"Schools by Age", 1, false, "C:\\Schools by Age District Level_2012.Sql"},
        {"Schools by Age", 0, true, "C:\\Schools by Age State Level_TimeSeries.Sql"},
        {"Schools by Age", 4, false, "C:\\Schools by Age_2012.Sql"},
        {std::nullopt, 1, false, "C:\\MySql1514Dec26.Sql"},
    };
    for (const auto& c : sql)
        EXPECT_EQ(analytical::sqlFileOldPath(c.title, c.level, c.series, "2012-13", 1, 5, d), c.path);
    // Checks the padding: day 3 becomes 03 and year 100, which is 2000, becomes 00.
    d.tm_mday = 3;
    d.tm_mon = 0;
    d.tm_year = 100;
    EXPECT_EQ(analytical::ddmmmyy(d), "03Jan00");

    // Category 0 shares the prefix of category 1, and category 5 has none, leaving just the code.
    // The school year is kept whole here, unlike in the SQL file names.
    const struct {
        std::int32_t cat, code;
        const char* path;
    } xls[] = {{1, 23, "C:\\U-Tavo\\SchReport_Id23_2012-13.XLS"}, {0, 4, "C:\\U-Tavo\\SchReport_Id4_2012-13.XLS"},
               {2, 8, "C:\\U-Tavo\\EnrReport_Id8_2012-13.XLS"},   {3, 2, "C:\\U-Tavo\\TchReport_Id2_2012-13.XLS"},
               {9, 19, "C:\\U-Tavo\\MasterList_Id19_2012-13.XLS"}, {5, 3, "C:\\U-Tavo\\3_2012-13.XLS"}};
    for (const auto& c : xls) EXPECT_EQ(analytical::spreadsheetOldPath(c.cat, c.code, "2012-13"), c.path);
}

}  // namespace
