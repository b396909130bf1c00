// A rig with the measurement server stand-in started afresh and the axes of a test sensor on it: quiet noise, and a
// burst of a known frequency that begins at a chosen server time, so that what the detectors find can be held
// against the true onset. The host's part of pushing the channel list and choosing channels on the pins is here too.
#pragma once

#include "tests/support/rig.h"

#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "suite/server/source.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace seismic_test {

// One axis: Gaussian noise of `noise`, and from `onset` on for `duration` seconds a sine of `frequency`; between
// `gapFrom` and `gapTo` the samples are not numbers.
struct Axis {
    double noise = 0.01;
    std::uint64_t seed = 1;
    double onset = 1e9;
    double duration = 5;
    double amplitude = 1;
    double frequency = 5;
    double gapFrom = 0, gapTo = 0;

    double At(double t, std::int64_t n) const {
        if (t >= gapFrom && t < gapTo) return std::numeric_limits<double>::quiet_NaN();
        double x = noise * tv::server::NoiseSample(seed, n);
        if (t >= onset && t < onset + duration)
            x += amplitude * std::sin(2 * std::numbers::pi * frequency * (t - onset));
        return x;
    }
};

class AxisSource final : public tv::server::Source {
public:
    explicit AxisSource(Axis axis) : axis_(axis) {}
    void Fill(std::int64_t first, double rate, std::span<float> out) const override { FillAt(0, first, rate, out); }
    void FillAt(double start, std::int64_t first, double rate, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t n = first + static_cast<std::int64_t>(i);
            out[i] = static_cast<float>(axis_.At(start + static_cast<double>(n) / rate, n));
        }
    }

private:
    Axis axis_;
};

class SeismicTest : public ::testing::Test {
protected:
    struct NoSite final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) override {}
    };

    void SetUp() override {
        tv::server::Server::Instance().Reset();
        ASSERT_TRUE(server_.Create(nullptr, &site_, 1700, {}, false));
        server_.Connect();
    }
    void TearDown() override {
        server_.Disconnect();
        server_.Destroy();
    }

    // A channel of the test device; its position in the server's list.
    std::int32_t AddAxis(const QString& name, double rate, Axis axis, const QString& unit = QStringLiteral("м/с2")) {
        tv::server::ChannelSpec spec;
        spec.name = name;
        spec.unit = unit;
        spec.rate = rate;
        const std::int32_t id = tv::server::Server::Instance().AddTestChannel(spec, std::make_shared<AxisSource>(axis));
        EXPECT_NE(id, 0);
        return tv::server::Server::Instance().PositionOf(id);
    }

    // The server's channels in its order, as the host pushes them.
    void PushChannels(rig::Instance& c) {
        c.Call(u"removeAllChannels");
        for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i) {
            std::int32_t id = 0;
            server_.GetChannelId(i, id);
            c.Call(u"fillChannels", {id, server_.GetChannelName(i), server_.GetChannelUnit(i),
                                     server_.GetChannelFrequency(i), 0.1f, server_.GetChannelType(i)});
        }
    }
    // A channel's name on a channel pin, as a channel list sends it.
    static void Choose(rig::Instance& c, std::int32_t pin, const QString& name) {
        c.SendInt(pin, 0, jov::kind::kLabelledText, name + u';');
    }

    // The server time of a local date as the detectors make it: the server's start in whole seconds, plus the
    // seconds since it.
    static double ServerTimeOf(const QDateTime& local) {
        const auto start = static_cast<qint64>(std::floor(tv::server::Server::Instance().StartTime()));
        return static_cast<double>(local.toMSecsSinceEpoch()) / 1000.0 - static_cast<double>(start);
    }
    static double ServerTimeOfDate(double oleDate) {
        const QDateTime local =
            QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(static_cast<qint64>(std::llround(oleDate * 86400e3)));
        return ServerTimeOf(local);
    }

    rig::Rig rig_;
    NoSite site_;
    tv::CDOstrel server_;
};

}  // namespace seismic_test
