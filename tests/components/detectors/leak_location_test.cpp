// The leak's place and time from the sensors' first detections, against the closed forms of both methods.
#include "components/detectors/common/leak_location.h"
#include "tests/components/detectors/fusion_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jov::detectors::lds {
namespace {

// Sensors at the given mileages whose hydrophones heard something at the given starts (a start below 0: heard
// nothing), with intensities 1, 2, 3, ...
struct Line {
    // The two lists are paired by index, so `starts` needs at least as many entries as `mileages`:
    // the loop counts sensors and reads one start for each.
    Line(std::initializer_list<float> mileages, std::initializer_list<double> starts) {
        testing::AddSensors(config, mileages);
        states.resize(config.line.sensors.size());
        auto start = starts.begin();
        for (std::size_t i = 0; i < states.size(); ++i, ++start) {
            // The states point into this object's own config. A test can therefore switch a sensor
            // off in `config` after construction and the solvers see it, but a copied Line would
            // still point at the original's sensors.
            states[i].params = &config.line.sensors[i];
            if (*start < 0) continue;
            states[i].eventType = kHydrophoneEvent;
            states[i].hydrophone.status = EventStatus::Continues;
            states[i].hydrophone.start = *start;
            states[i].hydrophone.intensity = static_cast<float>(i + 1);
        }
    }
    LdsConfig config;
    std::vector<SensorState> states;
};

TEST(LeakLocation, TwoSensorsPlaceTheLeakByTheirDetectionTimes) {
    struct Case {
        double startAt10, startAt30;
        float wave;    // km
        float simple;  // km
        double waveTime, simpleTime;
    };
    // v = 1 km/s: 4 s between the detections leave (20 - 4) / 2 = 8 km from the sensor that heard it first.
    for (const Case c : {Case{100, 104, 18, 20, 92, 100}, Case{104, 100, 22, 20, 92, 100}}) {
        // In the mirrored case the sensor at 30 km hears first, so the 8 km count back from it: 30
        // - 8 = 22. The sound needed 8 s to reach it, hence 100 - 8 = 92 s. The simple method
        // gives the midpoint and the first detection's own time.
        SCOPED_TRACE(c.startAt10);
        const Line line({10.0f, 30.0f}, {c.startAt10, c.startAt30});
        LeakLocation wave, simple;
        ASSERT_TRUE(AlgrWave(line.states, 1.0f, wave));
        ASSERT_TRUE(SimpleSolution(line.states, simple));
        EXPECT_FLOAT_EQ(wave.coordinate, c.wave);
        EXPECT_DOUBLE_EQ(wave.time, c.waveTime);
        EXPECT_FLOAT_EQ(simple.coordinate, c.simple);
        EXPECT_DOUBLE_EQ(simple.time, c.simpleTime);
        // The stronger of the two intensities, 1 and 2, whichever sensor heard first.
        EXPECT_EQ(wave.intensity, 2.0f);
    }
}

// A leak at a third of a 10 km line with sensors at both ends: the sound reaches each at distance / speed.
TEST(LeakLocation, ALeakAtAThirdOfTheLineIsFoundWithinOnePercentOfItsLength) {
    constexpr double kLength = 10.0, kLeak = kLength / 3, kSpeed = 1.05, kOpened = 5000.0;
    // The detections fall about 3.17 s and 6.35 s after the opening. Their difference times the
    // speed is 3.33 km, and (10 - 3.33) / 2 leads back to 3.33 km from the start.
    const Line line({0.0f, 10.0f}, {kOpened + kLeak / kSpeed, kOpened + (kLength - kLeak) / kSpeed});
    LeakLocation result;
    ASSERT_TRUE(AlgrWave(line.states, static_cast<float>(kSpeed), result));
    EXPECT_NEAR(result.coordinate, kLeak, 0.01 * kLength);
    EXPECT_NEAR(result.time, kOpened, 0.01);
}

TEST(LeakLocation, ThreeOrMoreTakeTheMidpointOfTheFirstTwo) {
    // By time the first two are the sensors at 10 and 20 km, not the first two in the list. The
    // two-sensor wave formula would give 12.5 km here, so 15 shows that the speed plays no part.
    const Line line({5.0f, 10.0f, 20.0f}, {50, 40, 45});
    LeakLocation wave, simple;
    ASSERT_TRUE(AlgrWave(line.states, 1.0f, wave));
    ASSERT_TRUE(SimpleSolution(line.states, simple));
    for (const LeakLocation& r : {wave, simple}) {
        EXPECT_FLOAT_EQ(r.coordinate, 15.0f);
        EXPECT_EQ(r.time, 40.0);
        EXPECT_EQ(r.intensity, 3.0f);
    }
}

TEST(LeakLocation, OnlySensorsThatHeardItOutsideCommandWindowsTakePart) {
    Line line({0.0f, 10.0f, 20.0f, 30.0f}, {10, 30, -1, 50});
    line.states[0].eventType = kInPumpStartWindow;  // the earliest, but a pump's start
    line.states[1].eventType = kLongEvent;
    LeakLocation result{.coordinate = -1, .time = -1};
    ASSERT_TRUE(SimpleSolution(line.states, result));
    // Had the pump-start sensor counted, the first two would be at 0 and 10 km, giving 5 km and 10
    // s.
    EXPECT_FLOAT_EQ(result.coordinate, 20.0f);  // between 10 and 30 km
    EXPECT_EQ(result.time, 30.0);
    EXPECT_EQ(result.intensity, 4.0f);

    line.config.line.sensors[3].hydrophone.on = false;
    line.config.line.sensors[1].on = false;
    // The marks of -1 show that a failed solution leaves place and time untouched.
    result = {.coordinate = -1, .time = -1};
    EXPECT_FALSE(SimpleSolution(line.states, result));
    EXPECT_EQ(result.coordinate, -1.0f);
    EXPECT_EQ(result.time, -1.0);
    EXPECT_EQ(result.intensity, 0.0f);
}

TEST(LeakLocation, WithoutASoundSpeedTheWaveSolutionFallsBackToTheSimpleOne) {
    const Line line({10.0f, 30.0f}, {100, 104});
    for (const float speed : {0.0f, -1.0f, std::nanf("")}) {
        LeakLocation result;
        ASSERT_TRUE(AlgrWave(line.states, speed, result));
        EXPECT_FLOAT_EQ(result.coordinate, 20.0f);
        // The time tells the fallback from the formula at speed 0, where the place would also come
        // out at 20 km but the travel time would be infinite.
        EXPECT_EQ(result.time, 100.0);
    }
}

TEST(LeakLocation, TheLinesFlagsChooseTheMethod) {
    Line line({10.0f, 30.0f}, {100, 104});
    line.config.line.constants.soundSpeed = 1.0f;
    ParamTopLevel& flags = line.config.line.topLevel;
    struct Case {
        bool wave, profile, located;
        float coordinate;
    };
    // The wave flag wins whatever the profile flag says; the profile flag alone locates nothing,
    // and the fresh result keeps its coordinate of 0.
    for (const Case c : {Case{true, true, true, 18}, Case{true, false, true, 18}, Case{false, false, true, 20},
                         Case{false, true, false, 0}}) {
        SCOPED_TRACE(::testing::PrintToString(c.wave) + ::testing::PrintToString(c.profile));
        flags.wave = c.wave;
        flags.profile = c.profile;
        LeakLocation result;
        EXPECT_EQ(CalcResult(line.states, line.config.line, result), c.located);
        EXPECT_FLOAT_EQ(result.coordinate, c.coordinate);
    }
}

}  // namespace
}  // namespace jov::detectors::lds
