// Bit value, number to bits, bits to number and masking.
#include "tests/components/scalar/scalar_fixture.h"

#include <vector>

namespace scalar_test {
namespace {

// The last value sent on each of the pins from..to.
std::vector<std::int32_t> LastOn(rig::Instance& c, std::int32_t from, std::int32_t to) {
    // Bit n sits on pin n + 2 in the splitters, so a range of pins reads as bits from the lowest
    // up. A pin that has sent nothing yields -999, which no test expects, so a silent pin fails
    // the comparison instead of dereferencing null.
    std::vector<std::int32_t> values;
    for (std::int32_t pin = from; pin <= to; ++pin)
        values.push_back(c.Last(pin) != nullptr ? c.Last(pin)->AsInt() : -999);
    return values;
}

TEST_F(ScalarTest, BitValueSplitsTheWholePart) {
    rig::Instance& bits = Make("JOV.BitValue.1");
    bits.Set(u"BitQuantity", 4);
    // The fraction is cut off, not rounded: 5.9 becomes 5, binary 0101, read from the lowest bit
    // as 1, 0, 1, 0.
    bits.Send(1, 5.9f);
    EXPECT_EQ(LastOn(bits, 2, 5), (std::vector<std::int32_t>{1, 0, 1, 0}));

    bits.Set(u"BitQuantity", 32);
    bits.Send(1, -1.0f);
    const std::vector<std::int32_t> sent = LastOn(bits, 2, 33);
    EXPECT_EQ(std::count(sent.begin(), sent.begin() + 31, 1), 31);
    EXPECT_EQ(sent[31], -1);  // bit 31 through the sign, as projects have it
    bits.Send(1, kNaN);       // the integer indefinite: only the sign bit
    EXPECT_EQ(LastOn(bits, 2, 3), (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(bits.Last(33)->AsInt(), -1);

    // The count is clamped to 1..99 and never refused: 0 and -5 give 1, 5000 gives 99.
    for (std::int32_t n : {0, -5}) {
        bits.Set(u"BitQuantity", n);
        EXPECT_EQ(GetInt(bits, u"BitQuantity"), 1);
    }
    bits.Set(u"BitQuantity", 5000);
    EXPECT_EQ(GetInt(bits, u"BitQuantity"), 99);
}

TEST_F(ScalarTest, NumberToBitsAndBackPairUp) {
    rig::Instance& split = Make("JOV.NumberToBit.1");
    // 133 = 128 + 4 + 1, so bits 0, 2 and 7 are on, which are pins 2, 4 and 9.
    split.SendInt(1, 133);
    EXPECT_EQ(LastOn(split, 2, 9), (std::vector<std::int32_t>{1, 0, 1, 0, 0, 0, 0, 1}));
    split.Set(u"Quantity", u"32"_qs);
    // As a float this pattern is -0.0, whose whole part has no bits set. Pin 33 still gives 1, so
    // the raw bits are split, and bit 31 comes out as 1 here, not as the -1 of the bit value.
    split.SendBits(1, 0x80000000u, jov::kind::kFloat);
    EXPECT_EQ(split.Last(33)->AsInt(), 1);
    EXPECT_EQ(split.Last(2)->AsInt(), 0);
    // A count of 12 is not accepted, and the earlier 32 stays.
    split.Set(u"Quantity", u"12"_qs);
    EXPECT_EQ(split.Get(u"Quantity")->ToText(), u"32"_qs);

    rig::Instance& join = Make("JOV.BitToNumber.1");
    join.SendInt(2, 1);
    join.SendInt(4, 1);
    EXPECT_EQ(join.Last(1)->AsInt(), 5);
    EXPECT_EQ(join.Last(1)->kind, jov::kind::kFloat);

    // Bits above a lowered count are gone, not added in by a pin that no longer exists.
    join.Set(u"Quantity", u"16"_qs);
    join.SendInt(17, 1);  // bit 15
    join.Set(u"Quantity", u"8"_qs);
    // Bits 0 and 2 survive both count changes while bit 15 is dropped, so adding bit 1 gives 5 + 2
    // = 7 and not 32775.
    join.SendInt(3, 1);  // bit 1
    EXPECT_EQ(join.Last(1)->AsInt(), 7);
}

TEST_F(ScalarTest, BitCountSurvivesSaveAndLoad) {
    rig::Instance& saved = Make("JOV.BitToNumber.1");
    saved.Set(u"Quantity", u"16"_qs);
    rig::Instance& loaded = Reloaded(saved);
    EXPECT_EQ(loaded.Get(u"Quantity")->ToText(), u"16"_qs);
    // Pin 17 is the highest input of a 16-bit count, so 32768 shows that the loaded count is in
    // effect and does not merely read back.
    loaded.SendInt(17, 1);
    EXPECT_EQ(loaded.Last(1)->AsInt(), 1 << 15);
}

TEST_F(ScalarTest, MaskingAndsTheWholeParts) {
    rig::Instance& masking = Make("JOV.Masking.1");
    // 6.7 and 3.0 are cut to 6 and 3, and 110 & 011 = 010. Pin 4 carries that 2, while pin 3
    // carries 1 for it.
    masking.Send(1, 6.7f);
    masking.Send(2, 3.0f);
    EXPECT_EQ(masking.Last(3)->AsInt(), 1);
    EXPECT_EQ(masking.Last(3)->kind, jov::kind::kInteger);
    EXPECT_EQ(masking.Last(4)->AsFloat(), 2.0f);
    masking.Set(u"SecondReaction", false);
    masking.ClearSent();
    // With the second reaction off, pin 2 stores its value without sending. The 8 is used by the
    // next value on pin 1: 9 & 8 = 8.
    masking.Send(2, 8.0f);
    EXPECT_EQ(Count(masking, 3), 0u);
    masking.Send(1, 9.0f);
    EXPECT_EQ(masking.Last(4)->AsFloat(), 8.0f);
}

}  // namespace
}  // namespace scalar_test
