// The report control over a small table: retrieval into the data view, edits, Modify forms,
// preview pages and their navigation, printing page ranges to PDF, the sort, filter and save-as
// dialogs, row clicks, shared rows and redraw. The pages come from a small pager of the test
// (three rows a page at zoom 100, fewer when zoomed in), so that page contents are known.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QTableView>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/layout/saveas.h"
#include "platform/runtime/registry.h"
#include "platform/ui/report_control.h"
#include "platform/ui/report_dialogs.h"
#include "platform/ui/screenshot.h"
#include "tests/support/testdb.h"
#include "tests/ui/qt_app.h"

using namespace tavo;

namespace {

// The columns of both editable layouts over the table.
const std::string kColumns = R"YAML(
columns:
  - {name: id, label: Id}
  - {name: name, type: string, label: Item name}
  - {name: qty, format: "#,##0"}
)YAML";

// Retrieve() without a value leaves :TMin null, so the first half of the WHERE lets all rows
// through; with 200 the second half keeps quantities from 200 up. Only qty stands under
// update.columns, which is what makes its grid cells editable while name, though in the grid,
// stays fixed.
const std::string kItems = R"YAML(name: d_items
arguments:
  - {name: TMin, type: number}
sql: "SELECT id, name, qty FROM items WHERE (CAST(:TMin AS INTEGER) IS NULL OR qty >= :TMin) ORDER BY id")YAML" +
                           kColumns + R"YAML(grid: [name, qty]
bands:
  header:
    - {text: "Items", name: t_title}
  detail:
    - {column: name}
    - {column: qty}
update:
  table: items
  keys: [id]
  columns: [qty]
)YAML";

// No update section here: the grid cells stay read-only and Update() has to answer -1.
const std::string kReadOnly = R"YAML(name: d_items_ro
sql: "SELECT id, name, qty FROM items ORDER BY id"
columns: [id, {name: name, type: string}, qty]
grid: [name]
bands:
  detail:
    - {column: name}
)YAML";

// A report for the renderer: a title, column headings, one line per row, a total, page numbers.
const std::string kList = R"YAML(name: d_item_list
sql: "SELECT id, name, qty FROM items ORDER BY id")YAML" +
                          kColumns + R"YAML(grid: [id, name, qty]
bands:
  header:
    - {text: "I t e m s   i n   S t o c k", name: t_title, align: center}
    - {text: "Table 1", name: t_tableno, row: 1}
    - {text: "Id", row: 2, over: id}
    - {text: "Item name", row: 2, over: name}
    - {text: "Quantity", row: 2, over: qty}
  detail:
    - {column: id, align: right}
    - {column: name}
    - {column: qty, align: right}
  summary:
    - {text: "Total", over: id}
    - {text: "", over: name}
    - {expression: "Sum(qty for all)", format: "#,##0", align: right, over: qty}
  footer:
    - {expression: "'Page ' + Page() + ' of ' + PageCount()", align: right}
update:
  table: items
  keys: [id]
  columns: [qty]
)YAML";

// Pages of the test: a heading "Page k of n" and one line per row, 300 / zoom rows a page.
class TestPages : public ui::PagedReport {
public:
    // Integer division sets the rows per page: zoom 100, 95 and 90 all give 3, zoom 150 gives 2.
    // The max keeps zooms above 300 at one row, since zero would make pageCount() divide by zero.
    // The store is held by reference and must outlive the pages.
    TestPages(const layout::DataStore& s, int zoom) : s_(s), per_(std::max(1, 300 / zoom)) {}
    // Division rounded up: 7 rows at 3 a page give (7 + 2) / 3 = 3 pages, and an empty store gives
    // 2 / 3 = 0.
    int pageCount() const override { return static_cast<int>((s_.rowCount() + per_ - 1) / per_); }
    QSizeF pageSizePoints() const override { return {420, 595}; }
    // Draws in page points of 420 by 595 and lets the painter map them onto the target rectangle,
    // so the same coordinates serve the screen and the printer. The save and restore keep that
    // mapping from leaking into the caller's painter.
    void paintPage(QPainter& p, int page, const QRectF& t) const override {
        p.save();
        p.translate(t.topLeft());
        p.scale(t.width() / 420, t.height() / 595);
        QFont f("DejaVu Sans");
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QPointF(40, 40), QString("Page %1 of %2").arg(page).arg(pageCount()));
        for (long long i = 0; i < per_; ++i) {
            // Rows count from 1: page 2 with 3 rows a page starts at (2 - 1) * 3 + 0 + 1 = 4. The
            // last page may run past the end of the store, hence the break.
            const long long r = (page - 1) * per_ + i + 1;
            if (r > s_.rowCount()) break;
            p.drawText(QPointF(40, 80 + 20 * i), QString::fromStdString("row " + s_.getItemText(r, "name")));
        }
        p.restore();
    }
    // The inverse of paintPage: turns a point on the page back into a row, or 0 where there is
    // none. Line i has its baseline at 80 + 20 * i and answers to the band from 66 + 20 * i on, so
    // y = 95 gives i = 1, the second line.
    long long rowAt(int page, QPointF pt) const override {
        const long long i = static_cast<long long>((pt.y() - 66) / 20);
        const long long r = (page - 1) * per_ + i + 1;
        // The test on y is needed because the cast truncates towards zero: y = 50 gives -0.8,
        // which becomes 0 and would pass for the first line. The other two tests refuse points
        // below the last line of a full or a partly filled page.
        return pt.y() >= 66 && i < per_ && r <= s_.rowCount() ? r : 0;
    }

private:
    const layout::DataStore& s_;
    long long per_;
};

// Reads in binary so that files can be compared byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The text of each page of a PDF file, by pdftotext (pages are separated by form feeds).
std::vector<std::string> pdfPages(const std::string& pdf) {
    // Needs the pdftotext tool on the path. If it fails, as it does when the PDF is missing, the
    // result is an empty list, and the callers notice it as a wrong number of pages.
    const std::string txt = pdf + ".txt";
    const std::string cmd = "pdftotext -layout '" + pdf + "' '" + txt + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::vector<std::string> pages;
    std::string cur;
    for (char c : slurp(txt)) {
        // A page is stored when its closing form feed arrives, so text after the last form feed is
        // not counted as a page.
        if (c == '\f')
            pages.push_back(cur), cur.clear();
        else
            cur += c;
    }
    return pages;
}

