#include "components/devices/JOVRegistrator/recorder_storage.h"

#include "components/devices/common/driver_access.h"
#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"

#include <QStringList>

namespace jov::devices::recorder {

namespace {

// The device open and reserved for one operation, then released and closed.
class Reserved {
public:
    Reserved(std::int32_t type, std::int32_t number) : type_(type), number_(number) {
        adc::AdqOpen(type, number);
        adc::AdqExclusive1Open(type, number);
    }
    ~Reserved() {
        adc::AdqExclusive1Close(type_, number_);
        adc::AdqClose(type_, number_);
    }
    Reserved(const Reserved&) = delete;
    Reserved& operator=(const Reserved&) = delete;

private:
    std::int32_t type_, number_;
};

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
    std::int32_t size = adc::DeviceCommandBlock::kSize;
    return adc::AdqSendCommand(type_, number_, &block, &size) == 0;
}
bool RecorderStorage::Receive(adc::DeviceCommandBlock& block) {
    std::int32_t size = adc::DeviceCommandBlock::kSize;
    return adc::AdqReceiveCommand(type_, number_, &block, &size) == 0;
}

std::optional<std::uint16_t> RecorderStorage::Request(std::uint16_t code, const QString& name) {
    adc::DeviceCommandBlock block(code);
    if (!PutName(block, name) || !Send(block) || !Receive(block)) return std::nullopt;
    return block.Status();
}

// Replies of the read's own code may come again and are passed over; a chunk that claims more than a block holds
// breaks the read.
ReadResult RecorderStorage::ReadFile(const QString& name) {
    Reserved device(type_, number_);
    ReadResult read;
    const std::optional<std::uint16_t> status = Request(kRead, name);
    if (!status) return read;
    if (*status != 0) {
        read.result = Transfer::Refused;
        return read;
    }
    adc::DeviceCommandBlock block;
    for (;;) {
        if (!Receive(block)) return read;
        if (block.Code() == kRead) continue;
        if (block.Code() != kChunk) return read;
        if (block.Length() == 0) break;
        if (block.Length() > adc::DeviceCommandBlock::kDataSize) return read;
        read.bytes.append(reinterpret_cast<const char*>(block.Data().data()), block.Length());
    }
    Receive(block);  // the closing reply
    read.result = Transfer::Done;
    return read;
}

Transfer RecorderStorage::WriteFile(const QString& name, const QByteArray& bytes) {
    Reserved device(type_, number_);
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
    if (!Send(end) || !Receive(end)) return Transfer::Broken;
    return end.Status() == 0 ? Transfer::Done : Transfer::Refused;
}

bool RecorderStorage::DeleteFile(const QString& name) {
    Reserved device(type_, number_);
    adc::DeviceCommandBlock block(kDelete);
    if (!PutName(block, name) || !Send(block)) return false;
    Receive(block);
    return true;
}

QString RecorderStorage::ListFiles() {
    Reserved device(type_, number_);
    adc::DeviceCommandBlock block(kList);
    if (!Send(block)) return {};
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
    for (std::uint32_t i = 0; i < blocks; ++i) {
        if (!Receive(block)) break;
        listing.append(reinterpret_cast<const char*>(block.Data().data()), adc::DeviceCommandBlock::kDataSize);
    }
    // Only whole entries that arrived; a name ends at its zero or at the end of its entry.
    QString text;
    const std::size_t whole = std::min<std::size_t>(length, static_cast<std::size_t>(listing.size())) / kEntryBytes;
    for (std::size_t e = 0; e < whole; ++e) {
        const QByteArray entry = listing.mid(static_cast<qsizetype>(e * kEntryBytes), kEntryBytes);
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
    DeleteFile(kConfigName);
    return WriteFile(kConfigName, config.Bytes()) == Transfer::Done;
}

std::optional<QDateTime> ParseRecorderTime(const QString& text) {
    const QStringList date = text.split(u'-');
    if (date.size() != 3) return std::nullopt;
    const QDate day(tv::LeadingInteger(date[0]), tv::LeadingInteger(date[1]), tv::LeadingInteger(date[2]));
    if (!day.isValid()) return std::nullopt;
    QTime time(0, 0, 0);
    const QStringList rest = date[2].split(u' ');
    if (rest.size() == 2) {
        const QStringList hms = rest[1].split(u':');
        if (hms.size() == 3) {
            const QTime t(tv::LeadingInteger(hms[0]), tv::LeadingInteger(hms[1]), tv::LeadingInteger(hms[2]));
            if (t.isValid()) time = t;
        }
    }
    return QDateTime(day, time, Qt::LocalTime);
}

QString FormatLocalTime(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace jov::devices::recorder
