// The needle indicator on the rig: pins, defaults and persistence, how the needle closes on a value step by step and
// when it stops, what it ignores, and what its face shows, also for settings that give no scale.
#include "base/contract.h"
#include "components/indicators/JovAnalogIndicator/analog_face.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The number each Send in this test passes for the signal input. Pins() lists the same input at
// index 0, so this is not an index into that list.
constexpr std::int32_t kInput = 1;
using jov::event::kRefreshStandardSize;

// The rig is already running when a test body starts, because the indicator ignores sent values
// while stopped. GoogleTest builds a new fixture for each test, so no setting or needle position
// carries over.
class AnalogIndicator : public ::testing::Test {
protected:
    void SetUp() override {
        indicator = Make();
        rig.Run(true);
    }
    // EXPECT_NE is used because the ASSERT_ macros return without a value and do not compile in a
    // function that returns a pointer. After a failure the caller still gets the null.
    rig::Instance* Make() {
        rig::Instance* made = rig.Create(u"JOV.AnalogIndicator.1", true);
        EXPECT_NE(made, nullptr);
        return made;
    }
    // Reads the value the needle is heading for, not where it stands: right after 5 is sent this
    // gives 5 while the face still shows 0. Value has to hold a float, since the result is
    // dereferenced.
    float Target() { return *indicator->Get(u"Value")->Get<float>(); }

    rig::Rig rig;
    rig::Instance* indicator = nullptr;
};

TEST_F(AnalogIndicator, HasItsPinsDefaultsAndSizes) {
    const auto& pins = indicator->Pins();
    // The size has to be fatal when wrong, because the lines below index the list.
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Данные"));
    EXPECT_EQ(pins[0].description, QStringLiteral("Данные для отображенния"));
    EXPECT_EQ(pins[0].type, jov::PinType::IN_SIGNAL);
    EXPECT_EQ(pins[0].kind, jov::kind::kFloat);
    EXPECT_FLOAT_EQ(pins[0].x, 0.0f);
    EXPECT_FLOAT_EQ(pins[0].y, 0.5f);
    EXPECT_FALSE(pins[0].flagA);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);

    // Each value is written with the type its property is expected to hold, such as float for Max
    // and std::int32_t for DivCount, since whole variants are compared.
    const std::pair<const char*, tv::Variant> defaults[] = {
        {"DivCount", std::int32_t{10}},
        {"TextSize", std::int32_t{9}},
        {"Max", 10.0f},
        {"Value", 0.0f},
        {"BackColor", std::int32_t{0xFF0000}},
        {"Enable", tv::VBool(true)},
        {"Digits", QStringLiteral("0.1")},
        {"ArrowColor", std::int32_t{0x0000FF}},
        {"TextStyle", QStringLiteral("FontStyleBoldItalic")},
        {"ArrowWidth", std::int32_t{4}},
        {"Amplifyer", std::int32_t{1}},
        {"haveArrow", tv::VBool(false)},
        {"EdIzm", QStringLiteral("мВ")},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(indicator->Get(QString::fromUtf8(name)), value) << name;

    EXPECT_EQ(indicator->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 200, 200));
    const auto standard = indicator->EventsOf(kRefreshStandardSize);
    // Guards back() against an empty list. The last event counts, and its 115 and 45 are
    // independent of the 200 by 200 window checked above.
    ASSERT_FALSE(standard.empty());
    EXPECT_EQ(standard.back()->args[1].ToInt32(), 115);
    EXPECT_EQ(standard.back()->args[2].ToInt32(), 45);
    EXPECT_FALSE(indicator->Scheme().HasAppearance());
}

