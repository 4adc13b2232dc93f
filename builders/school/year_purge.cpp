// f_sch_byclosedstatus_2k6: marks the year's schools of unrecorded status as open and removes the
// year's rows of every closed school of the district from the base table and the census tables.
#include "builders/school/year_base.h"

namespace tavo::school_year {

namespace {

// In the order a school's rows are deleted; KARVO_KeyVar, which lists the closed schools, is
// deleted from last, so the other deletes can name the schools through it.
const char* const kPurged[] = {
    "KARVO_R_AnaRepByMCR", "KARVO_BldEqp",        "KARVO_Disability",     "KARVO_Disability912",
    "KARVO_EnrMedInstr",   "KARVO_EnrMedInstr912", "KARVO_EnrolAge",       "KARVO_EnrolAge912",
    "KARVO_Enrolment",     "KARVO_Enrolment912",   "KARVO_ExamResult",     "KARVO_ExamResult912",
    "KARVO_Master",        "KARVO_NewAdd",         "KARVO_NewAdd912",      "KARVO_PIncentives",
    "KARVO_PIncentives912", "KARVO_Repeaters",     "KARVO_Repeaters912",   "KARVO_Teacher",
    "KARVO_TotDisability", "KARVO_TotEnrolment",   "KARVO_TotPIncentives", "KARVO_TotUIncentives",
    "KARVO_UIncentives",   "KARVO_UIncentives912", "KARVO_KeyVar"};

}  // namespace

void purgeClosedSchools(rt::Context& ctx, const std::string& year) {
    if (!builders::confirmPurge(ctx, "Closed schools of district " + ctx.g.isstatcd.value_or(""), year)) return;
    builders::Run r(ctx, year);
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    ctx.ui.messageBox("ISSTATCD", r.district, rt::Icon::Information);
    std::optional<std::int64_t> n;
    // For the box only: the run's start below counts again.
    (void)r.tr.selectInto("SELECT COUNT(DISTINCT SUBSTR(SchCd, 1, 6)) FROM KARVO_KeyVar WHERE SUBSTR(SchCd, 1, 4) = ?",
                          {r.district}, {&n});
    ctx.ui.messageBox("TotDist", std::to_string(n.value_or(0)), rt::Icon::Information);
    r.start("SELECT COUNT(DISTINCT SUBSTR(SchCd, 1, 6)) FROM KARVO_KeyVar WHERE SUBSTR(SchCd, 1, 4) = ?", {r.district});
    r.labels(" F_SchByCat67", " Schools With Category 6 or 7", " S-95");
    r.tstatename = builders::readStateName(r.tr, r.district, r.year);
    if (r.tstatename.empty()) {
        r.fail("Error in Declaring District Cursor", r.tr.SQLErrText);
        return;
    }
    std::vector<builders::Block> blocks;
    if (!r.openBlocks("SELECT DISTINCT SUBSTR(k.SchCd, 1, 6), bl.BlkName FROM KARVO_KeyVar k JOIN KARVO_Block bl "
                      "ON bl.BlkCd = SUBSTR(k.SchCd, 1, 6) WHERE SUBSTR(k.DistCd, 1, 4) = ? ORDER BY 1, 2",
                      {r.district}, blocks))
        return;
    const std::string closed =
        "SELECT SchCd FROM KARVO_KeyVar WHERE SUBSTR(SchCd, 1, 6) = ? AND Ac_Year = ? AND SchStatus = 1";
    for (const auto& b : blocks) {
        r.enterBlock(b);
        r.status("Preparing database");
        if (!r.check(r.tr.execute("UPDATE KARVO_KeyVar SET SchStatus = 0 WHERE SchStatus IS NULL AND "
                                  "SUBSTR(SchCd, 1, 6) = ? AND Ac_Year = ?",
                                  {b.code, r.year}),
                     "Error in Declaring SchStatus Cursor"))
            return;
        db::ResultSet schools;
        if (r.tr.query(closed, {b.code, r.year}, schools) != 0) {
            r.fail("Error in Opening SchStatus Cursor");
            return;
        }
        r.status("Data Processing is in Progress...");
        if (!schools.rows.empty()) {
            r.status("Deleting School " + schools.rows.back()[0].toString());
            // A table missing from the database fails its delete unseen; the others go on.
            for (const char* t : kPurged)
                (void)r.tr.execute(std::string("DELETE FROM ") + t + " WHERE Ac_Year = ? AND SchCd IN (" + closed + ")",
                                   {r.year, b.code, r.year});
        }
        r.leaveBlock();
    }
    r.finish();
}

}  // namespace tavo::school_year
