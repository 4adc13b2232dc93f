#pragma once
// Pages of a report: the layout of a data store laid out on paper, painted onto any QPainter (the
// preview widget, a PDF writer, a printer).
//
//   ReportDocument doc(store, {zoom, preview});  // measures and page-breaks the store's rows now
//   doc.pageCount(); doc.pageSizePoints();       // A4 unless the layout says letter/legal/A3;
//                                                // landscape when the layout says so
//   doc.paintPage(painter, 3, targetRect);       // page 3 scaled into targetRect
//   doc.rowAt(3, pointInPagePoints);             // the data row under a point, 0 for none
//   writePdf(doc, "out.pdf", skip);              // a Status: ok(), or error() says why
//   printDocument(doc, printer, skip);           // the same through a QPrinter
//
// The document is a snapshot of the page breaks: it keeps the height of every band instance and
// evaluates an instance's texts again when its page is painted (so its memory does not grow with
// the texts of the rows). Build a new one after the rows, the sort, a text object or the zoom
// changed, and keep the store while the document is used. Zoom scales the contents on a page of fixed size,
// so a larger zoom gives more pages (and cuts off at the right margin what no longer fits).
//
// How the styles are laid out (positions are the renderer's; a layout gives bands and lines;
// each style is a strategy of its own, render_core.h, in render_<style>.cpp):
//   tabular, grid  the page header on every page, then groups, detail rows, summary; the footer at
//                  the bottom of every page. The table's columns are the layout's grid (each
//                  cell stands in the columns the loader resolved, platform/layout/grid.h); the
//                  header's table lines are the column headings. Other lines are free lines:
//                  objects one after the other, a centred object centred on the page, a
//                  right-aligned one at the right margin. Grid layouts draw cell borders.
//   freeform       one card per row: the objects without a section as one table, then the
//                  layout's sections, each a titled table (a run of left and right sections in
//                  two columns); a card is kept on one page when it fits, else breaks between
//                  its sections.
//   graph          the header, a chart of the rows (bar, column or pie; a pie per series) filling the page, the
//                  footer.
//   composite      the nested reports of its bands one after the other, each with its own pages.
// Texts: Arial (mapped to a metric-compatible font when Arial is not installed) 8 points, header
// texts bold; `font` of an object or of the layout changes it ("Arial 10 bold italic").
// Long texts wrap in their cell; CR/LF in a text are line breaks; letter-spaced titles are drawn as
// written. Page() and PageCount() in expressions give the page being painted and the page count.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QSizeF>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/status.h"
#include "platform/layout/store.h"

class QPainter;
class QPrinter;

namespace tavo::ui {

// A cell as a page shows it: where it stands, in page points, and what it says.
struct PlacedCell {
    const layout::Object* object = nullptr;
    layout::BandKind band = layout::BandKind::Detail;
    bool heading = false;       // a column heading of the page header
    int first = -1, last = -1;  // the grid columns it stands in; -1 on a free line
    QRectF box;                 // page points
    QString text;
    bool repeated = false;  // in a group's header repeated at the top of a page it goes on over
};

struct RenderOptions {
    int zoom = 100;       // percent, 1 and above
    bool preview = true;  // for the screen (true) or for paper; the pages are the same
    // The band instances are measured on this many threads; -1: as many as the report's length
    // is worth (a long report on up to four, a short one on the calling thread alone). The pages
    // are the same whatever the number.
    int measureThreads = -1;
};

class ReportDocument {
public:
    explicit ReportDocument(const layout::DataStore& store, RenderOptions options = {});
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    int pageCount() const;
    QSizeF pageSizePoints() const;
    const RenderOptions& options() const;
    // Paints page (1-based) scaled to fill target (keeping the page's aspect ratio). A page out of
    // range paints nothing.
    void paintPage(QPainter& p, int page, const QRectF& target) const;
    // Set while pages are painted on several threads at once (as writePdf does for a long
    // report), while no page is being painted: the caches the painting fills are then only read.
    void shareAcrossThreads(bool shared) const;
    // The 1-based data row drawn under a point of the page (page coordinates in points), 0 for none.
    long long rowAt(int page, QPointF pointInPage) const;
    // The first and last data rows on a page (0 when the page shows none).
    std::pair<long long, long long> pageRows(int page) const;
    // The text cells of a page (1-based) as they are painted: for checks of the placement.
    std::vector<PlacedCell> placedCells(int page) const;
    // What the report is called, for a PDF's Title: the title text of the first page's header
    // (`title_t`) as it reads without its letter-spacing, else the layout's name.
    std::string title() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

// Writes every page (or the pages for which skip(page) is false) to a PDF file; a failure says
// why. A document whose pages are all skipped writes no file and says so.
Status writePdf(const ReportDocument& doc, const std::string& path, std::function<bool(int)> skip = {});
// Prints through a set-up QPrinter the same way (the dialog is the caller's business).
Status printDocument(const ReportDocument& doc, QPrinter& printer, std::function<bool(int)> skip = {});

// A letter-spaced title as it reads: "N u m b e r   o f   S c h o o l s" is "Number of Schools".
// Blanks between single letters go, runs of blanks become one; a text that is not letter-spaced
// keeps its words.
QString withoutLetterSpacing(const QString& text);

// Maps Arial (and the other families layouts name) to the installed metric-compatible fonts.
// Called by ReportDocument; idempotent.
void registerFontSubstitutions();

}  // namespace tavo::ui