// An event filter that counts paint events and returns false, so that the watched widget still
// gets each event and paints as usual.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Sends the mouse events straight to the widget and returns when they have been handled, with no
// need to run the event loop. The position is in the widget's own coordinates, so for a table it
// must be the viewport that is passed.
void click(QWidget* w, QPoint at, bool twice = false) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    // A double click follows a full single click, as Qt delivers it: press, release, double click,
    // release. Handlers therefore see one ordinary click before the double one.
    if (twice) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(w, &dbl);
        QApplication::sendEvent(w, &release);
    }
}

// Runs each test once per database backend, against a fresh table of seven rows and a fresh
// control. The hooks for paging, printing and dialogs are global, so SetUp and TearDown must
// install and clear them in pairs.
class ReportControlTest : public test::UiTest, public ::testing::WithParamInterface<test::Backend> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        db_ = std::make_unique<test::TestDb>(GetParam());
        db_->connect(tran);
        ASSERT_EQ(tran.execute("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(30), qty INTEGER)"), 0);
        const char* names[] = {"pen", "ink", "pad", "cap", "nib", "box", "tag"};
        // Gives ids 1 to 7 with quantities 5, 105, 205 and so on to 605. The tests pick thresholds
        // between these: 200 leaves five rows, 300 four, 400 three.
        for (int i = 0; i < 7; ++i)
            ASSERT_EQ(tran.execute("INSERT INTO items VALUES (?, ?, ?)",
                                   {db::Value(i + 1), db::Value(names[i]), db::Value(100 * i + 5)}),
                      0);
        // Committed so that a rollback inside a test returns to these seven rows and not to an
        // empty database.
        ASSERT_EQ(tran.commit(), 0);
        // The layouts become YAML files named after the layout, in a temporary folder that the
        // registry then searches.
        for (const auto& [name, text] :
             {std::pair{"d_items", kItems}, std::pair{"d_items_ro", kReadOnly}, std::pair{"d_item_list", kList}}) {
            std::ofstream(lib_.file(std::string(name) + ".yaml")) << text;
        }
        reg.addLayoutFolder(lib_.path(), "test");
        // Each call stands for one paging of the rows, and the counter lets a test see whether
        // pages were reused or built anew. The lambda holds the fixture's this pointer, so it must
        // be removed before the fixture goes.
        ui::setPagerFactory([this](const layout::DataStore& s, int zoom) {
            ++paginations_;
            return std::make_unique<TestPages>(s, zoom);
        });
        dw = std::make_unique<ui::ReportControl>(ctx);
        dw->resize(700, 500);
    }
    void TearDown() override {
        // The control goes first, while the transaction it was given is still connected.
        dw.reset();
        tran.rollback();  // the database goes before the base's transaction
        tran.disconnect();
        db_.reset();
        // The drivers set by the tests capture local variables by reference. Clearing them here
        // keeps a later test from calling into variables that no longer exist.
        ui::setPagerFactory({});
        ui::setPrinterSetup({});
        ui::setPrintDialogDriver({});
        ui::setReportDialogDriver({});
        // A message box that a test did not announce with svc.expect() fails it here. front() is
        // evaluated only when the check fails, so an empty list does no harm.
        EXPECT_TRUE(svc.unexpected.empty()) << svc.unexpected.front();
        UiTest::TearDown();
    }
    // Sets the layout, then the transaction, then retrieves without arguments, which must bring
    // all seven rows. A failed ASSERT leaves only this helper, not the test that called it.
    void load(const std::string& name = "d_items") {
        ASSERT_TRUE(dw->setDataObject(name)) << dw->lastError();
        dw->SetTransObject(tran);
        ASSERT_EQ(dw->Retrieve(), 7);
    }
    // The visible rows in their present order, as one string of names, so that a sort or filter
    // can be checked in a single comparison.
    std::string names() const {
        std::string s;
        for (long long r = 1; r <= dw->RowCount(); ++r)
            s += (s.empty() ? "" : " ") + dw->store().getItemText(r, "name");
        return s;
    }

    std::unique_ptr<test::TestDb> db_;
    // lib_ holds the layout files and out_ whatever a test writes.
    test::TempDir lib_, out_;
    std::unique_ptr<ui::ReportControl> dw;
    int paginations_ = 0;
};

