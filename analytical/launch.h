#pragma once
// The report selection state as the analytical options dialog leaves it: its set-up defaults,
// the choices of its lists, then the launch (zero selectors to null, the block code dropped at
// district level for some codes, the common-schools box and the management group). The command
// line sets the state through it, as a user does through the dialog.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/globals.h"

namespace tavo::analytical {

struct DialogChoices {
    std::int32_t category = 0;  // the catalogue row's REP_CAT
    long long code = 0;         // the catalogue row's REP_CODE
    std::int32_t level = 0;     // "00 - State" ... "10 - City"
    std::int32_t type = 1;      // "1 - Absolute" ... "6 - All Blocks"
    std::string year;
    bool timeSeries = false;
    std::optional<std::string> district, block, cluster, school;
    std::int32_t mgt = 0;
    std::vector<std::int32_t> mgtGroup;  // a ticked management group (empty: not ticked)
    std::string mgtLabel;                // the group's caption ("": built from the names)
    std::int32_t schoolCat = 0;
    std::int32_t area = 0;
    std::int32_t with = 1;
    std::int32_t caste = 0;
    std::int32_t tchType = 1;
    std::int32_t tchSubject = 0;
    std::int32_t entryLevel = 1;
    std::optional<std::int32_t> entity, infoSystem;
    bool common = false;
};

// The report codes whose block code is dropped at district level.
bool dropsBlockAtDistrict(long long code);

// The launch's own writes, shared by the options dialog and launchSelection:
// a management, category or area of 0 (all) becomes null;
void nullAllSelectors(rt::ReportSelection& s);
// the block code is dropped at district level for the codes that drop it;
void dropBlockAtDistrict(rt::ReportSelection& s, long long code);
// the management group: a ticked box with members (the group's display text not empty) replaces
// the single management by the members in list order, under the trimmed caption; a ticked box
// without members changes nothing; an unticked box turns the group off and empties the caption.
void commitManagementGroup(rt::ReportSelection& s, bool ticked, bool hasMembers, const std::string& caption,
                           const std::vector<std::int32_t>& members);

// Writes the choices into the selection state as the dialog's set-up, its lists and the Show
// button do.
void launchSelection(rt::ReportSelection& s, const DialogChoices& c);

}  // namespace tavo::analytical
