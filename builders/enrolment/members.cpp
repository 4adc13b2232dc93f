#include "builders/enrolment/members.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <tuple>

namespace tavo::enrolment {

namespace {

using builders::AfterDelete;
using builders::CountBuilder;
using builders::CountColumn;

const char* kInProgress = "Data Processing is in Progress...";
const char* kInprogress = "Data Processing is in progress..";

const RegisterEntry& entry(const std::string& name) {
    const auto& all = builderRegister();
    const auto it = std::find_if(all.begin(), all.end(), [&](const RegisterEntry& e) { return name == e.name; });
    if (it == all.end()) throw std::logic_error("no enrolment builder " + name);
    return *it;
}

// The sixteen value columns C1_B, C1_G ... C8_B, C8_G with the values the function gives for a
// class (1 to 8) and a sex ('B' or 'G').
std::vector<CountColumn> classColumns(const std::function<std::string(int, char)>& value) {
    std::vector<CountColumn> v;
    for (int cls = 1; cls <= 8; ++cls)
        for (char sex : {'B', 'G'}) {
            CountColumn c;
            c.column = "C" + std::to_string(cls) + "_" + sex;
            c.measure = value(cls, sex);
            v.push_back(std::move(c));
        }
    return v;
}

// The value columns in order, as many as given, the rest 0.
std::vector<CountColumn> leadingColumns(const std::vector<std::string>& values) {
    return classColumns([&](int cls, char sex) {
        const size_t i = static_cast<size_t>((cls - 1) * 2 + (sex == 'G'));
        return i < values.size() ? values[i] : std::string("0");
    });
}

// A member with the register's labels: rows of management 1 to the highest code below 98, areas
// 1, 2, 9, school category 1 to the highest code below 98, counted over the school rows k (null
// codes under 9); the data cursor's word in its two error titles.
CountBuilder member(const std::string& name, const std::string& cursor, const std::string& from,
                    const std::string& joinedCode, std::vector<int> seqIds = {0}) {
    const RegisterEntry& e = entry(name);
    CountBuilder b;
    b.name = e.name;
    b.repId = e.repId;
    b.labels.funname = e.funname;
    b.labels.fundescr = e.fundescr;
    b.labels.repid = e.repid;
    b.writes.table = "KARVO_R_ERepByMCR";
    b.grid.codeRange = true;
    b.grid.categoryKey = "CatId";
    b.grid.areaKey = "RurId";
    b.writes.nullSums = true;
    b.reads.countAllYears = true;
    b.progress.showStateName = false;
    b.progress.preparingText = false;
    b.progress.updatingText = false;
    b.writes.updatesTested = false;
    b.writes.updatePerColumn = false;
    b.grid.seqIds = std::move(seqIds);
    b.reads.from = from;
    b.reads.joinedCode = joinedCode;
    b.progress.processingText = kInProgress;
    b.boxes.declaringTitle = "Error in Declaring " + cursor + " Cursor";
    b.boxes.openingTitle = "Error in Opening " + cursor + " Cursor";
    return b;
}

std::string joined(const char* table, const char* alias) {
    return std::string("KARVO_KeyVar k JOIN ") + table + " " + alias + " ON " + alias + ".SchCd = k.SchCd AND " +
           alias + ".Ac_Year = k.Ac_Year";
}

const char* kOpenUnlessNull = "COALESCE(k.SchStatus, 1) = 0";

// The sum of a census column per class and sex: "t.C1_TotB".
std::string totals(int cls, char sex) { return "SUM(t.C" + std::to_string(cls) + "_Tot" + sex + ")"; }

// A school's term adding the given column of each class from `from` to `to` ("e.C1_CB + ...").
std::string classTerm(int from, int to, std::initializer_list<const char*> suffixes) {
    std::string s;
    for (int cls = from; cls <= to; ++cls)
        for (const char* suffix : suffixes) s += (s.empty() ? "e.C" : " + e.C") + std::to_string(cls) + "_" + suffix;
    return "SUM(" + s + ")";
}

// The ages recorded for a class in KARVO_EnrolAge, each with its age class (SeqId): L5 1, the
// ages 5 to 16 as 2 to 13, M16 14.
std::vector<std::pair<std::string, int>> agesOfClass(int cls) {
    const int first[] = {5, 5, 7, 8, 9, 10, 11, 12};
    const int last[] = {12, 13, 16, 16, 16, 16, 16, 16};
    std::vector<std::pair<std::string, int>> v;
    if (cls == 1) v.emplace_back("L5", 1);
    for (int a = first[cls - 1]; a <= last[cls - 1]; ++a) v.emplace_back(std::to_string(a), a - 3);
    if (cls >= 3) v.emplace_back("M16", 14);
    return v;
}

std::string numbers(int from, int to, const char* alias) {
    std::string s = "(";
    for (int n = from; n <= to; ++n) s += (n > from ? " UNION ALL SELECT " : "SELECT ") + std::to_string(n) +
                                          (n > from ? "" : std::string(" AS ") + alias);
    return s + ")";
}

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int n = from; n <= to; ++n) v.push_back(n);
    return v;
}

