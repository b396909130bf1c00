// The calibrator on the rig: what it writes to the calibration unit at run start and from its inputs and methods,
// and what the simulated calibration memory makes of it.
#include "tests/components/generators/unit_recording.h"

#include "suite/units/programs/calibration.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

using namespace unit_recording;
namespace cal = tv::units::calibration;

// Checks the calibrator at two depths. The first tests compare the parameter writes recorded by
// the fixture with exact lists, at run start and after each input or method call. The later ones
// send readings, pulse an apply pin and look at the resulting gains in the simulated calibration
// memory. A run must have started before anything reaches the unit, and values that arrived
// earlier are written at that start.
constexpr char kProgId[] = "JOV.Calibr.1";
// Pairs of parameter index and value, as an untouched calibrator writes them at run start. Indices
// 4 and 8 are absent because they are apply commands, written only on a pulse.
const Writes kDefaults = {{1, 1}, {2, 1000}, {3, 1000}, {5, 1}, {6, 1000}, {7, 1000}};

class Calibrator : public UnitTest<cal::CalibrationProgram> {
protected:
    Calibrator() : UnitTest(cal::kUnitName) {}
    // Clears the simulated memory before each test, since the expected gains are all worked out
    // from a starting factor of 1.0.
    void SetUp() override {
        UnitTest::SetUp();
        cal::ResetCalibrationMemory();
    }
};

TEST_F(Calibrator, RunStartWritesEverySettingAndShowsTheUnit) {
    rig::Instance& c = Make(kProgId);
    c.Call(u"SetChannelADC", {std::int32_t{4}});
    c.Send(2, 2.5f);
    EXPECT_TRUE(Take().empty()) << "nothing reaches a unit before the first run start";
    Run();
    EXPECT_EQ(Take(), (Writes{{1, 4}, {2, 2.5}, {3, 1000}, {5, 1}, {6, 1000}, {7, 1000}}));
    EXPECT_EQ(record_.shown, std::vector<bool>{true});
    Run(false);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Calibrator, InputsAndMethodsWriteAtOnce) {
    rig::Instance& c = Make(kProgId);
    Run();
    Take();
    struct Case {
        std::int32_t pin;
        float value;  // a float pin's value; for the command pins its integer
        Writes writes;
    };
    // All cases share one instance, so each leaves its value behind for the restart at the end.
    // Channel numbers lose their fraction towards zero: 3.7 becomes 3 and -2.9 becomes -2. Command
    // pins react to 1 alone among the values tried; 0, 2 and -1 write nothing.
    const Case cases[] = {
        {1, 3.7f, {{1, 3}}},
        {5, -2.9f, {{5, -2}}},
        // A channel number that is no 32-bit whole number is channel 0.
        {1, std::numeric_limits<float>::quiet_NaN(), {{1, 0}}},
        {5, 1e10f, {{5, 0}}},
        {1, 3.0f, {{1, 3}}},
        {2, 1.5f, {{2, 1.5}}},
        {3, 0.25f, {{3, 0.25}}},
        {6, 4.0f, {{6, 4}}},
        {7, 8.0f, {{7, 8}}},
        {4, 0, {}},
        {4, 2, {}},
        {4, 1, {{4, 0}}},
        {8, 1, {{8, 0}}},
        {9, 1, {{255, 0}}},
        {10, 1, {{127, 0}}},
        {10, -1, {}},
    };
    for (const Case& k : cases) {
        // Command pins take integers. NaN and 1e10 occur only on pins 1 and 5, so they never reach
        // this cast, which could not represent them.
        if (k.pin == 4 || k.pin >= 8)
            c.SendInt(k.pin, static_cast<std::int32_t>(k.value));
        else
            c.Send(k.pin, k.value);
        EXPECT_EQ(Take(), k.writes) << "pin " << k.pin << " value " << k.value;
    }
    c.SendInt(4, 1);
    c.SendInt(4, 1);
    EXPECT_EQ(Take(), (Writes{{4, 0}, {4, 0}})) << "each pulse applies again";

    c.Call(u"SetChannelDAC", {std::int32_t{2}});
    c.Call(u"SetExemplaryValueDAC", {0.5});
    c.Call(u"SetRealValueADC", {2.0});
    c.Call(u"SaveAdjustment");
    c.Call(u"ResetAdjustment");
    EXPECT_EQ(Take(), (Writes{{5, 2}, {6, 0.5}, {3, 2}, {255, 0}, {127, 0}}));

    // What came in is written again at the next start.
    Run(false);
    Run();
    // The latest value wins whether it came by pin or method: parameter 3 holds 2 from
    // SetRealValueADC, not the earlier 0.25. The commands are not repeated.
    EXPECT_EQ(Take(), (Writes{{1, 3}, {2, 1.5}, {3, 2}, {5, 2}, {6, 0.5}, {7, 8}}));
}

