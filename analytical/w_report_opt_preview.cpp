/*
 * Lays out the report options dialog, wires its widgets to a ReportOpt model and repaints them
 * from it. List, grid and group check box events go through handle(), which runs the model's
 * method under an event name and then calls sync(); typed text is only copied into the model. The
 * model acts on its surroundings through Host, which centres or closes the window, posts events,
 * opens reports and keeps the last report in the settings. The constructor must create the
 * controls before it sets the tab order, since that looks them up by name.
 */
#include "analytical/w_report_opt_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <sstream>

#include "analytical/w_anareport.h"
#include "analytical/w_header_picture.h"
#include "platform/ui/controls.h"
#include "platform/ui/settings.h"

namespace tavo::analytical {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Built on first use: a QFont at namespace level would be made before the application object it
// needs.
const QFont& sansSerif() {
    static const QFont f("MS Sans Serif", 8);
    return f;
}

}  // namespace

// Gives the model's requests their effect on the real window. openReport() and close() run the
// OptWindowHost version first and then act themselves. The dialog owns this object through host_,
// so the reference does not outlive the window.
class w_report_opt_preview::Host : public OptWindowHost {
public:
    explicit Host(w_report_opt_preview& w) : w_(w) {}
    void centre() override { ui::f_center_screen(&w_); }
    // The whole-number code becomes a double for openAnaReport; codes up to 2^53 convert exactly.
    void openReport(long long code) override {
        OptWindowHost::openReport(code);
        // The report window is a top-level window of its own (one open at a time, showing the
        // report just chosen); the dialog stays open.
        openAnaReport(w_.ctx(), static_cast<double>(code));
    }
    void close() override {
        OptWindowHost::close();
        w_.close();
    }
    bool post(const std::string& event) override {
        w_.post(event);
        return true;
    }
    // The last report in the settings, as "category code" (the save folder and the window
    // places are kept there too).
    std::optional<LastReport> lastReport() override {
        std::istringstream in(ui::readSetting("LastReport"));
        LastReport r;
        // Both numbers must read: "3 120" gives category 3 and code 120, while an empty setting, a
        // lone "3" or plain text gives nullopt, so no half-filled report comes back.
        if (!(in >> r.category >> r.code)) return std::nullopt;
        return r;
    }
    // Writes the two numbers in the order lastReport() reads them, parted by a blank; the two
    // methods must change together.
    void rememberReport(const LastReport& r) override {
        ui::writeSetting("LastReport", std::to_string(r.category) + " " + std::to_string(r.code));
    }

private:
    w_report_opt_preview& w_;
};

