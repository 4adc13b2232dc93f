#include "catalogue/preparation.h"

#include <array>
#include <map>
#include <tuple>

#include "platform/db/dialect.h"
#include "platform/db/academic_year.h"

namespace tavo::catalogue {

namespace {

const char* kPopulationCounts =
    "TOT610B, TOT610G, TOT1113B, TOT1113G, SC610B, SC610G, SC1113B, SC1113G, ST610B, ST610G, ST1113B, ST1113G, "
    "OBC610B, OBC610G, OBC1113B, OBC1113G, GEN610B, GEN610G, GEN1113B, GEN1113G, MIN_610B, MIN_610G, MIN_1113B, "
    "MIN_1113G";

std::string zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? ", 0" : "0";
    return s;
}

struct Level {
    const char* master;
    const char* code;
};
// The location master and its code column per level; nullptr past the last level.
const Level* level(std::int64_t l) {
    static const Level levels[] = {{"KARVO_District", "DistCd"}, {"KARVO_Block", "BlkCd"}, {"KARVO_Village", "VilCd"}};
    return l >= 0 && l <= 2 ? &levels[l] : nullptr;
}

// One zero row per place of the level that has none for the year, then COMMIT. The level is a
// constant of the statement (one of three numbers); the year is bound. False when a step fails,
// its error still on the transaction for the box (which rolls back).
bool seedPopulation(db::Transaction& tr, const std::string& table, const std::string& year, std::int64_t l) {
    const Level* lv = level(l);
    const std::string lvl = std::to_string(l);
    return tr.execute("INSERT INTO " + table + " (BVHCODE, AC_YEAR, CODEID, " + kPopulationCounts +
                          ") SELECT DISTINCT m." + lv->code + ", ?, " + lvl + ", " + zeros(24) + " FROM " + lv->master +
                          " m WHERE NOT EXISTS (SELECT 1 FROM " + table + " p WHERE p.BVHCode = m." + lv->code +
                          " AND p.Ac_Year = ? AND p.CodeId = " + lvl + ")",
                      {year, year}) == 0 &&
           tr.commit() == 0;
}

// The box of a failed step of population data entry.
void populationFailed(rt::Context& ctx) {
    const std::string error = ctx.tran_orcl.SQLErrText;
    ctx.tran_orcl.rollback();
    ctx.ui.messageBox("Reports", "The population rows could not be written.\r\n" + error, rt::Icon::StopSign);
}

}  // namespace

void insertPopulationAll(rt::Context& ctx, const std::string& year, std::int64_t l) {
    if (!level(l)) {
        ctx.ui.messageBox("Reports", "Population data can be entered only for District / Block / Village Level from this Module.");
        return;
    }
    if (!seedPopulation(ctx.tran_orcl, "KARVO_Population_All", year, l)) populationFailed(ctx);
}

void insertPop4CompRate(rt::Context& ctx, const std::string& year, std::int64_t l) {
    if (!level(l)) {
        ctx.ui.messageBox("Reports",
                          "Population data of Age 10 for Completion Rate data can be entered only for District / Block / "
                          "Village Level from this Module.");
        return;
    }
    auto& tr = ctx.tran_orcl;
    if (!seedPopulation(tr, "KARVO_Pop4CompRate", year, l)) return populationFailed(ctx);
    // The age-wise figures (ages 6 to 15) of the districts, and of the blocks as well: the age-wise
    // entry grid of the block level lists the rows of its level, which the district seeding alone
    // left without any. The villages enter no age-wise figures.
    if (l == 2) return;
    const Level* lv = level(l);
    const std::string lvl = std::to_string(l);
    for (int age = 6; age <= 15; ++age)
        if (tr.execute("INSERT INTO KARVO_PopDropByAge (BVHCODE, AC_YEAR, CODEID, ENTITYID, AGEID, GENB, GENG, SCB, "
                       "SCG, STB, STG, OBCB, OBCG, MINB, MING, V1B, V1G, V2B, V2G, V3B, V3G) SELECT DISTINCT m." +
                           std::string(lv->code) + ", ?, " + lvl + ", 1, ?, " + zeros(16) + " FROM " + lv->master +
                           " m WHERE NOT EXISTS (SELECT 1 FROM KARVO_PopDropByAge p WHERE p.BVHCode = m." + lv->code +
                           " AND p.Ac_Year = ? AND p.CodeId = " + lvl + " AND p.EntityId = 1 AND p.AgeId = ?)",
                       {year, age, year, age}) != 0)
            return populationFailed(ctx);
    if (tr.commit() != 0) populationFailed(ctx);
}

