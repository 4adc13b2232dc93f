// The analytical run reads each district's blocks, the highest codes and the primary limit once
// (builders/run_lists.h): every builder shows the blocks, names and counts it shows when called
// on its own, meets the same failures and writes the same rows, and the next run reads the database afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "builders/run_lists.h"
#include "census/demo.h"
#include "compile/driver.h"
#include "host/libraries.h"
#include "tests/app/census_runs.h"

using namespace tavo;

namespace {

class ListsOfARun : public test::CensusRuns {
protected:
    void SetUp() override {
        test::CensusRuns::SetUp();
        if (HasFatalFailure()) return;
        dbx->connect(own);
        host::loadLibraries(registry, host::defaultLayoutRoot());
        drv = std::make_unique<compile::CompileDriver>(ctx);
        drv->c.lb_year = year;
        drv->c.cbx_anasch = drv->c.cbx_schgrading = drv->c.cbx_anaenr = true;
        ui.answerAll(1);
        // Each block a builder enters, with whether a run's lists were open.
        g.progressAr().changed = [this](const rt::ProgressAr& p) {
            if (p.st_district == shown) return;
            shown = p.st_district;
            if (shown.empty()) return;
            seen.push_back(p.st_funname + "|" + shown);
            withLists.push_back(builders::runListsFor(own) != nullptr);
        };
    }

    // In the first district block 02 with a name that is null, block 03 unknown to KARVO_Block,
    // block 97 with a school of an earlier year only (the builders that read the school master's
    // blocks of the year do not visit it); block 01 of the second named twice.
    void oddBlocks() {
        const std::string d = districts.front(), twice = districts[1] + "01";
        for (const std::string& sql :
             {std::string("CREATE TABLE blk_copy AS SELECT * FROM KARVO_Block"), std::string("DROP TABLE KARVO_Block"),
              std::string("ALTER TABLE blk_copy RENAME TO KARVO_Block"),
              "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) SELECT BlkCd, 'ALSO ' || BlkName, DistCd FROM "
              "KARVO_Block WHERE BlkCd = '" + twice + "'",
              "UPDATE KARVO_Block SET BlkName = NULL WHERE BlkCd = '" + d + "02'",
              "DELETE FROM KARVO_Block WHERE BlkCd = '" + d + "03'",
              "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('" + d + "97', 'EARLIER', '" + d + "')",
              "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd) VALUES ('" + d + "9700101', '" +
                  census::demoYears().front() + "', '" + d + "')"})
            ASSERT_EQ(tran.executeImmediate(sql), 0) << sql << ": " << tran.SQLErrText;
        ASSERT_EQ(tran.commit(), 0);
    }

    db::Transaction own;
    rt::Registry registry;
    rt::Globals g;
    rt::ScriptedServices ui;
    rt::Context ctx{registry, g, own, ui};
    std::unique_ptr<compile::CompileDriver> drv;
    std::string shown;
    std::vector<std::string> seen;
    std::vector<bool> withLists;
};

TEST_P(ListsOfARun, SelectedDistrictsShowAndWriteWhatEachBuilderOnItsOwnDoes) {
    oddBlocks();
    if (HasFatalFailure()) return;
    const std::vector<std::string> list = {"NONE - 2399", "A - " + districts[0], "B - " + districts[1]};
    drv->c.cbx_seldist = true;
    drv->c.lb_distsel = list;
    drv->cb_proceed_clicked();
    ASSERT_TRUE(drv->completed());
    // The builders' own boxes (a block named twice makes the grading and the base table meet
    // their own rows again), without the run's closing message.
    auto builderBoxes = [&] {
        std::vector<std::string> out;
        for (const auto& b : ui.boxes)
            if (b.icon == rt::Icon::StopSign && b.title != "Compile Data") out.push_back(b.title + ": " + b.text);
        ui.boxes.clear();
        return out;
    };
    const std::vector<std::string> boxesInRun = builderBoxes();
    const std::vector<std::string> inRun = seen;
    const std::vector<std::string> rowsInRun = rowsOfEveryDistrict();
    EXPECT_EQ(std::count(withLists.begin(), withLists.end(), false), 0);
    EXPECT_EQ(builders::runListsFor(own), nullptr);
    const std::string d = districts.front();
    for (const std::string& block : {" " + districts[1] + "01 - ALSO ", " " + d + "02 -  - ", " " + d + "97 - EARLIER"})
        EXPECT_TRUE(std::any_of(inRun.begin(), inRun.end(),
                                [&](const std::string& s) { return s.find(block) != std::string::npos; }))
            << block;

    // The same builders, each called on its own for each district.
    seen.clear();
    withLists.clear();
    for (const auto& entry : list) {
        const std::string code = compile::entryCode(entry);
        g.isstatcd = code;
        for (const auto& r : drv->plannedRows(year)) {
            rt::Args args;
            if (r.args == compile::BuilderArgs::Year) args = {year};
            if (r.args == compile::BuilderArgs::YearAndDistrict) args = {year, code};
            ctx.call(r.builder, args);
        }
    }
    EXPECT_EQ(std::count(withLists.begin(), withLists.end(), true), 0);
    EXPECT_EQ(builderBoxes(), boxesInRun);
    EXPECT_EQ(seen, inRun);
    EXPECT_EQ(rowsOfEveryDistrict(), rowsInRun);
}

TEST_P(ListsOfARun, TheNextRunReadsTheBlocksAndCodesAfresh) {
    const std::string blk = districts.back() + "01";
    std::optional<std::int64_t> top;
    ASSERT_EQ(tran.selectInto("SELECT MAX(SchMgt_Id) FROM KARVO_SchMgt WHERE SchMgt_Id < 97", {}, {&top}), 0);
    const std::int64_t added = top.value_or(0) + 1;
    auto rowsOfAdded = [&] {
        std::optional<std::int64_t> n;
        EXPECT_EQ(tran.selectInto("SELECT COUNT(*) FROM KARVO_R_ERepByMCR WHERE Ac_Year = ? AND MgtId = ?",
                                  {year, added}, {&n}),
                  0)
            << tran.SQLErrText;
        tran.rollback();
        return n.value_or(-1);
    };
    auto named = [&](const std::string& name) {
        return std::count_if(seen.begin(), seen.end(), [&](const std::string& s) {
            return s.find(" " + blk + " - " + name + " - ") != std::string::npos;
        });
    };
    drv->c.cbx_alldist = true;
    drv->cb_proceed_clicked();
    ASSERT_TRUE(drv->completed());
    EXPECT_EQ(rowsOfAdded(), 0);
    EXPECT_EQ(named("RENAMED"), 0);

    ASSERT_EQ(tran.execute("UPDATE KARVO_Block SET BlkName = 'RENAMED' WHERE BlkCd = ?", {blk}), 0);
    ASSERT_EQ(tran.execute("INSERT INTO KARVO_SchMgt (SchMgt_Id, SchMgt_Desc) VALUES (?, 'Added')", {added}), 0);
    ASSERT_EQ(tran.commit(), 0);
    seen.clear();
    drv->cb_proceed_clicked();
    ASSERT_TRUE(drv->completed());
    EXPECT_GT(named("RENAMED"), 1);
    EXPECT_GT(rowsOfAdded(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ListsOfARun, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
