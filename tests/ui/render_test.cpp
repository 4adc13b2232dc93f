#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/layout/layout.h"
#include "platform/layout/store.h"
#include "platform/ui/render.h"
#include "platform/ui/render_core.h"
#include "tests/support/file_limit.h"
#include "tests/support/testdb.h"
#include "tests/ui/qt_app.h"

using namespace tavo;

namespace {

// Three districts of ten schools, each district on a page of its own.
const char* kTabular = R"YAML(name: r_enrolment
orientation: portrait
arguments:
  - {name: TYear, type: string}
columns:
  - {name: dist, type: string}
  - {name: school, type: string}
  - {name: boys, type: number}
  - {name: girls, type: number}
computed:
  - {name: total, expression: "boys + girls"}
groups:
  - by: [dist]
    newpage: yes
    header:
      - {text: "District :"}
      - {column: dist}
    trailer:
      - {text: "District Total", over: school}
      - {expression: "Sum(boys for group 1)", align: right, over: boys}
      - {expression: "Sum(girls for group 1)", align: right, over: girls}
      - {expression: "Sum(total for group 1)", format: "#,##0", align: right, over: c_total}
grid: [school, boys, girls, c_total]
bands:
  header:
    - {text: "S c h o o l s   b y   D i s t r i c t\rand by sex", name: title_t, align: center}
    - {text: "Year  :", row: 1}
    - {expression: "TYear", row: 1}
    - {text: "School", row: 2, over: school}
    - {text: "Enrolment", row: 2, over: [boys, c_total]}
    - {text: "", row: 3, over: school}
    - {text: "Boys", row: 3, over: boys}
    - {text: "Girls", row: 3, over: girls}
    - {text: "Total", row: 3, over: c_total}
  detail:
    - {column: school}
    - {column: boys, align: right}
    - {column: girls, align: right}
    - {expression: "total", name: c_total, format: "#,##0", align: right}
  summary:
    - {text: "All Districts", over: school}
    - {expression: "Sum(boys)", align: right, over: boys}
    - {expression: "Sum(girls)", align: right, over: girls}
    - {expression: "Sum(total)", format: "#,##0", align: right, over: c_total}
  footer:
    - {expression: "'Page ' + Page() + ' of ' + PageCount()", name: page_t, align: right}
)YAML";

// 123456 -> "123,456"
std::string thousands(long long v) {
    const std::string digits = std::to_string(v);
    std::string s;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
        s += digits[i];
    }
    return s;
}

long long boysOf(int i) { return 7LL * i * i; }  // 7 .. 6300: figures of different widths

void loadTabular(layout::DataStore& s) {
    std::vector<db::Values> rows;
    for (int i = 1; i <= 30; ++i)
        rows.push_back({db::Value("D" + std::to_string((i - 1) / 10 + 1)), db::Value("School-" + std::to_string(i)),
                        db::Value(boysOf(i)), db::Value(10000LL + i)});
    s.loadSaved(layout::parseLayout(kTabular, "r_enrolment.yaml"), {layout::ArgValue("2012-13")}, rows);
}

std::string run(const std::string& cmd) {
    std::string out;
    FILE* f = ::popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    ::pclose(f);
    return out;
}

std::string pageText(const std::string& pdf, int page) {
    return run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -");
}

int pdfPages(const std::string& pdf) {
    const std::string info = run("pdfinfo '" + pdf + "'");
    std::smatch m;
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

std::vector<Word> pageWords(const std::string& pdf, int page) {
    const std::string html = run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                                 pdf + "' -");
    std::vector<Word> out;
    const std::regex re(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    return out;
}

// TAVO_RENDER_OUT=DIR keeps each test's PDF as DIR/<test>.pdf, to look at.
class Render : public test::UiTest {
protected:
    void TearDown() override {
        if (const char* out = std::getenv("TAVO_RENDER_OUT"); out && std::ifstream(pdf).good()) {
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '_');
            std::ifstream in(pdf, std::ios::binary);
            std::ofstream(std::string(out) + "/" + name + ".pdf", std::ios::binary) << in.rdbuf();
        }
        test::UiTest::TearDown();
    }
    test::TempDir dir;
    layout::DataStore store;
    std::string pdf = dir.file("report.pdf");
};

TEST_F(Render, TabularPagesCarryHeadingsFiguresAndPageNumbers) {
    loadTabular(store);
    const ui::ReportDocument doc(store);
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_NEAR(doc.pageSizePoints().width(), 595.3, 0.1);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    ASSERT_EQ(pdfPages(pdf), 3);
    for (int p = 1; p <= 3; ++p) {
        const std::string t = pageText(pdf, p);
        SCOPED_TRACE("page " + std::to_string(p));
        // The page header and the column headings stand on every page.
        // Letter-spaced as written (the raw text shows each blank run as one blank).
        EXPECT_NE(run("pdftotext -raw -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + pdf + "' -")
                      .find("S c h o o l s b y D i s t r i c t"),
                  std::string::npos);
        EXPECT_NE(t.find("and by sex"), std::string::npos);
        EXPECT_NE(t.find("Enrolment"), std::string::npos);
        EXPECT_NE(t.find("2012-13"), std::string::npos);
        EXPECT_NE(t.find("Page " + std::to_string(p) + " of 3"), std::string::npos);
        EXPECT_NE(t.find("District :"), std::string::npos);
        EXPECT_NE(t.find("D" + std::to_string(p)), std::string::npos);
    }
    // Group totals per page, the summary on the last page only.
    for (int p = 1; p <= 3; ++p) {
        long long boys = 0, girls = 0;
        for (int i = (p - 1) * 10 + 1; i <= p * 10; ++i) boys += boysOf(i), girls += 10000 + i;
        const std::string t = pageText(pdf, p);
        const std::string total = thousands(boys + girls);
        EXPECT_TRUE(std::regex_search(t, std::regex("District Total\\s+" + std::to_string(boys) + "\\s+" +
                                                    std::to_string(girls) + "\\s+" + total)))
            << "page " << p << ":\n" << t;
        EXPECT_EQ(t.find("All Districts") != std::string::npos, p == 3);
    }
    long long all = 0;
    for (int i = 1; i <= 30; ++i) all += boysOf(i);
    EXPECT_TRUE(std::regex_search(pageText(pdf, 3), std::regex("All Districts\\s+" + std::to_string(all) + "\\s+300465")));
}

TEST_F(Render, FiguresAreRightAlignedUnderTheirHeadings) {
    loadTabular(store);
    const ui::ReportDocument doc(store);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    const auto words = pageWords(pdf, 1);
    std::vector<Word> boys;
    const Word* heading = nullptr;
    for (const auto& w : words) {
        for (int i = 1; i <= 10; ++i)
            if (w.text == std::to_string(boysOf(i))) boys.push_back(w);
        if (w.text == "Boys") heading = &w;
    }
    ASSERT_EQ(boys.size(), 10u);
    ASSERT_NE(heading, nullptr);
    double minX = boys[0].xMin, maxX = boys[0].xMin;
    for (const auto& w : boys) {
        EXPECT_NEAR(w.xMax, boys[0].xMax, 0.6) << w.text;  // one right edge
        minX = std::min(minX, w.xMin);
        maxX = std::max(maxX, w.xMin);
    }
    EXPECT_GT(maxX - minX, 5);  // widths differ, so the common edge is the alignment's doing
    // The heading stands over its own column: it overlaps the widest figure, not a neighbour.
    EXPECT_LT(heading->xMin, boys[0].xMax);
    EXPECT_GT(heading->xMax, minX);
    EXPECT_LT(heading->yMax, boys[0].yMin);
}

TEST_F(Render, RowAtFindsTheRowUnderAPoint) {
    loadTabular(store);
    const ui::ReportDocument doc(store);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    // Where pdftotext finds a school's name, the document finds its row; on the group's
    // header or trailer, none.
    int found = 0;
    for (const auto& w : pageWords(pdf, 2)) {
        const QPointF centre((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2);
        if (w.text.rfind("School-", 0) == 0) {
            EXPECT_EQ(doc.rowAt(2, centre), std::stoll(w.text.substr(7))) << w.text;
            ++found;
        }
        if (w.text == "District" || w.text == "Total") {
            EXPECT_EQ(doc.rowAt(2, centre), 0);
        }
    }
    EXPECT_EQ(found, 10);
    EXPECT_EQ(doc.rowAt(2, QPointF(300, 5)), 0);  // in the margin
    EXPECT_EQ(doc.rowAt(9, QPointF(300, 300)), 0);
    EXPECT_EQ(doc.pageRows(2), std::make_pair(11LL, 20LL));
}

TEST_F(Render, SkippedPagesAreLeftOut) {
    loadTabular(store);
    const ui::ReportDocument doc(store);
    ASSERT_EQ(ui::writePdf(doc, pdf, [](int p) { return p != 2; }).error(), "");
    ASSERT_EQ(pdfPages(pdf), 1);
    EXPECT_NE(pageText(pdf, 1).find("Page 2 of 3"), std::string::npos);
    const std::string none = dir.file("none.pdf");
    EXPECT_NE(ui::writePdf(doc, none, [](int) { return true; }).error(), "");
    EXPECT_FALSE(std::ifstream(none).good());
    EXPECT_NE(ui::writePdf(doc, dir.file("no/such/dir/x.pdf")).error(), "");
}

// A disk that fills up in the middle of a long report: the failed write is told as the cause,
// by our writer and by Qt's (a page with a picture), not the page that could not be begun after it.
TEST_F(Render, ADiskFullInTheMiddleOfAReportNamesTheCause) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(30, 30, 200));
    ASSERT_TRUE(logo.save(QString::fromStdString(dir.file("logo.png"))));
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "Qt's writer" : "our writer");
        const std::string yaml = std::string("name: r_long\ncolumns:\n  - {name: school, type: string}\ngrid: [school]\n") +
                                 "bands:\n  header:\n" + (picture ? "    - {picture: \"logo.png\"}\n" : "") +
                                 "    - {text: \"Schools\", name: title_t, row: 1}\n  detail:\n    - {column: school}\n";
        std::vector<db::Values> rows;
        for (int i = 1; i <= 3000; ++i) rows.push_back({db::Value("School number " + std::to_string(i))});
        store.loadSaved(layout::parseLayout(yaml, dir.file("r_long.yaml")), {}, rows);
        const ui::ReportDocument doc(store);
        ASSERT_GT(doc.pageCount(), 20);
        std::string problem;
        {
            const test::FileSizeLimit full(4096);
            problem = ui::writePdf(doc, pdf).error();
        }
        EXPECT_NE(problem.find("cannot write " + pdf), std::string::npos) << problem;
        EXPECT_NE(problem.find(std::strerror(EFBIG)), std::string::npos) << problem;
        EXPECT_FALSE(std::filesystem::exists(pdf));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // the picture alone: no temporary file
    }
}

