/*
 * Declares the start-up window classes and registerWindows, which ties each of them to the name it
 * is opened by. A constructor receives the run-time context, and the overridden onOpen does the
 * work of opening. In w_main_rep and w_howto, onOpen ends by posting a further step, ue_postopen.
 * Controls are held as plain public pointers.
 */
#pragma once
// The start-up windows: splash, login, main frame, about, memory, credits and how-to.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "platform/ui/window.h"

namespace tavo::shell {

class w_splash : public ui::Window {
    Q_OBJECT
public:
    explicit w_splash(rt::Context& ctx);
    QLabel *st_2, *p_merix, *st_10, *st_4, *st_9, *st_3, *p_jex, *p_main, *st_7, *p_1;
    QPushButton *cb_cont, *cb_exit;
    QLabel *p_quoril, *st_5, *st_date, *st_8, *st_state, *p_2;

protected:
    void onOpen() override;
};

class w_show : public ui::Window {
    Q_OBJECT
public:
    explicit w_show(rt::Context& ctx);
    Q_INVOKABLE void ue_postopen();
    QLabel *st_module, *st_anaquote, *st_2;
    QCheckBox* cbx_remember;
    QLabel *p_main, *st_6a, *st_6;
    QGroupBox* gb_1;
    QPushButton *cb_ok, *cb_cancel;
    QLineEdit *sle_pass, *sle_uname, *sle_srvrname;
    QLabel *st_3, *st_uname, *st_srvrname, *p_2;

protected:
    void onOpen() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void login();
};

class w_main_rep : public ui::Frame {
    Q_OBJECT
public:
    explicit w_main_rep(rt::Context& ctx);
    // Q_INVOKABLE enters the method in Qt's meta-object, where it can be found by name; onOpen
    // posts it by name.
    Q_INVOKABLE void ue_postopen();
    QLabel* st_date;
    QRadioButton *rb_2, *rb_1;
    QLabel *p_karvo, *st_karvo;
    QWidget* dw_error;
    QPushButton *cb_3, *cb_2, *cb_1, *cb_piroltrial;
    QGroupBox* gb_1;
    // Started by showHint; its timeout runs onTimer, which takes the hint away.
    QTimer* timer;
    void onTimer();

protected:
    void onOpen() override;

private:
    // rb is the clicked button and must be rb_1 or rb_2; code is the number passed to howtoHint, 1
    // with rb_1 and 2 with rb_2.
    void showHint(QRadioButton* rb, int code);
    void toiletRepair();
};

class w_about : public ui::Window {
    Q_OBJECT
public:
    explicit w_about(rt::Context& ctx);
    QPushButton *cb_2, *cb_1, *cb_ok;
    QLabel *st_5, *st_4, *st_1, *st_width, *st_height, *st_colors, *st_pbver, *st_ostype, *st_cpu_type;
    QPlainTextEdit* mle_about;
    QLabel *st_conv_memory, *st_mode, *st_2, *st_3;
    QGroupBox* gb_1;

protected:
    void onOpen() override;
};

class w_freemem : public ui::Window {
    Q_OBJECT
public:
    explicit w_freemem(rt::Context& ctx);
    QPushButton* cb_2;
    QPlainTextEdit* mle_about;
    QLabel* st_5;
    QPushButton* cb_ok;
    QLabel *st_memload, *st_1, *st_7, *st_6, *st_availvirtual, *st_totalvirtual, *st_totavail, *st_pyhsical, *st_3,
        *st_2;
    QGroupBox* gb_1;

protected:
    void onOpen() override;
};

class w_devteam : public ui::Window {
    Q_OBJECT
public:
    // `old`: the older credits window w_devteam_old, with a third contact box.
    w_devteam(rt::Context& ctx, bool old);
    QLabel *st_zoq, *p_zoq, *st_3, *st_2;
    // Set only when `old` is true; the layout and the tab order test it for null.
    QPlainTextEdit* mle_4 = nullptr;
    QPlainTextEdit* mle_3;
    QLabel* st_1;
    QPlainTextEdit* mle_vuq;
    QPushButton* cb_proceed;

protected:
    void onOpen() override;
    // Recolours a contact box as it gains or loses the focus.
    bool eventFilter(QObject* o, QEvent* e) override;
};

class w_howto : public ui::Window {
    Q_OBJECT
public:
    explicit w_howto(rt::Context& ctx);
    Q_INVOKABLE void ue_postopen();
    // The hint number from the opening message. onOpen sets it before posting ue_postopen, which
    // reads it; 0 shows nothing.
    std::int16_t ihowtocode = 0;
    QLabel *st_karvo, *p_karvo;

protected:
    void onOpen() override;
};

// The maker's contact text of the about and memory windows.
extern const char* const kContactText;

void registerWindows(ui::WindowRegistry& windows);

}  // namespace tavo::shell
