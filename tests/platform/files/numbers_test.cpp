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
    // A negative count of decimals falls back to six, so 3.14159 with -1 gives 3.141590. 2.5 and
    // 0.125 are exact in binary and therefore real ties, which go to the even digit: 2 and 0.12.
    // Negative zero keeps its sign.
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
    // The length counts the leading blanks but not what follows the number: "  -2e3x" is two
    // blanks and four characters, 6. An exponent without digits stays outside, so "1e+" is 1 with
    // length 1. Too large a number becomes an infinity and too small a one 0, both still scanned
    // to their end.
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
    // A NaN is unequal even to itself, so it cannot stand in the table, whose values are compared
    // with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(ScanNumber(u"nan")->value));
    // 0xB9 is the superscript one in Latin-1: a digit of a kind to Unicode, but not one that may
    // begin a number.
    for (const char* text : {"", "   ", "-", "+", "+-1", "abc", ".", "\xB9"})
        EXPECT_FALSE(ScanNumber(QString::fromLatin1(text)).has_value()) << text;
}

TEST(ParseNumber, WantsTheWholeText) {
    // Blanks on both sides are allowed, line ends among them, so a line can be parsed with its
    // ending still on.
    EXPECT_EQ(ParseNumber(u" 2.5\r\n"), 2.5);
    EXPECT_EQ(ParseNumber(u"1000"), 1000);
    EXPECT_FALSE(ParseNumber(u"2.5x").has_value());
    EXPECT_FALSE(ParseNumber(u"").has_value());
}

