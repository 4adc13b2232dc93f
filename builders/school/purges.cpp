// f_sch_byschstatus1 and f_sch_bycat67: the year's closed schools, or its schools of category 6
// or 7, deleted from the census, base and total tables of every state and district.
#include "builders/school/older.h"

#include "builders/run.h"
#include "census/tables.h"

namespace tavo::school {

namespace {

using builders::Block;
using builders::Run;

// In the order a school's rows are deleted.
const char* const kPurged[] = {
    "KARVO_R_AnaRepByMCR", "KARVO_KeyVar",       "KARVO_BldEqp",        "KARVO_Disability",     "KARVO_EnrMedInstr",
    "KARVO_EnrolAge",      "KARVO_Enrolment",    "KARVO_ExamResult",    "KARVO_Master",         "KARVO_NewAdd",
    "KARVO_PIncentives",   "KARVO_Repeaters",    "KARVO_Teacher",       "KARVO_TotDisability",  "KARVO_TotEnrolment",
    "KARVO_TotPIncentives", "KARVO_TotUIncentives", "KARVO_UIncentives"};

// Schools deleted by one statement a table.
constexpr size_t kSchoolsAStatement = 200;

}  // namespace

const std::vector<Purge>& purges() {
    static const std::vector<Purge> all = {
        {"f_sch_byschstatus1", "COALESCE(SchStatus, 1) = 1", " F_SchBySchStatus1",
         " Delete Closed Schools (With SchStatus = 1)", " S-94"},
        {"f_sch_bycat67", "SchCat = 6 OR SchCat = 7", " F_SchByCat67", " Schools With Category 6 or 7", " S-95"},
    };
    return all;
}

// The purge works over all states on its own transaction unit: the schools of each district are
// listed before their rows go, a deletion that fails stops it and takes back every deletion, and
// the one commit comes at the end. isstatcd is left as the caller set it.
void runPurge(rt::Context& ctx, const Purge& p, const std::string& year) {
    if (!builders::confirmPurge(ctx, std::string(p.fundescr).substr(1), year)) return;
    Run r(ctx, year);
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    db::ResultSet states;
    if (r.tr.query(std::string(census::kStateCodes) + " WHERE DistCd IS NOT NULL ORDER BY 1", {}, states) != 0) {
        r.fail("Error in Opening State Cursor");
        return;
    }
    const std::string schoolsSql = std::string("SELECT SchCd FROM KARVO_KeyVar WHERE SUBSTR(SchCd, 1, 4) = ? AND "
                                               "SchCd >= ? AND SchCd < ? AND Ac_Year = ? AND (") +
                                   p.condition + ") ORDER BY SchCd";
    for (const auto& st : states.rows) {
        const std::string state = st[0].toString();
        // A district listed twice is one district.
        std::optional<std::int64_t> n;
        const bool counted = r.tr.selectInto(
                                 "SELECT COUNT(DISTINCT DistCd) FROM KARVO_District WHERE "
                                 "SUBSTR(DistCd, 1, 2) = ?",
                                 {state}, {&n}) == 0;
        r.start(n);
        r.labels(p.funname, p.fundescr, p.repid);
        r.status("Initializing Districts");
        if (!counted) {
            r.fail("Error in Declaring District Cursor");
            return;
        }
        db::ResultSet districts;
        if (r.tr.query("SELECT DISTINCT DistCd, DistName, StatName FROM KARVO_District WHERE SUBSTR(DistCd, 1, 2) = ? "
                       "ORDER BY 1, 2, 3",
                       {state}, districts) != 0) {
            r.fail("Error in Opening District Cursor");
            return;
        }
        r.tdistcount = 0;
        for (const auto& d : districts.rows) {
            const std::string dist = d[0].toString();
            ++r.tdistcount;
            r.set(&rt::ProgressAr::st_state, " " + state + " - " + d[2].toString());
            r.set(&rt::ProgressAr::st_district, " " + dist + " - " + d[1].toString() + " - " +
                                                    std::to_string(r.tdistcount) + "/" + std::to_string(r.totdist));
            r.status(" Processing");
            r.status("Preparing database");
            db::ResultSet schools;
            if (r.tr.query(schoolsSql, {dist, dist, builders::nextCode(dist), r.year}, schools) != 0) {
                r.fail("Error in Opening SchCat Cursor");
                return;
            }
            r.status("Data Processing is in Progress...");
            for (size_t from = 0; from < schools.rows.size(); from += kSchoolsAStatement) {
                const size_t to = std::min(schools.rows.size(), from + kSchoolsAStatement);
                db::Values binds{r.year};
                std::string in;
                for (size_t i = from; i < to; ++i) {
                    r.status("Deleting School " + schools.rows[i][0].toString());
                    binds.push_back(schools.rows[i][0]);
                    in += i == from ? "?" : ", ?";
                }
                for (const char* t : kPurged) {
                    if (!r.check(r.tr.execute(
                                     std::string("DELETE FROM ") + t + " WHERE Ac_Year = ? AND SchCd IN (" + in + ")",
                                     binds),
                                 "Error in Deleting School " + schools.rows[from][0].toString()))
                        return;
                }
            }
            r.leaveBlock();
        }
    }
    r.finish();
}

}  // namespace tavo::school
