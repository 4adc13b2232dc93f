/*
 * Shows the report held in a DataStore as an editable table or as a preview of its pages, and
 * saves and prints it. The control's methods change the store first and then call dataChanged() or
 * layoutChanged(), which mark the pages stale; pages() builds them again when next asked. The
 * preview widget takes its new size from a zero timer, unless ScrollToPage or a resize needs it at
 * once. Clicks and moves in the table go through focusRow, which brings the store's current row
 * and the table together. Rows and pages count from 1, the Qt model's rows from 0. Controls
 * sharing data list each other, so that dataChanged() in one refreshes the others.
 */
#include "platform/ui/report_control.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/db/text.h"
#include "platform/runtime/registry.h"
#include "platform/ui/host_services.h"
#include "platform/ui/settings.h"
#include "platform/ui/render.h"
#include "platform/ui/render_core.h"
#include "platform/ui/report_dialogs.h"
#include "platform/ui/window.h"

namespace tavo::ui {

namespace {

// The renderer's pages.
class DocumentPages : public PagedReport {
public:
    DocumentPages(const layout::DataStore& s, int zoom) : doc_(s, RenderOptions{zoom, true}) {}
    int pageCount() const override { return doc_.pageCount(); }
    QSizeF pageSizePoints() const override { return doc_.pageSizePoints(); }
    void paintPage(QPainter& p, int page, const QRectF& target) const override { doc_.paintPage(p, page, target); }
    long long rowAt(int page, QPointF pointInPage) const override { return doc_.rowAt(page, pointInPage); }
    std::string title() const override { return doc_.title(); }

private:
    ReportDocument doc_;
};

PagerFactory defaultPager() {
    return [](const layout::DataStore& s, int zoom) { return std::make_unique<DocumentPages>(s, zoom); };
}

// A function-local static is made on the first call, so a setter and a reader may come in either
// order.
PagerFactory& pagerFactory() {
    static PagerFactory f = defaultPager();
    return f;
}
// Empty until a setup is installed; currentPrinter and Print then go by the system's printers.
std::function<void(QPrinter&)>& printerSetup() {
    static std::function<void(QPrinter&)> f;
    return f;
}
// Empty means that Print shows Qt's own dialog; otherwise this function answers in its place, true
// to go on.
std::function<bool(QPrinter&)>& printDialogDriver() {
    static std::function<bool(QPrinter&)> f;
    return f;
}

}  // namespace

// An empty function brings the default renderer back. Pages already built stay in use until their
// control next marks them stale.
void setPagerFactory(PagerFactory f) { pagerFactory() = f ? std::move(f) : defaultPager(); }
void setPrinterSetup(std::function<void(QPrinter&)> setup) { printerSetup() = std::move(setup); }
void setPrintDialogDriver(std::function<bool(QPrinter&)> driver) { printDialogDriver() = std::move(driver); }

// With a setup installed the answer is true without a look at the installed printers. Without one
// the printer is left as it came, and the result tells only whether the system has a printer.
bool currentPrinter(QPrinter& printer) {
    if (printerSetup()) {
        printerSetup()(printer);
        return true;
    }
    return !QPrinterInfo::availablePrinters().isEmpty();
}

// ---- the data view's model: the layout's columns, then its computed fields ----

class ReportTableModel : public QAbstractTableModel {
public:
    explicit ReportTableModel(layout::DataStore& s, QObject* parent) : QAbstractTableModel(parent), s_(s) {}

    // Runs inside a model reset, so attached views drop their current cell and selection; focusRow
    // sets the row again afterwards. Without a layout the model has no columns.
    void reload() {
        beginResetModel();
        names_.clear();
        labels_.clear();
        backgrounds_.clear();
        if (const layout::Layout* l = s_.layout()) {
            for (const auto& c : l->columns) {
                names_.push_back(c.name);
                labels_.push_back(c.label.empty() ? c.name : c.label);
            }
            // Computed fields must come after the columns: setData and editable use the model's
            // column number directly as an index into the layout's columns.
            for (const auto& c : l->computed) {
                names_.push_back(c.name);
                labels_.push_back(c.name);
            }
            for (const auto& band : l->bands) {
                if (band.kind != layout::BandKind::Detail) continue;
                for (const auto& o : band.objects) {
                    if (o.kind != layout::ObjectKind::Column || o.background.empty()) continue;
                    const auto at = std::find(names_.begin(), names_.end(), o.column);
                    // The key is the position in names_: with columns id and name, an object on
                    // name is kept under 1. When several detail objects show the same column, the
                    // last one's background counts.
                    if (at != names_.end()) backgrounds_[static_cast<int>(at - names_.begin())] = &o.background;
                }
            }
        }
        endResetModel();
    }

