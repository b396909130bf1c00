// The cross-correlation and the harmonic distortion against scripted unit programs in place of their own: the
// parameters they write and when, the texts of their settings, the blocks they hand on or drop, their labels and gates,
// the distortion channel's reference and what they keep on saving. The scripted programs take the real ones' names,
// so this runs apart.
#include "tests/components/channels/scripted_program.h"

#include "platform/automation/prop_exchange.h"
#include "suite/server/server.h"

namespace {

using scripted::Counting;
using scripted::Write;
using scripted::Writes;
using tv::units::UnitResult;

// TakeWrites gives the parameter writes as pairs of number and value and empties the record. Hand
// lays out unit results, and Refresh lets the component pick them up.
class CorrBlocks : public scripted::ScriptedTest<> {
protected:
    void SetUp() override { Start({"CrossCorrelation", "HarmonicDistortion"}); }

    // A component with three channels listed; the third has id 0.
    rig::Instance& Make(const char* progId) {
        rig::Instance& c = rig_.Make(QString::fromUtf8(progId));
        List(c, {{11, "Канал 1"}, {12, "Канал 2"}, {0, "Нулевой"}});
        return c;
    }
    static void List(rig::Instance& c, std::vector<std::pair<std::int32_t, const char*>> channels) {
        // The old list goes first, so a call replaces the channels. Their order matters: a choice
        // is kept as a zero-based position, 0 for the first channel and 2 for the third.
        c.Call(u"removeAllChannels");
        for (const auto& [id, name] : channels)
            c.Call(u"fillChannels", {id, QString::fromUtf8(name), QStringLiteral("В"), 25000.0f, 0.1f, 0});
    }
    static void Choose(rig::Instance& c, std::int32_t pin, const char* text) {
        c.SendInt(pin, 0, jov::kind::kLabelledText, QString::fromUtf8(text));
    }
};

// --- Cross-correlation ----------------------------------------------------------------------------------------------

TEST_F(CorrBlocks, CorrelationWritesItsBlockAfterThePauseAndRewritesItOnEverySetting) {
    rig::Instance& c = Make("JOV.Corr.1");
    Choose(c, 2, "канал 2;");  // no unit control yet: only stored
    c.Set(u"Length", QStringLiteral("4096 точек"));
    c.Set(u"Decimation", QStringLiteral("100"));
    c.Set(u"Inversion", tv::VBool(true));
    rig_.Run(true);
    EXPECT_TRUE(TakeWrites().empty());
    rig_.Wait(1000);
    // 4096 points go out as 8192, twice the length, in parameter 11. Decimation 100 is 10 to the
    // power 2 and goes out as 2 in parameter 3. Parameters 5 and 6 hold the default limits, 1000
    // and 10.
    const Writes start = {{0, 0},  {1, 1},     {2, 1},  {3, 2},  {4, 0},   {5, 1000}, {6, 10},
                          {10, 1}, {11, 8192}, {12, 0}, {13, 0}, {14, -1}, {255, 0},  {17, 0}};
    EXPECT_EQ(TakeWrites(), start);

    // A setting rewrites the whole block; the switch alone writes only itself.
    c.Set(u"FreqFNCH", 500.0f);
    // The first seven writes are parameters 0 to 6 in order, so index 6 is parameter 6. The last
    // write, {17, 0}, belongs to the start only and is taken off.
    Writes rewrite = start;
    rewrite[6] = {6, 500};
    rewrite.pop_back();
    EXPECT_EQ(TakeWrites(), rewrite);
    // On and off are two parameter numbers, both written with 0: 127 switches off, and the 1 on
    // pin 5 switches on again with 255.
    c.Set(u"Activate", tv::VBool(false));
    c.SendInt(5, 1);
    EXPECT_EQ(TakeWrites(), (Writes{{127, 0}, {255, 0}}));
}

TEST_F(CorrBlocks, CorrelationTextsMapToExponentsAndBack) {
    rig::Instance& c = Make("JOV.Corr.1");
    // Texts outside the known ones are not refused but read back as a known one: 100 points as
    // 65536, decimation 50 as 100, a word or a negative number as 1. FreqRange reads back empty.
    const struct {
        const char16_t* property;
        const char* set;
        const char* read;
    } table[] = {
        {u"Length", "128 точек", "128 точек"},
        {u"Length", "32768 точек", "32768 точек"},
        {u"Length", "100 точек", "65536 точек"},
        {u"Decimation", "100", "100"},
        {u"Decimation", "50", "100"},
        {u"Decimation", "1", "1"},
        {u"Decimation", "не число", "1"},
        {u"Decimation", "-10", "1"},
        {u"FreqRange", "любой", ""},
    };
    for (const auto& row : table) {
        c.Set(row.property, QString::fromUtf8(row.set));
        EXPECT_EQ(c.Get(row.property)->ToText(), QString::fromUtf8(row.read)) << row.set;
    }
    // Flags keep the 16-bit boolean as it came.
    c.Set(u"Compensation", tv::VBool::FromRaw(5));
    EXPECT_EQ(c.Get(u"Compensation")->Get<tv::VBool>()->raw, 5);
}

TEST_F(CorrBlocks, CorrelationBlocksGoByKindWithTheirLabelsWhileSwitchedOnAndRunning) {
    rig::Instance& c = Make("JOV.Corr.1");
    // The empty part between the two semicolons is skipped, which makes the last word the second
    // entry and the label of pin 4.
    c.Set(u"sHelpString", QStringLiteral("Функция;;Задержки"));
    rig_.Run(true);
    rig_.Wait(1000);
    // The kind of a result picks its output: 9 goes to pin 3, 8 to pin 4 and 3 to pin 7. Different
    // lengths tell the blocks apart.
    Hand({UnitResult::Floats(9, Counting(5)), UnitResult::Floats(8, Counting(6)), UnitResult::Floats(3, Counting(7))});
    Refresh();
    ASSERT_NE(c.Last(3), nullptr);
    EXPECT_EQ(c.Last(3)->Floats(), Counting(5));
    EXPECT_EQ(c.Last(3)->label, QStringLiteral("Функция"));
    EXPECT_EQ(c.Last(3)->kind, jov::kind::kFloatArray);
    EXPECT_EQ(c.Last(4)->Floats(), Counting(6));
    EXPECT_EQ(c.Last(4)->label, QStringLiteral("Задержки"));
    EXPECT_EQ(c.Last(7)->Floats(), Counting(7));
    EXPECT_EQ(c.Last(7)->label, QStringLiteral("Функция;;Задержки"));  // no third entry: the whole text

    // A block longer than the buffers is cut to them.
    Hand({UnitResult::Floats(9, Counting(500001))});
    Refresh();
    EXPECT_EQ(c.Last(3)->count, 500000);
    EXPECT_EQ(c.Last(3)->Floats().back(), 499999.0f);

    // The two gates are tried one at a time: switched off while running, then switched on while
    // stopped. Pin 3 stays at two sends, the first block and the cut one.
    c.SendInt(5, 0);
    Hand({UnitResult::Floats(9, Counting(2))});
    Refresh();
    rig_.Run(false);
    c.SendInt(5, 1);
    Hand({UnitResult::Floats(9, Counting(2))});
    Refresh();
    EXPECT_EQ(c.SentOn(3).size(), 2u);
}

TEST_F(CorrBlocks, CorrelationSettingsStartFromTheirDefaultsAndSurviveSaveAndLoad) {
    rig::Instance& c = Make("JOV.Corr.1");
    EXPECT_EQ(c.Get(u"Average")->ToFloat(), 1.0f);
    EXPECT_EQ(c.Get(u"Length")->ToText(), QStringLiteral("128 точек"));
    EXPECT_EQ(c.Get(u"Filter")->ToBool(), false);
    EXPECT_EQ(c.Get(u"FreqFNCH")->ToFloat(), 10.0f);
    EXPECT_EQ(c.Get(u"FreqFVCH")->ToFloat(), 1000.0f);
    EXPECT_EQ(c.Get(u"Activate")->ToBool(), true);
    EXPECT_EQ(c.Get(u"queue")->ToInt32(), 20);

    c.Set(u"Average", 4.0f);
    c.Set(u"Length", QStringLiteral("1024 точек"));
    c.Set(u"Decimation", QStringLiteral("1000"));
    c.Set(u"Filter", tv::VBool(true));
    c.Set(u"FreqFVCH", 20.0f);
    c.Set(u"Activate", tv::VBool(false));
    Choose(c, 1, "Канал 2;");
    rig::Instance& loaded = rig_.SaveAndOpen(c);
    EXPECT_EQ(loaded.Get(u"Average")->ToFloat(), 4.0f);
    EXPECT_EQ(loaded.Get(u"Length")->ToText(), QStringLiteral("1024 точек"));
    EXPECT_EQ(loaded.Get(u"Decimation")->ToText(), QStringLiteral("1000"));
    EXPECT_EQ(loaded.Get(u"Filter")->ToBool(), true);
    EXPECT_EQ(loaded.Get(u"FreqFVCH")->ToFloat(), 20.0f);
    EXPECT_EQ(loaded.Get(u"Activate")->ToBool(), false);
    // The original goes before the run, so that the writes taken are the loaded component's alone.
    rig_.Destroy(&c);
    rig_.Run(true);
    rig_.Wait(1000);
    const Writes writes = TakeWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), (Write{0, 1}));
    // As in the start block, the switch is the last write but one; 127 shows that the stored off
    // state took effect.
    EXPECT_EQ(writes[writes.size() - 2], (Write{127, 0}));
}

