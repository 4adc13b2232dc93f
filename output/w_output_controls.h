#pragma once
// What the report output windows share: cursor loops, sorted drop-down lists, the directory list
// box, and the common controls of the option windows (the school and cluster levels with the
// place list, Exit, and the disabled language, help and picture controls) with their scripts.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/transaction.h"
#include "platform/ui/window.h"

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tavo::ui {
class ReportControl;
}

namespace tavo::output {

// Adds an item to a list that keeps its items in ascending order of their text (without regard
// to case); `data` travels with the item. Returns its index.
int addSorted(QComboBox* list, const QString& text, const QVariant& data = {});
// The list's text trimmed, as the scripts read it.
std::string listText(const QComboBox* list);

// The drive and directory list box: "[..]", "[/]", "[~]" and "[name]" for each subdirectory of
// a folder. Navigation never changes the program's current directory: the folder is the box's
// own, shown in its path text.
class DirList {
public:
    DirList(QListWidget* box, QLabel* path) : box_(box), path_(path) {}
    // Lists the folder. `withExtensions` false lists only the names without a dot (the "*."
    // pattern of the first listing), true every subdirectory.
    void list(const QString& folder, bool withExtensions);
    // Takes the entry at `row` as the new folder and lists it; false when it is not a folder.
    bool enter(int row);
    const QString& folder() const { return folder_; }

private:
    QListWidget* box_;
    QLabel* path_;
    QString folder_;
};

// The common controls of the option windows. The window creates them in its own creation order
// through make() and passes its block list; the scripts are the same in every window.
class OptionTemplate {
public:
    OptionTemplate(ui::Window& w, QComboBox*& ddlb_blk);
    // Creates the template control of that name (rb_sch, rb_cls, dw_blk, ddlb_lang, cb_1, p_1,
    // gb_1, mle_1, cb_2, cb_close) and wires its script.
    QWidget* make(const char* name);

    QRadioButton* rb_sch = nullptr;
    QRadioButton* rb_cls = nullptr;
    ui::ReportControl* dw_blk = nullptr;
    QComboBox* ddlb_lang = nullptr;
    QPushButton* cb_1 = nullptr;
    QLabel* p_1 = nullptr;
    QGroupBox* gb_1 = nullptr;
    QPlainTextEdit* mle_1 = nullptr;
    QPushButton* cb_2 = nullptr;
    QPushButton* cb_close = nullptr;

    // rb_sch / rb_cls: the level 4 or 3, the place list emptied, the block list refilled with the
    // blocks initialised up to the chosen year (each item carries its block code), enabled.
    void levelClicked(int level);
    // dw_blk: the row's code into isblk, iscls or issch by the level; a row outside the list
    // (none current, a click beside the rows) changes nothing.
    void placeRow(long long row, bool highlight);
    // What a window adds to the template's scripts: after a level button ran, after a row set
    // the place.
    std::function<void(int level)> levelSet;
    std::function<void(long long row)> placed;

    // ue_callreport: the report code in a box titled "Report Code", then the status line
    // "Retrieving data for Report " and the window's numeric parameter.
    void callReport(int rep_cd);

    // wf_checkbit: 1 when the year has a school changed since its compilation (ChkBit 0 in
    // Tavo2k_Master), else 0 (a failed count too).
    static int wf_checkbit(db::Transaction& t, const std::string& year);

private:
    ui::Window& w_;
    QComboBox*& ddlb_blk_;
};

}  // namespace tavo::output
