/*
 * Sets up a small school census, computes the report-card tables from it and states which cells
 * must come out. fillCardCensus creates the tables and writes its rows through put and school,
 * then commits. runCardFunctions next calls the card functions by name on a context that has to
 * reach the same database, and expectedCells gives the figures to compare with. The three share no
 * variables, but they are tied by their literals: a changed row usually means a changed expected
 * cell, and the year 2012-13 and state 29 have to agree in all of them.
 */
#pragma once
// A small census for the report-card runs: state 29 with district 2901 of two blocks (290101 of
// six schools, three of them counted, 290102 of one, not in operation), and a school of state 30
// that no run of state 29 may touch.
// Every table the fillers read has rows, some in the older forms and some in the 2009 forms.
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "platform/db/transaction.h"
#include "platform/runtime/context.h"

namespace tavo::test {

using Cells = std::vector<std::pair<std::string, db::Value>>;

// Builds one INSERT from the cells. Column names go into the text, since SQL parameters can stand
// for values alone, and the values are bound in the same order, so two cells give "(a, b) VALUES
// (?, ?)". Columns not listed take the table's default. The list must not be empty, and a refused
// row stops the fixture with the table's name and the database's message.
inline void put(db::Transaction& t, const std::string& table, const Cells& cells) {
    std::string cols, marks;
    db::Values binds;
    for (const auto& [c, v] : cells) {
        cols += (cols.empty() ? "" : ", ") + c;
        marks += marks.empty() ? "?" : ", ?";
        binds.push_back(v);
    }
    if (t.execute("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", binds) != 0)
        throw std::runtime_error(table + ": " + t.SQLErrText);
}

// Puts the school and year key before the other cells. The extra cells must not name SchCd or
// Ac_Year again, because an INSERT may list a column once. Tables keyed otherwise, such as
// KARVO_Population_All, go to put directly.
inline Cells school(const std::string& code, const std::string& year, Cells more = {}) {
    Cells c = {{"SchCd", code}, {"Ac_Year", year}};
    c.insert(c.end(), more.begin(), more.end());
    return c;
}

// otherState: also the school of state 30 (a census of two states, which the command line's
// runs cannot choose between).
inline void fillCardCensus(db::Transaction& t, bool otherState = true) {
    if (census::createCensusTables(t) != 0) throw std::runtime_error("census tables: " + t.SQLErrText);
    catalogue::createResultTables(t);
    // The outcome of createResultTables is judged by whether this table exists; the base rows
    // below are written into it.
    if (!db::tableExists(t, "KARVO_R_AnaRepByMCR")) throw std::runtime_error("result tables: " + t.SQLErrText);
    const std::string y = "2012-13";
    // Both states are listed, and block 300101 is written below, whatever otherState says. The
    // flag governs district 3001, its school and that school's rows.
    put(t, "KARVO_StatList", {{"StatCd", "29"}, {"StatName", "Karnataka"}});
    put(t, "KARVO_StatList", {{"StatCd", "30"}, {"StatName", "Other"}});
    // The two limits come back as the expected primarycycle 5 and uprimarycycle 8. State 30 gets
    // no row here.
    put(t, "KARVO_Cycle", {{"StatCd", "29"}, {"Ac_Year", y}, {"StatName", "Karnataka"}, {"PrLimit", 5}, {"UprLimit", 8}});
    put(t, "KARVO_District", {{"DistCd", "2901"}, {"DistName", "Alpha"}, {"InitYear", "2000-01"}});
    if (otherState) put(t, "KARVO_District", {{"DistCd", "3001"}, {"DistName", "Far"}, {"InitYear", "2000-01"}});
    for (auto [b, name, d] : {std::tuple{"290101", "North", "2901"}, std::tuple{"290102", "South", "2901"},
                              std::tuple{"300101", "Away", "3001"}})
        put(t, "KARVO_Block", {{"BlkCd", b}, {"BlkName", name}, {"DistCd", d}});
    struct S {
        const char *code, *clu, *vil;
        int cat, mgt, rur;
        // A db::Value and not an int, so that a status can be null, which must be kept apart from
        // 0 (counted) and 1 (closed).
        db::Value status;
    } schools[] = {
        {"29010100101", "2901010001", "290101001", 1, 1, 1, 0},
        {"29010100102", "2901010001", "290101002", 2, 4, 2, 0},
        {"29010100103", "2901010002", "290101002", 9, 9, 1, 0},
        // Schools no card counts: closed, of a management of neither group, of a category the
        // card has no row for; and the one school of block 290102, its status not recorded.
        {"29010100104", "2901010001", "290101001", 1, 1, 1, 1},
        {"29010100105", "2901010001", "290101001", 1, 7, 1, 0},
        {"29010100106", "2901010001", "290101001", 6, 1, 1, 0},
        {"29010200101", "2901020001", "290102001", 1, 2, 1, db::Value()},
        {"30010100101", "3001010001", "300101001", 1, 1, 1, 0},
    };
    for (const auto& s : schools) {
        const std::string c = s.code;
        // The first digit is enough to tell the states apart while the codes begin with 29 or 30.
        if (!otherState && c[0] == '3') continue;
        // Block and district are cut from the school code: 29010100101 gives block 290101 and
        // district 2901. A new school therefore needs a code that begins with its block's code.
        put(t, "KARVO_KeyVar",
            school(c, y, {{"SchName", "School " + c}, {"SchCat", s.cat}, {"SchMgt", s.mgt}, {"RurUrb", s.rur},
                          {"CluCd", s.clu}, {"VilCd", s.vil}, {"BlkCd", c.substr(0, 6)}, {"DistCd", c.substr(0, 4)},
                          {"DistName", c[0] == '2' ? "Alpha" : "Far"}, {"SchStatus", s.status}}));
    }
    // The year before: the first school alone.
    put(t, "KARVO_KeyVar", school("29010100101", "2011-12", {{"SchCat", 1}, {"SchMgt", 1}, {"BlkCd", "290101"},
                                                              {"DistCd", "2901"}, {"DistName", "Alpha"}, {"SchStatus", 0}}));
    // Gives enr_py1_c1 = 20 + 20 = 40. No earlier year has rows, so enr_py2_c1 stays null.
    put(t, "KARVO_TotEnrolment", school("29010100101", "2011-12", {{"C1_TotB", 20}, {"C1_TotG", 20}}));
    // The exam cells are percentages of those who appeared: 9 of 12 is 75 for pass_b5, and 3 of 12
    // is 25 for pass_60_b5.
    put(t, "KARVO_ExamResult", school("29010100101", "2011-12", {{"C5_AppearB", 12}, {"C5_PassB", 9}, {"C5_M60B", 3}}));

    // The base table: classrooms, enrolment, teachers.
    auto base = [&](const char* c, int cat, int mgt, db::Value cls, int b, int g, int m, int f) {
        // RurUrb is 1 in each base row, also for school 29010100102, which KARVO_KeyVar has as 2.
        put(t, "KARVO_R_AnaRepByMCR", school(c, y, {{"SchCat", cat}, {"SchMgt", mgt}, {"RurUrb", 1}, {"Tot_Cls", cls}, {"Enr_B", b},
                                                    {"Enr_G", g}, {"Tch_M", m}, {"Tch_F", f}, {"Tch_NR", 0}}));
    };
    // Its 55 pupils lie just above 50, so sch_50enr1 stays null. Together with the 101 of the
    // other one-teacher school they make enr_stch_sch = 156.
    base("29010100101", 1, 1, 1, 30, 25, 1, 0);   // one classroom, one teacher
    base("29010100102", 2, 4, 2, 61, 60, 2, 0);   // 60.5 pupils a classroom; two male teachers
    base("29010100103", 9, 9, 3, 101, 0, 1, 0);   // 101 pupils to one teacher
    base("29010100104", 1, 1, 1, 40, 40, 1, 0);   // closed
    base("29010100105", 1, 7, 1, 5, 5, 1, 0);     // management 7
    base("29010200101", 1, 2, 0, 10, 10, 0, 1);
    if (otherState) base("30010100101", 1, 1, 1, 500, 500, 1, 0);
    // Class 1 of the counted schools adds up to enr_cy_c1 = 30 + 25 + 61 + 60 = 176, of which 25 +
    // 60 = 85 are girls.
    put(t, "KARVO_TotEnrolment", school("29010100101", y, {{"C1_TotB", 30}, {"C1_TotG", 25}}));
    put(t, "KARVO_TotEnrolment", school("29010100102", y, {{"C1_TotB", 61}, {"C1_TotG", 60}}));
    put(t, "KARVO_TotEnrolment", school("29010100103", y, {{"C6_TotB", 101}, {"C6_TotG", 0}}));
    put(t, "KARVO_TotEnrolment", school("29010200101", y, {{"C1_TotB", 10}, {"C1_TotG", 10}}));
    // The closed school and the one of management 7 get rows in many tables, so that a pass which
    // fails to leave them out shows in its figures: enr_cy_c1 would be 176 + 160 = 336, and medium
    // 4 would lead block 290101 with 160.
    for (const char* c : {"29010100104", "29010100105"}) {
        put(t, "KARVO_TotEnrolment", school(c, y, {{"C1_TotB", 40}, {"C1_TotG", 40}}));
        put(t, "KARVO_BldEqp", school(c, y, {{"BldPucca", 1}, {"ClGood", 1}, {"Water", 1}, {"Blackboard", 1},
                                             {"Toilet_C", 1}, {"Toilet_G", 1}}));
        put(t, "KARVO_Master", school(c, y, {{"PPSec_YN", 1}, {"EstdYear", 2004}, {"Conti_R", 100}, {"DistCd", "2901"}}));
        put(t, "KARVO_Teacher", school(c, y, {{"SlNo", 1}, {"Sex", 2}, {"Category", 1}, {"Caste", 2}, {"Qual_Acad", 4},
                                              {"Trn_BRC", 1}}));
        put(t, "KARVO_EnrMedInstr", school(c, y, {{"Medium", 4}, {"C1_B", 80}}));
    }
    if (otherState) put(t, "KARVO_TotEnrolment", school("30010100101", y, {{"C1_TotB", 500}, {"C1_TotG", 500}}));

    // Social groups: the older form for the first school, the 2009 form for the second.
    put(t, "KARVO_Enrolment", school("29010100101", y, {{"C2_CB", 5}, {"C1_OB", 40}, {"C1_OG", 35}}));
    // Both forms must be added for sc_enrp_cy: 5 from the older table and 7 + 3 from this one make
    // 15. The 50 boys of CasteId 1 in the next row must stay out of it.
    put(t, "KARVO_Enrolment09", school("29010100102", y, {{"ItemIdGroup", 1}, {"CasteId", 2}, {"C1_B", 7}, {"C1_G", 3}}));
    put(t, "KARVO_Enrolment09", school("29010100102", y, {{"ItemIdGroup", 1}, {"CasteId", 1}, {"C1_B", 50}}));
    put(t, "KARVO_Enrolment912", school("29010100101", y, {{"C1MB", 2}, {"C6MG", 1}}));
    put(t, "KARVO_Repeaters", school("29010100101", y, {{"C3_FailG", 2}, {"C3_AbsG", 1}}));
    // Adds 4 to the 2 + 1 of the older form, giving rep_c3 = 7.
    put(t, "KARVO_Repeaters09", school("29010100102", y, {{"ItemIdGroup", 3}, {"ItemId", 1}, {"C3_B", 4}}));
    // One girl in each of five columns, so enr_dis_g_c3 = 5 shows that none of them was missed.
    put(t, "KARVO_Disability", school("29010100101", y, {{"C3_BlindG", 1}, {"C3_DeafG", 1}, {"C3_OrthoG", 1},
                                                         {"C3_OthG", 1}, {"C3_DumbG", 1}}));
    put(t, "KARVO_PIncentives", school("29010100101", y, {{"Text_B", 6}}));
    put(t, "KARVO_UIncentives", school("29010100102", y, {{"Uniform_G", 4}}));
    // Ages at the edges test the range. For grossness_p the 12 of age 6 count, while the 3 of age
    // 5 and the 2 of age 11 do not; for grossness_up the 6 of age 12 count and the 5 of age 14 do
    // not.
    put(t, "KARVO_EnrolAge", school("29010100101", y, {{"C1_6B", 12}, {"C1_5B", 3}, {"C1_11B", 2}, {"C8_12G", 6},
                                                       {"C8_14G", 5}}));
    // These 10 join the 12 of the row above, so grossness_p = 22.
    put(t, "KARVO_EnrAgeByCaste", school("29010100102", y, {{"AgeId", 7}, {"CasteId", 0}, {"C1B", 10}}));
    // Media: 19 the largest of block 290101, then 5; the school of category 9 counts for none.
    put(t, "KARVO_EnrMedInstr", school("29010100101", y, {{"Medium", 5}, {"C1_B", 30}}));
    // Medium 19 reaches 5 + 100 = 105 against 30 for medium 5. The 500 pupils of medium 4 below
    // would come first if category 9 were counted.
    put(t, "KARVO_EnrMedInstr", school("29010100101", y, {{"Medium", 19}, {"C2_G", 5}}));
    put(t, "KARVO_EnrMedInstr", school("29010100102", y, {{"Medium", 19}, {"C1_B", 100}}));
    put(t, "KARVO_EnrMedInstr", school("29010100103", y, {{"Medium", 4}, {"C6_B", 500}}));
    put(t, "KARVO_EnrMedInstr", school("29010200101", y, {{"Medium", 4}, {"C1_B", 20}}));

    auto teacher = [&](const char* c, int sl, int sex, int category, int caste, int qual, db::Value brc) {
        put(t, "KARVO_Teacher", school(c, y, {{"SlNo", sl}, {"Sex", sex}, {"Category", category}, {"Caste", caste},
                                              {"Qual_Acad", qual}, {"Trn_BRC", brc}}));
    };
    teacher("29010100101", 1, 1, 1, 2, 4, 1);  // trained though the other three figures are missing
    // Category 5 is counted apart: this teacher falls under tch_grad_p and tch_f_p2, so tch_grad
    // stays 1 although two teachers have Qual_Acad 4.
    teacher("29010100102", 1, 2, 5, 3, 4, db::Value());
    teacher("29010100103", 1, 1, 1, 2, 2, 0);

    // Two kinds of building, pucca and tent, make this the school of bld_multi1. The expected
    // tot_cls1 is 3 + 1 + 1 = 5, the sum of the conditions, and not the 6 of ClRooms.
    put(t, "KARVO_BldEqp", school("29010100101", y, {{"BldPucca", 1}, {"BldPPucca", 0}, {"BldKuccha", 0}, {"BldTent", 1},
                                                     {"ClRooms", 6}, {"ClGood", 3}, {"ClMajor", 1}, {"ClMinor", 1},
                                                     {"OthRooms", 2}, {"Toilet_C", 1}, {"Toilet_G", 0},
                                                     {"Blackboard", 1}, {"KitShed", 1}}));
    put(t, "KARVO_BldEqp", school("29010100102", y, {{"BldPucca", 2}, {"ClGood", 4}, {"ClMinor", 2}, {"Water", 1}}));
    // Four zeros make this the one school of bld_none. Water 5 is not counted as having water, so
    // water_sch stays 1.
    put(t, "KARVO_BldEqp", school("29010100103", y, {{"BldPucca", 0}, {"BldPPucca", 0}, {"BldKuccha", 0},
                                                     {"BldTent", 0}, {"Water", 5}}));
    // The grant cells count schools, not money: Conti_R here and in 29010100103 gives sdg = 2,
    // while Tlm_R 0 does not count, which leaves tlm = 1.
    put(t, "KARVO_Master", school("29010100101", y, {{"PPSec_YN", 1}, {"EstdYear", 2003}, {"Conti_R", 1000}, {"Tlm_R", 0},
                                                     {"DistCd", "2901"}}));
    put(t, "KARVO_Master", school("29010100102", y, {{"EstdYear", 1995}, {"Tlm_R", 500}, {"DistCd", "2901"}}));
    put(t, "KARVO_Master", school("29010100103", y, {{"EstdYear", 2005}, {"Conti_R", 1000}, {"DistCd", "2901"}}));
    put(t, "KARVO_Master", school("29010200101", y, {{"EstdYear", 1980}, {"DistCd", "2901"}}));
    if (otherState) put(t, "KARVO_Master", school("30010100101", y, {{"EstdYear", 1980}, {"DistCd", "3001"}}));
    put(t, "KARVO_Population_All", {{"BVHCode", "290101"}, {"Ac_Year", y}, {"CodeId", 1}, {"TOT610B", 500},
                                    {"TOT610G", 480}, {"TOT1113B", 100}, {"TOT1113G", 90}});
    // A district row with a figure that must not be used: the expected pop_ger_p of 2901 is 980,
    // the 500 + 480 of its block.
    put(t, "KARVO_Population_All", {{"BVHCode", "2901"}, {"Ac_Year", y}, {"CodeId", 0}, {"TOT610B", 9999}});
    if (t.commit() != 0) throw std::runtime_error("commit: " + t.SQLErrText);
}

// The cells of the block row 290101 (and of the district row 2901) that the fixture gives,
// by pass family: column, expected value (-1 for null).
struct CardCell {
    const char* family;
    const char* column;
    // Null and 0 are different results: sch_100ptr1 is 0 but sch_50enr1 is null, so a comparison
    // must not treat a null as 0.
    long long block;     // row 290101
    // Mostly equal to the block's value, because the one school of block 290102 is not counted. It
    // still adds its cluster and village, 3 against 2, and the blocks and exam cells are given for
    // the district alone.
    long long district;  // row 2901
};

// The list is built at the first call and shared afterwards, so the reference stays valid until
// the program ends.
inline const std::vector<CardCell>& expectedCells() {
    static const std::vector<CardCell> v = {
        {"totals", "clusters", 2, 3},         {"totals", "primarycycle", 5, 5},
        {"totals", "uprimarycycle", 8, 8},         {"totals", "villages", 2, 3},
        {"totals", "totschools", 3, 3},       {"totals", "blocks", -1, 2},
        {"schools", "schgovt1", 1, 1},        {"schools", "schpvt2", 1, 1},
        {"schools", "schgovt9", 1, 1},        {"schools", "sch_r_govt9", 1, 1},
        {"schools", "sch_r_pvt2", -1, -1},    {"enrolment", "enr_govt1", 55, 55},
        {"enrolment", "enr_pvt2", 121, 121},  {"enrolment", "enr_r_govt9", 101, 101},
        {"teachers", "tch_govt1", 1, 1},      {"teachers", "tch_pvt2", 2, 2},
        {"teachers", "tch_govt9", 1, 1},      {"indicators", "cls1_school1", 1, 1},
        {"indicators", "tch1_school", 2, 2},  {"indicators", "scr60_sch2", 1, 1},
        {"indicators", "scr60_sch", 1, 1},    {"indicators", "pp_sch1", 1, 1},
        {"indicators", "ctoilet_sch1", 1, 1}, {"indicators", "gtoilet_sch", -1, -1},
        {"indicators", "water_sch2", 1, 1},   {"indicators", "water_sch", 1, 1},
        {"indicators", "bb_sch1", 1, 1},      {"indicators", "enr_stch_sch1", 55, 55},
        {"indicators", "enr_stch_sch", 156, 156}, {"indicators", "no_fem_sch2", 1, 1},
        {"indicators", "kitshed1", 1, 1},     {"indicators", "sch_since_2003_1", 1, 1},
        {"indicators", "pc_girls1", 25, 25},  {"indicators", "pc_girls", 85, 85},
        {"indicators", "sch_50enr1", -1, -1},  {"indicators", "sch_100ptr", 1, 1},
        {"indicators", "sch_100ptr1", 0, 0},  {"indicators", "sch_1995estd", 3, 3},
        {"class", "enr_cy_c1", 176, 176},     {"class", "enr_g_c1", 85, 85},
        {"class", "enr_cy_c6", 101, 101},     {"earlier", "enr_py1_c1", 40, 40},
        {"earlier", "enr_py2_c1", -1, -1},    {"social", "sc_enrp_cy", 15, 15},
        {"social", "scg_enrp_cy", 3, 3},      {"social", "obc_p", 75, 75},
        {"social", "obc_g_p", 35, 35},        {"social", "muslim_p", 2, 2},
        {"social", "muslim_up", 1, 1},        {"social", "muslim_g_up", 1, 1},
        {"repeaters", "rep_c3", 7, 7},        {"rooms", "tot_cls1", 5, 5},
        {"rooms", "tot_cls2", 6, 6},          {"rooms", "cls_good", 7, 7},
        {"rooms", "cls_major2", 0, 0},        {"rooms", "cls_other1", 2, 2},
        {"buildings", "bld_multi1", 1, 1},    {"buildings", "bld_p2", 1, 1},
        {"buildings", "bld_none", 1, 1},      {"buildings", "bld_none1", 0, 0},
        {"qualification", "tch_grad1", 1, 1}, {"qualification", "tch_grad", 1, 1},
        {"qualification", "tch_s", 1, 1},     {"qualification", "tch_grad_p", 1, 1},
        {"caste", "tch_sc_m1", 1, 1},         {"caste", "tch_sc_m", 2, 2},
        {"caste", "tch_st_f2", 1, 1},         {"gender", "tch_m1", 1, 1},
        {"gender", "tch_m", 1, 1},            {"gender", "tch_f_p2", 1, 1},
        {"inservice", "trn_tch_m1", 1, 1},    {"inservice", "trn_tch_m", 1, 1},
        {"grants", "sdg_1", 1, 1},            {"grants", "sdg", 2, 2},
        {"grants", "tlm_2", 1, 1},            {"grants", "tlm", 1, 1},
        {"incentives", "book_p_b", 6, 6},     {"incentives", "uniform_up_g", 4, 4},
        {"disability", "enr_dis_g_c3", 5, 5}, {"media", "enr_med1", 19, 19},
        {"media", "enr_med2", 5, 5},          {"media", "enr_med3", -1, -1},
        {"media", "enr_med4", -1, -1},        {"media", "enr_med1_1", 5, 5},
        {"media", "enr_med1_2", 100, 100},    {"media", "enr_med2_1", 30, 30},
        {"media", "enr_med3_1", 0, 0},       {"grossness", "grossness_p", 22, 22},
        {"grossness", "grossness_up", 6, 6},  {"population", "pop_ger_p", 980, 980},
        {"population", "pop_ger_up", 190, 190}, {"exam", "pass_b5", -1, 75},
        {"exam", "pass_60_b5", -1, 25},       {"exam", "pass_g5", -1, 0},
    };
    return v;
}

}  // namespace tavo::test