    // A table's cells have no children, so a valid parent has no rows; the same holds for the
    // columns.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(s_.rowCount());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }

    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        // The model's row 0 is the store's row 1.
        const long long row = i.row() + 1;
        const std::string& name = names_[static_cast<size_t>(i.column())];
        if (role == Qt::DisplayRole) return QString::fromStdString(s_.getItemText(row, name));
        // The editor starts from the value itself, not from the text getItemText gives for
        // display; a null opens as an empty editor.
        if (role == Qt::EditRole) {
            const layout::Value v = s_.getItem(row, name);
            return v.isNull() ? QString() : QString::fromStdString(v.toString());
        }
        if (role == Qt::BackgroundRole) {
            // The colour the layout gives the column's detail cell (a medium not assigned in red).
            const auto b = backgrounds_.find(i.column());
            if (b == backgrounds_.end()) return {};
            // Evaluated for the row being drawn, so one column can show different colours from row
            // to row. A null result leaves the view's own background.
            const layout::Value v = s_.evaluate(*b->second, row);
            if (v.isNull()) return {};
            return detail::rgbColor(v);
        }
        if (role == Qt::TextAlignmentRole) {
            const layout::Value v = s_.getItem(row, name);
            // The side is chosen by the value in the cell, not by the column's declared type.
            const bool number = v.isInt() || v.isDouble();
            return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Vertical) return section + 1;
        return section < static_cast<int>(labels_.size())
                   ? QString::fromStdString(labels_[static_cast<size_t>(section)])
                   : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        if (i.isValid() && editable(i.column())) f |= Qt::ItemIsEditable;
        return f;
    }

    // Returning false leaves the stored value as it was. Text that is empty once trimmed leaves v
    // as a default Value, for number and text columns alike; other text goes into a text column
    // untrimmed.
    bool setData(const QModelIndex& i, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !i.isValid() || !editable(i.column())) return false;
        const layout::Column& c = s_.layout()->columns[static_cast<size_t>(i.column())];
        const std::string text = value.toString().trimmed().toStdString();
        layout::Value v;
        if (!text.empty() && c.type == "number") {
            bool ok = false;
            // Whole numbers are tried first, because a double cannot hold every integer above
            // 2^53. "12" is stored as the integer 12; "12.5" fails here and becomes a double
            // below. QString converts by the C locale, so "1,5" is refused by both.
            const qlonglong n = value.toString().trimmed().toLongLong(&ok);
            if (ok) {
                v = layout::Value(static_cast<std::int64_t>(n));
            } else {
                const double d = value.toString().trimmed().toDouble(&ok);
                if (!ok) return false;  // not a number: the cell keeps its value
                v = layout::Value(d);
            }
        } else if (!text.empty()) {
            v = layout::Value(value.toString().toStdString());
        }
        if (s_.setItem(i.row() + 1, c.name, v) != 1) {
            if (onRefused) onRefused(s_.lastError());
            return false;
        }
        // The whole row is announced, not just the edited cell, since computed fields and
        // background colours may depend on the new value.
        emit dataChanged(index(i.row(), 0), index(i.row(), columnCount() - 1));
        return true;
    }

private:
    // Editing needs a layout with an update part. Computed fields lie beyond columns.size() and
    // are refused; an empty list of update columns opens every column of the layout.
    bool editable(int column) const {
        const layout::Layout* l = s_.layout();
        if (!l || !l->update || column < 0 || column >= static_cast<int>(l->columns.size())) return false;
        const auto& cols = l->update->columns;
        const std::string& n = l->columns[static_cast<size_t>(column)].name;
        return cols.empty() || std::find(cols.begin(), cols.end(), n) != cols.end();
    }

    layout::DataStore& s_;
    std::vector<std::string> names_, labels_;
    std::map<int, const layout::Expression*> backgrounds_;  // column -> its detail cell's background

public:
    // Told why the store refused an edit (a key that another row holds).
    std::function<void(const std::string&)> onRefused;
};

// ---- the preview: the pages one under the other on a grey ground ----

class PreviewPages : public QWidget {
public:
    // Pixels above the first page, between pages and below the last, and the least margin at the
    // sides.
    static constexpr int kGap = 16;

    explicit PreviewPages(ReportControl& c) : QWidget(nullptr), c_(c) {
        setObjectName("preview_pages");
        setAutoFillBackground(false);
    }

