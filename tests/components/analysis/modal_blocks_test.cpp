// Modal analysis against a scripted unit program in place of its own: the parameters it writes and when, the blocks
// it splits into figures and arrays or drops, the texts of its settings and what it keeps on saving. The scripted
// program takes the real one's name, so this runs apart.
#include "tests/components/channels/channels_fixture.h"
#include "tests/components/channels/scripted_program.h"

#include "base/contract.h"
#include "platform/automation/prop_exchange.h"

#include <cmath>

namespace {

using scripted::Counting;
using scripted::Script;
using scripted::Write;
using scripted::Writes;
using tv::units::UnitResult;

// Pins 5 to 34 carry the thirty figures, and the three arrays follow directly, so a loop from
// kFirstFigurePin to kTimesPin covers all outputs.
constexpr std::int32_t kReferencePin = 1, kMeasuringPin = 2, kOnOffPin = 3, kFirstFigurePin = 5, kReferenceDataPin = 35,
                       kMeasuringDataPin = 36, kTimesPin = 37;

// The server's channels and two more.
class ModalBlocks : public scripted::ScriptedTest<channels_test::ChannelsTest> {
protected:
    void SetUp() override {
        Start({"ModalAnalysis"});
        ChannelsTest::SetUp();
        for (const char* name : {"Удар", "Отклик"}) {
            tv::server::ChannelSpec spec;
            spec.name = QString::fromUtf8(name);
            spec.rate = 1024;
            ASSERT_NE(tv::server::Server::Instance().AddTestChannel(spec, tv::server::MakeSilence()), 0);
        }
        // The connection is renewed once the channels have been added, as Position and the
        // component must find the two new ones in the list.
        server_.Disconnect();
        server_.Connect();
        modal = &Make("JOV.PrqsAnalysis.1");
        PushChannels(*modal);
    }
    static void Choose(rig::Instance& c, std::int32_t pin, const char* name) {
        c.SendInt(pin, 0, jov::kind::kLabelledText, QString::fromUtf8(name) + u';');
    }

    // The index is returned as a double to compare with the value of a write. A name not in the
    // list gives -1.
    double Position(const char* name) {
        for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i)
            if (server_.GetChannelName(i) == QString::fromUtf8(name)) return i;
        return -1;
    }
    // The range texts of the rate of the server's first channel.
    QString Range(int index) {
        // Index 0 is the rate itself and each further one a tenth of the last: a rate of 1024
        // gives "1024.000", "102.400", "10.240".
        return QString::asprintf("%.3f", server_.GetChannelFrequency(0) / std::pow(10.0, index));
    }

    rig::Instance* modal = nullptr;
};

