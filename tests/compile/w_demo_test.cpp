// The compilation window on a small demo census with the program's own builders and pipelines:
// every control as the window opens, the options reachable through their handlers, and a run with
// the default ticks (the key update from the master and the exclusion of part-time instructors)
// that ends with its texts and a full bar; a synchronisation that fails stops the run as a failure.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "catalogue/setup.h"
#include "compile/w_compile.h"
#include "platform/db/schema.h"
#include "platform/ui/host_services.h"
#include "tests/support/demo_session.h"

using namespace tavo;

namespace {

class WindowOnDemo : public test::DemoSessionTest<> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startDemo(test::DemoCensus().withWindows().withoutCatalogue()));
        g.cnt_string = dbx->connectString();
        g.modname = "TAVO";
        catalogue::runSetup(ctx);
        ASSERT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
        windows.setModalDriver([](ui::Window&) {});
    }
    void TearDown() override { w.reset(); }

    compile::w_compile& open() {
        w.reset(dynamic_cast<compile::w_compile*>(ui::openWindow(ctx, "w_compile")));
        QCoreApplication::processEvents();  // the posted ue_postopen
        return *w;
    }
    std::int64_t count(const std::string& sql) {
        std::optional<std::int64_t> n;
        tran.selectInto(sql, {}, {&n});
        tran.commit();
        return n.value_or(-1);
    }

    std::unique_ptr<compile::w_compile> w;
};

// What a control shows: enabled, visible (not hidden by the window), ticked or selected.
enum State { On = 1, Off = 0, No = -1 };
struct Control {
    const char* name;
    int enabled, visible, checked;
};

