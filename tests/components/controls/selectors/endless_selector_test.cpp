// The endless selector on the rig: dragging its cursor round the dial, the turn across the dial's bottom, step mode,
// the setters' tolerance, a small selector, and what its operator instance shows.
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr std::int32_t kValue = 1;
constexpr double kPi = 3.14159265358979;
// At the default 150 x 150: the dial's centre, and the cursor's square at the top, (67, 27) to (83, 43).
constexpr int kCentre = 75, kCursorX = 75, kCursorY = 35;

class EndlessSelector : public ::testing::Test {
protected:
    void SetUp() override {
        selector = rig.Create(u"JOV.InfinitySelectorCtrl.1", true);
        ASSERT_NE(selector, nullptr);
        rig.Run(true);
    }
    // Drags from the cursor round the centre at radius 40, from angle `from` by `sweep` (radians, clockwise on the
    // screen) in `steps` moves.
    void Drag(double from, double sweep, int steps, int startX = kCursorX, int startY = kCursorY) {
        selector->Press(startX, startY);
        for (int i = 1; i <= steps; ++i) {
            const double a = from + sweep * i / steps;
            selector->Move(static_cast<int>(std::lround(kCentre + 40 * std::cos(a))),
                           static_cast<int>(std::lround(kCentre + 40 * std::sin(a))), tv::button::kLeft);
        }
        selector->Release(kCentre, kCentre);
    }
    float Value() { return *selector->Get(u"CurrentValue")->Get<float>(); }

    rig::Rig rig;
    rig::Instance* selector = nullptr;
};

TEST_F(EndlessSelector, HasItsPinAndDefaults) {
    const auto& pins = selector->Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Значение"));
    EXPECT_EQ(pins[0].side, jov::PinSide::Right);
    EXPECT_EQ(pins[0].kind, jov::kind::kFloat);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);
    const std::pair<const char*, tv::Variant> defaults[] = {
        {"GradientBackColor", std::int32_t{0x373737}},
        {"SelectorForm", QStringLiteral("Окружность")},
        {"CursorForm", QStringLiteral("Окружность")},
        {"CursorColor", std::int32_t{0xFF5E00}},
        {"CursorStyle", QStringLiteral("Градиент")},
        {"Shade", QStringLiteral("Темная")},
        {"LinearVisible", tv::VBool(true)},
        {"LinearStyle", QStringLiteral("Разной длины")},
        {"LinearColor", std::int32_t{0xA4A0A0}},
        {"ValueOnLap", 10.0f},
        {"CurrentValue", 0.0f},
        {"StepMove", tv::VBool(false)},
        {"ValueInStep", 0.5f},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(selector->Get(QString::fromUtf8(name)), value) << name;
    EXPECT_EQ(selector->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 150, 150));
}

TEST_F(EndlessSelector, AFullTurnChangesTheValueByItsLap) {
    Drag(-kPi / 2, 2 * kPi, 72);
    EXPECT_NEAR(Value(), 10.0f, 0.05f) << "clockwise adds";
    ASSERT_FALSE(selector->SentOn(kValue).empty());
    EXPECT_EQ(selector->SentOn(kValue).size(), 72u);
    EXPECT_EQ(selector->Last(kValue)->kind, jov::kind::kFloat);
    EXPECT_FLOAT_EQ(selector->Last(kValue)->AsFloat(), Value());
    Drag(-kPi / 2, -2 * kPi, 72);
    EXPECT_NEAR(Value(), 0.0f, 0.05f) << "counter-clockwise subtracts";
}

TEST_F(EndlessSelector, CrossingTheBottomContinuesTheCount) {
    const double a = 1.48;  // just right of the bottom
    Drag(-kPi / 2, kPi / 2 + a, 40);
    const float before = Value();
    // The cursor now lies at 37 across and 40 down from the centre along that angle; 0.18 rad clockwise from there
    // crosses the bottom and adds 0.18 / 6.28 of a lap, with no jump of a whole turn.
    Drag(a, 0.18, 2, static_cast<int>(kCentre + 37 * std::cos(a)), static_cast<int>(kCentre + 40 * std::sin(a)));
    ASSERT_EQ(selector->SentOn(kValue).size(), 42u);
    EXPECT_NEAR(Value() - before, 10.0 * 0.18 / 6.28, 0.06);
    Drag(a + 0.18, -0.18, 2, static_cast<int>(kCentre + 37 * std::cos(a + 0.18)),
         static_cast<int>(kCentre + 40 * std::sin(a + 0.18)));
    EXPECT_NEAR(Value(), before, 0.01) << "and back";
}

