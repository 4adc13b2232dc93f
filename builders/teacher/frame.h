#pragma once
// The teacher count frame: count-engine members (builders/count.h) that write the teacher count
// table KARVO_R_TRepByMCR instead of the school count table.
//
// A teacher member is a CountBuilder whose
//  - table is KARVO_R_TRepByMCR and whose columns are the thirteen counts of teacherColumns():
//    Cat1_M, Cat1_F ... Cat5_M, Cat5_F, Cat9_M, Cat9_F, Sex9, each with the condition on a census
//    row that chooses it (sex 1 or 2 with the school category; sex 9 or null whatever the
//    category) and the title of the box when its update fails;
//  - counting statement reads teachers: `from` joins KARVO_Teacher t to the school's row k of
//    KARVO_KeyVar (k.SchCd, k.Ac_Year, k.SchMgt, k.RurUrb, k.SchCat), a condition may filter the
//    teachers (t.Category IN (4, 5, 6)), each teacher row counts 1 in the column its sex and its
//    school's category choose, and the class expression gives the SeqId of the teacher's group
//    (the attribute's value, 9 or null as the last class N);
//  - grid is the fixed managements 1-6 and 9, areas 1, 2, 9 and SeqIds 1..N, with "Preparing
//    database" once per management and area, "Data Processing is in Progress..." once the block
//    is counted, every update tested (its column's title), the result 1 / 0 and the pointer set
//    back at the normal end.
// attributeMember() makes such a member from an attribute column of KARVO_Teacher; a builder of
// another shape (a count by school category alone, SeqId 0) starts from it and changes the fields
// it needs: seqIds, classExpr, condition, from, sumColumn (a sum in place of the count), columns.
// A group whose management, area or class lies outside the grid is dropped; a block listed twice
// is counted once; a stop rolls back to the last commit.
#include <string>
#include <vector>

#include "builders/count.h"

namespace tavo::teacher {

// How a teacher row's sex and school category read in the column tests.
struct ColumnCodes {
    std::string sex = "COALESCE(t.Sex, 9)";
    std::string category = "COALESCE(k.SchCat, 9)";
    // The categories counted in Cat9_M and Cat9_F.
    std::string category9 = "= 9";
    // The update titles of Cat9_M and Cat9_F.
    std::string male9Title = "Error in Update Male Cat 9";
    std::string female9Title = "Error in Update Female Cat 9";
};

// The thirteen count columns in the table's order.
std::vector<builders::CountColumn> teacherColumns(const ColumnCodes& codes = {});

// A member of the attribute family.
struct AttributeMember {
    std::string name;  // registered function name
    int repId = 0;
    std::string funname, fundescr, repid;
    std::string attribute;  // column of KARVO_Teacher: its value is the class, 9 or null class N
    int classes = 0;        // N
    std::string filter;     // condition on the teacher row t (may be empty)
    std::string cursor;     // the word of the data-cursor titles ("SchTch")
};

builders::CountBuilder attributeMember(const AttributeMember& m);

// The teacher profile builders.
const std::vector<builders::CountBuilder>& profileBuilders();

}  // namespace tavo::teacher
