// The analytical and development-index runs over districts, with stand-in builders.
#include <gtest/gtest.h>

#include <set>

#include "tests/compile/fixture.h"

using namespace tavo;
using test::CompileFixture;

namespace {

using Names = std::vector<std::string>;

}  // namespace

// Grading and the enrolment set are both ticked, with the drop-down narrowed to one enrolment
// function, so a single district gives three builder calls. The test follows that run through the
// question, the builder order, the log, the progress model, the database marks and the restored
// frame title.
TEST_P(CompileFixture, OneDistrictAnalyticalRun) {
    standInAll();
    drv->c.lb_year = "2012-13";
    drv->c.ddlb_stat = "NORTH - 2301";
    drv->c.cbx_schgrading = true;
    drv->c.cbx_anaenr = true;
    drv->c.ddlb_enrfun = "01 - Enrolment in Primary/Upper Primary";
    std::vector<std::string> overall;
    // Records the overall text only while the window is open and only when it differs from the
    // last one recorded, so repeated notifications for one builder collapse into one entry. With
    // three builders, 1/3 gives 33% and 2/3 rounds up to 67%.
    g.progressAr().changed = [&](const rt::ProgressAr& p) {
        if (p.open && (overall.empty() || overall.back() != p.st_all)) overall.push_back(p.st_all);
    };
    // The title ends with a space and the scripted box has to match it as written. The second
    // argument is the answer: 1 is Yes and 2 is No.
    ui.expect("Compile Data for One District ", 1,
              "Are you sure to compile the data for NORTH year \"2012-13\" ?");
    ui.expect("Compile Data", 1, "Data for year \"2012-13\" has successfully been compiled.");
    std::string titleDuringRun;
    // Registered after standInAll so that this version is the one called. The frame title has to
    // be read from inside a builder, because the run puts the plain title back before
    // cb_proceed_clicked returns.
    registry.addFunction("f_enr_pup", [&](rt::Context& c, const rt::Args&) {
        titleDuringRun = c.ui.frameTitle();
        calls.push_back({"f_enr_pup", {}, c.g.isstatcd.value_or(""), c.g.w_process_ar->st_repno,
                         c.g.w_process_ar->st_dist, c.g.w_process_ar->st_state});
        return rt::Value();
    });
    drv->cb_proceed_clicked();

    // The base table rebuilds the enrolment totals that grading reads: it runs first.
    EXPECT_EQ(calledNames(), (Names{"f_sch_anarepbymcr_2012", "f_sch_schgrade_2k6", "f_enr_pup"}));
    EXPECT_TRUE(drv->completed());
    for (const auto& c : calls) EXPECT_EQ(c.district, "2301");
    EXPECT_EQ(calls[0].args, "2012-13");
    // The counter is the function's place among the 18 enrolment reports, not its place among the
    // three builders of this run.
    EXPECT_EQ(calls[2].st_repno, " Report 1 of 18");
    EXPECT_EQ(calls[2].st_dist, "NORTH - 2301");
    EXPECT_EQ(calls[2].st_state, "");  // no cycle row of state 23 for 2012-13 yet
    EXPECT_EQ(titleDuringRun, "T A V O @ K - R E P O R T S ( NORTH - 2301 ) - 2012-13");
    EXPECT_EQ(ui.frameTitle(), "T A V O @ K - R E P O R T S");
    // One district line, one line for each of the three builders, and the total time.
    ASSERT_EQ(drv->lb_process.size(), 5u);
    EXPECT_EQ(drv->lb_process[0], "District : NORTH (2301)");
    EXPECT_EQ(drv->lb_process[1], "1 - F_Sch_AnaRepByMCR (0.1 Secs.)");
    // This is the grading builder's line: f_sch_schgrade_2k6 is logged under the same number and
    // name as the base table, so two equal lines are expected here.
    EXPECT_EQ(drv->lb_process[2], "1 - F_Sch_AnaRepByMCR (0.1 Secs.)");
    EXPECT_EQ(drv->lb_process[3], "50 - F_Enr_pup (0.1 Secs.)");
    // The total is not the sum of the builder lines, which would be 0.3.
    EXPECT_EQ(drv->lb_process[4], "Total Time : 0.7Sec.");
    // The overall display counts the three builders: a third, two thirds, all.
    EXPECT_EQ(overall, (Names{"Overall : ", "Overall : 33%", "Overall : 67%", "Overall : 100%"}));
    EXPECT_EQ(drv->tot_functions, 3);
    EXPECT_EQ(g.w_process_ar->r_fbar, 1 + rt::ProgressAr::kBarWidth);  // the bar full with the last
    EXPECT_FALSE(g.w_process_ar->open);
    EXPECT_EQ(g.igmgtmax, 4);
    // A finished run turns the district's bits for the compiled year from "00" to "11". The next
    // two checks make sure that the other district and the other year are left at zero.
    EXPECT_EQ(checkbits("2301", "2012-13"), "11");
    EXPECT_EQ(checkbits("2302", "2012-13"), "0");
    EXPECT_EQ(checkbits("2301", "2011-12"), "00");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    // The master's location codes come from the school code, for every school of the year.
    db::ResultSet rs;
    ASSERT_EQ(tran.query("SELECT DistCd, BlkCd, VilCd FROM KARVO_Master WHERE SchCd = '23020100101' AND Ac_Year = "
                         "'2012-13'",
                         {}, rs),
              0);
    // The three codes are prefixes of the school code 23020100101: 2302 for DistCd, 230201 for
    // BlkCd and 230201001 for VilCd, joined here into one string. The school belongs to district
    // 2302 although only 2301 was compiled, which shows that the update is not limited to the
    // chosen district.
    EXPECT_EQ(rs.rows.at(0)[0].toString() + rs.rows[0][1].toString() + rs.rows[0][2].toString(), "2302230201230201001");
    // The default cycle row of the year was written after the district (the district handler).
    std::string name;
    EXPECT_EQ(tran.selectInto("SELECT StatName FROM KARVO_Cycle WHERE StatCd = '23' AND Ac_Year = '2012-13'", {}, {&name}), 0);
    EXPECT_EQ(name, "LAKELAND");
}

