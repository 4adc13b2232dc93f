/*
 * Writes the YAML text of the pre-designed reports' layouts, with their SQL, from the layout names
 * and arguments in the decision tables. A name is split into a place prefix, a stem that selects a
 * topic, and an optional final 7 for the shorter primary stage; the first table row with that name
 * supplies the arguments. build then hands all three to countsLayout for aggregated figures or to
 * listLayout for lists. The topics are built once and shared read-only, and parsed names point
 * into them. registerLayouts passes the list of names and the text builder to the registry.
 */
#include "predesigned/layouts.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "predesigned/batch_tables.h"
#include "predesigned/catalogue.h"
#include "predesigned/dispatch.h"

namespace tavo::predesigned {

namespace {

// ---- what a stem shows ----

struct Col {
    // name is both the SQL alias and the column's name throughout the YAML, so it must be a plain
    // identifier and unique within its topic. A \r in heading breaks the line.
    std::string name, heading, expr;  // expr: an aggregate over the builder table's row x
};

// Chooses the writer in build: Counts and the three village kinds go to countsLayout, the rest to
// listLayout. Of the kinds countsLayout writes, only Counts adds the tests on school category,
// management, area and phase.
enum class Kind { Counts, SchoolList, Inconsistent, DistrictList, TeacherList, Villages, VillagePop, VillageOut };

// What a stem stands for, whatever the place prefix. cols gets the flag for the seven-class cycle
// and is left empty for the list kinds, since listLayout sets up its own columns.
struct Topic {
    std::string table;
    std::function<std::vector<Col>(bool seven)> cols;
    std::string filter;       // on x, beside the arguments' tests
    bool total = false;       // a Total column: the sum of the columns
    // Needs total as well: the shares are computed as c1 * 100 / tot, and tot exists only when
    // total is set.
    bool percent = false;     // the columns as shares of the row's total
    bool stateByCategory = false;  // the columns are managements: the state's rows are categories
    // Split at the slash, and both halves must be names that cols returns: "c2/c1" divides the
    // second column by the first.
    std::string ratio;        // "num/den": a ratio column of two columns
    // Becomes a second GROUP BY and ORDER BY column named item_cd, so a place has one row for each
    // value found.
    std::string extraKey;     // a second row key of x ("ItemCode"), with its heading
    std::string extraHeading;
    Kind kind = Kind::Counts;
    std::string note;         // a line under the title
};

std::string n2(int i) { return std::to_string(i); }

// Turns rows into columns: with column SchCat, measure Schools and the condition "= 1", c1 is
// SUM(CASE WHEN x.SchCat = 1 THEN x.Schools ELSE 0 END). The condition is pasted after the column
// name, so "IN (2, 3, 6)" works too. Conditions must not overlap where the topic has a total, or a
// row would be added twice.
std::vector<Col> pivot(const std::string& column, const std::string& measure,
                       const std::vector<std::pair<std::string, std::string>>& codes) {
    std::vector<Col> out;
    int i = 1;
    for (const auto& [cond, heading] : codes)
        out.push_back({"c" + n2(i++), heading, "SUM(CASE WHEN x." + column + " " + cond + " THEN x." + measure + " ELSE 0 END)"});
    return out;
}

// The columns are numbered by their position and not by the table's names: W9 as the fifth entry
// becomes c5.
std::vector<Col> sums(const std::vector<std::pair<std::string, std::string>>& cols) {
    std::vector<Col> out;
    int i = 1;
    for (const auto& [col, heading] : cols) out.push_back({"c" + n2(i++), heading, "SUM(x." + col + ")"});
    return out;
}

// The classes of the cycle: 1 to 7 where the primary stage ends at class 4, else 1 to 8.
int lastClass(bool seven) { return seven ? 7 : 8; }

// The terms run through the classes of one sex and then of the next: classSum(1, 2) gives "x.C1B +
// x.C2B + x.C1G + x.C2G". There are no brackets round the result, so it may only be put where a
// bare sum is complete, as inside SUM( ) or between THEN and ELSE.
std::string classSum(int from, int to, const std::string& sexes = "BG") {
    std::string out;
    for (char s : sexes)
        for (int c = from; c <= to; ++c) out += (out.empty() ? "" : " + ") + std::string("x.C") + n2(c) + s;
    return out;
}

// Here the cycle changes the number of columns: c1 to c7 for the seven-class cycle, else c1 to c8.
// Because the Total column adds the columns listed, class 8 then drops out of it as well.
std::vector<Col> byClass(bool seven) {
    std::vector<Col> out;
    for (int c = 1; c <= lastClass(seven); ++c) out.push_back({"c" + n2(c), "Class " + n2(c), "SUM(" + classSum(c, c) + ")"});
    return out;
}

// The codes and names are repeated in selectionExpression, which states the chosen management on
// the page; a change to one has to be made in the other.
std::vector<Col> managements(const std::string& measure) {
    return pivot("SchMgt", measure,
                 {{"= 1", "Department of Education"},
                  {"= 2", "Tribal Welfare Department"},
                  {"= 3", "Local Body"},
                  {"= 4", "Private Aided"},
                  {"= 5", "Private Unaided"},
                  {"= 6", "Others"},
                  {"NOT BETWEEN 1 AND 6", "Not recorded"}});
}

std::vector<Col> sexBands(const std::string& prefix, const std::vector<std::string>& headings) {
    std::vector<Col> out;
    // i numbers the output columns and k the bands of the table. With the prefix A, the second
    // band gives c3 from A2M and c4 from A2F.
    int i = 1, k = 1;
    for (const auto& h : headings) {
        for (const char* s : {"M", "F"})
            out.push_back({"c" + n2(i++), h + (std::string(s) == "M" ? "\rMale" : "\rFemale"),
                           "SUM(x." + prefix + n2(k) + s + ")"});
        ++k;
    }
    return out;
}

// A heading's position is also the number in the table's column names: the third heading with the
// prefix Q sums Q3M + Q3F. The lists passed in must therefore follow the table's numbering,
// without gaps.
std::vector<Col> sexTotals(const std::string& prefix, const std::vector<std::string>& headings) {
    std::vector<Col> out;
    int i = 1;
    for (const auto& h : headings) {
        out.push_back({"c" + n2(i), h, "SUM(x." + prefix + n2(i) + "M + x." + prefix + n2(i) + "F)"});
        ++i;
    }
    return out;
}

// Read by position as Q1 to Q7 of KARVO_P_TchQual. Moving an entry would put a heading over
// another qualification's figures, and an eighth entry would ask the table for Q8M and Q8F.
const std::vector<std::string> kQualifications = {"JBT / PTT", "B.Ed. or equivalent", "M.Ed. or equivalent",
                                                  "Other professional", "None", "Pursuing a course",
                                                  "Not recorded"};
// Read by position as K1 to K9 of the same table.
const std::vector<std::string> kCategories = {"Head teacher", "Acting head teacher", "Teacher",
                                              "Para teacher", "Part time teacher", "Community teacher",
                                              "Language teacher", "Others", "Not recorded"};

// ItemCode holds the social group here, 1 to 4 in the order of names. Each group takes two
// columns, so the boys of group 2 (SC) are c3 and its girls c4. Rows with another ItemCode fall in
// no column and so not in the Total either.
std::vector<Col> castes(bool seven) {
    std::vector<Col> out;
    const char* names[] = {"General", "SC", "ST", "OBC"};
    int i = 1;
    for (int g = 1; g <= 4; ++g)
        for (const char* s : {"B", "G"})
            out.push_back({"c" + n2(i++), std::string(names[g - 1]) + (std::string(s) == "B" ? "\rBoys" : "\rGirls"),
                           "SUM(CASE WHEN x.ItemCode = " + n2(g) + " THEN " + classSum(1, lastClass(seven), s) +
                               " ELSE 0 END)"});
    return out;
}

// ItemCode is an age here. The two end columns are open, so no age is lost: c1 takes 5 and below,
// c2 to c10 the ages 6 to 14, and c11 takes 15 and above. Eleven columns also turn the page to
// landscape in countsLayout.
std::vector<Col> ages(bool seven) {
    std::vector<Col> out;
    const std::string all = classSum(1, lastClass(seven));
    out.push_back({"c1", "5 and\rbelow", "SUM(CASE WHEN x.ItemCode <= 5 THEN " + all + " ELSE 0 END)"});
    int i = 2;
    for (int a = 6; a <= 14; ++a)
        out.push_back({"c" + n2(i++), n2(a), "SUM(CASE WHEN x.ItemCode = " + n2(a) + " THEN " + all + " ELSE 0 END)"});
    out.push_back({"c" + n2(i), "15 and\rabove", "SUM(CASE WHEN x.ItemCode >= 15 THEN " + all + " ELSE 0 END)"});
    return out;
}

// ItemCode is the step of the result here: 1 appeared, 2 passed, 3 passed with 60% or more. The
// steps contain one another, which is why the topic is set up without a Total. Classes 7 and 8 are
// added together, so the cycle flag is not needed.
std::vector<Col> exams(bool) {
    std::vector<Col> out;
    const char* what[] = {"Appeared", "Passed", "Passed with\r60% or more"};
    int i = 1;
    for (const auto& [cls, heading] : {std::pair{"x.C5B + x.C5G", "Class 5"}, std::pair{"x.C7B + x.C7G + x.C8B + x.C8G", "Class 7 / 8"}})
        for (int w = 1; w <= 3; ++w)
            out.push_back({"c" + n2(i++), std::string(heading) + "\r" + what[w - 1],
                           "SUM(CASE WHEN x.ItemCode = " + n2(w) + " THEN " + cls + " ELSE 0 END)"});
    return out;
}

std::vector<Col> bed(bool) {
    return {{"c1", "Primary\rBoys", "SUM(" + classSum(1, 5, "B") + ")"},
            {"c2", "Primary\rGirls", "SUM(" + classSum(1, 5, "G") + ")"},
            {"c3", "Upper Primary\rBoys", "SUM(" + classSum(6, 8, "B") + ")"},
            {"c4", "Upper Primary\rGirls", "SUM(" + classSum(6, 8, "G") + ")"}};
}

// One school can have several of the facilities, so the columns overlap and the topics that use
// them have no Total. With the Schools column in front the numbers move up: Water is c1 without it
// and c2 with it.
std::vector<Col> facilities(bool withSchools) {
    std::vector<std::pair<std::string, std::string>> c = {
        {"Water", "Drinking\rwater"}, {"Toilet", "Toilet"},      {"GToilet", "Girls'\rtoilet"},
        {"Electric", "Electricity"},  {"Ramps", "Ramps"},        {"PGround", "Playground"},
        {"BndryWall", "Boundary\rwall"}};
    if (withSchools) c.insert(c.begin(), {"Schools", "Schools"});
    return sums(c);
}

// Built on the first call and constant from then on, so the pointers that parse hands out stay
// valid. parse compares the keys without regard to case, so two keys that differ only in case must
// hold the same topic: the first in map order is the one found.
const std::map<std::string, Topic>& topics() {
    static const std::map<std::string, Topic> all = [] {
        std::map<std::string, Topic> t;
        // Leaves the kind at its default, Counts. total is off unless asked for, because adding
        // the columns makes sense only when they count the same things without overlap.
        auto counts = [](std::string table, std::function<std::vector<Col>(bool)> cols, bool total = false) {
            Topic x;
            x.table = std::move(table);
            x.cols = std::move(cols);
            x.total = total;
            return x;
        };
        // Wraps a fixed column list in the function type that Topic expects; the result ignores
        // the cycle flag. The list is copied into the lambda, so it outlives the local vectors it
        // comes from.
        auto fixed = [](std::vector<Col> c) { return [c](bool) { return c; }; };
        // schools, teachers, classrooms, enrolment
        Topic agg = counts("KARVO_P_Aggr", fixed({{"c1", "Schools", "SUM(x.Schools)"},
                                                  {"c2", "Classrooms", "SUM(x.ClRooms)"},
                                                  {"c3", "Teachers", "SUM(x.Tch)"},
                                                  {"c4", "Boys", "SUM(x.EnrB)"},
                                                  {"c5", "Girls", "SUM(x.EnrG)"}}));
        // Has no Total, since schools, rooms, teachers and pupils cannot be added to one another.
        t["st_agg"] = agg;
        Topic ptr = counts("KARVO_P_Aggr", fixed({{"c1", "Teachers", "SUM(x.Tch)"},
                                                  {"c2", "Enrolment", "SUM(x.EnrB + x.EnrG)"}}));
        // Enrolment over teachers, shown as "Pupils per teacher".
        ptr.ratio = "c2/c1";
        t["ptr"] = ptr;
        t["Enr_mgt"] = counts("KARVO_P_Aggr", [](bool) {
            auto c = managements("EnrB");
            // managements takes a single column name and writes "x." before it, so the sum of both
            // sexes is put in afterwards: "THEN x.EnrB ELSE" becomes "THEN (x.EnrB + x.EnrG)
            // ELSE". The 6 is the length of "x.EnrB", and the search succeeds because each
            // expression holds that name once.
            for (auto& col : c) col.expr.replace(col.expr.find("x.EnrB"), 6, "(x.EnrB + x.EnrG)");
            return c;
        }, true);
        t["Bed"] = counts("KARVO_P_Bed", bed, true);
        t["enr_class"] = counts("KARVO_P_Bed", byClass, true);
        // schools by category, management and type
        const std::vector<std::pair<std::string, std::string>> categories = {
            {"= 1", "Primary\ronly"},
            {"= 2", "Primary with\rUpper Primary"},
            {"= 3", "Primary to\rHigher Secondary"},
            {"= 4", "Upper Primary\ronly"},
            {"= 5", "Upper Primary to\rHigher Secondary"},
            {"= 6", "Primary to\rSecondary"},
            {"= 7", "Upper Primary\rto Secondary"},
            {"NOT BETWEEN 1 AND 7", "Not recorded"}};
        t["sch_cat"] = counts("KARVO_P_SchCat", fixed(pivot("SchCat", "Schools", categories)), true);
        // The tables' other spelling of the stem. parse ignores case, so either key would be
        // enough for it.
        t["Sch_cat"] = t["sch_cat"];
        // Folds the same category codes into fewer columns: 2, 3 and 6 together, and 5 and 7
        // together. Each code still belongs to exactly one column, so the Total matches that of
        // sch_cat.
        t["stsummary"] = counts("KARVO_P_SchCat", fixed(pivot("SchCat", "Schools",
                                                              {{"= 1", "Primary\ronly"},
                                                               {"IN (2, 3, 6)", "Primary with\rUpper Primary"},
                                                               {"= 4", "Upper Primary\ronly"},
                                                               {"IN (5, 7)", "Upper Primary with\rSecondary"},
                                                               {"NOT BETWEEN 1 AND 7", "Not recorded"}})),
                                true);
        Topic mgt = counts("KARVO_P_SchCat", fixed(managements("Schools")), true);
        // With managements as the columns, rows by management would leave figures on the diagonal
        // only, so the state layout gets categories as its rows.
        mgt.stateByCategory = true;
        t["sch_mgt"] = mgt;
        t["sch_type"] = counts("KARVO_P_SchCat", fixed(pivot("SchType", "Schools",
                                                             {{"= 1", "Boys"}, {"= 2", "Girls"}, {"= 3", "Co-educational"},
                                                              {"NOT BETWEEN 1 AND 3", "Not recorded"}})),
                               true);
        // distributions of schools
        t["sch_wrkdays"] = counts("KARVO_P_SchWrk", fixed(sums({{"W1", "Below 180\rdays"}, {"W2", "180 - 199\rdays"},
                                                                {"W3", "200 - 219\rdays"}, {"W4", "220 days\rand more"},
                                                                {"W9", "Not\rrecorded"}})),
                                  true);
        t["Sch_WrkDays"] = t["sch_wrkdays"];
        t["SchNotInspected"] = counts("KARVO_P_SchInsp", fixed(sums({{"Inspected", "Inspected"}, {"NotInsp", "Not inspected"}})), true);
        t["sch_tch"] = counts("KARVO_P_SchTch", fixed(sums({{"T0", "No\rteacher"}, {"T1", "1\rteacher"}, {"T2", "2\rteachers"},
                                                            {"T3", "3\rteachers"}, {"T4", "4\rteachers"},
                                                            {"T5", "5 teachers\rand more"}})),
                              true);
        const std::vector<std::pair<std::string, std::string>> rooms = {
            {"R0", "No\rclassroom"}, {"R1", "1\rclassroom"}, {"R2", "2\rclassrooms"},
            {"R3", "3\rclassrooms"}, {"R4", "4\rclassrooms"}, {"R5", "5 classrooms\rand more"}};
        t["sch_clrooms"] = counts("KARVO_P_SchCls", fixed(sums(rooms)), true);
        Topic perRooms = counts("KARVO_P_SchCls", fixed(sums(rooms)), true);
        // Copies the counts with their total and only adds the shares, which need that total as
        // their divisor.
        perRooms.percent = true;
        t["per_sch_clrooms"] = perRooms;
        t["cndclass"] = counts("KARVO_P_SchCls", fixed(sums({{"ClGood", "Good"}, {"ClMinor", "Needing minor\rrepair"},
                                                             {"ClMajor", "Needing major\rrepair"}})),
                               true);
        // No Total: the first column counts schools and the second rooms.
        t["cndother"] = counts("KARVO_P_SchCls", fixed(sums({{"WithOth", "Schools with\rother rooms"}, {"OthRooms", "Other\rrooms"}})));
        t["sch_bld"] = counts("KARVO_P_SchCls", fixed(sums({{"Bld1", "Private"}, {"Bld2", "Rented"}, {"Bld3", "Government"},
                                                            {"Bld4", "Government school in\ra rent-free building"},
                                                            {"Bld5", "No\rbuilding"}, {"Bld9", "Not\rrecorded"}})),
                              true);
        t["SchByenr"] = counts("KARVO_P_SchEnr", fixed(sums({{"E1", "No\rpupil"}, {"E2", "1 - 50"}, {"E3", "51 - 100"},
                                                             {"E4", "101 - 200"}, {"E5", "201 - 500"}, {"E6", "Above\r500"}})),
                               true);
        t["schbyenr"] = t["SchByenr"];
        // Indicators that can hold for the same school at once, beside the number of schools
        // itself, so they are not added up.
        t["selind"] = counts("KARVO_P_SelInd", fixed(sums({{"Schools", "Schools"}, {"Water", "Drinking\rwater"},
                                                           {"GToilet", "Girls'\rtoilet"}, {"Electric", "Electricity"},
                                                           {"Ramps", "Ramps"}, {"SingleTch", "Single-teacher\rschools"},
                                                           {"Enr40", "More than 40\rpupils a teacher"}})));
        t["sch_fac_only"] = counts("KARVO_P_SelInd", fixed(facilities(false)));
        t["sch_fac"] = counts("KARVO_P_SelInd", fixed(facilities(true)));
        // teachers
        t["tchprofile_byage"] = counts("KARVO_P_TchAge", fixed(sexBands("A", {"Below 25", "25 - 34", "35 - 44", "45 - 54",
                                                                                 "55 and above", "Not recorded"})),
                                       true);
        t["tch_profqual"] = counts("KARVO_P_TchQual", fixed(sexTotals("Q", kQualifications)), true);
        // Copied from the finished topic, so the heading list and the total stay the same in both.
        Topic perQual = t["tch_profqual"];
        perQual.percent = true;
        t["PER_tch_profqual"] = perQual;
        t["tchprofile_cat"] = counts("KARVO_P_TchQual", fixed(sexTotals("K", kCategories)), true);
        // N6 is the figure for all teachers and the columns before it can overlap, so no Total is
        // added; the note tells the reader why the columns exceed it.
        Topic trn = counts("KARVO_P_TchQual", fixed(sexTotals("N", {"Trained\rat BRC", "Trained\rat CRC",
                                                                    "Trained\rat DIET", "Other\rtraining",
                                                                    "Not\rtrained", "All\rteachers"})));
        trn.note = "A teacher trained at more than one place is counted at each.";
        t["tch_trn"] = trn;
        // enrolment items
        auto item = [&](const std::string& code, std::function<std::vector<Col>(bool)> cols, bool total) {
            Topic x = counts("KARVO_P_Enr", std::move(cols), total);
            // The item tables share KARVO_P_Enr, and this test picks one kind of row out of it.
            // The code is put between quotes unescaped, so only plain literals may be passed.
            x.filter = "x.Item = '" + code + "'";
            return x;
        };
        t["rptrbycls"] = item("RPT", byClass, true);
        t["rptrcls"] = t["rptrbycls"];  // the batch's shorter name of the district's 7-class variant
        Topic med = item("MED", byClass, true);
        // Gives a place one row for each medium. Without the second key the media would be merged
        // into one line.
        med.extraKey = "ItemCode";
        med.extraHeading = "Medium";
        t["enr_med_cls"] = med;
        t["enr_age"] = item("AGE", ages, true);
        Topic perAge = item("AGE", ages, true);
        perAge.percent = true;
        t["per_enr_age"] = perAge;
        t["examresult"] = item("EXAM", exams, false);
        t["enrsummary_caste"] = item("CASTE", castes, true);
        t["enr_caste"] = item("CASTE", castes, true);
        t["enr_disb"] = item("DISB", byClass, true);
        t["newadm"] = item("NEW", byClass, true);
        // lists
        Topic list;
        // One object is changed and copied into the map in turn, so a field set for one entry
        // carries over to those after it unless it is set again. Here only kind differs.
        list.table = "KARVO_P_School";
        list.kind = Kind::SchoolList;
        t["schlist"] = list;
        list.kind = Kind::Inconsistent;
        t["sch_incon"] = list;
        list.kind = Kind::DistrictList;
        t["distlist_havingdata"] = list;
        list.kind = Kind::TeacherList;
        t["tchlist"] = list;
        // villages
        Topic vil;
        // The three village topics share this object and replace only its columns. They have no
        // Total because the columns mix units or overlap, as a village with both kinds of school
        // does in hab. COUNT(*) counts rows, so the table must hold one row for a village and
        // year.
        vil.table = "KARVO_P_Village";
        vil.kind = Kind::Villages;
        vil.cols = fixed({{"c1", "Villages", "COUNT(*)"},
                          {"c2", "With a\rschool", "SUM(CASE WHEN x.Schools > 0 THEN 1 ELSE 0 END)"},
                          {"c3", "Without a\rschool", "SUM(CASE WHEN x.Schools > 0 THEN 0 ELSE 1 END)"},
                          {"c4", "Schools", "SUM(x.Schools)"},
                          {"c5", "Children\r6 - 10", "SUM(x.Pop610B + x.Pop610G)"},
                          {"c6", "Children\r11 - 13", "SUM(x.Pop1113B + x.Pop1113G)"}});
        t["vilsummary"] = vil;
        vil.cols = fixed({{"c1", "Villages", "COUNT(*)"},
                          {"c2", "With a primary\rschool", "SUM(CASE WHEN x.PrSchools > 0 THEN 1 ELSE 0 END)"},
                          {"c3", "With an upper\rprimary school", "SUM(CASE WHEN x.UpSchools > 0 THEN 1 ELSE 0 END)"},
                          {"c4", "Without a\rschool", "SUM(CASE WHEN x.Schools > 0 THEN 0 ELSE 1 END)"}});
        t["hab"] = vil;
        vil.cols = fixed({{"c1", "Children 6 - 10 in villages\rwith a primary school",
                           "SUM(CASE WHEN x.PrSchools > 0 THEN x.Pop610B + x.Pop610G ELSE 0 END)"},
                          {"c2", "Children 6 - 10 in villages\rwithout a primary school",
                           "SUM(CASE WHEN x.PrSchools > 0 THEN 0 ELSE x.Pop610B + x.Pop610G END)"},
                          {"c3", "Children 11 - 13 in villages\rwith an upper primary school",
                           "SUM(CASE WHEN x.UpSchools > 0 THEN x.Pop1113B + x.Pop1113G ELSE 0 END)"},
                          {"c4", "Children 11 - 13 in villages\rwithout an upper primary school",
                           "SUM(CASE WHEN x.UpSchools > 0 THEN 0 ELSE x.Pop1113B + x.Pop1113G END)"}});
        t["ppf"] = vil;
        // Two age groups for each of four social groups, numbered through: c1 is GEN610B +
        // GEN610G, c2 is GEN1113B + GEN1113G, and c3 starts SC. That makes eight columns, which
        // still fit a portrait page in countsLayout.
        auto groupCols = [](bool) {
            std::vector<Col> c;
            int i = 1;
            for (const auto& [g, h] : {std::pair{"GEN", "General"}, std::pair{"SC", "SC"}, std::pair{"ST", "ST"},
                                        std::pair{"OBC", "OBC"}})
                for (const auto& [age, ah] : {std::pair{"610", "6 - 10"}, std::pair{"1113", "11 - 13"}})
                    c.push_back({"c" + n2(i++), std::string(h) + "\r" + ah,
                                 "SUM(x." + std::string(g) + age + "B + x." + g + age + "G)"});
            return c;
        };
        Topic pop;
        pop.table = "KARVO_P_VilPop";
        pop.kind = Kind::VillagePop;
        pop.cols = groupCols;
        pop.total = true;
        pop.note = "Minorities, counted within the social groups, are not shown apart.";
        t["pop"] = pop;
        // Starts as a copy of pop, so the columns, total and note stay the same. Only the table,
        // the kind and the filter on x.Kind change, which means KARVO_P_VilOut needs the same
        // population columns.
        Topic outOf = pop;
        outOf.table = "KARVO_P_VilOut";
        outOf.kind = Kind::VillageOut;
        outOf.filter = "x.Kind = 'DROP'";
        t["nfe"] = outOf;
        outOf.filter = "x.Kind = 'NEVER'";
        t["neverenrol"] = outOf;
        return t;
    }();
    return all;
}

// ---- names ----

struct Parsed {
    // The prefix decides the rows of a counts layout in placeOf: '5' gives years, 's' categories
    // or managements, and 'b' blocks. For 'd' and 0 the arguments decide between blocks and
    // districts.
    char prefix = 0;  // 's', 'd', 'b', '5', or 0 (dw_distlist_havingdata)
    std::string stem;
    bool seven = false;
    // Points into the static map of topics() and owns nothing; parse returns a Parsed only when
    // this is set.
    const Topic* topic = nullptr;
};

std::string lower(std::string s) { return rt::lowerName(s); }

// A name shorter than the prefix is simply unequal, since substr stops at the end of the string.
bool startsWithCi(const std::string& s, const std::string& p) { return lower(s.substr(0, p.size())) == lower(p); }

std::optional<Parsed> parse(const std::string& name) {
    Parsed p;
    std::string rest;
    // The bare "dw_" has to come last, because the longer prefixes begin with it.
    // dw_distlist_havingdata fails "dw_d_" at its fifth character and so reaches the bare form
    // with the prefix left at 0.
    if (startsWithCi(name, "dw5_")) p.prefix = '5', rest = name.substr(4);
    else if (startsWithCi(name, "dw_s_")) p.prefix = 's', rest = name.substr(5);
    else if (startsWithCi(name, "dw_d_")) p.prefix = 'd', rest = name.substr(5);
    else if (startsWithCi(name, "dw_b_")) p.prefix = 'b', rest = name.substr(5);
    else if (startsWithCi(name, "dw_")) rest = name.substr(3);
    else return std::nullopt;
    const auto& t = topics();
    auto find = [&](const std::string& stem) -> const Topic* {
        for (const auto& [k, v] : t)
            if (lower(k) == lower(stem)) return &v;
        return nullptr;
    };
    // The whole rest is tried before the 7 is cut off, so a topic whose own name ended in 7 would
    // be found as it is.
    if ((p.topic = find(rest))) {
        p.stem = rest;
        return p;
    }
    // A final 7 marks the cycle whose primary stage ends at class 4: "rptrbycls7" is the topic
    // rptrbycls with seven set. The 7 counts only if the stem before it is a known topic.
    if (!rest.empty() && rest.back() == '7' && (p.topic = find(rest.substr(0, rest.size() - 1)))) {
        p.stem = rest.substr(0, rest.size() - 1);
        p.seven = true;
        return p;
    }
    return std::nullopt;
}

// Every row of the viewer's and the batch's decision tables, the viewer's first.
std::vector<const Row*> allRows() {
    std::vector<const Row*> out;
    // The order matters to build and the layout writers: they take the first matching row as the
    // model, so a viewer row's arguments and spelling of the name win over a batch row's.
    for (const Row& r : rows()) out.push_back(&r);
    for (const batch::Row& r : batch::rows()) out.push_back(&r.row);
    return out;
}

// The rows of the decision tables that name the layout, in table order.
std::vector<const Row*> rowsOf(const std::string& name) {
    std::vector<const Row*> out;
    for (const Row* r : allRows())
        if (lower(r->layout) == lower(name)) out.push_back(r);
    return out;
}

// The name is used both in the YAML argument list and as the :name in the SQL, so the two always
// agree. An argument that is not a number is declared as a string.
struct ArgDef {
    std::string name;
    bool number;
};

// The names come out in the order of the row's arguments, which are passed by position; leaving
// one out would shift those after it. So {Year, Dist, L1, L4} becomes isyear, loc, start, len,
// while {Year, Dist} becomes isyear, isdistcd.
std::vector<ArgDef> argumentsOf(const Row& r) {
    // A row that passes a start position gives its place as a piece of the block code, so the
    // district or block argument is then called loc and placeTests matches it by prefix.
    const bool located = std::find(r.args.begin(), r.args.end(), Arg::L1) != r.args.end();
    std::vector<ArgDef> out;
    for (Arg a : r.args) {
        switch (a) {
            case Arg::Cat1: out.push_back({"tcat1", true}); break;
            case Arg::Cat2: out.push_back({"tcat2", true}); break;
            case Arg::Mgt1: out.push_back({"tmgt1", true}); break;
            case Arg::Mgt2: out.push_back({"tmgt2", true}); break;
            case Arg::Rur1: out.push_back({"trur1", true}); break;
            case Arg::Rur2: out.push_back({"trur2", true}); break;
            case Arg::Rur3: out.push_back({"trur3", true}); break;
            case Arg::Tch1: out.push_back({"ttchcat1", true}); break;
            case Arg::Tch2: out.push_back({"ttchcat2", true}); break;
            case Arg::Year: out.push_back({"isyear", false}); break;
            case Arg::Phase: out.push_back({"gphase", false}); break;
            case Arg::Dist:
            case Arg::AllDist: out.push_back({located ? "loc" : "isdistcd", false}); break;
            case Arg::Blk: out.push_back({located ? "loc" : "isblk", false}); break;
            // A state code is named loc with or without L1, so it is tested as the beginning of
            // the block code.
            case Arg::StatCd: out.push_back({"loc", false}); break;
            case Arg::PrLimit: out.push_back({"tprlimit", true}); break;
            // start and len are declared to keep the positions right. The SQL written here does
            // not read them: comparing loc as a prefix does the same work.
            case Arg::L1: out.push_back({"start", true}); break;
            case Arg::L2:
            case Arg::L4:
            case Arg::L6: out.push_back({"len", true}); break;
            // lo and hi are likewise declared for their position only; no SQL text here names
            // them.
            case Arg::L49:
            case Arg::L81: out.push_back({"lo", true}); break;
            case Arg::L50: out.push_back({"lo", true}); break;
            case Arg::L80:
            case Arg::L100: out.push_back({"hi", true}); break;
        }
    }
    return out;
}

bool has(const std::vector<ArgDef>& args, const std::string& n) {
    return std::any_of(args.begin(), args.end(), [&](const ArgDef& a) { return a.name == n; });
}

// ---- texts ----

std::string yq(const std::string& s) {  // a double-quoted YAML scalar
    std::string out = "\"";
    for (char c : s) {
        // An unescaped quote would end the scalar early, and an unescaped backslash would be read
        // as the start of an escape.
        if (c == '"' || c == '\\') out += '\\';
        // YAML folds a raw line break inside quotes into a space, so it is written as an escape
        // that the parser turns back into the break the headings need.
        if (c == '\r') {
            out += "\\r";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// The selection, as the page states it: an expression over the arguments.
std::string selectionExpression(const std::vector<ArgDef>& args) {
    // Each known argument adds one phrase, and the result is an expression evaluated when the
    // report is shown, with texts in single quotes. With the arguments isyear and trur1 it reads
    // 'Academic Year : ' + isyear + five spaces + 'Area : ' and so on.
    std::vector<std::string> parts;
    if (has(args, "isyear")) parts.push_back("'Academic Year : ' + isyear");
    // Null is tested before the comparison with '', and both cases read the same, as they do in
    // the SQL test of gphase.
    if (has(args, "gphase")) parts.push_back("If(IsNull(gphase), 'All phase groups', If(gphase = '', 'All phase groups', 'Phase group : ' + gphase))");
    // A range of more than one code reads "All"; only equal ends name a management, so 3 to 3 is
    // "Local Body". A code without a name is shown as its number.
    if (has(args, "tmgt1"))
        parts.push_back("'Management : ' + If(IsNull(tmgt1), 'All', If(tmgt1 <> tmgt2, 'All', If(tmgt1 = 1, 'Department of Education', "
                        "If(tmgt1 = 2, 'Tribal Welfare Department', If(tmgt1 = 3, 'Local Body', If(tmgt1 = 4, 'Private Aided', "
                        "If(tmgt1 = 5, 'Private Unaided', If(tmgt1 = 6, 'Others', String(tmgt1))))))))) ");
    // The known ranges have names: 1 to 1, 4 to 5, 2 to 3, and 1 to 9 for all. Another range is
    // spelled out, so 6 to 7 reads "Categories 6 - 7".
    if (has(args, "tcat1"))
        parts.push_back("'School stage : ' + If(IsNull(tcat1), 'All', If(tcat1 = 1 And tcat2 = 1, 'Primary', If(tcat1 = 4 And tcat2 = 5, "
                        "'Upper Primary', If(tcat1 = 2 And tcat2 = 3, 'Total Elementary', If(tcat1 = 1 And tcat2 = 9, 'All', "
                        "'Categories ' + String(tcat1) + ' - ' + String(tcat2))))))");
    if (has(args, "trur1"))
        parts.push_back("'Area : ' + If(IsNull(trur1), 'All', If(trur1 <> trur2, 'All', If(trur1 = 1, 'Rural', If(trur1 = 2, 'Urban', "
                        "String(trur1)))))");
    if (has(args, "ttchcat1"))
        parts.push_back("'Teachers : ' + If(IsNull(ttchcat1), 'All', If(ttchcat1 <> ttchcat2, 'All', 'Category ' + String(ttchcat1)))");
    if (has(args, "tprlimit")) parts.push_back("'Primary stage ends at class ' + If(IsNull(tprlimit), '5', String(tprlimit))");
    // Reached when the row has none of the arguments tested above, so nothing narrows the years.
    if (parts.empty()) return "'Every compiled academic year'";
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " + '     ' + ") + p;
    return out;
}

// The tests of the arguments on the builder table's row x.
std::vector<std::string> argumentTests(const std::vector<ArgDef>& args, bool schoolGrain) {
    std::vector<std::string> w;
    if (has(args, "isyear")) w.push_back("x.Ac_Year = :isyear");
    // Without school grain only the year is tested, so the table need not have SchCat, SchMgt,
    // RurUrb or Phase.
    if (!schoolGrain) return w;
    // In this and the following tests a null argument switches the test off instead of matching
    // nothing.
    if (has(args, "tcat1")) w.push_back("(:tcat1 IS NULL OR x.SchCat BETWEEN :tcat1 AND :tcat2)");
    if (has(args, "tmgt1")) w.push_back("(:tmgt1 IS NULL OR x.SchMgt BETWEEN :tmgt1 AND :tmgt2)");
    // The area is a set of up to three codes and not a range. A null trur2 or trur3 in the IN list
    // matches no row and does no harm to the other codes.
    if (has(args, "trur1")) w.push_back("(:trur1 IS NULL OR x.RurUrb IN (:trur1, :trur2, :trur3))");
    // COALESCE lets a null and an empty phase group both mean all groups.
    if (has(args, "gphase")) w.push_back("(COALESCE(:gphase, '') = '' OR x.Phase = :gphase)");
    return w;
}

std::vector<std::string> placeTests(const std::vector<ArgDef>& args) {
    std::vector<std::string> w;
    // An empty code leaves just '%', which matches the districts alike; this is how a row that
    // passes AllDist covers the whole state. A full code matches its own district.
    if (has(args, "isdistcd")) w.push_back("x.DistCd LIKE COALESCE(:isdistcd, '') || '%'");
    if (has(args, "isblk")) w.push_back("x.BlkCd = :isblk");
    // A longer prefix narrows the place. Block codes begin with the four characters of their
    // district, so a district code selects its blocks and a full block code selects one.
    if (has(args, "loc")) w.push_back("x.BlkCd LIKE COALESCE(:loc, '') || '%'");
    return w;
}

// Empty when there are no tests, so a layout without arguments or filter gets no WHERE at all.
std::string whereOf(const std::vector<std::string>& tests) {
    std::string out;
    for (const auto& t : tests) out += (out.empty() ? "  WHERE " : "\n    AND ") + t;
    return out;
}

// The SQL stands in a YAML literal block, which ends at the first line indented less, so two
// spaces follow each line break as well as starting the text.
std::string indent(const std::string& sql) {
    std::string out = "  ";
    for (char c : sql) {
        out += c;
        if (c == '\n') out += "  ";
    }
    return out;
}

// Collects the text objects over all the rows that share the layout, not just the first, since any
// of them may be the one that writes its headings after the retrieval. The objects keep the order
// in which they are first met.
std::vector<std::string> headingObjects(const std::vector<const Row*>& rs) {
    std::vector<std::string> out;
    for (const Row* r : rs)
        for (const Heading& h : r->headings)
            if (std::find(out.begin(), out.end(), h.object) == out.end()) out.push_back(h.object);
    return out;
}

// The code is cut to a whole number for the lookup, so 80.5 takes the title of report 80. The
// first row whose code is in the report list decides.
std::string titleOf(const std::vector<const Row*>& rs) {
    for (const Row* r : rs)
        if (const Report* rep = report(static_cast<int>(r->code))) return rep->title;
    return "Report";
}

// ---- the layout text ----

struct Place {
    // The SQL pieces and headings of the row key. An empty name means there is no name column, as
    // for the years of a time series, and the layout writer then leaves it out of each section.
    std::string key, keyHeading, name, nameHeading, join, rowsText;
    bool district = false;  // a district column beside a block's
};

// The prefix is asked first. After '5' and 's', a loc or isblk argument makes the rows blocks even
// when the prefix is 'd', because the report is then confined to part of a state or district.
Place placeOf(const Parsed& p, const std::vector<ArgDef>& args, const Topic& t) {
    Place pl;
    if (p.prefix == '5') {
        pl.key = "x.Ac_Year";
        pl.keyHeading = "Academic\rYear";
        pl.rowsText = "year by year";
    } else if (p.prefix == 's') {
        if (t.stateByCategory) {
            pl.key = "x.SchCat";
            pl.keyHeading = "Code";
            // The query groups by the code alone, so the description has to be an aggregate; MAX
            // picks the one that belongs to the code. The left join keeps codes that have no
            // description, and these read "Not recorded".
            pl.name = "COALESCE(MAX(g.SchCat_Desc), 'Not recorded')";
            pl.nameHeading = "School Category";
            pl.join = " LEFT JOIN KARVO_SchCat g ON g.SchCat_Id = x.SchCat";
            pl.rowsText = "by school category";
        } else {
            pl.key = "x.SchMgt";
            pl.keyHeading = "Code";
            pl.name = "COALESCE(MAX(g.SchMgt_Desc), 'Not recorded')";
            pl.nameHeading = "Management";
            pl.join = " LEFT JOIN KARVO_SchMgt g ON g.SchMgt_Id = x.SchMgt";
            pl.rowsText = "by management";
        }
    } else if (p.prefix == 'b' || has(args, "loc") || has(args, "isblk")) {
        pl.key = "x.BlkCd";
        pl.keyHeading = "Block\rCode";
        // An aggregate for the same reason as above; a block missing from KARVO_Block keeps its
        // figures with an empty name.
        pl.name = "MAX(g.BlkName)";
        pl.nameHeading = "Block";
        pl.join = " LEFT JOIN KARVO_Block g ON g.BlkCd = x.BlkCd";
        pl.rowsText = "block-wise";
    } else {
        pl.key = "x.DistCd";
        pl.keyHeading = "District\rCode";
        pl.name = "MAX(g.DistName)";
        pl.nameHeading = "District";
        pl.join = " LEFT JOIN KARVO_District g ON g.DistCd = x.DistCd";
        pl.rowsText = "district-wise";
    }
    return pl;
}

// Opens the bands section and leaves the header band open: the callers add the column headings
// directly after it, before they start another band. Rows 0 to 3 are taken here, and row 4 too
// when there is a note.
void header(std::string& y, const std::string& title, const std::string& sub, const std::vector<std::string>& objects,
            const std::vector<ArgDef>& args, const std::string& note) {
    y += "bands:\n  header:\n";
    y += "    - {text: " + yq(title) + ", name: title_t, align: center}\n";
    y += "    - {text: " + yq(sub) + ", name: subtitle_t, row: 1, align: center}\n";
    y += "    - {text: \"State : \", name: stat_t, row: 2}\n";
    // These are placeholders with fixed texts, given the names that the rows' headings write to.
    // An object other than dist_t is taken for a block heading.
    for (const auto& o : objects)
        y += "    - {text: " + yq(o == "dist_t" ? "District:" : "Block:") + ", name: " + o + ", row: 2}\n";
    y += "    - {expression: " + yq(selectionExpression(args)) + ", name: sel_t, row: 3}\n";
    if (!note.empty()) y += "    - {text: " + yq(note) + ", name: note_t, row: 4}\n";
}

void footer(std::string& y) {
    y += "  footer:\n";
    y += "    - {expression: \"today()\", name: print_date, format: \"dd, mmmm yyyy hh:mm AM/PM\"}\n";
    y += "    - {text: \"TAVO@K\", name: ver_t}\n";
    y += "    - {expression: \"'Page ' + page() + ' of ' + pageCount()\", name: page_t, align: right}\n";
}

// The order is kept, since the values arrive by position. An empty list is written out as [] so
// that the key still has a list as its value.
void argumentsYaml(std::string& y, const std::vector<ArgDef>& args) {
    if (args.empty()) {
        y += "arguments: []\n";
        return;
    }
    y += "arguments:\n";
    for (const auto& a : args) y += "  - {name: " + a.name + ", type: " + (a.number ? "number" : "string") + "}\n";
}

// Expects rs to hold at least one row, which build checks. The column names c1, c2 and so on tie
// the parts together: the SQL aliases, the column list, the computed fields, the grid and each
// band must name the same columns in the same order.
std::string countsLayout(const std::string& name, const Parsed& p, const std::vector<const Row*>& rs) {
    const Topic& t = *p.topic;
    // Only the first row's arguments are declared, so rows that share a layout have to pass the
    // same arguments in the same order.
    const std::vector<ArgDef> args = argumentsOf(*rs.front());
    const Place pl = placeOf(p, args, t);
    const std::vector<Col> cols = t.cols(p.seven);
    const bool schoolGrain = t.kind == Kind::Counts;
    std::vector<std::string> tests = argumentTests(args, schoolGrain);
    for (const auto& s : placeTests(args)) tests.push_back(s);
    if (!t.filter.empty()) tests.push_back(t.filter);

    // For a district layout this gives "SELECT x.DistCd AS place_cd, MAX(g.DistName) AS
    // place_name, SUM(...) AS c1 ..." with the left join on KARVO_District. The aliases place_cd
    // and place_name are the same for each kind of place, so the rest of the text need not know
    // which it is.
    std::string select = "SELECT " + pl.key + " AS place_cd";
    if (!pl.name.empty()) select += ",\n  " + pl.name + " AS place_name";
    if (!t.extraKey.empty()) select += ",\n  x." + t.extraKey + " AS item_cd";
    for (const Col& c : cols) select += ",\n  " + c.expr + " AS " + c.name;
    std::string sql = select + "\nFROM " + t.table + " x" + pl.join + "\n" + whereOf(tests) + "\nGROUP BY " + pl.key +
                      (t.extraKey.empty() ? "" : ", x." + t.extraKey) + "\nORDER BY " + pl.key +
                      (t.extraKey.empty() ? "" : ", x." + t.extraKey);

    std::string title = titleOf(rs);
    std::string sub = "(" + pl.rowsText + (p.seven ? "; primary stage: classes 1 to 4" : "") + ")";
    std::string y = "name: " + name + "\nstyle: tabular\n";
    // Counts the topic's own columns only: the eight classes stay portrait, the eleven age columns
    // turn the page.
    if (cols.size() > 8) y += "orientation: landscape\n";
    y += "description: " + yq(title + ", " + pl.rowsText + ", from " + t.table) + "\n";
    argumentsYaml(y, args);
    y += "sql: |\n" + indent(sql) + "\n";
    y += "columns:\n  - {name: place_cd, type: string, label: " + yq(pl.keyHeading) + "}\n";
    if (!pl.name.empty()) y += "  - {name: place_name, type: string, label: " + yq(pl.nameHeading) + "}\n";
    if (!t.extraKey.empty()) y += "  - {name: item_cd, type: number, label: " + yq(t.extraHeading) + "}\n";
    for (const Col& c : cols) y += "  - {name: " + c.name + ", type: number, label: " + yq(c.heading) + "}\n";
    // computed: total, shares, ratio
    std::vector<std::string> shown;
    std::string computed;
    // Sums the aliases and not the SQL expressions, giving "c1 + c2 + c3". It must be written for
    // a percentage topic too, because the shares below divide by tot.
    if (t.total) {
        std::string sum;
        for (const Col& c : cols) sum += (sum.empty() ? "" : " + ") + c.name;
        computed += "  - {name: tot, expression: " + yq(sum) + ", format: \"#,##0\"}\n";
    }
    // The counts stay as hidden data and the p_ fields are shown: with c1 = 20 and tot = 80, p_c1
    // is 20 * 100 / 80 = 25.00.
    if (t.percent)
        for (const Col& c : cols)
            computed += "  - {name: p_" + c.name + ", expression: " + yq(c.name + " * 100 / tot") + ", format: \"0.00\"}\n";
    if (!t.ratio.empty()) {
        const auto slash = t.ratio.find('/');
        computed += "  - {name: ratio, expression: " + yq(t.ratio.substr(0, slash) + " / " + t.ratio.substr(slash + 1)) +
                    ", format: \"0.0\"}\n";
    }
    if (!computed.empty()) y += "computed:\n" + computed;
    y += "sort: \"place_cd A" + std::string(t.extraKey.empty() ? "" : ", item_cd A") + "\"\n";
    // Lists the columns shown, in their order on the page. A percentage layout names the p_ fields
    // here in place of the counts, but keeps tot so that the reader sees the number behind the
    // shares.
    std::string grid = "place_cd";
    if (!pl.name.empty()) grid += ", place_name";
    if (!t.extraKey.empty()) grid += ", item_cd";
    for (const Col& c : cols) grid += ", " + (t.percent ? "p_" + c.name : c.name);
    if (t.total) grid += ", tot";
    if (!t.ratio.empty()) grid += ", ratio";
    y += "grid: [" + grid + "]\n";
    header(y, title, sub, headingObjects(rs), args, t.note);
    // The note takes row 4 when there is one, so the column headings move down to row 5.
    const int hr = t.note.empty() ? 4 : 5;
    const std::string r = ", row: " + std::to_string(hr);
    y += "    - {text: " + yq(pl.keyHeading) + r + ", over: place_cd}\n";
    if (!pl.name.empty()) y += "    - {text: " + yq(pl.nameHeading) + r + ", over: place_name}\n";
    if (!t.extraKey.empty()) y += "    - {text: " + yq(t.extraHeading) + r + ", over: item_cd}\n";
    for (const Col& c : cols)
        y += "    - {text: " + yq(c.heading + (t.percent ? "\r(%)" : "")) + r + ", over: " + (t.percent ? "p_" : "") +
             c.name + "}\n";
    if (t.total) y += "    - {text: " + yq(t.percent ? "Total\r(number)" : "Total") + r + ", over: tot}\n";
    if (!t.ratio.empty()) y += "    - {text: \"Pupils per\\rteacher\"" + r + ", over: ratio}\n";
    y += "  detail:\n    - {column: place_cd}\n";
    if (!pl.name.empty()) y += "    - {column: place_name}\n";
    if (!t.extraKey.empty()) y += "    - {column: item_cd, align: right}\n";
    for (const Col& c : cols)
        y += std::string("    - {column: ") + (t.percent ? "p_" : "") + c.name + ", align: right" +
             (t.percent ? "" : ", format: \"#,##0\"") + "}\n";
    if (t.total) y += "    - {column: tot, align: right}\n";
    if (!t.ratio.empty()) y += "    - {column: ratio, align: right}\n";
    // Years are not added up: a time series has no total row.
    if (p.prefix == '5') {
        footer(y);
        return y;
    }
    y += "  summary:\n";
    // The label spans the leading columns: code and name, or code up to the item when there is a
    // second key.
    y += "    - {text: \"Total\", over: " + std::string(pl.name.empty() && t.extraKey.empty() ? "place_cd" : t.extraKey.empty() ? "[place_cd, place_name]" : "[place_cd, item_cd]") + "}\n";
    for (const Col& c : cols) {
        // The share of the grand total, not the mean of the rows' shares. With 10 of 20 in one row
        // and 10 of 80 in another, this gives 20 * 100 / 100 = 20.00, where the mean of 50 and
        // 12.5 would be 31.25.
        if (t.percent)
            y += "    - {expression: " + yq("Sum(" + c.name + " for all) * 100 / Sum(tot for all)") + ", over: p_" + c.name +
                 ", align: right, format: \"0.00\"}\n";
        else
            y += "    - {expression: " + yq("Sum(" + c.name + " for all)") + ", over: " + c.name + ", align: right, format: \"#,##0\"}\n";
    }
    if (t.total) y += "    - {expression: \"Sum(tot for all)\", over: tot, align: right, format: \"#,##0\"}\n";
    if (!t.ratio.empty()) {
        // Divides the sums for the same reason, so large places weigh more than small ones.
        const auto slash = t.ratio.find('/');
        y += "    - {expression: " + yq("Sum(" + t.ratio.substr(0, slash) + " for all) / Sum(" + t.ratio.substr(slash + 1) + " for all)") +
             ", over: ratio, align: right, format: \"0.0\"}\n";
    }
    footer(y);
    return y;
}

// The school lists: the schools of a district or block, or those whose data disagree, with the
// teacher and pupil figures; the districts that hold schools of the year; the teachers.
std::string listLayout(const std::string& name, const Parsed& p, const std::vector<const Row*>& rs) {
    const Topic& t = *p.topic;
    const std::vector<ArgDef> args = argumentsOf(*rs.front());
    const std::string title = titleOf(rs);
    // Only the teacher list applies the tests on category, management, area and phase; the others
    // select by year and place.
    std::vector<std::string> tests = argumentTests(args, t.kind == Kind::TeacherList);
    for (const auto& s : placeTests(args)) tests.push_back(s);
    // Unlike Col this carries a type, because lists mix text and figures: number sets the YAML
    // type, the right alignment and whether a column can be summed.
    struct LCol {
        std::string name, heading, expr;
        bool number;
    };
    std::vector<LCol> cols;
    std::string from = "FROM KARVO_P_School x", order, sub;
    std::string groupBy;
    if (t.kind == Kind::SchoolList || t.kind == Kind::Inconsistent) {
        // The school list decides at retrieval from tprlimit, and a null falls to the ELSE branch,
        // class 5. The list of disagreeing schools goes by the 7 in the layout's name, so its
        // choice is fixed when the text is written.
        const std::string primary = t.kind == Kind::SchoolList
                                        ? "CASE WHEN :tprlimit = 4 THEN x.EnrPr4 ELSE x.EnrPr5 END"
                                        : (p.seven ? "x.EnrPr4" : "x.EnrPr5");
        cols = {{"schcd", "School Code", "x.SchCd", false},
                {"schname", "School", "x.SchName", false},
                {"schcat", "Category", "x.SchCat", true},
                {"schmgt", "Manage-\rment", "x.SchMgt", true},
                {"rururb", "Area", "x.RurUrb", true},
                {"clrooms", "Class-\rrooms", "x.ClRooms", true},
                {"teachers", "Teachers", "x.Teachers", true},
                {"enrpr", "Pupils of the\rprimary stage", primary, true},
                {"enr", "Pupils\r(classes 1 - 8)", "x.EnrB + x.EnrG", true}};
        order = "x.SchCd";
        sub = "(school-wise)";
        if (t.kind == Kind::Inconsistent) {
            // The brackets hold the four cases together as one test, since whereOf joins the tests
            // with AND and an OR outside them would let in other years and places.
            tests.push_back("((x.EnrB + x.EnrG > 0 AND x.Teachers = 0) OR (x.Teachers > 0 AND x.EnrB + x.EnrG = 0) OR "
                            "(x.ClRooms = 0 AND x.EnrB + x.EnrG > 0) OR x.WorkDays IS NULL)");
            // The cases follow the order of the test above, and ELSE can only be the missing
            // working days because the test lets nothing else in. Only the first that applies is
            // named: a school with pupils but neither teacher nor classroom reads "Pupils but no
            // teacher". A new case has to be added in both places.
            cols.push_back({"remark", "What disagrees",
                            "CASE WHEN x.EnrB + x.EnrG > 0 AND x.Teachers = 0 THEN 'Pupils but no teacher' "
                            "WHEN x.Teachers > 0 AND x.EnrB + x.EnrG = 0 THEN 'Teachers but no pupil' "
                            "WHEN x.ClRooms = 0 AND x.EnrB + x.EnrG > 0 THEN 'Pupils but no classroom' "
                            "ELSE 'Working days not recorded' END",
                            false});
            sub = p.seven ? "(school-wise; primary stage: classes 1 to 4)" : "(school-wise)";
        }
    } else if (t.kind == Kind::DistrictList) {
        // One row of KARVO_P_School is one school of the year, so after grouping COUNT(*) gives
        // the schools, while blocks repeat and are counted with DISTINCT.
        from = "FROM KARVO_P_School x LEFT JOIN KARVO_District g ON g.DistCd = x.DistCd";
        cols = {{"distcd", "District\rCode", "x.DistCd", false},
                {"distname", "District", "MAX(g.DistName)", false},
                {"blocks", "Blocks", "COUNT(DISTINCT x.BlkCd)", true},
                {"schools", "Schools", "COUNT(*)", true},
                {"teachers", "Teachers", "SUM(x.Teachers)", true},
                {"enr", "Pupils\r(classes 1 - 8)", "SUM(x.EnrB + x.EnrG)", true}};
        groupBy = "x.DistCd";
        order = "x.DistCd";
        sub = "(district-wise)";
    } else {
        // x is joined because the tests on year, place and school are written on it. Matching the
        // year as well as the school keeps a teacher from appearing once for each year the school
        // has, and a teacher whose school has no row for that year is left out.
        from = "FROM KARVO_Teacher t JOIN KARVO_P_School x ON x.SchCd = t.SchCd AND x.Ac_Year = t.Ac_Year";
        // A teacher without a category counts as category 9 here, so a range that reaches 9
        // includes those not recorded.
        tests.push_back("(:ttchcat1 IS NULL OR COALESCE(t.Category, 9) BETWEEN :ttchcat1 AND :ttchcat2)");
        cols = {{"schcd", "School Code", "x.SchCd", false},
                {"schname", "School", "x.SchName", false},
                {"slno", "Sl.", "t.SlNo", true},
                {"tchname", "Teacher", "t.TchName", false},
                {"sex", "Sex", "CASE WHEN t.Sex = 1 THEN 'Male' WHEN t.Sex = 2 THEN 'Female' ELSE 'Not recorded' END", false},
                {"category", "Category", "t.Category", true},
                {"qual", "Professional\rqualification", "t.Qual_Prof", true}};
        order = "x.SchCd, t.SlNo";
        sub = "(teacher-wise)";
    }
    std::string sql = "SELECT ";
    // The aliases become the column names below, so cols must not change after this point.
    for (size_t i = 0; i < cols.size(); ++i) sql += (i ? ",\n  " : "") + cols[i].expr + " AS " + cols[i].name;
    sql += "\n" + from + "\n" + whereOf(tests) + (groupBy.empty() ? "" : "\nGROUP BY " + groupBy) + "\nORDER BY " + order;
    std::string y = "name: " + name + "\nstyle: tabular\norientation: landscape\n";
    y += "description: " + yq(title + " " + sub) + "\n";
    argumentsYaml(y, args);
    y += "sql: |\n" + indent(sql) + "\n";
    y += "columns:\n";
    for (const auto& c : cols)
        y += "  - {name: " + c.name + ", type: " + (c.number ? "number" : "string") + ", label: " + yq(c.heading) + "}\n";
    // Numbered by the viewer from the row's position, so it is not part of the query and is not
    // listed under columns.
    y += "computed:\n  - {name: sl_no, expression: \"GetRow()\", format: \"0\"}\n";
    // The first column is the sort key, schcd or distcd. A school's teachers share a code, so slno
    // is added to keep them in order.
    y += "sort: \"" + (cols[0].name + " A" + (t.kind == Kind::TeacherList ? ", slno A" : "")) + "\"\n";
    std::string grid = "sl_no";
    for (const auto& c : cols) grid += ", " + c.name;
    y += "grid: [" + grid + "]\n";
    header(y, title, sub, headingObjects(rs), args, "");
    y += "    - {text: \"Sl. #\", row: 4, over: sl_no}\n";
    for (const auto& c : cols) y += "    - {text: " + yq(c.heading) + ", row: 4, over: " + c.name + "}\n";
    y += "  detail:\n    - {column: sl_no, align: right}\n";
    for (const auto& c : cols) y += "    - {column: " + c.name + (c.number ? ", align: right" : "") + "}\n";
    // Spans to the second column, which therefore has to be a text column such as the name; a
    // figure there would have its total written over.
    y += "  summary:\n    - {text: \"Total\", over: [sl_no, " + cols[1].name + "]}\n";
    // Leaves out the numeric columns that are codes or serial numbers, whose sum means nothing. A
    // new numeric column is added up unless its name is listed here.
    for (const auto& c : cols)
        if (c.number && c.name != "schcat" && c.name != "schmgt" && c.name != "rururb" && c.name != "slno" &&
            c.name != "category" && c.name != "qual")
            y += "    - {expression: " + yq("Sum(" + c.name + " for all)") + ", over: " + c.name + ", align: right, format: \"#,##0\"}\n";
    footer(y);
    return y;
}

// An empty result means there is no such layout, and layoutText turns it into nullopt. A name has
// to pass both tests: it must parse to a known topic and a decision table row must use it.
std::string build(const std::string& name) {
    const auto p = parse(name);
    if (!p) return {};
    const auto rs = rowsOf(name);
    if (rs.empty()) return {};
    // The layout keeps the name as the tables write it.
    const std::string exact = rs.front()->layout;
    // Kinds not named here go to listLayout, whose last branch is the teacher list, so a new kind
    // needs its own case in both.
    switch (p->topic->kind) {
        case Kind::Counts:
        case Kind::Villages:
        case Kind::VillagePop:
        case Kind::VillageOut: return countsLayout(exact, *p, rs);
        default: return listLayout(exact, *p, rs);
    }
}

// The names that have a file of their own.
bool heldByFile(const std::string& name) {
    return lower(name) == "dw_main_compilation" || lower(name) == "dw_rep_status_main";
}

}  // namespace

// Each layout is listed once, compared without case and in the spelling of its first row. The
// names are not parsed here, so a stem new to the tables also needs an entry in topics() before
// layoutText can return a text for it.
std::vector<std::string> layoutNames() {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const Row* r : allRows()) {
        if (heldByFile(r->layout) || !seen.insert(lower(r->layout)).second) continue;
        out.push_back(r->layout);
    }
    return out;
}

std::optional<std::string> layoutText(const std::string& name) {
    // Kept in step with layoutNames, so a name that is not offered is not generated on request
    // either.
    if (heldByFile(name)) return std::nullopt;
    std::string text = build(name);
    if (text.empty()) return std::nullopt;
    return text;
}

// Both callbacks are plain functions without captured state, so the registry may keep them for as
// long as it likes.
void registerLayouts(rt::Registry& reg) {
    rt::Registry::LayoutGenerator g;
    g.names = layoutNames;
    g.build = layoutText;
    g.library = "viewdesk";
    reg.addLayoutGenerator(std::move(g));
}

}  // namespace tavo::predesigned
