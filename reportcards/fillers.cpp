/*
 * Builds, as data, the SQL passes that fill the report-card table DRC_05061. Each pass couples a
 * FROM and WHERE with a list of aggregates and a list of target columns, matched by position;
 * fillers() keeps them by filler name and fillerPasses hands them out. insertUnitRows has to come
 * first, because it deletes and recreates the unit rows that the other writes update. fillMedia
 * ranks the media in C++ and writes them with its own update. unwrittenGroups reads the same
 * passes again to find units whose cells are still null, so a changed pass changes that check as
 * well.
 */
#include "reportcards/fillers.h"

#include <algorithm>
#include <map>

#include "platform/db/academic_year.h"
#include "platform/db/transaction.h"
#include "platform/runtime/context.h"

namespace tavo::reportcards {

namespace {

// The order here fixes the order of both the values (byCategory, countWhere) and the column names
// (catColumns), which are paired by position. Category 9 is not in the list; it comes in through
// the last argument of those functions.
const int kCats[] = {1, 2, 3, 4, 5};
// The places of the state in the year, and the schools a card counts there: those in operation
// (a status not recorded is not) of the managements of its two groups, government and private.
// Every count of schools, pupils and teachers reads these, so a card's category rows add up to
// its number of schools and no share of schools passes 100 %.
const std::string kPlaces = "k.Ac_Year = ? AND SUBSTR(k.DistCd, 1, 2) = ?";
// Starts with AND, so it has to follow another condition. A management that is null fails the IN
// test, so such a school is not counted.
const std::string kCounted = " AND COALESCE(k.SchStatus, 1) = 0 AND k.SchMgt IN (1, 2, 3, 4, 5, 6, 9)";
// Holds two placeholders, the year and then the state, and the binds must come in that order. It
// is joined from the two strings above at load time, so it has to stay below them.
const std::string kYearState = kPlaces + kCounted;
// The two groups together are the seven managements of kCounted. schoolPasses and enrolmentPasses
// write the same lists out in their row tables, so a management moved between groups has to be
// changed there, here and, if it is new, in kCounted.
const std::string kGovt = "(1, 2, 3, 6, 9)";  // one government group for schools, enrolment, teachers
const std::string kPvt = "(4, 5)";

std::string n(int i) { return std::to_string(i); }
// In SQL a null term makes the whole sum null, so one missing cell would lose the figures beside
// it. z("a.Enr_B") gives COALESCE(a.Enr_B, 0).
std::string z(const std::string& c) { return "COALESCE(" + c + ", 0)"; }

// The key table joined with a table of school rows of the year, aliased x.
std::string keyWith(const std::string& table, const std::string& alias) {
    // The key table is named k here because the shared conditions refer to k. The join is an inner
    // one on school and year: a school without a row in the table drops out of the pass, and a
    // year test on k also limits the joined table.
    return "KARVO_KeyVar k JOIN " + table + " " + alias + " ON " + alias + ".SchCd = k.SchCd AND " + alias +
           ".Ac_Year = k.Ac_Year";
}
// Joined on school and year, so the year may be tested on a or on k with the same result.
const std::string kBase = "KARVO_R_AnaRepByMCR a JOIN KARVO_KeyVar k ON k.SchCd = a.SchCd AND k.Ac_Year = a.Ac_Year";

// Per school category 1-5 (then, with last, one more value): a count of the rows or a sum of a
// measure over the rows of the category. The category column: cat.
std::vector<std::string> byCategory(const std::string& cat, const std::string& measure, const std::string& last) {
    // The CASE has no ELSE, so rows of other categories give null, which COUNT and SUM pass over.
    // For a category with no rows COUNT gives 0 while SUM gives null. byCategory("k.SchCat", "",
    // "9") yields six counts, for categories 1 to 5 and 9.
    std::vector<std::string> v;
    for (int c : kCats)
        v.push_back(measure.empty() ? "COUNT(CASE WHEN " + cat + " = " + n(c) + " THEN 1 END)"
                                    : "SUM(CASE WHEN " + cat + " = " + n(c) + " THEN " + measure + " END)");
    // "all" takes in rows of whatever category, also 9 or none, so that value can be larger than
    // the five before it together. Any other text, such as "", adds no sixth value.
    if (last == "9")
        v.push_back(measure.empty() ? "COUNT(CASE WHEN " + cat + " = 9 THEN 1 END)"
                                    : "SUM(CASE WHEN " + cat + " = 9 THEN " + measure + " END)");
    else if (last == "all")
        v.push_back(measure.empty() ? "COUNT(*)" : "SUM(" + measure + ")");
    return v;
}
// stem1..stem5 and stem<last> ("" for the bare stem, "9", or nothing at all with "-").
std::vector<std::string> catColumns(const std::string& stem, const std::string& last) {
    // The last argument does not mean the same as in byCategory: "" adds the bare stem here but no
    // value there. Five values from byCategory with "" therefore go with "-" here, and six values
    // from "all" go with "". A wrong pairing leaves the two lists of different length and the
    // values without their columns.
    std::vector<std::string> v;
    for (int c : kCats) v.push_back(stem + n(c));
    if (last != "-") v.push_back(stem + last);
    return v;
}
// A condition counted per category: COUNT(CASE WHEN cat = c AND cond THEN 1 END).
std::vector<std::string> countWhere(const std::string& cat, const std::string& cond, const std::string& last) {
    // The condition is spliced in behind an AND without brackets, so one with an OR at its top
    // level needs brackets of its own. Because the test sits inside the counts and not in the
    // WHERE, a unit with no matching row still has rows in the query and gets counts of 0.
    std::vector<std::string> v;
    for (int c : kCats) v.push_back("COUNT(CASE WHEN " + cat + " = " + n(c) + " AND " + cond + " THEN 1 END)");
    if (last == "9") v.push_back("COUNT(CASE WHEN " + cat + " = 9 AND " + cond + " THEN 1 END)");
    else if (last == "all") v.push_back("COUNT(CASE WHEN " + cond + " THEN 1 END)");
    return v;
}
template <typename T>
void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}
// Sum of the columns' values, each null taken as 0.
std::string sumOf(const std::vector<std::string>& cols) {
    // The list needs at least one column, as an empty one would leave SUM() without an argument.
    // The result has no brackets around it: a comparison after it applies to the whole sum, but a
    // product would not.
    std::string s;
    for (const auto& c : cols) s += (s.empty() ? "" : " + ") + z(c);
    return s;
}
// Class columns: fmt with # for the class number (e.g. "t.C#_TotB"), classes from..to.
std::vector<std::string> classCols(const std::string& fmt, int from, int to) {
    std::vector<std::string> v;
    for (int c = from; c <= to; ++c) {
        std::string s = fmt;
        // The text must contain a #. Without one find returns npos and replace throws
        // std::out_of_range. Only the first # is replaced, so "t.C#_TotB" gives t.C1_TotB for
        // class 1.
        s.replace(s.find('#'), 1, n(c));
        v.push_back(s);
    }
    return v;
}

// The key table joined with the school rows of the year in the older form (oldTable, the
// columns cols) or, for a school without such a row, in the 2009 form (newTable, each column
// as the aggregate of the same place in items, over the rows that meet cond), aliased x. The
// source reads the year twice: two Bind::ReadYear before the pass's own binds.
std::string keyWithEither(const std::string& oldTable, const std::vector<std::string>& cols,
                          const std::string& newTable, const std::vector<std::string>& items, const std::string& cond,
                          const std::string& alias) {
    // The two halves of the union are matched by position, so both begin with school and year and
    // then add their columns in step. The condition has to use the alias f, which belongs to the
    // 2009 table.
    std::string older = "SELECT SchCd, Ac_Year", newer = "SELECT f.SchCd, f.Ac_Year";
    for (size_t i = 0; i < cols.size(); ++i) {
        // cols[i] and items[i] describe the same cell, so items must be at least as long as cols.
        // The outer query sees the cell under the name cols[i], whichever half it came from.
        older += ", " + cols[i];
        newer += ", " + items[i] + " AS " + cols[i];
    }
    older += " FROM " + oldTable + " WHERE Ac_Year = ?";
    // NOT EXISTS keeps a school out of this half as soon as it has an older row for the year, so
    // UNION ALL cannot count it in both forms. The older row wins even where its cells are null.
    // The grouping folds the several 2009 rows of a school into one.
    newer += " FROM " + newTable + " f WHERE f.Ac_Year = ? AND " + cond + " AND NOT EXISTS (SELECT 1 FROM " + oldTable +
             " o WHERE o.SchCd = f.SchCd AND o.Ac_Year = f.Ac_Year) GROUP BY f.SchCd, f.Ac_Year";
    return "KARVO_KeyVar k JOIN (" + older + " UNION ALL " + newer + ") " + alias + " ON " + alias +
           ".SchCd = k.SchCd AND " + alias + ".Ac_Year = k.Ac_Year";
}
// The binds follow the placeholders in the text of the query. FROM stands before WHERE, so the
// years of the two halves come first, then the year and the state of kYearState.
const std::vector<Bind> kEitherBinds = {Bind::ReadYear, Bind::ReadYear, Bind::ReadYear, Bind::State};

// Box titles "Error in  <verb> <cursor>" of the usual form.
Pass titled(Pass p, const std::string& cursor, bool openTested) {
    // Works on a copy and overwrites the titles it sets, so a caller that needs a different
    // wording has to change the title afterwards. With openTested false the opening title stays as
    // it came in.
    p.cursor = cursor;
    p.declaring = "Error in  declaring " + cursor;
    if (openTested) p.opening = "Error in  opening " + cursor;
    p.fetching = "Error in  Fetching " + cursor;
    p.update = "Error in  update " + cursor;
    return p;
}

// The value at each position belongs to the column at the same position, and nothing here checks
// that the lists are equally long. Binds, unit expressions and flags keep the defaults of Pass, so
// a pass whose source has other placeholders must set binds itself.
Pass pass(const std::string& from, const std::string& where, std::vector<std::string> values,
          std::vector<std::string> columns) {
    Pass p;
    p.from = from;
    p.where = where;
    p.values = std::move(values);
    p.columns = std::move(columns);
    return p;
}

// ---------------------------------------------------------------- school, enrolment, teachers
std::vector<Pass> schoolPasses() {
    // The titles are spelled out for each row because several differ from the form that titled()
    // produces.
    struct Row {
        const char *cursor, *mgt, *rural, *stem, *opening, *fetching, *update;
    } rows[] = {
        {"govt_sch", "(1, 2, 3, 6, 9)", "", "SchGovt", "Error in  open govt_sch", "Error in  Fetching govt_sch",
         "Error in  update Govt_sch"},
        {"pvt_sch", "(4, 5)", "", "schpvt", "Error in  opening pvt_sch", "ErrorinFetching pvt_sch",
         "Error in  update pvt_sch"},
        {"govt_sch_r", "(1, 2, 3, 6, 9)", " AND k.RurUrb = 1", "Sch_R_Govt", "", "Error in  Fetching govt_sch_r",
         "Error in  update Govt_sch_r"},
        {"pvt_sch_r", "(4, 5)", " AND k.RurUrb = 1", "Sch_R_Pvt", "Error in  opening pvt_sch_r",
         "Error in  Fetching pvt_sch_r", "Error in  update pvt_sch_r"},
    };
    // The two rural passes count a part of the schools of the first two, so the four results must
    // not be added together. The first pass fills SchGovt1 to SchGovt5 and SchGovt9.
    std::vector<Pass> v;
    for (const auto& r : rows) {
        Pass p = pass("KARVO_KeyVar k", kYearState + " AND k.SchMgt IN " + r.mgt + r.rural,
                      byCategory("k.SchCat", "", "9"), catColumns(r.stem, "9"));
        p.cursor = r.cursor;
        p.declaring = std::string("Error in  declaring ") + r.cursor;
        p.opening = r.opening;
        p.fetching = r.fetching;
        p.update = r.update;
        v.push_back(std::move(p));
    }
    return v;
}

std::vector<Pass> enrolmentPasses() {
    // Boys and girls are added within the school's row, each null as 0, before the sum per
    // category. Without that, a school with one figure missing would add nothing.
    const std::string enr = z("a.Enr_B") + " + " + z("a.Enr_G");
    struct Row {
        const char *cursor, *mgt, *rural, *stem, *opening, *update;
    } rows[] = {
        {"govt_enr", "(1, 2, 3, 6, 9)", "", "enr_Govt", "Error in open govt_enr", "Error in  update Govt_enr"},
        {"pvt_enr", "(4, 5)", "", "enr_pvt", "Error in  open pvt_enr", "Error in  update pvt_enr"},
        {"govt_enr_r", "(1, 2, 3, 6, 9)", " AND k.RurUrb = 1", "enr_R_Govt", "Error in  open govt_enr_r",
         "Error in  update Govt_enr_r"},
        {"pvt_enr_r", "(4, 5)", " AND k.RurUrb = 1", "enr_R_Pvt", "Error in  open pvt_enr_r",
         "Error in  update pvt_enr_r"},
    };
    std::vector<Pass> v;
    for (const auto& r : rows) {
        // The group and the category are read from the base table a, while kCounted tests the
        // management in the key table k. A school adds pupils here only if both tables place it
        // among the counted managements.
        Pass p = titled(pass(kBase, "a.Ac_Year = ? AND SUBSTR(k.DistCd, 1, 2) = ?" + kCounted + " AND a.SchMgt IN " +
                                        std::string(r.mgt) + r.rural,
                             byCategory("a.SchCat", enr, "9"), catColumns(r.stem, "9")),
                        r.cursor, true);
        // These two titles replace the ones titled() has just set, so the order matters.
        p.opening = r.opening;
        p.update = r.update;
        v.push_back(std::move(p));
    }
    return v;
}

std::vector<Pass> teacherPasses() {
    // The three teacher figures are added up per school first; byCategory then sums the result
    // over the schools.
    const std::string tch = z("a.Tch_M") + " + " + z("a.Tch_F") + " + " + z("a.Tch_NR");
    std::vector<Pass> v;
    for (auto [cursor, mgt, stem, update] :
         {std::tuple{"govt_tch", kGovt, "tch_Govt", "Error in  update Govt_tch"},
          std::tuple{"pvt_tch", kPvt, "tch_pvt", "Error in  update pvt_tch"}}) {
        Pass p = titled(pass(kBase, "a.Ac_Year = ? AND SUBSTR(k.DistCd, 1, 2) = ?" + kCounted + " AND a.SchMgt IN " + mgt,
                             byCategory("a.SchCat", tch, "9"), catColumns(stem, "9")),
                        cursor, false);
        p.update = update;
        v.push_back(std::move(p));
    }
    return v;
}

// ---------------------------------------------------------------- performance indicators
std::vector<Pass> indicatorPasses() {
    // tch and enr are plain sums without brackets. Addition binds tighter than a comparison, so
    // tch + " = 1" tests the whole sum.
    const std::string tch = z("a.Tch_M") + " + " + z("a.Tch_F") + " + " + z("a.Tch_NR");
    const std::string enr = z("a.Enr_B") + " + " + z("a.Enr_G");
    const std::string baseYear = "a.Ac_Year = ? AND SUBSTR(k.DistCd, 1, 2) = ?" + kCounted;
    const std::string bld = keyWith("KARVO_BldEqp", "e"), master = keyWith("KARVO_Master", "m");
    // Counts the schools that meet a condition, per category and in total. The source decides
    // whether the year is tested on a or on k; both forms take year and state in the same order.
    // With no last given, the values use "all" and the columns the bare stem, so "Cls1_School"
    // fills Cls1_School1 to Cls1_School5 and then Cls1_School over all categories.
    auto count = [&](const std::string& from, const std::string& cond, const std::string& cat,
                     const std::string& stem, const std::string& last = "") {
        return pass(from, (from == kBase ? baseYear : kYearState) + " AND " + cond,
                    byCategory(cat, "", last.empty() ? "all" : last), catColumns(stem, last));
    };
    std::vector<Pass> v;
    Pass p = titled(count(kBase, "a.Tot_Cls = 1", "k.SchCat", "Cls1_School"), "cls1_sch", true);
    p.opening = "Error in open cls1_sch";
    v.push_back(p);
    p = titled(count(kBase, tch + " = 1", "k.SchCat", "Tch1_School"), "tch1_sch", false);
    p.fetching = "Error in  Fetching TCH1_sch";
    v.push_back(p);
    // Pupils per classroom and per teacher compared multiplied out: exact, with no division.
    v.push_back(titled(count(kBase, "a.Tot_Cls > 0 AND a.Enr_B + a.Enr_G > 60 * a.Tot_Cls", "a.SchCat", "SCR60_Sch"),
                       "SCR60", true));
    v.push_back(titled(count(master, "m.PPSec_YN = 1", "k.SchCat", "PP_Sch"), "Pre_Prim", false));
    v.push_back(titled(count(bld, "e.Toilet_C > 0", "k.SchCat", "CToilet_Sch"), "CToilet", false));
    v.push_back(titled(count(bld, "e.Toilet_G > 0", "k.SchCat", "GToilet_Sch"), "Gtoilet", false));
    // A water code that is missing is read as 9 and so fails the test, while codes 0 to 4 count.
    // The test is inside the counts, unlike the indicators above, so units without such a school
    // are still part of the pass.
    p = titled(pass(bld, kYearState, countWhere("k.SchCat", "COALESCE(e.Water, 9) < 5", "all"),
                    catColumns("Water_Sch", "")),
               "Water", false);
    v.push_back(p);
    v.push_back(titled(count(bld, "e.Blackboard > 0", "k.SchCat", "BB_Sch"), "bboard", false));
    // Sums the pupils of the same schools that Tch1_School counts. The two conditions have to stay
    // equal, or pupils and schools no longer refer to the same set.
    v.push_back(titled(pass(kBase, baseYear + " AND " + tch + " = 1", byCategory("k.SchCat", enr, "all"),
                            catColumns("Enr_Stch_Sch", "")),
                       "tch1_sch_enr", true));
    // A missing figure for women is taken as none, so such a school counts here if its other
    // figures give two teachers or more. Schools with a single teacher stay out and are counted by
    // Tch1_School.
    p = titled(count(kBase, z("a.Tch_F") + " = 0 AND " + tch + " >= 2", "k.SchCat", "No_Fem_Sch"), "No_Fem_Tch", true);
    v.push_back(p);
    // Limited to the government group and without a total: byCategory gets "" and catColumns "-",
    // which makes five values for five columns.
    p = titled(pass(bld, kYearState + " AND e.KitShed = 1 AND k.SchMgt IN " + kGovt, byCategory("k.SchCat", "", ""),
                    catColumns("KitShed", "-")),
               "KitShed", true);
    p.opening = "Error in  open kitshed";
    v.push_back(p);
    v.push_back(titled(pass(master, kYearState + " AND m.EstdYear >= 2003 AND k.SchMgt IN " + kGovt,
                            byCategory("k.SchCat", "", ""), catColumns("Sch_Since_2003_", "-")),
                       "sch_since_2003", false));
    // The column gets the number of girls, a plain sum of Enr_G, and not a share, whatever its
    // name suggests.
    v.push_back(titled(pass(kBase, baseYear, byCategory("k.SchCat", z("a.Enr_G"), "all"), catColumns("PC_Girls", "")),
                       "girls", false));
    // Adds sixteen cells, boys and girls of classes 1 to 8, with a missing cell as 0. A school of
    // exactly 50 pupils counts, and so does one whose row holds no figures; a school with no row
    // at all is left out by the join.
    const std::string size = sumOf(classCols("t.C#_TotB", 1, 8)) + " + " + sumOf(classCols("t.C#_TotG", 1, 8));
    v.push_back(titled(count(keyWith("KARVO_TotEnrolment", "t"), size + " <= 50", "k.SchCat", "Sch_50Enr"),
                       "SchEnr50", false));
    // Multiplied out like SCR60: with 2 teachers, 201 pupils count (201 > 200) and 200 do not. The
    // test for more than 0 teachers is needed, since otherwise a school with pupils and no teacher
    // would pass as pupils > 0.
    p = titled(count(kBase, "a.Tch_M + a.Tch_F + a.Tch_NR > 0 AND a.Enr_B + a.Enr_G > 100 * (a.Tch_M + a.Tch_F + a.Tch_NR)",
                     "a.SchCat", "sch_100ptr"),
               "PTR100", true);
    p.opening = "Error in open PTR100";
    v.push_back(p);
    // Covers both management groups, while the columns Sch_Since_2003_ take the government group
    // alone, so the second is not simply a later slice of the first.
    v.push_back(titled(count(master, "m.EstdYear >= 1995", "k.SchCat", "sch_1995Estd"), "sch_since_1995", false));
    return v;
}

// ---------------------------------------------------------------- enrolment by class, repeaters
std::vector<Pass> classPasses() {
    // Two runs of eight columns from the same rows: all pupils by class, then the girls. The girls
    // are already part of the first run. earlierYearPass builds its sums in the same way, and the
    // figures of different years can be compared only while both formulas agree.
    std::vector<std::string> values, columns;
    for (int c = 1; c <= 8; ++c) {
        values.push_back("SUM(" + z("t.C" + n(c) + "_TotB") + " + " + z("t.C" + n(c) + "_TotG") + ")");
        columns.push_back("Enr_CY_C" + n(c));
    }
    for (int c = 1; c <= 8; ++c) {
        values.push_back("SUM(" + z("t.C" + n(c) + "_TotG") + ")");
        columns.push_back("Enr_g_C" + n(c));
    }
    return {titled(pass(keyWith("KARVO_TotEnrolment", "t"), kYearState, values, columns), "enr_cls", false)};
}

// The repeaters of a class are the sum of six cells, three reasons for boys and three for girls.
// The cells carry the prefix r, which has to match the alias given to keyWithEither below.
std::vector<Pass> repeaterPasses() {
    std::vector<std::string> values, columns;
    for (int c = 1; c <= 8; ++c) {
        std::vector<std::string> terms;
        for (const char* s : {"B", "G"})
            for (const char* what : {"Fail", "Read", "Abs"}) terms.push_back("r.C" + n(c) + "_" + what + s);
        values.push_back("SUM(" + sumOf(terms) + ")");
        columns.push_back("Rep_C" + n(c));
    }
    // The 2009 form gives the repeaters by reason as items: 1 failed, 2 long absence, 3 re-admitted.
    std::vector<std::string> cols, items;
    // Name and item are pushed together because keyWithEither pairs them by position; the order of
    // the pairs themselves is free, as the sums above refer to the cells by name. The cell
    // C1_ReadB, for instance, becomes SUM(CASE WHEN f.ItemId = 3 THEN f.C1_B END).
    for (int c = 1; c <= 8; ++c)
        for (const char* sx : {"B", "G"})
            for (auto [what, item] : {std::pair{"Fail", 1}, std::pair{"Read", 3}, std::pair{"Abs", 2}}) {
                cols.push_back("C" + n(c) + "_" + what + sx);
                items.push_back("SUM(CASE WHEN f.ItemId = " + n(item) + " THEN f.C" + n(c) + "_" + sx + " END)");
            }
    Pass p = titled(pass(keyWithEither("KARVO_Repeaters", cols, "KARVO_Repeaters09", items, "f.ItemIdGroup = 3", "r"),
                         kYearState, values, columns),
                    "Repeaters", false);
    // The joined source brings placeholders of its own, so this pass needs four binds: the year
    // read three times and then the state.
    p.binds = kEitherBinds;
    return {p};
}

// ---------------------------------------------------------------- social groups, disability
std::vector<Pass> socialPasses() {
    // The group's cells of classes from..to: boys and girls, or girls alone.
    auto cells = [](const char* group, int from, int to, bool boys) {
        std::vector<std::string> v;
        for (int c = from; c <= to; ++c) {
            if (boys) v.push_back("n.C" + n(c) + "_" + group + "B");
            v.push_back("n.C" + n(c) + "_" + group + "G");
        }
        return v;
    };
    std::vector<std::string> values, columns;
    // Pushes the column and its sum together so that the two lists cannot get out of step. It
    // refers to the outer lists, which are emptied and used again for the second pass further
    // down.
    auto add = [&](const std::string& col, const std::vector<std::string>& terms) {
        columns.push_back(col);
        values.push_back("SUM(" + sumOf(terms) + ")");
    };
    // In the cell names C, T and O stand in the place of the group, and classes 1 to 5 and 6 to 8
    // give the two stages. The girls' columns that follow repeat part of these totals and are not
    // to be added to them.
    add("sc_enrp_cy", cells("C", 1, 5, true));
    add("sc_enrup_cy", cells("C", 6, 8, true));
    add("st_enrp_cy", cells("T", 1, 5, true));
    add("st_enrup_cy", cells("T", 6, 8, true));
    add("obc_p", cells("O", 1, 5, true));
    add("obc_up", cells("O", 6, 8, true));
    add("scg_enrp_cy", cells("C", 1, 5, false));
    add("scg_enrup_cy", cells("C", 6, 8, false));
    add("stg_enrp_cy", cells("T", 1, 5, false));
    add("stg_enrup_cy", cells("T", 6, 8, false));
    add("obc_g_p", cells("O", 1, 5, false));
    add("obc_g_up", cells("O", 6, 8, false));
    // The 2009 form: one row per social group (CasteId 2 SC, 3 ST, 4 OBC) with the class cells.
    std::vector<std::string> cols, items;
    // Here the rows of one school are told apart by caste, so each cell picks its row with a CASE.
    // C6_TG becomes SUM(CASE WHEN f.CasteId = 3 THEN f.C6_G END).
    for (int c = 1; c <= 8; ++c)
        for (auto [group, caste] : {std::pair{"C", 2}, std::pair{"T", 3}, std::pair{"O", 4}})
            for (const char* sx : {"B", "G"}) {
                cols.push_back("C" + n(c) + "_" + group + sx);
                items.push_back("SUM(CASE WHEN f.CasteId = " + n(caste) + " THEN f.C" + n(c) + "_" + sx + " END)");
            }
    // This pass has to stay first and the Muslim one second, because fillers() takes them by index
    // 0 and 1 for two separate fillers.
    std::vector<Pass> v = {titled(
        pass(keyWithEither("KARVO_Enrolment", cols, "KARVO_Enrolment09", items, "f.ItemIdGroup = 1", "n"), kYearState,
             values, columns),
        "SCSTOBC", true)};
    v[0].binds = kEitherBinds;

    // The pass above received copies of the lists, so clearing them here does not touch it.
    values.clear();
    columns.clear();
    auto muslim = [](int from, int to, bool boys) {
        std::vector<std::string> t;
        for (int c = from; c <= to; ++c) {
            if (boys) t.push_back("n.C" + n(c) + "MB");
            t.push_back("n.C" + n(c) + "MG");
        }
        return t;
    };
    add("muslim_p", muslim(1, 5, true));
    add("muslim_up", muslim(6, 8, true));
    add("muslim_g_p", muslim(1, 5, false));
    add("muslim_g_up", muslim(6, 8, false));
    // The 2009 form holds the Muslim children as group 2, caste 5.
    cols.clear();
    items.clear();
    // The condition below already narrows the 2009 rows to one caste, so a plain SUM is enough.
    // Whether a school falls back to the 2009 form is decided per older table: it may have a row
    // in KARVO_Enrolment and none in KARVO_Enrolment912.
    for (int c = 1; c <= 8; ++c)
        for (const char* sx : {"B", "G"}) {
            cols.push_back("C" + n(c) + "M" + sx);
            items.push_back("SUM(f.C" + n(c) + "_" + sx + ")");
        }
    Pass m = pass(keyWithEither("KARVO_Enrolment912", cols, "KARVO_Enrolment09", items,
                                "f.ItemIdGroup = 2 AND f.CasteId = 5", "n"),
                  kYearState, values, columns);
    m.binds = kEitherBinds;
    // Set by hand because these titles are capitalised differently from those of titled().
    m.cursor = "Muslim";
    m.declaring = "Error In  Declaring Muslim";
    m.opening = "Error In  Opening Muslim";
    m.fetching = "Error In  Fetching Muslim";
    m.update = "Error In  Update Muslim";
    v.push_back(m);
    return v;
}

// Gives sixteen values, the boys of classes 1 to 8 and then the girls, each the sum of six kinds
// of cells. Values and columns come from the same turn of the loop, so enr_dis_b_c1 gets the boys'
// cells of class 1.
std::vector<Pass> disabilityPasses() {
    std::vector<std::string> values, columns;
    for (const char* s : {"B", "G"})
        for (int c = 1; c <= 8; ++c) {
            std::vector<std::string> kinds;
            for (const char* kind : {"Blind", "Deaf", "Ortho", "Mental", "Oth", "Dumb"})
                kinds.push_back("d.C" + n(c) + "_" + kind + s);
            values.push_back("SUM(" + sumOf(kinds) + ")");
            columns.push_back(std::string("enr_dis_") + (s[0] == 'B' ? "b" : "g") + "_c" + n(c));
        }
    return {titled(pass(keyWith("KARVO_Disability", "d"), kYearState, values, columns), "Enr_Disability", false)};
}

// ---------------------------------------------------------------- incentives
std::vector<Pass> incentivePasses(bool primary, bool upper) {
    // The two flags choose the stages, and each chosen stage is one pass with eight columns. With
    // both true the primary pass comes first; with both false the list is empty. The item Text for
    // boys in the primary table goes to book_p_b.
    std::vector<Pass> v;
    for (auto [table, cursor, stage, wanted] : {std::tuple{"KARVO_PIncentives", "Pincentives", "p", primary},
                                                std::tuple{"KARVO_UIncentives", "UPincentives", "up", upper}}) {
        if (!wanted) continue;
        std::vector<std::string> values, columns;
        for (auto [item, stem] : {std::pair{"Text", "book"}, std::pair{"Uniform", "uniform"},
                                  std::pair{"Station", "station"}, std::pair{"Attend", "attend"}})
            for (const char* s : {"B", "G"}) {
                values.push_back("SUM(" + z(std::string("i.") + item + "_" + s) + ")");
                columns.push_back(std::string(stem) + "_" + stage + "_" + (s[0] == 'B' ? "b" : "g"));
            }
        v.push_back(titled(pass(keyWith(table, "i"), kYearState, values, columns), cursor, true));
    }
    return v;
}

// ---------------------------------------------------------------- buildings and rooms
std::vector<Pass> classroomPasses() {
    // The total is the sum of the three conditions. OthRooms has its own columns and is not part
    // of Tot_Cls, so adding Cls_Other to the total counts no room twice.
    const std::string rooms = z("e.ClGood") + " + " + z("e.ClMajor") + " + " + z("e.ClMinor");
    std::vector<std::string> values, columns;
    for (auto [measure, stem] : {std::pair{rooms, "Tot_Cls"}, std::pair{z("e.ClGood"), "Cls_Good"},
                                 std::pair{z("e.ClMajor"), "Cls_Major"}, std::pair{z("e.ClMinor"), "Cls_Minor"},
                                 std::pair{z("e.OthRooms"), "Cls_Other"}}) {
        // Five measures of six values each make thirty columns. Both lists grow in the same turn,
        // which keeps each measure beside its stem.
        append(values, byCategory("k.SchCat", measure, "all"));
        append(columns, catColumns(stem, ""));
    }
    Pass p = titled(pass(keyWith("KARVO_BldEqp", "e"), kYearState, values, columns), "Classrooms", false);
    p.setsFlagError = true;
    return {p};
}

std::vector<Pass> buildingPasses() {
    // Each building type as a number of buildings, a missing figure taken as none: every school
    // with a building row falls in exactly one group.
    const std::string pu = z("e.BldPucca"), pp = z("e.BldPPucca"), ku = z("e.BldKuccha"), te = z("e.BldTent");
    // Builds "this type and none of the others". The type's own term is skipped by comparing the
    // texts, so the four expressions have to differ from one another.
    auto only = [&](const std::string& one) {
        std::string c = one + " > 0";
        for (const auto& other : {pu, pp, ku, te})
            if (other != one) c += " AND " + other + " = 0";
        return c;
    };
    // Turns a number of buildings into 0 or 1, so that adding the four gives the number of types
    // and not of buildings. A school with 3 pucca buildings and 1 tent gives 1 + 0 + 0 + 1 = 2 and
    // falls under BldMulti; one with 3 pucca buildings alone gives 1 and falls under Bldpucca.
    auto has = [](const std::string& x) { return "CASE WHEN " + x + " > 0 THEN 1 ELSE 0 END"; };
    struct Row {
        const char* cursor;
        std::string cond;
        const char* stem;
        bool openTested;
    } rows[] = {
        {"Bldpucca", only(pu), "Bld_P", true},
        {"Bldppucca", only(pp), "Bld_PP", true},
        {"BldKuchha", only(ku), "Bld_Kuccha", false},
        {"BldTent", only(te), "Bld_Tent", false},
        {"BldMulti", has(pu) + " + " + has(pp) + " + " + has(ku) + " + " + has(te) + " >= 2", "Bld_Multi", true},
        {"BldNone", pu + " + " + pp + " + " + ku + " + " + te + " = 0", "Bld_None", true},
    };
    std::vector<Pass> v;
    for (const auto& r : rows)
        v.push_back(titled(pass(keyWith("KARVO_BldEqp", "e"), kYearState + " AND " + r.cond,
                                byCategory("k.SchCat", "", "all"), catColumns(r.stem, "")),
                           r.cursor, r.openTested));
    return v;
}

// ---------------------------------------------------------------- teachers
const std::string kTeachers = "KARVO_Teacher tt JOIN KARVO_KeyVar k ON k.SchCd = tt.SchCd AND k.Ac_Year = tt.Ac_Year";

// The source has one row per teacher, so the counts are teachers, not schools. Two passes split
// them by Category: 4, 5 and 6 go to the _P columns and the other recorded values to the plain
// ones. A teacher with no category recorded meets neither test.
std::vector<Pass> qualificationPasses() {
    // Codes and stems are matched by index. Code 8 is not listed, so the eighth stem belongs to
    // code 9; a new code needs an entry at the same place in both arrays and a higher loop limit.
    const int quals[] = {1, 2, 3, 4, 5, 6, 7, 9};
    const char* stems[] = {"Tch_BS", "Tch_S", "Tch_HS", "Tch_Grad", "Tch_PGrad", "Tch_MPH", "Tch_OTH", "tch_eduqual_nr"};
    std::vector<std::string> values, columns, pvalues, pcolumns;
    for (int i = 0; i < 8; ++i) {
        const std::string q = "tt.Qual_Acad = " + n(quals[i]);
        append(values, countWhere("k.SchCat", q, "all"));
        append(columns, catColumns(stems[i], ""));
        pvalues.push_back("COUNT(CASE WHEN " + q + " THEN 1 END)");
        pcolumns.push_back(std::string(stems[i]) + "_P");
    }
    Pass r = titled(pass(kTeachers, kYearState + " AND tt.Category NOT IN (4, 5, 6)", values, columns),
                    "tch_r_by_aqual", true);
    // These columns have no split by school category, so the WHERE names the categories that
    // count.
    Pass p = titled(pass(kTeachers, kYearState + " AND tt.Category IN (4, 5, 6) AND k.SchCat IN (1, 2, 3, 4, 5, 9)",
                         pvalues, pcolumns),
                    "tch_p_by_qual", true);
    p.opening = "Error in  declaring tch_p_by_aqual";
    return {r, p};
}

// Teachers counted by sex and school category; the sixth count of each sex is category 9
// (last "9") or every category (last "all").
std::vector<std::string> bySex(const std::vector<int>& sexes, const std::string& last) {
    // The counts come out sex by sex, six for each, so the caller has to list its columns in the
    // same order of sexes. bySex({1, 2, 9}, "9") gives eighteen.
    std::vector<std::string> v;
    for (int s : sexes) append(v, countWhere("k.SchCat", "tt.Sex = " + n(s), last));
    return v;
}

std::vector<Pass> genderPasses() {
    // The stems M, F and NR stand in the order of the sex codes 1, 2 and 9 used below. The sixth
    // column of each stem has no number but holds category 9 here, as bySex is called with "9";
    // Tch_M is therefore not a total of Tch_M1 to Tch_M5.
    std::vector<std::string> cols, pcols;
    for (const char* s : {"M", "F", "NR"}) {
        append(cols, catColumns(std::string("Tch_") + s, ""));
        append(pcols, catColumns(std::string("Tch_") + s + "_P", ""));
    }
    return {titled(pass(kTeachers, kYearState + " AND tt.Category NOT IN (4, 5, 6)", bySex({1, 2, 9}, "9"), cols),
                   "Tch", false),
            titled(pass(kTeachers, kYearState + " AND tt.Category IN (4, 5, 6)", bySex({1, 2, 9}, "9"), pcols),
                   "PTch", false)};
}

// There is no test on Category, so the teachers of both passes of genderPasses are included. Here
// the bare column, such as Tch_SC_M, is the total over all school categories, unlike the bare
// columns of genderPasses.
std::vector<Pass> castePasses() {
    std::vector<Pass> v;
    for (auto [cursor, caste, stem, tested] :
         {std::tuple{"sc_tch", "2", "Tch_SC_", true}, std::tuple{"st_tch", "3", "Tch_ST_", false}}) {
        std::vector<std::string> cols = catColumns(std::string(stem) + "M", "");
        append(cols, catColumns(std::string(stem) + "F", ""));
        Pass p = titled(pass(kTeachers, kYearState + " AND tt.Caste = " + caste, bySex({1, 2}, "all"), cols), cursor,
                        tested);
        p.setsFlagError = true;
        v.push_back(p);
    }
    return v;
}

std::vector<Pass> inservicePasses() {
    std::vector<std::string> cols = catColumns("Trn_Tch_M", "");
    append(cols, catColumns("Trn_Tch_F", ""));
    // The four figures are added and compared with 0 so that a teacher trained in several places
    // is counted once. A missing figure is taken as 0 and does not hide the others.
    const std::string trained = sumOf({"tt.Trn_BRC", "tt.Trn_CRC", "tt.Trn_DIET", "tt.Trn_Other"}) + " > 0";
    return {titled(pass(kTeachers, kYearState + " AND " + trained, bySex({1, 2}, "all"), cols), "tch_inservice", true)};
}

// ---------------------------------------------------------------- grants
std::vector<std::string> grantColumns(const std::string& g) {
    // The total has the bare name without the underscore, SDG after SDG_1 to SDG_5. catColumns
    // would add "SDG_" for it, hence the "-" and the separate push.
    std::vector<std::string> v = catColumns(g + "_", "-");
    v.push_back(g);
    return v;
}

// Counts the schools that have an amount above 0; the amounts themselves are not added up. A
// missing amount fails the test.
std::vector<Pass> grantPasses() {
    const std::string master = keyWith("KARVO_Master", "m");
    return {titled(pass(master, kYearState + " AND m.Conti_R > 0", byCategory("k.SchCat", "", "all"),
                        grantColumns("SDG")),
                   "sdg", true),
            titled(pass(master, kYearState + " AND m.Tlm_R > 0", byCategory("k.SchCat", "", "all"),
                        grantColumns("TLM")),
                   "tlm", false)};
}

// ---------------------------------------------------------------- age bands and population
std::vector<Pass> grossnessPasses() {
    // The ages inside the stage's band, per class: from the class's first recorded age to 10 or 13.
    const int first[] = {6, 6, 7, 8, 9, 11, 11, 12};
    // Class 1 contributes the ages 6 to 10, class 5 the ages 9 and 10, class 8 the ages 12 and 13.
    // That makes 38 cells for the primary sum and 16 for the upper primary one, boys and girls
    // together.
    std::vector<std::string> pr, up;
    for (const char* s : {"B", "G"})
        for (int c = 1; c <= 8; ++c)
            for (int a = first[c - 1]; a <= (c <= 5 ? 10 : 13); ++a)
                (c <= 5 ? pr : up).push_back("g.C" + n(c) + "_" + n(a) + s);
    // The 2009 form: one row per age (AgeId, CasteId 0 for all children) with the class cells.
    std::vector<std::string> cols, items;
    for (const char* s : {"B", "G"})
        for (int c = 1; c <= 8; ++c)
            for (int a = first[c - 1]; a <= (c <= 5 ? 10 : 13); ++a) {
                // These loops must run over the same classes and ages as those above: the sums
                // refer to the cells by these names, and a cell missing from the joined source
                // would make the query fail.
                cols.push_back("C" + n(c) + "_" + n(a) + s);
                items.push_back("SUM(CASE WHEN f.AgeId = " + n(a) + " THEN f.C" + n(c) + s + " END)");
            }
    // The condition CasteId = 0 is needed because that row already stands for all children; adding
    // the castes would count them again.
    Pass p = titled(pass(keyWithEither("KARVO_EnrolAge", cols, "KARVO_EnrAgeByCaste", items, "f.CasteId = 0", "g"),
                         kYearState, {"SUM(" + sumOf(pr) + ")", "SUM(" + sumOf(up) + ")"},
                         {"grossness_p", "grossness_up"}),
                    "gross_enr", true);
    p.opening = p.declaring;
    p.binds = kEitherBinds;
    return {p};
}

std::vector<Pass> populationPasses() {
    // The units are cut out of BVHCode, four characters for the district and six for the block.
    // Both joins are inner, so a row whose code is not found in the district and the block table
    // is left out.
    Pass p = titled(pass("KARVO_Population_All p JOIN KARVO_District d ON d.DistCd = SUBSTR(p.BVHCode, 1, 4) "
                         "JOIN KARVO_Block b ON b.BlkCd = SUBSTR(p.BVHCode, 1, 6)",
                         "p.Ac_Year = ? AND p.CodeId = 1",
                         {"SUM(" + z("p.TOT610B") + " + " + z("p.TOT610G") + ")",
                          "SUM(" + z("p.TOT1113B") + " + " + z("p.TOT1113G") + ")"},
                         {"Pop_GER_P", "Pop_GER_UP"}),
                    "Temp_Pop", false);
    // The source has no key table k, so the unit expressions for both levels have to be given
    // here.
    p.blockUnit = "SUBSTR(p.BVHCode, 1, 6)";
    p.districtUnit = "SUBSTR(p.BVHCode, 1, 4)";
    // The WHERE has a single placeholder, the year, so no state may be bound.
    p.binds = {Bind::ReadYear};
    return {p};
}

const std::map<std::string, std::vector<Pass>>& fillers() {
    // Built once, on the first call, and shared from then on. The passes copy the string constants
    // of this file, so that first call must not come before those are set up at load. The two
    // entries with the prefix f_p_ repeat single stages of f_b_incent.
    static const std::map<std::string, std::vector<Pass>> m = {
        {"f_b_sch", schoolPasses()},
        {"f_b_enr", enrolmentPasses()},
        {"f_b_tch", teacherPasses()},
        {"f_b_performance_indicators", indicatorPasses()},
        {"f_b_enr_by_cls", classPasses()},
        {"f_b_enr_scstobc", {socialPasses()[0]}},
        {"f_b_muslim_enr", {socialPasses()[1]}},
        {"f_b_repeaters", repeaterPasses()},
        {"f_b_clsroom", classroomPasses()},
        {"f_b_building", buildingPasses()},
        {"f_b_tch_by_aqual", qualificationPasses()},
        {"f_b_tch_by_caste", castePasses()},
        {"f_b_tch_by_gender", genderPasses()},
        {"f_b_tch_inservice", inservicePasses()},
        {"f_b_tlm_sdg", grantPasses()},
        {"f_b_incent", incentivePasses(true, true)},
        {"f_b_disability_enr", disabilityPasses()},
        {"f_b_gross_enr", grossnessPasses()},
        {"f_b_ger", populationPasses()},
        {"f_p_incentives", incentivePasses(true, false)},
        {"f_p_incentives_up", incentivePasses(false, true)},
    };
    return m;
}

}  // namespace

