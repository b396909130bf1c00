// The synchroniser: band crossings of a block alone, then events and their times from simulated server channels.
#include "components/network/JovCompare/band_crossing.h"
#include "tests/components/channels/channels_fixture.h"
#include "tests/components/network/menu_answers.h"

#include <QCursor>

#include <limits>

namespace network_test {
namespace {

using jov::network::Band;
using jov::network::BandState;
using jov::network::FindBandCrossings;

TEST(BandCrossing, OnlyAWholePassCountsAndTheStateCarriesOver) {
    const Band band{.centre = 0, .halfWidth = 0.5f};
    struct Case {
        std::vector<float> samples;
        std::vector<std::pair<bool, std::size_t>> crossings;  // upward, index
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{-1, -1, 0.2f, 0.6f, 1, 0.8f}, {{true, 3}}},    // one event for a rise, not one per sample above
        {{-1, 0.4f, 0.5f, -0.2f, -1}, {}},               // touching the upper edge is no crossing
        {{1, 0, -0.6f, 0.6f}, {{false, 2}, {true, 3}}},  // starts above: the fall counts, then the rise
        {{-1, nan, 0.7f}, {{true, 2}}},                  // a non-finite sample is passed over
        {{-1, std::numeric_limits<float>::infinity(), -1}, {}},
    };
    for (const Case& c : cases) {
        BandState state;
        std::vector<std::pair<bool, std::size_t>> found;
        for (const auto& x : FindBandCrossings(c.samples, band, state))
            found.emplace_back(x.upward, x.index);
        EXPECT_EQ(found, c.crossings) << c.samples.size();
    }

    // The state crosses from block to block; an empty block keeps the first-block step for the next one.
    BandState state;
    EXPECT_TRUE(FindBandCrossings({}, band, state).empty());
    EXPECT_TRUE(state.first);
    const std::vector<float> high{1, 1};
    EXPECT_TRUE(FindBandCrossings(high, band, state).empty());
    EXPECT_TRUE(state.above);
    const std::vector<float> low{-1};
    ASSERT_EQ(FindBandCrossings(low, band, state).size(), 1u);

    // By absolute value a deep fall is a rise.
    BandState absolute;
    const std::vector<float> fall{0, -2};
    const auto found = FindBandCrossings(fall, {.centre = 1, .halfWidth = 0.5f, .absolute = true}, absolute);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].upward);
}

// ±1 changing every half second, the first fall at `delay` samples.
class Square final : public tv::server::Source {
public:
    explicit Square(std::int64_t delay) : delay_(delay) {}
    void Fill(std::int64_t first, double rate, std::span<float> out) const override {
        const auto half = static_cast<std::int64_t>(rate / 2);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t n = first + static_cast<std::int64_t>(i) - delay_;
            const std::int64_t phase = ((n % (2 * half)) + 2 * half) % (2 * half);
            out[i] = phase < half ? 1.0f : -1.0f;
        }
    }

private:
    std::int64_t delay_;
};

constexpr double kRate = 1000;
constexpr std::int64_t kDelay = 37;
constexpr std::int32_t kChannel = 1, kSwitch = 4, kSynchro = 5, kTime = 6;

class SynchroTest : public channels_test::ChannelsTest {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        auto& server = tv::server::Server::Instance();
        for (const auto& [name, delay] : {std::pair{u"Опорный"_qs, std::int64_t{0}}, {u"Задержанный"_qs, kDelay}}) {
            tv::server::ChannelSpec spec;
            spec.name = name;
            spec.unit = QStringLiteral("В");
            spec.rate = kRate;
            ids_.push_back(server.AddTestChannel(spec, std::make_shared<Square>(delay)));
        }
    }

    rig::Instance& Synchro(std::size_t channel, const char16_t* front = u"Оба") {
        rig::Instance& c = Make("JOV.Synchro.1");
        PushChannels(c);
        Choose(c, channel == 0 ? u"Опорный"_qs : u"Задержанный"_qs, ids_[channel]);
        c.Set(u"Front", QString::fromUtf16(front));
        return c;
    }
    static std::vector<double> Times(rig::Instance& c) {
        std::vector<double> times;
        for (const rig::Sent& s : c.SentOn(kTime))
            times.push_back(s.AsFloat());
        return times;
    }

    std::vector<std::int32_t> ids_;
};

TEST_F(SynchroTest, FindsTheKnownDelayToTheSample) {
    rig::Instance& reference = Synchro(0);
    rig::Instance& delayed = Synchro(1);
    rig_.Run(true);
    rig_.Wait(3000);
    const std::vector<double> a = Times(reference);
    const std::vector<double> b = Times(delayed);
    // The delayed channel starts below the band, so its first event is the rise at the delay itself. A crossing at
    // sample i of a block is timed last + (now - last) * i / size: the time of the sample before it.
    ASSERT_GE(a.size(), 4u);
    ASSERT_GE(b.size(), a.size());
    EXPECT_NEAR(b[0], (kDelay - 1) / kRate, 0.5 / kRate);
    EXPECT_EQ(delayed.SentOn(kSynchro)[0].AsInt(), 1);
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
        EXPECT_NEAR(b[i + 1] - a[i], kDelay / kRate, 0.5 / kRate) << i;
        // Every half second, a sample early.
        EXPECT_NEAR(a[i] - std::round(a[i] * 2) / 2, -1 / kRate, 0.5 / kRate) << a[i];
    }
    // Falls and rises alternate, each once.
    const auto& pulses = reference.SentOn(kSynchro);
    ASSERT_EQ(pulses.size(), a.size());
    for (std::size_t i = 1; i < pulses.size(); ++i)
        EXPECT_NE(pulses[i].AsInt(), pulses[i - 1].AsInt());
}

