// The about, memory, credits and how-to windows.
#include <sys/utsname.h>

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ui/controls.h"
#include "platform/ui/settings.h"
#include "shell/startup_texts.h"
#include "shell/startup_windows.h"

namespace tavo::shell {

// The lines end in CR LF; contact() turns them into plain newlines before the text goes into an
// edit box. Keep the "\r\n" form here, since that replacement looks for exactly this pair.
const char* const kContactText =
    "Census Statistics Unit\r\n"
    "Department of Educational Planning\r\n"
    "Statistics Wing, Directorate of School Education\r\n"
    "Civil Lines, State Capital\r\n"
    "Telephone: 000-0000000 Extn. 000\r\n"
    "Fax: 000-0000001\r\n"
    "E-mail: census-unit@example.org, reports@example.org";

namespace {
const QColor kGrey(192, 192, 192);
const QColor kBlue(0, 0, 255);

// Makes one read-out field: a sunken panel with blue text on grey, empty until onOpen fills it.
// The caller gives only the horizontal alignment, as vertical centring is added here. The minimum
// width keeps the column of values from shrinking to the length of its texts.
QLabel* valueBox(ui::Window* w, const char* name, Qt::Alignment align) {
    auto* l = w->make<QLabel>(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setMinimumWidth(200);
    ui::setColours(l, kBlue, kGrey);
    return l;
}

// Makes a read-only text box of limited height; the vertical scroll bar reaches the lines that do
// not fit. w_devteam calls it too and then replaces the scroll bar policy and the font, so a
// change here touches three windows.
QPlainTextEdit* contactBox(ui::Window* w, const char* name, const QString& text) {
    auto* e = w->make<QPlainTextEdit>(name);
    e->setReadOnly(true);
    e->setPlainText(text);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setFont(QFont("Arial", 8));
    e->setMaximumHeight(110);
    return e;
}

// Builds a fresh copy on each call, so the shared constant stays as it is. fromLatin1 is enough
// because the text is plain ASCII.
QString contact() {
    QString s = QString::fromLatin1(kContactText);
    s.replace("\r\n", "\n");
    return s;
}

// Called first in the constructors of the about and memory windows. setWindowFlags replaces the
// whole set of flags and hides a window that is already shown, so it belongs before the window
// opens.
void dialogLook(ui::Window* w, const char* title) {
    w->setWindowTitle(title);
    // A title bar without a close box: these windows close by their OK button.
    w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui::setColours(w, QColor(), kGrey);
}
}  // namespace

// ---- about ----

w_about::w_about(rt::Context& ctx) : ui::Window(ctx, "w_about", ui::Kind::Response) {
    // The controls are made first and laid out afterwards. The value fields stay empty here;
    // onOpen reads the machine and fills them, so building the window asks the system nothing.
    dialogLook(this, "About");
    cb_2 = make<QPushButton>("cb_2", "&Development Team");
    st_5 = make<QLabel>("st_5", "For information contact:  ");
    st_5->setFont(QFont("Arial", 8));
    cb_1 = make<QPushButton>("cb_1", "&Memory");
    st_4 = make<QLabel>("st_4", "Screen Width                :");
    st_1 = make<QLabel>("st_1", "CPU Type                     :");
    st_width = valueBox(this, "st_width", Qt::AlignLeft);
    st_height = valueBox(this, "st_height", Qt::AlignLeft);
    st_colors = valueBox(this, "st_colors", Qt::AlignLeft);
    st_pbver = valueBox(this, "st_pbver", Qt::AlignLeft);
    st_ostype = valueBox(this, "st_ostype", Qt::AlignLeft);
    st_cpu_type = valueBox(this, "st_cpu_type", Qt::AlignLeft);
    mle_about = contactBox(this, "mle_about", contact());
    st_conv_memory = make<QLabel>("st_conv_memory", "Qt Runtime Version        :");
    cb_ok = make<QPushButton>("cb_ok", "OK");
    cb_ok->setDefault(true);
    st_mode = make<QLabel>("st_mode", "Windows Mode             :");
    st_2 = make<QLabel>("st_2", "Screen height                :");
    st_3 = make<QLabel>("st_3", "Number of Colors           :");
    gb_1 = make<QGroupBox>("gb_1", "Configuration");
    gb_1->setFont(QFont("Arial", 8));
    // The QGroupBox selector keeps the blue to the frame's title; a bare colour rule would also
    // reach the labels inside the frame.
    gb_1->setStyleSheet("QGroupBox { color: rgb(0, 0, 255); }");

    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(cb_2);
    top->addWidget(cb_1);
    top->addWidget(cb_ok);
    lay->addLayout(top);
    lay->addWidget(st_5);
    lay->addWidget(mle_about);
    auto* grid = new QGridLayout(gb_1);
    // Pairs each caption with its value, top row first. The control names do not show the pairing:
    // st_1 is the caption of the CPU field, st_mode that of the system field and st_conv_memory
    // that of the Qt version. A new row needs only a new pair here.
    const std::pair<QLabel*, QLabel*> rows[] = {{st_1, st_cpu_type}, {st_mode, st_ostype}, {st_conv_memory, st_pbver},
                                                {st_3, st_colors},   {st_2, st_height},    {st_4, st_width}};
    int r = 0;
    for (const auto& [label, value] : rows) {
        // A layout can manage only children of the widget it is set on, so caption and value both
        // move under gb_1 before they join its grid.
        label->setParent(gb_1);
        value->setParent(gb_1);
        grid->addWidget(label, r, 0);
        // r goes up after the second cell only, which keeps the caption and its value on the same
        // row.
        grid->addWidget(value, r++, 1);
    }
    lay->addWidget(gb_1);

    // Written as this->ctx() because the constructor's parameter ctx hides the method of that
    // name, and the lambda does not capture the parameter. The new window gets this one as its
    // parent.
    onClicked(cb_2, [this] { ui::openWindow(this->ctx(), "w_devteam", {}, this); });
    onClicked(cb_1, [this] { ui::openWindow(this->ctx(), "w_freemem", {}, this); });
    onClicked(cb_ok, [this] { close(); });
}

void w_about::onOpen() {
    ui::f_center_screen(this);
    // Zeroed, so that the fields are empty strings if uname fails; the texts below then come out
    // as an empty processor and a revision of 0.0.0.
    struct utsname u {};
    ::uname(&u);
    st_cpu_type->setText(QString::fromStdString(cpuText(u.machine)));
    int ma = 0, mi = 0, fx = 0;
    // parseRevision writes all three numbers on each call, so the variables can be used again for
    // the Qt version without being reset. For a Linux release of "6.1.0-18-amd64" the field reads
    // "OSF1 6.1.0".
    parseRevision(u.release, ma, mi, fx);
    st_ostype->setText(QString::fromStdString(revisionText(osWord(u.sysname), ma, mi, fx)));
    // The runtime is the Qt library the program runs on; it has one edition, shown as "Desktop".
    parseRevision(qVersion(), ma, mi, fx);
    st_pbver->setText(QString::fromStdString(revisionText("Desktop", ma, mi, fx)));
    // The window's own screen comes first, the primary screen when it has none. The null tests
    // that follow cover a session with no screen, where a depth of 0 makes the colour count 0.
    // With a screen of depth 24 the count is 16777216.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize size = s ? s->size() : QSize();
    st_colors->setText(QString::number(colourCount(s ? s->depth() : 0)));
    st_height->setText(QString::number(size.height()));
    st_width->setText(QString::number(size.width()));
}

// ---- memory ----

w_freemem::w_freemem(rt::Context& ctx) : ui::Window(ctx, "w_freemem", ui::Kind::Response) {
    // Built like the about window: the controls first, then the layout, with the value fields left
    // empty for onOpen. The values are right-aligned so that the digits of the byte counts line
    // up.
    dialogLook(this, "Free Memory");
    cb_2 = make<QPushButton>("cb_2", "&Development Team");
    mle_about = contactBox(this, "mle_about", contact());
    st_5 = make<QLabel>("st_5", "For information contact:  ");
    st_5->setFont(QFont("Arial", 8));
    cb_ok = make<QPushButton>("cb_ok", "OK");
    cb_ok->setDefault(true);
    st_memload = valueBox(this, "st_memload", Qt::AlignRight);
    st_1 = make<QLabel>("st_1", "Memory Load :");
    st_7 = make<QLabel>("st_7", "Available Virtual :");
    st_6 = make<QLabel>("st_6", "Total Virtual :");
    st_availvirtual = valueBox(this, "st_availvirtual", Qt::AlignRight);
    st_totalvirtual = valueBox(this, "st_totalvirtual", Qt::AlignRight);
    st_totavail = valueBox(this, "st_totavail", Qt::AlignRight);
    st_pyhsical = valueBox(this, "st_pyhsical", Qt::AlignRight);
    st_3 = make<QLabel>("st_3", "Total Available :");
    st_2 = make<QLabel>("st_2", "Total Physical :");
    gb_1 = make<QGroupBox>("gb_1", "Memory");
    gb_1->setStyleSheet("QGroupBox { color: rgb(0, 0, 255); }");

    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(cb_2);
    top->addWidget(cb_ok);
    lay->addLayout(top);
    lay->addWidget(st_5);
    lay->addWidget(mle_about);
    auto* grid = new QGridLayout(gb_1);
    // Pairs each caption with its value in the order shown: total and available physical memory,
    // total and available virtual memory, then the load. The caption "Total Available" belongs to
    // the available physical memory, which onOpen writes to st_totavail.
    const std::pair<QLabel*, QLabel*> rows[] = {{st_2, st_pyhsical},
                                                {st_3, st_totavail},
                                                {st_6, st_totalvirtual},
                                                {st_7, st_availvirtual},
                                                {st_1, st_memload}};
    int r = 0;
    for (const auto& [label, value] : rows) {
        label->setParent(gb_1);
        value->setParent(gb_1);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, r, 0);
        grid->addWidget(value, r++, 1);
    }
    lay->addWidget(gb_1);
    onClicked(cb_2, [this] { ui::openWindow(this->ctx(), "w_devteam", {}, this); });
    onClicked(cb_ok, [this] { close(); });
}

void w_freemem::onOpen() {
    ui::f_center_screen(this);
    // One reading, taken as the window opens and not refreshed while it stands. The five fields
    // are filled from this one structure, so the load agrees with the physical figures beside it.
    // Sizes are whole bytes: 2048 kB free would read "2,097,152".
    const MemoryStatus m = readMemoryStatus();
    st_totavail->setText(QString::fromStdString(groupThousands(m.availPhys)));
    st_pyhsical->setText(QString::fromStdString(groupThousands(m.totalPhys)));
    st_totalvirtual->setText(QString::fromStdString(groupThousands(m.totalVirtual)));
    st_availvirtual->setText(QString::fromStdString(groupThousands(m.availVirtual)));
    st_memload->setText(QString::number(m.load) + " %");
}

// ---- credits ----

w_devteam::w_devteam(rt::Context& ctx, bool old)
    : ui::Window(ctx, old ? "w_devteam_old" : "w_devteam", ui::Kind::Response) {
    // One class serves both credits windows. `old` picks the registered name, the website line,
    // the wording of the first two contact boxes and whether there is a third; the rest is shared,
    // so a change to the layout shows in both.
    setWindowTitle("Development team");
    ui::setColours(this, QColor(), kGrey);
    const QColor darkRed(128, 0, 0);
    QFont bold("MS Sans Serif", 8);
    bold.setBold(true);
    st_zoq = make<QLabel>("st_zoq", "In memory of the late Head of the Census Unit");
    st_zoq->setFont(bold);
    ui::setColours(st_zoq, darkRed);
    st_zoq->setAlignment(Qt::AlignCenter);
    p_zoq = make<QLabel>("p_zoq");
    p_zoq->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p_zoq->setMinimumSize(140, 160);
    ui::setPicture(p_zoq, "c:\\karvo\\zoq.bmp", {140, 160});
    st_3 = make<QLabel>("st_3", "Conceived and guided by:");
    st_3->setFont(bold);
    ui::setColours(st_3, darkRed);
    st_3->setAlignment(Qt::AlignCenter);
    st_2 = make<QLabel>("st_2", old ? "Website: www.census-unit.example.org" : "Website: census.example.org");
    st_2->setFont(QFont("MS Sans Serif", 10));
    ui::setColours(st_2, kBlue);
    st_2->setAlignment(Qt::AlignCenter);
    // Makes a contact box through contactBox and then overrides its scroll bar and font. The event
    // filter installed here is what lets eventFilter see the focus changes; a box made without it
    // would keep its colour.
    auto box = [this](const char* name, const char* text) {
        QPlainTextEdit* e = contactBox(this, name, QString::fromLatin1(text));
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        e->setFont(QFont("MS Sans Serif", 8));
        e->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        e->installEventFilter(this);
        return e;
    };
    // Made only for the old window. In the other one mle_4 keeps its null from the header, and
    // each later use tests for that.
    if (old)
        mle_4 = box("mle_4",
                    "Third Developer\nProgrammer\nResidence: 000-0000004\nMobile: 00000 00004\n"
                    "third@example.org\nthird.dev@example.org");
    mle_3 = box("mle_3", old ? "First Developer\nSystems Analyst, Census Unit\nOffice: 000-0000000 Extn. 001\n"
                               "Residence: 000-0000002\nfirst@example.org"
                             : "First Developer\nSystems Analyst\nDepartment of Educational Planning\n"
                               "Office: 000-0000000 Extn. 001\nMobile: 00000 00001\nfirst@example.org");
    st_1 = make<QLabel>("st_1", "Development Team");
    st_1->setFont(QFont("Times New Roman", 18));
    st_1->setAlignment(Qt::AlignCenter);
    mle_vuq = box("mle_vuq", old ? "Second Developer\nProgrammer\nResidence: 000-0000003\nResidence: 000-0000005\n"
                                   "Mobile: 00000 00002\nsecond@example.org\nsecond.dev@example.org"
                                 : "Second Developer\nMobile: 00000 00002\nsecond@example.org");
    cb_proceed = make<QPushButton>("cb_proceed", "Done");
    cb_proceed->setDefault(true);
    cb_proceed->setAutoDefault(true);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(st_1);
    auto* cols = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(st_3);
    left->addWidget(p_zoq, 0, Qt::AlignCenter);
    left->addWidget(st_zoq);
    left->addStretch();
    left->addWidget(cb_proceed, 0, Qt::AlignCenter);
    auto* right = new QVBoxLayout;
    right->addWidget(mle_3);
    right->addWidget(mle_vuq);
    // The third box stands below the other two, although it was made before them.
    if (mle_4) right->addWidget(mle_4);
    right->addWidget(st_2);
    cols->addLayout(left);
    cols->addLayout(right, 1);
    lay->addLayout(cols);
    // Each call puts its second widget after its first, so the chain has to be set from front to
    // back: first box, second box, third box when there is one, then the button. Without the
    // branch, the newer window would pass a null box to setTabOrder.
    setTabOrder(mle_3, mle_vuq);
    if (mle_4) {
        setTabOrder(mle_vuq, mle_4);
        setTabOrder(mle_4, cb_proceed);
    } else {
        setTabOrder(mle_vuq, cb_proceed);
    }
    onClicked(cb_proceed, [this] { close(); });
}

void w_devteam::onOpen() { ui::f_center_screen(this); }

// Turns the text of a contact box red when it gains the focus and black when it loses it. Objects
// that are not a QPlainTextEdit fail the cast and are left alone. The event is then passed to the
// base class, whose answer is returned, so the box still gets its focus handling from there.
bool w_devteam::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        if (auto* box = qobject_cast<QPlainTextEdit*>(o))
            ui::setColours(box, e->type() == QEvent::FocusIn ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
    return ui::Window::eventFilter(o, e);
}

// ---- how-to ----

w_howto::w_howto(rt::Context& ctx) : ui::Window(ctx, "w_howto", ui::Kind::Popup) {
    // Both labels start empty; the hint is put in by ue_postopen once its number is known.
    setWindowTitle("How To ?");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    st_karvo = make<QLabel>("st_karvo");
    st_karvo->setFont(QFont("Arial", 10));
    p_karvo = make<QLabel>("p_karvo");
    // The same size as ue_postopen gives to setPicture; change the two together.
    p_karvo->setMinimumSize(560, 300);
    p_karvo->setAlignment(Qt::AlignCenter);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(st_karvo);
    lay->addWidget(p_karvo, 1);
    ui::closeOnKeys(*this);
}

void w_howto::onOpen() {
    ui::f_center_screen(this);
    // A message without a number counts as 0, for which howtoHint has no text. The number must be
    // stored before the post below, because ue_postopen takes it from the member.
    ihowtocode = static_cast<std::int16_t>(message().number.value_or(0));  // the fraction is dropped
    post("Ue_PostOpen");
}

void w_howto::ue_postopen() {
    const Hint h = howtoHint(ihowtocode);
    // An unknown number leaves both labels as the constructor made them, empty. The text alone is
    // tested, since howtoHint returns text and picture together or neither.
    if (h.text.empty()) return;
    st_karvo->setText(QString::fromStdString(h.text));
    ui::setPicture(p_karvo, h.picture, {560, 300});
}

// Each entry pairs a name with a function that makes a new window. The names have to agree with
// those passed to ui::openWindow, such as "w_freemem" in w_about, and with the name each
// constructor hands to its base class. The two credits entries make the same class and differ only
// in the flag, so swapping false and true would open the wrong texts under each name.
void registerWindows(ui::WindowRegistry& windows) {
    windows.add("w_splash", [](rt::Context& c) { return new w_splash(c); });
    windows.add("w_show", [](rt::Context& c) { return new w_show(c); });
    windows.add("w_main_rep", [](rt::Context& c) { return new w_main_rep(c); });
    windows.add("w_about", [](rt::Context& c) { return new w_about(c); });
    windows.add("w_freemem", [](rt::Context& c) { return new w_freemem(c); });
    windows.add("w_devteam", [](rt::Context& c) { return new w_devteam(c, false); });
    windows.add("w_devteam_old", [](rt::Context& c) { return new w_devteam(c, true); });
    windows.add("w_howto", [](rt::Context& c) { return new w_howto(c); });
}

}  // namespace tavo::shell
