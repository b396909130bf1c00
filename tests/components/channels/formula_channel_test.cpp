// The formula channel with the host's formula service as the program routes it: what it registers and when, the
// channel that the service's unit publishes, read back against the formula's closed form, and the name it announces.
#include "tests/components/channels/served_channel_fixture.h"

#include "suite/log/log_store.h"

namespace channels_test {
namespace {

// The announced channel name leaves by this pin as labelled text, and a linked component takes it
// from here.
constexpr std::int32_t kChannelPin = 1;

class FormulaChannelTest : public ServedChannelTest {
protected:
    FormulaChannelTest() : ServedChannelTest(Service::Kind::Formula, 33997, jov::event::kFormulaRegistration) {}

    rig::Instance& Formula() { return Served("JOV.FormulaChannel.1"); }
};

// A new channel stays silent until a full second has passed, then sends its seven settings,
// indices 0 to 6, in one go. The eighth row repeats index 6 because the frequency set afterwards
// goes out as an event of its own: 100 first, then 250.
TEST_F(FormulaChannelTest, ItsDefaultsReachTheHostOneSecondAfterCreationAndEachSettingAtOnce) {
    rig::Instance& c = Make("JOV.FormulaChannel.1");
    // 999 ms and then 1 ms pin the delay to the millisecond: nothing may arrive at 999, and the
    // defaults must be out at 1000.
    rig_.Wait(999);
    EXPECT_TRUE(c.EventsOf(jov::event::kFormulaRegistration).empty());
    rig_.Wait(1);
    // Set after the defaults have gone out. Moved ahead of the wait, it would change the value
    // sent at index 6 instead of adding an eighth event.
    c.Set(u"Frequency", 250.0f);
    const struct {
        std::int32_t index;
        float value;
        const char* text;
    } expected[] = {{0, 0, "Канал"}, {1, 0, "мВ"},    {2, 1000, ""}, {3, 0.001f, ""},
                    {4, 0, "0"},     {5, 0.001f, ""}, {6, 100, ""},  {6, 250, ""}};
    // The clock does not move between the setting and this reading, so the last event has to be
    // raised within Set itself.
    const auto events = c.EventsOf(jov::event::kFormulaRegistration);
    // Stops the test on a wrong count, since the loop indexes the table by event number.
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::vector<tv::Variant>& a = events[i]->args;
        ASSERT_EQ(a.size(), 4u);
        // The first argument ties the event to its component by the scheme handle, the same key
        // that takes a formula out of the service.
        EXPECT_EQ(a[0].ToInt32(), static_cast<std::int32_t>(c.Scheme().Handle()));
        EXPECT_EQ(a[1].ToInt32(), expected[i].index);
        EXPECT_EQ(a[2].ToFloat(), expected[i].value);
        EXPECT_EQ(a[3].ToText(), QString::fromUtf8(expected[i].text));
    }
}

// At 100 Hz the formula's times fall between the tone's samples, which are interpolated.
TEST_F(FormulaChannelTest, AFormulaOnAKnownToneIsPublishedAtItsFrequency) {
    rig::Instance& c = Formula();
    c.Set(u"ChannelName", QStringLiteral("Формула"));
    c.Set(u"Conversion", QStringLiteral("В"));
    c.Set(u"Frequency", 100.0f);
    c.Set(u"Formula", QStringLiteral("2 * [тестовый тон] + 0.5 * sin(2 * pi * 5 * t)"));
    Step(2500);
    const std::int32_t position = PositionOf(QStringLiteral("Формула"));
    // PositionOf gives -1 for a name that is not in the list, so the position is checked before it
    // is used to ask the server.
    ASSERT_GE(position, 0);
    EXPECT_EQ(server_.GetChannelFrequency(position), 100.0f);
    EXPECT_EQ(server_.GetChannelUnit(position), QStringLiteral("В"));
    ExpectChannel(
        QStringLiteral("Формула"), 100,
        [](double t) { return 2 * Tone(t) + 0.5 * std::sin(2 * std::numbers::pi * 5 * t); }, 2e-5);
}

// A formula that cannot make its channel is recorded in the event log under the program's name.
TEST_F(FormulaChannelTest, AFormulaThatCannotMakeItsChannelIsRecordedInTheEventLog) {
    // Opens the log anew on each call, so it counts what has been stored by then. Source, start of
    // text and flags must all match.
    const auto recorded = [](const QString& text) {
        int n = 0;
        for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
            n += r.source == QStringLiteral("JOV") && r.text.startsWith(text) && r.flags == 0xC0020008u;
        return n;
    };
    const QString selfRead = QStringLiteral("Formula: канал «Сам»: формула не может читать свой же канал");
    // Ends just before the position of the error, so the test does not depend on which character
    // is reported.
    const QString broken = QStringLiteral("Formula: канал «Сам»: ошибка в формуле у знака ");
    // The log may already hold such records from earlier runs, so the test looks for growth over
    // these counts and not for a fixed number.
    const int selfReadBefore = recorded(selfRead), brokenBefore = recorded(broken);
    rig::Instance& c = Formula();
    c.Set(u"ChannelName", QStringLiteral("Сам"));
    // The name in brackets equals the ChannelName set above, which makes the formula its own
    // input.
    c.Set(u"Formula", QStringLiteral("[Сам] + 1"));
    Step(1500);
    c.Set(u"Formula", QStringLiteral("2 *"));
    // Each faulty formula gets its own time to be tried; setting the second one straight after the
    // first could leave the first unrecorded.
    Step(1500);
    EXPECT_GT(recorded(selfRead), selfReadBefore);
    EXPECT_GT(recorded(broken), brokenBefore);
}

// The whole road: the announced name selects the formula's channel in a linked instantaneous value.
TEST_F(FormulaChannelTest, ALinkedInstantaneousValueReadsTheFormula) {
    // ChannelName is left alone, so the channel appears under its default name, «Канал», which is
    // looked up below.
    rig::Instance& c = Formula();
    c.Set(u"Formula", QStringLiteral("3 * t"));
    rig::Instance& value = Make("JOV.TimeValue.1");
    rig_.Connect(c, kChannelPin, value, 1);
    // The formula's channel has to exist before the list is pushed, or the value would have no
    // such channel to select.
    Step(1500);
    PushChannels(value);  // the host's list, which holds the formula's channel
    rig_.Run(true);
    // The name is announced one second after the run starts, so this step delivers it exactly
    // once.
    Step(1000);
    ASSERT_EQ(c.SentOn(kChannelPin).size(), 1u);
    // Half-way between two samples at 100 Hz: the earlier one is read.
    const double sample = std::floor(server_.GetChannelTime(PositionOf(QStringLiteral("Канал"))) * 100 - 50) / 100;
    // With a channel time of 1.5 s, sample is floor(150 - 50) / 100 = 1.00 and the time sent is
    // 1.005. Reading the earlier sample gives 3.00, where interpolation would give 3.015, far
    // outside the tolerance.
    value.Send(2, static_cast<float>(sample + 0.005));
    ASSERT_NE(value.Last(3), nullptr);
    EXPECT_NEAR(value.Last(3)->AsFloat(), 3 * sample, 1e-5);
}

// A broken formula still holds its place in the channel list, but the channel's time stays below
// zero because no sample has been written. Mending the formula must fill that same channel, not
// add another.
TEST_F(FormulaChannelTest, AFormulaThatDoesNotParsePublishesNothingUntilMended) {
    rig::Instance& c = Formula();
    c.Set(u"Formula", QStringLiteral("2 * (t + 1"));
    Step(1500);
    const std::int32_t position = PositionOf(QStringLiteral("Канал"));
    ASSERT_GE(position, 0);
    EXPECT_LT(server_.GetChannelTime(position), 0);

    c.Set(u"Formula", QStringLiteral("2 * (t + 1)"));
    Step(500);
    EXPECT_EQ(PositionOf(QStringLiteral("Канал")), position);  // the same channel
    ExpectChannel(QStringLiteral("Канал"), 30, [](double t) { return 2 * (t + 1); });
}

// Removing one formula must not rebuild the others. The id is compared, as a position in the list
// may shift when an earlier channel goes.
TEST_F(FormulaChannelTest, AChannelWhoseFormulaStaysKeepsItsSamplesWhenAnotherGoes) {
    rig::Instance& first = Formula();
    first.Set(u"ChannelName", QStringLiteral("Первая"));
    rig::Instance& second = Formula();
    second.Set(u"ChannelName", QStringLiteral("Вторая"));
    second.Set(u"Formula", QStringLiteral("t * t"));
    Step(1500);
    const std::int32_t id = IdOf(QStringLiteral("Вторая"));
    ASSERT_NE(id, 0);

    // The handle is read from the component, so this comes before Destroy. The entry in routed_ is
    // keyed by the component's address and has to go before that address dies.
    service_->Register(first.Scheme().Handle(), static_cast<int>(Service::Mode::Unregister));
    routed_.erase(&first);
    rig_.Destroy(&first);
    Step(500);
    EXPECT_EQ(PositionOf(QStringLiteral("Первая")), -1);
    // An unchanged id shows that the channel was kept and not created again under the same name.
    EXPECT_EQ(IdOf(QStringLiteral("Вторая")), id);
    // Samples from before the change and after it.
    ExpectChannel(
        QStringLiteral("Вторая"), 150, [](double t) { return t * t; }, 1e-3);
}

// Stopping cancels a pending announcement. The first run lasts 900 ms, and the check comes 1400 ms
// after its start, when an uncancelled one would have been sent. The second run then counts its
// own full second.
TEST_F(FormulaChannelTest, RunStartAnnouncesTheNameAfterASecond) {
    rig::Instance& c = Make("JOV.FormulaChannel.1");
    c.Set(u"ChannelName", QStringLiteral("Расчёт"));
    rig_.Run(true);
    rig_.Wait(900);
    rig_.Run(false);
    rig_.Wait(500);
    EXPECT_TRUE(c.SentOn(kChannelPin).empty());

    rig_.Run(true);
    rig_.Wait(1000);
    // Exactly one: the announcement of the interrupted run must not turn up beside this one.
    ASSERT_EQ(c.SentOn(kChannelPin).size(), 1u);
    EXPECT_EQ(c.Last(kChannelPin)->label, QStringLiteral("Расчёт;"));
    EXPECT_EQ(c.Last(kChannelPin)->kind, jov::kind::kLabelledText);
}

}  // namespace
}  // namespace channels_test
