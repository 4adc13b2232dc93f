// tavo compile --db CONN --year YEAR [--district CODE ... | --all] [--family FAMILY] [--tick BOXES] [--recomp]
// [--truncate] [--yes]: a run of the compilation window's "Proceed" without a display, or (--family recomp) the
// re-compilation window's marks followed by the compilation of what they marked.
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "app/cli_session.h"
#include "app/commands.h"
#include "app/file_check.h"
#include "app/interrupt.h"
#include "app/progress.h"
#include "census/tables.h"
#include "compile/driver.h"
#include "compile/recomp.h"
#include "platform/db/text.h"

namespace tavo::app {

namespace {

constexpr const char* kFamilies[] = {"analytical", "edi", "school", "village", "brc", "drc", "exam", "repeaters", "recomp"};
constexpr const char* kBoxes[] = {"school", "grading", "enrolment", "teacher"};

// The check boxes --tick names.
std::vector<bool compile::CompileControls::*> tickedBoxes(const std::vector<std::string>& names) {
    const std::pair<const char*, bool compile::CompileControls::*> known[] = {
        {"school", &compile::CompileControls::cbx_anasch},
        {"grading", &compile::CompileControls::cbx_schgrading},
        {"enrolment", &compile::CompileControls::cbx_anaenr},
        {"teacher", &compile::CompileControls::cbx_anatch}};
    std::vector<bool compile::CompileControls::*> out;
    for (const auto& name : names)
        for (const auto& [n, box] : known)
            if (name == n) out.push_back(box);
    return out;
}

// The families that compile per district.
bool perDistrict(const std::string& f) { return f == "analytical" || f == "edi" || f == "recomp"; }

struct Options {
    std::string conn, year, family = "analytical";
    std::vector<std::string> districts, tick;
    bool all = false, yes = false, recomp = false, truncate = false, quiet = false, updateKeyVar = false, excludeRte = false;
};

int compileRun(const Options& o);

}  // namespace

Run defineCompile(CLI::App& cmd) {
    auto o = std::make_shared<Options>();
    cmd.add_option("--db", o->conn, "The database")->required()->type_name("CONN");
    cmd.add_option("--year", o->year, "The academic year, like 2012-13")->required()->check(yearForm())->type_name("YEAR");
    cmd.add_option("--district", o->districts, "A district code, like 2301 (repeat for more)")
        ->check(districtForm())
        ->type_name("CODE");
    cmd.add_flag("--all", o->all, "Every district of the year");
    cmd.add_option("--family", o->family,
                   "What to compile (default analytical): analytical, edi (development index), school (pre-designed "
                   "reports), village, brc (block report cards), drc (district report cards), exam, repeaters, recomp "
                   "(mark for re-compilation, then compile)")
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(kFamilies), std::end(kFamilies))))
        ->type_name("FAMILY");
    cmd.add_option("--tick", o->tick,
                   "The ticked boxes of an analytical or edi run, joined by commas, from school, grading, enrolment, "
                   "teacher (default analytical: school,grading,enrolment; edi: school)")
        ->delimiter(',')
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(kBoxes), std::end(kBoxes))))
        ->type_name("BOXES");
    cmd.add_flag("--recomp", o->recomp, "Tick \"&Recompile data\"");
    cmd.add_flag("--truncate", o->truncate, "Tick \"Truncate Analytical Tables before compiling\"");
    cmd.add_flag("--update-keyvar", o->updateKeyVar,
                 "Tick \"Update KeyVar from Master\": each district's census is synchronised from the school master "
                 "before it is compiled (the compilation window ticks it for 2012-13 and later; here it is off "
                 "unless given)");
    cmd.add_flag("--exclude-rte", o->excludeRte,
                 "Tick \"Exclude part-time instructors as per RTE from teachers\": the synchronisation also removes "
                 "the district's category-5 teachers (the window ticks it for state 23; needs --update-keyvar)");
    cmd.add_flag("--yes", o->yes, "Answer Yes to the questions of the run");
    cmd.add_flag("--quiet", o->quiet, "Print only the errors and the closing message (no log, no progress)");
    cmd.footer("The analytical, edi and recomp runs need --all or --district.");
    return [o] { return compileRun(*o); };
}

