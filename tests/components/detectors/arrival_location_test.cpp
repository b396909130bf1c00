// The arrival-difference geometry: station geometry and windows, conics that vanish where the distance difference
// matches, the first-arrival rule, and sources placed among four sensors located by the descent.
#include "components/detectors/common/seismo/arrival_location.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace jov::detectors::seismo {
namespace {

struct Point {
    double x, y;
};

// Four sensors with the times a wave from the source at the given speed brings them, plus an origin time.
StationRecord Station(const std::array<Point, 4>& sensors, Point source, double speed, double origin = 10) {
    StationRecord station;
    station.speed = speed;
    for (int i = 0; i < 4; ++i) {
        SensorArrival& s = station.sensors[i];
        s.x = sensors[i].x;
        s.y = sensors[i].y;
        s.hasTime = true;
        s.time = static_cast<float>(origin + std::hypot(s.x - source.x, s.y - source.y) / speed);
    }
    ComputeStationGeometry(station);
    ComputeTimeDifferences(station);
    BuildPairConics(station);
    return station;
}

const std::array<Point, 4> kSquare{{{0, 0}, {100, 0}, {0, 100}, {100, 100}}};

TEST(ArrivalLocation, StationGeometryOfASquare) {
    StationRecord station = Station(kSquare, {50, 50}, 10);
    const double diagonal = 100 * std::sqrt(2.0);
    const std::array<double, 6> distances{100, 100, diagonal, diagonal, 100, 100};
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(station.pairDistances[k], distances[k]) << k;
    EXPECT_DOUBLE_EQ(station.centreX, 50);
    EXPECT_DOUBLE_EQ(station.centreY, 50);
    const double mean = (400 + 2 * diagonal) / 6;
    EXPECT_DOUBLE_EQ(station.meanDistance, mean);
    EXPECT_DOUBLE_EQ(station.window, 5 * mean / 10);

    // A small array against a fast wave: the window's floor of 2.
    StationRecord fast = Station({{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, {0.5, 0.5}, 1000);
    EXPECT_EQ(fast.window, 2);

    // A speed of 0 (5 R / 0 is infinite) or below gives the shortest window too, and an event's times are still
    // taken: with an endless window every positive first time would be dropped.
    for (const double speed : {0.0, -250.0}) {
        StationRecord still = Station(kSquare, {50, 50}, speed);
        RestartStation(still);
        EXPECT_EQ(still.window, 2) << speed;
        AcceptWindowedArrival(still, 0, 100);
        EXPECT_TRUE(still.sensors[0].hasTime) << speed;
        EXPECT_EQ(still.sensors[0].time, 100) << speed;
    }
}

// The near view's default sensors: a mean distance of 8.708 and a first descent step of 2.177, to three decimals.
TEST(ArrivalLocation, NearDefaultsMeanDistanceAndStartStep) {
    const StationRecord station = Station({{{1.4, 3.2}, {1.2, 10.7}, {9.2, 10.7}, {9.1, 3.3}}}, {5, 6}, 250);
    EXPECT_NEAR(station.meanDistance, 8.708, 0.0005);
    EXPECT_NEAR(StartStep(station), 2.177, 0.0005);
}

TEST(ArrivalLocation, TimeDifferencesFollowThePairOrder) {
    StationRecord station;
    const std::array<float, 4> times{1.0F, 2.5F, 4.0F, 8.0F};
    for (int i = 0; i < 4; ++i)
        station.sensors[i].time = times[i];
    ComputeTimeDifferences(station);
    const std::array<float, 6> expected{-1.5F, -3.0F, -7.0F, -1.5F, -5.5F, -4.0F};
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(station.timeDifferences[k], expected[k]) << k;
}

// Each conic vanishes on its pair's hyperbola: at the source itself, and at any point whose distances to the pair
// differ by the same amount, on either branch; elsewhere it does not.
TEST(ArrivalLocation, ConicsVanishOnTheirHyperbolas) {
    const Point source{30, 70};
    StationRecord station = Station(kSquare, source, 2, 0);
    for (int k = 0; k < 6; ++k) {
        const PairConic& q = station.conics[k];
        const double scale = std::abs(q.f) + 1;
        EXPECT_NEAR(q.At(source.x, source.y) / scale, 0, 1e-6) << k;
        EXPECT_GT(std::abs(q.At(90, 60)) / scale, 1e-3) << k;
    }
    // Pair (1,2) lies on the x axis, foci (0,0) and (100,0); the point mirrored across x = 50 has the opposite
    // difference, on the other branch, which the squared conic also holds.
    const PairConic& first = station.conics[0];
    EXPECT_NEAR(first.At(100 - source.x, source.y) / (std::abs(first.f) + 1), 0, 1e-6);
    EXPECT_NEAR(ConicMisfit(station, source.x, source.y) / (first.f * first.f + 1), 0, 1e-9);
}

TEST(ArrivalLocation, EqualTimesMakeBisectorsMeetingAtTheCentre) {
    StationRecord station = Station(kSquare, {50, 50}, 3);
    for (const float dt : station.timeDifferences)
        EXPECT_EQ(dt, 0);
    // With f = 0 every conic is (2 dx x + 2 dy y - b)²; the misfit is zero at the centre only.
    for (int k = 0; k < 6; ++k) {
        const auto [i, j] = kArrivalPairOrder[k];
        const SensorArrival& si = station.sensors[i];
        const SensorArrival& sj = station.sensors[j];
        const double dx = si.x - sj.x, dy = si.y - sj.y;
        const double b = si.x * si.x + si.y * si.y - sj.x * sj.x - sj.y * sj.y;
        const double line = 2 * dx * 20 + 2 * dy * 35 - b;
        EXPECT_DOUBLE_EQ(station.conics[k].At(20, 35), line * line) << k;
    }
    EXPECT_EQ(ConicMisfit(station, 50, 50), 0);
    EXPECT_GT(ConicMisfit(station, 50, 51), 0);
    SearchSourcePoint(station);
    EXPECT_NEAR(station.pointX, 50, 1);
    EXPECT_NEAR(station.pointY, 50, 1);
}

TEST(ArrivalLocation, FirstArrivalKeepsTheLowerNumberOnEqualTimes) {
    struct Case {
        std::array<float, 4> times;
        int first;
    };
    const Case cases[] = {
        {{3, 2, 4, 5}, 2}, {{1, 1, 4, 5}, 1}, {{5, 4, 3, 3}, 3}, {{5, 4, 3, 2}, 4}, {{7, 7, 7, 7}, 1}};
    for (const Case& c : cases) {
        StationRecord station;
        for (int i = 0; i < 4; ++i)
            station.sensors[i].time = c.times[i];
        EXPECT_EQ(FirstArrival(station), c.first);
    }
}

// Sources inside and around arrays of different shapes and sizes come back within 1 % of the array's size.
TEST(ArrivalLocation, SourceAmongFourSensorsIsLocated) {
    struct Case {
        std::array<Point, 4> sensors;
        Point source;
        double speed;
    };
    const Case cases[] = {
        {kSquare, {30, 40}, 5},
        {kSquare, {80, 15}, 340},
        {kSquare, {50, 50}, 5},
        {{{{0, 0}, {400, 20}, {60, 300}, {380, 340}}}, {150, 210}, 1500},
        {{{{-200, -50}, {250, -80}, {-150, 220}, {230, 260}}}, {-40, 30}, 6},
    };
    for (const Case& c : cases) {
        StationRecord station = Station(c.sensors, c.source, c.speed);
        SearchSourcePoint(station);
        EXPECT_TRUE(station.solved);
        double size = 0;
        for (const double d : station.pairDistances)
            size = std::max(size, d);
        EXPECT_LT(std::hypot(station.pointX - c.source.x, station.pointY - c.source.y), 0.01 * size)
            << c.source.x << ", " << c.source.y << " found " << station.pointX << ", " << station.pointY;
    }
}

// A mean distance of 0.4 or less gives a first step of 0.1: the search stays on the first-arrival sensor.
TEST(ArrivalLocation, TinyArrayStaysOnTheFirstSensor) {
    StationRecord station = Station({{{0, 0}, {0.4, 0}, {0, 0.3}, {0.4, 0.3}}}, {0.35, 0.28}, 1);
    ASSERT_LE(station.meanDistance, 0.4);
    SearchSourcePoint(station);
    EXPECT_TRUE(station.solved);
    EXPECT_EQ(station.pointX, 0.4);
    EXPECT_EQ(station.pointY, 0.3);
}

// A geometry that is no finite number ends the descent at once, on the first sensor, unsolved: an infinite first step
// never halves below the smallest, and a NaN misfit is never bettered.
TEST(ArrivalLocation, NonFiniteGeometryEndsUnsolved) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const Point far : {Point{inf, 0}, Point{0, -inf}, Point{nan, 0}, Point{1e300, 1e300}}) {
        SCOPED_TRACE(far.x);
        StationRecord station = Station({{{0, 0}, {100, 0}, {0, 100}, far}}, {30, 40}, 1);
        station.sensors[0].time = 0;  // the first arrival, so the start is a finite place
        SearchSourcePoint(station);
        EXPECT_FALSE(station.solved);
        EXPECT_EQ(station.pointX, 0);
        EXPECT_EQ(station.pointY, 0);
    }
}

// The sound locator over any number of microphones, in single precision, with times of a source at a known point.
TEST(SoundSourceLocation, SourceAmongMicrophonesIsLocated) {
    struct Case {
        std::vector<Point> microphones;
        Point source;
        float speed;
    };
    const Case cases[] = {
        {{{0, 0}, {20, 0}, {0, 20}, {20, 20}}, {6, 13}, 340},
        {{{0, 0}, {20, 0}, {0, 20}, {20, 20}}, {10, 10}, 340},
        {{{-30, -5}, {25, -20}, {-15, 30}, {28, 24}, {0, 40}, {5, -35}}, {-8, 12}, 1000},
        {{{0, 0}, {200, 10}, {40, 150}, {190, 170}}, {120, 60}, 1500},
    };
    for (const Case& c : cases) {
        std::vector<float> x, y, t;
        double size = 0;
        for (const Point& m : c.microphones) {
            x.push_back(static_cast<float>(m.x));
            y.push_back(static_cast<float>(m.y));
            t.push_back(static_cast<float>(0.5 + std::hypot(m.x - c.source.x, m.y - c.source.y) / c.speed));
            for (const Point& other : c.microphones)
                size = std::max(size, std::hypot(m.x - other.x, m.y - other.y));
        }
        const SourcePoint found = LocateSoundSource(x, y, t, c.speed);
        EXPECT_LT(std::hypot(found.x - c.source.x, found.y - c.source.y), 0.01 * size)
            << c.source.x << ", " << c.source.y << " found " << found.x << ", " << found.y;
    }
}

// A mean pair distance of 0.4 or less leaves the source on the microphone that heard it first; equal first times
// keep the lower one. Fewer than two microphones give the origin.
TEST(SoundSourceLocation, TinyArrayAndTooFewMicrophones) {
    const std::vector<float> x{0, 0.3F, 0, 0.3F}, y{0, 0, 0.3F, 0.3F}, t{2, 1, 3, 1};
    const SourcePoint found = LocateSoundSource(x, y, t, 100);
    EXPECT_EQ(found.x, 0.3F);
    EXPECT_EQ(found.y, 0);
    // Only the first 64 microphones take part: a source among them is found although 100,000 more, far away and
    // with times that no source explains, follow.
    std::vector<float> mx, my, mt;
    for (int i = 0; i < 100'064; ++i) {
        const float px = i < 64 ? static_cast<float>(10 * (i % 8)) : 1e4f,
                    py = i < 64 ? static_cast<float>(10 * (i / 8)) : 0;
        mx.push_back(px);
        my.push_back(py);
        mt.push_back(i < 64 ? std::hypot(px - 33.0f, py - 41.0f) / 340 : 0);
    }
    const SourcePoint among = LocateSoundSource(mx, my, mt, 340);
    EXPECT_LT(std::hypot(among.x - 33.0f, among.y - 41.0f), 0.01 * std::hypot(70.0, 70.0));
    const std::vector<float> one{5};
    const SourcePoint none = LocateSoundSource(one, one, one, 100);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

// The distant-event station at its defaults, sensors about xc: a square of some 1000 units, a little askew.
StationRecord DistantStation(double xc, Point source, double speed = 250, double origin = 100) {
    return Station({{{xc + 520, -480}, {xc + 500, 500}, {xc - 480, 480}, {xc - 500, -520}}}, source, speed, origin);
}

double AroundTheCircle(double a, double b) {
    return std::abs(std::remainder(a - b, 2 * std::numbers::pi));
}

TEST(DistantBearing, DefaultStationGeometry) {
    const StationRecord station = DistantStation(-50000, {0, 0});
    EXPECT_NEAR(station.meanDistance, 1132.67, 0.005);
    EXPECT_NEAR(station.window, 22.65, 0.005);
    EXPECT_DOUBLE_EQ(station.centreX, -49990);
    EXPECT_DOUBLE_EQ(station.centreY, -5);
}

// Sources all round a station, far beyond it, are seen within a degree of their true bearing, on the right side;
// those just either side of 0 and 2π included.
TEST(DistantBearing, BearingsMatchTheTrueOnes) {
    const double degree = std::numbers::pi / 180;
    for (const double angle : {0.4, 10.0, 47.0, 90.0, 135.0, 179.7, 181.0, 250.0, 300.0, 345.0, 359.6}) {
        const double distance = 120000;
        const Point source{10 + distance * std::cos(angle * degree), -5 + distance * std::sin(angle * degree)};
        StationRecord station = DistantStation(0, source);
        SearchBearing(station);
        EXPECT_TRUE(station.solved);
        EXPECT_GE(station.bearing, 0);
        EXPECT_LE(station.bearing, 2 * std::numbers::pi);
        EXPECT_LT(AroundTheCircle(station.bearing, angle * degree), degree)
            << angle << " found " << station.bearing / degree;
    }
}

// Three stations' bearings meet at the source; two suffice. Parallel bearings give no point.
TEST(DistantBearing, BearingsIntersectAtTheSource) {
    for (const Point source : {Point{20000, 150000}, Point{-130000, -60000}, Point{5000, -90000}}) {
        std::array<StationRecord, 3> stations{DistantStation(-50000, source), DistantStation(0, source),
                                              DistantStation(50000, source)};
        for (StationRecord& s : stations)
            SearchBearing(s);
        const WaveCentre three = IntersectBearings(stations);
        ASSERT_TRUE(three.valid);
        const double far = std::hypot(source.x, source.y);
        EXPECT_LT(std::hypot(three.x - source.x, three.y - source.y), 0.01 * far)
            << source.x << ", " << source.y << " found " << three.x << ", " << three.y;
        stations[1].solved = false;
        const WaveCentre two = IntersectBearings(stations);
        ASSERT_TRUE(two.valid);
        EXPECT_LT(std::hypot(two.x - source.x, two.y - source.y), 0.01 * far);
        stations[2].solved = false;
        EXPECT_FALSE(IntersectBearings(stations).valid) << "one station alone";
    }
    std::array<StationRecord, 2> parallel{};
    for (double bearing : {0.3, 0.3 + std::numbers::pi}) {
        parallel[0] = {};
        parallel[1] = {};
        parallel[0].solved = parallel[1].solved = true;
        parallel[0].bearing = 0.3;
        parallel[1].bearing = bearing;
        parallel[1].centreX = 1000;
        parallel[1].centreY = 1000;
        const WaveCentre none = IntersectBearings(parallel);
        EXPECT_FALSE(none.valid) << bearing;
    }
    parallel[1].bearing = 0;
    parallel[0].bearing = 0;
    EXPECT_FALSE(IntersectBearings(parallel).valid) << "both along the x axis";
}

// The first time within the window stays; an earlier one replaces it; a time beyond the window after the others
// clears them and unsolves the station. An empty sensor holds 0.
TEST(DistantBearing, ArrivalsWithinTheWindow) {
    StationRecord station = DistantStation(0, {0, 100000});
    for (SensorArrival& s : station.sensors) {
        s.hasTime = false;
        s.time = 0;
    }
    station.solved = true;
    const double w = station.window;
    EXPECT_FALSE(AcceptWindowedArrival(station, 0, static_cast<float>(w / 2)));
    EXPECT_FALSE(station.sensors[0].hasTime) << "a first time between 0 and the window is dropped";

    EXPECT_TRUE(AcceptWindowedArrival(station, 0, 100)) << "the empty sensors count as cleared";
    EXPECT_TRUE(station.sensors[0].hasTime);
    EXPECT_FALSE(station.solved);
    AcceptWindowedArrival(station, 1, 102);
    AcceptWindowedArrival(station, 1, 103);
    EXPECT_EQ(station.sensors[1].time, 102) << "a second time within the window is dropped";
    AcceptWindowedArrival(station, 1, 101);
    EXPECT_EQ(station.sensors[1].time, 101) << "an earlier time replaces it";
    AcceptWindowedArrival(station, 2, 110);
    station.solved = true;
    EXPECT_FALSE(AcceptWindowedArrival(station, 3, 104)) << "all four within the window";
    EXPECT_TRUE(station.solved);

    EXPECT_TRUE(AcceptWindowedArrival(station, 2, static_cast<float>(110 + w + 1)));
    EXPECT_FALSE(station.solved);
    EXPECT_TRUE(station.sensors[2].hasTime);
    for (int i : {0, 1, 3}) {
        EXPECT_FALSE(station.sensors[i].hasTime) << i;
        EXPECT_EQ(station.sensors[i].time, 0) << i;
    }
}

TEST(NearSpeeds, PairSpeedsAreDistancesOverTimeDifferences) {
    StationRecord station = Station(kSquare, {50, 50}, 10);
    station.sensors[1].time = station.sensors[0].time + 4;
    station.sensors[2].time = station.sensors[0].time - 8;
    ComputeTimeDifferences(station);
    ComputePairSpeeds(station);
    EXPECT_NEAR(station.pairSpeeds[0], 100.0 / 4, 1e-4);
    EXPECT_NEAR(station.pairSpeeds[1], 100.0 / 8, 1e-4);
    EXPECT_NEAR(station.pairSpeeds[3], 100 * std::sqrt(2.0) / 12, 1e-4);
    EXPECT_TRUE(std::isinf(station.pairSpeeds[2])) << "sensors 1 and 4 have equal times";
}

}  // namespace
}  // namespace jov::detectors::seismo
