#include "platform/ui/render_core.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "platform/layout/format.h"
#include "platform/layout/grid.h"
#include "platform/runtime/registry.h"
#include "platform/ui/render_pdf.h"
#include "platform/ui/settings.h"

namespace tavo::ui::detail {

using layout::BandKind;
using layout::Object;
using layout::ObjectKind;
using layout::Value;

const QPaintDevice& measureDevice() {
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(72 / 0.0254));
        i.setDotsPerMeterY(qRound(72 / 0.0254));
        return i;
    }();
    return img;
}

namespace {

QFont sized(const FontSpec& f, double dpi) {
    QFont q = f.font;
    q.setPointSizeF(f.points * 72.0 / dpi);
    return q;
}

// Splits a text at CR, LF and CR LF.
QStringList hardLines(const QString& s) {
    if (!s.contains('\r') && !s.contains('\n')) return {s};
    QString t = s;
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t.split('\n');
}

// A fraction's numerator and denominator, each wrapped in the width (usually a line each).
std::pair<QStringList, QStringList> fractionLines(const Object& o, const QString& numerator, const Metrics& fm,
                                                  double width) {
    return {wrapText(numerator, fm, width),
            wrapText(QString::fromStdString(layout::displayText(o.denominator)), fm, width)};
}

// The words of one line, each with the blanks before it. A run of single letters, each after
// one blank ("V I I I", "T o t a l"), is one word: a letter-spaced text is split only at its
// wider gaps, a plain text at every blank.
struct Word {
    QString gap;  // the blanks before it ("" for the first)
    QString text;
};
std::vector<Word> wordsOf(const QString& line) {
    std::vector<Word> out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    QString gap;
    while (i < n) {
        qsizetype j = i;
        while (j < n && line[j] == ' ') ++j;
        gap = line.mid(i, j - i);
        if (j >= n) break;
        qsizetype k = j;
        while (k < n && line[k] != ' ') ++k;
        const QString token = line.mid(j, k - j);
        // the word before is a run of single letters: one letter, or ends in a blank and a letter
        const auto runOfLetters = [](const QString& w) { return w.size() == 1 || w[w.size() - 2] == ' '; };
        const bool letters = !out.empty() && gap.size() == 1 && token.size() == 1 && runOfLetters(out.back().text);
        if (letters)
            out.back().text += gap + token;
        else
            out.push_back({out.empty() ? QString() : gap, token});
        i = k;
    }
    if (!out.empty()) out.front().gap.clear();
    return out;
}

// Greedy word wrap of one line at width, between words only (wordsOf).
QStringList wrapLine(const QString& line, const Metrics& fm, double width) {
    if (width <= 0 || fm.width(line) <= width) return {line};
    QStringList out;
    QString cur;
    for (const Word& w : wordsOf(line)) {
        const QString cand = cur.isEmpty() ? w.text : cur + w.gap + w.text;
        if (cur.isEmpty() || fm.advance(cand) <= width) {
            cur = cand;
        } else {
            out << cur;
            cur = w.text;
        }
    }
    out << cur;
    // A plain word wider than the cell breaks between its letters (a number, and a letter-spaced
    // word, stay whole).
    QStringList broken;
    for (const QString& l : out) {
        bool isNumber = false;
        QString(l).remove(',').toDouble(&isNumber);
        if (isNumber || l.contains(' ') || fm.advance(l) <= width) {
            broken << l;
            continue;
        }
        QString part;
        for (const QChar ch : l) {
            if (!part.isEmpty() && fm.advance(part + ch) > width) broken << part, part.clear();
            part += ch;
        }
        broken << part;
    }
    return broken;
}


// A computed text that shows the page number (or count): evaluated on each page. Asked of every
// cell of every row, so kept with the cell.
bool showsPage(const Cell& c) {
    std::atomic_ref<signed char> known(c.pageTexts);
    signed char shows = known.load(std::memory_order_relaxed);
    if (shows < 0) {
        shows = c.obj->kind == ObjectKind::Compute &&
                QString::fromStdString(c.obj->expr.text()).contains("page", Qt::CaseInsensitive);
        known.store(shows, std::memory_order_relaxed);
    }
    return shows > 0;
}

// Lines of a band by line number, cells in the order the layout lists them.
BandSpec bandSpec(const layout::Band* b, BandKind kind, int group) {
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

}  // namespace

FontSpec parseFont(const std::string& text, const FontSpec& base) {
    FontSpec f = base;
    if (text.empty()) return f;
    QStringList words = QString::fromStdString(text).split(' ', Qt::SkipEmptyParts);
    QStringList family;
    for (const QString& w : words) {
        bool ok = false;
        const double size = w.toDouble(&ok);
        const QString lw = w.toLower();
        if (ok && size > 0) f.points = std::clamp(size, layout::kMinFontPoints, layout::kMaxFontPoints);
        else if (lw == "bold") f.font.setBold(true);
        else if (lw == "normal" || lw == "regular") f.font.setBold(false), f.font.setItalic(false);
        else if (lw == "italic") f.font.setItalic(true);
        else if (lw == "underline") f.font.setUnderline(true);
        else family << w;
    }
    if (!family.isEmpty()) f.font.setFamily(family.join(' '));
    return f;
}

namespace {

// The scripts Qt shapes only with a font's own rules for them, and Arabic, whose letters join
// only within one font (Urdu's among them, which the fonts that draw Arabic for Latin ones may
// lack), with the writing system a font declares for each.
struct ShapedScript {
    QChar::Script script;
    const char* name;  // as the fonts of the script are named: "Noto Sans Gurmukhi"
    QFontDatabase::WritingSystem system;
};
constexpr ShapedScript kShapedScripts[] = {
    {QChar::Script_Arabic, "Arabic", QFontDatabase::Arabic},
    {QChar::Script_Devanagari, "Devanagari", QFontDatabase::Devanagari},
    {QChar::Script_Bengali, "Bengali", QFontDatabase::Bengali},
    {QChar::Script_Gurmukhi, "Gurmukhi", QFontDatabase::Gurmukhi},
    {QChar::Script_Gujarati, "Gujarati", QFontDatabase::Gujarati},
    {QChar::Script_Oriya, "Oriya", QFontDatabase::Oriya},
    {QChar::Script_Tamil, "Tamil", QFontDatabase::Tamil},
    {QChar::Script_Telugu, "Telugu", QFontDatabase::Telugu},
    {QChar::Script_Kannada, "Kannada", QFontDatabase::Kannada},
    {QChar::Script_Malayalam, "Malayalam", QFontDatabase::Malayalam},
    {QChar::Script_Sinhala, "Sinhala", QFontDatabase::Sinhala},
    {QChar::Script_Syriac, "Syriac", QFontDatabase::Syriac},
    {QChar::Script_Thaana, "Thaana", QFontDatabase::Thaana},
    {QChar::Script_Khmer, "Khmer", QFontDatabase::Khmer},
    {QChar::Script_Nko, "NKo", QFontDatabase::Nko},
};

const ShapedScript* shapedScript(QChar::Script s) {
    for (const ShapedScript& k : kShapedScripts)
        if (k.script == s) return &k;
    return nullptr;
}

// The family that draws a script in place of the given one: none when the family has the
// script; else the sans serif Noto font of the script, else any family declaring the script.
// Looked up once a family and script (pages are painted on several threads).
QString familyFor(const QString& family, const ShapedScript& k) {
    static std::mutex mutex;
    static QHash<QString, QString> chosen;
    const QString key = family + QChar(0x1f) + QLatin1String(k.name);
    const std::lock_guard<std::mutex> lock(mutex);
    const auto it = chosen.constFind(key);
    if (it != chosen.constEnd()) return *it;
    QString pick;
    if (!QFontDatabase::writingSystems(family).contains(k.system)) {
        const QString noto = QStringLiteral("Noto Sans ") + QLatin1String(k.name);
        if (QFontDatabase::families().contains(noto)) pick = noto;
        else pick = QFontDatabase::families(k.system).value(0);
    }
    chosen.insert(key, pick);
    return pick;
}

}  // namespace

QList<QTextLayout::FormatRange> scriptRuns(const QFont& font, const QString& text) {
    QList<QTextLayout::FormatRange> runs;
    // Most texts have no letter past Hebrew: the first of the scripts is Arabic.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0600; })) return runs;
    // Runs as Qt divides a text by script: marks, spaces, digits and punctuation belong to the
    // script before them, those opening the text to the first script after them.
    const QString family = font.families().value(0);
    QChar::Script cur = QChar::Script_Common;
    qsizetype start = 0;
    auto close = [&](qsizetype end) {
        const ShapedScript* k = shapedScript(cur);
        if (!k || end <= start) return;
        const QString pick = familyFor(family, *k);
        if (pick.isEmpty()) return;
        QFont f = font;
        f.setFamilies(QStringList{pick} + font.families());
        QTextLayout::FormatRange r;
        r.start = static_cast<int>(start);
        r.length = static_cast<int>(end - start);
        r.format.setFont(f);
        runs << r;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text.at(i).unicode();
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair) u = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        const QChar::Script s = QChar::script(u);
        if (s > QChar::Script_Common && s != cur) {
            if (cur > QChar::Script_Common) {
                close(i);
                start = i;
            }
            cur = s;
        }
        if (pair) ++i;
    }
    close(text.size());
    return runs;
}

