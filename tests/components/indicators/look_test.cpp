// The indicators' font styles by name and darkened colours.
#include "components/indicators/common/look.h"

#include <gtest/gtest.h>

namespace {

using namespace jov::indicators;

TEST(FontStyleFromName, MatchesTheSixNamesExactly) {
    // BoldItalic is 3, the bits of Bold (1) and Italic (2) together. An unknown name gives 0, the
    // same as Regular, so a wrong case or a stray space silently reads as the regular style.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"FontStyleRegular", 0},    {"FontStyleBold", 1},      {"FontStyleItalic", 2},
        {"FontStyleBoldItalic", 3}, {"FontStyleUnderline", 4}, {"FontStyleStrikeout", 8},
        {"fontstylebold", 0},       {" FontStyleBold", 0},     {"", 0},
        {"FontStyleBold ", 0},
    };
    for (const auto& [name, style] : cases)
        EXPECT_EQ(FontStyleFromName(QString::fromUtf8(name)), style) << name;
}

TEST(DarkenColor, TakesEachByteDownByItsOwnShare) {
    // The share is cut to a whole number before it is taken off: 0xC0 is 192, 30 % of it is 57.6,
    // so 57 goes and 135 (0x87) stays. Above 100 % a byte wraps: 255 - 510 = -255, whose low byte
    // is 1. The top byte of the input comes back as zero.
    const struct {
        std::uint32_t color;
        std::uint8_t percent;
        std::uint32_t expected;
    } cases[] = {
        {0xC0C0C0, 30, 0x878787},  {0x0000FF, 50, 0x000080},    {0xFFFFFF, 30, 0xB3B3B3},  {0xFFFFFF, 0, 0xFFFFFF},
        {0xFF123456, 0, 0x123456}, {0xAB123456, 100, 0x000000}, {0x0000FF, 200, 0x000001}, {0x204080, 25, 0x183060},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DarkenColor(c.color, c.percent), c.expected)
            << std::hex << c.color << " by " << std::dec << +c.percent;
}

TEST(ColorForms, OpaqueArgbAndBackKeepRedGreenAndBlue) {
    // A COLORREF holds red in its lowest byte and ARGB holds blue there, so the two outer colour
    // bytes change places.
    EXPECT_EQ(ArgbFromColorRef(0x007F7F), 0xFF7F7F00u);
    EXPECT_EQ(ArgbFromColorRef(0xFF0000FF), 0xFFFF0000u);  // the top byte of a COLORREF never reaches the colour
    EXPECT_EQ(ArgbFromColorRef(0x102030, 0x96), 0x96302010u);
    EXPECT_EQ(ColorRefFromArgb(0x80302010), 0x102030u);
}

TEST(IndicatorFont, CarriesTheStyleBits) {
    const QFont font = IndicatorFont(14, font_style::kBoldItalic);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    // Underline is bit 4, which 3 does not contain.
    EXPECT_FALSE(font.underline());
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 14.0);
    EXPECT_TRUE(IndicatorFont(10, font_style::kStrikeout).strikeOut());
}

}  // namespace
