/*
 * Turns one hand-written table into the ordered list of builder runs, the numbered log labels and
 * the per-category report totals. The table's entries are first merged into a checked list of
 * labels by number. The run rows then take their report numbers from that list, and the totals and
 * printed labels are counted from it too, so a change to one entry can shift all of them. Each
 * list is built on its first use and kept for the life of the program, and callers get references
 * to it. The base-table builder is the exception: its name is chosen from the year, not from the
 * table.
 */
#include "compile/builder_sets.h"
#include <map>
#include <optional>
#include <stdexcept>
#include "platform/db/academic_year.h"

namespace tavo::compile {
namespace {

// The label a row logs after its builder: its counter category (0: the row makes no progress
// calls), its number in the log and its name. The rows that log one label give it alike.
struct Label {
    int category = 0;
    // 0 means no label: labelsByNumber() skips the entry and its report number stays 0.
    int number = 0;
    const char* name = "";
};

// A row of the table; a row without a set only gives a label of the log that no row of the run
// logs.
struct Entry {
    // Empty for a log-only entry: builderRows() leaves it out, but its label still counts in
    // reportTotal() and in the report numbers of later labels.
    std::optional<BuilderSet> set;
    const char* builder;
    BuilderArgs args;
    Label label;
    int group = 0;
};

// The empty builder name and BuilderArgs::None are only fillers here, since an entry without a set
// never becomes a row.
Entry logOnly(int category, int number, const char* name) {
    return {std::nullopt, "", BuilderArgs::None, {category, number, name}};
}

// The one table of the builder sets: the rows in the order they run, then the labels no row logs.
// The labels, the report totals of the counter (the labels of each category) and each row's
// report number (its label's place among the labels of its category) follow from it.
const std::vector<Entry>& table() {
    using S = BuilderSet;
    using A = BuilderArgs;
    // The position of an entry with a set decides its row number, so inserting one renumbers the
    // rows after it. The AnaExam entries have a second use: censusWrites() looks up their builder
    // names here and returns no list for them, so a builder added under that set is treated the
    // same way. The AnaSchool entry has no builder name because baseTableBuilder() gives it.
    static const std::vector<Entry> rows = {
        {S::Grading, "f_sch_schgrade_2k6", A::Year, {1, 1, "F_Sch_AnaRepByMCR"}},
        {S::EdiSchool, "f_sch_bycat", A::Year, {1, 1, "F_Sch_AnaRepByMCR"}},
        {S::EdiSchool, "f_sch_bytchrar", A::Year, {1, 2, "F_Sch_Bycat"}},
        {S::EdiSchool, "f_sch_byscr40", A::Year, {1, 3, "F_Sch_Bycrcdistance"}},
        {S::EdiSchool, "f_sch_withctoilet", A::Year, {1, 4, "F_Sch_Byhqdistance"}},
        {S::EdiSchool, "f_sch_withgtoilet", A::Year, {1, 5, "F_Sch_estd1994"}},
        {S::EdiSchool, "f_sch_bywater", A::Year, {1, 6, "F_Sch_withbndrywall"}},
        {S::EdiSchool, "f_sch_byptr40", A::Year, {1, 7, "F_Sch_Bybuildingtype"}},
        {S::EdiSchool, "f_sch_by1tchenrmore15", A::Year, {1, 8, "F_Sch_Bycls"}},
        {S::EdiSchool, "f_sch_bynoftch", A::Year, {1, 9, "F_Sch_Byenr"}},
        {S::EdiSchool, "f_sch_withenr", A::Year, {1, 9, "F_Sch_Byenr"}},
        {S::EdiTeacher, "f_tch_byschcat", A::Year, {1, 1, "F_Sch_AnaRepByMCR"}},
        {S::EdiTeacher, "f_tch_byprofqual", A::Year, {1, 2, "F_Sch_Bycat"}},
        {S::EdiTeacher, "f_tch_ptrbyschcat", A::Year, {1, 3, "F_Sch_Bycrcdistance"}},
        {S::EdiTeacher, "f_tch_clsbyschcat", A::Year, {1, 4, "F_Sch_Byhqdistance"}},
        {S::EdiEnrolment, "f_enr_pup", A::Year, {1, 1, "F_Sch_AnaRepByMCR"}},
        {S::EdiEnrolment, "f_enr_scst", A::Year, {1, 2, "F_Sch_Bycat"}},
        {S::EdiEnrolment, "f_enr_exam", A::Year, {1, 3, "F_Sch_Bycrcdistance"}},
        {S::EdiEnrolment, "f_enr_repeaters", A::Year, {1, 4, "F_Sch_Byhqdistance"}},
        {S::AnaSchool, "", A::Year, {1, 1, "F_Sch_AnaRepByMCR"}},
        {S::AnaExam, "f_create_views_examresult", A::None, {}},
        {S::AnaExam, "f_create_views_repbyreason", A::None, {}},
        {S::AnaExam, "f_transfer_karvo2karvo", A::YearAndDistrict, {}},
        {S::AnaEnrolment, "f_enr_pup", A::Year, {3, 50, "F_Enr_pup"}, 1},
        {S::AnaEnrolment, "f_enr_enrbyage", A::Year, {3, 64, "f_enr_enrbyage_insert"}, 2},
        {S::AnaEnrolment, "f_enr_scst", A::Year, {3, 58, "F_Enr_scst"}, 3},
        {S::AnaEnrolment, "f_enr_singtch", A::Year, {3, 59, "F_Enr_singtch"}, 4},
        {S::AnaEnrolment, "f_enr_repeaters", A::Year, {3, 63, "Flow Rates"}, 5},
        {S::AnaEnrolment, "f_enr_transition", A::Year, {3, 60, "F_Enr_transition"}, 6},
        {S::AnaEnrolment, "f_enr_transition2", A::Year, {3, 61, "F_Enr_transition2"}, 6},
        {S::AnaEnrolment, "f_enr_transition_spl", A::Year, {3, 66, "F_Sch_ByCat67"}, 6},
        {S::AnaEnrolment, "f_enr_transition2_spl", A::Year, {3, 67, "F_Sch_ByNofTch_TchMoreThan0"}, 6},
        {S::AnaEnrolment, "f_enr_disability", A::Year, {3, 51, "F_Enr_disability"}, 7},
        {S::AnaEnrolment, "f_enr_disability_nature", A::Year, {3, 65, "F_Sch_StateSum"}, 7},
        {S::AnaEnrolment, "f_enr_exam", A::Year, {3, 52, "F_Enr_exam"}, 8},
        {S::AnaEnrolment, "f_enr_scrmore60", A::Year, {3, 57, "F_Enr_scrmore60"}, 9},
        {S::AnaEnrolment, "f_enr_schwthotbbrd", A::Year, {3, 55, "F_Enr_schwthotbbrd"}, 10},
        {S::AnaEnrolment, "f_enr_schwthotbld", A::Year, {3, 56, "F_Enr_schwthotbld"}, 10},
        {S::AnaEnrolment, "f_enr_overage", A::Year, {3, 53, "F_Enr_overage"}, 11},
        {S::AnaEnrolment, "f_enr_underage", A::Year, {3, 62, "F_Enr_underage"}, 11},
        {S::AnaEnrolment, "f_enr_ppstudent", A::Year, {3, 54, "F_Enr_ppstudent"}, 11},
        logOnly(1, 10, "F_Sch_Bytchrar"),
        logOnly(1, 11, "F_Sch_Byinstrdays"),
        logOnly(1, 12, "F_Sch_withppf"),
        logOnly(1, 13, "F_Sch_shiftsch"),
        logOnly(1, 14, "F_Sch_ByResi"),
        logOnly(1, 15, "F_Sch_ByPtr100"),
        logOnly(1, 16, "F_Sch_BySCR60"),
        logOnly(1, 17, "F_Sch_withoutbboard"),
        logOnly(1, 18, "F_Sch_withwater"),
        logOnly(1, 19, "F_Sch_withctoilet"),
        logOnly(1, 20, "F_Sch_withgtoilet"),
        logOnly(1, 21, "F_Sch_withelect"),
        logOnly(1, 22, "F_Sch_withramps"),
        logOnly(1, 23, "F_Sch_withbbank"),
        logOnly(1, 24, "F_Sch_withcomp"),
        logOnly(1, 25, "F_Sch_withpground"),
        logOnly(1, 26, "F_Sch_withmedcheck"),
        logOnly(1, 27, "F_Sch_Byclscond_good, F_Sch_Byclscond_minor, F_Sch_Byclscond_major, F_Sch_Byclscond_totcls"),
        logOnly(1, 28, "F_Sch_withsdevgrant"),
        logOnly(1, 29, "F_Sch_withtlmgrant"),
        logOnly(1, 30, "F_Sch_withglvlbboard"),
        logOnly(1, 31, "F_Sch_inspected"),
        logOnly(1, 32, "F_Sch_crcvisited"),
        logOnly(1, 33, "F_Sch_Bynoftch"),
        logOnly(1, 34, "F_Sch_AvgInstrDays"),
        logOnly(1, 35, "F_Sch_ByValue9"),
        logOnly(2, 36, "F_Tch_Byschcat"),
        logOnly(2, 37, "F_Tch_paratchByschcat"),
        logOnly(2, 38, "F_Tch_Bytrained"),
        logOnly(2, 39, "F_Tch_ByAge"),
        logOnly(2, 40, "F_Tch_Bytchcat"),
        logOnly(2, 41, "F_Tch_ByEduQual"),
        logOnly(2, 42, "F_Tch_ByProfQual"),
        logOnly(2, 43, "F_Tch_Byprofqual_regular"),
        logOnly(2, 44, "F_Tch_ByEduQual_Para"),
        logOnly(2, 45, "F_Tch_ByEduQual_Regular"),
        logOnly(2, 46, "F_Tch_ByCaste"),
        logOnly(2, 47, "F_Tch_ByMaths"),
        logOnly(2, 48, "F_Tch_ByEnglish"),
        logOnly(2, 49, "F_Tch_ByProfQual_Para"),
        logOnly(1, 68, "F_Sch_Estd1994_WithBldg"),
        logOnly(1, 69, "F_SchWithHM"),
        logOnly(2, 70, "F_Tch_ByTrained_XcludingPara"),
        logOnly(1, 71, "F_Sch_WithOutBldg"),
        logOnly(1, 72, "F_Sch_ByBuildingStatus"),
        logOnly(1, 73, "F_Sch_ByWater"),
        logOnly(1, 74, "F_Sch_ByWater"),
        logOnly(1, 75, "F_Sch_ByWater"),
        logOnly(1, 76, "F_Sch_ByWater"),
    };
    return rows;
}

// The labels of the table by number: numbered from 1 without a gap, each number with one name
// and one category wherever it stands.
const std::vector<Label>& labelsByNumber() {
    // If a check below throws, the static stays unset and the next call builds and checks again,
    // so a bad table fails on every use and not just the first.
    static const std::vector<Label> labels = [] {
        std::map<int, Label> byNumber;
        for (const Entry& e : table()) {
            if (!e.label.number) continue;
            const auto [it, added] = byNumber.emplace(e.label.number, e.label);
            // emplace keeps the first entry of a number, so a repeat is compared with that one.
            // The names are compared as text, because comparing the char pointers would compare
            // addresses. Only the number has to be unique: 73 to 76 share the name F_Sch_ByWater
            // and pass.
            if (!added && (std::string(it->second.name) != e.label.name || it->second.category != e.label.category))
                throw std::logic_error("builder label " + std::to_string(e.label.number) + " is given twice, unlike");
        }
        std::vector<Label> out;
        for (const auto& [number, l] : byNumber) {
            // The map gives the numbers in rising order, so each must be one more than the labels
            // already taken. With 1, 2 and 4, out holds two labels when 4 arrives, 4 is not 3, and
            // label 3 is reported missing. The check also makes label n stand at index n - 1.
            if (number != static_cast<int>(out.size()) + 1)
                throw std::logic_error("builder label " + std::to_string(out.size() + 1) + " is missing");
            out.push_back(l);
        }
        return out;
    }();
    return labels;
}

}  // namespace

const std::vector<BuilderRow>& builderRows() {
    static const std::vector<BuilderRow> rows = [] {
        std::vector<BuilderRow> out;
        for (const Entry& e : table()) {
            // Skipped before anything is counted, so log-only entries leave no gap in the row
            // numbers.
            if (!e.set) continue;
            int repno = 0;
            // Counts the labels of the row's category up to and including its own. f_enr_enrbyage
            // has label 64 in category 3, whose labels start at 50, so it gets 15 although it is
            // the second row of its set. Rows that share a label share the number: f_sch_bynoftch
            // and f_sch_withenr both get 9.
            if (e.label.number)
                for (const Label& l : labelsByNumber())
                    if (l.category == e.label.category && l.number <= e.label.number) ++repno;
            // The values are matched to BuilderRow by position, so their order must follow its
            // fields; several neighbours are ints, and a swap would still compile. The row number
            // is taken before the push, so it starts at 1.
            out.push_back({static_cast<int>(out.size()) + 1, *e.set, e.builder, e.args, e.label.category, repno,
                           e.label.number, e.group});
        }
        return out;
    }();
    return rows;
}

// censusWrites() knows both names by their text and reports KARVO_TotEnrolment as written for
// them, so a further format needs its name added there as well.
const char* baseTableBuilder(const std::string& year) {
    return year::atLeast(year, "2012-13") ? "f_sch_anarepbymcr_2012" : "f_sch_anarepbymcr_2k6";
}

// Counts labels, not rows, so it includes those that no row logs: category 1 gives 43, category 2
// gives 15 and category 3 gives 18, together the 76 labels. It is therefore the highest report
// number a row of the category can have.
int reportTotal(int category) {
    if (category == 0) return 0;
    int total = 0;
    for (const Label& l : labelsByNumber())
        if (l.category == category) ++total;
    return total;
}

const std::vector<std::string>& builderLabels() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out;
        // Label 50 becomes "50 - F_Enr_pup", found at index 49.
        for (const Label& l : labelsByNumber()) out.push_back(std::to_string(l.number) + " - " + l.name);
        return out;
    }();
    return labels;
}

}  // namespace tavo::compile
