// The driver's command channel, with the meter's and the recorder's answers and the recorder's storage; the recorder's
// levels, information and mode; and the device's UART.
#include "suite/adc/devices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tv::adc {

// The recorder's storage: a folder of its own; names are plain file names that fit a listing entry.
QString StorageOf(const Device& d) {
    return QDir(Devices::Instance().storage)
        .filePath(QStringLiteral("recorder-%1-%2").arg(d.model.type).arg(d.model.serial));
}

// A new recorder's storage holds its configuration: a GPS delay of 30 s and an hour's recording.
void EnsureStorage(const Device& d) {
    const QDir folder(StorageOf(d));
    if (folder.exists()) return;
    QDir().mkpath(folder.path());
    QByteArray config(80, '\0');
    config[2] = 30;
    config[38] = static_cast<char>(3600 & 0xFF);
    config[39] = static_cast<char>(3600 >> 8);
    QFile file(folder.filePath(QStringLiteral("CONFIG.PAR")));
    if (file.open(QIODevice::WriteOnly)) file.write(config);
}

// Commands. The meter answers its settings and measured value, the recorder its clock and its storage; every other
// command is answered with status 1 (not known) by a device that has no part for it.
namespace {
constexpr std::uint16_t kMeterWrite = 304, kMeterRead = 305, kMeterValue = 316;
constexpr std::uint16_t kList = 261, kClockRead = 264, kClockSet = 265, kRead = 272, kChunk = 273, kDelete = 276,
                        kWriteBegin = 278, kWriteChunk = 279, kWriteEnd = 280;
constexpr std::size_t kEntryBytes = 24;
constexpr std::uint32_t kFreeKilobytes = 1000000;  // what a listing tells of the free room

std::optional<QString> FileOf(const Device& d, const DeviceCommandBlock& request) {
    const auto data = request.Data();
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
    const QString name = QString::fromLatin1(reinterpret_cast<const char*>(data.data()), end - data.begin());
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]{1,23}$"));
    if (end == data.end() || !plain.match(name).hasMatch() || name.startsWith(u'.')) return std::nullopt;
    return QDir(StorageOf(d)).filePath(name);
}

qint64 RecorderNow(const Device& d) {
    return d.clockSeconds + (tv::Clock::Now() - d.clockSetAt) / 1000;
}

bool AnswerRecorder(Device& d, const DeviceCommandBlock& request);

DeviceCommandBlock Reply(std::uint16_t code, std::uint16_t status) {
    DeviceCommandBlock reply(code);
    reply.SetStatus(status);
    return reply;
}

void Answer(Device& d, const DeviceCommandBlock& request) {
    const std::uint16_t code = request.Code();
    d.recent.push_back(request);
    if (d.recent.size() > sim::kRecentCommands) d.recent.pop_front();
    d.repeating.reset();
    if (!d.scripted.empty() && code == d.scriptedCode) {
        d.replies.insert(d.replies.end(), d.scripted.begin(), d.scripted.end());
        if (d.repeatScripted) d.repeating = d.scripted.back();
        d.scripted.clear();
        return;
    }
    if (d.refusing) {
        d.replies.push_back(Reply(code, 1));
        return;
    }
    if (d.model.extra == sim::Extra::Meter) {
        if (code == kMeterRead) {
            DeviceCommandBlock reply = Reply(code, 0);
            for (std::size_t w = 0; w < d.meter.size(); ++w)
                reply.SetU16(DeviceCommandBlock::kDataOffset + 2 * w, static_cast<std::uint16_t>(d.meter[w]));
            d.replies.push_back(reply);
            return;
        }
        if (code == kMeterWrite) {
            for (std::size_t w = 0; w < d.meter.size(); ++w)
                d.meter[w] = static_cast<std::int16_t>(request.U16(DeviceCommandBlock::kDataOffset + 2 * w));
            d.replies.push_back(Reply(code, 0));
            return;
        }
        if (code == kMeterValue) {
            DeviceCommandBlock reply = Reply(code, 0);
            reply.SetF32(DeviceCommandBlock::kDataOffset, d.measured);
            d.replies.push_back(reply);
            return;
        }
    }
    if (d.model.extra == sim::Extra::Recorder && AnswerRecorder(d, request)) return;
    d.replies.push_back(Reply(code, 1));
}

