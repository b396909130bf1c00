// The bearing field alone: a source placed among four sensors shows up at its bearing, the lag of every cell follows
// the difference of its distances, cells and pairs that name nothing stay at zero, and the zone and pair texts read
// and write as stored projects keep them.
#include "components/detectors/common/seismo/bearing_field.h"
#include "components/detectors/common/seismo/arrival_location.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace seismo = jov::detectors::seismo;

namespace {

constexpr std::size_t Cell(int row, int col) {
    return static_cast<std::size_t>(row * seismo::kFieldSide + col);
}

seismo::ZoneLayout DefaultZone() {
    seismo::ZoneLayout zone;
    seismo::PlaceDefaultSensors(zone);
    return zone;
}

// 1, 2, ..., n: a cell's value names the element it read.
std::vector<float> Ramp(int n) {
    std::vector<float> a(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        a[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    return a;
}

// The bearing from the sensors' centre to the field's highest cell matches the true bearing of a source whose
// arrival times come from its distances; each pair's correlation peaks at the lag of its arrival difference.
TEST(BearingField, AFieldOfArrivalDifferencesPointsAtTheSource) {
    constexpr double kSpeed = 1000;
    constexpr int kLags = 2001;
    struct Source {
        double x, y;
    };
    for (const Source source : {Source{78, 53}, Source{30, 70}, Source{55, 12}, Source{21, 36}}) {
        seismo::ZoneLayout zone = DefaultZone();
        seismo::StationRecord station;
        for (int s = 0; s < seismo::kArrivalSensors; ++s) {
            seismo::SensorArrival& a = station.sensors[static_cast<std::size_t>(s)];
            a.x = zone.sensors[static_cast<std::size_t>(s)].x;
            a.y = zone.sensors[static_cast<std::size_t>(s)].y;
            a.hasTime = true;
            a.time = static_cast<float>(std::hypot(source.x - a.x, source.y - a.y) / kSpeed);
        }
        station.speed = kSpeed;
        seismo::ComputeStationGeometry(station);
        seismo::ComputeTimeDifferences(station);

        const double diagonal = std::hypot(zone.x2 - zone.x1, zone.y2 - zone.y1);
        std::vector<seismo::PairRecord> pairs(seismo::kArrivalPairs);
        for (int k = 0; k < seismo::kArrivalPairs; ++k) {
            const auto [i, j] = seismo::kArrivalPairOrder[static_cast<std::size_t>(k)];
            const double peak =
                kLags * (kSpeed * station.timeDifferences[static_cast<std::size_t>(k)] / diagonal + 1) / 2;
            std::vector<float> correlation(kLags);
            for (int lag = 0; lag < kLags; ++lag)
                correlation[static_cast<std::size_t>(lag)] =
                    static_cast<float>(std::exp(-std::pow((lag - peak) / 8, 2)));
            seismo::ComputePairField(zone, i + 1, j + 1, correlation, pairs[static_cast<std::size_t>(k)].field);
        }
        std::vector<float> sum(seismo::kFieldCells);
        seismo::SumPairFields(pairs, sum);

        const auto best = static_cast<int>(std::distance(sum.begin(), std::max_element(sum.begin(), sum.end())));
        const double x = zone.x1 + (best % seismo::kFieldSide) * (zone.x2 - zone.x1) / seismo::kFieldSide;
        const double y = zone.y1 + (best / seismo::kFieldSide) * (zone.y2 - zone.y1) / seismo::kFieldSide;
        const double found = std::atan2(y - station.centreY, x - station.centreX);
        const double truth = std::atan2(source.y - station.centreY, source.x - station.centreX);
        const double degrees = std::remainder(found - truth, 2 * std::numbers::pi) * 180 / std::numbers::pi;
        EXPECT_LT(std::fabs(degrees), 1.0) << source.x << ", " << source.y << " found at " << x << ", " << y;
        EXPECT_NEAR(sum[static_cast<std::size_t>(best)], 6.0f, 0.5f) << "all six pairs agree there";
    }
}

// Each cell reads the element at ceil(N (d / L + 1) / 2); equal distances read the middle, -L the first and +L the
// element after the last, which is 0.
TEST(BearingField, ACellReadsTheLagOfItsDistanceDifference) {
    constexpr int kLags = 100;
    const std::vector<float> ramp = Ramp(kLags);
    seismo::ZoneLayout zone = DefaultZone();
    zone.sensors[4] = {0, 0, 1};
    zone.sensors[5] = {100, 100, 1};
    std::vector<float> field(seismo::kFieldCells);

    seismo::ComputePairField(zone, 3, 4, ramp, field);  // (10, 90) and (90, 10): equal on the line y = x
    for (const int d : {0, 37, 200})
        EXPECT_EQ(field[Cell(d, d)], 51.0f) << d;
    seismo::ComputePairField(zone, 5, 6, ramp, field);  // the cell at the origin is at 0 from 5 and at L from 6
    EXPECT_EQ(field[Cell(0, 0)], 1.0f) << "-L reads the first element";
    seismo::ComputePairField(zone, 6, 5, std::vector<float>(kLags, 1.0f), field);
    EXPECT_EQ(field[Cell(0, 0)], 0.0f) << "+L reads the appended zero";
    EXPECT_EQ(field[Cell(128, 0)], 1.0f);

    // A cell in general: the lag from its own distances.
    seismo::ComputePairField(zone, 1, 2, ramp, field);
    const float x = 40 * 100.0f / 256, y = 200 * 100.0f / 256;
    const double d = std::hypot(x - 10, y - 10) - std::hypot(x - 90, y - 90);
    EXPECT_EQ(field[Cell(200, 40)], std::ceil(kLags * (d / std::hypot(100, 100) + 1) / 2) + 1);
}

// Lags beyond the function, a zone without a diagonal and sensor numbers outside 1 to 16 give cells of 0, whatever
// the field held before.
TEST(BearingField, CellsThatReachNothingAreZero) {
    const std::vector<float> ones(64, 1.0f);
    std::vector<float> field(seismo::kFieldCells, 5.0f);
    seismo::ZoneLayout zone = DefaultZone();
    zone.sensors[4] = {-500, 50, 1};  // far outside, beside sensor 6 inside
    zone.sensors[5] = {50, 50, 1};
    seismo::ComputePairField(zone, 5, 6, ones, field);
    EXPECT_EQ(field[Cell(128, 0)], 0.0f) << "a difference of 450 against a diagonal of 141";
    EXPECT_EQ(field[Cell(128, 255)], 0.0f);
    EXPECT_EQ(std::count(field.begin(), field.end(), 5.0f), 0);

    struct Case {
        const char* what;
        float x2, y2;
        std::int32_t i, j;
    };
    for (const Case c : {Case{"no diagonal", 0, 0, 1, 2}, Case{"sensor 0", 100, 100, 0, 2},
                         Case{"sensor 17", 100, 100, 1, 17}, Case{"sensor -3", 100, 100, -3, 1}}) {
        seismo::ZoneLayout z = DefaultZone();
        z.x2 = c.x2;
        z.y2 = c.y2;
        std::ranges::fill(field, 5.0f);
        seismo::ComputePairField(z, c.i, c.j, ones, field);
        EXPECT_EQ(std::count(field.begin(), field.end(), 0.0f), seismo::kFieldCells) << c.what;
    }
}

TEST(BearingField, TheSumLeavesOutPairsMarkedAsLeftOut) {
    std::vector<seismo::PairRecord> pairs(3);
    std::ranges::fill(pairs[0].field, 1.5f);
    std::ranges::fill(pairs[1].field, 2.0f);
    pairs[1].field[0] = seismo::kFieldLeftOut;
    pairs[2].field[7] = 4.0f;  // a fresh field adds nothing elsewhere
    std::vector<float> sum(seismo::kFieldCells, 9.0f);
    seismo::SumPairFields(pairs, sum);
    EXPECT_EQ(sum[0], 1.5f);
    EXPECT_EQ(sum[7], 5.5f);
    EXPECT_EQ(sum[seismo::kFieldCells - 1], 1.5f);
}

TEST(BearingField, PairTablesReadAsStored) {
    struct Case {
        const char* text;
        std::vector<const char*> names;
        bool complete;
    };
    const Case cases[] = {
        {"P1\tДатчик 1\tДатчик 2\t\nP2\tДатчик 3\tДатчик 4\t\n", {"P1", "P2"}, true},
        {"P1\tДатчик 1\tДатчик 2\t\nP2\tДатчик 3\tДатчик 4\t", {"P1"}, true},  // no final "\n": the row is lost
        {"P1\tA\tB\t\nP2\tA\tB\nP3\tA\tB\t\n", {"P1"}, false},                 // a third cell without its "\t"
        {"P1\t\t\t\n", {"P1"}, true},                                          // empty cells still count
        {"", {}, true},
    };
    for (const Case& c : cases) {
        bool complete = !c.complete;
        const std::vector<seismo::PairRecord> pairs = seismo::ReadPairTable(QString::fromUtf8(c.text), &complete);
        EXPECT_EQ(complete, c.complete) << c.text;
        ASSERT_EQ(pairs.size(), c.names.size()) << c.text;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].name, QString::fromUtf8(c.names[i])) << c.text;
            EXPECT_EQ(std::count(pairs[i].field.begin(), pairs[i].field.end(), 0.0f), seismo::kFieldCells);
        }
    }
    const QString stored = QStringLiteral("Взаимная пара №1:\tДатчик 1\tДатчик 2\t\n");
    const std::vector<seismo::PairRecord> pairs = seismo::ReadPairTable(stored);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].sensorJ, QStringLiteral("Датчик 2"));
    EXPECT_EQ(seismo::PairListText(pairs), stored);
}

