/*
 * Builds and runs a dialog that picks a report, its level, place, year and selectors, then
 * previews or saves it as a batch. Choosing a row in dw_report decodes that report's argument
 * mask, which opens or closes the other controls and runs a level handler. The handlers keep their
 * choices in the shared globals, with the old... members holding values to restore. Save/View
 * checks year and format, puts list values back into the globals, then wf_printall turns them into
 * launch choices and batch options. The batch reports back through hooks for progress, preview,
 * pause and file name.
 */
#include "output/w_report_save.h"

#include <algorithm>
#include <cctype>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressDialog>
#include <QTimer>
#include <QVBoxLayout>

#include "output/rules.h"
#include "platform/db/text.h"
#include "platform/layout/saveas.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_services.h"
#include "predesigned/launch.h"
#include "predesigned/report_opt_karvo.h"

namespace tavo::output {

namespace {
QComboBox* list(ui::Window& w, const char* name, std::initializer_list<const char*> items = {}) {
    auto* c = w.make<QComboBox>(name);
    c->setEditable(false);
    c->setMinimumContentsLength(20);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (const char* i : items) c->addItem(QString::fromLatin1(i));
    // Adding the first item to an empty, non-editable QComboBox selects it, so the index goes back
    // to -1 after the items are in. Without this a list would show a value that no handler has
    // recorded.
    c->setCurrentIndex(-1);
    return c;
}
QLabel* label(ui::Window& w, const char* name, const char* text) {
    auto* l = w.make<QLabel>(name, QString::fromLatin1(text));
    l->setEnabled(false);
    return l;
}
}  // namespace

// The last two characters of the trimmed text are the group code, so both a list item and a bare
// code from phases.groups can be passed. "Group - 12" gives gphase "12" and selectedphase 12;
// "Group - 7" gives gphase " 7" and, after the trim, selectedphase 7. A code that is not all
// digits leaves selectedphase at the default of PhaseItem, and the digit test keeps std::stoi from
// throwing.
PhaseItem phaseItem(const std::string& text) {
    const std::string t = text::trim(text);
    if (t == "All") return {kPhaseAllItem, ""};
    PhaseItem p;
    p.gphase = t.size() > 2 ? t.substr(t.size() - 2) : t;
    const std::string digits = text::trim(p.gphase);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        p.selectedphase = std::stoi(digits);
    return p;
}

w_report_save::w_report_save(rt::Context& ctx)
    : ui::Window(ctx, "w_report_save", ui::Kind::Response), tpl(*this, ddlb_blk) {
    setWindowTitle(QStringLiteral("Save reports"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no control menu
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    // The labels made by label() are disabled, so this Disabled colour is the one their text is
    // drawn in on the grey window.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 110, 110));
    setPalette(pal);
    setAutoFillBackground(true);

    // The 56 controls in their creation order.
    ddlb_saveas = list(*this, "ddlb_saveas");
    // The order of these names matters: ddlb_saveas_selectionchanged stores the position plus one
    // in g.tpos, and that number is later cast to layout::SaveAsType. A sorted or filtered list
    // would select another format than the one shown.
    for (const std::string& n : layout::saveAsNames()) ddlb_saveas->addItem(QString::fromStdString(n));
    ddlb_saveas->setCurrentIndex(-1);
    ddlb_saveas->setEnabled(false);
    cbx_defname = make<QCheckBox>("cbx_defname", QStringLiteral("De&fault Names"));
    cbx_defname->setChecked(true);
    st_dest = label(*this, "st_dest", "Destination Directory :");
    st_path = label(*this, "st_path", "");
    st_path->setFrameShape(QFrame::Box);
    lb_dir = make<QListWidget>("lb_dir");
    lb_dir->setEnabled(false);
    cbx_print = make<QCheckBox>("cbx_print", QStringLiteral("&Save as"));
    st_6 = label(*this, "st_6", "(Secs.)");
    sle_pause = make<QLineEdit>("sle_pause");
    sle_pause->setEnabled(false);
    sle_pause->setMaximumWidth(50);
    cbx_pause = make<QCheckBox>("cbx_pause", QStringLiteral("&Pause"));
    cbx_prev = make<QCheckBox>("cbx_prev", QStringLiteral("&Preview"));
    cbx_tch = make<QCheckBox>("cbx_tch", QStringLiteral("&Save all"));
    cbx_phase = make<QCheckBox>("cbx_phase", QStringLiteral("&Save all"));
    cbx_rur = make<QCheckBox>("cbx_rur", QStringLiteral("&Save all"));
    cbx_cat = make<QCheckBox>("cbx_cat", QStringLiteral("&Save all"));
    cbx_mgt = make<QCheckBox>("cbx_mgt", QStringLiteral("&Save all"));
    for (QCheckBox* b : {cbx_tch, cbx_phase, cbx_rur, cbx_cat, cbx_mgt}) b->setEnabled(false);
    st_phase = label(*this, "st_phase", "&Group");
    ddlb_phase = list(*this, "ddlb_phase");
    ddlb_phase->setEnabled(false);
    st_tchcat2 = label(*this, "st_tchcat2", "category ");
    st_tchcat1 = label(*this, "st_tchcat1", "&Teacher ");
    ddlb_tchcat = list(*this, "ddlb_tchcat",
                       {"1 - Head teacher", "2 - Acting head teacher", "3 - Teacher", "4 - Para teacher",
                        "5 - Part time teacher", "6 - Community teacher", "7 - Language teacher", "8 - Others",
                        "9 - All"});
    ddlb_tchcat->setEnabled(false);
    for (QWidget* h : std::initializer_list<QWidget*>{cbx_tch, st_tchcat2, st_tchcat1, ddlb_tchcat}) h->hide();
    rb_blk2 = make<QRadioButton>("rb_blk2", QStringLiteral("&Block"));
    rb_dist2 = make<QRadioButton>("rb_dist2", QStringLiteral("&District"));
    rb_stat2 = make<QRadioButton>("rb_stat2", QStringLiteral("&State"));
    rb_stat2->setChecked(true);
    // The level buttons stay closed until dw_report_rowfocuschanged opens the ones that the chosen
    // report's mask offers.
    for (QRadioButton* r : {rb_blk2, rb_dist2, rb_stat2}) r->setEnabled(false);
    st_rururb = label(*this, "st_rururb", "&Rural/Urban");
    ddlb_rururb = list(*this, "ddlb_rururb", {"1 - Rural", "2 - Urban", "3 - All"});
    st_5 = label(*this, "st_5", "&District");
    tpl.make("rb_sch")->hide();
    st_2 = label(*this, "st_2", "&Block");
    tpl.make("ddlb_lang")->hide();
    tpl.make("dw_blk")->hide();
    st_4 = label(*this, "st_4", "&Management");
    ddlb_mgt = list(*this, "ddlb_mgt",
                    {"1 - Department of Education", "2 - Tribal Welfare Department", "3 - Local Body",
                     "4 - Private Aided", "5 - Private Unaided", "6 - Others", "7 - All"});
    tpl.make("mle_1");
    ddlb_cat = list(*this, "ddlb_cat", {"1 - Primary", "2 - Upper Primary", "3 - Total Elementary", "4 - All"});
    st_3 = label(*this, "st_3", "&School stage");
    st_1 = label(*this, "st_1", "&Academic year");
    ddlb_year = list(*this, "ddlb_year");
    tpl.make("cb_2")->hide();
    tpl.make("cb_1");
    // The caption says what the button does: "&Save" once "&Save as" is ticked, "&View" until then.
    cb_show = make<QPushButton>("cb_show", cbx_print->isChecked() ? QStringLiteral("&Save") : QStringLiteral("&View"));
    cb_show->setDefault(true);
    tpl.make("cb_close");
    tpl.make("p_1");
    gb_6 = make<QGroupBox>("gb_6", QStringLiteral("Level"));
    tpl.make("gb_1");
    gb_arguments = make<QGroupBox>("gb_arguments", QStringLiteral("Arguments"));
    tpl.make("rb_cls")->hide();
    ddlb_blk = list(*this, "ddlb_blk");
    ddlb_blk->setEnabled(false);
    ddlb_dist = list(*this, "ddlb_dist");
    ddlb_dist->setEnabled(false);
    gb_4 = make<QGroupBox>("gb_4");
    dw_report = make<ui::ReportControl>("dw_report", ctx);
    tab_1 = make<QTabBar>("tab_1");
    for (const char* t : {"Single year     ", "Time series ", "     Village         ", "     Cluster     "})
        tab_1->addTab(QString::fromLatin1(t));
    tab_1->setTabToolTip(0, QStringLiteral("Single Year Reports"));
    tab_1->setTabToolTip(1, QStringLiteral("Time Series Reports"));
    // The third and fourth tabs are only hidden, so the first two keep the indexes 0 and 1 on
    // which tab_1_clicked, cb_show_clicked and wf_printall rely.
    tab_1->setTabVisible(2, false);
    tab_1->setTabEnabled(2, false);
    tab_1->setTabVisible(3, false);
    tab_1->setExpanding(false);
    gb_3 = make<QGroupBox>("gb_3", QStringLiteral("Report Level"));
    mle_desc = make<QPlainTextEdit>("mle_desc");
    mle_desc->setReadOnly(true);
    gb_2 = make<QGroupBox>("gb_2", QStringLiteral("Description"));
    dw_1 = make<ui::ReportControl>("dw_1", ctx);
    gb_5 = make<QGroupBox>("gb_5", QStringLiteral("&Directory"));
    // DirList works on lb_dir and st_path, so it can be built only once both widgets exist.
    dirs_ = std::make_unique<DirList>(lb_dir, st_path);
    // The selectors show the "All" entry the run starts from.
    for (QComboBox* c : {ddlb_mgt, ddlb_cat, ddlb_rururb, ddlb_tchcat}) c->setCurrentIndex(c->count() - 1);
    st_5->setBuddy(ddlb_dist);
    st_2->setBuddy(ddlb_blk);
    st_4->setBuddy(ddlb_mgt);
    st_3->setBuddy(ddlb_cat);
    st_1->setBuddy(ddlb_year);
    st_rururb->setBuddy(ddlb_rururb);
    st_phase->setBuddy(ddlb_phase);

    // Left: the family tabs over the report list, the destination. Right: level, places,
    // arguments, output options, the description or the report area, the buttons.
    auto* reports = new QVBoxLayout(gb_3);
    reports->addWidget(tab_1);
    reports->addWidget(dw_report, 1);
    auto* dest = new QGridLayout(gb_5);
    dest->addWidget(lb_dir, 0, 0, 3, 1);
    dest->addWidget(cbx_defname, 0, 1);
    dest->addWidget(st_dest, 1, 1);
    dest->addWidget(st_path, 2, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(gb_3, 1);
    left->addWidget(gb_5);
    auto* levels = new QHBoxLayout(gb_6);
    // Adding the buttons to the layout of gb_6 makes gb_6 their parent. Qt keeps radio buttons
    // exclusive among those of one parent, so these three exclude each other and nothing else.
    for (QRadioButton* r : {rb_stat2, rb_dist2, rb_blk2}) levels->addWidget(r);
    auto* places = new QGridLayout(gb_4);
    places->addWidget(st_5, 0, 0);
    places->addWidget(ddlb_dist, 0, 1);
    places->addWidget(st_2, 1, 0);
    places->addWidget(ddlb_blk, 1, 1);
    auto* args = new QGridLayout(gb_arguments);
    int row = 0;
    auto argRow = [&](QWidget* l, QComboBox* c, QCheckBox* all) {
        args->addWidget(l, row, 0);
        args->addWidget(c, row, 1);
        if (all) args->addWidget(all, row, 2);
        ++row;
    };
    argRow(st_1, ddlb_year, nullptr);
    argRow(st_4, ddlb_mgt, cbx_mgt);
    argRow(st_3, ddlb_cat, cbx_cat);
    argRow(st_rururb, ddlb_rururb, cbx_rur);
    argRow(st_phase, ddlb_phase, cbx_phase);
    auto* tchLabel = new QVBoxLayout;
    tchLabel->setSpacing(0);
    tchLabel->addWidget(st_tchcat1);
    tchLabel->addWidget(st_tchcat2);
    args->addLayout(tchLabel, row, 0);
    args->addWidget(ddlb_tchcat, row, 1);
    args->addWidget(cbx_tch, row, 2);
    auto* output = new QHBoxLayout;
    output->addWidget(cbx_prev);
    output->addWidget(cbx_print);
    output->addWidget(ddlb_saveas);
    output->addWidget(cbx_pause);
    output->addWidget(sle_pause);
    output->addWidget(st_6);
    output->addStretch(1);
    // Page 0 is the description and page 1 is dw_1. The pausing hook in wf_printall takes dw_1 out
    // and puts it back at index 1, so the order here and there must agree.
    descOrReport_ = new QStackedWidget(gb_2);
    descOrReport_->addWidget(mle_desc);
    descOrReport_->addWidget(dw_1);
    auto* desc = new QVBoxLayout(gb_2);
    desc->addWidget(descOrReport_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cb_show);
    buttons->addWidget(tpl.cb_close);
    auto* right = new QVBoxLayout;
    right->addWidget(gb_6);
    right->addWidget(gb_4);
    right->addWidget(gb_arguments);
    right->addLayout(output);
    right->addWidget(gb_2, 1);
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    dw_report->setMinimumSize(340, 300);
    dw_1->setMinimumHeight(180);

    // Handlers.
    auto onPick = [this](QComboBox* c, std::function<void()> body) {
        const std::string event = c->objectName().toStdString() + "::selectionchanged";
        // The activated signal comes only from a choice by the user, not from setCurrentIndex.
        // Code that fills a list or preselects an item therefore does not run the handler, and has
        // to set the matching globals itself, as ddlb_dist_selectionchanged does for the block.
        connect(c, &QComboBox::activated, this, [this, event, body] { runHandler(event, body); });
    };
    onPick(ddlb_saveas, [this] { ddlb_saveas_selectionchanged(); });
    onPick(ddlb_dist, [this] { ddlb_dist_selectionchanged(); });
    onPick(ddlb_blk, [this] { ddlb_blk_selectionchanged(); });
    onPick(ddlb_year, [this] { ddlb_year_selectionchanged(); });
    onPick(ddlb_phase, [this] { ddlb_phase_selectionchanged(); });
    for (QComboBox* c : {ddlb_mgt, ddlb_cat, ddlb_rururb, ddlb_tchcat}) onPick(c, [this, c] { selectorChanged(c); });
    onClicked(cbx_print, [this] { cbx_print_clicked(); });
    onClicked(cbx_pause, [this] { cbx_pause_clicked(); });
    onClicked(cbx_prev, [this] { cbx_prev_clicked(); });
    for (QCheckBox* b : {cbx_mgt, cbx_cat, cbx_rur, cbx_tch, cbx_phase}) onClicked(b, [this, b] { allBoxClicked(b); });
    // The numbers 1, 2 and 3 are the values of level: state, district and block. A click signal
    // does not follow from setChecked, so dw_report_rowfocuschanged calls levelClicked itself
    // after checking a button.
    onClicked(rb_stat2, [this] { levelClicked(1); });
    onClicked(rb_dist2, [this] { levelClicked(2); });
    onClicked(rb_blk2, [this] { levelClicked(3); });
    // Qt sends editingFinished on Return as well as on loss of focus, so the pause text can be
    // checked while the field still has the focus.
    connect(sle_pause, &QLineEdit::editingFinished, this,
            [this] { runHandler("sle_pause::losefocus", [this] { sle_pause_losefocus(); }); });
    connect(lb_dir, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        runHandler("lb_dir::doubleclicked", [this, item] { (void)dirs_->enter(lb_dir->row(item)); });
    });
    connect(dw_report, &ui::ReportControl::rowFocusChanged, this, [this](long long r) {
        runHandler("dw_report::rowfocuschanged", [this, r] { dw_report_rowfocuschanged(r); });
    });
    // The signal counts tabs from 0 and the handler from 1. A click beside the tabs arrives as -1,
    // becomes 0 and is ignored there. The signal also comes for the tab that is already current,
    // which loads its report list again.
    connect(tab_1, &QTabBar::tabBarClicked, this, [this](int index) {
        runHandler("tab_1::clicked", [this, index] { tab_1_clicked(index + 1); });
    });
    onClicked(cb_show, [this] { cb_show_clicked(); });
    // QComboBox has no signal for gaining focus, so eventFilter watches for it.
    ddlb_dist->installEventFilter(this);

    // The tab order of the design; the check boxes and radio buttons are outside it.
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{cbx_defname, cbx_print, cbx_pause, cbx_prev, cbx_tch, cbx_phase,
                                                 cbx_rur, cbx_cat, cbx_mgt, rb_blk2, rb_dist2, rb_stat2})
        b->setFocusPolicy(Qt::ClickFocus);
    const std::initializer_list<QWidget*> order = {
        tab_1,  dw_report, ddlb_mgt,  ddlb_year, ddlb_cat, ddlb_rururb, ddlb_phase, ddlb_tchcat, ddlb_saveas,
        lb_dir, sle_pause, ddlb_dist, ddlb_blk,  mle_desc, dw_1,        cb_show,    tpl.cb_close};
    // setTabOrder links one pair at a time, so the chain is built from each widget and its
    // successor. The loop stops one short of the end, because the last widget has no successor.
    for (auto it = order.begin(); it + 1 != order.end(); ++it) setTabOrder(*it, *(it + 1));
    // The designed size, not resizable.
    setFixedSize(unitsToPixelsX(3260), unitsToPixelsY(2289));
}

// The lists are filled in the posted event, not here. Until ue_postopen has run, the year and
// group lists are empty and the directory list is disabled.
void w_report_save::onOpen() {
    ui::f_center_screen(this);
    post("Ue_PostOpen");
}

void w_report_save::ue_postopen() {
    rt::Globals& g = ctx().g;
    ctx().ui.setPointer(rt::Pointer::HourGlass);
    lb_dir->setEnabled(true);
    st_dest->show();
    st_path->show();
    // The destinations start at the output folder; the program's current directory stays.
    QDir().mkpath(QString::fromStdString(ui::outputDir()));
    dirs_->list(QString::fromStdString(ui::outputDir()), false);
    for (const db::Values& r : db::rowsOf(ctx().tran_orcl, "SELECT DISTINCT Ac_Year FROM KARVO_KeyVar"))
        addSorted(ddlb_year, QString::fromStdString(text::trim(r[0].toString())));
    // No year is preselected: choosing one is what sets g.isyear and counts the changed records,
    // and cb_show_clicked needs both for its check.
    ddlb_year->setCurrentIndex(-1);
    // The groups are kept in the phases member because batchOptions later needs the codes as they
    // were read, to turn the number chosen back into a code.
    phases = predesigned::batch::readPhases(ctx().tran_orcl);
    g.totalphase = phases.totalphase;
    for (const std::string& p : phases.groups) ddlb_phase->addItem(QString::fromStdString("Group - " + p));
    ddlb_phase->addItem(QStringLiteral("All"));
    // "All" is added last, so the last index selects it. This agrees with the empty g.gphase and
    // with kPhaseAllItem in g.selectedphase, both set further down; the three have to change
    // together.
    ddlb_phase->setCurrentIndex(ddlb_phase->count() - 1);
    ctx().tran_orcl.commitOrRollback();  // ends the reads
    g.isblk = "00";
    // The arguments 1 and 49 of the Retrieve are the pair that tab_1_clicked passes for the first
    // tab, so the dialog opens on the list belonging to the tab shown.
    dw_report->setDataObject("Dw_Rep_Opt");
    dw_report->SetTransObject(ctx().tran_orcl);
    (void)dw_report->Retrieve({db::Value(std::int64_t{1}), db::Value(std::int64_t{49})});
    ctx().tran_orcl.commitOrRollback();
    g.flagvil = 0;
    ddlb_year->setFocus();
    ctx().ui.setPointer(rt::Pointer::Arrow);
    g.flagphase = 0;
    g.flagsingle = 1;
    g.gphase = "";
    // The value lists show their "All" item: the globals hold the values shown.
    g.iimgt = oldmgt, g.iicat = oldcat, g.iirur = oldrur, g.iitchcat = oldtchcat;
    g.iiphase = kPhaseOne;
    g.selectedphase = oldphase = kPhaseAllItem;
}

// ---- options ----

void w_report_save::ddlb_saveas_selectionchanged() {
    if (!cbx_print->isChecked()) return;
    tformat = text::trim(ddlb_saveas->currentText().toStdString());
    // Positions count from 1 here: the first name gives 1, and no selection gives -1 + 1 = 0,
    // which cb_show_clicked counts as an unsupported format.
    ctx().g.tpos = ddlb_saveas->findText(ddlb_saveas->currentText()) + 1;
}

void w_report_save::cbx_print_clicked() {
    const bool on = cbx_print->isChecked();
    cb_show->setText(on ? QStringLiteral("&Save") : QStringLiteral("&View"));
    ddlb_saveas->setEnabled(on);
}

void w_report_save::cbx_pause_clicked() {
    sle_pause->setEnabled(cbx_pause->isChecked());
    if (cbx_pause->isChecked()) sle_pause->setFocus();
}

// Only a text that pauseSeconds accepts replaces pausetime. After a refused text the earlier
// number stays in the member, and batchOptions decides from the text itself whether to use it.
void w_report_save::sle_pause_losefocus() {
    if (const auto s = pauseSeconds(sle_pause->text().toStdString())) {
        pausetime = *s;
        return;
    }
    ctx().ui.messageBox(ctx().g.modname, kPauseMessage);
}

void w_report_save::cbx_prev_clicked() {
    const bool on = cbx_prev->isChecked();
    descOrReport_->setCurrentWidget(on ? static_cast<QWidget*>(dw_1) : mle_desc);
    gb_2->setTitle(on ? QStringLiteral("Print preview") : QStringLiteral("Description"));
}

// The group box differs from the other four: its mark goes into g.iiphase while the group number
// stays in g.selectedphase. For the others one global carries either the value or the mark. With
// management 3 chosen, ticking cbx_mgt stores 3 in oldmgt and puts kMgtMark in g.iimgt; unticking
// it then copies the 3 back.
void w_report_save::allBoxClicked(QCheckBox* box) {
    rt::Globals& g = ctx().g;
    const bool on = box->isChecked();
    if (box == cbx_phase) {
        ddlb_phase->setEnabled(!on);
        if (on) {
            oldphase = g.selectedphase;
            g.iiphase = kPhaseEvery;
        } else {
            g.selectedphase = oldphase;
            g.iiphase = kPhaseOne;
        }
        return;
    }
    // Ticked, the list's value is kept and its global holds the mark; unticked, the value is back.
    struct Box {
        QCheckBox* box;
        QComboBox* list;
        // The global and its kept value are references, so the loop below changes the real globals
        // and members through the table. Copies here would leave the run with the previous
        // selection.
        std::optional<std::int32_t>& global;
        std::optional<std::int32_t>& old;
        std::int32_t mark;
    };
    const Box boxes[] = {{cbx_mgt, ddlb_mgt, g.iimgt, oldmgt, kMgtMark},
                         {cbx_cat, ddlb_cat, g.iicat, oldcat, kCatMark},
                         {cbx_rur, ddlb_rururb, g.iirur, oldrur, kRurMark},
                         {cbx_tch, ddlb_tchcat, g.iitchcat, oldtchcat, kTchMark}};
    for (const Box& b : boxes) {
        if (b.box != box) continue;
        b.list->setEnabled(!on);
        if (on) {
            b.old = b.global;
            b.global = b.mark;
        } else {
            b.global = b.old;
        }
    }
}

// ---- level and place ----

int w_report_save::currentCode() const {
    const long long row = dw_report->GetRow();
    if (row < 1 || row > dw_report->RowCount()) return repcode;
    return static_cast<int>(dw_report->store().getItem(row, "rep_code").toInt());
}

// The test reads the members repcode and level, so callers that pass true must set both first, as
// rb_stat2_clicked and rb_dist2_clicked do. With false the test is skipped, which is why
// rb_blk2_clicked may call this before it updates repcode.
void w_report_save::phaseControls(bool on) {
    // A group is offered only where the report's layout takes one (a group chosen for a report
    // without it would change nothing in the run).
    on = on && predesigned::batch::splitOf(repcode, level).phase;
    ddlb_phase->setEnabled(on);
    cbx_phase->setEnabled(on);
    ctx().g.flagphase = on ? 1 : 0;
}

// The first district after sorting is selected and its four-character code goes into g.isdistcd at
// once, because a selection made in code runs no handler. blockFill reads that global, so this has
// to run before it. With no districts the code becomes empty.
void w_report_save::districtFill() {
    ddlb_dist->clear();
    for (const db::Values& r : db::rowsOf(ctx().tran_orcl, "SELECT DISTINCT DistName, DistCd FROM KARVO_District"))
        addSorted(ddlb_dist, QString::fromStdString(placeItem(text::trim(r[1].toString()), text::trim(r[0].toString()))));
    ctx().tran_orcl.commitOrRollback();
    ddlb_dist->setCurrentIndex(ddlb_dist->count() > 0 ? 0 : -1);
    const std::string first = listText(ddlb_dist);
    ctx().g.isdistcd = first.substr(0, std::min<size_t>(4, first.size()));
}

// Blocks belong to a district by the first four characters of their code: district "0102" takes
// block "010203". The items are added to whatever the list holds, so callers clear it first.
void w_report_save::addBlocks(const std::string& district) {
    for (const db::Values& r :
         db::rowsOf(ctx().tran_orcl, "SELECT DISTINCT BlkName, BlkCd FROM KARVO_Block WHERE SUBSTR(BlkCd, 1, 4) = :d",
                    {db::Value(district)}))
        addSorted(ddlb_blk, QString::fromStdString(placeItem(text::trim(r[1].toString()), text::trim(r[0].toString()))));
    ctx().tran_orcl.commitOrRollback();
}

// The list is cleared before the district is checked, so a false result leaves it empty. True
// means only that a district was known: if it has no blocks, the list is empty with index -1.
bool w_report_save::blockFill() {
    ddlb_blk->clear();
    const std::string tdistcd = ctx().g.isdistcd.value_or("");
    if (tdistcd.empty()) return false;
    addBlocks(tdistcd);
    ddlb_blk->setCurrentIndex(ddlb_blk->count() > 0 ? 0 : -1);
    return true;
}

namespace {
// Takes the rest of the text from a position counted from 1, or "" when the text is shorter. In
// "0102 - North" the name starts at position 8, after four digits and " - "; in "010203 - East" it
// starts at 10. Position 0 must not be passed, since position - 1 would wrap round.
std::string from(const std::string& s, size_t position) { return s.size() >= position ? s.substr(position - 1) : ""; }
}  // namespace

void w_report_save::levelClicked(int lvl) {
    if (lvl == 1) rb_stat2_clicked();
    if (lvl == 2) rb_dist2_clicked();
    if (lvl == 3) rb_blk2_clicked();
}

// The level and the report code are set before phaseControls, which depends on both. Closing the
// district list also has a later effect: the district and block handlers take a disabled list as
// the sign that it must be filled again. The "00" in g.isblk stands for no block, and wf_printall
// drops it.
void w_report_save::rb_stat2_clicked() {
    rt::Globals& g = ctx().g;
    level = 1;
    g.iilevel = 1;
    rb_stat2->setChecked(true);
    g.gdist = std::string();
    g.flagstat = 1, g.flagdist = 0, g.flagblk = 0;
    g.isblk = std::string("00");
    ddlb_blk->setEnabled(false);
    ddlb_dist->setEnabled(false);
    repcode = currentCode();
    g.repcode = repcode;
    if (g.flagsingle == 1) phaseControls(!LevelCodes::statePhaseless(repcode));
}

void w_report_save::rb_dist2_clicked() {
    rt::Globals& g = ctx().g;
    level = 2;
    g.iilevel = 2;
    g.flagstat = 0, g.flagdist = 1, g.flagblk = 0;
    rb_dist2->setChecked(true);
    g.isblk = std::string("00");
    ddlb_blk->setEnabled(false);
    repcode = currentCode();
    g.repcode = repcode;
    if (LevelCodes::districtListed(repcode)) {
        phaseControls(false);
        // A disabled district list means that it has not been filled for this use yet. When it is
        // already open it is left alone, so a district chosen earlier survives a second click or a
        // switch between the levels.
        if (!ddlb_dist->isEnabled()) {
            districtFill();
            if (blockFill()) {
                g.distname = from(listText(ddlb_dist), 8);
                ddlb_blk->setEnabled(false);
            }
        }
        ddlb_dist->setEnabled(true);
    } else if (g.flagsingle == 1) {
        phaseControls(true);
    } else {
        ddlb_phase->setEnabled(false);
        cbx_phase->setEnabled(false);
    }
}

// Reports that take no block list leave early, with the place lists as they were. For the others
// the districts are filled first, then the blocks of the first district, whose first block is
// recorded in g.isblk and g.blkname. The block list stays closed at this point;
// ddlb_dist_selectionchanged opens it for reports that take a block.
void w_report_save::rb_blk2_clicked() {
    rt::Globals& g = ctx().g;
    level = 3;
    g.iilevel = 3;
    g.flagstat = 0, g.flagdist = 0, g.flagblk = 1;
    rb_blk2->setChecked(true);
    phaseControls(false);
    repcode = currentCode();
    g.repcode = repcode;
    if (!LevelCodes::blockListed(repcode)) return;
    if (!ddlb_dist->isEnabled()) {
        districtFill();
        if (!ddlb_blk->isEnabled() && blockFill()) {
            const std::string first = listText(ddlb_blk);
            g.isblk = first.substr(0, std::min<size_t>(6, first.size()));
            ddlb_blk->setEnabled(false);
            g.blkname = from(first, 10);
        }
    }
    ddlb_dist->setEnabled(true);
}

void w_report_save::ddlb_dist_selectionchanged() {
    rt::Globals& g = ctx().g;
    const std::string text = listText(ddlb_dist);
    const std::string tdistcd = text.substr(0, std::min<size_t>(4, text.size()));
    g.distname = from(text, 8);
    g.isdistcd = tdistcd;
    if (text.empty()) {
        ctx().ui.messageBox("Warning", "Please select a district.");
        ddlb_dist->setFocus();
    }
    if (tdistcd.empty()) {
        ctx().ui.messageBox("Warning...", "Please select a District.");
        return;
    }
    // Outside the block level, or for a report whose blocks are not refilled, the district code
    // and name stored above are all that is needed.
    if (g.flagblk != 1 || !LevelCodes::blockRefilled(repcode)) return;
    ddlb_blk->clear();
    addBlocks(tdistcd);
    ddlb_blk->setCurrentIndex(-1);
    if (!LevelCodes::blockTaken(repcode)) return;  // the run takes the district: the list stays closed
    // The first block is preselected in code, which runs no handler, so its code and name are
    // stored here by hand: "010203 - East" gives g.isblk "010203" and g.blkname "East". Otherwise
    // the globals would still hold a block of the previous district.
    ddlb_blk->setEnabled(true);
    ddlb_blk->setCurrentIndex(ddlb_blk->count() > 0 ? 0 : -1);
    const std::string first = listText(ddlb_blk);
    g.isblk = first.substr(0, std::min<size_t>(6, first.size()));
    g.blkname = from(first, 10);
}

void w_report_save::ddlb_blk_selectionchanged() {
    rt::Globals& g = ctx().g;
    const std::string text = listText(ddlb_blk);
    const std::string code = text.substr(0, std::min<size_t>(6, text.size()));
    g.blkname = from(text, 10);
    g.isblk = code;
    if (text.empty()) {
        ctx().ui.messageBox("Warning", "Please select a block.");
        ddlb_blk->setFocus();
    }
    if (code.empty()) ctx().ui.messageBox("Warning...", "Please select a Block.");
}

void w_report_save::blockListGuard() {
    if (ctx().g.flagblk != 1) ddlb_blk->setEnabled(false);
}

bool w_report_save::eventFilter(QObject* o, QEvent* e) {
    if (o == ddlb_dist && e->type() == QEvent::FocusIn)
        runHandler("ddlb_dist::getfocus", [this] { blockListGuard(); });
    // The event goes on to the base class whether it was handled or not, so the list still
    // receives its focus.
    return ui::Window::eventFilter(o, e);
}

// ---- the template's window events ----

void w_report_save::ue_callreport() {
    const long long row = dw_report->GetRow();
    const int rep_cd = row >= 1 && row <= dw_report->RowCount()
                           ? static_cast<int>(dw_report->store().getItem(row, "rep_code").toInt())
                           : 0;
    tpl.callReport(rep_cd);
}

void w_report_save::ue_checkbit() { (void)wf_checkbit(ctx().g.isyear.value_or("")); }

int w_report_save::wf_checkbit(const std::string& tyear) { return OptionTemplate::wf_checkbit(ctx().tran_orcl, tyear); }

// ---- values ----

void w_report_save::selectorChanged(QComboBox* c) {
    const std::string t = listText(c);
    if (t.empty()) return c->setFocus();
    const int v = leadingDigit(t);
    rt::Globals& g = ctx().g;
    if (c == ddlb_mgt) g.iimgt = oldmgt = v;
    if (c == ddlb_cat) g.iicat = oldcat = v;
    if (c == ddlb_rururb) g.iirur = oldrur = v;
    if (c == ddlb_tchcat) g.iitchcat = oldtchcat = v;
}

// A choice from the list ends the every-group mode by setting kPhaseOne. "Group - 12" stores 12 in
// g.selectedphase and oldphase, while "All" stores kPhaseAllItem with an empty g.gphase. That is
// one run with no single group, which differs from kPhaseEvery, the mark of the ticked box.
void w_report_save::ddlb_phase_selectionchanged() {
    const std::string t = listText(ddlb_phase);
    if (t.empty()) return ddlb_phase->setFocus();
    rt::Globals& g = ctx().g;
    g.iiphase = kPhaseOne;
    const PhaseItem p = phaseItem(t);
    g.gphase = p.gphase;
    g.selectedphase = p.selectedphase;
    oldphase = g.selectedphase;
}

// The count is kept in tchkbit and used again by cb_show_clicked for the single-year tab. It is
// empty when the count failed, which is not the same as 0, the result for a year without changed
// records.
void w_report_save::ddlb_year_selectionchanged() {
    const std::string year = listText(ddlb_year);
    if (year.empty()) return ddlb_year->setFocus();
    ctx().g.isyear = year;
    // A count that fails leaves the year not verified (the old one kept the previous year's count).
    tchkbit = predesigned::changedRecords(ctx().tran_orcl, year, false);
    ctx().tran_orcl.commitOrRollback();
    if (!tchkbit) {
        ctx().ui.messageBox("R e p o r t s", "Unable to capture check bit information.");
        return;
    }
    if (*tchkbit > 0) ctx().ui.messageBox("R e p o r t s", predesigned::modifiedWarning(year));
}

// ---- report list and families ----

void w_report_save::dw_report_rowfocuschanged(long long row) {
    if (row < 1 || row > dw_report->RowCount()) return;
    rt::Globals& g = ctx().g;
    const layout::DataStore& s = dw_report->store();
    repcode = static_cast<int>(s.getItem(row, "rep_code").toInt());
    g.repcode = repcode;
    // The boxes go back to unticked without their handlers; their lists keep the values chosen.
    for (QCheckBox* b : {cbx_cat, cbx_mgt, cbx_phase, cbx_rur, cbx_tch}) b->setChecked(false);
    // The teacher-category row only for report 45.
    const bool tch = repcode == 45;
    for (QWidget* w : std::initializer_list<QWidget*>{cbx_tch, st_tchcat2, st_tchcat1, ddlb_tchcat}) {
        w->setVisible(tch);
        w->setEnabled(tch);
    }
    g.flagtch = tch ? 1 : 0;
    mle_desc->setPlainText(QString::fromStdString(s.getItemText(row, "rep_desc")));
    // A null argument is passed on as an empty optional, so decodeMask can tell a report without a
    // mask from one whose mask is 0.
    const db::Value arg = s.getItem(row, "rep_arg");
    const predesigned::MaskEffect m =
        predesigned::decodeMask(arg.isNull() ? std::nullopt : std::optional<std::int64_t>(arg.toInt()));
    // The level buttons the mask offers; the default one is chosen and its handler runs first,
    // the selectors after it.
    using D = predesigned::MaskEffect::Default;
    // With no default level in the mask, the buttons, the level and the place lists stay as the
    // previous report left them.
    if (m.level != D::None) {
        rb_stat2->setEnabled(m.state);
        rb_dist2->setEnabled(m.district);
        rb_blk2->setEnabled(m.block);
        QRadioButton* chosen = m.level == D::State ? rb_stat2 : m.level == D::District ? rb_dist2 : rb_blk2;
        chosen->setChecked(true);
        levelClicked(chosen == rb_stat2 ? 1 : chosen == rb_dist2 ? 2 : 3);
    }
    ddlb_year->setEnabled(g.flagsingle.value_or(1) == 1 || m.year);
    const predesigned::batch::Split sp = predesigned::batch::splitOf(repcode, level);
    // A list opens when the mask takes the argument; its box also needs a report that can be split
    // by it. If the mask takes management but sp.mgt is false, the list is open, the box is closed
    // and g.flagmgt is still 1.
    ddlb_mgt->setEnabled(m.management);
    cbx_mgt->setEnabled(m.management && sp.mgt);
    g.flagmgt = m.management ? 1 : 0;
    ddlb_cat->setEnabled(m.stage);
    cbx_cat->setEnabled(m.stage && sp.cat);
    g.flagcat = m.stage ? 1 : 0;
    ddlb_rururb->setEnabled(m.area);
    cbx_rur->setEnabled(m.area && sp.area);
    g.flagrur = m.area ? 1 : 0;
}

void w_report_save::tab_1_clicked(int index) {
    rt::Globals& g = ctx().g;
    // Only the first two tabs have a report list here; a click on neither of them, which arrives
    // as 0, changes nothing.
    if (index != 1 && index != 2) return;
    dw_report->SetTransObject(ctx().tran_orcl);
    (void)dw_report->Retrieve({db::Value(std::int64_t{index == 1 ? 1 : 50}), db::Value(std::int64_t{index == 1 ? 49 : 80})});
    ctx().tran_orcl.commitOrRollback();
    ddlb_year->setEnabled(index == 1);
    if (index == 2) ddlb_cat->setEnabled(false);
    ddlb_phase->setEnabled(false);
    // This flag decides whether the state and district handlers may offer a group. The run itself
    // does not use it to choose the year: wf_printall looks at the current tab.
    g.flagsingle = index == 1 ? 1 : 0;
    g.flagvil = 0;
}

// ---- Save/View ----

void w_report_save::cb_show_clicked() {
    rt::Globals& g = ctx().g;
    auto refuse = [this](const Refusal& r) {
        ctx().ui.messageBox(r.title, r.text, rt::Icon::Exclamation);
        if (!r.focus.empty())
            if (QWidget* w = control(QString::fromStdString(r.focus))) w->setFocus();
    };
    const int tab = tab_1->currentIndex() + 1;
    // The time series run over every year: their check counts every year's changes.
    // The refusal names the years changed.
    std::optional<long long> changed = tchkbit;
    std::optional<std::string> year = g.isyear;
    if (tab == 2) {
        const auto years = predesigned::changedYears(ctx().tran_orcl);
        ctx().tran_orcl.commitOrRollback();
        // A failed query stays an empty optional, so the check can tell it from zero changed
        // years. With two changed years the count is 2 and the text lists both.
        changed = years ? std::optional<long long>(static_cast<long long>(years->size())) : std::nullopt;
        year = predesigned::yearList(years.value_or(std::vector<std::string>{}));
    }
    if (const auto r = yearAndCompileCheck(tab, year, changed)) return refuse(*r);
    // The values chosen in the lists go back into the globals of the boxes not ticked.
    if (!cbx_mgt->isChecked()) g.iimgt = oldmgt;
    if (!cbx_cat->isChecked()) g.iicat = oldcat;
    if (!cbx_rur->isChecked()) g.iirur = oldrur;
    if (!cbx_tch->isChecked()) g.iitchcat = oldtchcat;
    if (!cbx_phase->isChecked()) {
        g.selectedphase = oldphase;
        // A phase box unticked by a change of report runs the group chosen, not every group.
        if (g.iiphase == kPhaseEvery) g.iiphase = kPhaseOne;
    }
    const bool saving = cbx_print->isChecked();
    const int tpos = g.tpos.value_or(0);
    // The range is tested before the cast, so exporter is asked only about numbers from 1 to 19. A
    // g.tpos never set counts as 0 and is unsupported.
    const bool supported = tpos >= 1 && tpos <= 19 && layout::exporter(static_cast<layout::SaveAsType>(tpos)).write;
    if (const auto r = formatCheck(saving, tpos, supported, g.modname)) return refuse(*r);
    wf_printall();
}

// Reads the globals as they stand, so it must follow the restoring step in cb_show_clicked; called
// earlier, it could still see the mark of a box that is no longer ticked.
predesigned::batch::Options w_report_save::batchOptions() const {
    namespace b = predesigned::batch;
    b::Options o;
    o.code = repcode;
    o.level = level;
    const rt::Globals& g = ctx().g;
    // The run reads the selection globals: a value, or the mark of a "Save all" box.
    const auto selector = [](const std::optional<std::int32_t>& v, std::int32_t mark) {
        // The Selector holds a value and a flag for running over every value. For the stage, 2
        // gives {2, false}, kCatMark gives {none, true}, and a global never set gives {none,
        // false}. An empty optional never equals the mark, so it cannot start a split.
        if (v == mark) return b::Selector{std::nullopt, true};
        return b::Selector{v ? std::optional<int>(*v) : std::nullopt, false};
    };
    o.mgt = selector(g.iimgt, kMgtMark);
    o.cat = selector(g.iicat, kCatMark);
    o.area = selector(g.iirur, kRurMark);
    o.tchcat = selector(g.iitchcat, kTchMark);
    o.phases = phases;
    o.allPhases = g.iiphase == kPhaseEvery;
    // The group of the number chosen (groups are numbered as the list reads them), "" the "All" item.
    if (g.selectedphase == kPhaseAllItem) {
        o.phase = std::string();
    } else if (g.selectedphase) {
        // The plain number serves only when no group matches. With 7 chosen and a group read as
        // "07", the text starts as "7" and the loop replaces it with "07", so the batch receives
        // the code as it was read, leading zero included.
        o.phase = std::to_string(*g.selectedphase);
        for (const std::string& p : phases.groups)
            if (phaseItem(p).selectedphase == g.selectedphase) o.phase = p;
    }
    o.preview = cbx_prev->isChecked();
    o.save = cbx_print->isChecked();
    o.defaultNames = cbx_defname->isChecked();
    if (const int tpos = ctx().g.tpos.value_or(0); tpos >= 1 && tpos <= 19)
        o.format = static_cast<layout::SaveAsType>(tpos);
    o.folder = dirs_->folder().toStdString();
    // A pause text that is not a number waits to the next second only.
    bool number = false;
    (void)sle_pause->text().trimmed().toDouble(&number);
    if (cbx_pause->isChecked()) o.pauseSeconds = number ? pausetime : 0;
    return o;
}

void w_report_save::wf_printall() {
    rt::Globals& g = ctx().g;
    predesigned::DialogChoices c;
    c.code = repcode;
    c.level = level;
    // The place the level buttons and lists left in the selection, for the reports whose run
    // takes it; the others run over every place of their level.
    const auto given = [](const std::optional<std::string>& v, const char* none) {
        // Turns an unset, empty or placeholder text into no value: given("00", "00") yields
        // nothing, while given("0102", "") yields "0102". The globals can hold a place left from
        // another level, so the conditions below also check level and report before using one.
        return v && !v->empty() && *v != none ? v : std::nullopt;
    };
    if ((level == 2 && LevelCodes::districtListed(repcode)) || (level == 3 && LevelCodes::blockListed(repcode)))
        c.district = given(g.isdistcd, "");
    if (level == 3 && LevelCodes::runTakesBlock(repcode)) c.block = given(g.isblk, "00");
    // Only the first tab passes a year; for the time series it is left as DialogChoices sets it.
    if (tab_1->currentIndex() == 0) c.year = text::trim(g.isyear.value_or(""));
    // The values and marks stay in the globals as the lists and boxes left them.
    c.mgt = g.iimgt.value_or(c.mgt), c.cat = g.iicat.value_or(c.cat), c.area = g.iirur.value_or(c.area);
    c.tchcat = g.iitchcat.value_or(c.tchcat);
    c.phase = g.gphase;
    // An empty text means that the selection was accepted. Any other text is shown and ends the
    // run before the progress dialog exists, so there is nothing to undo.
    if (const std::string problem = predesigned::launchSelection(ctx(), c); !problem.empty()) {
        ctx().ui.messageBox("Save reports", problem, rt::Icon::Exclamation);
        return;
    }
    namespace b = predesigned::batch;
    // The batch's progress, with its Cancel: the batch stops after the report in progress (its
    // file whole) or at once in a pause.
    QProgressDialog progress(QStringLiteral("Saving reports..."), QStringLiteral("Cancel"), 0, 0, this);
    progress.setObjectName(QStringLiteral("batch_progress"));
    progress.setWindowTitle(QStringLiteral("Save reports"));
    // While the dialog is shown it blocks input to this window. The hooks process events in the
    // middle of the batch, so without this a second click on Save/View could start another run
    // inside the first.
    progress.setWindowModality(Qt::WindowModal);
    // By default Qt resets and hides the dialog when the value reaches the maximum. With both
    // switched off it stays up after the last report is counted, until it is closed below.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.show();
    QApplication::processEvents();
    b::Hooks h;
    // The dialog starts with a range of 0 to 0, which Qt shows as a busy bar; the first call here
    // gives it the real total. The line reads like "Name (3 of 12)". Returning false asks the
    // batch to stop.
    h.progress = [this, &progress](const b::Progress& p) {
        const std::string line = p.report + " (" + std::to_string(p.done) + " of " + std::to_string(p.total) + ")";
        ctx().ui.setMicroHelp(line);
        progress.setMaximum(p.total);
        progress.setValue(p.done);
        progress.setLabelText(QString::fromStdString(line));
        QApplication::processEvents();  // the Cancel is seen
        return !progress.wasCanceled();
    };
    // The store passed in is not needed: the batch works on the store of dw_1 itself, so a refresh
    // is enough to show the rows just loaded.
    h.preview = [this](const layout::DataStore&) {
        dw_1->refresh();
        dw_1->Modify("Layout.Print.Preview = Yes");
        dw_1->Modify("Layout.Print.Preview.Zoom = 90");
        QApplication::processEvents();
    };
    h.wait = [&progress](int ms) {
        // Cancel is tested before waiting, because its signal has already been sent by then and
        // would not end the new loop. After that, whichever comes first, the timer or Cancel, ends
        // the wait.
        if (progress.wasCanceled()) return false;
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        loop.exec();
        return !progress.wasCanceled();
    };
    // The pause shows the report over the whole window (its designed place X 1, Y 1, 3246 x 2261
    // units) and then puts it back in the description's place.
    h.pausing = [this](bool begins) {
        if (begins) {
            // dw_1 leaves the stack before it is placed by hand, since the stack sets the size of
            // its own pages. Afterwards insertWidget takes it back as page 1, and the visible page
            // is chosen again from cbx_prev, because removing a page can change the current one.
            descOrReport_->removeWidget(dw_1);
            dw_1->setParent(this);
            dw_1->setGeometry(unitsToPixelsX(1), unitsToPixelsY(1), unitsToPixelsX(3246), unitsToPixelsY(2261));
            dw_1->show();
            dw_1->raise();
        } else {
            descOrReport_->insertWidget(1, dw_1);
            descOrReport_->setCurrentWidget(cbx_prev->isChecked() ? static_cast<QWidget*>(dw_1) : mle_desc);
        }
        QApplication::processEvents();
    };
    h.askFile = [this](const std::string& proposed) {
        // Qt returns an empty string when the user closes the file dialog without choosing, so the
        // batch receives "" in that case.
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), QString::fromStdString(proposed)).toStdString();
    };
    ctx().ui.setPointer(rt::Pointer::HourGlass);
    // The call returns only when the batch has ended or stopped, so the hooks may refer to the
    // local progress dialog. The result stays in lastRun after the summary is shown.
    lastRun = b::wf_printall(ctx(), dw_1->store(), batchOptions(), h);
    // Closing a QProgressDialog also sends its canceled signal. That has no effect here, because
    // the batch has already returned its result.
    progress.close();
    dw_1->refresh();
    ctx().ui.setPointer(rt::Pointer::Arrow);
    ctx().ui.setMicroHelp("Ready");
    // The summary is shown after a cancelled run too. One failed report, or a problem text without
    // any failure, is enough for the warning icon.
    ctx().ui.messageBox("Save reports", b::summary(lastRun),
                        lastRun.failed > 0 || !lastRun.problem.empty() ? rt::Icon::Exclamation : rt::Icon::Information);
}

}  // namespace tavo::output
