// Reading map commands: tokens between ";" and the numbers and colours in them.
#include "components/maps/common/gis_commands.h"

#include "platform/files/numbers.h"

#include <cmath>

namespace jov::maps {

// Splits command text into tokens and reads numbers and colours from them, answering nothing for
// an unreadable token so that the caller chooses between a default and dropping the command.
QStringList CommandTokens(const QString& text) {
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

std::optional<double> CommandNumber(const QString& token) {
    const auto scanned = tv::ScanNumber(token);
    if (!scanned || !std::isfinite(scanned->value)) return std::nullopt;
    return scanned->value;
}

std::optional<std::uint32_t> CommandColour(const QString& token) {
    if (token.startsWith(QLatin1Char('#'))) {
        const auto rgb = tv::ScanHex(QStringView(token).mid(1));
        if (!rgb) return std::nullopt;
        const auto v = static_cast<std::uint32_t>(rgb->value);
        // Red and blue change places and green stays: "#FF8000" becomes 0x0080FF. Bits above the
        // lowest 24 are dropped.
        return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
    const auto n = tv::ScanInteger64(token);
    if (!n) return std::nullopt;
    return static_cast<std::uint32_t>(n->value);
}

}  // namespace jov::maps
