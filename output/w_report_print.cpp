/*
 * Narrows the report cards down by year, level, district and block, then loads them into dw_1 and
 * prints them if asked. Each choice prepares the next: the year goes into the global isyear, the
 * level decides which districts wf_retrieve_dist lists, and the district fills the block list
 * through wf_retrieve_blk. cb_show_clicked turns the block and listedDistrict_ into a pattern that
 * wf_printall uses for the retrieval. The shared controls and two of the events are handed to the
 * template object tpl or its class.
 */
#include "output/w_report_print.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "output/rules.h"
#include "platform/db/text.h"
#include "platform/ui/controls.h"

namespace tavo::output {

namespace {
const char* const kTitle = "Report Cards";

// A drop-down list that is chosen from, not typed into.
QComboBox* chooser(ui::Window& w, const char* name) {
    // The width follows a minimum of 24 characters instead of the items, so filling a list later
    // does not change the dialog's layout.
    auto* c = w.make<QComboBox>(name);
    c->setEditable(false);
    c->setMinimumContentsLength(24);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}
}  // namespace

w_report_print::w_report_print(rt::Context& ctx)
    : ui::Window(ctx, "w_report_print", ui::Kind::Response), tpl(*this, ddlb_blk) {
    setWindowTitle(QStringLiteral("Print reports"));
    // A title bar without control menu: "E&xit" closes the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    // Creation order.
    st_1a = make<QLabel>("st_1a", QStringLiteral("&Level"));
    ddlb_repcard = chooser(*this, "ddlb_repcard");
    // The leading digit does two jobs: it keeps "Select Level" at index 0 of the sorted list,
    // which the resets elsewhere rely on, and ddlb_repcard_selectionchanged reads it to choose the
    // query.
    for (const char* k : {"0 - Select Level", "1 - District Report Cards", "2 - Block Report Cards"})
        addSorted(ddlb_repcard, QString::fromLatin1(k));
    cbx_print = make<QCheckBox>("cbx_print", QStringLiteral("&Print to Printer"));
    cbx_prev = make<QCheckBox>("cbx_prev", QStringLiteral("Pre&view"));
    for (QCheckBox* b : {cbx_print, cbx_prev}) b->setFocusPolicy(Qt::ClickFocus);  // not in the tab order
    st_tchcat2 = make<QLabel>("st_tchcat2", QStringLiteral("category "));
    st_tchcat1 = make<QLabel>("st_tchcat1", QStringLiteral("&Teacher "));
    ddlb_tchcat = chooser(*this, "ddlb_tchcat");
    for (const char* t : {"1 - Head teacher", "2 - Acting head teacher", "3 - Teacher", "4 - Para teacher",
                          "5 - Part time teacher", "6 - Community teacher", "7 - Language teacher", "8 - Others",
                          "9 - All"})
        ddlb_tchcat->addItem(QString::fromLatin1(t));
    ddlb_tchcat->setEnabled(false);
    for (QWidget* h : std::initializer_list<QWidget*>{st_tchcat2, st_tchcat1, ddlb_tchcat}) h->hide();
    st_5 = make<QLabel>("st_5", QStringLiteral("&District"));
    tpl.make("rb_sch")->hide();
    st_2 = make<QLabel>("st_2", QStringLiteral("&Block"));
    QWidget* lang = tpl.make("ddlb_lang");
    lang->hide();
    tpl.make("dw_blk")->hide();
    tpl.make("mle_1");
    st_1 = make<QLabel>("st_1", QStringLiteral("&Academic year"));
    ddlb_year = chooser(*this, "ddlb_year");
    tpl.make("cb_2")->hide();
    tpl.make("cb_1");
    cb_show = make<QPushButton>("cb_show", QStringLiteral("P&rint"));
    cb_show->setDefault(true);
    tpl.make("cb_close");
    tpl.make("p_1");
    tpl.make("gb_1");
    tpl.make("rb_cls")->hide();
    ddlb_blk = chooser(*this, "ddlb_blk");
    // The block and district lists stay disabled until wf_retrieve_blk and wf_retrieve_dist find
    // rows for them.
    ddlb_blk->setEnabled(false);
    ddlb_dist = chooser(*this, "ddlb_dist");
    ddlb_dist->setEnabled(false);
    gb_4 = make<QGroupBox>("gb_4");
    dw_1 = make<ui::ReportControl>("dw_1", ctx);
    dw_1->setMinimumSize(560, 520);
    for (QLabel* l : {st_1a, st_5, st_2, st_1}) l->setEnabled(false);  // the labels are shown greyed
    st_1a->setBuddy(ddlb_repcard);
    st_5->setBuddy(ddlb_dist);
    st_2->setBuddy(ddlb_blk);
    st_1->setBuddy(ddlb_year);

    // The selectors in their group at the left, the cards at the right under "Print preview".
    auto* grid = new QGridLayout(gb_4);
    grid->addWidget(st_1, 0, 0);
    grid->addWidget(ddlb_year, 0, 1);
    grid->addWidget(st_1a, 1, 0);
    grid->addWidget(ddlb_repcard, 1, 1);
    grid->addWidget(st_5, 2, 0);
    grid->addWidget(ddlb_dist, 2, 1);
    grid->addWidget(st_2, 3, 0);
    grid->addWidget(ddlb_blk, 3, 1);
    grid->addWidget(cbx_print, 4, 1);
    grid->addWidget(cbx_prev, 5, 1);
    // The empty row 6 takes the spare height and keeps the selectors together at the top.
    grid->setRowStretch(6, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(gb_4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cb_show);
    buttons->addWidget(tpl.cb_close);
    left->addLayout(buttons);
    auto* preview = new QGroupBox(QStringLiteral("Print preview"), this);
    preview->setObjectName("dw_1_title");
    auto* pv = new QVBoxLayout(preview);
    pv->setContentsMargins(2, 2, 2, 2);
    pv->addWidget(dw_1);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 0);
    top->addWidget(preview, 1);
    // Each call puts the second widget right after the first, so the chain must be built in this
    // sequence. ddlb_repcard follows the Close button in the result.
    setTabOrder(ddlb_year, ddlb_dist);
    setTabOrder(ddlb_dist, ddlb_blk);
    setTabOrder(ddlb_blk, dw_1);
    setTabOrder(dw_1, cb_show);
    setTabOrder(cb_show, tpl.cb_close);
    setTabOrder(tpl.cb_close, ddlb_repcard);
    resize(1000, 640);

    // Ties a list to its handler through activated, which is sent for a user's choice and not for
    // setCurrentIndex; the resets in the methods below therefore start no query.
    auto onPick = [this](QComboBox* c, const char* event, void (w_report_print::*handler)()) {
        connect(c, &QComboBox::activated, this, [this, event, handler] { runHandler(event, [this, handler] { (this->*handler)(); }); });
    };
    onPick(ddlb_year, "ddlb_year::selectionchanged", &w_report_print::ddlb_year_selectionchanged);
    onPick(ddlb_repcard, "ddlb_repcard::selectionchanged", &w_report_print::ddlb_repcard_selectionchanged);
    onPick(ddlb_dist, "ddlb_dist::selectionchanged", &w_report_print::ddlb_dist_selectionchanged);
    onPick(ddlb_blk, "ddlb_blk::selectionchanged", &w_report_print::ddlb_blk_selectionchanged);
    onClicked(cb_show, [this] { cb_show_clicked(); });
    onClicked(cbx_print, [this] { cbx_print_clicked(); });
    onClicked(cbx_prev, [this] { cbx_prev_clicked(); });
}

void w_report_print::onOpen() {
    ui::f_center_screen(this);
    post("Ue_PostOpen");
}

void w_report_print::ue_postopen() {
    rt::Globals& g = ctx().g;
    ctx().ui.setPointer(rt::Pointer::HourGlass);
    // The years of the census that have report cards (the old join named Ac_Year ambiguously in
    // its ORDER BY, and multiplied every school by every card before DISTINCT).
    for (const db::Values& r : db::rowsOf(ctx().tran_orcl,
                                          "SELECT DISTINCT d.Ac_Year FROM Drc_05061 d WHERE EXISTS (SELECT 1 FROM "
                                          "KARVO_KeyVar k WHERE k.Ac_Year = d.Ac_Year) ORDER BY d.Ac_Year DESC"))
        addSorted(ddlb_year, QString::fromStdString(text::trim(r[0].toString())));
    // The first added item becomes current by itself. No year may look chosen yet, because isyear
    // is written by the selection handler, which has not run.
    ddlb_year->setCurrentIndex(-1);
    g.isblk = "00";
    g.flagvil = 0;
    ddlb_repcard->setCurrentIndex(0);  // "0 - Select Level", without its handler
    ddlb_year->setFocus();
    ctx().ui.setPointer(rt::Pointer::Arrow);
    g.flagphase = 0;
    g.flagsingle = 1;
    g.gphase = "";
}

// A new year sends the user back to the level: index 0 is set without running the level handler,
// and the level picked next queries the districts with the new isyear.
void w_report_print::ddlb_year_selectionchanged() {
    const std::string year = listText(ddlb_year);
    if (year.empty()) {
        ddlb_year->setFocus();
        return;
    }
    ctx().g.isyear = year;
    ddlb_repcard->setCurrentIndex(0);
    ddlb_repcard->setFocus();
}

void w_report_print::ddlb_repcard_selectionchanged() {
    const std::string year = ctx().g.isyear.value_or("");
    // The list digit is not the stored level: item 1 asks for Levels 1, but item 2 asks for Levels
    // 3, the value wf_retrieve_blk also uses. Anything else only gets the focus back.
    switch (leadingDigit(listText(ddlb_repcard))) {
        case 1: wf_retrieve_dist(year, 1); break;
        case 2: wf_retrieve_dist(year, 3); break;
        default: ddlb_repcard->setFocus(); break;
    }
}

// Lists the districts that have cards of this year and level, identified by the first four
// characters of DistCd. The old items are cleared once the query has returned. With no rows the
// user is told, and the method ends before the list is enabled or focused.
void w_report_print::wf_retrieve_dist(const std::string& tyear, int tlevel) {
    const auto rows = db::rowsOf(ctx().tran_orcl,
                                 "SELECT DISTINCT SUBSTR(DistCd, 1, 4), DistName FROM Drc_05061 WHERE Ac_Year = :y AND "
                                 "Levels = :l",
                                 {db::Value(tyear), db::Value(static_cast<std::int64_t>(tlevel))});
    ddlb_dist->clear();
    for (const db::Values& r : rows)
        addSorted(ddlb_dist, QString::fromStdString(placeItem(r[0].toString(), text::upper(text::trim(r[1].toString())))));
    ddlb_dist->setCurrentIndex(-1);
    if (ddlb_dist->count() == 0) {
        ctx().ui.messageBox(kTitle, "No Districts available in the Report Table");
        return;
    }
    ddlb_dist->setEnabled(true);
    ddlb_dist->setFocus();
}

void w_report_print::ddlb_dist_selectionchanged() {
    // A district item starts with its four-character code. Taking four characters from position 0
    // also works for an empty text and then gives an empty code.
    wf_retrieve_blk(ctx().g.isyear.value_or(""), listText(ddlb_dist).substr(0, 4));
}

// Refills the block list for one district and records that district for cb_show_clicked. Here
// DistCd is taken whole, not cut to the district part.
void w_report_print::wf_retrieve_blk(const std::string& tyear, const std::string& tdist) {
    const auto rows = db::rowsOf(ctx().tran_orcl,
                                 "SELECT DISTINCT DistCd, BlkName FROM Drc_05061 WHERE Ac_Year = :y AND Levels = 3 AND "
                                 "SUBSTR(DistCd, 1, 4) = :d",
                                 {db::Value(tyear), db::Value(tdist)});
    ddlb_blk->clear();
    addSorted(ddlb_blk, QString::fromStdString(placeItem(kAllBlocksCode, "All Blocks")));
    for (const db::Values& r : rows)
        addSorted(ddlb_blk, QString::fromStdString(placeItem(text::trim(r[0].toString()), text::upper(text::trim(r[1].toString())))));
    ddlb_blk->setCurrentIndex(-1);
    // The All Blocks item stands for the district the list holds, whatever the district list
    // shows later.
    listedDistrict_ = tdist;
    // The rows are tested, not the list: All Blocks has already been added, so the list is not
    // empty even when the district has no blocks.
    if (rows.empty()) {
        ctx().ui.messageBox(kTitle, "No Blocks available in the Report Table");
        return;
    }
    ddlb_blk->setEnabled(true);
    ddlb_blk->setFocus();
}

void w_report_print::ddlb_blk_selectionchanged() {
    const std::string text = listText(ddlb_blk);
    // The name begins after nine characters: an item of twelve leaves its last three, and one of
    // nine or fewer gives an empty name.
    ctx().g.blkname = text.size() > 9 ? text.substr(9) : std::string();
}

void w_report_print::cb_show_clicked() {
    // A block (or All Blocks of a listed district) must be chosen: an empty pattern would load
    // every card of the year.
    const std::string pattern = ddlb_blk->currentIndex() < 0 ? std::string() : cardPattern(listText(ddlb_blk), listedDistrict_);
    if (pattern.empty()) {
        ctx().ui.messageBox(kTitle, "Please select a Block.", rt::Icon::Exclamation);
        ddlb_blk->setFocus();
        return;
    }
    (void)wf_printall(ctx().g.isyear.value_or(""), pattern);
}

// Loads the cards matching the pattern into dw_1 and returns what Retrieve reported. The layout
// and then the connection are set before Retrieve uses them. tblkcd must not be empty, since its
// last character is read when no rows come back; cb_show_clicked sees to that. A negative result
// passes through without the message or printing.
long long w_report_print::wf_printall(const std::string& tyear, const std::string& tblkcd) {
    dw_1->SetRedraw(false);
    dw_1->setDataObject("dw_rep_brc_july2011");
    dw_1->SetTransObject(ctx().tran_orcl);
    const long long rows = dw_1->Retrieve({db::Value(tyear), db::Value(tblkcd)});
    ctx().tran_orcl.commitOrRollback();  // ends the read
    // The cards show as the preview box says, also after a load that replaced the layout.
    if (cbx_prev->isChecked()) cbx_prev_clicked();
    // Drawing is back on before the message box or the print can open, so dw_1 is not left undrawn
    // behind them.
    dw_1->SetRedraw(true);
    if (rows == 0) {
        // A trailing % marks a whole district: 1234% is reported as the blocks of district 1234,
        // any other value as a single block.
        const std::string what = tblkcd.back() == '%' ? "the blocks of district " + tblkcd.substr(0, tblkcd.size() - 1)
                                                      : "block " + tblkcd;
        ctx().ui.messageBox(kTitle, "There are no report cards of " + tyear + " for " + what + " in the Report Table.");
        return rows;
    }
    if (rows > 0 && cbx_print->isChecked()) (void)dw_1->Print(true, false);  // the control reports failures
    return rows;
}

// Only the caption follows the box; wf_printall reads the box itself once it has loaded the cards.
void w_report_print::cbx_print_clicked() {
    cb_show->setText(cbx_print->isChecked() ? QStringLiteral("&Print") : QStringLiteral("&View"));
}

// Runs on a click and again from wf_printall, so it sets the state from the box and does not
// toggle it. The zoom is given once preview is on.
void w_report_print::cbx_prev_clicked() {
    if (cbx_prev->isChecked()) {
        dw_1->Modify("Layout.Print.Preview = Yes");
        dw_1->Modify("Layout.Print.Preview.Zoom = 95");
    } else {
        dw_1->Modify("Layout.Print.Preview = No");
    }
}

// The window has no report list: the code shown is 0.
void w_report_print::ue_callreport() { tpl.callReport(0); }

// The qualified name calls the template's check with the connection and the year, not this
// window's own wf_checkbit, which returns 0; the result is dropped.
void w_report_print::ue_checkbit() { (void)OptionTemplate::wf_checkbit(ctx().tran_orcl, ctx().g.isyear.value_or("")); }

// Declared by the template with an empty body in this window.
int w_report_print::wf_checkbit(const std::string&) { return 0; }

}  // namespace tavo::output
