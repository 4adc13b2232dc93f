#include "platform/ui/render.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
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

void ReportDocument::shareAcrossThreads(bool shared) const { d_->style->shareAcrossThreads(shared); }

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

// Paints the pages not skipped, each filling target.
template <class Device>
Status paintAll(const ReportDocument& doc, Device& dev, QPainter& p, const std::function<bool(int)>& skip,
                const QRectF& target) {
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

// A long report's pages are painted side by side, each thread on a device of its own taking the
// next page not yet taken, while the calling thread writes them in their order as they come.
// Threads paint at most kAhead pages each ahead of the page being written, so what waits to be
// written does not grow with the report. A page whose texts need a font the document has not met
// yet is painted again by the calling thread when its turn comes: fonts are numbered in the order
// of the pages, so the file is the same as when one thread paints every page.
constexpr size_t kThreadedPages = 8;  // below this, starting the threads costs more than it gains
constexpr size_t kAhead = 16;

// Pages are painted on up to eight threads, each page on its own; the band instances are
// measured on up to four (there the calling thread takes the blocks in order, and more threads
// only wait for it: eight took longer than four).
constexpr unsigned kPaintThreads = 8;
unsigned paintThreads(size_t pages) { return detail::workThreads(pages, kThreadedPages, kPaintThreads); }

struct PaintedPage {
    bool done = false;
    detail::PdfPage page;
    std::string error;  // the page could not be painted: why
};

void paintOne(const ReportDocument& doc, QPainter& p, bool begun, detail::PdfPages& dev, int pg, PaintedPage& out) {
    try {
        if (!begun) throw std::runtime_error("cannot paint on the page");
        doc.paintPage(p, pg, QRectF(QPointF(0, 0), doc.pageSizePoints()));
    } catch (const std::exception& e) {  // an expression that cannot be evaluated
        out.error = "page " + std::to_string(pg) + ": " + e.what();
    } catch (...) {
        out.error = "page " + std::to_string(pg) + ": cannot be painted";
    }
    out.page = dev.takePage();
}

// Paints the pages into pdf in their order, on threads when given some (0: on this one). The
// first page is painted on this thread before the others start: the fonts it brings are those
// most pages use, which the threads then find in the document.
Status paintPages(const ReportDocument& doc, detail::PdfDocument& pdf, const std::vector<int>& pages,
                  unsigned threads, bool& unsupported) {
    const size_t window = std::max<size_t>(1, threads * kAhead);
    std::vector<PaintedPage> ring(threads ? window : 0);
    std::mutex m;
    std::condition_variable room, painted;  // a page taken for writing; a page painted
    size_t next = 1, writing = 1;           // the page a thread takes next; the page being written
    bool stop = false;
    const auto work = [&] {
        detail::PdfPages dev(pdf, false, threads);
        QPainter p;
        const bool begun = p.begin(&dev);
        for (;;) {
            size_t i = 0;
            {
                std::unique_lock<std::mutex> lock(m);
                room.wait(lock, [&] { return stop || next >= pages.size() || next < writing + window; });
                if (stop || next >= pages.size()) break;
                i = next++;
            }
            PaintedPage out;
            paintOne(doc, p, begun, dev, pages[i], out);
            out.done = true;
            {
                const std::lock_guard<std::mutex> lock(m);
                ring[i % window] = std::move(out);
            }
            painted.notify_all();
        }
        if (begun) p.end();
    };
    if (threads) doc.shareAcrossThreads(true);
    std::vector<std::thread> workers;
    // This thread's own device paints the first page and those that need a font the document
    // has not met yet.
    detail::PdfPages own(pdf, true);
    QPainter p;
    const bool begun = p.begin(&own);
    Status status = Status::success();
    for (size_t i = 0; i < pages.size(); ++i) {
        PaintedPage got;
        if (threads && i > 0) {
            if (workers.empty())
                for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
            std::unique_lock<std::mutex> lock(m);
            painted.wait(lock, [&] { return ring[i % window].done; });
            got = std::move(ring[i % window]);
            ring[i % window] = PaintedPage();
            writing = i + 1;
            lock.unlock();
            room.notify_all();
        }
        if (!got.done || (got.error.empty() && got.page.missingFont)) {
            got = PaintedPage();
            paintOne(doc, p, begun, own, pages[i], got);
        }
        if (!got.error.empty()) {
            status = Status::failure(got.error);
            break;
        }
        if (got.page.unsupported) {
            unsupported = true;
            break;
        }
        if (!pdf.addPage(std::move(got.page))) {
            status = Status::failure("cannot start a new page");
            break;
        }
    }
    {
        const std::lock_guard<std::mutex> lock(m);
        stop = true;
    }
    room.notify_all();
    for (auto& w : workers) w.join();
    if (begun) p.end();
    if (threads) doc.shareAcrossThreads(false);
    return status;
}

}  // namespace

Status detail::writeOwnPdf(const ReportDocument& doc, const std::string& path, const std::function<bool(int)>& skip,
                           unsigned threads, bool& unsupported) {
    layout::SafeFile out(path);
    if (Status s = out.open(); !s.ok()) return s;
    std::vector<int> pages;
    for (int pg = 1; pg <= doc.pageCount(); ++pg)
        if (!(skip && skip(pg))) pages.push_back(pg);
    detail::PdfDocument pdf(out, doc.pageSizePoints(), QString::fromStdString(doc.title()));
    const Status painted = paintPages(doc, pdf, pages, threads, unsupported);
    if (unsupported) return painted;  // the temporary file goes with out
    // commit() tells a failed write (a full disk) before what failed after it.
    if (!painted.ok()) out.fail(painted.error());
    else if (!pdf.finish()) out.fail("cannot write " + path);
    return out.commit();
}

Status writePdf(const ReportDocument& doc, const std::string& path, std::function<bool(int)> skip) {
    if (!anyPageLeft(doc, skip)) return Status::failure("no page of the report is to be printed");
    bool unsupported = false;
    int pages = 0;
    for (int pg = 1; pg <= doc.pageCount(); ++pg) pages += !(skip && skip(pg));
    Status written = detail::writeOwnPdf(doc, path, skip, paintThreads(static_cast<size_t>(pages)), unsupported);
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
