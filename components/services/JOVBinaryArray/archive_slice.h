// A time slice of one signal of the signal archive: the parameter file's keys, the calendar moments of the archive
// and of the request, and the samples between them. Plain functions, with no component behind them.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace jov::services {

// At most this many samples make one slice.
inline constexpr std::size_t kSliceCapacity = 500000;

enum class SampleFormat { Int16, Int32, Float32 };

// What a reader takes from the parameter file. Two layouts of the start are read: "DATE" with the date and "START"
// with the time of day ("31.12.2015", "12:34:56.789"), or, as the recorder writes them, "DATE" with the date and the
// time of the switch-on ("29.12.2026 01:38:26") and "TMI" with the seconds recorded before it.
struct ArchiveKeys {
    QString date, start;
    double unitsPerCount = 0, period = 0, offset = 0, gain = 1, sense = 1, amplification = 1, preamble = 0;
    SampleFormat format = SampleFormat::Int16;

    double Scale() const { return unitsPerCount / gain / sense / amplification; }
    int SampleWidth() const { return format == SampleFormat::Int16 ? 2 : 4; }
};

// The keys of a parameter file's bytes (code page 1251). A file of fewer than 14 lines gives the defaults alone.
ArchiveKeys ReadArchiveKeys(QByteArrayView bytes);

// The local calendar moment of a date "ДД.ММ.ГГГГ" and a time "ЧЧ:ММ:СС.ммм", read by position, in whole seconds
// since 1970; nothing when the texts do not form a valid moment (a year below 1900 among them).
std::optional<std::int64_t> ParseDateTime(QString date, QString time);

// The archive's first sample, in whole local seconds since 1970, by either layout of ArchiveKeys.
std::optional<std::int64_t> ArchiveStart(const ArchiveKeys& keys);

struct SliceRequest {
    QString directory;
    std::int32_t number = 1;
    QString date, time;
    float interval = 1;
};

// What a read made: the number of samples, or nothing with the reason. A request that is not complete yet (no
// folder, date or time, or no positive interval) fails without a reason.
struct SliceResult {
    std::optional<std::size_t> count;
    QString failure;
};

// Reads the slice into y and into x (the seconds of each sample from the requested start). It fails when a file or
// key is missing, or the slice does not lie within the archive or holds 500,000 samples or more. At the end of the
// sample file the slice stops at its last whole sample.
SliceResult ReadArchiveSlice(const SliceRequest& request, std::span<float> y, std::span<float> x);

}  // namespace jov::services
