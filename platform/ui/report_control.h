#pragma once
// The report control (`dw_1` of the report windows): a layout::DataStore shown either as a data
// view (a grid over the rows, editable when the layout has an update table) or as a print preview
// (the report's pages, scrollable and zoomed), with the engine's own sort, filter and save-as
// dialogs, printing through QPrinter and PDF output.
//
//  - A window creates it as a named child: make<ReportControl>("dw_1", ctx()). The control finds
//    layouts through the context's registry and reports database errors of its retrievals and
//    updates through the context's message boxes ("Database Error").
//  - Modify("Layout.Print.Preview = Yes|No") switches between the two views;
//    "Layout.Print.Preview.Zoom = N" zooms the preview; "<object>.Text = '...'", ".Width",
//    ".Visible" change the layout's objects. Anything else returns its error text.
//  - SetSort/SetFilter with no criterion (std::nullopt) open the sort / filter dialog.
//  - SaveAs() asks for the file and format; Print() prints every page to the current printer,
//    each page passing the print-page handler (1 skips the page); Print(true, true) shows the
//    print dialog (all pages, a page range, the current page; print to a PDF file is offered).
//  - SetRedraw(false) stops every repaint of the control until SetRedraw(true).
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/layout/saveas.h"
#include "platform/layout/store.h"
#include "platform/runtime/context.h"

class QPainter;
class QPrinter;
class QScrollArea;
class QStackedWidget;
class QTableView;

namespace tavo::ui {

struct ColumnChoice;  // report_dialogs.h

// What the preview and the printing need of a report broken into pages.
class PagedReport {
public:
    virtual ~PagedReport() = default;
    virtual int pageCount() const = 0;
    virtual QSizeF pageSizePoints() const = 0;
    // Paints page `page` (1-based) scaled into `target`.
    virtual void paintPage(QPainter& p, int page, const QRectF& target) const = 0;
    // The row shown at a point of a page (points from the page's top left), 0 when none.
    virtual long long rowAt(int page, QPointF pointInPage) const = 0;
    // What the report is called (its first page's title), "" when the pager does not know.
    virtual std::string title() const { return {}; }
};
// Breaks a store's rows into pages at a zoom (per cent).
using PagerFactory = std::function<std::unique_ptr<PagedReport>(const layout::DataStore&, int zoom)>;
// The pager every report control uses; an empty one restores the renderer's (ui::ReportDocument).
void setPagerFactory(PagerFactory f);

// Printing hooks. The current printer: `setup` prepares the QPrinter that Print() without a
// dialog uses (by default the system's default printer). The print dialog: `driver` gets the
// printer instead of the user and answers whether to print; the printer's print range, from and
// to pages say what the user chose.
void setPrinterSetup(std::function<void(QPrinter&)> setup);
void setPrintDialogDriver(std::function<bool(QPrinter&)> driver);
// Prepares the current printer as Print() without a dialog uses it (the set-up hook, else the
// system's default printer); false when there is none (no hook and no printer installed).
bool currentPrinter(QPrinter& printer);

class ReportTableModel;
class PreviewPages;

class ReportControl : public QWidget {
    Q_OBJECT
public:
    explicit ReportControl(rt::Context& ctx, QWidget* parent = nullptr);
    ~ReportControl() override;

    // The rows and layout. Changes made on the store directly show after refresh().
    layout::DataStore& store() { return store_; }
    const layout::DataStore& store() const { return store_; }
    void refresh() { dataChanged(); }

    // ---- layout and rows ----
    // The layout by name ("" = none); the rows shown before are discarded. A name ending in
    // ".psr" is a report file: its layout and saved rows are loaded, no database needed.
    bool setDataObject(const std::string& name);
    // A grid layout generated from a SELECT on the bound transaction, with the statement's rows
    // (Retrieve() runs it again). A failure gives the database's problem.
    Status createGrid(const std::string& sql, const std::string& name = "grid", const std::string& heading = "");
    std::string dataObject() const { return store_.dataObject(); }
    int SetTransObject(db::Transaction& t);
    // Rows retrieved, -1 on failure (the database's text in a "Database Error" box).
    long long Retrieve(const layout::ArgValues& args = {});
    int Reset();
    long long RowCount() const { return store_.rowCount(); }
    // The layout's SELECT as written, without the line break a block of the layout file ends in.
    std::string GetSQLSelect() const;
    // Shares this control's rows with `secondary` (which takes this layout when it has none).
    int ShareData(ReportControl& secondary);
    int ShareDataOff();

