#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/db/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/settings.h"
#include "shell/startup_texts.h"
#include "shell/startup_windows.h"

namespace tavo::shell {

namespace {
const QColor kDarkRed(128, 0, 0);
}

w_show::w_show(rt::Context& ctx) : ui::Window(ctx, "w_show", ui::Kind::Response) {
    setWindowTitle("Login");
    ui::setColours(this, QColor(), Qt::white);
    st_module = make<QLabel>("st_module", "R e p o r t s");
    QFont mf = st_module->font();
    mf.setPointSize(18);
    mf.setBold(true);
    mf.setItalic(true);
    st_module->setFont(mf);
    ui::setColours(st_module, kDarkRed);
    st_anaquote = make<QLabel>("st_anaquote", "A n a l y s e   t o   p l a n");
    QFont qf = st_anaquote->font();
    qf.setBold(true);
    qf.setItalic(true);
    st_anaquote->setFont(qf);
    ui::setColours(st_anaquote, kDarkRed);
    st_2 = make<QLabel>("st_2", "T A V O     A S S I S T A N T\n\nA n a l y t i c a l   R e p o r t s");
    st_2->setAlignment(Qt::AlignCenter);
    cbx_remember = make<QCheckBox>("cbx_remember", "&Remember User Name && Password");
    cbx_remember->setChecked(true);
    p_main = make<QLabel>("p_main");
    ui::setPicture(p_main, "c:\\u-tavo\\tavoasst\\schdata\\orgpic.bmp", {96, 96});
    st_6a = make<QLabel>("st_6a", "R e l e a s e   2012");
    ui::setColours(st_6a, kDarkRed);
    st_6 = make<QLabel>("st_6", "C o u n t s   t h a t   m a t t e r");
    gb_1 = make<QGroupBox>("gb_1", "Connect to Oracle Server :");
    cb_ok = make<QPushButton>("cb_ok", "&Ok");
    cb_ok->setDefault(true);
    cb_cancel = make<QPushButton>("cb_cancel", "&Cancel");
    sle_pass = new QLineEdit(gb_1);
    sle_pass->setObjectName("sle_pass");
    sle_pass->setEchoMode(QLineEdit::Password);
    sle_uname = new QLineEdit(gb_1);
    sle_uname->setObjectName("sle_uname");
    sle_srvrname = new QLineEdit(gb_1);
    sle_srvrname->setObjectName("sle_srvrname");
    st_3 = new QLabel("&Password         :", gb_1);
    st_3->setObjectName("st_3");
    st_uname = new QLabel("&User Name       :", gb_1);
    st_uname->setObjectName("st_uname");
    st_srvrname = new QLabel("&Connect String :", gb_1);
    st_srvrname->setObjectName("st_srvrname");
    st_3->setBuddy(sle_pass);
    st_uname->setBuddy(sle_uname);
    st_srvrname->setBuddy(sle_srvrname);
    p_2 = make<QLabel>("p_2");
    ui::setPicture(p_2, "c:\\u-tavo\\tavo2010.bmp", {96, 64});
    for (QLineEdit* e : {sle_srvrname, sle_uname, sle_pass}) e->setMinimumWidth(260);

    auto* form = new QGridLayout(gb_1);
    form->addWidget(st_srvrname, 0, 0);
    form->addWidget(sle_srvrname, 0, 1);
    form->addWidget(st_uname, 1, 0);
    form->addWidget(sle_uname, 1, 1);
    form->addWidget(st_3, 2, 0);
    form->addWidget(sle_pass, 2, 1);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(p_2);
    auto* heads = new QVBoxLayout;
    heads->addWidget(st_module, 0, Qt::AlignCenter);
    heads->addWidget(st_anaquote, 0, Qt::AlignCenter);
    top->addLayout(heads, 1);
    top->addWidget(p_main);
    lay->addLayout(top);
    lay->addWidget(st_2);
    lay->addWidget(gb_1);
    lay->addWidget(cbx_remember);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(st_6a);
    bottom->addWidget(st_6, 1, Qt::AlignCenter);
    bottom->addWidget(cb_ok);
    bottom->addWidget(cb_cancel);
    lay->addLayout(bottom);
    setTabOrder(sle_srvrname, sle_uname);
    setTabOrder(sle_uname, sle_pass);
    setTabOrder(sle_pass, cb_ok);
    setTabOrder(cb_ok, cb_cancel);
    // The user name and the password are selected as a whole when they get the focus.
    sle_uname->installEventFilter(this);
    sle_pass->installEventFilter(this);

    onClicked(cb_ok, [this] { login(); });
    onClicked(cb_cancel, [this] { close(); });
    // Escape is Cancel, as in any dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, cb_cancel, &QPushButton::click);
}

bool w_show::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn && (o == sle_uname || o == sle_pass)) {
        auto* edit = static_cast<QLineEdit*>(o);
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return ui::Window::eventFilter(o, e);
}

