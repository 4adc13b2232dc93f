// The batch save's tables and loop: for each case (code, level flags, last primary class) the
// layout, file code, arguments and headings; the passes and their labels the selectors and
// "Save all" boxes give; the phase groups read; the pause by a clock across a minute's end.
#include <gtest/gtest.h>

#include "platform/db/schema.h"
#include "predesigned/batch.h"
#include "predesigned/batch_tables.h"
#include "tests/predesigned/args_text.h"
#include "tests/support/testdb.h"

using namespace tavo;
using namespace tavo::predesigned;

namespace {

using test::selection;

// The expected side is held as plain text, so one comparison covers a whole list of arguments or
// headings and a mismatch prints readably.
struct TableCase {
    int code;
    int level;  // 1 state, 2 district, 3 block
    // Empty stands for a cycle with no last primary class. It isn't the same as 5 for every code:
    // code 24 then takes the "7" layout as it does for 4, while code 30 takes the plain one.
    std::optional<int> prlimit;
    int mgt, cat, area, tch;  // the pass's selector values
    // After the file code come the selector digits and the phase label: SY01D with management 7,
    // category 4, area 3, teacher category 9 and label 2 gives SY01D74392.
    const char* file;         // the saved name for phase label "2"; "" when no row answers
    const char* layout;
    const char* args;
    // Width 0 is checked like any other. A heading without a label has no "=" part (dist_t@0),
    // while one whose text comes out empty keeps it (blk_t=@0).
    const char* headings;     // object=text@width
};

// Each case runs the path of one saved report without a database: find the row, derive the ranges
// from the selectors, fill the arguments, build the name and the headings.
TEST(BatchTables, EachCaseGivesItsLayoutNameArgumentsAndHeadings) {
    // How to read the arguments: a selector becomes a range, so management 7 gives "1, 9" and
    // category 2 gives "4, 5"; area takes three values, 3 giving "1, 2, 9" and 1 giving "1, 1, 1".
    // Where a place is matched by the start of its code, the number before it is the length of
    // that code: "2, 23", "4, 2301" or "6, 230104".
    const TableCase cases[] = {
        {1, 2, 5, 7, 4, 3, 9, "SY01D74392", "dw_d_st_agg", "2012-13, 2", ""},
        {1, 1, 5, 1, 1, 1, 1, "SY01B11112", "dw_b_st_agg", "2012-13", ""},
        {3, 3, 5, 1, 1, 1, 1, "SY03D11112", "dw_d_selind", "1, 1, 1, 1, 1, 1, 1, 2012-13, 2", ""},
        {4, 1, 4, 3, 1, 1, 1, "SY04B31112", "dw_b_ptr", "3, 3, 2301, 2012-13", "dist_t=District  :Amberly@900"},
        {11, 2, 4, 1, 1, 1, 1, "SY06D11112", "dw_d_schlist", "2301, 2012-13, 4", ""},
        {11, 3, 5, 1, 1, 1, 1, "SY06B11112", "dw_b_schlist", "230104, 2012-13, 5", ""},
        {12, 3, 5, 1, 1, 1, 1, "SY07D11112", "dw_d_sch_mgt", "2012-13, 2", ""},
        {13, 1, 5, 7, 1, 3, 1, "SY08S71312", "dw_s_sch_clrooms", "1, 9, 1, 2, 9, 2012-13, 2", ""},
        {15, 1, 5, 2, 2, 1, 1, "SY10B22112", "dw_b_schbyenr", "4, 5, 2, 2, 1, 1, 1, 2012-13", ""},
        {21, 1, 5, 1, 3, 1, 1, "SY17D13112", "dw_d_cndclass", "2, 3, 1, 1, 1, 1, 1, 2012-13, 2", ""},
        {23, 3, 5, 1, 1, 1, 1, "SY16d11112", "dw_d_sch_type", "1, 1, 2012-13, 2", ""},
        {23, 1, 5, 1, 1, 1, 1, "SY16S11112", "dw_s_sch_type", "1, 1, 2012-13, 2", ""},
        // code 24 takes its plain layout when the primary stage ends at class 5, and at the state
        // level every district
        {24, 1, 5, 1, 1, 1, 1, "SY19S11112", "dw_d_sch_incon", "'', 2012-13", ""},
        {24, 1, 4, 1, 1, 1, 1, "SY19S11112", "dw_d_sch_incon7", "'', 2012-13", ""},
        {24, 2, 0, 1, 1, 1, 1, "SY19D11112", "dw_d_sch_incon7", "2301, 2012-13", ""},
        {24, 2, std::nullopt, 1, 1, 1, 1, "SY19D11112", "dw_d_sch_incon7", "2301, 2012-13", ""},
        {30, 2, 4, 1, 1, 1, 1, "SY20D11112", "dw_d_rptrcls7", "1, 1, 1, 1, 1, 2012-13, 2", ""},
        {30, 1, 4, 1, 1, 1, 1, "SY20S11112", "dw_s_rptrbycls7", "1, 1, 1, 1, 1, 2012-13, 2", ""},
        {30, 3, std::nullopt, 1, 1, 1, 1, "SY20D11112", "dw_d_rptrbycls", "1, 1, 1, 1, 1, 2012-13, 2", ""},
        {33, 1, 4, 1, 1, 1, 1, "SY22S11112", "dw_d_enr_age7", "1, 1, 1, 1, 1, 1, 2, 23, 2012-13, 2", "dist_t@0"},
        {33, 3, 5, 1, 1, 1, 1, "SY22D11112", "dw_d_enr_age", "1, 1, 1, 1, 1, 1, 4, 2301, 2012-13, 2",
         "dist_t=District  :Amberly@900"},
        {35, 2, std::nullopt, 1, 1, 1, 1, "SY24D11112", "dw_d_examresult", "2012-13, null, 2", ""},
        {37, 3, 5, 1, 1, 1, 1, "SY26B11112", "dw_d_enr_disb", "1, 1, 1, 1, 1, 1, 6, 230104, 2012-13, 2",
         "dist_t=District  :Amberly@900, blk_t=Block  :Fenwick@900"},
        {37, 1, 5, 1, 1, 1, 1, "SY26S11112", "dw_d_enr_disb", "1, 1, 1, 1, 1, 1, 2, 23, 2012-13, 2",
         "dist_t=District  :Amberly@0, blk_t=Block  :Fenwick@0"},
        {38, 3, 4, 1, 1, 1, 1, "SY27B11112", "dw_b_newadm7", "1, 1, 1, 1, 1, 2301, 2012-13",
         "dist_t=District  :Amberly@900"},
        {41, 3, 5, 7, 4, 3, 9, "SY28B74392", "dw_d_tch_trn", "1, 9, 1, 2, 9, 1, 6, 230104, 2012-13, 2",
         "dist_t=District  :Amberly@900, blk_t=Block  :Fenwick@900"},
        {43, 1, 5, 1, 4, 1, 1, "SY29S14112", "dw_d_tch_profqual", "1, 9, 1, 1, 1, 1, 1, 2012-13, 2", ""},
        {43, 3, 5, 1, 1, 1, 1, "SY29S11112", "dw_d_tch_profqual", "1, 1, 1, 1, 1, 1, 1, 2012-13, 2", ""},
        // the teacher list tests only flagdist: the state level takes the block row
        {45, 1, 5, 1, 1, 1, 3, "SY31B11132", "dw_d_tchlist", "3, 3, 1, 1, 1, 1, 1, 230104, 1, 6, 2012-13",
         "dist_t=District : Amberly@900, blk_t=Block : Fenwick@900"},
        {45, 2, 5, 1, 1, 1, 9, "SY31D11192", "dw_d_tchlist", "1, 9, 1, 1, 1, 1, 1, 2301, 1, 4, 2012-13",
         "dist_t=District : Amberly@900, blk_t=@0"},
        {46, 3, 5, 1, 1, 1, 1, "SY32B11112", "dw_b_tchprofile_cat", "1, 1, 1, 1, 1, 2301, 2012-13",
         "dist_t=District : Amberly@900"},
        // time series: no year, phase or place; the teacher category is not in the name
        {50, 1, 5, 3, 2, 1, 1, "TS01D3212", "Dw5_st_agg", "", ""},
        {53, 1, 5, 2, 3, 1, 1, "TS04D2312", "Dw5_cndclass", "2, 3, 2, 2, 1, 1, 1", ""},
        {61, 1, 4, 1, 1, 1, 1, "TS12D1112", "Dw5_enr_caste7", "1, 1, 1, 1, 1, 1, 1", ""},
        {61, 1, 5, 1, 1, 1, 1, "TS12D1112", "Dw5_enr_caste", "1, 1, 1, 1, 1, 1, 1", ""},
        {66, 1, 4, 1, 1, 3, 1, "TS15D1132", "Dw5_rptrbycls7", "1, 1, 1, 2, 9", ""},
        // no case
        {5, 1, 5, 1, 1, 1, 1, "", "", "", ""},
        {31, 2, 5, 1, 1, 1, 1, "", "", "", ""},
        {63, 1, 5, 1, 1, 1, 1, "", "", "", ""},
        {80, 1, 5, 1, 1, 1, 1, "", "", "", ""},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " level " + std::to_string(c.level));
        rt::Globals g = selection();
        // These replace the widest choices that selection() sets, and must be in place before
        // deriveRanges reads them below.
        g.iimgt = c.mgt, g.iicat = c.cat, g.iirur = c.area, g.iitchcat = c.tch;
        // The block level has no flag of its own: level 3 passes 0 for both, so a row that tests
        // one flag alone can answer for more than one level.
        const batch::Row* r =
            batch::findRow(c.code, Choice{c.level == 1 ? 1 : 0, c.level == 2 ? 1 : 0, c.prlimit});
        // An empty name means that no row may answer. The case ends here because the checks below
        // read through r.
        if (!*c.file) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        // A missing row stops the whole test, not just this case, since r is dereferenced from
        // here on.
        ASSERT_NE(r, nullptr);
        CycleRow cycle;
        // The last primary class goes in twice: above to choose the row, here as a value the
        // arguments may carry, as the 4 that ends "2301, 2012-13, 4" for code 11.
        cycle.prlimit = c.prlimit;
        // The state code appears in state-level arguments such as "1, 2, 23" for codes 33 and 37.
        cycle.statcd = "23";
        EXPECT_EQ(r->row.layout, std::string(c.layout));
        EXPECT_EQ(test::argsText(arguments(r->row, g, deriveRanges(g), cycle)), c.args);
        batch::Pass p{c.mgt, c.cat, c.area, c.tch, "2", "2"};
        EXPECT_EQ(batch::reportName(r->fileCode, c.code, p), c.file);
        std::string heads;
        // headingText is called only when the heading has a label; the width is written in both
        // cases.
        for (const Heading& h : r->row.headings)
            heads += (heads.empty() ? "" : ", ") + std::string(h.object) + (h.label ? "=" + headingText(h, g) : "") + "@" +
                     std::to_string(h.width);
        EXPECT_EQ(heads, c.headings);
    }
}

