// The horizontal slider on the rig: pins, defaults and what a project keeps, the setters' rules, the arrow buttons,
// the wheel, the repeats of a held button and a held track, the drag and the double click, and what it shows.
#include "base/contract.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr std::int32_t kOutput = 1;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// At the default 500 × 45: the scale runs from pixel 27 over 444 pixels; the track spans y 22 to 40.
constexpr int kC = 27, kSpan = 444, kRow = 31, kLeftButton = 10, kRightButton = 485;
// Inside the buttons, clear of their arrows.
constexpr int kLeftFace = 23, kRightFace = 477;

bool Reddish(QRgb p) {
    return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60 && qGreen(p) < 100;
}
bool Bluish(QRgb p) {
    return qBlue(p) > qRed(p) + 100;
}
int Count(const QImage& image, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

class HorSlider : public ::testing::Test {
protected:
    void SetUp() override {
        slider = Make();
        slider->Operator()->SendMessage(jov::message::kBackColor, 0x0080FF);  // an orange page
        rig.Run(true);
    }
    rig::Instance* Make() {
        rig::Instance* made = rig.Create(u"JOV.HorSliderCtrl.1", true);
        EXPECT_NE(made, nullptr);
        return made;
    }
    // Bounds and value, then nothing recorded.
    void Range(float from, float to, float value) {
        slider->Set(u"DigitFrom", from);
        slider->Set(u"DigitTo", to);
        slider->Set(u"CurrentValue", value);
        slider->ClearSent();
    }
    float Last() const {
        const rig::Sent* sent = slider->Last(kOutput);
        return sent != nullptr ? sent->AsFloat() : kNan;
    }
    std::size_t Sends() const { return slider->SentOn(kOutput).size(); }

    rig::Rig rig;
    rig::Instance* slider = nullptr;
};

TEST_F(HorSlider, HasItsPinDefaultsAndNames) {
    const auto& pins = slider->Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Значение"));
    EXPECT_EQ(pins[0].description, QStringLiteral("На выходе управляющий сигнал"));
    EXPECT_EQ(pins[0].type, jov::PinType::OUT_SIGNAL);
    EXPECT_EQ(pins[0].kind, jov::kind::kFloat);
    EXPECT_EQ(pins[0].side, jov::PinSide::Right);
    EXPECT_FLOAT_EQ(pins[0].x, 1.0f);
    EXPECT_TRUE(pins[0].flagA && pins[0].flagB);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);

    const std::pair<const char*, tv::Variant> defaults[] = {
        {"TextSize", std::int16_t{8}},
        {"TextStyle", QStringLiteral("FontStyleItalic")},
        {"CurrentValue", 0.0f},
        {"DigitFrom", 0.0f},
        {"DigitTo", 10.0f},
        {"ScrollStep", 0.0f},
        {"Accuracy", QStringLiteral("0.1")},
        {"LinearGap", std::int16_t{4}},
        {"LinearsHeight", std::int16_t{7}},
        {"LinearsUnderline", tv::VBool(true)},
        {"ScrollerWidth", std::int16_t{20}},
        {"WidthSideRects", std::int16_t{25}},
        {"CurrentValVisible", tv::VBool(false)},
        {"TextColor", std::int32_t{0}},
        {"backColorUp", std::int32_t{0}},
        {"backColorDown", std::int32_t{0x808080}},
        {"SideRectsUpColor", std::int32_t{0xF4}},
        {"SideRectsDownColor", std::int32_t{0x7F}},
        {"CursorUpColor", std::int32_t{0xFFF400}},
        {"CursorDownColor", std::int32_t{0xFF7F00}},
        {"CursorForm", QStringLiteral("Стрелка")},
        {"LinearVisible", tv::VBool(true)},
        {"LinearOrientation", QStringLiteral("Up")},
        {"Enabled", tv::VBool(true)},
        {"Scale", QStringLiteral("Линейный")},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(slider->Get(QString::fromUtf8(name)), value) << name;

    // The first seven answer to their Russian names as well; the type information gives the English ones.
    EXPECT_EQ(slider->Target().GetIdOfName(u"Текущее значение"), slider->Target().GetIdOfName(u"CurrentValue"));
    EXPECT_EQ(slider->Target().GetIdOfName(u"Точность"), 7);
    const tv::TypeInfo& info = slider->Target().GetTypeInfo();
    EXPECT_EQ(info.Variable(0)->name, QStringLiteral("TextSize"));
    EXPECT_EQ(slider->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 500, 45));
    EXPECT_TRUE(slider->Operator()->HasAppearance());
    EXPECT_FALSE(slider->Scheme().HasAppearance());
    // Running, it sends nothing by itself, and has nothing to send again before the operator's first action.
    slider->RequestResend(kOutput);
    rig.Wait(1000);
    EXPECT_EQ(Sends(), 0u);
}

