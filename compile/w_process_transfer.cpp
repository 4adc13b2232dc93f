/*
 * Shows the rt::ProgressTransfer model: a message, row counts, times, a bar and a document picture
 * that moves above two computers. The constructor draws the pictures, builds the widgets, puts a
 * callback into the model's changed and starts the timer. The timer ticks an open model; when the
 * model calls changed, refresh copies its values into the widgets and followModel shows or hides
 * the window. Widgets are created from back to front, since Qt stacks later siblings above earlier
 * ones.
 */
#include "compile/w_process_transfer.h"

#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "compile/w_process_ar.h"

namespace tavo::compile {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QLabel* text(QWidget* parent, const char* name, const QString& initial, int x, int y, int w, int h, bool lowered,
             Qt::Alignment align = Qt::AlignCenter) {
    return progressText(parent, name, initial, x, y, w, h, lowered, align);
}

// The grey pictures: a sheet of paper, and a computer (screen on a stand).
QPixmap documentPicture(const QSize& s) {
    QPixmap pm(s);
    // A new pixmap has undefined content, so it is filled first; transparent lets the white window
    // show around the drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = s.width(), h = s.height();
    const QRectF page(w * 0.2, h * 0.08, w * 0.6, h * 0.84);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(225, 225, 225));
    p.drawRect(page);
    p.setPen(QPen(QColor(140, 140, 140), 1));
    for (int k = 1; k <= 5; ++k) {
        // Dividing by 6.5 leaves a blank foot on the page: the fifth line lies at 5 / 6.5, about
        // 77 % of the page height.
        const double y = page.top() + page.height() * k / 6.5;
        p.drawLine(QPointF(page.left() + 3, y), QPointF(page.right() - 3, y));
    }
    return pm;
}

QPixmap computerPicture(const QSize& s) {
    QPixmap pm(s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = s.width(), h = s.height();
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(QColor(170, 170, 170));
    // Casing, neck and foot join without a gap, in fractions of the height: 0.08 + 0.58 = 0.66,
    // 0.66 + 0.12 = 0.78, and the foot ends at 0.88.
    p.drawRect(QRectF(w * 0.1, h * 0.08, w * 0.8, h * 0.58));
    p.setBrush(QColor(210, 210, 210));
    p.drawRect(QRectF(w * 0.18, h * 0.16, w * 0.64, h * 0.42));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(w * 0.42, h * 0.66, w * 0.16, h * 0.12));
    p.drawRect(QRectF(w * 0.22, h * 0.78, w * 0.56, h * 0.1));
    return pm;
}

QLabel* picture(QWidget* parent, const char* name, const QPixmap& pm, int x, int y, int w, int h) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(unitsX(x), unitsY(y), unitsX(w), unitsY(h));
    l->setPixmap(pm);
    return l;
}

}  // namespace

