// The element value and the exceedance index: one number picked out of an array.
#include "tests/components/array/array_fixture.h"

#include <bit>

using namespace array_test;

namespace {

class ElementTest : public ArrayTest {
protected:
    // An index as a source sends it: the bits of a float, here with an integer's kind.
    static void SendIndex(rig::Instance& c, float index) {
        c.SendBits(2, std::bit_cast<std::uint32_t>(index), jov::kind::kInteger);
    }
};

TEST_F(ElementTest, ValueAtTheIndexTruncatedTowardZero) {
    rig::Instance& value = Make("JOV.ArrayAnalyzerCtrlValue.1");
    ASSERT_EQ(value.Pins().size(), 4u);
    EXPECT_EQ(value.Pins()[1].kind, jov::kind::kInteger);
    EXPECT_EQ(value.Pins()[2].shortName, QStringLiteral("Число(Yn)"));
    value.SendFloats(1, {10, 11, 12});
    EXPECT_EQ(LastNumber(value, 3), 10.0f);  // index 0 from the start
    const std::pair<float, float> cases[] = {{2.9f, 12}, {-0.5f, 10}, {1.0f, 11}};
    for (const auto& [index, expected] : cases) {
        SendIndex(value, index);
        EXPECT_EQ(LastNumber(value, 3), expected) << index;
    }
    // Out of range, whichever side, and a NaN: stored, nothing sent.
    value.ClearSent();
    for (const float index : {-1.5f, 3.0f, kNaN, 1e20f})
        SendIndex(value, index);
    EXPECT_TRUE(value.SentOn(3).empty());
    // Beyond 32 bits the index is the least integer, as the processor's conversion gives it.
    EXPECT_EQ(value.Get(u"IndexOfValue")->ToFloat(), -2147483648.0f);
    // A count below the index keeps the element out of reach even when the sender's buffer holds it.
    SendIndex(value, 2);
    value.ClearSent();
    value.SendArray(1, tv::ArrayView::FromFloats(std::vector<float>{1, 2, 3}), 2, jov::kind::kFloatArray);
    value.SendArray(1, tv::ArrayView::FromFloats(std::vector<float>{1, 2, 3}), 0, jov::kind::kFloatArray);
    EXPECT_TRUE(value.SentOn(3).empty());
}

TEST_F(ElementTest, ReactionFlagsAndTheIndexProperty) {
    rig::Instance& value = Make("JOV.ArrayAnalyzerCtrlValue.1");
    EXPECT_EQ(value.Get(u"FirstReaction")->ToBool(), true);
    value.Set(u"FirstReaction", tv::VBool(false));
    EXPECT_EQ(value.Get(u"FirstReaction")->ToBool(), false);
    value.SendFloats(1, {4, 5, 6});
    EXPECT_TRUE(value.SentOn(3).empty());  // a new array alone sends nothing
    SendIndex(value, 1);
    EXPECT_EQ(LastNumber(value, 3), 5.0f);

    // The property sends only while running, and only with the second reaction on.
    value.ClearSent();
    value.Set(u"IndexOfValue", 2.0f);
    EXPECT_TRUE(value.SentOn(3).empty());
    rig_.Run(true);
    value.Set(u"IndexOfValue", 2.5f);
    EXPECT_EQ(LastNumber(value, 3), 6.0f);  // the kept array survives the start
    value.Set(u"SecondReaction", tv::VBool(false));
    value.ClearSent();
    value.Set(u"IndexOfValue", 0.0f);
    SendIndex(value, 1);
    EXPECT_TRUE(value.SentOn(3).empty());

    value.Set(u"IndexOfValue", 7.0f);
    rig::Instance& loaded = rig_.SaveAndOpen(value);
    EXPECT_EQ(loaded.Get(u"IndexOfValue")->ToFloat(), 7.0f);
    EXPECT_EQ(loaded.Get(u"FirstReaction")->ToBool(), false);
    EXPECT_EQ(loaded.Get(u"SecondReaction")->ToBool(), false);
}

TEST_F(ElementTest, ExceedanceIndex) {
    rig::Instance& up = Make("JOV.ArrayAnalyzerCtrlUpindex.1");
    up.Set(u"ReperLevel", 2.0f);
    struct Case {
        std::vector<float> x;
        float expected;
    };
    const Case cases[] = {
        {{1, 2, 3}, 1},  // the element equal to the level counts
        {{1, 1.5f}, -1},
        {{kNaN, 5}, 1},  // a NaN never reaches the level
    };
    for (const Case& c : cases) {
        up.SendFloats(1, c.x);
        EXPECT_EQ(LastNumber(up, 2), c.expected);
    }
    // An empty array is raised to the first element of the sender's buffer.
    up.SendArray(1, tv::ArrayView::FromFloats(std::vector<float>{3, 0}), 0, jov::kind::kFloatArray);
    EXPECT_EQ(LastNumber(up, 2), 0.0f);

    // The level computes again while running; the second name resolves too.
    rig_.Run(true);
    up.SendFloats(1, {1, 2, 3});
    up.Set(u"ReperLev", 2.5f);
    EXPECT_EQ(LastNumber(up, 2), 2.0f);
    rig::Instance& loaded = rig_.SaveAndOpen(up);
    EXPECT_EQ(loaded.Get(u"ReperLevel")->ToFloat(), 2.5f);
}

}  // namespace