    // Page sizes are in points, 72 to the inch: at 96 dpi the scale is 1.33, so a page 600 points
    // wide takes 800 pixels.
    double scale() const { return logicalDpiX() / 72.0; }
    QSizeF pagePixels() const {
        const PagedReport* d = c_.pages();
        return d ? d->pageSizePoints() * scale() : QSizeF();
    }
    int count() const {
        const PagedReport* d = c_.pages();
        return d ? d->pageCount() : 0;
    }
    // Pages are centred, but never nearer to the left edge than the gap. With pages 1000 pixels
    // high, page 1 starts at 16 and page 2 at 16 + 1016 = 1032.
    QRectF pageRect(int page) const {
        const QSizeF s = pagePixels();
        const double x = std::max<double>(kGap, (width() - s.width()) / 2);
        return {x, kGap + (page - 1) * (s.height() + kGap), s.width(), s.height()};
    }

    // Sizes the widget for the pages (as wide as the view, less its vertical scroll bar when the
    // pages are higher than the view) and keeps the current page in range.
    void refresh(QScrollArea* area) {
        const QSizeF s = pagePixels();
        const int n = count();
        // One gap above the first page and one below each: three pages of 1000 pixels need 16 + 3
        // * 1016 = 3064.
        const int h = n > 0 ? static_cast<int>(std::ceil(kGap + n * (s.height() + kGap))) : 0;
        const QSize room = area->maximumViewportSize();
        // maximumViewportSize() is the room without any scroll bars, so the vertical bar's width
        // has to be taken off by hand when the pages will need one.
        const int avail = room.width() - (h > room.height() ? area->verticalScrollBar()->sizeHint().width() : 0);
        const int w = std::max(avail, static_cast<int>(std::ceil(s.width())) + 2 * kGap);
        // The height is at least 1 even without pages; ScrollToPage takes a height of 1 or less as
        // a preview not yet laid out.
        resize(w, std::max(h, 1));
        current = n == 0 ? 0 : std::clamp(current, 1, n);
        update();
    }

    // Each gap is split in its middle between the pages around it. With pages 1000 high the gap
    // after page 1 runs from 1016 to 1032: y = 1023 gives page 1, y = 1024 gives page 2. Positions
    // outside the pages go to the first or last one, and 0 means there are no pages.
    int pageAtY(double y) const {
        const int n = count();
        const double step = pagePixels().height() + kGap;
        if (n == 0 || step <= kGap) return 0;
        return std::clamp(static_cast<int>((y - kGap / 2.0) / step) + 1, 1, n);
    }

    // Counted from 1, and 0 when refresh() finds no pages. The scroll bar's handler and
    // ScrollToPage set it too.
    int current = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(e->rect(), QColor(128, 128, 128));
        const PagedReport* d = c_.pages();
        if (!d) return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (int k = 1; k <= d->pageCount(); ++k) {
            const QRectF r = pageRect(k);
            // Only pages touching the exposed area are painted, which keeps scrolling through a
            // long report quick. The 4 extra pixels take in the shadow, which is shifted by 3.
            if (!r.adjusted(0, 0, 4, 4).intersects(e->rect())) continue;
            p.fillRect(r.translated(3, 3), QColor(70, 70, 70));
            p.fillRect(r, Qt::white);
            p.save();
            // The clip keeps the page's drawing on its sheet; restore() lifts it again, or the
            // next page's shadow and sheet would be cut away.
            p.setClipRect(r);
            d->paintPage(p, k, r);
            p.restore();
        }
    }

    void mousePressEvent(QMouseEvent* e) override { click(e, false); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { click(e, true); }

private:
    void click(QMouseEvent* e, bool twice) {
        const PagedReport* d = c_.pages();
        const int k = pageAtY(e->position().y());
        if (!d || k == 0) return;
        const QRectF r = pageRect(k);
        // pageAtY also answers for the gaps and the ground beside a page, so the click must lie on
        // the sheet itself.
        if (!r.contains(e->position())) return;
        // Back from pixels to points within the page: at 96 dpi, 40 pixels from the page's edge
        // are 30 points.
        const QPointF inPage = (e->position() - r.topLeft()) / scale();
        const long long row = d->rowAt(k, inPage);
        if (row > 0) c_.rowClicked(row, twice);
    }

    ReportControl& c_;
};

// ---- the control ----