// --- Harmonic distortion --------------------------------------------------------------------------------------------

TEST_F(CorrBlocks, DistortionWritesItsBlockWithAChannelOfTheListAndGatesItsOutputs) {
    rig::Instance& d = Make("JOV.HarmDist.1");
    d.Set(u"AverageTime", 2.5f);
    d.Set(u"CalcType", QStringLiteral("Логарифмический"));
    // Position 2, only stored while stopped; in a list of two it names no channel.
    Choose(d, 1, "Нулевой;");
    List(d, {{11, "Канал 1"}, {12, "Канал 2"}});
    rig_.Run(true);
    // No wait comes before this check: the distortion writes at the run start, without the
    // correlation's pause. The missing position 2 goes out as 0 in parameter 0, and the averaging
    // time as 2.5 in parameter 3.
    EXPECT_EQ(TakeWrites(), (Writes{{0, 0}, {1, 1}, {2, 0}, {3, 2.5}}));

    // The rig links pin 2, so the gate waits for it.
    Hand({UnitResult::Floats(0, std::vector<float>{0.5f, 1.5f})});
    Refresh();
    EXPECT_EQ(d.Last(3), nullptr);
    d.SendInt(2, 1);
    d.Set(u"sHelpString", QStringLiteral("Гармоники;Коэффициент"));
    // One value or three are no result.
    Hand({UnitResult::Floats(0, std::vector<float>{0.5f, 1.5f}), UnitResult::Floats(0, std::vector<float>{7.0f}),
          UnitResult::Floats(0, std::vector<float>{1, 2, 3})});
    Refresh();
    ASSERT_EQ(d.SentOn(3).size(), 1u);
    EXPECT_EQ(d.Last(3)->AsFloat(), 0.5f);
    EXPECT_EQ(d.Last(4)->AsFloat(), 1.5f);
    EXPECT_EQ(d.Last(4)->label, QStringLiteral("Гармоники;Коэффициент"));
    EXPECT_EQ(d.Last(4)->kind, jov::kind::kFloat);

    // Unlinked, the gate opens at the run start.
    rig_.Run(false);
    rig_.Destroy(&d);
    rig::Instance& free = Make("JOV.HarmDist.1");
    // The link has to go before the run starts, since the gate is set at that moment; no value is
    // sent to pin 2 here.
    free.Unlink(2);
    rig_.Run(true);
    Hand({UnitResult::Floats(0, std::vector<float>{0.25f, 0.75f})});
    Refresh();
    ASSERT_NE(free.Last(4), nullptr);
    EXPECT_EQ(free.Last(4)->AsFloat(), 0.75f);
}

