// The AM, FM, saw and noise generators with the real generator unit, measured on the channel they announce: the
// spectrum lines of both modulations against their closed forms, the frequency deviation, the saw's period, range and
// slope and its single period, the noise's RMS level and the shape of its spectrum.
#include "tests/components/generators/generator_output.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

using namespace generator_output;
using Settings = std::vector<std::pair<const char16_t*, tv::Variant>>;

constexpr double kPi = std::numbers::pi;

// The amplitude of the component at `frequency`, over a window that holds whole periods of it.
double Amplitude(const std::vector<float>& x, double frequency) {
    std::complex<double> sum = 0;
    for (std::size_t n = 0; n < x.size(); ++n)
        sum += static_cast<double>(x[n]) * std::polar(1.0, -2 * kPi * frequency * static_cast<double>(n) / kRate);
    return 2 * std::abs(sum) / static_cast<double>(x.size());
}

// Where x rises through `level`, interpolated between samples: along a straight line, or, for smooth signals, along
// the cubic through the four samples around the crossing.
std::vector<double> RisingCrossings(const std::vector<float>& x, double level, bool smooth = false) {
    std::vector<double> at;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (!(x[i - 1] < level && x[i] >= level)) continue;
        double t = (level - x[i - 1]) / (x[i] - x[i - 1]);
        if (smooth && i >= 2 && i + 1 < x.size()) {
            // Lagrange's cubic through samples -1, 0, 1, 2 (x[i - 2] .. x[i + 1]), solved by Newton's steps from t.
            const double a = x[i - 2], b = x[i - 1], c = x[i], d = x[i + 1];
            const auto p = [&](double u) {
                return -a * u * (u - 1) * (u - 2) / 6 + b * (u + 1) * (u - 1) * (u - 2) / 2 -
                       c * (u + 1) * u * (u - 2) / 2 + d * (u + 1) * u * (u - 1) / 6 - level;
            };
            for (int step = 0; step < 8; ++step) {
                const double h = 1e-6, slope = (p(t + h) - p(t - h)) / (2 * h);
                if (slope == 0) break;
                t -= p(t) / slope;
            }
        }
        at.push_back(static_cast<double>(i - 1) + t);
    }
    return at;
}

double MeanFrequency(const std::vector<double>& crossings) {
    return crossings.size() < 2 ? 0
                                : static_cast<double>(crossings.size() - 1) * kRate / (crossings.back() - crossings[0]);
}

double Rms(const std::vector<float>& x) {
    const double power = std::accumulate(x.begin(), x.end(), 0.0, [](double s, float v) { return s + double{v} * v; });
    return std::sqrt(power / static_cast<double>(x.size()));
}

// The power spectrum averaged over Hann-windowed segments of 256 samples: bin k is k · rate / 256.
std::vector<double> PowerSpectrum(const std::vector<float>& x) {
    constexpr std::size_t kSegment = 256;
    std::vector<double> power(kSegment / 2 + 1, 0.0), window(kSegment);
    std::vector<std::complex<double>> turn(kSegment);
    for (std::size_t n = 0; n < kSegment; ++n) {
        window[n] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(n) / kSegment);
        turn[n] = std::polar(1.0, -2 * kPi * static_cast<double>(n) / kSegment);
    }
    for (std::size_t start = 0; start + kSegment <= x.size(); start += kSegment)
        for (std::size_t k = 0; k < power.size(); ++k) {
            std::complex<double> sum = 0;
            for (std::size_t n = 0; n < kSegment; ++n)
                sum += window[n] * double{x[start + n]} * turn[k * n % kSegment];
            power[k] += std::norm(sum);
        }
    return power;
}

double BinOf(double frequency) {
    return frequency * 256 / kRate;
}

// The power between two frequencies, from the bins whose centres lie between them.
double BandPower(const std::vector<double>& power, double from, double to) {
    double sum = 0;
    for (std::size_t k = 1; k + 1 < power.size(); ++k)
        if (static_cast<double>(k) >= BinOf(from) && static_cast<double>(k) <= BinOf(to)) sum += power[k];
    return sum;
}

// Geometric over arithmetic mean of the bins between two frequencies: 1 for a flat spectrum.
double Flatness(const std::vector<double>& power, double from, double to) {
    double logs = 0, sum = 0;
    int count = 0;
    for (std::size_t k = 1; k + 1 < power.size(); ++k)
        if (static_cast<double>(k) >= BinOf(from) && static_cast<double>(k) <= BinOf(to)) {
            logs += std::log(power[k]);
            sum += power[k];
            ++count;
        }
    return count > 0 ? std::exp(logs / count) / (sum / count) : 0;
}

