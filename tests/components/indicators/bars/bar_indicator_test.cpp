// The horizontal and vertical bar indicators on the rig: pins and defaults, what a value does to the bar's length,
// the slide to a new value, the style names, and what the face shows.
#include "tests/components/indicators/bars/pixels.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Drives the two bar indicators through the rig and judges them mostly by the pixels they paint.
// The fixture creates and starts a fresh instance for each test, and the same test bodies serve
// both orientations. Values go in through the input pin or a property, then currValue tells what
// was kept and Filled() measures what was drawn. The slide is on by default, so tests that want a
// length at once switch AnimationEnable off before sending, and the others let it advance with
// rig.Wait.
constexpr std::int32_t kInput = 1;

// One test parameter: the control to create, the way it fills and the size of its new window. Both
// are 100 pixels along the bar, so the same expected lengths hold for either orientation.
struct Bar {
    const char* progId;
    bool vertical;
    int width, height;
};
constexpr Bar kHorizontal{"JOV.ProcessIndCtrl.1", false, 100, 40};
constexpr Bar kVertical{"JOV.VertProcessInCtrl.1", true, 40, 100};

class BarIndicator : public ::testing::TestWithParam<Bar> {
protected:
    // A fatal failure here keeps the test body from running, so the tests use bar without checking
    // it again.
    void SetUp() override {
        bar = rig.Create(QString::fromUtf8(GetParam().progId), true);
        ASSERT_NE(bar, nullptr);
        rig.Run(true);
    }

    // The filled length in pixels, read along the middle of the face inside the edges: the fill is blue or white, the
    // trough (and a grey background) is grey. A full bar is 96 pixels long at the standard sizes (the length less
    // the inset of 2 and 2 more).
    int Filled(qreal ratio = 1.0) {
        const QImage shot = bar->Shot(ratio);
        const bool vertical = GetParam().vertical;
        const int across = (vertical ? shot.width() : shot.height()) / 2;
        const int along = vertical ? shot.height() : shot.width();
        int n = 0;
        // Leaves 3 logical pixels unread at both ends. On a 100 pixel face positions 3 to 96 are
        // read, so the result is 0 or lies between 4 and 97.
        const int edge = static_cast<int>(3 * ratio);
        for (int i = edge; i < along - edge; ++i) {
            // A vertical bar grows upwards, so it is read from the bottom row.
            const QRgb p = vertical ? shot.pixel(across, shot.height() - 1 - i) : shot.pixel(i, across);
            // The trough's 0xC0 (192) is below 200 and reads as empty; white at 255 and the blue
            // fill, with red 0 and blue 232, read as filled.
            const bool grey = std::abs(qRed(p) - qBlue(p)) < 12 && qRed(p) < 200;
            // Keeps the last coloured position instead of counting pixels, so gaps inside a bar do
            // not shorten the result.
            if (!grey) n = i + 1;
        }
        return static_cast<int>(std::lround(n / ratio));
    }
    float Value() { return *bar->Get(u"currValue")->Get<float>(); }

    rig::Rig rig;
    rig::Instance* bar = nullptr;
};

TEST_P(BarIndicator, HasItsPinsDefaultsAndSize) {
    const auto& pins = bar->Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Число"));
    EXPECT_EQ(pins[0].type, jov::PinType::IN_SIGNAL);
    EXPECT_EQ(pins[0].kind, jov::kind::kFloat);
    EXPECT_FALSE(pins[0].flagA);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);
    // Colours are held as 0x00BBGGRR: 0xE8A200 is blue 232, green 162, red 0, which the pixel
    // checks write as 0xFF00A2E8.
    const std::pair<const char*, tv::Variant> defaults[] = {
        {"maxValue", 1.0f},
        {"currValue", 0.0f},
        {"fillColorUp", std::int32_t{0xE8A200}},
        {"fillColorDown", std::int32_t{0xFFFFFF}},
        {"backColorUp", std::int32_t{0}},
        {"backColorDown", std::int32_t{0xC0C0C0}},
        {"BackColor", std::int32_t{0xFFFFFF}},
        {"FrameVisible", tv::VBool(false)},
        {"ProcentVisible", tv::VBool(false)},
        {"AnimationEnable", tv::VBool(true)},
        {"Enable", tv::VBool(true)},
        {"QueOnRun", std::int32_t{3}},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(bar->Get(QString::fromUtf8(name)), value) << name;
    EXPECT_EQ(bar->Get(u"Style"),
              tv::Variant(GetParam().vertical ? QStringLiteral("Выпуклый") : QStringLiteral("Convex")));
    EXPECT_EQ(bar->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, GetParam().width, GetParam().height));
}

