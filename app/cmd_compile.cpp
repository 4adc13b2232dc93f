// tavo compile --db CONN --year YEAR (--district CODE ... | --all) [--family analytical|edi] [--yes]:
// the analytical (or development-index) run of the compilation window without a display.
#include <cctype>
#include <iostream>

#include "app/cli_session.h"
#include "app/commands.h"
#include "compile/driver.h"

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
    "usage: tavo compile --db CONN --year YEAR (--district CODE ... | --all) [--family analytical|edi] [--yes]\n";

}  // namespace

int cmdCompile(const ArgList& in) {
    ArgList args = in;
    const std::string conn = takeOption(args, "--db");
    const std::string year = takeOption(args, "--year");
    const std::vector<std::string> districts = takeOptions(args, "--district");
    const bool all = takeFlag(args, "--all");
    const std::string family = takeOption(args, "--family", "analytical");
    const bool yes = takeFlag(args, "--yes");
    if (!args.empty() || year.empty() || (all == !districts.empty()) ||
        (family != "analytical" && family != "edi")) {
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
    if (family == "edi") {
        c.rb_anarep = false;
        c.rb_edi = true;
    } else {
        c.cbx_schgrading = true;
        c.cbx_anaenr = true;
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
    } else {
        c.cbx_seldist = true;
        for (const auto& d : districts) c.lb_distsel.push_back(entry(d));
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
