// The cross narrow-band and cross fractional-octave spectra against a scripted unit program in place of their own:
// the parameters they write and when, the texts of their settings, and how result blocks are routed, cut or dropped.
// The scripted program takes the real ones' names, so this runs apart.
#include "tests/components/channels/channels_fixture.h"
#include "tests/components/channels/scripted_program.h"

namespace {

using scripted::Counting;
using scripted::Write;
using scripted::Writes;
using tv::units::UnitResult;

class CrossBlocks : public scripted::ScriptedTest<channels_test::ChannelsTest> {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        Start({"CrossSpectrum", "CrossOctaveSpectrum"});
    }
    rig::Instance& Spectrum(const char* progId) {
        rig::Instance& c = Make(progId);
        PushChannels(c);
        return c;
    }
    // The blocks handed out and delivered.
    void HandOut(std::vector<UnitResult> blocks) {
        Hand(std::move(blocks));
        Refresh();
    }
    void ChooseBoth(rig::Instance& c, std::int32_t first, std::int32_t second) {
        c.SendInt(1, 0, jov::kind::kLabelledText, server_.GetChannelName(first) + u';');
        c.SendInt(2, 0, jov::kind::kLabelledText, server_.GetChannelName(second) + u';');
    }
};

constexpr std::int32_t kSpectrumPin = 5, kRealPin = 6, kImaginaryPin = 7, kPhasePin = 8, kCoherencePin = 9;

TEST_F(CrossBlocks, NarrowBandWritesItsBlockAtTheStartAndEachSettingWhileRunning) {
    rig::Instance& c = Spectrum("JOV.VSpectr.1");
    c.Set(u"FreqResolution", 10);
    EXPECT_EQ(c.Get(u"FreqResolution")->ToInt32(), 50);
    c.Set(u"AverageTime", 5000.0f);
    EXPECT_EQ(c.Get(u"AverageTime")->ToFloat(), 1000.0f);
    c.Set(u"FunctionType", QStringLiteral("Хэмминга"));
    c.Set(u"CalcFase", tv::VBool(true));
    ChooseBoth(c, 2, 1);
    EXPECT_TRUE(TakeWrites().empty());  // stopped: only stored
    rig_.Run(true);
    const Writes start = {{12, 0, {}},  {0, 2, {}},  {1, 1, {}},  {2, 0, {}},   {3, 1000, {}}, {4, 1, {}},
                          {5, 2, {}},   {6, 2, {}},  {7, 0, {}},  {8, 100, {}}, {14, 0, {}},   {15, 0, {}},
                          {16, -1, {}}, {17, 0, {}}, {18, 0, {}}, {127, 0, {}}};
    EXPECT_EQ(TakeWrites(), start);

    c.Set(u"FreqResolution", 30000);
    c.Set(u"AverageTime", 0.01f);
    c.Set(u"CalcPereh", tv::VBool(true));
    c.Set(u"Activate", tv::VBool(true));
    c.SendInt(3, 0);
    c.SendInt(2, 0, jov::kind::kLabelledText, server_.GetChannelName(0) + u';');
    c.SendInt(2, 0, jov::kind::kLabelledText, QStringLiteral(";"));  // no name: nothing written
    c.Set(u"FileName", QStringLiteral("/tmp/взаимный"));
    c.SendInt(4, 1);
    const Writes live = {{8, 50000, {}},
                         {3, 0.1f, {}},
                         {18, -1, {}},
                         {255, 0, {}},
                         {127, 0, {}},
                         {1, 0, {}},
                         {19, 0, QStringLiteral("/tmp/взаимный.dtu")}};
    EXPECT_EQ(TakeWrites(), live);
    EXPECT_EQ(c.Get(u"FreqResolution")->ToInt32(), 25000);
}

