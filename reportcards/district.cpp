/*
 * Registers the named functions that fill the district report card, and a check that names the
 * builders whose groups are missing. Most builders are lists of block filler passes run at
 * district level: districtPasses() holds the lists, and registerDistrictBuilders() makes a
 * function of each. Year and state are mostly taken from the session at each call, through gyear
 * and runState(). The check puts together the passes and years of the builders again, so a change
 * to a builder outside districtPasses() has to be repeated there.
 */
#include "reportcards/district.h"

#include <cstdio>
#include <functional>
#include <map>

#include "platform/db/academic_year.h"
#include "platform/db/transaction.h"
#include "platform/runtime/context.h"
#include "platform/runtime/signature.h"
#include "reportcards/fillers.h"

namespace tavo::reportcards {

namespace {

// The state of the district run: the session's state, else the state of the district master.
std::string runState(rt::Context& ctx) {
    // Only the first two characters count, so a session code "2901" gives state "29". Without a
    // session state, the lowest prefix in the district master is taken, also when it holds several
    // states.
    if (ctx.g.gstatcd && !ctx.g.gstatcd->empty()) return ctx.g.gstatcd->substr(0, 2);
    std::string s;
    // A state that cannot be read is empty: the passes then find no rows of it, and fail or say so.
    (void)ctx.tran_orcl.selectInto("SELECT MIN(SUBSTR(DistCd, 1, 2)) FROM KARVO_District", {}, {&s});
    return s;
}

// Joins copies of the fillers' passes in the order in which the names are given.
std::vector<Pass> passesOf(std::initializer_list<const char*> fillers) {
    std::vector<Pass> v;
    for (const char* f : fillers) {
        const auto& p = fillerPasses(f);
        v.insert(v.end(), p.begin(), p.end());
    }
    return v;
}

// The block fillers' passes each district builder runs at district level.
const std::map<std::string, std::vector<Pass>>& districtPasses() {
    static const std::map<std::string, std::vector<Pass>> m = [] {
        std::map<std::string, std::vector<Pass>> d;
        std::vector<Pass> indicators, kitshed;
        // Splits one filler between two builders: the KitShed and sch_since_2003 passes go to
        // f_rep_card_kitshed_sch_open2003, the others to f_p_indicators. A pass added to the
        // filler lands in f_p_indicators unless it is named here.
        for (const auto& p : fillerPasses("f_b_performance_indicators"))
            (p.cursor == "KitShed" || p.cursor == "sch_since_2003" ? kitshed : indicators).push_back(p);
        d["f_keydata"] = passesOf({"f_b_sch", "f_b_enr", "f_b_tch"});
        d["f_p_indicators"] = indicators;
        d["f_rep_card_kitshed_sch_open2003"] = kitshed;
        d["f_p_enrolment"] = passesOf({"f_b_enr_by_cls"});
        d["f_p_enr_scst"] = passesOf({"f_b_enr_scstobc", "f_b_muslim_enr"});
        d["f_indicators"] = passesOf({"f_b_tch_by_gender", "f_b_tch_inservice"});
        d["f_p_enr_dis"] = passesOf({"f_b_disability_enr"});
        d["f_classroom"] = passesOf({"f_b_clsroom", "f_b_building"});
        d["f_teacher_qual"] = passesOf({"f_b_tch_by_aqual"});
        d["f_teacher_caste"] = passesOf({"f_b_tch_by_caste"});
        d["f_p_incentives"] = passesOf({"f_p_incentives"});
        d["f_p_incentives_up"] = passesOf({"f_p_incentives_up"});
        d["f_tlm_sdg_grant"] = passesOf({"f_b_tlm_sdg"});
        d["f_p_repeaters"] = passesOf({"f_b_repeaters"});
        d["f_p_grossness"] = passesOf({"f_b_gross_enr"});
        return d;
    }();
    return m;
}

// Class V examination results of the schools: the share of the candidates who passed, and who
// passed with more than 60 %, boys and girls; blank without candidates.
Pass examPass() {
    Pass p;
    p.cursor = "examresult";
    p.from = "KARVO_KeyVar k JOIN KARVO_ExamResult x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year";
    p.where = "k.Ac_Year = ? AND SUBSTR(k.DistCd, 1, 2) = ?";
    // Each round adds one value and one column, which must stay in step. With 40 boys appeared and
    // 30 passed, pass_b5 becomes 100.0 * 30 / 40 = 75; with none appeared, the CASE has no ELSE
    // and gives NULL. The factor 100.0 also keeps the division from being done in integers.
    for (const char* what : {"Pass", "M60"})
        for (const char* s : {"B", "G"}) {
            const std::string appeared = std::string("SUM(COALESCE(x.C5_Appear") + s + ", 0))";
            // Two decimals, as the column keeps them on every backend.
            p.values.push_back("CASE WHEN " + appeared + " > 0 THEN ROUND(100.0 * SUM(COALESCE(x.C5_" + what + s +
                               ", 0)) / " + appeared + ", 2) END");
            // "M60" with "G" reads C5_M60G and fills pass_60_g5; "Pass" with "B" reads C5_PassB
            // and fills pass_b5.
            p.columns.push_back(std::string(what[0] == 'P' ? "pass_" : "pass_60_") + (s[0] == 'B' ? "b5" : "g5"));
        }
    p.declaring = "Error in  declaring examresult";
    p.fetching = "Error in  Fetching examresult";
    p.update = "Error in  update examresult";
    return p;
}

// A missing argument counts as an empty string.
std::string arg(const rt::Args& a, size_t i) { return i < a.size() ? a[i].toString() : std::string(); }

}  // namespace

// The check walks this list to find the groups of districtPasses(). A builder entered only in that
// map would be registered but never checked.
const std::vector<std::string>& districtBuilderNames() {
    static const std::vector<std::string> v = {
        "data_reported_from", "f_keydata",       "f_p_indicators",     "f_p_enrolment",  "f_p_enrolment_pyear",
        "f_p_enr_scst",       "f_indicators",    "f_p_enr_dis",        "f_classroom",    "f_teacher_qual",
        "f_teacher_caste",    "f_p_examresult",  "f_p_incentives",     "f_p_incentives_up", "f_tlm_sdg_grant",
        "f_p_enr_med",        "f_p_repeaters",   "f_p_grossness",      "f_rep_card_kitshed_sch_open2003", "f_p_ger"};
    return v;
}

// Wraps a function without a result so that it returns an empty Value, and declares its signature
// under the same name.
void addCardFunction(rt::Registry& r, const std::string& name, rt::Signature sig,
                     std::function<void(rt::Context&, const rt::Args&)> f) {
    r.addFunction(
        name,
        [f = std::move(f)](rt::Context& c, const rt::Args& a) {
            f(c, a);
            return rt::Value{};
        },
        "blockcard");
    rt::declareSignature(name, std::move(sig));
}

void registerDistrictBuilders(rt::Registry& r) {
    using rt::ArgKind;
    auto add = [&r](const std::string& name, rt::Signature sig, std::function<void(rt::Context&, const rt::Args&)> f) {
        addCardFunction(r, name, std::move(sig), std::move(f));
    };
    // An unset gyear gives an empty string. It is read at each call, so a builder follows a year
    // changed after registration.
    auto year = [](rt::Context& c) { return c.g.gyear.value_or(""); };
    add("data_reported_from", {}, [year](rt::Context& c, const rt::Args&) {
        insertUnitRows(c, year(c), runState(c), Level::District);
    });
    // The lambda refers to the passes inside the map instead of copying them; this holds because
    // the map is a static that is built once and not changed afterwards.
    for (const auto& [name, passes] : districtPasses())
        add(name, {}, [year, &passes = passes](rt::Context& c, const rt::Args&) {
            // The card's year and the year of the data are the same here; f_p_examresult and
            // f_p_enrolment_pyear pass a different second year.
            const std::string y = year(c);
            runPasses(c, passes, {y, y, runState(c), Level::District});
        });
    // The results are those of the year before: the card shows the previous academic year's.
    add("f_p_examresult", {}, [year](rt::Context& c, const rt::Args&) {
        runPasses(c, {examPass()}, {year(c), year::before(year(c)).value_or(""), runState(c), Level::District});
    });
    // An earlier year and its distance 1 to 4 from gyear.
    add("f_p_enrolment_pyear", {{ArgKind::Year, ArgKind::Number}}, [year](rt::Context& c, const rt::Args& a) {
        // A missing or null distance becomes 0, and any distance outside 1 to 4 ends the call
        // without writing or reporting anything.
        const std::int64_t back = a.size() > 1 && !a[1].isNull() ? a[1].toInt() : 0;
        if (back < 1 || back > 4) return;
        runPasses(c, {earlierYearPass(static_cast<int>(back))}, {year(c), arg(a, 0), runState(c), Level::District});
    });
    // Takes both years from its argument and does not read gyear.
    add("f_p_ger", {{ArgKind::Year}}, [](rt::Context& c, const rt::Args& a) {
        const std::string y = arg(a, 0);
        runPasses(c, fillerPasses("f_b_ger"), {y, y, std::string(), Level::District});
    });
    // The check after a district run: the names of the builders whose groups are missing.
    r.addFunction(
        kUnwrittenDistrictGroupsCheck,
        [year](rt::Context& c, const rt::Args&) {
            const std::string y = year(c);
            std::vector<CardGroup> groups = {{"data_reported_from", totalPasses(Level::District), y}};
            for (const auto& name : districtBuilderNames())
                if (const auto it = districtPasses().find(name); it != districtPasses().end())
                    groups.push_back({name, it->second, y});
            groups.push_back({"f_p_examresult", {examPass()}, year::before(y).value_or("")});
            // Each round steps back from the year found by the round before, so distance 3 is
            // paired with the year three before gyear. Once no earlier year can be formed, the
            // year is empty.
            std::string earlier = y;
            for (int back = 1; back <= 4; ++back) {
                earlier = year::before(earlier).value_or("");
                groups.push_back({"f_p_enrolment_pyear", {earlierYearPass(back)}, earlier});
            }
            groups.push_back({"f_p_ger", fillerPasses("f_b_ger"), y});
            std::vector<std::string> names;
            // f_p_enr_med is handed over by name because fillMedia() fills it and it has no passes
            // to list as a group.
            unwrittenGroups(c, groups, y, runState(c), Level::District, "f_p_enr_med", names);
            // The names are joined with a comma and a space; an empty result means that no group
            // was found missing.
            std::string out;
            for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
            return rt::Value(out);
        },
        "blockcard");
    rt::declareSignature(kUnwrittenDistrictGroupsCheck, {});
    // The state code is its one argument; the year is gyear's.
    add("f_p_enr_med", {{ArgKind::Text}}, [year](rt::Context& c, const rt::Args& a) {
        const std::string s = arg(a, 0);
        // An empty argument falls back to the state of the run; a longer code is cut to its first
        // two characters, as in runState().
        fillMedia(c, year(c), s.empty() ? runState(c) : s.substr(0, 2), Level::District);
    });
}

}  // namespace tavo::reportcards
