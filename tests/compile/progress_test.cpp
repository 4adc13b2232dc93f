// The progress functions of the compilation window and the progress window model.
#include <gtest/gtest.h>

#include "compile/driver.h"
#include "platform/runtime/context.h"

using namespace tavo;

namespace {

// The members are built in declaration order, so ctx must follow the four objects it is given and
// drv must follow ctx. The clock lambda captures this, so an Env must stay where it was
// constructed.
struct Env {
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    rt::ScriptedServices ui;
    rt::Context ctx{registry, g, tran, ui};
    compile::CompileDriver drv{ctx};
    // Fake time in milliseconds; it moves only when a test assigns it, which makes elapsed times
    // exact.
    std::int64_t now = 0;
    Env() {
        drv.clock = [this] { return now; };
        g.gyear = "2012-13";
    }
};

}  // namespace

TEST(PercentBar, IncrementsAgainstTotal) {
    struct Case {
        int total, step, times;
        std::vector<std::string> texts;
        std::vector<int> widths;  // after each increment
    };
    // The bar is 1500 wide, so 18% gives 270. Landing exactly on the total gives "100%" and 1500,
    // while overshooting it, as 6 x 18 = 108 does, gives "100 %" with a space and a width of 1454.
    // A total of 0 must yield 0% and not divide.
    const std::vector<Case> cases = {
        {100, 18, 6, {"18%", "36%", "54%", "72%", "90%", "100 %"}, {270, 540, 810, 1080, 1350, 1454}},
        {4, 1, 1, {"25%"}, {375}},
        {4, 2, 2, {"50%", "100%"}, {750, 1500}},
        {0, 5, 1, {"0%"}, {0}},
    };
    for (const auto& c : cases) {
        Env e;
        e.drv.i_lcurrent = 0;
        e.drv.wf_settotal(c.total);
        for (int k = 0; k < c.times; ++k) {
            e.drv.wf_updatedisplay(c.step);
            EXPECT_EQ(e.drv.st_percent, c.texts[static_cast<size_t>(k)]) << c.total << " step " << k;
            EXPECT_EQ(e.drv.r_percent_done, c.widths[static_cast<size_t>(k)]) << c.total << " step " << k;
        }
    }
}

TEST(PercentBar, SchoolRunWeights) {
    Env e;
    e.drv.wf_settotal(100);
    // Sixteen steps of 6 reach 96, or 1440 of 1500. The seventeenth makes 102 and so takes the
    // overshoot form of the text and width.
    for (int k = 0; k < 16; ++k) e.drv.wf_updatedisplay(6);
    EXPECT_EQ(e.drv.st_percent, "96%");
    EXPECT_EQ(e.drv.r_percent_done, 1440);
    e.drv.wf_updatedisplay(6);
    EXPECT_EQ(e.drv.st_percent, "100 %");
    EXPECT_EQ(e.drv.r_percent_done, 1454);
}

TEST(ReportCounter, OpensWindowAndShowsCounterAndYear) {
    struct Case {
        int cat, no;
        const char* text;
    };
    // The total after "of" depends on the category: 43, 15 and 18 for 1, 2 and 3. Category 5 has
    // no reports and shows 0.
    for (const Case c : {Case{3, 16, " Report 16 of 18"}, Case{1, 2, " Report 2 of 43"}, Case{2, 7, " Report 7 of 15"},
                         Case{5, 2, " Report 2 of 0"}}) {
        Env e;
        // A nonzero time set before the call proves that start_time is taken from the clock.
        e.now = 5000;
        e.drv.wf_set_repno(c.cat, c.no);
        ASSERT_TRUE(e.g.w_process_ar && e.g.w_process_ar->open);
        EXPECT_EQ(e.g.w_process_ar->st_repno, c.text);
        EXPECT_EQ(e.g.w_process_ar->st_year, "Academic Year : 2012-13");
        EXPECT_EQ(e.g.w_process_ar->r_fbar, 1);
        EXPECT_EQ(e.drv.start_time, 5000);
    }
}

