#pragma once
// A PDF writer for pages of text, lines and boxes: what tabular, grid and free-form pages hold.
// Qt's PDF engine writes every glyph as a text operation of its own; this one writes each text
// as one run (glyphs and positions from Qt's shaping, so any script prints as on the screen) and
// compresses each page at a fast level, so a report of thousands of pages is written in a few
// seconds.
//
//   PdfPages pdf(out, pageSizePoints);   // out: the SafeFile the bytes go to
//   QPainter p(&pdf);                    // 72 dpi: device units are points
//   ... paint page 1 ...; pdf.newPage(); ... paint page 2 ...
//   p.end(); pdf.finish();               // the fonts, the page tree and the cross-reference
//
// Fonts are embedded as Type0 fonts (CIDFontType2, Identity-H) with only the glyphs used, each
// with a ToUnicode map, so texts can be searched, copied and extracted. What the writer cannot draw
// (pictures, paths, rotated or translucent drawing, fonts without TrueType outlines) marks the
// document unsupported(): the caller then writes the report through Qt's engine instead.
#include <QColor>
#include <QPaintDevice>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <memory>

class QFont;
class QPainter;

namespace tavo::layout {
class SafeFile;
}

namespace tavo::ui::detail {

class PdfPages : public QPaintDevice {
public:
    // title: the document's Title ("" writes none).
    PdfPages(layout::SafeFile& out, QSizeF pagePoints, const QString& title = {});
    ~PdfPages() override;
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    // The writer a painter paints on, or nullptr when it paints on something else.
    static PdfPages* of(QPainter& p);

    // Draws one line of text with its baseline starting at origin, mapped by xf (the painter's
    // transform) to the page; fonts are sized for a 72 dpi device. The same as QPainter::drawText
    // on this device, without QPainter shaping the text again each time.
    void drawText(const QTransform& xf, QPointF origin, const QFont& font, const QString& text, const QColor& color);
    // Ends the page painted so far and starts the next.
    bool newPage();
    // Ends the last page and writes the fonts, the page tree and the cross-reference table.
    bool finish();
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
