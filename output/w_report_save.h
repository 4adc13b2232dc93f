#pragma once
// The batch save window "Save reports": a pre-designed report of the single-year or time-series
// family, its level and place, the year and the values of its arguments (or "&Save all" of a
// dimension), the output options (preview, save format, pause, destination folder) and Save/View,
// which checks the year, the compiled data and the format and then runs the batch loop
// (predesigned::batch::wf_printall), the same run as `tavo batch` with the same choices.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <memory>
#include <optional>

#include "output/w_output_controls.h"
#include "platform/ui/report_control.h"
#include "platform/ui/window.h"
#include "predesigned/batch.h"

namespace tavo::output {

// The marks the "Save all" boxes put into the selection globals while ticked: one above the value
// of the list's "All" item, so that no item gives it; the batch runs every value of the list.
// The phase box puts the mode kPhaseEvery into iiphase (kPhaseOne: the group in selectedphase,
// kPhaseAllItem the "All" item).
constexpr std::int32_t kMgtMark = 8, kCatMark = 5, kRurMark = 4, kTchMark = 10;
constexpr std::int32_t kPhaseOne = 1, kPhaseEvery = 2, kPhaseAllItem = 10;

// The phase list's item as the list reads it: "All" is kPhaseAllItem with gphase ""; a group item
// ("Group - 3") is the number of its last two characters, with those characters in gphase (" 3").
// A text without a number is nullopt.
struct PhaseItem {
    std::optional<std::int32_t> selectedphase;
    std::string gphase;
};
PhaseItem phaseItem(const std::string& text);

class w_report_save : public ui::Window {
    Q_OBJECT
public:
    explicit w_report_save(rt::Context& ctx);

    QComboBox* ddlb_saveas;
    QCheckBox* cbx_defname;
    QLabel* st_dest;
    QLabel* st_path;
    QListWidget* lb_dir;
    QCheckBox* cbx_print;
    QLabel* st_6;
    QLineEdit* sle_pause;
    QCheckBox* cbx_pause;
    QCheckBox* cbx_prev;
    QCheckBox* cbx_tch;
    QCheckBox* cbx_phase;
    QCheckBox* cbx_rur;
    QCheckBox* cbx_cat;
    QCheckBox* cbx_mgt;
    QLabel* st_phase;
    QComboBox* ddlb_phase;
    QLabel* st_tchcat2;
    QLabel* st_tchcat1;
    QComboBox* ddlb_tchcat;
    QRadioButton* rb_blk2;
    QRadioButton* rb_dist2;
    QRadioButton* rb_stat2;
    QLabel* st_rururb;
    QComboBox* ddlb_rururb;
    QLabel* st_5;
    QLabel* st_2;
    QLabel* st_4;
    QComboBox* ddlb_mgt;
    QComboBox* ddlb_cat;
    QLabel* st_3;
    QLabel* st_1;
    QComboBox* ddlb_year;
    QPushButton* cb_show;
    QGroupBox* gb_6;
    QGroupBox* gb_arguments;
    QComboBox* ddlb_blk = nullptr;
    QComboBox* ddlb_dist;
    QGroupBox* gb_4;
    ui::ReportControl* dw_report;
    QTabBar* tab_1;
    QGroupBox* gb_3;
    QPlainTextEdit* mle_desc;
    QGroupBox* gb_2;
    ui::ReportControl* dw_1;
    QGroupBox* gb_5;
    OptionTemplate tpl;

    // The window's state (instance variables, and the globals only this window uses).
    std::optional<long long> tchkbit = 0;  // nullopt: the count failed, the year is not verified
    std::string tformat;
    // The values of the lists kept while their "Save all" boxes put the marks into the globals;
    // the lists open on "All".
    std::optional<std::int32_t> oldcat = 4, oldmgt = 7, oldrur = 3, oldtchcat = 9;
    std::optional<std::int32_t> oldphase;  // selectedphase, kept while the phase box is ticked
    int pausetime = 0;
    int repcode = 0;
    int level = 1;  // 1 state, 2 district, 3 block
    predesigned::batch::PhaseList phases;
    predesigned::batch::Result lastRun;

    Q_INVOKABLE void ue_postopen();
    // The template's window events: no script of the program triggers them.
    Q_INVOKABLE void ue_callreport();
    Q_INVOKABLE void ue_checkbit();
    int wf_checkbit(const std::string& tyear);
    void ddlb_saveas_selectionchanged();
    void cbx_print_clicked();
    void cbx_pause_clicked();
    void sle_pause_losefocus();
    void cbx_prev_clicked();
    void allBoxClicked(QCheckBox* box);
    void levelClicked(int lvl);
    void rb_stat2_clicked();
    void rb_dist2_clicked();
    void rb_blk2_clicked();
    void ddlb_dist_selectionchanged();
    void ddlb_blk_selectionchanged();
    // ddlb_dist getfocus and ddlb_blk modified: the block list is usable only at block level.
    void blockListGuard();
    void selectorChanged(QComboBox* list);
    void ddlb_year_selectionchanged();
    void ddlb_phase_selectionchanged();
    void dw_report_rowfocuschanged(long long row);
    void tab_1_clicked(int index);
    void cb_show_clicked();
    // Builds the batch's options from the window and runs it on dw_1.
    void wf_printall();
    predesigned::batch::Options batchOptions() const;
    DirList& dirs() { return *dirs_; }

protected:
    void onOpen() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The report code of the report list's current row (0 without rows).
    int currentCode() const;
    // The district list filled from KARVO_District, its first item taken into isdistcd.
    void districtFill();
    // The block list filled with the blocks of isdistcd; false when there is no district (the
    // caller's steps after the fill are skipped then).
    bool blockFill();
    void addBlocks(const std::string& district);
    // The phase group list and its box for a level button: on where the report takes a group.
    void phaseControls(bool on);
    std::unique_ptr<DirList> dirs_;
    QStackedWidget* descOrReport_ = nullptr;
};


}  // namespace tavo::output