// A term of the per-school repeaters of a class and sex: failed, long absent and readmitted.
std::string repeatersOf(int cls, char sex) {
    std::string s;
    for (const char* reason : {"Fail", "Abs", "Read"})
        s += std::string(s.empty() ? "p.C" : " + p.C") + std::to_string(cls) + "_" + reason + sex;
    return s;
}

// The repeaters of a class and sex over a group: the sums of the failed, the long absent and the
// readmitted added (a reason null in every school nulls the figure).
std::string reasonSums(int cls, char sex) {
    std::string s;
    for (const char* reason : {"Fail", "Abs", "Read"})
        s += std::string(s.empty() ? "" : " + ") + "SUM(p.C" + std::to_string(cls) + "_" + reason + sex + ")";
    return s;
}

// The transition inputs: the year's enrolment and repeaters of the first upper-primary class
// (class 6, or 5 where the primary stage ends with class 4) and, in the second passes, the
// previous year's enrolment of the last primary class, per group (report 8) or per block with a
// subset of the categories beside (report 16).
std::vector<CountBuilder> transitionMembers() {
    const std::string schools = "KARVO_KeyVar k LEFT JOIN KARVO_TotEnrolment t ON t.SchCd = k.SchCd AND t.Ac_Year = "
                                "k.Ac_Year LEFT JOIN KARVO_Repeaters p ON p.SchCd = k.SchCd AND p.Ac_Year = k.Ac_Year";
    const std::string previous = "KARVO_KeyVar k LEFT JOIN KARVO_TotEnrolment t ON t.SchCd = k.SchCd AND t.Ac_Year = "
                                 "k.Ac_Year";
    // Enrolment and repeaters of class `cls` in C1 and C2; of the subset of categories (not 1 or
    // 4, a null category outside it) in C4 and C5.
    auto firstClass = [](int cls, bool subset) {
        const std::string c = std::to_string(cls);
        std::vector<std::string> v;
        for (char sex : {'B', 'G'}) v.push_back("SUM(t.C" + c + "_Tot" + sex + ")");
        for (char sex : {'B', 'G'}) v.push_back("SUM(" + repeatersOf(cls, sex) + ")");
        if (subset) {
            v.resize(6, "0");
            for (char sex : {'B', 'G'})
                v.push_back("SUM(CASE WHEN k.SchCat NOT IN (1, 4) THEN t.C" + c + "_Tot" + sex + " END)");
            for (char sex : {'B', 'G'})
                v.push_back("SUM(CASE WHEN k.SchCat NOT IN (1, 4) THEN " + repeatersOf(cls, sex) + " END)");
        }
        return v;
    };
    // The previous year's enrolment of class `cls`: C3 and, of the subset, C6.
    auto lastClass = [](int cls, bool subset) {
        const std::string c = std::to_string(cls);
        std::vector<CountColumn> v;
        for (char sex : {'B', 'G'}) v.push_back({std::string("C3_") + sex, "", "", "", "SUM(t.C" + c + "_Tot" + sex + ")"});
        if (subset)
            for (char sex : {'B', 'G'})
                v.push_back({std::string("C6_") + sex, "", "", "",
                             "SUM(CASE WHEN k.SchCat NOT IN (1, 4) THEN t.C" + c + "_Tot" + sex + " END)"});
        return v;
    };
    std::vector<CountBuilder> v;
    for (const bool block : {false, true}) {
        const char* first = block ? "f_enr_transition_spl" : "f_enr_transition";
        const char* second = block ? "f_enr_transition2_spl" : "f_enr_transition2";
        CountBuilder b = member(first, "Transition5", schools, "");
        if (block) {
            // One row a block: management, category and area 1.
            b.grid.codeRange = false;
            b.grid.grouped = false;
            b.grid.managements = {1};
            b.grid.areas = {1};
            b.grid.categories = {1};
            b.reads.condition = "COALESCE(k.SchStatus, 0) = 0";
        }
        b.writes.updatesTested = true;
        b.boxes.updateTitle = "Error in UPDATING Transition5 Cursor";
        b.writes.columns = leadingColumns(firstClass(6, block));
        b.underLimit4 = [=](CountBuilder& m) {
            m.writes.columns = leadingColumns(firstClass(5, block));
            m.reads.condition = "COALESCE(k.SchStatus, 0) = 0";
            m.writes.updatesTested = false;
            m.boxes.declaringTitle = "Error in Declaring Transition4 Cursor";
            m.boxes.openingTitle = "Error in Opening Transition4 Cursor";
        };
        CountBuilder u = member(second, "Transition5", previous, "");
        u.grid.codeRange = b.grid.codeRange;
        u.grid.grouped = b.grid.grouped;
        u.grid.managements = b.grid.managements;
        u.grid.areas = b.grid.areas;
        u.grid.categories = b.grid.categories;
        u.writes.updateOnly = true;
        u.reads.previousYear = true;
        u.reads.condition = "COALESCE(k.SchStatus, 0) = 0";
        u.writes.columns = lastClass(5, block);
        // Under a limit of 4 a school without an enrolment row of the previous year leaves its
        // group out (its row keeps 0).
        u.underLimit4 = [=](CountBuilder& m) {
            m.writes.columns = lastClass(4, block);
            if (!block)
                m.reads.from =
                    "KARVO_KeyVar k JOIN KARVO_TotEnrolment t ON t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year";
        };
        v.push_back(std::move(b));
        v.push_back(std::move(u));
    }
    return v;
}

