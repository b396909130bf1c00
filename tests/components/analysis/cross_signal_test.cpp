// The cross narrow-band and cross fractional-octave spectra with their real units on pairs of server channels whose
// relation is known: a copy shifted in phase and scaled, a delayed copy of noise, independent noise, silence and a
// constant, a channel that goes and channels sampled at different rates.
#include "tests/components/channels/published_fixture.h"

#include "suite/units/programs/cross_spectra.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <complex>
#include <numeric>

namespace {

using channels_test::PublishedChannelsTest;
constexpr double kRate = 25600;
const double kPi = std::numbers::pi;

// Narrow-band pins; the fractional-octave spectrum has the same first six outputs and its band series on 10.
constexpr std::int32_t kSpectrumPin = 5, kRealPin = 6, kImaginaryPin = 7, kPhasePin = 8, kCoherencePin = 9,
                       kTransferRealPin = 10, kSeriesPin = 11, kTransferImaginaryPin = 12, kBandSeriesPin = 10;

// Another source's samples, `delay` samples later and times `gain`.
class Copy final : public tv::server::Source {
public:
    Copy(std::shared_ptr<const tv::server::Source> source, std::int64_t delay, float gain)
        : source_(std::move(source)), delay_(delay), gain_(gain) {}
    void Fill(std::int64_t first, double rate, std::span<float> out) const override {
        source_->Fill(first - delay_, rate, out);
        for (float& v : out)
            v *= gain_;
    }

private:
    std::shared_ptr<const tv::server::Source> source_;
    std::int64_t delay_;
    float gain_;
};

double Db(double ratio) {
    return 10 * std::log10(ratio);
}

class CrossSignal : public PublishedChannelsTest {
protected:
    void SetUp() override {
        PublishedChannelsTest::SetUp();
        // 1 kHz lies on a line of both units at this rate, so the window leaks nothing of the other half.
        Add("Синус", tv::server::MakeTone({.frequency = 1000, .amplitude = 1}));
        Add("Синус сдвинутый", tv::server::MakeTone({.frequency = 1000, .amplitude = 2, .phase = -kShift * kPi / 180}));
        const auto noise = tv::server::MakeNoise(3, 0.5);
        Add("Шум", noise);
        Add("Шум запаздывающий", std::make_shared<Copy>(noise, kDelay, 0.5f));
        Add("Шум удвоенный", std::make_shared<Copy>(noise, 0, 2.0f));
        Add("Другой шум", tv::server::MakeNoise(4, 0.5));
        Add("Тишина", tv::server::MakeSilence());
        Add("Постоянное", tv::server::MakeTone({.frequency = 0, .amplitude = 0, .offset = 3}));
        Add("Половинная частота", tv::server::MakeNoise(5, 0.5), kRate / 2);
    }
    void Add(const char* name, std::shared_ptr<const tv::server::Source> source, double rate = kRate) {
        AddChannel(name, std::move(source), rate);
    }
    rig::Instance& Spectrum(const char* progId, const char* first, const char* second) {
        rig::Instance& c = Make(progId);
        PushChannels(c);
        c.SendInt(1, 0, jov::kind::kLabelledText, QString::fromUtf8(first) + u';');
        c.SendInt(2, 0, jov::kind::kLabelledText, QString::fromUtf8(second) + u';');
        return c;
    }
    // A narrow-band spectrum of 1000 lines with every part wanted, switched on.
    rig::Instance& Narrow(const char* first, const char* second) {
        rig::Instance& c = Spectrum("JOV.VSpectr.1", first, second);
        for (const char16_t* flag : {u"CalcReal", u"CalcImage", u"CalcFase", u"CalcKoef", u"CalcPereh"})
            c.Set(flag, tv::VBool(true));
        c.Set(u"Activate", tv::VBool(true));
        return c;
    }

