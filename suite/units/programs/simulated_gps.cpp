/*
 * Answers for a GPS receiver per port by computing its state on demand: no thread runs, and a
 * position is worked out from the clock whenever one is asked for. MoveTo stores a single leg with
 * its end points and times, Interpolated turns that leg into a position, and Sentences formats the
 * result. One mutex, not recursive, guards both the map of receivers and their fields, so code
 * already holding it must call Interpolated and not PositionAt, which locks again.
 */
#include "suite/units/programs/simulated_gps.h"

#include <QDateTime>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>

namespace tv::units::gps {
namespace {

constexpr double kKnot = 1852.0 / 3600.0;  // m/s
constexpr Clock::Ms kSpeedSpan = 1000;

std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<QString, std::unique_ptr<SimulatedReceiver>>& Receivers() {
    static std::map<QString, std::unique_ptr<SimulatedReceiver>> receivers;
    return receivers;
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// The great-circle distance by the haversine formula.
double Distance(const Position& a, const Position& b) {
    const double dLat = Radians(b.latitude - a.latitude), dLon = Radians(b.longitude - a.longitude);
    const double h = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(Radians(a.latitude)) * std::cos(Radians(b.latitude)) * std::pow(std::sin(dLon / 2), 2);
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// "ddmm.mmmmmm" (or "dddmm.mmmmmm") and the hemisphere letter of a coordinate.
QByteArray Coordinate(double degrees, int degreeDigits, char positive, char negative) {
    const double a = std::abs(degrees);
    int whole = static_cast<int>(a);
    double minutes = (a - whole) * 60;
    // Carries into the degrees when six decimals would print the minutes as 60.000000: 59.9999996
    // becomes the next whole degree and 0 minutes. An ordinary 37.62 gives 37 and 37.2, printed
    // with three digits as 03737.200000.
    if (std::round(minutes * 1e6) >= 60e6) {
        ++whole;
        minutes = 0;
    }
    return QString::asprintf("%0*d%09.6f,%c", degreeDigits, whole, minutes, degrees < 0 ? negative : positive)
        .toLatin1();
}

// "$<body>*<checksum>" with its line end: the checksum is the exclusive or of the body's bytes.
QByteArray Sentence(const QByteArray& body) {
    std::uint8_t sum = 0;
    for (char c : body)
        sum ^= static_cast<std::uint8_t>(c);
    return '$' + body + '*' + QString::asprintf("%02X", sum).toLatin1() + "\r\n";
}

}  // namespace

SimulatedReceiver& SimulatedReceiver::On(const QString& port) {
    std::lock_guard lock(Mutex());
    auto& receiver = Receivers()[port];
    // The constructor is private, so std::make_unique could not call it.
    if (!receiver) receiver.reset(new SimulatedReceiver);
    return *receiver;
}

void SimulatedReceiver::ResetAll() {
    std::lock_guard lock(Mutex());
    // Overwrites each receiver in place and keeps the map entry, so references handed out by On
    // stay valid.
    for (auto& [port, receiver] : Receivers())
        *receiver = SimulatedReceiver();
}

void SimulatedReceiver::MoveTo(const Position& target, Clock::Ms duration) {
    const Clock::Ms now = Clock::Now();
    std::lock_guard lock(Mutex());
    // Must come before the other fields change, since it reads the old leg; a move ordered midway
    // thus starts from the point reached.
    from_ = Interpolated(now);
    to_ = target;
    start_ = now;
    end_ = now + std::max<Clock::Ms>(0, duration);
}

void SimulatedReceiver::SetFix(bool fix) {
    std::lock_guard lock(Mutex());
    fix_ = fix;
}

Position SimulatedReceiver::PositionAt(Clock::Ms time) const {
    std::lock_guard lock(Mutex());
    return Interpolated(time);
}

Position SimulatedReceiver::Interpolated(Clock::Ms time) const {
    // Testing the end first makes a leg of zero duration arrive at once and keeps the division
    // below from dividing by zero.
    if (time >= end_) return to_;
    if (time <= start_) return from_;
    const double f = static_cast<double>(time - start_) / static_cast<double>(end_ - start_);
    return {from_.latitude + f * (to_.latitude - from_.latitude),
            from_.longitude + f * (to_.longitude - from_.longitude),
            from_.altitude + f * (to_.altitude - from_.altitude)};
}

QByteArray SimulatedReceiver::Sentences() const {
    const Clock::Ms now = Clock::Now();
    const QDateTime utc = Clock::WallNow().toUTC();
    // Just after a move starts, the earlier time falls before start_ and yields from_, so half a
    // second into a steady move the speed reads half its value.
    const Position here = PositionAt(now), before = PositionAt(now - kSpeedSpan);
    bool fix;
    {
        std::lock_guard lock(Mutex());
        fix = fix_;
    }
    // Cuts milliseconds to hundredths without rounding: 120305.678 becomes 120305.67.
    const QByteArray time = utc.time().toString(QStringLiteral("HHmmss.zzz")).left(9).toLatin1();
    const QByteArray date = utc.date().toString(QStringLiteral("ddMMyy")).toLatin1();
    QByteArray gga = "GPGGA," + time + ',';
    QByteArray rmc = "GPRMC," + time + ',';
    if (fix) {
        const QByteArray position =
            Coordinate(here.latitude, 2, 'N', 'S') + ',' + Coordinate(here.longitude, 3, 'E', 'W');
        const double knots = Distance(before, here) * 1000 / kSpeedSpan / kKnot;
        gga += position + ",1," + QByteArray::number(kSatellitesInView) + ",0.9," +
               QString::asprintf("%.2f", here.altitude).toLatin1() + ",M,0.0,M,,";
        rmc += "A," + position + ',' + QString::asprintf("%.3f", knots).toLatin1() + ",0.0," + date + ",,,A";
    } else {
        gga += ",,,,0,00,,,M,,M,,";
        rmc += "V,,,,,,," + date + ",,,N";
    }
    return Sentence(gga) + Sentence(rmc);
}

}  // namespace tv::units::gps
