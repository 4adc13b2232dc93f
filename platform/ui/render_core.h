#pragma once
// The renderer's inside: one strategy per layout style behind StyleRenderer, and the band
// machinery the banded styles share (BandRenderer). ReportDocument (render.h) picks the strategy
// by the layout's style and hands every call on to it.
//
//   StyleRenderer          the interface: build the pages, count, paint, find rows, list cells
//   ├─ BandRenderer        header, footer and body bands measured per row, page-broken, painted
//   │  ├─ TabularRenderer  tabular and grid: the table's columns are the layout's grid
//   │  ├─ CardRenderer     free-form: one card per row, its sections as tables
//   │  └─ GraphRenderer    header, a chart of the rows, footer
//   └─ CompositeRenderer   the nested reports one after the other, each with its own strategy
//
// Units are points of the page (the measuring device is 72 dpi); the contents are scaled by
// `scale` (the fit of a wide table times the zoom) inside the margin.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/layout/grid.h"
#include "platform/layout/paginate.h"
#include "platform/ui/render.h"

namespace tavo::ui::detail {

// The colour of an RGB(r, g, b) value of the layout language (red in the low byte).
QColor rgbColor(const layout::Value& v);

constexpr double kMargin = 28.0;          // page margin, points
constexpr double kPadX = 2.5;             // cell padding
constexpr double kPadY = 1.0;
constexpr double kFlowGap = 18.0;         // between objects of a free line
constexpr double kLabelGap = 4.0;         // after a label ending in ':'
constexpr double kMaxTextColumn = 170.0;  // leading text columns wider than this wrap
constexpr double kMinGridPoints = 7.0;    // the smallest text a grid is printed at
constexpr double kRuleGap = 4.0;          // a fraction's rule and the room about it

// The measuring device: 72 dots per inch, so a font of n points is n units high and every
// measure comes out in points.
const QPaintDevice& measureDevice();

struct FontSpec {
    QFont font;
    double points = 8;
};

// "Arial 8 bold italic underline", any order after the family; missing parts keep the defaults.
FontSpec parseFont(const std::string& text, const FontSpec& base);

// The runs of a text in a script that its font lacks and that is shaped by its font's own rules
// (the country's scripts are), each with a font of that script first and the font's families
// after it. Empty for most texts: the font serves them whole. (Given a font without the script,
// Qt says "OpenType support missing" on standard error before it falls back to another font.)
QList<QTextLayout::FormatRange> scriptRuns(const QFont& font, const QString& text);

// A text drawn at a baseline point in the painter's font, its runs of such scripts in theirs.
void drawScriptText(QPainter& p, QPointF at, const QString& text);

// Texts to values, for the caches the measuring and the painting look every text up in (hundreds
// of thousands of lookups a long report): open addressing over the texts' hashes, kept beside
// the entries' places, so a probe compares a number and reads a text only where the hashes agree
// (Qt's hash compares the texts themselves, and most figures are texts of one length). Entries
// stay where they are while others are added; none is removed.
template <class V>
class TextMap {
public:
    const V* find(const QString& key) const {
        if (slots_.empty()) return nullptr;
        const size_t h = hashOf(key), mask = slots_.size() - 1;
        const uint32_t tag = tagOf(h);
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& sl = slots_[i];
            if (sl.entry == 0) return nullptr;
            if (sl.tag == tag) {
                const auto& e = entries_[sl.entry - 1];
                if (e.first == key) return &e.second;
            }
        }
    }
    // Adds a text not held yet; the value as held.
    V& insert(const QString& key, V value) {
        if ((entries_.size() + 1) * 2 > slots_.size()) grow();
        entries_.emplace_back(key, std::move(value));
        place(hashOf(key), static_cast<uint32_t>(entries_.size()));
        return entries_.back().second;
    }
    qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }
    template <class F>
    void forEach(F f) const {
        for (const auto& [k, v] : entries_) f(k, v);
    }

