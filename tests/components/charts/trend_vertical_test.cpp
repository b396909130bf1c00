// The trend and vertical charts on the rig with the suite's trend and vertical graphs inside them.
#include "tests/components/charts/hosted.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using namespace charts_test;

// Feeds the pins and properties of both charts and checks what arrives in the graph each one
// hosts, read back by property number. The graph is made by the first paint or array, so the tests
// call Shot or send an array before they fetch it with Hosted. Samples asks the trend for its
// count through method 17, and gives -1 when the answer is no integer, which no real count equals.
std::int32_t Samples(tv::Control* trend) {
    tv::Variant r;
    trend->Invoke(17, tv::InvokeKind::Method, {}, &r);
    return r.ToInt32().value_or(-1);
}

TEST(TrendChart, ArraysBeforeTheFirstPaintAreKept) {
    rig::Rig rig;
    rig::Instance* c = rig.Create(u"JOV.Graph.1", true);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Pins().size(), 8u);
    EXPECT_EQ(Hosted(c->Operator()), nullptr) << "made at the first paint or array";
    rig.Run(true);
    c->SendFloats(1, {1, 2, 3});
    tv::Control* trend = Hosted(c->Operator());
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(Samples(trend), 3);
    EXPECT_TRUE(trend->IsWindowEnabled());
    // The empty array adds nothing, while a NaN still takes a place as a sample: 3 + 0 + 2 = 5.
    c->SendFloats(1, {});
    c->SendFloats(1, {std::nanf(""), 4});
    EXPECT_EQ(Samples(trend), 5);
    EXPECT_FALSE(c->Shot().isNull());
}

TEST(TrendChart, AxisGoesOnlyWhenItsEndLiesAboveItsStart) {
    rig::Rig rig;
    rig::Instance* c = rig.Create(u"JOV.Graph.1", true);
    ASSERT_NE(c, nullptr);
    // Painting is what makes the trend here, as no array is sent before Hosted looks for it.
    c->Shot();
    tv::Control* trend = Hosted(c->Operator());
    ASSERT_NE(trend, nullptr);
    rig.Run(true);
    const double end = Read(trend, 21).ToDouble().value();
    c->SendDouble(2, end + 1);  // start above the end: stored, not sent
    EXPECT_LT(Read(trend, 20).ToDouble().value(), end);
    c->SendDouble(4, 1.0 / 1440);  // a new step, still no valid range
    EXPECT_NE(Read(trend, 22).ToDouble().value(), 1.0 / 1440);
    c->SendDouble(3, end + 2);  // now all three together
    // The start and step held back earlier go out now, because end + 2 lies above end + 1.
    EXPECT_EQ(Read(trend, 20), tv::Variant(end + 1));
    EXPECT_EQ(Read(trend, 21), tv::Variant(end + 2));
    EXPECT_EQ(Read(trend, 22), tv::Variant(1.0 / 1440));
    // Pins 5 to 7 change nothing.
    c->SendDouble(5, 7);
    c->SendInt(6, 1);
    c->SendInt(7, 1);
    EXPECT_EQ(Read(trend, 21), tv::Variant(end + 2));
    // Only the samples that the range holds at its step stay: one day at one minute.
    std::vector<float> block(1000, 1.0f);
    for (int i = 0; i < 5; ++i)
        c->SendFloats(1, block);
    // One day at 1/1440 of a day is 1440 steps, and both ends count, so 1441 of the 5000 samples
    // sent remain.
    EXPECT_EQ(Samples(trend), 1441);
}

TEST(VerticalChart, RangeFromTheIndexOrFromThePositions) {
    rig::Rig rig;
    rig::Instance* c = rig.Create(u"JOV.VerticalGraph.1", true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 220, 480));
    rig.Run(true);
    c->SendFloats(1, {3, 1, 4, 1, 5});
    tv::Control* v = Hosted(c->Operator());
    ASSERT_NE(v, nullptr) << "the first array makes the vertical graph";
    // Without positions the values stand at their indices: five values run from 0 to 4.
    EXPECT_EQ(Read(v, 20), tv::Variant(0.0));
    EXPECT_EQ(Read(v, 21), tv::Variant(4.0));
    EXPECT_EQ(Read(v, 22), tv::Variant(std::int32_t{5}));
    EXPECT_EQ(Read(v, 27), tv::Variant(4.0));
    // X autoscale fits the values.
    EXPECT_LT(Read(v, 23).ToDouble().value(), 1.0);
    EXPECT_GT(Read(v, 24).ToDouble().value(), 5.0);

    // Positions take over from the index, so both the range and the count of 3 follow them.
    c->SendFloats(2, {10, 20, 30});
    EXPECT_EQ(Read(v, 20), tv::Variant(10.0));
    EXPECT_EQ(Read(v, 21), tv::Variant(30.0));
    EXPECT_EQ(Read(v, 22), tv::Variant(std::int32_t{3}));
    // Seven values meet three positions, and the count stays at 3 instead of growing to 7.
    c->SendFloats(1, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(Read(v, 22), tv::Variant(std::int32_t{3})) << "positions once given stay";
    c->SendFloats(2, {});  // ignored
    EXPECT_EQ(Read(v, 21), tv::Variant(30.0));

    // Truncated toward zero; a NaN or a value beyond 32 bits gives the indefinite integer.
    constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();
    // The lowest 32-bit integer, -2147483648; -3e9 lies below it and so cannot be held.
    const struct {
        float in;
        std::int32_t out;
    } cursors[] = {{2.9f, 2}, {-2.9f, -2}, {-3e9f, kIndefinite}, {std::nanf(""), kIndefinite}};
    for (const auto& k : cursors) {
        c->Send(3, k.in);
        EXPECT_EQ(Read(v, 25), tv::Variant(k.out)) << k.in;
    }
    // Pins 4 and 5 leave the three points in place.
    c->SendInt(4, 1);
    c->SendInt(5, 1);
    EXPECT_EQ(Read(v, 22), tv::Variant(std::int32_t{3}));
    EXPECT_FALSE(c->Shot().isNull());
}

TEST(VerticalChart, AxisPropertiesGoAsMinimumAndMinimumPlusInterval) {
    rig::Rig rig;
    rig::Instance* c = rig.Create(u"JOV.VerticalGraph.1", true);
    ASSERT_NE(c, nullptr);
    c->Shot();
    tv::Control* v = Hosted(c->Operator());
    ASSERT_NE(v, nullptr);
    c->Set(u"MinAxisX", 1.0f);
    // The end is sent as a sum, not as the interval: 1 + 5 = 6 here, and 2 + 8 = 10 for Y.
    c->Set(u"IntervalAxisX", 5.0f);
    EXPECT_EQ(Read(v, 23), tv::Variant(1.0));
    EXPECT_EQ(Read(v, 24), tv::Variant(6.0));
    c->Set(u"MinAxisY", 2.0f);
    c->Set(u"IntervalAxisY", 8.0f);
    EXPECT_EQ(Read(v, 26), tv::Variant(2.0));
    EXPECT_EQ(Read(v, 27), tv::Variant(10.0));
}

}  // namespace