TEST_P(BarIndicator, AValueSetsTheLengthAtOnceWithoutAnimation) {
    bar->Set(u"AnimationEnable", tv::VBool(false));
    bar->Send(kInput, 0.5f);
    EXPECT_NEAR(Filled(), 48, 1);
    EXPECT_NEAR(Filled(2.0), 48, 1) << "the same length on a high-density screen";
    bar->Send(kInput, 7.0f);  // above the maximum: full
    EXPECT_FLOAT_EQ(Value(), 1.0f);
    EXPECT_NEAR(Filled(), 96, 1);

    bar->Set(u"maxValue", 4.0f);
    bar->Send(kInput, 1.0f);
    // A value of 1 against a maximum of 4 is a quarter: 0.25 * 96 = 24.
    EXPECT_NEAR(Filled(), 24, 1);
}

TEST_P(BarIndicator, IgnoresOtherKindsPinsNaNAndValuesWhileDisabled) {
    bar->Set(u"AnimationEnable", tv::VBool(false));
    bar->Send(kInput, 0.25f);
    // The bits are those of a valid 0.75, so an indicator that overlooked the kind would move to
    // 72 pixels and fail the checks below.
    for (std::int32_t kind : {0, 7, 8})
        bar->SendBits(kInput, std::bit_cast<std::uint32_t>(0.75f), kind);
    bar->Send(2, 0.75f);
    bar->Send(kInput, std::numeric_limits<float>::quiet_NaN());
    bar->Set(u"currValue", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Value(), 0.25f);
    EXPECT_NEAR(Filled(), 24, 1);

    bar->Set(u"Enable", tv::VBool(false));
    bar->Send(kInput, 0.75f);
    EXPECT_FLOAT_EQ(Value(), 0.25f);
    EXPECT_EQ(pixels::CountNear(bar->Shot(), 0xFF00A2E8, 60), 0) << "greys in place of the colours";
}

