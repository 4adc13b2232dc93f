// The host's builders that the compilation calls by name. Their inside belongs to the host
// application and is not described anywhere, so each is a stand-in that does the least its caller
// relies on:
//  - the thirteen pre-designed school report builders and the three village builders take the
//    academic year and do nothing (their callers read no result and look at no table of theirs);
//  - the nineteen district report-card builders write the district rows of the year (gyear) into
//    DRC_05061, once that table exists, so the district medium filler finds the rows it updates;
//    without the table they do nothing.
// The README lists them under what the system does not do.
#include "host/builders.h"

#include "platform/db/schema.h"
#include "platform/runtime/context.h"
#include "platform/runtime/signature.h"

namespace tavo::host {

const std::vector<std::string>& schoolReportBuilders() {
    static const std::vector<std::string> v = {
        "f_update",         "f_ts_sch_enr",        "f_ts_state_aggr",   "f_ts_bed",         "f_ts_sch_cat",
        "f_ts_sch_wrk",     "f_ts_sch_mgt_rururb", "f_sy_sch_tch",      "f_sy_sch_clrooms", "f_ts_tchprof_byage",
        "f_ts_enrbymgt",    "f_sy_selindicator",   "f_ts_sch_enr_last"};
    return v;
}

const std::vector<std::string>& villageBuilders() {
    static const std::vector<std::string> v = {"f_vil_summary", "f_vil_summary1", "f_vil_summary2"};
    return v;
}

const std::vector<std::string>& districtCardBuilders() {
    static const std::vector<std::string> v = {
        "data_reported_from", "f_keydata",       "f_p_indicators",     "f_p_enrolment",  "f_p_enrolment_pyear",
        "f_p_enr_scst",       "f_indicators",    "f_p_enr_dis",        "f_classroom",    "f_teacher_qual",
        "f_teacher_caste",    "f_p_examresult",  "f_p_incentives",     "f_p_incentives_up", "f_tlm_sdg_grant",
        "f_p_repeaters",      "f_p_grossness",   "f_rep_card_kitshed_sch_open2003", "f_p_ger"};
    return v;
}

void writeDistrictCardRows(rt::Context& ctx) {
    auto& t = ctx.tran_orcl;
    if (!ctx.g.gyear || !db::tableExists(t, "DRC_05061")) return;
    t.execute(
        "INSERT INTO DRC_05061 (statecd, statename, distcd, distname, ac_year) "
        "SELECT DISTINCT SUBSTR(d.DistCd, 1, 2), UPPER(d.StatName), d.DistCd, d.DistName, ? FROM KARVO_District d "
        "WHERE NOT EXISTS (SELECT 1 FROM DRC_05061 r WHERE r.distcd = d.DistCd AND r.ac_year = ?)",
        {db::Value(*ctx.g.gyear), db::Value(*ctx.g.gyear)});
    if (t.SQLCode == 0) t.commit();
    else t.rollback();
}

void registerBuilders(rt::Registry& reg) {
    // A library that holds a real builder of the same name keeps it.
    auto nothing = [](rt::Context&, const rt::Args&) { return rt::Value(); };
    for (const auto* list : {&schoolReportBuilders(), &villageBuilders()})
        for (const auto& name : *list)
            if (!reg.hasFunction(name)) {
                reg.addFunction(name, nothing, "host");
                rt::declareSignature(name, rt::Signature{{rt::ArgKind::Year}});
            }
    for (const auto& name : districtCardBuilders()) {
        if (reg.hasFunction(name)) continue;
        reg.addFunction(
            name,
            [](rt::Context& ctx, const rt::Args&) {
                writeDistrictCardRows(ctx);
                return rt::Value();
            },
            "host");
        rt::declareSignature(name, {});
    }
}

}  // namespace tavo::host
