// What the sine generator writes to its unit and fires to its host: the full write at run start, single writes and
// their tolerance, the slot switch, the generator address, the generator-number menu, the channel announcement,
// remote mode and persistence. A recording program stands in for the generator unit.
#include "tests/components/generators/unit_recording.h"

#include <gmock/gmock.h>
#include <QCursor>

#include <algorithm>
#include <vector>

namespace {

using namespace unit_recording;

const Writes kRunStart = {{126, 0}, {0, 8}, {128, 0}, {0, 1}, {256, 0}, {1, 50},
                          {2, 2},   {5, 0}, {255, 0}, {0, 1}, {256, 0}};

// The unit answers the address write with the output it plays.
class GeneratorWrites : public GeneratorUnitTest {
protected:
    GeneratorWrites() { record_.answers = true; }

    rig::Instance& Make(const char* progId = "JOV.GeneratorSinus.1") { return GeneratorUnitTest::Make(progId); }
    static void PushChannel(rig::Instance& c, const QString& name, std::int32_t id) {
        c.Call(u"removeAllChannels");
        c.Call(u"fillChannels", {id, name, QStringLiteral("V"), 25000.0f, 0.1f, std::int32_t{1}});
    }
};

TEST_F(GeneratorWrites, RunStartWritesBothSlotsThenTheOutput) {
    rig::Instance& c = Make();
    c.Set(u"Frequency", 50.0f);
    c.Set(u"Level", 2.0f);
    c.Set(u"Activate", tv::VBool(true));
    EXPECT_TRUE(Take().empty()) << "nothing reaches the unit before the first run start";
    Run();
    EXPECT_EQ(Take(), kRunStart);
    EXPECT_EQ(record_.shown, std::vector<bool>{false}) << "the unit's window is hidden after the write";

    // Stopping writes nothing; the next start writes it all again.
    rig_.Run(false);
    EXPECT_TRUE(Take().empty());
    Run();
    EXPECT_EQ(Take(), kRunStart);
}

TEST_F(GeneratorWrites, TheAddressPacksNumberSerialAndDeviceType) {
    struct Case {
        std::int32_t number, serial;
        const char16_t* device;
        Write first;
    };
    const Case cases[] = {
        {3, 0, u"JOV 230", {126, 3}},
        {3, 1234, u"JOV 230", {125, 3 + 1234 * 65536 + 17 * 256 + 100}},
        {0, 1, u"JOV 210", {125, 65536 + 10 * 256 + 100}},
        {2, 5, u"нет такого", {126, 2}},  // an unknown name leaves the type at 0
    };
    for (const Case& k : cases) {
        rig::Instance& c = Make();
        c.Set(u"Number", k.number);
        c.Set(u"SerialNumber", k.serial);
        c.Set(u"DeviceType", QString::fromUtf16(k.device));
        Run();
        const Writes writes = Take();
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.front(), k.first) << k.number << " " << k.serial;
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

TEST_F(GeneratorWrites, ChangesWhileRunningAreSingleWritesBeyondTheTolerance) {
    rig::Instance& c = Make();
    c.Set(u"Frequency", 1000.0f);
    Run();
    Take();

    c.Set(u"Frequency", 1000.05f);  // 0.05 is not above 5e-5 × 2000.05
    c.Set(u"Level", 3.0f);
    c.Set(u"Shift", -0.5f);
    c.Set(u"Activate", tv::VBool::FromRaw(-1));
    c.Set(u"Activate", tv::VBool::FromRaw(-1));  // no change, no write
    c.SendBits(2, std::bit_cast<std::uint32_t>(250.0f), jov::kind::kFloat);
    c.SendInt(5, 0);
    EXPECT_EQ(Take(), (Writes{{2, 3}, {5, -0.5}, {256, 0}, {255, 0}, {1, 250}, {128, 0}, {127, 0}}));
    EXPECT_FLOAT_EQ(c.Get(u"Frequency")->ToFloat().value_or(0), 250.0f);

    // The second slot gets the component's values at its own indices, and later writes go there.
    c.Set(u"SinusNumber", QStringLiteral("2"));
    EXPECT_EQ(Take(), (Writes{{0, 1}, {128, 0}, {0, 8}, {256, 0}, {20, 250}, {21, 3}, {22, -0.5}}));
    EXPECT_EQ(c.Get(u"SinusNumber")->ToText(), QStringLiteral("2"));
    c.Set(u"Level", 4.0f);
    EXPECT_EQ(Take(), (Writes{{21, 4}}));

    // A number change writes the address at once; device and serial wait for it.
    c.Set(u"SerialNumber", 7);
    c.Set(u"DeviceType", QStringLiteral("JOV 240"));
    EXPECT_TRUE(Take().empty());
    c.Set(u"Number", 1);
    EXPECT_EQ(Take(), (Writes{{125, 1 + 7 * 65536 + 19 * 256 + 100}}));
    c.Set(u"Number", 1);
    EXPECT_TRUE(Take().empty()) << "an unchanged address is not written again";
}

TEST_F(GeneratorWrites, SignalMethodsActOnlyWhileRunning) {
    rig::Instance& c = Make();
    c.Call(u"SetSignal", {10.0f, 0.5f, 0.25f});
    EXPECT_FLOAT_EQ(c.Get(u"Frequency")->ToFloat().value_or(0), 100.0f) << "ignored while stopped";
    Run();
    Take();
    c.Call(u"SetSignal", {10.0f, 0.5f, 0.25f});
    const Writes writes = Take();
    EXPECT_THAT(writes, ::testing::IsSupersetOf(Writes{{1, 10}, {2, 0.5}, {5, 0.25}, {255, 0}}));
    EXPECT_TRUE(c.Get(u"Activate")->ToBool().value_or(false));
    c.Call(u"DeleteSignal");
    EXPECT_EQ(Take(), (Writes{{127, 0}}));
    EXPECT_FALSE(c.Get(u"Activate")->ToBool().value_or(true));
}

// The on flag reads as it is stored: 1 from a put or SetSignal, the raw integer that came on the pin.
TEST_F(GeneratorWrites, TheOnFlagReadsAsStored) {
    rig::Instance& c = Make();
    Run();
    c.Set(u"Activate", tv::VBool::FromRaw(-1));
    EXPECT_EQ(c.Get(u"Activate"), tv::Variant(tv::VBool::FromRaw(1)));
    c.SendInt(5, -1);
    EXPECT_EQ(c.Get(u"Activate"), tv::Variant(tv::VBool::FromRaw(-1)));
    c.Call(u"DeleteSignal");
    EXPECT_EQ(c.Get(u"Activate"), tv::Variant(tv::VBool::FromRaw(0)));
    c.Call(u"SetSignal", {10.0f, 0.5f, 0.25f});
    EXPECT_EQ(c.Get(u"Activate"), tv::Variant(tv::VBool::FromRaw(1)));
}

TEST_F(GeneratorWrites, TheUnitsAnswerAnnouncesTheGeneratorChannel) {
    struct Case {
        float answer;
        const char16_t* name;
    };
    for (const Case& k : {Case{0.0f, u"Generator 1"}, Case{2.4f, u"Generator 3"}, Case{-1.0f, u"Generator 1"}}) {
        rig::Instance& c = Make();
        PushChannel(c, QString::fromUtf16(k.name), 4242);
        record_.answer = k.answer;
        Run();
        const rig::Sent* sent = c.Last(1);
        ASSERT_NE(sent, nullptr) << k.answer;
        EXPECT_EQ(sent->label, QString::fromUtf16(k.name) + u';');
        EXPECT_EQ(sent->AsInt(), 4242);
        EXPECT_EQ(sent->kind, jov::kind::kLabelledText);
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

TEST_F(GeneratorWrites, AChannelNotYetListedIsLookedUpUntilItAppears) {
    rig::Instance& c = Make();
    PushChannel(c, QStringLiteral("Generator 9"), 1);
    record_.answer = 1;
    Run();
    rig_.Wait(5000);
    EXPECT_TRUE(c.SentOn(1).empty());
    PushChannel(c, QStringLiteral("Generator 2"), 77);
    rig_.Wait(499);
    EXPECT_TRUE(c.SentOn(1).empty());
    rig_.Wait(1);
    ASSERT_EQ(c.SentOn(1).size(), 1u);
    EXPECT_EQ(c.Last(1)->AsInt(), 77);
    rig_.Wait(5000);
    EXPECT_EQ(c.SentOn(1).size(), 1u) << "the lookup stops once it found the channel";
}

TEST_F(GeneratorWrites, TheMenuChoosesTheNumberAndTheAddressFollows) {
    rig::Instance& c = Make();
    PickItem questions;
    tv::Questions::Install(&questions);

    // Unanswered, the count stays 0: a menu without items.
    c.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_TRUE(questions.shown.empty());

    rig_.SetGeneratorCount(4);
    c.Set(u"Number", 7);
    QCursor::setPos(321, 123);
    c.Scheme().SendMessage(jov::message::kOpenSettings);
    ASSERT_EQ(questions.shown.size(), 4u);
    // At the pointer, where the block was clicked, not at the block's lower left corner counted from the view's
    // edge, which a scrolled view shows elsewhere.
    EXPECT_EQ(questions.at, std::pair(321, 123));
    EXPECT_EQ(questions.shown[0].text, QStringLiteral("Генератор 1"));
    EXPECT_EQ(questions.shown[3].id, 1004);
    EXPECT_TRUE(questions.shown[3].checked) << "a number beyond the outputs ticks the last";

    c.Set(u"SerialNumber", 3);
    c.Set(u"DeviceType", QStringLiteral("JOV 220"));
    c.Set(u"IdentModify", 0);
    questions.answer = 1003;
    c.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(c.Get(u"Number")->ToInt32(), 2);
    EXPECT_EQ(c.Get(u"IdentModify")->ToInt32(), 1) << "the choice is a change to save";
    EXPECT_TRUE(Take().empty()) << "the menu writes nothing";

    // The next run drives the chosen output of the device, and the announcement keeps the unit's channel name.
    PushChannel(c, QStringLiteral("Generator 3"), 55);
    record_.answer = 0;
    Run();
    ASSERT_FALSE(record_.writes.empty());
    EXPECT_EQ(record_.writes.front(), (Write{125, 2 + 3 * 65536 + 16 * 256 + 100}));
    EXPECT_TRUE(c.SentOn(1).empty());
    PushChannel(c, QStringLiteral("Generator 1"), 56);
    rig_.Wait(500);
    ASSERT_NE(c.Last(1), nullptr);
    EXPECT_EQ(c.Last(1)->label, QStringLiteral("Generator 1;"));
}

TEST_F(GeneratorWrites, RemoteModeHandsEveryParameterToTheSuperposition) {
    rig::Instance& c = Make();
    rig::Instance& partner = Make("JOV.Sum.1");
    rig_.Connect(c, 1, partner, 2);
    const auto target = static_cast<std::int32_t>(partner.Scheme().Handle());
    c.Set(u"Frequency", 20.0f);
    c.Set(u"Activate", tv::VBool(true));
    const auto remote = [&] {
        std::vector<std::pair<std::int32_t, float>> codes;
        for (const rig::Event* e : c.EventsOf(jov::event::kChangeGenParam)) {
            EXPECT_EQ(e->args[0].ToInt32(), target);
            EXPECT_EQ(e->args[3].ToText(), QString());
            codes.emplace_back(e->args[1].ToInt32().value_or(-1), e->args[2].ToFloat().value_or(-1));
        }
        return codes;
    };
    using Codes = std::vector<std::pair<std::int32_t, float>>;

    c.Call(u"OnChangeGenParam", {std::int32_t{100}, 1.0f, QString()});
    EXPECT_EQ(remote(), (Codes{{0, 20}, {1, 1}, {2, 0}, {3, 1}}));

    // In remote mode the unit is neither started nor written; changes travel as events.
    Run();
    EXPECT_TRUE(Take().empty());
    c.Set(u"Level", 0.5f);
    c.SendInt(5, 0);
    c.Set(u"Number", 4);
    EXPECT_EQ(c.Get(u"Number")->ToInt32(), 0);
    c.Call(u"OnChangeGenParam", {std::int32_t{101}, 2.0f, QString()});
    c.Set(u"Shift", 1.5f);
    EXPECT_EQ(remote(), (Codes{{0, 20}, {1, 1}, {2, 0}, {3, 1}, {1, 0.5f}, {3, 0}, {38, 1.5f}}));
    EXPECT_EQ(c.Get(u"SinusNumber")->ToText(), QStringLiteral("2"));
    c.Call(u"OnChangeGenParam", {std::int32_t{101}, 1.00001f, QString()});
    EXPECT_EQ(c.Get(u"SinusNumber")->ToText(), QStringLiteral("1"));

    // Let go, or left by a partner deleted, it drives its own unit again at the next run start.
    c.Call(u"OnChangeGenParam", {std::int32_t{100}, 0.0f, QString()});
    rig_.Run(false);
    Run();
    EXPECT_FALSE(Take().empty());
    rig_.Run(false);
    c.Call(u"OnChangeGenParam", {std::int32_t{100}, 1.0f, QString()});
    rig_.Destroy(&partner);
    rig_.Wait(0);
    Run();
    EXPECT_FALSE(Take().empty());
}

TEST_F(GeneratorWrites, SettingsSurviveSavingAndOpening) {
    rig::Instance& c = Make();
    c.Set(u"Frequency", 440.0f);
    c.Set(u"Level", 0.75f);
    c.Set(u"Shift", 0.1f);
    c.Set(u"Activate", tv::VBool(true));
    c.Set(u"Number", 1);
    c.Set(u"SinusNumber", QStringLiteral("2"));
    c.Set(u"SerialNumber", 12);
    c.Set(u"DeviceType", QStringLiteral("JOV 230"));
    rig::Instance& loaded = rig_.SaveAndOpen(c);
    tv::PropertyStream stream;
    c.Scheme().Save(stream);
    EXPECT_FLOAT_EQ(loaded.Get(u"Frequency")->ToFloat().value_or(0), 440.0f);
    EXPECT_FLOAT_EQ(loaded.Get(u"Level")->ToFloat().value_or(0), 0.75f);
    EXPECT_FLOAT_EQ(loaded.Get(u"Shift")->ToFloat().value_or(0), 0.1f);
    EXPECT_TRUE(loaded.Get(u"Activate")->ToBool().value_or(false));
    EXPECT_EQ(loaded.Get(u"Number")->ToInt32(), 1);
    EXPECT_EQ(loaded.Get(u"SinusNumber")->ToText(), QStringLiteral("2"));
    EXPECT_EQ(loaded.Get(u"SerialNumber")->ToInt32(), 12);
    // The exchange leaves the device type out; the project file keeps it by name.
    EXPECT_EQ(loaded.Get(u"DeviceType")->ToText(), QStringLiteral("JOV 230"));

    // A project from before the second slot opens on the first slot, without a serial number.
    ASSERT_FALSE(stream.entries.empty());
    stream.entries.front().value = tv::Variant(std::int32_t{0x10000});
    rig::Instance& old = Opened("JOV.GeneratorSinus.1", stream);
    EXPECT_FLOAT_EQ(old.Get(u"Frequency")->ToFloat().value_or(0), 440.0f);
    EXPECT_EQ(old.Get(u"SinusNumber")->ToText(), QStringLiteral("1"));
    EXPECT_EQ(old.Get(u"SerialNumber")->ToInt32(), 0);

    // A stored slot code other than 1 or 8 plays the second sine, and its changes go there too.
    tv::PropertyStream odd;
    c.Scheme().Save(odd);
    const auto slot =
        std::find_if(odd.entries.begin(), odd.entries.end(), [](const auto& e) { return e.name == u"Сигнал"; });
    ASSERT_NE(slot, odd.entries.end());
    slot->value = tv::Variant(std::int32_t{5});
    rig::Instance& fifth = Opened("JOV.GeneratorSinus.1", odd);
    EXPECT_EQ(fifth.Get(u"SinusNumber")->ToText(), QStringLiteral("2"));
    Run();
    Take();
    fifth.Set(u"Frequency", 100.0f);
    EXPECT_EQ(Take(), (Writes{{20, 100}}));
}

TEST_F(GeneratorWrites, ServiceModeShowsTheUnitWindowOnceThereIsOne) {
    rig::Instance& c = Make();
    c.Scheme().SendMessage(jov::message::kServiceMode, 1);
    EXPECT_TRUE(record_.shown.empty());
    Run();
    c.Scheme().SendMessage(jov::message::kServiceMode, 1);
    c.Scheme().SendMessage(jov::message::kServiceMode, 0);
    EXPECT_EQ(record_.shown, (std::vector<bool>{false, true, false}));
}

}  // namespace
