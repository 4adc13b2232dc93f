// tavo popup: a report of the older report set, through the legacy report window's core: the
// options set the selection state the window reads, the window opens with the report code and
// runs its dispatcher, and what dw_1 holds is saved or rendered. --print-all then runs its
// printing over every block or school of the report (ue_printall); every printout is written as
// a PDF named after the layout and the block or school into --folder, as the verification cards
// of code 12 are.
#include <filesystem>
#include <iostream>
#include <memory>

#include "analytical/report_surface.h"
#include "app/cli_session.h"
#include "app/commands.h"
#include "app/save_store.h"
#include "platform/db/schema.h"
#include "platform/ui/host_services.h"
#include "predesigned/legacy_tables.h"
#include "predesigned/popup.h"

namespace tavo::app {

namespace {

struct PopupOptions {
    std::string conn, file, format, district, block, school, year, folder;
    double code = 0;
    long long level = 1, mgt = -1, cat = -1, area = -1, with = 1;
    bool printAll = false, yes = false, no = false;
};

int popupRun(const PopupOptions& o);

}  // namespace

Run definePopup(CLI::App& cmd) {
    auto o = std::make_shared<PopupOptions>();
    cmd.add_option("--db", o->conn, "The database")->required()->type_name("CONN");
    cmd.add_option("--code", o->code, "Report code of the older report set")->required()->type_name("N");
    cmd.add_option("--level", o->level, "Level of the time series (iilevel): 1 district (default), 2 block")
        ->check(wholeNumber(0, 9))
        ->type_name("N");
    cmd.add_option("--district", o->district,
                   "District code (isdistcd); default the first district of the census in code order")
        ->check(districtForm())
        ->type_name("D");
    cmd.add_option("--block", o->block, "Block code (isblk), or 00 for the whole district (default)")->type_name("B");
    cmd.add_option("--school", o->school, "School code (issch), for the school cards and lists")->type_name("S");
    cmd.add_option("--year", o->year, "Academic year (isyear), such as 2012-13")->check(yearForm())->type_name("Y");
    cmd.add_option("--mgt", o->mgt, "Management (iimgt): 1 to 6, 0 all; default all")->check(wholeNumber(0, 9))->type_name("N");
    cmd.add_option("--cat", o->cat, "School category (iicat): 1 to 7, 0 all; default all")->check(wholeNumber(0, 9))->type_name("N");
    cmd.add_option("--area", o->area, "Area (iirur): 1 rural, 2 urban, 3 all; default all")->check(wholeNumber(0, 3))->type_name("N");
    cmd.add_option("--with", o->with, "Schools with (1, default) or without (2) the facility (iiwith)")
        ->check(wholeNumber(1, 2))
        ->type_name("N");
    auto* yes = cmd.add_flag("--yes", o->yes, "Answer Yes to the window's questions (the verification cards)");
    auto* no = cmd.add_flag("--no", o->no, "Answer No to the window's questions");
    yes->excludes(no);
    cmd.add_flag("--print-all", o->printAll, "Then print the report for every block, school or pass (ue_printall)");
    cmd.add_option("--folder", o->folder, "The folder of the printed reports, one PDF each")->type_name("DIR");
    cmd.add_option("--save", o->file, "The file of the report shown: .pdf renders its pages, other names save its rows")
        ->type_name("FILE");
    cmd.add_option("--format", o->format, "The save-as format, when the file's name does not tell it")->type_name("NAME");
    return [o] { return popupRun(*o); };
}

namespace {

// A printout's file: the name ("Dw_Rpt_BlkAggr 230101", a code from the database) made a safe file
// name, in the folder.
std::string printFile(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / (ui::safeFileName(name) + ".pdf")).string();
}

// The command line's window: a printout is a PDF in the folder.
class FolderHost : public predesigned::legacy::PopupHost {
public:
    FolderHost(const analytical::ReportSurface& dw, std::string folder) : dw_(dw), folder_(std::move(folder)) {}
    int printNamed(const std::string& name) override {
        if (folder_.empty()) {
            std::cerr << "tavo popup: " << name << " is not printed: give --folder\n";
            return -1;
        }
        SaveTarget t;
        t.file = printFile(folder_, name);
        t.pdf = true;
        return saveStore(dw_.store(), t, 100) == 0 ? 1 : -1;
    }

private:
    const analytical::ReportSurface& dw_;
    std::string folder_;
};

// Whether the report of the code reads the year (a case whose arguments hold it).
bool takesYear(double code) {
    const predesigned::legacy::Case* c = predesigned::legacy::findCase(predesigned::legacy::viewCases(), code);
    if (!c) return false;
    for (const auto* args : {&c->args, &c->argsSecond})
        for (const leaf::Arg& a : *args)
            if (a.kind == leaf::Arg::Year) return true;
    return false;
}

int popupRun(const PopupOptions& o) {
    std::optional<SaveTarget> target;
    if (!o.file.empty()) {
        target = saveTarget("popup", o.file, o.format);
        if (!target) return kExitUsage;
    }
    if (o.file.empty() && !o.printAll && o.folder.empty())
        return usageError("popup", "give --save FILE, or --print-all with --folder DIR");
    if (o.printAll && o.folder.empty()) return usageError("popup", "--print-all writes into --folder DIR");
    if (o.year.empty() && takesYear(o.code)) return usageError("popup", "this report takes a year: give --year");
    if (!o.folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.folder, ec);
        if (ec) {
            std::cerr << "tavo popup: cannot make the folder " << o.folder << ": " << ec.message() << "\n";
            return kExitFailure;
        }
    }