// The codes the batch saves; every other code below 50, from 50 to 79 and above has none.
TEST(BatchTables, HoldTheCodesOfTheBatch) {
    // Each code found is followed by a space, so the expected text ends with one too. Codes above
    // 90 are not tried.
    std::string codes;
    for (int code = 0; code <= 90; ++code)
        if (batch::hasCode(code)) codes += std::to_string(code) + " ";
    EXPECT_EQ(codes,
              "1 2 3 4 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 30 32 33 34 35 36 37 38 41 43 44 45 46 "
              "50 51 52 53 54 55 56 57 58 59 60 61 62 65 66 70 72 73 ");
}

struct LoopCase {
    const char* what;
    batch::Options o;
    // A borrowed pointer: the text must outlive the loop that reads the cases, which string
    // literals do.
    const char* passes;  // "mgt cat area tch label/gphase" per pass, or the problem
};

std::string passesText(const batch::Options& o) {
    std::vector<batch::Pass> ps;
    // A problem is returned in place of the passes, so a case expects either kind of result
    // through the same field.
    if (const std::string problem = batch::passes(o, ps); !problem.empty()) return problem;
    std::string out;
    for (const auto& p : ps)
        out += (out.empty() ? "" : "; ") + std::to_string(p.mgt) + std::to_string(p.cat) + std::to_string(p.area) +
               std::to_string(p.tchcat) + " " + p.phaseLabel + "/" + p.gphase;
    return out;
}

