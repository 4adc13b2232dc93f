/*
 * Builds the preview window from fixed positions and drives one report control whose rows come
 * from the viewer when the window opens. The zoom and page button handlers read the current number
 * back from em_1 or em_page, let a function of output/rules.h work out the next one, then update
 * the box and the control. onOpen must share the rows and set joined_ first, because ue_zoom and
 * ue_set_page return at once without it. ii_pagecount is a cached count that both of them refresh.
 */
#include "output/w_preview.h"

#include <QIntValidator>
#include <QResizeEvent>
#include <QTimer>

#include "output/rules.h"

namespace tavo::output {

namespace {
void place(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(unitsToPixelsX(x), unitsToPixelsY(y), unitsToPixelsX(width), unitsToPixelsY(height));
}
}  // namespace

w_preview::w_preview(rt::Context& ctx) : ui::Window(ctx, "w_preview", ui::Kind::Main) {
    setWindowTitle(QStringLiteral("Report Preview"));
    cb_close = make<QPushButton>("cb_close", QStringLiteral("Close"));
    cb_print = make<QPushButton>("cb_print", QStringLiteral("Print"));
    em_page = make<QLineEdit>("em_page");
    em_page->setReadOnly(true);  // display-only
    em_page->setValidator(new QIntValidator(0, 99999, em_page));
    em_page->setAlignment(Qt::AlignCenter);
    cb_last = make<QPushButton>("cb_last", QStringLiteral("<<<"));
    cb_next = make<QPushButton>("cb_next", QStringLiteral(">>>"));
    cb_2 = make<QPushButton>("cb_2", QStringLiteral(">>>"));
    cb_1 = make<QPushButton>("cb_1", QStringLiteral("<<<"));
    em_1 = make<QLineEdit>("em_1", QStringLiteral("100"));
    em_1->setValidator(new QIntValidator(0, 99999, em_1));  // mask "#####"
    em_1->setAlignment(Qt::AlignCenter);
    dw_1 = make<ui::ReportControl>("dw_1", ctx);
    gb_print = make<QGroupBox>("gb_print");
    gb_2 = make<QGroupBox>("gb_2");
    gb_rows = make<QGroupBox>("gb_rows", QStringLiteral("Pages:"));
    gb_1 = make<QGroupBox>("gb_1", QStringLiteral("Zoom:"));

    // One row across the top: the zoom group, the page group, then Print and Close.
    place(gb_1, 51, 10, 800, 210);
    place(cb_1, 90, 90, 200, 100);
    place(em_1, 320, 90, 210, 100);
    place(cb_2, 560, 90, 200, 100);
    place(gb_rows, 900, 10, 800, 210);
    place(cb_last, 940, 90, 200, 100);
    place(em_page, 1170, 90, 210, 100);
    place(cb_next, 1410, 90, 200, 100);
    place(gb_2, 1750, 10, 894, 210);
    place(gb_print, 1780, 50, 400, 160);
    place(cb_print, 1810, 90, 340, 100);
    place(cb_close, 2250, 90, 340, 100);
    // The group boxes are created after the buttons and would lie on top of them; lowering them
    // keeps the controls inside the frames clickable.
    for (QGroupBox* g : {gb_1, gb_rows, gb_2, gb_print}) g->lower();
    place(dw_1, 51, 245, 2593, 1841);
    resize(unitsToPixelsX(2721), unitsToPixelsY(2245));

    onClicked(cb_2, [this] { cb_2_clicked(); });
    onClicked(cb_1, [this] { cb_1_clicked(); });
    onClicked(cb_next, [this] { cb_next_clicked(); });
    onClicked(cb_last, [this] { cb_last_clicked(); });
    onClicked(cb_print, [this] { (void)dw_1->Print(true, false); });  // the control reports failures
    onClicked(cb_close, [this] { close(); });
    connect(em_1, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Enter and again when the box loses focus. Only typing sets the
        // modified flag, and clearing it before the handler runs makes the second signal return
        // here instead of zooming twice.
        if (!em_1->isModified()) return;
        em_1->setModified(false);
        runHandler("em_1::modified", [this] { em_1_modified(); });
    });
}

void w_preview::onOpen() {
    // The preview has no rows of its own: without the viewer there is nothing to show.
    ui::Window* viewer = ui::findWindow("w_report");
    auto* shared = viewer ? viewer->control<ui::ReportControl>("dw_1") : nullptr;
    if (!shared || shared->dataObject().empty()) {
        ctx().ui.messageBox("Report Preview",
                            "No report is open to preview: show a pre-designed report first (Reports > Pre-Designed "
                            "Reports, then Show), then open the preview.",
                            rt::Icon::Exclamation);
        // The close waits for the event loop, so onOpen returns before the window goes.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    shared->ShareData(*dw_1);
    joined_ = true;
    dw_1->Modify("Layout.Print.Preview = Yes");
    // The page buttons work from the start: the counter and the page count are set up now.
    ue_set_page();
}

void w_preview::ue_set_page() {
    if (!joined_) return;
    em_page->setText(QStringLiteral("1"));
    ii_pagecount = dw_1->PageCount();
    dw_1->ScrollToPage(1);
}

void w_preview::zoomTo(int percent) { trigger("ue_zoom", {db::Value(static_cast<std::int64_t>(percent))}); }

void w_preview::ue_zoom(QVariantList args) {
    const int percent = args.isEmpty() ? 0 : args[0].toInt();
    if (!zoomApplies(percent) || !joined_) return;
    dw_1->Modify("Layout.Print.Preview.Zoom = " + std::to_string(percent));
    // A new zoom gives new pages: the count follows, and the counter stays within it.
    ii_pagecount = dw_1->PageCount();
    // std::clamp needs a lower bound that is not above the upper one, hence the floor of 1 for an
    // empty preview. A counter of 12 with 8 pages left becomes 8; with a count of 0 it becomes 1.
    const int shown = std::clamp(integerOf(em_page->text().toStdString()), 1, std::max(ii_pagecount, 1));
    em_page->setText(QString::number(shown));
    dw_1->ScrollToPage(shown);
}

void w_preview::cb_2_clicked() {
    const int n = zoomIn(integerOf(em_1->text().toStdString()));
    zoomTo(n);
    // setText also clears the modified flag, so leaving em_1 later does not apply the zoom a
    // second time.
    em_1->setText(QString::number(n));
}

void w_preview::cb_1_clicked() {
    const auto n = zoomOut(integerOf(em_1->text().toStdString()));
    if (!n) return;
    zoomTo(*n);
    em_1->setText(QString::number(*n));
}

void w_preview::em_1_modified() { zoomTo(integerOf(em_1->text().toStdString())); }

void w_preview::cb_next_clicked() {
    // The limit is the cached count, which is why ue_zoom has to refresh it whenever the pages
    // change; an empty result leaves the page as it is.
    const auto p = nextPage(integerOf(em_page->text().toStdString()), ii_pagecount);
    if (!p) return;
    em_page->setText(QString::number(*p));
    dw_1->ScrollToPage(*p);
}

void w_preview::cb_last_clicked() {
    const auto p = priorPage(integerOf(em_page->text().toStdString()));
    if (!p) return;
    em_page->setText(QString::number(*p));
    dw_1->ScrollToPage(*p);
}

void w_preview::resizeEvent(QResizeEvent* e) {
    ui::Window::resizeEvent(e);
    const int w = pixelsToUnitsX(e->size().width()), h = pixelsToUnitsY(e->size().height());
    // The first resize event already replaces the constructor's size for dw_1: 2721 by 2245 units
    // give about 2621 by 1845. The floor of 0 covers a window smaller than the margins.
    place(dw_1, 51, 245, std::max(w - 100, 0), std::max(h - 400, 0));
}

}  // namespace tavo::output