TEST_P(ReportControlTest, RetrievesIntoTheDataViewAndReportsFocusAndFailures) {
    std::vector<std::string> events;
    QObject::connect(dw.get(), &ui::ReportControl::retrieveStart, [&] { events.push_back("start"); });
    QObject::connect(dw.get(), &ui::ReportControl::retrieveEnd,
                     [&](long long n) { events.push_back("end " + std::to_string(n)); });
    QObject::connect(dw.get(), &ui::ReportControl::rowFocusChanged,
                     [&](long long r) { events.push_back("focus " + std::to_string(r)); });

    ASSERT_TRUE(dw->setDataObject("D_ITEMS"));  // found without regard to case
    dw->SetTransObject(tran);
    // Quantities 205 to 605 pass the threshold: pad, cap, nib, box and tag.
    EXPECT_EQ(dw->Retrieve({db::Value(200)}), 5);
    // The order is part of the check: the first row is already current when retrieveEnd fires, so
    // a handler of that signal can rely on GetRow().
    EXPECT_EQ(events, (std::vector<std::string>{"start", "focus 1", "end 5"}));
    EXPECT_EQ(dw->GetRow(), 1);
    // The statement comes back with its placeholder, not with the value 200 filled in.
    EXPECT_NE(dw->GetSQLSelect().find(":TMin"), std::string::npos);

    // The same model pointer is used down to the end of the test, through a failed retrieval and
    // the loss of the layout. The control has to refill its model, not replace it.
    QAbstractItemModel* m = dw->dataView()->model();
    ASSERT_EQ(m->rowCount(), 5);
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Item name");
    // Model indexes count from 0 and control rows from 1, so index 4 is row 5, the tag with 605.
    EXPECT_EQ(m->index(4, 2).data().toString(), "605");
    EXPECT_EQ(m->index(0, 1).data().toString(), "pad");
    EXPECT_TRUE(m->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_TRUE(m->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    EXPECT_EQ(dw->dataView()->currentIndex().row(), 0);
    EXPECT_EQ(dw->SetRow(3), 1);
    EXPECT_EQ(dw->dataView()->currentIndex().row(), 2);
    // Only five rows are there, so row 9 is refused.
    EXPECT_EQ(dw->SetRow(9), -1);

    // A failed retrieval returns -1, says why, and leaves no rows.
    tran.execute("DROP TABLE items");
    // Announces the box, which would otherwise count as unexpected in TearDown.
    svc.expect("Database Error");
    EXPECT_EQ(dw->Retrieve(), -1);
    EXPECT_NE(svc.boxes.back().text.find("items"), std::string::npos) << svc.boxes.back().text;
    EXPECT_EQ(m->rowCount(), 0);
    tran.rollback();

    // An unknown layout leaves none behind.
    EXPECT_FALSE(dw->setDataObject("d_nowhere"));
    EXPECT_EQ(dw->store().layout(), nullptr);
    EXPECT_EQ(m->columnCount(), 0);
}

TEST_P(ReportControlTest, GridEditsGoThroughTheUpdateTableOnly) {
    load();
    QAbstractItemModel* m = dw->dataView()->model();
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);  // not an update column
    ASSERT_TRUE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);
    // Text that is no number is refused by the model, and the next line shows that the old value
    // stays.
    EXPECT_FALSE(m->setData(m->index(0, 2), "lots"));
    EXPECT_EQ(m->index(0, 2).data().toString(), "5");
    EXPECT_TRUE(m->setData(m->index(0, 2), "1234"));
    // The value is stored as a number and shown through the column's format, which adds the comma.
    EXPECT_EQ(m->index(0, 2).data().toString(), "1,234");
    // This is the row that has just been edited. The count of 6 further down shows that Update()
    // carried the deletion to the table.
    EXPECT_EQ(dw->DeleteRow(0), 1);  // the current row: 1
    EXPECT_EQ(dw->RowCount(), 6);
    ASSERT_EQ(dw->Update(), 1);
    db::ResultSet rs;
    ASSERT_EQ(tran.query("SELECT COUNT(*) FROM items", {}, rs), 0);
    EXPECT_EQ(rs.rows[0][0].toInt(), 6);
    // Takes the deletion back, since the next load() expects seven rows again.
    tran.rollback();

    load("d_items_ro");
    EXPECT_FALSE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);
    svc.expect("Database Error");
    EXPECT_EQ(dw->Update(), -1);
}

TEST_P(ReportControlTest, ModifyFormsSwitchViewsZoomAndTexts) {
    load();
    // The cases build on each other: each names the state after its form, starting from what the
    // one before left. So zoom 90 survives the switch back to the grid and the two refused forms
    // after it, until one string sets zoom 95 and the preview together.
    struct Case {
        const char* what;
        bool ok, preview;
        int zoom;
    } cases[] = {
        {"Layout.Print.Preview = Yes", true, true, 100},
        {"Layout.Print.Preview.Zoom = 95", true, true, 95},
        {"Layout.Print.Preview.Zoom = 90", true, true, 90},
        {"layout.print.preview = no", true, false, 90},
        {"Layout.Print.Preview = Maybe", false, false, 90},
        {"Layout.Print.Preview.Zoom = 0", false, false, 90},
        {"Layout.Print.Preview.Zoom = 95 Layout.Print.Preview = Yes", true, true, 95},
        {"t_title.Text = 'Table 5 : Schools'", true, true, 95},
        {"t_title.Visible = 0", true, true, 95},
        {"t_nothing.Text = 'x'", false, true, 95},
        {"Layout.Color = 12", false, true, 95},
        {"no equals sign", false, true, 95},
        {"", false, true, 95},
    };
    for (const auto& c : cases) {
        // Modify() answers with an empty string on success and with a message otherwise. A refused
        // form must also leave view and zoom as they were.
        EXPECT_EQ(dw->Modify(c.what).empty(), c.ok) << c.what;
        EXPECT_EQ(dw->isPreview(), c.preview) << c.what;
        EXPECT_EQ(dw->zoom(), c.zoom) << c.what;
        // The control is never shown in this test, so isVisible() would be false for both views.
        // isVisibleTo() asks whether the view would appear if its parent did.
        EXPECT_EQ(dw->previewView()->isVisibleTo(dw.get()), c.preview) << c.what;
        EXPECT_EQ(dw->dataView()->isVisibleTo(dw.get()), !c.preview) << c.what;
    }
    EXPECT_EQ(dw->store().layout()->findObject("t_title")->text, "Table 5 : Schools");

    // Object texts set directly keep quotes and tildes; a missing object is a runtime failure.
    dw->setObjectText("t_title", "State : O'Neil ~ Co");
    EXPECT_EQ(dw->store().layout()->findObject("t_title")->text, "State : O'Neil ~ Co");
    dw->setObjectWidth("t_title", 900);
    EXPECT_EQ(dw->store().layout()->findObject("t_title")->width, 900);
    // These setters throw for an unknown object, where Modify() only returns a message, as it did
    // for t_nothing.
    EXPECT_THROW(dw->setObjectText("stat_t", "State : "), rt::RuntimeFailure);
    EXPECT_THROW(dw->setObjectWidth("ver_t", 420), rt::RuntimeFailure);
}