std::vector<CountBuilder> all() {
    std::vector<CountBuilder> v;
    {
        // Enrolment by class and sex of the open schools.
        CountBuilder b = member("f_enr_pup", "Enr_PUP", joined("KARVO_TotEnrolment", "t"), "t.SchCd", {1});
        b.reads.condition = kOpenUnlessNull;
        b.writes.columns = classColumns(totals);
        v.push_back(std::move(b));
    }
    {
        // Enrolment by age class: each school row once per age class (SeqId), each class column
        // the census column of its age; an age a class does not record gives 0.
        CountBuilder b = member("f_enr_enrbyage", "EnrByAge",
                                joined("KARVO_EnrolAge", "a") + " CROSS JOIN " + numbers(1, 14, "SeqNo") + " s", "a.SchCd",
                                range(1, 14));
        b.reads.classExpr = "s.SeqNo";
        b.progress.afterDelete = AfterDelete::KeptOpen;
        b.progress.processingText = kInprogress;
        b.boxes.insertTitle = "Error in Insert CatId, MgtId, RurUrb, RepId, Seq";
        b.boxes.insertTextCategoryFirst = true;
        b.writes.columns = classColumns([](int cls, char sex) {
            std::string s = "CASE s.SeqNo";
            for (const auto& [age, seq] : agesOfClass(cls))
                s += " WHEN " + std::to_string(seq) + " THEN a.C" + std::to_string(cls) + "_" + age + sex;
            return "COALESCE(SUM(" + s + " END), 0)";
        });
        v.push_back(std::move(b));
    }
    {
        // SC and ST pupils of classes 1 to 5 and 6 to 8: boys and girls together, then girls.
        CountBuilder b = member("f_enr_scst", "Enr_Disability", joined("KARVO_Enrolment", "e"), "e.SchCd");
        b.reads.condition = kOpenUnlessNull;
        b.writes.columns =
            leadingColumns({classTerm(1, 5, {"CB", "CG"}), classTerm(1, 5, {"CG"}), classTerm(1, 5, {"TB", "TG"}),
                            classTerm(1, 5, {"TG"}), classTerm(6, 8, {"CB", "CG"}), classTerm(6, 8, {"CG"}),
                            classTerm(6, 8, {"TB", "TG"}), classTerm(6, 8, {"TG"})});
        v.push_back(std::move(b));
    }
    {
        // Pupils of the schools with one teacher, from the year's base table.
        CountBuilder b = member("f_enr_singtch", "F_ENR_Singtch", "KARVO_R_AnaRepByMCR k", "");
        b.reads.condition = "COALESCE(k.Tch_M, 0) + COALESCE(k.Tch_F, 0) + COALESCE(k.Tch_NR, 0) = 1";
        b.writes.columns = leadingColumns({"SUM(COALESCE(k.Enr_B, 0) + COALESCE(k.Enr_G, 0))"});
        v.push_back(std::move(b));
    }
    {
        // Examination results of classes 5 and 7 of every school of the year: appeared, passed,
        // passed with more than 60 %.
        CountBuilder b = member("f_enr_exam", "Enr_Disability", joined("KARVO_ExamResult", "x"), "x.SchCd");
        b.labels.fundescrOpened = " Examination Results";
        std::vector<std::string> values;
        for (const char* what : {"Appear", "Pass", "M60"})
            for (const char* cls : {"5", "7"})
                for (const char* sex : {"B", "G"})
                    values.push_back(std::string("SUM(x.C") + cls + "_" + what + sex + ")");
        b.writes.columns = leadingColumns(values);
        v.push_back(std::move(b));
    }
    // Enrolment of the schools of the year without a building, without a blackboard.
    for (const auto& [name, cursor, condition] :
         {std::tuple<const char*, const char*, const char*>{"f_enr_schwthotbbrd", "f_enr_schwthotbbrd",
                                                            "b.Blackboard < 1"},
          {"f_enr_schwthotbld", "F_Enr_schwthotbld", "b.BldStatus IN (5, 9)"}}) {
        CountBuilder b = member(name, cursor,
                                joined("KARVO_TotEnrolment", "t") +
                                    " JOIN KARVO_BldEqp b ON b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year",
                                "t.SchCd");
        b.reads.condition = condition;
        b.writes.columns = classColumns(totals);
        v.push_back(std::move(b));
    }
    {
        // Pupils of the schools with more than 60 pupils a teacher: the year's rows of the table,
        // a school without teachers left out.
        CountBuilder b = member("f_enr_scrmore60", "SCR60", "KARVO_R_EnrByMCR_Scr k", "");
        b.reads.condition = "k.Tot_Tch > 0 AND k.Tot_Enr > 60 * k.Tot_Tch";
        b.writes.columns = leadingColumns({"SUM(k.Tot_Enr)"});
        v.push_back(std::move(b));
    }
    {
        // Children with disability, of every school of the year: the six kinds together, and
        // each kind in a row of its own.
        const char* kinds[] = {"BLIND", "DEAF", "DUMB", "ORTHO", "MENTAL", "OTH"};  // SeqId 1 to 6
        CountBuilder any = member("f_enr_disability", "Enr_Disability", joined("KARVO_Disability", "d"), "d.SchCd");
        any.writes.columns = classColumns([&](int cls, char sex) {
            std::string s;
            for (const char* kind : kinds)
                s += (s.empty() ? "d.C" : " + d.C") + std::to_string(cls) + "_" + kind + sex;
            return "SUM(" + s + ")";
        });
        v.push_back(std::move(any));
        CountBuilder nature = member("f_enr_disability_nature", "Enr_Disability",
                                     joined("KARVO_Disability", "d") + " CROSS JOIN " + numbers(1, 6, "SeqNo") + " s",
                                     "d.SchCd", range(1, 6));
        nature.reads.classExpr = "s.SeqNo";
        nature.writes.columns = classColumns([&](int cls, char sex) {
            std::string s = "CASE s.SeqNo";
            for (int i = 0; i < 6; ++i)
                s += " WHEN " + std::to_string(i + 1) + " THEN d.C" + std::to_string(cls) + "_" + kinds[i] + sex;
            return "SUM(" + s + " END)";
        });
        v.push_back(std::move(nature));
    }
    {
        // Over-age and under-age pupils of the schools open or of unrecorded status: the ages of
        // each class outside its band, each builder its own SeqId of report 7.
        struct Band {
            const char* name;
            int seq;
            std::function<bool(int cls, const std::string& age)> counts;
        };
        auto years = [](const std::string& age) { return age == "L5" ? 4 : age == "M16" ? 17 : std::stoi(age); };
        const Band bands[] = {
            {"f_enr_overage", 2, [&](int cls, const std::string& a) { return years(a) >= (cls <= 5 ? 11 : 14); }},
            {"f_enr_underage", 1, [&](int cls, const std::string& a) { return years(a) < (cls <= 5 ? 6 : 11); }},
        };
        for (const auto& band : bands) {
            CountBuilder b = member(band.name, band.name, joined("KARVO_EnrolAge", "a"), "a.SchCd", {band.seq});
            b.writes.deleteOwnSeqIds = true;
            b.reads.condition = "COALESCE(k.SchStatus, 0) = 0";
            b.writes.columns = classColumns([&](int cls, char sex) {
                std::string s;
                for (const auto& [age, seq] : agesOfClass(cls))
                    if (band.counts(cls, age))
                        s += (s.empty() ? "a.C" : " + a.C") + std::to_string(cls) + "_" + age + sex;
                return s.empty() ? std::string("0") : "SUM(" + s + ")";
            });
            v.push_back(std::move(b));
        }
    }
    {
        // Pre-primary pupils of every school of the year with a master row, in C1_B.
        CountBuilder b = member("f_enr_ppstudent", "PP_Student", joined("KARVO_Master", "m"), "m.SchCd");
        b.labels.funnameOpened = " F_Enr_PPStudent";
        b.writes.columns = leadingColumns({"COALESCE(SUM(m.PPStudent), 0)"});
        v.push_back(std::move(b));
    }
    {
        // Repetition: the previous year's enrolment of the schools open then (SeqId 1) and the
        // year's repeaters of every school, the three reasons summed apart and added (SeqId 2),
        // each under the school's codes of the year read.
        CountBuilder b = member("f_enr_repeaters", "Enr_PUP", joined("KARVO_TotEnrolment", "t"), "t.SchCd", {1, 2});
        builders::CountPass enrolled;
        enrolled.seqId = 1;
        enrolled.condition = "COALESCE(k.SchStatus, 0) = 0";
        enrolled.previousYear = true;
        enrolled.processingText = kInProgress;
        enrolled.declaringTitle = b.boxes.declaringTitle;
        enrolled.openingTitle = b.boxes.openingTitle;
        builders::CountPass repeating = enrolled;
        repeating.seqId = 2;
        repeating.condition.clear();
        repeating.previousYear = false;
        repeating.from = joined("KARVO_Repeaters", "p");
        repeating.joinedCode = "p.SchCd";
        for (const auto& c : classColumns(reasonSums)) repeating.measures.push_back(c.measure);
        b.reads.passes = {enrolled, repeating};
        b.writes.columns = classColumns(totals);
        v.push_back(std::move(b));
    }
    for (auto& b : transitionMembers()) v.push_back(std::move(b));
    return v;
}

}  // namespace