TEST_F(Render, AFailedPdfSaveReportsItAndKeepsTheOldFile) {
    loadTabular(store);
    const ui::ReportDocument doc(store);
    std::ofstream(pdf) << "old contents";
    std::string problem;
    {
        const test::FileSizeLimit full(4096);  // the disk fills up in the first page
        problem = ui::writePdf(doc, pdf).error();
    }
    EXPECT_NE(problem.find("cannot write " + pdf), std::string::npos) << problem;
    EXPECT_NE(problem.find(std::strerror(EFBIG)), std::string::npos) << problem;  // the cause, named
    std::ifstream in(pdf);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary file left
    EXPECT_NE(ui::writePdf(doc, "/dev/full").error().find("cannot write /dev/full"), std::string::npos);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    EXPECT_EQ(pdfPages(pdf), 3);
}

TEST_F(Render, PrintsThroughAPrinterLeavingOutSkippedPages) {
    loadTabular(store);
    const ui::ReportDocument doc(store);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    ASSERT_EQ(ui::printDocument(doc, printer, [](int p) { return p == 2; }).error(), "");
    ASSERT_EQ(pdfPages(pdf), 2);
    EXPECT_NE(pageText(pdf, 1).find("Page 1 of 3"), std::string::npos);
    EXPECT_NE(pageText(pdf, 2).find("Page 3 of 3"), std::string::npos);
    EXPECT_NE(pageText(pdf, 2).find("All Districts"), std::string::npos);
}

TEST_F(Render, ZoomScalesTheContentsOntoMorePages) {
    layout::Layout l = layout::parseLayout(kTabular, "r.yaml");
    l.groups.front().newPage = false;
    std::vector<db::Values> rows;
    for (int i = 1; i <= 120; ++i)
        rows.push_back({db::Value("D1"), db::Value("S" + std::to_string(i)), db::Value(1LL), db::Value(2LL)});
    store.loadSaved(l, {}, rows);
    const ui::ReportDocument normal(store, {100, true}), large(store, {200, true}), small(store, {50, true});
    EXPECT_EQ(normal.pageCount(), 2);
    EXPECT_GE(large.pageCount(), 2 * normal.pageCount() - 1);
    EXPECT_EQ(small.pageCount(), 1);
}

TEST_F(Render, ReportWithoutRowsHasOnePage) {
    store.loadSaved(layout::parseLayout(kTabular, "r.yaml"), {}, {});
    const ui::ReportDocument doc(store);
    EXPECT_EQ(doc.pageCount(), 1);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    const std::string t = pageText(pdf, 1);
    EXPECT_NE(t.find("Page 1 of 1"), std::string::npos);
    EXPECT_NE(t.find("All Districts"), std::string::npos);
}

TEST_F(Render, PaintsAPageIntoAnImage) {
    loadTabular(store);
    const ui::ReportDocument doc(store);
    QImage img(420, 595, QImage::Format_RGB32);
    img.fill(Qt::gray);
    QPainter p(&img);
    doc.paintPage(p, 1, QRectF(0, 0, img.width(), img.height()));
    p.end();
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white));  // the page is painted over the target
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 100;
    EXPECT_GT(dark, 200);  // and has text on it
    if (const char* out = std::getenv("TAVO_RENDER_OUT")) img.save(QString(out) + "/painted-page1.png");
}

}  // namespace

namespace {

// Cards of two sections side by side under a full-width one.
const char* kCards = R"YAML(name: r_cards
style: freeform
arguments:
  - {name: TYear, type: string}
columns:
  - {name: blkname, type: string}
  - {name: schools, type: number}
  - {name: boys, type: number}
  - {name: girls, type: number}
sections:
  - {name: ident, title: "Identification"}
  - {name: left, title: "Schools", side: left, widths: [3, 1]}
  - {name: right, title: "Enrolment", side: right}
  - {name: staff, title: "Teachers && staff", side: left}
bands:
  header:
    - {expression: "'BLOCK REPORT CARD : ' + TYear", align: center}
  detail:
    - {text: "Block", section: ident}
    - {column: blkname, section: ident}
    - {text: "Number of schools", section: left}
    - {column: schools, format: "#,##0", section: left}
    - {text: "Grade", section: right}
    - {text: "Boys", section: right, align: center}
    - {text: "Girls", section: right, align: center}
    - {text: "I", section: right, row: 1}
    - {column: boys, section: right, row: 1}
    - {column: girls, section: right, row: 1}
    - {text: "Female teachers", section: staff, row: 3}
    - {text: "End of card", row: 0}
  footer:
    - {expression: "'Page ' + Page() + ' of ' + PageCount()", align: right}
)YAML";

TEST_F(Render, FreeformCardsKeepTogetherWithSectionsSideBySide) {
    std::vector<db::Values> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back({db::Value("Block-" + std::to_string(i)), db::Value(1000LL + i), db::Value(20LL * i), db::Value(30LL * i)});
    store.loadSaved(layout::parseLayout(kCards, "r_cards.yaml"), {layout::ArgValue("2010-11")}, rows);
    const ui::ReportDocument doc(store);
    ASSERT_GE(doc.pageCount(), 2);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    std::map<std::string, int> pageOf;  // first page each text is seen on
    std::map<std::string, Word> first;
    for (int p = 1; p <= doc.pageCount(); ++p)
        for (const auto& w : pageWords(pdf, p)) {
            pageOf.emplace(w.text, p);
            first.emplace(w.text + "@" + std::to_string(p), w);
        }
    for (int i = 1; i <= 40; ++i) {
        // A card is never split: its block name and its enrolment stand on one page.
        ASSERT_TRUE(pageOf.count("Block-" + std::to_string(i))) << i;
        EXPECT_EQ(pageOf["Block-" + std::to_string(i)], pageOf[std::to_string(30 * i)]) << "card " << i;
        EXPECT_TRUE(pageOf.count(thousands(1000 + i)));
    }
    const Word& left = first.at("Schools@1");
    const Word& right = first.at("Enrolment@1");
    EXPECT_NEAR(left.yMin, right.yMin, 0.5);  // side by side
    EXPECT_LT(left.xMax, doc.pageSizePoints().width() / 2);
    EXPECT_GT(right.xMin, doc.pageSizePoints().width() / 2);
    EXPECT_LT(first.at("Identification@1").yMax, left.yMin);
    // A second left section stands under the first, beside the right one, its title as a text.
    const Word& staff = first.at("staff@1");
    EXPECT_LT(staff.xMax, doc.pageSizePoints().width() / 2);
    EXPECT_GT(staff.yMin, left.yMax);
    EXPECT_NE(pageText(pdf, 1).find("Teachers & staff"), std::string::npos);
    // Its first row (numbered through the card) is its first line, right under its title.
    EXPECT_LT(first.at("Female@1").yMin - staff.yMax, 6);
    EXPECT_NE(pageText(pdf, 1).find("BLOCK REPORT CARD : 2010-11"), std::string::npos);
}

}  // namespace

