// The compilation window offscreen: opening, option handlers and the three district runs with
// stand-in builders. With TAVO_SCREENSHOTS set to a folder, the window and the progress window are
// saved there as PNG files.
#include <algorithm>
#include <functional>

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <cstdlib>

#include "compile/w_compile.h"
#include "tests/compile/fixture.h"
#include "tests/ui/qt_app.h"

using namespace tavo;
using test::CompileFixture;

namespace tavo::compile {
void registerAll(rt::Registry&);
void registerWindows(ui::WindowRegistry& windows);
}

namespace {

// Opens the window by name as the program does (ctx holds a window registry); the dialog stays
// open for the test.
compile::w_compile* openCompile(rt::Context& ctx, const ui::Message& m = {}) {
    tavo::test::qtApp();
    ctx.windows->setModalDriver([](ui::Window&) {});
    compile::registerAll(ctx.registry);
    compile::registerWindows(*ctx.windows);
    auto* w = dynamic_cast<compile::w_compile*>(ui::openWindow(ctx, "W_Compile", m));
    QCoreApplication::processEvents();  // the posted ue_postopen
    return w;
}

std::vector<std::string> items(const QListWidget* l) {
    std::vector<std::string> out;
    for (int k = 0; k < l->count(); ++k) out.push_back(l->item(k)->text().toStdString());
    return out;
}

void shot(QWidget* w, const char* file) {
    if (const char* dir = std::getenv("TAVO_SCREENSHOTS")) w->grab().save(QString::fromLocal8Bit(dir) + "/" + file);
}

}  // namespace

class WindowRuns : public CompileFixture {
protected:
    void SetUp() override {
        CompileFixture::SetUp();
        ctx->windows = &windows;
    }
    ui::WindowRegistry windows;
};

