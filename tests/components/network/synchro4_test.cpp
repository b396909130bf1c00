// The four-channel synchroniser: its sums alone, then the first strong sample of each block on simulated channels.
#include "components/network/JovSynchro4ch/ten_sample_sums.h"
#include "tests/components/channels/channels_fixture.h"

#include <vector>

namespace network_test {
namespace {

TEST(TenSampleSums, SumTenAndCountPastTheBlockAsZero) {
    std::vector<float> data(12);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<float>(i + 1);  // 1 .. 12
    std::vector<float> sums(data.size(), -1);
    jov::network::TenSampleSums(data, sums);
    EXPECT_EQ(sums[0], 55);  // 1 + ... + 10
    EXPECT_EQ(sums[2], 75);  // 3 + ... + 12
    EXPECT_EQ(sums[3], 72);  // 4 + ... + 12, the rest zero
    EXPECT_EQ(sums[11], 12);
}

constexpr double kRate = 1000;
constexpr std::int32_t kChannel = 1, kLevel = 2, kSwitch = 4, kPulse = 5, kFirstTime = 6;

class Synchro4Test : public channels_test::ChannelsTest {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        auto& server = tv::server::Server::Instance();
        const std::pair<const char16_t*, double> channels[] = {{u"К1", 1.0}, {u"К2", 0.4}, {u"К3", 1.0}, {u"К4", 0.6}};
        for (const auto& [name, value] : channels) {
            tv::server::ChannelSpec spec;
            spec.name = QString::fromUtf16(name);
            spec.rate = kRate;
            server.AddTestChannel(spec, tv::server::MakeTone({.frequency = 0, .amplitude = 0, .offset = value}));
        }
    }
    rig::Instance& Synchro(const QString& names) {
        rig::Instance& c = Make("JOV.Synchro4ch.1");
        PushChannels(c);
        c.Send(kLevel, 5.0f);
        c.SendInt(kChannel, 0, jov::kind::kLabelledText, names);
        return c;
    }
};

// Level 5: a constant 1 sums to 10 and fires on the first sample of each block; 0.4 sums to 4 and never does.
TEST_F(Synchro4Test, FiresOnTheFirstStrongSampleOfEachBlock) {
    rig::Instance& c = Synchro(u"К1;К2;К3;К4;"_qs);
    rig_.Run(true);
    rig_.Wait(1000);
    const auto& first = c.SentOn(kFirstTime);
    ASSERT_GE(first.size(), 5u);
    EXPECT_EQ(c.SentOn(kFirstTime + 2).size(), first.size());
    EXPECT_EQ(c.SentOn(kFirstTime + 3).size(), first.size());  // 0.6 sums to 6
    EXPECT_TRUE(c.SentOn(kFirstTime + 1).empty());
    // Each block starts where the last one ended, so the first samples lie one block apart (the first block, read
    // when the channels were found, reaches back to the start).
    for (std::size_t i = 2; i < first.size(); ++i)
        EXPECT_NEAR(first[i].AsFloat() - first[i - 1].AsFloat(), 0.1, 1.01 / kRate) << i;
    EXPECT_TRUE(c.SentOn(kPulse).empty());

    c.ClearSent();
    c.SendInt(kSwitch, 0);
    rig_.Wait(500);
    EXPECT_TRUE(c.SentOn(kFirstTime).empty()) << "switched off";
    c.Call(u"SynchroImpulse");
    ASSERT_EQ(c.SentOn(kPulse).size(), 1u);
    EXPECT_EQ(c.Last(kPulse)->AsInt(), 1);
}

// With fewer than four names the resolution never completes, so no block is read.
TEST_F(Synchro4Test, FewerThanFourNamesReadNothing) {
    rig::Instance& c = Synchro(u"К1;К3;"_qs);
    rig_.Run(true);
    rig_.Wait(1000);
    for (std::int32_t pin = kFirstTime; pin < kFirstTime + 4; ++pin)
        EXPECT_TRUE(c.SentOn(pin).empty()) << pin;
}

TEST_F(Synchro4Test, OptionsSurviveAProjectUnderTheirOwnNames) {
    rig::Instance& c = Make("JOV.Synchro4ch.1");
    EXPECT_EQ(c.Get(u"JustFirstValue")->ToBool(), false);
    c.Set(u"JustFirstValue", tv::VBool(true));
    c.Set(u"RequestTime", std::int32_t{7});
    EXPECT_EQ(c.Get(u"RequestTime")->ToInt32(), 0);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"JustFirstValue")->ToBool(), true);
    EXPECT_EQ(opened.Get(u"ABSInputData")->ToBool(), false);
}

}  // namespace
}  // namespace network_test
