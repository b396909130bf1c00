// What the Office documents decide on their own: which texts are numbers, and replacing that goes on after the
// inserted text.
#include "platform/office/office_document.h"

#include <gtest/gtest.h>

namespace jov::report {
namespace {

TEST(OfficeDocument, OnlyFiniteDecimalNumbersAreNumbers) {
    for (const char* number : {"0", "3.5", "-2", "+7", ".5", "5.", "1e3", "-1.25E-2", " 3", "\t\n-7"})
        EXPECT_TRUE(IsFiniteDecimal(number)) << number;
    for (const char* text : {"", " ", "inf", "-inf", "nan", "0x1A", "0x10", "1e", "1e999", "1e-999", "3.5 ", " +",
                             "1.2.3", "-", ".", "+-1"})
        EXPECT_FALSE(IsFiniteDecimal(text)) << '"' << text << '"';
}

}  // namespace
}  // namespace jov::report