namespace {

struct GraphCase {
    const char* type;
    const char* series;  // "" = one series
    std::vector<std::string> texts;  // on the page
    std::pair<std::string, std::string> leftOf = {};  // every first word stands left of every second
};

class RenderGraph : public Render, public ::testing::WithParamInterface<GraphCase> {};

TEST_P(RenderGraph, ChartShowsTitleCategoriesAndLabels) {
    const GraphCase& c = GetParam();
    std::string yaml = std::string(R"YAML(name: r_graph
style: graph
orientation: landscape
columns:
  - {name: dist, type: string}
  - {name: sex, type: string}
  - {name: pupils, type: number}
graph:
  type: )YAML") + c.type + R"YAML(
  title: "Enrolment by District"
  category: "dist"
  value: "pupils"
  categoryaxis: "District"
  valueaxis: "Pupils"
)YAML" + (std::string(c.series).empty() ? "" : std::string("  series: \"") + c.series + "\"\n  seriesaxis: \"Sex of pupils\"\n") + R"YAML(bands:
  header:
    - {text: "G r a p h   o f   E n r o l m e n t", align: center}
  footer:
    - {expression: "'Page ' + Page() + ' of ' + PageCount()", align: right}
)YAML";
    std::vector<db::Values> rows;
    const char* dists[] = {"Chanira", "Halkotudi", "Purtalsar"};
    for (int i = 0; i < 3; ++i)
        for (const char* sex : {"Boys", "Girls"})
            rows.push_back({db::Value(dists[i]), db::Value(sex), db::Value(100LL * (i + 1) + (sex[0] == 'G' ? 50 : 0))});
    store.loadSaved(layout::parseLayout(yaml, "r_graph.yaml"), {}, rows);
    const ui::ReportDocument doc(store);
    EXPECT_EQ(doc.pageCount(), 1);
    // A graph without a title text is named by its chart's title (a PDF's Title, a print job).
    EXPECT_EQ(doc.title(), "Enrolment by District");
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    const std::string t = pageText(pdf, 1);
    for (const auto& want : c.texts) EXPECT_NE(t.find(want), std::string::npos) << want << " in\n" << t;
    EXPECT_NE(t.find("Page 1 of 1"), std::string::npos);
    if (!c.leftOf.first.empty()) {
        double rightmostFirst = 0, leftmostSecond = 1e9;
        int firsts = 0, seconds = 0;
        for (const auto& w : pageWords(pdf, 1)) {
            if (w.text == c.leftOf.first) rightmostFirst = std::max(rightmostFirst, w.xMax), ++firsts;
            if (w.text == c.leftOf.second) leftmostSecond = std::min(leftmostSecond, w.xMin), ++seconds;
        }
        EXPECT_GT(firsts, 0);
        EXPECT_GT(seconds, 0);
        EXPECT_LT(rightmostFirst, leftmostSecond);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, RenderGraph,
    ::testing::Values(
        GraphCase{"column", "", {"Enrolment by District", "Chanira", "Halkotudi", "Purtalsar", "District", "Pupils"}},
        GraphCase{"bar", "sex", {"Enrolment by District", "Chanira", "Purtalsar", "Boys", "Girls", "Pupils", "Sex of pupils"}},
        // One series: each slice shows its share of the whole (250 + 450 + 650 = 1350).
        GraphCase{"pie", "", {"Enrolment by District", "18.52%", "33.33%", "48.15%", "Chanira", "Purtalsar"}},
        // Several series: a pie each, side by side, its slices labelled with its series; the
        // legend, headed by the category label, names the categories.
        GraphCase{"pie", "sex", {"Enrolment by District", "Chanira", "Purtalsar", "District"}, {"Boys", "Girls"}}),
    [](const auto& info) { return std::string(info.param.type) + (std::string(info.param.series).empty() ? "" : "_by_series"); });

// Series whose names begin alike are each named whole in the legend, on as many lines as they
// need: none is cut to a text another shares.
// Names too long for their share of the axis go on over lines of their own, never cut.
TEST_F(Render, LongCategoryNamesOfAChartAreShownWhole) {
    const char* names[] = {"Department of Education",
                           "Tribal/Social Welfare Department",
                           "Local Body",
                           "Private Aided",
                           "Private Unaided",
                           "Others",
                           "Central Government",
                           "Unrecognised",
                           "No Response"};
    std::vector<db::Values> rows;
    for (const char* n : names) rows.push_back({db::Value(n), db::Value(10LL)});
    store.loadSaved(layout::parseLayout(R"YAML(name: r_cats
style: graph
orientation: landscape
columns: [{name: mgt, type: string}, {name: schools, type: number}]
graph: {type: column, title: "Schools", category: "mgt", value: "schools"}
)YAML",
                                        "r_cats.yaml"),
                    {}, rows);
    const ui::ReportDocument doc(store);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    std::multiset<std::string> words;
    for (const auto& w : pageWords(pdf, 1)) words.insert(w.text);
    for (const char* n : names) {
        std::istringstream in(n);
        for (std::string w; in >> w;) EXPECT_TRUE(words.count(w)) << w << " of " << n;
    }
    for (const auto& w : words) EXPECT_EQ(w.find("..."), std::string::npos) << w;
}

TEST_F(Render, EverySeriesOfAChartIsNamedWholeInItsLegend) {
    const std::string yaml = R"YAML(name: r_graph
style: graph
columns:
  - {name: dist, type: string}
  - {name: kind, type: string}
  - {name: teachers, type: number}
graph:
  type: column
  title: "Teachers"
  category: "dist"
  series: "kind"
  value: "teachers"
)YAML";
    const std::vector<std::string> kinds = {"Primary only",
                                            "Primary with Upper Primary",
                                            "Primary with Upper Primary and Sec./Hr. Sec.",
                                            "Upper Primary only",
                                            "Upper Primary with Sec./Hr. Sec.",
                                            "Primary with Upper Primary and Sec.",
                                            "Upper Primary with Sec.",
                                            "No Response"};
    std::vector<db::Values> rows;
    for (const char* d : {"Chanira", "Halkotudi"})
        for (size_t k = 0; k < kinds.size(); ++k)
            rows.push_back({db::Value(d), db::Value(kinds[k]), db::Value(static_cast<long long>(10 * k + 5))});
    store.loadSaved(layout::parseLayout(yaml, "r_graph.yaml"), {}, rows);
    const ui::ReportDocument doc(store);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    std::string flat;
    for (char c : pageText(pdf, 1)) flat += c == '\n' ? ' ' : c;
    for (const auto& k : kinds) EXPECT_NE(flat.find(k), std::string::npos) << k << " in\n" << flat;
    EXPECT_EQ(flat.find("..."), std::string::npos) << flat;
}

TEST(RenderLoad, GraphSettingsAreCheckedWhenTheLayoutLoads) {
    const std::string base = "name: g\nstyle: graph\ncolumns: [a, b]\n";
    EXPECT_THROW(layout::parseLayout(base, "g.yaml"), layout::LayoutError);  // a graph layout needs its graph
    EXPECT_THROW(layout::parseLayout(base + "graph: {type: donut, category: a, value: b}\n", "g.yaml"), layout::LayoutError);
    EXPECT_THROW(layout::parseLayout(base + "graph: {category: a, value: nosuch}\n", "g.yaml"), layout::LayoutError);
    EXPECT_THROW(layout::parseLayout(base + "graph: {category: a}\n", "g.yaml"), layout::LayoutError);
    EXPECT_THROW(layout::parseLayout("name: p\npaper: b5\n", "p.yaml"), layout::LayoutError);
    EXPECT_THROW(layout::parseLayout("name: p\norientation: sideways\n", "p.yaml"), layout::LayoutError);
    const layout::Layout l = layout::parseLayout(base + "paper: letter\ngraph: {type: pie, category: a, value: b}\n", "g.yaml");
    ASSERT_TRUE(l.graph.has_value());
    EXPECT_EQ(l.graph->type, layout::GraphType::Pie);
    EXPECT_EQ(l.paper, "letter");
}

}  // namespace

