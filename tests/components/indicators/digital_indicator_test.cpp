// The digital indicator on the rig: pins, defaults and persistence, the inputs and their validity kinds, and what its
// operator instance shows.
#include "tests/components/indicators/bars/pixels.h"
#include "tests/support/rig.h"

#include "base/contract.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// Inputs are numbered from 1 in the order of the pins: 1 is pins[0], 3 is pins[2], and 2 between
// them belongs to the property manager.
constexpr std::int32_t kFloatInput = 1, kDoubleInput = 3;
using jov::event::kRefreshStandardSize;
// These are QRgb values, with red in the high byte, while the properties keep red in the low one:
// the default BackColor 0x007F7F is therefore olive, 0xFF7F7F00. Silver and black read the same
// either way.
constexpr QRgb kOlive = 0xFF7F7F00, kBlack = 0xFF000000, kSilver = 0xFFC0C0C0;

// Pixels of the text box (6 logical pixels in from each edge) whose colour lies near `color`, so that antialiased
// edges do not count.
int InkOf(const QImage& image, QRgb color) {
    // The picture's rectangle is in device pixels, so the margin has to grow with the scale: 6 at
    // a ratio of 1, 12 at 2.
    const int inset = static_cast<int>(6 * image.devicePixelRatio());
    return pixels::CountNear(image.copy(image.rect().adjusted(inset, inset, -inset, -inset)), color);
}

class DigitalIndicator : public ::testing::Test {
protected:
    void SetUp() override {
        indicator = rig.Create(u"JOV.TableCtrl.1", true);
        ASSERT_NE(indicator, nullptr);
        rig.Run(true);
    }
    // Returns the raw number because the activity has more states than true and false: 13 stands
    // for a third one, which a bool would lose.
    std::int16_t Enable() { return indicator->Get(u"Enable")->Get<tv::VBool>()->raw; }
    // Reads the stored value, which can differ from what is drawn: an invalid input is stored and
    // still shows stars.
    float Shown() { return *indicator->Get(u"IndValue")->Get<float>(); }

    rig::Rig rig;
    rig::Instance* indicator = nullptr;
};

TEST_F(DigitalIndicator, HasItsPinsDefaultsAndSizes) {
    const auto& pins = indicator->Pins();
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[0].type, jov::PinType::IN_SIGNAL);
    EXPECT_EQ(pins[0].kind, jov::kind::kFloat);
    EXPECT_FLOAT_EQ(pins[0].y, 1.0f / 3);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);  // the property manager's
    EXPECT_EQ(pins[2].type, jov::PinType::IN_DOUBLE);
    EXPECT_EQ(pins[2].kind, jov::kind::kDouble);
    EXPECT_FLOAT_EQ(pins[2].y, 2.0f / 3);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Число"));
    EXPECT_EQ(pins[2].shortName, QStringLiteral("Число"));

    const std::pair<const char*, tv::Variant> defaults[] = {
        {"BackColor", std::int32_t{0x007F7F}},
        {"TextColor", std::int32_t{0}},
        {"InactiveColor", std::int32_t{0xC0C0C0}},
        {"TextSize", std::int16_t{14}},
        {"TextStyle", QStringLiteral("FontStyleBoldItalic")},
        {"Digits", QStringLiteral("0.1")},
        {"ValueType", QStringLiteral("Decimal")},
        {"Enable", tv::VBool(true)},
        {"QueOnRun", std::int32_t{3}},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(indicator->Get(QString::fromUtf8(name)), value) << name;

    EXPECT_EQ(indicator->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 100, 40));
    // The standard size is announced by an event, with width and height in arguments 1 and 2. It
    // is 115 by 45, separate from the window's own 100 by 40, and the last announcement counts.
    const auto standard = indicator->EventsOf(kRefreshStandardSize);
    ASSERT_FALSE(standard.empty());
    EXPECT_EQ(standard.back()->args[1].ToInt32(), 115);
    EXPECT_EQ(standard.back()->args[2].ToInt32(), 45);
    EXPECT_TRUE(indicator->Scheme().GetIdOfName(u"resetValue").has_value());
}

