#include "components/devices/JOVRegistrator/recorder_storage.h"

#include "components/devices/common/driver_access.h"
#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"

#include <QStringList>

namespace jov::devices::recorder {

namespace {

// A name as a request carries it: 8-bit text, zero-terminated; false when it does not fit.
bool PutName(adc::DeviceCommandBlock& block, const QString& name) {
    const QByteArray bytes = tv::EncodeCp1251(name);
    if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) >= adc::DeviceCommandBlock::kDataSize) return false;
    std::copy(bytes.begin(), bytes.end(), block.Data().begin());
    return true;
}

}  // namespace

std::int64_t RecorderConfig::Start() const {
    std::int64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(bytes_[64 + i]);
    return v;
}
void RecorderConfig::SetGpsDelay(std::int32_t seconds) {
    SetU16(2, static_cast<std::uint16_t>(seconds));
    SetU16(72, 1);
}
void RecorderConfig::MarkTimed() {
    SetU16(74, static_cast<std::uint16_t>(U16(74) | 0x800));
    SetU16(14, 1);
    SetU16(16, 2);
    SetU16(72, 1);
}
void RecorderConfig::SetDuration(std::int32_t duration) {
    SetU16(38, static_cast<std::uint16_t>(duration));
    SetU16(40, static_cast<std::uint16_t>(duration >> 16));
    MarkTimed();
}
void RecorderConfig::SetStart(std::int64_t seconds) {
    for (int i = 0; i < 8; ++i)
        bytes_[64 + i] = static_cast<char>(static_cast<std::uint64_t>(seconds) >> (8 * i) & 0xFF);
    MarkTimed();
}

bool RecorderStorage::Send(adc::DeviceCommandBlock& block) {
    return SendCommand(type_, number_, block);
}
bool RecorderStorage::Receive(adc::DeviceCommandBlock& block) {
    return ReceiveCommand(type_, number_, block);
}

std::optional<std::uint16_t> RecorderStorage::Request(std::uint16_t code, const QString& name) {
    adc::DeviceCommandBlock block(code);
    if (!PutName(block, name) || !ExchangeCommand(type_, number_, block)) return std::nullopt;
    return block.Status();
}

// Replies of the read's own code may come again and are passed over, a bounded number of times. The read ends at an
// empty chunk or at a reply of another code; a failed receive, a chunk that claims more than a block holds and a file
// beyond kMaxFileBytes break it.
ReadResult RecorderStorage::ReadFile(const QString& name) {
    ReservedDevice device(type_, number_);
    ReadResult read;
    const std::optional<std::uint16_t> status = Request(kRead, name);
    if (!status) return read;
    if (*status != 0) {
        read.result = Transfer::Refused;
        return read;
    }
    adc::DeviceCommandBlock block;
    int skipped = 0;
    for (;;) {
        if (!Receive(block)) return read;
        if (block.Code() == kRead) {
            if (++skipped > kMaxSkippedReplies) return read;
            continue;
        }
        if (block.Code() != kChunk) {
            read.result = Transfer::Done;
            return read;
        }
        if (block.Length() == 0) break;
        if (block.Length() > adc::DeviceCommandBlock::kDataSize ||
            static_cast<std::size_t>(read.bytes.size()) + block.Length() > kMaxFileBytes)
            return read;
        read.bytes.append(reinterpret_cast<const char*>(block.Data().data()), block.Length());
    }
    Receive(block);  // the closing reply
    read.result = Transfer::Done;
    return read;
}

// The recorder's answer to the end of the file is not looked at: it has taken every chunk by then.
Transfer RecorderStorage::WriteFile(const QString& name, const QByteArray& bytes) {
    ReservedDevice device(type_, number_);
    const std::optional<std::uint16_t> status = Request(kWriteBegin, name);
    if (!status) return Transfer::Broken;
    if (*status != 0) return Transfer::Refused;
    for (qsizetype at = 0; at < bytes.size(); at += adc::DeviceCommandBlock::kDataSize) {
        adc::DeviceCommandBlock chunk(kWriteChunk);
        const QByteArray piece = bytes.mid(at, adc::DeviceCommandBlock::kDataSize);
        std::copy(piece.begin(), piece.end(), chunk.Data().begin());
        chunk.SetLength(static_cast<std::uint32_t>(piece.size()));
        if (!Send(chunk)) return Transfer::Broken;
    }
    adc::DeviceCommandBlock end(kWriteEnd);
    return Send(end) && Receive(end) ? Transfer::Done : Transfer::Broken;
}

bool RecorderStorage::DeleteFile(const QString& name) {
    ReservedDevice device(type_, number_);
    adc::DeviceCommandBlock block(kDelete);
    if (!PutName(block, name) || !Send(block)) return false;
    Receive(block);
    return true;
}

bool RecorderStorage::RequestListing() {
    ReservedDevice device(type_, number_);
    adc::DeviceCommandBlock block(kList);
    return Send(block);
}

