// The generated block-level layouts of the blockcard library (block summaries and distribution
// bands) on a small compiled census, on every backend: each retrieves with the arguments its
// dispatcher passes, and the figures follow from the schools' rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/header_form.h"
#include "tests/support/proof_fixtures.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const Value null;
const char* kFolder = TAVO_GENERATED_LAYOUTS "/blockcard";

// District 2901 Alpha: blocks North (Amber, Birch and the closed Elm), South (Cedar) and Empty
// (no school); district 2902 Beta: block East (Delta). Each school has a panchayat named after it,
// Elm that of Amber. The code tables are the census's own. Birch has no building row and no master
// row: every facility it is tested on reads as not answered.
void fillCensus(db::Transaction& tr) {
    ASSERT_EQ(census::createCensusTables(tr), 0) << tr.SQLErrText;
    for (const char* t : {"KARVO_R_AnaRepByMCR", "KARVO_R_SchGrade"})
        ASSERT_EQ(tr.executeImmediate(db::createTableSql(*catalogue::resultTable(t), tr.dialect())), 0) << tr.SQLErrText;
    const char* rows[] = {
        "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Lakeland')",
        "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2902', 'Beta', 'Lakeland')",
        "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901')",
        "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290102', 'South', '2901')",
        "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290103', 'Empty', '2901')",
        "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290201', 'East', '2902')",
        "INSERT INTO KARVO_Panchayat (PanCd, PanName) VALUES ('290101001', 'Amber P')",
        "INSERT INTO KARVO_Panchayat (PanCd, PanName) VALUES ('290101002', 'Birch P')",
        "INSERT INTO KARVO_Panchayat (PanCd, PanName) VALUES ('290102001', 'Cedar P')",
        "INSERT INTO KARVO_Panchayat (PanCd, PanName) VALUES ('290201001', 'Delta P')",
    };
    for (const char* sql : rows) test::run(tr, sql);
    struct School {
        const char* code;
        const char* block;
        int status, type, mgt, enrB, enrG, tchM, tchF, tchNr, cls;
    } schools[] = {
        {"29010100101", "290101", 0, 2, 1, 30, 11, 2, 0, 0, 1},     // Amber: 41 pupils, 2 teachers (PTR 20.5)
        {"29010100201", "290101", 0, 3, 1, 0, 0, 0, 0, 0, 0},       // Birch: empty, no building row
        {"29010100102", "290101", 1, 1, 1, 900, 99, 9, 9, 9, 9},    // Elm: closed
        {"29010200101", "290102", 0, 2, 2, 100, 100, 0, 1, 1, 2},   // Cedar: PTR 100
        {"29020100101", "290201", 0, 1, 1, 3, 2, 1, 0, 0, 1},       // Delta
    };
    for (const auto& s : schools) {
        test::run(tr, "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, BlkCd, DistCd, PanCd, SchStatus, SchType, SchMgt, "
                      "SchCat) VALUES (?, '2012-13', ?, ?, ?, ?, ?, ?, 1)",
                  {Value(s.code), Value(s.block), Value(std::string(s.code, 4)), Value(std::string(s.code, 9)),
                   Value(s.status), Value(s.type), Value(s.mgt)});
        test::run(tr, "INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Enr_B, Enr_G, Tch_M, "
                      "Tch_F, Tch_Nr, Tot_Cls) VALUES (?, '2012-13', 1, ?, 1, ?, ?, ?, ?, ?, ?)",
                  {Value(s.code), Value(s.mgt), Value(s.enrB), Value(s.enrG), Value(s.tchM), Value(s.tchF),
                   Value(s.tchNr), Value(s.cls)});
    }
    test::run(tr, "INSERT INTO KARVO_BldEqp (SchCd, Ac_Year, Water, Toilet_G) VALUES ('29010100101', '2012-13', 1, 1)");
    test::run(tr, "INSERT INTO KARVO_BldEqp (SchCd, Ac_Year, Water, Toilet_G) VALUES ('29010200101', '2012-13', 5, 0)");
    test::run(tr, "INSERT INTO KARVO_BldEqp (SchCd, Ac_Year, Water) VALUES ('29020100101', '2012-13', 1)");
    test::run(tr, "INSERT INTO KARVO_Master (SchCd, Ac_Year, EstdYear, PPStudent) VALUES ('29010100101', '2012-13', 2010, 12)");
    test::run(tr, "INSERT INTO KARVO_Master (SchCd, Ac_Year, EstdYear) VALUES ('29010200101', '2012-13', 0)");
    ASSERT_EQ(tr.commit(), 0) << tr.SQLErrText;
}

