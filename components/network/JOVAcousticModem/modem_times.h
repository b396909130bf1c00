// The date-time texts of the acoustic modem, "20YY-MM-DD hh:mm:ss", and the bytes the modem takes for them.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace jov::modem {

// The six bytes of a time: year − 2000, month, day, hour, minute, second, each its number's low eight bits.
struct TimeBytes {
    std::uint8_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "20%02i-%02i-%02i %02i:%02i:%02i" of the bytes.
QString FormatTime(const TimeBytes& t);

// The text split at every "-" into exactly year, month and the rest, the rest at every blank into exactly the day
// and the time, and the time at every ":" into exactly hour, minute and second; each number is its part's leading
// digits (0 for none). The year byte is the low eight bits of year + 48, which is year − 2000 for 2000 to 2047.
// Nothing for a text of another shape, an empty one among them.
std::optional<TimeBytes> ParseTime(const QString& text);

}  // namespace jov::modem
