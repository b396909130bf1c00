// The suite's signal archive: a ".ana" file of raw little-endian 32-bit float samples without a header, and a
// ".anp" parameter text beside it (code page 1251) whose lines give each parameter after a fixed key. The recorder
// writes archives, the player and the deterministic array read them; this is the one place that knows the format.
#pragma once

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tv::archive {

// The parameters of an archive as texts, each at most this long when read.
inline constexpr qsizetype kArchiveParamLength = 19;
// What ReadSignalArchive takes at most.
inline constexpr std::size_t kMaxReadSamples = 500000;
// The format of 32-bit float samples, the only one written and read.
inline constexpr char16_t kFloatFormat[] = u"f2";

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

// The parameter text that ParseArchiveParams reads back: the comment, the "COMMENT" line, then one line a key. A
// comment that holds a key (or a line break) would be found in place of that key, so it is left out.
QString FormatArchiveParams(const ArchiveParams& params);

// The parameter file of a sample file: ".ana" replaced by ".anp" in the file name, the folders left alone.
QString ArchiveParamsPath(const QString& samplePath);

// The file name (without extension) of a channel's archive: the channel's name with the characters that a file name
// cannot hold, or that another system would refuse, replaced by "_".
QString ArchiveFileName(const QString& channelName);

// The parameter file's text, decoded; empty when it cannot be read.
QString ReadArchiveParamText(const QString& samplePath);

// Reads up to min(file size / 4, 500,000, room) samples into y and their times i / frequency into x, and answers
// the count. Fails, leaving x and y as they were, when the file holds no whole sample, the format is not "f2", or the
// frequency is 0 or not a number. The sample count and the parameters are stored in `params` once the parameter file
// is read.
std::optional<std::size_t> ReadSignalArchive(const QString& path, ArchiveParams& params, std::span<float> x,
                                             std::span<float> y);

// An archive opened for reading piece by piece, however long it is.
class ArchiveReader {
public:
    // False, with the reason in *error, when the file cannot be opened, holds no whole sample, or its parameters do
    // not give float samples at a positive rate.
    bool Open(const QString& path, QString* error = nullptr);

    QString Path() const { return file_.fileName(); }
    const ArchiveParams& Params() const { return params_; }
    // The full comment, not cut to a field's length.
    const QString& Comment() const { return comment_; }
    double Rate() const { return rate_; }
    std::int64_t SampleCount() const { return count_; }
    // Samples from `first` on into `out`; answers how many were read (fewer at the end of the file, 0 on failure).
    std::size_t Read(std::int64_t first, std::span<float> out);

private:
    QFile file_;
    ArchiveParams params_;
    QString comment_;
    double rate_ = 0;
    std::int64_t count_ = 0;
};

// An archive being written: samples appended as they come, the parameter file written once they are all on the disk,
// so that an archive whose samples could not all be written is never read as whole.
class ArchiveWriter {
public:
    ~ArchiveWriter();

    // Creates (or empties) the sample file; false with the reason in *error.
    [[nodiscard]] bool Open(const QString& samplePath, QString* error = nullptr);
    bool IsOpen() const { return file_.isOpen(); }
    const QString& Path() const { return path_; }
    std::int64_t SampleCount() const { return count_; }

    // Appends samples; false with the reason when not all of them reached the file (a full disk). A file that failed
    // once takes nothing more.
    [[nodiscard]] bool Append(std::span<const float> samples, QString* error = nullptr);
    // Flushes and closes the sample file, then writes the parameter file with the sample count; false with the
    // reason when either failed.
    [[nodiscard]] bool Finish(ArchiveParams params, QString* error = nullptr);
    // Closes the sample file without a parameter file.
    void Abandon();

private:
    QFile file_;
    QString path_;
    std::int64_t count_ = 0;
    bool failed_ = false;
};

}  // namespace tv::archive
