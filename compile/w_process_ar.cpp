/*
 * Shows the rt::ProgressAr model as labels and two bars on a frameless window. The constructor
 * builds the widgets, adds a view callback to the model and starts a timer. When the model reports
 * a change, the callback runs refresh, which copies texts and widths into the widgets and lets
 * followModel show or hide the window. The timer drives the model's own tick while the model is
 * open. The destructor takes the view out again, because the callback holds a pointer to this
 * window.
 */
#include "compile/w_process_ar.h"

#include <QFrame>
#include <QScreen>

namespace tavo::compile {

namespace {

QLabel* text(QWidget* parent, const char* name, const QString& initial, int x, int y, int w, int h, bool lowered = true,
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    return progressText(parent, name, initial, x, y, w, h, lowered, align);
}

// The width of 60 units (15 pixels) is a start value; refresh resizes the bar to the model's
// width.
QWidget* bar(QWidget* parent, const char* name, const QColor& fill, int x, int y, int h) {
    auto* r = new QWidget(parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setGeometry(unitsX(x), unitsY(y), unitsX(60), unitsY(h));
    r->setAutoFillBackground(true);
    r->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid white;").arg(fill.name()));
    return r;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Acts when the window's visibility differs from open, so it can be called on each model change,
// and a window already showing keeps its place.
void followModel(QWidget* w, bool open) {
    if (open && !w->isVisible()) {
        if (QScreen* s = w->screen()) w->move(s->availableGeometry().center() - w->rect().center());
        w->show();
    } else if (!open && w->isVisible()) {
        w->hide();
    }
}

QLabel* progressText(QWidget* parent, const char* name, const QString& initial, int x, int y, int w, int h,
                     bool lowered, Qt::Alignment align) {
    auto* l = new QLabel(initial, parent);
    l->setObjectName(QString::fromLatin1(name));
    // Positions and sizes are converted separately and rounded down: x 421 and width 1633 become
    // 105 and 408 pixels.
    l->setGeometry(unitsX(x), unitsY(y), unitsX(w), unitsY(h));
    l->setAlignment(align);
    if (lowered) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A disabled label is drawn with the palette's Disabled colours, so the text would be grey
    // without the black set for that group below.
    l->setEnabled(false);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    l->setPalette(p);
    return l;
}

w_process_ar::w_process_ar(rt::Context& ctx) : ui::Window(ctx, "w_process_ar", ui::Kind::Popup) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(unitsX(2094), unitsY(745));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 255, 255));
    setPalette(pal);

