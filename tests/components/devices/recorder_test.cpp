// The recorders: the JOV 240's levels and GPS state, and the autonomous recorder's clock, log file, listing and
// configuration record, with the recorder's storage as the simulated device keeps it.
#include "tests/components/devices/devices_fixture.h"

#include <QDir>
#include <QFile>

namespace devices_test {
namespace {

constexpr std::int32_t k240Type = 19;

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
std::uint16_t U16(const QByteArray& b, int at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}
std::int64_t I64(const QByteArray& b, int at) {
    std::int64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

class Jov240Test : public DevicesTest {
protected:
    enum Pin { kRead = 1, kVoltage1, kTemperature = 6, kRecord, kGps };
    rig::Instance& Recorder() {
        rig::Instance& c = Make("JOV.JOV_240.1");
        c.Set(u"Device", kScan240);
        return c;
    }
};

TEST_F(Jov240Test, ANewComponentHasEveryPin) {
    rig::Instance& c = Recorder();
    ASSERT_EQ(c.Pins().size(), 9u);
    EXPECT_EQ(c.Pins()[7].type, jov::PinType::OUT_BOOL);
    EXPECT_EQ(c.Pins()[8].number, 9);
}

// Bit 15 of the information word sends 128; a level read that fails sends no levels, and the GPS state still goes.
TEST_F(Jov240Test, TheDevicesStateIsSentAsTheCallsDeliveredIt) {
    rig::Instance& c = Recorder();
    Sim::SetRecorderLevels(k240Type, 0, {1.5f, 2.5f, 3.5f, 4.5f, -7.25f});
    Sim::SetGpsSynchronised(k240Type, 0, true);
    c.SendInt(kRead, 1);
    ASSERT_NE(c.Last(kVoltage1 + 3), nullptr);
    EXPECT_EQ(c.Last(kVoltage1)->AsFloat(), 1.5f);
    EXPECT_EQ(c.Last(kVoltage1 + 3)->AsFloat(), 4.5f);
    EXPECT_EQ(c.Last(kTemperature)->AsFloat(), -7.25f);
    ASSERT_NE(c.Last(kGps), nullptr);
    EXPECT_EQ(c.Last(kGps)->AsInt(), 128);
    EXPECT_EQ(c.Last(kGps)->kind, jov::kind::kInteger);
    c.ClearSent();
    Sim::SetGpsSynchronised(k240Type, 0, false);
    Sim::FailCall("AdqReadUT");
    c.SendInt(kRead, 1);
    EXPECT_EQ(c.Last(kVoltage1), nullptr);
    ASSERT_NE(c.Last(kGps), nullptr);
    EXPECT_EQ(c.Last(kGps)->AsInt(), 0);
    c.SendInt(kRecord, 1);
    EXPECT_TRUE(Sim::RecorderMode(k240Type, 0));
    EXPECT_EQ(Sim::OpenBalance(k240Type, 0), 0);
}

// A device beyond the list stays selected until the list is read again, and the pins do nothing meanwhile.
TEST_F(Jov240Test, TheMenuChoosesAndTheProjectKeepsTheDevice) {
    rig::Instance& c = Recorder();
    c.Set(u"Device", 40);
    c.SendInt(kRead, 1);
    EXPECT_EQ(c.Last(kGps), nullptr);
    EXPECT_EQ(c.Get(u"Device")->ToInt32(), 40);
    {
        MenuAnswer menu(1000 + kScan240);
        OpenSettings(c);
        ASSERT_EQ(menu.items.size(), 7u);
        EXPECT_EQ(menu.items[kScan240].text, QStringLiteral("JOV 240 (sim) №2401"));
        EXPECT_TRUE(menu.items[6].checked);
    }
    EXPECT_EQ(c.Get(u"Device")->ToInt32(), kScan240);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"Device")->ToInt32(), kScan240);
}

class RegistratorTest : public DevicesTest {
protected:
    enum Pin {
        kSync = 1,
        kLogText,
        kWriteLog,
        kReadLog,
        kLogData,
        kDelete,
        kList,
        kListing,
        kGpsDelay,
        kGet,
        kGpsDelayOut,
        kDurationOut,
        kDuration,
        kStart,
        kStartOut,
        kTime
    };
    rig::Instance& Recorder() {
        rig::Instance& c = Make("JOV.Registrator.1");
        MenuAnswer menu(1000 + kScan240);
        OpenSettings(c);
        return c;
    }
    QString Folder() { return Sim::RecorderFolder(k240Type, 0); }
    QString File(const char* name) { return QDir(Folder()).filePath(QString::fromLatin1(name)); }
    static QString LastText(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* s = c.Last(pin);
        if (s == nullptr || !s->typed) return QStringLiteral("<nothing>");
        const QString* text = s->typed->Text();
        return text == nullptr ? QStringLiteral("<no text>") : *text;
    }
    static void Line(rig::Instance& c, const QString& text) {
        c.SendText(kLogText, text);
        c.SendInt(kWriteLog, 1);
    }
};

TEST_F(RegistratorTest, ANewComponentHasSixteenPins) {
    rig::Instance& c = Recorder();
    ASSERT_EQ(c.Pins().size(), 17u);
    EXPECT_EQ(c.Pins()[15].number, kTime);
}

// A log that the recorder does not have starts with the first line; later lines follow; reading it gives the text
// and keeps a copy on the computer. A read broken off leaves the log as it was.
TEST_F(RegistratorTest, LinesAreAppendedToTheLogAndReadBack) {
    rig::Instance& c = Recorder();
    const QString copy = storage_.filePath(QStringLiteral("log.txt"));
    c.Set(u"CompFileName", copy);
    Line(c, QStringLiteral("первая"));
    Line(c, QStringLiteral("вторая"));
    EXPECT_EQ(ReadFile(File("LOG.log")), QByteArray("\xEF\xE5\xF0\xE2\xE0\xFF\r\n\xE2\xF2\xEE\xF0\xE0\xFF\r\n"));
    c.SendInt(kReadLog, 1);
    EXPECT_EQ(LastText(c, kLogData), QStringLiteral("первая\nвторая\n"));
    EXPECT_EQ(ReadFile(copy), ReadFile(File("LOG.log")));
    // The second receive of the read (its first chunk) fails.
    Sim::FailCall("AdqReceiveCommand", 1, 1);
    Line(c, QStringLiteral("третья"));
    EXPECT_EQ(ReadFile(copy), ReadFile(File("LOG.log")));
    c.SendInt(kDelete, 1);
    EXPECT_FALSE(QFile::exists(File("LOG.log")));
    EXPECT_EQ(Sim::OpenBalance(k240Type, 0), 0);
}

// 1000 bytes come in chunks of 504 and 496.
TEST_F(RegistratorTest, AFileLongerThanABlockIsReadWhole) {
    rig::Instance& c = Recorder();
    QByteArray content;
    for (int i = 0; i < 1000; ++i)
        content.append(static_cast<char>('a' + i % 26));
    WriteFile(File("LOG.log"), content);
    c.SendInt(kReadLog, 1);
    EXPECT_EQ(LastText(c, kLogData), QString::fromLatin1(content));
}

TEST_F(RegistratorTest, TheListingNamesTheFilesOrAnEmptyDisk) {
    rig::Instance& c = Recorder();
    Line(c, QStringLiteral("x"));
    c.SendInt(kList, 1);
    EXPECT_EQ(LastText(c, kListing), QStringLiteral("CONFIG.PAR;LOG.log;"));
    QFile::remove(File("CONFIG.PAR"));
    QFile::remove(File("LOG.log"));
    c.SendInt(kList, 1);
    EXPECT_EQ(LastText(c, kListing), QStringLiteral("Диск пуст"));
}

// The delay is stored truncated and echoed as received; the duration is split into two words; each set marks the
// record changed. A recorder that refuses stores nothing and nothing is echoed.
TEST_F(RegistratorTest, FieldsOfTheRecordAreSetAndRead) {
    rig::Instance& c = Recorder();
    const QByteArray before = ReadFile(File("CONFIG.PAR"));
    ASSERT_EQ(before.size(), 80);
    c.Send(kGpsDelay, 12.7f);
    EXPECT_EQ(c.Last(kGpsDelayOut)->AsFloat(), 12.7f);
    c.Send(kDuration, 70000.0f);
    QByteArray config = ReadFile(File("CONFIG.PAR"));
    EXPECT_EQ(U16(config, 2), 12);
    EXPECT_EQ(U16(config, 38), 0x1170);
    EXPECT_EQ(U16(config, 40), 1);
    EXPECT_EQ(U16(config, 14), 1);
    EXPECT_EQ(U16(config, 16), 2);
    EXPECT_EQ(U16(config, 72), 1);
    EXPECT_EQ(U16(config, 74) & 0x800, 0x800);
    EXPECT_EQ(config.mid(4, 10), before.mid(4, 10));
    c.Send(kDuration, -1.0f);
    config = ReadFile(File("CONFIG.PAR"));
    EXPECT_EQ(U16(config, 38), 0xFFFF);
    EXPECT_EQ(U16(config, 40), 0xFFFF);
    c.SendInt(kGet, 1);
    EXPECT_EQ(c.Last(kGpsDelayOut)->AsFloat(), 12.0f);
    EXPECT_EQ(c.Last(kDurationOut)->AsFloat(), 4294967295.0f);

    c.ClearSent();
    Sim::SetRefusing(k240Type, 0, true);
    c.Send(kGpsDelay, 5.0f);
    EXPECT_EQ(c.Last(kGpsDelayOut), nullptr);
    EXPECT_EQ(U16(ReadFile(File("CONFIG.PAR")), 2), 12);
}

// A whole time, a bare date (midnight), and a text without a date, which stores nothing.
TEST_F(RegistratorTest, TheStartTimeIsStoredAsLocalTime) {
    rig::Instance& c = Recorder();
    const std::int64_t seven = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::LocalTime).toSecsSinceEpoch();
    const std::int64_t midnight = QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
    c.SendText(kStart, QStringLiteral("2024-03-05 07:08:09"));
    EXPECT_EQ(I64(ReadFile(File("CONFIG.PAR")), 64), seven);
    EXPECT_EQ(LastText(c, kStartOut), QString());
    c.SendInt(kGet, 1);
    EXPECT_EQ(LastText(c, kStartOut), QStringLiteral("2024-03-05 07:08:09"));
    c.SendText(kStart, QStringLiteral("2024-03-05"));
    EXPECT_EQ(I64(ReadFile(File("CONFIG.PAR")), 64), midnight);
    c.SendText(kStart, QStringLiteral("07:08:09"));
    EXPECT_EQ(I64(ReadFile(File("CONFIG.PAR")), 64), midnight);
}

