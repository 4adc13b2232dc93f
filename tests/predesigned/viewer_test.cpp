// The viewer's frame on a recording report control: the cycle read for the state and the chosen
// year, the common tail's headings and preview, the no-rows path and the last arm's message, the
// print-all item, the global district of code 24, a missing text object, and the output events.
#include <gtest/gtest.h>

#include <algorithm>

#include "census/tables.h"
#include "platform/db/schema.h"
#include "predesigned/viewer.h"
#include "tests/analytical/fake_surface.h"
#include "tests/predesigned/args_text.h"
#include "tests/support/testdb.h"

using namespace tavo;
using namespace tavo::predesigned;

namespace {

// The recording report control, with each retrieval's arguments as argsText gives them.
struct Recording : test::FakeSurface {
    long long retrieve(const layout::ArgValues& a) override {
        raw.push_back(test::argsText(a));
        return FakeSurface::retrieve(a);
    }
    std::vector<std::string> raw;
};

struct ViewerFrame : ::testing::TestWithParam<test::Backend> {
    test::TestDb dbx{GetParam()};
    rt::Registry reg;
    rt::Globals g;
    db::Transaction tran;
    rt::ScriptedServices ui;
    rt::Context ctx{reg, g, tran, ui};
    Recording dw;
    ViewerHost host;