// Every selector starts at a valid value, so a case changes just what it is about. A selector the
// report doesn't split by comes out as 1: code 13 keeps management 7 and area 3 but not category 4
// or teacher category 9, hence "7131".
batch::Options opts(int code, int level) {
    batch::Options o;
    o.code = code;
    o.level = level;
    o.mgt.value = 7, o.cat.value = 4, o.area.value = 3, o.tchcat.value = 9;
    // An empty string is a choice, every phase group; an optional without a value means nothing
    // was chosen and is reported as a problem.
    o.phase = std::string();
    o.phases.groups = {"1", "2"};
    o.phases.totalphase = 4;  // groups 0, 1 and 2 read
    return o;
}

TEST(BatchLoop, TheSelectorsAndBoxesGiveThePassesAndTheirLabels) {
    std::vector<LoopCase> cases;
    // split by nothing: one pass, every label 1 and every phase group
    cases.push_back({"code 1 at the block level", opts(1, 3), "1111 1/"});
    {
        auto o = opts(13, 1);  // management and area
        // The box overrides the single value 7 set by opts: the passes run through managements 1
        // to 7.
        o.mgt.all = true;
        cases.push_back({"all managements", o,
                         "1131 4/; 2131 4/; 3131 4/; 4131 4/; 5131 4/; 6131 4/; 7131 4/"});
    }
    {
        auto o = opts(13, 1);
        o.mgt.value = 3, o.area.all = true, o.phase = "2";
        cases.push_back({"a management, every area, phase 2", o, "3111 2/2; 3121 2/2; 3131 2/2"});
    }
    {
        auto o = opts(13, 2);
        // One pass for each group, labelled and filtered by it, then one with an empty filter for
        // all of them, labelled 4.
        o.allPhases = true;
        cases.push_back({"every phase group, then all of them", o, "7131 1/1; 7131 2/2; 7131 4/"});
    }
    {
        auto o = opts(13, 2);
        o.allPhases = true;
        o.phases = {{}, 1};  // no phase group read
        cases.push_back({"no phase groups", o, "7131 1/"});
    }
    {
        auto o = opts(13, 2);
        o.allPhases = true;
        o.phases = {{"1", "3"}, 3};  // no group 0: nothing skipped; the report of all takes 4, not 3
        cases.push_back({"groups 1 and 3", o, "7131 1/1; 7131 3/3; 7131 4/"});
    }
    {
        auto o = opts(13, 2);
        o.allPhases = true;
        o.phases = {{"05", "12"}, 4};  // group 0 read too
        cases.push_back({"groups 05 and 12", o, "7131 05/05; 7131 12/12; 7131 4/"});
    }
    {
        auto o = opts(45, 3);  // teacher category, management, area; no phase at the block level
        o.tchcat.all = true, o.mgt.value = 1, o.area.value = 2;
        std::string p;
        for (int t = 1; t <= 9; ++t) p += (p.empty() ? "" : "; ") + std::string("112") + std::to_string(t) + " 1/";
        // The case stores only a pointer, and p ends with this block, so the text is kept in a
        // static string that is still there when the loop below reads it.
        static std::string keep;
        keep = p;
        cases.push_back({"every teacher category", o, keep.c_str()});
    }
    {
        auto o = opts(53, 1);  // time series: category, management, area
        // Categories run from 1 to 4. Code 53 has no phase, so the label is 1 and the filter empty
        // even though opts lists two groups.
        o.cat.all = true;
        cases.push_back({"every category of a time series", o, "7131 1/; 7231 1/; 7331 1/; 7431 1/"});
    }
    {
        auto o = opts(13, 1);
        o.mgt.value.reset();
        cases.push_back({"no management chosen", o, "Select the management, or check its \"Save all\" box."});
    }
    {
        auto o = opts(3, 2);
        // Zero is a value but not a choice: it gives the same kind of message as a selector left
        // empty.
        o.cat.value = 0;
        cases.push_back({"category 0", o, "Select the school category, or check its \"Save all\" box."});
    }
    {
        auto o = opts(13, 2);
        o.phase.reset();
        cases.push_back({"no phase group chosen", o, "Select the phase group, or check its \"Save all\" box."});
    }
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(passesText(c.o), c.passes);
    }
}

