/*
 * Lets the user choose a report's sort order, its filter expression and the file and format to
 * save it in. Each dialog starts from a text or path handed to its constructor, and the choice is
 * read back from its widgets through criteria(), expression(), or path() and type(); no rows are
 * touched here. Sort order travels as text in both directions: parsed into keys, shown as table
 * rows, then joined again. Lists show headings but carry the column's name as item data, and that
 * name is what goes into criteria and expressions. runReportDialog() either waits for the user or
 * hands the dialog to one shared driver function.
 */
#include "platform/ui/report_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cctype>

#include "platform/db/text.h"
#include "platform/runtime/registry.h"

namespace tavo::ui {

namespace {

// The static is built on the first call, so a driver can be set from another file's static
// initialisation. Returning a reference lets setReportDialogDriver() replace it in place.
DialogDriver& driver() {
    static DialogDriver d;
    return d;
}

// accept is virtual, so Ok reaches the override of a dialog that has one: the filter and save-as
// dialogs do their checks there and may stay open.
QDialogButtonBox* okCancel(QDialog* d) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    box->setObjectName("buttons");
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// The columns by their headings, each item holding its column's name; a heading that two columns
// share, or none, is told apart by the name.
void addColumns(QListWidget* list, const std::vector<ColumnChoice>& columns) {
    for (const auto& c : columns) {
        // The count includes the column itself, so 1 means the heading is unique. Two columns
        // `hired` and `fired` both headed "Date" each count 2 and show as "Date (hired)" and "Date
        // (fired)".
        int same = 0;
        for (const auto& o : columns) same += o.heading == c.heading ? 1 : 0;
        const std::string shown = c.heading.empty() || c.heading == c.name ? c.name
                                  : same > 1                               ? c.heading + " (" + c.name + ")"
                                                                           : c.heading;
        auto* it = new QListWidgetItem(QString::fromStdString(shown), list);
        it->setData(Qt::UserRole, QString::fromStdString(c.name));
        it->setToolTip(QString::fromStdString(c.name));
    }
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one of these instead of Ok.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// An empty function brings back the ordinary modal run.
void setReportDialogDriver(DialogDriver d) { driver() = std::move(d); }

// With a driver set there is no modal loop: the driver works on the shown dialog and must have
// accepted or rejected it by the time it returns. Rejected is set first, so a driver that does
// neither counts as a cancel, even on a dialog accepted earlier.
int runReportDialog(QDialog& d) {
    if (!driver()) return d.exec();
    d.setResult(QDialog::Rejected);
    d.show();
    driver()(d);
    d.hide();
    return d.result();
}

// ---- sort ----

std::vector<SortKey> parseSortCriteria(const std::string& criteria) {
    // "lname, hired d" is cut at the comma into "lname" and "hired d". The first has no blank and
    // stays ascending; in the second the blank is at 5, the rest trims to "d", and the key is
    // descending. The letter's case does not matter.
    std::vector<SortKey> keys;
    size_t start = 0;
    while (start <= criteria.size()) {
        size_t comma = criteria.find(',', start);
        // The last piece runs to the end of the text; start then becomes size + 1, which ends the
        // loop.
        if (comma == std::string::npos) comma = criteria.size();
        const std::string part = text::trimSpace(criteria.substr(start, comma - start));
        // Empty criteria, a doubled comma or a trailing one give empty pieces, which make no key.
        if (!part.empty()) {
            const size_t blank = part.find_first_of(" \t");
            SortKey k{part.substr(0, blank), true};
            if (blank != std::string::npos) k.ascending = text::lower(text::trimSpace(part.substr(blank))) != "d";
            keys.push_back(k);
        }
        start = comma + 1;
    }
    return keys;
}

// Writes the form parseSortCriteria() reads, such as "lname A, hired D"; no keys give an empty
// text.
std::string sortCriteriaText(const std::vector<SortKey>& keys) {
    std::string out;
    for (const auto& k : keys) {
        if (!out.empty()) out += ", ";
        out += k.name + (k.ascending ? " A" : " D");
    }
    return out;
}

SortDialog::SortDialog(const std::vector<ColumnChoice>& columns, const std::string& current, QWidget* parent)
    : QDialog(parent) {
    setObjectName("w_sort");
    setWindowTitle("Sort Rows");
    columns_ = new QListWidget(this);
    columns_->setObjectName("src_columns");
    addColumns(columns_, columns);
    keys_ = new QTableWidget(0, 2, this);
    keys_->setObjectName("tbl_keys");
    keys_->setHorizontalHeaderLabels({"Sort by", "Ascending"});
    keys_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    keys_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    keys_->verticalHeader()->hide();
    keys_->setSelectionBehavior(QAbstractItemView::SelectRows);
    keys_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stops typing over the cells; the check box in the second column still toggles, as that needs
    // no editor.
    keys_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* add = button(this, "cb_add", "Add >");
    auto* remove = button(this, "cb_remove", "< Remove");
    auto* up = button(this, "cb_up", "Up");
    auto* down = button(this, "cb_down", "Down");
    connect(add, &QPushButton::clicked, this, [this] {
        if (auto* it = columns_->currentItem()) addKey(it->data(Qt::UserRole).toString().toStdString());
    });
    connect(columns_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { addKey(it->data(Qt::UserRole).toString().toStdString()); });
    // currentRow() is -1 when no row is current; removeKey() and moveKey() ignore such an index,
    // so the buttons need no enabling or disabling.
    connect(remove, &QPushButton::clicked, this, [this] { removeKey(keys_->currentRow()); });
    connect(up, &QPushButton::clicked, this, [this] { moveKey(keys_->currentRow(), -1); });
    connect(down, &QPushButton::clicked, this, [this] { moveKey(keys_->currentRow(), 1); });

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (auto* b : {add, remove, up, down}) middle->addWidget(b);
    middle->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Columns:", this), 0, 0);
    grid->addWidget(new QLabel("Sort order:", this), 0, 2);
    grid->addWidget(columns_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(keys_, 1, 2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(okCancel(this));

    // Has to come after the column list is filled and the table made, because addKey() looks names
    // up in the one and adds rows to the other. A name the list lacks gets no row.
    for (const auto& k : parseSortCriteria(current)) addKey(k.name, k.ascending);
    resize(520, 320);
}

// Looks for a column's name first, ignoring case, and only if none fits for the exact text shown
// in the list, so "LNAME" finds `lname` and "Date (hired)" finds `hired`. Returns false and leaves
// the table alone when neither matches. A column already among the keys is added again.
bool SortDialog::addKey(const std::string& name, bool ascending) {
    // The key takes the spelling of the list, so that criteria read the same however they were typed.
    const QListWidgetItem* found = nullptr;
    for (int i = 0; i < columns_->count() && !found; ++i)
        if (text::lower(columns_->item(i)->data(Qt::UserRole).toString().toStdString()) == text::lower(name))
            found = columns_->item(i);
    for (int i = 0; i < columns_->count() && !found; ++i)
        if (columns_->item(i)->text().toStdString() == name) found = columns_->item(i);
    if (!found) return false;
    const int r = keys_->rowCount();
    keys_->insertRow(r);
    auto* key = new QTableWidgetItem(found->text());
    // criteria() reads the name from here, since the visible text may be a heading.
    key->setData(Qt::UserRole, found->data(Qt::UserRole));
    keys_->setItem(r, 0, key);
    auto* order = new QTableWidgetItem;
    order->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    order->setCheckState(ascending ? Qt::Checked : Qt::Unchecked);
    keys_->setItem(r, 1, order);
    // Makes the new key current, so Up, Down and Remove act on it at once.
    keys_->setCurrentCell(r, 0);
    return true;
}

void SortDialog::removeKey(int index) {
    if (index >= 0 && index < keys_->rowCount()) keys_->removeRow(index);
}

// Swaps the key with its neighbour. With three keys, index 2 and delta -1 swaps rows 2 and 1;
// index 0 and delta -1 gives -1 and nothing happens.
void SortDialog::moveKey(int index, int delta) {
    const int to = index + delta;
    if (index < 0 || index >= keys_->rowCount() || to < 0 || to >= keys_->rowCount()) return;
    for (int c = 0; c < 2; ++c) {
        // takeItem() hands the item over without deleting it. Both must be out before either is
        // set, as setItem() deletes what a cell holds and refuses an item still owned by a table.
        // Name and check state move along with the items.
        QTableWidgetItem* a = keys_->takeItem(index, c);
        QTableWidgetItem* b = keys_->takeItem(to, c);
        keys_->setItem(index, c, b);
        keys_->setItem(to, c, a);
    }
    // The selection follows the key, so repeated presses keep moving the same one.
    keys_->setCurrentCell(to, 0);
}

// Top row first, the leading sort key. Items are used without a null check, so every row must have
// both cells filled, as addKey() and moveKey() leave them.
std::string SortDialog::criteria() const {
    std::vector<SortKey> keys;
    for (int r = 0; r < keys_->rowCount(); ++r)
        keys.push_back({keys_->item(r, 0)->data(Qt::UserRole).toString().toStdString(),
                        keys_->item(r, 1)->checkState() == Qt::Checked});
    return sortCriteriaText(keys);
}

// ---- filter ----

FilterDialog::FilterDialog(const std::vector<ColumnChoice>& columns, const std::string& current, Validator validate,
                           QWidget* parent)
    : QDialog(parent), validate_(std::move(validate)) {
    setObjectName("w_filter");
    setWindowTitle("Filter Rows");
    text_ = new QPlainTextEdit(QString::fromStdString(current), this);
    text_->setObjectName("mle_filter");
    auto* list = new QListWidget(this);
    list->setObjectName("src_columns");
    addColumns(list, columns);
    // A double-clicked column's name goes into the expression where the cursor stands.
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { text_->insertPlainText(it->data(Qt::UserRole).toString()); });
    error_ = new QLabel(this);
    error_->setObjectName("st_error");
    error_->setStyleSheet("color: rgb(170, 0, 0)");
    error_->setWordWrap(true);
    auto* hint = new QLabel("Rows for which the expression is true are shown, e.g.  mgtid = 1 And rurid <> 2", this);
    hint->setWordWrap(true);

    auto* row = new QHBoxLayout;
    row->addWidget(text_, 3);
    row->addWidget(list, 1);
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel("Filter expression:", this));
    top->addLayout(row);
    top->addWidget(hint);
    top->addWidget(error_);
    top->addWidget(okCancel(this));
    resize(520, 260);
}

// Trimmed here, so the validator and the caller get the same text, and blanks alone count as
// empty.
std::string FilterDialog::expression() const { return text::trimSpace(text_->toPlainText().toStdString()); }
void FilterDialog::setExpression(const std::string& text) { text_->setPlainText(QString::fromStdString(text)); }
// The message of the last accept(); empty before the first.
std::string FilterDialog::problem() const { return error_->text().toStdString(); }

// A non-empty answer from the validator is shown and keeps the dialog open. The label is set even
// when the answer is empty, which clears an earlier message. Without a validator any expression
// passes.
void FilterDialog::accept() {
    const std::string p = validate_ ? validate_(expression()) : std::string();
    error_->setText(QString::fromStdString(p));
    if (p.empty()) QDialog::accept();
}

// ---- save as ----

SaveAsDialog::SaveAsDialog(const std::string& proposed, QWidget* parent) : QDialog(parent) {
    setObjectName("w_saveas");
    setWindowTitle("Save As");
    file_ = new QLineEdit(QString::fromStdString(proposed), this);
    file_->setObjectName("sle_file");
    format_ = new QComboBox(this);
    format_->setObjectName("ddlb_format");
    // The format's value is stored with the item, so type() does not depend on the order of the
    // list.
    for (const auto& e : layout::exporters()) format_->addItem(QString::fromUtf8(e.name), static_cast<int>(e.type));
    // Only works once the list is filled, as setType() searches it. A proposed name whose
    // extension gives no format starts with ExcelHeaders.
    setType(layout::saveAsFromExtension(proposed).value_or(layout::SaveAsType::ExcelHeaders));
    auto* browse = button(this, "cb_browse", "Browse...");
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, "Save As", file_->text());
        // A cancelled file dialog returns an empty name, and the path already entered stays.
        if (!f.isEmpty()) setPath(f.toStdString());
    });
    // A typed extension chooses its format; the format list stays free to choose another.
    connect(file_, &QLineEdit::editingFinished, this, [this] {
        // Compares extensions, not formats: when several formats share one extension, the one
        // already chosen is kept instead of being switched to the one the extension maps to.
        if (auto t = layout::saveAsFromExtension(file_->text().toStdString());
            t && layout::saveAsExtension(type()) != layout::saveAsExtension(*t))
            setType(*t);
    });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("File name:", this), 0, 0);
    grid->addWidget(file_, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel("Save as type:", this), 1, 0);
    grid->addWidget(format_, 1, 1, 1, 2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(okCancel(this));
    resize(600, 120);
}