TEST(ScanInteger, ReadsLikePercentDAndSaturates) {
    // Saturation changes the value but not the length: all 26 digits of the last case are
    // consumed, so a caller that goes on behind the number does not land in its middle. Leading
    // zeros do not count towards an overflow. The lowest integer is spelled as a subtraction
    // because C++ has no negative literals, and 2147483648 by itself is beyond a 32-bit int.
    const std::tuple<const char*, std::int32_t, qsizetype> cases[] = {
        {"12abc", 12, 2},
        {" \t+7;", 7, 4},
        {"-0", 0, 2},
        {"1.9", 1, 1},
        {"2147483647", 2147483647, 10},
        {"2147483648", 2147483647, 10},
        {"-2147483648", -2147483647 - 1, 11},
        {"-2147483649", -2147483647 - 1, 11},
        {"4294967297", 2147483647, 10},  // no wrap to 1
        {"000000000000000000000000042", 42, 27},
        {"99999999999999999999999999", 2147483647, 26},
    };
    for (const auto& [text, value, length] : cases) {
        const auto scanned = ScanInteger(QString::fromLatin1(text));
        ASSERT_TRUE(scanned.has_value()) << text;
        EXPECT_EQ(scanned->value, value) << text;
        EXPECT_EQ(scanned->length, length) << text;
    }
    // ".5" is a number to ScanNumber but holds no integer, as a digit must come right after the
    // blanks and the one optional sign.
    for (const char* text : {"", "  ", "-", "+-1", "x1", ".5", "\xB9"})
        EXPECT_FALSE(ScanInteger(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_FALSE(ScanInteger(u"\u0663").has_value());  // a digit, but not a decimal one of C's
    // LeadingInteger gives 0 when there is no number, so its result cannot tell "ab" from "0";
    // ScanInteger can.
    EXPECT_EQ(LeadingInteger(u"ab"), 0);
    EXPECT_EQ(LeadingInteger(u" -31 x"), -31);
}

TEST(LeadingInteger64, ReadsLikePercentI64dAndSaturates) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // Both limits are tested with the last value that fits and the first that does not: ...807 and
    // ...808 above zero, ...808 and ...809 below. "1e3" gives 1, since an exponent is no part of
    // an integer.
    const std::tuple<const char*, std::int64_t> cases[] = {
        {" +5000000000;", 5000000000},
        {"-2147483649", -2147483649},  // beyond 32 bits, where LeadingInteger stops
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", kMin},
        {"18446744073709551617", kMax},  // no wrap to 1
        {"-99999999999999999999999", kMin},
        {"0000000000000000000000000077x", 77},
        {"1e3", 1},
        {"", 0},
        {"-", 0},
        {"x5", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LeadingInteger64(QString::fromLatin1(text)), value) << text;
}

TEST(LeadingNumber, IsTheScannedNumberOrZero) {
    // Scanning stops at the V, after -2.5e1. The value -25 is exact in binary, so plain equality
    // will do.
    EXPECT_EQ(LeadingNumber(u" -2.5e1V"), -25.0);
    EXPECT_EQ(LeadingNumber(u"1e999"), kInf);
    EXPECT_EQ(LeadingNumber(u"V2"), 0.0);
    EXPECT_EQ(LeadingNumber(u""), 0.0);
}

TEST(ScanInteger64, TellsNoNumberFromZero) {
    const auto scanned = ScanInteger64(u" -5000000000;");
    ASSERT_TRUE(scanned.has_value());
    EXPECT_EQ(scanned->value, -5000000000);
    // One blank, the minus and ten digits make 12; the semicolon is left to the caller.
    EXPECT_EQ(scanned->length, 12);
    EXPECT_EQ(ScanInteger64(u"0")->value, 0);
    EXPECT_FALSE(ScanInteger64(u"x0").has_value());
}

TEST(LeadingUnsigned64, ReadsLikeStrtoull) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // The minus is applied after the digits are read: 18446744073709551615 is 2^64 - 1, and its
    // negation modulo 2^64 is 1. Digits that do not fit give the largest value without being
    // negated. The base is ten, so "0x10" ends after its first 0.
    const std::tuple<const char*, std::uint64_t> cases[] = {
        {" +3000000000x", 3000000000u},
        {"18446744073709551615", kMax},
        {"18446744073709551616", kMax},  // no wrap to 0
        {"-1", kMax},                    // a minus negates modulo 2^64
        {"-18446744073709551615", 1},
        {"-99999999999999999999", kMax},  // beyond 64 bits either way: the largest
        {"", 0},
        {"-", 0},
        {"0x10", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LeadingUnsigned64(QString::fromLatin1(text)), value) << text;
}

TEST(ScanHex, ReadsLikePercentXAndSaturates) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // Sign, blanks and prefix count towards the length: " \tA0g" is two blanks and two digits, 4.
    // Overflow depends on the value and not on the number of digits: 21 digits that are zeros up
    // to a final 1 give 1, while a 1 with sixteen zeros is 2^64 and saturates.
    const std::tuple<const char*, std::uint64_t, qsizetype> cases[] = {
        {"1f", 0x1F, 2},
        {" \tA0g", 0xA0, 4},
        {"0x1F;", 0x1F, 4},
        {"0XaBcD", 0xABCD, 6},
        {"0x", 0, 1},   // the prefix needs a digit after it; its "0" is the number
        {"0xg", 0, 1},  //
        {"+ff", 0xFF, 3},
        {"-1", kMax, 2},
        {"ffffffffffffffff", kMax, 16},
        {"10000000000000000", kMax, 17},  // 17 digits: beyond 64 bits, no wrap and no cut
        {"000000000000000000001", 1, 21},
    };
    for (const auto& [text, value, length] : cases) {
        const auto scanned = ScanHex(QString::fromLatin1(text));
        ASSERT_TRUE(scanned.has_value()) << text;
        EXPECT_EQ(scanned->value, value) << text;
        EXPECT_EQ(scanned->length, length) << text;
    }
    // The last text is a no-break space before a 1, and that space is not skipped as a blank. Its
    // literal is in two pieces because a hex escape takes in every hex digit after it, so a 1
    // written directly behind would become part of the escape.
    for (const char* text : {"", " ", "x1", "-", "g",
                             "\xA0"
                             "1"})
        EXPECT_FALSE(ScanHex(QString::fromLatin1(text)).has_value()) << text;
}

// The whole-text integer readings: the scanned number with only blanks around it.
TEST(ParseInteger, WantsTheWholeText) {
    EXPECT_EQ(ParseInteger(u" -42\r\n"), -42);
    EXPECT_EQ(ParseInteger(u"+007"), 7);
    // Too large a number is clamped and not refused, so a result does not prove that the text was
    // in range.
    EXPECT_EQ(ParseInteger(u"99999999999999999999"), std::numeric_limits<std::int64_t>::max());
    // "0x10" scans as 0 and leaves "x10" behind, which makes the whole text fail; "1 2" fails the
    // same way, as the blank may surround the number but not split it.
    for (const char16_t* text : {u"", u"  ", u"12x", u"1.5", u"1 2", u"0x10", u"-"})
        EXPECT_FALSE(ParseInteger(text).has_value()) << QString::fromUtf16(text).toStdString();

    EXPECT_EQ(ParseHex(u" 7e "), 0x7Eu);
    EXPECT_EQ(ParseHex(u"0XfF"), 0xFFu);
    EXPECT_EQ(ParseHex(u"-1"), std::numeric_limits<std::uint64_t>::max());
    // A sign belongs before the prefix. In "0x-5" no digit follows the x, so the number is just
    // the 0 and the rest spoils the text.
    for (const char16_t* text : {u"", u"7g", u"0x", u"0x-5", u"1 2"})
        EXPECT_FALSE(ParseHex(text).has_value()) << QString::fromUtf16(text).toStdString();
}

TEST(Tolerance, EqualWithinFiveMillionthsOfTheSum) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    // Both answers are stored because one is not the negation of the other: where the difference
    // is a NaN, both tests say false.
    struct Case {
        double x, y;
        bool within, beyond;
    };
    // The difference is held against 5e-5 times the size of the sum. For 25010 and 25000 that is
    // 10 against about 2.5, so beyond. 0 and 0 are within, so a difference equal to the bound
    // passes. With one infinity both sides are infinite and count as equal; with two, the
    // difference is a NaN.
    const Case cases[] = {
        {1000, 1000.05, true, false},   // 0.05 is not above 5e-5 · 2000.05
        {1000, 1000.2, false, true},    //
        {-2, -2.0001, true, false},     // the sign does not matter
        {0, 0, true, false},            //
        {1e-30, 0, false, true},        // only 0 equals 0
        {1, -1, false, true},           // a sum of 0 leaves no room
        {kNan, 1, false, false},        // a NaN passes neither test
        {kInf, 1, true, false},         // an infinity is near every finite number
        {kInf, kInf, false, false},     //
        {25000.6, 25000, true, false},  // 2.5 Hz of room at 25 kHz
        {25010, 25000, false, true},    //
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithinTolerance(c.x, c.y), c.within) << c.x << " " << c.y;
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(WithinTolerance(c.y, c.x), c.within) << c.y << " " << c.x;
        EXPECT_EQ(BeyondTolerance(c.x, c.y), c.beyond) << c.x << " " << c.y;
    }
    // In single precision 1000.05 is 1000.04999..., and the bound 5e-5 · 2000.05 is computed as a float.
    EXPECT_FALSE(BeyondTolerance(1000.0f, 1000.05f));
    EXPECT_TRUE(BeyondTolerance(1000.0f, 1000.2f));
}

