// One page of each family of the pre-designed viewer's layouts, on the demo census compiled as the
// docs say (`tavo setup`, then `tavo compile --family school` and `--family village` for two
// years), each report chosen as the options dialog chooses it and shown through the viewer's
// dispatcher, on every backend, and checked as the other golden pages are:
// - the grid: each heading stands over its figures, no word leaves the paper;
// - the figures: every printed value is the stored one, every summary the sum of its column, a
//   figure under a "Total" heading the sum of the figures it totals on its line;
// - the page names its place and selection (the texts of its case);
// - the text of its first page (the first 30 lines) equals its golden text,
//   tests/golden/predesigned.golden (one file for both backends).
// The families are the viewer's layouts grouped by their names and codes (familyOf below); a
// family without a case here fails.
//
// After a change that moves figures or layouts on purpose, write the golden text again and read
// what changed before committing it:
//   cd build/tests && TAVO_GOLDEN_WRITE=1 ./test_golden --gtest_filter='*PredesignedPages*SQLite*'
//   git diff tests/golden/predesigned.golden
// The PDFs stay in golden/predesigned/<backend>/ under the working folder (build/tests) to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "host/libraries.h"
#include "platform/db/text.h"
#include "platform/ui/render.h"
#include "predesigned/launch.h"
#include "predesigned/viewer.h"
#include "tests/golden/page_check.h"
#include "tests/support/demo_session.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::predesigned;
using tavo::test::squeezed;

namespace {

const char* const kGolden = TAVO_SOURCE_DIR "/tests/golden/predesigned.golden";
const size_t kGoldenLines = 30;

// The family of a layout of the viewer's tables: the time series (Dw5_), the village reports
// (codes 81 to 86), the lists of schools, districts and teachers, the variants of a primary stage
// ending at class 4 (a name ending in 7), and the tables of counts by their level prefix. The
// status reports, held by files of their own, belong to none ("").
std::string familyOf(const Row& r) {
    const std::string n = text::lower(r.layout);
    if (n.starts_with("dw5_")) return "Dw5_";
    if (r.code > 80 && r.code < 100) return "village";
    for (const char* list : {"schlist", "sch_incon", "distlist", "tchlist"})
        if (n.find(list) != std::string::npos) return "lists";
    if (n.ends_with("7")) return "7";
    for (const char* prefix : {"dw_s_", "dw_d_", "dw_b_"})
        if (n.starts_with(prefix)) return prefix;
    return "";
}

// A family's page: the report as the dialog chooses it, the layout it reaches, whether a column
// totals others on each line, and what the page says of its place and selection.
struct Page {
    const char* family;
    double code;
    int level;  // 1 state, 2 district, 3 block
    const char* year;  // "" for a time series
    const char* layout;
    bool totalColumn;
    std::vector<std::string> says;
};

const Page kPages[] = {
    {"dw_s_", 12, 1, "2012-13", "dw_s_sch_mgt", true,
     {"(by school category)", "State : DEMO PRADESH", "Academic Year : 2012-13     All phase groups"}},
    {"dw_d_", 37, 2, "2012-13", "dw_d_enr_disb", true,
     {"(block-wise)", "State : DEMO PRADESH", "District:Chanira", "Academic Year : 2012-13     All phase groups     "
                                                           "Management : All     Area : All"}},
    {"dw_b_", 10, 3, "2012-13", "dw_b_sch_cat", true,
     {"(block-wise)", "State : DEMO PRADESH", "Academic Year : 2012-13     Management : All"}},
    {"7", 38, 3, "2011-12", "dw_b_newadm7", true,
     {"primary stage: classes 1 to 4", "State : DEMO PRADESH", "District:Chanira", "Academic Year : 2011-12"}},
    {"Dw5_", 50, 1, "", "Dw5_st_agg", false, {"(year by year)", "State : DEMO PRADESH", "Every compiled academic year"}},
    {"village", 81, 2, "2012-13", "dw_d_vilsummary", false,
     {"(block-wise)", "State : DEMO PRADESH", "District:Chanira", "Academic Year : 2012-13"}},
    {"lists", 11, 3, "2012-13", "dw_b_schlist", false,
     {"(school-wise)", "State : DEMO PRADESH", "Block : Halkotudi (230101)",
      "Academic Year : 2012-13     Primary stage ends at class 5"}},
};

TEST(PredesignedPages, EveryFamilyOfTheViewersLayoutsHasAPageOfItsOwn) {
    std::set<std::string> families, paged;
    for (const Row& r : rows())
        if (const std::string f = familyOf(r); !f.empty()) families.insert(f);
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.family);
        EXPECT_TRUE(paged.insert(p.family).second) << "two pages of one family";
        const auto row = std::find_if(rows().begin(), rows().end(), [&](const Row& r) {
            return r.code == p.code && text::lower(r.layout) == text::lower(p.layout);
        });
        ASSERT_NE(row, rows().end()) << "code " << p.code << " has no row of " << p.layout;
        EXPECT_EQ(familyOf(*row), p.family) << p.layout;
    }
    EXPECT_EQ(families, paged);
}

