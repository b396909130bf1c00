// The time delay: both modes, the server clock's deadlines, what each kind of value keeps through the queue, and
// the server's event that empties it.
#include "tests/components/scalar/scalar_fixture.h"

#include "suite/server/server.h"

#include <vector>

namespace scalar_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr std::int32_t kIn = 1, kOut = 2;

class TimeDelayTest : public ScalarTest {
protected:
    rig::Instance& Delay(const char* type, float ms = 1000, bool sendAll = true) {
        rig::Instance& delay = Make("JOV.TimeDelay.1");
        delay.Set(u"Type", QString::fromUtf8(type));
        delay.Set(u"Delay", ms);
        delay.Set(u"SendAll", tv::VBool(sendAll));
        rig_.Run(true);
        return delay;
    }
    // Steps the clock by `ms` in 5 ms steps; for each value that leaves, the milliseconds since the call began.
    std::vector<std::int64_t> Departures(rig::Instance& delay, std::int64_t ms) {
        std::vector<std::int64_t> times;
        for (std::int64_t t = 0; t < ms; t += 5) {
            const std::size_t before = Count(delay, kOut);
            rig_.Wait(5);
            for (std::size_t i = before; i < Count(delay, kOut); ++i)
                times.push_back(t + 5);
        }
        return times;
    }
    static std::vector<float> Values(rig::Instance& delay) {
        std::vector<float> values;
        for (const rig::Sent& s : delay.SentOn(kOut))
            values.push_back(s.AsFloat());
        return values;
    }
};

TEST_F(TimeDelayTest, OneCyclePushesOutThePreviousValue) {
    rig::Instance& delay = Delay("One cycle");
    for (float x : {1.0f, 2.0f, 3.0f})
        delay.Send(kIn, x);
    EXPECT_THAT(Values(delay), ElementsAre(1, 2));
    rig_.Wait(5000);
    EXPECT_EQ(Count(delay, kOut), 2u);  // 3 waits for the next value
}

// Values at server times 0.0, 0.1 and 0.2 s with a delay of 1 s leave at 1.0, 1.1 and 1.2 s, within one 10 ms poll;
// a value keeps its deadline also when the next comes at once.
TEST_F(TimeDelayTest, WithTimeEachValueKeepsItsOwnDeadline) {
    for (const bool sendAll : {true, false}) {
        rig::Instance& delay = Delay("With time", 1000, sendAll);
        delay.Send(kIn, 1);
        rig_.Wait(100);
        delay.Send(kIn, 2);
        rig_.Wait(100);
        delay.Send(kIn, 3);
        const std::vector<std::int64_t> times = Departures(delay, 1200);
        if (sendAll) {
            ASSERT_EQ(times.size(), 3u);
            EXPECT_THAT(Values(delay), ElementsAre(1, 2, 3));
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_GE(times[i], 800 + 100 * static_cast<std::int64_t>(i));
                EXPECT_LE(times[i], 810 + 100 * static_cast<std::int64_t>(i));
            }
        } else {
            // Only the value that no newer one overtook.
            EXPECT_THAT(Values(delay), ElementsAre(3));
            ASSERT_EQ(times.size(), 1u);
            EXPECT_GE(times[0], 1000);
            EXPECT_LE(times[0], 1010);
        }
    }

    // Two values back to back, the delay changed between them: the first keeps its 1 s although its wait had not
    // begun when the second came, so one leaves at 0.2 s (the oldest, at the second's deadline) and one at 1 s.
    rig::Instance& delay = Delay("With time", 1000);
    delay.Send(kIn, 1);
    delay.Set(u"Delay", 200.0f);
    delay.Send(kIn, 2);
    const std::vector<std::int64_t> times = Departures(delay, 1200);
    EXPECT_THAT(Values(delay), ElementsAre(1, 2));
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[0], 200);
    EXPECT_LE(times[0], 210);
    EXPECT_GE(times[1], 1000);
    EXPECT_LE(times[1], 1010);
}

