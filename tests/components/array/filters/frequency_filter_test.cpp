// The array frequency filter through the real library: its band, its integration, its memory across arrays.
#include "tests/components/array/filters/dsp_fixture.h"

#include <algorithm>

using namespace dsp_test;

namespace {

constexpr const char* kProgId = "JOV.ArrayAnalyzerLPF.1";
constexpr double kRate = 25000;

class FrequencyFilterTest : public DspTest {
protected:
    rig::Instance& Filter(float fMin, float fMax, const QString& type = QStringLiteral("linear")) {
        rig::Instance& filter = Make(kProgId);
        filter.Set(u"fMin", fMin);
        filter.Set(u"fMax", fMax);
        filter.Set(u"filterType", type);
        return filter;
    }
    // The amplitude of the output to a sine of f Hz, over its last 0.2 s of 1 s.
    double Gain(rig::Instance& filter, double f) {
        filter.SendFloats(1, Sine(25000, f, kRate));
        const std::vector<float> y = LastFloats(filter, 2);
        EXPECT_EQ(y.size(), 25000u);
        return y.size() == 25000u ? TailAmplitude(y, 5000) : 0.0;
    }
};

TEST_F(FrequencyFilterTest, PinsDefaultsAndSettings) {
    rig::Instance& filter = Make(kProgId);
    ASSERT_EQ(filter.Pins().size(), 3u);
    const rig::PublishedPin& in = filter.Pins()[0];
    EXPECT_EQ(in.shortName, QStringLiteral("{ Y }"));
    EXPECT_EQ(in.description, QStringLiteral("Входной массив для фильтрации"));
    EXPECT_EQ(in.type, jov::PinType::IN_PARRAY);
    EXPECT_FALSE(in.flagA);
    const rig::PublishedPin& out = filter.Pins()[1];
    EXPECT_EQ(out.shortName, QStringLiteral("F{ Y }"));
    EXPECT_EQ(out.type, jov::PinType::OUT_PARRAY);
    EXPECT_EQ(out.kind, jov::kind::kFloatArray);
    EXPECT_TRUE(out.flagA && out.flagB);
    EXPECT_EQ(filter.Get(u"fMax")->ToFloat(), 100.0f);
    EXPECT_EQ(filter.Get(u"fMin")->ToFloat(), 10.0f);
    EXPECT_EQ(filter.Get(u"frequency")->ToFloat(), 25000.0f);
    EXPECT_EQ(filter.Get(u"filterType")->ToText(), QStringLiteral("linear"));
    EXPECT_TRUE(HelpString(filter).startsWith(QStringLiteral("Фильтрация массива_")));

    filter.Set(u"fMax", 2000.0f);
    filter.Set(u"fMin", 0.5f);
    filter.Set(u"frequency", 8000.0f);
    filter.Set(u"filterType", QStringLiteral("интегрирующий 2"));
    rig::Instance& loaded = Reopen(filter);
    EXPECT_EQ(loaded.Get(u"fMax")->ToFloat(), 2000.0f);
    EXPECT_EQ(loaded.Get(u"fMin")->ToFloat(), 0.5f);
    EXPECT_EQ(loaded.Get(u"frequency")->ToFloat(), 8000.0f);
    EXPECT_EQ(loaded.Get(u"filterType")->ToText(), QStringLiteral("интегрирующий 2"));
}

TEST_F(FrequencyFilterTest, TheBandFollowsTheButterworthHalves) {
    // Relative cut-offs below 0.01 give halves of order 2.
    const struct {
        float fMin, fMax;
        double f;
        double expected;
    } cases[] = {
        // Defaults, band-pass 10 to 100 Hz.
        {10, 100, 25,
         ButterworthGain(false, 2, 25 / kRate, 10 / kRate) * ButterworthGain(true, 2, 25 / kRate, 100 / kRate)},
        {10, 100, 1000,
         ButterworthGain(false, 2, 1000 / kRate, 10 / kRate) * ButterworthGain(true, 2, 1000 / kRate, 100 / kRate)},
        // fMin 0: a low-pass only; fMax 0: a high-pass only.
        {0, 100, 250, ButterworthGain(true, 2, 250 / kRate, 100 / kRate)},
        {100, 0, 50, ButterworthGain(false, 2, 50 / kRate, 100 / kRate)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fMin << " to " << c.fMax << " at " << c.f);
        rig::Instance& filter = Filter(c.fMin, c.fMax);
        rig_.Run(true);
        EXPECT_NEAR(Gain(filter, c.f), c.expected, 2e-3 + 1e-2 * c.expected);
        EXPECT_EQ(filter.Last(2)->label, HelpString(filter));
        rig_.Run(false);
    }

    // fMax not above fMin: band-stop, which passes both ends and takes away the middle.
    rig::Instance& stop = Filter(400, 40);
    rig_.Run(true);
    EXPECT_GT(Gain(stop, 5), 0.95);
    EXPECT_GT(Gain(stop, 5000), 0.95);
    EXPECT_LT(Gain(stop, 125), 0.4);
    rig_.Run(false);

    // Both 0 or below: the input is passed unchanged.
    rig::Instance& none = Filter(0, -5);
    rig_.Run(true);
    const std::vector<float> x{1, -2, 3.5f, 4};
    none.SendFloats(1, x);
    EXPECT_EQ(LastFloats(none, 2), x);
}

TEST_F(FrequencyFilterTest, MemoryRunsAcrossArraysAndEachRunStartsFromRest) {
    rig::Instance& filter = Filter(10, 100);
    const std::vector<float> x = Sine(3000, 40, kRate);
    rig_.Run(true);
    filter.SendFloats(1, x);
    const std::vector<float> first = LastFloats(filter, 2);
    filter.SendFloats(1, x);
    const std::vector<float> second = LastFloats(filter, 2);
    EXPECT_NE(first, second);

    // The two halves of an array, sent one after the other, give the whole array's result.
    rig_.Run(false);
    rig_.Run(true);
    filter.SendFloats(1, std::vector<float>(x.begin(), x.begin() + 1200));
    std::vector<float> joined = LastFloats(filter, 2);
    filter.SendFloats(1, std::vector<float>(x.begin() + 1200, x.end()));
    const std::vector<float> rest = LastFloats(filter, 2);
    joined.insert(joined.end(), rest.begin(), rest.end());
    EXPECT_EQ(joined, first);
}

TEST_F(FrequencyFilterTest, SettersWhileRunningRefilterTheKeptArray) {
    rig::Instance& filter = Filter(10, 100);
    const std::vector<float> x = Sine(4000, 40, kRate);
    filter.SendFloats(1, x);  // stopped: no band yet, nothing to send
    EXPECT_TRUE(filter.SentOn(2).empty());
    filter.Set(u"fMin", 20.0f);
    EXPECT_TRUE(filter.SentOn(2).empty());

    rig_.Run(true);
    filter.SendFloats(1, x);
    filter.ClearSent();
    filter.Set(u"fMin", 30.0f);
    ASSERT_EQ(filter.SentOn(2).size(), 1u);
    filter.Set(u"filterType", QStringLiteral("интегрирующий"));
    ASSERT_EQ(filter.SentOn(2).size(), 2u);
    filter.Set(u"frequency", 20000.0f);
    ASSERT_EQ(filter.SentOn(2).size(), 3u);
    // The band stays a band-pass with the new lower frequency, at the new rate, from rest, and integrated.
    rig::Instance& fresh = Filter(30, 100, QStringLiteral("интегрирующий"));
    fresh.Set(u"frequency", 20000.0f);
    rig_.Run(false);
    rig_.Run(true);
    fresh.SendFloats(1, x);
    EXPECT_EQ(LastFloats(filter, 2), LastFloats(fresh, 2));
}

// The design is made anew from `fMin` and `fMax` at the new rate: at 150 Hz a cut-off of 100 Hz lies beyond half the
// rate and the design takes a lower one, which a return to 25 kHz does not keep (docs/mends.md).
TEST_F(FrequencyFilterTest, ARateChangeRedesignsAPlainLowPass) {
    const struct { float from, to; } cases[] = {{kRate, 1000}, {150, kRate}};
    for (const auto& c : cases) {
        rig::Instance& filter = Filter(0, 100);
        filter.Set(u"frequency", c.from);
        rig::Instance& fresh = Filter(0, 100);
        fresh.Set(u"frequency", c.to);
        rig_.Run(true);
        const std::vector<float> x = Sine(2000, 60, c.to);
        filter.SendFloats(1, x);
        filter.Set(u"frequency", c.to);
        fresh.SendFloats(1, x);
        EXPECT_EQ(LastFloats(filter, 2), LastFloats(fresh, 2)) << c.from << " Hz to " << c.to << " Hz";
        rig_.Run(false);
    }
}

TEST_F(FrequencyFilterTest, Integration) {
    // Once: the trapezoid at 50 Hz, cot(pi f / fs) / (2 fs) of the filtered sine; the DC removers pass 50 Hz whole.
    rig::Instance& plain = Filter(10, 100);
    rig::Instance& once = Filter(10, 100, QStringLiteral("интегрирующий"));
    rig_.Run(true);
    const std::vector<float> x = Sine(250000, 50, kRate);
    plain.SendFloats(1, x);
    once.SendFloats(1, x);
    const double ratio = TailAmplitude(LastFloats(once, 2), 5000) / TailAmplitude(LastFloats(plain, 2), 5000);
    const double expected = 1 / std::tan(std::numbers::pi * 50 / kRate) / (2 * kRate);
    EXPECT_NEAR(ratio, expected, 2e-3 * expected);

    // Twice, on a constant: the DC removers drive the output back to 0 within 20 s.
    rig::Instance& twice = Filter(0, 0, QStringLiteral("интегрирующий 2"));
    rig_.Run(false);
    rig_.Run(true);
    twice.SendFloats(1, std::vector<float>(500000, 1.0f));
    const std::vector<float> y = LastFloats(twice, 2);
    ASSERT_EQ(y.size(), 500000u);
    EXPECT_GT(*std::max_element(y.begin(), y.end()), 0.01f);
    EXPECT_NEAR(y.back(), 0.0f, 1e-5);

    // A chain that failed at a bad rate is built again with the next rate, as the band is.
    rig::Instance& late = Filter(10, 100, QStringLiteral("интегрирующий"));
    late.Set(u"frequency", 0.0f);
    rig::Instance& fresh = Filter(10, 100, QStringLiteral("интегрирующий"));
    rig_.Run(false);
    rig_.Run(true);
    late.Set(u"frequency", static_cast<float>(kRate));
    late.SendFloats(1, x);
    fresh.SendFloats(1, x);
    EXPECT_EQ(LastFloats(late, 2), LastFloats(fresh, 2));
}

TEST_F(FrequencyFilterTest, NothingIsSentWithoutAnArrayOrABand) {
    rig::Instance& filter = Filter(10, 100);
    rig_.Run(true);
    filter.SendArray(1, tv::ArrayView::FromFloats(std::vector<float>{1, 2}), 0, jov::kind::kFloatArray);
    filter.SendArray(1, tv::ArrayView(), 5, jov::kind::kFloatArray);
    filter.SendTexts(1, {QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_TRUE(filter.SentOn(2).empty());
    // A count beyond the sender's elements reads 0 there.
    filter.SendArray(1, tv::ArrayView::FromFloats(std::vector<float>{1, 2}), 4, jov::kind::kFloatArray);
    EXPECT_EQ(LastFloats(filter, 2).size(), 4u);

    // A rate of 0 makes every design fail: the band has no result, and the last one is not sent again.
    filter.ClearSent();
    filter.Set(u"frequency", 0.0f);
    filter.SendFloats(1, {1, 2, 3});
    filter.Set(u"frequency", -25000.0f);
    filter.SendFloats(1, {1, 2, 3});
    EXPECT_TRUE(filter.SentOn(2).empty());
    // A good rate again makes it work.
    filter.Set(u"frequency", 25000.0f);
    EXPECT_EQ(filter.SentOn(2).size(), 1u);
}

}  // namespace
