#pragma once
// The saved-report viewer "Report Viewer": asks for a report file (.PSR) as soon as it is shown,
// loads the saved layout with its saved rows into dw_1 (no database), fits itself to the report
// (wf_size_to_dw), pages and prints it. Closed only through "&Close". Opened with a file name as
// its string parameter it loads that file instead of asking (the screenshot road).
#include <QLabel>
#include <QPushButton>

#include "output/rules.h"
#include "platform/ui/report_control.h"
#include "platform/ui/window.h"

namespace tavo::output {

class w_psr_viewer : public ui::Window {
    Q_OBJECT
public:
    explicit w_psr_viewer(rt::Context& ctx);

    QPushButton* cb_help;
    QPushButton* cb_close;
    QPushButton* cb_npage;
    QPushButton* cb_ppage;
    QPushButton* cb_print;
    QLabel* st_file;
    QPushButton* cb_select;
    ui::ReportControl* dw_1;

    int ii_minwidth = 0, ii_minheight = 0;

    Q_INVOKABLE void ue_postopen();
    // Asks for a report file and loads it; a cancelled question changes nothing.
    void cb_select_clicked();
    // Loads the file as dw_1's layout and fits the window; a file that is not a readable report
    // says so (its name and what is wrong) and leaves the viewer empty.
    bool load(const std::string& path);
    void wf_size_to_dw(ui::ReportControl& dw);

    // Geometry in window units (what the fitting works in).
    QRect unitGeometry(const QWidget* w) const;
    void setUnitGeometry(QWidget* w, int x, int y, int width, int height);

protected:
    void onOpen() override;
};

// The extent of a report as wf_size_to_dw reads it, in window units: each result column's X and
// width and the heights of the summary, detail, header and footer bands, from the report's first
// page as the renderer lays it out at zoom 100.
ReportExtent reportExtent(const layout::DataStore& store);

}  // namespace tavo::output