TEST_F(TimeDelayTest, PropertiesAndInputsWhileStopped) {
    rig::Instance& delay = Make("JOV.TimeDelay.1");
    EXPECT_EQ(GetFloat(delay, u"Delay"), 1000);
    EXPECT_EQ(delay.Get(u"Type")->ToText(), u"With time");
    delay.Set(u"Type", QStringLiteral("with time"));  // case-sensitive: any other text is one cycle
    EXPECT_EQ(delay.Get(u"Type")->ToText(), u"One cycle");
    delay.Set(u"Delay", 250.0f);
    EXPECT_EQ(GetFloat(delay, u"Delay"), 250);

    delay.Set(u"Type", QStringLiteral("With time"));
    delay.Send(kIn, 1);  // not running: ignored
    rig_.Run(true);
    delay.Send(kIn, 2);
    rig_.Run(false);  // a stop neither empties the queue nor ends the wait
    rig_.Wait(300);
    EXPECT_THAT(Values(delay), ElementsAre(2));
}

// Each kind leaves as it came, from copies made on arrival; doubles are not delayed.
TEST_F(TimeDelayTest, EveryKindLeavesFromItsOwnCopy) {
    rig::Instance& delay = Delay("With time", 100);
    delay.SendInt(kIn, 7, jov::kind::kInteger, QStringLiteral("целое"));
    std::vector<float> floats{1.5f, -2.5f};
    delay.SendFloats(kIn, floats, QStringLiteral("массив"));
    delay.SendTexts(kIn, {QStringLiteral("а"), QStringLiteral("б")}, QStringLiteral("тексты"));
    delay.SendText(kIn, QStringLiteral("слово"), QStringLiteral("текст"));
    tv::TypedValue structure;
    structure.kind = jov::kind::kStructure;
    const tv::Block bytes(16);
    bytes.WriteInt32(8, 5);
    structure.payload = bytes;
    delay.SendTyped(kIn, &structure);
    bytes.WriteInt32(8, 9);  // the sender reuses its record after the call
    tv::TypedValue headless;
    headless.kind = jov::kind::kStructure;
    headless.payload = tv::Block(4);
    delay.SendTyped(kIn, &headless);  // too short to be a structure: not queued
    delay.SendDouble(kIn, 2.0);
    rig_.Wait(200);

    const std::vector<rig::Sent>& out = delay.SentOn(kOut);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].route, rig::Sent::Route::Value);
    EXPECT_EQ(out[0].AsInt(), 7);
    EXPECT_EQ(out[0].kind, jov::kind::kInteger);
    EXPECT_EQ(out[0].label, u"целое");
    EXPECT_EQ(out[1].kind, jov::kind::kFloatArray);
    EXPECT_THAT(out[1].Floats(), ElementsAreArray(floats));
    EXPECT_EQ(out[1].label, u"массив");
    EXPECT_EQ(out[2].kind, jov::kind::kStringArray);
    ASSERT_EQ(out[2].count, 2);
    EXPECT_EQ(out[2].array.StringAt(1), u"б");
    EXPECT_EQ(out[2].label, u"тексты");
    // An array's label stays the component's help string, which typed values go out with.
    EXPECT_EQ(HelpString(delay), u"тексты");
    ASSERT_TRUE(out[3].typed.has_value());
    EXPECT_EQ(*out[3].typed->Text(), u"слово");
    EXPECT_EQ(out[3].label, u"тексты");
    ASSERT_TRUE(out[4].typed.has_value());
    const tv::Block* kept = std::get_if<tv::Block>(&out[4].typed->payload);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->ReadInt32(8), 5);
}

// The server's event 2 empties the queue and ends every wait; the component then delays afresh.
TEST_F(TimeDelayTest, ServerEventEmptiesTheQueue) {
    tv::server::Server& server = tv::server::Server::Instance();
    rig::Instance& delay = Delay("With time", 100);
    delay.Send(kIn, 1);
    delay.Send(kIn, 2);
    ASSERT_TRUE(server.StopDevice(0));
    rig_.Wait(500);
    server.StartDevice(0);
    rig_.Wait(10);
    EXPECT_EQ(Count(delay, kOut), 0u);
    delay.Send(kIn, 3);
    rig_.Wait(200);
    EXPECT_THAT(Values(delay), ElementsAre(3));
}

TEST_F(TimeDelayTest, ClosingWhileValuesWait) {
    rig::Instance& delay = Delay("With time", 100);
    delay.Send(kIn, 1);
    rig_.Destroy(&delay);
    rig_.Wait(500);
    SUCCEED();
}

}  // namespace
}  // namespace scalar_test
