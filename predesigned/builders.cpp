/*
 * Derives yearly count tables from the school census: each definition pairs a table with the one
 * SELECT that fills it, and runBuilder replaces a single year's rows with the result. The SELECTs
 * are put together from shared text fragments for the grouping columns, joins, class sums and
 * bands. INSERT matches values to columns by position, so the helpers that name columns and those
 * that write expressions must loop in the same order. The definitions are built once, looked up by
 * name or registered as runtime functions that take the academic year, and must outlive that
 * registration.
 */
#include "predesigned/builders.h"

#include <algorithm>

#include "platform/db/schema.h"
#include "platform/db/statistics.h"
#include "platform/db/text.h"
#include "platform/runtime/signature.h"

namespace tavo::predesigned {

namespace {

using Cols = std::vector<db::ColumnDef>;

// The measure columns share this numeric type, so a wider count is a change here, though tables
// that already exist keep the type they were created with.
db::ColumnDef count(const std::string& name) { return db::num(name, 9); }

// The unit the school tables count by, and the same as the SELECT gives it: the district and
// block from the school code, a management, category or area not recorded as 9 ("no response"),
// the phase group as text ("" when not recorded).
Cols grainColumns() {
    // The order must match the expressions of kGrain one for one. The columns are not null because
    // they form the key, which is why kGrain gives a substitute for each code that may be missing.
    return {db::notNull(db::chr("Ac_Year", 7)), db::notNull(db::chr("DistCd", 4)), db::notNull(db::chr("BlkCd", 6)),
            db::notNull(db::num("SchMgt", 2)),  db::notNull(db::num("SchCat", 2)), db::notNull(db::num("RurUrb", 1)),
            db::notNull(db::vchr("Phase", 2))};
}
// Used as the start of the select list and again as the GROUP BY, so it can hold no column aliases
// and no aggregates. A school code 12345678901 gives district 1234 and block 123456.
const char* const kGrain =
    "k.Ac_Year, SUBSTR(k.SchCd, 1, 4), SUBSTR(k.SchCd, 1, 6), COALESCE(k.SchMgt, 9), COALESCE(k.SchCat, 9), "
    "COALESCE(k.RurUrb, 9), COALESCE(CAST(k.Phase AS VARCHAR(2)), '')";
// The schools of the year in operation.
const char* const kSchools = " FROM KARVO_KeyVar k";
// A school whose status is not recorded is read as 1 and so left out; only a recorded 0 passes.
// Joins go before this text and GROUP BY after it, and it brings in the :y that runBuilder binds.
const char* const kWhere = " WHERE k.Ac_Year = :y AND COALESCE(k.SchStatus, 1) = 0";

// These names repeat those of grainColumns. A table that groups by anything more must add that
// column to its key, or two groups of the same place would collide.
const std::vector<std::string> kGrainKey = {"Ac_Year", "DistCd", "BlkCd", "SchMgt", "SchCat", "RurUrb", "Phase"};

// Lays the columns out as grain, extra key, counts. The SELECT of the builder has to list its
// values in that order: kGrain, the extra grouping expressions, then the measures.
db::TableDef table(const char* name, Cols extraKey, Cols counts) {
    db::TableDef t;
    t.name = name;
    t.columns = grainColumns();
    t.key = kGrainKey;
    for (auto& c : extraKey) {
        // The name is copied before the next line moves the column away; the other way round the
        // key would receive a moved-from name.
        t.key.push_back(c.name);
        t.columns.push_back(std::move(c));
    }
    for (auto& c : counts) t.columns.push_back(std::move(c));
    return t;
}

// The names are given in the order in which the builder's SELECT computes the measures.
Cols counts(std::initializer_list<const char*> names) {
    Cols out;
    for (const char* n : names) out.push_back(count(n));
    return out;
}

// Class columns C1B .. C8B, C1G .. C8G.
Cols classCounts() {
    // Boys' classes come first, then girls': the order in which classSums, enrolmentByClass and
    // the enrolment items write their sixteen values. Swapping the loops in one place only would
    // store counts under the wrong class or sex without an SQL error.
    Cols out;
    for (const char* s : {"B", "G"})
        for (int c = 1; c <= 8; ++c) out.push_back(count("C" + std::to_string(c) + s));
    return out;
}

// "COALESCE(a.C1_TotB, 0) + ... " over classes from..to of one sex, with the census's pattern
// (# the class, @ the sex).
std::string classSum(const std::string& alias, const std::string& pattern, int from, int to, const std::string& sex) {
    // No pattern means a constant zero, which is how enrolmentItems makes its rows of zeros
    // without reading a count column.
    if (pattern.empty()) return "0";
    std::string out;
    for (int c = from; c <= to; ++c) {
        std::string col = pattern;
        // A pattern that is not empty must hold both marks: without one, find gives npos and
        // replace throws. Alias "e", "C#_Tot@", classes 1 to 2 and "B" give COALESCE(e.C1_TotB, 0)
        // + COALESCE(e.C2_TotB, 0). The sum has no outer brackets.
        col.replace(col.find('#'), 1, std::to_string(c));
        col.replace(col.find('@'), 1, sex);
        out += (out.empty() ? "" : " + ") + std::string("COALESCE(") + alias + "." + col + ", 0)";
    }
    return out;
}

// The teachers of the year by school: all, men, women.
const char* const kTeachers =
    " LEFT JOIN (SELECT SchCd, COUNT(*) AS n, SUM(CASE WHEN Sex = 1 THEN 1 ELSE 0 END) AS m, "
    "SUM(CASE WHEN Sex = 2 THEN 1 ELSE 0 END) AS f FROM KARVO_Teacher WHERE Ac_Year = :y GROUP BY SchCd) t "
    "ON t.SchCd = k.SchCd";
// A left join, so a school without an enrolment record still counts as a school, with zero pupils
// once classSum has replaced the nulls. A second matching row for a school would count that school
// twice in the grouped queries.
const char* const kEnrolment = " LEFT JOIN KARVO_TotEnrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year";
// A school without a building record has null in each b column; each measure decides whether that
// counts as zero, as "not recorded" or not at all.
const char* const kBuilding = " LEFT JOIN KARVO_BldEqp b ON b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year";
// Missing working days stay null through this join, which lets f_ts_sch_wrk count them apart from
// small numbers.
const char* const kMaster = " LEFT JOIN KARVO_Master m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year";

std::string enr(int from, int to, const std::string& sex) { return classSum("e", "C#_Tot@", from, to, sex); }
// The sum of sixteen columns, again without outer brackets: a comparison after it applies to the
// whole sum, but a multiplication would apply to the last term only.
std::string enrAll() { return enr(1, 8, "B") + " + " + enr(1, 8, "G"); }

// Counts the schools whose value falls in each band: "SUM(CASE WHEN <value> cond THEN 1 ELSE 0 END)".
std::string bands(const std::string& value, const std::vector<std::string>& conditions) {
    // A null value meets no comparison and adds to no band, so callers either replace null first
    // or give a band for it. With "< 180" and "BETWEEN 180 AND 199", a value of 185 adds 0 to the
    // first band and 1 to the second.
    std::string out;
    for (const auto& c : conditions)
        out += std::string(out.empty() ? "" : ", ") + "SUM(CASE WHEN " + value + " " + c + " THEN 1 ELSE 0 END)";
    return out;
}

// COUNT(*) and the bands count joined rows, not distinct schools, so the joins passed in must give
// at most one row per school. kTeachers groups by school inside its subquery for this reason.
std::string grouped(const std::string& measures, const std::string& joins) {
    return std::string("SELECT ") + kGrain + ", " + measures + kSchools + joins + kWhere + " GROUP BY " + kGrain;
}

// The enrolment items of a school by class: one SELECT of (SchCd, Item, ItemCode, C1B .. C8G).
// The first SELECT of a UNION names the columns (SchCd, Item, ItemCode, C1B .. C8G).
std::string itemSelect(const std::string& item, const std::string& code, const std::string& alias,
                       const std::string& pattern, const std::string& from, bool named = false) {
    // The item is written as a quoted literal, but the code goes in as bare SQL, so it may be a
    // number ("1") or a column of the source ("n.CasteId"). The alias must be the one declared in
    // the from text, which also carries its own WHERE.
    std::string out = "SELECT " + alias + ".SchCd" + (named ? " AS SchCd" : "") + ", '" + item + "'" +
                      (named ? " AS Item" : "") + ", " + code + (named ? " AS ItemCode" : "");
    for (const char* s : {"B", "G"})
        for (int c = 1; c <= 8; ++c)
            out += ", " + classSum(alias, pattern, c, c, s) + (named ? " AS C" + std::to_string(c) + s : std::string());
    return out + " FROM " + from;
}

// Every form of one item, the newer form where a school has it.
std::string enrolmentItems() {
    // Each part yields the same nineteen columns: school, item, code and sixteen class counts.
    // Each part must filter on the year itself, because the outer query of f_ts_sch_enr joins on
    // the school code alone; that outer query also drops the schools not in operation.
    std::vector<std::string> parts;
    // Social category 1 general, 2 SC, 3 ST, 4 OBC.
    const char* older[] = {"G", "C", "T", "O"};
    // NOT EXISTS leaves out a school that has rows in the newer table, which would otherwise be
    // counted from both forms. For g = 1 the code is 2 and the columns are C1_CB to C8_CG. Only g
    // = 0 names its columns, as it is the first part of the union.
    for (int g = 0; g < 4; ++g)
        parts.push_back(itemSelect("CASTE", std::to_string(g + 1), "o", std::string("C#_") + older[g] + "@",
                                   "KARVO_Enrolment o WHERE o.Ac_Year = :y AND NOT EXISTS (SELECT 1 FROM "
                                   "KARVO_Enrolment09 n WHERE n.SchCd = o.SchCd AND n.Ac_Year = o.Ac_Year AND "
                                   "n.ItemIdGroup = 1)",
                                   g == 0));
    // One SELECT covers the four categories here, because the newer table has a row per category;
    // its CasteId becomes the item code directly.
    parts.push_back(itemSelect("CASTE", "n.CasteId", "n", "C#_@",
                               "KARVO_Enrolment09 n WHERE n.Ac_Year = :y AND n.ItemIdGroup = 1 AND n.CasteId BETWEEN 1 "
                               "AND 4"));
    // Repeaters: the failed, the absent and those reading again.
    {
        // Written by hand rather than through itemSelect, since each class count adds three
        // columns. The code is 0 because this item is not subdivided.
        std::string s = "SELECT o.SchCd, 'RPT', 0";
        for (const char* x : {"B", "G"})
            for (int c = 1; c <= 8; ++c) {
                const std::string k = std::to_string(c);
                // Each term has its own COALESCE: in SQL a single null would make the whole sum
                // null and lose the other two counts.
                s += ", COALESCE(o.C" + k + "_Fail" + x + ", 0) + COALESCE(o.C" + k + "_Abs" + x + ", 0) + COALESCE(o.C" +
                     k + "_Read" + x + ", 0)";
            }
        parts.push_back(s + " FROM KARVO_Repeaters o WHERE o.Ac_Year = :y AND NOT EXISTS (SELECT 1 FROM "
                            "KARVO_Repeaters09 n WHERE n.SchCd = o.SchCd AND n.Ac_Year = o.Ac_Year AND n.ItemIdGroup = 1)");
    }
    parts.push_back(itemSelect("RPT", "0", "n", "C#_@", "KARVO_Repeaters09 n WHERE n.Ac_Year = :y AND n.ItemIdGroup = 1"));
    parts.push_back(itemSelect("NEW", "0", "a", "C#_CurNew@", "KARVO_NewAdd a WHERE a.Ac_Year = :y"));
    // The medium's code is the item code. A row with a null medium is gathered under code 0 by the
    // outer query's COALESCE.
    parts.push_back(itemSelect("MED", "a.Medium", "a", "C#_@", "KARVO_EnrMedInstr a WHERE a.Ac_Year = :y"));
    // Pupils by age: the 2012 form's rows of all categories together (CasteId 0; the rows of each
    // category count the same pupils again), or the older form, one column per class and age
    // (under five counted as 4, over sixteen as 17).
    parts.push_back(
        itemSelect("AGE", "a.AgeId", "a", "C#@", "KARVO_EnrAgeByCaste a WHERE a.Ac_Year = :y AND a.CasteId = 0"));
    {
        // The ages the older form records for each class 1 to 8, as its columns are named.
        const int first[] = {5, 5, 7, 8, 9, 10, 11, 12};
        // Read together with the row above by class number less one: class 3 has age columns from
        // 7 to 16. Outside these limits no column is named, only a constant 0.
        const int last[] = {12, 13, 16, 16, 16, 16, 16, 16};
        // The older table holds ages as columns while the result needs them as rows, so each age
        // becomes a SELECT of its own, fourteen in all, with the age as item code.
        for (int age = 4; age <= 17; ++age) {
            std::string s = "SELECT o.SchCd, 'AGE', " + std::to_string(age);
            for (const char* x : {"B", "G"})
                for (int c = 1; c <= 8; ++c) {
                    // Only class 1 has the "under five" column, and only classes 3 to 8 the "over
                    // sixteen" one. Age 4 in class 1 reads C1_L5B for boys, age 17 in class 3
                    // reads C3_M16B, and age 17 in class 1 gives 0.
                    const bool under5 = age == 4 && c == 1, over16 = age == 17 && c >= 3;
                    const bool held = under5 || over16 || (age >= first[c - 1] && age <= last[c - 1]);
                    const std::string col = under5 ? "L5" : over16 ? "M16" : std::to_string(age);
                    // The constant 0 keeps the place of a class without a column for this age.
                    // Skipping it would shift the later classes and give the union parts different
                    // column counts.
                    s += held ? ", COALESCE(o.C" + std::to_string(c) + "_" + col + x + ", 0)" : std::string(", 0");
                }
            // The test is for the same CasteId 0 rows that the newer part reads, so a school with
            // newer rows for single categories only is still taken from the older form.
            parts.push_back(s +
                            " FROM KARVO_EnrolAge o WHERE o.Ac_Year = :y AND NOT EXISTS (SELECT 1 FROM "
                            "KARVO_EnrAgeByCaste n WHERE n.SchCd = o.SchCd AND n.Ac_Year = o.Ac_Year AND "
                            "n.CasteId = 0)");
        }
    }
    {
        // Disabled children of every kind.
        std::string s = "SELECT a.SchCd, 'DISB', 0";
        for (const char* x : {"B", "G"})
            for (int c = 1; c <= 8; ++c) {
                // The six kinds are added into one figure per class and sex, as the item keeps no
                // breakdown by kind.
                std::string sum;
                for (const char* kind : {"Blind", "Deaf", "Dumb", "Ortho", "Mental", "Oth"})
                    sum += (sum.empty() ? "" : " + ") + std::string("COALESCE(a.C") + std::to_string(c) + "_" + kind +
                           x + ", 0)";
                s += ", " + sum;
            }
        // There is no NOT EXISTS here, unlike the items with two forms: these counts and those of
        // the next part are both wanted, and they add up under the same item and code 0.
        parts.push_back(s + " FROM KARVO_Disability a WHERE a.Ac_Year = :y");
        // The children with multiple disabilities, whom the older form keeps in a table of their own.
        parts.push_back(itemSelect("DISB", "0", "m", "C#Multi@", "KARVO_Disability912 m WHERE m.Ac_Year = :y"));
    }
    // Examinations of the primary and upper primary stage: 1 appeared, 2 passed, 3 passed with
    // 60 per cent or more; the older form holds classes 5 and 7, the newer classes 5 and 8.
    {
        const char* what[] = {"Appear", "Pass", "M60"};
        // The position in the list gives the item code: i = 1 writes code 2 and reads C5_PassB and
        // C7_PassB for boys, with 0 for the other classes.
        for (int i = 0; i < 3; ++i) {
            std::string s = "SELECT o.SchCd, 'EXAM', " + std::to_string(i + 1);
            for (const char* x : {"B", "G"})
                for (int c = 1; c <= 8; ++c)
                    s += c == 5 || c == 7 ? ", COALESCE(o.C" + std::to_string(c) + "_" + what[i] + x + ", 0)"
                                          : std::string(", 0");
            parts.push_back(s + " FROM KARVO_ExamResult o WHERE o.Ac_Year = :y AND NOT EXISTS (SELECT 1 FROM "
                                "KARVO_Examination09 n WHERE n.SchCd = o.SchCd AND n.Ac_Year = o.Ac_Year)");
        }
        std::string s = "SELECT n.SchCd, 'EXAM', n.ItemId";
        for (const char* x : {"B", "G"})
            for (int c = 1; c <= 8; ++c) {
                // The newer form is read for classes 5 and 8 only; the others need a 0 so that the
                // sixteen values keep their places.
                if (c != 5 && c != 8) {
                    s += ", 0";
                    continue;
                }
                // The newer table splits each count by social group, so four columns are added to
                // match the older form's single figure. Its names put the sex before the
                // underscore, as in C5B_Gen.
                std::string sum;
                for (const char* g : {"Gen", "SC", "ST", "OBC"})
                    sum += (sum.empty() ? "" : " + ") + std::string("COALESCE(n.C") + std::to_string(c) + x + "_" + g + ", 0)";
                s += ", " + sum;
            }
        parts.push_back(s + " FROM KARVO_Examination09 n WHERE n.Ac_Year = :y AND n.ItemId BETWEEN 1 AND 3");
    }
    // A row of zeros for every school of the year and item, so that a place whose schools
    // recorded none of an item shows it as none (the medium has no such row: it has no code for
    // "none").
    for (const char* item : {"CASTE", "RPT", "NEW", "AGE", "DISB", "EXAM"})
        parts.push_back(itemSelect(item, "0", "s", "", "KARVO_KeyVar s WHERE s.Ac_Year = :y"));
    // UNION ALL is required: a plain UNION drops equal rows, so a school with the same counts in
    // both disability tables would lose one of them. The part with the column names must stay
    // first.
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " UNION ALL ") + p;
    return out;
}

// Works on a source that already has the columns C1B to C8G, such as the union of items;
// enrolmentByClass does the same for the raw enrolment table.
std::string classSums(const std::string& alias) {
    std::string out;
    for (const char* s : {"B", "G"})
        for (int c = 1; c <= 8; ++c)
            out += std::string(out.empty() ? "" : ", ") + "SUM(COALESCE(" + alias + ".C" + std::to_string(c) + s + ", 0))";
    return out;
}

// Passing the class as both ends of the range makes enr give a single column, so each SUM covers
// one class and one sex.
std::string enrolmentByClass() {
    std::string out;
    for (const char* s : {"B", "G"})
        for (int c = 1; c <= 8; ++c) out += std::string(out.empty() ? "" : ", ") + "SUM(" + enr(c, c, s) + ")";
    return out;
}

// A teacher's age at the start of the academic year.
const char* const kAge =
    "(CAST(SUBSTR(k.Ac_Year, 1, 4) AS INTEGER) - CAST(SUBSTR(CAST(x.DOB AS VARCHAR(10)), 1, 4) AS INTEGER))";

// The teachers of each band by sex: men (M), women (F) and those whose sex is not recorded (U), so
// that the three of a band count every teacher of it.
const char* const kSexes[] = {"x.Sex = 1", "x.Sex = 2", "(x.Sex IS NULL OR x.Sex NOT IN (1, 2))"};

// Gives three sums per condition, in the order men, women, not recorded. The brackets round the
// condition matter: AND binds tighter than OR, so "x.Category IS NULL OR ..." without them would
// count a teacher with no category under each sex.
std::string teacherBands(const std::vector<std::string>& conditions) {
    std::string out;
    for (const auto& c : conditions)
        for (const char* sex : kSexes)
            out +=
                std::string(out.empty() ? "" : ", ") + "SUM(CASE WHEN (" + c + ") AND " + sex + " THEN 1 ELSE 0 END)";
    return out;
}

// The names for teacherBands, in its order: prefix "A" and n = 6 give A1M, A1F, A1U, A2M and so
// on, eighteen columns. The n must equal the number of conditions passed there.
Cols sexBands(const std::string& prefix, int n) {
    Cols out;
    for (int i = 1; i <= n; ++i)
        for (const char* s : {"M", "F", "U"}) out.push_back(count(prefix + std::to_string(i) + s));
    return out;
}

// An inner join: a village without a CodeId 2 population row for the year gives no row at all.
// There is no WHERE, so a caller can append a further join or a GROUP BY directly.
const char* const kVillageRows =
    " FROM KARVO_Village v JOIN KARVO_Population_All p ON p.BVHCode = v.VilCd AND p.CodeId = 2 AND p.Ac_Year = :y";

// Each entry gives the function name, the table and the SELECT. When a measure is added, its
// column and its expression must go in at the same position, since the database checks only their
// number and types.
std::vector<BuilderDef> build() {
    const std::string ageOf = kAge;
    std::vector<BuilderDef> out;
    // The school of the year: its codes and its main figures.
    {
        db::TableDef t;
        t.name = "KARVO_P_School";
        t.columns = {db::notNull(db::chr("Ac_Year", 7)), db::notNull(db::chr("SchCd", 11)), db::vchr("SchName", 100),
                     db::chr("DistCd", 4),  db::chr("BlkCd", 6),   db::num("SchMgt", 2), db::num("SchCat", 2),
                     db::num("RurUrb", 1),  db::vchr("Phase", 2),  db::num("SchType", 1), count("ClRooms"),
                     count("Teachers"),     count("EnrPr4"),       count("EnrPr5"),       count("EnrB"),
                     count("EnrG"),         count("WorkDays")};
        t.key = {"Ac_Year", "SchCd"};
        // One row per school and no grouping, so the joins must not repeat a school or the key is
        // violated. Pupils are summed both for classes 1 to 4 and for 1 to 5, and WorkDays stays
        // null when not recorded.
        out.push_back({"f_update", t,
                       std::string("SELECT k.Ac_Year, k.SchCd, k.SchName, SUBSTR(k.SchCd, 1, 4), SUBSTR(k.SchCd, 1, 6), "
                                   "COALESCE(k.SchMgt, 9), COALESCE(k.SchCat, 9), COALESCE(k.RurUrb, 9), "
                                   "COALESCE(CAST(k.Phase AS VARCHAR(2)), ''), COALESCE(k.SchType, 9), "
                                   "COALESCE(b.ClRooms, 0), COALESCE(t.n, 0), ") +
                           enr(1, 4, "B") + " + " + enr(1, 4, "G") + ", " + enr(1, 5, "B") + " + " + enr(1, 5, "G") +
                           ", " + enr(1, 8, "B") + ", " + enr(1, 8, "G") + ", m.WorkDays" + kSchools + kBuilding +
                           kTeachers + kEnrolment + kMaster + kWhere});
    }
    // The grouping repeats COALESCE(x.ItemCode, 0) exactly as selected, so null and 0 become one
    // group. Rows of zeros carry code 0: they add nothing to an item that uses 0 and form a
    // separate row for one whose codes start at 1.
    out.push_back({"f_ts_sch_enr", table("KARVO_P_Enr", {db::notNull(db::vchr("Item", 5)), db::notNull(db::num("ItemCode", 3))}, classCounts()),
                   std::string("SELECT ") + kGrain + ", x.Item, COALESCE(x.ItemCode, 0), " + classSums("x") + kSchools +
                       " JOIN (" + enrolmentItems() + ") x ON x.SchCd = k.SchCd" + kWhere + " GROUP BY " + kGrain +
                       ", x.Item, COALESCE(x.ItemCode, 0)"});
    // Tch comes from the count of teacher rows, not from TchM + TchF, so it is larger than their
    // sum where a teacher's sex is neither 1 nor 2.
    out.push_back({"f_ts_state_aggr",
                   table("KARVO_P_Aggr", {}, counts({"Schools", "ClRooms", "TchM", "TchF", "Tch", "EnrB", "EnrG"})),
                   grouped("COUNT(*), SUM(COALESCE(b.ClRooms, 0)), SUM(COALESCE(t.m, 0)), SUM(COALESCE(t.f, 0)), "
                           "SUM(COALESCE(t.n, 0)), SUM(" + enr(1, 8, "B") + "), SUM(" + enr(1, 8, "G") + ")",
                           std::string(kBuilding) + kTeachers + kEnrolment)});
    out.push_back({"f_ts_bed", table("KARVO_P_Bed", {}, classCounts()), grouped(enrolmentByClass(), kEnrolment)});
    // A school without a recorded type is counted under 9, the same substitute the grain uses for
    // missing codes.
    out.push_back({"f_ts_sch_cat", table("KARVO_P_SchCat", {db::notNull(db::num("SchType", 1))}, counts({"Schools"})),
                   std::string("SELECT ") + kGrain + ", COALESCE(k.SchType, 9), COUNT(*)" + kSchools + kWhere +
                       " GROUP BY " + kGrain + ", COALESCE(k.SchType, 9)"});
    // BETWEEN includes both ends: 199 days fall in W2, 200 in W3 and 220 in W4. Null meets none of
    // these, so W9 counts it separately.
    out.push_back({"f_ts_sch_wrk", table("KARVO_P_SchWrk", {}, counts({"W1", "W2", "W3", "W4", "W9"})),
                   grouped(bands("m.WorkDays", {"< 180", "BETWEEN 180 AND 199", "BETWEEN 200 AND 219", ">= 220"}) +
                               ", SUM(CASE WHEN m.WorkDays IS NULL THEN 1 ELSE 0 END)",
                           kMaster)});
    // A missing number of inspections counts as none, so Inspected and NotInsp add up to Schools.
    out.push_back({"f_ts_sch_mgt_rururb", table("KARVO_P_SchInsp", {}, counts({"Schools", "Inspected", "NotInsp"})),
                   grouped("COUNT(*), SUM(CASE WHEN COALESCE(m.NoInspect, 0) > 0 THEN 1 ELSE 0 END), "
                           "SUM(CASE WHEN COALESCE(m.NoInspect, 0) > 0 THEN 0 ELSE 1 END)",
                           kMaster)});
    // A school without teacher rows has a null from the join and is counted in T0: here no record
    // does mean no teachers, unlike the classrooms below.
    out.push_back({"f_sy_sch_tch", table("KARVO_P_SchTch", {}, counts({"T0", "T1", "T2", "T3", "T4", "T5"})),
                   grouped(bands("COALESCE(t.n, 0)", {"= 0", "= 1", "= 2", "= 3", "= 4", ">= 5"}), kTeachers)});
    // Two independent sets of bands in one row: the R columns by number of classrooms and the Bld
    // columns by building status. A missing status becomes 9 and falls in Bld9 together with codes
    // outside 1 to 5.
    out.push_back(
        {"f_sy_sch_clrooms",
         table("KARVO_P_SchCls", {},
               counts({"R0", "R1", "R2", "R3", "R4", "R5", "R9", "ClRooms", "ClGood", "ClMinor", "ClMajor", "OthRooms",
                       "WithOth", "Bld1", "Bld2", "Bld3", "Bld4", "Bld5", "Bld9"})),
         // A school without a building record (or whose classrooms are not recorded) has
         // no known number of classrooms: R9, not R0.
         grouped(bands("b.ClRooms", {"= 0", "= 1", "= 2", "= 3", "= 4", ">= 5", "IS NULL"}) +
                     ", SUM(COALESCE(b.ClRooms, 0)), SUM(COALESCE(b.ClGood, 0)), SUM(COALESCE(b.ClMinor, 0)), "
                     "SUM(COALESCE(b.ClMajor, 0)), SUM(COALESCE(b.OthRooms, 0)), "
                     "SUM(CASE WHEN COALESCE(b.OthRooms, 0) > 0 THEN 1 ELSE 0 END), " +
                     bands("COALESCE(b.BldStatus, 9)", {"= 1", "= 2", "= 3", "= 4", "= 5", "NOT IN (1, 2, 3, 4, 5)"}),
                 kBuilding)});
    // Age is a difference of calendar years: a year starting in 2010 and a birth in 1985 give 25,
    // so band A2. Without a birth date the age is null and only A6 counts the teacher. The inner
    // join means a group without teachers has no row.
    out.push_back({"f_ts_tchprof_byage", table("KARVO_P_TchAge", {}, sexBands("A", 6)),
                   std::string("SELECT ") + kGrain + ", " +
                       teacherBands({ageOf + " < 25", ageOf + " BETWEEN 25 AND 34", ageOf + " BETWEEN 35 AND 44",
                                     ageOf + " BETWEEN 45 AND 54", ageOf + " >= 55", "x.DOB IS NULL"}) +
                       kSchools + " JOIN KARVO_Teacher x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year" + kWhere +
                       " GROUP BY " + kGrain});
    {
        // The order of these conditions fixes the columns: seven for Q, nine for K and six for N,
        // which with three sexes each make 66 sums.
        std::vector<std::string> conds;
        for (int q : {1, 2, 3, 4, 5, 6}) conds.push_back("x.Qual_Prof = " + std::to_string(q));
        conds.push_back("x.Qual_Prof IS NULL OR x.Qual_Prof NOT BETWEEN 1 AND 6");
        for (int c : {1, 2, 3, 4, 5, 6, 7, 8}) conds.push_back("x.Category = " + std::to_string(c));
        conds.push_back("x.Category IS NULL OR x.Category NOT BETWEEN 1 AND 8");
        // The training conditions overlap: a teacher with both BRC and CRC training counts in N1
        // and in N2, so the N bands must not be added up to a total.
        conds.push_back("COALESCE(x.Trn_BRC, 0) > 0");
        conds.push_back("COALESCE(x.Trn_CRC, 0) > 0");
        conds.push_back("COALESCE(x.Trn_DIET, 0) > 0");
        conds.push_back("COALESCE(x.Trn_Other, 0) > 0");
        conds.push_back("COALESCE(x.Trn_BRC, 0) + COALESCE(x.Trn_CRC, 0) + COALESCE(x.Trn_DIET, 0) + "
                        "COALESCE(x.Trn_Other, 0) = 0");
        // True for each teacher, so N6 holds the total that the overlapping bands cannot give.
        conds.push_back("1 = 1");
        // Q, K and N must follow in the order of the conditions, and the sizes 7, 9 and 6 must
        // change with them.
        Cols c = sexBands("Q", 7);
        for (auto& col : sexBands("K", 9)) c.push_back(std::move(col));
        for (auto& col : sexBands("N", 6)) c.push_back(std::move(col));
        out.push_back({"f_ts_enrbymgt", table("KARVO_P_TchQual", {}, std::move(c)),
                       std::string("SELECT ") + kGrain + ", " + teacherBands(conds) + kSchools +
                           " JOIN KARVO_Teacher x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year" + kWhere +
                           " GROUP BY " + kGrain});
    }
    // A facility that is not recorded does not count as present. Enr40 compares pupils with forty
    // times the teachers: 81 pupils with two teachers count, 80 do not, and a school without
    // teachers counts as soon as it has one pupil.
    out.push_back(
        {"f_sy_selindicator",
         table("KARVO_P_SelInd", {},
               counts({"Schools", "Water", "Toilet", "GToilet", "Electric", "Ramps", "PGround", "BndryWall", "SingleTch",
                       "Enr40"})),
         grouped("COUNT(*), SUM(CASE WHEN b.Water BETWEEN 1 AND 4 THEN 1 ELSE 0 END), "
                 "SUM(CASE WHEN COALESCE(b.Toilet_C, 0) + COALESCE(b.Toilet_G, 0) > 0 THEN 1 ELSE 0 END), "
                 "SUM(CASE WHEN COALESCE(b.Toilet_G, 0) > 0 THEN 1 ELSE 0 END), "
                 "SUM(CASE WHEN b.Electric_YN = 1 THEN 1 ELSE 0 END), SUM(CASE WHEN b.Ramps_YN = 1 THEN 1 ELSE 0 END), "
                 "SUM(CASE WHEN b.PGround_YN = 1 THEN 1 ELSE 0 END), "
                 "SUM(CASE WHEN b.BndryWall BETWEEN 1 AND 4 THEN 1 ELSE 0 END), "
                 "SUM(CASE WHEN COALESCE(t.n, 0) = 1 THEN 1 ELSE 0 END), "
                 "SUM(CASE WHEN " + enrAll() + " > 40 * COALESCE(t.n, 0) THEN 1 ELSE 0 END)",
                 std::string(kBuilding) + kTeachers + kEnrolment)});
    // A school without an enrolment record sums to 0 and falls in E1. The limits are inclusive, so
    // 100 pupils are in E3 and 101 in E4.
    out.push_back({"f_ts_sch_enr_last", table("KARVO_P_SchEnr", {}, counts({"E1", "E2", "E3", "E4", "E5", "E6"})),
                   grouped(bands("(" + enrAll() + ")",
                                 {"= 0", "BETWEEN 1 AND 50", "BETWEEN 51 AND 100", "BETWEEN 101 AND 200",
                                  "BETWEEN 201 AND 500", "> 500"}),
                           kEnrolment)});

    // ---- villages ----
    {
        db::TableDef t;
        t.name = "KARVO_P_Village";
        // PrSchools and UpSchools overlap, as categories 2, 3 and 6 count in both, so their sum
        // may exceed Schools. A school without a category counts in Schools only.
        t.columns = {db::notNull(db::chr("Ac_Year", 7)), db::notNull(db::chr("VilCd", 9)), db::chr("DistCd", 4),
                     db::chr("BlkCd", 6), count("Schools"), count("PrSchools"), count("UpSchools"), count("Pop610B"),
                     count("Pop610G"), count("Pop1113B"), count("Pop1113G")};
        t.key = {"Ac_Year", "VilCd"};
        // A school of the village is one of the year in operation; a primary school teaches the
        // primary stage (categories 1, 2, 3, 6), an upper primary one the upper primary (2 to 7).
        // The year's schools are counted by village in one grouped scan, joined to the villages.
        out.push_back({"f_vil_summary", t,
                       std::string("SELECT p.Ac_Year, v.VilCd, SUBSTR(v.VilCd, 1, 4), SUBSTR(v.VilCd, 1, 6), "
                                   "COALESCE(s.n, 0), COALESCE(s.pr, 0), COALESCE(s.up, 0), COALESCE(p.TOT610B, 0), "
                                   "COALESCE(p.TOT610G, 0), COALESCE(p.TOT1113B, 0), COALESCE(p.TOT1113G, 0)") +
                           kVillageRows +
                           " LEFT JOIN (SELECT k.VilCd, COUNT(*) AS n, "
                           "SUM(CASE WHEN k.SchCat IN (1, 2, 3, 6) THEN 1 ELSE 0 END) AS pr, "
                           "SUM(CASE WHEN k.SchCat BETWEEN 2 AND 7 THEN 1 ELSE 0 END) AS up FROM KARVO_KeyVar k "
                           "WHERE k.Ac_Year = :y AND COALESCE(k.SchStatus, 1) = 0 GROUP BY k.VilCd) s "
                           "ON s.VilCd = v.VilCd"});
    }
    // The separator allows for differing column names: "TOT" with "" gives TOT610B, "MIN" with "_"
    // gives MIN_610B. Groups run outermost, then age band and sex, as in groupCols.
    auto groups = [](const std::string& alias, std::initializer_list<const char*> g, const char* sep) {
        std::string out;
        for (const char* grp : g)
            for (const char* s : {"610B", "610G", "1113B", "1113G"})
                out += std::string(out.empty() ? "" : ", ") + "SUM(COALESCE(" + alias + "." + grp + sep + s + ", 0))";
        return out;
    };
    // The result's columns take no separator, whatever the source calls them; six groups give 24
    // columns.
    auto groupCols = [](std::initializer_list<const char*> g) {
        Cols out;
        for (const char* grp : g)
            for (const char* s : {"610B", "610G", "1113B", "1113G"}) out.push_back(count(std::string(grp) + s));
        return out;
    };
    {
        db::TableDef t;
        t.name = "KARVO_P_VilPop";
        t.columns = {db::notNull(db::chr("Ac_Year", 7)), db::notNull(db::chr("DistCd", 4)), db::notNull(db::chr("BlkCd", 6))};
        for (auto& c : groupCols({"TOT", "SC", "ST", "OBC", "GEN", "MIN"})) t.columns.push_back(std::move(c));
        t.key = {"Ac_Year", "DistCd", "BlkCd"};
        // MIN is requested by itself because the population table writes its columns with an
        // underscore. It stays last, where groupCols placed it.
        out.push_back({"f_vil_summary1", t,
                       "SELECT p.Ac_Year, SUBSTR(v.VilCd, 1, 4), SUBSTR(v.VilCd, 1, 6), " +
                           groups("p", {"TOT", "SC", "ST", "OBC", "GEN"}, "") + ", " + groups("p", {"MIN"}, "_") +
                           kVillageRows + " GROUP BY p.Ac_Year, SUBSTR(v.VilCd, 1, 4), SUBSTR(v.VilCd, 1, 6)"});
    }
    {
        db::TableDef t;
        t.name = "KARVO_P_VilOut";
        t.columns = {db::notNull(db::chr("Ac_Year", 7)), db::notNull(db::chr("DistCd", 4)), db::notNull(db::chr("BlkCd", 6)),
                     db::notNull(db::vchr("Kind", 5))};
        for (auto& c : groupCols({"TOT", "SC", "ST", "OBC", "GEN", "MIN"})) t.columns.push_back(std::move(c));
        // Kind belongs to the key because a block may have a row of each kind. The column is five
        // characters wide, exactly the length of "NEVER".
        t.key = {"Ac_Year", "DistCd", "BlkCd", "Kind"};
        // The children out of school of the year's villages: dropouts and the never enrolled.
        std::string sel;
        // Each source is grouped on its own and labelled with a constant, so the two parts cannot
        // produce the same key. In these tables the MIN columns have no underscore, so one call
        // covers the six groups.
        for (const auto& [kind, tbl] : {std::pair{"DROP", "KARVO_Dropout"}, std::pair{"NEVER", "KARVO_NvrEnrolled"}})
            sel += std::string(sel.empty() ? "" : " UNION ALL ") + "SELECT d.Ac_Year, SUBSTR(v.VilCd, 1, 4), SUBSTR(v.VilCd, 1, 6), '" +
                   kind + "', " + groups("d", {"TOT", "SC", "ST", "OBC", "GEN", "MIN"}, "") + " FROM KARVO_Village v JOIN " +
                   tbl + " d ON d.BVHCode = v.VilCd AND d.CodeId = 2 AND d.Ac_Year = :y GROUP BY d.Ac_Year, SUBSTR(v.VilCd, 1, 4), "
                   "SUBSTR(v.VilCd, 1, 6)";
        out.push_back({"f_vil_summary2", t, sel});
    }
    return out;
}

// Naming the columns in the INSERT makes it independent of their physical order, which may differ
// in an older table where runBuilder has added some later.
std::string columnList(const db::TableDef& t) {
    std::string out;
    for (const auto& c : t.columns) out += (out.empty() ? "" : ", ") + c.name;
    return out;
}

}  // namespace