namespace {

class RenderComposite : public Render, public ::testing::WithParamInterface<test::Backend> {};

TEST_P(RenderComposite, NestedReportsFollowEachOtherWithTheirOwnPages) {
    test::TestDb db(GetParam());
    db::Transaction tran;
    db.connect(tran);
    ASSERT_EQ(tran.executeImmediate("CREATE TABLE r_pupils (dist VARCHAR(10), school VARCHAR(20), n INTEGER)"), 0);
    for (int i = 1; i <= 6; ++i)
        ASSERT_EQ(tran.execute("INSERT INTO r_pupils VALUES (?, ?, ?)",
                               {db::Value(i <= 4 ? "D1" : "D2"), db::Value("Sch-" + std::to_string(i)), db::Value(100LL + i)}),
                  0);
    const std::string child = dir.file("r_child.yaml"), parent = dir.file("r_both.yaml");
    std::ofstream(child) << R"YAML(name: r_child
arguments:
  - {name: TDist, type: string}
sql: "SELECT school, n FROM r_pupils WHERE dist = :TDist ORDER BY school"
columns: [{name: school, type: string}, n]
grid: [school, n]
bands:
  header:
    - {expression: "'Schools of ' + TDist", align: center}
    - {text: "School", row: 1, over: school}
    - {text: "Pupils", row: 1, over: n}
  detail:
    - {column: school}
    - {column: n}
  footer:
    - {expression: "'Page ' + Page() + ' of ' + PageCount()", align: right}
)YAML";
    std::ofstream(parent) << R"YAML(name: r_both
style: composite
arguments:
  - {name: TFirst, type: string}
bands:
  detail:
    - {report: r_child, arguments: ["TFirst"]}
    - {report: r_child, arguments: ["'D2'"]}
    - {report: r_nosuch}
)YAML";
    rt::Registry registry;
    registry.addLayout("r_child", child);
    registry.addLayout("r_both", parent);
    layout::DataStore both(&registry);
    ASSERT_TRUE(both.setDataObject("r_both"));
    both.setTransObject(&tran);
    ASSERT_EQ(both.retrieve({layout::ArgValue("D1")}), 0) << both.lastError();
    const ui::ReportDocument doc(both);
    ASSERT_EQ(doc.pageCount(), 2);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    const std::string first = pageText(pdf, 1), second = pageText(pdf, 2);
    EXPECT_NE(first.find("Schools of D1"), std::string::npos) << first;
    EXPECT_TRUE(std::regex_search(first, std::regex("Sch-4\\s+104"))) << first;
    EXPECT_EQ(first.find("Sch-5"), std::string::npos);
    EXPECT_NE(second.find("Schools of D2"), std::string::npos) << second;
    EXPECT_TRUE(std::regex_search(second, std::regex("Sch-6\\s+106"))) << second;
    // The nested reports' pages are numbered as pages of the whole.
    EXPECT_NE(first.find("Page 1 of 2"), std::string::npos);
    EXPECT_NE(second.find("Page 2 of 2"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, RenderComposite, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace

namespace {

TEST_F(Render, GridHeadsEveryColumnAndWrapsLongTexts) {
    const char* yaml = R"YAML(name: r_grid
style: grid
columns:
  - {name: code, type: string}
  - {name: remark, type: string}
  - {name: village, type: string}
grid: [code, remark, village]
bands:
  header:
    - {text: "Code", over: code}
    - {text: "Remark", over: remark}
    - {text: "Village", over: village}
  detail:
    - {column: code}
    - {column: remark}
    - {column: village}
)YAML";
    const std::string longText =
        "the school building was reported as partly pucca in the previous year and is now recorded as kuchcha";
    store.loadSaved(layout::parseLayout(yaml, "r_grid.yaml"), {},
                    {{db::Value("C-1"), db::Value(longText), db::Value("Amberpur")},
                     {db::Value("C-2"), db::Value("short"), db::Value("Birchgaon")}});
    const ui::ReportDocument doc(store);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    const auto words = pageWords(pdf, 1);
    auto find = [&](const std::string& t) {
        for (const auto& w : words)
            if (w.text == t) return w;
        ADD_FAILURE() << "no word " << t;
        return Word{};
    };
    // Each heading stands over its own column: right of the column before, left of the next.
    const Word code = find("Code"), remark = find("Remark"), village = find("Village");
    const Word c1 = find("C-1"), first = find("the"), amber = find("Amberpur");
    EXPECT_LT(code.xMin, c1.xMax);
    EXPECT_LT(code.xMax, first.xMin);
    EXPECT_GT(remark.xMin, c1.xMax);
    EXPECT_LT(remark.xMax, amber.xMin);
    EXPECT_LT(village.xMin, amber.xMax);
    EXPECT_GT(village.xMax, amber.xMin);
    for (const Word* w : {&code, &remark, &village}) EXPECT_LT(w->yMax, c1.yMin);
    // The long remark wraps inside its column: several lines, none reaching the village column.
    std::set<double> lines;
    for (const auto& w : words)
        if (longText.find(w.text) != std::string::npos && w.text.size() > 3) {
            EXPECT_LT(w.xMax, amber.xMin) << w.text;
            lines.insert(std::round(w.yMin));
        }
    EXPECT_GE(lines.size(), 2u);
    EXPECT_LT(find("C-2").yMin - find("C-1").yMin, 60);  // the next row follows the wrapped one
    EXPECT_GT(find("C-2").yMin, *lines.rbegin());
    // A width given to the remark fixes its column; the text wraps within it.
    ASSERT_EQ(store.modify("remark.Width = 120").error(), "");
    const ui::ReportDocument narrow(store);
    ASSERT_EQ(ui::writePdf(narrow, pdf).error(), "");
    const auto again = pageWords(pdf, 1);
    double left = 0, right = 0;
    for (const auto& w : again) {
        if (w.text == "the" && left == 0) left = w.xMin;
        if (w.text == "Amberpur") right = w.xMin;
    }
    EXPECT_NEAR(right - left, 120, 1);
}

// A heading spanning two heading rows stands, in one box, over both: from the top of the heading
// over two columns to the bottom of the sub-headings under it; a long one makes the lower row
// taller rather than leaving its box.
TEST_F(Render, HeadingSpanningRowsStandsOverBothHeadingLines) {
    for (const char* name : {"School", "Name of the school as the census lists it with its village and cluster"}) {
        SCOPED_TRACE(name);
        const std::string yaml = std::string(R"YAML(name: r_rows
grid: [school, boys, girls]
columns:
  - {name: school, type: string}
  - {name: boys, type: number}
  - {name: girls, type: number}
bands:
  header:
    - {text: ")YAML") + name + R"YAML(", rows: 2, over: school, width: 60}
    - {text: "Enrolment", over: [boys, girls]}
    - {text: "Boys", row: 1, over: boys}
    - {text: "Girls", row: 1, over: girls}
  detail:
    - {column: school}
    - {column: boys, align: right}
    - {column: girls, align: right}
)YAML";
        store.loadSaved(layout::parseLayout(yaml, "r_rows.yaml"), {}, {{db::Value("Amberpur"), db::Value(12LL), db::Value(15LL)}});
        const ui::ReportDocument doc(store);
        std::map<QString, QRectF> box;
        for (const auto& c : doc.placedCells(1)) box[c.text.left(6)] = c.box;
        ASSERT_EQ(box.count("School") + box.count("Name o"), 1u);
        const QRectF tall = box.count("School") ? box["School"] : box["Name o"];
        EXPECT_NEAR(tall.top(), box["Enrolm"].top(), 0.01);
        EXPECT_NEAR(tall.bottom(), box["Boys"].bottom(), 0.01);
        EXPECT_NEAR(box["Boys"].top(), box["Enrolm"].bottom(), 0.01);
        EXPECT_GT(box["Boys"].height(), 0);
        // The detail row starts below the whole heading.
        EXPECT_GE(box["Amberp"].top(), tall.bottom() - 0.01);
        // Only the long heading needs more than the two lines of one-line headings.
        const double lines = tall.height() / box["Enrolm"].height();
        if (box.count("School")) EXPECT_NEAR(lines, 2, 0.05);
        else EXPECT_GT(lines, 3);
    }
}

}  // namespace

