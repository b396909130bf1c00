// The array pass: a walk through the last array, one element a step, with delayed signals and an end pulse.
#include "tests/components/array/text/text_fixture.h"

using namespace array_test;
using namespace text_array_test;

namespace {

enum Pin { kStart = 1, kArray, kNumber, kValue, kSignal, kEnd };

class ArrayPassTest : public ArrayTest {
protected:
    rig::Instance& Pass() {
        rig::Instance& pass = Make("JOV.ArrayPass.1");
        EXPECT_EQ(pass.Pins().size(), 7u);
        return pass;
    }
    // Moves the clock on to `ms` after the last start.
    void At(std::int64_t ms) {
        rig_.Wait(ms - elapsed_);
        elapsed_ = ms;
    }
    void Start(rig::Instance& pass, std::int32_t value = 1) {
        pass.SendInt(kStart, value);
        elapsed_ = 0;
    }
    static Floats Values(rig::Instance& pass, std::int32_t pin) {
        Floats values;
        for (const rig::Sent& s : pass.SentOn(pin))
            values.push_back(s.kind == jov::kind::kInteger ? static_cast<float>(s.AsInt()) : s.AsFloat());
        return values;
    }

    std::int64_t elapsed_ = 0;
};

TEST_F(ArrayPassTest, WalksWithTheDefaultDelays) {
    rig::Instance& pass = Pass();
    pass.SendFloats(kArray, {10, 20, 30});
    Start(pass);
    EXPECT_EQ(Values(pass, kNumber), (Floats{0}));
    EXPECT_EQ(Values(pass, kValue), (Floats{10}));
    At(500);
    EXPECT_TRUE(pass.SentOn(kSignal).empty());
    At(510);
    EXPECT_EQ(Values(pass, kSignal), (Floats{1, 0}));
    At(1000);
    EXPECT_EQ(pass.SentOn(kNumber).size(), 1u);
    At(1010);
    EXPECT_EQ(Values(pass, kNumber), (Floats{0, 1}));
    EXPECT_EQ(Values(pass, kValue), (Floats{10, 20}));
    At(2020);
    EXPECT_EQ(Values(pass, kValue), (Floats{10, 20, 30}));
    At(3020);
    EXPECT_TRUE(pass.SentOn(kEnd).empty());
    At(3030);
    EXPECT_EQ(Values(pass, kEnd), (Floats{1, 0}));
    // One signal a step, none after the end, and the end only once.
    At(10000);
    EXPECT_EQ(Values(pass, kSignal), (Floats{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(pass.SentOn(kEnd).size(), 2u);
    EXPECT_EQ(pass.SentOn(kNumber).size(), 3u);
}

TEST_F(ArrayPassTest, ShortArraysAndQuickSteps) {
    // An empty array shows 0 and ends at the first tick.
    rig::Instance& empty = Pass();
    empty.SendFloats(kArray, {});
    Start(empty);
    EXPECT_EQ(Values(empty, kValue), (Floats{0}));
    At(10);
    EXPECT_EQ(Values(empty, kEnd), (Floats{1, 0}));

    // One element: the end one step later, with no further number.
    rig::Instance& one = Pass();
    one.SendFloats(kArray, {4});
    Start(one);
    At(1000);
    EXPECT_TRUE(one.SentOn(kEnd).empty());
    At(1010);
    EXPECT_EQ(one.SentOn(kEnd).size(), 2u);
    EXPECT_EQ(Values(one, kNumber), (Floats{0}));

    // No delay: a step every tick, every element once and in order; a signal delay beyond the step gives none.
    rig::Instance& quick = Pass();
    quick.Set(u"PassDelay", tv::Variant(0.0f));
    quick.Set(u"SignalDelay", tv::Variant(0.5f));
    quick.SendFloats(kArray, {1, 2, 3, 4});
    Start(quick);
    At(30);
    EXPECT_EQ(Values(quick, kValue), (Floats{1, 2, 3, 4}));
    EXPECT_TRUE(quick.SentOn(kEnd).empty());
    At(40);
    EXPECT_EQ(quick.SentOn(kEnd).size(), 2u);
    EXPECT_TRUE(quick.SentOn(kSignal).empty());
}

TEST_F(ArrayPassTest, StopsAndNewArrays) {
    rig::Instance& pass = Pass();
    pass.Set(u"PassDelay", tv::Variant(0.1f));
    pass.SendFloats(kArray, {1, 2, 3, 4, 5});
    Start(pass);
    At(330);
    EXPECT_EQ(Values(pass, kValue), (Floats{1, 2, 3, 4}));
    // A stop shows the first element again and walks no more.
    Start(pass, 0);
    EXPECT_EQ(Values(pass, kNumber), (Floats{0, 1, 2, 3, 0}));
    EXPECT_EQ(Values(pass, kValue), (Floats{1, 2, 3, 4, 1}));
    At(2000);
    EXPECT_EQ(pass.SentOn(kValue).size(), 5u);
    EXPECT_TRUE(pass.SentOn(kEnd).empty());

    // A shorter array while walking past its end: the walk ends once.
    pass.ClearSent();
    Start(pass);
    At(330);
    pass.SendFloats(kArray, {7, 8});
    At(340);
    EXPECT_EQ(pass.SentOn(kEnd).size(), 2u);
    At(5000);
    EXPECT_EQ(pass.SentOn(kEnd).size(), 2u);
    EXPECT_EQ(Values(pass, kValue), (Floats{1, 2, 3, 4}));
}

TEST_F(ArrayPassTest, WalksArraysOfAnyLength) {
    rig::Instance& pass = Pass();
    pass.Set(u"PassDelay", tv::Variant(0.0f));
    Floats x(150000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(i);
    pass.SendFloats(kArray, x);
    Start(pass);
    At(std::int64_t{10} * 149999);
    EXPECT_EQ(LastNumber(pass, kValue), 149999.0f);
    EXPECT_TRUE(pass.SentOn(kEnd).empty());
    At(std::int64_t{10} * 150000);
    EXPECT_EQ(pass.SentOn(kEnd).size(), 2u);
}

}  // namespace
