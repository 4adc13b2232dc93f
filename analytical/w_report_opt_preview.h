#pragma once
// The analytical options dialog: a view on its model (ReportOpt), which holds the state of its
// controls and runs their handlers. A user's pick, click or typing goes to the model's handler,
// then the widgets show the model again. Show and Show List open w_anareport with the report code.
#include <QStringList>
#include <map>
#include <memory>

#include "analytical/report_opt.h"
#include "analytical/w_opt_view.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace tavo::analytical {

class w_report_opt_preview : public ui::Window {
    Q_OBJECT
public:
    explicit w_report_opt_preview(rt::Context& ctx);
    ~w_report_opt_preview() override;

    ReportOpt& model() { return *model_; }

    Q_INVOKABLE void ue_postopen();
    Q_INVOKABLE void ue_checkbit();
    Q_INVOKABLE void ue_callreport();

    // Shows the model's state in the widgets.
    void sync();

protected:
    void onOpen() override;

private:
    class Host;
    QComboBox* addList(OptList& l);
    QTableWidget* addGrid(OptGrid& g);
    // Runs a handler of the model as the control's event, then shows the result.
    void handle(const std::string& event, const std::function<void()>& body);

    std::unique_ptr<Host> host_;
    std::unique_ptr<ReportOpt> model_;
    OptView view_{*this};
    QTableWidget *dw_report_ = nullptr, *dw_blk_ = nullptr;
    QListWidget *lb_mgtgroup_ = nullptr, *lb_catgroup_ = nullptr;
    QCheckBox *cbx_mgtgroup_ = nullptr, *cbx_catgroup_ = nullptr, *cbx_common_ = nullptr;
    QLineEdit *sle_mgtgroup_ = nullptr, *sle_mgtlbl_ = nullptr, *sle_catgroup_ = nullptr;
    QPlainTextEdit* mle_desc_ = nullptr;
    QPushButton *cb_mgtgroup_ = nullptr, *cb_catgroup_ = nullptr;
    QLabel *st_totrep_ = nullptr, *st_date_ = nullptr;
    QStackedWidget* place_ = nullptr;  // dw_blk and mle_desc in one place
};

// Registers the dialog under its name (called by the folder's registerWindows).
void registerReportOptWindow(ui::WindowRegistry& windows);

}  // namespace tavo::analytical
