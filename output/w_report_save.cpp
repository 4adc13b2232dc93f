#include "output/w_report_save.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "output/rules.h"
#include "platform/layout/saveas.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_services.h"
#include "predesigned/launch.h"
#include "predesigned/report_opt_karvo.h"

namespace tavo::output {

int w_report_save::tpos = 0;

namespace {
QComboBox* list(ui::Window& w, const char* name, std::initializer_list<const char*> items = {}) {
    auto* c = w.make<QComboBox>(name);
    c->setEditable(false);
    c->setMinimumContentsLength(20);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (const char* i : items) c->addItem(QString::fromLatin1(i));
    c->setCurrentIndex(-1);
    return c;
}
QLabel* label(ui::Window& w, const char* name, const char* text) {
    auto* l = w.make<QLabel>(name, QString::fromLatin1(text));
    l->setEnabled(false);
    return l;
}
}  // namespace

w_report_save::w_report_save(rt::Context& ctx)
    : ui::Window(ctx, "w_report_save", ui::Kind::Response), tpl(*this, ddlb_blk) {
    setWindowTitle(QStringLiteral("Save reports"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no control menu
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 110, 110));
    setPalette(pal);
    setAutoFillBackground(true);

    // The 56 controls in their creation order.
    ddlb_saveas = list(*this, "ddlb_saveas");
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
    cb_show = make<QPushButton>("cb_show", QStringLiteral("&Save"));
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
    onClicked(rb_stat2, [this] { levelClicked(1); });
    onClicked(rb_dist2, [this] { levelClicked(2); });
    onClicked(rb_blk2, [this] { levelClicked(3); });
    connect(sle_pause, &QLineEdit::editingFinished, this,
            [this] { runHandler("sle_pause::losefocus", [this] { sle_pause_losefocus(); }); });
    connect(lb_dir, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        runHandler("lb_dir::doubleclicked", [this, item] { (void)dirs_->enter(lb_dir->row(item)); });
    });
    connect(dw_report, &ui::ReportControl::rowFocusChanged, this, [this](long long r) {
        runHandler("dw_report::rowfocuschanged", [this, r] { dw_report_rowfocuschanged(r); });
    });
    connect(tab_1, &QTabBar::tabBarClicked, this, [this](int index) {
        runHandler("tab_1::clicked", [this, index] { tab_1_clicked(index + 1); });
    });
    onClicked(cb_show, [this] { cb_show_clicked(); });
}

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
    for (const db::Values& r : cursorRows(ctx().tran_orcl, "SELECT DISTINCT Ac_Year FROM KARVO_KeyVar"))
        addSorted(ddlb_year, QString::fromStdString(trim(r[0].toString())));
    ddlb_year->setCurrentIndex(-1);
    phases = predesigned::batch::readPhases(ctx().tran_orcl);
    for (const std::string& p : phases.groups) ddlb_phase->addItem(QString::fromStdString("Group - " + p));
    ddlb_phase->addItem(QStringLiteral("All"));
    ddlb_phase->setCurrentIndex(-1);
    ctx().tran_orcl.commitOrRollback();  // ends the reads
    g.isblk = "00";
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
}

// ---- options ----

