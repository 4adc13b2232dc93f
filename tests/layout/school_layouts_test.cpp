// The school report layouts of the host that the program builds from their families at lookup
// (layouts/host/school.families): the committed file is the generator's output, every name loads
// on the explicit grid with its texts, each kind of member retrieves with the arguments its
// dispatcher passes, and the figures of a few families follow from a small census at each level.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "host/generated_layouts.h"
#include "platform/db/schema.h"
#include "platform/db/text.h"
#include "platform/layout/layout.h"
#include "platform/layout/saveas.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/generated_names.h"
#include "tests/support/header_form.h"
#include "tests/support/proof_fixtures.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const Value null;
const char* kFamilies = TAVO_GENERATED_LAYOUTS "/host/school.families";

// Every generated name loads (the loader checks the column grid), carries the two texts the
// dispatcher writes, boxes each column once on every heading line with no empty heading, and a
// file of the same name comes first.
TEST(SchoolLayouts, EveryNameLoadsWithItsTexts) {
    rt::Registry reg;
    host::addLayoutFamilies(reg, kFamilies, "host");
    ASSERT_GT(reg.layoutNames().size(), 1000u);
    std::size_t groups = 0;
    test::forEachGeneratedLayout(reg, [&](const Layout& l) {
        // only a management group's layout takes the group, as a number list
        bool list = false;
        for (const auto& a : l.arguments) list = list || a.type == ArgType::NumberList;
        if (list) {
            EXPECT_TRUE(l.name.ends_with("_G")) << "a number list without a group";
        }
        groups += list;
        if (l.tabular()) {
            EXPECT_EQ(test::headingFaults(l), "");
        }
    });
    EXPECT_GT(groups, 1000u);
    // A family of the schools without an item is titled for them, not for the schools with it
    // (the catalogue's title of the code): "Schools without SMC", "Schools not providing MDM".
    const struct {
        const char* layout;
        const char* title;
    } titles[] = {{"dw_rep_schwithoutSMC_Blk", "Schools without SMC"}, {"dw_rep_schwithoutMDM_Dst", "Schools not providing MDM"},
                  {"Dw_Rep_SchWithoutWater_Cls", "Schools without Drinking Water"},
                  {"dw_rep_schwithoutKitShedByCat_Dst", "Schools without Kitchen Shed by Category"},
                  {"dw_rep_schwithSMC_Blk", "Schools with SMC"}};
    for (const auto& t : titles) {
        const Layout l = loadLayoutByName(reg, text::lower(t.layout));
        const Object* title = l.findObject("title_t");
        ASSERT_NE(title, nullptr) << t.layout;
        // the title is letter-spaced: letters one blank apart, words more
        std::string plain;
        for (size_t i = 0; i < title->text.size();) {
            size_t blanks = 0;
            while (i + blanks < title->text.size() && title->text[i + blanks] == ' ') ++blanks;
            if (blanks > 1) plain += ' ';
            if (blanks == 0) plain += title->text[i];
            i += std::max<size_t>(blanks, 1);
        }
        EXPECT_EQ(plain, t.title) << t.layout;
    }
    // a block-level file of blockcard is found before any family member of its name
    rt::Registry both;
    both.addLayoutFolder(TAVO_GENERATED_LAYOUTS "/blockcard", "blockcard");
    host::addLayoutFamilies(both, kFamilies, "host");
    EXPECT_TRUE(both.findLayout("Dw_Rep_SchWithWater_Blk").has_value());
    EXPECT_FALSE(both.generatedLayout("Dw_Rep_SchWithWater_Blk").has_value());
    EXPECT_TRUE(both.generatedLayout("DW_REP_SCHWITHWATER_CLS").has_value());
    EXPECT_FALSE(both.generatedLayout("Dw_Rep_SchWithWater_Nowhere").has_value());
}

