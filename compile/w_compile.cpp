/*
 * Builds the compilation window and ties its controls to a CompileDriver, which does the runs. The
 * choices travel one way through syncControls, which copies the control states into the driver
 * before it is called; log lines, bar and synchronisation state come back through callbacks set in
 * the constructor. Opening has two steps: onOpen resets the view and posts ue_postopen, which
 * fills the lists from the database and may start a run at once. Setting a control in code emits
 * no click, so the methods that change a box also call its handler when the dependent controls
 * must follow.
 */
#include "compile/w_compile.h"

#include "census/tables.h"
#include "compile/transfer.h"
#include "platform/db/text.h"
#include "platform/db/academic_year.h"
#include "platform/ui/controls.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QScreen>

namespace tavo::compile {

namespace {

// Both helpers convert through UTF-8, so text taken from a control and put back keeps its
// non-ASCII letters.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

// Names, places and fonts a control and hands the same pointer back, so that creating it and
// placing it fit in one assignment. Position and size are in layout units, which unitsX and unitsY
// convert. Ownership stays with the parent given to the control's constructor.
template <typename T>
T* place(T* w, const char* name, int x, int y, int wd, int ht, bool arial = false) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(unitsX(x), unitsY(y), unitsX(wd), unitsY(ht));
    QFont f(arial ? QStringLiteral("Arial") : QStringLiteral("Sans Serif"));
    f.setPointSize(8);
    w->setFont(f);
    return w;
}

}  // namespace

