// The LCD indicator on the rig: pins, defaults and persistence, the choice texts, and what its operator instance
// shows.
#include "tests/components/indicators/bars/pixels.h"
#include "tests/support/rig.h"

#include "base/contract.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// The number Send takes for the signal input, which Pins() lists at index 0.
constexpr std::int32_t kNumber = 1;
// Pixels have red in the high byte and the colour properties in the low one: the default BackColor
// 0x007F7F shows as olive 7F7F00, and a TextChangeColor of 0x0000FF as red.
constexpr QRgb kOlive = 0xFF7F7F00, kSilver = 0xFFC0C0C0, kBlack = 0xFF000000, kRed = 0xFFFF0000;

// Pixels near `color` in columns [x0, x1) of the shot, in logical pixels.
int PixelsNear(const QImage& image, QRgb color, int x0, int x1) {
    const qreal ratio = image.devicePixelRatio();
    // Logical columns are scaled to the image: 5 to 25 becomes 10 to 50 in a shot at 2.0. The
    // right edge is limited to the image, and a range that ends up empty counts as 0.
    const int left = static_cast<int>(x0 * ratio), right = std::min(static_cast<int>(x1 * ratio), image.width());
    return right > left ? pixels::CountNear(image.copy(left, 0, right - left, image.height()), color) : 0;
}

class LcdIndicator : public ::testing::Test {
protected:
    // The rig is not started here or in the tests: this indicator shows the values sent to it
    // while stopped.
    void SetUp() override {
        lcd = rig.Create(u"JOV.TableLCDCtrl.1", true);
        ASSERT_NE(lcd, nullptr);
    }
    rig::Rig rig;
    rig::Instance* lcd = nullptr;
};

TEST_F(LcdIndicator, HasItsPinsDefaultsAndSize) {
    const auto& pins = lcd->Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Число"));
    EXPECT_EQ(pins[0].type, jov::PinType::IN_SIGNAL);
    EXPECT_EQ(pins[0].kind, jov::kind::kFloat);
    EXPECT_FALSE(pins[0].flagA || pins[0].flagB);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);
    const std::pair<const char*, tv::Variant> defaults[] = {
        {"BackColor", std::int32_t{0x007F7F}},
        {"TextColor", std::int32_t{0}},
        {"TextSize", std::int16_t{40}},
        {"TextStyle", QStringLiteral("FontStyleBoldItalic")},
        {"Digits", QStringLiteral("0.01")},
        {"Digits_", QStringLiteral("3")},
        {"Enable", tv::VBool(true)},
        {"InactiveColor", std::int32_t{0xC0C0C0}},
        {"BoldFont", tv::VBool(true)},
        {"TextChangeColor", std::int32_t{0}},
        {"IndValue", 0.0f},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(lcd->Get(QString::fromUtf8(name)), value) << name;
    EXPECT_EQ(lcd->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 320, 110));
}

TEST_F(LcdIndicator, ChoiceTextsAndSettingsSurviveSaving) {
    // A text that is no valid choice leaves Digits as it was: "0,1" after "0.001" changes nothing.
    const std::pair<const char*, const char*> after[] = {{"0.001", "0.001"}, {"0,1", "0.001"}, {"1", "1"}};
    for (const auto& [put, got] : after) {
        lcd->Set(u"Digits", QString::fromUtf8(put));
        EXPECT_EQ(lcd->Get(u"Digits"), tv::Variant(QString::fromUtf8(got))) << put;
    }
    // Digits_ behaves differently from Digits: a bad text sets it to "1" instead of keeping the
    // previous choice, as "7" put after "6" shows. The last row leaves "4", which the saved copy
    // is checked for below.
    const std::pair<const char*, const char*> before[] = {{"6", "6"}, {"7", "1"}, {"", "1"}, {"12", "1"}, {"4", "4"}};
    for (const auto& [put, got] : before) {
        lcd->Set(u"Digits_", QString::fromUtf8(put));
        EXPECT_EQ(lcd->Get(u"Digits_"), tv::Variant(QString::fromUtf8(got))) << put;
    }
    lcd->Set(u"Digits", QStringLiteral("0.0001"));
    lcd->Set(u"BackColor", std::int32_t{0x123456});
    lcd->Set(u"TextSize", std::int16_t{22});
    lcd->Set(u"BoldFont", tv::VBool(false));
    lcd->Set(u"TextChangeColor", std::int32_t{0xFF});
    lcd->Set(u"Enable", tv::VBool(false));
    rig::Instance* reloaded = &rig.SaveAndOpen(*lcd);
    const std::pair<const char*, tv::Variant> kept[] = {
        {"Digits", QStringLiteral("0.0001")}, {"Digits_", QStringLiteral("4")}, {"BackColor", std::int32_t{0x123456}},
        {"TextSize", std::int16_t{22}},       {"BoldFont", tv::VBool(false)},   {"TextChangeColor", std::int32_t{0xFF}},
        {"Enable", tv::VBool(false)},
    };
    for (const auto& [name, value] : kept)
        EXPECT_EQ(reloaded->Get(QString::fromUtf8(name)), value) << name;
}

