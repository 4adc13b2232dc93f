/*
 * Puts two Qt windows around the older reports. The dialog w_popup_choose fills its lists from the
 * database, writes the chosen year, district and block into ctx.g, closes, and opens w_popup with
 * the report code as its message. w_popup builds the controls and lends them, through a surface
 * and a host, to legacy::Popup, which gets the code on opening and the menu events by name. Both
 * windows are registered by name, together with a ready-made selection for the screenshot.
 */
#include "predesigned/w_popup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

#include "analytical/w_report_surface.h"
#include "platform/db/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/screenshot.h"

namespace tavo::predesigned {

// Carries the core's requests to the real controls of the window. It holds a reference to the
// window, so it must not outlive it.
class w_popup::Host : public analytical::ControlHost<legacy::PopupHost> {
public:
    // dw_1 and status are dereferenced here and must exist already. core_ does not exist yet,
    // because it is built from this host; the lambda therefore looks it up only when it is called.
    explicit Host(w_popup& w)
        : analytical::ControlHost<legacy::PopupHost>(w, *w.dw_1, *w.status, [&w] { w.core_->runPosted(); }), p_(w) {}
    void disablePrintAll() override {
        legacy::PopupHost::disablePrintAll();
        // A menu without this item is passed over.
        if (QAction* a = ui::menuItem(&p_, "m_printall")) a->setEnabled(false);
    }
    void hideList() override {
        legacy::PopupHost::hideList();
        p_.st_list->hide();
    }

private:
    w_popup& p_;
};

// The order of construction matters: the controls first, then the surface over dw_1, then the host
// that uses dw_1 and status, and last the core that is given both.
w_popup::w_popup(rt::Context& ctx) : ResultWindow(ctx, "w_popup") {
    setWindowTitle(QString::fromUtf8(legacy::kTitle));
    auto* box = ui::menuColumn(*this, "m_result", menu);
    // The client area holds the static text and the report control, placed by the resize rule.
    mdi_1 = make<QWidget>("mdi_1");
    box->addWidget(mdi_1, 1);
    st_list = new QLabel(QStringLiteral("Double click on the report to see the list."), mdi_1);
    st_list->setObjectName("st_list");
    st_list->setFont(QFont(QStringLiteral("Arial"), 9));
    st_list->move(8, 4);
    st_list->adjustSize();
    dw_1 = new ui::ReportControl(ctx, mdi_1);
    dw_1->setObjectName("dw_1");
    dw_1->move(4, 24);
    status = make<QStatusBar>("status");
    box->addWidget(status);
    surface_ = std::make_unique<analytical::ControlSurface>(*dw_1);
    host_ = std::make_unique<Host>(*this);
    core_ = std::make_unique<legacy::Popup>(ctx, *surface_, *host_);
    // Comes after the controls are made, because resizeEvent uses dw_1.
    resize(1000, 720);
}

// Defined here, where Host is a complete type, so that the member holding it can be destroyed.
w_popup::~w_popup() = default;

// 75 window units across and 200 down: a window unit is a quarter of a pixel across and 7/26 of
// one down.
QSize w_popup::reportSize(const QSize& window) {
    // Whole-number arithmetic: 75 / 4 is 18 and 200 * 7 / 26 is 53, so a window of 1000 by 720
    // gives a control of 982 by 667. The multiplication has to come first, as 7 / 26 alone would
    // be 0. The lower bound keeps a very small window from giving a negative size.
    return {std::max(window.width() - 75 / 4, 0), std::max(window.height() - 200 * 7 / 26, 0)};
}

void w_popup::resizeEvent(QResizeEvent* e) {
    ui::Window::resizeEvent(e);
    // Measured from the whole window and not from mdi_1, which is why reportSize takes off a
    // margin in both directions.
    dw_1->resize(reportSize(e->size()));
}

// The number is the one cb_show_clicked put into the message when it opened the window.
void w_popup::onOpen() { core_->open(message().number); }

void w_popup::forward(const char* event) { (void)core_->trigger(event); }  // failures are reported

void w_popup::wf_newsheet() { ui::openWindow(ctx(), "w_popup_choose"); }

void w_popup::wf_closesheet() {
    // Closes whichever sheet is active in the frame, which need not be this window. Without a
    // frame or an active sheet nothing happens.
    if (ui::Frame* frame = ui::Frame::current())
        if (ui::Window* sheet = frame->activeSheet()) sheet->close();
}

// "Older Reports": the host's road to the legacy report window. The year, the district and the
// block (or the whole district) go into the selection globals the window reads, and the window
// opens with the chosen code of its view table.
w_popup_choose::w_popup_choose(rt::Context& ctx) : ui::Window(ctx, "w_popup_choose", ui::Kind::Response) {
    setWindowTitle(QStringLiteral("Older Reports"));
    ddlb_year = make<QComboBox>("ddlb_year");
    ddlb_dist = make<QComboBox>("ddlb_dist");
    ddlb_blk = make<QComboBox>("ddlb_blk");
    ddlb_code = make<QComboBox>("ddlb_code");
    cb_show = make<QPushButton>("cb_show", QStringLiteral("&Show"));
    cb_close = make<QPushButton>("cb_close", QStringLiteral("&Close"));
    cb_show->setDefault(true);
    auto* form = new QFormLayout;
    // The ampersand makes a shortcut: the form layout ties the label to its field, so Alt+Y moves
    // to the year list.
    form->addRow(QStringLiteral("&Year :"), ddlb_year);
    form->addRow(QStringLiteral("&District :"), ddlb_dist);
    form->addRow(QStringLiteral("&Block :"), ddlb_blk);
    form->addRow(QStringLiteral("&Report :"), ddlb_code);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cb_show);
    buttons->addWidget(cb_close);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(buttons);
    for (const legacy::Case& c : legacy::viewCases()) {
        // Cases without an action are not offered. For the others the text is for the reader,
        // while the code stored as item data is what Show and the search for the last choice use.
        if (c.action == legacy::Action::Nothing) continue;
        const QString code = QString::number(c.code);
        ddlb_code->addItem(code + QStringLiteral(" - ") + QString::fromUtf8(c.first), c.code);
    }
    onClicked(cb_show, [this] { cb_show_clicked(); });
    onClicked(cb_close, [this] { close(); });
    // Connected once the lists exist. From here on a change of district, by the user or by code,
    // refills the blocks, unless signals are blocked as in onOpen.
    QObject::connect(ddlb_dist, &QComboBox::currentIndexChanged, this,
                     [this] { runHandler("ddlb_dist::selectionchanged", [this] { fillBlocks(); }); });
    ui::closeOnKeys(*this, cb_close);
}

