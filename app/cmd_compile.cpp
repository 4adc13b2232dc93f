// tavo compile --db CONN --year YEAR [--district CODE ... | --all] [--family FAMILY] [--tick BOXES] [--recomp]
// [--truncate] [--yes]: a run of the compilation window's "Proceed" without a display, or (--family recomp) the
// re-compilation window's marks followed by the compilation of what they marked.
#include <cctype>
#include <iostream>
#include <optional>
#include <vector>

#include "app/cli_session.h"
#include "app/commands.h"
#include "compile/driver.h"
#include "compile/recomp.h"

namespace tavo::app {

namespace {

bool validYear(const std::string& y) {
    if (y.size() != 7 || y[4] != '-') return false;
    for (size_t k = 0; k < y.size(); ++k)
        if (k != 4 && !std::isdigit(static_cast<unsigned char>(y[k]))) return false;
    return true;
}

bool validDistrict(const std::string& d) {
    if (d.size() != 4) return false;
    for (char ch : d)
        if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
    return true;
}

constexpr const char* kUsage =
    "usage: tavo compile --db CONN --year YEAR [--district CODE ... | --all] [--family FAMILY] [--tick BOXES] "
    "[--recomp] [--truncate] [--yes]\n"
    "  FAMILY: analytical (default), edi, school (pre-designed reports), village, brc (block report cards),\n"
    "          drc (district report cards), exam, repeaters, recomp (mark for re-compilation, then compile)\n"
    "  BOXES:  the ticked boxes of an analytical or edi run, from school, grading, enrolment, teacher,\n"
    "          joined by commas (analytical: school,grading,enrolment; edi: school)\n"
    "  the analytical, edi and recomp runs need --all or --district\n";

// The check boxes --tick names, or nullopt when a name is not one of them.
std::optional<std::vector<bool compile::CompileControls::*>> tickedBoxes(const std::string& list) {
    const std::pair<const char*, bool compile::CompileControls::*> known[] = {
        {"school", &compile::CompileControls::cbx_anasch},
        {"grading", &compile::CompileControls::cbx_schgrading},
        {"enrolment", &compile::CompileControls::cbx_anaenr},
        {"teacher", &compile::CompileControls::cbx_anatch}};
    std::vector<bool compile::CompileControls::*> out;
    size_t from = 0;
    for (;;) {
        const size_t comma = list.find(',', from);
        const std::string name = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        bool found = false;
        for (const auto& [n, box] : known)
            if (name == n) {
                out.push_back(box);
                found = true;
            }
        if (!found) return std::nullopt;
        if (comma == std::string::npos) return out;
        from = comma + 1;
    }
}

// The families and whether they compile per district.
bool perDistrict(const std::string& f) { return f == "analytical" || f == "edi" || f == "recomp"; }
bool knownFamily(const std::string& f) {
    for (const char* k : {"analytical", "edi", "school", "village", "brc", "drc", "exam", "repeaters", "recomp"})
        if (f == k) return true;
    return false;
}

}  // namespace

int cmdCompile(const ArgList& in) {
    ArgList args = in;
    const std::string conn = takeOption(args, "--db");
    const std::string year = takeOption(args, "--year");
    const std::vector<std::string> districts = takeOptions(args, "--district");
    const bool all = takeFlag(args, "--all");
    const std::string family = takeOption(args, "--family", "analytical");
    const bool yes = takeFlag(args, "--yes");
    const bool recomp = takeFlag(args, "--recomp");
    const bool truncate = takeFlag(args, "--truncate");
    const std::string tick = takeOption(args, "--tick");
    const auto boxes = tick.empty() ? std::optional<std::vector<bool compile::CompileControls::*>>() : tickedBoxes(tick);
    if (!tick.empty() && (!boxes || (family != "analytical" && family != "edi"))) {
        std::cerr << kUsage;
        return 2;
    }
    if (!args.empty() || year.empty() || !knownFamily(family) || (all && !districts.empty()) ||
        (perDistrict(family) && all == !districts.empty()) || (districts.size() > 1 && !perDistrict(family))) {
        std::cerr << kUsage;
        return 2;
    }
    if (!validYear(year)) {
        std::cerr << "tavo: the year must read like 2012-13\n";
        return 2;
    }
    for (const auto& d : districts)
        if (!validDistrict(d)) {
            std::cerr << "tavo: a district code has four characters, like 2301\n";
            return 2;
        }

    CliSession s(yes);
    if (!s.open(conn)) return 1;
    std::string statcd;
    if (s.tran.selectInto("SELECT DISTINCT SUBSTR(DistCd, 1, 2) FROM KARVO_District", {}, {&statcd}) == 0)
        s.g.gstatcd = statcd;

    compile::CompileDriver drv(s.ctx);
    compile::CompileControls& c = drv.c;
    c.lb_year = year;
    c.cbx_anasch = true;
    c.cbx_recomp = recomp;
    c.cbx_truncate = truncate;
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
    if (boxes) {
        c.cbx_anasch = c.cbx_schgrading = c.cbx_anaenr = c.cbx_anatch = false;
        for (auto box : *boxes) c.*box = true;
    }
    auto entry = [&](const std::string& code) {
        std::string name;
        s.tran.selectInto("SELECT DISTINCT DistName FROM KARVO_District WHERE DistCd = ?", {code}, {&name});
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
        cur.close();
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
        s.tran.commit();
        std::cout << "Marked for re-compilation: " << year << (all ? " (all districts)" : "") << "\n";
        if (!all && districts.size() == 1) {
            c.cbx_seldist = true;  // marked districts compile without the one-district question
            c.lb_distsel = {c.ddlb_stat};
        }
    }

    // One line per builder (the log) and one per block a builder reports.
    drv.onLog = [](const std::string& line) { std::cout << line << "\n" << std::flush; };
    std::string lastBlock;
    s.g.progressAr().changed = [&](const rt::ProgressAr& p) {
        if (!p.open || p.st_district.empty()) return;
        const std::string line = "  " + compile::trim(p.st_funname) + "  " + compile::trim(p.st_district);
        if (line == lastBlock) return;
        lastBlock = line;
        std::cout << line << "\n" << std::flush;
    };

    const bool ok = rt::runEvent(s.ctx, "clicked", [&] { drv.cb_proceed_clicked(); });
    if (!ok || drv.aborted() || !drv.failures().empty() || s.ui.errors() > 0) return 1;
    if (!drv.completed()) {
        std::cerr << "tavo: nothing compiled\n";
        return 1;
    }
    return 0;
}

}  // namespace tavo::app