ReportControl::ReportControl(rt::Context& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx), store_(&ctx.registry) {
    stack_ = new QStackedWidget(this);
    table_ = new QTableView(stack_);
    table_->setObjectName("data_view");
    model_ = new ReportTableModel(store_, this);
    model_->onRefused = [this](const std::string& why) { ctx_.ui.messageBox("Edit Row", why, rt::Icon::Exclamation); };
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setHighlightSections(false);
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // Moves made in the table, by keyboard for instance, reach the store here. The
                // comparison ends the round when the store already stands on that row.
                if (now.isValid() && now.row() + 1 != store_.getRow()) focusRow(now.row() + 1, true);
            });
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) { rowClicked(i.row() + 1, false); });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { rowClicked(i.row() + 1, true); });

    scroll_ = new QScrollArea(stack_);
    scroll_->setObjectName("preview_view");
    scroll_->setBackgroundRole(QPalette::Dark);
    // PreviewPages::refresh sets the widget's size itself; a resizable widget would be fitted to
    // the view instead.
    scroll_->setWidgetResizable(false);
    pagesView_ = new PreviewPages(*this);
    scroll_->setWidget(pagesView_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // The page at the top of the view becomes the current page when the user scrolls.
        if (!scrolling_) pagesView_->current = pagesView_->pageAtY(v + PreviewPages::kGap);
    });

    stack_->addWidget(table_);
    stack_->addWidget(scroll_);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(stack_);
    model_->reload();
}

// Takes this control out of its partners' lists and ends the sharing while the store still exists.
ReportControl::~ReportControl() { ShareDataOff(); }

// Builds the pages on the first request after a change and keeps them until the next, so several
// changes in a row cost one build. The pointer is good only until the pages are rebuilt: ask again
// after a change rather than keep it. It is null without a layout.
const PagedReport* ReportControl::pages() const {
    if (pagesDirty_) {
        pages_.reset();
        if (store_.layout() && pagerFactory()) pages_ = pagerFactory()(store_, store_.zoom());
        pagesDirty_ = false;
    }
    return pages_.get();
}

QWidget* ReportControl::previewView() const { return pagesView_; }

// Sharing ends first, so partners are not tied to the new report. A name ending in .psr, in any
// case, is read as a report file; any other name is looked up by the store.
bool ReportControl::setDataObject(const std::string& name) {
    ShareDataOff();
    bool ok = true;
    if (QString::fromStdString(name).endsWith(".psr", Qt::CaseInsensitive)) {
        const Status read = layout::readReportFile(name, store_);
        error_ = read.error();
        ok = read.ok();
    } else if (!store_.setDataObject(name)) {
        error_ = store_.lastError();
        ok = false;
    }
    if (!ok) store_.setDataObject("");  // no stale layout stays behind a failed change
    const layout::Layout* l = store_.layout();
    // The sort and filter dialogs open with these texts, so they have to follow the new layout.
    sortText_ = l ? l->sort : std::string();
    filterText_ = l ? l->filter.text() : std::string();
    dataChanged();
    showView();
    return ok;
}

Status ReportControl::createGrid(const std::string& sql, const std::string& name, const std::string& heading) {
    ShareDataOff();
    const bool ok = store_.createFromSelect(sql, name, heading);
    error_ = ok ? std::string() : store_.lastError();
    if (!ok) store_.setDataObject("");
    sortText_.clear();
    filterText_.clear();
    dataChanged();
    showView();
    return ok ? Status::success() : Status::failure(error_);
}

std::string ReportControl::GetSQLSelect() const { return text::trimSpaceRight(store_.getSQLSelect()); }

int ReportControl::SetTransObject(db::Transaction& t) {
    store_.setTransObject(&t);
    return 1;
}

// retrieveStart and retrieveEnd are emitted on failure too, the latter then with the negative
// result. Row 1 becomes current before retrieveEnd, so its handlers find it in place; with no rows
// there is no focus change.
long long ReportControl::Retrieve(const layout::ArgValues& args) {
    emit retrieveStart();
    const long long n = store_.retrieve(args);
    if (n < 0) {
        error_ = store_.lastError();
        if (store_.layout()) dbError(error_);
    }
    dataChanged();
    if (n > 0) focusRow(1, true);
    emit retrieveEnd(n);
    return n;
}

int ReportControl::Reset() {
    store_.reset();
    dataChanged();
    return 1;
}

