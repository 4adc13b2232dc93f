// The analytical options dialog without a display, on a small census of three districts: its
// set-up (order of the handlers, the defaults it writes), the argument mask of the catalogue rows,
// the option selectors, the location chain, the management group and the launch (on every backend).
#include <gtest/gtest.h>

#include "analytical/report_opt.h"
#include "catalogue/setup.h"
#include "census/tables.h"
#include "host/libraries.h"
#include "tests/support/session.h"

using namespace tavo;
using analytical::MaskEffect;
using analytical::ReportOpt;

namespace {

using Log = std::vector<std::string>;

class OptDialog : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
        host::loadLibraries(registry, host::defaultLayoutRoot());
        catalogue::runSetup(ctx);  // as the main frame does when the program starts
        exec("INSERT INTO KARVO_District (DistCd, DistName) VALUES ('2301', 'Zeta   '), ('2302', 'Alpha'), "
             "('2303', 'Mid')");
        exec("INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('230101', 'North', '2301'), "
             "('230102', 'East', '2301'), ('230201', 'Hill', '2302')");
        exec("INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd, DistCd) VALUES ('2301010001', 'C one', '230101', "
             "'2301'), ('2301010002', 'C two', '230101', '2301')");
        for (const char* y : {"2011-12", "2012-13"})
            exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchName, BlkCd, DistCd) VALUES ('23010100101', ?, "
                 "'School A', '230101', '2301'), ('23010100102', ?, 'School B', '230101', '2301')",
                 {y, y});
        exec("INSERT INTO KARVO_TchSubTaught (TchSubTaught_Id, TchSubTaught_Desc) VALUES (3, ' Science '), "
             "(1, 'Maths')");
        exec("INSERT INTO KARVO_EntityTableMaster (Table_Id, Table_Desc) VALUES (5, 'Medium'), (2, ' Caste ')");
        masterInDistricts({"2301", "2302", "2303"});
        ASSERT_EQ(tran.commit(), 0);
    }
    void masterInDistricts(const std::vector<std::string>& districts) {
        exec("DELETE FROM KARVO_Master");
        int n = 0;
        for (const std::string& d : districts)
            exec("INSERT INTO KARVO_Master (SchCd, Ac_Year) VALUES (?, '2012-13')", {d + "01001" + std::to_string(++n) + "1"});
    }
    // Opens the dialog: open, then the posted set-up.
    std::unique_ptr<ReportOpt> openDialog() {
        auto d = std::make_unique<ReportOpt>(ctx, host);
        d->open();
        d->runPosted();
        EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
        return d;
    }
    // Picks an item as the user does: select it, run the list's handler.
    static void pick(ReportOpt& d, analytical::OptList& l, const std::string& item) {
        ASSERT_GT(l.selectItem(item), 0) << l.name << ": " << item;
        d.selectionChanged(l.name);
    }
    // Makes the catalogue row of a code current, as a click does.
    static void pickReport(ReportOpt& d, long long code) {
        layout::DataStore& s = d.dw_report.store;
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (s.getItem(r, "rep_code").toInt() == code) return d.userClickedGrid(d.dw_report, r);
        FAIL() << "no report " << code;
    }
    analytical::OptWindowHost host;
};

