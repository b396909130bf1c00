// The array makers: numbers, texts and times collected into growing or windowed arrays.
#include "platform/window/clock.h"
#include "tests/components/array/text/text_fixture.h"

#include <algorithm>
#include <bit>
#include <utility>

using namespace array_test;
using namespace text_array_test;

namespace {

constexpr char kNumbers[] = "JOV.ArrayMaker.1";
constexpr char kTexts[] = "JOV.ArrayMakerStr.1";
constexpr char kDates[] = "JOV.ArrayMakerDate.1";
enum Pin { kInput = 1, kOutput, kReset, kSize };

class MakersTest : public ArrayTest {};

TEST_F(MakersTest, NumbersGrowToTheTopLimitThenSlide) {
    rig::Instance& maker = Make(kNumbers);
    ASSERT_EQ(maker.Pins().size(), 5u);
    EXPECT_EQ(maker.Pins()[1].type, jov::PinType::OUT_PARRAY);
    // The limit starts at the buffer's size, and reading it changes nothing.
    EXPECT_EQ(maker.Get(u"TopLimit")->ToInt32(), 500000);
    EXPECT_EQ(maker.Get(u"TopLimit")->ToInt32(), 500000);
    maker.Send(kInput, 8);
    EXPECT_EQ(LastFloats(maker, kOutput), (Floats{8}));
    maker.Call(u"ClearArray");
    maker.ClearSent();
    maker.Set(u"TopLimit", tv::Variant(3));
    const std::vector<Floats> expected{{1}, {1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        maker.Send(kInput, static_cast<float>(i + 1));
        EXPECT_EQ(LastFloats(maker, kOutput), expected[i]) << "after " << i + 1;
    }
    EXPECT_EQ(maker.Get(u"ArraySize")->ToInt32(), 3);
    // Only floats are taken.
    maker.SendInt(kInput, 9);
    EXPECT_EQ(maker.SentOn(kOutput).size(), expected.size());
    maker.Set(u"TopLimit", tv::Variant(0));
    EXPECT_EQ(maker.Get(u"TopLimit")->ToInt32(), 1);
}

TEST_F(MakersTest, NumbersInAWindowOfFixedSize) {
    rig::Instance& maker = Make(kNumbers);
    maker.Set(u"ArrayAutoSize", tv::Variant(0));
    maker.Set(u"ArraySize", tv::Variant(3));
    maker.Send(kInput, 1);
    EXPECT_EQ(LastFloats(maker, kOutput), (Floats{0, 0, 1}));
    maker.Send(kInput, 2);
    EXPECT_EQ(LastFloats(maker, kOutput), (Floats{0, 1, 2}));
    // A value written by index takes part in the window.
    maker.Call(u"SetValueToIndex", {tv::Variant(0), tv::Variant(7.0f)});
    EXPECT_EQ(LastFloats(maker, kOutput), (Floats{7, 1, 2}));
    maker.Call(u"AddValueToArr", {tv::Variant(3.0f)});
    EXPECT_EQ(LastFloats(maker, kOutput), (Floats{1, 2, 3}));

    // Pin 3: 0 does nothing; 1 clears without sending in this mode.
    maker.ClearSent();
    maker.SendInt(kReset, 0);
    EXPECT_EQ(maker.Call(u"GetValueFromIndex", {tv::Variant(2)})->ToFloat(), 3.0f);
    maker.SendInt(kReset, 1);
    EXPECT_TRUE(maker.SentOn(kOutput).empty());
    EXPECT_EQ(maker.Call(u"GetValueFromIndex", {tv::Variant(2)})->ToFloat(), 0.0f);
    maker.Call(u"SendArray");
    EXPECT_EQ(LastFloats(maker, kOutput), (Floats{0, 0, 0}));

    // Sizes are held to 1 ... 500000; pin 4 truncates a float and ignores other kinds.
    maker.Set(u"ArraySize", tv::Variant(0));
    EXPECT_EQ(maker.Get(u"ArraySize")->ToInt32(), 1);
    maker.Set(u"ArraySize", tv::Variant(600000));
    EXPECT_EQ(maker.Get(u"ArraySize")->ToInt32(), 500000);
    maker.Send(kSize, 5.7f);
    EXPECT_EQ(maker.Get(u"ArraySize")->ToInt32(), 5);
    maker.SendInt(kSize, 8);
    EXPECT_EQ(maker.Get(u"ArraySize")->ToInt32(), 5);
    // Indexes are held to the buffer.
    maker.Call(u"SetValueToIndex", {tv::Variant(600000), tv::Variant(4.0f)});
    EXPECT_EQ(maker.Call(u"GetValueFromIndex", {tv::Variant(499999)})->ToFloat(), 4.0f);
    EXPECT_EQ(maker.Call(u"GetValueFromIndex", {tv::Variant(700000)})->ToFloat(), 4.0f);
    maker.Call(u"SetValueToIndex", {tv::Variant(-3), tv::Variant(6.0f)});
    EXPECT_EQ(maker.Call(u"GetValueFromIndex", {tv::Variant(0)})->ToFloat(), 6.0f);
}

TEST_F(MakersTest, NumbersResetAndRun) {
    rig::Instance& maker = Make(kNumbers);
    maker.Send(kInput, 1);
    maker.Send(kInput, 2);
    // A reset of the growing array tells the receivers it is empty.
    maker.SendInt(kReset, 1);
    ASSERT_NE(maker.Last(kOutput), nullptr);
    EXPECT_EQ(maker.Last(kOutput)->count, 0);
    maker.Send(kInput, 5);
    EXPECT_EQ(LastFloats(maker, kOutput), (Floats{5}));
    // A run start empties the array; a resend request sends nothing.
    rig_.Run(true);
    EXPECT_EQ(maker.Call(u"GetValueFromIndex", {tv::Variant(0)})->ToFloat(), 0.0f);
    EXPECT_EQ(maker.Get(u"ArraySize")->ToInt32(), 0);
    maker.ClearSent();
    maker.RequestResend(kOutput);
    EXPECT_TRUE(maker.SentOn(kOutput).empty());
    maker.Send(kInput, 6);
    EXPECT_EQ(LastFloats(maker, kOutput), (Floats{6}));
}

TEST_F(MakersTest, GrowingTextsStopAtTheBuffer) {
    rig::Instance& texts = Make(kTexts);
    for (int i = 0; i < 500000; ++i) {
        texts.SendText(kInput, QStringLiteral("t"));
        if (i % 10000 == 0) texts.ClearSent();
    }
    texts.SendText(kInput, QStringLiteral("past the end"));
    EXPECT_EQ(texts.Last(kOutput)->count, 500000);
    EXPECT_EQ(texts.Last(kOutput)->array.StringAt(499999), QStringLiteral("t"));
}

TEST_F(MakersTest, TextsGrowOrKeepAWindow) {
    rig::Instance& maker = Make(kTexts);
    ASSERT_EQ(maker.Pins().size(), 5u);
    EXPECT_EQ(maker.Pins()[1].kind, jov::kind::kStringArray);
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
    maker.SendText(kInput, a);
    maker.SendText(kInput, b);
    maker.SendText(kInput, c);
    EXPECT_EQ(maker.SentOn(kOutput).size(), 3u);
    EXPECT_EQ(LastTexts(maker, kOutput), (Texts{a, b, c}));
    EXPECT_EQ(maker.Get(u"ArraySize")->ToInt32(), 3);
    // A typed value of another kind adds nothing.
    tv::TypedValue number;
    number.kind = jov::kind::kDouble;
    maker.SendTyped(kInput, &number);
    EXPECT_EQ(maker.SentOn(kOutput).size(), 3u);
    // After a reset the next text starts a new array.
    maker.Call(u"ClearArray");
    maker.SendText(kInput, c);
    EXPECT_EQ(LastTexts(maker, kOutput), (Texts{c}));

    maker.Set(u"ArrayAutoSize", tv::Variant(0));
    maker.Send(kSize, 3.0f);
    maker.SendText(kInput, a);
    EXPECT_EQ(LastTexts(maker, kOutput), (Texts{{}, {}, a}));
    maker.SendText(kInput, b);
    EXPECT_EQ(LastTexts(maker, kOutput), (Texts{{}, a, b}));
    // A run start empties the buffer but keeps the window.
    rig_.Run(true);
    EXPECT_EQ(maker.Last(kOutput)->array.StringAt(2), QString());
    maker.SendText(kInput, c);
    EXPECT_EQ(LastTexts(maker, kOutput), (Texts{a, b, c}));
    // Pin 3 drops it.
    maker.SendInt(kReset, 1);
    maker.SendText(kInput, a);
    EXPECT_EQ(LastTexts(maker, kOutput), (Texts{{}, {}, a}));
}

TEST_F(MakersTest, DatesAreWholeSecondsInFloatCells) {
    rig::Instance& maker = Make(kDates);
    EXPECT_EQ(maker.Pins()[0].shortName, QStringLiteral("Импульс"));
    const auto now = [] { return static_cast<std::uint32_t>(tv::Clock::WallNow().toSecsSinceEpoch()); };
    const auto cells = [&] {
        std::vector<std::uint32_t> bits;
        for (float x : LastFloats(maker, kOutput))
            bits.push_back(std::bit_cast<std::uint32_t>(x));
        return bits;
    };
    maker.SendInt(kInput, 1);
    const std::uint32_t first = now();
    rig_.Wait(2000);
    maker.SendInt(kInput, 1);
    EXPECT_EQ(cells(), (std::vector<std::uint32_t>{first, first + 2}));
    // Only an integer 1 is a pulse.
    maker.SendInt(kInput, 1, jov::kind::kFloat);
    maker.SendInt(kInput, 2);
    EXPECT_EQ(maker.SentOn(kOutput).size(), 2u);

    // A window starts full of the time of its first pulse.
    maker.Set(u"ArrayAutoSize", tv::Variant(0));
    maker.Set(u"ArraySize", tv::Variant(3));
    maker.SendInt(kInput, 1);
    EXPECT_EQ(cells(), (std::vector<std::uint32_t>{now(), now(), now()}));
    rig_.Wait(1000);
    maker.SendInt(kInput, 1);
    EXPECT_EQ(cells(), (std::vector<std::uint32_t>{now() - 1, now() - 1, now()}));
    // A run start begins afresh, window included.
    rig_.Wait(1000);
    rig_.Run(true);
    maker.SendInt(kInput, 1);
    EXPECT_EQ(cells(), (std::vector<std::uint32_t>{now(), now(), now()}));
}

TEST_F(MakersTest, SettingsSurviveSavingAndOpening) {
    for (const char* progId : {kNumbers, kTexts}) {
        SCOPED_TRACE(progId);
        rig::Instance& maker = Make(progId);
        maker.Set(u"ArrayAutoSize", tv::Variant(0));
        maker.Set(u"ArraySize", tv::Variant(7));
        rig::Instance& loaded = Reopened(rig_, maker);
        EXPECT_EQ(loaded.Get(u"ArrayAutoSize")->ToInt32(), 0);
        EXPECT_EQ(loaded.Get(u"ArraySize")->ToInt32(), 7);
    }
}

// A stored size is held to the buffer as the setter holds it: 0 would move -1 elements at every number, and one above
// the buffer would move elements past its end.
TEST_F(MakersTest, AStoredSizeIsHeldToTheBuffer) {
    rig::Instance& maker = Make(kNumbers);
    maker.Set(u"ArrayAutoSize", tv::Variant(0));
    tv::PropertyStream stream;
    maker.Target().Save(stream);
    const auto size = std::ranges::find(stream.entries, QStringLiteral("Размер статического массива"),
                                        &tv::PropertyStream::Entry::name);
    ASSERT_NE(size, stream.entries.end());
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 1}, {-7, 1}, {600000, 500000}};
    for (const auto& [stored, held] : cases) {
        size->value = tv::Variant(stored);
        rig::Instance& opened = rig_.MakeFromExchange(QString::fromLatin1(kNumbers), stream);
        EXPECT_EQ(opened.Get(u"ArraySize")->ToInt32(), held) << stored;
        opened.Send(kInput, 4);
        EXPECT_EQ(opened.Last(kOutput)->count, held) << stored;
    }
}

}  // namespace
