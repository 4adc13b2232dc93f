#pragma once
// The master-list dispatcher ue_view_anarep_master: each code of the master lists (category 9)
// shows one fixed layout, retrieved without arguments, with a range of numbers (the report
// status list) or with the chosen master table (iientityid).
#include <optional>
#include <vector>

#include "analytical/dispatch_frame.h"

namespace tavo::analytical::master {

struct Entry {
    int code;
    const char* layout;
    frame::ArgList args;
};
const std::vector<Entry>& entries();
// The code's entry; nullptr for a code the table does not list.
const Entry* entryFor(int code);

void ue_view_anarep_master(AnaReport& w);

}  // namespace tavo::analytical::master
