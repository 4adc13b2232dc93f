// tavo anarep: an analytical report chosen as the options dialog chooses it. The options set the
// report selection state as the dialog's lists and its Show button would; the report window's
// core then opens with the report code and runs the dispatcher its post-open routine posts for
// that category and code (or the event named by --event), answering its questions from
// --yes/--no/--cancel, in turn from --answers, or by their default buttons; what dw_1 then holds is saved or rendered.
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>

#include "analytical/anareport.h"
#include "analytical/compare_dispatch.h"
#include "analytical/dispatch_frame.h"
#include "analytical/launch.h"
#include "app/cli_session.h"
#include "app/commands.h"
#include "app/progress.h"
#include "app/save_store.h"
#include "catalogue/compiled_marks.h"
#include "census/tables.h"
#include "platform/db/academic_year.h"
#include "platform/db/text.h"
#include "platform/layout/layout.h"
#include "platform/ui/host_services.h"

namespace tavo::app {

namespace {

struct AnarepOptions {
    // The dialog's choices: each selection option is bound to its choice, which launchSelection
    // writes into the selection state.
    analytical::DialogChoices c;
    std::string conn, file, format, event, mgtGroup, answers;
    std::string district, block, cluster, school;
    bool yes = false, no = false, cancel = false;
};

int anarepRun(const AnarepOptions& o, const CLI::App& cmd);

// A list of management codes: 1,2,5.
bool parseCodes(const std::string& text, std::vector<std::int32_t>& out) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        long long v = 0;
        if (!parseWhole(text.substr(start, comma - start), 0, 99, v)) return false;
        out.push_back(static_cast<std::int32_t>(v));
        start = comma + 1;
    }
    return !out.empty();
}

// The answers of --answers in their order: yes, no, cancel (or y, n, c), separated by commas.
bool parseAnswers(const std::string& text, std::vector<rt::ConsoleServices::Answer>& out) {
    using Answer = rt::ConsoleServices::Answer;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string word = tavo::text::lower(text.substr(start, comma - start));
        if (word == "yes" || word == "y") out.push_back(Answer::Yes);
        else if (word == "no" || word == "n") out.push_back(Answer::No);
        else if (word == "cancel" || word == "c") out.push_back(Answer::Cancel);
        else return false;
        start = comma + 1;
    }
    return !out.empty();
}

}  // namespace

