/*
 * Describes the result tables as data: small helpers make column lists, one function per table
 * adds its name, key columns and key name, and resultTables collects them once, in creation order.
 * resultTable searches that list by name, while laterColumns lists apart the columns an older copy
 * may lack. Nothing here runs a statement. A column named both in a table function and in
 * laterColumns has to be changed in both places, or fresh and completed copies drift apart.
 */
#include "catalogue/result_tables.h"

#include <strings.h>

#include <string>

#include "census/tables.h"

namespace tavo::catalogue {

using db::chr;
using db::ColumnDef;
using db::notNull;
using db::num;
using db::TableDef;
using db::vchr;
using db::withDefault;

namespace {

ColumnDef nn(ColumnDef c) { return notNull(std::move(c)); }
// With the default, a row inserted without naming the column holds 0 and not null; a null given
// explicitly is still stored as null.
ColumnDef zero(ColumnDef c) { return withDefault(std::move(c), "0"); }

// The tables that start with this pair also use it as their primary key, so a school has at most
// one row a year in each of them.
std::vector<ColumnDef> schoolYearKey() { return {nn(chr("SCHCD", 11)), nn(chr("AC_YEAR", 7))}; }

// The six key columns of the school and teacher count tables.
std::vector<ColumnDef> countKey() {
    // This is the order of the columns in the table. The primary keys name the same six in another
    // order, beginning with REPID.
    return {nn(chr("DISTCD", 6)), nn(chr("AC_YEAR", 7)), nn(num("MGTID", 2)),
            nn(num("RURURB", 1)), nn(num("REPID", 2)),   nn(num("SEQID", 2))};
}

// The second list is taken by value, so that a braced list can be passed and its columns moved out
// instead of copied.
void append(std::vector<ColumnDef>& to, std::vector<ColumnDef> more) {
    for (auto& c : more) to.push_back(std::move(c));
}

TableDef anaRepInfo() {
    // A report code is unique only within its category: the key is the pair, so two categories may
    // both have a code 1.
    return {"KARVO_R_AnaRepInfo",
            {nn(num("REP_CAT", 2)), nn(num("REP_CODE", 3)), vchr("REP_CATEGORY", 40), vchr("REP_TITLE", 60),
             vchr("REP_DESC", 254), num("REP_ARG", 5)},
            {"REP_CAT", "REP_CODE"},
            "PK_KARVO_R_AnaRepInfo"};
}

TableDef anaRepByMcr() {
    std::vector<ColumnDef> c = schoolYearKey();
    // The three classifying columns are NOT NULL without a default, so an insert has to supply
    // them; the counts may be left out and then hold 0.
    append(c, {nn(num("SCHCAT", 2)), nn(num("SCHMGT", 2)), nn(num("RURURB", 1)), zero(num("TOT_CLS", 4)),
               zero(num("ENR_B", 5)), zero(num("ENR_G", 5)), zero(num("TCH_M", 4)), zero(num("TCH_F", 4)),
               zero(num("TCH_NR", 4)), zero(num("ENR9_B", 4)), zero(num("ENR9_G", 4)), chr("CluCd", 10)});
    // The class-room columns a later release added; a fresh table carries them in the same order.
    for (const char* n : {"CLS9", "CLS10", "CLS11", "CLS12", "CLS1to8"}) c.push_back(zero(num(n, 4, 0)));
    return {"KARVO_R_AnaRepByMCR", c, {"SCHCD", "AC_YEAR"}, "PK_KARVO_R_ANAREPBYMCR"};
}

// A builder deletes and rewrites the rows of its own report for one district and year, and a
// report reads one report's rows: the count tables' keys lead with the report, the year and the
// block, so those rows lie together in the key's index and a builder's commit writes few pages.
TableDef sRepByMcr() {
    std::vector<ColumnDef> c = countKey();
    // CAT9 stands between CAT5 and CAT6, so a column's position does not follow its number. An
    // insert that gives values by position has to keep this order.
    for (const char* n : {"CAT1", "CAT2", "CAT3", "CAT4", "CAT5", "CAT9", "CAT6", "CAT7", "CAT8", "CAT10", "CAT11",
                          "CAT12", "CAT13", "CAT14", "CAT15"})
        c.push_back(num(n, 10));
    return {"KARVO_R_SRepByMCR", c, {"REPID", "AC_YEAR", "DISTCD", "MGTID", "RURURB", "SEQID"},
            "PK_KARVO_R_SREPBYMCR"};
}

TableDef tRepByMcr() {
    std::vector<ColumnDef> c = countKey();
    auto sexPair = [&](int cat) {
        c.push_back(num("CAT" + std::to_string(cat) + "_M", 10));
        c.push_back(num("CAT" + std::to_string(cat) + "_F", 10));
    };
    for (int cat : {1, 2, 3, 4, 5, 9}) sexPair(cat);
    // SEX9 is a single column, not a pair, and follows CAT9_F. The table has 6 + 12 + 1 + 18 = 37
    // columns.
    c.push_back(num("SEX9", 10));
    for (int cat : {6, 7, 8, 10, 11, 12, 13, 14, 15}) sexPair(cat);
    return {"KARVO_R_TRepByMCR", c, {"REPID", "AC_YEAR", "DISTCD", "MGTID", "RURURB", "SEQID"},
            "PK_KARVO_R_TREPBYMCR"};
}

TableDef eRepByMcr() {
    // These columns are written out because countKey does not fit: there is a CATID as well, and
    // the column called RURURB there is RURID here.
    std::vector<ColumnDef> c = {nn(chr("DISTCD", 6)), nn(chr("AC_YEAR", 7)), nn(num("MGTID", 2)),
                                nn(num("CATID", 2)),  nn(num("RURID", 1)),   nn(num("REPID", 2)),
                                nn(num("SEQID", 2))};
    // Gives C1_B, C1_G up to C8_B, C8_G. They have no default, so a cell that is not written is
    // null and not 0.
    for (int cls = 1; cls <= 8; ++cls) {
        c.push_back(num("C" + std::to_string(cls) + "_B", 10));
        c.push_back(num("C" + std::to_string(cls) + "_G", 10));
    }
    // The year's grid, 2.8 million rows of 50,000 schools, written and read by its key: on SQLite
    // one b-tree (each row written once, a re-compile's look-up finding the row itself).
    TableDef t{"KARVO_R_ERepByMCR",
               c,
               {"REPID", "AC_YEAR", "DISTCD", "MGTID", "CATID", "RURID", "SEQID"},
               "PK_KARVO_R_EREPBYMCR"};
    t.rowsInKey = true;
    return t;
}

TableDef schGrade() {
    std::vector<ColumnDef> c = schoolYearKey();
    append(c, {nn(num("SCHCAT", 2)), nn(num("SCHMGT", 2)), nn(num("RURURB", 1)), chr("CLUCD", 10)});
    for (const char* n : {"V1_ENROLLMENT", "V2_REPEATERS", "V3_DROPOUT", "V4_TOTPASSED", "V5_TCHATTENDANCE",
                          "V6_TCHTRAINING", "V7_NEWADMISSION", "V8_NVRENROLLED", "V9_NOOFVISITS", "V10_CLSMAJOR",
                          "V11_MEDCHECKUP", "V12_PTR", "V13_SCR", "V14_TOILETC", "V15_WATER", "V16_PGROUND",
                          "V17_BOOKBANK", "V18_FURNSTUDENT", "V19_FURNTEACHER", "V20_GRANTSEXPEND"})
        c.push_back(num(n, 2));
    c.push_back(num("TOTMARKS", 3));
    c.push_back(chr("GRADE", 1));
    return {"KARVO_R_SchGrade", c, {"SCHCD", "AC_YEAR"}, "PK_KARVO_R_SCHGRADE_X"};
}

TableDef totEnrolment() {
    std::vector<ColumnDef> c = schoolYearKey();
    // Gives C1_TOTB, C1_TOTG up to C12_TOTG, 24 columns after the key. laterColumns repeats those
    // of classes 9 to 12 and has to agree with them.
    for (int cls = 1; cls <= 12; ++cls) {
        const std::string s = "C" + std::to_string(cls);
        c.push_back(zero(num(s + "_TOTB", 5, 0)));
        // Girls of class 12 came with the later columns and, alone among the counts, without a default.
        c.push_back(cls == 12 ? num(s + "_TOTG", 5, 0) : zero(num(s + "_TOTG", 5, 0)));
    }
    return {"KARVO_TotEnrolment", c, {"SCHCD", "AC_YEAR"}, "PK_KARVO_TOTENROLMENT"};
}

// Each stem gives two columns: BLIND becomes BLIND_B and BLIND_G. The key name is a parameter
// because it cannot be derived from the table name: the key of KARVO_TotPIncentives starts with
// PK_KARV_.
TableDef schoolCounts(std::string name, std::string keyName, std::initializer_list<const char*> stems) {
    std::vector<ColumnDef> c = schoolYearKey();
    for (const char* s : stems) {
        c.push_back(zero(num(std::string(s) + "_B", 5, 0)));
        c.push_back(zero(num(std::string(s) + "_G", 5, 0)));
    }
    return {std::move(name), c, {"SCHCD", "AC_YEAR"}, std::move(keyName)};
}

TableDef eRepByMcrByAge() {
    // One wide row holds a district's whole year: the two key columns and 138 counts, all with
    // default 0.
    std::vector<ColumnDef> c = {nn(chr("DISTCD", 6)), nn(chr("AC_YEAR", 7))};
    struct Cls {
        int cls, from, to;
        bool below5, over16;
    };
    // Class, first and last single age, and the open-ended age bands the census form has.
    const Cls classes[] = {{1, 5, 12, true, false}, {2, 5, 13, false, false}, {3, 7, 16, false, true},
                           {4, 8, 16, false, true}, {5, 9, 16, false, true},  {6, 10, 16, false, true},
                           {7, 11, 16, false, true}, {8, 12, 16, false, true}};
    for (const auto& k : classes) {
        for (const char* sex : {"B", "G"}) {
            const std::string p = "C" + std::to_string(k.cls) + "_";
            // For the boys of class 1 the order is C1_L5B, then C1_5B to C1_12B; the girls'
            // columns follow in the same order.
            if (k.below5) c.push_back(zero(num(p + "L5" + sex, 10)));
            for (int age = k.from; age <= k.to; ++age) c.push_back(zero(num(p + std::to_string(age) + sex, 10)));
            // Age 16 and the band above it are separate columns: class 3 ends with C3_16B and
            // C3_M16B.
            if (k.over16) c.push_back(zero(num(p + "M16" + sex, 10)));
        }
    }
    return {"KARVO_R_ERepByMCRByAge", c, {"DISTCD", "AC_YEAR"}, "PK_KARVO_R_EREPBYMCRBYAGE"};
}

TableDef process() {
    return {"KARVO_R_Process",
            {nn(num("PROCESS_ID", 2)), nn(chr("AC_YEAR", 7)), db::date("PROCESS_DATE"), zero(num("DATA_MODIFIED", 1))},
            {"PROCESS_ID", "AC_YEAR"},
            "PK_KARVO_R_PROCESS"};
}

}  // namespace

const std::vector<db::TableDef>& resultTables() {
    // Built on the first call and never changed, so the references and the pointers from
    // resultTable stay valid while the program runs.
    static const std::vector<db::TableDef> all = {
        anaRepInfo(),
        anaRepByMcr(),
        sRepByMcr(),
        tRepByMcr(),
        census::enrByMcrScrTable(),  // filled from outside; the demo census writes it too
        eRepByMcr(),
        schGrade(),
        totEnrolment(),
        schoolCounts("KARVO_TotDisability", "PK_KARVO_TOTDISABILITY",
                     {"BLIND", "DEAF", "ORTHO", "MENTAL", "DUMB", "OTH"}),
        schoolCounts("KARVO_TotPIncentives", "PK_KARV_TOTPINCENTIVES", {"TEXT", "STATION", "UNIFORM", "ATTEND", "OTH"}),
        schoolCounts("KARVO_TotUIncentives", "PK_KARVO_TOTUINCENTIVES",
                     {"TEXT", "STATION", "UNIFORM", "ATTEND", "OTH"}),
        eRepByMcrByAge(),
        process(),
    };
    return all;
}

const std::vector<ColumnGroup>& laterColumns() {
    static const std::vector<ColumnGroup> all = [] {
        std::vector<ColumnGroup> g;
        g.push_back({"KARVO_R_AnaRepByMCR", {vchr("clucd", 10)}});
        ColumnGroup cls{"KARVO_R_AnaRepByMCR", {}};
        for (const char* n : {"CLS9", "CLS10", "CLS11", "CLS12", "CLS1to8"}) cls.columns.push_back(zero(num(n, 4, 0)));
        g.push_back(cls);
        // This group has to follow the one with five columns. A copy with CLS9 to CLS12 but no
        // CLS1to8 is passed over by that group and completed here. Were this one first, a copy
        // with none of the five would gain CLS1to8, and the larger group would then be skipped for
        // good.
        g.push_back({"KARVO_R_AnaRepByMCR", {zero(num("CLS1to8", 4, 0))}});
        ColumnGroup sec{"KARVO_TotEnrolment", {}};
        for (int cls2 = 9; cls2 <= 12; ++cls2) {
            const std::string s = "C" + std::to_string(cls2);
            sec.columns.push_back(zero(num(s + "_TOTB", 5, 0)));
            sec.columns.push_back(cls2 == 12 ? num(s + "_TOTG", 5, 0) : zero(num(s + "_TOTG", 5, 0)));
        }
        g.push_back(sec);
        return g;
    }();
    return all;
}

const db::TableDef* resultTable(std::string_view name) {
    // The lengths are compared first because strncasecmp looks at no more than the given name's
    // characters: without that test "KARVO_R_" would match the first table. The bound is needed
    // since a string_view need not end in a zero byte.
    for (const auto& t : resultTables())
        if (t.name.size() == name.size() && strncasecmp(t.name.c_str(), name.data(), name.size()) == 0) return &t;
    return nullptr;
}

}  // namespace tavo::catalogue
