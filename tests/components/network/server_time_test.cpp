// The server time on the rig over the server stand-in: the frequency's bounds, the time on demand and only for an
// integer 1, the channel kept for a name not in the list, the period marks of automatic mode in order without a gap,
// and the date texts counted from the start in whole seconds.
#include "tests/components/generators/generator_output.h"

#include <cmath>

namespace {

using namespace generator_output;

class ServerTime : public GeneratorOutputTest {
protected:
    rig::Instance& MakeOnChannel() {
        rig::Instance& c = Make("JOV.ServerTime.1");
        channel_ = Server::Instance().ChannelAt(0);
        c.Send(1, 0.0f, channel_->Spec().name + u';');
        return c;
    }
    double Now() const { return channel_->Time(Server::Instance().NowMs()); }

    std::shared_ptr<tv::server::Channel> channel_;
};

TEST_F(ServerTime, FrequencyIsBounded) {
    rig::Instance& c = Make("JOV.ServerTime.1");
    for (auto [put, got] : {std::pair{0, 1}, {-3, 1}, {5000, 1000}, {4, 4}}) {
        c.Set(u"Frequency", put);
        EXPECT_EQ(c.Get(u"Frequency")->ToInt32(), got) << put;
    }
    ASSERT_EQ(c.Pins().size(), 8u);
    EXPECT_EQ(c.Pins()[3].type, jov::PinType::IN_MANAGE) << "the manager pin is number 4";
}

TEST_F(ServerTime, SyncGivesTheChannelTimeForAnIntegerOneOnly) {
    rig::Instance& c = MakeOnChannel();
    c.SendInt(2, 1);
    EXPECT_EQ(c.SentOn(3).size(), 0u) << "stopped";
    rig_.Run(true);
    Wait(2500);
    c.SendBits(2, std::bit_cast<std::uint32_t>(1.0f), jov::kind::kFloat);
    c.SendInt(2, 2);
    EXPECT_EQ(c.SentOn(6).size(), 0u);
    c.SendInt(2, 1);
    ASSERT_EQ(c.SentOn(6).size(), 1u);
    const double t = c.Last(6)->value;
    EXPECT_NEAR(t, Now(), 1e-9);
    EXPECT_GT(t, 2.0);
    EXPECT_FLOAT_EQ(c.Last(3)->AsFloat(), static_cast<float>(t));
    // dd.mm.yyyy hh:mm:ss, with the decimals of the channel's resolution.
    ASSERT_TRUE(c.Last(7)->typed && c.Last(7)->typed->Text());
    EXPECT_GE(c.Last(7)->typed->Text()->size(), 19) << c.Last(7)->typed->Text()->toStdString();
    EXPECT_EQ(c.Last(7)->typed->Text()->at(2), u'.');
    c.SendInt(5, 1);
    ASSERT_NE(c.Last(8), nullptr);
    ASSERT_TRUE(c.Last(8)->typed && c.Last(8)->typed->Text());
    EXPECT_EQ(c.Last(8)->typed->Text()->at(5), u'.');

    c.Set(u"Auto", tv::VBool(true));
    const std::size_t before = c.SentOn(6).size();
    c.SendInt(2, 1);
    EXPECT_EQ(c.SentOn(6).size(), before) << "automatic mode ignores the sync input";
}

TEST_F(ServerTime, AutomaticModeGivesEveryMarkInOrder) {
    rig::Instance& c = MakeOnChannel();
    c.Set(u"Frequency", 4);
    rig_.Run(true);
    Wait(10930);
    const double mark = std::trunc(Now());
    c.Set(u"Auto", tv::VBool(true));
    Wait(1370);
    const auto& sent = c.SentOn(6);
    ASSERT_FALSE(sent.empty());
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_DOUBLE_EQ(sent[i].value, mark + 0.25 * double(i + 1)) << i;
    EXPECT_LE(sent.back().value, Now());
    EXPECT_GT(sent.back().value + 0.25, Now() - 0.05) << "no mark left behind but for the last poll";
}

// A name that no channel has keeps the channel (an empty text lets it go), as the synchroniser keeps its own.
TEST_F(ServerTime, ANameNotInTheListKeepsTheChannel) {
    rig::Instance& c = MakeOnChannel();
    rig_.Run(true);
    Wait(1500);
    c.Send(1, 0.0f, u"Нет такого канала;"_qs);
    c.SendInt(2, 1);
    ASSERT_EQ(c.SentOn(6).size(), 1u) << "the channel stays";
    EXPECT_NEAR(c.Last(6)->value, Now(), 1e-9);
    c.Send(1, 0.0f, QString());
    c.SendInt(2, 1);
    EXPECT_EQ(c.SentOn(6).size(), 1u) << "no channel: nothing";
}

// The server started at 10:20:30.700 local time; its start counts as 10:20:30, so the mark at 2.25 s reads
// 10:20:32.2500 (with the four decimals of a 5 kHz channel's 0.0002 s), not 10:20:32.9500.
TEST_F(ServerTime, DateTextsCountFromTheStartInWholeSeconds) {
    tv::Clock::SetManualWallTime(QDateTime(QDate(2026, 3, 14), QTime(10, 20, 30, 700)));
    Server::Instance().Reset();
    rig::Instance& c = MakeOnChannel();
    ASSERT_EQ(channel_->Spec().rate, 5000);
    c.Set(u"Frequency", 4);
    rig_.Run(true);
    c.SendInt(5, 1);
    ASSERT_TRUE(c.Last(8) && c.Last(8)->typed && c.Last(8)->typed->Text());
    EXPECT_EQ(*c.Last(8)->typed->Text(), u"14.03.2026 10:20:30.0000"_qs);
    Wait(2100);
    c.Set(u"Auto", tv::VBool(true));
    Wait(1000);
    const auto& times = c.SentOn(6);
    const auto& texts = c.SentOn(7);
    ASSERT_EQ(times.size(), 4u);
    ASSERT_EQ(texts.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_DOUBLE_EQ(times[i].value, 2.25 + 0.25 * double(i));
        ASSERT_TRUE(texts[i].typed && texts[i].typed->Text());
        EXPECT_EQ(*texts[i].typed->Text(), u"14.03.2026 10:20:%1"_qs.arg(30 + times[i].value, 7, 'f', 4, u'0')) << i;
    }
    EXPECT_EQ(*texts[0].typed->Text(), u"14.03.2026 10:20:32.2500"_qs);
}

}  // namespace
