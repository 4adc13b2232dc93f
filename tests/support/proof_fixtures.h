#pragma once
// The small databases the proof reports are shown on: a repeater census of two districts and
// the report-card rows of three blocks. Shared by the layout tests and the golden page checks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/runtime/context.h"

namespace tavo::test {

using db::Value;

inline void run(db::Transaction& tr, const std::string& sql, const db::Values& binds = {}) {
    ASSERT_EQ(tr.execute(sql, binds), 0) << sql << ": " << tr.SQLErrText;
}

// One row of a table: its columns and their values.
inline void insert(db::Transaction& tr, const std::string& table, std::vector<std::pair<std::string, Value>> cells) {
    std::string names, marks;
    db::Values v;
    for (auto& [c, x] : cells) {
        names += (names.empty() ? "" : ", ") + c;
        marks += std::string(marks.empty() ? "" : ", ") + "?";
        v.push_back(x);
    }
    run(tr, "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", v);
}

// The places of a census of two districts of state Lakeland: 2901 Alpha with block 290101 North
// and its cluster Cone, 2902 Beta with block 290201 East and its cluster Cthree.
inline void alphaBetaPlaces(db::Transaction& tr) {
    for (const char* sql : {
             "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Lakeland')",
             "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2902', 'Beta', 'Lakeland')",
             "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901')",
             "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290201', 'East', '2902')",
             "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2901010001', 'Cone', '290101', '2901')",
             "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2902010001', 'Cthree', '290201', '2902')",
         })
        run(tr, sql);
}

// Two districts of state 29. Alpha: block North (clusters One and Two) and block South (cluster
// Three); Beta: block East (cluster Four). A school per cluster is open; Elm is closed, Fir has no
// status and Amber has a row of another year, none of which may count. Cedar has repeaters by
// caste but none by reason.
struct School {
    const char* code;
    const char* name;
    const char* cluster;
    int cat, mgt, rur;
    std::optional<int> status;
    const char* year;
};
const School kSchools[] = {
    {"29010100101", "Amber", "2901010001", 1, 1, 1, 0, "2012-13"},
    {"29010100201", "Birch", "2901010002", 1, 2, 2, 0, "2012-13"},
    {"29010200101", "Cedar", "2901020001", 2, 1, 1, 0, "2012-13"},
    {"29020100101", "Delta", "2902010001", 1, 1, 1, 0, "2012-13"},
    {"29010100102", "Elm", "2901010001", 1, 1, 1, 1, "2012-13"},
    {"29010100103", "Fir", "2901010001", 1, 1, 1, std::nullopt, "2012-13"},
    {"29010100101", "Amber", "2901010001", 1, 1, 1, 0, "2011-12"},
};
struct Rep {
    const char* school;
    const char* year;
    int group, item;
    std::vector<std::pair<std::string, int>> counts;
};
const Rep kReps[] = {
    {"29010100101", "2012-13", 1, 1, {{"C1_B", 3}, {"C1_G", 2}, {"C12_G", 1}}},
    {"29010100101", "2012-13", 1, 2, {{"C1_B", 1}}},
    {"29010100101", "2012-13", 3, 1, {{"C1_B", 4}, {"C1_G", 2}, {"C12_G", 1}}},
    {"29010100201", "2012-13", 1, 1, {{"C2_B", 5}}},
    {"29010100201", "2012-13", 2, 1, {{"C2_B", 100}}},  // item group 2 is neither caste nor reason
    {"29010100201", "2012-13", 3, 2, {{"C2_B", 3}}},
    {"29010100201", "2012-13", 3, 4, {{"C2_B", 1}}},
    {"29010200101", "2012-13", 1, 1, {{"C6_G", 7}}},
    {"29020100101", "2012-13", 1, 3, {{"C5_B", 2}}},
    {"29020100101", "2012-13", 3, 3, {{"C5_B", 2}}},
    {"29010100102", "2012-13", 1, 1, {{"C1_B", 50}}},
    {"29010100103", "2012-13", 1, 1, {{"C1_B", 60}}},
    {"29010100101", "2011-12", 1, 1, {{"C1_B", 70}}},
};

// Creates the census tables the repeater layouts read and fills them.
inline void fillRepeaterCensus(db::Transaction& tr) {
    for (const char* t : {"KARVO_District", "KARVO_Block", "KARVO_Cluster", "KARVO_KeyVar", "KARVO_SchMgt",
                          "KARVO_SchCat", "KARVO_Repeaters09"})
        ASSERT_EQ(db::createTableIfMissing(tr, *census::table(t)), 0) << tr.SQLErrText;
    run(tr, "INSERT INTO KARVO_SchMgt (SchMgt_Id, SchMgt_Desc) VALUES (0, 'All Managements'), (1, 'Department'),"
            " (2, 'Private Aided')");
    run(tr, "INSERT INTO KARVO_SchCat (SchCat_Id, SchCat_Desc) VALUES (0, 'All Categories'), (1, 'Primary'),"
            " (2, 'Primary with Upper Primary')");
    run(tr, "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Karnataka'),"
            " ('2902', 'Beta', 'Karnataka')");
    run(tr, "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901'),"
            " ('290102', 'South', '2901'), ('290201', 'East', '2902')");
    run(tr, "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2901010001', 'One', '290101', '2901'),"
            " ('2901010002', 'Two', '290101', '2901'), ('2901020001', 'Three', '290102', '2901'),"
            " ('2902010001', 'Four', '290201', '2902')");
    for (const auto& s : kSchools) {
        const std::string sc = s.code;
        run(tr, "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchName, SchCat, SchMgt, RurUrb, CluCd, BlkCd, DistCd,"
                " DistName, SchStatus) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {sc, s.year, s.name, s.cat, s.mgt, s.rur, s.cluster, sc.substr(0, 6), sc.substr(0, 4),
             sc.substr(0, 4) == "2901" ? "Alpha" : "Beta", s.status ? Value(*s.status) : Value()});
    }
    for (const auto& r : kReps) {
        std::string cols = "SchCd, Ac_Year, ItemIdGroup, ItemId", marks = "?, ?, ?, ?";
        db::Values binds = {r.school, r.year, r.group, r.item};
        for (const auto& [c, v] : r.counts) {
            cols += ", " + c;
            marks += ", ?";
            binds.emplace_back(v);
        }
        run(tr, "INSERT INTO KARVO_Repeaters09 (" + cols + ") VALUES (" + marks + ")", binds);
    }
}

