// Numbers as text in the C locale.
#include "platform/files/numbers.h"

#include <QLocale>

#include <clocale>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FormatFixed, WritesLikePercentF) {
    const std::tuple<double, int, const char*> cases[] = {
        {0, 6, "0.000000"},     {1.5, 6, "1.500000"},        {-2.25, 6, "-2.250000"},
        {-0.0, 6, "-0.000000"}, {1e7, 6, "10000000.000000"}, {0.125, 2, "0.12"},  // exactly half way: to even
        {2.5, 0, "2"},          {3.14159, -1, "3.141590"},   {kInf, 6, "inf"},
        {-kInf, 6, "-inf"},     {std::nan(""), 6, "nan"},
    };
    for (const auto& [value, decimals, expected] : cases)
        EXPECT_EQ(FormatFixed(value, decimals), expected) << expected;
}

TEST(ScanNumber, TakesTheLongestDecimalPrefix) {
    const std::tuple<const char*, double, qsizetype> cases[] = {
        {"1.5\t2.5", 1.5, 3}, {"  -2e3x", -2000, 6}, {"+4", 4, 2},     {"7.", 7, 2},     {".5", 0.5, 2},
        {"1e", 1, 1},         {"1e+", 1, 1},         {"0x1A", 0, 1},   {"1,5", 1, 1},    {"12 34", 12, 2},
        {"1e999", kInf, 5},   {"-1e999", -kInf, 6},  {"1e-999", 0, 6}, {"inf", kInf, 3},
    };
    for (const auto& [text, value, length] : cases) {
        const auto scanned = ScanNumber(QString::fromLatin1(text));
        ASSERT_TRUE(scanned.has_value()) << text;
        EXPECT_EQ(scanned->value, value) << text;
        EXPECT_EQ(scanned->length, length) << text;
    }
    EXPECT_TRUE(std::isnan(ScanNumber(u"nan")->value));
    for (const char* text : {"", "   ", "-", "+", "+-1", "abc", ".", "\xB9"})
        EXPECT_FALSE(ScanNumber(QString::fromLatin1(text)).has_value()) << text;
}

TEST(ParseNumber, WantsTheWholeText) {
    EXPECT_EQ(ParseNumber(u" 2.5\r\n"), 2.5);
    EXPECT_EQ(ParseNumber(u"1000"), 1000);
    EXPECT_FALSE(ParseNumber(u"2.5x").has_value());
    EXPECT_FALSE(ParseNumber(u"").has_value());
}

TEST(Numbers, IgnoreTheUsersLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(FormatFixed(1.5), "1.500000");
    EXPECT_EQ(ParseNumber(u"1.5"), 1.5);
    EXPECT_FALSE(ParseNumber(u"1,5").has_value());
    if (comma) std::setlocale(LC_ALL, "C");
    QLocale::setDefault(previous);
}

}  // namespace
}  // namespace tv