void w_report_save::ddlb_saveas_selectionchanged() {
    if (!cbx_print->isChecked()) return;
    tformat = trim(ddlb_saveas->currentText().toStdString());
    tpos = ddlb_saveas->findText(ddlb_saveas->currentText()) + 1;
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

void w_report_save::allBoxClicked(QCheckBox* box) {
    QComboBox* selector = box == cbx_mgt ? ddlb_mgt : box == cbx_cat ? ddlb_cat : box == cbx_rur ? ddlb_rururb
                        : box == cbx_tch ? ddlb_tchcat : ddlb_phase;
    // The list keeps the value chosen; the batch runs every value while the box is ticked.
    selector->setEnabled(!box->isChecked());
}

// ---- level and place ----

void w_report_save::levelClicked(int lvl) {
    rt::Globals& g = ctx().g;
    level = lvl;
    g.iilevel = lvl;
    g.flagstat = lvl == 1 ? 1 : 0;
    g.flagdist = lvl == 2 ? 1 : 0;
    g.flagblk = lvl == 3 ? 1 : 0;
    g.repcode = repcode;
    ddlb_dist->setEnabled(lvl >= 2);
    ddlb_blk->setEnabled(false);
    if (lvl >= 2 && ddlb_dist->count() == 0) {
        for (const db::Values& r : cursorRows(ctx().tran_orcl, "SELECT DISTINCT DistName, DistCd FROM KARVO_District"))
            addSorted(ddlb_dist, QString::fromStdString(placeItem(trim(r[1].toString()), upper(trim(r[0].toString())))));
        ddlb_dist->setCurrentIndex(-1);
        ctx().tran_orcl.commitOrRollback();
    }
    if (lvl == 3 && ddlb_dist->currentIndex() >= 0) ddlb_dist_selectionchanged();
}

void w_report_save::ddlb_dist_selectionchanged() {
    const std::string item = listText(ddlb_dist);
    if (item.empty()) return ddlb_dist->setFocus();
    rt::Globals& g = ctx().g;
    g.isdistcd = item.substr(0, 4);
    g.distname = item.size() > 7 ? item.substr(7) : std::string();
    if (level != 3) return;
    ddlb_blk->clear();
    for (const db::Values& r : cursorRows(ctx().tran_orcl,
                                          "SELECT BlkCd, BlkName FROM KARVO_Block WHERE SUBSTR(BlkCd, 1, 4) = :d",
                                          {db::Value(item.substr(0, 4))}))
        addSorted(ddlb_blk, QString::fromStdString(placeItem(trim(r[0].toString()), upper(trim(r[1].toString())))));
    ddlb_blk->setCurrentIndex(-1);
    ctx().tran_orcl.commitOrRollback();
    ddlb_blk->setEnabled(true);
}

void w_report_save::ddlb_blk_selectionchanged() {
    const std::string item = listText(ddlb_blk);
    if (item.empty()) return ddlb_blk->setFocus();
    ctx().g.isblk = item.substr(0, 6);
    ctx().g.blkname = item.size() > 9 ? item.substr(9) : std::string();
}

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

void w_report_save::ddlb_phase_selectionchanged() {
    const std::string t = listText(ddlb_phase);
    if (t.empty()) return ddlb_phase->setFocus();
    // The group is the text after "Group - " (the old list took the last two characters).
    selectedphase = oldphase = predesigned::phaseOf(t);
    ctx().g.gphase = selectedphase;
}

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
    const layout::DataStore& s = dw_report->store();
    repcode = static_cast<int>(s.getItem(row, "rep_code").toInt());
    ctx().g.repcode = repcode;
    mle_desc->setPlainText(QString::fromStdString(s.getItemText(row, "rep_desc")));
    // The boxes go back to unticked without their handlers; their lists keep the values chosen.
    for (QCheckBox* b : {cbx_mgt, cbx_cat, cbx_rur, cbx_tch, cbx_phase}) b->setChecked(false);
    // The teacher-category row only for report 45.
    const bool tch = repcode == 45;
    for (QWidget* w : std::initializer_list<QWidget*>{cbx_tch, st_tchcat2, st_tchcat1, ddlb_tchcat}) {
        w->setVisible(tch);
        w->setEnabled(tch);
    }
    const db::Value arg = s.getItem(row, "rep_arg");
    const predesigned::MaskEffect m =
        predesigned::decodeMask(arg.isNull() ? std::nullopt : std::optional<std::int64_t>(arg.toInt()));
    rb_stat2->setEnabled(m.state);
    rb_dist2->setEnabled(m.district);
    rb_blk2->setEnabled(m.block);
    ddlb_year->setEnabled(ctx().g.flagsingle.value_or(1) == 1 || m.year);
    const predesigned::batch::Split sp = predesigned::batch::splitOf(repcode, level);
    ddlb_mgt->setEnabled(m.management);
    cbx_mgt->setEnabled(m.management && sp.mgt);
    ddlb_cat->setEnabled(m.stage);
    cbx_cat->setEnabled(m.stage && sp.cat);
    ddlb_rururb->setEnabled(m.area);
    cbx_rur->setEnabled(m.area && sp.area);
    // The widest level the mask offers is chosen, and its handler runs.
    using D = predesigned::MaskEffect::Default;
    QRadioButton* widest = m.level == D::State ? rb_stat2 : m.level == D::District ? rb_dist2
                         : m.level == D::Block ? rb_blk2 : nullptr;
    if (widest) {
        widest->setChecked(true);
        levelClicked(widest == rb_stat2 ? 1 : widest == rb_dist2 ? 2 : 3);
    }
    const bool phase = predesigned::batch::splitOf(repcode, level).phase;
    ddlb_phase->setEnabled(phase);
    cbx_phase->setEnabled(phase);
    ctx().g.flagphase = phase ? 1 : 0;
}