// host_ is declared before model_ in the class, so it is built first, can be passed to the model
// and is destroyed after it. The body then works in a fixed order: controls group by group, the
// overall grid, the tab order, and last the connections to the model.
w_report_opt_preview::w_report_opt_preview(rt::Context& c)
    : ui::Window(c, "w_report_opt_preview", ui::Kind::Response),
      host_(std::make_unique<Host>(*this)),
      model_(std::make_unique<ReportOpt>(c, *host_)) {
    // A dialog closed by its Exit button only: no system menu, no close box. It keeps the frame
    // from input while it is open, but not the report windows it opens.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setWindowTitle("T A V O @ K - R e p o r t s");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(sansSerif());
    ReportOpt& m = *model_;

    // A label over its control; the label's underlined letter moves the focus to the control.
    auto cell = [this](const char* labelName, const char* text, QWidget* w) {
        // Adding the label and the control to v moves them into box, and the layout that receives
        // the finished cell then adopts box.
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        QLabel* l = make<QLabel>(labelName, text);
        l->setBuddy(w);
        l->setFocusPolicy(Qt::NoFocus);
        v->addWidget(l);
        v->addWidget(w);
        return box;
    };

    // ---- report catalogue (left) ----
    auto* gb_3 = make<QGroupBox>("gb_3");
    // addList() also ties the box to m.ddlb_report, so view_.sync() fills it; no items are added
    // here.
    QComboBox* ddlb_report = addList(m.ddlb_report);
    // Start text only; sync() replaces it with the model's st_totrep.
    st_totrep_ = make<QLabel>("st_totrep", "# of Reports : ");
    dw_report_ = addGrid(m.dw_report);
    auto* catalogue = new QVBoxLayout(gb_3);
    catalogue->addWidget(cell("st_13", "Type o&f Reports :", ddlb_report));
    catalogue->addWidget(st_totrep_);
    catalogue->addWidget(dw_report_, 1);

    // ---- arguments (upper right), five rows ----
    auto* gb_arguments = make<QGroupBox>("gb_arguments", "Arguments");
    auto* args = new QVBoxLayout(gb_arguments);
    // The row joins args before it is filled, so each widget added to it gets gb_arguments as its
    // parent at once.
    auto row = [args] {
        auto* h = new QHBoxLayout;
        h->setSpacing(8);
        args->addLayout(h);
        return h;
    };
    QHBoxLayout* r1 = row();
    r1->addWidget(cell("st_1", "Ye&ar", addList(m.ddlb_year)));
    r1->addWidget(cell("st_7", "Le&vel", addList(m.ddlb_level)));
    r1->addWidget(cell("st_5", "&Rural ?", addList(m.ddlb_rur)));
    r1->addWidget(cell("st_6", "Report &Type", addList(m.ddlb_type)));
    r1->addWidget(cell("st_4c", "Information System", addList(m.ddlb_system)));
    r1->addWidget(cell("st_2", "&Language", addList(m.ddlb_lang)));
    QHBoxLayout* r2 = row();
    r2->addWidget(cell("st_4", "&Management (Elementary Level)", addList(m.ddlb_mgt)), 2);
    r2->addWidget(cell("st_4a", "Management (Secondary Level)", addList(m.ddlb_mgts)), 2);
    r2->addWidget(cell("st_4b", "Management (Higher Secondary Level)", addList(m.ddlb_mgths)), 2);
    QLabel* st_10 = make<QLabel>("st_10", "Label");
    st_10->setAlignment(Qt::AlignCenter);
    r2->addWidget(st_10, 1);
    QHBoxLayout* r3 = row();
    cbx_mgtgroup_ = make<QCheckBox>("cbx_mgtgroup", "&Group");
    cbx_mgtgroup_->setFocusPolicy(Qt::NoFocus);
    cb_mgtgroup_ = make<QPushButton>("cb_mgtgroup", ">>");
    cb_mgtgroup_->setFixedWidth(36);
    sle_mgtgroup_ = make<QLineEdit>("sle_mgtgroup");
    // The user cannot type here: the text comes from the model in sync(). sle_mgtlbl_ below is the
    // one that takes typing.
    sle_mgtgroup_->setReadOnly(true);
    lb_mgtgroup_ = make<QListWidget>("lb_mgtgroup");
    // Starts hidden; sync() fills it and takes its visibility from the model's lb_mgtgroup.
    lb_mgtgroup_->hide();
    sle_mgtlbl_ = make<QLineEdit>("sle_mgtlbl");
    r3->addWidget(cbx_mgtgroup_);
    r3->addWidget(cb_mgtgroup_);
    r3->addWidget(sle_mgtgroup_, 2);
    r3->addWidget(sle_mgtlbl_, 2);
    r3->addWidget(cell("st_9", "&Facility having or not", addList(m.ddlb_without)), 2);
    QComboBox* ddlb_entities = addList(m.ddlb_entities);
    ddlb_entities->setFont(QFont("Arial", 8));
    r3->addWidget(cell("st_11a", "Master Entities in the databse", ddlb_entities), 3);
    QHBoxLayout* r4 = row();
    r4->addWidget(cell("st_3", "&Category", addList(m.ddlb_cat)), 2);
    r4->addWidget(cell("st_11", "Classe&s", addList(m.ddlb_class)), 1);
    r4->addWidget(cell("st_14", "Subjects taught", addList(m.ddlb_tchsub)), 2);
    r4->addWidget(cell("st_8", "Type &of Teacher", addList(m.ddlb_tchtype)), 2);
    QHBoxLayout* r5 = row();
    cbx_catgroup_ = make<QCheckBox>("cbx_catgroup", "Group");
    cbx_catgroup_->setFocusPolicy(Qt::NoFocus);
    cb_catgroup_ = make<QPushButton>("cb_catgroup", ">>");
    cb_catgroup_->setFixedWidth(36);
    sle_catgroup_ = make<QLineEdit>("sle_catgroup");
    sle_catgroup_->setReadOnly(true);
    lb_catgroup_ = make<QListWidget>("lb_catgroup");
    lb_catgroup_->hide();
    cbx_common_ = make<QCheckBox>("cbx_common", "Consider only COMMON School in Flow Rates");
    r5->addWidget(cbx_catgroup_);
    r5->addWidget(cb_catgroup_);
    r5->addWidget(sle_catgroup_, 1);
    r5->addWidget(cbx_common_, 2);
    r5->addWidget(cell("st_12", "Population data level ", addList(m.ddlb_entrylevel)), 1);
    r5->addWidget(cell("st_11b", "Social category", addList(m.ddlb_caste)), 1);
    lb_mgtgroup_->setFont(QFont("Arial", 8));
    lb_catgroup_->setFont(QFont("Arial", 8));

    // ---- location (lower middle) ----
    auto* gb_4 = make<QGroupBox>("gb_4");
    auto* loc = new QVBoxLayout(gb_4);
    auto* lists = new QHBoxLayout;
    QComboBox* ddlb_dist = addList(m.ddlb_dist);
    QComboBox* ddlb_blk = addList(m.ddlb_blk);
    lists->addWidget(cell("st_6a", "Select a &District", ddlb_dist));
    lists->addWidget(cell("st_2a", "Select a &Block", ddlb_blk));
    loc->addLayout(lists);
    // The description and the grid share one spot, one shown at a time. mle_desc_ is added first
    // and so is in front until sync() applies gridInFront.
    place_ = new QStackedWidget;
    dw_blk_ = addGrid(m.dw_blk);
    mle_desc_ = make<QPlainTextEdit>("mle_desc");
    mle_desc_->setReadOnly(true);
    mle_desc_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place_->addWidget(mle_desc_);
    place_->addWidget(dw_blk_);
    loc->addWidget(place_, 1);

    // ---- buttons and decoration ----
    auto* cb_show = make<QPushButton>("cb_show", "&Show");
    auto* cb_showlist = make<QPushButton>("cb_showlist", "Show List");
    auto* cb_2 = make<QPushButton>("cb_2", "&Help");
    auto* cb_close = make<QPushButton>("cb_close", "E&xit");
    cb_show->setDefault(true);
    cb_showlist->setAutoDefault(true);
    cb_2->setEnabled(false);
    // Start text; sync() puts the model's st_date in its place.
    st_date_ = make<QLabel>("st_date", "Build 26.01.2013");
    st_date_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    st_date_->setFont(QFont("Arial", 8));
    st_date_->setStyleSheet("QLabel { color: yellow; background: maroon; padding: 2px; }");
    auto* p_3 = make<QLabel>("p_3");
    ui::setPicture(p_3, "c:\\u-tavo\\morixlogo.bmp");
    auto* p_2 = make<QLabel>("p_2");
    p_2->setScaledContents(true);
    p_2->setMaximumHeight(60);
    ui::setPicture(p_2, "c:\\u-tavo\\karvo2010.bmp");
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cb_show, cb_showlist, cb_2, cb_close}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(p_3, 0, Qt::AlignHCenter);
    buttons->addWidget(st_date_);

    // The hidden preview group: no script of this dialog shows it.
    auto* gb_1 = make<QGroupBox>("gb_1", "Preview");
    auto* mle_1 = make<QPlainTextEdit>("mle_1");
    auto* p_1 = make<QLabel>("p_1");
    auto* cb_1 = make<QPushButton>("cb_1", "Insert Picture");
    cb_1->setEnabled(false);
    // Each is hidden on its own: the other three are not placed inside gb_1, so hiding the box
    // would not hide them.
    for (QWidget* w : {static_cast<QWidget*>(gb_1), static_cast<QWidget*>(mle_1), static_cast<QWidget*>(p_1),
                       static_cast<QWidget*>(cb_1)})
        w->hide();

    // Three rows by three columns: the catalogue takes rows 0 and 1 of column 0, the arguments
    // span columns 1 and 2 above the location and the buttons, and p_2 runs across the bottom.
    auto* top = new QGridLayout(this);
    top->addWidget(gb_3, 0, 0, 2, 1);
    top->addWidget(gb_arguments, 0, 1, 1, 2);
    top->addWidget(gb_4, 1, 1);
    top->addLayout(buttons, 1, 2);
    top->addWidget(p_2, 2, 0, 1, 3);
    // Columns 0 and 1 share the width about 4 to 7; column 2, with no stretch, stays about as wide
    // as the buttons need. Extra height goes to row 1.
    top->setColumnStretch(0, 4);
    top->setColumnStretch(1, 7);
    top->setRowStretch(1, 1);
    setMinimumSize(1180, 720);

    // Tab order as designed (labels, pictures, group boxes and the group check boxes are no stops).
    const char* order[] = {"ddlb_report", "dw_report",   "ddlb_year",    "ddlb_level",      "ddlb_rur",
                           "ddlb_type",   "ddlb_system", "ddlb_lang",    "ddlb_mgt",        "ddlb_mgts",
                           "ddlb_mgths",  "cb_mgtgroup", "sle_mgtgroup", "sle_mgtlbl",      "ddlb_without",
                           "ddlb_entities", "ddlb_cat",  "ddlb_class",   "ddlb_tchsub",     "ddlb_tchtype",
                           "cb_catgroup", "sle_catgroup", "cbx_common",  "ddlb_entrylevel", "ddlb_caste",
                           "ddlb_dist",   "ddlb_blk",    "dw_blk",       "cb_show",         "lb_catgroup",
                           "cb_2",        "cb_close",    "cb_showlist",  "mle_1",           "mle_desc",
                           "lb_mgtgroup"};
    QWidget* prev = nullptr;
    for (const char* n : order) {
        // prev is the last control found. A name that finds nothing is stepped over without
        // breaking the chain: were dw_blk absent, ddlb_blk would lead straight to cb_show.
        QWidget* w = control(n);
        if (prev && w) setTabOrder(prev, w);
        if (w) prev = w;
    }

    // ---- the user's actions go to the model ----
    onClicked(cb_show, [this] { model_->cb_show_clicked(); sync(); });
    // This lambda does not use handle(), so it has to call sync() itself for the model's changes
    // to show.
    onClicked(cb_showlist, [this] { model_->cb_showlist_clicked(); sync(); });
    onClicked(cb_2, [this] { model_->cb_2_clicked(); });
    // Works on the window and p_1 alone; the model has no part in it, so no sync() follows.
    onClicked(cb_1, [this, p_1] { insertHeaderPicture(*this, p_1); });
    onClicked(cb_close, [this] { model_->cb_close_clicked(); });
    onClicked(cb_mgtgroup_, [this] { model_->cb_mgtgroup_clicked(); sync(); });
    onClicked(cb_catgroup_, [this] { model_->cb_catgroup_clicked(); sync(); });
    // clicked comes from user action, not from setChecked(), so the refresh in sync() cannot start
    // the handler again. The new tick goes into the model first, because the handler works on the
    // model and sync() then writes the model's value back: a tick not copied would be undone.
    connect(cbx_mgtgroup_, &QCheckBox::clicked, this, [this](bool on) {
        model_->cbx_mgtgroup.checked = on;
        handle("cbx_mgtgroup::clicked", [this] { model_->cbx_mgtgroup_clicked(); });
    });
    // Same order as for cbx_mgtgroup_: state first, then the handler, then sync() through
    // handle().
    connect(cbx_catgroup_, &QCheckBox::clicked, this, [this](bool on) {
        model_->cbx_catgroup.checked = on;
        handle("cbx_catgroup::clicked", [this] { model_->cbx_catgroup_clicked(); });
    });
    // No handler to run: the tick is just kept in the model.
    connect(cbx_common_, &QCheckBox::clicked, this, [this](bool on) { model_->cbx_common.checked = on; });
    // textEdited fires for typing but not for setText(), so sync() does not loop back here. Each
    // edit reaches the model, so a later sync() finds equal text and leaves the cursor in place,
    // unless a handler changed it.
    connect(sle_mgtlbl_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_->sle_mgtlbl.text = t.toStdString(); });
}

