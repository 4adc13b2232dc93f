/*
 * Supplies the list handling and the common controls that the option windows are built from.
 * OptionTemplate works in two stages tied together by the shared globals: a level button stores
 * iilevel and refills the block list, and a later row in the place list is stored in the global
 * that iilevel selects. The level must therefore be set before a place is taken. The optional
 * callbacks levelSet and placed run after the template's own work, so they see the new values.
 */
#include "output/w_output_controls.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <cstdio>

#include "output/rules.h"
#include "platform/db/text.h"
#include "platform/ui/report_control.h"

namespace tavo::output {

// The list must already be in order, since the scan stops at the first greater text. Equal texts
// keep their order of arrival: "BETA" added to "alpha", "Beta" goes in at 2. The index returned
// holds only until another item is inserted before it.
int addSorted(QComboBox* list, const QString& text, const QVariant& data) {
    int at = 0;
    while (at < list->count() && QString::compare(list->itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
    list->insertItem(at, text, data);
    return at;
}

std::string listText(const QComboBox* list) { return text::trim(list->currentText().toStdString()); }

// ---- the directory list box ----

void DirList::list(const QString& folder, bool withExtensions) {
    // An absolute path keeps later steps independent of the program's current directory.
    folder_ = QDir(folder).absolutePath();
    box_->clear();
    box_->addItem("[..]");
    const QDir d(folder_);
    for (const QString& name : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        if (withExtensions || !name.contains('.')) box_->addItem("[" + name + "]");
    box_->addItem("[/]");
    box_->addItem("[~]");
    if (path_) path_->setText(QDir::toNativeSeparators(folder_));
}

bool DirList::enter(int row) {
    if (row < 0 || row >= box_->count()) return false;
    // This is a copy on purpose: list() clears the box, and the item with it, before this method
    // ends.
    const QString item = box_->item(row)->text();
    if (!item.startsWith('[') || !item.endsWith(']')) return false;
    // Two brackets are dropped: "[data]" has six characters, so four are taken from position 1.
    const QString name = item.mid(1, item.size() - 2);
    QString next;
    if (name == "..") {
        QDir up(folder_);
        // At the root there is no parent, so "[..]" is shown there but leaves the listing as it
        // is.
        if (!up.cdUp()) return false;
        next = up.absolutePath();
    } else if (name == "/") {
        next = QDir::rootPath();
    } else if (name == "~") {
        next = QDir::homePath();
    } else {
        next = QDir(folder_).filePath(name);
    }
    // A folder can vanish after it was listed; the test comes before list() so that the old folder
    // and entries stay in place.
    if (!QDir(next).exists()) return false;
    list(next, true);
    return true;
}

// ---- the option windows' common controls ----

OptionTemplate::OptionTemplate(ui::Window& w, QComboBox*& ddlb_blk) : w_(w), ddlb_blk_(ddlb_blk) {}

// Controls that a window doesn't ask for stay null. The scripts wired here capture this, so the
// template must stay at its address for as long as its controls can send signals. A name not
// handled below throws.
QWidget* OptionTemplate::make(const char* name) {
    const std::string n = name;
    if (n == "rb_sch") {
        rb_sch = w_.make<QRadioButton>("rb_sch", QStringLiteral("&School"));
        w_.onClicked(rb_sch, [this] { levelClicked(4); });
        return rb_sch;
    }
    if (n == "rb_cls") {
        rb_cls = w_.make<QRadioButton>("rb_cls", QStringLiteral("&Cluster"));
        w_.onClicked(rb_cls, [this] { levelClicked(3); });
        return rb_cls;
    }
    if (n == "dw_blk") {
        dw_blk = w_.make<ui::ReportControl>("dw_blk", w_.ctx());
        // A change of the current row also highlights it, whereas a plain click only stores the
        // place.
        QObject::connect(dw_blk, &ui::ReportControl::rowFocusChanged, &w_, [this](long long row) {
            w_.runHandler("dw_blk::rowfocuschanged", [this, row] { placeRow(row, true); });
        });
        QObject::connect(dw_blk, &ui::ReportControl::clicked, &w_, [this](long long row) {
            w_.runHandler("dw_blk::clicked", [this, row] { placeRow(row, false); });
        });
        return dw_blk;
    }
    if (n == "ddlb_lang") {
        ddlb_lang = w_.make<QComboBox>("ddlb_lang");
        for (const char* l : {"1 - English", "2 - Hindi", "3 - Punjabi", "4 - Telgu", "5 - Oriya", "6 - Marathi",
                              "7 - Bengali", "8 - Kannada", "9 - Gujarati", "10 - Malayalam", "11 - Tamil"})
            ddlb_lang->addItem(QString::fromLatin1(l));
        ddlb_lang->setEnabled(false);  // no script enables it
        return ddlb_lang;
    }
    if (n == "cb_1") {
        cb_1 = w_.make<QPushButton>("cb_1", QStringLiteral("Insert Picture"));
        cb_1->setEnabled(false);
        cb_1->hide();
        return cb_1;
    }
    if (n == "p_1") {
        p_1 = w_.make<QLabel>("p_1");
        p_1->setFrameShape(QFrame::Box);
        p_1->hide();
        return p_1;
    }
    if (n == "gb_1") {
        gb_1 = w_.make<QGroupBox>("gb_1", QStringLiteral("Preview"));
        gb_1->hide();
        return gb_1;
    }
    if (n == "mle_1") {
        mle_1 = w_.make<QPlainTextEdit>("mle_1");
        mle_1->hide();
        return mle_1;
    }
    if (n == "cb_2") {
        cb_2 = w_.make<QPushButton>("cb_2", QStringLiteral("&Help"));
        cb_2->setEnabled(false);  // no help file on this system; no script enables it
        return cb_2;
    }
    if (n == "cb_close") {
        cb_close = w_.make<QPushButton>("cb_close", QStringLiteral("E&xit"));
        w_.onClicked(cb_close, [this] { w_.close(); });
        return cb_close;
    }
    throw rt::RuntimeFailure("no template control " + n);
}

void OptionTemplate::levelClicked(int level) {
    rt::Globals& g = w_.ctx().g;
    // placeRow reads this value to decide what a row's code means.
    g.iilevel = level;
    const auto rows = db::rowsOf(w_.ctx().tran_orcl, "SELECT BlkName, BlkCd FROM Tavo2k_Block WHERE InitYear <= :y",
                                 {g.isyear ? db::Value(*g.isyear) : db::Value()});
    // The rows shown belong to the previous level, and their codes would now be stored under the
    // wrong one. The list is null when the window made no dw_blk.
    if (dw_blk) dw_blk->setDataObject("");
    ddlb_blk_->clear();
    // The item carries its block's code: two blocks of one name stay apart.
    for (const db::Values& r : rows)
        addSorted(ddlb_blk_, QString::fromStdString(r[0].toString()), QString::fromStdString(r[1].toString()));
    // Qt makes the first item put into an empty list current; the reset leaves no block chosen
    // until the user picks one.
    ddlb_blk_->setCurrentIndex(-1);
    ddlb_blk_->setFocus();
    ddlb_blk_->setEnabled(true);
    if (levelSet) levelSet(level);
}

void OptionTemplate::placeRow(long long row, bool highlight) {
    if (!dw_blk || row < 1 || row > dw_blk->RowCount()) return;
    rt::Globals& g = w_.ctx().g;
    const layout::DataStore& s = dw_blk->store();
    auto code = [&](int column) { return s.getItem(row, column).toString(); };  // 1-based
    // An unset level counts as 0, which stores no code and doesn't call placed.
    const int level = g.iilevel.value_or(0);
    switch (level) {
        // The two buttons made here set 3 and 4, so level 2 has to come from outside the template.
        case 2: g.isblk = code(1); break;
        case 3: g.iscls = code(1); break;
        case 4: g.issch = code(1); break;
        default: break;
    }
    if (placed && level >= 2 && level <= 4) placed(row);
    if (highlight) {
        dw_blk->dataView()->clearSelection();
        // Report rows count from 1, the view's rows from 0.
        dw_blk->dataView()->selectRow(static_cast<int>(row - 1));
    }
}

void OptionTemplate::callReport(int rep_cd) {
    rt::Context& ctx = w_.ctx();
    ctx.ui.messageBox("Report Code", std::to_string(rep_cd));
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    std::string parameter;
    if (const auto& n = w_.message().number) {
        char buf[64];
        // This format prints a whole number without decimals: 12.0 becomes "12". Without a number
        // the status line ends after the blank.
        std::snprintf(buf, sizeof buf, "%.15g", *n);
        parameter = buf;
    }
    ctx.ui.setMicroHelp("Retrieving data for Report " + parameter);
    // Nothing is retrieved after it: the pointer goes back (the old event left the hourglass).
    ctx.ui.setPointer(rt::Pointer::Arrow);
}

int OptionTemplate::wf_checkbit(db::Transaction& t, const std::string& year) {
    std::int64_t modified = 0;
    if (t.selectInto("SELECT COUNT(*) FROM Tavo2k_Master WHERE Ac_Year = :y AND ChkBit = 0", {db::Value(year)},
                     {&modified}) != 0)
        return 0;
    // The count is folded into a flag, so 37 changed schools give 1 just as one does.
    return modified > 0 ? 1 : 0;
}

}  // namespace tavo::output