const std::vector<RegisterEntry>& builderRegister() {
    static const std::vector<RegisterEntry> entries = {
        {"f_enr_pup", 1, "1", " F_Enr_pup", " Enrolment in Primary & Upper Primary Classes", " 1"},
        {"f_enr_disability", 2, "0", " F_ENR_Disability", " Enrolment of Children with Disability", " 2"},
        {"f_enr_ppstudent", 3, "0", " F_Enr_PPstudent", " Percent Share of Enrolment in Pre-Primary Classes ( 3.10)",
         " 3"},
        {"f_enr_scrmore60", 4, "0", " F_Enr_More60", " Percentage of Enrolment in school with scr > 60(3.12)", " 4"},
        {"f_enr_schwthotbld", 5, "0", " F_Enr_schwthotbld",
         " Percentage of enrolment in schools without building ( 3.13)", " 5"},
        {"f_enr_schwthotbbrd", 6, "0", " f_enr_schwthotbbrd",
         " Percentage of enrolment in schools without Black board ( 3.14)", " 6"},
        {"f_enr_underage", 7, "1", " f_enr_underage", " Under age enrolment ( 3.17)", " 7"},
        {"f_enr_overage", 7, "2", " f_enr_overage", " Over age enrolment ( 3.17)", " 7"},
        {"f_enr_transition", 8, "0", " f_enr_transition", " Transition Rate (3.19)", " 8"},
        {"f_enr_transition2", 8, "0 (updates only)", " f_enr_transition", " Transition Rate (3.19)", " 8"},
        {"f_enr_scst", 9, "0", " F_ENR_scst", " Percentage of SC & ST ", " 9"},
        {"f_enr_singtch", 10, "0", " F_ENR_Singtch", " Enrolment in Single Teacher Schools (3.11)", " 10"},
        {"f_enr_exam", 11, "0", " F_ENR_exam", " Examination Results ", " 11"},
        {"f_enr_repeaters", 12, "1, 2", " F_Enr_repeaters", " Repetition Rate ", " E-12"},
        {"f_enr_enrbyage", 13, "1 to 14", " F_EnrByAge", " Enrolment By Age Grade (Category wise)", " E-13"},
        {"f_enr_disability_nature", 15, "1 to 6", " F_ENR_Disability_Nature",
         " Enrolment of Children with Nature of Disability", " 15"},
        {"f_enr_transition_spl", 16, "0, one row per block", " f_enr_transition_spl", " Transition Rate (3.19)", " 16"},
        {"f_enr_transition2_spl", 16, "0 (updates only)", " f_enr_transition", " Transition Rate (3.19)", " 16"},
        {"f_enr_enrbyage_insert", 0, "", " F_EnrByAge", " Enrolment By Age Grade (Category wise)", " E-13"},
    };
    return entries;
}

std::vector<std::string> ageCountColumns() {
    std::vector<std::string> v;
    for (int cls = 1; cls <= 8; ++cls)
        for (char sex : {'B', 'G'})
            for (const auto& [age, seq] : agesOfClass(cls)) v.push_back("C" + std::to_string(cls) + "_" + age + sex);
    return v;
}

const std::vector<CountBuilder>& enrolmentBuilders() {
    static const std::vector<CountBuilder> members = all();
    return members;
}

}  // namespace tavo::enrolment
