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
