// The synchronisation program behind the host's synchronisation service: it reads the simulated GPS receiver on its
// input port (text parameter 0, simulated_gps.h), takes the receiver's GGA and RMC sentences apart, and once a second
// reports one record of 80 bytes, little-endian: the input port as UTF-16 at its start (up to 15 characters and a
// zero), then from byte 32 the fix's UTC time in seconds since 1970-01-01, latitude and longitude in degrees,
// altitude in metres, speed in km/h (doubles) and the number of satellites (32 bits). Without a fix the time is the
// receiver's and the rest is 0. The output port (1) and the baud rate (2) are kept; nothing is written to either.
#include "platform/files/numbers.h"
#include "platform/window/clock.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/simulated_gps.h"

#include <QDateTime>
#include <QList>
#include <QtEndian>

#include <cmath>
#include <optional>

namespace tv::units {
namespace {

constexpr Clock::Ms kPeriod = 1000;
constexpr std::size_t kRecordBytes = 80;
constexpr std::size_t kPortBytes = 32;
constexpr double kKnotKmh = 1.852;

struct Fix {
    double time = 0;
    double latitude = 0, longitude = 0, altitude = 0, speed = 0;
    std::int32_t satellites = 0;
};

// The fields of a sentence whose checksum holds, the talker and sentence name first; none otherwise.
std::optional<QList<QByteArray>> Fields(const QByteArray& line) {
    const qsizetype star = line.lastIndexOf('*');
    if (!line.startsWith('$') || star < 0) return std::nullopt;
    const QByteArray body = line.mid(1, star - 1);
    std::uint8_t sum = 0;
    for (char c : body)
        sum ^= static_cast<std::uint8_t>(c);
    bool ok = false;
    if (line.mid(star + 1, 2).toUInt(&ok, 16) != sum || !ok) return std::nullopt;
    return body.split(',');
}

double Number(const QByteArray& field) {
    return tv::ParseNumber(QString::fromLatin1(field)).value_or(0);
}

// "ddmm.mmmm" and its hemisphere to signed degrees.
double Degrees(const QByteArray& value, const QByteArray& hemisphere) {
    const double v = Number(value);
    const double whole = std::trunc(v / 100);
    const double degrees = whole + (v - whole * 100) / 60;
    return hemisphere == "S" || hemisphere == "W" ? -degrees : degrees;
}

// The fix that the sentences of one second give.
Fix ReadFix(const QByteArray& sentences) {
    Fix fix;
    bool located = false;
    for (const QByteArray& line : sentences.split('\n')) {
        const auto f = Fields(line.trimmed());
        if (!f) continue;
        if (f->size() >= 10 && f->at(0).endsWith("RMC")) {
            const QDate date = QDate::fromString(QString::fromLatin1(f->at(9)), QStringLiteral("ddMMyy")).addYears(100);
            const QTime time = QTime::fromString(QString::fromLatin1(f->at(1).left(6)), QStringLiteral("HHmmss"));
            const QDateTime utc(date, time, Qt::UTC);
            if (utc.isValid()) fix.time = static_cast<double>(utc.toSecsSinceEpoch()) + Number(f->at(1).mid(6));
            if (f->at(2) == "A") fix.speed = Number(f->at(7)) * kKnotKmh;
        } else if (f->size() >= 10 && f->at(0).endsWith("GGA") && Number(f->at(6)) > 0) {
            located = true;
            fix.latitude = Degrees(f->at(2), f->at(3));
            fix.longitude = Degrees(f->at(4), f->at(5));
            fix.satellites = tv::TruncateToInt32Saturated(Number(f->at(7)));
            fix.altitude = Number(f->at(9));
        }
    }
    if (!located) fix = Fix{fix.time};
    return fix;
}

class Synchronisation final : public UnitProgram {
    enum Parameter : std::int32_t { kInputPort = 0 };

    void OnStarted() override { ComputeEvery(kPeriod); }
    std::uint32_t MaxBlockBytes() const override { return kRecordBytes; }

    void Compute(const UnitParameters& p, UnitOutput& output, std::stop_token) override {
        const Fix fix = ReadFix(gps::SimulatedReceiver::On(p.Text(kInputPort)).Sentences());
        std::vector<std::uint8_t> record(kRecordBytes, 0);
        const QString port = p.Text(kInputPort).left(kPortBytes / 2 - 1);
        for (qsizetype i = 0; i < port.size(); ++i)
            qToLittleEndian(port.at(i).unicode(), record.data() + 2 * i);
        std::uint8_t* at = record.data() + kPortBytes;
        for (double v : {fix.time, fix.latitude, fix.longitude, fix.altitude, fix.speed}) {
            qToLittleEndian(v, at);
            at += sizeof v;
        }
        qToLittleEndian(fix.satellites, at);
        output.Post(UnitResult::Raw(BlockType::Bytes, 0, record));
    }
};

const ProgramRegistration<Synchronisation> registration(QStringLiteral("Synchronization"));

}  // namespace
}  // namespace tv::units
