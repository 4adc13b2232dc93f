#pragma once
// The report control's own dialogs: the sort dialog (columns with ascending or descending
// order), the filter dialog (an expression checked before it is taken) and the save-as dialog
// (file name and format). Each is a QDialog whose widgets carry object names, so that a test can
// fill them through a dialog driver instead of a user.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/layout/saveas.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;

namespace tavo::ui {

// How the report dialogs run. By default a dialog runs modally (exec). A driver installed here
// gets the shown dialog instead and must accept or reject it; the dialog's result is then read.
using DialogDriver = std::function<void(QDialog&)>;
void setReportDialogDriver(DialogDriver driver);
// Runs the dialog through the driver or modally; QDialog::Accepted or Rejected.
int runReportDialog(QDialog& d);

// ---- sort: "name A, other D" ----
struct SortKey {
    std::string name;
    bool ascending = true;
};
std::vector<SortKey> parseSortCriteria(const std::string& criteria);
std::string sortCriteriaText(const std::vector<SortKey>& keys);

// A column the sort and filter dialogs offer: its name (what criteria and expressions hold) and
// the heading the grid shows over it, which the lists show.
struct ColumnChoice {
    std::string name, heading;
};

// Lists the columns that can be sorted on by their headings (`src_columns`) and the chosen keys
// (`tbl_keys`: the heading and an "Ascending" check box per row); "Add", "Remove", "Up" and
// "Down" move them. The criteria name the columns.
class SortDialog : public QDialog {
    Q_OBJECT
public:
    SortDialog(const std::vector<ColumnChoice>& columns, const std::string& current, QWidget* parent = nullptr);
    std::string criteria() const;
    // Adds a column by its name (or heading) as a key (at the end), ascending or not; false when it
    // is not a sortable column.
    bool addKey(const std::string& name, bool ascending = true);
    void removeKey(int index);
    void moveKey(int index, int delta);

private:
    QListWidget* columns_;
    QTableWidget* keys_;
};

// The filter expression, with the columns listed by their headings (a double-click puts the
// column's name into the expression); OK passes the text to `validate`, which answers "" to take it or the
// problem, shown in the dialog (`st_error`) while the dialog stays open.
class FilterDialog : public QDialog {
    Q_OBJECT
public:
    using Validator = std::function<std::string(const std::string&)>;
    FilterDialog(const std::vector<ColumnChoice>& columns, const std::string& current, Validator validate,
                 QWidget* parent = nullptr);
    std::string expression() const;
    void setExpression(const std::string& text);
    std::string problem() const;
    void accept() override;

private:
    QPlainTextEdit* text_;
    QLabel* error_;
    Validator validate_;
};

// File name (`sle_file`, with a "Browse..." button) and format (`ddlb_format`, the save-as list).
class SaveAsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SaveAsDialog(const std::string& proposed = {}, QWidget* parent = nullptr);
    std::string path() const;  // with the format's extension added when the name has none
    layout::SaveAsType type() const;
    void setPath(const std::string& p);
    void setType(layout::SaveAsType t);
    void accept() override;  // refuses an empty file name

private:
    QLineEdit* file_;
    QComboBox* format_;
};

}  // namespace tavo::ui
