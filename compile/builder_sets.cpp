#include "compile/builder_sets.h"
#include "platform/db/academic_year.h"

namespace tavo::compile {
const std::vector<BuilderRow>& builderRows() {
    using S = BuilderSet;
    using A = BuilderArgs;
    static const std::vector<BuilderRow> rows = {
        {1, S::Grading, "f_sch_schgrade_2k6", A::Year, 1, 1, 1, 0},
        {2, S::EdiSchool, "f_sch_bycat", A::Year, 1, 1, 1, 0},
        {3, S::EdiSchool, "f_sch_bytchrar", A::Year, 1, 2, 2, 0},
        {4, S::EdiSchool, "f_sch_byscr40", A::Year, 1, 3, 3, 0},
        {5, S::EdiSchool, "f_sch_withctoilet", A::Year, 1, 4, 4, 0},
        {6, S::EdiSchool, "f_sch_withgtoilet", A::Year, 1, 5, 5, 0},
        {7, S::EdiSchool, "f_sch_bywater", A::Year, 1, 6, 6, 0},
        {8, S::EdiSchool, "f_sch_byptr40", A::Year, 1, 7, 7, 0},
        {9, S::EdiSchool, "f_sch_by1tchenrmore15", A::Year, 1, 8, 8, 0},
        {10, S::EdiSchool, "f_sch_bynoftch", A::Year, 1, 9, 9, 0},
        {11, S::EdiSchool, "f_sch_withenr", A::Year, 1, 9, 9, 0},
        {12, S::EdiTeacher, "f_tch_byschcat", A::Year, 1, 1, 1, 0},
        {13, S::EdiTeacher, "f_tch_byprofqual", A::Year, 1, 2, 2, 0},
        {14, S::EdiTeacher, "f_tch_ptrbyschcat", A::Year, 1, 3, 3, 0},
        {15, S::EdiTeacher, "f_tch_clsbyschcat", A::Year, 1, 4, 4, 0},
        {16, S::EdiEnrolment, "f_enr_pup", A::Year, 1, 1, 1, 0},
        {17, S::EdiEnrolment, "f_enr_scst", A::Year, 1, 2, 2, 0},
        {18, S::EdiEnrolment, "f_enr_exam", A::Year, 1, 3, 3, 0},
        {19, S::EdiEnrolment, "f_enr_repeaters", A::Year, 1, 4, 4, 0},
        {20, S::AnaSchool, "", A::Year, 1, 1, 1, 0},
        {21, S::AnaExam, "f_create_views_examresult", A::None, 0, 0, 0, 0},
        {22, S::AnaExam, "f_create_views_repbyreason", A::None, 0, 0, 0, 0},
        {23, S::AnaExam, "f_transfer_karvo2karvo", A::YearAndDistrict, 0, 0, 0, 0},
        {24, S::AnaEnrolment, "f_enr_pup", A::Year, 3, 1, 50, 1},
        {25, S::AnaEnrolment, "f_enr_enrbyage", A::Year, 3, 15, 64, 2},
        {26, S::AnaEnrolment, "f_enr_scst", A::Year, 3, 9, 58, 3},
        {27, S::AnaEnrolment, "f_enr_singtch", A::Year, 3, 10, 59, 4},
        {28, S::AnaEnrolment, "f_enr_repeaters", A::Year, 3, 14, 63, 5},
        {29, S::AnaEnrolment, "f_enr_transition", A::Year, 3, 11, 60, 6},
        {30, S::AnaEnrolment, "f_enr_transition2", A::Year, 3, 12, 61, 6},
        {31, S::AnaEnrolment, "f_enr_transition_spl", A::Year, 3, 17, 66, 6},
        {32, S::AnaEnrolment, "f_enr_transition2_spl", A::Year, 3, 18, 67, 6},
        {33, S::AnaEnrolment, "f_enr_disability", A::Year, 3, 2, 51, 7},
        {34, S::AnaEnrolment, "f_enr_disability_nature", A::Year, 3, 16, 65, 7},
        {35, S::AnaEnrolment, "f_enr_exam", A::Year, 3, 3, 52, 8},
        {36, S::AnaEnrolment, "f_enr_scrmore60", A::Year, 3, 8, 57, 9},
        {37, S::AnaEnrolment, "f_enr_schwthotbbrd", A::Year, 3, 6, 55, 10},
        {38, S::AnaEnrolment, "f_enr_schwthotbld", A::Year, 3, 7, 56, 10},
        {39, S::AnaEnrolment, "f_enr_overage", A::Year, 3, 4, 53, 11},
        {40, S::AnaEnrolment, "f_enr_underage", A::Year, 3, 13, 62, 11},
        {41, S::AnaEnrolment, "f_enr_ppstudent", A::Year, 3, 5, 54, 11},
    };
    return rows;
}

const char* baseTableBuilder(const std::string& year) {
    return year::atLeast(year, "2012-13") ? "f_sch_anarepbymcr_2012" : "f_sch_anarepbymcr_2k6";
}

int reportTotal(int category) {
    switch (category) {
        case 1: return 43;
        case 2: return 15;
        case 3: return 18;
        default: return 0;
    }
}

const std::vector<std::string>& builderLabels() {
    static const std::vector<std::string> labels = {
        "1 - F_Sch_AnaRepByMCR",
        "2 - F_Sch_Bycat",
        "3 - F_Sch_Bycrcdistance",
        "4 - F_Sch_Byhqdistance",
        "5 - F_Sch_estd1994",
        "6 - F_Sch_withbndrywall",
        "7 - F_Sch_Bybuildingtype",
        "8 - F_Sch_Bycls",
        "9 - F_Sch_Byenr",
        "10 - F_Sch_Bytchrar",
        "11 - F_Sch_Byinstrdays",
        "12 - F_Sch_withppf",
        "13 - F_Sch_shiftsch",
        "14 - F_Sch_ByResi",
        "15 - F_Sch_ByPtr100",
        "16 - F_Sch_BySCR60",
        "17 - F_Sch_withoutbboard",
        "18 - F_Sch_withwater",
        "19 - F_Sch_withctoilet",
        "20 - F_Sch_withgtoilet",
        "21 - F_Sch_withelect",
        "22 - F_Sch_withramps",
        "23 - F_Sch_withbbank",
        "24 - F_Sch_withcomp",
        "25 - F_Sch_withpground",
        "26 - F_Sch_withmedcheck",
        "27 - F_Sch_Byclscond_good, F_Sch_Byclscond_minor, F_Sch_Byclscond_major, F_Sch_Byclscond_totcls",
        "28 - F_Sch_withsdevgrant",
        "29 - F_Sch_withtlmgrant",
        "30 - F_Sch_withglvlbboard",
        "31 - F_Sch_inspected",
        "32 - F_Sch_crcvisited",
        "33 - F_Sch_Bynoftch",
        "34 - F_Sch_AvgInstrDays",
        "35 - F_Sch_ByValue9",
        "36 - F_Tch_Byschcat",
        "37 - F_Tch_paratchByschcat",
        "38 - F_Tch_Bytrained",
        "39 - F_Tch_ByAge",
        "40 - F_Tch_Bytchcat",
        "41 - F_Tch_ByEduQual",
        "42 - F_Tch_ByProfQual",
        "43 - F_Tch_Byprofqual_regular",
        "44 - F_Tch_ByEduQual_Para",
        "45 - F_Tch_ByEduQual_Regular",
        "46 - F_Tch_ByCaste",
        "47 - F_Tch_ByMaths",
        "48 - F_Tch_ByEnglish",
        "49 - F_Tch_ByProfQual_Para",
        "50 - F_Enr_pup",
        "51 - F_Enr_disability",
        "52 - F_Enr_exam",
        "53 - F_Enr_overage",
        "54 - F_Enr_ppstudent",
        "55 - F_Enr_schwthotbbrd",
        "56 - F_Enr_schwthotbld",
        "57 - F_Enr_scrmore60",
        "58 - F_Enr_scst",
        "59 - F_Enr_singtch",
        "60 - F_Enr_transition",
        "61 - F_Enr_transition2",
        "62 - F_Enr_underage",
        "63 - Flow Rates",
        "64 - f_enr_enrbyage_insert",
        "65 - F_Sch_StateSum",
        "66 - F_Sch_ByCat67",
        "67 - F_Sch_ByNofTch_TchMoreThan0",
        "68 - F_Sch_Estd1994_WithBldg",
        "69 - F_SchWithHM",
        "70 - F_Tch_ByTrained_XcludingPara",
        "71 - F_Sch_WithOutBldg",
        "72 - F_Sch_ByBuildingStatus",
        "73 - F_Sch_ByWater",
        "74 - F_Sch_ByWater",
        "75 - F_Sch_ByWater",
        "76 - F_Sch_ByWater",
    };
    return labels;
}

}  // namespace tavo::compile