private:
    struct Slot {
        uint32_t tag = 0;
        uint32_t entry = 0;  // 1-based place in entries_, 0 for an empty slot
    };
    static size_t hashOf(const QString& key) { return qHash(key, size_t(0x9e3779b97f4a7c15ull)); }
    static uint32_t tagOf(size_t h) {
        return static_cast<uint32_t>(static_cast<uint64_t>(h) >> 32) ^ static_cast<uint32_t>(h);
    }
    void place(size_t h, uint32_t entry) {
        const size_t mask = slots_.size() - 1;
        size_t i = h & mask;
        while (slots_[i].entry != 0) i = (i + 1) & mask;
        slots_[i] = {tagOf(h), entry};
    }
    void grow() {
        slots_.assign(std::max<size_t>(64, slots_.size() * 2), Slot());
        for (size_t e = 0; e < entries_.size(); ++e) place(hashOf(entries_[e].first), static_cast<uint32_t>(e + 1));
    }
    std::vector<Slot> slots_;
    std::deque<std::pair<QString, V>> entries_;
};

// The measures of one font, made once: its metrics on the 72 dpi device, the widths of the
// texts measured so far (figures repeat, so most widths are looked up, not shaped again) and the
// font sized for the device being painted (made for 72 dpi, a PDF's, from the start).
class Metrics {
public:
    explicit Metrics(const FontSpec& f);
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }
    double height() const { return height_; }
    double lineSpacing() const { return lineSpacing_; }
    double width(const QString& s) const;  // kept for the next time
    double advance(const QString& s) const;  // measured each time
    const QFont& paintFont(double dpi) const;
    // While pages are painted on several threads at once the widths kept are only read: a text
    // not among them is measured each time, as when the cache is full.
    void share(bool shared) { shared_ = shared; }
    // Widths this thread measures go into its own cache while `own` lives (a thread of the
    // measuring passes): the shared cache is only read meanwhile. keep() takes them in after.
    using OwnWidths = std::map<const Metrics*, TextMap<double>>;
    class OwnCache {
    public:
        explicit OwnCache(OwnWidths& own);
        ~OwnCache();
        OwnCache(const OwnCache&) = delete;
        OwnCache& operator=(const OwnCache&) = delete;
    };
    static void keep(const OwnWidths& own);

private:
    static constexpr qsizetype kMaxKept = 200000;
    FontSpec spec_;
    QFont measured_;  // sized for the measuring device
    QFontMetricsF fm_;
    double ascent_, descent_, height_, lineSpacing_;
    bool shared_ = false;
    mutable TextMap<double> widths_;
    mutable QFont paint_;
    mutable double paintDpi_ = 72;
};

// The threads worth starting for `items` pieces of work (pages, band instances): none below
// `fewest` or on one core, else one a core up to `most`.
unsigned workThreads(size_t items, size_t fewest, unsigned most = 4);

QStringList wrapText(const QString& text, const Metrics& fm, double width);
double textWidth(const QString& text, const Metrics& fm);
double longestWord(const QString& text, const Metrics& fm);

// A cell of a band line.
struct Cell {
    const layout::Object* obj = nullptr;
    int col = -1;  // grid column, -1 on free lines
    int span = 1;
    int rows = 1;  // a column heading spanning header lines downwards
    bool figure = false;
    bool boxed = false;  // drawn in a box (the tables of free-form cards)
    FontSpec font;
    // Looked up on first use, by whichever thread paints first (read and set atomically).
    mutable const Metrics* metrics = nullptr;  // of font
    mutable signed char pageTexts = -1;        // shows the page number: -1 not known yet, 0, 1
    // The widest of the cell's texts in the body's band instances, each one line (a data value
    // or a fixed text in a grid column): set by the first pass, on the calling thread. A text
    // of the cell fits where this does, so the second pass and the painting need not measure
    // it to know. -1: not known, or a text of several lines.
    mutable double widest = -1;
    mutable bool widestKnown = true;  // false once a text of several lines (or a computed one) was seen
};

struct Line {
    bool grid = false;
    bool heading = false;  // a column-heading line of the page header
    std::vector<Cell> cells;
};

