#pragma once
// The compilation window: the year, the districts, the report family and the options, and
// "Proceed". The runs themselves are the CompileDriver's; this window keeps the options
// consistent, fills its lists from the database and shows the log and the percentage bar.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "compile/driver.h"
#include "compile/recomp.h"
#include "compile/w_process_ar.h"
#include "compile/w_process_transfer.h"
#include "platform/ui/window.h"

namespace tavo::compile {

class w_compile : public ui::Window {
    Q_OBJECT
public:
    // Opened with the numeric parameter 1, the window starts the compilation at once.
    explicit w_compile(rt::Context& ctx);
    ~w_compile() override;

    CompileDriver& driver() { return *drv_; }
    w_process_ar* progressWindow() { return progress_; }
    w_process_transfer* transferWindow() { return transfer_; }

    // The post-open step, and the empty user event.
    Q_INVOKABLE void ue_postopen();
    Q_INVOKABLE void ue_compile() {}
    // The analytical or development-index run (the driver's).
    Q_INVOKABLE void ue_compile_anarep() { drv_->ue_compile_anarep(); }
    // The other runs (the driver's hooks).
    Q_INVOKABLE void ue_compile_school() { run(drv_->ue_compile_school, "ue_compile_school"); }
    Q_INVOKABLE void ue_compile_village() { run(drv_->ue_compile_village, "ue_compile_village"); }
    Q_INVOKABLE void ue_compile_brc() { run(drv_->ue_compile_brc, "ue_compile_brc"); }
    Q_INVOKABLE void ue_compile_drc() { run(drv_->ue_compile_drc, "ue_compile_drc"); }

    // Handlers (also run by the signals of the controls).
    void rb_sch_clicked();
    void rb_village_clicked();
    void rb_anarep_clicked();
    void rb_edi_clicked();
    void rb_tablesoff_clicked();
    void cbx_anaenr_clicked();
    void lb_year_selectionchanged();
    void ddlb_stat_selectionchanged();
    void cbx_alldist_clicked();
    void cbx_seldist_clicked();
    void cb_seldist_clicked();
    void cb_remove_clicked();
    void cbx_harmonize_clicked();
    void cbx_updatekeyvar_clicked();
    void cb_proceed_clicked();
    void cb_1_clicked();
    void cb_3_clicked();
    void cb_2_clicked() { sb_interrupt = true; }

    bool sb_interrupt = false;

    QGroupBox *gb_2, *gb_1, *gb_4, *gb_3;
    QListWidget *lb_year, *lb_distsel, *lb_process;
    QComboBox *ddlb_stat, *ddlb_enrfun;
    QCheckBox *cbx_alldist, *cbx_seldist, *cbx_recomp, *cbx_anasch, *cbx_truncate, *cbx_anaenr, *cbx_popxam,
        *cbx_schgrading, *cbx_poprptr, *cbx_anatch, *cbx_updatekeyvar, *cbx_xcludertetch, *cbx_harmonize;
    QLabel *st_dist, *st_3, *st_distsel, *st_date, *st_1, *st_read, *st_written, *st_error, *st_percent,
        *r_percent_done, *p_1;
    QPushButton *cb_seldist, *cb_remove, *cb_3, *cb_2, *cb_1, *cb_close, *cb_proceed;
    QRadioButton *rb_sch, *rb_village, *rb_anarep, *rb_edi, *rb_traditional, *rb_brc, *rb_drc;
    QLineEdit* r_1;
    QWidget *r_2, *r_percent_done2, *dw_error;

protected:
    // The open event: centres the window, resets the bar and posts ue_postopen.
    void onOpen() override;

private:
    // Copies the controls the runs read into the driver.
    void syncControls();
    void showDisplay();
    void showSync();  // st_1, dw_error and the pipeline counts as the synchronisation left them
    void countSelected();
    // Opened by the re-compilation window: the marked year and districts become the choice of
    // the run. False when the marked year is not in the list.
    bool applyChoice(const RecompChoice& choice);
    void run(const std::function<void()>& f, const char* name) {
        syncControls();
        if (!f) throw rt::RuntimeFailure(std::string("Name not found calling function ") + name);
        f();
    }

    rt::Context& ctx_;
    std::unique_ptr<CompileDriver> drv_;
    w_process_ar* progress_ = nullptr;
    w_process_transfer* transfer_ = nullptr;
};

}  // namespace tavo::compile
