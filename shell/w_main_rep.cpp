/*
 * Builds the main frame, with its menu and a how-to panel behind the sheets, and runs the start-up
 * steps that follow its opening. onOpen reads the state's name and code from the database into the
 * shared globals and sets the title, then posts ue_postopen, which shows the release line and
 * calls the functions that prepare the tables. A click on a how-to button goes to showHint, and a
 * timer later clears the hint through onTimer. A separate handler, toiletRepair, recomputes totals
 * in one table.
 */
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/db/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/settings.h"
#include "shell/startup_texts.h"
#include "shell/startup_windows.h"

namespace tavo::shell {

w_main_rep::w_main_rep(rt::Context& ctx) : ui::Frame(ctx, "w_main_rep") {
    setWindowTitle("R E P O R T S ");
    setWindowState(Qt::WindowMaximized);
    resize(1024, 700);
    ui::setColours(mdi(), QColor(), QColor(192, 192, 192));
    mdi()->setBackground(QColor(192, 192, 192));

    // The how-to panel and the release line stand in the client area, under the sheets.
    auto* panel = new QWidget(mdi()->viewport());
    panel->setObjectName("panel");
    auto* pl = new QVBoxLayout(panel);
    st_date = new QLabel("Release", panel);
    st_date->setObjectName("st_date");
    gb_1 = new QGroupBox("How to", panel);
    gb_1->setObjectName("gb_1");
    rb_2 = new QRadioButton("&View the reports", gb_1);
    rb_2->setObjectName("rb_2");
    rb_1 = new QRadioButton("C&ompile the data", gb_1);  // Alt+C opens the Compile menu
    rb_1->setObjectName("rb_1");
    // Radio buttons under one parent normally exclude each other, and the ticked one cannot be
    // unticked from code. onTimer has to clear both, so this is off and showHint does the
    // excluding itself.
    for (QRadioButton* rb : {rb_1, rb_2}) rb->setAutoExclusive(false);
    auto* gl = new QVBoxLayout(gb_1);
    gl->addWidget(rb_2);
    gl->addWidget(rb_1);
    st_karvo = new QLabel("Compile the data from COMPILE menu", panel);
    st_karvo->setObjectName("st_karvo");
    QFont bf = st_karvo->font();
    bf.setBold(true);
    st_karvo->setFont(bf);
    p_karvo = new QLabel(panel);
    p_karvo->setObjectName("p_karvo");
    ui::setPicture(p_karvo, "c:\\u-tavo\\tavoasst\\reporter\\vedez_compile.bmp", {320, 200});
    dw_error = new QWidget(panel);
    dw_error->setObjectName("dw_error");
    dw_error->setVisible(false);
    cb_3 = new QPushButton("westvale toilets", panel);
    cb_2 = new QPushButton("none", panel);
    cb_1 = new QPushButton("none", panel);
    cb_piroltrial = new QPushButton("FUNCTIONS", panel);
    cb_3->setObjectName("cb_3");
    cb_2->setObjectName("cb_2");
    cb_1->setObjectName("cb_1");
    cb_piroltrial->setObjectName("cb_piroltrial");
    for (QPushButton* b : {cb_3, cb_2, cb_1, cb_piroltrial}) b->setVisible(false);
    cb_1->setEnabled(false);
    cb_piroltrial->setEnabled(false);
    pl->addWidget(gb_1, 0, Qt::AlignLeft);
    pl->addWidget(st_karvo);
    pl->addWidget(p_karvo, 0, Qt::AlignLeft);
    pl->addStretch();
    pl->addWidget(st_date);
    // The panel is a plain child of the viewport and no layout manages it, so its size and place
    // are set by hand.
    panel->resize(720, 420);
    panel->move(12, 12);

    timer = new QTimer(this);
    timer->setObjectName("timer");
    connect(timer, &QTimer::timeout, this, [this] { runHandler("timer", [this] { onTimer(); }); });
    // Connected to clicked, which setChecked does not emit; with toggled, the changes made by
    // showHint and onTimer would call showHint again.
    connect(rb_1, &QRadioButton::clicked, this, [this] { runHandler("rb_1::clicked", [this] { showHint(rb_1, 1); }); });
    connect(rb_2, &QRadioButton::clicked, this, [this] { runHandler("rb_2::clicked", [this] { showHint(rb_2, 2); }); });
    onClicked(cb_3, [this] { toiletRepair(); });
    onClicked(cb_2, [this] { this->ctx().call("f_transfer_karvo2karvo", {db::Value("2009-10"), db::Value()}); });
    onClicked(cb_1, [this] {
        QElapsedTimer t;
        t.start();
        const double secs = static_cast<double>(t.elapsed()) / 1000.0;
        this->ctx().ui.messageBox(" ", "completed in : " + QString::number(secs, 'f', 1).toStdString() + " Secs");
    });
    onClicked(cb_piroltrial, [this] {
        this->ctx().call("f_ts_sch_wrk", {db::Value("2001-02")});
        this->ctx().ui.messageBox("Thank you", "Completed");
    });
    ui::buildMenu("m_stdist", menuBar(), *this);
}

void w_main_rep::onOpen() {
    // The state code is stored only when the select succeeds. It is the first two characters of a
    // district code, so "0712" would give "07". After a failure the name is empty and the title
    // ends at its colon.
    auto& c = ctx();
    std::string state;
    std::optional<std::string> statcd;
    if (c.tran_orcl.selectInto("SELECT DISTINCT UPPER(StatName), SUBSTR(DistCd, 1, 2) FROM KARVO_District", {},
                               {&state, &statcd}) == 0)
        c.g.gstatcd = statcd;
    c.g.gstatname = text::trim(state);
    // frameTitle trims the name itself, so the raw value can be passed.
    c.ui.setFrameTitle(frameTitle(state));
    setWindowTitle(QString::fromStdString(frameTitle(state)));
    ui::f_center_screen(this);
    // Hidden until a how-to button is clicked; showHint brings both back.
    st_karvo->setVisible(false);
    p_karvo->setVisible(false);
    post("Ue_PostOpen");
}

void w_main_rep::ue_postopen() {
    auto& c = ctx();
    if (ui::readSetting("Help") == "1") {
        // The two help entries are enabled only for a "Help" setting of "1"; an entry the menu
        // does not have is passed over.
        for (const char* item : {"m_index", "m_searchhelpon"})
            if (QAction* a = ui::menuItem(this, item)) a->setEnabled(true);
    }
    st_date->setText(QString::fromStdString(frameReleaseLine(c.g.sdatemodified)));
    c.ui.setPointer(rt::Pointer::HourGlass);
    c.ui.setMicroHelp("Creating Required Tables...");
    // Lets the hourglass and the message be drawn before the calls below occupy the thread.
    c.ui.pumpEvents();
    for (const char* fn : {"f_create_report_2k6", "f_insert_anarepinfo_enr", "f_insert_anarepinfo_sch",
                           "f_insert_anarepinfo_tch", "f_insert_anarepinfo_mst"})
        c.call(fn);
    c.ui.setMicroHelp("Ready");
    c.ui.setPointer(rt::Pointer::Arrow);
}

// With automatic exclusion off, a click on the ticked button unticks it, and the else branch ticks
// it again. A click that ticks rb clears the other, so at most one is ticked afterwards.
void w_main_rep::showHint(QRadioButton* rb, int code) {
    QRadioButton* other = rb == rb_1 ? rb_2 : rb_1;
    if (rb->isChecked())
        other->setChecked(false);
    else
        rb->setChecked(true);  // a click always leaves the button ticked
    const Hint h = howtoHint(code);
    st_karvo->setText(QString::fromStdString(h.text));
    ui::setPicture(p_karvo, h.picture, {320, 200});
    st_karvo->setVisible(true);
    p_karvo->setVisible(true);
    // Starting a running timer begins its count again, so the hint stays for ten seconds after the
    // last click.
    timer->start(10000);
}

// The timer is not single-shot, so this runs again every ten seconds; the later runs find the hint
// hidden and the buttons clear, and change nothing.
void w_main_rep::onTimer() {
    st_karvo->setVisible(false);
    p_karvo->setVisible(false);
    if (rb_1->isChecked())
        rb_1->setChecked(false);
    else if (rb_2->isChecked())
        rb_2->setChecked(false);
}

void w_main_rep::toiletRepair() {
    auto& c = ctx();
    auto& t = c.tran_orcl;
    // Reads the error text at the moment of the call, so it has to come directly after the step
    // that failed.
    auto report = [&](const char* title) { c.ui.messageBox(title, t.SQLErrText); };
    db::Cursor cur = t.declare(
        "SELECT DISTINCT k.schcd, b.toiletb, b.toiletb_func, b.toilet_g, b.toiletg_func, b.toilet_c, b.toiletc_func "
        "FROM KARVO_KeyVar k JOIN KARVO_BldEqp b ON b.schcd = k.schcd AND b.ac_year = k.ac_year "
        "JOIN KARVO_BldEqp09 e ON e.schcd = k.schcd AND e.ac_year = k.ac_year "
        "WHERE k.ac_year = '2009-10' AND b.ac_year = '2009-10' AND e.ac_year = '2009-10'");
    if (t.SQLCode != 0) report("Error in Declare");
    if (cur.open() != 0) report("Error in Open");
    std::string sch;
    // Filled in the order of the select: the even places hold the three counts, the odd places
    // their _func partners. With 2, 1, 3, 3, 1, 0 the updates below write toilett = 2 + 3 + 1 = 6
    // and toilett_func = 1 + 3 + 0 = 4.
    std::optional<std::int16_t> v[6];
    auto fetch = [&] { return cur.fetch({&sch, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}); };
    int rc = fetch();
    if (rc == -1) report("Error in Fetch Outside");
    while (rc == 0) {
        // A school that cannot be updated stops the repair, rolled back, rather than end it "over".
        if (t.execute("UPDATE KARVO_BldEqp09 SET toilett = ? + ? + ? WHERE ac_year = '2009-10' AND schcd = ?",
                      {db::Value(v[0]), db::Value(v[2]), db::Value(v[4]), db::Value(sch)}) != 0 ||
            t.execute("UPDATE KARVO_BldEqp09 SET toilett_func = ? + ? + ? WHERE ac_year = '2009-10' AND schcd = ?",
                      {db::Value(v[1]), db::Value(v[3]), db::Value(v[5]), db::Value(sch)}) != 0) {
            // Reported before the rollback, while the error text is still that of the update.
            report("Error in Update");
            t.rollback();
            (void)cur.close();  // after the failure that is reported
            return;
        }
        rc = fetch();
        if (rc == -1) report("Error in Fetch inside");
    }
    // The one commit, after the last school; a failed update has already returned above with its
    // changes rolled back.
    if (t.commit() != 0) report("Error in Commit");
    if (cur.isOpen()) (void)cur.close();  // open, so the close cannot fail
    c.ui.messageBox("over", "over");
}

}  // namespace tavo::shell
