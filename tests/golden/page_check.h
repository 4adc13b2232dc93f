#pragma once
// Checks of a rendered report against its PDF and its data store, shared by the golden tests:
// the grid (every heading over its figures, nothing off the paper), the figures (each printed
// value is the stored one; each computed value, total and summary is what its expression gives
// on the stored rows, worked out here without the report's own evaluator) and the page's text.
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/layout/store.h"
#include "platform/ui/render.h"

namespace tavo::test {

struct PdfWord {
    QRectF box;
    QString text;
};
struct PdfPage {
    QSizeF size;
    std::vector<PdfWord> words;
};

// The words of pages 1..last as pdftotext -bbox reads them.
std::vector<PdfPage> pdfWords(const std::string& pdf, int last);

// The text without any white space: a letter-spaced title or a heading wrapped on the page
// compares as written.
std::string squeezed(const std::string& s);

// The lines of a page as pdftotext -layout lays them out, each run of blanks one blank, empty
// lines left out.
std::vector<std::string> pdfLines(const std::string& pdf, int page);

// Every word of each of the first `pages` pages on the paper; each heading's words within its
// box; every figure of a table line within each heading over its columns. Adds a failure for
// each fault; returns the figures checked under a heading.
int checkGrid(const ui::ReportDocument& doc, const std::string& pdf, int pages);

struct FigureCount {
    int stored = 0;                      // printed column values compared with the store
    int computed = 0;                    // computed values, totals and summaries compared with their expression
    int addsUp = 0;                      // summaries compared with the sum of the printed column
    std::vector<std::string> unchecked;  // expressions this check does not work out
};

// The figures of every page of doc against store (the rows it was rendered from). Adds a failure
// for each printed figure that differs.
FigureCount checkFigures(const ui::ReportDocument& doc, const layout::DataStore& store);

struct TotalCount {
    int checked = 0;                    // printed totals compared with the sum of their parts
    std::vector<std::string> partless;  // "Total" headings with no parts beside them to add up
};

// Each printed figure under a column heading that starts with "Total" (or a group headed "All
// Schools"), on a line of the table (a row, a group's trailer, the summary), is the sum of the
// figures printed on that line in the columns it totals: the columns of its line under the same
// heading above it (or, with none, the columns of its heading line) from the previous total's
// to its own, of its width; a total over a group of columns adds up the columns of the same
// sub-heading in each group. Figures with decimals (shares, ratios) are not added. Adds a
// failure for each total that differs.
TotalCount checkRowTotals(const ui::ReportDocument& doc, const layout::DataStore& store);

// The pages of a golden test against its golden text file, a block a page ("### key" opens one):
// a failure for a page that differs from its block (at its first differing line), a page without
// a block and a block without a page. With TAVO_GOLDEN_WRITE set the file is written instead: the
// header's lines, then the pages.
void checkGoldenPages(const std::string& path, const std::map<std::string, std::string>& pages,
                      const std::string& header);
// The same for a shard of a golden test: only the blocks whose key `owns` holds are checked, and
// writing replaces those blocks in the file, keeping the other shards' blocks as they are.
void checkGoldenPages(const std::string& path, const std::map<std::string, std::string>& pages,
                      const std::function<bool(const std::string&)>& owns, const std::string& header);

}  // namespace tavo::test