// The layouts a block generator writes, by name.
std::vector<std::string> generatedLayouts(const std::string& script = "block_tables.py") {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(kFolder)) {
        std::ifstream f(e.path());
        std::string first;
        std::getline(f, first);
        if (first.find("scripts/layouts/" + script) != std::string::npos) out.push_back(e.path().stem().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class BlockcardLayouts : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        db_ = std::make_unique<test::TestDb>(GetParam());
        db_->connect(tr_);
        ASSERT_NO_FATAL_FAILURE(fillCensus(tr_));
        reg_.addLayoutFolder(kFolder, "blockcard");
    }
    // The arguments the school dispatcher passes for a layout of this variant.
    static ArgValues dispatcherArgs(const std::string& layout, const Value& mgt = null) {
        ArgValues a = {"2901", "2012-13", null, mgt, null};
        if (layout.ends_with("_blk_g")) a[3] = mgt.isNull() ? std::vector<Value>{Value(1), Value(2)} : std::vector<Value>{mgt};
        if (layout.ends_with("_pan")) return a;   // no threshold at the panchayat level
        if (layout.find("enrless50") != std::string::npos) a.emplace_back(Value(50));
        if (layout.find("0femtch") != std::string::npos) a.emplace_back(Value(0));
        return a;
    }
    std::unique_ptr<DataStore> retrieve(const std::string& layout, const ArgValues& args) {
        auto s = std::make_unique<DataStore>(&reg_);
        EXPECT_TRUE(s->setDataObject(layout)) << layout << ": " << s->lastError();
        s->setTransObject(&tr_);
        EXPECT_GE(s->retrieve(args), 0) << layout << ": " << s->lastError();
        return s;
    }
    // The figures of a column by block name (or by another label column), in row order ("North=2 South=1").
    static std::string byBlock(const DataStore& s, const std::string& column, const std::string& label = "blkname") {
        std::string out;
        for (long long r = 1; r <= s.rowCount(); ++r)
            out += (out.empty() ? "" : " ") + s.getItem(r, label).toString() + "=" + s.getItem(r, column).toString();
        return out;
    }

    std::unique_ptr<test::TestDb> db_;
    db::Transaction tr_;
    rt::Registry reg_;
};

TEST_P(BlockcardLayouts, EveryLayoutRetrievesWithItsDispatcherArguments) {
    const std::vector<std::string> layouts = generatedLayouts();
    EXPECT_GE(layouts.size(), 100u);
    for (const std::string& name : layouts) {
        SCOPED_TRACE(name);
        auto s = retrieve(name, dispatcherArgs(name));
        const Layout& l = *s->layout();
        EXPECT_NE(l.findObject("t_tableno"), nullptr);
        EXPECT_EQ(l.findObject("t_mgt") != nullptr, name.ends_with("_g"));
        if (name.ends_with("_pan")) {
            // the panchayats with a passing school, each under its block
            for (long long r = 1; r <= s->rowCount(); ++r) {
                EXPECT_NE(s->getItem(r, "blkname").toString(), "Empty");
                EXPECT_FALSE(s->getItem(r, "panname").toString().empty());
            }
        } else if (name.ends_with("_blk") || name.ends_with("_blk_g")) {
            // every block of the district, a block without a passing school at zero (a breakdown by
            // a code has a row per block and code)
            std::string blocks;
            for (long long r = 1; r <= s->rowCount(); ++r) {
                const std::string b = s->getItem(r, "blkname").toString() + "=" + s->getItem(r, "district_name").toString();
                if (!blocks.ends_with(b)) blocks += (blocks.empty() ? "" : " ") + b;
            }
            EXPECT_EQ(blocks, "Empty=Alpha North=Alpha South=Alpha");
        } else {
            EXPECT_TRUE(name.ends_with("_blk_all"));
            // only blocks with a passing school, but the summary of every school lists every block
            if (name != "dw_rep_enrtch_summary_blk_all") {
                for (long long r = 1; r <= s->rowCount(); ++r) EXPECT_NE(s->getItem(r, "blkname").toString(), "Empty");
            }
        }
        // each school of a distribution in one band at most (in this census, in exactly one)
        if (l.columnIndex("total_schools") >= 0)
            for (long long r = 1; r <= s->rowCount(); ++r) {
                double bands = 0;
                for (const char* c : {"tot_enr0", "totenr_1_20", "totenr_21_60", "totenr_61_100", "totenr_101_140",
                                      "totenr_141_220", "totenr_221_300", "totenr_more300"})
                    if (l.columnIndex(c) >= 0) bands += s->getItem(r, c).toDouble();
                EXPECT_EQ(bands, s->getItem(r, "total_schools").toDouble()) << "row " << r;
            }
    }
}