TEST_F(CorrBlocks, DistortionSendsItsChannelByNameHalfASecondAfterTheStart) {
    rig::Instance& d = Make("JOV.HarmDist.1");
    List(d, {{11, "Канал 1"}, {12, "Канал 2"}});
    rig_.Run(true);
    rig_.Wait(400);
    EXPECT_EQ(d.Last(5), nullptr);
    rig_.Wait(200);
    ASSERT_NE(d.Last(5), nullptr);
    EXPECT_EQ(d.Last(5)->AsInt(), 0);  // the server has no such channel yet
    EXPECT_EQ(d.Last(5)->label, QStringLiteral("КНИ Канал 1;"));

    // The name looked up is the prefix КНИ, a space and the chosen channel's name. The new list
    // holds it for the second channel, so id 77 goes out instead of 0.
    List(d, {{11, "Канал 1"}, {12, "Канал 2"}, {77, "КНИ Канал 2"}});
    Choose(d, 1, "Канал 2;");
    rig_.Wait(600);
    EXPECT_EQ(d.Last(5)->AsInt(), 77);
    EXPECT_EQ(d.Last(5)->label, QStringLiteral("КНИ Канал 2;"));
    EXPECT_EQ(d.SentOn(5).size(), 2u);
}

TEST_F(CorrBlocks, DistortionTextsMapToCodes) {
    rig::Instance& d = Make("JOV.HarmDist.1");
    const auto channel = tv::server::Server::Instance().ChannelAt(0);
    ASSERT_NE(channel, nullptr);
    const double f = channel->Spec().rate;
    // The accepted texts are the rate divided by 1 to 10,000, printed with three decimals: a rate
    // of 25,000 would give 25000.000 down to 2.500.
    QStringList ranges;
    for (double divisor : {1.0, 10.0, 100.0, 1000.0, 10000.0})
        ranges.push_back(QString::asprintf("%.3f", f / divisor));
    for (const QString& text : ranges) {
        d.Set(u"FreqRange", text);
        EXPECT_EQ(d.Get(u"FreqRange")->ToText(), text);
    }
    d.Set(u"FreqRange", QStringLiteral("1.0"));
    EXPECT_EQ(d.Get(u"FreqRange")->ToText(), ranges.front());
    // Only the exact word Linear gives the linear type: case matters, and the Russian word reads
    // back as logarithmic too.
    const std::pair<const char*, const char*> types[] = {
        {"Linear", "Linear"}, {"Линейный", "Logarithmic (dB)"}, {"linear", "Logarithmic (dB)"}};
    for (const auto& [set, read] : types) {
        d.Set(u"CalcType", QString::fromUtf8(set));
        EXPECT_EQ(d.Get(u"CalcType")->ToText(), QString::fromUtf8(read)) << set;
    }
}

}  // namespace
