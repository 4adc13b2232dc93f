#pragma once
// The report-card printing dialog "Print reports": a year that has report cards, a kind (district
// or block cards), a district and a block of the report-card table (or "000000 - All Blocks"),
// then Print/View loads the block cards into dw_1 (dw_rep_brc_july2011) and prints them when
// "&Print to Printer" is ticked. Carries the option windows' common controls, hidden but Exit.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "output/w_output_controls.h"
#include "platform/ui/report_control.h"
#include "platform/ui/window.h"

namespace tavo::output {

class w_report_print : public ui::Window {
    Q_OBJECT
public:
    explicit w_report_print(rt::Context& ctx);

    QLabel* st_1a;
    QComboBox* ddlb_repcard;
    QCheckBox* cbx_print;
    QCheckBox* cbx_prev;
    QLabel* st_tchcat2;
    QLabel* st_tchcat1;
    QComboBox* ddlb_tchcat;
    QLabel* st_5;
    QLabel* st_2;
    QLabel* st_1;
    QComboBox* ddlb_year;
    QPushButton* cb_show;
    QComboBox* ddlb_blk = nullptr;
    QComboBox* ddlb_dist;
    QGroupBox* gb_4;
    ui::ReportControl* dw_1;
    OptionTemplate tpl;

    Q_INVOKABLE void ue_postopen();
    // The template's window events: no script of the program triggers them.
    Q_INVOKABLE void ue_callreport();
    Q_INVOKABLE void ue_checkbit();
    int wf_checkbit(const std::string& tyear);
    void ddlb_year_selectionchanged();
    void ddlb_repcard_selectionchanged();
    void ddlb_dist_selectionchanged();
    void ddlb_blk_selectionchanged();
    void cb_show_clicked();
    void cbx_print_clicked();
    void cbx_prev_clicked();
    void wf_retrieve_dist(const std::string& tyear, int tlevel);
    void wf_retrieve_blk(const std::string& tyear, const std::string& tdist);
    // Loads the cards of the year and block pattern into dw_1 and prints them when asked; the
    // rows retrieved.
    long long wf_printall(const std::string& tyear, const std::string& tblkcd);

protected:
    void onOpen() override;

private:
    std::string listedDistrict_;  // the district the block list was filled for
};

}  // namespace tavo::output