TEST_P(BlockcardLayouts, FiguresFollowFromTheSchoolsRows) {
    struct Case {
        const char* layout;
        const char* column;
        const char* figures;
        Value mgt = null;
        const char* label = "blkname";
    } cases[] = {
        // every school in operation; the closed one never counts
        {"dw_rep_enrtch_summary_blk", "schools", "Empty=0 North=2 South=1"},
        {"dw_rep_enrtch_summary_blk", "total_enrolment", "Empty=0 North=41 South=200"},
        {"dw_rep_enrtch_summary_blk", "total_teachers", "Empty=0 North=2 South=2"},
        {"dw_rep_enrtch_summary_blk_all", "schools", "Empty=0 North=2 South=1 East=1"},
        {"dw_rep_enrtch_summary_blk_g", "schools", "Empty=0 North=0 South=1", Value(2)},
        {"dw_rep_enrtch_summary_blk", "schools", "Empty=0 North=0 South=1", Value(2)},
        // a school without a building row reads its water as not answered
        {"dw_rep_schwithoutwater_blk", "schools", "Empty=0 North=1 South=1"},
        {"dw_rep_schwithwater_blk", "schools", "Empty=0 North=1 South=0"},
        {"dw_rep_schwithwater_blk_all", "schools", "North=1 East=1"},
        // the all-district facility lists add the pre-primary pupils of the passing schools
        {"dw_rep_schwithwater_blk_all", "ppstudent", "North=12 East=0"},
        // the variants keep their own tests: "= 0" in the district, "2 or 9" over all districts
        {"dw_rep_schwithouttoiletg_blk", "schools", "Empty=0 North=0 South=1"},
        {"dw_rep_schwithouttoiletg_blk_all", "schools", "North=1"},
        {"dw_rep_schwithptrmore100_blk", "schools", "Empty=0 North=0 South=1"},
        {"dw_rep_schwithenrless50_blk", "schools", "Empty=0 North=2 South=0"},
        {"dw_rep_schwithoutteacher_blk", "schools", "Empty=0 North=1 South=0"},
        // ratios banded unrounded, schools without teachers left out
        {"dw_rep_schbyptr_blk", "total_schools", "Empty=0 North=1 South=1"},
        {"dw_rep_schbyptr_blk", "totenr_1_20", "Empty=0 North=1 South=0"},
        {"dw_rep_schbyptr_blk", "totenr_101_140", "Empty=0 North=0 South=1"},
        {"dw_rep_schbyptr_blk", "tot_enr0", "Empty=0 North=0 South=0"},
        // age: the district list leaves out a school without a year; the all-district list puts it over
        // 100, a school without a master row (Birch, Delta) among them
        {"dw_rep_schbyage_blk", "total_schools", "Empty=0 North=1 South=0"},
        {"dw_rep_schbyage_blk", "tot_enr0", "Empty=0 North=1 South=0"},
        {"dw_rep_schbyage_blk_all", "totenr_more300", "North=1 South=1 East=1"},
        {"dw_rep_schbycls_blk", "totenr_1_20", "Empty=0 North=1 South=0"},
        {"dw_rep_schbycls_blk", "tot_enr0", "Empty=0 North=1 South=0"},
        {"dw_rep_schbyenr_blk", "totenr_141_220", "Empty=0 North=0 South=1"},
        // one row per block and code of the building; a school without a building row (Birch), or
        // with the column empty (every boundary wall), counts under "No Response"
        {"dw_rep_schbywater_blk", "water_desc", "Empty= North=Hand Pump North=No Response South=None"},
        {"dw_rep_schbywater_blk", "schools", "Empty=0 North=1 North=1 South=1"},
        {"dw_rep_schbywater_blk_all", "schools", "North=1 North=1 South=1 East=1"},
        {"dw_rep_schbybndrywall_blk", "bndrywall_desc", "Empty= North=No Response South=No Response"},
        {"dw_rep_schbybndrywall_blk", "schools", "Empty=0 North=2 South=1"},
        // panchayats with a passing school; their own tests: girls' toilets null read as 0, the
        // enrolment ceiling 50 and the teacher floor 0 fixed
        // the grants' tables add their own grant: the development grant, the teaching material's
        {"dw_rep_schfundssdg_blk", "tot_contir", "Empty=0 North=5000 South=1000"},
        {"dw_rep_schfundstlm_blk", "tot_contir", "Empty=0 North=500 South=0"},
        {"dw_rep_schfundstlm_blk", "tot_contie", "Empty=0 North=400 South=0"},
        {"dw_rep_enrtch_summary_pan", "schools", "Amber P=1 Birch P=1 Cedar P=1", null, "panname"},
        {"dw_rep_schwithouttoiletg_pan", "schools", "Birch P=1 Cedar P=1", null, "panname"},
        {"dw_rep_schwithenrless50_pan", "schools", "Amber P=1 Birch P=1", null, "panname"},
        {"dw_rep_schwith0femtch_pan", "total_teachers", "Amber P=2", null, "panname"},
    };
    test::run(tr_, "UPDATE KARVO_Master SET Conti_R = 5000, Conti_E = 2500, Tlm_R = 500, Tlm_E = 400 WHERE SchCd = '29010100101'");
    test::run(tr_, "UPDATE KARVO_Master SET Conti_R = 1000, Conti_E = 1000 WHERE SchCd = '29010200101'");
    ASSERT_EQ(tr_.commit(), 0) << tr_.SQLErrText;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.column);
        auto s = retrieve(c.layout, dispatcherArgs(c.layout, c.mgt));
        EXPECT_EQ(byBlock(*s, c.column, c.label), c.figures);
    }
}