TEST(TruncateToInt32, IndefiniteOrZeroOrSaturatedBeyondTheRange) {
    constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
    // The columns after the value are the results of TruncateToInt32, TruncateToInt32OrZero and
    // TruncateToInt32Saturated. They agree wherever the truncated value fits, and the fraction
    // goes before the range is judged: -2147483648.9 becomes -2147483648 and still fits,
    // -2147483649.0 does not. In the first column the lowest integer is also the mark for out of
    // range, so that result alone does not tell the two apart.
    const std::tuple<double, std::int32_t, std::int32_t, std::int32_t> cases[] = {
        {-1.9, -1, -1, -1},
        {0.99, 0, 0, 0},
        {2147483647.9, 2147483647, 2147483647, 2147483647},
        {2147483648.0, kIndefinite, 0, kHighest},
        {-2147483648.0, kIndefinite, kIndefinite, kIndefinite},  // the lowest integer itself fits
        {-2147483648.9, kIndefinite, kIndefinite, kIndefinite},
        {-2147483649.0, kIndefinite, 0, kIndefinite},
        {double(2147483647.0f), kIndefinite, 0, kHighest},  // the float rounds up to 2^31
        {double(2147483520.0f), 2147483520, 2147483520, 2147483520},
        {1e300, kIndefinite, 0, kHighest},
        {-1e20, kIndefinite, 0, kIndefinite},
        {kInf, kIndefinite, 0, kHighest},
        {-kInf, kIndefinite, 0, kIndefinite},
        {std::nan(""), kIndefinite, 0, 0},
    };
    for (const auto& [value, truncated, orZero, saturated] : cases) {
        EXPECT_EQ(TruncateToInt32(value), truncated) << value;
        EXPECT_EQ(TruncateToInt32OrZero(value), orZero) << value;
        EXPECT_EQ(TruncateToInt32Saturated(value), saturated) << value;
    }
}

TEST(Numbers, IgnoreTheUsersLocale) {
    // The default locale belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // setlocale gives null where the German locale is not installed; then the C locale stays as it
    // was, and the checks run against Qt's default alone.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // The checks are EXPECT and not ASSERT, so that a failure still reaches the lines that restore
    // the locales.
    EXPECT_EQ(FormatFixed(1.5), "1.500000");
    EXPECT_EQ(ParseNumber(u"1.5"), 1.5);
    EXPECT_FALSE(ParseNumber(u"1,5").has_value());
    if (comma) std::setlocale(LC_ALL, "C");
    QLocale::setDefault(previous);
}

}  // namespace
}  // namespace tv