const std::vector<Pass>& fillerPasses(const std::string& name) {
    // An unknown name gives an empty list and no error. The references point to static data and
    // stay valid while the program runs.
    static const std::vector<Pass> none;
    auto it = fillers().find(name);
    return it == fillers().end() ? none : it->second;
}

const std::vector<std::string>& blockFillerNames() {
    // Each name has to be a key of fillers(). A misspelled one would get the empty list from
    // fillerPasses, and unwrittenBlockGroups would then never report its group.
    static const std::vector<std::string> v = {
        "f_b_sch",          "f_b_enr",           "f_b_tch",           "f_b_performance_indicators",
        "f_b_enr_by_cls",   "f_b_enr_scstobc",   "f_b_muslim_enr",    "f_b_repeaters",
        "f_b_clsroom",      "f_b_building",      "f_b_tch_by_aqual",  "f_b_tch_by_caste",
        "f_b_tch_by_gender", "f_b_tch_inservice", "f_b_tlm_sdg",      "f_b_incent",
        "f_b_disability_enr", "f_b_gross_enr",   "f_b_ger"};
    return v;
}

// Sums the pupils by class for an earlier year. The number of years back goes into the column
// names alone, Enr_PY2_C1 to Enr_PY2_C8 for 2; the year to read is supplied from outside, as
// readYear in unwrittenBlockGroups.
Pass earlierYearPass(int yearsBack) {
    std::vector<std::string> values, columns;
    for (int c = 1; c <= 8; ++c) {
        values.push_back("SUM(" + z("t.C" + n(c) + "_TotB") + " + " + z("t.C" + n(c) + "_TotG") + ")");
        columns.push_back("Enr_PY" + n(yearsBack) + "_C" + n(c));
    }
    return titled(pass(keyWith("KARVO_TotEnrolment", "t"), kYearState, values, columns), "ENR_CLS_PY", true);
}