class WaveSignal : public GeneratorOutputTest {
protected:
    // A generator set up, switched on and running, and the channel it announced.
    std::int32_t Play(const char* progId, const Settings& settings) {
        rig::Instance& c = Make(progId);
        current_ = &c;
        for (const auto& [name, value] : settings)
            c.Set(name, value);
        c.Set(u"Activate", tv::VBool(true));
        return Start(c);
    }
    void Stop() {
        rig_.Run(false);
        rig_.Destroy(current_);
        current_ = nullptr;
    }

    rig::Instance* current_ = nullptr;
};

TEST_F(WaveSignal, AmplitudeModulationHasItsCarrierAndSidebands) {
    struct Case {
        float carrier, modulation, level, depth;
    };
    for (const Case& k : {Case{2000, 10, 0.5f, 0.3f}, Case{1000, 3, 2, 1}, Case{440, 25, 1, 0.05f}}) {
        const std::int32_t id = Play("JOV.GeneratorAM.1", {{u"CentralFrequency", k.carrier},
                                                           {u"ModFrequency", k.modulation},
                                                           {u"Level", k.level},
                                                           {u"Depth", k.depth}});
        ASSERT_NE(id, 0);
        Wait(1500);
        const std::vector<float> x = Newest(id, 1);
        // L (1 + m sin ωm t) sin ωc t = L sin ωc t + (m L / 2) (cos (ωc - ωm) t - cos (ωc + ωm) t).
        // The depth measured is twice a sideband over the carrier.
        const double carrier = Amplitude(x, k.carrier);
        EXPECT_NEAR(carrier, k.level, 1e-3 * k.level);
        for (double side : {k.carrier - k.modulation, k.carrier + k.modulation})
            EXPECT_NEAR(2 * Amplitude(x, side) / carrier, k.depth, 2e-3) << k.carrier << " " << side;
        EXPECT_LT(Amplitude(x, k.carrier + 2 * k.modulation), 1e-3 * k.level);

        Stop();
    }
}

TEST_F(WaveSignal, FrequencyModulationFollowsBesselsLinesAndDeviates) {
    struct Case {
        float carrier, modulation, level, depth;
    };
    // Index β = depth · carrier / modulation frequency: 1, 2.4 (the carrier nearly vanishes) and 0.5.
    for (const Case& k : {Case{1000, 50, 1, 0.05f}, Case{2000, 20, 0.5f, 0.024f}, Case{3000, 100, 2, 1 / 60.0f}}) {
        const std::int32_t id = Play("JOV.GeneratorCHM.1", {{u"CentralFrequency", k.carrier},
                                                            {u"ModFrequency", k.modulation},
                                                            {u"Level", k.level},
                                                            {u"Depth", k.depth}});
        ASSERT_NE(id, 0);
        Wait(1500);
        const std::vector<float> x = Newest(id, 1);
        const double deviation = double{k.depth} * k.carrier, beta = deviation / k.modulation;
        for (int n = -3; n <= 3; ++n)
            EXPECT_NEAR(Amplitude(x, k.carrier + n * k.modulation),
                        k.level * std::fabs(std::cyl_bessel_j(std::abs(n), beta)), 2e-3 * k.level)
                << k.carrier << " line " << n;

        // Periods from crossing to crossing: their frequencies sweep fc ± Δf, and average to fc.
        const std::vector<double> crossings = RisingCrossings(x, 0, true);
        EXPECT_NEAR(MeanFrequency(crossings), k.carrier, 0.5);
        double highest = 0, lowest = 1e9;
        for (std::size_t i = 1; i < crossings.size(); ++i) {
            const double f = kRate / (crossings[i] - crossings[i - 1]);
            highest = std::max(highest, f);
            lowest = std::min(lowest, f);
        }
        EXPECT_NEAR(highest - k.carrier, deviation, 0.02 * deviation);
        EXPECT_NEAR(k.carrier - lowest, deviation, 0.02 * deviation);
        Stop();
    }
}

