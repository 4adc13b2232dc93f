#include <sys/stat.h>

#include <QMenuBar>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/menus.h"
#include "shell/startup_windows.h"
#include "tests/shell/fixture.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace tavo::shell { void registerWindows(ui::WindowRegistry& windows); }

namespace {

class LoginTest : public test::ShellTest, public ::testing::WithParamInterface<test::Backend> {
protected:
    void SetUp() override {
        test::ShellTest::SetUp();
        shell::registerWindows(windows);
        host::registerMenus();
        db::Transaction setup;
        fixture.connect(setup);
        setup.execute("CREATE TABLE KARVO_District (DistCd CHAR(4), DistName CHAR(35), StatName CHAR(35))");
        setup.execute("INSERT INTO KARVO_District VALUES ('0901', 'RIVER TOWN', 'Hill State'), "
                      "('0902', 'NEW TOWN', 'Hill State')");
        ASSERT_EQ(setup.commit(), 0);
    }
    void TearDown() override {
        test::ShellTest::TearDown();
        tran.disconnect();  // the test database goes next: its connection must be closed first
    }
    // Opens the splash and the login over it (the login is modal: the driver keeps it open).
    shell::w_show* openLogin() {
        windows.setModalDriver([](ui::Window&) {});
        ui::openWindow(ctx, "w_splash");
        auto* splash = ui::findWindow<shell::w_splash>("w_splash");
        if (!splash) return nullptr;
        splash->cb_cont->click();
        QApplication::processEvents();  // runs the prefill
        return ui::findWindow<shell::w_show>("w_show");
    }
    // The user name typed at login: SQLite ignores it; on a server it must be the test's own user.
    std::string user() const {
        if (fixture.backend() == test::Backend::SQLite) return "census";
        const std::string& c = fixture.connectString();
        const auto p = c.find("user=");
        if (p == std::string::npos) return {};
        return c.substr(p + 5, c.find(' ', p) - p - 5);
    }
    void type(shell::w_show* w, const std::string& conn, const std::string& pw) {
        w->sle_srvrname->setText(QString::fromStdString(conn));
        w->sle_uname->setText(QString::fromStdString(user()));
        w->sle_pass->setText(QString::fromStdString(pw));
    }
    test::TestDb fixture{GetParam()};
};

TEST_P(LoginTest, ConnectsRemembersAndOpensTheFrame) {
    shell::w_show* w = openLogin();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->cbx_remember->isChecked());
    EXPECT_TRUE(w->sle_srvrname->text().isEmpty());
    type(w, fixture.connectString(), "pass with blanks ");
    w->cb_ok->click();

    EXPECT_TRUE(svc.unexpected.empty()) << svc.unexpected.front();
    EXPECT_EQ(g.cnt_string, fixture.connectString());
    EXPECT_EQ(g.usr_name, user());
    EXPECT_FALSE(ui::isOpen("w_show"));
    EXPECT_FALSE(ui::isOpen("w_splash"));
    auto* frame = ui::findWindow<shell::w_main_rep>("w_main_rep");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "R e p o r t s  : HILL STATE");
    EXPECT_EQ(svc.frameTitle(), "R e p o r t s  : HILL STATE");
    EXPECT_EQ(g.gstatcd.value_or(""), "09");
    EXPECT_NE(frame->menuBar()->findChild<QAction*>("m_about"), nullptr);

    EXPECT_EQ(ui::readSetting("Connect"), fixture.connectString());
    EXPECT_EQ(ui::readSetting("User"), user());
    const std::string stored = ui::readSetting("UsrPass");
    EXPECT_EQ(stored.find("blanks"), std::string::npos);
    EXPECT_EQ(ui::unprotectPassword(stored), "pass with blanks ");

    // The next start prefills the three boxes.
    frame->close();
    shell::w_show* again = openLogin();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->sle_srvrname->text().toStdString(), fixture.connectString());
    EXPECT_EQ(again->sle_uname->text().toStdString(), user());
    EXPECT_EQ(again->sle_pass->text(), "pass with blanks ");
}

TEST_P(LoginTest, WithoutRememberTheValuesAreForgotten) {
    ui::writeSetting("Connect", "old");
    ui::writeSetting("User", "old");
    ui::writeSetting("UsrPass", ui::protectPassword("old"));
    shell::w_show* w = openLogin();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->sle_pass->text(), "old");
    type(w, fixture.connectString(), "pw");
    w->cbx_remember->setChecked(false);
    w->cb_ok->click();
    EXPECT_TRUE(ui::isOpen("w_main_rep"));
    for (const char* v : {"Connect", "User", "UsrPass"}) EXPECT_EQ(ui::readSetting(v), "") << v;
}