class PredesignedPages : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        test::qtApp();
        dbx = std::make_unique<test::TestDb>(GetParam());
        ASSERT_NO_FATAL_FAILURE(test::writeDemo(*dbx, test::DemoCensus().of(300)));
        const std::string db = dbx->connectString();
        ASSERT_EQ(test::runTavo({"setup", "--db", db}).code, 0);
        dbx->connect(tran);
        // The state's primary stage ended at class 4 in 2011-12: its reports take the 7 variants.
        ASSERT_EQ(tran.execute("UPDATE KARVO_Cycle SET PrLimit = 4 WHERE Ac_Year = '2011-12'"), 0) << tran.SQLErrText;
        ASSERT_EQ(tran.commit(), 0);
        for (const char* year : {"2011-12", "2012-13"})
            for (const char* family : {"school", "village"}) {
                const test::TavoResult r =
                    test::runTavo({"compile", "--db", db, "--year", year, "--family", family, "--yes", "--quiet"});
                ASSERT_EQ(r.code, 0) << family << " " << year << ": " << r.output;
            }
        host::loadLibraries(registry, host::defaultLayoutRoot());
    }

    std::unique_ptr<test::TestDb> dbx;
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    rt::ScriptedServices ui;
    rt::Context ctx{registry, g, tran, ui};
};

TEST_P(PredesignedPages, EachFamilyPrintsItsFiguresUnderItsHeadingsAndNamesItsPlace) {
    const std::string dir = "golden/predesigned/" + test::backendName(GetParam());
    std::filesystem::create_directories(dir);
    std::map<std::string, std::string> pages;
    for (const Page& p : kPages) {
        SCOPED_TRACE(std::string(p.family) + ": " + p.layout);
        DialogChoices c;
        c.code = p.code;
        c.level = p.level;
        if (*p.year) c.year = p.year;
        ASSERT_EQ(launchSelection(ctx, c), "");
        if (*p.year) {
            ASSERT_EQ(yearRefusal(tran, p.year, p.code > 80), "");
        }
        ui.boxes.clear();
        analytical::StoreSurface dw(ctx);
        ViewerHost host;
        Viewer w(ctx, dw, host);
        w.open(p.code);
        ASSERT_TRUE(w.runPosted());
        for (const auto& b : ui.boxes) ADD_FAILURE() << b.title << ": " << b.text;
        ASSERT_EQ(dw.dataObject(), p.layout);
        ASSERT_GE(w.rows, 2) << "a page of one row shows no sum";
        (void)tran.rollback();

        dw.store().setClock("2026-12-15 08:30:00");
        const ui::ReportDocument doc(dw.store(), ui::RenderOptions{100, false});
        const std::string pdf = dir + "/" + p.layout + ".pdf";
        ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
        EXPECT_GT(test::checkGrid(doc, pdf, std::min(doc.pageCount(), 2)), 0);
        const test::FigureCount n = test::checkFigures(doc, dw.store());
        EXPECT_GT(n.stored, 0);
        // Years do not add up: a time series has no total row.
        if (p.family != std::string("Dw5_")) {
            EXPECT_GT(n.addsUp, 0);
        }
        const test::TotalCount t = test::checkRowTotals(doc, dw.store());
        if (p.totalColumn) {
            EXPECT_GT(t.checked, 0);
        }
        const auto lines = test::pdfLines(pdf, 1);
        std::string page;
        for (const auto& l : lines) page += l + "\n";
        for (const std::string& s : p.says) EXPECT_NE(squeezed(page).find(squeezed(s)), std::string::npos) << s << "\n" << page;

        std::ostringstream block;
        block << "# " << p.layout << ": code " << p.code << " level " << p.level << " " << p.year << ", " << w.rows
              << " rows, " << doc.pageCount() << " page(s)\n";
        for (size_t i = 0; i < lines.size() && i < kGoldenLines; ++i) block << lines[i] << "\n";
        if (lines.size() > kGoldenLines) block << "# ... " << lines.size() - kGoldenLines << " more line(s)\n";
        pages[p.family] = block.str();
    }

    test::checkGoldenPages(kGolden, pages,
                           "# The first page of each family of the pre-designed viewer's layouts on the demo census\n"
                           "# (tests/golden/predesigned_golden_test.cpp). Written in build/tests by\n"
                           "# TAVO_GOLDEN_WRITE=1 ./test_golden --gtest_filter='*PredesignedPages*SQLite*'.\n");
}

INSTANTIATE_TEST_SUITE_P(Backends, PredesignedPages, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