// Defined here, where Host is complete: unique_ptr<Host> needs the full type to delete it, and the
// header only declares it.
w_report_opt_preview::~w_report_opt_preview() = default;

// OptView has already selected the item when this callback runs. The event name is built from the
// list's, so a list named ddlb_year gives "ddlb_year::selectionchanged". The inner lambda holds
// the list by reference, which stays valid because the lists are members of the model.
QComboBox* w_report_opt_preview::addList(OptList& l) {
    return view_.addList(l, [this](OptList& list) {
        handle(list.name + "::selectionchanged", [this, &list] { model_->selectionChanged(list.name); });
    });
}

// Rows arrive counted from 1. When the user clicks another row, Qt changes the current cell on the
// press and reports the click on the release, so rowfocuschanged runs before clicked, with a
// sync() in between.
QTableWidget* w_report_opt_preview::addGrid(OptGrid& g) {
    return view_.addGrid(
        g,
        [this](OptGrid& grid, long long row) {
            handle(grid.name + "::rowfocuschanged", [this, &grid, row] { model_->userMovedGrid(grid, row); });
        },
        [this](OptGrid& grid, long long row) {
            handle(grid.name + "::clicked", [this, &grid, row] { model_->userClickedGrid(grid, row); });
        },
        [this](OptGrid& grid, long long row) {
            handle(grid.name + "::doubleclicked", [this, &grid, row] { model_->userDoubleClickedGrid(grid, row); });
        });
}

