// A test bench: a program steps a power supply on a serial port through a few voltages and reads a multimeter at
// each step; the readings go into the embedded database behind the access point's login, and into a workbook
// report at the end.
#pragma once

#include <QString>

namespace tv::examples {

// The COM numbers of the supply and the meter: the simulated instruments give them in this order.
inline constexpr int kBenchSupplyPort = 1, kBenchMeterPort = 2;
// The user who may run the test and the password the example's database keeps for that user.
inline constexpr char16_t kBenchUser[] = u"Испытатель";
inline constexpr char16_t kBenchPassword[] = u"Stend-2026";

// The embedded database beside the project: the access point's users and groups, and the empty table of readings.
bool WriteBenchDatabase(const QString& path);
// The report's template: a sheet with a line for each step of the test.
bool WriteBenchTemplate(const QString& path);
// The project; the database and the template are named as the files beside it.
bool MakeTestBench(const QString& path, const QString& databaseName, const QString& templateName);

}  // namespace tv::examples