    st_2 = text(this, "st_2", QStringLiteral(" Function Name"), 37, 17, 385, 81);
    st_funname = text(this, "st_funname", {}, 421, 17, 1633, 81);
    // Created after st_funname, so it lies above that label's right end: both stop at unit 2054
    // (421 + 1633 and 1354 + 700).
    st_year = text(this, "st_year", {}, 1354, 17, 700, 81, true, Qt::AlignCenter);
    st_3 = text(this, "st_3", QStringLiteral(" Description"), 37, 97, 385, 81);
    st_fundescr = text(this, "st_fundescr", {}, 421, 97, 1633, 81);
    st_4 = text(this, "st_4", QStringLiteral(" State & District"), 37, 177, 385, 81);
    st_state = text(this, "st_state", {}, 421, 177, 695, 81);
    st_dist = text(this, "st_dist", {}, 1121, 177, 933, 81);
    st_5 = text(this, "st_5", QStringLiteral(" Block"), 37, 257, 385, 81);
    st_district = text(this, "st_district", {}, 421, 257, 1633, 81);
    st_6 = text(this, "st_6", QStringLiteral(" Report Id"), 37, 337, 385, 81);
    st_repid = text(this, "st_repid", {}, 421, 337, 348, 81);
    st_repno = text(this, "st_repno", {}, 769, 337, 1285, 81, true, Qt::AlignCenter);
    st_1 = text(this, "st_1", QStringLiteral(" Process"), 37, 417, 385, 81);
    st_status = text(this, "st_status", {}, 421, 417, 1633, 81, true, Qt::AlignCenter);
    {
        QPalette p = st_status->palette();
        // progressText put black into the Disabled group, so the blue has to go into the same
        // group to show.
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0, 0, 255));
        st_status->setPalette(p);
    }
    r_bar = bar(this, "r_bar", QColor(0, 0, 255), 37, 521, 57);
    st_funprogress = text(this, "st_funprogress", {}, 1619, 521, 412, 57, false, Qt::AlignRight | Qt::AlignVCenter);
    auto* ln_2 = new QFrame(this);
    ln_2->setObjectName(QStringLiteral("ln_2"));
    ln_2->setFrameShape(QFrame::VLine);
    // Starting one pixel to the left with a width of 3 puts the middle of the line on its unit
    // position: 1610 / 4 = 402, covered from 401 to 403.
    ln_2->setGeometry(unitsX(1610) - 1, unitsY(561), 3, unitsY(108));
    auto* ln_1 = new QFrame(this);
    ln_1->setObjectName(QStringLiteral("ln_1"));
    ln_1->setFrameShape(QFrame::HLine);
    ln_1->setGeometry(unitsX(37), unitsY(609) - 1, unitsX(1993), 3);
    st_bar = text(this, "st_bar", {}, 860, 633, 215, 81);
    // Stays hidden, though refresh and the timer still give it its text.
    st_bar->hide();
    r_fbar = bar(this, "r_fbar", QColor(255, 0, 0), 37, 641, 57);
    st_all = text(this, "st_all", {}, 1619, 641, 412, 57, false, Qt::AlignRight | Qt::AlignVCenter);

    // The number returned identifies this view for leadView and removeView. Events are pumped
    // after the refresh so that the new values can be painted while the code that changes the
    // model is still running.
    view_ = this->ctx().g.progressAr().addView([this](const rt::ProgressAr&) {
        refresh();
        this->ctx().ui.pumpEvents();
    });
    connect(&timer_, &QTimer::timeout, this, [this] {
        rt::ProgressAr& m = this->ctx().g.progressAr();
        if (!m.open) return;
        // One timer counts the boxes, however many windows show them.
        if (m.leadView() == view_) m.timerTick();
        st_bar->setText(q(m.st_bar));
    });
    timer_.start(500);
    // Picks up what the model already holds and shows the window if the model is open.
    refresh();
}

w_process_ar::~w_process_ar() {
    // Tests the stored pointer instead of calling progressAr(), so nothing is done when there is
    // no model.
    if (const auto& m = ctx().g.w_process_ar) m->removeView(view_);
}

void w_process_ar::onOpen() { ctx().g.progressAr().ensureOpen(); }

void w_process_ar::onClose() { ctx().g.progressAr().close(); }

// Texts and widths are set before followModel, so the window appears with current values. A
// negative bar width becomes 0. A bar of 1573 units is 393 pixels wide and ends at the vertical
// line (9 + 393 = 402).
void w_process_ar::refresh() {
    const rt::ProgressAr& m = ctx().g.progressAr();
    st_funname->setText(q(m.st_funname));
    st_fundescr->setText(q(m.st_fundescr));
    st_repid->setText(q(m.st_repid));
    st_status->setText(q(m.st_status));
    st_state->setText(q(m.st_state));
    st_dist->setText(q(m.st_dist));
    st_district->setText(q(m.st_district));
    st_funprogress->setText(q(m.st_funprogress));
    st_repno->setText(q(m.st_repno));
    st_year->setText(q(m.st_year));
    st_all->setText(q(m.st_all));
    st_bar->setText(q(m.st_bar));
    // The bars are not clamped: a bar longer than the window is cut at its edge.
    r_bar->resize(std::max(0, unitsX(m.r_bar)), r_bar->height());
    r_fbar->resize(std::max(0, unitsX(m.r_fbar)), r_fbar->height());
    followModel(this, m.open);
}

}  // namespace tavo::compile
