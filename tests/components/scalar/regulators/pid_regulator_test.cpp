// The fixed set-point PID regulator: the law step by step, the output limits, the integral's bound and resets.
#include "tests/components/scalar/scalar_fixture.h"

#include <vector>

namespace scalar_test {
namespace {

using ::testing::ElementsAreArray;

class PidTest : public ScalarTest {
protected:
    rig::Instance& Regulator(float setPoint, float prop, float integr = 0, float diff = 0) {
        rig::Instance& pid = Make("JOV.PIDregulatorCtrl.1");
        pid.Set(u"Value", setPoint);
        pid.Set(u"PropKoef", prop);
        pid.Set(u"IntegrKoef", integr);
        pid.Set(u"DiffKoef", diff);
        rig_.Run(true);
        return pid;
    }
    // Starts the regulator and feeds the measured values; every output on pin 3, the start's first.
    static std::vector<float> Outputs(rig::Instance& pid, const std::vector<float>& measured) {
        pid.SendInt(1, 1);
        for (float x : measured)
            pid.Send(2, x);
        std::vector<float> out;
        for (const rig::Sent& s : pid.SentOn(3))
            out.push_back(s.AsFloat());
        return out;
    }
};

TEST_F(PidTest, ProportionalByDefaultAndNothingBeforeTheStart) {
    rig::Instance& pid = Make("JOV.PIDregulatorCtrl.1");
    pid.Set(u"Value", 5.0f);
    rig_.Run(true);
    pid.Send(2, 1);  // not running yet
    EXPECT_EQ(Count(pid, 3), 0u);
    // The start answers at once from the measured value stored before it; a new start answers again.
    EXPECT_THAT(Outputs(pid, {3, 7}), ElementsAreArray({4.0f, 2.0f, -2.0f}));
    EXPECT_EQ(pid.Last(3)->kind, jov::kind::kFloat);
    EXPECT_EQ(pid.Last(3)->label, HelpString(pid));
    pid.Send(1, 1.0f);  // the float bits of 1.0 have zero low 16 bits: a stop
    pid.Send(2, 1);
    EXPECT_EQ(Count(pid, 3), 3u);
}

// e = 2 - x; integral = Σe; out = Ki·Σe + Kp·e + Kd·(e - e_prev), with no time step.
TEST_F(PidTest, IntegralAndDerivativeArePlainSumAndDifference) {
    EXPECT_THAT(Outputs(Regulator(2, 0, 1), {1, 0, 4}), ElementsAreArray({2.0f, 3.0f, 5.0f, 3.0f}));
    EXPECT_THAT(Outputs(Regulator(2, 0, 0, 1), {1, 0, 4}), ElementsAreArray({2.0f, -1.0f, 1.0f, -4.0f}));
    EXPECT_THAT(Outputs(Regulator(2, 0.5f, 0.25f, 2), {1}), ElementsAreArray({5.5f, -0.75f}));
}

TEST_F(PidTest, ResetsOfTheIntegral) {
    rig::Instance& pid = Regulator(2, 0, 1);
    Outputs(pid, {1});  // integral 3
    pid.SendInt(4, 0);  // changes nothing
    pid.Send(2, 1);
    EXPECT_EQ(pid.Last(3)->AsFloat(), 4);
    pid.SendInt(4, 1);
    pid.Send(2, 1);
    EXPECT_EQ(pid.Last(3)->AsFloat(), 1);                      // Ki·e only
    pid.Call(u"ResetIntegr", {tv::Variant(std::int32_t{2})});  // any argument but 1 does nothing
    pid.Send(2, 1);
    EXPECT_EQ(pid.Last(3)->AsFloat(), 2);
    pid.Call(u"ResetIntegr", {tv::Variant(std::int32_t{1})});
    pid.Send(2, 1);
    EXPECT_EQ(pid.Last(3)->AsFloat(), 1);
}

// At its bound 1e10 the integral starts again from 0, only there.
TEST_F(PidTest, IntegralRestartsAtItsUpperBound) {
    EXPECT_THAT(Outputs(Regulator(6e9f, 0, 1), {0, 0}), ElementsAreArray({6e9f, 1.2e10f, 0.0f}));
    EXPECT_THAT(Outputs(Regulator(-6e9f, 0, 1), {0, 0}), ElementsAreArray({-6e9f, -1.2e10f, -1.8e10f}));
}

struct LimitCase {
    float max, min;
    std::vector<float> expected;  // for measured 0 and set points 7, -3, 2
};

TEST_F(PidTest, OutputLimits) {
    const LimitCase cases[] = {
        {0, 0, {7, -3, 2}},   // both 0: not limited
        {5, 0, {5, 0, 2}},    // one nonzero: the other 0 applies too
        {0, -1, {0, -1, 0}},  // the upper 0 as well
        {5, -1, {5, -1, 2}},
    };
    for (const LimitCase& c : cases) {
        rig::Instance& pid = Regulator(0, 1);
        pid.Set(u"MaxCurrentValue", c.max);
        pid.Set(u"MinCurrentValue", c.min);
        std::vector<float> out;
        for (float setPoint : {7.0f, -3.0f, 2.0f}) {
            pid.Set(u"Value", setPoint);
            pid.SendInt(1, 1);
            out.push_back(pid.Last(3)->AsFloat());
        }
        EXPECT_THAT(out, ElementsAreArray(c.expected)) << c.max << " " << c.min;
    }
}

TEST_F(PidTest, DisabledIgnoresInputsEntirely) {
    rig::Instance& pid = Regulator(5, 1);
    pid.Set(u"Enabled", tv::VBool(false));
    pid.SendInt(1, 1);
    pid.Send(2, 3);  // not stored
    EXPECT_EQ(Count(pid, 3), 0u);
    pid.Set(u"Enabled", tv::VBool(true));
    pid.SendInt(1, 1);
    EXPECT_EQ(pid.Last(3)->AsFloat(), 5);
}

TEST_F(PidTest, FloatSettersKeepValuesWithinTheTolerance) {
    rig::Instance& pid = Make("JOV.PIDregulatorCtrl.1");
    pid.Set(u"PropKoef", 1.00001f);
    EXPECT_EQ(GetFloat(pid, u"PropKoef"), 1.0f);
    pid.Set(u"PropKoef", 1.001f);
    EXPECT_EQ(GetFloat(pid, u"PropKoef"), 1.001f);
    EXPECT_FALSE(pid.Get(u"ProcessVisible").has_value());
}

}  // namespace
}  // namespace scalar_test
