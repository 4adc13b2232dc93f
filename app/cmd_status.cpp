// tavo status --db CONN [--year YEAR]: each year's districts with their compiled marks (how many
// of a district's schools are marked to compile), and the compilation record of the year. Reads
// only.
#include <algorithm>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/cli_session.h"
#include "app/commands.h"
#include "catalogue/compiled_marks.h"
#include "platform/db/schema.h"

namespace tavo::app {

namespace {

struct StatusOptions {
    std::string conn, year;
    bool check = false;
};

// The census file's full check (CliSession::fileDamage: every page and every index against its
// table; an index that lost a row is damage a compilation reads through into other figures), with
// its answer printed.
bool checkFile(CliSession& s) {
    if (s.tran.backend() != db::BackendKind::SQLite) {
        std::cout << "File check: the database server keeps its own files\n";
        return true;
    }
    const std::vector<std::string> found = s.fileDamage(true);
    if (found.empty()) {
        std::cout << "File check: ok\n";
        return true;
    }
    std::cerr << "tavo status: the census file is damaged; do not trust a compilation of it:\n";
    for (const auto& f : found) std::cerr << "  " << f << "\n";
    return false;
}

int statusRun(const StatusOptions& o) {
    CliSession s(false);
    if (!s.open(o.conn, true)) return kExitFailure;
    if (o.check && !checkFile(s)) return kExitFailure;
    const bool census = db::tableExists(s.tran, "KARVO_KeyVar");
    s.tran.commitOrRollback();  // ends the read
    if (!census) {
        std::cerr << "tavo status: the database holds no census (no table KARVO_KeyVar)\n";
        return kExitFailure;
    }
    if (!o.year.empty()) {
        const bool known = s.knownYear(o.year);
        s.tran.commitOrRollback();
        if (!known) return kExitFailure;
    }
    std::vector<catalogue::YearMarks> marks;
    std::vector<catalogue::ProcessRecord> records;
    for (const Status& read :
         {catalogue::readMarks(s.tran, o.year, marks), catalogue::readRecords(s.tran, o.year, records)})
        if (!read.ok()) {
            std::cerr << "tavo status: " << read.error() << "\n";
            return kExitFailure;
        }
    size_t width = 0;
    for (const auto& y : marks)
        for (const auto& d : y.districts) width = std::max(width, d.name.size());
    for (size_t k = 0; k < marks.size(); ++k) {
        const auto& y = marks[k];
        int compiled = 0;
        for (const auto& d : y.districts) compiled += d.toCompile == 0 ? 1 : 0;
        std::cout << (k ? "\n" : "") << y.year << ": " << compiled << " of " << y.districts.size()
                  << " district(s) compiled\n";
        for (const auto& d : y.districts) {
            std::ostringstream line;
            line << "  " << d.code << "  " << std::left << std::setw(static_cast<int>(width)) << d.name << "  ";
            const char* schools = d.schools == 1 ? " school" : " schools";
            if (d.toCompile == 0)
                line << "compiled (" << d.schools << schools << ")";
            else
                line << "to compile (" << d.toCompile << " of " << d.schools << schools << " marked)";
            std::cout << line.str() << "\n";
        }
        bool any = false;
        for (const auto& r : records) {
            if (r.year != y.year) continue;
            std::cout << "  " << catalogue::processName(r.process) << ": " << r.date
                      << ", data modified since: " << (r.modified ? "Yes" : "No") << "\n";
            any = true;
        }
        // Only the school and village data runs keep a record; an analytical compile leaves the
        // marks above.
        if (!any && compiled > 0)
            std::cout << "  No school or village data run recorded for " << y.year
                      << "; the districts marked compiled above are compiled\n";
        else if (!any)
            std::cout << "  No district of " << y.year << " compiled yet, and no school or village data run recorded\n";
    }
    if (marks.empty()) std::cout << "The census holds no school of " << (o.year.empty() ? "any year" : o.year) << "\n";
    return 0;
}

}  // namespace

Run defineStatus(CLI::App& cmd) {
    auto o = std::make_shared<StatusOptions>();
    cmd.add_option("--db", o->conn, "The database")->required()->type_name("CONN");
    cmd.add_option("--year", o->year, "Only this academic year")->check(yearForm())->type_name("YEAR");
    cmd.add_flag("--check", o->check, "Check the census file for damage first (SQLite's integrity check)");
    return [o] { return statusRun(*o); };
}

}  // namespace tavo::app
