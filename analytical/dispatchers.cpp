// The dispatcher events and window functions of the report window, by the names its post-open
// routine posts and its dispatchers call. One line per event or function.
#include "analytical/anareport.h"
#include "analytical/enr_dispatch.h"
#include "analytical/sch_dispatch.h"

namespace tavo::analytical {

void addDispatchers(AnaReport& w) {
    w.addEvent("ue_view_anarep_enr", enr::ue_view_anarep_enr);
    w.addEvent("ue_view_anarep_sch", sch::ue_view_anarep_sch);
}

}  // namespace tavo::analytical
