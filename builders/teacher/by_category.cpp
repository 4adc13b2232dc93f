// Teacher, pupil and classroom counts of each block by school category; schools of each district
// by their number of teachers; para teachers by school category and their school aggregate.
#include "builders/teacher/by_category.h"

#include "builders/teacher/frame.h"
#include "platform/db/transaction.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"

namespace tavo::teacher {

namespace {

using builders::CountBuilder;
using builders::CountColumn;

const char* kTrained =
    "COALESCE(t.Trn_Crc, 0) + COALESCE(t.Trn_Brc, 0) + COALESCE(t.Trn_Diet, 0) + COALESCE(t.Trn_Other, 0) > 0";

// A member of one row per block, management and area (SeqId 1) whose counting statement gives
// every school category and sex as its own column: a school category counts as recorded (a null
// one in none), a sex as recorded with null read as 9.
CountBuilder categoryMember(const char* name, int repId, const char* funname, const char* fundescr,
                            const char* repid, const std::string& filter, bool withSex9) {
    CountBuilder b = attributeMember({name, repId, funname, fundescr, repid, "SlNo", 1, filter, "SchTch"});
    b.reads.classExpr.clear();
    b.grid.seqIds = {1};
    ColumnCodes codes;
    codes.category = "k.SchCat";
    codes.male9Title = codes.female9Title = "Error in Update 9";
    b.writes.columns = teacherColumns(codes);
    if (withSex9)
        b.writes.columns.back().updateTitle = "Error in Update Sex9";
    else
        b.writes.columns.pop_back();  // neither zeroed nor added: it stays null
    return b;
}

// T-1: the teacher totals of the base table by sex (9: not recorded), one row per school and sex.
CountBuilder bySchoolCategory() {
    CountBuilder b = categoryMember("f_tch_byschcat", 1, " F_Tch_BySchCat", " Teachers By Schools Category", " T-1", "",
                                    true);
    std::string from;
    for (const auto& [sex, column] : {std::pair{"1", "Tch_M"}, {"2", "Tch_F"}, {"9", "Tch_Nr"}})
        from += std::string(from.empty() ? "" : " UNION ALL ") + "SELECT SchCd, Ac_Year, SchMgt, RurUrb, SchCat, " + sex +
                " AS Sex, " + column + " AS N FROM KARVO_R_AnaRepByMCR";
    b.reads.from = "(" + from + ") k";
    b.reads.joinedCode.clear();
    b.reads.sumColumn = "k.N";
    ColumnCodes codes;
    codes.sex = "k.Sex";
    codes.category = "k.SchCat";
    codes.male9Title = codes.female9Title = "Error in Update 9";
    b.writes.columns = teacherColumns(codes);
    b.writes.columns.back().updateTitle = "Error in Update Sex9";
    return b;
}

// T-75 and T-76: one total per school category of the base table in the male columns, SeqId 0.
CountBuilder baseTotals(const char* name, int repId, const char* funname, const char* fundescr, const char* repid,
                        const std::string& sum, const std::string& category, const std::string& cursor) {
    CountBuilder b;
    b.name = name;
    b.repId = repId;
    b.labels.funname = funname;
    b.labels.fundescr = fundescr;
    b.labels.repid = repid;
    b.writes.table = "KARVO_R_TRepByMCR";
    b.progress.showStateName = false;
    b.grid.seqIds = {0};
    b.progress.preparingPerArea = true;
    for (int cat : {1, 2, 3, 4, 5, 9}) {
        const std::string n = std::to_string(cat);
        b.writes.columns.push_back({"Cat" + n + "_M", "", category + " = " + n, "Error in Update " + n});
    }
    b.reads.from = "KARVO_R_AnaRepByMCR k";
    b.reads.sumColumn = sum;
    b.boxes.declaringTitle = "Error in Declaring " + cursor + " Cursor";
    b.boxes.openingTitle = "Error in Opening " + cursor + " Cursor";
    return b;
}

CountBuilder pupilsBySchoolCategory() {
    // A school without enrolment values adds 0 (the old sum of the two sums made the cell null).
    CountBuilder b = baseTotals("f_tch_ptrbyschcat", 75, " F_Tch_PTRBySchCat", " Pupil Teacher Ratio by Category",
                                " T-75", "COALESCE(k.Enr_B, 0) + COALESCE(k.Enr_G, 0)", "COALESCE(k.SchCat, 9)",
                                "PTRCat");
    b.progress.processingText = "Data Processing is in Progress...";
    return b;
}

CountBuilder classroomsBySchoolCategory() {
    CountBuilder b = baseTotals("f_tch_clsbyschcat", 76, " F_Tch_ClsBySchCat", " Classrooms by School Category",
                                " T-76", "k.Tot_Cls", "k.SchCat", "SchCls");
    b.progress.processingText = "Data Processing is in progress..";
    b.progress.afterDelete = builders::AfterDelete::DeletingAgain;
    b.progress.preparingText = false;
    b.progress.updatingText = false;
    b.writes.updatesTested = false;
    return b;
}

// Report 2 of the school count table: the schools of each district row by their number of
// teachers (SeqId 1 none, 2 to 11 one to ten, 12 more), school category 0 and null with 9.
CountBuilder schoolsByTeachers(const char* name, const char* funname, const char* fundescr) {
    CountBuilder b;
    b.name = name;
    b.repId = 2;
    b.labels.funname = funname;
    b.labels.fundescr = fundescr;
    b.labels.repid = " T-2";
    b.grid.districtPasses = true;
    b.grid.seqIds.clear();
    for (int s = 1; s <= 12; ++s) b.grid.seqIds.push_back(s);
    b.progress.preparingPerArea = true;
    for (int cat : {1, 2, 3, 4, 5, 9}) {
        const std::string n = std::to_string(cat);
        b.writes.columns.push_back({"Cat" + n, "",
                                    cat == 9 ? "COALESCE(k.SchCat, 9) IN (9, 0)" : "COALESCE(k.SchCat, 9) = " + n,
                                    "Error in Update " + n});
    }
    b.reads.from =
        "KARVO_KeyVar k LEFT JOIN (SELECT SchCd, Ac_Year, COUNT(SlNo) AS Num FROM KARVO_Teacher GROUP BY SchCd, "
        "Ac_Year) t ON t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year";
    b.reads.classExpr = "CASE WHEN COALESCE(t.Num, 0) > 10 THEN 12 ELSE COALESCE(t.Num, 0) + 1 END";
    b.progress.processingText = "Data Processing is in Progress...";
    b.boxes.declaringTitle = "Error in Declaring SchTch Cursor";
    b.boxes.openingTitle = "Error in Opening SchTch Cursor";
    b.progress.updatingText = false;
    b.writes.returnsResult = true;
    b.progress.resetPointer = true;
    return b;
}

CountBuilder paraTeachers() {
    return categoryMember("f_tch_paratchbyschcat", 2, " F_Tch_ParaTchBySchCat", " Para Teachers By Schools Category",
                          " T-2", "t.Category IN (4, 5, 6)", true);
}

// The para-teacher school aggregate: the district's report 2 teacher rows just committed, men,
// women and (with category 9) the teachers of unrecorded sex, as report 51 of the school table.
int paraTeacherAggregate(rt::Context& ctx, const std::string& tyear) {
    const int counted = builders::runCount(ctx, paraTeachers(), tyear);
    if (counted != 1) return counted;
    db::Transaction& tr = ctx.tran_orcl;
    const std::string dist = ctx.g.isstatcd.value_or("");
    auto failed = [&](const std::string& what) {
        ctx.ui.messageBox("Analytical Reports", what + tr.SQLErrText);
        return 1;
    };
    if (tr.commit() != 0) return failed("Error in commit after Para Teacher Cursor in KARVO_R_TRepByMCR RepId 2");
    if (tr.execute("DELETE FROM KARVO_R_SRepByMCR WHERE Ac_Year = ? AND SUBSTR(DistCd, 1, 4) = ? AND RepId = 51",
                   {db::Value(tyear), db::Value(dist)}) != 0)
        return failed("Error in deleting from KARVO_R_SRepByMCR RepId 51");
    if (tr.commit() != 0) return failed("Error in committing deletion from KARVO_R_SRepByMCR RepId 51");
    std::string sums;
    for (int cat : {1, 2, 3, 4, 5})
        sums += ", COALESCE(SUM(Cat" + std::to_string(cat) + "_M + Cat" + std::to_string(cat) + "_F), 0)";
    sums += ", COALESCE(SUM(Cat9_M + Cat9_F + Sex9), 0)";
    if (tr.execute("INSERT INTO KARVO_R_SRepByMCR (DistCd, Ac_Year, MgtId, RurUrb, RepId, SeqId, Cat1, Cat2, Cat3, Cat4, "
                   "Cat5, Cat9) SELECT DistCd, ?, MgtId, RurUrb, 51, 1" +
                       sums +
                       " FROM KARVO_R_TRepByMCR WHERE Ac_Year = ? AND RepId = 2 AND SUBSTR(DistCd, 1, 4) = ? "
                       "GROUP BY DistCd, MgtId, RurUrb",
                   {db::Value(tyear), db::Value(tyear), db::Value(dist)}) != 0) {
        const int r = failed("Error in inserting into KARVO_R_SRepByMCR RepId 51");
        tr.rollback();
        return r;
    }
    if (tr.commit() != 0) {
        const int r = failed("Error in committing insertion into KARVO_R_SRepByMCR RepId 51");
        tr.rollback();
        return r;
    }
    return 1;
}

}  // namespace

const std::vector<builders::CountBuilder>& categoryBuilders() {
    static const std::vector<CountBuilder> members = {
        bySchoolCategory(),
        categoryMember("f_tch_bytrained", 4, " F_Tch_ByTrained", " Trained Teachers By Schools Category", " T-4",
                       kTrained, false),
        categoryMember("f_tch_bytrained_xcludingpara", 26, " F_Tch_ByTrainedXcludingPara",
                       " Trained Teachers By Schools Category (Excluding Para)", " T-26",
                       std::string("t.Category NOT IN (4, 5, 6) AND ") + kTrained, false),
        pupilsBySchoolCategory(),
        classroomsBySchoolCategory(),
        schoolsByTeachers("f_tch_avgtchpersch", " F_Tch_AvgTchPerSch", " Average Number of Teachers Per Schools"),
        schoolsByTeachers("f_tch_avgparatchpersch", " F_Tch_AvgParaTchPerSch",
                          " Average Number of Para Teachers Per Schools"),
    };
    return members;
}

void registerCategoryBuilders(rt::Registry& reg) {
    for (const auto& b : categoryBuilders()) builders::registerCount(reg, b, "tallysch");
    rt::declareSignature("f_tch_paratchbyschcat", rt::yearBuilder());
    reg.addFunction(
        "f_tch_paratchbyschcat",
        [](rt::Context& c, const rt::Args& a) {
            return rt::Value(std::int64_t{paraTeacherAggregate(c, a.empty() ? std::string() : a[0].toString())});
        },
        "tallysch");
}

}  // namespace tavo::teacher
