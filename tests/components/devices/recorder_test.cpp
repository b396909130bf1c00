// The recorders: the JOV 240's levels and GPS state, and the autonomous recorder's clock, log file, listing and
// configuration record, with the recorder's storage as the simulated device keeps it.
#include "components/devices/JOVRegistrator/recorder_storage.h"
#include "tests/components/devices/devices_fixture.h"
#include "tests/support/failure_log.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <ctime>

namespace devices_test {
namespace {

constexpr std::int32_t k240Type = 19;
using jov::devices::recorder::kListingWait;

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

using Block = tv::adc::DeviceCommandBlock;
Block Reply(std::uint16_t code, std::uint16_t status = 0, QByteArray data = {}) {
    Block b(code);
    b.SetStatus(status);
    b.SetLength(static_cast<std::uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), b.Data().begin());
    return b;
}

// The seconds since 1970 of a local time as the C runtime converts it, fields beyond their ranges carried over.
std::int64_t LocalSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

// The instance as loading makes it from what a component of an older version stored.
rig::Instance& OpenedAsVersion(rig::Rig& rig, rig::Instance& c, std::uint32_t version) {
    tv::PropertyStream stream;
    c.Scheme().Save(stream);
    EXPECT_EQ(stream.entries.front().name, u"_Version");
    stream.entries.front().value = tv::Variant(version);
    return rig.MakeFromExchange(c.ProgId(), stream);
}
std::vector<std::int32_t> Numbers(const rig::Instance& c) {
    std::vector<std::int32_t> numbers;
    for (const rig::PublishedPin& p : c.Pins())
        numbers.push_back(p.number);
    return numbers;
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

// A component stored with version 0x30002 keeps pins 1 to 6 and has no property-manager pin.
TEST_F(Jov240Test, AnOlderComponentKeepsItsPins) {
    rig::Instance& older = OpenedAsVersion(rig_, Recorder(), 0x30002);
    EXPECT_EQ(Numbers(older), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
}

// Every level goes out with the bits the device gave, a NaN's payload and an infinity too.
TEST_F(Jov240Test, ALevelThatIsNoNumberIsSentAsTheDeviceGaveIt) {
    rig::Instance& c = Recorder();
    const float payloadNaN = std::bit_cast<float>(0x7FC12345u);
    Sim::SetRecorderLevels(k240Type, 0, {1.5f, payloadNaN, 3.5f, -std::numeric_limits<float>::infinity(), 20.0f});
    c.SendInt(kRead, 1);
    ASSERT_NE(c.Last(kVoltage1 + 1), nullptr);
    ASSERT_NE(c.Last(kVoltage1 + 3), nullptr);
    EXPECT_EQ(c.Last(kVoltage1 + 1)->bits, 0x7FC12345u);
    EXPECT_EQ(c.Last(kVoltage1 + 1)->kind, jov::kind::kFloat);
    EXPECT_EQ(c.Last(kVoltage1 + 3)->AsFloat(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(c.Last(kVoltage1 + 2)->AsFloat(), 3.5f);
    EXPECT_EQ(c.Last(kTemperature)->AsFloat(), 20.0f);
}

// A device beyond the list stays selected until the list is read again, and the pins do nothing meanwhile. The menu
// opens at the pointer (docs/mends.md).
TEST_F(Jov240Test, TheMenuChoosesAndTheProjectKeepsTheDevice) {
    rig::Instance& c = Recorder();
    c.Set(u"Device", 40);
    c.SendInt(kRead, 1);
    EXPECT_EQ(c.Last(kGps), nullptr);
    EXPECT_EQ(c.Get(u"Device")->ToInt32(), 40);
    {
        MenuAnswer menu(1000 + kScan240);
        QCursor::setPos(321, 123);
        OpenSettings(c);
        ASSERT_EQ(menu.items.size(), 7u);
        EXPECT_EQ(menu.items[kScan240].text, QStringLiteral("JOV 240 (sim) №2401"));
        EXPECT_TRUE(menu.items[6].checked);
        EXPECT_EQ(menu.at, std::pair(321, 123));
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

// A component stored with version 0x30003 has pins 1 to 8 and the property-manager pin.
TEST_F(RegistratorTest, AnOlderComponentKeepsItsPins) {
    rig::Instance& older = OpenedAsVersion(rig_, Recorder(), 0x30003);
    const std::vector<std::int32_t> numbers = Numbers(older);
    ASSERT_EQ(numbers.size(), 9u);
    EXPECT_EQ(std::vector<std::int32_t>(numbers.begin(), numbers.end() - 1),
              (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The computer's copy of the log goes where its name points from the current folder: a bare name into it, each
// leading "..\" one folder up.
TEST_F(RegistratorTest, TheComputersCopyFollowsARelativeName) {
    rig::Instance& c = Recorder();
    Line(c, QStringLiteral("x"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir(storage_.path()).mkpath(QStringLiteral("a/b")));
    ASSERT_TRUE(QDir::setCurrent(storage_.filePath(QStringLiteral("a/b"))));
    for (const auto& [name, path] : {std::pair{"log.txt", "a/b/log.txt"}, std::pair{"..\\..\\up.txt", "up.txt"}}) {
        c.Set(u"CompFileName", QString::fromLatin1(name));
        c.SendInt(kReadLog, 1);
        EXPECT_EQ(ReadFile(storage_.filePath(QString::fromLatin1(path))), ReadFile(File("LOG.log"))) << name;
    }
    QDir::setCurrent(before);
}

// Files of the user's that bear the names of the recorder's files stay as they are in the current folder: the
// recorder's files are worked on in memory. The computer's copy of the log is written from the log alone, not from
// the configuration record that a set or a read of its fields moves. A block's bytes beyond its name go out cleared.
TEST_F(RegistratorTest, TheRecordersFilesLeaveTheComputersFilesAlone) {
    rig::Instance& c = Recorder();
    const QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const char* const names[] = {"CONFIG.PAR", "wtemp.log", "rtemp.log", "LOG.log"};
    for (const char* name : names)
        WriteFile(work.filePath(QString::fromLatin1(name)), QByteArray("the user's ") + name);
    const QString copy = work.filePath(QStringLiteral("copy.txt"));
    c.Set(u"CompFileName", copy);
    Line(c, QStringLiteral("первая"));
    c.SendInt(kReadLog, 1);
    c.Send(kGpsDelay, 9.0f);
    c.SendInt(kGet, 1);
    c.SendText(kStart, QStringLiteral("2024-03-05"));
    QDir::setCurrent(before);
    for (const char* name : names)
        EXPECT_EQ(ReadFile(work.filePath(QString::fromLatin1(name))), QByteArray("the user's ") + name) << name;
    EXPECT_EQ(ReadFile(copy), ReadFile(File("LOG.log")));
    EXPECT_EQ(U16(ReadFile(File("CONFIG.PAR")), 2), 9);
    bool deleteSeen = false;
    for (const Block& sent : Sim::RecentCommands(k240Type, 0)) {
        if (sent.Code() != 276) continue;
        deleteSeen = true;
        const auto data = sent.Data();
        const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
        EXPECT_TRUE(std::all_of(end, data.end(), [](std::uint8_t b) { return b == 0; }));
    }
    EXPECT_TRUE(deleteSeen);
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

// The recorder is asked for the log (one send), to delete it (one send) and to take the new one; each failure is
// recorded in the event log, and a rewrite that fails after the delete says where the earlier lines are left.
TEST_F(RegistratorTest, ALogThatIsNotDeletedOrNotRewrittenIsRecorded) {
    const rig::FailureLog log;
    rig::Instance& c = Recorder();
    c.Set(u"CompFileName", QString());
    Line(c, QStringLiteral("a"));
    Sim::FailCall("AdqSendCommand", 1, 2);
    Line(c, QStringLiteral("b"));
    EXPECT_FALSE(QFile::exists(File("LOG.log")));
    EXPECT_EQ(
        log.Count(c,
                  QStringLiteral(
                      "лог-файл \"LOG.log\" не записан на регистратор, его прежние строки на регистраторе потеряны")),
        1);

    const QString copy = storage_.filePath(QStringLiteral("log.txt"));
    c.Set(u"CompFileName", copy);
    Line(c, QStringLiteral("c"));
    Sim::FailCall("AdqSendCommand", 1, 2);
    Line(c, QStringLiteral("d"));
    EXPECT_EQ(ReadFile(copy), QByteArray("c\r\n"));
    EXPECT_EQ(log.Count(c, QStringLiteral("лог-файл \"LOG.log\" не записан на регистратор, его прежние строки "
                                          "есть только в \"%1\"")
                               .arg(copy)),
              1);

    Line(c, QStringLiteral("e"));
    Sim::FailCall("AdqSendCommand");
    c.SendInt(kDelete, 1);
    EXPECT_TRUE(QFile::exists(File("LOG.log")));
    EXPECT_EQ(log.Count(c, QStringLiteral("лог-файл \"LOG.log\" не удалён")), 1);
    EXPECT_EQ(Sim::OpenBalance(k240Type, 0), 0);
}

// A record that was read and changed but not written back is recorded, and not echoed.
TEST_F(RegistratorTest, ARecordThatIsNotWrittenBackIsRecorded) {
    const rig::FailureLog log;
    rig::Instance& c = Recorder();
    Sim::FailCall("AdqSendCommand", 1, 2);
    c.Send(kGpsDelay, 5.0f);
    EXPECT_EQ(c.Last(kGpsDelayOut), nullptr);
    EXPECT_EQ(log.Count(c, QStringLiteral("конфигурация \"CONFIG.PAR\" не записана на регистратор")), 1);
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

// The listing comes a moment after its request; another exchange with the recorder meanwhile takes it first, whole,
// and then goes through whole itself.
TEST_F(RegistratorTest, TheListingNamesTheFilesOrAnEmptyDisk) {
    rig::Instance& c = Recorder();
    Line(c, QStringLiteral("x"));
    c.Send(kGpsDelay, 6.0f);
    c.SendInt(kList, 1);
    rig_.Wait(kListingWait - 1);
    EXPECT_EQ(c.Last(kListing), nullptr);
    rig_.Wait(1);
    EXPECT_EQ(LastText(c, kListing), QStringLiteral("CONFIG.PAR;LOG.log;"));
    c.ClearSent();
    c.SendInt(kList, 1);
    c.SendInt(kGet, 1);
    EXPECT_EQ(LastText(c, kListing), QStringLiteral("CONFIG.PAR;LOG.log;"));
    ASSERT_NE(c.Last(kGpsDelayOut), nullptr);
    EXPECT_EQ(c.Last(kGpsDelayOut)->AsFloat(), 6.0f);
    rig_.Wait(2 * kListingWait);
    EXPECT_EQ(c.SentOn(kListing).size(), 1u);
    QFile::remove(File("CONFIG.PAR"));
    QFile::remove(File("LOG.log"));
    c.SendInt(kList, 1);
    rig_.Wait(kListingWait);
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
    EXPECT_EQ(c.Last(kDurationOut)->AsFloat(), 70000.0f);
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
    c.Send(kDuration, 600.0f);
    EXPECT_EQ(c.Last(kGpsDelayOut), nullptr);
    EXPECT_EQ(c.Last(kDurationOut), nullptr);
    config = ReadFile(File("CONFIG.PAR"));
    EXPECT_EQ(U16(config, 2), 12);
    EXPECT_EQ(U16(config, 38), 0xFFFF);
}

// A whole time, a bare date (midnight), fields beyond their ranges carried over as the C runtime does, and texts
// without a date, which store nothing.
TEST_F(RegistratorTest, TheStartTimeIsStoredAsLocalTime) {
    rig::Instance& c = Recorder();
    c.SendText(kStart, QStringLiteral("2024-03-05 07:08:09"));
    EXPECT_EQ(I64(ReadFile(File("CONFIG.PAR")), 64), LocalSeconds(2024, 3, 5, 7, 8, 9));
    EXPECT_EQ(LastText(c, kStartOut), QString());
    c.SendInt(kGet, 1);
    EXPECT_EQ(LastText(c, kStartOut), QStringLiteral("2024-03-05 07:08:09"));
    const struct {
        const char* text;
        std::int64_t seconds;
    } cases[] = {{"2024-03-05", LocalSeconds(2024, 3, 5)},
                 {"2024-02-31", LocalSeconds(2024, 2, 31)},
                 {"2024-13-01 00:00:00", LocalSeconds(2024, 13, 1)},
                 {"2024-03-05 25:00:00", LocalSeconds(2024, 3, 5, 25)},
                 {"2024-03-05 07:08", LocalSeconds(2024, 3, 5)}};
    for (const auto& t : cases) {
        c.SendText(kStart, QString::fromLatin1(t.text));
        EXPECT_EQ(I64(ReadFile(File("CONFIG.PAR")), 64), t.seconds) << t.text;
    }
    EXPECT_EQ(LocalSeconds(2024, 2, 31), LocalSeconds(2024, 3, 2));
    for (const char* text : {"07:08:09", "2024-03", "2024-03-", "2024-x-05"}) {
        c.SendText(kStart, QString::fromLatin1(text));
        EXPECT_EQ(I64(ReadFile(File("CONFIG.PAR")), 64), LocalSeconds(2024, 3, 5)) << text;
    }
}

// With no device the start pin writes nothing and echoes nothing, and a clock setting clears the flag.
TEST_F(RegistratorTest, WithoutADeviceThePinsDoNothing) {
    Sim::RemoveAll();
    rig::Instance& c = Make("JOV.Registrator.1");
    c.SendText(kStart, QStringLiteral("2024-03-05"));
    c.SendInt(kList, 1);
    c.SendInt(kSync, 1);
    EXPECT_EQ(c.Last(kStartOut), nullptr);
    EXPECT_EQ(c.Last(kListing), nullptr);
}

// 1000 bytes in chunks of 504 and 496, then a reply of another code: the read ends there, whole. Repeats of the read's
// own reply and chunks without end end the read as broken, and it gives nothing.
TEST_F(RegistratorTest, AReadEndsAtAnotherReplyAndNeverRunsOn) {
    rig::Instance& c = Recorder();
    const QByteArray first(504, 'a'), second(496, 'b');
    Sim::ScriptReplies(k240Type, 0, 272, {Reply(272), Reply(273, 0, first), Reply(273, 0, second), Reply(999)});
    c.SendInt(kReadLog, 1);
    EXPECT_EQ(LastText(c, kLogData), QString::fromLatin1(first + second));
    for (const Block& endless : {Reply(272), Reply(273, 0, first)}) {
        c.ClearSent();
        Sim::ScriptReplies(k240Type, 0, 272, {Reply(272), endless}, true);
        c.SendInt(kReadLog, 1);
        EXPECT_EQ(LastText(c, kLogData), QString()) << endless.Code();
    }
    EXPECT_EQ(Sim::OpenBalance(k240Type, 0), 0);
}

// 1008 bytes go as 279 (504), 279 (504), 280 (0); the recorder's answer to the end mark is not looked at.
TEST_F(RegistratorTest, AWriteSendsWholeChunksAndItsEndMark) {
    rig::Instance& c = Recorder();
    WriteFile(File("LOG.log"), QByteArray(1008 - 3, 'x'));
    Line(c, QStringLiteral("y"));
    EXPECT_EQ(ReadFile(File("LOG.log")).size(), 1008);
    std::vector<Block> sent = Sim::RecentCommands(k240Type, 0);
    ASSERT_GE(sent.size(), 3u);
    sent.erase(sent.begin(), sent.end() - 3);
    EXPECT_EQ(sent[0].Code(), 279);
    EXPECT_EQ(sent[0].Length(), 504u);
    EXPECT_EQ(sent[1].Code(), 279);
    EXPECT_EQ(sent[1].Length(), 504u);
    EXPECT_EQ(sent[2].Code(), 280);
    EXPECT_EQ(sent[2].Length(), 0u);
    Sim::ScriptReplies(k240Type, 0, 280, {Reply(280, 1)});
    c.Send(kGpsDelay, 7.0f);
    ASSERT_NE(c.Last(kGpsDelayOut), nullptr);
    EXPECT_EQ(c.Last(kGpsDelayOut)->AsFloat(), 7.0f);
}

// Every block of a listing is asked for: a receive that failed adds nothing, and the next one still comes (here the
// block that the failed receive left waiting).
TEST_F(RegistratorTest, AListingGoesOnPastAFailedBlock) {
    rig::Instance& c = Recorder();
    QFile::remove(File("CONFIG.PAR"));
    for (int i = 0; i < 22; ++i)
        WriteFile(File(QStringLiteral("F%1.DAT").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData()), "x");
    c.SendInt(kList, 1);
    rig_.Wait(kListingWait);
    EXPECT_TRUE(LastText(c, kListing).startsWith(QStringLiteral("F00.DAT;F01.DAT;")));
    EXPECT_TRUE(LastText(c, kListing).endsWith(QStringLiteral("F21.DAT;")));
    // The receives of the listing's header, then of its first block.
    Sim::FailCall("AdqReceiveCommand", 1, 1);
    c.SendInt(kList, 1);
    rig_.Wait(kListingWait);
    EXPECT_TRUE(LastText(c, kListing).startsWith(QStringLiteral("F00.DAT;F01.DAT;")))
        << LastText(c, kListing).toStdString();
    // Only the 21 entries of the one block that came are named: none is made of bytes that never arrived.
    EXPECT_EQ(LastText(c, kListing).count(u';'), 21) << LastText(c, kListing).toStdString();
    EXPECT_TRUE(LastText(c, kListing).endsWith(QStringLiteral("F20.DAT;"))) << LastText(c, kListing).toStdString();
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
    rig_.Wait(kListingWait);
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

// The reply's time word 0x8C2A, day 21, month 12 and year word 46 read 17:33:20 on 21 December 2026 UTC, shown in
// local time, whatever status the reply carries.
TEST_F(RegistratorTest, TheClockReplyIsReadInTwoSecondSteps) {
    rig::Instance& c = Recorder();
    c.SendInt(kSync, 1);
    rig_.Run(true);
    Block reply = Reply(264, 1);
    reply.SetU16(8, 0x8C2A);
    reply.SetU16(12, 21);
    reply.SetU16(14, 12);
    reply.SetU16(16, 46);
    Sim::ScriptReplies(k240Type, 0, 264, {reply});
    rig_.Wait(2000);
    const QDateTime utc(QDate(2026, 12, 21), QTime(17, 33, 20), Qt::UTC);
    EXPECT_EQ(LastText(c, kTime), utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// At 23:59:58 UTC the clock block carries 0x17EFA: low word 0x7EFA, high word 1.
TEST(RecorderClockTest, TheClockIsSetInSeventeenBits) {
    Block block(265);
    jov::devices::recorder::PutClockTime(block, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58), Qt::UTC));
    EXPECT_EQ(block.U16(8), 0x7EFA);
    EXPECT_EQ(block.U16(10), 1);
    EXPECT_EQ(block.U16(12), 31);
    EXPECT_EQ(block.U16(14), 12);
    EXPECT_EQ(block.U16(16), 46);
}

// The current device comes back with the project; the menu opens at the pointer (docs/mends.md).
TEST_F(RegistratorTest, TheCurrentDeviceSurvivesAProject) {
    rig::Instance& c = Recorder();
    rig::Instance& opened = rig_.SaveAndOpen(c);
    MenuAnswer menu(0);
    QCursor::setPos(321, 123);
    OpenSettings(opened);
    ASSERT_EQ(menu.items.size(), 7u);
    EXPECT_TRUE(menu.items[kScan240].checked);
    EXPECT_EQ(menu.at, std::pair(321, 123));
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
