// The legacy report window's core on a recording report control: the district read when it
// opens, the view's case with its adjustment kept inside the run, the heading, the preview or the
// no-rows box; the verification cards after the confirmation; printing over every block (only
// the blocks with rows) and in five passes; the older numbering's dispatch.
#include <gtest/gtest.h>

#include "census/tables.h"
#include "platform/db/schema.h"
#include "predesigned/popup.h"
#include "tests/analytical/fake_surface.h"
#include "tests/support/testdb.h"

using namespace tavo;
using namespace tavo::predesigned::legacy;

namespace {

// The recording control: no rows for the retrievals whose arguments begin with `empty`.
struct Recording : test::FakeSurface {
    long long retrieve(const layout::ArgValues& a) override {
        const long long n = FakeSurface::retrieve(a);
        return !empty.empty() && args.back().rfind(empty, 0) == 0 ? 0 : n;
    }
    std::string empty;
};

struct Printer : PopupHost {
    int printNamed(const std::string& name) override {
        printouts.push_back(name);
        return 1;
    }
    std::vector<std::string> printouts;
};

struct PopupTest : ::testing::TestWithParam<test::Backend> {
    test::TestDb dbx{GetParam()};
    rt::Registry reg;
    rt::Globals g;
    db::Transaction tran;
    rt::ScriptedServices ui;
    rt::Context ctx{reg, g, tran, ui};
    Recording dw;
    Printer host;
    std::unique_ptr<Popup> w;

    void exec(const std::string& sql) { ASSERT_EQ(tran.execute(sql), 0) << tran.SQLErrText << "\n" << sql; }
    void SetUp() override {
        dbx.connect(tran);
        ASSERT_EQ(db::createTableIfMissing(tran, *census::table("KARVO_Cycle")), 0) << tran.SQLErrText;
        exec("INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES ('23', '2012-13', 'N', 4, 8)");
        exec("CREATE TABLE Tavo2k_District (DistCd VARCHAR(4), DistName VARCHAR(30))");
        exec("INSERT INTO Tavo2k_District VALUES ('2301', 'Amberly'), ('2302', 'Brook')");
        exec("CREATE TABLE Tavo2k_Block (BlkCd VARCHAR(6))");
        exec("INSERT INTO Tavo2k_Block VALUES ('230102'), ('230101'), ('230103'), ('230201')");
        exec("CREATE TABLE Tavo2k_School (SchCode VARCHAR(11))");
        exec("INSERT INTO Tavo2k_School VALUES ('23010100102'), ('23010100101'), ('23010200101')");
        exec("CREATE TABLE Tavo2k_Master (SchCode VARCHAR(11), Ac_Year VARCHAR(7))");
        exec("INSERT INTO Tavo2k_Master VALUES ('23010100101', '2012-13'), ('23010100102', '2012-13'), "
             "('23010100102', '2012-13'), ('23010100103', '2011-12'), ('23010200101', '2012-13')");
        ASSERT_EQ(tran.commit(), 0);
        g.gstatcd = "23";
        g.isyear = "2012-13";
        g.isdistcd = "2301";
        g.isblk = "00";
        g.issch = "23010100101";
        g.iimgt = 7;
        g.iicat = 4;
        g.iirur = 3;
        g.iilevel = 1;
        dw.objects = {"t_dname", "t_dname1"};
    }
    void open(double code) {
        w = std::make_unique<Popup>(ctx, dw, host);
        w->open(code);
        w->runPosted();
    }
};

TEST_P(PopupTest, ShowsTheViewsCaseWithTheDistrictHeadingInPreview) {
    g.iimgt = 0;
    open(26);
    EXPECT_EQ(g.gdist, "Amberly");
    EXPECT_EQ(w->iprlvl, 4);
    EXPECT_EQ(dw.retrieved, std::vector<std::string>{"Dw_Rpt_EnrSummary_Mgt_Dist"});
    EXPECT_EQ(dw.args, std::vector<std::string>{"2012-13, null, 4"});  // a management of 0 goes as null
    EXPECT_EQ(g.iimgt, 0);  // and stays 0 for the other windows
    // The district layouts cover every district of the database (two here): no one district's name.
    EXPECT_EQ(dw.texts, std::vector<std::string>{"t_dname=All districts"});
    EXPECT_EQ(dw.modifies, (std::vector<std::string>{"Layout.Print.Preview = Yes", "Layout.Print.Preview.Zoom = 90"}));
    EXPECT_TRUE(host.printPreviewChecked);
    EXPECT_FALSE(host.listVisible);
    EXPECT_TRUE(host.printAllEnabled);
    EXPECT_EQ(w->microHelp(), "Ready");
    EXPECT_TRUE(dw.redraw());
    EXPECT_FALSE(host.closed);
    // A block's report names its district.
    g.isblk = "230101";
    dw.texts.clear();
    open(26);
    EXPECT_EQ(dw.retrieved.back(), "Dw_Rpt_EnrSummary_Mgt");
    EXPECT_EQ(dw.texts, std::vector<std::string>{"t_dname=District: Amberly"});
}

TEST_P(PopupTest, ATimeSeriesAtTheBlockLevelWritesTheSecondDistrictLine) {
    g.iilevel = 2;
    open(55);
    EXPECT_EQ(dw.retrieved, std::vector<std::string>{"Dw5_CndClass_Blk"});
    EXPECT_EQ(dw.args, std::vector<std::string>{""});
    EXPECT_EQ(dw.texts, std::vector<std::string>{"t_dname1=All districts"});  // every district's blocks
    EXPECT_FALSE(host.printAllEnabled);  // printing over blocks is for the reports below 51
}

TEST_P(PopupTest, WithoutRowsTheBoxSaysWhyAndTheWindowCloses) {
    for (double code : {22.0, 50.5, 79.5, 1000.0}) {
        SCOPED_TRACE(code);
        host.closed = false;
        ui.boxes.clear();
        open(code);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, "T A V O 2 0 0 1 - R e p o r t s");
        EXPECT_EQ(ui.boxes[0].text, kNoRowsView);
        EXPECT_TRUE(host.closed);
    }
    EXPECT_TRUE(dw.retrieved.empty());
}

