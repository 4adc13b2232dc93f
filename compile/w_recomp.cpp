/*
 * Lets the user choose a year and all or some districts, has the choice marked for recompilation
 * and hands it to the window w_compile. Opening posts ue_postopen, which fills the years and sets
 * iac_year. The radio buttons switch between the two modes, and Select and Remove move entries
 * between lb_all and lb_selected. cb_update_clicked reads iac_year, the mode and lb_selected, has
 * the marks written through tran_orcl, opens w_compile and then commits. The small window
 * w_process is opened and closed by name around that work.
 */
#include "compile/w_recomp.h"

#include <QButtonGroup>
#include <QScreen>

#include "compile/driver.h"
#include "compile/recomp.h"
#include "compile/w_process_ar.h"
#include "platform/db/text.h"

namespace tavo::compile {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

// Returns the widget with its own type, so a control can be created, placed and stored in its
// member in one line. The style hint asks for a sans serif substitute where the named font is
// missing.
template <typename T>
T* place(T* w, const char* name, int x, int y, int wd, int ht) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(unitsX(x), unitsY(y), unitsX(wd), unitsY(ht));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    w->setFont(f);
    return w;
}

void silver(QWidget* w) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    w->setPalette(pal);
}

void blue(QWidget* w) { w->setStyleSheet(QStringLiteral("color: rgb(0,0,255);")); }

// Uses the current size, so it has to run after the constructor has fixed it. With no screen the
// window stays where it is.
void centre(QWidget* w) {
    if (QScreen* sc = w->screen()) w->move(sc->availableGeometry().center() - w->rect().center());
}

}  // namespace

// ---- w_process ----

w_process::w_process(rt::Context& ctx) : ui::Window(ctx, "w_process", ui::Kind::Popup) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(unitsX(1294), unitsY(461));
    silver(this);
    st_status = new QLabel(QStringLiteral("The Data processing is in progress."), this);
    st_status->setObjectName(QStringLiteral("st_status"));
    st_status->setGeometry(unitsX(106), unitsY(149), unitsX(1029), unitsY(109));
    st_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    st_status->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    st_status->setFont(f);
    st_status->setEnabled(false);
    QPalette p = st_status->palette();
    // The label is disabled, so its blue has to go into the Disabled group to be seen.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0, 0, 255));
    st_status->setPalette(p);
}

void w_process::onOpen() { centre(this); }

// ---- w_recomp ----

