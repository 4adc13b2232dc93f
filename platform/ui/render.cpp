#include "platform/ui/render.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QBarSeries>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include "platform/layout/format.h"
#include "platform/layout/grid.h"
#include "platform/layout/paginate.h"
#include "platform/layout/safefile.h"
#include "platform/runtime/registry.h"

namespace tavo::ui {

using layout::BandKind;
using layout::Object;
using layout::ObjectKind;
using layout::Value;

void registerFontSubstitutions() {
    static bool done = false;
    if (done) return;
    done = true;
    // Metric-compatible families: texts measure the same as with the fonts the layouts were drawn in.
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("Helvetica", "Liberation Sans");
    QFont::insertSubstitution("Arial Narrow", "Liberation Sans Narrow");
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
}

namespace {

constexpr double kMargin = 28.0;     // page margin, points
constexpr double kPadX = 2.5;        // cell padding
constexpr double kPadY = 1.0;
constexpr double kFlowGap = 18.0;    // between objects of a free line
constexpr double kLabelGap = 4.0;    // after a label ending in ':'
constexpr double kMaxTextColumn = 170.0;  // leading text columns wider than this wrap

// The measuring device: 72 dots per inch, so a font of n points is n units high and every
// measure comes out in points.
const QPaintDevice& measureDevice() {
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(72 / 0.0254));
        i.setDotsPerMeterY(qRound(72 / 0.0254));
        return i;
    }();
    return img;
}

struct FontSpec {
    QFont font;
    double points = 8;
};

// "Arial 8 bold italic underline", any order after the family; missing parts keep the defaults.
FontSpec parseFont(const std::string& text, const FontSpec& base) {
    FontSpec f = base;
    if (text.empty()) return f;
    QStringList words = QString::fromStdString(text).split(' ', Qt::SkipEmptyParts);
    QStringList family;
    for (const QString& w : words) {
        bool ok = false;
        const double size = w.toDouble(&ok);
        const QString lw = w.toLower();
        if (ok && size > 0) f.points = size;
        else if (lw == "bold") f.font.setBold(true);
        else if (lw == "normal" || lw == "regular") f.font.setBold(false), f.font.setItalic(false);
        else if (lw == "italic") f.font.setItalic(true);
        else if (lw == "underline") f.font.setUnderline(true);
        else family << w;
    }
    if (!family.isEmpty()) f.font.setFamily(family.join(' '));
    return f;
}

QFont sized(const FontSpec& f, double dpi) {
    QFont q = f.font;
    q.setPointSizeF(f.points * 72.0 / dpi);
    return q;
}

// The measures of one font, made once: its metrics on the 72 dpi device, the widths of the
// texts measured so far (figures repeat, so most widths are looked up, not shaped again) and the
// font sized for the device being painted.
class Metrics {
public:
    explicit Metrics(const FontSpec& f) : spec_(f), fm_(sized(f, 72), &measureDevice()) {}
    const QFontMetricsF& fm() const { return fm_; }
    double width(const QString& s) const {
        if (s.isEmpty()) return 0;
        const auto it = widths_.constFind(s);
        if (it != widths_.constEnd()) return *it;
        const double w = fm_.horizontalAdvance(s);
        if (widths_.size() < kMaxKept) widths_.insert(s, w);
        return w;
    }
    const QFont& paintFont(double dpi) const {
        if (dpi != paintDpi_) paint_ = sized(spec_, dpi), paintDpi_ = dpi;
        return paint_;
    }

private:
    static constexpr qsizetype kMaxKept = 200000;
    FontSpec spec_;
    QFontMetricsF fm_;
    mutable QHash<QString, double> widths_;
    mutable QFont paint_;
    mutable double paintDpi_ = 0;
};

// Splits a text at CR, LF and CR LF.
QStringList hardLines(const QString& s) {
    if (!s.contains('\r') && !s.contains('\n')) return {s};
    QString t = s;
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t.split('\n');
}

// Greedy word wrap of one line at width. Letter-spaced texts ("T o t a l   o f") break only at
// the wider gaps between their words.
QStringList wrapLine(const QString& line, const Metrics& fm, double width) {
    if (width <= 0 || fm.width(line) <= width) return {line};
    const QString sep = line.contains("   ") ? "   " : " ";
    const QStringList words = line.split(sep);
    QStringList out;
    QString cur;
    for (const QString& w : words) {
        const QString cand = cur.isEmpty() ? w : cur + sep + w;
        if (cur.isEmpty() || fm.fm().horizontalAdvance(cand) <= width) {
            cur = cand;
        } else {
            out << cur;
            cur = w;
        }
    }
    out << cur;
    // A word wider than the cell breaks between its letters (a number stays whole).
    QStringList broken;
    for (const QString& l : out) {
        bool isNumber = false;
        QString(l).remove(',').toDouble(&isNumber);
        if (isNumber || l.contains(sep) || fm.fm().horizontalAdvance(l) <= width) {
            broken << l;
            continue;
        }
        QString part;
        for (const QChar ch : l) {
            if (!part.isEmpty() && fm.fm().horizontalAdvance(part + ch) > width) broken << part, part.clear();
            part += ch;
        }
        broken << part;
    }
    return broken;
}

QStringList wrapText(const QString& text, const Metrics& fm, double width) {
    QStringList out;
    for (const QString& l : hardLines(text)) out << wrapLine(l, fm, width);
    return out;
}

double textWidth(const QString& text, const Metrics& fm) {
    double w = 0;
    for (const QString& l : hardLines(text)) w = std::max(w, fm.width(l));
    return w;
}

double longestWord(const QString& text, const Metrics& fm) {
    double w = 0;
    for (const QString& l : hardLines(text)) {
        const QString sep = l.contains("   ") ? "   " : " ";
        for (const QString& word : l.split(sep)) w = std::max(w, fm.width(word));
    }
    return w;
}

QColor rgbColor(const Value& v) {
    const long long c = v.toInt();
    return QColor(static_cast<int>(c & 255), static_cast<int>((c >> 8) & 255), static_cast<int>((c >> 16) & 255));
}

bool usesPage(const layout::Expression& e) {
    const QString t = QString::fromStdString(e.text()).toLower();
    return t.contains("page");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The structure of a report, measured once.

struct Cell {
    const Object* obj = nullptr;
    int col = -1;   // grid column, -1 on free lines
    int span = 1;
    bool figure = false;
    bool boxed = false;  // drawn in a box (the tables of free-form cards)
    FontSpec font;
    mutable const Metrics* metrics = nullptr;  // of font, looked up on first use
};

struct Line {
    bool grid = false;
    bool heading = false;  // a column-heading line of the page header
    std::vector<Cell> cells;
};

// A run of grid columns of one section of a free-form card, at its place across the card.
struct Segment {
    int firstCol = 0, cols = 0;
    double x = 0, w = 0;     // as a share of the content width: x and w from 0 to 1
    std::vector<int> rel;    // relative widths of its columns (empty = measured)
};

struct BandSpec {
    const layout::Band* band = nullptr;
    BandKind kind = BandKind::Detail;
    int group = 0;
    std::vector<Line> lines;  // by line number; a number without objects is a blank line
    // Parts of free-form cards carry their own grid.
    std::vector<Segment> segments;
    std::vector<double> colX;
    std::deque<Object> owned;  // section titles
    std::vector<BandSpec> subs;  // columns side by side, each with its own lines
};

// One band instance: texts measured for its row.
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
    const QStringList* wrappedAt(size_t line, size_t cell) const {
        const uint32_t key = static_cast<uint32_t>(line << 16 | cell);
        for (const auto& [k, l] : wrapped)
            if (k == key) return &l;
        return nullptr;
    }
};

