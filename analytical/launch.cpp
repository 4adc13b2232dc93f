/*
 * Turns the choices of the options dialog into the report selection state. launchSelection first
 * copies the choices, then applies the launch adjustments through the three helpers, and last
 * overrides level and type for one group of reports. The helpers change the state in place, and
 * some read fields written earlier, so the order of the steps matters.
 */
#include "analytical/launch.h"

#include <algorithm>
#include <array>

namespace tavo::analytical {

bool dropsBlockAtDistrict(long long code) {
    static constexpr std::array<long long, 17> codes = {21, 24, 25, 26, 27, 28, 29, 30, 31,
                                                        32, 33, 34, 40, 41, 42, 45, 74};
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void nullAllSelectors(rt::ReportSelection& s) {
    for (auto* v : {&s.iimgt, &s.iicat, &s.iirur})
        if (*v && **v == 0) v->reset();
}

void dropBlockAtDistrict(rt::ReportSelection& s, long long code) {
    if (s.iilevel == 1 && dropsBlockAtDistrict(code)) s.isblk.reset();
}

void commitManagementGroup(rt::ReportSelection& s, bool ticked, bool hasMembers, const std::string& caption,
                           const std::vector<std::int32_t>& members) {
    if (!ticked) {
        // The earlier members stay in iimgt_array; only the flag and the caption show that the
        // group is off.
        s.ggroupmgt = false;
        s.gsmgtlabel = std::string();
        return;
    }
    if (!hasMembers) return;
    s.ggroupmgt = true;
    s.gsmgtlabel = caption;
    s.iimgt_array = members;
}

void launchSelection(rt::ReportSelection& s, const DialogChoices& c) {
    // the set-up and the lists
    s.iirep_cat = c.category;
    // Stands unless a block was chosen below. The other optional choices, when empty, leave the
    // state's earlier value in place.
    s.isblk = std::string("00");
    s.isyear = c.year;
    s.gtimeseries = c.timeSeries;
    if (c.district) s.isdistcd = *c.district;
    if (c.block) s.isblk = *c.block;
    if (c.cluster) s.iscls = *c.cluster;
    if (c.school) s.issch = *c.school;
    s.iimgt = c.mgt;
    s.iicat = c.schoolCat;
    s.iirur = c.area;
    s.iiwith = c.with;
    s.gicaste = c.caste;
    s.gitchtype = c.tchType;
    s.gitchsubject = c.tchSubject;
    s.gi_entrylevel = c.entryLevel;
    s.iirep_class = 1;
    if (c.entity) s.iientityid = *c.entity;
    if (c.infoSystem) s.giinfosystem = *c.infoSystem;
    // Show
    s.iilevel = c.level;
    s.iirep_type = c.type;
    s.iionlylist = 0;
    nullAllSelectors(s);
    // Reads iilevel, so it must come after the level has been written.
    dropBlockAtDistrict(s, c.code);
    s.gcommon = c.common;
    commitManagementGroup(s, !c.mgtGroup.empty(), !c.mgtGroup.empty(), c.mgtLabel, c.mgtGroup);
    // The list launch of the secondary-system reports.
    if (c.category == 8 && c.code < 46) {
        // Comes last so that it wins over the chosen level and type. The block step has already
        // used the chosen level: code 40 at level 1 loses its block and then runs at level 3.
        s.iilevel = 3;
        s.iirep_type = 5;
    }
}

}  // namespace tavo::analytical
