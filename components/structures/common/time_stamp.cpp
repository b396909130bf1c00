// Time stamps and OLE dates. The bias comes from the C library's zone, read anew at each conversion so that a changed
// zone takes effect at once.
#include "components/structures/common/time_stamp.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace jov {
namespace {

constexpr double kPosixEpochDate = 25569.0;  // the OLE date of 1970-01-01
constexpr double kSecondsPerDay = 86400.0;

void CheckNanoseconds(std::uint32_t nanoseconds) {
    const auto value = static_cast<std::int32_t>(nanoseconds);
    if (value < 0 || value > 999'999'999)
        throw Exception("TimeStamp::TimeStamp, Invalid nanoseconds value.", TimeStamp::kInvalidNanoseconds);
}

}  // namespace

TimeZoneInformation GetTimeZone() {
    tzset();
    // `timezone` is the standard time's offset in seconds west of UTC, which is the sign of the bias.
    return {.bias = static_cast<std::int32_t>(timezone / 60)};
}

TimeStamp::TimeStamp(std::int64_t seconds, std::uint32_t nanoseconds) : seconds_(seconds), nanoseconds_(nanoseconds) {
    CheckNanoseconds(nanoseconds);
}

double TimeStamp::ToDate() const {
    const double date = (static_cast<double>(seconds_) + nanoseconds_ / 1e9) / kSecondsPerDay + kPosixEpochDate;
    return date + (GetTimeZone().bias * 60.0) / kSecondsPerDay;
}

TimeStamp TimeStamp::FromDate(double date) {
    if (!(date >= kPosixEpochDate)) throw Exception("Date outside the POSIX date/time.", kBeforePosixTime);
    const double x = (date - kPosixEpochDate) * kSecondsPerDay - GetTimeZone().bias * 60.0;
    // Beyond the seconds' 64 bits there is no stamp to make.
    if (!(std::abs(x) < 9.2e18)) throw Exception("Date outside the POSIX date/time.", kBeforePosixTime);
    const auto seconds = static_cast<std::int64_t>(std::trunc(x));
    const auto nanoseconds = static_cast<std::int32_t>(std::trunc((x - static_cast<double>(seconds)) * 1e9));
    return TimeStamp(seconds, static_cast<std::uint32_t>(nanoseconds));
}

TimeStamp TimeStamp::Read(std::span<const std::uint8_t> bytes) {
    std::int64_t seconds;
    std::uint32_t nanoseconds;
    std::memcpy(&seconds, bytes.subspan(0, 8).data(), 8);
    std::memcpy(&nanoseconds, bytes.subspan(8, 4).data(), 4);
    return TimeStamp(seconds, nanoseconds);
}

void TimeStamp::Write(std::span<std::uint8_t> bytes) const {
    const std::uint32_t reserved = 0;
    std::memcpy(bytes.subspan(0, 8).data(), &seconds_, 8);
    std::memcpy(bytes.subspan(8, 4).data(), &nanoseconds_, 4);
    std::memcpy(bytes.subspan(12, 4).data(), &reserved, 4);
}

}  // namespace jov