TEST_P(ReportControlTest, PreviewPagesFollowZoomAndNavigation) {
    load();
    dw->show();
    // Starts the count here, whatever paging load() may have caused.
    paginations_ = 0;
    EXPECT_EQ(dw->Modify("Layout.Print.Preview = Yes"), "");
    EXPECT_EQ(dw->Modify("Layout.Print.Preview.Zoom = 95"), "");
    // Several rounds, because handling one event can post another.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(paginations_, 1);     // preview and zoom of one event: paged once
    ASSERT_EQ(dw->PageCount(), 3);  // 7 rows, 3 a page
    EXPECT_EQ(dw->CurrentPage(), 1);
    // The walk tries both ends: going on from page 3 stays at 3 and going back from page 1 stays
    // at 1. The answer is the page reached, not an error.
    struct Step {
        int (ui::ReportControl::*op)();
        int page;
    } steps[] = {{&ui::ReportControl::ScrollNextPage, 2},  {&ui::ReportControl::ScrollNextPage, 3},
                 {&ui::ReportControl::ScrollNextPage, 3},  {&ui::ReportControl::ScrollPriorPage, 2},
                 {&ui::ReportControl::ScrollFirstPage, 1}, {&ui::ReportControl::ScrollPriorPage, 1},
                 {&ui::ReportControl::ScrollLastPage, 3}};
    for (const auto& s : steps) {
        // The outer brackets are required, because a call binds tighter than the ->* operator.
        EXPECT_EQ((dw.get()->*s.op)(), s.page);
        EXPECT_EQ(dw->CurrentPage(), s.page);
    }
    EXPECT_EQ(dw->Modify("Layout.Print.Preview.Zoom = 150"), "");
    // 300 / 150 gives 2 rows a page, and 7 rows then need (7 + 1) / 2 = 4 pages.
    EXPECT_EQ(dw->PageCount(), 4);  // two rows a page
    EXPECT_EQ(dw->ScrollToPage(4), 4);
    // The preview widget holds every page, one under the other.
    EXPECT_GT(dw->previewView()->height(), 4 * 595);

    // Rows added on the store itself are paged anew after refresh().
    const int before = paginations_;
    // These rows go in behind the control's back, so PageCount() still answers from the pages it
    // has. Only refresh() makes it page again: 9 rows at 2 a page are 5 pages.
    for (int i = 0; i < 2; ++i) dw->store().insertRow(0);
    dw->PageCount();
    EXPECT_EQ(paginations_, before);
    dw->refresh();
    EXPECT_EQ(dw->PageCount(), 5);
    EXPECT_EQ(paginations_, before + 1);

    dw->Reset();
    EXPECT_EQ(dw->PageCount(), 0);
    // With no pages there is nothing to scroll to: -1 here, unlike the end of a filled report,
    // which answers with its last page.
    EXPECT_EQ(dw->ScrollNextPage(), -1);
    EXPECT_EQ(dw->CurrentPage(), 0);
}

TEST_P(ReportControlTest, PrintsOnlyThePagesThatPassTheRangeAndTheHandler) {
    load();
    const std::string pdf = out_.file("printed.pdf");
    // Sends the output to a PDF file, so that the test needs no printer and can read the pages
    // back.
    ui::setPrinterSetup([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
    });
    std::vector<int> asked;
    int first = 2, last = 3;
    // The handler answers 0 to print a page and 1 to skip it. It reads first and last by
    // reference, so later parts of the test change the range by assigning to them, without setting
    // a new handler.
    dw->setPrintPageHandler([&](int page, int copy) {
        asked.push_back(page);
        EXPECT_EQ(copy, 1);  // a PDF printer makes no copies of its own
        return page >= first && page <= last ? 0 : 1;
    });

    ASSERT_EQ(dw->Print(), 1);
    // Page 1 is asked about and skipped; a skipped page does not end the run.
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
    auto pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("Page 2 of 3"), std::string::npos) << pages[0];
    // Page 2 holds rows 4 to 6: cap, nib and box. Page 3 holds row 7 alone, so pen from page 1
    // must not turn up there.
    EXPECT_NE(pages[0].find("row cap"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("Page 3 of 3"), std::string::npos) << pages[1];
    EXPECT_EQ(pages[1].find("row pen"), std::string::npos) << pages[1];

    // The print dialog's choice comes first; the handler still sees each page that is left.
    struct Case {
        QPrinter::PrintRange range;
        int from, to;
        std::vector<int> asked;
        std::vector<std::string> pages;
    } cases[] = {
        {QPrinter::AllPages, 0, 0, {1, 2, 3}, {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}},
        {QPrinter::PageRange, 2, 2, {2}, {"Page 2 of 3"}},
        {QPrinter::PageRange, 3, 9, {3}, {"Page 3 of 3"}},
    };
    // Opens the handler for all pages, so that only the dialog's range decides.
    first = 1, last = 999;
    for (const auto& c : cases) {
        ui::setPrintDialogDriver([&](QPrinter& p) {
            p.setPrintRange(c.range);
            if (c.range == QPrinter::PageRange) p.setFromTo(c.from, c.to);
            return true;
        });
        asked.clear();
        // Removes the last run's output, so that the pages read below can only come from this one.
        QFile::remove(QString::fromStdString(pdf));
        ASSERT_EQ(dw->Print(true, true), 1);
        EXPECT_EQ(asked, c.asked);
        pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), c.pages.size());
        for (size_t i = 0; i < pages.size(); ++i) EXPECT_NE(pages[i].find(c.pages[i]), std::string::npos) << pages[i];
    }

    // Two copies of page 2 on a printer that cannot make copies: the handler sees each copy.
    std::vector<std::pair<int, int>> copies;
    dw->setPrintPageHandler([&](int page, int copy) {
        copies.emplace_back(page, copy);
        return page == 2 ? 0 : 1;
    });
    ui::setPrintDialogDriver([](QPrinter& p) {
        p.setCopyCount(2);
        return true;
    });
    ASSERT_EQ(dw->Print(false, true), 1);
    // The copies form the outer loop: pages 1 to 3 of the first copy, then 1 to 3 of the second.
    // Page 2 passes once in each, which makes two pages in the file.
    EXPECT_EQ(copies, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
    pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[1].find("Page 2 of 3"), std::string::npos);
    // Puts back the handler that the copies part replaced. first and last are still 1 and 999.
    dw->setPrintPageHandler([&](int page, int) {
        asked.push_back(page);
        return page >= first && page <= last ? 0 : 1;
    });

    // The current page of the preview.
    dw->Modify("Layout.Print.Preview = Yes");
    // The dialog's "current page" is the one the preview stands on, so the preview has to be
    // scrolled before printing.
    dw->ScrollToPage(3);
    ui::setPrintDialogDriver([](QPrinter& p) {
        p.setPrintRange(QPrinter::CurrentPage);
        return true;
    });
    asked.clear();
    ASSERT_EQ(dw->Print(true, true), 1);
    EXPECT_EQ(asked, std::vector<int>{3});

    // Cancelled in the dialog: nothing is asked, nothing printed.
    ui::setPrintDialogDriver([](QPrinter&) { return false; });
    asked.clear();
    EXPECT_EQ(dw->Print(true, true), -1);
    EXPECT_TRUE(asked.empty());

    // PDF straight to a file, through the same handler.
    first = 3, last = 3;
    const std::string direct = out_.file("direct.pdf");
    ASSERT_EQ(dw->PrintToPdf(direct), 1);
    pages = pdfPages(direct);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Page 3 of 3"), std::string::npos);

    // A reversed range skips every page: no file at all.
    first = 5, last = 2;
    const std::string none = out_.file("none.pdf");
    EXPECT_EQ(dw->PrintToPdf(none), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(none)));
}

