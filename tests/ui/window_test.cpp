#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "platform/ui/settings.h"
#include "platform/ui/window.h"
#include "tests/ui/qt_app.h"

using namespace tavo;

namespace {

// A window with a few events that log what ran.
class w_probe : public ui::Window {
    Q_OBJECT
public:
    explicit w_probe(rt::Context& c, ui::Kind k = ui::Kind::Main) : ui::Window(c, "w_probe", k) {
        cb_go = make<QPushButton>("cb_go", "Go");
        onClicked(cb_go, [this] {
            log.push_back("clicked");
            trigger("UE_FAIL");
            log.push_back("after fail");  // never reached: the failure ends the click
        });
    }
    Q_INVOKABLE void ue_postopen() { log.push_back("postopen"); }
    Q_INVOKABLE void ue_first() {
        log.push_back("first begins");
        post("ue_postopen");
        trigger("ue_second");
        log.push_back("first ends");
    }
    Q_INVOKABLE void ue_second() { log.push_back("second"); }
    Q_INVOKABLE void ue_fail() { throw rt::RuntimeFailure("name f_missing not found"); }
    Q_INVOKABLE void ue_args(QVariantList a) { got = a; }
    std::vector<std::string> log;
    QVariantList got;
    QPushButton* cb_go;

protected:
    void onOpen() override {
        log.push_back(std::string("open ") + (ui::isOpen("W_PROBE") ? "registered" : "unregistered"));
        post("ue_postopen");
    }
};

class WindowTest : public test::UiTest {
protected:
    void SetUp() override {
        test::UiTest::SetUp();
        windows.add("w_probe", [](rt::Context& c) { return new w_probe(c); });
        windows.add("w_probe_dlg", [](rt::Context& c) { return new w_probe(c, ui::Kind::Response); });
    }
};

TEST_F(WindowTest, TriggerRunsAtOnceAndPostRunsAfterTheCurrentEvent) {
    w_probe w(ctx);
    EXPECT_EQ(w.trigger("Ue_First"), 1);
    EXPECT_EQ(w.log, (std::vector<std::string>{"first begins", "second", "first ends"}));
    QApplication::processEvents();
    EXPECT_EQ(w.log.back(), "postopen");
    EXPECT_EQ(w.trigger("ue_nosuchevent"), -1);
    EXPECT_TRUE(svc.unexpected.empty());
}

TEST_F(WindowTest, EventArgumentsArriveAsAList) {
    w_probe w(ctx);
    EXPECT_EQ(w.trigger("ue_args", {db::Value(std::int64_t{3}), db::Value("x"), db::Value()}), 1);
    ASSERT_EQ(w.got.size(), 3);
    EXPECT_EQ(w.got[0].toLongLong(), 3);
    EXPECT_EQ(w.got[1].toString(), "x");
    EXPECT_TRUE(w.got[2].isNull());
}

TEST_F(WindowTest, RuntimeFailureEndsTheClickAndIsReportedOnce) {
    w_probe w(ctx);
    svc.expect("Runtime Error");
    ASSERT_EQ(ui::eventDepth(), 0);
    w.cb_go->click();
    EXPECT_EQ(w.log, (std::vector<std::string>{"clicked"}));
    ASSERT_EQ(svc.boxes.size(), 1u);
    EXPECT_NE(svc.boxes[0].text.find("f_missing"), std::string::npos);
    EXPECT_TRUE(svc.unexpected.empty());
    EXPECT_EQ(ui::eventDepth(), 0);
}

TEST_F(WindowTest, OpenByNameWithParameterAndGlobalReference) {
    EXPECT_FALSE(ui::isOpen("w_probe"));
    auto* w = dynamic_cast<w_probe*>(ui::openWindow(ctx, "W_Probe", ui::Message::ofText("S")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->message().text.value_or(""), "S");
    EXPECT_FALSE(w->message().number);
    EXPECT_EQ(ui::findWindow<w_probe>("w_probe"), w);
    // opening again returns the open window
    EXPECT_EQ(ui::openWindow(ctx, "w_probe"), w);
    QApplication::processEvents();
    EXPECT_EQ(w->log, (std::vector<std::string>{"open registered", "postopen"}));
    w->close();
    EXPECT_FALSE(ui::isOpen("w_probe"));
    EXPECT_EQ(ui::findWindow("w_probe"), nullptr);
}

TEST_F(WindowTest, AWindowOpensWhereAndAsLargeAsItWasClosed) {
    // The settings are the test process's own, not the user's.
    EXPECT_EQ(ui::settingsDir().rfind(test::settingsHome(), 0), 0u) << ui::settingsDir();
    auto* w = ui::openWindow(ctx, "w_probe");
    ASSERT_NE(w, nullptr);
    const QRect first = w->geometry();
    const QRect moved(first.x() + 37, first.y() + 23, first.width() + 50, first.height() + 40);
    w->setGeometry(moved);
    w->close();
    QApplication::processEvents();
    w = ui::openWindow(ctx, "w_probe");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), moved);
    w->close();
    QApplication::processEvents();
    // A window without a title bar, which the user cannot move, opens where its open event puts it.
    windows.add("w_bare", [](rt::Context& c) {
        auto* b = new w_probe(c);
        b->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        return b;
    });
    w = ui::openWindow(ctx, "w_bare");
    ASSERT_NE(w, nullptr);
    const QRect bare = w->geometry();
    w->setGeometry(bare.translated(40, 40));
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(ui::readSetting("Geometry/w_bare"), "");
    w = ui::openWindow(ctx, "w_bare");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), bare);
    w->close();
}

