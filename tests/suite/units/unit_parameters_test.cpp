// Numbered parameters, and the items that -1 counts and -2 selects.
#include "suite/units/frame/unit_parameters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using tv::units::UnitParameters;

TEST(UnitParameters, ValuesAndTextsByIndexWithFallbacks) {
    UnitParameters p;
    p.SetValue(10, 2.5);
    p.SetText(19, QStringLiteral("Канал 1"));
    EXPECT_EQ(p.Value(10), 2.5);
    EXPECT_EQ(p.Value(11, -7), -7);
    EXPECT_FALSE(p.Has(11));
    EXPECT_EQ(p.Text(19), QStringLiteral("Канал 1"));
    EXPECT_EQ(p.Value(19), 0);  // the number beside a text
    EXPECT_EQ(p.Text(10), QString());
}

TEST(UnitParameters, MinusOneCountsItemsAndMinusTwoSelectsWhereWritesGo) {
    UnitParameters p;
    p.SetValue(UnitParameters::kItemCount, 3);
    p.SetValue(0, 11);
    p.SetValue(UnitParameters::kSelectItem, 2);
    p.SetValue(0, 33);
    p.SetText(1, QStringLiteral("b"));

    EXPECT_EQ(p.ItemCount(), 3);
    EXPECT_EQ(p.SelectedItem(), 2);
    EXPECT_EQ(p.ItemValue(0, 0), 11);
    EXPECT_EQ(p.ItemValue(2, 0), 33);
    EXPECT_EQ(p.ItemText(2, 1), QStringLiteral("b"));
    EXPECT_FALSE(p.Has(UnitParameters::kItemCount));  // the count and the selection are no parameters of their own

    p.SetValue(UnitParameters::kSelectItem, -5);  // nonsense selects item 0
    EXPECT_EQ(p.Value(0), 11);
}

// The item count and the selected item are truncated; one that is negative, NaN or beyond 32 bits reads as 0.
TEST(UnitParameters, ItemCountAndSelectionAreNeverNegative) {
    const struct {
        double value;
        std::int32_t item;
    } cases[] = {{2.9, 2},
                 {-0.5, 0},
                 {-5, 0},
                 {3e9, 0},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {-std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases) {
        UnitParameters p;
        p.SetValue(UnitParameters::kItemCount, c.value);
        p.SetValue(UnitParameters::kSelectItem, c.value);
        EXPECT_EQ(p.ItemCount(), c.item) << c.value;
        EXPECT_EQ(p.SelectedItem(), c.item) << c.value;
    }
}

// A channel or a code comes from a number that a user typed: one that no 32-bit integer holds names nothing.
TEST(UnitParameters, WholeNumbersTruncateTowardZeroAndNonsenseNamesNothing) {
    constexpr std::int32_t kNothing = std::numeric_limits<std::int32_t>::min();
    const struct {
        double value;
        std::int32_t whole;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {2147483647.5, 2147483647},
                 {3e9, kNothing},
                 {-3e9, kNothing},
                 {std::numeric_limits<double>::quiet_NaN(), kNothing},
                 {std::numeric_limits<double>::infinity(), kNothing}};
    for (const auto& c : cases) {
        UnitParameters p;
        p.SetValue(4, c.value);
        EXPECT_EQ(p.Integer(4), c.whole) << c.value;
        EXPECT_EQ(p.ItemInteger(0, 4), c.whole) << c.value;
    }
    EXPECT_EQ(UnitParameters().Integer(4, 7), 7);  // never written
}

}  // namespace
