// Every layout of layouts/, rendered to PDF on made-up rows wide enough to fill its columns: the
// words pdftotext finds in each figure stand within the column heading over them, each heading's
// own words within its box, and no word of any page leaves the paper.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <filesystem>

#include "platform/layout/layout.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "platform/ui/render.h"
#include "tests/ui/qt_app.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

struct Word {
    QRectF box;
    QString text;
};
struct PdfPage {
    QSizeF size;
    std::vector<Word> words;
};

std::vector<PdfPage> pdfWords(const std::string& pdf, int last) {
    QProcess p;
    p.start("pdftotext", {"-bbox", "-f", "1", "-l", QString::number(last), QString::fromStdString(pdf), "-"});
    if (!p.waitForFinished(60000)) return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<PdfPage> pages;
    static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression word(R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
    for (const QString& line : out.split('\n')) {
        if (auto m = page.match(line); m.hasMatch()) pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        if (auto m = word.match(line); m.hasMatch() && !pages.empty())
            pages.back().words.push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                                          m.captured(5)});
    }
    return pages;
}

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
            else if (ct != l.codeTables.end()) v.emplace_back(static_cast<long long>(1 + r % 3));
            else if (c.type == "number") v.emplace_back(static_cast<long long>(1234567 + 1013 * r));
            else v.emplace_back("Made-up name " + std::to_string(r / 4) + "-" + std::to_string(r % 4));
        }
        rows.push_back(std::move(v));
    }
    return rows;
}

bool within(const QRectF& inner, const QRectF& outer, double tol = 0.6) {
    return inner.left() >= outer.left() - tol && inner.right() <= outer.right() + tol;
}

}  // namespace

TEST(GoldenGrid, EveryLayoutHeadsItsFiguresAndStaysOnThePage) {
    test::qtApp();
    rt::Registry reg;
    for (const auto& d : std::filesystem::directory_iterator(TAVO_SOURCE_DIR "/layouts"))
        if (d.is_directory()) reg.addLayoutFolder(d.path().string(), d.path().filename().string());
    const std::string dir = "golden/grid";
    std::filesystem::create_directories(dir);
    int layouts = 0, headingsChecked = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(TAVO_SOURCE_DIR "/layouts")) {
        if (e.path().extension() != ".yaml") continue;
        // The host_lists generator writes each table again for a management group ("_G"), a time
        // series ("_Ts") and the regular and para teachers ("_Regu", "_Para") under the same
        // headings: the plain member stands for them.
        if (e.path().parent_path().filename() == "host_lists") {
            const std::string stem = e.path().stem().string();
            if (stem.ends_with("_G") || stem.ends_with("_Ts") || stem.find("_Regu") != std::string::npos ||
                stem.find("_Para") != std::string::npos)
                continue;
        }
        SCOPED_TRACE(e.path().string());
        Layout l = loadLayoutFile(e.path().string());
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
        ASSERT_EQ(ui::writePdf(doc, pdf), "");
        const int pages = std::min(doc.pageCount(), 3);
        const auto pdfPages = pdfWords(pdf, pages);
        ASSERT_EQ(static_cast<int>(pdfPages.size()), pages);
        for (int p = 1; p <= pages; ++p) {
            SCOPED_TRACE("page " + std::to_string(p));
            const PdfPage& pg = pdfPages[static_cast<size_t>(p - 1)];
            ASSERT_FALSE(pg.words.empty());
            const QRectF paper(QPointF(0, 0), pg.size);
            for (const auto& w : pg.words)
                EXPECT_TRUE(paper.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box)) << "off the page: " << w.text.toStdString();
            const auto cells = doc.placedCells(p);
            auto wordsIn = [&](const QRectF& box) {
                std::vector<const Word*> out;
                for (const auto& w : pg.words)
                    if (box.contains(w.box.center())) out.push_back(&w);
                return out;
            };
            for (const auto& h : cells) {
                if (!h.heading || h.first < 0) continue;
                for (const Word* w : wordsIn(h.box))
                    EXPECT_TRUE(within(w->box, h.box)) << "heading " << h.text.toStdString() << " runs out of its box";
                for (const auto& c : cells) {
                    if (c.heading || c.first < 0 || c.first < h.first || c.last > h.last || c.text.trimmed().isEmpty()) continue;
                    const auto words = wordsIn(c.box);
                    EXPECT_FALSE(words.empty()) << "no word of " << c.text.toStdString() << " where it is placed";
                    for (const Word* w : words)
                        EXPECT_TRUE(within(w->box, h.box))
                            << w->text.toStdString() << " is not under its heading " << h.text.toStdString();
                    ++headingsChecked;
                }
            }
        }
    }
    EXPECT_GT(layouts, 25);
    EXPECT_GT(headingsChecked, 1000);
}

// A free line longer than the page wraps its last cells in the room left; no word is cut off.
TEST(GoldenGrid, LongFreeLineWrapsOnThePage) {
    test::qtApp();
    const std::string words = "every word of this text must be printed on the paper and none of them may be lost";
    Layout l = parseLayout("name: longline\ncolumns: [a]\ngrid: [a]\nbands:\n  header:\n"
                           "    - {text: \"" + words + "\"}\n    - {text: \"" + words + "\"}\n"
                           "    - {text: \"" + words + "\"}\n  detail:\n    - {column: a}\n",
                           "longline.yaml");
    DataStore s(nullptr);
    s.loadSaved(l, {}, {{db::Value(1LL)}});
    ui::ReportDocument doc(s);
    std::filesystem::create_directories("golden/grid");
    const std::string pdf = "golden/grid/longline.pdf";
    ASSERT_EQ(ui::writePdf(doc, pdf), "");
    const auto pages = pdfWords(pdf, 1);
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
            EXPECT_LT(both.width() * both.height(), 1.0) << pages[0].words[i].text.toStdString() << " runs into "
                                                          << pages[0].words[j].text.toStdString();
        }
}
