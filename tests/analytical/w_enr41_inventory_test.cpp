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
#include "platform/db/text.h"

using namespace tavo;
namespace an = analytical;
namespace e41 = analytical::enr41;

namespace {

// Answers the dispatcher's questions from a queue; records the no-rows boxes and every other box.
class Answers : public rt::UiServices {
public:
    int messageBox(const std::string& title, const std::string& text, rt::Icon, rt::Buttons buttons, int) override {
        if (buttons == rt::Buttons::YesNoCancel) {
            if (queue.empty()) return 3;
            const int a = queue.front();
            queue.erase(queue.begin());
            return a;
        }
        (title == an::kNoRowsTitle ? noRows : others).push_back(title + ": " + text);
        return 1;
    }
    std::vector<int> queue;
    std::vector<std::string> others, noRows;
};

// The net enrolment ratio reads the older census form's enrolment by age, which a census of
// 2012-13 does not fill.
bool readsOlderFormsOnly(int code) { return code == 42; }

int levelOf(e41::Lv l) { return l == e41::Lv::L1 ? 1 : l == e41::Lv::L2 ? 2 : 0; }
// The population entry level a leaf is reached with: its own, or for a report of any entry level
// the report's level (the population of its places, entered at that level).
int entryOf(const e41::Rule& l) {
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
    int withRows = 0, all = 0, refused = 0;
    std::optional<std::string> district;
    ASSERT_EQ(tran.selectInto("SELECT MIN(DistCd) FROM KARVO_District", {}, {&district}), 0);
    std::optional<std::string> block;
    ASSERT_EQ(tran.selectInto("SELECT MIN(BlkCd) FROM KARVO_Block", {}, {&block}), 0);
    for (const e41::Rule& l : e41::rules())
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
            ui.noRows.clear();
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
            if (readsOlderFormsOnly(l.code)) {
                // No zeros for a year the older tables lack: the box says which table and year.
                EXPECT_EQ(w.rows, 0);
                EXPECT_TRUE(host.closed);
                ASSERT_EQ(ui.noRows.size(), 1u);
                EXPECT_NE(ui.noRows[0].find("The table KARVO_Enrolment, which this report reads, holds no rows for "
                                            "2012-13."),
                          std::string::npos)
                    << ui.noRows[0];
                ++refused;
            } else if (w.rows > 0) {
                ++withRows;
                EXPECT_EQ(text::lower(dw.dataObject()), text::lower(name));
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
    EXPECT_EQ(withRows + refused, all) << "every leaf has rows on the demo census, or says why not";
}

// The sum of a query's one figure.
long long figure(db::Transaction& tran, const std::string& sql) {
    db::ResultSet rs;
    EXPECT_EQ(tran.query(sql, {}, rs), 0) << tran.SQLErrText;
    return rs.rows.empty() || rs.rows[0].empty() ? -1 : rs.rows[0][0].toInt();
}

// The sum of a column over the report's rows.
long long columnSum(const an::StoreSurface& dw, const std::string& column) {
    long long sum = 0;
    for (long long r = 1; r <= dw.store().rowCount(); ++r) sum += dw.store().getItem(r, column).toInt();
    return sum;
}

// The figures of a census of 2012-13 where the older forms hold none for the year: classes IX to
// XII of codes 45 to 47 from KARVO_TotEnrolment, code 41 of the social category chosen (with its
// line on the page), code 46's state total.
void runYearOf2012(test::Backend backend) {
    SCOPED_TRACE(test::backendName(backend));
    test::CompiledDemo<Answers> run(backend);
    ASSERT_NO_FATAL_FAILURE(run.start({"2012-13"}));
    rt::Globals& g = run.g;
    int caste = 0;
    const auto show = [&](int code, std::vector<int> answers, auto&& check) {
        g = rt::Globals{};
        g.iirep_cat = 2;
        g.isyear = "2012-13";
        g.iilevel = 0;
        g.iirep_type = 1;
        g.gi_entrylevel = 0;
        g.ggroupmgt = false;
        g.gicaste = caste;
        g.iicat.reset();  // every category, management and area
        g.iimgt.reset();
        g.iirur.reset();
        run.ui.queue = std::move(answers);
        run.ui.noRows.clear();
        an::StoreSurface dw(run.ctx);
        an::AnaWindowHost host;
        an::AnaReport w(run.ctx, dw, host);
        w.open(code, "Ue_View_AnaRep_Enr41To50");
        EXPECT_TRUE(w.runPosted());
        EXPECT_TRUE(run.ui.noRows.empty()) << run.ui.noRows[0];
        EXPECT_GT(w.rows, 0);
        if (w.rows > 0) check(dw);
        (void)run.tran.rollback();
    };
    const std::string open2012 = " JOIN KARVO_KeyVar k ON k.SchCd = e.SchCd AND k.Ac_Year = e.Ac_Year "
                                 "WHERE e.Ac_Year = '2012-13' AND COALESCE(k.SchStatus, 1) = 0";
    const long long class9 = figure(run.tran, "SELECT SUM(e.C9_TotB) FROM KARVO_TotEnrolment e" + open2012);
    ASSERT_GT(class9, 0);
    for (int code : {45, 46, 47}) {
        SCOPED_TRACE(code);
        show(code, {}, [&](const an::StoreSurface& dw) { EXPECT_EQ(columnSum(dw, "c9b"), class9); });
    }
    // The category table closes with the state's total of every class.
    show(46, {}, [&](const an::StoreSurface& dw) {
        const ui::ReportDocument doc(dw.store(), ui::RenderOptions{95, false});
        bool total = false;
        for (const ui::PlacedCell& c : doc.placedCells(doc.pageCount())) total = total || c.text == "State Total";
        EXPECT_TRUE(total) << "no State Total on the last page";
    });
    // Code 41, primary level: the pupils of the chosen category, under its name.
    std::string terms;
    for (int k = 1; k <= 5; ++k)
        terms += std::string(terms.empty() ? "" : " + ") + "COALESCE(e.C" + std::to_string(k) + "_B, 0)";
    const long long sc = figure(run.tran, "SELECT SUM(" + terms + ") FROM KARVO_Enrolment09 e" + open2012 +
                                              " AND e.ItemIdGroup = 1 AND e.CasteId = 2");
    std::optional<long long> all;
    for (int c : {0, 2}) {
        caste = c;
        show(41, {1}, [&](const an::StoreSurface& dw) {
            const long long boys = columnSum(dw, "y0b");
            if (c == 0) {
                all = boys;
                EXPECT_EQ(dw.objectText("t_caste"), "Social Category/Caste : All Caste");
                return;
            }
            EXPECT_EQ(boys, sc);
            EXPECT_LT(boys, all.value_or(0));
            EXPECT_EQ(dw.objectText("t_caste"), "Social Category/Caste : SC");
        });
    }
}

TEST(Enr41Inventory, AYearOf2012ReadsTheFormsThatHoldIt) {
    for (test::Backend b : test::backends()) runYearOf2012(b);
}

TEST(Enr41Inventory, EveryLeafRetrievesAndSavesTheSameRowsOnEveryBackend) {
    EXPECT_FALSE(test::sameOnEveryBackend(runLeaves).empty());
}

}  // namespace
