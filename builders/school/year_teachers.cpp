// f_sch_bytchrar_2k6: report S-14, schools by number of teachers per block, management, area and
// teacher class, from the school-level base table.
#include "builders/school/year_base.h"

namespace tavo::school_year {

const builders::CountBuilder& schoolsByTeachers() {
    static const builders::CountBuilder b = [] {
        builders::CountBuilder m;
        m.name = "f_sch_bytchrar_2k6";
        m.repId = 14;
        m.labels.funname = " F_Sch_ByTchr";
        m.labels.fundescr = " Schools by Number of Teachers";
        m.labels.repid = " S-14";
        m.reads.countAllYears = true;
        m.grid.managements = {};  // the codes of KARVO_SchMgt
        for (int s = 1; s <= 12; ++s) m.grid.seqIds.push_back(s);
        m.grid.seqIds.erase(m.grid.seqIds.begin());  // drop the default 0
        m.progress.preparingPerArea = true;
        for (int k = 1; k <= 14; ++k) m.writes.columns.push_back({"Cat" + std::to_string(k), "= " + std::to_string(k)});
        m.writes.columns.push_back({"Cat15", "> 15"});
        m.reads.from = "KARVO_R_AnaRepByMCR k";
        // No teacher: class 1; 1 to 10 teachers: T + 1; more than 10: class 12.
        const std::string t = "(COALESCE(k.Tch_M, 0) + COALESCE(k.Tch_F, 0) + COALESCE(k.Tch_Nr, 0))";
        m.reads.classExpr = "CASE WHEN " + t + " = 0 THEN 1 WHEN " + t + " BETWEEN 1 AND 10 THEN " + t + " + 1 WHEN " +
                            t + " > 10 THEN 12 END";
        m.progress.processingText = "Data Processing is in Progress...";
        m.boxes.declaringTitle = "Error in Declaring SchTch Cursor";
        m.boxes.checkAfterZeroRows = false;
        m.boxes.openingTitle = "Error in Opening SchTch Cursor";
        m.writes.updatePerColumn = false;
        m.progress.updatingText = false;
        m.writes.returnsResult = true;
        return m;
    }();
    return b;
}

}  // namespace tavo::school_year
