// The lamp indicator on the rig: what switches it, its colours and figure, and what it keeps in the project.
#include "tests/components/indicators/bars/pixels.h"
#include "tests/support/rig.h"

#include "base/contract.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// Switches the lamp through its input pin and its properties, then checks the reported state and
// single pixels of the painted face. The fixture starts each test with a new running lamp, which
// is on, enabled and round. On() reads the state while Body() and Corner() take a fresh shot at
// each call, so a colour has to be stored before a change if it is to be compared afterwards. The
// last test follows the settings through saving and loading.
constexpr std::int32_t kInput = 1;

class LampIndicator : public ::testing::Test {
protected:
    void SetUp() override {
        lamp = rig.Create(u"JOV.LampInd.1", true);
        ASSERT_NE(lamp, nullptr);
        rig.Run(true);
    }
    bool On() { return lamp->Get(u"currentStatus")->Get<tv::VBool>()->raw != 0; }
    // The body's colour at the lamp's lower right, where it is nearly opaque.
    QRgb Body() { return lamp->Shot().pixel(34, 34); }
    // Lies outside the round figure but inside a rectangular one, so it shows the page for a
    // circle and the lamp for a rectangle.
    QRgb Corner() { return lamp->Shot().pixel(3, 3); }

    rig::Rig rig;
    rig::Instance* lamp = nullptr;
};

TEST_F(LampIndicator, HasItsPinsDefaultsAndSize) {
    const auto& pins = lamp->Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Вкл\\Выкл"));
    EXPECT_EQ(pins[0].description, QStringLiteral("\"Выключатель\", состояния истина, ложь"));
    EXPECT_EQ(pins[0].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(pins[0].kind, jov::kind::kInteger);
    const std::pair<const char*, tv::Variant> defaults[] = {
        {"DisableColor", std::int32_t{0xC0C0C0}},
        {"Color", std::int32_t{0xC0C0C0}},
        {"currentStatus", tv::VBool(true)},
        {"status", tv::VBool(true)},
        {"onColor", std::int32_t{0x00FF00}},
        {"offColor", std::int32_t{0x0000FF}},
        {"Enable", tv::VBool(true)},
        {"Figure", QStringLiteral("Круг")},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(lamp->Get(QString::fromUtf8(name)), value) << name;
    EXPECT_EQ(lamp->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 50, 50));
}

TEST_F(LampIndicator, IntegersSwitchItAndFloatsDoNot) {
    lamp->SendInt(kInput, 0);
    EXPECT_FALSE(On());
    EXPECT_GT(qRed(Body()), 0x50) << "the off colour is red";
    // The bits of 1.0f are 0x3F800000, which is not zero: read as an integer they would switch the
    // lamp on.
    lamp->SendBits(kInput, std::bit_cast<std::uint32_t>(1.0f), jov::kind::kFloat);
    EXPECT_FALSE(On());
    for (std::int32_t v : {1, -1, 2}) {
        // Switched off first, so that each value has to turn the lamp on by itself.
        lamp->SendInt(kInput, 0);
        lamp->SendInt(kInput, v);
        EXPECT_TRUE(On()) << v;
    }
    lamp->SendInt(2, 0);  // the property manager's pin
    EXPECT_TRUE(On());
    // Writing status changes currentStatus as well, which is what On() reads.
    lamp->Set(u"status", tv::VBool(false));
    EXPECT_FALSE(On());
}

TEST_F(LampIndicator, TheBodyShadesFromTranslucentGreenToOpaqueGreenAt99) {
    // On a black page: at 0.81 of the way from (0, 0) to (50, 50) the body is green 255 at alpha 120 mixed with
    // green 99 at alpha 255, which gives about 103 to 116 over black; red and blue stay 0, as 0 bytes are kept.
    lamp->Operator()->SendMessage(jov::message::kBackColor, 0x000000);
    const QImage shot = lamp->Shot(2.0);
    const QRgb far = shot.pixel(2 * 40, 2 * 40);
    EXPECT_LE(qRed(far), 3);
    EXPECT_LE(qBlue(far), 3);
    // The two ends of the range come from the way of mixing. Colour and alpha mixed apart give
    // green 129 at alpha 229, or 116 over black; mixed after multiplying by alpha, 120 falls
    // towards 99 and gives 103. The tolerance takes in both.
    EXPECT_NEAR(qGreen(far), 110, 16);
    EXPECT_GT(qGreen(shot.pixel(2 * 25, 2 * 25)), qGreen(far)) << "the translucent part is lit more";
}

TEST_F(LampIndicator, DisabledShowsTheDisabledColourAndOnlyTheExactNameIsRound) {
    lamp->Set(u"Enable", tv::VBool(false));
    const QRgb grey = Body();
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));
    lamp->SendInt(kInput, 0);
    EXPECT_EQ(Body(), grey) << "whatever the state";
    lamp->Set(u"Enable", tv::VBool(true));

    // Taken while the figure is still the default circle, so this is the background colour.
    const QRgb page = Corner();
    // An unknown figure, even one differing only in case, is not refused as an unknown bar style
    // is: it draws a rectangle.
    for (const char* figure : {"круг", "Квадрат", ""}) {
        lamp->Set(u"Figure", QString::fromUtf8(figure));
        EXPECT_NE(Corner(), page) << figure << " draws a rectangle";
    }
    lamp->Set(u"Figure", QStringLiteral("Круг"));
    EXPECT_EQ(Corner(), page);
}

TEST_F(LampIndicator, SettingsSurviveSavingAndAnOlderProjectKeepsTheLaterDefaults) {
    lamp->Set(u"onColor", std::int32_t{0x123456});
    lamp->Set(u"currentStatus", tv::VBool(false));
    lamp->Set(u"Enable", tv::VBool(false));
    // Color and DisableColor share one value: what is written here is read back below under the
    // other name.
    lamp->Set(u"Color", std::int32_t{0x404040});
    lamp->Set(u"Figure", QStringLiteral("Квадрат"));
    rig::Instance* reloaded = &rig.SaveAndOpen(*lamp);
    tv::PropertyStream stream;
    // Taken from the first lamp, which remains usable after SaveAndOpen, so the stream holds the
    // changed settings.
    lamp->Target().Save(stream);
    EXPECT_EQ(reloaded->Get(u"onColor"), tv::Variant(std::int32_t{0x123456}));
    EXPECT_EQ(reloaded->Get(u"currentStatus"), tv::Variant(tv::VBool(false)));
    EXPECT_EQ(reloaded->Get(u"Enable"), tv::Variant(tv::VBool(false)));
    EXPECT_EQ(reloaded->Get(u"DisableColor"), tv::Variant(std::int32_t{0x404040}));
    EXPECT_EQ(reloaded->Get(u"Figure"), tv::Variant(QStringLiteral("Квадрат")));

    ASSERT_FALSE(stream.entries.empty());
    // The first entry holds the version. Lowering it makes the loader pass over Enable and Figure,
    // although the stream holds false and a square for them, while onColor is still read.
    stream.entries.front().value = tv::Variant(std::uint32_t{0x10000});  // the version of an older build
    rig::Instance* older = &rig.MakeFromExchange(u"JOV.LampInd.1", stream, true);
    EXPECT_EQ(older->Get(u"onColor"), tv::Variant(std::int32_t{0x123456}));
    EXPECT_EQ(older->Get(u"Enable"), tv::Variant(tv::VBool(true)));
    EXPECT_EQ(older->Get(u"Figure"), tv::Variant(QStringLiteral("Круг")));
}

}  // namespace