namespace tavo::test {

// The block and the district report-card functions of state 29 and 2012-13 called by name in
// the order of the two runs (ctx: a registry with the libraries loaded).
inline void runCardFunctions(rt::Context& ctx) {
    const std::string y = "2012-13", s = "29";
    const char* prev[] = {"2011-12", "2010-11", "2009-10", "2008-09"};
    ctx.call("f_create_karvo_repcard");
    ctx.call("f_b_insert", {y, s});
    for (const char* f : {"f_b_sch", "f_b_enr", "f_b_tch", "f_b_performance_indicators", "f_b_enr_by_cls"})
        ctx.call(f, {y, s});
    // k is the number of years back and prev starts at index 0, so k = 1 goes with 2011-12 and k =
    // 4 with 2008-09.
    for (int k = 1; k <= 4; ++k) ctx.call("f_b_enr_by_cls_py", {y, prev[k - 1], k, s});
    for (const char* f : {"f_b_enr_scstobc", "f_b_muslim_enr", "f_b_repeaters", "f_b_clsroom", "f_b_building",
                          "f_b_tch_by_aqual", "f_b_tch_by_caste", "f_b_tch_by_gender", "f_b_tch_inservice",
                          "f_b_tlm_sdg", "f_b_incent", "f_b_disability_enr", "f_b_enr_med", "f_b_gross_enr"})
        ctx.call(f, {y, s});
    ctx.call("f_b_ger", {y});
    // The district functions below mostly get no arguments, so the year and state are set on the
    // context before the first of them. They stay set after this function returns.
    ctx.g.gyear = y;
    ctx.g.gstatcd = s;
    ctx.call("f_create_drc_05061");
    for (const char* f : {"data_reported_from", "f_keydata", "f_p_indicators", "f_p_enrolment"}) ctx.call(f);
    for (int k = 1; k <= 4; ++k) ctx.call("f_p_enrolment_pyear", {prev[k - 1], k});
    for (const char* f : {"f_p_enr_scst", "f_indicators", "f_p_enr_dis", "f_classroom", "f_teacher_qual",
                          "f_teacher_caste", "f_p_examresult", "f_p_incentives", "f_p_incentives_up", "f_tlm_sdg_grant"})
        ctx.call(f);
    ctx.call("f_p_enr_med", {s});
    for (const char* f : {"f_p_repeaters", "f_p_grossness", "f_rep_card_kitshed_sch_open2003"}) ctx.call(f);
    ctx.call("f_p_ger", {y});
}

}  // namespace tavo::test