// Adds the chosen format's extension only when the file name has none. A dot in a folder does not
// count, so "out.d/report" still gets one, while "report.txt" stays as typed. No dot is inserted
// here; it has to come with saveAsExtension(). An empty name stays empty.
std::string SaveAsDialog::path() const {
    std::string p = text::trimSpace(file_->text().toStdString());
    if (!p.empty() && QFileInfo(QString::fromStdString(p)).suffix().isEmpty()) p += layout::saveAsExtension(type());
    return p;
}

layout::SaveAsType SaveAsDialog::type() const {
    return static_cast<layout::SaveAsType>(format_->currentData().toInt());
}
void SaveAsDialog::setPath(const std::string& p) { file_->setText(QString::fromStdString(p)); }
// The format must be in the list: findData() gives -1 for another, which leaves nothing selected.
void SaveAsDialog::setType(layout::SaveAsType t) { format_->setCurrentIndex(format_->findData(static_cast<int>(t))); }

// A blank file name keeps the dialog open and puts the cursor in the field, so an accepted dialog
// has a non-empty path().
void SaveAsDialog::accept() {
    if (text::trimSpace(file_->text().toStdString()).empty()) {
        file_->setFocus();
        return;
    }
    QDialog::accept();
}

}  // namespace tavo::ui