// Refuses itself as partner and needs a layout of its own. A secondary without a layout is given
// this one; one that has a layout keeps it and shares only the rows.
int ReportControl::ShareData(ReportControl& secondary) {
    if (&secondary == this || !store_.layout()) return -1;
    if (!secondary.store_.layout()) secondary.store_.setLayout(*store_.layout());
    if (store_.shareData(secondary.store_) != 1) {
        error_ = store_.lastError();
        return -1;
    }
    // Both sides list each other, so either can refresh the other and either can end the sharing.
    partners_.push_back(&secondary);
    secondary.partners_.push_back(this);
    secondary.dataChanged();
    secondary.showView();
    return 1;
}

// Ends the sharing with all partners at once; with none it still answers 1. Partners are
// QPointers, so one destroyed meanwhile reads as null and is skipped.
int ReportControl::ShareDataOff() {
    if (partners_.empty()) return 1;
    store_.shareDataOff();
    for (const auto& p : partners_) {
        if (!p) continue;
        auto& theirs = p->partners_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), QPointer<ReportControl>(this)), theirs.end());
    }
    partners_.clear();
    return 1;
}

int ReportControl::SetRow(long long row) {
    if (row < 1 || row > store_.rowCount()) return -1;
    focusRow(row, true);
    return 1;
}

long long ReportControl::InsertRow(long long before) {
    const long long r = store_.insertRow(before);
    if (r < 0) return -1;
    // The model must know the new row before focusRow can select it in the table.
    dataChanged();
    focusRow(r, true);
    return r;
}

int ReportControl::DeleteRow(long long row) {
    // Row 0 stands for the current row.
    if (row == 0) row = store_.getRow();
    if (store_.deleteRow(row) != 1) {
        error_ = store_.lastError();
        return -1;
    }
    dataChanged();
    // The row that moved up into the gap becomes current, or the new last one: deleting row 3 of 5
    // leaves row 3 current, deleting row 5 leaves row 4.
    if (store_.rowCount() > 0) focusRow(std::min(row, store_.rowCount()), true);
    return 1;
}

int ReportControl::Update() {
    table_->setFocus();  // an open cell editor hands its text over first
    if (store_.update() != 1) {
        error_ = store_.lastError();
        dbError(error_);
        return -1;
    }
    return 1;
}

std::vector<ColumnChoice> ReportControl::sortableNames() const {
    // By the headings of the data view (ReportTableModel).
    std::vector<ColumnChoice> names;
    if (const layout::Layout* l = store_.layout()) {
        for (const auto& c : l->columns) names.push_back({c.name, c.label.empty() ? c.name : c.label});
        for (const auto& c : l->computed) names.push_back({c.name, c.name});
    }
    return names;
}

// No criteria opens the dialog, while an empty string is passed to the store as it is. This only
// hands the criteria over; Sort() puts the rows in order and refreshes the views. A cancelled
// dialog gives -1 and leaves error_ alone.
int ReportControl::SetSort(const std::optional<std::string>& criteria) {
    if (!store_.layout()) return -1;
    std::string text;
    if (criteria) {
        text = *criteria;
    } else {
        SortDialog d(sortableNames(), sortText_, this);
        if (runReportDialog(d) != QDialog::Accepted) return -1;
        text = d.criteria();
    }
    if (store_.setSort(text) != 1) {
        error_ = store_.lastError();
        return -1;
    }
    // Kept only once the store has accepted it, so the next dialog never opens with refused
    // criteria.
    sortText_ = text;
    return 1;
}

int ReportControl::Sort() { return reordered(store_.sort()); }

int ReportControl::SetFilter(const std::optional<std::string>& expr) {
    if (!store_.layout()) return -1;
    if (expr) {
        if (store_.setFilter(*expr) != 1) {
            error_ = store_.lastError();
            return -1;
        }
        filterText_ = *expr;
        return 1;
    }
    // The dialog sets the filter itself when it is valid, and shows the problem otherwise.
    FilterDialog d(
        sortableNames(), filterText_,
        [this](const std::string& t) { return store_.setFilter(t) == 1 ? std::string() : store_.lastError(); }, this);
    if (runReportDialog(d) != QDialog::Accepted) return -1;
    filterText_ = d.expression();
    return 1;
}

int ReportControl::Filter() { return reordered(store_.filter()); }

// Row numbers mean other rows after a sort or filter, so the first row becomes current instead of
// the old number.
int ReportControl::reordered(int rc) {
    if (rc != 1) return -1;
    dataChanged();
    if (store_.rowCount() > 0) focusRow(1, true);
    return 1;
}

// Returns the problem, or an empty text on success. The pages are marked stale either way, and
// showView follows because the change may have turned the preview on or off.
std::string ReportControl::Modify(const std::string& what) {
    const std::string problem = store_.modify(what).error();
    layoutChanged();
    showView();
    return problem;
}