TEST_F(HorSlider, SettingsSurviveSavingAndOpening) {
    const std::pair<const char*, tv::Variant> settings[] = {
        {"TextSize", std::int16_t{11}},
        {"TextStyle", QStringLiteral("FontStyleBold")},
        {"DigitFrom", -5.0f},
        {"DigitTo", 250.0f},
        // Above the default range: a project puts the value before its bounds, and it must come back as it was saved,
        // not held at the default upper end of 10, so a bound put soon after a value takes the value as put.
        {"CurrentValue", 20.0f},
        {"ScrollStep", 2.5f},
        {"Accuracy", QStringLiteral("0.001")},
        {"LinearGap", std::int16_t{2}},
        {"LinearsUnderline", tv::VBool(false)},
        {"ScrollerWidth", std::int16_t{14}},
        {"CurrentValVisible", tv::VBool(true)},
        {"backColorDown", std::int32_t{0x123456}},
        {"CursorForm", QStringLiteral("Эллипс")},
        {"LinearOrientation", QStringLiteral("Down")},
        {"Enabled", tv::VBool(false)},
    };
    for (const auto& [name, value] : settings)
        slider->Set(QString::fromUtf8(name), value);
    // The control keeps only the base's settings; the project file keeps its own by their type-library names.
    rig::Instance* opened = &rig.SaveAndOpen(*slider);
    const tv::TypeInfo& info = slider->Target().GetTypeInfo();
    for (std::size_t i = 0; const tv::VarInfo* v = info.Variable(i); ++i)
        if (v->id < 200) opened->Set(v->name, *slider->Get(v->name));
    for (const auto& [name, value] : settings)
        EXPECT_EQ(opened->Get(QString::fromUtf8(name)), value) << name;
}

// A value put beyond the bounds is sent held within them; a bound put soon after takes the value as it was put, as a
// project that sets its value before its bounds needs, and a bound's change sends nothing, as any bound's change.
TEST_F(HorSlider, ABoundPutAfterAValueTakesTheValueAsPutAndSendsNothing) {
    Range(0, 10, 5);
    slider->Set(u"CurrentValue", 20.0f);
    EXPECT_EQ(Last(), 10.0f);
    const std::size_t sends = Sends();
    slider->Set(u"DigitTo", 100.0f);
    EXPECT_EQ(slider->Get(u"CurrentValue"), tv::Variant(20.0f));
    EXPECT_EQ(Sends(), sends);
}

TEST_F(HorSlider, SettersKeepTheirRules) {
    slider->Set(u"TextSize", std::int16_t{3});
    EXPECT_EQ(slider->Get(u"TextSize"), tv::Variant(std::int16_t{5}));
    slider->Set(u"Accuracy", QStringLiteral("0.05"));
    EXPECT_EQ(slider->Get(u"Accuracy"), tv::Variant(QStringLiteral("0.1")));
    slider->Set(u"CursorForm", QStringLiteral("Круг"));
    EXPECT_EQ(slider->Get(u"CursorForm"), tv::Variant(QStringLiteral("Стрелка")));
    slider->Set(u"LinearOrientation", QStringLiteral("up"));
    EXPECT_EQ(slider->Get(u"LinearOrientation"), tv::Variant(QStringLiteral("Down")));
    slider->Set(u"Scale", QStringLiteral("Логарифмический"));
    EXPECT_EQ(slider->Get(u"DigitFrom"), tv::Variant(0.001f)) << "a logarithmic scale starts above 0";
    slider->Set(u"Scale", QStringLiteral("что-то"));
    EXPECT_EQ(slider->Get(u"Scale"), tv::Variant(QStringLiteral("Линейный")));

    slider->Set(u"DigitTo", 5e6f);
    slider->Set(u"ScrollStep", 0.0001f);
    EXPECT_FLOAT_EQ(*slider->Get(u"ScrollStep")->Get<float>(), 0.01f) << "too fine for the bounds";
    slider->Set(u"ScrollStep", 0.0f);
    EXPECT_EQ(slider->Get(u"ScrollStep"), tv::Variant(0.0f));
    slider->Set(u"ScrollStep", -2.0f);
    EXPECT_EQ(slider->Get(u"ScrollStep"), tv::Variant(2.0f));

    // A put sends, held within the bounds; the bounds may run either way. Non-numbers change nothing.
    Range(10, 0, 5);
    const std::pair<float, float> puts[] = {{-5, 0}, {15, 10}, {7, 7}, {7, 7}, {kInf, 10}, {-kInf, 0}};
    for (const auto& [put, sent] : puts) {
        slider->Set(u"CurrentValue", put);
        EXPECT_EQ(Last(), sent) << put;
    }
    const std::size_t sends = Sends();
    slider->Set(u"CurrentValue", kNan);
    slider->Set(u"DigitTo", kInf);
    slider->Set(u"DigitFrom", kNan);
    EXPECT_EQ(Sends(), sends);
    EXPECT_EQ(slider->Get(u"CurrentValue"), tv::Variant(0.0f));
    EXPECT_EQ(slider->Get(u"DigitFrom"), tv::Variant(10.0f));
    EXPECT_EQ(slider->Get(u"DigitTo"), tv::Variant(0.0f));
}

