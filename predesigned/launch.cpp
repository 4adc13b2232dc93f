/*
 * Checks the command line's choices for a pre-designed report and writes them into the runtime
 * globals. Records whose check bit is 0 lead to a refusal text, and so does a choice that the
 * report list's mask or the database does not bear out; an empty string means there is nothing
 * against it. yearRefusal and seriesRefusal end the transaction themselves, while changedRecords
 * and changedYears leave it open for their caller. launchSelection does not test the level against
 * the mask, so choicesRefusal has to be called before it.
 */
#include "predesigned/launch.h"

#include <algorithm>

#include "census/tables.h"
#include "platform/db/text.h"
#include "predesigned/catalogue.h"
#include "predesigned/dispatch.h"

namespace tavo::predesigned {

std::optional<long long> changedRecords(db::Transaction& t, const std::string& year, bool village) {
    std::optional<std::int64_t> n;
    const int rc = t.selectInto(village ? "SELECT COUNT(CheckBit) FROM KARVO_VilMaster WHERE Ac_Year = ? AND CheckBit = 0"
                                        : "SELECT COUNT(Checkbit) FROM KARVO_KeyVar WHERE Ac_Year = ? AND Checkbit = 0",
                                {year}, {&n});
    // A failed count stays apart from a count of zero: nullopt makes yearRefusal refuse the
    // report, while 0 lets it through.
    if (rc != 0) return std::nullopt;
    return n.value_or(0);
}

std::string modifiedWarning(const std::string& year) {
    return "Data has been modified for the year " + year +
           " after the last compilation.\rData must be re-compiled before previewing the reports.";
}

// The year goes in as it stands, so seriesRefusal can pass a joined list such as "2010-11,
// 2011-12".
std::string modifiedRefusal(const std::string& year) {
    return "Data has been modified for the year " + year +
           " after the last compilation.\rData must be re-compiled before previewing the reports !";
}

std::string yearRefusal(db::Transaction& t, const std::string& year, bool village) {
    const auto changed = changedRecords(t, year, village);
    // Ended before the result is looked at, so a failed count closes the transaction too.
    t.commitOrRollback();
    if (!changed) return "Unable to capture check bit information.";
    return *changed > 0 ? modifiedRefusal(year) : std::string();
}

std::optional<std::vector<std::string>> changedYears(db::Transaction& t) {
    std::vector<std::string> years;
    // A year never compiled is in no series: only the compiled years whose records changed since.
    db::Cursor c = t.declare(
        "SELECT DISTINCT Ac_Year FROM KARVO_KeyVar WHERE Checkbit = 0 AND Ac_Year IN (SELECT Ac_Year FROM "
        "KARVO_R_Process WHERE Process_Id = 1) ORDER BY Ac_Year");
    if (c.open({}) != 0) return std::nullopt;
    std::optional<std::string> y;
    while (c.fetch({&y}) == 0) years.push_back(text::trim(y.value_or("")));
    (void)c.close();
    return years;
}

std::string yearList(const std::vector<std::string>& years) {
    std::string list;
    for (const std::string& y : years) list += (list.empty() ? "" : ", ") + y;
    return list;
}

std::string seriesRefusal(db::Transaction& t) {
    const auto years = changedYears(t);
    t.commitOrRollback();
    if (!years) return "Unable to capture check bit information.";
    return years->empty() ? std::string() : modifiedRefusal(yearList(*years));
}

std::vector<int> offeredLevels(double code) {
    const Report* r = report(static_cast<int>(code));
    // The cast drops a fraction, so 1.5 would find report 1; comparing the code back as a double
    // rejects it and no level is offered.
    if (!r || static_cast<double>(r->code) != code) return {};
    // The ten-thousands digit holds the set of levels: a mask of 41000 gives 4, so state and
    // district. A mask below 10000 gives 0 and offers none.
    switch (r->mask / 10000) {
        case 1:
            return {1};
        case 2:
            return {2};
        case 3:
            return {3};
        case 4:
            return {1, 2};
        case 5:
            return {2, 3};
        case 6:
            return {1, 2, 3};
        default:
            return {};
    }
}

// A level given is returned unchecked; choicesRefusal tests it.
int chosenLevel(double code, const std::optional<long long>& level) {
    if (level) return static_cast<int>(*level);
    const std::vector<int> offered = offeredLevels(code);
    return offered.empty() ? 1 : offered.front();
}

namespace {
const char* levelName(int level) { return level == 1 ? "1 (state)" : level == 2 ? "2 (district)" : "3 (block)"; }
}  // namespace

std::string choicesRefusal(db::Transaction& t, const DialogChoices& c) {
    // A code with no offered levels passes here with whatever level was given.
    if (const std::vector<int> levels = offeredLevels(c.code);
        !levels.empty() && std::find(levels.begin(), levels.end(), c.level) == levels.end()) {
        std::string offered;
        // Levels 1, 2 and 3 read "1 (state), 2 (district) or 3 (block)".
        for (size_t i = 0; i < levels.size(); ++i)
            offered += std::string(i == 0 ? "" : i + 1 == levels.size() ? " or " : ", ") + levelName(levels[i]);
        return "--level " + std::to_string(c.level) + ": report " + std::to_string(static_cast<int>(c.code)) +
               " is offered at the level " + offered + " only";
    }
    if (c.district && c.level == 1) return "--district: a state-level report (--level 1) takes no district";
    if (c.block && c.level != 3) return "--block: only a block-level report (--level 3) takes a block";
    if (c.phase && !c.phase->empty() && *c.phase != "All") {
        // Blank groups and "0" are left out, so they can be neither chosen nor named in the
        // refusal.
        std::vector<std::string> groups;
        for (const std::string& v : db::columnOf(t, "SELECT DISTINCT Phase FROM KARVO_DistPhase ORDER BY Phase"))
            if (const std::string g = text::trim(v); !g.empty() && g != "0") groups.push_back(g);
        t.commitOrRollback();
        if (std::find(groups.begin(), groups.end(), text::trim(*c.phase)) == groups.end()) {
            std::string list;
            for (const std::string& g : groups) list += (list.empty() ? "" : ", ") + g;
            return "--phase " + *c.phase + ": the census has no such phase group" +
                   (groups.empty() ? std::string(" (it has none)") : " (its groups: " + list + ")");
        }
    }
    return {};
}

void setInstallationState(rt::Context& ctx) {
    std::optional<std::string> statcd;
    // When the query fails, the state code already in the globals stays.
    if (ctx.tran_orcl.selectInto(census::kStateCodes, {}, {&statcd}) == 0) ctx.g.gstatcd = statcd;
    ctx.tran_orcl.commitOrRollback();
}

std::string launchSelection(rt::Context& ctx, const DialogChoices& c) {
    auto& g = ctx.g;
    db::Transaction& t = ctx.tran_orcl;
    const Family family = familyOf(c.code);
    g.flagsingle = family == Family::SingleYear ? 1 : 0;
    g.flagvil = family == Family::Village ? 1 : 0;
    g.repcode = static_cast<std::int32_t>(c.code);
    g.iilevel = c.level;
    // At level 3 flagstat and flagdist are both 0, which leaves the rows that test neither.
    g.flagstat = c.level == 1 ? 1 : 0;
    g.flagdist = c.level == 2 ? 1 : 0;
    g.flagblk = c.level == 3 ? 1 : 0;
    g.isblk = std::string("00");
    if (c.level == 1) g.gdist = std::string();
    if (c.level >= 2) {
        std::optional<std::string> code = c.district, name;
        if (!code) {
            // MIN over no rows still returns a row, holding null, so code can be empty after a
            // successful query; the test below covers that and an unknown code, whose
            // MAX(DistName) is null.
            if (t.selectInto("SELECT MIN(DistCd) FROM KARVO_District", {}, {&code}) != 0) code.reset();
        }
        if (code) {
            if (t.selectInto("SELECT MAX(DistName) FROM KARVO_District WHERE DistCd = ?", {*code}, {&name}) != 0)
                name.reset();
        }
        if (!code || !name)
            return "the district " + code.value_or("") + " is not in the database";
        // Set before the block is looked up, because the block queries below read the district
        // from here.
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
            // The district is tested as well, so a block that exists elsewhere is refused.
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