    static constexpr double kShift = 30;  // degrees
    static constexpr std::int64_t kDelay = 3;
};

// At 25600 Hz, 1000 lines take segments of 2048 samples: lines 12.5 Hz apart, 1 kHz on line 80; in the next range
// the channels are read at a tenth of the rate, the lines lie 1.25 Hz apart and 1 kHz on line 800.
TEST_F(CrossSignal, AShiftedScaledCopyHasCoherenceOneItsGainAndItsPhase) {
    const struct {
        const char* window;
        const char* averaging;
        const char* analysis;
        const char* range;  // of server channel 0, sampled at 5000 Hz
        double spacing;
    } rows[] = {{"Хана", "Линейное", "Дискретное ПФ", "2500.000", 12.5},
                {"Прямоугольная", "Экспоненциальное", "Быстрое ПФ", "2500.000", 12.5},
                {"Блэкмана", "Линейное", "Быстрое ПФ", "2500.000", 12.5},
                {"Хана", "Линейное", "Быстрое ПФ", "250.000", 1.25}};
    std::vector<rig::Instance*> spectra;
    for (const auto& row : rows) {
        spectra.push_back(&Narrow("Синус", "Синус сдвинутый"));
        spectra.back()->Set(u"FunctionType", QString::fromUtf8(row.window));
        spectra.back()->Set(u"AverageType", QString::fromUtf8(row.averaging));
        spectra.back()->Set(u"AnalysisType", QString::fromUtf8(row.analysis));
        spectra.back()->Set(u"FreqRange", QString::fromUtf8(row.range));
    }
    rig::Instance& integrated = Narrow("Синус", "Синус сдвинутый");
    integrated.Set(u"CalcType", QStringLiteral("Интегрирование"));
    rig_.Run(true);
    Settle(2000);
    for (std::size_t n = 0; n < spectra.size(); ++n) {
        SCOPED_TRACE(n);
        rig::Instance& c = *spectra[n];
        const auto k = static_cast<std::size_t>(1000 / rows[n].spacing);
        const std::vector<float> f = Last(c, kSeriesPin);
        ASSERT_EQ(f.size(), 1000u);
        EXPECT_FLOAT_EQ(f[k], 1000.0f);
        EXPECT_FLOAT_EQ(f[1], static_cast<float>(rows[n].spacing));
        EXPECT_NEAR(Last(c, kCoherencePin)[k], 1.0, 1e-4);
        EXPECT_NEAR(Last(c, kPhasePin)[k], -kShift, 0.1);
        const std::complex<double> h(Last(c, kTransferRealPin)[k], Last(c, kTransferImaginaryPin)[k]);
        EXPECT_NEAR(std::abs(h), 2.0, 2e-3);
        EXPECT_NEAR(std::arg(h) * 180 / kPi, -kShift, 0.1);
        // The cross powers of the sine's lines add up to A1 A2 / 2, in phase with the shift.
        const std::vector<float> power = Last(c, kSpectrumPin), re = Last(c, kRealPin), im = Last(c, kImaginaryPin);
        double sum = 0;
        for (std::size_t i = k - 4; i <= k + 4; ++i)
            sum += power[i];
        EXPECT_NEAR(sum, 1.0, 1e-2);
        EXPECT_NEAR(std::atan2(im[k], re[k]) * 180 / kPi, -kShift, 0.1);
    }
    const std::size_t k = 80;
    // Both channels integrated: the cross power falls by (2π 1000)², the phase stays.
    const std::vector<float> plain = Last(*spectra[0], kSpectrumPin), less = Last(integrated, kSpectrumPin);
    ASSERT_EQ(less.size(), plain.size());
    EXPECT_NEAR(less[k] * std::pow(2 * kPi * 1000, 2) / plain[k], 1.0, 1e-3);
    EXPECT_NEAR(Last(integrated, kPhasePin)[k], -kShift, 0.1);
}

TEST_F(CrossSignal, DelayedNoiseIsCoherentAndIndependentNoiseIsNot) {
    rig::Instance& delayed = Narrow("Шум", "Шум запаздывающий");
    rig::Instance& independent = Narrow("Шум", "Другой шум");
    for (rig::Instance* c : {&delayed, &independent})
        c->Set(u"AverageTime", 2.0f);
    rig_.Run(true);
    Settle(3000);
    const std::vector<float> coherence = Last(delayed, kCoherencePin), phase = Last(delayed, kPhasePin);
    const std::vector<float> hre = Last(delayed, kTransferRealPin), him = Last(delayed, kTransferImaginaryPin);
    ASSERT_EQ(coherence.size(), 1000u);
    for (std::size_t k = 10; k < 1000; k += 10) {
        SCOPED_TRACE(k);
        // A delay of d samples: H12 = 0.5 e^(-2πi k d / 2048); the segments' ends cost a little coherence.
        EXPECT_GT(coherence[k], 0.99);
        EXPECT_NEAR(std::abs(std::complex<double>(hre[k], him[k])), 0.5, 0.01);
        const double expected = std::remainder(-360.0 * static_cast<double>(k * kDelay) / 2048, 360);
        EXPECT_NEAR(std::remainder(phase[k] - expected, 360), 0, 1.0);
    }
    const std::vector<float> low = Last(independent, kCoherencePin);
    ASSERT_EQ(low.size(), 1000u);
    EXPECT_LT(std::accumulate(low.begin() + 1, low.end(), 0.0) / 999, 0.1);
    EXPECT_LT(*std::max_element(low.begin() + 1, low.end()), 0.4);
}

TEST_F(CrossSignal, TheOctaveBandCrossPowersAddUpToTheTotal) {
    const char* types[] = {"1/1-октавный", "1/3-октавный", "1/12-октавный", "1/24-октавный"};
    std::vector<rig::Instance*> spectra;
    for (const char* type : types) {
        spectra.push_back(&Spectrum("JOV.DVSpectr.1", "Шум", "Шум удвоенный"));
        spectra.back()->Set(u"Type", QString::fromUtf8(type));
    }
    rig::Instance& independent = Spectrum("JOV.DVSpectr.1", "Шум", "Другой шум");
    independent.Set(u"Type", QStringLiteral("1/1-октавный"));
    independent.Set(u"AverageTime", 5.0f);
    rig::Instance& tone = Spectrum("JOV.DVSpectr.1", "Синус", "Синус сдвинутый");
    tone.Set(u"SpectrView", QStringLiteral("Логарифмическое (дБ)"));
    rig_.Run(true);
    Settle(5500);
    std::size_t previous = 0;
    for (std::size_t n = 0; n < spectra.size(); ++n) {
        SCOPED_TRACE(types[n]);
        rig::Instance& c = *spectra[n];
        const std::vector<float> bands = Last(c, kSpectrumPin), coherence = Last(c, kCoherencePin);
        ASSERT_GT(bands.size(), previous);
        previous = bands.size();
        ASSERT_EQ(Last(c, kBandSeriesPin).size(), bands.size());
        // x2 = 2 x1: the cross power is twice the first channel's power, 2 x 0.5².
        EXPECT_NEAR(Db(std::accumulate(bands.begin(), bands.end(), 0.0) / 0.5), 0, 0.2);
        for (std::size_t i = 0; i < bands.size(); ++i) {
            EXPECT_NEAR(coherence[i], 1.0, 1e-3) << i;
            EXPECT_NEAR(Last(c, kPhasePin)[i], 0, 0.1) << i;
        }
    }
    const std::vector<float> series = Last(independent, kBandSeriesPin), low = Last(independent, kCoherencePin);
    ASSERT_EQ(low.size(), series.size());
    for (std::size_t i = 0; i < low.size(); ++i)
        if (series[i] >= 250) {
            EXPECT_LT(low[i], 0.05) << series[i];
        }
    // The 1 kHz band of the tones: A1 A2 / 2 = 1, that is 0 dB, shifted by the phase of the copy.
    const std::vector<float> bandsOfTone = Last(tone, kBandSeriesPin);
    const auto at = std::find(bandsOfTone.begin(), bandsOfTone.end(), 1000.0f);
    ASSERT_NE(at, bandsOfTone.end());
    const auto i = static_cast<std::size_t>(at - bandsOfTone.begin());
    EXPECT_NEAR(Last(tone, kSpectrumPin)[i], 0, 0.01);
    EXPECT_NEAR(Last(tone, kPhasePin)[i], -kShift, 0.1);
}

TEST_F(CrossSignal, BadInputSendsNothingStale) {
    rig::Instance& silence = Narrow("Тишина", "Синус");
    rig::Instance& constant = Narrow("Постоянное", "Постоянное");
    rig::Instance& unequal = Narrow("Шум", "Половинная частота");
    rig::Instance& octaveUnequal = Spectrum("JOV.DVSpectr.1", "Шум", "Половинная частота");
    rig::Instance& lost = Narrow("Шум", "Другой шум");
    rig::Instance& octaveLost = Spectrum("JOV.DVSpectr.1", "Шум", "Другой шум");
    rig_.Run(true);
    Settle(1500);
    // Nothing to relate: no power, no coherence, no transfer, rather than numbers made of nothing.
    for (rig::Instance* c : {&silence, &constant}) {
        for (std::int32_t pin : {kSpectrumPin, kCoherencePin, kTransferRealPin, kTransferImaginaryPin, kPhasePin}) {
            const std::vector<float> values = Last(*c, pin);
            ASSERT_EQ(values.size(), 1000u) << pin;
            EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return v == 0; })) << pin;
        }
    }
    EXPECT_EQ(unequal.Last(kSpectrumPin), nullptr);
    EXPECT_EQ(octaveUnequal.Last(kSpectrumPin), nullptr);

    ASSERT_FALSE(lost.SentOn(kSpectrumPin).empty());
    ASSERT_FALSE(octaveLost.SentOn(kSpectrumPin).empty());
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(IdOf(QStringLiteral("Другой шум"))));
    Settle(200);
    const std::size_t before = lost.SentOn(kSpectrumPin).size(), octaveBefore = octaveLost.SentOn(kSpectrumPin).size();
    Settle(2000);
    EXPECT_EQ(lost.SentOn(kSpectrumPin).size(), before);
    EXPECT_EQ(octaveLost.SentOn(kSpectrumPin).size(), octaveBefore);
}