w_recomp::w_recomp(rt::Context& ctx) : ui::Window(ctx, "w_recomp", ui::Kind::Response) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Recomplie Data"));
    setFixedSize(unitsX(1998), unitsY(1245));
    silver(this);

    // The controls are children of the window, not of the group boxes, so the boxes' blue does not
    // pass on to them. Being created later, they also lie above the boxes.
    gb_1 = place(new QGroupBox(QStringLiteral("Select Year and entity to recompile"), this), "gb_1", 51, 61, 1893, 233);
    gb_3 = place(new QGroupBox(QStringLiteral("Select Districts (Double Click)"), this), "gb_3", 51, 305, 1893, 649);
    blue(gb_1);
    blue(gb_3);
    ddlb_year = place(new QComboBox(this), "ddlb_year", 225, 145, 444, 77);
    rb_all = place(new QRadioButton(QStringLiteral("All Districts"), this), "rb_all", 947, 153, 334, 77);
    rb_selected = place(new QRadioButton(QStringLiteral("Selected Districts"), this), "rb_selected", 1335, 153, 467, 77);
    lb_all = place(new QListWidget(this), "lb_all", 87, 401, 714, 449);
    cb_selected = place(new QPushButton(QStringLiteral("Select"), this), "cb_selected", 855, 401, 284, 117);
    cb_remove = place(new QPushButton(QStringLiteral("Remove"), this), "cb_remove", 855, 733, 284, 117);
    lb_selected = place(new QListWidget(this), "lb_selected", 1171, 397, 714, 449);
    st_totalsel = place(new QLabel(this), "st_totalsel", 1157, 865, 727, 77);
    st_totalsel->setAlignment(Qt::AlignCenter);
    blue(st_totalsel);
    cb_update = place(new QPushButton(QStringLiteral("Recompile"), this), "cb_update", 490, 997, 311, 117);
    cb_2 = place(new QPushButton(QStringLiteral("Exit"), this), "cb_2", 1171, 997, 284, 117);
    cb_update->setDefault(true);
    for (QListWidget* l : {lb_all, lb_selected}) {
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // White also while the lists are disabled.
        QPalette p = l->palette();
        for (QPalette::ColorGroup grp : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(grp, QPalette::Base, Qt::white);
        l->setPalette(p);
    }
    auto* group = new QButtonGroup(this);
    group->addButton(rb_all);
    group->addButton(rb_selected);
    // setChecked sends no clicked signal, so rb_all_clicked does not run and the district controls
    // are switched off by hand below.
    rb_all->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{lb_all, cb_selected, cb_remove, lb_selected, st_totalsel})
        w->setEnabled(false);
    {
        // The disabled count label keeps its blue.
        QPalette p = st_totalsel->palette();
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0, 0, 255));
        st_totalsel->setPalette(p);
    }
    // Tab reaches Select and Remove before lb_all, unlike the order of creation, so the order is
    // spelled out.
    setTabOrder(ddlb_year, rb_all);
    setTabOrder(rb_all, rb_selected);
    setTabOrder(rb_selected, cb_selected);
    setTabOrder(cb_selected, cb_remove);
    setTabOrder(cb_remove, lb_all);
    setTabOrder(lb_all, lb_selected);
    setTabOrder(lb_selected, cb_update);
    setTabOrder(cb_update, cb_2);

    onClicked(rb_all, [this] { rb_all_clicked(); });
    onClicked(rb_selected, [this] { rb_selected_clicked(); });
    onClicked(cb_selected, [this] { cb_selected_clicked(); });
    onClicked(cb_remove, [this] { cb_remove_clicked(); });
    onClicked(cb_update, [this] { cb_update_clicked(); });
    onClicked(cb_2, [this] { close(); });
    // The first press of a double click selects the row, which cb_selected_clicked needs, as it
    // looks for selected items.
    connect(lb_all, &QListWidget::itemDoubleClicked, this,
            [this] { runHandler("lb_all::doubleclicked", [this] { cb_selected_clicked(); }); });
    connect(lb_selected, &QListWidget::itemDoubleClicked, this,
            [this] { runHandler("lb_selected::doubleclicked", [this] { cb_remove_clicked(); }); });
    // activated follows a choice by the user, not a call of setCurrentIndex, so ue_postopen has to
    // set iac_year itself.
    connect(ddlb_year, qOverload<int>(&QComboBox::activated), this,
            [this] { runHandler("ddlb_year::selectionchanged", [this] { ddlb_year_selectionchanged(); }); });
}

// The query and its possible message box are posted instead of called, to keep them out of the
// opening itself.
void w_recomp::onOpen() {
    centre(this);
    post("Ue_postopen");
}

// fetch fills y and returns 0 for a row, so the loop stops at the last row or at an error. The
// years come in ascending order, so index 0 is the lowest; with no years the index is -1 and
// iac_year becomes empty. A year without rows brings a message, but the window stays open for
// another choice.
void w_recomp::ue_postopen() {
    db::Transaction& tr = ctx().tran_orcl;
    db::Cursor cur = tr.declare("SELECT DISTINCT Ac_Year FROM KARVO_Cycle ORDER BY Ac_Year");
    if (cur.open() == 0) {
        std::string y;
        while (cur.fetch({&y}) == 0) ddlb_year->addItem(q(y));
        (void)cur.close();  // open, so the close cannot fail
    }
    ddlb_year->setCurrentIndex(ddlb_year->count() > 0 ? 0 : -1);
    iac_year = s(ddlb_year->currentText());
    if (keyVarRows(tr, iac_year) == 0)
        ctx().ui.messageBox(ctx().g.modname + " - updating", "No School data  for the year - " + iac_year);
}

