// The two views behind the gross and net enrolment ratio reports: population of the age bands 6
// to 10 and 11 to 13 per place of the report level, and enrolment of classes 1 to 5 and 6 to 8
// (all ages and age-appropriate) per district.
#include <array>
#include <functional>

#include "platform/db/dialect.h"
#include "views/temp_view.h"
#include "views/views.h"
#include "platform/db/academic_year.h"

namespace tavo::views {

namespace {

constexpr const char* kPopulationView = "Karvo_V_Population";
constexpr const char* kTotEnrView = "Karvo_V_TotEnr";
constexpr const char* kPopulationTitle = "Error in Creating View KARVO_V_Population";

// Population column prefixes by caste selector 0 to 5.
constexpr std::array<const char*, 6> kPopPrefix = {"TOT", "GEN", "SC", "ST", "OBC", "MIN_"};
// Place-code length by report level 0 to 3: district, block, village, habitation.
constexpr std::array<int, 4> kCodeLength = {4, 6, 9, 11};

std::string cls(int n) { return "C" + std::to_string(n); }

// The ages counted as age-appropriate in each class 1 to 8.
struct AgeRange {
    int cls, from, to;
};
constexpr AgeRange kPrimaryAges[] = {{1, 6, 10}, {2, 6, 10}, {3, 7, 10}, {4, 8, 10}, {5, 9, 10}};
constexpr AgeRange kUpperAges[] = {{6, 11, 13}, {7, 11, 13}, {8, 12, 13}};

template <size_t N>
std::string ageSum(const AgeRange (&ranges)[N], const char* sex) {
    std::string out;
    for (const AgeRange& r : ranges)
        for (int age = r.from; age <= r.to; ++age)
            out += std::string(out.empty() ? "" : " + ") + "COALESCE(a." + cls(r.cls) + "_" + std::to_string(age) +
                   sex + ", 0)";
    return out;
}

// The school-level enrolment columns that the caste selector sums: (inner column, source column).
std::vector<std::pair<std::string, std::string>> enrolmentColumns(int caste, int n, const char* sex) {
    static const char* kLetter[] = {"G", "C", "T", "O"};
    std::vector<std::pair<std::string, std::string>> out;
    if (caste == 5) {
        out.push_back({cls(n) + "M" + sex, "m." + cls(n) + "M" + sex});
        return out;
    }
    for (int l = 0; l < 4; ++l)
        if (caste == 0 || caste == l + 1)
            out.push_back({cls(n) + kLetter[l] + sex, "e." + cls(n) + "_" + kLetter[l] + sex});
    return out;
}

}  // namespace

namespace {

// Where a population view reads: the table, its place code, the condition of the level's rows
// and the column prefixes by caste selector.
struct PopulationSource {
    const char* table;
    const char* code;
    std::string levelCondition;
    std::array<const char*, 6> prefix;
};

std::string populationOf(const db::Dialect& d, const std::string& quotedYear, int level, int caste,
                         const PopulationSource& src) {
    const std::string p = src.prefix[caste];
    const std::string code = "SUBSTR(" + std::string(src.code) + ", 1, " + std::to_string(kCodeLength[level]) + ")";
    auto both = [&](const char* band) {
        return whole(d, "SUM(COALESCE(" + p + band + "B, 0) + COALESCE(" + p + band + "G, 0))");
    };
    auto one = [&](const char* band, const char* sex) { return whole(d, "SUM(COALESCE(" + p + band + sex + ", 0))"); };
    const std::string c610 = both("610") + " AS TotPop_6To10", c1113 = both("1113") + " AS TotPop_11To13";
    const std::string c610s = one("610", "B") + " AS TotPop_6To10B, " + one("610", "G") + " AS TotPop_6To10G";
    const std::string c1113s = one("1113", "B") + " AS TotPop_11To13B, " + one("1113", "G") + " AS TotPop_11To13G";
    // All groups list the two band totals first; a single group lists each band with its sexes.
    const std::string cols = caste == 0 ? c610 + ", " + c1113 + ", " + c610s + ", " + c1113s
                                        : c610 + ", " + c610s + ", " + c1113 + ", " + c1113s;
    return "SELECT " + code + " AS DISTCD, Ac_Year, " + cols + " FROM " + src.table + " WHERE Ac_Year = " +
           quotedYear + " AND " + src.levelCondition + " GROUP BY " + code + ", Ac_Year";
}

}  // namespace

std::string populationSelect(const db::Dialect& d, const std::string& quotedYear, int level, int caste,
                             int entryLevel) {
    return populationOf(d, quotedYear, level, caste,
                        {"KARVO_Population_All", "BVHCode", "CodeId = " + std::to_string(entryLevel), kPopPrefix});
}

std::string population2012Select(const db::Dialect& d, const std::string& quotedYear, int level, int caste,
                                 int levelId) {
    // The 2012 form's table holds the population as TableId 1, the place's level counted from 1;
    // its minority columns have no underscore.
    return populationOf(d, quotedYear, level, caste,
                        {"KARVO_POPDROPNENR", "DBVHCd", "TableId = 1 AND LevelId = " + std::to_string(levelId),
                         {"TOT", "GEN", "SC", "ST", "OBC", "MIN"}});
}

std::string totEnrSelect(const db::Dialect& d, const std::string& quotedYear, int caste) {
    // One row per functioning school of the year with an enrolment row; its age rows may be missing.
    std::string inner = "SELECT k.SchCd, SUBSTR(k.SchCd, 1, 4) AS DistCd";
    std::string outer = "SELECT d.DistCd AS DistCd";
    struct Total {
        const char* name;
        int from, to;
    };
    for (const Total& t : {Total{"C1To5_TotEnr", 1, 5}, Total{"C6To8_TotEnr", 6, 8}})
        for (const char* sexes : {"BG", "B", "G"}) {
            std::string sum;
            for (const char* s = sexes; *s; ++s)
                for (int n = t.from; n <= t.to; ++n)
                    for (const auto& col : enrolmentColumns(caste, n, std::string(1, *s).c_str()))
                        sum += std::string(sum.empty() ? "" : " + ") + "COALESCE(SUM(m." + col.first + "), 0)";
            // Both sexes keep the plain name; one sex adds its letter.
            outer += ", " + whole(d, sum) + " AS " + t.name + (sexes[1] ? "" : sexes);
        }
    for (int n = 1; n <= 8; ++n)
        for (const char* s : {"B", "G"})
            for (const auto& [col, src] : enrolmentColumns(caste, n, s)) inner += ", COALESCE(" + src + ", 0) AS " + col;
    struct Age {
        const char* name;
        std::string boys, girls;
    };
    const Age ages[] = {{"Enr1To5_Age", ageSum(kPrimaryAges, "B"), ageSum(kPrimaryAges, "G")},
                        {"Enr6To8_Age", ageSum(kUpperAges, "B"), ageSum(kUpperAges, "G")}};
    for (const Age& a : ages) {
        inner += ", " + a.boys + " + " + a.girls + " AS " + a.name + ", " + a.boys + " AS " + a.name + "B, " + a.girls +
                 " AS " + a.name + "G";
        for (const char* sfx : {"", "B", "G"})
            outer += ", " + whole(d, "COALESCE(SUM(m." + std::string(a.name) + sfx + "), 0)") + " AS " + a.name + sfx;
    }
    inner += " FROM KARVO_KeyVar k JOIN KARVO_Enrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year";
    if (caste == 5) inner += " LEFT JOIN KARVO_Enrolment912 m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year";
    inner += " LEFT JOIN KARVO_EnrolAge a ON a.SchCd = k.SchCd AND a.Ac_Year = k.Ac_Year WHERE k.Ac_Year = " +
             quotedYear + " AND COALESCE(k.SchStatus, 1) = 0";
    return outer + " FROM KARVO_District d LEFT JOIN (" + inner + ") m ON m.DistCd = d.DistCd GROUP BY d.DistCd";
}

namespace {

// Both views of a year; `population` builds the population view's SELECT from the quoted year,
// the report level, the caste and the entry level. `strict`: a failed enrolment view is said too.
int gerViews(rt::Context& ctx, const std::string& tyear, const GerChoice& choice,
             const std::function<std::string(const db::Dialect&, const std::string&, int, int, int)>& population,
             bool strict) {
    db::Transaction& tr = ctx.tran_orcl;
    auto refuse = [&](const std::string& why, const char* title = kPopulationTitle) {
        ctx.ui.messageBox(title, why, rt::Icon::StopSign);
        return -1;
    };
    // The year and the codes are carried in the view definitions: each is checked for its form
    // first, so no text of the selection reaches the SQL.
    const std::optional<std::string> year = db::Dialect::quoteYear(tyear);
    const bool casteOk = choice.gicaste && *choice.gicaste >= 0 && *choice.gicaste <= 5;
    if (!tr.isConnected()) {
        (void)tr.executeImmediate("SELECT 1");  // fails, for the text of the box
        return refuse(tr.SQLErrText);
    }
    const db::Dialect& d = tr.dialect();
    int result = 0;
    if (!year || !casteOk) {
        // Neither view can be built: no earlier choice is left behind under their names (a view
        // that cannot be dropped fails the report's retrieval, which says so).
        (void)tr.executeImmediate("DROP VIEW IF EXISTS " + tempName(tr, kPopulationView));
        (void)tr.executeImmediate("DROP VIEW IF EXISTS " + tempName(tr, kTotEnrView));
        return refuse(!year ? "The year '" + tyear + "' is not an academic year of the form 2012-13."
                            : "There are no population figures for the social category " +
                                  (choice.gicaste ? std::to_string(*choice.gicaste) : std::string("(none)")) + ".");
    }
    if (!choice.iilevel || *choice.iilevel < 0 || *choice.iilevel > 3) {
        (void)tr.executeImmediate("DROP VIEW IF EXISTS " + tempName(tr, kPopulationView));
        result = refuse("There is no population view for the report level " +
                        (choice.iilevel ? std::to_string(*choice.iilevel) : std::string("(none)")) + ".");
    } else if (!choice.gi_entrylevel || *choice.gi_entrylevel < 0 || *choice.gi_entrylevel > 9) {
        (void)tr.executeImmediate("DROP VIEW IF EXISTS " + tempName(tr, kPopulationView));
        result = refuse("No level of population data is chosen.");
    } else if (const std::string select =
                   population(d, *year, *choice.iilevel, *choice.gicaste, *choice.gi_entrylevel);
               replaceTempView(tr, kPopulationView, select) != 0) {
        // The database's own text, then the statement it refused.
        result = refuse(tr.SQLErrText + " SQL : CREATE TEMP VIEW " + kPopulationView + " AS " + select);
    }
    // The enrolment view is built in any case.
    if (replaceTempView(tr, kTotEnrView, totEnrSelect(d, *year, *choice.gicaste)) != 0) {
        if (strict && result == 0) refuse(tr.SQLErrText, "Error in Creating View Karvo_V_TotEnr");
        result = -1;
    }
    return result;
}

}  // namespace

int wf_view_ger(rt::Context& ctx, const std::string& tyear, const GerChoice& choice) {
    // The enrolment view's failure is silent here: the callers go on.
    return gerViews(ctx, tyear, choice, populationSelect, false);
}

int wf_view_ger2012(rt::Context& ctx, const std::string& tyear, const GerChoice& choice) {
    // From 2012-13 the population's level counts from 1: the entry level + 1.
    const bool from2012 = year::atLeast(ctx.g.isyear, "2012-13");
    return gerViews(
        ctx, tyear, choice,
        [from2012](const db::Dialect& d, const std::string& y, int level, int caste, int entry) {
            return population2012Select(d, y, level, caste, from2012 ? entry + 1 : entry);
        },
        true);
}

}  // namespace tavo::views