void w_report_save::tab_1_clicked(int index) {
    rt::Globals& g = ctx().g;
    if (index != 1 && index != 2) return;
    g.flagsingle = index == 1 ? 1 : 0;
    g.flagvil = 0;
    dw_report->SetTransObject(ctx().tran_orcl);
    (void)dw_report->Retrieve({db::Value(std::int64_t{index == 1 ? 1 : 50}), db::Value(std::int64_t{index == 1 ? 49 : 80})});
    ctx().tran_orcl.commitOrRollback();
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
    std::optional<long long> changed = tchkbit;
    if (tab == 2) {
        std::int64_t n = 0;
        changed = ctx().tran_orcl.selectInto("SELECT COUNT(*) FROM KARVO_KeyVar WHERE Checkbit = 0", {}, {&n}) == 0
                      ? std::optional<long long>(n)
                      : std::nullopt;
        ctx().tran_orcl.commitOrRollback();
    }
    if (const auto r = yearAndCompileCheck(tab, tab == 1 ? g.isyear : std::optional<std::string>(""), changed))
        return refuse(*r);
    // The values chosen in the lists go back into the globals of the boxes not ticked.
    if (!cbx_mgt->isChecked()) g.iimgt = oldmgt;
    if (!cbx_cat->isChecked()) g.iicat = oldcat;
    if (!cbx_rur->isChecked()) g.iirur = oldrur;
    if (!cbx_tch->isChecked()) g.iitchcat = oldtchcat;
    if (!cbx_phase->isChecked()) selectedphase = oldphase;
    const bool saving = cbx_print->isChecked();
    const bool supported = tpos >= 1 && tpos <= 19 && layout::exporter(static_cast<layout::SaveAsType>(tpos)).write;
    if (const auto r = formatCheck(saving, tpos, supported, g.modname)) return refuse(*r);
    wf_printall();
}

predesigned::batch::Options w_report_save::batchOptions() const {
    namespace b = predesigned::batch;
    b::Options o;
    o.code = repcode;
    o.level = level;
    o.mgt = b::Selector{oldmgt, cbx_mgt->isChecked()};
    o.cat = b::Selector{oldcat, cbx_cat->isChecked()};
    o.area = b::Selector{oldrur, cbx_rur->isChecked()};
    o.tchcat = b::Selector{oldtchcat, cbx_tch->isChecked()};
    o.phases = phases;
    o.phase = selectedphase;
    o.allPhases = cbx_phase->isChecked();
    o.preview = cbx_prev->isChecked();
    o.save = cbx_print->isChecked();
    o.defaultNames = cbx_defname->isChecked();
    if (tpos >= 1 && tpos <= 19) o.format = static_cast<layout::SaveAsType>(tpos);
    o.folder = dirs_->folder().toStdString();
    o.pauseSeconds = cbx_pause->isChecked() ? pausetime : 0;
    return o;
}

void w_report_save::wf_printall() {
    rt::Globals& g = ctx().g;
    predesigned::DialogChoices c;
    c.code = repcode;
    c.level = level;
    if (level >= 2 && ddlb_dist->currentIndex() >= 0) c.district = listText(ddlb_dist).substr(0, 4);
    if (level == 3 && ddlb_blk->currentIndex() >= 0) c.block = listText(ddlb_blk).substr(0, 6);
    if (tab_1->currentIndex() == 0) c.year = trim(g.isyear.value_or(""));
    if (const std::string problem = predesigned::launchSelection(ctx(), c); !problem.empty()) {
        ctx().ui.messageBox("Save reports", problem, rt::Icon::Exclamation);
        return;
    }
    namespace b = predesigned::batch;
    b::Hooks h;
    h.progress = [this](const b::Progress& p) {
        ctx().ui.setMicroHelp(p.report + " (" + std::to_string(p.done) + " of " + std::to_string(p.total) + ")");
        ctx().ui.pumpEvents();
        return true;
    };
    h.preview = [this](const layout::DataStore&) {
        dw_1->refresh();
        dw_1->Modify("Layout.Print.Preview = Yes");
        dw_1->Modify("Layout.Print.Preview.Zoom = 90");
        QApplication::processEvents();
    };
    h.wait = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        return true;
    };
    h.askFile = [this](const std::string& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), QString::fromStdString(proposed)).toStdString();
    };
    ctx().ui.setPointer(rt::Pointer::HourGlass);
    lastRun = b::wf_printall(ctx(), dw_1->store(), batchOptions(), h);
    dw_1->refresh();
    ctx().ui.setPointer(rt::Pointer::Arrow);
    ctx().ui.setMicroHelp("Ready");
    ctx().ui.messageBox("Save reports", b::summary(lastRun),
                        lastRun.failed > 0 || !lastRun.problem.empty() ? rt::Icon::Exclamation : rt::Icon::Information);
}

}  // namespace tavo::output
