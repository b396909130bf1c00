// Modal analysis with its real unit on server channels of known impacts: half-sine pulses of known amplitude, width
// and delay found with their figures against the closed forms, the thresholds and fronts that pass or stop them, the
// automatic window, and channels that give no pulses.
#include "tests/components/channels/published_fixture.h"

#include "suite/clients/modal_analysis.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

namespace {

namespace md = tv::units::modal;
using channels_test::PublishedChannelsTest;

constexpr double kRate = 25000;
constexpr std::int32_t kFirstFigurePin = 5, kReferenceDataPin = 35, kMeasuringDataPin = 36, kTimesPin = 37;

// Half-sine impacts: amplitude * sin(pi (t - delay) / width) for the `width` seconds from delay + k period.
class Impacts final : public tv::server::Source {
public:
    Impacts(double amplitude, double width, double delay, double period = 0.1)
        : amplitude_(amplitude), width_(width), delay_(delay), period_(period) {}
    void Fill(std::int64_t first, double rate, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(first + static_cast<std::int64_t>(i)) / rate - delay_;
            const double into = t - std::floor(t / period_) * period_;
            out[i] = into < width_ ? static_cast<float>(amplitude_ * std::sin(std::numbers::pi * into / width_)) : 0.0f;
        }
    }

private:
    double amplitude_, width_, delay_, period_;
};

class ModalSignal : public PublishedChannelsTest {
protected:
    void SetUp() override {
        PublishedChannelsTest::SetUp();
        // 4 ms impacts of 2 on the reference; on the measuring channel a quarter of them, 20 samples later.
        Add("Удар", tv::server::MakeSum(std::make_shared<Impacts>(2.0, 0.004, 0.05), tv::server::MakeNoise(3, 0.001)));
        Add("Отклик", tv::server::MakeSum(std::make_shared<Impacts>(0.5, 0.004, 0.05 + 20 / kRate),
                                          tv::server::MakeNoise(4, 0.001)));
        Add("Тишина", tv::server::MakeSilence());
        Add("Постоянное", tv::server::MakeTone({.frequency = 0, .amplitude = 0, .offset = 3}));
        Add("Медленный", std::make_shared<Impacts>(2.0, 0.004, 0.05), kRate / 2);
    }
    void Add(const char* name, std::shared_ptr<const tv::server::Source> source, double rate = kRate) {
        AddChannel(name, std::move(source), rate);
    }
    // A modal analysis of the two channels with a 20 ms window and 5 ms of noise before the pulse.
    rig::Instance& Modal(const char* reference, const char* measuring) {
        rig::Instance& c = Make("JOV.PrqsAnalysis.1");
        PushChannels(c);
        c.SendInt(1, 0, jov::kind::kLabelledText, QString::fromUtf8(reference) + u';');
        c.SendInt(2, 0, jov::kind::kLabelledText, QString::fromUtf8(measuring) + u';');
        c.Set(u"Interval", 0.02f);
        c.Set(u"QualityInterval", 5.0f);
        return c;
    }
    static double Figure(rig::Instance& c, std::int32_t figure) {
        const rig::Sent* sent = c.Last(kFirstFigurePin + figure);
        return sent != nullptr ? sent->AsFloat() : std::nan("");
    }
    static std::size_t Windows(rig::Instance& c) { return c.SentOn(kTimesPin).size(); }
};

TEST_F(ModalSignal, ImpactsAreFoundWithTheirFigures) {
    rig::Instance& c = Modal("Удар", "Отклик");
    rig_.Run(true);
    Settle(1000);
    // One window for every impact: ten a second.
    EXPECT_GE(Windows(c), 9u);
    EXPECT_LE(Windows(c), 11u);

    const double t = 0.004, dt = 1 / kRate;
    const double pi = std::numbers::pi;
    EXPECT_NEAR(Figure(c, md::kAmplitude), 2, 0.01);
    EXPECT_NEAR(Figure(c, md::kAmplitude + 1), 0.5, 0.005);
    EXPECT_NEAR(Figure(c, md::kAmplitudeRatio), 0.25, 0.0025);
    // sin(pi x) stands above 1/2 for x in (1/6, 5/6), above 1/10 for x in (asin(0.1)/pi, 1 - asin(0.1)/pi).
    const double w10 = t * (1 - 2 * std::asin(0.1) / pi);
    for (std::int32_t side : {0, 1}) {
        SCOPED_TRACE(side);
        EXPECT_NEAR(Figure(c, md::kWidth50 + side), 2 * t / 3, 0.5 * dt);
        EXPECT_NEAR(Figure(c, md::kWidth10 + side), w10, 0.5 * dt);
        EXPECT_NEAR(Figure(c, md::kWidth0 + side), t, 3 * dt);  // the noise at the foot moves it a little
        EXPECT_NEAR(Figure(c, md::kRise + side), t * (std::asin(0.9) - std::asin(0.1)) / pi, 0.5 * dt);
        EXPECT_NEAR(Figure(c, md::kFall + side), Figure(c, md::kRise + side), 0.5 * dt);
        EXPECT_NEAR(Figure(c, md::kNoise + side), 0.001, 0.0003);
        EXPECT_FLOAT_EQ(Figure(c, md::kThreshold + side), 10 * Figure(c, md::kNoise + side));
        EXPECT_NEAR(Figure(c, md::kSignalToNoise + side),
                    20 * std::log10(Figure(c, md::kAmplitude + side) / Figure(c, md::kNoise + side)), 1e-3);
    }
    // The impulse of a half sine is 2 A T / pi.
    EXPECT_NEAR(Figure(c, md::kIntegral), 2 * 2 * t / pi, 0.01 * 2 * 2 * t / pi);
    EXPECT_NEAR(Figure(c, md::kIntegral + 1), 2 * 0.5 * t / pi, 0.01 * 2 * 0.5 * t / pi);
    EXPECT_GT(Figure(c, md::kIntegral2), 0);
    // The delay of twenty samples, to the sample.
    EXPECT_NEAR(Figure(c, md::kTimeDifference), 20 * dt, 0.5 * dt);
    EXPECT_NEAR(Figure(c, md::kArrival + 1) - Figure(c, md::kArrival), 20 * dt, 0.5 * dt);

    // The window: 20 ms of both channels, the reference's impact 5 ms in.
    ASSERT_NE(c.Last(kTimesPin), nullptr);
    const std::vector<float> times = c.Last(kTimesPin)->Floats(), reference = c.Last(kReferenceDataPin)->Floats(),
                             measuring = c.Last(kMeasuringDataPin)->Floats();
    ASSERT_EQ(times.size(), 500u);
    ASSERT_EQ(reference.size(), 500u);
    ASSERT_EQ(measuring.size(), 500u);
    EXPECT_FLOAT_EQ(times[100], static_cast<float>(100 * dt));
    EXPECT_NEAR(*std::max_element(reference.begin(), reference.end()), 2, 0.01);
    EXPECT_NEAR(Figure(c, md::kArrival), 0.005 + t / 6, 3 * dt);
}