// North (Alpha): a full block of cycle 5/8. South (Alpha): nothing but its names. East (Beta):
// cycle 4/7. A district row of Alpha and North of another year must never come back.
struct Card {
    const char* distcd;
    const char* year;
    int levels;
    const char* district;
    const char* block;
    std::vector<std::pair<std::string, double>> values;
};

inline std::vector<std::pair<std::string, double>> north() {
    std::vector<std::pair<std::string, double>> v = {
        {"primarycycle", 5}, {"uprimarycycle", 8}, {"clusters", 12}, {"villages", 140}, {"totschools", 1234},
        {"totpopulation", 250000}, {"p_06_pop", 40000}, {"p_urb_pop", 12.34}, {"sexratio", 0},
        {"schgovt1", 40}, {"schpvt1", 10}, {"cls1_school1", 5}, {"cls1_school2", 3}, {"KitShed1", 20},
        {"sch_r_govt1", 30}, {"enr_govt1", 3000}, {"enr_pvt1", 1000}, {"tch_govt1", 70}, {"tch_pvt1", 10},
        {"sc_enrp_cy", 2}, {"sc_enrup_cy", 29.62}, {"scg_enrp_cy", 1}, {"muslim_p", 25}, {"muslim_g_p", 10},
        {"pop_ger_p", 400}, {"nerp_cy", 110},
        {"rep_c1", 6}, {"rep_c2", 2}, {"rep_c4", 3}, {"rep_c5", 5}, {"rep_c6", 4}, {"rep_c8", 8},
        {"enr_py4_c6", 70}, {"enr_py4_c8", 70},
        {"enr_med1", 4}, {"enr_med1_1", 300}, {"enr_med1_2", 20}, {"enr_med2", 19}, {"enr_med2_1", 7},
        {"enr_med3", -1}, {"enr_med4", 77}, {"enr_med4_1", 5}, {"enr_med5", 99}, {"enr_med5_3", 2},
        {"grossness_p", 50}, {"pass_b5", 120}, {"pass_60_b5", 0}, {"pass_g5", 88.5}, {"book_p_b", 30},
        {"tch_m1", 20}, {"tch_f1", 10}, {"tch_m_p1", 5}, {"tch_f_p1", 5}, {"tch_nr_p1", 0}, {"trn_tch_m1", 5},
        {"tot_cls1", 60}, {"cls_good1", 30}, {"cls_minor1", 20}, {"cls_major1", 10}, {"bld_p1", 33},
        {"tch_bs_p", 4}, {"tch_grad1", 9}, {"enr_dis_b_c3", 2}, {"sdg_1", 25},
    };
    for (int c = 1; c <= 8; ++c) {
        v.push_back({"enr_cy_c" + std::to_string(c), c <= 5 ? 100 : 80});
        v.push_back({"enr_py1_c" + std::to_string(c), 96});
        v.push_back({"enr_g_c" + std::to_string(c), c <= 5 ? 50 : 40});
        if (c <= 5) v.push_back({"enr_py4_c" + std::to_string(c), 90});
        if (c != 3) v.push_back({"enr_py2_c" + std::to_string(c), 94});
    }
    return v;
}

