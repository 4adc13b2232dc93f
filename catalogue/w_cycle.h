#pragma once
// w_cycle "State Education Cycle": sets the state's primary and elementary cycle.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/window.h"

namespace tavo::catalogue {

class w_cycle : public ui::Window {
    Q_OBJECT
public:
    explicit w_cycle(rt::Context& ctx);

    QPushButton* cb_cancel;
    QPushButton* cb_ok;
    QLabel* st_2;
    QLabel* st_1;
    QComboBox* ddlb_upr;
    QComboBox* ddlb_pr;
    QGroupBox* gb_1;

    void cb_ok_clicked();
    void cb_cancel_clicked();

protected:
    void onOpen() override;

private:
    std::string stateCode() const;
};

// Registers this folder's windows by name.
void registerWindows(ui::WindowRegistry& windows);

}  // namespace tavo::catalogue