// Place of a free-line cell, computed when painted.
struct Placed {
    double x = 0, w = 0;
};


struct ReportDocument::Impl {
    const layout::DataStore& store;
    const layout::Layout& lay;
    RenderOptions opt;
    QSizeF pageSize;
    double scale = 1;       // content units to page points
    double contentW = 0;    // printable width in content units
    FontSpec baseFont;

    BandSpec header, footer;
    std::vector<BandSpec> bodyBands;  // detail, summary, group headers and trailers
    std::deque<BandSpec> cardParts;   // free-form: the sections of a card, top to bottom
    std::vector<double> colX, colW;   // the table's grid
    std::vector<bool> colFixed;       // columns whose width an object fixes
    double tableW = 0;
    bool boxed = false;               // grid style: cell borders

    SliceData headerSlice, footerSlice;
    std::vector<SliceData> slices;
    std::vector<layout::Page> pages;

    // Composite: the nested reports, each with its own pages.
    std::vector<std::unique_ptr<layout::DataStore>> childStores;
    std::vector<std::unique_ptr<ReportDocument>> children;
    std::vector<std::pair<size_t, int>> childPages;  // composite page -> (child, child page)
    // A nested report of a composite counts its pages among the composite's.
    const Impl* owner = nullptr;
    long long pageBase = 0;
    long long pagesShown() const { return owner ? owner->pageCountAll() : static_cast<long long>(pageCountAll()); }

    Impl(const layout::DataStore& s, RenderOptions o) : store(s), lay(*s.layout()), opt(o) {}

    // Text of an object in a row; page numbers for the expressions that show them.
    QString objectText(const Object& o, long long row, int level, long long page) const {
        switch (o.kind) {
            case ObjectKind::Text: return QString::fromStdString(layout::displayText(o.text));
            case ObjectKind::Column:
                if (row < 1 || row > store.rowCount()) return {};
                return QString::fromStdString(store.objectText(o, row, level));
            case ObjectKind::Compute: {
                layout::StoreScope sc(store, row, level, pageBase + page, pagesShown());
                return QString::fromStdString(layout::formatValue(o.expr.evaluate(sc), o.format));
            }
            default: return {};
        }
    }
    Value evaluate(const layout::Expression& e, long long row, int level, long long page) const {
        layout::StoreScope sc(store, row, level, pageBase + page, pagesShown());
        return e.evaluate(sc);
    }
    size_t pageCountAll() const { return children.empty() && childPages.empty() ? pages.size() : childPages.size(); }
    // The group ranges are the store's, worked out once.
    const std::pair<long long, long long>* groupOf(int level, long long row) const { return store.groupOf(level, row); }

    FontSpec fontFor(const Object& o, BandKind kind, bool title) const {
        FontSpec f = baseFont;
        if (kind == BandKind::Header || kind == BandKind::GroupHeader) f.font.setBold(true);
        if (title) f.points = baseFont.points + 3;
        return parseFont(o.font, f);
    }

    bool isFigure(const Object& o) const { return layout::isFigure(lay, o); }

    // One Metrics per font the report uses.
    mutable std::map<QString, std::unique_ptr<Metrics>> fonts;
    const Metrics& metricsOf(const FontSpec& f) const {
        const QString key = f.font.key() + '/' + QString::number(f.points);
        auto& m = fonts[key];
        if (!m) m = std::make_unique<Metrics>(f);
        return *m;
    }
    const Metrics& metricsOf(const Cell& c) const {
        if (!c.metrics) c.metrics = &metricsOf(c.font);
        return *c.metrics;
    }

    void build();
    void buildStructure();
    void measureColumns();
    SliceData measure(const BandSpec& b, long long row, int level) const;
    double lineHeight(const Cell& c, const QString& text, double width, QStringList* lines = nullptr) const;
    void measureHeights(SliceData& s) const;
    double cellWidth(const BandSpec& b, const Cell& c) const;
    const std::vector<double>& gridOf(const BandSpec& b) const { return b.segments.empty() ? colX : b.colX; }
    void buildCardParts();
    void measureCardParts();
    std::vector<Placed> placeFree(const Line& line, const std::vector<QString>& texts) const;
    void paintSlice(QPainter& p, const SliceData& s, double y, long long page) const;
    void paintGraph(QPainter& p, const QRectF& body, long long page) const;
    void buildComposite();
    mutable std::vector<PlacedCell>* record_ = nullptr;  // placedCells(): the cells being painted
};


// Lines of a band by line number, cells in the order the layout lists them.
static BandSpec bandSpec(const layout::Band* b, BandKind kind, int group) {
    BandSpec s;
    s.band = b;
    s.kind = kind;
    s.group = group;
    if (!b) return s;
    int lines = 0;
    for (const auto& o : b->objects) lines = std::max(lines, o.line + 1);
    s.lines.resize(static_cast<size_t>(lines));
    for (const auto& o : b->objects) {
        Cell c;
        c.obj = &o;
        c.span = o.span;
        s.lines[static_cast<size_t>(o.line)].cells.push_back(c);
    }
    return s;
}

void ReportDocument::Impl::buildStructure() {
    header = bandSpec(lay.band(BandKind::Header), BandKind::Header, 0);
    footer = bandSpec(lay.band(BandKind::Footer), BandKind::Footer, 0);
    bodyBands.clear();
    bodyBands.reserve(2 + 2 * lay.groups.size());
    bodyBands.push_back(bandSpec(lay.band(BandKind::Detail), BandKind::Detail, 0));
    bodyBands.push_back(bandSpec(lay.band(BandKind::Summary), BandKind::Summary, 0));
    for (int g = 1; g <= static_cast<int>(lay.groups.size()); ++g) {
        bodyBands.push_back(bandSpec(lay.band(BandKind::GroupHeader, g), BandKind::GroupHeader, g));
        bodyBands.push_back(bandSpec(lay.band(BandKind::GroupTrailer, g), BandKind::GroupTrailer, g));
    }
    auto fonts = [&](BandSpec& b) {
        for (auto& l : b.lines)
            for (auto& c : l.cells) {
                const bool title = b.kind == BandKind::Header && c.obj->align == "center" && c.obj->kind == ObjectKind::Text;
                c.font = fontFor(*c.obj, b.kind, title);
                c.figure = isFigure(*c.obj);
            }
    };
    fonts(header);
    fonts(footer);
    for (auto& b : bodyBands) fonts(b);

    if (lay.style == layout::Style::Freeform) {
        buildCardParts();
        return;
    }

    // The table's columns and each cell's place in them are the layout's (declared, or fixed by
    // the loader); a line of a band with a cell in the grid is a table line, a header's table
    // lines are the column headings.
    const int total = static_cast<int>(lay.grid.size());
    std::vector<bool> figureColumn(static_cast<size_t>(total), false);
    for (const auto& l : bodyBands[0].lines)
        for (const auto& c : l.cells)
            if (c.figure && c.obj->gridFirst >= 0 && c.obj->gridFirst == c.obj->gridLast)
                figureColumn[static_cast<size_t>(c.obj->gridFirst)] = true;
    auto place = [&](BandSpec& b, bool headings) {
        for (auto& l : b.lines) {
            for (auto& c : l.cells) {
                if (c.obj->gridFirst < 0) continue;
                c.col = c.obj->gridFirst;
                c.span = c.obj->gridLast - c.obj->gridFirst + 1;
                l.grid = true;
                // A total without an alignment under a column of figures is a figure too.
                if (!headings && c.obj->align.empty() && c.obj->kind != ObjectKind::Text && c.span == 1 &&
                    figureColumn[static_cast<size_t>(c.col)])
                    c.figure = true;
            }
            l.heading = headings && l.grid;
            // A centred column heading is no title.
            if (l.heading)
                for (auto& c : l.cells) c.font = fontFor(*c.obj, BandKind::Header, false);
        }
    };
    place(header, true);
    place(footer, false);
    for (auto& b : bodyBands) place(b, false);
    colW.assign(static_cast<size_t>(std::max(total, 0)), 0.0);
}

