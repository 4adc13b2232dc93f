// The analytical report window on a small demo census: opened with a report code, it routes by
// category and code; the older enrolment dispatcher fills its report control and shows the
// preview at zoom 95 with the table number, maximized; a run without rows says so and closes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStatusBar>
#include <cstdlib>

#include "analytical/w_anareport.h"
#include "catalogue/setup.h"
#include "census/demo.h"
#include "host/libraries.h"
#include "platform/ui/screenshot.h"
#include "tests/support/testdb.h"
#include "tests/ui/qt_app.h"

using namespace tavo;

namespace {

class ReportWindow : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        test::qtApp();
        dbx = std::make_unique<test::TestDb>(GetParam());
        dbx->connect(tran);
        census::DemoOptions opt;
        opt.schools = 120;
        ASSERT_EQ(census::generateDemo(tran, opt), 0) << tran.SQLErrText;
        host::loadLibraries(registry, host::defaultLayoutRoot());
        host::registerWindows();
        catalogue::runSetup(ctx);
        ASSERT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
        ui.boxes.clear();
        g.iirep_cat = 2;
        g.isyear = "2011-12";
        g.iilevel = 0;
        g.iirep_type = 1;
    }
    void TearDown() override {
        for (ui::Window* w : ui::openWindows()) w->close();
        QApplication::processEvents();
    }
    analytical::w_anareport* open(double code) {
        auto* w = dynamic_cast<analytical::w_anareport*>(ui::openWindow(ctx, "w_anareport", ui::Message::ofNumber(code)));
        QApplication::processEvents();  // the posted post-open routine and what it posts
        QApplication::processEvents();
        return w;
    }

    std::unique_ptr<test::TestDb> dbx;
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    rt::ScriptedServices ui;
    rt::Context ctx{registry, g, tran, ui};
};

TEST_P(ReportWindow, ShowsTheReportOfItsCodeInPreview) {
    // The window routes code 25 to the newer dispatcher of codes 21-30, which is not part of the
    // program yet: the name cannot be resolved and the failure is reported.
    ui.expect("Runtime Error", 1);
    analytical::w_anareport* w = open(25);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(w->core().irepcode, 25);
    // The older dispatcher, by name.
    EXPECT_EQ(w->trigger("Ue_View_AnaRep_Enr"), 1);
    QApplication::processEvents();
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    EXPECT_EQ(w->dw_1->dataObject(), "dw_rep_enrbycaste_dst");
    std::optional<std::int64_t> districts;
    ASSERT_EQ(tran.selectInto("SELECT COUNT(*) FROM KARVO_District", {}, {&districts}), 0);
    EXPECT_EQ(w->core().rows, districts.value_or(-1));  // one row per district of the demo state
    EXPECT_TRUE(w->dw_1->isPreview());
    EXPECT_EQ(w->dw_1->zoom(), 95);
    EXPECT_TRUE(w->dw_1->redraw());
    EXPECT_EQ(w->dw_1->Describe("t_tableno.Text"), "Table No.: Enr-25");
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->status->currentMessage(), "Ready");
    if (const char* dir = std::getenv("TAVO_SCREENSHOTS"))
        ui::saveScreenshot(w, QString::fromStdString(std::string(dir) + "/w_anareport.png"));

    // No layout at cluster level: the no-rows box, and the window closes.
    g.iilevel = 3;
    ui.expect("A n a l y t i c a l - R e p o r t s", 1);
    EXPECT_EQ(w->trigger("ue_view_anarep_enr"), 1);
    QApplication::processEvents();
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_FALSE(ui::isOpen("w_anareport"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportWindow, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
