// The cross-correlation and the harmonic distortion with their real units on server channels of known signals: a
// delay between two noise channels found to the sample, with its envelope; harmonics of known size read back as the
// harmonic coefficient and published as a channel; and the inputs that must give nothing old or out of bounds.
#include "tests/components/channels/published_fixture.h"

#include <algorithm>

namespace {

using channels_test::PublishedChannelsTest;
constexpr std::int32_t kFunctionPin = 3, kDelaysPin = 4, kEnvelopePin = 7;
constexpr std::int32_t kHarmonicsPin = 3, kCoefficientPin = 4, kDistortionPin = 5;
constexpr double kRate = 25000;
constexpr std::uint64_t kSeed = 7;

// The noise of kSeed, as many samples late as asked, plus a weaker echo where one is given.
class DelayedNoise final : public tv::server::Source {
public:
    DelayedNoise(std::int64_t delay, std::int64_t echo = 0, double echoGain = 0)
        : delay_(delay), echo_(echo), gain_(echoGain) {}
    void Fill(std::int64_t first, double, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t n = first + static_cast<std::int64_t>(i);
            out[i] = static_cast<float>(tv::server::NoiseSample(kSeed, n - delay_) +
                                        gain_ * tv::server::NoiseSample(kSeed, n - echo_));
        }
    }

private:
    std::int64_t delay_, echo_;
    double gain_;
};

std::shared_ptr<const tv::server::Source> Tones(std::initializer_list<tv::server::Tone> tones) {
    std::shared_ptr<const tv::server::Source> sum;
    for (const tv::server::Tone& t : tones)
        sum = sum == nullptr ? tv::server::MakeTone(t) : tv::server::MakeSum(sum, tv::server::MakeTone(t));
    return sum;
}

class CorrSignal : public PublishedChannelsTest {
protected:
    void SetUp() override {
        PublishedChannelsTest::SetUp();
        Add("Шум", std::make_shared<DelayedNoise>(0));
        Add("Шум через 37", std::make_shared<DelayedNoise>(37));
        Add("Шум через 370", std::make_shared<DelayedNoise>(370));
        Add("Шум с эхом", std::make_shared<DelayedNoise>(37, 200, 0.5));
        Add("Шум и тон", tv::server::MakeSum(std::make_shared<DelayedNoise>(0), Tone()));
        Add("Шум через 37 и тон", tv::server::MakeSum(std::make_shared<DelayedNoise>(37), Tone()));
        Add("Тишина", tv::server::MakeSilence());
        Add("Постоянное", tv::server::MakeTone({.frequency = 0, .amplitude = 0, .offset = 3}));
        Add("Шум 10 кГц", std::make_shared<DelayedNoise>(0), 10000);
        Add("Вторая 1%", Tones({{.frequency = 1000, .amplitude = 1}, {.frequency = 2000, .amplitude = 0.01}}));
        Add("Третья и пятая", Tones({{.frequency = 500, .amplitude = 2},
                                     {.frequency = 1500, .amplitude = 0.02, .phase = 1},
                                     {.frequency = 2500, .amplitude = 0.02}}));
        Add("Чистый синус", tv::server::MakeTone({.frequency = 1000, .amplitude = 1}));
    }
    void Add(const char* name, std::shared_ptr<const tv::server::Source> source, double rate = kRate) {
        AddChannel(name, std::move(source), rate, 0.5f);
    }
    // A line common to both channels, twice the noise's power.
    static std::shared_ptr<const tv::server::Source> Tone() {
        return tv::server::MakeTone({.frequency = 1000, .amplitude = 2});
    }
    static void Choose(rig::Instance& c, std::int32_t pin, const char* channel) {
        c.SendInt(pin, 0, jov::kind::kLabelledText, QString::fromUtf8(channel) + u';');
    }
    rig::Instance& Correlation(const char* first, const char* second) {
        rig::Instance& c = Make("JOV.Corr.1");
        PushChannels(c);
        Choose(c, 1, first);
        Choose(c, 2, second);
        c.Set(u"Length", QStringLiteral("4096 точек"));
        return c;
    }
    rig::Instance& Distortion(const char* channel) {
        rig::Instance& c = Make("JOV.HarmDist.1");
        PushChannels(c);
        Choose(c, 1, channel);
        c.Set(u"AverageTime", 0.5f);
        c.SendInt(2, 1);  // the outputs' gate
        return c;
    }
    static std::size_t MaxAt(const std::vector<float>& v, bool magnitude = false) {
        const auto at = std::max_element(v.begin(), v.end(), [magnitude](float a, float b) {
            return magnitude ? std::abs(a) < std::abs(b) : a < b;
        });
        return static_cast<std::size_t>(at - v.begin());
    }
};