// A run of grid columns of one section of a free-form card, at its place across the card.
struct Segment {
    int firstCol = 0, cols = 0;
    double x = 0, w = 0;   // as a share of the content width: x and w from 0 to 1
    std::vector<int> rel;  // relative widths of its columns (empty = measured)
};

struct BandSpec {
    const layout::Band* band = nullptr;
    layout::BandKind kind = layout::BandKind::Detail;
    int group = 0;
    std::vector<Line> lines;  // by line number; a number without objects is a blank line
    // Parts of free-form cards carry their own grid.
    std::vector<Segment> segments;
    std::vector<double> colX;
    std::deque<layout::Object> owned;  // section titles
    std::vector<BandSpec> subs;        // columns side by side, each with its own lines
};

// One band instance: texts measured for its row. Made while measuring and again for the page
// being painted; the document keeps only each instance's height (SliceSize).
struct SliceData {
    const BandSpec* band = nullptr;
    long long row = 0;
    int group = 0;
    std::vector<double> lineHeights;
    std::vector<std::vector<QString>> texts;  // per line, per cell ("" for objects evaluated per page)
    double height = 0;
    std::vector<SliceData> subs;  // the columns of a band with columns side by side
    // The cells whose text wraps, with its lines (line << 16 | cell); one-line texts keep none.
    std::vector<std::pair<uint32_t, QStringList>> wrapped;
    const QStringList* wrappedAt(size_t line, size_t cell) const;
    // The width of each cell's text as one line, cell by cell through the lines; -1 for a text
    // that wraps or is the page's own. What the painting would otherwise look up again.
    std::vector<double> widths;
    // Measured beside the texts on a thread of the first pass: textWidth of each text in a grid
    // column (per line, per cell; -1 for none), which takeWidths then takes as it is.
    std::vector<std::vector<double>> textWidths;
};

// What the document keeps of a band instance once measured: enough to page-break it, find it
// under a point and measure it again when its page is painted. Its texts are not kept, so the
// memory a document holds does not grow with the texts of its rows.
struct SliceSize {
    const BandSpec* band = nullptr;
    long long row = 0;
    int group = 0;
    double height = 0;
};

// Place of a free-line cell.
struct Placed {
    double x = 0, w = 0;
};

// The strategy of one layout style.
class StyleRenderer {
public:
    StyleRenderer(const layout::DataStore& store, RenderOptions options);
    virtual ~StyleRenderer();
    StyleRenderer(const StyleRenderer&) = delete;
    StyleRenderer& operator=(const StyleRenderer&) = delete;

    // Measures and page-breaks; called once, before anything else.
    virtual void build() = 0;
    virtual size_t pages() const = 0;
    QSizeF pageSize() const { return pageSize_; }
    const RenderOptions& options() const { return opt; }
    // Paints page (1-based, within pages()) scaled into target.
    virtual void paintPage(QPainter& p, int page, const QRectF& target) const = 0;
    virtual long long rowAt(int page, QPointF pointInPage) const;
    virtual std::pair<long long, long long> pageRows(int page) const;
    virtual std::vector<PlacedCell> placedCells(int page) const = 0;
    // Whether pages are being painted on several threads at once (paintPage() of different
    // pages side by side); set while no page is being painted.
    virtual void shareAcrossThreads(bool shared) const = 0;

    // A nested report of a composite counts its pages among the composite's.
    void nestIn(const StyleRenderer* owner, long long pageBase) { owner_ = owner, pageBase_ = pageBase; }

protected:
    long long pagesShown() const { return owner_ ? owner_->pagesShown() : static_cast<long long>(pages()); }
    // The page size the layout asks for: A4 unless it says A3, letter or legal; landscape if so.
    void setUpPage();

    const layout::DataStore& store;
    const layout::Layout& lay;
    RenderOptions opt;
    QSizeF pageSize_;
    const StyleRenderer* owner_ = nullptr;
    long long pageBase_ = 0;
};

// Builds the strategy for the store's layout style.
std::unique_ptr<StyleRenderer> makeRenderer(const layout::DataStore& store, RenderOptions options);

