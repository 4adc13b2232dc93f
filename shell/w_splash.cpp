/*
 * Builds the start window and lets the user go on to the login or leave. The constructor creates
 * the captions and pictures with fixed texts, lays them out and connects the two buttons; onOpen
 * then centres the window and replaces the release and place lines with values from the context's
 * globals and the stored settings. Continue opens w_show but leaves this window open, so a
 * cancelled login comes back to it. After a successful login w_show finds this window by the name
 * "w_splash" and closes it, so the name given to the base class must stay in step with that
 * lookup.
 */
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/controls.h"
#include "platform/ui/settings.h"
#include "shell/startup_texts.h"
#include "shell/startup_windows.h"

namespace tavo::shell {

namespace {
const QColor kDarkRed(128, 0, 0);
const char* const kTitle = "T A V O     A S S I S T A N T\n\nA n a l y t i c a l   R e p o r t s";

// The size given to setPicture is also the label's minimum, so the layout keeps that much room for
// the picture.
QLabel* picture(ui::Window* w, const char* name, const char* designPath, QSize size) {
    auto* p = w->make<QLabel>(name);
    p->setAlignment(Qt::AlignCenter);
    p->setMinimumSize(size);
    ui::setPicture(p, designPath, size);
    return p;
}
}  // namespace

w_splash::w_splash(rt::Context& ctx) : ui::Window(ctx, "w_splash", ui::Kind::Response) {
    setWindowTitle(QString());
    ui::setColours(this, QColor(), Qt::white);
    st_2 = make<QLabel>("st_2", kTitle);
    QFont f = st_2->font();
    f.setPointSize(16);
    f.setBold(true);
    st_2->setFont(f);
    st_2->setAlignment(Qt::AlignCenter);
    p_merix = picture(this, "p_merix", "c:\\u-tavo\\merix.bmp", {64, 64});
    st_10 = make<QLabel>("st_10", "Statistics Wing, Directorate of School Education\nCivil Lines, State Capital");
    st_4 = make<QLabel>("st_4", "Census Statistics Unit");
    st_9 = make<QLabel>("st_9", "Department of Educational Planning");
    st_3 = make<QLabel>("st_3", "Designed and developed by:");
    p_jex = picture(this, "p_jex", "c:\\u-tavo\\jex.bmp", {64, 64});
    p_main = picture(this, "p_main", "c:\\u-tavo\\tavoasst\\schdata\\orgpic.bmp", {96, 96});
    st_7 = make<QLabel>("st_7", "E v e r y   c h i l d   c o u n t s");
    QFont sf("Monotype Corsiva");
    sf.setItalic(true);
    sf.setPointSize(12);
    st_7->setFont(sf);
    ui::setColours(st_7, Qt::red);
    // A hidden widget takes no room in a Qt layout, so p_1 leaves no gap below the buttons
    // although it is added there.
    p_1 = picture(this, "p_1", "c:\\karvo\\karvo.bmp", {1, 1});
    p_1->setVisible(false);
    cb_cont = make<QPushButton>("cb_cont", "Continue");
    cb_cont->setDefault(true);
    cb_cont->setAutoDefault(true);
    cb_exit = make<QPushButton>("cb_exit", "E&xit");
    p_quoril = picture(this, "p_quoril", "c:\\u-tavo\\quoril.bmp", {64, 64});
    st_5 = make<QLabel>("st_5", "Developed with the support of the national school census programme");
    st_date = make<QLabel>("st_date", "R e l e a s e   2012 (Build 27.08.2012)");
    ui::setColours(st_date, kDarkRed);
    st_8 = make<QLabel>("st_8", "Installed for :");
    // Two blanks stand here until onOpen writes the place line.
    st_state = make<QLabel>("st_state", "  ");
    QFont bf = st_state->font();
    bf.setBold(true);
    st_state->setFont(bf);
    p_2 = picture(this, "p_2", "c:\\u-tavo\\tavo2010.bmp", {96, 64});

    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(p_2);
    top->addWidget(st_2, 1);
    top->addWidget(p_main);
    lay->addLayout(top);
    lay->addWidget(st_7, 0, Qt::AlignCenter);
    auto* maker = new QGridLayout;
    maker->addWidget(st_3, 0, 1);
    // The picture spans rows 1 to 3, beside the three lines of text in column 1.
    maker->addWidget(p_merix, 1, 0, 3, 1);
    maker->addWidget(st_4, 1, 1);
    maker->addWidget(st_9, 2, 1);
    maker->addWidget(st_10, 3, 1);
    maker->addWidget(p_jex, 1, 2, 3, 1);
    lay->addLayout(maker);
    auto* sponsor = new QHBoxLayout;
    sponsor->addWidget(p_quoril);
    sponsor->addWidget(st_5, 1);
    lay->addLayout(sponsor);
    lay->addWidget(st_date, 0, Qt::AlignCenter);
    auto* place = new QHBoxLayout;
    // Equal stretches on both sides keep the caption and the place centred together.
    place->addStretch();
    place->addWidget(st_8);
    place->addWidget(st_state);
    place->addStretch();
    lay->addLayout(place);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cb_cont);
    buttons->addWidget(cb_exit);
    lay->addLayout(buttons);
    lay->addWidget(p_1);
    setTabOrder(cb_cont, cb_exit);

    // The constructor's parameter ctx hides the method of the same name, and the lambda captures
    // just this, so the call has to be written this->ctx().
    onClicked(cb_cont, [this] { ui::openWindow(this->ctx(), "w_show", {}, this); });
    onClicked(cb_exit, [this] { close(); });
}

void w_splash::onOpen() {
    ui::f_center_screen(this);
    // Both settings are read at each opening, so a changed place shows the next time.
    const std::string state = ui::readSetting("State");
    const std::string district = ui::readSetting("DName");
    st_date->setText(QString::fromStdString(splashReleaseLine(ctx().g.sdatemodified)));
    st_state->setText(QString::fromStdString(placeLine(district, state)));
}

}  // namespace tavo::shell