void ReportControl::requireObject(const std::string& object) const {
    // Names are looked up in lower case, so callers may write them in any case. An unknown object
    // throws instead of returning a code.
    const layout::Layout* l = store_.layout();
    if (!l || !l->findObject(text::lower(object)))
        throw rt::RuntimeFailure("The report " + dataObject() + " has no object " + object);
}

void ReportControl::setObjectText(const std::string& object, const std::string& text) {
    requireObject(object);
    Modify(object + ".Text = " + layout::DataStore::quoted(text));
}

void ReportControl::setObjectWidth(const std::string& object, int width) {
    requireObject(object);
    // Widths below 0 are sent as 0: for an object called name, -5 becomes "name.Width = 0".
    Modify(object + ".Width = " + std::to_string(std::max(width, 0)));
}

// ---- views ----

void ReportControl::dataChanged() {
    model_->reload();
    table_->resizeColumnsToContents();
    layoutChanged();
    // Partners are refreshed piece by piece, not through their own dataChanged(), which would come
    // back to this control and never end.
    for (const auto& p : partners_)
        if (p) {
            p->model_->reload();
            p->layoutChanged();
        }
}

void ReportControl::layoutChanged() {
    // Two flags, because they are cleared at different times: pagesDirty_ when pages() rebuilds,
    // pendingPages_ when the preview widget takes the new size. PageCount() can do the first long
    // before the second happens.
    pagesDirty_ = true;
    pendingPages_ = true;
    queueSettle();
}

void ReportControl::showView() {
    QWidget* want = isPreview() ? static_cast<QWidget*>(scroll_) : table_;
    if (stack_->currentWidget() != want) stack_->setCurrentWidget(want);
    queueSettle();
}

// The preview takes the size of new pages once the running event has ended, so that a run of
// changes (preview on, then a zoom) breaks the report into pages once.
void ReportControl::queueSettle() {
    // While the table is shown or redraw is off nothing is queued, but pendingPages_ stays set;
    // showView() asks again when that changes. settleQueued_ keeps it to one timer at a time.
    if (!pendingPages_ || !isPreview() || !redraw_ || settleQueued_) return;
    settleQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        settleQueued_ = false;
        // Asked again because the view or the redraw state may have changed before the timer
        // fired. With this as its context, the timer's call is dropped if the control is gone.
        if (pendingPages_ && isPreview() && redraw_) settle();
    });
}

void ReportControl::settle() {
    pendingPages_ = false;
    pagesView_->refresh(scroll_);
}

void ReportControl::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Page positions depend on the view's width, so they are set at once; the pages themselves are
    // rebuilt only when stale.
    if (isPreview() && redraw_) settle();
}

int ReportControl::PageCount() const {
    const PagedReport* d = pages();
    return d ? d->pageCount() : 0;
}

int ReportControl::CurrentPage() const {
    const int n = PageCount();
    // The widget's page may date from an earlier page count, as it is corrected only when the
    // preview settles.
    return n == 0 ? 0 : std::clamp(pagesView_->current, 1, n);
}

int ReportControl::ScrollToPage(int page) {
    const int n = PageCount();
    if (n == 0) return -1;
    page = std::clamp(page, 1, n);
    // The scroll bar limits its value to its range, so the preview must have its full height
    // first; waiting for the timer would stop the scroll short.
    if (pendingPages_ || pagesView_->height() <= 1) settle();
    pagesView_->current = page;
    scrolling_ = true;
    // Leaves the gap visible above the page: with pages 1000 pixels high, page 2 lies at 1032 and
    // the bar goes to 1016.
    scroll_->verticalScrollBar()->setValue(static_cast<int>(pagesView_->pageRect(page).top()) - PreviewPages::kGap);
    scrolling_ = false;
    return page;
}

// ScrollToPage limits the number, so on the last page this stays there and returns that page; -1
// comes only when there are no pages.
int ReportControl::ScrollNextPage() { return PageCount() == 0 ? -1 : ScrollToPage(CurrentPage() + 1); }
int ReportControl::ScrollPriorPage() { return PageCount() == 0 ? -1 : ScrollToPage(CurrentPage() - 1); }

int ReportControl::SetRedraw(bool on) {
    if (on == redraw_) return 1;
    redraw_ = on;
    stack_->setUpdatesEnabled(on);
    // Preview work held back while redraw was off is queued now, through showView().
    if (on) {
        showView();
        stack_->update();
    }
    return 1;
}