TEST(BatchLoop, ThePauseLastsItsSecondsAcrossAMinutesEnd) {
    int waits = 0;
    batch::Hooks h;
    // The clock is steady: the seconds of a minute start again at 0, a steady clock goes on.
    double steady = 58.5;
    // Time moves only when the wait hook is called, so the test takes no real time and its figures
    // are exact.
    h.clock = [&] { return steady; };
    h.wait = [&](int ms) {
        ++waits;
        steady += ms / 1000.0;
        return true;
    };
    EXPECT_TRUE(batch::pauseFor(h, 5));
    EXPECT_GE(steady, 63.5);
    // The pause is due to end at 58.5 + 5 = 63.5; the last slice may overshoot that by less than
    // 0.3 seconds.
    EXPECT_LT(steady, 63.8);
    EXPECT_GT(waits, 1);  // in slices, so the window keeps answering
    // The clock now stands still, so only the false result can end the pause.
    h.wait = [&](int) { return false; };
    EXPECT_FALSE(batch::pauseFor(h, 5));  // cancelled
}

// A pause of 0 lasts to the clock's next whole second, whatever part of a second is left.
TEST(BatchLoop, APauseOfZeroLastsToTheNextSecond) {
    // The last pair starts on a whole second: the pause must then last a full second, not end at
    // once.
    const std::pair<double, double> cases[] = {{58.5, 59.0}, {59.99, 60.0}, {3.0, 4.0}};
    for (const auto& [start, next] : cases) {
        SCOPED_TRACE(start);
        double steady = start;
        batch::Hooks h;
        h.clock = [&] { return steady; };
        h.wait = [&](int ms) {
            steady += ms / 1000.0;
            return true;
        };
        EXPECT_TRUE(batch::pauseFor(h, 0));
        EXPECT_GE(steady, next);
        // The last slice has to fit what is left of the second: from 59.99 that is about 10 ms,
        // and a fixed longer slice would overshoot the limit.
        EXPECT_LT(steady, next + 0.01);
        h.wait = [](int) { return false; };
        EXPECT_FALSE(batch::pauseFor(h, 0));  // cancelled
    }
}

