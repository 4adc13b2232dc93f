/*
 * Builds lists of database column names, each list a Run tied to one table, and adds to a set of
 * table definitions the columns they lack. Irregular names are spelled out in strings that words()
 * splits, while names that follow a pattern of class, sex, age or group come from loops. Each run
 * is a function-local static, built at its first call and constant afterwards, so allRuns() can
 * hand out pointers to them. addRawColumns() walks those pointers, matches tables and columns
 * without regard to case, and lets isText() choose the kind of a new column. Runs may share a
 * table and even a column, because a column is looked up before it is added.
 */
#include "census/raw_columns.h"

#include <cctype>
#include <set>
#include <sstream>

#include "platform/db/text.h"
#include "platform/runtime/registry.h"

namespace tavo::census::raw {

namespace {

// Splits on any whitespace, so repeated spaces yield no empty names. The long lists are adjacent
// string literals that the compiler glues together: each piece but the last must end in a space,
// or the last name of one line and the first of the next would fuse into a single column.
std::vector<std::string> words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Appends the parts in the order given and keeps duplicates; nothing is sorted, so the order of
// the arguments is the order of the columns.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The class prefix has no leading zero: c(1) is "C1" and c(12) is "C12".
std::string c(int k) { return "C" + std::to_string(k); }

// Every class from..to, boys then girls of each: pattern(k, sex).
template <typename F>
std::vector<std::string> byClassAndSex(int from, int to, F name) {
    // The name is shaped by the caller, since tables place the separator and the sex differently.
    // For classes 9 to 12 with c(k) + "_" + s the result is C9_B, C9_G, C10_B and so on to C12_G,
    // eight names. With from above to the list is empty.
    std::vector<std::string> out;
    for (int k = from; k <= to; ++k)
        for (const char* s : {"B", "G"}) out.push_back(name(k, s));
    return out;
}

}  // namespace

// Defines an accessor for a run whose columns are a single expression. The static is initialised
// once, even when several threads make the first call together, and later calls return the same
// object. Runs that need loops follow the same scheme by hand, filling a local Run in a lambda
// that is called at once, so that the static itself can be const.
#define RUN(fn, table, ...)                        \
    const Run& fn() {                              \
        static const Run r{table, __VA_ARGS__};    \
        return r;                                  \
    }

// The runs of one table may overlap: PINCD, for instance, stands in masterFull, masterYears and
// oldMaster, all for KARVO_Master. Each list is complete for its own purpose, so a name should not
// be dropped from one because another has it.
RUN(masterIds, "KARVO_Master", words("PANCD EDUBLKCD HABITCD ACONSTCD MUNICIPALCD CITY"))
RUN(masterTypes, "KARVO_Master", words("SCHTYPE SCHTYPES SCHTYPEHS SCHMGTS SCHMGTHS"))
RUN(masterCodes, "KARVO_Master", words("CLUCD BLKCD VILCD DISTCD"))
RUN(masterFull, "KARVO_Master",
    words("PINCD DISTHQ DISTCRC ESTDYEAR LOWCLASS HIGHCLASS PPSEC_YN PPSTUDENT PPTEACHER WORKDAYS SCHRES_YN "
          "RESITYPE SCHSHI_YN NOINSPECT VISITSCRC VISITSBRC CONTI_R CONTI_E TLM_R TLM_E FUNDS_E FUNDS_R OSRC_E "
          "OSRC_R TCHSAN TCHPOS PARAPOS NTPOS MEDINSTR1 MEDINSTR2 MEDINSTR3 MEDINSTR4 SUPVAR1 SUPVAR2 SUPVAR3 "
          "SUPVAR4 SUPVAR5 SCHMNTCGRANT_R SCHMNTCGRANT_E TLE_R TLE_E POSTALADDR STDCODE1 PHONE1 MOBILE1 STDCODE2 "
          "PHONE2 MOBILE2 EMAIL WEBSITE PARASANCT_ELE TCHSANCT_SEC TCHPOSN_SEC PARASANCT_SEC PARAPOSN_SEC "
          "TCHSANCT_HSEC TCHPOSN_HSEC PARASANCT_HSEC PARAPOSN_HSEC TCHREGU_UPR TCHPARA_UPR TCHPART_UPR "
          "TCHSANCT_PR PARASANCT_PR NTSANCT_SEC NTPOSN_SEC NTSANCT_HSEC NTPOSN_HSEC ANGANWADI_YN ANGANWADI_STU "
          "ANGANWADI_TCH LATDEG LATMIN LATSEC LONDEG LONMIN LONSEC APPROACHBYROAD YEARRECOG YEARUPGRD CWSNSCH_YN "
          "VISITSRTCWSN DISTP DISTU DISTS DISTH MEDS1 MEDS2 MEDS3 MEDS4 MEDH1 MEDH2 MEDH3 MEDH4 BOARDSEC "
          "BOARDHSEC YEARRECOGS YEARRECOGH YEARUPGRDS YEARUPGRDH SCHRESUPR_YN SCHRESSEC_YN SCHRESHSEC_YN"))
RUN(masterYears, "KARVO_Master",
    words("PINCD ESTDYEAR LOWCLASS HIGHCLASS YEARRECOG YEARUPGRD BOARDSEC BOARDHSEC YEARRECOGS YEARRECOGH "
          "YEARUPGRDS YEARUPGRDH"))
RUN(rteInfo, "KARVO_RTEInfo",
    words("WORKDAYS_PR WORKDAYS_UPR SCHHRSCHILD_PR SCHHRSCHILD_UPR SCHHRSTCH_PR SCHHRSTCH_UPR CCE_YN PCR_MAINTAINED "
          "PCR_SHARED WSEC25P_APPLIED WSEC25P_ENROLLED AIDRECD STUADMITTED SMC_YN SMCMEM_M SMCMEM_F SMSPARENTS_M "
          "SMSPARENTS_F SMCNOMLOCAL_M SMCNOMLOCAL_F SMCMEETINGS SMCSDP_YN SMSCHILDREC_YN SMCBANKAC_YN SMCBANK "
          "SMCBANKBRANCH SMCACNO IFSCCODE SPLTRG_CY_ENROLLED_B SPLTRG_CY_ENROLLED_G SPLTRG_CY_PROVIDED_B "
          "SPLTRG_CY_PROVIDED_G SPLTRG_PY_ENROLLED_B SPLTRG_PY_ENROLLED_G SPLTRG_PY_PROVIDED_B SPLTRG_PY_PROVIDED_G "
          "SPLTRG_BY SPLTRG_PLACE SPLTRG_TYPE SPLTRG_TOTEV SPLTRG_EVTRND SPLTRG_MATERIAL_YN TXTBKRECD_YN TXTBKMNTH "
          "TXTBKYEAR ACSTARTMNTH SMCACNAME SPLTRNG_YN"))
RUN(smdc, "KARVO_SMDC",
    words("SMDC_YN PARENTS_M PARENTS_F LOCAL_M LOCAL_F EBMC_M EBMC_F WOMEN_M SCST_M SCST_F DEO_M DEO_F AAD_M AAD_F "
          "SUBEXP_M SUBEXP_F TCH_M TCH_F AHM_M AHM_F HM_M HM_F CP_M CP_F SMDCMEETING SIP_YN BANKAC_YN BANKNAME "
          "BANKBRANCH BANKACNO ACNAME IFSC SBC_YN AC_YN PTA_YN PTAMEETING WORKDAYS_SEC WORKDAYS_HSEC CCESEC_YN "
          "CCEHSEC_YN SMCSMDC1_YN TOT_M TOT_F"))
RUN(bldEqp, "KARVO_BldEqp",
    words("BLDSTATUS CLROOMS CLGOOD CLMAJOR CLMINOR OTHGOOD OTHMAJOR OTHMINOR TOILET_C TOILET_G ELECTRIC_YN BNDRYWALL "
          "BOOKBANK_YN PGROUND_YN BLACKBOARD ALMIRAH BOX BOOKINLIB WATER MEDCHK_YN RAMPS_YN COMPUTER BLDPUCCA "
          "BLDPPUCCA BLDKUCCHA BLDTENT CLSPUCCA CLSPPUCCA CLSKUCCHA CLSTENT ROOMSPUCCA ROOMSPPUCCA ROOMSKUCCHA "
          "ROOMSTENT ANANDCLASS SUPVAR1 SUPVAR2 SUPVAR3 SUPVAR4 SUPVAR5 SUPVAR6 SUPVAR7 SUPVAR8 SUPVAR9 SUPVAR10 "
          "CHECKBIT FURNTCH FURNSTU KITSHED CLSUNDERCONST LAND4CLS_YN TOILETT TOILETT_FUNC TOILETB TOILETB_FUNC "
          "TOILETC_FUNC TOILETG_FUNC LIBRARY_YN WATER_FUNC_YN TOTCOMP_FUNC HMROOM_YN CLGOOD_PPU CLGOOD_KUC "
          "CLGOOD_TNT CLMINOR_PPU CLMINOR_KUC CLMINOR_TNT CLMAJOR_PPU CLMAJOR_KUC CLMAJOR_TNT OTGOOD_PPU OTGOOD_KUC "
          "OTGOOD_TNT OTMINOR_PPU OTMINOR_KUC OTMINOR_TNT OTMAJOR_PPU OTMAJOR_KUC OTMAJOR_TNT CAL_YN NEWSPAPER_YN "
          "LAND4PGROUND_YN HANDRAILS CAMPUSPLAN_YN TOILETD TOILETD_FUNC BLDCOND TOTCLS9 TOTCLS10 TOTCLS11 TOTCLS12 "
          "TOTOTH9 TOTOTH10 TOTOTH11 TOTOTH12 CLSUCONST9 CLSUCONST10 CLSUCONST11 CLSUCONST12 BBOARD9 BBOARD10 "
          "BBOARD11 BBOARD12 FURN_YN9 FURN_YN10 FURN_YN11 FURN_YN12 CLGOODHS CLMINORHS CLMAJORHS OTHGOODHS "
          "OTHMINORHS OTHMAJORHS TOILETWATER_B TOILETWATER_G URINALS_B URINALS_G HANDWASH_YN LIBRARIAN_YN COMPSEC "
          "COMPSEC_FUNC COMPHS COMPHS_FUNC RAMPSNEEDED_YN HOSTELB_YN HOSTELBOYS HOSTELG_YN HOSTELGIRLS OTHROOMS "
          "COMP_FUNC CLGOODS CLMINORS CLMAJORS OTHGOODS OTHMINORS OTHMAJORS"))
RUN(mdm, "KARVO_MDM",
    words("MEALSINSCH MEALS_SUPPLIER SUPPLIER_NAME MDM_MAINTAINER TAGGED_YN KITSHED FUEL_USED WATER_YN "
          "BENEFITTED_BOYS BENEFITTED_GIRLS NPEGEL_YN KGBV_MODEL UTENSILS_YN KITDEVGRANT_YN DAYS_WITHFOOD COOK_M "
          "COOK_F INSPECT_SO INSPECT_CM MEALSERVED HANDWASH_YN HWFUN_YN"))

RUN(oldBldEqp, "KARVO_BldEqp",
    words("ELECTRIC_YN BNDRYWALL BOOKBANK_YN PGROUND_YN BLACKBOARD ALMIRAH BOX BOOKINLIB WATER MEDCHK_YN RAMPS_YN "
          "COMPUTER BLDPUCCA BLDPPUCCA BLDKUCCHA BLDTENT CLSPUCCA CLSPPUCCA CLSKUCCHA CLSTENT ROOMSPUCCA ROOMSPPUCCA "
          "ROOMSKUCCHA ROOMSTENT ANANDCLASS SUPVAR1 SUPVAR2 SUPVAR3 SUPVAR4 SUPVAR5 SUPVAR6 SUPVAR7 SUPVAR8 SUPVAR9 "
          "SUPVAR10 FURNTCH FURNSTU"))
RUN(oldBldEqp09, "KARVO_BldEqp09", words("CLSUNDERCONST LAND4CLS_YN"))
RUN(oldToilets, "KARVO_BldEqp",
    words("TOILETT TOILETT_FUNC TOILET_C TOILETC_FUNC TOILET_G TOILETG_FUNC TOILETB TOILETB_FUNC LIBRARY_YN "
          "WATER_FUNC_YN TOTCOMP_FUNC HMROOM_YN CLROOMS CLGOOD CLMAJOR CLMINOR OTHGOOD OTHMAJOR OTHMINOR CLGOOD_PPU "
          "CLGOOD_KUC CLGOOD_TNT CLMINOR_PPU CLMINOR_KUC CLMINOR_TNT CLMAJOR_PPU CLMAJOR_KUC CLMAJOR_TNT OTGOOD_PPU "
          "OTGOOD_KUC OTGOOD_TNT OTMINOR_PPU OTMINOR_KUC OTMINOR_TNT OTMAJOR_PPU OTMAJOR_KUC OTMAJOR_TNT CAL_YN"))
RUN(oldMdm, "KARVO_MDM", words("MDM_MAINTAINER KITSHED FUEL_USED WATER_YN STOREROOM_YN"))
RUN(oldMdmTail, "KARVO_MDM",
    words("NPEGEL_YN KGBV_MODEL UTENSILS_YN MDMVAR1 MDMVAR2 MDMVAR3 MDMVAR4 MDMVAR5 KITDEVGRANT_YN"))
RUN(oldMaster, "KARVO_Master",
    words("PINCD DISTHQ DISTCRC ESTDYEAR LOWCLASS HIGHCLASS PPSEC_YN PPSTUDENT PPTEACHER WORKDAYS SCHRES_YN RESITYPE "
          "SCHSHI_YN NOINSPECT VISITSCRC VISITSBRC CONTI_R CONTI_E TLM_R TLM_E FUNDS_E FUNDS_R OSRC_E OSRC_R "
          "SCHMNTCGRANT_R SCHMNTCGRANT_E TLE_R TLE_E TCHSAN TCHPOS PARAPOS NTPOS MEDINSTR1 MEDINSTR2 MEDINSTR3 "
          "MEDINSTR4 EDUBLKCD HABITCD ACONSTCD MUNICIPALCD CITY POSTALADDR STDCODE1 PHONE1 MOBILE1 STDCODE2 PHONE2 "
          "MOBILE2 EMAIL WEBSITE PARASANCT_ELE TCHSANCT_SEC TCHPOSN_SEC PARASANCT_SEC PARAPOSN_SEC TCHSANCT_HSEC "
          "TCHPOSN_HSEC PARASANCT_HSEC PARAPOSN_HSEC NTSANCT_SEC NTPOSN_SEC NTSANCT_HSEC NTPOSN_HSEC ANGANWADI_YN "
          "ANGANWADI_STU ANGANWADI_TCH"))
RUN(oldMasterSup, "KARVO_Master", words("SUPVAR1 SUPVAR2 SUPVAR3 SUPVAR4 SUPVAR5"))

namespace {
// The kinds that oldDisability() places together under each class. DUMB is left out because that
// run puts it after all the classes; oldDisability912() has it among the others and so uses a list
// of its own.
const char* const kKinds[] = {"BLIND", "DEAF", "ORTHO", "MENTAL", "OTH"};
}

// Gives 96 columns: 8 classes by 5 kinds by 2 sexes make 80, from C1_BLINDB to C8_OTHG, and the
// DUMB pairs add 16.
const Run& oldDisability() {
    static const Run r = [] {
        Run run{"KARVO_Disability", {}};
        for (int k = 1; k <= 8; ++k)
            for (const char* kind : kKinds)
                for (const char* s : {"B", "G"}) run.columns.push_back(c(k) + "_" + kind + s);
        // A separate pass, so that C1_DUMBB to C8_DUMBG follow C8_OTHG instead of standing within
        // their classes.
        for (const auto& n : byClassAndSex(1, 8, [](int k, const char* s) { return c(k) + "_DUMB" + s; }))
            run.columns.push_back(n);
        return run;
    }();
    return r;
}

// Names here have no underscore, as in C9BLINDB, unlike those of oldDisability(). The MULTI
// columns cover classes 1 to 12 and come first (24 names); the six other kinds cover only 9 to 12
// (48 names).
const Run& oldDisability912() {
    static const Run r = [] {
        Run run{"KARVO_Disability912", byClassAndSex(1, 12, [](int k, const char* s) { return c(k) + "MULTI" + s; })};
        for (int k = 9; k <= 12; ++k)
            for (const char* kind : {"BLIND", "DEAF", "DUMB", "ORTHO", "MENTAL", "OTH"})
                for (const char* s : {"B", "G"}) run.columns.push_back(c(k) + kind + s);
        return run;
    }();
    return r;
}

// The C1_SEC to C12_SEC columns reach class 12, though the counts by group stop at class 8. The
// group is the outer loop: C1_GB, C1_GG, C2_GB and on to C8_GG come before C1_CB.
const Run& oldEnrolment() {
    static const Run r = [] {
        Run run{"KARVO_Enrolment", {}};
        for (int k = 1; k <= 12; ++k) run.columns.push_back(c(k) + "_SEC");
        for (const char* g : {"G", "C", "T", "O"})
            for (const auto& n : byClassAndSex(1, 8, [g](int k, const char* s) { return c(k) + "_" + g + s; }))
                run.columns.push_back(n);
        return run;
    }();
    return r;
}

// Starts with group M for all twelve classes, C1MB to C12MG, again without an underscore.
const Run& oldEnrolment912() {
    static const Run r = [] {
        Run run{"KARVO_Enrolment912", byClassAndSex(1, 12, [](int k, const char* s) { return c(k) + "M" + s; })};
        for (const char* g : {"G", "C", "T", "O", "M"})
            for (const char* s : {"B", "G"}) run.columns.push_back(std::string("CPP") + g + s);
        // M is missing from these groups because the initial list already holds C9MB to C12MG;
        // adding it here would name those columns twice in the run.
        for (int k = 9; k <= 12; ++k)
            for (const char* g : {"G", "C", "T", "O"})
                for (const char* s : {"B", "G"}) run.columns.push_back(c(k) + g + s);
        return run;
    }();
    return r;
}

// Within a class all the boys' ages come before the girls', the reverse nesting of
// byClassAndSex(), which is why the loops are written out. The sex ends the name, as in C3_7B.
const Run& oldEnrolAge() {
    static const Run r = [] {
        Run run{"KARVO_EnrolAge", {}};
        // Lowest and highest single age of each class, both inclusive and indexed by k - 1. Class
        // 3 has 7 to 16, ten ages; with its M16 column that makes 11 names for each sex. The two
        // arrays must keep one entry for each of the eight classes.
        const int first[] = {5, 5, 7, 8, 9, 10, 11, 12};
        const int last[] = {12, 13, 16, 16, 16, 16, 16, 16};
        for (int k = 1; k <= 8; ++k)
            for (const char* s : {"B", "G"}) {
                // Only class 1 has an L5 column, placed before its ages: C1_L5B, C1_5B and on to
                // C1_12B, then the same for G.
                if (k == 1) run.columns.push_back("C1_L5" + std::string(s));
                for (int a = first[k - 1]; a <= last[k - 1]; ++a)
                    run.columns.push_back(c(k) + "_" + std::to_string(a) + s);
                // M16 follows the ages only where they run up to 16, from class 3 on; classes 1
                // and 2 end at 12 and 13.
                if (k >= 3) run.columns.push_back(c(k) + "_M16" + s);
            }
        return run;
    }();
    return r;
}

// Here the sex stands before the age, as in PPB_L5 or C9G_13, and boys and girls alternate at each
// age. There are 18 PP names (L5 and 5 to 12) and 28 for classes 9 to 12.
const Run& oldEnrolAge912() {
    static const Run r = [] {
        Run run{"KARVO_EnrolAge912", {}};
        std::vector<std::string> pp = {"L5"};
        for (int a = 5; a <= 12; ++a) pp.push_back(std::to_string(a));
        for (const auto& a : pp)
            for (const char* s : {"B", "G"}) run.columns.push_back(std::string("PP") + s + "_" + a);
        // The ages are labels, not numbers, because M14 and M16 stand among them and the list
        // shortens from five in class 9 to two in class 12.
        const std::vector<std::pair<int, std::vector<const char*>>> ages = {
            {9, {"13", "14", "M14", "16", "M16"}}, {10, {"14", "M14", "16", "M16"}}, {11, {"M14", "16", "M16"}},
            {12, {"16", "M16"}}};
        for (const auto& [k, list] : ages)
            for (const char* a : list)
                for (const char* s : {"B", "G"}) run.columns.push_back(c(k) + s + "_" + a);
        return run;
    }();
    return r;
}

// SEQNO is also named for the companion table KARVO_EnrMedInstr912, by oldMediumPair; as the
// tables differ, each gets its own column.
RUN(oldMedium, "KARVO_EnrMedInstr",
    join({words("MEDIUM SEQNO"), byClassAndSex(1, 8, [](int k, const char* s) { return c(k) + "_" + s; })}))
RUN(oldMedium912, "KARVO_EnrMedInstr912", byClassAndSex(9, 12, [](int k, const char* s) { return c(k) + "_" + s; }))
RUN(oldMediumPP, "KARVO_EnrMedInstr", words("CPP_B CPP_G"))
RUN(oldMediumPair, "KARVO_EnrMedInstr912", words("SEQNO"))

const Run& oldRepeaters() {
    static const Run r = [] {
        Run run{"KARVO_Repeaters", {}};
        for (const char* why : {"FAIL", "ABS", "READ"})
            for (const auto& n : byClassAndSex(1, 8, [why](int k, const char* s) { return c(k) + "_" + why + s; }))
                run.columns.push_back(n);
        return run;
    }();
    return r;
}

// The sex stands before the reason or group, without an underscore: C9BFAIL, C1BSC. The reasons
// cover classes 9 to 12 (24 names), while SC and ST cover 1 to 12 (48 names).
const Run& oldRepeaters912() {
    static const Run r = [] {
        Run run{"KARVO_Repeaters912", {}};
        for (int k = 9; k <= 12; ++k)
            for (const char* why : {"FAIL", "ABS", "READ"})
                for (const char* s : {"B", "G"}) run.columns.push_back(c(k) + s + why);
        for (const char* g : {"SC", "ST"})
            for (const auto& n : byClassAndSex(1, 12, [g](int k, const char* s) { return c(k) + s + g; }))
                run.columns.push_back(n);
        return run;
    }();
    return r;
}

RUN(oldTeacher, "KARVO_Teacher",
    words("TCHCD SLNO TCHNAME SEX DOB CASTE CATEGORY YOJ QUAL_ACAD QUAL_PROF CLS_TAUGHT MAIN_TAUGHT1 MATH_UPTO "
          "ENG_UPTO TRN_BRC TRN_CRC TRN_DIET TRN_OTHER NONTCH_ASS MAIN_TAUGHT2 SUPVAR1 SUPVAR2 SUPVAR3 SUPVAR4 SUPVAR5 "
          "SUPVAR6 SUPVAR7 SUPVAR8 SUPVAR9 SUPVAR10 WORKINGSINCE POST_STATUS DISABILITY_TYPE DEPUTATION_YN "
          "SCIENCEUPTO CWSNTRAINED_YN"))

#undef RUN

const std::vector<const Run*>& allRuns() {
    // A new run must be entered here too, or addRawColumns() will not see its columns. The order
    // matters: where several runs fill one table, the missing columns are appended in this
    // sequence.
    static const std::vector<const Run*> all = {
        &masterIds(),     &masterTypes(),      &masterCodes(),     &masterFull(),      &masterYears(),
        &rteInfo(),       &smdc(),             &bldEqp(),          &mdm(),             &oldBldEqp(),
        &oldBldEqp09(),   &oldToilets(),       &oldMdm(),          &oldMdmTail(),      &oldMaster(),
        &oldMasterSup(),  &oldDisability(),    &oldDisability912(), &oldEnrolment(),   &oldEnrolment912(),
        &oldEnrolAge(),   &oldEnrolAge912(),   &oldMedium(),       &oldMedium912(),    &oldMediumPP(),    &oldMediumPair(),
        &oldRepeaters(),  &oldRepeaters912(),  &oldTeacher()};
    return all;
}

// Decides by the column's name alone, whatever its table. A name outside the set counts as a
// number, so a new text column has to be entered here, in capitals, because the argument is raised
// to capitals before the lookup.
bool isText(const std::string& column) {
    static const std::set<std::string> text = {
        "EDUBLKCD", "HABITCD",  "ACONSTCD",  "MUNICIPALCD", "CITY",          "POSTALADDR", "STDCODE1",
        "PHONE1",   "MOBILE1",  "STDCODE2",  "PHONE2",      "MOBILE2",       "EMAIL",      "WEBSITE",
        "SMCBANK",  "SMCBANKBRANCH", "SMCACNO", "IFSCCODE", "SMCACNAME",     "BANKNAME",   "BANKBRANCH",
        "BANKACNO", "ACNAME",   "IFSC",      "SUPPLIER_NAME", "SPLTRG_PLACE"};
    // The set named text does not hide the namespace text: a name before :: is looked up among
    // namespaces and types only.
    return text.count(text::upper(column)) > 0;
}

// Changes the definitions in place and may be repeated: a second call finds the columns already
// there and adds nothing. Columns defined beforehand keep their type and position.
void addRawColumns(std::vector<db::TableDef>& tables) {
    for (const Run* run : allRuns()) {
        // The pointer into tables stays valid because only the columns of a table grow here, never
        // tables itself. The search runs to the end, so of several definitions with the same name
        // the last is taken.
        db::TableDef* t = nullptr;
        for (auto& candidate : tables)
            if (text::lower(candidate.name) == text::lower(run->table)) t = &candidate;
        // A run whose table is not among the definitions is passed over without an error.
        if (!t) continue;
        for (const std::string& col : run->columns) {
            bool have = false;
            // The columns are read afresh for each name, including those just appended, so a name
            // repeated within a run or in a later run of the same table is added once.
            for (const auto& existing : t->columns) have = have || text::lower(existing.name) == text::lower(col);
            if (!have) t->columns.push_back(isText(col) ? db::vchr(col, 100) : db::num(col, 9));
        }
    }
}

}  // namespace tavo::census::raw