// The store is asked first, and a row it refuses changes nothing else. With notify off the row
// moves without rowFocusChanged.
void ReportControl::focusRow(long long row, bool notify) {
    if (store_.setRow(row) != 1) return;
    const QModelIndex want = model_->index(static_cast<int>(row - 1), 0);
    if (table_->currentIndex().row() != want.row()) {
        // Keeps currentRowChanged from calling back into focusRow, which would report the same
        // move twice.
        QSignalBlocker block(table_->selectionModel());
        table_->setCurrentIndex(want);
        table_->selectRow(want.row());
    }
    if (notify) emit rowFocusChanged(row);
}

void ReportControl::rowClicked(long long row, bool twice) {
    // A click makes the row current before the click or double-click is reported.
    if (row != store_.getRow()) focusRow(row, true);
    if (twice)
        emit doubleClicked(row);
    else
        emit clicked(row);
}

void ReportControl::dbError(const std::string& text) { ctx_.ui.messageBox("Database Error", text, rt::Icon::StopSign); }

// Looks upwards for the nearest Window and uses a status bar that is its direct child. Without
// such a window or bar the text goes to the host's micro help.
void ReportControl::say(const std::string& text) {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (!dynamic_cast<Window*>(w)) continue;
        if (auto* bar = w->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            bar->showMessage(QString::fromStdString(text));
            return;
        }
        break;
    }
    ctx_.ui.setMicroHelp(text);
}

// ---- output ----

std::string ReportControl::reportTitle() const {
    const PagedReport* d = pages();
    const std::string title = d ? d->title() : std::string();
    return title.empty() ? dataObject() : title;
}

int ReportControl::SaveAs() {
    if (!store_.layout()) return -1;
    // The file is named after the report's title, in the folder the last save went to.
    std::string folder = readSetting("SaveFolder");
    // A remembered folder that has since been removed gives way to the output folder.
    if (folder.empty() || !QDir(QString::fromStdString(folder)).exists()) folder = outputDir();
    QDir().mkpath(QString::fromStdString(folder));  // where the proposed name lies
    SaveAsDialog d(
        folder + "/" + safeFileName(reportTitle()) + layout::saveAsExtension(layout::SaveAsType::ExcelHeaders), this);
    // Cancelling gives 0, apart from the -1 of a failure.
    if (runReportDialog(d) != QDialog::Accepted) return 0;
    const Status saved = layout::saveAs(store_, d.path(), d.type());
    if (!saved.ok()) {
        error_ = saved.error();
        ctx_.ui.messageBox("Save As", saved.error(), rt::Icon::StopSign);
        return -1;
    }
    const QFileInfo file(QString::fromStdString(d.path()));
    // Remembered only after a successful save, so a folder that could not be written to is not
    // proposed next time.
    writeSetting("SaveFolder", file.absolutePath().toStdString());
    say("Saved to " + file.absoluteFilePath().toStdString());
    return 1;
}

// Shows no dialog or message: the caller gets 1 or -1 and the reason stays in error_.
int ReportControl::SaveAs(const std::string& path, layout::SaveAsType type, bool headers) {
    const Status saved = layout::saveAs(store_, path, layout::withHeaders(type, headers));
    error_ = saved.error();
    return saved.ok() ? 1 : -1;
}

namespace {

// The printer's paper follows the report's page (landscape when it is wider than high).
void fitPaper(QPrinter& printer, QSizeF points) {
    if (points.isEmpty()) return;
    const bool landscape = points.width() > points.height();
    // The paper size is given upright and the orientation turns it: a page of 842 by 595 points
    // becomes 595 by 842 with Landscape.
    if (landscape) points.transpose();
    printer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    // Puts the origin at the paper's corner, as printTo paints each page over the whole sheet.
    printer.setFullPage(true);
}

}  // namespace