void drawScriptText(QPainter& p, QPointF at, const QString& text) {
    const QList<QTextLayout::FormatRange> runs = scriptRuns(p.font(), text);
    if (runs.isEmpty()) {
        p.drawText(at, text);
        return;
    }
    QTextLayout tl(text, p.font(), p.device());
    QTextOption o;
    o.setWrapMode(QTextOption::NoWrap);
    o.setTextDirection(p.layoutDirection());
    tl.setTextOption(o);
    tl.setFormats(runs);
    tl.beginLayout();
    QTextLine line = tl.createLine();
    tl.endLayout();
    if (!line.isValid()) return;
    tl.draw(&p, QPointF(at.x(), at.y() - line.ascent()));
}

Metrics::Metrics(const FontSpec& f)
    : spec_(f),
      measured_(sized(f, 72)),
      fm_(measured_, &measureDevice()),
      ascent_(fm_.ascent()),
      descent_(fm_.descent()),
      height_(fm_.height()),
      lineSpacing_(fm_.lineSpacing()),
      paint_(measured_) {}

namespace {
thread_local Metrics::OwnWidths* tOwnWidths = nullptr;  // this thread's cache (OwnCache)
}

Metrics::OwnCache::OwnCache(OwnWidths& own) { tOwnWidths = &own; }

Metrics::OwnCache::~OwnCache() { tOwnWidths = nullptr; }

void Metrics::keep(const OwnWidths& own) {
    for (const auto& [m, widths] : own)
        widths.forEach([&](const QString& text, double w) {
            if (m->widths_.size() < kMaxKept && !m->widths_.find(text)) m->widths_.insert(text, w);
        });
}

double Metrics::width(const QString& s) const {
    if (s.isEmpty()) return 0;
    if (const double* w = widths_.find(s)) return *w;
    if (tOwnWidths) {
        TextMap<double>& own = (*tOwnWidths)[this];
        if (const double* o = own.find(s)) return *o;
        const double w = advance(s);
        if (own.size() < kMaxKept) own.insert(s, w);
        return w;
    }
    const double w = advance(s);
    if (!shared_ && widths_.size() < kMaxKept) widths_.insert(s, w);
    return w;
}

double Metrics::advance(const QString& s) const {
    const QList<QTextLayout::FormatRange> runs = scriptRuns(measured_, s);
    if (runs.isEmpty()) return fm_.horizontalAdvance(s);
    QTextLayout tl(s, measured_, &measureDevice());
    QTextOption o;
    o.setWrapMode(QTextOption::NoWrap);
    tl.setTextOption(o);
    tl.setFormats(runs);
    tl.beginLayout();
    QTextLine line = tl.createLine();
    tl.endLayout();
    return line.isValid() ? line.horizontalAdvance() : 0;
}

const QFont& Metrics::paintFont(double dpi) const {
    if (dpi != paintDpi_) paint_ = sized(spec_, dpi), paintDpi_ = dpi;
    return paint_;
}

QStringList wrapText(const QString& text, const Metrics& fm, double width) {
    QStringList out;
    for (const QString& l : hardLines(text)) out << wrapLine(l, fm, width);
    return out;
}

