// The level column: its colour scale and four decades, the latched overload mark, the inactive look, and what it keeps
// in the project.
#include "components/indicators/JovColScale/level_face.h"
#include "tests/components/indicators/bars/pixels.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace {

using jov::indicators::ColumnFraction;
using jov::indicators::LevelColour;

// SendBits, Send and the other senders name the input by this number; it is the column's level,
// listed as pins[0].
constexpr std::int32_t kInput = 1;
constexpr int kRow = 10;  // the middle row of the standard 100 by 20 face

// Colours are written 0x00BBGGRR, so 0x7F0000 is half blue. Each unit of x moves one channel: at
// 1.5 blue is full and green has climbed to t(0.5) = 180 = 0xB4, while at 4.75 red is full and
// green has fallen to t(0.25) = 127 = 0x7F.
TEST(LevelScale, ColoursRunFromBlackThroughBlueCyanGreenAndYellowToRed) {
    // t(y) = floor(sqrt(y) * 255.9): t(0.25) = 127, t(0.5) = 180, t(1) = 255.
    const std::pair<double, std::uint32_t> cases[] = {
        {0, 0x000000},   {0.25, 0x7F0000}, {1, 0xFF0000},    {1.5, 0xFFB400}, {2.5, 0xB4FF00},
        {3.5, 0x00FFB4}, {4.5, 0x00B4FF},  {4.75, 0x007FFF}, {5, 0x0000FF},
    };
    for (const auto& [x, colour] : cases)
        EXPECT_EQ(LevelColour(x), colour) << x;
}

// The cases fit 1 + log10(level) / 4 with a floor of 0.1: a level of 0.01 gives 1 - 2/4 = 0.5,
// while 1e-4 would give 0 and is raised to 0.1. A level of -1 has no logarithm and must land on
// the same floor.
TEST(LevelScale, TheColumnSpansFourDecadesAndNeverLessThanATenth) {
    const std::pair<double, double> cases[] = {{1, 1}, {0.1, 0.75}, {0.01, 0.5}, {1e-4, 0.1}, {1e-5, 0.1}, {-1, 0.1}};
    for (const auto& [level, fraction] : cases)
        EXPECT_DOUBLE_EQ(ColumnFraction(level), fraction) << level;
}

class LevelIndicator : public ::testing::Test {
protected:
    void SetUp() override {
        level = rig.Create(u"JOV.ColScaleCtrl.1", true);
        // A fatal failure in SetUp keeps the test body from running, so the bodies and helpers may
        // use the pointer unchecked.
        ASSERT_NE(level, nullptr);
        rig.Run(true);
    }
    // Where the column ends along the middle row: the last pixel, left of the overload mark, that is not the black
    // panel.
    int ColumnEnd() {
        const QImage shot = level->Shot();
        // Stays 0 when the whole row is black. Otherwise the result is exclusive, one past the
        // last lit pixel, which is why 54 means that pixel 53 is lit.
        int end = 0;
        for (int x = 4; x < 76; ++x)
            if (!pixels::Near(shot.pixel(x, kRow), 0xFF000000, 30)) end = x + 1;
        return end;
    }
    // Samples one pixel of the mark, at x 80, beyond the range that ColumnEnd scans, so neither
    // reading disturbs the other.
    bool Overload() { return pixels::Near(level->Shot().pixel(80, kRow), 0xFFFF0000, 30); }

    rig::Rig rig;
    rig::Instance* level = nullptr;
};

TEST_F(LevelIndicator, HasItsPinsDefaultsAndSize) {
    const auto& pins = level->Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Уровень"));
    EXPECT_EQ(pins[0].description, QStringLiteral("Текущий уровень"));
    EXPECT_TRUE(pins[0].flagA);
    EXPECT_EQ(level->Get(u"Enable"), tv::Variant(tv::VBool(true)));
    EXPECT_EQ(level->Get(u"InactiveColor"), tv::Variant(std::int32_t{0xC0C0C0}));
    EXPECT_EQ(level->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 100, 20));
    // The stored level of 0.1 fills three quarters of the column's 75 pixels: it ends at 1 + 56 less 3.
    EXPECT_EQ(ColumnEnd(), 54);
}

