// The pre-designed options dialog without a display, on a census of two districts of two blocks
// with phase groups 1 and 2 (on every backend): the argument mask, the start-up and its
// defaults, the family tabs, the level radios and place lists, the selectors, the compile check
// and Show.
#include <gtest/gtest.h>

#include "catalogue/setup.h"
#include "census/tables.h"
#include "host/libraries.h"
#include "platform/layout/layout.h"
#include "predesigned/report_opt_karvo.h"
#include "tests/support/session.h"

using namespace tavo;
using namespace tavo::predesigned;

namespace {

// Drives the options dialog by calling its event handlers in place of a user, then reads back the
// globals `g`, which carry the selection on to the report windows. Two plain tests cover the
// decoding helpers and need no database; the others share the `Options` fixture, which fills the
// census, opens the dialog and runs its posted start-up. A report is picked before a level is
// clicked, because the report decides which levels and lists are available. Message boxes gather
// in `ui` and shown reports in `host.opened`, and since `g` outlives a dialog, values left by one
// step reach the next.
TEST(PredesignedMask, DecodesLevelsAndOptions) {
    using D = MaskEffect::Default;
    struct Case {
        std::optional<std::int64_t> mask;
        bool s, d, b;
        D level;
        bool year, mgt, cat, area;
    };
    // The mask is read digit by digit from the left: the levels offered, then year, management,
    // stage and area. 51101 gives 5 (district and block, starting at district), year on,
    // management on, stage off, area on. A leading 9 offers no level yet keeps its options. The
    // four-digit 1101 is not padded: 1 is the state alone, then year on, management off, stage on,
    // and its last digit serves the area as well.
    const Case cases[] = {
        {61111, true, true, true, D::State, true, true, true, true},
        {21000, false, true, false, D::District, true, false, false, false},
        {51101, false, true, true, D::District, true, true, false, true},
        {91111, false, false, false, D::None, true, true, true, true},
        {1101, true, false, false, D::State, true, false, true, true},  // the area is the last digit
        {30000, false, false, true, D::Block, false, false, false, false},
        {std::nullopt, false, false, false, D::None, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A null mask is traced as -1, a value none of the cases uses.
        SCOPED_TRACE(c.mask.value_or(-1));
        const MaskEffect m = decodeMask(c.mask);
        EXPECT_EQ(std::tuple(m.state, m.district, m.block, m.level), std::tuple(c.s, c.d, c.b, c.level));
        EXPECT_EQ(std::tuple(m.year, m.management, m.stage, m.area), std::tuple(c.year, c.mgt, c.cat, c.area));
    }
}

// An entry without a digit gives 0, which is no valid choice in the numbered lists, while a phase
// entry without a group gives an empty string, meaning no restriction to a group.
TEST(PredesignedMask, EntriesGiveTheirValues) {
    EXPECT_EQ(firstDigit("7 - All"), 7);
    EXPECT_EQ(firstDigit("All"), 0);
    EXPECT_EQ(phaseOf("Group - 2"), "2");
    EXPECT_EQ(phaseOf("Group - 12"), "12");  // the whole group, not its last character
    EXPECT_EQ(phaseOf("All"), "");
}

// The protected helpers below return void where they assert, because the fatal assertions of
// GoogleTest can only be used in void functions. Such a failure leaves the helper but not the test
// that called it.
class Options : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
        host::loadLibraries(registry, host::defaultLayoutRoot());
        catalogue::runSetup(ctx);
        // A message box raised by the set-up fails here, before the tests begin to count boxes of
        // their own.
        ASSERT_TRUE(ui.unexpected.empty());
        // Districts and blocks go in out of code order, so a default of 2301 or 230101 is the
        // first in sorted order and not the first inserted. Names sort the same way as codes here,
        // so the data cannot tell which of the two is the sort key.
        exec("INSERT INTO KARVO_District (DistCd, DistName) VALUES ('2302', 'Brook'), ('2301', 'Amberly')");
        exec("INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('230102', 'Fenwick', '2301'), "
             "('230101', 'Ashby', '2301'), ('230201', 'Carrow', '2302'), ('230202', 'Dunmore', '2302')");
        // The counter runs on over both years, giving six schools with distinct eleven-character
        // codes: 230101 + 0010 + 1 is 23010100101 in 2012-13, and the same block gets 23010100104
        // in 2011-12. Block 230202 has no school, and each record starts with Checkbit 1, that is,
        // compiled.
        int n = 0;
        for (const char* y : {"2012-13", "2011-12"})
            for (const auto& [blk, phase] : {std::pair{"230101", 0}, std::pair{"230102", 1}, std::pair{"230201", 2}})
                exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchName, BlkCd, DistCd, Phase, Checkbit) VALUES "
                     "(?, ?, 'School', ?, ?, ?, 1)",
                     {std::string(blk) + "0010" + std::to_string(++n % 10), y, blk, std::string(blk).substr(0, 4), phase});
        // The census's phase groups of the districts.
        exec("INSERT INTO KARVO_DistPhase (DistCd, Phase) VALUES ('2301', 1), ('2302', 2)");
        ASSERT_EQ(tran.commit(), 0);
    }
    // Opening posts work that runs later; without `runPosted` the lists and defaults would not be
    // ready when a test reads them.
    std::unique_ptr<ReportOptKarvo> openDialog() {
        auto d = std::make_unique<ReportOptKarvo>(ctx, host);
        d->open();
        d->runPosted();
        return d;
    }
    // Finds the row by report code, since a report's position depends on the family listed, and
    // moves there as the user would, so that the dialog applies the report's mask. Rows count from
    // 1.
    static void pickReport(ReportOptKarvo& d, int code) {
        const layout::DataStore& s = d.dw_report.store;
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (s.getItem(r, "rep_code").toInt() == code) return d.userMovedReport(r);
        FAIL() << "no report " << code;
    }
    // Selecting an entry from code does not tell the dialog, so the change event is raised by hand
    // with the list's name. An entry that is missing gives no position above 0 and stops the
    // helper before the event.
    static void pick(ReportOptKarvo& d, OptList& l, const std::string& item) {
        ASSERT_GT(l.selectItem(item), 0) << l.name << ": " << item;
        d.selectionChanged(l.name);
    }
    OptKarvoHost host;
};