// District 2901 Alpha: blocks North (cluster N1: Amber, Birch and the closed Elm) and South
// (cluster S1: Cedar); district 2902 Beta: block East (cluster E1: Delta). Each school has its
// own panchayat. In 2011-12 only Amber and Cedar were counted. Birch has no building row.
void fillCensus(db::Transaction& tr) {
    ASSERT_EQ(census::createCensusTables(tr), 0) << tr.SQLErrText;
    ASSERT_EQ(census::fillCodeTables(tr), 0) << tr.SQLErrText;
    for (const char* t : {"KARVO_R_AnaRepByMCR", "KARVO_R_SchGrade"})
        ASSERT_EQ(tr.executeImmediate(db::createTableSql(*catalogue::resultTable(t), tr.dialect())), 0) << tr.SQLErrText;
    // table, columns, then one line of values per row
    const std::vector<std::vector<std::string>> places = {
        {"KARVO_District", "DistCd, DistName, StatName", "'2901', 'Alpha', 'Lakeland'", "'2902', 'Beta', 'Lakeland'"},
        {"KARVO_Block", "BlkCd, BlkName, DistCd", "'290101', 'North', '2901'", "'290102', 'South', '2901'",
         "'290201', 'East', '2902'"},
        {"KARVO_Cluster", "CluCd, CluName, BlkCd", "'2901010001', 'N1', '290101'", "'2901020001', 'S1', '290102'",
         "'2902010001', 'E1', '290201'"},
        {"KARVO_Panchayat", "PanCd, PanName", "'290101001', 'Amber P'", "'290101002', 'Birch P'",
         "'290102001', 'Cedar P'", "'290201001', 'Delta P'"},
    };
    for (const auto& t : places)
        for (std::size_t i = 2; i < t.size(); ++i)
            test::run(tr, "INSERT INTO " + t[0] + " (" + t[1] + ") VALUES (" + t[i] + ")");
    struct School {
        const char* code;
        const char* name;
        const char* year;
        int status, mgt, enrB, enrG, tchM, tchF, cls;
    } schools[] = {
        {"29010100101", "Amber", "2012-13", 0, 1, 30, 11, 2, 0, 1},
        {"29010100201", "Birch", "2012-13", 0, 1, 0, 0, 0, 0, 0},
        {"29010100102", "Elm", "2012-13", 1, 1, 900, 99, 9, 9, 9},
        {"29010200101", "Cedar", "2012-13", 0, 2, 100, 100, 1, 1, 2},
        {"29020100101", "Delta", "2012-13", 0, 1, 3, 2, 1, 0, 1},
        {"29010100101", "Amber", "2011-12", 0, 1, 10, 10, 1, 0, 1},
        {"29010200101", "Cedar", "2011-12", 0, 2, 25, 25, 1, 0, 1},
    };
    for (const auto& s : schools) {
        const std::string code = s.code;
        test::run(tr, "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchName, BlkCd, CluCd, DistCd, PanCd, SchStatus, "
                      "SchType, SchMgt, SchCat, RurUrb) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 3, ?, 1, 1)",
                  {Value(code), Value(s.year), Value(s.name), Value(code.substr(0, 6)), Value(code.substr(0, 6) + "0001"),
                   Value(code.substr(0, 4)), Value(code.substr(0, 9)), Value(s.status), Value(s.mgt)});
        test::run(tr, "INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Enr_B, Enr_G, Tch_M, "
                      "Tch_F, Tch_Nr, Tot_Cls) VALUES (?, ?, 1, ?, 1, ?, ?, ?, ?, 0, ?)",
                  {Value(code), Value(s.year), Value(s.mgt), Value(s.enrB), Value(s.enrG), Value(s.tchM), Value(s.tchF),
                   Value(s.cls)});
    }
    // the closed Elm has no compiled row
    test::run(tr, "DELETE FROM KARVO_R_AnaRepByMCR WHERE SchCd = '29010100102'");
    // drinking water: Amber and Delta have it, Cedar had it the year before
    struct Water {
        const char* code;
        const char* year;
        int water;
    } waters[] = {{"29010100101", "2012-13", 1}, {"29010200101", "2012-13", 5}, {"29020100101", "2012-13", 1},
                  {"29010100101", "2011-12", 1}, {"29010200101", "2011-12", 1}};
    for (const auto& w : waters)
        test::run(tr, "INSERT INTO KARVO_BldEqp (SchCd, Ac_Year, Water) VALUES (?, ?, ?)",
                  {Value(w.code), Value(w.year), Value(w.water)});
    // the development grant: Amber spent part of it, Birch nothing, Cedar received none, Delta
    // spent all; of the teaching-material grant only Amber received (and spent) any
    struct Grant {
        const char* code;
        int contiR, contiE, tlmR, tlmE;
    } grants[] = {{"29010100101", 5000, 2500, 500, 500}, {"29010100201", 5000, 0, 0, 0},
                  {"29010200101", 0, 0, 0, 0}, {"29020100101", 1000, 1000, 0, 0}};
    for (const auto& g : grants)
        test::run(tr, "INSERT INTO KARVO_Master (SchCd, Ac_Year, Conti_R, Conti_E, Tlm_R, Tlm_E) VALUES (?, '2012-13', ?, ?, ?, ?)",
                  {Value(g.code), Value(g.contiR), Value(g.contiE), Value(g.tlmR), Value(g.tlmE)});
    ASSERT_EQ(tr.commit(), 0) << tr.SQLErrText;
}

class SchoolLayoutFigures : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        db_ = std::make_unique<test::TestDb>(GetParam());
        db_->connect(tr_);
        ASSERT_NO_FATAL_FAILURE(fillCensus(tr_));
        host::addLayoutFamilies(reg_, kFamilies, "host");
    }
    std::unique_ptr<DataStore> retrieve(const std::string& layout, const ArgValues& args) {
        auto store = std::make_unique<DataStore>(&reg_);
        EXPECT_TRUE(store->setDataObject(layout)) << layout << ": " << store->lastError();
        store->setTransObject(&tr_);
        if (store->retrieve(args) < 0) ADD_FAILURE() << layout << ": " << store->lastError();
        return store;
    }
    // "label=figure ..." in row order, the figure as the detail shows it, then "| total" as the
    // summary band shows it
    static std::string shown(const DataStore& s, const std::string& column, const std::string& label) {
        std::string out;
        const Layout& l = *s.layout();
        const Object* cell = nullptr;
        for (const auto& b : l.bands)
            if (b.kind == BandKind::Detail)
                for (const auto& o : b.objects)
                    if (o.name == column) cell = &o;
        for (long long r = 1; r <= s.rowCount(); ++r)
            out += (out.empty() ? "" : " ") + s.getItem(r, label).toString() + "=" +
                   (cell ? s.objectText(*cell, r) : s.getItem(r, column).toString());
        if (const Object* total = l.findObject("s_" + column)) out += " | " + s.objectText(*total, s.rowCount());
        return out;
    }
    std::unique_ptr<test::TestDb> db_;
    db::Transaction tr_;
    rt::Registry reg_;
};

