// The simulated seismic ground on a stepped clock: its three channels, the samples a quake makes against the model's
// formulas, the arrivals' delay, and a click.
#include "server_support.h"

#include <cmath>
#include <numbers>

namespace tv::server::testing {
namespace {

namespace sim = simulated;

class GroundTest : public ServerTest {
protected:
    static std::int32_t Position(const QString& name) {
        for (std::int32_t c = 0; c < server().ChannelCount(); ++c)
            if (server().ChannelAt(c)->Spec().name == name) return c;
        return -1;
    }
    static std::vector<float> Read(int axis, double time, std::int32_t count) {
        std::vector<float> out(static_cast<std::size_t>(count));
        auto channel = server().ChannelAt(Position(QStringLiteral("GS01-%1").arg(QChar(u'X' + axis))));
        EXPECT_NE(channel, nullptr);
        if (channel != nullptr) {
            EXPECT_EQ(channel->Read(0, time, count, out, Now()), kReadOk);
        }
        return out;
    }
};

TEST_F(GroundTest, ThreeAxesOnADeviceOfTheirOwn) {
    const std::int32_t device = server().AddSimulatedGround({});
    ASSERT_GE(device, 0);
    EXPECT_TRUE(server().DeviceName(device).contains(QStringLiteral("Simulated")));
    EXPECT_EQ(server().AddSimulatedGround({}), -1) << "one ground at a time";
    for (const char* name : {"GS01-X", "GS01-Y", "GS01-Z"}) {
        const std::int32_t c = Position(QString::fromLatin1(name));
        ASSERT_GE(c, 0) << name;
        EXPECT_EQ(server().DeviceTypeOf(c), sim::kGroundDeviceType);
        EXPECT_EQ(server().ChannelAt(c)->Spec().unit, QStringLiteral("м/с^2"));
        EXPECT_DOUBLE_EQ(server().ChannelAt(c)->Spec().rate, 100);
    }
    sim::GroundSpec still;
    still.rate = 0;
    server().Reset();
    EXPECT_EQ(server().AddSimulatedGround(still), -1);
    EXPECT_EQ(server().SimulatedGround(), nullptr);
}

// The samples as the model's formulas give them: noise, the P burst along the ray from t_P, the S burst on every axis
// from t_S = t_0 + k D / v_P; the S burst's first sample is its peak, a_S on each axis.
TEST_F(GroundTest, AQuakeIsTheModelsFormulas) {
    ASSERT_GE(server().AddSimulatedGround({}), 0);
    sim::Quake quake;
    quake.time = 10;
    quake.distance = 68;  // t_P = 20 s, t_S = 20 + 68 · 0.74 / 6.8 = 27.4 s
    server().SimulatedGround()->SetOffQuake(quake);
    EXPECT_DOUBLE_EQ(quake.PArrival(), 20.0);
    EXPECT_NEAR(quake.SArrival() - quake.PArrival(), 7.4, 1e-12);
    Clock::Advance(40'000);
    const sim::GroundSpec spec;
    const double ray[3] = {0.5, 0.5, std::sqrt(0.5)}, frequencies[3] = {2, 3, 2.5};
    for (int axis = 0; axis < 3; ++axis) {
        const auto samples = Read(axis, 39.99, 4000);  // samples 0 .. 3999, 0 s to 39.99 s
        for (int n = 0; n < 4000; n += 7) {
            const double t = n / 100.0;
            double v = 0.0005 * NoiseSample(spec.seed ^ (0x9E3779B97F4A7C15ull * (axis + 1)), n);
            if (t >= 20)
                v += 0.04 * ray[axis] * std::exp(-(t - 20) / 1.5) * std::sin(2 * std::numbers::pi * 5 * (t - 20));
            if (t >= 27.4)
                v += 0.12 * std::exp(-(t - 27.4) / 3) * std::cos(2 * std::numbers::pi * frequencies[axis] * (t - 27.4));
            ASSERT_NEAR(samples[static_cast<std::size_t>(n)], v, 1e-6) << axis << " " << n;
        }
        EXPECT_NEAR(samples[2740], 0.12, 0.003) << "the S burst begins at its peak";
    }
    EXPECT_NEAR(quake.PeakAcceleration(), 0.12 * std::sqrt(3.0), 1e-12);
}

TEST_F(GroundTest, AClickIsOneSample) {
    ASSERT_GE(server().AddSimulatedGround({}), 0);
    server().SimulatedGround()->Click(5.0, 2.0);
    Clock::Advance(10'000);
    const auto samples = Read(2, 9.99, 1000);
    EXPECT_NEAR(samples[500], 2.0, 0.003);
    EXPECT_LT(std::fabs(samples[499]), 0.003);
    EXPECT_LT(std::fabs(samples[501]), 0.003);
}

}  // namespace
}  // namespace tv::server::testing