TEST_P(CompileFixture, AnsweringNoCompilesNothing) {
    standInAll();
    // Both modes ask their own question, and No must stop each of them. The boxes add up over the
    // two passes, so boxes[1] below is the question for all districts.
    for (bool all : {false, true}) {
        drv->c.lb_year = "2012-13";
        drv->c.ddlb_stat = "NORTH - 2301";
        drv->c.cbx_alldist = all;
        ui.expect(all ? "Compile Data for All Districts" : "Compile Data for One District ", 2);
        drv->cb_proceed_clicked();
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(drv->completed());
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text,
              "Data is available for 2 districts. Are you sure to compile the data for year \"2012-13\" for All 2 "
              "Districts?");
    EXPECT_EQ(ui.boxes[1].buttons, rt::Buttons::YesNo);
    EXPECT_EQ(checkbits("2301", "2012-13"), "00");
    EXPECT_EQ(*g.isstatcd, "2301");  // set before the question
}

// Two runs share one driver: first every district of 2011-12, then a hand-picked list for 2012-13.
// Controls that are not set again, such as the drop-down, carry over from the first run to the
// second.
TEST_P(CompileFixture, AllAndSelectedDistricts) {
    standInAll();
    // The cycle row is put in beforehand so that the state name is already there when the builders
    // run. In the one-district test the row is written only after the district, and st_state is
    // still empty.
    exec("INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES ('23', '2012-13', 'LAKELAND', 5, 8)");
    std::vector<std::string> titles;
    registry.addFunction("f_sch_anarepbymcr_2k6", [&](rt::Context& c, const rt::Args& a) {
        titles.push_back(c.ui.frameTitle());
        calls.push_back({"2k6", a.at(0).toString(), c.g.isstatcd.value_or(""), {}, c.g.w_process_ar->st_dist,
                         c.g.w_process_ar->st_state});
        return rt::Value();
    });
    // All districts of 2011-12: three, in code order, after the question.
    drv->c.lb_year = "2011-12";
    drv->c.cbx_alldist = true;
    // Set to a district other than the second in the run, so that the check on calls[1] can tell
    // the district being compiled from the one in the drop-down.
    drv->c.ddlb_stat = "EAST - 2303";
    ui.expect("Compile Data for All Districts", 1,
              "Data is available for 3 districts. Are you sure to compile the data for year \"2011-12\" for All 3 "
              "Districts?");
    ui.expect("Compile Data", 1, "Data for year \"2011-12\" has successfully been compiled.");
    drv->cb_proceed_clicked();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].district + calls[1].district + calls[2].district, "230123022303");
    // In a run over all districts the title has a colon before the bracket, which the one-district
    // title lacks.
    EXPECT_EQ(titles[1], "T A V O @ K - R E P O R T S :  ( SOUTH - 2302 ) - 2011-12");
    EXPECT_EQ(calls[1].st_dist, "SOUTH - 2302");  // the district being compiled, not the drop-down's
    EXPECT_EQ(checkbits("2303", "2011-12"), "1");
    EXPECT_EQ(drv->lb_process.size(), 9u);  // district line, one builder, total time, per district

    // Selected districts: no question, each entry selected in turn.
    calls.clear();
    titles.clear();
    drv->c.cbx_alldist = false;
    drv->c.cbx_seldist = true;
    drv->c.lb_year = "2012-13";
    drv->c.cbx_anasch = false;
    drv->c.cbx_anaenr = true;
    drv->c.lb_distsel = {"SOUTH - 2302", "NORTH - 2301"};
    // "&Enrolment" alone is not counted as analytical work: the nothing-selected message.
    ui.expect("Compile 9", 1, "Nothing has been selected from Analytical Tables to compile.");
    ui.expect("Compile Data", 1, "Data for year \"2012-13\" has successfully been compiled.");
    drv->cb_proceed_clicked();
    EXPECT_TRUE(calls.empty());
    drv->c.cbx_anasch = true;
    drv->cb_proceed_clicked();
    // Each district gives one base table call and, with no single enrolment function chosen, 18
    // enrolment calls. Hence calls[0] and calls[19] are the base tables of the two districts, and
    // calls[1] and calls[20] their first enrolment functions.
    EXPECT_EQ(calls.size(), 2u + 2u * 18u);
    EXPECT_EQ(calls[0].name, "f_sch_anarepbymcr_2012");
    // The districts are taken in the order of the list, SOUTH before NORTH, and not in code order
    // as in the run over all districts.
    EXPECT_EQ(calls[0].district, "2302");
    EXPECT_EQ(calls[1].st_dist, "SOUTH - 2302");
    EXPECT_EQ(calls[1].st_state, "LAKELAND");
    EXPECT_EQ(calls[19].district, "2301");
    EXPECT_EQ(calls[20].st_dist, "NORTH - 2301");
    // The enrolment rows show the report numbers 1 to 18 of 18, each once.
    std::set<std::string> numbers;
    // Indexes 1 to 18 are the first district's enrolment calls. A set drops duplicates, so a size
    // of 18 proves that no report number came twice.
    for (size_t k = 1; k < 19; ++k) numbers.insert(calls[k].st_repno);
    EXPECT_EQ(numbers.size(), 18u);
    EXPECT_TRUE(numbers.count(" Report 18 of 18"));
    // Two bits for 2301 followed by one for 2302, all set.
    EXPECT_EQ(checkbits("2301", "2012-13") + checkbits("2302", "2012-13"), "111");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// The run's end is told after its last log line and before its closing message, the progress
