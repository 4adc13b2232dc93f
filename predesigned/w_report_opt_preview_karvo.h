#pragma once
// The pre-designed options dialog "Reports": a view on its model (ReportOptKarvo). A user's pick
// or click goes to the model's handler, then the widgets show the model again; what the model
// changes never fires a handler. Show opens the viewer w_report with the report code; the
// dialog stays open, and the viewer stays usable beside it.
#include <memory>

#include "analytical/w_opt_view.h"
#include "platform/ui/window.h"
#include "predesigned/report_opt_karvo.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabBar;
class QTableWidget;

namespace tavo::predesigned {

class w_report_opt_preview_karvo : public ui::Window {
    Q_OBJECT
public:
    explicit w_report_opt_preview_karvo(rt::Context& ctx);
    ~w_report_opt_preview_karvo() override;

    ReportOptKarvo& model() { return *model_; }

    Q_INVOKABLE void ue_postopen();
    Q_INVOKABLE void ue_callreport();
    Q_INVOKABLE void ue_checkbit();

    // Shows the model's state in the widgets.
    void sync();

protected:
    void onOpen() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class Host;
    void handle(const std::string& event, const std::function<void()>& body);
    QRadioButton* radio(OptCheck& c, const char* text, void (ReportOptKarvo::*handler)());

    std::unique_ptr<Host> host_;
    std::unique_ptr<ReportOptKarvo> model_;
    analytical::OptView view_{*this};
    std::vector<std::pair<QRadioButton*, OptCheck*>> radios_;
    QTabBar* tab_1 = nullptr;
    QTableWidget* dw_report = nullptr;
    QPlainTextEdit* mle_desc = nullptr;
    QLabel *st_tchcat1 = nullptr, *st_tchcat2 = nullptr;
    QGroupBox* gb_arguments = nullptr;
};

void registerOptionsWindow(ui::WindowRegistry& windows);

}  // namespace tavo::predesigned
