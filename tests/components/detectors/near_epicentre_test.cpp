// The near-event epicentre: a source among four sensors found within 1 % of the array's size with its event time,
// equal arrivals heading for the array's centre, and the refusals of a solver without its data.
#include "components/detectors/common/seismo/near_epicentre.h"

#include <GeographicLib/Geodesic.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace jov::detectors::seismo {
namespace {

constexpr double kRadius = 6371.3;    // km, the solver's sphere
constexpr double kOrigin = 46012.25;  // an OLE date of 2025
constexpr float kVelocity = 4.9f;

struct Site {
    double latitude, longitude;
};
const std::array<Site, 4> kStations{{{48.04034, 45.0}, {48.04034, 45.02698}, {48.0, 45.0}, {48.0, 45.02698}}};

// Kilometres along the great circle of the solver's sphere, from an independent geodesy library: over a few
// kilometres the local plane departs from it by well under a metre.
double Kilometres(Site a, Site b, double /*meanLatitude*/) {
    static const GeographicLib::Geodesic sphere(kRadius * 1000, 0);
    double metres = 0;
    sphere.Inverse(a.latitude, a.longitude, b.latitude, b.longitude, metres);
    return metres / 1000;
}

CSeismicSource_2D Solver(Site source) {
    CSeismicSource_2D s;
    EXPECT_TRUE(s.Init(0.002f, kVelocity, 4, 0.2f));
    for (int i = 0; i < 4; ++i) {
        s.SetLatitude(i, static_cast<float>(kStations[i].latitude));
        s.SetLongitude(i, static_cast<float>(kStations[i].longitude));
        s.SetArrival(i, kOrigin + Kilometres(kStations[i], source, 48.02017) / kVelocity / 86400);
    }
    return s;
}

TEST(NearEpicentre, SourceAmongFourSensorsIsLocatedWithItsTime) {
    const double size = Kilometres(kStations[0], kStations[3], 48.02017);
    for (const Site source : {Site{48.012, 45.009}, Site{48.031, 45.02}, Site{48.02, 45.0135}}) {
        CSeismicSource_2D s = Solver(source);
        int iterations = 0;
        ASSERT_TRUE(s.Solve(&iterations));
        EXPECT_GT(iterations, 0);
        const double miss = Kilometres({s.ResultLatitude(), s.ResultLongitude()}, source, 48.02017);
        EXPECT_LT(miss, 0.01 * size) << source.latitude << ", " << source.longitude << " found " << s.ResultLatitude()
                                     << ", " << s.ResultLongitude();
        EXPECT_NEAR((s.EventTime() - kOrigin) * 86400, 0, 0.01);
        // The measurement terms alone, which a perfect fit would leave: dR = 2·√(Σ(2a² + b²)/3) over the six
        // pairs, with a = σt/v and b = σv·Δt/v², and dT = 2·√(σt²/3). The fit's own misses only add to them.
        double spread = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) {
                const double dt =
                    std::abs(Kilometres(kStations[i], source, 48.02017) - Kilometres(kStations[j], source, 48.02017)) /
                    kVelocity;
                const double a = 0.002 / kVelocity, b = 0.2 * dt / kVelocity / kVelocity;
                spread += 2 * a * a + b * b;
            }
        EXPECT_GE(s.RadiusUncertainty(), 2 * std::sqrt(spread / 3) * (1 - 1e-5));
        EXPECT_LT(s.RadiusUncertainty(), 0.1);
        EXPECT_GE(s.TimeUncertaintyOfEvent(), 2 * 0.002 / std::sqrt(3.0) * (1 - 1e-5));
        EXPECT_LT(s.TimeUncertaintyOfEvent(), 0.02);
    }
}

TEST(NearEpicentre, EqualArrivalsHeadForTheCentre) {
    CSeismicSource_2D s = Solver({48.02017, 45.01349});
    for (int i = 0; i < 4; ++i)
        s.SetArrival(i, kOrigin);
    ASSERT_TRUE(s.Solve());
    EXPECT_NEAR(s.ResultX(), 0, 0.05);
    EXPECT_NEAR(s.ResultY(), 0, 0.05);
}

TEST(NearEpicentre, RefusesWithoutItsData) {
    CSeismicSource_2D s;
    EXPECT_FALSE(s.Init(0.002f, 4.9f, 2, 0.2f));
    EXPECT_FALSE(s.Init(0, 4.9f, 4, 0.2f));
    EXPECT_FALSE(s.Init(0.002f, -1, 4, 0.2f));
    EXPECT_FALSE(s.Init(0.002f, 4.9f, 4, 0));
    EXPECT_EQ(s.Stations(), 0);
    EXPECT_FALSE(s.Solve());

    CSeismicSource_2D missingTime = Solver({48.012, 45.009});
    missingTime.SetArrival(2, 0);
    EXPECT_FALSE(missingTime.Solve());
    CSeismicSource_2D missingPlace = Solver({48.012, 45.009});
    missingPlace.SetLongitude(3, 0);
    EXPECT_FALSE(missingPlace.Solve());
    EXPECT_EQ(missingPlace.EventTime(), 0) << "no result is made";
    // An arrival difference that overflows single precision gives no number, and no solution.
    CSeismicSource_2D far = Solver({48.012, 45.009});
    far.SetArrival(1, 1e36);
    EXPECT_FALSE(far.Solve());
}

}  // namespace
}  // namespace jov::detectors::seismo
