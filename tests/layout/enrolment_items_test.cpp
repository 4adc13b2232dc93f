// The enrolment layouts of scripts/layouts/enrolment_items.py on a small census, on every backend:
// every layout loads and retrieves with the arguments its dispatcher passes, and a table of cells of one layout per family follows from the
// census rows (closed schools left out, totals the sums of their rows, the population of a
// district's blocks added up once).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analytical/enr_dispatch.h"
#include "census/tables.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/layout/layout_cells.h"
#include "tests/support/session.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"
#include "views/views.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const char* kRoot = TAVO_GENERATED_LAYOUTS;
const char* kY = "2012-13";
const char* kP = "2011-12";
// District 2901: block 290101 (cluster 2901010001: school A, the closed X), block 290102 (school
// B, private, urban); district 2902: school C, with no item rows.
const char* A = "29010100101";
const char* X = "29010100102";
const char* B = "29010200101";
const char* C = "29020100101";

std::vector<std::pair<std::string, std::string>> scriptLayouts() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* lib : {"host", "viewmaker"})
        for (const auto& e : std::filesystem::directory_iterator(std::string(kRoot) + "/" + lib)) {
            std::ifstream f(e.path());
            std::string first;
            std::getline(f, first);
            if (first.find("scripts/layouts/enrolment_items.py") != std::string::npos)
                out.emplace_back(lib, e.path().stem().string());
        }
    std::sort(out.begin(), out.end());
    return out;
}

