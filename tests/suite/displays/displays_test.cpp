// The suite's display controls alone, created by class id as a host creates them: the values they tell stay within
// their bounds whatever the bounds, and they draw at any size.
#include "platform/automation/control.h"
#include "platform/automation/registry.h"
#include "suite/displays/display_look.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Drives three display controls through their generic interface: class id, dispatch ids, synthetic
// mouse and key input, and drawing into an image. The fixture creates a control with itself as the
// host's side, and each picked value comes back as an event that Host appends to a list the tests
// compare. Property order matters in these tests, since a bound may pass through a reversed or
// empty range before its partner is set. The range arithmetic is also checked directly, without a
// control.
constexpr const char* kDial = "{AC57B299-749C-4D02-81B3-1A8D1BB9C0E9}";
constexpr const char* kLine = "{001CEE2A-E7A9-4CB0-AE16-74793C31ACC0}";
constexpr const char* kKnob = "{8352EDFE-28C3-4012-90BC-43B0AF7B7E57}";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Made once and never deleted. argc and argv are static because QGuiApplication keeps referring to
// them for as long as it lives.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "talvane-displays-test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

// A host that keeps what the display tells.
class Host final : public tv::ControlSite {
public:
    void OnControlEvent(tv::Control&, tv::DispId event, std::span<tv::Variant> args) override {
        if (event == tv::displays::kPicked && !args.empty()) picked.push_back(*args[0].ToDouble());
    }
    // Values in the order they were told, so the length also shows when input told nothing.
    std::vector<double> picked;
};

class Displays : public ::testing::Test {
protected:
    void SetUp() override { App(); }
    // Replaces the previous control, so a reference from an earlier call dies with it.
    tv::Control& Make(const char* classId, int w, int h) {
        control = tv::classes::Create(QUuid(QString::fromLatin1(classId)));
        EXPECT_NE(control, nullptr);
        control->InitNew();
        EXPECT_TRUE(control->CreateControl(nullptr, &host, 1001, tv::Rect::FromSize(0, 0, w, h), true));
        return *control;
    }
    // The result of Invoke is dropped, so an id the control does not know goes unnoticed; the
    // drawing test relies on that.
    void Put(tv::DispId id, tv::Variant v) {
        tv::Variant arg[] = {std::move(v)};
        control->Invoke(id, tv::InvokeKind::PropertyPut, arg, nullptr);
    }
    // The left button counts as held in moves too, which makes a Move after a Press a drag.
    void Mouse(tv::MouseInput::Type type, int x, int y, int wheel = 0) {
        control->OnMouse(
            {.type = type, .x = x, .y = y, .button = tv::button::kLeft, .buttons = tv::button::kLeft, .wheel = wheel});
    }
    QImage Draw(int w, int h) {
        control->MoveWindow(0, 0, w, h);
        // A QImage with a zero side is null and cannot be painted on, so the image is at least 1 x
        // 1 while the control still gets the real size.
        QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        control->OnDraw(p, tv::Rect::FromSize(0, 0, w, h));
        return image;
    }

    // Declared before the control, hence destroyed after it: the control was given a pointer to
    // this host.
    Host host;
    std::unique_ptr<tv::Control> control;
};

TEST(DisplayRange, SortsBoundsAndEmptiesBrokenOnes) {
    using tv::displays::Range;
    // The bounds sort to -3..5, so 7 comes down to 5 and -9 comes up to -3.
    EXPECT_EQ(Range::Of(5, -3).Clamp(7), 5);
    EXPECT_EQ(Range::Of(5, -3).Clamp(-9), -3);
    EXPECT_EQ(Range::Of(kNaN, 4).Clamp(2), 0);
    // A range of no width would otherwise divide 0 by 0.
    EXPECT_EQ(Range::Of(2, 2).Fraction(2), 0);
    EXPECT_EQ(Range::Of(0, 10).Clamp(kNaN), 0);
    EXPECT_EQ(tv::displays::ScaleLabel(2.50), QStringLiteral("2.5"));
    EXPECT_EQ(tv::displays::ScaleLabel(-0.0001), QStringLiteral("0"));
}

