// The six caste-dependent views of the enrolment reports: enrolment totals, repeater totals,
// repeaters by caste, repeaters by group, population for completion rates and by age.
#include <array>
#include <cctype>

#include "platform/db/dialect.h"
#include "views/temp_view.h"
#include "views/views.h"
#include "platform/db/academic_year.h"

namespace tavo::views {

namespace {

// A selector outside 1 to 5 means all groups.
int group(int caste) { return caste >= 1 && caste <= 5 ? caste : 0; }

std::string cls(int n) { return "C" + std::to_string(n); }

// The older enrolment columns of a selector 0 to 4: G general, C SC, T ST, O OBC.
constexpr std::array<const char*, 4> kGroupLetter = {"G", "C", "T", "O"};

// The boys' and girls' repeater totals of classes 1 to 12 from KARVO_Repeaters09.
std::string itemRepeaterTerms(const db::Dialect& d) {
    std::string out;
    for (int n = 1; n <= 12; ++n)
        for (const char* s : {"B", "G"})
            out += ", " + whole(d, "COALESCE(SUM(" + cls(n) + "_" + s + "), 0)") + " AS " + cls(n) + "_Rep_" + s;
    return out;
}

// The population columns of a selector in KARVO_Pop4CompRate (prefix) and KARVO_PopDropByAge
// (pair prefix).
constexpr std::array<const char*, 6> kPopPrefix = {"TOT", "GEN", "SC", "ST", "OBC", "MIN_"};
constexpr std::array<const char*, 6> kAgePrefix = {"V1", "GEN", "SC", "ST", "OBC", "MIN"};

}  // namespace

std::string totEnrolmentSelect(const db::Dialect& d, int caste) {
    const int g = group(caste);
    std::string sel = "SELECT DISTINCT SCHCD, AC_YEAR";
    for (int n = 1; n <= 8; ++n)
        for (const char* s : {"B", "G"}) {
            std::string expr;
            if (g == 5) {
                expr = "COALESCE(" + cls(n) + "M" + s + ", 0)";
            } else if (g == 0) {
                for (const char* l : kGroupLetter)
                    expr += std::string(expr.empty() ? "" : " + ") + "COALESCE(" + cls(n) + "_" + l + s + ", 0)";
            } else {
                expr = "COALESCE(" + cls(n) + "_" + kGroupLetter[g - 1] + s + ", 0)";
            }
            sel += ", " + whole(d, expr) + " AS " + cls(n) + "_Tot" + s;
        }
    return sel + (g == 5 ? " FROM KARVO_Enrolment912" : " FROM KARVO_Enrolment");
}

std::string totEnrolment2012Select(const db::Dialect& d, int caste) {
    const int g = group(caste);
    std::string sel = "SELECT SCHCD, AC_YEAR";
    for (int n = 1; n <= 12; ++n)
        for (const char* s : {"B", "G"})
            sel += ", " + whole(d, "SUM(COALESCE(" + cls(n) + "_" + s + ", 0))") + " AS " + cls(n) + "_Tot" + s;
    sel += " FROM KARVO_Enrolment09 WHERE ";
    if (g == 0)
        sel += "ITEMIDGROUP = 1 AND CasteId IN (1, 2, 3, 4)";
    else if (g == 5)
        sel += "ITEMIDGROUP = 2 AND CasteId = 5";
    else
        sel += "ITEMIDGROUP = 1 AND CasteId = " + std::to_string(g);
    return sel + " GROUP BY SCHCD, AC_YEAR";
}

std::string totRepeatersSelect(const db::Dialect& d, int caste, const std::optional<std::string>& year) {
    if (year::atMost(year, "2008-09")) {
        // The older table has no caste form: every group, every reason, classes 1 to 8.
        std::string sel = "SELECT SchCd, Ac_Year";
        for (int n = 1; n <= 8; ++n)
            for (const char* s : {"B", "G"}) {
                std::string expr;
                for (const char* why : {"FAIL", "ABS", "READ"})
                    expr += std::string(expr.empty() ? "" : " + ") + "SUM(COALESCE(" + cls(n) + "_" + why + s + ", 0))";
                sel += ", " + whole(d, expr) + " AS " + cls(n) + "_Rep_" + s;
            }
        return sel + " FROM KARVO_Repeaters GROUP BY SCHCD, AC_YEAR";
    }
    const int g = group(caste);
    std::string filter;
    if (g == 0)
        filter = "ITEMIDGROUP = 1 AND ItemId IN (1, 2, 3, 4)";
    else if (g == 5)
        filter = "ITEMIDGROUP = 2 AND ItemId = 5";
    else
        filter = "ITEMIDGROUP = 1 AND ItemId = " + std::to_string(g);
    return "SELECT SchCd, Ac_Year, ItemIdGroup" + itemRepeaterTerms(d) + " FROM KARVO_Repeaters09 WHERE " + filter +
           " GROUP BY SCHCD, AC_YEAR, ITEMIDGROUP";
}

std::string repByCasteSelect(const db::Dialect& d) {
    return "SELECT SchCd, Ac_Year, ItemIdGroup" + itemRepeaterTerms(d) +
           " FROM KARVO_Repeaters09 WHERE ITEMIDGROUP = 1 AND ItemId = 0 GROUP BY SCHCD, AC_YEAR, ITEMIDGROUP";
}

std::string repeatersSelect(const db::Dialect& d) {
    struct Group {
        int itemGroup, item;
        const char* name;
    };
    static const Group kGroups[] = {{1, 1, "Gen"}, {1, 2, "SC"}, {1, 3, "ST"}, {1, 4, "OBC"}, {2, 5, "Min"}};
    std::string sel = "SELECT SchCd, Ac_Year";
    for (int n = 1; n <= 12; ++n)
        for (const Group& gr : kGroups)
            for (const char* s : {"B", "G"})
                // No ELSE: a school without rows of the group reads null there.
                sel += ", " +
                       whole(d, "SUM(CASE WHEN ItemIdGroup = " + std::to_string(gr.itemGroup) +
                                    " AND ItemId = " + std::to_string(gr.item) + " THEN COALESCE(" + cls(n) + "_" +
                                    s + ", 0) END)") +
                       " AS " + cls(n) + "_Rep" + s + "_" + gr.name;
    return sel + " FROM KARVO_Repeaters09 GROUP BY SchCd, Ac_Year";
}

namespace {

// The places of the two levels whose population the rates read: districts (CodeId 0) and blocks (1).
struct RateLevel {
    int codeId;
    const char* master;
    const char* code;
};
constexpr std::array<RateLevel, 2> kRateLevels = {{{0, "KARVO_District", "DistCd"}, {1, "KARVO_Block", "BlkCd"}}};

// The rows a place of those levels has while its population is not entered, as
// f_insert_pop4comprate seeds them where the census can be written: the place's code, the year,
// the level, then `values`, for every place (and, by age, every age from 6 to 15) without a row of
// the year in `table`. A census that is only read lists the same places, with the same zeros, as
// one the seeding wrote into. "" without a year.
std::string unenteredPlaces(const std::optional<std::string>& year, const std::string& table, bool byAge,
                            const std::string& values) {
    const auto y = year ? db::Dialect::quoteYear(*year) : std::nullopt;
    if (!y) return "";
    std::string ages;
    for (int age = 6; age <= 15; ++age)
        ages += (ages.empty() ? "SELECT " : " UNION ALL SELECT ") + std::to_string(age) + " AS AgeId";
    std::string out;
    for (const RateLevel& l : kRateLevels) {
        const std::string level = std::to_string(l.codeId);
        out += " UNION ALL SELECT m." + std::string(l.code) + ", " + *y + ", " + level + (byAge ? ", a.AgeId" : "") +
               values + " FROM " + l.master + " m" + (byAge ? " CROSS JOIN (" + ages + ") a" : "") +
               " WHERE NOT EXISTS (SELECT 1 FROM " + table + " p WHERE p.BVHCode = m." + l.code +
               " AND p.Ac_Year = " + *y + " AND p.CodeId = " + level +
               (byAge ? " AND p.EntityId = 1 AND p.AgeId = a.AgeId" : "") + ")";
    }
    return out;
}

}  // namespace

std::string pop4CompRateSelect(const db::Dialect& d, int caste, const std::optional<std::string>& year) {
    const std::string p = kPopPrefix[group(caste)];
    std::string sel = "SELECT DISTINCT BVHCode AS DistCd, Ac_Year, CodeId", zeros;
    for (const char* band : {"610B", "610G", "1113B", "1113G"}) {
        sel += ", " + whole(d, "COALESCE(" + p + band + ", 0)") + " AS Tot" + band;
        zeros += ", " + whole(d, "0");
    }
    return sel + " FROM KARVO_Pop4CompRate" + unenteredPlaces(year, "KARVO_Pop4CompRate", false, zeros);
}

std::string popByAge4CompRateSelect(const db::Dialect& d, int caste, const std::optional<std::string>& year) {
    const std::string p = kAgePrefix[group(caste)];
    // BVHCode is a fixed-width code in this table: trimmed, it joins the location codes. The
    // districts' rows (level 0) and the blocks' (level 1), which the block rates read; the
    // district rates take level 0 by its CodeId.
    return "SELECT RTRIM(BVHCode) AS DistCd, Ac_Year, CodeId, AgeId, " + whole(d, "SUM(COALESCE(" + p + "B, 0))") +
           " AS Tot610B, " + whole(d, "SUM(COALESCE(" + p + "G, 0))") +
           " AS Tot610G FROM KARVO_PopDropByAge WHERE EntityId = 1 AND CodeId IN (0, 1)"
           " GROUP BY RTRIM(BVHCode), Ac_Year, CodeId, AgeId" +
           unenteredPlaces(year, "KARVO_PopDropByAge", true, ", " + whole(d, "0") + ", " + whole(d, "0"));
}

namespace {

enum class Build { Older, Year2012, PreviousYear };

// The schools whose code begins with the prefix: the condition, or "" for every school (no
// prefix, or one that is not a plain code). On SQLite, whose text compares byte by byte, the
// same schools as a range of codes too, so that the key's index finds them.
std::string schoolCondition(const db::Dialect& d, const std::string& prefix) {
    if (prefix.empty() || prefix.size() > 11) return "";
    for (char c : prefix)
        if (!std::isalnum(static_cast<unsigned char>(c))) return "";
    std::string out = "SUBSTR(SCHCD, 1, " + std::to_string(prefix.size()) + ") = '" + prefix + "'";
    if (d.backend() == db::BackendKind::SQLite) {
        std::string next = prefix;
        ++next.back();
        out += " AND SCHCD >= '" + prefix + "' AND SCHCD < '" + next + "'";
    }
    return out;
}

// The view's SELECT (one table, no subquery) with the condition added to its WHERE.
std::string restricted(const std::string& select, const std::string& condition) {
    if (condition.empty()) return select;
    if (const size_t w = select.find(" WHERE "); w != std::string::npos)
        return select.substr(0, w) + " WHERE " + condition + " AND " + select.substr(w + 7);
    if (const size_t g = select.find(" GROUP BY "); g != std::string::npos)
        return select.substr(0, g) + " WHERE " + condition + select.substr(g);
    return select + " WHERE " + condition;
}

// The views in the order they are built. A `checked` one reports its failure in a box and in the
// result (a definition the database refuses, tried here) or in a box when it is read; the others
// fail silently (their figures are typed in, their tables made on first use).
int createViews(rt::Context& ctx, int tcaste, Build build, const std::string& schools) {
    db::Transaction& tr = ctx.tran_orcl;
    const db::Dialect* dp = tr.isConnected() ? &tr.dialect() : nullptr;
    if (!dp) {
        // Nothing can be built; the first view says why.
        (void)tr.executeImmediate("SELECT 1");  // fails, for the text of the box
        ctx.ui.messageBox("Reports", "Error in Creating View : Karvo_V_TotEnrolment\r" + tr.SQLErrText, rt::Icon::StopSign);
        return -1;
    }
    const db::Dialect& d = *dp;
    const std::string suffix = build == Build::PreviousYear ? "_Pyear" : "";
    const std::string only = schoolCondition(d, schools);
    struct View {
        const char* name;
        std::string select;
        bool checked;
    };
    const View views[] = {
        {"Karvo_V_TotEnrolment",
         restricted(build == Build::Year2012 ? totEnrolment2012Select(d, tcaste) : totEnrolmentSelect(d, tcaste), only),
         true},
        {"Karvo_V_TotRepeaters", restricted(totRepeatersSelect(d, tcaste, ctx.g.isyear), only), true},
        {"Karvo_V_RepByCaste", restricted(repByCasteSelect(d), only), true},
        {"Karvo_V_Repeaters", restricted(repeatersSelect(d), only), true},
        {"Karvo_V_Pop4CompRate", pop4CompRateSelect(d, tcaste, ctx.g.isyear), false},
        {"Karvo_V_PopByAge4CompRate", popByAge4CompRateSelect(d, tcaste, ctx.g.isyear), false},
    };
    // Each is made when a statement first reads it: a layout reads one or two of them, many none.
    int result = 0;
    for (const View& v : views) {
        // The texts name the base view, for the twins as well.
        const auto refused = [&tr, ui = &ctx.ui, base = std::string(v.name)] {
            ui->messageBox("Reports", "Error in Creating View : " + base + "\r" + tr.SQLErrText, rt::Icon::StopSign);
        };
        if (!v.checked) {
            (void)replaceTempViewWhenRead(tr, v.name + suffix, v.select, false);
            continue;
        }
        if (replaceTempViewWhenRead(tr, v.name + suffix, v.select, true, refused) == 0) continue;
        result = -1;
        refused();
    }
    return result;
}

}  // namespace

int f_create_views(rt::Context& ctx, int tcaste, const std::string& schools) {
    return createViews(ctx, tcaste, Build::Older, schools);
}

int f_create_views2012(rt::Context& ctx, int tcaste, const std::string& schools) {
    return createViews(ctx, tcaste, Build::Year2012, schools);
}

int f_create_views2012_pyear(rt::Context& ctx, int tcaste, const std::string& schools) {
    return createViews(ctx, tcaste, Build::PreviousYear, schools);
}

}  // namespace tavo::views