TEST_P(ReportControlTest, TheCancelBoxStopsPrinting) {
    load();
    ui::setPrinterSetup([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(out_.file("cancelled.pdf")));
    });
    std::vector<int> asked;
    // Cancels from inside the handler while page 2 is being asked about. The answer 0 would let
    // the page through, but the cancelled box wins: page 3 is never asked about and Print()
    // returns -1.
    dw->setPrintPageHandler([&](int page, int) {
        asked.push_back(page);
        auto* box = dw->findChild<QProgressDialog*>("w_printcancel");
        EXPECT_NE(box, nullptr);
        // EXPECT does not stop the handler, so the pointer is checked again before use.
        if (box && page == 2) box->cancel();
        return 0;
    });
    EXPECT_EQ(dw->Print(), -1);
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
}

TEST_P(ReportControlTest, NullCriteriaOpenTheSortAndFilterDialogs) {
    load();
    // Sort: quantity descending, chosen in the dialog.
    ui::setReportDialogDriver([](QDialog& d) {
        // The driver gets the dialog in place of a user and ends it with accept() or reject(). The
        // cast to a reference throws if another kind of dialog was opened.
        auto& s = dynamic_cast<ui::SortDialog&>(d);
        // The columns are listed by the grid's headings; the criteria name them.
        QStringList shown;
        for (QListWidgetItem* it : s.findChild<QListWidget*>("src_columns")->findItems("*", Qt::MatchWildcard))
            shown << it->text();
        EXPECT_TRUE(shown.contains("Item name")) << shown.join(", ").toStdString();
        EXPECT_FALSE(shown.contains("name")) << shown.join(", ").toStdString();
        // An unknown column is refused, while QTY below is found although the layout writes it in
        // lower case.
        EXPECT_FALSE(s.addKey("nosuch"));
        ASSERT_TRUE(s.addKey("QTY", false));
        s.accept();
    });
    // SetSort() only stores the criteria; the rows move when Sort() is called. The same split
    // holds for SetFilter() and Filter() below.
    EXPECT_EQ(dw->SetSort(std::nullopt), 1);
    EXPECT_EQ(dw->Sort(), 1);
    EXPECT_EQ(names(), "tag box nib cap pad ink pen");

    // The dialog starts from the criteria in force; cancel keeps them.
    std::string shown;
    ui::setReportDialogDriver([&](QDialog& d) {
        shown = dynamic_cast<ui::SortDialog&>(d).criteria();
        d.reject();
    });
    EXPECT_EQ(dw->SetSort(std::nullopt), -1);
    EXPECT_EQ(shown, "qty D");
    dw->Sort();
    EXPECT_EQ(names(), "tag box nib cap pad ink pen");

    // Two keys, the second moved up.
    ui::setReportDialogDriver([](QDialog& d) {
        auto& s = dynamic_cast<ui::SortDialog&>(d);
        // The dialog opens with "qty D" in place, so that key goes first. After the two additions
        // the list is id D, name A, and moveKey(1, -1) lifts the second key above the first.
        s.removeKey(0);
        s.addKey("id", false);
        s.addKey("name");
        s.moveKey(1, -1);
        EXPECT_EQ(s.criteria(), "name A, id D");
        s.accept();
    });
    EXPECT_EQ(dw->SetSort(std::nullopt), 1);
    dw->Sort();
    // Plain alphabetical order: the names are all different, so the second key never decides.
    EXPECT_EQ(names(), "box cap ink nib pad pen tag");

    // Filter: a bad expression is refused in the dialog, which stays open for a good one.
    std::string problem;
    ui::setReportDialogDriver([&](QDialog& d) {
        auto& f = dynamic_cast<ui::FilterDialog&>(d);
        f.setExpression("qty >");
        f.accept();
        problem = f.problem();
        // accept() refuses the expression and leaves the dialog open, so its result is still the
        // one a QDialog starts with, Rejected.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        f.setExpression("price > 1");
        f.accept();
        // This expression is well formed but names a column the layout does not have, and the
        // message must say which.
        EXPECT_NE(f.problem().find("price"), std::string::npos) << f.problem();
        f.setExpression("qty > 300 And name <> 'nib'");
        f.accept();
    });
    EXPECT_EQ(dw->SetFilter(std::nullopt), 1);
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(dw->Filter(), 1);
    // Above 300 are cap, nib, box and tag; nib is excluded by name. The three left keep the name
    // order of the sort before, and the other four rows count as filtered.
    EXPECT_EQ(names(), "box cap tag");
    EXPECT_EQ(dw->store().filteredCount(), 4);

    ui::setReportDialogDriver([&](QDialog& d) {
        shown = dynamic_cast<ui::FilterDialog&>(d).expression();
        d.reject();
    });
    EXPECT_EQ(dw->SetFilter(std::nullopt), -1);
    EXPECT_EQ(shown, "qty > 300 And name <> 'nib'");
    dw->Filter();
    EXPECT_EQ(dw->RowCount(), 3);
    // The grid's model has to shrink along with the store.
    EXPECT_EQ(dw->dataView()->model()->rowCount(), 3);
}

