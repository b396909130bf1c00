// The archive slice: keys found anywhere in a line, moments read by position, and samples read from the nearest
// whole sample of the requested start.
#include "components/services/JOVBinaryArray/archive_slice.h"

#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <vector>

namespace jov::services {
namespace {

// A parameter file is read in pieces of at most 98 bytes, each up to and including its line end, as a line buffer of
// 99 bytes takes them; a shorter file than this many pieces is not a parameter file.
constexpr qsizetype kPieceBytes = 98;
constexpr int kMinimumLines = 14;
// Moments and spans in seconds lie within this, so that their sums and differences stay within 64 bits.
constexpr double kFarthestSeconds = 0x1p62;

std::vector<QString> Pieces(QByteArrayView bytes) {
    std::vector<QString> pieces;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = at;
        while (end < bytes.size() && end - at < kPieceBytes && bytes[end] != '\n')
            ++end;
        if (end < bytes.size() && bytes[end] == '\n' && end - at < kPieceBytes) ++end;
        pieces.push_back(tv::DecodeCp1251(bytes.sliced(at, end - at)));
        at = end;
    }
    return pieces;
}

// Takes the first `key` out of `line`; false when it does not occur.
bool TakeKey(QString& line, QStringView key) {
    const qsizetype at = line.indexOf(key);
    if (at < 0) return false;
    line.remove(at, key.size());
    return true;
}

double DivisorOf(QStringView line) {
    const double v = tv::LeadingNumber(line);
    return v == 0 ? 1.0 : v;
}

}  // namespace

ArchiveKeys ReadArchiveKeys(QByteArrayView bytes) {
    ArchiveKeys keys;
    std::vector<QString> lines = Pieces(bytes);
    if (std::ssize(lines) < kMinimumLines) return keys;
    for (QString& line : lines) {
        // Each key works on the line as the keys before it left it.
        if (line.contains(u"DATE")) {
            TakeKey(line, u"DATE");
            keys.date = line;
        }
        if (line.contains(u"START")) {
            TakeKey(line, u"START");
            keys.start = line;
        }
        if (TakeKey(line, u"ABSVOLT ")) keys.unitsPerCount = tv::LeadingNumber(line);
        if (TakeKey(line, u"FRQ ")) {
            const double frequency = tv::LeadingNumber(line);
            if (frequency != 0) keys.period = 1.0 / frequency;
        }
        if (TakeKey(line, u"TMI ")) keys.preamble = tv::LeadingNumber(line);
        if (line.contains(u"FORMAT")) {
            if (line.contains(u"FORMAT i2"))
                keys.format = SampleFormat::Int32;
            else if (line.contains(u"FORMAT i"))
                keys.format = SampleFormat::Int16;
            // "f" alone means 2-byte samples, read as 16-bit integers; stored archives rely on it.
            if (line.contains(u"FORMAT f2"))
                keys.format = SampleFormat::Float32;
            else if (line.contains(u"FORMAT f"))
                keys.format = SampleFormat::Int16;
        }
        if (line.contains(u"DC")) {
            TakeKey(line, u"DC ");
            keys.offset = tv::LeadingNumber(line);
        }
        if (line.contains(u"GAIN")) {
            TakeKey(line, u"GAIN ");
            keys.gain = DivisorOf(line);
        }
        if (line.contains(u"SENSE")) {
            TakeKey(line, u"SENSE ");
            keys.sense = DivisorOf(line);
        }
        if (line.contains(u"AMPL")) {
            TakeKey(line, u"AMPL ");
            keys.amplification = DivisorOf(line);
        }
    }
    return keys;
}

std::optional<std::int64_t> ParseDateTime(QString date, QString time) {
    date = date.trimmed();
    time = time.trimmed();
    const int day = tv::LeadingInteger(QStringView(date).left(2));
    const int month = tv::LeadingInteger(QStringView(date).right(7).left(2));
    const int year = tv::LeadingInteger(QStringView(date).right(4));
    const int hour = tv::LeadingInteger(QStringView(time).left(2));
    const int minute = tv::LeadingInteger(QStringView(time).right(9).left(2));
    const int second = tv::LeadingInteger(QStringView(time).right(6));
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    const QDate calendar(year, month, day);
    if (!calendar.isValid()) return std::nullopt;  // 31.02 is no moment, though each number is in range
    return QDateTime(calendar, QTime(hour, minute, second), Qt::LocalTime).toSecsSinceEpoch();
}