TEST_F(Displays, TheDialTurnsADigitAndStaysWithinItsBounds) {
    Make(kDial, 100, 40);
    Put(10, 50.0f);  // max
    Put(11, 0.0f);   // min
    // Values go in as floats; near 49.6 neighbouring floats lie about 4e-6 apart, hence the 1e-5
    // tolerance below.
    Put(12, 49.5f);
    // Seven drums, five before the point: the fourth holds the tens, the sixth the tenths.
    Mouse(tv::MouseInput::Type::Press, 2 + 5 * 14 + 6, 8);
    // Drums are 14 pixels wide after a 2 pixel margin, so x = 50 falls on drum index 3. A press
    // near the top turns the digit up: 49.6 + 10 = 59.6, held at 50.
    Mouse(tv::MouseInput::Type::Press, 2 + 3 * 14 + 6, 8);
    Mouse(tv::MouseInput::Type::Wheel, 2 + 3 * 14 + 6, 20, -120);
    ASSERT_EQ(host.picked.size(), 3u);
    EXPECT_NEAR(host.picked[0], 49.6, 1e-5);
    EXPECT_NEAR(host.picked[1], 50.0, 1e-5) << "held at the maximum";
    EXPECT_NEAR(host.picked[2], 40.0, 1e-5);
    Put(10, 0.0f);  // reversed bounds count as given the other way round
    // Between the two puts the range is 0..0. A value pulled to 0 there would give 10 after the
    // press; 20 shows it was not.
    Put(11, 20.0f);
    Mouse(tv::MouseInput::Type::Press, 2 + 3 * 14 + 6, 8);
    EXPECT_NEAR(host.picked.back(), 20.0, 1e-5);
}

TEST_F(Displays, TheLineSelectorSnapsWhenFixedAndLocksWhenInactive) {
    Make(kLine, 110, 110);
    Put(4, 10.0);   // min
    Put(5, -10.0);  // max below it
    Put(2, std::int32_t{1});
    // Over -10..10 the marks stand 5 apart: -10, -5, 0, 5 and 10.
    Put(7, std::int32_t{5});                    // five main marks: the middle one at 0
    Mouse(tv::MouseInput::Type::Press, 60, 4);  // beyond the top end
    ASSERT_EQ(host.picked.size(), 1u);
    EXPECT_EQ(host.picked[0], 10.0);
    Mouse(tv::MouseInput::Type::Move, 60, 65);
    EXPECT_EQ(host.picked.back(), 0.0) << "the middle mark: snapped";
    Put(1, std::int32_t{0});
    Mouse(tv::MouseInput::Type::Press, 60, 100);
    // Still two values: the press on the inactive selector told nothing.
    EXPECT_EQ(host.picked.size(), 2u);
    Put(1, std::int32_t{1});
    Put(4, kNaN);
    Mouse(tv::MouseInput::Type::Press, 60, 100);
    EXPECT_EQ(host.picked.back(), 0.0) << "broken bounds pick nothing but 0";
}

TEST_F(Displays, TheKnobTurnsInWholePositionsWithinItsRange) {
    Make(kKnob, 70, 70);
    Put(1, std::int16_t{-3});
    Put(2, std::int16_t{3});
    Mouse(tv::MouseInput::Type::Press, 35, 35);
    for (int step = 1; step <= 10; ++step)
        Mouse(tv::MouseInput::Type::Move, 35, 35 - 4 * step);
    // The ten moves go 40 pixels up in all. Equality with the whole list shows that the press
    // picks nothing and that each position is told once, with no repeats at the maximum.
    EXPECT_EQ(host.picked, (std::vector<double>{1, 2, 3})) << "no further than the maximum";
    // Six notches lead from 3 to -3; the other four must not go past it.
    for (int i = 0; i < 10; ++i)
        Mouse(tv::MouseInput::Type::Wheel, 35, 35, -120);
    EXPECT_EQ(host.picked.back(), -3);
    control->OnKey({.key = tv::key::kUp});
    EXPECT_EQ(host.picked.back(), -2);
}

TEST_F(Displays, DrawAtAnySizeWithAnySettings) {
    for (const char* id : {kDial, kLine, kKnob}) {
        Make(id, 100, 100);
        Put(7, std::int32_t{1000000});  // the line selector's main marks; the others ignore the id
        Put(8, std::int32_t{1000000});
        Put(14, std::int16_t{32767});
        // Sizes from nothing at all to wide and flat; with a million marks asked for, getting
        // through OnDraw is itself the point.
        for (auto [w, h] : {std::pair{0, 0}, {2, 2}, {100, 100}, {900, 60}}) {
            const QImage image = Draw(w, h);
            EXPECT_EQ(image.width(), std::max(w, 1));
        }
        const QImage image = Draw(100, 100);
        EXPECT_NE(image.pixel(50, 50), image.pixel(1, 1)) << "something besides the background";
    }
}

}  // namespace
