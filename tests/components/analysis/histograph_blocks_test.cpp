// The histogram against a scripted unit program in place of its own: the settings it writes at a start and while
// running, the blocks it hands on, caps or drops, the result path it hands over, and a lost program started again.
// The scripted program takes the real one's name, so this runs apart.
#include "tests/components/channels/scripted_program.h"

namespace {

using scripted::Counting;
using scripted::Script;
using scripted::Write;
using scripted::Writes;
using tv::units::BlockType;
using tv::units::UnitResult;

constexpr std::int32_t kChannelPin = 1, kOnOffPin = 2, kRecordPin = 3, kValuesPin = 4, kNormalPin = 5, kHarmonicPin = 6,
                       kChiSquarePin = 7, kAbscissaPin = 8, kMeanPin = 9, kLastStatisticPin = 21;
constexpr std::int32_t kCapacity = 500000;

class HistographBlocks : public scripted::ScriptedTest<> {
protected:
    void SetUp() override {
        Start({"Histogram"});
        QString error;
        histogram = rig_.Create(u"JOV.Histograph.1", false, &error);
        ASSERT_NE(histogram, nullptr) << error.toStdString();
        histogram->Call(u"removeAllChannels");
        const std::pair<std::int32_t, const char*> channels[] = {{11, "Первый"}, {12, "Второй"}};
        for (const auto& [id, name] : channels)
            histogram->Call(u"fillChannels", {id, QString::fromUtf8(name), QStringLiteral("В"), 25000.0f, 0.1f, 0});
    }

    void Choose(const QString& text) { histogram->SendInt(kChannelPin, 0, jov::kind::kLabelledText, text); }