TEST_F(CorrSignal, ADelayIsFoundToTheSampleUnderEverySetting) {
    const struct {
        const char* what;
        const char* first;
        const char* second;
        const char16_t* property;
        tv::Variant value;
        double delay;  // seconds
        double peak, tolerance;
    } table[] = {
        {"decimated", "Шум", "Шум через 370", u"Decimation", QStringLiteral("10"), 370 / kRate, 1, 0.05},
        {"plain", "Шум", "Шум через 37", nullptr, {}, 37 / kRate, 1, 0.05},
        {"the other way round", "Шум через 37", "Шум", nullptr, {}, -37 / kRate, 1, 0.05},
        {"inverted", "Шум", "Шум через 37", u"Inversion", tv::VBool(true), 37 / kRate, -1, 0.05},
        {"filtered", "Шум", "Шум через 37", u"Filter", tv::VBool(true), 37 / kRate, 1, 0.05},
        // What leaks of the line beyond the bins taken out stays in both powers.
        {"a common line taken out", "Шум и тон", "Шум через 37 и тон", u"FilterDiscret", tv::VBool(true), 37 / kRate, 1,
         0.2},
    };
    std::vector<rig::Instance*> made;
    for (const auto& row : table) {
        made.push_back(&Correlation(row.first, row.second));
        made.back()->Set(u"FreqFVCH", 200.0f);
        made.back()->Set(u"FreqFNCH", 3000.0f);
        if (row.property != nullptr) made.back()->Set(row.property, row.value);
    }
    // Left in, the line outweighs the delay.
    rig::Instance& lined = Correlation("Шум и тон", "Шум через 37 и тон");
    rig_.Run(true);
    Settle(6000);
    const std::vector<float> l = Last(lined, kFunctionPin);
    ASSERT_EQ(l.size(), 4096u);
    EXPECT_NE(Last(lined, kDelaysPin)[MaxAt(l, true)], static_cast<float>(37 / kRate));
    for (std::size_t n = 0; n < made.size(); ++n) {
        SCOPED_TRACE(table[n].what);
        rig::Instance& c = *made[n];
        const std::vector<float> f = Last(c, kFunctionPin), t = Last(c, kDelaysPin), e = Last(c, kEnvelopePin);
        ASSERT_EQ(f.size(), 4096u);
        ASSERT_EQ(t.size(), f.size());
        ASSERT_EQ(e.size(), f.size());
        const std::size_t at = MaxAt(f, true);
        EXPECT_NEAR(t[at], table[n].delay, 1e-7);
        EXPECT_NEAR(f[at], table[n].peak, table[n].tolerance);
        // The envelope holds the function from above and peaks with it.
        for (std::size_t i = 0; i < f.size(); ++i)
            ASSERT_GE(e[i], std::abs(f[i]) - 1e-4f) << i;
        EXPECT_NEAR(static_cast<double>(MaxAt(e)), static_cast<double>(at), 1);
        EXPECT_NEAR(e[at], std::abs(table[n].peak), table[n].tolerance);
    }
    // The delays step by the decimated sample and are centred on zero.
    const std::vector<float> t = Last(*made.front(), kDelaysPin);
    EXPECT_FLOAT_EQ(t[2048], 0.0f);
    EXPECT_NEAR(t[1] - t[0], 10 / kRate, 1e-7);
}

// Far from the peak, unfiltered white noise leaves only the estimate's own scatter, and the envelope with it.
TEST_F(CorrSignal, AwayFromThePeakTheFunctionAndItsEnvelopeStaySmall) {
    rig::Instance& c = Correlation("Шум", "Шум через 37");
    c.Set(u"Average", 2.0f);
    rig_.Run(true);
    Settle(4000);
    const std::vector<float> f = Last(c, kFunctionPin), e = Last(c, kEnvelopePin);
    ASSERT_EQ(f.size(), 4096u);
    const std::size_t at = MaxAt(f);
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (i + 3 < at || i > at + 3) {
            ASSERT_LT(std::abs(f[i]), 0.1f) << i;
        }
        // The envelope of a peak this sharp falls off as 2 / (pi k).
        if (i + 15 < at || i > at + 15) {
            ASSERT_LT(e[i], 0.1f) << i;
        }
    }
}

TEST_F(CorrSignal, CompensatingTheMainPeakBringsOutTheEcho) {
    rig::Instance& plain = Correlation("Шум", "Шум с эхом");
    rig::Instance& compensated = Correlation("Шум", "Шум с эхом");
    compensated.Set(u"Compensation", tv::VBool(true));
    rig_.Run(true);
    Settle(4000);
    const std::vector<float> f = Last(plain, kFunctionPin), g = Last(compensated, kFunctionPin),
                             t = Last(plain, kDelaysPin);
    ASSERT_EQ(f.size(), 4096u);
    ASSERT_EQ(g.size(), f.size());
    // 1 and 0.5 over the RMS of the sum, sqrt(1.25).
    EXPECT_NEAR(t[MaxAt(f)], 37 / kRate, 1e-7);
    EXPECT_NEAR(f[MaxAt(f)], 1 / std::sqrt(1.25), 0.05);
    EXPECT_NEAR(t[MaxAt(g)], 200 / kRate, 1e-7);
    EXPECT_NEAR(g[MaxAt(g)], 0.5 / std::sqrt(1.25), 0.05);
    EXPECT_LT(std::abs(g[MaxAt(f)]), 0.05f);
}