double textWidth(const QString& text, const Metrics& fm) {
    if (!text.contains('\r') && !text.contains('\n')) return fm.width(text);
    double w = 0;
    for (const QString& l : hardLines(text)) w = std::max(w, fm.width(l));
    return w;
}

double longestWord(const QString& text, const Metrics& fm) {
    double w = 0;
    for (const QString& l : hardLines(text))
        for (const Word& word : wordsOf(l)) w = std::max(w, fm.width(word.text));
    return w;
}

const QStringList* SliceData::wrappedAt(size_t line, size_t cell) const {
    const uint32_t key = static_cast<uint32_t>(line << 16 | cell);
    for (const auto& [k, l] : wrapped)
        if (k == key) return &l;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

StyleRenderer::StyleRenderer(const layout::DataStore& s, RenderOptions o) : store(s), lay(*s.layout()), opt(o) {}

StyleRenderer::~StyleRenderer() = default;

long long StyleRenderer::rowAt(int, QPointF) const { return 0; }

std::pair<long long, long long> StyleRenderer::pageRows(int) const { return {0, 0}; }

void StyleRenderer::setUpPage() {
    QSizeF a4(595.276, 841.890);
    if (lay.paper == "a3") a4 = QSizeF(841.890, 1190.551);
    else if (lay.paper == "letter") a4 = QSizeF(612, 792);
    else if (lay.paper == "legal") a4 = QSizeF(612, 1008);
    pageSize_ = lay.orientation == "landscape" ? QSizeF(a4.height(), a4.width()) : a4;
}

std::unique_ptr<StyleRenderer> makeRenderer(const layout::DataStore& store, RenderOptions options) {
    switch (store.layout()->style) {
        case layout::Style::Freeform: return makeCardRenderer(store, options);
        case layout::Style::Graph: return makeGraphRenderer(store, options);
        case layout::Style::Composite: return makeCompositeRenderer(store, options);
        default: return makeTabularRenderer(store, options);
    }
}

// ---------------------------------------------------------------------------------------------
// The bands, measured once.

QString BandRenderer::objectText(const Object& o, long long row, int level, long long page) const {
    switch (o.kind) {
        case ObjectKind::Text: {
            // A caption the report window fills at run time (t_tableno, t_caste) prints with its
            // value or not at all: left as the layout wrote it, "Table No. :", it is blank.
            QString t = QString::fromStdString(layout::displayText(o.text));
            if (o.name.starts_with("t_") && t.trimmed().endsWith(':')) return {};
            return t;
        }
        case ObjectKind::Column:
            if (row < 1 || row > store.rowCount()) return {};
            return QString::fromStdString(store.objectText(o, row, level));
        case ObjectKind::Compute: {
            layout::StoreScope sc(store, row, level, pageBase_ + page, pagesShown());
            return QString::fromStdString(layout::formatValue(o.expr.evaluate(sc), o.format));
        }
        default: return {};
    }
}

Value BandRenderer::evaluate(const layout::Expression& e, long long row, int level, long long page) const {
    layout::StoreScope sc(store, row, level, pageBase_ + page, pagesShown());
    return e.evaluate(sc);
}

FontSpec BandRenderer::fontFor(const Object& o, BandKind kind, bool title) const {
    FontSpec f = baseFont;
    if (kind == BandKind::Header || kind == BandKind::GroupHeader) f.font.setBold(true);
    if (title) f.points = baseFont.points + 3;
    return parseFont(o.font, f);
}

const Metrics& BandRenderer::metricsOf(const FontSpec& f) const {
    const QString key = f.font.key() + '/' + QString::number(f.points);
    const std::lock_guard<std::mutex> lock(fontsMutex_);
    auto& m = fonts_[key];
    if (!m) {
        m = std::make_unique<Metrics>(f);
        m->share(shared_);
    }
    return *m;
}

const Metrics& BandRenderer::metricsOf(const Cell& c) const {
    std::atomic_ref<const Metrics*> kept(c.metrics);
    const Metrics* m = kept.load(std::memory_order_acquire);
    if (!m) {
        m = &metricsOf(c.font);
        kept.store(m, std::memory_order_release);
    }
    return *m;
}

void BandRenderer::shareAcrossThreads(bool shared) const {
    const std::lock_guard<std::mutex> lock(fontsMutex_);
    shared_ = shared;
    for (auto& [key, m] : fonts_) m->share(shared);
}

void BandRenderer::makeBands() {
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
}

double BandRenderer::lineHeight(const Cell& c, const QString& text, double width, QStringList* lines,
                                double* oneLine) const {
    const Metrics& fm = metricsOf(c);
    if (c.obj->kind == ObjectKind::Line) return fm.height() * 0.6;
    if (c.obj->kind == ObjectKind::Picture) return 48;
    if (!c.obj->denominator.empty()) {
        const auto [over, under] = fractionLines(*c.obj, text, fm, width - 2 * kPadX);
        return (over.size() + under.size()) * fm.lineSpacing() + kRuleGap + 2 * kPadY;
    }
    // Most texts are one line that fits (figures above all): no wrapping to do.
    const double room = width - 2 * kPadX;
    if (fitsAlways(c, room)) return fm.lineSpacing() + 2 * kPadY;
    if (!text.contains('\r') && !text.contains('\n')) {
        const double w = fm.width(text);
        if (room <= 0 || w <= room) {
            if (oneLine) *oneLine = w;
            return fm.lineSpacing() + 2 * kPadY;
        }
    }
    QStringList wrapped = wrapText(text, fm, width - 2 * kPadX);
    const int n = static_cast<int>(wrapped.size());
    if (lines) *lines = std::move(wrapped);
    return std::max(1, n) * fm.lineSpacing() + 2 * kPadY;
}

double BandRenderer::cellWidth(const BandSpec& band, const Cell& c) const {
    const auto& x = gridOf(band);
    if (c.col < 0 || x.empty()) return contentW;
    const size_t a = std::min(static_cast<size_t>(c.col), x.size() - 1);
    const size_t b = std::min(x.size() - 1, a + static_cast<size_t>(c.span));
    return x[b] - x[a];
}

// The texts of a band instance, evaluated once; then, unless the widths are not known yet,
// their heights.
SliceData BandRenderer::measure(const BandSpec& b, long long row, int level, bool heights, bool heightOnly) const {
    SliceData s;
    s.band = &b;
    s.row = row;
    s.group = level;
    for (const auto& sub : b.subs) s.subs.push_back(measure(sub, row, level, false, heightOnly));
    s.texts.resize(b.lines.size());
    const bool inGrid = !gridOf(b).empty();
    for (size_t li = 0; li < b.lines.size(); ++li) {
        s.texts[li].reserve(b.lines[li].cells.size());
        for (const auto& c : b.lines[li].cells) {
            // The room as measureHeights reckons it.
            const bool known = heightOnly && inGrid && b.lines[li].grid && c.obj->denominator.empty() &&
                               fitsAlways(c, cellWidth(b, c) - 2 * kPadX);
            s.texts[li].push_back(showsPage(c) || known ? QString() : objectText(*c.obj, row, level, 1));
        }
    }
    if (heights) measureHeights(s);
    return s;
}

// Each cell's text wrapped in its width once: the line heights, and the lines of the texts that
// wrap, kept for painting.
void BandRenderer::measureHeights(SliceData& s) const {
    const BandSpec& b = *s.band;
    s.height = 0;
    s.wrapped.clear();
    for (auto& sub : s.subs) {
        measureHeights(sub);
        s.height = std::max(s.height, sub.height);
    }
    s.lineHeights.assign(b.lines.size(), 0.0);
    s.widths.clear();
    const Metrics& base = metricsOf(baseFont);
    const QString pageText("Page 999 of 999");
    struct Spanning {
        size_t first, last;
        double need;
    };
    std::vector<Spanning> spanning;
    for (size_t li = 0; li < b.lines.size(); ++li) {
        const Line& l = b.lines[li];
        double h = l.cells.empty() ? base.lineSpacing() + 2 * kPadY : 0;
        // A text evaluated on each page is measured as the widest page number.
        auto measured = [&](size_t ci) -> const QString& {
            return showsPage(l.cells[ci]) ? pageText : s.texts[li][ci];
        };
        const bool inGrid = l.grid && !gridOf(b).empty();
        std::vector<Placed> free;
        if (!inGrid) {
            std::vector<QString> texts;
            texts.reserve(l.cells.size());
            for (size_t ci = 0; ci < l.cells.size(); ++ci) texts.push_back(measured(ci));
            free = placeFree(l, texts);
        }
        for (size_t ci = 0; ci < l.cells.size(); ++ci) {
            QStringList lines;
            double oneLine = -1;
            const double need = lineHeight(l.cells[ci], measured(ci), inGrid ? cellWidth(b, l.cells[ci]) : free[ci].w,
                                           &lines, &oneLine);
            s.widths.push_back(showsPage(l.cells[ci]) ? -1 : oneLine);
            if (l.cells[ci].rows > 1) spanning.push_back({li, lastLine(b, li, l.cells[ci]), need});
            else h = std::max(h, need);
            if (lines.size() > 1 && !s.texts[li][ci].isEmpty())
                s.wrapped.emplace_back(static_cast<uint32_t>(li << 16 | ci), std::move(lines));
        }
        s.lineHeights[li] = h;
        s.height += h;
    }
    // A heading spanning rows that needs more room than its lines give makes the last of them
    // taller.
    for (const auto& [first, last, need] : spanning) {
        double have = 0;
        for (size_t li = first; li <= last; ++li) have += s.lineHeights[li];
        if (need > have) s.lineHeights[last] += need - have, s.height += need - have;
    }
}

size_t BandRenderer::lastLine(const BandSpec& b, size_t line, const Cell& c) {
    return std::min(b.lines.size() - 1, line + static_cast<size_t>(c.rows) - 1);
}

void BandRenderer::addRow(std::vector<Pending>& order, long long row, layout::Slice slice) const {
    order.push_back({&detailBand(), row, 0, slice});
}

// Every band instance in report order: group headers, the row, group trailers; the summary last.
std::vector<BandRenderer::Pending> BandRenderer::rowOrder() const {
    std::vector<Pending> order;
    if (!showsRows()) return order;
    auto groupBand = [&](BandKind k, int g) -> const BandSpec* {
        for (const auto& b : bodyBands)
            if (b.kind == k && b.group == g && b.band) return &b;
        return nullptr;
    };
    const long long rows = store.rowCount();
    const int levels = static_cast<int>(lay.groups.size());
    for (long long r = 1; r <= rows; ++r) {
        for (int g = 1; g <= levels; ++g) {
            const auto* grp = store.groupOf(g, r);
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
        sl.row = r;
        if (!order.empty() && order.back().band == nullptr) {
            sl.newPage = true;
            order.pop_back();
        }
        addRow(order, r, sl);
        for (int g = levels; g >= 1; --g) {
            const auto* grp = store.groupOf(g, r);
            if (!grp || grp->second != r) continue;
            layout::Slice t;
            t.kind = layout::SliceKind::GroupTrailer;
            t.group = g;
            t.row = r;
            if (const BandSpec* b = groupBand(BandKind::GroupTrailer, g)) order.push_back({b, r, g, t});
        }
    }
    if (bodyBands[1].band) {
        layout::Slice sl;
        sl.kind = layout::SliceKind::Summary;
        order.push_back({&bodyBands[1], rows, 0, sl});
    }
    return order;
}

// Each thread keeps caches of its own (the texts it has shaped, the widths it has measured): four
// take most of the time there is to take and keep the memory in bounds.
unsigned workThreads(size_t items, size_t fewest, unsigned most) {
    const unsigned cores = std::thread::hardware_concurrency();
    if (items < fewest || cores < 2) return 0;
    return std::min(cores, most);
}

namespace {

// Below this many band instances, measuring on threads costs more than it gains.
constexpr size_t kThreadedSlices = 4096;

// Runs fn(part, from, to) over [0, n) in `threads` parts side by side and waits for them. When parts
// throw, the exception of the first of them is thrown here: the one the slice earliest in the
// report gives, as when one thread measures them in order.
void inParts(size_t n, unsigned threads, const std::function<void(unsigned, size_t, size_t)>& fn) {
    if (threads < 2 || n < 2) {
        fn(0, 0, n);
        return;
    }
    const size_t per = (n + threads - 1) / threads;
    std::vector<std::exception_ptr> errors(threads);
    std::vector<std::thread> parts;
    for (unsigned t = 0; t < threads && t * per < n; ++t)
        parts.emplace_back([&, t] {
            try {
                fn(t, t * per, std::min(n, (t + 1) * per));
            } catch (...) {
                errors[t] = std::current_exception();
            }
        });
    for (auto& p : parts) p.join();
    for (const auto& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace

// The first pass: every instance's texts, each told to takeWidths in report order. On threads,
// blocks of instances go to the threads in turn; each evaluates a block's texts and measures
// them (into a width cache of its own, taken into the shared one at the end) while this thread
// takes the widths of the blocks before, in order. The widths are the same as one thread's.
void BandRenderer::measureTexts(const std::vector<Pending>& order, unsigned threads) {
    if (threads == 0) {
        for (const auto& p : order) {
            SliceData s = measure(*p.band, p.row, p.level, false);
            measureTextWidths(s);
            takeWidths(s);
            noteWidest(s);
        }
        return;
    }
    constexpr size_t kBlock = 128;
    const size_t blocks = (order.size() + kBlock - 1) / kBlock, window = 8 * static_cast<size_t>(threads);
    struct Block {
        bool done = false;
        std::vector<SliceData> slices;
        std::exception_ptr error;
    };
    std::vector<Block> ring(window);
    std::vector<Metrics::OwnWidths> own(threads);
    std::mutex m;
    std::condition_variable cv;
    size_t taken = 0;  // the blocks this thread has taken
    bool stop = false;
    const auto work = [&](unsigned t) {
        const Metrics::OwnCache cache(own[t]);
        for (size_t b = t; b < blocks; b += threads) {
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return stop || b < taken + window; });
                if (stop) return;
            }
            Block out;
            try {
                for (size_t i = b * kBlock; i < std::min(order.size(), (b + 1) * kBlock); ++i) {
                    const Pending& p = order[i];
                    SliceData s = measure(*p.band, p.row, p.level, false);
                    measureTextWidths(s);
                    foldWidest(out.slices, s);
                }
            } catch (...) {
                out.error = std::current_exception();
            }
            out.done = true;
            {
                const std::lock_guard<std::mutex> lock(m);
                ring[b % window] = std::move(out);
            }
            cv.notify_all();
        }
    };
    // Nothing is added to the shared width cache while the threads read it.
    shareAcrossThreads(true);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work, t);
    std::exception_ptr error;
    for (size_t b = 0; b < blocks && !error; ++b) {
        Block got;
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return ring[b % window].done; });
            got = std::move(ring[b % window]);
            ring[b % window] = Block();
            taken = b + 1;
        }
        cv.notify_all();
        try {
            for (const auto& s : got.slices) {
                takeWidths(s);
                noteWidest(s);
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (got.error && !error) error = got.error;
    }
    {
        const std::lock_guard<std::mutex> lock(m);
        stop = true;
    }
    cv.notify_all();
    for (auto& w : workers) w.join();
    for (const auto& o : own) Metrics::keep(o);
    shareAcrossThreads(false);
    if (error) std::rethrow_exception(error);
}