void processEnrMedInstr(db::Transaction& tr, const std::string& year, const std::optional<std::string>& district) {
    std::string sum;
    for (int c = 1; c <= 12; ++c)
        for (const char* s : {"_B", "_G"}) sum += std::string(sum.empty() ? "" : " + ") + "COALESCE(C" + std::to_string(c) + s + ", 0)";
    auto cur = tr.declare("SELECT DISTINCT SUBSTR(SchCd, 1, 4) FROM KARVO_EnrMedInstr WHERE Ac_Year = ? AND "
                          "SUBSTR(SchCd, 1, 4) LIKE COALESCE(?, '') || '%'");
    // A step that fails ends the clean-up, rolled back: the rows it leaves are removed by the next.
    if (cur.open({year, district ? db::Value(*district) : db::Value()}) != 0) {
        tr.rollback();
        return;
    }
    std::string dist;
    int rc = 0, fetched = 0;
    while (rc == 0 && (fetched = cur.fetch({&dist})) == 0)
        rc = tr.execute(
            "DELETE FROM KARVO_EnrMedInstr WHERE Ac_Year = ? AND SUBSTR(SchCd, 1, 4) = ? AND " + sum + " = 0",
            {year, dist});
    // The close sets the codes afresh: a fetch that failed is known by its own result.
    if (cur.close() != 0 || rc != 0 || fetched != 100 || tr.commit() != 0) tr.rollback();
}

bool rteCompliance(db::Transaction& tr, const std::optional<std::string>& year, const std::string& code) {
    (void)tr.executeImmediate("Drop Table RTE_Complaint");  // the last run's table, when there is one
    // Year and code are carried in the DDL as literals, so both must have their form first.
    const auto y = year ? db::Dialect::quoteYear(*year) : std::nullopt;
    const auto c = code.empty() ? std::optional<std::string>("''") : db::Dialect::quoteCode(code);
    if (!y || !c) {
        tr.commitOrRollback();
        return false;
    }
    std::string enr;
    for (const char* s : {"B", "G"})
        for (int cls = 1; cls <= 8; ++cls) enr += std::string(enr.empty() ? "" : " + ") + "e.C" + std::to_string(cls) + "_Tot" + s;
    const std::string grouped =
        "k.SchCd, k.Ac_Year, k.SchCat, k.SchMgt, b.Toilet_C, b.Toilet_G, b.ToiletB, b.Water, b.Ramps_YN, "
        "b.BndryWall, b.PGround_YN, b.BookBank_YN, " + enr + ", b.ClRooms, b.ClsUnderConst";
    std::string sql =
        "CREATE TABLE RTE_Complaint AS SELECT k.SchCd AS Schcd, k.Ac_Year AS Ac_Year, k.SchCat AS Schcat, "
        "k.SchMgt AS Schmgt, b.Toilet_C AS toilet_c, b.Toilet_G AS toilet_g, b.ToiletB AS toiletb, b.Water AS Water, "
        "b.Ramps_YN AS ramps_Yn, b.BndryWall AS bndrywall, b.PGround_YN AS pground_yn, b.BookBank_YN AS bookbank_yn, (" +
        enr + ") AS Tot_Enrolment, b.ClRooms AS Tot_Cls, b.ClsUnderConst AS cls_under_const";
    for (const char* f : {"Count_Toilet_g", "Count_Toilet_b", "Count_Water", "Count_ramps", "Count_bundrywall",
                          "Count_pground", "Count_bookbank", "Count_PTR", "Count_SCR", "Tot_Count"})
        sql += std::string(", 0 AS ") + f;
    sql += ", COUNT(*) AS Tot_Tchs FROM KARVO_KeyVar k"
           " JOIN KARVO_BldEqp b ON b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year"
           " JOIN KARVO_Master m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year"
           " JOIN KARVO_TotEnrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year"
           " JOIN KARVO_Teacher t ON t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year";
    if (!year::atLeast(year, "2012-13")) sql += " JOIN KARVO_BldEqp09 q ON q.SchCd = k.SchCd AND q.Ac_Year = k.Ac_Year";
    sql += " WHERE k.Ac_Year = " + *y + " AND k.SchCd LIKE " + *c + " || '%' GROUP BY " + grouped;
    if (tr.executeImmediate(sql) != 0) {
        tr.rollback();
        return false;
    }

    // The ratio norms compare by multiplication: exact, and no division by an empty or zero count.
    const char* updates[] = {
        "Count_Toilet_b = 1 WHERE Ac_Year = ? AND toilet_c + toiletb > 0",
        "Count_Toilet_g = 1 WHERE Ac_Year = ? AND toilet_g > 0",
        "Count_Water = 1 WHERE Ac_Year = ? AND Water NOT IN (5, 9)",
        "Count_ramps = 1 WHERE Ac_Year = ? AND ramps_Yn = 1",
        "Count_bundrywall = 1 WHERE Ac_Year = ? AND bndrywall NOT IN (5, 9)",
        "Count_pground = 1 WHERE Ac_Year = ? AND pground_yn = 1",
        "Count_bookbank = 1 WHERE Ac_Year = ? AND bookbank_yn = 1",
        "Count_PTR = 1 WHERE Ac_Year = ? AND Tot_Tchs > 0 AND Tot_Enrolment <= 30 * Tot_Tchs AND Schcat = 1",
        "Count_PTR = 1 WHERE Ac_Year = ? AND Tot_Tchs > 0 AND Tot_Enrolment <= 35 * Tot_Tchs AND Schcat <> 1",
        "Count_SCR = 1 WHERE Ac_Year = ? AND Tot_Cls > 0 AND Tot_Enrolment <= 30 * Tot_Cls AND Schcat = 1",
        "Count_SCR = 1 WHERE Ac_Year = ? AND Tot_Cls > 0 AND Tot_Enrolment <= 35 * Tot_Cls AND Schcat <> 1",
        "Tot_Count = Count_Toilet_g + Count_Toilet_b + Count_Water + Count_ramps + Count_bundrywall + Count_pground + "
        "Count_bookbank + Count_PTR + Count_SCR WHERE Ac_Year = ?",
    };
    for (const char* u : updates) {
        if (tr.execute(std::string("UPDATE RTE_Complaint SET ") + u, {*year}) != 0 || tr.commit() != 0) {
            tr.rollback();
            return false;
        }
    }
    return true;
}

