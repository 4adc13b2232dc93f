/*
 * Declares the census database in code: the columns, key and indexes of its tables, from which
 * they are created when missing. Four group functions append their tables to one list,
 * addRawColumns then widens those tables for the raw-data grids, and tables() keeps the finished
 * list for the life of the program. table() looks a definition up in that list, and
 * createCensusTables walks it before filling the code tables. The completion-rate tables and the
 * KARVO_R_EnrByMCR_Scr table are held apart, so neither table() nor createCensusTables reaches
 * them.
 */
#include "census/tables.h"

#include <strings.h>

#include "census/raw_columns.h"
#include "census/table_builder.h"
#include "platform/db/transaction.h"

namespace tavo::census {

using namespace decl;
using db::chr;
using db::date;
using db::notNull;
using db::num;
using db::vchr;
using db::withDefault;

namespace {

// The default takes effect only when an insert leaves the column out; an insert that names it and
// passes null does not get the 0.
db::ColumnDef zero(db::ColumnDef c) { return withDefault(std::move(c), "0"); }

// For tables that are not keyed by school and year in schoolTable's way. Nothing is added to the
// given columns, so the key columns must be among them, and indexes and the key's name stay unset
// unless the caller sets them afterwards.
db::TableDef plain(std::string name, Cols cols, std::vector<std::string> key) {
    db::TableDef t;
    t.name = std::move(name);
    t.columns = std::move(cols);
    t.key = std::move(key);
    return t;
}

// Location masters and code tables.
void locations(std::vector<db::TableDef>& out) {
    out.push_back(plain("KARVO_StatList", {notNull(chr("StatCd", 2)), vchr("StatName", 35)}, {"StatCd"}));
    out.push_back(plain("KARVO_District",
                        {notNull(chr("DistCd", 4)), notNull(vchr("DistName", 35)), vchr("StatName", 35),
                         chr("InitYear", 7), num("PrLimit", 1), num("UprLimit", 1), chr("Ac_Year", 7)},
                        {"DistCd"}));
    out.push_back(plain("KARVO_Block", {notNull(chr("BlkCd", 6)), notNull(vchr("BlkName", 35)), chr("DistCd", 4)},
                        {"BlkCd"}));
    out.push_back(plain("KARVO_Cluster",
                        {notNull(chr("CluCd", 10)), vchr("CluName", 50), chr("BlkCd", 6), chr("DistCd", 4)},
                        {"CluCd"}));
    out.push_back(plain("KARVO_Village",
                        {notNull(chr("VilCd", 9)), vchr("VilName", 50), chr("BlkCd", 6), chr("CluCd", 10),
                         chr("PanCd", 9)},
                        {"VilCd"}));
    out.push_back(plain("KARVO_Panchayat",
                        {notNull(chr("PanCd", 9)), vchr("PanName", 50), chr("BlkCd", 6), chr("DistCd", 4)},
                        {"PanCd"}));
    // SchName is CHAR here, so the database pads it with blanks to 100 characters, while
    // Tavo2k_School and KARVO_KeyVar hold it as VARCHAR2. Comparing names across them needs the
    // padding trimmed.
    out.push_back(plain("KARVO_School",
                        {notNull(chr("SchCd", 11)), notNull(chr("SchName", 100)), chr("DistCd", 4), chr("BlkCd", 6),
                         chr("CluCd", 10), chr("VilCd", 9)},
                        {"SchCd"}));
    // One row per state and school year, so the limits can differ from year to year;
    // KARVO_District keeps a single row per district.
    out.push_back(plain("KARVO_Cycle",
                        {notNull(chr("StatCd", 2)), notNull(chr("Ac_Year", 7)), vchr("StatName", 35),
                         num("PrLimit", 1), num("UprLimit", 1)},
                        {"StatCd", "Ac_Year"}));
    out.push_back(plain("KARVO_SchMgt", {notNull(num("SchMgt_Id", 2)), vchr("SchMgt_Desc", 100)}, {"SchMgt_Id"}));
    out.push_back(plain("KARVO_SchCat", {notNull(num("SchCat_Id", 2)), vchr("SchCat_Desc", 100)}, {"SchCat_Id"}));
    // The codes of the building's drinking water, boundary wall and status, with their texts.
    for (const char* code : {"Water", "BndryWall", "BldStatus"}) {
        // The code names the table and both its columns: "Water" gives KARVO_Water with Water_Id
        // and Water_Desc. The one-digit id matches the NUMBER(1) columns Water, BndryWall and
        // BldStatus of KARVO_BldEqp, so a wider code means changing both sides.
        const std::string c = code;
        out.push_back(plain("KARVO_" + c, {notNull(num(c + "_Id", 1)), vchr(c + "_Desc", 50)}, {c + "_Id"}));
    }
    out.push_back(plain("KARVO_TchSubTaught", {notNull(num("TchSubTaught_Id", 2)), vchr("TchSubTaught_Desc", 50)},
                        {"TchSubTaught_Id"}));
    out.push_back(plain("KARVO_EntityTableMaster", {notNull(num("Table_Id", 3)), vchr("Table_Desc", 100)},
                        {"Table_Id"}));
    // Entity numbers may repeat from one Table_Id to another, so an entity is identified by the
    // pair and a lookup by Entity_Id alone can find several rows.
    out.push_back(plain("KARVO_EntityMaster",
                        {notNull(num("Table_Id", 3)), notNull(num("Entity_Id", 3)), vchr("Entity_Desc", 100),
                         num("Visible_YN", 1)},
                        {"Table_Id", "Entity_Id"}));
    // Population by place: BVHCode is a district (4), block (6) or village (9) code, CodeId the level.
    Cols popCols = {notNull(vchr("BVHCode", 11)), notNull(chr("Ac_Year", 7)), notNull(num("CodeId", 1))};
    // Six groups by four age and sex bands give 24 columns, from TOT610B to MIN_1113G. The
    // underscore belongs to the group's text, so only the minority names carry it.
    for (const char* g : {"TOT", "SC", "ST", "OBC", "GEN", "MIN_"})
        for (const char* s : {"610B", "610G", "1113B", "1113G"}) popCols.push_back(num(std::string(g) + s, 7));
    db::TableDef pop = plain("KARVO_Population_All", std::move(popCols), {"BVHCode", "Ac_Year", "CodeId"});
    // The key begins with the place, which does not help a search by year and level alone; this
    // index serves that search.
    pop.indexes = {{"Ac_Year", "CodeId"}};
    out.push_back(std::move(pop));
    // Dropouts and never-enrolled children by place, entered like the population (their minority
    // columns have no underscore), and the older population by district.
    for (const char* name : {"KARVO_Dropout", "KARVO_NvrEnrolled"}) {
        // The list is built afresh for each of the two tables, because the push below moves it
        // away.
        Cols c = {notNull(vchr("BVHCode", 11)), notNull(chr("Ac_Year", 7)), notNull(num("CodeId", 1))};
        for (const char* g : {"TOT", "SC", "ST", "OBC", "GEN", "MIN"})
            for (const char* s : {"610B", "610G", "1113B", "1113G"}) c.push_back(num(std::string(g) + s, 7));
        out.push_back(plain(name, std::move(c), {"BVHCode", "Ac_Year", "CodeId"}));
    }
    // The 2012 form's population (TableId 1), dropouts (2) and never-enrolled children (3) in one
    // table, the place's level counted from 1 (district).
    {
        // The place column is DBVHCd here, not BVHCode, and TableId and LevelId are both in the
        // key, so one place can have a row of each kind in the same year.
        Cols c = {notNull(vchr("DBVHCd", 11)), notNull(chr("Ac_Year", 7)), notNull(num("TableId", 1)),
                  notNull(num("LevelId", 1))};
        // GEN comes second here but fifth in the tables above, so values cannot be carried between
        // them by column position; name the columns.
        for (const char* g : {"TOT", "GEN", "SC", "ST", "OBC", "MIN"})
            for (const char* s : {"610B", "610G", "1113B", "1113G"}) c.push_back(num(std::string(g) + s, 7));
        out.push_back(plain("KARVO_POPDROPNENR", std::move(c), {"DBVHCd", "Ac_Year", "TableId", "LevelId"}));
    }
    // The districts' phase groups, the compiled mark of the village records, and the older
    // family's block, school and school-year masters.
    out.push_back(plain("KARVO_DistPhase", {notNull(chr("DistCd", 4)), num("Phase", 1)}, {"DistCd"}));
    out.push_back(plain("KARVO_VilMaster", {notNull(chr("VilCd", 9)), notNull(chr("Ac_Year", 7)), num("CheckBit", 1)},
                        {"VilCd", "Ac_Year"}));
    // The two Tavo2k tables with a school code call it SchCode, where the KARVO masters have
    // SchCd, so a join must name each side's own column.
    out.push_back(plain("Tavo2k_Block", {notNull(chr("BlkCd", 6)), vchr("BlkName", 35), chr("InitYear", 7)}, {"BlkCd"}));
    out.push_back(plain("Tavo2k_School", {notNull(chr("SchCode", 11)), vchr("SchName", 100)}, {"SchCode"}));
    out.push_back(plain("Tavo2k_Master", {notNull(chr("SchCode", 11)), notNull(chr("Ac_Year", 7)), num("ChkBit", 1)},
                        {"SchCode", "Ac_Year"}));
    {
        Cols c = {notNull(chr("DistCd", 4)), notNull(chr("Ac_Year", 7))};
        // Here the underscore is part of the band, giving TOT_610B, and there is no minority
        // group: 20 columns, one row per district and year.
        for (const char* g : {"TOT", "SC", "ST", "OBC", "GEN"})
            for (const char* s : {"_610B", "_610G", "_1113B", "_1113G"}) c.push_back(num(std::string(g) + s, 7));
        out.push_back(plain("KARVO_Population", std::move(c), {"DistCd", "Ac_Year"}));
    }
}

// The school's record of the year, its key variables and its building.
void schools(std::vector<db::TableDef>& out) {
    // These codes are stored per school and year, so a school that moves to another block or
    // changes its category keeps its earlier codes in the earlier years' rows.
    const Cols codes = {chr("DistCd", 4), chr("BlkCd", 6), chr("CluCd", 10), chr("VilCd", 9), chr("PanCd", 9),
                        num("RurUrb", 1), num("SchCat", 2), num("SchType", 1), num("SchMgt", 2),
                        num("SchStatus", 1), num("SchTypeS", 1), num("SchTypeHS", 1), num("SchMgtS", 2),
                        num("SchMgtHS", 2)};
    // The district's schools by DistCd, the codes in the index itself: the builders' block lists
    // read only the index.
    db::TableDef master = schoolTable(
        "KARVO_Master",
        concat({codes,
                {num("EstdYear", 4), num("PPSec_YN", 1), num("SchShi_Yn", 1), num("SchRes_Yn", 1), num("WorkDays", 3),
                 num("DistHQ", 3), num("DistCRC", 3), num("VisitsBRC", 3), num("VisitsCRC", 3),
                 num("NoInspect", 3), num("Conti_R", 9), num("Conti_E", 9), num("Tlm_R", 9), num("Tlm_E", 9),
                 num("Medinstr1", 3), num("Medinstr2", 3), num("Tle_R", 9), num("Tle_E", 9), num("SchMntcGrant_R", 9),
                 num("SchMntcGrant_E", 9), num("PPStudent", 4), num("PinCd", 6), num("YearRecog", 4),
                 num("YearUpgrdS", 4), num("YearUpgrdH", 4), num("TchSan", 3), num("TchPos", 3),
                 num("ParaSanct_Ele", 3), num("ParaPos", 3), chr("EduBlkCd", 6), chr("HabitCd", 11),
                 vchr("AConstCd", 4), vchr("MunicipalCd", 4), vchr("City", 50)}}));
    // Added to the (Ac_Year, SchCd) index that schoolTable has already set; assigning the list
    // instead would lose that one.
    master.indexes.push_back({"DistCd", "Ac_Year", "SchCd"});
    out.push_back(std::move(master));
    // SchCat and SchMgt also stand in KARVO_Master, so a query joining the two tables must say
    // which one it reads.
    out.push_back(schoolTable("KARVO_Master09", {num("SchCat", 2), num("SchMgt", 2), num("Approach_YN", 1),
                                                 num("Smc_YN", 1), num("Cce_YN", 1), num("Mdm_Status", 1)}));
    // Holds the school's and district's names beside the codes, so a reader can filter and label
    // schools without joining the masters. The copied texts do not follow later changes in the
    // masters by themselves.
    db::TableDef keyvar = schoolTable(
        "KARVO_KeyVar",
        {vchr("SchName", 100), num("SchMgt", 2), num("SchCat", 2), num("SchType", 1), num("RurUrb", 1),
         chr("CluCd", 10), chr("BlkCd", 6), chr("VilCd", 9), chr("DistCd", 4), vchr("DistName", 35), chr("PanCd", 9),
         num("Checkbit", 1), num("Phase", 1), zero(num("SchStatus", 1)), zero(num("SchTypeS", 1)),
         zero(num("SchTypeHS", 1)), zero(num("SchMgtS", 2)), zero(num("SchMgtHS", 2))});
    // schoolTable leaves the key's name unset, so a table that needs a particular constraint name
    // gets it here, before the definition is moved into the list.
    keyvar.keyName = "PK_KARVO_KEYVAR";
    keyvar.indexes.push_back({"DistCd", "Ac_Year", "SchCd"});
    keyvar.indexes.push_back({"DistCd", "SchCd"});  // the district's codes of every year in code order
    out.push_back(std::move(keyvar));
    // Only part of the table's final width: the raw-data runs add the columns still lacking. Names
    // are compared without regard to case there, so a column declared here under other capitals is
    // not added twice.
    out.push_back(schoolTable(
        "KARVO_BldEqp",
        {num("BldStatus", 1), num("ClRooms", 3), num("ClGood", 3), num("ClMinor", 3), num("ClMajor", 3),
         num("TotCls9", 3), num("TotCls10", 3), num("TotCls11", 3), num("TotCls12", 3), num("OthRooms", 3),
         num("Water", 1), num("Electric_YN", 1), num("BookBank_YN", 1), num("PGround_YN", 1), num("MedChk_YN", 1),
         num("Ramps_YN", 1), num("RampsNeeded_Yn", 1), num("Toilet_C", 3), num("Toilet_G", 3), num("BndryWall", 1), num("Blackboard", 3),
         num("Computer", 3), num("AnandClass", 3), num("FurnStu", 1), num("FurnTch", 1), num("KitShed", 1),
         num("HMRoom_YN", 1), num("ToiletB", 3), num("ClsUnderConst", 3), num("BldPucca", 3), num("BldPPucca", 3),
         num("BldKuccha", 3), num("BldTent", 3)}));
    // ToiletB is in both this table and KARVO_BldEqp, so a joined query must qualify it.
    out.push_back(schoolTable("KARVO_BldEqp09",
                              {num("ToiletB", 3), num("ToiletB_Func", 3), num("ToiletG_Func", 3), num("ToiletC_Func", 3),
                               num("ToiletT", 3), num("ToiletT_Func", 3), num("HandWash_YN", 1), num("Library_YN", 1)}));
    // Facilities are rows, not columns: the key is school, year, ItemIdGroup and ItemId, and a new
    // item needs no change of the table. The item columns are not null because they are part of
    // the key.
    out.push_back(schoolTable("KARVO_Facilities", {notNull(num("ItemIdGroup", 2)), notNull(num("ItemId", 3)),
                                                   num("ItemValue", 9), num("ItemValue1", 9)},
                              {"ItemIdGroup", "ItemId"}));
    out.push_back(schoolTable("KARVO_Funds", {notNull(num("ItemId", 3)), num("Receipt", 9), num("Expenditure", 9)},
                              {"ItemId"}));
    out.push_back(schoolTable("KARVO_MDM", {num("Mdm_Status", 1), num("KitShed", 1), num("MealsDays", 3)}));
    out.push_back(schoolTable("KARVO_RTEInfo", {num("WorkDays_Pr", 3), num("WorkDays_Upr", 3), num("Cce_YN", 1)}));
    out.push_back(schoolTable("KARVO_SMDC", {num("Smdc_YN", 1), num("Meetings", 3)}));
    out.push_back(schoolTable("KARVO_SuppVarEntry", {num("SupVar1", 9), num("SupVar2", 9), num("SupVar3", 9)}));
    out.push_back(schoolTable("KARVO_TxtBkTleSports", {num("TxtBk_YN", 1), num("Tle_YN", 1), num("Sports_YN", 1)}));
}

// One row per teacher (serial number SlNo) per school and year.
Cols teacherColumns() {
    // SlNo is the only column here marked not null, since it completes the key. TchCd may be empty
    // and so cannot identify a row.
    Cols c = {chr("TchCd", 12), notNull(num("SlNo", 3)), chr("TchName", 50), num("Sex", 1), date("DOB"),
              num("Caste", 2), num("Category", 2), num("YOJ", 4), num("Qual_Acad", 2), num("Qual_Prof", 2),
              num("Cls_Taught", 2), num("Main_Taught1", 2), num("Math_Upto", 2), num("Eng_Upto", 2),
              num("Trn_BRC", 3), num("Trn_CRC", 3), num("Trn_DIET", 3), num("Trn_Other", 3), num("NonTch_Ass", 3),
              num("Main_Taught2", 2)};
    // The supplementary variables change type with their number: 1-3 are numbers, 4-9 text of 30
    // characters and 10 a date. Code that loops over them has to bind each range differently.
    for (int i = 1; i <= 3; ++i) c.push_back(num("SupVar" + std::to_string(i), 9));
    for (int i = 4; i <= 9; ++i) c.push_back(chr("SupVar" + std::to_string(i), 30));
    c.push_back(date("SupVar10"));
    for (auto col : {num("Checkbit", 1), num("WorkingSince", 4), num("Post_Status", 1), num("Disability_Type", 1),
                     num("Deputation_YN", 2), num("ScienceUpto", 2), num("CwsnTrained_YN", 1), num("AppointSub", 2),
                     num("Stream", 2)})
        c.push_back(col);
    return c;
}

void staff(std::vector<db::TableDef>& out) {
    // The serial number counts only within a school and year, so the same SlNo in two years need
    // not be the same teacher.
    out.push_back(schoolTable("KARVO_Teacher", teacherColumns(), {"SlNo"}));
    out.push_back(schoolTable("KARVO_NonTch", {num("NonTch_M", 3), num("NonTch_F", 3)}));
}

// Enrolment, repeaters, examinations, incentives and disabilities.
void pupils(std::vector<db::TableDef>& out) {
    // C1_B, C1_G ... C12_B, C12_G: the 24 counts that many of the item forms below share. Each use
    // copies the list, so changing a table's copy leaves the others alone, while a change here
    // reaches them together.
    const Cols c1to12 = classBySex(1, 12);
    // Older forms: one row per school and year.
    out.push_back(schoolTable("KARVO_Enrolment", expand("C#_$@", 1, 8, {"G", "C", "T", "O"})));
    // The names differ from KARVO_Enrolment's: class 9 gives C9GB, class 1 there gives C1_GB.
    // Group M is kept here for classes 1-12, the lower ones included. The CPP pattern has no '#',
    // yet it is given one empty class, because an empty list of classes would make no columns at
    // all.
    out.push_back(schoolTable(
        "KARVO_Enrolment912",
        concat({expand("C#$@", 9, 12, {"G", "C", "T", "O"}), expand("C#M@", 1, 12),
                expand("CPP$@", {std::string()}, {"G", "C", "T", "O", "M"})})));
    out.push_back(schoolTable("KARVO_Repeaters",
                              concat({expand("C#_Fail@", 1, 8), expand("C#_Abs@", 1, 8), expand("C#_Read@", 1, 8),
                                      {num("Checkbit", 1)}})));
    {
        // The sex stands before the last part of the name, as in C9BFAIL and C1BSC. In the second
        // set the sex also changes more slowly than the group (C1BSC, C1BST, C1GSC, C1GST), an
        // order expand cannot give because its sexes are innermost. The two sets make 24 and 48
        // columns.
        Cols c;
        for (int k = 9; k <= 12; ++k)
            for (const char* what : {"FAIL", "ABS", "READ"})
                for (const char* s : {"B", "G"}) c.push_back(count("C" + std::to_string(k) + s + what));
        for (int k = 1; k <= 12; ++k)
            for (const char* s : {"B", "G"})
                for (const char* g : {"SC", "ST"}) c.push_back(count("C" + std::to_string(k) + s + g));
        out.push_back(schoolTable("KARVO_Repeaters912", std::move(c)));
    }
    // Both tables use one pattern and split the classes at 8, so a query over classes 1-12 has to
    // join them.
    out.push_back(schoolTable("KARVO_NewAdd", expand("C#_CurNew@", 1, 8)));
    out.push_back(schoolTable("KARVO_NewAdd912", expand("C#_CurNew@", 9, 12)));
    out.push_back(schoolTable("KARVO_NewAdmGrd1", {count("Age4_B"), count("Age4_G"), count("Age5_B"), count("Age5_G"),
                                                   count("Age6_B"), count("Age6_G"), count("Age7_B"), count("Age7_G")}));
    // For class 5 the names run C5_EnrolB, C5_EnrolG, C5_AppearB and on to C5_M60G; the two
    // classes make 16 columns.
    out.push_back(schoolTable("KARVO_ExamResult",
                              concat({expand("C#_$@", {"5", "7"}, {"Enrol", "Appear", "Pass", "M60"}),
                                      {num("Checkbit", 1)}})));
    {
        // Classes 5 and 7 are counted for SC and ST only (EnrolSC5B), classes 10 and 12 without a
        // group (Enrol10B). That makes 32 and 16 columns, and the missing group in the name is
        // what tells the sets apart.
        Cols c;
        for (const char* cls : {"5", "7"})
            for (const char* g : {"SC", "ST"})
                for (const char* what : {"Enrol", "Appear", "TPassed", "PassM60"})
                    for (const char* s : {"B", "G"}) c.push_back(count(std::string(what) + g + cls + s));
        for (const char* cls : {"10", "12"})
            for (const char* what : {"Enrol", "Appear", "TPassed", "PassM60"})
                for (const char* s : {"B", "G"}) c.push_back(count(std::string(what) + cls + s));
        out.push_back(schoolTable("KARVO_ExamResult912", std::move(c)));
    }
    {
        // Classes 5 and 8 have five social groups for each sex, as in C5B_Gen, while classes 10
        // and 12 have the one suffix _GEN. A loop over groups must therefore stop at GEN for the
        // two upper classes.
        Cols c;
        for (const char* cls : {"5", "8"})
            for (const char* s : {"B", "G"})
                for (const char* g : {"Gen", "SC", "ST", "OBC", "Min"})
                    c.push_back(count(std::string("C") + cls + s + "_" + g));
        for (const char* cls : {"10", "12"})
            for (const char* s : {"B", "G"}) c.push_back(count(std::string("C") + cls + s + "_GEN"));
        // Put in front of the counts so that the item follows the school and year in the table, as
        // in the other item forms.
        c.insert(c.begin(), notNull(num("ItemId", 2)));
        out.push_back(schoolTable("KARVO_Examination09", std::move(c), {"ItemId"}));
    }
    // Item forms of the 2009 generation: one row per school, year and item.
    out.push_back(schoolTable("KARVO_Enrolment09",
                              concat({{notNull(num("ItemIdGroup", 2)), notNull(num("CasteId", 2)), count("CPP_B"),
                                       count("CPP_G")},
                                      c1to12}),
                              {"ItemIdGroup", "CasteId"}));
    // The second key column is ItemId here and for the incentives, but CasteId for enrolment and
    // attendance, so the four forms cannot be read by one statement that only swaps the table
    // name.
    out.push_back(schoolTable("KARVO_Repeaters09",
                              concat({{notNull(num("ItemIdGroup", 2)), notNull(num("ItemId", 2))}, c1to12}),
                              {"ItemIdGroup", "ItemId"}));
    out.push_back(schoolTable("KARVO_Attendance09",
                              concat({{notNull(num("ItemIdGroup", 2)), notNull(num("CasteId", 2))}, c1to12}),
                              {"ItemIdGroup", "CasteId"}));
    out.push_back(schoolTable("KARVO_Incentives09",
                              concat({{notNull(num("ItemIdGroup", 2)), notNull(num("ItemId", 2))}, c1to12}),
                              {"ItemIdGroup", "ItemId"}));
    // SeqNo numbers a school's medium rows, which the two tables share.
    out.push_back(schoolTable("KARVO_EnrMedInstr", concat({{notNull(num("Medium", 3)), num("SeqNo", 2)}, c1to12}),
                              {"Medium"}));
    // The key is the medium, not SeqNo: a school has one row per medium and year, and nothing in
    // the key keeps SeqNo filled or free of repeats. Code that pairs the two tables by SeqNo
    // depends on the writers giving both the same number.
    out.push_back(schoolTable("KARVO_EnrMedInstr912",
                              concat({{notNull(num("Medium", 3)), num("SeqNo", 2)}, classBySex(9, 12)}), {"Medium"}));
    // The school column is SchCode here, and schoolTable uses that name for the column, the key
    // and the index alike. KARVO_EnrByCasteMedium below has the same layout under SchCd.
    out.push_back(schoolTable(
        "KARVO_EnrCasteMedium",
        concat({{notNull(num("MediumId", 3)), notNull(num("CasteIdGroup", 2)), notNull(num("CasteId", 2))}, c1to12}),
        {"MediumId", "CasteIdGroup", "CasteId"}, "SchCode"));
    out.push_back(schoolTable(
        "KARVO_EnrByCasteMedium",
        concat({{notNull(num("MediumId", 3)), notNull(num("CasteIdGroup", 2)), notNull(num("CasteId", 2))}, c1to12}),
        {"MediumId", "CasteIdGroup", "CasteId"}));
    // The pattern drops the underscore, so class 1 is C1B and C1G, unlike the C1_B of the other
    // item forms.
    out.push_back(schoolTable(
        "KARVO_EnrAgeByCaste",
        concat({{notNull(num("AgeId", 2)), notNull(num("CasteId", 2)), count("PPB"), count("PPG")},
                classBySex(1, 12, "C#@")}),
        {"AgeId", "CasteId"}));
    {
        // Older enrolment by age: the ages recorded for each class (L5 under five, M16 over sixteen).
        Cols c;
        // First and last age for each of classes 1-8, read at k - 1, so both arrays need an entry
        // for every class the loop visits.
        const int first[] = {5, 5, 7, 8, 9, 10, 11, 12};
        const int last[] = {12, 13, 16, 16, 16, 16, 16, 16};
        for (int k = 1; k <= 8; ++k) {
            std::vector<std::string> ages;
            if (k == 1) ages.push_back("L5");
            for (int a = first[k - 1]; a <= last[k - 1]; ++a) ages.push_back(std::to_string(a));
            // Class 3 takes ages 7 to 16 and then M16, which is 11 ages and 22 columns, C3_7B to
            // C3_M16G. Class 1 takes L5 and 5 to 12, 18 columns; class 2 has neither open-ended
            // age.
            if (k >= 3) ages.push_back("M16");
            for (const auto& a : ages)
                for (const char* s : {"B", "G"}) c.push_back(count("C" + std::to_string(k) + "_" + a + s));
        }
        out.push_back(schoolTable("KARVO_EnrolAge", std::move(c)));
    }
    {
        Cols c;
        // Four ages for each class, from k + 4 to k + 7: class 9 has 13-16 and class 12 has 16-19.
        // With both sexes that is 32 columns, C9_13B to C12_19G, and no open-ended age.
        for (int k = 9; k <= 12; ++k)
            for (int a = k + 4; a <= k + 7; ++a)
                for (const char* s : {"B", "G"})
                    c.push_back(count("C" + std::to_string(k) + "_" + std::to_string(a) + s));
        out.push_back(schoolTable("KARVO_EnrolAge912", std::move(c)));
    }
    out.push_back(schoolTable("KARVO_ERepByStream",
                              concat({{notNull(num("StreamId", 2))}, classBySex(11, 12)}), {"StreamId"}));
    {
        // Dumb is third in this list but fifth in KARVO_TotDisability, so sums copied from here
        // must go by column name. The order also fixes the 96 columns, C1_BlindB to C8_OthG.
        const std::vector<std::string> kinds = {"Blind", "Deaf", "Dumb", "Ortho", "Mental", "Oth"};
        Cols c;
        for (int k = 1; k <= 8; ++k)
            for (const auto& kind : kinds)
                for (const char* s : {"B", "G"}) c.push_back(count("C" + std::to_string(k) + "_" + kind + s));
        out.push_back(schoolTable("KARVO_Disability", std::move(c)));
    }
    // The kind of disability is a row here and a column in KARVO_Disability, so a new kind needs
    // only a new Disability_Type value.
    out.push_back(schoolTable("KARVO_Disability09", concat({{notNull(num("Disability_Type", 2))}, c1to12}),
                              {"Disability_Type"}));
    // The pattern covers classes 1-8, whatever the 912 in the table's name suggests; the names run
    // C1MultiB to C8MultiG.
    out.push_back(schoolTable("KARVO_Disability912", expand("C#Multi@", 1, 8)));
    out.push_back(schoolTable("KARVO_CWSNByCaste", concat({{notNull(num("CasteId", 2))}, c1to12}), {"CasteId"}));
    out.push_back(schoolTable("KARVO_CWSNFacility", concat({{notNull(num("ItemId", 2))}, c1to12}), {"ItemId"}));
    // Shared by the four incentive tables and by the two totals further down. Only the totals get
    // the default of 0, because the lambda takes its own copy of the list.
    const Cols incentives = {count("Text_B"),    count("Text_G"),   count("Station_B"), count("Station_G"),
                             count("Uniform_B"), count("Uniform_G"), count("Attend_B"), count("Attend_G"),
                             count("Oth_B"),     count("Oth_G")};
    for (const char* n : {"KARVO_PIncentives", "KARVO_PIncentives912", "KARVO_UIncentives", "KARVO_UIncentives912"})
        out.push_back(schoolTable(n, incentives));

    // Per-school totals, rebuilt by the compilation from the item forms.
    auto totals = [](const std::string& name, Cols counts, const std::string& keyName) {
        // Started with no extra columns, so that each count can be given its default of 0 as it is
        // appended; the school and year are left without one.
        db::TableDef t = schoolTable(name, {});
        for (auto& c : counts) t.columns.push_back(zero(std::move(c)));
        t.keyName = keyName;
        return t;
    };
    // The next step finds C12_TotG as the last column, which holds only while class 12 and sex G
    // come last in the expansion and nothing is appended in between. A row inserted without that
    // column has null there, and adding null to other totals gives null.
    db::TableDef tot = totals("KARVO_TotEnrolment", classBySex(1, 12, "C#_Tot@"), "PK_KARVO_TOTENROLMENT");
    tot.columns.back().defaultValue.reset();  // C12_TotG, added last, carries no default
    out.push_back(std::move(tot));
    // As with CPP above, the one empty class makes the class loop run once. The names are Blind_B,
    // Blind_G and so on, 12 columns without any class.
    out.push_back(totals("KARVO_TotDisability",
                         expand("$_@", {std::string()}, {"Blind", "Deaf", "Ortho", "Mental", "Dumb", "Oth"}),
                         "PK_KARVO_TOTDISABILITY"));
    out.push_back(totals("KARVO_TotPIncentives", incentives, "PK_KARV_TOTPINCENTIVES"));
    out.push_back(totals("KARVO_TotUIncentives", incentives, "PK_KARVO_TOTUINCENTIVES"));
}

// The raw columns come last because they extend tables already in the list. A column declared in a
// group also keeps its own type this way, such as NUMBER(2) for SchCat, instead of the general
// NUMBER(9) of the raw data.
std::vector<db::TableDef> declare() {
    std::vector<db::TableDef> all;
    locations(all);
    schools(all);
    staff(all);
    pupils(all);
    raw::addRawColumns(all);  // the columns the raw-data grids list that no group above declares
    return all;
}

}  // namespace

// Built on the first call, once even if several threads arrive together, and never changed
// afterwards. References and pointers into the list therefore stay good until the program ends.
const std::vector<db::TableDef>& tables() {
    static const std::vector<db::TableDef> all = declare();
    return all;
}

// Compares without regard to case and returns null for an unknown name. The lengths must match
// first: the view need not end in a zero byte, and comparing only name.size() characters would let
// KARVO_Enrolment match KARVO_Enrolment09.
const db::TableDef* table(std::string_view name) {
    for (const auto& t : tables())
        if (t.name.size() == name.size() && strncasecmp(t.name.c_str(), name.data(), name.size()) == 0) return &t;
    return nullptr;
}

// Kept out of tables(), so a lookup through table() returns null for these two names.
const std::vector<db::TableDef>& completionRateTables() {
    static const std::vector<db::TableDef> both = [] {
        db::TableDef pop{"KARVO_Pop4CompRate",
                         {notNull(vchr("BVHCODE", 11)), notNull(chr("AC_YEAR", 7)), notNull(num("CODEID", 1))},
                         {"BVHCODE", "AC_YEAR", "CODEID"},
                         "PK_Karvo_Pop4CompRate"};
        // The same group and band names as in KARVO_Population_All, but with 9 digits instead of 7
        // and a default of 0.
        for (const char* g : {"TOT", "SC", "ST", "OBC", "GEN", "MIN_"})
            for (const char* band : {"610B", "610G", "1113B", "1113G"})
                pop.columns.push_back(zero(num(std::string(g) + band, 9)));
        // BVHCODE is CHAR here and VARCHAR2 in the table above. A code shorter than 11 characters
        // is padded with blanks in this one only, so a join between the two has to trim it.
        db::TableDef age{"KARVO_PopDropByAge",
                         {notNull(chr("BVHCODE", 11)), notNull(chr("AC_YEAR", 7)), notNull(num("CODEID", 1)),
                          notNull(num("ENTITYID", 1)), notNull(num("AGEID", 2))},
                         {"BVHCODE", "AC_YEAR", "CODEID", "ENTITYID", "AGEID"},
                         "PK_KARVO_POPDROPBYAGE"};
        // Eight groups by two sexes: GENB, GENG ... V3B, V3G, 16 columns, each with a default of
        // 0. The age is in the key, so it does not appear in the names.
        for (const char* g : {"GEN", "SC", "ST", "OBC", "MIN", "V1", "V2", "V3"})
            for (const char* x : {"B", "G"}) age.columns.push_back(zero(num(std::string(g) + x, 9)));
        return std::vector<db::TableDef>{pop, age};
    }();
    return both;
}

// Category, management and area are part of the key, so a school can have several rows in one year
// if those codes differ. The key columns are not marked not null, but the primary key itself
// refuses nulls in them.
const db::TableDef& enrByMcrScrTable() {
    static const db::TableDef table{
        "KARVO_R_EnrByMCR_Scr",
        {chr("SCHCD", 11), num("SCHCAT", 2), num("SCHMGT", 2), num("RURURB", 1), num("TOT_ENR", 0), num("TOT_TCH", 0),
         vchr("AC_YEAR", 7), num("TOT_CLS", 7), num("ENR_B", 7), num("ENR_G", 7), num("TCH_M", 4), num("TCH_F", 4)},
        {"SCHCD", "SCHCAT", "SCHMGT", "RURURB", "AC_YEAR"},
        "PK_KARVO_R_ENRBYMCR_SCR"};
    return table;
}

// Stops at the first table that fails and returns its code; the tables created before it are not
// dropped here. The code tables are filled only after the loop, since their rows need the tables
// to exist, and the result of that step becomes the result of the whole.
int createCensusTables(db::Transaction& tr) {
    for (const auto& t : tables())
        if (int rc = db::createTableIfMissing(tr, t); rc != 0) return rc;
    return fillCodeTables(tr);
}

}  // namespace tavo::census