class EnrolmentItems : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
        exec("INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Statia'), "
             "('2902', 'Beta', 'Statia')");
        exec("INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901'), "
             "('290102', 'South', '2901'), ('290201', 'East', '2902')");
        exec("INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd) VALUES ('2901010001', 'Cone', '290101')");
        for (const char* year : {kY, kP})
            for (const char* reg : {"KARVO_Master", "KARVO_KeyVar"}) {
                const std::string ins = std::string("INSERT INTO ") + reg +
                                        " (SchCd, Ac_Year, CluCd, SchCat, SchMgt, RurUrb, SchStatus) VALUES (?, ?, ?, ?, ?, ?, ?)";
                exec(ins, {A, year, "2901010001", 1, 1, 1, 0});
                exec(ins, {X, year, "2901010001", 1, 1, 1, 1});
                exec(ins, {B, year, db::Value(), 1, 5, 2, 0});
                exec(ins, {C, year, db::Value(), 1, 1, 1, 0});
            }
        // Kinds of disability: A 3 boys of class I with kind 1; B 2 more, and 4 girls of class II
        // with kind 2; the closed X 100 that count nowhere.
        exec("INSERT INTO KARVO_EntityTableMaster (Table_Id, Table_Desc) VALUES (15, 'Type of Disability')");
        exec("INSERT INTO KARVO_EntityMaster (Table_Id, Entity_Id, Entity_Desc, Visible_YN) VALUES "
             "(15, 1, 'Blindness', 0), (15, 2, 'Low vision', NULL), (15, 3, 'Hidden', 1)");
        row("KARVO_Disability09", A, kY, "Disability_Type, C1_B", {1, 3});
        row("KARVO_Disability09", B, kY, "Disability_Type, C1_B", {1, 2});
        row("KARVO_Disability09", B, kY, "Disability_Type, C2_G", {2, 4});
        row("KARVO_Disability09", X, kY, "Disability_Type, C1_B", {1, 100});
        // Ages: all categories and SC for A, all categories for B.
        row("KARVO_EnrAgeByCaste", A, kY, "AgeId, CasteId, C1B", {6, 0, 10});
        row("KARVO_EnrAgeByCaste", A, kY, "AgeId, CasteId, C1B", {6, 2, 4});
        row("KARVO_EnrAgeByCaste", B, kY, "AgeId, CasteId, C2G", {7, 0, 5});
        // Media: A Hindi, B English in class XII.
        row("KARVO_EnrMedInstr", A, kY, "Medium, SeqNo, C1_B, C8_G", {4, 1, 10, 1});
        row("KARVO_EnrMedInstr", B, kY, "Medium, SeqNo, C12_G", {19, 1, 3});
        // Media by caste: A only; B has no rows and gives a row without medium.
        row("KARVO_EnrByCasteMedium", A, kY, "MediumId, CasteIdGroup, CasteId, C1_B", {4, 1, 2, 6});
        // ... of whom 2 are Muslim pupils (the group of pupils counted again out of the total).
        row("KARVO_EnrByCasteMedium", A, kY, "MediumId, CasteIdGroup, CasteId, C1_B", {4, 2, 5, 2});
        // Incentives: free textbooks for 7 boys of class I in A, uniforms for 4 of them.
        row("KARVO_Incentives09", A, kY, "ItemIdGroup, ItemId, C1_B", {1, 1, 7});
        row("KARVO_Incentives09", A, kY, "ItemIdGroup, ItemId, C1_B", {1, 3, 4});
        // Enrolment of class I boys: the 2012 form for the report year (A 10 General + 5 SC), the
        // older form for the year before (A 8 General) and the year (A 40, for the ratios).
        row("KARVO_Enrolment09", A, kY, "ItemIdGroup, CasteId, C1_B", {1, 1, 10});
        row("KARVO_Enrolment09", A, kY, "ItemIdGroup, CasteId, C1_B", {1, 2, 5});
        row("KARVO_Enrolment", A, kP, "C1_GB", {8});
        row("KARVO_Enrolment", A, kY, "C1_GB", {40});
        // Population of the boys aged 6 to 10 entered by block: 50 in North, 30 in South.
        exec("INSERT INTO KARVO_Population_All (BVHCode, Ac_Year, CodeId, TOT610B) VALUES ('290101', ?, 1, 50), "
             "('290102', ?, 1, 30)",
             {kY, kY});
        ASSERT_EQ(tran.commit(), 0);
        // The hand-written layouts (the drop-downs of media) come first, as the program registers them.
        for (const char* lib : {"host", "viewmaker"}) {
            registry.addLayoutFolder(std::string(TAVO_SOURCE_DIR "/layouts/") + lib, lib);
            registry.addLayoutFolder(std::string(kRoot) + "/" + lib, lib);
        }
        g.isyear = kY;
        g.iilevel = 1;
        g.gicaste = 0;
        g.gi_entrylevel = 1;
        ASSERT_EQ(views::f_create_views2012(ctx, 0), 0);
        ASSERT_EQ(views::f_create_views2012_pyear(ctx, 0), 0);
        ASSERT_EQ(views::wf_view_ger(ctx, kY, {1, 0, 1}), 0);
    }
    void row(const char* table, const char* sch, const char* year, const std::string& cols, const db::Values& v) {
        std::string marks;
        for (size_t i = 0; i < v.size(); ++i) marks += ", ?";
        db::Values binds = {sch, year};
        binds.insert(binds.end(), v.begin(), v.end());
        exec(std::string("INSERT INTO ") + table + " (SchCd, Ac_Year, " + cols + ") VALUES (?, ?" + marks + ")", binds);
    }
    // The layout retrieved with the arguments a dispatcher passes: a place's code first where the
    // layout takes one, the years newest first, every filter null (the group: managements 1 and 5).
    std::unique_ptr<DataStore> retrieve(const std::string& name, const std::string& place = "2901", int caste = 0) {
        auto s = std::make_unique<DataStore>(&registry);
        EXPECT_TRUE(s->setDataObject(name)) << s->lastError();
        s->setTransObject(&tran);
        ArgValues args;
        const char* years[] = {kY, kP, "2010-11", "2009-10", "2008-09"};
        int y = 0;
        for (const auto& a : s->layout()->arguments) {
            if (a.name == "TDistCd") args.emplace_back(place);
            else if (a.name.size() == 2 && a.name[0] == 'Y') args.emplace_back(years[a.name[1] - '0']);
            else if (a.type == ArgType::String) args.emplace_back(years[y++]);
            else if (a.type == ArgType::NumberList) args.emplace_back(std::vector<Value>{Value(1), Value(5)});
            else if (a.name == "TCasteId") args.emplace_back(caste);
            else args.emplace_back(Value());
        }
        EXPECT_GE(s->retrieve(args), 0) << name << ": " << s->lastError();
        return s;
    }
    // The text a cell shows: the first detail object named `cell` (or over it) in a row, or an
    // expression of the summary.
    static std::string shown(const DataStore& s, long long r, const std::string& cell) {
        for (const auto& b : s.layout()->bands)
            for (const auto& o : b.objects)
                if (b.kind == BandKind::Detail && (o.name == cell || (o.name.empty() && o.column == cell)))
                    return s.objectText(o, r);
        return "?";
    }
    // The text of the trailer of group `level` over the grid column `over`, for the group of row r.
    static std::string groupTotal(const DataStore& s, int level, const std::string& over, long long r) {
        const Layout& l = *s.layout();
        const auto at = std::find(l.grid.begin(), l.grid.end(), over) - l.grid.begin();
        const Band* b = l.band(BandKind::GroupTrailer, level);
        if (!b) return "?";
        for (const auto& o : b->objects)
            if (!o.expr.empty() && o.gridFirst == at) return s.objectText(o, r);
        return "?";
    }
    static std::string summary(const DataStore& s, const std::string& over, int line = 0) {
        const Layout& l = *s.layout();
        const auto at = std::find(l.grid.begin(), l.grid.end(), over);
        for (const auto& b : l.bands)
            for (const auto& o : b.objects)
                if (b.kind == BandKind::Summary && o.line == line && at != l.grid.end() &&
                    o.gridFirst == at - l.grid.begin())
                    return s.objectText(o, 1);
        return "?";
    }
};