TEST_F(HorSlider, ArrowButtonsAndTheWheelStepByTheDecade) {
    slider->Focus(true);
    enum class Act { Left, Right, WheelAway, WheelToward };
    const struct {
        float value;
        Act act;
        float sent;
    } cases[] = {
        {50, Act::Left, 40},      {50, Act::WheelAway, 49}, {50, Act::WheelToward, 51},
        {10, Act::Left, 9},       {10, Act::Right, 20},     {0, Act::Right, 100},  // a tenth of the range
        {1000, Act::Right, 1000}, {0, Act::Left, 0},                               // the ends are sent again
    };
    for (const auto& c : cases) {
        Range(0, 1000, c.value);
        switch (c.act) {
            case Act::Left:
                slider->Click(kLeftButton, kRow);
                break;
            case Act::Right:
                slider->Click(kRightButton, kRow);
                break;
            case Act::WheelAway:
                slider->Wheel(250, 5, 120);
                break;
            case Act::WheelToward:
                slider->Wheel(250, 5, -120);
                break;
        }
        EXPECT_EQ(Sends(), 1u) << c.value;
        EXPECT_FLOAT_EQ(Last(), c.sent) << c.value;
    }
    slider->Focus(false);
    Range(0, 1000, 50);
    slider->Wheel(250, 5, 120);
    EXPECT_EQ(Sends(), 0u) << "the wheel needs the focus";
}

TEST_F(HorSlider, AHeldArrowButtonRepeatsFasterThenSlowerAndPausesOffTheButton) {
    Range(0, 100000, 55555);
    slider->Press(kLeftButton, kRow);
    EXPECT_FLOAT_EQ(Last(), 45555);
    rig.Wait(639);
    EXPECT_EQ(Sends(), 1u);
    rig.Wait(1);
    EXPECT_FLOAT_EQ(Last(), 35555) << "500 ms and one wait of 140";
    rig.Wait(8 * 140);
    EXPECT_EQ(Sends(), 10u);
    EXPECT_FLOAT_EQ(Last(), 555);
    rig.Wait(140);
    EXPECT_FLOAT_EQ(Last(), 500) << "the tenth repeated step starts from 555 rounded to 600";
    rig.Wait(209);
    EXPECT_EQ(Sends(), 11u);
    rig.Wait(1);
    EXPECT_FLOAT_EQ(Last(), 400) << "from the eleventh on 210 ms apart";

    // Off the button the repeat pauses after the step it waits for, and goes on when the pointer comes back.
    slider->Move(100, kRow, tv::button::kLeft);
    rig.Wait(210);
    EXPECT_FLOAT_EQ(Last(), 300);
    rig.Wait(1000);
    EXPECT_EQ(Sends(), 13u);
    slider->Move(kLeftButton, kRow, tv::button::kLeft);
    rig.Wait(20 + 209);
    EXPECT_EQ(Sends(), 13u);
    rig.Wait(1);
    // 200 puts the thumb's centre on the left end: the repeat ends there with the bound itself.
    ASSERT_EQ(Sends(), 15u);
    EXPECT_FLOAT_EQ(slider->SentOn(kOutput)[13].AsFloat(), 200);
    EXPECT_EQ(Last(), 0.0f);
    rig.Wait(2000);
    slider->Release(kLeftButton, kRow);
    EXPECT_EQ(Sends(), 15u);
}