// The needle closes 1 / 2.5 of the distance every 100 ms and lands once within 3 % of the target. Each step is
// compared with an indicator put straight at that value.
TEST_F(AnalogIndicator, TheNeedleClosesOnTheValueStepByStepAndLands) {
    rig::Instance* reference = Make();
    auto looksAt = [&](float value) {
        // A put of Value moves the needle at once, so the reference shows the wanted position
        // without any steps. Whole images are compared, so both instances must keep the same
        // settings and size.
        reference->Set(u"Value", value);
        return indicator->Shot() == reference->Shot();
    };
    ASSERT_TRUE(looksAt(0));
    indicator->Send(kInput, 5.0f);
    EXPECT_FLOAT_EQ(Target(), 5.0f);
    EXPECT_TRUE(looksAt(0)) << "nothing moves before the first step";
    // Each step leaves 0.6 of the distance: 0 + 5 / 2.5 = 2, then 2 + 3 / 2.5 = 3.2. After seven
    // steps 0.139968 is left, which is 2.8 % of 5, so the eighth lands on 5 exactly instead of
    // going to 4.916.
    const float steps[] = {2, 3.2f, 3.92f, 4.352f, 4.6112f, 4.76672f, 4.860032f, 5};
    for (float step : steps) {
        rig.Wait(100);
        EXPECT_TRUE(looksAt(step)) << step;
    }
    rig.Wait(1000);
    EXPECT_TRUE(looksAt(5));

    // Values faster than the steps do not hold the needle back.
    indicator->Send(kInput, 0.0f);
    // The five waits add up to one step of 100 ms. If each value restarted the timer, no step
    // would come due and the needle would still stand at 5.
    for (int i = 0; i < 5; ++i) {
        rig.Wait(20);
        indicator->Send(kInput, 0.0f);
    }
    EXPECT_FALSE(looksAt(5));

    // Stopping freezes the needle; a put of Value moves it at once, stopped or not.
    rig.Run(false);
    // The needle is caught on its way from 5 to 0, so a timer that went on after the stop would
    // change the picture.
    const QImage frozen = indicator->Shot();
    rig.Wait(1000);
    EXPECT_EQ(indicator->Shot(), frozen);
    indicator->Set(u"Value", 7.0f);
    EXPECT_TRUE(looksAt(7));
}

// Repaints asked of a window.
struct RepaintCounter : tv::WindowObserver {
    // Other kinds of window change leave the count alone, so it stands for repaint requests and
    // nothing else.
    void OnWindowChanged(tv::Window&, Change change) override { count += change == Change::Invalidated ? 1 : 0; }
    int count = 0;
};

// The steps are a timer that runs only while the needle moves: it ends on landing, and where the needle only creeps
// towards 0 (which it never lands on), once a step no longer changes it.
TEST(AnalogIndicatorSteps, EndWhenTheNeedleNoLongerMoves) {
    RepaintCounter repaints;  // outlives the rig's windows
    rig::Rig rig;
    rig::Instance* indicator = rig.Create(u"JOV.AnalogIndicator.1", true);
    ASSERT_NE(indicator, nullptr);
    rig.Run(true);
    // Attached after the start, so that repaints asked for while creating and starting are not
    // counted.
    indicator->Operator()->SetObserver(&repaints);
    indicator->Send(kInput, 5.0f);
    // Eight steps of 100 ms bring the needle from 0 to 5, so the wait ends just as it lands.
    rig.Wait(800);
    EXPECT_EQ(repaints.count, 8) << "one repaint for each of the eight steps";
    rig.Wait(5000);
    EXPECT_EQ(repaints.count, 8);

    indicator->Send(kInput, 0.0f);
    // 3 % of 0 is 0, so the landing rule cannot end this move. Each step leaves 0.6 of the value,
    // and 600 steps are far more than a float needs to shrink from 5 to where a step changes
    // nothing.
    rig.Wait(60000);
    // The creeping steps asked for repaints of their own; what matters is that no more come from
    // here on.
    repaints.count = 0;
    rig.Wait(5000);
    EXPECT_EQ(repaints.count, 0);
    indicator->Operator()->SetObserver(nullptr);
}

