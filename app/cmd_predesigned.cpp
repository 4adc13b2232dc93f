// tavo predesigned: a pre-designed report chosen as its options dialog chooses it. The options set
// the selection state as the dialog's level radios, place lists and selectors leave it for Show;
// the compile check refuses a year whose records changed since the last compilation, as Show
// does; the viewer's core then opens with the report code and runs its dispatcher, and what dw_1
// holds is saved or rendered.
#include <iomanip>
#include <iostream>
#include <memory>

#include "app/cli_session.h"
#include "app/commands.h"
#include "app/save_store.h"
#include "platform/db/schema.h"
#include "predesigned/catalogue.h"
#include "predesigned/dispatch.h"
#include "predesigned/launch.h"
#include "predesigned/viewer.h"

namespace tavo::app {

namespace {

struct PredesignedOptions {
    PredesignedChoices choices;
    std::string conn, file, format;
    bool yes = false, no = false, cancel = false, list = false;
};

int predesignedRun(const PredesignedOptions& o);

}  // namespace

void addPredesignedChoices(CLI::App& cmd, PredesignedChoices& o, bool codeRequired) {
    cmd.add_option("--code", o.code, "Report code (the report list's Rep_Code)")
        ->required(codeRequired)
        ->check(wholeNumber(0, 32767))
        ->type_name("N");
    cmd.add_option("--level", o.level,
                   "Level (iilevel): 1 state, 2 district, 3 block; default the widest the report offers")
        ->check(wholeNumber(1, 3))
        ->type_name("N");
    cmd.add_option("--district", o.district,
                   "District code (isdistcd), four characters; default the first district of the list")
        ->check(districtForm())
        ->type_name("D");
    cmd.add_option("--block", o.block, "Block code (isblk), six characters; default the district's first block")
        ->type_name("B");
    cmd.add_option("--year", o.year, "Academic year (isyear), such as 2012-13")->check(yearForm())->type_name("Y");
    cmd.add_option("--phase", o.phase,
                   "Phase group (gphase): the text after \"Group - \"; default \"All\", every group in one report")
        ->type_name("P");
    cmd.add_option("--mgt", o.mgt, "Management (iimgt): 1 to 6, 7 all (default)")
        ->check(wholeNumber(1, 7))
        ->type_name("N");
    // The dialog's category list is the school stage; anarep's --cat is the report category, so
    // the stage has a name of its own here, its older name still read.
    cmd.add_option("--stage,--cat", o.stage,
                   "School stage (iicat): 1 primary, 2 upper primary, 3 elementary, 4 all (default); --cat is "
                   "its older name")
        ->check(wholeNumber(1, 4))
        ->type_name("N");
    cmd.add_option("--area", o.area, "Area (iirur): 1 rural, 2 urban, 3 all (default)")
        ->check(wholeNumber(1, 3))
        ->type_name("N");
    cmd.add_option("--tch-cat", o.tchcat, "Teacher category (iitchcat): 1 to 8, 9 all (default)")
        ->check(wholeNumber(1, 9))
        ->type_name("N");
}

predesigned::DialogChoices dialogChoices(const PredesignedChoices& o) {
    predesigned::DialogChoices c;
    c.code = o.code;
    // The level the dialog checks for the report, unless one is given.
    c.level = predesigned::chosenLevel(o.code, o.level);
    if (!o.district.empty()) c.district = o.district;
    if (!o.block.empty()) c.block = o.block;
    if (!o.year.empty()) c.year = o.year;
    if (!o.phase.empty() && o.phase != "All") c.phase = o.phase;  // the list's "All": every group
    c.mgt = static_cast<int>(o.mgt);
    c.cat = static_cast<int>(o.stage);
    c.area = static_cast<int>(o.area);
    c.tchcat = static_cast<int>(o.tchcat);
    return c;
}

Run definePredesigned(CLI::App& cmd) {
    auto o = std::make_shared<PredesignedOptions>();
    cmd.add_flag("--list", o->list, "List the report codes with their titles and levels, and exit");
    cmd.add_option("--db", o->conn, "The database (required unless --list)")->type_name("CONN");
    addPredesignedChoices(cmd, o->choices, false);
    auto* yes = cmd.add_flag("--yes", o->yes, "Answer Yes to the report's questions");
    auto* no = cmd.add_flag("--no", o->no, "Answer No to the report's questions");
    auto* cancel = cmd.add_flag("--cancel", o->cancel, "Answer Cancel (a question without Cancel takes its default)");
    yes->excludes(no)->excludes(cancel);
    no->excludes(cancel);
    cmd.add_option("--save", o->file, "The file: .pdf renders the report's pages, other names save its rows")
        ->type_name("FILE");
    cmd.add_option("--format", o->format, "The save-as format, when the file's name does not tell it")
        ->type_name("NAME");
    return [o] { return predesignedRun(*o); };
}

namespace {

int predesignedRun(const PredesignedOptions& o) {
    if (o.list) {
        // The options dialog's report list: code, levels (1 state, 2 district, 3 block), title.
        for (const predesigned::Report& r : predesigned::reports()) {
            std::string levels;
            for (int l : predesigned::offeredLevels(r.code)) levels += (levels.empty() ? "" : ",") + std::to_string(l);
            std::cout << std::setw(4) << r.code << "  levels " << std::left << std::setw(6) << levels << std::right
                      << "  " << r.title << "\n";
        }
        return 0;
    }
    for (const auto& [given, name] : {std::pair{!o.conn.empty(), "--db"}, {!o.file.empty(), "--save"}})
        if (!given) return usageError("predesigned", std::string(name) + " is required (or give --list)");
    if (o.choices.code == 0)
        return usageError("predesigned", "--code is required (tavo predesigned --list lists the codes)");
    if (!predesigned::report(static_cast<int>(o.choices.code)))
        return usageError("predesigned", "there is no pre-designed report " +
                                             std::to_string(static_cast<int>(o.choices.code)) +
                                             " (tavo predesigned --list lists the codes)");
    const auto target = saveTarget("predesigned", o.file, o.format);
    if (!target) return kExitUsage;
    const predesigned::Family family = predesigned::familyOf(o.choices.code);
    if (family != predesigned::Family::TimeSeries && o.choices.year.empty() && o.choices.code < 100)
        return usageError("predesigned", "this report takes a year: give --year");

    CliSession s(false);
    if (!s.open(o.conn, true) || !s.prepareIfNew("KARVO_R_PreRepInfo")) return kExitFailure;
    if (!o.choices.year.empty() && !s.knownYear(o.choices.year)) return kExitFailure;
    predesigned::setInstallationState(s.ctx);
    using Answer = rt::ConsoleServices::Answer;
    s.ui.answerWith(o.yes ? Answer::Yes : o.no ? Answer::No : o.cancel ? Answer::Cancel : Answer::Default);

    const predesigned::DialogChoices c = dialogChoices(o.choices);
    if (const std::string refusal = predesigned::choicesRefusal(s.tran, c); !refusal.empty())
        return usageError("predesigned", refusal);
    if (const std::string problem = predesigned::launchSelection(s.ctx, c); !problem.empty()) {
        std::cerr << "tavo predesigned: " << problem << "\n";
        return kExitFailure;
    }
    // Show refuses a year whose records changed since the last compilation.
    if (!o.choices.year.empty()) {
        const bool village = family == predesigned::Family::Village;
        if (const std::string refusal = predesigned::yearRefusal(s.tran, o.choices.year, village); !refusal.empty()) {
            std::cerr << "tavo predesigned: " << rt::consoleText(refusal) << "\n";
            return kExitFailure;
        }
    }

    analytical::StoreSurface dw(s.ctx);
    predesigned::ViewerHost host;
    predesigned::Viewer w(s.ctx, dw, host);
    w.open(o.choices.code);
    const bool ran = w.runPosted();
    s.tran.commitOrRollback();
    if (!ran || host.closed || w.rows <= 0 || !dw.store().layout()) return kExitFailure;
    return saveStore(dw.store(), *target, dw.store().zoom());
}

}  // namespace

}  // namespace tavo::app