// The left arrow stops at its end; the right one has no end test of its own and sends the upper end at every wait
// until it is let go.
TEST_F(HorSlider, AHeldArrowButtonAtTheEnd) {
    for (const bool left : {true, false}) {
        Range(0, 10, 5);
        slider->Press(left ? kLeftButton : kRightButton, kRow);
        rig.Wait(10000);
        EXPECT_EQ(Last(), left ? 0.0f : 10.0f);
        const std::size_t sends = Sends();
        rig.Wait(5000);
        EXPECT_EQ(Sends() > sends, !left) << (left ? "left" : "right");
        EXPECT_EQ(Last(), left ? 0.0f : 10.0f);
        slider->Release(left ? kLeftButton : kRightButton, kRow);
        const std::size_t released = Sends();
        rig.Wait(5000);
        EXPECT_EQ(Sends(), released) << "nothing after the release";
    }
}

TEST_F(HorSlider, AHeldTrackPagesTowardThePointer) {
    Range(0, 100, 50);
    slider->Press(kC + 1, kRow);
    rig.Wait(2000);
    slider->Release(kC + 1, kRow);
    EXPECT_EQ(Sends(), 0u) << "no paging without the focus";

    slider->Focus(true);
    slider->Press(kC + 1, kRow);  // at 0.225
    EXPECT_EQ(Sends(), 0u);
    rig.Wait(200);
    EXPECT_FLOAT_EQ(Last(), 10);
    rig.Wait(699);
    EXPECT_EQ(Sends(), 1u);
    rig.Wait(1);
    EXPECT_FLOAT_EQ(Last(), 1);
    rig.Wait(200);
    EXPECT_FLOAT_EQ(Last(), 0.2f) << "the page stops at the pointer, rounded to one digit";
    slider->Release(kC + 1, kRow);
    const std::size_t sends = Sends();
    rig.Wait(2000);
    EXPECT_EQ(Sends(), sends);

    // Paging up to an upper bound of 95 sends 95: rounded first, then held within the bounds.
    Range(0, 95, 50);
    slider->Press(kC + kSpan + 1, kRow);
    rig.Wait(200);
    EXPECT_FLOAT_EQ(Last(), 95);
    slider->Release(kC + kSpan + 1, kRow);
}

TEST_F(HorSlider, DoubleClickPutsTheRoundedValueUnderThePointer) {
    slider->Focus(true);
    Range(0, 1000, 0);
    slider->DoubleClick(kC + 150, kRow);  // 337.8
    EXPECT_FLOAT_EQ(Last(), 300);
    const std::size_t sends = Sends();
    slider->DoubleClick(kC + 133, kRow);  // the thumb's centre at 300
    EXPECT_EQ(Sends(), sends);
    slider->DoubleClick(kLeftButton, kRow);
    EXPECT_FLOAT_EQ(Last(), 100) << "two steps of ten units down";
}

TEST_F(HorSlider, DraggingTheThumb) {
    Range(0, 10, 5);
    slider->Press(kC + kSpan / 2, kRow);
    slider->Move(kC + 88, kRow, tv::button::kLeft);
    EXPECT_NEAR(Last(), 88.0f / kSpan * 10, 1e-5);
    slider->Move(0, kRow, tv::button::kLeft);
    EXPECT_EQ(Last(), 0.0f);
    slider->Move(600, kRow, tv::button::kLeft);
    EXPECT_EQ(Last(), 10.0f);
    slider->Release(600, kRow);

    slider->Set(u"ScrollStep", 0.5f);
    slider->Press(kC + kSpan, kRow);
    slider->Move(kC + 88, kRow, tv::button::kLeft);
    EXPECT_FLOAT_EQ(Last(), 1.5f) << "whole steps of the quantum";
    slider->Release(kC + 88, kRow);

    // Logarithmic: one-digit values, the upper bound exactly near it, and never beyond it.
    slider->Set(u"ScrollStep", 0.0f);
    slider->Set(u"Scale", QStringLiteral("Логарифмический"));
    Range(1, 1000, 1);
    slider->Press(kC, kRow);
    slider->Move(kC + 192, kRow, tv::button::kLeft);
    EXPECT_FLOAT_EQ(Last(), 20);
    slider->Move(kC + kSpan - 1, kRow, tv::button::kLeft);
    EXPECT_FLOAT_EQ(Last(), 1000);
    slider->Set(u"DigitTo", 9.6f);
    slider->Move(kC + kSpan - 2, kRow, tv::button::kLeft);  // 9.55, rounded to 10
    EXPECT_FLOAT_EQ(Last(), 9.6f);
    slider->Release(kC + kSpan - 2, kRow);
}

