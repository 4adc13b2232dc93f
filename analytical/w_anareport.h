#pragma once
// The analytical report window "View reports": a view on its core (AnaReport). Its report control
// dw_1 is the window's report control; the strip above it holds the drill-down list ddlb_list,
// Back (cb_back), the hidden Graph/Table button, the page range (cbx_printselected,
// em_page2print, "Upto", em_page2printupto) and st_totrec. The result menu m_result sends the
// output commands by name. Opened with the report code as its numeric parameter; its post-open
// routine posts the dispatcher of the report's category and code.
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "analytical/anareport.h"
#include "platform/ui/report_control.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QSpinBox;
class QStatusBar;

namespace tavo::analytical {

class ControlSurface;

class w_anareport : public ui::Window {
    Q_OBJECT
public:
    explicit w_anareport(rt::Context& ctx);
    ~w_anareport() override;

    AnaReport& core() { return *core_; }
    QMenuBar* menu = nullptr;
    QComboBox* ddlb_list = nullptr;
    QPushButton* cb_back = nullptr;
    QPushButton* cb_graph = nullptr;
    QCheckBox* cbx_printselected = nullptr;
    QSpinBox* em_page2print = nullptr;
    QLabel* st_1 = nullptr;
    QSpinBox* em_page2printupto = nullptr;
    QLabel* st_totrec = nullptr;
    QLabel* gr_1 = nullptr;
    QLabel* st_notice = nullptr;  // the year's districts not compiled, over the report
    ui::ReportControl* dw_1 = nullptr;
    QStatusBar* status = nullptr;

    // The window's events, by name (the result menu and the page-printing window send them).
    Q_INVOKABLE void ue_postopen();
    Q_INVOKABLE void ue_sort();
    Q_INVOKABLE void ue_filter();
    Q_INVOKABLE void ue_saveas();
    // Arguments (0, page) from the page-printing window print that page; none prints the report.
    Q_INVOKABLE void ue_print(QVariantList args);
    Q_INVOKABLE void ue_preview();
    Q_INVOKABLE void ue_savereport();
    Q_INVOKABLE void ue_showsql();
    Q_INVOKABLE void ue_save2xl();
    Q_INVOKABLE void ue_savedata();
    Q_INVOKABLE void ue_delrow();
    Q_INVOKABLE void ue_printall();
    Q_INVOKABLE void ue_show_report();
    Q_INVOKABLE void ue_view_anareport();
    Q_INVOKABLE void ue_generate_graph();
    Q_INVOKABLE void ue_view_anarep_enr();

    // How the file-save dialog of ue_savereport runs (tests answer it): title and Qt filter in,
    // the chosen path out ("" for cancel). The default shows the platform's dialog.
    using FileDialog = std::function<std::string(const std::string& title, const std::string& filter)>;
    static void setFileDialog(FileDialog f);  // for every report window

protected:
    void onOpen() override;
    // Edits of the report not yet saved: asks before the window closes.
    bool onCloseQuery() override { return core_->confirmLeave(); }

private:
    class Host;
    void forward(const char* event);
    std::unique_ptr<ControlSurface> surface_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<AnaReport> core_;
};

// Opens the report window for a report code, as Show does: a report window that is open closes
// first, so the window always shows the report just chosen.
ui::Window* openAnaReport(rt::Context& ctx, std::optional<double> code);

void registerWindows(ui::WindowRegistry& windows);

}  // namespace tavo::analytical