TEST_P(PopupTest, TheCardsArePrintedAfterYesForTheSchoolsWithRows) {
    g.isblk = "230101";
    dw.empty = "23010100102";
    ui.expect("T A V O  -  Reports", 1, "Are you sure to print school data verification card.");
    ui.expect("Error", 1, "Error in printing school data verification card for :\"23010100102\"");
    ui.expect("T A V O  -  Reports", 1, "Printing of school data verification card over.");
    open(12);
    EXPECT_EQ(dw.args, (std::vector<std::string>{"23010100101, 2012-13", "23010100102, 2012-13"}));
    EXPECT_EQ(host.printouts, std::vector<std::string>{"Dw_Rpt_SchVerifyCrd 23010100101"});
    EXPECT_TRUE(ui.unexpected.empty());
    EXPECT_EQ(ui.boxes[0].defaultButton, 2);  // No is the default
    EXPECT_TRUE(dw.redraw());
    EXPECT_EQ(w->microHelp(), "Ready");
    EXPECT_FALSE(host.closed);
}

// A block or year without a school in the master records: said, nothing asked, no card "over".
TEST_P(PopupTest, WithoutASchoolTheCardsSaySoAndAskNothing) {
    const std::pair<const char*, const char*> cases[] = {{"230109", "2012-13"}, {"230101", "2010-11"}};
    for (const auto& [block, year] : cases) {
        SCOPED_TRACE(std::string(block) + " " + year);
        g.isblk = block;
        g.isyear = year;
        ui.boxes.clear();
        ui.expect("T A V O  -  Reports", 1, noSchoolsText(block, year));
        open(12);
        EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
        EXPECT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(noSchoolsText(block, year), std::string("No school of the block ") + block +
                                                  " has a record of the year " + year +
                                                  ": there is no verification card to print.");
        EXPECT_TRUE(w->cardsRun);
        EXPECT_EQ(w->printed, 0);
        EXPECT_TRUE(dw.retrieved.empty());
        EXPECT_TRUE(host.printouts.empty());
    }
}

TEST_P(PopupTest, NoPrintsNoCardAndRetrievesNothing) {
    g.isblk = "230101";
    ui.expect("T A V O  -  Reports", 2);
    open(12);
    EXPECT_TRUE(dw.retrieved.empty());
    EXPECT_TRUE(host.printouts.empty());
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_P(PopupTest, PrintingOverTheBlocksPrintsThoseWithRowsAndSaysSo) {
    open(8);
    dw.args.clear();
    dw.empty = "230102";
    ui.boxes.clear();
    ASSERT_EQ(w->trigger("ue_printall"), 1);
    EXPECT_EQ(dw.args, (std::vector<std::string>{"230101, 2012-13", "230102, 2012-13", "230103, 2012-13"}));
    EXPECT_EQ(host.printouts, (std::vector<std::string>{"Dw_Rpt_SchList 230101", "Dw_Rpt_SchList 230103"}));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "2 report(s) printed. 1 without rows were not printed.");
    EXPECT_FALSE(host.closed);  // the last block's empty page does not close what was printed
    EXPECT_EQ(g.isblk, "00");   // the blocks stay inside the run
}

TEST_P(PopupTest, FivePassesPutThePassWhereTheViewPassesTheManagement) {
    open(16);
    dw.args.clear();
    dw.texts.clear();
    ASSERT_EQ(w->trigger("ue_printall"), 1);
    EXPECT_EQ(dw.args, (std::vector<std::string>{"00, 2012-13, 1", "00, 2012-13, 2", "00, 2012-13, 3",
                                                 "00, 2012-13, 4", "00, 2012-13, 5"}));
    EXPECT_EQ(host.printouts.size(), 5u);
    EXPECT_EQ(dw.texts.front(), "t_dname=All districts");  // "00": every block of every district
}

TEST_P(PopupTest, TheOlderDispatchRetrievesWithoutArgumentsAboveFifty) {
    w = std::make_unique<Popup>(ctx, dw, host);
    w->code = 61;
    ASSERT_EQ(w->trigger("ue_show_report"), 1);
    EXPECT_EQ(dw.retrieved, std::vector<std::string>{"Dw5_EnrByCat"});
    EXPECT_TRUE(host.listVisible);  // st_list stays
    dw.reset();  // a new window's control holds no layout
    w = std::make_unique<Popup>(ctx, dw, host);
    w->code = 52;
    ASSERT_EQ(w->trigger("ue_show_report"), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "T A V O - R e p o r t s");
    EXPECT_EQ(ui.boxes[0].text, kNoRowsPrinted);
}

INSTANTIATE_TEST_SUITE_P(Backends, PopupTest, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
