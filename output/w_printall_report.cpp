/*
 * Builds an options window for printing or saving a batch of reports, adapts it to the mode its
 * opener passes, and fills the year list from the database. The constructor creates and lays out
 * the controls, onOpen applies the mode and posts Ue_PostOpen, and ue_postopen runs the query.
 * dirs_ ties lb_dir and st_path together: a double click enters a folder, and wf_save_defname
 * takes that folder as its destination. st_mess is shared by the focus hints and the save
 * messages, so the latest one replaces the other.
 */
#include "output/w_printall_report.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <map>

#include "output/rules.h"
#include "platform/db/text.h"
#include "platform/layout/saveas.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_services.h"

namespace tavo::output {

namespace {
// Typed text is accepted but not added to the list. A filled combo box would otherwise show its
// first item, so the index is put back to -1 and the box starts blank.
QComboBox* editable(ui::Window& w, const char* name, std::initializer_list<const char*> items = {}) {
    auto* c = w.make<QComboBox>(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    for (const char* i : items) c->addItem(QString::fromLatin1(i));
    c->setCurrentIndex(-1);
    return c;
}
}  // namespace

w_printall_report::w_printall_report(rt::Context& ctx) : ui::Window(ctx, "w_printall_report", ui::Kind::Response) {
    setWindowTitle(QStringLiteral("KARVO- R e p o r t s"));
    cbx_defname = make<QCheckBox>("cbx_defname", QStringLiteral("De&fault Names"));
    cbx_defname->setChecked(true);
    st_6 = make<QLabel>("st_6", QStringLiteral("Destination Directory :"));
    st_5 = make<QLabel>("st_5", QStringLiteral("&Directory..."));
    st_path = make<QLabel>("st_path");
    st_path->setFrameShape(QFrame::Box);
    lb_dir = make<QListWidget>("lb_dir");
    lb_dir->setEnabled(false);
    st_5->setBuddy(lb_dir);
    st_4 = make<QLabel>("st_4", QStringLiteral("Zoom"));
    rb_2 = make<QRadioButton>("rb_2", QStringLiteral("&75%"));
    rb_2->setChecked(true);
    rb_1 = make<QRadioButton>("rb_1", QStringLiteral("&50%"));
    ddlb_pwhat = editable(*this, "ddlb_pwhat",
                          {"1 - All single year reports", "2 - Summary & indicators", "3 - School information",
                           "4 - Enrolment reports", "5 - Teachers reports", "6 - Cluster information",
                           "7 - All Time Series Reports", "8 - Time Series General", "9 - Time Series Enrolment"});
    ddlb_year = editable(*this, "ddlb_year");
    ddlb_phase = editable(*this, "ddlb_phase");
    st_1 = make<QLabel>("st_1", QStringLiteral("&Year"));
    st_2 = make<QLabel>("st_2", QStringLiteral("&Phase"));
    st_3 = make<QLabel>("st_3", QStringLiteral("&Category"));
    ddlb_cat = editable(*this, "ddlb_cat", {"1 - Primary", "2 - Upper Primary", "3 - Others"});
    st_1->setBuddy(ddlb_year);
    st_2->setBuddy(ddlb_phase);
    st_3->setBuddy(ddlb_cat);
    cbx_process = make<QCheckBox>("cbx_process", QStringLiteral("Show Proc&essing"));
    cbx_process->setEnabled(false);
    cbx_pause = make<QCheckBox>("cbx_pause", QStringLiteral("Pause after each &Report"));
    st_mess = make<QLabel>("st_mess");
    st_mess->setFrameShape(QFrame::Box);
    cb_close = make<QPushButton>("cb_close", QStringLiteral("C&lose"));
    cb_start = make<QPushButton>("cb_start", QStringLiteral("&Start"));
    cb_start->setEnabled(false);
    cb_start->setDefault(true);
    dw_1 = make<ui::ReportControl>("dw_1", ctx);
    gb_2 = make<QGroupBox>("gb_2", QStringLiteral("Print &Which Reports..."));
    gb_arguments = make<QGroupBox>("gb_arguments", QStringLiteral("Arguments..."));
    gb_1 = make<QGroupBox>("gb_1", QStringLiteral("Report Settings..."));
    // Needs lb_dir and st_path to exist already; the double-click handler, onOpen and
    // wf_save_defname all go through this one object.
    dirs_ = std::make_unique<DirList>(lb_dir, st_path);

    // The report area on top; under it the three groups side by side, the destination, the
    // buttons and the status line.
    auto* settings = new QGridLayout(gb_1);
    settings->addWidget(cbx_pause, 0, 0, 1, 2);
    settings->addWidget(cbx_process, 1, 0, 1, 2);
    settings->addWidget(cbx_defname, 2, 0, 1, 2);
    settings->addWidget(st_4, 3, 0);
    // Laying both buttons out in gb_1 makes it their common parent, which is what lets 75% and 50%
    // exclude each other.
    settings->addWidget(rb_2, 3, 1);
    settings->addWidget(rb_1, 4, 1);
    auto* args = new QGridLayout(gb_arguments);
    args->addWidget(st_1, 0, 0);
    args->addWidget(ddlb_year, 0, 1);
    args->addWidget(st_2, 1, 0);
    args->addWidget(ddlb_phase, 1, 1);
    args->addWidget(st_3, 2, 0);
    args->addWidget(ddlb_cat, 2, 1);
    args->addWidget(st_5, 0, 2);
    args->addWidget(lb_dir, 1, 2, 3, 1);
    auto* which = new QVBoxLayout(gb_2);
    which->addWidget(ddlb_pwhat);
    which->addStretch(1);
    // The row layouts start without a parent; box adopts them and places their widgets in the
    // window when addLayout runs.
    auto* groups = new QHBoxLayout;
    groups->addWidget(gb_1);
    groups->addWidget(gb_arguments, 1);
    groups->addWidget(gb_2);
    auto* dest = new QHBoxLayout;
    dest->addWidget(st_6);
    dest->addWidget(st_path, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cb_start);
    buttons->addStretch(1);
    buttons->addWidget(cb_close);
    auto* box = new QVBoxLayout(this);
    // Only the report area has a stretch factor in this column, so extra height goes to it.
    box->addWidget(dw_1, 1);
    box->addLayout(groups);
    box->addLayout(dest);
    box->addLayout(buttons);
    box->addWidget(st_mess);
    dw_1->setMinimumHeight(260);
    lb_dir->setMinimumHeight(90);

    // The hints: a control's line when it gets the focus (rb_2 when clicked).
    for (QWidget* w : std::initializer_list<QWidget*>{lb_dir, rb_1, ddlb_pwhat, ddlb_year, ddlb_phase, ddlb_cat,
                                                      cb_close, cb_start})
        w->installEventFilter(this);
    onClicked(rb_2, [this] { st_mess->setText(QStringLiteral("Select Zoom...")); });
    connect(lb_dir, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // enter works with a list position, so the item is turned back into its row.
        runHandler("lb_dir::doubleclicked", [this, item] { (void)dirs_->enter(lb_dir->row(item)); });
    });
    // A report group chosen from the list (not typed) enables Start; nothing disables it again.
    connect(ddlb_pwhat, &QComboBox::activated, this, [this] {
        runHandler("ddlb_pwhat::selectionchanged", [this] {
            if (!listText(ddlb_pwhat).empty()) cb_start->setEnabled(true);
        });
    });
    onClicked(cb_start, [] {});  // the run has no behaviour
    onClicked(cb_close, [this] { close(); });
}

// Shows the hint for the control that received the focus. The lookup uses the object name, so a
// renamed control needs its key renamed as well, and a name without a key leaves the status line
// alone. The event goes on to the base class in every case, so the focus change itself is not held
// up here.
bool w_printall_report::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        static const std::map<std::string, const char*> hints = {
            {"lb_dir", "Select Directory..."}, {"rb_1", "Select Zoom..."},     {"ddlb_pwhat", "Select Report..."},
            {"ddlb_year", "Select Year..."},   {"ddlb_phase", "Select Phase..."}, {"ddlb_cat", "Select Category..."},
            {"cb_close", "Close..."},          {"cb_start", "Proceed..."}};
        if (auto it = hints.find(o->objectName().toStdString()); it != hints.end())
            st_mess->setText(QString::fromLatin1(it->second));
    }
    return ui::Window::eventFilter(o, e);
}