TEST_P(ReportControlTest, SaveAsDialogWritesTheChosenFormat) {
    load();
    dw->Retrieve({db::Value(400)});  // box, nib, tag
    // A name without an extension gets the one of its type: items becomes items.csv and r becomes
    // r.psr. The heading line uses the column labels, and qty, which has none, appears under its
    // own name.
    struct Case {
        layout::SaveAsType type;
        const char* file;
        const char* wantFile;
        std::string head;
    } cases[] = {
        {layout::SaveAsType::CSVHeaders, "items", "items.csv", "Id,Item name,qty"},
        {layout::SaveAsType::CSV, "plain.csv", "plain.csv", "5,nib,405"},
        {layout::SaveAsType::HTMLTable, "t.html", "t.html", "<"},
        {layout::SaveAsType::Report, "r", "r.psr", "TAVO@K report"},
    };
    for (const auto& c : cases) {
        ui::setReportDialogDriver([&](QDialog& d) {
            auto& s = dynamic_cast<ui::SaveAsDialog&>(d);
            EXPECT_NE(s.path().find("d_items"), std::string::npos) << s.path();  // proposed after the layout
            s.setPath(out_.file(c.file));
            s.setType(c.type);
            s.accept();
        });
        ASSERT_EQ(dw->SaveAs(), 1) << c.file;
        const std::string text = slurp(out_.file(c.wantFile));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the expected head.
        EXPECT_EQ(text.rfind(c.head, 0), 0u) << c.file << ": " << text.substr(0, 60);
    }
    // Reads the saved report into a bare store, to show that the file holds the rows as well as
    // the layout.
    layout::DataStore back;
    ASSERT_EQ(layout::readReportFile(out_.file("r.psr"), back).error(), "");
    EXPECT_EQ(back.rowCount(), 3);

    // Cancelled: nothing written. An empty name is not taken.
    ui::setReportDialogDriver([&](QDialog& d) {
        auto& s = dynamic_cast<ui::SaveAsDialog&>(d);
        s.setPath("  ");
        s.accept();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        // The blank name left the dialog open, so it is closed by cancelling. SaveAs() then
        // answers 0, which sets a cancelled dialog apart from a failed save, -1.
        d.reject();
    });
    EXPECT_EQ(dw->SaveAs(), 0);

    // A format no library writes: the box says so.
    ui::setReportDialogDriver([&](QDialog& d) {
        auto& s = dynamic_cast<ui::SaveAsDialog&>(d);
        s.setPath(out_.file("old.wk1"));
        s.setType(layout::SaveAsType::WK1);
        s.accept();
    });
    svc.expect("Save As");
    EXPECT_EQ(dw->SaveAs(), -1);

    // With arguments: written directly, headers as asked, no dialog and no box.
    ui::setReportDialogDriver([](QDialog&) { ADD_FAILURE() << "no dialog expected"; });
    // The headers flag wins over the type in both directions: CSV with true writes the heading
    // line, and CSVHeaders with false leaves it out.
    EXPECT_EQ(dw->SaveAs(out_.file("h.csv"), layout::SaveAsType::CSV, true), 1);
    EXPECT_EQ(slurp(out_.file("h.csv")).rfind("Id,Item name,qty", 0), 0u);
    EXPECT_EQ(dw->SaveAs(out_.file("n.csv"), layout::SaveAsType::CSVHeaders, false), 1);
    EXPECT_EQ(slurp(out_.file("n.csv")).rfind("5,nib,405", 0), 0u);
    // The folder does not exist. With a path given, the failure shows only in the return value; a
    // box would be caught as unexpected in TearDown.
    EXPECT_EQ(dw->SaveAs(out_.file("no/such/dir/x.csv"), layout::SaveAsType::CSV, true), -1);
}

TEST_P(ReportControlTest, ReportFilesAndGeneratedGridsBecomeTheLayout) {
    load();
    // Changed before saving, so that the file must carry the text in use and not the one from the
    // layout file.
    dw->setObjectText("t_title", "Table 7");
    ASSERT_EQ(dw->SaveAs(out_.file("saved.PSR"), layout::SaveAsType::Report, true), 1);
    ASSERT_EQ(ui::f_saveas(svc, out_.file("host.psr"), *dw, 1), 1);  // the host's save of a control
    EXPECT_EQ(slurp(out_.file("host.psr")), slurp(out_.file("saved.PSR")));

    // A report file needs no database: its layout, texts and rows come back.
    rt::Context offline{reg, g, tran, svc};
    // This control never gets a transaction, so whatever it shows must come from the file. The
    // capital .PSR is recognised too.
    ui::ReportControl viewer(offline);
    ASSERT_TRUE(viewer.setDataObject(out_.file("saved.PSR"))) << viewer.lastError();
    EXPECT_EQ(viewer.RowCount(), 7);
    EXPECT_EQ(viewer.store().layout()->findObject("t_title")->text, "Table 7");
    EXPECT_EQ(viewer.dataView()->model()->index(6, 1).data().toString(), "tag");
    // The head of the file is right but the YAML breaks off in an open bracket. The error must
    // name the file, and the layout loaded before must not stay behind.
    std::ofstream(out_.file("broken.psr")) << "TAVO@K report\nversion 1\nname: [";
    EXPECT_FALSE(viewer.setDataObject(out_.file("broken.psr")));
    EXPECT_NE(viewer.lastError().find("broken.psr"), std::string::npos) << viewer.lastError();
    EXPECT_EQ(viewer.store().layout(), nullptr);
    EXPECT_FALSE(viewer.setDataObject(out_.file("missing.psr")));

    // A grid from a SELECT: its columns as the statement names them, its SQL the statement.
    const std::string sql = "SELECT name AS item, qty FROM items WHERE qty > 300 ORDER BY qty DESC";
    EXPECT_EQ(dw->createGrid(sql).error(), "");
    // The rows are there without a call to Retrieve(), because createGrid() fetches them itself:
    // 605, 505, 405 and 305.
    EXPECT_EQ(dw->RowCount(), 4);
    // Removes the tag with 605, the first row, so the next retrieval shows three rows and starts
    // with box.
    tran.execute("DELETE FROM items WHERE id = 7");
    EXPECT_EQ(dw->Retrieve(), 3);
    EXPECT_EQ(dw->GetSQLSelect(), sql);
    QAbstractItemModel* m = dw->dataView()->model();
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "item");
    EXPECT_EQ(m->index(0, 0).data().toString(), "box");
    EXPECT_NE(dw->createGrid("SELECT nothing FROM nowhere").error(), "");
    EXPECT_EQ(dw->store().layout(), nullptr);
}