TEST_F(Calibrator, TheDeviceTakesTheRatioOfItsReadings) {
    rig::Instance& c = Make(kProgId);
    Run();
    // ADC channel 2 read 0.98 where the reference voltmeter read 1.0: its gain grows by 1 / 0.98.
    c.Send(1, 2.0f);
    c.Send(2, 1.0f);
    c.Send(3, 0.98f);
    c.SendInt(4, 1);
    // Widens the float that was sent; the double 0.98 differs from it by about 2e-8, far more than
    // the tolerance of 1e-12.
    const double adc = 1.0 / static_cast<double>(0.98f);
    EXPECT_NEAR(cal::WorkingFactor(cal::Side::Adc, 2), adc, 1e-12);
    EXPECT_DOUBLE_EQ(cal::WorkingFactor(cal::Side::Adc, 1), 1.0);
    // A second reading on the adjusted channel multiplies again.
    c.Send(3, 1.25f);
    // The reference is still 1.0, so the gain is multiplied by 1 / 1.25 = 0.8, going from about
    // 1.0204 to 0.8163.
    c.SendInt(4, 1);
    EXPECT_NEAR(cal::WorkingFactor(cal::Side::Adc, 2), adc / 1.25, 1e-12);

    // DAC channel 1 set to 2 V gave 1.6 V at the voltmeter: its gain grows by 2 / 1.6.
    c.Send(6, 1.6f);
    c.Send(7, 2.0f);
    c.SendInt(8, 1);
    EXPECT_NEAR(cal::WorkingFactor(cal::Side::Dac, 1), 2.0 / static_cast<double>(1.6f), 1e-12);
    EXPECT_DOUBLE_EQ(cal::SavedFactor(cal::Side::Dac, 1), 1.0) << "nothing is saved before the command";

    // Saving comes before the reset, which returns only the working gains to 1.0; the saved ones
    // must keep the adjusted values.
    c.SendInt(9, 1);
    c.SendInt(10, 1);
    EXPECT_DOUBLE_EQ(cal::WorkingFactor(cal::Side::Dac, 1), 1.0) << "reset: back to the factory gain";
    EXPECT_DOUBLE_EQ(cal::WorkingFactor(cal::Side::Adc, 2), 1.0);
    EXPECT_NEAR(cal::SavedFactor(cal::Side::Dac, 1), 2.0 / static_cast<double>(1.6f), 1e-12);
    EXPECT_NEAR(cal::SavedFactor(cal::Side::Adc, 2), adc / 1.25, 1e-12);
}

TEST_F(Calibrator, ReadingsThatAreNoVoltagesAdjustNothing) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float channel, reference, measured;
    };
    // Both sides get the same numbers but divide them in opposite directions, so a zero is once
    // the divisor and once the dividend. The last three cases have a valid ratio, leaving the
    // channel number as the only reason to refuse.
    const Case cases[] = {
        {1, 1, 0}, {1, 0, 1}, {1, -1, 1}, {1, kNaN, 1}, {1, 1, kInf}, {0, 1, 2}, {256, 1, 2}, {kNaN, 1, 2},
    };
    rig::Instance& c = Make(kProgId);
    Run();
    for (const Case& k : cases) {
        c.Send(1, k.channel);
        c.Send(2, k.reference);
        c.Send(3, k.measured);
        c.SendInt(4, 1);
        c.Send(5, k.channel);
        c.Send(6, k.reference);
        c.Send(7, k.measured);
        c.SendInt(8, 1);
        for (std::int32_t channel : {0, 1, 255, 256})
            for (cal::Side side : {cal::Side::Adc, cal::Side::Dac})
                EXPECT_DOUBLE_EQ(cal::WorkingFactor(side, channel), 1.0)
                    << k.channel << " " << k.reference << " " << k.measured;
    }
}

TEST_F(Calibrator, StoresNothingOfItsOwn) {
    rig::Instance& c = Make(kProgId);
    c.Call(u"SetChannelADC", {std::int32_t{9}});
    c.Call(u"SetRealValueDAC", {3.0});
    rig_.SaveAndOpen(c);
    // Removes the original so that only the opened copy writes at the start; its defaults show
    // that channel 9 and the value 3.0 were not stored.
    rig_.Destroy(&c);
    Run();
    EXPECT_EQ(Take(), kDefaults);
}

}  // namespace