w_process_transfer::w_process_transfer(rt::Context& ctx) : ui::Window(ctx, "w_process_transfer", ui::Kind::Popup) {
    // CustomizeWindowHint drops the default title bar controls; the hints after it bring back the
    // bar and the minimize button, so no close button is asked for.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QString());
    setFixedSize(unitsX(1802), unitsY(685));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Beneath all the others: the background picture (no image of it here, so the white shows).
    p_1 = new QLabel(this);
    p_1->setObjectName(QStringLiteral("p_1"));
    // Wider than the window (701 against 450 pixels); Qt cuts a child at its parent's edge.
    p_1->setGeometry(0, 0, unitsX(2807), unitsY(665));
    st_5 = text(this, "st_5", QStringLiteral("Error"), 1221, 249, 211, 53, false);
    st_4 = text(this, "st_4", QStringLiteral("Written"), 933, 249, 211, 53, false);
    st_3 = text(this, "st_3", QStringLiteral("Read"), 645, 249, 211, 53, false);
    st_2 = text(this, "st_2", QStringLiteral("Total"), 371, 249, 211, 53, false);
    st_error = text(this, "st_error", {}, 1194, 309, 266, 81, true);
    lb_1 = new QListWidget(this);
    lb_1->setObjectName(QStringLiteral("lb_1"));
    lb_1->setGeometry(unitsX(1166), unitsY(29), unitsX(686), unitsY(501));
    {
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(10);
        lb_1->setFont(f);
    }
    lb_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Starts hidden, though refresh still fills it.
    lb_1->hide();
    dw_error = new QWidget(this);
    dw_error->setObjectName(QStringLiteral("dw_error"));
    dw_error->setGeometry(unitsX(1171), unitsY(161), unitsX(686), unitsY(501));
    dw_error->hide();
    st_written = text(this, "st_written", {}, 906, 309, 266, 81, true);
    st_read = text(this, "st_read", {}, 618, 309, 266, 81, true);
    st_totrows = text(this, "st_totrows", {}, 330, 309, 266, 81, true);
    st_mess = text(this, "st_mess", {}, 37, 21, 1697, 81, true);
    st_starttime = text(this, "st_starttime", {}, 42, 481, 814, 81, false, Qt::AlignLeft | Qt::AlignVCenter);
    st_1 = text(this, "st_1", {}, 933, 481, 814, 81, false, Qt::AlignRight | Qt::AlignVCenter);
    // 36 by 34 pixels, the same size as the three labels below, so the pictures need no scaling.
    const QSize pic(unitsX(147), unitsY(129));
    // Top 113 and height 129 cover pixels 30 to 64, and the computers begin at pixel 64, so the
    // document passes just above them.
    p_doc = picture(this, "p_doc", documentPicture(pic), rt::ProgressTransfer::kDocStart, 113, 147, 129);
    p_dest = picture(this, "p_dest", computerPicture(pic), 1573, 241, 147, 129);
    p_src = picture(this, "p_src", computerPicture(pic), 65, 241, 147, 129);
    r_bar = new QWidget(this);
    r_bar->setObjectName(QStringLiteral("r_bar"));
    r_bar->setGeometry(unitsX(193), unitsY(401), unitsX(rt::ProgressTransfer::kBarStart), unitsY(57));
    r_bar->setAutoFillBackground(true);
    r_bar->setStyleSheet(QStringLiteral("background-color: rgb(0,0,255); border: 1px solid white;"));

    rt::ProgressTransfer& m = ctx.g.progressTransfer();
    // changed holds one callback, so this assignment replaces an earlier one and a single window
    // can follow the model at a time. Pumping events after the refresh lets the window repaint
    // while the transfer is at work.
    m.changed = [this](const rt::ProgressTransfer&) {
        refresh();
        this->ctx().ui.pumpEvents();
    };
    connect(&timer_, &QTimer::timeout, this, [this] {
        rt::ProgressTransfer& mm = this->ctx().g.progressTransfer();
        // The timer keeps running while the model is closed, but such ticks do nothing.
        if (mm.open) mm.timerTick();
    });
    timer_.start(rt::ProgressTransfer::kTickMs);
    refresh();
}

w_process_transfer::~w_process_transfer() {
    // The callback points to this window, so it must not stay in the model after the window is
    // gone.
    if (ctx().g.w_process_transfer) ctx().g.w_process_transfer->changed = nullptr;
}

// Centres the window here as well, because followModel moves it just when it is hidden and about
// to be shown.
void w_process_transfer::onOpen() {
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    ctx().g.progressTransfer().ensureOpen();
}

void w_process_transfer::refresh() {
    const rt::ProgressTransfer& m = ctx().g.progressTransfer();
    st_mess->setText(q(m.st_mess));
    st_totrows->setText(q(m.st_totrows));
    st_read->setText(q(m.st_read));
    st_written->setText(q(m.st_written));
    st_error->setText(q(m.st_error));
    st_starttime->setText(q(m.st_starttime));
    st_1->setText(q(m.st_1));
    // The list is rebuilt when the number of lines differs, which spares the work on other
    // changes; a line replaced while the count stays equal does not cause a refill.
    if (lb_1->count() != static_cast<int>(m.lb_1.size())) {
        lb_1->clear();
        for (const auto& line : m.lb_1) lb_1->addItem(q(line));
    }
    // The model gives the sideways position alone; the height stays where the constructor put it.
    p_doc->move(unitsX(m.p_doc_x), p_doc->y());
    r_bar->resize(unitsX(m.r_bar), r_bar->height());
    followModel(this, m.open);
}

}  // namespace tavo::compile