TEST_P(OptDialog, SetUpFiresTheHandlersInItsOrderAndWritesTheDefaults) {
    // Values the set-up must not touch.
    g.iimgts = 7;
    g.iimgths = 7;
    g.giinfosystem = 2;
    g.iientityid = 9;
    g.isdistcd = "9999";
    g.sdatemodified = "01.02.2013";
    auto d = openDialog();
    const Log setup = {"open", "ue_postopen", "ddlb_report::selectionchanged", "dw_report::rowfocuschanged",
                       "ddlb_type::selectionchanged", "ddlb_tchtype::selectionchanged", "ddlb_tchsub::selectionchanged",
                       "ddlb_lang::selectionchanged", "ddlb_class::selectionchanged", "ddlb_without::selectionchanged",
                       "ddlb_level::selectionchanged", "ddlb_entrylevel::selectionchanged",
                       "ddlb_caste::selectionchanged", "ddlb_year::selectionchanged", "wf_populate_mgtcat",
                       "ddlb_mgt::selectionchanged", "ddlb_cat::selectionchanged", "ddlb_rur::selectionchanged",
                       "ddlb_type::selectionchanged"};
    EXPECT_EQ(d->eventLog, setup);
    EXPECT_EQ(d->st_date, "Build 01.02.2013");
    EXPECT_EQ(d->ddlb_report.items(),
              (Log{"0 - Comparative Reports", "1 - School related Reports", "2 - Enrolment related Reports",
                   "3 - Teacher related Reports", "5 - Raw Data", "7 - Consistency Checks",
                   "8 - RELKA Support System Reports", "9 - Master Lists"}));
    EXPECT_EQ(d->st_totrep, "# of Reports : 24");
    EXPECT_EQ(d->ddlb_year.items(), (Log{"Time Series", "2012-13", "2011-12"}));
    EXPECT_EQ(d->ddlb_year.text(), "2012-13");
    EXPECT_EQ(d->focus, "ddlb_year");
    EXPECT_EQ(d->ddlb_tchsub.items(), (Log{"1 - Maths", "3 - Science"}));
    EXPECT_EQ(d->ddlb_entities.items(), (Log{"2 - Caste", "5 - Medium"}));
    EXPECT_EQ(d->ddlb_entities.selected(), 0);
    EXPECT_EQ(d->ddlb_system.text(), "0 - U-TAVO");
    EXPECT_EQ(d->ddlb_level.text(), "00 - State");  // schools of the newest year in three districts
    // The management lists: the secondary ones name id 0 "Not Applicable".
    ASSERT_GE(d->ddlb_mgt.count(), 2);
    EXPECT_EQ(d->ddlb_mgt.items()[0].substr(0, 4), "0 - ");
    EXPECT_EQ(d->ddlb_mgts.items()[0], "0 - Not Applicable");
    EXPECT_EQ(d->ddlb_mgths.items()[1], d->ddlb_mgt.items()[1]);
    for (auto* l : {&d->ddlb_mgt, &d->ddlb_mgts, &d->ddlb_mgths, &d->ddlb_cat}) EXPECT_EQ(l->selected(), 1) << l->name;
    EXPECT_FALSE(d->cbx_common.checked);  // the state whose code is 23

    using S = rt::ReportSelection;
    const std::vector<std::pair<std::optional<std::int32_t> S::*, std::int32_t>> numbers = {
        {&S::iirep_type, 1}, {&S::gitchtype, 1},     {&S::gitchsubject, 1}, {&S::iirep_class, 1},
        {&S::iiwith, 1},     {&S::iilevel, 0},       {&S::gi_entrylevel, 1}, {&S::gicaste, 0},
        {&S::iimgt, 0},      {&S::iicat, 0},         {&S::iirur, 0},        {&S::iirep_cat, 0},
        {&S::iimgts, 7},     {&S::iimgths, 7},       {&S::giinfosystem, 2}, {&S::iientityid, 9}};
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(g.*(numbers[i].first), numbers[i].second) << "value " << i;
    EXPECT_EQ(g.isblk, "00");
    EXPECT_EQ(g.isyear, "2012-13");
    EXPECT_EQ(g.gtimeseries, false);
    EXPECT_EQ(g.isdistcd, "9999");
    EXPECT_EQ(ui.pointer, rt::Pointer::Arrow);

    // A second opening gives the same lists: nothing accumulates.
    auto again = openDialog();
    EXPECT_EQ(again->ddlb_mgts.items(), d->ddlb_mgts.items());
    EXPECT_EQ(again->ddlb_year.items(), d->ddlb_year.items());
}

