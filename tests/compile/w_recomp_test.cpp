// The re-compilation window and its popup offscreen, and the compilation window's other runs
// through its controls. With TAVO_SCREENSHOTS set to a folder the windows are saved there as PNG.
#include <QCoreApplication>
#include <QPointer>
#include <cstdlib>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "compile/runs.h"
#include "compile/w_compile.h"
#include "compile/w_recomp.h"
#include "platform/db/schema.h"
#include "tests/compile/fixture.h"
#include "tests/ui/qt_app.h"

using namespace tavo;

namespace tavo::compile {
// The fixture passes its registry and window registry to these two; they are declared here by
// hand, so a changed signature shows up when the tests are linked.
void registerAll(rt::Registry&);
void registerWindows(ui::WindowRegistry& windows);
}

namespace {

using Names = std::vector<std::string>;

// Copies the texts from top to bottom, so the result can still be compared once the window that
// owned the list is gone.
Names items(const QListWidget* l) {
    Names out;
    for (int k = 0; k < l->count(); ++k) out.push_back(l->item(k)->text().toStdString());
    return out;
}

// Without TAVO_SCREENSHOTS nothing is grabbed. The result of save() is ignored, so a folder that
// cannot be written does not fail a test.
void shot(QWidget* w, const char* file) {
    if (const char* dir = std::getenv("TAVO_SCREENSHOTS")) w->grab().save(QString::fromLocal8Bit(dir) + "/" + file);
}

// What the compilation window showed when the re-compilation window opened it.
struct Opened {
    std::string year;
    // Entries read name first, as in "SOUTH - 2302", while the lists of the re-compilation window
    // put the code first, as in "2302 - SOUTH".
    Names distsel;
    bool alldist = false;
    bool popupShown = false;
    Names lb_process;
};

// Tests open a window, queue the answers to its message boxes and click its controls. A click on
// cb_update may open the compilation window modally; the driver installed in SetUp then lets its
// run take place, copies what it shows into opened and closes it, all before the click returns.
// The builders leave their calls in calls.
class RecompWindow : public test::CompileFixture {
protected:
    void SetUp() override {
        CompileFixture::SetUp();
        test::qtApp();
        compile::registerAll(registry);
        ctx->windows = &windows;
        compile::registerWindows(windows);
        // A copy, so clearing the key name below does not alter the catalogue's own definition.
        db::TableDef def = *catalogue::resultTable("KARVO_R_Process");
        def.keyName.clear();
        ASSERT_EQ(db::createTableIfMissing(tran, def), 0) << tran.SQLErrText;
        // Both years start with Data_Modified 0, so dataModified() gives "00" until an update
        // marks one of them.
        exec("INSERT INTO KARVO_R_Process (Process_Id, Ac_Year, Data_Modified) VALUES (1, '2011-12', 0)");
        exec("INSERT INTO KARVO_R_Process (Process_Id, Ac_Year, Data_Modified) VALUES (2, '2012-13', 0)");
        // Every record starts as compiled; a 0 seen later is therefore a mark set by the
        // re-compilation window.
        exec("UPDATE KARVO_KeyVar SET Checkbit = 1");
        ASSERT_EQ(tran.commit(), 0);
        standInAll();
        // The compilation window opened modally: its post-open step runs (and with it the run),
        // then it is closed as the user would.
        windows.setModalDriver([this](ui::Window& w) {
            // The driver is one for all modal windows; anything but the compilation window is left
            // as it is.
            if (w.name() != "w_compile") return;
            auto& c = dynamic_cast<compile::w_compile&>(w);
            // This has to come before processEvents(), because the run happens inside the posted
            // post-open step and would otherwise find the key update still ticked.
            c.cbx_updatekeyvar->setChecked(false);
            // Read before the run starts: the popup must already be up when the compilation window
            // opens, and the tests expect it to be gone after the click.
            opened.popupShown = ui::isOpen("w_process");
            QCoreApplication::processEvents();
            // No current row gives an empty year, the same value opened has when no compilation
            // window was ever driven.
            opened.year = c.lb_year->currentItem() ? c.lb_year->currentItem()->text().toStdString() : "";
            opened.distsel = items(c.lb_distsel);
            opened.alldist = c.cbx_alldist->isChecked();
            opened.lb_process = items(c.lb_process);
            // Recorded before close(), so that TearDown can delete the window if Qt has not done
            // so by then.
            compileWindows.emplace_back(&c);
            c.close();  // deleted later by Qt, or by TearDown
        });
    }
    void TearDown() override {
        // The driver captures this fixture, so it is removed before the windows are taken down.
        windows.setModalDriver({});
        for (const char* n : {"w_process", "w_recomp", "w_cycle"}) adopt(ui::findWindow(n));
        // A window may be in the list twice, once from its test and once from the search above.
        // Deleting it clears each guarded pointer to it, so the second entry yields null and the
        // delete does nothing.
        for (auto& w : compileWindows) delete w.data();
        compileWindows.clear();
    }
    // Windows close themselves (and are then deleted later): they are held by guarded pointers.
    template <typename T>
    T* adopt(T* w) {
        // Null is passed through unrecorded, so the caller's own ASSERT_TRUE reports a window that
        // did not open.
        if (w) compileWindows.emplace_back(w);
        return w;
    }
    // Boxes shown by the post-open step appear during this call, so a test must queue their
    // answers before calling it.
    compile::w_recomp* openRecomp() {
        auto* w = dynamic_cast<compile::w_recomp*>(ui::openWindow(*ctx, "w_recomp"));
        QCoreApplication::processEvents();  // the posted ue_postopen
        return adopt(w);
    }
    // One digit per record, in year order: "10" means that 2011-12 is marked and 2012-13 is not.
    std::string dataModified() {
        db::ResultSet rs;
        EXPECT_EQ(tran.query("SELECT Data_Modified FROM KARVO_R_Process ORDER BY Ac_Year", {}, rs), 0);
        std::string out;
        for (const auto& r : rs.rows) out += r[0].toString();
        return out;
    }

