// The LCD indicator's formatting into digit positions, alone.
#include "components/indicators/JovTableLCD/lcd_glyphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using jov::indicators::LcdGlyphs;

// Takes the leading positions in use from each array and puts a bar where the point would be. The
// lengths are given explicitly, so no terminating zero is needed, but the arrays must hold that
// many characters.
std::string Shown(const LcdGlyphs& g, int before, int after) {
    return std::string(g.integer.data(), static_cast<std::size_t>(before)) + "|" +
           std::string(g.fraction.data(), static_cast<std::size_t>(after));
}

TEST(LcdGlyphs, FormatsIntoFixedPositions) {
    const double inf = std::numeric_limits<double>::infinity();
    // Rounding comes before the digits are counted: 9.999 becomes 10.00 and fits, while 99.996
    // becomes 100.00 and needs three positions where there are two. A minus sign takes the first
    // position if that is free; -123.45 fills all three and shows no sign.
    const struct {
        double value;
        int before, after;
        const char* shown;
    } cases[] = {
        {7.5, 3, 2, "007|50"},
        {-7.5, 3, 2, "-07|50"},
        {-123.45f, 3, 2, "123|45"},
        {9.999, 3, 2, "010|00"},
        {0.0, 1, 0, "0|"},
        {999999, 6, 1, "999999|0"},
        {42.25, 6, 6, "000042|250000"},
        // Too many integer digits, or no number at all: a star in every position, not the leading digits.
        {12345.6, 3, 2, "***|**"},
        {99.996, 2, 2, "**|**"},
        {-1e30, 6, 0, "******|"},
        {std::nan(""), 3, 2, "***|**"},
        {inf, 3, 1, "***|*"},
        {-inf, 1, 2, "*|**"},
    };
    for (const auto& c : cases) {
        LcdGlyphs g;
        g.Format(c.value, c.before, c.after);
        EXPECT_EQ(Shown(g, c.before, c.after), c.shown) << c.value;
    }
}

TEST(LcdGlyphs, MarksThePositionsThatChanged) {
    LcdGlyphs g;
    g.Format(7.5, 3, 2);
    EXPECT_TRUE(g.integerChanged[0] && g.integerChanged[1] && g.integerChanged[2]) << "from dashes";
    g.Format(7.6, 3, 2);
    EXPECT_FALSE(g.integerChanged[0] || g.integerChanged[1] || g.integerChanged[2]);
    EXPECT_TRUE(g.fractionChanged[0]);
    EXPECT_FALSE(g.fractionChanged[1]);
    g.Format(-7.6, 3, 2);
    EXPECT_TRUE(g.integerChanged[0]) << "0 became the sign";
    // The flags compare with the call just before, so the same value again clears them.
    g.Format(-7.6, 3, 2);
    EXPECT_FALSE(g.integerChanged[0]);
    g.Reset();
    EXPECT_EQ(Shown(g, 6, 6), "------|------");
}

}  // namespace
