// What the server tests share: a fresh server on a stepped clock, and the closed forms of the simulated channels.
#pragma once

#include "suite/server/server.h"
#include "suite/server/simulated_device.h"

#include "platform/window/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tv::server::testing {

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::SetManual(true);
        server().Reset();
    }
    static Server& server() { return Server::Instance(); }
    static std::shared_ptr<Channel> At(int position) { return server().ChannelAt(position); }
    static std::int64_t Now() { return server().NowMs(); }

    // The last index of a read at level k ending at `time` of a channel that starts at 0.
    static std::int64_t LastIndex(double time, double rate, int k = 0) {
        return static_cast<std::int64_t>(std::floor(time * rate / static_cast<double>(DecimationOf(k)) + 1e-3));
    }
};

}  // namespace tv::server::testing