Run defineAnarep(CLI::App& cmd) {
    auto o = std::make_shared<AnarepOptions>();
    cmd.add_option("--db", o->conn, "The database")->required()->type_name("CONN");
    cmd.add_option("--cat", o->c.category,
                   "Report category (iirep_cat): 0 comparison, 1 school, 2 enrolment, 3 teacher, 4 development "
                   "index, 5 raw data, 6 report cards, 7 consistency checks, 8 secondary system, 9 master lists")
        ->required()
        ->check(wholeNumber(0, 9))
        ->type_name("N");
    cmd.add_option("--code", o->c.code, "Report code (the catalogue's REP_CODE), the window's irepcode")
        ->required()
        ->check(wholeNumber(0, 32767))
        ->type_name("N");
    cmd.add_option("--level", o->c.level,
                   "Level (iilevel): 0 state, 1 district, 2 block, 3 cluster, 4 school, ... (default 0)")
        ->check(wholeNumber(0, 10))
        ->type_name("N");
    cmd.add_option("--type", o->c.type,
                   "Report type (iirep_type): 1 absolute, 2 percentage, 3 graph, 4 absolute state, 5 list, 6 all "
                   "blocks (default 1)")
        ->check(wholeNumber(1, 6))
        ->type_name("N");
    cmd.add_option("--year", o->c.year, "Academic year (isyear), such as 2012-13")
        ->required()
        ->check(yearForm())
        ->type_name("Y");
    cmd.add_flag("--time-series", o->c.timeSeries, "\"Time Series\" chosen in the year list (gtimeseries)");
    cmd.add_option("--district", o->district, "District code (isdistcd), four characters")
        ->check(districtForm())
        ->type_name("D");
    cmd.add_option("--block", o->block, "Block code (isblk), six characters (default 00: the state)")->type_name("B");
    cmd.add_option("--cluster", o->cluster, "Cluster code (iscls), ten characters")->type_name("C");
    cmd.add_option("--school", o->school, "School code (issch), eleven characters")->type_name("S");
    auto* mgt = cmd.add_option("--mgt", o->c.mgt, "School management (iimgt); 0 all (default)")
                    ->check(wholeNumber(0, 99))
                    ->type_name("N");
    auto* group = cmd.add_option("--mgt-group", o->mgtGroup,
                                 "A management group in place of --mgt (ggroupmgt, iimgt_array): codes such as 1,2")
                      ->type_name("1,2");
    mgt->excludes(group);
    cmd.add_option("--mgt-label", o->c.mgtLabel,
                   "The group's caption in report headers (gsmgtlabel); without it the managements' names")
        ->type_name("TEXT");
    cmd.add_option("--cat-school", o->c.schoolCat, "School category (iicat); 0 all (default)")
        ->check(wholeNumber(0, 99))
        ->type_name("N");
    cmd.add_option("--area", o->c.area, "Area (iirur): 0 all (default), 1 rural, 2 urban, 3 both, 9 no response")
        ->check(wholeNumber(0, 9))
        ->type_name("N");
    cmd.add_option("--with", o->c.with, "Facility (iiwith): 1 available (default), 2 not available")
        ->check(wholeNumber(1, 2))
        ->type_name("N");
    cmd.add_option("--caste", o->c.caste,
                   "Social category (gicaste): 0 all (default), 1 general, 2 SC, 3 ST, 4 OBC, 5 Muslim")
        ->check(wholeNumber(0, 99))
        ->type_name("N");
    cmd.add_option("--tch-type", o->c.tchType,
                   "Teacher type (gitchtype): 1 all including para (default), 2 regular, 3 para only")
        ->check(wholeNumber(1, 3))
        ->type_name("N");
    cmd.add_option("--tch-subject", o->c.tchSubject, "Subject taught (gitchsubject), its id")
        ->check(wholeNumber(0, 99))
        ->type_name("N");
    cmd.add_option("--entity", o->c.entity, "Master entity (iientityid), the Table_Id of the master table")
        ->check(wholeNumber(0, 32767))
        ->type_name("N");
    cmd.add_option("--entry-level", o->c.entryLevel,
                   "Population data level (gi_entrylevel): 0 district, 1 block (default), 2 village, 3 habitation")
        ->check(wholeNumber(0, 3))
        ->type_name("N");
    cmd.add_option("--info-system", o->c.infoSystem, "Information system (giinfosystem)")
        ->check(wholeNumber(0, 9))
        ->type_name("N");
    cmd.add_flag("--common", o->c.common, "Consider only common schools in flow rates (gcommon)");
    cmd.add_option("--event", o->event,
                   "Run this event of the report window in place of the dispatcher the window routes to "
                   "(e.g. ue_view_anarep_enr); ue_showsql and ue_save2xl run on the report shown and write into the "
                   "output folder ($TAVO_OUTPUT_DIR, else Documents/TAVO)")
        ->type_name("NAME");
    auto* yes = cmd.add_flag("--yes", o->yes, "Answer Yes to the report's questions");
    auto* no = cmd.add_flag("--no", o->no, "Answer No to the report's questions");
    auto* cancel = cmd.add_flag("--cancel", o->cancel, "Answer Cancel (a question without Cancel takes its default)");
    auto* answers = cmd.add_option("--answers", o->answers,
                                   "Answer successive questions in turn, e.g. yes,no (y, n, c for short); the "
                                   "questions past the list take their default button")
                        ->type_name("LIST");
    yes->excludes(no)->excludes(cancel)->excludes(answers);
    no->excludes(cancel)->excludes(answers);
    cancel->excludes(answers);
    cmd.footer(
        "Without --yes, --no, --cancel or --answers each question is answered by its default button, which "
        "is printed. Codes 44, 48 and 49 ask two questions for the upper primary reports: --answers yes,no.");
    cmd.add_option("--save", o->file, "The file: .pdf renders the report's pages, other names save its rows")
        ->required()
        ->type_name("FILE");
    cmd.add_option("--format", o->format, "The save-as format, when the file's name does not tell it")
        ->type_name("NAME");
    return [o, &cmd] { return anarepRun(*o, cmd); };
}