TEST_F(CrossBlocks, TextsMapToCodesAndBack) {
    rig::Instance& narrow = Spectrum("JOV.VSpectr.1");
    rig::Instance& octave = Spectrum("JOV.DVSpectr.1");
    const struct {
        rig::Instance* c;
        const char16_t* property;
        const char* set;
        const char* read;
    } table[] = {
        {&narrow, u"FunctionType", "Барлета", "Барлета"},
        {&narrow, u"FunctionType", "Блэкмана стд.", "Блэкмана стд."},
        {&narrow, u"FunctionType", "Кайзера", "Блэкмана стд."},
        {&narrow, u"CalcType", "Интегрирование", "Интегрирование"},
        {&narrow, u"CalcType", "Тройное", "Дв. интегрирование"},
        {&narrow, u"AverageType", "линейное", "Экспоненциальное"},
        {&narrow, u"AnalysisType", "Быстрое ПФ", "Быстрое ПФ"},
        {&narrow, u"AnalysisType", "ПФ", "Дискретное ПФ"},
        // The ranges are halves of the rate of server channel 0 over powers of ten; an unknown text is the first.
        {&narrow, u"FreqRange", "25.000", "25.000"},
        {&narrow, u"FreqRange", "25", "2500.000"},
        {&octave, u"Type", "1/12-октавный", "1/12-октавный"},
        {&octave, u"Type", "1/6-октавный", "1/24-октавный"},
        {&octave, u"SpectrView", "дБ", "Логарифмическое (дБ)"},
    };
    ASSERT_EQ(server_.GetChannelFrequency(0), 5000.0);
    for (const auto& row : table) {
        row.c->Set(row.property, QString::fromUtf8(row.set));
        EXPECT_EQ(row.c->Get(row.property)->ToText(), QString::fromUtf8(row.read)) << row.set;
    }
    // Flags keep the boolean as it came but read back as 1.
    narrow.Set(u"CalcKoef", tv::VBool(true));
    EXPECT_EQ(narrow.Get(u"CalcKoef")->Get<tv::VBool>()->raw, 1);
    EXPECT_EQ(octave.Get(u"CalcRe")->Get<tv::VBool>()->raw, 1);
    EXPECT_EQ(narrow.Get(u"UsredType")->ToText(), QStringLiteral("Экспоненциальное"));
}

TEST_F(CrossBlocks, NarrowBandSendsEachKindOnItsPinWithItsLabel) {
    rig::Instance& c = Spectrum("JOV.VSpectr.1");
    c.Set(u"sHelpString", QStringLiteral("a;b;c;;d;e;f;g"));
    rig_.Run(true);
    c.Set(u"Activate", tv::VBool(true));
    const struct {
        std::int32_t kind, pin;
        const char* label;
    } routes[] = {{0, 11, "g"}, {1, 5, "a"}, {2, 6, "b"},  {3, 7, "c"},
                  {4, 8, "d"},  {5, 9, "e"}, {6, 10, "f"}, {7, 12, "g"}};
    std::vector<UnitResult> blocks;
    for (const auto& r : routes)
        blocks.push_back(UnitResult::Floats(r.kind, Counting(10, static_cast<float>(r.kind))));
    blocks.push_back(UnitResult::Floats(8, Counting(10)));  // a kind beyond the table
    HandOut(std::move(blocks));
    for (const auto& r : routes) {
        SCOPED_TRACE(r.kind);
        ASSERT_EQ(c.SentOn(r.pin).size(), 1u);
        EXPECT_EQ(c.Last(r.pin)->Floats(), Counting(10, static_cast<float>(r.kind)));
        EXPECT_EQ(c.Last(r.pin)->label, QString::fromUtf8(r.label));
        EXPECT_EQ(c.Last(r.pin)->kind, jov::kind::kFloatArray);
    }

    // The largest block fills its buffer; a block read while switched off is dropped, not sent later.
    HandOut({UnitResult::Floats(3, Counting(1024)), UnitResult::Floats(1, Counting(50000))});
    EXPECT_EQ(c.Last(kImaginaryPin)->count, 1024);
    EXPECT_EQ(c.Last(kSpectrumPin)->count, 50000);
    EXPECT_EQ(c.Last(kSpectrumPin)->Floats().back(), 49999.0f);
    c.SendInt(3, 0);
    HandOut({UnitResult::Floats(1, Counting(5, 100))});
    c.SendInt(3, 1);
    HandOut({UnitResult::Floats(1, Counting(5, 200))});
    ASSERT_EQ(c.SentOn(kSpectrumPin).size(), 3u);
    EXPECT_EQ(c.Last(kSpectrumPin)->Floats(), Counting(5, 200));
}

