// The viewer's frame on a recording report control: the cycle read for the state and the chosen
// year, the common tail's headings and preview, the no-rows path and the last arm's message, the
// print-all item, the global district of code 24, a missing text object, the output events, and
// the batch window functions over the older census tables.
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

// The recording report control, with each retrieval's arguments as argsText gives them; no rows
// for the retrievals whose arguments begin with `empty`.
struct Recording : test::FakeSurface {
    long long retrieve(const layout::ArgValues& a) override {
        raw.push_back(test::argsText(a));
        const long long n = FakeSurface::retrieve(a);
        return !empty.empty() && raw.back().rfind(empty, 0) == 0 ? 0 : n;
    }
    std::vector<std::string> raw;
    std::string empty;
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

// The batch window functions over the older census tables of a small fixture: two blocks of the
// chosen district and one of another, schools of two states, master records of two years, and
// three managements.
struct ViewerBatch : ViewerFrame {
    // The window's print: what dw_1 was last retrieved with and the last text written before it.
    struct Printer : ViewerHost {
        explicit Printer(Recording& d) : dw(d) {}
        int print() override {
            printed.push_back(dw.raw.back() + (dw.texts.empty() ? "" : " | " + dw.texts.back()));
            return 1;
        }
        Recording& dw;
        std::vector<std::string> printed;
    };
    Printer printer{dw};

    void exec(const std::string& sql) { ASSERT_EQ(tran.execute(sql), 0) << tran.SQLErrText << "\n" << sql; }
    void SetUp() override {
        ViewerFrame::SetUp();
        exec("CREATE TABLE Tavo2k_Block (BlkCd VARCHAR(6))");
        exec("INSERT INTO Tavo2k_Block VALUES ('230102'), ('230101'), ('230201')");
        exec("CREATE TABLE Tavo2k_School (SchCode VARCHAR(11))");
        exec("INSERT INTO Tavo2k_School VALUES ('23010100102'), ('23010100101'), ('23020100101'), ('24010100101')");
        exec("CREATE TABLE Tavo2k_Master (SchCode VARCHAR(11), Ac_Year VARCHAR(7))");
        exec("INSERT INTO Tavo2k_Master VALUES ('23010100101', '2012-13'), ('23010100102', '2012-13'), "
             "('23010100102', '2012-13'), ('23010100103', '2011-12'), ('23020100101', '2012-13'), "
             "('24010100101', '2012-13')");
        ASSERT_EQ(db::createTableIfMissing(tran, *census::table("KARVO_SchMgt")), 0) << tran.SQLErrText;
        exec("INSERT INTO KARVO_SchMgt (SchMgt_Id, SchMgt_Desc) VALUES (9, 'Not recorded'), (1, 'Department'), "
             "(2, 'Private')");
        ASSERT_EQ(tran.commit(), 0);
        g.issch = "23010100101";
        g.gdist = "Amberly";
        dw.objects.insert("t_dname");
    }
    std::unique_ptr<Viewer> batch(std::optional<double> code) {
        auto v = std::make_unique<Viewer>(ctx, dw, printer);
        v->code = code;
        v->rows = 7;  // an earlier retrieval's
        return v;
    }
};

// wf_mgt_loop prints the layout dw_1 holds once per block of the chosen district, once per school
// of the chosen school's state, or once per management, by the code cut to an integer; only the
// retrievals with rows are printed, the district heading is written before its print, and the
// selection's block and school stay as they were. It returns the last retrieval's rows.
TEST_P(ViewerBatch, MgtLoopPrintsPerBlockSchoolOrManagementByTheCode) {
    const std::string dname = " | t_dname=District: Amberly";
    struct Case {
        std::optional<double> code;
        std::optional<std::string> isblk;
        const char* empty;  // the arguments that retrieve no rows
        std::vector<std::string> retrieved;
        std::vector<std::string> printed;
        long long returns;
    };
    const Case cases[] = {
        {3.9, "230104", "230102", {"230101, 2012-13", "230102, 2012-13"}, {"230101, 2012-13"}, 0},
        {29, "230104", "", {"230101, 2012-13", "230102, 2012-13"},
         {"230101, 2012-13" + dname, "230102, 2012-13" + dname}, 3},
        {30, "230104", "", {"230101, 2012-13", "230102, 2012-13"}, {"230101, 2012-13", "230102, 2012-13"}, 3},
        {11, "230104", "23020100101",
         {"23010100101, 2012-13", "23010100102, 2012-13", "23020100101, 2012-13"},
         {"23010100101, 2012-13", "23010100102, 2012-13"}, 0},
        {45, "230104", "", {"230104, 2012-13, 1, 1, 2", "230104, 2012-13, 2, 1, 2", "230104, 2012-13, 9, 1, 2"},
         {"230104, 2012-13, 1, 1, 2", "230104, 2012-13, 2, 1, 2", "230104, 2012-13, 9, 1, 2"}, 3},
        {31, std::nullopt, "", {"2012-13, 1", "2012-13, 2", "2012-13, 9"}, {"2012-13, 1", "2012-13, 2", "2012-13, 9"}, 3},
        {31, "", "", {"2012-13, 1", "2012-13, 2", "2012-13, 9"}, {"2012-13, 1", "2012-13, 2", "2012-13, 9"}, 3},
        {31, "230104", "", {"230104, 2012-13, 1, 0", "230104, 2012-13, 2, 0", "230104, 2012-13, 9, 0"},
         {"230104, 2012-13, 1, 0" + dname, "230104, 2012-13, 2, 0" + dname, "230104, 2012-13, 9, 0" + dname}, 3},
        {14, "230104", "230104, 2012-13, 9", {"230104, 2012-13, 1, 0", "230104, 2012-13, 2, 0", "230104, 2012-13, 9, 0"},
         {"230104, 2012-13, 1, 0", "230104, 2012-13, 2, 0"}, 0},
        // codes of no group, and no code: nothing retrieved, the rows as they were
        {22, "230104", "", {}, {}, 7},
        {46, "230104", "", {}, {}, 7},
        {std::nullopt, "230104", "", {}, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code.value_or(-1)) + " block " + c.isblk.value_or("null"));
        dw.raw.clear();
        dw.texts.clear();
        printer.printed.clear();
        dw.empty = c.empty;
        g.isblk = c.isblk;
        auto v = batch(c.code);
        EXPECT_EQ(v->wf_mgt_loop(), c.returns);
        EXPECT_EQ(dw.raw, c.retrieved);
        EXPECT_EQ(printer.printed, c.printed);
        EXPECT_EQ(v->rows, c.returns);
        EXPECT_EQ(g.isblk, c.isblk);
        EXPECT_EQ(g.issch, "23010100101");
        EXPECT_TRUE(ui.boxes.empty());
    }
}

