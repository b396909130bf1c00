// Readers on several threads while channels come and go, virtual channels are written and the clock moves: every read
// either succeeds with the true samples or fails cleanly. Run under the tsan preset too.
#include "server_support.h"

#include <atomic>
#include <thread>

namespace tv::server::testing {
namespace {

namespace sim = simulated;

TEST_F(ServerTest, ReadersOnSeveralThreadsWhileChannelsComeAndGo) {
    Clock::Advance(2000);
    const std::int32_t device = server().AddDevice({QStringLiteral("Churn"), 42, 11, 0});
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, toneReads{0}, wrong{0};

    auto reader = [&] {
        std::vector<float> out(500);
        while (!stop.load()) {
            const std::int32_t count = server().ChannelCount();
            for (std::int32_t p = 0; p < count + 1; ++p) {
                auto channel = server().ChannelAt(p);  // may be gone, or another channel by now
                if (channel == nullptr) continue;
                const double time = channel->Time(server().NowMs());
                const int k = p % 3;
                const bool read = channel->Read(k, time, 100, out, server().NowMs()) == kReadOk;
                if (read) ++reads;
                // The simulated tone must be exactly itself whatever happens around it; a failed read left the
                // buffer as the last channel filled it.
                if (read && channel->Id() == MakeChannelId(sim::kSerial, sim::kDeviceType, sim::kInputTone50) &&
                    k == 0) {
                    ++toneReads;
                    const std::int64_t last = LastIndex(time, sim::kTone50Rate);
                    for (int i = 0; i < 100; ++i)
                        if (std::fabs(out[static_cast<std::size_t>(i)] -
                                      sim::kTone50.At(static_cast<double>(last - 99 + i) / sim::kTone50Rate)) > 1e-5)
                            ++wrong;
                }
                channel->Level(server().NowMs());
                server().DeviceTypeOf(p);
            }
        }
    };
    auto churn = [&] {
        ChannelSpec spec;
        spec.name = QStringLiteral("Churning");
        spec.rate = 2000;
        for (int round = 0; round < 200 && !stop.load(); ++round) {
            const std::int32_t id =
                server().AddChannel(device, spec, MakeTone({.frequency = 10.0 + round, .amplitude = 1}));
            if (round % 3 == 0) server().RemoveChannel(id);
            if (round % 7 == 6) {
                for (std::int32_t other : server().ChannelIds())
                    if ((other >> 16) == 11) server().RemoveChannel(other);
            }
        }
    };
    auto writer = [&] {
        std::vector<float> block(50, 1.0f);
        for (int round = 0; round < 100 && !stop.load(); ++round) {
            Session session(server());
            session.InitVirtualChannels(2);
            session.CreateVirtualChannel(0, QStringLiteral("Virtual"), QStringLiteral("V"), 500, 1, -1, 1);
            session.CreateVirtualChannel(1, QStringLiteral("Virtual 2"), QStringLiteral("V"), 500, 1, -1, 1);
            for (int i = 0; i < 10; ++i)
                session.WriteVirtualData(i % 2, 1.0 + 0.1 * i, block);
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(reader);
    std::thread churner(churn), writing(writer);
    for (int step = 0; step < 100; ++step) {
        Clock::Advance(10);
        server().SetPortOutputs(0, step);
        server().PortInputs(0);
    }
    churner.join();
    writing.join();
    stop = true;
    for (auto& t : threads)
        t.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_GT(toneReads.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    // The churn left only what it did not remove; the virtual channels are all gone with their sessions.
    for (std::int32_t id : server().ChannelIds())
        EXPECT_NE((id >> 8) & 0xFF, kVirtualDeviceType);
}

}  // namespace
}  // namespace tv::server::testing