TEST_F(AnalogIndicator, TakesOnlyNumbersWhileRunningAndActiveAndKeepsThemOnTheScale) {
    // The order of the rows matters: NaN is ignored and so must leave the 2.5 of the row before
    // it, while the infinities are limited to the ends 0 and 10 like other values. The last row
    // leaves 0 for the checks after the loop.
    const struct {
        float in;
        float target;
    } cases[] = {{-3, 0},
                 {15, 10},
                 {10, 10},
                 {2.5f, 2.5f},
                 {std::numeric_limits<float>::quiet_NaN(), 2.5f},
                 {std::numeric_limits<float>::infinity(), 10},
                 {-std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases) {
        indicator->Send(kInput, c.in);
        EXPECT_FLOAT_EQ(Target(), c.target) << c.in;
    }
    indicator->Set(u"Enable", tv::VBool(false));
    indicator->Send(kInput, 6.0f);
    EXPECT_FLOAT_EQ(Target(), 0.0f) << "the last value was -inf";
    // Made active again before the stop, so that the stopped state alone can be the reason the
    // next 6 is ignored.
    indicator->Set(u"Enable", tv::VBool(true));
    rig.Run(false);
    indicator->Send(kInput, 6.0f);
    EXPECT_FLOAT_EQ(Target(), 0.0f);
}

TEST_F(AnalogIndicator, ChoicesAndGuards) {
    // A text that is no valid choice leaves the previous one in place, so the rows depend on their
    // order: seven decimals and the decimal comma both leave 0.000001. The last row shows that
    // valid texts are still taken.
    const std::pair<const char*, const char*> digits[] = {
        {"1", "1"}, {"0.000001", "0.000001"}, {"0.0000001", "0.000001"}, {"0,01", "0.000001"}, {"0.01", "0.01"}};
    for (const auto& [put, got] : digits) {
        indicator->Set(u"Digits", QString::fromUtf8(put));
        EXPECT_EQ(indicator->Get(u"Digits"), tv::Variant(QString::fromUtf8(got))) << put;
    }
    // Unlike Digits, a bad number here does not keep the previous one: 0 put after 1000 gives 1.
    const std::pair<std::int32_t, std::int32_t> amplifications[] = {{1000, 1000}, {0, 1}, {-7, 1}, {3, 3}};
    for (const auto& [put, got] : amplifications) {
        indicator->Set(u"Amplifyer", put);
        EXPECT_EQ(indicator->Get(u"Amplifyer"), tv::Variant(got)) << put;
    }
}

TEST_F(AnalogIndicator, SettingsSurviveSavingAndOpening) {
    // Each value differs from its default, so a setting lost on the way shows up as the default.
    const std::pair<const char*, tv::Variant> settings[] = {
        {"DivCount", std::int32_t{7}},
        {"TextSize", std::int32_t{12}},
        {"Max", 250.0f},
        {"BackColor", std::int32_t{0x00FF00}},
        {"Enable", tv::VBool(false)},
        {"Digits", QStringLiteral("0.001")},
        {"ArrowColor", std::int32_t{0x123456}},
        {"TextStyle", QStringLiteral("FontStyleItalic")},
        {"ArrowWidth", std::int32_t{6}},
        {"Amplifyer", std::int32_t{100}},
        {"haveArrow", tv::VBool(true)},
        {"EdIzm", QStringLiteral("кПа")},
    };
    for (const auto& [name, value] : settings)
        indicator->Set(QString::fromUtf8(name), value);
    rig::Instance* opened = &rig.SaveAndOpen(*indicator);
    for (const auto& [name, value] : settings)
        EXPECT_EQ(opened->Get(QString::fromUtf8(name)), value) << name;
}

// Pixels near a colour, so that antialiased edges do not count.
int Near(const QImage& image, QRgb color, int tolerance = 24) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The three channel differences are added and must stay below the tolerance: at 24, a
            // pixel off by 7 in each channel counts (21) and one off by 8 does not (24).
            if (std::abs(qRed(p) - qRed(color)) + std::abs(qGreen(p) - qGreen(color)) +
                    std::abs(qBlue(p) - qBlue(color)) <
                tolerance)
                ++n;
        }
    return n;
}

// Blue has to lead both other channels by more than 60, so a grey, whose channels are equal,
// fails.
bool Bluish(QRgb p) {
    return qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60;
}

TEST_F(AnalogIndicator, DrawsAFaceInItsColoursAndGreyWhenInactive) {
    indicator->Operator()->SendMessage(jov::message::kBackColor, 0x0080FF);  // the page turns orange
    // Drawn at twice the size, so a logical point such as (4, 98) is read at (2 * 4, 2 * 98). The
    // colour sent above has red in its low byte: 0x0080FF is red FF, green 80, blue 00.
    const QImage shot = indicator->Shot(2.0);
    ASSERT_EQ(shot.size(), QSize(400, 400));
    EXPECT_EQ(shot.pixel(10, 10), 0xFFFF8000u) << "the page's colour around the face";
    EXPECT_TRUE(Bluish(shot.pixel(2 * 4, 2 * 98))) << "the blue rim at the left";
    EXPECT_GT(Near(shot, 0xFF000000, 60), 200) << "black labels";
    // The needle at rest points to the lower left, in translucent red over the pale face.
    const QRgb needle = shot.pixel(2 * 99 - 2 * 20, 2 * 99 + 2 * 35);
    // The needle is translucent and its exact colour depends on the face below, so the check asks
    // for a clear lead of red over blue.
    EXPECT_GT(qRed(needle), qBlue(needle) + 60);

    indicator->Set(u"Enable", tv::VBool(false));
    indicator->Operator()->SendMessage(jov::message::kBackColor, 0xFFFFFF);  // grey over white stays grey
    const QImage grey = indicator->Shot(2.0);
    EXPECT_FALSE(Bluish(grey.pixel(2 * 4, 2 * 98)));
    EXPECT_EQ(qRed(grey.pixel(2 * 4, 2 * 98)), qBlue(grey.pixel(2 * 4, 2 * 98)));
    const QRgb greyNeedle = grey.pixel(2 * 99 - 2 * 20, 2 * 99 + 2 * 35);
    EXPECT_EQ(qRed(greyNeedle), qBlue(greyNeedle));
}

