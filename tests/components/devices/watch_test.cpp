// The change watch: the lists by kind on a run and on each new list, the announcements of channels and devices that
// come and go, silence while stopped, and its flags through a project.
#include "tests/components/devices/devices_fixture.h"

namespace devices_test {
namespace {

// Checks which texts a JOV.ChanWatch.1 instance sends when its channel or device list changes.
// Most tests start the run, hand over a list with Push or the methods it wraps, and read the sent
// texts through Text or Texts. Lists can be read as soon as applyChannels returns, while
// announcements on kInfo are read only after a wait of 1100.
enum Pin { kInfo = 1, kDevices, kAdc, kDac, kVirtual, kGenerators, kAll = 12 };

class WatchTest : public DevicesTest {
protected:
    struct Channel {
        const char* name;
        std::int32_t id, type;
    };
    // Replaces the whole list: because everything is removed first, a channel left out of the new
    // list counts as gone once applyChannels runs.
    static void Push(rig::Instance& c, std::initializer_list<Channel> channels) {
        c.Call(u"removeAllChannels");
        for (const Channel& ch : channels)
            c.Call(u"fillChannels", {ch.id, QString::fromUtf8(ch.name), QStringLiteral("В"), 100.0f, 0.1f, ch.type});
        c.Call(u"applyChannels");
    }
    // Returns a marker when the pin's last message is absent or carries no text, so a silent pin
    // can't pass for one that sent an empty list.
    static QString Text(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* s = c.Last(pin);
        if (s == nullptr || !s->typed || s->typed->Text() == nullptr) return QStringLiteral("<nothing>");
        return *s->typed->Text();
    }
    static QStringList Texts(rig::Instance& c, std::int32_t pin) {
        QStringList texts;
        for (const rig::Sent& s : c.SentOn(pin))
            if (s.typed && s.typed->Text() != nullptr) texts.append(*s.typed->Text());
        return texts;
    }
};

TEST_F(WatchTest, ChannelsAreListedByKind) {
    rig::Instance& c = Make("JOV.ChanWatch.1");
    rig_.SetGeneratorCount(2);
    rig_.Run(true);
    Push(c, {{"A", 1, 0}, {"B", 2, 0}, {"V", 3, 2}, {"X", 4, 3}});
    EXPECT_EQ(Text(c, kAdc), QStringLiteral("A;B;"));
    EXPECT_EQ(Text(c, kVirtual), QStringLiteral("V;"));
    // A null QString equals an empty one, so this demands that an empty list was really sent; a
    // silent pin would give the marker.
    EXPECT_EQ(Text(c, kDac), QString());
    EXPECT_EQ(Text(c, kAll), QStringLiteral("A;B;V;X;"));
    EXPECT_EQ(Text(c, kGenerators), QStringLiteral("Generator 1;Generator 2;"));
    EXPECT_TRUE(Text(c, kDevices).startsWith(QStringLiteral("JOV 210 (sim) №2101;JOV 110 (sim) №1101;")));
    EXPECT_TRUE(Text(c, kDevices).endsWith(QStringLiteral("JOV 240 (sim) №2401;")));
}

// The lists go out in pin order, the generators' between the virtual channels' and the inactive channels'.
TEST_F(WatchTest, ListsGoOutInPinOrder) {
    rig::Instance& c = Make("JOV.ChanWatch.1");
    rig_.Run(true);
    Push(c, {{"A", 1, 0}});
    std::uint64_t previous = 0;
    // Runs over pins 3 to 12, so the five pins between kGenerators and kAll, which have no name in
    // the enum, must have sent something too.
    for (std::int32_t pin = kAdc; pin <= kAll; ++pin) {
        ASSERT_NE(c.Last(pin), nullptr) << pin;
        EXPECT_GT(c.Last(pin)->order, previous) << pin;
        previous = c.Last(pin)->order;
    }
}

// Three real channels added at once are three announcements; unwatched real channels are listed, not announced.
TEST_F(WatchTest, ChannelsThatComeAndGoAreAnnounced) {
    rig::Instance& c = Make("JOV.ChanWatch.1");
    rig_.Run(true);
    Push(c, {{"V", 3, 2}});
    rig_.Wait(1100);
    // Drops the announcement of V, so that the exact comparison below sees only what the second
    // list causes.
    c.ClearSent();
    Push(c, {{"A", 1, 0}, {"B", 2, 0}, {"C", 5, 0}});
    rig_.Wait(1100);
    // Arrivals come first, in list order, then V, which the second list leaves out.
    EXPECT_EQ(Texts(c, kInfo), QStringList({"A - подключен", "B - подключен", "C - подключен", "V - отключен"}));
    c.Set(u"ADCChannels", tv::VBool(false));
    c.ClearSent();
    Push(c, {{"A", 1, 0}, {"B", 2, 0}, {"C", 5, 0}, {"D", 6, 0}});
    rig_.Wait(1100);
    EXPECT_TRUE(Texts(c, kInfo).isEmpty());
    EXPECT_EQ(Text(c, kAdc), QStringLiteral("A;B;C;D;"));
}

TEST_F(WatchTest, DevicesThatComeAndGoAreAnnounced) {
    rig::Instance& c = Make("JOV.ChanWatch.1");
    c.Set(u"Devices", tv::VBool(true));
    rig_.Run(true);
    // The last argument, 2301, returns as the number in the announcement.
    c.Call(u"fillDevices", {17, 0, 2301});
    c.Call(u"applyChannels");
    rig_.Wait(1100);
    EXPECT_EQ(Text(c, kInfo), QStringLiteral("Устройство JOV 230 №2301 подключено"));
    c.Call(u"removeAllChannels");
    c.Call(u"applyChannels");
    rig_.Wait(1100);
    EXPECT_EQ(Text(c, kInfo), QStringLiteral("Устройство JOV 230 №2301 отключено"));
}

// An unplugged device is missing from the next list, and there again once it is plugged in.
TEST_F(WatchTest, AnUnpluggedDeviceLeavesTheListAndComesBack) {
    rig::Instance& c = Make("JOV.ChanWatch.1");
    rig_.Run(true);
    const QString device = QStringLiteral("JOV 230 (sim) №2301;");
    EXPECT_TRUE(Text(c, kDevices).contains(device));
    Sim::SetPlugged(17, 0, false);
    c.Call(u"applyChannels");
    EXPECT_FALSE(Text(c, kDevices).contains(device));
    // Another device must still be listed, or an empty list would pass the check above.
    EXPECT_TRUE(Text(c, kDevices).contains(QStringLiteral("JOV 220 (sim) №2201;")));
    Sim::SetPlugged(17, 0, true);
    c.Call(u"applyChannels");
    EXPECT_TRUE(Text(c, kDevices).contains(device));
}

TEST_F(WatchTest, NothingIsSentWhileStopped) {
    rig::Instance& c = Make("JOV.ChanWatch.1");
    Push(c, {{"A", 1, 0}});
    rig_.Wait(1100);
    for (std::int32_t pin = kInfo; pin <= kAll; ++pin)
        EXPECT_TRUE(c.SentOn(pin).empty()) << pin;
}

TEST_F(WatchTest, TheFlagsSurviveAProject) {
    rig::Instance& c = Make("JOV.ChanWatch.1");
    EXPECT_EQ(c.Get(u"Devices")->ToBool(), true);
    // Both flags are set to false, the opposite of the initial true seen above for Devices, so an
    // opened instance that merely kept its initial values would fail.
    c.Set(u"Devices", tv::VBool(false));
    c.Set(u"DACChannels", tv::VBool(false));
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"Devices")->ToBool(), false);
    EXPECT_EQ(opened.Get(u"DACChannels")->ToBool(), false);
    EXPECT_EQ(opened.Get(u"VirtualChannels")->ToBool(), true);
}

}  // namespace
}  // namespace devices_test
