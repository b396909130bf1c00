// The simulated seismic ground on a stepped clock: its three channels, the samples a quake makes against the model's
// formulas, the arrivals' delay, and a click.
#include "server_support.h"

#include <algorithm>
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

// The samples as the model's formulas give them: noise, the P burst along the ray from t_P, the S burst turning in
// the plane across the ray from t_S = t_0 + k D / v_P; both grow from rest, and the S motion keeps the length of its
// envelope, so that the peak acceleration is the envelope's maximum.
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
    const double h = std::sqrt(0.5);
    const double ray[3] = {0.5, 0.5, h}, sv[3] = {0.5, 0.5, -h}, sh[3] = {h, -h, 0};
    const auto envelope = [](double t, double decay) {
        return t > 0 ? std::pow(1 - std::exp(-t / 0.05), 2) * std::exp(-t / decay) : 0.0;
    };
    std::vector<float> axes[3];
    for (int axis = 0; axis < 3; ++axis) {
        axes[axis] = Read(axis, 39.99, 4000);  // samples 0 .. 3999, 0 s to 39.99 s
        for (int n = 0; n < 4000; n += 7) {
            const double t = n / 100.0, w = 2 * std::numbers::pi;
            double v = 0.0005 * NoiseSample(spec.seed ^ (0x9E3779B97F4A7C15ull * (axis + 1)), n);
            v += 0.04 * ray[axis] * envelope(t - 20, 4) * std::sin(w * 5 * (t - 20));
            v += 0.2 * envelope(t - 27.4, 3) *
                 (sv[axis] * std::sin(w * 2.5 * (t - 27.4)) + sh[axis] * std::cos(w * 2.5 * (t - 27.4)));
            ASSERT_NEAR(axes[axis][static_cast<std::size_t>(n)], v, 1e-6) << axis << " " << n;
        }
        EXPECT_LT(std::fabs(axes[axis][2740]), 0.003) << "the S burst grows from rest";
    }
    // Across the ray: the S motion has no part along it, where the P wave has died down by then.
    double along = 0, across = 0;
    for (std::size_t n = 2750; n < 3000; ++n) {
        const double a[3] = {axes[0][n], axes[1][n], axes[2][n]};
        along = std::max(along, std::fabs(a[0] * ray[0] + a[1] * ray[1] + a[2] * ray[2]));
        across = std::max(across, std::hypot(a[0] * sv[0] + a[1] * sv[1] + a[2] * sv[2], a[0] * sh[0] + a[1] * sh[1]));
    }
    EXPECT_LT(along, 0.01);
    EXPECT_GT(across, 0.15);
    // The envelope's maximum: 2 e^(-t/r) / r (1 - e^(-t/r)) = (1 - e^(-t/r))^2 / d at e^(-t/r) = r / (r + 2d), that
    // is t = 0.05 ln 121 = 0.2398 s, where the length is 0.2 (120/121)^2 121^(-1/60) = 0.1816 m/s^2.
    EXPECT_NEAR(quake.PeakAcceleration(), 0.2 * std::pow(120.0 / 121, 2) * std::pow(121.0, -1.0 / 60), 1e-12);
    EXPECT_NEAR(quake.PeakAcceleration(), 0.1816, 5e-5);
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