    long long GetRow() const { return store_.getRow(); }
    int SetRow(long long row);
    long long InsertRow(long long before);  // 0 = at the end; the new row's number or -1
    int DeleteRow(long long row);           // 0 = the current row; 1 or -1
    int Update();                           // 1 or -1 (box with the database's text)

    int SetSort(const std::optional<std::string>& criteria);  // nullopt: the sort dialog
    int Sort();
    int SetFilter(const std::optional<std::string>& expr);  // nullopt: the filter dialog
    int Filter();

    std::string Modify(const std::string& what);
    std::string Describe(const std::string& what) const { return store_.describe(what); }
    // `dw_1.Object.<name>.Text = text` / `.Width = w`: a missing object is a runtime failure.
    void setObjectText(const std::string& object, const std::string& text);
    void setObjectWidth(const std::string& object, int width);

    // ---- views ----
    bool isPreview() const { return store_.printPreview(); }
    int zoom() const { return store_.zoom(); }
    QTableView* dataView() const { return table_; }
    QWidget* previewView() const;
    int PageCount() const;
    int CurrentPage() const;
    // Each returns the page now shown, or -1 when the control shows no pages.
    int ScrollToPage(int page);
    int ScrollNextPage();
    int ScrollPriorPage();
    int ScrollFirstPage() { return ScrollToPage(1); }
    int ScrollLastPage() { return ScrollToPage(PageCount()); }
    int SetRedraw(bool on);
    bool redraw() const { return redraw_; }

    // ---- output ----
    int SaveAs();  // dialog: 1 saved, 0 cancelled, -1 failed (a "Save As" box says why)
    int SaveAs(const std::string& path, layout::SaveAsType type, bool headers = true);  // 1 or -1, no box
    // Prints; 1 done, -1 failed or cancelled. `printDialog` shows the print dialog first.
    int Print(bool cancelBox = true, bool printDialog = false);
    // Writes the pages that pass the print-page handler to a PDF file; 1 or -1.
    int PrintToPdf(const std::string& path);
    // The window's answer before each printed page: 1 skips the page, 0 prints it.
    void setPrintPageHandler(std::function<int(int page, int copy)> h) { printPage_ = std::move(h); }
    const std::string& lastError() const { return error_; }

    // The report broken into pages as the preview shows it (built when first needed).
    const PagedReport* pages() const;

signals:
    void rowFocusChanged(long long row);
    void clicked(long long row);
    void doubleClicked(long long row);
    void retrieveStart();
    void retrieveEnd(long long rows);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class PreviewPages;
    void dataChanged();    // rows or layout changed: rebuild the model and pages
    void layoutChanged();  // texts, zoom or visibility: rebuild the pages
    void showView();
    void queueSettle();
    void settle();
    int reordered(int rc);
    void requireObject(const std::string& object)
        const;  // throws rt::RuntimeFailure  // after a sort or filter: the rows shown anew, the first current
    void focusRow(long long row, bool notify);
    void rowClicked(long long row, bool twice);
    int printTo(QPrinter& printer, bool cancelBox, int fromPage, int toPage);
    void dbError(const std::string& text);
    // A message on the status line of the window the control stands in, where the user is (the
    // frame's when that window has none).
    void say(const std::string& text);
    std::vector<ColumnChoice> sortableNames() const;  // the sort and filter dialogs' columns
    // The report's title for a proposed file name and a printed document, else its layout's name.
    std::string reportTitle() const;

    rt::Context& ctx_;
    layout::DataStore store_;
    QStackedWidget* stack_;
    QTableView* table_;
    ReportTableModel* model_;
    QScrollArea* scroll_;
    PreviewPages* pagesView_;
    mutable std::unique_ptr<PagedReport> pages_;
    mutable bool pagesDirty_ = true;
    bool redraw_ = true;
    bool pendingPages_ = false;  // the preview's size waits for redraw or preview
    bool scrolling_ = false;
    bool settleQueued_ = false;          // a page scroll of our own, not the user's
    std::string sortText_, filterText_;  // what the dialogs start from
    std::function<int(int, int)> printPage_;
    std::string error_;
    std::vector<QPointer<ReportControl>> partners_;  // controls sharing these rows
};

// f_saveas over a report control's rows (see host_services.h).
[[nodiscard]] int f_saveas(rt::UiServices& ui, const std::string& file, const ReportControl& dw, int mode);

}  // namespace tavo::ui