namespace {

int compileRun(const Options& o) {
    const std::string& conn = o.conn;
    const std::string& year = o.year;
    const std::string& family = o.family;
    const std::vector<std::string>& districts = o.districts;
    const bool all = o.all, yes = o.yes, recomp = o.recomp, truncate = o.truncate;
    if (!o.tick.empty() && family != "analytical" && family != "edi")
        return usageError("compile", "--tick goes with the analytical and edi runs, not " + family);
    if (all && !districts.empty()) return usageError("compile", "give --all or --district, not both");
    if (perDistrict(family) && !all && districts.empty())
        return usageError("compile", "the " + family + " run needs --all or --district CODE");
    if (!perDistrict(family) && (all || districts.size() > 1))
        return usageError("compile", "the " + family + " run compiles the whole year: it takes at most one --district");
    if ((o.updateKeyVar || o.excludeRte) && family != "analytical" && family != "edi" && family != "recomp")
        return usageError("compile", std::string(o.updateKeyVar ? "--update-keyvar" : "--exclude-rte") +
                                         " goes with the analytical, edi and recomp runs, not " + family);
    if (o.excludeRte && !o.updateKeyVar)
        return usageError("compile", "--exclude-rte is part of the synchronisation: give --update-keyvar too");
    const auto boxes = tickedBoxes(o.tick);

    CliSession s(yes);
    // The lock first: a run refused for it has written nothing that the running one reads.
    if (!s.open(conn) || !s.takeCompileLock()) return kExitFailure;
    // A damaged file is not compiled: the reads of a compilation need not notice the damage and
    // would give other figures, marked compiled. The full check, as status --check makes it: an
    // index that lost rows is damage the quick check does not see and a compilation reads through.
    // A run over districts goes on beside the check, its commits and output held until the check
    // has passed; the others (the synchronisation and the transfers write through connections of
    // their own, which the held work would lock out) check first.
    const std::string refusal =
        "tavo compile: the census file is damaged (SQLite's integrity check); nothing was compiled:";
    std::unique_ptr<CheckBeside> beside;
    if (perDistrict(family) && !o.updateKeyVar) beside = CheckBeside::start(s, refusal);
    if (!beside)
        if (const std::vector<std::string> damage = s.fileDamage(true); !damage.empty()) {
            std::cerr << damageReport(refusal, damage);
            return kExitFailure;
        }
    {
        // On a server the set-up's commits (a dozen: the result tables, the report catalogue)
        // reach the disk together at its end: one wait for the disk in place of one a commit.
        std::optional<db::DurableAtEnd> together;
        if (s.tran.backend() == db::BackendKind::PostgreSQL) together.emplace(s.tran);
        if (!s.prepare() || !s.knownYear(year)) return kExitFailure;
    }
    for (const auto& d : districts)
        if (!s.knownDistrict(d)) return kExitFailure;
    std::string statcd;
    if (s.tran.selectInto(census::kStateCodes, {}, {&statcd}) == 0) s.g.gstatcd = statcd;

    compile::CompileDriver drv(s.ctx);
    compile::CompileControls& c = drv.c;
    c.lb_year = year;
    c.cbx_anasch = true;
    c.cbx_recomp = recomp;
    c.cbx_truncate = truncate;
    c.cbx_updatekeyvar = o.updateKeyVar;
    c.cbx_xcludertetch = o.excludeRte;
    auto reportType = [&](bool compile::CompileControls::*rb) {
        c.rb_anarep = false;
        c.*rb = true;
    };
    if (family == "edi") {
        reportType(&compile::CompileControls::rb_edi);
    } else if (family == "analytical") {
        c.cbx_schgrading = true;
        c.cbx_anaenr = true;
    } else if (family == "school") {
        reportType(&compile::CompileControls::rb_traditional);
    } else if (family == "village") {
        c.rb_sch = false;
        c.rb_village = true;
    } else if (family == "brc" || family == "drc") {
        // The report cards run with "&School" unticked and no transfer box ticked.
        c.cbx_anasch = false;
        reportType(family == "brc" ? &compile::CompileControls::rb_brc : &compile::CompileControls::rb_drc);
    } else if (family == "exam" || family == "repeaters") {
        c.cbx_anasch = false;
        (family == "exam" ? c.cbx_popxam : c.cbx_poprptr) = true;
    }
    if (!boxes.empty()) {
        c.cbx_anasch = c.cbx_schgrading = c.cbx_anaenr = c.cbx_anatch = false;
        for (auto box : boxes) c.*box = true;
    }
    auto entry = [&](const std::string& code) {
        std::string name;
        // A label only: a name that cannot be read is left blank.
        (void)s.tran.selectInto("SELECT DISTINCT DistName FROM KARVO_District WHERE DistCd = ?", {code}, {&name});
        return name + " - " + code;
    };
    if (all) {
        c.cbx_alldist = true;
    } else if (districts.size() == 1) {
        c.ddlb_stat = entry(districts.front());
    } else if (!districts.empty()) {
        c.cbx_seldist = true;
        for (const auto& d : districts) c.lb_distsel.push_back(entry(d));
    } else {
        // The window's drop-down shows the first district by name: its state is the report
        // cards' state, its code the district the school run marks compiled.
        db::Cursor cur = s.tran.declare("SELECT DistCd, DistName FROM KARVO_District ORDER BY DistName, DistCd");
        std::string code, name;
        if (cur.open() == 0 && cur.fetch({&code, &name}) == 0) c.ddlb_stat = name + " - " + code;
        if (cur.isOpen()) (void)cur.close();  // no district read leaves the drop-down empty
    }
    if (family == "recomp") {
        // As the re-compilation window: the year's marks for all or the given districts, then the
        // compilation window's default run (analytical, "&School") over them.
        if (compile::keyVarRows(s.tran, year) == 0) {
            s.ctx.ui.messageBox(s.g.modname + " - School reports re-compilation", "No school data for the year - " + year);
            return 1;
        }
        if (s.ctx.ui.messageBox("R e p o r t s - School reports re-compilation",
                            "Are you sure to update the data to recompile  for year : '" + year + "'  ?",
                            rt::Icon::Question, rt::Buttons::YesNo, 1) != 1)
            return 1;
        std::string error;
        if (!compile::markForRecompile(s.tran, year, all ? std::vector<std::string>{} : districts, error)) {
            s.ctx.ui.messageBox(s.g.modname + " - School reports re-compilation",
                            "The data could not be marked for re-compilation.\r\n" + error, rt::Icon::StopSign);
            return 1;
        }
        if (s.tran.commit() != 0) {
            std::cerr << "tavo: the marks could not be committed: " << s.tran.SQLErrText << "\n";
            s.tran.rollback();
            return kExitFailure;
        }
        std::cout << "Marked for re-compilation: " << year << (all ? " (all districts)" : "") << "\n";
        if (!all && districts.size() == 1) {
            c.cbx_seldist = true;  // marked districts compile without the one-district question
            c.lb_distsel = {c.ddlb_stat};
        }
    }

    // One line per builder (the log) and one per block a builder reports.
    // On standard error the districts done of those chosen (all: the year's districts of KARVO_KeyVar).
    std::vector<std::string> planned = districts;
    if (all) {
        // For the progress line and the interruption's message only: districts that cannot be
        // read leave them without a count.
        db::Cursor cur =
            s.tran.declare("SELECT DISTINCT SUBSTR(SchCd, 1, 4) FROM KARVO_KeyVar WHERE Ac_Year = ? ORDER BY 1");
        std::string code;
        if (cur.open({year}) == 0)
            while (cur.fetch({&code}) == 0) planned.push_back(code);
        if (cur.isOpen()) (void)cur.close();
        s.tran.commitOrRollback();  // nothing of the read is held while the run writes
    }
    const auto districtTotal = static_cast<std::int64_t>(planned.size());
    // A run over the whole year goes builder by builder, not district by district: its line names
    // the builder and the block it is at, or else the last line of its log.
    Progress progress("Compiling " + year, perDistrict(family) ? "districts" : "");
    const std::string wholeYear = "the " + family + " run";
    if (!perDistrict(family)) progress.note(wholeYear, false);  // drawn once the run is under way
    std::vector<std::string> compiled;
    std::string current;
    std::int64_t districtsDone = 0;
    InterruptNotice interrupted;
    auto leftUndone = [&] {
        if (!perDistrict(family)) return "tavo compile: interrupted; the " + family + " run did not finish.";
        // Nothing the run wrote is committed before the file's check has passed.
        if (s.tran.commitsHeld())
            return std::string("tavo compile: interrupted while the census file was checked; nothing was compiled.");
        // With the year's rows written beside the live ones, a district's rows are in place
        // only at the end of the run: until then none is compiled.
        const bool staged = drv.yearStaged();
        std::string left;
        for (const auto& d : planned) {
            const bool done = std::find(compiled.begin(), compiled.end(), d) != compiled.end();
            if (done && !staged) continue;
            const bool failed = std::any_of(drv.failures().begin(), drv.failures().end(),
                                            [&](const auto& f) { return f.district == d; });
            left += (left.empty() ? "" : ", ") + d +
                    (d == current ? " (stopped inside it: marked to compile)"
                     : failed     ? " (a builder failed: marked to compile)"
                     : done       ? " (its rows not yet in place: marked to compile)"
                                  : "");
        }
        std::string out = "tavo compile: interrupted; not compiled: " + (left.empty() ? "none" : left) + ".";
        if (!compiled.empty() && !staged) {
            out += " Compiled: ";
            for (size_t k = 0; k < compiled.size(); ++k) out += (k ? ", " : "") + compiled[k];
            out += ".";
        }
        return out;
    };
    interrupted.set(leftUndone());
    if (beside) beside->onCommitted([&] { interrupted.set(leftUndone()); });
    // The check settled, and its notice gone, before what the notice reads.
    struct SettleFirst {
        std::unique_ptr<CheckBeside>& beside;
        ~SettleFirst() { beside.reset(); }
    } settleFirst{beside};
    if (o.quiet) {
        s.ui.setQuiet(true);
        progress.silence();
    }
    s.ui.beforeOutput = [&] { progress.makeRoom(); };
    // The last progress line (the districts done, or the end of a run over the whole year) stands
    // above the run's closing message.
    drv.onRunEnd = [&] {
        // The closing message says what is committed: the check has passed first.
        if (beside) beside->settle();
        if (!perDistrict(family)) progress.note(wholeYear + " ended");
        progress.finish();
    };
    drv.onLog = [&](const std::string& line) {
        if (!o.quiet) progress.print(line);
        if (!perDistrict(family)) {
            progress.note(wholeYear + ", last logged: " + line);
            return;
        }
        if (line.rfind("District : ", 0) == 0 && line.size() > 2 && line.back() == ')') {
            const size_t open = line.rfind('(');
            if (open != std::string::npos) current = line.substr(open + 1, line.size() - open - 2);
        } else if (line.rfind("Total Time : ", 0) == 0) {
            const auto& failed = drv.failures();
            if (!current.empty() &&
                std::none_of(failed.begin(), failed.end(), [&](const auto& f) { return f.district == current; }))
                compiled.push_back(current);
            current.clear();
            progress.update(++districtsDone, districtTotal);
        }
        interrupted.set(leftUndone());
    };
    std::string lastBlock, block, blockOwner, status;
    s.g.progressAr().changed = [&](const rt::ProgressAr& p) {
        if (!p.open || p.st_district.empty()) return;
        const std::string fun = text::trim(p.st_funname), district = text::trim(p.st_district);
        // A builder names itself before it enters its first block: until then the block shown is
        // the previous builder's last one, which is not printed under the new name. A block is
        // entered when its text changes or the status turns to Processing.
        const bool processing = text::trim(p.st_status) == "Processing";
        if (district != block || (processing && text::trim(status) != "Processing")) {
            block = district;
            blockOwner = fun;
        }
        status = p.st_status;
        if (fun != blockOwner) return;
        const std::string line = "  " + fun + "  " + district;
        if (line == lastBlock || o.quiet) return;
        if (!perDistrict(family)) progress.note(wholeYear + ", at " + fun + "  " + district);
        lastBlock = line;
        progress.print(line);
    };

    const bool ok = rt::runEvent(s.ctx, "clicked", [&] { drv.cb_proceed_clicked(); });
    // A run over the whole year that was refused or answered No did nothing to show.
    if (!perDistrict(family) && !drv.completed()) progress.silence();
    progress.finish();
    // Quiet, the closing message is still said (a failure was said as it came).
    if (o.quiet && !s.ui.lastBoxPrinted() && !s.ui.lastBox().empty()) std::cerr << s.ui.lastBox();
    if (!ok || drv.aborted() || drv.databaseFailed() || !drv.failures().empty() || s.ui.errors() > 0) return 1;
    if (!drv.completed()) {
        std::cerr << "tavo: nothing compiled\n";
        return 1;
    }
    return 0;
}

}  // namespace

}  // namespace tavo::app
