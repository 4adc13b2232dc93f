#include "builders/school/attributes.h"

namespace tavo::school {

namespace {

using builders::CountBuilder;
using builders::CountColumn;

const char* kMaster = "KARVO_KeyVar k JOIN KARVO_Master m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year";
const char* kBase = "KARVO_KeyVar k JOIN KARVO_R_AnaRepByMCR a ON a.SchCd = k.SchCd AND a.Ac_Year = k.Ac_Year";
// The base row's teachers, an empty count as 0.
const char* kTeachers = "COALESCE(a.Tch_M, 0) + COALESCE(a.Tch_F, 0) + COALESCE(a.Tch_Nr, 0)";

// A count column of its own measure.
CountColumn measured(const char* column, const std::string& measure, bool nullWithoutRows = false) {
    CountColumn c;
    c.column = column;
    c.measure = measure;
    c.nullWithoutRows = nullWithoutRows;
    return c;
}

// Schools with an attribute, by management, area and category. `word` names the counting cursor
// in the two error titles. `allYears`: the block count takes the district's schools of every year.
CountBuilder attribute(const char* name, int rep, const char* funname, const char* descr, const char* from,
                       const char* joinedCode, const std::string& condition, const std::string& word,
                       const char* processing, bool allYears) {
    CountBuilder b = builders::categoryMember(name, rep, funname, descr, from, joinedCode, condition, word, processing);
    b.reads.countAllYears = allYears;
    return b;
}

CountBuilder master(const char* name, int rep, const char* funname, const char* descr, const char* condition,
                    const std::string& word, const char* processing, bool allYears) {
    return attribute(name, rep, funname, descr, kMaster, "m.SchCd", condition, word, processing, allYears);
}

CountBuilder noFemaleTeacher(const char* name, int rep, const char* funname, const char* descr, const char* atLeast) {
    return attribute(name, rep, funname, descr, kBase, "a.SchCd",
                     std::string(kTeachers) + " " + atLeast + " AND COALESCE(a.Tch_F, 0) = 0", "SchNoFTch",
                     "Data processing is in progress", false);
}

CountBuilder withShift() {
    CountBuilder b = master("f_sch_shiftsch", 18, " F_SchShiftSch", " Schools using Building As Shift Schools",
                            "m.SchShi_Yn = 1", "SchShift", "Data Processing is in Progress...", false);
    b.labels.fundescrOpened = " Schools Using Building As Shift Schools";
    return b;
}

// A stage's enrolment of report 1 rows: the classes' columns added within each row (a row with an
// empty class adds nothing to the stage), summed over the group's rows, 0 without any.
std::string stage(int from, int to, std::initializer_list<const char*> sexes) {
    std::string cols;
    for (const char* s : sexes)
        for (int c = from; c <= to; ++c) cols += (cols.empty() ? "k.C" : " + k.C") + std::to_string(c) + "_" + s;
    return "COALESCE(SUM(CASE WHEN k.RepId = 1 THEN " + cols + " END), 0)";
}

CountBuilder enrolmentByStage(const char* name, CountBuilder::Unit unit) {
    CountBuilder b = attribute(name, 84, " F_Sch_WithEnr", " Enrolment by Stage", "KARVO_R_ERepByMCR k", "", "",
                               "SchCat", "Data Processing is in Progress...", true);
    b.grid.unit = unit;
    b.reads.codeColumn = "k.DistCd";
    b.reads.mgtColumn = "MgtId";
    b.reads.rurColumn = "RurId";
    b.writes.columns = {
        measured("Cat1", stage(1, 5, {"B"})),
        measured("Cat2", stage(1, 5, {"G"})),
        measured("Cat3", stage(6, 8, {"B"})),
        measured("Cat4", stage(6, 8, {"G"})),
        measured("Cat5", stage(1, 5, {"B", "G"})),
        measured("Cat9", stage(6, 8, {"B", "G"})),
    };
    return b;
}

// One row a block (management 0, area 0) of measures over the block's rows.
CountBuilder blockRow(CountBuilder b, std::vector<CountColumn> columns) {
    b.grid.managements = {0};
    b.grid.areas = {0};
    b.grid.grouped = false;
    b.writes.columns = std::move(columns);
    return b;
}

// The rows meeting the test: 0 over no rows.
std::string countOf(const char* test) { return std::string("COUNT(CASE WHEN ") + test + " THEN 1 END)"; }

CountBuilder noResponse() {
    return blockRow(attribute("f_sch_byvalue9", 98, " F_SchByValue9",
                              " Schools With No Response in Category / Management / Type / Rural-Urban",
                              "KARVO_KeyVar k", "", "", "SchCat", "Data Processing is in Progress...", false),
                    {measured("Cat1", countOf("k.SchCat = 9")),
                     measured("Cat2", countOf("k.SchMgt = 9")),
                     measured("Cat3", countOf("k.RurUrb = 9")),
                     measured("Cat4", countOf("k.SchType = 9")),
                     measured("Cat5", "0"),
                     measured("Cat9", "0")});
}

// The block's places, schools, enrolment and teachers from the base table. The two sums are
// empty for a block without base rows, as the zero row plus a sum over no rows is.
CountBuilder blockSummary() {
    CountBuilder b = blockRow(
        attribute("f_sch_statesum", 97, " F_Sch_StateSum", " State Summary Category/Management/Rural-Urban wise",
                  "KARVO_R_AnaRepByMCR k", "", "", "State Summary", "Data Processing is in Progress...", false),
        {measured("Cat1", "COUNT(DISTINCT SUBSTR(k.SchCd, 1, 4))"),
         measured("Cat2", "COUNT(DISTINCT SUBSTR(k.SchCd, 1, 6))"),
         measured("Cat3", "COUNT(DISTINCT SUBSTR(k.SchCd, 1, 9))"),
         measured("Cat4", "COUNT(DISTINCT k.SchCd)"),
         measured("Cat5", "SUM(COALESCE(k.Enr_B, 0)) + SUM(COALESCE(k.Enr_G, 0))", true),
         measured("Cat9", "SUM(COALESCE(k.Tch_M, 0)) + SUM(COALESCE(k.Tch_F, 0)) + SUM(COALESCE(k.Tch_Nr, 0))",
                  true)});
    b.writes.updatePerColumn = false;
    b.boxes.updateTitle = "Error in Update";
    b.boxes.insertTitle = "Error in Insert RepId, Seq";
    b.boxes.insertTextRepSeq = true;
    return b;
}

}  // namespace

const std::vector<CountBuilder>& attributeBuilders() {
    static const std::vector<CountBuilder> all = {
        // by one attribute of the school's year, counted over the year's schools
        master("f_sch_estd1994", 7, " F_SchEstd1994", " Schools Established since 1994", "m.EstdYear >= 1994",
               "SchEstd", "Data processing is in progress...", false),
        withShift(),
        master("f_sch_byresi", 19, " F_SchResi", " Number of Residential Schools", "m.SchRes_Yn = 1", "SchResi",
               "Data Processing is in Progress...", false),
        master("f_sch_inspected", 40, " F_SchInspected", " Schools Inspected", "m.NoInspect > 0", "SchInspected",
               "Data processing is in progress...", false),
        master("f_sch_crcvisited", 41, " F_SchCRCVisited", " Schools Visited By CRC Cordinators", "m.VisitsCRC > 0",
               "SchCRCVisited", "Data processing is in progress...", false),
        noFemaleTeacher("f_sch_bynoftch", 42, " F_SchByNoFTch",
                        " Schools having No Female Teacher But Having >= 2 Teachers", ">= 2"),
        noFemaleTeacher("f_sch_bynoftch_tchmorethan0", 50, " F_SchByNoFTch_TchMoreThan0",
                        " Schools having No Female Teacher But Having > 0 Teachers", "> 0"),
        // by attribute, the blocks counted over the district's schools of every year
        attribute("f_sch_bycat", 1, " F_SchByCat", " Number of Schools by Category", "KARVO_KeyVar k", "", "",
                  "SchCat", "Data Processing is in Progress...", true),
        master("f_sch_withppf", 17, " F_SchWithPPF", " Schools having Pre-Primary Facility", "m.PPSec_YN = 1",
               "SchPPF", "Data Processing is in Progress...", true),
        master("f_sch_withsdevgrant", 37, " F_SchWithSDevGrant", " Schools Recd. School Development Grant",
               "m.Conti_R > 0", "SchDevGrant", "Data processing is in progress", true),
        master("f_sch_withtlmgrant", 38, " F_SchWithTlmGrant", " Schools Recd. TLM Grant", "m.Tlm_R > 0",
               "SchTlmGrant", "Data processing is in progress", true),
        attribute("f_sch_estd1994_withbldg", 47, " F_SchEstd1994_WithBldg",
                  " Schools Established since 1994 and having building",
                  "KARVO_KeyVar k JOIN KARVO_Master m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year JOIN "
                  "KARVO_BldEqp b ON b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year",
                  "m.SchCd", "m.EstdYear >= 1994 AND b.BldStatus <> 5", "SchEstd",
                  "Data processing is in progress...", true),
        // a school with head-master rows counts once
        attribute("f_sch_withhm", 49, " F_SchWithHM", " Number of Schools by Category having Head Masters",
                  "KARVO_KeyVar k", "",
                  "EXISTS (SELECT 1 FROM KARVO_Teacher t WHERE t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year AND "
                  "t.Category = 1)",
                  "SchWith_HM", "Data Processing is in Progress...", true),
        // enrolment by stage from the report 1 rows of the enrolment counts
        enrolmentByStage("f_sch_withenr", CountBuilder::Unit::Block),
        enrolmentByStage("f_sch_withenr_state", CountBuilder::Unit::State),
        noResponse(),
        blockSummary(),
    };
    return all;
}

}  // namespace tavo::school
