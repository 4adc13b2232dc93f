// The compilation window's other runs without a display: pre-designed school reports, village
// data, block and district report cards, the recompile marks, the truncation of the analytical
// tables and the class-enrolment view.
#include <gtest/gtest.h>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "compile/runs.h"
#include "platform/db/schema.h"
#include "platform/layout/store.h"
#include "tests/compile/fixture.h"
#include "tavo_source_dir.h"

using namespace tavo;

namespace {

using Names = std::vector<std::string>;

// Extends the small census with the result tables that these runs write or empty, a fixed run
// date, and a default choice of year and district. Tests change only the window controls that
// matter to them.
class OtherRuns : public test::CompileFixture {
protected:
    // The base SetUp must come first, because it connects tran and creates drv, which the rest of
    // this method uses.
    void SetUp() override {
        CompileFixture::SetUp();
        for (const char* name : {"KARVO_R_Process", "KARVO_R_AnaRepByMCR", "KARVO_R_SRepByMCR", "KARVO_R_ERepByMCR",
                                 "KARVO_R_EnrByMCR_Scr", "KARVO_R_TRepByMCR", "KARVO_TotEnrolment"}) {
            // The list includes KARVO_TotEnrolment, so the catalogue's lookup has to know that
            // table as well as the KARVO_R_ ones. The definition is copied before its key name is
            // cleared, as in the base fixture.
            db::TableDef def = *catalogue::resultTable(name);
            def.keyName.clear();
            ASSERT_EQ(db::createTableIfMissing(tran, def), 0) << name << ": " << tran.SQLErrText;
        }
        ASSERT_EQ(tran.commit(), 0);
        // A fixed date and time lets the tests compare the stored Process_Date as exact text.
        drv->processDate = [] { return std::string("2012-12-14 15:40:07"); };
        drv->c.lb_year = "2012-13";
        // The drop-down text ends in the district code. The runs take 2301 from it, and the card
        // runs use its first two digits, 23, as the state.
        drv->c.ddlb_stat = "NORTH - 2301";
    }
    void standInSteps(const std::vector<compile::PredesignedStep>& steps) {
        for (const auto& s : steps) standIn(s.builder);
    }
    void standInSteps(const std::vector<compile::CardStep>& steps) {
        for (const auto& s : steps) standIn(s.function);
    }
    // Turns a result into one comparable string, with commas between fields and semicolons between
    // rows: two rows of two fields give "a,b;c,d". No rows give an empty string. Queries that can
    // return several rows need an ORDER BY, or the text could differ between backends.
    std::string query1(const std::string& sql) {
        db::ResultSet rs;
        EXPECT_EQ(tran.query(sql, {}, rs), 0) << sql << ": " << tran.SQLErrText;
        std::string out;
        for (const auto& r : rs.rows) {
            if (!out.empty()) out += ";";
            for (size_t k = 0; k < r.size(); ++k) out += (k ? "," : "") + r[k].toString();
        }
        return out;
    }
    std::int64_t count(const std::string& table) {
        // Starts at -1 so that a query that fails cannot be mistaken for an empty table.
        std::int64_t n = -1;
        EXPECT_EQ(tran.selectInto("SELECT COUNT(*) FROM " + table, {}, {&n}), 0) << tran.SQLErrText;
        return n;
    }
};

}  // namespace