// The arguments the school dispatcher passes, by level (7.104's standard lists).
ArgValues level0(const Value& mgt = null) { return {"2012-13", null, mgt, null}; }
ArgValues located(const char* code, const ArgValue& mgt = ArgValue(null)) { return {code, "2012-13", null, mgt, null}; }

TEST_P(SchoolLayoutFigures, FiguresFollowFromTheSchoolsRows) {
    const std::vector<Value> group2 = {Value(2)};
    struct Case {
        const char* layout;
        ArgValues args;
        const char* column;
        const char* label;
        const char* figures;
    } cases[] = {
        // every school in operation of each district, those with drinking water, their pupils
        {"Dw_Rep_SchWithWater_Dst", level0(), "total_schools", "place_name", "Alpha=3 Beta=1 | 4"},
        {"Dw_Rep_SchWithWater_Dst", level0(), "schools", "place_name", "Alpha=1 Beta=1 | 2"},
        {"Dw_Rep_SchWithWater_Dst", level0(), "total_enrolment", "place_name", "Alpha=41 Beta=5 | 46"},
        {"Dw_Rep_SchWithoutWater_Dst", level0(), "schools", "place_name", "Alpha=2 Beta=0 | 2"},
        // percentages of the place's schools; the total is the ratio of the sums
        {"Dw_Rep_SchWithWater_Dst_P", level0(), "pct_schools", "place_name", "Alpha=33.33 Beta=100.00 | 50.00"},
        {"Dw_Rep_SchWithWater_Dst_P", level0(), "pct_enrolment", "place_name", "Alpha=17.01 Beta=100.00 | 18.70"},
        {"Dw_Rep_SchWithWater_Blk_P", located("2901"), "pct_schools", "place_name", "North=50.00 South=0.00 | 33.33"},
        // the management group: only its schools
        {"Dw_Rep_SchWithWater_Dst_G", {"2012-13", null, group2, null}, "total_schools", "place_name", "Alpha=1 | 1"},
        {"Dw_Rep_SchWithWater_Cls_G", located("290102", group2), "total_schools", "place_name", "S1=1 | 1"},
        // clusters of a block, the schools of a cluster (or, as the dispatcher passes it, of its district)
        {"Dw_Rep_SchWithWater_Cls", located("290101"), "total_schools", "place_name", "N1=2 | 2"},
        {"Dw_Rep_SchWithWater_List", located("2901010001"), "total_enrolment", "place_name", "Amber=41 | 41"},
        {"Dw_Rep_SchWithoutWater_List", located("2901"), "total_enrolment", "place_name", "Birch=0 Cedar=200 | 200"},
        {"Dw_Rep_SchWithoutWater_List_P", located("2901"), "pct_girls", "place_name", "Birch=0.00 Cedar=50.00 | 50.00"},
        // years as rows: the state's schools of each year, and no total of the years (Amber and
        // Cedar are open in both)
        {"Dw_Rep_SchWithWater_Dst_Ts", {null, null, null}, "schools", "place_code", "2011-12=2 2012-13=2"},
        {"Dw_Rep_SchWithWater_Dst_Ts", {null, null, null}, "total_schools", "place_code", "2011-12=2 2012-13=4"},
        // a report card per school of the place, with its items
        {"dw_rpt_schrepcrd_2012_Cls", located("290101"), "item1_c", "school_name", "Amber=Yes Birch=No"},
        {"dw_rpt_schrepcrd_2012_Dst", {"29", "2012-13"}, "school_code", "school_name",
         "Amber=29010100101 Birch=29010100201 Cedar=29010200101 Delta=29020100101"},
        // the schools not in operation: only the closed one
        {"Dw_Rep_ClosedSchools_Dst", level0(), "schools", "place_name", "Alpha=1 | 1"},
        {"Dw_Rep_ClosedSchools_List", located("2901"), "total_enrolment", "place_name", "Elm=0 | 0"},
        {"Dw_Rep_ClosedSchools", located("290101"), "place_code", "place_name", "Elm=29010100102"},
        // panchayats of a district
        {"dw_rep_schwithoutHMRoom_Pan", located("2901"), "schools", "place_name", "Amber P=1 Birch P=1 Cedar P=1 | 3"},
        // a distribution: each school in the band of its enrolment; a threshold passed last
        {"Dw_Rep_SchByEnr_Dst", level0(), "b1", "place_name", "Alpha=1 Beta=0 | 1"},
        {"Dw_Rep_SchByEnr_Dst", level0(), "b3", "place_name", "Alpha=1 Beta=0 | 1"},
        {"Dw_Rep_SchByEnr_Dst", level0(), "b6", "place_name", "Alpha=1 Beta=0 | 1"},
        {"Dw_Rep_SchByEnr_Dst_P", level0(), "p2", "place_name", "Alpha=0.00 Beta=100.00 | 25.00"},
        {"Dw_Rep_SchWithEnrLess50_Dst", {"2012-13", null, null, null, 50}, "schools", "place_name", "Alpha=2 Beta=1 | 3"},
        {"Dw_Rep_SchWithEnrLess50_Dst", {"2012-13", null, null, null, 0}, "schools", "place_name", "Alpha=1 Beta=0 | 1"},
        // no female teacher among two or more (Amber's two men), or among any (Delta's one man too)
        {"dw_rep_schwith0femtch_Dst", {"2012-13", null, null, null, 2}, "schools", "place_name", "Alpha=1 Beta=0 | 1"},
        {"dw_rep_schwith0femtch_Dst", {"2012-13", null, null, null, 0}, "schools", "place_name", "Alpha=1 Beta=1 | 2"},
        // a grant's percentage: what was spent of what was received, the total over the sums, 0
        // where nothing was received
        {"dw_rep_schfundssdg_Dst_P", level0(), "b1", "place_name", "Alpha=10,000 Beta=1,000 | 11,000"},
        {"dw_rep_schfundssdg_Dst_P", level0(), "b2", "place_name", "Alpha=2,500 Beta=1,000 | 3,500"},
        {"dw_rep_schfundssdg_Dst_P", level0(), "p1", "place_name", "Alpha=25.00 Beta=100.00 | 31.82"},
        {"dw_rep_schfundssdg_Blk_P", located("2901"), "p1", "place_name", "North=25.00 South=0.00 | 25.00"},
        {"dw_rep_schfundssdg_Cls_P", located("290102"), "p1", "place_name", "S1=0.00 | 0.00"},
        {"dw_rep_schfundstlm_Dst_P", level0(), "p1", "place_name", "Alpha=100.00 Beta=0.00 | 100.00"},
        // the abstract of the state: its schools by category, with the state's code
        {"dw_rep_aggr_State", {"2012-13", "29"}, "b1", "place_name", "Lakeland=4 | 4"},
        // no district chosen: the state code passed is empty (or null), every school counts
        {"dw_rep_aggr_State", {"2012-13", ""}, "b1", "place_name", "Lakeland=4 | 4"},
        {"dw_rep_aggr_State", {"2012-13", null}, "b1", "place_name", "Lakeland=4 | 4"},
        {"dw_rpt_schrepcrd_2012_Dst", {"", "2012-13"}, "school_code", "school_name",
         "Amber=29010100101 Birch=29010100201 Cedar=29010200101 Delta=29020100101"},
        {"dw_rep_aggr_Blk", {"2012-13", "290101"}, "total_base", "place_name", "North=2 | 2"},
        {"dw_rep_aggr_Cls_G", {"2012-13", "2901020001"}, "b1", "place_name", "S1=1 | 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout + std::string(" ") + c.column);
        auto s = retrieve(c.layout, c.args);
        EXPECT_EQ(shown(*s, c.column, c.label), c.figures);
    }
}

// Each page names its place (the code passed may be of any level, whatever the rows) in the
// header's place_text.
TEST_P(SchoolLayoutFigures, EveryPageNamesItsPlace) {
    const struct {
        const char* layout;
        ArgValues args;
        const char* place;
    } cases[] = {
        {"Dw_Rep_SchWithWater_Blk_P", located("2901"), "District : Alpha"},
        {"Dw_Rep_SchWithWater_Cls", located("290101"), "Block : North"},
        {"Dw_Rep_SchWithWater_List", located("2901010001"), "Cluster : N1"},
        {"Dw_Rep_SchWithoutWater_List", located("2901"), "District : Alpha"},
        {"dw_rep_schwithoutHMRoom_Pan", located("2901"), "District : Alpha"},
        {"dw_rep_aggr_Blk", {"2012-13", "290101"}, "Block : North"},
        {"dw_rep_aggr_State", {"2012-13", "29"}, "State : Lakeland"},
        {"dw_rep_aggr_State", {"2012-13", ""}, "All Districts"},
        {"Dw_Rep_SchWithWater_Dst", level0(), "All Districts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout, c.args);
        ASSERT_GE(s->rowCount(), 1);
        EXPECT_EQ(s->getItemText(1, "place_text"), c.place);
        EXPECT_TRUE(s->layout()->findObject("place_text")) << "the header shows no place";
    }
}

// Clusters of different blocks and districts may share a name: the state's list of schools has a
// group for each cluster (by its code), headed by the cluster's name, its block and its district.
TEST_P(SchoolLayoutFigures, SchoolListsGroupEachClusterWithItsBlockAndDistrict) {
    test::run(tr_, "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2903', 'Gamma', 'Lakeland')");
    test::run(tr_, "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290301', 'West', '2903')");
    test::run(tr_, "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd) VALUES ('2903010001', 'Kotpur', '290301')");
    test::run(tr_, "UPDATE KARVO_Cluster SET CluName = 'Kotpur' WHERE CluCd IN ('2901010001', '2902010001')");
    test::run(
        tr_,
        "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchName, BlkCd, CluCd, DistCd, SchStatus, SchType, SchMgt, "
        "SchCat, RurUrb) VALUES ('29030100101', '2012-13', 'Fir', '290301', '2903010001', '2903', 0, 3, 1, 1, 1)");
    test::run(tr_,
              "INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, Enr_B, Enr_G) VALUES "
              "('29030100101', '2012-13', 1, 1, 1, 4, 4)");
    ASSERT_EQ(tr_.commit(), 0) << tr_.SQLErrText;
    for (const char* name : {"dw_rep_enrtch_summary2012_List_Sch", "Dw_Rep_SchWithWater_List_P"}) {
        SCOPED_TRACE(name);
        auto s = retrieve(name, std::string(name).ends_with("_Sch") ? level0() : located(""));
        const Layout& l = *s->layout();
        std::vector<std::string> groups;
        for (const auto& [first, last] : s->groupRanges(1)) {
            std::string g;
            for (const char* o : {"g_cluster_name", "g_block_name", "g_district_name"}) {
                const Object* cell = l.findObject(o);
                ASSERT_NE(cell, nullptr) << o;
                g += s->objectText(*cell, first, 1) + (std::string(o) == "g_district_name" ? ":" : "/");
            }
            for (long long r = first; r <= last; ++r) g += " " + s->getItemText(r, "place_name");
            groups.push_back(g);
        }
        if (std::string(name).ends_with("_Sch"))
            EXPECT_EQ(groups, (std::vector<std::string>{"Kotpur/North/Alpha: Amber Birch", "Kotpur/East/Beta: Delta",
                                                        "Kotpur/West/Gamma: Fir", "S1/South/Alpha: Cedar"}));
        else  // the percentages' list, of the schools with drinking water
            EXPECT_EQ(groups, (std::vector<std::string>{"Kotpur/North/Alpha: Amber", "Kotpur/East/Beta: Delta"}));
    }
}

// A family of schools by the days they work lists each school with its days (and adds no days up),
// and counts the schools of a place by their days.
TEST_P(SchoolLayoutFigures, ListsByInstructionalDaysShowTheDays) {
    test::run(tr_, "INSERT INTO KARVO_RTEInfo (SchCd, Ac_Year, WorkDays_Pr) VALUES ('29010100101', '2012-13', 210)");
    test::run(tr_, "INSERT INTO KARVO_RTEInfo (SchCd, Ac_Year, WorkDays_Pr) VALUES ('29010200101', '2012-13', 120)");
    ASSERT_EQ(tr_.commit(), 0) << tr_.SQLErrText;
    auto s = retrieve("dw_rep_schoollist_byinstrdays_Pr", located("2901"));
    EXPECT_EQ(shown(*s, "measure", "place_name"), "Amber=210 Birch=0 Cedar=120");
    const Object* head = nullptr;
    for (const auto& o : s->layout()->band(BandKind::Header)->objects)
        if (o.gridFirst >= 0 && s->layout()->grid[o.gridFirst] == "measure" && !o.text.empty()) head = &o;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->text, "Instructional\rDays");
    // the panchayats of the district: Amber's 201-225 (b5), Cedar's up to 125 (b1) with Birch's 0
    s = retrieve("dw_rep_schoollist_byinstrdays_Pr_Pan", located("2901"));
    EXPECT_EQ(shown(*s, "b5", "place_name"), "Amber P=1 Birch P=0 Cedar P=0 | 1");
    EXPECT_EQ(shown(*s, "b1", "place_name"), "Amber P=0 Birch P=1 Cedar P=1 | 2");
}

// A chart of a family of bands draws each band by place, the figures its table shows.
TEST_P(SchoolLayoutFigures, ChartsOfBandsDrawEachBand) {
    auto table = retrieve("Dw_Rep_SchByEnr_Dst", level0());
    auto chart = retrieve("Dw_Rep_SchByEnr_Dst_Grp", level0());
    ASSERT_TRUE(chart->layout()->graph.has_value());
    int bands = 0;
    for (const auto& c : table->layout()->columns) bands += c.name.size() >= 2 && c.name[0] == 'b' && std::isdigit(c.name[1]);
    ASSERT_GT(bands, 2);
    ASSERT_EQ(chart->rowCount(), table->rowCount() * bands);
    std::set<std::string> series;
    for (long long r = 1; r <= chart->rowCount(); ++r) {
        series.insert(chart->getItem(r, "series").toString());
        const long long place = (r - 1) / bands + 1;
        EXPECT_EQ(chart->getItem(r, "place_code").toString(), table->getItem(place, "place_code").toString());
        EXPECT_EQ(chart->getItem(r, "figure").toDouble(),
                  table->getItem(place, "b" + chart->getItem(r, "band_no").toString()).toDouble()) << r;
    }
    EXPECT_EQ(series.size(), static_cast<size_t>(bands));
}

// Codes 42 and 47 share their layouts and pass their teacher floor (2 and 0): each page takes the
// title of the code whose schools it counts.
TEST_P(SchoolLayoutFigures, TheTeacherFloorTitlesTheSchoolsWithoutAFemaleTeacher) {
    for (auto [floor, title] : {std::pair{2, "SchoolswithNoFemaleTeachersbutteachersinschool>=2"},
                                std::pair{0, "SchoolswithNoFemaleTeachersbutteachersinschool>0"}})
        for (const auto& [layout, args] : {std::pair{std::string("dw_rep_schwith0femtch_Dst"), level0()},
                                           std::pair{std::string("dw_rep_schwith0femtch_Cls_P"), located("290101")}}) {
            ArgValues a = args;
            a.push_back(Value(floor));
            auto s = retrieve(layout, a);
            const Object* t = s->layout()->findObject("title_t");
            ASSERT_NE(t, nullptr) << layout;
            std::string text = s->objectText(*t, 1);
            std::erase(text, ' ');
            EXPECT_EQ(text, title) << layout << " " << floor;
        }
}

// A spreadsheet or text save heads each figure with the headings it stands under, not with its
// column's name.
TEST_P(SchoolLayoutFigures, SavesHeadTheFiguresWithTheirHeadings) {
    const std::string file = (std::filesystem::temp_directory_path() / ("tavo-school-save-" + test::backendName(GetParam()) + ".csv")).string();
    auto s = retrieve("Dw_Rep_SchWithWater_Cls", located("290101"));
    ASSERT_EQ(saveAs(*s, file, *saveAsByName("csv with headers")).error(), "");
    std::ifstream in(file);
    std::string head;
    std::getline(in, head);
    std::filesystem::remove(file);
    for (const char* h : {"Cluster Code", "Cluster Name", "Enrolment Class I - VIII Boys", "Teachers No Response", "Classrooms"})
        EXPECT_NE(head.find(h), std::string::npos) << h << " in " << head;
    EXPECT_EQ(head.find("total_boys"), std::string::npos) << head;
    s = retrieve("dw_rep_schbywater_Cls", located("290101"));
    ASSERT_EQ(saveAs(*s, file, *saveAsByName("csv with headers")).error(), "");
    std::ifstream again(file);
    std::getline(again, head);
    std::filesystem::remove(file);
    EXPECT_NE(head.find("Hand Pump"), std::string::npos) << head;
    EXPECT_EQ(head.find(",b1"), std::string::npos) << head;
}

// The percentage form of a family shows a figure that is no part of its schools (pupils,
// teachers, classrooms or teachers required) as its count, headed without "%", and each share as
// the part of its own schools: no figure under a "%" heading exceeds 100.
TEST_P(SchoolLayoutFigures, PercentageFormsHeadOnlySharesAsPercentages) {
    struct Case {
        const char* column;
        const char* figures;
    } ptr[] = {{"b1", "Alpha=241 Beta=5 | 246"}, {"b2", "Alpha=4 Beta=1 | 5"}, {"p3", "Alpha=33.33 Beta=0.00 | 25.00"}};
    for (const auto& c : ptr) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(shown(*retrieve("dw_rep_ptrprupr_Dst_P", level0()), c.column, "place_name"), c.figures);
    }
    for (const char* name : {"dw_rep_ptrprupr_Dst_P", "Dw_Rep_ACR_Dst_P", "Dw_Rep_ATR_Dst_P", "Dw_Awp_ATR_Dst_P",
                             "dw_awp_enrtch_rte_Dst_P", "dw_awp_enrtch_rteUpr_Dst_P", "Dw_Rep_ToiletInfo2012_Dst_P",
                             "Dw_Rep_SchWithWater_Dst_P", "dw_rep_schfundssdg_Dst_P"}) {
        SCOPED_TRACE(name);
        auto s = retrieve(name, level0());
        const Layout& l = *s->layout();
        const auto figure = [](std::string t) {
            std::erase(t, ',');
            return std::stod(t);
        };
        std::set<std::string> shares;
        for (const auto& o : l.band(BandKind::Header)->objects)
            if (o.kind == ObjectKind::Text && o.gridFirst >= 0 && o.text.find('%') != std::string::npos)
                for (int g = o.gridFirst; g <= o.gridLast; ++g) shares.insert(l.grid[g]);
        for (const std::string& column : shares) {
            const Object* cell = nullptr;
            for (const auto& o : l.band(BandKind::Detail)->objects)
                if (o.name == column) cell = &o;
            ASSERT_NE(cell, nullptr) << column;
            for (long long r = 1; r <= s->rowCount(); ++r)
                EXPECT_LE(figure(s->objectText(*cell, r)), 100.0) << column << " row " << r;
            if (const Object* total = l.findObject("s_" + column)) {
                EXPECT_LE(figure(s->objectText(*total, s->rowCount())), 100.0) << column;
            }
        }
    }
}

