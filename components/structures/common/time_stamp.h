// The time stamp of a structure header and its conversions to and from a local OLE date, and the exception they throw.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>

namespace jov {

// A failure with a message and a code. Only the time-stamp conversions and the structure tools throw.
class Exception : public std::exception {
public:
    Exception(std::string message, std::int32_t code) : message_(std::move(message)), code_(code) {}
    const char* what() const noexcept override { return message_.c_str(); }
    std::int32_t Code() const { return code_; }

private:
    std::string message_;
    std::int32_t code_;
};

// What the conversions take of the system's time zone: the bias in minutes, UTC minus local standard time.
struct TimeZoneInformation {
    std::int32_t bias = 0;
};
TimeZoneInformation GetTimeZone();

// Seconds since 1970-01-01 and their fraction, 16 bytes in a header.
class TimeStamp {
public:
    static constexpr std::int32_t kInvalidNanoseconds = -2;
    static constexpr std::int32_t kBeforePosixTime = 0;

    TimeStamp() = default;
    // Throws when the nanoseconds, read as a signed number, lie outside 0 to 999,999,999.
    // The reserved word is always written as 0 and never checked.
    TimeStamp(std::int64_t seconds, std::uint32_t nanoseconds);

    // The stamp as an OLE date, shifted by the time-zone bias. Stored stamps were made with this sign, which is the
    // opposite of a true conversion to local time, and without daylight time; both are kept so that they read back.
    double ToDate() const;
    // The exact inverse of ToDate; throws for a date before 1970-01-01 and where the bias leaves a negative fraction.
    static TimeStamp FromDate(double date);

    // The 16 bytes of a header; reading checks the nanoseconds as the constructor does.
    static TimeStamp Read(std::span<const std::uint8_t> bytes);
    void Write(std::span<std::uint8_t> bytes) const;

    std::int64_t Seconds() const { return seconds_; }
    std::uint32_t Nanoseconds() const { return nanoseconds_; }

    bool operator==(const TimeStamp&) const = default;

private:
    std::int64_t seconds_ = 0;
    std::uint32_t nanoseconds_ = 0;
};

}  // namespace jov
