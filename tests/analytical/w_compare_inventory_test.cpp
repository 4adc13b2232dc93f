// The inventory of the comparison dispatcher on the demo census compiled for 2011-12 and 2012-13:
// every leaf (a layout name and its arguments) runs through the school dispatcher with its
// selection, in the compiled year of its band, on every backend. Its layout resolves, declares no
// more arguments than the dispatcher passes and retrieves without an error; a leaf of the
// compiled years shows rows, renders to PDF and saves as CSV, and the saves of the backends are
// the same files.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "analytical/anareport.h"
#include "analytical/compare_dispatch.h"
#include "platform/layout/saveas.h"
#include "platform/ui/render.h"
#include "tests/support/demo_session.h"
#include "platform/db/text.h"

using namespace tavo;
namespace an = analytical;

namespace {

class Answers : public rt::UiServices {
public:
    int messageBox(const std::string& title, const std::string& text, rt::Icon, rt::Buttons, int) override {
        if (title != an::kNoRowsTitle) others.push_back(title + ": " + text);
        return 1;
    }
    std::vector<std::string> others;
};

// The compiled year of a leaf's year band.
std::string compiledYear(const std::string& year) {
    if (year >= "2012-13") return "2012-13";
    if (year > "2008-09") return "2011-12";
    return year;
}

// Runs every leaf on a fresh demo census of the backend; saves gets the CSV save of each leaf
// with rows, by leaf.
void runLeaves(test::Backend backend, test::SavesByReport& saves) {
    test::CompiledDemo<Answers> run(backend);
    ASSERT_NO_FATAL_FAILURE(run.start({"2011-12", "2012-13"}));
    db::Transaction& tran = run.tran;
    rt::Globals& g = run.g;
    Answers& ui = run.ui;
    rt::Context& ctx = run.ctx;
    std::string cluster;
    ASSERT_NO_FATAL_FAILURE(test::firstCluster(tran, cluster));
    test::TempDir dir;
    int leaves = 0;
    for (const leaf::Leaf& l : an::compare::leaves()) {
        const std::string year = compiledYear(*l.reach.isyear);
        std::ostringstream key;
        key << "code " << l.code << " level " << l.level << " type " << l.reach.iirep_type.value_or(0) << " "
            << l.layout << " " << year << (l.reach.gstatcd ? " state " + *l.reach.gstatcd : "");
        SCOPED_TRACE(key.str());
        g = l.reach;
        g.isyear = year;
        test::selectDemoPlaces(g, cluster);
        ui.others.clear();
        an::StoreSurface dw(ctx);
        an::AnaWindowHost host;
        an::AnaReport w(ctx, dw, host);
        w.open(l.code);
        EXPECT_TRUE(w.runPosted());
        EXPECT_TRUE(ui.others.empty()) << ui.others.front();
        ++leaves;
        if (w.rows <= 0) {
            // No rows must mean none, not a failed retrieval or a missing layout.
            EXPECT_EQ(w.rows, 0);
            an::StoreSurface probe(ctx);
            probe.setDataObject(l.layout);
            EXPECT_NE(probe.store().layout(), nullptr);
            EXPECT_EQ(year, "2008-09") << "no rows where both years have them";
            (void)tran.rollback();
            continue;
        }
        const layout::Layout* lay = dw.store().layout();
        ASSERT_NE(lay, nullptr);
        EXPECT_EQ(text::lower(dw.dataObject()), text::lower(l.layout));
        EXPECT_LE(lay->arguments.size(), l.args.size());
        saves[key.str()] = test::renderAndSaveCsv(dw.store(), dir);
        (void)tran.rollback();
    }
    std::cout << "wf_compare_reports: " << leaves << " leaves, " << saves.size() << " with rows, on "
              << test::backendName(backend) << "\n";
}

TEST(CompareInventory, EveryLeafRendersAndSavesTheSameRowsOnEveryBackend) {
    const test::SavesByReport saves = test::sameOnEveryBackend(runLeaves);
    // Every leaf of the compiled years but the few the demo has no rows for.
    EXPECT_GT(saves.size(), an::compare::leaves().size() * 9 / 10);
}

}  // namespace
