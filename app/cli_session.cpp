#include "app/cli_session.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "app/file_check.h"
#include "catalogue/setup.h"
#include "host/libraries.h"
#include "platform/db/schema.h"

namespace tavo::app {

bool CliSession::open(const std::string& conn, bool readOnly) {
    host::loadLibraries(registry, host::defaultLayoutRoot());
    if (conn.empty()) {
        std::cerr << "tavo: --db CONN is required\n";
        return false;
    }
    // A command that writes first looks, through a connection that only reads, whether the
    // database holds a census: opening an SQLite file for writing already sets its journal mode,
    // which writes into the file.
    if (tran.connect(db::ConnectParams{conn, {}, {}, true}) != 0) {
        std::cerr << "tavo: cannot connect to the database: " << tran.SQLErrText << "\n";
        return false;
    }
    g.cnt_string = conn;
    readOnly_ = readOnly;
    return readOnly || reopenForWriting();
}

bool CliSession::holdsCensus() {
    const bool census = db::tableExists(tran, "KARVO_Master") && db::tableExists(tran, "KARVO_District");
    tran.commitOrRollback();  // ends the read
    return census;
}

bool CliSession::reopenForWriting(const std::string& needs) {
    // The result tables are made for a census: a database without one (a new or empty file, an
    // unrelated database) is left as it was.
    if (!holdsCensus()) {
        std::cerr << command
                  << ": the database holds no census (no KARVO_Master and KARVO_District tables); "
                     "nothing was written into it. Make one with tavo demo-db, or give the census database.\n";
        return false;
    }
    tran.disconnect();
    if (tran.connect(db::ConnectParams{g.cnt_string, {}, {}, false}) != 0) {
        std::cerr << "tavo: cannot connect to the database" << (needs.empty() ? "" : " for writing") << ": "
                  << tran.SQLErrText << "\n";
        if (!needs.empty()) std::cerr << "tavo: " << needs << "\n";
        return false;
    }
    readOnly_ = false;
    return true;
}

bool CliSession::prepare() {
    const int before = ui.errors();
    (void)tran.takeRefusal();
    const bool ok = rt::runEvent(ctx, "ue_postopen", [&] { catalogue::runSetup(ctx); });
    if (!ok || ui.errors() > before) {
        // The steps of the set-up go on after a failure: the first write the database refused is
        // the cause (the boxes name what failed last).
        std::string why = tran.takeRefusal();
        if (why.rfind("ERROR:  ", 0) == 0) why.erase(0, 8);
        std::cerr << "tavo: the result tables could not be prepared" << (why.empty() ? "" : ": " + why) << "\n";
        return false;
    }
    return true;
}

bool CliSession::takeCompileLock() {
    std::string why;
    if (lock.take(tran, why) == compile::CompileLock::Result::Taken) return true;
    std::cerr << "tavo: " << why << "\n";
    return false;
}

bool CliSession::prepareIfNew(const std::string& catalogueTable) {
    const bool prepared = db::tableExists(tran, catalogueTable);
    tran.commitOrRollback();  // ends the read, so that nothing is left open for a read-only command
    if (prepared) return true;
    if (readOnly_ && !reopenForWriting("the database was never prepared for reports (it has no " + catalogueTable +
                                       "): its result tables and report catalogue are written into it once, "
                                       "by tavo setup where the database can be written"))
        return false;
    return prepare();
}

std::vector<std::string> CliSession::fileDamage(bool full) {
    if (tran.backend() != db::BackendKind::SQLite) return {};
    if (full && !tran.databaseFile().empty()) return fileDamageOf(tran.connectParams());
    db::ResultSet rs;
    const int rc = tran.query(full ? "PRAGMA integrity_check(20)" : "PRAGMA quick_check(20)", {}, rs);
    tran.commitOrRollback();
    std::vector<std::string> found;
    if (rc != 0) found.push_back(tran.SQLErrText);
    for (const auto& r : rs.rows)
        if (!r.empty() && r[0].toString() != "ok") found.push_back(r[0].toString());
    return found;
}

namespace {

std::string listed(const std::vector<std::string>& values) {
    if (values.empty()) return "none";
    std::string out;
    const size_t shown = std::min<size_t>(values.size(), 12);
    for (size_t k = 0; k < shown; ++k) out += (k ? ", " : "") + values[k];
    if (shown < values.size()) out += " ... (" + std::to_string(values.size()) + " in all)";
    return out;
}

}  // namespace

bool CliSession::knownYear(const std::string& year) {
    // The years of the school records, and of the key table the runs read.
    auto years = db::columnOf(tran, "SELECT DISTINCT Ac_Year FROM KARVO_Master ORDER BY Ac_Year");
    for (const auto& y : db::columnOf(tran, "SELECT DISTINCT Ac_Year FROM KARVO_KeyVar ORDER BY Ac_Year"))
        if (std::find(years.begin(), years.end(), y) == years.end()) years.push_back(y);
    std::sort(years.begin(), years.end());
    if (std::find(years.begin(), years.end(), year) != years.end()) return true;
    std::cerr << "tavo: the year " << year << " is not in the database (its years: " << listed(years) << ")\n";
    return false;
}

bool CliSession::knownDistrict(const std::string& code) {
    const auto codes = db::columnOf(tran, "SELECT DISTINCT DistCd FROM KARVO_District ORDER BY DistCd");
    if (std::find(codes.begin(), codes.end(), code) != codes.end()) return true;
    std::cerr << "tavo: the district " << code << " is not in the database (its districts: " << listed(codes)
              << ")\n";
    return false;
}

}  // namespace tavo::app
