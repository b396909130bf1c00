// The exit: its face, and the close of the topmost window above it (the program's main window, here the rig's
// view) by a pulse while running and by a press and a release both on the button.
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <QColor>

namespace services_test {
namespace {

class ExitTest : public ::testing::Test {
protected:
    // Whether the view above the instance got its close: the view then goes, and the instance's windows with it.
    bool Closed(rig::Instance& c) {
        rig_.Wait(1);
        return !c.Scheme().HasWindow() || (c.Operator() != nullptr && !c.Operator()->HasWindow());
    }
    // The grey of the face near its top and its bottom, in the middle column.
    static std::pair<int, int> FaceGreys(const QImage& shot) {
        const int x = 6;  // clear of the caption
        return {qRed(shot.pixel(x, 4)), qRed(shot.pixel(x, shot.height() - 5))};
    }
    rig::Rig rig_;
};

TEST_F(ExitTest, PinsAndSizes) {
    rig::Instance& c = rig_.Make(u"JOV.Exit.1", true);
    const std::vector<rig::PublishedPin>& pins = c.Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(pins[0].description, u"Импульс на выход из программы"_qs);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);
    EXPECT_EQ(c.Operator()->WindowRect().Width(), 110);
    EXPECT_EQ(c.Operator()->WindowRect().Height(), 40);
    EXPECT_EQ(c.Get(u"ButtonCaption")->ToText(), u"Выход"_qs);
    EXPECT_EQ(c.Get(u"TextStyle")->ToText(), u"FontStyleBold"_qs);
}

// The face runs from white at the top to the shade at the bottom: 210 with the lighter look, 192 without it; a
// press inverts the gradients and darkens the shade.
TEST_F(ExitTest, TheFaceShowsTheLookAndThePress) {
    rig::Instance& c = rig_.Make(u"JOV.Exit.1", true);
    QImage shot = c.Shot();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));
    auto [top, bottom] = FaceGreys(shot);
    EXPECT_GT(top, 245);
    EXPECT_NEAR(bottom, 210, 3);

    c.Set(u"Enable", tv::VBool(false));
    std::tie(top, bottom) = FaceGreys(c.Shot());
    EXPECT_GT(top, 245);
    EXPECT_NEAR(bottom, 192, 3);

    c.Set(u"Enable", tv::VBool(true));
    rig_.Run(true);
    c.Press(55, 20);
    std::tie(top, bottom) = FaceGreys(c.Shot());
    EXPECT_NEAR(top, 192, 3);
    EXPECT_GT(bottom, 245);
    c.Focus(false);  // the face comes back and nothing closes
    std::tie(top, bottom) = FaceGreys(c.Shot());
    EXPECT_NEAR(bottom, 210, 3);
    c.Release(55, 20);
    EXPECT_FALSE(Closed(c));
}

TEST_F(ExitTest, TheStyleIsChosenByItsExactName) {
    rig::Instance& c = rig_.Make(u"JOV.Exit.1", true);
    c.Set(u"ButtonCaption", u"ЖЖЖ"_qs);
    c.Set(u"TextStyle", u"FontStyleRegular"_qs);
    const QImage regular = c.Shot();
    c.Set(u"TextStyle", u"fontstylebold"_qs);
    EXPECT_EQ(c.Shot(), regular);
    c.Set(u"TextStyle", u"FontStyleBoldItalic"_qs);
    const QImage boldItalic = c.Shot();
    EXPECT_NE(boldItalic, regular);
    c.Set(u"TextStyle", u"FontStyleBold"_qs);
    EXPECT_NE(c.Shot(), boldItalic);
}

TEST_F(ExitTest, APulseClosesOnlyWhileRunningAndOnlyWhenNonzero) {
    rig::Instance& c = rig_.Make(u"JOV.Exit.1");
    c.SendInt(1, 1);
    EXPECT_FALSE(Closed(c));
    rig_.Run(true);
    c.SendInt(1, 0);
    EXPECT_FALSE(Closed(c));
    c.SendInt(1, -1);
    EXPECT_TRUE(Closed(c));
}

// A release that ends a press begun elsewhere, or dragged off the button, closes nothing.
TEST_F(ExitTest, OnlyAPressAndAReleaseOnTheButtonClose) {
    rig::Instance& c = rig_.Make(u"JOV.Exit.1", true);
    c.Set(u"Enable", tv::VBool(false));  // the look does not block the button
    rig_.Run(true);
    c.Release(55, 20);
    EXPECT_FALSE(Closed(c));
    c.Press(55, 20);
    c.Release(200, 20);
    EXPECT_FALSE(Closed(c));
    c.Press(55, 20, tv::button::kRight);
    c.Release(55, 20, tv::button::kRight);
    EXPECT_FALSE(Closed(c));
    c.Press(55, 20);
    c.Release(56, 21);
    EXPECT_TRUE(Closed(c));
}

TEST_F(ExitTest, ItsLookSurvivesAProject) {
    rig::Instance& c = rig_.Make(u"JOV.Exit.1", true);
    c.Set(u"TextSize", std::int16_t{17});
    c.Set(u"TextStyle", u"FontStyleItalic"_qs);
    c.Set(u"Enable", tv::VBool(false));
    c.Set(u"ButtonCaption", u"Выйти \"сейчас\""_qs);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"TextSize")->ToInt32(), 17);
    EXPECT_EQ(opened.Get(u"TextStyle")->ToText(), u"FontStyleItalic"_qs);
    EXPECT_EQ(opened.Get(u"Enable")->ToBool(), false);
    EXPECT_EQ(opened.Get(u"ButtonCaption")->ToText(), u"Выйти \"сейчас\""_qs);
}

}  // namespace
}  // namespace services_test
