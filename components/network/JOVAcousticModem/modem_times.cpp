#include "components/network/JOVAcousticModem/modem_times.h"

#include "platform/files/numbers.h"

#include <QStringList>

namespace jov::modem {
namespace {

// Splitting an empty text gives no parts, so that it never has the shape of a time.
QStringList Split(const QString& text, QChar separator) {
    return text.isEmpty() ? QStringList() : text.split(separator);
}

std::uint8_t LowByte(const QString& part, int add = 0) {
    return static_cast<std::uint8_t>(tv::LeadingInteger(part) + add);
}

}  // namespace

QString FormatTime(const TimeBytes& t) {
    return QString::asprintf("20%02i-%02i-%02i %02i:%02i:%02i", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::optional<TimeBytes> ParseTime(const QString& text) {
    const QStringList date = Split(text, u'-');
    if (date.size() != 3) return std::nullopt;
    const QStringList rest = Split(date[2], u' ');
    if (rest.size() != 2) return std::nullopt;
    const QStringList clock = Split(rest[1], u':');
    if (clock.size() != 3) return std::nullopt;
    // The year as written plus 48 keeps its low byte at year − 2000 (2000 + 48 = 8 · 256).
    return TimeBytes{LowByte(date[0], 48), LowByte(date[1]),  LowByte(rest[0]),
                     LowByte(clock[0]),    LowByte(clock[1]), LowByte(clock[2])};
}

}  // namespace jov::modem