double ReportDocument::Impl::lineHeight(const Cell& c, const QString& text, double width, QStringList* lines) const {
    const Metrics& fm = metricsOf(c);
    if (c.obj->kind == ObjectKind::Line) return fm.fm().height() * 0.6;
    if (c.obj->kind == ObjectKind::Picture) return 48;
    QStringList wrapped = wrapText(text, fm, width - 2 * kPadX);
    const int n = static_cast<int>(wrapped.size());
    if (lines) *lines = std::move(wrapped);
    return std::max(1, n) * fm.fm().lineSpacing() + 2 * kPadY;
}

void ReportDocument::Impl::measureColumns() {
    if (colW.empty()) return;
    const size_t n = colW.size();
    std::vector<double> want(n, 0.0);
    // Figures and leading texts: the widest value of any row; headings: their longest word at
    // least, the whole text when it is short.
    std::vector<double> fixed(n, 0.0);  // columns an object gives a width
    auto consider = [&](const Cell& c, const QString& text, bool heading) {
        if (c.col < 0 || c.span != 1 || static_cast<size_t>(c.col) >= n) return;
        if (c.obj->width > 0) {
            fixed[static_cast<size_t>(c.col)] = std::max(fixed[static_cast<size_t>(c.col)], static_cast<double>(c.obj->width));
            return;
        }
        const Metrics& fm = metricsOf(c);
        double w = textWidth(text, fm);
        if (heading) w = std::min(w, std::max(longestWord(text, fm), 60.0));
        else if (!c.figure) w = std::min(w, kMaxTextColumn);
        else w += 4;  // figures of neighbouring columns must not run together
        want[static_cast<size_t>(c.col)] = std::max(want[static_cast<size_t>(c.col)], w + 2 * kPadX);
    };
    for (const auto& l : header.lines)
        if (l.grid)
            for (const auto& c : l.cells) consider(c, objectText(*c.obj, 1, 0, 1), true);
    for (const auto& s : slices)
        for (size_t li = 0; li < s.band->lines.size(); ++li) {
            const Line& l = s.band->lines[li];
            if (!l.grid) continue;
            for (size_t ci = 0; ci < l.cells.size(); ++ci) consider(l.cells[ci], s.texts[li][ci], false);
        }
    for (size_t k = 0; k < n; ++k) want[k] = fixed[k] > 0 ? fixed[k] : std::max(want[k], 14.0);
    colFixed.assign(n, false);
    for (size_t k = 0; k < n; ++k) colFixed[k] = fixed[k] > 0;
    // Spanned cells widen the columns under them evenly when they need more room.
    auto spanned = [&](const Cell& c, const QString& text, bool heading) {
        if (c.col < 0 || c.span < 2) return;
        const Metrics& fm = metricsOf(c);
        double need = textWidth(text, fm) + 2 * kPadX;
        if (heading) need = std::min(need, std::max(longestWord(text, fm) + 2 * kPadX, 60.0));
        double have = 0;
        const size_t last = std::min(n, static_cast<size_t>(c.col + c.span));
        for (size_t k = static_cast<size_t>(c.col); k < last; ++k) have += want[k];
        if (need > have && last > static_cast<size_t>(c.col)) {
            const double add = (need - have) / static_cast<double>(last - static_cast<size_t>(c.col));
            for (size_t k = static_cast<size_t>(c.col); k < last; ++k) want[k] += add;
        }
    };
    for (const auto& l : header.lines)
        if (l.grid)
            for (const auto& c : l.cells) spanned(c, objectText(*c.obj, 1, 0, 1), true);
    for (const auto& b : bodyBands)
        for (const auto& l : b.lines)
            for (const auto& c : l.cells)
                if (c.span > 1 && c.obj->kind == ObjectKind::Text) spanned(c, objectText(*c.obj, 0, 0, 1), false);
    colW = want;
    colX.assign(n + 1, 0.0);
    for (size_t k = 0; k < n; ++k) colX[k + 1] = colX[k] + colW[k];
    tableW = colX[n];
}

double ReportDocument::Impl::cellWidth(const BandSpec& band, const Cell& c) const {
    const auto& x = gridOf(band);
    if (c.col < 0 || x.empty()) return contentW;
    const size_t a = std::min(static_cast<size_t>(c.col), x.size() - 1);
    const size_t b = std::min(x.size() - 1, a + static_cast<size_t>(c.span));
    return x[b] - x[a];
}

// The texts of a band instance, evaluated once; then their heights in the widths known so far.
SliceData ReportDocument::Impl::measure(const BandSpec& b, long long row, int level) const {
    SliceData s;
    s.band = &b;
    s.row = row;
    s.group = level;
    for (const auto& sub : b.subs) s.subs.push_back(measure(sub, row, level));
    s.texts.resize(b.lines.size());
    for (size_t li = 0; li < b.lines.size(); ++li) {
        s.texts[li].reserve(b.lines[li].cells.size());
        for (const auto& c : b.lines[li].cells) {
            const bool perPage = c.obj->kind == ObjectKind::Compute && usesPage(c.obj->expr);
            s.texts[li].push_back(perPage ? QString() : objectText(*c.obj, row, level, 1));
        }
    }
    measureHeights(s);
    return s;
}

// Each cell's text wrapped in its width once: the line heights, and the lines of the texts that
// wrap, kept for painting.
void ReportDocument::Impl::measureHeights(SliceData& s) const {
    const BandSpec& b = *s.band;
    s.height = 0;
    s.wrapped.clear();
    for (auto& sub : s.subs) {
        measureHeights(sub);
        s.height = std::max(s.height, sub.height);
    }
    s.lineHeights.assign(b.lines.size(), 0.0);
    const QFontMetricsF& base = metricsOf(baseFont).fm();
    const QString pageText("Page 999 of 999");
    for (size_t li = 0; li < b.lines.size(); ++li) {
        const Line& l = b.lines[li];
        double h = l.cells.empty() ? base.lineSpacing() + 2 * kPadY : 0;
        std::vector<QString> measured;
        measured.reserve(l.cells.size());
        for (size_t ci = 0; ci < l.cells.size(); ++ci) {
            const Cell& c = l.cells[ci];
            const bool perPage = c.obj->kind == ObjectKind::Compute && usesPage(c.obj->expr);
            measured.push_back(perPage ? pageText : s.texts[li][ci]);
        }
        const bool inGrid = l.grid && !gridOf(b).empty();
        const std::vector<Placed> free = inGrid ? std::vector<Placed>() : placeFree(l, measured);
        for (size_t ci = 0; ci < l.cells.size(); ++ci) {
            QStringList lines;
            h = std::max(h, lineHeight(l.cells[ci], measured[ci], inGrid ? cellWidth(b, l.cells[ci]) : free[ci].w, &lines));
            if (lines.size() > 1 && !s.texts[li][ci].isEmpty())
                s.wrapped.emplace_back(static_cast<uint32_t>(li << 16 | ci), std::move(lines));
        }
        s.lineHeights[li] = h;
        s.height += h;
    }
}