void w_show::onOpen() {
    ui::f_center_screen(this);
    post("Ue_PostOpen");
    sle_srvrname->setFocus();
}

void w_show::ue_postopen() {
    // The database given on the command line (--db) comes before the one of the last login. A
    // connect string stored with its password (by an earlier release) is stored again without.
    const std::string given = ctx().g.cnt_string;
    const std::string connect = ui::readSetting("Connect");
    const std::string plain = ui::connectWithoutPassword(connect);
    if (plain != connect) ui::writeSetting("Connect", plain);
    sle_srvrname->setText(QString::fromStdString(given.empty() ? plain : given));
    sle_uname->setText(QString::fromStdString(ui::readSetting("User")));
    const std::string sealed = ui::readSetting("UsrPass");
    std::string problem;
    const std::string password = sealed.empty() ? std::string() : ui::unprotectPassword(sealed, &problem);
    if (!sealed.empty() && password.empty()) {
        // Unusable: forgotten, and a new key is made when a password is remembered next.
        ui::writeSetting("UsrPass", "");
        ctx().ui.messageBox("Login",
                            "The remembered password was forgotten: " + problem +
                                ".\r\nPlease type the password; it is remembered again at this login.",
                            rt::Icon::Information);
    }
    sle_pass->setText(QString::fromStdString(password));
}

void w_show::login() {
    auto& c = ctx();
    c.ui.setPointer(rt::Pointer::HourGlass);
    c.g.usr_name = sle_uname->text().toStdString();
    c.g.cnt_string = sle_srvrname->text().toStdString();
    c.g.usr_pass = sle_pass->text().toStdString();
    // The connect string chooses the database; user and password go as parameters of their own.
    c.tran_orcl.connect(db::ConnectParams{c.g.cnt_string, c.g.usr_name, c.g.usr_pass});
    if (c.tran_orcl.SQLCode != 0) {
        c.ui.messageBox(loginErrorTitle(c.tran_orcl.SQLCode), c.tran_orcl.SQLErrText, rt::Icon::StopSign);
        sle_srvrname->setFocus();
        c.ui.setPointer(rt::Pointer::Arrow);
        return;
    }
    c.ui.setPointer(rt::Pointer::HourGlass);
    const bool remember = cbx_remember->isChecked();
    // The connect string is stored without a password typed into it; that password is sealed
    // like the one of the password box (which comes first).
    std::string inConnect;
    // A relative database path is remembered from the folder of this start, so that the next
    // start, from whatever folder, opens the same file.
    const std::string connect = db::absoluteConnect(ui::connectWithoutPassword(c.g.cnt_string, &inConnect));
    const std::string& password = c.g.usr_pass.empty() ? inConnect : c.g.usr_pass;
    ui::writeSetting("Connect", remember ? connect : std::string());
    ui::writeSetting("User", remember ? c.g.usr_name : std::string());
    ui::writeSetting("UsrPass", remember ? ui::protectPassword(password) : std::string());
    ui::openWindow(c, "w_main_rep");
    close();
    c.ui.setPointer(rt::Pointer::Arrow);
    if (ui::Window* splash = ui::findWindow("w_splash")) splash->close();
}

}  // namespace tavo::shell
