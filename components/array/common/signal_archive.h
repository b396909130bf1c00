// The suite's signal archive: a ".ana" file of raw little-endian 32-bit float samples without a header, and a
// ".anp" parameter text beside it (code page 1251) whose lines give each parameter after a fixed key.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace jov::array {

// The parameters of an archive as texts, each at most this long.
inline constexpr qsizetype kArchiveParamLength = 19;

struct ArchiveParams {
    std::int32_t sampleCount = 0;
    QString comment, gain, absoluteVolts, frequency, tmi, frl, frh, format, start, date, maximumLevel, sense, convert,
        amplitude, reference, dc;
};

// What follows the first occurrence of `key` on its line, cut to 19 characters; empty when the key does not occur.
// Keys hold their trailing blanks ("FRQ  "), so a line with another number of blanks does not match.
QString GetArchiveParam(QStringView text, QStringView key);

// Fills every field from a parameter text; an empty text fills nothing. The comment is the text before the
// "COMMENT" key, without the line break before it.
void ParseArchiveParams(ArchiveParams& params, QStringView text);

// The parameter file of a sample file: ".ana" replaced by ".anp" in the file name, the folders left alone.
QString ArchiveParamsPath(const QString& samplePath);

// Reads up to min(file size / 4, room) samples into y and their times i / frequency into x, and answers the count.
// Fails, leaving x and y as they were, when the file holds no whole sample, the format is not "f2", or the frequency
// is 0 or not a number. The sample count and the parameters are stored in `params` once the parameter file is read.
std::optional<std::size_t> ReadSignalArchive(const QString& path, ArchiveParams& params, std::span<float> x,
                                             std::span<float> y);

}  // namespace jov::array