// sync() has to come after the body: the body works on the model, and until then the widgets still
// show the old state.
void w_report_opt_preview::handle(const std::string& event, const std::function<void()>& body) {
    runHandler(event, body);
    sync();
}

// Setting values here starts no handler, as view_ mutes its own signals and the other connections
// listen for user actions only. The focus comes last, after the enabled states are set, because a
// control that is still disabled would be refused.
void w_report_opt_preview::sync() {
    view_.sync();
    ReportOpt& m = *model_;
    // Both lists are refilled on each pass, with no version check as in OptView, so a row
    // highlighted in them loses its highlight.
    for (auto [w, l] : {std::pair{lb_mgtgroup_, &m.lb_mgtgroup}, std::pair{lb_catgroup_, &m.lb_catgroup}}) {
        w->clear();
        for (const std::string& i : l->items()) w->addItem(q(i));
        w->setVisible(l->visible);
    }
    for (auto [w, c] : {std::pair{cbx_mgtgroup_, &m.cbx_mgtgroup}, std::pair{cbx_catgroup_, &m.cbx_catgroup},
                        std::pair{cbx_common_, &m.cbx_common}}) {
        w->setChecked(c->checked);
        w->setEnabled(c->enabled);
    }
    for (auto [w, e] : {std::pair{sle_mgtgroup_, &m.sle_mgtgroup}, std::pair{sle_mgtlbl_, &m.sle_mgtlbl},
                        std::pair{sle_catgroup_, &m.sle_catgroup}}) {
        // setText() moves the cursor to the end, so it is skipped when the text already matches;
        // otherwise a sync() in the middle of editing would disturb the user.
        if (w->text() != q(e->text)) w->setText(q(e->text));
        w->setEnabled(e->enabled);
    }
    // Same test as for the line edits: setPlainText() would also throw the reader back to the top
    // of a long text.
    if (mle_desc_->toPlainText() != q(m.mle_desc.text)) mle_desc_->setPlainText(q(m.mle_desc.text));
    cb_mgtgroup_->setEnabled(m.cb_mgtgroup_enabled);
    cb_catgroup_->setEnabled(m.cb_catgroup_enabled);
    st_totrep_->setText(q(m.st_totrep));
    st_date_->setText(q(m.st_date));
    place_->setCurrentWidget(m.gridInFront ? static_cast<QWidget*>(dw_blk_) : static_cast<QWidget*>(mle_desc_));
    // The focus a handler asked for, once: the user moves it on from there.
    if (!m.focus.empty()) {
        if (QWidget* w = control(q(m.focus)); w && w->isEnabled()) w->setFocus();
        // Cleared whether or not the focus could be set, so an old request does not pull the focus
        // away at a later sync().
        m.focus.clear();
    }
}