TEST_F(LcdIndicator, ShowsDigitsTheMinusBarAndTheInactivePanel) {
    // At the default size the cells lie at 30-60, 80-110, 130-160 and, after the point, 210-240 and 260-290; the
    // minus bar at 5-25.
    lcd->Send(kNumber, 7.5f);
    QImage shot = lcd->Shot();
    // Column 300 is right of the last cell, which ends at 290, so this point shows the panel's own
    // colour whatever the digits are.
    EXPECT_EQ(shot.pixel(300, 55), kOlive);
    EXPECT_EQ(PixelsNear(shot, kBlack, 5, 25), 0);
    EXPECT_GT(PixelsNear(shot, kBlack, 130, 160), 100) << "the 7";

    // All three integer positions hold digits, so the sign has no cell left and the separate bar
    // has to show it.
    lcd->Send(kNumber, -123.45f);
    const QImage negative = lcd->Shot(2.0);
    ASSERT_EQ(negative.size(), QSize(640, 220));
    // At 2.0 each logical pixel is four in the shot, hence 4 * 100.
    EXPECT_GT(PixelsNear(negative, kBlack, 5, 25), 4 * 100) << "the minus bar";
    lcd->Send(kNumber, -7.5f);
    EXPECT_EQ(PixelsNear(lcd->Shot(), kBlack, 5, 25), 0) << "the first digit shows the sign instead";

    for (std::int32_t kind : {jov::kind::kFloat7, jov::kind::kFloat8}) {
        // The same 1.0 is sent as raw bits under another kind, so the kind alone turns the panel
        // to the inactive colour. An ordinary value brings it back, which also readies the panel
        // for the next round.
        lcd->SendBits(kNumber, std::bit_cast<std::uint32_t>(1.0f), kind);
        EXPECT_EQ(lcd->Shot().pixel(300, 55), kSilver) << kind;
        lcd->Send(kNumber, 1.0f);
        EXPECT_EQ(lcd->Shot().pixel(300, 55), kOlive);
    }
    lcd->Set(u"Enable", tv::VBool(false));
    EXPECT_EQ(lcd->Shot().pixel(300, 55), kSilver);
}

TEST_F(LcdIndicator, DrawsChangedDigitsInTheirOwnColourUntilTheyRest) {
    lcd->Set(u"TextChangeColor", std::int32_t{0x0000FF});
    // The digits go from 007|50 to 007|60, so just the first decimal, at 210 to 240, may be red.
    // The integer cells and the second decimal must stay in the text colour.
    lcd->Send(kNumber, 7.5f);
    lcd->Send(kNumber, 7.6f);
    const QImage changed = lcd->Shot();
    EXPECT_GT(PixelsNear(changed, kRed, 210, 240), 50);
    EXPECT_EQ(PixelsNear(changed, kRed, 30, 160), 0);
    EXPECT_EQ(PixelsNear(changed, kRed, 260, 290), 0);
    lcd->Send(kNumber, 7.6f);
    EXPECT_EQ(PixelsNear(lcd->Shot(), kRed, 0, 320), 0);

    // A setting that reshapes the digits puts dashes back until the next value: only the middle segments are lit.
    lcd->Set(u"BoldFont", tv::VBool(false));
    const int dashes = PixelsNear(lcd->Shot(), kBlack, 30, 60);
    EXPECT_GT(dashes, 10);
    lcd->Send(kNumber, 888.88f);
    // An 8 lights far more than the middle segment of a dash, and it is red because each position
    // changed from its dash.
    EXPECT_GT(PixelsNear(lcd->Shot(), kRed, 30, 60), 4 * dashes);
}

TEST_F(LcdIndicator, BadSettingsAndSizesStillDraw) {
    // TextChangeColor is still at its default of black, so the changed positions are counted as
    // black here.
    lcd->Send(kNumber, std::numeric_limits<float>::quiet_NaN());
    EXPECT_GT(PixelsNear(lcd->Shot(), kBlack, 30, 60), 50) << "stars";
    const struct {
        std::int16_t size;
        int width, height;
    } cases[] = {{0, 320, 110}, {-5, 320, 110}, {32767, 320, 110}, {40, 12, 6}, {40, 1, 1}, {40, 1200, 400}};
    // The rows reuse one indicator, so each sets the text size and both window sizes before it
    // sends a value.
    for (const auto& c : cases) {
        lcd->Set(u"TextSize", c.size);
        lcd->Set(u"Width", static_cast<std::uint32_t>(c.width));
        lcd->Set(u"Height", static_cast<std::uint32_t>(c.height));
        lcd->Send(kNumber, 12.5f);
        const QImage shot = lcd->Shot();
        ASSERT_EQ(shot.size(), QSize(c.width, c.height)) << c.size;
        // At 12 × 6 and 1 × 1 there is no room for readable digits, so those rows check no more
        // than the size of the picture.
        if (c.width > 100) {
            EXPECT_GT(PixelsNear(shot, kBlack, 0, c.width), 20) << c.size << " " << c.width;
        }
    }
}

}  // namespace
