// FormatDateTime. The time of day is split in whole units of the printed resolution, so that a date just below a
// second (which the rounding to the step may leave) prints as that second and not as the one before.
#include "components/detectors/common/date_time_text.h"

#include "platform/files/numbers.h"

#include <QDate>

#include <cmath>
#include <cstdint>

namespace jov::detectors {
namespace {

// OLE dates of 1 January 100 and of 31 December 9999.
constexpr double kFirstValidDate = -657434.0;
constexpr double kLastValidDate = 2958465.0;
constexpr double kSecondsPerDay = 86400.0;

// The decimals that `resolution` needs: its six-decimal text without trailing zeros, less "0.".
int DecimalsOf(double resolution) {
    QString text = tv::FormatFixed(resolution, 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    return std::max(0, static_cast<int>(text.size()) - 2);
}

}  // namespace

QString FormatDateTime(double date, double resolution) {
    const bool fractional = resolution > 0 && resolution < 1;
    const double step = fractional ? resolution : 1.0;
    const double d = step / kSecondsPerDay;
    if (!std::isfinite(date) || std::fabs(date) > 1.0e7) return QStringLiteral("Invalid DateTime");
    date = std::floor((d * 0.5 + date) / d) * d;  // the nearest multiple of the step, below 0 too
    if (date < kFirstValidDate || date >= kLastValidDate + 1) return QStringLiteral("Invalid DateTime");

    const int decimals = fractional ? DecimalsOf(resolution) : 0;
    const std::int64_t unitsPerSecond = static_cast<std::int64_t>(std::llround(std::pow(10.0, decimals)));
    const std::int64_t unitsPerDay = 86400 * unitsPerSecond;
    // An OLE date below 0 counts its day back from 30 December 1899 and its time of day forward from that day's
    // midnight, so the fraction is taken without its sign.
    auto day = static_cast<std::int64_t>(std::trunc(date));
    std::int64_t units =
        std::llround(std::fabs(date - static_cast<double>(day)) * kSecondsPerDay * static_cast<double>(unitsPerSecond));
    if (units >= unitsPerDay) {
        units -= unitsPerDay;
        ++day;
    }
    const QDate calendar = QDate(1899, 12, 30).addDays(day);
    if (!calendar.isValid()) return QStringLiteral("Invalid DateTime");

    const std::int64_t seconds = units / unitsPerSecond;
    QString text = QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", calendar.day(), calendar.month(), calendar.year(),
                                     static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                                     static_cast<int>(seconds % 60));
    if (decimals > 0) text += u'.' + QString::number(units % unitsPerSecond).rightJustified(decimals, u'0');
    return text;
}

}  // namespace jov::detectors
