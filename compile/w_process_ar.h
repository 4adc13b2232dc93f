#pragma once
// The builders' progress window: shows the rt::ProgressAr model. It appears while the model is
// open, repaints on every change and runs the half-second timer of the model. The compilation
// window keeps one; opened by name it opens the model. Each is a view of the one model, so both
// show every change.
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "platform/ui/window.h"

namespace tavo::compile {

class w_process_ar : public ui::Window {
    Q_OBJECT
public:
    explicit w_process_ar(rt::Context& ctx);
    ~w_process_ar() override;

    // Shows the model's texts and widths now.
    void refresh();

    QLabel *st_2, *st_funname, *st_year, *st_3, *st_fundescr, *st_4, *st_state, *st_dist, *st_5, *st_district,
        *st_6, *st_repid, *st_repno, *st_1, *st_status, *st_funprogress, *st_bar, *st_all;
    QWidget *r_bar, *r_fbar;

protected:
    // Opened by name: centred, and the model opened.
    void onOpen() override;
    // Closed by name: the model closes (the compilation window shows again).
    void onClose() override;

private:
    QTimer timer_;
    int view_ = 0;  // this window among the model's views
};

// A static text of the progress windows: Arial 8, display-only, black, lowered when asked.
QLabel* progressText(QWidget* parent, const char* name, const QString& initial, int x, int y, int w, int h,
                     bool lowered, Qt::Alignment align);

// A progress window appears (centred) while its model is open and goes when it closes.
void followModel(QWidget* w, bool open);

// Window units of the layout to pixels.
inline int unitsX(int u) { return u / 4; }
inline int unitsY(int u) { return u * 7 / 26; }

}  // namespace tavo::compile
