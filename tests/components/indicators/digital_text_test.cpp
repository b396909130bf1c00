// The digital indicator's text of a number in each radix, with whole numbers beyond 32 bits.
#include "components/indicators/JovTable/digital_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using jov::indicators::DigitalText;
using jov::indicators::Radix;

TEST(DigitalText, FormatsByRadixAndFractionDigits) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        Radix radix;
        int digits;
        const char* expected;
    } cases[] = {
        {3.14159, Radix::Decimal, 2, "3.14"},
        {3.14159, Radix::Decimal, 0, "3"},
        {-2.7, Radix::Decimal, 0, "-2"},
        {-2.75, Radix::Decimal, 1, "-2.8"},
        {1.0, Radix::Decimal, 6, "1.000000"},
        {1.23456789, Radix::Decimal, 9, "1.234568"},  // beyond six digits counts as six
        {10.9, Radix::Octal, 1, "12"},
        {255.5, Radix::Hexadecimal, 3, "ff"},
        {-1.0, Radix::Hexadecimal, 0, "ffffffff"},  // a negative 32-bit number reads as its bit pattern
        {-8.0, Radix::Octal, 0, "37777777770"},
        {inf, Radix::Decimal, 2, "***"},
        {-inf, Radix::Hexadecimal, 0, "***"},
        {std::nan(""), Radix::Octal, 0, "***"},
        // Whole numbers beyond 32 bits take 64, and beyond 64 bits show "***".
        {5e9, Radix::Decimal, 0, "5000000000"},
        {-5e9, Radix::Decimal, 0, "-5000000000"},
        {5e9, Radix::Hexadecimal, 0, "12a05f200"},
        {68719476736.0, Radix::Octal, 0, "1000000000000"},
        {-4294967296.0, Radix::Hexadecimal, 0, "ffffffff00000000"},
        {9.2e18, Radix::Decimal, 0, "9200000000000000000"},
        {9223372036854775808.0, Radix::Decimal, 0, "***"},
        {-9223372036854775808.0, Radix::Decimal, 0, "-9223372036854775808"},
        {1e19, Radix::Hexadecimal, 0, "***"},
        {-1e30, Radix::Octal, 0, "***"},
        {1e19, Radix::Decimal, 1, "10000000000000000000.0"},  // a fraction shows the number itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigitalText(c.value, c.radix, c.digits), QString::fromLatin1(c.expected))
            << c.value << " radix " << static_cast<int>(c.radix) << " digits " << c.digits;
}

}  // namespace
