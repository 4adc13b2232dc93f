/*
 * Builds one SELECT per raw data report and shows its result as a generated grid. The two entry
 * functions, for years from 2012-13 and for older ones, check the year, turn the location code
 * into a place condition and have the statement put together by report code. A frame function
 * supplies the joins and conditions common to a family; each case adds its own tables and columns.
 * Both paths end in generate, which creates and fills the grid, reports failures and restores the
 * window's ready state.
 */
#include "analytical/rawdata.h"

#include <cctype>

#include "analytical/dispatch_frame.h"
#include "census/raw_columns.h"
#include "census/tables.h"
#include "platform/db/dialect.h"
#include "platform/db/statistics.h"
#include "platform/db/text.h"

namespace tavo::analytical::raw {

const char* const kNoRecordsTitle = "Message";
const char* const kNoRecordsText = "No records availabe for this Condition";
const char* const kCreationErrorTitle = "Query select Statement Creation Error";

namespace cr = census::raw;

namespace {

// An output name as the grid shows it, the same on every backend.
std::string q(const std::string& name) { return "\"" + name + "\""; }

using text::upper;

// A census column as the grid shows it: a date column as its date (YYYY-MM-DD), which both
// backends give alike (one stores the text written, the other a timestamp with its time).
std::string cell(const std::string& alias, const std::string& table, const std::string& column) {
    // Tables and columns are looked up in the census definitions without regard to case. One that
    // is not defined there, or is not a date, is written as a plain column reference.
    if (const db::TableDef* t = census::table(table))
        for (const db::ColumnDef& c : t->columns)
            if (text::lower(c.name) == text::lower(column) && c.type.type == db::ColType::Date)
                return "SUBSTR(CAST(" + alias + "." + column + " AS VARCHAR(30)), 1, 10)";
    return alias + "." + column;
}

// One SELECT being put together: output columns, the FROM clause with its joins, the conditions
// and the order of rows.
struct Select {
    // Each entry is a finished "expression AS name" text. Columns and joins are collected
    // separately, so a column may be added before the join that supplies it; the order of the add
    // calls sets only the order of the output.
    std::vector<std::string> columns;
    std::string from, where, order;