// The layouts of their own shapes: each retrieves with the arguments its dispatcher passes (those
// it does not declare ignored), heads its tables and writes the group's management text.
TEST_P(BlockcardLayouts, EveryOwnShapeRetrievesWithItsDispatcherArguments) {
    const std::vector<std::string> layouts = generatedLayouts("block_shapes.py");
    EXPECT_EQ(layouts.size(), 22u);
    for (const std::string& name : layouts) {
        SCOPED_TRACE(name);
        auto s = retrieve(name, dispatcherArgs(name));
        EXPECT_NE(s->layout()->findObject("t_tableno"), nullptr);
        EXPECT_EQ(s->layout()->findObject("t_mgt") != nullptr, name.ends_with("_g"));
        const bool list = name.find("closedschools") != std::string::npos || name.find("acr_") != std::string::npos ||
                          name.find("atr_") != std::string::npos;
        if (!list) {
            EXPECT_GE(s->rowCount(), 1);
        }
    }
}

// Sums a column over the rows shown.
double total(const DataStore& s, const std::string& column) {
    double t = 0;
    for (long long r = 1; r <= s.rowCount(); ++r) t += s.getItem(r, column).toDouble();
    return t;
}

// The master rows of the schools in operation, Birch's (without a building row) too.
void openMasterRows(db::Transaction& tr) {
    test::run(tr,
              "UPDATE KARVO_Master SET SchStatus = 0, SchCat = 1, SchMgt = 1, RurUrb = 1, BlkCd = SUBSTR(SchCd, 1, 6)");
    test::run(tr,
              "INSERT INTO KARVO_Master (SchCd, Ac_Year, BlkCd, SchStatus, SchCat, SchMgt, RurUrb) VALUES "
              "('29010100201', '2012-13', '290101', 0, 1, 1, 1)");
}