TEST(BuilderLog, LabelTimeAndOverall) {
    Env e;
    // The window's bar begins at 1, so one increment of 492 brings it to 493.
    e.drv.bar_increment = 492;
    e.drv.wf_setrepno(1, 2);
    e.now = 12345;
    // Without a third argument the first one is both label number and progress: 2 of 3 is 66.7,
    // rounded to 67%.
    e.drv.wf_set_fbar(2, 3);
    ASSERT_EQ(e.drv.lb_process.size(), 1u);
    EXPECT_EQ(e.drv.lb_process[0], "2 - F_Sch_Bycat (12.3 Secs.)");
    EXPECT_EQ(e.g.w_process_ar->st_all, "Overall : 67%");
    EXPECT_EQ(e.g.w_process_ar->r_fbar, 493);
    EXPECT_EQ(e.drv.all_percent, 67);

    // The running number, when given, is what the percentage counts.
    e.drv.wf_set_fbar(50, 4, 1);
    // Label 50 is still chosen by the first argument, though the percentage uses the running
    // number, 1 of 4. Only the start of the text is compared, which leaves the seconds out.
    EXPECT_EQ(e.drv.lb_process[1].rfind("50 - F_Enr_pup (", 0), 0u);
    EXPECT_EQ(e.g.w_process_ar->st_all, "Overall : 25%");
    // A total of 0 must show 0% and not divide by it.
    e.drv.wf_set_fbar(7, 0, 1);
    EXPECT_EQ(e.g.w_process_ar->st_all, "Overall : 0%");
}

TEST(BuilderLog, LabelsAndLimits) {
    const auto& labels = compile::builderLabels();
    // This is fatal on failure because labels[75] is read below and would be out of range in a
    // shorter list.
    ASSERT_GE(labels.size(), 76u);
    // Builder numbers start at 1, so builder n sits at index n - 1 and its label must begin with
    // that same number.
    for (size_t n = 1; n <= labels.size(); ++n) EXPECT_EQ(labels[n - 1].rfind(std::to_string(n) + " - ", 0), 0u) << n;
    EXPECT_EQ(labels[6], "7 - F_Sch_Bybuildingtype");
    EXPECT_EQ(labels[7], "8 - F_Sch_Bycls");
    EXPECT_EQ(labels[75], "76 - F_Sch_ByWater");
    // Each label counts in one category of the counter.
    EXPECT_EQ(static_cast<size_t>(compile::reportTotal(1) + compile::reportTotal(2) + compile::reportTotal(3)),
              labels.size());
    Env e;
    e.drv.wf_setrepno(1, 1);
    // The last valid number is the size of the list itself; 0 and size + 1 must throw instead of
    // indexing outside it.
    EXPECT_NO_THROW(e.drv.wf_set_fbar(static_cast<int>(labels.size()), 1));
    EXPECT_THROW(e.drv.wf_set_fbar(0, 1), rt::RuntimeFailure);
    EXPECT_THROW(e.drv.wf_set_fbar(static_cast<int>(labels.size()) + 1, 1), rt::RuntimeFailure);
}

TEST(Format, SecondsAndDistrictEntries) {
    struct Sec {
        long long ms;
        const char* text;
    };
    // Halves round up: 1250 ms is exactly 1.25 and must give 1.3, where printf's usual
    // half-to-even rounding would give 1.2. Rounding can also carry into the whole seconds, as 999
    // ms does.
    for (const Sec s : {Sec{1234, "1.2"}, Sec{0, "0.0"}, Sec{12345, "12.3"}, Sec{1250, "1.3"}, Sec{999, "1.0"},
                        Sec{1234567, "1234.6"}})
        EXPECT_EQ(compile::formatSeconds(s.ms), s.text) << s.ms;
    struct Entry {
        const char* item;
        const char* code;
        const char* name;
    };
    // Outer blanks are dropped but the one inside NEW TOWN stays, and the code is kept as text so
    // that 0901 holds on to its leading zero.
    for (const Entry x : {Entry{"Riverside - 2305", "2305", "Riverside"}, Entry{"  Riverside - 2305  ", "2305", "Riverside"},
                          Entry{"NEW TOWN - 0901", "0901", "NEW TOWN"}}) {
        EXPECT_EQ(compile::entryCode(x.item), x.code);
        EXPECT_EQ(compile::entryName(x.item), x.name);
    }
}

TEST(ProgressWindow, OpenResetsAndTimerCycles) {
    rt::ProgressAr p;
    p.ensureOpen();
    // The fields are dirtied before closing, so the checks after the second ensureOpen show that
    // reopening resets them.
    p.st_funname = " F_SchEstd1994";
    p.st_repid = " S-7";
    p.r_fbar = 900;
    p.close();
    p.ensureOpen();
    EXPECT_EQ(p.st_funname, "");
    EXPECT_EQ(p.st_repid, "");
    EXPECT_EQ(p.r_fbar, 1);
    EXPECT_EQ(p.st_status, "The Data processing is in progress.");
    // Each tick adds the three characters "[] ", so thirty ticks give 90 characters and leave i at
    // 31.
    for (int k = 0; k < 30; ++k) p.timerTick();
    EXPECT_EQ(p.i, 31);
    EXPECT_EQ(p.st_bar.size(), 30u * 3);
    // The tick after that starts over and draws at once: the bar holds one block, not none, and i
    // is back at 1.
    p.timerTick();
    EXPECT_EQ(p.i, 1);
    EXPECT_EQ(p.st_bar, "[] ");
}
