#pragma once
// The village report options "Karvo- V i l l a g e   r e p o r t s": the village reports of two
// families (the tabs "District level", codes 80 to 86, and "Block level", 87 to 99), the level
// (district, block, cluster, school), the place from the place list, the year, management and
// category; Show opens the pre-designed viewer w_report with the report code and the dialog stays
// open. What the viewer needs beside the code it reads from the selection state written here.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "output/w_output_controls.h"
#include "platform/ui/report_control.h"
#include "platform/ui/window.h"

namespace tavo::output {

class w_village_repopt : public ui::Window {
    Q_OBJECT
public:
    explicit w_village_repopt(rt::Context& ctx);

    QLabel* st_2;
    QRadioButton* rb_blk;
    QRadioButton* rb_dist;
    QComboBox* ddlb_blk = nullptr;
    QLabel* st_4;
    QComboBox* ddlb_mgt;
    QComboBox* ddlb_cat;
    QLabel* st_3;
    QLabel* st_1;
    QComboBox* ddlb_year;
    QTabBar* tab_1;
    QPlainTextEdit* mle_desc;
    QPushButton* cb_show;
    ui::ReportControl* dw_report;
    QGroupBox* gb_5;
    QGroupBox* gb_4;
    QGroupBox* gb_3;
    QGroupBox* gb_2;
    QGroupBox* gb_arguments;
    OptionTemplate tpl;

    Q_INVOKABLE void ue_postopen();
    // The template's window events: no script of the program triggers them.
    Q_INVOKABLE void ue_callreport();
    Q_INVOKABLE void ue_checkbit();
    int wf_checkbit(const std::string& tyear);
    void dw_report_rowfocuschanged(long long row);
    void tab_1_selectionchanged(int newindex);
    void rb_dist_clicked();
    void rb_blk_clicked();
    void ddlb_blk_selectionchanged();
    void ddlb_mgt_selectionchanged();
    void ddlb_cat_selectionchanged();
    void ddlb_year_selectionchanged();
    void cb_show_clicked();

protected:
    void onOpen() override;

private:
    void retrieveReports(int lo, int hi);
    // The place list shows the blocks of every district.
    void showBlockList();
    // The block chosen for the place list, with its district, as the viewer's variants read it.
    void placeBlock(const std::string& code, const std::string& name);
};

}  // namespace tavo::output
