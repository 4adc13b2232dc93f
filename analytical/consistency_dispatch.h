#pragma once
// The consistency-check dispatcher ue_view_anarep_consistency: each of the 25 codes lists the
// schools by one recorded item, this year against the year before, filtered by management,
// category and area as its row says.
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

void ue_view_anarep_consistency(AnaReport& w);

}  // namespace tavo::analytical::consistency
