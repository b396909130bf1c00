// The pipe-strain estimate: the peak velocity of a reading, and the stress of the sections along the mileage against
// closed forms, with distances from an independent geodesy library.
#include "suite/units/programs/pipe_strain.h"

#include <GeographicLib/Geocentric.hpp>

#include <QStringList>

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

// The region's "one or two stations" answer is all zero; any figure other than 0 names a place.
TEST(PipeStrain, OnlyTheAllZeroHypocentreIsNone) {
    EXPECT_TRUE(IsNoHypocentre({}));
    EXPECT_FALSE(IsNoHypocentre({0, 0, 0, 3.5f}));
    EXPECT_FALSE(IsNoHypocentre({0, 1e-9, 0, 0}));
    EXPECT_FALSE(IsNoHypocentre({0, 0, 12, 0}));
}

// One line a station and a section, tab-separated, with a point for decimals and CR LF at every end.
TEST(PipeStrain, TheProtocolListsTheStationsAndTheSections) {
    StationReading a = At(55, 37, 0), b = At(55.1, 37, 2);
    a.name = QStringLiteral("Юг");
    b.name = QStringLiteral("Север");
    const StationReading readings[] = {a, b};
    const Hypocentre h{55.05, 37, 10, 4.5f};
    const Profile p = SectionStress(readings, h, Combination::Vector);
    ASSERT_EQ(p.mileage.size(), 3u);
    const std::vector<float> envelope = {1, 2, 3};
    const QString text =
        ProtocolText(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), Combination::Vector, h, readings, p, envelope);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 14) << text.toStdString();  // the last is empty after the final line end
    EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));
    EXPECT_EQ(lines[0], QStringLiteral("Протокол расчёта НДС трубных секций"));
    EXPECT_EQ(lines[1], QStringLiteral("Время расчёта\t04.03.2026 05:06:07"));
    EXPECT_EQ(lines[2], QStringLiteral("Алгоритм расчёта\tВекторный"));
    EXPECT_EQ(lines[3],
              QStringLiteral("Гипоцентр\tширота 55.050000\tдолгота 37.000000\tглубина, км 10.000\tмагнитуда 4.50"));
    EXPECT_EQ(lines[6], QStringLiteral("Юг\t55.000000\t37.000000\t0.0\t0.000\t1.0000 0.5000 0.0000\t"
                                       "1.0000 1.0000 0.0000\t6.800"));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Север\t55.100000\t")));
    const QStringList section = lines[11].split(QLatin1Char('\t'));
    ASSERT_EQ(section.size(), 6);
    EXPECT_EQ(section[0], QStringLiteral("1.000"));
    EXPECT_NEAR(section[1].toDouble(), p.stress[1], 1e-4);
    EXPECT_EQ(section.mid(2), (QStringList{QStringLiteral("360.0"), QStringLiteral("460.0"), QStringLiteral("590.0"),
                                           QStringLiteral("2.0000")}));
}

}  // namespace