TEST_F(CrossBlocks, OctaveWritesItsBlockAtTheStartAndEachSettingWhileRunning) {
    rig::Instance& c = Spectrum("JOV.DVSpectr.1");
    c.SendInt(3, 0);  // no unit yet: nothing to write to
    c.Set(u"AverageTime", 500.0f);
    c.Set(u"CalcIm", tv::VBool(false));
    ChooseBoth(c, 1, 3);
    rig_.Run(true);
    const Writes start = {{5, 0, {}},  {0, 1, {}},  {1, 3, {}},  {2, 100, {}}, {11, 1, {}}, {12, 0, {}},
                          {13, 1, {}}, {14, 0, {}}, {15, 1, {}}, {16, 1, {}},  {127, 0, {}}};
    EXPECT_EQ(TakeWrites(), start);
    c.Set(u"Type", QStringLiteral("1/1-октавный"));
    c.Set(u"AverageTime", 0.05f);
    EXPECT_EQ(TakeWrites(), (Writes{{11, 0, {}}, {2, 0.1f, {}}}));
    c.SendInt(3, 1);
    EXPECT_EQ(TakeWrites(), (Writes{{255, 0, {}}}));
}

TEST_F(CrossBlocks, OctaveSplitsABlockIntoSixEqualSections) {
    rig::Instance& c = Spectrum("JOV.DVSpectr.1");
    c.Set(u"sHelpString", QStringLiteral("S;Re;Im;F;K;R"));
    rig_.Run(true);
    const auto section = [](const std::vector<float>& all, std::size_t n, std::size_t l) {
        return std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(n * l),
                                  all.begin() + static_cast<std::ptrdiff_t>((n + 1) * l));
    };
    const struct {
        std::int32_t pin;
        std::size_t section;
        const char* label;
    } pins[] = {{10, 0, "R"},        {kSpectrumPin, 1, "S"}, {kRealPin, 2, "Re"}, {kImaginaryPin, 3, "Im"},
                {kPhasePin, 4, "F"}, {kCoherencePin, 5, "K"}};
    // 6 x 31 values, then 100 of which the last 4 are left over.
    for (const std::size_t n : {std::size_t{186}, std::size_t{100}}) {
        SCOPED_TRACE(n);
        const std::vector<float> all = Counting(n);
        HandOut({UnitResult::Floats(0, all)});
        for (const auto& p : pins) {
            ASSERT_NE(c.Last(p.pin), nullptr) << p.pin;
            EXPECT_EQ(c.Last(p.pin)->Floats(), section(all, p.section, n / 6)) << p.pin;
            EXPECT_EQ(c.Last(p.pin)->label, QString::fromUtf8(p.label));
        }
    }
    // A section not wanted is not sent, and the others keep their places.
    c.Set(u"CalcRe", tv::VBool(false));
    HandOut({UnitResult::Floats(7, Counting(60))});
    EXPECT_EQ(c.SentOn(kRealPin).size(), 2u);
    EXPECT_EQ(c.Last(kImaginaryPin)->Floats(), Counting(10, 30));
    // Too short for a value per section: nothing. Too long: cut to the read area, so 408 values a section at most.
    HandOut({UnitResult::Floats(0, Counting(5))});
    EXPECT_EQ(c.SentOn(kSpectrumPin).size(), 3u);
    HandOut({UnitResult::Floats(0, Counting(3000))});
    ASSERT_EQ(c.SentOn(kSpectrumPin).size(), 4u);
    EXPECT_EQ(c.Last(kCoherencePin)->Floats(), Counting(408, 5 * 408));
}

}  // namespace
