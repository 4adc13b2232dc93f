/*
 * Builds the host's menus on a frame and on a probe window, triggers their items and checks what
 * reaches the window. The probe writes each event it receives to its log, so a test compares one
 * list of strings with the events sent, in order. Items are looked up by name on the window the
 * menu was built for. Error boxes go to the scripted services, where a test announces those it
 * expects.
 */
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>

#include "host/menus.h"
#include "platform/ui/controls.h"
#include "tests/ui/qt_app.h"

using namespace tavo;

namespace {

// A report window with a few of the result menu's events.
class w_probe_report : public ui::Window {
    Q_OBJECT
public:
    // The name can be replaced so that a test can register the probe as another window, as w_howto
    // below.
    explicit w_probe_report(rt::Context& c, const std::string& name = "w_probe_report") : ui::Window(c, name) {
        bar = new QMenuBar(this);
        (new QVBoxLayout(this))->setMenuBar(bar);
    }
    // Invokable, so that a menu can find the event by name at run time: m_sort shows because of
    // it, while m_delrow, with no event here, stays hidden.
    Q_INVOKABLE void ue_sort() { log.push_back("sort"); }
    // Reads the mark while the event runs: the item toggles first, so the first trigger logs
    // "preview on" and the second "preview off".
    Q_INVOKABLE void ue_preview() {
        log.push_back(ui::menuItem(this, "m_printpreview")->isChecked() ? "preview on" : "preview off");
    }
    std::vector<std::string> log;
    QMenuBar* bar;

protected:
    // Logs the number the window was opened with, if one was passed: 2 gives "opened 2", none
    // gives "opened".
    void onOpen() override {
        log.push_back(message().number ? "opened " + std::to_string(int(*message().number)) : "opened");
    }
};

using MenuTest = test::UiTest;

TEST_F(MenuTest, FrameMenuDisablesWindowsNotHeldAndOpensWithTheParameter) {
    host::registerMenus();
    windows.add("w_howto", [](rt::Context& c) { return new w_probe_report(c, "w_howto"); });
    ui::Frame frame(ctx, "w_main_rep");
    ASSERT_TRUE(ui::buildMenu("m_stdist", frame.menuBar(), frame));
    for (const host::MenuItem& it : host::stdistItems()) {
        QAction* a = ui::menuItem(&frame, it.item);
        ASSERT_NE(a, nullptr) << it.item;
        EXPECT_TRUE(a->isVisible());
        // An item with an empty window name is disabled without asking the registry; one with a
        // name needs that window registered.
        EXPECT_EQ(a->isEnabled(), *it.window && ui::isRegistered(ctx, it.window)) << it.item;
    }
    EXPECT_FALSE(ui::menuItem(&frame, "m_index")->isEnabled());
    ui::menuItem(&frame, "m_howto_reports")->trigger();
    auto* w = ui::findWindow<w_probe_report>("w_howto");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->log, (std::vector<std::string>{"opened 2"}));
    EXPECT_TRUE(svc.unexpected.empty());
}

TEST_F(MenuTest, ResultMenuSendsEventsAndTogglesThePreviewMark) {
    w_probe_report w(ctx);
    host::buildResultMenu(w.bar, w);
    for (const char* item : {"m_sort", "m_filter", "m_saveas", "m_print", "m_printpreview", "m_savereport", "m_showsql",
                             "m_save2xl", "m_printall", "m_savedata", "m_delrow"})
        EXPECT_NE(ui::menuItem(&w, item), nullptr) << item;
    // The window offers only the items whose event it has.
    EXPECT_TRUE(ui::menuItem(&w, "m_sort")->isVisible());
    EXPECT_FALSE(ui::menuItem(&w, "m_delrow")->isVisible());
    ui::menuItem(&w, "m_sort")->trigger();
    ui::menuItem(&w, "m_printpreview")->trigger();
    ui::menuItem(&w, "m_printpreview")->trigger();
    EXPECT_EQ(w.log, (std::vector<std::string>{"sort", "preview on", "preview off"}));
    // An event the window does not have is reported, not ignored.
    svc.expect("Runtime Error");
    // Hiding an item does not stop trigger(). The announced box must also be used up, hence the
    // check that nothing is pending.
    ui::menuItem(&w, "m_delrow")->trigger();
    EXPECT_TRUE(svc.unexpected.empty());
    EXPECT_EQ(svc.pending(), 0u);
}

// The desktop's keys: Ctrl+S saves, Ctrl+P prints, Ctrl+W and Escape close the window.
TEST_F(MenuTest, ResultMenuHasTheDesktopKeys) {
    // On the heap, because closing deletes the window; one on the stack would be destroyed twice.
    auto* w = new w_probe_report(ctx);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<w_probe_report> alive(w);
    host::buildResultMenu(w->bar, *w);
    EXPECT_TRUE(ui::menuItem(w, "m_saveas")->shortcuts().contains(QKeySequence("Ctrl+S")));
    EXPECT_TRUE(ui::menuItem(w, "m_print")->shortcuts().contains(QKeySequence("Ctrl+P")));
    const auto close = ui::menuItem(w, "m_close")->shortcuts();
    EXPECT_TRUE(close.contains(QKeySequence("Ctrl+W")));
    EXPECT_TRUE(close.contains(QKeySequence(Qt::Key_Escape)));
    w->show();
    ui::menuItem(w, "m_close")->trigger();
    // Qt deletes the closed window through a deferred event, so the pointer may still be set until
    // events are processed.
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
}

// Only the preview is triggered; the other two items are checked for being there.
TEST_F(MenuTest, SqlMenuSendsItsThreeEvents) {
    w_probe_report w(ctx);
    host::buildSqlMenu(w.bar, w);
    ui::menuItem(&w, "m_printpreview")->trigger();
    EXPECT_EQ(w.log, (std::vector<std::string>{"preview on"}));
    for (const char* item : {"m_print", "m_save"}) EXPECT_NE(ui::menuItem(&w, item), nullptr);
}

TEST_F(MenuTest, FrameMenuItemsReachTheActiveSheet) {
    ui::Frame frame(ctx, "w_frame_probe");
    EXPECT_EQ(host::menuTarget(frame), nullptr);
    auto* sheet = new w_probe_report(ctx);
    // The sub-window takes the sheet as its child, so the frame frees it and the test must not.
    frame.mdi()->addSubWindow(sheet);
    sheet->show();
    EXPECT_EQ(host::menuTarget(frame), sheet);
}

}  // namespace

#include "menus_test.moc"