// Built at the first call and not changed afterwards, so pointers to its elements stay valid;
// builder returns such pointers and registerBuilders keeps them.
const std::vector<BuilderDef>& builders() {
    static const std::vector<BuilderDef> all = build();
    return all;
}

// Upper and lower case are treated alike; an unknown name gives nullptr, which the caller must
// test.
const BuilderDef* builder(const std::string& name) {
    for (const BuilderDef& b : builders())
        if (text::lower(b.name) == text::lower(name)) return &b;
    return nullptr;
}

// Returns 0 when the year's rows are replaced and committed, -1 after a failure has been shown.
// The DELETE and the INSERT share one commit, so a failed filling does not leave the year emptied.
// It works on the context's own transaction, so the commit or rollback also takes in work pending
// there.
int runBuilder(rt::Context& ctx, const BuilderDef& b, const std::string& year) {
    db::Transaction& tr = ctx.tran_orcl;
    auto fail = [&](const std::string& what) {
        // The error text is copied first, because the rollback is a database call of its own and
        // may overwrite it.
        const std::string why = tr.SQLErrText;
        (void)tr.rollback();  // nothing half-written stays for a later commit
        ctx.ui.messageBox(b.name, what + b.table.name + ": " + why, rt::Icon::StopSign);
        return -1;
    };
    if (db::createTableIfMissing(tr, b.table) != 0) return fail("Error in creating ");
    // A table of an earlier release lacks the counts added since: they are added, 0 for the years
    // it holds, so this year's rows can be written.
    const std::vector<std::string> have = db::tableColumns(tr, b.table.name);
    // The conditions run left to right: the column is added only if its lower-case name is not
    // found, and only a failed addition ends the run.
    for (const db::ColumnDef& c : b.table.columns)
        if (std::find(have.begin(), have.end(), text::lower(c.name)) == have.end() &&
            tr.execute(db::addColumnSql(b.table.name, db::withDefault(c, "0"), tr.dialect())) != 0)
            return fail("Error in adding " + c.name + " to ");
    // Done before the INSERT, whose SELECT reads these tables; no result is tested here, unlike
    // the statements around it.
    db::refreshStatistics(tr, db::tablesRead(b.select));
    // Makes a repeated run possible: without it the second INSERT for a year would meet its own
    // keys. The rows of other years are not touched.
    if (tr.execute("DELETE FROM " + b.table.name + " WHERE Ac_Year = :y", {db::Value(year)}) != 0)
        return fail("Error in emptying ");
    // One value is passed however often the SELECT names :y. A year without source rows inserts
    // nothing and still counts as success.
    if (tr.execute("INSERT INTO " + b.table.name + " (" + columnList(b.table) + ") " + b.select, {db::Value(year)}) != 0)
        return fail("Error in filling ");
    if (tr.commit() != 0) return fail("Error in committing ");
    return 0;
}

void registerBuilders(rt::Registry& reg) {
    for (const BuilderDef& b : builders()) {
        // The lambda keeps this pointer, not a copy of the definition; it holds because builders()
        // returns a static vector.
        const BuilderDef* def = &b;
        reg.addFunction(
            b.name,
            [def](rt::Context& ctx, const rt::Args& args) {
                // A missing or null year is an error of the call and throws, whereas a database
                // failure is shown by runBuilder and comes back as -1.
                if (args.empty() || args[0].isNull()) throw rt::RuntimeFailure(std::string(def->name) + " needs the academic year");
                return rt::Value(runBuilder(ctx, *def, args[0].toString()));
            },
            "viewdesk");
        // Declares the single argument as a year, in line with the args[0] that the function
        // reads.
        rt::declareSignature(b.name, rt::Signature{{rt::ArgKind::Year}});
    }
}

}  // namespace tavo::predesigned