TEST_F(DigitalIndicator, OnlyTheOperatorInstanceIsSeen) {
    EXPECT_TRUE(indicator->Operator()->HasAppearance());
    EXPECT_FALSE(indicator->Scheme().HasAppearance());
    EXPECT_FALSE(indicator->Scheme().IsWindowVisible());
}

TEST_F(DigitalIndicator, ShowsTheValueInItsColoursOnASunkenPanel) {
    EXPECT_GT(InkOf(indicator->Shot(), kBlack), 10) << "before a value the panel shows stars";
    indicator->Send(kFloatInput, 88.8f);
    const QImage shot = indicator->Shot();
    ASSERT_EQ(shot.size(), QSize(100, 40));
    // This point lies on the panel inside its edge and clear of the text, so it must be the exact
    // background colour.
    EXPECT_EQ(shot.pixel(10, 6), kOlive);
    EXPECT_NEAR(qRed(shot.pixel(2, 20)), 0x35, 1) << "the shadowed left edge";
    EXPECT_GT(qGreen(shot.pixel(99, 20)), 0xE0) << "the lit right edge";
    EXPECT_GT(InkOf(shot, kBlack), 40);
    EXPECT_EQ(InkOf(shot, kSilver), 0);

    indicator->Set(u"BackColor", std::int32_t{0x000080});  // dark red as a COLORREF
    indicator->Set(u"TextColor", std::int32_t{0x00FF00});
    const QImage recoloured = indicator->Shot(2.0);
    ASSERT_EQ(recoloured.size(), QSize(200, 80));
    // The same logical point as (10, 6) before, now in a picture of twice the scale.
    EXPECT_EQ(recoloured.pixel(20, 12), 0xFF800000);
    // Doubling the scale gives each logical pixel four device pixels, so the least amount of ink
    // is four times the 40 asked for above.
    EXPECT_GT(InkOf(recoloured, 0xFF00FF00), 4 * 40);
    EXPECT_EQ(InkOf(recoloured, kBlack), 0);
}

// Three kinds drive the float input: kFloat8 gives silver stars, kFloat7 gives the number in
// silver, and kFloat gives the number in its own colour.
TEST_F(DigitalIndicator, AnInvalidInputShowsStarsInTheInactiveColourUntilAValidOne) {
    indicator->SendBits(kFloatInput, std::bit_cast<std::uint32_t>(88.8f), jov::kind::kFloat8);
    const QImage invalid = indicator->Shot();
    EXPECT_EQ(InkOf(invalid, kBlack), 0);
    EXPECT_GT(InkOf(invalid, kSilver), 10);
    indicator->SendBits(kFloatInput, std::bit_cast<std::uint32_t>(11.1f), jov::kind::kFloat8);
    // 88.8 and 11.1 would look different as digits, so equal pictures prove that the value is not
    // drawn.
    EXPECT_EQ(indicator->Shot(), invalid) << "stars whatever the value";
    EXPECT_FLOAT_EQ(Shown(), 11.1f);

    indicator->SendBits(kFloatInput, std::bit_cast<std::uint32_t>(11.1f), jov::kind::kFloat7);
    const QImage doubtful = indicator->Shot();
    EXPECT_EQ(InkOf(doubtful, kBlack), 0);
    EXPECT_NE(doubtful, invalid) << "a doubtful value is shown, greyed";
    indicator->SendBits(kFloatInput, std::bit_cast<std::uint32_t>(11.1f), jov::kind::kFloat);
    EXPECT_GT(InkOf(indicator->Shot(), kBlack), 20);
    // True is -1 in raw form. The float kinds greyed the text without touching this property, so a
    // passing bad input is not stored in the project.
    EXPECT_EQ(Enable(), -1) << "the input's validity is not the saved activity";
}

