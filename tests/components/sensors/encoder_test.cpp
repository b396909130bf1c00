// The encoder dial's operator twin on the rig: turning by the mouse in steps and continuously, the limits, the
// settings that bound each other, the lamp of a bound channel, and its face.
#include "tests/components/sensors/sensors_fixture.h"

#include "base/contract.h"
#include "suite/server/source.h"

#include <QImage>

#include <cmath>
#include <numbers>

namespace sensors_test {
namespace {

constexpr std::int32_t kChannelIn = 1, kValueOut = 2;

class EncoderTest : public ::testing::Test {
protected:
    void SetUp() override { tv::server::Server::Instance().Reset(); }
    rig::Instance& Encoder() { return rig_.Make(u"JOV.JOVEncoder7060ECtrl.1", true); }
    // Drags the mark (at the top of a 150 by 150 dial) around the centre by `turns`, in eighths of a turn.
    static void Turn(rig::Instance& e, int eighths) {
        e.Press(75, 35);
        for (int k = 1; k <= eighths; ++k) {
            const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 4;
            e.Move(static_cast<int>(std::lround(75 + 40 * std::cos(a))),
                   static_cast<int>(std::lround(75 + 40 * std::sin(a))), tv::button::kLeft);
        }
        e.Release(75, 75);
    }
    static float Value(rig::Instance& e) { return e.Get(u"CurrentValue")->ToFloat().value_or(-99); }