TEST_P(ReportControlTest, ClicksMakeTheRowCurrentThenReportIt) {
    load();
    dw->show();
    // Lets the table lay itself out, since visualRect() below depends on its geometry.
    QApplication::processEvents();
    std::vector<std::string> events;
    QObject::connect(dw.get(), &ui::ReportControl::rowFocusChanged,
                     [&](long long r) { events.push_back("focus " + std::to_string(r)); });
    QObject::connect(dw.get(), &ui::ReportControl::clicked,
                     [&](long long r) { events.push_back("clicked " + std::to_string(r)); });
    QObject::connect(dw.get(), &ui::ReportControl::doubleClicked,
                     [&](long long r) { events.push_back("double " + std::to_string(r)); });

    QTableView* t = dw->dataView();
    click(t->viewport(), t->visualRect(t->model()->index(3, 1)).center());
    click(t->viewport(), t->visualRect(t->model()->index(3, 1)).center(), true);
    // The first click moves the focus from row 1 to row 4 before it reports the click. The second
    // hits the current row and gives no focus event, then reports its single click and the double
    // one.
    EXPECT_EQ(events, (std::vector<std::string>{"focus 4", "clicked 4", "clicked 4", "double 4"}));
    EXPECT_EQ(dw->GetRow(), 4);

    // In the preview a click finds its row through the pages.
    dw->Modify("Layout.Print.Preview = Yes");
    QApplication::processEvents();
    events.clear();
    QWidget* pv = dw->previewView();
    // Turns page points into screen pixels: at 96 dpi one point is 96 / 72 = 1.33 pixels. The page
    // is centred in the widget, so x is half of the width left over, and page 1 starts 16 pixels
    // from the top.
    const double s = pv->logicalDpiX() / 72.0;
    const int x = (pv->width() - static_cast<int>(420 * s)) / 2;
    // 95 points down gives (95 - 66) / 20 = 1 in rowAt(), hence row 2. The 60 points across only
    // have to lie on the page.
    click(pv, QPoint(x + static_cast<int>(60 * s), 16 + static_cast<int>(95 * s)));  // second line of page 1
    EXPECT_EQ(events, (std::vector<std::string>{"focus 2", "clicked 2"}));
    events.clear();
    // 20 points lie above the first line at 66, so rowAt() answers 0 and neither signal may fire.
    click(pv, QPoint(x + static_cast<int>(60 * s), 16 + static_cast<int>(20 * s)));  // the heading: no row
    EXPECT_TRUE(events.empty());
}

TEST_P(ReportControlTest, SharedRowsFollowTheirSource) {
    load();
    rt::Context other{reg, g, tran, svc};
    ui::ReportControl preview(other);
    EXPECT_EQ(dw->ShareData(preview), 1);
    ASSERT_NE(preview.store().layout(), nullptr);  // took the source's layout
    EXPECT_EQ(preview.RowCount(), 7);
    EXPECT_EQ(preview.Modify("Layout.Print.Preview = Yes"), "");
    EXPECT_EQ(preview.PageCount(), 3);
    // Rows are shared but the view is not: the source stays in its grid.
    EXPECT_FALSE(dw->isPreview());

    dw->Retrieve({db::Value(300)});
    // A retrieval on the source reaches the other control at once: 305 to 605 are four rows, and
    // at 3 a page two pages.
    EXPECT_EQ(preview.RowCount(), 4);
    EXPECT_EQ(preview.PageCount(), 2);
    EXPECT_EQ(preview.dataView()->model()->rowCount(), 4);

    dw->ShareDataOff();
    dw->Retrieve();
    EXPECT_EQ(dw->RowCount(), 7);
    // Once sharing is off, the other control keeps the four rows it had last and no longer follows
    // the source.
    EXPECT_EQ(preview.RowCount(), 4);
}

TEST_P(ReportControlTest, NoRepaintWhileRedrawIsOff) {
    load();
    dw->show();
    // Gets the first paints after show() out of the way before the counters are attached.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    PaintCounter table, pages;
    // A table view draws its cells on its viewport, so the filter belongs there; the preview
    // widget paints itself.
    dw->dataView()->viewport()->installEventFilter(&table);
    dw->previewView()->installEventFilter(&pages);
    auto settle = [] {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };

    // The grid: a new current row and a new size would repaint it.
    EXPECT_EQ(dw->SetRedraw(false), 1);
    dw->SetRow(5);
    dw->resize(650, 450);
    settle();
    EXPECT_EQ(table.paints, 0);
    dw->SetRedraw(true);
    settle();
    EXPECT_GT(table.paints, 0);

    // The preview: new rows, a zoom and a scroll to another page would repaint it.
    dw->Modify("Layout.Print.Preview = Yes");
    settle();
    // Shows that the counter does see paints of the preview. Without this, the zero expected below
    // would prove nothing.
    ASSERT_GT(pages.paints, 0);
    pages.paints = 0;
    dw->SetRedraw(false);
    dw->Retrieve({db::Value(100)});
    dw->Modify("Layout.Print.Preview.Zoom = 90");
    dw->ScrollToPage(2);
    dw->resize(700, 500);
    settle();
    EXPECT_EQ(pages.paints, 0);
    dw->SetRedraw(true);
    settle();
    EXPECT_GT(pages.paints, 0);
    EXPECT_EQ(dw->PageCount(), 2);  // 6 rows, 3 a page at zoom 90
    // The scroll made while redraw was off is not lost. Of the six rows from 105 up, page 2 shows
    // the last three.
    EXPECT_EQ(dw->CurrentPage(), 2);
}