void w_printall_report::onOpen() {
    ui::f_center_screen(this);
    // The mode is the opener's: "P" prints, "S" saves (the old window always took "S").
    const std::string mode = message().text.value_or("");
    // With no text, or any other text, neither branch runs: the constructor's title stays, the
    // destination stays visible and lb_dir stays disabled.
    if (mode == "P") {
        setWindowTitle(QStringLiteral("Print Reports..."));
        st_6->hide();
        st_path->hide();
    } else if (mode == "S") {
        setWindowTitle(QStringLiteral("Save Reports..."));
        gb_2->setTitle(QStringLiteral("Save &Which Reports..."));
        lb_dir->setEnabled(true);
        st_6->show();
        st_path->show();
        // The folders start at the output folder; the program's current directory stays as it is.
        QDir().mkpath(QString::fromStdString(ui::outputDir()));
        dirs_->list(QString::fromStdString(ui::outputDir()), false);
    }
    post("Ue_PostOpen");
}

// Fills ddlb_year with the distinct years, trimmed. The query sets no order; that is left to
// addSorted.
void w_printall_report::ue_postopen() {
    ctx().ui.setPointer(rt::Pointer::HourGlass);
    for (const db::Values& r : db::rowsOf(ctx().tran_orcl, "SELECT DISTINCT Ac_Year FROM Tavo2k_Master"))
        addSorted(ddlb_year, QString::fromStdString(text::trim(r[0].toString())));
    // The first item added to an empty combo box becomes current, so the choice is cleared again.
    ddlb_year->setCurrentIndex(-1);
    ctx().tran_orcl.commitOrRollback();  // ends the read
    ctx().ui.setPointer(rt::Pointer::Arrow);
}

// The number only picks the file name: what is written is whatever dw_1 holds at the time, so the
// caller must have loaded the matching report before. The status line goes from "Saving" with the
// path to either "Ready" or the reason for the failure.
int w_printall_report::wf_save_defname(long long r_cd) {
    const std::string name = defaultReportName(r_cd);
    // A number without a name stops here, before a folder is worked out or a file touched.
    if (name.empty()) {
        st_mess->setText(QString::fromStdString("Report " + std::to_string(r_cd) + " has no default name: not saved"));
        return -1;
    }
    // The output folder stands in when dirs_ has no folder. A default name Abc in /out gives
    // /out/Abc.Psr.
    const std::string folder = dirs_->folder().isEmpty() ? ui::outputDir() : dirs_->folder().toStdString();
    const std::string path = QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(name + ".Psr")).toStdString();
    st_mess->setText(QString::fromStdString("Saving " + path));
    if (const Status saved = layout::writeReportFile(dw_1->store(), path); !saved.ok()) {
        st_mess->setText(QString::fromStdString("Not saved: " + saved.error()));
        return -1;
    }
    st_mess->setText(QStringLiteral("Ready"));
    return 1;
}

}  // namespace tavo::output