namespace {

// Layouts with little or nothing in them still give one page, with what they have.
TEST_F(Render, SparseLayoutsGiveOnePage) {
    const struct {
        const char* yaml;
        const char* shows;  // "" = nothing to look for
    } cases[] = {
        {"name: s1\ncolumns: [a]\n", ""},
        {"name: s2\ncolumns: [a]\nbands:\n  header:\n    - {text: \"Only a title\", align: center}\n", "Only a title"},
        {"name: s3\nstyle: freeform\ncolumns: [a]\nbands:\n  footer:\n    - {expression: \"'Page ' + Page()\"}\n", "Page 1"},
        {"name: s4\nstyle: grid\ncolumns: [a, b]\nbands:\n  header:\n    - {text: \"First\"}\n    - {text: \"Second\"}\n", "Second"},
        {"name: s5\nstyle: graph\ncolumns: [a, b]\ngraph: {title: \"Empty chart\", category: a, value: b}\n", "Empty chart"},
        {"name: s6\nstyle: composite\nbands:\n  header:\n    - {text: \"Nothing nested\"}\n", "Nothing nested"},
        {"name: s7\nstyle: freeform\ncolumns: [a]\nsections:\n  - {name: x, title: \"Lonely\", side: right}\nbands:\n  detail:\n    - {column: a, section: x}\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaml);
        layout::DataStore s;
        s.loadSaved(layout::parseLayout(c.yaml, "s.yaml"), {}, {});
        const ui::ReportDocument doc(s);
        EXPECT_EQ(doc.pageCount(), 1);
        EXPECT_EQ(doc.rowAt(1, QPointF(100, 100)), 0);
        ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
        if (*c.shows) {
            EXPECT_NE(pageText(pdf, 1).find(c.shows), std::string::npos);
        }
    }
}

}  // namespace

namespace {

// The layout with its field `loop` reading itself. The loader refuses a file holding such a field,
// so it is made so here, as a layout made in code can be: an evaluation still meets it then.
layout::Layout withLoop(layout::Layout l) {
    for (auto& c : l.computed)
        if (c.name == "loop") c.expr = layout::Expression::parse("loop + 1");
    return l;
}

TEST_F(Render, ExpressionsThatCannotBeEvaluatedAreReportedNotCrashed) {
    const std::string base = "name: e\ncolumns: [n]\ncomputed:\n  - {name: loop, expression: \"1\"}\n";
    layout::DataStore s;
    s.loadSaved(
        withLoop(layout::parseLayout(
            base + "grid: [c_loop]\nbands:\n  detail:\n    - {expression: \"loop\", name: c_loop}\n", "e.yaml")),
        {}, {{db::Value(1LL)}});
    EXPECT_THROW(ui::ReportDocument{s}, rt::RuntimeFailure);
    // Evaluated only when its page is painted: the PDF is refused with the reason.
    s.loadSaved(
        withLoop(layout::parseLayout(base + "bands:\n  footer:\n    - {expression: \"loop + Page()\"}\n", "e.yaml")),
        {}, {{db::Value(1LL)}});
    const ui::ReportDocument doc(s);
    const std::string err = ui::writePdf(doc, pdf).error();
    EXPECT_NE(err.find("page 1: computed field loop refers to itself"), std::string::npos) << err;
}

}  // namespace

namespace {

TEST_F(Render, AWordWiderThanItsCellBreaksBetweenLetters) {
    store.loadSaved(layout::parseLayout(R"YAML(name: w
style: grid
columns: [{name: name, type: string}, n]
grid: [name, n]
bands:
  detail:
    - {column: name, width: 40}
    - {column: n, width: 40}
)YAML", "w.yaml"),
                    {}, {{db::Value("Kanchipuramvillagepanchayat"), db::Value(1234567LL)}});
    const ui::ReportDocument doc(store);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    const auto words = pageWords(pdf, 1);
    double figureLeft = 0;
    std::string joined;
    for (const auto& w : words)
        if (w.text == "1234567") figureLeft = w.xMin;
        else joined += w.text;
    ASSERT_GT(figureLeft, 0);  // the number stays whole
    EXPECT_EQ(joined, "Kanchipuramvillagepanchayat");
    for (const auto& w : words)
        if (w.text != "1234567") {
            EXPECT_LT(w.xMax, figureLeft) << w.text;
        }
    EXPECT_GE(words.size(), 3u);  // the name took two lines at least
}

}  // namespace

namespace {

// Texts wrap between words only: a run of single letters ("V I I I") is one word, and a
// letter-spaced text breaks at its wider gaps.
TEST(RenderWrap, TextsBreakBetweenWordsOnly) {
    test::qtApp();
    const ui::detail::Metrics fm(ui::detail::FontSpec{QFont("Arial"), 8});
    // each text in a cell as wide as the widest of its expected lines, or as `cell`
    const struct {
        const char* text;
        std::vector<std::string> lines;
        const char* cell = nullptr;
    } cases[] = {
        {"Total Grade V I - V I I I", {"Total Grade", "V I - V I I I"}},
        {"Total Grade V I - V I I I", {"Total", "Grade", "V I - V I I I"}, "Grade"},  // too narrow: not cut
        {"Total Grade I - V", {"Total Grade", "I - V"}},
        {"T o t a l   o f   S c h o o l s", {"T o t a l   o f", "S c h o o l s"}},
        {"R e p e a t e r s   b y  C l a s s e s", {"R e p e a t e r s", "b y  C l a s s e s"}},
        {"Enrolment in class N", {"Enrolment in", "class N"}},
    };
    for (const auto& c : cases) {
        double width = 0;
        for (const auto& l : c.lines) width = std::max(width, fm.advance(QString::fromStdString(l)) + 1);
        if (c.cell) width = fm.advance(QString::fromUtf8(c.cell)) + 1;
        std::vector<std::string> got;
        for (const QString& l : ui::detail::wrapText(QString::fromUtf8(c.text), fm, width))
            got.push_back(l.toStdString());
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

// A caption the report window fills in prints only with its value; a fraction prints its
// numerator centred over its denominator, the texts beside it level with the rule between them.
TEST_F(Render, CaptionsWithoutValuesAreLeftOutAndFractionsAreSetOverARule) {
    store.loadSaved(layout::parseLayout(R"YAML(name: f
style: tabular
columns: [{name: n, type: number}]
grid: [n]
bands:
  header:
    - {text: "Table No. :", name: t_tableno, row: 0}
    - {text: "Social Category/Caste : ", name: t_caste, row: 1}
    - {text: "State :", row: 2}
  detail:
    - {column: n}
  summary:
    - {text: "Rate =", row: 0}
    - {text: "Repeaters in the year", denominator: "Enrolment in the year before", row: 0}
    - {text: "* 100", row: 0}
)YAML",
                                        "f.yaml"),
                    {}, {{db::Value(1LL)}});
    const ui::ReportDocument doc(store);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    const auto words = pageWords(pdf, 1);
    std::map<std::string, Word> at;
    for (const auto& w : words) at.emplace(w.text, w);
    EXPECT_FALSE(at.count("No.")) << "a table number caption without its number";
    EXPECT_FALSE(at.count("Category/Caste"));
    EXPECT_TRUE(at.count("State"));  // a caption of the layout's own stays
    ASSERT_TRUE(at.count("Repeaters") && at.count("Enrolment") && at.count("Rate") && at.count("100"));
    const Word &num = at["Repeaters"], &den = at["Enrolment"];
    EXPECT_LT(num.yMax, den.yMin);                 // the numerator over the denominator
    EXPECT_GT(num.xMin, den.xMin + 5);             // the shorter one centred over the longer
    EXPECT_LT(at["Rate"].xMax, den.xMin);          // the label before the fraction
    EXPECT_GT(at["100"].xMin, at["before"].xMax);  // "* 100" after it
    const double rule = (num.yMax + den.yMin) / 2, mid = (at["Rate"].yMin + at["Rate"].yMax) / 2;
    EXPECT_NEAR(mid, rule, 3.0);  // level with the rule
}

// Two small tables side by side in one full-width section, a column of empty texts between them,
// and under them a bold text across the section that heads what follows.
const char* kGapCard = R"YAML(name: r_gap
style: freeform
columns:
  - {name: a, type: number}
  - {name: b, type: number}
sections:
  - {name: s, title: "Two tables", widths: [2, 1, 2]}
bands:
  detail:
    - {text: "Left", section: s, row: 0}
    - {text: "", section: s, row: 0}
    - {text: "Right", section: s, row: 0}
    - {column: a, section: s, row: 1}
    - {text: "", section: s, row: 1}
    - {column: b, section: s, row: 1}
    - {text: "", section: s, row: 2}
    - {text: "", section: s, row: 2}
    - {column: b, section: s, row: 2}
    - {text: "Part two", font: bold, span: 3, section: s, row: 3}
)YAML";

TEST_F(Render, EmptyColumnBetweenTwoTablesOfACardIsLeftBlank) {
    store.loadSaved(layout::parseLayout(kGapCard, "r_gap.yaml"), {}, {{db::Value(11LL), db::Value(22LL)}});
    const ui::ReportDocument doc(store);
    const QSizeF page = doc.pageSizePoints();
    QImage img(static_cast<int>(page.width() * 2), static_cast<int>(page.height() * 2), QImage::Format_RGB32);
    QPainter p(&img);
    doc.paintPage(p, 1, QRectF(0, 0, img.width(), img.height()));
    p.end();
    // Horizontal borders crossed going down the middle of a column (x as a share of the content width).
    const double margin = 28 * 2, content = img.width() - 2 * margin;
    auto bordersDown = [&](double share) {
        const int x = static_cast<int>(margin + share * content);
        int runs = 0;
        bool inLine = false;
        for (int y = 0; y < img.height() / 3; ++y) {
            const bool dark = qGray(img.pixel(x, y)) < 230;
            runs += dark && !inLine;
            inLine = dark;
        }
        return runs;
    };
    EXPECT_EQ(bordersDown(0.2), 4);  // the left table: three rows boxed (an empty text under a figure too)
    EXPECT_EQ(bordersDown(0.8), 4);
    EXPECT_EQ(bordersDown(0.5), 0);  // the gap between them; the heading under them is not boxed
}

}  // namespace

namespace {

// Texts of several scripts, in boxes, coloured and on a background, under an underlined title.
const char* kScripts = R"YAML(name: r_scripts
style: grid
columns:
  - {name: name, type: string}
  - {name: pupils, type: number}
grid: [name, pupils]
bands:
  header:
    - {text: "Schools by name", align: center, font: "Arial 11 bold underline"}
    - {text: "Name", row: 1, over: name}
    - {text: "Pupils", row: 1, over: pupils}
  detail:
    - {column: name}
    - {column: pupils, format: "#,##0", align: right, color: "RGB(0, 0, 160)", background: "If(pupils > 1000, RGB(255, 220, 180), RGB(255, 255, 255))"}
  footer:
    - {expression: "'Page ' + Page() + ' of ' + PageCount()", align: right}
)YAML";

const std::vector<std::string> kScriptNames = {
    "Ærø Ünïcödé Straße",      // Latin with marks
    "Σχολείο Αθηνών",          // Greek
    "Школа номер один",        // Cyrillic
    "בית ספר יסודי",           // Hebrew: right to left
    "مدرسة ابتدائية",          // Arabic: joined forms, from a fallback font
    "گورنمنٹ پرائمری سکول لاہور",  // Urdu: right to left, words of letters Arabic lacks
    "AVAWAY office affluent",  // kerned pairs, ligatures
    "हिन्दी विद्यालय",           // Devanagari: conjuncts and vowel signs
    "বাংলা বিদ্যালয়",           // Bengali
    "தமிழ் பள்ளி",               // Tamil
    "తెలుగు పాఠశాల",              // Telugu
    "ਪੰਜਾਬੀ ਸਕੂਲ ਲੁਧਿਆਣਾ",        // Gurmukhi: a vowel sign drawn before its consonant
    "ગુજરાતી શાળા",             // Gujarati
};

void loadScripts(layout::DataStore& s) {
    std::vector<db::Values> rows;
    for (size_t i = 0; i < kScriptNames.size(); ++i)
        rows.push_back({db::Value(kScriptNames[i]), db::Value(static_cast<long long>(400 * i + 7))});
    s.loadSaved(layout::parseLayout(kScripts, "r_scripts.yaml"), {}, rows);
}

// The pages as Qt's own PDF engine writes them.
void writeThroughQt(const ui::ReportDocument& doc, const std::string& path) {
    QPdfWriter w(QString::fromStdString(path));
    w.setPageLayout(QPageLayout(QPageSize(doc.pageSizePoints(), QPageSize::Point), QPageLayout::Portrait, QMarginsF(),
                                QPageLayout::Point));
    w.setResolution(600);
    QPainter p(&w);
    const QRectF page(QPointF(0, 0), doc.pageSizePoints() * (600 / 72.0));  // not rounded to whole dots
    for (int pg = 1; pg <= doc.pageCount(); ++pg) {
        if (pg > 1) w.newPage();
        doc.paintPage(p, pg, page);
    }
}

QImage raster(const std::string& pdf, int page, const std::string& prefix) {
    run("pdftoppm -r 100 -gray -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf +
        "' '" + prefix + "'");
    return QImage(QString::fromStdString(prefix + ".pgm"));
}

struct WriterCase {
    const char* name;
    std::function<void(layout::DataStore&)> load;
    bool sameText = true;  // pdftotext reads the same text from both (Qt's engine loses the order of right-to-left texts)
};

class RenderWriter : public Render, public ::testing::WithParamInterface<WriterCase> {};

// The PDF file writer draws the pages as Qt's engine does: the same pixels at 100 dpi, a file that
// qpdf finds sound, and the texts extracted as they were written.
TEST_P(RenderWriter, PagesLookAsQtDrawsThem) {
    GetParam().load(store);
    const ui::ReportDocument doc(store);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    const std::string qt = dir.file("qt.pdf");
    writeThroughQt(doc, qt);
    if (const char* out = std::getenv("TAVO_RENDER_OUT"))  // Qt's pages beside ours, to compare
        std::filesystem::copy_file(qt, std::string(out) + "/" + GetParam().name + "-qt.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(pdfPages(pdf), doc.pageCount());
    const std::string check = run("qpdf --check '" + pdf + "' 2>&1; echo exit=$?");
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    EXPECT_NE(check.find("exit=0"), std::string::npos) << check;
    for (int pg = 1; pg <= doc.pageCount(); ++pg) {
        SCOPED_TRACE("page " + std::to_string(pg));
        const QImage ours = raster(pdf, pg, dir.file("ours")), theirs = raster(qt, pg, dir.file("theirs"));
        ASSERT_FALSE(ours.isNull());
        ASSERT_EQ(ours.size(), theirs.size());
        // Compared as the eye sees them: each pixel with its neighbours, and a pixel apart at
        // most (the two draw glyphs by different paths, and Qt's engine turns the page over
        // about a point rounded to whole points, so a thin line may fall on the next row of
        // pixels); a text or line out of place by a point and a half moves farther.
        auto blurred = [](const QImage& img) {
            std::vector<int> out(static_cast<size_t>(img.width() * img.height()));
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    int sum = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            sum += qGray(img.pixel(std::clamp(x + dx, 0, img.width() - 1), std::clamp(y + dy, 0, img.height() - 1)));
                    out[static_cast<size_t>(y * img.width() + x)] = sum / 9;
                }
            return out;
        };
        const std::vector<int> a = blurred(ours), b = blurred(theirs);
        const int w = ours.width(), h = ours.height();
        auto near = [&](const std::vector<int>& img, int x, int y, int v) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (std::abs(img[static_cast<size_t>(std::clamp(y + dy, 0, h - 1) * w + std::clamp(x + dx, 0, w - 1))] - v) <= 32)
                        return true;
            return false;
        };
        long long ink = 0, differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ink += qGray(ours.pixel(x, y)) < 160 || qGray(theirs.pixel(x, y)) < 160;
                const size_t i = static_cast<size_t>(y * w + x);
                differ += !near(b, x, y, a[i]) || !near(a, x, y, b[i]);
            }
        EXPECT_GT(ink, 500);
        EXPECT_LT(differ, ink / 200) << "of " << ink << " inked pixels";
        if (GetParam().sameText) {
            EXPECT_EQ(pageText(pdf, pg), pageText(qt, pg));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RenderWriter,
    ::testing::Values(WriterCase{"tabular", loadTabular}, WriterCase{"scripts", loadScripts, false},
                      WriterCase{"cards",
                                 [](layout::DataStore& s) {
                                     std::vector<db::Values> rows;
                                     for (int i = 1; i <= 12; ++i)
                                         rows.push_back({db::Value("Block " + std::to_string(i)), db::Value(10LL * i),
                                                         db::Value(100LL + i), db::Value(200LL + i)});
                                     s.loadSaved(layout::parseLayout(kCards, "r_cards.yaml"), {layout::ArgValue("2010-11")}, rows);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A page with a picture is more than the PDF writer draws: the report goes through Qt's engine,
// whole, picture and texts.
TEST_F(Render, AReportWithAPictureIsWrittenWhole) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    ASSERT_TRUE(logo.save(QString::fromStdString(dir.file("logo.png"))));
    const char* yaml = R"YAML(name: r_logo
columns:
  - {name: school, type: string}
grid: [school]
bands:
  header:
    - {picture: "logo.png"}
    - {text: "Schools with a logo", row: 1}
  detail:
    - {column: school}
)YAML";
    std::vector<db::Values> rows;
    for (int i = 1; i <= 120; ++i) rows.push_back({db::Value("School-" + std::to_string(i))});
    store.loadSaved(layout::parseLayout(yaml, dir.file("r_logo.yaml")), {}, rows);
    const ui::ReportDocument doc(store);
    ASSERT_GE(doc.pageCount(), 2);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    ASSERT_EQ(pdfPages(pdf), doc.pageCount());
    const std::string images = run("pdfimages -list '" + pdf + "'");
    for (int pg = 1; pg <= doc.pageCount(); ++pg) {
        EXPECT_TRUE(std::regex_search(images, std::regex("\\n\\s*" + std::to_string(pg) + "\\s+\\d+\\s+image")))
            << "page " << pg << ":\n" << images;
        EXPECT_NE(pageText(pdf, pg).find("Schools with a logo"), std::string::npos);
    }
    EXPECT_NE(pageText(pdf, 1).find("School-1\n"), std::string::npos);
    EXPECT_NE(pageText(pdf, doc.pageCount()).find("School-120"), std::string::npos);
}

TEST_F(Render, TextsOfEveryScriptAreExtractedAsWritten) {
    loadScripts(store);
    const ui::ReportDocument doc(store);
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    // Each name reads as it was written (a right-to-left one too, where pdftotext puts embedding
    // marks around it), in the order of the page and in the order of the file, so a search for
    // it finds it.
    for (const char* mode : {"", "-raw"}) {
        const std::string read = run("pdftotext " + std::string(mode) + " '" + pdf + "' -");
        for (const std::string& name : kScriptNames)
            EXPECT_NE(read.find(name), std::string::npos) << "pdftotext " << mode << ": " << name << " in\n" << read;
    }
    // The same page through Qt's engine (the road of pages with pictures or charts) draws the
    // names of the country's scripts in a font of each script (the pixels are compared with ours
    // above). Its text keeps only the letters that are one glyph each: conjuncts lose theirs.
    const std::string qt = dir.file("qt.pdf");
    writeThroughQt(doc, qt);
    const QString qtText = QString::fromStdString(run("pdftotext -raw '" + qt + "' -"));
    const std::string fonts = run("pdffonts '" + qt + "'");
    for (const std::string& name : kScriptNames) {
        const QString n = QString::fromStdString(name);
        if (n.at(0).unicode() >= 0x0900) {
            const bool some = std::any_of(n.begin(), n.end(), [&](QChar c) { return c != ' ' && qtText.contains(c); });
            EXPECT_TRUE(some) << name << " in\n" << qtText.toStdString();
        }
    }
    for (const char* family : {"Devanagari", "Bengali", "Tamil", "Telugu", "Gurmukhi", "Gujarati"})
        EXPECT_NE(fonts.find(family), std::string::npos) << family << " in\n" << fonts;
}

}  // namespace

namespace {

TEST(RenderTitle, LetterSpacedTitlesReadAsWords) {
    const struct {
        const char* text;
        const char* reads;
    } cases[] = {
        {"N u m b e r    o f    C o m m o n     S c h o o l s", "Number of Common Schools"},
        {"C o m p a r e     -     E n r o l m e n t", "Compare - Enrolment"},
        {"( B y    S c h o o l   M a n a g e m e n t  )", "( By School Management )"},
        {"E n r o l m e n t     by    S c h o o l", "Enrolment by School"},
        {"S c h o o l s   b y   D i s t r i c t\rand by sex", "Schools by District and by sex"},
        {"Schools with Class I to V", "Schools with Class I to V"},
        {"  Schools   without  water ", "Schools without water"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::withoutLetterSpacing(QString::fromUtf8(c.text)).toStdString(), c.reads) << c.text;
}

// Both PDF writers give the document the report's title: our own for pages of text, Qt's for a
// page with a picture; a title computed from the arguments serves where there is no title text,
// and a layout without either is named by its layout's name.
TEST_F(Render, PdfsCarryTheReportsTitleAsTheirTitle) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(30, 30, 200));
    ASSERT_TRUE(logo.save(QString::fromStdString(dir.file("logo.png"))));
    const std::string school = "\xE0\xA4\xB5\xE0\xA4\xBF\xE0\xA4\xA6\xE0\xA5\x8D\xE0\xA4\xAF\xE0\xA4\xBE\xE0\xA4\xB2"
                               "\xE0\xA4\xAF";  // a Devanagari word
    const struct {
        std::string name, header, title;
    } cases[] = {
        {"r_spaced", "    - {text: \"S c h o o l s   b y   D i s t r i c t\", name: title_t, align: center}\n",
         "Schools by District"},
        {"r_picture", "    - {picture: \"logo.png\"}\n    - {text: \"Schools with a logo\", name: title_t, row: 1}\n",
         "Schools with a logo"},
        {"r_script", "    - {text: \"" + school + " (2012-13)\", name: title_t}\n", school + " (2012-13)"},
        {"r_computed", "    - {expression: \"'REPORT CARD : ' + '2012-13'\", name: title_c}\n", "REPORT CARD : 2012-13"},
        {"r_both", "    - {expression: \"'Card'\", name: title_c}\n    - {text: \"Schools\", name: title_t, row: 1}\n",
         "Schools"},
        {"r_untitled", "    - {text: \"Schools\"}\n", "r_untitled"},
    };
    for (const auto& c : cases) {
        const std::string yaml = "name: " + c.name + "\ncolumns:\n  - {name: school, type: string}\ngrid: [school]\nbands:\n  header:\n" +
                                 c.header + "  detail:\n    - {column: school}\n";
        store.loadSaved(layout::parseLayout(yaml, dir.file(c.name + ".yaml")), {}, {{db::Value("School-1")}});
        const ui::ReportDocument doc(store);
        ASSERT_EQ(ui::writePdf(doc, pdf).error(), "") << c.name;
        const std::string info = run("pdfinfo '" + pdf + "'");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex("Title:\\s+([^\\n]*)"))) << c.name << ":\n" << info;
        EXPECT_EQ(m[1].str(), c.title) << c.name;
        // Only Qt's writer draws pictures: the picture's case went through it.
        EXPECT_EQ(std::regex_search(run("pdfimages -list '" + pdf + "'"), std::regex("\\n\\s*1\\s+\\d+\\s+image")),
                  c.name == "r_picture")
            << c.name;
    }
}

}  // namespace