TEST_P(LoginTest, WrongConnectStringShowsTheCodeAndStaysOpen) {
    shell::w_show* w = openLogin();
    ASSERT_NE(w, nullptr);
    const std::string wrong = fixture.backend() == test::Backend::SQLite
                                  ? "/nonexistent/folder/census.db"
                                  : "host=127.0.0.1 port=1 dbname=none connect_timeout=2";
    type(w, wrong, "pw");
    svc.expect("Oracle Connection Error... (-1)");
    w->cb_ok->click();
    EXPECT_TRUE(svc.unexpected.empty());
    ASSERT_EQ(svc.boxes.size(), 1u);
    EXPECT_FALSE(svc.boxes[0].text.empty());
    EXPECT_TRUE(ui::isOpen("w_show"));
    EXPECT_TRUE(ui::isOpen("w_splash"));
    EXPECT_FALSE(ui::isOpen("w_main_rep"));
    EXPECT_EQ(w->sle_uname->text().toStdString(), user());
    EXPECT_EQ(ui::readSetting("Connect"), "");
    EXPECT_EQ(svc.pointer, rt::Pointer::Arrow);
}

TEST_P(LoginTest, PasswordsStayOutOfTheStoredConnectString) {
    // Left by an earlier release: a password in the stored connect string, and a key file that
    // others can read.
    ui::writeSetting("Connect", "host=db1 password=old1 dbname=census");
    ui::writeSetting("UsrPass", ui::protectPassword("old2"));
    ASSERT_EQ(::chmod((ui::settingsDir() + "/TavoAsst.key").c_str(), 0644), 0);
    svc.expect("Login", 1, "The remembered password was forgotten: the key file " + ui::settingsDir() +
                               "/TavoAsst.key could be read by other users.\r\nPlease type the password; it "
                               "is remembered again at this login.");
    shell::w_show* w = openLogin();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(svc.unexpected.empty()) << svc.unexpected.front();
    EXPECT_EQ(w->sle_srvrname->text().toStdString(), "host=db1 dbname=census");
    EXPECT_EQ(ui::readSetting("Connect"), "host=db1 dbname=census");
    EXPECT_TRUE(w->sle_pass->text().isEmpty());
    EXPECT_EQ(ui::readSetting("UsrPass"), "");
    if (fixture.backend() != test::Backend::PostgreSQL) return;

    // A password typed into the connect string is remembered sealed, not in the string.
    type(w, fixture.connectString() + " password=typed9", "");
    w->cb_ok->click();
    ASSERT_TRUE(ui::isOpen("w_main_rep")) << (svc.boxes.empty() ? "" : svc.boxes.back().text);
    EXPECT_EQ(ui::readSetting("Connect"), fixture.connectString());
    EXPECT_EQ(ui::unprotectPassword(ui::readSetting("UsrPass")), "typed9");
    std::ifstream conf(ui::settingsDir() + "/TavoAsst.conf");
    const std::string text((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("typed9"), std::string::npos) << text;
}

// A database named relative to the folder the program was started from is remembered by its
// absolute path: the next start, from another folder, opens the same file.
TEST_P(LoginTest, ARelativeDatabasePathIsRememberedAbsolute) {
    if (fixture.backend() != test::Backend::SQLite) GTEST_SKIP() << "a server connect string names no file";
    const std::filesystem::path file = fixture.connectString().substr(std::string("sqlite:").size());
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(file.parent_path());
    shell::w_show* w = openLogin();
    ASSERT_NE(w, nullptr);
    type(w, file.filename().string(), "pw");
    w->cb_ok->click();
    std::filesystem::current_path("/");
    ASSERT_TRUE(ui::isOpen("w_main_rep")) << (svc.boxes.empty() ? "" : svc.boxes.back().text);
    const std::string stored = ui::readSetting("Connect");
    EXPECT_EQ(std::filesystem::path(stored), std::filesystem::canonical(file));
    db::Transaction again;
    EXPECT_EQ(again.connect({stored, {}, {}}), 0) << again.SQLErrText;
    std::filesystem::current_path(before);
}

INSTANTIATE_TEST_SUITE_P(Backends, LoginTest, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