TEST_F(WaveSignal, TheSawHasItsPeriodRangeAndSlope) {
    struct Case {
        const char16_t* type;
        float frequency, level, shift;
        double slope;   // |change| per sample in units of level · frequency / rate
        int direction;  // of the steps: up, down, or both
    };
    const Case cases[] = {
        {u"Нарастающий", 50, 2, 0.5f, 2, 1},
        {u"Ниспадающий", 125, 1, -1, 2, -1},
        {u"Треугольный", 10, 3, 0, 4, 0},
    };
    for (const Case& k : cases) {
        const std::int32_t id = Play("JOV.GeneratorSaw.1", {{u"Frequency", k.frequency},
                                                            {u"Level", k.level},
                                                            {u"Shift", k.shift},
                                                            {u"PilaType", QString::fromUtf16(k.type)}});
        ASSERT_NE(id, 0);
        Wait(1500);
        const std::vector<float> x = Newest(id, 1);
        const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
        const double step = k.slope * k.level * k.frequency / kRate;
        EXPECT_NEAR(*lo, k.shift - k.level, step + 1e-5);
        EXPECT_NEAR(*hi, k.shift + k.level, step + 1e-5);
        EXPECT_NEAR(MeanFrequency(RisingCrossings(x, k.shift)), k.frequency, 1e-3 * k.frequency);

        // Straight lines: every step but the jumps (or turns) has the same size, and the right sign.
        std::vector<double> steps;
        for (std::size_t i = 1; i < x.size(); ++i)
            steps.push_back(double{x[i]} - x[i - 1]);
        std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
        const double median = steps[steps.size() / 2];
        EXPECT_NEAR(k.direction != 0 ? median : std::fabs(median), k.direction < 0 ? -step : step, 1e-4);
        Stop();
    }
}

TEST_F(WaveSignal, ASawPlayedOnceRunsOnePeriodEachTimeItIsSwitchedOn) {
    const std::int32_t id =
        Play("JOV.GeneratorSaw.1",
             {{u"Frequency", 10.0f}, {u"Level", 1.0f}, {u"Shift", 0.5f}, {u"Cyclic", tv::VBool(false)}});
    ASSERT_NE(id, 0);
    const auto rests = [](const std::vector<float>& x) {
        return !x.empty() && std::all_of(x.begin(), x.end(), [](float v) { return v == 0.5f; });
    };
    Wait(300);
    EXPECT_TRUE(rests(Newest(id, 0.15))) << "after one period the saw rests at the shift";

    // Off and on again: a period once more, from its beginning, each time.
    constexpr std::size_t kPeriod = 2500;  // samples at 10 Hz
    for (int time = 0; time < 2; ++time) {
        current_->SendInt(7, 0);
        Wait(300);
        current_->SendInt(7, 1);
        Wait(1000);
        const std::vector<float> x = Newest(id, 1.2);
        const auto first = std::find_if(x.begin(), x.end(), [](float v) { return v != 0; });
        ASSERT_LT(first + kPeriod, x.end()) << "the saw started";
        const auto start = static_cast<std::size_t>(first - x.begin());
        EXPECT_NEAR(x[start], -0.5, 1e-5);
        EXPECT_NEAR(x[start + kPeriod / 2], 0.5, 1e-4);
        EXPECT_NEAR(x[start + kPeriod - 1], 1.5 - 2.0 / kPeriod, 1e-4);
        EXPECT_TRUE(rests({x.begin() + static_cast<std::ptrdiff_t>(start + kPeriod), x.end()}));
    }

    // Made cyclic, it repeats.
    current_->Set(u"Cyclic", tv::VBool(true));
    Wait(1000);
    EXPECT_NEAR(MeanFrequency(RisingCrossings(Newest(id, 0.8), 0.5)), 10, 1e-2);
    Stop();
}

TEST_F(WaveSignal, NoiseHasItsLevelAndTheSpectrumOfItsType) {
    constexpr float kStart = 500, kEnd = 4000, kLevel = 0.5f;
    struct Case {
        const char16_t* type;
        double rmsTolerance;
    };
    for (const Case& k :
         {Case{u"Белый", 0.01}, Case{u"Полосовой", 0.02}, Case{u"Розовый", 0.03}, Case{u"Детерминированный", 0.02}}) {
        const std::int32_t id = Play("JOV.GeneratorNoise.1", {{u"StartFrequency", kStart},
                                                              {u"EndFrequency", kEnd},
                                                              {u"Level", kLevel},
                                                              {u"Type", QString::fromUtf16(k.type)}});
        ASSERT_NE(id, 0);
        // Two periods of the deterministic noise; the others are as long.
        Wait(3000);
        const std::vector<float> x = Newest(id, 65536 / kRate);
        const QString type = QString::fromUtf16(k.type);
        EXPECT_NEAR(Rms(x), kLevel, k.rmsTolerance * kLevel) << type.toStdString();
        EXPECT_NEAR(std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size()), 0, 0.02 * kLevel);

        const std::vector<double> power = PowerSpectrum(x);
        const double total = BandPower(power, 0, kRate / 2);
        if (type == u"Белый") {
            EXPECT_GT(Flatness(power, 0, kRate / 2), 0.95);
        } else {
            // Inside the band and not outside it (a margin of a few bins for the window's skirts).
            const double margin = 2 * kRate / 256;
            EXPECT_LT(BandPower(power, 0, kStart - 2 * margin) + BandPower(power, kEnd + 2 * margin, kRate / 2),
                      1e-4 * total)
                << type.toStdString();
            if (type == u"Розовый") {
                // Power falling as 1/f: each octave holds the same power.
                const double octave = BandPower(power, 500, 1000);
                EXPECT_NEAR(BandPower(power, 1000, 2000) / octave, 1, 0.15);
                EXPECT_NEAR(BandPower(power, 2000, 4000) / octave, 1, 0.15);
            } else {
                EXPECT_GT(Flatness(power, kStart + margin, kEnd - margin), 0.9) << type.toStdString();
            }
        }
        Stop();
    }
}

