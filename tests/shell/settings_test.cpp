#include <sys/stat.h>

#include <QFile>

#include "tests/shell/fixture.h"

using namespace tavo;

using SettingsTest = test::ShellTest;

TEST_F(SettingsTest, PasswordIsSealedAndOpensExactly) {
    const std::string pw = "  my secret pass ";
    const std::string sealed = ui::protectPassword(pw);
    EXPECT_FALSE(sealed.empty());
    EXPECT_EQ(sealed.find("secret"), std::string::npos);
    EXPECT_NE(sealed, ui::protectPassword(pw));  // a fresh nonce each time
    EXPECT_EQ(ui::unprotectPassword(sealed), pw);
    EXPECT_EQ(ui::protectPassword(""), "");

    struct stat st {};
    ASSERT_EQ(::stat((ui::settingsDir() + "/TavoAsst.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsTest, ValuesThatCannotBeOpenedReadAsEmpty) {
    const std::string sealed = ui::protectPassword("pw");
    std::string damaged = sealed;
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    for (const std::string& v : {std::string("pw"), std::string("sb1:"), std::string("sb1:!!!"), damaged})
        EXPECT_EQ(ui::unprotectPassword(v), "") << v;
    // Another user's key (here: a new key) cannot open it.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(ui::settingsDir() + "/TavoAsst.key")));
    EXPECT_EQ(ui::unprotectPassword(sealed), "");
}

TEST_F(SettingsTest, ValuesReadBackAndMissingIsEmpty) {
    ui::writeSetting("State", "HILL STATE");
    EXPECT_EQ(ui::readSetting("State"), "HILL STATE");
    EXPECT_EQ(ui::readSetting("NoSuchValue"), "");
}

TEST_F(SettingsTest, ConnectStringsAreStoredWithoutTheirPassword) {
    struct Case {
        std::string typed, stored, password;
    };
    const Case cases[] = {
        {"host=/var/run/postgresql password=secret dbname=census", "host=/var/run/postgresql dbname=census", "secret"},
        {"password='a b\\'c' host=db1", "host=db1", "a b'c"},
        {"host=db1 password = s3", "host=db1", "s3"},
        {"postgresql://clerk:p%40ss@db1:5432/census?sslmode=require&password=x2", "postgresql://clerk@db1:5432/census?sslmode=require", "x2"},
        {"postgres://clerk:pw@db1/census", "postgres://clerk@db1/census", "pw"},
        {"postgresql://db1/census", "postgresql://db1/census", ""},
        {"/data/census password.db", "/data/census password.db", ""},
        {"sqlite:/data/password=1.db", "sqlite:/data/password=1.db", ""},
    };
    for (const auto& c : cases) {
        std::string pw = "stale";
        EXPECT_EQ(ui::connectWithoutPassword(c.typed, &pw), c.stored) << c.typed;
        EXPECT_EQ(pw, c.password) << c.typed;
    }
}

TEST_F(SettingsTest, FilesAreTheUsersAloneAndAKeyOthersCanReadIsReplaced) {
    ui::writeSetting("State", "HILL STATE");
    struct stat st {};
    const std::string conf = ui::settingsDir() + "/TavoAsst.conf";
    ASSERT_EQ(::chmod(conf.c_str(), 0644), 0);
    ui::writeSetting("State", "HILL STATE 2");
    ASSERT_EQ(::stat(conf.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string key = ui::settingsDir() + "/TavoAsst.key";
    const std::string sealed = ui::protectPassword("pw");
    ASSERT_EQ(ui::unprotectPassword(sealed), "pw");
    ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
    std::string problem;
    EXPECT_EQ(ui::unprotectPassword(sealed, &problem), "");
    EXPECT_NE(problem.find("could be read by other users"), std::string::npos) << problem;
    // Sealing anew makes a new key the user alone can read.
    const std::string again = ui::protectPassword("pw2");
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ui::unprotectPassword(again), "pw2");
    EXPECT_EQ(ui::unprotectPassword(sealed), "");  // the old key is gone
}
