// Reading map commands: tokens between ";" and the numbers and colours in them.
#include "components/maps/common/gis_commands.h"

#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace jov::maps {

QStringList CommandTokens(const QString& text) {
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

namespace {

// The longest prefix of blanks and a number; `end` receives where it stopped.
std::optional<double> ReadPrefix(const QString& token, int base, bool integer) {
    const QByteArray bytes = token.toLatin1();
    const char* begin = bytes.constData();
    char* end = nullptr;
    double v = 0;
    if (integer) {
        const long long n = std::strtoll(begin, &end, base);
        v = static_cast<double>(n);
    } else {
        // The C locale's reading, with "." as the decimal separator whatever the process locale.
        std::istringstream in{std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
        in.imbue(std::locale::classic());
        in >> v;
        if (in.fail()) return std::nullopt;
        return v;
    }
    if (end == begin) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> LeadingNumber(const QString& token) {
    // Nothing but a number's characters may open it: an "i" of "inf" or "n" of "nan" are not numbers here.
    const QString t = token.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const QChar c = t[0];
    if (!(c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.'))) return std::nullopt;
    const std::optional<double> v = ReadPrefix(t, 10, false);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<std::uint32_t> CommandColour(const QString& token) {
    if (token.startsWith(QLatin1Char('#'))) {
        const std::optional<double> rgb = ReadPrefix(token.mid(1), 16, true);
        if (!rgb) return std::nullopt;
        const auto v = static_cast<std::uint32_t>(static_cast<long long>(*rgb));
        return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
    const std::optional<double> n = ReadPrefix(token, 10, true);
    if (!n) return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<long long>(*n));
}

}  // namespace jov::maps