TEST_P(WindowOnDemo, OpensWithEveryControlAsItsTableSays) {
    compile::w_compile& win = open();
    ASSERT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    // After the post-open step: a year and a district chosen, Proceed enabled, the key update
    // ticked for 2012-13 and the exclusion for state 23; nothing else enabled that the table
    // starts disabled (the year's handler is not run by the post-open step).
    const Control controls[] = {
        {"gb_2", On, On, No},          {"lb_year", On, On, No},          {"ddlb_stat", On, On, No},
        {"cbx_alldist", On, On, Off},  {"st_dist", Off, On, No},         {"cbx_seldist", On, On, Off},
        {"cb_seldist", Off, On, No},   {"lb_distsel", On, On, No},       {"cb_remove", Off, On, No},
        {"st_3", Off, On, No},         {"st_distsel", Off, On, No},      {"cb_3", On, Off, No},
        {"cb_2", On, Off, No},         {"gb_1", On, On, No},             {"lb_process", On, On, No},
        {"dw_error", On, Off, No},     {"st_date", Off, On, No},         {"st_1", Off, Off, No},
        {"rb_sch", On, On, On},        {"rb_village", Off, On, Off},     {"gb_4", On, On, No},
        {"rb_anarep", On, On, On},     {"rb_edi", Off, On, Off},         {"rb_traditional", Off, On, Off},
        {"rb_brc", Off, On, Off},      {"rb_drc", Off, On, Off},         {"cbx_recomp", Off, On, Off},
        {"cbx_anasch", On, On, On},    {"cbx_truncate", Off, On, Off},   {"cbx_anaenr", Off, On, Off},
        {"ddlb_enrfun", Off, On, No},  {"cbx_popxam", Off, On, Off},     {"cbx_schgrading", Off, On, Off},
        {"cbx_poprptr", Off, On, Off}, {"cbx_anatch", Off, On, Off},     {"cbx_updatekeyvar", On, On, On},
        {"cbx_xcludertetch", On, On, On}, {"cbx_harmonize", On, On, Off}, {"st_read", Off, On, No},
        {"st_written", Off, On, No},   {"st_error", Off, On, No},        {"cb_1", On, Off, No},
        {"st_percent", Off, On, No},   {"cb_close", On, On, No},         {"r_1", On, On, No},
        {"r_2", On, On, No},           {"r_percent_done", Off, On, No},  {"r_percent_done2", On, On, No},
        {"cb_proceed", On, On, No},    {"gb_3", On, On, No},             {"p_1", On, On, No},
    };
    EXPECT_EQ(std::size(controls), 51u);  // every control of the window
    for (const Control& c : controls) {
        auto* widget = win.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_TRUE(widget) << c.name;
        EXPECT_EQ(widget->isEnabled(), c.enabled == On) << c.name;
        EXPECT_EQ(!widget->isHidden(), c.visible == On) << c.name;
        // Nothing shown is cut at the window's edges.
        if (!widget->isHidden()) {
            EXPECT_TRUE(win.rect().contains(widget->geometry()))
                << c.name << " at " << widget->x() << "," << widget->y() << " " << widget->width() << "x"
                << widget->height() << " in " << win.width() << "x" << win.height();
        }
        if (c.checked != No) {
            auto* button = qobject_cast<QAbstractButton*>(widget);
            ASSERT_TRUE(button) << c.name;
            EXPECT_EQ(button->isChecked(), c.checked == On) << c.name;
        }
    }
    EXPECT_EQ(win.lb_year->currentItem()->text().toStdString(), "2012-13");
    EXPECT_EQ(win.ddlb_stat->currentText().toStdString(), "Chanira - 2301");
    EXPECT_EQ(win.st_dist->text().toStdString(),
              "Total districts : " + std::to_string(count("SELECT COUNT(*) FROM KARVO_District")));
    EXPECT_EQ(win.r_percent_done->width(), 0);
    EXPECT_TRUE(win.cb_proceed->isDefault());

    // The options the table starts disabled are reached through the handlers: school data enables
    // the report types and the population boxes, the development index the enrolment box, which
    // keeps its state when the analytical tables are chosen again.
    win.rb_sch->click();
    for (QWidget* on : std::initializer_list<QWidget*>{win.rb_traditional, win.rb_edi, win.cbx_popxam, win.cbx_poprptr,
                                                       win.cbx_recomp})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    win.rb_edi->click();
    EXPECT_TRUE(win.cbx_anaenr->isEnabled());
    EXPECT_TRUE(win.cbx_anatch->isEnabled());
    EXPECT_FALSE(win.cbx_schgrading->isEnabled());
    win.rb_anarep->click();
    EXPECT_TRUE(win.cbx_anaenr->isEnabled());
    EXPECT_TRUE(win.cbx_schgrading->isEnabled());
    EXPECT_FALSE(win.cbx_anatch->isEnabled());
    win.cbx_anaenr->click();
    EXPECT_TRUE(win.ddlb_enrfun->isEnabled());
    // A year before 2009-10 disables the population boxes and unticks the key update.
    win.lb_year->setCurrentRow(win.lb_year->count() - 1);
    win.lb_year_selectionchanged();
    EXPECT_FALSE(win.cbx_popxam->isEnabled());
    EXPECT_FALSE(win.cbx_updatekeyvar->isChecked());
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST_P(WindowOnDemo, DefaultRunSynchronisesAndEndsWithAFullBar) {
    compile::w_compile& win = open();
    const std::int64_t partTime =
        count("SELECT COUNT(*) FROM KARVO_Teacher WHERE Ac_Year = '2012-13' AND Category = 5 AND SchCd LIKE '2301%'");
    ASSERT_GT(partTime, 0);
    ui.expect("Compile Data for One District ", 1, "Are you sure to compile the data for Chanira year \"2012-13\" ?");
    ui.expect("Compile Data", 1, "Data for year \"2012-13\" has successfully been compiled.");
    win.cb_proceed->click();
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(ui.pending(), 0u);
    // The part-time instructors were copied and left out of the district's teachers.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Teacher_RTE WHERE Ac_Year = '2012-13' AND SchCd LIKE '2301%'"),
              partTime);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Teacher WHERE Ac_Year = '2012-13' AND Category = 5 AND SchCd LIKE "
                    "'2301%'"),
              0);
    EXPECT_GT(count("SELECT COUNT(*) FROM KARVO_R_AnaRepByMcr WHERE Ac_Year = '2012-13' AND SchCd LIKE '2301%'"), 0);
    // The end of the run: the bar full, the status line back to Ready, the log's last line the time.
    EXPECT_EQ(win.st_percent->text().toStdString(), "100%");
    // Full, and inside its frame: as far from the frame's right edge as from its left.
    const QRect bar = win.r_percent_done->geometry(), frame = win.r_1->geometry();
    EXPECT_EQ(bar.left() - frame.left(), frame.right() - bar.right());
    EXPECT_GT(bar.width(), frame.width() * 9 / 10);
    ASSERT_FALSE(ui.microHelp.empty());
    EXPECT_EQ(ui.microHelp.back(), "Ready");
    ASSERT_GT(win.lb_process->count(), 0);
    EXPECT_EQ(win.lb_process->item(0)->text().toStdString(), "District : Chanira (2301)");
    EXPECT_TRUE(win.lb_process->item(win.lb_process->count() - 1)->text().startsWith("Total Time : "));
}

TEST_P(WindowOnDemo, FailedSynchronisationStopsTheRunAsAFailure) {
    compile::w_compile& win = open();
    // The second connection cannot be made: the key update fails before any builder runs.
    g.cnt_string = "sqlite:/nonexistent-folder/none.db";
    win.cbx_alldist->click();
    ui.expect("Compile Data for All Districts", 1);
    ui.expect("Error in connection to Tran_SOrcl", 1);
    ui.expect("Compile Data", 1,
              "Data for year \"2012-13\" has not been compiled completely.\r\nBuilders that failed :\r\n2301 : Update "
              "KeyVar from Master");
    win.cb_proceed->click();
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_R_AnaRepByMcr WHERE Ac_Year = '2012-13'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_KeyVar WHERE Ac_Year = '2012-13' AND Checkbit = 1"), 0);
    EXPECT_EQ(win.st_percent->text().toStdString(), "0%");
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowOnDemo, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
