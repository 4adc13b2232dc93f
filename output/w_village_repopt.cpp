/*
 * Builds the dialog that picks a village report and the choices the report viewer reads. The
 * handlers do not pass their choices to each other: they write level, block, district, year,
 * management and category into the shared globals of the context, and Show hands over only the
 * report code. The constructor creates the controls, lays them out and connects them last. The
 * posted open event then fills the years and the report list and sets the starting level. From
 * there a row change in the report list can itself switch the level, and the level decides what
 * the place list shows.
 */
#include "output/w_village_repopt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

#include "output/rules.h"
#include "platform/db/text.h"
#include "platform/ui/controls.h"
#include "predesigned/w_report.h"

namespace tavo::output {

namespace {
// Makes a pick-only combo box that starts with nothing chosen. The index is reset after the items
// go in, because Qt selects the first item added to an empty, non-editable box.
QComboBox* list(ui::Window& w, const char* name, std::initializer_list<const char*> items = {}) {
    auto* c = w.make<QComboBox>(name);
    c->setEditable(false);
    c->setMinimumContentsLength(22);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (const char* i : items) c->addItem(QString::fromLatin1(i));  // unsorted: in this order
    c->setCurrentIndex(-1);
    return c;
}
}  // namespace

// ddlb_blk is still null when tpl is constructed and gets its box further down. It must stay
// declared before tpl in the class, or its null initializer would run after tpl had been built
// from it.
w_village_repopt::w_village_repopt(rt::Context& ctx)
    : ui::Window(ctx, "w_village_repopt", ui::Kind::Response), tpl(*this, ddlb_blk) {
    setWindowTitle(QStringLiteral("Karvo- V i l l a g e   r e p o r t s"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no control menu
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 110, 110));  // greyed labels stay legible
    setPalette(pal);
    setAutoFillBackground(true);

    // Creation order.
    st_2 = make<QLabel>("st_2", QStringLiteral("&Language"));
    st_2->setEnabled(false);
    tpl.make("ddlb_lang");
    tpl.make("rb_sch");
    tpl.make("rb_cls");
    rb_blk = make<QRadioButton>("rb_blk", QStringLiteral("&Block"));
    rb_dist = make<QRadioButton>("rb_dist", QStringLiteral("&District"));
    // Checked before the click handlers are connected, so this sets only the look. The globals for
    // the district level are written in ue_postopen.
    rb_dist->setChecked(true);
    ddlb_blk = list(*this, "ddlb_blk");
    tpl.make("dw_blk");
    st_4 = make<QLabel>("st_4", QStringLiteral("&Management"));
    // The number at the front of each item is what the handler stores, so the texts may change but
    // the leading digits may not.
    ddlb_mgt = list(*this, "ddlb_mgt",
                    {"1 - Department of Education", "2 - Tribal Welfare Department", "3 - Local Body",
                     "4 - Private Aided", "5 - Private Unaided", "0 - All"});
    tpl.make("mle_1");
    ddlb_cat = list(*this, "ddlb_cat",
                    {"1 - Primary Only", "2 - Primary with Upper Primary", "3 - Primary with Up. Pri. & Sec./H.Sec.",
                     "4 - Upper Primary Only", "5 - Upper Primary with Sec./H.Sec.", "0 - All"});
    st_3 = make<QLabel>("st_3", QStringLiteral("&Category"));
    st_1 = make<QLabel>("st_1", QStringLiteral("&Academic year"));
    // Stays empty until ue_postopen reads the years from the database.
    ddlb_year = list(*this, "ddlb_year");
    tpl.make("cb_2");
    // The first tab added becomes current at once, but the signal is connected later, so
    // ue_postopen loads that tab's reports itself.
    tab_1 = make<QTabBar>("tab_1");
    tab_1->addTab(QStringLiteral("District level"));
    tab_1->addTab(QStringLiteral("Block level"));
    tab_1->addTab(QStringLiteral("     Cluster     "));
    tab_1->setTabToolTip(0, QStringLiteral("Single Year Reports"));
    tab_1->setTabToolTip(1, QStringLiteral("Time Series Reports"));
    // Hidden, so the user cannot select it; tab_1_selectionchanged has no branch for a third tab.
    tab_1->setTabVisible(2, false);
    tpl.make("cb_1");
    mle_desc = make<QPlainTextEdit>("mle_desc");
    mle_desc->setReadOnly(true);
    cb_show = make<QPushButton>("cb_show", QStringLiteral("Sho&w"));
    cb_show->setDefault(true);
    tpl.make("cb_close");
    dw_report = make<ui::ReportControl>("dw_report", ctx);
    tpl.make("p_1");
    gb_5 = make<QGroupBox>("gb_5", QStringLiteral("Level"));
    gb_4 = make<QGroupBox>("gb_4", QStringLiteral("&Initialized Blocks/Schools"));
    gb_3 = make<QGroupBox>("gb_3", QStringLiteral("Report Level"));
    gb_2 = make<QGroupBox>("gb_2", QStringLiteral("Description"));
    tpl.make("gb_1");
    gb_arguments = make<QGroupBox>("gb_arguments", QStringLiteral("Arguments"));
    for (QLabel* l : {st_4, st_3, st_1}) l->setEnabled(false);
    st_4->setBuddy(ddlb_mgt);
    st_3->setBuddy(ddlb_cat);
    st_1->setBuddy(ddlb_year);
    st_2->setBuddy(tpl.ddlb_lang);

    // Left: the family tabs over the report list. Right: level, arguments, places, description.
    auto* left = new QVBoxLayout(gb_3);
    left->addWidget(tab_1);
    left->addWidget(dw_report, 1);
    auto* levels = new QVBoxLayout(gb_5);
    for (QRadioButton* r : {rb_dist, rb_blk, tpl.rb_cls, tpl.rb_sch}) levels->addWidget(r);
    levels->addStretch(1);
    auto* args = new QGridLayout(gb_arguments);
    args->addWidget(st_1, 0, 0);
    args->addWidget(ddlb_year, 0, 1);
    args->addWidget(st_4, 1, 0);
    args->addWidget(ddlb_mgt, 1, 1);
    args->addWidget(st_3, 2, 0);
    args->addWidget(ddlb_cat, 2, 1);
    auto* places = new QGridLayout(gb_4);
    places->addWidget(ddlb_blk, 0, 0);
    places->addWidget(st_2, 0, 1);
    places->addWidget(tpl.ddlb_lang, 0, 2);
    places->addWidget(tpl.dw_blk, 1, 0, 1, 3);
    auto* desc = new QVBoxLayout(gb_2);
    desc->addWidget(mle_desc);
    // This row, the button row and the right column start without a parent. addLayout hands each
    // to the layout that contains it, which then owns it and places its widgets in the window.
    auto* upper = new QHBoxLayout;
    upper->addWidget(gb_5);
    upper->addWidget(gb_arguments, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cb_show);
    buttons->addWidget(tpl.cb_2);
    buttons->addWidget(tpl.cb_close);
    auto* right = new QVBoxLayout;
    right->addLayout(upper);
    right->addWidget(gb_4, 1);
    right->addWidget(gb_2);
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addWidget(gb_3, 1);
    top->addLayout(right, 1);
    tpl.dw_blk->setMinimumHeight(150);
    mle_desc->setMaximumHeight(80);
    dw_report->setMinimumSize(330, 380);

    // The window's own scripts; the template's (Cluster, School, the place list, Exit) are wired
    // by the template, which tells here what the viewer's variants need of the chosen place.
    tpl.levelSet = [this](int) {
        // Clears the district flag that rb_dist_clicked sets, so a move to a template level does
        // not keep the district variants.
        this->ctx().g.flagstat = 0;
        this->ctx().g.flagdist = 0;
        // No block is chosen yet at this level: a block of an earlier choice must not be reported.
        this->ctx().g.isblk = "00";
    };
    tpl.placed = [this](long long row) {
        // Only at block level is the row itself a block, with its code in column 1 and its name in
        // column 2. At the other levels the row is not taken as a block, and the one placed
        // through ddlb_blk stays.
        if (this->ctx().g.iilevel.value_or(0) == 2)
            placeBlock(tpl.dw_blk->store().getItem(row, 1).toString(), tpl.dw_blk->store().getItem(row, 2).toString());
    };
    connect(dw_report, &ui::ReportControl::rowFocusChanged, this, [this](long long row) {
        runHandler("dw_report::rowfocuschanged", [this, row] { dw_report_rowfocuschanged(row); });
    });
    connect(tab_1, &QTabBar::currentChanged, this, [this](int index) {
        // Qt counts tabs from 0 and the handler from 1: the block tab arrives as index 1 and is
        // passed on as 2.
        runHandler("tab_1::selectionchanged", [this, index] { tab_1_selectionchanged(index + 1); });
    });
    onClicked(rb_dist, [this] { rb_dist_clicked(); });
    onClicked(rb_blk, [this] { rb_blk_clicked(); });
    // activated fires only when the user picks an item, not when code changes the index, so
    // filling or resetting a list does not run its handler.
    auto onPick = [this](QComboBox* c, const char* event, void (w_village_repopt::*handler)()) {
        connect(c, &QComboBox::activated, this,
                [this, event, handler] { runHandler(event, [this, handler] { (this->*handler)(); }); });
    };
    onPick(ddlb_blk, "ddlb_blk::selectionchanged", &w_village_repopt::ddlb_blk_selectionchanged);
    onPick(ddlb_mgt, "ddlb_mgt::selectionchanged", &w_village_repopt::ddlb_mgt_selectionchanged);
    onPick(ddlb_cat, "ddlb_cat::selectionchanged", &w_village_repopt::ddlb_cat_selectionchanged);
    onPick(ddlb_year, "ddlb_year::selectionchanged", &w_village_repopt::ddlb_year_selectionchanged);
    onClicked(cb_show, [this] { cb_show_clicked(); });
}

void w_village_repopt::onOpen() {
    ui::f_center_screen(this);
    // The database work is left to the posted event, keeping this step to placing the window.
    post("Ue_PostOpen");
}

// UNION drops equal years, but two that differ only in surrounding blanks both come back. Trimming
// and then looking the text up in the list keeps one of them, and blank years are skipped.
void w_village_repopt::ue_postopen() {
    // The years of the school master and those of the village records: a year whose village data
    // are compiled is offered though the school master holds only older years.
    for (const db::Values& r : db::rowsOf(ctx().tran_orcl,
                                          "SELECT Ac_Year FROM Tavo2k_Master UNION SELECT Ac_Year "
                                          "FROM KARVO_VilMaster"))
        if (const QString y = QString::fromStdString(text::trim(r[0].toString()));
            !y.isEmpty() && ddlb_year->findText(y) < 0)
            addSorted(ddlb_year, y);
    // Adding the first year selected it; this undoes that, so the box does not show a year nobody
    // picked.
    ddlb_year->setCurrentIndex(-1);
    ctx().g.isblk = "00";
    // Must come before retrieveReports, which fills whatever data object is set and is reused for
    // both tabs.
    dw_report->setDataObject("Dw_Rep_Opt");
    retrieveReports(80, 86);
    // The level shown chosen is the level set: its handler runs, so the first Show reads its flags.
    if (rb_dist->isChecked()) rb_dist_clicked();
    ddlb_year->setFocus();
}

// Loads the reports of one tab, with lo and hi as the bounds of the report codes. New rows can
// move the row focus, so the level may already have changed when this returns.
void w_village_repopt::retrieveReports(int lo, int hi) {
    dw_report->SetTransObject(ctx().tran_orcl);
    (void)dw_report->Retrieve({db::Value(static_cast<std::int64_t>(lo)), db::Value(static_cast<std::int64_t>(hi))});
    ctx().tran_orcl.commitOrRollback();  // ends the read
}

// Shows the chosen report's description and sets the level the report is made for. A row below 1
// means no row is current: an empty list is left alone, otherwise row 1 is made current.
void w_village_repopt::dw_report_rowfocuschanged(long long row) {
    if (row < 1) {
        if (dw_report->RowCount() == 0) return;
        dw_report->SetRow(1);
        return;  // the row change runs this handler for row 1
    }
    // The store counts rows from 1 and the view from 0, so row 3 is selected as view row 2.
    dw_report->dataView()->clearSelection();
    dw_report->dataView()->selectRow(static_cast<int>(row - 1));
    const layout::DataStore& s = dw_report->store();
    mle_desc->setPlainText(QString::fromStdString(s.getItemText(row, "rep_desc")));
    const db::Value mask = s.getItem(row, "rep_arg");
    // The start of the argument mask names the level: 1 is district, 2 is block. A null mask gives
    // -1, and like other values it leaves the radio buttons as the previous row set them.
    const int digit = mask.isNull() ? -1 : leadingDigit(std::to_string(mask.toInt()));
    if (digit == 1 || digit == 2) {
        // Only the report's own level stays available, so the user cannot combine a district
        // report with a block level or the reverse.
        rb_dist->setEnabled(digit == 1);
        rb_blk->setEnabled(digit == 2);
        tpl.rb_cls->setEnabled(false);
        tpl.rb_sch->setEnabled(false);
        (digit == 1 ? rb_dist : rb_blk)->setChecked(true);
        // setChecked does not emit clicked, so the level's handler is called directly; without
        // this the button would change while the globals kept the old level.
        if (digit == 1)
            rb_dist_clicked();
        else
            rb_blk_clicked();
    }
    ddlb_year->setEnabled(true);
    // Management and category are switched off for whichever row is chosen, whatever its mask
    // says; the year stays open.
    ddlb_mgt->setEnabled(false);
    ddlb_cat->setEnabled(false);
}

// Switches the report family. Both branches reload the report list, and the row change this can
// cause may set the level through the report's mask.
void w_village_repopt::tab_1_selectionchanged(int newindex) {
    dw_report->SetTransObject(ctx().tran_orcl);
    if (newindex == 1) {
        retrieveReports(80, 86);
        ddlb_blk->setEnabled(false);
        tpl.dw_blk->setDataObject("");
    } else if (newindex == 2) {
        ddlb_blk->setEnabled(true);
        retrieveReports(87, 99);
        showBlockList();
        // Blocks are picked from the place list here, so the combo box ends up disabled.
        ddlb_blk->setEnabled(false);
    }
}

void w_village_repopt::rb_dist_clicked() {
    rt::Globals& g = ctx().g;
    // Levels run 1 district, 2 block, 3 cluster, 4 school; ddlb_blk_selectionchanged and the
    // placed callback branch on this number.
    g.iilevel = 1;
    tpl.dw_blk->setDataObject("");
    g.isblk = "00";
    ddlb_blk->setEnabled(false);
    // The district variants of the viewer, over every district.
    g.flagstat = 0;
    g.flagdist = 1;
    g.isdistcd = "";
    g.distname = "";
}

// Resets the district flag before showing the blocks, so the viewer does not keep the district
// variants of an earlier choice. The block itself is set once a row of the list is placed.
void w_village_repopt::rb_blk_clicked() {
    rt::Globals& g = ctx().g;
    g.iilevel = 2;
    g.flagstat = 0;
    g.flagdist = 0;
    showBlockList();
    ddlb_blk->setEnabled(false);
}

// Sets the data object, then the transaction, then retrieves, the same order as the cluster and
// school lists. It also moves the keyboard focus to the place list.
void w_village_repopt::showBlockList() {
    tpl.dw_blk->setDataObject("Dw_Rpt_BlkList");
    tpl.dw_blk->SetTransObject(ctx().tran_orcl);
    (void)tpl.dw_blk->Retrieve({db::Value()});  // every district's blocks
    ctx().tran_orcl.commitOrRollback();
    tpl.dw_blk->setFocus();
}

// Writes a block and its district to the globals. The district code is the first four characters
// of the block code, so "281203" gives "2812"; a shorter code is used whole, since substr from 0
// does not throw.
void w_village_repopt::placeBlock(const std::string& code, const std::string& name) {
    rt::Globals& g = ctx().g;
    g.isblk = code;  // the block variants report this block, at the Cluster and School levels too
    g.isdistcd = code.substr(0, 4);
    g.blkname = name;
    std::optional<std::string> dist;
    // The name is written only when the read returns 0, and a null DistName then becomes empty
    // text.
    if (ctx().tran_orcl.selectInto("SELECT DistName FROM KARVO_District WHERE DistCd = :d", {db::Value(code.substr(0, 4))},
                                   {&dist}) == 0)
        g.distname = dist.value_or("");
    ctx().tran_orcl.commitOrRollback();
}

// Finds the picked block's code, places the block, then lists its clusters or schools according to
// the level.
void w_village_repopt::ddlb_blk_selectionchanged() {
    const std::string name = listText(ddlb_blk);
    std::string code;
    if (name.empty()) {
        ctx().ui.messageBox("Warning", "Please select a block.");
        ddlb_blk->setFocus();
    } else {
        // The item carries its block's code (two blocks of one name stay apart); a typed name is
        // looked up, bound.
        code = ddlb_blk->currentData().toString().toStdString();
        if (code.empty()) {
            std::optional<std::string> found;
            if (ctx().tran_orcl.selectInto("SELECT BlkCd FROM Tavo2k_Block WHERE BlkName = :n",
                                           {db::Value(ddlb_blk->currentText().toStdString())}, {&found}) == 0)
                code = found.value_or("");
            ctx().tran_orcl.commitOrRollback();
            // With no code found, the name stands in for it. From here on code is empty only when
            // nothing was picked, which the next check ends.
            if (code.empty()) code = name;
        }
    }
    if (code.empty()) {
        ctx().ui.messageBox("Warning...", "Please select a Block.");
        return;
    }
    placeBlock(code, name);
    rt::Globals& g = ctx().g;
    const std::string year = text::trim(g.isyear.value_or(""));
    long long rows = 0;
    ui::ReportControl* dw = tpl.dw_blk;
    // Clusters depend on the block alone, schools also on the year. Other levels retrieve nothing
    // and leave rows at 0.
    switch (g.iilevel.value_or(0)) {
        case 3:
            dw->setDataObject("Dw_Rpt_ClusterList");
            dw->SetTransObject(ctx().tran_orcl);
            rows = dw->Retrieve({db::Value(code)});
            break;
        case 4:
            dw->setDataObject("Dw_Rpt_SchoolList");
            dw->SetTransObject(ctx().tran_orcl);
            rows = dw->Retrieve({db::Value(code), db::Value(year)});
            break;
        default: break;
    }
    // Ends the read before a message box can wait for the user, so no transaction stays open
    // meanwhile.
    ctx().tran_orcl.commitOrRollback();
    if (rows < 1) {
        // The year named is the one chosen here.
        ctx().ui.messageBox("Error", noPlacesText(year));
        return;
    }
    dw->ScrollToPage(1);
    dw->SetRow(1);
    dw->setFocus();
}

// Stores the item's leading digit: "4 - Private Aided" gives 4 and "0 - All" gives 0, so 0 is a
// real choice here. An empty pick leaves the stored value unchanged.
void w_village_repopt::ddlb_mgt_selectionchanged() {
    const std::string t = listText(ddlb_mgt);
    if (t.empty()) return ddlb_mgt->setFocus();
    ctx().g.iimgt = leadingDigit(t);
}

void w_village_repopt::ddlb_cat_selectionchanged() {
    const std::string t = listText(ddlb_cat);
    if (t.empty()) return ddlb_cat->setFocus();
    ctx().g.iicat = leadingDigit(t);
}

// Keeps the year's whole text, unlike management and category, which are stored as numbers.
void w_village_repopt::ddlb_year_selectionchanged() {
    const std::string t = listText(ddlb_year);
    if (t.empty()) return ddlb_year->setFocus();
    ctx().g.isyear = t;
}

// Opens the chosen report once a valid row is current.
void w_village_repopt::cb_show_clicked() {
    const long long row = dw_report->GetRow();
    if (row < 1 || row > dw_report->RowCount()) {
        ctx().ui.messageBox("Warning...", "Please choose a report.");
        return;
    }
    const long long code = dw_report->store().getItem(row, "rep_code").toInt();
    // Only the first tab, the single-year reports, demands a year; the time series on the second
    // tab open without one.
    if (tab_1->currentIndex() == 0 && text::trim(ctx().g.isyear.value_or("")).empty()) {
        ctx().ui.messageBox("Warning...", "Report Year not selected.");
        ddlb_year->setFocus();
        return;
    }
    predesigned::openReport(ctx(), static_cast<double>(code));
}

// Passes the current report's code to the template, or 0 when no valid row is current.
void w_village_repopt::ue_callreport() {
    const long long row = dw_report->GetRow();
    tpl.callReport(row >= 1 && row <= dw_report->RowCount()
                       ? static_cast<int>(dw_report->store().getItem(row, "rep_code").toInt())
                       : 0);
}

// Runs the check for the chosen year, with empty text when none is set, and drops the result.
void w_village_repopt::ue_checkbit() { (void)wf_checkbit(ctx().g.isyear.value_or("")); }

int w_village_repopt::wf_checkbit(const std::string& tyear) {
    return OptionTemplate::wf_checkbit(ctx().tran_orcl, tyear);
}

}  // namespace tavo::output