TEST_P(WindowRuns, OpensAndRunsEachDistrictMode) {
    standInAll();
    exec("INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2304', 'WEST', 'lakeland ', '2013-14', 6, 8)");
    exec("INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES ('23', '2012-13', 'LAKELAND', 5, 8)");
    // The education-cycle dialog is another window; a stand-in registered under its name.
    bool cycleOpened = false;
    windows.add("w_cycle", [&](rt::Context& c) {
        cycleOpened = true;
        return new ui::Window(c, "w_cycle", ui::Kind::Popup);
    });
    ui.expect("TAVO - State Education Cycle", 1, "There exists inconsistent values for Education cycle");
    std::unique_ptr<compile::w_compile> owner(openCompile(*ctx));
    ASSERT_TRUE(owner);
    compile::w_compile& w = *owner;
    ASSERT_TRUE(ui::isOpen("w_compile"));

    EXPECT_EQ(w.windowTitle().toStdString(), "Compilation (LAKELAND)");
    EXPECT_EQ(items(w.lb_year), (std::vector<std::string>{"2012-13", "2011-12"}));
    EXPECT_EQ(w.lb_year->currentRow(), 0);
    ASSERT_EQ(w.ddlb_stat->count(), 4);
    EXPECT_EQ(w.ddlb_stat->currentText().toStdString(), "EAST - 2303");
    EXPECT_EQ(w.st_dist->text().toStdString(), "Total districts : 3");  // WEST starts in 2013-14
    EXPECT_TRUE(w.cb_proceed->isEnabled());
    EXPECT_TRUE(w.cbx_xcludertetch->isChecked());
    EXPECT_TRUE(cycleOpened);
    // Initial states: one radio button selected in each group, the school set and the key update ticked.
    EXPECT_TRUE(w.rb_sch->isChecked());
    EXPECT_TRUE(w.rb_anarep->isChecked());
    EXPECT_TRUE(w.cbx_anasch->isChecked());
    EXPECT_TRUE(w.cbx_updatekeyvar->isChecked());
    for (QWidget* off : std::initializer_list<QWidget*>{w.rb_village, w.rb_brc, w.rb_drc, w.cbx_truncate, w.cb_seldist,
                                                        w.cb_remove, w.ddlb_enrfun})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    for (QWidget* hidden : std::initializer_list<QWidget*>{w.cb_1, w.cb_2, w.cb_3, w.dw_error, w.st_1})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_EQ(*g.gstatcd, "23");

    // Option handlers: the development index enables the three sets and disables grading.
    w.rb_sch->click();
    w.rb_edi->click();
    EXPECT_TRUE(w.cbx_anatch->isEnabled());
    EXPECT_TRUE(w.cbx_anaenr->isEnabled());
    EXPECT_FALSE(w.cbx_schgrading->isEnabled());
    w.cbx_anaenr->click();
    EXPECT_FALSE(w.ddlb_enrfun->isEnabled());
    w.rb_anarep->click();
    EXPECT_FALSE(w.cbx_anatch->isEnabled());
    w.cbx_anaenr->click();  // unticks
    w.cbx_anaenr->click();  // ticks again under analytical tables
    EXPECT_TRUE(w.ddlb_enrfun->isEnabled());
    EXPECT_EQ(w.ddlb_enrfun->currentText().toStdString(), "00 - All Functions");
    w.ddlb_enrfun->setCurrentIndex(1);
    w.cbx_updatekeyvar->setChecked(false);

    // One district: the drop-down's district after the question.
    w.ddlb_stat->setCurrentIndex(1);
    ui.expect("Compile Data for One District ", 1, "Are you sure to compile the data for NORTH year \"2012-13\" ?");
    ui.expect("Compile Data", 1);
    w.cb_proceed->click();
    EXPECT_EQ(calledNames(), (std::vector<std::string>{"f_sch_anarepbymcr_2012", "f_enr_pup"}));
    EXPECT_EQ(items(w.lb_process), w.driver().lb_process);
    ASSERT_EQ(w.lb_process->count(), 4);
    EXPECT_EQ(w.lb_process->item(0)->text().toStdString(), "District : NORTH (2301)");
    EXPECT_EQ(checkbits("2301", "2012-13"), "11");
    EXPECT_TRUE(w.isVisible());  // shown again when the progress window closed
    shot(&w, "w_compile.png");

    // Selected districts: added once each, sorted; the run takes them in list order.
    calls.clear();
    w.cbx_seldist->click();
    EXPECT_TRUE(w.cb_seldist->isEnabled());
    EXPECT_FALSE(w.cb_remove->isEnabled());
    w.ddlb_stat->setCurrentIndex(3);
    w.cb_seldist->click();
    w.cb_seldist->click();
    w.ddlb_stat->setCurrentIndex(2);
    w.cb_seldist->click();
    EXPECT_EQ(items(w.lb_distsel), (std::vector<std::string>{"SOUTH - 2302", "WEST - 2304"}));
    EXPECT_EQ(w.st_distsel->text().toStdString(), "Total Districts : 2");
    w.lb_distsel->setCurrentRow(1);
    w.cb_remove->click();
    EXPECT_EQ(items(w.lb_distsel), (std::vector<std::string>{"SOUTH - 2302"}));
    EXPECT_EQ(w.st_distsel->text().toStdString(), "Total Districts : 1");
    ui.expect("Compile Data", 1, "Data for year \"2012-13\" has successfully been compiled.");
    std::string shownDistrict;
    registry.addFunction("f_enr_pup", [&](rt::Context& c, const rt::Args&) {
        shownDistrict = w.progressWindow()->st_dist->text().toStdString();
        EXPECT_TRUE(w.progressWindow()->isVisible());
        EXPECT_FALSE(w.isVisible());
        // Write the builder's side as a builder does, then picture the window.
        rt::ProgressAr& m = c.g.progressAr();
        m.st_funname = " F_Enr_pup";
        m.st_fundescr = " Enrolment by class, management and area";
        m.st_repid = " E-1";
        m.st_district = " 230201 - Southgate - 1/2";
        m.st_status = " Processing";
        m.st_funprogress = "Function : 50%";
        m.r_bar = 738;
        m.notify();
        EXPECT_EQ(w.progressWindow()->st_district->text().toStdString(), " 230201 - Southgate - 1/2");
        shot(w.progressWindow(), "w_process_ar.png");
        calls.push_back({"f_enr_pup", {}, c.g.isstatcd.value_or(""), {}, {}, {}});
        return rt::Value();
    });
    w.cb_proceed->click();
    EXPECT_EQ(calledNames(), (std::vector<std::string>{"f_sch_anarepbymcr_2012", "f_enr_pup"}));
    EXPECT_EQ(shownDistrict, "SOUTH - 2302");
    EXPECT_EQ(w.lb_distsel->currentRow(), 0);
    EXPECT_EQ(checkbits("2302", "2012-13"), "1");

    // All districts: unticks the selection and empties it.
    calls.clear();
    w.cbx_alldist->click();
    EXPECT_FALSE(w.cbx_seldist->isChecked());
    EXPECT_EQ(w.lb_distsel->count(), 0);
    EXPECT_FALSE(w.ddlb_stat->isEnabled());
    ui.expect("Compile Data for All Districts", 1);
    ui.expect("Compile Data", 1);
    // The progress window names the district being compiled, and its overall percentage and bar
    // only rise over the whole run, to their end with the last builder.
    std::vector<std::string> shownDistricts, overall;
    std::vector<int> bars;
    registry.addFunction("f_enr_pup", [&](rt::Context& c, const rt::Args&) {
        shownDistricts.push_back(c.g.isstatcd.value_or("") + " " + w.progressWindow()->st_dist->text().toStdString());
        if (shownDistricts.size() == 2) shot(w.progressWindow(), "w_process_ar_all.png");
        calls.push_back({"f_enr_pup", {}, c.g.isstatcd.value_or(""), {}, {}, {}});
        return rt::Value();
    });
    rt::ProgressAr& model = g.progressAr();
    model.changed = [&](const rt::ProgressAr& p) {  // after the windows have repainted
        if (!p.open) return;
        if (overall.empty() || overall.back() != p.st_all) overall.push_back(p.st_all);
        if (bars.empty() || bars.back() != w.progressWindow()->r_fbar->width())
            bars.push_back(w.progressWindow()->r_fbar->width());
    };
    w.cb_proceed->click();
    model.changed = nullptr;
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].district, "2302");
    EXPECT_EQ(shownDistricts, (std::vector<std::string>{"2301 NORTH - 2301", "2302 SOUTH - 2302"}));
    EXPECT_EQ(overall, (std::vector<std::string>{"Overall : ", "Overall : 25%", "Overall : 50%", "Overall : 75%",
                                                 "Overall : 100%"}));
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end())) << ::testing::PrintToString(bars);
    EXPECT_EQ(bars.back(), compile::unitsX(1 + rt::ProgressAr::kBarWidth));

    // The year gates.
    w.lb_year->setCurrentRow(1);
    emit w.lb_year->itemClicked(w.lb_year->item(1));
    EXPECT_TRUE(w.cbx_popxam->isEnabled());
    EXPECT_FALSE(w.cbx_updatekeyvar->isChecked());
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
    if (ui::Window* cycle = ui::findWindow("w_cycle")) delete cycle;
}