    rig::Rig rig_;
};

TEST_F(EncoderTest, StepsMoveOneStepForEachMovementOfTheMouse) {
    rig::Instance& e = Encoder();
    rig_.Run(true);
    Turn(e, 3);
    EXPECT_NEAR(Value(e), 0.15f, 1e-6);
    rig_.Wait(100);
    ASSERT_NE(e.Last(kValueOut), nullptr);
    EXPECT_NEAR(e.Last(kValueOut)->AsFloat(), 0.15f, 1e-6);
    const std::size_t sent = e.SentOn(kValueOut).size();
    rig_.Wait(300);
    EXPECT_EQ(e.SentOn(kValueOut).size(), sent);  // the same value is not sent again
}

TEST_F(EncoderTest, AContinuousLapMovesByTheValueOfALapUpToTheLimit) {
    rig::Instance& e = Encoder();
    rig_.Run(true);  // the operator's mouse reaches the dial while the project runs
    e.Set(u"StepMove", tv::VBool(false));
    Turn(e, 8);
    EXPECT_NEAR(Value(e), 1.0f, 0.01f);
    e.Set(u"MaxOutputValue", 1.5f);
    Turn(e, 8);
    EXPECT_EQ(Value(e), 1.5f);
    e.Press(5, 5);  // outside the mark: no turning
    e.Move(130, 75, tv::button::kLeft);
    e.Release(130, 75);
    EXPECT_EQ(Value(e), 1.5f);
}

TEST_F(EncoderTest, TheLimitsAndTheStepBoundEachOther) {
    rig::Instance& e = Encoder();
    e.Set(u"ValueInStep", 0.5f);
    EXPECT_EQ(e.Get(u"ValueInStep")->ToFloat(), 0.125f);
    e.Set(u"CurrentValue", 4.0f);
    e.Set(u"MaxOutputValue", -20.0f);
    EXPECT_EQ(e.Get(u"MaxOutputValue")->ToFloat(), -10.0f);
    EXPECT_EQ(Value(e), -10.0f);
    e.Set(u"SelectorForm", u"Куб"_qs);
    EXPECT_EQ(e.Get(u"SelectorForm")->ToText(), u"Сфера"_qs);
}

// No halo follows the page's colour, as a project opened on a coloured page puts it before the colour arrives; a
// dark halo stays dark.
TEST_F(EncoderTest, NoHaloStaysNoHaloWhenThePageChangesColour) {
    rig::Instance& e = Encoder();
    e.Set(u"Shade", u"Нет"_qs);
    e.Operator()->SendMessage(jov::message::kBackColor, 0xF0FBFF);
    EXPECT_EQ(e.Get(u"Shade")->ToText(), u"Нет"_qs);
    e.Operator()->SendMessage(jov::message::kBackColor, 0x00FF00);
    EXPECT_EQ(e.Get(u"Shade")->ToText(), u"Нет"_qs);
    e.Set(u"Shade", u"Темная"_qs);
    e.Operator()->SendMessage(jov::message::kBackColor, 0x000080);
    EXPECT_EQ(e.Get(u"Shade")->ToText(), u"Темная"_qs);
}

TEST_F(EncoderTest, TheLampTurnsGreenForAKnownChannelAndTheFaceIsDrawn) {
    const std::int32_t id = tv::server::Server::Instance().AddTestChannel(
        {.name = u"Энкодер"_qs, .rate = 100}, tv::server::MakeTone({.frequency = 0.1, .amplitude = 5}));
    rig::Instance& e = Encoder();
    // The server's list in its order, as the host pushes it.
    tv::server::Server& server = tv::server::Server::Instance();
    for (std::int32_t i = 0; i < server.ChannelCount(); ++i) {
        const auto ch = server.ChannelAt(i);
        e.Call(u"fillChannels", {ch->Id(), ch->Spec().name, ch->Spec().unit, 100.0f, 0.1f, 0});
    }
    const auto lamp = [&] { return QColor(e.Shot().pixel(10, 10)); };
    EXPECT_GT(lamp().red(), 150);
    e.SendInt(kChannelIn, id, jov::kind::kLabelledText, u"Нет такого;"_qs);
    EXPECT_GT(lamp().red(), 150);
    e.SendInt(kChannelIn, id, jov::kind::kLabelledText, u"энкодер;"_qs);
    EXPECT_GT(lamp().green(), 150);
    EXPECT_LT(lamp().red(), 50);
    // The channel's readings move the value: a tone of 5 over 2.5 s rises by 5 sin(0.5 pi) - its start.
    rig_.Run(true);
    rig_.Wait(2500);
    EXPECT_GT(Value(e), 1.0f);
    const QImage face = e.Shot();
    ASSERT_FALSE(face.isNull());
    EXPECT_EQ(QColor(face.pixel(2, 140)), QColor(Qt::white));  // the component's own background
}

// The dial keeps its margin of 20 below 150 pixels: at 100 by 100 the knob is 60 across and the mark's square lies
// at (47, 29) to (54, 36). While the button is held, a point beyond the window counts at its edge.
TEST_F(EncoderTest, TheMarginStaysAndTheDraggedPointerStaysInTheWindow) {
    rig::Instance& e = Encoder();
    e.Operator()->MoveWindow(0, 0, 100, 100);
    rig_.Run(true);
    e.Set(u"StepMove", tv::VBool(false));
    e.Press(50, 34);
    e.Move(60, -100, tv::button::kLeft);  // taken at (60, 0)
    e.Release(60, 0);
    // Quadrant 2 from the top (-1.57): the angle is -(1.57 - atan(10 / 50)), and a lap is 6.28.
    const float angle = static_cast<float>(-(1.57 - std::atan(10.0 / 50.0)));
    const double f = (static_cast<double>(-1.57f) - angle) / -6.28;
    EXPECT_NEAR(Value(e), f, 1e-6);
    // Below 40 pixels no knob is left: the background and the lamp.
    e.Operator()->MoveWindow(0, 0, 30, 30);
    const QImage small = e.Shot();
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(QColor(small.pixel(25, 25)), QColor(Qt::white));
}

// The marks as the dial draws them at the top of the knob: a filled triangle 0.08 rad to each side of its tip, and
// a gradient circle of the second shade (0x5A5A5A from the default 0x373737) on either knob.
TEST_F(EncoderTest, TheMarksAreDrawnAsTheirFormAndStyleGive) {
    rig::Instance& e = Encoder();
    for (const QString& form : {u"Сфера"_qs, u"Цилиндр"_qs}) {
        e.Set(u"SelectorForm", form);
        EXPECT_EQ(e.Shot().pixel(75, 35), 0xFF5A5A5Au) << form.toStdString();
    }
    // At 600 by 600: d = 560, L = 54, I = 60, R = 270, u = 243; the corners lie at radius 183, the tip at 273.
    e.Operator()->MoveWindow(0, 0, 600, 600);
    e.Set(u"CursorForm", u"Треугольник"_qs);
    e.Set(u"CursorStyle", u"С заливкой"_qs);
    const QImage shot = e.Shot();
    constexpr int kRow = 110;
    int filled = 0;
    for (int x = 250; x < 350; ++x) {
        const QColor c(shot.pixel(x, kRow));
        filled += c.blue() > 200 && c.red() < 40 && c.green() > 60 && c.green() < 130 ? 1 : 0;
    }
    const double corner = 300 - 183 * std::cos(0.08), tip = 300 - 273.0, half = 183 * std::sin(0.08);
    const double width = 2 * half * (kRow - tip) / (corner - tip);
    EXPECT_NEAR(filled, width, 2.5);  // 0.1 rad would give 33.5 pixels
}

// A reading that fails when the channel is bound and when the run starts sets no baseline: the first good one is it,
// and moves nothing.
TEST_F(EncoderTest, TheFirstGoodReadingIsTheBaseline) {
    tv::server::Server& server = tv::server::Server::Instance();
    const tv::server::ChannelSpec spec{.name = u"Энкодер"_qs, .rate = 100};
    const auto constant = tv::server::MakeTone({.frequency = 0, .amplitude = 0, .offset = 5});
    const std::int32_t id = server.AddTestChannel(spec, constant);
    rig::Instance& e = Encoder();
    for (std::int32_t i = 0; i < server.ChannelCount(); ++i) {
        const auto ch = server.ChannelAt(i);
        e.Call(u"fillChannels", {ch->Id(), ch->Spec().name, ch->Spec().unit, 100.0f, 0.1f, 0});
    }
    ASSERT_TRUE(server.RemoveChannel(id));
    e.SendInt(kChannelIn, id, jov::kind::kLabelledText, u"энкодер;"_qs);
    rig_.Run(true);
    rig_.Wait(300);
    ASSERT_EQ(server.AddTestChannel(spec, constant), id);
    rig_.Wait(500);
    EXPECT_EQ(Value(e), 0.0f);
}

}  // namespace
}  // namespace sensors_test
