#pragma once
// The selection that reaches a leaf of the enrolment dispatchers on the compiled demo census:
// the demo's places (district 2301, block 230101, the given cluster), the leaf's level, type,
// management group, common-schools and information-system choices, managements 1 and 2 for a
// group, and the newest compiled year the leaf's code reaches. The entry level and a district of
// another state are the caller's to set.
#include <string>

#include "analytical/enr_frame.h"
#include "platform/runtime/globals.h"
#include "tests/support/demo_session.h"

namespace tavo::test {

inline void selectEnrolmentLeaf(rt::Globals& g, const leaf::Leaf& l, const std::string& cluster) {
    g = rt::Globals{};
    g.iirep_cat = 2;
    selectDemoPlaces(g, cluster);
    g.iilevel = l.reach.iilevel;
    g.iirep_type = l.reach.iirep_type;
    g.ggroupmgt = l.reach.ggroupmgt;
    g.iimgt_array = {1, 2};
    g.gcommon = l.reach.gcommon;
    g.giinfosystem = l.reach.giinfosystem;
    g.isyear = analytical::enrolment::yearReaching(l, {"2012-13", "2011-12"});  // the compiled years
}

}  // namespace tavo::test
