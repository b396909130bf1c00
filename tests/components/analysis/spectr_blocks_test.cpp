// The fractional-octave spectrum against a scripted unit program in place of its own: the parameters it writes and
// when, the blocks it hands on or drops, the labels it gives them, what it keeps on saving, the result path it hands
// over, and a lost program started again. The scripted program takes the real one's name, so this runs apart.
#include "tests/components/channels/scripted_program.h"

#include "platform/automation/prop_exchange.h"

namespace {

using scripted::Counting;
using scripted::Script;
using scripted::Write;
using scripted::Writes;
using tv::units::UnitResult;

// The five array outputs, pins 4 to 8, follow the order in which their parts lie in a block:
// spectrum, series, maximum, minimum, mean. Pins 10 and 11 take the two single levels at its end.
constexpr std::int32_t kChannelPin = 1, kOnOffPin = 2, kRecordPin = 3, kSpectrumPin = 4, kSeriesPin = 5, kMaxPin = 6,
                       kMinPin = 7, kMeanPin = 8, kLevelPin = 10, kCorrectedPin = 11;

// Each test starts with the scripted program under the real one's name and one spectrum made on
// the rig. Tests then go two ways: settings and pin values go in and come out as parameter writes,
// or blocks handed to the script come out on the output pins.
class SpectrBlocks : public scripted::ScriptedTest<> {
protected:
    void SetUp() override {
        Start({"FractionalOctaveSpectrum"});
        spectrum = &Make();
    }

    // A spectrum with three channels listed; the third has id 0, which names that match none select.
    rig::Instance& Make() {
        // The list is emptied before it is filled, so the three channels stand at positions 0, 1
        // and 2. Expected writes to parameter 0 hold that position and not the id: "Второй" has id
        // 12 but is written as 1.
        rig::Instance& c = rig_.Make(u"JOV.SpectrMultiOct.1");
        c.Call(u"removeAllChannels");
        const std::pair<std::int32_t, const char*> channels[] = {{11, "Первый"}, {12, "Второй"}, {0, "Нулевой"}};
        for (const auto& [id, name] : channels)
            c.Call(u"fillChannels", {id, QString::fromUtf8(name), QStringLiteral("В"), 25000.0f, 0.1f, 0});
        return c;
    }
    // The number sent is 0 for every choice; the channel is picked by the name in the label, which
    // ends with a semicolon.
    static void Choose(rig::Instance& c, const QString& text) {
        c.SendInt(kChannelPin, 0, jov::kind::kLabelledText, text);
    }

