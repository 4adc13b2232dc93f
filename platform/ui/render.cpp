#include "platform/ui/render.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/layout/safefile.h"
#include "platform/runtime/registry.h"
#include "platform/ui/render_core.h"
#include "platform/ui/render_pdf.h"

namespace tavo::ui {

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

// The strategy of the layout's style (render_core.h) does the work.
struct ReportDocument::Impl {
    std::unique_ptr<detail::StyleRenderer> style;
    std::string dataObject;
    std::optional<std::string> chartTitle;
};

ReportDocument::ReportDocument(const layout::DataStore& store, RenderOptions options) {
    if (!store.layout()) throw rt::RuntimeFailure("the report control has no layout to render");
    registerFontSubstitutions();
    d_ = std::make_unique<Impl>();
    d_->style = detail::makeRenderer(store, options);
    d_->dataObject = store.dataObject();
    if (store.layout()->graph) d_->chartTitle = store.layout()->graph->title;
}

ReportDocument::~ReportDocument() = default;

int ReportDocument::pageCount() const { return static_cast<int>(std::max<size_t>(1, d_->style->pages())); }

QSizeF ReportDocument::pageSizePoints() const { return d_->style->pageSize(); }

const RenderOptions& ReportDocument::options() const { return d_->style->options(); }

void ReportDocument::paintPage(QPainter& p, int page, const QRectF& target) const {
    if (page < 1 || page > pageCount()) return;
    d_->style->paintPage(p, page, target);
}

long long ReportDocument::rowAt(int page, QPointF pt) const {
    if (page < 1 || page > pageCount()) return 0;
    return d_->style->rowAt(page, pt);
}

std::pair<long long, long long> ReportDocument::pageRows(int page) const {
    if (page < 1 || page > pageCount()) return {0, 0};
    return d_->style->pageRows(page);
}

std::vector<PlacedCell> ReportDocument::placedCells(int page) const {
    if (page < 1 || page > pageCount()) return {};
    return d_->style->placedCells(page);
}

// The report's title as page 1 shows it: the title text, else a title computed from the
// arguments (the report cards' "... REPORT CARD : 2012-13"), else a graph's chart title; a report
// without any of them is named by its layout.
std::string ReportDocument::title() const {
    try {
        const std::vector<PlacedCell> cells = placedCells(1);
        for (const char* name : {"title_t", "title_c"})
            for (const PlacedCell& c : cells)
                if (c.object && c.object->name == name && !c.text.trimmed().isEmpty())
                    return withoutLetterSpacing(c.text).toStdString();
    } catch (const std::exception&) {
        // A page that cannot be laid out is reported by the painting; the name will do here.
    }
    if (d_->chartTitle && !d_->chartTitle->empty()) return *d_->chartTitle;
    return d_->dataObject;
}

QString withoutLetterSpacing(const QString& text) {
    QString flat = text;
    flat.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    // Letter-spaced: three single letters in a row somewhere. Then two blanks or more part its
    // words, and the letters of a run of single letters (or digits) join; a lone mark stays apart.
    static const QRegularExpression spacedRun(QStringLiteral("(^| )\\S \\S \\S( |$)"));
    static const QRegularExpression wide(QStringLiteral(" {2,}"));
    const bool spaced = flat.contains(spacedRun);
    QStringList words;
    for (const QString& group : flat.split(spaced ? wide : QRegularExpression(QStringLiteral(" +")),
                                           Qt::SkipEmptyParts)) {
        if (!spaced) {
            words << group;
            continue;
        }
        QString run;
        const auto endRun = [&] {
            if (!run.isEmpty()) words << run;
            run.clear();
        };
        for (const QString& part : group.split(u' ', Qt::SkipEmptyParts)) {
            if (part.size() == 1 && part.at(0).isLetterOrNumber()) {
                run += part;
                continue;
            }
            endRun();
            words << part;
        }
        endRun();
    }
    return words.join(u' ');
}

namespace {

// Paints the pages not skipped, each filling target; stop(), asked after each page, ends early.
template <class Device>
Status paintAll(const ReportDocument& doc, Device& dev, QPainter& p, const std::function<bool(int)>& skip,
                const QRectF& target, const std::function<bool()>& stop = {}) {
    bool any = false;
    for (int pg = 1; pg <= doc.pageCount(); ++pg) {
        if (skip && skip(pg)) continue;
        if (any && !dev.newPage()) return Status::failure("cannot start a new page");
        try {
            doc.paintPage(p, pg, target);
        } catch (const std::exception& e) {  // an expression that cannot be evaluated
            return Status::failure("page " + std::to_string(pg) + ": " + e.what());
        }
        any = true;
        if (stop && stop()) break;
    }
    return Status::success();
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

// Qt's PDF engine compresses each page through two buffers of several megabytes made afresh for
// the page. Above the allocator's default thresholds each is mapped from the system and given
// back, and the top of the heap is trimmed after it, so every page paid for mapping and
// faulting in those pages again (about half the time of writing a PDF). Kept in the heap, they
// are reused from page to page.
static void keepPageBuffers() {
#if defined(__GLIBC__)
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)done;
#endif
}

namespace {

// Qt's PDF engine, for pages that hold what our own writer cannot draw (charts, pictures).
Status writeQtPdf(const ReportDocument& doc, const std::string& path, const std::function<bool(int)>& skip) {
    keepPageBuffers();
    // Whole or not at all: the pages go to a temporary file that replaces the target only when
    // every write, the painter's end and the flush have succeeded.
    layout::SafeFile out(path);
    if (Status s = out.open(); !s.ok()) return s;
    QFile file;
    if (!file.open(out.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return Status::failure("cannot write " + path);
    QPdfWriter w(&file);
    if (!w.setPageLayout(pageLayoutOf(doc))) return Status::failure("cannot set up the page of " + path);
    w.setResolution(600);
    w.setCreator("TAVO reports module");
    w.setTitle(QString::fromStdString(doc.title()));
    QPainter p;
    if (!p.begin(&w)) return Status::failure("cannot write " + path);
    const Status painted = paintAll(doc, w, p, skip, QRectF(0, 0, w.width(), w.height()));
    const bool ended = p.end();
    // A write that failed is the cause of what failed after it (a page that could not be
    // started): the file's own error, such as a full disk, is told first.
    if (!ended || !file.flush() || file.error() != QFileDevice::NoError)
        out.fail("cannot write " + path + ": " + file.errorString().toStdString());
    if (!painted.ok()) out.fail(painted.error());
    return out.commit();
}

// Our own writer (render_pdf.h): pages of text, lines and boxes, each text one run. Sets
// unsupported, and writes nothing, when a page holds something else.
Status writeOwnPdf(const ReportDocument& doc, const std::string& path, const std::function<bool(int)>& skip,
                   bool& unsupported) {
    layout::SafeFile out(path);
    if (Status s = out.open(); !s.ok()) return s;
    detail::PdfPages pdf(out, doc.pageSizePoints(), QString::fromStdString(doc.title()));
    QPainter p;
    if (!p.begin(&pdf)) return Status::failure("cannot write " + path);
    const Status painted = paintAll(doc, pdf, p, skip, QRectF(QPointF(0, 0), doc.pageSizePoints()),
                                    [&] { return pdf.unsupported(); });
    p.end();
    unsupported = pdf.unsupported();
    if (unsupported) return painted;  // the temporary file goes with out
    // commit() tells a failed write (a full disk) before what failed after it.
    if (!painted.ok()) out.fail(painted.error());
    else if (!pdf.finish()) out.fail("cannot write " + path);
    return out.commit();
}

}  // namespace

Status writePdf(const ReportDocument& doc, const std::string& path, std::function<bool(int)> skip) {
    if (!anyPageLeft(doc, skip)) return Status::failure("no page of the report is to be printed");
    bool unsupported = false;
    Status written = writeOwnPdf(doc, path, skip, unsupported);
    if (!unsupported) return written;
    return writeQtPdf(doc, path, skip);
}

Status printDocument(const ReportDocument& doc, QPrinter& printer, std::function<bool(int)> skip) {
    if (!anyPageLeft(doc, skip)) return Status::success();
    keepPageBuffers();
    printer.setPageLayout(pageLayoutOf(doc));
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) return Status::failure("the printer cannot be opened");
    const Status painted = paintAll(doc, printer, p, skip, QRectF(0, 0, printer.width(), printer.height()));
    p.end();
    return painted;
}

}  // namespace tavo::ui
