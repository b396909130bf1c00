// Two arrays made into one: the ways of combining, and the component that keeps the inputs and sends the result.
#include "components/array/common/array_combine.h"
#include "tests/components/array/text/text_fixture.h"

#include <cmath>
#include <optional>

using namespace array_test;
using namespace text_array_test;
using jov::array::Combination;

namespace {

constexpr char kPoly[] = "JOV.ArrayMakerPoly.1";
// Pin numbers start at 1, while Pins() is indexed from 0, so kOutput is 3 and its description is
// Pins()[2].
enum Pin { kFirst = 1, kSecond, kOutput };

// Runs one combination into a buffer of the given capacity and cuts it to the count returned. The
// buffer starts full of -99, so an element that is counted but never written shows up in the
// comparison instead of passing as a 0.
std::optional<Floats> Combined(Combination how, const Floats& x1, const Floats& x2, std::size_t capacity = 64) {
    Floats out(capacity, -99.0f);
    const auto count = jov::array::Combine(how, x1, x2, out);
    // No result is kept apart from an empty one: joining two empty arrays gives an empty array,
    // while adding an empty array gives nullopt.
    if (!count) return std::nullopt;
    out.resize(*count);
    return out;
}

struct Case {
    Combination how;
    Floats x1, x2;
    std::optional<Floats> expected;  // worked by hand
};

TEST(Combine, EachWay) {
    // Sample index reads array 1 at the positions listed in array 2, so the result has array 2's
    // length. Positions are truncated toward zero: 0.9 and -0.5 read element 0, and 1.5 reads
    // element 1. Those outside array 1, such as -1 or 7 of three elements, and NaN give 0.
    const Case cases[] = {
        {Combination::Association, {1, 2}, {3}, Floats{1, 2, 3}},
        {Combination::Association, {1, 2}, {}, Floats{1, 2}},
        {Combination::Association, {}, {}, Floats{}},
        // The shorter array's missing elements count as 0.
        {Combination::Addition, {1, 2, 3}, {10}, Floats{11, 2, 3}},
        {Combination::Subtraction, {5, 5, 5}, {1, 2}, Floats{4, 3}},
        {Combination::Multiplication, {1, 2, 3}, {10}, Floats{10, 0, 0}},
        {Combination::Division, {1, 2}, {4, 8, 16}, Floats{0.25f, 0.25f}},
        {Combination::Average, {2, 4}, {6}, Floats{4, 2}},
        {Combination::SampleIndex, {10, 20, 30}, {2, 0.9f, -1, 7}, Floats{30, 10, 0, 0}},
        {Combination::SampleIndex, {10, 20}, {1.5f, -0.5f, NAN}, Floats{20, 10, 0}},
        // Beyond the shorter array the longer one's elements stand.
        {Combination::Maximum, {1, 5, -3}, {2, 2}, Floats{2, 5, -3}},
        {Combination::Minimum, {1, 5}, {2, 2, 9}, Floats{1, 2, 9}},
        // Equal magnitudes keep array 2's element when the counts are equal, else the longer array's.
        {Combination::MaximumAbs, {-3, 1}, {2, -1}, Floats{-3, -1}},
        {Combination::MaximumAbs, {-3, 1, 4}, {2, -1}, Floats{-3, 1, 4}},
        {Combination::MinimumAbs, {-3, 1}, {2, -1}, Floats{2, -1}},
        // Lags -2 .. 1 of [1, 2] and [3, 4]: 0, 2*3, 1*3 + 2*4, 1*4.
        {Combination::CrossCorrelation, {1, 2}, {3, 4}, Floats{0, 6, 11, 4}},
        {Combination::CrossCorrelation, {1, 2}, {3}, std::nullopt},
        // Element by element needs both arrays.
        {Combination::Addition, {1, 2}, {}, std::nullopt},
        {Combination::MinimumAbs, {}, {1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        // Floats are compared exactly, which works because every expected value, such as 1 / 4 =
        // 0.25, is exact in binary.
        EXPECT_EQ(Combined(c.how, c.x1, c.x2), c.expected);
    }
}

TEST(Combine, ResultsAreCutAtTheBuffer) {
    // Four places hold all of array 1 and one element of array 2; with two places, the cut falls
    // inside array 1.
    EXPECT_EQ(Combined(Combination::Association, {1, 2, 3}, {4, 5}, 4), (Floats{1, 2, 3, 4}));
    EXPECT_EQ(Combined(Combination::Association, {1, 2, 3}, {4, 5}, 2), (Floats{1, 2}));
    EXPECT_EQ(Combined(Combination::Addition, {1, 2, 3}, {1}, 2), (Floats{2, 2}));
    // The first lags of a correlation longer than the buffer: -3 and -2 of [1, 2, 4] and [1, 2, 3] are 0 and 4 * 1.
    EXPECT_EQ(Combined(Combination::CrossCorrelation, {1, 2, 4}, {1, 2, 3}, 2), (Floats{0, 4}));
}

class ArrayMakerPolyTest : public ArrayTest {};

// One component goes through all the steps, so each step starts from the arrays and settings the
// previous one left.
TEST_F(ArrayMakerPolyTest, KeepsBothInputsAndSendsOnReaction) {
    rig::Instance& poly = Make(kPoly);
    ASSERT_EQ(poly.Pins().size(), 4u);
    EXPECT_EQ(poly.Pins()[2].shortName, QStringLiteral("F{ Y1;Y2 }"));
    EXPECT_EQ(poly.Get(u"FormType")->ToText(), QStringLiteral("Association"));
    // The join runs with whatever is there.
    poly.SendFloats(kFirst, {1, 2});
    EXPECT_EQ(LastFloats(poly, kOutput), (Floats{1, 2}));
    poly.SendFloats(kSecond, {3});
    EXPECT_EQ(LastFloats(poly, kOutput), (Floats{1, 2, 3}));
    EXPECT_EQ(poly.Call(u"GetArraySize")->ToInt32(), 3);
    // GetValueFromIndex counts from 1 here: 1 and 3 are the ends of {1, 2, 3}, while 0 and 4 lie
    // outside and read 0.
    EXPECT_EQ(poly.Call(u"GetValueFromIndex", {tv::Variant(1)})->ToFloat(), 1.0f);
    EXPECT_EQ(poly.Call(u"GetValueFromIndex", {tv::Variant(3)})->ToFloat(), 3.0f);
    EXPECT_EQ(poly.Call(u"GetValueFromIndex", {tv::Variant(0)})->ToFloat(), 0.0f);
    EXPECT_EQ(poly.Call(u"GetValueFromIndex", {tv::Variant(4)})->ToFloat(), 0.0f);

    // With the first reaction off, array 1 is only kept.
    poly.Set(u"FormType", tv::Variant(QStringLiteral("Element-by-element subtraction")));
    poly.Set(u"FirstReaction", tv::Variant(false));
    // Cleared after the settings, so the check below sees only what the array on pin 1 causes.
    poly.ClearSent();
    poly.SendFloats(kFirst, {5, 5, 5});
    EXPECT_TRUE(poly.SentOn(kOutput).empty());
    poly.SendFloats(kSecond, {1, 2});
    // The silently kept {5, 5, 5} is used now: 5 - 1 and 5 - 2, ending with the shorter array.
    EXPECT_EQ(LastFloats(poly, kOutput), (Floats{4, 3}));

    // Unequal lengths correlate to nothing; an unknown word selects the last way.
    poly.Set(u"FormType", tv::Variant(QStringLiteral("Cross-correlation")));
    poly.ClearSent();
    // Array 1 is still {5, 5, 5}, so the lengths are 3 and 1.
    poly.SendFloats(kSecond, {1});
    EXPECT_TRUE(poly.SentOn(kOutput).empty());
    poly.Set(u"FormType", tv::Variant(QStringLiteral("cross-correlation")));
    EXPECT_EQ(poly.Get(u"FormType")->ToText(), QStringLiteral("Element-by-element minimum (abs. Val.)"));

    // A run-mode change forgets both inputs; a text array counts as none.
    poly.Set(u"FormType", tv::Variant(QStringLiteral("Association")));
    poly.Set(u"FirstReaction", tv::Variant(true));
    rig_.Run(true);
    poly.SendTexts(kFirst, {QStringLiteral("1")});
    poly.SendFloats(kSecond, {8, 9});
    // Had the old {5, 5, 5} or the text been used, elements would stand before the 8.
    EXPECT_EQ(LastFloats(poly, kOutput), (Floats{8, 9}));
    // Its inputs are never reported to the host.
    poly.SetReportMode(true);
    poly.SendFloats(kFirst, {1});
    // The single 3 is the joined result, {1} before {8, 9}; a reported input would add a count of
    // its own.
    EXPECT_EQ(ReportedCounts(poly), (std::vector<std::int32_t>{3}));
}

TEST_F(ArrayMakerPolyTest, JoinOfFullArraysIsCutAtTheBuffer) {
    rig::Instance& poly = Make(kPoly);
    Floats x1(300000, 1.0f), x2(300000);
    // Each element of array 2 holds its own index, so a value read back tells where it came from.
    for (std::size_t i = 0; i < x2.size(); ++i)
        x2[i] = static_cast<float>(i);
    poly.SendFloats(kFirst, x1);
    poly.SendFloats(kSecond, x2);
    ASSERT_EQ(poly.Last(kOutput)->count, 500000);
    // Index 500000 is the last place in the buffer, and 300000 of the places belong to array 1, so
    // it holds element 199999 of array 2.
    EXPECT_EQ(poly.Call(u"GetValueFromIndex", {tv::Variant(500000)})->ToFloat(), 199999.0f);
}

TEST_F(ArrayMakerPolyTest, ItsOwnOutputAsAnInput) {
    rig::Instance& poly = Make(kPoly);
    // With this reaction on, each result arriving back on pin 1 would cause another send.
    poly.Set(u"FirstReaction", tv::Variant(false));
    rig_.Connect(poly, kOutput, poly, kFirst);
    // Array 1 is still empty, so the join sends {10, 20, 30}, which comes back as array 1.
    poly.SendFloats(kSecond, {10, 20, 30});
    poly.Set(u"FormType", tv::Variant(QStringLiteral("Sample index")));
    // The indexes reverse the kept output. If the result overwrote array 1 while it was being
    // read, element 0 would already be 30 when index 0 is read, and the last element would not be
    // 10.
    poly.SendFloats(kSecond, {2, 1, 0});
    EXPECT_EQ(LastFloats(poly, kOutput), (Floats{30, 20, 10}));
}

TEST_F(ArrayMakerPolyTest, AKeptArrayOutlivesItsSender) {
    rig::Instance& poly = Make(kPoly);
    rig::Instance* maker = &Make("JOV.ArrayMaker.1");
    rig_.Connect(*maker, 2, poly, kFirst);
    maker->Send(1, 1);
    // The maker's array has grown to {1, 2}, and poly keeps that latest one.
    maker->Send(1, 2);
    rig_.Destroy(maker);
    poly.SendFloats(kSecond, {3});
    EXPECT_EQ(LastFloats(poly, kOutput), (Floats{1, 2, 3}));
}

TEST_F(ArrayMakerPolyTest, SettingsSurviveSavingAndOpening) {
    rig::Instance& poly = Make(kPoly);
    poly.Set(u"FormType", tv::Variant(QStringLiteral("Sample index")));
    // Only the second reaction is changed, so swapping the two flags on saving or opening would
    // show.
    poly.Set(u"SecondReaction", tv::Variant(false));
    rig::Instance& loaded = Reopened(rig_, poly);
    EXPECT_EQ(loaded.Get(u"FormType")->ToText(), QStringLiteral("Sample index"));
    EXPECT_EQ(loaded.Get(u"FirstReaction")->ToBool(), true);
    EXPECT_EQ(loaded.Get(u"SecondReaction")->ToBool(), false);
}

}  // namespace