struct PhaseRead : ::testing::TestWithParam<test::Backend> {
    test::TestDb dbx{GetParam()};
    // Declared after the database, so it is destroyed before it.
    db::Transaction tran;
};

TEST_P(PhaseRead, ListsTheGroupsWithoutGroupZeroAndCountsEveryGroupRead) {
    dbx.connect(tran);
    ASSERT_EQ(tran.execute("CREATE TABLE KARVO_DistPhase (DistCd VARCHAR(4), Phase VARCHAR(2))"), 0) << tran.SQLErrText;
    struct Case {
        std::vector<const char*> phases;
        const char* groups;
        // One more than the number of different groups read, group 0 included: 0, 1, 2, 2 gives 3
        // + 1 = 4, and an empty table gives 1.
        int total;
    };
    // The groups come back sorted whatever the order of insertion ("3", "1" gives "1,3"), and as
    // text, so "05" keeps its zero.
    const Case cases[] = {{{}, "", 1}, {{"0", "1", "2", "2"}, "1,2", 4}, {{"1", "2"}, "1,2", 3}, {{"3", "1"}, "1,3", 3},
                          {{"05"}, "05", 2}};
    for (const Case& c : cases) {
        ASSERT_EQ(tran.execute("DELETE FROM KARVO_DistPhase"), 0);
        // Rows alternate between districts 2301 and 2302, so in the second case the two rows of
        // group 2 belong to different districts and must still count once.
        int d = 0;
        for (const char* p : c.phases)
            ASSERT_EQ(tran.execute("INSERT INTO KARVO_DistPhase VALUES (?, ?)", {std::to_string(2301 + d++ % 2), p}), 0);
        // Reads through the transaction that inserted the rows, so the test needs no commit.
        const batch::PhaseList l = batch::readPhases(tran);
        std::string groups;
        for (const auto& g : l.groups) groups += (groups.empty() ? "" : ",") + g;
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(l.totalphase, c.total);
    }
}

// Runs the test once for each backend the support code lists, with the backend's name in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Backends, PhaseRead, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