TEST_F(WindowTest, PostedEventOfAWindowClosedMeanwhileDoesNotRun) {
    auto* w = dynamic_cast<w_probe*>(ui::openWindow(ctx, "w_probe"));
    ASSERT_NE(w, nullptr);
    w->post("ue_fail");  // would report a failure if it ran
    w->close();
    QApplication::processEvents();
    EXPECT_TRUE(svc.boxes.empty());
}

TEST_F(WindowTest, UnknownWindowNameIsARuntimeFailure) {
    EXPECT_FALSE(ui::isRegistered(ctx, "w_nowhere"));
    EXPECT_THROW(ui::openWindow(ctx, "w_nowhere"), rt::RuntimeFailure);
}

// The windows belong to the registry of the context that opens them: a context without one (the
// command line's) knows none, and another program's registry and modal driver are its own.
TEST_F(WindowTest, WindowsAndTheModalDriverAreTheContextsOwn) {
    rt::Context headless{reg, g, tran, svc};
    EXPECT_FALSE(ui::isRegistered(headless, "w_probe"));
    EXPECT_THROW(ui::openWindow(headless, "w_probe"), rt::RuntimeFailure);
    EXPECT_FALSE(ui::isOpen("w_probe"));

    ui::WindowRegistry others;
    rt::Context other{reg, g, tran, svc, &others};
    EXPECT_THROW(ui::openWindow(other, "w_probe"), rt::RuntimeFailure);
    int driven = 0, otherDriven = 0;
    windows.setModalDriver([&](ui::Window& w) {
        ++driven;
        w.close();
    });
    others.setModalDriver([&](ui::Window& w) {
        ++otherDriven;
        w.close();
    });
    others.add("w_probe_dlg", [](rt::Context& c) { return new w_probe(c, ui::Kind::Response); });
    ui::openWindow(other, "w_probe_dlg");
    EXPECT_EQ(otherDriven, 1);
    EXPECT_EQ(driven, 0);
    EXPECT_EQ(others.names(), (std::vector<std::string>{"w_probe_dlg"}));
    EXPECT_EQ(windows.names(), (std::vector<std::string>{"w_probe", "w_probe_dlg"}));
}

TEST_F(WindowTest, ResponseWindowReturnsWhenClosedWithItsValue) {
    bool driven = false;
    windows.setModalDriver([&](ui::Window& w) {
        driven = w.isVisible() && w.isModal();
        w.closeWithReturn(ui::Message::ofNumber(2));
    });
    ui::openWindow(ctx, "w_probe_dlg", ui::Message::ofNumber(1));
    EXPECT_TRUE(driven);
    EXPECT_EQ(ui::lastReturn().number.value_or(0), 2);
    EXPECT_FALSE(ui::isOpen("w_probe"));
}

}  // namespace

TEST_F(WindowTest, EnterInAFieldPressesTheDefaultButton) {
    w_probe w(ctx);
    auto* field = new QLineEdit(&w);
    auto* ok = new QPushButton("Ok", &w);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
    w.show();
    auto enter = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
    };
    enter();
    EXPECT_EQ(pressed, 0);  // no default button: Enter does nothing
    ok->setDefault(true);
    enter();
    EXPECT_EQ(pressed, 1);
    ok->setEnabled(false);
    enter();
    EXPECT_EQ(pressed, 1);  // a disabled default button is not pressed
}

// A maximized window takes its screen's available geometry and is painted there, whether a window
// manager does the maximizing or, on a bare X server, the window itself (run this test under
// `Xvfb :9` with DISPLAY=:9 QT_QPA_PLATFORM=xcb and no window manager to see that case).
TEST_F(WindowTest, MaximizedWindowFillsTheAvailableScreenAndIsPainted) {
    auto* w = dynamic_cast<w_probe*>(ui::openWindow(ctx, "w_probe"));
    ASSERT_NE(w, nullptr);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(255, 0, 255));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    w->resize(300, 200);
    ui::showMaximized(w);
    const QRect avail = w->screen()->availableGeometry();
    QElapsedTimer waited;
    waited.start();
    while ((w->frameGeometry().size() != avail.size() || !w->windowHandle() || !w->windowHandle()->isExposed()) &&
           waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(w->frameGeometry().size(), avail.size());
    EXPECT_TRUE(w->isMaximized());
    // What the display holds, not what the widget would draw: the far corner is the window's colour.
    QApplication::processEvents();
    const QImage shot = w->screen()->grabWindow(w->winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), w->size() * shot.devicePixelRatio());
    EXPECT_EQ(shot.pixelColor(shot.width() - 4, shot.height() - 4), QColor(255, 0, 255));
}

#include "window_test.moc"
