// Leak detection on the simulated pipeline: pressure sensors and hydrophones along the line, the line's top level
// that decides and places a leak, and the leak valve that the operator opens to try it.
#pragma once

#include <QString>

namespace tv::examples {

// The line of the settings' simulated pipeline (10 km, sites SS01 to SS04 at 0, 1/3, 2/3 and the whole length), with
// its leak valve at 3 km and its hydrophones at the rate the detectors read eight blocks a second at.
inline constexpr double kLeakLineLengthKm = 10, kLeakValveKm = 3, kLeakHydrophoneRate = 1024;
// The simulated pipeline's place in the device list: after the simulated device, when nothing came before it.
inline constexpr int kLeakLineDevice = 1;

// The leak-detection configuration of that line (lds.xml): a pressure sensor at every site, a hydrophone at each end.
bool WriteLeakLineConfig(const QString& path);
// The project; `configName` names the file that WriteLeakLineConfig wrote. The simulated pipeline must be on the
// server while it is made, so that the digital port component finds the valve's device.
bool MakeLeakLine(const QString& path, const QString& configName);

}  // namespace tv::examples