void BandRenderer::measureTextWidths(SliceData& s) const {
    for (auto& sub : s.subs) measureTextWidths(sub);
    const BandSpec& b = *s.band;
    s.textWidths.resize(b.lines.size());
    for (size_t li = 0; li < b.lines.size(); ++li) {
        const auto& cells = b.lines[li].cells;
        s.textWidths[li].assign(cells.size(), -1.0);
        for (size_t ci = 0; ci < cells.size(); ++ci)
            if (cells[ci].col >= 0 && cells[ci].span == 1)
                s.textWidths[li][ci] = textWidth(s.texts[li][ci], metricsOf(cells[ci]));
    }
}

namespace {

// The widest of each cell's texts of two instances of one band into the first (the texts only
// say whether one of them had several lines).
void foldInto(SliceData& into, const SliceData& s) {
    for (size_t k = 0; k < into.subs.size() && k < s.subs.size(); ++k) foldInto(into.subs[k], s.subs[k]);
    for (size_t li = 0; li < into.textWidths.size() && li < s.textWidths.size(); ++li)
        for (size_t ci = 0; ci < into.textWidths[li].size() && ci < s.textWidths[li].size(); ++ci) {
            into.textWidths[li][ci] = std::max(into.textWidths[li][ci], s.textWidths[li][ci]);
            const QString& t = s.texts[li][ci];
            if (t.contains('\r') || t.contains('\n')) into.texts[li][ci] = QStringLiteral("\n");
        }
}

// An instance standing for s and those folded into it after: its widths, its texts empty.
SliceData widestOf(const SliceData& s) {
    SliceData w;
    w.band = s.band, w.row = s.row, w.group = s.group;
    w.textWidths = s.textWidths;
    w.texts.resize(s.texts.size());
    for (size_t li = 0; li < s.texts.size(); ++li) w.texts[li].resize(s.texts[li].size());
    for (const auto& sub : s.subs) w.subs.push_back(widestOf(sub));
    foldInto(w, s);
    return w;
}

}  // namespace

