// The top level's merging of event records, its line-wide outputs and the ageing of events and command windows.
#include "components/detectors/common/leak_fusion.h"
#include "tests/components/detectors/fusion_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jov::detectors::lds {
namespace {

using testing::HydrophoneEvent;
using testing::PressureEvent;
using testing::Value;

class EventFusionTest : public ::testing::Test {
protected:
    EventFusionTest() {
        testing::AddSensors(config, {0.0f, 5.0f, 10.0f});
        config.line.detectionEnabled = true;
        fusion.BindSensors();
        fusion.Restart();
    }
    SensorState& State(int position) { return fusion.States()[position - 1]; }

    LdsConfig config;
    testing::RecordedOutputs out;
    EventFusion fusion{config, out};
};

// An ended event at 90..100 s with MaxPause 10 s: a record starting within the pause goes on with it, weighing
// the averages by the old duration (10 s) and by how long the new one has run at now (119 - start).
TEST_F(EventFusionTest, AnEventResumingWithinThePauseContinuesTheEndedOne) {
    struct Case {
        double start;
        bool continues;
    };
    for (const Case c : {Case{109.0, true}, Case{110.0, true}, Case{111.0, false}}) {
        SCOPED_TRACE(c.start);
        EventRecord ended = HydrophoneEvent(2, EventStatus::Ended, 90.0, 100.0);
        ended.average = 2.0f;
        ended.intensity = 7.0f;
        ended.blocks = 40;
        ended.hydrophone = {0.3f, 200.0f, 800.0f};
        fusion.OnEventRecord(ended, 100.0, false);

        EventRecord next = HydrophoneEvent(2, EventStatus::Started, c.start);
        next.average = 5.0f;
        next.intensity = 1.0f;
        next.blocks = 3;
        next.hydrophone = {0.2f, 100.0f, 1600.0f};
        fusion.OnEventRecord(next, 119.0, false);

        const EventRecord& e = State(2).hydrophone;
        if (c.continues) {
            const double w1 = 119.0 - c.start;
            EXPECT_FLOAT_EQ(e.average, static_cast<float>((5.0 * w1 + 2.0 * 10.0) / (w1 + 10.0)));
            EXPECT_EQ(e.status, EventStatus::Continues);
            EXPECT_EQ(e.start, 90.0);
            EXPECT_EQ(e.end, 0.0);
            EXPECT_EQ(e.intensity, 7.0f);
            EXPECT_EQ(e.blocks, 40);
            EXPECT_EQ(e.hydrophone, (std::array{0.3f, 100.0f, 1600.0f}));
        } else {
            EXPECT_EQ(e.average, 5.0f);
            EXPECT_EQ(e.status, EventStatus::Started);
            EXPECT_EQ(e.start, 111.0);
            EXPECT_EQ(e.intensity, 1.0f);
            EXPECT_EQ(e.blocks, 3);
            EXPECT_EQ(e.hydrophone, next.hydrophone);
        }
    }
}

// A pressure event merges the same way into the pressure half of the state and leaves the hydrophone's alone.
TEST_F(EventFusionTest, PressureEventsMergeIntoTheirOwnHalf) {
    EventRecord ended = PressureEvent(1, EventStatus::Ended, 50.0, 60.0);
    ended.average = -0.2f;
    fusion.OnEventRecord(ended, 60.0, false);
    fusion.OnEventRecord(PressureEvent(1, EventStatus::Started, 65.0), 75.0, false);
    EXPECT_EQ(State(1).pressure.status, EventStatus::Continues);
    EXPECT_FLOAT_EQ(State(1).pressure.average, -0.1f);
    EXPECT_EQ(State(1).hydrophone.status, EventStatus::None);
}

// An ended event of no duration, resumed at the very moment it restarts, gives the averages no weight at all.
TEST_F(EventFusionTest, ContinuationWithoutWeightTakesTheNewAverage) {
    EventRecord ended = HydrophoneEvent(1, EventStatus::Ended, 100.0, 100.0);
    ended.average = 2.0f;
    fusion.OnEventRecord(ended, 100.0, false);
    EventRecord next = HydrophoneEvent(1, EventStatus::Started, 105.0);
    next.average = 4.0f;
    fusion.OnEventRecord(next, 105.0, false);
    EXPECT_EQ(State(1).hydrophone.status, EventStatus::Continues);
    EXPECT_EQ(State(1).hydrophone.average, 4.0f);
}

TEST_F(EventFusionTest, EventRecordsAreIgnoredWhenMaskedDisabledOrMisaddressed) {
    const auto accepted = [&](const EventRecord& r, bool masking) {
        fusion.ClearEvents();
        fusion.OnEventRecord(r, 10.0, masking);
        return std::ranges::any_of(fusion.States(), [](const SensorState& s) {
            return s.hydrophone.status != EventStatus::None || s.pressure.status != EventStatus::None;
        });
    };
    EXPECT_TRUE(accepted(HydrophoneEvent(3, EventStatus::Started, 5.0), false));
    EXPECT_FALSE(accepted(HydrophoneEvent(3, EventStatus::Started, 5.0), true));
    EXPECT_FALSE(accepted(HydrophoneEvent(0, EventStatus::Started, 5.0), false));
    EXPECT_FALSE(accepted(HydrophoneEvent(4, EventStatus::Started, 5.0), false));
    EventRecord otherKind = HydrophoneEvent(1, EventStatus::Started, 5.0);
    otherKind.header.kind = SensorKind::Any;
    EXPECT_FALSE(accepted(otherKind, false));

    config.line.sensors[0].hydrophone.on = false;
    config.line.sensors[1].on = false;
    EXPECT_FALSE(accepted(HydrophoneEvent(1, EventStatus::Started, 5.0), false));
    EXPECT_TRUE(accepted(PressureEvent(1, EventStatus::Started, 5.0), false));
    EXPECT_FALSE(accepted(PressureEvent(2, EventStatus::Started, 5.0), false));

    // A pressure detector's start and stop pressure words open and close acceptance for the whole line; from a
    // sensor whose pressure detector is off they do nothing.
    fusion.NewDataFault(Value(RecordType::Fault, 3, SensorKind::Pressure, kFaultBelowStopPressure), 10.0);
    EXPECT_FALSE(accepted(HydrophoneEvent(3, EventStatus::Started, 5.0), false));
    config.line.sensors[2].pressure.on = false;
    fusion.NewDataFault(Value(RecordType::Fault, 3, SensorKind::Pressure, kFaultAboveStartPressure), 10.0);
    EXPECT_FALSE(accepted(HydrophoneEvent(3, EventStatus::Started, 5.0), false));
    fusion.NewDataFault(Value(RecordType::Fault, 1, SensorKind::Pressure, kFaultAboveStartPressure), 10.0);
    EXPECT_TRUE(accepted(HydrophoneEvent(3, EventStatus::Started, 5.0), false));
    EXPECT_TRUE(out.faultCodes.empty());
}

TEST(EventFusionFaults, AFaultNamesTheSensorsChannelAndSendsItsCode) {
    LdsConfig config;
    testing::RecordedOutputs out;
    EventFusion fusion{config, out};
    // Nothing loaded: no channel to name, the code still goes out.
    fusion.NewDataFault(Value(RecordType::Fault, 0, SensorKind::Any, kFaultConfiguration), 0.0);
    EXPECT_TRUE(out.faultySensors.empty());
    EXPECT_EQ(out.faultCodes, std::vector{256});

    ASSERT_TRUE(config.Load(QStringLiteral(LDS_SAMPLE)));
    fusion.BindSensors();
    fusion.NewDataFault(Value(RecordType::Fault, 1, SensorKind::Pressure, kFaultBlockUnreadable), 0.0);
    fusion.NewDataFault(Value(RecordType::Fault, 1, SensorKind::Hydrophone, kFaultChannelUnusable), 0.0);
    EXPECT_EQ(out.faultySensors, (std::vector<QString>{QStringLiteral("KP00-1S"), QStringLiteral("KP00-1D")}));
    EXPECT_EQ(out.faultCodes, (std::vector{256, 8, 2}));
    EXPECT_EQ(out.traces.back(), QStringLiteral("Hdr id = 1, Pin_Fault_Type = 2"));
}

TEST_F(EventFusionTest, TheLineIsStationaryWhenEveryCountedPressureDetectorIs) {
    const auto report = [&](std::uint8_t position, std::int32_t value) {
        fusion.NewDataStationary(Value(RecordType::Stationarity, position, SensorKind::Pressure, value), 1.0);
    };
    report(1, kStationary);
    report(2, kStationary);
    EXPECT_TRUE(out.stationary.empty());  // the third is not known yet
    report(3, kStationary);
    report(3, kStationary);  // no change, nothing sent
    report(2, kNotStationary);
    EXPECT_EQ(out.stationary, (std::vector{true, false}));

    // A sensor whose pressure detector is off, or that is off, does not count, also when none is left.
    config.line.sensors[1].pressure.on = false;
    report(1, kStationary);
    config.line.sensors[0].on = false;
    config.line.sensors[2].pressure.on = false;
    report(1, kNotStationary);
    report(9, kNotStationary);  // no such sensor: ignored
    EXPECT_EQ(out.stationary, (std::vector{true, false, true}));
}

TEST_F(EventFusionTest, TheLineIsInStartModeOnlyWhenEverySensorIsDegraded) {
    const auto report = [&](std::uint8_t position, SensorKind kind, std::int32_t value) {
        fusion.NewDataBadParam(Value(RecordType::StartMode, position, kind, value), 1.0);
    };
    // After a start the output stands at 1; the first report of a sound detector drops it.
    EXPECT_TRUE(fusion.LastStartModeOutput());
    report(1, SensorKind::Pressure, kStartModeNormal);
    EXPECT_EQ(out.startModes, (std::vector{false}));

    // A sensor is degraded when both its detectors are (or are off), or when it is off itself.
    report(1, SensorKind::Pressure, kStartModeDegraded);
    report(1, SensorKind::Hydrophone, kStartModeDegraded);
    EXPECT_TRUE(State(1).badParam);
    config.line.sensors[1].on = false;
    report(2, SensorKind::Hydrophone, kStartModeNormal);
    EXPECT_TRUE(State(2).badParam);
    config.line.sensors[2].hydrophone.on = false;
    report(3, SensorKind::Pressure, kStartModeNormal);
    EXPECT_FALSE(State(3).badParam);
    EXPECT_EQ(out.startModes, (std::vector{false}));
    report(3, SensorKind::Pressure, kStartModeDegraded);
    EXPECT_EQ(out.startModes, (std::vector{false, true}));
}

TEST_F(EventFusionTest, MarkingGivesEventsInACommandWindowTheCommandsType) {
    config.line.topLevel.timeSrmcBefore = 2;
    config.line.topLevel.timeSrmcAfter = 100;
    struct Case {
        std::int32_t command;
        std::int32_t type;
    };
    for (const Case c : {Case{1, 9}, Case{2, 10}, Case{3, 5}, Case{4, 6}, Case{7, 3}}) {
        SCOPED_TRACE(c.command);
        fusion.Restart();
        fusion.AddCommandWindow(c.command, 1000.0);
        fusion.OnEventRecord(HydrophoneEvent(1, EventStatus::Started, 998.5), 1000.0, false);         // inside
        fusion.OnEventRecord(HydrophoneEvent(2, EventStatus::Ended, 1101.0, 1102.0), 1102.0, false);  // after
        fusion.DeleteOldEvents(1105.0);
        EXPECT_EQ(State(1).eventType, c.type);
        EXPECT_EQ(State(2).eventType, kHydrophoneEvent);
        EXPECT_EQ(State(3).eventType, kNoCandidate);
    }
    // The oldest window that holds the time decides; a window of no length holds nothing.
    fusion.Restart();
    config.line.topLevel.timeSrmcBefore = config.line.topLevel.timeSrmcAfter = 0;
    fusion.AddCommandWindow(kPumpStart, 50.0);
    EXPECT_FALSE(fusion.FindCommandWindow(50.0));
    config.line.topLevel.timeSrmcAfter = 10;
    fusion.AddCommandWindow(kPumpStop, 50.0);
    fusion.AddCommandWindow(3, 55.0);
    EXPECT_EQ(fusion.FindCommandWindow(58.0), kPumpStop);
    EXPECT_EQ(fusion.FindCommandWindow(62.0), 3);
}

TEST_F(EventFusionTest, AgeingClosesOngoingEventsOlderThanTheLifetime) {
    config.line.topLevel.lifeTime = 1800;
    fusion.OnEventRecord(HydrophoneEvent(2, EventStatus::Continues, 100.0), 200.0, false);
    fusion.OnEventRecord(PressureEvent(2, EventStatus::Continues, 110.0), 200.0, false);
    fusion.OnEventRecord(HydrophoneEvent(3, EventStatus::Ended, 100.0, 150.0), 200.0, false);
    fusion.OnEventRecord(HydrophoneEvent(1, EventStatus::Continues, 1000.0), 1000.0, false);

    fusion.DeleteOldEvents(1900.0);  // the limit, 100 s, is not passed yet
    EXPECT_TRUE(out.commands.empty());
    fusion.DeleteOldEvents(1920.0);
    EXPECT_EQ(State(2).hydrophone.status, EventStatus::None);
    EXPECT_EQ(State(2).hydrophone.start, 0.0);
    EXPECT_EQ(State(2).pressure.status, EventStatus::None);
    EXPECT_EQ(State(3).hydrophone.status, EventStatus::Ended);  // an ended event is no ageing's business
    EXPECT_EQ(State(1).hydrophone.status, EventStatus::Continues);
    // New thresholds for the closed detectors, addressed by the sensor's id (12), pressure first.
    EXPECT_EQ(out.commands, (std::vector{2 + 1 * 65536 + 12 * 16777216, 2 + 2 * 65536 + 12 * 16777216}));
}

TEST_F(EventFusionTest, WindowsOlderThanTheLifetimeAreDropped) {
    config.line.topLevel.lifeTime = 100;
    fusion.AddCommandWindow(kPumpStart, 0.0);   // ends at 100
    fusion.AddCommandWindow(kPumpStop, 150.0);  // ends at 250
    fusion.DeleteOldEvents(200.0);
    ASSERT_EQ(fusion.Windows().size(), 2u);
    fusion.DeleteOldEvents(200.5);
    ASSERT_EQ(fusion.Windows().size(), 1u);
    EXPECT_EQ(fusion.Windows().front().command, kPumpStop);
}

TEST_F(EventFusionTest, BindingKeepsDegradedFlagsAndClearsEvents) {
    fusion.NewDataStationary(Value(RecordType::Stationarity, 1, SensorKind::Pressure, kStationary), 1.0);
    fusion.NewDataBadParam(Value(RecordType::StartMode, 1, SensorKind::Pressure, kStartModeDegraded), 1.0);
    fusion.OnEventRecord(HydrophoneEvent(1, EventStatus::Started, 5.0), 5.0, false);
    testing::AddSensors(config, {20.0f});
    fusion.BindSensors();
    ASSERT_EQ(fusion.States().size(), 4u);
    EXPECT_EQ(State(1).params, &config.line.sensors[0]);
    EXPECT_EQ(State(4).params, &config.line.sensors[3]);
    EXPECT_EQ(State(1).stationarity, kStationary);
    EXPECT_TRUE(State(1).pressureBadParam);
    EXPECT_EQ(State(1).hydrophone.status, EventStatus::None);
    EXPECT_EQ(State(1).hydrophone.sign, 1);
}

}  // namespace
}  // namespace jov::detectors::lds
