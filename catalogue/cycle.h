#pragma once
// The state's education cycle: the last primary class (4 or 5) and the last elementary class
// (7 or 8), kept in KARVO_Cycle per state and year and in KARVO_District per district.
#include <optional>
#include <string>

namespace tavo::db {
class Transaction;
}

namespace tavo::catalogue {

struct Cycle {
    int prLimit = 4;
    int uprLimit = 7;
};

inline bool validPrimary(int v) { return v == 4 || v == 5; }
inline bool validElementary(int v) { return v == 7 || v == 8; }

// The cycle stored for the state (statcd empty: the one state of the database): each limit from
// the newest KARVO_Cycle row of the state that holds a valid value, else from the state's
// districts, else nullopt for that limit.
struct StoredCycle {
    std::optional<int> prLimit, uprLimit;
};
StoredCycle storedCycle(db::Transaction& tr, const std::string& statcd);

// Writes the cycle to every KARVO_Cycle row and every district of the state, committing after
// each table; false (rolled back, the database's text in tr.SQLErrText) when a step fails.
[[nodiscard]] bool saveCycle(db::Transaction& tr, const std::string& statcd, const Cycle& c);

// Inserts the KARVO_Cycle row of the year for each state of KARVO_District that has none, with
// the limits most of its districts hold (a limit no district holds in range gives 5 and 8).
void insertCycleRows(db::Transaction& tr, const std::string& year);

}  // namespace tavo::catalogue
