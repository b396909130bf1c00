// Text forms of attribute values: flags, leading integers, floating-point digits and GUIDs.
#include "host/project/text_forms.h"

#include <gtest/gtest.h>

#include <limits>

namespace tv {
namespace {

// The limit is seven digits, counted after the point for small numbers: 0.03411579 would need
// eight and becomes 3.411579E-02, while 0.1234567 just fits. 12345678 has eight digits before the
// point, so it is rounded to 1.234568E+07.
TEST(TextForms, FloatsKeepSevenDigitsAndSwitchToExponentWhenThePlainFormNeedsMore) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.01f, "0.01"},
                 {999.9902f, "999.9902"},
                 {0.03411579f, "3.411579E-02"},
                 {1000.0f, "1000"},
                 {-2.25f, "-2.25"},
                 {0.0f, "0"},
                 {1234567.0f, "1234567"},
                 {12345678.0f, "1.234568E+07"},
                 {0.1234567f, "0.1234567"}};
    for (const auto& c : cases)
        EXPECT_EQ(RealText(c.value, 7), QString::fromLatin1(c.text)) << c.text;
}

TEST(TextForms, DoublesKeepFifteenDigits) {
    EXPECT_EQ(RealText(0.1, 15), "0.1");
    EXPECT_EQ(RealText(1.0 / 3.0, 15), "0.333333333333333");
    EXPECT_EQ(RealText(1e300, 15), "1E+300");
}

// Leading blanks and the sign are skipped and reading stops at the first character that is no
// digit. 4294967296 is one too many and is held at 4294967295; without a leading digit the result
// is 0.
TEST(TextForms, UnsignedIntegersReadTheLeadingMagnitudeSaturatingAt32Bits) {
    const std::tuple<const char*, std::uint32_t> cases[] = {
        {"3000000000", 3000000000u},
        {"-5", 5u},
        {"4294967295x", 4294967295u},
        {"4294967296", 4294967295u},
        {"-4294967296", 4294967295u},
        {"-9223372036854775808", 4294967295u},
        {" +7", 7u},
        {"x7", 0u},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LeadingUInt32(QString::fromLatin1(text)), value) << text;
}

// Letter case, numbers and a trailing blank all count as false.
TEST(TextForms, OnlyTheExactTrueIsTrue) {
    EXPECT_TRUE(ReadFlag(u"True"));
    for (const char16_t* text : {u"true", u"TRUE", u"1", u"-1", u"", u"True "})
        EXPECT_FALSE(ReadFlag(text));
}

// Parsing takes either letter case, writing gives upper case, and text that is no GUID reads as
// the null one.
TEST(TextForms, GuidsInRegistryFormWithUpperCaseDigits) {
    const QUuid guid = QUuid::fromString(u"{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}");
    EXPECT_EQ(GuidText(guid), "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
    EXPECT_EQ(ReadGuid(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"), guid);
    EXPECT_TRUE(ReadGuid(u"not a guid").isNull());
}

// An empty variant has an empty text, whereas an array has no text at all. Callers must keep the
// two apart.
TEST(TextForms, AttributeTextOfVariants) {
    EXPECT_EQ(AttributeText(Variant(true)), "True");
    EXPECT_EQ(AttributeText(Variant(std::int16_t{-3})), "-3");
    EXPECT_EQ(AttributeText(Variant::UInt(4000000000u)), "4000000000");
    // The greatest 64-bit value, which would show a detour through a signed or floating-point
    // number.
    EXPECT_EQ(AttributeText(Variant(std::uint64_t{18446744073709551615u})), "18446744073709551615");
    EXPECT_EQ(AttributeText(Variant(0.03411579f)), "3.411579E-02");
    EXPECT_EQ(AttributeText(Variant()), "");
    EXPECT_FALSE(AttributeText(Variant(ArrayView{})).has_value());
}

}  // namespace
}  // namespace tv