inline std::vector<std::pair<std::string, double>> east() {
    std::vector<std::pair<std::string, double>> v = {{"primarycycle", 4}, {"uprimarycycle", 7}, {"nerp_cy", 80},
                                                     {"pop_ger_p", 100}, {"rep_c4", 10}, {"rep_c5", 2},
                                                     {"tch_m1", 5}, {"tch_f_p1", 3}};
    for (int c = 1; c <= 8; ++c) {
        v.push_back({"enr_cy_c" + std::to_string(c), 50});
        v.push_back({"enr_py4_c" + std::to_string(c), 40});
        v.push_back({"enr_py3_c" + std::to_string(c), 45});
        v.push_back({"enr_py1_c" + std::to_string(c), 48});
    }
    return v;
}

// Creates the report-card table through f_create_karvo_repcard (registered in ctx) and writes
// the five rows.
inline void fillReportCards(rt::Context& ctx) {
    ctx.call("f_create_karvo_repcard");
    const Card cards[] = {
        {"290101", "2012-13", 3, "Alpha", "North", north()},
        {"290102", "2012-13", 3, "Alpha", "South", {}},
        {"290201", "2012-13", 3, "Beta", "East", east()},
        {"2901", "2012-13", 0, "Alpha", "", {{"clusters", 99}}},
        {"290101", "2011-12", 3, "Alpha", "North", {}},
    };
    for (const auto& c : cards) {
        std::string cols = "statecd, ac_year, statename, distcd, distname, Levels, BlkName";
        std::string marks = "'29', ?, 'Karnataka', ?, ?, ?, ?";
        db::Values binds = {c.year, c.distcd, c.district, c.levels, c.block};
        for (const auto& [name, v] : c.values) {
            cols += ", " + name;
            marks += ", ?";
            binds.emplace_back(v);
        }
        run(ctx.tran_orcl, "INSERT INTO Drc_05061 (" + cols + ") VALUES (" + marks + ")", binds);
    }
}

}  // namespace tavo::test