TEST_F(SynchroTest, EdgeTypeAndDeadTimeChooseWhatIsSent) {
    rig::Instance& rising = Synchro(0, u"Восходящий");
    rig::Instance& any = Synchro(0, u"что-то");
    EXPECT_EQ(any.Get(u"Front")->ToText(), u"Оба"_qs);
    rig::Instance& dull = Synchro(0);
    dull.Set(u"Unsensetivity", tv::VBool(true));
    dull.Set(u"UnsensetivityTime", 0.7f);  // crossings come every 0.5 s: every other one is sent
    rig_.Run(true);
    rig_.Wait(4100);
    const auto& up = rising.SentOn(kSynchro);
    ASSERT_FALSE(up.empty());
    for (const rig::Sent& s : up)
        EXPECT_EQ(s.AsInt(), 1);
    const std::size_t all = any.SentOn(kSynchro).size();
    EXPECT_GE(all, 7u);
    EXPECT_NEAR(static_cast<double>(up.size()), all / 2.0, 1.0);
    EXPECT_NEAR(static_cast<double>(dull.SentOn(kSynchro).size()), all / 2.0, 1.0);
}

TEST_F(SynchroTest, AnEmptyChannelTextOrTheSwitchStopsEvents) {
    rig::Instance& c = Synchro(0);
    rig::Instance& off = Synchro(0);
    rig_.Run(true);
    c.SendInt(kChannel, 0, jov::kind::kLabelledText, u""_qs);
    off.SendInt(kSwitch, 0);
    EXPECT_EQ(off.Get(u"Active")->ToBool(), false);
    rig_.Wait(2000);
    EXPECT_TRUE(c.SentOn(kSynchro).empty());
    EXPECT_TRUE(off.SentOn(kSynchro).empty());
    // Switched on again, it starts from the channel's present, with no burst for the time it was off.
    off.SendInt(kSwitch, 1);
    rig_.Wait(1000);
    EXPECT_LE(off.SentOn(kSynchro).size(), 3u);
    EXPECT_GE(off.SentOn(kSynchro).size(), 1u);
}

TEST_F(SynchroTest, TakingTheSwitchsLinkAwaySwitchesItOn) {
    rig::Instance& c = Synchro(0);
    c.SendInt(kSwitch, 0);
    ASSERT_EQ(c.Get(u"Active")->ToBool(), false);
    c.Unlink(kSwitch);
    EXPECT_EQ(c.Get(u"Active")->ToBool(), true);
}

TEST_F(SynchroTest, ManualImpulseSendsTheChannelTime) {
    rig_.Wait(500);
    rig::Instance& c = Synchro(0);
    ASSERT_TRUE(c.Call(u"SynchroImpulse"));
    ASSERT_EQ(c.SentOn(kSynchro).size(), 1u);
    EXPECT_EQ(c.Last(kSynchro)->AsInt(), 1);
    EXPECT_NEAR(c.Last(kTime)->AsFloat(), 0.5, 0.05);
}

// The menu answered with the third rate: decade 2, which the project keeps through the exchange.
TEST_F(SynchroTest, DecadeMenuAndSettingsSurviveAProject) {
    MenuAnswers menu;
    rig::Instance& c = Synchro(0, u"Нисходящий");
    menu.choice = 1002;
    QCursor::setPos(321, 123);
    c.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    // At the pointer, not at the block's lower left corner: that corner, counted from the parent window's edge
    // without the view's scroll, is away from the block once the view scrolls.
    EXPECT_EQ(menu.at, std::pair(321, 123)) << "the menu opens at the pointer";
    ASSERT_EQ(menu.shown.size(), 5u);
    EXPECT_EQ(menu.shown[0].text, u"  1.0 кГц"_qs);
    EXPECT_EQ(menu.shown[2].text, u" 10.0 Гц"_qs);
    EXPECT_EQ(menu.shown[4].text, u"0.100 Гц"_qs);
    EXPECT_TRUE(menu.shown[0].checked);
    c.Set(u"Level", 0.25f);
    c.Set(u"Module", tv::VBool(true));
    c.Set(u"UnsensetivityTime", 1.5f);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    PushChannels(opened);
    menu.choice = 0;
    opened.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    ASSERT_EQ(menu.shown.size(), 5u);
    EXPECT_TRUE(menu.shown[2].checked);
    EXPECT_EQ(opened.Get(u"Front")->ToText(), u"Нисходящий"_qs);
    EXPECT_FLOAT_EQ(opened.Get(u"Level")->ToFloat().value_or(0), 0.25f);
    EXPECT_FLOAT_EQ(opened.Get(u"LevelWidth")->ToFloat().value_or(0), 0.05f);
    EXPECT_EQ(opened.Get(u"Module")->ToBool(), true);
    EXPECT_FLOAT_EQ(opened.Get(u"UnsensetivityTime")->ToFloat().value_or(0), 1.5f);
}

}  // namespace
}  // namespace network_test