// A grid far too wide for a page (the raw-data grids have up to some 200 columns) prints as a
// readable table: landscape pages, no text below 7 points, the columns continued over the pages
// that follow with the school's code and name on each, and every page naming the columns it holds.
TEST_F(Render, AGridTooWideForAPageContinuesItsColumnsOnTheFollowingPages) {
    const int n = 172, rows = 30;
    std::string yaml = "name: r_wide\nstyle: grid\ncolumns:\n  - {name: schcd, type: string}\n"
                       "  - {name: schname, type: string}\n";
    std::string grid = "grid: [schcd, schname", header = "bands:\n  header:\n    - {text: \"SchCd\", over: schcd}\n"
                                                         "    - {text: \"SchName\", over: schname}\n";
    std::string detail = "  detail:\n    - {column: schcd}\n    - {column: schname}\n";
    for (int k = 3; k <= n; ++k) {
        const std::string c = "col" + std::to_string(k);
        yaml += "  - {name: " + c + ", type: number}\n";
        grid += ", " + c;
        header += "    - {text: \"Col" + std::to_string(k) + "\", over: " + c + "}\n";
        detail += "    - {column: " + c + "}\n";
    }
    yaml += grid + "]\n" + header + detail;
    std::vector<db::Values> data;
    for (int r = 1; r <= rows; ++r) {
        db::Values v{db::Value("23010100" + std::to_string(10 + r)), db::Value("Govt School " + std::to_string(r))};
        for (int k = 3; k <= n; ++k) v.push_back(db::Value(static_cast<long long>(k * 100 + r)));
        data.push_back(std::move(v));
    }
    store.loadSaved(layout::parseLayout(yaml, "r_wide.yaml"), {}, data);
    const ui::ReportDocument doc(store, ui::RenderOptions{95, false});
    EXPECT_GT(doc.pageSizePoints().width(), doc.pageSizePoints().height()) << "landscape";
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    const int pages = pdfPages(pdf);
    ASSERT_EQ(pages, doc.pageCount());
    ASSERT_GT(pages, 2);
    std::set<std::string> headings;
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        bool code = false, name = false, columns = false;
        int figures = 0;
        for (const Word& w : pageWords(pdf, p)) {
            EXPECT_GE(w.yMax - w.yMin, 7.0) << w.text << " is smaller than 7 points";
            if (w.text == "SchCd") code = true;
            if (w.text == "SchName") name = true;
            if (w.text == "Columns") columns = true;
            if (w.text.rfind("Col", 0) == 0 && w.text.size() > 3) headings.insert(w.text);
            if (!w.text.empty() && std::isdigit(static_cast<unsigned char>(w.text[0]))) ++figures;
        }
        EXPECT_TRUE(code && name) << "the key columns stand on every page";
        EXPECT_TRUE(columns) << "the page names its columns";
        EXPECT_GT(figures, 0);
    }
    for (int k = 3; k <= n; ++k)
        EXPECT_EQ(headings.count("Col" + std::to_string(k)), 1u) << "Col" << k << " on no page";
    // The cells of a page are its columns alone, each on one page of its row page.
    std::map<int, int> pagesOf;
    for (int p = 1; p <= doc.pageCount(); ++p)
        for (const ui::PlacedCell& c : doc.placedCells(p))
            if (c.heading && c.first >= 2) ++pagesOf[c.first];
    for (int k = 2; k < n; ++k) EXPECT_EQ(pagesOf[k], 1) << "grid column " << k;
}

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// kTabular over 30 districts of 10 schools (a page each), row 251's name in Devanagari and the
// summary in italics: two fonts first met on late pages. footer: an object added to the footer.
void loadLongTabular(layout::DataStore& s, const std::string& footer = "") {
    std::string yaml = kTabular;
    const std::string summary = "{text: \"All Districts\", over: school}";
    yaml.replace(yaml.find(summary), summary.size(), "{text: \"All Districts\", over: school, font: \"Arial 11 italic\"}");
    yaml.insert(yaml.find("computed:\n") + 10, "  - {name: loop, expression: \"1\"}\n");
    if (!footer.empty()) yaml.insert(yaml.find("  footer:\n") + 10, "    - " + footer + "\n");
    std::vector<db::Values> rows;
    for (int i = 1; i <= 300; ++i)
        rows.push_back({db::Value("D" + std::to_string((i - 1) / 10 + 1)),
                        db::Value(i == 251 ? kScriptNames[7] : "School-" + std::to_string(i)), db::Value(boysOf(i)),
                        db::Value(10000LL + i)});
    s.loadSaved(withLoop(layout::parseLayout(yaml, "r_long.yaml")), {layout::ArgValue("2012-13")}, rows);
}

