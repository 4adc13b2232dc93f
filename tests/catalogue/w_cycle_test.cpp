/*
 * Drives the education cycle dialog w_cycle without a user and checks the limits it stores, then
 * checks the rows f_insert_cycle_rows adds for a new year. The fixture registers the windows and
 * fills KARVO_District and KARVO_Cycle for states 23 and 24. A modal driver, set before
 * openWindow(), reads and clicks the controls while the dialog is open and keeps what it saw in
 * locals of the test. limits() then shows which rows were written.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "catalogue/cycle.h"
#include "catalogue/w_cycle.h"
#include "census/tables.h"
#include "tests/catalogue/fixture.h"
#include "tests/ui/qt_app.h"

using namespace tavo;
using test::CatalogueDb;

namespace {

class Cycle : public CatalogueDb {
protected:
    void SetUp() override {
        // The Qt application must exist before a window is created.
        test::qtApp();
        ctx.windows = &windows;
        catalogue::registerWindows(windows);
        for (const char* n : {"KARVO_District", "KARVO_Cycle"})
            ASSERT_EQ(db::createTableIfMissing(tran, *census::table(n)), 0) << tran.SQLErrText;
        // State 23: one district out of range, so the compilation opens the dialog; state 24 apart.
        exec("INSERT INTO KARVO_District (DistCd, DistName, StatName, PrLimit, UprLimit) VALUES "
             "('2301', 'A', 'Hill State', 6, 8), ('2302', 'B', 'Hill State', 5, 8), ('2401', 'C', 'Other', 5, 8)");
        // State 23 has two years, so an update that reached only one of them would show; state 24
        // shows whether a write spills over.
        exec("INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES "
             "('23', '2011-12', 'HILL STATE', 5, 8), ('23', '2012-13', 'HILL STATE', 5, 8), "
             "('24', '2012-13', 'OTHER', 5, 8)");
        tran.commit();
        g.gstatcd = "23";
    }
    // Closes what a failed test left open and lets Qt handle the pending events. The driver is
    // reset because it refers to locals of a test body that has ended.
    void TearDown() override {
        for (ui::Window* w : ui::openWindows()) w->close();
        QApplication::processEvents();
        windows.setModalDriver({});
    }
    ui::WindowRegistry windows;
    // Gives one "primary/upper " entry per row, sorted by value and not by key. A NULL prints as
    // nothing, so NULL and 9 read "/9 ".
    std::string limits(const char* table, const char* where) {
        db::ResultSet rs;
        tran.query(std::string("SELECT PrLimit, UprLimit FROM ") + table + " WHERE " + where + " ORDER BY 1, 2", {}, rs);
        std::string s;
        for (const auto& r : rs.rows) s += r[0].toString() + "/" + r[1].toString() + " ";
        return s;
    }
};

TEST_P(Cycle, DialogStartsOnTheStoredCycleAndWritesOnlyItsState) {
    std::string pr, upr;
    bool stayedOpenAfterNo = false;
    windows.setModalDriver([&](ui::Window& w) {
        auto& d = dynamic_cast<catalogue::w_cycle&>(w);
        pr = d.ddlb_pr->currentText().toStdString();
        upr = d.ddlb_upr->currentText().toStdString();
        d.ddlb_pr->setCurrentText("Four Year");
        // Answer 2 declines the question: the dialog must stay open and all three cycle rows keep
        // 5/8. Answer 1 to the second question lets the same choice through.
        ui.expect("TAVO - State Education cycle", 2, "Are you to update the Education Cycle of the state ?");
        d.cb_ok->click();
        stayedOpenAfterNo = d.isVisible() && limits("KARVO_Cycle", "1 = 1") == "5/8 5/8 5/8 ";
        ui.expect("TAVO - State Education cycle", 1);
        d.cb_ok->click();
    });
    ui::openWindow(ctx, "w_cycle");
    EXPECT_EQ(pr, "Five Year");
    EXPECT_EQ(upr, "Eight Year");
    EXPECT_TRUE(stayedOpenAfterNo);
    EXPECT_FALSE(ui::isOpen("w_cycle"));
    EXPECT_EQ(limits("KARVO_Cycle", "StatCd = '23'"), "4/8 4/8 ");
    // District 2301 held 6 and 2302 held 5; both now have the 4 chosen in the dialog.
    EXPECT_EQ(limits("KARVO_District", "DistCd LIKE '23%'"), "4/8 4/8 ");
    EXPECT_EQ(limits("KARVO_Cycle", "StatCd = '24'"), "5/8 ");
    EXPECT_EQ(limits("KARVO_District", "DistCd LIKE '24%'"), "5/8 ");
    EXPECT_TRUE(ui.unexpected.empty());
}

TEST_P(Cycle, CancelWritesNothing) {
    // Leaves no usable limit in the cycle table. Five Year then matches the 5 of district 2302 and
    // Eight Year the 8 of both districts of the state.
    exec("UPDATE KARVO_Cycle SET PrLimit = NULL, UprLimit = 9");
    tran.commit();
    std::string pr, upr;
    windows.setModalDriver([&](ui::Window& w) {
        auto& d = dynamic_cast<catalogue::w_cycle&>(w);
        pr = d.ddlb_pr->currentText().toStdString();
        upr = d.ddlb_upr->currentText().toStdString();
        d.cb_cancel->click();
    });
    ui::openWindow(ctx, "w_cycle");
    // Nothing valid in the cycle table: the districts' value, then the first item.
    EXPECT_EQ(pr, "Five Year");
    EXPECT_EQ(upr, "Eight Year");
    EXPECT_FALSE(ui::isOpen("w_cycle"));
    EXPECT_EQ(limits("KARVO_Cycle", "StatCd = '23'"), "/9 /9 ");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(Cycle, NewYearRowsTakeTheLimitsOfTheDistricts) {
    exec("UPDATE KARVO_District SET PrLimit = 4, UprLimit = 7 WHERE DistCd = '2302'");
    exec("UPDATE KARVO_District SET UprLimit = 9 WHERE DistCd = '2301'");
    exec("UPDATE KARVO_District SET PrLimit = NULL WHERE DistCd = '2401'");
    // State 23 already has a row for 2013-14, which must keep its 5/7 when that year is inserted;
    // only state 24 gains one.
    exec("INSERT INTO KARVO_Cycle (StatCd, Ac_Year, PrLimit, UprLimit) VALUES ('23', '2013-14', 5, 7)");
    call("f_insert_cycle_rows", {"2014-15"});
    call("f_insert_cycle_rows", {"2013-14"});
    // The new row has the 4/7 of district 2302, not the 6/9 of 2301.
    EXPECT_EQ(limits("KARVO_Cycle", "StatCd = '23' AND Ac_Year = '2014-15'"), "4/7 ");
    EXPECT_EQ(limits("KARVO_Cycle", "StatCd = '24' AND Ac_Year = '2014-15'"), "5/8 ");
    EXPECT_EQ(limits("KARVO_Cycle", "Ac_Year = '2013-14'"), "5/7 5/8 ");
    // The name is stored in capitals although the districts spell it Hill State.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Cycle WHERE StatName = 'HILL STATE' AND Ac_Year = '2014-15'"), 1);
}

INSTANTIATE_TEST_SUITE_P(All, Cycle, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