// The percentage form of the toilets (code 65) shows the toilets' counts, and under "Schools with
// Toilet (%)" the schools with each kind per 100 of the schools counted: in Alpha Amber has boys'
// and girls' toilets (a boys' one functional), Cedar common ones, Birch no building row; in Beta
// Delta a girls' toilet. The older form has no functional toilets.
TEST_P(SchoolLayoutFigures, ToiletSharesAreOfTheSchoolsCounted) {
    test::run(tr_, "UPDATE KARVO_BldEqp SET ToiletB = 2, Toilet_G = 1 WHERE SchCd = '29010100101' AND Ac_Year = '2012-13'");
    test::run(tr_, "UPDATE KARVO_BldEqp SET Toilet_C = 3 WHERE SchCd = '29010200101' AND Ac_Year = '2012-13'");
    test::run(tr_, "UPDATE KARVO_BldEqp SET Toilet_G = 1 WHERE SchCd = '29020100101' AND Ac_Year = '2012-13'");
    test::run(tr_, "INSERT INTO KARVO_BldEqp09 (SchCd, Ac_Year, ToiletB_Func) VALUES ('29010100101', '2012-13', 1)");
    ASSERT_EQ(tr_.commit(), 0) << tr_.SQLErrText;
    struct Case {
        const char* layout;
        const char* column;
        const char* figures;
    } cases[] = {
        {"Dw_Rep_ToiletInfo2012_Dst_P", "total_base", "Alpha=3 Beta=1 | 4"},
        {"Dw_Rep_ToiletInfo2012_Dst_P", "b1", "Alpha=2 Beta=0 | 2"},
        {"Dw_Rep_ToiletInfo2012_Dst_P", "b3", "Alpha=3 Beta=0 | 3"},
        {"Dw_Rep_ToiletInfo2012_Dst_P", "q1", "Alpha=33.33 Beta=0.00 | 25.00"},
        {"Dw_Rep_ToiletInfo2012_Dst_P", "q2", "Alpha=33.33 Beta=100.00 | 50.00"},
        {"Dw_Rep_ToiletInfo2012_Dst_P", "q3", "Alpha=33.33 Beta=0.00 | 25.00"},
        {"Dw_Rep_ToiletInfo2012_Dst_P", "q4", "Alpha=33.33 Beta=0.00 | 25.00"},
        {"Dw_Rep_ToiletInfo2012_Dst_P", "q5", "Alpha=0.00 Beta=0.00 | 0.00"},
        {"Dw_Rep_ToiletInfo2012_Dst_P", "q6", "Alpha=66.67 Beta=100.00 | 75.00"},
        {"Dw_Rep_ToiletInfo_Dst_P", "q2", "Alpha=33.33 Beta=100.00 | 50.00"},
        {"Dw_Rep_ToiletInfo_Dst_P", "q4", "Alpha=66.67 Beta=100.00 | 75.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.column);
        auto s = retrieve(c.layout, level0());
        EXPECT_EQ(shown(*s, c.column, "place_name"), c.figures);
    }
    // Before 2009-10 the census answers whether a school has a girls' or a common toilet (1 yes,
    // 2 no, 9 not recorded): the counts and the boys' share are empty, and a line says why.
    test::run(tr_, "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchName, BlkCd, CluCd, DistCd, PanCd, SchStatus, SchType, "
                   "SchMgt, SchCat, RurUrb) SELECT SchCd, '2008-09', SchName, BlkCd, CluCd, DistCd, PanCd, SchStatus, "
                   "SchType, SchMgt, SchCat, RurUrb FROM KARVO_KeyVar WHERE Ac_Year = '2011-12'");
    test::run(tr_, "INSERT INTO KARVO_R_AnaRepByMCR (SchCd, Ac_Year, SchCat, SchMgt, RurUrb) SELECT SchCd, '2008-09', "
                   "SchCat, SchMgt, RurUrb FROM KARVO_R_AnaRepByMCR WHERE Ac_Year = '2011-12'");
    test::run(tr_, "INSERT INTO KARVO_BldEqp (SchCd, Ac_Year, ToiletB, Toilet_G, Toilet_C) VALUES "
                   "('29010100101', '2008-09', 2, 2, 1), ('29010200101', '2008-09', 1, 1, 9)");
    ASSERT_EQ(tr_.commit(), 0) << tr_.SQLErrText;
    const ArgValues older = {"2008-09", null, null, null};
    for (const auto& [column, figures] : std::vector<std::pair<std::string, std::string>>{
             {"total_base", "Alpha=2 | 2"}, {"b1", "Alpha= | "}, {"b2", "Alpha= | "}, {"q1", "Alpha= | "},
             {"q2", "Alpha=50.00 | 50.00"}, {"q3", "Alpha=50.00 | 50.00"}, {"q4", "Alpha=100.00 | 100.00"}}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(shown(*retrieve("Dw_Rep_ToiletInfo_Dst_P", older), column, "place_name"), figures);
    }
    for (const auto& [layout, args, why] : {std::tuple{"Dw_Rep_ToiletInfo_Dst_P", older, true},
                                            std::tuple{"Dw_Rep_ToiletInfo_Dst", older, true},
                                            std::tuple{"Dw_Rep_ToiletInfo_Dst", level0(), false}}) {
        SCOPED_TRACE(layout);
        auto s = retrieve(layout, args);
        const Object* note = s->layout()->findObject("note_t");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(s->objectVisible(*note, 1), why);
    }
    // the shares stand under their own heading, the last under "Any"
    auto s = retrieve("Dw_Rep_ToiletInfo2012_Dst_P", level0());
    const Layout& l = *s->layout();
    std::map<std::string, std::string> heads;
    for (const auto& o : l.band(BandKind::Header)->objects)
        if (o.kind == ObjectKind::Text && o.gridFirst >= 0)
            heads[o.text] = l.grid[o.gridFirst] + ".." + l.grid[o.gridLast];
    EXPECT_EQ(heads["Schools with Toilet (%)"], "q1..q6");
    EXPECT_EQ(heads["Toilets"], "b1..b5");
    EXPECT_EQ(heads["Any"], "q6..q6");
}

// Every breakdown of the schools by a code of their building counts the same schools at every
// level, for each code: the state's row of a district is the sum of its blocks' rows (the blocks of
// the district and of every district, both blockcard's) and of its panchayats', and a block's row
// the sum of its clusters'. A school without a building row (Birch) or with the column empty
// (Cedar's water, every wall and building) counts under "No Response".
TEST_P(SchoolLayoutFigures, CodeBreakdownsCountTheSameSchoolsAtEveryLevel) {
    test::run(tr_, "UPDATE KARVO_BldEqp SET Water = NULL WHERE SchCd = '29010200101'");
    test::run(tr_, "UPDATE KARVO_BldEqp SET BndryWall = 1, BldStatus = 3 WHERE SchCd = '29020100101'");
    ASSERT_EQ(tr_.commit(), 0) << tr_.SQLErrText;
    rt::Registry reg;
    reg.addLayoutFolder(TAVO_GENERATED_LAYOUTS "/blockcard", "blockcard");
    host::addLayoutFamilies(reg, kFamilies, "host");
    auto fetch = [&](const std::string& layout, const ArgValues& args) {
        auto store = std::make_unique<DataStore>(&reg);
        EXPECT_TRUE(store->setDataObject(layout)) << layout << ": " << store->lastError();
        store->setTransObject(&tr_);
        EXPECT_GE(store->retrieve(args), 0) << layout << ": " << store->lastError();
        return store;
    };
    using Counts = std::map<std::pair<std::string, int>, double>;   // (place, code) -> schools
    // a host member's rows: each band's figure under the code its heading names
    auto bands = [&](const std::string& layout, const ArgValues& args, const std::map<std::string, int>& codes,
                     std::size_t placeLength, Counts& into) {
        auto s = fetch(layout, args);
        for (const auto& b : s->layout()->bands) {
            if (b.kind != BandKind::Header) continue;
            for (const auto& o : b.objects) {
                if (o.over.size() != 1 || !o.over[0].starts_with("b") || !codes.contains(o.text)) continue;
                for (long long r = 1; r <= s->rowCount(); ++r)
                    if (const double n = s->getItem(r, o.over[0]).toDouble(); n != 0)
                        into[{s->getItem(r, "place_code").toString().substr(0, placeLength), codes.at(o.text)}] += n;
            }
        }
    };
    const std::map<std::string, double> schoolsOf = {{"2901", 3}, {"2902", 1}};
    int families = 0;
    for (const auto& e : std::filesystem::directory_iterator(TAVO_GENERATED_LAYOUTS "/blockcard")) {
        const std::string file = e.path().stem().string();
        if (!file.ends_with("_blk")) continue;
        const Layout blk = loadLayoutByName(reg, file);
        std::string code;   // the column whose description the layout shows beside it
        for (const auto& c : blk.columns)
            if (c.name.ends_with("_desc") && c.name != "schcat_desc" && c.name != "schmgt_desc")
                code = c.name.substr(0, c.name.size() - 5);
        if (code.empty()) continue;
        ++families;
        const std::string stem = file.substr(0, file.size() - 4);
        SCOPED_TRACE(stem);
        const std::map<std::string, const std::vector<census::Code>*> tables = {
            {"water", &census::waterCodes()}, {"bndrywall", &census::boundaryWallCodes()},
            {"bldstatus", &census::buildingStatusCodes()}};
        std::map<std::string, int> codes;
        if (tables.contains(code))
            for (const auto& c : *tables.at(code)) codes[c.text] = c.id;
        ASSERT_FALSE(codes.empty()) << "no code table for " << code;
        // the districts' rows of the state level are the reference
        Counts district, perBlock, others;
        bands(stem + "_Dst", level0(), codes, 4, district);
        for (const auto& [d, n] : schoolsOf) {
            double sum = 0;
            for (const auto& [key, v] : district)
                if (key.first == d) sum += v;
            EXPECT_EQ(sum, n) << "district " << d << ": every school under one code";
        }
        auto rows = [&](const std::string& layout, const ArgValues& args, const char* place, Counts& into) {
            auto s = fetch(layout, args);
            for (long long r = 1; r <= s->rowCount(); ++r)
                if (const double n = s->getItem(r, "schools").toDouble(); n != 0)
                    into[{s->getItem(r, place).toString(), static_cast<int>(s->getItem(r, code).toDouble())}] += n;
        };
        for (const auto& [d, n] : schoolsOf) rows(stem + "_Blk", located(d.c_str()), "blkcd", perBlock);
        Counts blocksOfDistrict, everyBlock, panchayats, clusters;
        for (const auto& [key, v] : perBlock) blocksOfDistrict[{key.first.substr(0, 4), key.second}] += v;
        EXPECT_EQ(blocksOfDistrict, district) << "the district's blocks";
        rows(stem + "_Blk_All", {null, "2012-13", null, null, null}, "district_code", everyBlock);
        EXPECT_EQ(everyBlock, district) << "the blocks of every district";
        for (const auto& [d, n] : schoolsOf) bands(stem + "_Pan", located(d.c_str()), codes, 4, panchayats);
        EXPECT_EQ(panchayats, district) << "the panchayats";
        for (const char* b : {"290101", "290102", "290201"}) bands(stem + "_Cls", located(b), codes, 6, clusters);
        EXPECT_EQ(clusters, perBlock) << "the clusters of each block";
    }
    EXPECT_EQ(families, 3);
}

// Each text of the file with each argument list it takes, and each family once, retrieves with
// the arguments its dispatcher passes (the values by the declared types).
TEST_P(SchoolLayoutFigures, EveryKindOfMemberRetrieves) {
    const auto families = host::LayoutFamilies::load(kFamilies);
    std::set<std::string> seenShape, seenStem;
    for (const auto& name : families.names()) {
        const auto [stem, shape] = *families.memberOf(name);
        if (!seenShape.insert(shape).second && !seenStem.insert(stem).second) continue;
        SCOPED_TRACE(name);
        auto store = std::make_unique<DataStore>(&reg_);
        ASSERT_TRUE(store->setDataObject(name)) << store->lastError();
        ArgValues args;
        for (const auto& a : store->layout()->arguments) {
            const std::string n = text::lower(a.name);
            if (a.type == ArgType::NumberList) args.emplace_back(std::vector<Value>{Value(1), Value(2)});
            else if (n == "tyear") args.emplace_back("2012-13");
            else if (a.type == ArgType::String) args.emplace_back(n == "tstatcd" ? "29" : "2901");
            else if (n == "totenr") args.emplace_back(50);
            else args.emplace_back(null);
        }
        store->setTransObject(&tr_);
        EXPECT_GE(store->retrieve(args), 0) << store->lastError();
    }
    EXPECT_GT(seenStem.size(), 150u);
}

INSTANTIATE_TEST_SUITE_P(Backends, SchoolLayoutFigures, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
