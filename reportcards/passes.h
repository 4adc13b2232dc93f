#pragma once
// The report-card passes: each fills a few columns of the DRC_05061 rows of one level (the block
// rows, Levels 3, or the district rows, Levels 0) from one grouped query over the census.
//
// A pass is data (its query, the columns its values go to, the titles of its boxes); one runner
// does for every pass what the fillers do: checks the query, opens it, reads its first row and
// then, per unit, updates the unit's row with each value (0 for null), closes and commits.
#include <optional>
#include <string>
#include <vector>

namespace tavo::rt { struct Context; }

namespace tavo::reportcards {

enum class Level { Block, District };

// The Levels value of a level's rows.
int levelsOf(Level l);

// A bound value of a pass's query, in placeholder order.
enum class Bind {
    Year,      // the year whose rows are written
    ReadYear,  // the year the query reads (an earlier year for the earlier-year passes)
    State,     // the two-character state code
};

struct Pass {
    std::string cursor;  // the cursor's name (its boxes name it)
    // The unit each query row belongs to, per level: a block code or a district code. "{unit}"
    // in the other texts stands for it.
    std::string blockUnit = "k.BlkCd";
    std::string districtUnit = "k.DistCd";
    std::string from;                  // FROM clause, the key table aliased k where it is read
    std::string where;                 // WHERE clause with ? placeholders
    std::vector<Bind> binds = {Bind::ReadYear, Bind::State};
    std::vector<std::string> values;   // one aggregate per target column
    std::vector<std::string> columns;  // target columns of DRC_05061
    // Box titles (after modname). An empty opening title: a failed open is shown under the
    // fetching title, as a failure of the first fetch.
    std::string declaring, opening, fetching, update;
    bool setsFlagError = false;        // every box of the pass also sets flagerror to 1
};

struct PassArgs {
    std::string year;      // the rows written
    std::string readYear;  // the year read
    std::string state;
    Level level = Level::Block;
};

// The SELECT a pass runs at a level: the unit, then the values.
std::string passSelect(const Pass& p, Level level);

// Runs one pass. Returns false when a statement of it failed (its box was shown).
bool runPass(rt::Context& ctx, const Pass& p, const PassArgs& a);
// Runs the passes in order, under the busy pointer; the arrow pointer after the last.
void runPasses(rt::Context& ctx, const std::vector<Pass>& passes, const PassArgs& a);

// The message box of a failed report-card statement: modname + title, the error text of tran_orcl.
void failureBox(rt::Context& ctx, const std::string& title, bool setsFlagError = false);

}  // namespace tavo::reportcards