void ReportDocument::Impl::build() {
    registerFontSubstitutions();
    baseFont.font = QFont("Arial");
    baseFont.font.setHintingPreference(QFont::PreferNoHinting);
    baseFont.font.setStyleStrategy(QFont::PreferOutline);
    baseFont.points = 8;
    baseFont = parseFont(lay.font, baseFont);
    boxed = lay.style == layout::Style::Grid;

    QSizeF a4(595.276, 841.890);
    if (lay.paper == "a3") a4 = QSizeF(841.890, 1190.551);
    else if (lay.paper == "letter") a4 = QSizeF(612, 792);
    else if (lay.paper == "legal") a4 = QSizeF(612, 1008);
    pageSize = lay.orientation == "landscape" ? QSizeF(a4.height(), a4.width()) : a4;
    const double zoom = std::max(1, opt.zoom) / 100.0;
    const double printableW = pageSize.width() - 2 * kMargin;

    if (lay.style == layout::Style::Composite) {
        buildComposite();
        // Without a nested report to show, the composite's own bands make its one page.
        if (!childPages.empty()) return;
    }
    buildStructure();

    // Texts of every band instance, in report order.
    const BandSpec& detail = bodyBands[0];
    const BandSpec& summary = bodyBands[1];
    auto groupBand = [&](BandKind k, int g) -> const BandSpec* {
        for (const auto& b : bodyBands)
            if (b.kind == k && b.group == g && b.band) return &b;
        return nullptr;
    };
    contentW = printableW;  // provisional, for measuring free lines before the grid is known
    std::vector<layout::Slice> plan;
    const long long rows = store.rowCount();
    const int levels = static_cast<int>(lay.groups.size());
    struct Pending {
        const BandSpec* band;
        long long row;
        int level;
        layout::Slice slice;
    };
    std::vector<Pending> order;
    if (lay.style != layout::Style::Graph) {
        for (long long r = 1; r <= rows; ++r) {
            for (int g = 1; g <= levels; ++g) {
                const auto* grp = groupOf(g, r);
                if (!grp || grp->first != r) continue;
                layout::Slice sl;
                sl.kind = layout::SliceKind::GroupHeader;
                sl.group = g;
                sl.row = r;
                sl.newPage = lay.groups[static_cast<size_t>(g - 1)].newPage && r > 1;
                sl.keepWithNext = true;
                if (const BandSpec* b = groupBand(BandKind::GroupHeader, g)) order.push_back({b, r, g, sl});
                else if (sl.newPage) order.push_back({nullptr, r, g, sl});
            }
            layout::Slice sl;
            sl.kind = lay.style == layout::Style::Freeform ? layout::SliceKind::Section : layout::SliceKind::Detail;
            sl.row = r;
            if (!order.empty() && order.back().band == nullptr) {
                sl.newPage = true;
                order.pop_back();
            }
            if (lay.style == layout::Style::Freeform) {
                // A card: its parts hold on to each other, so it stays on one page when it fits.
                for (size_t k = 0; k < cardParts.size(); ++k) {
                    layout::Slice part = sl;
                    part.newPage = sl.newPage && k == 0;
                    part.keepWithNext = k + 1 < cardParts.size();
                    order.push_back({&cardParts[k], r, 0, part});
                }
            } else {
                order.push_back({&detail, r, 0, sl});
            }
            for (int g = levels; g >= 1; --g) {
                const auto* grp = groupOf(g, r);
                if (!grp || grp->second != r) continue;
                layout::Slice t;
                t.kind = layout::SliceKind::GroupTrailer;
                t.group = g;
                t.row = r;
                if (const BandSpec* b = groupBand(BandKind::GroupTrailer, g)) order.push_back({b, r, g, t});
            }
        }
        if (summary.band) {
            layout::Slice sl;
            sl.kind = layout::SliceKind::Summary;
            order.push_back({&summary, rows, 0, sl});
        }
    }
    // First pass: texts, so the grid can be measured; second: heights in the grid.
    slices.clear();
    slices.reserve(order.size());
    for (const auto& p : order) slices.push_back(measure(*p.band, p.row, p.level));
    measureColumns();
    // Fit the table to the page width, then zoom.
    const double fit = tableW > printableW ? printableW / tableW : 1.0;
    scale = fit * zoom;
    contentW = printableW / scale;
    measureCardParts();
    if (tableW > 0 && tableW < contentW && lay.style != layout::Style::Freeform) {
        // The text columns of names (wider than 40 points; else the widest text column) share up
        // to as much again of the spare room, in proportion to their widths, so a narrow table
        // reads wider while serial numbers, codes and figures stay tight.
        std::vector<bool> figure(colW.size(), false);
        for (const auto& l : bodyBands[0].lines)
            for (const auto& c : l.cells)
                if (c.figure && c.col >= 0 && static_cast<size_t>(c.col) < figure.size()) figure[static_cast<size_t>(c.col)] = true;
        std::vector<size_t> names;
        size_t widest = colW.size();
        for (size_t k = 0; k < colW.size(); ++k) {
            if (figure[k] || colFixed[k]) continue;
            if (colW[k] > 40) names.push_back(k);
            if (widest == colW.size() || colW[k] > colW[widest]) widest = k;
        }
        if (names.empty() && widest < colW.size()) names.push_back(widest);
        double namesW = 0;
        for (size_t k : names) namesW += colW[k];
        const double spare = std::min(contentW - tableW, namesW);
        for (size_t k : names) colW[k] += spare * colW[k] / namesW;
        for (size_t k = 0; k < colW.size(); ++k) colX[k + 1] = colX[k] + colW[k];
        tableW = colX.back();
    }
    for (auto& sl : slices) measureHeights(sl);
    // Room between two free-form cards.
    if (!cardParts.empty())
        for (auto& sl : slices)
            if (sl.band == &cardParts.back()) sl.height += 10;
    headerSlice = measure(header, rows > 0 ? 1 : 0, 0);
    footerSlice = measure(footer, rows > 0 ? 1 : 0, 0);

    for (size_t i = 0; i < slices.size(); ++i) {
        layout::Slice sl = order[i].slice;
        sl.height = slices[i].height;
        plan.push_back(sl);
    }
    const double pageH = (pageSize.height() - 2 * kMargin) / scale;
    layout::Paginator pg(pageH, headerSlice.height, footerSlice.height);
    pages = pg.paginate(plan);
}

// The parts of a free-form card: the objects without a section first (as one full-width table),
// then the sections in the layout's order, a left section and the right one after it side by
// side. Each part is one slice of the card.
// A column of a card's table that holds only empty texts separates two tables standing side by
// side in one section: it is left blank, without boxes.
static void unboxGapColumns(BandSpec& b) {
    std::map<int, bool> blank;  // column -> only empty texts so far
    auto isEmptyText = [](const Cell& c) {
        return c.obj->kind == ObjectKind::Text && c.obj->text.empty() && c.obj->background.empty() && c.obj->visible.empty();
    };
    for (const auto& l : b.lines)
        for (const auto& c : l.cells) {
            if (!c.boxed) continue;  // titles and headings across the section
            for (int k = c.col; k < c.col + c.span; ++k) {
                auto [it, added] = blank.emplace(k, true);
                it->second = it->second && c.span == 1 && isEmptyText(c);
            }
        }
    for (auto& l : b.lines)
        for (auto& c : l.cells)
            if (c.span == 1 && blank.count(c.col) && blank[c.col]) c.boxed = false;
}

