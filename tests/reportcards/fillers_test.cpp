// The report-card runs on a small census, on every backend: the block and district rows filled
// pass family by pass family, both runs end to end and in either order, the checks of a pass.
#include <gtest/gtest.h>

#include "compile/driver.h"
#include "host/libraries.h"
#include "reportcards/fillers.h"
#include "reportcards/repcard_table.h"
#include "tests/reportcards/card_census.h"
#include "tests/support/run_tavo.h"
#include "tests/support/session.h"
#include "tavo_source_dir.h"

using namespace tavo;

namespace {

class CardRuns : public test::SessionTest {
protected:
    void SetUp() override {
        host::loadLibraries(registry, TAVO_SOURCE_DIR "/layouts");
        g.modname = "TAVO";
    }
    long long cell(const std::string& column, const std::string& unit, const std::string& year = "2012-13") {
        return count("SELECT COALESCE(" + column + ", -1) FROM DRC_05061 WHERE distcd = ? AND ac_year = ?",
                     {unit, year});
    }
    void expectCells(const char* what) {
        for (const auto& c : test::expectedCells()) {
            if (std::string(c.column) != "blocks") {
                EXPECT_EQ(cell(c.column, "290101"), c.block) << what << ": " << c.family << " " << c.column;
            }
            EXPECT_EQ(cell(c.column, "2901"), c.district) << what << ": district " << c.family << " " << c.column;
        }
    }
    test::TavoResult compile(const char* family) {
        return test::runTavo({"compile", "--db", dbx.connectString(), "--year", "2012-13", "--family", family, "--yes"});
    }
};

}  // namespace

// The two runs as the compilation runs them, in either order: each ends completed, leaves the
// other level's rows alone, and every pass family's cells follow from the census.
TEST_P(CardRuns, BothRunsEndToEndInEitherOrder) {
    ASSERT_NO_THROW(test::fillCardCensus(tran, false));
    for (const char* family : {"drc", "brc", "drc"}) {
        const auto r = compile(family);
        EXPECT_EQ(r.code, 0) << family << "\n" << r.output;
        EXPECT_NE(r.output.find("is Completed"), std::string::npos) << family << "\n" << r.output;
        EXPECT_EQ(r.output.find("Error"), std::string::npos) << family << "\n" << r.output;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM DRC_05061 WHERE Levels = 3"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DRC_05061 WHERE Levels = 0"), 1);
    std::string name, district;
    tran.selectInto("SELECT BlkName, distname FROM DRC_05061 WHERE distcd = '290102'", {}, {&name, &district});
    EXPECT_EQ(name, "South");
    EXPECT_EQ(district, "Alpha");
    expectCells("drc, brc, drc");
    // The block run again after the district run: the district row keeps its figures.
    ASSERT_EQ(compile("brc").code, 0);
    expectCells("brc again");
}

// A card's school rows by category add up to its number of schools, and no count of schools
// with an item exceeds the schools of the category it stands beside (a share over 100 %): the
// closed school, the one of management 7 and the one of category 6 of block 290101 count nowhere.
TEST_P(CardRuns, SchoolCountsAddUpToTheNumberOfSchools) {
    ASSERT_NO_THROW(test::fillCardCensus(tran, false));
    for (const char* family : {"brc", "drc"}) ASSERT_EQ(compile(family).code, 0) << family;
    for (const char* unit : {"290101", "2901"}) {
        SCOPED_TRACE(unit);
        long long rows = 0;
        for (const char* c : {"1", "2", "3", "4", "5", "9"})
            rows += std::max(0LL, cell(std::string("schgovt") + c, unit)) + std::max(0LL, cell(std::string("schpvt") + c, unit));
        EXPECT_EQ(rows, cell("totschools", unit));
        EXPECT_EQ(rows, 3);
        for (const char* c : {"1", "2", "3", "4", "5"}) {
            const long long schools =
                std::max(0LL, cell(std::string("schgovt") + c, unit)) + std::max(0LL, cell(std::string("schpvt") + c, unit));
            for (const char* stem : {"cls1_school", "tch1_school", "scr60_sch", "pp_sch", "ctoilet_sch", "gtoilet_sch",
                                     "water_sch", "bb_sch", "no_fem_sch", "sch_50enr", "sch_100ptr", "sch_1995estd"})
                EXPECT_LE(cell(stem + std::string(c), unit), schools) << stem << c;
            EXPECT_LE(cell(std::string("kitshed") + c, unit), cell(std::string("schgovt") + c, unit)) << c;
        }
    }
}

