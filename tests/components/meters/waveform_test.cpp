// The Butterworth stages of the vibration meters alone: the steady gain on a tone against the closed form of the
// bilinear-transformed filter, |H| = 1 / sqrt(1 + r^(2N)) with r = tan(pi f / rate) / tan(pi fc / rate) for the
// low-pass stage and its inverse for the high-pass one, down to cut-offs far below the rate.
#include "suite/units/estimators/waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using tv::estimators::Butterworth;

TEST(Waveform, ButterworthGainFollowsTheClosedForm) {
    const struct {
        Butterworth::Kind kind;
        double cutoff, frequency, rate, seconds;
    } cases[] = {
        {Butterworth::Kind::LowPass, 1000, 500, 25000, 0.2},  {Butterworth::Kind::LowPass, 1000, 1000, 25000, 0.2},
        {Butterworth::Kind::LowPass, 1000, 2000, 25000, 0.2}, {Butterworth::Kind::HighPass, 10, 10, 25000, 2},
        {Butterworth::Kind::HighPass, 10, 32, 1024, 2},       {Butterworth::Kind::HighPass, 0.5, 1, 25000, 30},
    };
    constexpr int kOrder = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequency);
        Butterworth filter;
        ASSERT_TRUE(filter.Design(c.kind, kOrder, c.cutoff, c.rate));
        const auto n = static_cast<std::size_t>(c.seconds * c.rate);
        // The RMS over the last whole periods, once the start has died away.
        const auto tail = static_cast<std::size_t>(std::round(c.rate / c.frequency) * 4);
        double power = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const double y = filter.Run(std::sin(2 * std::numbers::pi * c.frequency * static_cast<double>(k) / c.rate));
            if (k >= n - tail) power += y * y;
        }
        const double gain = std::sqrt(2 * power / static_cast<double>(tail));
        double r = std::tan(std::numbers::pi * c.frequency / c.rate) / std::tan(std::numbers::pi * c.cutoff / c.rate);
        if (c.kind == Butterworth::Kind::HighPass) r = 1 / r;
        EXPECT_NEAR(gain, 1 / std::sqrt(1 + std::pow(r, 2 * kOrder)), 2e-3);
    }
}

TEST(Waveform, ACutoffOutsideTheRateDesignsNothing) {
    Butterworth filter;
    for (const double cutoff : {0.0, -1.0, 500.0, 600.0})
        EXPECT_FALSE(filter.Design(Butterworth::Kind::LowPass, 4, cutoff, 1000)) << cutoff;
    EXPECT_TRUE(filter.Empty());
    EXPECT_EQ(filter.Run(0.25), 0.25);
}

}  // namespace