// Prints through the given printer; fromPage 0 means every page, otherwise both ends count.
// Returns 1, or -1 with the reason in error_, and shows no message itself.
int ReportControl::printTo(QPrinter& printer, bool cancelBox, int fromPage, int toPage) {
    const PagedReport* d = pages();
    if (!d) {
        error_ = "the report has no pages to print";
        return -1;
    }
    const int n = d->pageCount();
    // Copies the printer cannot make itself are printed one after the other.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    std::unique_ptr<QProgressDialog> box;
    if (cancelBox) {
        box = std::make_unique<QProgressDialog>(QString("Printing %1").arg(QString::fromStdString(dataObject())),
                                                "Cancel", 0, n * copies, this);
        box->setObjectName("w_printcancel");
        box->setWindowTitle("Printing");
        box->setMinimumDuration(0);
        box->setWindowModality(Qt::WindowModal);
        box->setValue(0);
    }
    QPainter painter;
    // The job begins with the first page really painted, so a run whose pages are all skipped
    // sends nothing to the printer.
    bool begun = false;
    auto cancelled = [&] {
        if (!box || !box->wasCanceled()) return false;
        if (begun) printer.abort();
        error_ = "printing cancelled";
        return true;
    };
    for (int copy = 1; copy <= copies; ++copy) {
        for (int page = 1; page <= n; ++page) {
            if (box) {
                box->setLabelText(QString("Printing page %1 of %2").arg(page).arg(n));
                // Counts the pages already passed: in copy 2 of a 4-page report, page 3 gives 4 +
                // 2 = 6.
                box->setValue((copy - 1) * n + page - 1);
                // The loop does not return to the event loop, so without this a press on Cancel
                // would not arrive.
                QApplication::processEvents();
            }
            if (cancelled()) return -1;
            if (fromPage > 0 && (page < fromPage || page > toPage)) continue;
            // A handler that returns 1 skips the page, and no sheet is used for it.
            if (printPage_ && printPage_(page, copy) == 1) continue;
            // Asked again because the handler has run since the last check.
            if (cancelled()) return -1;
            if (!begun) {
                if (!painter.begin(&printer)) {
                    error_ = "the printer " + printer.printerName().toStdString() + " cannot print";
                    return -1;
                }
                begun = true;
            } else if (!printer.newPage()) {
                error_ = "the printer stopped at page " + std::to_string(page);
                return -1;
            }
            // The sheet in the printer's own pixels; paintPage fits the page to this rectangle
            // whatever the resolution.
            const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
            d->paintPage(painter, page, QRectF(0, 0, paper.width(), paper.height()));
        }
    }
    if (begun) painter.end();
    if (box) box->setValue(n * copies);
    return 1;
}

int ReportControl::Print(bool cancelBox, bool printDialog) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(reportTitle()));  // a PDF's title
    // The paper is set before the setup or the dialog runs, so either can still change it.
    if (const PagedReport* d = pages()) fitPaper(printer, d->pageSizePoints());
    if (printerSetup()) {
        printerSetup()(printer);
    } else if (QPrinterInfo::availablePrinters().isEmpty()) {
        // Without a printer only a PDF file is possible: the dialog asks for it, named after the report.
        printDialog = true;
        // The .pdf ending makes QPrinter write a PDF.
        printer.setOutputFileName(QString::fromStdString(outputDir() + "/" + safeFileName(reportTitle()) + ".pdf"));
    }

    int from = 0, to = 0;
    if (printDialog) {
        const int n = PageCount();
        // At least page 1 is offered, so that the range stays valid for a report without pages.
        printer.setFromTo(1, std::max(n, 1));
        bool go = false;
        if (printDialogDriver()) {
            go = printDialogDriver()(printer);
        } else {
            QPrintDialog dlg(&printer, this);
            dlg.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                           QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
            dlg.setMinMax(1, std::max(n, 1));
            go = dlg.exec() == QDialog::Accepted;
        }
        if (!go) {
            error_ = "printing cancelled";
            return -1;
        }
        switch (printer.printRange()) {
            case QPrinter::PageRange:
                from = printer.fromPage(), to = printer.toPage();
                break;
            case QPrinter::CurrentPage:
                from = to = std::max(CurrentPage(), 1);
                break;
            // Other choices leave both numbers at 0, which printTo takes as all pages.
            default:
                break;
        }
    }
    const int rc = printTo(printer, cancelBox, from, to);
    // A cancelled print is no error to show. The comparison relies on the very text set above and
    // in printTo, so all of them must change together.
    if (rc != 1 && error_ != "printing cancelled") ctx_.ui.messageBox("Print", error_, rt::Icon::StopSign);
    return rc;
}

int ReportControl::PrintToPdf(const std::string& path) {
    QPrinter printer(QPrinter::HighResolution);
    // Set outright, so the file is a PDF whatever ending the path has. Failures come back as -1
    // with error_ set, without a message box.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setDocName(QString::fromStdString(reportTitle()));
    if (const PagedReport* d = pages()) fitPaper(printer, d->pageSizePoints());
    return printTo(printer, false, 0, 0);
}

int f_saveas(rt::UiServices& ui, const std::string& file, const ReportControl& dw, int mode) {
    return f_saveas(ui, file, dw.store(), mode);
}

}  // namespace tavo::ui