TEST_P(EnrolmentItems, EveryLayoutLoadsAndRetrieves) {
    const auto layouts = scriptLayouts();
    EXPECT_GE(layouts.size(), 90u);
    for (const auto& [lib, name] : layouts) {
        SCOPED_TRACE(name);
        auto s = retrieve(name, name.ends_with("_sch") || name.ends_with("_sch_g") ? "2901010001" : "2901");
        ASSERT_NE(s->layout(), nullptr);
        if (name.starts_with("ddw_")) continue;
        EXPECT_NE(s->layout()->findObject("t_tableno"), nullptr);
        EXPECT_EQ(s->layout()->findObject("t_mgt") != nullptr, name.ends_with("_g") || name.starts_with("dw_rep_gerbg"));
    }
}

// The NER of one social category sets that category's own pupils of the official ages against its
// children: Alpha's SC children aged 6-10 are 20, its pupils of classes I-V aged 6-10 are 30 in
// all, 4 of them SC (A's ages by category). The older form holds no ages by category.
TEST_P(EnrolmentItems, CategoryNerFromItsOwnAges) {
    exec("UPDATE KARVO_Enrolment SET C1_CB = 5 WHERE SchCd = ? AND Ac_Year = ?", {A, kY});
    row("KARVO_EnrolAge", A, kY, "C1_6B", {30});
    exec("UPDATE KARVO_Population_All SET SC610B = 10 WHERE Ac_Year = ?", {kY});
    ASSERT_EQ(tran.commit(), 0);
    struct Case {
        int caste;
        const char* layout;
        long long row;  // 0: the summary
        const char* cell;
        const char* want;
        bool why;  // the line saying why a NER is empty
    } cases[] = {
        {2, "dw_rep_gerbg2012_dst", 1, "ner_p_b", "20.00", false},
        {2, "dw_rep_gerbg2012_dst", 0, "ner_p_b", "20.00", false},
        {2, "dw_rep_gerbg2012_dst", 1, "ger_p_b", "25.00", false},
        {2, "dw_rep_gerbg_dst", 1, "ner_p_b", "", true},
        {2, "dw_rep_gerbg_dst", 0, "ner_p_b", "", true},
        {0, "dw_rep_gerbg2012_dst", 1, "ner_p_b", "37.50", false},
        {0, "dw_rep_gerbg_dst", 1, "ner_p_b", "37.50", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " caste " + std::to_string(c.caste) + " row " + std::to_string(c.row));
        ASSERT_EQ(views::wf_view_ger(ctx, kY, {1, c.caste, 1}), 0);
        auto s = retrieve(c.layout, "2901", c.caste);
        ASSERT_EQ(s->rowCount(), 1);
        EXPECT_EQ(c.row ? shown(*s, c.row, c.cell) : summary(*s, c.cell), c.want);
        const Object* why = s->layout()->findObject("ner_t");
        ASSERT_NE(why, nullptr);
        EXPECT_EQ(s->objectVisible(*why, 1), c.why);
    }
    // Where no school of a district holds ages of the category, its NER and the state's are empty.
    exec("DELETE FROM KARVO_EnrAgeByCaste WHERE CasteId = 2");
    ASSERT_EQ(tran.commit(), 0);
    ASSERT_EQ(views::wf_view_ger(ctx, kY, {1, 2, 1}), 0);
    auto s = retrieve("dw_rep_gerbg2012_dst", "2901", 2);
    EXPECT_EQ(shown(*s, 1, "ner_p_b"), "");
    EXPECT_EQ(summary(*s, "ner_p_b"), "");
    EXPECT_EQ(s->objectVisible(*s->layout()->findObject("ner_t"), 1), true);
}