void BandRenderer::foldWidest(std::vector<SliceData>& widest, const SliceData& s) {
    for (auto& w : widest)
        if (w.band == s.band) return foldInto(w, s);
    widest.push_back(widestOf(s));
}

void BandRenderer::noteWidest(const SliceData& s) {
    for (const auto& sub : s.subs) noteWidest(sub);
    const BandSpec& b = *s.band;
    for (size_t li = 0; li < b.lines.size() && li < s.textWidths.size(); ++li)
        for (size_t ci = 0; ci < b.lines[li].cells.size() && ci < s.textWidths[li].size(); ++ci) {
            // Data values and fixed texts only: what an expression gives (the time of day) may
            // differ when it is evaluated again.
            const Cell& c = b.lines[li].cells[ci];
            const double w = s.textWidths[li][ci];
            if (w < 0 || !c.widestKnown) continue;
            const ObjectKind k = c.obj->kind;
            const QString& t = s.texts[li][ci];
            if ((k != ObjectKind::Column && k != ObjectKind::Text) || showsPage(c) || t.contains('\r') ||
                t.contains('\n')) {
                c.widestKnown = false;
                continue;
            }
            c.widest = std::max(c.widest, w);
        }
}

double BandRenderer::takenWidth(const SliceData& s, size_t li, size_t ci) const {
    if (li < s.textWidths.size() && ci < s.textWidths[li].size() && s.textWidths[li][ci] >= 0)
        return s.textWidths[li][ci];
    return textWidth(s.texts[li][ci], metricsOf(s.band->lines[li].cells[ci]));
}

