/*
 * Builds the teacher count members as plain data: the column tests and the class expression are
 * SQL text placed in a CountBuilder, and no query runs here. attributeMember() fills a member from
 * its short description and takes its columns from teacherColumns() with the default codes. A
 * builder of another shape can then replace single fields, such as the columns built with its own
 * codes.
 */
#include "builders/teacher/frame.h"

namespace tavo::teacher {

std::vector<builders::CountColumn> teacherColumns(const ColumnCodes& codes) {
    std::vector<builders::CountColumn> c;
    for (int cat : {1, 2, 3, 4, 5, 9}) {
        const std::string n = std::to_string(cat);
        // category9 carries its own operator, so a caller can widen the last category: "IN (9, 0)"
        // yields "k.SchCat IN (9, 0)".
        const std::string catTest = codes.category + " " + (cat == 9 ? codes.category9 : "= " + n);
        for (int sex : {1, 2}) {
            std::string title = "Error in Update " + n;
            if (cat == 9) title = sex == 1 ? codes.male9Title : codes.female9Title;
            c.push_back({"Cat" + n + (sex == 1 ? "_M" : "_F"), "",
                         codes.sex + " = " + std::to_string(sex) + " AND " + catTest, title});
        }
    }
    c.push_back({"Sex9", "", codes.sex + " = 9", "Error in Update Sex 9"});
    return c;
}

builders::CountBuilder attributeMember(const AttributeMember& m) {
    builders::CountBuilder b;
    b.name = m.name;
    b.repId = m.repId;
    b.labels.funname = m.funname;
    b.labels.fundescr = m.fundescr;
    b.labels.repid = m.repid;
    b.writes.table = "KARVO_R_TRepByMCR";
    b.progress.showStateName = false;
    b.grid.seqIds.clear();
    for (int s = 1; s <= m.classes; ++s) b.grid.seqIds.push_back(s);
    b.progress.preparingPerArea = true;
    b.writes.columns = teacherColumns();
    b.reads.from = "KARVO_Teacher t JOIN KARVO_KeyVar k ON k.SchCd = t.SchCd AND k.Ac_Year = t.Ac_Year";
    b.reads.joinedCode = "t.SchCd";
    b.reads.condition = m.filter;
    const std::string a = "t." + m.attribute;
    // With 6 classes, a null or 9 becomes 6 and a 3 stays 3; a recorded 6 shares the last class.
    b.reads.classExpr =
        "CASE WHEN COALESCE(" + a + ", 9) = 9 THEN " + std::to_string(m.classes) + " ELSE " + a + " END";
    b.progress.processingText = "Data Processing is in Progress...";
    b.boxes.declaringTitle = "Error in Declaring " + m.cursor + " Cursor";
    b.boxes.openingTitle = "Error in Opening " + m.cursor + " Cursor";
    b.progress.updatingText = false;
    b.writes.returnsResult = true;
    b.progress.resetPointer = true;
    return b;
}

}  // namespace tavo::teacher