bool AnswerRecorder(Device& d, const DeviceCommandBlock& request) {
    EnsureStorage(d);
    const std::uint16_t code = request.Code();
    if (code == kClockSet) {
        const std::uint32_t time = request.U32(8);
        const QDate date(request.U16(16) + 1980, request.U16(14), request.U16(12));
        const QTime clock(static_cast<int>(time >> 12 & 31), static_cast<int>(time >> 6 & 63),
                          static_cast<int>(time & 63));
        const QDateTime set(date, clock, Qt::UTC);
        if (!set.isValid()) {
            d.replies.push_back(Reply(code, 1));
            return true;
        }
        d.clockSeconds = set.toSecsSinceEpoch();
        d.clockSetAt = tv::Clock::Now();
        d.replies.push_back(Reply(code, 0));
        return true;
    }
    if (code == kClockRead) {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(RecorderNow(d), Qt::UTC);
        DeviceCommandBlock reply = Reply(code, 0);
        const QTime t = now.time();
        reply.SetU16(8, static_cast<std::uint16_t>(t.hour() << 11 | t.minute() << 5 | t.second() / 2));
        reply.SetU16(12, static_cast<std::uint16_t>(now.date().day()));
        reply.SetU16(14, static_cast<std::uint16_t>(now.date().month()));
        reply.SetU16(16, static_cast<std::uint16_t>(now.date().year() - 1980));
        d.replies.push_back(reply);
        return true;
    }
    if (code == kList) {
        const QStringList names = QDir(StorageOf(d)).entryList(QDir::Files, QDir::Name);
        QByteArray listing;
        for (const QString& name : names) {
            QByteArray entry = name.toLatin1().left(kEntryBytes - 1);
            entry.resize(kEntryBytes, '\0');
            listing += entry;
        }
        DeviceCommandBlock reply = Reply(code, names.isEmpty() ? 1 : 0);
        reply.SetLength(static_cast<std::uint32_t>(d.oversized ? 10000 * kEntryBytes : listing.size()));
        reply.SetU32(8, kFreeKilobytes);
        d.replies.push_back(reply);
        for (qsizetype at = 0; at < listing.size(); at += DeviceCommandBlock::kDataSize) {
            DeviceCommandBlock part = Reply(code, 0);
            const QByteArray piece = listing.mid(at, DeviceCommandBlock::kDataSize);
            std::copy(piece.begin(), piece.end(), part.Data().begin());
            part.SetLength(static_cast<std::uint32_t>(piece.size()));
            d.replies.push_back(part);
        }
        return true;
    }
    if (code == kRead || code == kDelete || code == kWriteBegin) {
        const std::optional<QString> path = FileOf(d, request);
        if (!path) {
            d.replies.push_back(Reply(code, 1));
            return true;
        }
        if (code == kDelete) {
            d.replies.push_back(Reply(code, QFile::remove(*path) ? 0 : 1));
        } else if (code == kWriteBegin) {
            d.writing = *path;
            d.written.clear();
            d.replies.push_back(Reply(code, 0));
        } else {
            QFile file(*path);
            if (!file.open(QIODevice::ReadOnly)) {
                d.replies.push_back(Reply(code, 1));
                return true;
            }
            const QByteArray content = file.readAll();
            d.replies.push_back(Reply(code, 0));
            for (qsizetype at = 0; at < content.size(); at += DeviceCommandBlock::kDataSize) {
                DeviceCommandBlock chunk = Reply(kChunk, 0);
                const QByteArray piece = content.mid(at, DeviceCommandBlock::kDataSize);
                std::copy(piece.begin(), piece.end(), chunk.Data().begin());
                chunk.SetLength(
                    static_cast<std::uint32_t>(d.oversized ? DeviceCommandBlock::kDataSize + 1 : piece.size()));
                d.replies.push_back(chunk);
            }
            d.replies.push_back(Reply(kChunk, 0));  // length 0: the end
            d.replies.push_back(Reply(code, 0));    // the closing reply
        }
        return true;
    }
    if (code == kWriteChunk) {
        // Chunks come unanswered; one that claims more than a block holds spoils the file.
        if (d.writing.isEmpty() || request.Length() > DeviceCommandBlock::kDataSize) {
            d.writing.clear();
            return true;
        }
        d.written.append(reinterpret_cast<const char*>(request.Data().data()), request.Length());
        return true;
    }
    if (code == kWriteEnd) {
        bool done = false;
        if (!d.writing.isEmpty()) {
            QFile file(d.writing);
            done = file.open(QIODevice::WriteOnly) && file.write(d.written) == d.written.size();
        }
        d.writing.clear();
        d.replies.push_back(Reply(code, done ? 0 : 1));
        return true;
    }
    return false;
}
}  // namespace