    ui::WindowRegistry windows;
    Opened opened;
    std::vector<QPointer<ui::Window>> compileWindows;  // every window the test opened
};

}  // namespace

TEST_P(RecompWindow, ChosenDistrictsAreMarkedAndCompiledForTheChosenYear) {
    std::vector<std::string> marksAtBuilder;
    registry.addFunction("f_sch_anarepbymcr_2k6", [&](rt::Context& c, const rt::Args& a) {
        calls.push_back({"f_sch_anarepbymcr_2k6", a.at(0).toString(), c.g.isstatcd.value_or(""), {}, {}, {}});
        // 2301 has two records for the year and 2302 has one, so "11/0" means that both records of
        // 2301 are still compiled and that of 2302 is marked.
        marksAtBuilder.push_back(checkbits("2301", "2011-12") + "/" + checkbits("2302", "2011-12"));
        return rt::Value();
    });
    compile::w_recomp* w = openRecomp();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle().toStdString(), "Recomplie Data");
    ASSERT_EQ(w->ddlb_year->count(), 2);
    EXPECT_EQ(w->ddlb_year->currentText().toStdString(), "2011-12");  // the earliest year first
    EXPECT_EQ(w->iac_year, "2011-12");
    EXPECT_TRUE(w->rb_all->isChecked());
    EXPECT_TRUE(w->cb_update->isEnabled());
    for (QWidget* off : std::initializer_list<QWidget*>{w->lb_all, w->lb_selected, w->cb_selected, w->cb_remove})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();

    // Choosing by district fills the left list and disables the update until at least one district
    // has been moved across.
    w->rb_selected->click();
    EXPECT_EQ(items(w->lb_all), (Names{"2301 - NORTH", "2302 - SOUTH", "2303 - EAST"}));
    EXPECT_FALSE(w->cb_update->isEnabled());
    EXPECT_EQ(w->st_totalsel->text().toStdString(), "Total selected Districts : 0");
    w->cb_selected->click();  // nothing selected: nothing moves
    EXPECT_EQ(w->lb_selected->count(), 0);
    w->lb_all->setCurrentRow(2);
    w->cb_selected->click();
    // With EAST gone from row 2, row 1 is still SOUTH. The right list keeps the order of picking,
    // hence EAST before SOUTH.
    w->lb_all->setCurrentRow(1);
    w->cb_selected->click();
    EXPECT_EQ(items(w->lb_selected), (Names{"2303 - EAST", "2302 - SOUTH"}));
    EXPECT_EQ(items(w->lb_all), (Names{"2301 - NORTH"}));
    EXPECT_EQ(w->st_totalsel->text().toStdString(), "Total selected Districts : 2");
    EXPECT_TRUE(w->cb_update->isEnabled());
    EXPECT_TRUE(w->cb_remove->isEnabled());
    w->lb_selected->setCurrentRow(0);
    w->cb_remove->click();  // EAST goes back to the end of the list
    EXPECT_EQ(items(w->lb_all), (Names{"2301 - NORTH", "2303 - EAST"}));
    EXPECT_EQ(w->st_totalsel->text().toStdString(), "Total selected Districts : 1");
    shot(w, "w_recomp.png");

    // Both answers are queued before the click, because the question, the modal run and its
    // closing message all happen inside it.
    ui.expect("R e p o r t s - School reports re-compilation", 1,
              "Are you sure to update the data to recompile  for year : '2011-12'  ?");
    ui.expect("Compile Data", 1, "Data for year \"2011-12\" has successfully been compiled.");
    w->cb_update->click();

    // The compilation window compiled the year and the district that were marked.
    EXPECT_TRUE(opened.popupShown);
    EXPECT_EQ(opened.year, "2011-12");
    EXPECT_EQ(opened.distsel, (Names{"SOUTH - 2302"}));
    EXPECT_FALSE(opened.alldist);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, "2011-12");
    EXPECT_EQ(calls[0].district, "2302");
    EXPECT_EQ(marksAtBuilder, (Names{"11/0"}));  // only the chosen district was marked
    EXPECT_EQ(checkbits("2302", "2011-12"), "1");  // and compiled again
    EXPECT_EQ(checkbits("2302", "2012-13"), "1");
    EXPECT_EQ(dataModified(), "10");  // the year's records, not the other year's
    EXPECT_FALSE(ui::isOpen("w_recomp"));
    EXPECT_FALSE(ui::isOpen("w_process"));
    // The window is closed but its deletion is deferred, so it can still be read; processing
    // events before this line could leave w dangling.
    EXPECT_EQ(w->st_totalsel->text().toStdString(), " ");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST_P(RecompWindow, AllDistrictsOfTheChosenYear) {
    compile::w_recomp* w = openRecomp();
    ASSERT_TRUE(w);
    w->ddlb_year->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand to run the handler.
    emit w->ddlb_year->activated(1);
    EXPECT_EQ(w->iac_year, "2012-13");
    // No: nothing written, the window stays.
    ui.expect("R e p o r t s - School reports re-compilation", 2);
    w->cb_update->click();
    EXPECT_TRUE(ui::isOpen("w_recomp"));
    EXPECT_EQ(dataModified(), "00");
    ui.expect("R e p o r t s - School reports re-compilation", 1);
    // Three districts exist but EAST has no data for 2012-13, so "All" comes to 2 and the builder
    // is called for 2301 and 2302.
    ui.expect("Compile Data for All Districts", 1,
              "Data is available for 2 districts. Are you sure to compile the data for year \"2012-13\" for All 2 "
              "Districts?");
    ui.expect("Compile Data", 1);
    w->cb_update->click();
    EXPECT_EQ(opened.year, "2012-13");
    EXPECT_TRUE(opened.alldist);
    Names districts;
    for (const auto& c : calls) districts.push_back(c.district + " " + c.args);
    EXPECT_EQ(districts, (Names{"2301 2012-13", "2302 2012-13"}));
    EXPECT_EQ(dataModified(), "01");
    EXPECT_FALSE(ui::isOpen("w_recomp"));
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST_P(RecompWindow, YearWithoutSchoolData) {
    // A year in the cycle table with no school records. Being the earliest it is the one the
    // window opens on, so the first message comes up during openRecomp().
    exec("INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES ('23', '2010-11', 'LAKELAND', 5, 8)");
    ASSERT_EQ(tran.commit(), 0);
    ui.expect("TAVO - updating", 1, "No School data  for the year - 2010-11");
    compile::w_recomp* w = openRecomp();
    ASSERT_TRUE(w);
    ui.expect("TAVO - updating", 1, "All the districts are uncompiled for the year - 2010-11");
    w->rb_selected->click();
    EXPECT_EQ(w->lb_all->count(), 0);
    w->rb_all->click();
    EXPECT_EQ(w->st_totalsel->text().toStdString(), " ");
    ui.expect("TAVO - School reports re-compilation", 1, "No school data for the year - 2010-11");
    w->cb_update->click();
    EXPECT_TRUE(ui::isOpen("w_recomp"));
    EXPECT_TRUE(opened.year.empty());  // no compilation window was opened
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST_P(RecompWindow, PopupByName) {
    // Adopted before the cast, so the window is still deleted in TearDown if it turns out to be of
    // another type.
    auto* w = dynamic_cast<compile::w_process*>(adopt(ui::openWindow(*ctx, "w_process")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->st_status->text().toStdString(), "The Data processing is in progress.");
    EXPECT_TRUE(ui::isOpen("w_process"));
    shot(w, "w_process.png");
    w->close();
    EXPECT_FALSE(ui::isOpen("w_process"));
}

TEST_P(RecompWindow, CompileWindowSchoolRunDisablesItsButtons) {
    // The driver from SetUp would close the compilation window as soon as it opened; with an empty
    // one it stays open for the test to work its controls.
    windows.setModalDriver([](ui::Window&) {});
    // With all records at 0, a 1 found afterwards can only come from the run.
    exec("UPDATE KARVO_KeyVar SET Checkbit = 0");
    ASSERT_EQ(tran.commit(), 0);
    auto* w = dynamic_cast<compile::w_compile*>(adopt(ui::openWindow(*ctx, "w_compile")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w);
    Names buttons;
    for (const auto& s : compile::schoolReportSteps()) {
        const std::string name = s.builder;
        // The name is captured by value because the loop's variable is gone when the builder runs;
        // buttons and w live until the end of the test. Each builder notes the state of both
        // buttons at the moment it is called.
        registry.addFunction(name, [&, name](rt::Context&, const rt::Args&) {
            buttons.push_back(std::string(w->cb_proceed->isEnabled() ? "on" : "off") +
                              (w->cb_close->isEnabled() ? "on" : "off"));
            return rt::Value();
        });
    }
    // As a user gets there: school data enables the pre-designed reports, which turn the table
    // options off.
    EXPECT_FALSE(w->rb_traditional->isEnabled());
    // The order matters: click() does nothing on a disabled button, and rb_traditional is disabled
    // until school data is chosen.
    w->rb_sch->click();
    w->rb_traditional->click();
    EXPECT_TRUE(w->rb_traditional->isChecked());
    EXPECT_FALSE(w->cbx_anasch->isEnabled());
    ui.expect("R e p o r t s - School reports compilation", 1);
    ui.expect("R e p o r t s - School reports compilation", 1);
    w->cb_proceed->click();
    // One entry for each of the 13 builders, so Proceed and Close stayed disabled through the
    // whole run, not just at its start.
    EXPECT_EQ(buttons, Names(13, "offoff"));
    EXPECT_TRUE(w->cb_proceed->isEnabled());
    EXPECT_TRUE(w->cb_close->isEnabled());
    EXPECT_EQ(items(w->lb_process), w->driver().lb_process);
    EXPECT_EQ(w->lb_process->count(), 13);
    EXPECT_EQ(w->st_percent->text().toStdString(), "100 %");
    EXPECT_EQ(checkbits("2303", "2011-12"), "0");  // EAST, the first district by name: another year
    shot(w, "w_compile_school.png");
    // The runs are the window's events by name too.
    for (const auto& s : compile::villageSteps()) standIn(s.builder);
    calls.clear();
    ui.expect("R e p o r t s - School reports compilation", 1);
    ui.expect("R E P O R T S ", 1);
    EXPECT_EQ(w->trigger("Ue_Compile_Village"), 1);
    EXPECT_EQ(calledNames(), (Names{"f_vil_summary", "f_vil_summary1", "f_vil_summary2"}));
    // The list held 13 lines from the school run; 6 rather than 19 shows that the village run
    // starts it afresh.
    EXPECT_EQ(w->lb_process->count(), 6);
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

TEST_P(RecompWindow, CompileWindowEnrolmentTransferButton) {
    windows.setModalDriver([](ui::Window&) {});
    for (const char* name : {"KARVO_Enrolment09"}) {
        db::TableDef def = *census::table(name);
        def.keyName.clear();
        ASSERT_EQ(db::createTableIfMissing(tran, def), 0) << tran.SQLErrText;
    }
    db::TableDef tot = *catalogue::resultTable("KARVO_TotEnrolment");
    tot.keyName.clear();
    ASSERT_EQ(db::createTableIfMissing(tran, tot), 0) << tran.SQLErrText;
    exec("INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C3_G) VALUES ('23010100101', '2012-13', "
         "1, 2, 4)");
    ASSERT_EQ(tran.commit(), 0);
    // Points at the test's own database, so a connection opened from this string reaches the same
    // data. The rows are committed first because another connection would not see them before
    // that.
    g.cnt_string = dbx->connectString();
    auto* w = dynamic_cast<compile::w_compile*>(adopt(ui::openWindow(*ctx, "w_compile")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w);
    // click() needs an enabled button, not a visible one.
    w->cb_1->click();  // hidden in use; its behaviour stands all the same
    // Starts at -1 so that a value never filled in cannot pass for a total. The single row has 4
    // in C3_G, and the transfer must bring that 4 to C3_TotG.
    std::int64_t c3g = -1;
    EXPECT_EQ(tran.selectInto("SELECT C3_TotG FROM KARVO_TotEnrolment WHERE SchCd = '23010100101' AND Ac_Year = "
                              "'2012-13'",
                              {}, {&c3g}),
              0);
    EXPECT_EQ(c3g, 4);
    EXPECT_TRUE(ui.boxes.empty());
}

// Runs each test once per backend, with the backend's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, RecompWindow, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