void ReportDocument::Impl::buildCardParts() {
    cardParts.clear();
    const layout::Band* det = lay.band(BandKind::Detail);
    if (!det) return;
    struct Side {
        std::string title;
        std::vector<const Object*> objects;
        std::vector<int> rel;
    };
    auto sideOf = [&](const std::string& section) {
        Side s;
        for (const auto& o : det->objects)
            if (o.section == section) s.objects.push_back(&o);
        if (const layout::Section* sec = section.empty() ? nullptr : lay.findSection(section)) {
            s.title = sec->title;
            s.rel = sec->widths;
        }
        return s;
    };
    // A part: columns side by side (x and w as shares of the width), each a stack of sections.
    struct Column {
        std::vector<Side> sides;
        double x, w;
    };
    // Each column of a part is a band of its own lines, so the columns' lines keep their own
    // heights; a part of two columns paints both at its top.
    auto addPart = [&](const std::vector<Column>& columns) {
        std::vector<BandSpec> bands;
        bands.reserve(columns.size());  // cells point at the titles each band owns: no reallocation
        for (const Column& column : columns) {
            BandSpec b;
            b.band = det;
            b.kind = BandKind::Detail;
            int col = 0;
            size_t lineAt = 0;
            for (const Side& side : column.sides) {
                if (side.objects.empty() && side.title.empty()) continue;
                // A section's lines count from its first row, whether the layout numbers the rows
                // of each section from 0 or through the whole card.
                int top = side.objects.empty() ? 0 : side.objects.front()->line;
                for (const Object* o : side.objects) top = std::min(top, o->line);
                auto lineOf = [&](const Object* o) { return static_cast<size_t>(o->line - top); };
                int lines = 0, cols = static_cast<int>(side.rel.size());
                for (const Object* o : side.objects) lines = std::max(lines, o->line - top + 1);
                std::vector<int> used(static_cast<size_t>(lines), 0);
                for (const Object* o : side.objects) used[lineOf(o)] += o->span;
                for (int u : used) cols = std::max(cols, u);
                cols = std::max(cols, 1);
                const size_t first = lineAt + (side.title.empty() ? 0 : 1);
                if (b.lines.size() < first + static_cast<size_t>(lines)) b.lines.resize(first + static_cast<size_t>(lines));
                if (!side.title.empty()) {
                    Object t;
                    t.kind = ObjectKind::Text;
                    t.text = side.title;
                    b.owned.push_back(t);
                    Cell c;
                    c.obj = &b.owned.back();
                    c.col = col;
                    c.span = cols;
                    c.font = baseFont;
                    c.font.font.setBold(true);
                    b.lines[lineAt].cells.push_back(c);
                }
                std::vector<int> next(static_cast<size_t>(lines), col);
                for (const Object* o : side.objects) {
                    Cell c;
                    c.obj = o;
                    c.col = next[lineOf(o)];
                    c.span = o->span;
                    c.figure = isFigure(*o);
                    c.boxed = cols >= 2;
                    c.font = fontFor(*o, BandKind::Detail, false);
                    next[lineOf(o)] += o->span;
                    b.lines[first + lineOf(o)].cells.push_back(c);
                }
                // A bold text alone across the section heads a part of it, like the section's
                // own title: unboxed, so no frame runs past the narrower table under it.
                for (size_t li = first; li < first + static_cast<size_t>(lines); ++li) {
                    auto& cells = b.lines[li].cells;
                    if (cells.size() == 1 && cells[0].span >= cols && cells[0].obj->kind == ObjectKind::Text &&
                        cells[0].font.font.bold())
                        cells[0].boxed = false;
                }
                Segment seg;
                seg.firstCol = col;
                seg.cols = cols;
                seg.x = column.x;
                seg.w = column.w;
                seg.rel = side.rel;
                b.segments.push_back(seg);
                col += cols + 1;  // a gap column between two sections
                lineAt = first + static_cast<size_t>(lines);
            }
            if (b.segments.empty()) continue;
            for (auto& l : b.lines) l.grid = true;
            unboxGapColumns(b);
            bands.push_back(std::move(b));
        }
        if (bands.empty()) return;
        if (bands.size() == 1) {
            cardParts.push_back(std::move(bands.front()));
            return;
        }
        BandSpec part;
        part.band = det;
        part.kind = BandKind::Detail;
        part.subs = std::move(bands);
        cardParts.push_back(std::move(part));
    };
    constexpr double half = 0.49, rightX = 0.51;
    if (std::any_of(det->objects.begin(), det->objects.end(), [](const Object& o) { return o.section.empty(); }))
        addPart({{{sideOf("")}, 0.0, 1.0}});
    // A run of left and right sections between full-width ones makes two columns.
    const auto& secs = lay.sections;
    for (size_t i = 0; i < secs.size();) {
        if (secs[i].side == "full") {
            addPart({{{sideOf(secs[i].name)}, 0.0, 1.0}});
            ++i;
            continue;
        }
        Column left{{}, 0.0, half}, right{{}, rightX, half};
        for (; i < secs.size() && secs[i].side != "full"; ++i)
            (secs[i].side == "left" ? left : right).sides.push_back(sideOf(secs[i].name));
        addPart({left, right});
    }
}

// Column widths of the card parts: the relative widths a section names, else the widest text of
// any card in each column, stretched or shrunk to the section's width.
void ReportDocument::Impl::measureCardParts() {
    std::vector<BandSpec*> bands;
    for (auto& part : cardParts) {
        if (part.subs.empty()) bands.push_back(&part);
        for (auto& sub : part.subs) bands.push_back(&sub);
    }
    std::vector<const SliceData*> measured;
    for (const auto& s : slices) {
        measured.push_back(&s);
        for (const auto& sub : s.subs) measured.push_back(&sub);
    }
    for (BandSpec* bp : bands) {
        BandSpec& part = *bp;
        int cols = 0;
        for (const auto& seg : part.segments) cols = std::max(cols, seg.firstCol + seg.cols + 1);
        std::vector<double> natural(static_cast<size_t>(cols), 0.0);
        for (const SliceData* sp : measured) {
            const SliceData& s = *sp;
            if (s.band != &part) continue;
            for (size_t li = 0; li < part.lines.size(); ++li)
                for (size_t ci = 0; ci < part.lines[li].cells.size(); ++ci) {
                    const Cell& c = part.lines[li].cells[ci];
                    if (c.span != 1 || c.col < 0 || c.col >= cols) continue;
                    const Metrics& fm = metricsOf(c);
                    natural[static_cast<size_t>(c.col)] = std::max(natural[static_cast<size_t>(c.col)],
                                                                   std::min(textWidth(s.texts[li][ci], fm), 2 * kMaxTextColumn) + 2 * kPadX);
                }
        }
        part.colX.assign(static_cast<size_t>(cols) + 1, 0.0);
        for (const auto& seg : part.segments) {
            std::vector<double> w(static_cast<size_t>(seg.cols), 1.0);
            for (int k = 0; k < seg.cols; ++k) {
                const size_t ks = static_cast<size_t>(k);
                w[ks] = ks < seg.rel.size() ? seg.rel[ks] : (seg.rel.empty() ? std::max(natural[static_cast<size_t>(seg.firstCol + k)], 10.0) : 1.0);
            }
            double sum = 0;
            for (double v : w) sum += v;
            double x = seg.x * contentW;
            for (int k = 0; k < seg.cols; ++k) {
                part.colX[static_cast<size_t>(seg.firstCol + k)] = x;
                x += w[static_cast<size_t>(k)] / sum * seg.w * contentW;
            }
            part.colX[static_cast<size_t>(seg.firstCol + seg.cols)] = x;
        }
    }
}