// A chunk longer than a block breaks the read, which then gives nothing and leaves the log alone; a listing longer
// than a listing holds gives nothing.
TEST_F(RegistratorTest, RepliesBeyondTheirBoundsEndTheTransfer) {
    rig::Instance& c = Recorder();
    Line(c, QStringLiteral("x"));
    const QByteArray log = ReadFile(File("LOG.log"));
    Sim::SetOversizedReplies(k240Type, 0, true);
    c.SendInt(kReadLog, 1);
    EXPECT_EQ(LastText(c, kLogData), QString());
    Line(c, QStringLiteral("y"));
    EXPECT_EQ(ReadFile(File("LOG.log")), log);
    c.SendInt(kList, 1);
    EXPECT_EQ(LastText(c, kListing), QString());
    EXPECT_EQ(Sim::OpenBalance(k240Type, 0), 0);
}

// A record that cannot be read whole is not written.
TEST_F(RegistratorTest, AShortRecordIsNotReplaced) {
    rig::Instance& c = Recorder();
    WriteFile(File("CONFIG.PAR"), QByteArray(40, '\x11'));
    c.Send(kGpsDelay, 3.0f);
    EXPECT_EQ(ReadFile(File("CONFIG.PAR")), QByteArray(40, '\x11'));
    EXPECT_EQ(c.Last(kGpsDelayOut), nullptr);
}