// The controls are children of the window and go with it; progress_ and transfer_ are created
// without it as a parent and are deleted in the destructor. The driver is made in the initialiser
// list because the body below assigns its callbacks.
w_compile::w_compile(rt::Context& ctx)
    : ui::Window(ctx, "w_compile", ui::Kind::Response), ctx_(ctx), drv_(std::make_unique<CompileDriver>(ctx)) {
    // CustomizeWindowHint turns off the default title-bar buttons and WindowTitleHint brings back
    // the title alone, so the user leaves by cb_close, which showDisplay enables or disables as
    // the driver asks.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Compilation"));
    setFixedSize(unitsX(2926), unitsY(1917));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Created back to front, so that the later controls lie over the group boxes.
    p_1 = place(new QLabel(this), "p_1", 0, 1165, 2926, 665);
    gb_2 = place(new QGroupBox(QStringLiteral("Select &Year and District"), this), "gb_2", 37, 29, 1687, 937);
    gb_1 = place(new QGroupBox(QStringLiteral("Data compiled for..."), this), "gb_1", 1756, 29, 1102, 937);
    gb_4 = place(new QGroupBox(QStringLiteral("Report Type"), this), "gb_4", 37, 977, 2821, 537);
    // Ends where the report-type box above it ends, inside the window.
    gb_3 = place(new QGroupBox(this), "gb_3", 1815, 1837, 1043, 53, true);

    lb_year = place(new QListWidget(this), "lb_year", 74, 101, 357, 833);
    ddlb_stat = place(new QComboBox(this), "ddlb_stat", 458, 101, 833, 77);
    cbx_alldist = place(new QCheckBox(QStringLiteral("All &Districts"), this), "cbx_alldist", 1335, 109, 343, 77);
    st_dist = place(new QLabel(QStringLiteral("Total Districts :"), this), "st_dist", 458, 197, 444, 57);
    cbx_seldist =
        place(new QCheckBox(QStringLiteral("Compile Selected Districts"), this), "cbx_seldist", 458, 269, 695, 77);
    cb_seldist = place(new QPushButton(QStringLiteral("Select District"), this), "cb_seldist", 1303, 269, 403, 77);
    lb_distsel = place(new QListWidget(this), "lb_distsel", 458, 345, 833, 525);
    // Sorting moves an entry to its place as it is added, so a row number is valid only until the
    // next change of the list.
    lb_distsel->setSortingEnabled(true);
    cb_remove = place(new QPushButton(QStringLiteral("&Remove District"), this), "cb_remove", 1303, 785, 403, 85);
    st_3 = place(new QLabel(QStringLiteral("Selected Districts"), this), "st_3", 458, 881, 412, 53);
    st_distsel = place(new QLabel(QStringLiteral("Total Districts :"), this), "st_distsel", 846, 881, 444, 53);
    st_distsel->setAlignment(Qt::AlignCenter);
    cb_3 = place(new QPushButton(QStringLiteral("Start"), this), "cb_3", 1390, 513, 247, 109);
    cb_2 = place(new QPushButton(QStringLiteral("Stop"), this), "cb_2", 1084, 513, 247, 109);
    lb_process = place(new QListWidget(this), "lb_process", 1793, 101, 1025, 837);
    lb_process->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_error = place(new QWidget(this), "dw_error", 2885, 849, 686, 501);
    st_date = place(new QLabel(QStringLiteral("Build 02.01.2013"), this), "st_date", 2378, 21, 435, 65, true);
    st_date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    st_date->setAutoFillBackground(true);
    st_date->setStyleSheet(QStringLiteral("color: rgb(255,255,0); background-color: rgb(128,0,0);"));
    st_1 = place(new QLabel(this), "st_1", 1317, 965, 1523, 85);
    rb_sch = place(new QRadioButton(QStringLiteral("Sch&ool data"), this), "rb_sch", 458, 973, 385, 77);
    rb_village = place(new QRadioButton(QStringLiteral("&Village data"), this), "rb_village", 933, 973, 385, 77);
    rb_anarep = place(new QRadioButton(QStringLiteral("&Analytical Tables"), this), "rb_anarep", 74, 1065, 462, 77);
    rb_edi = place(new QRadioButton(QStringLiteral("Educational Development Index (E D I)"), this), "rb_edi", 645, 1065,
                   924, 77, true);
    rb_traditional = place(new QRadioButton(QStringLiteral("&Pre-Designed Reports"), this), "rb_traditional", 1729,
                           1065, 599, 77);
    rb_brc = place(new QRadioButton(QStringLiteral("&Block Report Cards"), this), "rb_brc", 1729, 1161, 599, 77);
    rb_drc = place(new QRadioButton(QStringLiteral("&District Report Cards"), this), "rb_drc", 1729, 1245, 599, 77);
    cbx_recomp = place(new QCheckBox(QStringLiteral("&Recompile data"), this), "cbx_recomp", 2387, 1061, 453, 81, true);
    cbx_anasch = place(new QCheckBox(QStringLiteral("&School"), this), "cbx_anasch", 74, 1161, 289, 77, true);
    cbx_truncate = place(new QCheckBox(QStringLiteral("Tru&ncate Analytical Tables before compiling"), this),
                         "cbx_truncate", 645, 1161, 1084, 77, true);
    cbx_anaenr = place(new QCheckBox(QStringLiteral("&Enrolment"), this), "cbx_anaenr", 2387, 1161, 321, 77, true);
    ddlb_enrfun = place(new QComboBox(this), "ddlb_enrfun", 892, 1249, 791, 77, true);
    ddlb_enrfun->addItems({QStringLiteral("00 - All Functions"), QStringLiteral("01 - Enrolment in Primary/Upper Primary")});
    // Filling an empty combo box selects its first entry; -1 leaves it blank until
    // cbx_anaenr_clicked picks entry 0.
    ddlb_enrfun->setCurrentIndex(-1);
    cbx_popxam =
        place(new QCheckBox(QStringLiteral("Populate Examination Data"), this), "cbx_popxam", 74, 1245, 727, 77, true);
    cbx_schgrading = place(new QCheckBox(QStringLiteral("&Grading"), this), "cbx_schgrading", 2387, 1245, 284, 77, true);
    cbx_poprptr = place(new QCheckBox(QStringLiteral("&Populate Repeaters by Reason"), this), "cbx_poprptr", 74, 1329,
                        782, 77, true);
    cbx_anatch = place(new QCheckBox(QStringLiteral("&Teacher"), this), "cbx_anatch", 2387, 1329, 307, 77, true);
    cbx_updatekeyvar = place(new QCheckBox(QStringLiteral("Update KeyVar from Master"), this), "cbx_updatekeyvar", 74,
                             1417, 732, 77, true);
    cbx_xcludertetch = place(new QCheckBox(QStringLiteral("Exclude part-time instructors as per RTE from teachers"), this),
                             "cbx_xcludertetch", 842, 1417, 1308, 77, true);
    cbx_harmonize =
        place(new QCheckBox(QStringLiteral("Synchronize database"), this), "cbx_harmonize", 2204, 1417, 631, 77, true);
    st_read = place(new QLabel(this), "st_read", 1486, 1521, 243, 81);
    st_written = place(new QLabel(this), "st_written", 1756, 1521, 243, 81);
    st_error = place(new QLabel(this), "st_error", 2012, 1521, 243, 81);
    for (QLabel* l : {st_read, st_written, st_error}) l->setAlignment(Qt::AlignCenter);
    cb_1 = place(new QPushButton(QStringLiteral("none"), this), "cb_1", 2117, 1553, 343, 145, true);
    {
        QFont f = cb_1->font();
        f.setPointSize(10);
        cb_1->setFont(f);
    }
    cb_close = place(new QPushButton(QStringLiteral("&Close"), this), "cb_close", 74, 1625, 257, 109);
    r_1 = place(new QLineEdit(this), "r_1", 636, 1645, 1454, 89);
    // This line edit serves as the frame of the percentage bar: the user can neither type in it
    // nor reach it with the Tab key.
    r_1->setReadOnly(true);
    r_1->setFocusPolicy(Qt::NoFocus);
    r_2 = place(new QWidget(this), "r_2", 636, 1645, 1454, 89);
    r_percent_done = place(new QLabel(this), "r_percent_done", 641, 1653, 42, 81);
    r_percent_done->setFrameStyle(QFrame::Box | QFrame::Plain);
    r_percent_done->setAutoFillBackground(true);
    r_percent_done->setStyleSheet(QStringLiteral("background-color: rgb(0,0,128); border: 1px solid black;"));
    r_percent_done2 = place(new QWidget(this), "r_percent_done2", 663, 1653, 10, 73);
    st_percent = place(new QLabel(this), "st_percent", 1253, 1577, 197, 61);
    {
        QFont f = st_percent->font();
        f.setBold(true);
        st_percent->setFont(f);
        st_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    cb_proceed = place(new QPushButton(QStringLiteral("Proceed"), this), "cb_proceed", 2533, 1625, 257, 109);
    cb_proceed->setDefault(true);
    st_date->raise();
    st_percent->raise();

    // Initial states.
    for (QWidget* w : {static_cast<QWidget*>(st_dist), static_cast<QWidget*>(st_3), static_cast<QWidget*>(st_distsel),
                       static_cast<QWidget*>(st_date), static_cast<QWidget*>(st_1), static_cast<QWidget*>(st_read),
                       static_cast<QWidget*>(st_written), static_cast<QWidget*>(st_error),
                       static_cast<QWidget*>(st_percent), static_cast<QWidget*>(r_percent_done)}) {
        // Disabled so that they take no input, yet not greyed: the active text colour is copied
        // into the disabled colour group. A label enabled and disabled again later keeps this
        // look, because the palette stays with it.
        w->setEnabled(false);
        QPalette p = w->palette();
        p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
        w->setPalette(p);
    }
    st_date->setStyleSheet(QStringLiteral("color: rgb(255,255,0); background-color: rgb(128,0,0);"));
    // Disabled at the start whatever the year is; handlers enable some of them later. Ticking
    // cbx_seldist, for example, enables cb_seldist, and cb_remove follows once the list has an
    // entry.
    for (QWidget* w : {static_cast<QWidget*>(cb_seldist), static_cast<QWidget*>(cb_remove),
                       static_cast<QWidget*>(rb_village), static_cast<QWidget*>(rb_edi),
                       static_cast<QWidget*>(rb_traditional), static_cast<QWidget*>(rb_brc),
                       static_cast<QWidget*>(rb_drc), static_cast<QWidget*>(cbx_recomp),
                       static_cast<QWidget*>(cbx_truncate), static_cast<QWidget*>(cbx_anaenr),
                       static_cast<QWidget*>(ddlb_enrfun), static_cast<QWidget*>(cbx_popxam),
                       static_cast<QWidget*>(cbx_schgrading), static_cast<QWidget*>(cbx_poprptr),
                       static_cast<QWidget*>(cbx_anatch)})
        w->setEnabled(false);
    // Hidden, but still connected below, so their handlers work if one of them is shown. Of these,
    // showSync can bring back dw_error.
    for (QWidget* w : {static_cast<QWidget*>(cb_3), static_cast<QWidget*>(cb_2), static_cast<QWidget*>(cb_1),
                       static_cast<QWidget*>(dw_error)})
        w->hide();
    // The two radio groups (before any button is selected: ungrouped buttons of one parent
    // would deselect each other).
    auto* what = new QButtonGroup(this);
    what->addButton(rb_sch);
    what->addButton(rb_village);
    auto* type = new QButtonGroup(this);
    for (QRadioButton* r : {rb_anarep, rb_edi, rb_traditional, rb_brc, rb_drc}) type->addButton(r);
    // These calls set the starting choice without running the click handlers, so the enabled
    // states set above stay as they are.
    rb_sch->setChecked(true);
    rb_anarep->setChecked(true);
    cbx_anasch->setChecked(true);
    cbx_updatekeyvar->setChecked(true);

    // Handlers.
    auto on = [this](QAbstractButton* b, const char*, void (w_compile::*fn)()) {
        // The member pointer is captured by value: the parameters of `on` are gone long before the
        // first click, and a reference to them would dangle.
        onClicked(b, [this, fn] { (this->*fn)(); });
    };
    on(rb_sch, "rb_sch::clicked", &w_compile::rb_sch_clicked);
    on(rb_village, "rb_village::clicked", &w_compile::rb_village_clicked);
    on(rb_anarep, "rb_anarep::clicked", &w_compile::rb_anarep_clicked);
    on(rb_edi, "rb_edi::clicked", &w_compile::rb_edi_clicked);
    on(rb_traditional, "rb_traditional::clicked", &w_compile::rb_tablesoff_clicked);
    on(rb_brc, "rb_brc::clicked", &w_compile::rb_tablesoff_clicked);
    on(rb_drc, "rb_drc::clicked", &w_compile::rb_tablesoff_clicked);
    on(cbx_anaenr, "cbx_anaenr::clicked", &w_compile::cbx_anaenr_clicked);
    on(cbx_alldist, "cbx_alldist::clicked", &w_compile::cbx_alldist_clicked);
    on(cbx_seldist, "cbx_seldist::clicked", &w_compile::cbx_seldist_clicked);
    on(cb_seldist, "cb_seldist::clicked", &w_compile::cb_seldist_clicked);
    on(cb_remove, "cb_remove::clicked", &w_compile::cb_remove_clicked);
    on(cbx_harmonize, "cbx_harmonize::clicked", &w_compile::cbx_harmonize_clicked);
    on(cbx_updatekeyvar, "cbx_updatekeyvar::clicked", &w_compile::cbx_updatekeyvar_clicked);
    on(cb_proceed, "cb_proceed::clicked", &w_compile::cb_proceed_clicked);
    on(cb_1, "cb_1::clicked", &w_compile::cb_1_clicked);
    on(cb_3, "cb_3::clicked", &w_compile::cb_3_clicked);
    on(cb_2, "cb_2::clicked", &w_compile::cb_2_clicked);
    // Close goes straight to QWidget::close and not through runHandler, unlike the list and combo
    // box handlers below.
    connect(cb_close, &QPushButton::clicked, this, &QWidget::close);
    // itemClicked comes from a mouse click. Setting the row in ue_postopen or applyChoice
    // therefore does not run lb_year_selectionchanged, and the options that depend on the year
    // stay as they were.
    connect(lb_year, &QListWidget::itemClicked, this,
            [this] { runHandler("lb_year::selectionchanged", [this] { lb_year_selectionchanged(); }); });
    // activated is sent for a choice of the user and not for setCurrentIndex, which is why
    // ue_postopen calls the handler itself after selecting the first district. qOverload names the
    // int version for Qt releases in which the signal is overloaded.
    connect(ddlb_stat, qOverload<int>(&QComboBox::activated), this,
            [this] { runHandler("ddlb_stat::selectionchanged", [this] { ddlb_stat_selectionchanged(); }); });

    // What the driver writes.
    drv_->onLog = [this](const std::string& line) {
        // The widget gets its lines here one at a time; showDisplay only empties it. Events are
        // pumped after each line so that the log is repainted while the driver is still at work.
        lb_process->addItem(q(line));
        lb_process->scrollToBottom();
        ctx_.ui.pumpEvents();
    };
    drv_->onChanged = [this] { showDisplay(); };
    drv_->onShowWindow = [this](bool visible) { setVisible(visible); };
    drv_->sync.onChanged = [this] { showSync(); };
    // The popup is opened and found again by its window name, so no pointer is kept that could
    // outlive it. A request to close when none is open does nothing.
    drv_->onProcessPopup = [this](bool open) {
        if (open) {
            ui::openWindow(ctx_, "w_process", {}, this);
        } else if (ui::Window* p = ui::findWindow("w_process")) {
            p->close();
        }
    };
    // No parent is passed, so these two windows do not go with the children of this one; the
    // destructor has to delete them.
    progress_ = new w_process_ar(ctx_);
    transfer_ = new w_process_transfer(ctx_);
    ui::closeOnKeys(*this, cb_close);
}

// Runs before the members are destroyed, so both windows go while ctx_ and the driver still exist.
// The pointers are nulled so that progressWindow and transferWindow cannot hand out a deleted
// window in between.
w_compile::~w_compile() {
    delete progress_;
    progress_ = nullptr;
    delete transfer_;
    transfer_ = nullptr;
}

// Leaves cb_proceed disabled until ue_postopen has found at least one academic year. The database
// work is posted rather than done here, so that the open event finishes first.
void w_compile::onOpen() {
    // Subtracting the window's own centre turns the screen's centre into a top-left corner. For a
    // free area of 1920 x 1040 at the origin and a window of 600 x 400, (959, 519) less (299, 199)
    // gives (660, 320). Without a screen the window stays where it is.
    if (QScreen* sc = screen()) move(sc->availableGeometry().center() - rect().center());
    cb_proceed->setEnabled(false);
    r_percent_done->resize(0, r_percent_done->height());
    st_date->setText(q(ctx_.g.sdatemodified));
    st_1->hide();
    post("Ue_PostOpen");
}

// The order matters: the years come first, as the district count needs the selected year; then the
// districts, the state code and the two counts. An automatic start comes last, when the lists that
// applyChoice searches are full.
void w_compile::ue_postopen() {
    db::Transaction& tr = ctx_.tran_orcl;
    r_percent_done->resize(0, r_percent_done->height());
    std::string tstatname, tstatcd;
    // For the title only: a name that cannot be read leaves it blank.
    (void)tr.selectInto("SELECT DISTINCT UPPER(StatName) FROM KARVO_District", {}, {&tstatname});
    setWindowTitle(q("Compilation (" + text::trim(tstatname) + ")"));

    lb_year->clear();
    {
        // Descending order puts the latest year in row 0, the row selected below.
        db::Cursor cur = tr.declare("SELECT DISTINCT Ac_Year FROM KARVO_Master ORDER BY Ac_Year DESC");
        std::string y;
        if (cur.open() == 0) {
            while (cur.fetch({&y}) == 0) lb_year->addItem(q(y));
            (void)cur.close();  // open, so the close cannot fail
        }
    }
    // Leaving here keeps cb_proceed disabled, as onOpen set it. It also guards the code below,
    // which reads the current item of lb_year without testing it for null.
    if (lb_year->count() == 0) {
        ctx_.ui.messageBox(ctx_.g.modname + " -  Report compilation", "Academic years not available.");
        return;
    }
    lb_year->setCurrentRow(0);
    cb_proceed->setEnabled(true);
    ctx_.ui.setPointer(rt::Pointer::HourGlass);

    {
        db::Cursor cur = tr.declare("SELECT DISTINCT DistCd, DistName FROM KARVO_District ORDER BY DistName");
        if (cur.open() == 0) {
            ddlb_stat->clear();
            std::string code, name;
            while (cur.fetch({&code, &name}) == 0) {
                // The code stands last, after " - "; applyChoice relies on this form to find a
                // district by its code.
                ddlb_stat->addItem(q(name + " - " + code));
                tstatcd = code;
            }
            (void)cur.close();  // open, so the close cannot fail
        }
    }
    // With no districts the index is -1, and the handler called next passes an empty text to the
    // driver.
    ddlb_stat->setCurrentIndex(ddlb_stat->count() > 0 ? 0 : -1);
    ddlb_stat_selectionchanged();
    const std::string t_yr = s(lb_year->currentItem()->text());

    // A failure blocks cb_proceed but does not end the step, so the counts and the education-cycle
    // check still run.
    if (tr.selectInto(census::kStateCodes, {}, {&tstatcd}) != 0) {
        ctx_.ui.messageBox(ctx_.g.modname + " -  verification error",
                           "Error in retreving distinct state code - " + tr.SQLErrText);
        cb_proceed->setEnabled(false);
    }
    // Keeps the first two characters: "2301" becomes "23". An empty code stays empty, as substr(0,
    // 2) throws only when the start lies past the end; the LIKE pattern below is then a bare "%",
    // which puts no limit on the district code.
    tstatcd = tstatcd.substr(0, 2);
    ctx_.g.gstatcd = tstatcd;
    // Only a starting value: for other codes the box keeps its state, and the user may change it
    // in either case.
    if (tstatcd == "23") cbx_xcludertetch->setChecked(true);

    std::int64_t tcount = 0;
    // The two counts are shown only; the run reads what it compiles itself and says when it cannot.
    (void)tr.selectInto("SELECT COUNT(*) FROM KARVO_District WHERE DistCd LIKE ? AND InitYear <= ?",
                        {tstatcd + "%", t_yr}, {&tcount});
    st_dist->setText(q("Total districts : " + std::to_string(tcount)));

    // Counts a district when either limit is out of range. Limits 5 and 8 pass; 6 and 8 are
    // counted because of the first. A NULL limit makes its own half of the test unknown, so it
    // does not count the district by itself.
    std::int64_t tlimit = 0;
    (void)tr.selectInto("SELECT COUNT(*) FROM KARVO_District WHERE (PrLimit <> 4 AND PrLimit <> 5) OR "
                        "(UprLimit <> 7 AND UprLimit <> 8)",
                        {}, {&tlimit});
    if (tlimit > 0) {
        ctx_.ui.messageBox(ctx_.g.modname + " - State Education Cycle",
                           "There exists inconsistent values for Education cycle");
        ui::openWindow(ctx_, "w_cycle");
    }
    rb_edi->setVisible(true);
    drv_->listCompiled();
    ctx_.ui.setPointer(rt::Pointer::Arrow);
    // A message text that decodes is applied first, and a year missing from the list ends the step
    // without a run. With no text, or one that does not decode, the run starts with the controls
    // as they stand: the latest year and the first district.
    if (message().number && *message().number == 1) {
        // Opened for re-compilation: the run compiles what was marked.
        if (message().text)
            if (auto choice = decodeChoice(*message().text); choice && !applyChoice(*choice)) return;
        cb_proceed_clicked();
    }
}

// Turns the decoded choice into the same control states a user would set, so that syncControls
// needs no special case. An empty district list means all districts. The year is looked up before
// anything is changed, so a refusal leaves the controls alone.
bool w_compile::applyChoice(const RecompChoice& choice) {
    const auto found = lb_year->findItems(q(choice.year), Qt::MatchExactly);
    if (found.isEmpty()) {
        ctx_.ui.messageBox(ctx_.g.modname + " -  Report compilation",
                           "Academic year '" + choice.year + "' not available.", rt::Icon::StopSign);
        return false;
    }
    lb_year->setCurrentItem(found.front());
    if (choice.districts.empty()) {
        cbx_alldist->setChecked(true);
        cbx_alldist_clicked();
        return true;
    }
    // The handler must follow the tick: it unticks cbx_alldist, enables the buttons and, through
    // cbx_alldist_clicked, enables ddlb_stat again. It clears the list only when the box is
    // unticked, so the entries added below stay.
    cbx_seldist->setChecked(true);
    cbx_seldist_clicked();
    for (const auto& code : choice.districts) {
        // Looks for the full "name - code" entry and falls back to the bare code when none
        // matches. The " - " belongs to the comparison: "01" does not match an entry ending in " -
        // 2301", while "2301" does.
        QString entry = q(code);
        for (int k = 0; k < ddlb_stat->count(); ++k)
            if (ddlb_stat->itemText(k).endsWith(q(" - " + code))) entry = ddlb_stat->itemText(k);
        // A code marked twice gives one entry, as the second finds the text of the first.
        if (lb_distsel->findItems(entry, Qt::MatchExactly).isEmpty()) lb_distsel->addItem(entry);
    }
    countSelected();
    return true;
}

// Goes back to rb_anarep as the report type. Since setChecked runs no click handler, what
// rb_anarep_clicked would add, enabling cbx_schgrading, does not happen here.
void w_compile::rb_sch_clicked() {
    rb_traditional->setEnabled(true);
    rb_anarep->setEnabled(true);
    rb_anarep->setChecked(true);
    rb_edi->setEnabled(true);
    cbx_popxam->setEnabled(true);
    cbx_poprptr->setEnabled(true);
    cbx_anasch->setEnabled(true);
    cbx_anatch->setEnabled(false);
    cbx_recomp->setEnabled(true);
}

// Disabling does not untick: a box that was ticked before is still copied as ticked by
// syncControls.
void w_compile::rb_village_clicked() {
    for (QWidget* w : {static_cast<QWidget*>(rb_traditional), static_cast<QWidget*>(rb_anarep),
                       static_cast<QWidget*>(cbx_schgrading), static_cast<QWidget*>(rb_edi),
                       static_cast<QWidget*>(cbx_anasch), static_cast<QWidget*>(cbx_anaenr),
                       static_cast<QWidget*>(cbx_anatch)})
        w->setEnabled(false);
}

void w_compile::rb_anarep_clicked() {
    cbx_anasch->setEnabled(true);
    cbx_schgrading->setEnabled(true);
    cbx_anatch->setEnabled(false);
    cbx_recomp->setEnabled(true);
}

// Ends with cbx_anasch, cbx_anaenr and cbx_anatch enabled and with cbx_schgrading and ddlb_enrfun
// disabled; for cbx_schgrading the later call decides.
void w_compile::rb_edi_clicked() {
    cbx_anasch->setEnabled(true);
    cbx_schgrading->setEnabled(true);
    cbx_anaenr->setEnabled(true);
    cbx_anatch->setEnabled(true);
    cbx_schgrading->setEnabled(false);
    ddlb_enrfun->setEnabled(false);
}

// Shared by the three report types that use none of these four boxes. Their ticks are kept, so
// they are back as they were when another type enables them.
void w_compile::rb_tablesoff_clicked() {
    for (QCheckBox* b : {cbx_anasch, cbx_schgrading, cbx_anaenr, cbx_anatch}) b->setEnabled(false);
}

// The function list needs both rb_anarep and the tick. Each tick returns it to entry 0; unticking
// only disables it, and its text is still copied to the driver.
void w_compile::cbx_anaenr_clicked() {
    if (rb_anarep->isChecked() && cbx_anaenr->isChecked()) {
        ddlb_enrfun->setEnabled(true);
        ddlb_enrfun->setCurrentIndex(0);
    } else {
        ddlb_enrfun->setEnabled(false);
    }
}

// For "2008-09" the two examination options are disabled and cbx_updatekeyvar is unticked; for
// "2010-11" they are enabled and it stays unticked; from "2012-13" on it is ticked as well. With
// no current item the comparison is skipped and all three are off. Ticking in code does not start
// the key variable update, which hangs on the click.
void w_compile::lb_year_selectionchanged() {
    const QListWidgetItem* it = lb_year->currentItem();
    const std::string year = it ? s(it->text()) : std::string();
    const bool exam = it && year::atLeast(year, "2009-10");
    cbx_popxam->setEnabled(exam);
    cbx_poprptr->setEnabled(exam);
    cbx_updatekeyvar->setChecked(it && year::atLeast(year, "2012-13"));
}

// The driver reads its own copy of the controls, so the copy has to be renewed before it is told
// of the change.
void w_compile::ddlb_stat_selectionchanged() {
    syncControls();
    drv_->ddlb_stat_selectionchanged();
}

// Keeps the two district boxes exclusive together with cbx_seldist_clicked. Each calls the other
// only from its ticked branch, after unticking the other box, so the chain ends after one step:
// ticking this box runs the unticked branch there, which empties the list. A call back from an
// unticked branch could make the two recurse without end.
void w_compile::cbx_alldist_clicked() {
    if (cbx_alldist->isChecked()) {
        ddlb_stat->setEnabled(false);
        cbx_seldist->setChecked(false);
        cbx_seldist_clicked();
    } else {
        ddlb_stat->setEnabled(true);
        // Starts again from the first district; the one chosen before the box was ticked is not
        // remembered.
        if (ddlb_stat->count() > 0) ddlb_stat->setCurrentIndex(0);
    }
}

// Unticking discards the selected districts, and so does ticking cbx_alldist, which comes through
// here. Ticking keeps what the list holds.
void w_compile::cbx_seldist_clicked() {
    if (cbx_seldist->isChecked()) {
        cb_seldist->setEnabled(true);
        cb_remove->setEnabled(lb_distsel->count() >= 1);
        cbx_alldist->setChecked(false);
        cbx_alldist_clicked();
    } else {
        cb_seldist->setEnabled(false);
        cb_remove->setEnabled(false);
        lb_distsel->clear();
    }
}

// To be called after entries are added or removed, so that the total shown and cb_remove agree
// with the list.
void w_compile::countSelected() {
    st_distsel->setText(q("Total Districts : " + std::to_string(lb_distsel->count())));
    cb_remove->setEnabled(lb_distsel->count() >= 1);
}

// Adds the district shown in ddlb_stat unless an entry already begins with the same text. A blank
// combo box is ignored, as an empty text would match any entry.
void w_compile::cb_seldist_clicked() {
    const QString text = q(text::trim(s(ddlb_stat->currentText())));
    if (text.isEmpty()) return;
    bool found = false;
    for (int k = 0; k < lb_distsel->count() && !found; ++k) found = lb_distsel->item(k)->text().startsWith(text);
    if (!found) lb_distsel->addItem(text);
    countSelected();
}

void w_compile::cb_remove_clicked() {
    const QListWidgetItem* sel = lb_distsel->currentItem();
    // A list can have a current item that is not selected, so both are tested before anything is
    // removed.
    if (!sel || !sel->isSelected()) return;
    // The text is copied first, because the loop may delete the very item `sel` points to.
    const QString text = q(text::trim(s(sel->text())));
    for (int k = 0; k < lb_distsel->count(); ++k)
        if (lb_distsel->item(k)->text().startsWith(text)) {
            // takeItem passes ownership to the caller, so the item is deleted here. The loop stops
            // at once, which removes one entry per click.
            delete lb_distsel->takeItem(k);
            break;
        }
    countSelected();
}

void w_compile::cbx_harmonize_clicked() {
    if (!cbx_harmonize->isChecked()) {
        for (QLabel* l : {st_read, st_written, st_error}) l->setText(QStringLiteral("0"));
        return;
    }
    // Only the answer 1 goes on; any other leaves without synchronising.
    if (ctx_.ui.messageBox("Reports", "It may take some time to Synchronize the database.\r\tAre you sure to continue?",
                           rt::Icon::Question, rt::Buttons::YesNo, 2) != 1)
        return;  // the box stays ticked: the runs' synchronisations then remove orphan rows
    // The update is a hook that may not be set; calling an empty std::function would throw
    // std::bad_function_call, which does not name what is absent.
    if (!drv_->wf_update_keyvar) throw rt::RuntimeFailure("Error calling window function wf_update_keyvar");
    // Has to precede the call below, which takes the year from the driver's copy and not from the
    // list.
    syncControls();
    // A failed synchronisation has shown its own box; it is not announced as over.
    if (!drv_->wf_update_keyvar(drv_->c.lb_year, "")) return;
    ctx_.ui.messageBox("Reports", "Synchronization of the database is over.");
}

// Runs the same update as cbx_harmonize_clicked, but without asking first and without announcing
// the end. Unticking just sets the three counts to 0.
void w_compile::cbx_updatekeyvar_clicked() {
    if (!cbx_updatekeyvar->isChecked()) {
        for (QLabel* l : {st_read, st_written, st_error}) l->setText(QStringLiteral("0"));
        return;
    }
    if (!drv_->wf_update_keyvar) throw rt::RuntimeFailure("Error calling window function wf_update_keyvar");
    syncControls();
    drv_->wf_update_keyvar(drv_->c.lb_year, "");
}

// Must run before each call that lets the driver read the choices; later changes in the window do
// not reach it until the next copy. It copies whether a box is ticked, not whether it is enabled,
// so a disabled box that is ticked counts as ticked.
void w_compile::syncControls() {
    CompileControls& c = drv_->c;
    const QListWidgetItem* y = lb_year->currentItem();
    c.lb_year = y ? s(y->text()) : std::string();
    c.ddlb_stat = s(ddlb_stat->currentText());
    // Emptied first, or each call would add the same districts again. They are copied in row
    // order, so an index into the copy is also a row of the widget as long as the list does not
    // change.
    c.lb_distsel.clear();
    for (int k = 0; k < lb_distsel->count(); ++k) c.lb_distsel.push_back(s(lb_distsel->item(k)->text()));
    c.ddlb_enrfun = s(ddlb_enrfun->currentText());
    c.cbx_alldist = cbx_alldist->isChecked();
    c.cbx_seldist = cbx_seldist->isChecked();
    c.cbx_updatekeyvar = cbx_updatekeyvar->isChecked();
    c.cbx_schgrading = cbx_schgrading->isChecked();
    c.cbx_anasch = cbx_anasch->isChecked();
    c.cbx_anatch = cbx_anatch->isChecked();
    c.cbx_anaenr = cbx_anaenr->isChecked();
    c.cbx_popxam = cbx_popxam->isChecked();
    c.cbx_poprptr = cbx_poprptr->isChecked();
    c.cbx_recomp = cbx_recomp->isChecked();
    c.cbx_truncate = cbx_truncate->isChecked();
    c.cbx_harmonize = cbx_harmonize->isChecked();
    c.cbx_xcludertetch = cbx_xcludertetch->isChecked();
    c.rb_sch = rb_sch->isChecked();
    c.rb_village = rb_village->isChecked();
    c.rb_anarep = rb_anarep->isChecked();
    c.rb_edi = rb_edi->isChecked();
    c.rb_traditional = rb_traditional->isChecked();
    c.rb_brc = rb_brc->isChecked();
    c.rb_drc = rb_drc->isChecked();
}

// Called through sync.onChanged whenever the synchronisation reports a change. dw_error is only
// ever shown here; a false flag does not hide it again.
void w_compile::showSync() {
    const SyncView& v = drv_->sync;
    st_1->setText(q(v.st_1));
    // The colour is written as six hexadecimal digits padded with zeros: 255 gives "#0000ff".
    // Without the padding it would be "#ff", which is no valid colour.
    st_1->setStyleSheet(QStringLiteral("color: #%1").arg(v.st_1_colour, 6, 16, QLatin1Char('0')));
    st_1->setVisible(v.st_1_visible);
    if (v.dw_error_visible) dw_error->show();
    for (QLabel* l : {st_read, st_written, st_error}) l->setVisible(v.st_counts_visible);
    ctx_.ui.pumpEvents();
}

// Brings the window in line with the driver's fields. It can be called at any time, as it sets the
// full state instead of adding to it.
void w_compile::showDisplay() {
    cb_proceed->setEnabled(drv_->cb_proceed_enabled);
    cb_close->setEnabled(drv_->cb_close_enabled);
    r_1->setStyleSheet(QStringLiteral("background-color: #%1;").arg(drv_->r_1_colour, 6, 16, QLatin1Char('0')));
    st_percent->setText(q(drv_->st_percent));
    // The bar is drawn inside its frame r_1: a full bar (1500 units) or one past the end stops
    // where the frame's inside does, as far from its right edge as the bar starts from its left.
    const int room = r_1->width() - 2 * (r_percent_done->x() - r_1->x());
    r_percent_done->resize(std::min(unitsX(drv_->r_percent_done), room), r_percent_done->height());
    r_percent_done->setVisible(drv_->r_percent_done > 0);
    // Only an empty driver log clears the widget; new lines arrive through onLog, so copying them
    // here would show them twice.
    if (drv_->lb_process.empty()) lb_process->clear();
    // A negative index means that no district is marked, and the upper test covers a list that has
    // become shorter than the driver's copy.
    if (drv_->lb_distsel_selected >= 0 && drv_->lb_distsel_selected < lb_distsel->count())
        lb_distsel->setCurrentRow(drv_->lb_distsel_selected);
    ctx_.ui.pumpEvents();
}

// Everything is reset before the driver is called, because the run repaints through showDisplay:
// an index left from an earlier run would mark a district again.
void w_compile::cb_proceed_clicked() {
    syncControls();
    r_1->clear();
    r_1->setStyleSheet(QStringLiteral("background-color: rgb(255,255,255);"));
    drv_->lb_distsel_selected = -1;
    drv_->cb_proceed_clicked();
}

// Copies the enrolment totals of the selected year. The result is not examined here, since
// transferEnrolmentTotals shows the boxes for a failed connection or pipeline itself.
void w_compile::cb_1_clicked() {
    syncControls();
    std::vector<db::PipeRowError> errors;
    transferEnrolmentTotals(ctx_, drv_->c.lb_year, errors);
    drv_->sync.dw_error = errors;  // the error list stays hidden, as the button is
}

// Waits in a loop until cb_2_clicked sets sb_interrupt, then asks whether to stop. If the flag is
// already set on entry, the method reports the end at once without asking.
void w_compile::cb_3_clicked() {
    for (;;) {
        if (sb_interrupt) {
            ctx_.ui.messageBox("Finished...", "Finished");
            return;
        }
        // The loop holds the thread, so events must be processed inside it; otherwise the click on
        // cb_2 that sets the flag could never arrive.
        ctx_.ui.pumpEvents();
        QCoreApplication::processEvents();
        if (sb_interrupt) {
            if (ctx_.ui.messageBox("Compilation...", "Are you sure to interrupt Compilation.", rt::Icon::Question,
                                   rt::Buttons::YesNo, 2) == 1) {
                ctx_.ui.messageBox("Interrupted...", "Interrupted");
                ctx_.ui.messageBox("Finished...", "Finished");
                return;
            }
            ctx_.ui.messageBox("Continue...", "Continue");
            // Cleared so that the test at the top of the next pass does not take the refused
            // interruption for the end.
            sb_interrupt = false;
        }
    }
}

}  // namespace tavo::compile