// Free-line cells: one after the other; a centred one centred on the page, a right-aligned one
// at the right margin.
std::vector<Placed> ReportDocument::Impl::placeFree(const Line& line, const std::vector<QString>& texts) const {
    const size_t n = line.cells.size();
    std::vector<Placed> out(n);
    std::vector<double> ws(n, 0.0);
    auto centred = [&](const Cell& c) { return c.obj->align == "center" && n <= 2; };
    auto gapAfter = [&](size_t i) { return texts[i].trimmed().endsWith(':') ? kLabelGap : kFlowGap; };
    double flow = 0, gaps = 0, right = 0;
    for (size_t i = 0; i < n; ++i) {
        const Cell& c = line.cells[i];
        const Metrics& fm = metricsOf(c);
        ws[i] = c.obj->width > 0 ? c.obj->width : std::min(textWidth(texts[i], fm) + 2 * kPadX, contentW);
        if (c.obj->kind == ObjectKind::Line) ws[i] = contentW;
        else if (c.obj->align == "right") right += ws[i];
        else if (!centred(c)) flow += ws[i], gaps += i + 1 < n ? gapAfter(i) : 0.0;
    }
    // A line wider than the page narrows its cells alike, so each wraps its text in its share.
    if (flow > 0 && flow + gaps + right > contentW) {
        const double k = std::max(0.1, (contentW - gaps - right) / flow);
        for (size_t i = 0; i < n; ++i) {
            const Cell& c = line.cells[i];
            if (c.obj->kind != ObjectKind::Line && c.obj->align != "right" && !centred(c)) ws[i] *= k;
        }
    }
    double x = 0;
    for (size_t i = 0; i < n; ++i) {
        const Cell& c = line.cells[i];
        const double w = ws[i];
        if (centred(c)) {
            out[i] = {std::max(0.0, (contentW - w) / 2), w};
            continue;
        }
        if (c.obj->align == "right") {
            out[i] = {std::max(x, contentW - w), w};
            x = out[i].x + w;
            continue;
        }
        out[i] = {x, w};
        x += w + gapAfter(i);
    }
    return out;
}

