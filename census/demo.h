#pragma once
// A plausible demo census: one state with its districts, blocks, clusters, villages and schools,
// and five academic years of school records, each year in the tables of its census generation.
// The same options always give the same rows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavo::db {
class Transaction;
}

namespace tavo::census {

struct DemoOptions {
    int schools = 3000;
    std::uint64_t seed = 1;
    std::string stateCode = "23";  // two digits
    std::string stateName = "DEMO PRADESH";
    // Told now and then how many school years of all (schools times years) are written.
    std::function<void(long long done, long long total)> progress;
    // All of the census in one transaction, committed at its end (else one commit a year): an
    // interrupted run then leaves nothing of its own.
    bool oneTransaction = false;
    // Told the path of the temporary file an SQLite demo census is written to, before it is made.
    std::function<void(const std::string& path)> partialFile;
};

struct DemoSummary {
    int districts = 0, blocks = 0, clusters = 0, villages = 0, schools = 0;
    std::vector<std::string> years;
    long long rows = 0;  // rows written in all
};

// The academic years written, oldest first.
const std::vector<std::string>& demoYears();

// Creates the census tables when missing and writes the demo census into them, committing after
// each year. Returns 0, or the SQL code of the failing statement (its text in tr.SQLErrText; the
// open work is rolled back).
int generateDemo(db::Transaction& tr, const DemoOptions& opt, DemoSummary* summary = nullptr);

}  // namespace tavo::census

namespace tavo::census {

enum class DemoResult { Created, Refused, Failed };

// Creates a demo census database at conn: a file path or sqlite:PATH (a new SQLite file), or a
// PostgreSQL connect string. An existing file, or a PostgreSQL database that already holds census
// tables, is left alone (Refused) unless force is set; then the file is replaced, or the census
// tables are dropped and written afresh. message tells what happened or what went wrong.
// A new SQLite census is written beside its place under a temporary name (the file's name and
// ".partial") and moved into place when whole, so a run stopped half-way leaves the old file, or
// none; a temporary file left by a killed run is removed by the next run. On PostgreSQL the
// tables are dropped and written in one transaction: a run stopped half-way leaves the tables as
// they were before it.
std::string partialDemoPath(const std::string& file);
DemoResult createDemoDatabase(const std::string& conn, const DemoOptions& opt, bool force, DemoSummary& summary,
                              std::string& message);

}  // namespace tavo::census