// The record input: the unit writes its next result to the file, a line per band.
TEST_F(CrossSignal, ARecordedResultIsWrittenAsText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rig::Instance& c = Spectrum("JOV.DVSpectr.1", "Синус", "Синус сдвинутый");
    c.Set(u"FileName", dir.filePath(QStringLiteral("взаимный")));
    rig_.Run(true);
    Settle(1500);
    c.SendInt(4, 1);
    Settle(500);
    QFile file(dir.filePath(QStringLiteral("взаимный.dtu")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(static_cast<std::size_t>(lines.size()), Last(c, kBandSeriesPin).size() + 1);
    const auto band =
        std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(u"1000\t"); });
    ASSERT_NE(band, lines.end());
    EXPECT_NEAR(band->split(u'\t')[4].toDouble(), -kShift, 0.1);
}

// The averager alone: a pair whose level doubles. Segments of 8 samples advance by 4, and a pattern of period 4 makes
// every segment wholly before or after the step alike, so that each average has a closed form in the segments' powers.
TEST(CrossAverage, LinearForgetsAfterItsSegmentsAndExponentialByTheirWeight) {
    const std::vector<float> pattern = {1, 0, -1, 0.5f};
    std::vector<float> x;
    x.reserve(200);
    for (int i = 0; i < 200; ++i)
        x.push_back(pattern[static_cast<std::size_t>(i % 4)] * (i < 40 ? 1.0f : 2.0f));
    const std::size_t averages = 4;
    tv::units::cross::CrossAverage linear(8, tv::estimators::Window::Hann, averages, false);
    tv::units::cross::CrossAverage exponential(8, tv::estimators::Window::Hann, averages, true);
    std::vector<double> gaps;  // of the exponential average from the new level, segment by segment
    double before = 0, after = 0;
    for (std::size_t end = 8; end <= x.size(); end += 4) {
        const std::span<const float> step =
            std::span<const float>(x).subspan(end - (end == 8 ? 8 : 4), end == 8 ? 8 : 4);
        ASSERT_TRUE(linear.Push(step, step));
        ASSERT_TRUE(exponential.Push(step, step));
        const double power = std::accumulate(linear.First().begin(), linear.First().end(), 0.0);
        if (end == 8) before = power;
        // Segments start every 4 samples; the last 4 of them lie wholly after the step once the newest starts at 52.
        if (end >= 52 + 8) after = power;
        if (end > 52 + 8) {
            EXPECT_DOUBLE_EQ(power, after);
            gaps.push_back(std::accumulate(exponential.First().begin(), exponential.First().end(), 0.0) - after);
        }
        EXPECT_NEAR(std::abs(linear.Cross()[1]), linear.First()[1], 1e-6 * linear.First()[1]);  // one signal twice
    }
    EXPECT_NEAR(after / before, 4, 1e-9);
    ASSERT_GE(gaps.size(), 10u);
    for (std::size_t j = 1; j < 10; ++j)
        EXPECT_NEAR(gaps[j] / gaps[j - 1], 1 - 1.0 / averages, 1e-9) << j;
}

}  // namespace
