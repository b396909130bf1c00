// A closed loop of real components: a proportional regulator drives an integrator, whose output comes back to the
// regulator once per period of a time average. With gain k each period leaves (1 - k) of the error, so after n
// periods the integrator stands at s·(1 - (1 - k)^n).
#include "tests/components/scalar/scalar_fixture.h"

#include <cmath>

namespace scalar_test {
namespace {

TEST_F(ScalarTest, RegulatorBringsAnIntegratorToItsSetPoint) {
    constexpr float kSetPoint = 10, kGain = 0.5f;
    constexpr int kPeriods = 24;
    rig::Instance& pid = Make("JOV.PIDregulatorCtrl.1");
    rig::Instance& integrator = Make("JOV.Integrator.1");
    rig::Instance& sampler = Make("JOV.TimeAverage.1");
    pid.Set(u"Value", kSetPoint);
    pid.Set(u"PropKoef", kGain);
    sampler.Set(u"AverageTime", 0.1f);
    rig_.Connect(pid, 3, integrator, 1);
    rig_.Connect(integrator, 3, sampler, 1);
    rig_.Connect(sampler, 2, pid, 2);
    rig_.Run(true);

    pid.SendInt(1, 1);
    rig_.Wait(std::int64_t{100} * kPeriods);
    const std::vector<rig::Sent>& levels = integrator.SentOn(3);
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(kPeriods + 1));
    // The first steps are exact in single precision: 5, 7.5, 8.75, 9.375.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(levels[n - 1].AsFloat(), kSetPoint * (1 - std::pow(1 - kGain, n))) << n;
    const float remaining = kSetPoint * std::pow(1 - kGain, kPeriods + 1);
    EXPECT_NEAR(levels.back().AsFloat(), kSetPoint, remaining + 1e-5f);
    EXPECT_LT(std::fabs(pid.Last(3)->AsFloat()), 1e-5f);
}

}  // namespace
}  // namespace scalar_test