// The second pass: each instance's height, on threads when given (each measuring a text the
// shared width cache lacks into a cache of its own, taken into the shared one at the end, so that
// the painting finds what one thread would have left it).
void BandRenderer::measureSliceHeights(unsigned threads) {
    if (threads == 0) {
        for (auto& sl : slices) sl.height = heightOf(sl);
        return;
    }
    shareAcrossThreads(true);
    std::vector<Metrics::OwnWidths> own(threads);
    try {
        inParts(slices.size(), threads, [&](unsigned part, size_t a, size_t b) {
            const Metrics::OwnCache cache(own[part]);
            for (size_t i = a; i < b; ++i) slices[i].height = heightOf(slices[i]);
        });
    } catch (...) {
        shareAcrossThreads(false);
        throw;
    }
    for (const auto& o : own) Metrics::keep(o);
    shareAcrossThreads(false);
}

void BandRenderer::build() {
    baseFont.font = QFont("Arial");
    baseFont.font.setHintingPreference(QFont::PreferNoHinting);
    baseFont.font.setStyleStrategy(QFont::PreferOutline);
    baseFont.points = 8;
    baseFont = parseFont(lay.font, baseFont);
    setUpPage();
    const double zoom = std::max(1, opt.zoom) / 100.0;
    printableW = pageSize_.width() - 2 * kMargin;

    makeBands();
    placeCells();
    contentW = printableW;  // provisional, for measuring free lines before the grid is known
    const std::vector<Pending> order = rowOrder();
    // First pass: texts, so the grid can be measured; second: heights in the grid. Each pass
    // evaluates a band instance's texts afresh and keeps only what it learnt from them, and the
    // page being painted measures its instances once more: a document of any length holds a few
    // numbers per instance, not its texts.
    const unsigned threads = opt.measureThreads < 0   ? workThreads(order.size(), kThreadedSlices)
                             : opt.measureThreads < 2 ? 0
                                                      : static_cast<unsigned>(opt.measureThreads);
    slices.clear();
    slices.reserve(order.size());
    for (const auto& p : order) slices.push_back({p.band, p.row, p.level, 0});
    measureTexts(order, threads);
    measureWidths();
    // Fit the table to the page width, then zoom.
    const double tableW = tableWidth();
    const double fit = tableW > printableW ? printableW / tableW : 1.0;
    scale = fit * zoom;
    contentW = printableW / scale;
    fitToWidth();
    splitColumns(zoom);
    measureSliceHeights(threads);
    finishSlices();
    const long long rows = store.rowCount();
    headerSlice = measure(header, rows > 0 ? 1 : 0, 0);
    footerSlice = measure(footer, rows > 0 ? 1 : 0, 0);

    std::vector<layout::Slice> plan;
    plan.reserve(slices.size());
    for (size_t i = 0; i < slices.size(); ++i) {
        layout::Slice sl = order[i].slice;
        sl.height = slices[i].height;
        plan.push_back(sl);
    }
    const double pageH = (pageSize_.height() - 2 * kMargin) / scale;
    layout::Paginator pg(pageH, headerSlice.height, footerSlice.height);
    pages_ = pg.paginate(plan);
}

const std::vector<double>& BandRenderer::gridOf(const BandSpec& b, long long page) const {
    if (!b.segments.empty() || columnPages_.empty()) return gridOf(b);
    return columnPages_[pageAt(page).second].grid;
}

std::pair<size_t, size_t> BandRenderer::pageAt(long long page) const {
    const size_t across = std::max<size_t>(1, columnPages_.size());
    const size_t i = page > 0 ? static_cast<size_t>(page - 1) : 0;
    return {std::min(i / across, pages_.empty() ? 0 : pages_.size() - 1), i % across};
}

void BandRenderer::splitColumns(double zoom) {
    columnPages_.clear();
    const double readable = kMinGridPoints / std::max(1.0, baseFont.points);
    if (lay.style != layout::Style::Grid || colX.size() < 2 || scale >= readable) return;
    const size_t n = colX.size() - 1;
    const double tableW = colX[n];
    if (pageSize_.width() < pageSize_.height()) pageSize_.transpose();
    printableW = pageSize_.width() - 2 * kMargin;
    scale = std::max(readable, std::min(zoom, printableW / tableW));
    contentW = printableW / scale;
    if (tableW <= contentW) return;
    const auto width = [&](size_t k) { return colX[k + 1] - colX[k]; };
    // The key columns: the school's code and name, else the first column; none that would leave
    // the other columns less than half the page.
    std::vector<bool> key(n, false);
    for (size_t k = 0; k < n && k < lay.grid.size(); ++k) {
        const QString c = QString::fromStdString(lay.grid[k]).toLower();
        key[k] = c == "schcd" || c == "schname";
    }
    if (std::find(key.begin(), key.end(), true) == key.end()) key[0] = true;
    double keyW = 0;
    for (size_t k = 0; k < n; ++k) keyW += key[k] ? width(k) : 0;
    if (keyW > contentW / 2) {
        const size_t first = static_cast<size_t>(std::find(key.begin(), key.end(), true) - key.begin());
        key.assign(n, false);
        keyW = width(first);
        if (keyW <= contentW / 2) key[first] = true;
        else keyW = 0;
    }
    // The other columns in their order, as many on a page as its room takes (one at least).
    std::vector<std::vector<bool>> shown;
    double used = 0;
    for (size_t k = 0; k < n; ++k) {
        if (key[k]) continue;
        if (shown.empty() || (used > 0 && used + width(k) > contentW - keyW)) {
            shown.push_back(key);
            used = 0;
        }
        shown.back()[k] = true;
        used += width(k);
    }
    for (const auto& on : shown) {
        ColumnPage cp;
        cp.grid.assign(n + 1, 0.0);
        for (size_t k = 0; k < n; ++k) {
            cp.grid[k + 1] = cp.grid[k] + (on[k] ? width(k) : 0.0);
            if (!on[k]) continue;
            const int col = static_cast<int>(k);
            if (!cp.runs.empty() && cp.runs.back().second + 1 == col) cp.runs.back().second = col;
            else cp.runs.emplace_back(col, col);
        }
        columnPages_.push_back(std::move(cp));
    }
}