void w_popup_choose::onOpen() {
    db::Transaction& t = ctx().tran_orcl;
    for (const db::Values& r : db::rowsOf(t, "SELECT DISTINCT Ac_Year FROM KARVO_P_School ORDER BY Ac_Year DESC"))
        ddlb_year->addItem(QString::fromStdString(text::trim(r[0].toString())));
    {
        // The first item added to an empty list makes it current and sends the change signal.
        // Blocked here, so the blocks are read once, by the explicit call below, and not through
        // the handler too.
        const QSignalBlocker quiet(ddlb_dist);
        for (const db::Values& r : db::rowsOf(t, "SELECT DistCd, DistName FROM KARVO_District ORDER BY DistCd")) {
            const std::string code = text::trim(r[0].toString());
            ddlb_dist->addItem(QString::fromStdString(text::trim(r[1].toString()) + " - " + code),
                               QString::fromStdString(code));
        }
    }
    fillBlocks();
    t.commitOrRollback();  // ends the read
    // The report chosen last time.
    if (lastCode_) ddlb_code->setCurrentIndex(std::max(ddlb_code->findData(*lastCode_), 0));
    ui::f_center_screen(this);
}

void w_popup_choose::fillBlocks() {
    // Cleared first, so no block of the previous district can stay selectable. The "All blocks"
    // entry goes in before the query and becomes the current one, so there is a choice even for a
    // district without blocks.
    ddlb_blk->clear();
    ddlb_blk->addItem(QStringLiteral("All blocks"), QStringLiteral("00"));
    const std::string dist = ddlb_dist->currentData().toString().toStdString();
    for (const db::Values& r :
         db::rowsOf(ctx().tran_orcl, "SELECT BlkCd, BlkName FROM KARVO_Block WHERE DistCd = ? ORDER BY BlkCd",
                    {db::Value(dist)})) {
        const std::string code = text::trim(r[0].toString());
        ddlb_blk->addItem(QString::fromStdString(text::trim(r[1].toString()) + " - " + code),
                          QString::fromStdString(code));
    }
    // Needed here as well as in onOpen, because a change of district runs this function on its own
    // and its read has to be ended too.
    ctx().tran_orcl.commitOrRollback();
}

