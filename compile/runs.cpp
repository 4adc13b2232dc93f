// The compilation window's runs besides the analytical one: pre-designed school reports, village
// data, block and district report cards, the recompile marks, the truncation of the analytical
// tables and the class-enrolment view.
#include "compile/runs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "compile/census_counts.h"
#include "compile/driver.h"
#include "compile/recomp.h"
#include "platform/db/academic_year.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/text.h"
#include "reportcards/fillers.h"

namespace tavo::compile {

const std::vector<PredesignedStep>& schoolReportSteps() {
    static const std::vector<PredesignedStep> steps = {
        {"f_update", 0, {}, 0},
        {"f_ts_sch_enr", 0, {}, 1},
        {"f_ts_state_aggr", 0, {"Time Series State level aggregates"}, 1},
        {"f_ts_bed", 0, {"Time Series Basic Educational data"}, 1},
        {"f_ts_sch_cat", 0, {"Time Series Number of schools by category"}, 1},
        {"f_ts_sch_wrk", 0, {"Time Series Number of schools by working days"}, 1},
        {"f_ts_sch_mgt_rururb", 0, {"Time Series Number of schools not inspected"}, 1},
        {"f_sy_sch_tch", 0, {"Distribution of Schools by number of teachers"}, 1},
        {"f_sy_sch_clrooms",
         0,
         {"Schools by  Type of management", "Schools by  Number of class rooms",
          "% distribution of Schools by  number of class rooms"},
         1},
        {"f_ts_tchprof_byage", 0, {"Time Series Teachers profile by age"}, 1},
        {"f_ts_enrbymgt", 2, {"Time Series Teachers profile by professional qualification"}, 2},
        {"f_sy_selindicator", 0, {"Selected indicator"}, 2},
        {"f_ts_sch_enr_last", 0, {"Time Series Number of schools by enrolment"}, 2},
    };
    return steps;
}

const std::vector<PredesignedStep>& villageSteps() {
    static const std::vector<PredesignedStep> steps = {
        {"f_vil_summary", 0, {"Report on summary / indicators part I"}, 2},
        {"f_vil_summary1", 0, {"Report on summary / indicators part II"}, 2},
        {"f_vil_summary2", 0, {"Report on summary / indicators part III"}, 2},
    };
    return steps;
}

const std::vector<const char*>& villageHeadLines() {
    static const std::vector<const char*> lines = {"Report on Non-formal Education (District)",
                                                   "Report on Non-formal Education (Block)",
                                                   "Report on Pre-primary Facilities (Block)"};
    return lines;
}

const std::vector<CardStep>& blockCardSteps() {
    using A = CardArgs;
    static const std::vector<CardStep> steps = {
        {"f_create_karvo_repcard", A::None, nullptr, nullptr, true},
        {"f_b_insert", A::YearState, nullptr, "f_B_insert", false},
        {"f_b_sch", A::YearState, nullptr, "f_B_sch", false},
        {"f_b_enr", A::YearState, nullptr, "f_B_enr", false},
        {"f_b_tch", A::YearState, nullptr, "f_B_tch", false},
        {"f_b_performance_indicators", A::YearState, nullptr, "f_b_performance_indicators", false},
        {"f_b_enr_by_cls", A::YearState, nullptr, "f_b_enr_by_cls", false},
        {"f_b_enr_by_cls_py", A::YearPrevState, nullptr, "f_b_enr_by_cls_py ", false},
        {"f_b_enr_scstobc", A::YearState, nullptr, "f_b_enr_scstobc", false},
        {"f_b_muslim_enr", A::YearState, nullptr, "f_b_muslim_enr", false},
        {"f_b_repeaters", A::YearState, nullptr, "f_b_repeaters", false},
        {"f_b_clsroom", A::YearState, nullptr, "f_b_clsroom", false},
        {"f_b_building", A::YearState, nullptr, "f_b_building", false},
        {"f_b_tch_by_aqual", A::YearState, nullptr, "f_b_tch_by_aqual", false},
        {"f_b_tch_by_caste", A::YearState, nullptr, "f_b_tch_by_caste", false},
        {"f_b_tch_by_gender", A::YearState, nullptr, "f_b_tch_by_gender", false},
        {"f_b_tch_inservice", A::YearState, nullptr, "f_b_tch_inservice", false},
        {"f_b_tlm_sdg", A::YearState, nullptr, "f_b_tlm_sdg", false},
        {"f_b_incent", A::YearState, nullptr, "f_b_incent", false},
        {"f_b_disability_enr", A::YearState, nullptr, "f_b_disability_enr", false},
        {"f_b_enr_med", A::YearState, nullptr, "f_b_enr_med", false},
        {"f_b_gross_enr", A::YearState, nullptr, "f_b_gross_enr", false},
        {"f_b_ger", A::Year, nullptr, "f_b_ger", false},
    };
    return steps;
}

const std::vector<CardStep>& districtCardSteps() {
    using A = CardArgs;
    static const std::vector<CardStep> steps = {
        {"f_create_drc_05061", A::None, nullptr, nullptr, true},
        {"data_reported_from", A::None, nullptr, "data_reported_from", false},
        {"f_keydata", A::None, nullptr, "f_Keydata", false},
        {"f_p_indicators", A::None, nullptr, "f_p_indicators", false},
        {"f_p_enrolment", A::None, nullptr, "f_p_enrolment", false},
        {"f_p_enrolment_pyear", A::PrevDistance, nullptr, "f_p_enrolment_pyear", false},
        {"f_p_enr_scst", A::None, nullptr, "f_p_enr_scst", false},
        {"f_indicators", A::None, nullptr, "f_indicators", false},
        {"f_p_enr_dis", A::None, nullptr, "f_p_enr_dis", false},
        {"f_classroom", A::None, nullptr, "f_classroom", false},
        {"f_teacher_qual", A::None, nullptr, "f_teacher_qual", false},
        {"f_teacher_caste", A::None, nullptr, "f_teacher_caste", false},
        {"f_p_examresult", A::None, nullptr, "f_p_examresult", false},
        {"f_p_incentives", A::None, nullptr, "f_p_incentives", false},
        {"f_p_incentives_up", A::None, nullptr, "f_p_incentives_up", false},
        {"f_tlm_sdg_grant", A::None, nullptr, "f_tlm_sdg_grant", false},
        {"f_p_enr_med", A::State, "Processing f_p_enr_med...", "f_p_enr_med", false},
        {"f_p_repeaters", A::None, nullptr, "f_P_Repeaters", false},
        {"f_p_grossness", A::None, nullptr, "f_P_grossness", false},
        {"f_rep_card_kitshed_sch_open2003", A::None, nullptr, "f_rep_card_kitshed_sch_open2003", false},
        {"f_p_ger", A::Year, nullptr, "f_p_ger", false},
    };
    return steps;
}

namespace {

constexpr const char* kSchoolTitle = "R e p o r t s - School reports compilation";
constexpr const char* kVillageTitle = "R E P O R T S ";

// Public rollback segments are Oracle's: the statements below are sent as the old program sent
// them, and the database layer answers success without running them on our backends. Their
// existence test in Oracle's dictionary (dba_rollback_segs) is not made: the creation is always
// tried, as on a database where the segment is missing.
void rollbackSegmentForSchoolRun(db::Transaction& tr, rt::Globals& g) {
    std::string cmdline = std::string("Create Public Rollback Segment ") + "NXR01 " + " Storage ( Initial  51200K " +
                          " Next 51200K" + " Optimal 102400K " + " MinExtents 2 " + "  MAXEXTENTS UNLIMITED" + " )";
    if (tr.executeImmediate(cmdline) != 0) g.flagroll = 1;
    // Answered with success here; on the old server a failure of these two was passed over.
    (void)tr.executeImmediate(std::string("ALTER  Rollback Segment ") + "NXR01 " + " Storage (" + " Next 51200K" +
                              " Optimal 51200K )");
    (void)tr.executeImmediate(std::string("ALTER  Rollback Segment ") + "NXR01 ONLINE ");
}

// Re-enables "Proceed" and "&Close" when a run ends, also when a runtime failure ends it.
struct ButtonsOff {
    CompileDriver& d;
    std::function<void()> changed;
    ButtonsOff(CompileDriver& drv, std::function<void()> ch) : d(drv), changed(std::move(ch)) {
        d.cb_proceed_enabled = d.cb_close_enabled = false;
        changed();
    }
    ~ButtonsOff() {
        d.cb_proceed_enabled = d.cb_close_enabled = true;
        changed();
    }
};

}  // namespace

bool CompileDriver::confirmYear(const std::string& tyear) {
    return ctx_.ui.messageBox(kSchoolTitle, "Are you sure to compile the data for year : '" + tyear + "'  ?",
                              rt::Icon::Question, rt::Buttons::YesNo, 1) == 1;
}

void CompileDriver::beginRun() {
    failures_.clear();
    impossible_.clear();
    aborted_ = false;
    completed_ = false;
}

std::string CompileDriver::failedNames() const {
    // A function called several times (the four earlier years) is named once.
    std::vector<std::string> named;
    std::string out;
    for (const BuilderFailure& f : failures_) {
        if (std::find(named.begin(), named.end(), f.builder) != named.end()) continue;
        out += (named.empty() ? " " : ", ") + f.builder;
        named.push_back(f.builder);
    }
    return out;
}

bool CompileDriver::writeProcessRecord(int processId, const std::string& tyear, const std::string& errorTitle,
                                       const std::string& errorPrefix) {
    db::Transaction& tr = ctx_.tran_orcl;
    // The moment of the run to the second, on the 24-hour clock.
    const std::string p_date = processDate();
    std::int64_t process_exist = 0;
    int rc = tr.selectInto("SELECT COUNT(*) FROM KARVO_R_Process WHERE Process_Id = ? AND Ac_Year = ?",
                           {std::int64_t{processId}, tyear}, {&process_exist});
    if (rc == 0 && process_exist == 0)
        rc = tr.execute(
            "INSERT INTO KARVO_R_Process (Process_Id, Ac_Year, Process_Date, Data_Modified) VALUES (?, ?, ?, 0)",
            {std::int64_t{processId}, tyear, p_date});
    else if (rc == 0)
        rc = tr.execute(
            "UPDATE KARVO_R_Process SET Process_Date = ?, Data_Modified = 0 WHERE Process_Id = ? AND Ac_Year = ?",
            {p_date, std::int64_t{processId}, tyear});
    if (rc != 0) {
        ctx_.ui.messageBox(errorTitle, errorPrefix + tr.SQLErrText, rt::Icon::StopSign);
        return false;
    }
    return true;
}

void CompileDriver::w_create_view(const std::string& tac_year) {
    db::Transaction& tr = ctx_.tran_orcl;
    // Dropped if it exists; a view that cannot be dropped fails its replacement below.
    (void)tr.executeImmediate(tr.dialect().dropViewIfExists("karv_vclsenrfil"));
    // The year is baked into the view: only a year of the form NNNN-NN is written into it.
    const auto year = db::Dialect::quoteYear(tac_year);
    if (!year) return;
    auto cls = [](int from, int to) {
        std::string e;
        for (int k = from; k <= to; ++k) {
            const std::string n = std::to_string(k);
            // A count no census form can hold is left out, as the guarded builders leave it out.
            e += (k == from ? "" : " + ") + std::string("COALESCE(") + countOrNull("t.c" + n + "_totb") +
                 ", 0) + COALESCE(" + countOrNull("t.c" + n + "_totg") + ", 0)";
        }
        return e;
    };
    std::string sel =
        "SELECT DISTINCT t.SchCd AS SchCd, t.Ac_Year AS Ac_Year, COALESCE(k.schcat, 9) AS SchCat, "
        "COALESCE(k.schmgt, 9) AS SchMgt, COALESCE(k.rururb, 9) AS RurUrb, k.CluCd AS CluCd, k.schtype AS schtype, "
        "k.distcd AS distcd, k.distname AS distname";
    for (int n = 1; n <= 8; ++n) sel += ", " + cls(n, n) + " AS c" + std::to_string(n) + "tot";
    sel += ", " + cls(1, 5) + " AS c15tot, " + cls(6, 8) + " AS c68tot, " + cls(1, 4) + " AS c14tot, " + cls(5, 7) +
           " AS c57tot, " + cls(1, 8) + " AS c18tot, " + cls(1, 7) + " AS c17tot";
    sel +=
        " FROM KARVO_TotEnrolment t, KARVO_KeyVar k WHERE t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year AND "
        "k.Checkbit = 0 AND k.Ac_Year = " +
        *year;
    // Views are created inside the transaction on our backends: kept at once, as the DDL of the
    // old server was. Without the view, the builders that read it fail and are listed as failed.
    if (tr.executeImmediate(tr.dialect().createOrReplaceView("karv_vclsenrfil", sel, false)) != 0 || tr.commit() != 0)
        tr.rollback();
}

bool CompileDriver::recompileMarks() {
    const std::string tyear = c.lb_year;
    if (keyVarRows(ctx_.tran_orcl, tyear) == 0) {
        ctx_.ui.messageBox(ctx_.g.modname + " - School reports re-compilation", "No school data for the year - " + tyear);
        return false;
    }
    ctx_.ui.setPointer(rt::Pointer::HourGlass);
    if (onProcessPopup) onProcessPopup(true);
    // The districts that the run compiles are the ones marked: all of them, the hand-picked list,
    // or the district of the drop-down.
    std::vector<std::string> districts;
    bool none = false;
    if (!c.cbx_alldist) {
        if (c.cbx_seldist) {
            for (const auto& e : c.lb_distsel)
                if (!text::trim(e).empty()) districts.push_back(entryCode(e));
        } else if (!text::trim(c.ddlb_stat).empty()) {
            districts.push_back(entryCode(c.ddlb_stat));
        }
        none = districts.empty();
    }
    std::string error;
    bool ok = true;
    if (none) {
        ok = markYearChanged(ctx_.tran_orcl, tyear, error);
    } else {
        ok = markForRecompile(ctx_.tran_orcl, tyear, districts, error);
    }
    if (onProcessPopup) onProcessPopup(false);
    if (ok) {
        ok = ctx_.tran_orcl.commit() == 0;
        if (!ok) {
            error = ctx_.tran_orcl.SQLErrText;
            ctx_.tran_orcl.rollback();
        }
    }
    ctx_.ui.setPointer(rt::Pointer::Arrow);
    if (!ok)
        ctx_.ui.messageBox(ctx_.g.modname + " - School reports re-compilation",
                           "The data could not be marked for re-compilation.\r\n" + error, rt::Icon::StopSign);
    return ok;
}

namespace {

struct TruncateStep {
    const char* statement;  // as the old program wrote it; also the error title
    const char* table;
    int when;               // 0 always, 1 "&School", 2 "&Enrolment", 3 "&Teacher"
};

const std::vector<TruncateStep>& truncateSteps() {
    static const std::vector<TruncateStep> steps = {
        {"Truncate Table Karvo_R_AnaRepByMcr", "KARVO_R_AnaRepByMCR", 0},
        {"Truncate Table Karvo_R_SRepByMcr", "KARVO_R_SRepByMCR", 1},
        {"Truncate Table Karvo_R_ERepByMcr", "KARVO_R_ERepByMCR", 2},
        {"Truncate Table Karvo_R_ENrByMcr_Scr", "KARVO_R_EnrByMCR_Scr", 2},
        {"Truncate Table Karvo_R_TRepByMcr", "KARVO_R_TRepByMCR", 3},
    };
    return steps;
}

}  // namespace

bool CompileDriver::truncateTables() {
    // Emptying takes every year and district: the user confirms it first.
    if (ctx_.ui.messageBox("Reports",
                           "All the rows of the Analytical Report Tables will be deleted, for every year and "
                           "district.\r\nAre you sure to continue?",
                           rt::Icon::Question, rt::Buttons::YesNo, 2) != 1)
        return false;
    db::Transaction& tr = ctx_.tran_orcl;
    int chkbit = 0;
    for (const TruncateStep& s : truncateSteps()) {
        const bool tick = s.when == 0 || (s.when == 1 && c.cbx_anasch) || (s.when == 2 && c.cbx_anaenr) ||
                          (s.when == 3 && c.cbx_anatch);
        if (!tick) continue;
        // Each table is emptied for good on its own, as the server's truncation did.
        if (tr.executeImmediate(tr.dialect().truncate(s.table)) != 0 || tr.commit() != 0) {
            const std::string err = tr.SQLErrText;
            tr.rollback();
            ctx_.ui.messageBox(std::string("Error in ") + s.statement, err);
            chkbit = 1;
        }
    }
    if (chkbit == 1) ctx_.ui.messageBox("Reports", "Refreshing of Analytical Report Tables Over with errors.");
    return chkbit == 0;
}

void CompileDriver::compileSchoolReports() {
    beginRun();
    db::Transaction& tr = ctx_.tran_orcl;
    ctx_.g.flagerror = 0;
    ctx_.g.flagroll = 0;
    const std::string tyear = c.lb_year;
    if (!confirmYear(tyear)) return;
    // The year is compiled for these reports when this run's own record of it stands unchanged
    // and no school of the year is marked to compile: the analytical run marks the schools it
    // compiled too, without filling the pre-designed tables.
    std::int64_t tcount = 0, recorded = 0;
    if (tr.selectInto("SELECT COUNT(DISTINCT DistCd) FROM KARVO_KeyVar WHERE Checkbit = 0 AND Ac_Year = ?", {tyear},
                      {&tcount}) != 0 ||
        tr.selectInto("SELECT COUNT(*) FROM KARVO_R_Process WHERE Process_Id = 1 AND Ac_Year = ? AND Data_Modified = 0",
                      {tyear}, {&recorded}) != 0) {
        dbFailed("The districts to compile could not be read.");
        return;
    }
    if (tcount == 0 && recorded > 0) {
        ctx_.ui.messageBox(kSchoolTitle, "The data is already compiled for the year : '" + tyear + "'!");
        return;
    }
    rollbackSegmentForSchoolRun(tr, ctx_.g);

    resetDisplay();
    ctx_.ui.setPointer(rt::Pointer::HourGlass);
    w_create_view(tyear);
    // Counts that no census form can hold are named and left out of the builders' sums.
    if (!listImpossibleCounts(tyear, "")) return;
    {
        ButtonsOff off(*this, [this] { changed(); });
        sync.st_1 = "Compiling data for Year : " + tyear;
        start_time = clock();
        bool first = true;
        CountGuard guard(tr);
        for (const PredesignedStep& s : schoolReportSteps()) {
            if (!guardFor(guard, s.builder)) return;
            runBuilder(s.builder, {tyear});
            if (first) wf_settotal(100);
            first = false;
            for (int k = 0; k < s.weightBefore; ++k) wf_updatedisplay(kSchoolWeight);
            for (const char* line : s.logged) log(line);
            for (int k = 0; k < s.weightAfter; ++k) wf_updatedisplay(kSchoolWeight);
        }
        guard.off();

        // Only a run whose builders all completed marks the year compiled and records itself. The
        // builders count every district of the year, so every district is marked, not only the
        // one the drop-down shows.
        bool ok = failures_.empty();
        if (ok) {
            ctx_.g.flagerror = 0;
            // A mark or a record that cannot be written or committed is a failure of the run.
            if (tr.execute("UPDATE KARVO_KeyVar SET Checkbit = 1 WHERE Ac_Year = ?", {tyear}) != 0 ||
                tr.commit() != 0) {
                ctx_.ui.messageBox(kSchoolTitle, tr.SQLErrText, rt::Icon::StopSign);
                tr.rollback();
                failures_.push_back({"", "Checkbit"});
            } else if (!writeProcessRecord(1, tyear, "Compilation Process Update Error", "") || tr.commit() != 0) {
                tr.rollback();
                failures_.push_back({"", "KARVO_R_Process"});
            }
            ok = failures_.empty();
        }
        end_time = clock();
        sync.st_1 = "Total Time Elapsed : " + formatSeconds(end_time - start_time) + " Secs";
        ctx_.ui.setPointer(rt::Pointer::Arrow);
        runOver();
        if (ok)
            ctx_.ui.messageBox(kSchoolTitle, "Compilation for year '" + tyear + "' over in " + sync.st_1 + "." +
                                                 impossibleCountsNote());
        else
            ctx_.ui.messageBox(kSchoolTitle,
                               "Compilation for year '" + tyear + "' has not been completed (" + sync.st_1 +
                                   ").\r\nBuilders that failed :" + failedNames() + impossibleCountsNote(),
                               rt::Icon::StopSign);
    }
    completed_ = true;
}

void CompileDriver::compileVillageData() {
    beginRun();
    db::Transaction& tr = ctx_.tran_orcl;
    ctx_.g.flagerror = 0;
    ctx_.g.flagroll = 0;
    const std::string tyear = c.lb_year;
    if (!confirmYear(tyear)) return;
    ctx_.ui.setPointer(rt::Pointer::HourGlass);
    resetDisplay();
    {
        ButtonsOff off(*this, [this] { changed(); });
        // Oracle's rollback segment statements: answered with success without running here.
        std::string cmdline = std::string("Create Public Rollback Segment ") + "NXR01 " + " Storage ( Initial  57344K " +
                              " Next 57344K" + " MinExtents 2 " + "  MAXEXTENTS UNLIMITED" + " )";
        if (tr.executeImmediate(cmdline) != 0) ctx_.g.flagroll = 1;
        // Answered with success here; on the old server a failure of these was passed over.
        (void)tr.executeImmediate(std::string("ALTER  Rollback Segment ") + "NXR01 ONLINE ");
        (void)tr.executeImmediate(std::string("ALTER  Rollback Segment ") + "NXR01 OFFLINE ");

        sync.st_1 = "Compiling village data for reports";
        const std::int64_t start = clock();
        wf_settotal(100);
        for (const char* line : villageHeadLines()) log(line);
        // Counts that no census form can hold are named and left out of the builders' sums.
        if (!listImpossibleCounts(tyear, "")) return;
        CountGuard guard(tr);
        for (const PredesignedStep& s : villageSteps()) {
            if (!guardFor(guard, s.builder)) return;
            runBuilder(s.builder, {tyear});
            for (const char* line : s.logged) log(line);
            for (int k = 0; k < s.weightAfter; ++k) wf_updatedisplay(kVillageWeight);
        }
        guard.off();
        (void)tr.executeImmediate(std::string("ALTER  Rollback Segment ") + "NXR01 OFFLINE ");
        (void)tr.executeImmediate(std::string("DROP Public Rollback Segment ") + "NXR01 ");

        // Only a run whose builders all completed records itself and marks the year's village
        // records compiled. A census that keeps its own KARVO_VilMaster (the data entry's table)
        // gets the mark there; the set-up's view of that name reads it from the record.
        bool ok = failures_.empty();
        if (ok && db::isBaseTable(tr, "KARVO_VilMaster") &&
            tr.execute("UPDATE KARVO_VilMaster SET CheckBit = 1 WHERE Ac_Year = ?", {tyear}) != 0) {
            ctx_.ui.messageBox(kVillageTitle, tr.SQLErrText, rt::Icon::StopSign);
            tr.rollback();
            failures_.push_back({"", "KARVO_VilMaster"});
            ok = false;
        }
        if (ok) {
            ok = writeProcessRecord(2, tyear, kVillageTitle, "Compilation Process Status Error. ") && tr.commit() == 0;
            if (!ok) {
                tr.rollback();  // nothing half-done stays pending on the shared transaction
                failures_.push_back({"", "KARVO_R_Process"});
            }
        }
        const std::int64_t end = clock();
        sync.st_1 = "Total Time Elapsed : " + formatSeconds(end - start) + " Secs";
        ctx_.ui.setPointer(rt::Pointer::Arrow);
        runOver();
        if (ok)
            ctx_.ui.messageBox(kVillageTitle, "Compilation over in " + sync.st_1 + "." + impossibleCountsNote());
        else
            ctx_.ui.messageBox(kVillageTitle,
                               "Compilation not completed in " + sync.st_1 + ".\r\nBuilders that failed :" +
                                   failedNames() + impossibleCountsNote(),
                               rt::Icon::StopSign);
    }
    completed_ = true;
}

void CompileDriver::runCardSteps(const std::vector<CardStep>& steps, const std::string& tyear,
                                 const std::string& tstatcd) {
    for (const CardStep& s : steps) {
        if (s.before) log(s.before);
        auto call = [&](const rt::Args& args) {
            if (s.creates)
                ctx_.call(s.function, args);  // "already exists" is its normal outcome
            else if (!callWatched(s.function, args))
                failures_.push_back({"", s.function});
        };
        switch (s.args) {
            case CardArgs::None: call({}); break;
            case CardArgs::Year: call({tyear}); break;
            case CardArgs::State: call({tstatcd}); break;
            case CardArgs::YearState: call({tyear, tstatcd}); break;
            case CardArgs::YearPrevState:
            case CardArgs::PrevDistance: {
                std::string tmpprev_year = tyear;
                for (int yrloop = 1; yrloop <= 4; ++yrloop) {
                    const std::string prev_year = year::before(tmpprev_year).value_or("");
                    tmpprev_year = prev_year;
                    if (s.args == CardArgs::YearPrevState) {
                        call({tyear, prev_year, std::int64_t{yrloop}, tstatcd});
                        log(std::string(s.after) + prev_year);
                    } else {
                        call({prev_year, std::int64_t{yrloop}});
                    }
                }
                if (s.args == CardArgs::PrevDistance) log(s.after);
                continue;
            }
        }
        if (s.after) log(s.after);
    }
}

// Every group of the cards written, or the run names the builders whose figures are missing: a
// report-card run never ends "Completed" with a group left empty.
void CompileDriver::checkCardGroups(const char* check, const rt::Args& args) {
    if (!ctx_.registry.hasFunction(check)) return;
    const std::string left = ctx_.call(check, args).toString();
    for (size_t at = 0; at < left.size();) {
        const size_t end = std::min(left.find(", ", at), left.size());
        const std::string name = left.substr(at, end - at);
        log("Not written : " + name);
        failures_.push_back({"", name});
        at = end + 2;
    }
}

int CompileDriver::compileBlockCards() {
    beginRun();
    const std::string tyear = c.lb_year;
    ctx_.g.gyear = tyear;
    const std::string tstatcd = entryCode(c.ddlb_stat).substr(0, 2);
    runCardSteps(blockCardSteps(), tyear, tstatcd);
    checkCardGroups(reportcards::kUnwrittenGroupsCheck, {tyear, tstatcd});
    runOver();
    if (failures_.empty())
        ctx_.ui.messageBox("Report Cards", "Compilation of Report Cards " + tyear + " is Completed");
    else
        ctx_.ui.messageBox("Report Cards",
                           "Compilation of Report Cards " + tyear + " is not Completed.\r\nFunctions that failed :" +
                               failedNames(),
                           rt::Icon::StopSign);
    completed_ = true;
    return 1;
}

int CompileDriver::compileDistrictCards() {
    beginRun();
    const std::string tyear = c.lb_year;
    ctx_.g.gyear = tyear;
    ctx_.ui.setPointer(rt::Pointer::HourGlass);
    runCardSteps(districtCardSteps(), tyear, entryCode(c.ddlb_stat).substr(0, 2));
    checkCardGroups(reportcards::kUnwrittenDistrictGroupsCheck, {});
    ctx_.ui.setPointer(rt::Pointer::Arrow);
    runOver();
    const std::string year = ctx_.g.gyear.value_or("");
    if (failures_.empty())
        ctx_.ui.messageBox("District Report Cards", "Compilation of District Report Cards " + year + " is Completed");
    else
        ctx_.ui.messageBox("District Report Cards",
                           "Compilation of District Report Cards " + year +
                               " is not Completed.\r\nFunctions that failed :" + failedNames(),
                           rt::Icon::StopSign);
    completed_ = true;
    return 1;
}

}  // namespace tavo::compile
