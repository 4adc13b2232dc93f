#include "compile/driver.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <optional>

#include "builders/run_lists.h"
#include "catalogue/compiled_marks.h"
#include "compile/census_counts.h"
#include "compile/compile_lock.h"
#include "platform/db/dialect.h"
#include "platform/db/text.h"

namespace tavo::compile {

namespace {

constexpr const char* kFrameTitle = "T A V O @ K - R E P O R T S";
constexpr const char* kFrameTitleRun = "T A V O @ K - R E P O R T S : ";
constexpr const char* kQuote = "\"";
constexpr const char* kEnrolmentTable = "KARVO_R_ERepByMCR";  // the count table of the enrolment builders
constexpr const char* kSyncFailure = "Update KeyVar from Master";  // the failure of a district's synchronisation

// Forwards the services and notes whether a builder reported an error: a builder shows its
// failures as plain message boxes (a title naming the operation, the database error text) and
// returns, so any box other than a question shown while it runs means it did not complete.
class WatchedServices : public rt::UiServices {
public:
    explicit WatchedServices(rt::UiServices& inner) : inner_(inner) {}
    int messageBox(const std::string& title, const std::string& text, rt::Icon icon, rt::Buttons buttons,
                   int defaultButton) override {
        if (buttons == rt::Buttons::OK || icon == rt::Icon::StopSign) ++errors;
        return inner_.messageBox(title, text, icon, buttons, defaultButton);
    }
    void setPointer(rt::Pointer p) override { inner_.setPointer(p); }
    void setMicroHelp(const std::string& t) override { inner_.setMicroHelp(t); }
    void pumpEvents() override { inner_.pumpEvents(); }
    void setFrameTitle(const std::string& t) override { inner_.setFrameTitle(t); }
    std::string frameTitle() const override { return inner_.frameTitle(); }
    int errors = 0;

private:
    rt::UiServices& inner_;
};

// Sets a district's mark for the year (1: compiled, 0: to compile) in the rows that do not carry
// it yet: on a server each row written is a new version of it, whatever its value was.
std::string markSql(bool compiled) {
    const std::string v = compiled ? "1" : "0";
    return "UPDATE KARVO_KeyVar SET Checkbit = " + v +
           " WHERE Ac_Year = ? AND DistCd = ? AND (Checkbit IS NULL OR Checkbit <> " + v + ")";
}

std::int64_t roundHalfAway(std::int64_t num, std::int64_t den) {
    if (den == 0) return 0;
    if (den < 0) num = -num, den = -den;
    return num >= 0 ? (2 * num + den) / (2 * den) : -((2 * -num + den) / (2 * den));
}

}  // namespace

std::string entryCode(const std::string& entry) {
    const std::string t = text::trim(entry);
    return t.size() <= 4 ? t : t.substr(t.size() - 4);
}

std::string entryName(const std::string& entry) {
    const std::string t = text::trim(entry);
    return t.size() <= 7 ? std::string() : t.substr(0, t.size() - 7);
}

std::string formatSeconds(std::int64_t ms) {
    const std::int64_t tenths = roundHalfAway(ms, 100);
    const std::int64_t a = tenths < 0 ? -tenths : tenths;
    return std::string(tenths < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

CompileDriver::CompileDriver(rt::Context& ctx) : ctx_(ctx) {
    clock = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    openProgressHooks();
    wf_update_keyvar = [this](const std::string& year, const std::string& district) {
        sync.cbx_harmonize = c.cbx_harmonize;
        sync.cbx_xcludertetch = c.cbx_xcludertetch;
        return compile::wf_update_keyvar(ctx_, sync, year, district);
    };
    wf_recomp = [this] { recompileMarks(); };
    wf_truncate_anareptables = [this] { truncateTables(); };
    ue_compile_school = [this] { compileSchoolReports(); };
    ue_compile_village = [this] { compileVillageData(); };
    ue_compile_brc = [this] { compileBlockCards(); };
    ue_compile_drc = [this] { compileDistrictCards(); };
    processDate = [this] {
        std::string now;
        // A date for the run's texts only: a failed read leaves it blank.
        (void)ctx_.tran_orcl.selectInto("SELECT " + ctx_.tran_orcl.dialect().currentTimestamp(), {}, {&now});
        return now.substr(0, 19);
    };
}

CompileDriver::~CompileDriver() {
    if (auto& p = ctx_.g.w_process_ar) {
        p->onOpen = nullptr;
        p->onClose = nullptr;
    }
}

void CompileDriver::openProgressHooks() {
    rt::ProgressAr& p = ctx_.g.progressAr();
    p.onOpen = [this](rt::ProgressAr& w) {
        // The state line: the name of the state being compiled, for the year being compiled.
        std::string statcd = ctx_.g.isstatcd ? ctx_.g.isstatcd->substr(0, 2) : ctx_.g.gstatcd.value_or("");
        std::string name;
        if (ctx_.tran_orcl.selectInto("SELECT StatName FROM KARVO_Cycle WHERE StatCd = ? AND Ac_Year = ?",
                                      {statcd, ctx_.g.gyear.value_or("")}, {&name}) == 0)
            w.st_state = name;
        w.st_dist = districtLine();
        // Each district starts with the window's contents afresh: the overall bar goes on from
        // the builders of the districts before.
        const std::int64_t done = static_cast<std::int64_t>(runDone_) * tot_functions;
        w.r_fbar = 1 + overallWidth(done);
        if (done > 0)
            w.st_all = "Overall : " +
                       std::to_string(roundHalfAway(done * 100, static_cast<std::int64_t>(tot_functions) * runTotal_)) +
                       "%";
        if (onShowWindow) onShowWindow(false);
    };
    p.onClose = [this](rt::ProgressAr&) {
        if (onShowWindow) onShowWindow(true);
    };
}

std::string CompileDriver::districtLine() {
    // The selected entry, the district of a run over every district, or the drop-down's.
    if (c.cbx_seldist)
        return lb_distsel_selected >= 0 && lb_distsel_selected < static_cast<int>(c.lb_distsel.size())
                   ? c.lb_distsel[static_cast<size_t>(lb_distsel_selected)]
                   : std::string();
    if (c.cbx_alldist && !runDistricts_.empty() && ctx_.g.isstatcd)
        return districtName(*ctx_.g.isstatcd) + " - " + *ctx_.g.isstatcd;
    return c.ddlb_stat;
}

void CompileDriver::endRun() {
    if (ctx_.g.w_process_ar) ctx_.g.w_process_ar->close();
    if (onRunEnd) onRunEnd();
}

void CompileDriver::log(const std::string& line) {
    lb_process.push_back(line);
    if (onLog) onLog(line);
}

void CompileDriver::changed() {
    if (onChanged) onChanged();
}

// ---- progress functions ----

void CompileDriver::wf_settotal(std::int64_t a) { i_ltotal = a; }

void CompileDriver::wf_updatedisplay(std::int64_t a_lincrement) {
    i_lcurrent += a_lincrement;
    if (i_ltotal <= 0) {
        // No total: nothing can be shown as done.
        st_percent = "0%";
        r_percent_done = 0;
    } else if (i_lcurrent > i_ltotal) {
        st_percent = "100 %";
        r_percent_done = 1454;
    } else {
        st_percent = std::to_string(i_lcurrent * 100 / i_ltotal) + "%";
        r_percent_done = static_cast<int>(i_lcurrent * 1500 / i_ltotal);
    }
    changed();
}

void CompileDriver::wf_setrepno(int trepcat, int trepno) {
    const int totrep = reportTotal(trepcat);
    rt::ProgressAr& p = ctx_.g.progressAr();
    p.ensureOpen();
    p.st_repno = " Report " + std::to_string(trepno) + " of " + std::to_string(totrep);
    p.st_year = "Academic Year : " + ctx_.g.gyear.value_or("");
    p.notify();
    start_time = clock();
}

void CompileDriver::wf_set_repno(int trepcat, int trepno) { wf_setrepno(trepcat, trepno); }

void CompileDriver::wf_set_fbar(int fun_no, int tot_fun, int run_no) {
    const auto& labels = builderLabels();
    if (fun_no < 1 || fun_no > static_cast<int>(labels.size()))
        throw rt::RuntimeFailure("Array boundary exceeded: builder label " + std::to_string(fun_no));
    end_time = clock();
    log(labels[static_cast<size_t>(fun_no - 1)] + " (" + formatSeconds(end_time - start_time) + " Secs.)");
    rt::ProgressAr& p = ctx_.g.progressAr();
    p.ensureOpen();
    p.r_fbar += static_cast<int>(bar_increment);
    all_percent = roundHalfAway(static_cast<std::int64_t>(run_no < 0 ? fun_no : run_no) * 100, tot_fun);
    p.st_all = "Overall : " + std::to_string(all_percent) + "%";
    p.notify();
}

// ---- runs ----

void CompileDriver::ddlb_stat_selectionchanged() {
    // One cycle row per state for the year, with the limits its districts hold; states that have
    // one keep it. The catalogue library owns the cycle rows.
    ctx_.call("f_insert_cycle_rows", {c.lb_year.empty() ? rt::Value() : rt::Value(c.lb_year)});
}

void CompileDriver::listCompiled() {
    std::vector<catalogue::YearMarks> marks;
    // Shown only: marks that cannot be read leave the list empty (a run says what fails).
    if (!catalogue::readMarks(ctx_.tran_orcl, "", marks).ok()) return;
    for (const auto& y : marks) {
        std::vector<std::string> done;
        for (const auto& d : y.districts)
            if (d.toCompile == 0) done.push_back(d.name.empty() ? d.code : d.name + " - " + d.code);
        const std::string of =
            std::to_string(y.districts.size()) + (y.districts.size() == 1 ? " district" : " districts");
        if (done.size() == y.districts.size()) {
            log(y.year + " : all " + of);
            continue;
        }
        log(y.year + " : " + (done.empty() ? std::string("none") : std::to_string(done.size())) + " of " + of);
        for (const auto& d : done) log("    " + d);
    }
}

std::int64_t CompileDriver::overallWidth(std::int64_t done) const {
    const std::int64_t total = static_cast<std::int64_t>(tot_functions) * runTotal_;
    return total > 0 ? rt::ProgressAr::kBarWidth * std::min(done, total) / total : 0;
}

std::string CompileDriver::districtName(const std::string& code) {
    std::string name;
    // A name for the texts only: a failed read leaves it blank, and the district's own statements
    // report the failure.
    (void)ctx_.tran_orcl.selectInto("SELECT DISTINCT DistName FROM KARVO_District WHERE DistCd = ?", {code}, {&name});
    return name;
}

bool CompileDriver::callWatched(const std::string& name, const rt::Args& args) {
    WatchedServices watch(ctx_.ui);
    rt::Context bctx{ctx_.registry, ctx_.g, ctx_.tran_orcl, watch, ctx_.windows};
    rt::Value r;
    try {
        r = ctx_.registry.call(bctx, name, args);
    } catch (const rt::RuntimeFailure&) {
        // What the function left uncommitted goes with it, so no later commit keeps half of it.
        ctx_.tran_orcl.rollback();
        throw;
    }
    const bool ok = watch.errors == 0 && !(r.isInt() && r.toInt() < 0);
    // A function that stopped on an error may leave its work pending on the shared transaction.
    if (!ok) ctx_.tran_orcl.rollback();
    return ok;
}

bool CompileDriver::runBuilder(const std::string& name, const rt::Args& args) {
    const bool ok = callWatched(name, args);
    if (!ok) failures_.push_back({ctx_.g.isstatcd.value_or(""), name});
    return ok;
}

void CompileDriver::resetDisplay() {
    r_1_colour = 0xFFFFFF;
    r_percent_done = 0;
    lb_process.clear();
    i_lcurrent = 0;
    st_percent = std::to_string(i_lcurrent) + "%";
    changed();
}

bool CompileDriver::dbFailed(const std::string& what, const std::string& why) {
    const std::string error = why.empty() ? ctx_.tran_orcl.SQLErrText : why;
    ctx_.tran_orcl.rollback();
    dbError_ = true;
    ctx_.ui.messageBox("Compile Data", what + "\r\n" + error, rt::Icon::StopSign);
    return false;
}

void CompileDriver::cb_proceed_clicked() {
    i = 1;
    resetDisplay();
    dbError_ = false;
    // One compilation per database: a second one would interleave its deletes and inserts with
    // this one's and leave districts marked compiled with rows missing.
    CompileLock lock;
    std::string why;
    if (lock.take(ctx_.tran_orcl, why) != CompileLock::Result::Taken) {
        dbError_ = true;
        ctx_.ui.messageBox("Compile Data", why, rt::Icon::StopSign);
        return;
    }
    ctx_.ui.setPointer(rt::Pointer::HourGlass);
    auto need = [](const std::function<void()>& f, const char* name) {
        if (!f) throw rt::RuntimeFailure(std::string("Name not found calling function ") + name);
        f();
    };
    if (c.cbx_recomp) need(wf_recomp, "wf_recomp");
    tot_functions = 0;
    if (c.rb_sch) {
        if (c.rb_traditional) {
            need(ue_compile_school, "ue_compile_school");
        } else {
            if (c.cbx_anasch) tot_functions += 1;
            if (c.cbx_schgrading) tot_functions += 1;
            if (c.cbx_anaenr) tot_functions += 9;
            if (c.rb_edi && c.cbx_anasch)
                tot_functions += 8;
            else if (c.rb_edi && c.cbx_anatch)
                tot_functions += 4;
            else if (c.rb_edi && c.cbx_anaenr)
                tot_functions += 4;
            // The analytical tables are emptied only before the analytical or development-index
            // run that fills them again, never before a transfer or a report-card run.
            const bool analytical = (c.cbx_anasch || c.rb_edi) && tot_functions > 0;
            if (c.cbx_truncate && analytical) need(wf_truncate_anareptables, "wf_truncate_anareptables");
            const std::string tyear = c.lb_year;
            ctx_.g.gyear = tyear;
            const std::string tstatcd;
            if (c.cbx_anasch || c.rb_edi) {
                if (analytical) ue_compile_anarep();
            } else if (c.cbx_popxam || c.cbx_poprptr) {
                // The examination data, or else the repeaters by reason, for every district of the
                // year: the views, then the transfer. A function that reported an error is named
                // in the closing box instead of the success text.
                const bool exam = c.cbx_popxam;
                const std::string views = exam ? "f_create_views_examresult" : "f_create_views_repbyreason";
                const std::string transfer = exam ? "f_transfer_karvo2karvo" : "f_transfer_karvo2karvo_rptr";
                beginRun();
                if (!callWatched(views, {})) failures_.push_back({"", views});
                if (!callWatched(transfer, {tyear, tstatcd})) failures_.push_back({"", transfer});
                runOver();
                const std::string what = std::string(exam ? "Examination Data" : "Repeaters by Reason Data") +
                                         " for year " + kQuote + text::trim(ctx_.g.gyear.value_or("")) + kQuote;
                if (failures_.empty())
                    ctx_.ui.messageBox("Compile Data", what + " has successfully been compiled.");
                else
                    ctx_.ui.messageBox("Compile Data",
                                       what + " has not been compiled.\r\nFunctions that failed :" + failedNames(),
                                       rt::Icon::StopSign);
                completed_ = true;
            } else if (c.rb_brc) {
                need(ue_compile_brc, "ue_compile_brc");
            } else if (c.rb_drc) {
                need(ue_compile_drc, "ue_compile_drc");
            } else {
                ctx_.ui.messageBox("Compile " + std::to_string(tot_functions),
                                   "Nothing has been selected from Analytical Tables to compile.");
            }
        }
    } else if (c.rb_village) {
        need(ue_compile_village, "ue_compile_village");
    }
    ctx_.ui.setPointer(rt::Pointer::Arrow);
}

namespace {

const std::string kMaxCountText = "99,999";

// The closing words on the counts left out: per district, the first few of them.
std::string impossibleCountsText(const std::vector<std::pair<std::string, std::vector<std::string>>>& found) {
    std::string text = "Census counts below 0 or above " + kMaxCountText +
                       " were left out of the sums (no census form can hold them); correct them and compile again:";
    for (const auto& [district, lines] : found) {
        text += "\r\n" + district + " :";
        const size_t shown = std::min<size_t>(lines.size(), 10);
        for (size_t k = 0; k < shown; ++k) text += (k ? ", " : " ") + lines[k];
        if (shown < lines.size()) text += " ... (" + std::to_string(lines.size()) + " in all)";
    }
    return text;
}

}  // namespace

bool CompileDriver::listImpossibleCounts(const std::string& tyear, const std::string& district) {
    std::vector<ImpossibleCount> odd;
    if (const Status found = findImpossibleCounts(ctx_.tran_orcl, tyear, district, odd); !found.ok())
        return dbFailed(district.empty() ? "The census counts of the year could not be checked."
                                         : "The census counts of the district could not be checked.",
                        found.error());
    noteImpossibleCounts(district, odd);
    return true;
}

void CompileDriver::noteImpossibleCounts(const std::string& district, const std::vector<ImpossibleCount>& odd) {
    if (odd.empty()) return;
    log("Counts left out of the sums (below 0 or above " + kMaxCountText + "): " + std::to_string(odd.size()));
    // By district (the first four characters of the school code), in school order.
    for (const auto& o : odd) {
        const std::string d = district.empty() ? o.school.substr(0, std::min<size_t>(4, o.school.size())) : district;
        if (impossible_.empty() || impossible_.back().first != d) impossible_.emplace_back(d, std::vector<std::string>{});
        impossible_.back().second.push_back(describe(o));
        log("  " + impossible_.back().second.back());
    }
}

bool CompileDriver::takeCountsAhead(const std::string& tyear, const std::string& district) {
    if (!countsAheadTried_) {
        countsAheadTried_ = true;
        const auto from =
            district.empty() ? runDistricts_.begin() : std::find(runDistricts_.begin(), runDistricts_.end(), district);
        countsAhead_ = CountsAhead::start(ctx_.tran_orcl, tyear, {from, runDistricts_.end()});
    }
    if (district.empty() || !countsAhead_) return false;
    std::vector<ImpossibleCount> odd;
    if (!countsAhead_->take(district, odd).ok()) {
        countsAhead_.reset();  // the run's connection finds the year's at once
        return false;
    }
    noteImpossibleCounts(district, odd);
    return true;
}

bool CompileDriver::guardFor(CountGuard& guard, const std::string& builder) {
    const auto writes = censusWrites(builder);
    if (!writes) {
        guard.off();
        return true;
    }
    const Status on = guard.on(*writes);
    if (on.ok()) return true;
    return dbFailed("The impossible census counts could not be left out.", on.error());
}

std::string CompileDriver::impossibleCountsNote() const {
    return impossible_.empty() ? std::string() : "\r\n" + impossibleCountsText(impossible_);
}

void CompileDriver::ue_compile_anarep() {
    failures_.clear();
    impossible_.clear();
    yearOdd_.reset();
    countsAheadTried_ = false;
    locationsWritten_ = false;
    // A district whose synchronisation failed ends the run.
    auto syncFailed = [this] { return !failures_.empty() && failures_.back().builder == kSyncFailure; };
    aborted_ = false;
    completed_ = false;
    // After the run, a progress window that opens starts its overall bar afresh.
    struct RunCount {
        int& total;
        int& done;
        ~RunCount() { total = 1, done = 0; }
    } runCount{runTotal_, runDone_};
    // The progress window stays up from the first district to the end of the run, whichever way
    // the run ends.
    struct InRun {
        CompileDriver& d;
        ~InRun() {
            d.inRun_ = false;
            if (d.ctx_.g.w_process_ar) d.ctx_.g.w_process_ar->close();
        }
    } inRun{*this};
    inRun_ = true;
    const std::string tyear = c.lb_year;
    ctx_.g.gyear = tyear;
    const std::string yearq = std::string(kQuote) + text::trim(tyear) + kQuote;
    // What every builder of a district reads again (its blocks, the highest codes, the primary
    // limit) is read once for the run's districts, and forgotten with the run.
    builders::RunLists lists(ctx_.tran_orcl);
    try {
        if (c.cbx_alldist) {
            std::vector<std::string> distcd;
            db::Cursor cur = ctx_.tran_orcl.declare(
                "SELECT DISTINCT SUBSTR(SchCd, 1, 4) FROM KARVO_KeyVar WHERE Ac_Year = ? ORDER BY 1");
            if (cur.open({tyear}) != 0) {
                dbFailed("The districts of the year could not be read.");
                return;
            }
            std::string code;
            int rc = 0;
            while ((rc = cur.fetch({&code})) == 0) distcd.push_back(code);
            if (cur.close() != 0 || rc != 100) {
                dbFailed("The districts of the year could not be read.");
                return;
            }
            const std::string n = std::to_string(distcd.size());
            const int answer = ctx_.ui.messageBox(
                "Compile Data for All Districts",
                "Data is available for " + n + " districts. Are you sure to compile the data for year " + yearq +
                    " for All " + n + " Districts?",
                rt::Icon::Question, rt::Buttons::YesNo, 2);
            if (answer != 1) return;
            // On a server the year's enrolment rows of every district are written beside the live
            // ones, whose key is built once, and put in place at the end in one transaction with
            // the districts' marks; readers see the old rows until then, and a stop leaves them.
            std::unique_ptr<builders::YearStage> stage;
            struct Staged {
                bool& flag;
                std::unique_ptr<CountGuard>& guard;
                std::unique_ptr<CountsAhead>& ahead;
                std::vector<std::string>& districts;
                ~Staged() {
                    flag = false;
                    guard.reset();
                    ahead.reset();
                    districts.clear();
                }
            } staged{staged_, runGuard_, countsAhead_, runDistricts_};
            runDistricts_ = distcd;
            // The impossible counts of the first district are read while the stage is made.
            if (!distcd.empty()) (void)takeCountsAhead(tyear, {});
            if (stagesEnrolment(tyear)) stage = builders::YearStage::open(ctx_.tran_orcl, kEnrolmentTable, tyear);
            staged_ = stage != nullptr;
            runGuard_ = std::make_unique<CountGuard>(ctx_.tran_orcl);
            awaitingMark_.clear();
            // The window's own bar counts the districts compiled.
            wf_settotal(static_cast<std::int64_t>(distcd.size()));
            runTotal_ = static_cast<int>(distcd.size());
            for (i = 1; i <= static_cast<std::int32_t>(distcd.size()) && !syncFailed(); ++i) {
                runDone_ = i - 1;
                const std::string tstatcd = distcd[static_cast<size_t>(i - 1)];
                const std::string tstatnm = districtName(tstatcd);
                ctx_.g.isstatcd = tstatcd;
                ctx_.ui.setFrameTitle(std::string(kFrameTitleRun) + " ( " + tstatnm + " - " + tstatcd + " ) - " +
                                      tyear);
                wf_compile_anarep(tyear);
                if (dbError_) return;
                if (!syncFailed()) wf_updatedisplay(1);
            }
            runGuard_.reset();
            countsAhead_.reset();
            if (stage && !putStageInPlace(*stage, tyear)) return;
        } else if (c.cbx_seldist) {
            wf_settotal(static_cast<std::int64_t>(c.lb_distsel.size()));
            runTotal_ = static_cast<int>(c.lb_distsel.size());
            for (i = 1; i <= static_cast<std::int32_t>(c.lb_distsel.size()) && !syncFailed(); ++i) {
                runDone_ = i - 1;
                lb_distsel_selected = i - 1;
                changed();
                const std::string item = text::trim(c.lb_distsel[static_cast<size_t>(i - 1)]);
                ctx_.g.isstatcd = entryCode(item);
                ctx_.ui.setFrameTitle(std::string(kFrameTitleRun) + " ( " + item + " ) - " + tyear);
                wf_compile_anarep(tyear);
                if (dbError_) return;
                if (!syncFailed()) wf_updatedisplay(1);
            }
        } else {
            const std::string item = text::trim(c.ddlb_stat);
            ctx_.g.isstatcd = entryCode(item);
            const int answer = ctx_.ui.messageBox(
                "Compile Data for One District ",
                "Are you sure to compile the data for " + entryName(item) + " year " + yearq + " ?",
                rt::Icon::Question, rt::Buttons::YesNo, 1);
            if (answer != 1) return;
            ctx_.ui.setFrameTitle(ctx_.ui.frameTitle() + " ( " + item + " ) - " + tyear);
            wf_settotal(1);
            runTotal_ = 1;
            runDone_ = 0;
            wf_compile_anarep(tyear);
            if (dbError_) return;
            if (!syncFailed()) wf_updatedisplay(1);
        }
    } catch (const rt::RuntimeFailure&) {
        aborted_ = true;
        throw;
    }
    endRun();
    // The counts left out close the run's message, whatever its end.
    const std::string leftOut = impossibleCountsNote();
    if (failures_.empty()) {
        ctx_.ui.messageBox("Compile Data", "Data for year " + yearq + " has successfully been compiled." + leftOut);
    } else {
        // Say which builders failed; their districts stay marked to compile.
        std::string text = "Data for year " + yearq + " has not been compiled completely.\r\nBuilders that failed :";
        std::string last;
        for (const auto& f : failures_) {
            if (f.district != last) {
                text += "\r\n" + f.district + " :";
                last = f.district;
            } else {
                text += ",";
            }
            text += " " + f.builder;
        }
        ctx_.ui.messageBox("Compile Data", text + leftOut, rt::Icon::StopSign);
    }
    ctx_.ui.setFrameTitle(kFrameTitle);
    completed_ = true;
}

bool CompileDriver::stagesEnrolment(const std::string& tyear) const {
    if (ctx_.tran_orcl.backend() != db::BackendKind::PostgreSQL) return false;
    const auto rows = plannedRows(tyear);
    return std::any_of(rows.begin(), rows.end(), [](const BuilderRow& r) {
        return r.set == BuilderSet::AnaEnrolment || r.set == BuilderSet::EdiEnrolment;
    });
}

bool CompileDriver::putStageInPlace(builders::YearStage& stage, const std::string& tyear) {
    db::Transaction& t = ctx_.tran_orcl;
    // A statement the stage's writers could not write fails its builder in its district, as it
    // would have on the run's own connection: its box, the district left marked to compile.
    const std::vector<builders::StageFailure> late = stage.finishWriters();
    for (const auto& f : late) {
        ctx_.ui.messageBox(f.title, f.text, rt::Icon::StopSign);
        failures_.push_back({f.district, f.step});
        awaitingMark_.erase(std::remove(awaitingMark_.begin(), awaitingMark_.end(), f.district), awaitingMark_.end());
    }
    // The closing message lists the failures district by district.
    if (!late.empty())
        std::stable_sort(failures_.begin(), failures_.end(),
                         [](const BuilderFailure& a, const BuilderFailure& b) { return a.district < b.district; });
    std::string error;
    const bool placed = stage.putInPlace(
        [&] {
            // Each district of the run was marked to compile before its builders, so each of its
            // rows takes the mark here, as on the district road.
            for (const auto& d : awaitingMark_)
                if (t.execute(markSql(true), {tyear, d}) != 0) return false;
            return true;
        },
        error);
    if (placed) return true;
    t.rollback();
    dbError_ = true;
    ctx_.ui.messageBox("Compile Data",
                       "The compiled enrolment rows of the year could not be put in place; the districts of the run "
                       "stay marked to compile.\r\n" + error,
                       rt::Icon::StopSign);
    return false;
}

bool CompileDriver::markDistrict(const std::string& tyear, const std::string& tstatcd, bool compiled) {
    db::Transaction& t = ctx_.tran_orcl;
    // The rows that carry the mark already are left as they are (a first compilation finds every
    // school marked to compile).
    if (t.execute(markSql(compiled), {tyear, tstatcd}) != 0 || t.commit() != 0)
        return dbFailed(compiled ? "The district " + tstatcd + " could not be marked compiled."
                                 : "The district " + tstatcd + " could not be marked for compilation.");
    return true;
}

std::vector<BuilderRow> CompileDriver::plannedRows(const std::string& tyear) const {
    const int enrWhat = [&] {
        const std::string t = text::trim(c.ddlb_enrfun).substr(0, 2);
        char* end = nullptr;
        const long v = std::strtol(t.c_str(), &end, 10);
        return end && *end == '\0' && !t.empty() ? static_cast<int>(v) : 0;
    }();
    std::vector<BuilderRow> out;
    for (BuilderRow r : builderRows()) {
        bool run = false;
        switch (r.set) {
            case BuilderSet::Grading: run = c.cbx_schgrading; break;
            case BuilderSet::EdiSchool: run = c.rb_edi && c.cbx_anasch; break;
            case BuilderSet::EdiTeacher: run = c.rb_edi && !c.cbx_anasch && c.cbx_anatch; break;
            case BuilderSet::EdiEnrolment: run = c.rb_edi && !c.cbx_anasch && !c.cbx_anatch && c.cbx_anaenr; break;
            case BuilderSet::AnaSchool: run = !c.rb_edi && c.cbx_anasch; break;
            case BuilderSet::AnaExam: run = !c.rb_edi && c.cbx_popxam; break;
            case BuilderSet::AnaEnrolment: run = !c.rb_edi && c.cbx_anaenr && (enrWhat == 0 || enrWhat == r.group); break;
        }
        if (!run) continue;
        if (r.set == BuilderSet::AnaSchool) r.builder = baseTableBuilder(tyear);
        out.push_back(r);
    }
    // Grading reads the enrolment totals that the base table rebuilds from the census, so the
    // base table runs first: a corrected census is graded on its new totals in the same run.
    const auto base =
        std::find_if(out.begin(), out.end(), [](const BuilderRow& r) { return r.set == BuilderSet::AnaSchool; });
    const auto grading =
        std::find_if(out.begin(), out.end(), [](const BuilderRow& r) { return r.set == BuilderSet::Grading; });
    if (base != out.end() && grading < base) std::rotate(grading, base, base + 1);
    return out;
}

void CompileDriver::wf_compile_anarep(const std::string& tyear) {
    ctx_.g.gyear = tyear;
    // Within a run the progress window stays up between districts: it shows this district afresh.
    if (ctx_.g.w_process_ar && ctx_.g.w_process_ar->open) ctx_.g.w_process_ar->restart();
    const std::string tstatcd = ctx_.g.isstatcd.value_or("");
    std::string tstatnm;
    if (c.cbx_alldist)
        tstatnm = districtName(tstatcd);
    else if (c.cbx_seldist)
        tstatnm = lb_distsel_selected >= 0 && lb_distsel_selected < static_cast<int>(c.lb_distsel.size())
                      ? entryName(c.lb_distsel[static_cast<size_t>(lb_distsel_selected)])
                      : std::string();
    else
        tstatnm = entryName(c.ddlb_stat);

    // Location codes of the school master from the school code, for every school of the year
    // (only the rows that differ are written). Nothing else of the run writes the school master,
    // so a run over several districts writes them before its first district (and again before
    // each with the synchronisation, which reads the master).
    const bool locations = !locationsWritten_ || c.cbx_updatekeyvar;
    // The census as it stands for the steps that write it or read it so.
    if (runGuard_ && (locations || c.cbx_updatekeyvar)) runGuard_->off();
    if (locations && (ctx_.tran_orcl.execute(
            "UPDATE KARVO_Master SET DistCd = SUBSTR(SchCd, 1, 4), BlkCd = SUBSTR(SchCd, 1, 6), VilCd = SUBSTR(SchCd, 1, 9) "
            "WHERE Ac_Year = ? AND (DistCd IS NULL OR BlkCd IS NULL OR VilCd IS NULL OR DistCd <> SUBSTR(SchCd, 1, 4) "
            "OR BlkCd <> SUBSTR(SchCd, 1, 6) OR VilCd <> SUBSTR(SchCd, 1, 9))",
            {tyear}) != 0 ||
                      ctx_.tran_orcl.commit() != 0)) {
        dbFailed("The location codes of the schools could not be written.");
        return;
    }
    locationsWritten_ = true;

    if (c.cbx_updatekeyvar) {
        if (!wf_update_keyvar) throw rt::RuntimeFailure("Name not found calling function wf_update_keyvar");
        if (!wf_update_keyvar(ctx_.g.gyear.value_or(""), tstatcd)) {
            // The builders would count a census the synchronisation left half done: the run
            // stops here, as a failure.
            failures_.push_back({tstatcd, kSyncFailure});
            return;
        }
    }

    // The lists the builders read once a district (builders/run_lists.h): those of the district
    // before go (after it the cycle rows of its state may have been added), and all of them when
    // the school master or the census has just been written.
    builders::RunLists* lists = builders::runListsFor(ctx_.tran_orcl);
    if (lists && (locations || c.cbx_updatekeyvar))
        lists->forget();
    else if (lists)
        lists->nextDistrict();

    // The overall bar and percentage count the builders that report progress over the whole run:
    // this district's after those of the districts before it (each district runs the same ones),
    // so that they only rise, and reach their end with the run's last builder.
    const std::vector<BuilderRow> rows = plannedRows(tyear);
    tot_functions = 0;
    for (const auto& r : rows)
        if (r.category) ++tot_functions;
    const std::int64_t before = static_cast<std::int64_t>(runDone_) * tot_functions;
    const int runFunctions = tot_functions * std::max(runTotal_, 1);

    const std::int64_t fun_start_time = clock();
    log("District : " + tstatnm + " (" + tstatcd + ")");

    // The district's commits reach the disk together at the end of its run.
    db::DurableAtEnd durable(ctx_.tran_orcl);
    const size_t failedBefore = failures_.size();
    // The builders delete and commit the district's old rows before they write the new ones: the
    // district is marked to compile, committed, before the first of them, and marked compiled
    // only when all of them have succeeded. A stop in between (a failed builder, a crash, a kill)
    // leaves it marked to compile, never marked compiled with part of its rows.
    if (!markDistrict(tyear, tstatcd, false)) return;
    // Counts that no census form can hold are named and left out of the builders' sums.
    // Over every district they are read ahead of the run on a connection of their own, or else
    // found for the whole year at once, one scan of each table.
    // The builders' sums leave them out by their values; the list names them in the log. The
    // reader's list of the district, read ahead beside the run, is taken once the district's
    // builders have run: the run need not wait for its first district's.
    const auto yearsList = [&] {
        if (!yearOdd_) {
            std::map<std::string, std::vector<ImpossibleCount>> all;
            if (const Status found = findImpossibleCountsOfYear(ctx_.tran_orcl, tyear, all); !found.ok()) {
                dbFailed("The census counts of the district could not be checked.", found.error());
                return false;
            }
            yearOdd_ = std::move(all);
        }
        if (const auto it = yearOdd_->find(tstatcd); it != yearOdd_->end()) noteImpossibleCounts(tstatcd, it->second);
        return true;
    };
    const bool takeLater = c.cbx_alldist && !yearOdd_ && countsAheadTried_ && countsAhead_;
    // The list read ahead, once the district's builders have run or the run stops in it.
    const auto takeLaterList = [&] { return !takeLater || takeCountsAhead(tyear, tstatcd) || yearsList(); };
    if (!c.cbx_alldist) {
        if (!listImpossibleCounts(tyear, tstatcd)) return;
    } else if (!takeLater && (yearOdd_ || !takeCountsAhead(tyear, tstatcd))) {
        if (!yearsList()) return;
    }
    std::optional<CountGuard> own;
    CountGuard& guard = runGuard_ ? *runGuard_ : own.emplace(ctx_.tran_orcl);
    int running = 0;
    for (const auto& r : rows) {
        // The examination and repeater data are copied, and their views built, from the census
        // as it stands; the count builders read it without the impossible counts.
        if (r.set == BuilderSet::AnaExam) {
            guard.off();
        } else if (!guardFor(guard, r.builder)) {
            (void)takeLaterList();
            return;
        }
        if (r.set == BuilderSet::AnaSchool) {
            std::optional<std::int32_t> mx;
            if (ctx_.tran_orcl.selectInto("SELECT MAX(SchMgt_Id) FROM KARVO_SchMgt", {}, {&mx}) != 0)
                ctx_.g.igmgtmax = 9;
            else if (mx)
                ctx_.g.igmgtmax = *mx;  // an empty table leaves it as it was
        }
        rt::Args args;
        if (r.args == BuilderArgs::Year) args = {tyear};
        if (r.args == BuilderArgs::YearAndDistrict) args = {tyear, tstatcd};
        if (r.category) wf_setrepno(r.category, r.repno);
        if (staged_)
            if (builders::YearStage* stage = builders::stageFor(ctx_.tran_orcl, kEnrolmentTable, tyear))
                stage->beforeStep(r.builder, guard.views());
        runBuilder(r.builder, args);
        // A step that writes the census by name (the examination transfer) may change what the
        // lists were read from.
        if (lists && !censusWrites(r.builder)) lists->forget();
        if (r.category) {
            ++running;
            // The step that brings the bar to its share of the run after this builder.
            bar_increment = overallWidth(before + running) - overallWidth(before + running - 1);
            wf_set_fbar(r.label, runFunctions, static_cast<int>(before) + running);
        }
    }

    if (!runGuard_) guard.off();
    if (!takeLaterList()) return;
    // Mark the district compiled, unless one of its builders failed; with the year's rows
    // written beside the live ones, once they are in place.
    if (failures_.size() == failedBefore) {
        if (staged_)
            awaitingMark_.push_back(tstatcd);
        else if (!markDistrict(tyear, tstatcd, true))
            return;
    }
    if (!c.cbx_seldist) ddlb_stat_selectionchanged();
    if (ctx_.g.w_process_ar && !inRun_) ctx_.g.w_process_ar->close();
    const std::int64_t fun_end_time = clock();
    log("Total Time : " + formatSeconds(fun_end_time - fun_start_time) + "Sec.");
}

}  // namespace tavo::compile