// Without the tables it reads, the loop retrieves and prints nothing and says nothing.
TEST_P(ViewerBatch, MgtLoopWithoutItsTablesDoesNothing) {
    for (const char* t : {"Tavo2k_Block", "Tavo2k_School", "KARVO_SchMgt"}) exec(std::string("DROP TABLE ") + t);
    ASSERT_EQ(tran.commit(), 0);
    for (double code : {3.0, 9.0, 14.0}) {
        SCOPED_TRACE(code);
        auto v = batch(code);
        EXPECT_EQ(v->wf_mgt_loop(), 7);
        EXPECT_TRUE(dw.raw.empty());
        EXPECT_TRUE(printer.printed.empty());
        EXPECT_TRUE(ui.boxes.empty());
    }
}

// wf_schverfycrd_blk prints the verification card of each school of the year whose code begins
// with the code given, each once; a card without rows is named in an "Error" box and the next
// school goes on; the closing box follows in every case but a failed read of the schools.
TEST_P(ViewerBatch, VerificationCardsOfTheSchoolsOfTheCodeGiven) {
    const std::string over = "T A V O  -  Reports: Printing of school data verification card over.";
    struct Case {
        const char* code;
        const char* year;
        const char* empty;
        std::vector<std::string> retrieved;
        std::vector<std::string> printed;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"230101", "2012-13", "23010100102", {"23010100101, 2012-13", "23010100102, 2012-13"}, {"23010100101, 2012-13"},
         {"Error: Error in printing school data verification card for :\"23010100102\"", over}},
        {" 23", "2012-13", "",
         {"23010100101, 2012-13", "23010100102, 2012-13", "23020100101, 2012-13"},
         {"23010100101, 2012-13", "23010100102, 2012-13", "23020100101, 2012-13"}, {over}},
        {"230101", "2011-12", "", {"23010100103, 2011-12"}, {"23010100103, 2011-12"}, {over}},
        {"230109", "2012-13", "", {}, {}, {over}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.year);
        dw.raw.clear();
        dw.names.clear();
        printer.printed.clear();
        ui.boxes.clear();
        dw.empty = c.empty;
        batch(5)->wf_schverfycrd_blk(c.code, c.year);
        EXPECT_EQ(dw.raw, c.retrieved);
        EXPECT_EQ(printer.printed, c.printed);
        std::vector<std::string> boxes;
        for (const auto& b : ui.boxes) boxes.push_back(b.title + ": " + b.text);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(dw.names, std::vector<std::string>{"Dw_Rpt_SchVerifyCrd"});
    }
    // The school master missing: its error, no card, no closing box.
    exec("DROP TABLE Tavo2k_Master");
    ASSERT_EQ(tran.commit(), 0);
    dw.raw.clear();
    dw.names.clear();
    ui.boxes.clear();
    batch(5)->wf_schverfycrd_blk("230101", "2012-13");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Error in Opening School Cursor");
    EXPECT_FALSE(ui.boxes[0].text.empty());
    EXPECT_TRUE(dw.raw.empty());
    EXPECT_TRUE(dw.names.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, ViewerBatch, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

INSTANTIATE_TEST_SUITE_P(Backends, ViewerFrame, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
