// The inventory of the school dispatcher on a compiled demo census, on every backend: every leaf
// (code, level, type, year band, filter, variant and answers that reach a final layout name) runs
// through the dispatcher with a selection that reaches it; the layout resolves to the leaf's
// name, declares no more arguments than the leaf passes and retrieves without an error. The
// first leaf with rows of each code and level also renders to PDF (on SQLite). The test prints
// the leaves it covered. The sweep is split into shards run side by side (tests/support/shard.h),
// a code and level to the shard its name picks, so that each still renders its first leaf.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "analytical/anareport.h"
#include "analytical/sch_dispatch.h"
#include "platform/ui/render.h"
#include "tests/support/demo_session.h"
#include "platform/db/text.h"

using namespace tavo;
namespace sch = analytical::sch;

namespace {

// Answers the questions in the leaf's order; keeps every box that is neither a question, the
// no-rows box nor code 9's report-type box.
class LeafAnswers : public rt::UiServices {
public:
    int messageBox(const std::string& title, const std::string& text, rt::Icon icon, rt::Buttons, int) override {
        if (icon == rt::Icon::Question) return next < answers.size() ? answers[next++] : 1;
        if (title != analytical::kNoRowsTitle && title != "iiRep_Type") others.push_back(title + ": " + text);
        return 1;
    }
    std::vector<int> answers;
    size_t next = 0;
    std::vector<std::string> others;
};

// Layouts known not to retrieve yet, each with its fault; the leaves that name them are listed
// as skipped.
const std::map<std::string, std::string> kLayoutFaults = {};

class SchInventory : public test::DemoSessionTest<LeafAnswers, std::tuple<test::Backend, test::Shard>> {
protected:
    void SetUp() override {
        // The years of the leaves' year bands, compiled as a user compiles them.
        ASSERT_NO_FATAL_FAILURE(startDemo(test::DemoCensus().of(200).compiled(
            {"2008-09", "2010-11", "2012-13"}, "school,grading,enrolment,teacher")));
        ASSERT_NO_FATAL_FAILURE(test::firstCluster(tran, cluster));
    }

    void select(const leaf::Leaf& l) {
        g = l.reach;
        test::selectDemoPlaces(g, cluster);
        if (!l.reach.isdistcd) g.isdistcd.reset();
        g.gitchsubject = 1;
        ui.answers = l.answers;
        ui.next = 0;
    }

    std::string cluster;
};

TEST_P(SchInventory, EveryLeafResolvesRetrievesAndEachCodeAndLevelRenders) {
    test::TempDir dir;
    int withRows = 0, n = 0;
    std::set<std::pair<int, int>> rendered;  // (code, level)
    const test::Backend backend = std::get<0>(GetParam());
    for (const leaf::Leaf& l : sch::leaves()) {
        if (!std::get<1>(GetParam()).holds(std::to_string(l.code) + " " + std::to_string(l.reach.iilevel.value_or(-1))))
            continue;
        SCOPED_TRACE(::testing::Message() << "code " << l.code << " level " << l.level << " " << l.selection << ": "
                                          << l.layout);
        if (const auto f = kLayoutFaults.find(text::lower(l.layout)); f != kLayoutFaults.end()) {
            std::cout << "  skipped " << l.code << " level " << l.level << ": " << l.layout << " (" << f->second << ")\n";
            continue;
        }
        select(l);
        ui.others.clear();
        analytical::StoreSurface dw(ctx);
        analytical::AnaWindowHost host;
        analytical::AnaReport w(ctx, dw, host);
        w.open(l.code);
        EXPECT_TRUE(w.runPosted());
        EXPECT_TRUE(ui.others.empty()) << ui.others.front();
        EXPECT_EQ(ui.next, l.answers.size());
        // The no-rows path leaves no layout: look the leaf's layout up as the control does.
        analytical::StoreSurface probe(ctx);
        try {
            probe.setDataObject(l.layout);
        } catch (const rt::RuntimeFailure& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        const layout::Layout* lay = probe.store().layout();
        EXPECT_LE(lay->arguments.size(), l.args.size());
        EXPECT_GE(w.rows, 0);
        if (w.rows > 0) {
            EXPECT_EQ(text::lower(dw.dataObject()), text::lower(l.layout));
            ++withRows;
            // The pages do not depend on the backend: rendered on SQLite.
            if (backend == test::Backend::SQLite && rendered.insert({l.code, *l.reach.iilevel}).second) {
                const std::string pdf = dir.file("leaf.pdf");
                const ui::ReportDocument doc(dw.store(), ui::RenderOptions{95, false});
                EXPECT_EQ(ui::writePdf(doc, pdf).error(), "");
                EXPECT_GT(std::filesystem::file_size(pdf), 0u);
            }
        }
        std::cout << "  leaf " << l.code << " level " << l.level << " type " << *l.reach.iirep_type << " "
                  << *l.reach.isyear << " with " << *l.reach.iiwith << " "
                  << analytical::frame::variantTag(analytical::frame::variant(l.reach)) << ": " << l.layout << " ("
                  << lay->arguments.size() << " of " << l.args.size() << " arguments), " << w.rows << " row(s)\n";
        ++n;
        (void)tran.rollback();
    }
    std::cout << n << " leaves, " << withRows << " with rows, " << rendered.size() << " codes and levels rendered, on "
              << test::backendName(backend) << "\n";
}

// Six shards: the whole sweep took 194-328 s on one core of a loaded machine.
INSTANTIATE_TEST_SUITE_P(Backends, SchInventory,
                         ::testing::Combine(::testing::ValuesIn(test::backends()),
                                            ::testing::ValuesIn(test::shards(6))),
                         [](const auto& i) {
                             return test::backendName(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name();
                         });

}  // namespace
