/*
 * Holds the list of pre-designed reports in memory and writes it to the database at setup.
 * reports() is the single source: report() looks codes up in it, description() turns a row's mask
 * into readable text, and createPredesignedTables() stores both in KARVO_R_PreRepInfo. That
 * function then creates the builders' tables and the views from views(), and commits once at the
 * end, so each failing step takes the same way out through a rollback, a message box and -1.
 * registerFunctions() makes it callable by name.
 */
#include "predesigned/catalogue.h"

#include <algorithm>

#include "platform/db/schema.h"
#include "platform/runtime/signature.h"
#include "predesigned/builders.h"

namespace tavo::predesigned {

// The masks offer the levels each report's rows serve (docs/predesigned.md): a report whose
// dispatch tells the district level from the rest offers the district and block levels, one that
// tells the state from the rest the state and district levels, one with a single layout the level
// of its rows; the option digits are the ranges its arguments take.
const std::vector<Report>& reports() {
    // Codes must stay unique, because Rep_Code is the key of KARVO_R_PreRepInfo and a repeated
    // code would make the refill fail. A code added here also needs a row in the dispatch table,
    // or findRow() has no layout to give for it.
    static const std::vector<Report> all = {
        // single year
        {1, "Aggregates: schools, classrooms, teachers and enrolment", 51000},
        {2, "Summary of schools by school category", 51000},
        {3, "Selected indicators", 21111},
        {4, "Pupil-teacher ratio", 51100},
        {5, "Districts having data", 11000},
        {10, "Schools by school category and management", 51100},
        {11, "List of schools", 51000},
        {12, "Schools by management", 41000},
        {13, "Schools by number of classrooms", 41101},
        {14, "Percentage of schools by number of classrooms", 41101},
        {15, "Schools by enrolment", 51111},
        {16, "Schools by working days", 51111},
        {17, "Schools by number of teachers", 41101},
        {18, "Schools by status of building", 41111},
        {19, "Schools with facilities (facilities only)", 41101},
        {20, "Schools with facilities and building", 41101},
        {21, "Condition of classrooms", 21111},
        {22, "Other rooms and their condition", 21111},
        {23, "Schools by type (boys, girls, co-educational)", 41100},
        {24, "Schools with inconsistent data", 41000},
        {30, "Repeaters by class", 41101},
        {32, "Enrolment by medium of instruction and class", 41101},
        {33, "Enrolment by age", 41101},
        {34, "Percentage of enrolment by age", 41101},
        {35, "Examination results", 41000},
        {36, "Enrolment summary by social category", 41101},
        {37, "Enrolment of children with disabilities", 61101},
        {38, "New admissions by class", 61101},
        {41, "Teachers by training received", 61101},
        {43, "Teachers by professional qualification", 21111},
        {44, "Teacher profile by age", 41101},
        {45, "List of teachers", 51101},
        {46, "Teacher profile by category", 61101},
        // time series
        {50, "Aggregates over the years", 10000},
        {51, "Basic educational data over the years", 10000},
        {52, "Pupil-teacher ratio over the years", 10100},
        {53, "Condition of classrooms over the years", 10111},
        {54, "Other rooms and their condition over the years", 10111},
        {55, "Selected indicators over the years", 10111},
        {56, "Schools by status of building over the years", 10111},
        {57, "Schools by enrolment over the years", 10111},
        {58, "Schools by working days over the years", 10111},
        {59, "Schools not inspected over the years", 10101},
        {60, "Schools by school category over the years", 10100},
        {61, "Enrolment by social category over the years", 10111},
        {62, "Enrolment by class over the years", 10101},
        {65, "Enrolment by management over the years", 10000},
        {66, "Repeaters by class over the years", 10101},
        {70, "Teachers by professional qualification over the years", 10111},
        {72, "Percentage of teachers by professional qualification over the years", 10111},
        {73, "Teacher profile by age over the years", 10101},
        // village
        {81, "Village summary: villages, schools and children", 61000},
        {82, "Population by social category", 21000},
        {83, "Habitations with and without a school", 51000},
        {84, "Population served by a primary school", 51000},
        {85, "Children out of school (dropouts) for non-formal education", 51000},
        {86, "Children never enrolled", 51000},
        // status
        {100, "Status of the single-year reports", 10000},
        {101, "Status of the time-series reports", 10000},
        {102, "Status of the village reports", 10000},
        {105, "Compilation status", 10000},
    };
    return all;
}

// Scans the list from the start and returns nullptr for a code it lacks, such as 25, so callers
// must test the result. The pointer stays valid because the list is static and constant.
const Report* report(int code) {
    for (const Report& r : reports())
        if (r.code == code) return &r;
    return nullptr;
}

// Works on the decimal digits of the mask. Code 13 with mask 41101 gives its title, a full stop
// and a line break, then "Shown at the state and district levels, for the year, the management and
// the area chosen."
std::string description(const Report& r) {
    const std::string m = std::to_string(r.mask);
    static const char* const levels[] = {"",
                                         "the state level",
                                         "the district level",
                                         "the block level",
                                         "the state and district levels",
                                         "the district and block levels",
                                         "the state, district and block levels"};
    // The first digit indexes levels directly, which is why that array starts with an unused empty
    // entry. A digit outside 1 to 6 reads as "no level" instead of running past the array.
    const int lv = m[0] - '0';
    std::string out = std::string(r.title) + ".\r\nShown at " + (lv >= 1 && lv <= 6 ? levels[lv] : "no level");
    std::vector<std::string> opts;
    if (m.size() > 1 && m[1] == '1') opts.push_back("the year");
    if (m.size() > 2 && m[2] == '1') opts.push_back("the management");
    if (m.size() > 3 && m[3] == '1') opts.push_back("the school stage");
    if (m.size() > 4 && m.back() == '1') opts.push_back("the area");
    // Reached only when no option digit is 1, as with mask 10000. A mask such as 10100 names the
    // management alone and says nothing about years.
    if (opts.empty()) return out + ", over every compiled year.";
    out += ", for ";
    // The first option gets no separator, the last one " and ", those between a comma. With two
    // options the second is also the last, so 51100 gives "the year and the management".
    for (size_t i = 0; i < opts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == opts.size() ? " and " : ", ") + opts[i];
    return out + " chosen.";
}

const std::vector<ViewDef>& views() {
    // The sources of a view must name each table its SELECT reads, since createPredesignedTables()
    // decides from them whether the view can be created. The left joins keep rows without a
    // partner: a block without its district has a null InitYear, and a village whose year has no
    // process row falls to the ELSE and gets CheckBit 0.
    static const std::vector<ViewDef> all = {
        {"Tavo2k_District", "SELECT DistCd, DistName, InitYear FROM KARVO_District", {"KARVO_District"}},
        {"Tavo2k_Block",
         "SELECT b.BlkCd, b.BlkName, SUBSTR(b.BlkCd, 1, 4) AS DistCd, d.InitYear FROM KARVO_Block b "
         "LEFT JOIN KARVO_District d ON d.DistCd = SUBSTR(b.BlkCd, 1, 4)",
         {"KARVO_Block", "KARVO_District"}},
        {"Tavo2k_Master",
         "SELECT SchCd AS SchCode, Ac_Year, CluCd AS Cl_Code, BlkCd, DistCd, SchMgt, SchCat, RurUrb, "
         "Checkbit AS ChkBit FROM KARVO_KeyVar",
         {"KARVO_KeyVar"}},
        {"Tavo2k_School",
         "SELECT SchCd AS SchCode, SchName, CluCd AS Cl_Code, BlkCd, DistCd FROM KARVO_School",
         {"KARVO_School"}},
        // The phase groups of the districts, as their schools carry them.
        {"KARVO_DistPhase", "SELECT DISTINCT DistCd, Phase FROM KARVO_KeyVar WHERE Phase IS NOT NULL",
         {"KARVO_KeyVar"}},
        // A village record of a year is compiled (1) once the village data of that year compiled
        // without a later change.
        {"KARVO_VilMaster",
         "SELECT v.BVHCode AS VilCd, v.Ac_Year, CASE WHEN p.Data_Modified = 0 THEN 1 ELSE 0 END AS CheckBit "
         "FROM KARVO_Population_All v LEFT JOIN KARVO_R_Process p ON p.Process_Id = 2 AND p.Ac_Year = v.Ac_Year "
         "WHERE v.CodeId = 2",
         {"KARVO_Population_All", "KARVO_R_Process"}},
    };
    return all;
}

namespace {

const char* const kTitle = "Create Pre-Designed Report Tables";

// The column widths bound what reports() and description() may produce: 100 characters for a
// title, 400 for the title with its levels and options, five digits for the mask.
db::TableDef catalogueTable() {
    db::TableDef t;
    t.name = "KARVO_R_PreRepInfo";
    t.columns = {db::notNull(db::num("Rep_Code", 4)), db::vchr("Rep_Title", 100), db::vchr("Rep_Desc", 400),
                 db::num("Rep_Arg", 5)};
    t.key = {"Rep_Code"};
    return t;
}

}  // namespace

// Can be run again on a database already set up: tables are created only if missing, the catalogue
// rows are replaced and the views rebuilt. The first failing step ends the run.
int createPredesignedTables(rt::Context& ctx) {
    db::Transaction& tr = ctx.tran_orcl;
    auto fail = [&](const std::string& what) {
        // The error text is copied before the rollback, which is itself a database call and could
        // replace it. The lambda returns -1 so that each caller can write return fail(...).
        const std::string why = tr.SQLErrText;
        (void)tr.rollback();
        ctx.ui.messageBox(kTitle, what + why, rt::Icon::StopSign);
        return -1;
    };
    if (db::createTableIfMissing(tr, catalogueTable()) != 0) return fail("Error in creating Table KARVO_R_PreRepInfo ");
    // Emptying the table first lets the inserts run without meeting their own keys from an earlier
    // setup, and removes reports that have left the list. Nothing is committed here between the
    // delete and the inserts.
    if (tr.execute("DELETE FROM KARVO_R_PreRepInfo") != 0) return fail("Error in refilling KARVO_R_PreRepInfo ");
    for (const Report& r : reports())
        if (tr.execute("INSERT INTO KARVO_R_PreRepInfo (Rep_Code, Rep_Title, Rep_Desc, Rep_Arg) VALUES (?, ?, ?, ?)",
                       {r.code, r.title, description(r), r.mask}) != 0)
            return fail("Error in refilling KARVO_R_PreRepInfo ");
    // The builders' tables, empty until the school and village runs fill them: a report of a year
    // those runs have not compiled finds no rows rather than a missing table.
    for (const BuilderDef& b : builders())
        if (db::createTableIfMissing(tr, b.table) != 0) return fail("Error in creating Table " + b.table.name + " ");
    // A view that is passed over is no error: the loop goes on to the next one and the function
    // can still return 0.
    for (const ViewDef& v : views()) {
        if (db::isBaseTable(tr, v.name)) continue;  // an office's own table stays
        // A census without the tables a view reads gets it at a later setup: PostgreSQL refuses a
        // view over a missing table, and SQLite's would fail at its first read.
        if (!std::all_of(v.sources.begin(), v.sources.end(), [&](const char* t) { return db::tableExists(tr, t); }))
            continue;
        // Dropping first lets a view's columns change between setups; PostgreSQL's CREATE OR
        // REPLACE VIEW alone refuses to remove or rename columns.
        if (tr.executeImmediate(tr.dialect().dropViewIfExists(v.name)) != 0 ||
            tr.executeImmediate(tr.dialect().createOrReplaceView(v.name, v.select, false)) != 0)
            return fail(std::string("Error in creating View ") + v.name + " ");
    }
    // A failed commit goes through fail() like the other steps, so 0 is returned only once the
    // commit has succeeded.
    if (tr.commit() != 0) return fail("Error in committing the pre-designed report tables ");
    return 0;
}

// The empty signature matches the wrapper, which ignores its arguments and hands back the 0 or -1
// as a runtime value.
void registerFunctions(rt::Registry& reg) {
    rt::declareSignature("f_create_predesigned_tables", {});
    reg.addFunction(
        "f_create_predesigned_tables",
        [](rt::Context& ctx, const rt::Args&) { return rt::Value(createPredesignedTables(ctx)); }, "viewdesk");
}

}  // namespace tavo::predesigned
