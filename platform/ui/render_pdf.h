#pragma once
// A PDF writer for pages of text, lines and boxes: what tabular, grid and free-form pages hold.
// Qt's PDF engine writes every glyph as a text operation of its own; this one writes each text
// as one run (glyphs and positions from Qt's shaping, so any script prints as on the screen) and
// compresses each page at a fast level, so a report of thousands of pages is written in a few
// seconds.
//
//   PdfDocument doc(out, pageSizePoints);   // out: the SafeFile the bytes go to
//   PdfPages dev(doc, true);                 // a device that paints pages for doc
//   QPainter p(&dev);                        // 72 dpi: device units are points
//   ... paint page 1 ...; doc.addPage(dev.takePage()); ... paint page 2 ...; doc.addPage(...)
//   p.end(); doc.finish();                   // the fonts, the page tree and the cross-reference
//
// Pages can be painted side by side, each thread on a device of its own that does not add fonts
// (a page whose texts need a font the document has not met comes back missingFont: it is painted
// again, in page order, on a device that adds fonts). The document takes its pages in page order
// and numbers its fonts in the order their first texts stand in the pages, so the file is the
// same whichever thread painted which page.
//
// Fonts are embedded as Type0 fonts (CIDFontType2, Identity-H) with only the glyphs used, each
// with a ToUnicode map, so texts can be searched, copied and extracted. What the writer cannot draw
// (pictures, paths, rotated or translucent drawing, fonts without TrueType outlines) marks the
// page unsupported: the caller then writes the report through Qt's engine instead.
#include <QColor>
#include <QPaintDevice>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <memory>
#include <string>
#include <vector>

class QFont;
class QPainter;

namespace tavo::layout {
class SafeFile;
}

namespace tavo::ui::detail {

// A page painted and compressed, waiting for its place in the document.
struct PdfPage {
    std::string content;  // the content stream, deflated when flate
    bool flate = false;
    // The glyphs its texts use, by the document's font number, each with the text it stands for
    // ("" when not known); a glyph the same device met on an earlier page is left out.
    struct Glyph {
        int font;
        unsigned glyph;
        QString text;
    };
    std::vector<Glyph> glyphs;
    bool missingFont = false;  // a text needs a font the document did not have: paint it again
    bool unsupported = false;  // something was painted that the writer cannot draw
};

class PdfDocument {
public:
    // title: the document's Title ("" writes none).
    PdfDocument(layout::SafeFile& out, QSizeF pagePoints, const QString& title = {});
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    QSizeF pageSize() const;
    // Writes the page as the document's next one; false once a write has failed.
    bool addPage(PdfPage page);
    // Writes the fonts, the page tree and the cross-reference table.
    bool finish();

    struct Impl;

private:
    friend class PdfPages;
    std::unique_ptr<Impl> d_;
};

class PdfPages : public QPaintDevice {
public:
    // A device painting pages for document, handed over by takePage(). Unless addsFonts, a text
    // in a font the document does not have yet marks its page missingFont instead; such a device
    // may paint on a thread of its own, beside others (`beside` devices in all: each keeps that
    // share of the texts one device keeps shaped).
    PdfPages(PdfDocument& document, bool addsFonts, unsigned beside = 1);
    ~PdfPages() override;
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    // The writer a painter paints on, or nullptr when it paints on something else.
    static PdfPages* of(QPainter& p);

    // Draws one line of text with its baseline starting at origin, mapped by xf (the painter's
    // transform) to the page; fonts are sized for a 72 dpi device. The same as QPainter::drawText
    // on this device, without QPainter shaping the text again each time.
    void drawText(const QTransform& xf, QPointF origin, const QFont& font, const QString& text, const QColor& color);
    // The page painted since the last one was taken, compressed; the next page starts empty.
    PdfPage takePage();
    // Something was painted that this writer cannot draw.
    bool unsupported() const;

    QPaintEngine* paintEngine() const override;

    struct Impl;

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    std::unique_ptr<Impl> d_;
};

}  // namespace tavo::ui::detail