// Pages painted side by side on threads make the file that painting them one after the other
// makes, byte for byte: the fonts first met on late pages are numbered in page order, and each
// glyph maps to the text the first page using it gives, whichever thread painted which page.
TEST_F(Render, PagesPaintedSideBySideMakeTheFileOfOneThread) {
    loadLongTabular(store);
    const ui::ReportDocument doc(store);
    ASSERT_GE(doc.pageCount(), 30);
    const struct {
        const char* what;
        std::function<bool(int)> skip;
    } cases[] = {{"every page", {}}, {"the odd pages", [](int p) { return p % 2 == 0; }},
                 {"from page 20", [](int p) { return p < 20; }}};
    const std::string one = dir.file("one.pdf"), many = dir.file("many.pdf");
    bool unsupported = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ui::detail::writeOwnPdf(doc, one, c.skip, 0, unsupported).error(), "");
        const std::string expected = fileBytes(one);
        for (unsigned threads : {1u, 3u, 8u}) {
            ASSERT_EQ(ui::detail::writeOwnPdf(doc, many, c.skip, threads, unsupported).error(), "");
            EXPECT_TRUE(fileBytes(many) == expected) << threads << " threads";
        }
        EXPECT_FALSE(unsupported);
    }
    // What the file holds: every page, the late name on its page, the late fonts embedded.
    ASSERT_EQ(ui::detail::writeOwnPdf(doc, many, {}, 3, unsupported).error(), "");
    ASSERT_EQ(pdfPages(many), doc.pageCount());
    EXPECT_NE(pageText(many, 26).find(kScriptNames[7]), std::string::npos) << pageText(many, 26);
    const std::string fonts = run("pdffonts '" + many + "'");
    EXPECT_NE(fonts.find("Italic"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("Devanagari"), std::string::npos) << fonts;
}

