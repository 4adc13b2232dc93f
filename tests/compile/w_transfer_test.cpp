// The transfer progress window: opened by name, it shows its model and follows it.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "compile/w_process_ar.h"
#include "compile/w_process_transfer.h"
#include "platform/runtime/progress_transfer.h"
#include "platform/ui/window.h"
#include "tests/ui/qt_app.h"

using namespace tavo;

TEST(TransferWindow, OpensByNameAndShowsTheModel) {
    test::qtApp();
    rt::Registry registry;
    ui::WindowRegistry windows;
    rt::Globals g;
    db::Transaction tran;
    rt::ScriptedServices ui;
    rt::Context ctx{registry, g, tran, ui, &windows};
    windows.add("w_process_transfer", [](rt::Context& c) { return new compile::w_process_transfer(c); });
    std::unique_ptr<ui::Window> owner(ui::openWindow(ctx, "w_process_transfer"));
    auto* w = dynamic_cast<compile::w_process_transfer*>(owner.get());
    ASSERT_TRUE(w);
    rt::ProgressTransfer& m = g.progressTransfer();
    EXPECT_TRUE(m.open);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->st_2->text().toStdString(), "Total");
    EXPECT_EQ(w->st_5->text().toStdString(), "Error");
    EXPECT_EQ(w->st_starttime->text().toStdString().rfind("Start Time : ", 0), 0u);
    // A transfer writes its step and counts (here at the end of its first pipeline: 130 rows read,
    // 125 written, 5 in error); the window shows them; its timer moves the document.
    m.st_mess = "Transferring ExamResult K2K : 1/1";
    m.st_totrows = "130";
    m.st_read = "130";
    m.st_written = "125";
    m.st_error = "5";
    m.lb_1.push_back("ExamResult K2K data - 125 / 130 rows");
    m.notify();
    EXPECT_EQ(w->st_mess->text().toStdString(), "Transferring ExamResult K2K : 1/1");
    EXPECT_EQ(w->st_read->text().toStdString(), "130");
    EXPECT_EQ(w->st_written->text().toStdString(), "125");
    EXPECT_EQ(w->st_error->text().toStdString(), "5");
    EXPECT_EQ(w->lb_1->count(), 1);
    const int x0 = w->p_doc->x();
    const std::int64_t opened = m.start_time;
    m.clock = [opened] { return opened + 2400; };
    m.timerTick();
    m.timerTick();
    EXPECT_GT(w->p_doc->x(), x0);
    EXPECT_EQ(w->r_bar->width(), compile::unitsX(95));
    EXPECT_EQ(w->st_1->text().toStdString(), "Time elapsed : 2 Sec.");
    if (const char* dir = std::getenv("TAVO_SCREENSHOTS"))
        w->grab().save(QString::fromLocal8Bit(dir) + "/w_process_transfer.png");
    m.close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ui.boxes.empty());
}
