// f_sch_anarepbymcr and f_sch_anarepbymcr_tch: the older school-level base table of a district
// and year (category, management, area, classrooms, enrolment of classes 1 to 8 and teachers by
// sex), and the recount of every base row's teachers of the year.
#include "builders/school/older.h"

#include "builders/run.h"

namespace tavo::school {

namespace {

using builders::Block;
using builders::Run;

// The classes' totals of a sex, each empty total as 0 (0 without a totals row).
std::string totals(const char* sex) {
    std::string s;
    for (int c = 1; c <= 8; ++c)
        s += (s.empty() ? "COALESCE(t.C" : " + COALESCE(t.C") + std::to_string(c) + "_Tot" + sex + ", 0)";
    return s;
}

// Teachers by sex, counted by serial number: 1 men, 2 women, 9 or empty not recorded.
const char* kTeacherSums =
    "SUM(CASE WHEN Sex = 1 AND SlNo IS NOT NULL THEN 1 ELSE 0 END) AS m, "
    "SUM(CASE WHEN Sex = 2 AND SlNo IS NOT NULL THEN 1 ELSE 0 END) AS f, "
    "SUM(CASE WHEN COALESCE(Sex, 9) = 9 AND SlNo IS NOT NULL THEN 1 ELSE 0 END) AS nr";

// The block's codes: the prefix test and the range that lets the index find them. A server gets
// the test wrapped so that its planner does not count it on top of the range it repeats (it would
// expect a handful of schools and look each one up in the joined tables).
std::string blockCodes(const std::string& alias, bool server) {
    std::string s = server ? "COALESCE(SUBSTR(#.SchCd, 1, 6) = :blk, FALSE) AND #.SchCd >= :blk AND #.SchCd < :nxt"
                           : "SUBSTR(#.SchCd, 1, 6) = :blk AND #.SchCd >= :blk AND #.SchCd < :nxt";
    for (size_t p; (p = s.find('#')) != std::string::npos;) s.replace(p, 1, alias);
    return s;
}

// The block's base rows: every school of the year that is not closed (status 0 or not
// recorded), with its teachers. An empty category, management or area is stored as 9 (not
// recorded): the table takes no empty code, and one school's gap must not cost its block.
std::string blockInsert(bool server) {
    return "INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Tot_Cls, Enr_B, Enr_G, Tch_M, "
           "Tch_F, Tch_NR) SELECT k.SchCd, k.Ac_Year, COALESCE(k.SchCat, 9), COALESCE(k.SchMgt, 9), "
           "COALESCE(k.RurUrb, 9), COALESCE(b.ClRooms, 0), " +
           totals("B") + ", " + totals("G") +
           ", COALESCE(tc.m, 0), COALESCE(tc.f, 0), COALESCE(tc.nr, 0) FROM KARVO_KeyVar k "
           "LEFT JOIN KARVO_BldEqp b ON b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year "
           "LEFT JOIN KARVO_TotEnrolment t ON t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year "
           "LEFT JOIN (SELECT x.SchCd, " +
           kTeacherSums + " FROM KARVO_Teacher x WHERE x.Ac_Year = :yr AND " + blockCodes("x", server) +
           " GROUP BY x.SchCd) tc ON tc.SchCd = k.SchCd WHERE " + blockCodes("k", server) +
           " AND k.Ac_Year = :yr AND COALESCE(k.SchStatus, 0) = 0";
}

// A teacher count of the base rows, each from the school's teachers of the year.
std::string teacherCount(const char* sex) {
    return std::string("(SELECT COUNT(t.SlNo) FROM KARVO_Teacher t WHERE t.SchCd = KARVO_R_AnaRepByMCR.SchCd AND "
                       "t.Ac_Year = KARVO_R_AnaRepByMCR.Ac_Year AND ") +
           sex + ")";
}

}  // namespace

void olderBaseTable(rt::Context& ctx, const std::string& year) {
    Run r(ctx, year);
    r.start(builders::countBlocks(r.tr, "KARVO_KeyVar", r.district, ""));
    r.labels(" F_Sch_AnaRepByMCR", " Schools With Enrolnment, Classrooms, Teachers", " S-99");
    r.tstatename = builders::readStateName(r.tr, r.district, r.year);
    const std::string next = builders::nextCode(r.district);
    if (!r.deleteOldRows({{"DELETE FROM KARVO_R_AnaRepByMCR WHERE Ac_Year = ? AND SUBSTR(SchCd, 1, 4) = ? AND "
                           "SchCd >= ? AND SchCd < ?",
                           {r.year, r.district, r.district, next}}}))
        return;
    std::vector<Block> blocks;
    if (!r.openDistrictBlocks("KARVO_KeyVar", false, blocks)) return;
    const std::string insert = blockInsert(r.tr.backend() == db::BackendKind::PostgreSQL);
    for (const auto& b : blocks) {
        r.enterBlock(b, true);
        r.status("Preparing database");
        const db::Values binds{b.code, builders::nextCode(b.code), r.year};
        if (r.tr.execute(insert, {r.year, b.code, builders::nextCode(b.code)}) != 0) {
            r.box("Error in Insert", r.tr.SQLErrText);
            r.fail("Error in Declaring School Cursor");
            return;
        }
        // The block's schools, as the school cursor lists them.
        db::ResultSet schools;
        if (r.tr.query("SELECT SchCd FROM KARVO_R_AnaRepByMCR WHERE SUBSTR(SchCd, 1, 6) = ? AND SchCd >= ? AND "
                       "SchCd < ? AND Ac_Year = ? ORDER BY SchCd",
                       binds, schools) != 0) {
            r.fail("Error in Opening School Cursor");
            return;
        }
        for (const auto& s : schools.rows) r.status("Data Processing for " + s[0].toString() + " is in Progress...");
        r.leaveBlock();
    }
    r.finish();
}

void olderBaseTeachers(rt::Context& ctx, const std::string& year) {
    Run r(ctx, year);
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    std::vector<Block> states;
    if (!r.openBlocks("SELECT DISTINCT SUBSTR(DistCd, 1, 2), StatName FROM KARVO_District ORDER BY 1, 2", {}, states,
                      "Error in Opening State Cursor"))
        return;
    const std::string update =
        "UPDATE KARVO_R_AnaRepByMCR SET Tch_M = Tch_M + " + teacherCount("t.Sex = 1") + ", Tch_F = Tch_F + " +
        teacherCount("t.Sex = 2") + ", Tch_NR = Tch_NR + " + teacherCount("COALESCE(t.Sex, 9) = 9") +
        " WHERE SUBSTR(SchCd, 1, 4) = ? AND SchCd >= ? AND SchCd < ? AND Ac_Year = ? AND EXISTS (SELECT 1 FROM "
        "KARVO_KeyVar k WHERE k.SchCd = KARVO_R_AnaRepByMCR.SchCd AND k.Ac_Year = KARVO_R_AnaRepByMCR.Ac_Year AND "
        "COALESCE(k.SchMgt, 9) = KARVO_R_AnaRepByMCR.SchMgt AND COALESCE(k.SchCat, 9) = KARVO_R_AnaRepByMCR.SchCat "
        "AND COALESCE(k.RurUrb, 9) = KARVO_R_AnaRepByMCR.RurUrb)";
    for (const auto& st : states) {
        const std::string next = builders::nextCode(st.code);
        if (!r.check(r.tr.execute("UPDATE KARVO_R_AnaRepByMCR SET Tch_M = 0, Tch_F = 0, Tch_NR = 0 WHERE "
                                  "SUBSTR(SchCd, 1, 2) = ? AND SchCd >= ? AND SchCd < ? AND Ac_Year = ?",
                                  {st.code, st.code, next, r.year}),
                     "Error in Update (Initializing Zero) to " + st.code))
            return;
        // A district listed twice is one district.
        std::optional<std::int64_t> n;
        const bool counted = r.tr.selectInto(
                                 "SELECT COUNT(DISTINCT DistCd) FROM KARVO_District WHERE "
                                 "SUBSTR(DistCd, 1, 2) = ?",
                                 {st.code}, {&n}) == 0;
        r.start(n);
        r.labels(" F_Sch_AnaRepByMCR_Tch", " Schools With Teachers", " S-99");
        r.status("Initializing Districts");
        if (!counted) {
            r.fail("Error in Declaring District Cursor");
            return;
        }
        std::vector<Block> districts;
        if (!r.openBlocks("SELECT DISTINCT DistCd, DistName FROM KARVO_District WHERE SUBSTR(DistCd, 1, 2) = ? "
                          "ORDER BY 1, 2",
                          {st.code}, districts))
            return;
        r.tdistcount = 0;
        for (const auto& d : districts) {
            ++r.tdistcount;
            r.set(&rt::ProgressAr::st_state, " " + st.code + " - " + st.name);
            r.set(&rt::ProgressAr::st_district, " " + d.code + " - " + d.name + " - " + std::to_string(r.tdistcount) +
                                                    "/" + std::to_string(r.totdist));
            r.status(" Processing");
            r.status("Preparing database");
            // A base row whose codes are no longer its school's keeps its zero counts.
            if (!r.check(r.tr.execute(update, {d.code, d.code, builders::nextCode(d.code), r.year}),
                         "Error in Update of " + d.code))
                return;
            r.leaveBlock();
        }
    }
    r.finish();
}

}  // namespace tavo::school
