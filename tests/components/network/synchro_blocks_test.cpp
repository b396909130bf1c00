// The synchronisers' blocks against a scripted server control in the server's place: reads that fail, the size of a
// block after a backward time step, an empty first block, a dead time of 0, and the four-channel event times. The
// script sets each channel's time and samples, so every expected time follows from the formulas alone.
#include "platform/automation/array.h"
#include "platform/automation/library.h"
#include "suite/clients/ostrel.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace network_test {
namespace {

// What the scripted server answers. Sample n of a channel lies at time n / rate.
struct Script {
    double rate = 1024;
    double time = 1;  // the newest sample's time, for every channel
    std::function<float(std::int32_t channel, std::int64_t n)> signal = [](std::int32_t, std::int64_t) { return 1.0f; };
    std::int32_t failure = 0;  // a nonzero GetData answer; the buffer then gets stale samples
    float stale = -1;
    std::vector<std::int32_t> counts;  // every count asked for
    std::vector<double> times;         // and the time it was asked for
};

Script* current = nullptr;

class ScriptedServer final : public tv::Control {
public:
    static void Describe(tv::Members<ScriptedServer>& m) {
        m.Method(2, "Connect", "", &ScriptedServer::Answer);
        m.Method(3, "Disconnect", "", &ScriptedServer::Answer);
        m.Method(4, "GetChannelFrequency", "", &ScriptedServer::GetChannelFrequency);
        m.Method(27, "KeepChannelInUse", "", &ScriptedServer::KeepChannelInUse);
        m.Method(32, "GetChannelTime", "", &ScriptedServer::GetChannelTime);
        m.Method(33, "GetData", "", &ScriptedServer::GetData);
    }

private:
    std::int32_t Answer() { return 0; }
    float GetChannelFrequency(std::int32_t) { return static_cast<float>(current->rate); }
    std::int32_t KeepChannelInUse(std::int32_t) { return 0; }
    double GetChannelTime(std::int32_t) { return current->time; }
    std::int32_t GetData(std::int32_t c, std::int32_t, double time, std::int32_t count, tv::ArrayView buffer) {
        current->counts.push_back(count);
        current->times.push_back(time);
        const std::span<float> out = buffer.WritableFloats();
        if (count < 1 || out.size() < static_cast<std::size_t>(count)) return -8;
        const std::int64_t last = std::llround(time * current->rate);
        for (std::int32_t j = 0; j < count; ++j)
            out[static_cast<std::size_t>(j)] =
                current->failure != 0 ? current->stale : current->signal(c, last - count + 1 + j);
        return current->failure;
    }
};

class SynchroBlocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(factory_.Identity().classId, tv::CDOstrel::kClassId);
        current = &script_;
        tv::classes::RegisterFactory(&factory_);
    }
    void TearDown() override {
        tv::classes::UnregisterFactory(&factory_);
        current = nullptr;
    }

    // A component with the channels К1 to К4 in its list, as the host pushes them.
    rig::Instance& Make(const char* progId) {
        rig::Instance& c = rig_.Make(QString::fromUtf8(progId));
        c.Call(u"removeAllChannels");
        for (std::int32_t k = 0; k < 4; ++k)
            c.Call(u"fillChannels", {kFirstId + k, QStringLiteral("К%1").arg(k + 1), QStringLiteral("В"),
                                     static_cast<float>(script_.rate), 0.1f, std::int32_t{0}});
        return c;
    }
    // The synchroniser on К1, band 0 ± 0.05, running from the script's present time.
    rig::Instance& Synchro() {
        rig::Instance& c = Make("JOV.Synchro.1");
        c.SendInt(kChannel, kFirstId, jov::kind::kLabelledText, QStringLiteral("К1;"));
        c.Set(u"Front", QStringLiteral("Оба"));
        rig_.Run(true);
        return c;
    }
    // Moves the channel time on and lets one poll read up to it.
    void ReadUpTo(double time) {
        script_.time = time;
        rig_.Wait(kPoll);
    }

    static constexpr std::int32_t kFirstId = 0x10001;
    static constexpr std::int32_t kChannel = 1, kSynchro = 5, kTime = 6;
    static constexpr std::int64_t kPoll = 20;

    Script script_;
    tv::ControlFactory<ScriptedServer> factory_{"Ostrel.OstrelCtrl.1", "{F563E0CD-C570-411B-BE7E-8C45A1702895}"};
    rig::Rig rig_;
};

// A fall at sample `n`: 1 before it, -1 from it on.
std::function<float(std::int32_t, std::int64_t)> FallAt(std::int64_t n) {
    return [n](std::int32_t, std::int64_t i) { return i < n ? 1.0f : -1.0f; };
}

// A block the server did not deliver raises nothing, whatever the buffer holds; reading goes on after it.
TEST_F(SynchroBlocksTest, ABlockThatWasNotDeliveredIsSkipped) {
    rig::Instance& c = Synchro();
    ReadUpTo(1.125);  // all above the band
    script_.failure = -14;
    ReadUpTo(1.25);
    EXPECT_TRUE(c.SentOn(kSynchro).empty()) << "the stale samples fell through the band";
    script_.failure = 0;
    script_.signal = FallAt(1300);
    ReadUpTo(1.375);
    // The block holds samples 1281 to 1408; the fall is its sample i = 19, at 1.25 + 0.125 * 19 / 128.
    ASSERT_EQ(c.SentOn(kSynchro).size(), 1u);
    EXPECT_EQ(c.Last(kSynchro)->AsInt(), 0);
    EXPECT_FLOAT_EQ(c.Last(kTime)->AsFloat(), static_cast<float>(1.25 + 0.125 * 19 / 128));
}