    void add(const std::string& expression, const std::string& name) { columns.push_back(expression + " AS " + q(name)); }
    // Every column of a run, read from the table under its alias.
    void add(const std::string& alias, const cr::Run& run) {
        for (const std::string& c : run.columns) add(cell(alias, run.table, c), c);
    }
    void add(const std::string& alias, const std::vector<std::string>& names) {
        // Takes the names as they are, without the date treatment of a run; it serves the counts
        // computed in subqueries.
        for (const std::string& c : names) add(alias + "." + c, c);
    }
    std::string sql() const {
        // Needs at least one column and both `from` and `where` filled, which the frame functions
        // see to; only the order may be empty.
        std::string s = "SELECT ";
        for (size_t i = 0; i < columns.size(); ++i) s += (i ? ",\n  " : "") + columns[i];
        return s + "\nFROM " + from + "\nWHERE " + where + (order.empty() ? "" : "\nORDER BY " + order);
    }
};

// The year-and-place condition of a source that holds rows per school and year. The main table
// of a cluster's grid also compares its own cluster code.
std::string yearAndPlace(const std::string& alias, const Input& in, bool main) {
    // The year arrives already quoted and is inserted as it stands, while the place codes are
    // quoted here.
    std::string c = alias + ".Ac_Year = " + in.quotedYear;
    // A school code begins with the codes of its district and block, so a place is a comparison of
    // leading characters: prefix 270105 gives SUBSTR(m.SchCd, 1, 6) = '270105'. Without a prefix
    // there is no place condition and all districts are read.
    if (!in.place.prefix.empty())
        c += " AND SUBSTR(" + alias + ".SchCd, 1, " + std::to_string(in.place.prefix.size()) +
             ") = " + db::Dialect::quoteLiteral(in.place.prefix);
    // The cluster is compared on the main table only. Subqueries are limited to the block, and
    // their join by school code to the main table drops the schools of other clusters.
    if (main && in.place.cluster) c += " AND " + alias + ".CluCd = " + db::Dialect::quoteLiteral(*in.place.cluster);
    return c;
}

std::string areaText(const std::string& alias) {
    // There is no ELSE, so a missing area or a code other than 1 and 2 gives null instead of a
    // text.
    return "CASE COALESCE(" + alias + ".RurUrb, 9) WHEN 1 THEN 'Rural' WHEN 2 THEN 'Urban' END";
}

// A decode table written into a statement: the code's text, empty for any other code.
std::string decode(const std::string& expr, std::initializer_list<std::pair<int, const char*>> table) {
    std::string s = "CASE " + expr;
    for (const auto& [code, text] : table) s += " WHEN " + std::to_string(code) + " THEN " + db::Dialect::quoteLiteral(text);
    return s + " END";
}

std::vector<std::string> classCounts(bool prePrimary) {
    std::vector<std::string> out;
    if (prePrimary) out = {"CPP_B", "CPP_G"};
    // Gives C1_B, C1_G and so on to C12_G: 24 names, or 26 with the pre-primary pair in front. The
    // subqueries and the outer column lists both take their names from here, which keeps them in
    // step.
    for (int k = 1; k <= 12; ++k)
        for (const char* s : {"_B", "_G"}) out.push_back("C" + std::to_string(k) + s);
    return out;
}

const std::vector<std::string>& teacherCounts() {
    // These names must match the aliases written in teacherSums, since the outer SELECT refers to
    // them; their order here is the order of the output columns.
    static const std::vector<std::string> names = {"Tch_M",   "Tch_F",   "Tch_T",          "TchPri",      "TchUPr",
                                                   "TchSec",  "TchHSec", "TchNR_ClsTaught", "TchCWSNTrnd", "TchDisable",
                                                   "TchRegu", "TchCont", "TchPart"};
    return names;
}

// ---- from 2012-13 ----

// The school frame: KARVO_Master m with its school, location and code rows.
void frame2012(Select& s, const Input& in) {
    // The inner joins drop a school that lacks its school, management, category, district or block
    // row. A missing cluster or village row only leaves those columns empty. District, block and
    // village are found by the first 4, 6 and 9 characters of the school code.
    s.from =
        "KARVO_Master m\n"
        "  JOIN KARVO_School s ON s.SchCd = m.SchCd\n"
        "  LEFT JOIN KARVO_Cluster c ON c.CluCd = m.CluCd\n"
        "  JOIN KARVO_SchMgt g ON g.SchMgt_Id = m.SchMgt\n"
        "  JOIN KARVO_SchCat t ON t.SchCat_Id = m.SchCat\n"
        "  JOIN KARVO_District d ON d.DistCd = SUBSTR(m.SchCd, 1, 4)\n"
        "  JOIN KARVO_Block b ON b.BlkCd = SUBSTR(m.SchCd, 1, 6)\n"
        "  LEFT JOIN KARVO_Village v ON v.VilCd = SUBSTR(m.SchCd, 1, 9)";
    // Only status 0 is taken; a status not recorded is read as 1 and so leaves the school out.
    s.where = yearAndPlace("m", in, true) + " AND COALESCE(m.SchStatus, 1) = 0";
    s.order = "m.SchCd";
}

// The 30 school identification columns; selection 5 puts the master's own location codes after
// the thirteenth.
void identification2012(Select& s, bool withCodes = false) {
    s.add("m.Ac_Year", "AC_YEAR");
    s.add("d.StatName", "State_Name");
    s.add("d.DistCd", "District_Code");
    s.add("d.DistName", "District_Name");
    s.add("b.BlkCd", "BlkCd");
    s.add("b.BlkName", "BlkName");
    s.add("c.CluCd", "CluCd");
    s.add("c.CluName", "CluName");
    s.add("v.VilCd", "VilCd");
    s.add("v.VilName", "VilName");
    s.add("s.SchCd", "SchCd");
    s.add("s.SchName", "SchName");
    s.add("m.SchStatus", "SCHSTATUS");
    if (withCodes) s.add("m", cr::masterCodes());
    s.add("m", cr::masterIds());
    s.add("g.SchMgt_Desc", "SchMgt_Desc");
    s.add("m.SchMgt", "SchMgt");
    s.add("m.SchCat", "SchCat");
    s.add("m.RurUrb", "RurUrb");
    s.add("t.SchCat_Desc", "SchCat_Desc");
    // A second output column of the same name: the one above holds the area code, this one its
    // text.
    s.add(areaText("m"), "RurUrb");
    s.add("m", cr::masterTypes());
}

// A per-school (and item) sum of class counts, under the year-and-place filter: EnrByCaste.
void itemSums(Select& s, const Input& in, const std::string& table, const std::string& keep,
              const std::optional<std::string>& item, bool prePrimary) {
    // The counts are summed in a subquery before joining. Without an item this gives at most one
    // row per school, so the join does not multiply the school rows; with an item it gives one row
    // for each item the school has.
    std::string sub = "SELECT SchCd";
    if (item) sub += ", " + *item;
    for (const std::string& c : classCounts(prePrimary)) sub += ", SUM(COALESCE(" + c + ", 0)) AS " + c;
    sub += " FROM " + table + " x WHERE " + yearAndPlace("x", in, false) + (keep.empty() ? "" : " AND " + keep) +
           " GROUP BY SchCd" + (item ? ", " + *item : "");
    // The outer join keeps a school without such rows, with empty counts. The alias e is fixed, so
    // a statement can hold only one of these sums, and the caller adds the columns it wants from
    // e.
    s.from += "\n  LEFT JOIN (" + sub + ") e ON e.SchCd = m.SchCd";
}

// The teacher counts of each school: Tch.
void teacherSums(Select& s, const Input& in) {
    // A test on an empty column is not true, so that teacher falls to the ELSE and counts as 0.
    auto count = [](const std::string& test) { return "SUM(CASE WHEN " + test + " THEN 1 ELSE 0 END)"; };
    // The groups of Cls_Taught do not overlap, so a teacher enters at most one of the five class
    // columns. Someone with code 3 counts in TchPri, with code 4 in TchUPr. COUNT(SlNo) leaves out
    // rows without a serial number.
    const std::string sub =
        "SELECT SchCd, " + count("Sex = 1") + " AS Tch_M, " + count("Sex = 2") + " AS Tch_F, COUNT(SlNo) AS Tch_T, " +
        count("Cls_Taught IN (1, 3)") + " AS TchPri, " + count("Cls_Taught IN (2, 4)") + " AS TchUPr, " +
        count("Cls_Taught IN (5, 7)") + " AS TchSec, " + count("Cls_Taught IN (6, 8)") + " AS TchHSec, " +
        count("Cls_Taught = 9") + " AS TchNR_ClsTaught, " + count("COALESCE(CWSNTrained_YN, 9) = 1") +
        " AS TchCWSNTrnd, " +
        // A disability is a code above 1 (1: none); 9 and an empty code are not recorded.
        count("COALESCE(Disability_Type, 9) BETWEEN 2 AND 8") + " AS TchDisable, " +
        count("COALESCE(Post_Status, 9) = 1") + " AS TchRegu, " + count("Post_Status = 2") + " AS TchCont, " +
        count("Post_Status = 3") + " AS TchPart FROM KARVO_Teacher x WHERE " + yearAndPlace("x", in, false) +
        " GROUP BY SchCd";
    s.from += "\n  LEFT JOIN (" + sub + ") tch ON tch.SchCd = m.SchCd";
    // Unlike itemSums, this adds its output columns itself, so the place of the call in a report's
    // case decides where the teacher columns appear.
    s.add("tch", teacherCounts());
}

void join2012(Select& s, const std::string& table, const std::string& alias, bool outer) {
    // The year is compared in the join condition, not in WHERE, so that an outer join still keeps
    // schools without a row for that year. The text ends with the condition, which lets a caller
    // append a further AND to it right after the call.
    s.from += std::string("\n  ") + (outer ? "LEFT JOIN " : "JOIN ") + table + " " + alias + " ON " + alias +
              ".SchCd = m.SchCd AND " + alias + ".Ac_Year = m.Ac_Year";
}

// Every column of a census table, as the database lists them, under its upper-case name.
void wholeTable(Select& s, const std::string& alias, const std::string& table, const Input& in) {
    // The names come through a callback, so that a statement can also be built without a database;
    // a callback that is not set counts as an empty list.
    const std::vector<std::string> cols = in.describe ? in.describe(table) : std::vector<std::string>{};
    if (cols.empty()) {
        s.columns.push_back(alias + ".*");  // the database then says what is wrong with the table
        return;
    }
    for (const std::string& c : cols) s.add(cell(alias, table, c), upper(c));
}

const std::initializer_list<std::pair<int, const char*>> kCastes = {{1, "General"}, {2, "SC"}, {3, "ST"}, {4, "OBC"}};

}  // namespace

std::string title2012(int code) {
    static const char* const titles[] = {"Master Data with Enrolment and Teachers",
                                         "Master Data with RTE data",
                                         "Master Data with Teachers Detail",
                                         "Master Data with Infrastructure Data",
                                         "Master Data with MDM Data",
                                         "Master Data with Enrolment by Caste",
                                         "Master Data with Repeaters by Caste",
                                         "Master Data with CWSN Data",
                                         "Master Data with New Admission",
                                         "Enrolment by Age Data",
                                         "Facilities Data - DCF Question 18",
                                         "Lab Data - DCF Question 19",
                                         "Equipment Data - DCF Question 20"};
    // The list must hold at least kCodes2012 titles, in the order of the report codes, because the
    // code is used directly as an index.
    return code >= 1 && code <= kCodes2012 ? titles[code - 1] : std::string();
}

std::optional<std::string> select2012(int code, const Input& in) {
    if (code < 1 || code > kCodes2012) return std::nullopt;
    Select s;
    frame2012(s, in);
    // Shared by the enrolment sums below, so that the reports with totals and the one by caste
    // count the same rows.
    const std::string enrolment = "ItemIdGroup = 1 AND CasteId IN (1, 2, 3, 4)";
    switch (code) {
        case 1:
            identification2012(s);
            s.add("m", cr::masterFull());
            itemSums(s, in, "KARVO_Enrolment09", enrolment, std::nullopt, true);
            s.add("e", classCounts(true));
            teacherSums(s, in);
            break;
        case 2:
            identification2012(s);
            join2012(s, "KARVO_RTEInfo", "rte", true);
            join2012(s, "KARVO_SMDC", "smc", true);
            s.add("rte", cr::rteInfo());
            s.add("smc", cr::smdc());
            itemSums(s, in, "KARVO_Enrolment09", enrolment, std::nullopt, true);
            s.add("e", classCounts(true));
            teacherSums(s, in);
            break;
        case 3:
            identification2012(s);
            // An inner join: the report has one row per teacher, and a school without teachers
            // does not appear.
            join2012(s, "KARVO_Teacher", "tc", false);
            wholeTable(s, "tc", "KARVO_Teacher", in);
            s.order = "m.SchCd, tc.SlNo";
            break;
        case 4:
            identification2012(s);
            s.add("m", cr::masterYears());
            join2012(s, "KARVO_BldEqp", "bq", true);
            s.add("bq", cr::bldEqp());
            break;
        case 5: {
            identification2012(s, true);
            s.add("m", cr::masterYears());
            join2012(s, "KARVO_MDM", "md", true);
            // The first column of the run is shown under another name, so it is added alone and
            // the loop starts at the second. This relies on the run not being empty and on the
            // status staying its first column.
            const cr::Run& meal = cr::mdm();
            s.add("md." + meal.columns.front(), "MDMStatus");
            for (size_t i = 1; i < meal.columns.size(); ++i) s.add("md." + meal.columns[i], meal.columns[i]);
            itemSums(s, in, "KARVO_Enrolment09", enrolment, std::nullopt, true);
            s.add("e", classCounts(true));
            teacherSums(s, in);
            break;
        }
        case 6:
            identification2012(s);
            // Grouping by caste gives up to four rows per school. The identification and teacher
            // columns repeat on each of them, so adding those up over the grid would count a
            // school several times.
            itemSums(s, in, "KARVO_Enrolment09", enrolment, std::string("CasteId"), true);
            s.add("e.CasteId", "CasteId");
            s.add(decode("e.CasteId", kCastes), "Caste");
            s.add("e", classCounts(true));
            teacherSums(s, in);
            s.order = "m.SchCd, e.CasteId";
            break;
        case 7:
            identification2012(s);
            // In this table the item number takes the role of the caste code, so the same decode
            // list serves. There are no pre-primary counts here.
            itemSums(s, in, "KARVO_Repeaters09", "ItemIdGroup = 1 AND ItemId IN (1, 2, 3, 4)", std::string("ItemId"),
                     false);
            s.add("e.ItemId", "ItemId");
            s.add(decode("e.ItemId", kCastes), "Caste");
            s.add("e", classCounts(false));
            s.order = "m.SchCd, e.ItemId";
            break;
        case 8:
            identification2012(s);
            // No extra filter: a type outside the list below still gives a row, with an empty text
            // beside its number.
            itemSums(s, in, "KARVO_Disability09", "", std::string("Disability_Type"), false);
            s.add("e.Disability_Type", "Disability_Type");
            s.add(decode("e.Disability_Type", {{1, "Visual Impairment (Blindness)"},
                                               {2, "Visual Impairment (Low-vision)"},
                                               {3, "Hearing impairment"},
                                               {4, "speech impairment"},
                                               {5, "Loco motor impairment"},
                                               {6, "Mental Retardation"},
                                               {7, "Learning disability"},
                                               {8, "Cerebral Palsy"},
                                               {9, "Autism"},
                                               {10, "Multiple disability"}}),
                  "Disability");
            s.add("e", classCounts(false));
            teacherSums(s, in);
            s.order = "m.SchCd, e.Disability_Type";
            break;
        case 9:
            identification2012(s);
            join2012(s, "KARVO_NewAdd", "na", false);
            wholeTable(s, "na", "KARVO_NewAdd", in);
            break;
        case 10:
            identification2012(s);
            join2012(s, "KARVO_EnrAgeByCaste", "ea", false);
            // Extends the condition of the join just written, so it must follow that call
            // directly. With no caste in the selection the value compared is 0.
            s.from += " AND ea.CasteId = " + std::to_string(in.caste);
            wholeTable(s, "ea", "KARVO_EnrAgeByCaste", in);
            s.order = "m.SchCd, ea.AgeId, ea.CasteId";
            break;
        default: {  // 11, 12, 13: the facility, laboratory and equipment lists
            identification2012(s);
            join2012(s, "KARVO_Facilities", "f", false);
            // The first part completes the join to the facility rows; the second fetches the
            // item's text from the master table belonging to the report: 11 + 19 = 30, and
            // likewise 31 and 32 for codes 12 and 13. An item without a text there is left out.
            s.from += " AND f.ItemIdGroup = 1\n  JOIN KARVO_EntityMaster x ON x.Entity_Id = f.ItemId AND x.Table_Id = " +
                      std::to_string(code + 19);
            s.add("f.ItemId", "ItemId");
            s.add("x.Entity_Desc", "entity_desc");
            // Report 12 reads its answer from ItemValue1, the other two from ItemValue. Another
            // value, or an empty one, shows as an empty text.
            s.add(decode(code == 12 ? "f.ItemValue1" : "f.ItemValue", {{0, "Not Applicable"}, {1, "Yes"}, {2, "No"}}),
                  "ItemValue");
            s.order = "m.SchCd, f.ItemId";
            break;
        }
    }
    return s.sql();
}

// ---- before 2012-13 ----

namespace {

// The key-variable frame: KARVO_KeyVar k with the compiled base table and the location and code
// rows; each census table of the statement is joined on year and school.
void frameOlder(Select& s, const Input& in, bool statusOfMaster) {
    // A school needs its row in the compiled table for the same year, otherwise the inner join
    // leaves it out of all the older reports. Unlike the newer frame, this function also adds the
    // identification columns.
    s.from =
        "KARVO_KeyVar k\n"
        "  JOIN KARVO_R_AnaRepByMCR r ON r.Ac_Year = k.Ac_Year AND r.SchCd = k.SchCd\n"
        "  JOIN KARVO_School s ON s.SchCd = k.SchCd\n"
        "  JOIN KARVO_SchMgt g ON g.SchMgt_Id = k.SchMgt\n"
        "  JOIN KARVO_SchCat t ON t.SchCat_Id = k.SchCat\n"
        "  JOIN KARVO_District d ON d.DistCd = SUBSTR(k.SchCd, 1, 4)\n"
        "  JOIN KARVO_Block b ON b.BlkCd = SUBSTR(k.SchCd, 1, 6)\n"
        "  LEFT JOIN KARVO_Cluster c ON c.CluCd = k.CluCd\n"
        "  LEFT JOIN KARVO_Village v ON v.VilCd = SUBSTR(k.SchCd, 1, 9)";
    // When the status is to come from the master record, no status condition is set here and the
    // caller must add its own.
    s.where = yearAndPlace("k", in, true) + (statusOfMaster ? "" : " AND COALESCE(k.SchStatus, 1) = 0");
    s.order = "k.SchCd";
    s.add("d.DistCd", "District_Code");
    s.add("d.DistName", "District_Name");
    s.add("d.StatName", "State_Name");
    s.add("g.SchMgt_Desc", "SchMgt_Desc");
    s.add("k.SchMgt", "SchMgt");
    s.add("k.SchCat", "SchCat");
    s.add("k.RurUrb", "RurUrb");
    s.add("t.SchCat_Desc", "SchCat_Desc");
    s.add(areaText("k"), "RurUrb");
    s.add("b.BlkCd", "BlkCd");
    s.add("b.BlkName", "BlkName");
    s.add("c.CluName", "CluName");
    s.add("c.CluCd", "CluCd");
    s.add("v.VilName", "VilName");
    s.add("r.SchCd", "SchCd");
    s.add("s.SchName", "SchName");
    s.add("COALESCE(r.Enr_B, 0)", "Total_Boys");
    s.add("COALESCE(r.Enr_G, 0)", "Total_Girls");
    s.add("COALESCE(r.Enr_B, 0) + COALESCE(r.Enr_G, 0)", "Total_Enrolment");
    // Teachers in Tch_Nr are added to the men so that the two columns make up the total: 3 in
    // Tch_M, 2 in Tch_F and 1 in Tch_Nr show as 4 male, 2 female and 6 in all.
    s.add("COALESCE(r.Tch_M, 0) + COALESCE(r.Tch_Nr, 0)", "Teachers_Male");
    s.add("COALESCE(r.Tch_F, 0)", "Teachers_Female");
    s.add("COALESCE(r.Tch_M, 0) + COALESCE(r.Tch_F, 0) + COALESCE(r.Tch_Nr, 0)", "Total_Teachers");
    s.add("COALESCE(r.Tot_Cls, 0)", "Total_Classrooms");
}

void joinOlder(Select& s, const std::string& table, const std::string& alias) {
    // An inner join, so a report over two tables lists only the schools that have a row in both
    // for the year.
    s.from += "\n  JOIN " + table + " " + alias + " ON " + alias + ".Ac_Year = k.Ac_Year AND " + alias +
              ".SchCd = k.SchCd";
}

}  // namespace

std::optional<std::string> selectOlder(int code, const Input& in) {
    if (code < 1 || code > kCodesOlder) return std::nullopt;
    Select s;
    // Only report 10 takes the school's status from its master record; its case below adds that
    // condition.
    frameOlder(s, in, code == 10);
    switch (code) {
        case 1:
            joinOlder(s, "KARVO_BldEqp", "bq");
            joinOlder(s, "KARVO_BldEqp09", "b9");
            joinOlder(s, "KARVO_MDM", "md");
            s.add("bq", cr::oldBldEqp());
            s.add("bq.KITSHED", "KITSHED_OLD");
            s.add("b9", cr::oldBldEqp09());
            s.add("bq", cr::oldToilets());
            s.add("md", cr::oldMdm());
            s.add("md.MEALSINSCH", "StatusofMDM");
            s.add("md", cr::oldMdmTail());
            break;
        case 2:
            joinOlder(s, "KARVO_Master", "ms");
            // No column is read from this table, but the join still limits the report to schools
            // that have a row in it.
            joinOlder(s, "KARVO_Master09", "m9");
            s.add("ms", cr::oldMaster());
            s.add("ms", cr::oldMasterSup());
            break;
        case 3:
            joinOlder(s, "KARVO_Disability", "ds");
            joinOlder(s, "KARVO_Disability912", "d9");
            s.add("ds", cr::oldDisability());
            s.add("d9", cr::oldDisability912());
            break;
        case 4:
            joinOlder(s, "KARVO_Enrolment", "en");
            joinOlder(s, "KARVO_Enrolment912", "e9");
            s.add("en", cr::oldEnrolment());
            s.add("e9", cr::oldEnrolment912());
            break;
        case 5:
            joinOlder(s, "KARVO_EnrolAge", "ag");
            joinOlder(s, "KARVO_EnrolAge912", "a9");
            s.add("ag", cr::oldEnrolAge());
            s.add("a9", cr::oldEnrolAge912());
            break;
        case 6:
            joinOlder(s, "KARVO_EnrMedInstr", "mi");
            joinOlder(s, "KARVO_EnrMedInstr912", "m9");
            // The two rows of one medium; a serial number not recorded on either side still pairs.
            s.from += " AND m9.Medium = mi.Medium AND COALESCE(m9.SeqNo, -1) = COALESCE(mi.SeqNo, -1)";
            s.add("mi", cr::oldMedium());
            s.add("m9", cr::oldMedium912());
            s.add("mi", cr::oldMediumPP());
            s.order = "k.SchCd, mi.Medium, mi.SeqNo";
            break;
        case 7:
            joinOlder(s, "KARVO_Repeaters", "rp");
            joinOlder(s, "KARVO_Repeaters912", "r9");
            s.add("rp", cr::oldRepeaters());
            s.add("r9", cr::oldRepeaters912());
            break;
        case 8:
        case 9: {
            // Both reports read one table and differ in the item group: 8 shows the rows by caste,
            // 9 by reason. The same item number means different things in the two, hence the
            // separate decode lists.
            joinOlder(s, "KARVO_Repeaters09", "rp");
            if (code == 8) {
                s.from += " AND rp.ItemIdGroup IN (1, 2)";
                s.add(decode("rp.ItemId", {{1, "General"}, {2, "SC"}, {3, "ST"}, {4, "OBC"}, {5, "Muslims - Out of Total"}}),
                      "Caste");
            } else {
                s.from += " AND rp.ItemIdGroup = 3";
                s.add(decode("rp.ItemId", {{1, "Failure"}, {2, "Long Absentee"}, {3, "Re-admission"}}), "Reason");
            }
            // Counts not recorded are shown as 0 here, whereas the columns taken over as whole
            // runs stay empty.
            for (const std::string& c : classCounts(false)) s.add("COALESCE(rp." + c + ", 0)", c);
            s.order = "k.SchCd, rp.ItemIdGroup, rp.ItemId";
            break;
        }
        default: {  // 10: one row per teacher, the school open by its master record
            joinOlder(s, "KARVO_Master", "ms");
            joinOlder(s, "KARVO_Master09", "m9");
            joinOlder(s, "KARVO_Teacher", "tc");
            // Replaces the status condition the frame left out; the alias ms must therefore be
            // joined in this case.
            s.where += " AND COALESCE(ms.SchStatus, 1) = 0";
            s.add("ms", cr::oldMaster());
            s.add("tc", cr::oldTeacher());
            s.order = "k.SchCd, tc.SlNo";
            break;
        }
    }
    return s.sql();
}

Place placeOf(const std::optional<std::string>& code) {
    if (!code) return {};
    // A cluster code has 10 characters, but schools do not carry it in their own code, so it is
    // split: 2701050012 gives the block prefix 270105 and the whole code for the cluster
    // comparison. A code of another length becomes the prefix as it is.
    if (code->size() == 10) return {code->substr(0, 6), *code};
    return {*code, std::nullopt};
}

namespace {

Describe describer(db::Transaction& tr) {
    // The transaction is captured by reference, so the callback must not outlive it.
    return [&tr](const std::string& table) {
        db::ResultSet rs;
        // The condition is false for all rows: only the column names are wanted. A failed query
        // gives an empty list, on which wholeTable falls back to selecting everything and lets the
        // main statement bring up the error.
        if (tr.query("SELECT * FROM " + table + " WHERE 1 = 0", {}, rs) != 0) return std::vector<std::string>{};
        return rs.columns;
    };
}

void ready(AnaReport& w) {
    w.dw_1().setRedraw(true);
    w.setMicroHelp("Ready");
    w.ctx().ui.setPointer(rt::Pointer::Arrow);
}

// What a page of the grid is of when it is read alone: the report's title (the catalogue's where
// the function has none of its own), the year and the place, by name.
std::string gridHeading(AnaReport& w, std::string title, const std::string& year, const Place& place) {
    db::Transaction& tr = w.ctx().tran_orcl;
    const rt::Globals& g = w.ctx().g;
    if (title.empty()) {
        // The catalogue is asked only when the caller gave no title. A failed lookup or an empty
        // title ends in the general "Raw Data", never in a message.
        std::optional<std::string> t;
        if (tr.selectInto("SELECT REP_TITLE FROM KARVO_R_AnaRepInfo WHERE REP_CAT = :c AND REP_CODE = :r",
                          {db::Value(g.iirep_cat), db::Value(w.irepcode)}, {&t}) == 0)
            title = t.value_or("");
    }
    std::string out = title.empty() ? "Raw Data" : title;
    out += "    Year : " + year;
    // The cluster code is preferred because the prefix then holds only its first six characters.
    const std::string code = place.cluster.value_or(place.prefix);
    const struct {
        size_t length;
        const char *caption, *sql;
    } levels[] = {{4, "District", "SELECT DistName FROM KARVO_District WHERE DistCd = :c"},
                  {6, "Block", "SELECT BlkName FROM KARVO_Block WHERE BlkCd = :c"},
                  {10, "Cluster", "SELECT CluName FROM KARVO_Cluster WHERE CluCd = :c"}};
    for (const auto& l : levels) {
        // The levels stand in order of length, so the first one longer than the code ends the
        // list. For 270105 the heading names district 2701 and block 270105 and no cluster.
        if (code.size() < l.length) break;
        std::optional<std::string> name;
        const std::string c = code.substr(0, l.length);
        // A name that cannot be found is replaced by its code, so the heading still tells the
        // place.
        if (tr.selectInto(l.sql, {db::Value(c)}, {&name}) != 0 || !name) name = c;
        out += std::string("    ") + l.caption + " : " + *name;
    }
    if (code.empty()) out += "    All Districts";
    return out;
}

// The generation of either function, once its statement is known (nullopt: none for the code).
void generate(AnaReport& w, const std::optional<std::string>& sql, const std::string& title, const std::string& heading,
              const std::string& refusal) {
    rt::Context& ctx = w.ctx();
    // Set before anything can fail, so that the early returns below leave a count of 0 and not
    // that of an earlier report.
    w.rows = 0;
    if (!sql) {
        w.dw_1().reset();
        ctx.ui.messageBox(kNoRecordsTitle, refusal, rt::Icon::Exclamation);
        return ready(w);
    }
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    // A census year loaded just before may have no planner statistics yet, and the grid's one
    // statement would then join school to school by scanning the whole year for each: they are
    // taken first where missing or stale.
    db::refreshStatistics(ctx.tran_orcl, db::tablesRead(*sql));
    // Kept in the global state before the grid is created, so the statement remains there even if
    // the database rejects it.
    ctx.g.gdwselstatmt = sql;
    w.setMicroHelp("Generating Report...");
    // The grid is generated and filled by one query: a statement the database rejects, or whose
    // rows cannot be read, shows the database's reason, and the window stays open.
    if (const Status made = w.dw_1().createGrid(*ctx.g.gdwselstatmt, heading); !made.ok()) {
        w.dw_1().reset();
        ctx.ui.setPointer(rt::Pointer::Arrow);
        ctx.ui.messageBox(kCreationErrorTitle, made.error(), rt::Icon::StopSign);
        return ready(w);
    }
    // The grid is already filled at this point; the count is taken from its store and no second
    // query is needed.
    const long long nbrrows = w.dw_1().store().retrievedRows();  // held, or written as read
    w.rows = nbrrows;
    if (nbrrows == 0) {
        ctx.ui.setPointer(rt::Pointer::Arrow);
        ctx.ui.messageBox(kNoRecordsTitle, kNoRecordsText);
        // An empty result closes the window, unlike a missing or rejected statement, which leaves
        // it open with the grid reset.
        w.host().close();
        return ready(w);
    }
    w.host().setTotalRecords("Total Records : " + std::to_string(nbrrows));
    // The older reports pass no title, and the window then keeps the one it has.
    if (!title.empty()) w.host().setTitle(title);
    w.noteCompiledMarks();
    w.host().maximize();
    ready(w);
}

// The year checked for its form and quoted; nullopt (with the box) when it has none.
std::optional<std::string> checkedYear(AnaReport& w, const std::optional<std::string>& year) {
    // The quoted year goes straight into the statement text, so both entry functions obtain it
    // here before they build anything and stop when there is none. A missing year is refused in
    // the same way as a malformed one.
    if (auto quoted = year ? db::Dialect::quoteYear(*year) : std::nullopt) return quoted;
    w.dw_1().reset();
    w.ctx().ui.messageBox(kCreationErrorTitle,
                          "The year " + (year ? "'" + *year + "'" : std::string("(none)")) +
                              " is not an academic year of the form 2012-13.",
                          rt::Icon::StopSign);
    ready(w);
    return std::nullopt;
}

}  // namespace

void wf_generate_rawdata2012(AnaReport& w, const std::optional<std::string>& tyear,
                             const std::optional<std::string>& tdistcd) {
    const auto year = checkedYear(w, tyear);
    if (!year) return;
    // A code that is not set becomes 0, which has no statement, and so leads to the refusal text
    // below.
    const int code = w.irepcode.value_or(0);
    const Input in{*year, placeOf(tdistcd), w.ctx().g.gicaste.value_or(0), describer(w.ctx().tran_orcl)};
    // The arguments are worked out before the call, so the heading's lookups run even for a code
    // without a statement.
    generate(w, select2012(code, in), title2012(code), gridHeading(w, title2012(code), *tyear, in.place),
             "There is no raw data report " + std::to_string(code) + ": the raw data reports are numbered 1 to " +
                 std::to_string(kCodes2012) + ".");
}

void wf_generate_rawdata(AnaReport& w) {
    const rt::Globals& g = w.ctx().g;
    // Here both year and place come from the global selection, while the newer function gets them
    // as parameters.
    const auto year = checkedYear(w, g.isyear);
    if (!year) return;
    const int code = w.irepcode.value_or(0);
    // The older selections take the place of the selection as the newer ones do.
    const std::optional<std::string> location = frame::locationCode(g);
    const Input in{*year, placeOf(location), g.gicaste.value_or(0), describer(w.ctx().tran_orcl)};
    // These reports have no titles of their own: the empty one makes the heading use the
    // catalogue's. The year can be dereferenced because checkedYear has already turned back a
    // missing one.
    generate(w, selectOlder(code, in), std::string(), gridHeading(w, std::string(), *g.isyear, in.place),
             "There is no raw data report " + std::to_string(code) + " for years before 2012-13: the reports " +
                 "of those years are numbered 1 to " + std::to_string(kCodesOlder) + ".");
}

}  // namespace tavo::analytical::raw
