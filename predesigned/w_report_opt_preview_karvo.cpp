/*
 * Builds the options dialog and keeps its widgets in step with a model that knows no widgets. The
 * constructor creates the controls, lays them out and ties user signals to model handlers, mostly
 * through handle(), which runs the handler and then calls sync() to copy the model's state back.
 * In the other direction the model acts on the window through Host, which centres it, closes it,
 * posts events to it and opens the viewer. On opening, the numeric parameter must reach the model
 * before its open() runs; ue_postopen() then continues the start-up.
 */
#include "predesigned/w_report_opt_preview_karvo.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analytical/w_header_picture.h"
#include "platform/ui/controls.h"
#include "predesigned/w_report.h"

namespace tavo::predesigned {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

class w_report_opt_preview_karvo::Host : public OptKarvoHost {
public:
    explicit Host(w_report_opt_preview_karvo& w) : w_(w) {}
    void centre() override { ui::f_center_screen(&w_); }
    // The viewer is a top-level window of its own: the dialog stays open beside it.
    void openReport(double code) override {
        OptKarvoHost::openReport(code);
        // The qualified name is needed: inside Host the plain name finds the one-argument member,
        // which hides the namespace function.
        predesigned::openReport(w_.ctx(), code);
    }
    void close() override {
        OptKarvoHost::close();
        w_.close();
    }
    // The answer is true whatever the event is; nothing that happens in the window's post() is
    // passed back to the model.
    bool post(const std::string& event) override {
        w_.post(event);
        return true;
    }

private:
    w_report_opt_preview_karvo& w_;
};

// host_ is declared before model_ in the class, so it exists when the model takes its reference
// and is destroyed after the model. Lists, grids and radio buttons are bound below to objects
// inside the model, so *model_ must stay the same object for as long as the window lives.
w_report_opt_preview_karvo::w_report_opt_preview_karvo(rt::Context& c)
    : ui::Window(c, "w_report_opt_preview_karvo", ui::Kind::Response),
      host_(std::make_unique<Host>(*this)),
      model_(std::make_unique<ReportOptKarvo>(c, *host_)) {
    // A fixed dialog without control menu: it keeps the frame from input while it is open, not
    // the viewer it opens.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setWindowTitle("Reports");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::Base, Qt::white);
    // The static texts stay greyed, readable on the silver ground.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, QColor(96, 96, 96));
    setPalette(pal);
    setFont(QFont("MS Sans Serif", 8));
    ReportOptKarvo& m = *model_;
    // One callback serves all the lists: the list's own name makes the event name and tells the
    // model which list changed. A list named ddlb_year runs as "ddlb_year::selectionchanged".
    auto pick = [this](OptList& l) {
        handle(l.name + "::selectionchanged", [this, &l] { model_->selectionChanged(l.name); });
    };

    // The controls, in the window's declaration order.
    auto* st_phase = make<QLabel>("st_phase", "&Group");
    QComboBox* ddlb_phase = view_.addList(m.ddlb_phase, pick);
    st_tchcat2 = make<QLabel>("st_tchcat2", "category ");
    st_tchcat1 = make<QLabel>("st_tchcat1", "&Teacher ");
    QComboBox* ddlb_tchcat = view_.addList(m.ddlb_tchcat, pick);
    QRadioButton* rb_blk2 = radio(m.rb_blk2, "&Block", &ReportOptKarvo::rb_blk2_clicked);
    QRadioButton* rb_dist2 = radio(m.rb_dist2, "&District", &ReportOptKarvo::rb_dist2_clicked);
    QRadioButton* rb_stat2 = radio(m.rb_stat2, "&State", &ReportOptKarvo::rb_stat2_clicked);
    auto* st_rururb = make<QLabel>("st_rururb", "&Rural/Urban");
    QComboBox* ddlb_rururb = view_.addList(m.ddlb_rururb, pick);
    // A row change and a click both end in userMovedReport() and differ only in the event name;
    // dw_blk further down has a separate model method for each.
    dw_report = view_.addGrid(
        m.dw_report,
        [this](OptGrid&, long long row) { handle("dw_report::rowfocuschanged", [this, row] { model_->userMovedReport(row); }); },
        [this](OptGrid&, long long row) { handle("dw_report::clicked", [this, row] { model_->userMovedReport(row); }); });
    auto* st_5 = make<QLabel>("st_5", "&District");
    QRadioButton* rb_sch = radio(m.rb_sch, "&School", &ReportOptKarvo::rb_sch_clicked);
    auto* st_2 = make<QLabel>("st_2", "&Block");
    QComboBox* ddlb_lang = view_.addList(m.ddlb_lang, pick);
    QTableWidget* dw_blk = view_.addGrid(
        m.dw_blk,
        [this](OptGrid&, long long row) { handle("dw_blk::rowfocuschanged", [this, row] { model_->dw_blk_rowfocuschanged(row); }); },
        [this](OptGrid&, long long row) { handle("dw_blk::clicked", [this, row] { model_->dw_blk_clicked(row); }); });
    auto* st_4 = make<QLabel>("st_4", "&Management");
    QComboBox* ddlb_mgt = view_.addList(m.ddlb_mgt, pick);
    auto* mle_1 = make<QPlainTextEdit>("mle_1");
    QComboBox* ddlb_cat = view_.addList(m.ddlb_cat, pick);
    auto* st_3 = make<QLabel>("st_3", "&School stage");
    auto* st_1 = make<QLabel>("st_1", "&Year");
    QComboBox* ddlb_year = view_.addList(m.ddlb_year, pick);
    auto* cb_1 = make<QPushButton>("cb_1", "Insert Picture");
    mle_desc = make<QPlainTextEdit>("mle_desc");
    auto* cb_show = make<QPushButton>("cb_show", "Sho&w");
    auto* cb_close = make<QPushButton>("cb_close", "E&xit");
    auto* p_1 = make<QLabel>("p_1");
    auto* gb_6 = make<QGroupBox>("gb_6", "Level");
    auto* gb_2 = make<QGroupBox>("gb_2", "Description");
    auto* gb_1 = make<QGroupBox>("gb_1", "Preview");
    gb_arguments = make<QGroupBox>("gb_arguments", "Arguments");
    QRadioButton* rb_cls = radio(m.rb_cls, "&Cluster", &ReportOptKarvo::rb_cls_clicked);
    // Qt sends activated only for a choice made by the user, also when the current entry is chosen
    // again, so filling this list from code does not run the modified handler connected below.
    QComboBox* ddlb_blk = view_.addList(m.ddlb_blk, pick);
    // The list's text changed by the user: after its selectionchanged, its modified handler.
    connect(ddlb_blk, &QComboBox::activated, this,
            [this] { handle("ddlb_blk::modified", [this] { model_->ddlb_blk_modified(); }); });
    QComboBox* ddlb_dist = view_.addList(m.ddlb_dist, pick);
    auto* gb_4 = make<QGroupBox>("gb_4");
    tab_1 = make<QTabBar>("tab_1");
    auto* gb_3 = make<QGroupBox>("gb_3", "Report Level");

    // Static texts stay greyed; the labels' letters move the focus to their lists.
    const std::pair<QLabel*, QWidget*> labels[] = {{st_phase, ddlb_phase}, {st_tchcat1, ddlb_tchcat},
                                                   {st_tchcat2, ddlb_tchcat}, {st_rururb, ddlb_rururb},
                                                   {st_5, ddlb_dist}, {st_2, ddlb_blk}, {st_4, ddlb_mgt},
                                                   {st_3, ddlb_cat}, {st_1, ddlb_year}};
    for (auto [l, buddy] : labels) {
        l->setBuddy(buddy);
        l->setEnabled(false);
    }
    // The lists' own accelerators (the greyed labels' letters do not act): Alt and the letter
    // gives the list the focus.
    const std::pair<const char*, QComboBox*> keys[] = {
        {"Alt+A", ddlb_year}, {"Alt+M", ddlb_mgt}, {"Alt+C", ddlb_cat}, {"Alt+I", ddlb_blk}, {"Alt+L", ddlb_lang}};
    // The list is the context object of its connection, so the shortcut, which belongs to the
    // dialog, cannot call into a list already destroyed.
    for (auto [key, list] : keys)
        connect(new QShortcut(QKeySequence(QString::fromLatin1(key)), this), &QShortcut::activated, list,
                [list] { list->setFocus(Qt::ShortcutFocusReason); });
    mle_desc->setReadOnly(true);
    mle_desc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cb_show->setDefault(true);
    p_1->setFrameShape(QFrame::Box);
    // These controls still have to exist, because the layouts below place them. For rb_cls and
    // rb_sch this is only the state before the first sync(), which then shows or hides them by the
    // model's visible flags.
    for (QWidget* w : std::initializer_list<QWidget*>{gb_1, p_1, mle_1, cb_1, dw_blk, rb_cls, rb_sch}) w->hide();
    cb_1->setEnabled(false);
    for (QComboBox* b : {ddlb_dist, ddlb_blk}) b->setMinimumContentsLength(28);

    // The family tabs; the report list lies over the page area below their captions.
    tab_1->addTab("Single year     ");
    tab_1->addTab("Time series     ");
    tab_1->addTab("     Village         ");
    tab_1->addTab("     Cluster     ");
    tab_1->setTabToolTip(0, "Single Year Reports");
    tab_1->setTabToolTip(1, "Time Series Reports");
    // Hiding a tab keeps its index, so the tabs before it and their numbers in the model do not
    // shift.
    tab_1->setTabVisible(3, false);
    tab_1->setExpanding(false);
    auto* tv_1 = new QTreeWidget(gb_3);  // page 1's tree view: no items, behind the list
    tv_1->setObjectName("tv_1");
    tv_1->hide();
    // Qt reports -1 for a click beside the tabs, which is dropped. The model counts tabs from 1: a
    // click on "Time series" arrives as index 1 and reaches the model as 2; sync() subtracts the 1
    // again.
    connect(tab_1, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0) return;
        handle("tab_1::clicked", [this, index] { model_->tab_1_clicked(index + 1); });
    });
    auto* left = new QVBoxLayout(gb_3);
    left->setSpacing(0);
    left->addWidget(tab_1);
    left->addWidget(dw_report, 1);
    dw_report->setMinimumSize(380, 420);

    auto* levels = new QGridLayout(gb_6);
    levels->addWidget(rb_stat2, 0, 0);
    levels->addWidget(rb_dist2, 0, 1);
    levels->addWidget(rb_blk2, 0, 2);
    // rb_cls shares the cell of rb_blk2. The two would be drawn over each other if the model made
    // both visible at once.
    levels->addWidget(rb_cls, 0, 2);
    levels->addWidget(rb_sch, 1, 0);

    auto* places = new QGridLayout(gb_4);
    places->addWidget(st_5, 0, 0);
    places->addWidget(ddlb_dist, 1, 0);
    places->addWidget(st_2, 2, 0);
    places->addWidget(ddlb_blk, 3, 0);
    places->addWidget(dw_blk, 4, 0);
    places->addWidget(ddlb_lang, 5, 0);

    auto* args = new QGridLayout(gb_arguments);
    args->addWidget(st_1, 0, 0);
    args->addWidget(ddlb_year, 0, 1);
    args->addWidget(st_4, 1, 0);
    args->addWidget(ddlb_mgt, 1, 1);
    args->addWidget(st_3, 2, 0);
    args->addWidget(ddlb_cat, 2, 1);
    args->addWidget(st_rururb, 3, 0);
    args->addWidget(ddlb_rururb, 3, 1);
    args->addWidget(st_phase, 4, 0);
    args->addWidget(ddlb_phase, 4, 1);
    auto* tchLabel = new QVBoxLayout;
    tchLabel->setSpacing(0);
    tchLabel->addWidget(st_tchcat1);
    tchLabel->addWidget(st_tchcat2);
    args->addLayout(tchLabel, 5, 0);
    args->addWidget(ddlb_tchcat, 5, 1);
    args->setColumnStretch(1, 1);

    auto* desc = new QVBoxLayout(gb_2);
    desc->addWidget(mle_desc);
    mle_desc->setMinimumHeight(70);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cb_show);
    buttons->addStretch();
    buttons->addWidget(cb_close);

    auto* preview = new QVBoxLayout(gb_1);
    preview->addWidget(p_1);
    preview->addWidget(mle_1);

    auto* right = new QVBoxLayout;
    right->addWidget(cb_1, 0, Qt::AlignRight);
    right->addWidget(gb_1);
    right->addWidget(gb_6);
    right->addWidget(gb_4);
    right->addWidget(gb_arguments);
    right->addWidget(gb_2, 1);
    right->addLayout(buttons);

    auto* top = new QHBoxLayout(this);
    top->addWidget(gb_3, 1);
    top->addLayout(right);
    // Qt holds the window at its layout's size hint, so the dialog grows or shrinks by itself when
    // sync() shows or hides controls.
    top->setSizeConstraint(QLayout::SetFixedSize);  // not resizable

    // The keyboard's way through the dialog.
    const char* order[] = {"tab_1",    "dw_report", "ddlb_year", "ddlb_mgt", "ddlb_cat", "ddlb_rururb",
                           "ddlb_phase", "ddlb_tchcat", "ddlb_dist", "dw_blk", "ddlb_blk", "mle_desc",
                           "cb_show",  "cb_close",  "mle_1",     "ddlb_lang"};
    QWidget* prev = nullptr;
    // A name without a control is skipped and the chain goes on from the last one found: without
    // dw_blk, ddlb_dist would be followed directly by ddlb_blk.
    for (const char* n : order) {
        QWidget* w = control(n);
        if (prev && w) setTabOrder(prev, w);
        if (w) prev = w;
    }
    // Without a focus policy, neither Tab nor a click moves the focus to a radio button, so
    // choosing a level leaves the focus where it was.
    for (QWidget* w : std::initializer_list<QWidget*>{rb_stat2, rb_dist2, rb_blk2, rb_cls, rb_sch})
        w->setFocusPolicy(Qt::NoFocus);
    // QComboBox has no signal for gaining the focus, so eventFilter() watches for it.
    ddlb_dist->installEventFilter(this);

    // This does not pass through handle(), so it has to call sync() itself; an exception from the
    // model would skip that call.
    onClicked(cb_show, [this] {
        model_->cb_show_clicked();
        sync();
    });
    onClicked(cb_close, [this] { model_->cb_close_clicked(); });
    onClicked(cb_1, [this, p_1] { analytical::insertHeaderPicture(*this, p_1); });
}