// A long report's band instances measured on threads make the pages one thread makes: the same
// rows on each page and the same file, texts that wrap, group headers repeated over pages and the
// summary included; an expression that cannot be evaluated fails the report as on one thread.
TEST_F(Render, InstancesMeasuredOnThreadsMakeThePagesOfOneThread) {
    const auto load = [&](const std::string& detail) {
        std::string yaml = kTabular;
        yaml.replace(yaml.find("    newpage: yes\n"), 17, "");
        yaml.insert(yaml.find("computed:\n") + 10, "  - {name: loop, expression: \"1\"}\n");
        if (!detail.empty()) yaml.insert(yaml.find("  detail:\n") + 10, "    - " + detail + "\n");
        std::vector<db::Values> rows;
        for (int i = 1; i <= 9000; ++i) {
            std::string name = "School-" + std::to_string(i);
            if (i % 7 == 0) name += " of the upper primary classes beside the old market road of the village " + name;
            rows.push_back({db::Value("D" + std::to_string((i - 1) / 700 + 1)), db::Value(name),
                            db::Value(boysOf(i % 97)), db::Value(10000LL + i)});
        }
        store.loadSaved(withLoop(layout::parseLayout(yaml, "r_many.yaml")), {layout::ArgValue("2012-13")}, rows);
    };
    load("");
    const ui::ReportDocument one(store, {100, false, 0});
    ASSERT_GT(one.pageCount(), 100);
    const std::string expected = dir.file("one.pdf"), got = dir.file("many.pdf");
    bool unsupported = false;
    ASSERT_EQ(ui::detail::writeOwnPdf(one, expected, {}, 0, unsupported).error(), "");
    for (const int threads : {2, 4, 7}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const ui::ReportDocument many(store, {100, false, threads});
        ASSERT_EQ(many.pageCount(), one.pageCount());
        for (int p = 1; p <= one.pageCount(); ++p) ASSERT_EQ(many.pageRows(p), one.pageRows(p)) << "page " << p;
        ASSERT_EQ(ui::detail::writeOwnPdf(many, got, {}, 0, unsupported).error(), "");
        EXPECT_TRUE(fileBytes(got) == fileBytes(expected));
    }
    // A cell that cannot be evaluated from row 5,000 on.
    load("{expression: \"If(girls < 15000, 'ok', loop)\", row: 1, over: school}");
    const auto failure = [&](int threads) {
        try {
            const ui::ReportDocument doc(store, {100, false, threads});
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    const std::string alone = failure(0);
    EXPECT_NE(alone.find("refers to itself"), std::string::npos) << alone;
    EXPECT_EQ(failure(4), alone);
}

// On threads as on one: a page that cannot be painted fails the file at the first such page, and
// a page holding what our writer cannot draw (a picture) before it sends the report to Qt's engine.
TEST_F(Render, APageThatCannotBePaintedStopsTheFileAtItsPageOnThreadsAsOnOne) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    ASSERT_TRUE(logo.save(QString::fromStdString(dir.file("logo.png"))));
    const std::string failsFrom25 = "{expression: \"If(Page() < 25, 'ok', loop)\"}";
    const auto pictureFrom = [&](int page) {
        return "{picture: \"" + dir.file("logo.png") + "\", visible: \"Page() >= " + std::to_string(page) + "\"}";
    };
    const struct {
        std::string footer;
        std::string error;
        bool unsupported;
    } cases[] = {
        {failsFrom25, "page 25: computed field loop refers to itself", false},
        {pictureFrom(28), "", true},
        {failsFrom25 + "\n    - " + pictureFrom(28), "page 25: computed field loop refers to itself", false},
        {failsFrom25 + "\n    - " + pictureFrom(5), "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.footer);
        loadLongTabular(store, c.footer);
        const ui::ReportDocument doc(store);
        for (unsigned threads : {0u, 4u}) {
            bool unsupported = false;
            const std::string err = ui::detail::writeOwnPdf(doc, pdf, {}, threads, unsupported).error();
            if (c.error.empty()) {
                EXPECT_EQ(err, "") << threads << " threads";
            } else {
                EXPECT_NE(err.find(c.error), std::string::npos) << threads << " threads: " << err;
            }
            EXPECT_EQ(unsupported, c.unsupported) << threads << " threads";
        }
    }
}

}  // namespace