TEST_F(EndlessSelector, StepModeMovesInStepsAndSendsOnlyThem) {
    selector->Set(u"StepMove", tv::VBool(true));
    Drag(-kPi / 2, 0.2, 4);  // a third of a step
    EXPECT_TRUE(selector->SentOn(kValue).empty());
    Drag(-kPi / 2 + 0.2, 2 * kPi / 10, 8);  // another lap's tenth: the accumulation passes one step
    ASSERT_FALSE(selector->SentOn(kValue).empty());
    for (const rig::Sent& s : selector->SentOn(kValue))
        EXPECT_FLOAT_EQ(std::fmod(s.AsFloat(), 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Value(), selector->Last(kValue)->AsFloat());
}

TEST_F(EndlessSelector, SettersKeepToleranceAndLimits) {
    selector->Set(u"ValueInStep", 5.0f);
    EXPECT_EQ(selector->Get(u"ValueInStep"), tv::Variant(1.25f)) << "at most an eighth of a lap";
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float v : bad) {
        selector->Set(u"ValueOnLap", v);
        selector->Set(u"CurrentValue", v);
    }
    EXPECT_EQ(selector->Get(u"ValueOnLap"), tv::Variant(10.0f));
    EXPECT_EQ(selector->Get(u"CurrentValue"), tv::Variant(0.0f));
    selector->Set(u"CurrentValue", 3.0f);
    EXPECT_TRUE(selector->SentOn(kValue).empty()) << "a put sends nothing";
    const std::pair<const char*, const char*> forms[] = {
        {"Сфера", "Сфера"}, {"сфера", "Сфера"}, {"Цилиндр", "Цилиндр"}, {"", "Цилиндр"}};
    for (const auto& [put, got] : forms) {
        selector->Set(u"SelectorForm", QString::fromUtf8(put));
        EXPECT_EQ(selector->Get(u"SelectorForm"), tv::Variant(QString::fromUtf8(got))) << put;
    }
}

// A selector of 45 x 45 narrows its margin to 6 and keeps a dial of 33 with a cursor of 3 at (21, 16): with the
// margin of 20 the dial would be 5 across, with no cursor to drag (docs/mends.md). One of 100 x 100 keeps the margin
// of 20: a dial of 60 with its cursor of 7 at (50, 32), where a margin narrowed to 13 would put a cursor of 10 at
// (50, 26) and a press at (50, 34) would miss it.
TEST_F(EndlessSelector, ASmallSelectorKeepsADialAndACursorToDrag) {
    struct Case {
        int side, pressY, radius;
    };
    for (const Case& c : {Case{45, 17, 10}, Case{100, 34, 16}}) {
        SCOPED_TRACE(c.side);
        selector = rig.Create(u"JOV.InfinitySelectorCtrl.1", true);  // the cursor at the top again
        ASSERT_NE(selector, nullptr);
        rig.Run(true);
        selector->Set(u"Width", static_cast<std::uint32_t>(c.side));
        selector->Set(u"Height", static_cast<std::uint32_t>(c.side));
        const int centre = c.side / 2;
        selector->Press(centre, c.pressY);
        constexpr int kSteps = 6;
        for (int i = 1; i <= kSteps; ++i) {
            const double a = -kPi / 2 + kPi / 2 * i / kSteps;  // a quarter turn clockwise round the centre
            selector->Move(static_cast<int>(std::lround(centre + c.radius * std::cos(a))),
                           static_cast<int>(std::lround(centre + c.radius * std::sin(a))), tv::button::kLeft);
        }
        selector->Release(centre, centre);
        EXPECT_NEAR(Value(), 2.5f, 0.3f);
    }
}

TEST_F(EndlessSelector, OnlyTheCursorStartsADragAndOnlyWhileRunning) {
    Drag(0, 2 * kPi, 36, kCentre, kCentre);
    EXPECT_TRUE(selector->SentOn(kValue).empty());
    rig.Run(false);
    Drag(-kPi / 2, kPi, 36);
    EXPECT_TRUE(selector->SentOn(kValue).empty());
}

TEST_F(EndlessSelector, DrawsTheDialTheCursorAndTicksOnceAStyleIsChosen) {
    const QImage shot = selector->Shot(2.0);
    ASSERT_EQ(shot.size(), QSize(300, 300));
    EXPECT_GT(qRed(shot.pixel(2 * 50, 2 * 60)), 0x90) << "the dial's light upper left";
    EXPECT_LT(qRed(shot.pixel(2 * 105, 2 * 105)), 0x70) << "its dark lower right";
    const QRgb tickSpot = shot.pixel(2 * 144, 2 * 75);  // on the tick at angle 0
    selector->Set(u"LinearStyle", QStringLiteral("Одной длины"));
    EXPECT_NE(selector->Shot(2.0).pixel(2 * 144, 2 * 75), tickSpot) << "no ticks before a style is set";

    Drag(-kPi / 2, kPi / 2, 12);  // the cursor to the right
    const QImage turned = selector->Shot(2.0);
    EXPECT_NE(turned.pixel(2 * kCursorX, 2 * kCursorY), shot.pixel(2 * kCursorX, 2 * kCursorY));

    for (auto [w, h] : {std::pair{0, 0}, {1, 1}, {20, 300}, {600, 600}}) {
        selector->Set(u"Width", static_cast<std::uint32_t>(w));
        selector->Set(u"Height", static_cast<std::uint32_t>(h));
        EXPECT_EQ(selector->Shot().size(), QSize(w, h));
    }
}

}  // namespace
