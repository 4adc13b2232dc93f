#pragma once
// The demo session of the window and dispatcher tests (linked with the window layer): a fresh
// database of the test's backend holding the demo census, compiled as a user compiles it when
// years are given, the program's layouts loaded, the catalogue set up, and the context the
// windows and dispatchers run on, with the services the test answers boxes with.
//
//   class MyWindow : public test::DemoSessionTest<> {
//       void SetUp() override { ASSERT_NO_FATAL_FAILURE(startDemo(test::DemoCensus().withWindows())); }
//       void TearDown() override { closeWindows(); }
//   };
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/setup.h"
#include "census/demo.h"
#include "host/libraries.h"
#include "platform/layout/saveas.h"
#include "platform/runtime/context.h"
#include "platform/ui/render.h"
#include "platform/ui/window.h"
#include "tests/support/run_tavo.h"
#include "tests/support/session.h"
#include "tests/support/shard.h"
#include "tests/support/testdb.h"
#include "tests/ui/qt_app.h"

namespace tavo::test {

struct DemoCensus {
    int schools = 120;
    // Compiled in this order with `tavo compile --all --tick TICKS --yes`; none: the census only.
    std::vector<std::string> years;
    std::string ticks = "school,grading,enrolment";
    bool windows = false;    // the program's windows registered, for openWindow
    bool catalogue = true;   // the catalogue's set-up run on the session

    DemoCensus& of(int n) {
        schools = n;
        return *this;
    }
    DemoCensus& compiled(std::vector<std::string> y, std::string boxes = "school,grading,enrolment") {
        years = std::move(y);
        ticks = std::move(boxes);
        return *this;
    }
    DemoCensus& withWindows() {
        windows = true;
        return *this;
    }
    DemoCensus& withoutCatalogue() {
        catalogue = false;
        return *this;
    }
};

// Writes the demo census into the test database and compiles its years. The compilation stops at
// the first builder that is not part of the program yet; the tables it has filled stay.
inline void writeDemo(const TestDb& dbx, const DemoCensus& c) {
    {
        db::Transaction t;
        dbx.connect(t);
        census::DemoOptions opt;
        opt.schools = c.schools;
        ASSERT_EQ(census::generateDemo(t, opt), 0) << t.SQLErrText;
    }
    for (const std::string& year : c.years) {
        const auto r = runTavo({"compile", "--db", dbx.connectString(), "--year", year, "--all", "--tick", c.ticks, "--yes"});
        ASSERT_NE(r.output.find("Compile"), std::string::npos) << r.output;
    }
}

// The census the dispatcher inventories run on: 300 schools and the given years compiled with
// the given ticks.
inline void compileDemo(const TestDb& dbx, std::initializer_list<const char*> years,
                        const char* ticks = "school,grading,enrolment") {
    writeDemo(dbx, DemoCensus().of(300).compiled(std::vector<std::string>(years.begin(), years.end()), ticks));
}

// A session on a fresh demo census of one backend, for a test that runs on every backend in turn.
template <class Services = rt::ScriptedServices>
struct CompiledDemo {
    explicit CompiledDemo(Backend b) : dbx((qtApp(), b)) {}
    // Under ASSERT_NO_FATAL_FAILURE: the census written and its years compiled (compileDemo), the
    // session connected with the libraries loaded and the report catalogue set up.
    void start(std::initializer_list<const char*> years) {
        ASSERT_NO_FATAL_FAILURE(compileDemo(dbx, years));
        dbx.connect(tran);
        host::loadLibraries(registry, host::defaultLayoutRoot());
        catalogue::runSetup(ctx);
    }
    TestDb dbx;
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    Services ui;
    rt::Context ctx{registry, g, tran, ui};
};

// A report with rows as the inventories check it: rendered to a PDF with pages and saved as CSV in
// dir; the CSV's text.
inline std::string renderAndSaveCsv(const layout::DataStore& store, const TempDir& dir) {
    const std::string pdf = dir.file("leaf.pdf"), csv = dir.file("leaf.csv");
    const ui::ReportDocument doc(store, ui::RenderOptions{95, false});
    EXPECT_EQ(ui::writePdf(doc, pdf).error(), "");
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    EXPECT_EQ(layout::saveAs(store, csv, layout::SaveAsType::CSVHeaders).error(), "");
    return readFile(csv);
}

// The first cluster of block 230101 of the demo census.
inline void firstCluster(db::Transaction& tran, std::string& cluster) {
    std::optional<std::string> cls;
    ASSERT_EQ(tran.selectInto("SELECT MIN(CluCd) FROM KARVO_Cluster WHERE SUBSTR(CluCd, 1, 6) = '230101'", {}, {&cls}),
              0)
        << tran.SQLErrText;
    cluster = cls.value_or("");
    ASSERT_FALSE(cluster.empty());
}

// The places and groups a dispatcher test selects on the demo census: district 2301, block 230101,
// the given cluster; no management, category or area chosen; managements 1 and 2 for a group,
// without a label.
inline void selectDemoPlaces(rt::ReportSelection& s, const std::string& cluster) {
    s.isdistcd = "2301";
    s.isblk = "230101";
    s.iscls = cluster;
    s.iimgt.reset();
    s.iicat.reset();
    s.iirur.reset();
    s.gsmgtlabel = "";
    s.iimgt_array = {1, 2};
}

// The backend of a test's parameter: the backend itself, or the backend of a sweep's shard.
inline Backend backendOf(Backend b) { return b; }
inline Backend backendOf(const std::tuple<Backend, Shard>& p) { return std::get<0>(p); }

template <class Services = rt::ScriptedServices, class Param = Backend>
class DemoSessionTest : public ::testing::TestWithParam<Param> {
protected:
    // From SetUp, under ASSERT_NO_FATAL_FAILURE: the census written (and compiled), the session
    // connected to it.
    void startDemo(const DemoCensus& c) {
        makeDb();
        ASSERT_NO_FATAL_FAILURE(writeDemo(*dbx, c));
        openSession(c);
    }
    // The two halves, for a test that writes its census itself: a fresh test database, then the
    // session on what it holds.
    void makeDb() {
        qtApp();
        dbx = std::make_unique<TestDb>(backendOf(this->GetParam()));
    }
    void openSession(const DemoCensus& c) {
        dbx->connect(tran);
        host::loadLibraries(registry, host::defaultLayoutRoot());
        if (c.windows) host::registerWindows(windows);
        if (c.catalogue) catalogue::runSetup(ctx);
    }
    // Closes what the test left open, lets the closing run, and gives modal windows back to Qt.
    void closeWindows() {
        for (ui::Window* w : ui::openWindows()) w->close();
        QApplication::processEvents();
        windows.setModalDriver({});
    }

    std::unique_ptr<TestDb> dbx;
    db::Transaction tran;
    rt::Registry registry;
    ui::WindowRegistry windows;
    rt::Globals g;
    Services ui;
    rt::Context ctx{registry, g, tran, ui, &windows};
};

}  // namespace tavo::test