// Shared by all dialogs of the running program, so a new one can start on the last report shown.
// Null until the first Show; a code no longer in the list falls back to the first entry.
std::optional<double> w_popup_choose::lastCode_;

void w_popup_choose::cb_show_clicked() {
    // An index below zero means that nothing is selected, as in an empty list. The block needs no
    // such test, since fillBlocks puts in at least "All blocks".
    if (ddlb_year->currentIndex() < 0 || ddlb_dist->currentIndex() < 0) {
        (void)ctx().ui.messageBox(legacy::kTitle,
                                  "No compiled year or district to show a report of: compile the data first.",
                                  rt::Icon::Information, rt::Buttons::OK, 1);
        return;
    }
    // Written before the report window opens, since its selection is read from these globals and
    // only the code travels in the message.
    rt::Globals& g = ctx().g;
    g.isyear = ddlb_year->currentText().toStdString();
    g.isdistcd = ddlb_dist->currentData().toString().toStdString();
    g.isblk = ddlb_blk->currentData().toString().toStdString();
    const double code = ddlb_code->currentData().toDouble();
    lastCode_ = code;
    // Taken before the dialog closes, so that opening the next window needs no member of a dialog
    // that may be gone. The code is a local value for the same reason.
    rt::Context& c = ctx();
    closeWithReturn(ui::Message::ofNumber(code));
    ui::openWindow(c, "w_popup", ui::Message::ofNumber(code));
}

// The screenshot shows the district summary of blocks (code 7) of the newest compiled year of the
// first district.
static void screenshotSelection(rt::Context& ctx, const ui::Message&) {
    // MAX and MIN give one row even for an empty table, with a null in it, so both the result and
    // the value are tested. A failure ends the setup before any global is changed.
    std::optional<std::string> year, dist;
    if (ctx.tran_orcl.selectInto("SELECT MAX(Ac_Year) FROM KARVO_P_School", {}, {&year}) != 0 || !year)
        throw rt::RuntimeFailure("the database holds no compiled year to show a report of");
    if (ctx.tran_orcl.selectInto("SELECT MIN(DistCd) FROM KARVO_District", {}, {&dist}) != 0 || !dist)
        throw rt::RuntimeFailure("the database holds no district");
    ctx.g.isyear = *year;
    ctx.g.isdistcd = *dist;
    // The same value the dialog stores for "All blocks".
    ctx.g.isblk = std::string("00");
    ctx.g.iilevel = 1;
    ctx.tran_orcl.commitOrRollback();
}

void registerPopupWindow(ui::WindowRegistry& windows) {
    // The names must match those given to openWindow in wf_newsheet and cb_show_clicked.
    windows.add("w_popup", [](rt::Context& c) { return new w_popup(c); });
    windows.add("w_popup_choose", [](rt::Context& c) { return new w_popup_choose(c); });
    ui::registerScreenshotSetup("w_popup", screenshotSelection);
}

}  // namespace tavo::predesigned