// Once set, the clock is read every 2 s while running; a refused setting leaves it unread.
TEST_F(RegistratorTest, TheClockIsShownOnlyAfterASuccessfulSetting) {
    rig::Instance& c = Recorder();
    Sim::SetRefusing(k240Type, 0, true);
    c.SendInt(kSync, 1);
    rig_.Run(true);
    rig_.Wait(4100);
    EXPECT_EQ(c.Last(kTime), nullptr);
    Sim::SetRefusing(k240Type, 0, false);
    c.SendInt(kSync, 1);
    rig_.Wait(2000);
    ASSERT_NE(c.Last(kTime), nullptr);
    const QDateTime shown = QDateTime::fromString(LastText(c, kTime), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LE(std::abs(shown.secsTo(tv::Clock::WallNow())), 4);
}

TEST_F(RegistratorTest, TheNamesSurviveAProject) {
    rig::Instance& c = Recorder();
    c.Set(u"LogFileName", QStringLiteral("RUN.log"));
    c.Set(u"CompFileName", QStringLiteral("copy.txt"));
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"LogFileName")->ToText(), QStringLiteral("RUN.log"));
    EXPECT_EQ(opened.Get(u"CompFileName")->ToText(), QStringLiteral("copy.txt"));
}

}  // namespace
}  // namespace devices_test
