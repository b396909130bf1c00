// Property values: conversions from and to text, integers and bytes, and the property table.
#include "components/structures/common/schema_values.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

using namespace jov::configuration::schema;

// Gives an empty value of the type: no element is in it until an append or an assignment succeeds.
PropertyValue Of(std::uint8_t type) {
    PropertyValue v;
    v.Reset(type);
    return v;
}

TEST(PropertyValue, TextConvertsByTheValueType) {
    struct Case {
        std::uint8_t type;
        const char* text;
        bool ok;
        const char* back;  // ElementText of the element appended
    };
    // Integers follow C literal rules: "0x7f" is hexadecimal, "010" octal and so 8, and reading
    // stops at the first foreign character, so "12abc" gives 12. Apostrophes between digits are
    // skipped. A minus sign wraps for kU64 but is out of range for kU8. Doubles print with six
    // significant digits, hence 1.23457e+06.
    const Case cases[] = {
        {kU8, "255", true, "255"},
        {kU8, "256", false, ""},
        {kU8, "-1", false, ""},
        {kU64, "-1", true, "18446744073709551615"},
        {kS8, "0x7f", true, "127"},
        {kS8, "-129", false, ""},
        {kU32, "010", true, "8"},
        {kU32, "12abc", true, "12"},
        {kU32, "abc", false, ""},
        {kU32, "4294967296", false, ""},
        {kS64, "-9223372036854775808", true, "-9223372036854775808"},
        {kS64, "9223372036854775808", false, ""},
        {kU32, "1'000", true, "1000"},
        {kF64, "2'500.25", true, "2500.25"},
        {kF32, "0.1", true, "0.1"},
        {kF64, "1e400", false, ""},
        {kF64, "x1", false, ""},
        {kF64, "1.5e3", true, "1500"},
        {kF64, "1234567", true, "1.23457e+06"},
        {kChar, "any text", true, "any text"},
        {kNoStorage, "1", false, ""},
    };
    for (const auto& c : cases) {
        auto v = Of(c.type);
        EXPECT_EQ(v.AppendText(c.text), c.ok) << int(c.type) << " " << c.text;
        // A refused text must add no element, so the ElementText(0) below is then past the end and
        // gives the empty string.
        EXPECT_EQ(v.Count(), c.ok ? 1u : 0u) << c.text;
        EXPECT_EQ(v.ElementText(0), c.back) << int(c.type) << " " << c.text;
    }
    auto f = Of(kF32);
    // 1e40 fits a double but exceeds the float maximum of about 3.4e38, so it is accepted and
    // stored as infinity, while 1e400 above overflows the double itself and is refused.
    ASSERT_TRUE(f.AppendText("1e40"));
    EXPECT_TRUE(std::isinf(f.As<float>()->front()));
    EXPECT_EQ(f.ElementText(1), "") << "past the end";
}

TEST(PropertyValue, NumbersIgnoreTheUsersLocale) {
    // setlocale returns the name of the locale now set, or null with nothing changed if it is not
    // installed. German writes a decimal comma, so a locale-bound conversion would stop at the
    // point and read 2.
    const char* previous = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (previous == nullptr) GTEST_SKIP() << "no German locale here";
    auto v = Of(kF64);
    EXPECT_TRUE(v.AppendText("2.5"));
    EXPECT_EQ(v.ElementText(0), "2.5");
    // The locale belongs to the whole process and would otherwise leak into later tests.
    std::setlocale(LC_ALL, "C");
}

TEST(PropertyValue, IntegersAndBytesWidenAsTheTypeSays) {
    struct Case {
        std::uint8_t type;
        std::int32_t n;
        const char* text;
    };
    // The integer passes through 32 unsigned bits on its way to a wider type: -1 becomes
    // 4294967295 in kU64, not 18446744073709551615. Narrow types keep the low bits, so 0x1FF
    // leaves 255 in kU8.
    for (const auto& c : {Case{kU64, -1, "4294967295"}, Case{kS16, -1, "-1"}, Case{kU8, 0x1FF, "255"},
                          Case{kS64, -2, "4294967294"}, Case{kF64, -1, "4.29497e+09"}, Case{kChar, -7, "-7"}}) {
        auto v = Of(c.type);
        // An element already present shows that assigning replaces the content: appending would
        // make the count 2.
        v.AppendText("5");
        v.AssignInteger(c.n);
        EXPECT_EQ(v.Count(), 1u);
        EXPECT_EQ(v.ElementText(0), c.text) << int(c.type);
    }
    auto b = Of(kChar);
    b.AssignByte(200);
    EXPECT_EQ(b.ElementText(0), "200");
}

TEST(PropertyValue, StoredBytesGiveTextsAndLittleEndianNumbers) {
    auto texts = Of(kChar);
    texts.AppendBytes(std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0, 'd', 'e', 0});
    ASSERT_EQ(texts.Count(), 2u);
    EXPECT_EQ(texts.ElementText(0), "abc");
    EXPECT_EQ(texts.ElementText(1), "de");
    auto numbers = Of(kU16);
    // Pairs are read low byte first, 0x34 0x12 giving 0x1234; the odd fifth byte makes no element.
    numbers.AppendBytes(std::vector<std::uint8_t>{0x34, 0x12, 0xFF, 0xFF, 0x01});
    EXPECT_EQ(*numbers.As<std::uint16_t>(), (std::vector<std::uint16_t>{0x1234, 0xFFFF}));
}

TEST(PropertyValue, ExactTextReadsBackToTheSameNumber) {
    for (double x : {0.1, 1.0 / 3, 1e-300, 123456789.125, -2.5e40}) {
        auto v = Of(kF64);
        // Raw bytes keep text conversion out of the starting value; this relies on a little-endian
        // host.
        v.AppendBytes(
            std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&x), reinterpret_cast<std::uint8_t*>(&x) + 8));
        auto back = Of(kF64);
        ASSERT_TRUE(back.AppendText(v.ExactText(0))) << v.ExactText(0);
        EXPECT_EQ(back, v) << v.ExactText(0);
    }
}

TEST(PropertyTable, NamesKindsAndCodes) {
    EXPECT_EQ(PropertyName(16), "undefined_property(16)");
    EXPECT_EQ(KindOf(16), PropertyKind::kUnknown);
    EXPECT_EQ(PropertyName(kUserType), "type");
    EXPECT_EQ(KindOf(kStringList), PropertyKind::kTexts);
    EXPECT_EQ(ControlCode("checkbox"), 2);
    EXPECT_EQ(ControlCode("Edit"), -1);
    EXPECT_EQ(ControlCode("device_channel"), 11);
    EXPECT_EQ(TypeCode("mac"), 5);
    EXPECT_EQ(TypeCode("ip5"), -1);

    Property p;
    p.Set(kDefault, kS16);
    EXPECT_EQ(p.value.Type(), kS16);
    // kHidden has a fixed type, so the kS16 passed is ignored, whereas kDefault takes it.
    p.Set(kHidden, kS16);
    EXPECT_EQ(p.value.Type(), kU32);
    p.Set(300, kS16);
    EXPECT_EQ(p.value.Type(), kNoElement);
    EXPECT_EQ(p.value.Count(), 0u);
}

}  // namespace
