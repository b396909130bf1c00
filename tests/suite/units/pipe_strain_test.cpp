// The pipe-strain estimate: the peak velocity of a reading, and the stress of the sections along the mileage against
// closed forms, with distances from an independent geodesy library.
#include "suite/units/programs/pipe_strain.h"

#include <GeographicLib/Geocentric.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace tv::units::pipe_strain;

constexpr double kTwoPi = 2 * std::numbers::pi;

double StraightKm(double lat1, double lon1, double h1, double lat2, double lon2, double h2) {
    const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
    double x1, y1, z1, x2, y2, z2;
    earth.Forward(lat1, lon1, h1, x1, y1, z1);
    earth.Forward(lat2, lon2, h2, x2, y2, z2);
    return std::hypot(x1 - x2, y1 - y2, z1 - z2) / 1000;
}

StationReading At(double lat, double lon, double mileage, float accel = 1, float period = 1, float speed = 6.8f) {
    StationReading r;
    r.latitude = lat;
    r.longitude = lon;
    r.peakAccel = {accel, accel / 2, 0};
    r.mainPeriod = {period, period, 0};
    r.velocityP = speed;
    r.mileage = mileage;
    return r;
}

TEST(PipeStrain, PeakVelocityByTheLargestAxisOrTheVectorSum) {
    StationReading r;
    r.peakAccel = {1, 2, 0.5f};
    r.mainPeriod = {0.5f, 0.25f, 2};
    EXPECT_NEAR(PeakVelocity(r, Combination::Amplitude), 1 / kTwoPi, 1e-9);
    EXPECT_NEAR(PeakVelocity(r, Combination::Vector), std::sqrt(0.25 + 0.25 + 1) / kTwoPi, 1e-9);
    r.mainPeriod = {0, NAN, -1};
    EXPECT_EQ(PeakVelocity(r, Combination::Vector), 0);
}

TEST(PipeStrain, OneStationGivesOneSectionWhoseStrainIsItsVelocityOverTheSpeed) {
    const Hypocentre h{55.2, 37.3, 15, 5};
    const StationReading r = At(55, 37, 42);
    const Profile p = SectionStress({&r, 1}, h, Combination::Amplitude);
    ASSERT_EQ(p.mileage.size(), 1u);
    EXPECT_FLOAT_EQ(p.mileage[0], 42);
    EXPECT_NEAR(p.stress[0], 206000 * (1 / kTwoPi) / 6800, 1e-4);
    EXPECT_FLOAT_EQ(p.limit1[0], 360);
    EXPECT_FLOAT_EQ(p.limit2[0], 460);
    EXPECT_FLOAT_EQ(p.limit3[0], 590);
}

// Two stations symmetric about the point above the hypocentre: the midway section lies at the depth's distance, and
// its velocity is the stations' over the ratio of the distances.
TEST(PipeStrain, TheVelocityFallsWithTheDistanceFromTheHypocentre) {
    const Hypocentre h{55.05, 37, 10, 5};
    const StationReading r[] = {At(55.1, 37, 10), At(55.0, 37, 0)};
    const Profile p = SectionStress(r, h, Combination::Amplitude, 1);
    ASSERT_EQ(p.mileage.size(), 11u);
    EXPECT_FLOAT_EQ(p.mileage.front(), 0);
    EXPECT_FLOAT_EQ(p.mileage.back(), 10);
    const double d = StraightKm(55.0, 37, 0, 55.05, 37, -10000);
    const double atStation = 206000 * (1 / kTwoPi) / 6800;
    EXPECT_NEAR(p.stress[0], atStation, 1e-4);
    EXPECT_NEAR(p.stress[10], atStation, 1e-4);
    EXPECT_NEAR(p.stress[5], atStation * d / 10, 1e-3);
    EXPECT_GT(p.stress[5], p.stress[3]);
}

TEST(PipeStrain, ReadingsWithoutVelocityOrSpeedAreLeftOut) {
    const Hypocentre h{55, 37, 10, 5};
    const StationReading r[] = {At(55, 37, 0, 1, 0), At(55, 37, 5, 1, 1, 0), At(55, 37, 7, NAN)};
    EXPECT_TRUE(SectionStress(r, h, Combination::Vector).mileage.empty());
    EXPECT_TRUE(SectionStress({}, h, Combination::Vector).mileage.empty());
}

}  // namespace