TEST_F(WaveSignal, DeterministicNoiseRepeatsAndRandomNoiseDoesNot) {
    // Deterministic noise at 25 kHz repeats every 32768 samples, the power of two above one second.
    constexpr std::size_t kPeriod = 32768;
    const auto repeats = [&](const std::vector<float>& x) {
        return std::equal(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(x.size() - kPeriod),
                          x.begin() + static_cast<std::ptrdiff_t>(kPeriod));
    };
    std::int32_t id = Play("JOV.GeneratorNoise.1", {{u"Type", QStringLiteral("Детерминированный")}});
    ASSERT_NE(id, 0);
    Wait(3000);
    EXPECT_TRUE(repeats(Newest(id, 2.5)));
    // Switched on again, it starts from the same sample.
    current_->SendInt(6, 0);
    Wait(200);
    std::vector<float> x = Newest(id, 0.1);
    EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](float v) { return v == 0; }));
    const std::vector<float> before = Newest(id, 2.5);
    current_->SendInt(6, 1);
    Wait(1000);
    x = Newest(id, 1.1);
    const auto start = std::find_if(x.begin(), x.end(), [](float v) { return v != 0; });
    ASSERT_LT(start + 1000, x.end());
    const auto earlier = std::search(before.begin(), before.end(), start, start + 1000);
    EXPECT_NE(earlier, before.end()) << "the same samples as in the first run";
    Stop();

    id = Play("JOV.GeneratorNoise.1", {{u"Type", QStringLiteral("Полосовой")}});
    Wait(3000);
    EXPECT_FALSE(repeats(Newest(id, 2.5)));
    Stop();
}

TEST_F(WaveSignal, BadInputLeavesTheChannelFiniteAndInRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* progId;
        Settings settings;
        std::vector<std::pair<std::int32_t, float>> inputs;  // sent while running, past the setters' tolerance
    };
    const Case cases[] = {
        {"JOV.GeneratorAM.1", {{u"CentralFrequency", -50.0f}}, {{3, nan}, {5, inf}, {4, 1e30f}}},
        {"JOV.GeneratorCHM.1", {{u"Depth", 50.0f}}, {{3, 0}, {2, 1e9f}, {5, -inf}}},
        {"JOV.GeneratorSaw.1", {{u"Frequency", 0.0f}}, {{3, 1e30f}, {4, nan}, {6, inf}}},
        {"JOV.GeneratorSaw.1", {{u"Cyclic", tv::VBool(false)}}, {{2, -inf}, {2, -1e6f}}},
        // A band beyond the output's band, and one of no width.
        {"JOV.GeneratorNoise.1", {{u"Type", QStringLiteral("Розовый")}}, {{2, 2e4f}, {3, 3e4f}, {4, nan}}},
        {"JOV.GeneratorNoise.1", {{u"Type", QStringLiteral("Полосовой")}}, {{2, 0}, {3, 0}, {4, inf}}},
    };
    for (const Case& k : cases) {
        const std::int32_t id = Play(k.progId, k.settings);
        ASSERT_NE(id, 0);
        for (const auto& [pin, value] : k.inputs)
            current_->Send(pin, value);
        Wait(1500);
        const std::vector<float> x = Newest(id, 1);
        ASSERT_FALSE(x.empty());
        EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v) && std::fabs(v) <= 10; }))
            << k.progId;
        Stop();
    }

    // A band given backwards is the band between the two.
    const std::int32_t id =
        Play("JOV.GeneratorNoise.1",
             {{u"StartFrequency", 3000.0f}, {u"EndFrequency", 100.0f}, {u"Type", QStringLiteral("Полосовой")}});
    Wait(2500);
    const std::vector<double> power = PowerSpectrum(Newest(id, 2));
    const double total = BandPower(power, 0, kRate / 2);
    EXPECT_LT(BandPower(power, 3400, kRate / 2), 1e-4 * total);
    EXPECT_NEAR(BandPower(power, 100, 1550) / total, 0.5, 0.05);
    Stop();
}

}  // namespace