w_report_opt_preview_karvo::~w_report_opt_preview_karvo() = default;

// Creates a radio button tied to a check of the model. The address of the check is kept in radios_
// and in the click's lambda, so the check must outlive the button's use and must not move.
QRadioButton* w_report_opt_preview_karvo::radio(OptCheck& c, const char* text, void (ReportOptKarvo::*handler)()) {
    auto* r = make<QRadioButton>(c.name.c_str(), text);
    r->setAutoExclusive(false);  // the handlers say which is on
    radios_.push_back({r, &c});
    OptCheck* check = &c;
    connect(r, &QRadioButton::clicked, this, [this, check, handler] {
        // Without auto-exclusion, a click on a button that is already on switches it off in Qt.
        // Setting the model's flag first lets the handler see its button as on, and the sync()
        // afterwards restores the widget.
        check->checked = true;
        handle(check->name + "::clicked", [this, handler] { (model_.get()->*handler)(); });
    });
    return r;
}

// The event is passed on to the base class, so the list still gets its focus normally. FocusIn
// also arrives when the window is activated again, so the model's handler can run more often than
// the user enters the list.
bool w_report_opt_preview_karvo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn && o->objectName() == "ddlb_dist")
        handle("ddlb_dist::getfocus", [this] { model_->ddlb_dist_getfocus(); });
    return ui::Window::eventFilter(o, e);
}

