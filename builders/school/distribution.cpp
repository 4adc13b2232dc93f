/*
 * Describes the builders that count schools by ratio, size, days, distance and building. Nothing
 * here runs a query: each entry is a CountBuilder made of settings and SQL fragments. An entry
 * starts in member(), which applies the shared settings; threshold() adds a condition, or
 * byClass() adds a CASE expression and its SeqIds, and the blocks in all() then override single
 * settings. The fragments rely on the aliases k, m and b of the entry's from clause, so a clause
 * and its expressions have to be changed together.
 */
#include "builders/school/distribution.h"

#include <utility>

namespace tavo::school {

namespace {

using builders::AfterDelete;
using builders::CountBuilder;
using builders::CountPass;

// Pupils, teachers and classrooms of a base-table row, nulls read as 0.
const std::string kPupils = "(COALESCE(k.Enr_B, 0) + COALESCE(k.Enr_G, 0))";
// The outer parentheses are needed: the ratio tests write 40 * in front of this text, and without
// them only the first term would be multiplied.
const std::string kTeachers = "(COALESCE(k.Tch_M, 0) + COALESCE(k.Tch_F, 0) + COALESCE(k.Tch_Nr, 0))";
// A missing room count reads as 0, which the ratio tests leave out and the classroom classes put
// in class 1.
const std::string kRooms = "COALESCE(k.Tot_Cls, 0)";

// Here k is the base table, while in the three clauses below it is KARVO_KeyVar; kPupils,
// kTeachers and kRooms are written for the base table's columns.
const char* kBase = "KARVO_R_AnaRepByMCR k";
// An inner join, so a school without a master row for the same year is not counted at all. Without
// the year in the join a school would match its rows of every year.
const char* kMaster = "KARVO_KeyVar k JOIN KARVO_Master m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year";
const char* kBuilding = "KARVO_KeyVar k JOIN KARVO_BldEqp b ON b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year";
// The left join keeps a school that has no building row; its b columns are then null, and the
// COALESCE(..., 9) in the class expressions turns that into the not recorded class.
const char* kBuildingOrNone =
    "KARVO_KeyVar k LEFT JOIN KARVO_BldEqp b ON b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year";

// The names of these two texts differ only in the case of one letter, and both are shown to the
// user, so check which one an entry takes.
const char* kInProgress = "Data Processing is in Progress...";
const char* kInprogress = "Data Processing is in progress..";

// The class expression of a value over the classes (a condition on `v`, the class's SeqId), in
// order; a value in no class gives null and is counted nowhere.
std::string classes(const std::string& v, const std::vector<std::pair<std::string, int>>& table) {
    // The first test that holds decides. With v "x" and the classes {"= 0", 1} and {">= 16", 8}
    // the result is CASE WHEN x = 0 THEN 1 WHEN x >= 16 THEN 8 END. The text of v is repeated in
    // each test, so it must stand as one operand.
    std::string s = "CASE";
    for (const auto& [test, seq] : table) s += " WHEN " + v + " " + test + " THEN " + std::to_string(seq);
    return s + " END";
}

// Both ends are included: seqs(4, 6) gives 4, 5, 6. The list is empty when from is greater than
// to.
std::vector<int> seqs(int from, int to) {
    std::vector<int> v;
    for (int s = from; s <= to; ++s) v.push_back(s);
    return v;
}

// A member with its labels and cursor word ("SchByPTR" titles "Error in Declaring SchByPTR Cursor").
CountBuilder member(const char* name, int rep, const char* funname, const char* descr, const char* from,
                    const std::string& cursor, const char* processing, AfterDelete afterDelete) {
    // The joined code and the condition go in empty; an entry that needs them sets b.reads
    // afterwards. The settings below are likewise only the common case, and f_sch_bytchrar and
    // f_sch_avginstrdays turn some of them on again.
    CountBuilder b = builders::categoryMember(name, rep, funname, descr, from, "", "", cursor, processing);
    b.progress.showStateName = false;
    b.progress.afterDelete = afterDelete;
    b.progress.preparingText = false;
    b.progress.updatingText = false;
    b.writes.updatesTested = false;
    return b;
}

// Schools of the base table past a threshold: SeqId 0.
CountBuilder threshold(const char* name, int rep, const char* funname, const char* descr, const std::string& cursor,
                       const std::string& condition) {
    CountBuilder b = member(name, rep, funname, descr, kBase, cursor, kInProgress, AfterDelete::Committing);
    b.reads.condition = condition;
    return b;
}

// Schools by the class of a value: SeqId 1 to K.
CountBuilder byClass(CountBuilder b, int k, const std::string& classExpr) {
    // k has to equal the highest number classExpr can give. Nothing checks this, and a class above
    // k would have no SeqId in the grid.
    b.grid.seqIds = seqs(1, k);
    b.reads.classExpr = classExpr;
    return b;
}

// A building-kind pass of report 9: the counts of the four kinds, 0 or more than 0.
CountPass kind(const std::string& condition, int seq, const std::string& what, const std::string& cursor) {
    // The values are matched to CountPass by position, so their order must follow its fields.
    // "Tent Type" and "SchTentOnly" give "Data (Tent Type) Processing is in progress.." and "Error
    // in Declaring SchTentOnly Cursor".
    return {condition, seq, "Data (" + what + ") Processing is in progress..", "Error in Declaring " + cursor + " Cursor",
            "Error in Opening " + cursor + " Cursor"};
}

// For "BldPucca" this gives b.BldPucca > 0 AND b.BldPPucca = 0 AND b.BldKuccha = 0 AND b.BldTent =
// 0. The argument must be one of the four names; any other would ask for all four to be 0. The
// counts are not coalesced, so a null one keeps the test from being true.
std::string only(const char* positive) {
    std::string s;
    for (const char* c : {"BldPucca", "BldPPucca", "BldKuccha", "BldTent"})
        s += (s.empty() ? "b." : " AND b.") + std::string(c) + (std::string(c) == positive ? " > 0" : " = 0");
    return s;
}

std::vector<CountBuilder> all() {
    std::vector<CountBuilder> v;
    // Pupil-teacher and student-classroom ratios, compared by multiplication; single-teacher schools.
    v.push_back(threshold("f_sch_byptr40", 75, " F_SchByPTR40", " Schools having Pupil Teacher Ratio > 40", "SchByPTR",
                          kTeachers + " > 0 AND " + kPupils + " > 40 * " + kTeachers));
    // The test for more than 0 teachers is needed because the ratio is multiplied out: with 0
    // teachers, 30 pupils would pass 30 >= 0. With 2 teachers, 120 pupils are counted here and 119
    // are not.
    v.push_back(threshold("f_sch_byptr60", 75, " F_SchByPTR60", " Schools having Pupil Teacher Ratio >= 60",
                          "SchByPTR", kTeachers + " > 0 AND " + kPupils + " >= 60 * " + kTeachers));
    v.push_back(threshold("f_sch_byptr100", 22, " F_SchByPTR100", " Schools having Pupil Teacher Ratio above 100",
                          "SchByPTR", kTeachers + " > 0 AND " + kPupils + " >= 100 * " + kTeachers));
    v.push_back(threshold("f_sch_byscr60", 24, " F_SchBySCR60", " Schools having Student Classroom Ratio above 60",
                          "SchBySCR60", kRooms + " > 0 AND " + kPupils + " >= 60 * " + kRooms));
    // The bound is strict: with 2 rooms, 80 pupils are not counted and 81 are.
    v.push_back(threshold("f_sch_byscr40", 24, " F_SchBySCR40", " Schools having Student Classroom Ratio above 40",
                          "SchBySCR40", kRooms + " > 0 AND " + kPupils + " > 40 * " + kRooms));
    {
        // The teacher sum must be exactly 1, whichever of the three columns holds it; nulls in the
        // other two read as 0.
        CountBuilder b = threshold("f_sch_by1tchenrmore15", 76, " F_SchBy1TchEnrMore15",
                                   " Single Teacher Schools having Enrolment >= 15", "SchByPTR",
                                   kTeachers + " = 1 AND " + kPupils + " >= 15");
        b.reads.countAllYears = true;
        v.push_back(std::move(b));
    }
    // Size classes of the base table.
    v.push_back(byClass(member("f_sch_bycls", 10, " F_SchByCls", " Schools by Number of Classrooms", kBase, "SchCls",
                               kInprogress, AfterDelete::DeletingAgain),
                        8,
                        classes(kRooms, {{"= 0", 1}, {"= 1", 2}, {"= 2", 3}, {"= 3", 4}, {"BETWEEN 4 AND 6", 5},
                                         {"BETWEEN 7 AND 10", 6}, {"BETWEEN 11 AND 15", 7}, {">= 16", 8}})));
    // Class 8 is the empty school, not the largest: an enrolment of 0, or one not recorded, goes
    // there, and 301 or more goes to class 7. The ranges meet without gaps, so 140 is class 4 and
    // 141 is class 5.
    v.push_back(byClass(member("f_sch_byenr", 12, " F_SchByEnr", " Number of Schools by Enrolment", kBase, "SchEnr",
                               kInProgress, AfterDelete::Committing),
                        8,
                        classes(kPupils, {{"BETWEEN 1 AND 25", 1}, {"BETWEEN 26 AND 50", 2}, {"BETWEEN 51 AND 100", 3},
                                          {"BETWEEN 101 AND 140", 4}, {"BETWEEN 141 AND 220", 5},
                                          {"BETWEEN 221 AND 300", 6}, {">= 301", 7}, {"= 0", 8}})));
    {
        // The older form: "Preparing database" per management and area, every update tested, a
        // result, the pointer set back.
        CountBuilder b = byClass(member("f_sch_bytchrar", 14, " F_Sch_ByTchr", " Schools by Number of Teachers", kBase,
                                        "SchTch", kInProgress, AfterDelete::Committing),
                                 12,
                                 "CASE WHEN " + kTeachers + " BETWEEN 0 AND 10 THEN " + kTeachers + " + 1 WHEN " +
                                     kTeachers + " > 10 THEN 12 END");
        // The class above is worked out, not listed: 0 teachers give 1, 3 give 4, 10 give 11, and
        // anything over 10 gives 12, which is why the grid has 12 SeqIds. These lines turn on
        // again what member() switched off and add the result and the pointer.
        b.progress.preparingText = true;
        b.progress.preparingPerArea = true;
        b.writes.updatesTested = true;
        b.writes.returnsResult = true;
        b.progress.resetPointer = true;
        v.push_back(std::move(b));
    }
    // Instructional days of the school master.
    const std::string days = "COALESCE(m.WorkDays, 0)";
    {
        // Days not recorded read as 0 and so count in class 1 with the schools of up to 125 days.
        CountBuilder b = byClass(member("f_sch_byinstrdays", 16, " F_SchByInstrDays",
                                        " Schools by Number of Instructional Days", kMaster, "SchWDays", kInprogress,
                                        AfterDelete::Silent),
                                 7,
                                 classes(days, {{"<= 125", 1}, {"BETWEEN 126 AND 150", 2}, {"BETWEEN 151 AND 175", 3},
                                                {"BETWEEN 176 AND 200", 4}, {"BETWEEN 201 AND 225", 5},
                                                {"BETWEEN 226 AND 250", 6}, {">= 251", 7}}));
        b.reads.joinedCode = "m.SchCd";
        v.push_back(std::move(b));
    }
    {
        // The days summed per category into SeqId 1, one update a group; the state line shows the
        // state code and name.
        CountBuilder b = member("f_sch_avginstrdays", 3, " F_SchAvgInstrDays", " Average Number of Instructional Days",
                                kMaster, "AvgInstrDays", kInprogress, AfterDelete::Silent);
        // There is no class to choose, so the grid is set directly instead of through byClass()
        // and no class expression is given.
        b.grid.seqIds = {1};
        b.reads.joinedCode = "m.SchCd";
        b.reads.sumColumn = "m.WorkDays";
        b.writes.updatePerColumn = false;
        b.progress.showStateName = true;
        b.progress.stateCodeOnly = true;
        v.push_back(std::move(b));
    }
    // Drinking-water source: every school, one without a building row as not recorded.
    v.push_back(byClass(member("f_sch_bywater", 52, " F_SchByWater", " Schools by Type of Water Facility",
                               kBuildingOrNone, "SchWaterType", kInprogress, AfterDelete::DeletingAgain),
                        6,
                        classes("COALESCE(b.Water, 9)", {{"= 1", 1}, {"= 2", 2}, {"= 3", 3}, {"= 4", 4}, {"= 5", 5},
                                                          {"= 9", 6}})));
    // Distances: from the cluster centre in one pass per district code, from the headquarters per
    // block; a distance not recorded reads 0.
    auto distance = [&](const char* name, int rep, const char* funname, const char* descr, const char* column,
                        const char* cursor, int lower, int upper) {
        // The column name is pasted into the SQL and must be one of KARVO_Master. Both bounds
        // belong to class 2: with 1 and 5, a distance of 0 is class 1, 1 and 5 are class 2, and 6
        // is class 3. An unrecorded distance therefore counts among the nearest.
        const std::string d = std::string("COALESCE(m.") + column + ", 0)";
        CountBuilder b = byClass(member(name, rep, funname, descr, kMaster, cursor, kInprogress, AfterDelete::Silent),
                                 3,
                                 classes(d, {{"< " + std::to_string(lower), 1},
                                             {"BETWEEN " + std::to_string(lower) + " AND " + std::to_string(upper), 2},
                                             {"> " + std::to_string(upper), 3}}));
        b.reads.joinedCode = "m.SchCd";
        return b;
    };
    {
        CountBuilder b = distance("f_sch_bycrcdistance", 4, " F_SchByCRCDistance", " Schools by Distance from CRC",
                                  "DistCRC", "SchCRCDist", 1, 5);
        b.grid.districtPasses = true;
        b.grid.districtTotalOfYear = true;
        v.push_back(std::move(b));
    }
    // With these bounds a distance of 4 is class 1, 5 to 10 is class 2 and 11 is class 3.
    v.push_back(distance("f_sch_byhqdistance", 5, " F_SchByHQDistance", " Schools by Distance from HQ", "DistHQ",
                         "SchHQDist", 5, 10));
    {
        // Headquarters distances with the cluster centre's bounds into report 4, one update a group.
        CountBuilder b = distance("f_sch_bybrcdistance", 4, " F_SchByHQDistance", " Schools by Distance from HQ",
                                  "DistHQ", "SchHQDist", 1, 5);
        // The labels are those of f_sch_byhqdistance, while the report number and SeqIds are those
        // of f_sch_bycrcdistance; only the builder's name tells it from both.
        b.writes.updatePerColumn = false;
        v.push_back(std::move(b));
    }
    // Building type (report 9, split between two builders by class) and building status.
    const std::string several =
        "(CASE WHEN b.BldPucca > 0 THEN 1 ELSE 0 END + CASE WHEN b.BldPPucca > 0 THEN 1 ELSE 0 END + "
        "CASE WHEN b.BldKuccha > 0 THEN 1 ELSE 0 END) >= 2";
    // The test above adds kinds, not buildings: three pucca buildings alone make 1, one pucca and
    // one kuccha make 2. There a null count adds 0, but here it keeps the test from being true.
    const std::string none = "b.BldPucca = 0 AND b.BldPPucca = 0 AND b.BldKuccha = 0 AND b.BldTent = 0";
    {
        // Cursor word and processing text are empty because each pass brings its own titles and
        // text.
        CountBuilder b = member("f_sch_bybuildingtype", 9, " F_SchByBuildingType", " Schools by Type of Building",
                                kBuilding, "", "", AfterDelete::DeletingAgain);
        b.grid.seqIds = seqs(1, 3);
        b.reads.joinedCode = "b.SchCd";
        b.progress.moveBar = false;  // it deletes every class of report 9 and leaves the bar alone
        // Each pass's number has to be among the SeqIds set above.
        b.reads.passes = {kind(only("BldPucca"), 1, "Pucca Building Type", "SchPuccaOnly"),
                          kind(only("BldPPucca"), 2, "Partially Pucca Building Type", "SchPartPuccaOnly"),
                          kind(only("BldKuccha"), 3, "Kuccha Building Type", "SchKucchaOnly")};
        v.push_back(std::move(b));
    }
    {
        CountBuilder b = member("f_sch_bybldgtent", 9, " F_SchByBuildingType", " Schools by Type of Building", kBuilding,
                                "", "", AfterDelete::DeletingAgain);
        b.grid.seqIds = seqs(4, 6);
        // Limits the delete to classes 4 to 6, so that classes 1 to 3 of the builder above
        // survive. The reverse does not hold: that builder deletes all of report 9, so this one
        // has to run after it.
        b.writes.deleteOwnSeqIds = true;
        b.reads.joinedCode = "b.SchCd";
        b.writes.updatePerColumn = false;
        // A school meets at most one of the tests: tents alone add nothing to the sum of kinds,
        // and the last test wants every count at 0.
        b.reads.passes = {kind(only("BldTent"), 4, "Tent Type", "SchTentOnly"),
                          kind(several, 5, "Multiple Building Type", "SchMultiType"),
                          kind(none, 6, "No Response", "SchNoResponse")};
        v.push_back(std::move(b));
    }
    // A school without a building row, or with a null status, reads as 9 and lands in class 6. A
    // code outside the list, such as 6, matches no test and is counted nowhere.
    v.push_back(byClass(member("f_sch_bybuildingstatus", 11, " F_SchByBuildingStatus", " Schools by Building Status",
                               kBuildingOrNone, "SchBldStatus", kInprogress, AfterDelete::DeletingAgain),
                        6,
                        classes("COALESCE(b.BldStatus, 9)", {{"= 1", 1}, {"= 2", 2}, {"= 3", 3}, {"= 4", 4},
                                                              {"= 5", 5}, {"= 9", 6}})));
    return v;
}

}  // namespace

// The list is built on the first call and shared afterwards, so the reference stays valid until
// the program ends. That first call must come after this file's string constants are initialised,
// since all() joins them into the SQL.
const std::vector<CountBuilder>& distributionBuilders() {
    static const std::vector<CountBuilder> members = all();
    return members;
}

}  // namespace tavo::school
