// Every layout file, hand-written (layouts/) or generated (build/layouts/), and the layouts built at lookup (of those
// one member of each kind), rendered to PDF on made-up rows wide enough to fill its columns: the words pdftotext finds
// in each figure stand within the column heading over them, each heading's own words within its box, and no word of any
// page leaves the paper. Each sweep is split into shards (a layout to the shard its name picks, tests/support/shard.h)
// that ctest runs side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "host/generated_layouts.h"
#include "host/libraries.h"
#include "platform/layout/layout.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "platform/ui/render.h"
#include "tests/golden/page_check.h"
#include "tests/support/shard.h"
#include "tests/ui/qt_app.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

// Rows that fill every column: texts of a few words, numbers of seven digits; a number column
// with a code table takes its codes.
std::vector<db::Values> madeUpRows(const Layout& l, int n) {
    std::vector<db::Values> rows;
    for (int r = 0; r < n; ++r) {
        db::Values v;
        for (const auto& c : l.columns) {
            const auto ct = l.codeTables.find(c.name);
            if (ct != l.codeTables.end() && !ct->second.values.empty())
                v.push_back(ct->second.values[static_cast<size_t>(r) % ct->second.values.size()].first);
            else if (ct != l.codeTables.end())
                v.emplace_back(static_cast<long long>(1 + r % 3));
            else if (c.type == "number")
                v.emplace_back(static_cast<long long>(1234567 + 1013 * r));
            else
                v.emplace_back("Made-up name " + std::to_string(r / 4) + "-" + std::to_string(r % 4));
        }
        rows.push_back(std::move(v));
    }
    return rows;
}

}  // namespace

// Renders a layout on made-up rows and checks its grid on its first three pages; each test checks
// the layouts of its shard.
class GoldenGridLayouts : public ::testing::TestWithParam<test::Shard> {
protected:
    void SetUp() override {
        test::qtApp();
        host::loadLibraries(reg, TAVO_SOURCE_DIR "/layouts");
        std::filesystem::create_directories(dir);
    }
    void check(Layout l) {
        ++layouts;
        ArgValues args;
        for (const auto& a : l.arguments)
            args.emplace_back(a.type == ArgType::String ? ArgValue(std::string("2012-13")) : ArgValue(db::Value()));
        DataStore s(&reg);
        const std::string name = l.name;
        s.loadSaved(l, args, madeUpRows(l, 40));
        s.setClock("2026-12-15 08:30:00");
        ui::ReportDocument doc(s);
        const std::string pdf = dir + "/" + name + ".pdf";
        ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
        headingsChecked += test::checkGrid(doc, pdf, std::min(doc.pageCount(), 3));
    }
    rt::Registry reg;
    const std::string dir = "golden/grid";
    int layouts = 0, headingsChecked = 0;
};

TEST_P(GoldenGridLayouts, EveryLayoutFileHeadsItsFiguresAndStaysOnThePage) {
    int files = 0;
    for (const char* root : {TAVO_SOURCE_DIR "/layouts", TAVO_GENERATED_LAYOUTS})
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (e.path().extension() != ".yaml") continue;
            ++files;
            if (!GetParam().holds(e.path().filename().string())) continue;
            SCOPED_TRACE(e.path().string());
            check(loadLayoutFile(e.path().string()));
        }
    EXPECT_GT(files, 25);
    EXPECT_GT(layouts, 0);
    EXPECT_GT(headingsChecked, 1000 / GetParam().count);
}

// The layouts built at lookup. Of the school layouts one member of each family (its columns) and
// the first member of each kind (its text and arguments); of the others the plain member of each
// table: the "_G" (a management group), "_Ts" (years as rows), "_Regu" and "_Para" (regular and
// para teachers) members repeat its headings.
TEST_P(GoldenGridLayouts, EveryKindOfBuiltLayoutHeadsItsFiguresAndStaysOnThePage) {
    const auto school = host::LayoutFamilies::load(TAVO_GENERATED_LAYOUTS "/host/school.families");
    std::set<std::string> stems, kinds;
    int chosen = 0;
    for (const auto& name : reg.layoutNames()) {
        if (reg.findLayout(name)) continue;  // a file
        if (const auto m = school.memberOf(name)) {
            const bool newStem = stems.insert(m->first).second, newKind = kinds.insert(m->second).second;
            if (!newStem && !newKind) continue;
        } else if (name.ends_with("_G") || name.ends_with("_Ts") || name.find("_Regu") != std::string::npos ||
                   name.find("_Para") != std::string::npos) {
            continue;
        }
        ++chosen;  // chosen over every name, then checked in its shard
        if (!GetParam().holds(name)) continue;
        SCOPED_TRACE(name);
        const auto text = reg.generatedLayout(name);
        ASSERT_TRUE(text) << name;
        check(parseLayout(*text, name + ".yaml"));
    }
    EXPECT_GT(chosen, 500);
    EXPECT_GT(layouts, 0);
    EXPECT_GT(headingsChecked, 10000 / GetParam().count);
}

// Twelve shards: on a loaded machine the whole of either sweep took eight to ten minutes.
INSTANTIATE_TEST_SUITE_P(Shards, GoldenGridLayouts, ::testing::ValuesIn(test::shards(12)),
                         [](const auto& i) { return i.param.name(); });

// A free line longer than the page wraps its last cells in the room left; no word is cut off.
TEST(GoldenGrid, LongFreeLineWrapsOnThePage) {
    test::qtApp();
    const std::string words = "every word of this text must be printed on the paper and none of them may be lost";
    Layout l = parseLayout(
        "name: longline\ncolumns: [a]\ngrid: [a]\nbands:\n  header:\n"
        "    - {text: \"" +
            words + "\"}\n    - {text: \"" + words +
            "\"}\n"
            "    - {text: \"" +
            words + "\"}\n  detail:\n    - {column: a}\n",
        "longline.yaml");
    DataStore s(nullptr);
    s.loadSaved(l, {}, {{db::Value(1LL)}});
    ui::ReportDocument doc(s);
    std::filesystem::create_directories("golden/grid");
    const std::string pdf = "golden/grid/longline.pdf";
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    const auto pages = test::pdfWords(pdf, 1);
    ASSERT_EQ(pages.size(), 1u);
    const QRectF paper(QPointF(0, 0), pages[0].size);
    int printed = 0;
    for (const auto& w : pages[0].words) {
        EXPECT_TRUE(paper.contains(w.box)) << w.text.toStdString();
        printed += w.text == "lost";
    }
    EXPECT_EQ(printed, 3);
    for (size_t i = 0; i < pages[0].words.size(); ++i)
        for (size_t j = i + 1; j < pages[0].words.size(); ++j) {
            const QRectF both = pages[0].words[i].box.intersected(pages[0].words[j].box);
            EXPECT_LT(both.width() * both.height(), 1.0)
                << pages[0].words[i].text.toStdString() << " runs into " << pages[0].words[j].text.toStdString();
        }
}
