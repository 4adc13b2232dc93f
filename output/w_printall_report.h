#pragma once
// The older batch print/save window "Print Reports..." / "Save Reports...": a report group, a
// year, a phase and a category, a zoom and (for saving) a destination folder, each control with
// its one-line hint. Its run has no behaviour (Start does nothing); wf_save_defname saves the
// report of dw_1 as a report file under the default name of a report number.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "output/w_output_controls.h"
#include "platform/ui/report_control.h"
#include "platform/ui/window.h"

namespace tavo::output {

class w_printall_report : public ui::Window {
    Q_OBJECT
public:
    explicit w_printall_report(rt::Context& ctx);

    QCheckBox* cbx_defname;
    QLabel* st_6;
    QLabel* st_5;
    QLabel* st_path;
    QListWidget* lb_dir;
    QLabel* st_4;
    QRadioButton* rb_2;
    QRadioButton* rb_1;
    QComboBox* ddlb_pwhat;
    QComboBox* ddlb_year;
    QComboBox* ddlb_phase;
    QLabel* st_1;
    QLabel* st_2;
    QLabel* st_3;
    QComboBox* ddlb_cat;
    QCheckBox* cbx_process;
    QCheckBox* cbx_pause;
    QLabel* st_mess;
    QPushButton* cb_close;
    QPushButton* cb_start;
    ui::ReportControl* dw_1;
    QGroupBox* gb_2;
    QGroupBox* gb_arguments;
    QGroupBox* gb_1;

    Q_INVOKABLE void ue_postopen();
    Q_INVOKABLE void ue_save_report() {}
    Q_INVOKABLE void ue_print_report() {}
    // Saves dw_1 as <folder>/<name>.Psr for the report number; a number without a name, or a
    // save that fails, is said and leaves "Ready" unshown. 1 saved, -1 not.
    int wf_save_defname(long long r_cd);
    DirList& dirs() { return *dirs_; }

protected:
    void onOpen() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::unique_ptr<DirList> dirs_;
};

}  // namespace tavo::output