void w_recomp::ddlb_year_selectionchanged() { iac_year = s(ddlb_year->currentText()); }

void w_recomp::showCount() {
    st_totalsel->setText(q("Total selected Districts : " + std::to_string(lb_selected->count())));
}

// Districts picked earlier stay in lb_selected, but cb_update_clicked ignores them while rb_all is
// checked.
void w_recomp::rb_all_clicked() {
    for (QWidget* w : std::initializer_list<QWidget*>{lb_all, lb_selected, cb_selected, cb_remove}) w->setEnabled(false);
    cb_update->setEnabled(true);
    st_totalsel->setText(QStringLiteral(" "));
}

// The districts are read when both lists are empty, so picks survive a switch to all districts and
// back. A year without rows gives a message and leaves lb_all empty. An entry reads "code - name",
// and cb_update_clicked later cuts the code from its front. Recompile goes off here until a
// district is moved or All Districts is clicked.
void w_recomp::rb_selected_clicked() {
    if (lb_all->count() == 0 && lb_selected->count() == 0) {
        db::Transaction& tr = ctx().tran_orcl;
        if (keyVarRows(tr, iac_year) == 0) {
            ctx().ui.messageBox(ctx().g.modname + " - updating",
                                "All the districts are uncompiled for the year - " + iac_year);
        } else {
            db::Cursor cur = tr.declare(
                "SELECT DISTINCT DistCd, DistName FROM KARVO_District WHERE InitYear <= ? ORDER BY DistCd");
            if (cur.open({iac_year}) == 0) {
                std::string code, name;
                while (cur.fetch({&code, &name}) == 0) lb_all->addItem(q(code + " - " + name));
                (void)cur.close();  // open, so the close cannot fail
            }
        }
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lb_all, lb_selected, cb_selected}) w->setEnabled(true);
    cb_update->setEnabled(false);
    showCount();
}

// Moves selected districts from lb_all to lb_selected. One that is already there is skipped: the
// test is whether an entry of lb_selected starts with the same text.
void w_recomp::cb_selected_clicked() {
    const int n = lb_all->count();
    // n keeps the first count, so the second condition is needed once rows have been taken.
    for (int p = 0; p < n && p < lb_all->count(); ++p) {
        QListWidgetItem* it = lb_all->item(p);
        if (!it->isSelected()) continue;
        const QString text = it->text();
        bool listed = false;
        for (int k = 0; k < lb_selected->count() && !listed; ++k) listed = lb_selected->item(k)->text().startsWith(text);
        if (listed) continue;
        lb_selected->addItem(text);
        // takeItem hands the item over to the caller, so it is deleted here; its text was copied
        // beforehand.
        delete lb_all->takeItem(p);
        showCount();
        cb_update->setEnabled(true);
        cb_selected->setEnabled(true);
        cb_remove->setEnabled(true);
        // The later rows have moved up by one, so the same row is looked at again. With row 2 of
        // five taken, p goes to 1 and then back to 2, where the former row 3 now stands.
        --p;
    }
}

// Works on the current item, which must also be selected; otherwise the text is empty and just the
// count is shown anew. The district goes to the end of lb_all, not back to its place by code. When
// the last one leaves, Remove and Recompile are switched off.
void w_recomp::cb_remove_clicked() {
    QListWidgetItem* it = lb_selected->currentItem();
    const QString text = it && it->isSelected() ? it->text() : QString();
    if (!text.trimmed().isEmpty()) {
        delete lb_selected->takeItem(lb_selected->row(it));
        lb_all->addItem(text);
        if (lb_selected->count() == 0) {
            cb_remove->setEnabled(false);
            cb_update->setEnabled(false);
        }
    }
    showCount();
}