// The pupils by caste and medium are held from 2012-13 on: an earlier year is refused, naming
// the table, rather than shown as zeros.
TEST_P(EnrolmentItems, CasteAndMediumBeforeTheir2012FormAreRefused) {
    auto s = retrieve("dw_rep_enrbymedbycaste2012_dst");
    const std::string& sql = s->layout()->sql;
    EXPECT_EQ(analytical::enr::yearNotHeld(tran, sql, kP, 0, true),
              "The table KARVO_EnrByCasteMedium, which this report reads, holds no rows for 2011-12.");
    EXPECT_EQ(analytical::enr::yearNotHeld(tran, sql, kY, 0, false), "");
}

// The five years of the time series from 2012-13 on a census that holds two of them: the three
// earlier years' columns are empty, in the rows and in the total, and a line under the table names
// them; a year held keeps its figures and its 0s (no girls in classes I-V in 2011-12).
TEST_P(EnrolmentItems, TimeSeriesLeavesTheYearsTheCensusDoesNotHoldEmpty) {
    const struct {
        const char* layout;
        long long row;      // 0: the summary
        const char* cells;  // boys, girls and total of the five years, newest first, "|" between
    } cases[] = {
        {"dw_awp_enr_compare_dst", 1, "15 0 15 | 8 0 8 | - - - | - - - | - - -"},
        {"dw_awp_enr_compare_dst", 0, "15 0 15 | 8 0 8 | - - - | - - - | - - -"},
        {"dw_awp_enr_compare_blk_g", 1, "15 0 15 | 8 0 8 | - - - | - - - | - - -"},
        {"dw_awp_enr_compareupr_dst", 1, "0 0 0 | 0 0 0 | - - - | - - - | - - -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " row " + std::to_string(c.row));
        auto s = retrieve(c.layout);
        ASSERT_GT(s->rowCount(), 0);
        std::string got;
        for (int i = 0; i < 5; ++i)
            for (const char* x : {"b", "g", "t"}) {
                const std::string name = "c" + std::to_string(i) + "_" + x;
                const std::string text = c.row ? shown(*s, c.row, name) : summary(*s, name);
                got += (i && *x == 'b' ? " | " : *x == 'b' ? "" : " ") + (text.empty() ? "-" : text);
            }
        EXPECT_EQ(got, c.cells);
        EXPECT_EQ(test::shownLine(*s, "not_held_t"),
                  "The census does not hold the enrolment of 2008-09, 2009-10, 2010-11: their columns are left empty.");
    }
}

struct Cell {
    const char* layout;
    long long row;       // 0: the summary
    const char* cell;    // a detail cell's name, or the grid column of a summary cell
    const char* want;
    int line = 0;        // the summary's line
};

TEST_P(EnrolmentItems, FiguresFollowTheCensus) {
    const Cell cells[] = {
        // Kinds of disability by district: Alpha's kind 1 is A's 3 and B's 2, not the closed X's.
        {"dw_rep_cwsnsummary_dst", 1, "disability_type", "1 - Blindness"},
        {"dw_rep_cwsnsummary_dst", 1, "c1_b", "5"},
        {"dw_rep_cwsnsummary_dst", 2, "c2_g", "4"},
        {"dw_rep_cwsnsummary_state", 0, "c1_b", "5"},
        // By block: North has A alone.
        {"dw_rep_cwsnsummary_blk", 1, "c1_b", "3"},
        // Ages of all categories, the rows stored for them, under the census columns' names.
        {"dw_rep_enragebycaste_blk", 1, "c1b", "10"},
        // Media: Hindi and English of the district, the state's total over both.
        {"dw_rep_enrbymed2012_dst", 1, "medium", "Hindi"},
        {"dw_rep_enrbymed2012_dst", 2, "c12_g", "3"},
        {"dw_rep_enrbymed2012ele_state", 1, "c1to5", "10"},
        {"dw_rep_enrbymed2012ele_state", 0, "c6to8", "1"},
        // Media by caste: A's row, and B's without medium.
        {"dw_rep_enrbymedbycaste2012_blk", 1, "casteid", "SC"},
        // Incentives of the primary classes.
        {"dw_rep_pincentives2012_dst", 1, "itemid", "Free Textbooks"},
        {"dw_rep_pincentives2012_dst", 1, "c1to5", "7"},
        // The five years of class I-V boys in Alpha: 15 of the 2012 form, 8 of the year before.
        {"dw_awp_enr_compare_dst", 1, "c0_b", "15"},
        {"dw_awp_enr_compare_dst", 1, "c1_b", "8"},
        {"dw_awp_enr_compare_dst", 0, "c1_t", "8"},
        // The district's blocks, given the four earlier years only, add up to its report year.
        {"dw_awp_enr_compare_blk", 0, "c0_b", "15"},
        {"dw_awp_enr_compare_blk", 0, "c1_t", "8"},
        // The ratio of Alpha: 40 boys of classes I-V per 80 boys aged 6-10 of its two blocks.
        {"dw_rep_gerbg_dst", 1, "cpop_p_b", "80"},
        {"dw_rep_gerbg_dst", 1, "ger_p_b", "50.00"},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::string(c.layout) + " row " + std::to_string(c.row) + " " + c.cell);
        auto s = retrieve(c.layout);
        ASSERT_GT(s->rowCount(), 0);
        EXPECT_EQ(c.row ? shown(*s, c.row, c.cell) : summary(*s, c.cell, c.line), c.want);
    }
    // Kinds of disability and ages close only their innermost place, with "Total", and the report
    // with no line of its own but for the state's kinds; the header names the ages' category by
    // its code table.
    struct Closing {
        const char* layout;
        int level;         // the group closed, 0 none
        const char* cell;
        long long row;
        const char* want;
    } closings[] = {
        {"dw_rep_cwsnsummary_dst", 1, "c1_b", 1, "5"},
        {"dw_rep_cwsnsummary_blk", 2, "c1_b", 1, "3"},
        {"dw_rep_enragebycaste_blk", 2, "c2g", 2, "5"},  // South: B's 5 girls of class II
        {"dw_rep_enragebycaste_sch", 4, "c1b", 1, "10"},
        {"dw_rep_cwsnsummary_state", 0, "", 0, ""},
    };
    for (const Closing& c : closings) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout, std::string(c.layout).ends_with("_sch") ? "2901010001" : "2901");
        ASSERT_GT(s->rowCount(), 0);
        const Layout& l = *s->layout();
        for (int level = 1; level <= static_cast<int>(l.groups.size()); ++level)
            EXPECT_EQ(l.band(BandKind::GroupTrailer, level) != nullptr, level == c.level) << level;
        if (c.level) {
            EXPECT_EQ(groupTotal(*s, c.level, c.cell, c.row), c.want);
            EXPECT_EQ(l.band(BandKind::Summary), nullptr);
            const Band* trailer = l.band(BandKind::GroupTrailer, c.level);
            EXPECT_TRUE(std::any_of(trailer->objects.begin(), trailer->objects.end(),
                                    [](const Object& o) { return o.text == "Total"; }));
        } else {
            ASSERT_NE(l.band(BandKind::Summary), nullptr);
            EXPECT_EQ(l.band(BandKind::Summary)->objects.front().text, "All District total");
        }
    }
    auto ages = retrieve("dw_rep_enragebycaste_dst");
    const Band* head = ages->layout()->band(BandKind::Header);
    ASSERT_NE(head, nullptr);
    const auto caste = std::find_if(head->objects.begin(), head->objects.end(),
                                    [](const Object& o) { return o.column == "casteid"; });
    ASSERT_NE(caste, head->objects.end());
    EXPECT_EQ(ages->objectText(*caste, 1), "0 - All Categories");
    // The group member counts managements 1 and 5 only; Beta has no rows of items.
    EXPECT_EQ(retrieve("dw_rep_cwsnsummary_dst_g")->rowCount(), 2);
    // Alpha's SC and Muslim rows, B's and Beta's C's without rows
    EXPECT_EQ(retrieve("dw_rep_enrbymedbycaste2012_dst")->rowCount(), 4);
    // A district's totals count the pupils of the four castes once: the Muslim rows are left out.
    EXPECT_EQ(groupTotal(*retrieve("dw_rep_enrbymedbycaste2012_dst"), 1, "c1_b", 1), "6");
    // The students of one class getting each incentive are not added up over the incentives.
    auto inc = retrieve("dw_rep_pincentives2012_dst");
    EXPECT_EQ(inc->rowCount(), 2);
    EXPECT_EQ(inc->layout()->band(BandKind::Summary), nullptr);
    EXPECT_EQ(inc->layout()->band(BandKind::GroupTrailer, 1), nullptr);
}