const std::vector<Pass>& totalPasses(Level level) {
    static const std::vector<Pass> block = [] {
        // The schools of the categories the card's rows show.
        const std::string working = kCounted + " AND k.SchCat IN (1, 2, 3, 4, 5, 9)";
        // Clusters and villages are counted over all places of the state and year, without the
        // tests for status and management that the number of schools uses. DISTINCT is needed
        // because many schools share one cluster or village.
        Pass clusters = pass("KARVO_KeyVar k", kPlaces, {"COUNT(DISTINCT k.CluCd)"}, {"clusters"});
        clusters.cursor = "cluscur";
        clusters.declaring = "Error in  declaring cluscur";
        clusters.fetching = "Error in  Fetching cluscur";
        clusters.update = "Error in  updating cluster";
        Pass villages = titled(pass("KARVO_KeyVar k", kPlaces, {"COUNT(DISTINCT k.VilCd)"}, {"Villages"}), "vilcur",
                               false);
        villages.update = "Error in  updating vilcur";
        Pass schools = titled(pass("KARVO_KeyVar k", kPlaces + working, {"COUNT(DISTINCT k.SchCd)"}, {"TotSchools"}),
                              "schcur", false);
        schools.update = "Error in  updating schcur";
        return std::vector<Pass>{clusters, villages, schools};
    }();
    // Copies the block list and puts the count of blocks in front. The static above is initialised
    // first, so it has to stay declared before this one.
    static const std::vector<Pass> district = [] {
        std::vector<Pass> v = block;
        Pass blocks = titled(pass("KARVO_KeyVar k", kPlaces, {"COUNT(DISTINCT k.BlkCd)"}, {"blocks"}), "blkcur",
                             false);
        blocks.update = "Error in  updating blkcur";
        v.insert(v.begin(), blocks);
        return v;
    }();
    return level == Level::Block ? block : district;
}

