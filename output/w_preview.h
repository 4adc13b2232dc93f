#pragma once
// The print preview "Report Preview": shows the rows of the open pre-designed report viewer
// (w_report's dw_1, shared, none of its own) in print preview, with zoom by tens or typed, page
// buttons bounded by the preview's page count and Print. Opened while the viewer is open; without
// it the preview says so and closes.
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/report_control.h"
#include "platform/ui/window.h"

namespace tavo::output {

class w_preview : public ui::Window {
    Q_OBJECT
public:
    explicit w_preview(rt::Context& ctx);

    QPushButton* cb_close;
    QPushButton* cb_print;
    QLineEdit* em_page;
    QPushButton* cb_last;
    QPushButton* cb_next;
    QPushButton* cb_2;
    QPushButton* cb_1;
    QLineEdit* em_1;
    ui::ReportControl* dw_1;
    QGroupBox* gb_print;
    QGroupBox* gb_2;
    QGroupBox* gb_rows;
    QGroupBox* gb_1;

    int ii_pagecount = 0;

    // Sets the preview's zoom (1 to 1000 per cent; other values change nothing), then takes the
    // page count anew, keeping the counter within it.
    Q_INVOKABLE void ue_zoom(QVariantList args);
    // The counter "1" and the preview's page count.
    Q_INVOKABLE void ue_set_page();
    void cb_2_clicked();
    void cb_1_clicked();
    void em_1_modified();
    void cb_next_clicked();
    void cb_last_clicked();

protected:
    void onOpen() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void zoomTo(int percent);
    bool joined_ = false;
};

}  // namespace tavo::output