TEST_F(DigitalIndicator, DoubleKindsSetTheSavedActivity) {
    // Here the kind writes the property itself: 16 clears it, 15 makes it 13 and 14 restores -1.
    // After 20 it still reads 0.
    const std::pair<std::int32_t, std::int16_t> cases[] = {{16, 0}, {15, 13}, {14, -1}, {16, 0}, {20, 0}};
    for (const auto& [kind, activity] : cases) {
        indicator->SendDouble(kDoubleInput, 2.5, kind);
        EXPECT_EQ(Enable(), activity) << "kind " << kind;
    }
    EXPECT_FLOAT_EQ(Shown(), 2.5f);
    EXPECT_EQ(InkOf(indicator->Shot(), kBlack), 0);
    // The kind would set the activity to -1 if this were accepted, so the 0 read back after
    // reopening depends on its being ignored as well.
    indicator->SendDouble(kFloatInput, 7.0, jov::kind::kDouble);  // doubles count on their own pin only
    EXPECT_FLOAT_EQ(Shown(), 2.5f);

    // None of these three is a default, so the values read after reopening must come from the
    // saved project.
    indicator->Set(u"TextSize", std::int16_t{20});
    indicator->Set(u"ValueType", QStringLiteral("Octal"));
    indicator->Set(u"Digits", QStringLiteral("0.001"));
    rig::Instance* reloaded = &rig.SaveAndOpen(*indicator);
    EXPECT_EQ(reloaded->Get(u"Enable")->Get<tv::VBool>()->raw, 0);
    EXPECT_EQ(reloaded->Get(u"TextSize"), tv::Variant(std::int16_t{20}));
    EXPECT_EQ(reloaded->Get(u"ValueType"), tv::Variant(QStringLiteral("Octal")));
    EXPECT_EQ(reloaded->Get(u"Digits"), tv::Variant(QStringLiteral("0.001")));
}

// Each value goes to the double input whatever its kind, since the kind and not the pin decides
// how it is read. Integers, floats, doubles and one structure layout are converted to the float
// that is stored.
TEST_F(DigitalIndicator, ReadsTheTypedKindsItKnowsAndIgnoresBadStructures) {
    auto typed = [](std::int32_t kind, auto fill) {
        tv::TypedValue v;
        v.kind = kind;
        fill(v);
        return v;
    };
    // The float occupies bytes 16 to 19, so 20 bytes are the least that can hold it. The cases
    // accept types 20 and 24 with signature 1911, also in a longer block of 64 bytes, and refuse a
    // wrong type, a wrong signature or a block of 19 bytes.
    auto structure = [](std::size_t size, std::int32_t type, std::int32_t signature) {
        tv::Block block(size);
        block.WriteInt32(0, type);
        block.WriteInt32(4, signature);
        block.WriteFloat(16, 42.5f);
        return block;
    };
    const struct {
        const char* what;
        tv::TypedValue value;
        float expected;
    } cases[] = {
        {"integer", typed(0, [](auto& v) { v.value = 12; }), 12},
        {"typed integer", typed(17, [](auto& v) { v.value = static_cast<std::uint64_t>(-5000000000); }), -5e9f},
        {"float", typed(1, [](auto& v) { v.payload = 1.5f; }), 1.5f},
        {"element record", typed(18, [](auto& v) { v.payload = 2.25f; }), 2.25f},
        {"double", typed(14, [](auto& v) { v.SetDouble(3.5); }), 3.5f},
        {"typed double", typed(19, [](auto& v) { v.SetDouble(-4.5); }), -4.5f},
        {"structure", typed(26, [&](auto& v) { v.payload = structure(20, 20, 1911); }), 42.5f},
        {"aligned structure", typed(26, [&](auto& v) { v.payload = structure(64, 24, 1911); }), 42.5f},
        {"foreign structure", typed(26, [&](auto& v) { v.payload = structure(20, 21, 1911); }), 7},
        {"unsigned structure", typed(26, [&](auto& v) { v.payload = structure(20, 20, 1912); }), 7},
        {"short structure", typed(26, [&](auto& v) { v.payload = structure(19, 20, 1911); }), 7},
        {"null structure", typed(26, [](auto& v) { v.payload = tv::Block(); }), 7},
        {"no structure", typed(26, [](auto&) {}), 7},
        {"text", tv::TypedValue::FromText(QStringLiteral("9")), 7},
    };
    for (const auto& c : cases) {
        // Put back before each case so that an ignored value shows as 7, a number that no accepted
        // case yields.
        indicator->Set(u"IndValue", 7.0f);
        indicator->SendTyped(kDoubleInput, &c.value);
        EXPECT_FLOAT_EQ(Shown(), c.expected) << c.what;
    }
    indicator->Set(u"IndValue", 7.0f);
    // A null value is ignored, and so is a good integer of 12 on the property manager's pin, which
    // leaves 7.
    indicator->SendTyped(kFloatInput, nullptr);
    indicator->SendTyped(2, &cases[0].value);  // the property manager's pin
    EXPECT_FLOAT_EQ(Shown(), 7.0f);
}