// The record input: the unit writes the next window to the file as text, the figures first.
TEST_F(ModalSignal, ARecordedWindowIsWrittenAsText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rig::Instance& c = Modal("Удар", "Отклик");
    c.Set(u"FileName", dir.filePath(QStringLiteral("удар")));
    rig_.Run(true);
    Settle(300);
    c.SendInt(4, 1);
    Settle(300);
    QFile file(dir.filePath(QStringLiteral("удар.dtu")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 30 + 1 + 500);
    EXPECT_NEAR(lines[1 + md::kAmplitude].toDouble(), 2, 0.01);
    EXPECT_NEAR(lines[1 + md::kAmplitudeRatio].toDouble(), 0.25, 0.0025);
    const QStringList sample = lines[32 + 100].split(u'\t');
    ASSERT_EQ(sample.size(), 3);
    EXPECT_NEAR(sample[0].toDouble(), 100 / kRate, 1e-7);
}

TEST_F(ModalSignal, FrontsThresholdsAndInversionDecideWhatCounts) {
    const struct {
        const char* name;
        const char* front;
        bool invert;
        float absolute;    // 0: the adaptive threshold
        double amplitude;  // of the reference pulse; 0: no window at all
    } table[] = {
        {"inverted, either front", "Любой", true, 0, -2},
        {"inverted, positive front", "Положительный", true, 0, 0},
        {"absolute below the peak", "Любой", false, 1.5f, 2},
        {"absolute above the peak", "Любой", false, 2.5f, 0},
    };
    std::vector<rig::Instance*> all;
    for (const auto& row : table) {
        rig::Instance& c = Modal("Удар", "Отклик");
        c.Set(u"FrontType", QString::fromUtf8(row.front));
        c.Set(u"ReferenceChanInversion", tv::VBool(row.invert));
        if (row.absolute > 0) {
            c.Set(u"ThresholdType", QStringLiteral("Абсолютный"));
            c.Set(u"AbsoluteReferenceChan", row.absolute);
            c.Set(u"AbsoluteMeasuringChan", 0.1f);
        }
        all.push_back(&c);
    }
    rig_.Run(true);
    Settle(500);
    for (std::size_t n = 0; n < all.size(); ++n) {
        SCOPED_TRACE(table[n].name);
        rig::Instance& c = *all[n];
        if (table[n].amplitude == 0) {
            EXPECT_EQ(Windows(c), 0u);
            continue;
        }
        ASSERT_GE(Windows(c), 3u);
        EXPECT_NEAR(Figure(c, md::kAmplitude), table[n].amplitude, 0.01);
        if (table[n].absolute > 0) {
            EXPECT_FLOAT_EQ(Figure(c, md::kThreshold), table[n].absolute);
        }
    }
}

TEST_F(ModalSignal, ChannelsWithoutImpactsGiveNothingButTheAutomaticWindow) {
    rig::Instance& silence = Modal("Тишина", "Тишина");
    rig::Instance& constant = Modal("Постоянное", "Постоянное");
    rig::Instance& unequal = Modal("Медленный", "Удар");
    rig::Instance& automatic = Modal("Тишина", "Постоянное");
    automatic.Set(u"Auto", tv::VBool(true));
    automatic.Set(u"AutoTime", 0.5f);
    rig::Instance& vanishing = Modal("Удар", "Отклик");
    rig_.Run(true);
    Settle(2000);
    EXPECT_EQ(Windows(silence), 0u);
    EXPECT_EQ(Windows(constant), 0u);
    EXPECT_EQ(Windows(unequal), 0u);
    // Every half second a window with no pulse: zero figures, the data as they are.
    EXPECT_GE(Windows(automatic), 3u);
    EXPECT_LE(Windows(automatic), 5u);
    EXPECT_EQ(Figure(automatic, md::kAmplitude), 0);
    EXPECT_EQ(Figure(automatic, md::kAmplitudeRatio), 0);
    ASSERT_NE(automatic.Last(kMeasuringDataPin), nullptr);
    const std::vector<float> level = automatic.Last(kMeasuringDataPin)->Floats();
    ASSERT_EQ(level.size(), 500u);
    EXPECT_EQ(level.front(), 3.0f);

    ASSERT_GE(Windows(vanishing), 15u);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(IdOf(QStringLiteral("Отклик"))));
    Settle(200);
    const std::size_t before = Windows(vanishing);
    Settle(1000);
    EXPECT_EQ(Windows(vanishing), before);
}

}  // namespace
