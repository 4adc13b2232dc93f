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
#include "analytical/consistency_dispatch.h"
#include "analytical/edi_dispatch.h"
#include "analytical/master_dispatch.h"
#include "analytical/relka_dispatch.h"
#include "analytical/repcards_dispatch.h"
#include "analytical/tch_dispatch.h"
#include "catalogue/setup.h"
#include "host/libraries.h"
#include "platform/ui/render.h"
#include "tests/analytical/demo_census.h"
#include "tests/support/testdb.h"
#include "tests/ui/qt_app.h"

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

// A leaf: the event, the selection that reaches it, the name and the number of arguments passed.
struct Leaf {
    const char* event;
    int code;
    rt::ReportSelection sel;
    int answer = 1;
    std::string name;
    size_t passed = 0;
};

const char* const kYear = "2012-13";

rt::ReportSelection base(int category, const std::string& cluster) {
    rt::ReportSelection s;
    s.iirep_cat = category;
    s.isyear = kYear;
    s.isdistcd = "2301";
    s.isblk = "230101";
    s.iscls = cluster;
    s.iimgt.reset();
    s.iicat.reset();
    s.iirur.reset();
    s.gsmgtlabel = "";
    s.iimgt_array = {1, 2};
    s.iionlylist = 0;
    s.iientityid = 1;
    return s;
}

// Every leaf, the first selection that reaches each name.
std::vector<Leaf> leaves(const std::string& cluster) {
    std::vector<Leaf> out;
    std::map<std::string, bool> seen;
    auto add = [&](const char* event, int code, const rt::ReportSelection& s, const std::string& name, size_t passed,
                   int answer = 1) {
        if (seen.emplace(rt::lowerName(name), true).second) out.push_back({event, code, s, answer, name, passed});
    };
    rt::Globals g;
    for (int code = 1; code <= 24; ++code)
        for (const char* year : {"2011-12", kYear})
            for (int tch = 1; tch <= 3; ++tch)
                for (int level = 0; level <= 3; ++level)
                    for (int type = 1; type <= 6; ++type)
                        for (int v = 0; v < 3; ++v) {
                            static_cast<rt::ReportSelection&>(g) = base(3, cluster);
                            g.isyear = year;
                            g.gitchtype = tch;
                            g.iilevel = level;
                            g.iirep_type = type;
                            g.ggroupmgt = v == 1;
                            g.gtimeseries = v == 2;
                            if (const auto c = an::tch::choose(code, g))
                                add("Ue_View_AnaRep_Tch", code, g, c->name, c->args.size());
                        }
    for (const auto& e : an::master::entries()) add("Ue_View_AnaRep_Master", e.code, base(9, cluster), e.layout, e.args.size());
    for (int code : {1, 2})
        for (int level : {0, 2}) {
            auto s = base(6, cluster);
            s.iilevel = level;
            add("Ue_View_AnaRep_RepCards", code, s, an::repcards::layoutFor(code), 2);
        }
    for (const auto& e : an::consistency::entries())
        add("Ue_View_AnaRep_consistency", e.code, base(7, cluster), e.layout, e.args.size());
    for (int code = 1; code <= 48; ++code)
        for (int type = 1; type <= 6; ++type)
            for (int level : {0, 1, 2, 3, 7})
                for (bool group : {false, true})
                    for (int with : {1, 2}) {
                        static_cast<rt::ReportSelection&>(g) = base(8, cluster);
                        g.iirep_type = type;
                        g.iilevel = level;
                        g.ggroupmgt = group;
                        g.iiwith = with;
                        const auto b = an::relka::baseName(code, g);
                        if (!b.name) continue;
                        if (const auto c = an::relka::choose(code, *b.name, g))
                            add("Ue_View_AnaRep_relka", code, g, c->name, c->args.size());
                    }
    for (int code = 0; code <= 3; ++code)
        for (int level : {0, 1, 2})
            for (int answer : {1, 2})
                for (bool group : {false, true}) {
                    auto s = base(4, cluster);
                    s.iilevel = level;
                    s.ggroupmgt = group;
                    add("Ue_View_AnaRep_Sch", code, s, *an::edi::layoutFor(code, level, answer == 1) + (group ? "_G" : ""), 4, answer);
                }
    return out;
}

// The family of a layout name, for the one rendered page each: the name up to its first suffix.
std::string family(const std::string& name) {
    const std::string lower = rt::lowerName(name);
    for (const char* cut : {"_regu", "_para", "_dst", "_state", "_blk", "_cls", "_alldist", "_allblk", "_sch", "_list",
                            "_pan", "_ts", "_g"}) {
        const size_t at = lower.find(cut, 8);
        if (at != std::string::npos && !(std::string(cut) == "_list" && lower.ends_with("_list")))
            return lower.substr(0, at);
    }
    return lower;
}

class SideInventory : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        test::qtApp();
        dbx = std::make_unique<test::TestDb>(GetParam());
        ASSERT_NO_FATAL_FAILURE(test::compileDemo(*dbx, {"2011-12", kYear}));
        // the report cards' table
        for (const char* f : {"brc", "drc"}) {
            const auto r = test::runTavo({"compile", "--db", dbx->connectString(), "--year", kYear, "--family", f, "--yes"});
            ASSERT_NE(r.output.find("is Completed"), std::string::npos) << r.output;
        }
        dbx->connect(tran);
        host::loadLibraries(registry, host::defaultLayoutRoot());
        catalogue::runSetup(ctx);
        ASSERT_NO_FATAL_FAILURE(test::firstCluster(tran, cluster));
    }

    std::unique_ptr<test::TestDb> dbx;
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    Answers ui;
    rt::Context ctx{registry, g, tran, ui};
    std::string cluster;
};

TEST_P(SideInventory, EveryLeafResolvesRetrievesAndItsFamilyRenders) {
    test::TempDir dir;
    std::map<std::string, int> withRows, all;
    std::map<std::string, bool> rendered;
    for (const Leaf& l : leaves(cluster)) {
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
            ASSERT_TRUE(dw.store().dataObject().empty() || rt::lowerName(dw.dataObject()) == rt::lowerName(l.name));
            an::StoreSurface probe(ctx);
            probe.setDataObject(l.name);
            ASSERT_NE(probe.store().layout(), nullptr);
            EXPECT_LE(probe.store().layout()->arguments.size(), l.passed);
        } else {
            ASSERT_NE(lay, nullptr);
            EXPECT_EQ(rt::lowerName(dw.dataObject()), rt::lowerName(l.name));
            EXPECT_LE(lay->arguments.size(), l.passed);
            const std::string fam = family(l.name);
            if (!rendered[fam]) {
                rendered[fam] = true;
                const std::string pdf = dir.file("leaf.pdf");
                const ui::ReportDocument doc(dw.store(), ui::RenderOptions{95, false});
                EXPECT_EQ(ui::writePdf(doc, pdf), "");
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