// The order matters: the year is checked and the user asked before marks are written, the marks
// come before the compilation window, and the commit comes after it. The early returns leave this
// window open.
void w_recomp::cb_update_clicked() {
    rt::Context& c = ctx();
    db::Transaction& tr = c.tran_orcl;
    if (keyVarRows(tr, iac_year) == 0) {
        c.ui.messageBox(c.g.modname + " - School reports re-compilation", "No school data for the year - " + iac_year);
        return;
    }
    // Answer 1 goes on; another answer leaves the data unmarked.
    if (c.ui.messageBox("R e p o r t s - School reports re-compilation",
                        "Are you sure to update the data to recompile  for year : '" + iac_year + "'  ?",
                        rt::Icon::Question, rt::Buttons::YesNo, 1) != 1) {
        c.ui.setPointer(rt::Pointer::Arrow);
        return;
    }
    c.ui.setPointer(rt::Pointer::HourGlass);
    ui::openWindow(c, "w_process", {}, this);
    RecompChoice choice{iac_year, {}};
    if (!rb_all->isChecked()) {
        // m is read once because the list shrinks while it is emptied from the top: after a
        // removal, row 0 is the next district.
        const int m = lb_selected->count();
        for (int k = 0; k < m; ++k) {
            // text::trim still finds the namespace although the variable declared here is also
            // called text: before :: C++ looks for namespaces and types, not variables.
            const std::string text = text::trim(s(lb_selected->item(0)->text()));
            if (text.empty()) continue;
            delete lb_selected->takeItem(0);
            // Takes the code from the front of the entry: "0101 - North" gives "0101". This counts
            // on codes of exactly four characters.
            choice.districts.push_back(text.substr(0, 4));
            if (lb_selected->count() == 0) {
                cb_remove->setEnabled(false);
                cb_update->setEnabled(false);
            }
        }
    }
    std::string error;
    // In chosen-districts mode with nothing chosen no school is marked (an empty list would mean
    // every district).
    const bool nothingChosen = !rb_all->isChecked() && choice.districts.empty();
    bool ok = true;
    if (nothingChosen) {
        ok = markYearChanged(tr, iac_year, error);
    } else {
        ok = markForRecompile(tr, iac_year, choice.districts, error);
    }
    if (!ok) {
        // Nothing is compiled on marks that were not written.
        if (ui::Window* p = ui::findWindow("w_process")) p->close();
        c.ui.setPointer(rt::Pointer::Arrow);
        c.ui.messageBox(c.g.modname + " - School reports re-compilation",
                        "The data could not be marked for re-compilation.\r\n" + error, rt::Icon::StopSign);
        return;
    }
    // The compilation window compiles the year and the districts just marked.
    if (!nothingChosen) {
        // w_compile receives the same choice that was just marked, packed into the message text,
        // so marks and compilation cover the same districts.
        ui::Message m;
        m.number = 1;
        m.text = encodeChoice(choice);
        ui::openWindow(c, "w_compile", m, this);
    }
    // Looked up by name again, since the popup may be gone by now.
    if (ui::Window* p = ui::findWindow("w_process")) p->close();
    // Keeps the marks; marks that cannot be kept are said as marks that could not be written.
    if (tr.commit() != 0) {
        // Copied before the rollback, which may replace the transaction's error text.
        const std::string failure = tr.SQLErrText;
        tr.rollback();
        c.ui.messageBox(c.g.modname + " - School reports re-compilation",
                        "The data could not be marked for re-compilation.\r\n" + failure, rt::Icon::StopSign);
    }
    st_totalsel->setText(QStringLiteral(" "));
    close();
    // Uses c, taken at the start, so nothing of the window itself is needed after close().
    c.ui.setPointer(rt::Pointer::Arrow);
}

}  // namespace tavo::compile
