/*
 * Shows a master list by looking up the report code in a fixed table and retrieving the layout
 * named there. The table also says which arguments the layout takes; they are turned into values
 * just before the retrieval. The shared prologue runs first and the shared tail last, with the
 * steps a master list does not need switched off.
 */
#include "analytical/master_dispatch.h"

#include "analytical/code_table.h"

namespace tavo::analytical::master {

namespace {

using A = frame::Arg;
// Neighbouring status ranges share a number: 50 ends the range of code 14 and begins that of code
// 15.
const std::vector<Entry> kEntries = {
    {1, "dw_rpt_schcat", {}},
    {2, "dw_rpt_schmgt", {}},
    {3, "dw_rpt_resitype", {}},
    {4, "dw_rpt_medinstr", {}},
    {5, "dw_rpt_bldstatus", {}},
    {6, "dw_rpt_bndrywall", {}},
    {7, "dw_rpt_water", {}},
    {8, "dw_rpt_tchcaste", {}},
    {9, "dw_rpt_tchcat", {}},
    {10, "dw_rpt_tchaqual", {}},
    {11, "dw_rpt_tchpqual", {}},
    {12, "dw_rpt_tchclstaught", {}},
    {13, "dw_rpt_tchsubtaught", {}},
    // the report status list over four ranges of numbers, each from its first to its last
    {14, "dw_rep_status", {A::constant(1), A::constant(50)}},
    {15, "dw_rep_status", {A::constant(50), A::constant(80)}},
    {16, "dw_rep_status", {A::constant(80), A::constant(100)}},
    {17, "dw_rep_status", {A::constant(100), A::constant(200)}},
    {18, "dw_rpt_optanarep", {}},
    {19, "dw_rpt_EntityMaster", {A::Entity}},
};

}  // namespace

const std::vector<Entry>& entries() { return kEntries; }

const Entry* entryFor(int code) { return rowOf(kEntries, code); }

void ue_view_anarep_master(AnaReport& w) {
    const frame::Run run = frame::prologue(w);
    const rt::Globals& g = w.ctx().g;
    // In another category, or for a code without an entry, nothing is retrieved, but the
    // drill-down setting and the tail still run.
    if (g.iirep_cat == 9) {
        if (const Entry* e = entryFor(run.repCode)) frame::retrieve(w, e->layout, frame::argValues(e->args, g, run));
    }
    // A master list has no drill-down.
    w.host().enableDrillDown(false);
    frame::TailSteps ts;
    ts.mgt = frame::TailSteps::Mgt::Never;
    ts.tableNo = false;
    ts.skipCat5AndNull = false;
    frame::tail(w, run, ts);
}

}  // namespace tavo::analytical::master