TEST_P(WindowRuns, NoYearLeavesProceedDisabled) {
    exec("DELETE FROM KARVO_Master");
    ui.expect("TAVO -  Report compilation", 1, "Academic years not available.");
    std::unique_ptr<compile::w_compile> owner(openCompile(*ctx));
    ASSERT_TRUE(owner);
    compile::w_compile& w = *owner;
    EXPECT_FALSE(w.cb_proceed->isEnabled());
    EXPECT_EQ(w.ddlb_stat->count(), 0);
    EXPECT_EQ(w.windowTitle().toStdString(), "Compilation (LAKELAND)");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// Records each box with its default button and answers every question alike.
class DefaultsRecorded : public rt::UiServices {
public:
    int messageBox(const std::string& title, const std::string&, rt::Icon, rt::Buttons, int defaultButton) override {
        boxes.push_back(title + " " + std::to_string(defaultButton));
        return answer;
    }
    std::vector<std::string> boxes;
    int answer = 1;
};

// "Synchronize database" asks first (No the default) and synchronises only on Yes; "Update
// KeyVar from Master" synchronises at once; unticking either only puts "0" into the three counts.
TEST_P(WindowRuns, SynchronisationBoxesAskRunAndResetTheCounts) {
    DefaultsRecorded rec;
    rt::Context c2{registry, g, tran, rec, &windows};
    std::unique_ptr<compile::w_compile> owner(openCompile(c2));
    ASSERT_TRUE(owner);
    compile::w_compile& w = *owner;
    std::vector<std::string> syncs;
    w.driver().wf_update_keyvar = [&](const std::string& y, const std::string& d) {
        syncs.push_back(y + "/" + d);
        return true;
    };
    struct Case {
        const char* what;
        QCheckBox* box;
        int answer;
        std::vector<std::string> boxes;
        bool synced, ticked;
        const char* counts;
    };
    const std::vector<Case> cases = {
        {"synchronize, No", w.cbx_harmonize, 2, {"Reports 2"}, false, true, "7"},
        {"synchronize unticked", w.cbx_harmonize, 1, {}, false, false, "0"},
        {"synchronize, Yes", w.cbx_harmonize, 1, {"Reports 2", "Reports 1"}, true, true, "7"},
        {"keyvar unticked", w.cbx_updatekeyvar, 1, {}, false, false, "0"},
        {"keyvar ticked", w.cbx_updatekeyvar, 1, {}, true, true, "7"},
    };
    for (const Case& k : cases) {
        for (QLabel* l : {w.st_read, w.st_written, w.st_error}) l->setText(QStringLiteral("7"));
        rec.boxes.clear();
        rec.answer = k.answer;
        syncs.clear();
        k.box->click();
        EXPECT_EQ(rec.boxes, k.boxes) << k.what;
        EXPECT_EQ(syncs, k.synced ? std::vector<std::string>{"2012-13/"} : std::vector<std::string>{}) << k.what;
        EXPECT_EQ(k.box->isChecked(), k.ticked) << k.what;
        for (QLabel* l : {w.st_read, w.st_written, w.st_error})
            EXPECT_EQ(l->text().toStdString(), k.counts) << k.what << " " << l->objectName().toStdString();
    }
}

// Answers as scripted, and lets the test look at the windows when a box comes.
class BoxWatch : public rt::ScriptedServices {
public:
    int messageBox(const std::string& title, const std::string& text, rt::Icon icon, rt::Buttons buttons,
                   int defaultButton) override {
        if (onBox) onBox(title);
        return ScriptedServices::messageBox(title, text, icon, buttons, defaultButton);
    }
    std::function<void(const std::string&)> onBox;
};

// A run over every district: the window lists what was compiled when it opens; the progress
// window shows each builder's report counter and id, stays on the screen from the first builder
// to the end of the run, and is gone, with the bar at its end and the log's last line written,
// when the closing message comes.
TEST_P(WindowRuns, ProgressWindowFollowsEachBuilderAndStaysUpForTheRun) {
    standInAll();
    exec(
        "INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES ('23', '2012-13', 'LAKELAND', "
        "5, 8)");
    exec("UPDATE KARVO_KeyVar SET Checkbit = 1 WHERE DistCd = '2301' AND Ac_Year = '2012-13'");
    BoxWatch boxes;
    rt::Context c2{registry, g, tran, boxes, &windows};
    std::unique_ptr<compile::w_compile> owner(openCompile(c2));
    ASSERT_TRUE(owner);
    compile::w_compile& w = *owner;
    EXPECT_EQ(items(w.lb_process), (std::vector<std::string>{"2012-13 : 1 of 2 districts", "    NORTH - 2301",
                                                             "2011-12 : none of 3 districts"}));
    shot(&w, "w_compile_open.png");

    struct Shown {
        std::string builder, district, repno, repid;
        bool progressUp, compileUp;
    };
    std::vector<Shown> shown;
    // Builders name themselves as the program's do.
    for (const auto& [name, repid] : std::vector<std::pair<std::string, std::string>>{
             {"f_sch_anarepbymcr_2012", " S-99"}, {"f_sch_schgrade_2k6", " S-99"}, {"f_enr_pup", " E-1"}}) {
        registry.addFunction(name, [&, name, repid](rt::Context& c, const rt::Args&) {
            rt::ProgressAr& m = c.g.progressAr();
            m.ensureOpen();
            m.st_funname = " " + name;
            m.st_repid = repid;
            m.notify();
            compile::w_process_ar* p = w.progressWindow();
            shown.push_back({name, c.g.isstatcd.value_or(""), p->st_repno->text().toStdString(),
                             p->st_repid->text().toStdString(), p->isVisible(), w.isVisible()});
            return rt::Value(1);
        });
    }
    w.cbx_schgrading->setChecked(true);
    w.cbx_anaenr->setChecked(true);
    w.ddlb_enrfun->setCurrentIndex(1);
    w.cbx_updatekeyvar->setChecked(false);
    w.cbx_alldist->click();

    // The progress window's visibility at every change, from its first showing on.
    std::vector<bool> up;
    g.progressAr().changed = [&](const rt::ProgressAr&) {
        const bool v = w.progressWindow()->isVisible();
        if ((!up.empty() || v) && (up.empty() || up.back() != v)) up.push_back(v);
    };
    struct AtClose {
        bool progressUp = true, compileUp = false;
        std::string percent, lastLine;
    } atClose;
    boxes.onBox = [&](const std::string& title) {
        if (title != "Compile Data") return;
        atClose = {w.progressWindow()->isVisible(), w.isVisible(), w.st_percent->text().toStdString(),
                   w.lb_process->count() ? w.lb_process->item(w.lb_process->count() - 1)->text().toStdString() : ""};
        up.push_back(false);  // marks the box among the changes
    };
    boxes.expect("Compile Data for All Districts", 1);
    boxes.expect("Compile Data", 1, "Data for year \"2012-13\" has successfully been compiled.");
    w.cb_proceed->click();
    g.progressAr().changed = nullptr;

    const std::vector<Shown> expected = {
        {"f_sch_anarepbymcr_2012", "2301", " Report 1 of 43", " S-99", true, false},
        {"f_sch_schgrade_2k6", "2301", " Report 1 of 43", " S-99", true, false},
        {"f_enr_pup", "2301", " Report 1 of 18", " E-1", true, false},
        {"f_sch_anarepbymcr_2012", "2302", " Report 1 of 43", " S-99", true, false},
        {"f_sch_schgrade_2k6", "2302", " Report 1 of 43", " S-99", true, false},
        {"f_enr_pup", "2302", " Report 1 of 18", " E-1", true, false},
    };
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t k = 0; k < shown.size(); ++k) {
        EXPECT_EQ(shown[k].builder + shown[k].district + shown[k].repno + shown[k].repid,
                  expected[k].builder + expected[k].district + expected[k].repno + expected[k].repid);
        EXPECT_TRUE(shown[k].progressUp) << k;
        EXPECT_FALSE(shown[k].compileUp) << k;
    }
    // Up once, down once at the end, then the box.
    EXPECT_EQ(up, (std::vector<bool>{true, false, false})) << ::testing::PrintToString(up);
    EXPECT_FALSE(atClose.progressUp);
    EXPECT_TRUE(atClose.compileUp);
    EXPECT_EQ(atClose.percent, "100%");
    EXPECT_EQ(atClose.lastLine.rfind("Total Time : ", 0), 0u) << atClose.lastLine;
    EXPECT_TRUE(boxes.unexpected.empty()) << boxes.unexpected.front();
}