// If open() throws, sync() is not reached, unlike in ue_postopen(), where a guard calls it.
void w_report_opt_preview::onOpen() {
    model_->open();
    sync();
}

void w_report_opt_preview::ue_postopen() {
    // The widgets show what the set-up did, also when a runtime failure ended it.
    struct Shown {
        w_report_opt_preview& w;
        ~Shown() { w.sync(); }
    } shown{*this};
    // shown is destroyed when this call returns or throws, and its destructor runs sync() either
    // way. sync() must not throw from there: a destructor is noexcept by default, and the program
    // would end.
    model_->ue_postopen();
}

// Q_INVOKABLE in the header makes this callable by name through Qt's meta-object. It does not call
// sync() itself, so changes to the model show at the next one.
void w_report_opt_preview::ue_checkbit() { model_->ue_checkbit(); }

// Callable by name like ue_checkbit(), and likewise leaves the widgets to the next sync().
void w_report_opt_preview::ue_callreport() { model_->ue_callreport(); }

// The factory makes a fresh dialog with its own ReportOpt on each call, so two dialogs share no
// model.
void registerReportOptWindow(ui::WindowRegistry& windows) {
    windows.add("w_report_opt_preview", [](rt::Context& c) { return new w_report_opt_preview(c); });
}

}  // namespace tavo::analytical
