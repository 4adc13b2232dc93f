// The inventory of the older enrolment dispatcher on a compiled demo census, on every backend:
// every leaf of codes 1 to 37 runs through the dispatcher with the selection that reaches it,
// its layout resolves, declares no more arguments than the leaf passes, retrieves without an
// error and renders to PDF. The test prints the leaves it covered with their row counts.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <iostream>

#include "analytical/anareport.h"
#include "analytical/enr_dispatch.h"
#include "platform/ui/render.h"
#include "tests/support/demo_session.h"
#include "platform/db/text.h"

using namespace tavo;
namespace enr = analytical::enr;

namespace {

// Answers the code's question with the leaf's answer and keeps every other box.
class LeafAnswers : public rt::UiServices {
public:
    int messageBox(const std::string& title, const std::string& text, rt::Icon, rt::Buttons buttons, int) override {
        if (buttons == rt::Buttons::YesNo) {
            questions++;
            return answer;
        }
        if (title != analytical::kNoRowsTitle) others.push_back(title + ": " + text);
        else noRows.push_back(text);
        return 1;
    }
    int answer = 1, questions = 0;
    std::vector<std::string> others, noRows;
};

const char* const kYear = "2011-12";
const char* const kLastYear = "2012-13";

class Inventory : public test::DemoSessionTest<LeafAnswers> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startDemo(test::DemoCensus().of(300).compiled({"2010-11", kYear})));
        ASSERT_NO_FATAL_FAILURE(test::firstCluster(tran, cluster));
    }

    void select(const enr::Rule& l) {
        g = rt::Globals{};
        g.iirep_cat = 2;
        // The common-school retention follows the cohort from four years before: for the year
        // tested that is before the demo's first year, so those leaves read the demo's last year,
        // whose enrolment the older census tables do not hold.
        g.isyear = l.code == 31 && l.answer == enr::Tri::Yes ? kLastYear : kYear;
        test::selectDemoPlaces(g, cluster);
        g.iilevel = l.level == enr::Level::L1 ? 1 : l.level == enr::Level::L2 || l.level == enr::Level::Not0 ? 2
                    : l.level == enr::Level::L3                                                               ? 3
                                                                                                              : 0;
        // The population, dropouts and never-enrolled children as entered at the report's level
        // (district, block or village): the demo holds each level.
        g.gi_entrylevel = std::min(*g.iilevel, 2);
        g.iirep_type = l.type == enr::Type::Is2 ? 2 : l.type == enr::Type::Is4 ? 4 : l.type == enr::Type::Is5 ? 5 : 1;
        g.ggroupmgt = l.group == enr::Tri::Yes;
        g.gcommon = l.common == enr::Tri::Yes;
        ui.answer = l.answer == enr::Tri::No ? 2 : 1;
    }

    std::string cluster;
};

TEST_P(Inventory, EveryLeafResolvesRetrievesAndRenders) {
    test::TempDir dir;
    int withRows = 0, n = 0;
    for (const enr::Rule& l : enr::rules()) {
        SCOPED_TRACE(::testing::Message() << "code " << l.code << ": " << l.name());
        select(l);
        ui.others.clear();
        analytical::StoreSurface dw(ctx);
        analytical::AnaWindowHost host;
        analytical::AnaReport w(ctx, dw, host);
        w.open(l.code, "ue_view_anarep_enr");
        EXPECT_TRUE(w.runPosted());
        EXPECT_TRUE(ui.others.empty()) << ui.others.front();
        const layout::Layout* lay = dw.store().layout();
        ASSERT_NE(lay, nullptr);
        EXPECT_EQ(text::lower(dw.dataObject()), text::lower(l.name()));
        EXPECT_LE(lay->arguments.size(), l.args.size());
        if (g.isyear == kLastYear) {
            EXPECT_EQ(w.rows, 0) << "a rate of a year the older tables lack";
            ASSERT_EQ(ui.noRows.size(), 1u);
            EXPECT_NE(ui.noRows[0].find("KARVO_Enrolment, which this report reads, holds no rows for 2012-13"),
                      std::string::npos) << ui.noRows[0];
            ui.noRows.clear();
            (void)tran.rollback();
            continue;
        }
        if (l.code == 31 && l.answer == enr::Tri::No) {
            // Retention four years back: the cohort of 2007-08 is not in the census, so no place
            // has a cohort and the report says it found nothing.
            EXPECT_EQ(w.rows, 0) << "a retention rate without its cohort";
            EXPECT_EQ(ui.noRows.size(), 1u);
            ui.noRows.clear();
            (void)tran.rollback();
            continue;
        }
        EXPECT_GT(w.rows, 0);
        const std::string pdf = dir.file("leaf.pdf");
        const ui::ReportDocument doc(dw.store(), ui::RenderOptions{95, false});
        EXPECT_EQ(ui::writePdf(doc, pdf).error(), "");
        EXPECT_GT(std::filesystem::file_size(pdf), 0u);
        std::cout << "  leaf " << l.code << " level " << *g.iilevel << " type " << *g.iirep_type
                  << " group " << *g.ggroupmgt << " common " << *g.gcommon << " answer " << ui.answer << ": "
                  << l.name() << " (" << lay->arguments.size() << " of " << l.args.size() << " arguments), "
                  << w.rows << " row(s)\n";
        if (w.rows > 0) ++withRows;
        ++n;
        (void)tran.rollback();
    }
    std::cout << n << " leaves, " << withRows << " with rows, on " << test::backendName(GetParam()) << "\n";
}

// A report of the older census forms for a year those tables hold no rows of (the census of
// 2012-13 fills the newer forms) shows no figures: the no-rows box names the table and the year.
// The same report of a year they hold shows its rows.
TEST_P(Inventory, AYearTheOlderTablesLackShowsTheNoRowsBoxWithTheReason) {
    for (int code : {13, 25, 31, 32})
        for (const char* year : {kLastYear, kYear}) {
            SCOPED_TRACE(::testing::Message() << "code " << code << " " << year);
            g = rt::Globals{};
            g.iirep_cat = 2;
            g.isyear = year;
            test::selectDemoPlaces(g, cluster);
            g.iilevel = 0;
            g.gi_entrylevel = 0;
            g.iirep_type = 1;
            g.ggroupmgt = false;
            g.gcommon = false;
            ui.answer = 2;
            ui.noRows.clear();
            analytical::StoreSurface dw(ctx);
            analytical::AnaWindowHost host;
            analytical::AnaReport w(ctx, dw, host);
            w.open(code, "ue_view_anarep_enr");
            EXPECT_TRUE(w.runPosted());
            if (year == kLastYear) {
                EXPECT_EQ(w.rows, 0);
                ASSERT_EQ(ui.noRows.size(), 1u);
                EXPECT_NE(ui.noRows[0].find("KARVO_Enrolment, which this report reads, holds no rows for 2012-13."),
                          std::string::npos) << ui.noRows[0];
            } else if (code == 31) {
                // its cohort (2007-08) is not in the census: no rows, and the box says no more
                EXPECT_EQ(w.rows, 0);
                ASSERT_EQ(ui.noRows.size(), 1u);
                EXPECT_EQ(ui.noRows[0].find("which this report reads"), std::string::npos) << ui.noRows[0];
            } else {
                EXPECT_GT(w.rows, 0);
                EXPECT_TRUE(ui.noRows.empty()) << ui.noRows[0];
            }
            (void)tran.rollback();
        }
}

INSTANTIATE_TEST_SUITE_P(Backends, Inventory, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
