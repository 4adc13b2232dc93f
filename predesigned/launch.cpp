#include "predesigned/launch.h"

#include "predesigned/dispatch.h"

namespace tavo::predesigned {

std::optional<long long> changedRecords(db::Transaction& t, const std::string& year, bool village) {
    std::optional<std::int64_t> n;
    const int rc = t.selectInto(village ? "SELECT COUNT(CheckBit) FROM KARVO_VilMaster WHERE Ac_Year = ? AND CheckBit = 0"
                                        : "SELECT COUNT(Checkbit) FROM KARVO_KeyVar WHERE Ac_Year = ? AND Checkbit = 0",
                                {year}, {&n});
    if (rc != 0) return std::nullopt;
    return n.value_or(0);
}

std::string modifiedWarning(const std::string& year) {
    return "Data has been modified for the year " + year +
           " after the last compilation.\rData must be re-compiled before previewing the reports.";
}

std::string modifiedRefusal(const std::string& year) {
    return "Data has been modified for the year " + year +
           " after the last compilation.\rData must be re-compiled before previewing the reports !";
}

std::string yearRefusal(db::Transaction& t, const std::string& year, bool village) {
    const auto changed = changedRecords(t, year, village);
    t.commitOrRollback();
    if (!changed) return "Unable to capture check bit information.";
    return *changed > 0 ? modifiedRefusal(year) : std::string();
}

std::string launchSelection(rt::Context& ctx, const DialogChoices& c) {
    auto& g = ctx.g;
    db::Transaction& t = ctx.tran_orcl;
    const Family family = familyOf(c.code);
    g.flagsingle = family == Family::SingleYear ? 1 : 0;
    g.flagvil = family == Family::Village ? 1 : 0;
    g.repcode = static_cast<std::int32_t>(c.code);
    g.iilevel = c.level;
    g.flagstat = c.level == 1 ? 1 : 0;
    g.flagdist = c.level == 2 ? 1 : 0;
    g.flagblk = c.level == 3 ? 1 : 0;
    g.isblk = std::string("00");
    if (c.level == 1) g.gdist = std::string();
    if (c.level >= 2) {
        std::optional<std::string> code = c.district, name;
        if (!code) {
            if (t.selectInto("SELECT MIN(DistCd) FROM KARVO_District", {}, {&code}) != 0) code.reset();
        }
        if (code) {
            if (t.selectInto("SELECT MAX(DistName) FROM KARVO_District WHERE DistCd = ?", {*code}, {&name}) != 0)
                name.reset();
        }
        if (!code || !name)
            return "the district " + code.value_or("") + " is not in the database";
        g.isdistcd = *code;
        g.distname = *name;
    }
    if (c.level == 3) {
        std::optional<std::string> code = c.block, name;
        if (!code) {
            if (t.selectInto("SELECT MIN(BlkCd) FROM KARVO_Block WHERE SUBSTR(BlkCd, 1, 4) = ?",
                             {g.isdistcd.value_or("")}, {&code}) != 0)
                code.reset();
        }
        if (code) {
            if (t.selectInto("SELECT MAX(BlkName) FROM KARVO_Block WHERE BlkCd = ? AND SUBSTR(BlkCd, 1, 4) = ?",
                             {*code, g.isdistcd.value_or("")}, {&name}) != 0)
                name.reset();
        }
        if (!code || !name)
            return "the block " + code.value_or("") + " is not a block of the district " + g.isdistcd.value_or("");
        g.isblk = *code;
        g.blkname = *name;
    }
    g.isyear = c.year.value_or("");
    g.gphase = c.phase.value_or("");
    g.iimgt = c.mgt;
    g.iicat = c.cat;
    g.iirur = c.area;
    g.iitchcat = c.tchcat;
    t.commitOrRollback();
    return {};
}

}  // namespace tavo::predesigned
