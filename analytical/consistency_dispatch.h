#pragma once
// The consistency-check dispatcher ue_view_anarep_consistency: each of the 25 codes lists the
// schools by one recorded item, this year against the year before, filtered by management,
// category and area as its row says.
#include <optional>
#include <string>
#include <vector>

#include "analytical/dispatch_frame.h"

namespace tavo::analytical::consistency {

struct Entry {
    int code;
    const char* layout;
    frame::ArgList args;  // year and previous year first
};
const std::vector<Entry>& entries();
const Entry* entryFor(int code);

// Why a list over `sql` (a layout's selection) cannot compare `year` with `prevYear`: "" when it
// can, else the first census table it joins that holds no row of the year it is joined on (the
// previous year where the join names :TPrevYear, else the year), named in the no-rows box. Without
// those rows every school would read blank or "Changed".
std::string comparedYearNotHeld(db::Transaction& t, const std::string& sql, const std::optional<std::string>& year,
                                const std::optional<std::string>& prevYear);

void ue_view_anarep_consistency(AnaReport& w);

}  // namespace tavo::analytical::consistency