int enrolmentBand(std::optional<std::int64_t> e) {
    if (!e || *e <= 0) return 8;
    const std::int64_t upper[] = {20, 60, 100, 140, 220, 300};
    for (int i = 0; i < 6; ++i)
        if (*e <= upper[i]) return i + 1;
    return 7;
}

void schoolsByEnrolment(rt::Context& ctx, const std::string& year) {
    auto& tr = ctx.tran_orcl;
    auto& ui = ctx.ui;
    ui.setPointer(rt::Pointer::HourGlass);
    std::optional<std::int64_t> prLimit = 5;
    if (tr.selectInto("SELECT MAX(PrLimit) FROM KARVO_Cycle WHERE Ac_Year = ?", {year}, {&prLimit}) != 0 || !prLimit)
        prLimit = 5;  // the cycle of most states
    // Classes 1 to 7 are elementary where the primary stage ends with class 4.
    const std::string total = *prLimit == 4 ? "c17tot" : "c18tot";
    if (tr.execute("DELETE FROM KARVO_R_SCH_ENR_WRK WHERE Ac_Year = ? AND RepId = 1", {year}) != 0 ||
        tr.commit() != 0) {
        const std::string error = tr.SQLErrText;
        tr.rollback();
        ui.messageBox("Error in Declaring Block Cursor", error, rt::Icon::StopSign);
        ui.setPointer(rt::Pointer::Arrow);
        return;
    }
    db::ResultSet blocks;
    if (tr.query("SELECT BlkCd, BlkName FROM KARVO_Block ORDER BY BlkCd", {}, blocks) != 0) {
        ui.messageBox("Error in Opening Block Cursor", tr.SQLErrText, rt::Icon::StopSign);
        ui.setPointer(rt::Pointer::Arrow);
        return;
    }
    auto blockFailed = [&] {
        const std::string error = tr.SQLErrText;
        tr.rollback();
        ui.messageBox(ctx.g.modname + "Error in School by enrolment", error, rt::Icon::StopSign);
        ctx.g.flagerror = 1;
    };
    for (const auto& b : blocks.rows) {
        const std::string blk = b[0].toString();
        db::ResultSet schools;
        if (tr.query("SELECT k.SchMgt, k.SchCat, k.RurUrb, v." + total +
                         " FROM KARVO_KeyVar k LEFT JOIN karv_vclsenr v ON v.SchCd = k.SchCd AND v.Ac_Year = k.Ac_Year "
                         "WHERE k.Ac_Year = ? AND SUBSTR(k.SchCd, 1, 6) = ?",
                     {year, blk}, schools) != 0) {
            blockFailed();
            continue;
        }
        // (management, category, area) -> schools per band
        std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::array<std::int64_t, 8>> counts;
        for (const auto& s : schools.rows) {
            auto& day = counts[{s[0].optInt().value_or(0), s[1].optInt().value_or(0), s[2].optInt().value_or(0)}];
            day[enrolmentBand(s[3].optInt()) - 1] += 1;
        }
        for (const auto& [key, day] : counts) {
            const auto& [mgt, cat, rur] = key;
            db::Values v{year, blk, b[1], "", 1};
            for (auto n : day) v.emplace_back(n);
            for (auto x : {rur, mgt, cat}) v.emplace_back(x);
            if (tr.execute(
                    "INSERT INTO KARVO_R_SCH_ENR_WRK (AC_YEAR, BLKCD, BLKNAME, DISTNAME, REPID, DAY1, DAY2, "
                    "DAY3, DAY4, DAY5, DAY6, DAY7, DAY8, RUR, MGT, CAT, CHECKBIT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?, 1)",
                    v) != 0)
                break;
        }
        // A block whose rows cannot all be written keeps none of them, and the run says so.
        if (tr.SQLCode != 0 || tr.commit() != 0) blockFailed();
    }
    if (tr.execute("UPDATE KARVO_R_SCH_ENR_WRK SET CHECKBIT = 1 WHERE CHECKBIT = 0") != 0 || tr.commit() != 0)
        blockFailed();
    (void)tr.executeImmediate("drop  view karv_vclsenrfil");  // the compilation's view, when it is there
    ui.setPointer(rt::Pointer::Arrow);
}

}  // namespace tavo::catalogue
