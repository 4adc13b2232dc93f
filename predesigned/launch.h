#pragma once
// The selection state as the pre-designed options dialog leaves it for Show, for the command
// line: the level as its radios set it, the place as its lists take it (the first district of the
// list, and its first block, when none is named), the year, the phase group and the selectors
// ("All" by default).
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/context.h"

namespace tavo::predesigned {

struct DialogChoices {
    double code = 0;
    int level = 1;  // 1 state, 2 district, 3 block
    std::optional<std::string> district, block, year, phase;
    int mgt = 7, cat = 4, area = 3, tchcat = 9;  // the "All" entries
};

// The records of a year changed since the last compilation: KARVO_KeyVar rows (KARVO_VilMaster
// rows for the village family) of the year whose mark is 0. Null when the count failed.
std::optional<long long> changedRecords(db::Transaction& t, const std::string& year, bool village);
// The two compile-check texts: at the year's choice, and the refusal at Show.
std::string modifiedWarning(const std::string& year);
std::string modifiedRefusal(const std::string& year);

// Why a report of the year cannot be shown now: "" when its records are compiled, else the
// failed count's text or the refusal; the transaction is ended.
std::string yearRefusal(db::Transaction& t, const std::string& year, bool village);

// The changed records of every year for the time series, which run over every compiled year: the
// years of the school run's record (process 1) whose records changed since, in order. Null when
// the count failed.
std::optional<std::vector<std::string>> changedYears(db::Transaction& t);
// The years as the refusals name them: "2010-11, 2011-12".
std::string yearList(const std::vector<std::string>& years);
// The time series' refusal naming the changed years ("" when none changed); the transaction is
// ended.
std::string seriesRefusal(db::Transaction& t);

// The levels the report list's mask offers a code (1 state, 2 district, 3 block), widest first:
// the options dialog checks the first. Empty for a code without a row of the list.
std::vector<int> offeredLevels(double code);

// The level given, else the one the dialog checks for the code (1 for a code without a row).
int chosenLevel(double code, const std::optional<long long>& level);

// What the command line's choices ask that the dialog cannot: a level the report's mask does not
// offer (the levels it offers named), a district at the state level, a block below the block
// level, a phase group the census does not hold (the groups named). "" when none.
std::string choicesRefusal(db::Transaction& t, const DialogChoices& c);

// The installation's state (gstatcd), as the main frame sets it when it opens.
void setInstallationState(rt::Context& ctx);

// Writes the selection state; "" or what is wrong (an unknown district or block).
std::string launchSelection(rt::Context& ctx, const DialogChoices& c);

}  // namespace tavo::predesigned
