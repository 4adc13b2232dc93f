// The inventory of the teacher, master-list, report-card, consistency and support dispatchers and
// of wf_edi (through the school dispatcher) on a compiled demo census, on every backend: every layout name a selection can make
// them build (a leaf) runs through its dispatcher with that selection; its layout resolves,
// declares no more arguments than the dispatcher passes and retrieves without an error, and the
// first leaf of each layout family renders to PDF. The test prints the leaves with their rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <iostream>
#include <map>

#include "analytical/anareport.h"
#include "platform/db/text.h"
#include "platform/ui/render.h"
#include "tests/analytical/side_leaves.h"
#include "tests/support/demo_session.h"

using namespace tavo;
namespace an = analytical;

namespace {

class Answers : public rt::UiServices {
public:
    int messageBox(const std::string& title, const std::string& text, rt::Icon, rt::Buttons buttons, int) override {
        if (buttons == rt::Buttons::YesNo) return answer;
        if (title != an::kNoRowsTitle) others.push_back(title + ": " + text);
        return 1;
    }
    int answer = 1;
    std::vector<std::string> others;
};

using test::side::Leaf;
using test::side::kYear;

class SideInventory : public test::DemoSessionTest<Answers> {
protected:
    void SetUp() override {
        makeDb();
        ASSERT_NO_FATAL_FAILURE(test::compileDemo(*dbx, {"2011-12", kYear}));
        // the report cards' table
        for (const char* f : {"brc", "drc"}) {
            const auto r = test::runTavo({"compile", "--db", dbx->connectString(), "--year", kYear, "--family", f, "--yes"});
            ASSERT_NE(r.output.find("is Completed"), std::string::npos) << r.output;
        }
        openSession(test::DemoCensus());
        ASSERT_NO_FATAL_FAILURE(test::firstCluster(tran, cluster));
    }

    std::string cluster;
};

TEST_P(SideInventory, EveryLeafResolvesRetrievesAndItsFamilyRenders) {
    test::TempDir dir;
    std::map<std::string, int> withRows, all;
    std::map<std::string, bool> rendered;
    for (const Leaf& l : test::side::leaves(cluster)) {
        SCOPED_TRACE(::testing::Message() << l.event << " code " << l.code << ": " << l.name);
        static_cast<rt::ReportSelection&>(g) = l.sel;
        ui.answer = l.answer;
        ui.others.clear();
        an::StoreSurface dw(ctx);
        an::AnaWindowHost host;
        an::AnaReport w(ctx, dw, host);
        w.open(l.code, l.event);
        EXPECT_TRUE(w.runPosted());
        EXPECT_TRUE(ui.others.empty()) << ui.others.front();
        const layout::Layout* lay = dw.store().layout();
        if (w.rows < 1) {
            // the tail took the report away: look the layout up as the dispatcher named it
            ASSERT_TRUE(dw.store().dataObject().empty() || text::lower(dw.dataObject()) == text::lower(l.name));
            an::StoreSurface probe(ctx);
            probe.setDataObject(l.name);
            ASSERT_NE(probe.store().layout(), nullptr);
            EXPECT_LE(probe.store().layout()->arguments.size(), l.passed);
        } else {
            ASSERT_NE(lay, nullptr);
            EXPECT_EQ(text::lower(dw.dataObject()), text::lower(l.name));
            EXPECT_LE(lay->arguments.size(), l.passed);
            const std::string fam = test::side::family(l.name);
            if (!rendered[fam]) {
                rendered[fam] = true;
                const std::string pdf = dir.file("leaf.pdf");
                const ui::ReportDocument doc(dw.store(), ui::RenderOptions{95, false});
                EXPECT_EQ(ui::writePdf(doc, pdf).error(), "");
                EXPECT_GT(std::filesystem::file_size(pdf), 0u);
            }
        }
        EXPECT_GE(w.rows, 0);
        std::cout << "  leaf " << l.event << " " << l.code << ": " << l.name << " (" << l.passed << " arguments), "
                  << w.rows << " row(s)\n";
        ++all[l.event];
        if (w.rows > 0) ++withRows[l.event];
        (void)tran.rollback();
    }
    for (const auto& [event, n] : all)
        std::cout << event << ": " << n << " leaves, " << withRows[event] << " with rows, on "
                  << test::backendName(GetParam()) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Backends, SideInventory, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