// The sync() comes after the handler, so the widgets show its result; it is not reached if
// runHandler() lets an exception out.
void w_report_opt_preview_karvo::handle(const std::string& event, const std::function<void()>& body) {
    runHandler(event, body);
    sync();
}

// Copies from the model to the widgets and can be repeated freely. The radio buttons are connected
// to clicked, which setChecked() does not send, so updating them starts no handler.
void w_report_opt_preview_karvo::sync() {
    ReportOptKarvo& m = *model_;
    view_.sync();
    for (auto [r, c] : radios_) {
        r->setChecked(c->checked);
        r->setEnabled(c->enabled);
        // Equal values mean that widget and model disagree: hidden is true while visible is true,
        // or both are false. isHidden() is used because isVisible() is also false for a shown
        // button whose window is not yet on screen.
        if (r->isHidden() == c->visible) r->setVisible(c->visible);
    }
    st_tchcat1->setVisible(m.tchcatVisible);
    st_tchcat2->setVisible(m.tchcatVisible);
    // Setting the text again would put the cursor and the scroll position back to the start, so
    // unchanged text is left alone.
    if (mle_desc->toPlainText() != q(m.mle_desc.text)) mle_desc->setPlainText(q(m.mle_desc.text));
    if (tab_1->currentIndex() != m.selectedTab - 1) {
        const QSignalBlocker block(tab_1);
        tab_1->setCurrentIndex(m.selectedTab - 1);
    }
    // A focus request counts once and is cleared even if the control is missing or disabled, so
    // that a later sync() does not steal the focus. In an active window, focusing ddlb_dist leads
    // through eventFilter() and handle() into a nested sync() before this one ends.
    if (!m.focus.empty()) {
        if (QWidget* w = control(q(m.focus)); w && w->isEnabled()) w->setFocus();
        m.focus.clear();
    }
}

void w_report_opt_preview_karvo::onOpen() {
    model_->parameter = message().number;
    model_->open();
    sync();
}

void w_report_opt_preview_karvo::ue_postopen() {
    struct Shown {  // the widgets show what the start-up did, also when a failure ended it
        w_report_opt_preview_karvo& w;
        ~Shown() { w.sync(); }
    } shown{*this};
    // An exception from here goes on to the caller after the destructor of shown has synced.
    // Destructors are noexcept by default, so an exception out of that sync() would end the
    // program.
    model_->ue_postopen();
}

// These two events run the model without a sync() of their own; a change they make to the model
// shows at the next one.
void w_report_opt_preview_karvo::ue_callreport() { model_->ue_callreport(); }
void w_report_opt_preview_karvo::ue_checkbit() { model_->ue_checkbit(); }

void registerOptionsWindow(ui::WindowRegistry& windows) {
    windows.add("w_report_opt_preview_karvo", [](rt::Context& c) { return new w_report_opt_preview_karvo(c); });
}

}  // namespace tavo::predesigned