TEST(BearingField, LabelsAndCellsNameTheirNumbers) {
    struct Case {
        const char16_t* text;
        std::int32_t pair;
    };
    for (const Case c : {Case{u"Corr_3", 3}, Case{u"Corr", 0}, Case{u"x_0", 0}, Case{u"2", 2}, Case{u"a_ 12x", 12},
                         Case{u"a_b_5", 0}, Case{u"", 0}})
        EXPECT_EQ(seismo::PairNumberOfLabel(QStringView(c.text)), c.pair) << QString::fromUtf16(c.text).toStdString();
    for (const Case c :
         {Case{u"Датчик 3", 3}, Case{u"Датчик 16", 16}, Case{u"Датчик", 0}, Case{u"", 0}, Case{u"Датчик x", 0}})
        EXPECT_EQ(seismo::SensorNumberOfName(QStringView(c.text)), c.pair) << QString::fromUtf16(c.text).toStdString();
}

TEST(BearingField, CoordinatesListTheZoneAndItsSensors) {
    seismo::ZoneLayout zone = DefaultZone();
    EXPECT_EQ(seismo::CoordinatesText(zone),
              QStringLiteral("0.000000 0.000000 100.000000 100.000000\t10.000000 10.000000 1\t90.000000 90.000000 1"
                             "\t10.000000 90.000000 1\t90.000000 10.000000 1"));

    // Two entries change sensors 1 and 2; a number that is missing leaves its field; the count stays.
    seismo::ReadCoordinatesText(zone, u"-5 -6 50 60\t1.5 2.5 0\t3.5");
    EXPECT_EQ(zone.x1, -5.0f);
    EXPECT_EQ(zone.y2, 60.0f);
    EXPECT_EQ(zone.sensors[0].x, 1.5f);
    EXPECT_EQ(zone.sensors[0].enabled, 0);
    EXPECT_EQ(zone.sensors[1].x, 3.5f);
    EXPECT_EQ(zone.sensors[1].y, 90.0f);
    EXPECT_EQ(zone.sensors[1].enabled, 1);
    EXPECT_EQ(zone.sensors[2].x, 10.0f);
    EXPECT_EQ(zone.sensorCount, 4);
    seismo::ReadCoordinatesText(zone, u"7");
    EXPECT_EQ(zone.x1, 7.0f);
    EXPECT_EQ(zone.y1, -6.0f);

    // Sensors enabled beyond the count are listed up to the last of them; never more than 16.
    zone.sensors[6] = {70, 30, 1};
    EXPECT_EQ(seismo::CoordinatesText(zone).count(u'\t'), 7);
    seismo::ZoneLayout copy = DefaultZone();
    seismo::ReadCoordinatesText(copy, seismo::CoordinatesText(zone));
    EXPECT_EQ(copy.sensors[6].x, 70.0f);
    EXPECT_EQ(copy.sensors[6].enabled, 1);
    zone.sensorCount = 40;
    EXPECT_EQ(seismo::CoordinatesText(zone).count(u'\t'), 16);
    zone.sensorCount = -2;
    EXPECT_EQ(seismo::CoordinatesText(zone).count(u'\t'), 7);
}

}  // namespace
