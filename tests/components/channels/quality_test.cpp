// Signal quality: the grades against signals whose answer is known, and the component on the rig with the unit
// program judging the server's channels, a virtual channel among them that stops being written.
#include "suite/units/programs/signal_quality.h"
#include "tests/components/channels/channels_fixture.h"

#include "suite/units/frame/unit_program.h"

#include <limits>

namespace channels_test {
namespace {

namespace q = tv::units::quality;

// Sample i stands at i / rate, starting from 0, and the count is cut to a whole number: 100 Hz
// over 0.5 s gives exactly the 50 samples that the virtual channel is later said to receive.
std::vector<float> Samples(double rate, double seconds, const std::function<double(double)>& f) {
    std::vector<float> x(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(f(static_cast<double>(i) / rate));
    return x;
}
double Sine(double f, double t) {
    return std::sin(2 * std::numbers::pi * f * t);
}

// The grade follows the share of samples at a limit: 1 of 1000 (0.1 %) is fair, 20 of 1000 (2 %)
// poor. A single NaN is enough for poor, and an empty block is no data rather than a fault.
TEST(SignalQualityGrades, DataByClippingAndFiniteness) {
    std::vector<float> good(1000, 1.0f);
    std::vector<float> fewClipped = good, manyClipped = good, notFinite = good;
    fewClipped[3] = 10;  // one in a thousand at the maximum level
    // These sit at the lower limit, so the pair of cases covers both ends of the range.
    for (int i = 0; i < 20; ++i)
        manyClipped[static_cast<std::size_t>(i)] = -10;
    notFinite[500] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(q::JudgeData(good, -10, 10), q::kGood);
    EXPECT_EQ(q::JudgeData(fewClipped, -10, 10), q::kFair);
    EXPECT_EQ(q::JudgeData(manyClipped, -10, 10), q::kPoor);
    EXPECT_EQ(q::JudgeData(notFinite, -10, 10), q::kPoor);
    EXPECT_EQ(q::JudgeData({}, -10, 10), q::kNoData);
}

// The lags are 0.05 s, 0.5 s and 2 s. A negative sample time means that there is no sample, so it
// must not be graded as a lag of 11 s.
TEST(SignalQualityGrades, SynchronisationByLag) {
    EXPECT_EQ(q::JudgeSync(9.95, 10), q::kGood);
    EXPECT_EQ(q::JudgeSync(9.5, 10), q::kFair);
    EXPECT_EQ(q::JudgeSync(8, 10), q::kPoor);
    EXPECT_EQ(q::JudgeSync(-1, 10), q::kNoData);
}

// Parseval over whole periods: a component of amplitude A carries A²/2 of the mean power.
TEST(SignalQualityGrades, MainsShareOfThePower) {
    // The second case has mains power 1/2 + 0.25/2 = 0.625 out of 1.125, the offset of 3 counting
    // on neither side. At 250 Hz the Nyquist limit is 125 Hz, so only 50 and 100 Hz count: 1 of
    // 1.5. A constant has no power left without its mean, and its share must come out as 0, not 0
    // / 0.
    const struct {
        const char* what;
        double rate;
        std::function<double(double)> f;
        double share;
    } cases[] = {
        {"half mains", 1000, [](double t) { return Sine(7, t) + Sine(50, t); }, 0.5},
        {"harmonics to the third", 1000, [](double t) { return Sine(50, t) + 0.5 * Sine(150, t) + Sine(200, t) + 3; },
         0.625 / 1.125},
        {"only harmonics below Nyquist", 250, [](double t) { return Sine(50, t) + Sine(100, t) + Sine(110, t); },
         2.0 / 3},
        {"no mains", 1000, [](double t) { return Sine(1, t); }, 0},
        {"no power", 1000, [](double) { return 2.0; }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One second holds whole periods of every frequency in the table, which the closed-form
        // shares rely on.
        EXPECT_NEAR(q::MainsShare(Samples(c.rate, 1, c.f), c.rate), c.share, 1e-4);
    }
    EXPECT_EQ(q::JudgeMains(0.05), q::kGood);
    EXPECT_EQ(q::JudgeMains(0.2), q::kFair);
    EXPECT_EQ(q::JudgeMains(0.9), q::kPoor);
}

constexpr std::int32_t kData = 1, kSync = 2, kPower = 3;

class QualityTest : public ChannelsTest {
protected:
    // Gives the server position, not the id, because the grades are indexed by position. The check
    // is an EXPECT since a fatal assertion cannot return from a function with a result.
    std::int32_t AddTone(const char* name, double rate, tv::server::Tone tone) {
        tv::server::ChannelSpec spec;
        spec.name = QString::fromUtf8(name);
        spec.rate = rate;
        const std::int32_t id = tv::server::Server::Instance().AddTestChannel(spec, tv::server::MakeTone(tone));
        EXPECT_NE(id, 0);
        return tv::server::Server::Instance().PositionOf(id);
    }
    void Settle() { rig_.Wait(0); }
    // Gives -1 when the pin has sent nothing or the position lies outside the array, so a missing
    // channel fails a comparison instead of reading past the end.
    static float Grade(rig::Instance& c, std::int32_t pin, std::int32_t position) {
        const rig::Sent* sent = c.Last(pin);
        if (sent == nullptr || position < 0 || position >= sent->count) return -1;
        return sent->array.FloatAt(static_cast<std::size_t>(position));
    }
};

TEST_F(QualityTest, GradesEachServerChannelFromItsNewSamples) {
    const std::int32_t clipped = AddTone("clipped", 1000, {.frequency = 1, .amplitude = 20});
    const std::int32_t mains = AddTone("mains", 1000, {.frequency = 50});
    ASSERT_EQ(server_.InitVirtualChannels(1), 0);
    QString name = QStringLiteral("virtual"), unit = QStringLiteral("В");
    ASSERT_EQ(server_.CreateVirtualChannel(0, name, unit, 100, 10, -10, 1), 0);
    std::int32_t virtualId = 0;
    server_.GetVirtualChannelId(0, virtualId);
    const std::int32_t written = tv::server::Server::Instance().PositionOf(virtualId);
    ASSERT_GE(written, 0);

    rig::Instance& c = Make("JOV.Quality.1");
    rig_.Run(true);
    // Stops 1 ms short of the first grading, so the virtual block is written just before it and
    // its newest sample is still fresh when judged.
    rig_.Wait(999);
    const tv::ArrayView block = tv::ArrayView::FromFloats(Samples(100, 0.5, [](double t) { return Sine(3, t); }));
    ASSERT_EQ(server_.WriteVirtualData(0, server_.GetServerTime(), 50, block), 0);
    rig_.Wait(1);
    Settle();

    const std::int32_t channels = server_.GetChannelCount();
    for (std::int32_t pin : {kData, kSync, kPower}) {
        // Exactly one array after one second: the grades go out once a second, not with each step
        // of the clock.
        ASSERT_EQ(c.SentOn(pin).size(), 1u) << pin;
        EXPECT_EQ(c.Last(pin)->count, channels);
        EXPECT_EQ(c.Last(pin)->label, c.Get(u"Caption")->ToText());
    }
    // Each fault lowers only its own grade: the clipped tone keeps good power, and the 50 Hz tones
    // keep good data.
    const struct {
        const char* what;
        std::int32_t position;
        float data, sync, power;
    } expected[] = {
        {"tone", tonePosition_, q::kGood, q::kGood, q::kGood},
        {"clipped", clipped, q::kPoor, q::kGood, q::kGood},
        {"mains", mains, q::kGood, q::kGood, q::kPoor},
        {"simulated 50 Hz tone", 0, q::kGood, q::kGood, q::kPoor},
        {"virtual", written, q::kGood, q::kGood, q::kGood},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(Grade(c, kData, e.position), e.data);
        EXPECT_EQ(Grade(c, kSync, e.position), e.sync);
        EXPECT_EQ(Grade(c, kPower, e.position), e.power);
    }

    // A second later nothing new came on the virtual channel, whose newest sample now lags a second behind.
    rig_.Wait(1000);
    Settle();
    // Data and power are judged on samples new since the last pass, so silence gives no data;
    // synchronisation looks at the newest sample's time and still has a lag to grade.
    EXPECT_EQ(Grade(c, kData, written), q::kNoData);
    EXPECT_EQ(Grade(c, kSync, written), q::kPoor);
    EXPECT_EQ(Grade(c, kPower, written), q::kNoData);
    EXPECT_EQ(Grade(c, kData, tonePosition_), q::kGood);

    rig_.Run(false);
    // Emptied after the stop, so that a null last array proves nothing was sent in the two seconds
    // that follow.
    c.ClearSent();
    rig_.Wait(2000);
    Settle();
    EXPECT_EQ(c.Last(kData), nullptr);
}

// Four devices of 100 channels, added to those the fixture already has, take the server past 400.
// The arrays must then stop at 400 elements, with the last one, 399, holding a real grade. Silence
// counts as good data: constant zeros are neither clipped nor missing.
TEST_F(QualityTest, GradesTheFirstFourHundredChannels) {
    auto& server = tv::server::Server::Instance();
    for (std::int32_t serial : {2, 3, 4, 5}) {
        const std::int32_t device = server.AddDevice({.name = QStringLiteral("many"), .type = 50, .serial = serial});
        ASSERT_GE(device, 0);
        for (int i = 0; i < 100; ++i) {
            tv::server::ChannelSpec spec;
            spec.name = QStringLiteral("c%1.%2").arg(serial).arg(i);
            spec.rate = 10;
            ASSERT_NE(server.AddChannel(device, spec, tv::server::MakeSilence()), 0);
        }
    }
    // Without more than 400 channels the count below would hold even with no cap.
    ASSERT_GT(server.ChannelCount(), 400);
    rig::Instance& c = Make("JOV.Quality.1");
    rig_.Run(true);
    rig_.Wait(1000);
    Settle();
    ASSERT_NE(c.Last(kData), nullptr);
    EXPECT_EQ(c.Last(kData)->count, 400);
    EXPECT_EQ(Grade(c, kData, 399), q::kGood);
}

}  // namespace
}  // namespace channels_test
