// Variant conversions and the typed things that travel in place of addresses.
#include "platform/automation/variant.h"
#include "platform/automation/typed_value.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace tv {
namespace {

// Checks which conversions a Variant performs, what exact value they give, and which are refused
// with an empty optional. Simple values go through the To functions or ChangeType, while arrays,
// typed values and dispatch references refuse to become numbers. The last tests turn to shared
// storage: a by-reference Variant and an ArrayView reach the data of their source, but a deep copy
// of a TypedValue has bytes of its own.
TEST(Variant, NumbersRoundHalfToEvenAndFailOnOverflow) {
    // An empty second value means that the conversion must fail. Ties go to the even neighbour, so
    // 1.5 and 2.5 both give 2, and 2147483648, one past the largest value, fails instead of
    // wrapping.
    const std::pair<double, std::optional<std::int32_t>> toInt[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-2.5, -2},
        {2.4999, 2},
        {2.6, 3},
        {2147483647.0, 2147483647},
        {2147483648.0, std::nullopt},
        {-2147483649.0, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& [in, out] : toInt)
        EXPECT_EQ(Variant(in).ToInt32(), out) << in;
    // 16 signed bits end at 32767, so 40000 is refused and not cut to its low bits.
    EXPECT_FALSE(Variant(40000).ChangeType(VarType::I2));
    EXPECT_FALSE(Variant(-1).ChangeType(VarType::UI4));
    EXPECT_FALSE(Variant(256.0f).ChangeType(VarType::UI1));
    EXPECT_FALSE(Variant(1e300).ChangeType(VarType::R4));
    // Passing through a signed 32-bit number on the way would give 4000000000 - 4294967296 =
    // -294967296.
    EXPECT_EQ(*Variant(std::uint32_t{4000000000u}).ChangeType(VarType::R8), Variant(4000000000.0));
}

TEST(Variant, TextsConvertInTheCLocale) {
    // German writes the decimal comma, so the results below show that the default locale is
    // ignored. The setting holds for the whole process and is put back at the end of the test.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(Variant("1.5").ToDouble(), 1.5);
    EXPECT_EQ(Variant(" 2.5e1 ").ToFloat(), 25.0f);
    EXPECT_EQ(Variant("1,5").ToDouble(), std::nullopt);
    EXPECT_EQ(Variant("1,000").ToDouble(), 1000.0);  // a digit group, which "%f" would not take
    EXPECT_EQ(Variant("abc").ToInt32(), std::nullopt);
    EXPECT_EQ(Variant("3.5").ToInt32(), 4);
    EXPECT_EQ(Variant(1.5).ToText(), QStringLiteral("1.5"));
    // The text is the shortest that gives the float back; widened to double first, it would read
    // 0.10000000149011612.
    EXPECT_EQ(Variant(0.1f).ToText(), QStringLiteral("0.1"));
    EXPECT_EQ(Variant(-7).ToText(), QStringLiteral("-7"));
    EXPECT_EQ(Variant().ToText(), QString());
    QLocale::setDefault(QLocale::c());
}

TEST(Variant, BooleansKeepTheirSixteenBits) {
    // True sets all sixteen bits, which read as a signed number are -1.
    EXPECT_EQ(Variant(true).Get<VBool>()->raw, -1);
    EXPECT_EQ(Variant(VBool(true)).ToInt32(), -1);
    // A value that is already a boolean keeps its raw 1, while the number 5 on the next line is
    // turned into -1.
    EXPECT_EQ(Variant(VBool::FromRaw(1)).ChangeType(VarType::Bool)->Get<VBool>()->raw, 1);
    EXPECT_EQ(Variant(5).ChangeType(VarType::Bool)->Get<VBool>()->raw, -1);
    EXPECT_EQ(Variant(0.0).ToBool(), false);
    EXPECT_EQ(Variant("True").ToInt32(), -1);
    EXPECT_EQ(Variant(VBool(false)).ToText(), QStringLiteral("False"));
}

TEST(Variant, StructuredValuesDoNotTurnIntoNumbers) {
    const Variant array(ArrayView::NewFloats(4));
    EXPECT_FALSE(array.ToInt32());
    EXPECT_FALSE(array.ToText());
    EXPECT_FALSE(Variant(TypedValue::FromText("x")).ToDouble());
    EXPECT_FALSE(Variant(DispatchRef{}).ToInt32());
}

// An error code is made from a number of 32 bits, keeps them, and converts to nothing else: a cell's error value
// has no text.
TEST(Variant, ErrorCodesKeepTheirBitsAndConvertToNothing) {
    const std::optional<Variant> error = Variant(std::uint32_t{0x800A07FA}).ChangeType(VarType::Error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Type(), VarType::Error);
    EXPECT_EQ(*error->Get<std::uint32_t>(), 0x800A07FAu);
    // The same 32 bits read as signed: 2148141050 - 4294967296 = -2146826246.
    EXPECT_EQ(Variant(-2146826246).ChangeType(VarType::Error), error);
    EXPECT_FALSE(Variant(1e12).ChangeType(VarType::Error));
    EXPECT_FALSE(Variant("#N/A").ChangeType(VarType::Error));
    EXPECT_FALSE(error->ToText());
    EXPECT_FALSE(error->ToDouble());
    EXPECT_FALSE(error->ToBool());
}

TEST(Variant, ByReferenceArgumentsWriteTheirTarget) {
    Variant target(1);
    Variant ref = Variant::Ref(target);
    EXPECT_TRUE(ref.IsByRef());
    EXPECT_EQ(ref.ToInt32(), 1);
    // Assigning through Deref replaces the whole target, its type included: the number 1 becomes a
    // text.
    ref.Deref() = Variant(QStringLiteral("ответ"));
    EXPECT_EQ(target, Variant(QStringLiteral("ответ")));
}

TEST(ArrayView, ReadsAreBoundedAndViewsShareTheirStorage) {
    ArrayView whole = ArrayView::NewFloats(10);
    whole.WritableFloats()[7] = 3.0f;
    // The length is cut to what is left: 10 - 5 = 5 elements. Index 2 of the view is element 7 of
    // the whole, where the 3.0 was written.
    const ArrayView middle = whole.Sub(5, 100);
    EXPECT_EQ(middle.Count(), 5u);
    EXPECT_EQ(middle.FloatAt(2), 3.0f);
    EXPECT_EQ(middle.FloatAt(5), 0.0f);
    EXPECT_TRUE(middle.SameStorage(whole));
    EXPECT_TRUE(middle.Doubles().empty());
    EXPECT_EQ(middle.StringAt(0), QString());

    // The const covers the view only; the strings in its shared storage can still be written.
    const ArrayView texts = ArrayView::NewStrings(500000);
    texts.SetString(499999, QStringLiteral("последняя"));
    EXPECT_EQ(texts.StringAt(499999), QStringLiteral("последняя"));
    EXPECT_EQ(texts.StringAt(500000), QString());
}

TEST(TypedValue, DeepCopySharesNoBytes) {
    TypedValue v;
    v.kind = 26;
    v.payload = Block(std::vector<std::uint8_t>(8));
    const TypedValue copy = v.DeepCopy();
    std::get<Block>(v.payload).WriteInt32(0, 42);
    EXPECT_EQ(std::get<Block>(copy.payload).ReadInt32(0), 0);
    // Four bytes from offset 6 would end at 10, past the 8 the block has.
    EXPECT_EQ(std::get<Block>(v.payload).ReadInt32(6), 0);  // out of range reads 0
}

}  // namespace
}  // namespace tv
