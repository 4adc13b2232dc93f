// The teacher profile builders: teachers of each block by management, area, one attribute's
// class, school category and sex.
#include "builders/teacher/frame.h"

namespace tavo::teacher {

namespace {

const char* kPara = "t.Category IN (4, 5, 6)";
const char* kRegular = "t.Category NOT IN (4, 5, 6)";

// Teachers by age group on 1 September of the year's first calendar year: every school of the
// block with its teachers, a teacher without a date of birth aged 0. Management, area and school
// category as recorded (a null reaches no row or column), school category 0 counted with 9.
builders::CountBuilder byAge() {
    builders::CountBuilder b = attributeMember({"f_tch_byage", 5, " F_Tch_ByAge", " Teachers Profile By Age Group",
                                                " T-5", "DOB", 7, "", "TchByAge"});
    ColumnCodes codes;
    codes.category = "k.SchCat";
    codes.category9 = "IN (9, 0)";
    codes.male9Title = codes.female9Title = "Error in Update 9";
    b.writes.columns = teacherColumns(codes);
    b.reads.from = "KARVO_KeyVar k LEFT JOIN KARVO_Teacher t ON t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year";
    b.reads.joinedCode.clear();  // a school without teachers stays in
    b.grid.nullCodesAs9 = false;
    b.reads.sumColumn = "CASE WHEN t.SlNo IS NULL THEN 0 ELSE 1 END";
    // Whole months from the month of birth to the reference month (the school row's year is the
    // run's), then years rounded half away from zero; the text of the date gives year and month.
    const std::string dob = "CAST(t.DOB AS VARCHAR(10))";
    const std::string months = "CASE WHEN t.DOB IS NULL THEN 0 ELSE CAST(SUBSTR(k.Ac_Year, 1, 4) AS INTEGER) * 12 + 9 - "
                               "(CAST(SUBSTR(" + dob + ", 1, 4) AS INTEGER) * 12 + CAST(SUBSTR(" + dob +
                               ", 6, 2) AS INTEGER)) END";
    const std::string age = "(CASE WHEN " + months + " >= 0 THEN (" + months + " + 6) / 12 ELSE -((6 - (" + months +
                            ")) / 12) END)";
    b.reads.classExpr = "CASE WHEN " + age + " BETWEEN 1 AND 17 THEN 1 WHEN " + age +
                        " BETWEEN 18 AND 25 THEN 2 WHEN " + age + " BETWEEN 26 AND 35 THEN 3 WHEN " + age +
                        " BETWEEN 36 AND 45 THEN 4 WHEN " + age + " BETWEEN 46 AND 55 THEN 5 WHEN " + age +
                        " > 55 THEN 6 WHEN " + age + " = 0 THEN 7 END";
    return b;
}

std::vector<builders::CountBuilder> all() {
    const AttributeMember members[] = {
        {"f_tch_byprofqual", 10, " F_Tch_ByProfQual", " Teachers By Prof. Qual.", " T-10", "Qual_Prof", 6, "", "SchTch"},
        {"f_tch_byeduqual", 9, " F_Tch_ByAcadQual", " Teachers By Acad. Qual.", " T-9", "Qual_Acad", 8, "", "SchTch"},
        {"f_tch_bytchcat", 7, " F_Tch_ByTchCat", " Teachers By Teacher Category", " T-7", "Category", 9, "", "SchTch"},
        {"f_tch_bycaste", 20, " F_Tch_ByCaste", " Teachers By Caste", " T-20", "Qual_Acad", 7, "", "SchTch"},
        {"f_tch_bymaths", 21, " F_Tch_ByMaths", " Teachers By Maths", " T-21", "Math_Upto", 8, "", "TchByMathUpto"},
        {"f_tch_byenglish", 22, " F_Tch_ByEnglish", " Teachers By English", " T-22", "Eng_Upto", 8, "",
         "TchByEnglishUpto"},
        {"f_tch_byeduqual_para", 13, " F_Tch_ByAcadQual_Para", " Para Teachers By Acad. Qual.", " T-13", "Qual_Acad", 8,
         kPara, "SchTch"},
        {"f_tch_byprofqual_para", 25, " F_Tch_ByProfQual_Para", " Para Teachers By Prof. Qual.", " T-25", "Qual_Prof",
         5, kPara, "SchTch"},
        {"f_tch_byprofqual_regular", 11, " F_Tch_ByProfQual_Regular",
         " Regular (Excluding Para Teachers) Teachers By Prof. Qual.", " T-11", "Qual_Prof", 5, kRegular, "SchTch"},
        {"f_tch_byeduqual_regular", 14, " F_Tch_ByAcadQual_Regular", " Regular (Excluding Para Teachers) By Acad. Qual.",
         " T-14", "Qual_Acad", 8, kRegular, "SchTch"},
    };
    std::vector<builders::CountBuilder> v;
    for (const auto& m : members) v.push_back(attributeMember(m));
    v.push_back(byAge());
    return v;
}

}  // namespace

const std::vector<builders::CountBuilder>& profileBuilders() {
    static const std::vector<builders::CountBuilder> members = all();
    return members;
}

}  // namespace tavo::teacher