// Rebuilds the rows of one level and fills their totals: delete, insert a row per unit, commit,
// run the total passes, set the cycles. The delete also removes what other fillers wrote to these
// rows, so those have to run again afterwards.
void insertUnitRows(rt::Context& ctx, const std::string& year, const std::string& state, Level level) {
    auto& t = ctx.tran_orcl;
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    // The level's rows of this state and year only: other states, the other level and other years
    // keep theirs. Rows without a level were written before the table had one: district rows.
    if (t.execute("DELETE FROM DRC_05061 WHERE ac_year = ? AND statecd = ? AND COALESCE(Levels, 0) = ?",
                  {year, state, levelsOf(level)}) != 0) {
        failureBox(ctx, "Error in  declaring block");
        t.rollback();
        ctx.ui.setPointer(rt::Pointer::Arrow);
        return;
    }
    const bool block = level == Level::Block;
    // Both queries give the same five places: unit code, block name, district name, state code,
    // state name. The district query puts NULL in the second place to keep the positions. DISTINCT
    // reduces the key table's schools to one row per unit.
    const std::string select =
        block ? "SELECT DISTINCT k.BlkCd, b.BlkName, k.DistName, s.StatCd, s.StatName FROM KARVO_KeyVar k "
                "JOIN KARVO_Block b ON b.BlkCd = k.BlkCd JOIN KARVO_StatList s ON s.StatCd = SUBSTR(k.DistCd, 1, 2) "
                "WHERE k.Ac_Year = ? AND SUBSTR(k.DistCd, 1, 2) = ? ORDER BY k.BlkCd"
              : "SELECT DISTINCT k.DistCd, NULL, d.DistName, s.StatCd, s.StatName FROM KARVO_KeyVar k "
                "JOIN KARVO_District d ON d.DistCd = k.DistCd JOIN KARVO_StatList s ON s.StatCd = SUBSTR(k.DistCd, 1, 2) "
                "WHERE k.Ac_Year = ? AND SUBSTR(k.DistCd, 1, 2) = ? ORDER BY k.DistCd";
    db::Cursor cur = t.declare(select);
    db::Values row;
    // 0 means a row was read and -1 a failure; any other value ends the loop below without a
    // message. A failed open is treated like a failed first fetch.
    int rc = cur.open({year, state}) == 0 ? cur.fetch(row) : -1;
    if (rc == -1) {
        failureBox(ctx, "Error in  Fetching block");
        // Undoes the delete above, so the level keeps its earlier rows when the units cannot be
        // read.
        t.rollback();
    }
    // The unit code row[0] goes into distcd at both levels, so at block level that column holds
    // the block code. Later updates and checks look units up by it. A failed insert shows a box
    // and the loop goes on with the next unit.
    while (rc == 0) {
        if (t.execute("INSERT INTO DRC_05061 (statecd, statename, distname, distcd, BlkName, ac_year, Levels) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {row[3], row[4], row[2], row[0], row[1], year, levelsOf(level)}) != 0)
            failureBox(ctx, "Error in  INSERTING block");
        rc = cur.fetch(row);
        if (rc == -1) failureBox(ctx, "Error in  Fetching block");
    }
    if (cur.isOpen()) (void)cur.close();  // open, so the close cannot fail
    // The rows are committed before the totals run, so a rollback in a later step cannot remove
    // them.
    if (t.commit() != 0) failureBox(ctx, "Error in  INSERTING block");
    // The year is given twice because the totals read the same year that they are written for.
    for (const auto& p : totalPasses(level)) runPass(ctx, p, {year, year, state, level});
    // The state's cycles of the year: the last class of the primary and of the upper primary
    // stage, by which the card adds up its stages.
    if (t.execute("UPDATE DRC_05061 SET primarycycle = (SELECT MAX(PrLimit) FROM KARVO_Cycle WHERE StatCd = ? AND "
                  "Ac_Year = ?), uprimarycycle = (SELECT MAX(UprLimit) FROM KARVO_Cycle WHERE StatCd = ? AND "
                  "Ac_Year = ?) WHERE ac_year = ? AND statecd = ? AND COALESCE(Levels, 0) = ?",
                  {state, year, state, year, year, state, levelsOf(level)}) != 0 ||
        t.commit() != 0) {
        // Reached when the update fails or, after it succeeded, its commit does. The rollback
        // affects the cycles; the unit rows were committed earlier. A state with no cycle row is
        // not a failure: MAX then gives null for both columns.
        failureBox(ctx, "Error in  updating cycle");
        t.rollback();
    }
    ctx.ui.setPointer(rt::Pointer::Arrow);
}

// Writes the five largest media of each unit, with their enrolment by category. It reads three
// result sets first and updates the rows afterwards, so a failed read leaves the table unchanged.
// The unit rows must exist already, as the update does not create them.
void fillMedia(rt::Context& ctx, const std::string& year, const std::string& state, Level level) {
    auto& t = ctx.tran_orcl;
    const std::string unit = level == Level::Block ? "k.BlkCd" : "k.DistCd";
    std::string s;
    for (int c = 1; c <= 8; ++c) s += std::string(c > 1 ? " + " : "") + z("e.C" + n(c) + "_B") + " + " + z("e.C" + n(c) + "_G");
    // Shared by the ranking and the split by category, so both rest on the same schools. Category
    // 9 is left out, and so is a school with no category, since a comparison with null is not
    // true.
    const std::string from = " FROM KARVO_EnrMedInstr e JOIN KARVO_KeyVar k ON k.SchCd = e.SchCd AND k.Ac_Year = e.Ac_Year"
                             " WHERE k.Ac_Year = ? AND SUBSTR(k.SchCd, 1, 2) = ? AND k.SchCat <> 9" + kCounted;
    // Every unit of the state and year, with or without media.
    db::ResultSet units, ranked, bycat;
    if (t.query("SELECT DISTINCT " + unit + " FROM KARVO_KeyVar k WHERE k.Ac_Year = ? AND SUBSTR(k.SchCd, 1, 2) = ?",
                {year, state}, units) != 0) {
        ctx.ui.messageBox("ERROR IN OPEN CURSOR", t.SQLErrText);
        t.rollback();
        return;
    }
    // Media by enrolment, largest first; equal sums in the order of their codes.
    if (t.query("SELECT " + unit + ", e.Medium, SUM(" + s + ")" + from + " GROUP BY " + unit +
                    ", e.Medium ORDER BY 1, 3 DESC, 2",
                {year, state}, ranked) != 0 ||
        t.query("SELECT " + unit + ", e.Medium, k.SchCat, SUM(" + s + ")" + from + " AND k.SchCat BETWEEN 1 AND 5"
                    " GROUP BY " + unit + ", e.Medium, k.SchCat",
                {year, state}, bycat) != 0) {
        ctx.ui.messageBox("ERROR IN FETCH", t.SQLErrText);
        t.rollback();
        return;
    }
    // Filled in the order of the query, so the position in the list is the rank. With sums of 300
    // for code 1 and 120 each for codes 4 and 7, the list is 1, 4, 7. After five codes the rest of
    // the unit's media are passed over, and rows without a code take no place.
    std::map<std::string, std::vector<std::int64_t>> media;  // unit -> the ranked codes
    for (const auto& r : ranked.rows) {
        auto& v = media[r[0].toString()];
        if (v.size() < 5 && !r[1].isNull()) v.push_back(r[1].toInt());
    }
    // Keyed by unit, medium and category, so that the figures of the ranked media can be looked up
    // without another query for each unit.
    std::map<std::tuple<std::string, std::int64_t, std::int64_t>, std::int64_t> enrol;
    for (const auto& r : bycat.rows) enrol[{r[0].toString(), r[1].toInt(), r[2].toInt()}] = r[3].isNull() ? 0 : r[3].toInt();

    std::string update = "UPDATE DRC_05061 SET ";
    for (int k = 1; k <= 5; ++k) update += "Enr_MED" + n(k) + " = ?, ";
    // k * c reaches 25 only at the last pair, which gets no comma. The statement has 33
    // placeholders: 5 codes, 25 figures and 3 for the row, and the binds below are pushed in just
    // this order.
    for (int k = 1; k <= 5; ++k)
        for (int c = 1; c <= 5; ++c) update += "ENR_MED" + n(k) + "_" + n(c) + " = ?" + (k * c == 25 ? "" : ", ");
    update += " WHERE distcd = ? AND ac_year = ? AND COALESCE(Levels, 0) = ?";
    bool failed = false;
    for (const auto& u : units.rows) {
        const std::string code = u[0].toString();
        // For a unit without media the [] creates an empty list, which makes all five codes -1 and
        // all figures 0. Such a unit is still updated, so that its cells are not null.
        const auto& ranks = media[code];
        db::Values b;
        for (size_t k = 0; k < 5; ++k) b.push_back(k < ranks.size() ? ranks[k] : std::int64_t{-1});
        for (size_t k = 0; k < 5; ++k)
            for (int c = 1; c <= 5; ++c) {
                // Ranks count from 0 here and from 1 in the column names: ENR_MED2_3 takes the
                // medium ranks[1] in category 3. A missing rank or a medium without schools in
                // that category gives 0.
                auto it = k < ranks.size() ? enrol.find({code, ranks[k], c}) : enrol.end();
                b.push_back(it == enrol.end() ? std::int64_t{0} : it->second);
            }
        b.push_back(code);
        b.push_back(year);
        b.push_back(levelsOf(level));
        if (t.execute(update, b) != 0) {
            ctx.ui.messageBox(ctx.g.modname + "ERROR IN UPDATE IN MEDIUM", t.SQLErrText);
            failed = true;
        }
    }
    // No second box is shown if an update has failed already. The updates that succeeded are
    // committed even then.
    if (t.commit() != 0 && !failed) ctx.ui.messageBox(ctx.g.modname + "ERROR IN UPDATE IN MEDIUM", t.SQLErrText);
}

}  // namespace tavo::reportcards

namespace tavo::reportcards {

namespace {

// The units a pass counts at a level: its query with the units alone.
std::string passUnits(const Pass& p, Level level) {
    // Works on a copy because the passes are shared static data. The values contain no
    // placeholders, so the binds of the pass fit the shortened query as they are. The result is
    // used inside IN (...).
    Pass units = p;
    units.values.clear();
    return passSelect(units, level);
}

}  // namespace

// Adds to names each group with a unit that the pass counts but whose cell is still null. It tests
// the first column of a pass as a sign for the whole pass. The list is added to, not cleared, so
// the caller can collect over several calls.
void unwrittenGroups(rt::Context& ctx, const std::vector<CardGroup>& groups, const std::string& year,
                     const std::string& state, Level level, const std::string& mediaName,
                     std::vector<std::string>& names) {
    auto& t = ctx.tran_orcl;
    const std::string rows =
        "SELECT COUNT(*) FROM DRC_05061 r WHERE r.ac_year = ? AND r.statecd = ? AND "
        "COALESCE(r.Levels, 0) = " +
        n(levelsOf(level)) + " AND r.";
    // A unit counted whose cell is null, or a check that cannot be read: the group is not there.
    auto missing = [&](const std::string& sql, const db::Values& binds) {
        // A failed query counts as missing, so a group that cannot be checked is reported rather
        // than passed over.
        std::int64_t count = 0;
        return t.selectInto(sql, binds, {&count}) != 0 || count > 0;
    };
    auto name = [&](const std::string& g) {
        // Several groups may share a name, as the four earlier years do, and the name is still
        // listed once.
        if (std::find(names.begin(), names.end(), g) == names.end()) names.push_back(g);
    };
    for (const auto& g : groups)
        for (const auto& p : g.passes) {
            // The first two binds belong to the card rows in the outer query, the rest to the pass
            // inside IN (...). The card's year and the year the pass reads are kept apart, because
            // for earlier years they differ.
            db::Values binds = {year, state};
            for (Bind b : p.binds) binds.push_back(b == Bind::Year ? year : b == Bind::ReadYear ? g.readYear : state);
            if (missing(rows + p.columns.front() + " IS NULL AND r.distcd IN (" + passUnits(p, level) + ")", binds)) {
                name(g.name);
                // One null is enough to name the group, so its other passes need no query.
                break;
            }
        }
    // The media are written for every unit of the state (-1 where a unit has none).
    const std::string unit = level == Level::Block ? "k.BlkCd" : "k.DistCd";
    // A null Enr_MED1 means that fillMedia has not written the row, as it puts -1 where a unit has
    // no medium. The four binds are year and state for the card rows and again for the units.
    if (missing(rows + "Enr_MED1 IS NULL AND r.distcd IN (SELECT " + unit +
                    " FROM KARVO_KeyVar k WHERE k.Ac_Year = ? AND SUBSTR(k.SchCd, 1, 2) = ?)",
                {year, state, year, state}))
        name(mediaName);
}

void unwrittenBlockGroups(rt::Context& ctx, const std::string& year, const std::string& state,
                          std::vector<std::string>& names) {
    // The total passes stand under f_b_insert because insertUnitRows runs them, so a null total
    // points to that step.
    std::vector<CardGroup> groups = {{"f_b_insert", totalPasses(Level::Block), year}};
    for (const auto& f : blockFillerNames()) groups.push_back({f, fillerPasses(f), year});
    std::string earlier = year;
    for (int back = 1; back <= 4; ++back) {
        // Steps back from the year of the turn before, so back and earlier move together: at back
        // = 2 the pass has the columns Enr_PY2_C1 to Enr_PY2_C8 and reads the year two steps
        // before the card's.
        earlier = year::before(earlier).value_or("");
        groups.push_back({"f_b_enr_by_cls_py", {earlierYearPass(back)}, earlier});
    }
    unwrittenGroups(ctx, groups, year, state, Level::Block, "f_b_enr_med", names);
}

}  // namespace tavo::reportcards
