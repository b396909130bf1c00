// The pulse estimators on pulses whose figures follow from the definitions by hand: a rectangular pulse of ten
// samples on a baseline, where every crossing falls between two known samples.
#include "suite/units/estimators/pulses.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace est = tv::estimators;

// Baseline 1, a dip of 0.5 at sample 3, and `height` over samples 10 .. 19.
std::vector<float> Rectangle(float height) {
    std::vector<float> x(30, 1.0f);
    x[3] = 0.5f;
    for (std::size_t i = 10; i < 20; ++i)
        x[i] = 1.0f + height;
    return x;
}

TEST(Pulses, ARectangleHasItsFiguresByHand) {
    const double rate = 1000, dt = 1 / rate;
    const std::vector<float> x = Rectangle(3);
    const auto f = est::PulseOf(x, est::Impact{12, 1, {1.0, 0.0}, 0.0}, rate);
    ASSERT_TRUE(f.has_value());
    EXPECT_DOUBLE_EQ(f->amplitude, 3);
    // A crossing of the fraction p lies p of a sample before the first sample of the pulse and after its last.
    EXPECT_NEAR(f->width50, 10 * dt, 1e-12);
    EXPECT_NEAR(f->width10, 10.8 * dt, 1e-12);
    EXPECT_NEAR(f->width0, 11 * dt, 1e-12);
    EXPECT_NEAR(f->arrival, 9.5 * dt, 1e-12);
    EXPECT_NEAR(f->rise, 0.8 * dt, 1e-12);
    EXPECT_NEAR(f->fall, 0.8 * dt, 1e-12);
    EXPECT_NEAR(f->integral, 3 * 10 * dt, 1e-12);
    EXPECT_GT(f->integral2, 0);
    EXPECT_DOUBLE_EQ(f->dip, -0.5);

    // Below the baseline, found as such: the amplitude takes the sign, the widths stay.
    const std::vector<float> down = Rectangle(-3);
    const auto g = est::PulseOf(down, est::Impact{10, -1, {1.0, 0.0}, 0.0}, rate);
    ASSERT_TRUE(g.has_value());
    EXPECT_DOUBLE_EQ(g->amplitude, -3);
    EXPECT_NEAR(g->width50, 10 * dt, 1e-12);
    EXPECT_NEAR(g->integral, -3 * 10 * dt, 1e-12);
}

TEST(Pulses, AnImpactIsTheFirstSampleOutOfTheNoise) {
    const struct {
        const char* name;
        float height;
        est::PulseThreshold threshold;
        std::optional<std::size_t> index;
        int polarity;
    } table[] = {
        {"adaptive on a quiet baseline", 3, {}, 10, 1},
        {"either side", -3, {}, 10, -1},
        {"only above", -3, {.positiveOnly = true}, std::nullopt, 0},
        {"absolute below the height", 3, {.adaptive = false, .absolute = 2.5}, 10, 1},
        {"absolute above it", 3, {.adaptive = false, .absolute = 3.5}, std::nullopt, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        std::vector<float> x = Rectangle(row.height);
        x[3] = 1.0f;  // no dip: the noise before the pulse is exactly 0
        // Up to the pulse's end: the return from a flat pulse is a step of its own.
        const auto impact = est::FindImpact(std::span<const float>(x).first(20), 0, 5, row.threshold);
        ASSERT_EQ(impact.has_value(), row.index.has_value());
        if (!impact) continue;
        EXPECT_EQ(impact->index, *row.index);
        EXPECT_EQ(impact->polarity, row.polarity);
        EXPECT_DOUBLE_EQ(impact->noise.baseline, 1);
    }
    // Without a pulse nothing is found, and a stretch shorter than the noise looks at nothing.
    EXPECT_FALSE(est::FindImpact(std::vector<float>(30, 1.0f), 0, 5, {}).has_value());
    EXPECT_FALSE(est::FindImpact(Rectangle(3), 0, 40, {}).has_value());
}

}  // namespace