// Silence or a constant has no fluctuation to correlate: the function is all zeros, never a number made up or left
// over. Channels of different rates, or one that goes, give nothing further.
TEST_F(CorrSignal, InputsWithoutACorrelationGiveZerosOrNothing) {
    rig::Instance& silent = Correlation("Шум", "Тишина");
    rig::Instance& constant = Correlation("Постоянное", "Шум");
    rig::Instance& rates = Correlation("Шум", "Шум 10 кГц");
    rig::Instance& going = Correlation("Шум", "Шум через 37");
    rig_.Run(true);
    Settle(3000);
    for (rig::Instance* c : {&silent, &constant}) {
        for (std::int32_t pin : {kFunctionPin, kEnvelopePin}) {
            const std::vector<float> v = Last(*c, pin);
            ASSERT_EQ(v.size(), 4096u);
            EXPECT_TRUE(std::ranges::all_of(v, [](float x) { return x == 0.0f; })) << pin;
        }
    }
    for (std::int32_t pin : {kFunctionPin, kDelaysPin, kEnvelopePin})
        EXPECT_EQ(rates.Last(pin), nullptr) << pin;

    ASSERT_FALSE(going.SentOn(kFunctionPin).empty());
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(IdOf(QStringLiteral("Шум через 37"))));
    Settle(200);
    const std::size_t before = going.SentOn(kFunctionPin).size();
    Settle(2000);
    EXPECT_EQ(going.SentOn(kFunctionPin).size(), before);
}

TEST_F(CorrSignal, HarmonicsOfKnownSizeGiveTheirCoefficient) {
    const struct {
        const char* channel;
        bool decibels;
        double harmonics, coefficient;  // the RMS of the harmonics; % or dB
    } table[] = {
        {"Вторая 1%", false, 0.01 / std::sqrt(2.0), 1.0},
        {"Вторая 1%", true, 20 * std::log10(0.01 / std::sqrt(2.0) / 0.5), -40},
        {"Третья и пятая", false, 0.02, std::sqrt(2.0)},
    };
    std::vector<rig::Instance*> made;
    for (const auto& row : table) {
        made.push_back(&Distortion(row.channel));
        if (row.decibels) made.back()->Set(u"CalcType", QStringLiteral("Logarithmic (dB)"));
    }
    rig::Instance& pure = Distortion("Чистый синус");
    rig_.Run(true);
    Settle(1500);
    for (std::size_t n = 0; n < made.size(); ++n) {
        SCOPED_TRACE(n);
        rig::Instance& c = *made[n];
        ASSERT_NE(c.Last(kCoefficientPin), nullptr);
        const double tolerance = table[n].decibels ? 0.2 : 0.02 * table[n].coefficient;
        EXPECT_NEAR(c.Last(kCoefficientPin)->AsFloat(), table[n].coefficient, tolerance);
        EXPECT_NEAR(c.Last(kHarmonicsPin)->AsFloat(), table[n].harmonics,
                    table[n].decibels ? 0.2 : 0.02 * table[n].harmonics);
    }
    ASSERT_NE(pure.Last(kCoefficientPin), nullptr);
    EXPECT_LT(pure.Last(kCoefficientPin)->AsFloat(), 0.01f);
}

// The unit publishes the coefficient as "КНИ " and the channel's name; the component finds it in the list the host
// pushes and sends its id.
TEST_F(CorrSignal, TheDistortionChannelIsPublishedAndReferenced) {
    rig::Instance& c = Distortion("Вторая 1%");
    rig_.Run(true);
    Settle(300);
    const QString name = QStringLiteral("КНИ Вторая 1%");
    ASSERT_GE(PositionOf(name), 0);
    PushChannels(c);
    Settle(1200);
    ASSERT_NE(c.Last(kDistortionPin), nullptr);
    EXPECT_EQ(c.Last(kDistortionPin)->AsInt(), IdOf(name));
    EXPECT_EQ(c.Last(kDistortionPin)->label, name + u';');
    ExpectChannel(
        name, 5, [](double) { return 1.0; }, 0.02);

    // With the analysed channel gone, the values stop and its distortion channel goes too.
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(IdOf(QStringLiteral("Вторая 1%"))));
    Settle(300);
    const std::size_t before = c.SentOn(kCoefficientPin).size();
    Settle(1000);
    EXPECT_EQ(c.SentOn(kCoefficientPin).size(), before);
    EXPECT_LT(PositionOf(name), 0);
}

TEST_F(CorrSignal, WithoutAFundamentalNoDistortionIsToldAndTheChannelShowsZero) {
    rig::Instance& silent = Distortion("Тишина");
    rig::Instance& constant = Distortion("Постоянное");
    rig_.Run(true);
    Settle(1500);
    for (rig::Instance* c : {&silent, &constant}) {
        EXPECT_EQ(c->Last(kHarmonicsPin), nullptr);
        EXPECT_EQ(c->Last(kCoefficientPin), nullptr);
    }
    ExpectChannel(
        QStringLiteral("КНИ Тишина"), 5, [](double) { return 0.0; }, 0);
}

}  // namespace
