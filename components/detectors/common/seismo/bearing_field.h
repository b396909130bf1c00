// The bearing field: sensors placed in a rectangular zone, the correlation pairs among them, and for each pair a
// field over a 256 × 256 grid of the zone read from its correlation function at the lag that matches the difference
// of each cell's distances to the pair's two sensors; the sum of the pairs' fields shows where a source lies.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace jov::detectors::seismo {

inline constexpr int kFieldSide = 256;
inline constexpr int kFieldCells = kFieldSide * kFieldSide;
inline constexpr int kZoneSensors = 16;
// A first element at or above this keeps a pair's field out of the sum.
inline constexpr float kFieldLeftOut = 1000000.0f;

struct SensorPlace {
    float x = 0, y = 0;
    std::int32_t enabled = 0;  // 1 = enabled
};

struct ZoneLayout {
    std::int32_t sensorCount = 4;
    float x1 = 0, y1 = 0, x2 = 100, y2 = 100;
    std::array<SensorPlace, kZoneSensors> sensors{};
};

// Sensors 1 to 4 in the corners of the default zone, enabled; the others at the origin, not enabled.
void PlaceDefaultSensors(ZoneLayout& zone);

// The zone as "%f %f %f %f", then "\t%f %f %d" for each listed sensor: as many as the count or up to the last enabled
// sensor, whichever is more, at most 16.
QString CoordinatesText(const ZoneLayout& zone);
// Reads the corners, then the sensors one tab-separated entry after another, from the first; a number that is missing
// leaves its field as it was, and the count never changes.
void ReadCoordinatesText(ZoneLayout& zone, QStringView text);

struct PairRecord {
    QString name;     // "Взаимная пара №%d:"
    QString sensorI;  // "Датчик %d"
    QString sensorJ;
    std::vector<float> field = std::vector<float>(kFieldCells, 0.0f);  // row-major, rows along y
};

// Splits a pair table text: rows end in "\n", cells in "\t"; the first three cells of a row make a pair. A row of
// fewer cells stops the reading; `complete` then is false and the pairs before it are kept.
std::vector<PairRecord> ReadPairTable(QStringView text, bool* complete = nullptr);
// Name, sensor i and sensor j of each pair, each followed by "\t", each pair by "\n".
QString PairListText(std::span<const PairRecord> pairs);
// The rows and cells of a pair table text as ReadPairTable splits them, all cells of each row.
std::vector<std::vector<QString>> SplitPairTable(QStringView text);

// The pair number that a correlation function's label names: the integer after the first "_", or of the whole label
// without one; 0 when there is none.
std::int32_t PairNumberOfLabel(QStringView label);
// The sensor number in a sensor cell ("Датчик 3" gives 3); 0 when there is none.
std::int32_t SensorNumberOfName(QStringView name);

// The field of sensors i and j (1 to 16) from a correlation function of N elements, read as if an element 0 followed
// it: the cell whose distances differ by d reads element ceil(N (d / L + 1) / 2), L the zone's diagonal. A cell whose
// lag falls outside 0 to N, every cell of a zone without a diagonal and the whole field of a sensor number outside
// 1 to 16 are 0.
void ComputePairField(const ZoneLayout& zone, std::int32_t sensorI, std::int32_t sensorJ,
                      std::span<const float> correlation, std::span<float> field);
// The fields of all pairs added into `sum`, leaving out those whose first element is kFieldLeftOut or more.
void SumPairFields(std::span<const PairRecord> pairs, std::span<float> sum);

}  // namespace jov::detectors::seismo