// After a backward step the block would span the whole server time: it takes the newest 500000 samples, and the
// crossings are timed within that stretch.
TEST_F(SynchroBlocksTest, ABackwardTimeStepReadsTheNewestHalfMillionSamples) {
    script_.rate = 1000;
    script_.time = 1000;
    script_.signal = [](std::int32_t, std::int64_t n) { return n >= 500000 && n < 700000 ? -1.0f : 1.0f; };
    rig::Instance& c = Synchro();
    ReadUpTo(1000.125);
    ASSERT_EQ(script_.counts.back(), 125);
    ReadUpTo(800);
    EXPECT_EQ(script_.counts.back(), 500000);
    EXPECT_EQ(script_.times.back(), 800);
    // Samples 300001 to 800000, from 300 s to 800 s: the fall is sample i = 199999, the rise i = 399999, each at
    // 300 + 500 * i / 500000.
    const auto& pulses = c.SentOn(kSynchro);
    const auto& times = c.SentOn(kTime);
    ASSERT_EQ(pulses.size(), 2u);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(pulses[0].AsInt(), 0);
    EXPECT_EQ(pulses[1].AsInt(), 1);
    EXPECT_NEAR(times[0].AsFloat(), 499.999, 1e-4);
    EXPECT_NEAR(times[1].AsFloat(), 699.999, 1e-4);
}

// Nothing new at the start: the empty block leaves the first-block step to the next block, whose first sample sets
// the band state without an event.
TEST_F(SynchroBlocksTest, AnEmptyFirstBlockKeepsTheFirstBlockStep) {
    script_.signal = FallAt(1200);
    rig::Instance& c = Synchro();
    rig_.Wait(3 * kPoll);  // the time stands: blocks of no samples
    ReadUpTo(1.125);
    EXPECT_TRUE(c.SentOn(kSynchro).empty()) << "the first sample above the band was taken for a rise";
    ReadUpTo(1.25);
    ASSERT_EQ(c.SentOn(kSynchro).size(), 1u);
    EXPECT_EQ(c.Last(kSynchro)->AsInt(), 0);
    // Samples 1153 to 1280: the fall is i = 47.
    EXPECT_FLOAT_EQ(c.Last(kTime)->AsFloat(), static_cast<float>(1.125 + 0.125 * 47 / 128));
}

// A dead time of 0 mutes the rest of the block that raised the event, and the next block hears again.
TEST_F(SynchroBlocksTest, ADeadTimeOfZeroMutesOnlyTheRestOfTheBlock) {
    script_.signal = [](std::int32_t, std::int64_t n) { return n < 1100 || (n >= 1120 && n < 1200) ? 1.0f : -1.0f; };
    rig::Instance& c = Synchro();
    c.Set(u"Unsensetivity", tv::VBool(true));
    c.Set(u"UnsensetivityTime", 0.0f);
    ReadUpTo(1.0625);  // samples 1025 to 1088: the first block, above the band
    ReadUpTo(1.125);   // the fall at 1100 and the rise at 1120 in one block
    ASSERT_EQ(c.SentOn(kSynchro).size(), 1u);
    EXPECT_EQ(c.Last(kSynchro)->AsInt(), 0);
    ReadUpTo(1.25);  // the fall at 1200
    ASSERT_EQ(c.SentOn(kSynchro).size(), 2u);
    EXPECT_EQ(c.Last(kSynchro)->AsInt(), 0);
    EXPECT_FLOAT_EQ(c.Last(kTime)->AsFloat(), static_cast<float>(1.125 + 0.125 * 47 / 128));
}

// Each channel's event in a block is the first ten-sample sum that reaches the level, timed now - (size - i) / f. A
// pulse of 10 at sample N is first taken in by the sum that starts at N - 9, so it is reported at (N - 10) / f.
TEST_F(SynchroBlocksTest, TheFourChannelEventsFallAtTheirAbsoluteTimes) {
    const std::int64_t firstBlock[] = {1100, 1111, 1130, 1142};   // in samples 1 to 1152
    const std::int64_t secondBlock[] = {1600, 1777, 1900, 2030};  // in samples 1153 to 2048
    script_.signal = [&](std::int32_t c, std::int64_t n) {
        const auto k = static_cast<std::size_t>(c);
        return n == firstBlock[k] || n == secondBlock[k] ? 10.0f : 0.0f;
    };
    script_.time = 1.125;
    rig::Instance& c = Make("JOV.Synchro4ch.1");
    c.Send(2, 10.0f);
    c.SendInt(kChannel, kFirstId, jov::kind::kLabelledText, QStringLiteral("К1;К2;К3;К4;"));
    rig_.Run(true);
    rig_.Wait(500);
    script_.time = 2;
    rig_.Wait(500);
    // Blocks the server did not deliver raise nothing, though their stale samples reach the level.
    script_.failure = -14;
    script_.stale = 10;
    script_.time = 3;
    rig_.Wait(500);
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& sent = c.SentOn(6 + static_cast<std::int32_t>(k));
        ASSERT_EQ(sent.size(), 2u) << k;
        EXPECT_EQ(sent[0].AsFloat(), static_cast<float>(firstBlock[k] - 10) / 1024) << k;
        EXPECT_EQ(sent[1].AsFloat(), static_cast<float>(secondBlock[k] - 10) / 1024) << k;
    }
}

}  // namespace
}  // namespace network_test