TEST_F(AnalogIndicator, SettingsWithoutAScaleDrawAFaceAndTheNeedleAtRest) {
    const QImage normal = indicator->Shot();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<const char*, tv::Variant> bad[] = {
        {"Max", 0.0f},
        {"Max", nan},
        {"Max", -5.0f},
        {"DivCount", std::int32_t{0}},
        {"DivCount", std::int32_t{-4}},
        {"DivCount", std::int32_t{2000000000}},
        {"ArrowWidth", std::int32_t{0}},
        {"ArrowWidth", std::int32_t{-3}},
    };
    for (const auto& [name, value] : bad) {
        // A new instance for each row keeps one bad setting from hiding or causing the effect of
        // the next.
        rig::Instance* odd = Make();
        odd->Set(QString::fromUtf8(name), value);
        const QImage shot = odd->Shot();
        EXPECT_EQ(shot.size(), normal.size()) << name;
        EXPECT_TRUE(Bluish(shot.pixel(4, 98))) << name << ": the face is there";
        // The bad setting must also show: a face identical to the normal one would mean that the
        // put had no effect.
        EXPECT_NE(shot, normal) << name;
    }
    // Put directly, because a NaN sent to the input is ignored and would not reach the drawing.
    indicator->Set(u"Value", nan);
    EXPECT_EQ(indicator->Shot(), normal) << "a value that is no number leaves the needle at rest";
    for (const QSize size : {QSize(1, 1), QSize(3, 3), QSize(40, 600)}) {
        indicator->Operator()->MoveWindow(0, 0, size.width(), size.height());
        EXPECT_EQ(indicator->Shot().size(), size);
    }
    indicator->Operator()->MoveWindow(0, 0, 0, 0);
    // An empty window has no picture to compare; the call just has to return.
    indicator->Shot();
}

TEST(AnalogLabels, DivideTheMaximumAndShowTheChosenDecimals) {
    using jov::indicators::AnalogLabel;
    using jov::indicators::AnalogLook;
    // A label is maximum × index / divisions / amplification, cut to the chosen decimals: 10 × 3 /
    // 10 / 1 gives 3.00.
    const AnalogLook hundredths{.maximum = 10, .divisions = 10, .digits = 2, .amplification = 1};
    EXPECT_EQ(AnalogLabel(hundredths, 0), QStringLiteral("0.00"));
    EXPECT_EQ(AnalogLabel(hundredths, 3), QStringLiteral("3.00"));
    EXPECT_EQ(AnalogLabel(hundredths, 10), QStringLiteral("10.00"));
    const AnalogLook thousands{.maximum = 6000, .divisions = 4, .digits = 1, .amplification = 1000};
    EXPECT_EQ(AnalogLabel(thousands, 1), QStringLiteral("1.5")) << "1500 / 1000";
    const AnalogLook whole{.maximum = 10, .divisions = 3, .digits = 0, .amplification = 1};
    EXPECT_EQ(AnalogLabel(whole, 1), QStringLiteral("3")) << "3.33 truncated";
    // 10 × 2 / 3 is 6.67, so this row tells cutting from rounding, which would give 7.
    EXPECT_EQ(AnalogLabel(whole, 2), QStringLiteral("6"));
    // Nine decimals are more than the six that the Digits property accepts, and the label falls
    // back to none.
    const AnalogLook tooMany{.maximum = 10, .divisions = 3, .digits = 9, .amplification = 1};
    EXPECT_EQ(AnalogLabel(tooMany, 1), QStringLiteral("3")) << "as the decimals read back: \"1\"";
}

}  // namespace