TEST_F(DigitalIndicator, ChoiceTextsAreExactAndResetClears) {
    const std::pair<const char*, const char*> digits[] = {
        {"1", "1"}, {"0.000001", "0.000001"}, {"0.0000001", "0.000001"}, {"0,1", "0.000001"}, {"0.1", "0.1"}};
    // A text outside the list falls to the finest step rather than keeping the previous one: after
    // "0,1" with a comma the property reads 0.000001.
    for (const auto& [put, got] : digits) {
        indicator->Set(u"Digits", QString::fromUtf8(put));
        EXPECT_EQ(indicator->Get(u"Digits"), tv::Variant(QString::fromUtf8(got))) << put;
    }
    const std::pair<const char*, const char*> types[] = {
        {"Octal", "Octal"}, {"Decimal", "Decimal"}, {"decimal", "Hexadecimal"}, {"", "Hexadecimal"}};
    // Just the exact "Octal" and "Decimal" select those two; any other text tried here, even
    // "decimal" in lower case, gives "Hexadecimal".
    for (const auto& [put, got] : types) {
        indicator->Set(u"ValueType", QString::fromUtf8(put));
        EXPECT_EQ(indicator->Get(u"ValueType"), tv::Variant(QString::fromUtf8(got))) << put;
    }
    const std::pair<std::int16_t, std::int16_t> enables[] = {{0, 0}, {13, 13}, {1, -1}, {5, -1}, {-1, -1}};
    for (const auto& [put, got] : enables) {
        // FromRaw carries numbers that a bool could not: 0 and 13 are kept, while 1 and 5 become
        // -1.
        indicator->Set(u"Enable", tv::VBool::FromRaw(put));
        EXPECT_EQ(Enable(), got) << put;
    }
    // A value other than 0 is needed first, or the reset would have nothing to clear.
    indicator->Send(kFloatInput, 5.0f);
    indicator->Call(u"ResetValue");
    EXPECT_FLOAT_EQ(Shown(), 0.0f);
}

TEST_F(DigitalIndicator, IgnoresPointerAndKeys) {
    // With a number on show, a reset, a step or a fall back to stars would each change the
    // picture.
    indicator->Send(kFloatInput, 5.0f);
    const QImage before = indicator->Shot();
    indicator->Click(50, 20);
    indicator->DoubleClick(50, 20, tv::button::kRight);
    indicator->Wheel(50, 20, 120);
    indicator->Key(Qt::Key_Up);
    // Leaves a second for any delayed reaction to the clicks, the wheel or the key before the
    // pictures are compared pixel by pixel.
    rig.Wait(1000);
    EXPECT_EQ(indicator->Shot(), before);
    EXPECT_FLOAT_EQ(Shown(), 5.0f);
}

}  // namespace