    rig::Instance* histogram = nullptr;
};

TEST_F(HistographBlocks, AStartWritesEverySettingThenTheSwitch) {
    histogram->Set(u"CalcMode", QStringLiteral("По разрядам"));
    histogram->Set(u"ColumnWidth", 0.25f);
    histogram->Set(u"CalcType", QStringLiteral("Плотность вероятности"));
    histogram->Set(u"Interval", 2.5f);
    histogram->Set(u"AverageTime", 4.0f);
    histogram->Set(u"CalcNormal", tv::VBool(true));
    histogram->Set(u"CalcHiSquare", tv::VBool(true));
    histogram->Set(u"HiSquareNumber", 3);
    Choose(QStringLiteral("второй;"));  // names match without case
    EXPECT_TRUE(TakeWrites().empty());  // stopped: only stored
    rig_.Run(true);
    // A true normal flag is written as 1, a true chi-square flag as the -1 it came as.
    const Writes start = {{0, 1, {}}, {1, 0.25, {}}, {2, 12, {}}, {3, 1, {}}, {4, 2.5, {}}, {5, 4, {}},
                          {6, 1, {}}, {7, 0, {}},    {8, -1, {}}, {9, 3, {}}, {255, 0, {}}};
    EXPECT_EQ(TakeWrites(), start);
    EXPECT_EQ(histogram->Get(u"CalcHiSquare")->Get<tv::VBool>()->raw, 1);

    // While running each change is written at once; an empty channel text forgets the channel silently.
    histogram->Set(u"ColumnWidth", 0.5f);
    histogram->Set(u"CalcHarmonic", tv::VBool(true));
    histogram->SendInt(kOnOffPin, 0);
    Choose(QStringLiteral("Первый;"));
    Choose(QStringLiteral(";"));
    histogram->Set(u"Activate", tv::VBool(true));
    histogram->Set(u"FileName", QStringLiteral("x"));
    const Writes live = {{1, 0.5, {}}, {7, 1, {}}, {127, 0, {}}, {2, 11, {}}, {255, 0, {}}};
    EXPECT_EQ(TakeWrites(), live);

    // The next start has the channel forgotten and the switch as last set.
    histogram->SendInt(kOnOffPin, 0);
    rig_.Run(false);
    TakeWrites();
    rig_.Run(true);
    const Writes again = TakeWrites();
    ASSERT_EQ(again.size(), 11u);
    EXPECT_EQ(again[2], (Write{2, 0, {}}));
    EXPECT_EQ(again.back(), (Write{127, 0, {}}));
}

TEST_F(HistographBlocks, TextsMapToCodesAndBack) {
    const struct {
        const char16_t* property;
        const char* set;
        const char* read;
    } table[] = {
        {u"CalcMode", "По напряжению", "По напряжению"},
        {u"CalcMode", "что-то", "По разрядам"},
        {u"CalcType", "Гистограмма", "Гистограмма"},
        {u"CalcType", "Плотность вероятности", "Плотность вероятности"},
        {u"CalcType", "гистограмма", "Вероятность"},
    };
    for (const auto& row : table) {
        histogram->Set(row.property, QString::fromUtf8(row.set));
        EXPECT_EQ(histogram->Get(row.property)->ToText(), QString::fromUtf8(row.read)) << row.set;
    }
}

TEST_F(HistographBlocks, EachKindGoesToItsPinsAndOthersAreDropped) {
    rig_.Run(true);
    std::vector<std::uint8_t> twelveBytes(12, 0);
    Hand({
        UnitResult::Floats(0, Counting(4, 10)), UnitResult::Floats(1, Counting(4, 20)),
        UnitResult::Floats(2, Counting(4, 30)), UnitResult::Floats(3, Counting(4, 40)),
        UnitResult::Floats(4, Counting(4, 50)), UnitResult::Floats(5, Counting(13, 1)),
        UnitResult::Floats(6, Counting(4)),                         // a kind nobody reads
        UnitResult::Text(1, QStringLiteral("нет")),                 // not an array
        UnitResult::Raw(BlockType::FloatArray, 1, twelveBytes, 2),  // more bytes than its count
        UnitResult::Raw(BlockType::Int32Array, 1, twelveBytes, 3),  // not floats
        UnitResult::Floats(1, {}),                                  // empty
    });
    Refresh();
    const std::pair<std::int32_t, float> arrays[] = {
        {kAbscissaPin, 10}, {kValuesPin, 20}, {kNormalPin, 30}, {kHarmonicPin, 40}, {kChiSquarePin, 50}};
    for (const auto& [pin, first] : arrays) {
        ASSERT_EQ(histogram->SentOn(pin).size(), 1u) << pin;
        EXPECT_EQ(histogram->Last(pin)->Floats(), Counting(4, first)) << pin;
        EXPECT_EQ(histogram->Last(pin)->kind, jov::kind::kFloatArray);
    }
    for (std::int32_t pin = kMeanPin; pin <= kLastStatisticPin; ++pin) {
        ASSERT_EQ(histogram->SentOn(pin).size(), 1u) << pin;
        EXPECT_EQ(histogram->Last(pin)->AsFloat(), static_cast<float>(pin - kMeanPin + 1)) << pin;
        EXPECT_EQ(histogram->Last(pin)->kind, jov::kind::kFloat);
    }
}

// Blocks larger than their destination give what fits; a short statistics block sends only what it carries.
TEST_F(HistographBlocks, BlocksAreCappedAtTheirDestination) {
    histogram->Set(u"sHelpString", QStringLiteral("гист"));
    rig_.Run(true);
    Hand({UnitResult::Floats(1, Counting(kCapacity + 1)), UnitResult::Floats(5, Counting(15, 100))});
    Refresh();
    ASSERT_NE(histogram->Last(kValuesPin), nullptr);
    EXPECT_EQ(histogram->Last(kValuesPin)->count, kCapacity);
    EXPECT_EQ(histogram->Last(kValuesPin)->Floats().back(), static_cast<float>(kCapacity - 1));
    EXPECT_EQ(histogram->Last(kValuesPin)->label, QStringLiteral("гист"));
    EXPECT_EQ(histogram->Last(kLastStatisticPin)->AsFloat(), 112.0f);
    EXPECT_EQ(histogram->Last(kLastStatisticPin)->label, QStringLiteral("гист"));

    Hand({UnitResult::Floats(5, std::vector<float>{-1, -2})});
    Refresh();
    EXPECT_EQ(histogram->SentOn(kMeanPin).size(), 2u);
    EXPECT_EQ(histogram->Last(kMeanPin + 1)->AsFloat(), -2.0f);
    EXPECT_EQ(histogram->SentOn(kMeanPin + 2).size(), 1u);
}

// A cancelled choice hands over an empty path.
TEST_F(HistographBlocks, TheRecordInputHandsOverAResultPath) {
    scripted::CheckRecordInput(
        rig_, *histogram, answers_,
        {.pin = kRecordPin, .textIndex = 10, .offered = "histogramma.dtu", .cancelled = QString()});
}

TEST_F(HistographBlocks, ALostProgramIsStartedAgainWithEverySetting) {
    histogram->Set(u"HiSquareNumber", 7);
    rig_.Run(true);
    TakeWrites();
    Script::The().Lose();
    Refresh();
    Refresh();
    EXPECT_EQ(Script::The().Starts(), 2);
    const Writes again = TakeWrites();
    ASSERT_EQ(again.size(), 11u);
    EXPECT_EQ(again[9], (Write{9, 7, {}}));
    Hand({UnitResult::Floats(1, Counting(3))});
    Refresh();
    EXPECT_NE(histogram->Last(kValuesPin), nullptr);
}

}  // namespace