// window closed by then: the command line prints the districts done above that message.
TEST_P(CompileFixture, RunEndComesBeforeTheClosingMessage) {
    standInAll();
    drv->c.lb_year = "2012-13";
    drv->c.cbx_alldist = true;
    std::vector<std::string> order;
    // Cuts a line with " : " down to its label, keeping the colon, so "District : NORTH (2301)"
    // becomes "District :" and the order can be compared without names or total times. Builder
    // lines have no such separator and are kept whole.
    drv->onLog = [&](const std::string& line) {
        const size_t colon = line.find(" : ");  // "District : ...", "Total Time : ..."
        order.push_back(colon == std::string::npos ? line : line.substr(0, colon + 2));
    };
    // Notes how many boxes have been shown when the run ends. One means that only the question has
    // come; the closing message makes it two, as checked at the end.
    drv->onRunEnd = [&] {
        order.push_back("end after " + std::to_string(ui.boxes.size()) + " box(es), window " +
                        (g.w_process_ar && g.w_process_ar->open ? "open" : "closed"));
    };
    ui.expect("Compile Data for All Districts", 1);
    ui.expect("Compile Data", 1, "Data for year \"2012-13\" has successfully been compiled.");
    drv->cb_proceed_clicked();
    EXPECT_EQ(order, (Names{"District :", "1 - F_Sch_AnaRepByMCR (0.1 Secs.)",
                            "Total Time :", "District :", "1 - F_Sch_AnaRepByMCR (0.1 Secs.)",
                            "Total Time :", "end after 1 box(es), window closed"}));
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// Under the development index only one set runs even when several are ticked: the school set goes
// before the teacher set, and the teacher set before the enrolment set. The first two cases tick
// two boxes each to show this.
TEST_P(CompileFixture, DevelopmentIndexRunsOneSet) {
    standInAll();
    struct Case {
        bool sch, tch, enr;
        Names expected;
    };
    const std::vector<Case> cases = {
        {true, true, false,
         {"f_sch_bycat", "f_sch_bytchrar", "f_sch_byscr40", "f_sch_withctoilet", "f_sch_withgtoilet", "f_sch_bywater",
          "f_sch_byptr40", "f_sch_by1tchenrmore15", "f_sch_bynoftch", "f_sch_withenr"}},
        {false, true, true, {"f_tch_byschcat", "f_tch_byprofqual", "f_tch_ptrbyschcat", "f_tch_clsbyschcat"}},
        {false, false, true, {"f_enr_pup", "f_enr_scst", "f_enr_exam", "f_enr_repeaters"}},
        {false, false, false, {}},
    };
    ui.answerAll(1);
    for (const auto& c : cases) {
        calls.clear();
        // Puts the controls back to their defaults so that no tick from the previous case leaks
        // into this one.
        drv->c = {};
        drv->c.lb_year = "2012-13";
        drv->c.ddlb_stat = "SOUTH - 2302";
        drv->c.rb_anarep = false;
        drv->c.rb_edi = true;
        drv->c.cbx_anasch = c.sch;
        drv->c.cbx_anatch = c.tch;
        drv->c.cbx_anaenr = c.enr;
        drv->cb_proceed_clicked();
        EXPECT_EQ(calledNames(), c.expected);
    }
    // Rows 10 and 11 both log label 9 and both show report 9 of 43.
    drv->c.cbx_anasch = true;
    calls.clear();
    drv->cb_proceed_clicked();
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[8].st_repno, " Report 9 of 43");
    EXPECT_EQ(calls[9].st_repno, " Report 9 of 43");
    const auto& log = drv->lb_process;
    // The district line takes index 0 of the log, so calls[8] and calls[9] are logged at 9 and 10.
    // A result of 0 from rfind at position 0 means that the line starts with this text; the time
    // after the bracket is not compared.
    EXPECT_EQ(log[9].rfind("9 - F_Sch_Byenr (", 0), 0u);
    EXPECT_EQ(log[10].rfind("9 - F_Sch_Byenr (", 0), 0u);
}

