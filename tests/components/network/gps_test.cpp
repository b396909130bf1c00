// The GPS synchronisation on the rig: its registrations with the service, the settings it passes on, and a fix
// record as it reaches the pins.
#include "tests/support/rig.h"

#include "base/contract.h"

#include <QDateTime>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

constexpr char kProgId[] = "JOV.GPS.1";

// A record as the service hands it on: the port, then time, latitude, longitude, altitude, speed and satellites.
tv::Block Record(const QString& port, double time, double latitude, double longitude, double altitude, double speed,
                 std::int32_t satellites) {
    // The port takes bytes 0 to 31 as UTF-16 units, the five doubles follow from 32 to 71, and the
    // satellites take four bytes at 72.
    tv::Block block(80);
    std::uint8_t* b = block.Bytes().data();
    // There is room for 16 units before the time at byte 32; a longer port name would run into it.
    // "COM1" takes 8 bytes.
    for (qsizetype i = 0; i < port.size(); ++i)
        qToLittleEndian(port.at(i).unicode(), b + 2 * i);
    qToLittleEndian(time, b + 32);
    qToLittleEndian(latitude, b + 40);
    qToLittleEndian(longitude, b + 48);
    qToLittleEndian(altitude, b + 56);
    qToLittleEndian(speed, b + 64);
    qToLittleEndian(satellites, b + 72);
    return block;
}

class Gps : public ::testing::Test {
protected:
    // Reads the component's number from the event it sent on creation, or -1 if there is none. The
    // function returns a value, so it cannot use ASSERT and has to handle the empty list itself.
    static std::int32_t Registration(rig::Instance& c) {
        const auto events = c.EventsOf(jov::meter_event::kNewSynchronization);
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? -1 : events.front()->args[1].ToInt32().value_or(-1);
    }
    rig::Rig rig_;
};

TEST_F(Gps, RegistrationsAreNumberedInTurn) {
    rig::Instance& a = rig_.Make(QString::fromLatin1(kProgId));
    rig::Instance& b = rig_.Make(QString::fromLatin1(kProgId));
    // Only the difference is checked, so the test does not depend on where the numbering starts.
    EXPECT_EQ(Registration(b), Registration(a) + 1);
    EXPECT_EQ(a.Get(u"OutputPort")->ToText(), QStringLiteral("Нет"));
    EXPECT_EQ(a.Get(u"BaudRate")->ToText(), QStringLiteral("9600"));
}

TEST_F(Gps, SettingsArePassedOn) {
    rig::Instance& c = rig_.Make(QString::fromLatin1(kProgId));
    // Each settings event is expected to name its component by this number in args[1], with the
    // new value in args[2].
    const std::int32_t n = Registration(c);
    c.Set(u"InputPort", QStringLiteral("/dev/ttyUSB0"));
    c.Set(u"OutputPort", QStringLiteral("/dev/ttyUSB1"));
    c.Set(u"BaudRate", QStringLiteral("19200"));
    EXPECT_EQ(c.Get(u"BaudRate")->ToText(), QStringLiteral("19200"));
    c.Set(u"BaudRate", QStringLiteral("быстро"));
    EXPECT_EQ(c.Get(u"BaudRate")->ToText(), QStringLiteral("19200")) << "a text without digits keeps the rate";

    const auto first = c.EventsOf(jov::meter_event::kSynchronizationString1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->args[1].ToInt32(), n);
    EXPECT_EQ(first[0]->args[2].ToText(), QStringLiteral("/dev/ttyUSB0"));
    const auto second = c.EventsOf(jov::meter_event::kSynchronizationString2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->args[2].ToText(), QStringLiteral("/dev/ttyUSB1"));
    const auto rates = c.EventsOf(jov::meter_event::kSynchronizationValue);
    // The refused text still raises an event, which repeats the rate in force: two settings, two
    // events, both 19200.
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0]->args[2].ToInt32(), 19200);
    EXPECT_EQ(rates[1]->args[2].ToInt32(), 19200);
}

TEST_F(Gps, AFixReachesThePins) {
    rig::Instance& c = rig_.Make(QString::fromLatin1(kProgId));
    // 2026-03-01 12:34:56.75 UTC.
    const double time = 1772368496.75;
    c.Call(u"MultiSynchronizationData", {Record(QStringLiteral("COM1"), time, 55.75, 37.62, 150, 0, 9)});
    // The host calls it by id; the type information leaves it out.
    for (const tv::FuncInfo& f : c.Target().GetTypeInfo().Functions())
        EXPECT_NE(f.name, QStringLiteral("MultiSynchronizationData"));
    // The expected time drops the 0.75 s, since the pins give whole seconds.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(1772368496, Qt::UTC).toLocalTime();
    ASSERT_NE(c.Last(1), nullptr);
    ASSERT_TRUE(c.Last(1)->typed && c.Last(1)->typed->Text());
    EXPECT_EQ(*c.Last(1)->typed->Text(), local.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    // Days since 1899-12-30 in local time, of the whole second.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Labelling the local date and time as UTC makes secsTo count clock time with no zone or
    // daylight shift. Where local time is UTC, this gives about 46082.524.
    const double days = static_cast<double>(epoch.secsTo(QDateTime(local.date(), local.time(), Qt::UTC))) / 86400;
    // The tolerance is about 0.09 ms, so a fraction of a second left in the value would fail.
    EXPECT_NEAR(c.Last(2)->value, days, 1e-9);
    // A float would be too coarse here: near 46082 its steps are 1/256 day, over five minutes.
    EXPECT_EQ(c.Last(2)->kind, jov::kind::kDouble);
    EXPECT_FLOAT_EQ(c.Last(3)->AsFloat(), 55.75f);
    EXPECT_FLOAT_EQ(c.Last(4)->AsFloat(), 37.62f);
    EXPECT_FLOAT_EQ(c.Last(5)->AsFloat(), 150.0f);
    // The pins swap the record's last two values: satellites come out on pin 6 and speed on pin 7.
    EXPECT_FLOAT_EQ(c.Last(6)->AsFloat(), 9.0f);
    EXPECT_FLOAT_EQ(c.Last(7)->AsFloat(), 0.0f);
    EXPECT_EQ(c.Last(7)->kind, jov::kind::kFloat);
}

}  // namespace