// Header, footer and body bands: the texts of every band instance measured once, page-broken by
// layout::Paginator and painted line by line.
class BandRenderer : public StyleRenderer {
public:
    using StyleRenderer::StyleRenderer;
    void build() override;
    size_t pages() const override { return pages_.size() * std::max<size_t>(1, columnPages_.size()); }
    void paintPage(QPainter& p, int page, const QRectF& target) const override;
    long long rowAt(int page, QPointF pointInPage) const override;
    std::pair<long long, long long> pageRows(int page) const override;
    std::vector<PlacedCell> placedCells(int page) const override;
    void shareAcrossThreads(bool shared) const override;

protected:
    // A band instance waiting to be measured, with its slice for the paginator.
    struct Pending {
        const BandSpec* band;
        long long row;
        int level;
        layout::Slice slice;
    };

    // The steps of build() a style fills in, in the order they run.
    // The cells' places: grid columns, card parts.
    virtual void placeCells() {}
    // Whether the body shows the rows band by band (a chart does not).
    virtual bool showsRows() const { return true; }
    // The body bands of one data row (the detail band; a card's parts).
    virtual void addRow(std::vector<Pending>& order, long long row, layout::Slice slice) const;
    // The texts of one band instance, evaluated before any width is known: what the style's
    // widths take from them (the texts are not kept afterwards). A style takes the widths
    // measured beside the texts (takenWidth) and keeps the widest of each cell, so a long
    // report's first pass hands it one instance for each band of a block of instances, with the
    // widest text's width of each cell and its texts empty.
    virtual void takeWidths(const SliceData& /*s*/) {}
    // With every text seen: the widths of the table's columns; the table's width (0 for none).
    virtual void measureWidths() {}
    virtual double tableWidth() const { return 0; }
    // With the scale known (contentW is final): widths that depend on it.
    virtual void fitToWidth() {}
    // With the heights known: room the style adds.
    virtual void finishSlices() {}
    // Draws what stands in the body besides the slices (a chart).
    virtual void paintBody(QPainter&, const QRectF& /*body*/, long long /*page*/) const {}

    // Text of an object in a row; page numbers for the expressions that show them.
    QString objectText(const layout::Object& o, long long row, int level, long long page) const;
    // The width of the text of line li, cell ci of s as takeWidths wants it: measured beside the
    // text already (textWidths) or now.
    double takenWidth(const SliceData& s, size_t li, size_t ci) const;
    layout::Value evaluate(const layout::Expression& e, long long row, int level, long long page) const;
    FontSpec fontFor(const layout::Object& o, layout::BandKind kind, bool title) const;
    bool isFigure(const layout::Object& o) const { return layout::isFigure(lay, o); }
    const Metrics& metricsOf(const FontSpec& f) const;
    const Metrics& metricsOf(const Cell& c) const;
    const BandSpec& detailBand() const { return bodyBands[0]; }
    const std::vector<double>& gridOf(const BandSpec& b) const { return b.segments.empty() ? colX : b.colX; }
    // The grid a page shows its table in: the columns of its column page, the others of no width.
    const std::vector<double>& gridOf(const BandSpec& b, long long page) const;
    double cellWidth(const BandSpec& b, const Cell& c) const;
    // The last line of the band a cell stands on (its own, or the last one a heading spans).
    static size_t lastLine(const BandSpec& b, size_t line, const Cell& c);

    // heightOnly: for the height alone, a text known to fit its cell (fitsAlways) is left empty.
    SliceData measure(const BandSpec& b, long long row, int level, bool heights = true, bool heightOnly = false) const;
    SliceData measure(const SliceSize& s) const { return measure(*s.band, s.row, s.group); }
    double heightOf(const SliceSize& s) const { return measure(*s.band, s.row, s.group, true, true).height; }
    void measureHeights(SliceData& s) const;
    // The height a text needs in a cell of the given width; the lines of a text that wraps, the
    // width of one that does not.
    double lineHeight(const Cell& c, const QString& text, double width, QStringList* lines = nullptr,
                      double* oneLine = nullptr) const;
    std::vector<Placed> placeFree(const Line& line, const std::vector<QString>& texts) const;
    void paintSlice(QPainter& p, const SliceData& s, double y, long long page) const;