std::optional<std::int64_t> ArchiveStart(const ArchiveKeys& keys) {
    const QString date = keys.date.trimmed();
    const qsizetype blank = date.indexOf(u' ');
    if (blank < 0) return ParseDateTime(date, keys.start);
    // The recorder's layout: the switch-on moment, the first sample the preamble before it.
    const auto switchOn = ParseDateTime(date.left(blank), date.mid(blank + 1).trimmed() + QStringLiteral(".000"));
    if (!switchOn || !std::isfinite(keys.preamble) || keys.preamble < 0) return std::nullopt;
    const double first = std::floor(static_cast<double>(*switchOn) - keys.preamble);
    if (!(first >= -kFarthestSeconds)) return std::nullopt;  // a preamble beyond any calendar
    return static_cast<std::int64_t>(first);
}

SliceResult ReadArchiveSlice(const SliceRequest& request, std::span<float> y, std::span<float> x) {
    if (request.directory.isEmpty() || request.date.isEmpty() || request.time.isEmpty() || !(request.interval > 0))
        return {};
    const QString name = QString::asprintf("sig%04d", request.number);
    const QString paramPath = tv::JoinPath(request.directory, name + QStringLiteral(".anp"));
    const QString samplePath = tv::JoinPath(request.directory, name + QStringLiteral(".ana"));
    QFile params(paramPath);
    if (!params.open(QIODevice::ReadOnly)) return {std::nullopt, QStringLiteral("нет файла %1").arg(paramPath)};
    const ArchiveKeys keys = ReadArchiveKeys(params.readAll());
    params.close();

    QFile samples(samplePath);
    if (!samples.open(QIODevice::ReadOnly)) return {std::nullopt, QStringLiteral("нет файла %1").arg(samplePath)};
    const std::int64_t width = keys.SampleWidth();
    const std::int64_t stored = samples.size() / width;

    const auto start = ArchiveStart(keys);
    if (!start) return {std::nullopt, QStringLiteral("в %1 нет начала архива").arg(paramPath)};
    if (!(keys.period > 0)) return {std::nullopt, QStringLiteral("в %1 нет частоты отсчётов").arg(paramPath)};
    const double span = static_cast<double>(stored) * keys.period;
    if (!(span < kFarthestSeconds)) return {std::nullopt, QStringLiteral("в %1 нет частоты отсчётов").arg(paramPath)};
    const float duration = static_cast<float>(span);
    const std::int64_t end = *start + static_cast<std::int64_t>(duration);
    const auto requested = ParseDateTime(request.date, request.time + QStringLiteral(".000"));
    if (!requested)
        return {std::nullopt, QStringLiteral("неверные дата или время: %1 %2").arg(request.date, request.time)};

    double limit = static_cast<double>(request.interval) / keys.period;
    // An interval that is a whole number of periods but for rounding takes exactly that many samples.
    if (std::abs(limit - std::round(limit)) <= 1e-9 * std::max(1.0, limit)) limit = std::round(limit);
    const std::int64_t offset = *requested - *start;
    if (!(limit < static_cast<double>(kSliceCapacity)))
        return {std::nullopt, QStringLiteral("интервал длиннее 500000 отсчётов")};
    if (offset < 0 || end - *requested < 0 || static_cast<float>(end - *requested) - request.interval < 0)
        return {std::nullopt, QStringLiteral("интервал вне архива %1").arg(samplePath)};

    // The nearest whole sample of the requested start, so that a read never begins inside a sample.
    const std::int64_t first = std::llround(static_cast<double>(offset) / keys.period);
    const std::int64_t wanted =
        std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(limit)), std::min(std::ssize(y), std::ssize(x)));
    const std::int64_t count = std::clamp<std::int64_t>(stored - first, 0, wanted);
    QByteArray bytes;
    if (count > 0) {
        if (!samples.seek(first * width)) return {std::nullopt, QStringLiteral("не читается %1").arg(samplePath)};
        bytes = samples.read(count * width);
    }
    const std::int64_t n = bytes.size() / width;
    const char* data = bytes.constData();
    const double scale = keys.Scale();
    for (std::int64_t i = 0; i < n; ++i) {
        const char* at = data + i * width;
        float value = 0;
        switch (keys.format) {
            case SampleFormat::Int16: {
                value = static_cast<float>(qFromLittleEndian<qint16>(at));  // raw counts: no scale, no offset
                break;
            }
            case SampleFormat::Int32: {
                const double s = qFromLittleEndian<qint32>(at);
                value = static_cast<float>(s * scale + keys.offset);
                break;
            }
            case SampleFormat::Float32: {
                const float s = std::bit_cast<float>(qFromLittleEndian<quint32>(at));
                value = static_cast<float>(keys.offset) + s;
                break;
            }
        }
        y[static_cast<std::size_t>(i)] = value;
        x[static_cast<std::size_t>(i)] = static_cast<float>(static_cast<double>(i) * keys.period);
    }
    return {static_cast<std::size_t>(n), {}};
}

}  // namespace jov::services
