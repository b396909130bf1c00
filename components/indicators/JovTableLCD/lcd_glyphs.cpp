// The LCD indicator's formatting of a value into digit positions.
#include "components/indicators/JovTableLCD/lcd_glyphs.h"

#include "platform/files/numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace jov::indicators {

namespace {

// Fixed point with a full stop, whatever the user's locale.
std::string Fixed(double v, int decimals) {
    return tv::FormatFixed(v, decimals).toStdString();
}

void Put(std::array<char, kLcdMaxDigits>& glyphs, std::array<bool, kLcdMaxDigits>& changed, int i, char c) {
    const auto at = static_cast<std::size_t>(i);
    changed[at] = glyphs[at] != c;
    glyphs[at] = c;
}

}  // namespace

void LcdGlyphs::Format(double value, int before, int after) {
    const int m = std::clamp(before, 1, kLcdMaxDigits), n = std::clamp(after, 0, kLcdMaxDigits);
    const double magnitude = std::fabs(value);
    std::string s = std::isfinite(value) ? Fixed(magnitude, n) : std::string();
    const auto point = s.find('.');
    const int integerDigits = static_cast<int>(point == std::string::npos ? s.size() : point);
    if (s.empty() || integerDigits > m) {
        for (int i = 0; i < m; ++i)
            Put(integer, integerChanged, i, '*');
        for (int j = 0; j < n; ++j)
            Put(fraction, fractionChanged, j, '*');
        return;
    }
    s.insert(0, static_cast<std::size_t>(m - integerDigits), '0');
    // The fraction is what is left after the rounded integer part, formatted alone ("0.50" for 7.5): so 9.999 shows
    // 010 and 00 rather than a carried 1 in front of a fraction of 99.
    const double whole = std::floor(tv::ParseNumber(QString::fromStdString(s)).value_or(0.0));
    const std::string t = Fixed(std::fabs(magnitude - whole), n);
    for (int i = 0; i < m; ++i) {
        const char c = s[static_cast<std::size_t>(i)];
        Put(integer, integerChanged, i, i == 0 && c == '0' && value < 0 ? '-' : c);
    }
    for (int j = 0; j < n; ++j) {
        const auto at = static_cast<std::size_t>(j) + 2;
        Put(fraction, fractionChanged, j, at < t.size() ? t[at] : '0');
    }
}

}  // namespace jov::indicators