TEST_P(Options, StartUpFillsTheListsAndDefaultsTheSelectorsToAll) {
    g.iimgt = 3;  // chosen at an earlier opening: kept
    g.iicat = 0;  // none of the entries: "All"
    g.gphase = "2";
    auto d = openDialog();
    EXPECT_EQ(d->ddlb_year.items(), (std::vector<std::string>{"2011-12", "2012-13"}));
    EXPECT_EQ(d->ddlb_phase.items(), (std::vector<std::string>{"Group - 1", "Group - 2", "All"}));
    EXPECT_EQ(d->ddlb_mgt.text(), "3 - Local Body");
    EXPECT_EQ(d->ddlb_cat.text(), "4 - All");
    EXPECT_EQ(d->ddlb_rururb.text(), "3 - All");
    // Unlike the management, the phase chosen earlier is not kept: "2" matches the entry "Group -
    // 2", yet the list returns to "All" and the global becomes an empty string.
    EXPECT_EQ(d->ddlb_phase.text(), "All");
    EXPECT_EQ(std::tuple(g.iimgt, g.iicat, g.iirur, g.iitchcat, g.gphase),
              std::tuple(std::optional(3), std::optional(4), std::optional(3), std::optional(9),
                         std::optional(std::string())));
    // the single-year list, its first report (mask 51000) at its widest level
    EXPECT_EQ(d->dw_report.store.getItem(1, "rep_code").toInt(), 1);
    EXPECT_EQ(d->dw_report.store.getItem(d->dw_report.store.rowCount(), "rep_code").toInt(), 46);
    EXPECT_TRUE(d->dw_report.store.isSelected(1));
    // Mask 51000 worked through: 5 offers district and block and starts at the district, hence
    // level 2, the district flag alone set, and the state radio disabled below.
    EXPECT_EQ(std::tuple(g.iilevel, g.flagstat, g.flagdist, g.flagblk, g.repcode),
              std::tuple(std::optional(2), std::optional(0), std::optional(1), std::optional(0), std::optional(1)));
    EXPECT_EQ(std::tuple(d->rb_stat2.enabled, d->rb_dist2.enabled, d->rb_blk2.enabled), std::tuple(false, true, true));
    EXPECT_EQ(std::tuple(g.flagsingle, g.flagvil, g.flagphase), std::tuple(std::optional(1), std::optional(0), std::optional(0)));
    EXPECT_EQ(d->focus, "ddlb_year");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(Options, TheTeacherListShowsItsCategoryRowAlone) {
    auto d = openDialog();
    pickReport(*d, 45);
    // The category row needs room: the arguments box is 729 high with it and 617 without, so
    // visibility and height have to change together.
    EXPECT_TRUE(d->tchcatVisible && d->ddlb_tchcat.enabled);
    EXPECT_EQ(d->gb_arguments_height, 729);
    EXPECT_EQ(d->mle_desc.text.rfind("List of teachers", 0), 0u);
    pickReport(*d, 12);
    EXPECT_FALSE(d->tchcatVisible || d->ddlb_tchcat.visible);
    EXPECT_EQ(d->gb_arguments_height, 617);
    EXPECT_EQ(g.iitchcat, 9);  // the category chosen stays
}

// A level click by report code: what the place lists hold and the selection takes.
TEST_P(Options, LevelsFillThePlaceListsTheirReportsUse) {
    struct Case {
        int code;
        char level;  // s, d, b
        const char *dist, *distname, *blk, *blkname;
        int distItems, blkItems;
        bool distOn, blkOn, phaseOn;
    };
    // A filled list need not be enabled. Report 24 at the district level loads the two blocks of
    // 2301 but keeps the list off and the block at "00"; reports 38 and 4 at the block level take
    // 230101 from a disabled list. In these cases the phase list is enabled exactly where no place
    // list is filled.
    const Case cases[] = {
        {24, 'd', "2301", "Amberly", "00", "", 2, 2, true, false, false},
        {11, 'b', "2301", "Amberly", "230101", "Ashby", 2, 2, true, true, false},
        {12, 's', "", "", "00", "", 0, 0, false, false, true},
        {38, 'b', "2301", "Amberly", "230101", "Ashby", 2, 2, true, false, false},
        {4, 'b', "2301", "Amberly", "230101", "Ashby", 2, 2, true, false, false},
        {1, 'd', "", "", "00", "", 0, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + c.level);
        // `isblk` is deliberately left out of this reset in effect: the third case inherits 230101
        // from the second and must still end at "00", which shows that the dialog writes the value
        // itself.
        g.isdistcd = "";
        g.distname = "";
        g.blkname = "";
        auto d = openDialog();
        pickReport(*d, c.code);
        if (c.level == 's') d->rb_stat2_clicked();
        if (c.level == 'd') d->rb_dist2_clicked();
        if (c.level == 'b') d->rb_blk2_clicked();
        EXPECT_EQ(std::tuple(g.isdistcd, g.distname, g.isblk, g.blkname),
                  std::tuple(std::optional<std::string>(c.dist), std::optional<std::string>(c.distname),
                             std::optional<std::string>(c.blk), std::optional<std::string>(c.blkname)));
        EXPECT_EQ(std::tuple(d->ddlb_dist.count(), d->ddlb_blk.count()), std::tuple(c.distItems, c.blkItems));
        EXPECT_EQ(std::tuple(d->ddlb_dist.enabled, d->ddlb_blk.enabled, d->ddlb_phase.enabled),
                  std::tuple(c.distOn, c.blkOn, c.phaseOn));
        // Exactly one level flag may be set. A null flag counts as -1, so null, 1 and 0 add up to
        // 0 and fail instead of passing as a zero.
        EXPECT_EQ(g.flagstat.value_or(-1) + g.flagdist.value_or(-1) + g.flagblk.value_or(-1), 1);
    }
}

TEST_P(Options, ADistrictChosenAtBlockLevelRefillsItsBlocks) {
    auto d = openDialog();
    pickReport(*d, 11);
    d->rb_blk2_clicked();
    pick(*d, d->ddlb_dist, "2302 - Brook");
    EXPECT_EQ(std::tuple(g.isdistcd, g.distname), std::tuple(std::optional<std::string>("2302"), std::optional<std::string>("Brook")));
    // Changing the district replaces the old blocks and selects the first new one at once, so the
    // block global cannot keep a block of the district left behind.
    EXPECT_EQ(d->ddlb_blk.items(), (std::vector<std::string>{"230201 - Carrow", "230202 - Dunmore"}));
    EXPECT_EQ(std::tuple(g.isblk, g.blkname), std::tuple(std::optional<std::string>("230201"), std::optional<std::string>("Carrow")));
    pick(*d, d->ddlb_blk, "230202 - Dunmore");
    EXPECT_EQ(std::tuple(g.isblk, g.blkname), std::tuple(std::optional<std::string>("230202"), std::optional<std::string>("Dunmore")));
}

// The block entry's code and name, whatever blanks surround it; an empty entry says so twice.
TEST_P(Options, ABlockEntryGivesItsCodeAndNameAndAnEmptyOneWarnsTwice) {
    auto d = openDialog();
    struct Case {
        const char* entry;
        const char* isblk;
        const char* blkname;
    };
    // After trimming, the code takes six characters and the separator three, so a name can start
    // only at the tenth. "230202 - " trims to eight characters and gives an empty name; "2302" is
    // taken whole as the code, without a warning.
    const Case cases[] = {
        {"230202 - Dunmore", "230202", "Dunmore"},
        {"   230202 - Dunmore  ", "230202", "Dunmore"},
        {"230202 - ", "230202", ""},  // shorter than ten characters once trimmed
        {"2302", "2302", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        d->ddlb_blk.reset();
        d->ddlb_blk.selectItem(d->ddlb_blk.addItem(c.entry));
        d->selectionChanged("ddlb_blk");
        EXPECT_EQ(std::tuple(g.isblk, g.blkname),
                  std::tuple(std::optional<std::string>(c.isblk), std::optional<std::string>(c.blkname)));
    }
    EXPECT_TRUE(ui.boxes.empty());
    // Emptying the list leaves no selected text, which is the warning case. The two boxes differ
    // in title and in the capital of "Block", so both texts are compared, and both globals end
    // empty, not null.
    d->ddlb_blk.reset();
    d->focus.clear();
    d->selectionChanged("ddlb_blk");
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(std::tuple(ui.boxes[0].title, ui.boxes[0].text), std::tuple(std::string("Warning"), std::string("Please select a block.")));
    EXPECT_EQ(std::tuple(ui.boxes[1].title, ui.boxes[1].text),
              std::tuple(std::string("Warning..."), std::string("Please select a Block.")));
    EXPECT_EQ(d->focus, "ddlb_blk");
    EXPECT_EQ(std::tuple(g.isblk, g.blkname), std::tuple(std::optional<std::string>(""), std::optional<std::string>("")));
}

// The block list's modified event disables it outside the block level only.
TEST_P(Options, TheBlockListStaysEnabledAfterAnEditAtBlockLevelOnly) {
    auto d = openDialog();
    // Only a known 0 disables the list; a null flag counts as undecided and leaves it enabled.
    const std::pair<std::optional<int>, bool> cases[] = {{1, true}, {0, false}, {std::nullopt, true}};
    for (const auto& [flagblk, enabled] : cases) {
        SCOPED_TRACE(flagblk.value_or(-1));
        g.flagblk = flagblk;
        d->ddlb_blk.enabled = true;
        d->ddlb_blk_modified();
        EXPECT_EQ(d->ddlb_blk.enabled, enabled);
    }
}

// The cluster and school levels list the blocks of the older block master begun by the chosen
// year, with their codes, enabled and focused, and change nothing else of the selection; a block
// chosen there is the one reported. Without a year the list is empty, yet enabled.
TEST_P(Options, ClusterAndSchoolLevelsListTheBlocksOfTheYear) {
    // The years sit on both sides of the chosen 2012-13: 2008-09 is earlier and 2012-13 equal, so
    // both blocks are listed, while 2013-14 is later and is left out.
    exec("INSERT INTO Tavo2k_Block (BlkCd, BlkName, InitYear) VALUES ('230102', 'Fenwick', '2012-13'), "
         "('230101', 'Ashby', '2008-09'), ('230201', 'Carrow', '2013-14')");
    ASSERT_EQ(tran.commit(), 0);
    auto d = openDialog();
    pickReport(*d, 11);
    pick(*d, d->ddlb_year, "2012-13");
    d->rb_blk2_clicked();
    // District 2302 is chosen on purpose: the lists expected below hold blocks of 2301, so the
    // cluster and school levels do not narrow by district.
    pick(*d, d->ddlb_dist, "2302 - Brook");
    // The tuple holds copies, not references, so it still has the values from before the clicks
    // when it is compared.
    const auto kept = std::tuple(g.flagstat, g.flagdist, g.flagblk, g.repcode, g.isblk, g.blkname, g.isdistcd);
    const auto distItems = d->ddlb_dist.items();
    for (const auto& [level, click] : {std::pair{3, &ReportOptKarvo::rb_cls_clicked}, std::pair{4, &ReportOptKarvo::rb_sch_clicked}}) {
        SCOPED_TRACE(level);
        // Disabled and unfocused first, so that the checks after the click prove the handler set
        // both.
        d->ddlb_blk.enabled = false;
        d->focus.clear();
        ((*d).*click)();
        EXPECT_EQ(g.iilevel, level);
        EXPECT_EQ(d->ddlb_blk.items(), (std::vector<std::string>{"230101 - Ashby", "230102 - Fenwick"}));
        EXPECT_TRUE(d->ddlb_blk.enabled);
        EXPECT_EQ(d->focus, "ddlb_blk");
        EXPECT_EQ(d->dw_blk.store.dataObject(), "");
        EXPECT_EQ(std::tuple(g.flagstat, g.flagdist, g.flagblk, g.repcode, g.isblk, g.blkname, g.isdistcd), kept);
        EXPECT_EQ(d->ddlb_dist.items(), distItems);
    }
    pick(*d, d->ddlb_blk, "230102 - Fenwick");
    EXPECT_EQ(std::tuple(g.isblk, g.blkname), std::tuple(std::optional<std::string>("230102"), std::optional<std::string>("Fenwick")));
    // A null year is no error here: no block qualifies, and no box appears.
    g.isyear = std::nullopt;
    d->rb_cls_clicked();
    EXPECT_EQ(d->ddlb_blk.count(), 0);
    EXPECT_TRUE(d->ddlb_blk.enabled);
    EXPECT_EQ(d->focus, "ddlb_blk");
    EXPECT_TRUE(ui.boxes.empty());
}

// The place list's row gives the code of the level (block, cluster or school) and no other;
// moving to a row highlights it alone, a click leaves the highlight.
TEST_P(Options, ThePlaceListRowGivesTheCodeOfTheLevel) {
    auto d = openDialog();
    // The place list gets a small layout with one column per level, so a test can see which column
    // the level reads. Each `insertRow(0)` appends, which makes 230101 row 1 and 230102 row 2, as
    // the cases below assume.
    d->dw_blk.store.setLayout(layout::parseLayout(
        "name: d_places\ncolumns: [BlkCd, Cl_Code, SchCode]\ngrid: [BlkCd, Cl_Code, SchCode]\nbands:\n  detail:\n"
        "    - {column: BlkCd}\n    - {column: Cl_Code}\n    - {column: SchCode}\n",
        "d_places.yaml"));
    for (const auto& [blk, cls, sch] : {std::tuple{"230101", "2301010001", "23010100101"},
                                        std::tuple{"230102", "2301020002", "23010200201"}}) {
        const long long r = d->dw_blk.store.insertRow(0);
        d->dw_blk.store.setItem(r, "BlkCd", std::string(blk));
        d->dw_blk.store.setItem(r, "Cl_Code", std::string(cls));
        d->dw_blk.store.setItem(r, "SchCode", std::string(sch));
    }
    using S = std::optional<std::string>;
    struct Case {
        std::optional<int> level;
        S isblk, iscls, issch;  // after moving to row 2, then clicking row 1
        S clickedBlk, clickedCls, clickedSch;
    };
    // A marker no row contains, so a global left untouched can be told from one that was cleared
    // or set to null.
    const S none = "unset";
    const Case cases[] = {
        {2, "230102", none, none, "230101", none, none},
        {3, none, "2301020002", none, none, "2301010001", none},
        {4, none, none, "23010200201", none, none, "23010100101"},
        {1, none, none, none, none, none, none},
        {std::nullopt, none, none, none, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level.value_or(-1));
        g.iilevel = c.level;
        g.isblk = g.iscls = g.issch = none;
        d->dw_blk_rowfocuschanged(2);
        EXPECT_EQ(std::tuple(g.isblk, g.iscls, g.issch), std::tuple(c.isblk, c.iscls, c.issch));
        EXPECT_TRUE(d->dw_blk.store.isSelected(2));
        EXPECT_FALSE(d->dw_blk.store.isSelected(1));
        // The click writes the code of row 1 while the highlight remains on row 2, so the
        // highlighted row is not a reliable sign of the code last chosen.
        d->dw_blk_clicked(1);
        EXPECT_EQ(std::tuple(g.isblk, g.iscls, g.issch), std::tuple(c.clickedBlk, c.clickedCls, c.clickedSch));
        EXPECT_TRUE(d->dw_blk.store.isSelected(2));
        EXPECT_FALSE(d->dw_blk.store.isSelected(1));
    }
}

TEST_P(Options, FamilyTabsSetTheirFlagsBeforeTheFirstReportsLevelRuns) {
    auto d = openDialog();
    // The time series tab goes first, leaving the year list disabled; the next tab must enable it
    // again.
    d->tab_1_clicked(2);
    EXPECT_EQ(d->dw_report.store.getItem(1, "rep_code").toInt(), 50);
    EXPECT_FALSE(d->ddlb_year.enabled);
    EXPECT_EQ(g.iilevel, 1);  // time series: the state
    d->tab_1_clicked(3);
    EXPECT_EQ(std::tuple(g.flagvil, g.flagsingle), std::tuple(std::optional(1), std::optional(0)));
    EXPECT_EQ(d->dw_report.store.getItem(1, "rep_code").toInt(), 81);
    EXPECT_TRUE(d->ddlb_year.enabled);
    // the village summary's state level, its lists disabled; the district level fills the districts
    EXPECT_EQ(g.iilevel, 1);
    d->rb_dist2_clicked();
    EXPECT_TRUE(d->ddlb_dist.enabled);
    EXPECT_EQ(g.isdistcd, "2301");
    d->tab_1_clicked(1);
    EXPECT_EQ(std::tuple(g.flagvil, g.flagsingle), std::tuple(std::optional(0), std::optional(1)));
    // Leaving the village family disables the district list without emptying it, so its count says
    // nothing about whether it is in use.
    EXPECT_FALSE(d->ddlb_dist.enabled);
    EXPECT_EQ(d->ddlb_dist.count(), 2);  // entries kept
}

TEST_P(Options, SelectorsWriteTheirGlobals) {
    auto d = openDialog();
    pick(*d, d->ddlb_mgt, "7 - All");
    pick(*d, d->ddlb_cat, "2 - Upper Primary");
    pick(*d, d->ddlb_rururb, "1 - Rural");
    pick(*d, d->ddlb_phase, "Group - 2");
    EXPECT_EQ(std::tuple(g.iimgt, g.iicat, g.iirur, g.gphase),
              std::tuple(std::optional(7), std::optional(2), std::optional(1), std::optional<std::string>("2")));
    pick(*d, d->ddlb_phase, "All");
    EXPECT_EQ(g.gphase, "");
    // The language list has a change event too, and it must not disturb the year already chosen.
    const auto year = g.isyear;
    d->ddlb_lang.selectItem(2);
    d->selectionChanged("ddlb_lang");
    EXPECT_EQ(g.isyear, year);
}

// A year whose records changed since the last compilation warns when chosen and is refused at
// Show; compiled again, it shows.
TEST_P(Options, TheCompileCheckWarnsAtTheYearAndRefusesShow) {
    // This clears the mark of a single school, the one of block 230201 in 2011-12. One uncompiled
    // record out of the year's three is enough to hold back a state report.
    exec("UPDATE KARVO_KeyVar SET Checkbit = 0 WHERE Ac_Year = '2011-12' AND DistCd = '2302'");
    ASSERT_EQ(tran.commit(), 0);
    auto d = openDialog();
    pickReport(*d, 12);
    d->rb_stat2_clicked();
    pick(*d, d->ddlb_year, "2011-12");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "R e p o r t s");
    EXPECT_EQ(ui.boxes[0].text, "Data has been modified for the year 2011-12 after the last compilation.\r"
                                "Data must be re-compiled before previewing the reports.");
    d->cb_show_clicked();
    ASSERT_EQ(ui.boxes.size(), 2u);
    // Show has a text of its own, ending in " !", so this match tells the refusal from the warning
    // given when the year was chosen.
    EXPECT_NE(ui.boxes[1].text.find("previewing the reports !"), std::string::npos);
    EXPECT_TRUE(host.opened.empty());
    pick(*d, d->ddlb_year, "2012-13");
    d->cb_show_clicked();
    EXPECT_EQ(host.opened, std::vector<double>{12});
    // Stands for a new compilation. The same dialog stays open, so the check has to read the
    // records again and cannot rely on its earlier answer.
    exec("UPDATE KARVO_KeyVar SET Checkbit = 1");
    ASSERT_EQ(tran.commit(), 0);
    pick(*d, d->ddlb_year, "2011-12");
    d->cb_show_clicked();
    EXPECT_EQ(host.opened, (std::vector<double>{12, 12}));
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_P(Options, ShowChecksLevelAndYear) {
    auto d = openDialog();
    // Level 0 is no level. The single box shows that Show stops at the first failed check.
    g.iilevel = 0;
    d->cb_show_clicked();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Report Level not selected.");
    d->rb_dist2_clicked();
    // A year of blanks counts as none, and the focus goes to the list that has to be filled.
    g.isyear = "  ";
    d->cb_show_clicked();
    EXPECT_EQ(ui.boxes.back().text, "Report Year not selected.");
    EXPECT_EQ(d->focus, "ddlb_year");
    // a time series needs no year; the school stage 0 stays 0 off the single-year page
    d->tab_1_clicked(2);
    g.iicat = 0;
    d->cb_show_clicked();
    EXPECT_EQ(host.opened, std::vector<double>{50});
    EXPECT_EQ(g.iicat, 0);
    d->tab_1_clicked(1);
    pick(*d, d->ddlb_year, "2012-13");
    // On the single-year page Show turns stage 0 into null, while the time series above left it at
    // 0. The report still opens, making two in total.
    g.iicat = 0;
    d->cb_show_clicked();
    EXPECT_FALSE(g.iicat.has_value());
    EXPECT_EQ(host.opened.size(), 2u);
    // A result of 0 means nothing is awaiting compilation: the fixture's 2012-13 records all carry
    // Checkbit 1.
    EXPECT_EQ(d->wf_checkbit("2012-13"), 0);
}

// Runs each `Options` test once per available backend, with the backend's name in the test name;
// the mask tests stay outside because they touch no database.
INSTANTIATE_TEST_SUITE_P(Backends, Options, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
