// Generators with the real generator unit: a fresh server, its channels pushed to a component as the host pushes
// them, the channel a generator announces on pin 1, and the newest samples of a channel.
#pragma once

#include "tests/support/rig.h"

#include "suite/server/server.h"
#include "suite/units/frame/unit_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace generator_output {

using tv::server::Server;

inline constexpr double kRate = 25000;  // the simulated device's generator outputs

// Samples, and none of them infinite or not a number.
inline bool AllFinite(const std::vector<float>& x) {
    return !x.empty() && std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

// The largest change from one sample to the next: a phase that jumps shows as a step of the order of the level.
inline float LargestStep(const std::vector<float>& x) {
    float largest = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
    return largest;
}

class GeneratorOutputTest : public ::testing::Test {
protected:
    void SetUp() override { Server::Instance().Reset(); }

    // A component with the server's channels.
    rig::Instance& Make(const char* progId) {
        rig::Instance& c = rig_.Make(QString::fromUtf8(progId));
        Push(c);
        return c;
    }
    static void Push(rig::Instance& c) {
        c.Call(u"removeAllChannels");
        Server& server = Server::Instance();
        for (std::int32_t i = 0; i < server.ChannelCount(); ++i) {
            auto channel = server.ChannelAt(i);
            c.Call(u"fillChannels",
                   {channel->Id(), channel->Spec().name, channel->Spec().unit, static_cast<float>(channel->Spec().rate),
                    0.1f, static_cast<std::int32_t>(channel->Spec().type)});
        }
    }
    void Wait(std::int64_t ms) { rig_.Wait(ms); }
    // The channel announced on pin 1, once the unit has answered.
    std::int32_t Announced(rig::Instance& c) {
        Wait(0);
        const rig::Sent* sent = c.Last(1);
        return sent != nullptr ? sent->AsInt() : 0;
    }
    // Runs, and the channel announced.
    std::int32_t Start(rig::Instance& c) {
        rig_.Run(true);
        return Announced(c);
    }
    // The newest `seconds` of a channel, with the server time of the first sample.
    static std::vector<float> Newest(std::int32_t id, double seconds, double* firstTime = nullptr) {
        auto channel = Server::Instance().ChannelById(id);
        if (channel == nullptr) return {};
        const std::int64_t now = Server::Instance().NowMs();
        const double last = channel->Time(now);
        const double rate = channel->Spec().rate;
        std::vector<float> x(static_cast<std::size_t>(std::lround(seconds * rate)));
        if (x.empty() || channel->Read(0, last, static_cast<std::int32_t>(x.size()), x, now) != 0) return {};
        if (firstTime != nullptr) *firstTime = last - static_cast<double>(x.size() - 1) / rate;
        return x;
    }

    rig::Rig rig_;
};

}  // namespace generator_output
