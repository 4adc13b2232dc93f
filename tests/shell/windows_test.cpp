#include <QAction>
#include <QMenuBar>

#include "host/menus.h"
#include "platform/ui/controls.h"
#include "shell/startup_windows.h"
#include "tests/shell/fixture.h"

using namespace tavo;

namespace tavo::shell { void registerWindows(ui::WindowRegistry& windows); }

namespace {

class WindowsTest : public test::ShellTest {
protected:
    void SetUp() override {
        test::ShellTest::SetUp();
        shell::registerWindows(windows);
        host::registerMenus();
    }
};

TEST_F(WindowsTest, SplashShowsReleaseAndPlaceLines) {
    ui::writeSetting("State", "HILL STATE");
    ui::writeSetting("DName", "RIVER TOWN ");
    g.sdatemodified = "27.08.2012";
    windows.setModalDriver([](ui::Window&) {});
    auto* w = dynamic_cast<shell::w_splash*>(ui::openWindow(ctx, "w_splash"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->st_date->text(), "R e l e a s e   2012 (Build 27.08.2012)");
    EXPECT_EQ(w->st_state->text(), "River town, HILL STATE");
    EXPECT_TRUE(w->cb_cont->isDefault());
    EXPECT_FALSE(w->p_1->isVisible());
    w->cb_exit->click();
    EXPECT_FALSE(ui::isOpen("w_splash"));
}

TEST_F(WindowsTest, HowtoHintByTheParameterCutTowardZero) {
    const std::pair<double, std::string> cases[] = {
        {1, "Compile the data from COMPILE menu"},
        {1.9, "Compile the data from COMPILE menu"},
        {2.5, "After Compiling the data from COMPILE menu, view the reports from Reports->Analytical Reports menu"},
        {0, ""}, {3, ""}, {-1, ""}};
    for (const auto& [n, text] : cases) {
        auto* w = dynamic_cast<shell::w_howto*>(ui::openWindow(ctx, "w_howto", ui::Message::ofNumber(n)));
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(w->st_karvo->text().toStdString(), text) << n;
        w->close();
    }
}

TEST_F(WindowsTest, FrameHintsAndHelpSwitch) {
    ui::writeSetting("Help", "1");
    shell::w_main_rep w(ctx);
    EXPECT_FALSE(ui::menuItem(&w, "m_index")->isEnabled());
    // The table and catalogue functions are not loaded here: the call is the reported failure.
    svc.expect("Runtime Error");
    EXPECT_EQ(w.trigger("ue_postopen"), 0);
    EXPECT_TRUE(svc.unexpected.empty());
    EXPECT_NE(svc.boxes.at(0).text.find("f_create_report_2k6"), std::string::npos);
    EXPECT_EQ(svc.microHelp, (std::vector<std::string>{"Creating Required Tables..."}));
    EXPECT_EQ(svc.pointer, rt::Pointer::Arrow);
    EXPECT_TRUE(ui::menuItem(&w, "m_index")->isEnabled());
    EXPECT_TRUE(ui::menuItem(&w, "m_searchhelpon")->isEnabled());

    w.rb_1->click();
    EXPECT_TRUE(w.st_karvo->isVisibleTo(&w));
    EXPECT_EQ(w.st_karvo->text(), "Compile the data from COMPILE menu");
    EXPECT_TRUE(w.timer->isActive());
    EXPECT_EQ(w.timer->interval(), 10000);
    w.rb_2->click();
    EXPECT_TRUE(w.rb_2->isChecked());
    EXPECT_FALSE(w.rb_1->isChecked());
    EXPECT_NE(w.st_karvo->text().indexOf("Analytical Reports"), -1);
    w.onTimer();
    EXPECT_FALSE(w.st_karvo->isVisibleTo(&w));
    EXPECT_FALSE(w.p_karvo->isVisibleTo(&w));
    EXPECT_FALSE(w.rb_1->isChecked() || w.rb_2->isChecked());
}

TEST_F(WindowsTest, HelpSwitchOtherThanOneLeavesTheItems) {
    for (const char* v : {" 1", "01", "a", ""}) {
        ui::writeSetting("Help", v);
        shell::w_main_rep w(ctx);
        svc.answerAll(1);
        w.trigger("ue_postopen");
        EXPECT_FALSE(ui::menuItem(&w, "m_index")->isEnabled()) << v;
    }
}

TEST_F(WindowsTest, FramePostOpenCreatesTablesAndRefillsTheCatalogueInOrder) {
    std::vector<std::string> calls;
    for (const char* fn : {"f_insert_anarepinfo_mst", "f_insert_anarepinfo_tch", "f_create_report_2k6",
                           "f_insert_anarepinfo_enr", "f_insert_anarepinfo_sch"})
        reg.addFunction(fn, [&calls, fn](rt::Context&, const rt::Args& a) {
            calls.push_back(fn + std::to_string(a.size()));
            return rt::Value();
        });
    g.sdatemodified = "27.08.2012";
    shell::w_main_rep w(ctx);
    EXPECT_EQ(w.trigger("UE_POSTOPEN"), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"f_create_report_2k60", "f_insert_anarepinfo_enr0",
                                               "f_insert_anarepinfo_sch0", "f_insert_anarepinfo_tch0",
                                               "f_insert_anarepinfo_mst0"}));
    EXPECT_EQ(svc.microHelp, (std::vector<std::string>{"Creating Required Tables...", "Ready"}));
    EXPECT_EQ(w.st_date->text(), "Release 2012 (Build 27.08.2012)");
    EXPECT_TRUE(svc.boxes.empty());
}

TEST_F(WindowsTest, MemoryAndAboutRowsAreFilled) {
    windows.setModalDriver([](ui::Window&) {});
    auto* m = dynamic_cast<shell::w_freemem*>(ui::openWindow(ctx, "w_freemem"));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->st_memload->text().endsWith(" %"));
    EXPECT_FALSE(m->st_pyhsical->text().isEmpty());
    EXPECT_FALSE(m->st_pyhsical->text().startsWith("-"));
    auto* a = dynamic_cast<shell::w_about*>(ui::openWindow(ctx, "w_about"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->st_ostype->text().count('.'), 2);
    EXPECT_TRUE(a->st_pbver->text().startsWith("Desktop "));
    EXPECT_TRUE(svc.boxes.empty());
}

}  // namespace