TEST_F(ModalBlocks, RunStartWritesTheWholeBlockAndSettingsGoLive) {
    Choose(*modal, kReferencePin, "Отклик");  // chosen before the run: carried by the block
    // Written in lower case on purpose: the start block below still has the position of "Удар", so
    // names are matched without regard to case.
    Choose(*modal, kMeasuringPin, "удар");
    modal->Set(u"FreqRange", Range(2));
    modal->Set(u"MeasuringChanInversion", tv::VBool(true));
    modal->Set(u"ThresholdType", QStringLiteral("Абсолютный"));
    modal->Set(u"Coefficient", 4.0f);
    modal->Set(u"AbsoluteMeasuringChan", -2.5f);  // no setter clamps
    modal->Set(u"FrontType", QStringLiteral("Положительный"));
    modal->Set(u"Interval", 0.25f);
    modal->Set(u"Auto", tv::VBool(true));
    rig_.Run(true);
    // Parameters 0 to 14 go out in order and the switch comes last. Numbers 6, 12 and 14 show the
    // values as created, 0, 50 and 10, since their properties are first set further down. The
    // range travels as its index 2, not as its text.
    const Writes start = {{0, Position("Отклик"), {}},
                          {1, Position("Удар"), {}},
                          {2, 2, {}},
                          {3, 0.25, {}},
                          {4, 0, {}},
                          {5, 1, {}},
                          {6, 0, {}},
                          {7, 1, {}},
                          {8, 4, {}},
                          {9, 10, {}},
                          {10, -2.5, {}},
                          {11, 1, {}},
                          {12, 50, {}},
                          {13, 1, {}},
                          {14, 10, {}},
                          {255, 0, {}}};
    EXPECT_EQ(TakeWrites(), start);

    // TakeWrites has emptied the list, so what follows is compared with new writes only. During a
    // run each change writes its own parameter and no whole block.
    modal->Set(u"QualityInterval", 20.0f);
    modal->Set(u"ReferenceChanNormalization", tv::VBool(true));
    modal->Set(u"Activate", tv::VBool(false));
    // Any number but 0 switches on: 7 is written as 255, while switching off is written as 127.
    modal->SendInt(kOnOffPin, 7);
    Choose(*modal, kMeasuringPin, "Тестовый тон");
    Choose(*modal, kReferencePin, ";");  // no name: nothing
    const Writes live = {{12, 20, {}}, {6, 1, {}}, {127, 0, {}}, {255, 0, {}}, {1, Position("Тестовый тон"), {}}};
    EXPECT_EQ(TakeWrites(), live);

    // Stopped: only stored.
    rig_.Run(false);
    // Nothing is written while stopped, but the next start must carry it all: the time as
    // parameter 14, the channel as parameter 0 and the switch as the closing 127.
    modal->Set(u"AutoTime", 3.0f);
    modal->Set(u"Activate", tv::VBool(false));
    Choose(*modal, kReferencePin, "Удар");
    modal->SendInt(kOnOffPin, 0);
    EXPECT_TRUE(TakeWrites().empty());
    rig_.Run(true);
    const Writes again = TakeWrites();
    // Stops the test before the fixed index 14 is used on a shorter list.
    ASSERT_EQ(again.size(), start.size());
    EXPECT_EQ(again.front(), (Write{0, Position("Удар"), {}}));
    EXPECT_EQ(again[14], (Write{14, 3, {}}));
    EXPECT_EQ(again.back(), (Write{127, 0, {}}));
}

TEST_F(ModalBlocks, ABlockIsSplitIntoThirtyFiguresAndThreeArraysOrDropped) {
    modal->Set(u"sHelpString", QStringLiteral("Удар;Отклик"));
    rig_.Run(true);
    // Counting gives 0, 1, 2 and so on, so a value tells its own place in the block: 0 to 29 are
    // the figures, then come three arrays of 1000.
    const std::vector<float> full = Counting(30 + 3 * 1000);
    // Neither the switch nor a block of another kind or without room for the figures lets anything through.
    modal->SendInt(kOnOffPin, 0);
    // The second block is of the right kind but one value short of the thirty figures.
    Hand({UnitResult::Floats(1, full), UnitResult::Floats(0, Counting(29))});
    Refresh();
    for (std::int32_t pin = kFirstFigurePin; pin <= kTimesPin; ++pin)
        EXPECT_EQ(modal->Last(pin), nullptr) << pin;

    // The switch is still off from above, yet this block passes: the component does not hold back
    // blocks by it.
    Hand({UnitResult::Floats(0, full)});
    Refresh();
    for (std::int32_t i = 0; i < 30; ++i) {
        ASSERT_NE(modal->Last(kFirstFigurePin + i), nullptr) << i;
        EXPECT_EQ(modal->Last(kFirstFigurePin + i)->AsFloat(), static_cast<float>(i));
        EXPECT_EQ(modal->Last(kFirstFigurePin + i)->kind, jov::kind::kFloat);
        // The label is the whole help string, semicolon included. It is not divided among the
        // pins.
        EXPECT_EQ(modal->Last(kFirstFigurePin + i)->label, QStringLiteral("Удар;Отклик"));
    }
    const std::int32_t arrays[] = {kReferenceDataPin, kMeasuringDataPin, kTimesPin};
    for (std::size_t n = 0; n < 3; ++n) {
        const rig::Sent* sent = modal->Last(arrays[n]);
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->kind, jov::kind::kFloatArray);
        EXPECT_EQ(sent->label, QStringLiteral("Удар;Отклик"));
        // The rest of the block is cut in three equal parts: (3030 - 30) / 3 = 1000, so the times
        // are the values 2030 to 3029.
        EXPECT_EQ(sent->Floats(), std::vector<float>(full.begin() + 30 + 1000 * n, full.begin() + 1030 + 1000 * n));
    }

    // Values beyond whole arrays are left over; with fewer than three, the arrays are empty.
    Hand({UnitResult::Floats(0, Counting(32))});
    // Two values remain after the figures and 2 / 3 is 0 in whole numbers. The arrays are still
    // sent, with a count of 0, so every accepted block gives one message on each pin.
    Refresh();
    EXPECT_EQ(modal->SentOn(kFirstFigurePin + 29).size(), 2u);
    for (std::int32_t pin : arrays) {
        ASSERT_EQ(modal->SentOn(pin).size(), 2u);
        EXPECT_EQ(modal->Last(pin)->count, 0);
    }
}

