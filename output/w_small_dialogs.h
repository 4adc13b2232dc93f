#pragma once
// Two small dialogs of the report output: the page printing dialog w_printpage, which hands a
// page number to the analytical report window's print command, and the district chooser
// w_anarep_arglist "Select Item".
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "platform/ui/window.h"

namespace tavo::output {

class w_printpage : public ui::Window {
    Q_OBJECT
public:
    explicit w_printpage(rt::Context& ctx);
    QLabel* st_1;
    QSpinBox* em_page;
    QPushButton* cb_1;
    QPushButton* cb_cancel;
    // Print: triggers Ue_Print (0, page) on the open analytical report window, which prints that
    // page (0: the whole report), then closes. Without that window it says so and closes.
    void cb_1_clicked();
};

class w_anarep_arglist : public ui::Window {
    Q_OBJECT
public:
    explicit w_anarep_arglist(rt::Context& ctx);
    QLabel* st_1;
    QComboBox* ddlb_list;
    QPushButton* cb_proceed;
    QPushButton* cb_cancel;
    Q_INVOKABLE void ue_postopen();
    void wf_populate_list();
    void cb_proceed_clicked();

protected:
    void onOpen() override;
};

}  // namespace tavo::output
