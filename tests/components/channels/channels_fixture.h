// A rig with the measurement server stand-in started afresh, a test tone on it, and the host's part of pushing the
// server's channel list to a component.
#pragma once

#include "tests/support/rig.h"
#include "tests/support/server_channels.h"

#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "suite/server/source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace channels_test {

// sin(2π t) at 1024 Hz, so that every sample time is exact in a float.
inline constexpr double kToneRate = 1024;
inline const QString kToneName = QStringLiteral("Тестовый тон");
inline double Tone(double t) {
    return std::sin(2 * std::numbers::pi * t);
}

class ChannelsTest : public ::testing::Test {
protected:
    struct NoSite final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) override {}
    };

    void SetUp() override {
        tv::server::Server::Instance().Reset();
        tv::server::ChannelSpec spec;
        spec.name = kToneName;
        spec.unit = QStringLiteral("В");
        spec.rate = kToneRate;
        toneId_ = tv::server::Server::Instance().AddTestChannel(spec, tv::server::MakeTone({.frequency = 1}));
        ASSERT_NE(toneId_, 0);
        ASSERT_TRUE(server_.Create(nullptr, &site_, 1700, {}, false));
        server_.Connect();
        tonePosition_ = server_.GetChannelCount() - 1;
    }
    void TearDown() override {
        server_.Disconnect();
        server_.Destroy();
    }

    rig::Instance& Make(const char* progId) { return rig_.Make(QString::fromUtf8(progId)); }

    // The server's channels in its order (the first `count` of them, when not negative), as the host pushes them.
    void PushChannels(rig::Instance& c, std::int32_t count = -1) {
        c.Call(u"removeAllChannels");
        rig::PushServerChannels(c, server_, count);
    }
    // The channel's text on the channel pin, as a channel list sends it.
    static void Choose(rig::Instance& c, const QString& name, std::int32_t id) {
        c.SendInt(1, id, jov::kind::kLabelledText, name + u';');
    }
    double ToneTime() { return server_.GetChannelTime(tonePosition_); }

    rig::Rig rig_;
    NoSite site_;
    tv::CDOstrel server_;
    std::int32_t toneId_ = 0;
    std::int32_t tonePosition_ = 0;
};

}  // namespace channels_test
