// The autonomous recorder's storage, reached by command blocks: reading, writing, deleting and listing its files, and
// its configuration record "CONFIG.PAR" field by field. Files move between the recorder and memory; nothing is kept
// on the computer but what the caller writes itself. The device is held open and reserved for one operation.
#pragma once

#include "suite/adc/driver.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace jov::devices::recorder {

namespace adc = tv::adc;

inline constexpr std::uint16_t kList = 261, kRead = 272, kChunk = 273, kDelete = 276, kWriteBegin = 278,
                               kWriteChunk = 279, kWriteEnd = 280;
inline constexpr std::size_t kEntryBytes = 24;
inline constexpr std::size_t kMaxEntries = 9999;
inline constexpr std::size_t kConfigBytes = 80;
// The recorder is given this long, in milliseconds, between the request for its listing and the listing's reply.
inline constexpr int kListingWait = 200;
// A read passes over this many repeats of its own reply and takes a file of at most this many bytes.
inline constexpr int kMaxSkippedReplies = 64;
inline constexpr std::size_t kMaxFileBytes = 8 << 20;
// The clock's years count from this one; a start time's year lies between 1 and this one.
inline constexpr int kFirstClockYear = 1980;
inline constexpr std::int64_t kLastYear = 9999;
inline const QString kConfigName = QStringLiteral("CONFIG.PAR");

enum class Transfer {
    Done,
    Refused,  // the recorder answered the request with a status other than 0
    Broken,   // a send or a receive failed, or a reply was out of bounds, before the file was whole
};

struct ReadResult {
    Transfer result = Transfer::Broken;
    QByteArray bytes;  // whole only when Done
};

// The fields of "CONFIG.PAR", 80 little-endian bytes; the bytes the component does not name pass back as read.
class RecorderConfig {
public:
    explicit RecorderConfig(QByteArray bytes) : bytes_(std::move(bytes)) {}
    const QByteArray& Bytes() const { return bytes_; }
    std::int16_t GpsDelay() const { return static_cast<std::int16_t>(U16(2)); }
    std::uint32_t Duration() const { return U16(38) | static_cast<std::uint32_t>(U16(40)) << 16; }
    std::int64_t Start() const;
    void SetGpsDelay(std::int32_t seconds);
    void SetDuration(std::int32_t duration);
    void SetStart(std::int64_t seconds);

private:
    std::uint16_t U16(int at) const {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes_[at]) |
                                          static_cast<std::uint8_t>(bytes_[at + 1]) << 8);
    }
    void SetU16(int at, std::uint16_t v) {
        bytes_[at] = static_cast<char>(v & 0xFF);
        bytes_[at + 1] = static_cast<char>(v >> 8);
    }
    void MarkTimed();
    QByteArray bytes_;
};

class RecorderStorage {
public:
    RecorderStorage(std::int32_t type, std::int32_t number) : type_(type), number_(number) {}

    ReadResult ReadFile(const QString& name);
    [[nodiscard]] Transfer WriteFile(const QString& name, const QByteArray& bytes);
    // True when the request went out.
    [[nodiscard]] bool DeleteFile(const QString& name);
    // A listing in two steps, as the recorder needs a moment (kListingWait) to make it: the request, true when it
    // went out, then the listing itself: "<name>;" for each file, "Диск пуст" for an empty storage, empty when the
    // listing failed. The caller keeps the device reserved from one to the other.
    [[nodiscard]] bool RequestListing();
    QString ReceiveListing();

    // The record, when all 80 bytes of it were read.
    std::optional<RecorderConfig> ReadConfig();
    // Replaces the record on the recorder; false when the old one was not deleted or the new one not written whole.
    [[nodiscard]] bool WriteConfig(const RecorderConfig& config);

private:
    // Sends one block and receives its reply into the same block; false when either call fails.
    bool Send(adc::DeviceCommandBlock& block);
    bool Receive(adc::DeviceCommandBlock& block);
    // A request carrying a file name; the answer of its reply, or nothing when the exchange failed.
    std::optional<std::uint16_t> Request(std::uint16_t code, const QString& name);

    std::int32_t type_, number_;
};

// The date and time of a text "YYYY-MM-DD hh:mm:ss" in local time, fields beyond their ranges carried over; a bare
// date means midnight; nothing when the text holds no year, month and day (three numbers between dashes).
std::optional<QDateTime> ParseRecorderTime(const QString& text);

// The recorder takes its clock as hours, minutes and seconds in a 17-bit packing (low word at 8, high word at 10),
// then day, month and year − 1980, and tells it back in the 16-bit one of two-second steps: the device has always
// spoken so.
void PutClockTime(adc::DeviceCommandBlock& block, const QDateTime& utc);
// The UTC time of a clock reply; invalid when the reply names no real date or time.
QDateTime ClockReplyTime(const adc::DeviceCommandBlock& block);
// A time in seconds since 1970 as "YYYY-MM-DD hh:mm:ss" in local time.
QString FormatLocalTime(std::int64_t seconds);

}  // namespace jov::devices::recorder