TEST_P(OptDialog, StartingLevelAndCommonSchoolsFollowTheCensus) {
    struct Case {
        std::vector<std::string> masterDistricts;
        const char* state;  // the districts' state code ("" : no district at all)
        const char* level;  // "" : nothing selected
        bool common;
        Log afterLevel;  // the handlers the level handler runs
    };
    const std::vector<Case> cases = {
        {{"2301", "2302"}, "23", "00 - State", false, {}},
        {{"2302"}, "09", "01 - District", true, {"dw_blk::rowfocuschanged"}},
        {{}, "", "", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        masterInDistricts(c.masterDistricts);
        exec("DELETE FROM KARVO_District");
        if (*c.state)
            exec("INSERT INTO KARVO_District (DistCd, DistName) VALUES (?, 'One'), (?, 'Two')",
                 {std::string(c.state) + "01", std::string(c.state) + "02"});
        g.iilevel = 6;
        auto d = openDialog();
        EXPECT_EQ(d->ddlb_level.text(), c.level);
        EXPECT_EQ(d->cbx_common.checked, c.common);
        // The level handler runs in every case; without a level it keeps the one held.
        const auto at = std::find(d->eventLog.begin(), d->eventLog.end(), "ddlb_level::selectionchanged");
        ASSERT_NE(at, d->eventLog.end());
        EXPECT_EQ(Log(at + 1, at + 1 + c.afterLevel.size()), c.afterLevel);
        EXPECT_EQ(*(at + 1 + c.afterLevel.size()), "ddlb_entrylevel::selectionchanged");
        if (!*c.level) {
            EXPECT_EQ(g.iilevel, 6);
        }
    }
}

TEST(OptMask, DigitsDecideTheSelectors) {
    using L = MaskEffect::Level;
    struct Case {
        std::optional<std::int64_t> mask;
        L level;
        bool year, mgt, cat;
    };
    const std::vector<Case> cases = {
        {61121, L::TypeOnly, true, true, true},   {61111, L::TypeOnly, true, true, true},
        {61221, L::TypeOnly, true, false, true},  {61112, L::TypeOnly, true, true, true},
        {61113, L::TypeOnly, true, true, false},  {11121, L::District, true, true, true},
        {21121, L::Block, true, true, true},      {31121, L::Cluster, true, true, true},
        {41121, L::School, true, true, true},     {51121, L::EnableDistrict, true, true, true},
        {91121, L::DisableAll, true, true, true}, {92220, L::DisableAll, false, false, false},
        {71121, L::None, true, true, true},       {611, L::TypeOnly, true, true, true},  // last digit = third
        {612, L::TypeOnly, true, false, true},    {6, L::TypeOnly, false, false, false},
        {-2, L::None, false, false, true},     {std::nullopt, L::None, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask ? std::to_string(*c.mask) : "null");
        const MaskEffect m = analytical::decodeMask(c.mask);
        EXPECT_EQ(m.level, c.level);
        EXPECT_EQ(m.year, c.year);
        EXPECT_EQ(m.management, c.mgt);
        EXPECT_EQ(m.category, c.cat);
    }
}

TEST_P(OptDialog, CatalogueRowsApplyTheirMaskAndCategoryRules) {
    auto d = openDialog();
    // Category 0 code 0 carries 61221: the managements are off; code 2 (61121) turns them on.
    EXPECT_FALSE(d->ddlb_mgt.enabled);
    pickReport(*d, 2);
    for (auto* l : {&d->ddlb_mgt, &d->ddlb_mgts, &d->ddlb_mgths, &d->ddlb_year, &d->ddlb_cat, &d->ddlb_type})
        EXPECT_TRUE(l->enabled) << l->name;
    EXPECT_EQ(g.iirep_cat, 0);
    EXPECT_FALSE(d->mle_desc.text.empty());

    // Masks written into the catalogue: what each leaves enabled and which level it shows.
    struct Case {
        std::int64_t mask;
        const char* level;  // the level list's text afterwards
        bool levelHandlerRan;
        std::vector<bool> enabled;  // level, year, mgt, mgts, mgths, cat, rur, type
    };
    const std::vector<Case> cases = {
        {91121, "00 - State", false, {false, true, true, true, true, true, false, false}},
        {11121, "01 - District", true, {false, true, true, true, true, true, false, true}},
        {51221, "01 - District", true, {true, true, false, false, false, true, false, true}},
        {31120, "03 - Cluster", false, {true, true, true, true, true, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        exec("UPDATE KARVO_R_AnaRepInfo SET REP_ARG = ? WHERE REP_CAT = 1 AND REP_CODE = 5", {c.mask});
        pick(*d, d->ddlb_report, "1 - School related Reports");
        d->eventLog.clear();
        pickReport(*d, 5);
        const bool ran = std::count(d->eventLog.begin(), d->eventLog.end(), "ddlb_level::selectionchanged") > 0;
        EXPECT_EQ(ran, c.levelHandlerRan);
        EXPECT_EQ(d->ddlb_level.text(), c.level);
        const std::vector<bool> en = {d->ddlb_level.enabled, d->ddlb_year.enabled, d->ddlb_mgt.enabled,
                                      d->ddlb_mgts.enabled,  d->ddlb_mgths.enabled, d->ddlb_cat.enabled,
                                      d->ddlb_rur.enabled,   d->ddlb_type.enabled};
        EXPECT_EQ(en, c.enabled);
        // School reports: facility on, population and caste off.
        EXPECT_TRUE(d->ddlb_without.enabled);
        EXPECT_FALSE(d->ddlb_caste.enabled);
    }

    // Enrolment reports select the class range and fire it; teacher reports take the teacher type
    // without firing it; the master list of entities selects and fires the first entity.
    g.iirep_class = 2;
    g.gitchtype = 3;
    g.iientityid = 0;
    pick(*d, d->ddlb_report, "2 - Enrolment related Reports");
    EXPECT_EQ(g.iirep_class, 1);
    EXPECT_TRUE(d->ddlb_class.enabled);
    EXPECT_FALSE(d->ddlb_tchtype.enabled);
    EXPECT_TRUE(d->ddlb_caste.enabled && d->ddlb_entrylevel.enabled);
    d->ddlb_type.selectItem(3);
    pick(*d, d->ddlb_report, "3 - Teacher related Reports");
    EXPECT_TRUE(d->ddlb_tchtype.enabled);
    EXPECT_EQ(d->ddlb_tchtype.selected(), 1);
    EXPECT_EQ(g.gitchtype, 3);
    EXPECT_EQ(d->ddlb_type.text(), "3 - Graph");  // "4 - Absolute State" is there: the type stays
    pick(*d, d->ddlb_report, "9 - Master Lists");
    EXPECT_FALSE(d->ddlb_entities.enabled);
    pickReport(*d, 19);
    EXPECT_TRUE(d->ddlb_entities.enabled);
    EXPECT_EQ(g.iientityid, 2);
    EXPECT_EQ(g.iirep_cat, 9);
    EXPECT_EQ(d->ddlb_type.text(), "1 - Absolute");
}

TEST_P(OptDialog, OptionSelectorsStoreTheCodeOfTheirItem) {
    exec("INSERT INTO KARVO_SchMgt (SchMgt_Id, SchMgt_Desc) VALUES (12, 'Twelve')");
    exec("INSERT INTO KARVO_EntityTableMaster (Table_Id, Table_Desc) VALUES (101, 'Hundred and one')");
    auto d = openDialog();
    struct Case {
        analytical::OptList* list;
        const char* item;
        std::optional<std::int32_t> rt::ReportSelection::*global;
        std::int32_t value;
    };
    const std::vector<Case> cases = {
        {&d->ddlb_rur, "9 - No Response", &rt::ReportSelection::iirur, 9},
        {&d->ddlb_rur, "0 - All", &rt::ReportSelection::iirur, 0},
        {&d->ddlb_caste, "3 - ST", &rt::ReportSelection::gicaste, 3},
        {&d->ddlb_mgt, "12 - Twelve", &rt::ReportSelection::iimgt, 12},
        {&d->ddlb_entities, "101 - Hundred", &rt::ReportSelection::iientityid, 10},
        {&d->ddlb_mgts, "12 - Twelve", &rt::ReportSelection::iimgts, 12},
        {&d->ddlb_system, "2 - RELKA", &rt::ReportSelection::giinfosystem, 2},
        {&d->ddlb_entities, "5 - Medium", &rt::ReportSelection::iientityid, 5},
        {&d->ddlb_entrylevel, "3 - Habitation", &rt::ReportSelection::gi_entrylevel, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        pick(*d, *c.list, c.item);
        EXPECT_EQ(g.*(c.global), c.value);
    }
    // Years: "Time Series" keeps the year chosen before; the language stores nothing.
    pick(*d, d->ddlb_year, "2011-12");
    pick(*d, d->ddlb_year, "Time Series");
    EXPECT_EQ(g.gtimeseries, true);
    EXPECT_EQ(g.isyear, "2011-12");
    const rt::ReportSelection before = g;
    pick(*d, d->ddlb_lang, "2 - Hindi");
    EXPECT_EQ(g.isyear, before.isyear);
    EXPECT_EQ(g.iirur, before.iirur);
    pick(*d, d->ddlb_year, "2012-13");
    EXPECT_EQ(g.gtimeseries, false);
    EXPECT_EQ(g.isyear, "2012-13");
    // A list without a selection only takes the focus.
    d->ddlb_caste.selectItem(0);
    d->selectionChanged("ddlb_caste");
    EXPECT_EQ(d->focus, "ddlb_caste");
    EXPECT_EQ(g.gicaste, 3);
    EXPECT_EQ(analytical::itemCode("x - y"), 0);
}

TEST_P(OptDialog, LocationChainSetsThePlaceOfEachLevel) {
    g.gyear = "2010-11";
    auto d = openDialog();
    // State: no place.
    EXPECT_EQ(g.isblk, "00");
    EXPECT_FALSE(d->gridInFront);
    // District: the grid lists the districts by name; each row moved to sets the district.
    pick(*d, d->ddlb_level, "01 - District");
    EXPECT_TRUE(d->gridInFront);
    ASSERT_EQ(d->dw_blk.store.rowCount(), 3);
    EXPECT_EQ(g.isdistcd, "2302");  // Alpha first
    d->userMovedGrid(d->dw_blk, 3);
    EXPECT_EQ(g.isdistcd, "2301");
    EXPECT_TRUE(d->dw_blk.store.isSelected(3));
    EXPECT_FALSE(d->dw_blk.store.isSelected(1));
    // Block: the district list by name (trimmed name, then the code), then the district's blocks.
    pick(*d, d->ddlb_level, "02 - Block");
    EXPECT_EQ(d->ddlb_dist.items(), (Log{"Alpha - 2302", "Mid - 2303", "Zeta - 2301"}));
    EXPECT_TRUE(d->ddlb_dist.enabled);
    EXPECT_EQ(d->dw_blk.store.dataObject(), "");
    pick(*d, d->ddlb_dist, "Zeta - 2301");
    ASSERT_EQ(d->dw_blk.store.rowCount(), 2);
    EXPECT_EQ(g.isblk, "230102");  // East first
    EXPECT_TRUE(d->dw_blk.store.isSelected(1));
    d->userClickedGrid(d->dw_blk, 2);
    EXPECT_EQ(g.isblk, "230101");
    // School: district, then block, then the block's schools of the year.
    g.isyear = "2012-13";
    pick(*d, d->ddlb_level, "04 - School");
    pick(*d, d->ddlb_dist, "Zeta - 2301");
    EXPECT_EQ(d->ddlb_blk.items(), (Log{"East - 230102", "North - 230101"}));
    EXPECT_TRUE(d->ddlb_blk.enabled);
    EXPECT_TRUE(ui.unexpected.empty());
    pick(*d, d->ddlb_blk, "North - 230101");
    ASSERT_EQ(d->dw_blk.store.rowCount(), 2);
    EXPECT_EQ(g.issch, "23010100101");
    EXPECT_EQ(d->focus, "dw_blk");
    // Cluster level, a district without blocks: two boxes, the block list off.
    pick(*d, d->ddlb_level, "03 - Cluster");
    ui.expect("Reports", 1, "No blocks exist for the selected district.");
    ui.expect("Error", 1, ReportOpt::locationErrorText("2010-11"));
    pick(*d, d->ddlb_dist, "Mid - 2303");
    EXPECT_FALSE(d->ddlb_blk.enabled);
    EXPECT_EQ(ui.pending(), 0u);
    // A block of no schools in the year: the error message; the school keeps its value.
    g.isyear = "2011-12";
    pick(*d, d->ddlb_level, "04 - School");
    pick(*d, d->ddlb_dist, "Zeta - 2301");
    ui.expect("Error", 1, ReportOpt::locationErrorText("2010-11"));
    pick(*d, d->ddlb_blk, "East - 230102");
    EXPECT_EQ(g.issch, "23010100101");
    // A level that takes no place: picking a district retrieves nothing and says so.
    pick(*d, d->ddlb_level, "05 - Village");
    ui.expect("Error", 1, ReportOpt::locationErrorText("2010-11"));
    pick(*d, d->ddlb_dist, "Alpha - 2302");
    // Nothing chosen.
    ui.expect("Warning...", 1, "Please select a Block.");
    d->ddlb_blk.selectItem(0);
    d->selectionChanged("ddlb_blk");
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(ReportOpt::locationErrorText("2010-11"),
              "Possible reasons :\r1. No schools are initialized before/upto \"2010-11\".\r2. No Villages/Schools are "
              "initialized in this block.\r\rPossible solutions :\r1. Change the Academic Year.");
}

TEST_P(OptDialog, ShowCommitsTheChoicesAndOpensTheReportWithItsCode) {
    auto d = openDialog();
    pick(*d, d->ddlb_report, "1 - School related Reports");
    pickReport(*d, 21);
    pick(*d, d->ddlb_level, "01 - District");
    g.isblk = "230101";
    pick(*d, d->ddlb_rur, "2 - Urban");
    d->cbx_common.checked = true;
    d->cb_show_clicked();
    EXPECT_EQ(host.opened, (std::vector<long long>{21}));
    EXPECT_EQ(g.iilevel, 1);
    EXPECT_EQ(g.iirep_type, 1);
    EXPECT_FALSE(g.iimgt.has_value());
    EXPECT_FALSE(g.iicat.has_value());
    EXPECT_EQ(g.iirur, 2);
    EXPECT_FALSE(g.isblk.has_value());  // code 21 drops the block at district level
    EXPECT_EQ(g.gcommon, true);
    EXPECT_EQ(g.ggroupmgt, false);

    // The year check: an empty year stops the launch for codes below 900.
    g.isyear = " ";
    ui.expect("Warning...", 1, "Report Year not selected.");
    d->cb_showlist_clicked();
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(d->focus, "ddlb_year");
    EXPECT_EQ(host.opened.size(), 1u);
    ui.expect("Warning...", 1, "Report Year not selected.");
    d->cb_show_clicked();
    EXPECT_EQ(host.opened.size(), 1u);
    g.isyear = "2012-13";

    // Support reports below 46 open as lists at cluster level; 46 takes the lists' level and type.
    pick(*d, d->ddlb_report, "8 - RELKA Support System Reports");
    for (const auto& [code, level, type] : std::vector<std::tuple<long long, int, int>>{{45, 3, 5}, {46, 1, 1}}) {
        SCOPED_TRACE(code);
        pick(*d, d->ddlb_level, "01 - District");
        pickReport(*d, code);
        d->ddlb_type.selectItem("1 - Absolute");
        g.iionlylist = 4;
        d->cb_show_clicked();
        EXPECT_EQ(host.opened.back(), code);
        EXPECT_EQ(g.iilevel, level);
        EXPECT_EQ(g.iirep_type, type);
        EXPECT_EQ(g.iionlylist, code < 46 ? 0 : 4);
    }
    // A double-click launches the current row as a list.
    d->userDoubleClickedGrid(d->dw_report, 2);
    EXPECT_EQ(host.opened.back(), d->dw_report.store.getItem(2, "rep_code").toInt());
    EXPECT_EQ(g.iilevel, 3);
    EXPECT_EQ(g.iirep_type, 5);
    EXPECT_EQ(g.iionlylist, 0);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();

    // The next opening starts on the category and the report last launched.
    const long long last = host.opened.back();
    auto again = openDialog();
    EXPECT_EQ(again->ddlb_report.text(), "8 - RELKA Support System Reports");
    EXPECT_EQ(again->dw_report.store.getRow(), 2);
    EXPECT_EQ(again->dw_report.store.getItem(again->dw_report.store.getRow(), "rep_code").toInt(), last);
    EXPECT_EQ(g.iirep_cat, 8);
}

TEST_P(OptDialog, ManagementGroupCollectsCodesForTheLaunch) {
    auto d = openDialog();
    pickReport(*d, 2);
    d->cbx_mgtgroup.checked = true;
    d->cbx_mgtgroup_clicked();
    EXPECT_EQ(g.ggroupmgt, true);
    EXPECT_TRUE(d->cb_mgtgroup_enabled && d->sle_mgtgroup.enabled && d->sle_mgtlbl.enabled);
    d->cb_mgtgroup_clicked();  // management 0 (all) adds nothing
    EXPECT_EQ(d->sle_mgtgroup.text, "");
    for (const char* m : {"3 - ", "1 - ", "3 - "}) {
        pick(*d, d->ddlb_mgt, m);
        d->cb_mgtgroup_clicked();
    }
    EXPECT_EQ(d->sle_mgtgroup.text, "3, 1, 3");
    EXPECT_EQ(d->lb_mgtgroup.items(), (Log{"1", "3", "3"}));
    d->sle_mgtlbl.text = "  Govt ";
    d->cb_showlist_clicked();
    EXPECT_EQ(g.iimgt_array, (std::vector<std::int32_t>{1, 3, 3}));
    EXPECT_EQ(g.gsmgtlabel, "Govt");
    EXPECT_EQ(g.ggroupmgt, true);
    // Cleared: the group is emptied, the caption stays; launched unticked: no group.
    d->cbx_mgtgroup.checked = false;
    d->cbx_mgtgroup_clicked();
    EXPECT_EQ(d->sle_mgtgroup.text, "");
    EXPECT_EQ(d->lb_mgtgroup.count(), 0);
    EXPECT_EQ(d->sle_mgtlbl.text, "  Govt ");
    EXPECT_FALSE(d->cb_mgtgroup_enabled);
    d->cb_showlist_clicked();
    EXPECT_EQ(g.ggroupmgt, false);
    EXPECT_EQ(g.gsmgtlabel, "");
    EXPECT_EQ(g.iimgt_array, (std::vector<std::int32_t>{1, 3, 3}));
    // Ticked without members: the launch keeps the group globals.
    d->cbx_mgtgroup.checked = true;
    d->cbx_mgtgroup_clicked();
    g.gsmgtlabel = "Earlier";
    d->cb_showlist_clicked();
    EXPECT_EQ(g.ggroupmgt, true);
    EXPECT_EQ(g.gsmgtlabel, "Earlier");
    // The category twin stays off.
    EXPECT_FALSE(d->cbx_catgroup.enabled);
    EXPECT_FALSE(d->cb_catgroup_enabled);
}

INSTANTIATE_TEST_SUITE_P(Backends, OptDialog, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