TEST_P(CompileFixture, FailedBuilderLeavesDistrictUncompiled) {
    // The second argument makes this builder fail in district 2302 only. It is registered before
    // standInAll, which leaves it in place.
    standIn("f_sch_anarepbymcr_2012", "2302");
    standInAll();
    drv->c.lb_year = "2012-13";
    drv->c.cbx_alldist = true;
    ui.expect("Compile Data for All Districts", 1);
    ui.expect("Error in Inserting", 1);
    ui.expect("Compile Data", 1,
              "Data for year \"2012-13\" has not been compiled completely.\r\nBuilders that failed :\r\n2302 : "
              "f_sch_anarepbymcr_2012");
    drv->cb_proceed_clicked();
    // The failing call is recorded too, so there is one base table call for each of the two
    // districts.
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(checkbits("2301", "2012-13"), "11");
    // A district with a failed builder keeps its zero mark, while the district compiled before it
    // keeps its marks.
    EXPECT_EQ(checkbits("2302", "2012-13"), "0");
    ASSERT_EQ(drv->failures().size(), 1u);
    EXPECT_EQ(ui.boxes.back().icon, rt::Icon::StopSign);
    EXPECT_EQ(ui.frameTitle(), "T A V O @ K - R E P O R T S");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// A builder missing from the registry is treated differently from one that fails: the run stops at
// once, with no second district, no closing message and no restored title.
TEST_P(CompileFixture, UnregisteredBuilderAbortsTheRun) {
    standIn("f_sch_anarepbymcr_2012");
    drv->c.lb_year = "2012-13";
    drv->c.cbx_alldist = true;
    drv->c.cbx_schgrading = true;
    ui.expect("Compile Data for All Districts", 1);
    ui.expect("Runtime Error", 1);
    // runEvent turns the abort into a Runtime Error box and a false result, so the call has to go
    // through it here instead of straight to the handler.
    EXPECT_FALSE(rt::runEvent(*ctx, "clicked", [&] { drv->cb_proceed_clicked(); }));
    EXPECT_TRUE(drv->aborted());
    EXPECT_EQ(calledNames(), (Names{"f_sch_anarepbymcr_2012"}));
    EXPECT_NE(ui.boxes.back().text.find("f_sch_schgrade_2k6"), std::string::npos);
    // The base table of 2301 did succeed, yet its marks stay at zero, because a district is marked
    // only after its builders have run.
    EXPECT_EQ(checkbits("2301", "2012-13"), "00");
    EXPECT_EQ(ui.frameTitle(), "T A V O @ K - R E P O R T S :  ( NORTH - 2301 ) - 2012-13");
    EXPECT_EQ(drv->lb_process.size(), 2u);  // the district line and the base table's; no total time
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST_P(CompileFixture, YearSelectsBaseTableFormatAndEmptyRunsStillMark) {
    standInAll();
    ui.answerAll(1);
    for (const char* y : {"2011-12", "2012-13"}) {
        calls.clear();
        drv->c.lb_year = y;
        drv->c.ddlb_stat = "NORTH - 2301";
        drv->cb_proceed_clicked();
        // With neither grading nor enrolment ticked, the analytical run still builds the base
        // table, and nothing else.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, compile::baseTableBuilder(y));
    }
    // The change of format falls between 2011-12 and 2012-13, and later years keep the newer
    // builder.
    EXPECT_EQ(std::string(compile::baseTableBuilder("2011-12")), "f_sch_anarepbymcr_2k6");
    EXPECT_EQ(std::string(compile::baseTableBuilder("2013-14")), "f_sch_anarepbymcr_2012");
    EXPECT_EQ(std::string(compile::baseTableBuilder("")), "f_sch_anarepbymcr_2k6");
    // The development index with no box: no builder; and no message.
    calls.clear();
    ui.boxes.clear();
    drv->c.rb_edi = true;
    drv->c.cbx_anasch = false;
    drv->cb_proceed_clicked();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(CompileFixture, DefaultCycleRowsOncePerStateAndYear) {
    drv->c.lb_year = "2012-13";
    drv->ddlb_stat_selectionchanged();
    // The second call must find the rows written by the first and add none; otherwise the count
    // below would exceed two.
    drv->ddlb_stat_selectionchanged();
    db::ResultSet rs;
    ASSERT_EQ(tran.query("SELECT StatCd, StatName, PrLimit, UprLimit FROM KARVO_Cycle WHERE Ac_Year = '2012-13' ORDER "
                         "BY StatCd",
                         {}, rs),
              0);
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.rows[1][0].toString() + rs.rows[1][1].toString() + rs.rows[1][2].toString() + rs.rows[1][3].toString(),
              "23LAKELAND58");
}

// Runs each test of this suite once per database backend, with the backend's name as the suffix of
// the test name.
INSTANTIATE_TEST_SUITE_P(Backends, CompileFixture, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
