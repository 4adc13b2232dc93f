#pragma once
// The re-compilation window: marks one academic year, for all districts or for districts the
// user picks, as needing a new compilation, then opens the compilation window to compile them.
// And its popup w_process, shown while marks are written.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/window.h"

namespace tavo::compile {

class w_process : public ui::Window {
    Q_OBJECT
public:
    explicit w_process(rt::Context& ctx);
    QLabel* st_status;

protected:
    void onOpen() override;
};

class w_recomp : public ui::Window {
    Q_OBJECT
public:
    explicit w_recomp(rt::Context& ctx);

    Q_INVOKABLE void ue_postopen();
    void ddlb_year_selectionchanged();
    void rb_all_clicked();
    void rb_selected_clicked();
    void cb_selected_clicked();  // also a double click in lb_all
    void cb_remove_clicked();    // also a double click in lb_selected
    void cb_update_clicked();

    std::string iac_year;

    QGroupBox *gb_1, *gb_3;
    QComboBox* ddlb_year;
    QRadioButton *rb_all, *rb_selected;
    QListWidget *lb_all, *lb_selected;
    QPushButton *cb_selected, *cb_remove, *cb_update, *cb_2;
    QLabel* st_totalsel;

protected:
    void onOpen() override;

private:
    void showCount();
};

}  // namespace tavo::compile
