// What the LCD indicator's digit positions hold: one character per position ('0'-'9', '-' or '*'), and which of them
// changed at the last formatting.
#pragma once

#include <array>
#include <cstdint>

namespace jov::indicators {

inline constexpr int kLcdMaxDigits = 6;

struct LcdGlyphs {
    std::array<char, kLcdMaxDigits> integer{'-', '-', '-', '-', '-', '-'};
    std::array<char, kLcdMaxDigits> fraction{'-', '-', '-', '-', '-', '-'};
    std::array<bool, kLcdMaxDigits> integerChanged{};
    std::array<bool, kLcdMaxDigits> fractionChanged{};

    // Every position a dash, nothing changed: the panel before the first value.
    void Reset() { *this = LcdGlyphs{}; }

    // Puts `value` into `before` integer and `after` fraction positions, zero-padded in front; the first position
    // shows '-' for a negative value whose first digit is 0. A value with more integer digits than there are
    // positions, and a value that is not a number or infinite, shows '*' in every position: its leading digits would
    // read as another, plausible number.
    void Format(double value, int before, int after);
};

}  // namespace jov::indicators