void ReportDocument::Impl::paintSlice(QPainter& p, const SliceData& s, double y, long long page) const {
    const double dpi = p.device() ? p.device()->logicalDpiY() : 72;
    for (const auto& sub : s.subs) paintSlice(p, sub, y, page);
    if (!s.band) return;
    const auto& b = *s.band;
    for (size_t li = 0; li < b.lines.size(); ++li) {
        const Line& l = b.lines[li];
        const double h = s.lineHeights[li];
        std::vector<QString> texts(l.cells.size());
        for (size_t ci = 0; ci < l.cells.size(); ++ci) {
            const Cell& c = l.cells[ci];
            const bool perPage = b.kind == BandKind::Header || b.kind == BandKind::Footer ||
                                 (c.obj->kind == ObjectKind::Compute && usesPage(c.obj->expr));
            texts[ci] = perPage ? objectText(*c.obj, s.row, s.group, page) : s.texts[li][ci];
        }
        const auto& grid = gridOf(b);
        std::vector<Placed> free;
        if (!l.grid || grid.empty()) free = placeFree(l, texts);
        for (size_t ci = 0; ci < l.cells.size(); ++ci) {
            const Cell& c = l.cells[ci];
            const Object& o = *c.obj;
            QRectF r;
            if (l.grid && !grid.empty() && c.col >= 0) {
                const size_t a = std::min(static_cast<size_t>(c.col), grid.size() - 1);
                const size_t e = std::min(grid.size() - 1, a + static_cast<size_t>(c.span));
                r = QRectF(grid[a], y, grid[e] - grid[a], h);
            } else {
                r = QRectF(free[ci].x, y, free[ci].w, h);
            }
            // A hidden object leaves its box, so a table keeps its grid.
            const bool frame = c.boxed || (boxed && l.grid) || l.heading;
            auto drawFrame = [&] {
                if (!frame) return;
                p.setPen(QPen(QColor(120, 120, 120), 0.4));
                p.drawRect(r);
            };
            if (!o.visible.empty() && !layout::truthy(evaluate(o.visible, s.row, s.group, page))) {
                drawFrame();
                continue;
            }
            if (!o.background.empty()) {
                const Value bg = evaluate(o.background, s.row, s.group, page);
                if (!bg.isNull()) p.fillRect(r, rgbColor(bg));
            }
            QColor fg = Qt::black;
            if (!o.color.empty()) {
                const Value col = evaluate(o.color, s.row, s.group, page);
                if (!col.isNull()) fg = rgbColor(col);
            }
            drawFrame();
            if (record_ && o.kind != ObjectKind::Line && o.kind != ObjectKind::Picture)
                record_->push_back({&o, b.kind, l.heading, l.grid ? c.col : -1, l.grid ? c.col + c.span - 1 : -1,
                                    p.transform().mapRect(r), texts[ci]});
            if (o.kind == ObjectKind::Line) {
                p.setPen(QPen(fg, 0.6));
                p.drawLine(QPointF(0, r.center().y()), QPointF(contentW, r.center().y()));
                continue;
            }
            if (o.kind == ObjectKind::Picture) {
                QString path = QString::fromStdString(o.file);
                if (QFileInfo(path).isRelative() && !lay.file.empty())
                    path = QFileInfo(QString::fromStdString(lay.file)).absolutePath() + "/" + path;
                QImage img(path);
                if (!img.isNull()) {
                    const QSizeF sz = img.size().scaled(r.size().toSize().expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
                    p.drawImage(QRectF(r.topLeft(), sz), img);
                }
                continue;
            }
            const Metrics& fm = metricsOf(c);
            p.setFont(fm.paintFont(dpi));
            p.setPen(fg);
            // The lines measured with the row, unless the text is the page's own.
            const QStringList* kept = texts[ci].isEmpty() ? nullptr : s.wrappedAt(li, ci);
            const double avail = r.width() - 2 * kPadX;
            const QStringList lines = kept && texts[ci] == s.texts[li][ci] ? *kept : wrapText(texts[ci], fm, avail);
            const bool right = o.align == "right" || (o.align.empty() && c.figure);
            const bool centre = !right && (o.align == "center" || (o.align.empty() && l.heading));
            double ty = r.top() + kPadY + fm.fm().ascent();
            for (const QString& t : lines) {
                const double w = fm.width(t);
                const double x = right ? r.right() - kPadX - w : centre ? r.left() + kPadX + (avail - w) / 2 : r.left() + kPadX;
                p.drawText(QPointF(x, ty), t);
                ty += fm.fm().lineSpacing();
            }
        }
        y += h;
    }
}

void ReportDocument::Impl::paintGraph(QPainter& p, const QRectF& body, long long page) const {
    const layout::Graph& g = *lay.graph;
    // One value per row, summed by series and category in the order they first appear.
    std::vector<QString> cats, series;
    std::map<std::pair<QString, QString>, double> sums;
    for (long long r = 1; r <= store.rowCount(); ++r) {
        const QString c = QString::fromStdString(layout::formatValue(evaluate(g.category, r, 0, page), "[general]"));
        const QString s = g.series.empty()
                              ? QString::fromStdString(g.valueLabel.empty() ? g.value.text() : g.valueLabel)
                              : QString::fromStdString(layout::formatValue(evaluate(g.series, r, 0, page), "[general]"));
        const Value v = evaluate(g.value, r, 0, page);
        if (std::find(cats.begin(), cats.end(), c) == cats.end()) cats.push_back(c);
        if (std::find(series.begin(), series.end(), s) == series.end()) series.push_back(s);
        sums[{s, c}] += v.isNull() ? 0.0 : v.toDouble();
    }
    QFont f = baseFont.font;
    f.setPixelSize(static_cast<int>(std::lround(baseFont.points + 1)));
    QFont tf = f;
    tf.setBold(true);
    tf.setPixelSize(static_cast<int>(std::lround(baseFont.points + 4)));

    QChart chart;
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.setBackgroundVisible(false);
    chart.setTitleFont(tf);
    chart.setTitle(QString::fromStdString(g.title));
    chart.legend()->setFont(f);
    chart.legend()->setVisible(g.type == layout::GraphType::Pie || series.size() > 1);
    chart.legend()->setAlignment(Qt::AlignBottom);
    // One pie per series, side by side, their slices coloured alike so one legend names the
    // categories of all of them.
    std::vector<QPieSeries*> pies;
    if (g.type == layout::GraphType::Pie) {
        const size_t n = std::max<size_t>(1, series.size());
        const double across = body.width() / static_cast<double>(n);
        const double pieSize = std::clamp(0.55 * across / std::max(1.0, body.height() * 0.7), 0.2, 0.7);
        for (size_t si = 0; si < n; ++si) {
            const QString sname = series.empty() ? QString() : series[si];
            auto* pie = new QPieSeries;
            pie->setName(sname);
            pie->setHorizontalPosition((static_cast<double>(si) + 0.5) / static_cast<double>(n));
            pie->setVerticalPosition(0.55);
            pie->setPieSize(pieSize);
            double total = 0;
            for (const auto& c : cats) total += sums[{sname, c}];
            for (size_t ci = 0; ci < cats.size(); ++ci) {
                const double v = sums[{sname, cats[ci]}];
                auto* sl = pie->append(cats[ci], v);
                sl->setLabelFont(f);
                // A slice shows its share of its series' whole, or the series' name when there
                // are several.
                const QString pct = QString::fromStdString(layout::formatValue(Value(total > 0 ? v / total : 0.0), "0.00%"));
                sl->setLabel(series.size() > 1 ? sname : pct);
                sl->setLabelVisible(true);
            }
            chart.addSeries(pie);
            pies.push_back(pie);
        }
        for (size_t si = 0; si < pies.size(); ++si) {
            const auto markers = chart.legend()->markers(pies[si]);
            for (qsizetype i = 0; i < markers.size() && i < static_cast<qsizetype>(cats.size()); ++i) {
                markers[i]->setLabel(cats[static_cast<size_t>(i)]);
                markers[i]->setVisible(si == 0);
            }
            if (si > 0)
                for (qsizetype i = 0; i < pies[si]->count() && i < pies[0]->count(); ++i) {
                    pies[si]->slices()[i]->setBrush(pies[0]->slices()[i]->brush());
                    pies[si]->slices()[i]->setPen(pies[0]->slices()[i]->pen());
                }
        }
    } else {
        QAbstractBarSeries* bars = g.type == layout::GraphType::Bar ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                                                    : static_cast<QAbstractBarSeries*>(new QBarSeries);
        double maxV = 0;
        for (const auto& s : series) {
            auto* set = new QBarSet(s);
            for (const auto& c : cats) {
                const double v = sums[{s, c}];
                *set << v;
                maxV = std::max(maxV, v);
            }
            bars->append(set);
        }
        chart.addSeries(bars);
        auto* catAxis = new QBarCategoryAxis;
        QStringList cl;
        for (const auto& c : cats) cl << c;
        catAxis->append(cl);
        catAxis->setLabelsFont(f);
        catAxis->setTitleFont(f);
        catAxis->setTitleText(QString::fromStdString(g.categoryLabel));
        auto* valAxis = new QValueAxis;
        valAxis->setLabelsFont(f);
        valAxis->setTitleFont(f);
        valAxis->setTitleText(QString::fromStdString(g.valueLabel));
        valAxis->setRange(0, maxV > 0 ? maxV * 1.05 : 1);
        valAxis->applyNiceNumbers();
        valAxis->setLabelFormat("%.0f");
        if (g.type == layout::GraphType::Bar) {
            chart.addAxis(catAxis, Qt::AlignLeft);
            chart.addAxis(valAxis, Qt::AlignBottom);
        } else {
            chart.addAxis(catAxis, Qt::AlignBottom);
            chart.addAxis(valAxis, Qt::AlignLeft);
        }
        bars->attachAxis(catAxis);
        bars->attachAxis(valAxis);
    }
    // The legend is headed by the label of what it names, on a line of its own above its entries:
    // the series of bars, the categories of pie slices.
    const QString legendTitle =
        QString::fromStdString(g.type == layout::GraphType::Pie ? g.categoryLabel : g.seriesLabel);
    const QFontMetricsF lfm(f);
    if (!legendTitle.isEmpty() && chart.legend()->isVisible()) {
        qreal l = 0, t = 0, r = 0, b = 0;
        chart.legend()->getContentsMargins(&l, &t, &r, &b);
        chart.legend()->setContentsMargins(l, t + lfm.height() + 6, r, b);
    }
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.setGeometry(QRectF(QPointF(0, 0), body.size()));
    scene.setSceneRect(QRectF(QPointF(0, 0), body.size()));
    if (chart.layout()) chart.layout()->activate();
    std::vector<std::unique_ptr<QGraphicsSimpleTextItem>> texts;
    auto addText = [&](const QString& t, const QFont& font, QPointF centreTop) {
        auto item = std::make_unique<QGraphicsSimpleTextItem>(t);
        item->setFont(font);
        item->setPos(centreTop.x() - item->boundingRect().width() / 2, centreTop.y());
        scene.addItem(item.get());
        texts.push_back(std::move(item));
    };
    if (!legendTitle.isEmpty() && chart.legend()->isVisible()) {
        const QRectF lg = chart.legend()->geometry();
        addText(legendTitle, f, QPointF(lg.center().x(), lg.top() + 4));
    }
    scene.render(&p, body, scene.sceneRect());
    for (auto& t : texts) scene.removeItem(t.get());
    scene.removeItem(&chart);
}

void ReportDocument::Impl::buildComposite() {
    // Each nested report of the bands is retrieved with its arguments and paginated on its own.
    const rt::Registry* reg = store.registry();
    for (const auto& b : lay.bands)
        for (const auto& o : b.objects) {
            if (o.kind != ObjectKind::Report) continue;
            auto child = std::make_unique<layout::DataStore>(reg);
            if (!child->setDataObject(o.report)) continue;
            child->setTransObject(store.transObject());
            child->setClock(store.clock());
            layout::ArgValues args;
            for (const auto& a : o.reportArgs) args.emplace_back(evaluate(a, store.rowCount() > 0 ? 1 : 0, 0, 1));
            if (store.transObject() && child->retrieve(args) < 0) continue;
            childStores.push_back(std::move(child));
            children.push_back(std::make_unique<ReportDocument>(*childStores.back(), opt));
        }
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->d_->owner = this;
        children[i]->d_->pageBase = static_cast<long long>(childPages.size());
        for (int pg = 1; pg <= children[i]->pageCount(); ++pg) childPages.emplace_back(i, pg);
    }
}

