/*
 * Builds the table of count builders for schools by building or equipment facility, and for
 * classroom totals by condition. Each entry is a CountBuilder value made from one shared join and
 * a row condition; the classroom entries start from the same value and then replace its condition
 * with a summed column. No SQL runs here: registerAll walks the list and registers each entry
 * under its function name.
 */
#include "builders/school/facilities.h"

namespace tavo::school {

namespace {

using builders::CountBuilder;

// The inner join drops a school that has no building row for the same year, so it appears neither
// in a "having" nor in a "without" count. The conditions and summed columns rely on the alias b.
const char* kFrom = "KARVO_KeyVar k JOIN KARVO_BldEqp b ON b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year";

// A facility count: schools whose building row meets the condition.
CountBuilder facility(const char* name, int rep, const char* funname, const char* descr, const char* condition,
                      const std::string& word) {
    return builders::categoryMember(name, rep, funname, descr, kFrom, "b.SchCd", condition, word,
                                    "Data processing is in progress");
}

// A classroom total of report 35: the column summed per category, under its own SeqId.
CountBuilder classrooms(const char* name, int seq, const char* column, const char* funname, const char* descr,
                        const std::string& word) {
    // The empty condition keeps every joined school, since a total needs all of them.
    CountBuilder b = facility(name, 35, funname, descr, "", word);
    // A seq of 2 gives the label " S-35(2)".
    b.labels.repid = " S-35(" + std::to_string(seq) + ")";
    b.grid.seqIds = {seq};
    // The four classroom builders share report 35 and differ only by SeqId, so clearing old rows
    // by report alone would remove the other three's totals.
    b.writes.deleteOwnSeqIds = true;
    b.reads.sumColumn = std::string("b.") + column;
    return b;
}

}  // namespace

// The list is built once, on the first call, and the reference stays valid until the program
// exits. Nulls decide some conditions: an empty Blackboard becomes 0 and counts as lacking one,
// while an empty BndryWall makes "<> 5" unknown and leaves the school out.
const std::vector<CountBuilder>& facilityBuilders() {
    static const std::vector<CountBuilder> all = {
        facility("f_sch_withbndrywall", 8, " F_SchWithBndryWall", " Schools Having Boundary Wall", "b.BndryWall <> 5",
                 "SchBndryWall"),
        facility("f_sch_withoutbldg", 15, " F_SchWithoutBldg", " Schools without Building",
                 "COALESCE(b.BldStatus, 0) = 5", "SchBBoard"),
        facility("f_sch_withoutbboard", 25, " F_SchWithoutBBoard", " Schools not having BlackBoards",
                 "COALESCE(b.Blackboard, 0) = 0", "SchBBoard"),
        facility("f_sch_withwater", 26, " F_SchWithWater", " Schools Having Drinking Water Facility",
                 "b.Water IN (1, 2, 3, 4)", "SchWater"),
        facility("f_sch_withctoilet", 27, " F_SchWithCToilet", " Schools Having Common Toilet Facility",
                 "b.Toilet_C = 1", "SchCToilet"),
        facility("f_sch_withgtoilet", 28, " F_SchWithGToilet", " Schools Having Girls Toilet Facility",
                 "b.Toilet_G = 1", "SchGToilet"),
        facility("f_sch_withelect", 29, " F_SchWithElect", " Schools Having Electricity", "b.Electric_YN = 1",
                 "SchElect"),
        facility("f_sch_withramps", 30, " F_SchWithRamps", " Schools Having Ramps", "b.Ramps_YN = 1", "SchRamp"),
        facility("f_sch_withbbank", 31, " F_SchWithBBank", " Schools Having Book Bank", "b.BookBank_YN = 1",
                 "SchBBank"),
        facility("f_sch_withcomp", 32, " F_SchWithComp", " Schools Having Computers", "b.Computer > 0",
                 "SchComputer"),
        facility("f_sch_withpground", 33, " F_SchWithPGround", " Schools Having Play Ground", "b.PGround_YN = 1",
                 "SchPGround"),
        facility("f_sch_withmedcheck", 34, " F_SchWithMedCheck", " Schools Conducted Medical Check-up",
                 "b.MedChk_YN = 1", "SchMedCheck"),
        facility("f_sch_withglvlbboard", 39, " F_SchWithGLvlBBoard", " Schools Having Anandai Classrooms",
                 "b.AnandClass > 0", "SchAnandClass"),
        classrooms("f_sch_byclscond_good", 1, "ClGood", " F_SchByClsCond_Good",
                   " Classrooms By Condition (Classrooms in Good Condition)", "SchClsGood"),
        classrooms("f_sch_byclscond_minor", 2, "ClMinor", " F_SchByClsCond_Minor",
                   " Classrooms By Condition (Classrooms need Minor Repair)", "SchClsMinor"),
        classrooms("f_sch_byclscond_major", 3, "ClMajor", " F_SchByClsCond_Major",
                   " Classrooms By Condition (Classrooms need Major Repair)", "SchClsMajor"),
        classrooms("f_sch_byclscond_totcls", 4, "ClRooms", " F_SchByClsCond_TotCls",
                   " Classrooms By Condition (Total Classrooms)", "SchClsTotal"),
    };
    return all;
}

}  // namespace tavo::school
