#pragma once
// The transfer progress window: shows the rt::ProgressTransfer model (step, row counts, start
// time, elapsed seconds, result lines) and animates it with the model's 0.05-second timer while
// it is open. Opened by name it opens the model; otherwise it appears while the model is open.
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include "platform/ui/window.h"

namespace tavo::compile {

class w_process_transfer : public ui::Window {
    Q_OBJECT
public:
    explicit w_process_transfer(rt::Context& ctx);
    ~w_process_transfer() override;

    // Shows the model's texts and positions now.
    void refresh();

    QLabel *st_5, *st_4, *st_3, *st_2, *st_error, *st_written, *st_read, *st_totrows, *st_mess, *st_starttime, *st_1,
        *p_doc, *p_dest, *p_src, *p_1;
    QListWidget* lb_1;
    QWidget *dw_error, *r_bar;

protected:
    void onOpen() override;

private:
    QTimer timer_;
};

}  // namespace tavo::compile