    CliSession s(false);
    if (!s.open(o.conn, true) || !s.prepareIfNew("KARVO_R_PreRepInfo")) return kExitFailure;
    if (!o.year.empty() && !s.knownYear(o.year)) return kExitFailure;
    if (!o.district.empty() && !s.knownDistrict(o.district)) return kExitFailure;
    using Answer = rt::ConsoleServices::Answer;
    s.ui.answerWith(o.yes ? Answer::Yes : o.no ? Answer::No : Answer::Default);

    auto& g = s.g;
    // Without --district, the first district of the census in code order.
    std::optional<std::string> district = o.district;
    if (o.district.empty() && s.tran.selectInto("SELECT MIN(DistCd) FROM KARVO_District", {}, {&district}) != 0) {
        std::cerr << "tavo popup: the districts cannot be read: " << s.tran.SQLErrText << "\n";
        return kExitFailure;
    }
    if (district) g.isdistcd = district;
    // A block is one of the district's, as the batch window's lists offer it.
    if (!o.block.empty() && o.block != "00") {
        std::int64_t found = 0;
        if (s.tran.selectInto("SELECT COUNT(*) FROM KARVO_Block WHERE BlkCd = ? AND SUBSTR(BlkCd, 1, 4) = ?",
                              {o.block, district.value_or("")}, {&found}) != 0 ||
            found == 0)
            return usageError("popup",
                              "the block " + o.block + " is not a block of the district " + district.value_or(""));
    }
    g.isblk = o.block.empty() ? std::string("00") : o.block;
    if (!o.school.empty()) g.issch = o.school;
    if (!o.year.empty()) g.isyear = o.year;
    g.iilevel = static_cast<int>(o.level);
    if (o.mgt >= 0) g.iimgt = static_cast<int>(o.mgt);
    if (o.cat >= 0) g.iicat = static_cast<int>(o.cat);
    if (o.area >= 0) g.iirur = static_cast<int>(o.area);
    g.iiwith = static_cast<int>(o.with);

    analytical::StoreSurface dw(s.ctx);
    FolderHost host(dw, o.folder);
    predesigned::legacy::Popup w(s.ctx, dw, host);
    w.open(o.code);
    bool ran = w.runPosted();
    // The verification cards are printed by the opening itself: --print-all does not ask again.
    bool printedNothing = false;
    if (ran && o.printAll && !host.closed && !w.cardsRun) {
        ran = w.trigger("ue_printall") == 1;
        // A code printed over no block, school or pass (the window disables its Print All) prints
        // nothing: said, and not a success.
        printedNothing = w.printed + w.leftOut == 0;
        if (printedNothing)
            std::cerr << "tavo popup: --print-all: report " << o.code
                      << " is not printed over blocks, schools or passes; nothing was printed\n";
        else
            std::cout << w.printed << " report(s) printed into " << o.folder << ", " << w.leftOut << " without rows\n";
    }
    s.tran.commitOrRollback();
    if (w.cardsRun) {
        if (w.printed > 0) std::cout << w.printed << " verification card(s) printed into " << o.folder << "\n";
        return ran && w.printed > 0 ? 0 : kExitFailure;
    }
    if (!ran || host.closed || w.rows <= 0 || !dw.store().layout() || printedNothing) return kExitFailure;
    if (target) return saveStore(dw.store(), *target, dw.store().zoom());
    return 0;
}

}  // namespace

}  // namespace tavo::app
