// The school views built over one district's schools for a district-level report: on a compiled
// demo census, on every backend, each district-level leaf of the codes that build them shows the
// same rows over the district's views as over the views of every school.
#include <gtest/gtest.h>

#include <set>

#include "analytical/anareport.h"
#include "analytical/enr_frame.h"
#include "platform/layout/saveas.h"
#include "tests/support/demo_session.h"
#include "tests/analytical/enr_leaf_selection.h"
#include "tests/support/leaf_answers.h"

using namespace tavo;
namespace enrolment = analytical::enrolment;

namespace {

using test::LeafAnswers;

std::string csvOf(const layout::DataStore& store, const test::TempDir& dir) {
    EXPECT_EQ(layout::saveAs(store, dir.file("leaf.csv"), layout::SaveAsType::CSVHeaders).error(), "");
    return test::readFile(dir.file("leaf.csv"));
}

class PlaceViews : public ::testing::TestWithParam<test::Backend> {};

TEST_P(PlaceViews, ADistrictReportShowsOverItsDistrictsViewsWhatItShowsOverEverySchool) {
    test::CompiledDemo<LeafAnswers> run(GetParam());
    ASSERT_NO_FATAL_FAILURE(run.start({"2011-12", "2012-13"}));
    std::string cluster;
    ASSERT_NO_FATAL_FAILURE(test::firstCluster(run.tran, cluster));
    test::TempDir dir;
    rt::Globals& g = run.g;
    std::set<int> codes;
    for (const leaf::Leaf& l : enrolment::leaves()) {
        if (l.reach.iilevel != 1 || l.reach.isdistcd != "2301") continue;
        test::selectEnrolmentLeaf(g, l, cluster);
        g.gi_entrylevel = 1;
        if (enrolment::viewSchools(g, l.code).empty()) continue;
        SCOPED_TRACE("code " + std::to_string(l.code) + " " + *g.isyear + ": " + l.layout);
        run.ui.answers.assign(l.answers.begin(), l.answers.end());
        analytical::StoreSurface dw(run.ctx);
        analytical::AnaWindowHost host;
        analytical::AnaReport w(run.ctx, dw, host);
        w.open(l.code);
        EXPECT_TRUE(w.runPosted());
        if (w.rows <= 0) {
            (void)run.tran.rollback();
            continue;
        }
        // The views hold the district's schools only ...
        EXPECT_EQ(test::rowsText(run.tran, "SELECT DISTINCT SUBSTR(SchCd, 1, 4) FROM Karvo_V_TotEnrolment"), "2301");
        const std::string overDistrict = csvOf(dw.store(), dir);
        // ... and the report over the views of every school is the same.
        const bool from2012 = *g.isyear >= "2012-13";
        ASSERT_EQ(run.ctx.call(from2012 ? "f_create_views2012" : "f_create_views", {db::Value(g.gicaste)}).toInt(), 0);
        ASSERT_EQ(run.ctx.call("f_create_views2012_pyear", {db::Value(g.gicaste)}).toInt(), 0);
        const layout::ArgValues args = dw.store().arguments();
        EXPECT_GT(dw.store().retrieve(args), 0);
        EXPECT_EQ(csvOf(dw.store(), dir), overDistrict);
        codes.insert(l.code);
        (void)run.tran.rollback();
    }
    // every code that builds them has a district leaf with rows on the demo census
    EXPECT_EQ(codes.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Backends, PlaceViews, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
