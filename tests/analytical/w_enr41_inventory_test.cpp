// The inventory of the enrolment dispatcher of codes 41 to 49 on a compiled demo census, on every
// backend: each leaf of its table runs through the dispatcher with a selection that reaches it; its
// layout resolves, declares no more arguments than the dispatcher passes and retrieves without an
// error and brings rows, the first leaf of each code renders to PDF, and the CSV saves of the
// backends are the same files.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <iostream>
#include <set>

#include "analytical/anareport.h"
#include "analytical/enr41_dispatch.h"
#include "platform/layout/saveas.h"
#include "platform/ui/render.h"
#include "tests/support/demo_session.h"

using namespace tavo;
namespace an = analytical;
namespace e41 = analytical::enr41;

namespace {

// Answers the dispatcher's questions from a queue; records every other box but the no-rows one.
class Answers : public rt::UiServices {
public:
    int messageBox(const std::string& title, const std::string& text, rt::Icon, rt::Buttons buttons, int) override {
        if (buttons == rt::Buttons::YesNoCancel) {
            if (queue.empty()) return 3;
            const int a = queue.front();
            queue.erase(queue.begin());
            return a;
        }
        if (title != an::kNoRowsTitle) others.push_back(title + ": " + text);
        return 1;
    }
    std::vector<int> queue;
    std::vector<std::string> others;
};

int levelOf(e41::Lv l) { return l == e41::Lv::L1 ? 1 : l == e41::Lv::L2 ? 2 : 0; }
// The population entry level a leaf is reached with: its own, or for a report of any entry level
// the report's level (the population of its places, entered at that level).
int entryOf(const e41::Leaf& l) {
    switch (l.entry) {
        case e41::Entry::E1: return 1;
        case e41::Entry::E2: return 2;
        case e41::Entry::Any: return levelOf(l.level);
        default: return 0;
    }
}

// Runs every leaf on a fresh demo census of the backend compiled for 2012-13; saves gets the CSV
// save of each leaf with rows, by leaf.
void runLeaves(test::Backend backend, test::SavesByReport& saves) {
    test::CompiledDemo<Answers> run(backend);
    ASSERT_NO_FATAL_FAILURE(run.start({"2012-13"}));
    db::Transaction& tran = run.tran;
    rt::Globals& g = run.g;
    Answers& ui = run.ui;
    rt::Context& ctx = run.ctx;
    test::TempDir dir;
    std::set<int> rendered;
    int withRows = 0, all = 0;
    std::optional<std::string> district;
    ASSERT_EQ(tran.selectInto("SELECT MIN(DistCd) FROM KARVO_District", {}, {&district}), 0);
    std::optional<std::string> block;
    ASSERT_EQ(tran.selectInto("SELECT MIN(BlkCd) FROM KARVO_Block", {}, {&block}), 0);
    for (const e41::Leaf& l : e41::leaves())
        for (bool group : {false, true}) {
            if (group && !l.group) continue;
            const std::string name = e41::layoutName(l, group);
            SCOPED_TRACE(::testing::Message() << "code " << l.code << ": " << name);
            g.iirep_cat = 2;
            g.isyear = "2012-13";
            g.iilevel = levelOf(l.level);
            g.iirep_type = l.type == e41::Ty::Is4 ? 4 : 1;
            g.gi_entrylevel = entryOf(l);
            g.ggroupmgt = group;
            g.iimgt_array = {1, 2};
            g.gsmgtlabel = "";
            g.gicaste = 0;
            g.isdistcd = district;
            g.isblk = block;
            ui.others.clear();
            ui.queue.clear();
            if (e41::firstQuestion(l.code) != e41::Q::None) ui.queue.push_back(l.answer == e41::Ans::No ? 2 : 1);
            if (e41::asksLevel(l.code) && l.answer == e41::Ans::Yes) ui.queue.push_back(l.level2 == e41::Ans::No ? 2 : 1);
            an::StoreSurface dw(ctx);
            an::AnaWindowHost host;
            an::AnaReport w(ctx, dw, host);
            w.open(l.code, "Ue_View_AnaRep_Enr41To50");
            EXPECT_TRUE(w.runPosted());
            EXPECT_TRUE(ui.others.empty()) << ui.others.front();
            EXPECT_TRUE(ui.queue.empty()) << "a question was not asked";
            an::StoreSurface probe(ctx);
            probe.setDataObject(name);
            ASSERT_NE(probe.store().layout(), nullptr);
            EXPECT_LE(probe.store().layout()->arguments.size(), l.args.size());
            if (w.rows > 0) {
                ++withRows;
                EXPECT_EQ(rt::lowerName(dw.dataObject()), rt::lowerName(name));
                const std::string csv = dir.file("leaf.csv");
                EXPECT_EQ(layout::saveAs(dw.store(), csv, layout::SaveAsType::CSVHeaders).error(), "");
                saves["code " + std::to_string(l.code) + " level " + std::to_string(*g.iilevel) + " entry " +
                      std::to_string(*g.gi_entrylevel) + " type " + std::to_string(*g.iirep_type) +
                      (group ? " group " : " ") + name] = test::readFile(csv);
                if (rendered.insert(l.code).second) {
                    const std::string pdf = dir.file("leaf.pdf");
                    const ui::ReportDocument doc(dw.store(), ui::RenderOptions{95, false});
                    EXPECT_EQ(ui::writePdf(doc, pdf).error(), "");
                    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
                }
            }
            ++all;
            std::cout << "  leaf " << l.code << ": " << name << ", " << w.rows << " row(s)\n";
            (void)tran.rollback();
        }
    std::cout << all << " leaves, " << withRows << " with rows, on " << test::backendName(backend) << "\n";
    EXPECT_EQ(withRows, all) << "every leaf has rows on the demo census";
}

TEST(Enr41Inventory, EveryLeafRetrievesAndSavesTheSameRowsOnEveryBackend) {
    EXPECT_FALSE(test::sameOnEveryBackend(runLeaves).empty());
}

}  // namespace
