// The digest, date and number texts on their own.
#include "components/scalar/common/date_text.h"
#include "components/scalar/common/md5.h"
#include "components/scalar/common/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using jov::numbers::Radix;

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, MatchesTheRfcTestSuite) {
    // The last two messages need a second 64-byte block: 62 bytes plus one padding byte and the
    // 8-byte length make 71, and 80 bytes exceed one block by themselves.
    const struct {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Every case needs its own CMd5, because an object keeps returning its first digest.
    for (const auto& c : cases)
        EXPECT_EQ(jov::CMd5().HexDigest(QByteArray(c.message)), QString::fromLatin1(c.digest)) << c.message;
}

TEST(Md5, KeepsItsFirstDigestAndReadsNothingAfter) {
    jov::CMd5 md5;
    // A failed read gives an empty text and does not count as the first digest, so the object can
    // still compute one afterwards.
    EXPECT_EQ(md5.FileHexDigest(QStringLiteral("/no/such/file")), QString());
    EXPECT_FALSE(md5.Computed());
    const QString abc = md5.HexDigest("abc");
    // The path does not exist, so the digest can only come from the stored result.
    EXPECT_EQ(md5.FileHexDigest(QStringLiteral("/no/such/file")), abc);
}

TEST(DateText, MonthNamesInBothCases) {
    // The flag chooses the form: false gives the nominative, true the genitive used in dates.
    EXPECT_EQ(jov::dates::MonthName(1, false), QStringLiteral("Январь"));
    EXPECT_EQ(jov::dates::MonthName(5, true), QStringLiteral("Мая"));
    EXPECT_EQ(jov::dates::MonthName(12, true), QStringLiteral("Декабря"));
    // Months run from 1 to 12, and the neighbours on both sides give an empty text instead of
    // reading outside the names.
    EXPECT_EQ(jov::dates::MonthName(0, false), QString());
    EXPECT_EQ(jov::dates::MonthName(13, true), QString());
}

TEST(DateText, ShiftKeepsTheDayWithinTheNewMonth) {
    // The case of 31.01.2015 fixes how the two shifts combine. Adding the month first would cut
    // the day to 28.02.2015 and end at 28.02.2016, while the expected 29.02.2016 needs the day to
    // be cut only once, in the final month.
    const struct {
        QDate from;
        int months, years;
        const char* expected;
    } cases[] = {
        {QDate(2014, 12, 5), 11, 0, "05.11.2015"}, {QDate(2014, 3, 5), 0, 2, "05.03.2016"},
        {QDate(2014, 1, 31), 1, 0, "28.02.2014"},  {QDate(2015, 1, 31), 1, 1, "29.02.2016"},  // into a leap year
        {QDate(2014, 8, 31), 1, 0, "30.09.2014"},  {QDate(2014, 12, 31), 2, 0, "28.02.2015"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jov::dates::DayMonthYear(jov::dates::ShiftedDate(c.from, c.months, c.years)),
                  QString::fromUtf8(c.expected))
            << c.from.toString(Qt::ISODate).toStdString();
}

// Days since 1899-12-30 plus the time of day.
double OleDate(QDate date, int h, int m, double s) {
    // For example, 01.01.1900 at 06:00 gives 2.25. The sum fits dates from the epoch onwards; the
    // case before the epoch below is written as a plain number because its fraction counts
    // differently.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date)) + (h * 3600 + m * 60 + s) / 86400.0;
}

TEST(DateText, RoundsOnceToTheStep) {
    const double v = OleDate(QDate(2014, 3, 5), 12, 34, 56.789);
    // The precision is the rounding step in seconds and also sets the number of decimals: 1 gives
    // none, 0.25 two and 1e-6 six. In the case of -1.25, the whole part -1 is 29.12.1899 and the
    // fraction 0.25 is taken without its sign, giving 06:00. Rounding down to day -2 would give
    // 18:00 on the 28th.
    const struct {
        double value;
        bool withDate;
        double precision;
        const char* expected;
    } cases[] = {
        {v, true, 0.01, "05.03.2014 12:34:56.79"},
        {v, true, 0.25, "05.03.2014 12:34:56.75"},
        {v, false, 0.01, "12:34:56.79"},
        {v, true, 1.0, "05.03.2014 12:34:57"},
        {v, true, 1e-6, "05.03.2014 12:34:56.789000"},
        // Whole seconds that binary fractions place just below the second.
        {OleDate(QDate(2020, 6, 1), 10, 0, 1), true, 1.0, "01.06.2020 10:00:01"},
        {OleDate(QDate(2020, 6, 1), 23, 59, 59), false, 0.001, "23:59:59.000"},
        // Rounding carries into the next day.
        {OleDate(QDate(2014, 12, 31), 23, 59, 59.996), true, 0.01, "01.01.2015 00:00:00.00"},
        // Before the epoch the fraction is still the time of that day.
        {-1.25, true, 1.0, "29.12.1899 06:00:00"},
        // Without the date, a day beyond the calendar still has its time.
        {3e6 + 0.5, false, 0.01, "12:00:00.00"},
    };
    // Date and time must come from one rounded value. Were the date taken before rounding, 59.996
    // s on 31.12.2014 would become 00:00:00.00 with the old date.
    for (const auto& c : cases)
        EXPECT_EQ(jov::dates::FormatDate(c.value, c.withDate, c.precision), QString::fromUtf8(c.expected))
            << c.expected;
}

TEST(DateText, ValuesWithoutADateAreInvalid) {
    const QString invalid = QStringLiteral("Invalid DateTime");
    // Without the date most values still have a time, but NaN and infinity have no fraction to
    // read one from, so they are invalid even then.
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(jov::dates::FormatDate(v, false, 0.01), invalid) << v;
    // A day count of 3e6 lies beyond the year 9999, so with the date it is invalid, although the
    // table above still gets a time from such a value without the date.
    for (double v : {1e300, 3e6, -1e7})
        EXPECT_EQ(jov::dates::FormatDate(v, true, 0.01), invalid) << v;
}

TEST(NumberText, WritesNumbersAndWholeNumbersInTheRadix) {
    // The radix applies only to whole numbers, so -0.25 stays decimal even in octal. Negative
    // whole numbers are written in two's complement, at 32 bits while they fit (-5 is fffffffb)
    // and at 64 bits beyond that. Past 64 bits there is a minus sign and the magnitude: 2^70 is 4
    // followed by 17 hexadecimal zeros. A value that prints as zero loses its minus sign.
    const struct {
        float value;
        Radix radix;
        const char* expected;
    } cases[] = {
        {12.5f, Radix::Decimal, "12.5"},
        {12.0f, Radix::Decimal, "12"},
        {12.0f, Radix::Octal, "14"},
        {12.0f, Radix::Hexadecimal, "c"},
        {-5.0f, Radix::Hexadecimal, "fffffffb"},
        {0.0000001f, Radix::Decimal, "0"},
        {-0.0000001f, Radix::Hexadecimal, "0"},
        {-0.25f, Radix::Octal, "-0.25"},
        // "%f" prints 1.000000 here: the whole number printed, not the truncated 0.
        {0.9999999f, Radix::Decimal, "1"},
        {0.9999999f, Radix::Hexadecimal, "1"},
        {-2.9999999f, Radix::Decimal, "-3"},
        // Beyond 32 bits: the digits printed, and 64 bits for the other radixes.
        {1e10f, Radix::Decimal, "10000000000"},
        {1e10f, Radix::Hexadecimal, "2540be400"},
        {1e10f, Radix::Octal, "112402762000"},
        {-1e10f, Radix::Hexadecimal, "fffffffdabf41c00"},
        {0x1p70f, Radix::Hexadecimal, "400000000000000000"},
        {-0x1p70f, Radix::Octal, "-200000000000000000000000"},
        {std::numeric_limits<float>::infinity(), Radix::Decimal, "***"},
        {std::numeric_limits<float>::quiet_NaN(), Radix::Octal, "***"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jov::numbers::FloatToText(c.value, c.radix), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(NumberText, TrimZerosOnlyAfterThePoint) {
    // Without a point the zeros are significant, and trimming them would turn 100 into 1. With
    // one, the zeros at the end go, and the point too if nothing is left behind it; the inner zero
    // of 10.05 stays.
    EXPECT_EQ(jov::numbers::TrimZeros(QStringLiteral("100")), QStringLiteral("100"));
    EXPECT_EQ(jov::numbers::TrimZeros(QStringLiteral("100.0")), QStringLiteral("100"));
    EXPECT_EQ(jov::numbers::TrimZeros(QStringLiteral("10.050")), QStringLiteral("10.05"));
}

}  // namespace