QString RecorderStorage::ReceiveListing() {
    ReservedDevice device(type_, number_);
    adc::DeviceCommandBlock block(kList);
    block.SetLength(0);
    bool received = Receive(block);
    if (received && block.Code() != kList) {
        block.SetLength(0);
        received = Receive(block);
    }
    if (!received) return {};
    const std::uint32_t length = block.Length(), room = block.U32(8);
    if (length < 1 || room < 10 || room > 130000000)
        return block.Status() == 1 ? QStringLiteral("Диск пуст") : QString();
    if (length > kMaxEntries * kEntryBytes) return {};
    QByteArray listing;
    const std::uint32_t blocks = (length + adc::DeviceCommandBlock::kDataSize - 1) / adc::DeviceCommandBlock::kDataSize;
    // Every block of the listing is asked for; one whose receive failed adds nothing.
    for (std::uint32_t i = 0; i < blocks; ++i)
        if (Receive(block))
            listing.append(reinterpret_cast<const char*>(block.Data().data()), adc::DeviceCommandBlock::kDataSize);
    // Only whole entries that arrived; a name ends at its zero or at the end of its entry.
    QString text;
    const std::size_t whole = std::min<std::size_t>(length, static_cast<std::size_t>(listing.size())) / kEntryBytes;
    for (std::size_t e = 0; e < whole; ++e) {
        const QByteArray entry =
            listing.mid(static_cast<qsizetype>(e) * static_cast<qsizetype>(kEntryBytes), kEntryBytes);
        const qsizetype end = entry.indexOf('\0');
        text += tv::DecodeCp1251(entry.left(end < 0 ? entry.size() : end)) + u';';
    }
    return text;
}

std::optional<RecorderConfig> RecorderStorage::ReadConfig() {
    ReadResult read = ReadFile(kConfigName);
    if (read.result != Transfer::Done || static_cast<std::size_t>(read.bytes.size()) < kConfigBytes)
        return std::nullopt;
    return RecorderConfig(read.bytes.left(kConfigBytes));
}

bool RecorderStorage::WriteConfig(const RecorderConfig& config) {
    // The write goes out even when the delete did not, as the record is replaced in this order; the old record is
    // then still there, and the write may not have replaced it.
    const bool deleted = DeleteFile(kConfigName);
    return WriteFile(kConfigName, config.Bytes()) == Transfer::Done && deleted;
}

// Fields beyond their ranges carry into the next larger ones, as the C runtime's conversion of a local broken-down
// time has always done for the recorder's start: 2024-02-31 is 2 March, month 13 January of the next year, 25:00:00
// one o'clock of the next day.
std::optional<QDateTime> ParseRecorderTime(const QString& text) {
    const QStringList date = text.split(u'-');
    if (date.size() != 3) return std::nullopt;
    const std::optional<tv::ScannedInteger> y = tv::ScanInteger(date[0]), m = tv::ScanInteger(date[1]),
                                            d = tv::ScanInteger(date[2]);
    if (!y || !m || !d) return std::nullopt;
    std::int64_t hour = 0, minute = 0, second = 0;
    const QStringList rest = date[2].split(u' ');
    if (rest.size() == 2) {
        const QStringList hms = rest[1].split(u':');
        if (hms.size() == 3) {
            hour = tv::LeadingInteger(hms[0]);
            minute = tv::LeadingInteger(hms[1]);
            second = tv::LeadingInteger(hms[2]);
        }
    }
    constexpr std::int64_t kDay = 86400;
    auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); };
    const std::int64_t months = static_cast<std::int64_t>(m->value) - 1;
    const std::int64_t year = y->value + floorDiv(months, 12);
    if (year < 1 || year > kLastYear) return std::nullopt;
    const std::int64_t seconds = hour * 3600 + minute * 60 + second;
    const std::int64_t days = floorDiv(seconds, kDay);
    const QDate first(static_cast<int>(year), static_cast<int>(months - 12 * floorDiv(months, 12)) + 1, 1);
    const QDate day = first.addDays(static_cast<std::int64_t>(d->value) - 1 + days);
    if (!day.isValid() || day.year() < 1 || day.year() > kLastYear) return std::nullopt;
    return QDateTime(day, QTime(0, 0).addSecs(static_cast<int>(seconds - days * kDay)), Qt::LocalTime);
}

void PutClockTime(adc::DeviceCommandBlock& block, const QDateTime& utc) {
    const QTime t = utc.time();
    const std::uint32_t time =
        static_cast<std::uint32_t>((t.hour() & 31) << 12 | (t.minute() & 63) << 6 | (t.second() & 63));
    block.SetU16(8, static_cast<std::uint16_t>(time & 0xFFFF));
    block.SetU16(10, static_cast<std::uint16_t>(time >> 16));
    block.SetU16(12, static_cast<std::uint16_t>(utc.date().day()));
    block.SetU16(14, static_cast<std::uint16_t>(utc.date().month()));
    block.SetU16(16, static_cast<std::uint16_t>(utc.date().year() - kFirstClockYear));
}

QDateTime ClockReplyTime(const adc::DeviceCommandBlock& block) {
    const std::uint16_t word = block.U16(8);
    const QDate date((block.U16(16) & 0xFF) + kFirstClockYear, block.U16(14) & 0xF, block.U16(12) & 0x3F);
    const QTime time(word >> 11, word >> 5 & 0x3F, 2 * (word & 0x1F));
    return QDateTime(date, time, Qt::UTC);
}

QString FormatLocalTime(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace jov::devices::recorder