// The media and the media by caste carry the banner, close each district with its trailer, named
// as their reports name it, and only the media's state list with a line of its own (a list of
// blocks, clusters or schools is of one district, whose trailer is its total).
TEST_P(EnrolmentItems, MediaPagesCarryTheBannerAndTheirOwnTotals) {
    const struct {
        const char* layout;
        const char* district;  // the district trailer's label, "" none
        const char* c1b;       // its class I boys
        const char* summary;   // the summary's label, "" none
    } cases[] = {
        {"dw_rep_enrbymed2012_state", "", "", "State Total:"},
        {"dw_rep_enrbymed2012_dst", "District total:", "10", ""},
        {"dw_rep_enrbymed2012_blk", "District/All blocks total:", "10", ""},
        {"dw_rep_enrbymed2012_cls_g", "District/All blocks total:", "10", ""},
        {"dw_rep_enrbymed2012ele_dst", "District total:", "10", ""},
        {"dw_rep_enrbymedbycaste2012_dst", "District/All blocks total:", "6", ""},  // the Muslim 2 are among the 6
        {"dw_rep_enrbymedbycaste2012_blk", "District/All blocks total:", "6", ""},
        {"dw_rep_enrbymedbycaste2012_sch", "District/All blocks total:", "6", ""},
        {"dw_rep_enrbymedbycaste2012_state", "", "", ""},
        {"dw_rep_enrbymedbycaste2012ele_state", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout, std::string(c.layout).ends_with("_sch") ? "2901010001" : "2901");
        ASSERT_GT(s->rowCount(), 0);
        const Layout& l = *s->layout();
        EXPECT_NE(l.findObject("header_p"), nullptr);
        const Band* summary = l.band(BandKind::Summary);
        EXPECT_EQ(summary && !summary->objects.empty() ? summary->objects.front().text : "", c.summary);
        const Band* district = l.band(BandKind::GroupTrailer, 1);
        if (!*c.district) {
            EXPECT_TRUE(l.groups.empty() || l.groups.front().by.front() != "distcd");
            continue;
        }
        ASSERT_NE(district, nullptr);
        EXPECT_EQ(district->objects.front().text, c.district);
        const auto c1b = std::find(l.grid.begin(), l.grid.end(), "c1_b") - l.grid.begin();
        const auto cell = std::find_if(district->objects.begin(), district->objects.end(),
                                       [&](const Object& o) { return !o.expr.empty() && o.gridFirst == c1b; });
        ASSERT_NE(cell, district->objects.end());
        EXPECT_EQ(s->objectText(*cell, 1), c.c1b);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrolmentItems, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