// ---------------------------------------------------------------------------------------------

ReportDocument::ReportDocument(const layout::DataStore& store, RenderOptions options) {
    if (!store.layout()) throw rt::RuntimeFailure("the report control has no layout to render");
    d_ = std::make_unique<Impl>(store, options);
    d_->build();
}

ReportDocument::~ReportDocument() = default;

int ReportDocument::pageCount() const { return static_cast<int>(std::max<size_t>(1, d_->pageCountAll())); }

QSizeF ReportDocument::pageSizePoints() const { return d_->pageSize; }

const RenderOptions& ReportDocument::options() const { return d_->opt; }

void ReportDocument::paintPage(QPainter& p, int page, const QRectF& target) const {
    if (page < 1 || page > pageCount()) return;
    if (!d_->childPages.empty()) {
        const auto [child, cp] = d_->childPages[static_cast<size_t>(page - 1)];
        d_->children[child]->paintPage(p, cp, target);
        return;
    }
    const Impl& d = *d_;
    p.save();
    // Page points into the target, keeping the aspect ratio.
    const double k = std::min(target.width() / d.pageSize.width(), target.height() / d.pageSize.height());
    p.translate(target.topLeft());
    p.scale(k, k);
    p.fillRect(QRectF(QPointF(0, 0), d.pageSize), Qt::white);
    p.setClipRect(QRectF(QPointF(0, 0), d.pageSize));
    p.translate(kMargin, kMargin);
    p.scale(d.scale, d.scale);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const double bodyH = (d.pageSize.height() - 2 * kMargin) / d.scale;
    if (d.pages.empty()) {
        p.restore();
        return;
    }
    const layout::Page& pg = d.pages[static_cast<size_t>(page - 1)];
    SliceData head = d.headerSlice;
    head.row = pg.firstRow > 0 ? pg.firstRow : head.row;
    d.paintSlice(p, head, 0, page);
    const double top = d.headerSlice.height;
    if (d.lay.style == layout::Style::Graph && d.lay.graph) {
        d.paintGraph(p, QRectF(0, top, d.contentW, bodyH - top - d.footerSlice.height), page);
    }
    for (const auto& ps : pg.slices) d.paintSlice(p, d.slices[ps.index], top + ps.y, page);
    SliceData foot = d.footerSlice;
    foot.row = pg.lastRow > 0 ? pg.lastRow : foot.row;
    d.paintSlice(p, foot, bodyH - d.footerSlice.height, page);
    p.restore();
}

long long ReportDocument::rowAt(int page, QPointF pt) const {
    if (page < 1 || page > pageCount()) return 0;
    if (!d_->childPages.empty()) return 0;  // the rows of a composite are its nested reports'
    const Impl& d = *d_;
    if (d.pages.empty()) return 0;
    const double y = (pt.y() - kMargin) / d.scale - d.headerSlice.height;
    const double x = (pt.x() - kMargin) / d.scale;
    if (x < 0 || x > d.contentW) return 0;
    for (const auto& ps : d.pages[static_cast<size_t>(page - 1)].slices) {
        const SliceData& s = d.slices[ps.index];
        if (s.band->kind != BandKind::Detail) continue;
        if (y >= ps.y && y < ps.y + s.height) return s.row;
    }
    return 0;
}

std::pair<long long, long long> ReportDocument::pageRows(int page) const {
    if (page < 1 || page > pageCount() || !d_->childPages.empty() || d_->pages.empty()) return {0, 0};
    const auto& pg = d_->pages[static_cast<size_t>(page - 1)];
    return {pg.firstRow, pg.lastRow};
}

std::vector<PlacedCell> ReportDocument::placedCells(int page) const {
    std::vector<PlacedCell> out;
    if (page < 1 || page > pageCount()) return out;
    if (!d_->childPages.empty()) {
        const auto [child, cp] = d_->childPages[static_cast<size_t>(page - 1)];
        return d_->children[child]->placedCells(cp);
    }
    QPicture picture;
    QPainter p(&picture);
    d_->record_ = &out;
    paintPage(p, page, QRectF(QPointF(0, 0), d_->pageSize));
    d_->record_ = nullptr;
    p.end();
    return out;
}

namespace {

std::string paintAll(const ReportDocument& doc, QPagedPaintDevice& dev, QPainter& p,
                     const std::function<bool(int)>& skip, bool& any) {
    any = false;
    for (int pg = 1; pg <= doc.pageCount(); ++pg) {
        if (skip && skip(pg)) continue;
        if (any && !dev.newPage()) return "cannot start a new page";
        const QRectF target(0, 0, dev.width(), dev.height());
        try {
            doc.paintPage(p, pg, target);
        } catch (const std::exception& e) {  // an expression that cannot be evaluated
            return "page " + std::to_string(pg) + ": " + e.what();
        }
        any = true;
    }
    return {};
}

QPageLayout pageLayoutOf(const ReportDocument& doc) {
    const QSizeF s = doc.pageSizePoints();
    const bool landscape = s.width() > s.height();
    const QSizeF portrait = landscape ? QSizeF(s.height(), s.width()) : s;
    return QPageLayout(QPageSize(portrait, QPageSize::Point), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

bool anyPageLeft(const ReportDocument& doc, const std::function<bool(int)>& skip) {
    for (int pg = 1; pg <= doc.pageCount(); ++pg)
        if (!(skip && skip(pg))) return true;
    return false;
}

}  // namespace

std::string writePdf(const ReportDocument& doc, const std::string& path, std::function<bool(int)> skip) {
    if (!anyPageLeft(doc, skip)) return "no page of the report is to be printed";
    // Whole or not at all: the pages go to a temporary file that replaces the target only when
    // every write, the painter's end and the flush have succeeded.
    layout::SafeFile out(path);
    if (std::string e = out.open(); !e.empty()) return e;
    QFile file;
    if (!file.open(out.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) return "cannot write " + path;
    QPdfWriter w(&file);
    if (!w.setPageLayout(pageLayoutOf(doc))) return "cannot set up the page of " + path;
    w.setResolution(600);
    w.setCreator("TAVO reports module");
    QPainter p;
    if (!p.begin(&w)) return "cannot write " + path;
    bool any = false;
    const std::string err = paintAll(doc, w, p, skip, any);
    const bool ended = p.end();
    if (!err.empty()) return err;
    if (!ended || !file.flush() || file.error() != QFileDevice::NoError)
        out.fail("cannot write " + path + ": " + file.errorString().toStdString());
    return out.commit();
}

std::string printDocument(const ReportDocument& doc, QPrinter& printer, std::function<bool(int)> skip) {
    if (!anyPageLeft(doc, skip)) return {};
    printer.setPageLayout(pageLayoutOf(doc));
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) return "the printer cannot be opened";
    bool any = false;
    const std::string err = paintAll(doc, printer, p, skip, any);
    p.end();
    return err;
}

}  // namespace tavo::ui