TEST_F(LevelIndicator, FillsByDecadesAndLatchesTheOverloadMark) {
    // The column runs from x 3 to 1 + floor(75 a) - 3.
    const std::pair<float, int> cases[] = {{0.01f, 35}, {1e-5f, 5}, {-1.0f, 5}, {0.5f, 1 + 69 - 3}};
    // For 0.01 the fraction is 0.5, 75 * 0.5 is cut to 37, and 1 + 37 - 3 = 35. At the floor of
    // 0.1 the product is cut to 7, which gives 5. None of these levels may light the mark, as it
    // would stay lit for the cases after it.
    for (const auto& [value, end] : cases) {
        level->Send(kInput, value);
        EXPECT_EQ(ColumnEnd(), end) << value;
        EXPECT_FALSE(Overload()) << value;
    }
    level->Send(kInput, 0.95f);
    EXPECT_EQ(ColumnEnd(), 1 + 74 - 3);
    EXPECT_TRUE(Overload());
    level->Send(kInput, 0.2f);
    EXPECT_TRUE(Overload()) << "latched until acknowledged";
    level->Send(kInput, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(ColumnEnd(), 1 + 61 - 3) << "a NaN leaves the column at 0.2";
    // The level is still 0.2 here, so the acknowledged mark has no cause to light again.
    level->Click(50, kRow);
    EXPECT_FALSE(Overload());
    // A level above 1 is held to the full 75 pixels, so 7 ends the column at 73.
    level->Send(kInput, 7.0f);
    EXPECT_EQ(ColumnEnd(), 1 + 75 - 3);
    EXPECT_TRUE(Overload());
}

// SendBits pairs the raw bits of a float with a kind of its own choosing, so the same number can
// arrive as valid, doubtful or invalid.
TEST_F(LevelIndicator, DoubtfulAndInvalidKindsGreyItOutAndStillMoveTheColumn) {
    level->SendBits(kInput, std::bit_cast<std::uint32_t>(0.01f), jov::kind::kFloat8);
    EXPECT_EQ(level->Get(u"Enable"), tv::Variant(tv::VBool(false)));
    QImage shot = level->Shot();
    EXPECT_TRUE(pixels::Near(shot.pixel(10, kRow), 0xFF878787, 6)) << "the darkened left quarter";
    EXPECT_TRUE(pixels::Near(shot.pixel(50, kRow), 0xFFC0C0C0, 6)) << "the inactive panel";
    EXPECT_FALSE(pixels::Near(shot.pixel(30, kRow), 0xFFC0C0C0, 30)) << "the column up to 35";

    // The bits are still read as the float 1e-5 despite the integer kind: the column shrinks to 5,
    // and pixel 30, lit a moment ago, shows the panel.
    level->SendBits(kInput, std::bit_cast<std::uint32_t>(1e-5f), jov::kind::kInteger);
    EXPECT_EQ(level->Get(u"Enable"), tv::Variant(tv::VBool(false))) << "an integer kind leaves the flag";
    EXPECT_TRUE(pixels::Near(level->Shot().pixel(30, kRow), 0xFFC0C0C0, 6));
    level->SendBits(kInput, std::bit_cast<std::uint32_t>(0.01f), jov::kind::kFloat7);
    EXPECT_EQ(level->Get(u"Enable"), tv::Variant(tv::VBool(false)));
    level->Send(kInput, 0.01f);
    EXPECT_EQ(level->Get(u"Enable"), tv::Variant(tv::VBool(true)));
    // ColumnEnd can be used again only now, since it looks for pixels that are not black and a
    // grey panel would count as column all the way.
    EXPECT_EQ(ColumnEnd(), 35);
}

TEST_F(LevelIndicator, SettingsSurviveSavingAndOpening) {
    level->Send(kInput, 0.01f);
    level->Set(u"InactiveColor", std::int32_t{0x336699});
    level->Set(u"Enable", tv::VBool(false));
    rig::Instance* reloaded = &rig.SaveAndOpen(*level);
    EXPECT_EQ(reloaded->Get(u"Enable"), tv::Variant(tv::VBool(false)));
    EXPECT_EQ(reloaded->Get(u"InactiveColor"), tv::Variant(std::int32_t{0x336699}));
    // The column is measured against the black panel, so the reloaded indicator has to be active
    // first.
    reloaded->Set(u"Enable", tv::VBool(true));
    // ColumnEnd reads the fixture's pointer, which must now name the reopened instance.
    level = reloaded;
    EXPECT_EQ(ColumnEnd(), 35) << "the stored level comes back";
}

}  // namespace