// A run for one state replaces that state's block rows only.
TEST_P(CardRuns, ABlockRunLeavesOtherStatesAndTheDistrictRowsAlone) {
    ASSERT_NO_THROW(test::fillCardCensus(tran));
    ctx.call("f_create_karvo_repcard");
    ctx.call("f_b_insert", {"2012-13", "30"});
    ctx.call("f_b_sch", {"2012-13", "30"});
    g.gyear = "2012-13";
    g.gstatcd = "29";
    ctx.call("data_reported_from");
    ctx.call("f_b_insert", {"2012-13", "29"});
    ctx.call("f_b_sch", {"2012-13", "29"});
    EXPECT_EQ(cell("schgovt1", "300101"), 1) << "state 30's row was replaced by a run of state 29";
    EXPECT_EQ(cell("schgovt1", "290101"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DRC_05061 WHERE distcd = '2901' AND Levels = 0"), 1);
    EXPECT_EQ(cell("totschools", "290102"), -1) << "a block without working schools has no school total";
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].title;
}

// The declaration check looks at the statement itself: a pass that cannot run shows its box and
// leaves the rows as they were; a pass without rows shows none.
TEST_P(CardRuns, DeclarationChecksAndEmptyResults) {
    ASSERT_NO_THROW(test::fillCardCensus(tran));
    ctx.call("f_create_karvo_repcard");
    ctx.call("f_b_insert", {"2012-13", "29"});
    exec("DELETE FROM KARVO_PIncentives");
    exec("DROP TABLE KARVO_BldEqp");
    ASSERT_EQ(tran.commit(), 0);
    ctx.call("f_b_incent", {"2012-13", "29"});
    EXPECT_TRUE(ui.boxes.empty()) << "an empty result is not a failure";
    EXPECT_EQ(cell("book_p_b", "290101"), -1);
    EXPECT_EQ(cell("uniform_up_g", "290101"), 4) << "the second pass runs after an empty first";

    g.flagerror = 0;
    ctx.call("f_b_clsroom", {"2012-13", "29"});
    ctx.call("f_b_building", {"2012-13", "29"});
    std::vector<std::string> titles;
    for (const auto& b : ui.boxes) {
        titles.push_back(b.title);
        EXPECT_FALSE(b.text.empty()) << b.title << ": the database's text";
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"TAVOError in  declaring Classrooms", "TAVOError in  declaring Bldpucca",
                                                "TAVOError in  declaring Bldppucca", "TAVOError in  declaring BldKuchha",
                                                "TAVOError in  declaring BldTent", "TAVOError in  declaring BldMulti",
                                                "TAVOError in  declaring BldNone"}));
    EXPECT_EQ(g.flagerror, 1) << "the classroom filler's box sets the flag";
    EXPECT_EQ(cell("tot_cls1", "290101"), -1);
    // The statement before a filler failed: the filler does not report it as its own.
    ui.boxes.clear();
    EXPECT_NE(tran.execute("SELECT no_such_column FROM DRC_05061"), 0);
    ctx.call("f_b_tlm_sdg", {"2012-13", "29"});
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(cell("sdg", "290101"), 2);
}

// A report-card run fills every group of the units it counts, or it names the builders whose
// groups it left empty and does not end "Completed": builders silenced one after the other (as a
// run whose writes of them were lost) are named in the closing box; block run and district run.
TEST_P(CardRuns, ACardRunFillsEveryGroupOrNamesTheEmptyOnes) {
    ASSERT_NO_THROW(test::fillCardCensus(tran, false));
    ASSERT_EQ(tran.commit(), 0);
    const std::string block = "Compilation of Report Cards 2012-13 is ";
    const std::string district = "Compilation of District Report Cards 2012-13 is ";
    const std::string failed = "not Completed.\r\nFunctions that failed : ";
    const struct {
        bool districts;        // the district run, else the block run
        const char* silenced;  // a builder that writes nothing from this case on
        std::string closing;
    } cases[] = {
        {false, nullptr, block + "Completed"},
        {false, "f_b_ger", block + failed + "f_b_ger"},
        {false, "f_b_disability_enr", block + failed + "f_b_disability_enr, f_b_ger"},
        {false, "f_b_enr_med", block + failed + "f_b_disability_enr, f_b_ger, f_b_enr_med"},
        {false, "f_b_enr_by_cls_py", block + failed + "f_b_disability_enr, f_b_ger, f_b_enr_by_cls_py, f_b_enr_med"},
        {true, nullptr, district + "Completed"},
        {true, "f_p_ger", district + failed + "f_p_ger"},
        {true, "f_p_enr_dis", district + failed + "f_p_enr_dis, f_p_ger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.districts ? "district run, " : "block run, ") + (c.silenced ? c.silenced : "all"));
        if (c.silenced) registry.addFunction(c.silenced, [](rt::Context&, const rt::Args&) { return rt::Value(); });
        ui.boxes.clear();
        compile::CompileDriver drv(ctx);
        drv.c.lb_year = "2012-13";
        drv.c.ddlb_stat = "Alpha - 2901";
        c.districts ? drv.compileDistrictCards() : drv.compileBlockCards();
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_EQ(ui.boxes.back().text, c.closing);
        if (c.silenced) continue;
        // The groups of the builders named above stand in the unit their census rows count.
        for (const char* col : {"enr_dis_b_c1", "enr_med1", "grossness_p", "pop_ger_p", "enr_py1_c1"})
            EXPECT_GE(cell(col, c.districts ? "2901" : "290101"), 0) << col;
    }
}

// A table made in the older district form comes into the one form at the next run: its rows
// become district rows, and block rows can be written beside them.
TEST_P(CardRuns, AnOlderDistrictTableIsBroughtUpToDate) {
    ASSERT_NO_THROW(test::fillCardCensus(tran));
    exec("CREATE TABLE DRC_05061 (statecd CHAR(2) NOT NULL, ac_year CHAR(7) NOT NULL, statename VARCHAR(50), "
         "distcd CHAR(4) NOT NULL, distname VARCHAR(50), clusters NUMERIC(8), PRIMARY KEY (statecd, ac_year, distcd))");
    exec("INSERT INTO DRC_05061 (statecd, ac_year, distcd, clusters) VALUES ('29', '2011-12', '2901', 7)");
    ASSERT_EQ(tran.commit(), 0);
    ctx.call("f_create_drc_05061");
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    EXPECT_EQ(count("SELECT Levels FROM DRC_05061 WHERE distcd = '2901'"), 0);
    ctx.call("f_b_insert", {"2012-13", "29"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DRC_05061 WHERE Levels = 3 AND ac_year = '2012-13'"), 2);
    EXPECT_EQ(cell("clusters", "2901", "2011-12"), 7);
    EXPECT_TRUE(ui.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, CardRuns, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });
