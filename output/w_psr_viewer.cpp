/*
 * Opens a saved report file in dw_1 and shapes the window around it. ue_postopen and
 * cb_select_clicked both lead to load, which checks the file, hands it to the control, turns
 * preview on and then calls wf_size_to_dw. That method measures the report with reportExtent, lets
 * sizeToDw compute the layout in window units, and moves the widgets accordingly. onOpen has to
 * set ii_minwidth and ii_minheight before a file is loaded, as the fit reads them.
 */
#include "output/w_psr_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <map>

#include "platform/db/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_services.h"
#include "platform/ui/render.h"

namespace tavo::output {

namespace {
constexpr int kWinWidth = 2387, kWinHeight = 1349;
// The Y values only place the two rows at construction; the heights are used again in each fit.
constexpr int kButtonY = 1121, kButtonHeight = 85, kTextY = 1029, kTextHeight = 69;

// Page points to window units: 96 pixels an inch.
int pointsToUnitsX(double pt) { return pixelsToUnitsX(static_cast<int>(pt * 96.0 / 72.0 + 0.5)); }
// Adding 0.5 before the cast rounds a non-negative length to the nearest pixel: 10 points are
// 13.33 pixels and become 13, 11 points are 14.67 and become 15.
int pointsToUnitsY(double pt) { return pixelsToUnitsY(static_cast<int>(pt * 96.0 / 72.0 + 0.5)); }
}  // namespace

// Lays out the report and measures the cells placed on its first page. A store without a layout,
// or one that gives no page, returns the extent as it was constructed.
ReportExtent reportExtent(const layout::DataStore& store) {
    ReportExtent e;
    if (!store.layout()) return e;
    ui::RenderOptions opt;
    opt.zoom = 100;
    const ui::ReportDocument doc(store, opt);
    if (doc.pageCount() < 1) return e;
    const auto cells = doc.placedCells(1);
    // One extent per grid column, from its detail cells (the first row's).
    std::map<int, std::pair<double, double>> columns;
    std::map<layout::BandKind, std::pair<double, double>> bands;  // top, bottom
    double detailRow = 0;
    for (const ui::PlacedCell& c : cells) {
        // The first cell of a band sets its top and bottom, later ones widen them: cells from 10
        // to 22 and from 20 to 40 make a band from 10 to 40, height 30.
        auto [it, added] = bands.try_emplace(c.band, c.box.top(), c.box.bottom());
        if (!added) {
            it->second.first = std::min(it->second.first, c.box.top());
            it->second.second = std::max(it->second.second, c.box.bottom());
        }
        if (c.band == layout::BandKind::Detail && !c.heading) {
            // Only the first cell met for a column counts; cells with a negative first are left
            // out.
            if (c.first >= 0 && !columns.count(c.first)) columns[c.first] = {c.box.left(), c.box.width()};
            // The detail band spans all rows on the page, so its full height would be too much;
            // the tallest single cell stands for one row.
            detailRow = std::max(detailRow, c.box.height());
        }
    }
    for (const auto& [col, xw] : columns) e.columns.push_back({pointsToUnitsX(xw.first), pointsToUnitsX(xw.second)});
    auto height = [&](layout::BandKind k) {
        auto it = bands.find(k);
        return it == bands.end() ? 0 : pointsToUnitsY(it->second.second - it->second.first);
    };
    e.header = height(layout::BandKind::Header);
    e.detail = pointsToUnitsY(detailRow);
    e.summary = height(layout::BandKind::Summary);
    e.footer = height(layout::BandKind::Footer);
    return e;
}

w_psr_viewer::w_psr_viewer(rt::Context& ctx) : ui::Window(ctx, "w_psr_viewer", ui::Kind::Response) {
    setWindowTitle(QStringLiteral("Report Viewer"));
    // No control menu, no minimize or maximize box, a fixed border.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    cb_help = make<QPushButton>("cb_help", QStringLiteral("&Help"));
    cb_help->setEnabled(false);
    cb_close = make<QPushButton>("cb_close", QStringLiteral("&Close"));
    cb_npage = make<QPushButton>("cb_npage", QStringLiteral("Next Page"));
    cb_ppage = make<QPushButton>("cb_ppage", QStringLiteral("Previous Page"));
    cb_print = make<QPushButton>("cb_print", QStringLiteral("&Print"));
    st_file = make<QLabel>("st_file");
    st_file->setEnabled(false);
    cb_select = make<QPushButton>("cb_select", QStringLiteral("&Select Report..."));
    dw_1 = make<ui::ReportControl>("dw_1", ctx);

    setUnitGeometry(dw_1, 46, 45, 2241, 941);
    setUnitGeometry(st_file, 46, kTextY, 2241, kTextHeight);
    // The bottom row, left to right.
    int x = 46;
    for (QPushButton* b : {cb_select, cb_print, cb_ppage, cb_npage, cb_close, cb_help}) {
        // Each button starts 27 units after the one before: cb_select runs from 46 to 476,
        // cb_print starts at 503, and cb_help ends at 2311, inside the window width of 2387.
        const int w = b == cb_select ? 430 : 340;
        setUnitGeometry(b, x, kButtonY, w, kButtonHeight);
        x += w + 27;
    }
    setFixedSize(unitsToPixelsX(kWinWidth), unitsToPixelsY(kWinHeight));

    onClicked(cb_select, [this] { cb_select_clicked(); });
    onClicked(cb_npage, [this] { dw_1->ScrollNextPage(); });
    onClicked(cb_ppage, [this] { dw_1->ScrollPriorPage(); });
    onClicked(cb_print, [this] {
        if (dw_1->dataObject().empty()) return;
        (void)dw_1->Print(true, false);  // the control reports its own failures
    });
    onClicked(cb_close, [this] { close(); });
    ui::closeOnKeys(*this, cb_close);
}

QRect w_psr_viewer::unitGeometry(const QWidget* w) const {
    const QRect g = w->geometry();
    return {pixelsToUnitsX(g.x()), pixelsToUnitsY(g.y()), pixelsToUnitsX(g.width()), pixelsToUnitsY(g.height())};
}

void w_psr_viewer::setUnitGeometry(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(unitsToPixelsX(x), unitsToPixelsY(y), unitsToPixelsX(width), unitsToPixelsY(height));
}

void w_psr_viewer::onOpen() {
    ii_minheight = 941;
    ii_minwidth = 2241;
    ui::f_center_screen(this);
    post("Ue_PostOpen");
}

void w_psr_viewer::ue_postopen() {
    // A file named by the opener is loaded at once; otherwise the user is asked.
    const std::string given = text::trim(message().text.value_or(""));
    // A parameter of blanks counts as none. When a named file fails to load, the user is not asked
    // for another at once; cb_select remains for that.
    if (!given.empty()) {
        (void)load(given);
        return;
    }
    cb_select_clicked();
}

void w_psr_viewer::cb_select_clicked() {
    const std::string path = ui::askOpenFile("Select Saved T A V O @ K Report File", "TAVO@K Report File (*.PSR),*.PSR");
    if (path.empty()) return;  // cancelled: the window stays as it was
    (void)load(path);
}

bool w_psr_viewer::load(const std::string& path) {
    const QString full = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    const bool report = full.endsWith(".psr", Qt::CaseInsensitive);
    if (!report || !dw_1->setDataObject(full.toStdString())) {
        // The control holds no layout now; the window stays usable for another file.
        const std::string problem = report ? dw_1->lastError() : "it is not a report file (.PSR)";
        st_file->clear();
        ctx().ui.messageBox("Report Viewer", "The report file " + path + " cannot be shown: " + problem,
                            rt::Icon::StopSign);
        return false;
    }
    st_file->setText(QDir::toNativeSeparators(full));
    dw_1->Modify("Layout.Print.Preview = Yes");
    wf_size_to_dw(*dw_1);
    return true;
}

// Drawing is off from here to the last line, so a return added in between would leave it off.
void w_psr_viewer::wf_size_to_dw(ui::ReportControl& dw) {
    dw.SetRedraw(false);
    FitInput in;
    in.report = reportExtent(dw.store());
    in.dwX = 46;
    in.dwY = 45;
    in.minWidth = ii_minwidth;
    in.minHeight = ii_minheight;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The whole screen counts, task bar included; without a screen the fit assumes 1280 by 1024
    // pixels.
    const QRect avail = screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
    in.screenWidth = pixelsToUnitsX(avail.width());
    in.screenHeight = pixelsToUnitsY(avail.height());
    const Fit f = sizeToDw(in);
    // Only the command buttons and the path text move, and only up or down.
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // The cast gives null for children that are not widgets. Any push button or label added
        // directly to the window would be moved to these rows as well.
        if (!w || w == &dw) continue;
        const QRect u = unitGeometry(w);
        if (qobject_cast<QPushButton*>(w))
            setUnitGeometry(w, u.x(), f.buttonY(kButtonHeight), u.width(), kButtonHeight);
        else if (qobject_cast<QLabel*>(w))
            setUnitGeometry(w, u.x(), f.textY(kTextHeight), u.width(), kTextHeight);
    }
    setFixedSize(unitsToPixelsX(f.winWidth), unitsToPixelsY(f.winHeight));
    // The fitted position counts from the screen's own corner, so on a second screen starting at
    // pixel 1920 that offset has to be added.
    move(avail.x() + unitsToPixelsX(f.winX), avail.y() + unitsToPixelsY(f.winY));
    setUnitGeometry(&dw, in.dwX, in.dwY, f.dwWidth, f.dwHeight);
    dw.SetRedraw(true);
}

}  // namespace tavo::output
