// The value formatter: what printf would give for the number conversions, the rest of the format as text.
#include "platform/files/value_format.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatValues, ConversionsAndOutsideText) {
    const double one[] = {3.14159};
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"U1 = %.2f В", "U1 = 3.14 В"},
        {"100%% = %5.1f", "100% =   3.1"},
        {"%d:%02d", "3:"},         // a conversion with no value left is dropped
        {"%s %n %x", "%s %n %x"},  // what is no number conversion stays as text
        {"%-6.1f|", "3.1   |"},
        {"%+.0e", "+3e+00"},
        {"tail %", "tail %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::FormatValues(QString::fromUtf8(c.format), one), QString::fromUtf8(c.expected)) << c.format;
    const double clock[] = {7, 5, 9, 2026, 3, 4};
    EXPECT_EQ(tv::FormatValues(u"%d:%02d:%02d %d/%02d/%02d", clock), QStringLiteral("7:05:09 2026/03/04"));
    EXPECT_EQ(tv::EscapePercent(QStringLiteral("5% of %d")), QStringLiteral("5%% of %%d"));
}

}  // namespace
