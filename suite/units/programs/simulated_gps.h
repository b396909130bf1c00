// The simulated GPS receivers that the synchronisation unit reads, one for each port name, named as simulated: no
// satellite is heard. Each keeps where it is, where it is going and whether it has a fix, follows tv::Clock, and
// speaks as a receiver does on its line: once a second a GGA sentence (position, fix quality, satellites, altitude)
// and an RMC sentence (UTC date and time, status, speed over ground), with their checksums.
#pragma once

#include "platform/window/clock.h"

#include <QByteArray>
#include <QString>

namespace tv::units::gps {

struct Position {
    double latitude = 0, longitude = 0;  // degrees, north and east positive
    double altitude = 0;                 // m above the mean sea level
};

// Where a receiver stands until it is moved, with this many satellites in use while it has a fix.
inline constexpr Position kStartPosition{55.75, 37.62, 150};
inline constexpr int kSatellitesInView = 9;
// The sphere on which a receiver measures its speed: the Earth's mean radius.
inline constexpr double kEarthRadius = 6371008.8;  // m

class SimulatedReceiver {
public:
    // The receiver on a port, made at its first use at kStartPosition, standing still, with a fix.
    static SimulatedReceiver& On(const QString& port);
    // Every receiver back to the start: for tests.
    static void ResetAll();

    // Travels from where it is now to `target` in `duration` ms, latitude, longitude and altitude changing evenly;
    // 0 puts it there at once.
    void MoveTo(const Position& target, Clock::Ms duration);
    // A receiver that loses its fix still keeps the time; it reports no position until the fix is back.
    void SetFix(bool fix);

    Position PositionAt(Clock::Ms time) const;
    // Its two sentences, for the UTC time of tv::Clock's wall clock and its position now. The speed is the distance
    // on the sphere covered in the last second.
    QByteArray Sentences() const;

private:
    SimulatedReceiver() = default;
    Position Interpolated(Clock::Ms time) const;  // with the lock held

    Position from_ = kStartPosition, to_ = kStartPosition;
    Clock::Ms start_ = 0, end_ = 0;
    bool fix_ = true;
};

}  // namespace tv::units::gps