TEST_F(ModalBlocks, SettingsReadBackAsTheirTexts) {
    // The rows build on each other, so their order matters. An unknown text leaves the setting as
    // the row before made it, and only the full text counts: "Адаптивный" alone keeps
    // "Абсолютный".
    const struct {
        const char16_t* property;
        const char* set;
        const char* read;
    } table[] = {
        {u"FrontType", "Положительный", "Положительный"},
        {u"FrontType", "любой", "Положительный"},
        {u"FrontType", "Любой", "Любой"},
        {u"ThresholdType", "Абсолютный", "Абсолютный"},
        {u"ThresholdType", "Адаптивный (СКЗ * К)", "Адаптивный (СКЗ * К)"},
        {u"ThresholdType", "Адаптивный", "Абсолютный"},
    };
    for (const auto& row : table) {
        modal->Set(row.property, QString::fromUtf8(row.set));
        EXPECT_EQ(modal->Get(row.property)->ToText(), QString::fromUtf8(row.read)) << row.set;
    }
    modal->Set(u"FreqRange", Range(3));
    EXPECT_EQ(modal->Get(u"FreqRange")->ToText(), Range(3));
    // Unlike the two types above, an unknown text here does not keep the old range.
    modal->Set(u"FreqRange", QStringLiteral("1"));  // not a text of the list: the first
    EXPECT_EQ(modal->Get(u"FreqRange")->ToText(), Range(0));
    // Any true value is brought to 1, here -1.
    modal->Set(u"Auto", tv::VBool(-1));
    EXPECT_EQ(modal->Get(u"Auto")->Get<tv::VBool>()->raw, 1);
}

TEST_F(ModalBlocks, TheRangeSurvivesSaveAndLoad) {
    modal->Set(u"FreqRange", Range(4));
    rig::Instance& loaded = rig_.SaveAndOpen(*modal);
    // The text is worked out from a channel's rate, so the opened component needs the channels
    // before its range can be read.
    PushChannels(loaded);
    EXPECT_EQ(loaded.Get(u"FreqRange")->ToText(), Range(4));

    // A stored index outside the list makes the range unreadable.
    tv::PropertyStream odd;
    modal->Scheme().Save(odd);
    // The entry is found by its stored name. If that name changed, nothing would be replaced, the
    // range would stay readable and the last check would fail.
    for (auto& item : odd.entries)
        if (item.name == QStringLiteral("Частотный диапазон")) item.value = tv::Variant(std::int32_t{7});
    rig::Instance& opened = rig_.MakeFromExchange(u"JOV.PrqsAnalysis.1", odd);
    PushChannels(opened);
    EXPECT_FALSE(opened.Get(u"FreqRange").has_value());
}

}  // namespace
