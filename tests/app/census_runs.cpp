/*
 * Prepares one committed demo census per test, then starts and watches tavo as a child process
 * working on the same database. The fixture reads through its own connection, and each helper ends
 * its read with a rollback, so a later call starts a new transaction and can see what tavo has
 * committed since. SetUp fills the year and the district list that the other helpers rely on. A
 * spawned process has to be passed to waitTavo, which collects its exit status.
 */
#include "tests/app/census_runs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "catalogue/result_tables.h"
#include "census/demo.h"
#include "platform/db/text.h"
#include "platform/runtime/registry.h"
#include "tests/support/run_tavo.h"

namespace tavo::test {

void CensusRuns::SetUp() {
    dbx = std::make_unique<TestDb>(GetParam());
    dbx->connect(tran);
    census::DemoOptions opt;
    opt.schools = 901;  // two districts
    opt.seed = 18;
    ASSERT_EQ(census::generateDemo(tran, opt), 0) << tran.SQLErrText;
    catalogue::createResultTables(tran);
    // Another process can read the census and the result tables only once they are committed.
    ASSERT_EQ(tran.commit(), 0);
    year = census::demoYears().back();
    db::ResultSet rs;
    ASSERT_EQ(tran.query("SELECT DISTINCT DistCd FROM KARVO_KeyVar WHERE Ac_Year = ? ORDER BY 1", {year}, rs), 0);
    for (const auto& r : rs.rows) districts.push_back(r[0].toString());
    tran.rollback();  // no snapshot held while tavo writes
    ASSERT_GE(districts.size(), 2u);
}

std::vector<std::string> CensusRuns::compileArgs(bool yes) const {
    std::vector<std::string> a = {"compile", "--db",   dbx->connectString(), "--year", year,
                                  "--all",   "--tick", "school,grading"};
    if (yes) a.push_back("--yes");
    return a;
}

std::vector<std::string> CensusRuns::rowsOfEveryDistrict() {
    std::vector<std::string> out;
    for (const auto& d : districts) {
        const auto rows = rowsOf(d);
        out.insert(out.end(), rows.begin(), rows.end());
    }
    return out;
}

std::vector<std::string> CensusRuns::rowsOf(const std::string& dist) {
    std::vector<std::string> out;
    for (const auto& t : catalogue::resultTables()) {
        auto has = [&](const char* c) {
            return std::any_of(t.columns.begin(), t.columns.end(),
                               [&](const db::ColumnDef& d) { return text::lower(d.name) == text::lower(c); });
        };
        if (!has("AC_YEAR")) continue;
        // A table without a district column is matched on the first four characters of its school
        // code, so school 23010100101 belongs to district 2301.
        const char* where = has("DISTCD") ? "DISTCD = ?" : has("SCHCD") ? "SUBSTR(SCHCD, 1, 4) = ?" : nullptr;
        if (!where) continue;
        db::ResultSet rs;
        EXPECT_EQ(tran.query("SELECT * FROM " + t.name + " WHERE AC_YEAR = ? AND " + where, {year, dist}, rs), 0)
            << t.name << ": " << tran.SQLErrText;
        for (const auto& r : rs.rows) {
            std::string line = t.name;
            for (const auto& v : r) line += "|" + (v.isNull() ? std::string("null") : v.toString());
            out.push_back(line);
        }
    }
    tran.rollback();
    // The queries give no order, so sorting the lines makes two readings comparable whatever order
    // the backend returns.
    std::sort(out.begin(), out.end());
    return out;
}

std::string CensusRuns::mark(const std::string& dist) {
    std::int64_t lo = -1, hi = -1;
    EXPECT_EQ(tran.selectInto("SELECT MIN(Checkbit), MAX(Checkbit) FROM KARVO_KeyVar WHERE Ac_Year = ? AND DistCd = ?",
                              {year, dist}, {&lo, &hi}),
              0);
    tran.rollback();
    // One school at 0 and another at 1 give lo 0 and hi 1, hence "mixed".
    return lo == 1 && hi == 1 ? "compiled" : hi == 0 ? "to compile" : "mixed";
}

bool CensusRuns::insideADistrict() {
    return std::any_of(districts.begin(), districts.end(),
                       [&](const std::string& d) { return mark(d) == "to compile"; });
}

pid_t spawnTavo(const std::vector<std::string>& args, const std::string& outputFile) {
    const std::string path = tavoPath();
    std::vector<std::string> all = {path};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = outputFile.empty() ? ::open("/dev/null", O_WRONLY)
                                           : ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        std::vector<char*> argv;
        // The pointers refer to the strings in all, which must stay unchanged until execv.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    return pid;
}

int waitTavo(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A normal exit with 2 gives 2, while a kill by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace tavo::test