    void SetUp() override {
        dbx.connect(tran);
        ASSERT_EQ(db::createTableIfMissing(tran, *census::table("KARVO_Cycle")), 0) << tran.SQLErrText;
        for (const auto& [state, year, name, pr] :
             {std::tuple{"23", "2011-12", "NORTHMERE", 4}, std::tuple{"23", "2012-13", "NORTHMERE", 5},
              std::tuple{"24", "2012-13", "SOUTHMERE", 4}})
            ASSERT_EQ(tran.execute("INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES "
                                   "(?, ?, ?, ?, 8)",
                                   {state, year, name, pr}),
                      0)
                << tran.SQLErrText;
        ASSERT_EQ(tran.commit(), 0);
        g.gstatcd = "23";
        g.isyear = "2012-13";
        g.gphase = "";
        g.isdistcd = "2301";
        g.distname = "Amberly";
        g.isblk = "230104";
        g.blkname = "Fenwick";
        g.iicat = 4;
        g.iimgt = 7;
        g.iirur = 3;
        g.iitchcat = 9;
        atLevel(1);
        dw.objects = {"stat_t", "ver_t", "dist_t", "blk_t"};
    }
    void atLevel(int level) {
        g.iilevel = level;
        g.flagstat = level == 1 ? 1 : 0;
        g.flagdist = level == 2 ? 1 : 0;
        g.flagblk = level == 3 ? 1 : 0;
    }
    // Opens a viewer with the code and runs its dispatcher.
    void run(std::optional<double> code, Viewer** out = nullptr) {
        viewer = std::make_unique<Viewer>(ctx, dw, host);
        viewer->open(code);
        viewer->runPosted();
        if (out) *out = viewer.get();
    }
    bool modified(const std::string& what) const {
        return std::find(dw.modifies.begin(), dw.modifies.end(), what) != dw.modifies.end();
    }
    std::unique_ptr<Viewer> viewer;
};

TEST_P(ViewerFrame, ShowsTheReportWithTheStateOfTheChosenYearInPreview) {
    run(12);
    EXPECT_EQ(dw.retrieved, std::vector<std::string>{"dw_s_sch_mgt"});
    EXPECT_EQ(dw.texts, (std::vector<std::string>{"stat_t=State : NORTHMERE", "ver_t=TAVO@K"}));
    EXPECT_TRUE(modified("stat_t.Visible = 1"));
    EXPECT_TRUE(modified("ver_t.Visible = 1"));
    EXPECT_TRUE(modified("Layout.Print.Preview = Yes"));
    EXPECT_TRUE(modified("Layout.Print.Preview.Zoom = 90"));
    EXPECT_TRUE(host.printPreviewChecked);
    EXPECT_TRUE(dw.redraw());
    EXPECT_FALSE(host.closed);
    EXPECT_TRUE(host.printAllEnabled);
    EXPECT_EQ(viewer->microHelp(), "Ready");
    EXPECT_TRUE(ui.boxes.empty());
}

// The cycle row is the one of the program's state (else the chosen district's) and the chosen
// year; a time series takes the latest year of the state.
TEST_P(ViewerFrame, ReadsTheCycleOfTheStateAndTheChosenYear) {
    struct Case {
        const char* state;  // gstatcd
        const char* district;
        const char* year;
        double code;
        const char* layout;
        const char* heading;
    };
    const Case cases[] = {
        {"23", "2301", "2011-12", 30, "dw_s_rptrbycls7", "stat_t=State : NORTHMERE"},
        {"23", "2301", "2012-13", 30, "dw_s_rptrbycls", "stat_t=State : NORTHMERE"},
        {"", "2401", "2012-13", 30, "dw_s_rptrbycls7", "stat_t=State : SOUTHMERE"},
        {"23", "2301", "2011-12", 61, "Dw5_enr_caste", "stat_t=State : NORTHMERE"},
        // two states of the year and none known: no row answers, the plain layouts and no name
        {"", "", "2012-13", 30, "dw_s_rptrbycls", "stat_t=State : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + c.district + " " + c.year + " " + std::to_string(c.code));
        g.gstatcd = c.state;
        g.isdistcd = c.district;
        g.isyear = c.year;
        dw.retrieved.clear();
        dw.texts.clear();
        run(c.code);
        EXPECT_EQ(dw.retrieved, std::vector<std::string>{c.layout});
        ASSERT_FALSE(dw.texts.empty());
        EXPECT_EQ(dw.texts.front(), c.heading);
    }
}

TEST_P(ViewerFrame, NoRowsSaysSoAndCloses) {
    for (long long rows : {0LL, -1LL}) {
        ui.boxes.clear();
        host.closed = false;
        dw.rowsToReturn = rows;
        run(12);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, " R e p o r t s");
        EXPECT_EQ(ui.boxes[0].text, kNoRowsText);
        EXPECT_TRUE(host.closed);
        EXPECT_EQ(viewer->microHelp(), "Ready");
    }
}

// A single-year code without a row gives the two-reason box, then the tail's three reasons;
// a time-series or village code without one only the tail's; above 80 print-all goes first.
TEST_P(ViewerFrame, CodesWithoutARowEndInTheNoRowsBoxes) {
    struct Case {
        std::optional<double> code;
        std::vector<std::string> texts;
        bool printAll;
    };
    const Case cases[] = {
        {6, {kNoRowsTextTwo, kNoRowsText}, true},
        {1.5, {kNoRowsTextTwo, kNoRowsText}, true},
        {63, {kNoRowsText}, true},
        {80, {kNoRowsText}, true},
        {79.5, {kNoRowsText}, true},
        {90, {kNoRowsText}, false},
        {std::nullopt, {kNoRowsText}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.value_or(-1));
        ui.boxes.clear();
        host.closed = false;
        host.printAllEnabled = true;
        dw.retrieved.clear();
        run(c.code);
        std::vector<std::string> texts;
        for (const auto& b : ui.boxes) texts.push_back(b.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_TRUE(dw.retrieved.empty());
        EXPECT_TRUE(host.closed);
        EXPECT_EQ(host.printAllEnabled, c.printAll);
    }
}

TEST_P(ViewerFrame, StatusAndDistrictListReportsLeaveTheStateHeadingAlone) {
    run(5);
    EXPECT_TRUE(dw.texts.empty());
    EXPECT_FALSE(modified("ver_t.Visible = 1"));
    dw.texts.clear();
    run(105);
    EXPECT_EQ(dw.texts, std::vector<std::string>{"ver_t=TAVO@K"});
    EXPECT_FALSE(host.printAllEnabled);
}

TEST_P(ViewerFrame, CodeTwentyFourAtTheStateLevelLeavesTheChosenDistrict) {
    run(24);
    ASSERT_EQ(dw.raw.size(), 1u);
    EXPECT_EQ(dw.raw[0], "'', 2012-13");
    EXPECT_EQ(g.isdistcd, "2301");
    atLevel(2);
    run(24);
    EXPECT_EQ(dw.raw.back(), "2301, 2012-13");
}

// A layout without a heading object still shows: the heading is skipped.
TEST_P(ViewerFrame, AMissingTextObjectIsSkipped) {
    dw.objects = {"ver_t"};
    atLevel(3);
    run(4);
    EXPECT_EQ(dw.retrieved, std::vector<std::string>{"dw_b_ptr"});
    EXPECT_EQ(dw.texts, std::vector<std::string>{"ver_t=TAVO@K"});
    EXPECT_FALSE(host.closed);
    EXPECT_TRUE(modified("Layout.Print.Preview = Yes"));
}

TEST_P(ViewerFrame, OutputEventsActOnTheReport) {
    run(12);
    dw.modifies.clear();
    host.printPreviewChecked = false;
    EXPECT_EQ(viewer->trigger("Ue_Preview"), 1);
    host.printPreviewChecked = true;
    EXPECT_EQ(viewer->trigger("ue_preview"), 1);
    EXPECT_EQ(dw.modifies, (std::vector<std::string>{"Layout.Print.Preview = No", "Layout.Print.Preview = Yes"}));
    // ue_savereport cancelled writes nothing and says nothing; the idle events do nothing
    EXPECT_EQ(viewer->trigger("ue_savereport"), 1);
    EXPECT_EQ(viewer->trigger("ue_printall"), 1);
    EXPECT_EQ(viewer->trigger("ue_save2xl"), 1);
    EXPECT_EQ(viewer->trigger("ue_showsql"), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Reports");
    EXPECT_EQ(viewer->trigger("ue_nothing"), -1);
}

INSTANTIATE_TEST_SUITE_P(Backends, ViewerFrame, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
