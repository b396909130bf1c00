// Stored settings below the product's key, kept away from the user's own.
#include "platform/files/settings.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace tv {
namespace {

class StoredSettings : public ::testing::Test {
protected:
    // Test mode has to be on before the first SetUp runs, because SetUp removes stored settings
    // and would otherwise work on the user's own. Once per suite is enough, as the switch holds
    // for the whole process.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override {
        // Settings outlive a test on disk, so values of an earlier test or run would show up in
        // checks such as the exact list of Names. A store that cannot be written stops the test
        // here.
        Settings all;
        all.Remove("");
        ASSERT_TRUE(all.Sync());
    }
};

TEST_F(StoredSettings, BackslashesAndSlashesNameTheSameKey) {
    {
        // The writing object goes out of scope before the reading starts, so the values are read
        // through another object.
        Settings view("Options\\View");
        view.SetValue("Zoom", 3);
        view.SetValue("Caption", u"Потолок"_qs);
        ASSERT_TRUE(view.Sync());
    }
    const Settings view("Options/View");
    EXPECT_EQ(view.Int("Zoom"), 3);
    EXPECT_EQ(view.Text("Caption"), u"Потолок"_qs);
    // The names come back sorted, although Zoom was set first.
    EXPECT_EQ(view.Names(), (QStringList{"Caption", "Zoom"}));
    EXPECT_EQ(Settings("Options").SubKeys(), QStringList{"View"});
    EXPECT_EQ(Settings().Int("Options\\View\\Zoom"), 3);
}

TEST_F(StoredSettings, MissingOrUnreadableValuesGiveTheFallback) {
    Settings key("Ports");
    key.SetValue("Name", "COM1");
    EXPECT_EQ(key.Int("Missing", 7), 7);
    // COM1 is present but is no number, so the caller's 7 comes back and not a zero.
    EXPECT_EQ(key.Int("Name", 7), 7);
    EXPECT_EQ(key.Text("Missing", "none"), "none");
    EXPECT_FALSE(key.Contains("Missing"));
    EXPECT_TRUE(key.Contains("Name"));
}

TEST_F(StoredSettings, RemovingAKeyTakesWhatIsBelowIt) {
    Settings root;
    root.SetValue("A\\B\\C", 1);
    root.SetValue("A\\D", 2);
    root.SetValue("E", 3);
    // Removing A takes A\D one level down and A\B\C two levels down, while its neighbour E keeps
    // its 3.
    root.Remove("A");
    EXPECT_FALSE(root.Contains("A\\B\\C"));
    EXPECT_FALSE(root.Contains("A\\D"));
    EXPECT_EQ(root.Int("E"), 3);
}

TEST_F(StoredSettings, LiveInTheTestConfigurationFolder) {
    Settings key("Options");
    key.SetValue("Zoom", 1);
    ASSERT_TRUE(key.Sync());
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Qt puts qttest into the path in test mode, which shows that the switch took effect.
    EXPECT_TRUE(config.contains(u"qttest")) << config.toStdString();
    EXPECT_TRUE(QFileInfo::exists(config + "/JOV/Talvane.conf"));
    EXPECT_TRUE(UserDataFolder().startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    EXPECT_TRUE(UserDataFolder().endsWith(u"/JOV/Talvane"));
}

}  // namespace
}  // namespace tv