TEST_P(BarIndicator, TheMaximumIsAtLeastOneAndALowValueKeepsItsPercent) {
    for (float put : {0.5f, 0.0f, -3.0f}) {
        bar->Set(u"maxValue", put);
        EXPECT_EQ(bar->Get(u"maxValue"), tv::Variant(1.0f)) << put;
    }
    // A maximum that is not a number is ignored: every percent would be NaN.
    bar->Set(u"maxValue", 2.0f);
    // The maximum is 2 beforehand so that ignoring NaN can be told from raising it to the least
    // maximum, which would leave 1.
    bar->Set(u"maxValue", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(bar->Get(u"maxValue"), tv::Variant(2.0f));
    bar->Set(u"maxValue", 1.0f);
    bar->Set(u"AnimationEnable", tv::VBool(false));
    bar->Send(kInput, -0.25f);
    EXPECT_FLOAT_EQ(Value(), -0.25f) << "there is no lower limit";
    EXPECT_NEAR(Filled(), 10, 1) << "the shortest bar of the convex style";
    bar->Set(u"Style", GetParam().vertical ? QStringLiteral("Косые линии") : QStringLiteral("Oblique line"));
    EXPECT_NEAR(Filled(), 2 + 20, 1) << "the shortest bar of the oblique-line style, from the inset";
    // An infinite percent must still end at the shortest bar.
    bar->Send(kInput, -std::numeric_limits<float>::infinity());
    EXPECT_NEAR(Filled(), 2 + 20, 1);
}

TEST_P(BarIndicator, SlidesToANewValueInOneSecondAndTurnsFromWhereItIs) {
    bar->Shot();  // the first paint after the window got its size takes the exact length
    bar->Send(kInput, 1.0f);
    EXPECT_NEAR(Filled(), 10, 1) << "nothing has moved yet";
    rig.Wait(500);
    // 10 + (96 - 10) / 2 = 53.
    EXPECT_NEAR(Filled(), 53, 1) << "half way from the shortest bar of 10 to 96";
    // Sent in mid-slide: the new slide starts from the 53 pixels reached and gets a full second of
    // its own.
    bar->Send(kInput, 0.0f);
    rig.Wait(500);
    EXPECT_NEAR(Filled(), 27, 1) << "half way from 53 back to 0";
    rig.Wait(500);
    // The slide has arrived at 0, but the convex style draws no bar shorter than 10.
    EXPECT_NEAR(Filled(), 10, 1);
    const QImage still = bar->Shot();
    rig.Wait(1000);
    EXPECT_EQ(bar->Shot(), still);
}

TEST_P(BarIndicator, AResizeShowsTheExactLengthAtOnce) {
    bar->Send(kInput, 0.5f);
    rig.Wait(100);
    bar->Operator()->MoveWindow(0, 0, GetParam().width + (GetParam().vertical ? 0 : 100),
                                GetParam().height + (GetParam().vertical ? 100 : 0));
    // The face is now 200 long, so a full bar is 196. The interrupted slide was heading for 48,
    // the half of the old 96.
    EXPECT_NEAR(Filled(), 98, 1) << "half of 196";
    rig.Wait(1000);
    EXPECT_NEAR(Filled(), 98, 1) << "the slide for the old size does not go on";
}

// There is no expectation here: the wait outlasts the one-second slide, so a step still pending
// would run after the instance is gone. The bar pointer must not be used after Destroy.
TEST_P(BarIndicator, AnIndicatorClosedWhileSlidingLeavesNothingRunning) {
    bar->Send(kInput, 1.0f);
    rig.Wait(20);
    rig.Destroy(bar);
    rig.Wait(2000);
}

TEST_P(BarIndicator, StyleTextsAreExact) {
    const char* const mine = GetParam().vertical ? "Виста" : "Vista";
    bar->Set(u"Style", QString::fromUtf8(mine));
    EXPECT_EQ(bar->Get(u"Style"), tv::Variant(QString::fromUtf8(mine)));
    for (const char* other : {"vista", "oblique line", "Surround", ""}) {
        // Surround is a real style of the horizontal bar, so it is a wrong name only for the
        // vertical one. A refused name leaves the style set before it.
        if (!GetParam().vertical && QString::fromUtf8(other) == u"Surround") continue;
        bar->Set(u"Style", QString::fromUtf8(other));
        EXPECT_EQ(bar->Get(u"Style"), tv::Variant(QString::fromUtf8(mine))) << other;
    }
}

TEST_P(BarIndicator, EveryStyleDrawsTheBarAtItsLength) {
    bar->Set(u"AnimationEnable", tv::VBool(false));
    bar->Set(u"FrameVisible", tv::VBool(true));
    // The default white background would read as filled to the end where no trough covers it; 0x60
    // in all channels reads as empty.
    bar->Set(u"BackColor", std::int32_t{0x606060});  // the surround style draws no trough
    const auto names = GetParam().vertical
                           ? std::vector<const char*>{"Косые линии", "Раздробленный", "Выпуклый", "Виста"}
                           : std::vector<const char*>{"Oblique line", "Fragmented", "Convex", "Vista", "Surround"};
    bar->Send(kInput, 0.6f);
    for (const char* name : names) {
        bar->Set(u"Style", QString::fromUtf8(name));
        const int filled = Filled();
        // 0.6 of 96 is about 58; the wide limits leave room for styles whose bar ends in a slant
        // or between fragments.
        EXPECT_GT(filled, 45) << name;
        EXPECT_LT(filled, 70) << name;
    }
}

TEST_P(BarIndicator, ShowsThePercentOnAPlate) {
    bar->Set(u"AnimationEnable", tv::VBool(false));
    // The default trough colours are black and grey, and shades between them could pass for the
    // text's 0x3C3C3C. With both white, the dark pixels counted can be put down to the text.
    bar->Set(u"backColorUp", std::int32_t{0xFFFFFF});
    bar->Set(u"backColorDown", std::int32_t{0xFFFFFF});
    const QImage plain = bar->Shot();
    bar->Set(u"ProcentVisible", tv::VBool(true));
    const QImage text = bar->Shot();
    EXPECT_GT(pixels::CountNear(text, 0xFF3C3C3C, 40), 20) << "dark text";
    EXPECT_EQ(pixels::CountNear(plain, 0xFF3C3C3C, 40), 0);
}

INSTANTIATE_TEST_SUITE_P(Both, BarIndicator, ::testing::Values(kHorizontal, kVertical),
                         [](const auto& info) { return info.param.vertical ? "Vertical" : "Horizontal"; });

TEST(BarFaces, TinyAndHugeFacesDrawWithoutFault) {
    rig::Rig rig;
    for (const Bar& kind : {kHorizontal, kVertical}) {
        rig::Instance* bar = rig.Create(QString::fromUtf8(kind.progId), true);
        ASSERT_NE(bar, nullptr);
        bar->Set(u"ProcentVisible", tv::VBool(true));
        bar->Set(u"AnimationEnable", tv::VBool(false));
        bar->Send(kInput, 0.5f);
        // The small sizes leave less than nothing for the bar: a length of 1 less the 4 pixels of
        // insets is -3. The percent is on so that its plate is drawn at these sizes too.
        for (const QSize size : {QSize(1, 1), QSize(6, 3), QSize(0, 0), QSize(1600, 900)}) {
            bar->Operator()->MoveWindow(0, 0, size.width(), size.height());
            EXPECT_EQ(bar->Shot().size(), size) << kind.progId;
        }
    }
}

}  // namespace
