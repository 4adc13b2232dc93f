// The inventory of the enrolment dispatch events on a compiled demo census, on every backend:
// every leaf of codes 1 to 40 runs through its event with the selection that reaches it, its
// layout resolves, declares no more arguments than the leaf passes, retrieves without an error,
// renders to PDF and saves as CSV, and the saves of the backends are the same files. The test
// prints the leaves it covered with their row counts.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "analytical/anareport.h"
#include "analytical/enr_frame.h"
#include "platform/layout/saveas.h"
#include "platform/ui/render.h"
#include "tests/support/demo_session.h"
#include "tests/analytical/enr_leaf_selection.h"
#include "tests/support/leaf_answers.h"
#include "platform/db/text.h"

using namespace tavo;
namespace enrolment = analytical::enrolment;

namespace {

using test::LeafAnswers;

// Runs every leaf on a fresh demo census of the backend compiled for both years; saves gets the
// CSV save of each leaf with rows, by leaf.
void runLeaves(test::Backend backend, test::SavesByReport& saves) {
    test::CompiledDemo<LeafAnswers> run(backend);
    ASSERT_NO_FATAL_FAILURE(run.start({"2011-12", "2012-13"}));
    db::Transaction& tran = run.tran;
    rt::Globals& g = run.g;
    LeafAnswers& ui = run.ui;
    rt::Context& ctx = run.ctx;
    std::string cluster;
    ASSERT_NO_FATAL_FAILURE(test::firstCluster(tran, cluster));
    test::TempDir dir;
    int withRows = 0, n = 0;
    for (const leaf::Leaf& l : enrolment::leaves()) {
        test::selectEnrolmentLeaf(g, l, cluster);
        if (l.reach.isdistcd != "2301") g.isdistcd = l.reach.isdistcd;  // a state of its own
        // Figures entered by area are listed by the places of the report level's own entry level.
        g.gi_entrylevel = std::min(*l.reach.iilevel, 2);
        std::ostringstream key;
        key << "code " << l.code << " level " << l.level << " type " << *l.reach.iirep_type << " " << *g.isyear
            << (*l.reach.ggroupmgt ? " group" : "") << (*l.reach.gcommon ? " common" : "")
            << (*l.reach.giinfosystem ? " info" : "") << ": " << l.layout;
        SCOPED_TRACE(key.str());
        ui.answers.assign(l.answers.begin(), l.answers.end());
        ui.others.clear();
        analytical::StoreSurface dw(ctx);
        analytical::AnaWindowHost host;
        analytical::AnaReport w(ctx, dw, host);
        w.open(l.code);
        EXPECT_TRUE(w.runPosted());
        EXPECT_TRUE(ui.others.empty()) << ui.others.front();
        EXPECT_TRUE(ui.answers.empty());
        const layout::Layout* lay = dw.store().layout();
        // A retrieval without rows leaves no report on show; one with rows keeps its layout.
        if (w.rows > 0) {
            ASSERT_NE(lay, nullptr);
            EXPECT_EQ(text::lower(dw.dataObject()), text::lower(l.layout));
            EXPECT_LE(lay->arguments.size(), l.args.size());
            saves[key.str()] = test::renderAndSaveCsv(dw.store(), dir);
            ++withRows;
        } else {
            // No rows must mean none, not a failed retrieval or a missing layout.
            EXPECT_EQ(w.rows, 0);
            EXPECT_TRUE(ctx.registry.findLayout(l.layout).has_value());
        }
        std::cout << "  " << key.str() << ", " << w.rows << " row(s)\n";
        ++n;
        (void)tran.rollback();
    }
    std::cout << n << " leaves, " << withRows << " with rows, on " << test::backendName(backend) << "\n";
    // The demo census has rows for all but a few selections (another state's district, the
    // sections the demo does not record).
    EXPECT_GT(withRows, n * 9 / 10);
}

TEST(EnrInventory, EveryLeafRendersAndSavesTheSameRowsOnEveryBackend) {
    EXPECT_FALSE(test::sameOnEveryBackend(runLeaves).empty());
}

}  // namespace
