// The acoustic modem on the rig, against a simulated modem on the UART of the simulated JOV 240: the times read and
// set byte by byte, sleep and restart, the pins by stored version, and its date-time texts alone.
#include "components/network/JOVAcousticModem/modem_times.h"
#include "suite/adc/simulated_modem.h"
#include "tests/components/devices/devices_fixture.h"
#include "tests/components/network/menu_answers.h"

#include <QCursor>
#include <QDateTime>

namespace {

using devices_test::DevicesTest;
using devices_test::kScan240;
using devices_test::Sim;
using jov::modem::TimeBytes;
using Modem = tv::adc::sim::SimulatedModem;

constexpr std::int32_t k240Type = 19;
constexpr char kNoTime[] = "2000-00-00 00:00:00";

QDateTime At(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

TEST(ModemTimes, TextsOfTheRightShapeParse) {
    const struct {
        const char* text;
        std::optional<std::array<int, 6>> bytes;
    } cases[] = {
        {"2015-06-01 12:30:45", std::array{15, 6, 1, 12, 30, 45}},
        {"2047-12-31 23:59:59", std::array{47, 12, 31, 23, 59, 59}},
        {"2048-01-02 03:04:05", std::array{48, 1, 2, 3, 4, 5}},  // 2048 + 48 = 2096, low byte 48
        {"2015-6-1 7:5:x", std::array{15, 6, 1, 7, 5, 0}},
        {"2015-06-01 12:30", std::nullopt},
        {"2015-06-01  12:30:45", std::nullopt},
        {"2015-06-01T12:30:45", std::nullopt},
        {"2015/06/01 12:30:45", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<TimeBytes> t = jov::modem::ParseTime(QString::fromLatin1(c.text));
        ASSERT_EQ(t.has_value(), c.bytes.has_value());
        if (!t) continue;
        EXPECT_EQ((std::array<int, 6>{t->year, t->month, t->day, t->hour, t->minute, t->second}), *c.bytes);
    }
    EXPECT_EQ(jov::modem::FormatTime({15, 6, 1, 12, 30, 45}), QStringLiteral("2015-06-01 12:30:45"));
    EXPECT_EQ(jov::modem::FormatTime({}), QString::fromLatin1(kNoTime));
}

class ModemTest : public DevicesTest {
protected:
    enum Pin { kSetAk = 1, kSetSurfacing, kRead, kAk, kSurfacing, kSet, kSleep, kReset, kStatus };

    void SetUp() override {
        DevicesTest::SetUp();
        modem_ = std::make_unique<Modem>(k240Type, 0);
        modem_->SetAkTime(At(2026, 3, 14, 9, 26, 53));
        modem_->SetSurfacingTime(At(2026, 3, 20, 6, 15));
    }
    void TearDown() override { modem_.reset(); }

    rig::Instance& Component() {
        rig::Instance& c = Make("JOV.AcousticModem.1");
        c.Set(u"Device", kScan240);
        c.Call(u"EnableAU", {std::uint8_t{1}});
        return c;
    }
    static QString Text(const rig::Instance& c, std::int32_t pin) {
        const rig::Sent* s = c.Last(pin);
        if (s == nullptr || !s->typed || s->typed->Text() == nullptr) return QStringLiteral("<nothing>");
        return *s->typed->Text();
    }
    // The link status as the run timer sends it.
    std::int32_t Status(rig::Instance& c) {
        rig_.Wait(20);
        const rig::Sent* s = c.Last(kStatus);
        return s == nullptr ? -1 : s->AsInt();
    }
    static QByteArray Bytes(std::initializer_list<int> bytes) {
        QByteArray b;
        for (int v : bytes)
            b.append(static_cast<char>(v));
        return b;
    }

    std::unique_ptr<Modem> modem_;
};

// The rig shows the published pins by number.
std::vector<std::int32_t> Numbers(const rig::Instance& c) {
    std::vector<std::int32_t> numbers;
    for (const rig::PublishedPin& p : c.Pins())
        numbers.push_back(p.number);
    return numbers;
}
const rig::PublishedPin* PinNumbered(const rig::Instance& c, std::int32_t number) {
    for (const rig::PublishedPin& p : c.Pins())
        if (p.number == number) return &p;
    return nullptr;
}

TEST_F(ModemTest, ANewComponentHasEveryPin) {
    rig::Instance& c = Component();
    EXPECT_EQ(Numbers(c), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const rig::PublishedPin* status = PinNumbered(c, kStatus);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->side, jov::PinSide::Right);
    EXPECT_EQ(status->type, jov::PinType::OUT_BOOL);
    EXPECT_EQ(status->x, 0.0f);
    EXPECT_FLOAT_EQ(status->y, 0.6f);
    EXPECT_FALSE(status->flagB);
    EXPECT_EQ(PinNumbered(c, kAk)->type, jov::PinType::OUT_STRING);
    EXPECT_EQ(PinNumbered(c, kAk)->x, 1.0f);
    EXPECT_TRUE(PinNumbered(c, kAk)->flagB);
    EXPECT_FLOAT_EQ(PinNumbered(c, kSet)->y, 4.0f / 7);
    EXPECT_EQ(PinNumbered(c, kSetAk)->type, jov::PinType::IN_STRING);
    EXPECT_EQ(PinNumbered(c, 10)->type, jov::PinType::IN_MANAGE);
}

// Each version brought pins, so a component stored by an older one keeps the pins it had, with the manager pin at
// the number after them, which a later version gave to another pin.
TEST_F(ModemTest, TheStoredVersionSelectsThePins) {
    rig::Instance& c = Component();
    const struct {
        std::uint32_t version;
        std::vector<std::int32_t> pins;
        std::int32_t manager;
    } cases[] = {
        {0x30004, {1, 2, 3, 4, 5, 6}, 6},
        {0x30005, {1, 2, 3, 4, 5, 7}, 7},
        {0x30006, {1, 2, 3, 4, 5, 7, 8}, 8},
        {0x30007, {1, 2, 3, 4, 5, 7, 8, 9}, 9},
        {0x30008, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.version);
        tv::PropertyStream stream;
        c.Scheme().Save(stream);
        ASSERT_EQ(stream.entries.front().name, u"_Version");
        stream.entries.front().value = tv::Variant(k.version);
        rig::Instance& older = rig_.MakeFromExchange(c.ProgId(), stream);
        EXPECT_EQ(Numbers(older), k.pins);
        ASSERT_NE(PinNumbered(older, k.manager), nullptr);
        EXPECT_EQ(PinNumbered(older, k.manager)->type, jov::PinType::IN_MANAGE);
    }
}

// Both times come back as the modem keeps them, its clock running on; every byte of the reply was echoed.
TEST_F(ModemTest, AReadGivesBothTimesAndTheLinkStatus) {
    rig::Instance& c = Component();
    rig_.Run(true);
    EXPECT_EQ(Status(c), 0);
    c.SendInt(kRead, 1);
    EXPECT_EQ(Text(c, kAk), QStringLiteral("2026-03-14 09:26:53"));
    EXPECT_EQ(Text(c, kSurfacing), QStringLiteral("2026-03-20 06:15:00"));
    EXPECT_EQ(Status(c), 1);
    // 'R', then the 12 bytes sent back: second, minute, hour, day of the week (Saturday), day, month, year; the
    // surfacing minute, hour, day, month, year.
    EXPECT_EQ(modem_->Heard(), "R" + Bytes({53, 26, 9, 6, 14, 3, 26, 15, 6, 20, 3, 26}));
    EXPECT_EQ(Sim::OpenBalance(k240Type, 0), 0);

    rig_.Wait(65'000);
    c.SendInt(kRead, 7);
    EXPECT_EQ(Text(c, kAk), QStringLiteral("2026-03-14 09:27:58"));
}

// A modem that does not answer, answers wrongly, sits behind a UART that is off or a device that does not open:
// both texts read the zero time and the status drops to 0.
TEST_F(ModemTest, AFailedReadGivesTheZeroTime) {
    const struct {
        const char* what;
        std::function<void(rig::Instance&)> fail;
    } cases[] = {
        {"silent", [this](rig::Instance&) { modem_->SetFault(Modem::Fault::Silent); }},
        {"wrong echo", [this](rig::Instance&) { modem_->SetFault(Modem::Fault::WrongEcho); }},
        {"UART off", [](rig::Instance& c) { c.Call(u"EnableAU", {std::uint8_t{0}}); }},
        {"unplugged", [](rig::Instance&) { Sim::SetPlugged(k240Type, 0, false); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        rig::Instance& c = Component();
        rig_.Run(true);
        c.SendInt(kRead, 1);
        ASSERT_EQ(Status(c), 1);
        k.fail(c);
        c.SendInt(kRead, 1);
        EXPECT_EQ(Text(c, kAk), QString::fromLatin1(kNoTime));
        EXPECT_EQ(Text(c, kSurfacing), QString::fromLatin1(kNoTime));
        EXPECT_EQ(Status(c), 0);
        rig_.Run(false);
        modem_->SetFault(Modem::Fault::None);
        Sim::SetPlugged(k240Type, 0, true);
        rig_.Destroy(&c);
    }
}

// A far end whose clock reads day 0 is answered in full, and yet there is no link.
TEST_F(ModemTest, AnAkDateWithDayZeroIsNoLink) {
    rig::Instance& c = Component();
    modem_.reset();
    const QByteArray frame = Bytes({45, 30, 12, 1, 0, 6, 15, 30, 6, 2, 7, 15});
    int next = -1;
    Sim::SetUartPeer(k240Type, 0, [&](const QByteArray& written) -> QByteArray {
        if (written == "R" && next < 0) {
            next = 1;
            return "R" + frame.left(1);
        }
        return next > 0 && next < frame.size() ? frame.mid(next++, 1) : QByteArray();
    });
    rig_.Run(true);
    c.SendInt(kRead, 1);
    EXPECT_EQ(Text(c, kAk), QStringLiteral("2015-06-00 12:30:45"));
    EXPECT_EQ(Text(c, kSurfacing), QStringLiteral("2015-07-02 06:30:00"));
    EXPECT_EQ(Status(c), 0);
    Sim::SetUartPeer(k240Type, 0, nullptr);
}

TEST_F(ModemTest, ASetProgramsBothTimesAndEmptiesTheInputs) {
    rig::Instance& c = Component();
    c.SendText(kSetAk, QStringLiteral("2027-05-06 07:08:09"));
    c.SendText(kSetSurfacing, QStringLiteral("2027-06-01 10:20:30"));
    c.SendInt(kSet, 1);
    // The seconds are not sent: the clock starts the minute.
    EXPECT_EQ(modem_->AkTime(), At(2027, 5, 6, 7, 8));
    EXPECT_EQ(modem_->SurfacingTime(), At(2027, 6, 1, 10, 20));
    EXPECT_EQ(modem_->Heard(), "S" + Bytes({8, 7, 1, 6, 5, 27}) + "SA" + Bytes({20, 10, 1, 6, 27}));

    // With the inputs used up, a second set programs only the surfacing time last read.
    c.SendInt(kRead, 1);
    modem_->SetSurfacingTime(At(2028, 1, 1, 0, 0));
    modem_->SetAkTime(At(2029, 2, 2, 2, 2));
    const qsizetype before = modem_->Heard().size();
    c.SendInt(kSet, 1);
    EXPECT_EQ(modem_->Heard().mid(before), "A" + Bytes({20, 10, 1, 6, 27}));
    EXPECT_EQ(modem_->SurfacingTime(), At(2027, 6, 1, 10, 20));
    EXPECT_EQ(modem_->AkTime(), At(2029, 2, 2, 2, 2));
    EXPECT_EQ(Sim::OpenBalance(k240Type, 0), 0);
}

// Nothing to program: no surfacing time given, none read, or one that does not parse.
TEST_F(ModemTest, ASetWithoutASurfacingTimeSendsNothing) {
    rig::Instance& c = Component();
    c.SendText(kSetAk, QStringLiteral("2027-05-06 07:08:09"));
    c.SendInt(kSet, 1);
    c.SendText(kSetAk, QStringLiteral("2027-05-06 07:08:09"));
    c.SendText(kSetSurfacing, QStringLiteral("2027-06-01 10:20"));
    c.SendInt(kSet, 1);
    EXPECT_TRUE(modem_->Heard().isEmpty());
    EXPECT_EQ(modem_->AkTime(), At(2026, 3, 14, 9, 26, 53));
}

// A read that failed leaves the surfacing time of the last read that succeeded to fall back on, never its zeros.
TEST_F(ModemTest, AFailedReadIsNoSurfacingTimeToSet) {
    rig::Instance& c = Component();
    modem_->SetFault(Modem::Fault::Silent);
    c.SendInt(kRead, 1);
    modem_->SetFault(Modem::Fault::None);
    const qsizetype heard = modem_->Heard().size();
    c.SendInt(kSet, 1);
    EXPECT_EQ(modem_->Heard().size(), heard);

    c.SendInt(kRead, 1);
    modem_->SetFault(Modem::Fault::Silent);
    c.SendInt(kRead, 1);
    ASSERT_EQ(Text(c, kSurfacing), QString::fromLatin1(kNoTime));
    modem_->SetFault(Modem::Fault::None);
    modem_->SetSurfacingTime(At(2030, 1, 1, 1, 1));
    c.SendInt(kSet, 1);
    EXPECT_EQ(modem_->SurfacingTime(), At(2026, 3, 20, 6, 15));
}

// A modem that answers the AK command wrongly takes neither time.
TEST_F(ModemTest, AWrongEchoToTheClockCommandSetsNothing) {
    rig::Instance& c = Component();
    modem_->SetFault(Modem::Fault::WrongEcho);
    c.SendText(kSetAk, QStringLiteral("2027-05-06 07:08:09"));
    c.SendText(kSetSurfacing, QStringLiteral("2027-06-01 10:20:30"));
    c.SendInt(kSet, 1);
    EXPECT_EQ(modem_->Heard(), "S");
    EXPECT_EQ(modem_->SurfacingTime(), At(2026, 3, 20, 6, 15));
}

TEST_F(ModemTest, SleepSilencesTheModemUntilARestart) {
    rig::Instance& c = Component();
    rig_.Run(true);
    c.SendInt(kRead, 1);
    c.SendInt(kSleep, 1);
    EXPECT_TRUE(modem_->Asleep());
    EXPECT_EQ(Status(c), 0);
    c.SendInt(kRead, 1);
    EXPECT_EQ(Text(c, kAk), QString::fromLatin1(kNoTime));

    c.SendInt(kRead, 1);
    c.SendInt(kReset, 1);
    EXPECT_EQ(modem_->Restarts(), 1);
    EXPECT_FALSE(modem_->Asleep());
    c.SendInt(kRead, 1);
    EXPECT_EQ(Status(c), 1);
    c.SendInt(kReset, 1);
    EXPECT_EQ(Status(c), 0) << "a restart drops the status";
}

// A zero does nothing on any control pin, and neither does any pin with an index outside the list, negative or not.
TEST_F(ModemTest, NothingIsExchangedWithoutAPulseOrADevice) {
    rig::Instance& c = Component();
    c.SendText(kSetSurfacing, QStringLiteral("2027-06-01 10:20:30"));
    for (std::int32_t pin : {kRead, kSet, kSleep, kReset})
        c.SendInt(pin, 0);
    EXPECT_TRUE(modem_->Heard().isEmpty());
    EXPECT_EQ(c.Last(kAk), nullptr);
    for (std::int32_t device : {-1, -7, 7, 40}) {
        SCOPED_TRACE(device);
        c.Set(u"Device", device);
        for (std::int32_t pin : {kRead, kSet, kSleep, kReset})
            c.SendInt(pin, 1);
        c.Call(u"EnableAU", {std::uint8_t{0}});
    }
    EXPECT_TRUE(modem_->Heard().isEmpty());
    EXPECT_EQ(c.Last(kAk), nullptr);
    EXPECT_EQ(modem_->Restarts(), 0);
    EXPECT_TRUE(Sim::UartOn(k240Type, 0));
}

TEST_F(ModemTest, TheMenuChoosesAndTheProjectKeepsTheDevice) {
    rig::Instance& c = Make("JOV.AcousticModem.1");
    EXPECT_EQ(c.Get(u"Device")->ToInt32(), 0);
    {
        network_test::MenuAnswers menu;
        menu.choice = 1000 + kScan240;
        QCursor::setPos(321, 123);
        OpenSettings(c);
        ASSERT_EQ(menu.shown.size(), 7u);
        EXPECT_TRUE(menu.shown[0].checked);
        EXPECT_EQ(menu.at, std::pair(321, 123));
    }
    EXPECT_EQ(c.Get(u"Device")->ToInt32(), kScan240);
    c.Call(u"EnableAU", {std::uint8_t{1}});
    EXPECT_TRUE(Sim::UartOn(k240Type, 0));
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"Device")->ToInt32(), kScan240);
    opened.Call(u"EnableAU", {std::uint8_t{0}});
    EXPECT_FALSE(Sim::UartOn(k240Type, 0));
}

}  // namespace
