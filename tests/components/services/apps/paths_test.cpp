// The suite paths: the eight folders of the path control sent at each change of run mode and on a nonzero pulse.
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <QDir>

namespace services_test {
namespace {

// The folders as the suite lays them out for this test's environment, in the order of the pins 2 to 9.
QStringList ExpectedFolders() {
    const auto env = [](const char* name) { return QDir::cleanPath(qEnvironmentVariable(name)); };
    const QString root = env("TALVANE_ROOT"), config = env("XDG_CONFIG_HOME") + QStringLiteral("/JOV/Talvane");
    const QString data = env("XDG_DATA_HOME") + QStringLiteral("/JOV/Talvane");
    return {root + u'/',
            config + QStringLiteral("/Config/"),
            data + QStringLiteral("/Signals/"),
            data + QStringLiteral("/Results/"),
            data + QStringLiteral("/Corrections/"),
            root + QStringLiteral("/help/"),
            root + QStringLiteral("/scada/"),
            root + QStringLiteral("/scada/help/")};
}

class SuitePathsTest : public ::testing::Test {
protected:
    // What pins 2 to 9 received so far: the number of texts on each, all equal, and the last ones.
    QStringList LastFolders(rig::Instance& c, std::size_t expectedCount) {
        QStringList folders;
        for (std::int32_t pin = 2; pin <= 9; ++pin) {
            const std::vector<rig::Sent>& sent = c.SentOn(pin);
            EXPECT_EQ(sent.size(), expectedCount) << pin;
            if (sent.empty()) continue;
            EXPECT_EQ(sent.back().route, rig::Sent::Route::Typed);
            EXPECT_EQ(sent.back().typed->kind, jov::kind::kText);
            EXPECT_TRUE(sent.back().label.isEmpty());
            folders.append(*sent.back().typed->Text());
        }
        return folders;
    }
    rig::Rig rig_;
};

TEST_F(SuitePathsTest, PinsNameTheFoldersAndBothTalvanePinsAreKept) {
    rig::Instance& c = rig_.Make(u"JOV.PathSettings.1");
    const std::vector<rig::PublishedPin>& pins = c.Pins();
    ASSERT_EQ(pins.size(), 10u);
    EXPECT_EQ(pins[0].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(pins[0].shortName, u"Импульс"_qs);
    const char* names[] = {"Morvik", "Config", "Signals", "Result", "Correct", "Help", "Talvane", "Talvane"};
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(pins[k].number, k + 1);
        EXPECT_EQ(pins[k].side, jov::PinSide::Right);
        EXPECT_EQ(pins[k].type, jov::PinType::OUT_STRING);
        EXPECT_EQ(pins[k].shortName, QString::fromUtf8(names[k - 1]));
        EXPECT_FLOAT_EQ(pins[k].y, k / 9.0f);
    }
    EXPECT_EQ(pins[7].description, u"Директория Talvane"_qs);
    EXPECT_EQ(pins[8].description, u"Справка Talvane"_qs);
    EXPECT_EQ(pins[9].type, jov::PinType::IN_MANAGE);
}

TEST_F(SuitePathsTest, RunAndStopEachSendAllEightFolders) {
    rig::Instance& c = rig_.Make(u"JOV.PathSettings.1");
    EXPECT_TRUE(c.SentOn(2).empty());
    rig_.Run(true);
    EXPECT_EQ(LastFolders(c, 1), ExpectedFolders());
    rig_.Run(false);
    EXPECT_EQ(LastFolders(c, 2), ExpectedFolders());
    // The user's folders are made when they are asked for.
    EXPECT_TRUE(QDir(ExpectedFolders()[2]).exists());
}

TEST_F(SuitePathsTest, ANonzeroPulseSendsTheFoldersRunningOrNot) {
    rig::Instance& c = rig_.Make(u"JOV.PathSettings.1");
    c.SendInt(1, 0);
    EXPECT_TRUE(c.SentOn(2).empty());
    c.SendInt(1, 2);
    EXPECT_EQ(LastFolders(c, 1), ExpectedFolders());
    rig_.Run(true);
    c.ClearSent();
    c.SendInt(1, -1);
    EXPECT_EQ(LastFolders(c, 1), ExpectedFolders());
    c.SendInt(1, 0);
    EXPECT_EQ(c.SentOn(9).size(), 1u);
}

TEST_F(SuitePathsTest, KeepsNothingOfItsOwnInTheProject) {
    rig::Instance& c = rig_.Make(u"JOV.PathSettings.1");
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Pins().size(), 10u);
    opened.SendInt(1, 1);
    EXPECT_EQ(LastFolders(opened, 1), ExpectedFolders());
}

}  // namespace
}  // namespace services_test