TEST_P(BlockcardLayouts, OwnShapesFollowFromTheSchoolsRows) {
    // the master rows of the schools in operation and the closed Elm
    openMasterRows(tr_);
    test::run(tr_, "INSERT INTO KARVO_Master (SchCd, Ac_Year, BlkCd, SchStatus, SchCat, SchMgt, RurUrb, CluCd) VALUES "
                   "('29010100102', '2012-13', '290101', 1, 1, 1, 1, '2901010001')");
    for (const char* code : {"29010100201", "29010100102"})
        test::run(tr_, "INSERT INTO KARVO_School (SchCd, SchName) VALUES (?, ?)", {Value(code), Value(std::string("School ") + code)});
    test::run(tr_, "UPDATE KARVO_BldEqp SET BldStatus = 5, ClRooms = 4 WHERE SchCd = '29010200101'");
    test::run(tr_, "INSERT INTO KARVO_R_SchGrade (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Grade) VALUES "
                   "('29010100101', '2012-13', 1, 1, 1, 'C')");
    ASSERT_EQ(tr_.commit(), 0) << tr_.SQLErrText;
    struct Case {
        const char* layout;
        const char* column;
        const char* figures;
    } cases[] = {
        // a school without a building row is counted, and has none of the items
        {"dw_rep_facilities_blk", "totalschools", "Empty=0 North=2 South=1"},
        {"dw_rep_facilities_blk", "schwithtoilet_g", "Empty=0 North=1 South=0"},
        {"dw_rep_withoutfacilities_blk", "schwithtoilet_g", "Empty=0 North=1 South=0"},
        {"dw_rep_withoutfacilities_blk", "schwithwater", "Empty=0 North=1 South=1"},
        {"dw_rep_facilities09_blk", "schwithwater", "North=1 South=0"},
        {"dw_rep_facilities09_blk", "schwithbuilding", "North=0 South=0"},
        // lacking every flag recorded as null, but not the building or the wall
        {"dw_rep_withoutfacilities2012a_blk", "totalschools", "Empty=0 North=2 South=1"},
        {"dw_rep_withoutfacilities2012a_blk", "smc_yn", "Empty=0 North=2 South=1"},
        {"dw_rep_withoutfacilities2012a_blk", "cce_yn", "Empty=0 North=2 South=1"},
        {"dw_rep_withoutfacilities2012a_blk", "schwithbuilding", "Empty=0 North=0 South=1"},
        {"dw_rep_withoutfacilities2012a_blk", "schwithbndrywall", "Empty=0 North=0 South=0"},
        {"dw_rep_schestd1994_blk", "total1994_schools", "Empty=0 North=1 South=0"},
        {"dw_rep_schestd1994_blk", "rural_schools", "Empty=0 North=2 South=1"},
        {"dw_rep_schwithnoresponse_blk", "schwithwater", "Empty=0 North=1 South=0"},
        {"dw_rep_schwithnoresponse_blk", "schtype9", "Empty=0 North=0 South=0"},
        {"dw_rep_schbygrade_blk", "c_grades", "Empty=0 North=1 South=0"},
        {"dw_rep_clroomsbycondition_blk", "total_classrooms", "Empty=0 North=0 South=4"},
        {"dw_rep_ptrprupr_blk", "total_enrolment", "Empty=0 North=41 South=200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.column);
        auto s = retrieve(c.layout, dispatcherArgs(c.layout));
        EXPECT_EQ(byBlock(*s, c.column), c.figures);
    }
    // the closed schools of a district; a district without one gives no rows
    auto closed = retrieve("dw_rep_closedschools_blk", dispatcherArgs("dw_rep_closedschools_blk"));
    ASSERT_EQ(closed->rowCount(), 1);
    EXPECT_EQ(closed->getItem(1, "schcd").toString(), "29010100102");
    EXPECT_EQ(closed->getItem(1, "blkname").toString(), "North");
    EXPECT_EQ(retrieve("dw_rep_closedschools_blk", {"2902", "2012-13", null, null, null})->rowCount(), 0);
    // the district report card: the schools in operation of each category
    auto card = retrieve("dw_rep_drc_blk", dispatcherArgs("dw_rep_drc_blk"));
    ASSERT_EQ(card->rowCount(), 1);
    EXPECT_EQ(card->getItem(1, "sch_all").toDouble(), 3);
    EXPECT_EQ(card->getItem(1, "sch_1").toDouble(), 3);
    EXPECT_EQ(card->getItem(1, "enr_all").toDouble(), 241);
    EXPECT_EQ(card->getItem(1, "totblk").toDouble(), 3);
}

// The schools of a district that need classrooms or teachers: 40 pupils each is enough; above it
// the shortfall is rounded to one decimal, then up.
// The 2012 list of schools without facilities reads the items from the census tables of the year;
// an item that no school of the year records (the girls' hostel here) is marked, not counted.
TEST_P(BlockcardLayouts, FacilitiesOf2012AreReadFromTheCensus) {
    openMasterRows(tr_);
    // Amber has a boys' hostel, urinals, functional water, ramps with hand-rails, a committee with a
    // bank account; Cedar none of them but ramps and a committee; Birch has no row anywhere.
    test::run(tr_,
              "UPDATE KARVO_BldEqp SET HostelB_YN = 1, Urinals_B = 2, Water_Func_YN = 1, Ramps_YN = 1, "
              "HandRails = 1 WHERE SchCd = '29010100101'");
    test::run(tr_,
              "UPDATE KARVO_BldEqp SET HostelB_YN = 2, Urinals_B = 0, Urinals_G = 0, Water_Func_YN = 2, "
              "Ramps_YN = 1, HandRails = 2 WHERE SchCd = '29010200101'");
    test::run(tr_,
              "INSERT INTO KARVO_Master09 (SchCd, Ac_Year, Smc_YN) VALUES ('29010100101', '2012-13', 1), "
              "('29010200101', '2012-13', 1)");
    test::run(tr_,
              "INSERT INTO KARVO_RTEInfo (SchCd, Ac_Year, SMCBANKAC_YN) VALUES ('29010100101', '2012-13', 1), "
              "('29010200101', '2012-13', 2)");
    ASSERT_EQ(tr_.commit(), 0) << tr_.SQLErrText;
    for (const char* layout : {"dw_rep_withoutfacilities2012a_blk", "dw_rep_withoutfacilities2012a_blk_g"}) {
        SCOPED_TRACE(layout);
        auto s = retrieve(layout, dispatcherArgs(layout));
        struct Case {
            const char* column;
            const char* figures;  // the schools lacking the item, by block
            const char* north;    // the cell the page shows for North
        } cases[] = {
            {"hostelb_yn", "Empty=0 North=1 South=1", "1"},   {"schwithurinals", "Empty=0 North=1 South=1", "1"},
            {"waterfunc_yn", "Empty=0 North=1 South=1", "1"}, {"handrails", "Empty=0 North=0 South=1", "0"},
            {"smcbankac_yn", "Empty=0 North=0 South=1", "0"}, {"hostelg_yn", "Empty=0 North=2 South=1", "n.a."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.column);
            EXPECT_EQ(byBlock(*s, c.column), c.figures);
            EXPECT_EQ(s->objectText(*s->layout()->findObject(c.column), 2), c.north);
        }
        const Object* note = s->layout()->findObject("notheld_t");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(s->objectVisible(*note, 1));
    }
}

TEST_P(BlockcardLayouts, RequirementsCountFromFortyPupilsEach) {
    test::run(tr_, "INSERT INTO KARVO_District (DistCd, DistName) VALUES ('2903', 'Gamma')");
    test::run(tr_, "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290301', 'West', '2903')");
    struct School {
        const char* code;
        int pupils;
    } schools[] = {{"29030100101", 400}, {"29030100102", 401}, {"29030100103", 405}, {"29030100104", 1000}};
    for (const auto& s : schools) {
        test::run(tr_, "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, BlkCd, DistCd, SchStatus, SchMgt, SchCat) "
                       "VALUES (?, '2012-13', '290301', '2903', 0, 1, 1)", {Value(s.code)});
        test::run(tr_, "INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Enr_B, Enr_G, Tch_M, "
                       "Tot_Cls) VALUES (?, '2012-13', 1, 1, 1, ?, 0, 10, 10)", {Value(s.code), Value(s.pupils)});
    }
    ASSERT_EQ(tr_.commit(), 0) << tr_.SQLErrText;
    for (const char* layout : {"dw_rep_acr_blk", "dw_rep_atr_blk", "dw_rep_acr_blk_g", "dw_rep_atr_blk_g"}) {
        SCOPED_TRACE(layout);
        ArgValues args = dispatcherArgs(layout);
        args[0] = Value("2903");
        auto s = retrieve(layout, args);
        ASSERT_EQ(s->rowCount(), 3);   // 400 pupils in 10 rooms (ratio 40) is not listed
        std::string shown;
        for (long long r = 1; r <= s->rowCount(); ++r)
            shown += s->getItem(r, "schcd").toString().substr(8) + "=" + s->getItem(r, "required").toString() + " ";
        EXPECT_EQ(shown, "102=0 103=1 104=15 ");   // 10.025 - 10 rounds to 0.0; 0.125 to 0.1, up to 1
        EXPECT_EQ(total(*s, "required"), 16);
        EXPECT_EQ(total(*s, "enrolment"), 1806);
    }
}

// Every generated table boxes each column once on every heading line, with no empty heading: a
// heading without a group under it stands over both heading lines.
TEST(BlockcardGenerator, HeadingsBoxEveryColumnOnce) {
    for (const char* script : {"block_tables.py", "block_shapes.py"})
        for (const auto& name : generatedLayouts(script)) {
            const Layout l = loadLayoutFile(std::string(kFolder) + "/" + name + ".yaml");
            if (l.tabular()) {
                EXPECT_EQ(test::headingFaults(l), "") << name;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Backends, BlockcardLayouts, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