    // Points to an instance the rig made. It must not be used after a test has passed it to
    // rig_.Destroy.
    rig::Instance* spectrum = nullptr;
};

// The processing code chosen before the run is in the block, before the statistics' restart and the switch.
TEST_F(SpectrBlocks, RunStartWritesTheWholeBlockAndSettingsGoLiveWhileRunning) {
    spectrum->Set(u"IntDiff", QStringLiteral("Интегрирование"));
    spectrum->Set(u"Type", QStringLiteral("1/12-октавный"));
    spectrum->Set(u"AverageTime", 2.5f);
    spectrum->Set(u"CalcType", QStringLiteral("Пиковое значение"));
    spectrum->Set(u"SpectrView", QStringLiteral("Линейное"));
    spectrum->Set(u"CalcMax", tv::VBool(true));
    spectrum->Set(u"CalcTime", 1.0f);
    spectrum->Set(u"Correction", QStringLiteral("Коррекция C"));
    Choose(*spectrum, QStringLiteral("второй;"));  // names are matched without case
    rig_.Run(true);
    // The list is compared whole and in order, so it also shows that nothing was written while the
    // settings were made before the run. Traced from the settings: channel position 1 in parameter
    // 0, AverageTime 2.5 in 1, CalcTime 1 raised to its lower bound 5 in 2, the correction code 3
    // in 15 and the processing code 3 in 14. Parameter 255 comes last because the spectrum is
    // switched on.
    const Writes start = {{0, 1, {}},  {1, 2.5, {}}, {7, 0, {}},  {9, 1, {}},  {8, 2, {}},  {10, -1, {}}, {11, 0, {}},
                          {12, 0, {}}, {2, 5, {}},   {15, 3, {}}, {14, 3, {}}, {16, 0, {}}, {255, 0, {}}};
    EXPECT_EQ(TakeWrites(), start);

    // Values out of range are limited before they are written: 1e6 becomes 100000 here, and the
    // averaging time 0.01 below becomes 0.1.
    spectrum->Set(u"CalcTime", 1e6f);
    spectrum->Set(u"AverageTime", 0.01f);
    spectrum->Set(u"Correction", QStringLiteral("Коррекция Z"));
    spectrum->Set(u"IntDiff", QStringLiteral("Дифференцирование"));
    spectrum->Set(u"Activate", tv::VBool(false));
    spectrum->SendInt(kOnOffPin, 5);
    Choose(*spectrum, QStringLiteral("Нет такого;"));
    Choose(*spectrum, QStringLiteral(";"));
    // While running, a changed setting writes just its own parameter, in the order of the calls.
    // Switching off writes 127 and switching on writes 255, both with value 0. The two channel
    // choices at the end together give one write, position 2.
    const Writes live = {{2, 100000, {}}, {1, 0.1f, {}}, {15, 0, {}}, {14, 1, {}},
                         {127, 0, {}},    {255, 0, {}},  {0, 2, {}}};
    EXPECT_EQ(TakeWrites(), live);
    ASSERT_NE(spectrum->Get(u"Activate")->Get<tv::VBool>(), nullptr);
    // The switch keeps the number that came in on the pin, so Activate reads back as a raw 5, not
    // 1. Any test for "on" must therefore not compare the raw value with 1.
    EXPECT_EQ(spectrum->Get(u"Activate")->Get<tv::VBool>()->raw, 5);
    EXPECT_EQ(spectrum->Get(u"CalcTime")->ToFloat(), 100000.0f);
    EXPECT_EQ(spectrum->Get(u"Correction")->ToText(), QStringLiteral("Без коррекции"));

    rig_.Run(false);
    spectrum->Set(u"CalcMin", tv::VBool(true));
    spectrum->SendInt(kOnOffPin, 0);
    EXPECT_TRUE(TakeWrites().empty());  // stopped: only stored
    rig_.Run(true);
    const Writes again = TakeWrites();
    ASSERT_FALSE(again.empty());
    // The start block is built from what is stored at that moment: channel position 2 outlived the
    // stop, and the 0 sent to the switch while stopped makes the block end with 127 in place of
    // 255.
    EXPECT_EQ(again.front(), (Write{0, 2, {}}));
    EXPECT_EQ(again.back(), (Write{127, 0, {}}));
}

// A text that a property does not know is neither refused nor ignored but gives a fixed entry. The
// rows share one instance, which makes this visible: "1/6-октавный" follows "1/1-октавный" and
// still reads back as "1/24-октавный".
TEST_F(SpectrBlocks, TextsMapToCodesAndBack) {
    const struct {
        const char16_t* property;
        const char* set;
        const char* read;
    } table[] = {
        {u"Type", "1/1-октавный", "1/1-октавный"},       {u"Type", "1/6-октавный", "1/24-октавный"},
        {u"CalcType", "скз", "Пиковое значение"},        {u"SpectrView", "Линейное", "Линейное"},
        {u"SpectrView", "дБ", "Логарифмическое (дБ)"},   {u"IntDiff", "Без обработки", "Без обработки"},
        {u"IntDiff", "Тройное", "Дв. интегрирование"},   {u"Correction", "Коррекция D", "Коррекция D"},
        {u"Correction", "коррекция a", "Без коррекции"},
    };
    for (const auto& row : table) {
        spectrum->Set(row.property, QString::fromUtf8(row.set));
        EXPECT_EQ(spectrum->Get(row.property)->ToText(), QString::fromUtf8(row.read)) << row.set;
    }
}

// A valid block holds 5n + 2 values: five arrays of n, then two levels. Of the first three blocks
// only the one of 152 fits, with n = 30; 151 and 1 leave no whole n and are dropped without
// stopping the blocks behind them.
TEST_F(SpectrBlocks, ABlockOfFiveArraysAndTwoLevelsIsSplitOrDropped) {
    rig_.Run(true);
    // The statistics are sent only as they are wanted.
    Hand({UnitResult::Floats(0, Counting(151)), UnitResult::Floats(0, Counting(1)),
          UnitResult::Floats(0, Counting(152))});
    Refresh();
    for (std::int32_t pin : {kMaxPin, kMinPin, kMeanPin})
        EXPECT_EQ(spectrum->Last(pin), nullptr) << pin;
    // Last gives null for a pin that has sent nothing, so this check must end the test before the
    // pointers below are used.
    ASSERT_EQ(spectrum->SentOn(kSpectrumPin).size(), 1u);
    const std::vector<float> all = Counting(152);
    // Counting runs up from 0, so a value equals its place in the block: part(2) is 60 to 89, and
    // the levels are 150 and 151.
    const auto part = [&](std::size_t n) {
        return std::vector<float>(all.begin() + 30 * n, all.begin() + 30 * n + 30);
    };
    EXPECT_EQ(spectrum->Last(kSpectrumPin)->Floats(), part(0));
    EXPECT_EQ(spectrum->Last(kSeriesPin)->Floats(), part(1));
    EXPECT_EQ(spectrum->Last(kLevelPin)->AsFloat(), 150.0f);
    EXPECT_EQ(spectrum->Last(kCorrectedPin)->AsFloat(), 151.0f);

    // The switches for the statistics act during the run, on the next block; no restart is needed.
    spectrum->Set(u"CalcMax", tv::VBool(true));
    spectrum->Set(u"CalcMin", tv::VBool(true));
    spectrum->Set(u"CalcSred", tv::VBool(true));
    Hand({UnitResult::Floats(0, all)});
    Refresh();
    EXPECT_EQ(spectrum->Last(kMaxPin)->Floats(), part(2));
    EXPECT_EQ(spectrum->Last(kMinPin)->Floats(), part(3));
    EXPECT_EQ(spectrum->Last(kMeanPin)->Floats(), part(4));
    EXPECT_EQ(spectrum->SentOn(kSpectrumPin).size(), 2u);
    EXPECT_EQ(spectrum->Last(kSpectrumPin)->kind, jov::kind::kFloatArray);
    EXPECT_EQ(spectrum->Last(kLevelPin)->kind, jov::kind::kFloat);

    // The largest block that fits the read area fills every buffer; a longer one is cut to the area and dropped.
    Hand({UnitResult::Floats(0, Counting(5 * 407 + 2)), UnitResult::Floats(0, Counting(5 * 500 + 2))});
    Refresh();
    // Both blocks have a valid 5n + 2 shape, so length alone decides. The first, of 2037 values,
    // brings the count from 2 to 3; the second, of 2502, adds nothing.
    ASSERT_EQ(spectrum->SentOn(kSpectrumPin).size(), 3u);
    EXPECT_EQ(spectrum->Last(kMeanPin)->count, 407);
    EXPECT_EQ(spectrum->Last(kMeanPin)->Floats().back(), 5 * 407 - 1.0f);
    EXPECT_EQ(spectrum->Last(kCorrectedPin)->AsFloat(), 5 * 407 + 1.0f);
}

// The help string is split at semicolons and empty parts do not count: in "Спектр;;Макс" the
// maximum takes "Макс" as the second part. The series takes the fifth part. An output without a
// part of its own gets the whole string, as the level does in every row.
TEST_F(SpectrBlocks, OutputsTakeTheirLabelsFromTheHelpString) {
    const struct {
        const char* help;
        const char* spectrum;
        const char* series;
        const char* max;
        const char* level;
    } table[] = {
        {"", "", "", "", ""},
        {"Один", "Один", "Один", "Один", "Один"},
        {"Спектр;;Макс", "Спектр", "Спектр;;Макс", "Макс", "Спектр;;Макс"},
        {"a;b;c;d;e", "a", "e", "b", "a;b;c;d;e"},
    };
    spectrum->Set(u"CalcMax", tv::VBool(true));
    rig_.Run(true);
    for (const auto& row : table) {
        SCOPED_TRACE(row.help);
        spectrum->Set(u"sHelpString", QString::fromUtf8(row.help));
        // Twelve values make arrays of two, 5 * 2 + 2. The new help string applies to this block
        // although the run started before it was set.
        Hand({UnitResult::Floats(0, Counting(12))});
        Refresh();
        EXPECT_EQ(spectrum->Last(kSpectrumPin)->label, QString::fromUtf8(row.spectrum));
        EXPECT_EQ(spectrum->Last(kSeriesPin)->label, QString::fromUtf8(row.series));
        EXPECT_EQ(spectrum->Last(kMaxPin)->label, QString::fromUtf8(row.max));
        EXPECT_EQ(spectrum->Last(kLevelPin)->label, QString::fromUtf8(row.level));
    }
}

TEST_F(SpectrBlocks, WhileSwitchedOffBlocksWaitUnread) {
    rig_.Run(true);
    spectrum->SendInt(kOnOffPin, 0);
    Hand({UnitResult::Floats(0, std::vector<float>(7, 1.0f))});
    Refresh();
    EXPECT_EQ(spectrum->Last(kSpectrumPin), nullptr);
    // Switched on, the next ready event reads the block that waited first.
    spectrum->SendInt(kOnOffPin, 1);
    Hand({UnitResult::Floats(0, std::vector<float>(7, 2.0f))});
    Refresh();
    // Two blocks were waiting but one spectrum is sent, and its value 1 comes from the older
    // block: a ready event reads one block, in order of arrival.
    ASSERT_EQ(spectrum->SentOn(kSpectrumPin).size(), 1u);
    EXPECT_EQ(spectrum->Last(kSpectrumPin)->Floats(), std::vector<float>{1.0f});
}

TEST_F(SpectrBlocks, SettingsSurviveSaveAndLoad) {
    spectrum->Set(u"AverageTime", 7.0f);
    spectrum->Set(u"Type", QStringLiteral("1/1-октавный"));
    spectrum->Set(u"CalcType", QStringLiteral("Пиковое значение"));
    spectrum->Set(u"Activate", tv::VBool(false));
    Choose(*spectrum, QStringLiteral("Второй;"));
    // The exchange leaves these out; the project file keeps them by name.
    spectrum->Set(u"SpectrView", QStringLiteral("Линейное"));
    spectrum->Set(u"CalcTime", 50.0f);
    rig::Instance& loaded = rig_.SaveAndOpen(*spectrum);
    EXPECT_EQ(loaded.Get(u"AverageTime")->ToFloat(), 7.0f);
    EXPECT_EQ(loaded.Get(u"Type")->ToText(), QStringLiteral("1/1-октавный"));
    EXPECT_EQ(loaded.Get(u"CalcType")->ToText(), QStringLiteral("Пиковое значение"));
    EXPECT_EQ(loaded.Get(u"Activate")->ToBool(), false);
    EXPECT_EQ(loaded.Get(u"SpectrView")->ToText(), QStringLiteral("Линейное"));
    EXPECT_EQ(loaded.Get(u"CalcTime")->ToFloat(), 50.0f);
    EXPECT_EQ(loaded.Get(u"queue")->ToInt32(), 15);
    // The original must go before the run starts. Both instances would otherwise write their start
    // blocks into the one shared script, and the first and last write could not be laid to the
    // loaded one.
    rig_.Destroy(spectrum);
    rig_.Run(true);
    const Writes writes = TakeWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), (Write{0, 1, {}}));
    EXPECT_EQ(writes.back(), (Write{127, 0, {}}));
}

// A cancelled choice hands over an empty path.
TEST_F(SpectrBlocks, TheRecordInputHandsOverAResultPath) {
    // The shared check is told what is particular to this component: the pin that asks for a
    // record and the parameter, 13, whose text receives the path.
    scripted::CheckRecordInput(rig_, *spectrum, answers_, {.pin = kRecordPin, .textIndex = 13, .cancelled = QString()});
}

TEST_F(SpectrBlocks, ALostProgramStartsAgainWithTheWholeBlock) {
    spectrum->Set(u"AverageTime", 3.0f);
    rig_.Run(true);
    // Drops the first start block, so that the writes examined below can come only from the
    // program started again.
    TakeWrites();
    Script::The().Lose();
    Refresh();
    Refresh();
    const Writes writes = TakeWrites();
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[1], (Write{1, 3, {}}));
    EXPECT_EQ(writes.back(), (Write{255, 0, {}}));
    // A block of the smallest full shape, one value per array, shows that the output of the new
    // program reaches the pins as well, not only that parameters reach the program.
    Hand({UnitResult::Floats(0, Counting(7))});
    Refresh();
    EXPECT_EQ(spectrum->SentOn(kSpectrumPin).size(), 1u);
}

}  // namespace
