// The inventory of the comparison dispatcher on the demo census compiled for 2011-12 and 2012-13,
// on every backend: every leaf (a layout name and its arguments) runs through the school
// dispatcher with its selection, in the compiled year of its band; its layout resolves, declares
// no more arguments than the dispatcher passes and retrieves without an error, and a leaf of the
// compiled years shows rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <iostream>

#include "analytical/anareport.h"
#include "analytical/compare_dispatch.h"
#include "tests/support/demo_session.h"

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

// Layouts whose rows are the exceptions of the census: the demo has a school in every village.
bool mayBeEmpty(const std::string& layout) { return rt::lowerName(layout).starts_with("dw_rep_vilwithoutsch"); }

class CompareInventory : public test::DemoSessionTest<Answers> {
protected:
    void SetUp() override {
        makeDb();
        ASSERT_NO_FATAL_FAILURE(test::compileDemo(*dbx, {"2011-12", "2012-13"}));
        openSession(test::DemoCensus());
        ASSERT_NO_FATAL_FAILURE(test::firstCluster(tran, cluster));
    }
    std::string cluster;
};

TEST_P(CompareInventory, EveryLeafResolvesAndRetrievesItsRows) {
    int leaves = 0, withRows = 0;
    for (const an::compare::Leaf& l : an::compare::leaves()) {
        const std::string year = compiledYear(*l.sel.isyear);
        SCOPED_TRACE(::testing::Message() << "code " << l.code << " level " << l.level << " " << l.layout << " " << year);
        static_cast<rt::ReportSelection&>(g) = l.sel;
        g.isyear = year;
        test::selectDemoPlaces(g, cluster);
        g.gstatcd = l.statcd;
        ui.others.clear();
        an::StoreSurface dw(ctx);
        an::AnaWindowHost host;
        an::AnaReport w(ctx, dw, host);
        w.open(l.code);
        EXPECT_TRUE(w.runPosted());
        EXPECT_TRUE(ui.others.empty()) << ui.others.front();
        an::StoreSurface probe(ctx);
        probe.setDataObject(l.layout);
        ASSERT_NE(probe.store().layout(), nullptr);
        EXPECT_LE(probe.store().layout()->arguments.size(), l.args.size());
        EXPECT_GE(w.rows, 0);
        if (year != "2008-09" && !mayBeEmpty(l.layout)) {
            EXPECT_GT(w.rows, 0);
        }
        ++leaves;
        if (w.rows > 0) ++withRows;
        (void)tran.rollback();
    }
    std::cout << "wf_compare_reports: " << leaves << " leaves, " << withRows << " with rows, on "
              << test::backendName(GetParam()) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Backends, CompareInventory, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