QString BandRenderer::columnsText(size_t columnPage) const {
    const ColumnPage& cp = columnPages_[columnPage];
    QStringList runs;
    for (const auto& [a, b] : cp.runs)
        runs << (a == b ? QString::number(a + 1) : QString("%1 - %2").arg(a + 1).arg(b + 1));
    const auto name = [&](int k) {
        const size_t i = static_cast<size_t>(k);
        return i < lay.grid.size() ? QString::fromStdString(lay.grid[i]) : QString();
    };
    // The columns of this page after the key columns: the first and the last by name.
    const auto& last = cp.runs.back();
    const int from = cp.runs.size() > 1 ? cp.runs[1].first : cp.runs.front().first;
    return QString("Columns %1 of %2: %3 to %4 (page %5 of %6 across)")
        .arg(runs.join(", "))
        .arg(colX.size() - 1)
        .arg(name(from), name(last.second))
        .arg(columnPage + 1)
        .arg(columnPages_.size());
}

// Free-line cells: one after the other; a centred one centred on the page, a right-aligned one
// at the right margin.
std::vector<Placed> BandRenderer::placeFree(const Line& line, const std::vector<QString>& texts) const {
    const size_t n = line.cells.size();
    std::vector<Placed> out(n);
    std::vector<double> ws(n, 0.0);
    auto centred = [&](const Cell& c) { return c.obj->align == "center" && n <= 2; };
    auto gapAfter = [&](size_t i) { return texts[i].trimmed().endsWith(':') ? kLabelGap : kFlowGap; };
    double flow = 0, gaps = 0, right = 0;
    for (size_t i = 0; i < n; ++i) {
        const Cell& c = line.cells[i];
        const Metrics& fm = metricsOf(c);
        double textW = textWidth(texts[i], fm);
        if (!c.obj->denominator.empty())
            textW = std::max(textW, textWidth(QString::fromStdString(layout::displayText(c.obj->denominator)), fm));
        ws[i] = c.obj->width > 0 ? c.obj->width : std::min(textW + 2 * kPadX, contentW);
        // a rule, and a picture of no set width (a banner), take the page's width
        if (c.obj->kind == ObjectKind::Line || (c.obj->kind == ObjectKind::Picture && c.obj->width <= 0)) ws[i] = contentW;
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

void BandRenderer::paintSlice(QPainter& p, const SliceData& s, double y, long long page) const {
    const double dpi = p.device() ? p.device()->logicalDpiY() : 72;
    PdfPages* pdf = PdfPages::of(p);  // texts go to it directly, shaped once for the document
    for (const auto& sub : s.subs) paintSlice(p, sub, y, page);
    if (!s.band) return;
    const auto& b = *s.band;
    size_t cellAt = 0;  // the first cell of the line in s.widths
    for (size_t li = 0; li < b.lines.size(); ++li) {
        const Line& l = b.lines[li];
        const double h = s.lineHeights[li];
        std::vector<QString> texts(l.cells.size());
        std::vector<double> measuredW(l.cells.size(), -1.0);
        std::vector<bool> perPageCell(l.cells.size(), false);
        for (size_t ci = 0; ci < l.cells.size(); ++ci) {
            const Cell& c = l.cells[ci];
            const bool perPage = b.kind == BandKind::Header || b.kind == BandKind::Footer || showsPage(c);
            perPageCell[ci] = perPage;
            texts[ci] = perPage ? objectText(*c.obj, s.row, s.group, page) : s.texts[li][ci];
            if (!perPage && cellAt + ci < s.widths.size()) measuredW[ci] = s.widths[cellAt + ci];
        }
        cellAt += l.cells.size();
        const auto& grid = gridOf(b, page);
        std::vector<Placed> free;
        if (!l.grid || grid.empty()) free = placeFree(l, texts);
        const bool fractionLine =
            std::any_of(l.cells.begin(), l.cells.end(), [](const Cell& c) { return !c.obj->denominator.empty(); });
        for (size_t ci = 0; ci < l.cells.size(); ++ci) {
            const Cell& c = l.cells[ci];
            const Object& o = *c.obj;
            QRectF r;
            if (l.grid && !grid.empty() && c.col >= 0) {
                const size_t a = std::min(static_cast<size_t>(c.col), grid.size() - 1);
                const size_t e = std::min(grid.size() - 1, a + static_cast<size_t>(c.span));
                double down = h;  // a heading spanning rows stands over the lines it spans
                for (size_t k = li + 1; k <= lastLine(b, li, c); ++k) down += s.lineHeights[k];
                r = QRectF(grid[a], y, grid[e] - grid[a], down);
                if (!columnPages_.empty() && r.width() <= 0) continue;  // a column of another page
            } else {
                r = QRectF(free[ci].x, y, free[ci].w, h);
            }
            // A hidden object leaves its box, so a table keeps its grid.
            const bool frame = c.boxed || (boxAll && l.grid) || l.heading;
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
                                    p.transform().mapRect(r), texts[ci], recordingRepeat_});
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
                // a layout built at lookup (a families table) has no folder of its own: its
                // picture, like the windows' pictures, is found by its name in the picture folder
                if (img.isNull()) img = QImage(QString::fromStdString(picturePath(o.file)));
                if (!img.isNull()) {
                    const QSizeF sz = img.size().scaled(r.size().toSize().expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
                    p.drawImage(QRectF(r.topLeft(), sz), img);
                }
                continue;
            }
            const Metrics& fm = metricsOf(c);
            // Our PDF writer takes the font and colour with each text: the painter's state is
            // left as it is (setting a font makes the painter resolve it afresh each time).
            if (!pdf) {
                p.setFont(fm.paintFont(dpi));
                p.setPen(fg);
            }
            const double avail = r.width() - 2 * kPadX;
            const bool right = o.align == "right" || (o.align.empty() && c.figure);
            const bool centre = !right && (o.align == "center" || (o.align.empty() && l.heading));
            double ty = r.top() + kPadY + fm.ascent();
            auto drawLine = [&](const QString& t, double w, bool centred = false) {
                const double x = right && !centred   ? r.right() - kPadX - w
                                 : centre || centred ? r.left() + kPadX + (avail - w) / 2
                                                     : r.left() + kPadX;
                if (pdf)
                    pdf->drawText(p.transform(), QPointF(x, ty), fm.paintFont(dpi), t, fg);
                else
                    drawScriptText(p, QPointF(x, ty), t);
                ty += fm.lineSpacing();
            };
            if (!o.denominator.empty()) {
                // numerator and denominator centred on a rule across the wider of the two, the
                // rule at the middle of the line
                const auto [over, under] = fractionLines(o, texts[ci], fm, avail);
                const double rule = r.center().y() + (over.size() - under.size()) * fm.lineSpacing() / 2;
                ty = rule - kRuleGap / 2 - over.size() * fm.lineSpacing() + fm.ascent();
                for (const QString& t : over) drawLine(t, fm.width(t), true);
                double ruleW = 0;
                for (const QString& t : over + under) ruleW = std::max(ruleW, fm.width(t));
                p.setPen(QPen(fg, 0.6));
                p.drawLine(QPointF(r.center().x() - ruleW / 2, rule), QPointF(r.center().x() + ruleW / 2, rule));
                ty = rule + kRuleGap / 2 + fm.ascent();
                for (const QString& t : under) drawLine(t, fm.width(t), true);
                continue;
            }
            // The other texts of a line that holds a fraction stand at the height of its rule.
            if (fractionLine && !l.grid) ty = r.center().y() - fm.lineSpacing() / 2 + fm.ascent();
            // The lines measured with the row, unless the text is the page's own; most texts are
            // one line that fits (figures above all), drawn as they are.
            const QString& text = texts[ci];
            const QStringList* kept = text.isEmpty() ? nullptr : s.wrappedAt(li, ci);
            // A text drawn from the left that fits, as every text of its cell did, is not measured.
            if (!kept && !right && !centre && !perPageCell[ci] && fitsAlways(c, avail)) {
                drawLine(text, 0);
                continue;
            }
            const double whole = kept ? 0 : measuredW[ci] >= 0 ? measuredW[ci] : fm.width(text);
            if (kept && text == s.texts[li][ci]) {
                for (const QString& t : *kept) drawLine(t, fm.width(t));
            } else if (!kept && (avail <= 0 || whole <= avail) && !text.contains('\r') && !text.contains('\n')) {
                drawLine(text, whole);
            } else {
                for (const QString& t : wrapText(text, fm, avail)) drawLine(t, fm.width(t));
            }
        }
        y += h;
    }
}