namespace {

// The command line's report window: the old program's "C:\..." files go into the output folder,
// as the window puts them, and the file the window would show is named on standard output.
class FolderAnaHost : public analytical::AnaWindowHost {
public:
    std::string outputPath(const std::string& oldPath) override {
        const std::string path = ui::mapOutputPath(oldPath);
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        return path;
    }
    void openViewer(const std::string& path) override {
        analytical::AnaWindowHost::openViewer(path);
        std::cout << "written to " << path << "\n";
    }
};

int anarepRun(const AnarepOptions& o, const CLI::App&) {
    const auto target = saveTarget("anarep", o.file, o.format);
    if (!target) return kExitUsage;
    analytical::DialogChoices c = o.c;
    // A report of a district, block or cluster without its code would read every school of the state.
    for (const auto& [level, place, option] :
         {std::tuple{1, &o.district, "--district"}, std::tuple{2, &o.block, "--block"},
          std::tuple{3, &o.cluster, "--cluster"}})
        if (c.level == level && place->empty())
            return usageError("anarep", "--level " + std::to_string(level) + " needs " + option);
    if (!o.district.empty()) c.district = o.district;
    if (!o.block.empty()) c.block = o.block;
    if (!o.cluster.empty()) c.cluster = o.cluster;
    if (!o.school.empty()) c.school = o.school;
    if (!o.mgtGroup.empty() && !parseCodes(o.mgtGroup, c.mgtGroup))
        return usageError("anarep",
                          "--mgt-group takes management codes separated by commas, not \"" + o.mgtGroup + "\"");

    std::vector<rt::ConsoleServices::Answer> inTurn;
    if (!o.answers.empty() && !parseAnswers(o.answers, inTurn))
        return usageError("anarep", "--answers takes yes, no or cancel separated by commas, not \"" + o.answers + "\"");

    CliSession s(false);
    // A report only reads: the views the dispatchers rebuild for it are the session's own (TEMP),
    // which a connection that only reads may make.
    if (!s.open(o.conn, true) || !s.prepareIfNew()) return kExitFailure;
    if (!s.knownYear(c.year)) return kExitFailure;
    // A comparison sets the year against the one before it, which the census must hold too.
    if (c.category == 0 && analytical::compare::usesPreviousYear(static_cast<int>(c.code))) {
        const auto prev = year::before(c.year);
        if (!prev || !s.knownYear(*prev)) {
            std::cout << analytical::kNoRowsText << "\n";
            return kExitFailure;
        }
    }
    if (c.district && !s.knownDistrict(*c.district)) return kExitFailure;
    using Answer = rt::ConsoleServices::Answer;
    s.ui.answerWith(o.yes ? Answer::Yes : o.no ? Answer::No : o.cancel ? Answer::Cancel : Answer::Default);
    if (!o.answers.empty()) s.ui.answerInTurn(inTurn);
    // A report left unretrieved by a default No is said below; its empty-report box is not shown.
    s.ui.holdNoticesAfterDefaultNo(true);

    analytical::launchSelection(s.g, c);
    if (s.g.iilevel != c.level || s.g.iirep_type != c.type)
        std::cerr << "tavo anarep: category " << c.category << " code " << c.code
                  << " is launched as the options dialog launches it, at level " << s.g.iilevel.value_or(0) << " type "
                  << s.g.iirep_type.value_or(0) << "; the --level " << c.level << " and --type " << c.type
                  << " given are replaced\n";
    // The installation's state, as the main frame sets it (the comparisons of state 33 differ).
    std::string statcd;
    if (s.tran.selectInto(census::kStateCodes, {}, {&statcd}) == 0) s.g.gstatcd = statcd;
    analytical::StoreSurface dw(s.ctx);
    FolderAnaHost host;
    analytical::AnaReport w(s.ctx, dw, host);
    // The rows read so far while the report retrieves them: a raw-data grid of a whole state is
    // one long query.
    Progress reading("Retrieving the report", "rows");
    dw.store().setRowProgress([&reading](long long rows) { reading.update(rows, 0); });
    s.ui.beforeOutput = [&reading] { reading.makeRoom(); };
    SaveAsRead save(dw.store(), *target);  // the rows go to the file as they are read, where they can
    // The result menu's events act on the report shown: the report is retrieved first, as the window
    // shows it, then the event runs; another event runs in place of the dispatcher.
    const bool afterReport = text::lower(o.event) == "ue_showsql" || text::lower(o.event) == "ue_save2xl";
    w.open(static_cast<double>(c.code), o.event.empty() || afterReport ? "Ue_PostOpen" : o.event);
    bool ran = w.runPosted();
    if (ran && afterReport) {
        if (w.rows <= 0 || !dw.store().layout()) {
            reading.finish();
            std::cerr << "tavo anarep: " << o.event << " acts on the report shown, and no report was retrieved\n";
            return kExitFailure;
        }
        ran = w.trigger(o.event) == 1 && s.ui.errors() == 0;
        reading.finish();
        (void)s.tran.rollback();
        return ran ? 0 : kExitFailure;
    }
    reading.finish();
    s.ui.beforeOutput = nullptr;
    dw.store().setRowProgress(nullptr);
    // The report only reads; what its views left on the connection goes with it.
    (void)s.tran.rollback();
    if (!ran) return kExitFailure;
    // A code that no report of the category answers to: the dispatcher chose no layout and said
    // nothing.
    if (!dw.store().layout() && s.ui.lastBox().empty() && s.ui.errors() == 0)
        return usageError("anarep", "category " + std::to_string(c.category) + " has no report code " +
                                        std::to_string(c.code) + " (tavo catalogue lists the reports)");
    if (host.closed || w.rows <= 0 || !dw.store().layout()) {
        if (s.ui.answeredDefaultNo() && !o.no)
            std::cerr << "tavo anarep: answered No (the default); give --yes to retrieve it\n";
        return kExitFailure;
    }
    // Districts of the year that are being compiled, or stayed to compile, are named.
    if (const std::string n = catalogue::uncompiledNotice(s.tran, c.year, o.district); !n.empty())
        std::cerr << "tavo anarep: " << n << "\n";
    // A graph asked of a report that the dispatcher shows as a table.
    if (c.type == 3 && dw.store().layout()->style != layout::Style::Graph)
        std::cerr << "tavo anarep: category " << c.category << " code " << c.code
                  << " has no chart (--type 3); its table is saved\n";
    return save.save(dw.store().zoom());
}

}  // namespace

}  // namespace tavo::app
