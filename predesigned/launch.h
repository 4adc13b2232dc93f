#pragma once
// The selection state as the pre-designed options dialog leaves it for Show, for the command
// line: the level as its radios set it, the place as its lists take it (the first district of the
// list, and its first block, when none is named), the year, the phase group and the selectors
// ("All" by default).
#include <optional>
#include <string>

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

// Writes the selection state; "" or what is wrong (an unknown district or block).
std::string launchSelection(rt::Context& ctx, const DialogChoices& c);

}  // namespace tavo::predesigned
