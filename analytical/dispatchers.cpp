// The dispatcher events and window functions of the report window, by the names its post-open
// routine posts and its dispatchers call. One line per event or function.
#include "analytical/anareport.h"
#include "analytical/compare_dispatch.h"
#include "analytical/consistency_dispatch.h"
#include "analytical/edi_dispatch.h"
#include "analytical/enr41_dispatch.h"
#include "analytical/enr_dispatch.h"
#include "analytical/enr_frame.h"
#include "analytical/master_dispatch.h"
#include "analytical/rawdata.h"
#include "analytical/relka_dispatch.h"
#include "analytical/repcards_dispatch.h"
#include "analytical/sch_dispatch.h"
#include "analytical/tch_dispatch.h"

namespace tavo::analytical {

void addDispatchers(AnaReport& w) {
    w.addEvent("ue_view_anarep_enr", enr::ue_view_anarep_enr);
    enrolment::addEvents(w);
    w.addEvent("ue_view_anarep_sch", sch::ue_view_anarep_sch);
    w.addEvent("Ue_View_AnaRep_Enr41To50", enr41::ue_view_anarep_enr41to50);
    w.addEvent("Ue_View_AnaRep_Tch", tch::ue_view_anarep_tch);
    w.addEvent("Ue_View_AnaRep_Master", master::ue_view_anarep_master);
    w.addEvent("Ue_View_AnaRep_RepCards", repcards::ue_view_anarep_repcards);
    w.addEvent("Ue_View_AnaRep_consistency", consistency::ue_view_anarep_consistency);
    w.addEvent("Ue_View_AnaRep_relka", relka::ue_view_anarep_relka);
    // Its value tells the school dispatcher whether its tail follows (0: a box already said why
    // nothing is shown).
    w.addFunction("wf_compare_reports", [](AnaReport& r, const rt::Args& a) {
        return rt::Value(compare::wf_compare_reports(r, a.empty() ? r.irepcode.value_or(0) : static_cast<int>(a[0].toInt())) ? 1 : 0);
    });
    w.addFunction("wf_edi", [](AnaReport& r, const rt::Args&) {
        edi::wf_edi(r);
        return rt::Value();
    });
    w.addFunction("wf_generate_rawdata2012", [](AnaReport& r, const rt::Args& a) {
        auto text = [&](size_t i) { return i < a.size() && !a[i].isNull() ? std::optional(a[i].toString()) : std::nullopt; };
        raw::wf_generate_rawdata2012(r, text(0), text(1));
        return rt::Value();
    });
    w.addFunction("wf_generate_rawdata", [](AnaReport& r, const rt::Args&) {
        raw::wf_generate_rawdata(r);
        return rt::Value();
    });
}

}  // namespace tavo::analytical