// Opened by name, the progress window is a second view of the one model: both show what is
// written, closing it shows the compilation window again, and the compilation window's own view
// goes on following the runs.
TEST_P(WindowRuns, ProgressWindowOpensByNameBesideTheCompilationWindow) {
    standInAll();
    std::unique_ptr<compile::w_compile> owner(openCompile(*ctx));
    ASSERT_TRUE(owner);
    compile::w_compile& w = *owner;
    QPointer<compile::w_process_ar> byName = dynamic_cast<compile::w_process_ar*>(ui::openWindow(*ctx, "w_process_ar"));
    ASSERT_TRUE(byName);
    EXPECT_TRUE(ui::isOpen("W_Process_AR"));
    EXPECT_TRUE(byName->isVisible());
    EXPECT_TRUE(w.progressWindow()->isVisible());
    EXPECT_FALSE(w.isVisible());  // the open event hides the compilation window
    rt::ProgressAr& m = g.progressAr();
    m.st_status = "Deleting";
    m.notify();
    for (compile::w_process_ar* v : {byName.data(), w.progressWindow()})
        EXPECT_EQ(v->st_status->text().toStdString(), "Deleting");
    byName->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m.open);
    EXPECT_FALSE(w.progressWindow()->isVisible());
    EXPECT_TRUE(w.isVisible());

    std::string repno;
    registry.addFunction("f_sch_anarepbymcr_2012", [&](rt::Context&, const rt::Args&) {
        repno = w.progressWindow()->st_repno->text().toStdString();
        return rt::Value(1);
    });
    w.cbx_updatekeyvar->setChecked(false);
    ui.expect("Compile Data for One District ", 1);
    ui.expect("Compile Data", 1);
    w.cb_proceed->click();
    EXPECT_EQ(repno, " Report 1 of 43");
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowRuns, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