// The renderer's pages: the preview and the PDF show the same report; pictures for the eye.
TEST_P(ReportControlTest, RendererPagesInThePreviewAndInPrint) {
    // Twelve names are repeated with a running number, which gives 150 more rows, 157 in all,
    // under ids from 100 that cannot clash with the first seven.
    const char* more[] = {"clip", "file", "glue", "hook", "lamp", "mug", "note", "pin", "rope", "seal", "tape", "wire"};
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(tran.execute("INSERT INTO items VALUES (?, ?, ?)",
                               {db::Value(100 + i), db::Value(std::string(more[i % 12]) + " " + std::to_string(i)),
                                db::Value(37 * i)}),
                  0);
    // An empty factory takes away the test's pager from SetUp.
    ui::setPagerFactory({});  // the renderer
    ASSERT_TRUE(dw->setDataObject("d_item_list"));
    dw->SetTransObject(tran);
    ASSERT_EQ(dw->Retrieve(), 157);
    dw->resize(900, 700);
    dw->show();
    // The pictures go to the working directory, not to the temporary folder, so that they remain
    // after the run.
    const QString dir = QDir::currentPath();
    ASSERT_TRUE(ui::saveScreenshot(dw.get(), dir + "/report_control_data.png"));

    dw->setObjectText("t_tableno", "Table 5 : Items by quantity");
    EXPECT_EQ(dw->Modify("Layout.Print.Preview = Yes Layout.Print.Preview.Zoom = 95"), "");
    const int n = dw->PageCount();
    // At least three pages, so that page 2 has a neighbour on both sides.
    ASSERT_GE(n, 3);
    ASSERT_TRUE(ui::saveScreenshot(dw.get(), dir + "/report_control_preview.png"));
    const QImage shot = dw->grab().toImage();
    EXPECT_EQ(shot.pixelColor(4, shot.height() / 2), QColor(128, 128, 128));  // the ground beside the page
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 30), QColor(Qt::white));      // the page's top margin

    dw->ScrollToPage(2);
    ASSERT_TRUE(ui::saveScreenshot(dw.get(), dir + "/report_control_page2.png"));
    // Lets only page 2 through. Its footer must still count the whole report, which ties the PDF
    // to the page count of the preview.
    dw->setPrintPageHandler([](int page, int) { return page == 2 ? 0 : 1; });
    const std::string pdf = out_.file("list.pdf");
    ASSERT_EQ(dw->PrintToPdf(pdf), 1);
    const auto pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const std::string want = "Page 2 of " + std::to_string(n);
    EXPECT_NE(pages[0].find(want), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Table 5 : Items by quantity"), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find("Page 1 of"), std::string::npos);
    // The result is ignored on purpose: this picture is only to look at, and a missing pdftoppm
    // must not fail the test.
    std::system(
        ("pdftoppm -png -r 60 -singlefile '" + pdf + "' '" + dir.toStdString() + "/report_control_pdf_page2'").c_str());

    // Zoomed in, a page holds fewer rows.
    EXPECT_EQ(dw->Modify("Layout.Print.Preview.Zoom = 150"), "");
    EXPECT_GT(dw->PageCount(), n);
}

// Makes one set of tests per backend and puts the backend's name into the test name, so a failure
// shows which database it came from.
INSTANTIATE_TEST_SUITE_P(Backends, ReportControlTest, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

// Needs no database, so it is not run per backend.
class ReportControlInWindow : public test::UiTest {};

TEST_F(ReportControlInWindow, IsANamedChildControl) {
    ui::Window w(ctx, "w_probe");
    // The window is the parent and owns the control, hence the plain pointer. The name given here
    // is the key that control() looks it up by.
    auto* dw_1 = w.make<ui::ReportControl>("dw_1", w.ctx());
    EXPECT_EQ(w.control<ui::ReportControl>("dw_1"), dw_1);
    EXPECT_EQ(dw_1->parentWidget(), &w);
    // Without a layout every command answers -1 and nothing fails.
    EXPECT_EQ(dw_1->Retrieve(), -1);
    EXPECT_EQ(dw_1->SetSort(std::nullopt), -1);
    EXPECT_EQ(dw_1->SaveAs(), -1);
    EXPECT_EQ(dw_1->PageCount(), 0);
    EXPECT_EQ(dw_1->PrintToPdf("/nonexistent/x.pdf"), -1);
    // The view can be switched before there is a layout; only the commands that need rows or pages
    // answer -1.
    EXPECT_EQ(dw_1->Modify("Layout.Print.Preview = Yes"), "");  // an empty preview
    EXPECT_EQ(dw_1->ScrollNextPage(), -1);
    // A missing layout is reported through return values alone, never through a message box.
    EXPECT_TRUE(svc.boxes.empty());
}

TEST(ReportDialogs, SortCriteriaAndSaveAsExtensions) {
    // Parsing and writing back brings the criteria into one form: a missing direction becomes A,
    // letters for the direction become capitals, and empty keys are dropped. So " x  d ,, y a "
    // turns into "x D, y A".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"a", "a A"}, {"a D, b", "a D, b A"}, {" x  d ,, y a ", "x D, y A"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ui::sortCriteriaText(ui::parseSortCriteria(c.in)), c.out) << c.in;
    using T = layout::SaveAsType;
    // Switches between the two types of a pair, with and without headers. A type without such a
    // pair, like HTMLTable, comes back unchanged.
    EXPECT_EQ(layout::withHeaders(T::CSV, true), T::CSVHeaders);
    EXPECT_EQ(layout::withHeaders(T::ExcelHeaders, false), T::Excel);
    EXPECT_EQ(layout::withHeaders(T::HTMLTable, false), T::HTMLTable);
    // Walks the types by number from 1 to 19, so the bounds must follow the enumeration if it
    // changes.
    for (int t = 1; t <= 19; ++t) {
        const std::string ext = layout::saveAsExtension(static_cast<T>(t));
        ASSERT_FALSE(ext.empty()) << t;
        // Compares the extensions and not the types, which allows for types that share one: the
        // way back may then land on another type with the same extension.
        EXPECT_EQ(layout::saveAsExtension(*layout::saveAsFromExtension("f" + ext)), ext);
    }
}

}  // namespace