void BandRenderer::paintPage(QPainter& p, int page, const QRectF& target) const {
    p.save();
    // Page points into the target, keeping the aspect ratio.
    const double k = std::min(target.width() / pageSize_.width(), target.height() / pageSize_.height());
    p.translate(target.topLeft());
    p.scale(k, k);
    p.fillRect(QRectF(QPointF(0, 0), pageSize_), Qt::white);
    p.setClipRect(QRectF(QPointF(0, 0), pageSize_));
    p.translate(kMargin, kMargin);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const double bodyH = (pageSize_.height() - 2 * kMargin) / scale;
    if (pages_.empty()) {
        p.restore();
        return;
    }
    const layout::Page& pg = pages_[pageAt(page).first];
    if (!columnPages_.empty()) {
        // Which columns the page holds, in the margin above the table.
        p.save();
        p.scale(1 / scale, 1 / scale);
        FontSpec f = baseFont;
        f.points = kMinGridPoints;
        const Metrics& fm = metricsOf(f);
        const double dpi = p.device() ? p.device()->logicalDpiY() : 72;
        const QPointF at(0, -fm.descent() - 3);
        const QString text = columnsText(pageAt(page).second);
        if (PdfPages* pdf = PdfPages::of(p)) pdf->drawText(p.transform(), at, fm.paintFont(dpi), text, Qt::black);
        else {
            p.setFont(fm.paintFont(dpi));
            p.setPen(Qt::black);
            drawScriptText(p, at, text);
        }
        p.restore();
    }
    SliceData head = headerSlice;
    head.row = pg.firstRow > 0 ? pg.firstRow : head.row;
    paintSlice(p, head, 0, page);
    const double top = headerSlice.height;
    paintBody(p, QRectF(0, top, contentW, bodyH - top - footerSlice.height), page);
    for (const auto& ps : pg.slices) {
        if (record_) recordingRepeat_ = ps.repeated;  // placedCells() alone records, on one thread
        paintSlice(p, measure(slices[ps.index]), top + ps.y, page);
    }
    if (record_) recordingRepeat_ = false;
    SliceData foot = footerSlice;
    foot.row = pg.lastRow > 0 ? pg.lastRow : foot.row;
    paintSlice(p, foot, bodyH - footerSlice.height, page);
    p.restore();
}

long long BandRenderer::rowAt(int page, QPointF pt) const {
    if (pages_.empty()) return 0;
    const double y = (pt.y() - kMargin) / scale - headerSlice.height;
    const double x = (pt.x() - kMargin) / scale;
    if (x < 0 || x > contentW) return 0;
    for (const auto& ps : pages_[pageAt(page).first].slices) {
        const SliceSize& s = slices[ps.index];
        if (s.band->kind != BandKind::Detail) continue;
        if (y >= ps.y && y < ps.y + s.height) return s.row;
    }
    return 0;
}

std::pair<long long, long long> BandRenderer::pageRows(int page) const {
    if (pages_.empty()) return {0, 0};
    const auto& pg = pages_[pageAt(page).first];
    return {pg.firstRow, pg.lastRow};
}

std::vector<PlacedCell> BandRenderer::placedCells(int page) const {
    std::vector<PlacedCell> out;
    QPicture picture;
    QPainter p(&picture);
    record_ = &out;
    paintPage(p, page, QRectF(QPointF(0, 0), pageSize_));
    record_ = nullptr;
    p.end();
    return out;
}

QColor rgbColor(const Value& v) {
    const long long c = v.toInt();
    return QColor(static_cast<int>(c & 255), static_cast<int>((c >> 8) & 255), static_cast<int>((c >> 16) & 255));
}

}  // namespace tavo::ui::detail