// Follows one complete run of the school reports: the order of the builders, the progress shown at
// each call, the log, the marks and the stored record. A second run then shows that the record is
// updated and not added again.
TEST_P(OtherRuns, SchoolReportsRunOrderLogBarMarkAndRecord) {
    standInSteps(compile::schoolReportSteps());
    std::vector<std::string> percentAtCall, proceedAtCall;
    for (const auto& s : compile::schoolReportSteps()) {
        const std::string name = s.builder;
        registry.addFunction(name, [&, name](rt::Context&, const rt::Args& a) {
            calls.push_back({name, a.at(0).toString(), {}, {}, {}, {}});
            percentAtCall.push_back(drv->st_percent);
            proceedAtCall.push_back(drv->cb_proceed_enabled ? "on" : "off");
            return rt::Value();
        });
    }
    // These two choices together send the Proceed button to the school reports instead of the
    // analytical run.
    drv->c.rb_traditional = true;
    drv->c.rb_anarep = false;
    const char* title = "R e p o r t s - School reports compilation";
    // Answer 1 is Yes to the question before the run. The closing box has the same title, so the
    // two are told apart by their text.
    ui.expect(title, 1, "Are you sure to compile the data for year : '2012-13'  ?");
    ui.expect(title, 1, "Compilation for year '2012-13' over in Total Time Elapsed : 0.1 Secs.");
    drv->cb_proceed_clicked();

    Names expected;
    for (const auto& s : compile::schoolReportSteps()) expected.push_back(s.builder);
    EXPECT_EQ(calledNames(), expected);
    for (const auto& c : calls) EXPECT_EQ(c.args, "2012-13");
    // The label that a builder sees covers the steps before it, so the first sees 0%. The second
    // also sees 0%, and the last starts at 90%, not 100%.
    EXPECT_EQ(percentAtCall, (Names{"0%", "0%", "6%", "12%", "18%", "24%", "30%", "36%", "42%", "48%", "54%", "78%",
                                    "90%"}));
    // Names(13, "off") is thirteen copies of "off", one for each builder: the button stays
    // disabled for the whole run, so a second click cannot start another one inside it.
    EXPECT_EQ(proceedAtCall, Names(13, "off"));
    EXPECT_TRUE(drv->cb_proceed_enabled && drv->cb_close_enabled);
    // The final label has a space before the sign, unlike the labels shown while builders run, so
    // a comparison must use the right form.
    EXPECT_EQ(drv->st_percent, "100 %");
    EXPECT_EQ(drv->r_percent_done, 1454);
    EXPECT_EQ(drv->lb_process,
              (Names{"Time Series State level aggregates", "Time Series Basic Educational data",
                     "Time Series Number of schools by category", "Time Series Number of schools by working days",
                     "Time Series Number of schools not inspected", "Distribution of Schools by number of teachers",
                     "Schools by  Type of management", "Schools by  Number of class rooms",
                     "% distribution of Schools by  number of class rooms", "Time Series Teachers profile by age",
                     "Time Series Teachers profile by professional qualification", "Selected indicator",
                     "Time Series Number of schools by enrolment"}));
    // The builders counted every district of the year: every district is marked compiled, not
    // only the drop-down's; the run is recorded with the hour of the day.
    EXPECT_EQ(checkbits("2301", "2012-13"), "11");
    // District 2302 has a single school in the year, hence one digit. It is not the district in
    // the drop-down, which shows that the marks cover the whole year.
    EXPECT_EQ(checkbits("2302", "2012-13"), "1");
    EXPECT_EQ(query1("SELECT Process_Id, Ac_Year, Process_Date, Data_Modified FROM KARVO_R_Process"),
              "1,2012-13,2012-12-14 15:40:07,0");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();

    // A second run after the recompile marks updates the one record.
    drv->c.cbx_recomp = true;
    drv->processDate = [] { return std::string("2012-12-15 09:05:00"); };
    calls.clear();
    ui.expect(title, 1);
    ui.expect(title, 1);
    drv->cb_proceed_clicked();
    EXPECT_EQ(calls.size(), 13u);
    // Still one row, now with the later date. A run that inserted without looking for an existing
    // record would give two rows or a key error.
    EXPECT_EQ(query1("SELECT Process_Id, Ac_Year, Process_Date, Data_Modified FROM KARVO_R_Process"),
              "1,2012-13,2012-12-15 09:05:00,0");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// Covers the two ways in which a run ends before its first builder: the user answers No, or the
// year counts as compiled. Four combinations of school marks and stored record show when the
// second applies.
TEST_P(OtherRuns, SchoolReportsRunRefusals) {
    standInSteps(compile::schoolReportSteps());
    const char* title = "R e p o r t s - School reports compilation";
    // No: nothing at all.
    ui.expect(title, 2);
    drv->compileSchoolReports();
    EXPECT_TRUE(calls.empty());
    // The year is already compiled only when no school of it is marked to compile and the run's
    // own record of it stands unchanged: schools the analytical run marked compiled, with no
    // record of this run or one marked changed since, are compiled again.
    struct Case {
        const char* checkbit;  // of every school of the year
        const char* record;    // the Data_Modified of the year's process 1 record; "" none
        bool refused;
    };
    // Only the first case is refused: every school is marked 1 and the record's Data_Modified is
    // 0. In the second the record is missing, in the third it says changed, and in the fourth the
    // schools are marked 0, so all three compile.
    const Case cases[] = {{"1", "0", true}, {"1", "", false}, {"1", "1", false}, {"0", "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Checkbit ") + c.checkbit + ", record '" + c.record + "'");
        exec(std::string("UPDATE KARVO_KeyVar SET Checkbit = ") + c.checkbit + " WHERE Ac_Year = '2012-13'");
        // Clears the record of the case before, so that the case with an empty record string
        // really starts without one.
        exec("DELETE FROM KARVO_R_Process");
        if (*c.record)
            exec(std::string("INSERT INTO KARVO_R_Process (Process_Id, Ac_Year, Process_Date, Data_Modified) VALUES "
                             "(1, '2012-13', '2012-12-01 10:00:00', ") +
                 c.record + ")");
        ASSERT_EQ(tran.commit(), 0);
        calls.clear();
        // The question comes even when the year is already compiled, so each case expects two
        // boxes, and only the text of the second tells a refusal from a run.
        ui.expect(title, 1);
        ui.expect(title, 1,
                  c.refused ? "The data is already compiled for the year : '2012-13'!"
                            : "Compilation for year '2012-13' over in Total Time Elapsed : 0.1 Secs.");
        drv->compileSchoolReports();
        EXPECT_EQ(calls.size(), c.refused ? 0u : 13u);
        // A refused run leaves the old date of 1 December in place. A run writes its own date and
        // sets Data_Modified to 0, whether it had to insert the record or update it.
        EXPECT_EQ(query1("SELECT Process_Date, Data_Modified FROM KARVO_R_Process"),
                  c.refused ? "2012-12-01 10:00:00,0" : "2012-12-14 15:40:07,0");
        // "11" for the two schools of 2301 followed by "1" for the one of 2302. The refused case
        // gives the same text because its schools were already marked.
        EXPECT_EQ(checkbits("2301", "2012-13") + checkbits("2302", "2012-13"), "111");
    }
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// A builder that fails must not stop the others, but the year may not count as compiled
// afterwards. The failing builder also leaves an uncommitted row, to show that the run rolls its
// work back.
TEST_P(OtherRuns, SchoolReportsFailedBuilderLeavesMarksAndRecord) {
    standInSteps(compile::schoolReportSteps());
    // It stops on its error with a row written and not committed.
    registry.addFunction("f_ts_bed", [](rt::Context& c, const rt::Args&) {
        // Written through the context's transaction, the one the run itself uses, so the row stays
        // pending until the run either commits it or rolls it back.
        c.tran_orcl.execute("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb) VALUES "
                            "('23010100101', '2012-13', 1, 1, 1)");
        c.ui.messageBox("Error in Inserting", "ORA-00001: unique constraint violated");
        return rt::Value();
    });
    const char* title = "R e p o r t s - School reports compilation";
    ui.expect(title, 1);
    ui.expect("Error in Inserting", 1);
    ui.expect(title, 1,
              "Compilation for year '2012-13' has not been completed (Total Time Elapsed : 0.1 Secs).\r\nBuilders that "
              "failed : f_ts_bed");
    drv->compileSchoolReports();
    EXPECT_EQ(calls.size(), 12u);  // the others still ran
    EXPECT_EQ(checkbits("2301", "2012-13"), "00");
    // No record is written, so the next run is not refused as already compiled.
    EXPECT_EQ(count("KARVO_R_Process"), 0);
    // The commit is the test: if the row were still pending in the transaction, this would store
    // it and the count below would be 1.
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(count("KARVO_R_AnaRepByMCR"), 0);  // its half-done work did not survive a later commit
    ASSERT_EQ(drv->failures().size(), 1u);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// Checks the progress, the log and the record of the village run, and then what it reports when
// its builders succeed but the record itself cannot be written.
TEST_P(OtherRuns, VillageRunLogBarRecordAndRecordFailure) {
    std::vector<std::string> percentAtCall;
    for (const auto& s : compile::villageSteps()) {
        const std::string name = s.builder;
        registry.addFunction(name, [&, name](rt::Context&, const rt::Args& a) {
            calls.push_back({name, a.at(0).toString(), {}, {}, {}, {}});
            // Notes the label and the number of log lines together, so "36% 4" means that the
            // second builder started at 36 percent with four lines already in the log.
            percentAtCall.push_back(drv->st_percent + " " + std::to_string(drv->lb_process.size()));
            return rt::Value();
        });
    }
    // The school choice has to be cleared as well as the village one set, because the test sets
    // the fields directly and no window is there to switch the one off.
    drv->c.rb_sch = false;
    drv->c.rb_village = true;
    ui.expect("R e p o r t s - School reports compilation", 1,
              "Are you sure to compile the data for year : '2012-13'  ?");
    // The closing box has another title than the question, and it is the title used again below
    // for the error about the record.
    ui.expect("R E P O R T S ", 1, "Compilation over in Total Time Elapsed : 0.1 Secs.");
    drv->cb_proceed_clicked();
    EXPECT_EQ(calledNames(), (Names{"f_vil_summary", "f_vil_summary1", "f_vil_summary2"}));
    // The three head lines stand before any builder ran; each builder adds its line and 2 x 18.
    EXPECT_EQ(percentAtCall, (Names{"0% 3", "36% 4", "72% 5"}));
    EXPECT_EQ(drv->st_percent, "100 %");
    EXPECT_EQ(drv->lb_process,
              (Names{"Report on Non-formal Education (District)", "Report on Non-formal Education (Block)",
                     "Report on Pre-primary Facilities (Block)", "Report on summary / indicators part I",
                     "Report on summary / indicators part II", "Report on summary / indicators part III"}));
    // The village run stores its record under process 2, the school reports under process 1, so
    // the two can be told apart for the same year.
    EXPECT_EQ(query1("SELECT Process_Id, Process_Date, Data_Modified FROM KARVO_R_Process"),
              "2,2012-12-14 15:40:07,0");
    EXPECT_EQ(checkbits("2301", "2012-13"), "00");  // the village run marks nothing
    EXPECT_TRUE(drv->failures().empty());

    // The record cannot be written: its box, then the closing box, which says the run failed.
    exec("DROP TABLE KARVO_R_Process");
    ASSERT_EQ(tran.commit(), 0);
    ui.expect("R e p o r t s - School reports compilation", 1);
    ui.expect("R E P O R T S ", 1);
    // The table's name stands in the list of failed builders, since the record has no builder of
    // its own.
    ui.expect("R E P O R T S ", 1,
              "Compilation not completed in Total Time Elapsed : 0.1 Secs.\r\nBuilders that failed : KARVO_R_Process");
    drv->cb_proceed_clicked();
    ASSERT_GE(ui.boxes.size(), 2u);
    // The error box is the last but one. Only its beginning is compared, as the rest comes from
    // the database and differs between backends.
    EXPECT_EQ(ui.boxes[ui.boxes.size() - 2].text.rfind("Compilation Process Status Error. ", 0), 0u)
        << ui.boxes[ui.boxes.size() - 2].text;
    EXPECT_FALSE(drv->failures().empty());
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// A census that keeps its own village records (data entry's KARVO_VilMaster, CheckBit 0 for a
// record entered or changed): a village run whose builders all completed marks the year's records
// compiled, and only the year's; a run with a failed builder leaves them to compile.
TEST_P(OtherRuns, VillageRunMarksTheCensussVillageRecordsOfTheYear) {
    // Created here because the fixture does not set it up. The other village tests run without it,
    // so the run must also work where the table does not exist.
    exec("CREATE TABLE KARVO_VilMaster (VilCd CHAR(9) NOT NULL, Ac_Year CHAR(7) NOT NULL, CheckBit NUMERIC(1))");
    exec("INSERT INTO KARVO_VilMaster (VilCd, Ac_Year, CheckBit) VALUES ('230101001', '2011-12', 0), "
         "('230101001', '2012-13', 0), ('230101002', '2012-13', 0)");
    ASSERT_EQ(tran.commit(), 0);
    // The order is fixed by year and then village, so the result can be compared as one string
    // before and after the runs.
    const char* const marks = "SELECT Ac_Year, VilCd, CheckBit FROM KARVO_VilMaster ORDER BY Ac_Year, VilCd";
    standInSteps(compile::villageSteps());
    // The second of the three village builders fails in the first run, which is enough to leave
    // the records of the year at 0.
    registry.addFunction("f_vil_summary1", [](rt::Context& c, const rt::Args&) {
        c.ui.messageBox("Error in Inserting", "ORA-00001: unique constraint violated");
        return rt::Value();
    });
    // Answers every box with 1, whatever its title, since the texts of the boxes are checked in
    // the test above.
    ui.answerAll(1);
    drv->compileVillageData();
    EXPECT_EQ(drv->failures().size(), 1u);
    EXPECT_EQ(query1(marks), "2011-12,230101001,0;2012-13,230101001,0;2012-13,230101002,0");
    standInSteps(compile::villageSteps());
    drv->compileVillageData();
    EXPECT_TRUE(drv->failures().empty());
    // The record of 2011-12 keeps its 0 although the same village was compiled for 2012-13: the
    // marking goes by year and not by village alone.
    EXPECT_EQ(query1(marks), "2011-12,230101001,0;2012-13,230101001,1;2012-13,230101002,1");
}

// Pins the exact calls of the block card run with their arguments, and the log lines beside them.
// The drop-down is set to a district of another state to show where the state argument comes from.
TEST_P(OtherRuns, BlockCardRunCallsAndLines) {
    standInSteps(compile::blockCardSteps());
    // The state is the first two digits of the district code: 1203 gives the 12 that most of the
    // fillers receive.
    drv->c.ddlb_stat = "HILL - 1203";
    drv->c.cbx_anasch = false;
    drv->c.rb_anarep = false;
    drv->c.rb_brc = true;
    // One box in all: the card run asks no question first and only announces its end.
    ui.expect("Report Cards", 1, "Compilation of Report Cards 2012-13 is Completed");
    drv->cb_proceed_clicked();
    // The builder of earlier years is called four times with the year, the earlier year, its
    // distance and the state. From 2012-13 these are 2011-12 with 1, 2010-11 with 2, 2009-10 with
    // 3 and 2008-09 with 4. The table creator takes no argument, and the last function takes the
    // year alone.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"f_create_karvo_repcard", ""},
        {"f_b_insert", "2012-13,12"},
        {"f_b_sch", "2012-13,12"},
        {"f_b_enr", "2012-13,12"},
        {"f_b_tch", "2012-13,12"},
        {"f_b_performance_indicators", "2012-13,12"},
        {"f_b_enr_by_cls", "2012-13,12"},
        {"f_b_enr_by_cls_py", "2012-13,2011-12,1,12"},
        {"f_b_enr_by_cls_py", "2012-13,2010-11,2,12"},
        {"f_b_enr_by_cls_py", "2012-13,2009-10,3,12"},
        {"f_b_enr_by_cls_py", "2012-13,2008-09,4,12"},
        {"f_b_enr_scstobc", "2012-13,12"},
        {"f_b_muslim_enr", "2012-13,12"},
        {"f_b_repeaters", "2012-13,12"},
        {"f_b_clsroom", "2012-13,12"},
        {"f_b_building", "2012-13,12"},
        {"f_b_tch_by_aqual", "2012-13,12"},
        {"f_b_tch_by_caste", "2012-13,12"},
        {"f_b_tch_by_gender", "2012-13,12"},
        {"f_b_tch_inservice", "2012-13,12"},
        {"f_b_tlm_sdg", "2012-13,12"},
        {"f_b_incent", "2012-13,12"},
        {"f_b_disability_enr", "2012-13,12"},
        {"f_b_enr_med", "2012-13,12"},
        {"f_b_gross_enr", "2012-13,12"},
        {"f_b_ger", "2012-13"},
    };
    // Must hold before the loop, which indexes calls with positions taken from expected.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(calls[k].name, expected[k].first) << k;
        EXPECT_EQ(calls[k].args, expected[k].second) << k;
    }
    // There are 25 lines for 26 calls, because the table creator writes none. The repeated builder
    // has a line for each earlier year. Some lines spell the name in another case than the
    // function called, such as f_B_insert for f_b_insert.
    EXPECT_EQ(drv->lb_process,
              (Names{"f_B_insert", "f_B_sch", "f_B_enr", "f_B_tch", "f_b_performance_indicators", "f_b_enr_by_cls",
                     "f_b_enr_by_cls_py 2011-12", "f_b_enr_by_cls_py 2010-11", "f_b_enr_by_cls_py 2009-10",
                     "f_b_enr_by_cls_py 2008-09", "f_b_enr_scstobc", "f_b_muslim_enr", "f_b_repeaters",
                     "f_b_clsroom", "f_b_building", "f_b_tch_by_aqual", "f_b_tch_by_caste", "f_b_tch_by_gender",
                     "f_b_tch_inservice", "f_b_tlm_sdg", "f_b_incent", "f_b_disability_enr", "f_b_enr_med",
                     "f_b_gross_enr", "f_b_ger"}));
    // The run also leaves the year in the shared globals, where functions that take no year
    // argument can read it.
    EXPECT_EQ(g.gyear.value_or(""), "2012-13");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// Runs the district cards twice: first with a creator that complains but does not count as failed,
// then with two builders whose errors do count.
TEST_P(OtherRuns, DistrictCardRunCallsLinesAndFailures) {
    standInSteps(compile::districtCardSteps());
    std::string yearAtFirstHostBuilder;
    // Most functions of this run take no arguments, so the year must be in the globals before the
    // first of them is called. Reading it inside the function proves the order, which a check
    // after the run could not.
    registry.addFunction("data_reported_from", [&](rt::Context& c, const rt::Args&) {
        yearAtFirstHostBuilder = c.g.gyear.value_or("");
        calls.push_back({"data_reported_from", {}, {}, {}, {}, {}});
        return rt::Value();
    });
    // The table exists after the first run: its creator says so every time; that is no failure.
    registry.addFunction("f_create_drc_05061", [&](rt::Context& c, const rt::Args&) {
        calls.push_back({"f_create_drc_05061", {}, {}, {}, {}, {}});
        c.ui.messageBox("District Report Cards", "Error in Creating Table : DRC_05061.\rname is already used");
        return rt::Value();
    });
    drv->c.lb_year = "2009-10";
    drv->c.cbx_anasch = false;
    drv->c.rb_anarep = false;
    drv->c.rb_drc = true;
    // The first box is the creator's message about the existing table and the second is the
    // closing one. They share a title, so their order in the script matters.
    ui.expect("District Report Cards", 1);
    ui.expect("District Report Cards", 1, "Compilation of District Report Cards 2009-10 is Completed");
    drv->cb_proceed_clicked();
    EXPECT_EQ(yearAtFirstHostBuilder, "2009-10");
    std::vector<std::string> got;
    for (const auto& c : calls) got.push_back(c.name + "(" + c.args + ")");
    // From 2009-10 the earlier years run from 2008-09 to 2005-06, and the second part keeps its
    // leading zero. f_p_enr_med receives 23, the state digits of district 2301.
    EXPECT_EQ(got, (Names{"f_create_drc_05061()", "data_reported_from()", "f_keydata()", "f_p_indicators()",
                          "f_p_enrolment()", "f_p_enrolment_pyear(2008-09,1)", "f_p_enrolment_pyear(2007-08,2)",
                          "f_p_enrolment_pyear(2006-07,3)", "f_p_enrolment_pyear(2005-06,4)", "f_p_enr_scst()",
                          "f_indicators()", "f_p_enr_dis()", "f_classroom()", "f_teacher_qual()",
                          "f_teacher_caste()", "f_p_examresult()", "f_p_incentives()", "f_p_incentives_up()",
                          "f_tlm_sdg_grant()", "f_p_enr_med(23)", "f_p_repeaters()", "f_p_grossness()",
                          "f_rep_card_kitshed_sch_open2003()", "f_p_ger(2009-10)"}));
    // The four calls for earlier years share a single line here, unlike in the block run, and
    // f_p_enr_med has an extra line before it. The 24 calls thus give 21 lines: one less for the
    // creator, three less for the shared line, one more for the extra.
    EXPECT_EQ(drv->lb_process,
              (Names{"data_reported_from", "f_Keydata", "f_p_indicators", "f_p_enrolment", "f_p_enrolment_pyear",
                     "f_p_enr_scst", "f_indicators", "f_p_enr_dis", "f_classroom", "f_teacher_qual",
                     "f_teacher_caste", "f_p_examresult", "f_p_incentives", "f_p_incentives_up", "f_tlm_sdg_grant",
                     "Processing f_p_enr_med...", "f_p_enr_med", "f_P_Repeaters", "f_P_grossness",
                     "f_rep_card_kitshed_sch_open2003", "f_p_ger"}));
    // The creator showed an error box, yet nothing is listed as failed: its message is excepted,
    // which is why the closing text above says Completed.
    EXPECT_TRUE(drv->failures().empty());
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();

    // Builders that report an error: the run goes on, and does not say it completed; the one
    // called for four earlier years is named once.
    for (const char* name : {"f_classroom", "f_p_enrolment_pyear"})
        registry.addFunction(name, [](rt::Context& c, const rt::Args&) {
            c.ui.messageBox("District Report Cards", "Error in update");
            return rt::Value();
        });
    // Only the calls of the second run are to be counted below.
    calls.clear();
    // Six boxes come before the closing one: one from the creator, four from the builder of
    // earlier years and one from f_classroom.
    for (int k = 0; k < 1 + 4 + 1; ++k) ui.expect("District Report Cards", 1);
    // The failed functions are named in the order in which they ran, not in the order in which the
    // loop above registered them, and a repeated one just once.
    ui.expect("District Report Cards", 1,
              "Compilation of District Report Cards 2009-10 is not Completed.\r\nFunctions that failed : "
              "f_p_enrolment_pyear, f_classroom");
    drv->cb_proceed_clicked();
    EXPECT_EQ(calls.size(), 24u - 5u);  // every call but the five of the two failing builders
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// Only the creator and the first filler are registered, so the next step names a function that the
// registry does not have. Unlike a builder that reports an error, this ends the run with an
// exception.
TEST_P(OtherRuns, CardRunStopsAtAnUnresolvedFiller) {
    standIn("f_create_karvo_repcard");
    registry.addFunction("f_b_insert", [this](rt::Context& c, const rt::Args&) {
        calls.push_back({"f_b_insert", {}, {}, {}, {}, {}});
        c.tran_orcl.execute("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb) VALUES "
                            "('23010100101', '2012-13', 1, 1, 1)");
        return rt::Value();
    });
    drv->c.cbx_anasch = false;
    drv->c.rb_anarep = false;
    drv->c.rb_brc = true;
    // The failure reaches the caller of the click and is not turned into a box, as the empty list
    // of boxes below confirms.
    EXPECT_THROW(drv->cb_proceed_clicked(), rt::RuntimeFailure);
    EXPECT_EQ(calledNames(), (Names{"f_create_karvo_repcard", "f_b_insert"}));
    // The step whose function could not be found leaves no line, so the log ends with the last
    // filler that ran.
    EXPECT_EQ(drv->lb_process, (Names{"f_B_insert"}));
    EXPECT_TRUE(ui.boxes.empty());
    // The stopped run's uncommitted work is gone.
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(count("KARVO_R_AnaRepByMCR"), 0);
}

// Without "&School" the examination data (or else the repeaters by reason) are transferred for
// every district of the year: the views first, then the transfer with an empty district; both
// boxes ticked transfer the examination data only. A transfer that reported an error is named,
// not announced as compiled.
TEST_P(OtherRuns, ExaminationAndRepeaterTransfers) {
    for (const char* n : {"f_create_views_examresult", "f_transfer_karvo2karvo", "f_create_views_repbyreason",
                          "f_transfer_karvo2karvo_rptr"})
        standIn(n);
    // The trailing comma is the empty second argument, the district: the transfer then covers
    // every district of the year.
    const Names exam = {"f_create_views_examresult()", "f_transfer_karvo2karvo(2012-13,)"};
    const Names rptr = {"f_create_views_repbyreason()", "f_transfer_karvo2karvo_rptr(2012-13,)"};
    struct Case {
        const char* what;
        bool xam, rptr;
        const char* failing;  // a function that shows its error box
        Names calls;
        std::string closing;
    };
    // In the last case the views fail and the transfer still runs, so the expected calls are the
    // same as for a success and only the closing text differs. With both boxes ticked the closing
    // text speaks of the examination data alone.
    const std::vector<Case> cases = {
        {"examination", true, false, nullptr, exam,
         "Examination Data for year \"2012-13\" has successfully been compiled."},
        {"both boxes", true, true, nullptr, exam,
         "Examination Data for year \"2012-13\" has successfully been compiled."},
        {"repeaters", false, true, nullptr, rptr,
         "Repeaters by Reason Data for year \"2012-13\" has successfully been compiled."},
        {"examination transfer fails", true, false, "f_transfer_karvo2karvo", exam,
         "Examination Data for year \"2012-13\" has not been compiled.\r\nFunctions that failed : "
         "f_transfer_karvo2karvo"},
        {"repeater views fail", false, true, "f_create_views_repbyreason", rptr,
         "Repeaters by Reason Data for year \"2012-13\" has not been compiled.\r\nFunctions that failed : "
         "f_create_views_repbyreason"},
    };
    // This box is "&School". While it is ticked, the Proceed button would start the school tables
    // instead of the transfers.
    drv->c.cbx_anasch = false;
    for (const Case& k : cases) {
        if (k.failing) {
            const std::string name = k.failing;
            registry.addFunction(name, [this, name](rt::Context& c, const rt::Args& a) {
                calls.push_back({name, a.empty() ? "" : a[0].toString() + "," + a[1].toString(), {}, {}, {}, {}});
                c.ui.messageBox("Prepare Database", "Error in transferring");
                return rt::Value();
            });
            // Scripted before the closing box, because the function shows its error while the run
            // is still going on.
            ui.expect("Prepare Database", 1);
        }
        calls.clear();
        drv->c.cbx_popxam = k.xam;
        drv->c.cbx_poprptr = k.rptr;
        ui.expect("Compile Data", 1, k.closing);
        drv->cb_proceed_clicked();
        Names got;
        for (const auto& c : calls) got.push_back(c.name + "(" + c.args + ")");
        EXPECT_EQ(got, k.calls) << k.what;
        EXPECT_EQ(drv->failures().empty(), k.failing == nullptr) << k.what;
        if (k.failing) standIn(k.failing);
    }
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// The year marked changed: its compilation records, the schools chosen and, in a census that
// keeps its own village records, the year's village records (the village data compile a year
// whole), whatever districts are chosen.
TEST_P(OtherRuns, RecompileMarks) {
    // Two processes for the year and one for an earlier year, all unchanged, so that the test can
    // tell which records the marking touches.
    exec("INSERT INTO KARVO_R_Process (Process_Id, Ac_Year, Data_Modified) VALUES (1, '2012-13', 0)");
    exec("INSERT INTO KARVO_R_Process (Process_Id, Ac_Year, Data_Modified) VALUES (2, '2012-13', 0)");
    exec("INSERT INTO KARVO_R_Process (Process_Id, Ac_Year, Data_Modified) VALUES (1, '2011-12', 0)");
    exec("CREATE TABLE KARVO_VilMaster (VilCd CHAR(9) NOT NULL, Ac_Year CHAR(7) NOT NULL, CheckBit NUMERIC(1))");
    exec("INSERT INTO KARVO_VilMaster (VilCd, Ac_Year, CheckBit) VALUES ('230101001', '2011-12', 1), "
         "('230101001', '2012-13', 1), ('230201001', '2012-13', 1)");
    exec("UPDATE KARVO_KeyVar SET Checkbit = 1");
    ASSERT_EQ(tran.commit(), 0);
    std::vector<bool> popup;
    // Notes each opening and closing of the progress window, so that both the number and the order
    // of the events can be compared.
    drv->onProcessPopup = [&](bool open) { popup.push_back(open); };
    struct Case {
        const char* what;
        bool all, selected;
        std::vector<std::string> distsel;
        const char* dropDown;
        const char* marks2301;
        const char* marks2302;
    };
    // Marks of 0 show the schools chosen. The drop-down gives 2301 alone, all districts gives
    // both, and a hand-picked 2302 leaves 2301 at "11" although the drop-down still names it. With
    // nothing chosen both districts keep their 1s.
    const std::vector<Case> cases = {
        {"drop-down district", false, false, {}, "NORTH - 2301", "00", "1"},
        {"all districts", true, false, {}, "NORTH - 2301", "00", "0"},
        {"hand-picked districts", false, true, {"SOUTH - 2302"}, "NORTH - 2301", "11", "0"},
        {"no district chosen", false, false, {}, "", "11", "1"},
    };
    for (const Case& k : cases) {
        // Sets every mark back to compiled before each case, in all years, so a 0 found afterwards
        // was written by this case.
        exec("UPDATE KARVO_KeyVar SET Checkbit = 1");
        exec("UPDATE KARVO_R_Process SET Data_Modified = 0");
        exec("UPDATE KARVO_VilMaster SET CheckBit = 1");
        ASSERT_EQ(tran.commit(), 0);
        popup.clear();
        drv->c.cbx_alldist = k.all;
        drv->c.cbx_seldist = k.selected;
        drv->c.lb_distsel = k.distsel;
        drv->c.ddlb_stat = k.dropDown;
        EXPECT_TRUE(drv->recompileMarks()) << k.what;
        EXPECT_EQ(checkbits("2301", "2012-13"), k.marks2301) << k.what;
        EXPECT_EQ(checkbits("2302", "2012-13"), k.marks2302) << k.what;
        EXPECT_EQ(checkbits("2301", "2011-12"), "11") << k.what;
        // The same in every case, even with no district chosen: both processes of 2012-13 are
        // marked changed and the record of 2011-12 is not.
        EXPECT_EQ(query1("SELECT Process_Id, Ac_Year, Data_Modified FROM KARVO_R_Process ORDER BY Ac_Year, "
                         "Process_Id"),
                  "1,2011-12,0;1,2012-13,1;2,2012-13,1")
            << k.what;
        // Villages of both districts go to 0 even where only one district was picked, and the
        // earlier year keeps its 1.
        EXPECT_EQ(query1("SELECT Ac_Year, VilCd, CheckBit FROM KARVO_VilMaster ORDER BY Ac_Year, VilCd"),
                  "2011-12,230101001,1;2012-13,230101001,0;2012-13,230201001,0")
            << k.what;
        // Opened once and closed once, in that order, so the window is not left standing when the
        // marking ends.
        EXPECT_EQ(popup, (std::vector<bool>{true, false})) << k.what;
    }
    // A year without school data: the box, nothing marked, no popup.
    popup.clear();
    drv->c.lb_year = "2013-14";
    ui.expect("TAVO - School reports re-compilation", 1, "No school data for the year - 2013-14");
    EXPECT_FALSE(drv->recompileMarks());
    EXPECT_TRUE(popup.empty());
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// Checks which tables each combination of ticks empties, that a No leaves everything in place, and
// that the emptying is already committed when the method returns.
TEST_P(OtherRuns, TruncationAsksFirstAndEmptiesTheTickedFamilies) {
    struct Case {
        bool sch, enr, tch;
        int answer;
        std::vector<const char*> emptied;
    };
    const std::vector<const char*> all = {"KARVO_R_AnaRepByMCR", "KARVO_R_SRepByMCR", "KARVO_R_ERepByMCR",
                                          "KARVO_R_EnrByMCR_Scr", "KARVO_R_TRepByMCR"};
    // The base table KARVO_R_AnaRepByMCR goes with any Yes, even with nothing ticked. Each tick
    // adds its own tables: enrolment adds two, schools and teachers one each. The last case ticks
    // all three but answers No, so nothing is emptied.
    const std::vector<Case> cases = {
        {false, false, false, 1, {"KARVO_R_AnaRepByMCR"}},
        {false, true, false, 1, {"KARVO_R_AnaRepByMCR", "KARVO_R_ERepByMCR", "KARVO_R_EnrByMCR_Scr"}},
        {true, false, true, 1, {"KARVO_R_AnaRepByMCR", "KARVO_R_SRepByMCR", "KARVO_R_TRepByMCR"}},
        {true, true, true, 2, {}},
    };
    for (const Case& k : cases) {
        // Each table gets exactly one row again before every case, so a count is 1 where the table
        // was left alone and 0 where it was emptied.
        exec("DELETE FROM KARVO_R_AnaRepByMCR");
        exec("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb) VALUES ('23010100101', "
             "'2012-13', 1, 1, 1)");
        for (const char* t : {"KARVO_R_SRepByMCR", "KARVO_R_TRepByMCR"}) {
            exec(std::string("DELETE FROM ") + t);
            exec(std::string("INSERT INTO ") + t +
                 " (DistCd, Ac_Year, MgtId, RurUrb, RepId, SeqId) VALUES ('230101', '2012-13', 1, 1, 1, 1)");
        }
        exec("DELETE FROM KARVO_R_ERepByMCR");
        exec("INSERT INTO KARVO_R_ERepByMCR (DistCd, Ac_Year, MgtId, RurId, CatId, RepId, SeqId) VALUES ('230101', "
             "'2012-13', 1, 1, 1, 1, 1)");
        exec("DELETE FROM KARVO_R_EnrByMCR_Scr");
        exec("INSERT INTO KARVO_R_EnrByMCR_Scr (SchCd, SchCat, SchMgt, RurUrb, Ac_Year) VALUES ('23010100101', 1, 1, 1, '2012-13')");
        // Without this commit the rollback further down would remove the new rows too, and every
        // table would look emptied.
        ASSERT_EQ(tran.commit(), 0);
        drv->c.cbx_anasch = k.sch;
        drv->c.cbx_anaenr = k.enr;
        drv->c.cbx_anatch = k.tch;
        // One box per case: the question. A run without errors shows no closing box, unlike the
        // one with errors in the next test.
        ui.expect("Reports", k.answer);
        EXPECT_EQ(drv->truncateTables(), k.answer == 1);
        tran.rollback();  // whatever was not committed would go
        for (const char* t : all) {
            bool emptied = false;
            // Compared as a std::string, because == on two char pointers would compare addresses
            // and not the names.
            for (const char* e : k.emptied) emptied = emptied || std::string(e) == t;
            EXPECT_EQ(count(t), emptied ? 0 : 1) << t << " sch " << k.sch << " enr " << k.enr << " tch " << k.tch;
        }
    }
    ASSERT_FALSE(ui.boxes.empty());
    // The answers 1 and 2 mean Yes and No only because the box offers these two buttons.
    EXPECT_EQ(ui.boxes[0].buttons, rt::Buttons::YesNo);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// Two of the tables are missing. Each gives one error box, the remaining tables are still emptied,
// and the result is false even though the user agreed.
TEST_P(OtherRuns, TruncationFailureReportedOnceAndOthersStillEmptied) {
    exec("DROP TABLE KARVO_R_SRepByMCR");
    exec("DROP TABLE KARVO_R_TRepByMCR");
    exec("INSERT INTO KARVO_R_EnrByMCR_Scr (SchCd, SchCat, SchMgt, RurUrb, Ac_Year) VALUES ('23010100101', 1, 1, 1, '2012-13')");
    ASSERT_EQ(tran.commit(), 0);
    drv->c.cbx_anasch = drv->c.cbx_anaenr = drv->c.cbx_anatch = true;
    ui.expect("Reports", 1);
    ui.expect("Error in Truncate Table Karvo_R_SRepByMcr", 1);
    ui.expect("Error in Truncate Table Karvo_R_TRepByMcr", 1);
    // The closing box appears here because something failed, and its text says so. The question
    // before it has the same title, so the order of the expectations counts.
    ui.expect("Reports", 1, "Refreshing of Analytical Report Tables Over with errors.");
    EXPECT_FALSE(drv->truncateTables());
    // A table of another family than the two that failed: an error in one must not stop the
    // others.
    EXPECT_EQ(count("KARVO_R_EnrByMCR_Scr"), 0);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// The truncation box stays ticked for both clicks, and only the kind of run differs. This shows
// that the tick has an effect before the analytical run alone.
TEST_P(OtherRuns, ProceedTruncatesOnlyBeforeTheAnalyticalRun) {
    standInAll();
    standInSteps(compile::blockCardSteps());
    exec("INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb) VALUES ('23010100101', '2012-13', "
         "1, 1, 1)");
    ASSERT_EQ(tran.commit(), 0);
    drv->c.cbx_truncate = true;
    // Block report cards: no question, the base table stays (the cards read it).
    drv->c.cbx_anasch = false;
    drv->c.rb_anarep = false;
    drv->c.rb_brc = true;
    // Just the closing box of the cards. A question about truncation would have the title
    // "Reports" and land in ui.unexpected.
    ui.expect("Report Cards", 1);
    drv->cb_proceed_clicked();
    EXPECT_EQ(count("KARVO_R_AnaRepByMCR"), 1);
    // The analytical run: asked, emptied, then compiled.
    drv->c.rb_brc = false;
    drv->c.rb_anarep = true;
    drv->c.cbx_anasch = true;
    // The order of the boxes is the order of the run: the question about emptying, the
    // confirmation for the one district, then the closing box.
    ui.expect("Reports", 1);
    ui.expect("Compile Data for One District ", 1);
    ui.expect("Compile Data", 1);
    drv->cb_proceed_clicked();
    EXPECT_EQ(count("KARVO_R_AnaRepByMCR"), 0);
    EXPECT_EQ(calls.back().name, "f_sch_anarepbymcr_2012");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// Feeds the view one school to compile and one already compiled, with nulls in both the codes and
// the enrolment, and then checks what happens to the view when the year is malformed.
TEST_P(OtherRuns, ClassEnrolmentViewOfSchoolsStillToCompile) {
    // The management code is null on purpose; the view is expected to show 9 in its place.
    exec("UPDATE KARVO_KeyVar SET SchCat = 1, SchMgt = NULL, RurUrb = 2 WHERE SchCd = '23010100101'");
    // Marked compiled, so this school must be missing from the view although it has enrolment for
    // the year.
    exec("UPDATE KARVO_KeyVar SET Checkbit = 1 WHERE SchCd = '23020100101'");
    for (const char* s : {"23010100101", "23020100101"})
        exec(std::string("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB, C1_TotG, C5_TotB, C8_TotG) VALUES "
                         "('") +
             s + "', '2012-13', 10, 12, 5, NULL)");
    // An earlier year of the same school. If the view joined on the school alone, the 99 would
    // enter the sums or add a row.
    exec("INSERT INTO KARVO_TotEnrolment (SchCd, Ac_Year, C1_TotB) VALUES ('23010100101', '2011-12', 99)");
    ASSERT_EQ(tran.commit(), 0);
    drv->w_create_view("2012-13");
    drv->w_create_view("2012-13");  // replaces the view
    // c1tot is 10 + 12 = 22 and c5tot is 5. The null in C8_TotG counts as 0, so it does not turn a
    // sum into null. The wider totals add these up: c15tot, c17tot and c18tot are 22 + 5 = 27,
    // c14tot is 22, c57tot is 5 and c68tot is 0.
    EXPECT_EQ(query1("SELECT SchCd, Ac_Year, SchCat, SchMgt, RurUrb, c1tot, c5tot, c8tot, c15tot, c68tot, c14tot, "
                     "c57tot, c18tot, c17tot FROM karv_vclsenrfil"),
              "23010100101,2012-13,1,9,2,22,5,0,27,0,22,5,27,27");
    // A year not of the form NNNN-NN is never written into the statement: no view then.
    drv->w_create_view("2012-13' OR '1'='1");
    db::ResultSet rs;
    // The query has to fail, which means that the view left by the earlier calls is gone as well.
    // Otherwise a caller could read the schools of the previous year as if they were those of the
    // new one.
    EXPECT_NE(tran.query("SELECT COUNT(*) FROM karv_vclsenrfil", {}, rs), 0);
}

// The compilation status layout lists each record by process, then year, with its process and
// its data-changed mark in words, the date of the run with its hour, and the viewer's `ver_t`.
TEST_P(OtherRuns, CompilationStatusLayoutNamesProcessesAndMarks) {
    // A record of an earlier year, marked changed, supplies the "Yes" row. The two runs below add
    // the others, both unchanged.
    exec("INSERT INTO KARVO_R_Process (Process_Id, Ac_Year, Process_Date, Data_Modified) VALUES "
         "(1, '2011-12', '2011-12-02 09:15:00', 1)");
    ASSERT_EQ(tran.commit(), 0);
    standInSteps(compile::schoolReportSteps());
    standInSteps(compile::villageSteps());
    ui.answerAll(1);
    drv->compileSchoolReports();
    drv->compileVillageData();
    // The layout is read from the source tree, so the folder has to be registered before the store
    // can find dw_main_compilation by name.
    registry.addLayoutFolder(TAVO_SOURCE_DIR "/layouts/collator", "collator");
    layout::DataStore store(&registry);
    ASSERT_TRUE(store.setDataObject("dw_main_compilation")) << store.lastError();
    store.setTransObject(&tran);
    // Three rows: the one inserted above and one from each run. The transaction object has to be
    // set first, since retrieve reads through it.
    ASSERT_EQ(store.retrieve({}), 3) << store.lastError();
    // Process 1 and 2 become the two descriptions, Data_Modified 1 and 0 become Yes and No, and
    // 2011-12-02 becomes 02-Dec-2011. Process 1 comes first with its two years in order, then
    // process 2.
    const std::vector<Names> expected = {
        {"School report compilation", "2011-12", "02-Dec-2011 09:15:00", "Yes"},
        {"School report compilation", "2012-13", "14-Dec-2012 15:40:07", "No"},
        {"Village report compilation", "2012-13", "14-Dec-2012 15:40:07", "No"},
    };
    const layout::Object* ver = store.layout()->findObject("ver_t");
    // Asserted, because the kind is read through this pointer on the next line.
    ASSERT_NE(ver, nullptr);
    EXPECT_EQ(ver->kind, layout::ObjectKind::Text);
    // Rows of the store count from 1 and the vector from 0, hence r - 1 below.
    for (long long r = 1; r <= 3; ++r) {
        Names got;
        // Takes the objects of the detail band in the order the layout holds them. Moving or
        // adding an object there changes this list, even if the report looks the same.
        for (const layout::Object& o : store.layout()->band(layout::BandKind::Detail)->objects) got.push_back(store.objectText(o, r));
        EXPECT_EQ(got, expected[static_cast<size_t>(r - 1)]) << r;
    }
}

// OtherRuns is a suite of its own although it derives from CompileFixture, so it needs its own
// instantiation to run once for each backend.
INSTANTIATE_TEST_SUITE_P(Backends, OtherRuns, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
