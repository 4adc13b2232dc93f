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
DemoResult createDemoDatabase(const std::string& conn, const DemoOptions& opt, bool force, DemoSummary& summary,
                              std::string& message);

}  // namespace tavo::census