std::int32_t AdqSendCommand(std::int32_t type, std::int32_t number, DeviceCommandBlock* block, std::int32_t* size) {
    Opened o = Use("AdqSendCommand", type, number);
    if (o.error != 0) return o.error;
    if (block == nullptr || size == nullptr || *size != static_cast<std::int32_t>(DeviceCommandBlock::kSize))
        return kBadArgument;
    Answer(*o.device, *block);
    return 0;
}

std::int32_t AdqReceiveCommand(std::int32_t type, std::int32_t number, DeviceCommandBlock* block, std::int32_t* size) {
    Opened o = Use("AdqReceiveCommand", type, number);
    if (o.error != 0) return o.error;
    if (block == nullptr || size == nullptr || *size != static_cast<std::int32_t>(DeviceCommandBlock::kSize))
        return kBadArgument;
    if (o->replies.empty() && o->repeating) {
        *block = *o->repeating;
        return 0;
    }
    if (o->replies.empty()) return kNothingToReceive;
    *block = o->replies.front();
    o->replies.pop_front();
    return 0;
}

std::int32_t AdqReadUT(std::int32_t type, std::int32_t number, float* u1, float* u2, float* u3, float* u4,
                       float* temperature) {
    Opened o = Use("AdqReadUT", type, number);
    if (o.error != 0) return o.error;
    if (o->model.extra != sim::Extra::Recorder) return kNotSupported;
    float* out[] = {u1, u2, u3, u4, temperature};
    for (float* p : out)
        if (p == nullptr) return kBadArgument;
    for (std::size_t i = 0; i < 5; ++i)
        *out[i] = o->levels[i];
    return 0;
}
std::int32_t AdqGetInfo(std::int32_t type, std::int32_t number, DeviceInfoRecord* info) {
    Opened o = Use("AdqGetInfo", type, number);
    if (o.error != 0) return o.error;
    if (info == nullptr) return kBadArgument;
    if (o->model.extra != sim::Extra::Recorder) return kNotSupported;
    info->bytes.fill(0);
    info->bytes[0] = static_cast<std::uint8_t>(o->model.type);
    info->bytes[DeviceInfoRecord::kGpsByte] = o->gps ? 0x80 : 0;
    return 0;
}
std::int32_t AdqSetRegistratorMode(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqSetRegistratorMode", type, number);
    if (o.error != 0) return o.error;
    if (o->model.extra != sim::Extra::Recorder) return kNotSupported;
    o->recording = true;
    return 0;
}

std::int32_t AdqSwitchUART(std::int32_t type, std::int32_t number, std::int32_t on, std::int32_t) {
    Opened o = Use("AdqSwitchUART", type, number);
    if (o.error != 0) return o.error;
    if (!o->model.uart) return kNotSupported;
    o->uartOn = on != 0;
    return 0;
}
std::int32_t AdqWriteUART(std::int32_t type, std::int32_t number, const std::uint8_t* bytes, std::int32_t* count) {
    Opened o = Use("AdqWriteUART", type, number);
    if (o.error != 0) return o.error;
    if (!o->model.uart || !o->uartOn) return kNotSupported;
    if (count == nullptr || *count < 0 || (bytes == nullptr && *count > 0)) return kBadArgument;
    const QByteArray written(reinterpret_cast<const char*>(bytes), *count);
    if (o->uartPeer)
        o->uartIn.append(o->uartPeer(written));
    else
        o->uartOut.append(written);
    return 0;
}
std::int32_t AdqReadFromUART(std::int32_t type, std::int32_t number, std::uint8_t* buffer, std::int32_t* count) {
    Opened o = Use("AdqReadFromUART", type, number);
    if (o.error != 0) return o.error;
    if (!o->model.uart || !o->uartOn) return kNotSupported;
    if (count == nullptr || *count < 0 || (buffer == nullptr && *count > 0)) return kBadArgument;
    const std::int32_t n = std::min<std::int32_t>(*count, static_cast<std::int32_t>(o->uartIn.size()));
    std::memcpy(buffer, o->uartIn.constData(), static_cast<std::size_t>(n));
    o->uartIn.remove(0, n);
    *count = n;
    return 0;
}
std::int32_t AdqResetAM(std::int32_t type, std::int32_t number) {
    Opened o = Use("AdqResetAM", type, number);
    if (o.error != 0) return o.error;
    if (!o->model.uart) return kNotSupported;
    o->uartIn.clear();
    if (o->uartReset) o->uartReset();
    return 0;
}

}  // namespace tv::adc