TEST_F(HorSlider, ASwitchedOffSliderIgnoresTheMouse) {
    slider->Focus(true);
    Range(0, 10, 5);
    slider->Set(u"Enabled", tv::VBool(false));
    slider->Click(kLeftButton, kRow);
    slider->Press(kC + kSpan / 2, kRow);
    slider->Move(kC + 10, kRow, tv::button::kLeft);
    slider->Release(kC + 10, kRow);
    slider->DoubleClick(kRightButton, kRow);
    slider->Wheel(250, 5, 120);
    rig.Wait(2000);
    EXPECT_EQ(Sends(), 0u);
}

TEST_F(HorSlider, ShowsItsTrackButtonsThumbAndScale) {
    slider->Set(u"CurrentValue", 5.0f);
    const QImage rest = slider->Shot();
    ASSERT_EQ(rest.size(), QSize(500, 45));
    EXPECT_EQ(rest.pixel(0, 0), 0xFFFF8000u) << "the page's colour";
    EXPECT_TRUE(Reddish(rest.pixel(kLeftFace, kRow)));
    EXPECT_TRUE(Reddish(rest.pixel(kRightFace, kRow)));
    EXPECT_LT(qRed(rest.pixel(300, 23)), 40) << "the track's dark edge";
    EXPECT_GT(qRed(rest.pixel(300, kRow)), 50) << "its lighter middle";
    EXPECT_TRUE(Bluish(rest.pixel(kC + kSpan / 2, 34))) << "the thumb at 5";
    int ink = 0;  // labels and marks above the track
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 500; ++x)
            ink += qGray(rest.pixel(x, y)) < 80 ? 1 : 0;
    EXPECT_GT(ink, 200);

    // The pointer over the slider shows its colours undimmed.
    slider->Move(300, 5);
    const QImage lit = slider->Shot();
    EXPECT_GT(qRed(lit.pixel(kLeftFace, kRow)), qRed(rest.pixel(kLeftFace, kRow)) + 20);

    slider->Set(u"CurrentValue", 10.0f);
    const QImage moved = slider->Shot(2.0);
    ASSERT_EQ(moved.size(), QSize(1000, 90));
    EXPECT_TRUE(Bluish(moved.pixel(2 * (kC + kSpan), 68)));
    EXPECT_FALSE(Bluish(moved.pixel(2 * kC, 68)));

    slider->Set(u"Enabled", tv::VBool(false));
    EXPECT_EQ(Count(slider->Shot(), Reddish), 0) << "grey when switched off";
    EXPECT_EQ(Count(slider->Shot(), Bluish), 0);
}

TEST_F(HorSlider, BadSettingsDrawSanely) {
    Range(5, 5, 5);
    EXPECT_TRUE(Bluish(slider->Shot().pixel(249, 34))) << "equal bounds put the thumb in the middle";
    slider->Set(u"CurrentValVisible", tv::VBool(true));
    slider->Set(u"Scale", QStringLiteral("Логарифмический"));
    EXPECT_FALSE(slider->Shot().isNull());
    const struct {
        const char* name;
        tv::Variant value;
    } settings[] = {
        {"DigitTo", 3e38f},
        {"WidthSideRects", std::int16_t{-5}},
        {"ScrollerWidth", std::int16_t{0}},
        {"TextSize", std::int16_t{300}},
        {"WidthSideRects", std::int16_t{2000}},
        {"LinearsHeight", std::int16_t{-40}},
    };
    for (const auto& s : settings) {
        slider->Set(QString::fromUtf8(s.name), s.value);
        EXPECT_EQ(slider->Shot().size(), QSize(500, 45)) << s.name;
    }
    for (const QSize size : {QSize(0, 0), QSize(6, 3), QSize(3000, 400)}) {
        slider->Operator()->MoveWindow(0, 0, size.width(), size.height());
        EXPECT_EQ(slider->Shot().size(), size);
    }
}

}  // namespace