    double scale = 1;       // content units to page points
    double contentW = 0;    // printable width in content units
    double printableW = 0;  // in page points
    FontSpec baseFont;
    bool boxAll = false;    // every table cell in a box (grid style)

    BandSpec header, footer;
    std::vector<BandSpec> bodyBands;  // detail, summary, group headers and trailers
    std::vector<double> colX;         // the table's grid, when the style has a table
    SliceData headerSlice, footerSlice;
    std::vector<SliceSize> slices;

private:
    void makeBands();
    std::vector<Pending> rowOrder() const;
    // The two passes over the band instances, on `threads` threads (0: this one alone).
    void measureTexts(const std::vector<Pending>& order, unsigned threads);
    void measureTextWidths(SliceData& s) const;
    // What the first pass learnt of a band instance's texts: the widest of each cell (Cell::widest).
    void noteWidest(const SliceData& s);
    // Folds the measured widths of s into the instance of widest that stands for its band (or a
    // new one): what takeWidths and noteWidest take of a block of instances, handed over at once.
    static void foldWidest(std::vector<SliceData>& widest, const SliceData& s);
    // The text of c is one line that fits in room, as the first pass saw every text of c.
    static bool fitsAlways(const Cell& c, double room) { return c.widestKnown && c.widest >= 0 && c.widest <= room; }
    void measureSliceHeights(unsigned threads);
    // A grid too wide for its page at kMinGridPoints: printed landscape at a readable scale, its
    // columns continued over pages (each row page once for every column page), the key columns
    // (school code and name, else the first) on every one.
    void splitColumns(double zoom);
    // The row page and the column page (0-based) of a page (1-based).
    std::pair<size_t, size_t> pageAt(long long page) const;
    // "Columns 1 - 2, 31 - 58 of 172: c1_b to c12_g": what a column page holds.
    QString columnsText(size_t columnPage) const;

    std::vector<layout::Page> pages_;
    struct ColumnPage {
        std::vector<double> grid;  // the x of every column line; a column not on the page of no width
        std::vector<std::pair<int, int>> runs;  // the columns it shows, first and last, in order
    };
    std::vector<ColumnPage> columnPages_;  // none: every column on every page
    mutable std::mutex fontsMutex_;                              // fonts_ and shared_
    mutable std::map<QString, std::unique_ptr<Metrics>> fonts_;  // one Metrics per font
    mutable bool shared_ = false;                                // painted on several threads
    mutable std::vector<PlacedCell>* record_ = nullptr;          // placedCells(): cells being painted
    mutable bool recordingRepeat_ = false;                       // ... of a repeated group header
};

// A strategy made and built.
template <class R>
std::unique_ptr<StyleRenderer> built(const layout::DataStore& store, RenderOptions options) {
    auto r = std::make_unique<R>(store, options);
    r->build();
    return r;
}

// The document's pages (those for which skip is false) to a PDF file by our own writer
// (render_pdf.h), painted on the given number of threads beside the calling one (0: on the
// calling thread alone); the file is the same whatever the number. Sets unsupported, and writes
// nothing, when a page holds what the writer cannot draw.
Status writeOwnPdf(const ReportDocument& doc, const std::string& path, const std::function<bool(int)>& skip,
                   unsigned threads, bool& unsupported);

std::unique_ptr<StyleRenderer> makeTabularRenderer(const layout::DataStore& store, RenderOptions options);
std::unique_ptr<StyleRenderer> makeCardRenderer(const layout::DataStore& store, RenderOptions options);
std::unique_ptr<StyleRenderer> makeGraphRenderer(const layout::DataStore& store, RenderOptions options);
std::unique_ptr<StyleRenderer> makeCompositeRenderer(const layout::DataStore& store, RenderOptions options);

}  // namespace tavo::ui::detail
